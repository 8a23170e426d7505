// The control base and the factory of active objects (see the header).
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormPluginArea.h"
#include "forms/objects/detail/VFormObject_ListControls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/objects/detail/VFilter.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/framed/VFormObject_Chooser.h"
#include "forms/objects/framed/detail/VFormObject_Picture.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/objects/IObjectForm.h"
#include "forms/objects/detail/VTextReferences.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/dbdefinition.h"
#include "language/formulas/FormulaTokenize.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "values/Conversions.h"
#include "values/DataSourcesFromCalc8Z.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"
#include "values/tokens/TokenFormat.h"
#include "forms/records/VControlKinds.h"
#include "forms/objects/VFormObjectKindList.h"

using namespace ovak;

// Turns the stored records of a form's objects into live objects and ties each to the value it
// shows. Instantiate picks the class from registered dialog names, the record's type and control
// kind and, for entry areas, the kind of the bound value, so CreateDataSource runs before the
// class is known. When the form loads, DoFormLoaded sets the format, the default value, the
// starting value and the list entries, in that order. Invoke then links a button's method, run by
// RunButtonEvent, with its action. The font and colour settings are shared by all objects under
// one mutex, and the formkind functions register the kinds by name.
VCriticalSection VFormObject_Control::fFontColorDlgMutex;
VFontColorDlgParams VFormObject_Control::gFontColorDlgParams;

// Changes one flag and leaves the colour fields as the last SetColorPickerParams call left them,
// so a reader gets the latest values of both setters together.
void VFormObject_Control::SetFontPickerParams(bool inWholeObject)
{
    StLocker lock(&fFontColorDlgMutex);
    gFontColorDlgParams.fFontWholeObject = inWholeObject;
}

// The four fields change under one lock, so GetFontColorDlgParams cannot return a half-written
// set. fFontWholeObject is left alone.
void VFormObject_Control::SetColorPickerParams(bool inForeground, bool inWholeObject)
{
    StLocker lock(&fFontColorDlgMutex);
    gFontColorDlgParams.fColorSetsTextColor = inForeground;
    gFontColorDlgParams.fColorWholeObject = inWholeObject;
    gFontColorDlgParams.fNodeType = 9;
    gFontColorDlgParams.fHasRect = false;
}

// The block is copied while the lock is held, so the caller can read its copy without the mutex,
// and later setter calls do not change it.
VFontColorDlgParams VFormObject_Control::GetFontColorDlgParams()
{
    StLocker lock(&fFontColorDlgMutex);
    return gFontColorDlgParams;
}

namespace {

// Names that make an entry multi-style in internal dialogs.
const char* const kForcedMultiStyleNames[] = {"explo_comment", "vAutoComment", "G4_1_Box_One",
                                              "G5_1_Box_One",  "SQL_C_mess2",  "MES_C_mess1"};

}   // namespace

// Instantiate asks this for internal dialogs only. A match there comes before every other choice
// for an entry area, even when the record's styledText is 0.
bool VFormObject_Control::IsStyledByName(const VString& inName)
{
    for (const char* name : kForcedMultiStyleNames)
        if (inName.EqualToString(VString(name), true))
            return true;
    return false;
}

