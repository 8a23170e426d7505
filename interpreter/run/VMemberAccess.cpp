// Member access in interpreted code: reading ".name" and "[key]" after an
// operand, calling member functions of collections and function objects
// of objects, and assigning to a member in the member form of a statement.
// Reads and writes go through the object primitives, so that interpreted
// and rewritten code raise the same object-notation errors.
#include <cstring>
#include <vector>

#include "language/definition/V8ZMemberFunction.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "values/context/VLanguageErrors.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/parser/V8ZObjectPrimitives.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "values/calling/VJSONFunctionContexts.h"

namespace {

using Cell = champvar_template<256>;

// A null value or null object, a null collection and a value of another kind get codes of their
// own; checkContainer in AssignMember picks between -10701, -10708 and -10716 on that basis.
constexpr int ma_kErrNullObject = -10701;
constexpr int ma_kErrNoSuchPosition = -10706;
constexpr int ma_kErrBadKey = -10707;
constexpr int ma_kErrNullCollection = -10708;
constexpr int ma_kErrBadCollectionKey = -10714;
constexpr int ma_kErrNotObject = -10716;
constexpr int ma_kErrMemberBrace = -10726;
constexpr int ma_kErrNotCallable = -10729;
// Raised when a call in the member form finds nothing to call; the same miss inside an expression
// gives ma_kErrNotCallable.
constexpr int ma_kErrStatementCall = 317;
constexpr int ma_kErrNoAssignment = 37;

// Overwrites the cell without disposing of it, so use it only on a fresh cell or after DisposeCV;
// a value still owned by the cell would be lost.
void ma_Undefined(Cell* c)
{
    std::memset(c, 0, sizeof *c);
    c->fKind = CV_Undefined;
}

// Disposes of a cell and leaves it undefined, so that disposing again is harmless.
void ma_Clear(Cell* c)
{
    DisposeCV(c);
    ma_Undefined(c);
}

bool ma_IsMember(uint8_t k) { return k == tokenMember || k == tokenLeftSubscript; }
bool ma_IsText(uint8_t k) { return k == CV_Text || k == CV_StrVar || k == CV_StrUnicode || k == CV_Alpha; }

// Argument cells of one member call; all owned and disposed.
struct ma_Arguments {
    // Take pointers to these cells only once ReadCallArguments has returned, since adding a cell
    // may move the earlier ones.
    std::vector<Cell> fCells;
    // Also runs when an argument fails half way. That works because ReadCallArguments makes each
    // cell undefined before evaluating into it, so there is no cell here with random content.
    ~ma_Arguments()
    {
        for (Cell& c : fCells)
            DisposeCV(&c);
    }
};

// A reference to a JSON object or collection kept while the cell that held
// it is replaced.
struct ma_Hold {
    ovak::VRefPtr<ovak::VJSONObject> fObject;
    ovak::VRefPtr<ovak::VJSONArray> fArray;
    explicit ma_Hold(const Cell& inCell)
    {
        if (inCell.fKind == CV_Object)
            fObject = ovak::VRefPtr<ovak::VJSONObject>(cv_Get<ovak::VJSONObject*>(inCell, kCVOffPayload));
        else if (inCell.fKind == CV_Collection)
            fArray = ovak::VRefPtr<ovak::VJSONArray>(cv_Get<ovak::VJSONArray*>(inCell, kCVOffPayload));
    }
};

}   // namespace

