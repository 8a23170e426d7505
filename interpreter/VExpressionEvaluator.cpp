// The evaluator's token loop and operands. Every operand lands in a cell of
// its own that the loop combines with the accumulated value and disposes;
// after any error the loop stops at the next token check.
#include "interpreter/VExpressionEvaluator.h"

#include <cstring>
#include <vector>

#include "interpreter/VDBLanguageContext_interpreted.h"
#include "interpreter/VInterpreterLoop.h"
#include "interpreter/VLanguageErrors.h"
#include "interpreter/VOperators.h"
#include "platform/core/VError.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/LegacyForms.h"
#include "values/calling/VCommandParams.h"

namespace {

using Cell = champvar_template<256>;

// Only the kind and the spare byte are set; the payload keeps whatever bytes it had, so nothing
// may read it until a kind has been stored.
void ev_Undefined(Cell* c)
{
    c->fKind = CV_Undefined;
    c->fSpare = 0;
}

bool ev_IsVariableKind(uint8_t k) { return k == variab || k == localvar || k == globglobvar; }
// Meaningful only for the three kinds that ev_IsVariableKind accepts; any other kind would fall
// through to scope 2.
uint8_t ev_Scope(uint8_t k) { return k == localvar ? 0 : k == variab ? 1 : 2; }
// These kinds end calcul_subexpress without an error. The caller then looks at fToken to decide
// whether the stop was the one it needed, so a new closing token must be added here and checked
// there.
bool ev_IsStop(uint8_t k)
{
    return k == parend || k == virgule || k == plusrien || k == rightbracket || k == rightstring ||
           k == tokenRightSubscript;
}

// Disposes the cells of a call on every path.
struct ev_Cells {
    // Parallel to fOwned: entry i of one belongs to entry i of the other, which is why both grow
    // only through Add. A cell that is not owned holds a variable's name rather than a value and
    // must not go through DisposeCV.
    std::vector<Cell> fCells;
    std::vector<bool> fOwned;
    ~ev_Cells()
    {
        for (size_t i = 0; i < fCells.size(); ++i)
            if (fOwned[i])
                DisposeCV(&fCells[i]);
    }
    // The returned reference is good only until the next Add, since growth of the vector can move
    // the cells.
    Cell& Add(bool inOwned)
    {
        fCells.emplace_back();
        ev_Undefined(&fCells.back());
        fOwned.push_back(inOwned);
        return fCells.back();
    }
};

}  // namespace

// fToken starts at the null token so that its kind can be read before the first Next.
calculLink::calculLink(cctLink* inLink, calcrec** inFormula, short inStart)
    : fContext(inLink->fContext), fBlock(inLink->fBlock), fFormula(inFormula), fPosition(inStart),
      fToken(&sNullToken)
{
}

calculLink::calculLink(VDBLanguageContext_interpreted* inContext, calcblock* inBlock, calcrec** inFormula)
    : fContext(inContext), fBlock(inBlock), fFormula(inFormula), fPosition(0), fToken(&sNullToken)
{
}

bool calculLink::Failed() const { return fContext->GetError() != 0; }

// Failed looks at the context, not at the task's error stack, so the stack is checked right after
// the push; otherwise the loops here would run on past the error.
void calculLink::syntax(int inNumber)
{
    ovak::RaiseLanguageError(inNumber);
    (void)fContext->CheckErrorStack();
}

void calculLink::Next() { get2champ(fFormula, &fToken, &fPosition); }

// Reads with a local copy of the position, so neither fPosition nor fToken moves and a caller can
// still choose how to read the token.
uint8_t calculLink::PeekKind() const
{
    const champoper* t = nullptr;
    short p = fPosition;
    get2champ(fFormula, &t, &p);
    return t->kind;
}

