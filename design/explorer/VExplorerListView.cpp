// The Explorer's page lists as outlines (see the header).
#include "design/explorer/detail/VExplorerListView.h"

#include "design/explorer/VExplorer.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "platform/gui/VEvent.h"
#include "values/VTree.h"

#include <cmath>
#include <string>

namespace ovak {

namespace {

// The item of a list, at any depth, by its serial (null when gone).
// Read through the lists' const side, which leaves their change stamp as
// it is.
const VTreeItem* ExplorerItemBySerial(const VTree* inList, uint64_t inSerial)
{
    if (inList == nullptr || inSerial == 0)
        return nullptr;
    for (const VTreeItem& item : inList->GetItems()) {
        if (item.fSerial.Get() == inSerial)
            return &item;
        if (const VTreeItem* found = ExplorerItemBySerial(item.fSublist, inSerial))
            return found;
    }
    return nullptr;
}

// What an item stands for, from its list's top: at each level whether it
// has an object (a table mirror or a group object; a marker by its value),
// its number X, its component number Xl, its icon and its text. A list made
// anew gives the same key to the same design object, where each of its
// items has a serial of its own and the groups, read again after each
// change, objects of their own.
std::string ExplorerItemKey(const std::string& inParentKey, const VTreeItem& inItem)
{
    constexpr intptr_t kLargestMarker = 4096;
    const intptr_t object = reinterpret_cast<intptr_t>(inItem.fObject);
    std::string key = inParentKey;
    key += object > -kLargestMarker && object < kLargestMarker ? std::to_string(object) : std::string("o");
    for (const int32_t number :
         {VTreeCustomData::GetCustomDataX(&inItem), VTreeCustomData::GetCustomDataXl(&inItem), inItem.fPictureIcon}) {
        key += '\x1f';
        key += std::to_string(number);
    }
    key += '\x1f';
    key += inItem.fText.ToStdString();
    key += '\x1e';
    return key;
}

// The key of the item of a serial, at any depth (empty when gone).
std::string ExplorerKeyBySerial(const VTree* inList, uint64_t inSerial, const std::string& inParentKey = {})
{
    if (inList == nullptr || inSerial == 0)
        return {};
    for (const VTreeItem& item : inList->GetItems()) {
        std::string key = ExplorerItemKey(inParentKey, item);
        if (item.fSerial.Get() == inSerial)
            return key;
        if (std::string found = ExplorerKeyBySerial(item.fSublist, inSerial, key); !found.empty())
            return found;
    }
    return {};
}

// The item of a key, at any depth (null when gone).
const VTreeItem* ExplorerItemByKey(const VTree* inList, const std::string& inKey, const std::string& inParentKey = {})
{
    if (inList == nullptr || inKey.empty())
        return nullptr;
    for (const VTreeItem& item : inList->GetItems()) {
        const std::string key = ExplorerItemKey(inParentKey, item);
        if (key == inKey)
            return &item;
        // Only the item whose key begins the one looked for holds it.
        if (inKey.compare(0, key.size(), key) == 0)
            if (const VTreeItem* found = ExplorerItemByKey(item.fSublist, inKey, key))
                return found;
    }
    return nullptr;
}

uint64_t ExplorerRowSerial(ATreeView_Mac* inTree, int32_t inRow)
{
    TVItemInfo info;
    return inRow != -1 && TVGetItemInfo(inTree, inRow, &info) ? uint64_t(info.refCon) : 0;
}

}   // namespace

void VExplorerListView::DoPageOpened(VFormObject_listView* inView)
{
    fView = inView;
    Reload(Tree());
}

void VExplorerListView::DoPageClosed(VFormObject_listView* inView)
{
    if (inView == nullptr || inView == fView)
        fView = nullptr;
}

bool VExplorerListView::DoSynchronize(VFormObject_listView* inView)
{
    if (inView != nullptr)
        fView = inView;
    return Follow(Tree());
}

bool VExplorerListView::DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData)
{
    if (inView != nullptr && inView->GetTreeView() != nullptr)
        fView = inView;
    return Answer(inView != nullptr ? inView->GetTreeView() : nullptr, inMessage, ioData);
}

