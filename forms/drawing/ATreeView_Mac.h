// ATreeView_Mac: a self-drawn outline control. Items (labels, optional
// values in a second column, icons, disclosure buttons) live in one table
// of fixed records linked into a tree; an item is known by its slot index
// (-1: none, or the top level as a parent), and freed slots are reused.
// The control draws itself into a graphic context, keeps a vertical scroll
// bar in its parent frame, answers mouse, wheel and keys, edits labels and
// values in place with a styled text edit view, and searches labels as the
// user types. Its hosts fill it through the TV* functions below and hear of
// it through one callback (TVMessage).
// ATreeViewFrame is a frame that hosts one control in a window: it hands
// the window's drawing and events to it.
// Thread rule: main task only; callbacks run inside the calling operation.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VFrame.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class VFont;
class VFontMetrics;
class VGraphicContext;
class VKeyEvent;
class VPictureData;
class VScrollBar;
}   // namespace ovak

class V8ZPictureProxy;
class ATreeView_Mac;
class ATreeViewEditor;

// State bits of an item.
enum : uint32_t {
    kTVState_Expanded = 0x01,
    kTVState_Selected = 0x02,
    kTVState_Visible = 0x04,
    kTVState_Expandable = 0x08,
    kTVState_LabelOnly = 0x10,
    kTVState_ValueColumn = 0x20,
};

// Flags of TVItemInfo.
enum : uint32_t {
    kTVFlag_Selected = 0x01,
    kTVFlag_Expanded = 0x02,
    kTVFlag_HasChildren = 0x04,
    kTVFlag_LabelOnly = 0x08,
    kTVFlag_ForEdit = 0x10,
    kTVFlag_Expandable = 0x20,
};

// Style flags given at creation.
enum : uint32_t {
    kTVStyle_Editable = 0x01,
    kTVStyle_Selectable = 0x02,
    kTVStyle_MultipleSelection = 0x04,
    kTVStyle_TwoColumns = 0x08,
    kTVStyle_DeleteKeys = 0x10,
    kTVStyle_SendDeleted = 0x20,
    kTVStyle_Icons = 0x40,
    kTVStyle_NoButtons = 0x80,
};

struct TVMacItem {
    int32_t fParent = -2;   // -1 top level, -2 free slot
    std::unique_ptr<ovak::VString> fLabel;
    std::unique_ptr<ovak::VString> fValue;
    int32_t fNextSibling = -1;
    int32_t fFirstChild = -1;
    uint32_t fState = 0;
    int64_t fRefCon = 0;
    int32_t fExpandedIcon = 0;
    int32_t fIcon = 0;
};

struct TVItemInfo {
    ovak::VString* label = nullptr;
    ovak::VString* value = nullptr;
    uint32_t flags = 0;
    int64_t refCon = 0;
    int32_t icon = 0;
    int32_t expandedIcon = 0;
};

struct TVMessageData {
    int32_t item = -1;
    TVItemInfo info;
};

enum TVMessage : int32_t {
    kTVMsg_Collapsed = 0,
    kTVMsg_Expanding = 1,
    kTVMsg_EditLabel = 2,
    kTVMsg_EditValue = 3,
    kTVMsg_GetText = 4,
    kTVMsg_SetText = 5,
    kTVMsg_Deleted = 6,
    kTVMsg_SeparatorMoved = 7,
};

// The public hit codes.
enum TVHitCode : int32_t {
    kTVHit_None = 0,
    kTVHit_Label = 1,
    kTVHit_Button = 2,
    kTVHit_Separator = 3,
    kTVHit_Value = 4,
    kTVHit_Icon = 5,
    kTVHit_Row = 6,
};

enum TVClipboardCommand : int32_t {
    kTVClip_Cut = 0,
    kTVClip_Copy = 1,
    kTVClip_Paste = 2,
    kTVClip_Clear = 3,
    kTVClip_SelectAll = 4
};

using TVCallBack = bool (*)(ATreeView_Mac* inControl, TVMessage inMessage, TVMessageData* ioData);

// What the control learns of a mouse event.
struct TVMouseEvent {
    uint32_t fModifiers = 0;   // toolbox modifier bits; any of them extends a selection
    int32_t fClickCount = 1;
    uint32_t fTicks = 0;
};

class ATreeView_Mac : public ovak::IFrameListener {
public:
    static constexpr int32_t kMaxDrawnTextLength = 1024;
    static constexpr uint32_t kTypeAheadTicks = 61;
    static constexpr uint32_t kDragTicks = 30;

