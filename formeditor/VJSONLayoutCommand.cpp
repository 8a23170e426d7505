// Values of the property list's commands, their mirror in the row's
// control object and their conversions.
#include "formeditor/detail/VJSONLayoutCommand.h"

#include <algorithm>
#include <cmath>

#include "database/V8ZDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "opening/VXliffLocalizationManager.h"
#include "formeditor/detail/VJSONLayoutProp.h"
#include "platform/core/VCSS.h"
#include "platform/core/VJSONValidator.h"
#include "platform/core/VValue.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VFont.h"
#include "toolbox/VArrayValue.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Carries the value of a property-list row between the form editor and the JSON object that
// describes the row's control. SetValue and its variants store the value and mirror it in the
// control, while UpdateValueWithJSON goes the other way and takes the user's entry back. Between
// them, a choice list translates a value into a label or a 1-based position, under three modes.
// The manager creates the commands from a description, attaches their controls, and then gives
// them shared lists; this order matters because the lists are copied into the attached controls.
const VString kJCValue("value");
// The list key decides how strict a row is. Under requiredList a value without a matching entry of
// the choice list sets fError; under choiceList the value is shown as it is or left out, and
// SetValue raises no error of its own.
const VString kJCRequiredList("requiredList");
const VString kJCChoiceList("choiceList");
// With the word "reference" here the control's value is the 1-based position of the entry;
// otherwise it is the entry's text.
const VString kJCSaveAs("saveAs");
const VString kJCValueType("valueType");

bool JCIs(const VString& inText, const char* inWord) { return inText.EqualToStringRaw(VString(inWord)); }

VString JCText(const VJSONObject* inObject, const VString& inKey)
{
    // A null object gives an empty text, so a later JCIs test against a word simply fails.
    VString text;
    if (inObject != nullptr)
        (void)inObject->GetPropertyAsString(inKey, text);
    return text;
}

VString JCValueText(const VJSONValue& inValue)
{
    VString text;
    inValue.GetString(text);
    return text;
}

// The lists' entries: display text (label), JSON value and number.
using JCEntries = std::vector<VChoiceListEx::Entry>;

const VChoiceListEx::Entry* JCEntry(const VChoiceListEx& inList, int inIndex)
{
    // Positions count from 1, and 0 is what the searches give for no match. The pointer leads into
    // the list's own entries and must not be kept past a change to them.
    const JCEntries& entries = inList.GetEntries();
    return inIndex >= 1 && size_t(inIndex) <= entries.size() ? &entries[size_t(inIndex) - 1] : nullptr;
}

VString JCDisplay(const VChoiceListEx& inList, int inIndex)
{
    const VChoiceListEx::Entry* entry = JCEntry(inList, inIndex);
    return entry != nullptr ? entry->fLabel : VString();
}

// A check box over a list of two words: off is the first, on the second.
bool JCOnOff(const VChoiceListEx* inList, int inMode)
{
    // Exactly two entries are needed, since SetValue reads position 2 as on and
    // UpdateValueWithJSON picks entry 0 or 1 from the box's state.
    return inList != nullptr && inMode == 2 && inList->GetCount() == 2;
}

}   // namespace

VJSONLayoutCommand::~VJSONLayoutCommand() { _DropLists(); }

// The assignment begins with _DropLists, so the list pointers and the ownership flag must have
// their starting values before the body runs.
VJSONLayoutCommand::VJSONLayoutCommand(const VJSONLayoutCommand& inOther) : VLayoutCommand(), fCommand(inOther.fCommand)
{
    *this = inOther;
}

VJSONLayoutCommand& VJSONLayoutCommand::operator=(const VJSONLayoutCommand& inOther)
{
    // Without this test a self-assignment would drop the command's own lists before copying them.
    if (this == &inOther)
        return *this;
    _DropLists();
    fCommand = inOther.fCommand;
    fName = inOther.fName;
    fValue = inOther.fValue;
    fDefault = inOther.fDefault;
    fError = inOther.fError;
    fRedraw = inOther.fRedraw;
    // A list owned by the other command is not taken over, as both destructors would then delete
    // it; the copy has no list until it is given one. A borrowed list is shared by pointer, and
    // the flag keeps the copy from deleting it.
    if (!inOther.fOwnsLists) {
        fPlainList = inOther.fPlainList;
        fChoiceList = inOther.fChoiceList;
        fOwnsLists = false;
    }
    fChoiceMode = inOther.fChoiceMode;
    fObjectDependent = inOther.fObjectDependent;
    fAutoSort = inOther.fAutoSort;
    fHandlerStatus = inOther.fHandlerStatus;
    fEnabled = inOther.fEnabled;
    fControlKind = inOther.fControlKind;
    fControlID = inOther.fControlID;
    fJSONValueKind = inOther.fJSONValueKind;
    // Both commands now hold the same control object, so a value mirrored by one is visible
    // through the other.
    fControl = inOther.fControl;
    fInverted = inOther.fInverted;
    fSyncCount = inOther.fSyncCount;
    return *this;
}

void VJSONLayoutCommand::_DropLists()
{
    // Most commands never own a list: nothing is deleted for them.
    if (fOwnsLists && (fPlainList != nullptr || fChoiceList != nullptr)) {
        delete fPlainList;
        delete fChoiceList;
    }
    fPlainList = nullptr;
    fChoiceList = nullptr;
    // With both pointers null the flag goes back to owning, so a list allocated next belongs to
    // the command without another step. Code that borrows a list must clear the flag after this
    // call, as _InitWithJSON does for a shared list.
    fOwnsLists = true;
}

int32_t VJSONLayoutCommand::GetValueKind() const
{
    // The numbers match those tested against fJSONValueKind: 1 for a boolean, 4 for a number, 10
    // for text. Null, undefined, arrays and objects give -1.
    if (fValue.IsBool())
        return 1;
    if (fValue.IsNumber())
        return 4;
    if (fValue.IsString())
        return 10;
    return -1;
}

bool VJSONLayoutCommand::GetBool() const { return fValue.IsBool() ? fValue.GetBool() : fValue.GetNumber() != 0; }

int32_t VJSONLayoutCommand::GetLong() const { return formeditor::ToLong(fValue.GetNumber()); }

VString VJSONLayoutCommand::GetString() const { return JCValueText(fValue); }

