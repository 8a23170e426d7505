// Cell views: a grid of cells in rows under named columns of given widths.
// A cell owns a list of frames drawn at the cell's place (they are not in
// the view tree); a cell scrolled view is the scroll view of such a grid,
// whose column operations its subclasses define.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/IScrollable.h"
#include "platform/gui/VScrollView.h"
#include "toolbox/VList.h"

namespace ovak {

class VCell;

// A column of cells: its width, the reference width it returns to, its
// limits (signed 16-bit; a negative maximum stands for 32000), whether it
// shows, and its header and footer cells (made on first use).
class VCellColumn {
public:
    VCellColumn() = default;
    VCellColumn(int16_t inWidth, const VString& inName) : fWidth(inWidth), fReferenceWidth(inWidth), fName(inName) {}
    VCellColumn(const VCellColumn& inSource);   // the header and footer cells are copied
    VCellColumn& operator=(const VCellColumn& inSource);
    VCellColumn(VCellColumn&&) noexcept = default;
    VCellColumn& operator=(VCellColumn&&) noexcept = default;
    virtual ~VCellColumn();

    int16_t GetWidth() const { return fWidth; }
    // A subclass that follows width changes overrides it.
    virtual void SetWidth(int16_t inWidth) { fWidth = inWidth; }
    int16_t GetRefWidth() const { return fReferenceWidth; }
    void SetRefWidth(int16_t inWidth) { fReferenceWidth = inWidth; }
    int16_t GetMinWidth() const { return fMinWidth; }
    void SetMinWidth(int16_t inWidth) { fMinWidth = inWidth; }
    int16_t GetMaxWidth() const { return fMaxWidth; }
    void SetMaxWidth(int16_t inWidth) { fMaxWidth = inWidth; }
    // The width kept within the limits (0 when the minimum is negative,
    // 32000 when the maximum is).
    int16_t ClampWidth(int16_t inWidth) const;
    bool IsVisible() const { return fVisible; }
    void SetVisible(bool inOn) { fVisible = inOn; }
    const VString& GetName() const { return fName; }
    void SetName(const VString& inName) { fName = inName; }
    VCell* GetHeaderCell();
    VCell* GetFooterCell();
    bool HasHeaderCell() const { return fHeader != nullptr; }
    bool HasFooterCell() const { return fFooter != nullptr; }
    // The header's and footer's frames go (the cells stay).
    void ForgetCellFrames();
    // Before the column goes: its cells go too.
    void PrepareDispose();

protected:
    int16_t fWidth = 0;
    int16_t fReferenceWidth = 0;
    int16_t fMinWidth = 0;
    int16_t fMaxWidth = -1;
    bool fVisible = true;
    VString fName;

private:
    std::unique_ptr<VCell> fHeader;
    std::unique_ptr<VCell> fFooter;
};

// A cell: the frames it shows (owned), in drawing order.
class VCell : public VObject {
public:
    VCell() = default;
    VCell(const VCell& inSource);   // clones the frames
    VCell& operator=(const VCell&) = delete;
    ~VCell() override = default;

