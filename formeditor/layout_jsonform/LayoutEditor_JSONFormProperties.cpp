// What the property list asks of the project form editor: which properties
// the selection (or, with nothing selected, the form) has, their values,
// and their changes and resets, each one undo step of the document.
#include <cstdint>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VJSONSelectionProps.h"
#include "formeditor/VJSONShortcut.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/widgets/detail/VJsonWidgetPlugin.h"
#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "database/VDB8ZTableProxy.h"
#include "platform/core/VCSS.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VSound.h"

namespace ovak {

namespace {

// Requests from the property list split on the selection: with nothing selected they go to the
// document itself, otherwise to VJSONSelectionProps or to one of the edit dialogs. Whatever
// changes the form first checks that there is a document and that IsLocked is false. The formula
// and shortcut dialogs record the old state in an undo command before they write, and call
// DocumentChanged afterwards. fCurrentProperty, set by ProplistCurrentPropChanged and
// ShowColorPanel, decides which colour UpdateSystemPicker passes to the colour panel.
constexpr ::LayoutObject::ObjectProperty kPropFirstObject = 170, kPropFirstEvent = 355, kPropLastEvent = 415;
// The shortcut row: its keys are edited in the key capture dialog; the
// keys themselves are the shortcut property, read again at undo.
constexpr ::LayoutObject::ObjectProperty kPropShortcutKeys = 254, kPropShortcut = 253;
// The rows that open the formula editor on a formula of the selection,
// kinds 0 to 3 in order.
constexpr ::LayoutObject::ObjectProperty kPropFirstFormula = 530, kPropLastFormula = 533;

// Both ends count, so 355 and 415 are events. They lie above kPropFirstObject, which is why
// lep_IsFormLevel has to test for them separately.
bool lep_IsEvent(::LayoutObject::ObjectProperty inID) { return inID >= kPropFirstEvent && inID <= kPropLastEvent; }

// The colour properties the colour panel follows.
bool lep_IsColor(::LayoutObject::ObjectProperty inID)
{
    for (::LayoutObject::ObjectProperty id : {222, 224, 236, 438, 440, 442, 443, 459})
        if (id == inID)
            return true;
    return false;
}

// The object's colour of that property; false for none, "automatic" or
// "transparent".
bool lep_ObjectColor(VJsonLayoutObject& ioObject, ::LayoutObject::ObjectProperty inID, VColor& outColor)
{
    // The command only carries the answer here: the object writes its value into it as text, which
    // is then parsed.
    VJSONLayoutCommand command(inID);
    ioObject.GetProperty(inID, &command);
    uint32_t argb = 0;
    // An alpha of zero counts as no colour, so 0x00FF0000 is refused while 0x80FF0000 gives 255,
    // 0, 0 with its alpha dropped. On false outColor keeps what the caller put there, and
    // ShowColorPanel relies on that.
    if (!VCSSUtil::ParseColor(command.GetString(), argb) || (argb >> 24) == 0)
        return false;
    outColor = VColor(uint8_t((argb >> 16) & 0xFF), uint8_t((argb >> 8) & 0xFF), uint8_t(argb & 0xFF));
    return true;
}

// A property of the form itself: below the object properties, or an event
// with nothing selected.
bool lep_IsFormLevel(const VJSONLayoutDocument& inDocument, ::LayoutObject::ObjectProperty inID)
{
    // A selection rules out form properties whatever the number. With none, 100 and 360 pass,
    // while 200 fails because it is an object property and no event.
    if (inDocument.CountSelectedObjects() > 0)
        return false;
    return inID < kPropFirstObject || lep_IsEvent(inID);
}

// Changes a property of the form itself in one step with the form's own
// record: inChange answers whether it changed anything, and a change that
// changed nothing leaves no step behind.
template <typename Change>
bool lep_ChangeFormProperty(VJSONLayoutDocument& ioDocument, ::LayoutObject::ObjectProperty inID, Change inChange)
{
    // The step count is taken before the record is built, so that a step opened here can be told
    // from one that was already there.
    VUndoLayout& undo = ioDocument.GetUndoLayout();
    const size_t steps = undo.CountUndoSteps();
    ioDocument.BuildUndoSetProp(inID);
    const bool opened = undo.CountUndoSteps() > steps;
    // The record has to exist before the change runs, since it keeps the value that undo brings
    // back.
    const bool changed = inChange();
    // Undo is called only if the count rose, say from 4 to 5. Had it stayed at 4, undoing would
    // take back the user's previous step instead.
    if (!changed && opened)
        (void)undo.Undo(false);
    return changed;
}

}   // namespace

// The answer is a number, not a flag: 0 means the property does not apply, and the functions that
// change the form go on only when it is exactly 1.
int LayoutEditor_JSONForm::CanHandleProperty(Prop inID) const
{
    if (fDocument == nullptr)
        return 0;
    if (fDocument->CountSelectedObjects() == 0)
        return lep_IsFormLevel(*fDocument, inID) ? fDocument->CanHandleProperty(inID) : 0;
    return inID < kPropFirstObject ? 0 : VJSONSelectionProps::CanHandleProperty(*fDocument, inID);
}

void LayoutEditor_JSONForm::GetProperty(Prop inID, VJSONLayoutCommand* ioCommand) const
{
    if (fDocument == nullptr || ioCommand == nullptr)
        return;
    // No form-level test is made here, unlike in CanHandleProperty: with nothing selected any
    // property number is passed to the document.
    if (fDocument->CountSelectedObjects() == 0) {
        fDocument->GetProperty(inID, ioCommand);
        return;
    }
    // Whether the selected objects differ in this value is reported here but not passed on to the
    // caller.
    bool mixed = false;
    (void)VJSONSelectionProps::GetProperty(*fDocument, inID, ioCommand, mixed);
}

bool LayoutEditor_JSONForm::SetProperty(Prop inID, VJSONLayoutCommand* ioCommand, bool& outRefresh)
{
    // Cleared before the first return, so a refused change never leaves the caller with an old
    // refresh request.
    outRefresh = false;
    if (fDocument == nullptr || ioCommand == nullptr || IsLocked())
        return false;
    bool changed = false;
    // The plug-in area's advanced properties row opens its plug-in's editor.
    if (inID == VJsonWidgetPlugin::kProp_CustomProperties && fDocument->CountSelectedObjects() > 0) {
        // EditExtProp calls DocumentChanged itself, so this branch returns before the common
        // ending would call it a second time.
        changed = EditExtProp();
        outRefresh = changed;
        UpdateMenusAndTools();
        return changed;
    }
    if (inID >= kPropFirstFormula && inID <= kPropLastFormula && fDocument->CountSelectedObjects() > 0) {
        // The distance from the first row is the formula kind: 532 - 530 gives kind 2. A new row
        // must keep this numbering.
        changed = EditObjectFormula(inID - kPropFirstFormula);
        // The list is refreshed even when the formula editor was cancelled; the return value alone
        // tells whether something changed.
        outRefresh = true;
        UpdateMenusAndTools();
        return changed;
    }
    if (fDocument->CountSelectedObjects() > 0) {
        if (inID < kPropFirstObject)
            return false;
        bool limits = false;
        // The selection may report changed limits apart from its result, so the scroll sizes are
        // recomputed on that report alone.
        changed = VJSONSelectionProps::SetProperty(*fDocument, inID, ioCommand, outRefresh, limits);
        if (limits)
            ComputeScrollSizes();
    } else {
        if (!lep_IsFormLevel(*fDocument, inID) || fDocument->CanHandleProperty(inID) != 1)
            return false;
        bool redraw = false;
        // The document's answer decides whether the undo step stays. The redraw request counts
        // only together with a real change.
        changed = lep_ChangeFormProperty(*fDocument, inID,
                                         [&] { return fDocument->SetProperty(inID, ioCommand, outRefresh, redraw); });
        if (changed && redraw)
            ComputeScrollSizes();
    }
    if (changed)
        DocumentChanged();
    UpdateMenusAndTools();
    return changed;
}

bool LayoutEditor_JSONForm::EditExtProp()
{
    if (fDocument == nullptr || IsLocked())
        return false;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, false, false);
    // Only the first plug-in area found is edited, even if several are selected, because the loop
    // returns right after its dialog.
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance()) {
        auto* area = dynamic_cast<VJsonWidgetPlugin*>(object);
        if (area == nullptr)
            continue;
        const bool accepted = area->EditPlugInProps();
        // The plug-in may have changed its own state even when it refused.
        SetDirty(true);
        // Only an accepted dialog is announced as a document change; a refused one just leaves the
        // form marked dirty.
        if (accepted)
            DocumentChanged();
        return accepted;
    }
    return false;
}