namespace {

// CreateDataSource treats the expression of these kinds as a plain variable name and does not
// tokenize it.
bool IsButtonVariableKind(uint8_t inKind) { return inKind == 2 || inKind == 7 || inKind == 8 || inKind == 28; }

// Kinds that show a number kept in a variable.
bool IsNumericControlKind(uint8_t inKind)
{
    // Each kind in KeepsBoolean is listed here too. CheckDataSourceValueKind tests this list
    // first, so a kind added to the other list alone would have no effect.
    switch (inKind) {
        case 2:
        case 3:
        case 4:
        case 7:
        case 8:
        case 9:
        case 12:
        case 13:
        case 14:
        case 17:
        case 18:
        case 19:
        case 20:
        case 22:
        case 27:
        case 28:
        case 29:
            return true;
        default:
            return false;
    }
}

// Kinds whose variable may keep a boolean.
bool KeepsBoolean(uint8_t inKind)
{
    // Kind 12 is numeric but absent here, so a Boolean in its variable is replaced by 0 when the
    // form loads, while kind 3 keeps it.
    switch (inKind) {
        case 2:
        case 3:
        case 4:
        case 7:
        case 8:
        case 9:
        case 18:
        case 20:
        case 28:
            return true;
        default:
            return false;
    }
}

bool IsVariableSource(VDataSource* inSource) { return dynamic_cast<VDataSource_variable*>(inSource) != nullptr; }

bool IsFieldSource(VDataSource* inSource) { return dynamic_cast<VDataSource_field*>(inSource) != nullptr; }

// Makes the variable the number 0, whatever the kind it held (a write that
// converts would keep a text a text).
void ResetToZero(VDataSource* inSource)
{
    VDSCell zero{};
    zero.fKind = CV_Long;
    cv_Set<int32_t>(zero, kCVOffPayload, 0);
    (void)inSource->SetValue(zero, 0);
}

uint32_t ControlOptions(VDBLanguageContext* inContext)
{
    // The flags are added to the context's defaults, so an option set there stays set.
    return inContext->DefaultDataSourceOptions() | kDSOpt_Convert | kDSOpt_BoolsAsNumbers | kDSOpt_TouchParent;
}

// A data source over the expression text, or null when it does not tokenize.
VDataSource* SourceFromExpression(VFormContext* inContext, const VString& inText)
{
    VDBLanguageContext* language = inContext->GetLanguageContext();
    calcrec** formula = wTokenize(nullptr, inText, inContext->GetDatabase(), false, false);
    if (formula == nullptr)
        return nullptr;
    VDataSource* source = CreateDataSourceFromCalc(language, formula, true, ControlOptions(language));
    // The tokens belong to this function from wTokenize on and are disposed whether or not a
    // source was made. The caller has to deal with the returned source only.
    DisposeFormula(formula);
    return source;
}

// In a form run for a query by example, a field of the form's own table
// takes what the user types as a criterion instead of the record's value.
VDataSource* ForQueryByExample(VFormContext* inContext, VDataSource* inSource)
{
    auto* field = dynamic_cast<VDataSource_field*>(inSource);
    saisierec* entry = inContext->GetZ();
    auto* form = IObjectForm::From(inContext);
    VDB8ZTableProxy* table = form != nullptr ? form->GetTable() : nullptr;
    // The order matters: each pointer is tested before it is used. The first condition that fails
    // keeps the source as it came, so in a form on table 3 a field of table 5 still shows its
    // record's value.
    if (field == nullptr || entry == nullptr || !entry->IsQueryByExample() || table == nullptr ||
        field->GetTableContext() == nullptr || field->GetTableContext()->GetTableNumber() != table->GetTableNumber())
        return inSource;
    short length = 0;
    const uint8_t kind = VDB8ZTableProxy::GetFieldKind(table, field->GetField(), &length, false);
    VDataSource* criterion = new VDataSource_field_qbe(table->GetTableNumber(), field->GetField(), kind);
    // The caller's reference to the old source is given up here, after its field number has been
    // read, and the criterion's reference is returned in its place. Callers must go on with the
    // result and not with the pointer they passed.
    inSource->Release();
    return criterion;
}

}   // namespace

VFormObject_Control::VFormObject_Control(VFormContext* inContext, obj** inRecord, int16_t inPage, VDataSource* inSource,
                                         const VJSONObject* inDefinition)
    : VFormObject_runtime(inContext, inRecord, inPage, inDefinition)
{
    // A source handed in wins, and the record's own expression is then not looked at. Without a
    // source and without a record the object stays unbound.
    if (inSource != nullptr) {
        SetDataSource(inSource);
    } else if (inRecord != nullptr) {
        // CreateDataSource returns a reference of its own. The local pointer adopts it and drops
        // it at the end of the block, so SetDataSource has to hold one for the source to live on.
        VRefPtr<VDataSource> made = AdoptRef(CreateDataSource(inContext, inRecord));
        if (made)
            SetDataSource(made.Get());
    }
}

VFormObject_Control::~VFormObject_Control()
{
    // The object holds one reference to its focus mask and gives it back here.
    if (fFocusMask != nullptr)
        fFocusMask->Release();
}

uint8_t VFormObject_Control::GetControlKind() const
{
    // An object without an active record answers 0, so callers can compare kinds without testing
    // the record first.
    const lienobj* record = GetActiveRecord();
    return record != nullptr ? record->controlKind : 0;
}

int32_t VFormObject_Control::GetUserTypeOfKind(uint8_t inKind)
{
    // Several kinds can share a type, as 2 and 28 both give 15. A kind that is not listed gives 0,
    // which is also what GetUserType answers without an active record.
    switch (inKind) {
        case 2:
        case 28:
            return 15;
        case 3:
            return 22;
        case 4:
            return 25;
        case 7:
            return 18;
        case 8:
            return 17;
        case 9:
            return 24;
        case 22:
            return 20;
        case 29:
            return 36;
        default:
            return 0;
    }
}

int32_t VFormObject_Control::GetUserType() const
{
    return GetActiveRecord() != nullptr ? GetUserTypeOfKind(GetControlKind()) : 0;
}