    VFrame* AddFrame(std::unique_ptr<VFrame> inFrame);
    // Deletes every frame.
    void RemoveAllFrames();
    VIndex GetFrameCount() const { return fFrames.GetCount(); }
    VListPtrOf<VFrame*>& GetFrames() { return fFrames; }
    const VListPtrOf<VFrame*>& GetFrames() const { return fFrames; }
    // Draws the frames at their bounds in the cell (the context is in the
    // cell's coordinates).
    void Draw(VGraphicContext& ioContext, const VRegion& inRegion) const;

private:
    VListPtrOf<VFrame*> fFrames;
};

class VCellScrolledView;
class VScrollBar;

// Frame types of a cell view.
enum ECellFrameType : int32_t {
    kCellFrame_ColHeader = 0,       // the scrolling group's header strip
    kCellFrame_RowHeader = 1,       // the locked group's cells
    kCellFrame_ColFooter = 2,       // the scrolling group's footer strip
    kCellFrame_RowFooter = 3,       // under the locked cells, beside the horizontal bar
    kCellFrame_ForeColHeader = 4,   // the locked group's header strip
    kCellFrame_ColHeaderEnd = 5,    // the strip part after the column headers
    kCellFrame_ForeColFooter = 6,   // the locked group's footer strip
    kCellFrame_ColFooterEnd = 7,    // the strip part after the column footers
    kCellFrame_User = 8,            // the scrolling group's cells
};
// Bands of a cell view, top to bottom.
enum ECellBand : int32_t { kCellBand_Header = 0, kCellBand_Cells = 1, kCellBand_Footer = 2 };
// The steps of painting one cell.
enum ECellPaintStep : int32_t {
    kCellPaint_Prepare = 0,
    kCellPaint_Background = 1,
    kCellPaint_Content = 2,
    kCellPaint_Restore = 3,
};

// A cell view lays its cells out as panes by column group (0 locked, 1
// scrolling) and band (header strip, cells, footer strip). Until its
// frames are made (FinalizeFrames) it draws its cells itself; the frames
// come from the six factories, which subclasses override, and are its
// children, with a vertical scroll bar right of the cells and a horizontal
// one under the scrolling cells. The columns and rows it lays out are
// asked through virtual calls, so that a subclass that keeps its own
// columns or row heights answers from them.
class VCellView : public VFrame, public IScrollable {
public:
    explicit VCellView(const VRect& inBounds, double inRowHeight = 17);
    VCellView(const VCellView& inSource);   // columns and cells (copied) too
    ~VCellView() override;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<VCellView>::Clone(*this); }

    // The letters of a spreadsheet column: 1 is "A", 26 "Z", 27 "AA"; a
    // number below 1 gives the empty text. FromString reads them back (any
    // case); 0 for a text that is not letters, or too long a run of them.
    static VString ColumnNumberToString(int32_t inColumn);
    static int32_t ColumnNumberFromString(const VString& inLetters);

    size_t GetColumnCount() const { return fColumns.size(); }
    VCellColumn* GetColumn(size_t inIndex) { return inIndex < fColumns.size() ? &fColumns[inIndex] : nullptr; }
    void AddColumn(const VCellColumn& inColumn);
    // Inserts before the 0-based place (clamped); removes; moves to a place.
    void InsertColumn(size_t inPlace, const VCellColumn& inColumn);
    void DeleteColumn(size_t inIndex);
    void MoveColumn(size_t inFrom, size_t inTo);
    size_t GetRowCount() const { return fRows.size(); }
    // Appends a row of empty cells (one per column); its index.
    size_t AddRow();
    VCell* GetCell(size_t inRow, size_t inColumn) const;
    double GetRowHeight() const { return fRowHeight; }
    // The cell's rectangle (local); empty outside the grid.
    VRect GetCellRect(size_t inRow, size_t inColumn) const;
    // The cell under the point; false outside every cell.
    bool FindCell(const VPoint& inLocal, size_t& outRow, size_t& outColumn) const;

