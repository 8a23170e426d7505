// The hierarchical list view of a form: VTreeViewArea is the scrolled
// content that lays the displayed rows out (indented by level, with the
// expand/collapse box, icon and text), draws them, and answers clicks,
// keys and type-ahead; VTreeView is the scroll view around it. Each area
// keeps its own collapsed and selected states (VTreeViewState.h), so two
// objects may show one list differently. The displayed rows are laid out
// once per change of the list or of the collapsed states, by an iterative
// walk (no depth limit), so position lookups and hit tests are constant
// time while scrolling. What the user does is reported to the owner as
// form events.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "forms/objects/detail/VFilter.h"
#include "forms/objects/framed/detail/VTreeViewState.h"
#include "platform/graphics/VColor.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/IScrollable.h"
#include "platform/gui/VScrollView.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"

namespace ovak {
class I8ZActionHandler;
class V8ZActionUIStateCollection;
class VFont;
class VGraphicContext;
class VKeyEvent;
}   // namespace ovak

class VTreeView;
class VFormContext;
class V8ZPictureProxy;

// What the area tells the object that owns it.
class ITreeViewAreaOwner {
public:
    virtual ~ITreeViewAreaOwner() = default;
    // A form event (4 click, 13 double click, 31 selection change, 43
    // expand, 44 collapse, 58 delete action).
    virtual void TreeViewReportEvent(int32_t inEvent) = 0;
    // The list's rows or states changed: the object redraws.
    virtual void TreeViewTouched() = 0;
    // The filter of in-place edits (null: none).
    virtual std::unique_ptr<V8ZTextFilterDelegate> TreeViewCreateFilterDelegate() { return nullptr; }
    // The form context the view belongs to (null: none).
    virtual VFormContext* TreeViewGetFormContext() const { return nullptr; }
    // How plainly the view is before the user, for a command naming no
    // object: 4 when its page is shown, plus 2 when it is not hidden, plus 1
    // when it has the focus.
    virtual int32_t TreeViewDisplayScore() const { return 0; }
    // The name of the form object, and the name of the variable it is
    // bound to (false when none).
    virtual ovak::VString TreeViewGetObjectName() const { return ovak::VString(); }
    virtual bool TreeViewGetVariableName(ovak::VString& outName) const
    {
        (void)outName;
        return false;
    }
};

// The layout of one displayed row (area coordinates).
struct VTreeViewRectContext {
    int32_t fRow = 0;     // 1-based displayed row
    int32_t fLevel = 0;   // 0 for the top level
    ovak::VRect fRowRect;
    ovak::VRect fBoxRect;
    ovak::VRect fIconRect;
    ovak::VRect fTextArea;
    ovak::VRect fTextBox;
    bool fFirst = false, fLast = false, fCollapsed = false, fSelected = false;
    const ovak::VTreeItem* fItem = nullptr;

    // 1 box, 2 icon, 3 text, 5 elsewhere in the row, 0 outside it.
    int32_t GetPartUnder(const ovak::VPoint& inPoint) const;
};

class VTreeViewArea : public ovak::VUserFrame, public ovak::IScrollable, public ovak::IDisplayLink {
public:
    // Row parts.
    enum : int32_t { kPart_None = 0, kPart_Box = 1, kPart_Icon = 2, kPart_Edit = 4, kPart_Text = 3, kPart_Row = 5 };
    // Form events the area reports.
    enum : int32_t {
        kEvent_Click = 4,
        kEvent_DoubleClick = 13,
        kEvent_DataChange = 20,
        kEvent_AfterEdit = 45,
        kEvent_SelectionChange = 31,
        kEvent_Expand = 43,
        kEvent_Collapse = 44,
        kEvent_DeleteAction = 58
    };

    explicit VTreeViewArea(VTreeView* inScrollView = nullptr);
    VTreeViewArea(const VTreeViewArea&) = delete;
    ~VTreeViewArea() override;

    void SetOwner(ITreeViewAreaOwner* inOwner) { fOwner = inOwner; }
    VTreeView* GetScrollView() const { return fScrollView; }

    // The list shown (retained; null: none), the area being one of the
    // list's display links. A new list forgets the states of the former one
    // and applies the selection recorded on the list before any view
    // showed it.
    using ovak::IDisplayLink::GetTreeSource;
    using ovak::IDisplayLink::SetTreeSource;
    void DoSourceModified(ovak::VTree* inList, const void* inItem, ovak::TreeModificationKind inKind,
                          bool inFlag) override;
    ovak::DisplayLinkKind GetDisplayLinkKind() const override { return ovak::kDisplayLink_TreeView; }
    bool GetDisplayLinkItemCollapsed(const void* inItem, bool& outCollapsed) const override
    {
        outCollapsed = IsItemCollapsed(static_cast<const ovak::VTreeItem*>(inItem));
        return true;
    }
    ovak::VString GetDisplayLinkObjectName() const override
    {
        return fOwner != nullptr ? fOwner->TreeViewGetObjectName() : ovak::VString();
    }
    VFormContext* GetDisplayLinkFormContext() const override { return GetFormContext(); }
    bool GetDisplayLinkVariableName(ovak::VString& outName) const override
    {
        return fOwner != nullptr && fOwner->TreeViewGetVariableName(outName);
    }

