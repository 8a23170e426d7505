// The list box over a source: one row per record of a table's current
// selection or of a named selection, per entity of an entity selection, or
// per element of a collection, read
// where it stands (nothing is copied). Columns are expressions (a field is the expression of one
// field) evaluated for each row's record into the columns' row value
// caches (for an entity selection or a collection with This as the entity
// or the element); only a window of
// about twice the visible rows is read, and scrolling reads only the rows
// that enter it. The highlight is a named set of the table, or a ranged
// selection of positions for a collection, which also writes its current
// item, its position and its highlighted items into the sources the form
// names. Sorting on field columns sorts the current selection through the
// engine, an entity selection is replaced by the engine's ordering of it by
// its columns' attribute paths, a collection is sorted in place by its
// columns' values; footers
// of field columns are the engine's statistics over the whole selection. Everything else (drawing, clicks,
// events, headers) is the list box's own code.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "forms/listbox/VFormListBox.h"
#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZEntity.h"
#include "platform/engine/DB8ZRangedSelection.h"
#include "platform/core/VRefPtr.h"

class VDBTableContext;
class VDBLanguageContext;
class VGridDataExpression;
class VNamedSet;
namespace ovak {
class VValueBag;
}

// A change of source asked for by the language, run before the next
// synchronisation; it changes nothing shown by itself.
class VGridAsyncOp_SetTableSelection : public VGridAsyncOperation {
public:
    bool Execute(VFormListBox* inGrid) override;
};

class VFormListBoxRecords : public VFormListBox {
public:
    VFormListBoxRecords(VFormContext* inContext, obj** inRecord, int16_t inPage, const ovak::VJSONObject* inDefinition);
    ~VFormListBoxRecords() override;

    // Whether a list box bag describes a list box over a current or a named
    // selection or over a collection.
    static bool IsSourceListBox(const ovak::VValueBag* inBag);
    bool IsOverRecords() const override { return true; }

    // The source: kind 1 the current selection of the table, kind 2 the
    // named selection; the table is the named selection's for kind 2.
    int32_t GetSourceKind() const { return fKind; }
    int16_t GetTableNumber() const;
    const ovak::VString& GetNamedSelectionName() const { return fSelectionName; }
    const ovak::VString& GetHighlightSetName() const { return fSetName; }
    // Another source (a table's current selection, or a named selection)
    // and highlight set (empty: the one in use), taken at the next
    // synchronisation; a set of that name over another table is deleted
    // then. Asking for what is shown already does nothing.
    void SetTableSelection(bool inNamed, int16_t inTable, const ovak::VString& inSelectionName,
                           const ovak::VString& inSetName);
    // The selection name (named kind) and set name; the source's table, -1
    // when there is none.
    int16_t GetTableSelection(ovak::VString& outSelectionName, ovak::VString& outSetName) const;
    // Takes the source asked for last (the queued operation runs it).
    void ApplyPendingSource();
    void SetHighlightSetName(const ovak::VString& inName);
    // The record number shown at a row (from 1), -1 when none; for a
    // collection the row's position (from 0).
    int32_t GetRecordNumberAt(int32_t inRow) const;
    // The collection shown (kind 3), null when the expression gives none or
    // gives an entity selection.
    ovak::VJSONArray* GetCollection() const { return fArray.Get(); }
    // The entity selection shown (kind 3), null when the expression gives
    // none.
    ovak::CDB8ZEntityCollection* GetEntityCollection() const { return fEntities.Get(); }
    // The current element's position (from 0), -1 when none.
    int32_t GetCollectionPosition() const { return fCollectionPosition; }
    // Empties the current item and its position.
    void ClearSelectedItem();

    // What the row cache read: rows read since the list box opened, rows in
    // the window, its first row, and rows read outside a quiet first fill
    // (each raises onDisplayDetail in a form being entered).
    int64_t GetRowReads() const { return fRowReads; }
    int32_t GetCacheFirstRow() const { return fCacheFirst; }
    int32_t GetCacheSize() const { return int32_t(fLoaded.size()); }
    int64_t GetDisplayDetailCount() const { return fDisplayDetails; }
    // Scrolls so that the row is the first shown.
    void ScrollToRow(int32_t inRow);
    // Computes every footer again over the whole source; footers of the
    // same field share one pass of the engine. The number of passes.
    int32_t ComputeFooters();

