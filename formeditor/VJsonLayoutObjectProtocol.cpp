// How an editor object of a JSON form answers the property list: the
// registered slots first, then the base handlers of the properties every
// object has (kind, name, geometry, method, events), with their undo
// records.
#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONShortcut.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/shared/detail/VUndoLayout.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/XMacEvent.h"

namespace ovak {

namespace {

constexpr int kEventCount = 61;   // event ids 355 + 0 to 355 + 60
// The property number of a data source, whichever widget owns it.
constexpr ::LayoutObject::ObjectProperty kOwnDataSourceProperty = 241;
// The property number of a help tip, whichever widget owns it.
constexpr ::LayoutObject::ObjectProperty kOwnHelpTipProperty = 246;

bool IsEventID(::LayoutObject::ObjectProperty inID)
{
    // The upper bound is exclusive: the last of the 61 events is the first id plus 60, and the id
    // after it is no event.
    return inID >= VJsonLayoutObject::kProp_FirstEvent && inID < VJsonLayoutObject::kProp_FirstEvent + kEventCount;
}

bool IsGeometryID(::LayoutObject::ObjectProperty inID)
{
    // Relies on the six geometry ids being consecutive. SetGeometryProperty takes any id it has no
    // case for as a height, so it must only be called behind this test.
    return inID >= VJsonLayoutObject::kProp_Left && inID <= VJsonLayoutObject::kProp_Height;
}

// Font family, size, weight, style, text decoration.
constexpr ::LayoutObject::ObjectProperty kPropFontFamily = 231, kPropFontSize = 232, kPropFontWeight = 233,
                                         kPropFontStyle = 234, kPropTextDecoration = 235;

constexpr ::LayoutObject::ObjectProperty kPropShortcut = 253;
constexpr ::LayoutObject::ObjectProperty kPropFirstFormulaRow = 530;

// The five font ids have to stay consecutive, from 231 to 235, for this range to hold.
bool IsFontID(::LayoutObject::ObjectProperty inID) { return inID >= kPropFontFamily && inID <= kPropTextDecoration; }

// Ids shown empty in the list.
bool IsShownEmpty(::LayoutObject::ObjectProperty inID)
{
    // Asked by DoGetProperty only once the object's own slots and the built-in ids have been
    // tried, so a slot for one of these ids takes precedence.
    switch (inID) {
        case 203:
        case 239:
        case 254:
        case 280:
        case 497:
        case 627:
        case 631:
            return true;
        default:
            return (inID >= 518 && inID <= 521) || (inID >= 530 && inID <= 533);
    }
}

}   // namespace

// ---- Dispatch

int VJsonLayoutObject::CanHandleProperty(ObjectProperty inID) { return DoCanHandleProperty(inID); }

// Each operation has its own flag, so a slot may be registered for reading only while its other
// operations go to the Do handlers. An id without a slot or without the flag falls through to
// DoGetProperty.
void VJsonLayoutObject::GetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    if (ioCommand == nullptr)
        return;
    auto it = fAutoProps.find(inID);
    if (it != fAutoProps.end() && (it->second.flags & kAuto_Get) != 0) {
        ioCommand->SetValue(*it->second.slot);
        return;
    }
    DoGetProperty(inID, ioCommand);
}

bool VJsonLayoutObject::SetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                    bool& outRelayout)
{
    if (ioCommand == nullptr)
        return false;
    auto it = fAutoProps.find(inID);
    if (it != fAutoProps.end() && (it->second.flags & kAuto_Set) != 0) {
        // The slot stores the command's value through fAccessor. What else has to follow, such as
        // rebuilding the list, a relayout or a new geometry stamp, comes from the flags given at
        // registration and not from the value.
        it->second.slot->Set(*ioCommand, fAccessor);
        outRefreshList = (it->second.flags & kAuto_RefreshList) != 0;
        outRelayout = (it->second.flags & kAuto_RecomputeLimits) != 0;
        if ((it->second.flags & kAuto_TouchGeometry) != 0 && fDocument != nullptr)
            fDocument->TouchGeometryStamp();
        return true;
    }
    return DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
}

bool VJsonLayoutObject::ResetProperty(ObjectProperty inID)
{
    auto it = fAutoProps.find(inID);
    if (it != fAutoProps.end() && (it->second.flags & kAuto_Reset) != 0) {
        // A registered slot goes back to its default here. The geometry stamp is touched as in
        // SetProperty, since a default can move things as much as a new value.
        it->second.slot->Default(fAccessor);
        if ((it->second.flags & kAuto_TouchGeometry) != 0 && fDocument != nullptr)
            fDocument->TouchGeometryStamp();
        return true;
    }
    return DoResetProperty(inID);
}

VJSONUndo_JSONProp* VJsonLayoutObject::CreateUndoCommand(ObjectProperty inID)
{
    auto it = fAutoProps.find(inID);
    if (it != fAutoProps.end() && (it->second.flags & kAuto_CreateUndo) != 0) {
        // Creating and applying an undo have separate flags. A slot registered for the first but
        // not the second has its record made here and given back to DoApplyUndoCommand.
        auto* record = new VJSONUndo_JSONProp(this, inID, it->second.slot, true);
        record->MarkSwappable(false);
        return record;
    }
    return DoCreateUndoCommand(inID);
}

bool VJsonLayoutObject::ApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    auto it = fAutoProps.find(ioRecord.GetID());
    if (it != fAutoProps.end() && (it->second.flags & kAuto_ApplyUndo) != 0) {
        ioRecord.ReloadSlot(*it->second.slot, fAccessor);
        return true;
    }
    return DoApplyUndoCommand(ioRecord);
}

