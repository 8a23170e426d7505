// The outline control: the item table, the tree operations, the callback
// protocol and the C interface. Geometry, drawing and events are in
// ATreeView_MacDrawing.cpp and ATreeView_MacEvents.cpp.
#include "forms/drawing/ATreeView_Mac.h"

#include <algorithm>
#include <cmath>

#include "forms/drawing/detail/ATreeViewEditor.h"
#include "forms/drawing/GCVI_Handler.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/gui/VScrollView.h"

using namespace ovak;

namespace {

// The control's scroll bar tells the control, not its parent frame, when
// its value moves.
class ATreeViewScrollBar : public VScrollBar {
public:
    ATreeViewScrollBar(const VRect& inBounds, ATreeView_Mac* inOwner) : VScrollBar(inBounds, false), fOwner(inOwner)
    {
        EnableFrameMessaging();
    }
    // A copied bar points at the same control. The pointer is borrowed, so copying needs no
    // further care for ownership.
    ATreeViewScrollBar(const ATreeViewScrollBar&) = default;
    // Called by the control's destructor before the bar leaves its frame. After this the bar falls
    // back to the listener of its base class and no longer reaches the dying control.
    void Detach() { fOwner = nullptr; }

protected:
    IFrameListener* DoGetParentListener() override
    {
        return fOwner != nullptr ? static_cast<IFrameListener*>(fOwner) : VScrollBar::DoGetParentListener();
    }

private:
    ATreeView_Mac* fOwner;
};

}   // namespace

// ---------------------------------------------------------------------------
// Creation

ATreeView_Mac::ATreeView_Mac(VFont* inFont)
{
    // A font given by the caller is shared through a reference pointer. The standard font arrives
    // already retained, so its reference is adopted rather than counted a second time.
    if (inFont != nullptr)
        fFont = VRefPtr<VFont>(inFont);
    else
        fFont = AdoptRef(VFontMgr::RetainStdFont(7));
}

ATreeView_Mac* ATreeView_Mac::Create(VView* inFrame, VView* inLayer, const VRect& inRect, double inSeparatorRatio,
                                     uint32_t inFlags, TVCallBack inCallBack, void* inOwner, VFont* inFont)
{
    // The frame is required because Init adds the scroll bar to it as a child. The other pointers
    // are stored without a check here, and Call copes with a null callback.
    if (inFrame == nullptr)
        return nullptr;
    auto* control = new ATreeView_Mac(inFont);
    control->fIndentButtons = false;
    control->fOwner = inOwner;
    control->fFlags = inFlags;
    control->fCallBack = inCallBack;
    control->fViewRect = inRect;
    // NaN would pass through clamp unchanged, hence the test for a finite value. A ratio of 1.4
    // becomes 1.0 and one of -0.2 becomes 0.0, while NaN or infinity leaves the member's initial
    // ratio in place.
    if (std::isfinite(inSeparatorRatio))
        control->fSeparatorRatio = std::clamp(inSeparatorRatio, 0.0, 1.0);
    control->fLayer = inLayer;
    control->fParentFrame = inFrame;
    (void)control->Init();
    return control;
}

// Runs once, at the end of Create, because it reads the view rectangle and the parent frame that
// Create has just stored.
bool ATreeView_Mac::Init()
{
    GetFontInfo();
    const double width = GCVI_Handler::GetLookScrollBarWidth();
    // The bar lies inside the right edge of the view over its full height. With a view from x 10
    // to 210 and a bar 15 wide, it starts at 195.
    VRect bar{fViewRect.GetRight() - width, fViewRect.y, width, fViewRect.height};
    auto scrollBar = std::make_unique<ATreeViewScrollBar>(bar, this);
    scrollBar->SetVisible(false);
    // Ownership of the bar moves to the frame, and fScrollBar is a borrowed pointer. The
    // destructor therefore takes the bar out with RemoveChild instead of deleting it.
    fScrollBar = static_cast<VScrollBar*>(fParentFrame->AddChild(std::move(scrollBar)));
    PlaceSeparator(false);
    return true;
}

ATreeView_Mac::~ATreeView_Mac()
{
    // Taking the redraw lock first hides the scroll bar while the items are removed. The lock is
    // not given back, since the control is going away.
    SetRedraw(false);
    // The editor is detached from the control before the frame removes it, and the pointer is
    // cleared so that the RemoveEdit call inside DeleteItem finds no editor left.
    if (fEditView != nullptr) {
        fEditView->Detach();
        (void)fParentFrame->RemoveChild(fEditView);
        fEditView = nullptr;
    }
    // With kTVStyle_SendDeleted set this still calls the callback for the items, so the callback
    // and whatever it uses must outlive the control. The scroll bar is removed afterwards because
    // DeleteItem may adjust it.
    DeleteItem(-1);
    if (fScrollBar != nullptr) {
        // The downcast holds because Init creates the bar as an ATreeViewScrollBar.
        static_cast<ATreeViewScrollBar*>(fScrollBar)->Detach();
        (void)fParentFrame->RemoveChild(fScrollBar);
        fScrollBar = nullptr;
    }
    fIconCache.clear();
}

