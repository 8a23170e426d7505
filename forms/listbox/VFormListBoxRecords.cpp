// The list box over records (see the header).
#include "forms/listbox/detail/VFormListBoxRecords.h"
#include "forms/objects/VFormEventCodes.h"

#include <algorithm>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBNamedSelections.h"
#include "database/VDBNamedSets.h"
#include "database/VDBSetRanges.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "database/VSortLines.h"
#include "forms/records/VFormRecords.h"
#include "interpreter/run/VFormulaObject.h"

#include "listbox/GridBagKeys.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridDataExpression.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "values/DataSourceMember8Z.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VFormContext.h"

using namespace ovak;
namespace G = GridBagKeys;

namespace {

using formevent::kEvent_DisplayDetail;
// Read-only, automatic relations, no error shown; back without loading.
constexpr uint32_t kGotoForRow = 0x26, kGotoBack = 0x10;

}   // namespace

// The constructor looks for the same two elements, database first, so a bag holding one of each
// becomes a list box over a table or a named selection and its collection element is ignored.
bool VFormListBoxRecords::IsSourceListBox(const VValueBag* inBag)
{
    if (inBag == nullptr)
        return false;
    return G::ExactlyOneElement(*inBag, G::database) != nullptr ||
           G::ExactlyOneElement(*inBag, G::collection) != nullptr;
}

// The tokens serve only to make the source and are disposed of here whether or not one came out.
// Null means the text gave no tokens or the tokens gave no source.
VDataSource* VFormListBoxRecords::SourceFromExpression(const VString& inText) const
{
    calcrec** formula = const_cast<VFormListBoxRecords*>(this)->TokenizeExpression(inText);
    if (formula == nullptr)
        return nullptr;
    VDataSource* source = const_cast<VFormListBoxRecords*>(this)->CreateDataSourceFromExpression(formula);
    DisposeFormula(formula);
    return source;
}

VFormListBoxRecords::VFormListBoxRecords(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                         const VJSONObject* inDefinition)
    : VFormListBox(inContext, inRecord, inPage, inDefinition)
{
    // The highlight lives in a named set, not in a boolean array.
    DropSelectionArray();
    // Rows are read record by record: the cells paint row by row.
    if (GetGridView() != nullptr)
        GetGridView()->SetPaintOrder(0);
    if (const VValueBag* bag = GetGridBag(inRecord)) {
        if (const VValueBag* database = G::ExactlyOneElement(*bag, G::database)) {
            // A table makes a current-selection list box; without one the
            // selection name makes a named-selection list box.
            int32_t table = 0;
            if (database->GetLong(G::table, table)) {
                fKind = kGrid_CurrentSelection;
                // The range is tested before the narrowing, since 65537 cut to 16 bits would pass
                // for table 1. With -1 TableContext finds no context, and the list box simply has
                // no rows.
                fTable = table >= 1 && table <= 32767 ? int16_t(table) : int16_t(-1);
            } else {
                fKind = kGrid_NamedSelection;
                // The name is looked for in the database element first and then in the bag around
                // it, so both placements are read.
                if (!database->GetString(G::selection_name, fSelectionName))
                    (void)bag->GetString(G::selection_name, fSelectionName);
            }
            (void)database->GetString(G::set_name, fSetName);
            (void)database->GetString(G::doubleclic_action_name, fDoubleClickAction);
            (void)database->GetString(G::inputform_name, fDetailForm);
        } else if (const VValueBag* collection = G::ExactlyOneElement(*bag, G::collection)) {
            fKind = kGrid_Collection;
            fHighlight = AdoptRef(new CDB8ZRangedSelection());
            VString text;
            // The lambda leaves the text it read in the shared variable, so the collection's own
            // text must be copied right after the first call, before the next one overwrites it.
            // The variable is emptied first, so a missing key gives an empty text and not the
            // previous expression.
            const auto source = [&](const StPackedDictionaryKey& inKey) {
                text = VString();
                (void)collection->GetString(inKey, text);
                return VRefPtr<VDataSource>(SourceFromExpression(text), false);
            };
            fCollectionSource = source(G::collection_expr);
            fCollectionText = text;
            fItemSource = source(G::selected_expr);
            fPositionSource = source(G::selected_pos_expr);
            fItemsSource = source(G::multisel_expr);
            // This has to wait until the four sources exist: following the collection also resets
            // the current item and the highlighted items, and it writes them through those
            // sources.
            FollowCollection();
            ClearSelectedItem();
        }
    }
    Trace("records");
}

VFormListBoxRecords::~VFormListBoxRecords() = default;

// ---------------------------------------------------------------------------
// The source

VDBLanguageContext* VFormListBoxRecords::Language() const
{
    VFormContext* context = GetFormContext();
    return context != nullptr ? context->GetLanguageContext() : nullptr;
}

// A named selection is looked up at each call, because its name can come to stand for a selection
// of another table. A missing selection gives 0 and a collection -1; callers take a number above 0
// as a table.
int16_t VFormListBoxRecords::GetTableNumber() const
{
    if (fKind == kGrid_Collection)
        return -1;
    if (fKind == kGrid_NamedSelection) {
        VRefPtr<VNamedSelection> selection =
            Language() != nullptr ? sel_GetNamedSelection(Language(), fSelectionName) : nullptr;
        return selection ? selection->GetTableNumber() : 0;
    }
    return fTable;
}

VDBTableContext* VFormListBoxRecords::TableContext() const
{
    VDBLanguageContext* language = Language();
    VDBLanguageServices* services = language != nullptr ? language->GetServices() : nullptr;
    const int16_t table = GetTableNumber();
    // A table outside the structure finds no context: no rows.
    return services != nullptr && table > 0 ? services->GetTableContext(table) : nullptr;
}

// The request is only noted in fPending and queued; the rows shown stay as they are until
// ApplyPendingSource runs. An empty set name keeps the present highlight set, and a request for
// the source already in use queues nothing.
void VFormListBoxRecords::SetTableSelection(bool inNamed, int16_t inTable, const VString& inSelectionName,
                                            const VString& inSetName)
{
    const VString& setName = inSetName.IsEmpty() ? fSetName : inSetName;
    if (inNamed ? fKind == kGrid_NamedSelection && fSelectionName == inSelectionName && fSetName == setName
                : fKind == kGrid_CurrentSelection && fTable == inTable && fSetName == setName)
        return;
    fPending.fNamed = inNamed;
    fPending.fTable = inNamed ? int16_t(-1) : inTable;
    fPending.fSelectionName = inNamed ? inSelectionName : VString();
    fPending.fSetName = setName;
    // Taken before the next synchronisation reads the rows.
    _AddAsynchronousOperation(std::make_unique<VGridAsyncOp_SetTableSelection>(), true);
}

// The cast leaves a list box of another class untouched.
bool VGridAsyncOp_SetTableSelection::Execute(VFormListBox* inGrid)
{
    if (auto* records = dynamic_cast<VFormListBoxRecords*>(inGrid))
        records->ApplyPendingSource();
    return false;
}

// The table is the one behind the present source, so a named selection answers with its
// selection's table. Without a table the result is -1, where GetTableNumber may say 0.
int16_t VFormListBoxRecords::GetTableSelection(VString& outSelectionName, VString& outSetName) const
{
    outSelectionName = fKind == kGrid_NamedSelection ? fSelectionName : VString();
    outSetName = fSetName;
    const int16_t table = GetTableNumber();
    return table > 0 ? table : int16_t(-1);
}

