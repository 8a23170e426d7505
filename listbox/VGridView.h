// VGridView: the grid view of a list box, a cell view that holds grid
// columns: the row count, its column list (the columns, then the filler
// entry), the rows', headers' and footers' dynamic heights, the settings of
// its look (locked and fixed columns, grid lines, fonts, backgrounds, row
// styles, scroll bar modes, resizing mode), the geometry and scroll
// position of its user frame, and its stored forms: the "view" element of
// the list box bag, the "GRID" chunk of a binary form, the copy of another
// grid's settings and the user's column geometry.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "listbox/IGridViewController.h"
#include "toolbox/VDescription.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridDynamicColor.h"
#include "listbox/VGridDynamicHeight.h"
#include "listbox/VGridFont.h"
#include "platform/core/IBaggable.h"
#include "platform/gui/VCellView.h"
#include "platform/core/VRefPtr.h"

class IGridViewController;
class VDataSource_array;
class VGridData;
class VGridCellValue;
class VGridModel;
struct _GroupContext;
struct CustomClientFrame;

namespace ovak {
class VFont;
class VGraphicContext;
class VJSONObject;
}

// Scroll bar modes.
enum EGridScrollBarMode : int32_t { kGridScrollBar_Hidden = 0, kGridScrollBar_Shown = 1, kGridScrollBar_Auto = 2 };
// Column resizing: the last visible column reaches the right edge, or
// proportional resizing with a filler column.
enum EColumnResizingMode : int32_t { kColumnResizing_Legacy = 1, kColumnResizing_Proportional = 2 };

// Row style slots.
enum : int32_t { kGridStyle_FontFace = 0, kGridStyle_FontColor = 1, kGridStyle_BackColor = 2, kGridStyle_MetaInfo = 3 };

// The filler column: it always closes the column list and takes the room
// right of the last column in proportional resizing (width 0 and hidden
// otherwise). Its limits are 0 and 32767; it is not resizable; its header
// and footer are empty. Like every column it keeps the identifier of its
// item in the header strip that shows it.
class VFakeColumn : public VGridColumn {
public:
    explicit VFakeColumn(VGridView* inView);
    void Init();
};

class VColHeaderScrolledView;

class VGridView : public ovak::VCellView, public ovak::IBaggable {
public:
    VGridView(IGridViewController* inController, VGridModel* inModel);
    ~VGridView() override;
    VGridView(const VGridView&) = delete;
    VGridView& operator=(const VGridView&) = delete;
    // A grid view is rebuilt from its description, never cloned as a frame.
    [[nodiscard]] std::unique_ptr<ovak::VView> Clone() const override { return nullptr; }

    IGridViewController* GetController() const { return fController; }
    VGridModel* GetGridModel() const { return fModel; }

    int32_t GetRowCount() const { return fRowCount; }
    void SetRowCount(int32_t inCount) { fRowCount = inCount < 0 ? 0 : inCount; }

    // The column list: every column, then the filler entry.
    int32_t GetColumnListCount() const { return int32_t(fColumns.size()); }
    // The columns without the filler.
    int32_t GetColumnCount() const { return int32_t(fColumns.size()) - 1; }
    // 1-based; null outside the list (the filler is column count + 1).
    VGridColumn* GetColumn(int32_t inColumn) const;
    // Inserts columns before the 1-based position, each with a new column
    // model of the grid model.
    void InsertColumns(int32_t inColumn, int32_t inCount);
    void RemoveColumns(int32_t inColumn, int32_t inCount);

    // The filler column closing the column list (never null), whether a
    // number names it, and whether it has no room (width 0).
    VFakeColumn* GetFakeColumn() const;
    bool IsFakeColumn(int32_t inColumn) const { return inColumn == GetColumnCount() + 1; }
    bool IsFakeColumnHidden() const;
    bool IsValidColumn(int32_t inColumn) const { return inColumn >= 1 && inColumn <= GetColumnCount(); }
    // The column's number, 0 when it is not one of the grid's columns.
    int32_t GetColumnPosition(const VGridColumn* inColumn) const;
    // The sum of the widths of the shown columns.
    double GetAllColWidth() const;

    // The column of that object name (1-based), or 0.
    int32_t GetColumnByName(const ovak::VString& inName) const;
    // Moves a column from one place to another (both 1-based columns).
    void MoveColumn(int32_t inFrom, int32_t inTo);