void ATreeView_Mac::SetIndentButtons(bool inOn)
{
    fIndentButtons = inOn;
    fIndent = inOn ? 20 : 16;
    InvalView();
}

// ---------------------------------------------------------------------------
// The table

bool ATreeView_Mac::IsUsedSlot(int32_t inItem) const
{
    // In fParent, -2 marks a free slot, -1 a root item, and 0 or more is the index of the parent.
    return inItem >= 0 && size_t(inItem) < fItems.size() && fItems[size_t(inItem)].fParent != -2;
}

// Returns true when a freed slot is reused and false when a record is appended; outIndex is set in
// both cases. Appending can move the whole table, so references into fItems taken before the call
// must not be used after it. Reuse also means that an index kept after its item was deleted may
// later name a different item.
bool ATreeView_Mac::FindFreeSlot(int32_t& outIndex)
{
    // Every slot below fFreeHint is used, so the first free one is found
    // from there; without free slots a record is appended at once.
    if (fFreeCount > 0) {
        for (size_t i = fFreeHint; i < fItems.size(); ++i) {
            if (fItems[i].fParent == -2) {
                outIndex = int32_t(i);
                // Example: slots 0 to 4 exist and slot 2 was freed, so the count is 1 and the hint
                // 2. The next insertion gets slot 2, the hint becomes 3 and the count 0, and the
                // one after that appends slot 5.
                fFreeHint = i + 1;
                --fFreeCount;
                return true;
            }
        }
    }
    fItems.emplace_back();
    outIndex = int32_t(fItems.size() - 1);
    fFreeHint = fItems.size();
    return false;
}

// The item must already be unlinked, since the reset wipes its parent and sibling links. Assigning
// a fresh record also releases the stored strings, and it relies on a default record having -2 as
// its parent.
void ATreeView_Mac::FreeSlot(int32_t inItem)
{
    TVMacItem& item = fItems[size_t(inItem)];
    item = TVMacItem();
    ++fFreeCount;
    // Lowering the hint keeps the rule that no free slot lies below it, on which the search in
    // FindFreeSlot depends.
    fFreeHint = std::min(fFreeHint, size_t(inItem));
}

void ATreeView_Mac::Unlink(int32_t inItem)
{
    TVMacItem& item = fItems[size_t(inItem)];
    // The walk follows the address of each link rather than the items, so the first child and a
    // later sibling need no separate cases. For siblings 3, 5, 7, removing 5 stops at the link
    // inside 3 and sets it to 7; removing 3 changes the parent's first-child link instead.
    int32_t* link = item.fParent == -1 ? &fFirstRoot : &fItems[size_t(item.fParent)].fFirstChild;
    while (*link != -1 && *link != inItem)
        link = &fItems[size_t(*link)].fNextSibling;
    if (*link == inItem)
        *link = item.fNextSibling;
    item.fNextSibling = -1;
}

int32_t ATreeView_Mac::GetDepth(int32_t inItem) const
{
    // Root items have depth 0, as does an unused index. The climb ends at the parent value -1.
    int32_t depth = 0;
    if (!IsUsedSlot(inItem))
        return 0;
    for (int32_t p = fItems[size_t(inItem)].fParent; p >= 0; p = fItems[size_t(p)].fParent)
        ++depth;
    return depth;
}

bool ATreeView_Mac::HasButtonOrChildren(int32_t inItem) const
{
    // No slot check here: the caller must pass an item in use.
    const TVMacItem& item = fItems[size_t(inItem)];
    return item.fFirstChild != -1 || (item.fState & kTVState_Expandable) != 0;
}

// ---------------------------------------------------------------------------
// Callback protocol

void ATreeView_Mac::FillInfo(int32_t inItem, TVItemInfo& outInfo) const
{
    const TVMacItem& item = fItems[size_t(inItem)];
    outInfo.refCon = item.fRefCon;
    outInfo.icon = item.fIcon;
    outInfo.expandedIcon = item.fExpandedIcon;
    uint32_t flags = 0;
    if ((item.fState & kTVState_Selected) != 0)
        flags |= kTVFlag_Selected;
    if ((item.fState & kTVState_Expanded) != 0)
        flags |= kTVFlag_Expanded;
    if ((item.fState & kTVState_LabelOnly) != 0)
        flags |= kTVFlag_LabelOnly;
    // An expandable item reports children even before it has any, which lets a callback add them
    // when the item is opened. Actual children without that state give kTVFlag_HasChildren alone.
    if ((item.fState & kTVState_Expandable) != 0)
        flags |= kTVFlag_HasChildren | kTVFlag_Expandable;
    else if (item.fFirstChild != -1)
        flags |= kTVFlag_HasChildren;
    outInfo.flags = flags;
}

