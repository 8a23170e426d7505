// The run of a quick report and the list report generator.
#include "quickreport/detail/VQROutputGenerator.h"

#include <algorithm>
#include <set>
#include <vector>

#include "database/VDBBaseContext.h"
#include "database/VDBQueryConversion.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContextData.h"
#include "database/VDBTableContext_db8z.h"
#include "database/dbdefinition.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VValue.h"
#include "platform/engine/DB8Z.h"
#include "quickreport/detail/VQRDataRef.h"
#include "quickreport/detail/VQRDocument.h"
#include "values/context/VDBLanguageContext.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VDatabaseAccess.h"

using ovak::AFieldDescArray;
using ovak::VString;
using ovak::VValueSingle;

namespace {

// The string list of the run's alerts and its text for relation chains
// that part ways.
constexpr int kQRAlertList = 14920;
constexpr int kQRAlertConflictingRelations = 4;
// The standard progress window, and the action of the measuring pass.
constexpr const char* kQRProgressDialog = ovak::kProgressDialog_StdProgress;
constexpr int32_t kQRMeasureAction = 15;

// Sort entries keep the direction in their sign and a 1-based column in their size, so -3 is
// column index 2, descending. They are int16_t widened to int32_t on the call, so negating even
// the smallest one cannot overflow.
int32_t QRGen_Abs(int32_t inValue) { return inValue < 0 ? -inValue : inValue; }

// The base context of the process of inContext.
VDBBaseContext* QRGen_BaseContext(VDBLanguageContext* inContext)
{
    // Climbs the owner chain and takes the first base context it meets, so the nearest one wins.
    for (VDBLanguageContext* c = inContext; c != nullptr; c = c->GetParentOwner()) {
        if (VDBBaseContext* base = c->GetAttachedBaseContext())
            return base;
        // A context that is its own parent marks the end of the chain; without this test the loop
        // would spin forever on it.
        if (c->GetParentOwner() == c)
            break;
    }
    // Null makes _InitializeRun refuse the run.
    return nullptr;
}

}   // namespace

// ------------------------------------------------------------------ the run state

CQR_RunState::CQR_RunState(int16_t inTable) : fTable(inTable) {}

// Covers an exit that did not reach CloseCadran, which sets the pointer to null after its own
// release, so the indicator is not released twice.
CQR_RunState::~CQR_RunState()
{
    if (fProgress != nullptr)
        fProgress->Release();
}

// Clears the global escape flag, so a stop left over from earlier work does not end this pass. An
// indicator that is still held is released first, which lets the state be opened again without
// leaking it. The state counts as open even when no indicator could be created; the other methods
// then simply do nothing.
void CQR_RunState::OpenCadran(int32_t inAction, int32_t inMaximum)
{
    ovak::escape = false;
    if (fProgress != nullptr)
        fProgress->Release();
    fProgress = ovak::V8ZProgressIndicator::CreateStdProgress(inAction, ovak::kProgress_Delayed | 0x40);
    if (fProgress != nullptr) {
        VString title;
        ovak::V8ZProgressIndicator::GetTitleFromAction(inAction, title);
        fProgress->BeginSession(inMaximum, title);
    }
    fOpen = true;
}

// The answer of Progress is dropped here; the loop asks for a stop separately, through
// IsCadranInterrupted.
void CQR_RunState::DrawCadran(int32_t inPosition)
{
    if (fProgress != nullptr)
        (void)fProgress->Progress(inPosition);
}

bool CQR_RunState::IsCadranInterrupted() const { return fProgress != nullptr && fProgress->IsInterruptionRequested(); }

// Harmless when called twice or without OpenCadran, because fOpen guards it.
void CQR_RunState::CloseCadran()
{
    if (!fOpen)
        return;
    if (fProgress != nullptr) {
        fProgress->EndSession();
        fProgress->Release();
        fProgress = nullptr;
    }
    fOpen = false;
}

// ------------------------------------------------------------------ the run

VQROutputGenerator::VQROutputGenerator(VQRDocument& inDocument) : fDocument(inDocument) {}

// A last resort for a generator destroyed with selections still saved. After a completed RunInto
// the map is empty and this does nothing.
VQROutputGenerator::~VQROutputGenerator() { _RestoreTableSelections(); }

// Returns false without touching any selection when the document has no output settings or they
// refuse the output. The new output object is handed to RunInto, which owns it from then on.
bool VQROutputGenerator::Run(VDBLanguageContext* inContext)
{
    VQROutput::Settings* settings = fDocument.GetOutputSettings();
    if (settings == nullptr || !settings->CanRunOutput(&fDocument))
        return false;
    return RunInto(settings->RetainNewOutputObject(&fDocument), inContext);
}

bool VQROutputGenerator::RunPrintPreview(VDBLanguageContext* inContext)
{
    // The preview prints the document on paper whatever its own output, and
    // without the print dialog.
    VQROutput_PrinterPreview::Settings settings;
    settings.noPrintDialog = true;
    return RunInto(settings.RetainNewOutputObject(&fDocument), inContext);
}

