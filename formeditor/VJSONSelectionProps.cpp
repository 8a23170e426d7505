// The property list over the selected objects of a JSON form document:
// the shared value or "mixed", one change or reset for all of them as a
// single undo step.
#include "formeditor/VJSONSelectionProps.h"

#include "formeditor/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "platform/core/VJSONWriter.h"

namespace ovak {

namespace {

using SelProp = VJSONSelectionProps::Prop;

constexpr SelProp kSelPropObjectKind = 200;
constexpr SelProp kSelPropObjectName = 201;

// The selected objects the list speaks for: groups answer for themselves,
// containers are entered.
template <class F>
void SelPropForEachSelected(const VJSONLayoutDocument& inDocument, F&& inDo)
{
    VJsonLayoutObjectIterator it(inDocument.GetFirstObject(), true, false, true);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        if (!inDo(*static_cast<VJsonLayoutObject*>(object)))
            return;
}

VString SelPropJSONText(const VJSONValue& inValue)
{
    VString text;
    VJSONWriter writer;
    if (writer.StringifyValue(inValue, text) != VE_OK)
        text.Clear();
    return text;
}

// Values of the same kind and content; numbers compared exactly, as the
// list shows them.
bool SelPropSameValue(const VJSONValue& inA, const VJSONValue& inB)
{
    if (inA.GetType() != inB.GetType())
        return false;
    switch (inA.GetType()) {
        case JSON_null:
        case JSON_undefined:
        case JSON_true:
        case JSON_false:
            return true;
        case JSON_number:
            return inA.GetNumber() == inB.GetNumber();
        case JSON_string:
            return inA.GetStringPtr()->EqualToStringRaw(*inB.GetStringPtr());
        default:
            return SelPropJSONText(inA).EqualToStringRaw(SelPropJSONText(inB));
    }
}

// Properties that open an editor or name the object: nothing to reset.
bool SelPropCannotReset(SelProp inID)
{
    return inID == kSelPropObjectKind || inID == kSelPropObjectName || inID == 203 || inID == 239 || inID == 254 ||
           inID == 497 || (inID >= 518 && inID <= 521);
}

bool SelPropIsCoordinate(SelProp inID) { return inID >= 210 && inID <= 215; }

// Opens the change's undo step: the rectangles of the whole selection for
// a coordinate, else each handling object's record of the property.
void SelPropBuildUndo(VJSONLayoutDocument& ioDocument, SelProp inID)
{
    if (SelPropIsCoordinate(inID)) {
        ioDocument.StartUndoCommand(inID);
        ioDocument.AddUndoCommand(new VJSONUndo_ChangeBounds(&ioDocument, ioDocument.SaveObjSelPos()));
        return;
    }
    bool opened = false;
    SelPropForEachSelected(ioDocument, [&](VJsonLayoutObject& ioObject) {
        if (ioObject.CanHandleProperty(inID) != 1)
            return true;
        VJSONUndo_JSONProp* record = ioObject.CreateUndoCommand(inID);
        if (record == nullptr)
            return true;
        if (!opened)
            ioDocument.StartUndoCommand(inID);
        opened = true;
        ioDocument.AddUndoCommand(record);
        return true;
    });
}

bool SelPropSameBounds(const Rect& inA, const Rect& inB)
{
    return inA.left == inB.left && inA.top == inB.top && inA.right == inB.right && inA.bottom == inB.bottom;
}

}   // namespace

int VJSONSelectionProps::CanHandleProperty(const VJSONLayoutDocument& inDocument, Prop inID)
{
    int result = 0;
    bool any = false;
    SelPropForEachSelected(inDocument, [&](VJsonLayoutObject& ioObject) {
        const int handled = ioObject.CanHandleProperty(inID);
        if (handled == 0) {
            result = 0;
            any = false;
            return false;
        }
        if (!any)
            result = handled;
        else if (handled == -1)
            result = -1;
        any = true;
        return true;
    });
    return any ? result : 0;
}

bool VJSONSelectionProps::GetProperty(const VJSONLayoutDocument& inDocument, Prop inID, VJSONLayoutCommand* ioCommand,
                                      bool& outMixed)
{
    outMixed = false;
    if (ioCommand == nullptr)
        return false;
    bool found = false;
    SelPropForEachSelected(inDocument, [&](VJsonLayoutObject& ioObject) {
        if (ioObject.CanHandleProperty(inID) == 0)
            return true;
        if (!found) {
            found = ioObject.ReadHandledProperty(inID, *ioCommand);
            return true;
        }
        VJSONLayoutCommand other(inID);
        if (ioObject.ReadHandledProperty(inID, other) &&
            !SelPropSameValue(ioCommand->GetJSONValue(), other.GetJSONValue())) {
            outMixed = true;
            return false;
        }
        return true;
    });
    if (outMixed) {
        ioCommand->SetNull(false);
        ioCommand->SetDefault(false);
    }
    return found;
}

bool VJSONSelectionProps::SetProperty(VJSONLayoutDocument& ioDocument, Prop inID, VJSONLayoutCommand* ioCommand,
                                      bool& outRefreshList, bool& outLimitsChanged)
{
    outLimitsChanged = false;
    if (ioCommand == nullptr || ioDocument.IsLocked() || ioDocument.CountSelectedObjects() == 0)
        return false;

    if (inID == kSelPropObjectName) {
        // One name for one object: the first selected one takes it.
        VJsonLayoutObject* first = nullptr;
        SelPropForEachSelected(ioDocument, [&](VJsonLayoutObject& ioObject) {
            first = &ioObject;
            return false;
        });
        if (first == nullptr)
            return false;
        const VString oldName = first->GetName();
        VString name = ioCommand->GetString();
        const bool renamed = ioDocument.RenameObject(first, name, true);
        // A refused name shows the object's own again.
        ioCommand->SetString(renamed ? name : oldName, true);
        if (!renamed)
            ioCommand->SetError(1);
        outRefreshList = true;
        if (renamed && !oldName.EqualToStringRaw(name))
            ioDocument.SetDirty(true);
        return renamed;
    }

    SelPropBuildUndo(ioDocument, inID);
    bool changed = false;
    SelPropForEachSelected(ioDocument, [&](VJsonLayoutObject& ioObject) {
        if (ioObject.CanHandleProperty(inID) != 1)
            return true;
        const Rect before = ioObject.GetBounds();
        bool relayout = false;
        if (ioObject.SetProperty(inID, ioCommand, outRefreshList, relayout)) {
            changed = true;
            if (!SelPropSameBounds(before, ioObject.GetBounds()))
                outLimitsChanged = true;
        }
        return true;
    });
    if (outLimitsChanged)
        (void)ioDocument.MakeLimits();
    if (changed)
        ioDocument.SetDirty(true);
    return changed;
}

bool VJSONSelectionProps::ResetProperty(VJSONLayoutDocument& ioDocument, Prop inID)
{
    if (SelPropCannotReset(inID) || ioDocument.IsLocked() || ioDocument.CountSelectedObjects() == 0)
        return false;
    SelPropBuildUndo(ioDocument, inID);
    bool reset = false;
    bool moved = false;
    SelPropForEachSelected(ioDocument, [&](VJsonLayoutObject& ioObject) {
        if (ioObject.CanHandleProperty(inID) != 1)
            return true;
        const Rect before = ioObject.GetBounds();
        if (ioObject.ResetProperty(inID)) {
            reset = true;
            moved = moved || !SelPropSameBounds(before, ioObject.GetBounds());
        }
        return true;
    });
    if (moved)
        (void)ioDocument.MakeLimits();
    if (reset)
        ioDocument.SetDirty(true);
    return reset;
}

}   // namespace ovak