    int32_t GetUncachedDataRowCount() const override;
    int32_t _GetRowsCount() const override { return GetDataRowCount(); }
    bool IsRowSelected(int32_t inRow) const override;
    int32_t GetSelectedRowsCount() const override;
    bool DoExecuteSelectRows(int32_t inFirst, int32_t inCount, ECellSelectionAction inAction,
                             bool inSynchronize) override;
    bool DeSelectAllRows(bool inSynchronize) override;
    [[nodiscard]] VGridCellValue* _GetCellValue(int32_t inColumn, int32_t inRow) const override;
    // Cells of field columns are edited in their records: the row's record
    // is loaded for the edit (a record another process holds is reported
    // once and stays read-only), each stored value is saved at once, and a
    // record loaded for the edit is unloaded when the edit leaves its row
    // (the record that was current before stays loaded). Other columns
    // store through their expression. Cells of collections are not edited
    // (their elements are seen through a copy).
    // On a remote client the record an edit loaded stays loaded (its lock
    // held on the server) once the edit saved it or left its row, so that
    // the next edits of the row need no new load and no new lock; idle time
    // gives it back kServerRecordReleaseDelay ticks after the last edit,
    // the next window of rows read lets it go with the rows' loads, and the
    // list box leaving the screen gives it back at once.
    bool _LoadCellData(int32_t inColumn, int32_t inRow, bool inReport) override;
    void _UnloadRowData(int32_t inRow, bool inSave) override;
    bool _SetCellValue(int32_t inColumn, int32_t inRow, const VGridCellValue& inNewValue,
                       const VGridCellValue& inOldValue) override;
    static constexpr uint32_t kServerRecordReleaseDelay = 1800;
    // The record number kept loaded after an edit on a remote client (-1:
    // none), and whether its release waits for idle time.
    int32_t GetRecordHeldOnServer() const { return fServerRecord; }
    bool IsServerReleasePending() const { return fServerReleasePending; }
    // A style value read from a style expression's row value: a text is a
    // CSS colour for the font colour (1) and the background (2, where a
    // transparent colour gives -16), 0 when it is none; anything else its
    // long integer. -255 without a value.
    static int32_t StyleValueAsLong(int32_t inKind, const VGridCellValue* inValue);
    // A row's style for a column (kind 0 font style, 1 font colour, 2
    // background): the column's style expression, else the list box's, else
    // the row's meta object ("fill", "stroke", "fontStyle", "fontWeight",
    // "textDecoration", and "cell" with the same keys by column name); -255
    // for none.
    int32_t RowStyle(int32_t inKind, int32_t inColumn, int32_t inRow) const override;

    // Column data over an expression for this list box: the language kind
    // gives its design kind, and its data source is made. Null when the
    // text is no well-formed expression.
    VGridDataExpression* CreateExpressionData(const ovak::VString& inText, uint8_t inTypeKind);
    // The expression a column shows, empty for none.
    ovak::VString GetColumnExpression(int32_t inColumn) const;
    // The column shows another expression, read for every row at the next
    // synchronisation; the column is unchanged (false) when the text does
    // not tokenize.
    bool SetColumnExpression(int32_t inColumn, const ovak::VString& inText, uint8_t inTypeKind);

    // The row loaded for an edit (from 0), -1 when none.
    int32_t GetLoadedRow() const { return fLoadedRow; }