// The caller owns the returned reference; the constructor and Instantiate both adopt it. Null is a
// normal answer: there is no language context, the record is of another type, a subform names no
// variable, or the text does not tokenize.
VDataSource* VFormObject_Control::CreateDataSource(VFormContext* inContext, obj** inRecord)
{
    VDBLanguageContext* language = inContext != nullptr ? inContext->GetLanguageContext() : nullptr;
    if (language == nullptr || inRecord == nullptr || *inRecord == nullptr)
        return nullptr;
    // The type is tested before the record is read, because a styled area, a subform and an active
    // object keep their expression in different record classes.
    if ((*inRecord)->type == kObjType_StyledArea) {
        const writeobj* area = ObjRecord<writeobj>(inRecord);
        if (area->dataSource.IsEmpty())
            return CreateDataSourceForTemporaryVariable(inContext, CV_Object, false);
        return SourceFromExpression(inContext, area->dataSource);
    }
    if ((*inRecord)->type == kObjType_Subform) {
        // A subform's bound variable, when it names one.
        const multi* subform = ObjRecord<multi>(inRecord);
        // A subform without an expression gets no source at all, where a styled area without one
        // gets a temporary object variable.
        return subform->dataSource.IsEmpty() ? nullptr : SourceFromExpression(inContext, subform->dataSource);
    }
    const lienobj* record = ObjRecord<lienobj>(inRecord);
    if (record == nullptr || record->type != kObjType_Active)
        return nullptr;
    VString expression = record->dataSource;
    if (expression.IsEmpty()) {
        // A project form's object takes a variable of its declared kind;
        // list kinds of other forms an array of it.
        const uint8_t kind = record->valueKind;
        const bool asArray =
            !inContext->IsProjectForm() && (kind == 5 || kind == 6 || kind == 21 || kind == 25 || kind == 26 ||
                                            (kind == 16 && !record->defaultValues.IsEmpty()));
        return CreateDataSourceForTemporaryVariable(inContext, kind, asArray);
    }
    // These kinds are bound straight to a variable, so they never get a field, a formula or a
    // query criterion. The scope is 1 unless RemoveLozengeFromVariableName changes it, and the
    // options are kDSOpt_Convert alone, without those of ControlOptions.
    if (IsButtonVariableKind(record->controlKind)) {
        VString name;
        uint8_t scope = 1;
        RemoveLozengeFromVariableName(expression, name, scope);
        return new VDataSource_variable(language, scope, name, kDSOpt_Convert);
    }
    VDataSource* source = SourceFromExpression(inContext, expression);
    return source != nullptr ? ForQueryByExample(inContext, source) : nullptr;
}

namespace {

std::vector<std::pair<VString, VFormObject_Control::DialogObjectMaker>>& DialogObjectMakers()
{
    // The list is built on the first call, so a maker can be registered during static
    // initialization whatever the order in which files are initialized.
    static std::vector<std::pair<VString, VFormObject_Control::DialogObjectMaker>> sMakers;
    return sMakers;
}

}   // namespace

void VFormObject_Control::RegisterDialogObjectMaker(const VString& inName, DialogObjectMaker inMaker)
{
    // An older entry of the same name is removed first, so a name has at most one maker and the
    // last registration wins. Passing a null maker therefore just unregisters the name.
    auto& makers = DialogObjectMakers();
    makers.erase(std::remove_if(makers.begin(), makers.end(),
                                [&inName](const auto& inEntry) { return inEntry.first.EqualToStringRaw(inName); }),
                 makers.end());
    if (inMaker != nullptr && !inName.IsEmpty())
        makers.emplace_back(inName, inMaker);
}

VFormObject_Control::DialogObjectMaker VFormObject_Control::FindDialogObjectMaker(const VString& inName)
{
    for (const auto& [name, maker] : DialogObjectMakers())
        if (name.EqualToStringRaw(inName))
            return maker;
    return nullptr;
}