void VJSONLayoutCommand::SetValue(const VJSONLayoutProp& inSlot)
{
    // A row choosing among an object's words carries the number of the
    // entry whose word the object stores; a key neither the object nor its
    // type gives is the object's initial value, no fault.
    if (fChoiceList != nullptr && fChoiceMode == eChoiceList_Positions) {
        VJSONValue word;
        inSlot.GetKeyValue(word);
        // A key value that is no string counts as not found. If the slot has a key whose word is
        // not in the list, neither case applies and the code below handles it as an ordinary slot.
        const int index = word.IsString() ? fChoiceList->IndexFromJSONProp(word) : 0;
        if (index >= 1 || inSlot.IsUndefined()) {
            VJSONValue number;
            // The entry's fEnum is carried, not its position: a word found at position 3 with
            // fEnum 7 gives 7.
            if (index >= 1)
                number = VJSONValue(double(fChoiceList->GetEntries()[size_t(index) - 1].fEnum));
            else
                inSlot.Get(number);
            SetValue(number, false);
            fDefault = inSlot.IsDefault();
            return;
        }
    }
    // A slot in error shows what the file holds, not its converted value.
    VJSONValue value;
    if (inSlot.GetError() != 0)
        inSlot.GetKeyValue(value);
    else
        inSlot.Get(value);
    // The second argument marks the value as raw text, so a required list shows it unchanged and
    // flags it. The slot's error is added afterwards, because SetValue clears fError when there is
    // a control.
    SetValue(value, inSlot.GetError() != 0);
    fDefault = inSlot.IsDefault();
    if (fError == 0)
        fError = inSlot.GetError();
}

void VJSONLayoutCommand::UpdateDefaultValueState(const VJSONLayoutProp& inSlot) { fDefault = inSlot.IsDefault(); }

void VJSONLayoutCommand::SetValue(VValueSingle* inValue, unsigned char, RedrawMode)
{
    // This overload converts and stores the value and leaves the control, fRedraw and fError
    // alone. A null pointer gives a default-made value, while a VValueSingle that is null gives a
    // JSON null.
    if (inValue == nullptr) {
        fValue = VJSONValue();
        return;
    }
    switch (inValue->GetValueKind()) {
        case VK_BOOLEAN:
            fValue = VJSONValue::Bool(inValue->GetBoolean());
            break;
        case VK_BYTE:
        case VK_WORD:
        case VK_LONG:
        case VK_LONG8:
        case VK_REAL:
        case VK_FLOAT:
            fValue = VJSONValue(inValue->GetReal());
            break;
        default: {
            VString text;
            inValue->GetString(text);
            fValue = VJSONValue(text);
            break;
        }
    }
    if (inValue->IsNull())
        fValue = VJSONValue(JSON_null);
}

void VJSONLayoutCommand::SetValue(const VJSONValue& inValue, bool inRawText)
{
    fValue = inValue;
    fRedraw = true;
    // A command without a control just holds the value; fError then keeps its former state.
    if (!fControl)
        return;
    fError = 0;
    VJSONObject* control = fControl.Get();
    if (control->HasProperty(kJCRequiredList)) {
        const bool byReference = JCIs(JCText(control, kJCSaveAs), "reference");
        // For a plain list inValue is a position counted from 1: it is stored as it is for a
        // reference, or turned into the item's text.
        if (fPlainList != nullptr) {
            if (byReference) {
                (void)control->SetProperty(kJCValue, VJSONValue(inValue.GetNumber()));
            } else {
                VString item;
                fPlainList->GetString(item, formeditor::ToLong(inValue.GetNumber()));
                (void)control->SetPropertyAsString(kJCValue, item);
            }
            return;
        }
        if (fChoiceList == nullptr)
            return;
        const VChoiceListEx& list = *fChoiceList;
        int index = 0;
        // The mode says what the value stands for: an entry's fEnum, its JSON value, or its label.
        switch (fChoiceMode) {
            case eChoiceList_Positions:
                index = list.IndexFromBinaryProp(formeditor::ToLong(inValue.GetNumber()));
                break;
            case eChoiceList_Values:
                index = list.IndexFromJSONProp(inValue);
                break;
            default:
                index = list.IndexFromDisplayValue(JCValueText(inValue), true);
                break;
        }
        if (byReference) {
            (void)control->SetPropertyAsNumber(kJCValue, index);
            // The position is written even when it is 0, and fError then tells that no entry
            // matched.
            fError = index == 0 ? 1 : 0;
            return;
        }
        // Raw text comes from a slot in error and is shown as the file has it. The suggestion mode
        // is excepted, because there the value goes through the search below.
        if (inRawText && fChoiceMode != eChoiceList_Suggest) {
            (void)control->SetPropertyAsString(kJCValue, JCValueText(inValue));
            fError = 1;
            return;
        }
        // For a text control the suggestion is searched by its JSON value, which replaces the
        // search by label made above.
        if (fChoiceMode == eChoiceList_Suggest)
            index = list.IndexFromJSONProp(inValue);
        VString text = JCDisplay(list, index);
        if (index < 1) {
            fError = 1;
            // An object that refers to a value elsewhere and matches no entry has its reference
            // text shown instead of an empty one; the error stays set.
            const VJSONObject* reference = inValue.GetObject();
            if (fChoiceMode == eChoiceList_Values && reference != nullptr)
                (void)reference->GetPropertyAsString(VJSONPointerResolver::sRefPropertyName, text);
        }
        (void)control->SetPropertyAsString(kJCValue, text);
        return;
    }
    if (!control->HasProperty(kJCChoiceList)) {
        switch (fJSONValueKind) {
            case 1:
                // A check box over two words takes its state from the entry's position, and !=
                // with fInverted flips it. If the value is the fEnum of entry 2 the state is on,
                // giving 1, or 0 when fInverted is set. This test comes before the plain IsNumber
                // case, where an fEnum would merely be compared with 0.
                if (JCOnOff(fChoiceList, fChoiceMode) && inValue.IsNumber())
                    (void)control->SetPropertyAsNumber(
                        kJCValue,
                        ((fChoiceList->IndexFromBinaryProp(formeditor::ToLong(inValue.GetNumber())) == 2) != fInverted)
                            ? 1
                            : 0);
                else if (inValue.IsBool())
                    (void)control->SetPropertyAsNumber(kJCValue, (inValue.IsTrue() != fInverted) ? 1 : 0);
                else if (inValue.IsNumber())
                    (void)control->SetPropertyAsNumber(kJCValue, ((inValue.GetNumber() != 0) != fInverted) ? 1 : 0);
                break;
            case 4:
            case 6:
                if (fControlKind == FourCC("XCCH"))
                    UpdateColorChooserControl(JCValueText(inValue));
                else
                    (void)control->SetProperty(kJCValue, inValue);
                break;
            case 10:
                (void)control->SetProperty(kJCValue, inValue);
                break;
            default:
                break;
        }
        return;
    }
    const bool numeric = fJSONValueKind == 4 || fJSONValueKind == 6;
    const int index = fChoiceList == nullptr ? 0
                      : fChoiceMode == eChoiceList_Positions
                          ? fChoiceList->IndexFromBinaryProp(formeditor::ToLong(inValue.GetNumber()))
                      : fChoiceMode == eChoiceList_Values ? fChoiceList->IndexFromJSONProp(inValue)
                                                          : 0;
    if (fChoiceMode == eChoiceList_Suggest || fChoiceList == nullptr) {
        // A value one of the suggestions stands for shows as that
        // suggestion; any other as it is.
        const int shown =
            fChoiceList != nullptr && !inValue.IsUndefined() ? fChoiceList->IndexFromJSONProp(inValue) : 0;
        if (shown >= 1 && fJSONValueKind == 10)
            (void)control->SetPropertyAsString(kJCValue, JCDisplay(*fChoiceList, shown));
        else
            (void)control->SetProperty(kJCValue, inValue);
        return;
    }
    if (index >= 1) {
        const VString display = JCDisplay(*fChoiceList, index);
        // A numeric row receives a number and not a label: the value itself, or the label read as
        // a number when the value is of another type.
        if (fChoiceMode == eChoiceList_Values && numeric)
            (void)control->SetProperty(kJCValue, inValue.IsNumber() ? inValue : VJSONValue(double(display.GetLong())));
        else
            (void)control->SetPropertyAsString(kJCValue, display);
        return;
    }
    // An fEnum without an entry is still shown if it is a number; anything else leaves the
    // control's value as it was.
    if (fChoiceMode == eChoiceList_Positions) {
        if (inValue.IsNumber())
            (void)control->SetProperty(kJCValue, numeric ? inValue : VJSONValue(JCValueText(inValue)));
        return;
    }
    if (numeric)
        (void)control->SetProperty(
            kJCValue, inValue.IsNumber() ? inValue : VJSONValue(double(formeditor::ToLong(inValue.GetNumber()))));
    else if (fJSONValueKind == 10)
        (void)control->SetProperty(kJCValue, inValue.IsString() ? inValue : VJSONValue(JCValueText(inValue)));
}

