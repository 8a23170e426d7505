// The hierarchical list commands where they meet the form objects that
// show lists: finding the tab control, pop-up menu or hierarchical list of
// a name, the current item of a tab control, and the selection of pop-up
// menus and of lists shown in a form (declared in
// forms/actions/VTreeCommands.h, with the rest of the list commands).
#include "forms/actions/VTreeCommands.h"

#include <algorithm>

#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "forms/objects/framed/VTreeTools.h"
#include "forms/objects/framed/VTreeViewArea.h"
#include "platform/core/VWildcard.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace {

// Resolves the target of a list command and reads or changes the selection where it is kept: in a
// tab control, a pop-up menu, the view of a hierarchical list or, when none of these applies, the
// list's own pending selection. The commands that take an object name for a selection try these
// places in that order and return at the first that matches, so a later place is not updated.
// Named lookups go through FindListObject, which fixes what counts as a list object.
VFormObject_TabControl* TabControlOf(const VString& inObjectName, VFormContext* inContext)
{
    // The cast also gives null when the first list object of that name is of another kind; callers
    // then go on to their next case.
    return inObjectName.IsEmpty()
               ? nullptr
               : dynamic_cast<VFormObject_TabControl*>(VTreeCommands::FindListObject(inObjectName, inContext));
}

// The pop-up menu named (or, without a name, the first of the form that
// shows the list): its selected item is the list's selection.
VFormObject_PopUpMenu* PopUpMenuOf(const VTree* inTree, const VString& inObjectName, VFormContext* inContext)
{
    // A named menu is returned without comparing its list with inTree; only the search without a
    // name matches by list.
    if (!inObjectName.IsEmpty())
        return dynamic_cast<VFormObject_PopUpMenu*>(VTreeCommands::FindListObject(inObjectName, inContext));
    // Without the test of inTree, a null list would match the first menu whose GetList() is null.
    if (inContext == nullptr || inTree == nullptr)
        return nullptr;
    for (VFormObjectIterator it(inContext); VFormObject* object = it.Next();)
        if (auto* menu = dynamic_cast<VFormObject_PopUpMenu*>(object); menu != nullptr && menu->GetList() == inTree)
            return menu;
    return nullptr;
}

// A tab control, a pop-up menu, or an object with a variable that may hold
// a list reference (a hierarchical list).
bool IsListObject(VFormObject* inObject, VFormObject_runtime* inRuntime)
{
    // The data source is only tested for presence, not for holding a list; GetVTree finds that out
    // by reading it. inRuntime must not be null, which both callers check first.
    return dynamic_cast<VFormObject_TabControl*>(inObject) != nullptr ||
           dynamic_cast<VFormObject_PopUpMenu*>(inObject) != nullptr || inRuntime->GetDataSource() != nullptr;
}

}   // namespace

VFormObject* VTreeCommands::FindListObject(const VString& inObjectName, VFormContext* inContext)
{
    if (inContext == nullptr || inObjectName.IsEmpty())
        return nullptr;
    for (VFormObjectIterator it(inContext); VFormObject* object = it.Next();) {
        auto* runtime = dynamic_cast<VFormObject_runtime*>(object);
        // The name must match exactly here, with no wildcards. An object that has the name but is
        // no list object does not end the search.
        if (runtime == nullptr || !runtime->GetName().EqualToStringRaw(inObjectName))
            continue;
        if (IsListObject(object, runtime))
            return object;
    }
    return nullptr;
}

VTreeCommandsIterator::VTreeCommandsIterator(VFormContext* inContext, const VString& inObjectName, bool inAll)
{
    if (inObjectName.IsEmpty() || inContext == nullptr) {
        // The name is kept even when it is empty, so fNames holds exactly one entry in this case.
        fNames.push_back(inObjectName);
        return;
    }
    for (VFormObjectIterator it(inContext); VFormObject* object = it.Next();) {
        auto* runtime = dynamic_cast<VFormObject_runtime*>(object);
        // The null test has to come first, since both later tests use runtime. Here the name given
        // is a pattern, unlike in FindListObject.
        if (runtime == nullptr || !IsListObject(object, runtime) || !MatchWildcard(runtime->GetName(), inObjectName))
            continue;
        // Names are stored, not objects: two matching objects with the same name give two equal
        // entries when inAll is set.
        fNames.push_back(runtime->GetName());
        if (!inAll)
            break;
    }
}

// The list returned carries no count for the caller, who must retain it to keep it. Null means no
// such object, or one whose value leads to no list.
VTree* VTreeCommands::GetVTree(const VString& inObjectName, VFormContext* inContext)
{
    VFormObject* object = FindListObject(inObjectName, inContext);
    if (object == nullptr)
        return nullptr;
    // A tab control without a choice list falls through to its data source, like a hierarchical
    // list.
    if (auto* tab = dynamic_cast<VFormObject_TabControl*>(object); tab != nullptr && tab->GetChoiceList() != nullptr)
        return tab->GetChoiceList();
    // The static cast holds because FindListObject returns only objects that passed the dynamic
    // cast to VFormObject_runtime.
    VDataSource* source = static_cast<VFormObject_runtime*>(object)->GetDataSource();
    int32_t ref = 0;
    // A non-zero result of GetLong is taken as a failed read, and ref is then not used.
    if (source == nullptr || source->GetLong(ref) != 0)
        return nullptr;
    VTree* tree = RetainVTree(ref);
    if (tree != nullptr)
        tree->Release();   // the variable's list lives while the language holds it
    return tree;
}

