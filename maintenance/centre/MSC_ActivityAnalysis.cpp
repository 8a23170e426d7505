// The activity analysis page of the centre: the parse of a journal in a
// task of its own, its operations added to the list in batches at the
// page's timer ticks, the export of a journal as text, and the buttons that
// start and stop them.
#include <string>

#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "values/calling/VLanguageFileDialog.h"

namespace ovak {

namespace {

// Runs the parse or the export of a journal in a background task and lets the page's timer collect
// the results. A start stores the task, shows the progress bar and starts the timer; each tick
// fetches the operations parsed since, appends them to the list columns and checks whether the
// task is done. A non-null fParseTask or fExportTask marks work that is running or not yet
// collected, and the buttons use it to choose between start and stop. A parse that ends well
// leaves its journal's path in fLastParsedPath, which the export needs.
const char* const kTextColumns[] = {"Bkp_Operation", "Bkp_Action", "Bkp_Table",  "Bkp_PKBlob", "Bkp_Date",
                                    "Bkp_Hour",      "Bkp_User",   "Bkp_Values", "Bkp_Records"};
// The order matters: AddJournalOperationsToList fills these columns by index.
const char* const kNumberColumns[] = {"LB_Backup", "Bkp_Process", "Bkp_Size"};
const char* const kThermo = "BAK_C_the_ThermoLog";
// 100 * 1024 * 1024 bytes. The test on leaving is "greater than", so a journal of exactly this
// size raises no question.
constexpr int64_t kLargeJournal = 104857600;

// Pads with zeros, so year 2024, month 3, day 7 gives "2024-03-07". The numbers are not checked as
// a date.
VString DateText(const VParsedJournalOp& inOp)
{
    char text[32];   // room for any three 16-bit numbers
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(inOp.fYear), int(inOp.fMonth), int(inOp.fDay));
    return VString(text);
}

// Accepts null. The wait for the task's end is bounded, so the page is not held up without limit.
void KillTask(VTask* inTask)
{
    if (inTask == nullptr)
        return;
    inTask->Kill();
    (void)inTask->WaitForDeath(350);
}

}   // namespace

// Stops both tasks while the indicator and the other members still exist.
MSC_ActivityAnalysis::~MSC_ActivityAnalysis()
{
    _StopParse();
    _StopExport();
}

// Prefers the host's database. Without a host it takes the structure's database and, if its data
// file is closed and a known one exists on disk, opens that first. May return null.
CDB8ZBase* MSC_ActivityAnalysis::_LoadDatabase()
{
    if (fHost != nullptr)
        return fHost->GetDB8ZBase();
    CDB8ZBase* base = _GetStructureBase();
    if (base != nullptr && !base->IsDataFileOpen() && fData && fData->Exists()) {
        // A failed open is not reported to the caller: the database is returned all the same, and
        // fOwnDataOpened stays false to tell that this page opened nothing.
        StErrorDrop silence;
        fOwnDataOpened = base->OpenDataFile(fData->GetPath().GetPath(), false) == VE_OK;
    }
    return base;
}

// The caller owns the new file object and must adopt it, as _StartAnalyzing does. Null means no
// database, no journal or an empty path.
VFile* MSC_ActivityAnalysis::_RetainCurrentJournal()
{
    CDB8ZBase* base = _LoadDatabase();
    if (base == nullptr || !base->HasJournal())
        return nullptr;
    const VString path = base->GetJournalPath();
    return path.IsEmpty() ? nullptr : new VFile(VFilePath(path));
}

void MSC_ActivityAnalysis::_ResizeJournalDataSources() { ClearJournalList(fDialog, "Bkp_PKBlob", true); }

void MSC_ActivityAnalysis::DoDialogLoaded(V8ZDialog* inDialog)
{
    MSC_Verify::DoDialogLoaded(inDialog);
    fOperationsShown = 0;
    _ResizeJournalDataSources();
}

void MSC_ActivityAnalysis::DoDialogWillShow(V8ZDialog* inDialog)
{
    // _StartAnalyzing also returns true when there is no journal to parse, so the task itself has
    // to be tested before the page shows progress.
    if (!_StartAnalyzing(nullptr) || !fParseTask)
        return;
    inDialog->SetReal(VString(kThermo), 0, false);
    inDialog->SetVisible(VString(kThermo), false, true);
    inDialog->SetEnabled(VString("BAK_C_b_Browse"), false, false);
    inDialog->SetEnabled(VString("BAK_C_b_ExportLog"), false, false);
    inDialog->StartTimer(15, 0);
}

