// How a control shows its value as text and takes typed text back: the
// display format, the entry and display forms of the value, the
// conversion and checks of typed text, the validation that stores it and
// reports On Data Change, and the simple entry properties of the record.
#include <cstring>
#include "forms/objects/VFormEventCodes.h"
#include <memory>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "database/dbdefinition.h"
#include "forms/drawing/VIObj.h"
#include "forms/objects/detail/VFilter.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/objects/IObjectForm.h"
#include "forms/objects/detail/VInputTextChecks.h"
#include "forms/objects/detail/VRelatedRecordLinks.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VTime.h"
#include "platform/gui/VAlert.h"
#include "platform/core/VRefPtr.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/EntryAttributes8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/VTree.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSources.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

using formevent::kEvent_DataChange;
// The alert of a value a unique field already holds ("^": the field).
constexpr int kUniqueAlertList = 24, kUniqueAlertItem = 4;

// The element kind typed text converts to for an array kind.
uint8_t ElementKind(uint8_t inKind)
{
    switch (inKind) {
        case 14:
            return 1;
        case 15:
            return 8;
        case 16:
            return 9;
        case 17:
            return 4;
        case 18:
            return 2;
        case 21:
            return 0;
        case 22:
            return 6;
        case 26:
            return 25;
        case 32:
            return 11;
        case 34:
            return 33;
        case 39:
            return 38;
        default:
            return inKind;
    }
}

bool IsNumberKind(uint8_t inKind)
{
    return inKind == CV_Real || inKind == CV_Word || inKind == CV_Long || inKind == CV_Long8;
}

}   // namespace

VString VFormObject_Control::GetFormatText() const
{
    VString text;
    const lienobj* record = GetActiveRecord();
    // A text criterion of a query by example shows as typed.
    if (record == nullptr || IsTextCriterion())
        return text;
    BinaryUnion format;
    static_assert(sizeof format == sizeof record->format, "a display format is 256 bytes");
    std::memcpy(&format, record->format, sizeof format);
    DisplayFormatToVString(format, text);
    return text;
}

VString VFormObject_Control::GetEntryFilter() const
{
    const lienobj* record = GetActiveRecord();
    return record != nullptr ? record->entryFilter : VString();
}

void VFormObject_Control::SetEntryFilter(const VString& inFilter)
{
    if (lienobj* record = GetActiveRecord())
        record->entryFilter = inFilter;
}

VEntryFilterMask* VFormObject_Control::RetainEntryFilterMask() const
{
    const VString filter = GetEntryFilter();
    if (filter.IsEmpty()) {
        if (fFocusMask != nullptr)
            fFocusMask->Retain();
        return fFocusMask;
    }
    VString placeholder;
    VFormContext* context = GetFormContext();
    return VEntryFilterMask::Create(filter, context != nullptr ? context->GetLanguageContext() : nullptr, placeholder,
                                    GetEntryValueKind());
}

bool VFormObject_Control::GetTextValueForInput(VString& outText)
{
    champvar_template<256> value{};
    value.fKind = CV_Undefined;
    outText.Clear();
    bool done = GetValue(value, nullptr, true) && ConvertValueForInput(value, outText);
    DisposeCV(&value);
    // A positional mask shows the value in its positions, with the
    // placeholders of those not filled and its literals.
    const VString filter = GetEntryFilter();
    if (filter.IsEmpty())
        return done;
    VString placeholder;
    VFormContext* context = GetFormContext();
    VRefPtr<VEntryFilterMask> mask = AdoptRef(VEntryFilterMask::Create(
        filter, context != nullptr ? context->GetLanguageContext() : nullptr, placeholder, GetEntryValueKind()));
    if (VEntryFilterMask::IsMaskByCharacter(mask.Get())) {
        VString shaped = placeholder;
        int32_t start = 0, end = 0;
        if (!outText.IsEmpty())
            mask->InsertText(shaped, start, end, outText, 1);
        outText = shaped;
        done = true;
    }
    return done;
}

