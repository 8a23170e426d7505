// The choice lists an editor object's properties offer, help tips,
// embedded choice lists and display format words.
#include <algorithm>
#include <string>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "platform/core/VJSONCloner.h"

namespace ovak {

namespace {

// Feeds the property commands of a form object with choice lists and moves help tips, embedded
// lists and display formats between commands and JSON slots. The named lists live in one globals
// object of the form editor manager, which is created on first use here; callers accept null when
// that fails. DoUpdateChoiceList picks a list by property ID, first synchronizing those that
// depend on the document's database, and hands it to the command. The setters check the command's
// value before they write it to the slot, and the format helpers keep the word "blankIfNull"
// beside the format name.
LayoutEditor_Globals_JSONForm* Globals()
{
    if (VFormEditorMgr_JSON::Get() == nullptr)
        VFormEditorMgr_JSON::Init(false);
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    return manager != nullptr ? &manager->GetGlobals() : nullptr;
}

// The second word of a stored format, as in "short blankIfNull". Writer and readers share this
// constant, so the suffix written is the one recognised.
const VString kBlankIfNull("blankIfNull");

std::vector<VString> Words(const VString& inText)
{
    std::vector<VString> words;
    inText.GetSubStrings(' ', words, false);
    return words;
}

}   // namespace

LayoutEditor_Globals_JSONForm* VJsonLayoutObject::GetContext() { return Globals(); }

uint32_t VJsonLayoutObject::GetActivationStamp() const
{
    return fDocument != nullptr ? fDocument->GetActivationStamp() : 0;
}

// Objects with their own list of transform kinds get null here; GetTransformNames serves them.
// Otherwise the list name follows the kind: 12 gives "AllKindNames_12", 100 and above share
// "AllKindNames_100", and 0 or less leaves the bare prefix.
VChoiceListEx* VJsonLayoutObject::GetTransformNamesChoiceList() const
{
    LayoutEditor_Globals_JSONForm* globals = Globals();
    if (globals == nullptr || GetJSONTransformKinds() != nullptr)
        return nullptr;
    const int kind = GetObjectKind();
    std::string name = "AllKindNames_";
    if (kind >= 1 && kind < 100)
        name += std::to_string(kind);
    else if (kind > 99)
        name += "100";
    return globals->GetChoiceListEx(VString(name.c_str()));
}

// An object's own kinds take precedence over the general names for its kind. Without them, kinds
// outside 1 to 99 give null.
VJSONArray* VJsonLayoutObject::GetTransformNames() const
{
    LayoutEditor_Globals_JSONForm* globals = Globals();
    if (globals == nullptr)
        return nullptr;
    if (const std::vector<int32_t>* kinds = GetJSONTransformKinds())
        return globals->GetTransformKindNames(kinds);
    const int kind = GetObjectKind();
    return kind >= 1 && kind < 100 ? globals->GetKindNames(kind) : nullptr;
}

// An object without its own list of kinds answers false for each kind, even if GetTransformNames
// offers names for it.
bool VJsonLayoutObject::CanTransformTo(int inKind) const
{
    const std::vector<int32_t>* kinds = GetJSONTransformKinds();
    return kinds != nullptr && std::find(kinds->begin(), kinds->end(), inKind) != kinds->end();
}

bool VJsonLayoutObject::IsPropertyListed(ObjectProperty inID) const
{
    LayoutEditor_Globals_JSONForm* globals = Globals();
    if (globals == nullptr)
        return false;
    return globals->IsListed(IsSubObject() ? GetSubObjectKind() : GetObjectKind(), IsSubObject(), inID);
}

void VJsonLayoutObject::_UpdateChoiceList(VJSONLayoutCommand* ioCommand, const VString& inListName, int inMode)
{
    LayoutEditor_Globals_JSONForm* globals = Globals();
    if (globals == nullptr || ioCommand == nullptr)
        return;
    ioCommand->SetChoiceListEx(globals->GetChoiceListEx(inListName), VJSONLayoutCommand::eChoiceListExMode(inMode),
                               true, _IsObjectDependentsChoiceList(ioCommand->GetCommand()));
}

// The result becomes the last argument of SetChoiceListEx in _UpdateChoiceList. Of these IDs,
// DoUpdateChoiceList handles 231, 237, 249, 250 and 614.
bool VJsonLayoutObject::_IsObjectDependentsChoiceList(ObjectProperty inID)
{
    switch (inID) {
        case 176:
        case 204:
        case 231:
        case 237:
        case 249:
        case 250:
        case 500:
        case 614:
            return true;
        default:
            return false;
    }
}

void VJsonLayoutObject::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    LayoutEditor_Globals_JSONForm* globals = Globals();
    if (globals == nullptr || ioCommand == nullptr)
        return;
    // IDs without a case leave the command's present list as it is.
    switch (inID) {
        case 170:
            _UpdateChoiceList(ioCommand, VString("textFormat"), 1);
            return;
        case 171:
            _UpdateChoiceList(ioCommand, VString("numberFormat"), 1);
            return;
        case 180: {
            // Destinations 1, 3 and 5 get the plain list. Without a document the destination
            // counts as 0, which selects "visibility_ex".
            const short destination = fDocument != nullptr ? fDocument->GetFormDestination() : 0;
            const bool plain = destination == 1 || destination == 3 || destination == 5;
            _UpdateChoiceList(ioCommand, VString(plain ? "visibility" : "visibility_ex"), 2);
            return;
        }
        case 231:
            _UpdateChoiceList(ioCommand, VString("fontFamilly_1"), 1);
            return;
        case 237:
            _UpdateChoiceList(ioCommand, VString("OP_TextAlignment"), 2);
            return;
        case 283:
            _UpdateChoiceList(ioCommand, VString("keyboardDialect"), 1);
            return;
        case 246: {
            const bool changed =
                globals->Synchronize_ToolTips(fDocument != nullptr ? fDocument->GetDatabase() : nullptr);
            VChoiceListEx* tips = globals->GetChoiceListEx(VString(LayoutEditor_Globals_JSONForm::kToolTips));
            // A command that already shows the tips list is only synchronized, and only if the
            // tips changed; setting the same list again would be needless. Another list, or none,
            // is replaced. The synchronization above comes first so that either branch works with
            // current tips.
            if (tips != nullptr && ioCommand->GetChoiceListEx(nullptr) == tips) {
                if (changed)
                    (void)ioCommand->SynchronizeChoiceList();
            } else {
                ioCommand->SetChoiceListEx(tips, VJSONLayoutCommand::eChoiceList_Values, true, false);
            }
            return;
        }
        case 249:
        case 250:
            _UpdateChoiceList(ioCommand, VString("OP_DragDrop"), 2);
            return;
        case 273:
            // A filter may also be typed: the list only suggests.
            (void)globals->Synchronize_Filters(fDocument != nullptr ? fDocument->GetDatabase() : nullptr);
            _UpdateChoiceList(ioCommand, VString("OP_EntryFilter"), VJSONLayoutCommand::eChoiceList_Suggest);
            return;
        // The globals are shared by the forms being edited, so the enumerations are synchronized
        // with this document's database just before use. ID 630 gets "EnumListEmbedded", the other
        // three "EnumList".
        case 277:
        case 278:
        case 279:
        case 630:
            (void)globals->Synchronize_Enums(fDocument != nullptr ? fDocument->GetDatabase() : nullptr);
            _UpdateChoiceList(ioCommand, VString(inID == 630 ? "EnumListEmbedded" : "EnumList"),
                              VJSONLayoutCommand::eChoiceList_Values);
            return;
        case 614:
            _UpdateChoiceList(ioCommand, VString("action"), 0);
            return;
        default:
            return;
    }
}