bool VExplorerListView::TreeCallBack(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData)
{
    auto* self = static_cast<VExplorerListView*>(inTree->GetOwner());
    return self != nullptr && self->Answer(inTree, inMessage, ioData);
}

bool VExplorerListView::Answer(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData)
{
    if (inTree == nullptr || ioData == nullptr)
        return false;
    switch (inMessage) {
        case kTVMsg_Expanding: {
            // The children of an item come with its first expansion.
            const uint64_t serial = ExplorerRowSerial(inTree, ioData->item);
            VExplorer* explorer = VExplorer::Get();
            const VTreeItem* item =
                explorer != nullptr ? ExplorerItemBySerial(explorer->GetPageList(fPage), serial) : nullptr;
            if (item == nullptr)
                return false;
            const std::string key = ExplorerKeyBySerial(explorer->GetPageList(fPage), serial);
            fExpanded.insert(key);
            if (TVGetNextItem(inTree, ioData->item, 1) == -1 && item->fSublist != nullptr)
                InsertChildren(inTree, ioData->item, *item->fSublist, key);
            return false;
        }
        case kTVMsg_Collapsed: {
            VExplorer* explorer = VExplorer::Get();
            if (explorer != nullptr)
                fExpanded.erase(
                    ExplorerKeyBySerial(explorer->GetPageList(fPage), ExplorerRowSerial(inTree, ioData->item)));
            return false;
        }
        case kTVMsg_EditLabel:
        case kTVMsg_EditValue:
            return true;   // the names are edited in their editors, not here
        default:
            return false;
    }
}

void VExplorerListView::InsertChildren(ATreeView_Mac* inTree, int32_t inRow, const VTree& inList,
                                       const std::string& inParentKey)
{
    int32_t last = -1;
    for (const VTreeItem& item : inList.GetItems()) {
        const std::string key = ExplorerItemKey(inParentKey, item);
        VString label = item.fText;
        TVItemInfo info;
        info.label = &label;
        info.refCon = int64_t(item.fSerial.Get());
        const bool expanded = item.HasChildren() && fExpanded.count(key) != 0;
        info.flags = (item.HasChildren() ? uint32_t(kTVFlag_Expandable) : 0u) | (expanded ? kTVFlag_Expanded : 0u);
        last = TVInsertItem(inTree, inRow, last, &info);
        if (expanded && last != -1)
            InsertChildren(inTree, last, *item.fSublist, key);
    }
}

void VExplorerListView::Reload(ATreeView_Mac* inTree)
{
    VExplorer* explorer = VExplorer::Get();
    if (inTree == nullptr || explorer == nullptr)
        return;
    VTree* list = explorer->GetPageList(fPage);
    // The scroll place goes with the rows taken away: kept to come back
    // once the rows are in again.
    const double scrolled = inTree->GetScrollOffset();
    TVSetRedraw(inTree, false);
    for (int32_t row = TVGetNextItem(inTree, -1, 1); row != -1; row = TVGetNextItem(inTree, -1, 1))
        TVDeleteItem(inTree, row);
    if (list != nullptr)
        InsertChildren(inTree, -1, *list, {});
    // The Explorer's selection of the page shows selected. A list made anew
    // holds none: the row shown selected before, when its object is still
    // there, stays the selection.
    const VTreeItem* selected = explorer->GetSelectedItem(list);
    if (selected == nullptr && list != nullptr)
        if (const VTreeItem* again = ExplorerItemByKey(list, fShownSelectionKey)) {
            explorer->SelectItem(list, again);
            selected = explorer->GetSelectedItem(list);
        }
    fShownSelection = selected != nullptr ? selected->fSerial.Get() : 0;
    fShownSelectionKey = ExplorerKeyBySerial(list, fShownSelection);
    inTree->DeselectAll();
    for (int32_t row = TVGetNextItem(inTree, -1, 6); row != -1 && fShownSelection != 0;
         row = TVGetNextItem(inTree, row, 6))
        if (ExplorerRowSerial(inTree, row) == fShownSelection) {
            (void)inTree->SelectItem(row, false, false);
            break;
        }
    TVSetRedraw(inTree, true);
    if (const double rowHeight = inTree->GetRowHeight(); rowHeight > 0 && scrolled != inTree->GetScrollOffset())
        inTree->ScrollV(int32_t(std::lround((scrolled - inTree->GetScrollOffset()) / rowHeight)));
    // Reading the lists above counts as a change of them: the stamp the rows
    // stand for is the one after.
    fStamp = VTree::GetChangeStamp();
}