bool VFormObject_Control::GetTextValueForDisplay(VString& outText, int32_t* outJustification)
{
    champvar_template<256> value{};
    value.fKind = CV_Undefined;
    outText.Clear();
    if (outJustification != nullptr)
        *outJustification = 0;
    if (!GetValue(value, nullptr, true)) {
        DisposeCV(&value);
        return false;
    }
    VString format = GetFormatText();
    VFormContext* context = GetFormContext();
    VDBLanguageContext* language = context != nullptr ? context->GetLanguageContext() : nullptr;
    transformat(language, format, 5);
    bool done = ConvertValueForDisplay(value, format, outText, outJustification);
    // Numbers take their number format.
    if (done && IsNumberKind(value.fKind) && !format.IsEmpty() && format[0] >= 32) {
        double real = 0;
        (void)GetRealValue(real);
        TransUsing(language, outText, format, &real);
    }
    DisposeCV(&value);
    return done;
}

uint8_t VFormObject_Control::GetEntryValueKind() const
{
    const uint8_t declared = GetDeclaredValueKind();
    const bool field = dynamic_cast<VDataSource_field*>(GetDataSource()) != nullptr;
    return ElementKind(field || declared == 5 ? GetValueKind() : declared);
}

bool VFormObject_Control::Transhte(bool inCancelling, int32_t inRecordNumber, VString& ioText)
{
    // A criterion of a query by example keeps its text as typed: it is
    // converted to the field's kind when the query is built.
    if (IsTextCriterion()) {
        champvar_template<256> typed{};
        (void)VStringToCV(ioText, &typed);
        (void)SetValue(typed, true);
        DisposeCV(&typed);
        return true;
    }
    const uint8_t declared = GetDeclaredValueKind();
    uint8_t kind = GetEntryValueKind();
    if (kind == CV_Real && declared == 11)
        kind = 11;
    VString text = ioText;
    // The raw characters of a masked text (dates, times and JSON are
    // converted as typed).
    if (kind != 4 && kind != 11 && kind != CV_Object && kind != CV_Collection) {
        VEntryFilterMask* mask = RetainEntryFilterMask();
        VString raw;
        (void)VEntryFilterMask::AnalyseText(mask, ioText, raw);
        if (VEntryFilterMask::IsMaskByCharacter(mask)) {
            // Positions left empty hold no character of the value.
            VString kept;
            for (const auto& group : mask->GetGroups()) {
                if (group->IsLiteral())
                    continue;
                for (int32_t p = group->fStart; p <= group->fEnd && p < int32_t(ioText.GetLength()); ++p)
                    if (ioText[p] != group->fPlaceholder)
                        kept.AppendUniChar(ioText[p]);
            }
            raw = kept;
        }
        text = raw;
        if (mask != nullptr)
            mask->Release();
    }
    // Converted and checked against the entry's lists and limits, in the
    // language and with the collator of the form's database, the alert
    // over the entry's window.
    const lienobj* record = GetActiveRecord();
    const saisieatt* attributes =
        record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    VFormContext* context = GetFormContext();
    VDBLanguageContext* language = context != nullptr ? context->GetLanguageContext() : nullptr;
    saisierec* entry = GetZ();
    champvar_template<256> value{};
    if (!ConvertAndValidateInputText(
            text, kind, &value, inCancelling, this, attributes != nullptr ? attributes->requiredTree : nullptr,
            attributes != nullptr ? attributes->excludedTree : nullptr, 0,
            entry != nullptr ? entry->GetWindow() : VWindow(), context != nullptr ? context->GetDatabase() : nullptr,
            language != nullptr ? language->GetCollator() : nullptr)) {
        DisposeCV(&value);
        return false;
    }
    // A unique field refuses a value another record holds (its own alert).
    if (!inCancelling && !TestUnique(value, inRecordNumber)) {
        DisposeCV(&value);
        return false;
    }
    (void)SetValue(value, true);
    DisposeCV(&value);
    return true;
}

bool VFormObject_Control::IsTextCriterion() const
{
    auto* criterion = dynamic_cast<VDataSource_field_qbe*>(GetDataSource());
    return criterion != nullptr && !criterion->IsBooleanField();
}