// ---- Help tips

bool VJsonLayoutObject::HelpTips_GetProp(const VJSONLayoutProp_VJSONValue& inSlot, VJSONLayoutCommand* ioCommand)
{
    if (ioCommand == nullptr)
        return false;
    const VJSONValue& value = inSlot.Get();
    if (const VJSONObject* object = value.GetObject()) {
        int index = 0;
        // The lookup needs a list: without one, an object falls through and is shown as it stands,
        // with no error. An object that is found takes the same way out.
        if (ioCommand->GetChoiceListEx(nullptr) != nullptr && !ioCommand->FindValueInChoiceListEx(value, &index)) {
            // A tip the tips list does not hold: its name, in red.
            VJSONValue ref = object->GetProperty(VString("$ref"));
            if (ref.IsString())
                ioCommand->SetValue(ref, true);
            else
                ioCommand->SetValue(inSlot);
            ioCommand->SetError(1);
            return true;
        }
    } else if (const VString* text = value.GetStringPtr()) {
        // An empty text is shown as an undefined value, and the slot's default state is passed on
        // separately.
        if (text->IsEmpty()) {
            ioCommand->SetValue(VJSONValue(), true);
            ioCommand->SetDefault(inSlot.IsDefault());
            return true;
        }
    }
    ioCommand->SetValue(inSlot);
    return true;
}