    VGridDynamicHeight& GetRowsDynamicHeightObject() { return fRowsHeight; }
    VGridDynamicHeight& GetHeadersDynamicHeightObject() { return fHeadersHeight; }
    VGridDynamicHeight& GetFootersDynamicHeightObject() { return fFootersHeight; }
    void SetRowsDynamicHeight(int32_t inValue, EGridHeightUnit inUnit);
    void SetHeadersDynamicHeight(int32_t inValue, EGridHeightUnit inUnit);
    void SetFootersDynamicHeight(int32_t inValue, EGridHeightUnit inUnit);
    // The least height rows take in pixels (0 none): linked list boxes
    // take the tallest rows of their group.
    void SetRowsDynamicMinHeight(int32_t inPixels) { fRowsMinHeight = inPixels < 0 ? 0 : inPixels; }
    int32_t GetRowsDynamicMinHeight() const { return fRowsMinHeight; }
    EGridHeightUnit GetRowsDynamicHeightUnit() const { return fRowsHeight.GetUnit(); }
    int32_t GetRowsDynamicHeight(EGridHeightUnit inUnit) const { return fRowsHeight.GetValue(inUnit); }
    double GetLineHeight() const { return fRowsHeight.GetLineHeight(); }
    double GetLineSpacing() const { return fRowsHeight.GetLineSpacing(); }
    // Takes the rows' height from the font's line metrics.
    void UpdateDynamicHeights() { fDynamicHeightsDone = true; }
    bool DynamicHeightsDone() const { return fDynamicHeightsDone; }

    // Rows (VGridViewRows.cpp), numbered from 1 to the row count; row 0
    // stands for the default row where an operation says so.
    bool IsValidRow(int32_t inRow) const { return inRow >= 1 && inRow <= fRowCount; }
    // The bits of a row control element: 1 hidden, 2 disabled, 4 not
    // selectable.
    enum : int32_t { kRowControl_Hidden = 1, kRowControl_Disabled = 2, kRowControl_NotSelectable = 4 };
    // Whether the row control array has the bit for the row, or the row's
    // meta object (row style kind 3) the key set to true.
    bool IsRowFlagged(int32_t inRow, int32_t inControlBit, const char* inMetaKey) const;
    // The object of a row's meta value (an object, or a value holding one).
    static const ovak::VJSONObject* MetaObjectOf(const VGridCellValue* inValue);
    // A row is shown unless the row control array hides it; the rows of a
    // hierarchical grid are its tree's, which the array does not hide, and
    // rows past the count (the empty rows under the last) are shown.
    bool IsRowShown(int32_t inRow) const;
    bool IsRowEnabled(int32_t inRow) const { return !IsRowFlagged(inRow, kRowControl_Disabled, "disabled"); }
    bool IsRowSelectable(int32_t inRow) const
    {
        return !IsRowFlagged(inRow, kRowControl_NotSelectable, "unselectable");
    }
    // Rows each of their own height: an array controller, not hierarchical,
    // and the model's rows heights variable. Otherwise every shown row has
    // the default height and a hidden one none.
    bool IsVariableHeightMode() const;
    // The default row height in pixels: the rows' dynamic height (20 when
    // it gives none), at least the rows' least height.
    int32_t GetDefaultRowHeight() const;
    using ovak::VCellView::GetRowHeight;
    // Row 0 gives the default height, another row its own (0 when hidden).
    int16_t GetRowHeight(int32_t inRow) const;
    // The sum of the heights of the rows before the row (rows past the
    // count at the default height); 0 for a row below 1.
    double GetRowTop(int32_t inRow) const;
    // The row under a height of the rows (0 at the top): the shown row
    // whose band holds it; past the last row the empty rows under it are
    // numbered on (past the count).
    int32_t GetRowAt(double inY) const;
    // The part of the rows the view shows: the vertical scroll position and
    // the view's whole height (header and footer strips included), as the
    // controller lays them out.
    void SetRowsWindow(double inScroll, double inViewHeight);
    double GetViewHeight() const { return fViewHeight; }
    // The header (footer) strip's height when shown (its dynamic height,
    // 20 when it gives none), 0 when not.
    double GetHeaderStripHeight() const;
    double GetFooterStripHeight() const;
    // The height the rows have in the view (less the strips shown).
    double GetRowsAreaHeight() const;
    // The first row shown at the scroll position; without inPartial a row
    // cut at the top gives the row after it. 0 without rows.
    int32_t GetTopRow(bool inPartial) const;
    // The last row shown; without inPartial a row cut at the bottom gives
    // the row before it. At most the row count; 0 without rows.
    int32_t GetBottomRow(bool inPartial) const;
    // From inRow forward (backward) over hidden rows within 1 to the count:
    // outFound is the last row looked at; true when it is shown.
    bool GetFirstVisibleRow(int32_t inRow, int32_t& outFound, bool inBackwards) const;
    // Counts shown rows from inStart until inN are counted or the rows end:
    // outRow is the last counted, outCount how many; true when inN were.
    // Both are 0 for a start outside the rows.
    bool GetNthVisibleRow(int32_t inStart, int32_t inN, int32_t& outRow, int32_t& outCount) const;
    // Appends every run of shown rows within [inFrom, inTo] (nothing unless
    // 1 <= inFrom <= inTo <= count) as a start and an end.
    void GetVisibleRowsRanges(int32_t inFrom, int32_t inTo, std::vector<int32_t>& outStarts,
                              std::vector<int32_t>& outEnds) const;
    // The same for the rows that are selectable (and shown, with
    // inOnlyVisible); nothing unless both ends lie within the rows.
    void GetSelectableRowsRanges(int32_t inFrom, int32_t inTo, std::vector<int32_t>& outStarts,
                                 std::vector<int32_t>& outEnds, bool inOnlyVisible) const;
    // How many rows of the default height the rows' area can show, the
    // last one cut included; 0 when it has no room.
    int32_t GetDisplayableRowsCount() const;
    // A cell's left in its group's cells and its width, moved right (made
    // narrower) by 30 pixels for each indentation step the controller
    // gives the cell.
    static constexpr int32_t kIndentStep = 30;
    double GetCellLeft(int32_t inColumn, int32_t inRow) const;
    double GetCellWidth(int32_t inColumn, int32_t inRow) const;

