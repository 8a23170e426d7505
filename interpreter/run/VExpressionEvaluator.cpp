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

using Cell = champvar_template<256>;

bool ev_IsVariableKind(uint8_t k) { return k == variab || k == localvar || k == globglobvar; }
uint8_t ev_Scope(uint8_t k) { return k == localvar ? 0 : k == variab ? 1 : 2; }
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

// The most argument slots a command call binds.
constexpr int ev_kMaxSlots = 128;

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

void calculLink::ReadParameter(const champoper* t, Cell* outValue)
{
    int16_t n;
    std::memcpy(&n, t->payload, 2);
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

namespace {

using ovak::VSyntEntry;
using namespace ovak;   // the entry kinds of the prototype view

// Binding errors: "(" expected, a parameter missing, no type fits.
constexpr int ev_kErrParenthesis = 1;
constexpr int ev_kErrParameterMissing = 24;
constexpr int ev_kErrParameterKind = 59;
// "->" after a nil pointer, and after a value that is no pointer.
constexpr int ev_kErrNilPointer = 85;
constexpr int ev_kErrPointerExpected = 56;
// The assertion command, skipped while assertions are off.
constexpr int16_t ev_kAssertCommand = kAssertCommandNumber;

bool ev_IsAlpha(uint8_t k) { return k == CV_Text || k == CV_StrVar || k == CV_StrUnicode || k == CV_Alpha; }

// How a value fits a value kind: not at all, as it is (the caller moves
// or copies it), or converted into the slot (a number made a real, or the
// undefined value of a kind that has an alternative).
enum class ev_Fit : uint8_t { kNo, kAsIs, kConverted };

// Tests a value against a value kind, converting numbers where the kind
// asks for a real.
ev_Fit ev_FitValue(uint8_t inType, const Cell& inValue, bool inHasAlternative, Cell* outSlot)
{
    const uint8_t k = inValue.fKind;
    if (k == CV_Undefined && inHasAlternative) {
        cell_Undefined(outSlot);
        return ev_Fit::kConverted;
    }
    auto asReal = [&](double d) {
        outSlot->fKind = CV_Real;
        outSlot->fSpare = 0;
        cv_Set(*outSlot, kCVOffPayload, d);
        return ev_Fit::kConverted;
    };
    auto asIs = [](bool inFits) { return inFits ? ev_Fit::kAsIs : ev_Fit::kNo; };
    // The binder sends only value kinds here; each has its case below.
    if (OVAK_NEVER(!ovak::IsSyntValueKind(inType)))
        return ev_Fit::kNo;
    switch (inType) {
        case kSynt_Number:
        case kSynt_Real:
            if (k == CV_Real)
                return ev_Fit::kAsIs;
            if (k == CV_Long)
                return inType == kSynt_Number ? ev_Fit::kAsIs : asReal(double(cv_Get<int32_t>(inValue, kCVOffPayload)));
            if (k == CV_Time)
                return asReal(double(cv_Get<int32_t>(inValue, kCVOffPayload)));
            if (k == CV_Long8)
                return asReal(double(cv_Get<int64_t>(inValue, kCVOffPayload)));
            return ev_Fit::kNo;
        case kSynt_Alpha:
        case kSynt_Text:
            return asIs(ev_IsAlpha(k));
        case kSynt_Date:
            return asIs(k == CV_Date);
        case kSynt_Boolean:
            return asIs(k == CV_Bool);
        case kSynt_Time:
            return asIs(k == CV_Time);
        case kSynt_Object:
            return asIs(k == CV_Object || k == CV_Null);
        case kSynt_Pointer:
            return asIs(k == CV_Pointer || k == CV_LegacyPtr);
        case kSynt_Expression:
            return ev_Fit::kAsIs;
        case kSynt_Defined:
            return asIs(k != CV_Undefined);
        case kSynt_Collection:
            return asIs(k == CV_Collection || k == CV_Null);
        case kSynt_Picture:
            return asIs(k == CV_Picture || k == CV_LegacyPicture);
        case kSynt_Blob:
            return asIs(k == CV_Blob);
        default:
            return ev_Fit::kNo;
    }
}

// The operator codes an operator kind stands for.
bool ev_OperatorFits(uint8_t inType, unsigned char inOp)
{
    // The binder sends only operator kinds here; each has its case below.
    if (OVAK_NEVER(!ovak::IsSyntOperatorKind(inType)))
        return false;
    switch (inType) {
        case kSynt_Star:
            return inOp == stmultiplie;
        case kSynt_Greater:
            return inOp == stsup;
        case kSynt_Less:
            return inOp == stinf;
        case kSynt_GreaterOrEqual:
            return inOp == stsupegal;
        case kSynt_LessOrEqual:
            return inOp == stinfegal;
        case kSynt_NotEqual:
            return inOp == stdif;
        case kSynt_And:
            return inOp == stet;
        case kSynt_Or:
            return inOp == stou;
        case kSynt_Equal:
            return inOp == stegal;
        case kSynt_PlusMinus:
            return inOp == 13;
        case kSynt_SortOrder:
            return inOp == stsup || inOp == stinf;
        case kSynt_Modulo:
            return inOp == stmodulo;
        default:
            return false;
    }
}

}   // namespace

bool calculLink::ParseParameter(int, champoper* out, bool inAnyNumber)
{
    short save = fPosition;
    Next();
    if (fToken->kind != parametre) {
        fPosition = save;
        return false;
    }
    int16_t n;
    std::memcpy(&n, fToken->payload, 2);
    // ${k} names the parameters from k on: it is passed as parameter -k.
    if (n == -1 && PeekKind() == leftbracket) {
        Next();
        int32_t first = 0;
        if (!ReadIndex(&first) || fToken->kind != rightbracket || first < 1 || first > 32767) {
            if (!Failed())
                syntax(ovak::kLangErr_IndexOutOfRange);
            return false;
        }
        if (out != nullptr) {
            std::memset(out, 0, sizeof(champoper));
            out->kind = parametre;
            const int16_t from = int16_t(-first);
            std::memcpy(out->payload, &from, 2);
        }
        return true;
    }
    if (n < 0 || fBlock == nullptr || (n > fBlock->fParameterCount && !(inAnyNumber && n > 0))) {
        fPosition = save;
        return false;
    }
    if (out != nullptr) {
        // Tokens are stored at their own length: a parameter token at the end
        // of a line is shorter than a whole token record.
        std::memset(out, 0, sizeof(champoper));
        CopyChampOper(fToken, out);
    }
    return true;
}

void calculLink::errsyntax() { syntax(ev_kErrParameterKind); }

// The value of the argument at fStart, kept while the alternatives of one
// position are tried (an expression is evaluated once per position).
struct calculLink::ArgumentCache {
    Cell fValue;
    short fStart = -1;
    short fEnd = 0;
    const champoper* fStop = nullptr;

    ArgumentCache() { cell_Undefined(&fValue); }
    ~ArgumentCache() { cell_Dispose(&fValue); }
    ArgumentCache(const ArgumentCache&) = delete;
    ArgumentCache& operator=(const ArgumentCache&) = delete;
};

// The pointer of a dereferenced-pointer argument ("$p->") at fStart,
// evaluated once while the alternatives of its position are tried, and
// the last refusal of its kind (kMade: none yet).
struct calculLink::PointedArgument {
    Cell fPointer;
    short fStart = -1;
    // The position of the argument's final "->", -1 when the argument at
    // fStart is no dereferenced pointer.
    short fArrow = -1;
    ovak::EPointerReference fRefusal = ovak::EPointerReference::kMade;

    PointedArgument() { cell_Undefined(&fPointer); }
    ~PointedArgument() { cell_Dispose(&fPointer); }
    PointedArgument(const PointedArgument&) = delete;
    PointedArgument& operator=(const PointedArgument&) = delete;
};

// The argument slots of one command call: the first ones in the caller's
// frame, left unwritten until an argument is bound into them, more on the
// heap (up to ev_kMaxSlots). Cells are plain bytes, so they move by copy
// while binding; once the command runs they stay where they are. Owned
// cells are disposed on every path.
// The slots of a call from a plain site (BindPlain): in the caller's
// frame alone, their owner disposing the owned cells.
struct calculLink::InlineSlots {
    static constexpr int kInline = 6;
    Cell fInline[kInline];
    Cell* fInlinePointers[kInline];
    // Whether each slot owns its cell: bit n of fOwnedFirst for the first
    // 64 (CommandSlots::fOwned[n] for the others).
    static constexpr int kOwnedBits = 64;
    uint64_t fOwnedFirst = 0;
    int fCount = 0;
    // The variable entries of the first kBound slots bound from a site's
    // references (bit n set: slot n has one), handed to the command.
    static constexpr int kBound = 8;
    VBoundVariable fBound[kBound];
    uint32_t fBoundMask = 0;

    InlineSlots() {}   // the cells and entries stay unwritten
    InlineSlots(const InlineSlots&) = delete;
    InlineSlots& operator=(const InlineSlots&) = delete;
    // Forgets what a binder that gave up wrote (no slot counted yet).
    void Unbind()
    {
        fBoundMask = 0;
        fOwnedFirst = 0;
    }
};

struct calculLink::CommandSlots : InlineSlots {
    bool fOwned[ev_kMaxSlots];
    std::unique_ptr<Cell[]> fHeap;
    std::unique_ptr<Cell*[]> fHeapPointers;
    Cell* fCells = fInline;
    int fCapacity = kInline;

    CommandSlots() {}   // the cells and entries stay unwritten
    ~CommandSlots()
    {
        for (uint64_t m = fOwnedFirst; m != 0; m &= m - 1)
            cell_Dispose(&fCells[std::countr_zero(m)]);
        for (int i = kOwnedBits; i < fCount; ++i)
            if (fOwned[i])
                cell_Dispose(&fCells[i]);
    }
    CommandSlots(const CommandSlots&) = delete;
    CommandSlots& operator=(const CommandSlots&) = delete;

    int GetCount() const { return fCount; }
    // The cell the next slot is bound into, not yet counted; null when
    // ev_kMaxSlots are bound or no memory is left for more.
    Cell* Next()
    {
        if (fCount == fCapacity && !Grow())
            return nullptr;
        return &fCells[fCount];
    }
    // Counts the cell Next gave as the next slot.
    void Keep(bool inOwned)
    {
        if (fCount < kOwnedBits)
            fOwnedFirst |= uint64_t(inOwned) << fCount;
        else
            fOwned[fCount] = inOwned;
        ++fCount;
    }
    // Gives the slot Next gave (a variable's reference) its entry.
    void BindEntry(const VBoundVariable& inBound)
    {
        if (fCount < kBound) {
            fBound[fCount] = inBound;
            fBoundMask |= 1u << fCount;
        }
    }
    // A new undefined slot (null as Next).
    Cell* Add(bool inOwned)
    {
        Cell* c = Next();
        if (c == nullptr)
            return nullptr;
        cell_Undefined(c);
        Keep(inOwned);
        return c;
    }
    Cell& operator[](int inIndex) { return fCells[inIndex]; }
    // The cells' addresses, as a command's link gives them.
    Cell** Pointers()
    {
        Cell** p = fInlinePointers;
        if (fCount > kInline) {
            fHeapPointers.reset(new (std::nothrow) Cell*[size_t(fCount)]);
            if (fHeapPointers == nullptr)
                return nullptr;
            p = fHeapPointers.get();
        }
        for (int i = 0; i < fCount; ++i)
            p[i] = &fCells[i];
        return p;
    }

private:
    bool Grow()
    {
        if (fCapacity >= ev_kMaxSlots)
            return false;
        Cell* grown = new (std::nothrow) Cell[ev_kMaxSlots];
        if (grown == nullptr)
            return false;
        std::memcpy(static_cast<void*>(grown), fCells, size_t(fCount) * sizeof(Cell));
        fHeap.reset(grown);
        fCells = grown;
        fCapacity = ev_kMaxSlots;
        return true;
    }
};

// An array variable alone as a command's argument is given whole (the
// command takes the array); anywhere else in an expression an array reads
// as the number of its current element. False, with nothing read, when the
// argument is not an array variable alone.
bool calculLink::ReadArrayArgument(Cell* outValue)
{
    short p = fPosition;
    const champoper* first = nullptr;
    ReadToken(&first, &p);
    if (!ev_IsVariableKind(first->kind))
        return false;
    const champoper* after = nullptr;
    short q = p;
    ReadToken(&after, &q);
    if (after->kind != virgule && after->kind != parend)
        return false;
    V8ZVariables::Entry* entry = fContext->FindVariable(ev_Scope(first->kind), first->payload, false);
    if (entry == nullptr || !IsArrayKind(entry->fValue.fKind))
        return false;
    if (!copycv(&entry->fValue, outValue)) {
        syntax(-108);
        return true;
    }
    fPosition = q;
    fToken = after;
    return true;
}

bool calculLink::BindValueArgument(const ovak::VSyntEntry& inEntry, ArgumentCache& ioCache, Cell* outSlot,
                                   bool* outUndefined, bool* outMoved)
{
    const short argStart = fPosition;
    if (ioCache.fStart != argStart) {
        DisposeCV(&ioCache.fValue);
        cell_Undefined(&ioCache.fValue);
        if (!ReadArrayArgument(&ioCache.fValue))
            calcul_subexpress(&ioCache.fValue);
        if (Failed())
            return false;
        ioCache.fStart = argStart;
        ioCache.fEnd = fPosition;
        ioCache.fStop = fToken;
    } else {
        fPosition = ioCache.fEnd;
        fToken = ioCache.fStop;
    }
    *outUndefined = ioCache.fValue.fKind == CV_Undefined;
    *outMoved = false;
    switch (ev_FitValue(inEntry.fKind, ioCache.fValue, inEntry.fAlternative > 0, outSlot)) {
        case ev_Fit::kNo:
            return false;
        case ev_Fit::kAsIs:
            // The slot takes the cached value's cells as they are: the
            // caller forgets the cache's value once the slot is kept, and
            // leaves the slot undisposed when it is not.
            cell_Move(outSlot, &ioCache.fValue);
            *outMoved = true;
            break;
        case ev_Fit::kConverted:
            break;
    }
    outSlot->fSpare = 0;
    return true;
}

bool calculLink::BindReferenceArgument(int16_t inNumber, const ovak::VSyntEntry& inEntry, short inArgStart,
                                       Cell* outSlot, PointedArgument& ioPointed)
{
    using namespace ovak;
    const uint8_t kind = inEntry.fKind;
    Next();
    const champoper* a = fToken;
    const uint8_t after = PeekKind();
    const bool ends = after == virgule || after == parend;
    const bool variableKind = kind == kSynt_Variable || kind == kSynt_VariableOrField ||
                              kind == kSynt_VariableFieldOrParam || kind == kSynt_VariableOrAnyParam;
    bool accepted = false;
    if (variableKind && ev_IsVariableKind(a->kind) && ends) {
        outSlot->fKind = a->kind;
        std::memcpy(outSlot->fPayload, a->payload, size_t(a->payload[0]) + 1);
        accepted = true;
    } else if (a->kind == xcritere && ends && BindFieldArgument(kind, a, outSlot)) {
        accepted = true;
    } else {
        fPosition = inArgStart;
        champoper param;
        const bool paramKind =
            kind == kSynt_Parameter || kind == kSynt_VariableFieldOrParam || kind == kSynt_VariableOrAnyParam;
        if (paramKind && ParseParameter(inNumber, &param, kind == kSynt_VariableOrAnyParam) &&
            (PeekKind() == virgule || PeekKind() == parend)) {
            outSlot->fKind = parametre;
            std::memcpy(outSlot->fPayload, param.payload, 2);
            accepted = true;
        }
    }
    if (!accepted && !Failed())
        accepted = BindPointedArgument(inEntry, inArgStart, outSlot, ioPointed);
    if (accepted) {
        outSlot->fSpare = ovak::kParamMode_Reference;
        Next();
    }
    return accepted;
}

bool calculLink::BindPointedArgument(const ovak::VSyntEntry& inEntry, short inArgStart, Cell* outSlot,
                                     PointedArgument& ioPointed)
{
    using namespace ovak;
    fPosition = inArgStart;
    if (ioPointed.fStart != inArgStart) {
        DisposeCV(&ioPointed.fPointer);
        cell_Undefined(&ioPointed.fPointer);
        ioPointed.fStart = inArgStart;
        ioPointed.fArrow = -1;
        ioPointed.fRefusal = EPointerReference::kMade;
        // The argument ends at its separator at the top level; it is a
        // dereferenced pointer when its last token there is "->" after
        // an operand.
        short p = inArgStart, last = -1;
        uint8_t lastKind = plusrien;
        int depth = 0;
        for (;;) {
            const short at = p;
            const champoper* t = nullptr;
            ReadToken(&t, &p);
            const uint8_t k = t->kind;
            if (k == plusrien)
                return false;
            if (depth == 0 && (k == virgule || k == parend))
                break;
            if (k == pareng || k == leftbracket || k == leftstring || k == tokenLeftSubscript)
                ++depth;
            else if (k == parend || k == rightbracket || k == rightstring || k == tokenRightSubscript)
                --depth;
            last = at;
            lastKind = k;
        }
        if (lastKind != pointeur || last == inArgStart)
            return false;
        // The pointer: the argument up to its "->", which the evaluator
        // reads as the end.
        const int32_t limit = fLimit;
        fLimit = last;
        fPeekToken = nullptr;
        calcul_subexpress(&ioPointed.fPointer);
        fLimit = limit;
        fPeekToken = nullptr;
        if (Failed())
            return false;
        ioPointed.fArrow = last;
    }
    if (ioPointed.fArrow < 0)
        return false;
    uint8_t accepts = 0;
    switch (inEntry.fKind) {
        case kSynt_Variable:
        case kSynt_VariableOrAnyParam:
            accepts = kPointerRef_Variable;
            break;
        case kSynt_Field:
        case kSynt_FieldOnly:
            accepts = kPointerRef_Field;
            break;
        case kSynt_VariableOrField:
        case kSynt_VariableFieldOrParam:
            accepts = kPointerRef_Variable | kPointerRef_Field;
            break;
        case kSynt_TableOrField:
            accepts = kPointerRef_Table | kPointerRef_Field;
            break;
        case kSynt_Table:
            accepts = kPointerRef_Table;
            break;
        default:
            return false;   // a method parameter is no pointer's target
    }
    const EPointerReference made =
        MakePointerReference(ioPointed.fPointer, accepts, fContext->GetCurrentFrameID(), outSlot);
    if (made == EPointerReference::kNil || made == EPointerReference::kNoPointer) {
        fPosition = ioPointed.fArrow;
        Next();
        syntax(made == EPointerReference::kNil ? ev_kErrNilPointer : ev_kErrPointerExpected);
        return false;
    }
    if (made != EPointerReference::kMade) {
        ioPointed.fRefusal = made;
        return false;
    }
    // The "->" read; the caller reads the separator after it.
    fPosition = ioPointed.fArrow;
    Next();
    return true;
}

void calculLink::RefusePointedArgument(int16_t inCommand, int inParameter, const PointedArgument& inPointed)
{
    ovak::VString detail = gs("LANG_PointerParameterRefused",
                              "parameter {parameter} of {command} is {pointer}, which it does not take there");
    FormatLocalizedParameter(detail, ovak::VString("parameter"), int32_t(inParameter));
    ovak::VString command;
    const ovak::VLegacyLanguage* language = ovak::VLegacyLanguage::GetCurrent();
    if (const ovak::V8ZLanguageCommand* c = language != nullptr ? language->GetCommand(inCommand) : nullptr)
        command = c->fName;
    if (command.IsEmpty())
        command = ovak::VString(("command " + std::to_string(inCommand)).c_str());
    FormatLocalizedParameter(detail, ovak::VString("command"), command);
    FormatLocalizedParameter(detail, ovak::VString("pointer"), ovak::DescribePointerReference(inPointed.fRefusal));
    (void)ThrowErrorAndRelease(fBlock, new VError8Z_generic(ev_kErrParameterKind, ovak::VString(), detail));
    (void)fContext->CheckErrorStack();
}

bool calculLink::BindFormulaArgument(short inArgStart, CommandSlots& ioSlots)
{
    // A formula argument goes unevaluated: the line's code, the offset of
    // its first token and an empty third position (the caller adds it).
    int depth = 0;
    for (Next(); fToken->kind != plusrien; Next()) {
        const uint8_t k = fToken->kind;
        if (depth == 0 && (k == virgule || k == parend))
            break;
        if (k == pareng || k == leftbracket || k == leftstring || k == tokenLeftSubscript)
            ++depth;
        else if (k == parend || k == rightbracket || k == rightstring || k == tokenRightSubscript)
            --depth;
    }
    const bool accepted = fToken->kind != plusrien && fPosition > inArgStart + GetTokenSize(fToken);
    if (!accepted)
        return false;
    if (ioSlots.GetCount() + 3 > ev_kMaxSlots) {
        syntax(ovak::kLangErr_BadParameterCount);
        return false;
    }
    if (ioSlots.Add(false) == nullptr || ioSlots.Add(true) == nullptr) {
        syntax(-108);
        return false;
    }
    Cell& code = ioSlots[ioSlots.GetCount() - 2];
    Cell& offset = ioSlots[ioSlots.GetCount() - 1];
    ovak::MakeFormulaParam(fFormula, inArgStart, &code, &offset);
    return true;
}

bool calculLink::BindOperatorArgument(const ovak::VSyntEntry& inEntry, Cell* outSlot)
{
    Next();
    if (fToken->kind != operation || !ev_OperatorFits(inEntry.fKind, fToken->payload[0]))
        return false;
    // The operator token itself, as a reference slot: the command reads its
    // code (`>` and `<` choose a sort order).
    outSlot->fKind = operation;
    outSlot->fPayload[0] = fToken->payload[0];
    outSlot->fSpare = ovak::kParamMode_Reference;
    Next();
    return true;
}

// One argument of a site, in the order of the call.
struct VSiteArgument {
    enum Action : uint8_t { kValue, kUndefined, kReference, kOperator };
    // How a value argument is read: its expression from its first token,
    // a plain variable alone, a constant that owns nothing alone, or a text
    // constant alone (its token at fToken).
    enum Read : uint8_t { kExpression, kVariable, kConstant, kText };
    Action fAction = kValue;
    Read fRead = kExpression;
    // Values: the kind of the entry that took it, whether that entry has an
    // alternative, and the kind of the value it took.
    uint8_t fEntryKind = 0;
    bool fHasAlternative = false;
    uint8_t fValueKind = CV_Undefined;
    uint8_t fScope = 0;
    uint8_t fOperator = 0;
    // The first entry of the prototype tried at this argument.
    int16_t fResume = 1;
    short fStart = 0;
    // The position after the argument (after its separator for references
    // and operators, after the expression's stop for values) and the token
    // current there.
    short fEnd = 0;
    int32_t fStop = -1;
    // References and variables read: the offset of their token.
    int32_t fToken = -1;
    uint32_t fNameID = 0;
    // Constants: their value cell's first bytes.
    uint8_t fConstant[16] = {};
    // Values: a value of fValueKind fits the entry as it is (the entry's
    // test depends on the kind alone), so it moves into its slot untested.
    bool fFitsAsIs = false;
    // References: a local or process variable, handed to the command with
    // its entry; its name (length byte first) is shorter than kNameBlock
    // bytes and kept in fName (zeros after it), so that it is copied into
    // the slot as one block of that size.
    static constexpr int kNameBlock = 32;
    bool fHandsEntry = false;
    bool fNameInBlock = false;
    uint8_t fName[kNameBlock] = {};
    // Plain sites: the first bytes of the slot as bound, copied into it as
    // one block: for a reference its kind, mode and name (when in the
    // block), for an operator its code, for a constant its value fitted to
    // the entry, for an undefined value an undefined cell.
    static constexpr int kImageSize = 2 + kNameBlock;
    uint8_t fImage[kImageSize] = {};
    // Copies the image into a slot: read whole, then written, in three
    // moves (16, 16 and 2 bytes), never a string move.
    void CopyImage(void* outSlot) const
    {
        static_assert(kImageSize == 34);
        uint8_t head[16], middle[16], tail[2];
        std::memcpy(head, fImage, 16);
        std::memcpy(middle, fImage + 16, 16);
        std::memcpy(tail, fImage + 32, 2);
        uint8_t* out = static_cast<uint8_t*>(outSlot);
        std::memcpy(out, head, 16);
        std::memcpy(out + 16, middle, 16);
        std::memcpy(out + 32, tail, 2);
    }
    // References: the kind of the variable's token.
    uint8_t fTokenKind = 0;
};

struct VCommandSite {
    VCommandSite* fNext = nullptr;
    // The position after the command's token.
    short fAt = 0;
    // The binding is not kept (a field, a parameter or a formula among the
    // arguments): every call walks the prototype.
    bool fGeneral = false;
    std::vector<uint8_t> fPrototype;
    std::vector<VSiteArgument> fArguments;
    short fEnd = 0;
    int32_t fStop = -1;
    // Every argument is a variable or an operator passed by reference, or a
    // value read from a plain variable or a number constant alone, at most
    // as many as the slots kept in the caller's frame: such a call binds
    // without evaluating anything (BindPlainSite).
    bool fPlain = false;
    // Some argument is a value (the stack is checked before values are read).
    bool fHasValues = false;
    // Plain sites: the variables they read or hand are kept per process
    // (VDBLanguageContext_interpreted::SiteEntries), under fSerial, which no
    // other site has; a site reading an interprocess variable finds its
    // variables at every call. fOwned: the slots that own their cell (the
    // values).
    bool fKeepsEntries = true;
    // Some argument names a local variable (the record holds for one frame).
    bool fNamesLocals = false;
    uint64_t fSerial = 0;
    uint64_t fOwned = 0;
    // Plain sites whose every reference keeps its name in its image and
    // every value read from a variable fits its entry as it is (fBindsByMasks):
    // a call whose record holds binds by these bits alone, bit n for argument
    // n: the slots read from a variable (fReadMask; the others are filled
    // from their image: references, operators, constants) and the
    // references that hand their entry (fHandMask).
    bool fBindsByMasks = false;
    uint8_t fCount = 0;
    uint8_t fReadMask = 0;
    uint8_t fHandMask = 0;
    // The values read from a text variable (bits of fReadMask): their slot
    // takes a share of the text (copycv), the command's own copy.
    uint8_t fCopyMask = 0;
    // Sites that are not plain only because some value arguments are
    // expressions (or texts alone), at most kInline arguments, whose every
    // variable read comes before the first expression and whose variables
    // are kept per process: a statement's call binds the others as a plain
    // site does and computes each expression into its slot through the
    // decoded line (calculLink::CallFromValueSite). fExpressionMask: bit n
    // for argument n computed.
    bool fValueArguments = false;
    uint8_t fExpressionMask = 0;
    // Such a site whose every computed value is an expression that fits its
    // entry as it is and whose every other argument is copied from its image
    // (a reference keeping its name there, an operator, a constant): a
    // line's call whose record holds binds it without the evaluator
    // (VLineCode::CallFromFixedValueSite), fCount arguments.
    bool fBindsFixed = false;
    // Such a site's computed values as the line's decoded call computes
    // them: for argument n of fExpressionMask, the decoded expression that
    // starts where it does, found at the first call bound fixed
    // (VLineCode::FindFixedExpressions) and then only read. Every process
    // finds the same ones (the site and the decoded call come from the same
    // tokens of the line), so whichever finds them writes them, before
    // fFixedFound.
    mutable std::atomic<uint32_t> fFixedExpressions[6] = {};
    mutable std::atomic<bool> fFixedFound{false};
    // The generation of the language (VLegacyLanguage::GetGeneration) whose
    // prototype of the command was last found to be fPrototype (0: none
    // yet): while the language keeps it, calls bind without comparing the
    // prototype again. Written by whichever process compared last.
    mutable std::atomic<uint64_t> fCheckedGeneration{0};
    // A plug-in command's call keeps its own record here (owned); the
    // command binder never takes such a site (it is general).
    VPluginCallSite* fPlugin = nullptr;

    VCommandSite() = default;
    VCommandSite(const VCommandSite&) = delete;
    VCommandSite& operator=(const VCommandSite&) = delete;
    ~VCommandSite() { DeletePluginCallSite(fPlugin); }
};

void DeleteCommandSites(VCommandSite* inFirst)
{
    while (inFirst != nullptr) {
        VCommandSite* next = inFirst->fNext;
        delete inFirst;
        inFirst = next;
    }
}

const VCommandSite* FindValueSite(const std::atomic<VCommandSite*>* inSites, short inAt)
{
    for (const VCommandSite* site = inSites->load(std::memory_order_acquire); site != nullptr; site = site->fNext) {
        if (site->fAt == inAt)
            return site->fValueArguments ? site : nullptr;
    }
    return nullptr;
}

const VPluginCallSite* calculLink::FindPluginCallSite(short inAt, const void* inList, uint64_t inGeneration) const
{
    if (fSites == nullptr)
        return nullptr;
    for (const VCommandSite* site = fSites->load(std::memory_order_acquire); site != nullptr; site = site->fNext) {
        if (site->fAt == inAt && site->fPlugin != nullptr && PluginCallSiteFits(*site->fPlugin, inList, inGeneration))
            return site->fPlugin;
    }
    return nullptr;
}

void calculLink::KeepPluginCallSite(short inAt, VPluginCallSite* inSite)
{
    std::unique_ptr<VCommandSite> site(fSites != nullptr ? new (std::nothrow) VCommandSite : nullptr);
    if (site == nullptr) {
        DeletePluginCallSite(inSite);
        return;
    }
    site->fAt = inAt;
    site->fGeneral = true;
    site->fPlugin = inSite;
    VCommandSite* head = fSites->load(std::memory_order_acquire);
    do {
        site->fNext = head;
    } while (!fSites->compare_exchange_weak(head, site.get(), std::memory_order_acq_rel, std::memory_order_acquire));
    (void)site.release();
}

struct calculLink::SiteRecorder {
    std::vector<VSiteArgument> fArguments;
    bool fGeneral = false;
    // The position of the argument being bound and the first entry tried
    // there.
    short fPosition = -1;
    int16_t fResume = 1;
};

namespace {

// The prototype bytes a site is kept with.
size_t ev_PrototypeSize(const VSyntTable& inProto)
{
    const int count = inProto.GetCount();
    return count == 0 ? 0 : VSyntTable::kHeaderSize + VSyntTable::kEntrySize * size_t(count);
}

bool ev_SamePrototype(const VCommandSite& inSite, const VSyntTable& inProto)
{
    const size_t size = ev_PrototypeSize(inProto);
    return size == inSite.fPrototype.size() &&
           (size == 0 || std::memcmp(inSite.fPrototype.data(), inProto.GetBytes(), size) == 0);
}

}   // namespace

int32_t calculLink::OffsetOf(const champoper* inToken) const
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(*fFormula) + kCalcHeaderSize;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(inToken);
    return p >= base && p < base + fLimit ? int32_t(p - base) : -1;
}