void VJSONLayoutCommand::SetBool(bool inValue, bool)
{
    fValue = VJSONValue::Bool(inValue);
    fRedraw = true;
    fError = 0;
    // The mirrored box state is the value flipped by fInverted: true with fInverted set gives 0.
    if (fControl && fJSONValueKind == 1)
        (void)fControl->SetPropertyAsNumber(kJCValue, (inValue != fInverted) ? 1 : 0);
}

void VJSONLayoutCommand::SetLong(int32_t inValue, bool)
{
    fValue = VJSONValue(double(inValue));
    fRedraw = true;
    fError = 0;
    if (!fControl)
        return;
    // The box counts as on for the value 1, and fInverted turns the result round. The colour
    // control is left out below because its value is written by UpdateColorChooserControl.
    if (fJSONValueKind == 1)
        (void)fControl->SetPropertyAsNumber(kJCValue, ((inValue == 1) != fInverted) ? 1 : 0);
    else if ((fJSONValueKind == 4 || fJSONValueKind == 6) && fControlKind != FourCC("XCCH"))
        (void)fControl->SetPropertyAsNumber(kJCValue, inValue);
}

void VJSONLayoutCommand::SetString(const VString& inValue, bool)
{
    fRedraw = true;
    if (fPlainList != nullptr) {
        fValue = VJSONValue(inValue);
        fError = 0;
        if (!fControl)
            return;
        if (fControl->HasProperty(kJCRequiredList)) {
            const VIndex index = fPlainList->FindString(inValue);
            // A text the list does not hold stays in fValue, while the control keeps its former
            // value.
            if (index != 0) {
                if (JCIs(JCText(fControl.Get(), kJCSaveAs), "reference"))
                    (void)fControl->SetPropertyAsNumber(kJCValue, index);
                else
                    (void)fControl->SetPropertyAsString(kJCValue, inValue);
            }
        } else if (fControl->HasProperty(kJCChoiceList)) {
            (void)fControl->SetPropertyAsString(kJCValue, inValue);
        }
        return;
    }
    // With a choice list the text goes through SetValue, which searches it as the mode asks and
    // mirrors the entry.
    if (fChoiceList != nullptr) {
        SetValue(VJSONValue(inValue), false);
        return;
    }
    fValue = VJSONValue(inValue);
    fError = 0;
    if (fControl && fControlKind == FourCC("XCCH")) {
        UpdateColorChooserControl(inValue);
        return;
    }
    if (fControl && fJSONValueKind == 10)
        (void)fControl->SetPropertyAsString(kJCValue, inValue);
}

void VJSONLayoutCommand::SetNull(bool)
{
    if (fValue.IsNull())
        return;
    fValue = VJSONValue(JSON_null);
    fRedraw = true;
    if (!fControl)
        return;
    // A null check box gets 2, a state apart from the 0 and 1 that SetBool and SetLong write.
    if (fJSONValueKind == 1)
        (void)fControl->SetPropertyAsNumber(kJCValue, 2);
    else if (fJSONValueKind == 4 || fJSONValueKind == 6)
        (void)fControl->SetProperty(kJCValue, VJSONValue(JSON_null));
    else if (fJSONValueKind == 10)
        (void)fControl->SetPropertyAsString(kJCValue, VString());
}