void VJsonLayoutObject::GetVarName(VString& outName) const
{
    // The cast is there because GetDataSourceSlot is not const; the slot is only read. An object
    // without a data source has an empty variable name.
    if (VJSONLayoutProp_VString* slot = const_cast<VJsonLayoutObject*>(this)->GetDataSourceSlot())
        outName = slot->Get();
    else
        outName.Clear();
}

void VJsonLayoutObject::SetVarName(const VString& inName)
{
    VJSONLayoutProp_VString* slot = GetDataSourceSlot();
    if (slot == nullptr)
        return;
    slot->Set(inName, fAccessor, nullptr);
    // The slot is set directly and not through SetProperty, so the follow-up for a changed data
    // source has to be run by hand.
    OwnSlotChanged(kOwnDataSourceProperty);
}

void VJsonLayoutObject::DoSetFormula(EFormulaKind inKind, const VString& inText)
{
    // Kind 0 is the data source. Other kinds are ignored here, and DoGetFormula leaves the
    // caller's text unchanged for them.
    if (inKind == 0)
        SetVarName(inText);
}

void VJsonLayoutObject::DoGetFormula(EFormulaKind inKind, VString& outText)
{
    if (inKind == 0)
        GetVarName(outText);
}

::LayoutObject::ObjectProperty VJsonLayoutObject::DoGetPropertyForFormulaKind(EFormulaKind inKind)
{
    // The answer -1 means that the object has no property for this kind, which DoCanHandleFormula
    // tests for.
    return inKind == 0 && GetDataSourceSlot() != nullptr ? kOwnDataSourceProperty : -1;
}

bool VJsonLayoutObject::DoCanHandleFormula(EFormulaKind inKind)
{
    if (!CanHandleFormulas())
        return false;
    // DoCanHandleProperty asks this method for the rows 530 to 533. For the data source the
    // question goes on with id 241, outside those rows, so the two do not call each other without
    // end.
    const ObjectProperty id = GetPropertyForFormulaKind(inKind);
    return id != -1 && CanHandleProperty(id) != 0;
}

// ---- Queries through the object's own GetProperty

bool VJsonLayoutObject::IsScriptable() { return CanHandleProperty(kProp_Method) == 1; }

bool VJsonLayoutObject::ReadHandledProperty(ObjectProperty inID, VJSONLayoutCommand& outCommand)
{
    // Only an answer of exactly 1 counts as handled; on false the command is left as the caller
    // built it.
    if (CanHandleProperty(inID) != 1)
        return false;
    GetProperty(inID, &outCommand);
    return true;
}

bool VJsonLayoutObject::HasObjectMethod()
{
    VJSONLayoutCommand command(kProp_Method);
    // Asks through the property list's own path, so registered slots and derived handlers have
    // their say. A method whose file does not exist still counts, as only the text is looked at.
    return ReadHandledProperty(kProp_Method, command) && !command.GetString().IsEmpty();
}

bool VJsonLayoutObject::IsFocusable()
{
    VJSONLayoutCommand command(247);
    // The value has to be a real boolean: a property that answers null or a number counts as not
    // focusable. IsEnterable applies the same rule to property 270.
    return ReadHandledProperty(247, command) && command.GetJSONValue().IsBool() && command.GetBool();
}

bool VJsonLayoutObject::IsEnterable()
{
    VJSONLayoutCommand command(270);
    return ReadHandledProperty(270, command) && command.GetJSONValue().IsBool() && command.GetBool();
}

bool VJsonLayoutObject::CanBeInEntryOrder()
{
    // Only whether the object offers one of the two properties matters, not its value, so an
    // object with entry switched off can still have a place in the order.
    if (CanHandleProperty(270) == 1)
        return true;
    return CanHandleProperty(247) == 1;
}

void VJsonLayoutObject::AddOrRemoveFromEntryOrder()
{
    if (fDocument == nullptr)
        return;
    // Either property is enough. When neither is found the entry order is left as it is, and
    // nothing is removed here.
    if (_FindProp(VString("enterable"), nullptr) || _FindProp(VString("focusable"), nullptr))
        fDocument->AppendToEntryOrder(this);
}

// ---- Event properties

bool VJsonLayoutObject::GetScriptFlagProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    // False means that this is not an event or that the object has no flags yet; DoGetProperty
    // then shows the row as null.
    if (!IsEventID(inID) || ioCommand == nullptr)
        return false;
    VJSONLayoutProp_ScriptFlags& flags = GetJSONScriptFlags();
    if (!flags.IsInitialised())
        return false;
    // The flag number is the distance from the first event id, so with 355 as the first, id 360 is
    // flag 5.
    const int n = inID - kProp_FirstEvent;
    ioCommand->SetBool(flags.TestFlag(n), true);
    ioCommand->SetDefault(flags.IsDefaultFlag(n));
    return true;
}

