// Formula parameters: the three positions a formula argument occupies and
// the copy of its tokens into a formula of its own.
#include "values/calling/VFormulaParams.h"

#include <cstddef>
#include <cstring>

#include "values/context/VCalcBlock.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"
#include "values/datasources/VDataSources.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

// Packs a formula argument into two value cells, the calling line's code handle and a token
// offset, and turns such cells back into a formula handle. ParseFormula looks at the low 16 bits
// of the offset: the marker -1 leads to MakeCompiledFormula, other values to ParseSubFormula,
// which copies tokens through a V8ZFormulaBuilder. The second half captures values by reading
// references through a temporary data source into a handle of cells. CopyParametersValues takes
// the references from given cells, while ExtractVariablesFromLockedFormula finds them in a formula
// and puts numbered parameters in their place. Handles given back belong to the caller.
void MakeFormulaParam(calcrec** inCode, short inOffset, champvar_template<256>* outCode,
                      champvar_template<256>* outOffset)
{
    std::memset(outCode, 0, sizeof *outCode);
    outCode->fKind = kFormulaParamCodeKind;
    outCode->fSpare = kParamMode_Reference;
    // Copies the handle itself, not the tokens, so the cell is usable only as long as the calling
    // line's code stays allocated.
    std::memcpy(outCode->fPayload, &inCode, sizeof inCode);
    std::memset(outOffset, 0, sizeof *outOffset);
    outOffset->fKind = CV_Long;
    cv_Set(*outOffset, kCVOffPayload, int32_t(inOffset));
}

calcrec** ParseSubFormula(calcrec** inCode, short& ioOffset, int32_t& outCount)
{
    outCount = 0;
    if (inCode == nullptr || ioOffset < 0)
        return nullptr;
    V8ZFormulaBuilder builder;
    short pos = ioOffset;
    // Memory form (getchamp): the builder does not take packed constants.
    champoper token;
    int depth = 0;
    bool failed = false;
    for (;;) {
        // getchamp moves pos past the token it reads, so the earlier position is kept for stepping
        // back.
        const short before = pos;
        getchamp(inCode, &token, &pos);
        const uint8_t kind = token.kind;
        if (kind == plusrien)
            break;
        // One counter serves all bracket kinds. In F(x;y);z the first ";" is met at depth 1 and
        // copied, the second at depth 0, where it ends the argument.
        if (kind == pareng || kind == leftbracket || kind == leftstring || kind == tokenLeftSubscript) {
            ++depth;
        } else if (kind == parend && depth <= 0) {
            // The closing parenthesis of the enclosing call stays unread.
            pos = before;
            break;
        } else if (kind == parend || kind == rightbracket || kind == rightstring || kind == tokenRightSubscript) {
            // A closing parenthesis at depth 0 was taken by the branch above, so only the other
            // closers stop here, and they count as read.
            if (depth <= 0)
                break;
            --depth;
        } else if (kind == virgule && depth <= 0) {
            // pos is already past the separator, so a further call with the same offset variable
            // starts at the next argument.
            break;
        }
        if (!builder.Put(token)) {
            failed = true;
            break;
        }
        ++outCount;
    }
    // Written back for an empty or failed copy too. At an immediate ")" the offset is unchanged,
    // the count is 0 and the result is null.
    ioOffset = pos;
    if (failed || outCount == 0)
        return nullptr;
    return builder.Create();
}

calcrec** ParseSubFormula(calcrec** inCode, short inOffset)
{
    int32_t count = 0;
    // inOffset is this function's own copy, so the advance is not seen by the caller.
    return ParseSubFormula(inCode, inOffset, count);
}

namespace {

// The pointer-sized reference a compiled-code position carries, or null.
void* fp_CompiledReference(const champvar_template<256>* inCell)
{
    void* reference = nullptr;
    // The payload of an undefined cell is not read, so an empty third position gives a null
    // context.
    if (inCell != nullptr && inCell->fKind != CV_Undefined)
        std::memcpy(&reference, inCell->fPayload, sizeof reference);
    return reference;
}

}  // namespace

calcrec** MakeCompiledFormula(void* inFormula, void* inContext)
{
    calcrec** formula = CreateFormula();
    if (formula == nullptr)
        return nullptr;
    // Room for the header and two pointers: with 8-byte pointers, the offset of tokens plus 16.
    constexpr int32_t kSize = int32_t(offsetof(calcrec, tokens) + 2 * sizeof(void*));
    if (GetHandleSize(reinterpret_cast<char**>(formula)) < kSize &&
        sethsize(reinterpret_cast<char**>(formula), kSize) != 0) {
        DisposeFormula(formula);
        return nullptr;
    }
    (*formula)->tokenLength = kCompiledFormulaMarker;
    // The block is reached through the handle again because resizing may have moved it. memcpy
    // makes no demand on the alignment of the token area.
    std::memcpy((*formula)->tokens, &inFormula, sizeof inFormula);
    std::memcpy((*formula)->tokens + sizeof inFormula, &inContext, sizeof inContext);
    return formula;
}