bool ATreeView_Mac::Call(TVMessage inMessage, int32_t inItem, TVMessageData& ioData)
{
    ioData.item = inItem;
    if (IsUsedSlot(inItem)) {
        VString* label = ioData.info.label;
        VString* value = ioData.info.value;
        // FillInfo rebuilds the flags from the item's state, so the request bit for editing has to
        // be saved and added again.
        const uint32_t extra = ioData.info.flags & kTVFlag_ForEdit;
        FillInfo(inItem, ioData.info);
        ioData.info.flags |= extra;
        ioData.info.label = label;
        ioData.info.value = value;
    }
    if (fCallBack == nullptr)
        return false;
    const bool result = fCallBack(this, inMessage, &ioData);
    // The callback may have deleted the item or made the table grow. The slot is therefore tested
    // again and the record looked up by index, not through an earlier reference.
    if (IsUsedSlot(inItem)) {
        switch (inMessage) {
            case kTVMsg_Collapsed:
            case kTVMsg_Expanding:
            case kTVMsg_EditLabel:
            case kTVMsg_EditValue:
            case kTVMsg_Deleted:
                // For these messages the callback can replace the item's reference value by
                // writing to the message data. The text messages are left out: SetItemLabel copies
                // the value itself, and GetItemLabel ignores a change.
                fItems[size_t(inItem)].fRefCon = ioData.info.refCon;
                break;
            default:
                break;
        }
    }
    return result;
}

void ATreeView_Mac::GetItemLabel(int32_t inItem, VString* outLabel, VString* outValue, int32_t* outIcon, bool inForEdit)
{
    if (!IsUsedSlot(inItem) || (outLabel == nullptr && outValue == nullptr && outIcon == nullptr))
        return;
    TVMacItem* item = &fItems[size_t(inItem)];
    const bool labelOnly = (item->fState & kTVState_LabelOnly) != 0;
    bool askLabel = false, askValue = false;
    if (outLabel != nullptr) {
        // A stored string wins. An item without one has its text supplied by the callback each
        // time it is wanted.
        if (item->fLabel != nullptr)
            *outLabel = *item->fLabel;
        else {
            outLabel->Clear();
            askLabel = true;
        }
    }
    if (outValue != nullptr) {
        if (item->fValue != nullptr)
            *outValue = *item->fValue;
        else {
            outValue->Clear();
            // Items that show just a label never have the callback asked for a value; the output
            // stays empty unless a value is stored.
            askValue = !labelOnly;
        }
    }
    if (outIcon != nullptr)
        *outIcon = (item->fState & kTVState_Expanded) != 0 ? item->fExpandedIcon : item->fIcon;
    // Asking for the icon always goes on to the callback, even when both texts are stored, so that
    // it can choose another icon.
    if (!askLabel && !askValue && outIcon == nullptr)
        return;
    TVMessageData data;
    // A null pointer tells the callback that this text is not wanted, either because it is stored
    // here or because the caller did not ask for it.
    data.info.label = askLabel ? outLabel : nullptr;
    data.info.value = askValue ? outValue : nullptr;
    data.info.flags = inForEdit ? uint32_t(kTVFlag_ForEdit) : 0u;
    // When the callback declines or deletes the item, the outputs keep what was set above: stored
    // or empty texts and the item's own icon.
    if (!Call(kTVMsg_GetText, inItem, data) || !IsUsedSlot(inItem))
        return;
    item = &fItems[size_t(inItem)];
    // The callback may announce children that are not in the table yet. The state is remembered so
    // that the item counts as expandable from then on. It is only added here; SetItemLabel and
    // SetItemInfo can clear it.
    if ((data.info.flags & kTVFlag_Expandable) != 0 ||
        ((data.info.flags & kTVFlag_HasChildren) != 0 && item->fFirstChild == -1))
        item->fState |= kTVState_Expandable;
    if (outIcon != nullptr)
        *outIcon = (item->fState & kTVState_Expanded) != 0 ? data.info.expandedIcon : data.info.icon;
}

void ATreeView_Mac::SetItemLabel(int32_t inItem, const VString& inText, bool inIsValue)
{
    if (!IsUsedSlot(inItem))
        return;
    // This copy belongs to the method while the callback looks at it, so the callback must neither
    // delete it nor keep its address. It may put another string in its place, as handled below.
    VString* text = new VString(inText);
    TVMessageData data;
    (inIsValue ? data.info.value : data.info.label) = text;
    // A true answer means the callback has dealt with the text itself, and nothing is stored in
    // the item.
    if (Call(kTVMsg_SetText, inItem, data) || !IsUsedSlot(inItem)) {
        delete text;
        return;
    }
    TVMacItem& item = fItems[size_t(inItem)];
    item.fRefCon = data.info.refCon;
    if ((data.info.flags & kTVFlag_Expandable) != 0)
        item.fState |= kTVState_Expandable;
    else
        item.fState &= ~kTVState_Expandable;
    if ((data.info.flags & kTVFlag_Expanded) != 0)
        item.fState |= kTVState_Expanded;
    else
        item.fState &= ~kTVState_Expanded;
    Touched();
    std::unique_ptr<VString>& stored = inIsValue ? item.fValue : item.fLabel;
    VString* given = inIsValue ? data.info.value : data.info.label;
    // With the pointer unchanged, only a string that is already stored is updated. An item whose
    // text comes from the callback stays that way and will ask for it again in GetItemLabel.
    if (given == text) {
        if (stored != nullptr)
            *stored = *text;
        delete text;
    } else {
        delete text;
        // A replacement must have been allocated with new, because the item now owns it and will
        // delete it. A null pointer drops the stored text, so the callback supplies it from then
        // on.
        stored.reset(given);   // the callback's string (or none) becomes the stored one
    }
    InvalItemByIndex(inItem);
}