bool VJsonLayoutObject::SetScriptFlagProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList)
{
    if (!IsEventID(inID) || ioCommand == nullptr)
        return false;
    VJSONLayoutProp_ScriptFlags& flags = GetJSONScriptFlags();
    if (!flags.IsInitialised())
        return false;
    // Only the number 1 switches an event on; any other value switches it off.
    const bool on = ioCommand->GetLong() == 1;
    if (XMacEvent::IsCurrentCommandKeyDown()) {
        // Every event the object's kind offers is switched the same way.
        for (int n = 0; n < kEventCount; ++n) {
            // Events that the object does not offer keep their flags, so a switch of all events
            // sets nothing that the list could not show.
            if (CanHandleProperty(kProp_FirstEvent + n) != 1)
                continue;
            if (on)
                flags.SetFlag(fAccessor, n);
            else
                flags.ClearFlag(fAccessor, n);
        }
        // Other rows than the edited one have changed, so the whole list has to be read again.
        // That also brings the default marks up to date, which this branch does not set.
        outRefreshList = true;
        return true;
    }
    const int n = inID - kProp_FirstEvent;
    if (on)
        flags.SetFlag(fAccessor, n);
    else
        flags.ClearFlag(fAccessor, n);
    // The new state may be the default one again, so the mark is worked out after the change.
    ioCommand->SetDefault(flags.IsDefaultFlag(n));
    return true;
}

bool VJsonLayoutObject::ResetScriptFlagProperty(ObjectProperty inID)
{
    if (!IsEventID(inID))
        return false;
    VJSONLayoutProp_ScriptFlags& flags = GetJSONScriptFlags();
    if (!flags.IsInitialised())
        return false;
    // Resets this event alone, even when the command key was used to switch them all.
    flags.ResetFlag(fAccessor, inID - kProp_FirstEvent);
    return true;
}

// ---- The base handlers

int VJsonLayoutObject::DoCanHandleProperty(ObjectProperty inID)
{
    // The rows that open the formula editor on the object's formula of a
    // kind (530 its data source): there when it holds one of that kind.
    if (inID >= kPropFirstFormulaRow && inID < kPropFirstFormulaRow + 4)
        return CanHandleFormula(inID - kPropFirstFormulaRow) ? 1 : 0;
    // The formula rows were answered above, so they need not be listed; any other id has to be
    // before its own conditions are looked at.
    if (!IsPropertyListed(inID))
        return 0;
    switch (inID) {
        case 181:
        case 220:
        case 223:
        case 230:
        case 248:
        case 527:
        case 534:
        case 536:
        case 560:
        case 562:
            // These ids are refused even when the object lists them. An object that wants one has
            // to answer for it before this handler is reached.
            return 0;
        case 206:
            // The row shows the name of the named selection, so it exists only while the object
            // belongs to one.
            return fNamedSelection != nullptr ? 1 : 0;
        case 254:   // the shortcut's keys, edited in the key capture dialog
            return GetShortcut() != nullptr ? 1 : 0;
        case kPropFontSize: {
            // A theme gives its own size.
            const VJSONFontSpec* spec = GetJSONFontSpec();
            // An object without a font spec also answers 1; only a spec that follows a theme hides
            // the size.
            return spec == nullptr || !spec->IsTheme() ? 1 : 0;
        }
        case 466: {
            // Without a document the destination counts as 0, so the property is offered;
            // destinations 1, 3 and 5 hide it.
            const short destination = fDocument != nullptr ? fDocument->GetFormDestination() : 0;
            return destination == 1 || destination == 3 || destination == 5 ? 0 : 1;
        }
        default:
            return 1;
    }
}

VJSONLayoutProp_VJSONValue* VJsonLayoutObject::GetOwnHelpTip(ObjectProperty inID)
{
    // The cast gives null when the object has no such slot or when the slot is of another type;
    // the id is then treated like any other.
    return inID == kOwnHelpTipProperty ? dynamic_cast<VJSONLayoutProp_VJSONValue*>(GetOwnSlot(inID)) : nullptr;
}

void VJsonLayoutObject::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    // Tested before the general case below, because the help tip is one of the object's own slots
    // too and would otherwise be shown as its plain value.
    if (VJSONLayoutProp_VJSONValue* tip = GetOwnHelpTip(inID)) {
        (void)HelpTips_GetProp(*tip, ioCommand);
        return;
    }
    // An own slot wins over the built-in answers, so an object can replace one of them by offering
    // a slot for its id.
    if (VJSONLayoutProp* own = GetOwnSlot(inID)) {
        ioCommand->SetValue(*own);
        return;
    }
    switch (inID) {
        case kProp_ObjectKind:
            ioCommand->SetLong(GetObjectKind(), true);
            return;
        case kProp_ObjectName:
            ioCommand->SetString(fName, true);
            return;
        case 206:
            ioCommand->SetString(fNamedSelection != nullptr ? fNamedSelection->GetName() : VString(), true);
            return;
        case kPropShortcut: {
            // Without a shortcut the command stays as it came in. The font rows do the same for an
            // object without a font spec.
            if (VJSONShortcut* shortcut = GetShortcut()) {
                ioCommand->SetString(shortcut->GetDisplayText(), true);
                ioCommand->SetDefault(shortcut->IsDefault());
            }
            return;
        }
        case kPropFontFamily:
        case kPropFontSize:
        case kPropFontWeight:
        case kPropFontStyle:
        case kPropTextDecoration: {
            const VJSONFontSpec* spec = GetJSONFontSpec();
            if (spec == nullptr)
                return;
            if (inID == kPropFontFamily)
                spec->UpdateCommand_FontFamilly(*ioCommand);
            else if (inID == kPropFontSize)
                spec->UpdateCommand_FontSize(*ioCommand);
            else if (inID == kPropFontWeight)
                spec->UpdateCommand_FontWeight(*ioCommand);
            else if (inID == kPropFontStyle)
                spec->UpdateCommand_FontStyle(*ioCommand);
            else
                spec->UpdateCommand_TextDecoration(*ioCommand);
            return;
        }
        // The geometry rows read the rectangle and not the slots, so all six show a number even
        // when the form holds only some of the keys.
        case kProp_Left:
            ioCommand->SetLong(fBounds.left, true);
            return;
        case kProp_Top:
            ioCommand->SetLong(fBounds.top, true);
            return;
        case kProp_Right:
            ioCommand->SetLong(fBounds.right, true);
            return;
        case kProp_Bottom:
            ioCommand->SetLong(fBounds.bottom, true);
            return;
        case kProp_Width:
            ioCommand->SetLong(GetWidth(), true);
            return;
        case kProp_Height:
            ioCommand->SetLong(GetHeight(), true);
            return;
        case kProp_Method: {
            const VJSONLayoutProp_VString* slot = GetMethodSlot();
            if (slot == nullptr) {
                ioCommand->SetString(VString(), true);
                return;
            }
            ioCommand->SetValue(*slot);
            VLayoutMethodInfo info;
            // The error mark needs both a positive answer for the method and a missing file; an
            // object for which no method is found is not marked.
            if (GetObjectMethodInfo(&info) > 0 && (info.fBits & VLayoutMethodInfo::kFileExists) == 0)
                ioCommand->SetError(1);
            return;
        }
        default:
            break;
    }
    if (IsShownEmpty(inID)) {
        ioCommand->SetNull(true);
        return;
    }
    if (inID >= 470 && inID <= 483) {
        // These ids hold no value of their own: the row shows 1 or 0 for whether the theme lets
        // this part be edited.
        ioCommand->SetLong(IsThemeEditable(inID) ? 1 : 0, true);
        return;
    }
    // Events come last; an id that nobody has answered is shown as null, so the command does not
    // keep an earlier value.
    if (!GetScriptFlagProperty(inID, ioCommand))
        ioCommand->SetNull(true);
}

