// The evaluator's token loop and operands. Every operand lands in a cell of
// its own that the loop combines with the accumulated value and disposes;
// after any error the loop stops at the next token check.
#include "interpreter/run/VExpressionEvaluator.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "interpreter/run/detail/VCellMoves.h"
#include "interpreter/run/detail/VCommandBinding.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/V8ZConstantsManager.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "language/tokens/TokenCopy.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/definition/VSyntTable.h"
#include "language/tokenizer/VTokensToText.h"
#include "interpreter/run/detail/VInterpreterLink.h"
#include "interpreter/run/detail/VLineCode.h"
#include "values/context/VLanguageErrors.h"
#include "values/VLocalizedStrings.h"
#include "interpreter/run/VOperators.h"
#include "platform/core/VDefended.h"
#include "platform/core/VError.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/tokens/TokenFormat.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VFormulaParams.h"

namespace {

using namespace interp_cells;
using namespace interp_eval;

using Cell = champvar_template<256>;

// Kinds that start an operand (a value read or computed).
bool ev_IsOperandStart(uint8_t k)
{
    switch (k) {
        case constante:
        case pareng:
        case variab:
        case localvar:
        case globglobvar:
        case parametre:
        case fonction:
        case xproc:
        case pointeur:
        case xconstant:
        case extern8z:
        case xcritere:
            return true;
        default:
            return false;
    }
}
bool ev_IsStop(uint8_t k)
{
    return k == parend || k == virgule || k == plusrien || k == rightbracket || k == rightstring ||
           k == tokenRightSubscript;
}

bool ev_MovesAsStart(uint8_t k) { return interp_cells::cell_MovesAsStart(k); }

// Kinds whose cell owns nothing, which do_oper's start copies byte for byte
// (undefined stays undefined): without a sign, the start takes the cell.
bool ev_StartsAsItIs(uint8_t k)
{
    switch (k) {
        case CV_Undefined:
        case CV_Real:
        case CV_Long:
        case CV_Long8:
        case CV_Bool:
        case CV_Word:
        case CV_Time:
        case CV_Date:
            return true;
        default:
            return false;
    }
}

// The cells of a project method call ($0 and the arguments), contiguous:
// the first ones on the stack, more on the heap (cells are plain bytes, so
// they move by copy). Disposed on every path.
struct ev_CallCells {
    static constexpr int kInline = 3;
    Cell fInline[kInline];
    std::vector<Cell> fHeap;
    Cell* fData = fInline;
    int fCount = 0;
    int fCapacity = kInline;
    ev_CallCells() = default;
    ev_CallCells(const ev_CallCells&) = delete;
    ev_CallCells& operator=(const ev_CallCells&) = delete;
    ~ev_CallCells()
    {
        for (int i = 0; i < fCount; ++i)
            DisposeCV(&fData[i]);
    }
    // A new undefined cell; null when no memory is left for it.
    Cell* Add()
    {
        if (fCount == fCapacity) {
            std::vector<Cell> grown;
            try {
                grown.resize(size_t(fCapacity) * 2);
            } catch (...) {
                return nullptr;
            }
            std::memcpy(static_cast<void*>(grown.data()), fData, size_t(fCount) * sizeof(Cell));
            fHeap.swap(grown);
            fData = fHeap.data();
            fCapacity *= 2;
        }
        Cell* c = &fData[fCount++];
        cell_Undefined(c);
        return c;
    }
};

}   // namespace

calculLink::calculLink(cctLink* inLink, calcrec** inFormula, short inStart)
    : fContext(inLink->fContext), fBlock(inLink->fBlock), fFormula(inFormula), fPosition(inStart), fToken(&sNullToken),
      fLimit(tok_detail::TokenLimit(inFormula))
{}

calculLink::calculLink(VDBLanguageContext_interpreted* inContext, calcblock* inBlock, calcrec** inFormula)
    : fContext(inContext), fBlock(inBlock), fFormula(inFormula), fPosition(0), fToken(&sNullToken),
      fLimit(tok_detail::TokenLimit(inFormula))
{}

void calculLink::syntax(int inNumber)
{
    ovak::RaiseLanguageError(inNumber);
    (void)fContext->CheckErrorStack();
}

void calculLink::UnknownCallee(const champoper& inName)
{
    // The number stays the one of two operands side by side; its detail
    // says which name is no command and no method.
    UnknownName(inName, ovak::kLangErr_OperatorExpected);
}

void calculLink::UnknownName(const champoper& inName, int inNumber)
{
    RaiseUnknownName(fBlock, inName.payload, inNumber);
    (void)fContext->CheckErrorStack();
}