// Both stamps go back to 0 and fResynchronise is raised, so the next _DoSynchronizeData counts the
// rows as new even if the stamp of the new source happens to equal the remembered one. The cached
// rows go first, as they belong to the old source.
void VFormListBoxRecords::ApplyPendingSource()
{
    ClearCache();
    fSourceStamp = 0;
    fHighlightStamp = 0;
    fResynchronise = true;
    fKind = fPending.fNamed ? kGrid_NamedSelection : kGrid_CurrentSelection;
    fTable = fPending.fTable;
    fSelectionName = fPending.fSelectionName;
    fSetName = fPending.fSetName;
    fSet = nullptr;
    // A set of that name over another table goes (for a named selection,
    // whose table is not known here, any set of that name).
    VDBLanguageContext* language = Language();
    if (language == nullptr || fSetName.IsEmpty())
        return;
    VRefPtr<VNamedSet> set = ens_GetNamedSet(language, fSetName);
    if (set && (fPending.fNamed || set->GetTableNumber() != fTable)) {
        VString bare;
        // The name as kept may carry a decoration that tells the range of the set; the deletion
        // wants the two apart, the range and the bare name.
        const ENamedSetRange range = ens_GetRangeFromDecoratedName(language, fSetName, &bare);
        (void)ens_DeleteNamedSet(language, short(range), bare);
    }
}

// The set held under the old name is let go. HighlightSet finds the one of the new name when it is
// next asked, and makes it if rows are to be highlighted.
void VFormListBoxRecords::SetHighlightSetName(const VString& inName)
{
    fSetName = inName;
    fSet = nullptr;
    RequestInval(false);
}

// Negative counts from the engine become 0, so callers can rely on a count of 0 or more. In a
// collection, entities take precedence over an array, and an array longer than a 32-bit number can
// tell is cut to INT32_MAX.
int32_t VFormListBoxRecords::GetUncachedDataRowCount() const
{
    if (fKind == kGrid_Collection) {
        if (fEntities)
            return std::max(0, fEntities->CountEntities(EngineContext()));
        return fArray ? int32_t(std::min<size_t>(fArray->GetCount(), INT32_MAX)) : 0;
    }
    if (fKind == kGrid_NamedSelection) {
        VRefPtr<VNamedSelection> selection =
            Language() != nullptr ? sel_GetNamedSelection(Language(), fSelectionName) : nullptr;
        // A named selection counts only when its table has a context too, because without one its
        // records could not be read.
        return selection && TableContext() != nullptr ? std::max(0, selection->Count()) : 0;
    }
    const VDBTableContext* t = TableContext();
    return t != nullptr ? std::max(0, t->CountSelectedRecords()) : 0;
}

// Rows count from 1 and positions in a selection from 0, hence the minus one. A collection has no
// record numbers, so its position stands in for one: row 3 gives 2. A row outside the list gives
// -1.
int32_t VFormListBoxRecords::GetRecordNumberAt(int32_t inRow) const
{
    if (fKind == kGrid_Collection)
        return inRow >= 1 && inRow <= GetDataRowCount() ? inRow - 1 : -1;
    VDBTableContext* t = TableContext();
    if (t == nullptr || inRow < 1 || inRow > GetDataRowCount())
        return -1;
    if (fKind == kGrid_NamedSelection) {
        VRefPtr<VNamedSelection> selection = sel_GetNamedSelection(Language(), fSelectionName);
        return selection ? selection->GetRecordNumber(inRow - 1, t->GetBaseContext()) : -1;
    }
    return t->GetRecordNumber(inRow - 1);
}

// The result is a fingerprint meant to be compared with the one before, not to be read. For a
// current selection with stamp 3 over table 5 it is 3 * 65536 + 5 = 196613, so another table
// changes it even when the selection stamps agree.
uint64_t VFormListBoxRecords::SourceStamp() const
{
    uint64_t stamp = 0;
    if (fKind == kGrid_Collection) {
        // The count is mixed in so that an element pushed into the same array is noticed, although
        // neither the array's address nor the stamp of the collection expression need have
        // changed.
        const size_t count = fArray ? fArray->GetCount() : 0;
        // An entity selection changes its own stamp with its contents.
        const uint64_t entities =
            fEntities ? (uint64_t(uint32_t(fEntities->GetStamp())) << 8) ^ uint64_t(uintptr_t(fEntities.Get())) : 0;
        return (uint64_t(fCollectionStamp) << 32) ^ uint64_t(uintptr_t(fArray.Get())) ^ uint64_t(count) ^ entities;
    }
    if (fKind == kGrid_NamedSelection) {
        VRefPtr<VNamedSelection> selection =
            Language() != nullptr ? sel_GetNamedSelection(Language(), fSelectionName) : nullptr;
        // The same name may come to stand for another selection.
        stamp = selection ? (uint64_t(selection->GetStamp()) ^ (uint64_t(uintptr_t(selection.Get())) << 20)) : 0;
    } else if (const VDBTableContext* t = TableContext()) {
        stamp = uint64_t(uint32_t(t->GetSelectionStamp()));
    }
    return (stamp << 16) ^ uint64_t(uint16_t(GetTableNumber()));
}

// ---------------------------------------------------------------------------
// The highlight

VNamedSet* VFormListBoxRecords::HighlightSet(bool inCreate) const
{
    VDBLanguageContext* language = Language();
    const int16_t table = GetTableNumber();
    // Callers must be ready for null: no set name, no language context or no table means no
    // highlight. The set returned is held by fSet, which the next call assigns again, so the
    // pointer should not be kept across calls.
    if (fSetName.IsEmpty() || language == nullptr || table <= 0)
        return nullptr;
    // Looked up each time: code may delete the set or make another one of
    // that name.
    fSet = ens_GetNamedSet(language, fSetName);
    // A set over another table is left alone, even when creation was asked for: its numbers would
    // point to records of that other table.
    if (fSet && fSet->GetTableNumber() != table)
        return nullptr;
    if (!fSet && inCreate) {
        VString bare;
        const ENamedSetRange range = ens_GetRangeFromDecoratedName(language, fSetName, &bare);
        // The set is made under the bare name, and the range taken from the decoration decides
        // where it is put. From then on the lookup above finds it by the full name.
        VRefPtr<VNamedSet> made = VNamedSet::Create(table, bare);
        if (made) {
            ens_SetLocalNamedSet(language, short(range), made);
            fSet = made;
        }
    }
    return fSet.Get();
}

// The two highlights speak of different things: a collection keeps positions from 0, a set keeps
// record numbers. For a set the row is therefore turned into its record first, and an empty set is
// answered before that lookup is paid for.
bool VFormListBoxRecords::IsRowSelected(int32_t inRow) const
{
    if (fKind == kGrid_Collection)
        return fHighlight && inRow >= 1 && inRow <= GetDataRowCount() && fHighlight->Contains(inRow - 1);
    VNamedSet* set = HighlightSet(false);
    if (set == nullptr || set->Count() == 0)
        return false;
    const int32_t record = GetRecordNumberAt(inRow);
    return record >= 0 && set->IsSelected(record);
}