bool VFormObject_Control::TestUnique(const champvar_template<256>& inValue, int32_t inRecordNumber)
{
    auto* source = dynamic_cast<VDataSource_field*>(GetDataSource());
    VDBTableContext* table = source != nullptr ? source->GetTableContext() : nullptr;
    const int16_t field = source != nullptr ? source->GetField() : 0;
    auto* engine = dynamic_cast<VDBTableContext_db8z_Table*>(table);
    VDB8ZTableProxy* proxy = table != nullptr ? table->GetTableProxy() : nullptr;
    if (engine == nullptr || field < 1 || !VDB8ZTableProxy::IsFieldUnique(proxy, field))
        return true;
    const VValueSingle* converted = nullptr;
    if (CVToVValue(inValue, &converted) != 0 || converted == nullptr)
        return true;
    std::unique_ptr<const VValueSingle> key(converted);
    int32_t found = -1;
    if (!dbq_QuerySingle(engine, field, *key, false, nullptr, &found) || found == -1)
        return true;
    const int32_t edited = inRecordNumber >= 0 ? inRecordNumber : table->GetCurrentLoadedRecordNumber();
    if (found == edited)
        return true;
    VString message, name;
    gs(message, kUniqueAlertList, kUniqueAlertItem);
    VDB8ZTableProxy::GetFieldName(proxy, field, name);
    message.ExchangeAll(VString("^"), name);
    saisierec* entry = GetZ();
    VAlert::Alert(message, VString(), entry != nullptr ? entry->GetWindow() : VWindow());
    if (VDBRecord* record = table->GetCurrentRecord())
        record->SetFieldModifiedInCycle(field, false);
    return false;
}

namespace {

// A value and a bound as one comparable number: numbers as they are, dates
// as year, month and day, times in seconds; false when they do not match.
bool ComparableOf(const champvar_template<256>& inValue, const borne& inBound, double& outValue, double& outBound)
{
    switch (inBound.kind) {
        case 1:
            if (inValue.fKind != CV_Real && inValue.fKind != CV_Word && inValue.fKind != CV_Long &&
                inValue.fKind != CV_Long8)
                return false;
            std::memcpy(&outBound, inBound.value, sizeof outBound);
            return CVToReal(inValue, &outValue, false);
        case 4: {
            if (inValue.fKind != CV_Date)
                return false;
            datum bound{}, date = cv_Get<datum>(inValue, kCVOffPayload);
            std::memcpy(&bound, inBound.value, sizeof bound);
            // The null date is no date to bound.
            if (date.year == 0 && date.month == 0 && date.day == 0)
                return false;
            outValue = (double(date.year) * 13 + date.month) * 32 + date.day;
            outBound = (double(bound.year) * 13 + bound.month) * 32 + bound.day;
            return true;
        }
        case 11:
            if (inValue.fKind != CV_Time)
                return false;
            std::memcpy(&outBound, inBound.value, sizeof outBound);
            outValue = cv_Get<int32_t>(inValue, kCVOffPayload);
            return true;
        default:
            return false;
    }
}

}   // namespace

bool VFormObject_Control::IsOutOfBounds(const champvar_template<256>& inValue, VString& outMessage) const
{
    const lienobj* record = GetActiveRecord();
    const saisieatt* attributes =
        record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    if (attributes == nullptr)
        return false;
    double value = 0, bound = 0;
    const borne* passed = nullptr;
    bool above = false;
    if (ComparableOf(inValue, attributes->minimum, value, bound) && value < bound) {
        passed = &attributes->minimum;
    } else if (ComparableOf(inValue, attributes->maximum, value, bound) && value > bound) {
        passed = &attributes->maximum;
        above = true;
    }
    if (passed == nullptr)
        return false;
    // The message names the limit as the entry shows its kind: a number, a
    // date in its long form, a time as a duration. Dates have messages of
    // their own.
    VString limit;
    int index = above ? 2 : 3;
    if (passed->kind == 4) {
        datum date{};
        std::memcpy(&date, passed->value, sizeof date);
        Format8ZDate(date, 0, 4, limit);
        index = above ? 4 : 5;
    } else if (passed->kind == 11) {
        double seconds = 0;
        std::memcpy(&seconds, passed->value, sizeof seconds);
        FormatVDuration(VDuration(int64_t(seconds) * 1000), 1, limit);
    } else {
        limit.FromReal(bound);
    }
    gs(outMessage, 122, index);
    if (outMessage.IsEmpty())
        outMessage = VString(above ? "The value must be at most ^." : "The value must be at least ^.");
    outMessage.ExchangeAll(VString("^"), limit);
    return true;
}