// Expects fToken on the "." or "[" token. On success fToken is still the name token, or the
// closing bracket, so PeekKind shows what follows the member. On false an error has been raised
// and outKey may still own a value, which the caller has to dispose of.
bool calculLink::ReadMemberKey(Cell* outKey)
{
    ma_Undefined(outKey);
    // A name needs no evaluation: the token's payload finds its text in the string map, and the
    // key becomes a text cell.
    if (fToken->kind == tokenMember) {
        (void)VStringToCV(fContext->GetTokenStringMap().GetString(fToken->payload), outKey);
        return true;
    }
    calcul_subexpress(outKey);
    if (Failed())
        return false;
    if (fToken->kind != tokenRightSubscript) {
        syntax(ovak::kLangErr_UnexpectedToken);
        return false;
    }
    // A number is a position: a longint, exactly.
    if (outKey->fKind == CV_Real || outKey->fKind == CV_Long8 || outKey->fKind == CV_Word) {
        // The conversion must survive the way back. A real 2.0 becomes the longint 2, which reads
        // back as 2.0 and is accepted; 2.5 becomes a whole number that differs from 2.5 and raises
        // -10712, as does a number beyond the longint range. A key that already is a longint skips
        // all this.
        int32_t index = 0;
        bool overflow = false;
        double asReal = 0;
        const bool converted = CVToLong(*outKey, &index, false, &overflow) && !overflow &&
                               CVToReal(*outKey, &asReal, true) && asReal == double(index);
        DisposeCV(outKey);
        ma_Undefined(outKey);
        if (!converted) {
            syntax(-10712);
            return false;
        }
        outKey->fKind = CV_Long;
        cv_Set(*outKey, kCVOffPayload, index);
    }
    return true;
}

// Each argument gets its own cell at the end of ioCells, and on success fToken is the closing
// parenthesis. On false the cells read so far stay in ioCells, the failed one included, for the
// owner to dispose of.
bool calculLink::ReadCallArguments(std::vector<Cell>& ioCells)
{
    // "(" is the next token.
    Next();
    ioCells.reserve(8);
    // An empty list is handled apart, because the loop below evaluates an expression before it
    // looks for the end.
    if (PeekKind() == parend) {
        Next();
        return true;
    }
    for (;;) {
        ioCells.emplace_back();
        // The reference holds for this round only: the next emplace_back may move the cells once
        // the eight reserved places are used up.
        Cell& c = ioCells.back();
        ma_Undefined(&c);
        calcul_subexpress(&c);
        c.fSpare = 0;
        if (Failed())
            return false;
        if (fToken->kind == parend)
            return true;
        if (fToken->kind != virgule) {
            syntax(ovak::kLangErr_UnexpectedToken);
            return false;
        }
    }
}

// False means that nothing was consumed and the value is unchanged. True means the call was
// attempted: ioValue now holds the result, which is undefined if the arguments failed, so callers
// must look at Failed() and not at the return value for errors.
bool calculLink::CallValueAsFunction(Cell* ioValue)
{
    if (ioValue->fKind != CV_Object || PeekKind() != pareng)
        return false;
    ovak::VJSONObject* function = cv_Get<ovak::VJSONObject*>(*ioValue, kCVOffPayload);
    ovak::IJSONObject* implementation = function != nullptr ? function->GetImpl() : nullptr;
    if (implementation == nullptr)
        return false;
    // The function object stays alive while its cell is replaced by the result.
    ovak::VRefPtr<ovak::VJSONObject> holdFunction(function);
    ma_Arguments args;
    Cell result;
    ma_Undefined(&result);
    if (ReadCallArguments(args.fCells)) {
        std::vector<Cell*> pointers;
        pointers.reserve(args.fCells.size());
        for (Cell& c : args.fCells)
            pointers.push_back(&c);
        // Called directly, a function has no This.
        VJSONFunctionContext_arrptrchampvarptr context(
            fContext, nullptr, nullptr, pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), &result);
        const int status = implementation->IJSON_CallAsFunction(function, context);
        (void)fContext->CheckErrorStack();
        // An error raised by the function itself is kept; "not callable" is added only when the
        // call was declined without one.
        if (status == ovak::kJSONImpl_NotHandled && !Failed())
            syntax(ma_kErrNotCallable);
    }
    // The old value is released only now, after the call. The result then passes to ioValue by
    // plain assignment, so the local cell must not be disposed of as well.
    DisposeCV(ioValue);
    *ioValue = result;
    return true;
}

