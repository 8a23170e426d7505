// The array list box of a running form: the runtime form object that owns
// a list box grid (its model and view, loaded from the record's value
// bag), binds the columns to their language arrays and the list box to its
// boolean selection array, keeps itself in step with them at each
// synchronisation (with the two queues of deferred operations), selects
// rows by replace, toggle and extend, inserts and removes rows and
// columns, answers references to itself and to its columns, headers and
// footers, draws itself and raises its events.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/runtime/IEntryListBox.h"
#include "forms/runtime/detail/VListSelectionOption.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/detail/VFormFrame.h"
#include "listbox/VFormGrid.h"
#include "listbox/VFormGridTreeItem.h"
#include "listbox/VGridData.h"
#include "platform/core/VRefPtr.h"

class VFormListBox;
class V8ZPictureProxy;
class VGridCellValue;
class VGridColumn;
class VGridColumnSizer;
class VGridControl;
class VGridEventRecorder;
class VGridFooter;
class VGridFont;
class VGridModel;
class VGridView;
class VGridRowsHeights;
class VFormObjectRef;
class V8ZPointer;
struct calcrec;
struct listboxobj;

namespace ovak {
class IScrollable;
class VScrap;
class VScrollBar;
class VValueSingle;
class VGraphicContext;
class VColor;
class V8ZColor;
class VKeyEvent;
class VMouseEvent;
class VJSONObject;
class VJSONValue;
class VValueBag;
}   // namespace ovak

// The grid view's selection modes.
enum : int32_t { kGridSelection_None = 0, kGridSelection_Single = 1, kGridSelection_Multiple = 3 };
// The kinds a reference finds.
enum : int8_t {
    kGridItem_None = -1,   // 255 as a byte
    kGridItem_ListBox = 0,
    kGridItem_Column = 1,
    kGridItem_Header = 2,
    kGridItem_Footer = 3,
};

// An operation asked for between two synchronisations: run at the next
// one, before or after the data synchronisation. Its parameters are pushed
// at the back in order and taken back from the back.
class VGridAsyncOperation {
public:
    virtual ~VGridAsyncOperation() = default;
    // True when the operation changed what is shown.
    virtual bool Execute(VFormListBox* inGrid) = 0;

protected:
    void Push(int32_t inValue) { fParams.push_back(inValue); }
    int32_t Pop()
    {
        if (fParams.empty())
            return 0;
        const int32_t value = fParams.back();
        fParams.pop_back();
        return value;
    }

private:
    std::deque<int32_t> fParams;
};

// Brings a data cell into view (after the data synchronisation).
class VGridAsyncOpScrollList : public VGridAsyncOperation {
public:
    VGridAsyncOpScrollList(int32_t inRow, int32_t inColumn, bool inAnimate)
    {
        Push(inRow);
        Push(inColumn);
        Push(inAnimate ? 1 : 0);
    }
    bool Execute(VFormListBox* inGrid) override;
};

// Scrolls the rows by an amount of the unit (before the data
// synchronisation); the list box never scrolls sideways.
class VGridAsyncOpScrollFrame : public VGridAsyncOperation {
public:
    VGridAsyncOpScrollFrame(ovak::EScrollUnit inUnit, int32_t inHorizontal, int32_t inVertical)
    {
        Push(int32_t(inUnit));
        Push(inHorizontal);
        Push(inVertical);
    }
    bool Execute(VFormListBox* inGrid) override;
};

// Finds the list box and its sub-objects a reference designates, one call
// at a time: the list box first, then the columns, the headers and the
// footers, left to right.
class VGridItemIterator {
public:
    VGridItemIterator(const VFormListBox* inGrid, const VFormObjectRef* inReference, bool inListBox, bool inColumns,
                      bool inHeaders, bool inFooters);
    virtual ~VGridItemIterator() = default;
    // The next match: its kind, its column (from 1) and the number of the
    // column variable that matched; false (kind -1, 0, 0) when none is left.
    bool FindNextItem(int8_t& outKind, int32_t& outColumn, int32_t& outVariable);

private:
    const VFormListBox* fGrid;
    const VFormObjectRef* fReference;
    bool fListBox, fColumns, fHeaders, fFooters;
    int32_t fColumn = 0;
};

// The first match of a reference.
struct VGridFoundItem {
    bool found = false;
    int8_t kind = kGridItem_None;
    int32_t column = 0, variable = 0;
};

class VGridHeaderFooter;
class VGridHeader;
class VFOLinkManager;
class VGridInputTextBox;
class VDataSource_array;

// Expands or collapses break rows of a hierarchical list box at the next
// synchronisation, after the data step (the values: collapse, recursive,
// kind, data row, level).
class VGridAsyncOpExpandCollapse : public VGridAsyncOperation {
public:
    VGridAsyncOpExpandCollapse(bool inCollapse, bool inRecursive, int32_t inKind, int32_t inDataRow, int32_t inLevel)
    {
        Push(inCollapse ? 1 : 0);
        Push(inRecursive ? 1 : 0);
        Push(inKind);
        Push(inDataRow);
        Push(inLevel);
    }
    ~VGridAsyncOpExpandCollapse() override = default;
    bool Execute(VFormListBox* inGrid) override;
};

class VFormListBox : public VFormFrame, public VFormGrid_Array, public ovak::I8ZActionHandler, public IEntryListBox {
public:
    VFormListBox(VFormContext* inContext, obj** inRecord, int16_t inPage, const ovak::VJSONObject* inDefinition);
    ~VFormListBox() override;
    VFormListBox(const VFormListBox&) = delete;
    VFormListBox& operator=(const VFormListBox&) = delete;

    // The runtime object of a list box record: an array list box for the
    // array variant, a plain object for the others (built later).
    static VFormObject_runtime* Instantiate(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                            const ovak::VJSONObject* inDefinition);

    // The list box value bag of a list box record, else null.
    static const ovak::VValueBag* GetGridBag(obj** inRecord);

    VGridView* GetGridView() const { return fView.get(); }
    VGridModel* GetGridModel() const override { return fModel.get(); }
    void SetGridModel(VGridModel*) override {}
    VGridDataArray* GetSelectionArray() const { return fSelection.Get(); }
    bool GetSelectionFollowsCurrentElement() const { return fSelectWithElem0; }
    bool IsOpenedOnce() const { return fOpenedOnce; }
    bool IsFrameControlInitialised() const { return fInitialised; }
    bool GetExtendsSingleColumnVisibility() const { return fExtendsSingleColVis; }
    bool GetHideEmptyRows() const { return fHideEmptyRows; }
    bool GetSingleClickEdit() const { return fSingleClickEdit; }
    bool GetDragColumn() const { return fDragColumn; }
    void SetDragColumn(bool inDragColumn) { fDragColumn = inDragColumn; }
    // The variable a drag from the list box gives the drop's methods: with
    // the drag-column setting, the data of the column the drag started in,
    // read from the drag's extra information; null when there is none (or
    // the information names no column of the list box).
    V8ZPointer* RetainSelfPointerForDragDrop(const ovak::VScrap& inScrap) const;

    // What the list box did, in order (set-up steps, synchronisations,
    // events): read by the tests and the debug log.
    const std::vector<std::string>& GetTrace() const { return fTrace; }
    // The header strips' messages taken, as "message column".
    const std::vector<std::string>& GetHeaderStripTrace() const { return fStripTrace; }
    void ClearTrace()
    {
        fTrace.clear();
        fStripTrace.clear();
    }

    // Deferred operations: the list box owns them from then on.
    void _AddAsynchronousOperation(std::unique_ptr<VGridAsyncOperation> inOperation, bool inBefore);
    size_t GetPendingOperationCount() const { return fBefore.size() + fAfter.size(); }
    // Runs the deferred operations and the data synchronisation; with the
    // force flag, or when something changed, the object is invalidated and
    // the answer is true.
    bool DoSynchronize(bool inForce) override;

    // Rows and counts. The data rows the arrays give (the smallest array),
    // and the rows the list box shows since its last synchronisation.
    virtual int32_t GetUncachedDataRowCount() const;
    virtual int32_t _GetRowsCount() const;
    // The rows of the grid: in a hierarchy the break rows and the data
    // rows, else the data rows.
    int32_t _GetAllRowsCount() const { return IsHierarchical() ? GetGridRowCount() : _GetRowsCount(); }
    int32_t GetColumnCount() const;
    VGridColumn* GetColumn(int32_t inColumn) const;
    // The size the contents ask for: each shown column as wide as its widest
    // cell, its header (when headers show) or its footer (when footers
    // show); the rows' heights with the header and footer strips.
    void GetBestObjectSize(double& outWidth, double& outHeight) const;
    VGridDataArray* GetColumnArray(int32_t inColumn) const;