    void DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion) override;

    // What the layout reads (0-based columns and rows). The base answers
    // from its own columns, rows and row records.
    virtual int32_t GetCVColumnCount() const { return int32_t(fColumns.size()); }
    virtual double GetCVColumnWidth(int32_t inColumn) const;
    virtual bool IsCVColumnVisible(int32_t inColumn) const;
    // The columns of the locked group (the first ones).
    virtual int32_t GetCVLockedColumnCount() const { return fLockedColumns; }
    void SetCVLockedColumnCount(int32_t inCount) { fLockedColumns = inCount < 0 ? 0 : inCount; }
    virtual int32_t GetCVRowCount() const { return int32_t(fRows.size()); }
    // A row's height: 0 when hidden, its own when it has one, else the
    // default height.
    virtual double GetCVRowHeight(int32_t inRow) const;
    virtual double GetCVRowTop(int32_t inRow) const;
    // The row at a height of the cells (0-based), -1 beyond them.
    virtual int32_t FindRow(double inY) const;
    // The column of the group at a position of the group's cells, -1
    // where none is (hidden columns take no room).
    int32_t FindCol(double inX, int32_t inGroup) const;
    // The sum of the widths of the group's visible columns.
    double GetGroupWidth(int32_t inGroup) const;
    // The group's first and last-plus-one columns.
    std::pair<int32_t, int32_t> GetGroupColumns(int32_t inGroup) const;
    // The left of a column in its group's cells.
    double GetColumnLeftInGroup(int32_t inColumn) const;

    // Row records: a row's own height (negative: none) and hidden flag.
    void SetRowOwnHeight(int32_t inRow, double inHeight);
    double GetRowOwnHeight(int32_t inRow) const;
    void SetRowHidden(int32_t inRow, bool inHidden);
    bool IsRowHidden(int32_t inRow) const;

    // Paint order: 0 row by row, 1 column by column. The cells of a frame
    // are painted in that order, each by the four steps.
    virtual int32_t GetPaintOrder() const { return fPaintOrder; }
    void SetPaintOrder(int32_t inOrder) { fPaintOrder = inOrder == 0 ? 0 : 1; }
    // One step of a cell, the context in the frame's coordinates, the
    // rectangle the cell's there. The base draws the cell's frames at the
    // content step.
    virtual void PaintCellStep(int32_t inStep, VGraphicContext& ioContext, int32_t inRow, int32_t inColumn,
                               const VRect& inRect);
    // Paints the frame's visible cells in the paint order.
    void PaintFrameCells(const VCellScrolledView& inFrame, VGraphicContext& ioContext, const VRegion& inRegion);

    // Settings that subclasses make before the view lays its frames out:
    // each raises a pending flag that the layout applies, so a description
    // read before finalisation keeps what it said.
    enum : uint32_t {
        kCellPending_HasColHeaders = 0x01,
        kCellPending_HasColFooters = 0x02,
        kCellPending_HasRowHeaders = 0x04,
        kCellPending_ShowHScrollBar = 0x08,
        kCellPending_ShowVScrollBar = 0x10,
    };
    uint32_t GetPendingFlags() const { return fSettings.fPending; }
    bool HasPendingFlag(uint32_t inFlag) const { return (fSettings.fPending & inFlag) != 0; }
    void SetPendingFlag(uint32_t inFlag, bool inOn)
    {
        fSettings.fPending = inOn ? (fSettings.fPending | inFlag) : (fSettings.fPending & ~inFlag);
        if (fFramesMade)
            LayoutFrames();
    }

    void SetDefaultRowHeight(double inHeight) { fRowHeight = inHeight > 0 ? inHeight : 1; }
    int32_t GetCellSelectionMode() const { return fSettings.fSelectionMode; }
    void SetCellSelectionMode(int32_t inMode) { fSettings.fSelectionMode = inMode; }
    bool HasColHeaders() const { return fSettings.fHasColHeaders; }
    void SetHasColHeaders(bool inOn)
    {
        fSettings.fHasColHeaders = inOn;
        DoShowHideColHeaders();
        Relayout();
    }
    bool IsColHeadersShown() const { return fSettings.fShowColHeaders; }
    void ShowColHeaders(bool inOn)
    {
        fSettings.fShowColHeaders = inOn;
        DoShowHideColHeaders();
        Relayout();
    }
    bool HasColFooters() const { return fSettings.fHasColFooters; }
    void SetHasColFooters(bool inOn)
    {
        fSettings.fHasColFooters = inOn;
        Relayout();
    }
    bool IsColFootersShown() const { return fSettings.fShowColFooters; }
    void ShowColFooters(bool inOn)
    {
        fSettings.fShowColFooters = inOn;
        Relayout();
    }
    bool HasRowHeaders() const { return fSettings.fHasRowHeaders; }
    void SetHasRowHeaders(bool inOn)
    {
        fSettings.fHasRowHeaders = inOn;
        Relayout();
    }
    bool IsRowHeadersShown() const { return fSettings.fShowRowHeaders; }
    void ShowRowHeaders(bool inOn)
    {
        fSettings.fShowRowHeaders = inOn;
        Relayout();
    }
    double GetColHeadersHeight() const { return fSettings.fColHeadersHeight; }
    void SetColHeadersHeight(double inHeight)
    {
        fSettings.fColHeadersHeight = inHeight;
        Relayout();
    }
    double GetColFootersHeight() const { return fSettings.fColFootersHeight; }
    void SetColFootersHeight(double inHeight)
    {
        fSettings.fColFootersHeight = inHeight;
        Relayout();
    }
    // The heights the header and footer bands take now (0 when not shown).
    double GetHeaderBandHeight() const;
    double GetFooterBandHeight() const;

    // Frames. FinalizeFrames makes them once, through the factories, and
    // lays them out; the layout follows the view's size, the bands, the
    // locked group's width and the scroll bars.
    void FinalizeFrames();
    bool AreFramesMade() const { return fFramesMade; }
    void LayoutFrames();
    // By type; null before finalisation.
    VCellScrolledView* GetFrame(int32_t inType) const;
    // By group and band.
    VCellScrolledView* GetFrame(int32_t inGroup, int32_t inBand) const;
    // The cells of a group: the row header frame (0) or the user frame (1).
    VCellScrolledView* GetUserFrame(int32_t inGroup = 1) const
    {
        return GetFrame(inGroup == 0 ? kCellFrame_RowHeader : kCellFrame_User);
    }
    VScrollBar* GetVScrollBar() const { return fVBar; }
    VScrollBar* GetHScrollBar() const { return fHBar; }
    bool IsVScrollBarShown() const { return HasPendingFlag(kCellPending_ShowVScrollBar); }
    bool IsHScrollBarShown() const { return HasPendingFlag(kCellPending_ShowHScrollBar); }
    // The view shown above the vertical scroll bar, beside the header strip
    // (null removes it).
    void SetVScrollBarForeView(std::unique_ptr<VView> inView);
    VView* GetVScrollBarForeView() const { return fForeView; }
    // The scroll bars follow the cells' virtual size and the frame's.
    void AdjustScrollBars();
    // Scrolls the cells (both groups vertically, the scrolling group
    // horizontally) to a position, kept inside the content.
    void ScrollCellsTo(double inX, double inY);
    VPoint GetCellsScrollPos() const;
    // Whether scrolling snaps to rows (the scroll unit is a row).
    bool IsScrollAdjustedToRows() const { return fAdjustToRows; }
    void SetScrollAdjustedToRows(bool inOn) { fAdjustToRows = inOn; }

    // Skip-reset sections: changes made inside one do not lay out or
    // redraw the view (nested sections count).
    void BeginSkipReset() { ++fSkipReset; }
    void EndSkipReset()
    {
        if (fSkipReset > 0)
            --fSkipReset;
    }
    bool IsInSkipReset() const { return fSkipReset > 0; }

    // Announcements: the heights of a row (-1 every row) or the columns'
    // widths changed; a scroll finished. The base lays the frames out.
    virtual void DoRowsHeightChanged(int32_t inRow);
    virtual void DoColsWidthChanged(int32_t inRedrawMode);
    virtual void DoScrollDone() {}

    void ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage) override;

    // Automatic scrolling measures the mouse against the scrolling cells
    // (the view's coordinates) and scrolls them.
    VRect GetAutoScrollBounds() const override;
    VPoint DoAutoScrollBy(double inDx, double inDy) override;

    // The column headers or the vertical scroll bar were shown or hidden.
    virtual void DoShowHideColHeaders() {}