    // Brings the rows and states up to date with the list (after any
    // change of any list): items that left it leave the states.
    void Validate();
    void SetLayoutDirty() { fLayoutDirty = true; }

    VTreeViewStateManager& GetCollapseState() { return fCollapse; }
    VTreeViewSelectionManager& GetSelection()
    {
        Validate();
        return fSelection;
    }
    bool IsItemCollapsed(const ovak::VTreeItem* inItem) const { return fCollapse.IsItemCollapsed(inItem); }
    void SetItemCollapsed(const ovak::VTreeItem* inItem, bool inCollapsed);
    // Expands every ancestor of the item in this view.
    void MakeItemVisible(const ovak::VTreeItem* inItem);

    // Displayed rows (1-based; descendants of collapsed items skipped).
    int32_t CountItems(bool inIncludeCollapsed);
    int32_t GetItemPosition(const ovak::VTreeItem* inItem);
    ovak::VTreeItem* GetItemByPosition(int32_t inRow);
    // Among all items, collapsed or not; null when none has it.
    ovak::VTreeItem* GetItemByTreeItemRef(int32_t inRef);
    int32_t GetItemLevel(int32_t inRow);

    // Row height: never below the list's minimal height (18).
    static constexpr int32_t kMinimalLineHeight = 18;
    int32_t GetLineHeight() const { return fLineHeight; }
    void SetLineHeight(int32_t inHeight);
    void UpdateLineHeight(ovak::VGraphicContext* inContext);
    void SetDefaultFont(const ovak::VString& inName, int32_t inStyle, int32_t inSize);
    // The name of the font the area shows its items in by default.
    ovak::VString GetShownFontName() const;
    void SetColors(const ovak::VColor& inBack, const ovak::VColor& inText)
    {
        fBackColor = inBack;
        fTextColor = inText;
    }
    const ovak::VColor& GetBackColor() const { return fBackColor; }
    int32_t GetIndent() const { return fIndent; }
    void ComputeVirtualSize();

    // Geometry and hit testing (area coordinates).
    bool ComputeRectContext(int32_t inRow, VTreeViewRectContext& outContext);
    // The displayed row containing y (a y on a boundary is the upper row); 0 for none.
    int32_t GetRowForClic(double inY);

    // The vertical scroll offset and the scroll to a row (-1: the last
    // selected item).
    double GetScrollY() const;
    void ScrollToItem(int32_t inRow, bool inAtTop);
    void ScrollByPages(int32_t inPages);

    // Drawing of the rows that meet the region. With the item cache mode
    // on and the cache dirty, the drawing keeps the layout of every row the
    // frame shows (the item cache), which hovering and tips read.
    void DrawSelf(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion) override;
    // The item cache: off while the user scrolls (hovering and tips then
    // find no row); dirty from a scroll, a new frame size, a new line
    // height or new rows until the next drawing fills it again.
    void SetItemCacheMode(bool inOn);
    bool GetItemCacheMode() const { return fCacheMode; }
    void SetItemCacheDirty();
    bool IsItemCacheUsable();
    size_t GetItemCacheSize() const { return fItemCache.size(); }
    // Whether the view looks active (its object has the focus).
    void SetActive(bool inActive) { fActive = inActive; }