// ---------------------------------------------------------------------------
// Item operations

int32_t ATreeView_Mac::InsertItem(int32_t inParent, int32_t inAfter, const TVItemInfo& inInfo)
{
    if ((inParent != -1 && !IsUsedSlot(inParent)) || (inAfter != -1 && !IsUsedSlot(inAfter)))
        return -1;
    RemoveEdit(false);
    int32_t index = -1;
    (void)FindFreeSlot(index);
    // This reference is taken after FindFreeSlot, which may have moved the table.
    TVMacItem& item = fItems[size_t(index)];
    item.fParent = inParent;
    // The item follows inAfter only if both have the same parent. With -1, or with an item from
    // another branch, it becomes the first child.
    if (inAfter != -1 && fItems[size_t(inAfter)].fParent == inParent) {
        item.fNextSibling = fItems[size_t(inAfter)].fNextSibling;
        fItems[size_t(inAfter)].fNextSibling = index;
    } else {
        int32_t& first = inParent == -1 ? fFirstRoot : fItems[size_t(inParent)].fFirstChild;
        item.fNextSibling = first;
        first = index;
    }
    if (inInfo.label != nullptr)
        item.fLabel = std::make_unique<VString>(*inInfo.label);
    if (inInfo.value != nullptr && (fFlags & kTVStyle_TwoColumns) != 0)
        item.fValue = std::make_unique<VString>(*inInfo.value);
    item.fRefCon = inInfo.refCon;
    item.fIcon = inInfo.icon;
    item.fExpandedIcon = inInfo.expandedIcon;
    // Both bits of the parent are needed. An expanded parent inside a collapsed branch is itself
    // hidden, so its new child starts hidden and is not counted.
    const bool visible = inParent == -1 || (fItems[size_t(inParent)].fState & (kTVState_Expanded | kTVState_Visible)) ==
                                               (kTVState_Expanded | kTVState_Visible);
    uint32_t state = visible ? uint32_t(kTVState_Visible) : 0u;
    if ((inInfo.flags & kTVFlag_Expanded) != 0)
        state |= kTVState_Expanded;
    if ((inInfo.flags & kTVFlag_LabelOnly) != 0)
        state |= kTVState_LabelOnly;
    if ((inInfo.flags & (kTVFlag_HasChildren | kTVFlag_Expandable)) != 0)
        state |= kTVState_Expandable;
    item.fState = state;
    Touched();
    if (visible) {
        ++fVisibleCount;
        AdjustScrollBars(false);
        if (CanRedraw())
            InvalView();
    }
    return index;
}

void ATreeView_Mac::DeleteOne(int32_t inItem)
{
    // Deepest first, without recursion: a leaf is deleted, then its parent
    // is looked at again.
    int32_t current = inItem;
    for (;;) {
        // For item 1 with children 2 and 3 the order is 2, 3, 1: the walk goes down to 2, returns
        // to 1, goes down to 3, returns, and finds 1 without children.
        while (fItems[size_t(current)].fFirstChild != -1)
            current = fItems[size_t(current)].fFirstChild;
        // The parent is read now because FreeSlot erases the link.
        const int32_t parent = current == inItem ? -1 : fItems[size_t(current)].fParent;
        // The message goes out while the item is still linked and filled, so the callback can read
        // it and release what its reference value stands for.
        if ((fFlags & kTVStyle_SendDeleted) != 0) {
            TVMessageData data;
            (void)Call(kTVMsg_Deleted, current, data);
        }
        // The callback may have deleted this very item; then there is nothing left to unlink or
        // count.
        if (!IsUsedSlot(current))
            return;
        Unlink(current);
        Touched();
        if ((fItems[size_t(current)].fState & kTVState_Visible) != 0)
            --fVisibleCount;
        // Remembered indices are cleared because the slot can soon belong to another item.
        if (fClickedItem == current)
            fClickedItem = -1;
        if (fLastClicked == current)
            fLastClicked = -1;
        if (fTrackedButton == current)
            fTrackedButton = -1;
        FreeSlot(current);
        if (current == inItem)
            return;
        current = parent;
    }
}

