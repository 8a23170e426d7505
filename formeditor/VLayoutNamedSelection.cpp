// The named groups of a form in the editor: members and their group links,
// and the groups of one page with their JSON form.
#include "formeditor/VLayoutNamedSelection.h"

#include <algorithm>

#include "formeditor/VJsonLayoutObject.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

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
    if (inObject == nullptr || it == fMembers.end())
        return;
    fMembers.erase(it);
    inObject->SetNamedSelection(nullptr);
    fMaster = fMembers.empty() ? nullptr : fMembers.front();
    ++fChangeCount;
}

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

void VLayoutNamedSelection::_AttachObject()
{
    for (VJsonLayoutObject* member : fMembers)
        member->SetNamedSelection(this);
}

void VLayoutNamedSelection::_DetachObject()
{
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
