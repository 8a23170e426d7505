// The property list over the selected objects of a JSON form document:
// the shared value or "mixed", one change or reset for all of them as a
// single undo step.
#include "formeditor/detail/VJSONSelectionProps.h"

#include <algorithm>
#include <cstdint>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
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

bool SelPropSameBoundsOf(const Rect& inA, const Rect& inB)
{
    return inA.left == inB.left && inA.top == inB.top && inA.right == inB.right && inA.bottom == inB.bottom;
}

// Properties that open an editor or name the object: nothing to reset.
bool SelPropCannotReset(SelProp inID)
{
    return inID == kSelPropObjectKind || inID == kSelPropObjectName || inID == 203 || inID == 239 || inID == 254 ||
           inID == 497 || (inID >= 518 && inID <= 521);
}

bool SelPropIsCoordinate(SelProp inID) { return inID >= 210 && inID <= 215; }

// The named selection of the object when it moves and resizes as one block.
VLayoutNamedSelection* SelPropBlockGroup(const VJsonLayoutObject& inObject)
{
    VLayoutNamedSelection* group = inObject.GetNamedSelection();
    return group != nullptr && group->IsDrawnAsWhole() ? group : nullptr;
}

// A block's coordinate: its left, top, right and bottom edges, its width
// and its height (210 to 215).
int32_t SelPropBlockCoordinate(VLayoutNamedSelection& ioGroup, SelProp inID)
{
    const Rect bounds = ioGroup.ComputeBounds();
    switch (inID) {
        case 210:
            return bounds.left;
        case 211:
            return bounds.top;
        case 212:
            return bounds.right;
        case 213:
            return bounds.bottom;
        case 214:
            return bounds.right - bounds.left;
        default:
            return bounds.bottom - bounds.top;
    }
}