// Scans the line once with its own position to choose between assignment and expression. A
// non-null outResult must already hold a valid cell, because its old value is disposed before the
// new one moves in.
void calculLink::Execute(Cell* outResult)
{
    fPosition = 0;
    // An assignment has ":=" at the top level of the line.
    {
        short p = 0;
        const champoper* t = nullptr;
        int depth = 0;
        for (get2champ(fFormula, &t, &p); t->kind != plusrien; get2champ(fFormula, &t, &p)) {
            if (t->kind == pareng)
                ++depth;
            else if (t->kind == parend)
                --depth;
            else if (t->kind == assigne && depth == 0) {
                Assign();
                return;
            }
        }
    }
    Cell value;
    ev_Undefined(&value);
    calcul_subexpress(&value);
    // The expression also stops at closers and separators, so a stray ")" or ";" at the top level
    // ends up here and raises error 48.
    if (!Failed() && fToken->kind != plusrien && fToken->kind != comment)
        syntax(ovak::kLangErr_UnexpectedToken);
    if (outResult != nullptr) {
        DisposeCV(outResult);
        *outResult = value;
    } else {
        DisposeCV(&value);
    }
}

// Folds operands into outResult as they arrive: 2+3*4 first gives 5, then 20. The old content of
// outResult is overwritten without being disposed, so callers pass an empty cell. An empty
// expression, such as a missing argument, leaves it undefined.
void calculLink::calcul_subexpress(Cell* outResult)
{
    ev_Undefined(outResult);
    // Parentheses, indexes and arguments all recurse into this method, so the stack is checked on
    // each entry. The null token replaces the current one so that callers do not act on a stale
    // token.
    if (!fContext->CheckFreeStack()) {
        fToken = &sNullToken;
        return;
    }
    // The first operand is combined with the undefined accumulated value under stmultiplie. The
    // same operator is put back after each operand, so two operands with no operator between them
    // are also combined with it.
    unsigned char pending = stmultiplie;
    bool negate = false;
    bool operatorExpected = false;
    for (;;) {
        if (Failed())
            return;
        short before = fPosition;
        Next();
        const champoper* t = fToken;
        if (ev_IsStop(t->kind) || t->kind == comment)
            return;
        if (t->kind == assigne) {
            // An assignment sign is passed over only as the very first token of the formula;
            // anywhere else it is error 49.
            if (before != 0) {
                syntax(ovak::kLangErr_AssignmentMisplaced);
                return;
            }
            continue;
        }
        if (t->kind == operation) {
            unsigned char op = t->payload[0];
            // After an operand the operator is stored for the next one. Before an operand, stmoins
            // is a sign: in 5 - -3 the first becomes the pending operator and the second flips
            // negate. A stmultiplie there is skipped, and any other operator is error 50.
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
        Cell operand;
        ev_Undefined(&operand);
        if (!ReadOperand(&operand)) {
            DisposeCV(&operand);
            continue;   // a kind that carries no value
        }
        if (Failed()) {
            DisposeCV(&operand);
            return;
        }
        // do_oper writes into a third cell because it still reads both inputs; they are disposed
        // only afterwards. The result moves into outResult even when an error is returned, so its
        // storage keeps an owner.
        Cell combined;
        ev_Undefined(&combined);
        int err = do_oper(outResult, &operand, pending, &combined, negate ? 1 : 0, fContext);
        DisposeCV(outResult);
        DisposeCV(&operand);
        *outResult = combined;
        pending = stmultiplie;
        negate = false;
        operatorExpected = true;
        if (err != 0) {
            syntax(err);
            return;
        }
    }
}

// True means the token was handled, not that it succeeded: errors are reported through Failed.
// False leaves the pending operator and sign as they were for the next token.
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
            // The nested expression has already consumed its stopping token, so the closing
            // parenthesis is checked in fToken and not read again.
            if (!Failed() && fToken->kind != parend)
                syntax(ovak::kLangErr_UnexpectedToken);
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
            return true;
        case xproc:
            CallProjectMethod(t, outValue);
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
    // Byte 2 of the token selects the type of the constant and the value starts at byte 4.
    // Fixed-size values are copied out with memcpy, so the token needs no particular alignment.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(t);
    switch (p[2]) {
        case kConstText: {
            ovak::VString s;
            TokenStringToVString(p + 4, s);
            (void)VStringToCV(s, outValue);
            return;
        }
        case kConstReal: {
            double d = 0;
            Convert10To8(p + 4, &d);   // method lines hold 80-bit reals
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
            ev_Undefined(outValue);
            return;
    }
}

// Evaluates up to the closing bracket, which stays current in fToken. The opening bracket must
// already be consumed. On failure an error is set, and the index cell is disposed on every path.
bool calculLink::ReadIndex(int32_t* outIndex)
{
    Cell idx;
    ev_Undefined(&idx);
    calcul_subexpress(&idx);
    bool ok = !Failed();
    if (ok && fToken->kind != rightbracket && fToken->kind != rightstring) {
        syntax(ovak::kLangErr_UnexpectedToken);
        ok = false;
    }
    // Only real, long and 8-byte long values serve as an index; other kinds, times and texts
    // included, raise error 7.
    if (ok && idx.fKind != CV_Real && idx.fKind != CV_Long && idx.fKind != CV_Long8) {
        syntax(7);
        ok = false;
    }
    if (ok)
        (void)CVToLong(idx, outIndex, false, nullptr);
    DisposeCV(&idx);
    return ok;
}

void calculLink::ReadVariable(const champoper* t, Cell* outValue)
{
    const unsigned char* name = t->payload;
    const uint8_t scope = ev_Scope(t->kind);
    V8ZVariables::Entry* entry = fContext->FindVariable(scope, name, false);
    // -1 stands for an index that was not written.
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
        // An unknown variable is no error here: outValue simply stays undefined. A character
        // reference on it then fails with error 8, because the value is no text.
        if (entry != nullptr && !copycv(&entry->fValue, outValue))
            syntax(-108);
        ApplyCharacterReference(outValue);
        return;
    }
    if (entry == nullptr || !IsArrayKind(entry->fValue.fKind)) {
        syntax(ovak::kLangErr_NotAnArray);
        return;
    }
    Cell element;
    ev_Undefined(&element);
    // GetArrayCVElem reports whether the element cell has storage of its own. The value is copied
    // out first, and the cell is disposed only when it does.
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
    ApplyCharacterReference(outValue);
}

