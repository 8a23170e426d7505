// VLayoutNamedSelection: a named group of objects of a form in the editor:
// its name, its master object, the layer its members show on, a change
// count that moves and resizes of a member increment (what follows the
// group's rectangle watches it), and whether the editor draws the group's
// selection as a whole, and its members in the order they joined (the
// first is the master). Groups are shared between their page's manager,
// undo records and copies of the manager; objects point to theirs.
// VLayoutNamedSelectionMgr: the groups of one page, in the order they were
// added.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VJSONObject;
class VJsonLayoutObject;

class VLayoutNamedSelection {
public:
    explicit VLayoutNamedSelection(const VString& inName) : fName(inName) {}

    const VString& GetName() const { return fName; }
    void SetName(const VString& inName) { fName = inName; }
    // The first member; a group without members may still be given one.
    ::LayoutObject* GetMaster() const { return fMaster; }
    void SetMaster(::LayoutObject* inMaster) { fMaster = inMaster; }
    // A member joins (nothing for null or a member): its group link is set.
    void Add(VJsonLayoutObject* inObject);
    // A member leaves (nothing for a non-member): its group link is cleared.
    void Remove(VJsonLayoutObject* inObject);
    // Every member's group link is cleared; the list too unless inKeep.
    void RemoveAll(bool inKeepMembers);
    // The members' group links point here again (an undo putting the group
    // back), or nowhere (taking it out).
    void _AttachObject();
    void _DetachObject();
    const std::vector<VJsonLayoutObject*>& GetMembers() const { return fMembers; }
    int GetLayer() const { return fLayer; }
    // Layers 0 to 9; other values change nothing.
    void SetLayer(int inLayer)
    {
        if (inLayer >= 0 && inLayer <= 9)
            fLayer = inLayer;
    }
    // The rectangle round its members, computed again from them.
    Rect ComputeBounds();
    // The bounds last computed (or given).
    const Rect& GetBounds() const { return fBounds; }
    // Moves and resizes the group: each member keeps its place and size in
    // proportion to the group's rectangle (a group of no width or height
    // only moves on that axis).
    void SetBounds(const Rect& inBounds);
    // Whether every member is selected.
    bool AllObjectsSelected() const;
    uint32_t GetChangeCount() const { return fChangeCount; }
    void IncrementChangeCount() { ++fChangeCount; }
    bool IsDrawnAsWhole() const { return fDrawnAsWhole; }
    void SetDrawnAsWhole(bool inOn) { fDrawnAsWhole = inOn; }
    // The group as a whole is selected; one member is selected on its own
    // inside it (the editor sets that).
    bool IsSelected() const { return fSelected; }
    void SetSelected(bool inOn) { fSelected = inOn; }
    bool IsInnerSelected() const { return fInnerSelected; }
    void SetInnerSelected(bool inOn) { fInnerSelected = inOn; }
    // Every member is selected (deselected); the group's own mark becomes
    // inSelected and the inner mark is cleared.
    void SelectObjects(bool inSelected = true);
    void DeselectObjects(bool inSelected = false);

private:
    VString fName;
    std::vector<VJsonLayoutObject*> fMembers;
    ::LayoutObject* fMaster = nullptr;
    Rect fBounds{0, 0, 0, 0};
    int fLayer = 0;
    uint32_t fChangeCount = 0;
    bool fDrawnAsWhole = false;
    bool fSelected = false;
    bool fInnerSelected = false;
};

class VLayoutNamedSelectionMgr {
public:
    using Group = std::shared_ptr<VLayoutNamedSelection>;

    void Add(const Group& inGroup) { fGroups.push_back(inGroup); }
    bool Remove(const VLayoutNamedSelection* inGroup);
    void Clear() { fGroups.clear(); }
    // The first group named exactly so, or null.
    VLayoutNamedSelection* Find(const VString& inName) const;
    size_t GetCount() const { return fGroups.size(); }
    // Every group's members are deselected, with the groups' marks.
    void Deselect();
    const std::vector<Group>& GetGroups() const { return fGroups; }
    // Each group with members becomes a property of inTarget: the array of
    // its members' names. True when one was written.
    bool SaveToJSON(VJSONObject& ioTarget, bool inSelectedOnly) const;

private:
    std::vector<Group> fGroups;
};

}   // namespace ovak
