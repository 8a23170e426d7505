// The commands about the values the language handles rather than records:
// the parameter count of the running method, undefined and kind tests,
// pointers built from text and taken apart again, clearing a variable, the
// boolean constants, null, conversion to boolean and choosing a value by
// index; the Self, focused-object and form-event objects of the running
// form. Declarations by kind live with the declaration commands.
#include <cstring>
#include <string>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "database/V8ZDatabaseAccess.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VFormEventSource.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VFormObject.h"
#include "values/context/VFormContext.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/tokens/TokenFormat.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace coreruntime {

namespace {

using Cell = champvar_template<256>;

VDBLanguageContext_interpreted* var_Context(runtime8zLink* inLink)
{
    // Can give null when the call does not come from interpreted code, so do_ResolvePointer tests
    // it before looking up a variable.
    return VDBLanguageContext_interpreted::From(inLink->GetLanguageContext());
}

// The kind number the language reports for a cell kind.
int32_t var_ReportedKind(uint8_t inKind)
{
    // do_type and do_ValueType both go through this table, so one cell kind has one number in
    // both: CV_StrUnicode comes out as 2 and CV_Picture as 3. Kinds without a case keep their own
    // number.
    switch (inKind) {
        case CV_Picture: return 3;
        case CV_StrUnicode: return 2;
        case CV_StrUnicodeArray: return 18;
        case CV_Pointer: return 23;
        case CV_PointerArray: return 20;
        default: return inKind;
    }
}

bool var_IsValueParam(runtime8zLink* inLink, int inNumber)
{
    // A missing parameter, an empty slot and a reference all give false. do_Select needs this test
    // because it reads the parameter's cell directly, which holds the value only when it was
    // computed for the call.
    return inNumber >= 1 && inNumber <= inLink->fParameterCount && inLink->fParameters[inNumber - 1] != nullptr &&
           inLink->fParameters[inNumber - 1]->fSpare != kParamMode_Reference;
}

void do_countparams(runtime8zLink* inLink)
{
    const calcblock* block = inLink->fBlock;
    // A call outside a method with parameters gives 0, and a negative stored count is brought up
    // to 0 as well.
    const int32_t count = block != nullptr && block->HasParameters() ? block->fParameterCount : 0;
    returnLong(inLink, count < 0 ? 0 : count);
}

void do_indefini(runtime8zLink* inLink)
{
    const uint8_t kind = GetParamKind(inLink, 1);
    // A parameter whose kind comes back as CV_Variant counts as undefined too.
    returnBool(inLink, kind == CV_Undefined || kind == CV_Variant);
}

void do_isavar(runtime8zLink* inLink)
{
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, 1, pointer);
    bool isVariable = false;
    if (pointer != nullptr) {
        pointeurrec record{};
        pointer->GetLegacyPointer(record);
        // The nil test comes first, since the flag says something only about a record that points
        // somewhere. A pointer to a field gives false.
        isVariable = !V8ZPointer::IsNil(record) && record.fIsVariable != 0;
    }
    returnBool(inLink, isVariable);
}

void do_isnil(runtime8zLink* inLink)
{
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, 1, pointer);
    // Having no pointer object at all is nil as well, so true is the answer unless a record proves
    // otherwise.
    bool nil = true;
    if (pointer != nullptr) {
        pointeurrec record{};
        pointer->GetLegacyPointer(record);
        nil = V8ZPointer::IsNil(record);
    }
    returnBool(inLink, nil);
}

// Differs from do_ValueType only in the question asked: GetDefinedParamKind here, GetParamKind
// there.
void do_type(runtime8zLink* inLink) { returnLong(inLink, var_ReportedKind(GetDefinedParamKind(inLink, 1))); }

void do_ValueType(runtime8zLink* inLink) { returnLong(inLink, var_ReportedKind(GetParamKind(inLink, 1))); }