void calculLink::OperatorError(int inNumber, uint8_t inLeftKind, uint8_t inRightKind, const unsigned char* inName,
                               uint8_t inScope)
{
    RaiseOperatorErrorFor(fContext, inNumber, inLeftKind, inRightKind, inName, inScope);
    (void)fContext->CheckErrorStack();
}

void calculLink::Execute(Cell* outResult, std::atomic<uint8_t>* ioShape)
{
    fPosition = 0;
    // The common assignment "target := ..." is seen from its first two
    // tokens; other lines are scanned for ":=" at the top level.
    {
        short p = 0;
        const champoper* t = nullptr;
        ReadToken(&t, &p);
        if (ev_IsVariableKind(t->kind) || t->kind == parametre) {
            short q = p;
            const champoper* second = nullptr;
            ReadToken(&second, &q);
            if (second->kind == assigne) {
                Assign();
                return;
            }
            // A variable or parameter alone is a target without its ":=":
            // no statement (a misspelt command reads as a variable).
            if (outResult == nullptr && (second->kind == plusrien || second->kind == comment)) {
                // A name that is no variable either is named.
                if (t->kind == variab && fContext->FindVariable(ev_Scope(t->kind), t->payload, false) == nullptr)
                    UnknownName(*t, ovak::kLangErr_TargetWithoutAssignment);
                else
                    syntax(ovak::kLangErr_TargetWithoutAssignment);
                return;
            }
        }
        // A plug-in command alone on its line is called for its effect.
        if (t->kind == extern8z && outResult == nullptr) {
            fPosition = p;
            fToken = t;
            CallPluginCommand(t, nullptr);
            if (!Failed()) {
                Next();
                if (fToken->kind != plusrien && fToken->kind != comment)
                    syntax(ovak::kLangErr_UnexpectedToken);
            }
            return;
        }
    }
    // The scan's answer, found once per line when the line keeps it.
    constexpr uint8_t kShapeKnown = 1, kShapeAssignment = 2, kShapeMember = 4;
    bool memberForm = false;
    bool assignment = false;
    if (const uint8_t shape = ioShape != nullptr ? ioShape->load(std::memory_order_relaxed) : 0; shape != 0) {
        assignment = (shape & kShapeAssignment) != 0;
        memberForm = (shape & kShapeMember) != 0;
    } else {
        assignment = ScanStatement(&memberForm);
        if (ioShape != nullptr)
            ioShape->store(uint8_t(kShapeKnown | (assignment ? kShapeAssignment : 0) | (memberForm ? kShapeMember : 0)),
                           std::memory_order_relaxed);
    }
    if (assignment) {
        if (memberForm)
            AssignMember();
        else
            Assign();
        return;
    }
    if (memberForm && outResult == nullptr) {
        AssignMember();   // a member call, or a member read alone (error 37)
        return;
    }
    Cell value;
    cell_Undefined(&value);
    calcul_subexpress(&value);
    if (!Failed() && fToken->kind != plusrien && fToken->kind != comment)
        syntax(ovak::kLangErr_UnexpectedToken);
    if (!Failed() && outResult == nullptr && fEndedOnMemberRead)
        syntax(37);   // a member read alone is no statement
    if (outResult != nullptr) {
        DisposeCV(outResult);
        *outResult = value;
    } else {
        DisposeCV(&value);
    }
}

void calculLink::EvaluateKeywordArgument(int32_t inArgument, Cell* outResult)
{
    cell_Undefined(outResult);
    fPosition = 0;
    Next();   // the keyword
    Next();   // its parenthesis
    int depth = 0;
    for (int32_t passed = 1; passed < inArgument;) {
        const uint8_t kind = PeekKind();
        if (kind == plusrien)
            return;
        Next();
        if (kind == pareng || kind == leftbracket || kind == leftstring || kind == tokenLeftSubscript)
            ++depth;
        else if (kind == parend || kind == rightbracket || kind == rightstring || kind == tokenRightSubscript)
            --depth;
        else if (kind == virgule && depth == 0)
            ++passed;
        if (depth < 0)
            return;
    }
    calcul_subexpress(outResult);
}