protected:
    // The factories: each makes one frame of the view.
    virtual std::unique_ptr<VCellScrolledView> CreateUserFrame();
    virtual std::unique_ptr<VCellScrolledView> CreateRowHeaderFrame();
    virtual std::unique_ptr<VCellScrolledView> CreateColHeaderFrame();
    virtual std::unique_ptr<VCellScrolledView> CreateForeColHeaderFrame();
    virtual std::unique_ptr<VCellScrolledView> CreateColFooterFrame();
    virtual std::unique_ptr<VCellScrolledView> CreateForeColFooterFrame();
    void DoBoundsChanged(const VRect& inOld) override;
    void DoChildrenCopied(const VView& inSource) override;

private:
    struct RowRecord {
        double fHeight = -1;
        bool fHidden = false;
    };
    void Relayout()
    {
        if (fFramesMade && !IsInSkipReset())
            LayoutFrames();
    }
    void PlaceFrame(int32_t inType, const VRect& inBounds);
    double GetCellsVirtualHeight() const;

    std::vector<VCellColumn> fColumns;
    std::vector<std::vector<std::unique_ptr<VCell>>> fRows;
    std::vector<RowRecord> fRowRecords;
    double fRowHeight;
    int32_t fLockedColumns = 0;
    int32_t fPaintOrder = 1;
    int32_t fSkipReset = 0;
    bool fAdjustToRows = true;
    bool fFramesMade = false;
    bool fScrolling = false;
    VCellScrolledView* fFrames[9] = {};
    VScrollBar* fVBar = nullptr;
    VScrollBar* fHBar = nullptr;
    VView* fForeView = nullptr;
    struct Settings {
        uint32_t fPending = 0;
        int32_t fSelectionMode = 3;
        bool fHasColHeaders = true;
        bool fShowColHeaders = true;
        bool fHasColFooters = false;
        bool fShowColFooters = true;
        bool fHasRowHeaders = false;
        bool fShowRowHeaders = false;
        double fColHeadersHeight = 17;
        double fColFootersHeight = 17;
    } fSettings;
};