// This is the count of the set or of the positions, not of rows met one by one. Records of the set
// that are not among the rows are counted as well.
int32_t VFormListBoxRecords::GetSelectedRowsCount() const
{
    if (fKind == kGrid_Collection)
        return fHighlight ? int32_t(std::min<int64_t>(fHighlight->Count(), INT32_MAX)) : 0;
    VNamedSet* set = HighlightSet(false);
    return set != nullptr ? std::max(0, set->Count()) : 0;
}

bool VFormListBoxRecords::DoExecuteSelectRows(int32_t inFirst, int32_t inCount, ECellSelectionAction inAction,
                                              bool inSynchronize)
{
    (void)inSynchronize;
    if (fKind == kGrid_Collection) {
        const int32_t rows = GetDataRowCount();
        // Rows from 1 are turned into positions from 0 and cut to the rows there are. With 10
        // rows, first 3 and count 4 give f = 3 and last = 5, so positions 2 to 5, which are rows 3
        // to 6. With first 8 and count 5 the count is cut to 3 and last is 9.
        const int32_t f = std::max(inFirst, 1);
        if (!fHighlight || f > rows || inCount < 0)
            return false;
        const int32_t count = std::min(inCount, rows - f + 1);
        const int32_t last = f + count - 2;   // from 0
        if (inAction == kCellSel_Replace) {
            fHighlight->Clear();
            fHighlight->AddRange(std::max(0, inFirst - 1), last);
        } else if (inAction == kCellSel_Remove && inFirst <= 1 && count == rows) {
            fHighlight->Clear();
            ClearSelectedItem();
        } else if (inAction == kCellSel_Remove) {
            // A partial removal lets the current item go only when it lies among the rows removed:
            // with the current position at 4, removing positions 2 to 5 clears it and removing 6
            // to 9 does not.
            if (fCollectionPosition >= f - 1 && fCollectionPosition <= last)
                ClearSelectedItem();
            fHighlight->RemoveRange(f - 1, last);
        } else {
            fHighlight->AddRange(f - 1, last);
        }
        // The form's variable of highlighted items holds a copy made from the positions, so it has
        // to be rebuilt after each change of the highlight.
        UpdateMultiSel();
        return true;
    }
    // The set is created when missing, since highlighting a row may be the first use of its name.
    // Asking for the state of a row does not create it.
    VNamedSet* set = HighlightSet(true);
    if (set == nullptr)
        return false;
    int32_t first = inFirst, count = inCount;
    // For a set, a first row of 0 or less stands for the whole list, so the count is raised to the
    // number of rows.
    if (first <= 0) {
        first = 1;
        count = std::max(count, GetDataRowCount());
    }
    if (count < 0)
        return false;
    // A replacement empties the set only after the tests above, so a refused request leaves the
    // highlight as it was.
    if (inAction == kCellSel_Replace)
        set->UnsetAll();
    // Rows past the end are dropped: with 10 rows, first 8 and count 5 the loop stops at 10 and
    // not at 12. A row whose record number is not found is passed over.
    const int32_t last = std::min(GetDataRowCount(), first + count - 1);
    for (int32_t r = first; r <= last; ++r) {
        const int32_t record = GetRecordNumberAt(r);
        if (record < 0)
            continue;
        if (inAction == kCellSel_Remove)
            set->Unset(record);
        else
            set->Set(record);
    }
    return true;
}

// The answer says whether something was highlighted before, so it is taken ahead of the clearing.
// For a collection the current item goes too, and the form's variables are written even when
// nothing was highlighted.
bool VFormListBoxRecords::DeSelectAllRows(bool inSynchronize)
{
    (void)inSynchronize;
    if (fKind == kGrid_Collection) {
        const bool some = fHighlight && !fHighlight->IsEmpty();
        if (fHighlight)
            fHighlight->Clear();
        ClearSelectedItem();
        UpdateMultiSel();
        return some;
    }
    VNamedSet* set = HighlightSet(false);
    if (set == nullptr)
        return false;
    const bool some = set->Count() > 0;
    set->UnsetAll();
    return some;
}

// ---------------------------------------------------------------------------
// The row cache window

VGridDataExpression* VFormListBoxRecords::ColumnData(int32_t inColumn) const
{
    const VGridColumn* column = GetColumn(inColumn);
    return column != nullptr ? dynamic_cast<VGridDataExpression*>(column->GetDataSource()) : nullptr;
}

VGridDataExpression* VFormListBoxRecords::CreateExpressionData(const VString& inText, uint8_t inTypeKind)
{
    // Any text gives tokens: a broken one is refused here, before a column
    // is made of it.
    calcrec** checked = TokenizeWellFormedExpression(inText);
    if (checked == nullptr)
        return nullptr;
    // The checked tokens are thrown away, because the data object is built from the text and has a
    // formula of its own.
    DisposeFormula(checked);
    VRefPtr<VGridDataExpression> data =
        AdoptRef(new VGridDataExpression(inText, VGridData::GetDesignKindFromTypeKind(inTypeKind)));
    data->DoCreateDataSource(this);
    // An object that ended up without a formula or a source is dropped with its reference here. On
    // success Forget hands the reference to the caller, which must adopt it as SetColumnExpression
    // does.
    if (data->GetFormula() == nullptr || data->GetDataSource(0) == nullptr)
        return nullptr;
    return data.Forget();
}

VString VFormListBoxRecords::GetColumnExpression(int32_t inColumn) const
{
    VString text;
    if (const VGridDataExpression* data = ColumnData(inColumn))
        data->GetExpression(text);
    return text;
}

// The new data is made completely before the column is touched, so a refused text leaves the
// column with its old expression. The touch of the cache is what _DoSynchronizeData later notices,
// by comparing the number of touches with fTouchesSeen.
bool VFormListBoxRecords::SetColumnExpression(int32_t inColumn, const VString& inText, uint8_t inTypeKind)
{
    VGridColumn* column = GetColumn(inColumn);
    if (column == nullptr)
        return false;
    const VRefPtr<VGridDataExpression> data = AdoptRef(CreateExpressionData(inText, inTypeKind));
    if (!data)
        return false;
    column->SetDataSource(data.Get());
    // The rows are read again with the new column.
    TouchDataCache();
    RequestInval(false);
    return true;
}

// Above 0 the result is a field of the list box's own table. An expression that is no plain field,
// a field of another table and a missing column give 0, and such a column is left out of table
// sorts and footers.
int16_t VFormListBoxRecords::ColumnField(int32_t inColumn) const
{
    const VGridDataExpression* data = ColumnData(inColumn);
    VDB8ZTableProxy* table = nullptr;
    short field = 0;
    if (data == nullptr || data->GetFormula() == nullptr ||
        !VSortLines::_GetFieldFromFormula(data->GetFormula(), &table, &field) || table == nullptr ||
        table->GetTableNumber() != GetTableNumber())
        return 0;
    return field;
}

// The sources that share the row window: the data of the columns, three styles for each column and
// four for the whole view. ClearCache, AdjustWindow and ReadRows treat them alike, so one slot
// stands for the same row in all of them.
std::vector<VGridDataExpression*> VFormListBoxRecords::CachedData() const
{
    std::vector<VGridDataExpression*> datas;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        if (VGridDataExpression* data = ColumnData(c))
            datas.push_back(data);
        for (int32_t kind = 0; kind < 3; ++kind)
            if (auto* style = dynamic_cast<VGridDataExpression*>(GetColumn(c)->GetDataStyle(kind)))
                datas.push_back(style);
    }
    for (int32_t kind = 0; GetGridView() != nullptr && kind < 4; ++kind)
        if (auto* style = dynamic_cast<VGridDataExpression*>(GetGridView()->GetDataStyle(kind)))
            datas.push_back(style);
    return datas;
}