uint8_t calculLink::EvaluateClauseCondition(Cell* outResult)
{
    cell_Undefined(outResult);
    fPosition = 0;
    Next();   // the keyword
    if (PeekKind() != pareng)
        return 0;
    Next();
    // Past the parenthesis the keyword's arguments are in, to the clause's
    // keyword.
    for (int depth = 0;;) {
        const uint8_t kind = PeekKind();
        if (kind == plusrien)
            return 0;
        Next();
        if (kind == pareng || kind == leftbracket || kind == leftstring || kind == tokenLeftSubscript)
            ++depth;
        else if (kind == rightbracket || kind == rightstring || kind == tokenRightSubscript)
            --depth;
        else if (kind == parend && depth-- == 0)
            break;
    }
    const uint8_t clause = PeekKind();
    if (clause != tantque && clause != jusqua)
        return 0;
    Next();
    calcul_subexpress(outResult);
    return clause;
}

void calculLink::calcul_subexpress(Cell* outResult)
{
    cell_Undefined(outResult);
    struct DepthGuard {
        int& fDepth;
        explicit DepthGuard(int& inDepth) : fDepth(inDepth) { ++fDepth; }
        ~DepthGuard() { --fDepth; }
    } depthGuard(fDepth);
    if (!fContext->CheckFreeStack()) {
        fToken = &sNullToken;
        return;
    }
    unsigned char pending = stmultiplie;
    bool negate = false;
    bool operatorExpected = false;
    const champoper* lastToken = nullptr;
    // The name of the last variable read that held no value, for an
    // operator's error.
    const unsigned char* undefinedName = nullptr;
    for (;;) {
        if (Failed())
            return;
        short before = fPosition;
        Next();
        const champoper* t = fToken;
        const champoper* previous = lastToken;
        lastToken = t;
        if (ev_IsStop(t->kind) || t->kind == comment)
            return;
        if (fDepth == fMemberStopDepth && (t->kind == tokenMember || t->kind == tokenLeftSubscript))
            return;   // the member form walks the members itself
        fEndedOnMemberRead = false;
        if (t->kind == assigne) {
            if (before != 0) {
                syntax(ovak::kLangErr_AssignmentMisplaced);
                return;
            }
            continue;
        }
        if (t->kind == operation) {
            unsigned char op = t->payload[0];
            if (operatorExpected) {
                pending = op;
                operatorExpected = false;
            } else if (op == stmoins) {
                negate = !negate;
            } else if (op != stmultiplie) {
                syntax(ovak::kLangErr_OperatorExpected);
                return;
            }
            continue;
        }
        if (t->kind == leftstring) {
            // A character reference on the value accumulated so far.
            fPosition = before;
            ApplyCharacterReference(outResult);
            continue;
        }
        if (operatorExpected && ev_IsOperandStart(t->kind)) {
            // Two operands side by side ("name(1)" with a name that is no
            // command or method reads as a variable, then "(1)"): refused
            // instead of being combined as if multiplied.
            if (t->kind == pareng && previous != nullptr && previous->kind == variab) {
                UnknownCallee(*previous);
                return;
            }
            syntax(ovak::kLangErr_OperatorExpected);
            return;
        }
        // A name followed by a parenthesis that is no command, no method and
        // no variable (after an operator: "a"+Strng(5)); a variable may hold
        // a formula it calls.
        if (t->kind == variab && PeekKind() == pareng &&
            fContext->FindVariable(ev_Scope(t->kind), t->payload, false) == nullptr) {
            UnknownCallee(*t);
            return;
        }
        if (!negate && ev_IsVariableKind(t->kind)) {
            // A plain variable is read in place: no copy of its cell.
            const uint8_t following = PeekKind();
            V8ZVariables::Entry* entry = nullptr;
            // An array reads as the number of its current element: through
            // the operand read below.
            if (following != leftbracket && following != leftstring && following != tokenMember &&
                following != tokenLeftSubscript && following != pointeur && following != pareng &&
                ((entry = fContext->FindVariable(ev_Scope(t->kind), t->payload, false)) == nullptr ||
                 !IsArrayKind(entry->fValue.fKind))) {
                Cell undefinedCell;
                cell_Undefined(&undefinedCell);
                Cell combined;
                cell_Undefined(&combined);
                const uint8_t leftKind = outResult->fKind;
                const uint8_t rightKind = entry != nullptr ? entry->fValue.fKind : uint8_t(CV_Undefined);
                if (rightKind == CV_Undefined)
                    undefinedName = t->payload;
                int err = do_oper(outResult, entry != nullptr ? &entry->fValue : &undefinedCell, pending, &combined, 0,
                                  fContext);
                cell_Dispose(outResult);
                cell_Move(outResult, &combined);
                pending = stmultiplie;
                operatorExpected = true;
                if (err != 0) {
                    OperatorError(err, leftKind, rightKind, undefinedName, ev_Scope(t->kind));
                    return;
                }
                continue;
            }
        }
        Cell operand;
        cell_Undefined(&operand);
        if (!ReadOperand(&operand)) {
            cell_Dispose(&operand);
            continue;   // a kind that carries no value
        }
        if (Failed()) {
            DisposeCV(&operand);
            return;
        }
        if (outResult->fKind == CV_Undefined && pending == stmultiplie &&
            (ev_MovesAsStart(operand.fKind) || (!negate && ev_StartsAsItIs(operand.fKind)))) {
            // The start of the expression takes the operand's own storage:
            // do_oper would copy it and the copy's source be freed at once.
            // (A sign changes only numbers.)
            cell_Move(outResult, &operand);
            outResult->fSpare = 0;
            negate = false;
            operatorExpected = true;
            continue;
        }
        Cell combined;
        cell_Undefined(&combined);
        const uint8_t leftKind = outResult->fKind, rightKind = operand.fKind;
        if (rightKind == CV_Undefined && ev_IsVariableKind(t->kind))
            undefinedName = t->payload;
        int err = do_oper(outResult, &operand, pending, &combined, negate ? 1 : 0, fContext);
        cell_Dispose(outResult);
        cell_Dispose(&operand);
        cell_Move(outResult, &combined);
        pending = stmultiplie;
        negate = false;
        operatorExpected = true;
        if (err != 0) {
            OperatorError(err, leftKind, rightKind, undefinedName, ev_IsVariableKind(t->kind) ? ev_Scope(t->kind) : 0);
            return;
        }
    }
}