// Tries the most specific claim first: a dialog name, then the styled area type, then a registered
// control kind, and the entry area rules last. Callers must expect null, which comes back for an
// empty record and for a kind that makes no object, such as the scroll area.
VFormObject_runtime* VFormObject_Control::Instantiate(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                      VDataSource* inSource, const VJSONObject* inDefinition)
{
    if (inRecord == nullptr || *inRecord == nullptr)
        return nullptr;
    // A built-in dialog's object of a registered name is that name's kind.
    if (inContext != nullptr && (inContext->IsInternalDialog() || inContext->IsBuiltInDialogWindow()))
        if (DialogObjectMaker maker = FindDialogObjectMaker((*inRecord)->name); maker != nullptr)
            if (VFormObject_runtime* made = maker(inContext, inRecord, inPage, inDefinition))
                return made;
    // A dialog maker that returned null also ends up here, so its object is made in the usual way.
    // This test has to stay ahead of the lienobj access below, since a styled area's record is a
    // writeobj.
    if ((*inRecord)->type == kObjType_StyledArea)
        return InstantiateStyledArea(inContext, inRecord, inPage, inSource, inDefinition);
    lienobj* record = ObjRecord<lienobj>(inRecord);
    // A control kind's object comes from the kind that registered it; the
    // other kinds but the entry areas are the base object.
    const VFormObjectArgs args{inContext, inRecord, inPage, inSource, inDefinition};
    // A registered kind has the last word. When it has no maker function, or its maker returns
    // null, the result is null and the base object is not tried.
    if (const VFormObjectKind* kind = VFormObjectKinds::FindControlKind(record->controlKind))
        return kind->fMakeObject != nullptr ? kind->fMakeObject(args) : nullptr;
    // Only the entry and display kinds go further. For the others inSource is passed on as it is,
    // and when it is null the control's constructor makes the source from the record.
    if (record->controlKind != kControlKind_Entry && record->controlKind != kControlKind_Display)
        return MakeFormObject<VFormObject_Control>(args);
    // Entry areas: by the dialog they run in, their name and the kind of
    // their value.
    VRefPtr<VDataSource> source =
        inSource != nullptr ? VRefPtr<VDataSource>(inSource) : AdoptRef(CreateDataSource(inContext, inRecord));
    // The class depends on the kind of the value, so the source has to exist before the object
    // does. Without a source the value counts as undefined.
    int16_t length = 0;
    const uint8_t valueKind = source ? source->GetValueKind(length) : uint8_t(CV_Undefined);
    const bool internal = inContext != nullptr && inContext->IsInternalDialog();
    bool forced = false, chooser = false;
    if (internal)
        forced = IsStyledByName(record->name);
    // The windows the application lays out for built-in dialogs show their
    // choosers too.
    if (internal || (inContext != nullptr && inContext->IsBuiltInDialogWindow()))
        chooser = VFormObject_Chooser::IsChooserName(record->name);
    // Unlike args, this carries the source made above, so the new object does not have to make a
    // second one. The local pointer lets go of it on return, by which time the object must hold
    // its own reference.
    const VFormObjectArgs entry{inContext, inRecord, inPage, source.Get(), inDefinition};
    if (forced)
        return new VFormObject_TextEdit_MultiStyle(inContext, inRecord, inPage, entry.fSource, inDefinition, false);
    // This comes before the chooser test, so an entry with both styled text and a chooser name
    // becomes a multi-style area. Booleans and pictures go on to the tests below whatever
    // styledText says.
    if (valueKind != CV_Bool && valueKind != CV_Picture && record->styledText != 0)
        return new VFormObject_TextEdit_MultiStyle(inContext, inRecord, inPage, entry.fSource, inDefinition, !internal);
    if (chooser)
        return MakeFormObject<VFormObject_Chooser>(entry);
    // Only a Boolean bound to a field stops here. One kept in a variable goes on, and unless it is
    // a three-state query criterion the record's declared kind decides.
    if (valueKind == CV_Bool && IsFieldSource(entry.fSource))
        return MakeFormObject<VFormObject_BooleanField>(entry);
    // A Boolean criterion of a query by example has three states.
    if (VFormObject_BooleanField::IsThreeStateForQBE(inContext, inRecord, entry.fSource))
        return MakeFormObject<VFormObject_BooleanField>(entry);
    // Undefined values and booleans not bound to a field go by the kind
    // the record declares.
    const uint8_t kind = valueKind == CV_Undefined || valueKind == CV_Bool ? record->valueKind : valueKind;
    // A Boolean variable on a record declared as CV_Picture, for example, makes a picture object.
    // A source whose kind is known and not Boolean goes by that kind, whatever the record
    // declares.
    switch (kind) {
        case CV_LegacyPicture:
        case CV_Picture:
            return MakeFormObject<VFormObject_Picture>(entry);
        case CV_Blob:
            // Styled text gets this far with a blob only when the source is Boolean and the record
            // declares the blob, because the earlier styledText test has already taken the other
            // styled values.
            if (record->styledText != 0)
                return new VFormObject_TextEdit_MultiStyle(inContext, inRecord, inPage, entry.fSource, inDefinition,
                                                           false);
            return MakeFormObject<VFormObject_Control>(entry);
        default:
            return MakeFormObject<VFormObject_TextEdit>(entry);
    }
}

void VFormObject_Control::SetupFormat()
{
    lienobj* record = GetActiveRecord();
    const IObjectForm* form = IObjectForm::From(GetFormContext());
    // Styled areas and the three 3D kinds leave before anything is written, so their record's
    // format bytes stay as stored.
    if (record == nullptr || form == nullptr || GetType() == kObjType_StyledArea ||
        record->controlKind == kControlKind_Button3D || record->controlKind == kControlKind_CheckBox3D ||
        record->controlKind == kControlKind_Radio3D)
        return;
    VString format = GetFormatText();
    if (format.IsEmpty())
        return;
    std::vector<VString> path;
    GetCanonicalURL(path);
    VString localized;
    // When the text is not localized, the record keeps the format it came with.
    if (!form->LocalizeText(format, &path, localized))
        return;
    BinaryUnion converted;
    VStringToDisplayFormat(localized, converted);
    static_assert(sizeof converted.bytes == sizeof record->format);
    // The converted bytes replace the whole format field of the record itself. The assertion above
    // stops the build if the two sizes ever differ, since this copy would then run past one of
    // them.
    std::memcpy(record->format, converted.bytes, sizeof record->format);
}