// A null inJournal means the database's current journal. Returns false only when the task cannot
// run; finding no journal counts as success and leaves everything as it was, so callers that pass
// null must also look at fParseTask.
bool MSC_ActivityAnalysis::_StartAnalyzing(VFile* inJournal)
{
    VRefPtr<VFile> journal(inJournal);
    if (!journal)
        journal = AdoptRef(_RetainCurrentJournal());
    if (!journal)
        return true;
    // The old parse goes before the counters and columns are reset, otherwise its rows could mix
    // with those of the new journal.
    _StopParse();
    fRowsAdded = 0;
    fOperationsShown = 0;
    _ResizeJournalDataSources();
    fIndicator = AdoptRef(new VProgressIndicator());
    VRefPtr<VParseJournalTask> task(new VParseJournalTask(journal.Get(), _LoadDatabase(), fIndicator.Get()), false);
    if (!task->Run())
        return false;
    // Stored only once the task runs, so a failed start never looks like a parse in progress.
    fParseTask = task;
    return true;
}

// Refuses a second export while fExportTask is set; the last timer step or _StopExport clears it.
bool MSC_ActivityAnalysis::_ExportJournalToTextFile(VFile* inJournal, VFile* inDestination)
{
    if (fExportTask)
        return false;
    fIndicator = AdoptRef(new VProgressIndicator());
    VRefPtr<VExportJournalTask> task(
        new VExportJournalTask(inJournal, inDestination, _LoadDatabase(), fIndicator.Get()), false);
    if (!task->Run())
        return false;
    fExportTask = task;
    return true;
}

// Appends to what the list already shows: it reads each column's array, adds one value per
// operation and writes the arrays back. Every column gets a value for each operation, which keeps
// the rows aligned.
void AddJournalOperationsToList(V8ZDialog* inDialog, const std::vector<VRefPtr<VParsedJournalOp>>& inOperations,
                                const char* inPrimaryKeyColumn, bool inWithRecords)
{
    if (inDialog == nullptr)
        return;
    // The positions match texts[0] to texts[8] below. Bkp_Records must stay last, because a list
    // without it is handled by using 8 columns in place of 9.
    const char* const textColumns[] = {"Bkp_Operation", "Bkp_Action", "Bkp_Table",  inPrimaryKeyColumn, "Bkp_Date",
                                       "Bkp_Hour",      "Bkp_User",   "Bkp_Values", "Bkp_Records"};
    const size_t textCount = inWithRecords ? std::size(textColumns) : std::size(textColumns) - 1;
    std::vector<std::vector<VString>> texts(textCount);
    std::vector<std::vector<double>> numbers(std::size(kNumberColumns));
    for (size_t c = 0; c < texts.size(); ++c)
        (void)inDialog->GetTextArray(VString(textColumns[c]), texts[c]);
    for (size_t c = 0; c < numbers.size(); ++c)
        (void)inDialog->GetNumberArray(VString(kNumberColumns[c]), numbers[c]);
    for (const VRefPtr<VParsedJournalOp>& op : inOperations) {
        texts[0].push_back(op->fOperation);
        texts[1].push_back(op->fAction);
        texts[2].push_back(op->fTable);
        texts[3].push_back(op->fPrimaryKey);
        texts[4].push_back(DateText(*op));
        texts[5].push_back(op->fTime);
        texts[6].push_back(op->fUser);
        texts[7].push_back(op->fValues);
        if (inWithRecords)
            texts[8].push_back(op->fRecords);
        // LB_Backup takes a 0 for each row only to grow in step with the other columns.
        numbers[0].push_back(0);
        numbers[1].push_back(double(op->fProcess));
        numbers[2].push_back(double(op->fSize));
    }
    for (size_t c = 0; c < texts.size(); ++c)
        inDialog->SetTextArray(VString(textColumns[c]), texts[c]);
    for (size_t c = 0; c < numbers.size(); ++c)
        inDialog->SetNumberArray(VString(kNumberColumns[c]), numbers[c]);
}