bool calculLink::ReadOperand(Cell* outValue)
{
    const champoper* t = fToken;
    switch (t->kind) {
        case constante:
            ReadConstant(t, outValue);
            ApplyCharacterReference(outValue);
            return true;
        case pareng:
            calcul_subexpress(outValue);
            if (!Failed() && fToken->kind != parend)
                syntax(ovak::kLangErr_UnexpectedToken);
            ApplyDereference(outValue);
            ApplyMembers(outValue);
            ApplyCharacterReference(outValue);
            return true;
        case variab:
        case localvar:
        case globglobvar:
            ReadVariable(t, outValue);
            return true;
        case parametre:
            ReadParameter(t, outValue);
            return true;
        case fonction:
            CallCommand(t, outValue);
            ApplyAfterCall(outValue);
            return true;
        case xproc:
            CallProjectMethod(t, outValue);
            ApplyAfterCall(outValue);
            return true;
        case pointeur:
            MakePointer(outValue);
            return true;
        case xconstant: {
            // A named constant: its value from the database's constants.
            const ovak::V8ZConstantsManager* constants =
                fContext->GetRoot() != nullptr ? fContext->GetRoot()->GetConstantsManager() : nullptr;
            if (constants == nullptr || !constants->GetValue(*t, *outValue))
                cell_Undefined(outValue);
            outValue->fSpare = 0;
            ApplyCharacterReference(outValue);
            return true;
        }
        case extern8z:
            CallPluginCommand(t, outValue);
            ApplyAfterCall(outValue);
            return true;
        case xcritere:
            ReadField(t, outValue);
            return true;
        case spec1:
        case errchar:
            syntax(ovak::kLangErr_UnexpectedToken);
            return true;
        default:
            return false;
    }
}

void calculLink::ReadConstant(const champoper* t, Cell* outValue)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(t);
    switch (p[2]) {
        case kConstText:
            (void)VStringToCV(fContext->GetTokenStringMap().GetString(p + 4), outValue);
            return;
        case kConstReal: {
            // Method lines hold 80-bit reals; a line run again finds its
            // converted constants in a small cache (checked on the bytes).
            struct RealSlot {
                const uint8_t* fToken = nullptr;
                uint8_t fBytes[10] = {};
                double fValue = 0;
            };
            thread_local RealSlot sReals[16];
            RealSlot& slot = sReals[(reinterpret_cast<uintptr_t>(p) >> 1) & 15u];
            double d = 0;
            if (slot.fToken == p && std::memcmp(slot.fBytes, p + 4, 10) == 0) {
                d = slot.fValue;
            } else {
                TokenReal10To8(p + 4, &d);
                slot.fToken = p;
                std::memcpy(slot.fBytes, p + 4, 10);
                slot.fValue = d;
            }
            outValue->fKind = CV_Real;
            cv_Set(*outValue, kCVOffPayload, d);
            return;
        }
        case kConstDate: {
            datum d;
            std::memcpy(&d, p + 4, sizeof d);
            outValue->fKind = CV_Date;
            cv_Set(*outValue, kCVOffPayload, d);
            return;
        }
        case kConstLong:
        case kConstTime: {
            int32_t v;
            std::memcpy(&v, p + 4, 4);
            outValue->fKind = p[2] == kConstLong ? CV_Long : CV_Time;
            cv_Set(*outValue, kCVOffPayload, v);
            return;
        }
        case kConstLong8: {
            int64_t v;
            std::memcpy(&v, p + 4, 8);
            outValue->fKind = CV_Long8;
            cv_Set(*outValue, kCVOffPayload, v);
            return;
        }
        default:
            cell_Undefined(outValue);
            return;
    }
}