// An empty fLoaded is the sign of an empty cache. AdjustWindow then reads its whole window, and
// _DoSynchronizeData fills the cache again if there are rows.
void VFormListBoxRecords::ClearCache()
{
    for (VGridDataExpression* data : CachedData())
        data->SetSize(0);
    fLoaded.clear();
}

void VFormListBoxRecords::ScrollToRow(int32_t inRow)
{
    const int32_t rows = GetDataRowCount();
    const int32_t visible = GetVisibleRowCount();
    // The top row is held back so that the last page stays full: with 100 rows and 10 visible, a
    // scroll to row 95 gives 91. A list shorter than the view gives 1.
    const int32_t top = std::max(1, std::min(inRow, rows - visible + 1));
    // The last row shown, then the first: the top row ends at top.
    (void)ShowRow(std::min(rows, top + visible - 1));
    (void)ShowRow(top);
    // After a scroll the window follows when the shown rows leave it.
    const int32_t shownLast = std::min(rows, GetTopRow() + visible - 1);
    // A cache still empty is left alone here; it is filled by the next synchronisation or by the
    // first cell asked for.
    if (!fLoaded.empty() && (GetTopRow() < fCacheFirst || shownLast >= fCacheFirst + int32_t(fLoaded.size())))
        AdjustWindow();
}

void VFormListBoxRecords::EnsureWindow(int32_t inRow)
{
    const int32_t slot = inRow - fCacheFirst;
    // A true flag means the row was tried, not that values were found. A row whose record could
    // not be loaded is therefore not tried again at each cell painted.
    if (slot >= 0 && slot < int32_t(fLoaded.size()) && fLoaded[size_t(slot)])
        return;
    AdjustWindow();
}

void VFormListBoxRecords::AdjustWindow()
{
    const int32_t rows = GetDataRowCount();
    if (rows <= 0) {
        ClearCache();
        return;
    }
    // Twice the displayable rows (the whole source when smaller), centred
    // on the displayed ones; positions from 0.
    const int32_t displayable = GetVisibleRowCount();
    const int32_t first = std::max(0, std::min(GetTopRow() - 1, rows - 1));
    const int32_t last = std::min(first + displayable - 1, rows - 1);
    // With 100 rows, 10 visible and top row 41, first is 40, last 49 and size 20, so start is 40 -
    // (20 - 10) / 2 = 35 and the window covers rows 36 to 55. With top row 91, start would be 85;
    // as 85 + 20 passes 100, it is pulled back to 80.
    const int32_t size = 2 * displayable < rows ? 2 * displayable : rows;
    int32_t start = first - (size - (last - first + 1)) / 2;
    if (start < 0)
        start = 0;
    else if (start + size > rows)
        start = rows - size;
    const int32_t newFirst = start + 1;
    if (int32_t(fLoaded.size()) != size || newFirst != fCacheFirst) {
        // The shift tells how far a row already read moves among the slots. When the window goes
        // from first row 36 to 46, delta is -10 and row 46 moves from slot 10 to slot 0. The old
        // rows are kept only if the size is unchanged and the two windows share at least one row.
        const int32_t delta = fCacheFirst - newFirst;
        const bool overlap = !fLoaded.empty() && int32_t(fLoaded.size()) == size && delta < size && -delta < size;
        std::deque<bool> loaded(size_t(size), false);
        if (overlap) {
            for (int32_t s = 0; s < size; ++s) {
                const int32_t to = s + delta;
                if (to >= 0 && to < size)
                    loaded[size_t(to)] = fLoaded[size_t(s)];
            }
        }
        // The values must move exactly as the flags did, otherwise a flag would vouch for another
        // row's values. Without shared rows the size goes through 0 first, so nothing of the old
        // window is left in the new one.
        for (VGridDataExpression* data : CachedData()) {
            if (!overlap)
                data->SetSize(0);
            data->SetSize(size);
            if (overlap && delta != 0)
                data->Scroll(delta);
            data->SetFirstRecordIndex(newFirst - 1);
        }
        // Both members are set before the reading starts, because ReadRows finds its slots through
        // them.
        fLoaded = std::move(loaded);
        fCacheFirst = newFirst;
    }
    // Reads the rows of the window not read yet.
    for (int32_t r = fCacheFirst; r < fCacheFirst + size;) {
        if (fLoaded[size_t(r - fCacheFirst)]) {
            ++r;
            continue;
        }
        int32_t end = r;
        while (end + 1 < fCacheFirst + size && !fLoaded[size_t(end + 1 - fCacheFirst)])
            ++end;
        ReadRows(r, end);
        r = end + 1;
    }
}

void VFormListBoxRecords::ReadRows(int32_t inFirst, int32_t inLast)
{
    // The range must lie inside the window, as the slots are used without a test. A row is flagged
    // before its values are fetched, so one that fails counts as read until the cache is cleared
    // or the row leaves the window.
    const std::vector<VGridDataExpression*> datas = CachedData();
    if (fKind == kGrid_Collection && fEntities) {
        VDBLanguageContext* language = Language();
        // The current entity shows its changes not saved yet in its row.
        VRefPtr<CDB8ZEntity> current = CurrentEntity();
        for (int32_t row = inFirst; row <= inLast; ++row) {
            fLoaded[size_t(row - fCacheFirst)] = true;
            const int32_t position = row - 1;
            VJSONValue entity;
            if (current && position == fCollectionPosition &&
                current->GetRecordID() == fEntities->GetRecordID(position)) {
                VRefPtr<VJSONObject> object = AdoptRef(CDB8ZManager::Get()->NewEntityObject(current.Get()));
                entity = VJSONValue(object.Get());
            } else {
                entity = EntityObjectAt(position);
            }
            // A position without an entity keeps its row's old values.
            if (language == nullptr || !entity.IsObject())
                continue;
            ++fRowReads;
            // The event goes out before the row's values are computed, so what its code sets can
            // still show in the row. The counters run for the row whether or not an event is sent.
            if (!fQuietRefill) {
                ++fDisplayDetails;
                if (GetZ() != nullptr)
                    SendEvent(kEvent_DisplayDetail);
            }
            // The push must be matched by the pop after the values are read, or the next row and
            // the code running later would see this entity as This.
            PushThisObject(language, entity);
            ReadRowValues(datas, row);
            PopThisObject(language);
        }
        return;
    }
    if (fKind == kGrid_Collection) {
        VDBLanguageContext* language = Language();
        for (int32_t row = inFirst; row <= inLast; ++row) {
            fLoaded[size_t(row - fCacheFirst)] = true;
            // The bound is tested at each row against the array as it now stands; a row past its
            // end is flagged as read and shows no new values.
            if (!fArray || language == nullptr || size_t(row - 1) >= fArray->GetCount())
                continue;
            ++fRowReads;
            if (!fQuietRefill) {
                ++fDisplayDetails;
                if (GetZ() != nullptr)
                    SendEvent(kEvent_DisplayDetail);
            }
            // The columns' expressions see the element as This.
            PushThisObject(language, fArray->GetAt(size_t(row - 1)));
            ReadRowValues(datas, row);
            PopThisObject(language);
        }
        return;
    }
    VDBTableContext* t = TableContext();
    if (t == nullptr)
        return;
    // Reading rows moves the table's current record, so the position is noted here and taken up
    // again after the loop if it still lies within the selection. Otherwise the record loaded last
    // is let go.
    const int32_t saved = t->GetCurrentSelectedRecordNumber();
    const bool named = fKind == kGrid_NamedSelection;
    // On a remote client the window's rows cost one request to the server
    // (what changed there since the last), not one per row.
    CDB8ZCatchUpRun oneRequest(t->GetDB8ZBaseContext());
    // The rows' loads let a record kept after an edit go.
    if (inFirst <= inLast)
        ForgetServerRecord();
    for (int32_t row = inFirst; row <= inLast; ++row) {
        fLoaded[size_t(row - fCacheFirst)] = true;
        // A named selection is not the table's current selection, so its rows are reached by
        // record number. The rows of the current selection are reached by position, counted from
        // 0.
        const bool loaded =
            named ? t->GotoRecord(GetRecordNumberAt(row), kGotoForRow) : t->GotoSelectedRecord(row - 1, kGotoForRow);
        if (!loaded || !t->IsCurrentRecordLoaded())
            continue;
        ++fRowReads;
        // A list box being filled for the first time raises no event.
        if (!fQuietRefill) {
            // The record is loaded at this point, so the event's code and the column expressions
            // after it both work on the row's own record.
            ++fDisplayDetails;
            if (GetZ() != nullptr)   // only a form being entered has the event
                SendEvent(kEvent_DisplayDetail);
        }
        ReadRowValues(datas, row);
        (void)t->UnloadCurrentRecord(true);
    }
    // The current position comes back without loading.
    if (saved >= 0 && saved < t->CountSelectedRecords())
        (void)t->GotoSelectedRecord(saved, kGotoBack);
    else
        (void)t->UnloadCurrentRecord(false);
}

