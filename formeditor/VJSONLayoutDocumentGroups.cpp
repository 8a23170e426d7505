// The form document's named groups of the current page: grouping the
// selected objects under a free name and ungrouping them, each one undo
// step that gives the page's groups back as they were. A group never keeps
// a single member: a removal that would leave one deletes the group.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/shared/detail/VLayoutNames.h"

namespace ovak {

namespace {

// Keeps code units from 32 up except 127, so tabs and line breaks vanish: "A<tab>B" becomes "AB".
// A name made only of control characters comes back empty, which callers must test for.
VString group_WithoutControls(const VString& inName)
{
    VString result;
    for (VIndex i = 0; i < inName.GetLength(); ++i) {
        const UniChar unit = inName.GetCPointer()[i];
        if (unit >= 32 && unit != 127)
            result.AppendUniChar(unit);
    }
    return result;
}

// Takes the object out of its group; a group left with one member goes.
void group_TakeOut(VLayoutNamedSelectionMgr& ioGroups, VJsonLayoutObject* inObject)
{
    VLayoutNamedSelection* group = inObject->GetNamedSelection();
    if (group == nullptr)
        return;
    group->Remove(inObject);
    group->SetInnerSelected(false);
    // The count is taken after the removal: a group of three keeps two members and stays, while a
    // group of two is down to one and is dissolved. The manager's Remove comes last, as it may
    // drop the last shared reference to the group.
    if (group->GetMembers().size() <= 1) {
        group->SetSelected(false);
        group->RemoveAll(false);
        (void)ioGroups.Remove(group);
    }
}

// Deletes the selected groups whose members are all selected.
bool group_DeleteWholeSelected(VLayoutNamedSelectionMgr& ioGroups)
{
    // The groups are collected first because removing one changes the list being walked. Each
    // plain pointer is used only up to its own removal.
    std::vector<VLayoutNamedSelection*> doomed;
    for (const VLayoutNamedSelectionMgr::Group& group : ioGroups.GetGroups())
        if (group->IsSelected() &&
            std::all_of(group->GetMembers().begin(), group->GetMembers().end(),
                        [](const VJsonLayoutObject* inMember) { return inMember->IsSelected(); }))
            doomed.push_back(group.get());
    for (VLayoutNamedSelection* group : doomed) {
        group->SetSelected(false);
        group->RemoveAll(false);
        (void)ioGroups.Remove(group);
    }
    return !doomed.empty();
}

}   // namespace

// Turns ioName into a name no object, pending object or method file uses, trying the cleaned name
// first and numbered ones after it. Names in inNames are passed to the check too, for callers that
// have given out names the page does not hold yet. True means the name came back exactly as it was
// passed.
bool VJSONLayoutDocument::MakeUniqueGroupName(VString& ioName, std::vector<VString>* inNames) const
{
    VString base = group_WithoutControls(ioName);
    if (base.IsEmpty())
        base = VString("Group");
    // With the error code passed in, a path that cannot be examined counts as no file instead of
    // throwing.
    auto methodFileExists = [&](const VString& inCandidate) {
        VString path;
        VFilePath file;
        std::error_code ec;
        return VJsonLayoutObject::MakeStdObjectMethodPath(inCandidate, path) && ResolveFormPath(path, file) &&
               std::filesystem::exists(file.GetPath().ToStdString(), ec);
    };
    auto pending = [&](const VString& inCandidate) {
        return std::any_of(fPostInit.begin(), fPostInit.end(), [&](const VJsonLayoutObject* inObject) {
            return inObject != nullptr && inObject->GetName().EqualToString(inCandidate, false);
        });
    };
    VString candidate = base;
    // Each round starts again from the base, so the second try numbers the plain name with 2 and
    // does not add a 2 to the name already numbered 1.
    for (int n = 1; (fPages && _IsObjectNameTaken(candidate, nullptr, inNames)) || pending(candidate) ||
                    methodFileExists(candidate);
         ++n) {
        candidate = base;
        MakeNewName(candidate, n);
    }
    // Compared before ioName is overwritten; dropping a control character therefore counts as a
    // change, even when no number was needed.
    const bool unchanged = candidate.EqualToStringRaw(ioName);
    ioName = candidate;
    return unchanged;
}

// Renames a group of the current page as one undo step. The name may still get a number on the
// way, so the caller must read ioName afterwards. A refusal puts the group's present name there,
// or an empty one for a null group.
bool VJSONLayoutDocument::RenameNamedSelection(VLayoutNamedSelection* inGroup, VString& ioName)
{
    VLayoutNamedSelectionMgr* groups = fPages && fEditable ? GetNamedSelections(-1) : nullptr;
    // The plain pointer is looked up in the page's groups to get the shared reference, which the
    // undo record needs to keep the group alive.
    VLayoutNamedSelectionMgr::Group held;
    if (groups != nullptr)
        for (const VLayoutNamedSelectionMgr::Group& group : groups->GetGroups())
            if (group.get() == inGroup)
                held = group;
    if (!held || group_WithoutControls(ioName).IsEmpty()) {
        ioName = inGroup != nullptr ? inGroup->GetName() : VString();
        return false;
    }
    // Leaving here keeps an unchanged name from opening an undo step or marking the document as
    // changed.
    if (ioName.EqualToStringRaw(held->GetName()))
        return true;
    (void)MakeUniqueGroupName(ioName, nullptr);
    StartUndoCommand(kGroupNameProperty);
    // The record is made while the group still has its old name, so it must come before SetName.
    AddUndoCommand(new VJSONUndo_RenameNamedSelection(held));
    held->SetName(ioName);
    fDirty = true;
    return true;
}

// Either adds the loose selected objects to the one selected group, or makes a new group of all
// the selected objects. False means that nothing was changed or recorded.
bool VJSONLayoutDocument::Group()
{
    VLayoutNamedSelectionMgr* groups = fPages && fEditable ? GetNamedSelections(-1) : nullptr;
    if (groups == nullptr)
        return false;
    std::vector<VJsonLayoutObject*> selected;
    for (::LayoutObject* object = GetFirstObject(); object != nullptr; object = object->GetNextObject())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(object); json != nullptr && json->IsSelected())
            selected.push_back(json);
    std::vector<VLayoutNamedSelection*> selectedGroups;
    for (const VLayoutNamedSelectionMgr::Group& group : groups->GetGroups())
        if (group->IsSelected())
            selectedGroups.push_back(group.get());
    // One group selected: the selected objects of no group join it.
    if (selectedGroups.size() == 1) {
        // The undo step opens at the first object that really joins. If all selected objects are
        // already in groups, nothing is recorded and the code goes on to make a new group.
        bool added = false;
        for (VJsonLayoutObject* object : selected) {
            if (object->GetNamedSelection() != nullptr)
                continue;
            if (!added) {
                fUndo.StartCmd(kGroupUndoID);
                fUndo.AddCmd(new VJSONUndo_NamedSelectionManager(this));
            }
            selectedGroups.front()->Add(object);
            added = true;
        }
        if (added) {
            fDirty = true;
            return true;
        }
    }
    // A group of one object would be deleted at once.
    if (selected.size() < 2)
        return false;
    VString name("Group");
    (void)MakeUniqueGroupName(name, nullptr);
    fUndo.StartCmd(kGroupUndoID);
    // The record must be made before any group is deleted or loses a member, or the undo would
    // bring back a half-changed state.
    fUndo.AddCmd(new VJSONUndo_NamedSelectionManager(this));
    (void)group_DeleteWholeSelected(*groups);
    auto group = std::make_shared<VLayoutNamedSelection>(name);
    // Objects leave their old groups one by one. With A and B of an unselected group A, B, C
    // selected along with a loose D, C would stay alone, so the old group goes and the new one
    // holds A, B and D.
    for (VJsonLayoutObject* object : selected) {
        group_TakeOut(*groups, object);
        group->Add(object);
    }
    group->SetLayer(0);
    group->SetSelected(true);
    groups->Add(group);
    fDirty = true;
    return true;
}