bool calculLink::ReadIndex(int32_t* outIndex)
{
    Cell idx;
    cell_Undefined(&idx);
    calcul_subexpress(&idx);
    bool ok = !Failed();
    if (ok && fToken->kind != rightbracket && fToken->kind != rightstring) {
        syntax(ovak::kLangErr_UnexpectedToken);
        ok = false;
    }
    if (ok && idx.fKind != CV_Real && idx.fKind != CV_Long && idx.fKind != CV_Long8) {
        syntax(7);
        ok = false;
    }
    if (ok) {
        (void)CVToLong(idx, outIndex, false, nullptr);
        if (*outIndex == -1)
            *outIndex = kIndexOutside;
    }
    DisposeCV(&idx);
    return ok;
}

void calculLink::ReadVariable(const champoper* t, Cell* outValue)
{
    const unsigned char* name = t->payload;
    const uint8_t scope = ev_Scope(t->kind);
    V8ZVariables::Entry* entry = fContext->FindVariable(scope, name, false);
    int32_t index1 = -1, index2 = -1;
    if (PeekKind() == leftbracket) {
        Next();
        if (!ReadIndex(&index1))
            return;
        if (PeekKind() == leftbracket) {
            Next();
            if (!ReadIndex(&index2))
                return;
        }
    }
    if (index1 == -1) {
        if (entry != nullptr && IsArrayKind(entry->fValue.fKind)) {
            // An array without an index reads as the number of its current
            // element.
            const double current = double(GetArrayCurrentIndex(entry->fValue));
            outValue->fKind = CV_Real;
            outValue->fSpare = 0;
            cv_Set(*outValue, kCVOffPayload, current);
            return;
        }
        if (entry != nullptr && !copycv(&entry->fValue, outValue))
            syntax(-108);
        ApplyDereference(outValue);
        ApplyMembers(outValue);
        ApplyCharacterReference(outValue);
        return;
    }
    if (entry != nullptr && entry->fValue.fKind == CV_Blob && index2 == -1) {
        // One byte of the BLOB, as a longint.
        if (GetBlobByte(entry->fValue, index1, *outValue) != kCV_OK)
            syntax(ovak::kLangErr_IndexOutOfRange);
        return;
    }
    if (entry == nullptr || !IsArrayKind(entry->fValue.fKind)) {
        syntax(ovak::kLangErr_NotAnArray);
        return;
    }
    Cell element;
    cell_Undefined(&element);
    bool owns = false;
    int err = GetArrayCVElem(&entry->fValue, index1, index2, &element, &owns, false);
    if (err != kCV_OK) {
        syntax(err == kCV_OutOfRange ? ovak::kLangErr_IndexOutOfRange : ovak::kLangErr_NotAnArray);
        return;
    }
    if (!copycv(&element, outValue))
        syntax(-108);
    if (owns)
        DisposeCV(&element);
    ApplyDereference(outValue);
    ApplyMembers(outValue);
    ApplyCharacterReference(outValue);
}

bool calculLink::ParameterNumber(const champoper* t, int16_t* outNumber)
{
    int16_t n;
    std::memcpy(&n, t->payload, 2);
    *outNumber = n;
    if (n != -1 || PeekKind() != leftbracket)
        return true;
    // ${expr}: the parameter whose number the expression gives (a number
    // outside the call names none).
    Next();
    Cell index;
    cell_Undefined(&index);
    calcul_subexpress(&index);
    bool ok = !Failed();
    if (ok && fToken->kind != rightbracket) {
        syntax(ovak::kLangErr_UnexpectedToken);
        ok = false;
    }
    if (ok && index.fKind != CV_Real && index.fKind != CV_Long && index.fKind != CV_Long8) {
        syntax(7);   // "A number is expected."
        ok = false;
    }
    if (ok) {
        int32_t number = 0;
        (void)CVToLong(index, &number, false, nullptr);
        *outNumber = number >= 0 && number <= 32767 ? int16_t(number) : int16_t(-1);
    }
    DisposeCV(&index);
    return ok;
}