bool VTreeCommands::GetShowingAreaFontName(VTree* inTree, const VString& inObjectName, VFormContext* inContext,
                                           VString& outName)
{
    VTreeViewArea* area =
        inTree != nullptr ? VTreeTools::GetTreeViewArea(inTree, inObjectName, false, inContext) : nullptr;
    // outName is left as it was when false is returned.
    if (area == nullptr)
        return false;
    outName = area->GetShownFontName();
    return true;
}

// With inCurrent the item comes from the selection and inItemRef is ignored; otherwise a reference
// of 0 stands for the item added last.
VTreeItem* VTreeCommands::GetTreeItemByRefWithStarParam(VTree* inTree, const VString& inObjectName, int32_t inItemRef,
                                                        bool inCurrent, VFormContext* inContext)
{
    if (inTree == nullptr)
        return nullptr;
    if (inCurrent) {
        // Tabs count from 1 and children from 0, so tab 3 gives GetChildAt(2), and tab 0 (none
        // chosen) gives null instead of a huge index.
        if (VFormObject_TabControl* tab = TabControlOf(inObjectName, inContext))
            return tab->GetCurrentSelectedTab() > 0 ? inTree->GetChildAt(size_t(tab->GetCurrentSelectedTab() - 1))
                                                    : nullptr;
        // A list shown in a form: the view's last selected item.
        if (VTreeViewArea* area = VTreeTools::GetTreeViewArea(inTree, inObjectName, false, inContext))
            return area->GetSelection().GetSelectedTreeItem(area->GetSelection().GetSelectedItemCount());
        // No view shows the list, so the last entry of the pending selection counts as current,
        // references being tried before positions.
        if (!inTree->GetPendingSelectionByRef().empty())
            return FindItemByRef(inTree, inTree->GetPendingSelectionByRef().back());
        if (!inTree->GetPendingSelectionByPosition().empty())
            return GetItemAtPosition(inTree, inTree->GetPendingSelectionByPosition().back(), false);
        return nullptr;
    }
    if (inItemRef != 0)
        return FindItemByRef(inTree, inItemRef);
    return inTree->GetLastAddedItem();
}

void VTreeCommands::Command8Z_CountListItems(int32_t inRef, const VString& inObjectName, bool inAll, int32_t& outCount,
                                             VFormContext* inContext)
{
    // Set first, so that a list that can't be found counts 0 items.
    outCount = 0;
    VRefPtr<VTree> tree = ListOf(inRef, inObjectName, inContext);
    // A list shown in a form counts its displayed rows unless all are asked for.
    VTreeViewArea* area =
        tree && !inAll ? VTreeTools::GetTreeViewArea(tree.Get(), inObjectName, false, inContext) : nullptr;
    if (area != nullptr)
        outCount = area->CountItems(false);
    else if (tree)
        outCount = CountItems(tree.Get(), inAll);
}

void VTreeCommands::Command8Z_SelectListItemByPosition(int32_t inRef, const VString& inObjectName,
                                                       const std::vector<int32_t>& inPositions, VFormContext* inContext)
{
    // An empty request leaves the selection as it is, and the calls of front() below rely on this
    // test.
    if (inPositions.empty())
        return;
    VRefPtr<VTree> tree = ListOf(inRef, inObjectName, inContext);
    if (!tree)
        return;
    if (VFormObject_TabControl* tab = TabControlOf(inObjectName, inContext)) {
        // Clamped before narrowing: 40000 becomes 32767, where a bare cast would wrap to a
        // negative tab, and -5 becomes 0, no tab.
        tab->SetCurrentSelectedTab(int16_t(std::clamp<int32_t>(inPositions.front(), 0, INT16_MAX)));
        return;
    }
    // A pop-up menu selects one item, counted among all items.
    if (VFormObject_PopUpMenu* menu = PopUpMenuOf(tree.Get(), inObjectName, inContext)) {
        const int32_t position = inPositions.front();
        (void)menu->SetPopUpMenuSelectedItem(VTreeTools::ND_GetItemByPosition(tree.Get(), position, false), position);
        return;
    }
    // A list shown in a form: its view (the one named) selects the rows as
    // displayed.
    if (VTreeViewArea* area = VTreeTools::GetTreeViewArea(tree.Get(), inObjectName, false, inContext)) {
        // The new rows replace the old selection, so it is emptied first; positions without an
        // item are then skipped.
        area->GetSelection().DeSelectAll();
        for (int32_t position : inPositions)
            if (const VTreeItem* item = area->GetItemByPosition(position))
                area->GetSelection().SetItemSelected(item, true);
        area->SetLayoutDirty();
        return;
    }
    tree->ResetPendingSelection();
    // Positions are checked against the count of all items: with 5 items, the request 0, 3, 9
    // keeps only 3.
    const int32_t count = CountItems(tree.Get(), true);
    for (int32_t position : inPositions)
        if (position >= 1 && position <= count)
            tree->GetPendingSelectionByPosition().push_back(position);
}