// Takes ownership of inOutput, which may be null: the run then fails. The language context is
// stored before _InitializeRun, because the base context is looked up from it. Whatever path is
// taken, the selections are restored and the run state is cleaned up before the return.
bool VQROutputGenerator::RunInto(VQROutput* inOutput, VDBLanguageContext* inContext)
{
    fOutput.reset(inOutput);
    fLanguageContext = inContext;
    // The allocation does not throw, so fProgress may stay null even for an output that wants a
    // progress bar; each later use tests it.
    if (fOutput != nullptr && fOutput->NeedsProgressBarDuringGeneration())
        fProgress = new (std::nothrow)
            ovak::V8ZProgressIndicator(VString(kQRProgressDialog), VString(), 1, ovak::kProgress_Delayed);
    // _InitializeRun can fail after the automatic join has already replaced some selections, so
    // this path must restore them as well as clean up.
    if (fOutput == nullptr || !_InitializeRun()) {
        _RestoreTableSelections();
        _CleanupAfterRun();
        return false;
    }
    // Widths and values start afresh; the references read the records of
    // this process.
    fRelateOne = false;
    for (int32_t c = 0; c < fDocument.CountColumns(); ++c) {
        VQRDocument_Column* column = fDocument.GetColumn(c);
        column->ResetWidth();
        if (VQRDocument_DataRef* ref = column->GetDataRef()) {
            ref->SaveContext(fBaseContext, fLanguageContext);
            // One column that needs it is enough: _GotoRecord then loads the related one-side
            // records for each record of the walk.
            if (ref->NeedRelateOne(fRunTable))
                fRelateOne = true;
        }
    }
    // Must come after _AutoJoin has settled the run table and before the sort and the walk, which
    // work on the current selections.
    _SaveTableSelections();
    bool ran = false;
    {
        // The sort and the walk read one snapshot of the data: the file's
        // read lock is taken once, not around each record, and the report
        // shows the records as they were when it started. A write made by
        // the report's own code ends it, and the next record is read afresh.
        ovak::CDB8ZReadSnapshot snapshot(fBaseContext->GetDB8ZBaseContext());
        ran = _WalkAndOutput();
    }
    // The widths worked out for this run are dropped, so they do not carry over to the next one.
    // The snapshot has already ended with its block, before the selections are put back.
    for (int32_t c = 0; c < fDocument.CountColumns(); ++c)
        fDocument.GetColumn(c)->ResetWidth();
    fDocument.IncrementAspectTimeStamp();
    _RestoreTableSelections();
    _CleanupAfterRun();
    return ran;
}

// The order is fixed: sort, load, open the document, preprocess, generate. EndDocument is called
// whenever StartDocument succeeded, even if an escape or a print error skips the records. The
// result is that of _DoGenerateOutput, or false when it was not reached.
bool VQROutputGenerator::_WalkAndOutput()
{
    _DoSort();
    bool ran = false;
    fOutput->SetLanguageContext(fLanguageContext);
    if (_DoLoadData() && fOutput->StartDocument()) {
        _DoPreprocessOutput();
        fCurrentRecord = 0;
        // Preprocessing may walk the whole selection to measure it, so a stop or a print error
        // raised there has to be caught before the records are generated.
        if (!ovak::escape && fOutput->GetLast8ZPrintErr() == 0) {
            if (fProgress != nullptr) {
                VString message;
                Localize8ZString("QR_MSG_Progress_generation", message);
                fProgress->BeginSession(_RecordCount(), message);
            }
            ran = _DoGenerateOutput();
            if (fProgress != nullptr)
                fProgress->EndSession();
            // The generation leaves its last page open. It is closed here, unless a page change
            // failed and no page is started.
            if (fOutput->PageStarted())
                fOutput->EndPage();
        }
        fOutput->EndDocument();
    }
    return ran;
}

// Checks what the run needs and marks the document as running. It returns false when there is no
// base context, when the document cannot execute or is already in a run, when the join fails, and
// when the run table has no selected record.
bool VQROutputGenerator::_InitializeRun()
{
    fBaseContext = QRGen_BaseContext(fLanguageContext);
    if (fBaseContext == nullptr)
        return false;
    VDBTableContext* table = fBaseContext->GetTableContext(fDocument.GetCurrentTable(), true);
    // The count comes from the document's own table, before the join, and is set before CanExecute
    // is asked. The count that drives the walk is _RecordCount, which reads the run table and may
    // differ.
    fDocument.SetRecordCount(table != nullptr ? table->CountSelectedRecords() : 0);
    if (!fDocument.CanExecute() || fDocument.IsInRun())
        return false;
    fDocument.SetInRun(true);
    // Remembers that this generator set the mark. A run refused just above has not set it, so
    // _CleanupAfterRun leaves the mark of the run in progress alone.
    fMarkedInRun = true;
    ovak::escape = false;
    // May name another table than the document's: the many-side table that gives one row per
    // record. It is -1 when the join is refused.
    fRunTable = _AutoJoin();
    return fRunTable > 0 && _RecordCount() > 0;
}