// The variable reference of a text, read as a formula of the host
// database: one variable token (process, local or interprocess), then
// constant subscripts or none.
int16_t var_ReadVariableText(VDBLanguageContext*, const VString& inText, uint8_t& outKind, VString& outName,
                             int32_t& outIndex1, int32_t& outIndex2)
{
    // Name and subscripts are reset first, so a failure leaves an empty name and -1, -1. outKind
    // is written only when a variable was recognised and must not be read otherwise.
    outName.Clear();
    outIndex1 = -1;
    outIndex2 = -1;
    calcrec** formula = wTokenize(nullptr, inText, db_GetHostDatabase(), false, false);
    if (formula == nullptr)
        return -108;
    champoper token;
    short position = 0;
    getchamp(formula, &token, &position);
    // Stands until a case below clears it, so a text that tokenizes but is no variable, such as a
    // number, ends with this error, and so do subscripts that cannot be read as constants.
    int16_t error = 77;
    // An empty formula is no error: the caller gets 0 together with an empty name.
    if (token.kind == plusrien) {
        error = 0;   // nothing to point to
    } else if (token.kind == variab || token.kind == localvar || token.kind == globglobvar) {
        int32_t index1 = -1, index2 = -1;
        // An index naming the array itself (its current element) is no
        // element of it.
        if (GetArrayIndicesFromCalc(formula, position, index1, index2, token) && index1 != -2) {
            // 0 is a local, 1 a process and 2 an interprocess variable. do_ResolvePointer relies
            // on the same numbers when it puts "$", nothing or "<>" before the name.
            outKind = token.kind == localvar ? 0 : token.kind == globglobvar ? 2 : 1;
            TokenStringToVString(token.payload, outName);
            outIndex1 = index1;
            outIndex2 = index2;
            error = 0;
        }
    }
    // All the cases above fall through to this point, so the formula is freed once whatever was
    // found.
    DisposeFormula(formula);
    return error;
}

// A local variable belongs to the stack frame that runs.
uint32_t var_VariableStamp(VDBLanguageContext* inContext, uint8_t inKind)
{
    VDBLanguageContext_interpreted* context =
        inContext != nullptr ? VDBLanguageContext_interpreted::From(inContext) : nullptr;
    // Other kinds get 0, as they do not depend on a frame. For a local, the frame number tells
    // apart variables of the same name in different calls.
    return inKind == 0 && context != nullptr ? context->GetCurrentFrameID() : 0;
}

void do_stringtoptr(runtime8zLink* inLink)
{
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    int16_t error = 0;
    VRefPtr<V8ZPointer> pointer;
    // Adopt takes over the reference that CreateFromString returns. The pointer is returned even
    // after an error has been raised, so the command's result is set in both cases.
    pointer.Adopt(V8ZPointer::CreateFromString(var_Context(inLink), text, error));
    if (error != 0)
        zsyntax(error, inLink);
    returnPointer(inLink, pointer.Get());
}