bool LayoutEditor_JSONForm::EditObjectFormula(int32_t inKind)
{
    if (fDocument == nullptr || IsLocked())
        return false;
    // Works in two passes: the first collects the objects that have this formula kind and compares
    // their texts and tables, the second writes the edited text to all of them. Objects without
    // the kind are skipped.
    std::vector<VJsonLayoutObject*> candidates;
    VString common;
    VDB8ZTableProxy* table = nullptr;
    bool sameText = true, sameTable = true;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, true, true);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance()) {
        auto* json = dynamic_cast<VJsonLayoutObject*>(o);
        if (json == nullptr || !json->CanHandleFormula(inKind))
            continue;
        VString text;
        json->GetFormula(inKind, text);
        // The first candidate sets the text and table that the later ones are compared with. Once
        // one differs, the flag stays false for the rest.
        if (candidates.empty()) {
            common = text;
            table = json->GetSourceTable();
        } else {
            sameText = sameText && common.CompareToSameKind(text, true) == CR_EQUAL;
            sameTable = sameTable && json->GetSourceTable() == table;
        }
        candidates.push_back(json);
    }
    if (candidates.empty())
        return false;
    // The common table when it is one of the database's tables, else the
    // first; the common text, else none.
    const short number = sameTable && table != nullptr ? table->GetTableNumber() : 0;
    // The number must lie between 1 and the last table and have a handle. With differing tables it
    // is 0, so the editor opens on table 1.
    const bool valid = number >= 1 && number <= GetLastTableNo() && GetCritHandle(number) != nullptr;
    VString text = sameText ? common : VString();
    // Cancelling leaves no trace, because neither the undo command nor any object has been touched
    // yet.
    if (!coreruntime::qed::EditFormula(valid ? number : 1, text))
        return false;
    const ::LayoutObject::ObjectProperty first = candidates.front()->GetPropertyForFormulaKind(inKind);
    // All the records go into this one command, so a single undo restores every object the formula
    // was written to.
    fDocument->StartUndoCommand(first);
    for (VJsonLayoutObject* object : candidates) {
        // Each object is asked for its own property number, since the same formula kind need not
        // have the same number in every object.
        const ::LayoutObject::ObjectProperty id = object->GetPropertyForFormulaKind(inKind);
        // The record is made before SetProperty so that it holds the old formula. An object may
        // return none and is still changed.
        if (VJSONUndo_JSONProp* record = object->CreateUndoCommand(id))
            fDocument->AddUndoCommand(record);
        VJSONLayoutCommand command(id);
        command.SetString(text, true);
        bool refresh = false, relayout = false;
        (void)object->SetProperty(id, &command, refresh, relayout);
        InvalObject(object, 32);
    }
    fDocument->TouchGeometryStamp();
    DocumentChanged();
    // Asks for new values only. As the selection is the same, the host and the colour panel are
    // left alone.
    UpdateProperties(true, false);
    return true;
}