void ATreeView_Mac::DeleteItem(int32_t inItem)
{
    RemoveEdit(false);
    const int32_t before = fVisibleCount;
    // Emptying the control still goes item by item so that the deletion messages are sent. After
    // that the table itself is cleared and new items are numbered from 0 again.
    if (inItem == -1) {
        while (fFirstRoot != -1)
            DeleteOne(fFirstRoot);
        fVisibleCount = 0;
        fItems.clear();
        fFreeCount = 0;
        fFreeHint = 0;
        Touched();
        fFirstRoot = -1;
        fClickedItem = -1;
        fLastClicked = -1;
        fTrackedButton = -1;
    } else if (IsUsedSlot(inItem)) {
        DeleteOne(inItem);
    } else {
        return;
    }
    if (fVisibleCount != before) {
        AdjustScrollBars(false);
        if (CanRedraw())
            InvalView();
    }
}

void ATreeView_Mac::DeleteChildren(int32_t inItem)
{
    if (!IsUsedSlot(inItem))
        return;
    // The first child is read afresh in each round, and the item itself is tested again, since a
    // deletion callback may change either.
    while (IsUsedSlot(inItem) && fItems[size_t(inItem)].fFirstChild != -1)
        DeleteItem(fItems[size_t(inItem)].fFirstChild);
}

bool ATreeView_Mac::GetItemInfo(int32_t inItem, TVItemInfo& ioInfo)
{
    if (!IsUsedSlot(inItem))
        return false;
    VString* label = ioInfo.label;
    VString* value = ioInfo.value;
    FillInfo(inItem, ioInfo);
    ioInfo.label = label;
    ioInfo.value = value;
    // With one column, the value is filled in only for label-only items, and then from the stored
    // string or as empty. Otherwise the caller's value string is left untouched.
    const bool wantsValue = value != nullptr && ((fFlags & kTVStyle_TwoColumns) != 0 ||
                                                 (fItems[size_t(inItem)].fState & kTVState_LabelOnly) != 0);
    GetItemLabel(inItem, label, wantsValue ? value : nullptr, nullptr, false);
    return true;
}

void ATreeView_Mac::SetItemInfo(int32_t inItem, const TVItemInfo& inInfo)
{
    RemoveEdit(false);
    if (!IsUsedSlot(inItem))
        return;
    TVMacItem& item = fItems[size_t(inItem)];
    item.fRefCon = inInfo.refCon;
    item.fIcon = inInfo.icon;
    item.fExpandedIcon = inInfo.expandedIcon;
    // Of the flags, only the expandable one is taken over. Selection, expansion and visibility
    // have their own methods, which also keep the count of visible items right.
    if ((inInfo.flags & kTVFlag_Expandable) != 0)
        item.fState |= kTVState_Expandable;
    else
        item.fState &= ~kTVState_Expandable;
    // Texts are replaced only where the item already stores one; a text supplied by the callback
    // is not turned into a stored one.
    if (inInfo.label != nullptr && item.fLabel != nullptr)
        *item.fLabel = *inInfo.label;
    if (inInfo.value != nullptr && item.fValue != nullptr)
        *item.fValue = *inInfo.value;
    if (CanRedraw())
        InvalItemByIndex(inItem);
}

int32_t ATreeView_Mac::GetNextItem(int32_t inItem) const
{
    // Steps through the whole tree, parents before children, whether the items are visible or not.
    // With root 0 holding 1 and 2 and a second root 3, starting from -1 gives 0, 1, 2, 3 and then
    // -1.
    if (inItem == -1)
        return fFirstRoot;
    if (!IsUsedSlot(inItem))
        return -1;
    const TVMacItem& item = fItems[size_t(inItem)];
    if (item.fFirstChild != -1)
        return item.fFirstChild;
    for (int32_t i = inItem; i >= 0; i = fItems[size_t(i)].fParent) {
        if (fItems[size_t(i)].fNextSibling != -1)
            return fItems[size_t(i)].fNextSibling;
    }
    return -1;
}

int32_t ATreeView_Mac::GetNextItem(int32_t inItem, int32_t inMode) const
{
    if (inItem != -1 && !IsUsedSlot(inItem))
        return -1;
    // The modes are: 0 the next selected item, 1 the first child, 4 the next sibling, 6 the next
    // visible item, 8 the clicked item, 9 the next used slot in table order, and 10 the last
    // child. Starting from -1, modes 1, 4, 6 and 10 give the first root.
    switch (inMode) {
        case 0:
            for (int32_t i = GetNextItem(inItem); i != -1; i = GetNextItem(i))
                if ((fItems[size_t(i)].fState & kTVState_Selected) != 0)
                    return i;
            return -1;
        case 1:
            return inItem == -1 ? fFirstRoot : fItems[size_t(inItem)].fFirstChild;
        case 4:
            return inItem == -1 ? fFirstRoot : fItems[size_t(inItem)].fNextSibling;
        case 6: {
            if (inItem == -1)
                return fFirstRoot;
            if ((fItems[size_t(inItem)].fState & kTVState_Visible) != 0)
                return NextVisible(inItem);
            // NextVisible expects a visible start. From a hidden item the full tree order is
            // followed until a visible one turns up.
            for (int32_t i = GetNextItem(inItem); i != -1; i = GetNextItem(i))
                if ((fItems[size_t(i)].fState & kTVState_Visible) != 0)
                    return i;
            return -1;
        }
        case 8:
            return fClickedItem;
        case 9:
            // Table order, not tree order: -1 starts at slot 0 and free slots are skipped.
            for (size_t i = size_t(inItem + 1); i < fItems.size(); ++i)
                if (fItems[i].fParent != -2)
                    return int32_t(i);
            return -1;
        case 10: {
            if (inItem == -1)
                return fFirstRoot;
            int32_t last = fItems[size_t(inItem)].fFirstChild;
            while (last != -1 && fItems[size_t(last)].fNextSibling != -1)
                last = fItems[size_t(last)].fNextSibling;
            return last;
        }
        default:
            return -1;
    }
}