void calculLink::ReadParameter(const champoper* t, Cell* outValue)
{
    int16_t n;
    if (!ParameterNumber(t, &n))
        return;
    champvar_template<256>* cell = fBlock != nullptr ? fBlock->GetParameter(n) : nullptr;
    if (cell != nullptr && !copycv(cell, outValue))
        syntax(-108);
    outValue->fSpare = 0;
    ApplyDereference(outValue);
    ApplyMembers(outValue);
    ApplyCharacterReference(outValue);
}

void calculLink::ApplyAfterCall(Cell* ioValue)
{
    // A call that ends its operand (the line, an argument, an operator)
    // has neither "->" nor members after it.
    const uint8_t next = PeekKind();
    if (ev_IsStop(next) || next == comment || next == operation) {
        fEndedOnMemberRead = false;
        return;
    }
    ApplyDereference(ioValue);
    ApplyMembers(ioValue);
    // A character of the call's result, taken before the result joins the
    // expression around it.
    ApplyCharacterReference(ioValue);
}

void calculLink::ApplyCharacterReference(Cell* ioValue)
{
    if (Failed() || PeekKind() != leftstring)
        return;
    Next();
    int32_t index = 0;
    if (!ReadIndex(&index))
        return;
    if (ioValue->fKind != CV_Text && ioValue->fKind != CV_StrVar && ioValue->fKind != CV_StrUnicode) {
        syntax(8);
        return;
    }
    ovak::VString s;
    (void)CVToString(*ioValue, s);
    if (index < 1 || index > s.GetLength()) {
        syntax(ovak::kLangErr_IndexOutOfRange);
        return;
    }
    ovak::VString one(s.GetCPointer() + (index - 1), 1);
    DisposeCV(ioValue);
    (void)VStringToCV(one, ioValue);
}

void calculLink::CallProjectMethod(const champoper* t, Cell* outResult)
{
    ev_CallCells cells;
    cells.Add();   // $0
    if (PeekKind() == pareng) {
        Next();
        if (PeekKind() == parend) {
            Next();
        } else {
            for (;;) {
                Cell* c = cells.Add();
                if (c == nullptr) {
                    syntax(ovak::kLangErr_BadParameterCount);
                    return;
                }
                calcul_subexpress(c);
                c->fSpare = 0;
                if (Failed())
                    return;   // a failed argument skips the call
                if (fToken->kind == parend)
                    break;
                if (fToken->kind != virgule) {
                    syntax(ovak::kLangErr_UnexpectedToken);
                    return;
                }
            }
        }
    }
    int32_t err = fContext->ExecuteProjectMethodByTokenName(t->payload, cells.fCount - 1, cells.fData);
    if (err != 0 && fContext->GetError() == 0)
        fContext->SetError(err);
    *outResult = cells.fData[0];   // $0 moves into the result
    cell_Undefined(&cells.fData[0]);
}

int ReplaceTextCharacter(Cell* ioText, int32_t inPosition, const Cell& inValue)
{
    ovak::VString text, with;
    if (!IsAlphaKind(ioText->fKind) || !CVToString(inValue, with))
        return 8;
    (void)CVToString(*ioText, text);
    if (inPosition < 1 || inPosition > text.GetLength() || with.GetLength() < 1)
        return ovak::kLangErr_IndexOutOfRange;
    ovak::VString out(text.GetCPointer(), inPosition - 1);
    out.AppendString(ovak::VString(with.GetCPointer(), 1));
    out.AppendString(ovak::VString(text.GetCPointer() + inPosition, text.GetLength() - inPosition));
    DisposeCV(ioText);
    (void)VStringToCV(out, ioText);
    return 0;
}

int AssignElementCharacter(Cell* ioArray, int32_t inIndex, int32_t inIndex2, int32_t inPosition, const Cell& inValue)
{
    if (!IsArrayKind(ioArray->fKind))
        return ovak::kLangErr_NotAnArray;
    Cell element, text;
    cell_Undefined(&element);
    cell_Undefined(&text);
    bool owns = false;
    int err = GetArrayCVElem(ioArray, inIndex, inIndex2, &element, &owns, false);
    if (err == kCV_OK && !copycv(&element, &text))
        err = kCV_NoMemory;
    if (owns)
        DisposeCV(&element);
    if (err != kCV_OK) {
        DisposeCV(&text);
        return err == kCV_OutOfRange ? ovak::kLangErr_IndexOutOfRange
               : err == kCV_NoMemory ? -108
                                     : ovak::kLangErr_NotAnArray;
    }
    if (const int replaced = ReplaceTextCharacter(&text, inPosition, inValue); replaced != 0) {
        DisposeCV(&text);
        return replaced;
    }
    err = SetArrayCVElem(ioArray, inIndex, inIndex2, &text, kCVSetHandOver | kCVSetConvert);
    return err == kCV_OK ? 0 : err == kCV_OutOfRange ? ovak::kLangErr_IndexOutOfRange : 54;
}