void VJSONLayoutCommand::UpdateColorChooserControl(const VString& inCSS)
{
    // The css_color key keeps the CSS text, and the value key what the control displays: a
    // localized label, the word itself or the colour as a number. UpdateValueWithJSON reads
    // css_color back, so the two keys have to be written together.
    if (!fControl || fControlKind != FourCC("XCCH"))
        return;
    (void)fControl->SetPropertyAsString(VString("css_color"), inCSS);
    VString text;
    if (JCIs(inCSS, "automatic")) {
        Localize8ZString(402, 1, text);
        (void)fControl->SetPropertyAsString(kJCValue, text);
    } else if (JCIs(inCSS, "transparent")) {
        Localize8ZString("PL_none", text);
        (void)fControl->SetPropertyAsString(kJCValue, text);
    } else if (JCIs(inCSS, "colorPicker")) {
        (void)fControl->SetPropertyAsString(kJCValue, inCSS);
    } else {
        uint32_t argb = 0;
        (void)VCSSUtil::ParseColor(inCSS, argb);
        (void)fControl->SetPropertyAsNumber(kJCValue, double(argb));
    }
}

// ---- Choice lists

void VJSONLayoutCommand::SetChoiceListEx(VChoiceListEx* inList, eChoiceListExMode inMode, bool inNotOwned,
                                         bool inObjectDependent)
{
    // The plain list goes too (the one ownership flag then names the new
    // list's): kept, it was lost when the same choice list came again.
    if (inList != fChoiceList)
        _DropLists();
    else if (fOwnsLists)
        delete fPlainList;
    fPlainList = nullptr;
    // No list has -1 entries, so ChoiceListExNeedsSync asks for a synchronisation until the list
    // has been copied into a control.
    fSyncCount = -1;
    fChoiceList = inList;
    fChoiceMode = inMode;
    fOwnsLists = !inNotOwned;
    fObjectDependent = inObjectDependent;
    SynchronizeChoiceListEx();
}

VChoiceListEx* VJSONLayoutCommand::GetChoiceListEx(bool* outObjectDependent) const
{
    if (outObjectDependent != nullptr)
        *outObjectDependent = fChoiceList != nullptr && fObjectDependent;
    return fChoiceList;
}

bool VJSONLayoutCommand::FindValueInChoiceListEx(const VJSONValue& inValue, int* outIndex) const
{
    const int index = fChoiceList != nullptr ? fChoiceList->IndexFromJSONProp(inValue) : 0;
    if (outIndex != nullptr)
        *outIndex = index;
    return index >= 1;
}

bool VJSONLayoutCommand::FindValueInChoiceListEx(const VString* inDisplay, VString& outText, int32_t& outBinary) const
{
    if (fChoiceList == nullptr)
        return false;
    // Looks the label up and gives back both forms of its entry, the JSON value as text and the
    // number. On a failed search the caller's variables keep their values.
    auto byDisplay = [&](const VString& inText) {
        VJSONValue json;
        int binary = 0;
        if (!fChoiceList->FindDisplayValue(inText, json, binary, true))
            return false;
        json.GetString(outText);
        outBinary = binary;
        return true;
    };
    if (inDisplay != nullptr)
        return byDisplay(*inDisplay);
    VString own;
    fValue.GetString(own);
    // Without inDisplay the command's own value is searched, as a label, a JSON value or an fEnum
    // according to the mode.
    switch (fChoiceMode) {
        case eChoiceList_Suggest:
            return byDisplay(own);
        case eChoiceList_Values: {
            int binary = 0;
            if (!fChoiceList->BinaryPropFromJSONProp(fValue, binary))
                return false;
            outBinary = binary;
            outText = own;
            return true;
        }
        case eChoiceList_Positions: {
            const int32_t position = fValue.IsNumber() ? int32_t(fValue.GetNumber()) : own.GetLong();
            VJSONValue json;
            if (!fChoiceList->JSONPropFromBinaryProp(position, json))
                return false;
            outBinary = position;
            json.GetString(outText);
            return true;
        }
    }
    return false;
}

void VJSONLayoutCommand::SetChoiceList(VArrayValue* inList, unsigned char inNotOwned)
{
    // If the same list comes again, _DropLists could delete the very list being set; so in that
    // case just the other list is deleted, and that when it is owned.
    if (inList != fPlainList)
        _DropLists();
    else if (fOwnsLists)
        delete fChoiceList;
    fChoiceList = nullptr;
    fPlainList = inList;
    fOwnsLists = inNotOwned == 0;
    SynchronizeChoiceList();
}

void VJSONLayoutCommand::SynchronizeChoiceList()
{
    if (!fControl)
        return;
    const VString& key = fControl->HasProperty(kJCRequiredList) ? kJCRequiredList : kJCChoiceList;
    // The array is refilled in place inside the control. A key that is missing or still holds a
    // list's name gives no array, and nothing is done.
    VJSONArray* array = fControl->GetProperty(key).GetArray();
    if (array == nullptr)
        return;
    array->Clear();
    if (fPlainList != nullptr) {
        for (VIndex i = 1; i <= fPlainList->GetCount(); ++i) {
            VString item;
            fPlainList->GetString(item, i);
            (void)array->Push(VJSONValue(item));
        }
        return;
    }
    if (fChoiceList == nullptr) {
        fSyncCount = -1;
        return;
    }
    // A list of numbers shows them as numbers; a row that keeps the place
    // of its choice shows the entries' labels.
    const bool numeric =
        (fJSONValueKind == 4 || fJSONValueKind == 6) && !JCIs(JCText(fControl.Get(), kJCSaveAs), "reference");
    for (const VChoiceListEx::Entry& entry : fChoiceList->GetEntries())
        (void)array->Push(numeric ? VJSONValue(double(entry.fLabel.GetLong())) : VJSONValue(entry.fLabel));
    fSyncCount = int32_t(fChoiceList->GetEntries().size());
}

void VJSONLayoutCommand::SynchronizeChoiceListEx()
{
    if (!fControl)
        return;
    const VString& key = fControl->HasProperty(kJCRequiredList) ? kJCRequiredList : kJCChoiceList;
    VJSONArray* array = fControl->GetProperty(key).GetArray();
    if (array == nullptr)
        return;
    array->Clear();
    if (fChoiceList == nullptr)
        return;
    for (const VChoiceListEx::Entry& entry : fChoiceList->GetEntries())
        (void)array->Push(VJSONValue(entry.fLabel));
    fSyncCount = int32_t(fChoiceList->GetEntries().size());
}

bool VJSONLayoutCommand::ChoiceListExNeedsSync() const
{
    // The counts alone are compared, so after a change that keeps the number of entries the caller
    // has to synchronise itself.
    return fChoiceList != nullptr && int32_t(fChoiceList->GetEntries().size()) != fSyncCount;
}