// Looks for a chain of many-to-one relations leading from inFrom to inTo. The path holds two pairs
// per relation, the one side and then the many side, starting with the relation nearest inTo. If
// table A reaches B by field 3 and B reaches C by field 5, the path from A to C is (C, key), (B,
// 5), (B, key), (A, 3).
bool VQROutputGenerator::MyFindRelateMany(int16_t inFrom, int16_t inTo, AFieldDescArray* outPath)
{
    if (outPath != nullptr)
        outPath->clear();
    if (fBaseContext == nullptr)
        return false;
    std::vector<int32_t> visited;
    if (!_FindRelateManyRecursive(inFrom, inTo, visited, outPath))
        return false;
    // When both tables are the same the search succeeds at once without adding a pair, and a
    // caller that asked for the path gets false.
    return outPath == nullptr || outPath->size() > 1;
}

bool VQROutputGenerator::_FindRelateManyRecursive(int16_t inTable, int16_t inTarget, std::vector<int32_t>& ioVisited,
                                                  AFieldDescArray* ioPath)
{
    // Entered before the target test because the caller erases this entry after a success, and
    // erasing end() would be undefined. A table that led nowhere stays in the list, so it is not
    // searched again and circular relations come to an end.
    ioVisited.push_back(inTable);
    if (inTable == inTarget)
        return true;
    VDBTableContext* table = fBaseContext->GetTableContext(inTable, true);
    auto* db8z = dynamic_cast<VDBTableContext_db8z_Table*>(table);
    ovak::VDB8ZTableProxy* proxy = db8z != nullptr ? db8z->GetTableProxy() : nullptr;
    if (proxy == nullptr)
        return false;
    // Depth first over the many-to-one relations, in field order.
    for (int16_t field = 1; field <= proxy->GetFieldCount(); ++field) {
        int16_t destinationField = 0;
        VDBTableContext* destination = table->GetLinkDestination(field, &destinationField);
        if (destination == nullptr || destinationField == 0)
            continue;
        const int16_t next = destination->GetTableNumber();
        if (std::find(ioVisited.begin(), ioVisited.end(), int32_t(next)) != ioVisited.end())
            continue;
        if (_FindRelateManyRecursive(next, inTarget, ioVisited, ioPath)) {
            if (ioPath != nullptr) {
                // The pairs are added while the recursion unwinds, which is why the relation
                // closest to the target comes first. _IsAutomaticPath and _AutoJoin count on the
                // many side being at the odd positions.
                ioPath->emplace_back(next, destinationField);
                ioPath->emplace_back(inTable, field);
            }
            ioVisited.erase(std::find(ioVisited.begin(), ioVisited.end(), int32_t(next)));
            return true;
        }
    }
    return false;
}

bool VQROutputGenerator::_IsAutomaticPath(const AFieldDescArray& inPath) const
{
    // The many-side pairs, at the odd positions: every relation on the way
    // loads automatically in both directions.
    for (size_t at = 1; at < inPath.size(); at += 2) {
        const auto [tableNumber, field] = inPath[at];
        auto* table = dynamic_cast<VDBTableContext_db8z_Table*>(fBaseContext->GetTableContext(tableNumber, true));
        ovak::VDB8ZTableProxy* proxy = table != nullptr ? table->GetTableProxy() : nullptr;
        // Field numbers start at 1. The range is checked before the two link questions are asked
        // about the field.
        if (proxy == nullptr || field < 1 || field > proxy->GetFieldCount())
            return false;
        if (!table->WithAutoManyToOneLink(field) || !table->WithAutoOneToManyLink(field))
            return false;
    }
    return true;
}

// The first save of a context wins; later calls for it change nothing, so what is kept is the
// selection from before the run. The extra reference holds it until _RestoreTableSelections. A
// null context or a context without a selection is ignored.
void VQROutputGenerator::_SaveSelectionOf(VDBTableContext* inContext)
{
    ovak::CDB8ZSelection* selection = inContext != nullptr ? inContext->GetDB8ZSelection() : nullptr;
    if (selection == nullptr || fSavedSelections.count(inContext) != 0)
        return;
    selection->Retain();
    fSavedSelections[inContext] = selection;
}