    // The user frame: its size and its vertical scroll position.
    double GetUserFrameWidth() const { return fFrameWidth; }
    double GetUserFrameHeight() const { return fFrameHeight; }
    double GetVerticalScroll() const { return fScrollY; }
    // A new size of the user frame; in proportional resizing the width
    // change is shared among the columns and the filler takes the rest.
    // The view takes that size, and its frames are laid out in it.
    void SetUserFrameSize(double inWidth, double inHeight);
    // The user frame's notice of a new size of its own (the view's layout
    // changed it): the resizing modes run for the view's size, unless the
    // user frame's size is fixed.
    void UserFrameResized(double inWidth, double inHeight);
    // Fixed, the user frame's size is only what SetUserFrameSize gives,
    // whatever the view's bounds: a view whose columns keep the widths the
    // designer gave them while it follows its object's size (the list box
    // of a binary form in its editor).
    void SetUserFrameSizeFixed(bool inFixed) { fUserFrameFixed = inFixed; }

    // Proportional resizing (column resizing mode 2). The user frame's
    // virtual width is the sum of the visible columns' widths, the filler
    // included. A growing frame shares the gap between it and its content
    // from the last column to the first, each resizable visible column up
    // to its maximum; a shrinking one eats the filler first, then takes
    // from the first column to the last, each down to its minimum. Each
    // returns whether a grid column changed.
    bool _IncreaseRightToLetf(double inDelta);
    bool _DecreaseRightToLetf(double inDelta);
    // The filler takes the room right of the visible columns in mode 2
    // (less the vertical scroll bar), and is hidden with width 0 when
    // there is none or in any other mode.
    void UpdateFakeColumnWidth();
    double GetUserFrameVirtualWidth() const;
    void SetVerticalScroll(double inY) { fScrollY = inY; }
    double GetHorizontalScroll() const { return fScrollX; }
    void SetHorizontalScroll(double inX) { fScrollX = inX; }