void VJsonLayoutObject::TouchGeometry()
{
    // Belongs after each accepted change of the rectangle: the document's stamp tells that
    // geometry moved, and the bounds of the group around the object follow its members.
    if (fDocument != nullptr)
        fDocument->TouchGeometryStamp();
    UpdateGroupBounds();
}

// Works on a copy of the rectangle, applies it with SetBounds, then writes the edited slot and the
// one that depends on it. A refused value returns before either, so nothing is half changed.
bool VJsonLayoutObject::SetGeometryProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    const int32_t value = ioCommand->GetLong();
    // The value has 32 bits but a side of the rectangle only 16. Sums are made in 64 bits and then
    // limited: a left of 32000 with a width of 2000 gives 34000, which becomes 32767.
    const auto clamp = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
    Rect bounds = fBounds;
    switch (inID) {
        case kProp_Left:
        case kProp_Top: {
            const bool horizontal = inID == kProp_Left;
            int16_t& nearSide = horizontal ? bounds.left : bounds.top;
            int16_t& farSide = horizontal ? bounds.right : bounds.bottom;
            // Moving the left or top side moves the whole object. With left 10 and right 110, a
            // new left of 30 gives a delta of 20 and a right of 130. The delta has to be taken
            // before nearSide, a reference into bounds, is overwritten.
            const int64_t delta = int64_t(value) - nearSide;
            nearSide = clamp(value);
            farSide = clamp(farSide + delta);
            SetBounds(bounds);
            (horizontal ? fLeft : fTop).Set(*ioCommand, fAccessor);
            VJSONLayoutProp_sLONG& farSlot = horizontal ? fRight : fBottom;
            // The opposite side is written only when the form already holds that key, so an object
            // described by left and width does not gain a right key.
            if (!farSlot.IsUndefined())
                farSlot.Set(farSide, fAccessor, nullptr);
            break;
        }
        case kProp_Right:
        case kProp_Bottom: {
            const bool horizontal = inID == kProp_Right;
            const int16_t nearSide = horizontal ? bounds.left : bounds.top;
            // With left at 10, a right of 10 is refused and 11 is the smallest accepted. This
            // handler keeps the extent above zero when a far side is edited.
            if (value <= nearSide)
                return false;   // a side not beyond the opposite one is refused
            (horizontal ? bounds.right : bounds.bottom) = clamp(value);
            SetBounds(bounds);
            (horizontal ? fRight : fBottom).Set(*ioCommand, fAccessor);
            VJSONLayoutProp_sLONG& extent = horizontal ? fWidth : fHeight;
            // The size is read after SetBounds, so the slot gets the new extent and not the former
            // one.
            if (!extent.IsUndefined())
                extent.Set(horizontal ? GetWidth() : GetHeight(), fAccessor, nullptr);
            break;
        }
        default: {   // width, height
            const bool horizontal = inID == kProp_Width;
            // A new width or height keeps the near side in place: left 10 with a width of 100 puts
            // the right side at 110.
            if (horizontal)
                bounds.right = clamp(int64_t(bounds.left) + value);
            else
                bounds.bottom = clamp(int64_t(bounds.top) + value);
            SetBounds(bounds);
            (horizontal ? fWidth : fHeight).Set(*ioCommand, fAccessor);
            VJSONLayoutProp_sLONG& farSlot = horizontal ? fRight : fBottom;
            // Taken from fBounds and not from the local copy, so the slot agrees with what
            // SetBounds has stored.
            if (!farSlot.IsUndefined())
                farSlot.Set(horizontal ? fBounds.right : fBounds.bottom, fAccessor, nullptr);
            break;
        }
    }
    TouchGeometry();
    return true;
}

