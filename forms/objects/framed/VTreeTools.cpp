// Lookups over hierarchical lists, alone or as displayed (see the header).
#include "forms/objects/framed/VTreeTools.h"

#include "forms/objects/framed/VTreeViewArea.h"
#include "platform/gui/VMenu.h"

using namespace ovak;

namespace VTreeTools {

VTreeViewArea* GetDefaultDisplayLink(const VTree* inList, bool inSameFormOnly, VFormContext* inContext)
{
    const std::vector<VTreeViewArea*> links = VTreeViewArea::GetDisplayLinks(inList);
    // Among the form's views, the one most plainly before the user: shown
    // page, not hidden, focused; the first of equal scores.
    VTreeViewArea* best = nullptr;
    // Starting from 0 with a strict comparison means that a view scoring 0 is not picked here. It
    // can still be returned below as the first link, unless only the same form is allowed.
    int32_t bestScore = 0;
    if (inContext != nullptr)
        for (VTreeViewArea* area : links) {
            if (area->GetFormContext() != inContext)
                continue;
            const int32_t score = area->GetDisplayScore();
            if (score > bestScore) {
                best = area;
                bestScore = score;
                // A score of 7 ends the search at once, since a later view with the same score
                // would not replace this one.
                if (score == 7)
                    break;
            }
        }
    // Without a context the loop did not run, so a call limited to the same form returns null
    // here. Otherwise the first view of the list is taken, whichever form it belongs to.
    if (best != nullptr || inSameFormOnly || links.empty())
        return best;
    return links.front();
}

namespace {

VTreeViewArea* AsArea(IDisplayLink* inLink)
{
    // The kind is tested before the static cast, which checks nothing itself; a link of another
    // kind gives null and not a wrongly typed pointer.
    return inLink != nullptr && inLink->GetDisplayLinkKind() == kDisplayLink_TreeView
               ? static_cast<VTreeViewArea*>(inLink)
               : nullptr;
}

}   // namespace

VTreeViewArea* GetTreeViewArea(const VTree* inList, const VString& inObjectName, bool inSameFormOnly,
                               VFormContext* inContext)
{
    if (inList == nullptr)
        return nullptr;
    if (inObjectName.IsEmpty())
        return GetDefaultDisplayLink(inList, inSameFormOnly, inContext);
    // With a name, the context alone limits the lookup; inSameFormOnly counts only for the default
    // view chosen above.
    return AsArea(inList->GetDisplayLinkByObjectName(inObjectName, inContext));
}

VTreeViewArea* VTreeViewAreaFinder(const VTree* inList, const VString& inName, bool inByVariable)
{
    if (inList == nullptr)
        return nullptr;
    // The lookup is given no form context, whether by variable or by object name.
    return AsArea(inByVariable ? inList->GetDisplayLinkByVariableName(inName, nullptr)
                               : inList->GetDisplayLinkByObjectName(inName, nullptr));
}

namespace {

// The walk of the ND_ family: every item, or with inUseDefaultState not
// into the children of items collapsed by default. inVisit answers true to stop.
template <class Visit>
void Walk(const VTree* inList, bool inUseDefaultState, Visit&& inVisit)
{
    // Returning false only keeps the walk out of an item's children; its later siblings still
    // come. The flag turns those away at once, so inVisit is not called again after it asked to
    // stop.
    bool stop = false;
    treeview_detail::WalkItems(inList, [&](const VTreeItem& inItem, int32_t) {
        if (stop)
            return false;
        stop = inVisit(inItem);
        return !stop && !(inUseDefaultState && inItem.IsCollapsedByDefault());
    });
}

}   // namespace

VTreeItem* ND_GetItemByPosition(const VTree* inList, int32_t inPosition, bool inUseDefaultState)
{
    if (inPosition < 1)
        return nullptr;
    const VTreeItem* found = nullptr;
    int32_t position = 0;
    Walk(inList, inUseDefaultState, [&](const VTreeItem& inItem) {
        // Positions start at 1 and follow the walk. For A with children B and C, then D, position
        // 3 is C; with A collapsed by default and inUseDefaultState set, position 2 is D. A
        // position past the last item gives null.
        if (++position == inPosition)
            found = &inItem;
        return found != nullptr;
    });
    return const_cast<VTreeItem*>(found);
}

int32_t ND_GetItemPosition(const VTree* inList, const VTreeItem* inItem, bool inUseDefaultState)
{
    if (inItem == nullptr)
        return 0;
    int32_t position = 0;
    bool found = false;
    Walk(inList, inUseDefaultState, [&](const VTreeItem& inVisited) {
        ++position;
        // Items are compared by address, so a copy with the same text or reference is not found.
        // An item left out by the walk, such as one below a collapsed parent, gives 0 like one
        // that is not in the list.
        found = &inVisited == inItem;
        return found;
    });
    return found ? position : 0;
}

int32_t ND_CountItems(const VTree* inList, bool inIncludeCollapsed)
{
    int32_t count = 0;
    // The flag is inverted: including collapsed items means that the default state is not used.
    // The visitor answers false each time so that the walk runs to its end.
    Walk(inList, !inIncludeCollapsed, [&](const VTreeItem&) {
        ++count;
        return false;
    });
    return count;
}

VTreeItem* ND_GetItemByTreeItemRef(const VTree* inList, int32_t inReference)
{
    const VTreeItem* found = nullptr;
    Walk(inList, false, [&](const VTreeItem& inItem) {
        // The first item with the reference wins, and collapsed parents are searched too. When
        // references repeat, the later items cannot be reached this way.
        if (inItem.GetTreeItemRef() == inReference)
            found = &inItem;
        return found != nullptr;
    });
    return const_cast<VTreeItem*>(found);
}

int32_t ND_GetItemDirectChildPosition(const VTree* inList, const VTreeItem* inItem)
{
    if (inList == nullptr || inItem == nullptr)
        return 0;
    const VTreeItems& items = inList->GetItems();
    // Looks only at the list's own items, by address, and counts from 1; an item of a sublist
    // gives 0.
    for (size_t i = 0; i < items.size(); ++i)
        if (&items[i] == inItem)
            return int32_t(i + 1);
    return 0;
}

VTreeItem* ND_GetItemByAnonymousData(const VTree* inList, const void* inData)
{
    const VTreeItem* found = nullptr;
    Walk(inList, false, [&](const VTreeItem& inItem) {
        // Only the pointers are compared, not what they point to. A null inData finds the first
        // item whose object is null.
        if (inItem.GetObject() == inData)
            found = &inItem;
        return found != nullptr;
    });
    return const_cast<VTreeItem*>(found);
}

VTreeItem* ND_GetItemByXAndData(const VTree* inList, const void* inData, int32_t inX, bool inWildcard)
{
    // kAnyX works as a wildcard only when inWildcard is set; otherwise it is compared like any
    // other value.
    const bool anyX = inWildcard && inX == kAnyX;
    const VTreeItem* found = nullptr;
    Walk(inList, false, [&](const VTreeItem& inItem) {
        if (inItem.GetObject() == inData && (anyX || VTreeCustomData::GetCustomDataX(&inItem) == inX))
            found = &inItem;
        return found != nullptr;
    });
    return const_cast<VTreeItem*>(found);
}

void ND_MakeItemVisible(const VTree* inList, const VTreeItem* inItem)
{
    std::vector<const VTreeItem*> path;
    // An item that is not in the list leaves everything as it was, since this test comes before
    // Touch and before any state is changed.
    if (inItem == nullptr || !treeview_detail::AncestorsOf(inList, inItem, path))
        return;
    VTree::Touch();
    for (const VTreeItem* ancestor : path)
        const_cast<VTreeItem*>(ancestor)->SetCollapsedByDefault(false);
}

int32_t DD_UsingState_GetItemPosition(const VTree* inList, const VTreeItem* inItem, bool inFlag,
                                      VFormContext* inContext)
{
    if (inList == nullptr)
        return 0;
    // A view answers with its own position for the item. Without one the whole list is walked,
    // collapsed parts included. Setting inFlag limits the search to views of inContext's form but
    // does not prevent this fallback.
    if (VTreeViewArea* area = GetDefaultDisplayLink(inList, inFlag, inContext))
        return area->GetItemPosition(inItem);
    return ND_GetItemPosition(inList, inItem, false);
}

int32_t DD_UsingState_GetItemCount(const VTree* inList, bool inFlag, VFormContext* inContext)
{
    if (inList == nullptr)
        return 0;
    if (VTreeViewArea* area = GetDefaultDisplayLink(inList, inFlag, inContext))
        return area->CountItems(false);
    return int32_t(inList->GetChildCount());
}

bool DD_UsingState_IsItemPositionValid(const VTree* inList, int32_t inPosition, bool inFlag, VFormContext* inContext)
{
    // Positions run from 1 to the count, so a count of 3 accepts 1, 2 and 3. A null list counts 0
    // and has no valid position.
    return inPosition > 0 && inPosition <= DD_UsingState_GetItemCount(inList, inFlag, inContext);
}

VTreeItem* DD_UsingState_GetItemByPosition(const VTree* inList, int32_t inPosition, bool inFlag,
                                           VFormContext* inContext)
{
    if (inList == nullptr)
        return nullptr;
    // The same choice of view as in DD_UsingState_GetItemPosition, so a position obtained there
    // can be used here as long as the view and its rows have not changed.
    if (VTreeViewArea* area = GetDefaultDisplayLink(inList, inFlag, inContext))
        return area->GetItemByPosition(inPosition);
    return ND_GetItemByPosition(inList, inPosition, false);
}

void DD_SetItemCollapsed(VTree* inList, VTreeItem* inItem, bool inCollapsed, bool inFlag, VFormContext* inContext)
{
    if (inList == nullptr || inItem == nullptr)
        return;
    // With a view, only that view is told and the item's default state stays. The default is
    // written only when no view was found and inFlag did not limit the call to the form.
    if (VTreeViewArea* area = GetDefaultDisplayLink(inList, inFlag, inContext)) {
        area->SetItemCollapsed(inItem, inCollapsed);
        return;
    }
    if (inFlag)
        return;
    VTree::Touch();
    inItem->SetCollapsedByDefault(inCollapsed);
    if (inCollapsed)
        return;
    // Expanding shows the item: the items above it no longer hide it.
    ND_MakeItemVisible(inList, inItem);
}

bool DD_IsItemCollapsed(const VTree* inList, const VTreeItem* inItem, bool inFlag, VFormContext* inContext)
{
    // A missing list or item counts as collapsed. For a real item only a view is asked, and the
    // default state is not read.
    if (inList == nullptr || inItem == nullptr)
        return true;
    if (VTreeViewArea* area = GetDefaultDisplayLink(inList, inFlag, inContext))
        return area->IsItemCollapsed(inItem);
    return false;
}

void DD_DeSelectAllItems(const VTree* inList, bool inFlag, VFormContext* inContext)
{
    if (VTreeViewArea* area = GetDefaultDisplayLink(inList, inFlag, inContext))
        area->GetSelection().DeSelectAll();
}

void DD_SelectItem(VTree* inList, const VTreeItem* inItem, bool inFlag, VFormContext* inContext, bool inSelect)
{
    if (inList == nullptr || inItem == nullptr)
        return;
    if (VTreeViewArea* area = GetDefaultDisplayLink(inList, inFlag, inContext)) {
        area->GetSelection().SetItemSelected(inItem, inSelect);
        area->SetLayoutDirty();
        return;
    }
    // With no view to hold the selection, the reference is kept in the list, and
    // GetFirstSelectedItem looks the item up from it later. With inFlag set, nothing is
    // remembered.
    if (!inFlag)
        inList->GetPendingSelectionByRef().push_back(inItem->GetTreeItemRef());
}

VTreeItem* DD_GetNthSelectedItem(const VTree* inList, int32_t inIndex, bool inFlag, VFormContext* inContext)
{
    if (VTreeViewArea* area = GetDefaultDisplayLink(inList, inFlag, inContext))
        return area->GetSelection().GetSelectedTreeItem(inIndex);
    return nullptr;
}

int32_t DD_GetSelectedItemCount(const VTree* inList, bool inFlag, VFormContext* inContext)
{
    if (VTreeViewArea* area = GetDefaultDisplayLink(inList, inFlag, inContext))
        return area->GetSelection().GetSelectedItemCount();
    return 0;
}

VTreeItem* GetFirstSelectedItem(const VTree* inList)
{
    if (inList == nullptr)
        return nullptr;
    // A view's selection takes precedence over the pending references, even when it is empty. As
    // no context is passed, the view used is the list's first one.
    if (GetDefaultDisplayLink(inList, false, nullptr) != nullptr)
        return DD_GetNthSelectedItem(inList, 1, false, nullptr);
    const std::vector<int32_t>& pending = inList->GetPendingSelectionByRef();
    // Only the first pending reference is tried; if no item has it any more, the answer is null.
    return pending.empty() ? nullptr : ND_GetItemByTreeItemRef(inList, pending.front());
}

void DD_SelectNthItem(int32_t inReference, int32_t inIndex, bool inFlag, VFormContext* inContext)
{
    // AdoptRef takes over the reference GetVTree returned, so the list is released on every way
    // out.
    VRefPtr<VTree> list = AdoptRef(VTree::GetVTree(inReference, nullptr));
    // The index counts the list's direct children from 1. The test below 1 matters for 0, which
    // would pass the size test and then ask for child -1.
    if (!list || inIndex < 1 || size_t(inIndex) > list->GetChildCount())
        return;
    if (VTreeViewArea* area = GetDefaultDisplayLink(list.Get(), inFlag, inContext))
        area->GetSelection().SetItemSelected(list->GetChildAt(size_t(inIndex - 1)), true);
}

VTreeItem* DD_GetItemForClicInWindow(const VTree* inList, double inY, bool inFlag, VFormContext* inContext,
                                     VTreeViewRectContext* outRow)
{
    if (inList == nullptr)
        return nullptr;
    VTreeViewArea* area = GetDefaultDisplayLink(inList, inFlag, inContext);
    if (area == nullptr)
        return nullptr;
    // The window position becomes one relative to the area's top: a click at 240 with the area at
    // 100 gives 140. Only the vertical position decides the row.
    const double y = inY - area->LocalToWindow(VPoint{0, 0}).y;
    const int32_t row = area->GetRowForClic(y);
    VTreeItem* item = area->GetItemByPosition(row);
    // outRow is filled only when there is an item under the click; otherwise the caller's value
    // stays as it was.
    if (item != nullptr && outRow != nullptr)
        (void)area->ComputeRectContext(row, *outRow);
    return item;
}

VMenu* CreateVMenuFromVTree(const VTree* inList, const VString& inFontName, double inFontSize,
                            const VString& inCommandPrefix, IMenuDelegate* inDelegate, int32_t inMaxDepth)
{
    // The menu is returned with the reference it was created with, which the caller must take
    // over.
    auto* root = new VMenu(VString());
    root->SetDelegate(inDelegate);
    root->SetFont(inFontName, inFontSize);
    // menus[level]: the menu the items of that level go into; shorter than
    // the level for items below the depth limit or under a list met again.
    std::vector<VMenu*> menus{root};
    int32_t number = 0;
    treeview_detail::WalkItems(inList, [&](const VTreeItem& inItem, int32_t inLevel) {
        // Counted before the depth test, so items left out of the menu still use up a number. The
        // value and command id therefore do not shift when the depth limit changes, and they match
        // the positions of ND_GetItemByPosition without the default state.
        ++number;
        const size_t level = size_t(inLevel);
        if (level >= menus.size())
            return true;   // counted, not shown
        // Drops the submenus of the branch just left. Without this, going from level 2 back to
        // level 0 would leave old menus in place, and children of an item that gets no submenu
        // would be added to them.
        menus.resize(level + 1);
        VString id = inCommandPrefix;
        id.AppendString(VString(std::to_string(number).c_str()));
        VMenuItem item(inItem.GetText());
        item.SetCommandID(id);
        item.SetValue(number);
        item.SetFontStyle(inItem.GetFontStyle());
        VMenuItem& added = menus[level]->Append(item);
        // A negative limit means none. With 2, an item at level 0 gets a submenu (1 < 2) and one
        // at level 1 does not (2 < 2 fails). Limits of 0 and 1 both give the first level alone.
        if (inItem.HasChildren() && (inMaxDepth < 0 || inLevel + 1 < inMaxDepth)) {
            VRefPtr<VMenu> sub = AdoptRef(new VMenu(inItem.GetText()));
            sub->SetDelegate(inDelegate);
            sub->SetFont(inFontName, inFontSize);
            added.SetSubMenu(sub.Get());
            // This plain pointer outlives the local reference, which ends with the block; it
            // relies on the menu item keeping the submenu it was given.
            menus.push_back(sub.Get());
        }
        return true;
    });
    return root;
}

}   // namespace VTreeTools