// Takes a pointer apart into name, first and second number. A variable gives its name and
// subscripts, a field gives an empty name with table and field number, and a nil pointer gives an
// empty name with 0 and 0.
void do_ResolvePointer(runtime8zLink* inLink)
{
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, 1, pointer);
    VString name;
    int32_t number1 = 0;
    int32_t number2 = 0;
    pointeurrec record{};
    if (pointer != nullptr)
        pointer->GetLegacyPointer(record);
    if (pointer != nullptr && !V8ZPointer::IsNil(record)) {
        VDBLanguageContext_interpreted* context = var_Context(inLink);
        if (record.fIsVariable != 0) {
            // These values remain when the variable can no longer be found: an empty name with -1,
            // -1 tells this case from a nil pointer, which gives zeros.
            number1 = -1;
            number2 = -1;
            V8ZVariables::Entry* entry = nullptr;
            // A local is searched in the frame whose number the pointer carries, not in the one
            // running now, so a pointer passed down to another method still finds its variable.
            if (context != nullptr)
                entry = record.fKind == 0
                            ? context->FindVariableInFrame(0, record.fName, uint32_t(record.fExtra), false)
                            : context->FindVariable(record.fKind, record.fName, false);
            if (entry != nullptr) {
                const char* prefix = record.fKind == 2 ? "<>" : record.fKind == 0 ? "$" : "";
                std::string text = prefix;
                // fName is a Pascal string: byte 0 holds the length and the characters start at
                // byte 1, hence the explicit count.
                text.append(reinterpret_cast<const char*>(record.fName + 1), record.fName[0]);
                name = VString(text.c_str());
                // A negative subscript means none and is shown as 0: a pointer to element 3 of a
                // simple array gives 3 and 0, one to the whole variable 0 and 0.
                number1 = record.fIndex < 0 ? 0 : record.fIndex;
                number2 = pointer->GetSecondIndex() < 0 ? 0 : pointer->GetSecondIndex();
            }
        } else {
            int16_t field = 0;
            int16_t table = 0;
            // For a field the same record holds the field number at byte 2 and the table number at
            // byte 4. memcpy reads them without depending on alignment; the offsets must follow
            // the layout of pointeurrec.
            std::memcpy(&field, reinterpret_cast<const uint8_t*>(&record) + 2, 2);
            std::memcpy(&table, reinterpret_cast<const uint8_t*>(&record) + 4, 2);
            number1 = table;
            number2 = field;
        }
    }
    // The outputs are optional from the right, so each is written only if the call passed it.
    if (inLink->fParameterCount >= 2)
        SetStringParam(inLink, 2, name);
    if (inLink->fParameterCount >= 3)
        SetLongParam(inLink, 3, number1);
    if (inLink->fParameterCount >= 4)
        SetLongParam(inLink, 4, number2);
}

void do_efface(runtime8zLink* inLink)
{
    VDataSource* ds = CreateDataSource(inLink, 1, false);
    if (ds == nullptr) {
        zsyntax(45, inLink);
        return;
    }
    // The result is kept across the release, because the report comes after the source has been
    // given back.
    const EDataSourceError err = ds->Clear();
    ds->Release();
    (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined);
}

void do_TrueFalse(runtime8zLink* inLink) { returnBool(inLink, inLink->fCommandNumber == kCmd_True); }

void do_Null(runtime8zLink* inLink)
{
    if (inLink->fResult == nullptr)
        return;
    // The old content has to be disposed while the kind still describes it; setting CV_Null first
    // would hide what the cell owned.
    DisposeCV(inLink->fResult);
    inLink->fResult->fKind = CV_Null;
}

void do_Bool(runtime8zLink* inLink)
{
    Cell value;
    GetParamCV(inLink, 1, value);
    bool result = false;
    // Only numbers and booleans can give true. Any other kind, a text "true" included, falls to
    // the default and gives false.
    switch (value.fKind) {
        case CV_Real: result = cv_Get<double>(value, kCVOffPayload) != 0; break;
        case CV_Bool: result = cv_Get<uint8_t>(value, kCVOffPayload) != 0; break;
        case CV_Word: result = cv_Get<int16_t>(value, kCVOffPayload) != 0; break;
        case CV_Long: result = cv_Get<int32_t>(value, kCVOffPayload) != 0; break;
        case CV_Long8: result = cv_Get<int64_t>(value, kCVOffPayload) != 0; break;
        default: break;
    }
    // GetParamCV filled a cell of this function, which may own memory, so it is disposed whatever
    // its kind.
    DisposeCV(&value);
    returnBool(inLink, result);
}