void VFormObject_Control::DoFormLoaded(bool inNewRecord)
{
    // The default value is loaded before InitializeDataSourceValue, so a value memorized with the
    // geometry replaces it in an object that is not bound to a field. Swapping the two calls would
    // let the default win.
    SetupFormat();
    if (inNewRecord)
        LoadDefaultValue();
    InitializeDataSourceValue();
    const lienobj* record = GetActiveRecord();
    if (record != nullptr && !record->defaultValues.IsEmpty()) {
        const uint8_t kind = record->controlKind;
        // Just these kinds get their lines put into an array. The -1 leaves the choice of element
        // to SetDefaultValues, which takes the first.
        if (kind == 5 || kind == 6 || kind == 16 || kind == 21 || kind == 25 || kind == 26)
            (void)SetDefaultValues(record->defaultValues, -1);
    }
}

// Tells which table and field the object is bound to, and answers false for variables, formulas
// and field number 0. Either output may be null, and both are left untouched when the answer is
// false.
bool VFormObject_Control::GetCrit(VDB8ZTableProxy** outTable, int16_t* outField) const
{
    // Styled-document areas are never bound.
    if (GetType() == 25)
        return false;
    auto* source = dynamic_cast<VDataSource_field*>(GetDataSource());
    VDBTableContext* table = source != nullptr ? source->GetTableContext() : nullptr;
    VDB8ZTableProxy* proxy = table != nullptr ? table->GetTableProxy() : nullptr;
    if (proxy == nullptr || source->GetField() == 0)
        return false;
    if (outTable != nullptr)
        *outTable = proxy;
    if (outField != nullptr)
        *outField = source->GetField();
    return true;
}

void VFormObject_Control::LoadDefaultValue()
{
    // "#D", "#H" and "#N" stand for today, the time now and the next
    // sequence number; the value is written by the source's kind.
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || record->defaultValue.IsEmpty())
        return;
    // A bound field takes its default only while nothing has written it
    // (a method before the form opened, say): a value set is never lost.
    if (IsFieldSource(GetDataSource())) {
        ovak::VDB8ZTableProxy* table = nullptr;
        int16_t field = 0;
        // A field source without a usable table or field number gets no default.
        if (!GetCrit(&table, &field))
            return;
        auto* source = dynamic_cast<VDataSource_field*>(GetDataSource());
        VDBTableContext* tableContext = source != nullptr ? source->GetTableContext() : nullptr;
        VDBRecord* current = tableContext != nullptr ? tableContext->GetCurrentRecord() : nullptr;
        // Having no current record counts the same as a modified field: nothing is written.
        if (current == nullptr || current->IsFieldModified(field))
            return;
    }
    VFormContext* context = GetFormContext();
    IObjectForm* form = IObjectForm::From(context);
    calcdefault(record->defaultValue, GetDataSource(), form != nullptr ? form->GetTable() : nullptr,
                context != nullptr ? context->GetLanguageContext() : nullptr);
}

void VFormObject_Control::InitializeDataSourceValue()
{
    const lienobj* record = GetActiveRecord();
    // A field's value belongs to its record, so it is neither restored from the geometry nor set
    // to 0 here.
    if (record == nullptr || IsFieldSource(GetDataSource()))
        return;
    VFormContext* context = GetFormContext();
    const bool internal = context != nullptr && context->IsInternalDialog();
    // A value memorized with the form's geometry comes back.
    const VJSONValue memorized = GetInitialValueFromGeometry();
    // Undefined means nothing was memorized, and a value that cannot be set falls through to the
    // normal start. The kind check still runs after a restore, so a text put back into a numeric
    // control's variable becomes 0.
    if (!memorized.IsUndefined() && SetMemorizedValue(memorized)) {
        CheckDataSourceValueKind();
        return;
    }
    // Internal dialogs skip this reset. Their variables go through the kind check below instead,
    // so a number already there survives the load.
    if (!internal && IsNumericControlKind(record->controlKind) && IsVariableSource(GetDataSource())) {
        // Numeric controls start at 0 when their form loads.
        ResetToZero(GetDataSource());
        SetDataSourceDimmed(false);
        return;
    }
    CheckDataSourceValueKind();
}

