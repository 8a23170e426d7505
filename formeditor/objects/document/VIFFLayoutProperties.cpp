// What the property list reads of a binary form's selection: whether each
// selected object has a property, and its value.
#include <algorithm>
#include <vector>

#include "formeditor/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"

namespace {

bool lprop_IsGeometry(LayoutObject::ObjectProperty inID) { return inID >= 210 && inID <= 215; }

// The coordinates as the list shows them: the smaller ends first, so that a
// line drawn right to left or bottom to top reads like a rectangle.
int32_t lprop_Geometry(const Rect& inBounds, LayoutObject::ObjectProperty inID)
{
    const int32_t left = std::min(inBounds.left, inBounds.right), right = std::max(inBounds.left, inBounds.right);
    const int32_t top = std::min(inBounds.top, inBounds.bottom), bottom = std::max(inBounds.top, inBounds.bottom);
    switch (inID) {
        case 210:
            return left;
        case 211:
            return top;
        case 212:
            return right;
        case 213:
            return bottom;
        case 214:
            return right - left;
        default:
            return bottom - top;
    }
}

bool lprop_SameValue(const ovak::VJSONLayoutCommand& inOne, const ovak::VJSONLayoutCommand& inOther)
{
    return inOne.GetLong() == inOther.GetLong() && inOne.GetString().EqualToString(inOther.GetString(), true);
}

}   // namespace

int VIFFLayoutContent::ObjectCanHandleProperty(const LayoutObject& inObject, LayoutObject::ObjectProperty inID)
{
    // Every object has a name and a place; every one but a group can
    // change its kind.
    if (inID == 201 || lprop_IsGeometry(inID))
        return 1;
    if (inID == 200)
        return dynamic_cast<const GroupObject*>(&inObject) == nullptr ? 1 : 0;
    if (const auto* editable = dynamic_cast<const EditableObject*>(&inObject))
        return editable->CanHandleProperty(inID);
    if (const auto* text = dynamic_cast<const TextObject*>(&inObject))
        return text->CanHandleProperty(inID);
    if (const auto* framed = dynamic_cast<const VIFFFramedObject*>(&inObject))
        return framed->CanHandleProperty(inID);
    return 0;
}

bool VIFFLayoutContent::ObjectGetProperty(const LayoutObject& inObject, LayoutObject::ObjectProperty inID,
                                          ovak::VJSONLayoutCommand* ioCommand)
{
    if (ioCommand == nullptr)
        return false;
    if (inID == 201) {
        ioCommand->SetString(inObject.GetName(), false);
        return true;
    }
    if (inID == 200) {
        ioCommand->SetLong(inObject.GetObjectKind(), false);
        return true;
    }
    if (lprop_IsGeometry(inID)) {
        ioCommand->SetLong(lprop_Geometry(inObject.GetBounds(), inID), false);
        return true;
    }
    if (const auto* editable = dynamic_cast<const EditableObject*>(&inObject))
        return editable->GetProperty(inID, ioCommand);
    if (const auto* text = dynamic_cast<const TextObject*>(&inObject))
        return text->GetProperty(inID, ioCommand);
    if (const auto* framed = dynamic_cast<const VIFFFramedObject*>(&inObject))
        return framed->GetProperty(inID, ioCommand);
    return false;
}

int VIFFLayoutContent::CanHandleProperty(LayoutObject::ObjectProperty inID) const
{
    const std::vector<LayoutObject*> selected = GetSelection();
    if (selected.empty())
        return 0;
    int answer = 1;
    for (const LayoutObject* o : selected) {
        const int one = ObjectCanHandleProperty(*o, inID);
        if (one == 0)
            return 0;
        if (one < 0)
            answer = -1;
    }
    return answer;
}

bool VIFFLayoutContent::GetProperty(LayoutObject::ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand,
                                    bool* outMixed) const
{
    if (outMixed != nullptr)
        *outMixed = false;
    bool found = false;
    for (LayoutObject* o : GetSelection()) {
        // A list box's fonts name the style sheets of the form's database.
        if (auto* grid = dynamic_cast<VLayoutGrid*>(o))
            grid->SetDatabase(fDatabase);
        if (!found) {
            found = ObjectGetProperty(*o, inID, ioCommand);
            continue;
        }
        ovak::VJSONLayoutCommand other;
        if (outMixed != nullptr && ObjectGetProperty(*o, inID, &other) && !lprop_SameValue(*ioCommand, other)) {
            *outMixed = true;
            break;
        }
    }
    return found;
}
