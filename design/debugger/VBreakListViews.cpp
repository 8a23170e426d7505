// The break point and catch lists: rows from the break manager, reloaded
// when its change count moved, toggled by their icon, edited in place.
#include "design/debugger/detail/VBreakListViews.h"

#include "design/debugger/VDebugger.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/objects/VFormObject_listView.h"

using namespace ovak;

// Fills a tree with one row per break point or catch and passes clicks and edits on to the break
// manager. The base class handles page opening, reloading and hit testing, while the two derived
// lists supply the change count, the rows, the toggle and the answers to tree messages. A row
// carries the identifier of its entry in refCon, which leads from a row back to the manager.
// Clicks and deletions change only the manager; the rows follow when DoSynchronize finds a change
// count other than the one stored by Reload.
VTraceListViewDelegate::~VTraceListViewDelegate()
{
    if (fSubscribed)
        if (ABreakManager* manager = GetBreakManager())
            manager->Unsubscribe(this);
}

ABreakManager* VTraceListViewDelegate::GetBreakManager() const
{
    return fDebugger != nullptr ? fDebugger->GetBreakManager() : nullptr;
}

bool VTraceListViewDelegate::TreeCallBack(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData)
{
    auto* self = static_cast<VTraceListViewDelegate*>(inTree->GetOwner());
    if (self == nullptr || ioData == nullptr)
        return false;
    // The first tree that calls is kept; later calls do not replace it.
    if (self->fTree == nullptr)
        self->fTree = inTree;
    return self->Answer(inMessage, ioData);
}

// Returns 0 when there is no selected row or its info cannot be read, and the delete methods take
// an identifier of 0 as nothing to delete.
int32_t VTraceListViewDelegate::GetSelectedID(VFormObject_listView*) const
{
    ATreeView_Mac* tree = GetTree();
    const int32_t row = TVGetNextItem(tree, -1, 0);
    TVItemInfo info;
    if (row == -1 || !TVGetItemInfo(tree, row, &info))
        return 0;
    return int32_t(info.refCon);
}

void VTraceListViewDelegate::Mark() { fMarked = true; }

void VTraceListViewDelegate::DoPageOpened(VFormObject_listView* inView)
{
    if (inView != nullptr)
        fView = inView;
    Reload();
    ABreakManager* manager = GetBreakManager();
    // The flag keeps a page opened twice from subscribing twice, and tells DoPageClosed and the
    // destructor whether there is anything to undo.
    if (manager != nullptr && !fSubscribed) {
        manager->Subscribe(this);
        fSubscribed = true;
    }
}

void VTraceListViewDelegate::DoPageClosed(VFormObject_listView* inView)
{
    if (fSubscribed)
        if (ABreakManager* manager = GetBreakManager())
            manager->Unsubscribe(this);
    fSubscribed = false;
    // Closing some other view leaves the current one in place; a null view always clears it.
    if (inView == nullptr || fView == inView)
        fView = nullptr;
}

void VTraceListViewDelegate::Reload()
{
    ATreeView_Mac* tree = GetTree();
    // Leaving before fSeen is stored means a reload without a tree does not count as done, so a
    // pending change is still noticed later.
    if (tree == nullptr)
        return;
    // The count is taken before the rows are read, so a change made while they are being added
    // still shows up as a difference at the next check.
    fSeen = ChangeCount();
    fMarked = false;
    TVSetRedraw(tree, false);
    // The search starts again from -1 after each deletion, because the row just deleted can no
    // longer serve as the starting point.
    for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, -1, 1))
        TVDeleteItem(tree, row);
    AppendRows(tree);
    TVSetRedraw(tree, true);
}

void VTraceListViewDelegate::AppendRow(ATreeView_Mac* inTree, const ATraceDesc& inDesc)
{
    VString label, value;
    inDesc.aGetLabelString(label);
    inDesc.GetConditionString(value);
    TVItemInfo info;
    // The info points at the two local strings, so they have to stay in scope until the insertion
    // has returned.
    info.label = &label;
    info.value = &value;
    info.refCon = inDesc.GetID();
    info.icon = info.expandedIcon = inDesc.aGetIconID();
    int32_t last = -1;
    // Walks to the last row so that the new one goes after it, which keeps the manager's order; in
    // an empty tree last stays -1. The walk is repeated for each row added.
    for (int32_t row = TVGetNextItem(inTree, -1, 1); row != -1; row = TVGetNextItem(inTree, row, 4))
        last = row;
    (void)TVInsertItem(inTree, -1, last, &info);
}

bool VTraceListViewDelegate::DoSynchronize(VFormObject_listView* inView)
{
    if (inView != nullptr)
        fView = inView;
    // With fSeen at 4 and a count of 5 the list is rebuilt and fSeen becomes 5, so the next call
    // returns false unless the count has moved again.
    if (ChangeCount() == fSeen)
        return false;
    Reload();
    return true;
}