bool VFormObject_Control::SetMemorizedValue(const VJSONValue& inValue)
{
    VDataSource* source = GetDataSource();
    int16_t length = 0;
    if (IsArrayKind(source->GetValueKind(length))) {
        // Arrays memorize the element chosen.
        if (!inValue.IsNumber())
            return false;
        VDataSource_array array(source);
        // The value is clamped before the cast, because converting a double outside the int32_t
        // range is undefined. So -3 gives 0, 2.7 gives 2 and 1e12 gives 2147483647.
        array.SetCurrentIndex(int32_t(std::clamp(inValue.GetNumber(), 0.0, 2147483647.0)));
        return array.Flush() == kDS_OK;
    }
    return source->SetJSONValue(inValue, CV_Variant) == kDS_OK;
}

void VFormObject_Control::CheckDataSourceValueKind()
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || !IsNumericControlKind(record->controlKind) || !IsVariableSource(GetDataSource()))
        return;
    VDSCell value{};
    value.fKind = CV_Undefined;
    // A failed read counts as an undefined value, so the variable ends up as 0 too.
    const bool read = GetValue(value, nullptr, false);
    const uint8_t kind = read ? value.fKind : uint8_t(CV_Undefined);
    // The kind has been copied out above, since the cell is not to be read after this.
    DisposeCV(&value);
    if (kind == CV_Bool && KeepsBoolean(record->controlKind))
        return;
    // A real 2.5 stays as it is, while a text or a date is replaced by the long integer 0.
    if (kind != CV_Real && kind != CV_Long && kind != CV_Long8)
        ResetToZero(GetDataSource());
}

bool VFormObject_Control::SetDefaultValues(const VString& inValues, int32_t inElement)
{
    VDataSource* source = GetDataSource();
    int16_t length = 0;
    const uint8_t kind = source->GetValueKind(length);
    VFormContext* context = GetFormContext();
    const bool internal = context != nullptr && context->IsInternalDialog();
    // Accepts an undefined variable and the two string array kinds. Other arrays are accepted
    // outside internal dialogs only, and a plain value is refused so that a list does not
    // overwrite it.
    if (kind != CV_Undefined && kind != CV_StrArray && kind != CV_StrUnicodeArray && (internal || !IsArrayKind(kind)))
        return false;
    // Line ends become carriage returns; empty lines are kept.
    std::vector<VString> lines;
    VString text = inValues;
    // The pair has to be replaced before the single line feed. Otherwise "a\r\nb" would become
    // "a\r\rb" and gain an empty line between its two entries.
    text.ExchangeAll(VString("\r\n"), VString("\r"));
    text.ExchangeAll(VString("\n"), VString("\r"));
    text.GetSubStrings('\r', lines, true);
    VDataSource_array array(source);
    // Redefine is the fallback for an array that cannot be resized to the string kind. The method
    // gives up only when both fail.
    if (array.ResizeForKind(0, CV_StrUnicodeArray, 0, true) != kDS_OK &&
        array.Redefine(CV_StrUnicodeArray, 0) != kDS_OK)
        return false;
    for (const VString& line : lines)
        (void)array.AddString(line);
    const int32_t count = int32_t(lines.size());
    // A negative element asks for the first. With 3 lines, -1, 0 and 7 all select 1, and 2 selects
    // 2; with no lines the selection is 0.
    int32_t element = inElement < 0 ? 1 : inElement;
    if (element == 0 || element > count)
        element = count > 0 ? 1 : 0;
    array.SetCurrentIndex(element);
    return array.Flush() == kDS_OK;
}

bool VFormObject_Control::DoSynchronize(bool inPending)
{
    if (!IsDirty(true))
        return false;
    // The value changed elsewhere: the whole object is drawn again (which
    // covers what was pending).
    (void)inPending;
    // A splitter given a new distance moves by it once the cycle ends; the
    // same value again moves nothing.
    int32_t distance = 0;
    // A distance of 0 is remembered but moves nothing, so the values 10, 0 and 10 in turn move the
    // splitter twice by 10.
    if (IsSplitter() && GetLongValue(distance) && distance != fLastSplitterValue) {
        fLastSplitterValue = distance;
        // The clamp keeps the distance inside int16_t, so 40000 is passed on as 32000 and does not
        // wrap to a negative number.
        if (saisierec* entry = GetZ(); entry != nullptr && distance != 0)
            entry->AddSlide(this, int16_t(std::clamp(distance, -32000, 32000)));
    }
    Inval(false, true);
    return true;
}

bool VFormObject_Control::DoValidateInput()
{
    saisierec* entry = GetZ();
    // Without a running data entry, or for an object that is not an entry, there is nothing to
    // check and the input passes.
    return entry == nullptr || !IsEntry() || entry->ValidateObjectInput(this);
}