bool VJsonLayoutObject::HelpTips_SetProp(VJSONLayoutCommand* ioCommand, VJSONLayoutProp_VJSONValue& ioSlot,
                                         bool& outRefreshList, bool& outRelayout)
{
    // Both flags are set before any check, so the caller is told to refresh even when the value is
    // refused.
    outRefreshList = outRelayout = true;
    if (ioCommand == nullptr)
        return false;
    const VJSONValue& value = ioCommand->GetJSONValue();
    const VString* text = value.GetStringPtr();
    // Undefined and empty text both clear the slot, so an empty string is not stored. Non-empty
    // text and objects are stored below; numbers, booleans and arrays are refused.
    if (value.IsUndefined() || (text != nullptr && text->IsEmpty())) {
        ioSlot.Set(VJSONValue(), fAccessor, ioCommand);
        return true;
    }
    if (text != nullptr || value.IsObject()) {
        ioSlot.Set(*ioCommand, fAccessor);
        return true;
    }
    return false;
}

// ---- Embedded choice lists

bool VJsonLayoutObject::_IsListDefined(const VJSONLayoutProp_VJSONValue& inSlot)
{
    // An object counts as a list only if it has a "$ref", and an array only if it has items: []
    // gives false, ["a"] gives true.
    const VJSONValue& value = inSlot.Get();
    if (const VJSONObject* object = value.GetObject())
        return !object->GetProperty(VString("$ref")).IsUndefined();
    if (const VJSONArray* array = value.GetArray())
        return array->GetCount() > 0;
    return false;
}

VJSONArray* VJsonLayoutObject::CloneEmbeddedChoiceList() const
{
    VJSONArray* list = GetEmbeddedChoiceList();
    if (list == nullptr)
        return nullptr;
    VJSONValue copy;
    VJSONCloner cloner;
    if (cloner.CloneValue(VJSONValue(list), copy) != VE_OK || copy.GetArray() == nullptr)
        return nullptr;
    VJSONArray* array = copy.GetArray();
    // The local value gives up its reference when it goes out of scope, so the array is retained
    // for the caller, who must release it.
    array->Retain();
    return array;
}