bool calculLink::BindCommandArguments(int16_t inNumber, const VSyntTable& proto, CommandSlots& ioSlots,
                                      SiteRecorder* ioRecorder)
{
    using namespace ovak;
    if (proto.GetCount() == 0) {
        if (PeekKind() == pareng) {
            Next();
            if (PeekKind() != parend) {
                syntax(kLangErr_BadParameterCount);
                return false;
            }
            Next();
        }
        return true;
    }
    VSyntEntry e;
    if (PeekKind() != pareng) {
        // No list at all is an empty list: it needs the parenthesis only
        // when a first argument is mandatory (a repeated group may be empty).
        if (proto.GetEntry(1, e) && e.fKind != kSynt_Nothing && e.fSeparator != 0 && e.fOptional == 0 &&
            !proto.StartsRepetition(1)) {
            syntax(ev_kErrParenthesis);
            return false;
        }
        return true;
    }
    Next();
    bool listEnded = false;
    if (PeekKind() == parend) {
        Next();
        listEnded = true;
    }
    ArgumentCache cache;
    return BindArgumentList(inNumber, proto, 1, listEnded, cache, ioSlots, ioRecorder);
}

bool calculLink::BindArgumentList(int16_t inNumber, const VSyntTable& proto, int inEntry, bool inListEnded,
                                  ArgumentCache& cache, CommandSlots& ioSlots, SiteRecorder* ioRecorder)
{
    using namespace ovak;
    VSyntEntry e;
    bool listEnded = inListEnded;
    int cur = inEntry;
    PointedArgument pointed;
    while (!Failed() && proto.GetEntry(cur, e)) {
        if (listEnded) {
            // At the start of a repeated group ("{ ... }") the list may end.
            if (e.fSeparator != 0 && e.fOptional == 0 && e.fKind != kSynt_Nothing && !proto.StartsRepetition(cur)) {
                syntax(ev_kErrParameterMissing);
                return false;
            }
            break;
        }
        if (ioRecorder != nullptr && ioRecorder->fPosition != fPosition) {
            ioRecorder->fPosition = fPosition;
            ioRecorder->fResume = int16_t(cur);
        }
        if (e.fKind == kSynt_Nothing) {
            // "Nothing": the list may end here (the end of an optional group
            // takes no argument); the arguments left go to the alternative.
            cur = e.fAlternative > 0 ? e.fAlternative : e.fNext;
            continue;
        }
        if (ioSlots.GetCount() >= ev_kMaxSlots) {
            syntax(kLangErr_BadParameterCount);
            return false;
        }
        // The argument is bound straight into the next slot, which counts
        // only once the argument is accepted.
        Cell* slot = ioSlots.Next();
        if (slot == nullptr) {
            syntax(-108);
            return false;
        }
        cell_Undefined(slot);
        const short argStart = fPosition;
        bool accepted = false;
        bool undefinedValue = false;
        // The slot holds the cache's value itself (not a copy of it).
        bool fromCache = false;
        bool slotOwned = true;
        if (IsSyntValueKind(e.fKind)) {
            accepted = BindValueArgument(e, cache, slot, &undefinedValue, &fromCache);
            if (Failed())
                return false;
        } else if (IsSyntReferenceKind(e.fKind)) {
            accepted = BindReferenceArgument(inNumber, e, argStart, slot, pointed);
            slotOwned = !accepted;
            if (Failed())
                return false;   // a nil pointer, or the pointer's own error
        } else if (e.fKind == kSynt_Formula) {
            accepted = BindFormulaArgument(argStart, ioSlots);
            if (Failed())
                return false;
            if (accepted) {
                // The third, empty position after the formula's two.
                slot = ioSlots.Next();
                if (slot == nullptr) {
                    syntax(-108);
                    return false;
                }
                cell_Undefined(slot);
            }
        } else if (IsSyntOperatorKind(e.fKind)) {
            accepted = BindOperatorArgument(e, slot);
            slotOwned = !accepted;
        }
        // An argument that must be followed by a separator and is not.
        if (accepted && fToken->kind != virgule && fToken->kind != parend && e.fSeparator != 0)
            accepted = false;
        if (accepted) {
            if (ioRecorder != nullptr)
                NoteArgument(*ioRecorder, e, argStart, fromCache ? slot->fKind : cache.fValue.fKind,
                             IsSyntValueKind(e.fKind) ? VSiteArgument::kValue : VSiteArgument::kReference);
            ioSlots.Keep(slotOwned);
            if (fromCache)
                cell_Undefined(&cache.fValue);   // the slot owns its cells now
            if (fToken->kind == parend)
                listEnded = true;
            if (IsSyntValueKind(e.fKind))
                cache.fStart = -1;
            if (e.fRole == kSyntRole_First)
                cur = e.fNext == -1 ? cur : e.fNext;
            else if (e.fRole == kSyntRole_Last || e.fRole == kSyntRole_Only)
                cur = e.fRepetitionLink;
            else
                cur = e.fNext;
            if (!listEnded && fToken->kind != virgule)
                break;   // an optional argument followed by something else
            continue;
        }
        if (slotOwned && !fromCache)
            cell_Dispose(slot);
        fPosition = argStart;
        if (e.fAlternative > 0) {
            cur = e.fAlternative;
            continue;
        }
        if (e.fOptional != 0) {
            cur = e.fRole == kSyntRole_Last ? e.fRepetitionLink : e.fRole == kSyntRole_Only ? cur + 1 : e.fNext;
            if (cur == -1) {
                errsyntax();
                return false;
            }
            continue;
        }
        if (e.fRole == kSyntRole_First) {
            cur = e.fRepetitionLink;
        } else if (e.fRole == kSyntRole_Last) {
            cur = e.fNext;
        } else if (e.fRole == kSyntRole_Only) {
            cur = cur + 1;
        } else if (undefinedValue && IsSyntValueKind(e.fKind)) {
            // An undefined argument goes to an expression parameter as an undefined cell.
            fPosition = cache.fEnd;
            fToken = cache.fStop;
            (void)ioSlots.Add(true);   // Next gave this cell: it is there
            cache.fStart = -1;
            if (ioRecorder != nullptr)
                NoteArgument(*ioRecorder, e, argStart, CV_Undefined, VSiteArgument::kUndefined);
            if (fToken->kind == parend)
                listEnded = true;
            else if (fToken->kind != virgule)
                break;
            cur = cur + 1;
        } else if (pointed.fStart == argStart && pointed.fRefusal != EPointerReference::kMade) {
            RefusePointedArgument(inNumber, ioSlots.GetCount() + 1, pointed);
            return false;
        } else {
            errsyntax();
            return false;
        }
    }
    if (Failed())
        return false;
    if (!listEnded) {
        // Arguments remain that no entry takes.
        syntax(cur == -1 || !proto.GetEntry(cur, e) ? kLangErr_BadParameterCount : kLangErr_UnexpectedToken);
        return false;
    }
    return true;
}

