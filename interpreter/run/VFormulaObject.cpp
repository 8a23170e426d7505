// Formula objects: creation from interpreted code (captured local variables
// written in as constants or kept as hidden parameters) and from texts, the
// run with parameters and a This object, the "call" and "apply" members, the
// object behaviour (read-only properties, text form, clone) and the This
// stack of the running code.
#include "interpreter/run/VFormulaObject.h"

#include <cstring>
#include <new>
#include <utility>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDatabaseCalls.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "values/context/VLanguageErrors.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/streams/TokenStreams.h"
#include "language/tokenizer/VTokensToText.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONFunctionContext.h"
#include "platform/core/VStream.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/JSONMapping.h"
#include "values/VariableStream.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VJSONFunctionContexts.h"
#include "values/calling/VLanguageParameterList.h"

using ovak::VJSONObject;
using ovak::VJSONValue;
using ovak::VString;
using Cell = champvar_template<256>;

namespace {

// Raised by CreateFromFormulaString when the tokenized text holds a local variable.
constexpr int fo_kErrLocalInText = -10737;
// Raised for both setting and removing a property, whatever the property's name.
constexpr int fo_kErrReadOnly = -10702;
constexpr int fo_kErrNotCallable = -10729;

// Overwrites the cell without disposing of what it held. That makes it fit for two uses: giving a
// new cell its first state, and forgetting a value just after a plain struct copy has handed it to
// another cell. A cell that still owns its value needs DisposeCV first.
void fo_Undefined(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

// Cells that dispose of themselves.
struct fo_Cells {
    std::vector<Cell> fCells;
    // The cells are made undefined at once because the destructor disposes of each one, including
    // those that were never filled.
    explicit fo_Cells(size_t inCount) : fCells(inCount)
    {
        for (Cell& c : fCells)
            fo_Undefined(c);
    }
    // A value moved out of fCells must be followed by fo_Undefined on its cell, otherwise it would
    // be disposed here while its new holder still uses it.
    ~fo_Cells()
    {
        for (Cell& c : fCells)
            DisposeCV(&c);
    }
};

// The This stack: one entry per running call that set a This, with the
// language context it was pushed for. Contexts belong to one task, so the
// stack is per thread.
struct fo_ThisEntry {
    // Holds the result of fo_Owner, not the context given to PushThisObject. Two contexts with the
    // same parent owner therefore see the same entries.
    VDBLanguageContext* fContext;
    VJSONValue fThis;
};
thread_local std::vector<fo_ThisEntry> tThisStack;

// A null context gives a null owner, which is compared like any other pointer in the This stack.
VDBLanguageContext* fo_Owner(VDBLanguageContext* inContext)
{
    return inContext != nullptr ? inContext->GetParentOwner() : nullptr;
}

// The highest parameter number a formula uses (0 when none).
int fo_HighestParameter(calcrec** inFormula)
{
    // A formula using $1 and $3 gives 3, not the count 2. CreateFromInterpretedFormula numbers its
    // hidden parameters from the next number, so they cannot collide with one the formula already
    // uses.
    int highest = 0;
    short pos = 0;
    const champoper* t = nullptr;
    for (get2champ(inFormula, &t, &pos); t->kind != plusrien; get2champ(inFormula, &t, &pos)) {
        if (t->kind != parametre)
            continue;
        int16_t n;
        // The number is copied out bytewise because the payload is a byte sequence with no
        // promised alignment for an int16_t.
        std::memcpy(&n, t->payload, 2);
        if (n > highest)
            highest = n;
    }
    return highest;
}

// True when the formula is an assignment (":=" outside parentheses).
bool fo_IsAssignment(calcrec** inFormula)
{
    // Opening and closing tokens of parentheses, brackets and string subscripts move one shared
    // depth counter. An assigne token counts at depth 0, so one inside a pair of parentheses does
    // not make the formula an assignment.
    short pos = 0;
    const champoper* t = nullptr;
    int depth = 0;
    for (get2champ(inFormula, &t, &pos); t->kind != plusrien; get2champ(inFormula, &t, &pos)) {
        if (t->kind == pareng || t->kind == leftbracket || t->kind == leftstring)
            ++depth;
        else if (t->kind == parend || t->kind == rightbracket || t->kind == rightstring)
            --depth;
        else if (t->kind == assigne && depth == 0)
            return true;
    }
    return false;
}

// Feeds the tokens one by one to a new builder and leaves the source formula untouched. Null means
// that a token was refused or that the builder could not create the result; the caller owns a
// non-null result.
calcrec** fo_Duplicate(calcrec** inFormula)
{
    V8ZFormulaBuilder builder;
    short pos = 0;
    champoper t;
    for (getchamp(inFormula, &t, &pos); t.kind != plusrien; getchamp(inFormula, &t, &pos)) {
        if (!builder.Put(t))
            return nullptr;
    }
    return builder.Create();
}

// Takes over the caller's reference: Release runs whether or not the wrapper could be allocated.
// After this call the caller must not release or dispose of the formula object, even when the
// result is null.
VJSONObject* fo_Wrap(VFormulaObject* inFormula)
{
    if (inFormula == nullptr)
        return nullptr;
    auto* object = new (std::nothrow) VJSONObject(inFormula);
    inFormula->Release();
    return object;
}

// The result can be null, so callers test it before use.
VDBLanguageContext_interpreted* fo_Interpreted(VDBLanguageContext* inContext)
{
    return VDBLanguageContext_interpreted::From(inContext);
}

// Yields null when the context is not an interpreted one or has no root; the formula object then
// simply keeps a null language.
ovak::VLegacyLanguage* fo_Language(VDBLanguageContext* inContext)
{
    VDBLanguageContext_interpreted* context = fo_Interpreted(inContext);
    return context != nullptr && context->GetRoot() != nullptr ? context->GetRoot()->GetLanguage() : nullptr;
}

// The member functions "call" and "apply": function objects whose This is
// the formula's language object.
class fo_Member : public ovak::IJSONObject {
public:
    explicit fo_Member(bool inApply) : fApply(inApply) {}

    // Rebuilds the link that a command would receive, so that do_call and do_apply serve both as
    // commands and as member functions. The link, its block and the scratch cell live on this
    // stack frame and end with the call.
    int IJSON_CallAsFunction(VJSONObject*, ovak::IJSONFunctionContext& ioContext) override
    {
        // Parameters can be fetched as cells from this kind of function context; any other kind is
        // reported as not handled.
        auto* context = dynamic_cast<VJSONFunctionContext_arrptrchampvarptr*>(&ioContext);
        if (context == nullptr)
            return ovak::kJSONImpl_NotHandled;
        Cell** params = nullptr;
        int count = 0;
        Cell* result = nullptr;
        (void)context->GetParameterListForCommand(params, count, result);
        ovak::runtime8zLink link;
        Cell scratch;
        fo_Undefined(scratch);
        // When the caller wants no result, the value goes to the scratch cell and is disposed
        // below. Otherwise scratch stays undefined and its disposal has nothing to free.
        link.fResult = result != nullptr ? result : &scratch;
        link.fParameters = params;
        link.fParameterCount = count;
        calcblock block(context->GetLanguageContext());
        link.fBlock = &block;
        if (fApply)
            VFormulaObject::do_apply(context->GetThisObject(), &link);
        else
            VFormulaObject::do_call(context->GetThisObject(), &link);
        DisposeCV(&scratch);
        return ovak::kJSONImpl_Handled;
    }

private:
    // Chooses between do_apply (true) and do_call (false); it is the member's whole state.
    bool fApply;
};

// As in fo_Wrap, the creating reference is released once the object has been built around the
// member. Null is returned when either allocation fails.
VJSONObject* fo_MakeMember(bool inApply)
{
    auto* member = new (std::nothrow) fo_Member(inApply);
    if (member == nullptr)
        return nullptr;
    auto* object = new (std::nothrow) VJSONObject(member);
    member->Release();
    return object;
}

// The This designated by parameter 1 of call and apply: an object or a
// collection, else none.
VJSONValue fo_ThisParam(ovak::runtime8zLink* inLink)
{
    VJSONValue value;
    if (inLink->fParameterCount >= 1)
        ovak::GetParamJSONValue(inLink, 1, value);
    // A scalar or missing parameter 1 becomes undefined, and Execute pushes nothing for an
    // undefined This. The formula then still sees the This of the enclosing call, if there is one.
    if (!value.IsObject() && !value.IsArray())
        value.SetUndefined();
    return value;
}

// Runs the formula object of inObject with cells 1 onward and writes cell 0
// into the link's result; -10729 when inObject is no formula.
void fo_CallWith(VJSONObject* inObject, ovak::runtime8zLink* inLink, fo_Cells& ioCells, const VJSONValue& inThis)
{
    // The formula is looked up again from the object because call and apply can be invoked on an
    // object that is not a formula.
    VFormulaObject* formula = VFormulaObject::From(inObject);
    if (formula == nullptr) {
        ovak::RaiseLanguageError(fo_kErrNotCallable);
        return;
    }
    VDBLanguageContext* context = inLink->GetLanguageContext();
    const int32_t err = formula->Execute(context, ioCells.fCells.data(), int(ioCells.fCells.size()), inThis);
    // On an error the link's result keeps its earlier value.
    if (err != 0 || inLink->fResult == nullptr)
        return;
    DisposeCV(inLink->fResult);
    *inLink->fResult = ioCells.fCells[0];
    // The struct copy above moved the value into the result, so cell 0 must forget it before
    // ioCells is destroyed.
    fo_Undefined(ioCells.fCells[0]);
}

}   // namespace

namespace ovak {

void PushThisObject(VDBLanguageContext* inContext, const VJSONValue& inThis)
{
    // Each push needs a later PopThisObject with a context of the same owner; Execute pairs the
    // two.
    tThisStack.push_back({fo_Owner(inContext), inThis});
}

// Removes the newest entry of this owner, which need not be the top of the stack when calls of
// other contexts lie above it. Nothing happens when the owner has no entry.
void PopThisObject(VDBLanguageContext* inContext)
{
    VDBLanguageContext* owner = fo_Owner(inContext);
    for (auto it = tThisStack.rbegin(); it != tThisStack.rend(); ++it) {
        if (it->fContext == owner) {
            // Turns the reverse iterator into a forward one for the same element. With three
            // entries and a match on the newest, it is rbegin, the next one's base is end minus 1,
            // and index 2 is erased.
            tThisStack.erase(std::next(it).base());
            return;
        }
    }
}

// Searches from the newest entry, so a nested call hides the This of the outer one. Without an
// entry for the owner, a default-constructed value is returned.
VJSONValue GetThisObject(VDBLanguageContext* inContext)
{
    VDBLanguageContext* owner = fo_Owner(inContext);
    for (auto it = tThisStack.rbegin(); it != tThisStack.rend(); ++it) {
        if (it->fContext == owner)
            return it->fThis;
    }
    return VJSONValue();
}

}   // namespace ovak

// Takes ownership of the formula and of the captured cells; the destructor disposes of both.
// inFirstIndex is the cell position of the first captured value, counting cell 0 as the result.
VFormulaObject::VFormulaObject(ovak::V8ZDatabase* inDatabase, calcrec** inFormula, std::vector<Cell>&& inCaptured,
                               int inFirstIndex, ovak::VLegacyLanguage* inLanguage)
    : fDatabase(inDatabase), fFormula(inFormula), fCaptured(std::move(inCaptured)), fFirstIndex(inFirstIndex),
      fLanguage(inLanguage)
{
    if (fFormula != nullptr) {
        short pos = 0;
        const champoper* t = nullptr;
        get2champ(fFormula, &t, &pos);
        // A formula made of one method token and nothing else is remembered by name, and _Run then
        // calls the project method directly. If another token follows, the name stays empty and
        // the formula is evaluated as an expression.
        if (t->kind == xproc) {
            const champoper* next = nullptr;
            short after = pos;
            get2champ(fFormula, &next, &after);
            if (next->kind == plusrien)
                TokenStringToVString(t->payload, fMethodName);
        }
        // Worked out once here because _Run and Execute both consult it to decide whether the run
        // yields a result.
        fAssignment = fo_IsAssignment(fFormula);
    }
    // The two members hold no pointer back to this formula; they find it through the This object
    // of the call. So the formula owns them without a reference cycle.
    fCall = fo_MakeMember(false);
    fApply = fo_MakeMember(true);
}

VFormulaObject::~VFormulaObject()
{
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
    for (Cell& c : fCaptured)
        DisposeCV(&c);
    ovak::ReleaseRefCountable(&fCall);
    ovak::ReleaseRefCountable(&fApply);
}

// Null for a null object and for an object whose implementation is of another class.
VFormulaObject* VFormulaObject::From(const VJSONObject* inObject)
{
    return inObject != nullptr ? dynamic_cast<VFormulaObject*>(inObject->GetImpl()) : nullptr;
}

bool VFormulaObject::IsOfClass(const VString& inClassName)
{
    return inClassName == VString("Formula") || inClassName == VString("Function") || inClassName == VString("Object");
}

// The block serves only to find the language used when writing the source text. The resulting
// object captures nothing, so Execute runs it directly on the caller's cells.
VJSONObject* VFormulaObject::CreateFromFormulaString(ovak::V8ZDatabase* inDatabase, const VString& inText,
                                                     calcblock* inBlock)
{
    calcrec** formula = wTokenize(nullptr, inText, inDatabase, false, false);
    if (formula == nullptr)
        return nullptr;
    short pos = 0;
    const champoper* t = nullptr;
    for (get2champ(formula, &t, &pos); t->kind != plusrien; get2champ(formula, &t, &pos)) {
        if (t->kind == localvar) {
            // A formula made from a text has no local variables to read.
            ovak::RaiseLanguageError(fo_kErrLocalInText);
            DisposeFormula(formula);
            return nullptr;
        }
    }
    VDBLanguageContext* context = inBlock != nullptr ? inBlock->GetLanguageContext() : nullptr;
    auto* object = new (std::nothrow) VFormulaObject(inDatabase, formula, {}, 0, fo_Language(context));
    if (object == nullptr) {
        DisposeFormula(formula);
        return nullptr;
    }
    return fo_Wrap(object);
}

// Builds a new formula from a copy of the tokens, so inFormula stays with the caller. Locals are
// read once, at creation: changing them later does not change the formula.
VJSONObject* VFormulaObject::CreateFromInterpretedFormula(ovak::V8ZDatabase* inDatabase, calcrec** inFormula,
                                                          calcblock* inBlock)
{
    if (inFormula == nullptr)
        return nullptr;
    VDBLanguageContext* context = inBlock != nullptr ? inBlock->GetLanguageContext() : nullptr;
    VDBLanguageContext_interpreted* interpreted = fo_Interpreted(context);
    // Must be known before the copy starts, since the first hidden parameter takes the number
    // after it.
    const int highest = fo_HighestParameter(inFormula);
    V8ZFormulaBuilder builder;
    std::vector<Cell> captured;
    // Failure exits from here on must call this, because the vector frees its storage but does not
    // dispose of the values in the cells.
    auto dropCaptured = [&captured]() {
        for (Cell& c : captured)
            DisposeCV(&c);
        captured.clear();
    };
    short pos = 0;
    // Tokens are copied in their memory form (getchamp): the packed form of
    // a constant is not what the builder takes.
    champoper token;
    const champoper* t = &token;
    for (getchamp(inFormula, &token, &pos); t->kind != plusrien; getchamp(inFormula, &token, &pos)) {
        if (t->kind != localvar) {
            if (!builder.Put(*t)) {
                dropCaptured();
                (void)ovak::ReportDataSourceError(inBlock, kDS_NoMemory, CV_Undefined);
                return nullptr;
            }
            continue;
        }
        // The local variable's value now: a constant when it can be written
        // as one, else a hidden parameter after the formula's own.
        Cell value;
        fo_Undefined(value);
        // A local that is not found leaves the value undefined. It still becomes a hidden
        // parameter below, so the formula reads an undefined value at that place.
        V8ZVariables::Entry* entry = interpreted != nullptr ? interpreted->FindVariable(0, t->payload, false) : nullptr;
        if (entry != nullptr && !copycv(&entry->fValue, &value)) {
            dropCaptured();
            (void)ovak::ReportDataSourceError(inBlock, kDS_NoMemory, CV_Undefined);
            return nullptr;
        }
        // Once the builder has written the constant into the formula, the local copy is no longer
        // needed. A refused value falls through and is captured.
        if (value.fKind != CV_Undefined && builder.PutConstant(value)) {
            DisposeCV(&value);
            continue;
        }
        // With $1 as the highest parameter, the first captured value becomes $2 and the second $3.
        // Each occurrence of a local is captured separately, even when the same name appears
        // twice.
        const int number = highest + 1 + int(captured.size());
        try {
            captured.push_back(value);
        } catch (...) {
            // The vector did not take the value, so dropCaptured would miss it and it is disposed
            // separately.
            DisposeCV(&value);
            dropCaptured();
            (void)ovak::ReportDataSourceError(inBlock, kDS_NoMemory, CV_Undefined);
            return nullptr;
        }
        if (!builder.PutParameter(number)) {
            // The value already sits in the vector here, so dropping the vector's cells covers it
            // as well.
            dropCaptured();
            (void)ovak::ReportDataSourceError(inBlock, kDS_NoMemory, CV_Undefined);
            return nullptr;
        }
    }
    calcrec** formula = builder.Create();
    if (formula == nullptr) {
        dropCaptured();
        return nullptr;
    }
    // The same number serves as the parameter number of the first captured value and as its index
    // in the cells that Execute prepares.
    const int first = highest + 1;
    auto* object =
        new (std::nothrow) VFormulaObject(inDatabase, formula, std::move(captured), first, fo_Language(context));
    if (object == nullptr) {
        DisposeFormula(formula);
        // The captured cells are still in the vector: std::move only passes a reference, and the
        // constructor that would empty it does not run when the allocation fails.
        dropCaptured();
        return nullptr;
    }
    return fo_Wrap(object);
}

// Cell 0 is the result and the parameters start at cell 1, so inCount is one more than the number
// of parameters. With a context that is not interpreted nothing runs and 0 is returned.
int32_t VFormulaObject::_Run(VDBLanguageContext* inContext, Cell* ioCells, int inCount) const
{
    VDBLanguageContext_interpreted* context = fo_Interpreted(inContext);
    if (context == nullptr)
        return 0;
    // Tested before each run because a formula can call itself, directly or through others, and
    // each level uses native stack.
    if (!context->CheckFreeStack())
        return context->GetError();
    if (!fMethodName.IsEmpty())
        return context->ExecuteProjectMethod(fMethodName, inCount - 1, ioCells);
    calcblock block(inContext);
    // The block points at the caller's cells rather than at copies, so they must outlive the
    // evaluation.
    block.fParameters = ioCells;
    block.fParameterCount = inCount - 1;
    calculLink link(context, &block, fFormula);
    Cell value;
    fo_Undefined(value);
    link.Execute(&value);
    // An assignment has no result: what the evaluation left is disposed and cell 0 stays as the
    // caller passed it.
    if (fAssignment || inCount < 1) {
        DisposeCV(&value);
    } else {
        // The old content of cell 0 goes first; the copy then hands over the new value, so value
        // is not disposed afterwards.
        DisposeCV(&ioCells[0]);
        ioCells[0] = value;
    }
    // A pending error on the stack takes precedence over the context's own error code.
    const int32_t err = context->CheckErrorStack();
    return err != 0 ? err : context->GetError();
}

int32_t VFormulaObject::Execute(VDBLanguageContext* inContext, Cell* ioCells, int inCount,
                                const VJSONValue& inThis) const
{
    // At least cell 0 is required, since the result goes there. Otherwise nothing is run and 0 is
    // returned.
    if (fo_Interpreted(inContext) == nullptr || ioCells == nullptr || inCount < 1)
        return 0;
    // An undefined This is not pushed, so the formula keeps seeing the one of the calling code.
    const bool pushed = !inThis.IsUndefined();
    if (pushed)
        ovak::PushThisObject(inContext, inThis);
    int32_t err = 0;
    // The caller's cells can be used as they are when there is nothing to add, and also for a lone
    // method name, which takes its parameters directly.
    if (fCaptured.empty() || !fMethodName.IsEmpty()) {
        err = _Run(inContext, ioCells, inCount);
    } else {
        // The caller's parameters up to the formula's own, undefined ones
        // where the caller gave fewer, then the captured values.
        fo_Cells cells(size_t(fFirstIndex) + fCaptured.size());
        // Suppose fFirstIndex is 2 and one value is captured, giving three cells. A caller passing
        // the result, $1 and $2 has only its first two cells copied, and the captured value takes
        // index 2. A caller passing the result alone leaves $1 undefined.
        const int given = inCount < fFirstIndex ? inCount : fFirstIndex;
        for (int i = 0; i < given && err == 0; ++i) {
            if (!copycv(&ioCells[i], &cells.fCells[size_t(i)]))
                err = -108;
        }
        for (size_t i = 0; i < fCaptured.size() && err == 0; ++i) {
            // Copies are passed, so a run that changes its hidden parameters does not alter the
            // values kept for the next run.
            if (!copycv(&fCaptured[i], &cells.fCells[size_t(fFirstIndex) + i]))
                err = -108;
        }
        if (err == -108)
            ovak::RaiseLanguageError(-108);
        else
            err = _Run(inContext, cells.fCells.data(), int(cells.fCells.size()));
        // Moves the result from the temporary cells to the caller. After an error or an assignment
        // the caller's cell 0 is left alone.
        if (err == 0 && !fAssignment) {
            DisposeCV(&ioCells[0]);
            ioCells[0] = cells.fCells[0];
            fo_Undefined(cells.fCells[0]);
        }
    }
    // The paths above all reach this point without returning early, which keeps push and pop
    // paired even after an error.
    if (pushed)
        ovak::PopThisObject(inContext);
    return err;
}

void VFormulaObject::do_call(VJSONObject* inObject, ovak::runtime8zLink* inLink)
{
    // Parameter 1 is the This; the others are $1 onward.
    const int count = inLink->fParameterCount;
    // There is at least one cell even without parameters, because cell 0 receives the result.
    fo_Cells cells(size_t(count < 1 ? 1 : count));
    // The This is skipped and its place serves for the result. With a This, 5 and 6 as parameters,
    // count is 3, 5 goes to cell 1 and 6 to cell 2.
    for (int i = 2; i <= count; ++i)
        ovak::GetParamCV(inLink, i, cells.fCells[size_t(i - 1)]);
    fo_CallWith(inObject, inLink, cells, fo_ThisParam(inLink));
}

void VFormulaObject::do_apply(VJSONObject* inObject, ovak::runtime8zLink* inLink)
{
    // Parameter 1 is the This; the elements of the collection in parameter
    // 2 are $1 onward.
    VJSONValue list;
    if (inLink->fParameterCount >= 2)
        ovak::GetParamJSONValue(inLink, 2, list);
    const ovak::VJSONArray* array = list.GetArray();
    // A missing parameter 2, or one that is not a collection, means a run without parameters.
    const size_t count = array != nullptr ? array->GetCount() : 0;
    fo_Cells cells(count + 1);
    VDBLanguageContext* context = inLink->GetLanguageContext();
    const unsigned int options = context != nullptr ? context->DefaultCVToJSONOptions() : 0;
    for (size_t i = 0; i < count; ++i) {
        // An element that cannot be converted becomes an undefined parameter, so the elements
        // after it keep their positions.
        if (VJSONValueToCV_uninitialized(array->GetAt(i), cells.fCells[i + 1], options) != 0)
            fo_Undefined(cells.fCells[i + 1]);
    }
    fo_CallWith(inObject, inLink, cells, fo_ThisParam(inLink));
}

// Writes the tokens back as text in the language kept at creation. Captured values appear as they
// stand in the formula: constants in place, the others as the hidden parameters.
void VFormulaObject::GetSource(VString& outText) const
{
    outText.Clear();
    if (fFormula == nullptr)
        return;
    CTokens2Text text(fFormula, nullptr, false, false, false, fLanguage);
    text.GetText(outText);
}

int VFormulaObject::IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const
{
    if (inName == VString("call")) {
        outValue.SetObject(fCall);
    } else if (inName == VString("apply")) {
        outValue.SetObject(fApply);
    } else if (inName == VString("_shareable")) {
        // True when no values had to be captured as hidden parameters; locals written in as
        // constants do not count.
        outValue.SetBool(fCaptured.empty());
    } else if (inName == VString("_source")) {
        VString text;
        GetSource(text);
        outValue.SetString(text);
    } else {
        // Other names are left to the caller of this hook.
        return ovak::kJSONImpl_NotHandled;
    }
    return ovak::kJSONImpl_Handled;
}

int VFormulaObject::IJSON_SetProperty(VJSONObject*, const VString&, const VJSONValue&)
{
    ovak::RaiseLanguageError(fo_kErrReadOnly);
    return ovak::kJSONImpl_Error;
}

int VFormulaObject::IJSON_RemoveProperty(VJSONObject*, const VString&)
{
    ovak::RaiseLanguageError(fo_kErrReadOnly);
    return ovak::kJSONImpl_Error;
}

int VFormulaObject::IJSON_Stringify(const VJSONObject*, ovak::VJSONWriter&, VString& outText, ovak::VError&) const
{
    // The quotes are part of the text, since the result must be a valid JSON string.
    outText = VString("\"[object Formula]\"");
    return ovak::kJSONImpl_Handled;
}

// Copies the tokens and the captured values into a second formula object, then the properties set
// on the language object. The error exits before the properties are cloned set outClone to null.
int VFormulaObject::IJSON_Clone(const VJSONObject* inObject, ovak::VJSONCloner& inCloner, VJSONValue& outClone,
                                ovak::VError& outError) const
{
    calcrec** formula = fFormula != nullptr ? fo_Duplicate(fFormula) : nullptr;
    if (formula == nullptr) {
        outClone.SetNull();
        outError = ovak::VE_MEMORY_FULL;
        return ovak::kJSONImpl_Error;
    }
    std::vector<Cell> captured(fCaptured.size());
    // All cells are made undefined before the first copy, so a failure halfway can dispose of the
    // whole vector.
    for (Cell& c : captured)
        fo_Undefined(c);
    for (size_t i = 0; i < fCaptured.size(); ++i) {
        if (!copycv_clone(&fCaptured[i], &captured[i], true)) {
            for (Cell& c : captured)
                DisposeCV(&c);
            DisposeFormula(formula);
            outClone.SetNull();
            outError = ovak::VE_MEMORY_FULL;
            return ovak::kJSONImpl_Error;
        }
    }
    auto* copy = new (std::nothrow) VFormulaObject(fDatabase, formula, std::move(captured), fFirstIndex, fLanguage);
    if (copy == nullptr) {
        DisposeFormula(formula);
        outClone.SetNull();
        outError = ovak::VE_MEMORY_FULL;
        return ovak::kJSONImpl_Error;
    }
    VJSONObject* object = fo_Wrap(copy);
    if (object == nullptr) {
        outClone.SetNull();
        outError = ovak::VE_MEMORY_FULL;
        return ovak::kJSONImpl_Error;
    }
    outClone.SetObject(object);
    // Gives up the creating reference; outClone now holds the object, which is still used just
    // below.
    object->Release();
    // When this fails the error is returned, but outClone already refers to the new object.
    outError = inCloner.CloneProperties(inObject, object);
    return outError != ovak::VE_OK ? ovak::kJSONImpl_Error : ovak::kJSONImpl_Handled;
}

bool VFormulaObject::IJSON_GetClassName(VString& outName) const
{
    // The reported name is Formula alone, although IsOfClass also accepts Function and Object.
    outName = VString("Formula");
    return true;
}

// Calling the object directly passes all parameters to the formula, so params[0] becomes $1 in
// cell 1. This differs from do_call, which takes the first one as the This.
int VFormulaObject::IJSON_CallAsFunction(VJSONObject*, ovak::IJSONFunctionContext& ioContext)
{
    auto* context = dynamic_cast<VJSONFunctionContext_arrptrchampvarptr*>(&ioContext);
    if (context == nullptr)
        return ovak::kJSONImpl_NotHandled;
    Cell** params = nullptr;
    int count = 0;
    Cell* result = nullptr;
    (void)context->GetParameterListForCommand(params, count, result);
    fo_Cells cells(size_t(count) + 1);
    for (int i = 0; i < count; ++i) {
        // A null entry leaves its cell undefined.
        if (params[i] != nullptr && !copycv(params[i], &cells.fCells[size_t(i) + 1]))
            return ovak::kJSONImpl_Error;
        cells.fCells[size_t(i) + 1].fSpare = 0;
    }
    // The This is the object the function was called on, else the collection; with neither, it
    // stays undefined and Execute pushes nothing.
    VJSONValue self;
    if (VJSONObject* object = context->GetThisObject())
        self.SetObject(object);
    else if (ovak::VJSONArray* array = context->GetThisArray())
        self.SetArray(array);
    const int32_t err = Execute(context->GetLanguageContext(), cells.fCells.data(), int(cells.fCells.size()), self);
    if (err != 0)
        return ovak::kJSONImpl_Error;
    if (result != nullptr) {
        DisposeCV(result);
        *result = cells.fCells[0];
        // Cell 0 gave its value to the result and must not dispose of it when the cells go.
        fo_Undefined(cells.fCells[0]);
    }
    return ovak::kJSONImpl_Handled;
}

namespace {

// The host database, or its component of that name (none while no
// database exists).
ovak::V8ZDatabase* fo_FindOpenDatabase(const VString& inID)
{
    const ovak::V8ZDatabaseCalls& db = ovak::GetDatabaseCalls();
    // Without the callback the result is null, which CreateIJSONObject treats as a database that
    // is not open.
    return db.fFindOpenDatabase != nullptr ? db.fFindOpenDatabase(inID) : nullptr;
}

// Shared by all threads; SetDatabaseFinder replaces it and never stores null.
VFormulaObject::DatabaseFinder sDatabaseFinder = &fo_FindOpenDatabase;

// The captured values read so far, disposed unless handed over.
struct fo_ReadCells {
    std::vector<Cell> fCells;
    ~fo_ReadCells()
    {
        for (Cell& c : fCells)
            DisposeCV(&c);
    }
};

ovak::VJSONObject* fo_CreateFromBinary(uint32_t inSignature, const void* inData, ovak::VSize inSize,
                                       ovak::VError& outError)
{
    return VFormulaObject::CreateIJSONObject(inSignature, inData, size_t(inSize), outError);
}

// Formulas travel in the JSON binary form as themselves.
const bool sBinaryFactoryRegistered =
    (ovak::RegisterJSONBinaryObjectFactory(VFormulaObject::sSignature, &fo_CreateFromBinary), true);

}   // namespace

// A source text of $1+1 gives <<Formula: $1+1 >>.
void VFormulaObject::GetDescription(VString& outText) const
{
    VString source;
    GetSource(source);
    outText = VString("<<Formula: ");
    outText += source;
    outText += VString(" >>");
}

int VFormulaObject::IJSON_GetDescription(const ovak::VJSONObject*, VString& outText) const
{
    GetDescription(outText);
    return ovak::kJSONImpl_Handled;
}

void VFormulaObject::SetDatabaseFinder(DatabaseFinder inFinder)
{
    // Passing null restores the default lookup.
    sDatabaseFinder = inFinder != nullptr ? inFinder : &fo_FindOpenDatabase;
}

// The stream holds the database ID, the formula, the captured values and the first index, in that
// order, and CreateIJSONObject must read them in the same order. An 8-byte size goes in front of
// the stream in ioBuffer.
int VFormulaObject::IJSON_WriteToBuffer(std::string& ioBuffer, ovak::VError& outError) const
{
    ovak::VPtrStream stream;
    outError = stream.OpenWriting();
    // The ID stays empty for a formula without a database, and the reader then skips the lookup.
    VString id;
    if (fDatabase != nullptr)
        ovak::GetDatabaseCalls().fGetDatabaseID(fDatabase, id);
    if (outError == ovak::VE_OK)
        outError = id.WriteToStream(&stream);
    if (outError == ovak::VE_OK)
        outError = wWriteCalcToStream(&stream, fFormula);
    if (outError == ovak::VE_OK) {
        // The list takes copies: the formula keeps its own cells.
        VLanguageParameterList list(int(fCaptured.size()), CV_Undefined);
        // A list with fewer cells than asked for is taken as a failed allocation.
        if (list.GetCount() != int32_t(fCaptured.size()))
            outError = ovak::VE_MEMORY_FULL;
        for (size_t i = 0; i < fCaptured.size() && outError == ovak::VE_OK; ++i) {
            Cell copy;
            fo_Undefined(copy);
            if (!copycv(&fCaptured[i], &copy)) {
                DisposeCV(&copy);
                outError = ovak::VE_MEMORY_FULL;
            } else {
                list.SetValue(int(i), copy);
            }
        }
        if (outError == ovak::VE_OK)
            outError = list.WriteToStream(&stream, nullptr);
    }
    if (outError == ovak::VE_OK)
        outError = stream.PutLong(int32_t(fFirstIndex));
    // The stream is closed even after an error, and its own error is reported only when nothing
    // failed earlier.
    const ovak::VError closed = stream.CloseWriting();
    if (outError == ovak::VE_OK)
        outError = closed;
    if (outError != ovak::VE_OK)
        return ovak::kJSONImpl_Error;
    const uint64_t size = uint64_t(stream.GetDataSize());
    try {
        ioBuffer.append(reinterpret_cast<const char*>(&size), sizeof size);
        ioBuffer.append(static_cast<const char*>(stream.GetDataPtr()), size_t(size));
    } catch (const std::bad_alloc&) {
        outError = ovak::VE_MEMORY_FULL;
        return ovak::kJSONImpl_Error;
    }
    return ovak::kJSONImpl_Handled;
}

// Reads the data from the database ID onward, without the size that IJSON_WriteToBuffer puts in
// front. Each step runs only while outError is still VE_OK, and cleanup after a failure happens in
// one place near the end.
VJSONObject* VFormulaObject::CreateIJSONObject(uint32_t inSignature, const void* inData, size_t inSize,
                                               ovak::VError& outError, ovak::VLegacyLanguage* inLanguage)
{
    outError = ovak::VE_OK;
    if (inSignature != sSignature || inData == nullptr) {
        outError = ovak::VE_INVALID_PARAMETER;
        return nullptr;
    }
    ovak::VConstPtrStream stream(inData, ovak::VSize(inSize));
    outError = stream.OpenReading();
    VString id;
    calcrec** formula = nullptr;
    fo_ReadCells captured;
    int32_t first = 0;
    if (outError == ovak::VE_OK)
        outError = id.ReadFromStream(&stream);
    if (outError == ovak::VE_OK)
        outError = wReadCalcFromStream(&stream, 0, &formula);
    if (outError == ovak::VE_OK) {
        VLanguageParameterList list(0, CV_Undefined);
        outError = list.ReadFromStream(&stream);
        // The cells are taken over from the list, which keeps undefined ones.
        Cell* cells = list.GetCells();
        try {
            // Reserving first means that the push_back calls below need no allocation and cannot
            // throw midway.
            captured.fCells.reserve(size_t(list.GetCount()));
        } catch (const std::bad_alloc&) {
            outError = ovak::VE_MEMORY_FULL;
        }
        for (int32_t i = 0; i < list.GetCount() && outError == ovak::VE_OK && cells != nullptr; ++i) {
            captured.fCells.push_back(cells[i]);
            // The value now belongs to captured, so the list must not dispose of it when it is
            // destroyed.
            fo_Undefined(cells[i]);
        }
    }
    if (outError == ovak::VE_OK)
        outError = stream.Get(&first);
    (void)stream.CloseReading();
    // Execute adds the first index to a cell count and uses it as an offset, so a negative one is
    // rejected as bad data.
    if (outError == ovak::VE_OK && (formula == nullptr || first < 0))
        outError = ovak::VE_STREAM_BAD_DATA;
    ovak::V8ZDatabase* database = nullptr;
    if (outError == ovak::VE_OK && !id.IsEmpty()) {
        database = sDatabaseFinder != nullptr ? sDatabaseFinder(id) : nullptr;
        if (database == nullptr)
            outError = ovak::VE_UNIMPLEMENTED;   // the toolbox's error 3: the database is not open
    }
    // The formula is the one thing freed by hand here; captured disposes of its own cells on
    // return.
    if (outError != ovak::VE_OK) {
        if (formula != nullptr)
            DisposeFormula(formula);
        return nullptr;
    }
    ovak::VLegacyLanguage* language = inLanguage != nullptr ? inLanguage : ovak::VLegacyLanguage::GetCurrent();
    std::vector<Cell> values = std::move(captured.fCells);
    // Leaves fo_ReadCells with nothing to dispose, since the values are now in the other vector.
    captured.fCells.clear();
    auto* object = new (std::nothrow) VFormulaObject(database, formula, std::move(values), first, language);
    if (object == nullptr) {
        DisposeFormula(formula);
        outError = ovak::VE_MEMORY_FULL;
        return nullptr;
    }
    // fo_Wrap has already released the formula object when it returns null, so only the error
    // remains to be set.
    VJSONObject* wrapped = fo_Wrap(object);
    if (wrapped == nullptr)
        outError = ovak::VE_MEMORY_FULL;
    return wrapped;
}