// Asking for a cell may move the window and read rows, which is why the const is cast away.
// Painting a row outside the window thus costs one read of the window and not one per cell.
VGridCellValue* VFormListBoxRecords::_GetCellValue(int32_t inColumn, int32_t inRow) const
{
    VGridDataExpression* data = ColumnData(inColumn);
    if (data == nullptr)
        return nullptr;
    const_cast<VFormListBoxRecords*>(this)->EnsureWindow(inRow);
    return data->GetRowValue(inRow, 0);
}

// The return value says whether the rows were read again. Five things can cause it: another source
// stamp, a modified current entity, fResynchronise, a touched or empty cache, and a changed
// highlight. If none applies, the rows in the cache stand.
bool VFormListBoxRecords::_DoSynchronizeData(int32_t& outCurrentPos)
{
    outCurrentPos = -1;
    fStatistics.clear();
    bool rowsChanged = false;
    const uint64_t stamp = SourceStamp();
    if (stamp != fSourceStamp) {
        fSourceStamp = stamp;
        _SetLastSelectedRow(0);
        rowsChanged = true;
    }
    // A change of the current entity re-reads the rows when the entity
    // says it was modified (its row shows the values not saved yet).
    if (fEntities && fItemSource) {
        VRefPtr<CDB8ZEntity> current = CurrentEntity();
        // The entity's address is mixed with its stamp, so moving to another entity with an equal
        // stamp is noticed. The new value is remembered even when that entity is unmodified, in
        // which case the rows are not read again for it.
        const int64_t itemStamp =
            current ? int64_t(current->GetStamp()) ^ (int64_t(uintptr_t(current.Get())) << 16) : 0;
        if (itemStamp != fItemStamp) {
            fItemStamp = itemStamp;
            if (current && current->IsModified())
                rowsChanged = true;
        }
    }
    // The flag is raised by FollowCollection when the collection is replaced and by
    // ApplyPendingSource. It is spent here, so one request causes one reading.
    if (fResynchronise) {
        fResynchronise = false;
        rowsChanged = true;
    }
    VNamedSet* set = fKind == kGrid_Collection ? nullptr : HighlightSet(false);
    const uint32_t highlight = fKind == kGrid_Collection ? (fHighlight ? fHighlight->GetStamp() : 0)
                               : set != nullptr          ? set->GetStamp()
                                                         : 0;
    // The comparison comes before the clearing below, so that a highlight set by code together
    // with a new selection survives. Only a highlight left over from the old rows is emptied.
    const bool highlightChanged = highlight != fHighlightStamp;
    fHighlightStamp = highlight;
    // New rows keep no highlight, unless the highlight changed with them
    // (for a collection only a new array clears it).
    if (rowsChanged && !highlightChanged && fKind != kGrid_Collection) {
        if (VNamedSet* made = HighlightSet(true)) {
            if (made->Count() > 0)
                made->UnsetAll();
            // The stamp is taken again after the clearing; otherwise the list box's own change
            // would look like a new highlight at the next synchronisation and the rows would be
            // read once more.
            fHighlightStamp = made->GetStamp();
        }
    }
    const bool emptyCache = fLoaded.empty() && GetDataRowCount() > 0;
    if (!rowsChanged && !emptyCache && GetDataCacheTouches() == fTouchesSeen && !highlightChanged)
        return false;
    fTouchesSeen = GetDataCacheTouches();
    // Without this clearing AdjustWindow would trust the flags and read just the rows missing from
    // the window, leaving the old values in the others.
    ClearCache();
    // The first fill of a list box just opened raises no display event.
    fQuietRefill = !IsOpenedOnce();
    AdjustWindow();
    fQuietRefill = false;
    // The footers are computed again over the rows read.
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        if (VGridFooter* footer = GetColumn(c)->GetFooter())
            footer->SetNeedsUpdate(true);
    return true;
}

VJSONObject* VFormListBoxRecords::RetainGridJSONDescription() const
{
    VJSONObject* json = VFormListBox::RetainGridJSONDescription();
    // The names stand in the order of the kind numbers, so a new kind needs its place here. The
    // clamp keeps a number outside the four from reading past the array.
    static const char* const kKinds[] = {"array", "currentSelection", "namedSelection", "collection"};
    (void)json->SetPropertyAsString(VString("listboxType"), VString(kKinds[std::clamp(fKind, 0, 3)]));
    // A collection is described by the text of its expression and ends here, since table,
    // selection name and highlight set mean nothing for it.
    if (fKind == kGrid_Collection) {
        (void)json->SetPropertyAsString(VString("dataSource"), fCollectionText);
        return json;
    }
    (void)json->RemoveProperty(VString("dataSource"));
    if (fKind == kGrid_CurrentSelection)
        (void)json->SetProperty(VString("table"), VJSONValue(double(fTable)));
    else
        (void)json->SetPropertyAsString(VString("selectionName"), fSelectionName);
    if (!fSetName.IsEmpty())
        (void)json->SetPropertyAsString(VString("highlightSet"), fSetName);
    return json;
}

// The result counts the engine's passes, not the footers: a sum, an average and a maximum on one
// field give 1. The statistics are emptied before, so old figures are not taken for current ones,
// and after, so they are not kept for a selection that may change.
int32_t VFormListBoxRecords::ComputeFooters()
{
    fStatistics.clear();
    const int32_t before = fStatisticsPasses;
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        if (VGridFooter* footer = GetColumn(c)->GetFooter())
            (void)_UpdateFooter(GetColumn(c), footer);
    fStatistics.clear();
    return fStatisticsPasses - before;
}