// Picks the table whose records become the rows and selects its records through the relations. If
// lines belong to invoices and invoices to customers, a customer report with columns from invoices
// and lines runs on the lines, given automatic relations. It returns -1 for a column without a
// reference, for conflicting chains and for a relation that cannot be followed.
int16_t VQROutputGenerator::_AutoJoin()
{
    const int16_t documentTable = fDocument.GetCurrentTable();
    // The other tables of the columns, in column order.
    std::vector<int16_t> tables;
    for (int32_t c = 0; c < fDocument.CountColumns(); ++c) {
        VQRDocument_DataRef* ref = fDocument.GetColumn(c)->GetDataRef();
        if (ref == nullptr)
            return -1;
        const int16_t table = ref->Table();
        if (table != 0 && table != documentTable && std::find(tables.begin(), tables.end(), table) == tables.end())
            tables.push_back(table);
    }
    if (tables.empty())
        return documentTable;

    // The longest chain of automatic relations from a column's table down to
    // the report's table; two chains that part ways cannot make one row per
    // record.
    AFieldDescArray kept;
    int16_t candidate = documentTable;
    for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
        AFieldDescArray path;
        // A table with no automatic chain to the report's table is passed over and does not refuse
        // the run.
        if (!MyFindRelateMany(*t, documentTable, &path) || !_IsAutomaticPath(path))
            continue;
        if (kept.empty()) {
            kept = std::move(path);
            candidate = *t;
            continue;
        }
        // These refer to path and kept themselves, so they must not be read after the move further
        // down.
        const AFieldDescArray& shorter = path.size() < kept.size() ? path : kept;
        const AFieldDescArray& longer = path.size() < kept.size() ? kept : path;
        // Chains start at the report's table, so compatible ones share their beginning: the
        // shorter must be a prefix of the longer. With lines to invoices to customers, the two
        // pairs for invoices equal the first two of the four for lines. Two chains of equal length
        // start from different tables, so they differ in their last pair and conflict.
        for (size_t i = shorter.size(); i-- > 0;) {
            if (shorter[i] != longer[i]) {
                ovak::VString message;
                gs(message, kQRAlertList, kQRAlertConflictingRelations);
                attention(message, nullptr);
                return -1;
            }
        }
        if (path.size() > kept.size()) {
            kept = std::move(path);
            candidate = *t;
        }
    }
    // No chain was kept, so the report runs on its own table with its selection as it stands.
    if (kept.size() < 2)
        return candidate;

    // Select the many-side records of each relation, from the report's
    // table outward. Their selections come back after the run.
    const VDBQuerySettings settings;
    for (size_t at = 1; at < kept.size(); at += 2) {
        const auto [tableNumber, field] = kept[at];
        auto* many = dynamic_cast<VDBTableContext_db8z_Table*>(fBaseContext->GetTableContext(tableNumber, true));
        ovak::VDB8ZTableProxy* one = nullptr;
        short oneField = 0;
        if (many == nullptr || !GetFieldLinkDestination(many->GetTableProxy(), field, &one, &oneField) ||
            one == nullptr)
            return -1;
        // Must precede the call below, which changes this selection. If a later relation fails,
        // RunInto puts back those already changed.
        _SaveSelectionOf(many);
        if (!dbd_RelateManySelection(many, fLanguageContext, field, one, settings))
            return -1;
    }
    return candidate;
}

// Null outside a run: _CleanupAfterRun sets fRunTable back to -1, and a refused join leaves it
// there.
VDBTableContext* VQROutputGenerator::_RunTableContext() const
{
    return fBaseContext != nullptr && fRunTable > 0 ? fBaseContext->GetTableContext(fRunTable, true) : nullptr;
}

int32_t VQROutputGenerator::_RecordCount() const
{
    VDBTableContext* table = _RunTableContext();
    return table != nullptr ? table->CountSelectedRecords() : 0;
}

void VQROutputGenerator::_SaveTableSelections()
{
    // The selections that the automatic join changed were saved before it
    // changed them; these keep those.
    VDBTableContext* table = _RunTableContext();
    if (table == nullptr)
        return;
    // The list may hold duplicates and null contexts; _SaveSelectionOf skips both.
    std::vector<VDBTableContext*> contexts{table};
    std::set<VDBTableContext*> related;
    table->GetAutomaticManyToOneContexts(related);
    contexts.insert(contexts.end(), related.begin(), related.end());
    table->GetAutomaticOneToManyContexts(related);
    contexts.insert(contexts.end(), related.begin(), related.end());
    // The tables of the columns, loaded record by record through relations.
    for (int32_t c = 0; c < fDocument.CountColumns(); ++c) {
        VQRDocument_DataRef* ref = fDocument.GetColumn(c)->GetDataRef();
        if (ref != nullptr && ref->Table() > 0)
            contexts.push_back(fBaseContext->GetTableContext(ref->Table(), true));
    }
    for (VDBTableContext* context : contexts)
        _SaveSelectionOf(context);
}

void VQROutputGenerator::_RestoreTableSelections()
{
    for (auto& [context, selection] : fSavedSelections) {
        // A selection that is still in place is not set again. The reference taken by
        // _SaveSelectionOf is given up after the selection has been put back, so it stays valid
        // during that call.
        if (context->GetDB8ZSelection() != selection)
            context->SetDB8ZSelection(selection);
        selection->Release();
    }
    // Makes a second call harmless, as when the destructor runs after RunInto.
    fSavedSelections.clear();
}