// Returns 0 when the arguments fail, because the error is already set and the caller must not add
// another. A return of 1 means there was nothing to call, and the caller raises the error that
// suits its own form.
int calculLink::CallMember(const Cell& inTarget, const Cell& inKey, Cell* outResult)
{
    ma_Undefined(outResult);
    ma_Arguments args;
    if (!ReadCallArguments(args.fCells))
        return 0;
    return CallMemberOfValue(fContext, fBlock, inTarget, inKey, nullptr, args.fCells.data(), int(args.fCells.size()),
                             outResult);
}

// Serves both CallMember, which passes only a key, and the decoded lines, which pass the name too.
// Returns 1 without raising when no member can be called or the function declines; returns 0 in
// the other cases, also after an error. The arguments stay owned by the caller, who must dispose
// of them.
int CallMemberOfValue(VDBLanguageContext_interpreted* ioContext, calcblock* inBlock, const Cell& inTarget,
                      const Cell& inKey, const ovak::VString* inName, Cell* inArguments, int inCount, Cell* outResult)
{
    auto raise = [ioContext](int inError) {
        ovak::RaiseLanguageError(inError);
        (void)ioContext->CheckErrorStack();
    };
    // Up to eight arguments need no allocation; with nine the pointer table moves to the vector.
    // Both must live until the call is over, since pointers refers to one of them.
    Cell* inlinePointers[8];
    std::vector<Cell*> heapPointers;
    Cell** pointers = inlinePointers;
    if (inCount > 8) {
        heapPointers.resize(size_t(inCount));
        pointers = heapPointers.data();
    }
    for (int i = 0; i < inCount; ++i)
        pointers[i] = &inArguments[i];
    // Declared at this level because name may point to it for the rest of the function.
    ovak::VString read;
    const ovak::VString* name = inName;
    if (name == nullptr && ma_IsText(inKey.fKind) && CVToString(inKey, read))
        name = &read;
    const bool byName = name != nullptr;

    if (inTarget.fKind == CV_Collection) {
        ovak::VJSONArray* array = cv_Get<ovak::VJSONArray*>(inTarget, kCVOffPayload);
        if (array == nullptr) {
            raise(ma_kErrNotObject);
            return 0;
        }
        ovak::VLegacyLanguage* language =
            ioContext->GetRoot() != nullptr ? ioContext->GetRoot()->GetLanguage() : nullptr;
        // Functions of collections are found by name only. A number key leaves member null, so the
        // call returns 1.
        const ovak::V8ZMemberFunction* member =
            byName && language != nullptr ? language->GetArrayMemberFunction(*name) : nullptr;
        if (member == nullptr || member->GetFunction() == nullptr)
            return 1;
        // Keeps the collection alive during the call, whatever the called code does to the cell it
        // came from.
        ovak::VRefPtr<ovak::VJSONArray> hold(array);
        ovak::runtime8zLink link;
        link.fResult = outResult;
        link.fBlock = inBlock;
        link.fParameters = inCount == 0 ? nullptr : pointers;
        link.fParameterCount = int32_t(inCount);
        link.fCommandNumber = 0;
        // Remembered so that the end of the call is logged exactly when its start was, even if
        // logging is switched during the call.
        const bool logged =
            ioContext->HasActiveDebugLogger() && VDebugLogger::GlobalLogMember(ioContext, *name, pointers, inCount);
        member->GetFunction()(array, &link);
        if (logged) [[unlikely]]
            VDebugLogger::GlobalEndLog(ioContext);
        (void)ioContext->CheckErrorStack();
        return 0;
    }
    if (inTarget.fKind == CV_Object) {
        ovak::VJSONObject* object = cv_Get<ovak::VJSONObject*>(inTarget, kCVOffPayload);
        if (object == nullptr) {
            raise(ma_kErrNotObject);
            return 0;
        }
        ovak::VRefPtr<ovak::VJSONObject> hold(object);
        ovak::VJSONValue property;
        if (byName) {
            property = object->GetProperty(*name);
        } else if (inKey.fKind != CV_Undefined) {
            // Without a name, the key is a position among the object's values, counted from 0. A
            // negative position, or one with no value, selects no property.
            int32_t index = -1;
            if (CVToLong(inKey, &index, false, nullptr) && index >= 0 && object->GetNthValue(index) != nullptr)
                property = *object->GetNthValue(index);
        }
        ovak::VJSONObject* function = property.GetObject();
        ovak::IJSONObject* implementation = function != nullptr ? function->GetImpl() : nullptr;
        if (implementation == nullptr)
            return 1;
        ovak::VRefPtr<ovak::VJSONObject> holdFunction(function);
        // The object that holds the member is passed along as This, unlike in CallValueAsFunction,
        // where a null is passed.
        VJSONFunctionContext_arrptrchampvarptr context(ioContext, object, nullptr, inCount == 0 ? nullptr : pointers,
                                                       inCount, outResult);
        const bool logged =
            ioContext->HasActiveDebugLogger() &&
            VDebugLogger::GlobalLogMember(ioContext, byName ? *name : ovak::VString(), pointers, inCount);
        const int status = implementation->IJSON_CallAsFunction(function, context);
        if (logged) [[unlikely]]
            VDebugLogger::GlobalEndLog(ioContext);
        (void)ioContext->CheckErrorStack();
        return status == ovak::kJSONImpl_NotHandled ? 1 : 0;
    }
    raise(ma_kErrNotObject);
    return 0;
}