void VFormListBoxRecords::DoPageOpened(int32_t inPage)
{
    // Whether this is the first opening is asked before the base class runs, as the answer may
    // change there. After a first opening the touches made so far count as seen, so they do not
    // cause a second filling by themselves.
    const bool first = !IsOpenedOnce();
    if (fKind == kGrid_Collection)
        FollowCollection();
    VFormListBox::DoPageOpened(inPage);
    if (first)
        fTouchesSeen = GetDataCacheTouches();
}

bool VFormListBoxRecords::DoSynchronize(bool inForce)
{
    // The collection expression is followed before anything is counted.
    if (fKind == kGrid_Collection)
        FollowCollection();
    return VFormListBox::DoSynchronize(inForce);
}

// ---------------------------------------------------------------------------
// Collections: the source, the current item, the highlighted items

void VFormListBoxRecords::FollowCollection()
{
    // Without a source there is nothing to show, so both the array and the entity selection are
    // let go.
    if (!fCollectionSource) {
        fArray = nullptr;
        fEntities = nullptr;
        return;
    }
    fCollectionSource->Recompute(0);
    const uint32_t stamp = fCollectionSource->GetStamp();
    VJSONValue value;
    const bool read = fCollectionSource->GetJSONValue(value) == kDS_OK;
    // An entity selection first; else an array.
    VRefPtr<CDB8ZEntityCollection> entities(read ? CDB8ZManager::Get()->RetainEntityCollection(value) : nullptr, false);
    VJSONArray* array = read && !entities ? value.GetArray() : nullptr;
    // Replaced means another object, not other contents. If the object is the same and the stamp
    // differs, the code goes on with the new stamp; SourceStamp contains it for the next
    // synchronisation, and highlight and current item stay.
    const bool replaced = entities.Get() != fEntities.Get() || array != fArray.Get();
    if (!replaced && stamp == fCollectionStamp)
        return;
    // Another stamp re-reads the rows; another array or entity selection
    // (or none) also clears the highlight and the current item.
    fCollectionStamp = stamp;
    if (entities) {
        // The first entity selection after an array or nothing sets the counter and is not
        // updated. Later, a counter that differs from the one last seen leads to an update.
        if (!fEntities)
            fEntitiesCounter = entities->GetModificationCounter();
        // The member is assigned before the update, because EngineContext finds the table through
        // fEntities.
        fEntities = entities;
        if (entities->GetModificationCounter() != fEntitiesCounter) {
            fEntitiesCounter = entities->GetModificationCounter();
            (void)entities->Update(EngineContext());
        }
    } else {
        fEntities = nullptr;
    }
    if (replaced) {
        // With an entity selection the array pointer is null, so at most one of the two members is
        // set. The highlight is emptied before UpdateMultiSel, which then writes an empty result
        // from the new source.
        fArray = array;
        if (fHighlight)
            fHighlight->Clear();
        ClearSelectedItem();
        UpdateMultiSel();
        fResynchronise = true;
    }
}

// Position 0 and a null item are what the form's variables hold when there is no current row. The
// member goes to -1, which _GetCurrentPos reports as row 0.
void VFormListBoxRecords::ClearSelectedItem()
{
    if (fPositionSource)
        (void)fPositionSource->SetJSONValue(VJSONValue(0.0), 12);
    if (fItemSource)
        (void)fItemSource->SetJSONValue(VJSONValue(JSON_null), 12);
    fCollectionPosition = -1;
}

// A fresh object is written at each call, so a form that kept the earlier one keeps its contents.
// For an array, a highlighted position beyond the present end is left out.
void VFormListBoxRecords::UpdateMultiSel()
{
    if (!fItemsSource || !fHighlight)
        return;
    if (fEntities) {
        // The highlighted entities as an entity selection of their own.
        VRefPtr<CDB8ZEntityCollection> part = AdoptRef(fEntities->NewFromPositions(*fHighlight));
        VRefPtr<VJSONObject> object = AdoptRef(CDB8ZManager::Get()->NewEntityCollectionObject(part.Get()));
        // Any kind: the variable may not exist yet.
        (void)fItemsSource->SetJSONValue(VJSONValue(object.Get()), 12);
        return;
    }
    VRefPtr<VJSONArray> items = AdoptRef(new VJSONArray());
    if (fArray)
        for (int64_t p : fHighlight->GetPositions())
            if (size_t(p) < fArray->GetCount())
                (void)items->Push(fArray->GetAt(size_t(p)));
    (void)fItemsSource->SetJSONValue(VJSONValue(items.Get()), 12);
}

void VFormListBoxRecords::_SetCurrentPos(int32_t inRow, bool inSynchronize)
{
    (void)inSynchronize;
    const int32_t rows = GetDataRowCount();
    const bool rowSelection = GetGridView() != nullptr && GetGridView()->GetCellSelectionMode() != 0;
    if (fKind == kGrid_Collection) {
        // The position is remembered whatever the selection mode, but the form's variables are
        // written only when the view selects rows. Row 4 is kept as position 3 and written to the
        // position variable as 4.
        if (inRow >= 1 && inRow <= rows && (fArray || fEntities)) {
            fCollectionPosition = inRow - 1;
            if (rowSelection) {
                if (fPositionSource)
                    (void)fPositionSource->SetJSONValue(VJSONValue(double(inRow)), 1);
                if (fItemSource)
                    (void)fItemSource->SetJSONValue(
                        fEntities ? EntityObjectAt(inRow - 1) : fArray->GetAt(size_t(inRow - 1)), 38);
            }
        } else if (rowSelection) {
            // A row outside the list means no current item. The sources are touched after the
            // write, so their stamps move even if they already held 0 or null.
            fCollectionPosition = -1;
            if (fPositionSource) {
                (void)fPositionSource->SetJSONValue(VJSONValue(0.0), 1);
                fPositionSource->TouchStamp();
            }
            if (fItemSource) {
                (void)fItemSource->SetJSONValue(VJSONValue(JSON_null), 38);
                fItemSource->TouchStamp();
            }
        }
        return;
    }
    VDBTableContext* t = TableContext();
    if (t == nullptr || inRow < 1 || inRow > rows)
        return;
    // For a named selection the place is merely remembered and the table's current record stays.
    // For the current selection the record does move, unless it is already there.
    if (fKind == kGrid_NamedSelection)
        fNamedPosition = inRow - 1;
    else if (t->GetCurrentSelectedRecordNumber() != inRow - 1)
        (void)t->GotoSelectedRecord(inRow - 1, 18);
}

// Positions count from 0 and rows from 1, so the missing position -1 comes out as row 0, meaning
// no current row.
int32_t VFormListBoxRecords::_GetCurrentPos() const
{
    if (fKind == kGrid_Collection)
        return 1 + fCollectionPosition;
    if (fKind == kGrid_NamedSelection)
        return TableContext() != nullptr ? 1 + fNamedPosition : 0;
    const VDBTableContext* t = TableContext();
    return t != nullptr ? 1 + t->GetCurrentSelectedRecordNumber() : 0;
}