void VJSONLayoutCommand::SetChoiceListCurrent(int32_t inIndex)
{
    if (!fControl)
        return;
    // A required list takes the position as given; a free list takes the entry's content,
    // converted to the row's value kind. fValue is not changed here; UpdateValueWithJSON brings
    // the control's value into it.
    if (fControl->HasProperty(kJCRequiredList)) {
        (void)fControl->SetPropertyAsNumber(kJCValue, inIndex);
        return;
    }
    if (!fControl->HasProperty(kJCChoiceList))
        return;
    VString item;
    if (fPlainList != nullptr && inIndex >= 1 && inIndex <= fPlainList->GetCount())
        fPlainList->GetString(item, inIndex);
    else if (fChoiceList != nullptr && JCEntry(*fChoiceList, inIndex) != nullptr)
        item = JCDisplay(*fChoiceList, inIndex);
    else
        return;
    if (fJSONValueKind == 4)
        (void)fControl->SetPropertyAsNumber(kJCValue, item.GetLong());
    else if (fJSONValueKind == 6)
        (void)fControl->SetPropertyAsNumber(kJCValue, item.GetReal());
    else if (fJSONValueKind == 10)
        (void)fControl->SetPropertyAsString(kJCValue, item);
}

int32_t VJSONLayoutCommand::GetChoiceListCurrent() const
{
    double number = 0;
    if (!fControl || !fControl->HasProperty(kJCRequiredList))
        return -1;
    // A row without a required list gives -1 too, so 0 remains the sign of a position that matched
    // nothing.
    return fControl->GetPropertyAsNumber(kJCValue, number) ? formeditor::ToLong(number) : -1;
}

void VJSONLayoutCommand::SetValueFromChoiceList(int32_t inIndex, RedrawMode)
{
    if (!fControl || !fControl->HasProperty(kJCSaveAs))
        return;
    VString item;
    if (fPlainList != nullptr)
        fPlainList->GetString(item, inIndex);
    else if (fChoiceList != nullptr)
        item = JCDisplay(*fChoiceList, inIndex);
    else
        return;
    // fValue receives the label in both cases; saveAs just decides whether the control gets the
    // position or the label.
    fValue = VJSONValue(item);
    fError = 0;
    if (JCIs(JCText(fControl.Get(), kJCSaveAs), "reference"))
        (void)fControl->SetPropertyAsNumber(kJCValue, inIndex);
    else
        (void)fControl->SetPropertyAsString(kJCValue, item);
}

void VJSONLayoutCommand::SetValueFromChoiceListBinaryValue(int inValue, bool inRedraw)
{
    if (!fControl || fChoiceList == nullptr || !fControl->HasProperty(kJCSaveAs)) {
        // Without a row control the value is the number itself.
        SetLong(inValue, inRedraw);
        return;
    }
    const int index = fChoiceList->IndexFromBinaryProp(inValue);
    // A number without an entry empties the value and the text. SetValueFromChoiceListJSONValue
    // differs: it leaves everything as it was when nothing matches.
    const VString item = index > 0 ? JCDisplay(*fChoiceList, index) : VString();
    fValue = VJSONValue(item);
    fError = 0;
    if (JCIs(JCText(fControl.Get(), kJCSaveAs), "reference"))
        (void)fControl->SetPropertyAsNumber(kJCValue, index);
    else
        (void)fControl->SetPropertyAsString(kJCValue, item);
}

void VJSONLayoutCommand::SetValueFromChoiceListJSONValue(const VJSONValue& inValue, bool)
{
    if (!fControl || fChoiceList == nullptr || !fControl->HasProperty(kJCSaveAs))
        return;
    const int index = fChoiceList->IndexFromJSONProp(inValue);
    if (index <= 0)
        return;
    const VString item = JCDisplay(*fChoiceList, index);
    fValue = VJSONValue(item);
    fError = 0;
    if (JCIs(JCText(fControl.Get(), kJCSaveAs), "reference"))
        (void)fControl->SetPropertyAsNumber(kJCValue, index);
    else
        (void)fControl->SetPropertyAsString(kJCValue, item);
}

int32_t VJSONLayoutCommand::FindValueInChoiceList(const VValueSingle* inValue) const
{
    // The result is a position counted from 1, or 0 for a null value, no list or no match; a plain
    // list is asked first.
    if (inValue == nullptr)
        return 0;
    VString text;
    inValue->GetString(text);
    if (fPlainList != nullptr)
        return int32_t(fPlainList->FindString(text));
    if (fChoiceList != nullptr)
        return fChoiceList->IndexFromDisplayValue(text, true);
    return 0;
}

// ---- The row control

int32_t VJSONLayoutCommand::GetSubCommandID() const { return layoutcommand_SubCommandID(fControl.Get()); }

void VJSONLayoutCommand::Attach_JSONObject(VJSONObject* inObject)
{
    if (inObject != fControl.Get())
        fControl = VRefPtr<VJSONObject>(inObject);
    // The kind must be known before _InitWithJSON, which picks the start value by it and calls
    // SynchronizeChoiceList, where it decides between numbers and labels.
    fJSONValueKind = layoutcommand_ControlValueKind(fControl.Get());
    if (fControl)
        _InitWithJSON();
}