void calculLink::NoteArgument(SiteRecorder& ioRecorder, const ovak::VSyntEntry& inEntry, short inStart,
                              uint8_t inValueKind, uint8_t inAction)
{
    using namespace ovak;
    VSiteArgument a;
    a.fAction = VSiteArgument::Action(inAction);
    a.fEntryKind = inEntry.fKind;
    a.fHasAlternative = inEntry.fAlternative > 0;
    a.fValueKind = inValueKind;
    a.fResume = ioRecorder.fResume;
    a.fStart = inStart;
    a.fEnd = fPosition;
    a.fStop = OffsetOf(fToken);
    if (a.fStop < 0 && fToken != &sNullToken)
        ioRecorder.fGeneral = true;
    short p = inStart;
    const champoper* first = nullptr;
    ReadToken(&first, &p);
    if (a.fAction == VSiteArgument::kReference) {
        if (IsSyntOperatorKind(inEntry.fKind) && first->kind == operation) {
            a.fAction = VSiteArgument::kOperator;
            a.fOperator = first->payload[0];
        } else if (IsSyntReferenceKind(inEntry.fKind) && ev_IsVariableKind(first->kind) && [&] {
                       // A variable alone ("$p->" depends on what $p holds).
                       const champoper* after = nullptr;
                       short q = p;
                       ReadToken(&after, &q);
                       return after->kind == virgule || after->kind == parend;
                   }()) {
            a.fToken = OffsetOf(first);
            a.fTokenKind = first->kind;
            a.fScope = ev_Scope(first->kind);
            a.fNameID = V8ZVariables::NameID(first->payload);
            a.fHandsEntry = a.fNameID != 0 && a.fScope < 2;
            a.fNameInBlock = first->payload[0] < VSiteArgument::kNameBlock;
            if (a.fNameInBlock)
                std::memcpy(a.fName, first->payload, size_t(first->payload[0]) + 1);
        } else {
            // Fields, parameters and formulas depend on more than the tokens.
            ioRecorder.fGeneral = true;
        }
    } else {
        // A value alone: read without the evaluator's walk of its tokens.
        const champoper* after = nullptr;
        short q = p;
        ReadToken(&after, &q);
        const bool alone = (after->kind == virgule || after->kind == parend) && q == a.fEnd;
        if (alone && ev_IsVariableKind(first->kind)) {
            a.fRead = VSiteArgument::kVariable;
            a.fScope = ev_Scope(first->kind);
            a.fToken = OffsetOf(first);
            a.fNameID = V8ZVariables::NameID(first->payload);
        } else if (alone && first->kind == constante) {
            const uint8_t* c = reinterpret_cast<const uint8_t*>(first);
            if (c[2] == kConstReal || c[2] == kConstLong || c[2] == kConstTime || c[2] == kConstDate ||
                c[2] == kConstLong8) {
                Cell value;
                cell_Undefined(&value);
                ReadConstant(first, &value);
                value.fSpare = 0;
                a.fRead = VSiteArgument::kConstant;
                std::memcpy(a.fConstant, &value, sizeof a.fConstant);
            } else if (c[2] == kConstText) {
                a.fRead = VSiteArgument::kText;
                a.fToken = OffsetOf(first);
            }
        }
    }
    if (a.fAction == VSiteArgument::kValue) {
        Cell probe;
        std::memset(&probe, 0, 16);
        probe.fKind = inValueKind;
        Cell scratch;
        a.fFitsAsIs = ev_FitValue(inEntry.fKind, probe, a.fHasAlternative, &scratch) == ev_Fit::kAsIs;
    }
    if (a.fToken < 0 && (a.fRead == VSiteArgument::kVariable || a.fRead == VSiteArgument::kText ||
                         a.fAction == VSiteArgument::kReference))
        ioRecorder.fGeneral = true;
    try {
        ioRecorder.fArguments.push_back(a);
    } catch (...) {
        ioRecorder.fGeneral = true;
    }
}