    // Input.
    bool DoMouseDown(const ovak::VPoint& inLocal, const ovak::VMouseInfo& inInfo) override;
    // Hovering (area coordinates): the row and part under the mouse are
    // recorded (the object redrawn when they change; 0 and kPart_None over
    // no row).
    void DoMouseMoved(const ovak::VPoint& inPoint);
    int32_t GetHoveredRow() { return fHoveredSerial != 0 ? RowOfSerial(fHoveredSerial) : 0; }
    int32_t GetHoveredPart() const { return fHoveredPart; }
    // The tip of the text under the point: the item's whole text when its
    // row cuts it, with the row's text box. False elsewhere (over another
    // part, or a text that fits).
    bool GetItemInfoForTips(const ovak::VPoint& inPoint, ovak::VRect& outRect, ovak::VString& outText);
    // A press of another button than the main one (area coordinates):
    // selects an unselected item, reports 4 (13 for a double click) on a
    // selected one, clears the selection over empty space; while editing it
    // only ends the edit when it is elsewhere.
    void DoSecondaryMouseDown(const ovak::VPoint& inLocal, bool inDoubleClick);
    bool DoKeyDown(const ovak::VKeyEvent& inEvent) override;
    // Type-ahead: whether an item begins with the typed text (shared
    // between every area: typing in one list goes on in another).
    bool IncrementalStringLookup(const ovak::VString& inText, bool inRestart);
    // Selects every displayed item (the last only without multi-selection).
    void SelectAllVisibleItems();
    // In-place editing of an item's text: a slow click on the selected
    // editable item (of an editable list) makes an edit pending, and the
    // idle turn after the double-click time begins it. Typed keys go
    // through the object's entry filter; the raw text (without the
    // filter's literals) is stored at the commit, which reports 20.
    void DoFormObjectDoIdle();
    void BeginEdit(const ovak::VTreeItem* inItem);
    void StopEdit(bool inCancel);
    bool IsEditInProgress() const { return fEditing; }
    bool IsEditPending() const { return fEditPending; }
    const ovak::VString& GetEditedText() const { return fEditText; }
    // The views that show a list, in the order they attached; the default
    // one (the last to report a form event) first.
    static std::vector<VTreeViewArea*> GetDisplayLinks(const ovak::VTree* inList);
    // Makes this view the one the language's list commands address.
    void SetThisAsDefaultObjectLink();
    VFormContext* GetFormContext() const { return fOwner != nullptr ? fOwner->TreeViewGetFormContext() : nullptr; }
    int32_t GetDisplayScore() const { return fOwner != nullptr ? fOwner->TreeViewDisplayScore() : 0; }
    // The states of another area showing the same list.
    void CopyForClone(VTreeViewArea& inOther);

    // Edit actions of the form object. While an edit is in progress they
    // work on the editor's text (whose selection is all of it after
    // selectAll, else empty at the caret) and report 45 when they change
    // it; otherwise select all selects every displayed item and clear
    // reports 58. Each answers whether it was handled.
    bool DoFormObjectUndo();
    bool DoFormObjectRedo();
    bool DoFormObjectCopy();
    bool DoFormObjectCut();
    bool DoFormObjectPaste();
    bool DoFormObjectClear();
    bool DoFormObjectSelectAll();
    // The states of "cut", "copy", "paste", "clear" and "selectAll" in the
    // collection; without an edit, inNext (when given) answers instead.
    // Whether a state was set.
    bool DoFormObjectComputeActionState(ovak::V8ZActionUIStateCollection& ioStates, ovak::I8ZActionHandler* inNext);
    // The editor's selection (0-based, end exclusive); false without an edit.
    bool GetEditSelection(int32_t& outStart, int32_t& outEnd) const;

    // Drops on the list (the form object calls these before its own drag
    // handling; points in the scroll view's coordinates). Over a row, that
    // row becomes the drop target; outside the scroll view the action mask
    // becomes 0, which refuses the drop. A drop keeps the row it landed on
    // until the next drag enters. A drag held near the top or the bottom
    // of the rows, or past them, scrolls them (by rows: more the farther).
    void DoFormObjectDragEnter();
    void DoFormObjectDragOver(const ovak::VPoint& inPoint, uint32_t& ioActions);
    void DoFormObjectDragLeave();
    void DoFormObjectReceiveDrag(const ovak::VPoint& inPoint, uint32_t& ioActions);
    // The displayed row of the drop target, else of the dropped item, and
    // column -1; both -1 without either (also over the space below the rows).
    void DoFormObjectGetDropPosition(int32_t& outRow, int32_t& outColumn);
    // The row a drag passes over (its text is framed), 0 for none.
    int32_t GetDropTargetRow() { return fDropTargetSerial != 0 ? RowOfSerial(fDropTargetSerial) : 0; }
    // The scroll view's rows band, and a scroll by rows (IScrollable).
    ovak::VRect GetAutoScrollBounds() const override;
    ovak::VPoint DoAutoScrollBy(double inDx, double inDy) override;

private:
    struct Row {
        const ovak::VTreeItem* fItem;
        int32_t fLevel;
        bool fLast;
    };
    void RebuildRows();
    int32_t RowOfSerial(uint64_t inSerial);
    // Whether the point lies in the scroll view; outSerial: the item of the
    // row there (0 over empty space or outside).
    bool _IsCursorInDropArea(const ovak::VPoint& inPoint, uint64_t& outSerial);
    void Report(int32_t inEvent);
    void Touched();
    void ApplyPendingSelection();
    void DoMouseSelectItem(const ovak::VTreeItem* inItem, bool inDoubleClick, bool inToggle, uint32_t inModifiers);
    void ToggleCollapsed(const ovak::VTreeItem* inItem);
    const ovak::VTreeItem* FindNextBeginningWith(const ovak::VString& inPrefix);
    ovak::VFont* RetainFontForItem(const ovak::VTreeItem& inItem) const;
    // Whether the item has a font name, style or size of its own.
    static bool HasOwnFont(const ovak::VTreeItem& inItem);