bool VFormObject_Control::IsRefusedByLists(const VString& inText, VString& outMessage,
                                           const champvar_template<256>* inValue) const
{
    const lienobj* record = GetActiveRecord();
    const saisieatt* attributes =
        record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    if (attributes == nullptr ||
        !IsRefusedByChoiceLists(inText, inValue, attributes->requiredTree, attributes->excludedTree, nullptr))
        return false;
    gs(outMessage, 122, 1);
    if (outMessage.IsEmpty())
        outMessage = VString("The value is not one of the values the choice lists allow.");
    return true;
}

bool VFormObject_Control::ValidateTextInput(bool inTabbing, bool inConvert)
{
    if (!IsEditedTextDirty())
        return true;
    VString text = GetEditedText();
    const VString typed = text;
    bool accepted = true;
    if (inConvert)
        accepted = Transhte(false, -1, text);
    saisierec* entry = GetZ();
    // A field starting a relation follows it at once: the related record
    // is chosen, or created when none has the value; the creation's answer
    // is the one that counts.
    if (accepted && inConvert && !IsTextCriterion()) {
        (void)ActivateLinks(this);
        if (IObjectForm* form = IObjectForm::From(GetFormContext()))
            form->Synchronize();
        accepted = CheckCreateLinkedRecord(this, text);
    }
    if (accepted) {
        SetEditedTextDirty(false);
        if (entry != nullptr && entry->GetFocusedObject() == this) {
            (void)inTabbing;
            (void)CallCycle(kEvent_DataChange);
        }
        return true;
    }
    // Refused: the typed text comes back whole and selected, and stays
    // typed while the object has the focus.
    if (entry != nullptr && entry->GetFocusedObject() == this) {
        VEntryFilterMask* mask = RetainEntryFilterMask();
        if (!VEntryFilterMask::IsMaskByCharacter(mask)) {
            SetEditedText(typed);
            DoSelectAll();
        }
        if (mask != nullptr)
            mask->Release();
        SetEditedTextDirty(true);
    } else {
        SetEditedTextDirty(false);
    }
    return false;
}

bool VFormObject_Control::_IsFieldEnterable() const
{
    saisierec* entry = GetZ();
    if (entry == nullptr)
        return false;
    // A criterion: texts, numbers, dates, times and Booleans take one.
    if (auto* criterion = dynamic_cast<VDataSource_field_qbe*>(GetDataSource())) {
        const uint8_t kind = criterion->GetFieldKind();
        return IsAlphaKind(kind) || kind == 1 || kind == 4 || kind == 6 || kind == 8 || kind == 9 || kind == 11 ||
               kind == 25;
    }
    // Variables and expressions: only fields have these rules.
    auto* field = dynamic_cast<VDataSource_field*>(GetDataSource());
    if (field == nullptr)
        return true;
    if (entry->IsDialogWindow()) {
        const auto* database = dynamic_cast<const V8ZDatabase_application*>(GetDatabase());
        if (database != nullptr && !database->AreFieldsEnterableInDialogs())
            return false;
    }
    // The fields of a record the data entry shows read-only are not edited.
    if (!entry->AllowsModification())
        return false;
    VDBTableContext* table = field->GetTableContext();
    VDB8ZTableProxy* proxy = table != nullptr ? table->GetTableProxy() : nullptr;
    if (proxy == nullptr || field->GetField() < 1)
        return false;
    // Nor those of a record loaded read-only (another process holds it, or
    // the table is read-only). Without a loaded record, as in a dialog, the
    // field is not read-only.
    if (table->IsCurrentRecordLoaded() && table->IsCurrentRecordReadOnly())
        return false;
    if (!IsFieldEnterable(proxy, field->GetField()))
        return false;
    // A field that may not be modified is still typed into on a record being
    // added, and on the records of the other tables the form shows.
    if (!IsFieldModifiable(proxy, field->GetField())) {
        const auto* runtime = dynamic_cast<const IObjectEntry*>(entry);
        const auto* form = dynamic_cast<const IObjectForm*>(entry);
        const VDB8ZTableProxy* main = runtime != nullptr && form != nullptr ? form->GetTable() : nullptr;
        const bool mainTable = main != nullptr && main->GetTableNumber() == table->GetTableNumber();
        if (mainTable && runtime->GetLoadedRecordNumber() != -3)
            return false;
    }
    const lienobj* record = GetActiveRecord();
    const saisieatt* attributes =
        record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    return attributes == nullptr || attributes->enterable != 0;
}