bool calculLink::ReadAssignedValue(int32_t* ioCharIndex, Cell* outValue)
{
    cell_Undefined(outValue);
    if (PeekKind() == leftstring) {
        Next();
        if (!ReadIndex(ioCharIndex))
            return false;
        // -1 says "no character" to the callers: position -1 is outside
        // every text, as 0 is.
        if (*ioCharIndex == -1)
            *ioCharIndex = 0;
    }
    Next();
    if (fToken->kind != assigne) {
        syntax(ovak::kLangErr_AssignmentMisplaced);
        return false;
    }
    calcul_subexpress(outValue);
    if (!Failed() && fToken->kind != plusrien && fToken->kind != comment)
        syntax(ovak::kLangErr_UnexpectedToken);
    if (Failed()) {
        DisposeCV(outValue);
        cell_Undefined(outValue);
        return false;
    }
    outValue->fSpare = 0;
    return true;
}

void calculLink::Assign()
{
    fPosition = 0;
    Next();
    const champoper* target = fToken;
    if (target->kind == xcritere) {
        AssignField();
        return;
    }
    int32_t index1 = -1, index2 = -1, charIndex = -1;
    const bool isVariable = ev_IsVariableKind(target->kind);
    if (!isVariable && target->kind != parametre) {
        syntax(ovak::kLangErr_UnexpectedToken);
        return;
    }
    if (isVariable && PeekKind() == leftbracket) {
        Next();
        if (!ReadIndex(&index1))
            return;
        if (PeekKind() == leftbracket) {
            Next();
            if (!ReadIndex(&index2))
                return;
        }
    }
    // The variable written: the target, or what its pointers lead to.
    uint8_t scope = isVariable ? ev_Scope(target->kind) : 0;
    unsigned char name[256];
    uint32_t frame = 0;
    bool throughPointer = false;
    if (isVariable) {
        std::memcpy(name, target->payload, size_t(target->payload[0]) + 1);
        if (PeekKind() == pointeur) {
            throughPointer = true;
            if (!FollowTargetPointer(scope, name, frame, index1, index2)) {
                if (fTargetIsField)
                    AssignFieldTarget(fTargetTable, fTargetField, nullptr);
                return;
            }
        }
    }
    // The parameter a parameter target names (${expr} read here).
    int16_t targetParameter = -1;
    if (!isVariable && !ParameterNumber(target, &targetParameter))
        return;
    if (!isVariable && PeekKind() == pointeur) {
        // A parameter holding a pointer: the variable it points to.
        const int16_t n = targetParameter;
        const Cell* cell = fBlock != nullptr ? fBlock->GetParameter(n) : nullptr;
        Cell undefinedCell;
        cell_Undefined(&undefinedCell);
        Next();
        if (!TargetFromPointer(cell != nullptr ? *cell : undefinedCell, scope, name, frame, index1, index2) ||
            !FollowTargetPointer(scope, name, frame, index1, index2)) {
            if (fTargetIsField)
                AssignFieldTarget(fTargetTable, fTargetField, nullptr);
            return;
        }
        throughPointer = true;
    }
    Cell value;
    if (!ReadAssignedValue(&charIndex, &value))
        return;
    // The cell that is written: a parameter, a variable or an element.
    Cell* slot = nullptr;
    V8ZVariables::Entry* entry = nullptr;
    int16_t parameter = -1;
    if (target->kind == parametre && !throughPointer) {
        const int16_t n = targetParameter;
        parameter = n;
        slot = fBlock != nullptr ? fBlock->GetParameter(n) : nullptr;
        if (slot == nullptr) {
            DisposeCV(&value);
            syntax(ovak::kLangErr_BadForParameter);
            return;
        }
    } else {
        entry = throughPointer ? fContext->FindVariableInFrame(scope, name, frame, true)
                               : fContext->FindVariable(scope, name, true);
        if (entry == nullptr) {
            DisposeCV(&value);
            // A local variable of a method that has returned.
            syntax(throughPointer ? 85 : -108);
            return;
        }
        slot = &entry->fValue;
    }
    if (index1 != -1 && slot->fKind == CV_Blob && index2 == -1 && charIndex == -1) {
        // The low byte of the value goes into the BLOB at the index.
        const int err = SetBlobByte(*slot, index1, value);
        DisposeCV(&value);
        if (err == kCV_OutOfRange)
            syntax(ovak::kLangErr_IndexOutOfRange);
        else if (err != kCV_OK)
            syntax(54);
        if (entry != nullptr)
            ++entry->fStamp;
        return;
    }
    if (index1 != -1) {
        if (!IsArrayKind(slot->fKind)) {
            DisposeCV(&value);
            syntax(ovak::kLangErr_NotAnArray);
            return;
        }
        if (charIndex != -1) {
            // The element is read, its character replaced and the element
            // stored back; after an error the element is as it was.
            const int err = AssignElementCharacter(slot, index1, index2, charIndex, value);
            DisposeCV(&value);
            if (err != 0)
                syntax(err);
            else if (entry != nullptr)
                ++entry->fStamp;
            return;
        }
        int err = SetArrayCVElem(slot, index1, index2, &value, kCVSetHandOver | kCVSetConvert);
        if (err == kCV_OutOfRange)
            syntax(ovak::kLangErr_IndexOutOfRange);
        else if (err == kCV_BadKind)
            syntax(54);
        else if (err != kCV_OK)
            syntax(-108);
        if (entry != nullptr)
            ++entry->fStamp;
        return;
    }
    if (charIndex != -1) {
        // One character of a text is replaced by the first of the value.
        const int err = ReplaceTextCharacter(slot, charIndex, value);
        DisposeCV(&value);
        if (err != 0) {
            syntax(err);
            return;
        }
        if (entry != nullptr)
            ++entry->fStamp;
        return;
    }
    if (const int err = AssignCell(entry, slot, &value, IsTypedParameterCell(*slot, parameter)); err != 0)
        syntax(err);
}