// Replaces ioValue step by step with the member just read or called. For a.b[2].c the cell holds
// a, then its b, then element 2 of that, then c. It looks ahead with PeekKind, so the first token
// that is no member is left for the caller.
void calculLink::ApplyMembers(Cell* ioValue)
{
    fEndedOnMemberRead = false;
    if (fDepth == fMemberStopDepth)
        return;   // the member form reads its members itself
    // A value holding a function object followed by "(" is called: vF(21).
    (void)CallValueAsFunction(ioValue);
    while (!Failed() && ma_IsMember(PeekKind())) {
        Next();
        Cell key;
        if (!ReadMemberKey(&key)) {
            // A key that failed half way may already own a value.
            DisposeCV(&key);
            return;
        }
        Cell result;
        ma_Undefined(&result);
        if (PeekKind() == pareng) {
            if (ioValue->fKind != CV_Object && ioValue->fKind != CV_Collection) {
                DisposeCV(&key);
                syntax(ma_kErrNotObject);
                return;
            }
            if (CallMember(*ioValue, key, &result) == 1 && !Failed())
                syntax(ma_kErrNotCallable);
            // Records how the chain ended: a.b leaves true, a.b(1) leaves false, and a.b(1).c
            // leaves true again.
            fEndedOnMemberRead = false;
        } else if (ioValue->fKind == CV_Null) {
            // A null value read by name gives undefined.
            if (!ma_IsText(key.fKind))
                syntax(ma_kErrNullObject);
            fEndedOnMemberRead = true;
        } else {
            (void)ovak::do_ObGet(fContext, *ioValue, key, result);
            (void)fContext->CheckErrorStack();
            fEndedOnMemberRead = true;
        }
        DisposeCV(&key);
        // Released only after the read or call that used it. The assignment then hands over the
        // result, even an undefined one after an error, and the loop stops at its Failed() test.
        DisposeCV(ioValue);
        *ioValue = result;
        if (PeekKind() == leftbracket) {
            syntax(ma_kErrMemberBrace);
            return;
        }
    }
}