// A coordinate given to a block through its master: 210 and 211 move the
// left and top edges (the opposite edges stay), 212 and 213 place the right
// and bottom edges, 214 and 215 set the width and the height. A rectangle
// left without width or height is refused; true when the block changed.
bool SelPropSetBlockCoordinate(VLayoutNamedSelection& ioGroup, SelProp inID, int32_t inValue)
{
    const Rect old = ioGroup.ComputeBounds();
    int32_t top = old.top, left = old.left, bottom = old.bottom, right = old.right;
    switch (inID) {
        case 210:
            left = inValue;
            break;
        case 211:
            top = inValue;
            break;
        case 212:
            right = inValue;
            break;
        case 213:
            bottom = inValue;
            break;
        case 214:
            right = left + inValue;
            break;
        case 215:
            bottom = top + inValue;
            break;
        default:
            return false;
    }
    if (right <= left || bottom <= top || left < INT16_MIN || right > INT16_MAX || top < INT16_MIN ||
        bottom > INT16_MAX)
        return false;
    const Rect bounds{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    if (SelPropSameBoundsOf(bounds, old))
        return false;
    ioGroup.SetBounds(bounds);
    return true;
}

// Opens the change's undo step: the rectangles of the whole selection for
// a coordinate, else each handling object's record of the property; false
// when no step was opened.
bool SelPropBuildUndo(VJSONLayoutDocument& ioDocument, SelProp inID)
{
    if (SelPropIsCoordinate(inID)) {
        // A group that moves as a block moves its unselected members too:
        // their rectangles go back with the others'.
        VUndoChangeBoundsData data = ioDocument.SaveObjSelPos();
        SelPropForEachSelected(ioDocument, [&](VJsonLayoutObject& ioObject) {
            if (VLayoutNamedSelection* group = SelPropBlockGroup(ioObject))
                for (VJsonLayoutObject* member : group->GetMembers()) {
                    const bool kept = std::any_of(data.fItems.begin(), data.fItems.end(),
                                                  [&](const auto& inItem) { return inItem.first == member; });
                    if (!kept)
                        data.fItems.emplace_back(member, member->GetBounds());
                }
            return true;
        });
        ioDocument.StartUndoCommand(inID);
        ioDocument.AddUndoCommand(new VJSONUndo_ChangeBounds(&ioDocument, std::move(data)));
        return true;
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
    return opened;
}

// A step opened for a change that changed nothing is taken back, so that
// Undo never offers an action the user did not see.
void SelPropDropUnusedStep(VJSONLayoutDocument& ioDocument, bool inOpened, bool inChanged)
{
    if (inOpened && !inChanged)
        (void)ioDocument.GetUndoLayout().Undo(false);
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
    // With several objects, a block answers a coordinate by its bounds, as
    // it takes one.
    const bool blocks = SelPropIsCoordinate(inID) && inDocument.CountSelectedObjects() > 1;
    SelPropForEachSelected(inDocument, [&](VJsonLayoutObject& ioObject) {
        if (VLayoutNamedSelection* group = blocks ? SelPropBlockGroup(ioObject) : nullptr) {
            const int32_t value = SelPropBlockCoordinate(*group, inID);
            if (!found) {
                ioCommand->SetLong(value, true);
                ioCommand->SetDefault(false);
                found = true;
            } else if (ioCommand->GetJSONValue().GetType() != JSON_number || ioCommand->GetLong() != value) {
                outMixed = true;
                return false;
            }
            return true;
        }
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

    if (inID == VJSONLayoutDocument::kGroupNameProperty) {
        // The name of the one group the selection belongs to.
        VLayoutNamedSelection* group = nullptr;
        bool several = false;
        SelPropForEachSelected(ioDocument, [&](VJsonLayoutObject& ioObject) {
            VLayoutNamedSelection* own = ioObject.GetNamedSelection();
            several = several || own == nullptr || (group != nullptr && own != group);
            group = own;
            return true;
        });
        if (group == nullptr || several)
            return false;
        const VString oldName = group->GetName();
        VString name = ioCommand->GetString();
        const bool renamed = ioDocument.RenameNamedSelection(group, name);
        ioCommand->SetString(name, true);
        if (!renamed)
            ioCommand->SetError(1);
        outRefreshList = true;
        return renamed && !oldName.EqualToStringRaw(name);
    }

    const bool opened = SelPropBuildUndo(ioDocument, inID);
    // With several objects, a block answers a coordinate through its
    // master alone; its members follow the block.
    const bool blocks = SelPropIsCoordinate(inID) && ioDocument.CountSelectedObjects() > 1;
    bool changed = false;
    SelPropForEachSelected(ioDocument, [&](VJsonLayoutObject& ioObject) {
        if (VLayoutNamedSelection* group = blocks ? SelPropBlockGroup(ioObject) : nullptr) {
            if (group->GetMaster() == &ioObject && SelPropSetBlockCoordinate(*group, inID, ioCommand->GetLong())) {
                changed = outLimitsChanged = outRefreshList = true;
            }
            return true;
        }
        if (ioObject.CanHandleProperty(inID) != 1)
            return true;
        const Rect before = ioObject.GetBounds();
        bool relayout = false;
        if (ioObject.SetProperty(inID, ioCommand, outRefreshList, relayout)) {
            changed = true;
            if (!SelPropSameBoundsOf(before, ioObject.GetBounds()))
                outLimitsChanged = true;
        }
        return true;
    });
    SelPropDropUnusedStep(ioDocument, opened, changed);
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
    const bool opened = SelPropBuildUndo(ioDocument, inID);
    bool reset = false;
    bool moved = false;
    SelPropForEachSelected(ioDocument, [&](VJsonLayoutObject& ioObject) {
        if (ioObject.CanHandleProperty(inID) != 1)
            return true;
        const Rect before = ioObject.GetBounds();
        if (ioObject.ResetProperty(inID)) {
            reset = true;
            moved = moved || !SelPropSameBoundsOf(before, ioObject.GetBounds());
        }
        return true;
    });
    SelPropDropUnusedStep(ioDocument, opened, reset);
    if (moved)
        (void)ioDocument.MakeLimits();
    if (reset)
        ioDocument.SetDirty(true);
    return reset;
}

}   // namespace ovak