bool LayoutEditor_JSONForm::GetModKeys()
{
    if (fDocument == nullptr || IsLocked())
        return false;
    // The one selected object with a shortcut (groups not entered).
    VJsonLayoutObject* candidate = nullptr;
    // Counting goes on after the first match, because the dialog may open only when exactly one
    // object qualifies.
    int candidates = 0;
    for (::LayoutObject* o = fDocument->GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
        auto* json = dynamic_cast<VJsonLayoutObject*>(o);
        if (json != nullptr && json->IsSelected() && json->CanHandleProperty(kPropShortcutKeys) == 1 &&
            json->GetShortcut() != nullptr) {
            candidate = json;
            ++candidates;
        }
    }
    // Several candidates give a beep, while none at all returns silently.
    if (candidates > 1)
        VSound::Beep();
    VJSONShortcut::KeyEditor edit = VJSONShortcut::GetKeyEditor();
    if (candidates != 1 || edit == nullptr)
        return false;
    VJSONShortcut& shortcut = *candidate->GetShortcut();
    // The dialog works on a local copy, so cancelling it leaves the shortcut's keys as they were.
    VJSONShortcut::Keys keys = shortcut.GetKeys();
    if (!edit(keys))
        return false;
    fDocument->StartUndoCommand(0);
    // The undo record must come before SetKeys, or it would capture the new keys.
    fDocument->AddUndoCommand(shortcut.CreateUndo(*candidate, kPropShortcut));
    shortcut.SetKeys(keys, candidate->GetAccessor());
    InvalObject(candidate, 32);
    DocumentChanged();
    UpdateProperties(false, false);
    return true;
}