void do_Select(runtime8zLink* inLink)
{
    const int count = inLink->fParameterCount;
    if (count < 1 || inLink->fResult == nullptr)
        return;
    Cell selector;
    GetParamCV(inLink, 1, selector);
    // Counts parameters of the whole call: the selector is number 1, so the first choice is number
    // 2.
    int64_t index = 0;   // 0: nothing selected
    if (selector.fKind == CV_Bool) {
        // True takes the first choice and false the second.
        index = cv_Get<uint8_t>(selector, kCVOffPayload) != 0 ? 2 : 3;
    } else if (IsNumericalKind(selector.fKind)) {
        int32_t value = 0;
        // The unsigned comparison rejects negative numbers too, as they turn into values above
        // 0x7FFFFFFF. For a selector of 1 the index is 3, so (1; "a"; "b") gives "b".
        if (CVToLong(selector, &value, false, nullptr) && uint32_t(value) <= 0x7FFFFFFDu)
            index = int64_t(value) + 2;
    }
    DisposeCV(&selector);
    if (index >= 2 && index <= count) {
        if (!var_IsValueParam(inLink, int(index)))
            return;   // a reference leaves the result unchanged
        VDataSource_value result(inLink->fResult, true, kDSOpt_Convert);
        Cell copy;
        // The cell gets a definite empty state before copycv writes into it. The copy is needed
        // because the parameter still belongs to the caller.
        std::memset(&copy, 0, sizeof copy);
        copy.fKind = CV_Undefined;
        if (!copycv(inLink->fParameters[index - 1], &copy)) {
            zsyntax(-108, inLink);
            return;
        }
        // With kDSOpt_HandOver the content of the copy passes to the result, so no DisposeCV
        // follows for it here.
        const EDataSourceError err = result.SetValue(copy, kDSOpt_Convert | kDSOpt_HandOver);
        (void)ReportDataSourceError(inLink->fBlock, err, CV_Variant);
        return;
    }
    // Reached when the selector picks no parameter of the call. The result is then an empty value
    // of the first choice's kind: (5; "a"; "b") gives an empty text.
    if (count >= 2 && var_IsValueParam(inLink, 2)) {
        short length = 0;
        const uint8_t kind = GetCVKind(*inLink->fParameters[1], &length);
        DisposeCV(inLink->fResult);
        BuildEmptyCV(kind, length, inLink->fResult);
    }
}

// The objects of the running form: Self is the one whose method runs (the
// innermost method of the context, or of its owner when the context runs
// none), the focused object the one of the form whose event runs.
const VDBLanguageContext* SelfContextOf(const VDBLanguageContext* inContext)
{
    // Goes from the context outwards and stops at the first one with a Self. A context that is its
    // own parent owner ends the walk, which would otherwise go round for ever.
    for (const VDBLanguageContext* c = inContext; c != nullptr;
         c = c->GetParentOwner() != c ? c->GetParentOwner() : nullptr)
        if (c->HasSelf())
            return c;
    return nullptr;
}

VFormContext* RunningFormOf(VDBLanguageContext* inContext)
{
    // No source is set when no form support is in place; the null is passed on, and the callers
    // below turn it into an empty result.
    IFormEventSource* source = GetFormEventSource();
    return source != nullptr ? source->GetRunningFormContext(inContext) : nullptr;
}

// The object holding the focus in the data entry of the running form.
VFormObject* FocusedObjectOf(VDBLanguageContext* inContext)
{
    VFormContext* form = RunningFormOf(inContext);
    // A form that runs without data entry has no focused object, which gives null and not an
    // error.
    saisierec* entry = form != nullptr ? form->GetZ() : nullptr;
    return entry != nullptr ? entry->GetFocusedObject() : nullptr;
}