bool VFormListBoxRecords::SortCollection(const std::vector<int32_t>& inColumns, const std::vector<int32_t>& inOrders)
{
    VDBLanguageContext* language = Language();
    std::vector<std::pair<VGridDataExpression*, bool>> keys;
    // Order 2 means descending and other values ascending. Columns without expression data are
    // dropped from the keys, and the sort is refused when no key is left.
    for (size_t k = 0; k < inColumns.size() && k < inOrders.size(); ++k)
        if (VGridDataExpression* data = ColumnData(inColumns[k]))
            keys.emplace_back(data, inOrders[k] == 2);
    if (!fArray || language == nullptr || keys.empty())
        return false;
    const size_t n = fArray->GetCount();
    // Every element's keys, computed with the element as This.
    std::vector<std::vector<std::unique_ptr<VGridCellValue>>> values(n);
    for (size_t i = 0; i < n; ++i) {
        PushThisObject(language, fArray->GetAt(i));
        for (const auto& key : keys)
            values[i].emplace_back(key.first->ComputeCurrentValue());
        PopThisObject(language);
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // The sort is stable: elements that no key tells apart keep their present order, so sorting by
    // one column and then by another keeps the first order within equal values.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const VGridCellValue* x = values[a][k].get();
            const VGridCellValue* y = values[b][k].get();
            if (x == nullptr || y == nullptr)
                continue;
            int cmp = x->CompareTo(*y, false);
            if (cmp == VGridCellValue::kNotComparable || cmp == 0)
                continue;
            return keys[k].second ? cmp > 0 : cmp < 0;
        }
        return false;
    });
    // The array is sorted in place; the highlight and the current item
    // follow their elements.
    std::vector<VJSONValue> elements(n);
    // The elements are copied out first, because writing into the same array would overwrite some
    // that are still to be placed.
    for (size_t i = 0; i < n; ++i)
        elements[i] = fArray->GetAt(i);
    std::vector<int64_t> moved(n);
    for (size_t i = 0; i < n; ++i) {
        (void)fArray->SetAt(i, elements[order[i]]);
        // The map goes from the old position to the new one, the reverse of order. For elements C,
        // A, B the order is 1, 2, 0 and moved becomes 2, 0, 1, so a current item at position 0
        // follows C to position 2.
        moved[order[i]] = int64_t(i);
    }
    if (fHighlight)
        fHighlight->Permute(moved);
    if (fCollectionPosition >= 0 && size_t(fCollectionPosition) < n)
        fCollectionPosition = int32_t(moved[size_t(fCollectionPosition)]);
    UpdateMultiSel();
    // Sorting in place keeps the array's address and its count, so SourceStamp alone could miss
    // it. The empty cache makes sure the rows are read again.
    ClearCache();
    return true;
}

// ---------------------------------------------------------------------------
// Entity selections

CDB8ZBaseContext* VFormListBoxRecords::EngineContext() const
{
    // The table comes from the entity selection itself, so null is returned for an array, for no
    // collection and for a table without a context.
    VDBLanguageContext* language = Language();
    VDBLanguageServices* services = language != nullptr ? language->GetServices() : nullptr;
    VDBTableContext* t =
        services != nullptr && fEntities ? services->GetTableContext(fEntities->GetTableNum()) : nullptr;
    return t != nullptr ? t->GetDB8ZBaseContext() : nullptr;
}

void VFormListBoxRecords::GetInfoAt(int32_t inX, int32_t inY, VJSONValue& outInfo) const
{
    // The base class fills the answer first, and the element is added to the object it made. When
    // the point is on no data row, or the list box shows no collection, that answer stands
    // unchanged.
    VFormListBox::GetInfoAt(inX, inY, outInfo);
    int32_t column = 0, row = 0;
    if (fKind != kGrid_Collection || !outInfo.IsObject() || !FindCell(VPoint{double(inX), double(inY)}, column, row) ||
        row < 1 || row > GetDataRowCount())
        return;
    VJSONValue element(JSON_null);
    if (fEntities) {
        element = EntityObjectAt(row - 1);
        if (element.IsNull())
            return;   // no entity there any more
    } else if (fArray && size_t(row) <= fArray->GetCount())
        element = fArray->GetAt(size_t(row - 1));
    else
        return;
    (void)outInfo.GetObject()->SetProperty(VString("element"), element);
}

// A null value covers a missing context and a record that is gone. ReadRows takes it as a reason
// to keep the row's old values, and GetInfoAt to leave the element out.
VJSONValue VFormListBoxRecords::EntityObjectAt(int32_t inPosition) const
{
    CDB8ZBaseContext* context = EngineContext();
    if (!fEntities || context == nullptr)
        return VJSONValue(JSON_null);
    VError err = VE_OK;
    VRefPtr<CDB8ZEntity> entity;
    {
        // A record deleted since keeps its row's old values, silently.
        StErrorSilence silence;
        entity = AdoptRef(fEntities->RetainNthEntity(inPosition, context, err));
    }
    if (!entity)
        return VJSONValue(JSON_null);
    VRefPtr<VJSONObject> object = AdoptRef(CDB8ZManager::Get()->NewEntityObject(entity.Get()));
    return VJSONValue(object.Get());
}

// The entity is read from the form's variable and not from the entity selection, so it is the
// object the form's code works on, with changes not saved yet.
VRefPtr<CDB8ZEntity> VFormListBoxRecords::CurrentEntity() const
{
    VJSONValue value;
    if (!fItemSource || fItemSource->GetJSONValue(value) != kDS_OK)
        return nullptr;
    return AdoptRef(CDB8ZManager::Get()->RetainEntity(value));
}

namespace {

// The attribute path of a column: the member names of its chain of
// member-access sources, outermost last ("a.b" for This.a.b); empty when
// the column is no member access.
VString AttributePath(VGridDataExpression* inData)
{
    VString path;
    VRefPtr<VDataSource> source(inData->GetDataSource(0));
    while (auto* member = dynamic_cast<VDataSource_ds*>(source.Get())) {
        // The walk starts at the last member and goes towards its parents, putting each name in
        // front: for This.a.b the path is "b" and then "a.b". It ends at the first source that is
        // no member access.
        VString longer = member->GetMemberName();
        if (!path.IsEmpty()) {
            longer += UniChar('.');
            longer += path;
        }
        path = longer;
        source = AdoptRef(member->RetainParentSource());
    }
    return path;
}

}   // namespace