// Runs after failed and finished runs alike, so it must cope with a run that never began. The
// selections are not its business: RunInto restores them just before.
void VQROutputGenerator::_CleanupAfterRun()
{
    if (fMarkedInRun)
        fDocument.SetInRun(false);
    fMarkedInRun = false;
    fRunTable = -1;
    fOutput.reset();
    if (fProgress != nullptr)
        fProgress->Release();
    fProgress = nullptr;
}

bool VQROutputGenerator::_GotoRecord(int32_t inRecord)
{
    VDBTableContext* table = _RunTableContext();
    if (table == nullptr)
        return false;
    // Other cooperative processes run between the records.
    ovak::VTaskMgr::Yield();
    const uint32_t flags = fRelateOne ? uint32_t(kDBGoto_ManyToOne | kDBGoto_ReadOnly) : uint32_t(kDBGoto_ReadOnly);
    // Callers count records from 1 and the selection counts from 0, so record 1 is at position 0.
    // A false result ends the caller's loop.
    return table->GotoSelectedRecord(inRecord - 1, flags);
}

// Moves each column's value to previousValue and puts a fresh one in its place before the record's
// data is loaded. The previous value is what titles a break, since the break is noticed only once
// the next record is in. The walks call this once more after the last record, so that the closing
// breaks find that record's values there.
void VQROutputGenerator::_LoadValues(bool inFirst)
{
    for (int32_t c = 0; c < fDocument.CountColumns(); ++c) {
        VQRDocument_Column* column = fDocument.GetColumn(c);
        column->previousValue = std::move(column->value);
        VQRDocument_DataRef* ref = column->GetDataRef();
        column->value.reset(ref != nullptr ? ref->NewValue() : nullptr);
    }
    fDocument.LoadRecordData(inFirst);
}

// Takes pairs of 0-based column index and ascending flag, most significant first. Columns that
// cannot make a sort line are left out and the rest keep their order. With no line left the
// selection is not sorted.
void VQROutputGenerator::_SortRunTable(const std::vector<std::pair<int32_t, bool>>& inColumns)
{
    auto* table = dynamic_cast<VDBTableContext_db8z_Table*>(_RunTableContext());
    if (table == nullptr)
        return;
    const VDatabaseAccess& access = VDatabaseAccess::Get();
    std::vector<VDBSortLine> lines;
    for (const auto& [index, ascending] : inColumns) {
        VQRDocument_Column* column = fDocument.GetColumn(index);
        VQRDocument_DataRef* ref = column != nullptr ? column->GetDataRef() : nullptr;
        VDBSortLine line;
        line.fAscending = ascending;
        if (auto* field = dynamic_cast<VQRDocument_FieldRef*>(ref)) {
            if (field->GetSubfield() != 0)
                continue;
            line.fTable = access.GetTable(access.GetHostDatabase(), field->Table());
            line.fField = field->GetField();
            if (line.fTable == nullptr)
                continue;
        } else if (auto* formula = dynamic_cast<VQRDocument_Formula*>(ref)) {
            line.fFormula = formula->GetTokens();
            if (line.fFormula == nullptr)
                continue;
        } else {
            continue;
        }
        lines.push_back(std::move(line));
    }
    // The result is ignored, so a sort that fails does not stop the report.
    if (!lines.empty())
        (void)dbq_SortCurrentSelection(table, fLanguageContext, lines);
}

bool VQROutputGenerator::_StartPageAndOutputHeader()
{
    if (!fOutput->StartPage())
        return false;
    // Column 0 answers for the whole row: if it hides row -1, the header row, the page starts
    // without a header and this still returns true. False means that no page could be started.
    VQRDocument_Column* first = fDocument.GetColumn(0);
    if (first != nullptr && first->IsRowHidden(-1))
        return true;
    fOutput->StartHeader();
    _DoAddHeaderContent();
    fOutput->EndHeader();
    return true;
}

// Empties the current and previous values and the break values. It runs around the measuring pass
// and before printing, so totals gathered while measuring are not counted again on paper.
void VQROutputGenerator::_ClearAllValues()
{
    for (int32_t c = 0; c < fDocument.CountColumns(); ++c) {
        VQRDocument_Column* column = fDocument.GetColumn(c);
        column->value.reset();
        column->previousValue.reset();
        column->changed = false;
        for (int32_t b = 0; b < column->CountBreaks(); ++b)
            column->ResetValueBreaks(b);
    }
}

// ------------------------------------------------------------------ list reports

VQROutputGenerator_ListReport::VQROutputGenerator_ListReport(VQRDocument& inDocument) : VQROutputGenerator(inDocument)
{}

VQROutputGenerator_ListReport::~VQROutputGenerator_ListReport() = default;

void VQROutputGenerator_ListReport::_DoSort()
{
    std::vector<std::pair<int32_t, bool>> columns;
    // An entry of 0 names no column and is skipped. Entries 2 and -3 become column 1 ascending and
    // column 2 descending.
    for (int16_t entry : fDocument.GetSorts())
        if (entry != 0)
            columns.emplace_back(QRGen_Abs(entry) - 1, entry > 0);
    _SortRunTable(columns);
}