    // Selection (rows from 1).
    bool SelectRow(int32_t inRow, EListSelectionOption inOption, bool inSynchronize = true, bool inVisibleOnly = false);
    void SelectRow(int32_t inRow, ECellSelectionAction inAction, const VFormObjectRef* inReference);
    bool SelectRows(int32_t inFirst, int32_t inCount, ECellSelectionAction inAction, bool inSynchronize);
    bool SelectAllRows(bool inSynchronize, bool inVisibleOnly);
    virtual bool DeSelectAllRows(bool inSynchronize);
    bool DoSelectAll();
    virtual bool DoExecuteSelectRows(int32_t inFirst, int32_t inCount, ECellSelectionAction inAction,
                                     bool inSynchronize);
    virtual bool IsRowSelected(int32_t inRow) const;
    virtual int32_t GetSelectedRowsCount() const;
    bool _IsRowSelectable(int32_t inRow) const;
    int32_t GetLastSelectedRow() const { return fLastSelectedRow; }
    int32_t GetLastSelectedDataRow() const { return fLastSelectedDataRow; }
    int32_t GetSelectionAnchor() const { return fAnchor; }
    void _SetLastSelectedRow(int32_t inRow);
    // Header selection.
    void SelectHeaders(int32_t inFirst, int32_t inCount, ECellSelectionAction inAction, bool* outChanged);
    void DeSelectAllHeaders(bool* outChanged);
    bool IsHeaderSelected(int32_t inColumn) const;
    int32_t GetSelectedHeadersCount() const;

    // Sorting.
    bool SortColumn(int32_t inColumn, int32_t inOrder);
    void SortColumns(const std::vector<int32_t>& inColumns, const std::vector<int32_t>& inOrders,
                     const VFormObjectRef* inReference);
    void UpdateSort();
    void CancelSort();
    int32_t GetLastSortedColumn() const { return fLastSortedColumn; }
    void _SetLastSortedColumn(int32_t inColumn);

    // Current position: the current element of every array.
    virtual void _SetCurrentPos(int32_t inRow, bool inSynchronize);
    virtual int32_t _GetCurrentPos() const;

    // Rows and columns changed by the language (the row and column
    // operations act only on a reference designating the list box).
    bool InsertRows(int32_t inPosition, int32_t inCount, const VFormObjectRef* inReference);
    bool RemoveRows(int32_t inPosition, int32_t inCount, const VFormObjectRef* inReference);
    void InsertColumn(int32_t inPosition, const ovak::VString& inColumnName, const ovak::VString& inHeaderName,
                      const ovak::VString& inFooterName, VGridData* inData, VGridVariable* inHeaderVariable,
                      VGridVariable* inFooterVariable, const VFormObjectRef* inReference);
    void RemoveColumns(int32_t inFirst, int32_t inCount, const VFormObjectRef* inReference);
    void MoveColumn(int32_t inPosition, const VFormObjectRef* inReference);
    void DuplicateColumn(int32_t inPosition, const ovak::VString& inColumnName, const ovak::VString& inHeaderName,
                         const ovak::VString& inFooterName, VGridData* inData, VGridVariable* inHeaderVariable,
                         VGridVariable* inFooterVariable, const VFormObjectRef* inReference);
    // The look of a new column (120 pixels wide within 10 and 32000, the
    // default format, the grid's font and background), header (the grid's
    // font) and footer (the grid's font and background).
    void InitColumnAsDefault(int32_t inColumn);
    void InitHeaderAsDefault(int32_t inColumn);
    void InitFooterAsDefault(int32_t inColumn);
    // A name no object of the form has and the taken list does not hold:
    // the wanted name (answer 0) or its stem with a number (answer the
    // number plus 1); the name made is added to the taken list.
    int32_t _GenUniqueName(const ovak::VString& inWanted, ovak::VString& outName,
                           std::vector<ovak::VString>& ioTaken) const;
    // An empty name becomes the default's stem with the first free number
    // after the default's.
    void _ValidateObjectName(ovak::VString& ioName, const ovak::VString& inDefaultName) const;
    void GetLastMovedItemPos(int32_t inWhich, int32_t& outFrom, int32_t& outTo,
                             const VFormObjectRef* inReference) const;

    // References.
    bool MatchForReference(const VFormObjectRef& inReference) const override;
    bool _MatchForReference(const VFormObjectRef* inReference, bool inListBox, bool inColumns, bool inHeaders,
                            bool inFooters) const;
    VGridFoundItem _FindFirstItem(const VFormObjectRef* inReference, bool inListBox, bool inColumns, bool inHeaders,
                                  bool inFooters) const;
    // The header or footer an item found is, else null.
    VGridHeaderFooter* GetHeaderOrFooter(const VGridFoundItem& inItem) const;
    // Whether a name and a source pointer are designated (the iterator's test).
    bool _MatchCandidate(const VFormObjectRef& inReference, const ovak::VString& inName, VDataSource* inSource) const;
    using VFormFrame::GetUserType;
    int32_t GetUserType(const VFormObjectRef* inReference) const;
    bool IsHidden(const VFormObjectRef* inReference) const;
    void SetHidden(bool inHidden, const VFormObjectRef* inReference);
    void GetTipText(ovak::VString& outText, const VFormObjectRef* inReference) const override;
    void SetTipText(const ovak::VString& inText, const VFormObjectRef* inReference) override;
    // A header's (footer's) tip: the text a method set, else its help tip's
    // text with its expressions evaluated.
    void _GetHeaderTipText(int32_t inColumn, ovak::VString& outText) const;
    void _GetFooterTipText(int32_t inColumn, ovak::VString& outText) const;
    void _GetCellTipText(const VGridHeaderFooter* inCell, ovak::VString& outText) const;
    // The mouse resting at a point of the form (inGlobal on the screen):
    // over a header or a footer with a tip that tip, else the list box's
    // own, is given to the tool tip manager; answers the item whose tip it
    // is (a header, a footer or the list box).
    const void* ShowTip(const ovak::VPoint& inLocal, const ovak::VPoint& inGlobal) override;
    int32_t GetColumnsCount(const VFormObjectRef* inReference) const;
    int32_t GetRowsCount(const VFormObjectRef* inReference) const;

    // Memorized geometry (VFormListBoxReferences.cpp): the columns' names,
    // widths, places and visibility and the strips shown; with the grid's
    // memorize setting the last sort ("lb_headerName", "lb_sortOrder"),
    // which the form load shows again.
    bool GetMemorizeValue() const override;

    // Reference accessors (VFormListBoxReferences.cpp), each deciding by
    // the first item the reference designates.
    using VFormObject_runtime::GetDataSource;
    using VFormObject_runtime::GetDesignRect;
    using VFormObject_runtime::SetDataSource;
    // The list box's rectangle in the form; for a column, a header or a
    // footer the part of it that sub-object takes (all zero when it takes
    // none: hidden, or its strip not shown).
    ovak::VRect GetDesignRect(const VFormObjectRef* inReference) const;
    // The selection array's source for the list box (and without a
    // reference), a column's array (the level of a hierarchical column the
    // variable found), a header's or a footer's variable; null otherwise.
    VDataSource* GetDataSource(const VFormObjectRef* inReference) const;
    VDataSource* _GetGridDataSource() const;
    // The same items take the source; the rows follow at the next
    // synchronisation.
    void SetDataSource(VDataSource* inSource, const VFormObjectRef* inReference);
    // A pointer to what the item shows (the list box: its selection array;
    // no reference or no match: the list box's own), or null.
    V8ZPointer* RetainSelfPointerByRef(const VFormObjectRef* inReference) const;
    // The events handled by the method of the list box (no reference, or
    // the list box designated) or of the first designated column; false
    // when that item has no method (the flags then stay as they were).
    bool GetScriptFlags(ovak::VBitField<64>& outFlags, const VFormObjectRef* inReference) const;
    // Every designated list box or column with a method takes the flags;
    // true when the last one had a method.
    bool SetScriptFlags(const ovak::VBitField<64>& inFlags, const VFormObjectRef* inReference);
    // The same walk with each item's flags given to the change, kept when
    // it answers true.
    bool ChangeScriptFlags(const VFormObjectRef* inReference,
                           const std::function<bool(ovak::VBitField<64>&)>& inChange);
    // The automatic action: only "gotoPage" is kept (a selection by the
    // user then shows the page of the selected row); else none ("").
    void SetAutomaticActionEx(const ovak::VString& inAction);
    ovak::VString GetAutomaticActionEx() const;
    // The first shown row and column, for a reference designating the list
    // box itself (else 0 and 0).
    void GetScrollPosition(int32_t& outRow, int32_t& outColumn, const VFormObjectRef* inReference) const;
    // Queues the scroll to a cell for after the next data synchronisation,
    // when the first list box or column designated is found; a row or a
    // column of 0 does nothing.
    void SetScrollPosition(int32_t inRow, int32_t inColumn, bool inAnimate, const VFormObjectRef* inReference);
    // The grid's deferred scroll: run before the next data synchronisation.
    int32_t ScrollAsync(ovak::EScrollUnit inUnit, double inHorizontal, double inVertical) override;
    // Runs the deferred scrolls now (a drag held over the list box).
    void _RunDeferredScrolls();
    // The rows' band of the list box: the automatic scrolling's bounds.
    int32_t GetAutoScrollArea(Rect& outArea) const override;
    // The names of the columns, then of the headers, then of the footers
    // (empty names skipped).
    void GetSubObjectNames(std::vector<ovak::VString>& ioNames) const;
    // The JSON description of the item (the caller's count), null for none.
    ovak::VJSONObject* RetainJSONDescription(const VFormObjectRef* inReference) const;
    // How the designated column shows its cells (the caller's count); null
    // when the first match is the list box or nothing.
    ovak::VJSONObject* DumpColumnDisplay(const VFormObjectRef* inReference) const;
    // What is under a point of the form: the point, the cell ("cell",
    // "row"), the cell's, the list box's and the row's rectangles in the
    // form.
    virtual void GetInfoAt(int32_t inX, int32_t inY, ovak::VJSONValue& outInfo) const;