    // Column widths (VGridViewResizing.cpp). The limits of a column: its
    // minimum (0 when negative; for column 1 of a hierarchical grid 30 more
    // for every level after the first) and its maximum (32000 when
    // negative); 0 without a column.
    int16_t GetColumnMinWidth(int32_t inColumn) const;
    int16_t GetColumnMaxWidth(int32_t inColumn) const;
    // The left edge of a column in the cells (the shown columns before it).
    double GetColumnLeft(int32_t inColumn) const;
    // Sets a column's width (every column's for 0) within its limits, with
    // inSetReference its reference width too, and announces the change;
    // answers the width asked for.
    int16_t SetColumnWidth(int32_t inColumn, int16_t inWidth, bool inScrollToShow, bool inSetReference);
    // Column resizing mode 1: the last visible column is widened to the
    // frame's right edge when it ends short of it, remembering its width;
    // a new frame size, a change of columns or a width set by the user
    // undoes that first (the width set is remembered instead). The info:
    // the extended column, its own width and its current one, each -1
    // when no column is extended.
    void ExtendLastColumn();
    void UnExtendLastColumn();
    void GetExtendedColumnInfo(int32_t& outColumn, int16_t& outWidth, int16_t& outCurrentWidth) const;
    int32_t GetLastVisibleColumn() const;
    void SetHierarchyLevelCount(int32_t inCount) { fHierarchyLevels = inCount < 1 ? 1 : inCount; }
    int32_t GetHierarchyLevelCount() const { return fHierarchyLevels; }

    VGridData* GetExtraProperties() const { return fExtraProperties.Get(); }
    void SetExtraProperties(VGridData* inData);

    bool IsHierarchical() const { return fHierarchical; }
    void SetHierarchical(bool inOn) { fHierarchical = inOn; }
    void SetHierarchical(bool inOn, bool /*inRedraw*/) { fHierarchical = inOn; }

    // Settings of the look and behaviour.
    bool CanSortColumns() const { return fColumnsSortable; }
    void SetColumnsSortable(bool inOn) { fColumnsSortable = inOn; }
    // Never while hierarchical.
    bool CanMoveRows() const { return fRowsMovable && !fHierarchical; }
    bool GetRowsMovable() const { return fRowsMovable; }
    void SetRowsMovable(bool inOn) { fRowsMovable = inOn; }
    bool IsFocusable() const { return fFocusable; }
    void SetFocusable(bool inOn) { fFocusable = inOn; }
    int32_t GetFixedColumnCount() const { return fFixedColumnCount; }
    // The header strips follow both counts.
    void SetFixedColumnCount(int32_t inCount)
    {
        fFixedColumnCount = inCount < 0 ? 0 : inCount;
        SynchronizeHeaders(false);
    }
    // The stored count, or 1 when it is 0 and the grid is hierarchical.
    int32_t GetEffectiveFixedColumnCount() const
    {
        return fFixedColumnCount == 0 && fHierarchical ? 1 : fFixedColumnCount;
    }
    int32_t GetLockedColumnCount() const { return fLockedColumnCount; }
    // Cut so that one column always scrolls; the locked frames are shown
    // exactly when the count is not 0.
    void SetLockedColumnCount(int32_t inCount);
    // Whether a column may be moved there: not onto itself, not column 1
    // of a hierarchical grid, within one group and beyond the fixed ones.
    bool CanMoveColumn(int32_t inFrom, int32_t inTo) const;
    bool IsHGridVisible() const { return fHGridVisible; }
    bool IsVGridVisible() const { return fVGridVisible; }
    void SetHGridVisible(bool inOn) { fHGridVisible = inOn; }
    void SetVGridVisible(bool inOn) { fVGridVisible = inOn; }
    VGridDynamicColor& GetHGridColor() { return fHGridColor; }
    VGridDynamicColor& GetVGridColor() { return fVGridColor; }
    const VGridDynamicColor& GetHGridColor() const { return fHGridColor; }
    const VGridDynamicColor& GetVGridColor() const { return fVGridColor; }
    VGridFont& GetGridFont() { return fGridFont; }
    const VGridFont& GetGridFont() const { return fGridFont; }
    VGridColor& GetBackgroundColor() { return fBackgroundColor; }
    const VGridColor& GetBackgroundColor() const { return fBackgroundColor; }
    EGridScrollBarMode GetHScrollBarMode() const { return fHScrollBarMode; }
    EGridScrollBarMode GetVScrollBarMode() const { return fVScrollBarMode; }
    void SetHScrollBarsMode(int32_t inMode, bool inPending, bool inRedraw);
    void SetVScrollBarsMode(int32_t inMode, bool inPending, bool inRedraw);
    bool GetMemorizeValue() const { return fMemorizeValue; }
    void SetMemorizeValue(bool inOn) { fMemorizeValue = inOn; }
    bool IsTransparentBack() const { return fTransparentBack; }
    void SetTransparentBack(bool inOn) { fTransparentBack = inOn; }
    bool GetGotoPage() const { return fGotoPage; }
    void SetGotoPage(bool inOn) { fGotoPage = inOn; }
    bool AreQRFeaturesEnabled() const { return fQRFeaturesEnabled; }
    void SetQRFeaturesEnabled(bool inOn) { fQRFeaturesEnabled = inOn; }
    EColumnResizingMode GetColumnResizing() const { return fColumnResizing; }
    // A change of mode undoes the widening of mode 1, which the new mode
    // applies again when it is mode 1; the filler follows the mode.
    void SetColumnResizing(int32_t inMode)
    {
        UnExtendLastColumn();
        fColumnResizing =
            inMode == kColumnResizing_Proportional ? kColumnResizing_Proportional : kColumnResizing_Legacy;
        UpdateFakeColumnWidth();
        ExtendLastColumn();
    }
    // Row styles 0 to 3 (null: none); the view retains them.
    VGridData* GetDataStyle(int32_t inSlot) const;
    void SetDataStyle(int32_t inSlot, VGridData* inData);