bool VFormListBoxRecords::SortEntities(const std::vector<int32_t>& inColumns, const std::vector<int32_t>& inOrders)
{
    // The order-by text: "path " or "path DESC" per key, joined by ",".
    // A path that names no field of the table is an ordering the engine
    // refuses: nothing changes.
    VString text;
    for (size_t k = 0; k < inColumns.size() && k < inOrders.size(); ++k) {
        VGridDataExpression* data = ColumnData(inColumns[k]);
        const VString path = data != nullptr ? AttributePath(data) : VString();
        // A column without a path is passed over and the other keys still count, whereas a path
        // unknown to the table refuses the whole sort.
        if (path.IsEmpty())
            continue;
        VRefPtr<CDB8ZField> field = AdoptRef(fEntities->GetTable()->RetainFieldByName(path));
        if (!field)
            return false;
        // The comma depends on the text so far and not on the key's number, so a skipped first
        // column leaves none behind. Ascending name and descending age give "name ,age DESC".
        if (!text.IsEmpty())
            text += ",";
        text += path;
        text += " ";
        if (inOrders[k] == 2)
            text += "DESC";
    }
    if (text.IsEmpty() || !fCollectionSource)
        return false;
    VError err = VE_OK;
    VRefPtr<CDB8ZRangedSelection> kept;
    VRefPtr<CDB8ZEntityCollection> sorted;
    {
        // An engine failure, or the user's stop on the progress of the
        // ordering, leaves the list box as it is, silently.
        StErrorSilence silence;
        VRefPtr<V8ZProgressIndicator> progress =
            AdoptRef(V8ZProgressIndicator::CreateStdProgress(12, kProgress_Delayed));
        // The engine receives the highlighted positions and gives back in kept where they lie in
        // the new order.
        sorted = AdoptRef(fEntities->OrderBy(text, EngineContext(), fHighlight.Get(), &kept, err, progress.Get()));
    }
    if (!sorted)
        return false;
    // The source receives the new entity selection; it is followed at
    // once, so it is not taken for a replacement that clears the highlight.
    VRefPtr<VJSONObject> object = AdoptRef(CDB8ZManager::Get()->NewEntityCollectionObject(sorted.Get()));
    (void)fCollectionSource->SetJSONValue(VJSONValue(object.Get()), 38);
    fCollectionSource->Recompute(0);
    // Stamp, selection and counter are all recorded as FollowCollection would find them. If one
    // were left out, the next call would take the result for a change of the source.
    fCollectionStamp = fCollectionSource->GetStamp();
    fEntities = sorted;
    fEntitiesCounter = sorted->GetModificationCounter();
    if (fHighlight) {
        fHighlight->Clear();
        if (kept)
            for (int64_t p : kept->GetPositions())
                fHighlight->Add(p);
    }
    // The current row is let go without writing to the form's variables, while SortCollection
    // carries it along with its element.
    fCollectionPosition = -1;
    UpdateMultiSel();
    ClearCache();
    return true;
}

// ---------------------------------------------------------------------------
// Sorting and footers

bool VFormListBoxRecords::_SortColumns(const std::vector<int32_t>& inColumns, const std::vector<int32_t>& inOrders)
{
    // Entities are sorted by the engine and arrays by comparing computed values, so the entity
    // selection has to be tested first. Both paths check their own keys.
    if (fKind == kGrid_Collection && fEntities)
        return SortEntities(inColumns, inOrders);
    if (fKind == kGrid_Collection)
        return SortCollection(inColumns, inOrders);
    // A named selection is not sorted here and gives false, as do lists of different lengths.
    if (inColumns.size() != inOrders.size() || fKind != kGrid_CurrentSelection)
        return false;
    auto* t = dynamic_cast<VDBTableContext_db8z_Table*>(TableContext());
    if (t == nullptr)
        return false;
    // Field columns sort; expression columns are left out.
    std::vector<VDBSortLine> lines;
    for (size_t k = 0; k < inColumns.size(); ++k) {
        const int16_t field = ColumnField(inColumns[k]);
        if (field <= 0)
            continue;
        VDBSortLine line;
        line.fTable = t->GetTableProxy();
        line.fField = field;
        line.fAscending = inOrders[k] != 2;
        lines.push_back(line);
    }
    if (lines.empty())
        return false;
    // The sort changes the table's current selection itself. The cached rows are dropped only when
    // it succeeded, so after a failure the list goes on showing the old order from its cache.
    if (!dbq_SortCurrentSelection(t, Language(), lines))
        return false;
    ClearCache();
    return true;
}

// False means no value was written by this method. Collections, custom footers, footers without a
// variable and columns that are no field of the table end that way.
bool VFormListBoxRecords::_UpdateFooter(VGridColumn* inColumn, VGridFooter* inFooter)
{
    if (fKind == kGrid_Collection)
        return false;
    const uint8_t type = inFooter->GetContentType();
    VDataSource* target = inFooter->GetVariable() != nullptr ? inFooter->GetVariable()->GetDataSource() : nullptr;
    VDBTableContext* t = TableContext();
    // ColumnField wants a column number, so the column object is looked up among the columns; 0
    // means it is not one of them.
    int32_t column = 0;
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        if (GetColumn(c) == inColumn)
            column = c;
    // Only field columns are computed, over the whole selection.
    const int16_t fieldNumber = column > 0 ? ColumnField(column) : 0;
    if (type == VGridFooter::kFooter_Custom || target == nullptr || t == nullptr || fieldNumber <= 0 ||
        t->GetDB8ZTable() == nullptr)
        return false;
    // Footers of one field computed together share the engine's pass.
    DB8ZStatistics stats;
    // With a sum and an average on field 4, the first footer makes the pass and stores it under 4,
    // and the second finds it there. The entries last until the next synchronisation or
    // ComputeFooters empties them.
    auto known = std::find_if(fStatistics.begin(), fStatistics.end(),
                              [&](const auto& entry) { return entry.first == fieldNumber; });
    if (known != fStatistics.end()) {
        stats = known->second;
    } else {
        CDB8ZField* field = t->GetDB8ZTable()->GetField(fieldNumber);
        VRefPtr<CDB8ZSelection> selection;
        // A named selection is read through a clone of its own, while the current selection is
        // used as the table holds it.
        if (fKind == kGrid_NamedSelection) {
            VRefPtr<VNamedSelection> named = sel_GetNamedSelection(Language(), fSelectionName);
            unsigned long long error = 0;
            if (named)
                selection = AdoptRef(named->CloneDB8ZSelection(&error));
        } else {
            selection = t->GetDB8ZSelection();
        }
        if (field == nullptr || !selection)
            return false;
        // The engine's pass over the selection runs under the standard
        // progress of footer computing; a stop asked meanwhile leaves the
        // footer uncomputed (it is computed again at the next update).
        VRefPtr<V8ZProgressIndicator> progress =
            AdoptRef(V8ZProgressIndicator::CreateStdProgress(25, kProgress_Delayed));
        const int64_t count = int64_t(selection->GetIDs().size());
        if (progress)
            progress->BeginSession(count, VString());
        const VError err = selection->ComputeStatistics(field, t->GetDB8ZBaseContext(), stats);
        // The progress is asked once, after the pass, so a stop does not shorten the computing
        // here but discards its result.
        const bool stopped = progress && !progress->Progress(count);
        if (progress)
            progress->EndSession();
        // The way out comes before the statistics are stored, so figures of a failed or stopped
        // pass are not handed to the other footers of the field.
        if (err != VE_OK || stopped)
            return false;
        ++fStatisticsPasses;
        fStatistics.emplace_back(fieldNumber, stats);
    }
    double value = 0;
    switch (type) {
        case 1:
            value = stats.fSum;
            break;
        case 2:
            value = stats.fAverage;
            break;
        case 3:
            value = stats.fMax;
            break;
        case 4:
            value = stats.fMin;
            break;
        case 5:
            value = stats.fSumSquares;
            break;
        case 6:
            value = stats.fStdDeviation;
            break;
        case 7:
            value = stats.fVariance;
            break;
        case 8:
            value = double(stats.fCount);
            break;
        // An unknown content type writes nothing and leaves the footer marked as needing an
        // update.
        default:
            return false;
    }
    // The mark is taken off only once a value is at hand; the earlier ways out leave it, so the
    // next update tries again. The value goes out as a real whatever its type, so a count of 12 is
    // written as 12.0.
    inFooter->SetNeedsUpdate(false);
    VReal real(value);
    return target->SetVValue(&real, 12) == kDS_OK;
}