    // Cells.
    [[nodiscard]] virtual VGridCellValue* _GetCellValue(int32_t inColumn, int32_t inRow) const;
    // Stores a cell's value; true when it was stored.
    virtual bool _SetCellValue(int32_t inColumn, int32_t inRow, const VGridCellValue& inNewValue,
                               const VGridCellValue& inOldValue);
    // Makes a cell's row ready for an edit (a list box over records loads
    // the row's record); false when the cell may not be edited. With
    // inReport the user is told why. Arrays need nothing: true.
    virtual bool _LoadCellData(int32_t inColumn, int32_t inRow, bool inReport);
    // Leaves the row made ready for an edit, saving it when asked.
    virtual void _UnloadRowData(int32_t inRow, bool inSave);
    bool _IsCellEnterable(int32_t inColumn, int32_t inRow) const;
    // Whether the cell takes a value from its control (a check box): an
    // enterable shown column, a shown enabled row, data that can be written.
    bool _IsCellControlEnabled(int32_t inColumn, int32_t inRow) const;
    // Starts editing a cell (the focused cell); false when the row is not
    // shown or the cell cannot be entered (the row is then selected).
    bool EditCell(int32_t inColumn, int32_t inRow);
    // Edits the cell of the designated column (none: nothing) in a row: a
    // negative row is the current element, 0 the first shown row.
    bool EditListItem(int32_t inRow, const VFormObjectRef* inReference) override;
    bool IsCurEdited() const override { return fEditing && fFocusedColumn != 0 && fFocusedRow != 0; }
    // The text of the edited cell's editor as it stands (false and empty
    // without one), and its selection, 1-based (-1 and -2 without one).
    bool GetEditedText(ovak::VString& outText) const;
    void GetHighlightedText(int32_t& outStart, int32_t& outEnd) const;
    // The header under the mouse changed (0: none): both are drawn again.
    int32_t DoHeadersRolloverStateChanged(int32_t inOldColumn, int32_t inNewColumn) override;
    int32_t GetHotHeaderColumn() const { return fHotHeaderColumn; }
    bool GetFocusedCell(int32_t& outColumn, int32_t& outRow) const;
    // Leaves the focused cell with its events (validate: onDataChange;
    // then onLosingFocus) and ends the edit.
    bool RemoveFocusFromCol(int32_t inColumn, bool inValidate, bool inKeepRowData, bool inForce, bool inRedraw);
    bool _EndFocusInCell(int32_t inColumn, bool inValidate, bool inKeepRowData, bool inRedraw);
    // The form's validation before the focus moves or a button acts: the
    // typed value of the edited cell is stored when it is valid and
    // changed (onDataChange); the edit stays open. Always true.
    bool DoValidateInput() override;
    // The list box loses the form's focus: the edit ends without
    // validation (the form validated first), its row selected alone.
    bool DoLoseFocus(bool inValidate) override;
    using IGridViewController::DoLoseFocus;
    // A column's onGettingFocus first when the focus was asked for through
    // its name, then the list box's.
    bool DoTakeFocus() override;
    // The grid's focusable setting ("focusable", on by default).
    bool DoIsFocusable(int32_t inMode) const override;
    // The focus asked for through a reference (Goto object): false when it
    // names a header, a footer or nothing of the list box, which take no
    // focus; a column is noted for its onGettingFocus.
    bool PrepareFocusByReference(const VFormObjectRef& inReference) override;
    void ForgetFocusReference() override { fFocusColumnPending = 0; }
    // The window is activated or deactivated: with the stop-edit flag a
    // deactivation ends the edit in progress, the typed value stored and
    // validated (onDataChange when it changed the cell) with the validate
    // flag, dropped without; the selection is drawn again in the window's
    // state.
    void DoActivate(bool inActive, bool inTextToo) override;
    void SetStopEditOnLoseActivate(bool inStop, bool inValidate)
    {
        fStopEditOnLoseActivate = inStop;
        fValidateOnLoseActivate = inValidate;
    }
    // A row is enabled while it is shown.
    bool _IsRowEnabled(int32_t inRow) const;
    // The first enabled row from inStart (backwards or forwards); with wrap
    // the search goes on from the other end and, back at its start, ends
    // with row -1. False when none (or inStart is no row).
    bool GetFirstEditableRow(int32_t inStart, int32_t& outRow, bool inBackwards, bool inWrap) const;
    // Keys the data entry leaves to the list box.
    void GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const;
    // In-cell editing (VFormListBoxEditing.cpp): the text box of the cell
    // being edited, or null; a key typed while a cell is edited (Return
    // stores the value and ends the edit, Escape ends it without storing,
    // Tab moves to the next or previous enterable cell, others go to the
    // editor); true when the key was used.
    VGridInputTextBox* GetCellEditor() const { return fCellEditor.get(); }
    bool DoCellEditKey(const ovak::VKeyEvent& inKey) override;
    void GetLastEventCell(int32_t& outColumn, int32_t& outRow) const
    {
        outColumn = fLastEventColumn;
        outRow = fLastEventRow;
    }

    // The JSON description of the list box (one count for the caller).
    virtual ovak::VJSONObject* RetainGridJSONDescription() const;
    // Its settings from the grid: flags, actions, scroll bars, strips,
    // colours, counts, row style sources, font and border.
    void _DescribeGridSettings(ovak::VJSONObject& ioJSON, const listboxobj* inRecord,
                               const ovak::VValueBag* inBag) const;

