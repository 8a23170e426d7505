// The named groups of a form in the editor: members and their group links,
// and the groups of one page with their JSON form.
#include "formeditor/detail/VLayoutNamedSelection.h"

#include <algorithm>
#include <cmath>

#include "formeditor/VJsonLayoutObject.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

// Keeps a group's member list and the members' back links in step, and stretches or selects the
// members together. Adding or removing a member sets its link, makes the front of the list the
// master and raises the change count. Resizing first measures the members, then maps their edges
// into the new rectangle. The manager half walks its groups to deselect, find or drop one, and
// writes them to JSON as arrays of member names.
void VLayoutNamedSelection::Add(VJsonLayoutObject* inObject)
{
    if (inObject == nullptr || std::find(fMembers.begin(), fMembers.end(), inObject) != fMembers.end())
        return;
    fMembers.push_back(inObject);
    inObject->SetNamedSelection(this);
    fMaster = fMembers.front();
    ++fChangeCount;
}

void VLayoutNamedSelection::Remove(VJsonLayoutObject* inObject)
{
    auto it = std::find(fMembers.begin(), fMembers.end(), inObject);
    // A null or an object outside the group leaves the links, the master and the change count as
    // they were.
    if (inObject == nullptr || it == fMembers.end())
        return;
    fMembers.erase(it);
    inObject->SetNamedSelection(nullptr);
    // When the master leaves, the longest-standing remaining member takes over; an emptied group
    // has none.
    fMaster = fMembers.empty() ? nullptr : fMembers.front();
    ++fChangeCount;
}

// Cuts the links in both cases; with inKeepMembers the list and master stay, so _AttachObject can
// link the same members again.
void VLayoutNamedSelection::RemoveAll(bool inKeepMembers)
{
    _DetachObject();
    if (!inKeepMembers) {
        fMembers.clear();
        fMaster = nullptr;
    }
    ++fChangeCount;
}

void VLayoutNamedSelection::SelectObjects(bool inSelected)
{
    // The members are selected whatever inSelected says; it sets only the group's own flag.
    for (VJsonLayoutObject* member : fMembers)
        member->SelectObject();
    fSelected = inSelected;
    fInnerSelected = false;
}

void VLayoutNamedSelection::DeselectObjects(bool inSelected)
{
    for (VJsonLayoutObject* member : fMembers)
        member->DeselectObject();
    fSelected = inSelected;
    fInnerSelected = false;
}

// Measures afresh from the members at each call and caches the result; an empty group gives 0, 0,
// 0, 0.
Rect VLayoutNamedSelection::ComputeBounds()
{
    bool first = true;
    Rect bounds{0, 0, 0, 0};
    for (VJsonLayoutObject* member : fMembers) {
        const Rect& r = member->GetBounds();
        // A rectangle may have its edges swapped, so they are put in order before the union.
        const int16_t left = std::min(r.left, r.right), right = std::max(r.left, r.right);
        const int16_t top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
        // The first member replaces the zero rectangle; otherwise members at 10 to 30 and 40 to 60
        // would give a left of 0, not 10.
        if (first) {
            bounds = Rect{top, left, bottom, right};
            first = false;
            continue;
        }
        bounds.left = std::min(bounds.left, left);
        bounds.top = std::min(bounds.top, top);
        bounds.right = std::max(bounds.right, right);
        bounds.bottom = std::max(bounds.bottom, bottom);
    }
    fBounds = bounds;
    return fBounds;
}

void VLayoutNamedSelection::SetBounds(const Rect& inBounds)
{
    const Rect old = ComputeBounds();
    const double oldWidth = old.right - old.left, oldHeight = old.bottom - old.top;
    // A group without width keeps scale 1, which avoids a division by zero: it is moved, not
    // stretched.
    const double scaleH = oldWidth > 0 ? (inBounds.right - inBounds.left) / oldWidth : 1.0;
    const double scaleV = oldHeight > 0 ? (inBounds.bottom - inBounds.top) / oldHeight : 1.0;
    // Old edges 10 to 30 stretched to 100 to 140 give scale 2, so a member's edge at 15 lands on
    // 100 + 5 * 2 = 110. Mapping edges, not sizes, keeps touching members touching.
    auto mapH = [&](int16_t inValue) { return int16_t(std::lround(inBounds.left + (inValue - old.left) * scaleH)); };
    auto mapV = [&](int16_t inValue) { return int16_t(std::lround(inBounds.top + (inValue - old.top) * scaleV)); };
    for (VJsonLayoutObject* member : fMembers) {
        const Rect& r = member->GetBounds();
        member->SetBounds(Rect{mapV(r.top), mapH(r.left), mapV(r.bottom), mapH(r.right)});
    }
    fBounds = inBounds;
    ++fChangeCount;
}

bool VLayoutNamedSelection::AllObjectsSelected() const
{
    // all_of is true for an empty list, so an empty group is ruled out first.
    return !fMembers.empty() &&
           std::all_of(fMembers.begin(), fMembers.end(), [](const VJsonLayoutObject* m) { return m->IsSelected(); });
}

void VLayoutNamedSelection::_AttachObject()
{
    for (VJsonLayoutObject* member : fMembers)
        member->SetNamedSelection(this);
}

void VLayoutNamedSelection::_DetachObject()
{
    // A member whose link already points to another group keeps it.
    for (VJsonLayoutObject* member : fMembers)
        if (member->GetNamedSelection() == this)
            member->SetNamedSelection(nullptr);
}

void VLayoutNamedSelectionMgr::Deselect()
{
    for (const Group& group : fGroups)
        group->DeselectObjects(false);
}

bool VLayoutNamedSelectionMgr::Remove(const VLayoutNamedSelection* inGroup)
{
    auto it = std::find_if(fGroups.begin(), fGroups.end(), [&](const Group& g) { return g.get() == inGroup; });
    if (it == fGroups.end())
        return false;
    fGroups.erase(it);
    return true;
}

VLayoutNamedSelection* VLayoutNamedSelectionMgr::Find(const VString& inName) const
{
    for (const Group& group : fGroups)
        if (group->GetName().EqualToStringRaw(inName))
            return group.get();
    return nullptr;
}

bool VLayoutNamedSelectionMgr::SaveToJSON(VJSONObject& ioTarget, bool inSelectedOnly) const
{
    bool wrote = false;
    for (const Group& group : fGroups) {
        const std::vector<VJsonLayoutObject*>& members = group->GetMembers();
        if (members.empty())
            continue;
        // One selected member is enough: the group is then written with all its names, unselected
        // members included.
        if (inSelectedOnly &&
            std::none_of(members.begin(), members.end(), [](const VJsonLayoutObject* m) { return m->IsSelected(); }))
            continue;
        VRefPtr<VJSONArray> names(new VJSONArray(), false);
        for (const VJsonLayoutObject* member : members)
            if (!names->Push(VJSONValue(member->GetName())))
                return wrote;
        if (ioTarget.SetProperty(group->GetName(), VJSONValue(names.Get())))
            wrote = true;
    }
    return wrote;
}

}   // namespace ovak