    // The actions of sub-records: "editSubrecord" and "displaySubrecord"
    // open the current record of the source in the detail form (editable or
    // not; the choice is kept for the next openings), "addSubrecord" opens a
    // new record (always editable), "deleteSubrecord" deletes the
    // highlighted records after a confirmation. True for these four names,
    // even when nothing could be done (a collection has no records to open
    // or delete: they do nothing there).
    bool DoActionEx(const ovak::VString& inAction);
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    // The four actions enabled over records: adding always, the others
    // with a highlighted row.
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioStates) override;
    void DoDoubleClic() override;
    // Deletes the records of the highlight set, asking first when
    // inConfirm (refused: nothing is deleted); records another process
    // holds stay, and the user is told. True when the deletion was tried.
    bool _DeleteSelectionInList(bool inConfirm);
    // The position (from 0) of the source's current record, -1 for a
    // collection.
    int32_t _GetFirstSelectedRecordIndex() const;
    const ovak::VString& GetDetailFormName() const { return fDetailForm; }
    const ovak::VString& GetDoubleClickAction() const { return fDoubleClickAction; }
    bool IsOpenEditable() const { return fOpenEditable; }
    // The description names the source kind and the source.
    ovak::VJSONObject* RetainGridJSONDescription() const override;
    // A collection list box adds the element of the row under the point
    // ("element": the entity as an object, or the collection's element).
    void GetInfoAt(int32_t inX, int32_t inY, ovak::VJSONValue& outInfo) const override;
    void _SetCurrentPos(int32_t inRow, bool inSynchronize) override;
    int32_t _GetCurrentPos() const override;
    bool DoSynchronize(bool inForce) override;

protected:
    bool _DoSynchronizeData(int32_t& outCurrentPos) override;
    bool _UpdateFooter(VGridColumn* inColumn, VGridFooter* inFooter) override;
    bool _SortColumns(const std::vector<int32_t>& inColumns, const std::vector<int32_t>& inOrders) override;
    // The first opening's own touch of the cache is already served by the
    // quiet first fill.
    void DoPageOpened(int32_t inPage) override;
    // The list box leaves the screen: a record kept after an edit is given
    // back at once.
    void DoPageClosed(int32_t inPage) override;
    // The record kept loaded after an edit given back once its delay passed.
    bool _HasIdleWork() const override { return fServerReleasePending; }
    void _DoIdleWork() override;