    // Drawing and the mouse (points in the form's coordinates).
    void DoPaint(ovak::VGraphicContext& ioContext) override;
    // The border of the list box's appearance through the look handler.
    // The system border under a shown header strip, while the list box
    // shows no focus ring, is drawn clipped to the rectangle widened by 2
    // pixels at the left, the right and the bottom, so that the header
    // strip makes the top edge.
    void DrawAppearance(ovak::VGraphicContext& ioContext);
    // What to redraw: the base's rectangle, grown to the view rectangle
    // plus 5 pixels on every side while the list box has the focus (its
    // focus ring lies outside it).
    ovak::VRect GetInvalRect() const override;
    // The row and column under a point (0 when none; row -1 in the header
    // strip).
    bool FindCell(const ovak::VPoint& inLocal, int32_t& outColumn, int32_t& outRow) const override;
    // The rectangle of a shown cell of a data row (kGridCtl_NotHandled when
    // the cell is not shown: hidden, scrolled out or in a hierarchy).
    int32_t GetCellRect(int32_t inColumn, int32_t inRow, Rect& outRect) const override;
    // The rectangle of a cell in the list box's whole scrollable area, from
    // its top-left corner (the header strip included, the rows unscrolled,
    // hidden rows taking no room); false for no such column or row.
    bool GetVirtualCellRect(int32_t inColumn, int32_t inRow, ovak::VRect& outRect) const;
    // A press (VFormListBoxMouse.cpp). In a cell: the edit in progress
    // ends (a refused value keeps it and ignores the click), the row is
    // selected by the modifiers (Shift extends, Command toggles, Alt
    // leaves the selection), a press on a selected row arms an edit that
    // idle time opens after the double-click delay, then onClick (the
    // second press of a double-click onDoubleClick instead) and
    // onSelectionChange when the selection changed. In the filler
    // column onClick alone; in a header onHeaderClick, then the sort the
    // methods allowed (when the button is still down, on its release
    // over the header); in a footer onFooterClick.
    bool DoMouseDown(const ovak::VPoint& inLocal, uint32_t inModifiers, bool inDoubleClick, bool inContextual = false);
    // A mouse event of the data entry's road: the press counted as the
    // second of a double-click on the same cell within the delay, the
    // release; false for other kinds.
    bool HandleMouseEvent(const ovak::VMouseEvent& inEvent, const ovak::VPoint& inLocal) override;
    void DoMouseUp(const ovak::VPoint& inLocal);
    // A press on an enabled in-cell control: given to the control, the
    // value it chose stored; false when the press is not on one.
    bool _PressCellControl(const ovak::VPoint& inLocal);
    // The column being resized by its border (0 when none).
    int32_t GetSizingColumn() const { return fSizingColumn; }
    // A press in a column header; the second press of a double-click on a
    // column border gives the column its best width.
    bool DoMouseDownInColHeader(int32_t inColumn, bool inSecondary, bool inDoubleClick = false);
    bool DoMouseDownInColFooter(int32_t inColumn);
    // Idle completion: the armed edit opened (or dropped), the pending
    // header sort finished once the button is up.
    int32_t DoIdleChildren(bool inFlag) override;
    // Idle work of a kind of list box (run first by DoIdleChildren), and
    // whether it has some now.
    virtual bool _HasIdleWork() const { return false; }
    virtual void _DoIdleWork() {}
    // The grid status bits: 1 a header sort waits for the release, 8 an
    // edit waits to start, 16 a full redraw is pending. A header press is
    // followed to its release instead of the sort bit (the release may
    // move the column rather than sort it).
    enum : int32_t { kGridStatus_SortPending = 1, kGridStatus_EditArmed = 8, kGridStatus_FullRedraw = 16 };
    // The frame notice that precedes an action of a frame (a scroll).
    static constexpr int32_t kFrameMessage_BeforeAction = 1;
    int32_t GetGridStatus() const { return fGridStatus; }
    // Whether a cell may be edited: enterable, and onBeforeDataEntry did
    // not refuse it (-1).
    bool _IsCellEditable(int32_t inColumn, int32_t inRow);
    bool SetFocusOnCellAndStartEdit(int32_t inColumn, int32_t inRow, bool inSelectAll);
    // The editor of the focused cell takes the cell's stored value again.
    void ResetTextInput(int32_t inColumn, int32_t inRow, bool inSelectAll);
    bool GetHeaderRect(int32_t inColumn, ovak::VRect& outRect) const;
    // The keys of the focused list box: while a cell is edited those of
    // the edit (DoCellEditKey); else Up and Down move the selection (with
    // no row selected, Up selects the last row and Down the first),
    // Delete and Backspace raise onDeleteAction when rows are selected,
    // the page keys scroll, and any other key is consumed without effect.
    int32_t DoKeyDown(const ovak::VKeyEvent& inKey, bool& outHandled) override;
    // The next cell Tab reaches (the previous one backwards), row after
    // row with wrapping, skipping cells that are not enterable or whose
    // onBeforeDataEntry answers -1; false for an invalid start cell, -1
    // when none.
    bool GetNextFocusableCell(int32_t inColumn, int32_t inRow, int32_t& outColumn, int32_t& outRow, bool inBackwards);
    // The mouse over the list box (VFormListBoxInput.cpp): the cell under
    // it becomes the hot cell (drawn rolled over) and both the old and the
    // new one are redrawn; leaving clears it. The wheel scrolls the rows (a
    // positive turn goes up) and the columns (a positive turn goes left);
    // true when they moved.
    void DoMouseMoved(const ovak::VPoint& inLocal) override;
    // Over a header or a footer, where a press would resize a column (the
    // border's last pixels and the next column's first 4): the mouse then
    // shows the resize cursor.
    bool IsOverColumnSeparator(const ovak::VPoint& inLocal) const;
    // The width of the column being resized follows the mouse.
    void _TrackColumnSize(const ovak::VPoint& inLocal);
    void DoMouseLeave() override;
    using VFormFrame::DoMouseLeave;
    bool DoScrollWheel(double inDeltaX, double inDeltaY);
    // The wheel at a point: over the cell editor it scrolls the edited
    // text (true); elsewhere as above.
    bool DoScrollWheel(const ovak::VPoint& inLocal, double inDeltaX, double inDeltaY) override;
    bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint) override;
    // The keys and releases the data entry offers (VFormListBoxFormAnswers.cpp).
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override;
    bool DoFormMouse(EFormMouseStage inStage, const ovak::VMouseEvent& inMouse, const ovak::VPoint& inWindowLocal,
                     const ovak::VPoint& inFormPoint) override;
    // The first row shown, and the first column (count + 1 when none).
    void GetScrollPosition(int32_t& outRow, int32_t& outColumn) const;
    // Whether the rows do not all fit the body.
    bool HasMoreRowsThanShown() const { return GetDataRowCount() > GetVisibleRowCount(); }
    // The vertical scroll bar shows when its mode says so, or in the
    // automatic mode while rows lie below the body; it lies at the right
    // of the body, under the headers, and takes the presses there: above
    // or below its thumb a page, on the thumb a drag until the release.
    bool ShowsVerticalScrollBar() const;
    ovak::VRect GetVerticalScrollBarRect() const;
    // The first shown row and how many rows the body can show.
    int32_t GetTopRow() const { return fTopRow; }
    bool ShowRow(int32_t inRow);
    // Sideways: the columns right of the locked ones scroll by pixels
    // under them. A column, or a span [left, right] of the scrolling
    // columns (from the first scrolling column's left), comes into view:
    // with inToLeft at the left edge, else by the least move (a span wider
    // than the view shows its left); false when nothing moved.
    bool ShowColumn(int32_t inColumn, bool inToLeft);
    bool ShowArea(double inLeft, double inRight, bool inToLeft);
    double GetHorizontalScroll() const { return fScrollX; }
    // The left of a shown column where it shows now (scrolled when it is
    // not locked), in the form's coordinates.
    double _ColumnLeft(int32_t inColumn) const;
    // The width of the locked columns, and of what scrolls beside them.
    double _LockedWidth() const;
    double _ScrollingViewWidth() const;
    // A point's x in the unscrolled columns, from the list box's left.
    double _ToGridX(double inLocalX) const;
    bool _ScrollHorizontally(double inPixels);
    double _MaxHorizontalScroll() const;

    // Hierarchy: column 1's arrays (the levels, then the shown array) as
    // break rows. Grid rows count the break rows and the data rows; data
    // rows are the arrays' elements. In a flat list box every mapping is the
    // identity and the break-row operations answer none.
    bool IsHierarchical() const;
    void _FillHierarchyArrays();
    void _MakeHierarchyDirty();
    bool _IsHierarchyDirty() const;
    VFormGridTreeItem* GetTreeRoot() const { return fTreeRoot.get(); }
    // Rows of the grid row list (0 for a flat list box).
    int32_t GetGridRowCount() const { return int32_t(fGridRows.size()); }
    // Turns the hierarchy on (with the arrays of a pointer array, or the
    // column's own ones) or off, for a reference designating the list box.
    void SetHierarchy(bool inOn, VDataSource_array* inArrays, const VFormObjectRef* inReference);
    // Appends a pointer to each of column 1's arrays to the pointer array.
    void GetHierarchy(bool& outOn, VDataSource_array* ioArrays, const VFormObjectRef* inReference) const;
    int32_t _GetDataRowId(int32_t inGridRow) const;
    int32_t _GetDataCellId(int32_t inGridRow, int32_t& outLanguageColumn) const;
    int32_t _GetBreakRowId(int32_t inGridRow, int32_t& outLevel) const;
    int32_t _GetBreakLevel(int32_t inGridRow) const;
    int32_t GetGridRowId(int32_t inDataRow) const;
    bool GetGridCellPos(int32_t inDataRow, int32_t inLanguageColumn, int32_t& outGridRow, int32_t& outGridColumn) const;
    void GetDataCellPosition(int32_t& ioRow, int32_t& ioColumn) override;

    // The look by reference (VFormListBoxAppearance.cpp): a getter reads
    // the first match, a setter changes every match. Through the list box
    // a font style or a colour reaches every column, header and footer; a
    // header takes only its font. The background of the list box decides
    // its transparency (an alternate background alone leaves it). The list
    // box answers its last column's enterable state. A boolean column's
    // format "yes;no" shows the two texts, another text titles its check
    // box. The choice list goes to the first matching column only.
    // A style sheet of the database by number (-1 none), or an automatic
    // one (0 none), on what the reference designates; the fonts are drawn
    // from the sheet's. Read from the first item designated.
    // The title of every matching header; read from the first one.
    void SetHeaderTitle(const ovak::VString& inTitle, const VFormObjectRef* inReference);
    void GetHeaderTitle(ovak::VString& outTitle, const VFormObjectRef* inReference) const;
    void SetStyleSheet(int32_t inSheet, int32_t inAutomatic, const VFormObjectRef* inReference);
    bool GetStyleSheet(int32_t& outSheet, int32_t& outAutomatic, const VFormObjectRef* inReference) const;
    void SetFontStyle(int32_t inStyle, const VFormObjectRef* inReference);
    int32_t GetFontStyle(const VFormObjectRef* inReference) const;
    void SetFontName(const ovak::VString& inName, const VFormObjectRef* inReference);
    ovak::VString GetFontName(const VFormObjectRef* inReference) const;
    void SetFontSize(int16_t inSize, const VFormObjectRef* inReference);
    int32_t GetFontSize(const VFormObjectRef* inReference) const;
    // Horizontal alignment in the object model's codes (0 for the default).
    void SetJustification(int32_t inCode, const VFormObjectRef* inReference);
    int32_t GetJustification(const VFormObjectRef* inReference) const;
    // Vertical alignment in the same codes (8 top, 11 middle, 9 bottom).
    void SetVJustification(int32_t inCode, const VFormObjectRef* inReference);
    int32_t GetVJustification(const VFormObjectRef* inReference) const;
    // The font attributes of the mask applied to every match; the font of
    // the first match (false when none).
    void _SetGridFont(const VGridFont& inFont, int32_t inMask, const VFormObjectRef* inReference);
    bool _GetGridFont(const VFormObjectRef* inReference, VGridFont& outFont) const;
    void SetColors(const ovak::V8ZColor& inText, const ovak::V8ZColor& inBackground, const ovak::V8ZColor& inAlternate,
                   const VFormObjectRef* inReference);
    // The text colour, the background and the alternate background of the
    // first match.
    void GetColors(ovak::V8ZColor& outText, ovak::V8ZColor& outBackground, ovak::V8ZColor& outAlternate,
                   const VFormObjectRef* inReference) const;
    bool GetEnterable(const VFormObjectRef* inReference) const;
    void SetEnterable(bool inEnterable, const VFormObjectRef* inReference);
    // The list box sets the entry filter of every column; a column reads
    // its own.
    void SetEntryFilter(const ovak::VString& inFilter, const VFormObjectRef* inReference);
    ovak::VString GetEntryFilter(const VFormObjectRef* inReference) const;
    void SetFormat(const ovak::VString& inFormat, const VFormObjectRef* inReference);
    using VFormFrame::GetFormat;
    void GetFormat(ovak::VString& outFormat, const VFormObjectRef* inReference) const;
    void SetChoiceListRef(int32_t inReference, const VFormObjectRef* inObject);
    void SetRequiredListRef(int32_t inReference, const VFormObjectRef* inObject);
    // The excluded list by reference (0 none), on every matching column.
    void SetExcludedListRef(int32_t inReference, const VFormObjectRef* inObject);
    // A list by number (kind 0 choice, 1 required, 2 excluded; -1 none) on
    // every matching column; the number of the first one's (-1 without a
    // matching column).
    void SetListID(int32_t inKind, int16_t inID, const VFormObjectRef* inObject);
    int16_t GetListID(int32_t inKind, const VFormObjectRef* inObject) const;
    // The list reference of the first matching column: kind 0 choice, 1
    // required; 0 for none.
    int32_t GetListRef(int32_t inKind, const VFormObjectRef* inObject) const;

    // Printing (VFormListBoxPrinting.cpp). Each printing of the object
    // prints the shown rows after the last printed one, as many as the
    // design rectangle holds below the header and above the footer strips;
    // the object is shrunk to what it printed. The answer is whether every
    // row is printed. Selectors of GetLastPrintedInfos: 0 the last row of
    // the page, 1 the rows on the page, 2 whether printing is over, 3 the
    // printed height; others give no value (the caller owns the value).
    bool DoPrint(ovak::VGraphicContext& ioContext) override;
    // Chooses the rows of the next page; false when none is left.
    bool _UpdatePrintingPosition(int16_t inAvailableHeight);
    // The page of rows of individual heights: by their tops.
    bool _UpdatePrintingPositionByRowTops(const VGridRowsHeights& inHeights, int32_t inFirst,
                                          int16_t inAvailableHeight);
    bool GetLastPrintedInfos(int32_t inSelector, ovak::VValueSingle*& outValue) const;
    bool IsPrintingOver() const;
    int32_t GetLastPrintedRow() const { return fLastPrintedRow; }
    // A scroll request made before printing starts the next page there.
    void SetLastPrintedRow(int32_t inRow) { fLastPrintedRow = inRow < 0 ? 0 : inRow; }

    // Linked list boxes (VFormListBoxLinks.cpp): a list box whose bag
    // names a link group ("linkID" of "object_properties") joins the
    // form's manager of that group; its scrolls and shown rows go to every
    // list box of the group, which show the group's smallest row count
    // with its tallest rows.
    VFOLinkManager* GetLinkManager() const { return fLinkManager; }
    void GetLinkedParameters(LbLinkedParameters& outParameters) const override;
    void SetLinkedParameters(const LbLinkedParameters& inParameters) override;
    void ScrollLinked(ovak::EScrollUnit inUnit, int32_t inHorizontal, int32_t inVertical) override;
    bool ShowRowLinked(int32_t inRow) override;
    // The data row alone selected (row 0: none); a linked list box's
    // SelectRow and DeSelectAllRows come here for every member.
    void SelectRowLinked(int32_t inRow) override;
    // The current element of every column array (a list box whose
    // selection follows the current element passes it on).
    void SetElem0Linked(int32_t inPosition) override;
    // A row height changed: a linked list box synchronises its group at the
    // next idle time.
    int32_t NotifyRowsHeightChanged() override;
    bool IsRowsHeightPending() const { return fRowsHeightPending; }
    // A column's width changed, by a method, a geometry or the list box's
    // own layout: its onColumnResize runs at the next idle time, once per
    // column. The user's own sizing raises it at once instead.
    int32_t DoColumnWidthChanged(VGridColumn* inColumn) override;
    // Whether the list box has work for idle time.
    bool NeedsIdle() const override
    {
        return fGridStatus != 0 || fRowsHeightPending || !fResizedColumns.empty() || _HasIdleWork();
    }

    // Drag and drop of rows (VFormListBoxDragDrop.cpp). A row drag of a
    // list box with movable rows carries, under the row kind, the list
    // box's identifier for the drag and the pressed row; the column where
    // the drag started goes under the extra kind when the list box records
    // it. The identifier lives from StartRowDrag to EndRowDrag.
    bool CanStartRowDrag() const override;
    // The row and column of a press that may start a drag: a valid row.
    bool FindDragCell(const ovak::VPoint& inLocal, int32_t& outRow, int32_t& outColumn) const override;
    void StartRowDrag(ovak::VScrap& ioScrap, int32_t inRow, int32_t inColumn) override;
    void EndRowDrag() override;
    // Whether the pasteboard holds a row of this list box's drag in progress.
    bool IsOwnRowDrag(const ovak::VScrap& inScrap) const override;
    // The drag arrives over the list box: the drop position resets and the
    // drag kind (1 a row of its own, 2 anything else) is decided.
    void DragEnterRows(const ovak::VScrap& inScrap) override;
    // The drop position under the point; for a row of its own the drop row
    // is the next one in the lower half of a row, and the action keeps only
    // the move (none without a row). A drag held near the top or bottom
    // edge of the rows scrolls them, after a delay, by ticks of the clock.
    void DragOverRows(const ovak::VPoint& inLocal, uint32_t& ioAction) override;
    // onDragOver for the drop column, or the list box without one.
    int32_t SendDragOverEvent() override;
    // A drop of a row of its own moves it (onRowMove) and answers true;
    // false for any other drag (an ordinary drop). Bags that do not hold
    // a valid row of this list box's drag change nothing.
    bool ReceiveRowDrop(const ovak::VPoint& inLocal, const ovak::VScrap& inScrap, uint32_t inAction) override;
    void DragLeaveRows() override;
    int32_t GetDragKind() const override { return fDragKind; }
    // The drop row and column (-1 for none).
    void GetDropPosition(int32_t& outRow, int32_t& outColumn) const override;
    // The drop place in navy: a bar where a row of its own would land, the
    // outline of the row under any other drag.
    void DrawDropIndicator(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, double inBodyTop) const;
    bool IsBreakRow(int32_t inGridRow) const;
    bool _IsRowCollapsed(int32_t inGridRow) const;
    // Whether a grid row is shown (not under a collapsed break, not hidden
    // with its break).
    bool IsGridRowShown(int32_t inGridRow) const;
    // Cells in grid coordinates: a break row shows its level's value in
    // column 1 and nothing elsewhere.
    [[nodiscard]] VGridCellValue* _GetGridCellValue(int32_t inColumn, int32_t inGridRow, int32_t& outSourceIndex) const;
    bool _SetGridCellValue(int32_t inColumn, int32_t inGridRow, const VGridCellValue& inNewValue,
                           const VGridCellValue& inOldValue);
    // The cell of a data row as it shows and is edited: in a hierarchy
    // column 1 is its last array, through the data row's grid row.
    [[nodiscard]] VGridCellValue* _GetEditedCellValue(int32_t inColumn, int32_t inRow) const;
    bool _SetEditedCellValue(int32_t inColumn, int32_t inRow, const VGridCellValue& inNewValue,
                             const VGridCellValue& inOldValue);
    bool _IsGridCellEnterable(int32_t inColumn, int32_t inGridRow) const;
    // The indentation level of a cell.
    using IGridViewController::GetCellHOffset;
    int32_t GetCellHOffset(int32_t inColumn, int32_t inGridRow) const;
    bool IsCrossingCell(int32_t inGridRow) const { return IsBreakRow(inGridRow); }
    // The grid view widens column 1 of a break row across the columns.
    int32_t IsCrossingCell(int32_t inGridRow, bool& outCrossing) const override;
    // Queues an expand or collapse (kinds: 0 level 0, 1 the selected
    // breaks, 2 the break of a data row, 3 a level); runs it at once.
    bool ExpandCollapse(bool inCollapse, bool inRecursive, int32_t inKind, int32_t inDataRow, int32_t inLevel);
    bool DoExecuteExpandCollapse(bool inCollapse, bool inRecursive, int32_t inKind, int32_t inDataRow, int32_t inLevel);
    // The user's click on a break row's control: onCollapse or onExpand.
    bool _ExpandCollapse(int32_t inGridRow, bool inCollapse, bool inRecursive);
    bool ExpandRow(int32_t inGridRow);
    bool _ExpandCollapseTreeItem(VFormGridTreeItem* inItem, bool inRecursive);
    bool _ExpandCollapseSelectedTreeItem(VFormGridTreeItem* inItem, bool inCollapse, bool inRecursive);
    bool _ExpandCollapseTreeItemByLevel(VFormGridTreeItem* inItem, bool inCollapse, bool inRecursive, int32_t inLevel);
    bool SelectBreak(int32_t inDataRow, int32_t inLevel, ECellSelectionAction inAction,
                     const VFormObjectRef* inReference);

    // Row styles (kinds 0 font style, 1 font colour, 2 background colour;
    // 3 for the list box only): one element of the style array of every
    // designated column or of the list box; a value other than -255 first
    // makes or sizes the array (new elements -255). The reading is the
    // first designated one's, -255 for none or a value that is no number.
    void SetRowDataStyle(int32_t inKind, int32_t inDataRow, int32_t inValue, const VFormObjectRef* inReference);
    int32_t GetRowDataStyle(int32_t inKind, int32_t inDataRow, const VFormObjectRef* inReference) const;
    // Language column numbers: in a hierarchical list box column 1's k
    // arrays are columns 1 to k and grid column g is k + g - 1; otherwise
    // they are the grid columns. The count, and the first array source
    // behind a number (null when there is none).
    int32_t GetLanguageColumnCount() const;
    VDataSource* _GetDataSource(int32_t inLanguageColumn) const;
    // Query results (VFormListBoxSQLLoader.cpp), for a reference designating
    // the list box: every column shown, columns
    // added until the language columns are inColumns (or, when there are
    // more, the extra ones hidden, column 1 keeping its first arrays when
    // the count is below them), the headers titled, the cell controls
    // hidden, and every column array, style array and the row control array
    // sized to inRows. Then one value into a language column's element: a
    // BLOB as a picture; an array that cannot hold the value is replaced by
    // one of the value's kind, and when it cannot be, nothing is written.
    void SetColumnsAndRowsCount(int32_t inColumns, int32_t inRows, const std::vector<ovak::VString>& inTitles,
                                const VFormObjectRef* inReference);
    void SetRowValue(int32_t inLanguageColumn, int32_t inRow, const ovak::VValueSingle* inValue);
    // Moves one row in every column array, column style array, the row
    // control array, the list box style arrays and the row heights, never
    // in the selection array; false when an array refused.
    bool _DoMoveRow(int32_t inFrom, int32_t inTo);

    // Properties by number: a reference designating the list box reads or
    // sets the list box level; otherwise every designated column is set, and
    // read, the last one giving the value. The value is the caller's; null
    // when nothing is designated or the property has no value.
    [[nodiscard]] ovak::VValueSingle* GetProperty(int32_t inProperty, const VFormObjectRef* inReference) const;
    void SetProperty(int32_t inProperty, const VFormObjectRef* inReference, const ovak::VValueSingle* inValue);

    // Runs a form event for a column: its method, then the list box's,
    // when the column has a method.
    int32_t _SendColumnEvent(int32_t inEvent, VGridColumn* inColumn);
    // Runs a header's (footer's) event: Self is its variable; among the
    // column methods only its column's runs, none when that column has
    // none; then the list box's method.
    int32_t _SendHeaderFooterEvent(int32_t inEvent, VGridColumn* inColumn, bool inFooter);
    // The method of the column of that name, run as a sub-script of the
    // list box (in the order they are added).
    void AddColumnScript(const ovak::VString& inColumn, std::unique_ptr<VScriptRef> inScript) override;
    VScriptRef* GetColumnScript(const ovak::VString& inColumn) const;
    // Self in a column's method is the column's variable; elsewhere the
    // one its event gives (a header's or footer's variable), else the list
    // box's.
    V8ZPointer* RetainSelfPointer(VScriptRef* inScript, int32_t inEvent) override;

    // IGridViewController.
    // The cell hooks draw into the grid's drawing context of the walk.
    int32_t DoPaintCellBackground(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) override;
    int32_t DoPaintCellContent(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) override;
    // The size a cell's content wants, measured by its displayer (the
    // automatic row heights ask it at the column's width).
    int32_t GetCellBestSize(int32_t inColumn, int32_t inRow, Rect& ioRect) const override;
    int32_t DoPaintColHeaderBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoPaintColHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoPaintColFooterBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoPaintColFooterContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoPaintForeColHeader(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoPaintForeColFooter(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoPaintRowHeaderBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoPaintRowHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoMouseDownInCell(Scrolled*, int32_t, int32_t, const Mouse&, Point&) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoMouseDownInColHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoMouseDownInRowHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoMouseDownInColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&) override
    {
        return kGridCtl_NotHandled;
    }
    int32_t DoMouseDownInForeColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&) override
    {
        return kGridCtl_NotHandled;
    }
    // The expression cache of styled cells, in the form's language context.
    ovak::VDocCache8ZExp* GetDocCache8ZExp() const override;
    // While a cell is edited, the edit actions (cut, copy, paste, clear,
    // select all, undo, redo) act on its editor.
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    // A list box with the goto-page action exposes it, and is enabled as
    // its state says (true); one without it is left as it is (false).
    void IAH_GetExposedActions(ovak::V8ZActionUIStateCollection& ioStates) override;
    bool IAH_UpdateExposedActions(const ovak::V8ZActionUIStateCollection& inStates) override;
    // A double-click on a row, after onDoubleClick: list boxes over records
    // run their double-click action.
    virtual void DoDoubleClic() {}
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioStates) override;
    // The actions the focused object does not serve go on to its form.
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;
    // List box cells may hold styled text.
    int32_t AllowsMultistyle(bool& outAllows) override
    {
        outAllows = true;
        return kGridCtl_Done;
    }
    // The value messages of the in-cell controls (VFormListBoxMouse.cpp):
    // a check box, pop-up list or units toggle turns a copy of its cell's
    // value into the new one, which is stored with onDataChange; the
    // alternate button raises onAlternateClick. Other messages are left.
    int32_t DoFrameMessage(const ovak::VFrameMessage& inMessage) override;
    // The pop-up list whose list is open takes the keys while it is.
    int32_t SetActiveDropdownControl(VGridDropDown* inControl) override
    {
        fActiveDropDown = inControl;
        return kGridCtl_Done;
    }
    int32_t GetVisibleGridViewRect(Rect& outRect) override;
    // After the grid view changed its columns: the edited cell keeps its
    // column (the editor follows it) and the header selection its flags.
    int32_t DoInsertColumns(int32_t inAt, int32_t inCount) override;
    int32_t DoRemoveColumns(int32_t inAt, int32_t inCount) override;
    int32_t DoMoveColumns(int32_t inFrom, int32_t inTo) override;
    // A localisable text (":xliff:", ":list,index") in the form's language
    // context; a text without translation stays as it was.
    int32_t ResolveStringResource(const ovak::VString& inText, ovak::VString& outText) const override;
    ovak::V8ZDatabase* _GetResolutionDatabase() const;
    // The font name, size and face (italic 1, bold 2, underline 4) of the
    // font's style sheet in the database: 1 (true) when found, 0 for an
    // automatic style sheet, an unknown sheet or without a database.
    int32_t GetStyleInfo(const VGridFont& inFont, ovak::VString& outName, double& outSize, int32_t& outStyle) override;
    // A named display format ("|name") resolved in the form's language
    // context, numeric separators localised.
    int32_t TranslateFormat(const ovak::VString& inFormat, ovak::VString& outFormat) const override;
    // Every column's check boxes take the mixed state in turn, or not.
    void SetMixedStateActivate(bool inOn);
    int32_t GetControllerDatabase(ovak::V8ZDatabase*& outDatabase) override;
    // A choice list of the form's database by its number (the caller's
    // count); not handled without a database, its lists or that list.
    int32_t RetainVTreeByID(int32_t inID, ovak::VTree*& outTree) const override;
    int32_t SetTransparentBack(bool inOn) override;
    int32_t DrawUpdateRegion() override { return kGridCtl_NotHandled; }
    int32_t InvalRegion() override
    {
        RequestInval(false);
        return kGridCtl_Done;
    }
    void TouchDataCache() override { ++fDataCacheTouches; }
    int32_t GetDataCacheTouches() const { return fDataCacheTouches; }

    // VFormGrid: variables of the form's language context.
    VDataSource* CreateDynamicDataSourceVariable(uint8_t inType, bool inArray) override;
    VDataSource* CreateDataSourceVariable(uint8_t inRange, const ovak::VString& inName) override;
    VDataSource* CreateDataSourceFromExpression(calcrec** inFormula) override;
    calcrec** TokenizeExpression(const ovak::VString& inText) override;
    // The same, null when the text is no well-formed expression.
    calcrec** TokenizeWellFormedExpression(const ovak::VString& inText);