void calculLink::ReadParameter(const champoper* t, Cell* outValue)
{
    int16_t n;
    std::memcpy(&n, t->payload, 2);
    // With no block or no such parameter, the operand stays undefined and no error is raised.
    champvar_template<256>* cell = fBlock != nullptr ? fBlock->GetParameter(n) : nullptr;
    if (cell != nullptr && !copycv(cell, outValue))
        syntax(-108);
    // The spare byte can carry a parameter mode, as CallCommand sets it; the copy is a plain value
    // and must not inherit it.
    outValue->fSpare = 0;
    ApplyCharacterReference(outValue);
}

// Does nothing unless a character reference comes next, so operand readers can call it
// unconditionally. Otherwise the text is replaced by one character.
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
    // Indexes count from 1: for "abcd" and index 3 the pointer moves by 2 and gives "c". The
    // character is copied before the cell that held the text is disposed.
    ovak::VString one(s.GetCPointer() + (index - 1), 1);
    DisposeCV(ioValue);
    (void)VStringToCV(one, ioValue);
}

// Collects the arguments into cells, then hands the command an array of pointers to them. Leaving
// early on an error skips the command, and ev_Cells disposes the values gathered so far.
void calculLink::CallCommand(const champoper* t, Cell* outResult)
{
    int16_t number;
    std::memcpy(&number, t->payload, 2);
    ev_Cells cells;
    cells.fCells.reserve(32);
    if (PeekKind() == pareng) {
        Next();
        if (PeekKind() == parend) {
            Next();
        } else {
            for (;;) {
                // A plain variable argument goes by reference: the command
                // reads or writes it through its data source.
                short save = fPosition;
                Next();
                const champoper* a = fToken;
                uint8_t after = PeekKind();
                // Only a variable directly followed by ";" or ")" qualifies. For v+1 or v{2} the
                // position goes back to the start of the argument and the whole is evaluated as a
                // value.
                if (ev_IsVariableKind(a->kind) && (after == virgule || after == parend)) {
                    Cell& c = cells.Add(false);
                    c.fKind = a->kind;
                    c.fSpare = ovak::kParamMode_Reference;
                    // The name is stored with its length byte in front, so a name of 5 characters
                    // takes 6 bytes.
                    std::memcpy(c.fPayload, a->payload, size_t(a->payload[0]) + 1);
                    // Consumes the separator, so that both branches leave it in fToken for the
                    // checks below.
                    Next();
                } else {
                    fPosition = save;
                    Cell& c = cells.Add(true);
                    calcul_subexpress(&c);
                    c.fSpare = 0;
                }
                if (Failed())
                    return;
                if (fToken->kind == parend)
                    break;
                if (fToken->kind != virgule) {
                    syntax(ovak::kLangErr_UnexpectedToken);
                    return;
                }
            }
        }
    }
    // The addresses are taken only once the list is complete, since adding a cell can move the
    // earlier ones.
    std::vector<Cell*> pointers;
    for (auto& c : cells.fCells)
        pointers.push_back(&c);
    ovak::runtime8zLink link;
    link.fResult = outResult;
    link.fBlock = fBlock;
    link.fParameters = pointers.empty() ? nullptr : pointers.data();
    link.fParameterCount = int32_t(pointers.size());
    link.fCommandNumber = number;
    ev_Undefined(outResult);
    (void)fContext->ExecuteCommand(link);
}