void VFormObject_Control::Invoke(int32_t inEvent, const VString* inAction)
{
    const lienobj* record = GetActiveRecord();
    // An action passed in replaces the record's own even when it is empty, so a caller can pass an
    // empty string to run the method alone.
    const VString action = inAction != nullptr ? *inAction : record != nullptr ? record->action : VString();
    saisierec* entry = GetZ();
    const bool none = action.IsEmpty() || action.EqualToString(VString("none"), false);
    // Without an action or a data entry only the method runs. Otherwise the method comes before
    // the action, except for deleteRecord, where the action goes first.
    if (none || entry == nullptr) {
        (void)RunButtonEvent(inEvent);
    } else if (StdActionURL::GetActionName(action).EqualToString(VString("deleteRecord"), false)) {
        (void)entry->InvokeAction(action);
        // The method runs after a deletion only if the entry still reports a pending accept.
        if (entry->IsAcceptPending())
            (void)RunButtonEvent(inEvent);
    } else {
        (void)RunButtonEvent(inEvent);
        (void)entry->InvokeAction(action);
    }
    // A push button stays pressed (1) only while its click closes the data
    // entry, so the method after the dialog can tell which button closed it.
    entry = GetZ();
    // The entry is fetched again because the method or action just run may have changed it. In a
    // query by example the value is left alone, as RunButtonEvent ran no method there.
    if (entry != nullptr && !entry->IsQueryByExample() && !entry->IsAcceptPending() && IsPushButton(GetRecord()))
        (void)SetLongValue(0);
}

bool IsPushButton(objectRecord inRecord)
{
    // Casting a null record gives null, so an empty handle and a record of another class both end
    // in the false below.
    const auto* record = inRecord != nullptr ? dynamic_cast<const lienobj*>(*inRecord) : nullptr;
    if (record == nullptr || record->type != kObjType_Active)
        return false;
    switch (record->controlKind) {
        case 2:
        case 7:
        case 8:
        case 18:
        case 28:
        case 29:
            return true;
        // This kind depends on its settings: the format text is parsed into options and bit 0x20
        // decides. Flags of 0x21 answer true and 0x1F false.
        case 27: {
            VString title;
            FormatTextOf(*record, title);
            VPictureButtonInfoBlock options;
            options.ReadParam(title);
            return (options.fFlags & 0x20) != 0;
        }
        default:
            return false;
    }
}

bool VFormObject_Control::RunButtonEvent(int32_t inEvent)
{
    // In a query by example neither the entry cycle nor the object's method is started, and false
    // tells the caller so.
    if (const saisierec* entry = GetZ(); entry != nullptr && entry->IsQueryByExample())
        return false;
    // A button used starts a new entry cycle (not in internal dialogs): the
    // fields written before it no longer count as modified.
    if (VFormContext* context = GetFormContext(); context != nullptr && !context->IsInternalDialog())
        if (const IObjectForm* form = IObjectForm::From(context))
            form->StartNewEntryCycle(nullptr, false);
    (void)CallCycle(inEvent);
    return true;
}

VFormObject_runtime* VFormObject_Control::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    // The copy goes through the same class choice as the original, with its page and definition
    // but the new record. With no source in the parameters, one is made from that record.
    VFormObject_runtime* copy =
        Instantiate(GetFormContext(), inRecord, GetPage(), ioParams.fDataSource.Get(), GetDefinition());
    // Only a copy that was given no source is loaded here. One that was given a source is left
    // with the value that source already holds.
    if (copy != nullptr && !ioParams.fDataSource)
        copy->FormLoaded(false);
    return copy;
}

void VFormObject_Control::GetDebugTipText(VString& outText) const
{
    VFormObject_runtime::GetDebugTipText(outText);
    // A styled area keeps its expression in a writeobj, so it is handled before the lienobj access
    // further down.
    if (GetType() == kObjType_StyledArea) {
        const writeobj* area = ObjRecord<writeobj>(GetRecord());
        outText.AppendString(VString("variable: "));
        if (area != nullptr)
            outText.AppendString(area->dataSource);
        outText.AppendString(VString("\n"));
        return;
    }
    if (auto* field = dynamic_cast<VDataSource_field*>(GetDataSource());
        field != nullptr && field->GetTableContext() != nullptr) {
        // The longest line fits: 7 and 8 characters of fixed text, two numbers of up to 11
        // characters each and the line end make 38, plus the closing null.
        char line[64];
        std::snprintf(line, sizeof line, "table: %d field: %d\n", int(field->GetTableContext()->GetTableNumber()),
                      int(field->GetField()));
        outText.AppendString(VString(line));
        return;
    }
    const lienobj* record = GetActiveRecord();
    outText.AppendString(VString("variable: "));
    if (record != nullptr)
        outText.AppendString(record->dataSource);
    outText.AppendString(VString("\n"));
}