    // Builds a control in inFrame (its parent frame); inLayer (may be null)
    // is the frame invalidated instead of the parent. Null when inFrame is.
    static ATreeView_Mac* Create(ovak::VView* inFrame, ovak::VView* inLayer, const ovak::VRect& inRect,
                                 double inSeparatorRatio, uint32_t inFlags, TVCallBack inCallBack, void* inOwner,
                                 ovak::VFont* inFont);
    ~ATreeView_Mac() override;
    ATreeView_Mac(const ATreeView_Mac&) = delete;
    ATreeView_Mac& operator=(const ATreeView_Mac&) = delete;

    // ---- Items
    int32_t InsertItem(int32_t inParent, int32_t inAfter, const TVItemInfo& inInfo);
    void DeleteItem(int32_t inItem);
    void DeleteChildren(int32_t inItem);
    bool GetItemInfo(int32_t inItem, TVItemInfo& ioInfo);
    void SetItemInfo(int32_t inItem, const TVItemInfo& inInfo);
    int32_t GetNextItem(int32_t inItem) const;   // display order, hidden items included
    int32_t GetNextItem(int32_t inItem, int32_t inMode) const;
    int32_t GetPreviousVisible(int32_t inItem) const;
    void ExpandCollapse(int32_t inItem, int32_t inMode);
    void ExpandItem(int32_t inItem);
    void CollapseItem(int32_t inItem);
    void ToggleCollapseExpandItem(int32_t inItem);
    bool SelectItem(int32_t inItem, bool inExtend, bool inValueColumn);
    void DeselectAll();
    void EnsureVisible(int32_t inItem, bool inEdit);
    void Activate(bool inState, bool inWhich);
    void SetRedraw(bool inOn);

    // Texts: the stored ones, the rest asked from the callback (message 4).
    void GetItemLabel(int32_t inItem, ovak::VString* outLabel, ovak::VString* outValue, int32_t* outIcon,
                      bool inForEdit);
    // The set-text path (message 5).
    void SetItemLabel(int32_t inItem, const ovak::VString& inText, bool inIsValue);

    // ---- Geometry
    void SetViewRect(const ovak::VRect& inRect);
    const ovak::VRect& GetViewRect() const { return fViewRect; }
    void SetFont(ovak::VFont* inFont);
    void SetSeparatorRatio(double inRatio);
    double GetSeparatorRatio() const { return fSeparatorRatio; }
    const ovak::VRect& GetSeparatorRect() const { return fSeparatorRect; }
    void GetTextPositions(double& outLabelLeft, double& outSeparatorLeft, double& outValueLeft, double& outRight) const;
    ovak::VRect GetInsideRect() const;
    double GetRowHeight() const { return fRowHeight; }
    bool GetItemRect(int32_t inItem, ovak::VRect& outRect) const;
    ovak::VRect GetButtonRect(const ovak::VPoint& inOrigin, int32_t inItem) const;
    ovak::VRect GetTextMaxBounds(const ovak::VPoint& inOrigin, int32_t inItem, bool inValue) const;
    bool GetTextRect(const ovak::VPoint& inOrigin, int32_t inItem, const ovak::VString* inText, ovak::VRect& outRect,
                     ovak::VPoint& outBaseline, bool inValueColumn, int32_t inIcon) const;
    ovak::VRect GetIconRect(const ovak::VPoint& inOrigin, const ovak::VRect& inLabelRect) const;
    // The position, in its label as drawn, of the character under a point
    // of the view, and the item (-1 for none); -1 when the point is not
    // over a label's text.
    int32_t LabelCharacterAt(const ovak::VPoint& inPoint, int32_t& outItem);
    int32_t GetDepth(int32_t inItem) const;

    // ---- Drawing and scrolling
    void DrawInContext(ovak::VGraphicContext& ioContext);
    void Inval(const ovak::VRect& inRect);
    void InvalView() { Inval(fViewRect); }
    void InvalItemByIndex(int32_t inItem);
    void AdjustScrollBars(bool inInvalidate);
    void ScrollV(int32_t inRows);
    void DoEnsureVisible(int32_t inItem);
    bool DoFrameMessage(ovak::VFrameMessage inMessage);
    void ListenToFrameMessage(ovak::VFrame* inSender, ovak::VFrameMessage inMessage) override;
    double GetScrollOffset() const { return fScrollOffset; }
    ovak::VScrollBar* GetScrollBar() const { return fScrollBar; }

    // ---- Events
    int32_t HitTest(const ovak::VPoint& inPoint, int32_t& outCode, ovak::VPoint& outOrigin) const;
    int32_t HitTest(const ovak::VPoint& inPoint, TVHitCode& outCode) const;
    bool MouseDown(const TVMouseEvent& inEvent, const ovak::VPoint& inPoint, bool* outDrag);
    bool MouseMoved(const ovak::VPoint& inPoint, bool* outDrag);
    void MouseUp(const TVMouseEvent& inEvent, const ovak::VPoint& inPoint);
    void MouseWheel(double inDeltaX, double inDeltaY);
    bool KeyDown(const ovak::VKeyEvent& inEvent);
    void Idle();