// The option picks the object: 0 or none the one whose method runs, 1 the focused one, 3 one found
// by name, optionally inside a subform. Any other option, or an object that is not found, returns
// a null pointer.
void do_self(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    const int32_t option = inLink->fParameterCount >= 1 ? GetLongParam(inLink, 1) : 0;
    VRefPtr<V8ZPointer> pointer;
    if (option == 0) {
        // GetSelfPointer lends its pointer, so the smart pointer adds a reference. The
        // RetainSelfPointer calls below hand one over and go through AdoptRef; swapping the two
        // would upset the count.
        if (const VDBLanguageContext* self = SelfContextOf(context))
            pointer = VRefPtr<V8ZPointer>(self->GetSelfPointer());
    } else if (option == 1) {
        if (VFormObject* focused = FocusedObjectOf(context))
            pointer = AdoptRef(focused->RetainSelfPointer(nullptr, 0));
    } else if (option == 3) {
        VString name, subform;
        (void)GetStringParam(inLink, 2, name);
        if (inLink->fParameterCount >= 3)
            (void)GetStringParam(inLink, 3, subform);
        VFormContext* form = RunningFormOf(context);
        // A subform name moves the search into that subform. If no object has that name, form
        // becomes null and nothing is found, with no return to the outer form.
        if (form != nullptr && !subform.IsEmpty()) {
            VFormObject* holder = form->FindObjectByName(subform);
            form = holder != nullptr ? form->GetSubformContextOf(holder) : nullptr;
        }
        if (VFormObject* object = form != nullptr ? form->FindObjectByName(name) : nullptr)
            pointer = AdoptRef(object->RetainSelfPointer(nullptr, 0));
    }
    returnPointer(inLink, pointer.Get());
}

void do_selfname(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    const int32_t option = inLink->fParameterCount >= 1 ? GetLongParam(inLink, 1) : 0;
    VString name;
    // Options 0 and 1 choose the same objects as in do_self; any other option gives an empty name.
    if (option == 0) {
        if (const VDBLanguageContext* self = SelfContextOf(context))
            name = self->GetSelfName();
    } else if (option == 1) {
        if (VFormObject* focused = FocusedObjectOf(context))
            focused->GetSelfName(name);
    }
    returnString(inLink, name);
}
void do_Event(runtime8zLink* inLink)
{
    IFormEventSource* source = GetFormEventSource();
    // The event object comes retained and is adopted, so it lives until the result has been set.
    // Without a source the command returns a null object.
    VRefPtr<VJSONObject> event =
        AdoptRef(source != nullptr ? source->RetainCurrentFormEvent(runtime8zLink::LanguageContextOf(inLink)) : nullptr);
    returnJSONObject(inLink, event.Get());
}

}  // namespace

void InstallCommands_variables()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_PointerOfObjectVariable, &do_self},
        {kCmd_ObjectVariablePointer, &do_self},
        {kCmd_FocusedObjectName, &do_selfname},
        {kCmd_FormEvent, &do_Event},
        {kCmd_ParameterCount, &do_countparams},
        {kCmd_IsUndefined, &do_indefini},
        {kCmd_PointsToVariable, &do_isavar},
        {kCmd_IsNullPointer, &do_isnil},
        {kCmd_DeclaredType, &do_type},
        {kCmd_ValueType, &do_ValueType},
        {kCmd_TextToPointer, &do_stringtoptr},
        {kCmd_ResolvePointer, &do_ResolvePointer},
        {kCmd_ClearVariable, &do_efface},
        {kCmd_True, &do_TrueFalse},
        {kCmd_False, &do_TrueFalse},
        {kCmd_NullValue, &do_Null},
        {kCmd_ToBoolean, &do_Bool},
        {kCmd_ChooseValue, &do_Select},
    };
    AddCommandHandlers(kHandlers);
    // Besides its commands, this module supplies the pointer code with two functions that need the
    // interpreter: the frame number for a local variable and the reading of a variable's text.
    // They have to be in place before texts are turned into pointers.
    V8ZPointerLanguage language;
    language.fVariableStamp = &var_VariableStamp;
    language.fReadVariableText = &var_ReadVariableText;
    SetPointerLanguage(language);
}

}  // namespace coreruntime

}  // namespace ovak