bool VJsonLayoutObject::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                      bool& outRelayout)
{
    // The help tip has its own rules for taking a value and for what must be refreshed, so it is
    // handed over before the built-in ids are compared.
    if (VJSONLayoutProp_VJSONValue* tip = GetOwnHelpTip(inID))
        return HelpTips_SetProp(ioCommand, *tip, outRefreshList, outRelayout);
    switch (inID) {
        case kProp_ObjectKind:
            // The kind cannot be changed from the list; the request is reported as handled and
            // nothing is done.
            return true;
        case kProp_ObjectName: {
            VString name = ioCommand->GetString();
            // The tests run in this order so that the document is asked only when it exists and
            // the name is not empty. When the name is refused, the command gets the present one
            // back, and the property still counts as handled.
            if (name.IsEmpty() || fDocument == nullptr || !fDocument->RenameObject(this, name, false))
                ioCommand->SetString(fName, true);
            outRefreshList = outRelayout = true;
            return true;
        }
        case kPropShortcut: {
            VJSONShortcut* shortcut = GetShortcut();
            if (shortcut == nullptr)
                return true;
            // Only a JSON object, as the key capture gives it, changes the shortcut. Whatever came
            // in, the command leaves with the display text for the row.
            if (const VJSONObject* value = ioCommand->GetJSONValue().GetObject())
                shortcut->Set(*value, fAccessor);
            ioCommand->SetString(shortcut->GetDisplayText(), true);
            return true;
        }
        case kProp_Method: {
            VJSONLayoutProp_VString* slot = GetMethodSlot();
            if (slot == nullptr)
                return true;
            slot->Set(*ioCommand, fAccessor);
            VLayoutMethodInfo info;
            // Looked up after the slot was set, so the mark concerns the method just entered and
            // not the one before.
            if (GetObjectMethodInfo(&info) > 0 && (info.fBits & VLayoutMethodInfo::kFileExists) == 0)
                ioCommand->SetError(1);
            return true;
        }
        default:
            break;
    }
    if (IsGeometryID(inID)) {
        // A refused side is reported as false, with neither a refresh nor a relayout asked for.
        if (!SetGeometryProperty(inID, ioCommand))
            return false;
        outRefreshList = outRelayout = true;
        return true;
    }
    if (IsFontID(inID))
        return SetFontProperty(inID, ioCommand, outRefreshList, outRelayout);
    // Event ids are recognised by the call itself, which answers false for any other id; what is
    // left goes to the base class.
    if (SetScriptFlagProperty(inID, ioCommand, outRefreshList))
        return true;
    return ::LayoutObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
}

bool VJsonLayoutObject::SetFontProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                        bool& outRelayout)
{
    VJSONFontSpec* spec = GetJSONFontSpec();
    if (spec == nullptr)
        return false;
    switch (inID) {
        case kPropFontFamily: {
            // A theme word (found in the row's list when it offers one)
            // makes the font automatic; any other text is a family.
            VJSONFontSpec::e_fonttheme theme = VJSONFontSpec::e_theme_none;
            int error = 0;
            VString text = ioCommand->GetString();
            bool dependent = false;
            if (VChoiceListEx* list = ioCommand->GetChoiceListEx(&dependent)) {
                int index = 0;
                // When the row has a list, only a value found in it can name a theme. A word that
                // is not in the list leaves theme at none and is taken as a family name.
                if (ioCommand->FindValueInChoiceListEx(ioCommand->GetJSONValue(), &index)) {
                    VString word;
                    // The index found counts from 1, hence the subtraction: index 1 is entry 0.
                    list->GetEntries()[size_t(index - 1)].fValue.GetString(word);
                    (void)VJSONFontSpec::Prop2Enum(word, theme, error);
                }
            } else {
                (void)VJSONFontSpec::Prop2Enum(text, theme, error);
            }
            if (theme > VJSONFontSpec::e_theme_none)
                SetFontTheme(theme, ioCommand);
            else
                SetFontFamillyName(text, true, ioCommand);
            outRefreshList = outRelayout = true;
            return true;
        }
        case kPropFontSize:
            // The theme is asked before the size is set, so the answer tells how the rows stood
            // when the user made the change.
            outRefreshList = spec->IsTheme();
            SetFontSize(ioCommand->GetLong(), ioCommand);
            outRelayout = true;
            return true;
        default:
            break;
    }
    // Weight, style, decoration: on for 1, off for any other number; a
    // word of their table; other kinds are refused.
    outRelayout = true;
    switch (ioCommand->GetValueKind()) {
        case 1:
        case 4:
            spec->SetFacePart(inID, ioCommand->GetLong() == 1, fAccessor, ioCommand);
            break;
        case 10:
            // The return skips the step after the switch, so the cached font is kept when the word
            // was not known.
            if (!spec->SetFacePartFromWord(inID, ioCommand->GetString(), fAccessor, ioCommand))
                return true;   // an unknown word changes nothing
            break;
        default:
            return false;
    }
    // The font kept by the object was built from the old spec, so it has to be marked out of date
    // after each change of a face part.
    SetCachedFontDirty();
    return true;
}

void VJsonLayoutObject::OwnSlotChanged(ObjectProperty inID)
{
    // Of the object's own slots only the data source matters to the compiler, so a change of
    // another slot does nothing here.
    if (inID == kOwnDataSourceProperty)
        SetDirtyForCompiler();
}