    // ---- Editing, clipboard, search, drag image
    void DoEdit(int32_t inItem);
    void RemoveEdit(bool inCancel);
    bool Clipboard(int32_t inCommand);
    void DoIterativeSearch(const ovak::VKeyEvent& inEvent);
    bool _Search(const ovak::VString& inText, int32_t& outFound) const;
    bool CreateDragImage(const ovak::VPoint& inPoint, ovak::VRefPtr<ovak::VPictureData>& outPicture,
                         ovak::VPoint& outOffset);
    ATreeViewEditor* GetEditView() const { return fEditView; }
    int32_t GetEditItem() const { return fEditView != nullptr ? fEditItem : -1; }
    bool IsEditingValue() const { return fEditValue; }
    bool IsOpeningEditor() const { return fOpeningEditor; }

    // ---- State seen by hosts and tests
    uint32_t GetFlags() const { return fFlags; }
    void* GetOwner() const { return fOwner; }
    int32_t GetVisibleCount() const { return fVisibleCount; }
    int32_t GetFirstRoot() const { return fFirstRoot; }
    const std::vector<TVMacItem>& GetItems() const { return fItems; }
    bool IsUsedSlot(int32_t inItem) const;
    bool IsFocused() const { return fFocused; }
    bool IsActive() const { return fActive; }
    bool IsTrackingSeparator() const { return fTrackingSeparator; }
    bool IsTrackingScrollBar() const { return fTrackingScrollBar; }
    int32_t GetTrackedButton() const { return fTrackedButton; }
    int32_t GetTrackedButtonState() const { return fTrackedButtonState; }
    bool IsClickPending() const { return fClickPending; }
    const ovak::VString& GetSearchText() const { return fSearchText; }
    void SetIndentButtons(bool inOn);
    // The icon of a number (cached, also when empty); null when none reads.
    const V8ZPictureProxy* GetIconPicture(int32_t inNumber);
    // The icon number that stands for a picture file of the built-in
    // dialogs' resources (a path such as "Images/PropertyList/theme1.png"),
    // the same number for the same path; rows take it as their icon.
    int32_t RegisterIconFile(const ovak::VString& inPath);

private:
    ATreeView_Mac(ovak::VFont* inFont);
    bool Init();
    void GetFontInfo();
    void PlaceSeparator(bool inLimit);
    bool FindFreeSlot(int32_t& outIndex);
    void FreeSlot(int32_t inItem);
    void DeleteOne(int32_t inItem);
    void Unlink(int32_t inItem);
    void ShowDescendants(int32_t inItem, bool inShow);
    bool Call(TVMessage inMessage, int32_t inItem, TVMessageData& ioData);
    void FillInfo(int32_t inItem, TVItemInfo& outInfo) const;
    bool GetFirstItemToDraw(int32_t& outItem, double& outBottom, int32_t& outRows) const;
    // The visible item of rank inRank (0 at the top), -1 past the last one;
    // the last answer is remembered until the tree changes, so drawing and
    // hit tests at one scroll position do not walk the tree again.
    int32_t VisibleItemAt(int32_t inRank) const;
    int32_t NextVisible(int32_t inItem) const;
    void Touched() { ++fStamp; }
    void DrawItemInGC(const ovak::VPoint& inOrigin, int32_t inItem, int32_t inRow, ovak::VGraphicContext& ioContext);
    void PlotIconInGC(ovak::VGraphicContext& ioContext, const ovak::VRect& inSquare, int32_t inIcon);
    bool TrackSlider(const ovak::VPoint& inPoint);
    ovak::VRect GetTextEditBounds(int32_t inItem, bool inValue, const ovak::VString& inText) const;
    void AdjustTextEditBounds();
    int32_t FirstSelected() const;
    bool CanRedraw() const { return fRedrawLock == 0; }
    bool HasButtonOrChildren(int32_t inItem) const;
    bool ShowsScrollBar() const;
    void SetScrollBarValue(double inValue);