int32_t ATreeView_Mac::NextVisible(int32_t inItem) const
{
    // Visible items follow each other through expanded items.
    const TVMacItem& item = fItems[size_t(inItem)];
    // Unlike GetNextItem, this passes over the children of a collapsed item. The item must be in
    // use and visible, which is not checked.
    if ((item.fState & kTVState_Expanded) != 0 && item.fFirstChild != -1)
        return item.fFirstChild;
    for (int32_t i = inItem; i >= 0; i = fItems[size_t(i)].fParent)
        if (fItems[size_t(i)].fNextSibling != -1)
            return fItems[size_t(i)].fNextSibling;
    return -1;
}

int32_t ATreeView_Mac::VisibleItemAt(int32_t inRank) const
{
    int32_t item = fFirstRoot, rank = 0;
    // Ranks count from 0. The last answer is a starting point as long as its stamp is current and
    // it does not lie beyond the wanted rank. After rank 100, asking for 103 takes 3 steps, while
    // asking for 99 starts again at the first root.
    if (fMemoStamp == fStamp && fMemoItem != -1 && fMemoRank <= inRank) {
        item = fMemoItem;
        rank = fMemoRank;
    }
    while (item != -1 && rank < inRank) {
        item = NextVisible(item);
        ++rank;
    }
    // A rank past the end returns -1 and leaves the remembered position as it was.
    if (item != -1) {
        fMemoStamp = fStamp;
        fMemoItem = item;
        fMemoRank = inRank;
    }
    return item;
}

int32_t ATreeView_Mac::GetPreviousVisible(int32_t inItem) const
{
    // Follows the last child of each expanded item downwards, which ends at the lowest visible row
    // of that branch.
    auto lastVisibleIn = [this](int32_t inFrom) {
        int32_t last = inFrom;
        while ((fItems[size_t(last)].fState & kTVState_Expanded) != 0 && fItems[size_t(last)].fFirstChild != -1) {
            int32_t child = fItems[size_t(last)].fFirstChild;
            while (fItems[size_t(child)].fNextSibling != -1)
                child = fItems[size_t(child)].fNextSibling;
            last = child;
        }
        return last;
    };
    // From -1 the answer is the last visible item of the whole tree, so a caller can start walking
    // backwards.
    if (inItem == -1) {
        if (fFirstRoot == -1)
            return -1;
        int32_t root = fFirstRoot;
        while (fItems[size_t(root)].fNextSibling != -1)
            root = fItems[size_t(root)].fNextSibling;
        return lastVisibleIn(root);
    }
    if (!IsUsedSlot(inItem))
        return -1;
    if ((fItems[size_t(inItem)].fState & kTVState_Visible) != 0) {
        const int32_t parent = fItems[size_t(inItem)].fParent;
        int32_t sibling = parent == -1 ? fFirstRoot : fItems[size_t(parent)].fFirstChild;
        // The row above a first child is its parent; for the first root this gives -1. Otherwise
        // it is the lowest visible row of the sibling before.
        if (sibling == inItem)
            return parent;
        while (sibling != -1 && fItems[size_t(sibling)].fNextSibling != inItem)
            sibling = fItems[size_t(sibling)].fNextSibling;
        return sibling == -1 ? -1 : lastVisibleIn(sibling);
    }
    // A hidden item has no row of its own, so the answer is the last visible item met before it in
    // tree order.
    int32_t previous = -1;
    for (int32_t i = fFirstRoot; i != -1 && i != inItem; i = GetNextItem(i))
        if ((fItems[size_t(i)].fState & kTVState_Visible) != 0)
            previous = i;
    return previous;
}