namespace {

// A value read from a text variable that its entry takes as it is: bound
// on a plain site by a copy of the variable's text (a share of its buffer).
bool ev_CopiesText(const VSiteArgument& inArgument)
{
    return inArgument.fAction == VSiteArgument::kValue && inArgument.fRead == VSiteArgument::kVariable &&
           inArgument.fValueKind == CV_StrUnicode && inArgument.fFitsAsIs;
}

// Disposes of the texts copied into the slots of the bits of inCopied (a
// binding given up).
void ev_DisposeCopies(Cell* const* inSlots, uint32_t inCopied)
{
    for (int n = 0; inCopied != 0; ++n, inCopied >>= 1) {
        if ((inCopied & 1u) != 0)
            DisposeCV(inSlots[n]);
    }
}

// Fills the slot image of a plain site's argument that its site fixes (all
// but the values read from variables); false when its constant does not fit
// its entry (every call then walks the prototype from it).
bool ev_MakeSlotImage(VSiteArgument& ioArgument)
{
    Cell slot;
    std::memset(&slot, 0, sizeof slot);
    switch (ioArgument.fAction) {
        case VSiteArgument::kReference:
            slot.fKind = ioArgument.fTokenKind;
            slot.fSpare = ovak::kParamMode_Reference;
            if (ioArgument.fNameInBlock)
                std::memcpy(slot.fPayload, ioArgument.fName, VSiteArgument::kNameBlock);
            break;
        case VSiteArgument::kOperator:
            slot.fKind = operation;
            slot.fSpare = ovak::kParamMode_Reference;
            slot.fPayload[0] = ioArgument.fOperator;
            break;
        case VSiteArgument::kUndefined:
            cell_Undefined(&slot);
            break;
        case VSiteArgument::kValue:
            if (ioArgument.fRead != VSiteArgument::kConstant)
                break;
            Cell value;
            std::memcpy(&value, ioArgument.fConstant, sizeof ioArgument.fConstant);
            if (ioArgument.fFitsAsIs) {
                std::memcpy(&slot, &value, sizeof ioArgument.fConstant);
            } else {
                cell_Undefined(&slot);
                switch (ev_FitValue(ioArgument.fEntryKind, value, ioArgument.fHasAlternative, &slot)) {
                    case ev_Fit::kNo:
                        return false;
                    case ev_Fit::kAsIs:
                        std::memcpy(&slot, &value, sizeof ioArgument.fConstant);
                        break;
                    case ev_Fit::kConverted:
                        break;   // a scalar: nothing to dispose of
                }
            }
            slot.fSpare = 0;
            break;
    }
    std::memcpy(ioArgument.fImage, &slot, VSiteArgument::kImageSize);
    return true;
}

}   // namespace

void calculLink::KeepCommandSite(short inAt, const VSyntTable& inProto, SiteRecorder& ioRecorder)
{
    std::unique_ptr<VCommandSite> site(new (std::nothrow) VCommandSite);
    if (site == nullptr)
        return;
    site->fAt = inAt;
    site->fGeneral = ioRecorder.fGeneral;
    site->fEnd = fPosition;
    site->fStop = OffsetOf(fToken);
    if (site->fStop < 0 && fToken != &sNullToken)
        site->fGeneral = true;
    try {
        const size_t size = ev_PrototypeSize(inProto);
        const uint8_t* bytes = static_cast<const uint8_t*>(inProto.GetBytes());
        site->fPrototype.assign(bytes, bytes + size);
        if (!site->fGeneral)
            site->fArguments = std::move(ioRecorder.fArguments);
        site->fPlain = !site->fGeneral && site->fArguments.size() <= size_t(CommandSlots::kInline);
        // A site of values computed: every argument plain or such a value,
        // no variable read after the first of them (the expressions may
        // change what a later read would find).
        bool computed = site->fPlain;
        bool computing = false;
        for (VSiteArgument& a : site->fArguments) {
            const bool value = a.fAction == VSiteArgument::kValue || a.fAction == VSiteArgument::kUndefined;
            site->fHasValues = site->fHasValues || value;
            bool plain = true;
            if (value && !((a.fRead == VSiteArgument::kVariable && interp_cells::cell_TakenAsItIs(a.fValueKind)) ||
                           ev_CopiesText(a) || a.fRead == VSiteArgument::kConstant))
                plain = false;
            if (plain && (site->fPlain || computed) && !ev_MakeSlotImage(a))
                plain = false;
            if (!plain)
                site->fPlain = false;
            if (plain) {
                if (a.fRead == VSiteArgument::kVariable && computing)
                    computed = false;
            } else if (a.fAction == VSiteArgument::kValue &&
                       (a.fRead == VSiteArgument::kExpression || a.fRead == VSiteArgument::kText)) {
                computing = true;
                site->fExpressionMask |= uint8_t(1u << (&a - site->fArguments.data()));
            } else {
                computed = false;
            }
            if (value && site->fArguments.size() <= size_t(CommandSlots::kOwnedBits))
                site->fOwned |= uint64_t(1) << (&a - site->fArguments.data());
            if (value && a.fRead == VSiteArgument::kVariable && a.fScope >= 2)
                site->fKeepsEntries = false;
            if ((a.fRead == VSiteArgument::kVariable || a.fAction == VSiteArgument::kReference) && a.fScope == 0)
                site->fNamesLocals = true;
        }
        site->fValueArguments = computed && computing && !site->fPlain && site->fKeepsEntries;
        if (site->fValueArguments) {
            site->fBindsFixed = true;
            site->fCount = uint8_t(site->fArguments.size());
            for (const VSiteArgument& a : site->fArguments) {
                const bool fixed =
                    (site->fExpressionMask & (1u << (&a - site->fArguments.data()))) != 0
                        ? a.fRead == VSiteArgument::kExpression && a.fFitsAsIs
                        : (a.fRead != VSiteArgument::kVariable || a.fAction == VSiteArgument::kReference) &&
                              (a.fAction != VSiteArgument::kReference || a.fNameInBlock);
                site->fBindsFixed = site->fBindsFixed && fixed;
            }
        }
        if (site->fPlain) {
            static_assert(CommandSlots::kInline <= 8);
            site->fBindsByMasks = true;
            site->fCount = uint8_t(site->fArguments.size());
            for (const VSiteArgument& a : site->fArguments) {
                const uint8_t bit = uint8_t(1u << (&a - site->fArguments.data()));
                if (a.fRead == VSiteArgument::kVariable) {
                    site->fReadMask |= bit;
                    if (ev_CopiesText(a))
                        site->fCopyMask |= bit;
                    if (a.fAction != VSiteArgument::kValue || !a.fFitsAsIs)
                        site->fBindsByMasks = false;
                } else {
                    if (a.fAction == VSiteArgument::kReference && !a.fNameInBlock)
                        site->fBindsByMasks = false;
                    if (a.fAction == VSiteArgument::kReference && a.fHandsEntry)
                        site->fHandMask |= bit;
                }
            }
        }
    } catch (...) {
        return;
    }
    static std::atomic<uint64_t> sSerials{0};
    site->fSerial = sSerials.fetch_add(1, std::memory_order_relaxed) + 1;
    VCommandSite* head = fSites->load(std::memory_order_acquire);
    do {
        site->fNext = head;
    } while (!fSites->compare_exchange_weak(head, site.get(), std::memory_order_acq_rel, std::memory_order_acquire));
    (void)site.release();
}