void VJSONLayoutCommand::_InitWithJSON()
{
    VJSONObject* control = fControl.Get();
    const VString* key = control->HasProperty(kJCRequiredList) ? &kJCRequiredList
                         : control->HasProperty(kJCChoiceList) ? &kJCChoiceList
                                                               : nullptr;
    const VJSONValue entry = key != nullptr ? control->GetProperty(*key) : VJSONValue();
    VString name;
    // The list key may hold the name of a shared list, or the items themselves. A name is saved
    // and replaced by an empty array, because the synchronisation functions fill an array found
    // under that key.
    if (entry.IsString()) {
        name = *entry.GetStringPtr();
        VRefPtr<VJSONArray> empty = AdoptRef(new VJSONArray());
        (void)control->SetProperty(*key, VJSONValue(empty.Get()));
    } else if (VJSONArray* array = entry.GetArray()) {
        // This also sets the flag to owning, so the lists allocated below are deleted with the
        // command.
        _DropLists();
        bool autoSort = false;
        if (control->GetPropertyAsBool(VString("autoSort"), autoSort))
            fAutoSort = autoSort;
        fError = 0;
        bool fontList = false;
        const VString type = JCText(control, kJCValueType);
        // A font list replaces whatever items the array holds by the names the font manager gives.
        if (control->GetPropertyAsBool(VString("fontList"), fontList) && fontList) {
            std::vector<VString> fonts;
            VFontMgr::GetFontFullNameList(fonts);
            auto list = new VArrayString();
            array->Clear();
            for (const VString& font : fonts) {
                list->AppendValue(font);
                (void)array->Push(VJSONValue(font));
            }
            fPlainList = list;
            fValue = VJSONValue(VString());
        } else if (JCIs(type, "text")) {
            auto list = new VArrayString();
            for (size_t i = 0; i < array->GetCount(); ++i)
                list->AppendValue(JCValueText(array->GetAt(i)));
            // After sorting, the items are written back into the control's array, so a position
            // means the same item in both. The list counts from 1 and the array from 0, hence i -
            // 1.
            if (fAutoSort) {
                list->Sort(true);
                for (VIndex i = 1; i <= list->GetCount(); ++i)
                    (void)array->SetAt(size_t(i - 1), VJSONValue(list->GetNth(i)));
            }
            fPlainList = list;
            fValue = VJSONValue(VString());
        } else if (JCIs(type, "integer")) {
            auto list = new VArrayLong();
            for (size_t i = 0; i < array->GetCount(); ++i)
                list->AppendValue(formeditor::ToLong(array->GetAt(i).GetNumber()));
            if (fAutoSort) {
                list->Sort(true);
                for (VIndex i = 1; i <= list->GetCount(); ++i)
                    (void)array->SetAt(size_t(i - 1), VJSONValue(double(list->GetNth(i))));
            }
            fPlainList = list;
            fValue = VJSONValue(0.0);
        }
        return;
    }
    fError = 0;
    if (name.IsEmpty()) {
        // Without a list the start value follows the kind; kinds not named here keep the value
        // they have.
        switch (fJSONValueKind) {
            case 0:
                fValue = VJSONValue(JSON_null);
                break;
            case 1: {
                bool inverted = false;
                if (control->GetPropertyAsBool(VString("inverted"), inverted))
                    fInverted = inverted;
                fValue = VJSONValue::Bool(false);
                break;
            }
            case 4:
                fValue = VJSONValue(0.0);
                break;
            case 10:
                fValue = VJSONValue(VString());
                break;
            default:
                break;
        }
        return;
    }
    VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get();
    // If the shared list is not found, the control keeps the empty array set above and the command
    // keeps its value and lists.
    VChoiceListEx* shared = editors != nullptr ? editors->GetGlobals().GetChoiceListEx(name) : nullptr;
    if (shared == nullptr)
        return;
    _DropLists();
    fChoiceList = shared;
    fOwnsLists = false;
    if (fAutoSort) {
        // The sorted copy is put back into the shared list, so its new order holds for other
        // commands that borrow it too. The stable sort keeps entries with equal labels in their
        // former order. Sorting must precede SynchronizeChoiceList, which copies the order into
        // the control.
        std::vector<VChoiceListEx::Entry> entries = shared->GetEntries();
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return detail::ArrayValueLess(a.fLabel, b.fLabel); });
        shared->SetEntries(std::move(entries));
    }
    SynchronizeChoiceList();
    const VString mode = JCText(control, VString("choiceListMode"));
    // A missing or unknown word gives the suggestion mode, in which a text outside the list is
    // accepted.
    fChoiceMode = JCIs(mode, "value")  ? eChoiceList_Values
                  : JCIs(mode, "enum") ? eChoiceList_Positions
                                       : eChoiceList_Suggest;
    const VString type = JCText(control, kJCValueType);
    if (JCIs(type, "integer"))
        fValue = VJSONValue(0.0);
    else if (JCIs(type, "text"))
        fValue = VJSONValue(VString());
}

void VJSONLayoutCommand::UpdateValueWithJSON(VJSONObject* inSource)
{
    // Takes the entry back from the control into fValue, reversing SetValue. inSource is just
    // tested for null, and that for rows with a list; the data is read from the control.
    VJSONObject* control = fControl.Get();
    if (control == nullptr)
        return;
    const VJSONValue value = control->GetProperty(kJCValue);
    const VString type = JCText(control, kJCValueType);
    if (control->HasProperty(kJCRequiredList)) {
        if (inSource == nullptr || !control->HasProperty(kJCSaveAs))
            return;
        const VString saveAs = JCText(control, kJCSaveAs);
        if (JCIs(saveAs, "reference")) {
            if (!value.IsNumber())
                return;
            const int index = formeditor::ToLong(value.GetNumber());
            // A place that names no entry leaves the value as it is.
            if (fPlainList != nullptr) {
                if (index < 1 || index > fPlainList->GetCount())
                    return;
                VString item;
                fPlainList->GetString(item, index);
                fValue = VJSONValue(item);
            } else if (fChoiceList != nullptr) {
                const VChoiceListEx::Entry* entry = JCEntry(*fChoiceList, index);
                if (entry == nullptr)
                    return;
                // The position is translated by mode: if entry 2 has fEnum 7, position 2 gives 7,
                // the entry's JSON value, or its label.
                if (fChoiceMode == eChoiceList_Positions)
                    fValue = VJSONValue(double(entry->fEnum));
                else if (fChoiceMode == eChoiceList_Values)
                    fValue = entry->fValue;
                else
                    fValue = VJSONValue(JCDisplay(*fChoiceList, index));
            }
            fError = 0;
            return;
        }
        // A number is turned into text, since the search below goes by label. A value whose type
        // does not fit valueType leaves fValue as it was.
        VString text;
        if (JCIs(type, "integer") && value.IsNumber())
            text.AppendLong(formeditor::ToLong(value.GetNumber()));
        else if (JCIs(type, "text") && value.IsString())
            text = *value.GetStringPtr();
        else
            return;
        if (fPlainList != nullptr || fChoiceList == nullptr) {
            fValue = VJSONValue(text);
            fError = 0;
            return;
        }
        const VChoiceListEx::Entry* entry = JCEntry(*fChoiceList, fChoiceList->IndexFromDisplayValue(text, true));
        // In the first two modes a text that matches no entry changes neither fValue nor fError;
        // the suggestion mode keeps it as typed.
        if (fChoiceMode == eChoiceList_Positions && entry != nullptr) {
            fValue = VJSONValue(double(entry->fEnum));
            fError = 0;
        } else if (fChoiceMode == eChoiceList_Values && entry != nullptr) {
            fValue = entry->fValue;
            fError = 0;
        } else if (fChoiceMode == eChoiceList_Suggest) {
            fValue = VJSONValue(text);
            fError = 0;
        }
        return;
    }
    if (control->HasProperty(kJCChoiceList)) {
        if (inSource == nullptr || !control->HasProperty(kJCValueType))
            return;
        if (JCIs(type, "integer") && value.IsNumber()) {
            fValue = value;
        } else if (JCIs(type, "text") && value.IsString()) {
            const VChoiceListEx::Entry* entry =
                fChoiceList != nullptr
                    ? JCEntry(*fChoiceList, fChoiceList->IndexFromDisplayValue(*value.GetStringPtr(), true))
                    : nullptr;
            // A suggestion chosen stands for its value (a standard
            // action's name, "|" and a filter's name), not for the label
            // the user read; a text typed is kept as it is.
            if (entry != nullptr && fChoiceMode == eChoiceList_Suggest)
                fValue = entry->fValue.IsString() ? entry->fValue : value;
            else if (entry != nullptr)
                fValue = fChoiceMode == eChoiceList_Values ? entry->fValue : VJSONValue(double(entry->fEnum));
            else
                fValue = value;
        }
        fError = 0;
        return;
    }
    switch (fJSONValueKind) {
        case 0:
            fValue = VJSONValue(JSON_null);
            break;
        case 1:
            // The state is flipped back by fInverted. A box at 1 gives the second entry's fEnum,
            // or the first one's when fInverted is set, which matches how SetValue filled the box.
            if (value.IsNumber() && JCOnOff(fChoiceList, fChoiceMode))
                fValue =
                    VJSONValue(double(fChoiceList->GetEntries()[(value.GetNumber() == 1) != fInverted ? 1 : 0].fEnum));
            else if (value.IsNumber())
                fValue = VJSONValue::Bool((value.GetNumber() == 1) != fInverted);
            break;
        case 4:
            // The value key of a colour control holds a label or a number for display, so the CSS
            // text is taken from css_color.
            if (fControlKind == FourCC("XCCH"))
                fValue = VJSONValue(JCText(control, VString("css_color")));
            else
                fValue = VJSONValue(double(formeditor::ToLong(value.GetNumber())));
            break;
        case 6:
            fValue = VJSONValue(double(formeditor::ToLong(value.GetNumber())));
            break;
        case 10:
            if (value.IsString())
                fValue = value;
            break;
        default:
            break;
    }
    fError = 0;
}