bool VJsonLayoutObject::ChoiceListEmbedded_SetProp(ObjectProperty inID, VJSONLayoutCommand* ioCommand,
                                                   VJSONLayoutProp_VJSONValue& ioSlot, bool& outRefreshList,
                                                   bool& outRelayout)
{
    if ((inID != 630 && inID != 631) || ioCommand == nullptr)
        return false;
    const VJSONValue& value = ioCommand->GetJSONValue();
    const bool isArray = ioSlot.Get().IsArray();
    // Called before each change of the list, so that the undo command is made while the old value
    // is still there. ID 631 also records under 630, since both edit the same list.
    auto recordUndo = [&] {
        if (fDocument != nullptr) {
            fDocument->StartUndoCommand(630);
            fDocument->AddUndoCommand(new VJSONUndo_JSONProp(this, 630, &ioSlot, true));
        }
    };
    // For 630 a value that is no number is stored directly. The number -2 opens the editor if the
    // slot holds no array yet; other numbers change nothing. ID 631 opens it only for an existing
    // array.
    if (inID == 630 && !value.IsNumber()) {
        recordUndo();
        ioSlot.Set(*ioCommand, fAccessor);
    } else if ((inID == 630 && value.GetNumber() == -2 && !isArray) ||
               (inID == 631 && !ioSlot.IsUndefined() && isArray)) {
        ILayoutEditor* editor = GetLayoutEditor();
        if (editor != nullptr) {
            // The editor works on a separate array. If EditDfltArray returns false, neither the
            // undo step nor the new list is set.
            VRefPtr<VJSONArray> edited(new VJSONArray, false);
            if (VJSONArray* current = GetEmbeddedChoiceList())
                for (size_t i = 0; i < current->GetCount(); ++i)
                    if (!edited->Push(*current->GetAtPtr(i)))
                        break;
            if (editor->EditDfltArray(*edited)) {
                recordUndo();
                // A list edited down to no items is passed as null rather than as an empty array.
                SetEmbeddedChoiceList(edited->GetCount() > 0 ? edited.Get() : nullptr);
            }
        }
    }
    if (inID == 630)
        outRefreshList = outRelayout = true;
    return true;
}

// ---- Display formats

bool VJsonLayoutObject::_BlankIfNull(const VString& inFormat)
{
    // Exactly two words are required: "short blankIfNull" gives true, while "short" and "a b
    // blankIfNull" give false.
    const std::vector<VString> words = Words(inFormat);
    return words.size() == 2 && words[1].EqualToStringRaw(kBlankIfNull);
}

void VJsonLayoutObject::_MakeDisplayFormat(VString& outFormat, const VString& inFormat, bool inBlankIfNull)
{
    outFormat = inFormat;
    outFormat.TrimeSpaces();
    if (inBlankIfNull) {
        outFormat.AppendUniChar(' ');
        outFormat.AppendString(kBlankIfNull);
    }
}

// Splits what _MakeDisplayFormat joins: "short blankIfNull" gives "short" and true. Of a longer
// text only the first word is kept, and the flag is false.
void VJsonLayoutObject::_GetDisplayFormat(const VString& inFormat, VString& outFormat, bool& outBlankIfNull)
{
    const std::vector<VString> words = Words(inFormat);
    outBlankIfNull = false;
    if (words.empty()) {
        outFormat.Clear();
        return;
    }
    outFormat = words[0];
    outBlankIfNull = words.size() == 2 && words[1].EqualToStringRaw(kBlankIfNull);
}

bool VJsonLayoutObject::_SetDateHourFormat(ObjectProperty inID, VJSONLayoutCommand* ioCommand,
                                           VJSONLayoutProp_VString& ioSlot)
{
    if ((inID != 172 && inID != 173) || ioCommand == nullptr)
        return false;
    VChoiceListEx* list = ioCommand->GetChoiceListEx(nullptr);
    if (list == nullptr) {
        LayoutEditor_Globals_JSONForm* globals = Globals();
        list =
            globals != nullptr ? globals->GetChoiceListEx(VString(inID == 172 ? "dateFormat" : "timeFormat")) : nullptr;
    }
    if (list == nullptr)
        return false;
    const VString text = ioCommand->GetString();
    // Only a text found in the list is accepted; an index below 1 leaves the slot unchanged.
    if (list->IndexFromJSONProp(VJSONValue(text)) < 1)
        return false;
    VString format;
    // The suffix is read from the old slot value and carried over, so choosing "long" over "short
    // blankIfNull" stores "long blankIfNull". Storing the bare choice would lose that setting.
    _MakeDisplayFormat(format, text, _BlankIfNull(ioSlot.Get()));
    ioSlot.Set(format, fAccessor, ioCommand);
    return true;
}

}   // namespace ovak