bool calculLink::FindSiteEntries(VDBLanguageContext_interpreted* inContext, calcrec** inFormula,
                                 const VCommandSite& inSite, SiteEntries& outFound)
{
    const uint8_t* tokens = reinterpret_cast<const uint8_t*>(*inFormula) + kCalcHeaderSize;
    bool all = true;
    int n = 0;
    for (const VSiteArgument& a : inSite.fArguments) {
        V8ZVariables::Entry* entry = nullptr;
        if ((a.fAction == VSiteArgument::kReference && a.fHandsEntry) || a.fRead == VSiteArgument::kVariable) {
            const champoper* t = reinterpret_cast<const champoper*>(tokens + a.fToken);
            entry = inContext->FindVariableByID(a.fScope, a.fNameID, t->payload, false);
            all = all && entry != nullptr;
        }
        outFound.fEntries[n++] = entry;
    }
    return all;
}

[[gnu::always_inline]] inline bool calculLink::BindPlain(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                         calcrec** inFormula, const VCommandSite& inSite,
                                                         InlineSlots& ioSlots, bool inStackChecked,
                                                         SiteEntries* ioRecord)
{
    static_assert(SiteEntries::kArguments == InlineSlots::kInline);
    if (inSite.fHasValues && !inStackChecked && !inContext->CheckFreeStack())
        return false;   // BindFromSite raises it
    const uint32_t* removals = inContext->VariableRemovalCount();
    // The variables as this process found them at the site's last call,
    // found again when one may have gone (a removal), when another frame
    // runs or when the record served another site since. A record where a
    // variable was missing is not kept: the call may make it.
    SiteEntries ownFound;
    SiteEntries* found = &ownFound;
    if (ioRecord != nullptr) {
        found = ioRecord;   // found to hold by the caller
    } else if (inSite.fKeepsEntries) [[likely]] {
        found = &inContext->SiteEntriesOf(inSite.fSerial);
        const uint32_t frame = inSite.fNamesLocals ? inContext->GetCurrentFrameID() : 0;
        if (found->fSerial != inSite.fSerial || found->fRemovals != *removals || found->fFrameID != frame)
            [[unlikely]] {
            if (found->fSerial != inSite.fSerial)
                found->fGeneration = 0;   // the command is found again too
            found->fSerial = 0;
            if (FindSiteEntries(inContext, inFormula, inSite, *found)) {
                found->fSerial = inSite.fSerial;
                found->fRemovals = *removals;
                found->fFrameID = frame;
            }
        }
    } else {
        (void)FindSiteEntries(inContext, inFormula, inSite, ownFound);
    }
    const bool handEntries = inBlock != nullptr && inBlock->GetLanguageContext() == inContext;
    int n = 0;
    uint32_t copied = 0;
    for (const VSiteArgument& a : inSite.fArguments) {
        Cell* slot = &ioSlots.fInline[n];
        ioSlots.fInlinePointers[n] = slot;
        V8ZVariables::Entry* entry = found->fEntries[n];
        if (a.fRead != VSiteArgument::kVariable) {
            // Fixed by the site (a reference, an operator, a constant).
            a.CopyImage(slot);
            if (a.fAction == VSiteArgument::kReference) {
                if (!a.fNameInBlock) [[unlikely]] {
                    const champoper* t = reinterpret_cast<const champoper*>(
                        reinterpret_cast<const uint8_t*>(*inFormula) + kCalcHeaderSize + a.fToken);
                    std::memcpy(slot->fPayload, t->payload, size_t(t->payload[0]) + 1);
                }
                if (handEntries && entry != nullptr) {
                    ioSlots.fBound[n] = VBoundVariable{entry, removals, *removals};
                    ioSlots.fBoundMask |= 1u << n;
                }
            }
        } else {
            // Another kind than the site was made with (or no variable):
            // nothing is bound, BindFromSite takes it.
            if (entry == nullptr || entry->fValue.fKind != a.fValueKind) {
                ev_DisposeCopies(ioSlots.fInlinePointers, copied);
                ioSlots.Unbind();
                return false;
            }
            if (a.fAction == VSiteArgument::kUndefined) {
                cell_Undefined(slot);
            } else if ((inSite.fCopyMask & (1u << n)) != 0) {
                cell_Undefined(slot);
                if (!cell_CopyIntoUndefined(&entry->fValue, slot)) {
                    cell_Undefined(slot);
                    ev_DisposeCopies(ioSlots.fInlinePointers, copied);
                    ioSlots.Unbind();
                    return false;
                }
                slot->fSpare = 0;
                copied |= 1u << n;
            } else if (a.fFitsAsIs) {
                std::memcpy(slot, &entry->fValue, 16);
                slot->fSpare = 0;
            } else {
                Cell cell;
                std::memcpy(&cell, &entry->fValue, 16);
                cell_Undefined(slot);
                switch (ev_FitValue(a.fEntryKind, cell, a.fHasAlternative, slot)) {
                    case ev_Fit::kNo:
                        ev_DisposeCopies(ioSlots.fInlinePointers, copied);
                        ioSlots.Unbind();
                        return false;
                    case ev_Fit::kAsIs:
                        std::memcpy(slot, &cell, 16);
                        break;
                    case ev_Fit::kConverted:
                        break;   // a scalar: nothing to dispose of
                }
                slot->fSpare = 0;
            }
        }
        ++n;
    }
    ioSlots.fOwnedFirst = inSite.fOwned;
    ioSlots.fCount = n;
    return true;
}

bool calculLink::BindPlainSite(const VCommandSite& inSite, CommandSlots& ioSlots)
{
    if (!BindPlain(fContext, fBlock, fFormula, inSite, ioSlots, false))
        return false;
    fPosition = inSite.fEnd;
    fToken = TokenAt(inSite.fStop);
    return true;
}

[[gnu::always_inline]] inline bool calculLink::CallHeld(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                        const VCommandSite& inSite, const SiteEntries& inRecord,
                                                        Cell* outResult, bool inStackChecked)
{
    if (inSite.fHasValues && !inStackChecked && !inContext->CheckFreeStack())
        return false;   // BindFromSite raises it
    const uint32_t* removals = inContext->VariableRemovalCount();
    const uint32_t seen = *removals;
    const bool handEntries = inBlock != nullptr && inBlock->GetLanguageContext() == inContext;
    const VSiteArgument* arguments = inSite.fArguments.data();
    const uint32_t reads = inSite.fReadMask;
    const uint32_t copies = inSite.fCopyMask;
    uint32_t copied = 0;
    V8ZVariables::Entry* const* entries = inRecord.fEntries;
    // What follows the entry in each VBoundVariable, the same for every
    // argument: written in one move after the entry (its padding too).
    struct BoundTail {
        const uint32_t* fRemovals;
        uint32_t fSeen;
        uint32_t fPadding;
    };
    static_assert(sizeof(VBoundVariable) == 8 + sizeof(BoundTail) && offsetof(VBoundVariable, fRemovals) == 8 &&
                  offsetof(VBoundVariable, fSeen) == 16 && std::is_trivially_copyable_v<VBoundVariable>);
    const BoundTail tail{removals, seen, 0};
    constexpr int kSlots = InlineSlots::kInline;
    static_assert(kSlots == 6 && SiteEntries::kArguments == kSlots);
    Cell cells[kSlots];
    Cell* pointers[kSlots];
    VBoundVariable bound[kSlots];
    // Each slot is its variable's value (of the kind the site was made with,
    // else nothing is bound) or its image, each with the entry of its
    // argument (handed for the references' bits alone), one argument after
    // another at fixed places (the last first).
    auto bind = [&]<int n>(std::integral_constant<int, n>) [[gnu::always_inline]] {
        V8ZVariables::Entry* entry = entries[n];
        pointers[n] = &cells[n];
        if ((reads & (1u << n)) == 0) {
            arguments[n].CopyImage(&cells[n]);
        } else {
            if (entry->fValue.fKind != arguments[n].fValueKind)
                return false;
            if ((copies & (1u << n)) != 0) [[unlikely]] {
                cell_Undefined(&cells[n]);
                if (!cell_CopyIntoUndefined(&entry->fValue, &cells[n]))
                    return false;
                copied |= 1u << n;
            } else {
                std::memcpy(&cells[n], &entry->fValue, 16);
            }
            cells[n].fSpare = 0;
        }
        uint8_t* boundBytes = reinterpret_cast<uint8_t*>(&bound[n]);
        std::memcpy(boundBytes, &entry, sizeof entry);
        std::memcpy(boundBytes + 8, &tail, sizeof tail);
        return true;
    };
    const int count = inSite.fCount;
    bool allBound = true;
    switch (count) {
        case 6:
            if (!(allBound = bind(std::integral_constant<int, 5>{})))
                break;
            [[fallthrough]];
        case 5:
            if (!(allBound = bind(std::integral_constant<int, 4>{})))
                break;
            [[fallthrough]];
        case 4:
            if (!(allBound = bind(std::integral_constant<int, 3>{})))
                break;
            [[fallthrough]];
        case 3:
            if (!(allBound = bind(std::integral_constant<int, 2>{})))
                break;
            [[fallthrough]];
        case 2:
            if (!(allBound = bind(std::integral_constant<int, 1>{})))
                break;
            [[fallthrough]];
        case 1:
            allBound = bind(std::integral_constant<int, 0>{});
            break;
        default:
            break;
    }
    if (!allBound) [[unlikely]] {
        // The texts copied before the argument that did not bind go.
        ev_DisposeCopies(pointers, copied);
        return false;
    }
    const uint64_t owned = inSite.fOwned;
    ovak::runtime8zLink link;
    link.fResult = outResult;
    link.fBlock = inBlock;
    link.fParameters = count == 0 ? nullptr : pointers;
    link.fParameterCount = count;
    link.fCommandNumber = inRecord.fNumber;
    // (The entries are read by their bits alone.)
    link.fBound = bound;
    link.fBoundMask = handEntries ? inSite.fHandMask : 0;
    const ovak::V8ZCommandHandler handler = inRecord.fHandler;
    cell_Undefined(outResult);
    if (inContext->HasActiveDebugLogger()) [[unlikely]]
        VDebugLogger::RunLoggedCommand(handler, link);
    else
        handler(&link);
    // The values the command was given, scalars unless it changed them, by
    // their bits (each slot where it was bound: no command moves them).
    auto dispose = [&]<int n>(std::integral_constant<int, n>) [[gnu::always_inline]] {
        if ((owned & (uint64_t(1) << n)) != 0 && !cell_IsScalar(cells[n].fKind))
            DisposeCV(&cells[n]);
    };
    dispose(std::integral_constant<int, 0>{});
    dispose(std::integral_constant<int, 1>{});
    dispose(std::integral_constant<int, 2>{});
    dispose(std::integral_constant<int, 3>{});
    dispose(std::integral_constant<int, 4>{});
    dispose(std::integral_constant<int, 5>{});
    return true;
}