// ---- The manager

VJSONLayoutCommandMgr::VJSONLayoutCommandMgr(int16_t) {}

VJSONLayoutCommandMgr::~VJSONLayoutCommandMgr()
{
    // fTable holds the registered commands along with the fillers, so deleting the contents of
    // both vectors would delete commands twice. fRegistered is used when no table was built.
    for (VJSONLayoutCommand* command : fTable)
        delete command;
    if (fTable.empty())
        for (VJSONLayoutCommand* command : fRegistered)
            delete command;
}

VJSONLayoutCommandMgr* VJSONLayoutCommandMgr::Create(V8ZDatabase* inDatabase, const VJSONValue* inDescription,
                                                     LayoutEditor_Globals_JSONForm* inGlobals)
{
    VPropListErrorLogger log;
    auto* manager = new VJSONLayoutCommandMgr();
    std::unique_ptr<PropListControlMap> map = PropList_InitControlsDefinition(inDescription, inDatabase, log);
    // The steps depend on each other: InitFromJSON creates the commands, PropList_AttachControl
    // gives them controls, and BuildCommandValue then sets lists that are mirrored in these
    // controls.
    const bool read = manager->InitFromJSON(inDescription, nullptr, inDatabase);
    if (map != nullptr && read) {
        V8ZLocalizationManager* localization = inDatabase != nullptr ? inDatabase->GetLocalizationManager() : nullptr;
        PropList_AttachControl(*manager, *map,
                               localization != nullptr ? localization : GetApplicationLocalizationManager(), log);
    }
    if (inGlobals != nullptr)
        manager->BuildCommandValue(*inGlobals);
    // The manager is returned even if the description could not be read, and passes to the caller.
    return manager;
}

VJSONLayoutCommandMgr* VJSONLayoutCommandMgr::Create(V8ZDatabase* inDatabase, bool inBuildValues)
{
    VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get();
    // Used as an empty description when there is no editor manager, so a command manager is
    // returned in that case too.
    const VJSONValue none;
    return Create(inDatabase, editors != nullptr ? &editors->GetPropertyListDescription() : &none,
                  inBuildValues && editors != nullptr ? &editors->GetGlobals() : nullptr);
}

bool VJSONLayoutCommandMgr::InitFromJSON(const VJSONValue* inDescription, std::vector<VLayoutPropertyTheme*>* ioThemes,
                                         V8ZDatabase* inDatabase)
{
    const bool read = PropList_ReadThems(inDescription, ioThemes, inDatabase, fLog, fSynonyms, fHighest,
                                         [this](int32_t inID, const VString& inName, uint32_t inKind,
                                                int32_t inControlID, bool* outExisted) -> VLayoutCommand* {
                                             // An ID that comes again gets the command already
                                             // registered, so there is one command for an ID.
                                             for (VJSONLayoutCommand* command : fRegistered)
                                                 if (command->GetCommand() == inID) {
                                                     *outExisted = true;
                                                     return command;
                                                 }
                                             auto* command = new VJSONLayoutCommand(inID, inName, inKind, inControlID);
                                             fRegistered.push_back(command);
                                             return command;
                                         });
    if (!fRegistered.empty()) {
        // The table is indexed by command ID: with a highest ID of 592 it has 593 places, 0 to
        // 592.
        fTable.assign(size_t(fHighest) + 1, nullptr);
        for (VJSONLayoutCommand* command : fRegistered)
            fTable[size_t(command->GetCommand())] = command;
        // IDs that nothing registered get a filler command, so a lookup within the range finds a
        // command. CopyCommandsNames recognises the fillers by the name "fake" and leaves them
        // out.
        for (size_t i = 0; i < fTable.size(); ++i)
            if (fTable[i] == nullptr)
                fTable[i] = new VJSONLayoutCommand(int32_t(i), VString("fake"), FourCC("XBUT"), 2000);
    }
    if (fLog.fEnabled)
        PropList_CheckObjects(inDescription, *this, fLog);
    return read;
}