bool VJsonLayoutObject::DoResetProperty(ObjectProperty inID)
{
    // As in DoGetProperty, an own slot is tried before the built-in ids. OwnSlotChanged has to
    // follow the reset, since a cleared data source matters to the compiler too.
    if (VJSONLayoutProp* own = GetOwnSlot(inID)) {
        own->Default(fAccessor);
        OwnSlotChanged(inID);
        return true;
    }
    if (IsFontID(inID)) {
        VJSONFontSpec* spec = GetJSONFontSpec();
        if (spec == nullptr)
            return false;
        switch (inID) {
            case kPropFontFamily:
                spec->Reset_FontFamilly(fAccessor);
                break;
            case kPropFontSize:
                spec->Reset_FontSize(fAccessor);
                break;
            case kPropFontWeight:
                spec->Reset_FontWeight(fAccessor);
                break;
            case kPropFontStyle:
                spec->Reset_FontStyle(fAccessor);
                break;
            default:
                spec->Reset_TextDecoration(fAccessor);
                break;
        }
        // Runs for whichever of the five parts was reset, because the cached font combines them
        // all.
        SetCachedFontDirty();
        return true;
    }
    if (inID == kProp_Method) {
        VJSONLayoutProp_VString* slot = GetMethodSlot();
        if (slot == nullptr)
            return false;
        slot->Default(fAccessor);
        // The method's slot does not go through OwnSlotChanged, so the compiler mark is set here.
        SetDirtyForCompiler();
        return true;
    }
    if (inID == kPropShortcut) {
        VJSONShortcut* shortcut = GetShortcut();
        if (shortcut == nullptr)
            return false;
        shortcut->Default(fAccessor);
        return true;
    }
    // Only events are left at this point, and any other id comes back as false.
    return ResetScriptFlagProperty(inID);
}

VJSONUndo_JSONProp* VJsonLayoutObject::DoCreateUndoCommand(ObjectProperty inID)
{
    if (VJSONLayoutProp* own = GetOwnSlot(inID)) {
        // Companions are other properties that have to be undone together with this one, so their
        // slots go into the same record after the edited slot. A companion for which the object
        // has no slot is passed over.
        std::vector<ObjectProperty> companions;
        GetUndoCompanions(inID, companions);
        auto* record = new VJSONUndo_JSONProp(this, inID, true);
        record->Reserve(1 + companions.size());
        record->AddProperty(*own);
        for (ObjectProperty companion : companions)
            if (VJSONLayoutProp* slot = GetOwnSlot(companion))
                record->AddProperty(*slot);
        record->MarkSwappable(false);
        return record;
    }
    // The records of one slot of the object's own swap their values on
    // undo and redo.
    const auto oneSlot = [this, inID](VJSONLayoutProp* inSlot) {
        auto* record = new VJSONUndo_JSONProp(this, inID, inSlot, true);
        record->MarkSwappable(false);
        return record;
    };
    switch (inID) {
        case kProp_Visibility:
            return oneSlot(&fVisibility);
        case kProp_SizingX:
            return oneSlot(&fSizingX);
        case kProp_SizingY:
            return oneSlot(&fSizingY);
        case kProp_Method: {
            VJSONLayoutProp_VString* slot = GetMethodSlot();
            return slot != nullptr ? oneSlot(slot) : nullptr;
        }
        case kPropShortcut: {
            VJSONShortcut* shortcut = GetShortcut();
            return shortcut != nullptr ? shortcut->CreateUndo(*this, inID) : nullptr;
        }
        case kProp_AllProperties: {
            // The slots are first brought in line with the rectangle; otherwise the record would
            // keep numbers from before the last move.
            Bounds2Props();
            auto* record = new VJSONUndo_JSONProp(this, inID, true);
            record->Reserve(fSlots.size());
            for (const VJSONLayoutProp* slot : fSlots)
                record->AddProperty(*slot);
            return record;
        }
        default:
            break;
    }
    if (IsGeometryID(inID)) {
        // Even when one side is edited all six slots are recorded, because SetGeometryProperty can
        // change the opposite side or the extent along with it.
        Bounds2Props();
        auto* record = new VJSONUndo_JSONProp(this, inID, true);
        // Six slots of six different keys, into a new record.
        // The order DoApplyUndoCommand reloads them in.
        const VJSONLayoutProp* const slots[] = {&fWidth, &fHeight, &fLeft, &fTop, &fRight, &fBottom};
        record->AddDistinctProperties(slots);
        record->MarkSwappable(true);
        return record;
    }
    if (IsFontID(inID)) {
        const VJSONFontSpec* spec = GetJSONFontSpec();
        if (spec == nullptr)
            return nullptr;
        // A new font may give the object another height (one that keeps
        // whole lines of its font): the undo gives the geometry back too.
        if (!IsSubObject())
            Bounds2Props();
        VJSONUndo_JSONProp* record = spec->CreateUndoCommand(*this, inID);
        // A sub-object gets the font alone. DoApplyUndoCommand makes the same test, and the two
        // have to agree on whether the record carries geometry.
        if (record != nullptr && !IsSubObject()) {
            // Room for the font's properties already in the record plus the six geometry slots.
            record->Reserve(record->CountProperties() + 6);
            for (const VJSONLayoutProp* slot :
                 {(const VJSONLayoutProp*)&fWidth, (const VJSONLayoutProp*)&fHeight, (const VJSONLayoutProp*)&fLeft,
                  (const VJSONLayoutProp*)&fTop, (const VJSONLayoutProp*)&fRight, (const VJSONLayoutProp*)&fBottom})
                record->AddProperty(*slot);
        }
        return record;
    }
    if (IsEventID(inID)) {
        VJSONLayoutProp_ScriptFlags& flags = GetJSONScriptFlags();
        // All event flags are kept in one slot and recorded together, so a single undo also covers
        // a change made to many events with the command key. Without flags there is nothing to
        // undo, and null is returned.
        return flags.IsInitialised() ? new VJSONUndo_JSONProp(this, inID, &flags, true) : nullptr;
    }
    return nullptr;
}