protected:
    void DoCollectGeometry(ovak::VJSONObject& ioEntry) override;
    void DoCollectGeometryValue(ovak::VJSONObject& ioEntry) override;
    void DoApplyGeometry(const VFormGeometry& inGeometry, const ovak::VJSONObject& inEntry) override;
    void _InitFormFrameControl();
    void DoFormLoaded(bool inReloading) override;
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    // The data synchronisation: sizes, data, selection; true when anything
    // changed.
    bool _DoSynchronize(bool& outRedrawn, bool inFirst);
    bool _DoSynchronizeSize();
    virtual bool _DoSynchronizeData(int32_t& outCurrentPos);
    bool _DoSynchronizeSelection(int32_t inCurrentPos);
    bool _DoSynchronizeFooters();
    bool _DoSynchronizeStyle();
    bool _DoSynchronizeVisibility();
    // The row heights kept in step with their array and the shown rows.
    bool _DoSynchronizeRowsHeights(bool inRowsChanged);
    // Stores the footer's calculation over its column's array in its
    // variable; false for a footer without one or when nothing is computed.
    virtual bool _UpdateFooter(VGridColumn* inColumn, VGridFooter* inFooter);
    // Inserts or removes rows of every column array and of the selection
    // array; false when one of them refused.
    bool _DoChangeRows(int32_t inPosition, int32_t inCount, bool inInsert);
    // A new column at the position takes its data and variables and the
    // grid is told.
    void _BindNewColumn(int32_t inPosition, VGridData* inData, VGridVariable* inHeaderVariable,
                        VGridVariable* inFooterVariable);
    virtual bool _SortColumns(const std::vector<int32_t>& inColumns, const std::vector<int32_t>& inOrders);

    // For the list boxes over records and collections, which keep their
    // highlight elsewhere: the list box then has no selection array.
    void DropSelectionArray() { fSelection = nullptr; }
    int32_t GetDataRowCount() const { return fDataRowCount; }
    // How many rows the body shows.
    int32_t GetVisibleRowCount() const;
    // The grid view told the part of the rows the body shows (the top
    // row's offset and the view's height), for its row answers.
    const VGridView& _SynchronizedRows() const;
    // The row inSteps shown rows after (before, when negative) a row;
    // the empty rows under the last count as shown.
    int32_t _ShownRowFrom(int32_t inRow, int32_t inSteps) const;
    void Trace(std::string inStep) { fTrace.push_back(std::move(inStep)); }
    // Runs a form event for the list box: the column methods that take it,
    // then the list box's method; the methods' result.
    int32_t SendEvent(int32_t inEvent);