    uint32_t fFlags = 0;
    void* fOwner = nullptr;
    ovak::VRect fViewRect;
    TVCallBack fCallBack = nullptr;
    int16_t fRedrawLock = 0;
    std::vector<TVMacItem> fItems;
    size_t fFreeCount = 0;                    // free slots in the table
    size_t fFreeHint = 0;                     // every slot below it is used
    ovak::VScrollBar* fScrollBar = nullptr;   // a child of the parent frame
    ovak::VRect fSeparatorRect;
    ovak::VString fSearchText;
    uint32_t fLastSearchTick = 0;
    ovak::VView* fParentFrame = nullptr;
    ovak::VView* fLayer = nullptr;
    ATreeViewEditor* fEditView = nullptr;   // a child of the parent frame
    std::unique_ptr<ovak::VView> fRetiredEditor;
    int32_t fEditItem = -1;
    int32_t fVisibleCount = 0;
    int32_t fFirstRoot = -1;
    int32_t fLastClicked = -1;
    double fScrollOffset = 0;
    ovak::VRefPtr<ovak::VFont> fFont;
    std::unique_ptr<ovak::VFontMetrics> fMetrics;   // of fFont; texts are measured anew each time
    double fRowHeight = 16;
    double fIndent = 16;
    bool fIndentButtons = false;
    bool fEditValue = false;
    bool fOpeningEditor = false;
    bool fFocused = false;
    bool fActive = true;
    double fSeparatorRatio = 2.0 / 3.0;
    int32_t fTrackedButton = -1;
    uint32_t fTrackedButtonState = 0;
    ovak::VRect fTrackedButtonRect;
    bool fTrackingSeparator = false;
    bool fTrackingScrollBar = false;   // a click on the scroll bar, to its release
    bool fSeparatorDragStarted = false;
    ovak::VPoint fLastSeparatorPoint;
    bool fClickPending = false;
    bool fEditOnRelease = false;
    uint32_t fClickTick = 0;
    ovak::VPoint fClickPoint;
    int32_t fClickedItem = -1;
    std::map<int32_t, std::unique_ptr<V8ZPictureProxy>> fIconCache;
    std::vector<ovak::VString> fIconFiles;   // the files of RegisterIconFile, by number from kFirstFileIcon
    uint64_t fStamp = 0;   // moves with every change of the tree's shape or visibility
    mutable uint64_t fMemoStamp = ~uint64_t(0);
    mutable int32_t fMemoRank = 0;
    mutable int32_t fMemoItem = -1;
};

// The C interface: each function does nothing for a null control and
// answers the value in brackets.
int32_t TVInsertItem(ATreeView_Mac* inControl, int32_t inParent, int32_t inAfter, TVItemInfo* inInfo);   // [-1]
void TVDeleteItem(ATreeView_Mac* inControl, int32_t inItem);
void TVDeleteChildren(ATreeView_Mac* inControl, int32_t inItem);
bool TVGetItemInfo(ATreeView_Mac* inControl, int32_t inItem, TVItemInfo* outInfo);   // [false]
void TVSetItemInfo(ATreeView_Mac* inControl, int32_t inItem, TVItemInfo* inInfo);
int32_t TVGetNextItem(ATreeView_Mac* inControl, int32_t inItem, int32_t inMode);   // [-1]
void TVExpandCollapse(ATreeView_Mac* inControl, int32_t inItem, int32_t inMode);
void TVEnsureVisible(ATreeView_Mac* inControl, int32_t inItem, bool inEdit);
bool TVKey(ATreeView_Mac* inControl, const ovak::VKeyEvent& inEvent);   // [false]
void TVActivate(ATreeView_Mac* inControl, bool inState, bool inWhich);
void TVSetRedraw(ATreeView_Mac* inControl, bool inOn);
bool TVClipboard(ATreeView_Mac* inControl, int32_t inCommand);   // [false]

// A frame hosting one control over its whole bounds: drawing, mouse,
// wheel, keys and focus go to the control.
class ATreeViewFrame : public ovak::VFrame {
public:
    ATreeViewFrame(const ovak::VRect& inBounds, uint32_t inFlags, TVCallBack inCallBack, void* inOwner,
                   ovak::VFont* inFont = nullptr, double inSeparatorRatio = 2.0 / 3.0);
    ~ATreeViewFrame() override;
    ATreeViewFrame(const ATreeViewFrame&) = delete;

    ATreeView_Mac* GetTreeView() const { return fTree.get(); }
    // Whether the last mouse move asked for a drag of the clicked item.
    bool DragRequested() const { return fDragRequested; }
    int32_t GetDoubleClicks() const { return fDoubleClicks; }

    void DrawSelf(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion) override;
    bool DoMouseDown(const ovak::VPoint& inLocal, const ovak::VMouseInfo& inInfo) override;
    void DoMouseMove(const ovak::VPoint& inLocal, const ovak::VMouseInfo& inInfo) override;
    void DoMouseUp(const ovak::VPoint& inLocal, const ovak::VMouseInfo& inInfo) override;
    void DoMouseHover(const ovak::VPoint& inLocal) override;
    bool DoKeyDown(const ovak::VKeyEvent& inEvent) override;
    bool DoWheel(double inDeltaX, double inDeltaY) override;
    void DoFocusChanged(bool inFocused) override;

protected:
    void DoBoundsChanged(const ovak::VRect& inOld) override;

private:
    std::unique_ptr<ATreeView_Mac> fTree;
    bool fDragRequested = false;
    int32_t fDoubleClicks = 0;
};
