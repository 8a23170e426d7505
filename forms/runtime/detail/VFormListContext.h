// The rows of a list form: the current selection of one table shown as a
// vertical list, one body band per record between the header band above
// and the break and footer bands below. The list lays its bands out in the
// form's view, maps design rectangles to the rows and back, tells which row
// and object lie under a point, keeps the highlighting (none, the current
// row, or the table's user set of highlighted records), follows the
// table's selection, scrolls by rows, draws each visible row with its
// record loaded and its display cycle run, and answers the mouse and the
// keys of the user (highlighting, type-ahead, deletion).
// The list works on the form context that shows it (one form context:
// the list is bound to it and never owns a second one).
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "forms/runtime/detail/VListSelectionOption.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VColor.h"
#include "values/context/VFormContext.h"

class GCVI_Handler;
class VDBLanguageContext;
class VDBTableContext;
class VNamedSet;
class VFormContext_runtime;
class VFormObject_runtime;

namespace ovak {
class VGraphicContext;
class VKeyEvent;
class VMouseEvent;
}   // namespace ovak

// A string of the application's lists, with a text of our own when the
// localization has none; a text with "%d" replaced by a count.
ovak::VString ListString(int inList, int inIndex, const char* inFallback);
ovak::VString WithCount(ovak::VString inText, int32_t inCount);

// The language error of the process a form runs in (0 none), and clearing it.
int32_t FormLanguageError(VDBLanguageContext* inContext);
void ClearFormLanguageError(VDBLanguageContext* inContext);

enum EListSelectionMode : int32_t {
    kListSelection_None = 0,
    kListSelection_Single = 1,
    kListSelection_Multiple = 2,
};

// Form events the list sends.
enum : int32_t {
    kListEvent_Click = 4,
    kListEvent_Header = 5,
    kListEvent_DisplayDetail = 8,
    kListEvent_DoubleClick = 13,
    kListEvent_SelectionChange = 31,
};

// Drawing-set bits of the objects for one pass over the rows.
enum : uint32_t {
    kListDraw_Unselected = 1,
    kListDraw_OutsideBody = 2,
    kListDraw_Highlighted = 4,
    kListDraw_Empty = 8,
};

class VFormListContext : public IListContext {
public:
    explicit VFormListContext(VFormContext_runtime& inForm);
    ~VFormListContext() override;
    VFormListContext(const VFormListContext&) = delete;
    VFormListContext& operator=(const VFormListContext&) = delete;

    VFormContext_runtime& GetForm() const { return fForm; }
    // The process's context of the form's table (null without one).
    VDBTableContext* GetTableContext() const;
    int32_t CountRecords() const;

    // IListContext: the design markers; the row being drawn.
    int16_t GetBottomHeader() const override;
    int16_t GetBottomBody() const override;
    int16_t GetBottomBreak() const override;
    int16_t GetBottomFooter() const override;
    int32_t GetCurrentRow() const override { return fDrawnRow; }
    void SetCurrentRow(int32_t inRow) override { fDrawnRow = inRow; }
    bool IsDrawingRows() const override { return fDrawnRow >= 0; }
    bool IsCurrentRowSelected() const override { return fDrawnRow >= 0 && IsRecordSelected_Resolved(fDrawnRow); }
    bool IsCurrentRowEdited() const override { return fDrawnRow >= 0 && fDrawnRow == fEditedRow; }

    // Settings, given before the form opens.
    void SetSelectionMode(int32_t inMode);
    int32_t GetSelectionMode() const { return fSelectionMode; }
    void SetDoubleClickAction(const ovak::VString& inAction) { fDoubleClickAction = inAction; }
    const ovak::VString& GetDoubleClickAction() const { return fDoubleClickAction; }
    void SetEmptyAreaDoubleClickAction(const ovak::VString& inAction) { fEmptyAreaAction = inAction; }
    void SetDeletableInList(bool inDeletable) { fDeletable = inDeletable; }
    bool IsDeletableInList() const { return fDeletable; }
    // The record opened from the list may be modified (true) or only shown.
    bool IsOpenForModification() const { return fOpenForModification; }
    void SetOpenForModification(bool inModify) { fOpenForModification = inModify; }

    // Geometry (view rectangles of the form's window).
    int32_t GetRowHeight() const;   // never below 1
    ovak::VRect GetHeaderBounds() const;
    ovak::VRect GetBodyBounds() const;
    ovak::VRect GetBreakBounds() const;
    // The row's rectangle clipped to the body; empty when nothing shows.
    ovak::VRect GetOneRecordBodyBounds(int32_t inRow) const;
    // Records × row height.
    int32_t GetVirtualHeight() const;
    int32_t GetMaxVerticalScroll() const;
    ovak::VRect GetObjectViewRect(const ovak::VRect& inDesign, int32_t inRow) const;
    ovak::VPoint GetDesignPointFromViewPoint(const ovak::VPoint& inView) const;
    // 0 outside the body, 1 on a record row, 2 in the empty area below the
    // last record; the front-most object under the point (that takes the
    // click when inClickable) and the row.
    int32_t FindObjectInList(const ovak::VPoint& inView, bool inClickable, VFormObject_runtime** outObject,
                             int32_t* outRow) const;
    // The rows meeting a view area for a list of inCount records: the first
    // row, how many record rows, how many rows in all and the first row
    // shown whole.
    void GetFirstListRow(const ovak::VRect& inArea, int32_t inCount, int32_t* outFirst, int32_t* outRecords,
                         int32_t* outRows, int32_t* outFirstFull) const;