// Measuring comes first because the left positions are sums of the working widths. Header height
// follows from the titles of the visible columns.
void VQROutputGenerator_ListReport::_DoPreprocessOutput()
{
    const int32_t count = fDocument.CountColumns();
    bool anyAuto = false;
    for (int32_t c = 0; c < count; ++c)
        anyAuto = anyAuto || fDocument.GetColumn(c)->autoWidth;
    if (fOutput->IsPrinterOutput() && anyAuto)
        _ComputeAutoWidth();

    int32_t left = 0;
    int32_t height = 0;
    for (int32_t c = 0; c < count; ++c) {
        VQRDocument_Column* column = fDocument.GetColumn(c);
        if (column->hidden)
            continue;
        column->left = left;
        // Hidden columns take no room: widths of 100, hidden and 50 put the visible columns at 0
        // and 100. A negative width counts as 0, so it cannot pull the next column to the left.
        left += std::max<int32_t>(column->workWidth, 0);
        int32_t boxWidth = column->autoWidth ? 0 : column->width;
        int32_t boxHeight = 0;
        fOutput->GetTextBoxSize(column->titleFont, column->title, boxWidth, boxHeight);
        height = std::max(height, boxHeight);
    }
    // Columns share one header height, hidden ones included: the tallest title plus 3. Titles 12
    // and 24 high give 27.
    for (int32_t c = 0; c < count; ++c)
        fDocument.GetColumn(c)->headerHeight = int16_t(height + 3);

    std::vector<bool> sorted(size_t(count), false);
    // An entry beyond the number of columns is ignored, which keeps the index inside the vector.
    for (int16_t entry : fDocument.GetSorts())
        if (entry != 0 && QRGen_Abs(entry) <= count)
            sorted[size_t(QRGen_Abs(entry) - 1)] = true;
    for (int32_t c = 0; c < count; ++c)
        fDocument.GetColumn(c)->sorted = sorted[size_t(c)];
}

// A rehearsal of _DoGenerateOutput: the same records and breaks go by, but cells are measured and
// not printed. The title gives each automatic column its starting width and the cells can only
// widen it. It leaves the values and totals cleared for the real pass.
void VQROutputGenerator_ListReport::_ComputeAutoWidth()
{
    _ClearAllValues();
    for (int32_t c = 0; c < fDocument.CountColumns(); ++c) {
        VQRDocument_Column* column = fDocument.GetColumn(c);
        VString title = column->title;
        int32_t width = 0;
        int32_t height = 0;
        fOutput->GetHeaderCellDimensions(&title, column, -1, width, height);
        // workWidth is an int16_t, so the width is capped before the cast; a larger one would not
        // survive it.
        if (column->autoWidth)
            column->workWidth = int16_t(std::min<int32_t>(width, INT16_MAX));
    }
    const int32_t count = _RecordCount();
    CQR_RunState state(fRunTable);
    state.OpenCadran(kQRMeasureAction, count);
    // A stop or a print error ends the measuring early, and the widths then rest on the records
    // seen so far.
    for (int32_t r = 1; r <= count && fOutput->GetLast8ZPrintErr() == 0 && !state.IsCadranInterrupted(); ++r) {
        fCurrentRecord = r;
        state.DrawCadran(r);
        if (!_GotoRecord(r))
            break;
        _LoadValues(r == 1);
        _PrintBreaks(_FindMostSignificantBreak(), true);
        _OutputRecord(true);
    }
    // There is no record after the last one to trigger its breaks. This extra load makes its
    // values the previous ones, and the level equal to the number of sorts takes in each break up
    // to the grand total.
    _LoadValues(false);
    _PrintBreaks(int32_t(fDocument.GetSorts().size()), true);
    state.CloseCadran();
    _ClearAllValues();
}

void VQROutputGenerator_ListReport::_AdjustAutoWidthForCell(VQRDocument_Column* inColumn, const VValueSingle* inValue)
{
    if (!inColumn->autoWidth)
        return;
    VQRValueList values;
    if (inValue != nullptr)
        values.emplace_back(inValue->Clone());
    int32_t width = 0;
    int32_t height = 0;
    const bool hide = inColumn->sorted && !inColumn->repeatValues && !inColumn->changed;
    fOutput->GetCellDimensions(values, inColumn, 1, hide, width, height);
    if (width > inColumn->workWidth)
        inColumn->workWidth = int16_t(std::min<int32_t>(width, INT16_MAX));
}

// The same row kind is used as in _PrintBreak, level plus 2, so the measured cells match the
// printed ones. Level 0 is row 2, after the detail row, which is row 1.
void VQROutputGenerator_ListReport::_AdjustAutoWidthForBreak(int32_t inLevel, const VString& inTitle)
{
    for (int32_t c = 0; c < fDocument.CountColumns(); ++c) {
        VQRDocument_Column* column = fDocument.GetColumn(c);
        if (column->hidden || !column->autoWidth)
            continue;
        VQRValueList values;
        column->GetBreakValues(&fDocument, inLevel, inTitle, values);
        int32_t width = 0;
        int32_t height = 0;
        fOutput->GetCellDimensions(values, column, int16_t(inLevel + 2), false, width, height);
        if (width > column->workWidth)
            column->workWidth = int16_t(std::min<int32_t>(width, INT16_MAX));
    }
}