void ATreeView_Mac::ShowDescendants(int32_t inItem, bool inShow)
{
    // A walk of the subtree without recursion; showing goes only through
    // expanded items.
    Touched();
    int32_t current = fItems[size_t(inItem)].fFirstChild;
    while (current != -1) {
        TVMacItem& item = fItems[size_t(current)];
        // The count changes only when the bit does, so an item already in the wanted state is not
        // counted twice.
        const bool was = (item.fState & kTVState_Visible) != 0;
        if (inShow && !was) {
            item.fState |= kTVState_Visible;
            ++fVisibleCount;
        } else if (!inShow && was) {
            item.fState &= ~kTVState_Visible;
            --fVisibleCount;
        }
        // Hiding enters every branch. Showing skips the children of a collapsed item, which must
        // stay hidden although the item itself appears.
        if (item.fFirstChild != -1 && (!inShow || (item.fState & kTVState_Expanded) != 0)) {
            current = item.fFirstChild;
            continue;
        }
        // Climbs until an ancestor has a next sibling. Reaching inItem ends the walk, so its own
        // siblings are not touched.
        while (current != -1 && current != inItem && fItems[size_t(current)].fNextSibling == -1)
            current = fItems[size_t(current)].fParent;
        if (current == inItem || current == -1)
            break;
        current = fItems[size_t(current)].fNextSibling;
    }
}

void ATreeView_Mac::ExpandItem(int32_t inItem)
{
    if (!IsUsedSlot(inItem) || (fItems[size_t(inItem)].fState & kTVState_Expanded) != 0)
        return;
    // The message is sent while the item is still collapsed. Children that the callback inserts
    // now start hidden and are then shown and counted once by ShowDescendants.
    TVMessageData data;
    (void)Call(kTVMsg_Expanding, inItem, data);
    if (!IsUsedSlot(inItem))
        return;
    fItems[size_t(inItem)].fState |= kTVState_Expanded;
    Touched();
    // The children of a hidden item stay hidden: one of their ancestors is
    // still collapsed.
    if ((fItems[size_t(inItem)].fState & kTVState_Visible) != 0)
        ShowDescendants(inItem, true);
    AdjustScrollBars(false);
}

void ATreeView_Mac::CollapseItem(int32_t inItem)
{
    if (!IsUsedSlot(inItem) || (fItems[size_t(inItem)].fState & kTVState_Expanded) == 0)
        return;
    fItems[size_t(inItem)].fState &= ~kTVState_Expanded;
    Touched();
    ShowDescendants(inItem, false);
    AdjustScrollBars(false);
    // Sent last, when the state and the count are settled, so the callback may delete the children
    // or the item itself.
    TVMessageData data;
    (void)Call(kTVMsg_Collapsed, inItem, data);
}

void ATreeView_Mac::ToggleCollapseExpandItem(int32_t inItem)
{
    if (!IsUsedSlot(inItem))
        return;
    if ((fItems[size_t(inItem)].fState & kTVState_Expanded) != 0)
        CollapseItem(inItem);
    else
        ExpandItem(inItem);
}

void ATreeView_Mac::ExpandCollapse(int32_t inItem, int32_t inMode)
{
    RemoveEdit(false);
    // The roots are collected first because the callbacks may change the sibling links during the
    // loop. Each operation tests its slot again, so an item deleted meanwhile is skipped. Starting
    // from -1 covers the roots, not the items below them.
    std::vector<int32_t> items;
    if (inItem == -1) {
        for (int32_t i = fFirstRoot; i != -1; i = fItems[size_t(i)].fNextSibling)
            items.push_back(i);
    } else if (IsUsedSlot(inItem)) {
        items.push_back(inItem);
    } else {
        return;
    }
    for (int32_t item : items) {
        if (inMode == 0)
            CollapseItem(item);
        else if (inMode == 1)
            ExpandItem(item);
        else if (inMode == 2)
            ToggleCollapseExpandItem(item);
    }
    InvalView();
}

bool ATreeView_Mac::SelectItem(int32_t inItem, bool inExtend, bool inValueColumn)
{
    if (!IsUsedSlot(inItem))
        return false;
    const uint32_t column = inValueColumn ? uint32_t(kTVState_ValueColumn) : 0u;
    // With multiple selection, an extending click toggles the item and leaves the others alone.
    // Any other call makes it the single selected item.
    if ((fFlags & kTVStyle_MultipleSelection) != 0 && inExtend) {
        TVMacItem& item = fItems[size_t(inItem)];
        if ((item.fState & kTVState_Selected) == 0) {
            item.fState = (item.fState & ~kTVState_ValueColumn) | kTVState_Selected | column;
            InvalItemByIndex(inItem);
            // The result is true only when the item ends up as the sole selection. Adding it to
            // others, or taking it out, gives false.
            for (size_t i = 0; i < fItems.size(); ++i)
                if (int32_t(i) != inItem && fItems[i].fParent != -2 && (fItems[i].fState & kTVState_Selected) != 0)
                    return false;
            return true;
        }
        item.fState &= ~(kTVState_Selected | kTVState_ValueColumn);
        InvalItemByIndex(inItem);
        return false;
    }
    for (size_t i = 0; i < fItems.size(); ++i) {
        if (int32_t(i) != inItem && fItems[i].fParent != -2 && (fItems[i].fState & kTVState_Selected) != 0) {
            fItems[i].fState &= ~(kTVState_Selected | kTVState_ValueColumn);
            InvalItemByIndex(int32_t(i));
        }
    }
    TVMacItem& item = fItems[size_t(inItem)];
    const uint32_t before = item.fState;
    item.fState = (item.fState & ~kTVState_ValueColumn) | kTVState_Selected | column;
    // Selecting the same item in the same column again draws nothing.
    if (item.fState != before)
        InvalItemByIndex(inItem);
    return true;
}