    // The "view" element of the list box description.
    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;
    void _SaveGridSettingsToBag(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const;
    void _LoadGridSettingsFromBag(const ovak::VDescriptionReader& inBag);
    // The "GRID" chunk, its header already read in the context (and the
    // "GFON" and "GCLR" chunks that may follow). The first read error stops
    // the reading and is returned; what was read stays.
    [[nodiscard]] int32_t ReadFromIFF(CustomClientFrame* inFrame, _GroupContext* ioContext);
    // Copies the settings of another grid, not its columns or row styles.
    void ApplyTemplate(const VGridView* inOther);
    // The user's column geometry ("lb_columns" and the strip flags).
    void CollectGeometry(ovak::VJSONObject& outGeometry) const;
    void ApplyGeometry(const ovak::VJSONObject& inGeometry);
    // The column count a "GRID" chunk declared (its column chunks follow).
    int32_t GetChunkColumnCount() const { return fChunkColumnCount; }

    // The heights of one row (-1: every row) changed: the layout must be
    // computed again. Counted, for the views and tests that follow.
    void DoRowsHeightChanged(int32_t inRow) override;
    int32_t GetRowsHeightChangedCount() const { return fRowsHeightChanged; }
    // A column's width changed: the columns must be laid out again.
    // Counted as the row heights' notice is.
    void DoColsWidthChanged(int32_t inRedrawMode) override;

    // What the cell view lays out, from the grid's own column list (the
    // filler last) and row heights (0-based columns and view rows).
    int32_t GetCVColumnCount() const override { return GetColumnListCount(); }
    double GetCVColumnWidth(int32_t inColumn) const override;
    bool IsCVColumnVisible(int32_t inColumn) const override;
    int32_t GetCVLockedColumnCount() const override { return fLockedColumnCount; }
    int32_t GetCVRowCount() const override { return fRowCount; }
    double GetCVRowHeight(int32_t inRow) const override;
    double GetCVRowTop(int32_t inRow) const override;
    int32_t FindRow(double inY) const override;

    // The corner gadget above the vertical scroll bar: shown while both the
    // scroll bar and the column headers are.
    void DoShowHideColHeaders() override;
    void DoShowHideVScrollBar(int32_t inRedrawMode);
    bool IsHeadersHeightDirty() const { return fHeadersHeightDirty; }
    int32_t GetColsWidthChangedCount() const { return fColsWidthChanged; }

    // The hot cell: the cell under the mouse that the drawing shows as
    // rolled over (0, 0 for none).
    void SetHotCell(int32_t inColumn, int32_t inRow)
    {
        fHotColumn = inColumn;
        fHotRow = inRow;
    }
    bool IsHotCell(int32_t inColumn, int32_t inRow) const
    {
        return inColumn != 0 && inRow != 0 && inColumn == fHotColumn && inRow == fHotRow;
    }

    // Automatic scrolling while dragging (VGridViewInput.cpp): after a
    // delay of 100 milliseconds, steps of 0, 2, 4, 8, 16, 32, 32, 48 and 64
    // pixels by speed, measured against the cells of both column groups
    // (the controller's cells area when it draws the grid itself), handed
    // to the controller as a deferred scroll in pixels.
    static constexpr uint32_t kAutoScrollDelayMs = 100;
    static const std::vector<double>& GetAutoScrollStepTable();
    ovak::VRect GetAutoScrollBounds() const override;
    ovak::VPoint DoAutoScrollBy(double inDx, double inDy) override;

    // Presses and selections (VGridViewInput.cpp).
    // The column whose border a press at inX lies on (inX from the left
    // edge of the first column): within 4 pixels left of a column's right
    // edge that column; within 3 pixels right of the left edge of a column
    // after the first the nearest shown column before it. With
    // inCheckResizable a column that is not resizable is not taken. True
    // with *outColumn set; false leaves it.
    bool ResizeColumn(double inX, bool inCheckResizable, int32_t* outColumn) const;
    // Selections held in arrays of booleans. The range starts at inFirst
    // (1 when below) and holds inCount items, cut at the array's size;
    // replace selects the range and clears every other item. outChanged
    // (optional) tells whether any item changed.
    static void SelectItems(std::vector<bool>* ioArray, int32_t inFirst, int32_t inCount, ECellSelectionAction inAction,
                            bool* outChanged);
    static void DeSelectAllItems(std::vector<bool>* ioArray, bool* outChanged);
    static int32_t GetSelectedItemsCount(const std::vector<bool>* inArray);
    // The same on a language array of booleans (nothing for another kind);
    // an inFirst of 0 or below stands for the whole array.
    static void SelectItems(VDataSource_array& ioArray, int32_t inFirst, int32_t inCount, ECellSelectionAction inAction,
                            bool* outChanged);
    static void DeSelectAllItems(VDataSource_array& ioArray, bool* outChanged);
    static int32_t GetSelectedItemsCount(VDataSource_array& ioArray);

    // Painting (VGridViewPainting.cpp). The paint order: 1 column by
    // column, 0 row by row (hierarchical grids, and grids that ask for it:
    // list boxes on selections and collections).
    int32_t GetPaintOrder() const override { return fHierarchical ? 0 : VCellView::GetPaintOrder(); }
    // Automatic grid line colours become opaque grey #AAAAAA (with a
    // controller); fixed ones stay.
    void UpdateColors();
    // The grid lines of a cell, anti-aliasing off: the vertical one along
    // its right edge, the horizontal one along its bottom, stopping one
    // pixel before the vertical one when both are drawn.
    void PaintCellGrid(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, bool inHLine, bool inVLine) const;
    // A footer cell's: the vertical line, and the horizontal one along its top.
    void PaintFooterCellGrid(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, bool inHLine,
                             bool inVLine) const;
    // The font takes its style sheet's face, name and size as the
    // controller gives them; the answer has bit 8 bold, 16 italic, 32
    // underline, 2 name and 4 size for what changed.
    int32_t ResolveStyleSheet(VGridFont& ioFont) const;
    // One cell of the cells walk: a column or row with its place.
    struct PaintSpan {
        int32_t index;
        double start, length;
    };
    // Walks the cells in the paint order, backgrounds first, then
    // contents, through the controller's hooks; the context is the one
    // they draw into meanwhile (GetDrawingContext).
    void PaintCells(ovak::VGraphicContext& ioContext, const std::vector<PaintSpan>& inColumns,
                    const std::vector<PaintSpan>& inRows, const ovak::VRect& inBounds);
    ovak::VGraphicContext* GetDrawingContext() const { return fDrawingContext; }
    // The font cells draw their texts with: a new description retains its
    // font (and installs it in the drawing context), the same one again
    // changes nothing. Each paint starts from no font.
    void SetCurrentDrawingFont(const VGridFont& inFont);
    // The installed font, retained for the caller; null when none is.
    [[nodiscard]] ovak::VFont* RetainCurrentDrawingFont() const;
    void _ResetCurrentDrawingFont();
    // How many fonts were installed (each change of description counts).
    uint32_t GetDrawingFontInstalls() const { return fDrawingFontInstalls; }

    // The header strip of a column group (0 locked, 1 scrolling), holding
    // an item per column of the group (the filler's in the scrolling one);
    // both are kept in step with the columns.
    VColHeaderScrolledView* GetColHeaderStrip(int32_t inGroup) const
    {
        return inGroup == 0 || inGroup == 1 ? fHeaderStrips[inGroup] : nullptr;
    }
    // The scrolling group's strip then the locked one's.
    void SynchronizeHeaders(bool inRebuild);

    // Frame messages (the value messages of the in-cell controls among
    // them) go to the controller first; what it leaves goes up the view
    // tree. While the controller has the message, the sender is known.
    void ListenToFrameMessage(ovak::VFrame* inSender, ovak::VFrameMessage inMessage) override;
    ovak::VFrame* GetFrameMessageSender() const { return fMessageSender; }

protected:
    std::unique_ptr<ovak::VCellScrolledView> CreateUserFrame() override;
    std::unique_ptr<ovak::VCellScrolledView> CreateRowHeaderFrame() override;
    std::unique_ptr<ovak::VCellScrolledView> CreateColHeaderFrame() override;
    std::unique_ptr<ovak::VCellScrolledView> CreateForeColHeaderFrame() override;
    std::unique_ptr<ovak::VCellScrolledView> CreateColFooterFrame() override;
    std::unique_ptr<ovak::VCellScrolledView> CreateForeColFooterFrame() override;

private:
    void ApplyUserFrameSize(double inWidth, double inHeight);
    // Puts a column built from a description before the filler; the header
    // strips follow when asked (a description's columns are all appended
    // first, then the strips follow once).
    void AppendColumn(std::unique_ptr<VGridColumn> inColumn, bool inSynchronize = true);

    IGridViewController* fController;
    VGridModel* fModel;
    ovak::VFrame* fMessageSender = nullptr;
    VColHeaderScrolledView* fHeaderStrips[2] = {};   // frames of the view
    bool fSizingView = false;
    bool fUserFrameFixed = false;
    bool fHeadersHeightDirty = false;
    int32_t fRowCount = 0;
    std::vector<std::unique_ptr<VGridColumn>> fColumns;
    VGridDynamicHeight fRowsHeight;
    bool fDynamicHeightsDone = false;
    double fFrameWidth = 0;
    double fFrameHeight = 0;
    double fScrollY = 0;
    double fScrollX = 0;
    double fViewHeight = 0;
    int32_t fHierarchyLevels = 1;
    int32_t fExtendedColumn = -1;
    int16_t fExtendedColumnWidth = -1;
    int32_t fRowsMinHeight = 0;
    ovak::VRefPtr<VGridData> fExtraProperties;
    ovak::VRefPtr<VGridData> fDataStyles[4];
    bool fHierarchical = false;
    bool fColumnsSortable = true;
    bool fRowsMovable = true;
    bool fFocusable = true;
    int32_t fFixedColumnCount = 0;
    int32_t fLockedColumnCount = 0;
    bool fHGridVisible = true;
    bool fVGridVisible = true;
    VGridDynamicColor fHGridColor{-1};
    VGridDynamicColor fVGridColor{-1};
    VGridFont fGridFont;
    VGridColor fBackgroundColor;
    EGridScrollBarMode fVScrollBarMode = kGridScrollBar_Hidden;
    EGridScrollBarMode fHScrollBarMode = kGridScrollBar_Hidden;
    bool fMemorizeValue = false;
    VGridDynamicHeight fHeadersHeight;
    VGridDynamicHeight fFootersHeight;
    bool fTransparentBack = false;
    bool fGotoPage = false;
    bool fQRFeaturesEnabled = false;
    EColumnResizingMode fColumnResizing = kColumnResizing_Legacy;
    int32_t fChunkColumnCount = 0;
    int32_t fRowsHeightChanged = 0;
    int32_t fColsWidthChanged = 0;
    int32_t fHotColumn = 0;
    int32_t fHotRow = 0;
    ovak::VGraphicContext* fDrawingContext = nullptr;
    VGridFont fDrawingFontSpec;
    ovak::VRefPtr<ovak::VFont> fDrawingFont;
    uint32_t fDrawingFontInstalls = 0;
};