// Walks the tokens from the start with a local position, so the evaluator's own position is
// untouched. Returns whether there is a ":=" outside parentheses; outMemberForm is set
// independently. Thus a.b:=1 gives true and member form, a.b(1) gives false but still member form,
// and f(x.y) gives false for both.
bool calculLink::ScanStatement(bool* outMemberForm) const
{
    short p = 0;
    const champoper* t = nullptr;
    // The member form looks at the tokens before the first ":=" (at any
    // depth), counting every kind of bracket; the assignment needs a ":="
    // outside parentheses.
    int memberDepth = 0;
    bool beforeAssign = true;
    int parenDepth = 0;
    *outMemberForm = false;
    for (ReadToken(&t, &p); t->kind != plusrien; ReadToken(&t, &p)) {
        switch (t->kind) {
            case pareng:
                ++memberDepth;
                ++parenDepth;
                break;
            case parend:
                --memberDepth;
                --parenDepth;
                break;
            case leftbracket:
            case leftstring:
                ++memberDepth;
                break;
            case rightbracket:
            case rightstring:
                --memberDepth;
                break;
            // Subscript brackets do not change the depth. They need not: a "[" at depth 0 has
            // already set the member form, so a member inside it changes nothing.
            case tokenMember:
            case tokenLeftSubscript:
                if (beforeAssign && memberDepth == 0)
                    *outMemberForm = true;
                break;
            case assigne:
                if (parenDepth == 0)
                    return true;
                beforeAssign = false;
                break;
            default:
                break;
        }
    }
    return false;
}