    // The cached row whose part under the point (area coordinates) is not
    // none; false when the cache is not usable or no row is there.
    bool FindCachedRow(const ovak::VPoint& inPoint, VTreeViewRectContext& outRow, int32_t& outPart);

    VTreeView* fScrollView;
    ITreeViewAreaOwner* fOwner = nullptr;
    bool fCacheMode = true;
    bool fCacheDirty = true;
    std::vector<VTreeViewRectContext> fItemCache;
    double fCacheScrollY = 0;
    ovak::VRect fCacheFrame;
    VTreeViewStateManager fCollapse;
    VTreeViewSelectionManager fSelection;
    std::vector<Row> fRows;
    std::unordered_map<uint64_t, int32_t> fRowOfSerial;   // built on first use after a layout
    bool fRowIndexBuilt = false;
    uint64_t fStamp = 0;
    bool fLayoutDirty = true;
    // The right end of the widest top-level text, measured again after
    // each layout.
    bool fWidestTextDirty = true;
    double fWidestText = 0;
    double WidestTopLevelText();
    bool fHasParents = false;
    int32_t fIndent = 15;
    int32_t fBoxWidth = 16;
    int32_t fBoxHeight = 16;
    int32_t fLineHeight = kMinimalLineHeight;
    ovak::VString fFontName;
    int32_t fFontStyle = 0;
    int32_t fFontSize = 0;
    mutable ovak::VRefPtr<ovak::VFont> fDefaultFont;
    ovak::VColor fBackColor{255, 255, 255};
    ovak::VColor fTextColor{0, 0, 0};
    bool fActive = false;
    bool EditKey(const ovak::VKeyEvent& inEvent, int inKey);
    void DoMouseSelectItemAndEdit(const ovak::VTreeItem* inItem, bool inDoubleClick, bool inToggle,
                                  uint32_t inModifiers);
    // In-place editing.
    bool fEditing = false;
    bool fEditPending = false;
    uint64_t fEditSerial = 0;
    ovak::VString fEditText;
    int32_t fEditCaret = 0;
    std::unique_ptr<V8ZTextFilterDelegate> fFilter;
    bool fEditAllSelected = false;
    std::vector<ovak::VString> fEditUndo, fEditRedo;
    // Before the editor's text changes: kept for undo, the selection's
    // text taken away.
    void EditChanging();
    void InsertEditText(const ovak::VString& inText);
    uint32_t fLastTextClickTicks = 0;
    bool fHasTextClick = false;
    // The last click, for double clicks.
    uint32_t fLastClickTicks = 0;
    uint64_t fLastClickSerial = 0;
    bool fHasLastClick = false;
    // Hovering and tips.
    uint64_t fHoveredSerial = 0;
    int32_t fHoveredPart = kPart_None;
    uint64_t fTipSerial = 0;
    // Drops.
    uint64_t fDropTargetSerial = 0;
    uint64_t fDroppedSerial = 0;
    // The items' icon pictures, decoded once for as long as they live.
    struct IconEntry {
        std::weak_ptr<const ovak::VPicture> fPicture;
        std::shared_ptr<V8ZPictureProxy> fProxy;
    };
    mutable std::unordered_map<const ovak::VPicture*, IconEntry> fIcons;
    // The item's icon (null when it has none or it does not decode).
    const V8ZPictureProxy* IconOf(const ovak::VTreeItem& inItem) const;
};

class VTreeView : public ovak::VScrollView {
public:
    VTreeView(bool inVerticalBar, bool inHorizontalBar);
    VTreeView(const VTreeView&) = delete;

    VTreeViewArea* GetArea() const { return fArea; }
    // Scrolls by points (unit 1), rows (unit 2) or pages (unit 3); before the first
    // synchronisation only the last request is kept, and the next drawing
    // performs it.
    void Scroll(int32_t inUnit, double inH, double inV);
    void Synchronize();
    void SetTransparentBackGround(bool inOn) { fTransparent = inOn; }
    void DrawSelf(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion) override;
    bool DoKeyDown(const ovak::VKeyEvent& inEvent) override;

    // The form object's list was touched: the rows drawn are drawn again
    // before hovering and tips use them.
    void SetItemCacheDirty() { fArea->SetItemCacheDirty(); }

protected:
    // The user's scrolling commits an item being edited and turns the
    // item cache off until it ends.
    void DoScrollingBegins() override;
    void DoScrollingEnds() override;

private:
    void PerformScroll(int32_t inUnit, double inH, double inV);

    VTreeViewArea* fArea = nullptr;
    bool fTransparent = false;
    bool fReady = false;
    bool fPendingScroll = false;
    int32_t fPendingUnit = 0;
    double fPendingH = 0, fPendingV = 0;
};