void VTreeCommands::Command8Z_SelectListItemByReference(int32_t inRef, const std::vector<int32_t>& inRefs,
                                                        VFormContext* inContext)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree)
        return;
    // An empty inRefs passes the menu by and goes on to the code below, which clears the view's or
    // the pending selection.
    if (VFormObject_PopUpMenu* menu = PopUpMenuOf(tree.Get(), VString(), inContext);
        menu != nullptr && !inRefs.empty()) {
        // Only the first reference is used; one that is not found selects a null item with
        // position -1.
        const VTreeItem* item = VTreeTools::ND_GetItemByTreeItemRef(tree.Get(), inRefs.front());
        (void)menu->SetPopUpMenuSelectedItem(
            item, item != nullptr ? VTreeTools::ND_GetItemPosition(tree.Get(), item, false) : -1);
        return;
    }
    if (VTreeViewArea* area = VTreeTools::GetDefaultDisplayLink(tree.Get(), false, inContext)) {
        VTreeTools::DD_DeSelectAllItems(tree.Get(), false, inContext);
        for (int32_t ref : inRefs) {
            const VTreeItem* item = VTreeTools::ND_GetItemByTreeItemRef(tree.Get(), ref);
            area->MakeItemVisible(item);
            VTreeTools::DD_SelectItem(tree.Get(), item, false, inContext, true);
        }
        return;
    }
    tree->ResetPendingSelection();
    for (int32_t ref : inRefs) {
        // The reference is stored before its item is looked up, so an unknown one is kept too.
        tree->GetPendingSelectionByRef().push_back(ref);
        VTreeItem* item = FindItemByRef(tree.Get(), ref);
        // Clears the collapsed default of each ancestor: for an item in B, itself in A, first B
        // and then A. The item's own flag is not touched.
        for (VTreeItem* parent = item != nullptr ? FindParentItem(tree.Get(), item) : nullptr; parent != nullptr;
             parent = FindParentItem(tree.Get(), parent))
            parent->SetCollapsedByDefault(false);
    }
}

void VTreeCommands::Command8Z_SelectedListItems(int32_t inRef, const VString& inObjectName,
                                                std::vector<int32_t>& outItems, bool inByRef, VFormContext* inContext)
{
    outItems.clear();
    VRefPtr<VTree> tree = ListOf(inRef, inObjectName, inContext);
    if (!tree)
        return;
    if (VFormObject_TabControl* tab = TabControlOf(inObjectName, inContext)) {
        // With no tab chosen, the answer by position is a single 0, while the answer by reference
        // is empty.
        const int16_t current = tab->GetCurrentSelectedTab();
        if (!inByRef)
            outItems.push_back(current);
        else if (const VTreeItem* item = current > 0 ? tree->GetChildAt(size_t(current - 1)) : nullptr)
            outItems.push_back(item->GetTreeItemRef());
        return;
    }
    if (VFormObject_PopUpMenu* menu = PopUpMenuOf(tree.Get(), inObjectName, inContext)) {
        const VTreeItem* item = nullptr;
        // One call gives both the position and the item, and the item decides: without one,
        // outItems stays empty whatever the position.
        if (const int32_t position = menu->GetPopUpMenuSelectedItem(&item); item != nullptr)
            outItems.push_back(inByRef ? item->GetTreeItemRef() : position);
        return;
    }
    // A list shown in a form: the view's selection, in selection order.
    if (VTreeViewArea* area = VTreeTools::GetTreeViewArea(tree.Get(), inObjectName, false, inContext)) {
        const int32_t count = area->GetSelection().GetSelectedItemCount();
        // Selected items are numbered from 1, hence the inclusive upper bound.
        for (int32_t n = 1; n <= count; ++n) {
            const VTreeItem* item = area->GetSelection().GetSelectedTreeItem(n);
            outItems.push_back(inByRef ? item->GetTreeItemRef() : area->GetItemPosition(item));
        }
        return;
    }
    // Both pending lists are answered, references first, so the order of the requests is kept only
    // within each list.
    for (int32_t ref : tree->GetPendingSelectionByRef()) {
        if (inByRef) {
            outItems.push_back(ref);
        } else if (VTreeItem* item = FindItemByRef(tree.Get(), ref)) {
            // A reference whose item has no position above 0 is left out, so the answer can be
            // shorter than the pending selection.
            if (const int32_t position = GetItemPosition(tree.Get(), item, false); position > 0)
                outItems.push_back(position);
        }
    }
    for (int32_t position : tree->GetPendingSelectionByPosition()) {
        // Positions go out as stored, with no new check against the list; asked by reference,
        // those that no longer lead to an item are dropped.
        if (!inByRef)
            outItems.push_back(position);
        else if (VTreeItem* item = GetItemAtPosition(tree.Get(), position, false))
            outItems.push_back(item->GetTreeItemRef());
    }
}

}   // namespace ovak