[[gnu::always_inline]] inline const VCommandSite*
calculLink::CallFromPlainSite(VDBLanguageContext_interpreted* inContext, calcblock* inBlock, calcrec** inFormula,
                              std::atomic<VCommandSite*>* inSites, const champoper* inToken, int32_t inTokenOffset,
                              short inAt, Cell* outResult, bool inStatement, std::atomic<const VCommandSite*>* ioFound)
{
    VDBLanguageRoot* root = inContext->GetRoot();
    VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
    if (language == nullptr)
        return nullptr;
    // The plain site found for the call last time (sites go only with the
    // form that holds them and the caller's code), else found and kept.
    const VCommandSite* site = ioFound != nullptr ? ioFound->load(std::memory_order_acquire) : nullptr;
    if (site == nullptr) [[unlikely]] {
        if (inSites == nullptr)
            return nullptr;
        site = inSites->load(std::memory_order_acquire);
        while (site != nullptr && site->fAt != inAt)
            site = site->fNext;
        if (site == nullptr || !site->fPlain)
            return nullptr;
        if (ioFound != nullptr)
            ioFound->store(site, std::memory_order_release);
    }
    // The command as this process found it at the site's last call, while
    // the language keeps its generation (a record takes a site's serial
    // only when the site keeps its entries), and its variables as found
    // then, while they hold (the same removal count, the same frame for a
    // site naming locals): bound from it without checking again.
    const uint64_t generation = language->GetGeneration();
    SiteEntries& record = inContext->SiteEntriesOf(site->fSerial);
    if (record.fSerial == site->fSerial && record.fGeneration == generation && site->fBindsByMasks &&
        record.fRemovals == *inContext->VariableRemovalCount() &&
        record.fFrameID == (site->fNamesLocals ? inContext->GetCurrentFrameID() : 0)) [[likely]] {
        if (!CallHeld(inContext, inBlock, *site, record, outResult, inStatement))
            return nullptr;
        if (!inStatement)
            (void)inContext->CheckErrorStack();
        return site;
    }
    if (inToken == nullptr)
        inToken = reinterpret_cast<const champoper*>(reinterpret_cast<const uint8_t*>(*inFormula) + kCalcHeaderSize +
                                                     inTokenOffset);
    return CallFromSiteInFull(inContext, inBlock, inFormula, *site, record, language, generation, inToken, outResult,
                              inStatement);
}

const VCommandSite* calculLink::CallFromSiteInFull(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                   calcrec** inFormula, const VCommandSite& inSite,
                                                   SiteEntries& ioRecord, VLegacyLanguage* inLanguage,
                                                   uint64_t inGeneration, const champoper* inToken, Cell* outResult,
                                                   bool inStatement)
{
    // Else the command found again: a plain site whose prototype was found
    // to be the language's, for a command with a handler (ExecuteCommand
    // raises the error of one without).
    const VCommandSite* site = &inSite;
    SiteEntries& record = ioRecord;
    const bool known = site->fKeepsEntries && record.fSerial == site->fSerial && record.fGeneration == inGeneration;
    int16_t number;
    ovak::V8ZCommandHandler handler;
    if (known) {
        number = record.fNumber;
        handler = record.fHandler;
    } else {
        std::memcpy(&number, inToken->payload, 2);
        if (number == ev_kAssertCommand || site->fCheckedGeneration.load(std::memory_order_relaxed) != inGeneration)
            return nullptr;
        handler = inLanguage->GetCooperativeHandler(number);
        if (handler == nullptr)
            return nullptr;
    }
    SiteEntries* holding = nullptr;
    if (known && record.fRemovals == *inContext->VariableRemovalCount() &&
        record.fFrameID == (site->fNamesLocals ? inContext->GetCurrentFrameID() : 0))
        holding = &record;
    InlineSlots slots;
    if (!BindPlain(inContext, inBlock, inFormula, *site, slots, inStatement, holding))
        return nullptr;
    if (!known && site->fKeepsEntries && record.fSerial == site->fSerial) {
        record.fGeneration = inGeneration;
        record.fHandler = handler;
        record.fNumber = number;
    }
    ovak::runtime8zLink link;
    link.fResult = outResult;
    link.fBlock = inBlock;
    link.fParameters = slots.fCount == 0 ? nullptr : slots.fInlinePointers;
    link.fParameterCount = int32_t(slots.fCount);
    link.fCommandNumber = number;
    if (slots.fBoundMask != 0) {
        link.fBound = slots.fBound;
        link.fBoundMask = slots.fBoundMask;
    }
    cell_Undefined(outResult);
    if (inContext->HasActiveDebugLogger()) [[unlikely]]
        VDebugLogger::RunLoggedCommand(handler, link);
    else
        handler(&link);
    if (!inStatement)
        (void)inContext->CheckErrorStack();
    // The values the command was given, scalars unless it changed them: the
    // slots the site owns, by their bits alone (a plain site has at most
    // kInline arguments, each bit one of them).
    for (uint64_t m = slots.fOwnedFirst; m != 0; m &= m - 1)
        cell_Dispose(slots.fInlinePointers[std::countr_zero(m)]);   // &fInline[n], as bound (no command moves them)
    slots.fOwnedFirst = 0;
    return site;
}

[[gnu::always_inline]] inline bool calculLink::CallLineFromPlainSite(cctLink& ioLink,
                                                                     std::atomic<VCommandSite*>* inSites,
                                                                     int32_t inToken, short inAt,
                                                                     std::atomic<const VCommandSite*>* ioFound)
{
    // Called for its effect: its result is dropped (written only by a call).
    Cell result;
    if (CallFromPlainSite(ioLink.fContext, ioLink.fBlock, ioLink.fLine, inSites, nullptr, inToken, inAt, &result, true,
                          ioFound) == nullptr)
        return false;   // nothing written
    cell_Dispose(&result);
    return true;
}

// A member of VLineCode defined here, where the call from a plain site is
// inline in it (the general path stays in VLineCode.cpp).
void VLineCode::RunCommandLine(cctLink& ioLink) const
{
    // Called for its effect: its result is dropped. The line loop checks
    // the error stack after it.
    if (!ioLink.fContext->CheckFreeStack())
        return;
    if (const VCommandSite* site = fValueSite.load(std::memory_order_acquire); site != nullptr) [[unlikely]] {
        // From its site of values computed, else by the general path.
        if ((site->fBindsFixed && CallFromFixedValueSite(ioLink, *site)) || CallCommandFromValueSite(ioLink, *site))
            return;
        RunCommandLineInFull(ioLink, fSteps[fCommandStep], false);
        return;
    }
    if (calculLink::CallLineFromPlainSite(ioLink, fSites, fCommandToken, fCommandAt, &fPlainSite))
        return;
    RunCommandLineInFull(ioLink, fSteps[fCommandStep]);
}

bool VLineCode::CallFromOwnSite(cctLink& ioLink, const Step& inStep, Cell* outResult) const
{
    return calculLink::CallFromPlainSite(ioLink.fContext, ioLink.fBlock, ioLink.fLine, fSites, nullptr, inStep.fToken,
                                         inStep.fAt, outResult, false, &fPlainSite) != nullptr;
}

bool VLineCode::CallCommandFromValueSite(cctLink& ioLink, const VCommandSite& inSite) const
{
    const Step& step = fSteps[fCommandStep];
    const VDecodedArguments arguments{
        &VLineCode::EvaluateArgument,    this,       &ioLink, fArgumentStarts.data() + step.fIndex,
        fArguments.data() + step.fIndex, step.fCount};
    calculLink eval(ioLink.fContext, ioLink.fBlock, ioLink.fLine, fLineLimit);
    eval.UseCommandSites(fSites);
    const champoper* token = reinterpret_cast<const champoper*>(reinterpret_cast<const uint8_t*>(*ioLink.fLine) +
                                                                kCalcHeaderSize + fCommandToken);
    Cell result;
    cell_Undefined(&result);
    const bool called = eval.CallFromValueSite(inSite, token, arguments, &result);
    cell_Dispose(&result);
    return called;
}

bool calculLink::BindFromSite(const VCommandSite& inSite, int16_t inNumber, ovak::VLegacyLanguage* inLanguage,
                              CommandSlots& ioSlots, const VDecodedArguments* inDecoded)
{
    ArgumentCache cache;
    // A local or process variable passed by reference goes with its entry,
    // found by its number: the command's accessors then need no look-up by
    // name. Interprocess variables are shared with other processes and keep
    // the look-up, and so does a call whose block belongs to another context.
    const bool handEntries = fBlock != nullptr && fBlock->GetLanguageContext() == fContext;
    const uint32_t* removals = fContext->VariableRemovalCount();
    // The stack is checked once before the first value read here: every
    // read happens at this same depth.
    bool stackChecked = false;
    // The decoded arguments in the order of the call: the one that starts
    // where a site's argument starts is its expression.
    uint32_t decoded = 0;
    for (const VSiteArgument& a : inSite.fArguments) {
        Cell* slot = ioSlots.Next();
        if (slot == nullptr) {
            syntax(-108);
            return false;
        }
        if (a.fAction == VSiteArgument::kReference) {
            const champoper* t = TokenAt(a.fToken);
            slot->fKind = t->kind;
            slot->fSpare = ovak::kParamMode_Reference;
            std::memcpy(slot->fPayload, t->payload, size_t(t->payload[0]) + 1);
            if (handEntries && a.fNameID != 0 && a.fScope < 2) {
                if (V8ZVariables::Entry* entry = fContext->FindVariableByID(a.fScope, a.fNameID, t->payload, false))
                    ioSlots.BindEntry(VBoundVariable{entry, removals, *removals});
            }
            ioSlots.Keep(false);
            fPosition = a.fEnd;
            fToken = TokenAt(a.fStop);
            continue;
        }
        if (a.fAction == VSiteArgument::kOperator) {
            slot->fKind = operation;
            slot->fSpare = ovak::kParamMode_Reference;
            slot->fPayload[0] = a.fOperator;
            ioSlots.Keep(false);
            fPosition = a.fEnd;
            fToken = TokenAt(a.fStop);
            continue;
        }
        // A value: evaluated as the walk would evaluate it. The reads of a
        // variable, a number constant or a text alone end where the site
        // says; an expression ends where its evaluation stops.
        fPosition = a.fStart;
        bool ended = true;
        auto stackFails = [&] {
            if (stackChecked)
                return false;
            if (!fContext->CheckFreeStack()) {
                fToken = &sNullToken;
                return true;
            }
            stackChecked = true;
            return false;
        };
        switch (a.fRead) {
            case VSiteArgument::kVariable: {
                if (stackFails())
                    return false;
                const champoper* t = TokenAt(a.fToken);
                V8ZVariables::Entry* entry = fContext->FindVariableByID(a.fScope, a.fNameID, t->payload, false);
                Cell* cell = entry != nullptr ? &entry->fValue : nullptr;
                if (cell != nullptr && interp_cells::cell_TakenAsItIs(cell->fKind)) {
                    std::memcpy(&cache.fValue, cell, 16);
                } else {
                    Cell undefinedCell;
                    cell_Undefined(&undefinedCell);
                    Cell start;
                    cell_Undefined(&start);
                    const int err = do_oper(&start, cell != nullptr ? cell : &undefinedCell, stmultiplie, &cache.fValue,
                                            0, fContext);
                    if (err != 0) {
                        DisposeCV(&cache.fValue);
                        cell_Undefined(&cache.fValue);
                        syntax(err);
                        return false;
                    }
                }
                break;
            }
            case VSiteArgument::kConstant:
                if (stackFails())
                    return false;
                std::memcpy(&cache.fValue, a.fConstant, sizeof a.fConstant);
                break;
            case VSiteArgument::kText:
            case VSiteArgument::kExpression:
                while (inDecoded != nullptr && decoded < inDecoded->fCount && inDecoded->fStarts[decoded] < a.fStart)
                    ++decoded;
                if (inDecoded != nullptr && decoded < inDecoded->fCount && inDecoded->fStarts[decoded] == a.fStart) {
                    // Computed by the decoded line, as calcul_subexpress
                    // would compute it from its first token to a.fEnd.
                    inDecoded->fEvaluate(inDecoded->fCode, *inDecoded->fLink, inDecoded->fExpressions[decoded],
                                         &cache.fValue);
                    if (Failed())
                        return false;
                    break;
                }
                if (a.fRead == VSiteArgument::kText) {
                    // Alone, the text is its constant's value, as the walk
                    // reads it (no character reference follows it).
                    if (stackFails())
                        return false;
                    ReadConstant(TokenAt(a.fToken), &cache.fValue);
                    break;
                }
                calcul_subexpress(&cache.fValue);
                if (Failed())
                    return false;
                ended = false;
                break;
        }
        if (ended) {
            fPosition = a.fEnd;
            fToken = TokenAt(a.fStop);
        }
        if (cache.fValue.fKind != a.fValueKind || (!ended && fPosition != a.fEnd)) {
            // Another kind than the site was made with: the walk goes on
            // from this argument, with the value it would have evaluated.
            return ResumeWalk(a, inNumber, inLanguage, cache, ioSlots);
        }
        if (a.fAction == VSiteArgument::kValue) {
            if (a.fFitsAsIs) {
                cell_MoveHead(slot, &cache.fValue);
                cell_Undefined(&cache.fValue);
            } else {
                cell_Undefined(slot);
                switch (ev_FitValue(a.fEntryKind, cache.fValue, a.fHasAlternative, slot)) {
                    case ev_Fit::kNo:
                        // Not met: the kind is the one the site took.
                        return ResumeWalk(a, inNumber, inLanguage, cache, ioSlots);
                    case ev_Fit::kAsIs:
                        cell_MoveHead(slot, &cache.fValue);
                        cell_Undefined(&cache.fValue);
                        break;
                    case ev_Fit::kConverted:
                        DisposeCV(&cache.fValue);
                        cell_Undefined(&cache.fValue);
                        break;
                }
            }
            slot->fSpare = 0;
        } else {
            cell_Undefined(slot);
        }
        ioSlots.Keep(true);
    }
    fPosition = inSite.fEnd;
    fToken = TokenAt(inSite.fStop);
    return true;
}