// Empties the same columns that AddJournalOperationsToList fills, so both must be called with the
// same key column name and records flag.
void ClearJournalList(V8ZDialog* inDialog, const char* inPrimaryKeyColumn, bool inWithRecords)
{
    if (inDialog == nullptr)
        return;
    for (const char* name : kTextColumns) {
        // Bkp_PKBlob only marks the place of the key column; the name the caller gives replaces
        // it.
        const bool pk = std::string(name) == "Bkp_PKBlob";
        if (!inWithRecords && std::string(name) == "Bkp_Records")
            continue;
        inDialog->SetTextArray(VString(pk ? inPrimaryKeyColumn : name), {});
    }
    for (const char* name : kNumberColumns)
        inDialog->SetNumberArray(VString(name), {});
}

void MSC_ActivityAnalysis::_AddOperationsToList(const std::vector<VRefPtr<VParsedJournalOp>>& inOperations,
                                                int64_t inCount, const char* inProgressVariable)
{
    if (fDialog == nullptr)
        return;
    AddJournalOperationsToList(fDialog, inOperations, "Bkp_PKBlob", true);
    fRowsAdded += int64_t(inOperations.size());
    fOperationsShown = fRowsAdded;
    // A count of zero leaves the progress alone and avoids a division by zero. With 200 rows
    // shown, a batch of 50 and a count of 1000, the bar gets 250 * 100 / 1000 = 25.
    if (inCount > 0) {
        fProgress = int32_t(fRowsAdded * 100 / inCount);
        fDialog->SetReal(VString(inProgressVariable), double(fProgress), false);
    }
}

// Returns true when there is nothing more to wait for, which makes DoDialogTimer stop the timer
// and release the tasks. An export is looked at before a parse.
bool MSC_ActivityAnalysis::_TimerStep(const char* inProgressBar)
{
    if (fExportTask) {
        fDialog->SetReal(VString(inProgressBar), double(fProgress), false);
        return fExportTask->IsDone();
    }
    if (!fParseTask)
        return true;
    // The state is read before the operations are fetched. A task that ends between the two is
    // seen as done only at the next tick, so its last operations are still collected.
    const VError err = fParseTask->GetError();
    const bool done = fParseTask->IsDone();
    std::vector<VRefPtr<VParsedJournalOp>> operations;
    int64_t count = 0;
    fParseTask->GetOperations(operations, count);
    // Until the first rows arrive, each tick empties the columns again.
    if (fOperationsShown == 0 && fRowsAdded == 0)
        _ResizeJournalDataSources();
    _AddOperationsToList(operations, count, inProgressBar);
    // A failed parse ends here with the rows it delivered still shown, but without changing
    // fLastParsedPath.
    if (done && err != VE_OK)
        return true;
    // A finished task may still have rows to hand over, so the timer goes on until the count is
    // reached to within one: for a count of 1000, 999 rows end the work and 998 wait for another
    // tick.
    if (done && fRowsAdded >= count - 1) {
        fParseTask->GetParsedJournalPath(fLastParsedPath);
        return true;
    }
    return false;
}

void MSC_ActivityAnalysis::DoDialogTimer(V8ZDialog* inDialog)
{
    if (!fParseTask && !fExportTask) {
        inDialog->StopTimer();
        return;
    }
    // Work is running but the bar is hidden, so the page is put into its busy state here.
    if (!inDialog->GetVisible(VString(kThermo), false)) {
        inDialog->SetReal(VString(kThermo), double(fProgress), false);
        inDialog->SetVisible(VString(kThermo), false, true);
        inDialog->SetEnabled(VString("BAK_C_b_Browse"), false, false);
        inDialog->SetEnabled(VString("BAK_C_b_ExportLog"), false, false);
    }
    if (!_TimerStep(kThermo))
        return;
    inDialog->StopTimer();
    inDialog->SetVisible(VString(kThermo), false, false);
    for (const char* button : {"BAK_C_b_Analyse", "BAK_C_b_Browse", "BAK_C_b_ExportLog"})
        inDialog->SetEnabled(VString(button), false, true);
    // Needed for the next start: a task left here would make the export refuse to run and turn a
    // click on Browse or Analyse into a stop.
    fParseTask = nullptr;
    fExportTask = nullptr;
}

// Asks through the indicator first and kills afterwards, so the request is already set when the
// task is told to end. Does nothing without a parse.
void MSC_ActivityAnalysis::_StopParse()
{
    if (!fParseTask)
        return;
    fStop = true;
    if (fIndicator)
        (void)fIndicator->ExchangeStopRequest(1);
    KillTask(fParseTask.Get());
    fParseTask = nullptr;
}