void VFormObject_Control::GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const { outKeys = {9, 13, 43}; }

int32_t VFormObject_Control::EightZJustToVMultiStyleTextEditJust(unsigned char inJustification)
{
    switch (inJustification) {
        case 9:
            return 2;
        case 11:
            return 3;
        default:
            return 1;
    }
}

namespace {

// The kinds of controls that take keys, and so the focus.
bool IsFocusableKind(uint8_t inKind)
{
    switch (inKind) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 10:
        case 11:
        case 13:
        case 18:
        case 19:
        case 20:
        case 21:
        case 23:
        case 25:
        case 28:
            return true;
        default:
            return false;
    }
}

// The kinds drawn as push buttons, radio buttons, check boxes or a ruler:
// the platform may keep the keyboard focus from them.
bool FocusDependsOnPlatform(uint8_t inKind, bool inInList)
{
    switch (inKind) {
        case 2:
        case 3:
        case 4:
        case 28:
            return true;
        case 13:
        case 18:
        case 19:
        case 20:
            return !inInList;
        default:
            return false;
    }
}

}   // namespace

bool VFormObject_Control::_HandlerLetsTakeFocus() const
{
    VIObj obj(*const_cast<VFormObject_Control*>(this));
    // Without a drawing handler (nothing drawn) nothing keeps the focus away.
    obj.fData = 1;
    obj.VITestFocus(GetLookHandler());
    return obj.fData != 0;
}

bool VFormObject_Control::DoIsFocusable(int32_t inMode) const
{
    saisierec* entry = GetZ();
    if (entry != nullptr && !entry->AllowsModification())
        return false;
    if (entry != nullptr && entry->IsQueryByExample())
        return dynamic_cast<VDataSource_field_qbe*>(GetDataSource()) != nullptr && _IsFieldEnterable() &&
               VFormObject_runtime::DoIsFocusable(inMode);
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return VFormObject_runtime::DoIsFocusable(inMode);
    const uint8_t kind = record->controlKind;
    if ((record->focusable == 0 && kind != 25) || (inMode == kFocusMode_Keyboard && record->clickFocus == 0))
        return false;
    if (!IsFocusableKind(kind) && !(kind == 26 && IsDropDown()))
        return false;
    if (IsDimmed())
        return false;
    return !FocusDependsOnPlatform(kind, false) || _HandlerLetsTakeFocus();
}

bool VFormObject_Control::DoIsFocusableInList(int32_t inMode, int32_t inRow) const
{
    (void)inRow;
    if (GetType() == 25)
        return true;
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return VFormObject_runtime::DoIsFocusableInList(inMode, inRow);
    if (record->focusable == 0 || (inMode == kFocusMode_Keyboard && record->clickFocus == 0))
        return false;
    switch (record->controlKind) {
        case 2:
        case 3:
        case 4:
        case 10:
        case 11:
        case 21:
        case 25:
        case 28:
            break;
        case 26:
            if (IsDropDown())
                break;
            return false;
        default:
            return false;
    }
    return !FocusDependsOnPlatform(record->controlKind, true) || _HandlerLetsTakeFocus();
}

bool VFormObject_Control::DoAcceptClic() const { return VFormObject_runtime::DoAcceptClic() && !IsDimmed(); }

bool VFormObject_Control::DoAcceptClicInList(int32_t inRow) const
{
    (void)inRow;
    if (GetType() == 25)
        return true;
    const lienobj* record = GetActiveRecord();
    if (record != nullptr && record->controlKind == kControlKind_Display)
        return false;
    if (auto* field = dynamic_cast<VDataSource_field*>(GetDataSource()); field != nullptr) {
        VDBTableContext* table = field->GetTableContext();
        return table != nullptr && IsFieldEnterable(table->GetTableProxy(), field->GetField()) &&
               IsFieldModifiable(table->GetTableProxy(), field->GetField());
    }
    return true;
}