void ATreeView_Mac::DeselectAll()
{
    for (size_t i = 0; i < fItems.size(); ++i) {
        if (fItems[i].fParent != -2 && (fItems[i].fState & kTVState_Selected) != 0) {
            fItems[i].fState &= ~kTVState_Selected;
            InvalItemByIndex(int32_t(i));
        }
    }
}

int32_t ATreeView_Mac::FirstSelected() const { return GetNextItem(-1, 0); }

void ATreeView_Mac::EnsureVisible(int32_t inItem, bool inEdit)
{
    if (!IsUsedSlot(inItem))
        return;
    DoEnsureVisible(inItem);
    if (inEdit)
        DoEdit(inItem);
}

void ATreeView_Mac::Activate(bool inState, bool inWhich)
{
    (inWhich ? fActive : fFocused) = inState;
    // Losing either of the two states closes an open edit.
    if (!inState)
        RemoveEdit(false);
    InvalView();
}

void ATreeView_Mac::SetRedraw(bool inOn)
{
    // The locks nest: two calls with false need two with true, and only the outermost pair hides
    // and shows the scroll bar.
    if (!inOn) {
        if (++fRedrawLock == 1 && fScrollBar != nullptr)
            fScrollBar->SetVisible(false);
        return;
    }
    // A release without a matching lock is ignored, so the counter cannot fall below zero.
    if (fRedrawLock == 0)
        return;
    if (--fRedrawLock == 0 && fScrollBar != nullptr) {
        fScrollBar->SetVisible(true);
        // The range may have changed under the lock, so the bar is adjusted again when it returns.
        AdjustScrollBars(true);
    }
}

// ---------------------------------------------------------------------------
// The C interface

int32_t TVInsertItem(ATreeView_Mac* inControl, int32_t inParent, int32_t inAfter, TVItemInfo* inInfo)
{
    if (inControl == nullptr)
        return -1;
    // Without item data the new item gets the defaults of TVItemInfo.
    TVItemInfo none;
    return inControl->InsertItem(inParent, inAfter, inInfo != nullptr ? *inInfo : none);
}

void TVDeleteItem(ATreeView_Mac* inControl, int32_t inItem)
{
    if (inControl != nullptr)
        inControl->DeleteItem(inItem);
}

void TVDeleteChildren(ATreeView_Mac* inControl, int32_t inItem)
{
    if (inControl != nullptr)
        inControl->DeleteChildren(inItem);
}

bool TVGetItemInfo(ATreeView_Mac* inControl, int32_t inItem, TVItemInfo* outInfo)
{
    if (inControl == nullptr || outInfo == nullptr)
        return false;
    // The strings to fill are those the caller has put into the structure; a null pointer there
    // means the text is not wanted.
    return inControl->GetItemInfo(inItem, *outInfo);
}

void TVSetItemInfo(ATreeView_Mac* inControl, int32_t inItem, TVItemInfo* inInfo)
{
    if (inControl != nullptr && inInfo != nullptr)
        inControl->SetItemInfo(inItem, *inInfo);
}

int32_t TVGetNextItem(ATreeView_Mac* inControl, int32_t inItem, int32_t inMode)
{
    // A missing control gives the same -1 as a search that finds no item.
    return inControl == nullptr ? -1 : inControl->GetNextItem(inItem, inMode);
}

void TVExpandCollapse(ATreeView_Mac* inControl, int32_t inItem, int32_t inMode)
{
    if (inControl != nullptr)
        inControl->ExpandCollapse(inItem, inMode);
}

void TVEnsureVisible(ATreeView_Mac* inControl, int32_t inItem, bool inEdit)
{
    if (inControl != nullptr)
        inControl->EnsureVisible(inItem, inEdit);
}

bool TVKey(ATreeView_Mac* inControl, const VKeyEvent& inEvent)
{
    // A missing control answers false.
    return inControl != nullptr && inControl->KeyDown(inEvent);
}

void TVActivate(ATreeView_Mac* inControl, bool inState, bool inWhich)
{
    if (inControl != nullptr)
        inControl->Activate(inState, inWhich);
}

void TVSetRedraw(ATreeView_Mac* inControl, bool inOn)
{
    if (inControl != nullptr)
        inControl->SetRedraw(inOn);
}

bool TVClipboard(ATreeView_Mac* inControl, int32_t inCommand)
{
    return inControl != nullptr && inControl->Clipboard(inCommand);
}