// Prints the header, then for each record the breaks it closes and its rows, and at the end the
// remaining breaks. It returns true after a stop or a failed page as well, so the result does not
// tell whether the last record was reached.
bool VQROutputGenerator_ListReport::_DoGenerateOutput()
{
    _ClearAllValues();
    if (!_StartPageAndOutputHeader())
        return true;
    // The last values belong to one pass; without this the first row could be compared with a
    // value from earlier.
    fLastValues.clear();
    const int32_t count = _RecordCount();
    for (int32_t r = 1; r <= count; ++r) {
        fCurrentRecord = r;
        // The stop button of the progress window ends the records; the
        // breaks still close the report.
        if (fProgress != nullptr && !fProgress->Progress(r))
            break;
        if (!_GotoRecord(r))
            break;
        _LoadValues(r == 1);
        // Breaks go out before the record just loaded, because its new value is what ends the
        // group before it. With Paris, Paris, Rome, the break for Paris is printed when Rome is
        // loaded.
        _PrintBreaks(_FindMostSignificantBreak(), false);
        // A break may have ended the page without a new one starting, and the record would then
        // have nowhere to go.
        if (!fOutput->PageStarted())
            break;
        _OutputRecord(false);
    }
    if (fOutput->PageStarted()) {
        _LoadValues(false);
        _PrintBreaks(int32_t(fDocument.GetSorts().size()), false);
    }
    fLastValues.clear();
    return true;
}

// Prints or measures one row per subrecord. From the second subrecord on, columns that are not
// subfields are blank, so with three subrecords a plain field shows once and a subfield three
// times.
void VQROutputGenerator_ListReport::_OutputRecord(bool inMeasureOnly)
{
    const int32_t subrecords = fDocument.CountSubRecords();
    VQRDocument_Column* first = fDocument.GetColumn(0);
    const bool detailHidden = first == nullptr || first->IsRowHidden(-2);
    for (int32_t i = 1; i <= subrecords && fOutput->GetLast8ZPrintErr() == 0 && !ovak::escape; ++i) {
        fDocument.GotoSubRecord(i);
        // Comes before the test for a hidden detail row, so a report that shows only its breaks
        // still gathers the subfield values.
        fDocument.AddSubFieldBreak(i > 1);
        if (detailHidden)
            continue;
        if (!inMeasureOnly)
            fOutput->StartRow(1);
        for (int32_t c = 0; c < fDocument.CountColumns(); ++c) {
            VQRDocument_Column* column = fDocument.GetColumn(c);
            if (column->hidden)
                continue;
            const bool blank = column->value == nullptr || (i > 1 && !column->IsSubfield());
            VValueSingle* value = blank ? nullptr : column->value.get();
            if (inMeasureOnly)
                _AdjustAutoWidthForCell(column, value);
            else
                _PrintCell(column, value);
        }
        if (inMeasureOnly)
            continue;
        if (fCurrentRecord != 1 &&
            fOutput->IsEndOfPage(int16_t(fDocument.GetHeaderHeight(false) + fOutput->GetRowHeight()))) {
            fOutput->EndPage();
            if (!_StartPageAndOutputHeader())
                return;
        }
        fOutput->EndRow();
    }
}

// Goes through the sorts from the most significant and answers with the break level of the first
// whose column changed. With -1 _PrintBreaks prints nothing and merely adds the record to the
// running values.
int32_t VQROutputGenerator_ListReport::_FindMostSignificantBreak() const
{
    const std::vector<int16_t>& sorts = fDocument.GetSorts();
    for (int32_t s = 0; s < int32_t(sorts.size()); ++s) {
        const VQRDocument_Column* column = fDocument.GetColumn(QRGen_Abs(sorts[size_t(s)]) - 1);
        if (column != nullptr && column->changed)
            return fDocument.Sort2Break(s);
    }
    return -1;
}