    // Highlighting.
    bool IsRecordSelected(int32_t inRow) const;
    bool IsRecordSelected_Resolved(int32_t inRow) const;
    int32_t CountSelectedRecords() const;
    bool IsListSelectionEmpty() const;
    int32_t GetFirstSelectedRecordIndex() const;
    int32_t GetLastSelectedRecordIndex() const;
    VNamedSet* GetListUserSet() const;
    void ResolveUserSet();
    void ComputeSelectionRegion(ovak::VRegion& outRegion) const;
    int32_t GetCurrentListRow() const { return fCurrentRow; }
    // Selects a row; with inNotify the form hears onSelectionChange when
    // the highlighting changed, then onClick. The answer is the last
    // cycle's result, or whether the highlighting changed.
    int32_t SelectRecordInList(int32_t inRow, EListSelectionOption inOption, bool inNotify);
    void ClearListSelection(bool inRedraw);
    void SelectAllRecordsInList();
    // Follows the table's selection and highlight set; 1 when the whole
    // list was invalidated.
    int32_t SynchronizeSelection();
    // A scroll asked for at the next synchronisation (1-based position, -1
    // for the first highlighted record).
    void ScrollList(int32_t inRecordPosition, bool inToTop);
    int32_t GetScrollPosition(int32_t& outVertical, int32_t& outHorizontal) const;
    void EnsureRecordVisible(int32_t inRow);
    void EnsureSelectionVisible();
    void InvalRow(int32_t inRow);
    void InvalBody();

    // Drawing: header and break/footer bands once, then every visible row
    // with its record loaded and its display cycle run.
    void DrawList(ovak::VGraphicContext* ioContext, const ovak::VRegion& inRegion, bool inRunHeader,
                  bool inBreakToBottom);
    void PrecomputeObjectsSets();
    // Whether the list draws its selection as focused: its window looks
    // active and the list has the focus, or the object that shows the list
    // cannot take the focus at all.
    bool LooksFocused() const override;
    // The fill of a selected row: the system's selection colour (focused
    // or not, as inHandler draws it) mixed into the row's background.
    ovak::VColor GetSelectionFill(const ovak::VColor& inBack, GCVI_Handler* inHandler) const;
    bool AreCyclesStopped() const { return fCyclesStopped; }
    const std::set<int32_t>& GetUnloadableRows() const { return fUnloadableRows; }
    // How many rows the last pass loaded from the engine.
    int32_t GetLastPassLoads() const { return fLastPassLoads; }