bool calculLink::ResumeWalk(const VSiteArgument& inArgument, int16_t inNumber, ovak::VLegacyLanguage* inLanguage,
                            ArgumentCache& ioCache, CommandSlots& ioSlots)
{
    ioCache.fStart = inArgument.fStart;
    ioCache.fEnd = fPosition;
    ioCache.fStop = fToken;
    fPosition = inArgument.fStart;
    const VSyntTable proto(inLanguage != nullptr ? inLanguage->GetCommandPrototype(inNumber) : nullptr);
    return BindArgumentList(inNumber, proto, inArgument.fResume, false, ioCache, ioSlots, nullptr);
}

namespace {

// A command's handler called with its slots and the variables it was
// handed, its result first made undefined, the debug log told when it is
// on. Every path that calls a handler of a kept site calls it so, through
// ev_RunHandler, which checks the error stack after, or straight from a
// statement's line, whose loop checks the stack after the line.
[[gnu::always_inline]] inline void ev_CallHandler(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                  ovak::V8ZCommandHandler inHandler, int16_t inNumber,
                                                  Cell** inParameters, int inCount, VBoundVariable* inBound,
                                                  uint32_t inBoundMask, Cell* outResult)
{
    ovak::runtime8zLink link;
    link.fResult = outResult;
    link.fBlock = inBlock;
    link.fParameters = inParameters;
    link.fParameterCount = int32_t(inCount);
    link.fCommandNumber = inNumber;
    if (inBoundMask != 0) {
        link.fBound = inBound;
        link.fBoundMask = inBoundMask;
    }
    cell_Undefined(outResult);
    if (inContext->HasActiveDebugLogger()) [[unlikely]]
        VDebugLogger::RunLoggedCommand(inHandler, link);
    else
        inHandler(&link);
}

[[gnu::always_inline]] inline void ev_RunHandler(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                 ovak::V8ZCommandHandler inHandler, int16_t inNumber,
                                                 Cell** inParameters, int inCount, VBoundVariable* inBound,
                                                 uint32_t inBoundMask, Cell* outResult)
{
    ev_CallHandler(inContext, inBlock, inHandler, inNumber, inParameters, inCount, inBound, inBoundMask, outResult);
    (void)inContext->CheckErrorStack();
}

}   // namespace

[[gnu::always_inline]] inline void calculLink::RunCommandHandler(ovak::V8ZCommandHandler inHandler, int16_t inNumber,
                                                                 Cell** inParameters, int inCount,
                                                                 VBoundVariable* inBound, uint32_t inBoundMask,
                                                                 Cell* outResult)
{
    ev_RunHandler(fContext, fBlock, inHandler, inNumber, inParameters, inCount, inBound, inBoundMask, outResult);
}

bool calculLink::CallFromValueSite(const VCommandSite& inSite, const champoper* inToken,
                                   const VDecodedArguments& inArguments, Cell* outResult)
{
    VDBLanguageRoot* root = fContext->GetRoot();
    VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
    if (language == nullptr || !inSite.fValueArguments)
        return false;
    const uint64_t generation = language->GetGeneration();
    if (inSite.fCheckedGeneration.load(std::memory_order_relaxed) != generation)
        return false;   // the full path compares the prototype first
    // The command and the variables as this process found them at the
    // site's last call, found again when they may not hold, as a plain
    // site's call finds them.
    SiteEntries& record = fContext->SiteEntriesOf(inSite.fSerial);
    const uint32_t* removals = fContext->VariableRemovalCount();
    const uint32_t frame = inSite.fNamesLocals ? fContext->GetCurrentFrameID() : 0;
    if (record.fSerial != inSite.fSerial || record.fRemovals != *removals || record.fFrameID != frame) [[unlikely]] {
        if (record.fSerial != inSite.fSerial)
            record.fGeneration = 0;
        record.fSerial = 0;
        if (!FindSiteEntries(fContext, fFormula, inSite, record))
            return false;   // a variable is missing: the call may make it
        record.fSerial = inSite.fSerial;
        record.fRemovals = *removals;
        record.fFrameID = frame;
    }
    if (record.fGeneration != generation) [[unlikely]] {
        int16_t number;
        std::memcpy(&number, inToken->payload, 2);
        if (number == ev_kAssertCommand)
            return false;
        const ovak::V8ZCommandHandler handler = language->GetCooperativeHandler(number);
        if (handler == nullptr)
            return false;
        record.fGeneration = generation;
        record.fHandler = handler;
        record.fNumber = number;
    }
    // Taken out of the record before anything is evaluated: an argument
    // may reach this site again (in another frame) and rewrite it.
    constexpr int kSlots = InlineSlots::kInline;
    static_assert(SiteEntries::kArguments == kSlots);
    const int16_t number = record.fNumber;
    const ovak::V8ZCommandHandler handler = record.fHandler;
    const uint32_t seen = *removals;
    const int count = int(inSite.fArguments.size());
    V8ZVariables::Entry* entries[kSlots];
    std::memcpy(entries, record.fEntries, sizeof entries);
    // Every computed value is one of the decoded line's expressions (or a
    // text alone), found before anything is evaluated.
    uint32_t expressions[kSlots];
    uint32_t decoded = 0;
    for (uint32_t m = inSite.fExpressionMask; m != 0; m &= m - 1) {
        const int n = std::countr_zero(m);
        const short start = inSite.fArguments[size_t(n)].fStart;
        while (decoded < inArguments.fCount && inArguments.fStarts[decoded] < start)
            ++decoded;
        if (decoded < inArguments.fCount && inArguments.fStarts[decoded] == start)
            expressions[n] = decoded;
        else if (inSite.fArguments[size_t(n)].fRead == VSiteArgument::kText)
            expressions[n] = UINT32_MAX;   // its constant
        else
            return false;
    }
    const bool handEntries = fBlock != nullptr && fBlock->GetLanguageContext() == fContext;
    Cell cells[kSlots];
    Cell* pointers[kSlots];
    VBoundVariable bound[InlineSlots::kBound];
    uint32_t boundMask = 0;
    // The slots bound so far that own their cell.
    uint32_t owned = 0;
    auto disposeOwned = [&] {
        for (uint32_t m = owned; m != 0; m &= m - 1)
            cell_Dispose(&cells[std::countr_zero(m)]);
    };
    for (int n = 0; n < count; ++n) {
        const VSiteArgument& a = inSite.fArguments[size_t(n)];
        Cell* slot = &cells[n];
        pointers[n] = slot;
        const uint32_t bit = 1u << n;
        if ((inSite.fExpressionMask & bit) != 0) {
            // Computed straight into its slot, in the call's order, as the
            // full path computes it.
            fPosition = a.fStart;
            cell_Undefined(slot);
            if (expressions[n] == UINT32_MAX) {
                ReadConstant(TokenAt(a.fToken), slot);
            } else {
                inArguments.fEvaluate(inArguments.fCode, *inArguments.fLink, inArguments.fExpressions[expressions[n]],
                                      slot);
                if (Failed()) {
                    cell_Dispose(slot);
                    disposeOwned();
                    return true;   // raised: the call is skipped
                }
            }
            fPosition = a.fEnd;
            fToken = TokenAt(a.fStop);
            bool fits = slot->fKind == a.fValueKind;
            if (fits && !a.fFitsAsIs) {
                Cell fitted;
                cell_Undefined(&fitted);
                switch (ev_FitValue(a.fEntryKind, *slot, a.fHasAlternative, &fitted)) {
                    case ev_Fit::kNo:
                        fits = false;
                        break;
                    case ev_Fit::kAsIs:
                        break;
                    case ev_Fit::kConverted:
                        DisposeCV(slot);
                        cell_Move(slot, &fitted);
                        break;
                }
            }
            if (!fits) [[unlikely]] {
                // Another kind than the site was made with: the walk goes on
                // from this argument with its value, as the full path does.
                ResumeFromValueSite(a, n, cells, bound, boundMask, owned, number, language, handler, outResult);
                return true;
            }
            slot->fSpare = 0;
            owned |= bit;
            continue;
        }
        V8ZVariables::Entry* entry = entries[n];
        if (a.fRead != VSiteArgument::kVariable || a.fAction == VSiteArgument::kReference) {
            // Fixed by the site (a reference, an operator, a constant).
            a.CopyImage(slot);
            if (a.fAction == VSiteArgument::kReference) {
                if (!a.fNameInBlock) {
                    const champoper* t = TokenAt(a.fToken);
                    std::memcpy(slot->fPayload, t->payload, size_t(t->payload[0]) + 1);
                }
                // Handed with the removal count seen before the values were
                // computed: a variable they remove sends the command to its
                // name.
                if (handEntries && entry != nullptr) {
                    bound[n] = VBoundVariable{entry, removals, seen};
                    boundMask |= bit;
                }
            }
            if ((inSite.fOwned & (uint64_t(1) << n)) != 0)
                owned |= bit;
            continue;
        }
        // A variable read: every one comes before the first computed value,
        // so that giving up here leaves nothing evaluated.
        if (entry->fValue.fKind != a.fValueKind) {
            disposeOwned();
            return false;
        }
        if (a.fAction == VSiteArgument::kUndefined) {
            cell_Undefined(slot);
        } else if (ev_CopiesText(a)) {
            cell_Undefined(slot);
            if (!cell_CopyIntoUndefined(&entry->fValue, slot)) {
                disposeOwned();
                return false;
            }
        } else if (a.fFitsAsIs) {
            std::memcpy(slot, &entry->fValue, 16);
        } else {
            Cell value;
            std::memcpy(&value, &entry->fValue, 16);
            cell_Undefined(slot);
            switch (ev_FitValue(a.fEntryKind, value, a.fHasAlternative, slot)) {
                case ev_Fit::kNo:
                    disposeOwned();
                    return false;
                case ev_Fit::kAsIs:
                    std::memcpy(slot, &value, 16);
                    break;
                case ev_Fit::kConverted:
                    break;   // a scalar
            }
        }
        slot->fSpare = 0;
        owned |= bit;
    }
    fPosition = inSite.fEnd;
    fToken = TokenAt(inSite.fStop);
    RunCommandHandler(handler, number, count == 0 ? nullptr : pointers, count, bound, boundMask, outResult);
    // The values the command was given, where they were bound (no command
    // moves them).
    disposeOwned();
    return true;
}