// Handles levels 0 up to the number of sorts, the last being the grand total. Those up to inLevel
// are printed or measured and then reset, and after that the new record is added to each level.
// With two sorts and inLevel 1, levels 0 and 1 close and restart while level 2 keeps growing.
void VQROutputGenerator_ListReport::_PrintBreaks(int32_t inLevel, bool inMeasureOnly)
{
    // Nothing returns between here and the end, where the record number is put back. An early
    // return would leave _OutputRecord with record 0.
    const int32_t saved = fCurrentRecord;
    fCurrentRecord = 0;
    const int32_t levels = int32_t(fDocument.GetSorts().size());
    for (int32_t l = 0; l <= levels; ++l) {
        if (l <= inLevel) {
            if (fDocument.CanPrintBreak(l)) {
                VString title;
                if (l < levels) {
                    const int16_t entry = fDocument.GetSort(fDocument.Break2Sort(l));
                    const VQRDocument_Column* column = fDocument.GetColumn(QRGen_Abs(entry) - 1);
                    // The title shows the group that has just ended. The current value already
                    // belongs to the next record, so the previous one is formatted.
                    if (column != nullptr && column->previousValue != nullptr) {
                        VString format;
                        column->GetFormat(format);
                        FormatString(column->previousValue.get(), format, title, fLanguageContext);
                    }
                }
                if (inMeasureOnly)
                    _AdjustAutoWidthForBreak(l, title);
                else
                    _PrintBreak(l, title);
                for (int32_t c = 0; c < fDocument.CountColumns(); ++c)
                    fDocument.GetColumn(c)->ResetValueBreaks(l);
            } else if (!inMeasureOnly) {
                // A break that is not printed still leaves its space.
                for (int32_t c = fDocument.CountColumns(); c-- > 0;) {
                    const int16_t space = fDocument.GetColumn(c)->GetBreakExtraSpace(l + 1);
                    if (space > 0)
                        fOutput->Advance(space);
                }
            }
        }
        // Runs for each level, printed or not, and after the reset; added earlier, the new record
        // would be counted in the group it has just closed.
        for (int32_t c = 0; c < fDocument.CountColumns(); ++c)
            fDocument.GetColumn(c)->AddBreakValue(l, false);
    }
    fCurrentRecord = saved;
}

void VQROutputGenerator_ListReport::_PrintBreak(int32_t inLevel, const VString& inTitle)
{
    const int16_t kind = int16_t(inLevel + 2);
    fOutput->StartRow(kind);
    for (int32_t c = 0; c < fDocument.CountColumns(); ++c) {
        VQRDocument_Column* column = fDocument.GetColumn(c);
        if (column->hidden)
            continue;
        VQRValueList values;
        column->GetBreakValues(&fDocument, inLevel, inTitle, values);
        fOutput->AddRowCol(values, column, kind, false);
    }
    // As with detail rows, the page is changed between filling the row and ending it. If no new
    // page starts, the row is left unended.
    if (fOutput->IsEndOfPage(int16_t(fDocument.GetHeaderHeight(false) + fOutput->GetRowHeight()))) {
        fOutput->EndPage();
        if (!_StartPageAndOutputHeader())
            return;
    }
    fOutput->EndRow();
}

void VQROutputGenerator_ListReport::_PrintCell(VQRDocument_Column* inColumn, VValueSingle* inValue)
{
    // An output that keeps its values gets a copy; the others borrow the
    // column's value for the call, taken back from the list after it.
    VQRValueList& values = fCellValues;
    values.clear();
    const bool lend = inValue != nullptr && !fOutput->KeepsRowValues();
    // The list owns its elements, so a lent value is for a moment owned by both the column and the
    // list. Nothing may clear the list before takeBack has released it.
    if (inValue != nullptr)
        values.emplace_back(lend ? inValue : inValue->Clone());
    struct TakeBack {
        VQRValueList& fValues;
        const VValueSingle* fLent;
        ~TakeBack()
        {
            if (fLent == nullptr)
                return;
            // Matches by address and releases without deleting; clearing the list first would
            // destroy a value the column still owns. As a destructor this also runs if AddRowCol
            // throws. For a cloned value fLent is null and the copy stays until the next cell.
            for (auto& value : fValues)
                if (value.get() == fLent)
                    (void)value.release();
            fValues.clear();
        }
    } takeBack{values, lend ? inValue : nullptr};
    // Only a sorted column hides a value repeated from the row before: the
    // others keep no last value.
    bool repeat = false;
    if (inValue != nullptr && !inColumn->repeatValues && inColumn->sorted) {
        auto found = fLastValues.find(inColumn);
        // A value is hidden when its column did not change and it equals the last one kept: Paris,
        // Paris, Rome prints as Paris, blank, Rome. A column marked as changed shows its value
        // again even if it is equal.
        if (found != fLastValues.end() && found->second != nullptr && !inColumn->changed &&
            found->second->EqualToSameKind(*inValue)) {
            repeat = true;
        } else {
            // A copy is kept because the column's own value is replaced as later records are
            // loaded.
            fLastValues[inColumn].reset(inValue->Clone());
        }
    }
    fOutput->AddRowCol(values, inColumn, 1, repeat);
}

void VQROutputGenerator_ListReport::_DoAddHeaderContent()
{
    for (int32_t c = 0; c < fDocument.CountColumns(); ++c) {
        VQRDocument_Column* column = fDocument.GetColumn(c);
        if (column->hidden)
            continue;
        // The output gets a pointer to this local copy, not to the column's own title. Row -1 is
        // the header, as in the measuring pass.
        VString title = column->title;
        fOutput->AddHeaderCol(&title, column, -1, 1, 1);
    }
}