// Unlike CallCommand, every argument is evaluated to a value, plain variables included. Cell 0 is
// reserved for the result and the arguments follow from cell 1.
void calculLink::CallProjectMethod(const champoper* t, Cell* outResult)
{
    ovak::VString name;
    TokenStringToVString(t->payload, name);
    ev_Cells cells;
    cells.fCells.reserve(21);
    cells.Add(true);   // $0
    if (PeekKind() == pareng) {
        Next();
        if (PeekKind() == parend) {
            Next();
        } else {
            for (;;) {
                Cell& c = cells.Add(true);
                calcul_subexpress(&c);
                c.fSpare = 0;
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
    // The count leaves out $0: two arguments make three cells and a count of 2.
    int32_t err = fContext->ExecuteProjectMethod(name, int32_t(cells.fCells.size()) - 1, cells.fCells.data());
    // An error already recorded in the context is kept; the returned number is used only when
    // there is none.
    if (err != 0 && fContext->GetError() == 0)
        fContext->SetError(err);
    *outResult = cells.fCells[0];   // $0 moves into the result
    // The result now owns the storage, so the cell is emptied before ev_Cells is destroyed and
    // would dispose it a second time.
    ev_Undefined(&cells.fCells[0]);
}

// Reads the target and its indexes, evaluates the right side, and only then looks up the cell to
// write. An error on the right side therefore returns before the target is touched.
void calculLink::Assign()
{
    fPosition = 0;
    Next();
    const champoper* target = fToken;
    int32_t index1 = -1, index2 = -1, charIndex = -1;
    const bool isVariable = ev_IsVariableKind(target->kind);
    if (!isVariable && target->kind != parametre) {
        syntax(ovak::kLangErr_UnexpectedToken);
        return;
    }
    // Only variables take an array index. After a parameter the bracket is left unread and fails
    // the check for the assignment sign with error 49.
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
    if (PeekKind() == leftstring) {
        Next();
        if (!ReadIndex(&charIndex))
            return;
    }
    // Execute has only found an assignment sign somewhere at the top level. Here it must directly
    // follow the target, so a+b:=3 ends with error 49.
    Next();
    if (fToken->kind != assigne) {
        syntax(ovak::kLangErr_AssignmentMisplaced);
        return;
    }
    Cell value;
    ev_Undefined(&value);
    calcul_subexpress(&value);
    if (!Failed() && fToken->kind != plusrien && fToken->kind != comment)
        syntax(ovak::kLangErr_UnexpectedToken);
    if (Failed()) {
        DisposeCV(&value);
        return;
    }
    value.fSpare = 0;
    // The cell that is written: a parameter, a variable or an element.
    Cell* slot = nullptr;
    V8ZVariables::Entry* entry = nullptr;
    if (target->kind == parametre) {
        int16_t n;
        std::memcpy(&n, target->payload, 2);
        slot = fBlock != nullptr ? fBlock->GetParameter(n) : nullptr;
        if (slot == nullptr) {
            DisposeCV(&value);
            syntax(ovak::kLangErr_BadForParameter);
            return;
        }
    } else {
        // Passes true where ReadVariable passes false, and treats a missing entry as an error
        // instead of an undefined value.
        entry = fContext->FindVariable(ev_Scope(target->kind), target->payload, true);
        if (entry == nullptr) {
            DisposeCV(&value);
            syntax(-108);
            return;
        }
        slot = &entry->fValue;
    }
    if (index1 != -1) {
        if (!IsArrayKind(slot->fKind)) {
            DisposeCV(&value);
            syntax(ovak::kLangErr_NotAnArray);
            return;
        }
        // A single character of an array element cannot be assigned; both indexes together raise
        // error 48.
        if (charIndex != -1) {
            DisposeCV(&value);
            syntax(ovak::kLangErr_UnexpectedToken);
            return;
        }
        // The value is handed over with the call, so it is not disposed here afterwards, whatever
        // the outcome.
        int err = SetArrayCVElem(slot, index1, index2, &value, kCVSetHandOver | kCVSetConvert);
        if (err == kCV_OutOfRange)
            syntax(ovak::kLangErr_IndexOutOfRange);
        else if (err == kCV_BadKind)
            syntax(54);
        else if (err != kCV_OK)
            syntax(-108);
        // The stamp goes up even when the element could not be stored.
        if (entry != nullptr)
            ++entry->fStamp;
        return;
    }
    if (charIndex != -1) {
        // One character of a text is replaced by the first of the value.
        ovak::VString text, with;
        if (!IsAlphaKind(slot->fKind) || !CVToString(value, with)) {
            DisposeCV(&value);
            syntax(8);
            return;
        }
        // The text of the value is already in "with", so its cell can go before the remaining
        // checks and their early return.
        DisposeCV(&value);
        (void)CVToString(*slot, text);
        // The index must name an existing character, so a text cannot be extended by writing just
        // past its end. An empty replacement raises the same error 53.
        if (charIndex < 1 || charIndex > text.GetLength() || with.GetLength() < 1) {
            syntax(ovak::kLangErr_IndexOutOfRange);
            return;
        }
        // For "house", index 2 and value "xyz" the pieces are "h", "x" and "use", giving "hxuse":
        // the length stays the same.
        ovak::VString out(text.GetCPointer(), charIndex - 1);
        out.AppendString(ovak::VString(with.GetCPointer(), 1));
        out.AppendString(ovak::VString(text.GetCPointer() + charIndex, text.GetLength() - charIndex));
        DisposeCV(slot);
        (void)VStringToCV(out, slot);
        if (entry != nullptr)
            ++entry->fStamp;
        return;
    }
    // The spare byte belongs to the target cell, not to the value. It is saved because the copy
    // below would overwrite it with the value's 0. The target also takes over the value's kind;
    // nothing is converted.
    uint8_t spare = slot->fSpare;
    DisposeCV(slot);
    *slot = value;   // the value's storage moves into the target
    slot->fSpare = spare;
    // A parameter has no entry and therefore no stamp to raise.
    if (entry != nullptr)
        ++entry->fStamp;
}