void calculLink::ResumeFromValueSite(const VSiteArgument& inArgument, int inIndex, Cell* ioCells,
                                     const VBoundVariable* inBound, uint32_t inBoundMask, uint32_t inOwned,
                                     int16_t inNumber, VLegacyLanguage* inLanguage, ovak::V8ZCommandHandler inHandler,
                                     Cell* outResult)
{
    // The slots bound before the argument, then the walk from it with its
    // value (in ioCells[inIndex]); every cell moves out of ioCells.
    CommandSlots slots;
    for (int k = 0; k < inIndex; ++k) {
        cell_Move(slots.Next(), &ioCells[k]);
        if ((inBoundMask & (1u << k)) != 0)
            slots.BindEntry(inBound[k]);
        slots.Keep((inOwned & (1u << k)) != 0);
    }
    ArgumentCache cache;
    cell_Move(&cache.fValue, &ioCells[inIndex]);
    if (!ResumeWalk(inArgument, inNumber, inLanguage, cache, slots))
        return;
    Cell** resumed = slots.GetCount() == 0 ? nullptr : slots.Pointers();
    if (slots.GetCount() != 0 && resumed == nullptr) {
        syntax(-108);
        return;
    }
    RunCommandHandler(inHandler, inNumber, resumed, slots.GetCount(), slots.fBound, slots.fBoundMask, outResult);
}

bool VLineCode::FindFixedExpressions(const VCommandSite& inSite) const
{
    const Step& step = fSteps[fCommandStep];
    const short* starts = fArgumentStarts.data() + step.fIndex;
    const uint32_t* decoded = fArguments.data() + step.fIndex;
    uint32_t k = 0;
    for (uint32_t m = inSite.fExpressionMask; m != 0; m &= m - 1) {
        const int n = std::countr_zero(m);
        const short start = inSite.fArguments[size_t(n)].fStart;
        while (k < step.fCount && starts[k] < start)
            ++k;
        if (k == step.fCount || starts[k] != start)
            return false;
        inSite.fFixedExpressions[n].store(decoded[k], std::memory_order_relaxed);
    }
    inSite.fFixedFound.store(true, std::memory_order_release);
    return true;
}

bool VLineCode::CallFromFixedValueSite(cctLink& ioLink, const VCommandSite& inSite) const
{
    // The command and the variables as this process found them at the
    // site's last call, while they hold (else the general call finds them
    // again): the same checks as CallFromValueSite's, with nothing found
    // here.
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    VDBLanguageRoot* root = ctx->GetRoot();
    VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
    if (language == nullptr)
        return false;
    const uint64_t generation = language->GetGeneration();
    const VDBLanguageContext_interpreted::SiteEntries& record = ctx->SiteEntriesOf(inSite.fSerial);
    const uint32_t* removals = ctx->VariableRemovalCount();
    if (inSite.fCheckedGeneration.load(std::memory_order_relaxed) != generation || record.fSerial != inSite.fSerial ||
        record.fGeneration != generation || record.fRemovals != *removals ||
        record.fFrameID != (inSite.fNamesLocals ? ctx->GetCurrentFrameID() : 0)) [[unlikely]]
        return false;
    constexpr int kSlots = VDBLanguageContext_interpreted::SiteEntries::kArguments;
    static_assert(std::extent_v<decltype(VCommandSite::fFixedExpressions)> == kSlots);
    const int count = inSite.fCount;
    // Each computed value is the decoded call's argument that starts where
    // the site's does, found once before anything is evaluated.
    if (!inSite.fFixedFound.load(std::memory_order_acquire) && !FindFixedExpressions(inSite)) [[unlikely]]
        return false;
    // Taken out of the record before anything is evaluated: an argument
    // may reach this site again (in another frame) and rewrite it.
    const int16_t number = record.fNumber;
    const ovak::V8ZCommandHandler handler = record.fHandler;
    const uint32_t seen = *removals;
    V8ZVariables::Entry* entries[kSlots];
    std::memcpy(entries, record.fEntries, sizeof entries);
    const bool handEntries = ioLink.fBlock != nullptr && ioLink.fBlock->GetLanguageContext() == ctx;
    Cell cells[kSlots];
    Cell* pointers[kSlots];
    VBoundVariable bound[kSlots];
    uint32_t boundMask = 0;
    uint32_t owned = 0;
    Cell result;
    const uint32_t computed = inSite.fExpressionMask;
    const uint64_t siteOwned = inSite.fOwned;
    const VSiteArgument* arguments = inSite.fArguments.data();
    // Argument n into its slot, at fixed places, in the call's order: false
    // when the call ended there.
    auto bind = [&]<int n>(std::integral_constant<int, n>) [[gnu::always_inline]] {
        const VSiteArgument& a = arguments[n];
        Cell* slot = &cells[n];
        pointers[n] = slot;
        constexpr uint32_t bit = 1u << n;
        if ((computed & bit) != 0) {
            // Computed straight into its slot.
            EvaluateInLeaf(ioLink, inSite.fFixedExpressions[n].load(std::memory_order_relaxed), slot);
            if (ctx->GetError() != 0) [[unlikely]] {
                // Raised: the call is skipped, as the full path skips it.
                cell_Dispose(slot);
                for (uint32_t o = owned; o != 0; o &= o - 1)
                    cell_Dispose(&cells[std::countr_zero(o)]);
                return false;
            }
            if (slot->fKind != a.fValueKind) [[unlikely]] {
                // Another kind than the site was made with: the walk goes on
                // from this argument with its value, as the full path does.
                calculLink eval(ctx, ioLink.fBlock, ioLink.fLine, fLineLimit);
                eval.UseCommandSites(fSites);
                cell_Undefined(&result);
                eval.ResumeLineCall(a, n, cells, bound, boundMask, owned, number, language, handler, &result);
                cell_Dispose(&result);
                return false;
            }
            slot->fSpare = 0;
            owned |= bit;
            return true;
        }
        // Fixed by the site (a reference, an operator, a constant).
        a.CopyImage(slot);
        // A reference is handed with the removal count seen before the
        // values were computed: a variable they remove sends the command to
        // its name.
        if (a.fAction == VSiteArgument::kReference && handEntries && entries[n] != nullptr) {
            bound[n] = VBoundVariable{entries[n], removals, seen};
            boundMask |= bit;
        }
        if ((siteOwned & (uint64_t(1) << n)) != 0)
            owned |= bit;
        return true;
    };
    static_assert(kSlots == 6);
    if ((count > 0 && !bind(std::integral_constant<int, 0>{})) ||
        (count > 1 && !bind(std::integral_constant<int, 1>{})) ||
        (count > 2 && !bind(std::integral_constant<int, 2>{})) ||
        (count > 3 && !bind(std::integral_constant<int, 3>{})) ||
        (count > 4 && !bind(std::integral_constant<int, 4>{})) ||
        (count > 5 && !bind(std::integral_constant<int, 5>{})))
        return true;
    // (A statement: the line loop checks the error stack after it.)
    ev_CallHandler(ctx, ioLink.fBlock, handler, number, count == 0 ? nullptr : pointers, count, bound, boundMask,
                   &result);
    // The values the command was given, where they were bound (no command
    // moves them), and its result, dropped.
    for (uint32_t o = owned; o != 0; o &= o - 1)
        cell_Dispose(&cells[std::countr_zero(o)]);
    cell_Dispose(&result);
    return true;
}

void calculLink::ResumeLineCall(const VSiteArgument& inArgument, int inIndex, Cell* ioCells,
                                const VBoundVariable* inBound, uint32_t inBoundMask, uint32_t inOwned, int16_t inNumber,
                                VLegacyLanguage* inLanguage, ovak::V8ZCommandHandler inHandler, Cell* outResult)
{
    fPosition = inArgument.fEnd;
    fToken = TokenAt(inArgument.fStop);
    ResumeFromValueSite(inArgument, inIndex, ioCells, inBound, inBoundMask, inOwned, inNumber, inLanguage, inHandler,
                        outResult);
}

void calculLink::CallCommand(const champoper* t, Cell* outResult, const VDecodedArguments* inDecoded)
{
    int16_t number;
    std::memcpy(&number, t->payload, 2);
    if (number == ev_kAssertCommand && !fContext->AreAssertionsEnabled()) {
        // Skipped entirely: its arguments are not evaluated.
        cell_Undefined(outResult);
        while (fToken->kind != plusrien)
            Next();
        return;
    }
    if (fSites != nullptr) {
        if (const VCommandSite* site =
                CallFromPlainSite(fContext, fBlock, fFormula, fSites, t, -1, fPosition, outResult, false)) {
            fPosition = site->fEnd;
            fToken = TokenAt(site->fStop);
            return;
        }
    }
    VDBLanguageRoot* root = fContext->GetRoot();
    VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
    CommandSlots slots;
    bool bound = false;
    const short at = fPosition;
    const VCommandSite* site = nullptr;
    if (fSites != nullptr) {
        site = fSites->load(std::memory_order_acquire);
        while (site != nullptr && site->fAt != at)
            site = site->fNext;
    }
    bool pointed = false;
    if (site != nullptr && !site->fGeneral && language != nullptr &&
        site->fCheckedGeneration.load(std::memory_order_relaxed) == language->GetGeneration()) {
        // The language's prototype was found to be the site's before.
        pointed = bound = site->fPlain && BindPlainSite(*site, slots);
        if (!bound)
            bound = BindFromSite(*site, number, language, slots, inDecoded);
    } else {
        const VSyntTable proto(language != nullptr ? language->GetCommandPrototype(number) : nullptr);
        if (fSites == nullptr) {
            bound = BindCommandArguments(number, proto, slots, nullptr);
        } else if (site == nullptr) {
            SiteRecorder recorder;
            bound = BindCommandArguments(number, proto, slots, &recorder);
            if (bound)
                KeepCommandSite(at, proto, recorder);
        } else if (!site->fGeneral && ev_SamePrototype(*site, proto)) {
            if (language != nullptr)
                site->fCheckedGeneration.store(language->GetGeneration(), std::memory_order_relaxed);
            bound = BindFromSite(*site, number, language, slots, inDecoded);
        } else {
            bound = BindCommandArguments(number, proto, slots, nullptr);
        }
    }
    if (!bound)
        return;   // the bound slots are freed with them
    Cell** pointers = slots.GetCount() == 0 ? nullptr : pointed ? slots.fInlinePointers : slots.Pointers();
    if (slots.GetCount() != 0 && pointers == nullptr) {
        syntax(-108);
        return;
    }
    ovak::runtime8zLink link;
    link.fResult = outResult;
    link.fBlock = fBlock;
    link.fParameters = pointers;
    link.fParameterCount = int32_t(slots.GetCount());
    link.fCommandNumber = number;
    if (slots.fBoundMask != 0) {
        link.fBound = slots.fBound;
        link.fBoundMask = slots.fBoundMask;
    }
    cell_Undefined(outResult);
    // The handler called here as ExecuteCommand calls it (which raises
    // the error of a command without one).
    if (const ovak::V8ZCommandHandler handler = language != nullptr ? language->GetCooperativeHandler(number) : nullptr;
        handler != nullptr && fContext->GetRoot()->GetLanguage() == language) {
        if (fContext->HasActiveDebugLogger()) [[unlikely]]
            VDebugLogger::RunLoggedCommand(handler, link);
        else
            handler(&link);
        (void)fContext->CheckErrorStack();
        return;
    }
    (void)fContext->ExecuteCommand(link);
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
    } else if (PeekKind() == pointeur) {
        // A parameter holding a pointer: the variable it points to.
        int16_t n;
        std::memcpy(&n, target->payload, 2);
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
        int16_t n;
        std::memcpy(&n, target->payload, 2);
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