void VFormObject_Control::GetTipText(VString& outText, const VFormObjectRef* inReference) const
{
    // The debug text replaces the normal tip altogether, so it is neither localized nor searched
    // for values to insert.
    if (IsDebugTipAsked()) {
        GetDebugTipText(outText);
        return;
    }
    VFormObject_runtime::GetTipText(outText, inReference);
    auto* field = dynamic_cast<VDataSource_field*>(GetDataSource());
    VFormContext* context = GetFormContext();
    // The object's own tip wins, and the field's is asked for only when that is empty. The last
    // test reads outText again because GetFieldTipText has written to it by then.
    if (outText.IsEmpty() && field != nullptr && field->GetTableContext() != nullptr &&
        GetFieldTipText(field->GetTableContext()->GetTableProxy(), field->GetField(), outText) && !outText.IsEmpty()) {
        // The structure's tip in the database's language, when it has one.
        V8ZDatabase* database = context != nullptr ? context->GetDatabase() : nullptr;
        if (const V8ZLocalizationManager* strings =
                database != nullptr ? database->GetLocalizationManager() : nullptr) {
            VString localized;
            // The context is not null here, since the database was reached through it. The text is
            // replaced only when a translation was found.
            if (strings->LocalizeString(outText, nullptr, context->GetLanguageContext(), localized))
                outText = localized;
        }
    }
    // Values are inserted last, into the text that will be shown. Doing it earlier would hand the
    // localizer a text with its references already replaced.
    if (outText.IsEmpty() || !NeedsInsertVal(outText))
        return;
    auto* form = IObjectForm::From(context);
    InsertVal(context != nullptr ? context->GetLanguageContext() : nullptr, outText,
              form != nullptr ? form->GetTable() : nullptr);
}

// The buttons, check boxes, radio buttons, button grids and splitters are
// the control kinds' base object; a scroll area of older forms has none.
// The styled-document area, the web and spreadsheet areas, subforms and
// list boxes come by their record's type, not by a control kind: the
// styled-document area's kind claims its record type here, the subform's
// and list box's kinds in their own files (runtime/VFormObject_Subform.cpp,
// listbox/VFormListBox.cpp).
void ovak::formkind_Button()
{
    // No control kind is listed, so this registration gives the lookup in Instantiate nothing to
    // find. It only ties the "button" type to the function that builds its record.
    VFormObjectKinds::Register("Button", "button", &BuildFormRecord<&VJSONForm::CreateObjButton>);
}
void ovak::formkind_CheckBox()
{
    VFormObjectKinds::Register("CheckBox", "checkbox", &BuildFormRecord<&VJSONForm::CreateObjCheckbox>);
}
void ovak::formkind_Radio()
{
    VFormObjectKinds::Register("Radio", "radio", &BuildFormRecord<&VJSONForm::CreateObjRadio>);
}
void ovak::formkind_ButtonGrid()
{
    VFormObjectKinds::Register("ButtonGrid", "buttonGrid", &BuildFormRecord<&VJSONForm::CreateObjButtonGrid>);
}
void ovak::formkind_Splitter()
{
    VFormObjectKinds::Register("Splitter", "splitter", &BuildFormRecord<&VJSONForm::CreateObjSplitter>);
}
// A styled-document area record's object comes through Instantiate, which
// asks a built-in dialog's registered names first.
void ovak::formkind_Write()
{
    // This cannot loop through the control kind lookup: Instantiate hands a styled area to
    // InstantiateStyledArea before it gets there.
    VFormObjectKinds::RegisterByRecordType(
        "Write", "write", &BuildFormRecord<&VJSONForm::CreateObjWrite>, {kObjType_StyledArea},
        [](const VFormObjectArgs& inArgs) -> VFormObject_runtime* {
            return VFormObject_Control::Instantiate(inArgs.fContext, inArgs.fRecord, inArgs.fPage, inArgs.fSource,
                                                    inArgs.fDefinition);
        });
}
void ovak::formkind_WebArea()
{
    // Like the button, this registers only a record builder and says nothing about how the object
    // is made.
    VFormObjectKinds::Register("WebArea", "webArea", &BuildFormRecord<&VJSONForm::CreateObjWebArea>);
}
void ovak::formkind_View() { VFormObjectKinds::Register("View", "view", &BuildFormRecord<&VJSONForm::CreateObjView>); }

void ovak::formkind_ScrollArea()
{
    // The reverse of the button: there is no type name and no record builder, but the control kind
    // is claimed. Instantiate therefore finds it and returns this null, where an unclaimed kind
    // would get the base object.
    VFormObjectKinds::Register("ScrollArea", nullptr, nullptr, {kControlKind_ScrollArea},
                               [](const VFormObjectArgs&) -> VFormObject_runtime* { return nullptr; });
}