bool GetCompiledFormulaReferences(calcrec** inFormula, void*& outFormula, void*& outContext)
{
    outFormula = nullptr;
    outContext = nullptr;
    // The marker must be checked before the token area is read: in an ordinary formula those bytes
    // are tokens, not pointers.
    if (inFormula == nullptr || *inFormula == nullptr || (*inFormula)->tokenLength != kCompiledFormulaMarker)
        return false;
    std::memcpy(&outFormula, (*inFormula)->tokens, sizeof outFormula);
    std::memcpy(&outContext, (*inFormula)->tokens + sizeof outFormula, sizeof outContext);
    return true;
}

calcrec** ParseFormula(runtime8zLink* inLink, int inNumber, bool* outCompiled)
{
    if (outCompiled != nullptr)
        *outCompiled = false;
    // Code and offset are both required, the third position is not: for inNumber 2 the call needs
    // at least 3 parameters.
    if (inLink == nullptr || inNumber < 1 || inNumber + 1 > inLink->fParameterCount)
        return nullptr;
    const champvar_template<256>* code = inLink->fParameters[inNumber - 1];
    const champvar_template<256>* offset = inLink->fParameters[inNumber];
    if (code == nullptr || offset == nullptr)
        return nullptr;
    if (offset->fKind != CV_Long)
        return nullptr;
    // Only the low half is compared with the marker, so both -1 and 65535 select the compiled
    // path.
    const int32_t start = cv_Get<int32_t>(*offset, kCVOffPayload);
    // The offset lives in the low 16 bits; -1 marks compiled code.
    if (int16_t(start) == kCompiledFormulaMarker) {
        void* compiled = fp_CompiledReference(code);
        if (compiled == nullptr)
            return nullptr;
        const champvar_template<256>* context =
            inNumber + 2 <= inLink->fParameterCount ? inLink->fParameters[inNumber + 1] : nullptr;
        calcrec** formula = MakeCompiledFormula(compiled, fp_CompiledReference(context));
        if (formula != nullptr && outCompiled != nullptr)
            *outCompiled = true;
        return formula;
    }
    // Kind and mode are both checked before the payload is used as a handle; an ordinary value's
    // bytes would otherwise be followed as a pointer.
    if (code->fKind != kFormulaParamCodeKind || code->fSpare != kParamMode_Reference)
        return nullptr;
    calcrec** formula = nullptr;
    std::memcpy(&formula, code->fPayload, sizeof formula);
    return ParseSubFormula(formula, short(start));
}

namespace {

using Cell = champvar_template<256>;
constexpr uint8_t kCaptureKind = 12;   // errors reported as for a variant

void fp_Undefined(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

Cell* fp_Cells(char** inHandle)
{
    // The address holds only until the handle is resized, so callers ask for it again after
    // fp_Grow.
    return reinterpret_cast<Cell*>(*inHandle);
}

// Grows the captured list by one undefined cell; false when memory is short.
bool fp_Grow(char** ioHandle, int inCount)
{
    // inCount is the number of cells already there, so the new cell has that index: a list of 1
    // grows to 2 and cell 1 is set. The test keeps the byte size within int32_t.
    if (size_t(inCount + 1) > size_t(INT32_MAX) / sizeof(Cell) ||
        sethsize(ioHandle, int32_t(size_t(inCount + 1) * sizeof(Cell))) != 0)
        return false;
    fp_Undefined(fp_Cells(ioHandle)[inCount]);
    return true;
}

// Copies the value a reference cell designates into outValue (owned by the
// caller), through the data source the command readers would make.
EDataSourceError fp_ReadReference(runtime8zLink* inLink, Cell* inReference, Cell& outValue)
{
    fp_Undefined(outValue);
    // A link with a single parameter makes the reference number 1 for CreateDataSource, while the
    // caller's block is kept as the context for the read.
    Cell* parameters[] = {inReference};
    runtime8zLink link;
    link.fBlock = inLink != nullptr ? inLink->fBlock : nullptr;
    link.fParameters = parameters;
    link.fParameterCount = 1;
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(&link, 1, true));
    if (!source)
        return kDS_NoTarget;
    Cell shallow;
    EDataSourceError err = source->GetValue(shallow);
    if (err != kDS_OK)
        return err;
    // The source gives a view of the value: the capture keeps a copy.
    if (!copycv(&shallow, &outValue)) {
        fp_Undefined(outValue);
        return kDS_NoMemory;
    }
    // Clears the passing mode, so that the copy is not taken for a reference.
    outValue.fSpare = 0;
    return kDS_OK;
}

}  // namespace