bool LayoutEditor_JSONForm::ResetProperty(Prop inID)
{
    if (fDocument == nullptr || IsLocked())
        return false;
    if (fDocument->CountSelectedObjects() == 0) {
        // The form's own property, in one step with its record.
        if (!lep_IsFormLevel(*fDocument, inID) || fDocument->CanHandleProperty(inID) != 1)
            return false;
        const bool reset = lep_ChangeFormProperty(*fDocument, inID, [&] { return fDocument->ResetProperty(inID); });
        if (reset) {
            // ResetProperty reports no redraw request as SetProperty does, so the scroll sizes are
            // recomputed after every successful reset.
            ComputeScrollSizes();
            DocumentChanged();
        }
        UpdateMenusAndTools();
        return reset;
    }
    if (inID < kPropFirstObject)
        return false;
    const bool reset = ResetObjectProperty(inID);
    if (reset)
        RedrawContent(false);
    UpdateMenusAndTools();
    return reset;
}

void LayoutEditor_JSONForm::UpdateDynamicPropertyBefore(VJsonLayoutObject* inObject, Prop inID,
                                                        VJSONLayoutCommand* ioCommand)
{
    if (ioCommand == nullptr)
        return;
    // The display formats follow the project's filters.
    if ((inID == 170 || inID == 171) && fDocument != nullptr)
        if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
            (void)manager->GetGlobals().Synchronize_Formats(fDocument->GetDatabase());
    // The choices are filled after the formats were synchronized, so they can include new ones. A
    // null object means the form's own property.
    if (inObject != nullptr)
        inObject->UpdateChoiceList(inID, ioCommand);
    else if (fDocument != nullptr)
        fDocument->UpdateChoiceList(inID, ioCommand);
}

void LayoutEditor_JSONForm::UpdateDynamicPropertyAfter(VJsonLayoutObject*, Prop, VJSONLayoutCommand* ioCommand)
{
    // The list shows what the command now holds among its choices.
    if (ioCommand != nullptr && ioCommand->ChoiceListExNeedsSync())
        ioCommand->SynchronizeChoiceListEx();
}

void LayoutEditor_JSONForm::UpdateProperties(bool inValues, bool inSelection)
{
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        manager->UpdatePropertyListFromLayout(fDocument, inValues, inSelection);
    if (inSelection && fHost != nullptr)
        fHost->UpdateFromSelection();
    // Skipped for pure value updates, so the panel follows only when the selection part is asked
    // for.
    if (inSelection)
        UpdateSystemPicker();
}

void LayoutEditor_JSONForm::ProplistCurrentPropChanged(Prop inID)
{
    fCurrentProperty = inID;
    UpdateSystemPicker();
}

void LayoutEditor_JSONForm::UpdateSystemPicker()
{
    VColorPanel* panel = VColorPanel::Get();
    // The panel follows exactly one selected object. With none or several it keeps its colour.
    if (fDocument == nullptr || !panel->IsVisible() || fDocument->CountSelectedObjects() != 1)
        return;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, true, true);
    auto* object = dynamic_cast<VJsonLayoutObject*>(it.GetCurrent());
    if (object == nullptr)
        return;
    VColor color;
    // On a colour row only that property counts: if the object lacks it or it holds no colour, the
    // panel stays unchanged and no other property is tried.
    if (lep_IsColor(fCurrentProperty)) {
        if (object->CanHandleProperty(fCurrentProperty) == 1 && lep_ObjectColor(*object, fCurrentProperty, color))
            panel->SetColor(color);
        return;
    }
    const bool font = object->CanHandleProperty(231) == 1;
    // The first property the object handles ends the search, even without a usable colour. If 222
    // is "transparent", 224 is not consulted.
    for (Prop id : {font ? Prop(236) : Prop(222), Prop(222), Prop(224), Prop(438), Prop(440)})
        if (object->CanHandleProperty(id) == 1) {
            if (lep_ObjectColor(*object, id, color))
                panel->SetColor(color);
            return;
        }
}

void LayoutEditor_JSONForm::ShowColorPanel(Prop inID)
{
    if (fDocument == nullptr)
        return;
    // The list shows the selection's rows before it goes to the colour's.
    UpdateProperties(false, true);
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        (void)manager->SetCurrentPropInPropertyList(inID);
    fCurrentProperty = inID;
    VColorPanel* panel = VColorPanel::Get();
    // Starts from the panel's present colour, which remains when there is no object or its
    // property has no colour.
    VColor color = panel->GetColor();
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, true, true);
    if (auto* object = dynamic_cast<VJsonLayoutObject*>(it.GetCurrent()))
        (void)lep_ObjectColor(*object, inID, color);
    panel->Show(color);
    // Has to follow Show, because UpdateSystemPicker does nothing while the panel is hidden.
    UpdateSystemPicker();
}

void LayoutEditor_JSONForm::ShowProperties(bool inShow)
{
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        (void)manager->ShowPropertyList(fDocument, inShow);
}

}   // namespace ovak