// One frame of a cell view: it knows its view, its frame type, its column
// group (0 locked, 1 scrolling) and its band (0 header strip, 1 cells, 2
// footer strip), and keeps a virtual size and position, the scrolled
// origin of what it shows. It draws its cells through the view. The
// column operations do nothing here: subclasses that manage columns
// define them.
class VCellScrolledView : public VScrollView {
public:
    explicit VCellScrolledView(const VRect& inBounds) : VScrollView(inBounds) {}
    VCellScrolledView(VCellView* inView, int32_t inType, int32_t inGroup, int32_t inBand);
    VCellScrolledView(const VCellScrolledView&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override
    {
        return VFrameCloner<VCellScrolledView>::Clone(*this);
    }

    VCellView* GetCellView() const { return fCellView; }
    int32_t GetFrameType() const { return fType; }
    int32_t GetGroup() const { return fGroup; }
    int32_t GetBand() const { return fBand; }
    // Moves and resizes by the differences.
    virtual void SetCoordsBy(double inDx, double inDy, double inDw, double inDh, bool inRedraw);
    const VPoint& GetVirtualSize() const { return fVirtualSize; }
    const VPoint& GetVirtualPos() const { return fVirtualPos; }
    virtual void SetVirtualSizeBy(double inDw, double inDh, bool inRedraw);
    virtual void SetVirtualPosBy(double inDx, double inDy, bool inRedraw);
    // A row's top in the frame's content.
    virtual double GetRowTop(int32_t inRow) const;
    // The scroll position and amount of a scroll by a number of units
    // (negative: up) from the height inY: by default units times the
    // default row height.
    virtual std::pair<double, double> GetScrollUnitHeight(int32_t inUnits, double inY) const;
    // Draws the frame's cells; the base through the view's cell painting.
    virtual void DoDraw(VGraphicContext& ioContext, const VRegion& inRegion);
    void DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion) override;

    virtual void SetColumnWidth(size_t, int16_t) {}
    virtual void SetColumnVisible(size_t, bool) {}
    virtual void InsertColumn(size_t, const VCellColumn&) {}
    virtual void DeleteColumn(size_t) {}
    virtual void MoveColumn(size_t, size_t) {}
    virtual bool CanDrag() const { return true; }

private:
    VCellView* fCellView = nullptr;
    int32_t fType = -1;
    int32_t fGroup = 1;
    int32_t fBand = kCellBand_Cells;
    VPoint fVirtualSize;
    VPoint fVirtualPos;
};

}  // namespace ovak