public:
    // Colours and painting rules (VFormListBoxDrawing.cpp). A cell's
    // background: a row style colour, else the even or odd colour of the
    // column (of the grid view for the filler column) by the row's place
    // among the shown rows, so that the empty rows below the last one go
    // on alternating; false when the background is transparent.
    bool _GetCellBackColor(int32_t inRow, int32_t inColumn, double inY, bool inBeyondRows,
                           ovak::VColor& outColor) const;
    // The selection colour of a selected cell: inactive (a background
    // window, the list box without the focus, a cell edited with single
    // click edit, or the extra drawing flag) or active.
    void _ComputeBackColor(bool inSelected, ovak::VColor& ioColor) const;
    // The disabled text colour for a disabled cell.
    void _ComputeTextColor(bool inEnabled, ovak::VColor& ioColor) const;
    // The selected text colour while the list box has the focus in an
    // active window (or cannot take it), else the text colour.
    void _ComputeSelectedTextColor(bool inSelected, ovak::VColor& outColor) const;
    // The font of a cell: its text colour, the row's font style bits and
    // the default alignment of the value's kind.
    // The font and the two text colours a cell draws with, as painting
    // computes them: the column's font (a break's at its level) with its
    // style sheet, the row's style and colour, the disabled and selected
    // colours; the font takes the text colour.
    void _GetCellDrawingFont(int32_t inColumn, int32_t inGridRow, bool inEnabled, bool inHighlighted,
                             VGridFont& outFont, ovak::VColor& outText, ovak::VColor& outSelectedText) const;
    void _ComputeCellFont(VGridFont& ioFont, int32_t inColumn, int32_t inRow, const ovak::VColor& inText,
                          int32_t inDefaultAlignment) const;
    // Whether the list box has the focus and its window looks active.
    bool _HasActiveFocus() const;
    bool GetExtraDrawingFlag() const { return fExtraDrawing; }
    // The filler column (count + 1) takes the room right of the columns;
    // hidden when it has none.
    bool IsFakeColumnHidden() const;
    // The last shown column, 0 for none.
    int32_t GetLastVisibleColumn() const;