void VJSONLayoutCommandMgr::BuildCommandValue(LayoutEditor_Globals_JSONForm& inGlobals)
{
    struct SharedList {
        const char* fName;
        std::vector<int32_t> fCommands;
        VJSONLayoutCommand::eChoiceListExMode fMode;
    };
    using Mode = VJSONLayoutCommand::eChoiceListExMode;
    // Each row ties one shared list to the commands that use it and to the mode of their values;
    // the "scrollbar" list, for instance, serves 537 and 538.
    static const SharedList kLists[] = {
        {"textFormat", {170}, Mode(1)},
        {"numberFormat", {171}, Mode(1)},
        {"OP_DragDrop", {249, 250}, Mode(2)},
        {"fontFamilly_2", {231}, Mode(1)},
        {"textAngle", {592}, Mode(2)},
        {"action", {614}, Mode(0)},
        {"scrollbar", {537, 538}, Mode(2)},
        {"object_sizing", {216, 217}, Mode(2)},
        {"OP_FontSize", {232}, Mode(1)},
        {"OP_EntryFilter", {273}, Mode(1)},
        {"EnumList", {277, 278, 279}, Mode(1)},
        {"EnumListEmbedded", {630}, Mode(1)},
        {"OP_FormSizing", {150}, Mode(2)},
        {"Listbox::column::dataSourceTypeHint", {512}, Mode(2)},
        {"picture::pictureFormat", {350}, Mode(1)},
        // The tables of the project, the inherited form's table and form;
        // the subform's table and forms of its table.
        {LayoutEditor_Globals_JSONForm::kTablesList, {526, 240}, Mode(1)},
        {LayoutEditor_Globals_JSONForm::kBaseFormTables, {110}, Mode(1)},
        {LayoutEditor_Globals_JSONForm::kBaseForms, {111}, Mode(1)},
        {LayoutEditor_Globals_JSONForm::kSubformTables, {340}, Mode(1)},
        {LayoutEditor_Globals_JSONForm::kSubformDetailForms, {341}, Mode(1)},
        {LayoutEditor_Globals_JSONForm::kSubformListForms, {342, 595}, Mode(1)},
    };
    for (const SharedList& shared : kLists) {
        // A list or a command that does not exist is passed over. The lists are borrowed (the true
        // argument), since several commands may point to one and a delete by one would break the
        // others.
        VChoiceListEx* list = inGlobals.GetChoiceListEx(VString(shared.fName));
        for (int32_t id : shared.fCommands)
            if (VJSONLayoutCommand* command = FindJSONCommand(id); command != nullptr && list != nullptr)
                command->SetChoiceListEx(list, shared.fMode, true, false);
    }
    // The access groups (the manager's own copy of the shared names).
    static VArrayString sPrivileges;
    // The array is static because the commands borrow it: it has to outlive the managers whose
    // commands point to it.
    PropertiesDelegate_FillPrivilegesArray(sPrivileges);
    for (int32_t id : {103, 104})
        if (VJSONLayoutCommand* command = FindJSONCommand(id))
            command->SetChoiceList(&sPrivileges, true);
    // Their lists come later from the widgets.
    if (VJSONLayoutCommand* command = FindJSONCommand(176))
        command->SetChoiceListEx(command->GetChoiceListEx(nullptr), VJSONLayoutCommand::eChoiceList_Values, true,
                                 false);
    // Giving the command its own list back does not drop it, as SetChoiceListEx compares the
    // pointers; what changes is the mode, and the list then counts as borrowed.
    if (VJSONLayoutCommand* command = FindJSONCommand(441))
        command->SetChoiceListEx(command->GetChoiceListEx(nullptr), VJSONLayoutCommand::eChoiceList_Positions, true,
                                 false);
}

VJSONLayoutCommand* VJSONLayoutCommandMgr::FindJSONCommand(int32_t inID) const
{
    // The table size is tested as well as fHighest, because the table is empty when no command was
    // registered.
    if (inID < 0 || inID > fHighest || size_t(inID) >= fTable.size())
        return nullptr;
    return fTable[size_t(inID)];
}

bool VJSONLayoutCommandMgr::FindCommand(int32_t inID, VLayoutCommand** outCommand) const
{
    VLayoutCommand* command = FindJSONCommand(inID);
    if (outCommand != nullptr)
        *outCommand = command;
    return command != nullptr;
}

VLayoutCommand* VJSONLayoutCommandMgr::GetNthCommand(int32_t inIndex)
{
    // The index counts from 0 in order of registration, not by command ID, and does not reach the
    // fillers.
    return inIndex >= 0 && size_t(inIndex) < fRegistered.size() ? fRegistered[size_t(inIndex)] : nullptr;
}

void VJSONLayoutCommandMgr::ResetCommandStatus(int32_t inStatus)
{
    // The fillers are outside fRegistered and keep the status they have.
    for (VJSONLayoutCommand* command : fRegistered)
        command->SetHandlerStatus(inStatus);
}

void VJSONLayoutCommandMgr::SetCommandStatus(int32_t inID, int32_t inStatus)
{
    if (VJSONLayoutCommand* command = FindJSONCommand(inID))
        command->SetHandlerStatus(inStatus);
}

int32_t VJSONLayoutCommandMgr::GetCommandStatus(int32_t inID) const
{
    const VJSONLayoutCommand* command = FindJSONCommand(inID);
    // An ID outside the table reports PropNeverHandled; a filler's ID reports the filler's own
    // status.
    return command != nullptr ? command->GetHandlerStatus() : PropNeverHandled;
}

int32_t VJSONLayoutCommandMgr::MakePropsVisible(VLayoutPropertyTheme& ioTheme,
                                                VLayoutPropertyThemeFilter::DisablingOptions inOptions, bool inReset)
{
    return PropList_MakePropsVisible(fSynonyms, ioTheme, inOptions, inReset);
}

void VJSONLayoutCommandMgr::CopyCommandsNames(std::map<int, VString>& outNames) const
{
    outNames.clear();
    for (const VJSONLayoutCommand* command : fTable)
        if (command != nullptr && !command->GetName().EqualToStringRaw(VString("fake")))
            outNames[command->GetCommand()] = command->GetName();
}

}   // namespace ovak