// Keeps the container in current and the latest member in key, and steps into a member only when
// another follows. In a.b.c:=5 it reads a, steps into b, and leaves c unread as the target of
// do_ObSet. A statement that is only a call, such as a.b(1), also ends here, without an
// assignment.
void calculLink::AssignMember()
{
    fPosition = 0;
    Cell current;
    ma_Undefined(&current);
    // The leading operand, without its members.
    const int savedStop = fMemberStopDepth;
    // ApplyMembers returns at once at this depth, so the operand comes back without its members
    // and fToken stops on the first of them. The old value is restored right after, so that keys,
    // arguments and the assigned value read their own members normally.
    fMemberStopDepth = fDepth + 1;
    calcul_subexpress(&current);
    fMemberStopDepth = savedStop;
    if (Failed()) {
        ma_Clear(&current);
        return;
    }
    if (!ma_IsMember(fToken->kind)) {
        ma_Clear(&current);
        syntax(ovak::kLangErr_AssignmentMisplaced);
        return;
    }
    Cell key;
    ma_Undefined(&key);
    bool haveKey = false;
    // Clears both cells before raising; with 0 it only cleans up. Since the cells are left
    // undefined, calling it twice does no harm.
    auto fail = [&](int inError) {
        ma_Clear(&current);
        ma_Clear(&key);
        if (inError != 0)
            syntax(inError);
    };
    auto checkContainer = [&]() -> bool {
        if (current.fKind == CV_Object && cv_Get<ovak::VJSONObject*>(current, kCVOffPayload) != nullptr)
            return true;
        if (current.fKind == CV_Collection && cv_Get<ovak::VJSONArray*>(current, kCVOffPayload) != nullptr)
            return true;
        fail(current.fKind == CV_Object || current.fKind == CV_Null ? ma_kErrNullObject
             : current.fKind == CV_Collection                       ? ma_kErrNullCollection
                                                                    : ma_kErrNotObject);
        return false;
    };
    // fToken is the first "." or "[" (the stop of the leading operand).
    for (;;) {
        if (!checkContainer())
            return;
        if (!ReadMemberKey(&key)) {
            fail(0);
            return;
        }
        haveKey = true;
        const uint8_t next = PeekKind();
        if (next == leftbracket) {
            fail(ma_kErrMemberBrace);
            return;
        }
        // A call on the way gives the next container: in a.b(1).c:=2 the result of b replaces
        // current, and the loop checks it before c is read.
        if (next == pareng) {
            Cell result;
            ma_Undefined(&result);
            const int status = CallMember(current, key, &result);
            if (status == 1 && !Failed())
                syntax(ma_kErrStatementCall);
            ma_Clear(&current);
            ma_Clear(&key);
            current = result;
            haveKey = false;
            if (Failed()) {
                fail(0);
                return;
            }
            // With no further member the statement must end here. A ":=" raises 37, the end or a
            // comment is accepted, and another token is unexpected.
            if (!ma_IsMember(PeekKind())) {
                // A call is no target.
                fail(PeekKind() == assigne ? ma_kErrNoAssignment : 0);
                if (!Failed() && PeekKind() != plusrien && PeekKind() != comment)
                    syntax(ovak::kLangErr_UnexpectedToken);
                return;
            }
            // Puts fToken on the "." or "[", where ReadMemberKey expects it at the top of the
            // loop.
            Next();
            continue;
        }
        if (!ma_IsMember(next))
            break;
        // Step into the member: it must again be an object or a collection.
        Cell inner;
        ma_Undefined(&inner);
        (void)ovak::do_ObGet(fContext, current, key, inner);
        (void)fContext->CheckErrorStack();
        ma_Clear(&current);
        ma_Clear(&key);
        haveKey = false;
        current = inner;
        if (Failed()) {
            fail(0);
            return;
        }
        // A missing member is undefined and fails here, so intermediate objects are not created. A
        // null member gives -10716 here too, whereas a null leading operand gives -10701.
        if (current.fKind != CV_Object && current.fKind != CV_Collection) {
            fail(ma_kErrNotObject);
            return;
        }
        Next();
    }
    // A character index, then ":=".
    int32_t charIndex = -1;
    // From here on -1 means that no index was written.
    if (PeekKind() == leftstring) {
        Next();
        if (!ReadIndex(&charIndex)) {
            fail(0);
            return;
        }
        // Outside every text, and not the "no character" of -1.
        if (charIndex == -1)
            charIndex = 0;
    }
    Next();
    if (fToken->kind != assigne || !haveKey) {
        fail(fToken->kind == plusrien || fToken->kind == comment ? ma_kErrNoAssignment
                                                                 : ovak::kLangErr_AssignmentMisplaced);
        return;
    }
    Cell value;
    ma_Undefined(&value);
    calcul_subexpress(&value);
    // Leftover tokens are refused before anything is stored, so a malformed statement does not
    // change the member.
    if (!Failed() && fToken->kind != plusrien && fToken->kind != comment)
        syntax(ovak::kLangErr_UnexpectedToken);
    if (!Failed()) {
        if (charIndex == -1) {
            (void)ovak::do_ObSet(fContext, current, key, value);
        } else {
            // One character of a text member is replaced by the first of the value.
            Cell text;
            ma_Undefined(&text);
            (void)ovak::do_ObGet(fContext, current, key, text);
            (void)fContext->CheckErrorStack();
            ovak::VString s, with;
            if (!Failed()) {
                // Both sides must work as text: the member must already be one, while the value
                // only has to convert. Otherwise error 8 is raised.
                if (!ma_IsText(text.fKind) || !CVToString(value, with)) {
                    syntax(8);
                } else {
                    (void)CVToString(text, s);
                    // Positions count from 1 up to the length, so a text cannot grow this way.
                    // With "hello", index 2 and the value "ab", the member becomes "hallo".
                    if (charIndex < 1 || charIndex > s.GetLength() || with.GetLength() < 1) {
                        syntax(ovak::kLangErr_IndexOutOfRange);
                    } else {
                        s.SetUniChar(charIndex, with.GetUniChar(1));
                        Cell changed;
                        // The character was changed in a separate string, so the whole text has to
                        // be written back to the member.
                        ma_Undefined(&changed);
                        (void)VStringToCV(s, &changed);
                        (void)ovak::do_ObSet(fContext, current, key, changed);
                        DisposeCV(&changed);
                    }
                }
            }
            DisposeCV(&text);
        }
        (void)fContext->CheckErrorStack();
    }
    DisposeCV(&value);
    // Success passes here too: the call releases the container and the key without raising an
    // error.
    fail(0);
}