int AssignCell(V8ZVariables::Entry* ioEntry, Cell* ioSlot, Cell* ioValue, bool inTypedParameter)
{
    // An array variable receiving a number selects that element (a real
    // rounded, a longint cut, to 16 bits); another array replaces it; any
    // other value is refused.
    if (IsArrayKind(ioSlot->fKind) && !IsArrayKind(ioValue->fKind)) {
        int16_t element = 0;
        switch (ioValue->fKind) {
            case CV_Real:
                element = Num2Integer(cv_Get<double>(*ioValue, kCVOffPayload));
                break;
            case CV_Long:
                element = int16_t(cv_Get<int32_t>(*ioValue, kCVOffPayload));
                break;
            case CV_Long8:
                element = int16_t(cv_Get<int64_t>(*ioValue, kCVOffPayload));
                break;
            default:
                DisposeCV(ioValue);
                return 54;
        }
        SetArrayCurrentIndex(*ioSlot, element);
        if (ioEntry != nullptr)
            ++ioEntry->fStamp;
        return 0;
    }
    // A declared variable keeps its kind: the value is converted to it. So
    // does a typed parameter cell (its flag byte set by a declaration), and
    // a short string keeps its declared length there.
    bool convert = false;
    int16_t length = 0;
    if (ioEntry != nullptr) {
        convert = (ioEntry->fAttributes & kVarAttr_KindFixed) != 0 && ioSlot->fKind != ioValue->fKind;
    } else if (inTypedParameter) {
        short slotLength = 0, valueLength = 0;
        const uint8_t slotKind = GetCVKind(*ioSlot, &slotLength);
        convert = slotKind != GetCVKind(*ioValue, &valueLength) || (slotKind == CV_StrVar && slotLength != valueLength);
        length = slotKind == CV_StrVar ? int16_t(slotLength) : 0;
    }
    if (convert && !IsArrayKind(ioSlot->fKind)) {
        Cell converted;
        cell_Undefined(&converted);
        if (!copycv_adjustetype_uninitialized(ioValue, &converted, ioSlot->fKind, length, 0)) {
            DisposeCV(ioValue);
            return 54;
        }
        DisposeCV(ioValue);
        cell_Move(ioValue, &converted);
    }
    // A variable keeps a 64-bit integer as a real, unless it is declared of
    // that kind.
    if (ioEntry != nullptr && ioValue->fKind == CV_Long8 && ioSlot->fKind != CV_Long8) {
        const double real = double(cv_Get<int64_t>(*ioValue, kCVOffPayload));
        ioValue->fKind = CV_Real;
        cv_Set(*ioValue, kCVOffPayload, real);
    }
    uint8_t spare = ioSlot->fSpare;
    cell_Dispose(ioSlot);
    // The value's storage moves into the target.
    cell_MoveHead(ioSlot, ioValue);
    ioSlot->fSpare = spare;
    if (ioEntry != nullptr)
        ++ioEntry->fStamp;
    return 0;
}