private:
    // Whether the table's records are a remote client's (loaded and locked
    // through its server).
    bool IsServedRemotely() const;
    // Whether the record kept after an edit is still the table's current
    // loaded record.
    bool IsKeptRecordCurrent() const;
    // The row's record, loaded by an edit, kept loaded: its release waits
    // for idle time, kServerRecordReleaseDelay ticks from now.
    void KeepRecordForServerRelease();
    // The kept record's release no longer waits (an edit uses it, or the
    // rows' loads let it go).
    void ForgetServerRecord();
    // The kept record unloaded now (its server lock given back) while it is
    // still the table's record and no edit holds it; forgotten either way.
    void GiveBackKeptRecord();
    VDBLanguageContext* Language() const;
    VDBTableContext* TableContext() const;
    // The highlight set (made when asked and missing); null when the name
    // is empty or the set is of another table.
    VNamedSet* HighlightSet(bool inCreate) const;
    VGridDataExpression* ColumnData(int32_t inColumn) const;
    // Makes the record of a row current and loaded for writing; outLoaded
    // tells whether it was loaded here (it was not current and loaded).
    // False when it could not be loaded.
    bool LoadRowRecord(int32_t inRow, bool& outLoaded);
    // The columns of a row read again from its record, which is current.
    void RereadRow(int32_t inRow);
    // The expressions of the data (CachedData) evaluated for the row whose
    // record or element is current, their values kept.
    void ReadRowValues(const std::vector<VGridDataExpression*>& inData, int32_t inRow);
    // The detail form: the record at the position (or a new one) loaded,
    // onOpenDetail, the form run modally, onCloseDetail, and the rows read
    // again with the current record highlighted and shown. False when the
    // record could not be loaded or the form was cancelled.
    bool OpenRecord(int32_t inPosition, bool inNew);
    // The detail form named made the table's input form (unchanged when
    // the name is empty or names no form).
    void SetInputForm();
    void SynchronizeAfterDetail(bool inShowCurrent);
    // The field a column shows when its expression is one field, else 0.
    int16_t ColumnField(int32_t inColumn) const;
    // The data whose rows the cache window keeps: the columns' and the
    // style expressions'.
    std::vector<VGridDataExpression*> CachedData() const;
    // Empties the row cache (the next painting reads its window again).
    void ClearCache();
    // Moves the window so that it holds the row and reads the rows of it
    // not read yet.
    void EnsureWindow(int32_t inRow);
    // Places the window around the shown rows and reads what entered it.
    void AdjustWindow();
    void ReadRows(int32_t inFirst, int32_t inLast);
    // A stamp of what the rows show: the selection, its count and table.
    uint64_t SourceStamp() const;
    // Reads the collection expression again; a new array (or none) clears
    // the highlight and the current item.
    void FollowCollection();
    // A data source over the expression of an attribute of the collection
    // element, null when absent or when it does not tokenize.
    VDataSource* SourceFromExpression(const ovak::VString& inText) const;
    // Writes the highlighted elements into their source.
    void UpdateMultiSel();
    bool SortCollection(const std::vector<int32_t>& inColumns, const std::vector<int32_t>& inOrders);
    // Entity selections: the engine context of the entity selection's
    // table, the entity at a position as the language's object (null when
    // there is none), the entity the current item source holds (null when
    // none), and the sort by the columns' attribute paths.
    ovak::CDB8ZBaseContext* EngineContext() const;
    ovak::VJSONValue EntityObjectAt(int32_t inPosition) const;
    // The element a cell edit of a collection row writes through (as
    // This): an object element, or the current item's entity when it is
    // that row's; null otherwise.
    ovak::VJSONValue EditedElement(int32_t inRow) const;
    ovak::VRefPtr<ovak::CDB8ZEntity> CurrentEntity() const;
    bool SortEntities(const std::vector<int32_t>& inColumns, const std::vector<int32_t>& inOrders);

    int32_t fKind = 0;
    int16_t fTable = 0;
    struct Source {
        bool fNamed = false;
        int16_t fTable = -1;
        ovak::VString fSelectionName, fSetName;
    } fPending;
    bool fResynchronise = false;
    uint32_t fHighlightStamp = 0;
    bool fQuietRefill = false;
    ovak::VString fSelectionName;
    ovak::VString fSetName;
    mutable ovak::VRefPtr<VNamedSet> fSet;
    uint64_t fSourceStamp = 0;
    int32_t fTouchesSeen = 0;
    int32_t fCacheFirst = 1;
    std::deque<bool> fLoaded;   // per window slot: read
    int64_t fRowReads = 0;
    int64_t fDisplayDetails = 0;
    // Collections.
    ovak::VRefPtr<VDataSource> fCollectionSource, fItemSource, fPositionSource, fItemsSource;
    ovak::VRefPtr<ovak::VJSONArray> fArray;
    // At most one of fArray and fEntities is held.
    ovak::VRefPtr<ovak::CDB8ZEntityCollection> fEntities;
    int32_t fEntitiesCounter = 0;
    // The current item's stamp when it was last seen.
    int64_t fItemStamp = 0;
    ovak::VString fCollectionText;
    ovak::VRefPtr<ovak::CDB8ZRangedSelection> fHighlight;
    int32_t fCollectionPosition = -1;
    uint32_t fCollectionStamp = 0;
    int32_t fNamedPosition = 0;
    // The row whose record is loaded for an edit (from 0) and whether the
    // edit loaded it.
    int32_t fLoadedRow = -1;
    // The record kept loaded on a remote client after an edit, and when idle
    // time gives it back.
    int32_t fServerRecord = -1;
    uint32_t fServerReleaseAt = 0;
    bool fServerReleasePending = false;
    ovak::VString fDoubleClickAction, fDetailForm;
    bool fOpenEditable = true;
    bool fLoadedForEdit = false;
    // The statistics of one computation of the footers, by field.
    std::vector<std::pair<int16_t, ovak::DB8ZStatistics>> fStatistics;
    int32_t fStatisticsPasses = 0;
};