// Mirrors DoCreateUndoCommand: each group of ids has to be given back in the way its record was
// made, so a change to one method usually needs the same change in the other.
bool VJsonLayoutObject::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    const ObjectProperty id = ioRecord.GetID();
    if (VJSONLayoutProp* own = GetOwnSlot(id)) {
        std::vector<ObjectProperty> companions;
        GetUndoCompanions(id, companions);
        // The companions come back first and the edited slot last, each followed by its
        // notification, so the edited slot is reloaded when its companions already hold their old
        // values.
        for (ObjectProperty companion : companions)
            if (VJSONLayoutProp* slot = GetOwnSlot(companion)) {
                ioRecord.ReloadSlot(*slot, fAccessor);
                OwnSlotChanged(companion);
            }
        ioRecord.ReloadSlot(*own, fAccessor);
        OwnSlotChanged(id);
        return true;
    }
    if (IsGeometryID(id)) {
        // In the order the record keeps them.
        VJSONLayoutProp* const slots[] = {&fWidth, &fHeight, &fLeft, &fTop, &fRight, &fBottom};
        // The index is the slot's place in the record, 0 for the width up to 5 for the bottom; a
        // different order in either list would pair slots with the wrong places.
        for (size_t i = 0; i < std::size(slots); ++i)
            ioRecord.ReloadSlot(*slots[i], fAccessor, i);
        // The rectangle is worked out again only when all six slots are back, as it must not be
        // built from a mix of old and new numbers.
        Props2Bounds();
        // The selection that the object belongs to counts its changes, and an undo moves the
        // object just as an edit does.
        if (fNamedSelection != nullptr)
            fNamedSelection->IncrementChangeCount();
        return true;
    }
    if (IsFontID(id)) {
        VJSONFontSpec* spec = GetJSONFontSpec();
        if (spec == nullptr)
            return true;
        // The font comes first and the geometry after it, so the recorded height has the last word
        // over one the font may bring. The result returned is that of the font.
        const bool applied = spec->ApplyUndoCommand(*this, ioRecord);
        SetCachedFontDirty();
        if (!IsSubObject()) {
            for (VJSONLayoutProp* slot :
                 {(VJSONLayoutProp*)&fWidth, (VJSONLayoutProp*)&fHeight, (VJSONLayoutProp*)&fLeft,
                  (VJSONLayoutProp*)&fTop, (VJSONLayoutProp*)&fRight, (VJSONLayoutProp*)&fBottom})
                slot->Reload(fAccessor);
            Props2Bounds();
        }
        return applied;
    }
    switch (id) {
        case kProp_Method:
            // The slot is read again through the accessor instead of being taken from the record;
            // the shortcut below is handled in the same way.
            if (VJSONLayoutProp_VString* slot = GetMethodSlot())
                slot->Reload(fAccessor);
            return true;
        case kPropShortcut:
            if (VJSONShortcut* shortcut = GetShortcut())
                shortcut->Reload(fAccessor);
            return true;
        case kProp_AllProperties:
            for (VJSONLayoutProp* slot : fSlots)
                slot->Reload(fAccessor);
            // Follows the reload of all slots, since the rectangle is derived from them.
            Props2Bounds();
            if (VJSONFontSpec* spec = GetJSONFontSpec()) {
                (void)spec->ApplyUndoCommand(*this, ioRecord);   // reloads only: cannot fail
                SetCachedFontDirty();
            }
            if (VJSONShortcut* shortcut = GetShortcut())
                shortcut->Reload(fAccessor);
            return true;
        default:
            break;
    }
    if (IsEventID(id)) {
        VJSONLayoutProp_ScriptFlags& flags = GetJSONScriptFlags();
        if (flags.IsInitialised())
            flags.Reload(fAccessor);
        return false;
    }
    return false;
}

}   // namespace ovak

// ---- Geometry steps kept by value