void MSC_ActivityAnalysis::_StopExport()
{
    if (!fExportTask)
        return;
    fStop = true;
    if (fIndicator)
        (void)fIndicator->ExchangeStopRequest(1);
    KillTask(fExportTask.Get());
    fExportTask = nullptr;
}

void MSC_ActivityAnalysis::_CancelAsynchActivities()
{
    if (fDialog != nullptr)
        fDialog->StopTimer();
    _StopParse();
    _StopExport();
}

// Each of the three buttons both starts its work and, while that work runs, stops it. Any other
// action is taken as leaving the page and goes on to the base class.
void MSC_ActivityAnalysis::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction)
{
    // Leaves enabled only the button that can stop the parse: true keeps Analyse and disables
    // Browse, false does the reverse.
    auto started = [&](bool inAnalyseEnabled) {
        inDialog->SetReal(VString(kThermo), 0, false);
        inDialog->SetVisible(VString(kThermo), false, true);
        inDialog->SetEnabled(VString("BAK_C_b_Browse"), false, !inAnalyseEnabled);
        inDialog->SetEnabled(VString("BAK_C_b_ExportLog"), false, false);
        inDialog->SetEnabled(VString("BAK_C_b_Analyse"), false, inAnalyseEnabled);
        inDialog->StartTimer(15, 0);
    };
    if (inAction.EqualToString(VString("BAK_C_b_ExportLog"), true)) {
        fStop = false;
        if (fExportTask) {
            _StopExport();
            return;
        }
        // Only a parse that ended without error sets this path, so there is nothing to export
        // before that.
        if (_LoadDatabase() == nullptr || fLastParsedPath.IsEmpty())
            return;
        VLanguageFileDialogRequest request;
        request.fSave = true;
        request.fFileKind = VString("public.plain-text");
        request.fOptions = 0x01 | 0x40;
        VFilePath chosen;
        if (!RunLanguageFileDialog(request, chosen))
            return;
        // The export works from the journal file, not from the rows in the list.
        VRefPtr<VFile> journal = AdoptRef(new VFile(VFilePath(fLastParsedPath)));
        VRefPtr<VFile> destination = AdoptRef(new VFile(chosen));
        if (_ExportJournalToTextFile(journal.Get(), destination.Get())) {
            inDialog->SetReal(VString(kThermo), 0, false);
            inDialog->SetVisible(VString(kThermo), false, true);
            inDialog->SetEnabled(VString("BAK_C_b_Browse"), false, false);
            inDialog->SetEnabled(VString("BAK_C_b_Analyse"), false, false);
            inDialog->SetEnabled(VString("BAK_C_b_ExportLog"), false, true);
            inDialog->StartTimer(15, 0);
        }
        return;
    }
    if (inAction.EqualToString(VString("BAK_C_b_Browse"), true)) {
        fStop = false;
        if (fParseTask) {
            _StopParse();
            return;
        }
        VLanguageFileDialogRequest request;
        request.fFileKind = VString("com.8z.8z.journalFile");
        VFilePath chosen;
        if (!RunLanguageFileDialog(request, chosen))
            return;
        VRefPtr<VFile> journal = AdoptRef(new VFile(chosen));
        // Kept for the question asked on leaving the page. A size that cannot be read counts as 0
        // and raises none.
        if (journal->GetSize(fBrowsedSize) != VE_OK)
            fBrowsedSize = 0;
        if (_StartAnalyzing(journal.Get()))
            started(false);
        return;
    }
    if (inAction.EqualToString(VString("BAK_C_b_Analyse"), true)) {
        fStop = false;
        if (fParseTask) {
            _StopParse();
            // After this stop the export has no journal until another parse completes.
            fLastParsedPath.Clear();
            return;
        }
        if (_StartAnalyzing(nullptr) && fParseTask)
            started(true);
        return;
    }
    // Leaving the page: a large browsed journal is only left when the user
    // agrees.
    if (fBrowsedSize > kLargeJournal &&
        !opening_Confirm(msc_Localized("MSC_LeaveJournalAnalyse", "Leave the analysis of this journal?"))) {
        // The user stays, so this page's button is set again, and the timer and a running parse go
        // on untouched.
        _SetButton(kMSC_ActivityAnalysis);
        return;
    }
    inDialog->StopTimer();
    MSC_Verify::DoUserAction(inDialog, inObject, inAction);
}

}   // namespace ovak