bool VExplorerListView::Follow(ATreeView_Mac* inTree)
{
    if (inTree == nullptr)
        return false;
    // What the Explorer does for a new selection (its preview) reads the
    // lists, which counts as a change of them: the rows stay when nothing
    // else changed them.
    const bool unchanged = VTree::GetChangeStamp() == fStamp;
    TakeSelection(inTree);
    if (unchanged)
        fStamp = VTree::GetChangeStamp();
    if (VTree::GetChangeStamp() == fStamp)
        return false;
    Reload(inTree);
    return true;
}

void VExplorerListView::TakeSelection(ATreeView_Mac* inTree)
{
    VExplorer* explorer = VExplorer::Get();
    const int32_t row = TVGetNextItem(inTree, -1, 0);
    const uint64_t serial = ExplorerRowSerial(inTree, row);
    if (explorer == nullptr || serial == 0 || serial == fShownSelection)
        return;
    fShownSelection = serial;
    VTree* list = explorer->GetPageList(fPage);
    fShownSelectionKey = ExplorerKeyBySerial(list, serial);
    const VTreeItem* item = ExplorerItemBySerial(list, serial);
    if (item == nullptr)
        return;
    if (explorer->GetPage() == fPage)
        explorer->UserSelected(item);
    else
        explorer->SelectItem(list, item);
}

bool VExplorerListView::ContextClick(ATreeView_Mac* inTree, const VPoint& inPoint, const VMouseEvent& inEvent)
{
    VExplorer* explorer = VExplorer::Get();
    if (inTree == nullptr || explorer == nullptr)
        return false;
    // The row under the click is the one whose menu shows.
    TVHitCode part = kTVHit_None;
    const int32_t row = inTree->HitTest(inPoint, part);
    if (row != -1 && part != kTVHit_None) {
        (void)inTree->SelectItem(row, false, false);
        TakeSelection(inTree);
    }
    return explorer->DoContextMenu(inEvent);
}

bool VExplorerListView::DoubleClick(ATreeView_Mac* inTree, const VPoint& inPoint)
{
    VExplorer* explorer = VExplorer::Get();
    if (inTree == nullptr || explorer == nullptr || explorer->GetPage() != fPage)
        return false;
    TVHitCode part = kTVHit_None;
    const int32_t row = inTree->HitTest(inPoint, part);
    if (row == -1 || part == kTVHit_None)
        return false;
    (void)inTree->SelectItem(row, false, false);
    TakeSelection(inTree);
    return explorer->EditSelectedForm();
}

void VExplorerListView::DoDoubleClic(VFormObject_listView* inView, double inX, double inY)
{
    if (inView == nullptr)
        return;
    fView = inView;
    (void)DoubleClick(inView->GetTreeView(), VPoint{inX, inY});
}

void VExplorerListView::DoContextualMenu(VFormObject_listView* inView, const VMouseEvent& inEvent, const VWindow&)
{
    if (inView == nullptr)
        return;
    fView = inView;
    (void)ContextClick(inView->GetTreeView(), inView->GetContextualPoint(), inEvent);
}

}   // namespace ovak
