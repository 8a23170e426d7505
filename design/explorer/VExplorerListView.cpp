// The Explorer's page lists as outlines (see the header).
#include "design/explorer/detail/VExplorerListView.h"

#include "design/explorer/VExplorer.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "platform/gui/VEvent.h"
#include "values/VTree.h"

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
            fExpanded.insert(serial);
            if (TVGetNextItem(inTree, ioData->item, 1) == -1 && item->fSublist != nullptr)
                InsertChildren(inTree, ioData->item, *item->fSublist);
            return false;
        }
        case kTVMsg_Collapsed:
            fExpanded.erase(ExplorerRowSerial(inTree, ioData->item));
            return false;
        case kTVMsg_EditLabel:
        case kTVMsg_EditValue:
            return true;   // the names are edited in their editors, not here
        default:
            return false;
    }
}

void VExplorerListView::InsertChildren(ATreeView_Mac* inTree, int32_t inRow, const VTree& inList)
{
    int32_t last = -1;
    for (const VTreeItem& item : inList.GetItems()) {
        VString label = item.fText;
        TVItemInfo info;
        info.label = &label;
        info.refCon = int64_t(item.fSerial.Get());
        const bool expanded = item.HasChildren() && fExpanded.count(item.fSerial.Get()) != 0;
        info.flags = (item.HasChildren() ? uint32_t(kTVFlag_Expandable) : 0u) | (expanded ? kTVFlag_Expanded : 0u);
        last = TVInsertItem(inTree, inRow, last, &info);
        if (expanded && last != -1)
            InsertChildren(inTree, last, *item.fSublist);
    }
}

void VExplorerListView::Reload(ATreeView_Mac* inTree)
{
    VExplorer* explorer = VExplorer::Get();
    if (inTree == nullptr || explorer == nullptr)
        return;
    VTree* list = explorer->GetPageList(fPage);
    TVSetRedraw(inTree, false);
    for (int32_t row = TVGetNextItem(inTree, -1, 1); row != -1; row = TVGetNextItem(inTree, -1, 1))
        TVDeleteItem(inTree, row);
    if (list != nullptr)
        InsertChildren(inTree, -1, *list);
    // The Explorer's selection of the page shows selected.
    const VTreeItem* selected = explorer->GetSelectedItem(list);
    fShownSelection = selected != nullptr ? selected->fSerial.Get() : 0;
    inTree->DeselectAll();
    for (int32_t row = TVGetNextItem(inTree, -1, 6); row != -1 && fShownSelection != 0;
         row = TVGetNextItem(inTree, row, 6))
        if (ExplorerRowSerial(inTree, row) == fShownSelection) {
            (void)inTree->SelectItem(row, false, false);
            break;
        }
    TVSetRedraw(inTree, true);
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