bool VTraceListViewDelegate::DoMouseDown(VFormObject_listView* inView, double inX, double inY)
{
    if (inView != nullptr)
        fView = inView;
    ATreeView_Mac* tree = GetTree();
    if (tree == nullptr)
        return false;
    TVHitCode part = kTVHit_None;
    const int32_t row = tree->HitTest(VPoint{inX, inY}, part);
    TVItemInfo info;
    // Only a press on a row's icon toggles and returns true; any other press returns false and
    // changes nothing here.
    if (row == -1 || part != kTVHit_Icon || !TVGetItemInfo(tree, row, &info))
        return false;
    Toggle(int32_t(info.refCon));
    return true;
}

bool VTraceListViewDelegate::DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData)
{
    fView = inView;
    // Answer reads ioData without testing it, so the null test has to come first here, as it does
    // in TreeCallBack.
    return ioData != nullptr && Answer(inMessage, ioData);
}

// ---------------------------------------------------------------------------
// Break points

uint32_t VBreakListViewDelegate::ChangeCount() const
{
    ABreakManager* manager = GetBreakManager();
    return manager != nullptr ? manager->GetBreakChangeCount() : 0;
}

void VBreakListViewDelegate::AppendRows(ATreeView_Mac* inTree)
{
    ABreakManager* manager = GetBreakManager();
    if (manager == nullptr)
        return;
    const ABreakDescArray& breaks = manager->GetBreaks();
    // Temporary break points get no row, so a row's position can differ from its index in the
    // array; use the identifier to find the entry.
    for (size_t i = 0; i < breaks.GetCount(); ++i)
        if (!breaks.GetAt(i)->IsTemporary())
            AppendRow(inTree, *breaks.GetAt(i));
}

void VBreakListViewDelegate::Toggle(int32_t inID)
{
    if (ABreakManager* manager = GetBreakManager())
        manager->aToggleBreak(inID);
}

void VBreakListViewDelegate::DoDeleteSelection(VFormObject_listView* inView)
{
    const int32_t id = GetSelectedBreakID(inView);
    ABreakManager* manager = GetBreakManager();
    if (id != 0 && manager != nullptr)
        manager->aRemoveBreak(id);
}

// For a new text the manager's result is inverted: false means that it took the condition, true
// that it did not. Without a value or a manager the answer is also false.
bool VBreakListViewDelegate::Answer(TVMessage inMessage, TVMessageData* ioData)
{
    ABreakManager* manager = GetBreakManager();
    switch (inMessage) {
        case kTVMsg_EditLabel:
            return true;
        case kTVMsg_SetText: {
            if (ioData->info.value == nullptr || manager == nullptr)
                return false;
            // The row keeps the normal form of what was typed.
            return !manager->aSetBreakCondition(int32_t(ioData->info.refCon), *ioData->info.value);
        }
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// Catches

uint32_t VCatchListViewDelegate::ChangeCount() const
{
    // Catches have a count separate from that of the break points, so each list compares only its
    // own.
    ABreakManager* manager = GetBreakManager();
    return manager != nullptr ? manager->GetCatchChangeCount() : 0;
}

void VCatchListViewDelegate::AppendRows(ATreeView_Mac* inTree)
{
    ABreakManager* manager = GetBreakManager();
    if (manager == nullptr)
        return;
    const ACatchDescArray& catches = manager->GetCatches();
    for (size_t i = 0; i < catches.GetCount(); ++i)
        AppendRow(inTree, *catches.GetAt(i));
}

void VCatchListViewDelegate::Toggle(int32_t inID)
{
    if (ABreakManager* manager = GetBreakManager())
        manager->aToggleCatch(inID);
}

int32_t VCatchListViewDelegate::AddNewCatch(VFormObject_listView*, int16_t inCommand)
{
    ABreakManager* manager = GetBreakManager();
    return manager != nullptr ? manager->aAddCatch(inCommand) : 0;
}

void VCatchListViewDelegate::DoDeleteSelection(VFormObject_listView* inView)
{
    const int32_t id = GetSelectedCatchID(inView);
    ABreakManager* manager = GetBreakManager();
    if (id != 0 && manager != nullptr)
        manager->aRemoveCatch(id);
}

// False means that the manager or the identifier was not found, and ioText is then untouched. A
// text that gives no catch still returns true.
bool VCatchListViewDelegate::SetLabelText(int32_t inID, VString& ioText)
{
    ABreakManager* manager = GetBreakManager();
    if (manager == nullptr || manager->GetCatches().FindByID(inID) == nullptr)
        return false;
    if (ACatchDesc* made = ACatchDesc::aNewCatchFromText(ioText))
        manager->aReplaceCatch(inID, made);
    // The row shows the label of the catch now under the identifier (the
    // old one when the text gave none).
    if (const ACatchDesc* desc = manager->GetCatches().FindByID(inID))
        desc->aGetLabelString(ioText);
    return true;
}

bool VCatchListViewDelegate::Answer(TVMessage inMessage, TVMessageData* ioData)
{
    ABreakManager* manager = GetBreakManager();
    if (inMessage != kTVMsg_SetText || manager == nullptr)
        return false;
    const int32_t id = int32_t(ioData->info.refCon);
    // The row keeps the normal form of what was typed.
    if (ioData->info.value != nullptr)
        return !manager->aSetCatchCondition(id, *ioData->info.value);
    if (ioData->info.label != nullptr)
        return !SetLabelText(id, *ioData->info.label);
    return false;
}