// Dissolves the selected groups whose members are all selected, then takes the other selected
// objects out of their groups. A group that still has two members or more after that remains.
bool VJSONLayoutDocument::UnGroup()
{
    VLayoutNamedSelectionMgr* groups = fPages && fEditable ? GetNamedSelections(-1) : nullptr;
    if (groups == nullptr)
        return false;
    std::vector<VJsonLayoutObject*> grouped;
    for (::LayoutObject* object = GetFirstObject(); object != nullptr; object = object->GetNextObject())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(object);
            json != nullptr && json->IsSelected() && json->GetNamedSelection() != nullptr)
            grouped.push_back(json);
    const bool wholeGroup =
        std::any_of(groups->GetGroups().begin(), groups->GetGroups().end(),
                    [](const VLayoutNamedSelectionMgr::Group& inGroup) { return inGroup->IsSelected(); });
    if (grouped.empty() && !wholeGroup)
        return false;
    fUndo.StartCmd(kUnGroupUndoID);
    fUndo.AddCmd(new VJSONUndo_NamedSelectionManager(this));
    (void)group_DeleteWholeSelected(*groups);
    // An object without a group by now is passed over by group_TakeOut, so the list made before
    // the deletion can be used as it is.
    for (VJsonLayoutObject* object : grouped)
        group_TakeOut(*groups, object);
    fDirty = true;
    return true;
}

}   // namespace ovak