    // The user. Each answers whether the list used the event.
    // A click on the only highlighted row of an enterable list waits
    // (unless inNow) for the double-click interval before it opens the row
    // for editing: CheckPendingEdition makes that edition once the
    // interval has passed or the mouse has moved. False when the click is
    // left to the form (outside the body, or on an object of the edited row).
    bool HandleMouseDownInList(const ovak::VMouseEvent& inEvent, const ovak::VPoint& inLocal, bool inDoubleClick,
                               bool inNow = false);
    void CheckPendingEdition(uint32_t inNowTicks);
    // Gives a click that HandleMouseDownInList left to the form to the
    // object of the edited row under the point; false when there is none.
    bool ClickInEditedRow(const ovak::VPoint& inLocal);
    void ResetPendingEdition();
    bool HasPendingEdition() const { return fPendingClick != nullptr; }
    bool HandleKeyInList(const ovak::VKeyEvent& inEvent);
    // Selects the first record of the selection whose indexed body field
    // equals the text (begins with it for texts of 3 characters or more).
    bool LookupString(const ovak::VString& inText);
    // Deletes the highlighted records, after one confirmation when asked;
    // records that could not be deleted are reported.
    bool DeleteSelectionInList(bool inConfirm);
    // Deletes the record of one row (a failure is reported) and the list
    // follows.
    bool DeleteRecordInList(int32_t inRow);
    // Double-click actions run by the data entry that shows the list
    // ("editSubrecord", "displaySubrecord", ...), with the row.
    void SetOpenRecordHandler(std::function<bool(int32_t inRow, bool inNew)> inHandler)
    {
        fOpenRecord = std::move(inHandler);
    }
    // Loading a record of the list for the input form: the data entry's
    // own load (LoadRecordForInputForm), with the steps a list subform
    // adds around it when it gives a handler. inFirst: the input form is
    // not open yet.
    void SetLoadRecordHandler(std::function<bool(int32_t inRow, bool inNew, bool inEditable, bool inFirst)> inHandler)
    {
        fLoadRecord = std::move(inHandler);
    }
    bool LoadRecordForInputForm(int32_t inRow, bool inNew, bool inEditable, bool inFirst);
    // Opens the record at inRow of the list (a new one with inNew) in the
    // input form of the list's data entry, modifiable with inEditable.
    // When that input form is already open over this list, it moves to the
    // record (row -1: the current selected record) once its focus left and
    // its record was saved or dropped; otherwise the data entry's focus is
    // removed, the record loaded and the input form opened over the list
    // (with scroll bars by inScrollBars, on page inPage). False when the
    // focus stays, nothing was loaded, the input form is over another list
    // or it could not open.
    static bool OpenRecordInInputForm(VFormListContext* inList, bool inNew, int32_t inRow, bool inEditable,
                                      bool inScrollBars, int32_t inPage);
    // Editing a record inside its row: the row's record is loaded locked
    // into the table context and the body objects take its values; the
    // other rows still draw from the engine around it.
    void SetEnterableInList(bool inEnterable) { fEnterable = inEnterable; }
    bool IsEnterableInList() const { return fEnterable; }
    int32_t GetEditedRow() const { return fEditedRow; }
    bool OpenRecordInList(int32_t inRow);
    // Shows the row, opens it and gives the focus to its first focusable
    // body object (the record being edited closes, saved, first).
    bool OpenRecordInListAndSetFocus(int32_t inRow);
    // True when no record is edited any more: false when the focused entry
    // refuses its text (the record stays open).
    bool CloseRecordInList(bool inSave);
    void SaveRecordInList();
    // The record edited was changed elsewhere: closed without saving (true).
    bool CheckEditedRecordChanged();
    // A new record added to the selection and opened in its row.
    bool OpenNewRecordInList();
    // 1-based position; 0 or less: the first highlighted record.
    void EditListItem(int32_t inPosition);
    VFormObject_runtime* GetFirstFocusableObjectInBody() const;
    // The focus moving by the keyboard from inFrom to inTo (the next
    // object of the entry order) in an enterable list: entering the body
    // opens row 0; leaving the edited row's body objects opens the next
    // row (the previous one with inBackward) when there is one, and
    // otherwise closes the record, saved. False when the move is not the
    // list's to make.
    bool MoveFocusAcrossRows(VFormObject_runtime* inFrom, VFormObject_runtime* inTo, bool inBackward);

    // The standard actions of a list; true when the list took the action.
    bool InvokeListAction(const ovak::VString& inAction);

private:
    // The first (or last) highlighted position; the record count when a
    // first is asked and none of the selection is highlighted.
    int32_t SelectedRecordIndex(bool inLast) const;
    int32_t Cycle(int32_t inEvent);
    void InvalRegion(const ovak::VRegion& inRegion);
    bool DeleteRow(int32_t inRow);
    bool DeleteHighlightedRecords(VNamedSet* inSet);
    void SynchronizeAfterDelete();
    void HandleSelectionChangeStamp(int32_t inStamp);
    void DrawListBody(ovak::VGraphicContext* ioContext, const ovak::VRect& inArea, const ovak::VRegion& inRegion,
                      bool inNotLive);
    bool LoadRow(int32_t inRow);
    bool HandleSimpleClick(const ovak::VMouseEvent& inEvent, const ovak::VPoint& inLocal, int32_t inRow, bool inNow);
    // Opens the row and gives the object under the point the click.
    void OpenRowUnderClick(const ovak::VMouseEvent& inEvent, const ovak::VPoint& inLocal, int32_t inRow);

    VFormContext_runtime& fForm;
    bool fOpenForModification = true;
    int32_t fDrawnRow = -1;
    int32_t fCurrentRow = -1;
    int32_t fSelectionStampSeen = 0;
    uint32_t fHighlightStampSeen = 0;
    int32_t fSelectionMode = kListSelection_Single;
    ovak::VString fDoubleClickAction{"editSubrecord"};
    ovak::VString fEmptyAreaAction{"none"};
    bool fDeletable = false;
    bool fCyclesStopped = false;
    std::set<int32_t> fUnloadableRows;
    std::vector<uint8_t> fResolvedBits;
    int32_t fResolvedCount = 0;
    int32_t fResolvedFirst = 0;
    int32_t fScrollRequestKind = 0;
    int32_t fScrollRequestRow = -1;
    ovak::VString fTypeAhead;
    uint32_t fTypeAheadTicks = 0;
    bool fInHeaderCycle = false;
    int32_t fLastPassLoads = 0;
    std::vector<uint32_t> fDrawingSets;   // by object index of the chain
    std::function<bool(int32_t, bool)> fOpenRecord;
    std::function<bool(int32_t, bool, bool, bool)> fLoadRecord;
    bool fEnterable = false;
    int32_t fEditedRow = -1;
    int32_t fOpeningRow = -1;
    uint16_t fEditedStamp = 0;
    std::unique_ptr<ovak::VMouseEvent> fPendingClick;
    ovak::VPoint fPendingLocal;
};