private:
    std::vector<std::pair<ovak::VString, VScriptRef*>> fColumnScripts;   // owned by the script manager
    // The editor of the focused cell: made and filled from the cell (its
    // whole text selected), its value stored (false, editing on, when the
    // text is no value), drawn over the cell.
    void _OpenCellEditor(int32_t inColumn, int32_t inRow);
    bool _StoreCellEditorValue();
    void _AutoInsertIntoChoiceList(VGridColumn* inColumn, const VGridCellValue& inValue);
    void _DrawCellEditor(ovak::VGraphicContext& ioContext, const ovak::VRect& inCell) const;
    // Whether an object of the form or a sub-object of the list box has
    // the name.
    bool IsNameTaken(const ovak::VString& inName) const;
    void NotifySelectionChange();
    // A column's first array's current element made the position.
    int32_t ColumnCurrentPos() const;
    double RowHeight() const;
    // The row heights when the rows of a flat list box have their own
    // (from a heights array, one by one or measured), else null: every
    // row is RowHeight() high.
    const VGridRowsHeights* _IndividualHeights() const;
    // A data row's height; a row past the last one has the empty rows'.
    double _DataRowHeight(int32_t inRow) const;
    // The distance from a data row's top to another's, shown rows only
    // (negative upwards).
    double _RowsOffset(int32_t inFrom, int32_t inTo) const;
    // The highest top row that still fills the view with rows.
    int32_t _LastTopRow() const;
    // The data row whose top is inPixels from the top of the first row,
    // or the row that holds that place.
    int32_t _DataRowAtOffset(double inPixels) const;
    // Automatic row heights: the rows between two places from the top of
    // the first row are measured (columns whose data changed again).
    void _UpdateAutomaticRowsHeights(double inTop, double inBottom);
    double HeaderHeight() const;
    bool HeadersShown() const;
    bool FootersShown() const;
    // Paints a header or footer strip: one cell per shown column with the
    // text inTextOf gives it.
    template <class TextOf>
    void DrawStrip(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds, double inTop, double inHeight,
                   int32_t inAlignment, TextOf&& inTextOf) const;
    double FooterHeight() const;
    // A header's icon by its source: a picture URL (file of the database's
    // resources, a path, a picture variable), a picture variable by name, a
    // file of the resources by name, a picture of the picture library by
    // number; null when it has none or it does not load.
    const V8ZPictureProxy* _GetHeaderIcon(const VGridHeader& inHeader) const;
    // A row style of a cell (font colour, background...), -255 for none.
    virtual int32_t RowStyle(int32_t inKind, int32_t inColumn, int32_t inRow) const;
    // A row's font style value (bold 1, italic 2, underline 4; none below
    // 0) set exactly on the font; the changed attributes' mask.
    static int32_t _ApplyRowFace(VGridFont& ioFont, int32_t inFace);

    std::vector<std::string> fTrace;
    std::vector<std::string> fStripTrace;
    bool fInitialised = false;
    // Set by a click arming an edit while another cell was edited: the
    // next painted selection takes the inactive colour.
    bool fExtraDrawing = false;
    // The grid status bits and the event recorder: the cell, time and
    // pointer of the last press; the last press for double-clicks.
    int32_t fGridStatus = 0;
    // Whether the editor's last store changed the cell.
    bool fStoredChange = false;
    // The last press that may start an edit, or the header pressed (row 0).
    std::unique_ptr<VGridEventRecorder> fRecorder;
    ovak::VPoint fLastMouse;
    bool fLastPressValid = false;
    int32_t fLastPressColumn = 0, fLastPressRow = 0;
    uint32_t fLastPressTicks = 0;
    VGridDropDown* fActiveDropDown = nullptr;
    // The column whose cell control that is, on its row; 0 for none.
    int32_t _FindControlColumn(const VGridControl* inControl) const;
    bool IsInFooterStrip(const ovak::VPoint& inLocal) const;
    // A header press followed until the release (fHeaderPressed): the
    // column under the release when it is another movable one, and the
    // click finished (onHeaderClick, then the sort the methods allow, on a
    // release only over the pressed header).
    bool fHeaderPressed = false;
    // A column border pressed in the header strip: the column resized while
    // the mouse moves until the release, from its width at the press.
    int32_t fSizingColumn = 0;
    std::unique_ptr<VGridColumnSizer> fSizer;   // while a border is dragged
    // The vertical bar as it stands now (range, page and thumb from the
    // rows), and the one whose thumb is dragged until the release.
    void _SetUpVerticalScrollBar(ovak::VScrollBar& ioBar) const;
    bool _PressVerticalScrollBar(const ovak::VPoint& inLocal);
    void _TrackVerticalScrollBar(const ovak::VPoint& inLocal, bool inRelease);
    void _ScrollRowsBy(ovak::EScrollUnit inUnit, int32_t inRows);
    std::unique_ptr<ovak::VScrollBar> fDraggedBar;
    // The header icons, built again when their source or name changes.
    struct HeaderIcon {
        uint8_t fSource = 0;
        ovak::VString fName;
        std::shared_ptr<V8ZPictureProxy> fProxy;
    };
    mutable std::map<const VGridHeader*, HeaderIcon> fHeaderIcons;
    bool _DragHeaderTo(int32_t inFrom, int32_t& outTo) const;
    void _FinishHeaderClick(int32_t inColumn, bool inReleased);
    // The header strip of the column's group sends the message about the
    // column's item, as a header control does for the user's actions; the
    // list box takes it in DoFrameMessage. False when there is no item.
    bool _SendHeaderStripMessage(uint32_t inMessage, int32_t inColumn, int32_t inValue = 0);
    // The messages of the header strips: the column by the item's
    // identifier (0 for none), and the handling of each message.
    int32_t _FindHeaderItemColumn(int32_t inItemID) const;
    int32_t _DoHeaderStripMessage(uint32_t inMessage, int32_t inColumn, int32_t inValue);
    // The widest of the column's shown cells, header and footer.
    double _GetColumnBestWidth(int32_t inColumn) const;
    // Moves a column, the last sorted column following it; recorded as the
    // last moved column.
    void _MoveColumnTo(int32_t inFrom, int32_t inTo);
    // The edited cell's column after a change of the columns.
    void _MoveFocusedColumn(int32_t inColumn);
    void _ShowResizeCursor(bool inShown);
    // Tab's move: the edit ends with validation, then the next cell is edited.
    void _MoveToNextCell(int32_t inColumn, int32_t inRow, bool inBackwards);
    std::vector<bool> fHeaderSelection;
    bool fExtendsSingleColVis = false;
    bool fDragColumn = false;
    bool fHideEmptyRows = false;
    bool fSingleClickEdit = false;
    bool fSelectWithElem0 = false;
    std::unique_ptr<VGridModel> fModel;
    std::unique_ptr<VGridView> fView;
    ovak::VRefPtr<VGridDataArray> fSelection;
    int32_t fFocusedColumn = 0, fFocusedRow = 0;
    bool fEditing = false;
    int32_t fLastEventColumn = 0, fLastEventRow = 0;
    int32_t fLastSelectedDataRow = 0, fLastSelectedRow = 0, fAnchor = 0;
    int32_t fLastSortedColumn = 0;
    int32_t fLastMovedColumnFrom = 0, fLastMovedColumnTo = 0;
    int32_t fLastMovedRowFrom = 0, fLastMovedRowTo = 0;
    // Drag and drop: the identifier of a row drag from this list box (null
    // when none), the drag kind over it and the drop cell.
    ovak::VUUID fRowDragID;
    int32_t fDragKind = 0;
    int32_t fDropRow = -1, fDropColumn = -1;
    // Pixels of deferred scrolls not yet making a whole row.
    double fPixelScrollRest = 0;
    std::vector<std::unique_ptr<VGridAsyncOperation>> fBefore, fAfter;
    bool fOpenedOnce = false;
    int32_t fDataRowCount = 0;
    std::vector<bool> fChangedColumns;   // by the last data synchronisation
    int32_t fTopRow = 1;
    double fScrollX = 0;
    // Linking: the group's manager (owned by the form), the group's row
    // count (-1 none) and a row height change waiting for idle time.
    VFOLinkManager* fLinkManager = nullptr;
    int32_t fLinkedRowCount = -1, fLinkedArrayRows = -1;
    bool fRowsHeightPending = false;
    bool fInLinkedCall = false;   // a linked selection is being applied
    // Column resize events: on once the form is loaded; the names of the
    // columns whose width changed since the last idle time; held while the
    // user sizes a column (its event is raised at once) or one runs.
    bool fColumnResizeEvents = false;
    int32_t fColumnResizeHeld = 0;
    std::vector<ovak::VString> fResizedColumns;
    // The top row that shows a vertical position, and back.
    void _ScrollToTopRow(int32_t inRow);
    // Printing: what the last printing drew and where it stopped.
    int32_t fPrintedHeight = 0, fLastRowOfPage = 0, fRowsOnPage = 0, fLastPrintedRow = 0;
    // The rows printing walks: grid rows of a hierarchy, else data rows.
    int32_t _GetPrintRowCount() const;
    bool _IsPrintRowShown(int32_t inRow) const;
    // The first shown row from inFrom, 0 when none.
    int32_t _GetFirstShownRow(int32_t inFrom) const;
    int32_t fDataCacheTouches = 0;
    ovak::VString fTip;
    bool fTipSet = false;   // by a method
    bool fStopEditOnLoseActivate = false, fValidateOnLoseActivate = false;
    // The last number used for each name stem of new sub-objects.
    mutable std::map<std::string, int32_t> fNameCounters;
    std::unique_ptr<VGridInputTextBox> fCellEditor;
    // The values of the expressions of styled cells, made on first use.
    mutable ovak::VRefPtr<ovak::VDocCache8ZExp> fDocCache;
    int32_t fHotColumn = 0, fHotRow = 0;
    int32_t fHotHeaderColumn = 0;      // the header under the mouse, 0 none
    bool fResizeCursorShown = false;   // the list box set the resize cursor
    int32_t fFocusColumnPending = 0;   // the column a focus by reference named
    // The hierarchy: the tree, and for every grid row (from 1) its break
    // (null for a data row), the break that contains it, and whether it is
    // hidden by a collapsed or empty break.
    std::unique_ptr<VFormGridTreeItem> fTreeRoot;
    std::vector<VFormGridTreeItem*> fGridRows;
    std::vector<VFormGridTreeItem*> fRowParents;
    std::vector<uint8_t> fGridRowHidden;
    // Makes or sizes a style array of the list box (null column) or of a
    // column to the rows; new elements -255. The style data, or null.
    VGridDataArray* _CreateOrResizeDataStyleArray(int32_t inKind, int32_t inRows, VGridColumn* inColumn);
    // While the rows of a new build, all shown, take the breaks' states.
    bool fFreshRows = false;
    bool fHierarchyDirty = true;
    // The order of the hierarchy keys: 1 ascending, else descending.
    int32_t fHierarchySortOrder = 1;
    // Shows or hides a grid row; false when it did not change.
    bool SetGridRowHidden(int32_t inGridRow, bool inHidden);
    // Deselects a grid row: its data row in the selection array, or the
    // break's mark.
    void DeselectGridRow(int32_t inGridRow);
    // Where the hierarchy breaks: column 1's array data with at least one
    // array, else null.
    VGridDataArray* HierarchyData() const;
    // The shown grid row at a distance below the header strip, or 0.
    int32_t FindHierarchyGridRow(double inOffset) const;
    // The break of a grid row of a hierarchy, else null.
    const VFormGridTreeItem* _GetBreakItem(int32_t inGridRow) const;
    // The box of a break row's control in its column 1 cell.
    ovak::VRect _BreakControlBox(int32_t inGridRow, const ovak::VRect& inCell) const;
    // How far a cell's content starts right of its cell: column 1 of a
    // hierarchy by its level, and after the control on a break row.
    double _GetCellIndent(int32_t inColumn, int32_t inGridRow) const;
    // A break row's expand/collapse control in its box.
    void _DrawBreakControl(ovak::VGraphicContext& ioContext, const VFormGridTreeItem& inItem, int32_t inRow,
                           const ovak::VRect& inBox) const;
    // A click on a break row: its control expands or collapses it, the
    // rest selects it. False when the click is on no break row.
    bool DoHierarchyMouseDown(const ovak::VPoint& inLocal, uint32_t inModifiers, bool inDoubleClick);
};

namespace ovak {
// Lets SQL statements load their rows into the array list box that shows
// their only INTO variable.
void forms_InstallSQLListBoxLoader();
}   // namespace ovak