bool GetVariableParam(runtime8zLink* inLink, int inNumber, vardef& outVariable, bool inRequired)
{
    std::memset(&outVariable, 0, sizeof outVariable);
    const Cell* cell = inLink != nullptr && inNumber >= 1 && inNumber <= inLink->fParameterCount
                           ? inLink->fParameters[inNumber - 1]
                           : nullptr;
    if (cell != nullptr && cell->fSpare == kParamMode_Reference &&
        (cell->fKind == variab || cell->fKind == tokenVariable)) {
        VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, inNumber, true));
        // The cast gives null both when no source was made and when it is of another type; either
        // way control falls through to the error test.
        if (auto* variable = dynamic_cast<VDataSource_variable*>(source.Get())) {
            variable->GetVarDef(outVariable);
            return true;
        }
    }
    if (inRequired)
        zsyntax(30, inLink);
    return false;
}

bool CopyParametersValues(runtime8zLink* inLink, champvar_template<256>** inParameters, int inCount,
                          char**& outValues)
{
    outValues = nullptr;
    if (inCount <= 0)
        return true;
    if (size_t(inCount) + 1 > size_t(INT32_MAX) / sizeof(Cell))
        return false;
    char** values = nouvhandle(int32_t((size_t(inCount) + 1) * sizeof(Cell)));
    if (values == nullptr)
        return false;
    // Done before the list is handed out, so the caller can dispose of every cell after a stop
    // midway. With 3 references and a failure on the second, cell 1 holds a value and cells 2 and
    // 3 are undefined.
    for (int i = 0; i <= inCount; ++i)
        fp_Undefined(fp_Cells(values)[i]);
    outValues = values;
    calcblock* block = inLink != nullptr ? inLink->fBlock : nullptr;
    for (int k = 1; k <= inCount; ++k) {
        Cell value;
        EDataSourceError err =
            inParameters != nullptr && inParameters[k - 1] != nullptr
                ? fp_ReadReference(inLink, inParameters[k - 1], value)
                : kDS_NoTarget;
        if (err != kDS_OK) {
            DisposeCV(&value);
            (void)ReportDataSourceError(block, err, kCaptureKind);
            return false;
        }
        // A plain assignment hands the copy's ownership to the list, so value is not disposed of
        // afterwards.
        fp_Cells(values)[k] = value;
    }
    return true;
}

bool ExtractVariablesFromLockedFormula(runtime8zLink* inLink, calcrec** inFormula, char**& outValues,
                                       int& outCount, calcrec**& outRewritten)
{
    outValues = nullptr;
    outCount = 0;
    outRewritten = nullptr;
    V8ZFormulaBuilder builder;
    char** values = nouvhandle(int32_t(sizeof(Cell)));
    if (values == nullptr) {
        outRewritten = builder.Create();
        return false;
    }
    fp_Undefined(fp_Cells(values)[0]);
    calcblock* block = inLink != nullptr ? inLink->fBlock : nullptr;
    int count = 0;
    bool reachedEnd = false;
    bool failed = false;
    if (inFormula != nullptr) {
        short pos = 0;
        champvar_template<256> reference;
        champoper token;
        for (;;) {
            getchamp(inFormula, &token, &pos);
            if (token.kind == plusrien) {
                // Only the end token sets this; leaving the loop in another way makes the function
                // return false.
                reachedEnd = true;
                break;
            }
            // These four kinds are captured; other tokens go into the new formula unchanged.
            if (token.kind != variab && token.kind != parametre && token.kind != localvar &&
                token.kind != globglobvar) {
                if (!builder.Put(token)) {
                    failed = true;
                    break;
                }
                continue;
            }
            EDataSourceError err = kDS_OK;
            if (!fp_Grow(values, count + 1)) {
                err = kDS_NoMemory;
            } else {
                // Raised as soon as the cell exists, so outCount matches the list even if the read
                // below fails.
                ++count;
                // The token's bytes are the reference cell the readers take.
                std::memcpy(&reference, &token, sizeof reference);
                reference.fSpare = kParamMode_Reference;
                if (token.kind == parametre) {
                    int16_t number = 0;
                    std::memcpy(&number, token.payload, sizeof number);
                    // The parameter number must lie within those of the current block before it is
                    // read: with 2 parameters, 0 and 3 both give kDS_NoTarget.
                    if (block == nullptr || !block->HasParameters() || number < 1 || number > block->fParameterCount)
                        err = kDS_NoTarget;
                }
                Cell value;
                fp_Undefined(value);
                if (err == kDS_OK)
                    err = fp_ReadReference(inLink, &reference, value);
                if (err == kDS_OK)
                    fp_Cells(values)[count] = value;
                else
                    DisposeCV(&value);
            }
            if (err != kDS_OK) {
                (void)ReportDataSourceError(block, err, kCaptureKind);
                failed = true;
            }
            // Operands are numbered in order of appearance and repeats are not merged: x+y*x
            // becomes $1+$2*$3, with x read twice.
            if (count > 0 && !builder.PutParameter(count))
                failed = true;
            if (failed)
                break;
        }
    }
    // Also reached after a failure, so the caller can receive a partial formula and list together
    // with false. A null inFormula ends here too, with no captured values.
    outRewritten = builder.Create();
    outValues = values;
    outCount = count;
    return reachedEnd && !failed && outRewritten != nullptr;
}

}  // namespace ovak