namespace ovak {

namespace {

// The key bit of each geometry slot of a step.
constexpr uint8_t kStepLeft = 1, kStepTop = 2, kStepRight = 4, kStepBottom = 8, kStepWidth = 16, kStepHeight = 32;

}   // namespace

uint8_t VJsonLayoutObject::GeometryKeysHeld() const
{
    // A slot that is not at its default counts as a key held. An object with left, top, width and
    // height gives 1 + 2 + 16 + 32 = 51.
    return uint8_t((fLeft.IsDefault() ? 0 : kStepLeft) | (fTop.IsDefault() ? 0 : kStepTop) |
                   (fRight.IsDefault() ? 0 : kStepRight) | (fBottom.IsDefault() ? 0 : kStepBottom) |
                   (fWidth.IsDefault() ? 0 : kStepWidth) | (fHeight.IsDefault() ? 0 : kStepHeight));
}

// Calls inVisit with the slot and its bit for each key in the mask, from the lowest bit up, so the
// array below has to follow the values of the kStep constants.
template <class Visit>
void VJsonLayoutObject::ForEachGeometrySlot(uint8_t inKeys, Visit&& inVisit)
{
    // In the order of the bits.
    VJSONLayoutProp_sLONG* const slots[] = {&fLeft, &fTop, &fRight, &fBottom, &fWidth, &fHeight};
    // Each turn takes the lowest set bit and clears it. For 17, left and width, it visits slot 0,
    // then slot 4, and stops. The mask 0x3F keeps the index within the six slots.
    for (unsigned rest = inKeys & 0x3Fu; rest != 0; rest &= rest - 1) {
        const int n = std::countr_zero(rest);
        inVisit(*slots[n], uint8_t(1u << n));
    }
}

// Keeps a geometry change as four sides and a byte of keys instead of a record of slots. False
// means that the step cannot hold this change.
bool VJsonLayoutObject::MakeGeometryStep(ObjectProperty inID, VUndoGeometryStep& outStep)
{
    // A step knows only the rectangle and the six keys, so an object that records more than
    // geometry, or that has a slot of its own for this id, is turned away. Sub-objects are refused
    // as well.
    if (!IsGeometryID(inID) || IsSubObject() || !RecordsGeometryOnly() || GetOwnSlot(inID) != nullptr)
        return false;
    // A slot registered to make its own undo record keeps that path, as in CreateUndoCommand.
    if (auto it = fAutoProps.find(inID); it != fAutoProps.end() && (it->second.flags & kAuto_CreateUndo) != 0)
        return false;
    // The keys as the rectangle gives them, as a record of geometry takes
    // them: each key there then holds its number from the rectangle, which
    // the step gives back whole.
    Bounds2Props();
    uint8_t keys = 0;
    for (const auto& [slot, bit] : {std::pair<const VJSONLayoutProp_sLONG*, uint8_t>{&fLeft, kStepLeft},
                                    {&fTop, kStepTop},
                                    {&fRight, kStepRight},
                                    {&fBottom, kStepBottom},
                                    {&fWidth, kStepWidth},
                                    {&fHeight, kStepHeight}}) {
        // A key at its default gets no bit, which is how SwapGeometryStep later knows that the
        // form did not hold it.
        if (slot->IsDefault())
            continue;
        // A key that holds no number keeps its value only in a record.
        if (slot->GetError() != 0)
            return false;
        keys |= bit;
    }
    // The step is filled only after the last refusal, so on false the caller's step is untouched,
    // although the slots have already been brought in line with the rectangle.
    outStep.fObject = this;
    outStep.fLeft = fBounds.left;
    outStep.fTop = fBounds.top;
    outStep.fRight = fBounds.right;
    outStep.fBottom = fBounds.bottom;
    outStep.fKeys = keys;
    return true;
}

// Exchanges the object's geometry with the step's, so the same call serves undo and redo: applied
// twice, it brings back the rectangle and the set of keys it started from.
bool VJsonLayoutObject::SwapGeometryStep(VUndoGeometryStep& ioStep)
{
    // A step fits only the object it was made from; for another one nothing is changed.
    if (IsSubObject() || ioStep.fObject != this)
        return false;
    // The keys are written from the rectangle below, each one the step
    // shows there: what they hold now is not read.
    const Rect now = fBounds;
    // The keys held now are noted before any slot is touched, because they go into the step at the
    // end for the way back.
    const uint8_t keys = GeometryKeysHeld();
    // Nearly always the change kept the same keys: nothing more is done
    // for them than writing the rectangle.
    const uint8_t brought = keys & uint8_t(~ioStep.fKeys);
    // If the object now holds 51 (left, top, width, height) and the step 15 (the four sides),
    // brought is 48, width and height, and taken is 12, right and bottom. The cast cuts the
    // complement back to eight bits.
    const uint8_t taken = uint8_t(~keys) & ioStep.fKeys;
    // A key the change brought goes again.
    if (brought != 0) [[unlikely]]
        ForEachGeometrySlot(brought, [this](VJSONLayoutProp_sLONG& ioSlot, uint8_t) { ioSlot.Default(fAccessor); });
    Rect bounds;
    bounds.left = ioStep.fLeft;
    bounds.top = ioStep.fTop;
    bounds.right = ioStep.fRight;
    bounds.bottom = ioStep.fBottom;
    // The rectangle is in place before the missing keys return, and their numbers come from the
    // same local copy.
    SetBounds(bounds);
    // A key the change took comes back with its number.
    if (taken != 0) [[unlikely]]
        ForEachGeometrySlot(taken, [this, &bounds](VJSONLayoutProp_sLONG& ioSlot, uint8_t inBit) {
            int32_t value = 0;
            switch (inBit) {
                case kStepLeft:
                    value = bounds.left;
                    break;
                case kStepTop:
                    value = bounds.top;
                    break;
                case kStepRight:
                    value = bounds.right;
                    break;
                case kStepBottom:
                    value = bounds.bottom;
                    break;
                case kStepWidth:
                    // Worked out in 32 bits, since the distance between two 16-bit sides may not
                    // fit in 16: from -20000 to 20000 it is 40000.
                    value = int32_t(bounds.right) - bounds.left;
                    break;
                default:
                    value = int32_t(bounds.bottom) - bounds.top;
                    break;
            }
            ioSlot.Set(value, fAccessor, nullptr);
        });
    // Comes after the keys have been removed and restored, so the slots are written from the new
    // rectangle with the step's set of keys already in place.
    Bounds2Props();
    if (fNamedSelection != nullptr)
        fNamedSelection->IncrementChangeCount();
    // Written last, because the step's own numbers were needed until here. It now holds the state
    // before this call.
    ioStep.fLeft = now.left;
    ioStep.fTop = now.top;
    ioStep.fRight = now.right;
    ioStep.fBottom = now.bottom;
    ioStep.fKeys = keys;
    return true;
}

}   // namespace ovak
