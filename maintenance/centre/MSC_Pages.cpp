// The centre's pages with behaviour of their own: the information page's
// backup marker, the compact, encrypt and repair pages that restart into
// the centre on an open database, the repair page's scan result and the
// user's choices, and the rollback a restarted centre runs.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "maintenance/VBackupDatabase.h"
#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VBackupPref.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "maintenance/detail/VBackupRestore.h"
#include "maintenance/VDataTools.h"
#include "maintenance/VBackupRun.h"
#include "maintenance/detail/VRollback.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

namespace {

// Compares the action with the listed names one by one and stops at the first match. The lists
// hold form object names, so an odd spelling such as "b_encrypData" has to stay exactly as the
// form sends it, or the button would no longer be recognised.
bool IsOneOf(const VString& inAction, std::initializer_list<const char*> inNames)
{
    for (const char* name : inNames)
        if (inAction.EqualToString(VString(name), true))
            return true;
    return false;
}

}   // namespace

void MSC_Information::DoDialogWillShow(V8ZDialog* inDialog)
{
    // The shared preparation runs first; only bit 8 of the tags is changed afterwards and the
    // other bits are kept. With tags 5 and a last backup error the value becomes 13; once the
    // error is gone, 13 goes back to 5.
    MSC_Verify::DoDialogWillShow(inDialog);
    int32_t tags = inDialog->GetLong(VString("DT_ToolbarTags"));
    tags = xBackupGetLastError() != 0 ? (tags | 8) : (tags & ~8);
    inDialog->SetLong(VString("DT_ToolbarTags"), tags);
}

namespace {

// Runs a compaction, repair or encryption of the centre's files; the log
// and the outcome go to the page.
VError RunCompaction(MSC_Verify& ioPage, VFile* inStructure, VFile* inData, int32_t inOptions,
                     VDBLanguageContext* inContext, const VString& inArchive, VCompactRequest* ioRequest,
                     VString& outLog)
{
    // A caller with nothing special to ask passes null and gets this local request. The encrypt
    // page passes its own, with the key fields already filled in, and this function adds the paths
    // and options without touching those fields.
    VCompactRequest own;
    VCompactRequest& request = ioRequest != nullptr ? *ioRequest : own;
    request.fStructurePath = inStructure != nullptr ? inStructure->GetPath().GetPath() : VString();
    request.fDataPath = inData != nullptr ? inData->GetPath().GetPath() : VString();
    request.fArchivePath = inArchive;
    // An empty archive path is flagged as absent, so a page whose "DT_ArchiveFolder" is empty
    // passes both an empty string and this flag.
    request.fArchivePathIsNull = inArchive.IsEmpty();
    // The time-stamped log option is added to whatever the page asked for, so callers pass just
    // the options of their own operation, 0 included.
    request.fOptions = inOptions | kDataTools_TimeStampedLog;
    request.fFromCentre = true;
    request.fContext = inContext;
    const VError err = CompactDatabase(request);
    // The log path is a result of the run: it is copied after CompactDatabase returns, whether or
    // not that succeeded, so that the page can show the log of a failure too.
    outLog = request.fLogPath;
    (void)ioPage;
    return err;
}

}   // namespace

bool MSC_Compact::_IsPageOperation(const VString& inAction) const
{
    return IsOneOf(inAction, {"DT_CompactDataFileBasic", "DT_CompactDataFileAdvanced", "DT_CompactStructureFileBasic",
                              "DT_CompactStructureFileAdvanced"});
}

// Runs on closed files. With an open host database _AskPageOperation restarts the application
// instead, and _RunLaunchOperation arrives here after the restart.
void MSC_Compact::_RunPageOperation(const VString& inAction)
{
    VString log;
    // Only the structure or data distinction counts here. The Basic and Advanced actions of the
    // same file lead to the same call, and a data file compaction passes 0 as its options.
    const bool structure = IsOneOf(inAction, {"DT_CompactStructureFileBasic", "DT_CompactStructureFileAdvanced"});
    const VError err = RunCompaction(*this, fStructure.Get(), fData.Get(), structure ? kDataTools_StructureOnly : 0,
                                     _GetToolsContext(), _GetText("DT_ArchiveFolder"), nullptr, log);
    _ShowOutcome(err, log);
}

// The order matters: the base class fills in the page's information first, then an operation
// carried over by a restart runs, because its outcome is written into the same dialog.
void MSC_Compact::DoDialogWillShow(V8ZDialog* inDialog)
{
    MSC_Verify::DoDialogWillShow(inDialog);
    _RunLaunchOperation();
}

void MSC_Compact::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction)
{
    // True means the action belonged to this page and was dealt with, even if the user refused the
    // restart. Everything else, such as the page buttons, goes on to the base class.
    if (!_AskPageOperation(inAction))
        MSC_Verify::DoUserAction(inDialog, inObject, inAction);
}

bool MSC_Encrypt::_IsPageOperation(const VString& inAction) const
{
    return IsOneOf(inAction, {"b_encrypData", "b_password", "b_decryptData"});
}

// The phrases typed in the form decide what the request asks for. They travel through local
// strings into the request, and each holder is cleared as soon as the next one has taken over.
void MSC_Encrypt::_RunPageOperation(const VString& inAction)
{
    VCompactRequest request;
    VString current, next;
    (void)fDialog->GetString(VString("DT_PassPhrase"), current);
    (void)fDialog->GetString(VString("DT_NewPassPhrase"), next);
    // The form fields are emptied before the run starts, so the phrases do not stay on the page
    // during a long operation or after a failed one.
    fDialog->SetString(VString("DT_PassPhrase"), VString(), true);
    fDialog->SetString(VString("DT_NewPassPhrase"), VString(), true);
    request.fHasEncryptionKey = !current.IsEmpty();
    request.fEncryptionKey = current;
    request.fDecrypt = inAction.EqualToString(VString("b_decryptData"), true);
    // A new key is never announced for a decryption. With "b_decryptData" and a filled new phrase,
    // fHasNewKey is false although fNewKey still carries the text, so the flag has to be tested
    // and not the string.
    request.fHasNewKey = !request.fDecrypt && !next.IsEmpty();
    request.fNewKey = next;
    // The request has its values by now, so the local copies are cleared before the run and not at
    // the end of the method.
    current.Clear();
    next.Clear();
    VString log;
    const VError err = RunCompaction(*this, fStructure.Get(), fData.Get(), kDataTools_EncryptionMode,
                                     _GetToolsContext(), _GetText("DT_ArchiveFolder"), &request, log);
    // The request is needed until RunCompaction returns, hence the clearing here. The outcome
    // below uses nothing but the error and the log path.
    request.fEncryptionKey.Clear();
    request.fNewKey.Clear();
    _ShowOutcome(err, log);
}

void MSC_Encrypt::DoDialogWillShow(V8ZDialog* inDialog)
{
    MSC_Verify::DoDialogWillShow(inDialog);
    _RunLaunchOperation();
}

void MSC_Encrypt::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction)
{
    if (!_AskPageOperation(inAction))
        MSC_Verify::DoUserAction(inDialog, inObject, inAction);
}

// ---------------------------------------------------------------------------
// Repair

namespace {

// The arrays that DoDialogLoaded empties on the form. An array that SetScanResult fills should be
// listed here or in the number list, so that the page begins without rows.
const char* const kRepairTextArrays[] = {"DT_X_TagTableNames", "DT_W_TagXMLRecords", "DT_W_TagTableNames"};
const char* const kRepairNumberArrays[] = {"DT_X_TagTableIDs",       "DT_W_TagExpectedRecords", "DT_W_TagFoundRecords",
                                           "DT_W_TagPercentRecords", "DT_X_TagRecoverRecords",  "DT_W_TagTableIDs"};

// Reads a number whichever width the bag stored it in: the 64-bit form is tried first, then the
// 32-bit one. A key that is missing in both forms gives 0, which the callers treat as no records
// or no table.
int64_t BagNumber(const VValueBag& inBag, const char* inKey)
{
    int64_t value = 0;
    if (!inBag.GetLong8(StPackedDictionaryKey(inKey), value)) {
        int32_t small = 0;
        if (inBag.GetLong(StPackedDictionaryKey(inKey), small))
            value = small;
    }
    return value;
}

}   // namespace

MSC_Repair::~MSC_Repair()
{
    // While a job runs, the recover information may still be in use by it, so the page leaves it
    // alone. After a normal close the pointer is already null and this delete does nothing.
    if (!fJobRunning)
        delete fRecoverInfo;
}

void MSC_Repair::DoDialogLoaded(V8ZDialog* inDialog)
{
    MSC_Verify::DoDialogLoaded(inDialog);
    for (const char* name : kRepairTextArrays)
        inDialog->SetTextArray(VString(name), {});
    for (const char* name : kRepairNumberArrays)
        inDialog->SetNumberArray(VString(name), {});
}

void MSC_Repair::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction)
{
    if (!_AskPageOperation(inAction))
        MSC_Verify::DoUserAction(inDialog, inObject, inAction);
}

bool MSC_Repair::_IsPageOperation(const VString& inAction) const
{
    return IsOneOf(inAction, {"DT_RepairData", "DT_RepairStructure", "DT_ScanData"});
}

void MSC_Repair::_RunPageOperation(const VString& inAction)
{
    // A scan shows the datatables here; a repair by records recovers those
    // left ticked (every table without a scan).
    const int32_t options = inAction.EqualToString(VString("DT_RepairStructure"), true)
                                ? kDataTools_Repair | kDataTools_StructureOnly
                            : inAction.EqualToString(VString("DT_ScanData"), true)
                                ? kDataTools_Repair | kDataTools_RepairByRecords | kDataTools_Scan
                                : kDataTools_Repair | kDataTools_RepairByRecords;
    VString log;
    const VError err = RunCompaction(*this, fStructure.Get(), fData.Get(), options, _GetToolsContext(),
                                     _GetText("DT_ArchiveFolder"), nullptr, log);
    _ShowOutcome(err, log);
}

void MSC_Repair::DoDialogWillShow(V8ZDialog* inDialog)
{
    MSC_Verify::DoDialogWillShow(inDialog);
    _RunLaunchOperation();
}

void MSC_Repair::DoDialogWillClose(V8ZDialog* inDialog)
{
    // Same ownership rule as in the destructor. The pointer is reset in both cases, otherwise the
    // destructor would delete the object a second time.
    if (!fJobRunning)
        delete fRecoverInfo;
    fRecoverInfo = nullptr;
    fDatatables = nullptr;
    MSC_Verify::DoDialogWillClose(inDialog);
}

// Turns a scan's bag into parallel form arrays, one row per datatable that holds records, and
// keeps the same datatables in fDatatables. GetScanResult later needs that list to turn a position
// back into a datatable number.
void MSC_Repair::SetScanResult(const VValueBag& inScanResult, CDB8ZBase* inBase)
{
    // A fresh list is made even when there is no dialog, so that datatables of an earlier scan
    // cannot be matched with the rows of this one.
    fDatatables = AdoptRef(new VBagArray());
    if (fDialog == nullptr)
        return;
    std::vector<VString> names, xml;
    std::vector<double> ids, expected, found, percent, recover;
    const VBagArray* datatables = inScanResult.GetElements(StPackedDictionaryKey("datatable"));
    const VBagArray* missing = inScanResult.GetElements(StPackedDictionaryKey("missing_datatable"));
    for (VIndex i = 1; datatables != nullptr && i <= datatables->GetCount(); ++i) {
        VValueBag* datatable = datatables->GetNth(i);
        const int64_t records = BagNumber(*datatable, "records_count");
        // Datatables without records get no row. This also keeps the division below away from
        // zero. The kept list and the arrays are extended together, so position 1 in fDatatables
        // belongs to the first row.
        if (records <= 0)
            continue;
        (void)fDatatables->AddTail(datatable);
        VString name;
        (void)datatable->GetString(StPackedDictionaryKey("table_name"), name);
        const int64_t table = BagNumber(*datatable, "table_num");
        names.push_back(name);
        ids.push_back(double(table));
        expected.push_back(double(records));
        found.push_back(double(records));
        // Found equals expected in these rows, so the result is 10000 whatever the count: 250
        // records give 2500000 / 250 = 10000.
        percent.push_back(double(records) * 10000 / double(records));
        // A datatable whose table number is 0 has no known table to go to, so its row starts
        // unticked. All other rows start ticked.
        recover.push_back(table != 0 ? 1 : 0);
        VString text;
        const int64_t number = BagNumber(*datatable, "datatable_num");
        // Looks for the missing entry with the same datatable number and stores its XML text.
        // Without a match the text stays empty but is still pushed, which keeps this array as long
        // as the others.
        for (VIndex m = 1; missing != nullptr && m <= missing->GetCount(); ++m) {
            if (BagNumber(*missing->GetNth(m), "datatable_num") == number) {
                std::string dump;
                missing->GetNth(m)->DumpXML(dump, VString("foundrecords"), false);
                text = VString(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + dump).c_str());
                break;
            }
        }
        xml.push_back(text);
    }
    fDialog->SetTextArray(VString("DT_X_TagTableNames"), names);
    fDialog->SetNumberArray(VString("DT_X_TagTableIDs"), ids);
    fDialog->SetNumberArray(VString("DT_W_TagExpectedRecords"), expected);
    fDialog->SetTextArray(VString("DT_W_TagXMLRecords"), xml);
    fDialog->SetNumberArray(VString("DT_W_TagFoundRecords"), found);
    fDialog->SetNumberArray(VString("DT_W_TagPercentRecords"), percent);
    fDialog->SetNumberArray(VString("DT_X_TagRecoverRecords"), recover);
    // The table list gives the user the structure's tables to assign datatables to. It is filled
    // only if the scan listed at least one datatable and a base is at hand; otherwise the emptied
    // arrays stay.
    if (datatables != nullptr && datatables->GetCount() > 0 && inBase != nullptr) {
        std::vector<VString> tableNames;
        std::vector<double> tableIDs;
        // Table numbers start at 1 and can have gaps. A table that cannot be retained is skipped,
        // and the number is stored beside the name because the row no longer equals it: tables 1
        // and 3 give rows 1 and 2.
        for (int16_t t = 1; t <= inBase->CountTables(); ++t) {
            VRefPtr<CDB8ZTable> table = AdoptRef(inBase->RetainTable(t));
            if (!table)
                continue;
            tableNames.push_back(table->GetName());
            tableIDs.push_back(t);
        }
        fDialog->SetTextArray(VString("DT_W_TagTableNames"), tableNames);
        fDialog->SetNumberArray(VString("DT_W_TagTableIDs"), tableIDs);
    }
}

// Reads the user's choices back from the form and adds one "matching_datatable" element per row.
// The three arrays may differ in length; a row beyond the end of the tick or order array counts as
// unticked or without position.
void MSC_Repair::GetScanResult(VValueBag& ioResult) const
{
    if (fDialog == nullptr)
        return;
    std::vector<double> ids, recover, order;
    (void)fDialog->GetNumberArray(VString("DT_X_TagTableIDs"), ids);
    (void)fDialog->GetNumberArray(VString("DT_X_TagRecoverRecords"), recover);
    (void)fDialog->GetNumberArray(VString("DT_X_TagTableOrder"), order);
    for (size_t i = 0; i < ids.size(); ++i) {
        VRefPtr<VValueBag> match = AdoptRef(new VValueBag());
        // An unticked row is still written, with table number -1, so the number of elements equals
        // the number of rows.
        const bool recovered = i < recover.size() && recover[i] > 0;
        (void)match->SetLong(StPackedDictionaryKey("table_num"), recovered ? int32_t(ids[i]) : -1);
        // A position outside the kept datatables names none: the row
        // then matches datatable 0, which the repair skips.
        int64_t datatable = 0;
        // Positions are 1-based like the bag array. Suppose three datatables were kept: an order
        // value of 2 takes the number of the second one, while 0 or 4 leaves datatable 0.
        const VIndex position = i < order.size() ? VIndex(order[i]) : 0;
        if (fDatatables && position >= 1 && position <= fDatatables->GetCount())
            datatable = BagNumber(*fDatatables->GetNth(position), "datatable_num");
        (void)match->SetLong(StPackedDictionaryKey("datatable_num"), int32_t(datatable));
        (void)ioResult.AddElement(StPackedDictionaryKey("matching_datatable"), match.Get());
    }
}

void MSC_Repair::SetRecoverInfo(VObject* inInfo)
{
    // The page owns what it is given and frees the former object, unless a job is running. Passing
    // the same pointer again must not delete it, hence the comparison.
    if (fRecoverInfo != inInfo && !fJobRunning)
        delete fRecoverInfo;
    fRecoverInfo = inInfo;
}

VObject* MSC_Repair::GetRecoverInfo() { return fRecoverInfo; }

void MSC_Repair::NotifyJobIsRunning()
{
    // The close method is set for the duration of the job and emptied again by NotifyJobIsOver.
    // The two calls have to be paired, because fJobRunning also decides whether the page may free
    // the recover information.
    if (fDialog != nullptr)
        fDialog->SetString(VString("DT_CloseMethod"), VString("DT_Repair_OnClose"), false);
    fJobRunning = true;
}

void MSC_Repair::NotifyJobIsOver()
{
    // The dialog is touched only while a centre is current, since a job can end after the centre
    // has closed. The flag is cleared in either case.
    if (GetCurrent() != nullptr && fDialog != nullptr)
        fDialog->SetString(VString("DT_CloseMethod"), VString(), false);
    fJobRunning = false;
}

// ---------------------------------------------------------------------------
// Rollback

namespace {

const char* const kRollbackThermo = "BAK_C_the_ThermoRollBk";

VString CurrentJournalText()
{
    VString text("Current journal");
    // The English text stays in use if there is no manager, no entry or an empty translation, so
    // the first entry of the journal list is never blank.
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        if (manager->LocalizeStrSharpCode(8021, 1, found) && !found.IsEmpty())
            text = found;
    }
    return text;
}

}   // namespace

// Has to be done in this class: by the time the base destructor runs, the override that waits for
// the rollback task can no longer be reached, and the task still works on this object.
MSC_Rollback::~MSC_Rollback() { _CancelAsynchActivities(); }

void MSC_Rollback::DoDialogLoaded(V8ZDialog* inDialog)
{
    MSC_ActivityAnalysis::DoDialogLoaded(inDialog);
    inDialog->SetTextArray(VString("BAK_C_b_BackupList"), {});
}

void MSC_Rollback::DoDialogWillShow(V8ZDialog* inDialog)
{
    // List and button start disabled. If a launch rollback starts below they stay so, because the
    // timer enables them again after the task has ended.
    inDialog->SetEnabled(VString("BAK_C_b_BackupList"), false, false);
    inDialog->SetEnabled(VString("BAK_C_b_Rollback"), false, false);
    int64_t operation = 0;
    // The presence of the operation number in the launch bag is what marks a restart for a
    // rollback; its value is read again later by the rollback itself.
    if (fLaunchBag && fLaunchBag->GetLong8(StPackedDictionaryKey("rollback_operation_number"), operation)) {
        (void)_StartRollback();
        return;
    }
    _LocateCompressedJournalFile();
    _DisplayJournalDatas();
}

void MSC_Rollback::_LocateCompressedJournalFile()
{
    // The current journal, then the journal backups of the backups before
    // the last one, newest first, until one is missing.
    std::vector<VString> choices{CurrentJournalText()};
    VBackupDatabaseState* state = _GetBackupState();
    VBackupPref* pref = state != nullptr ? GetBackupPref(*state) : nullptr;
    if (pref != nullptr && state->fHistory) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e :
             std::filesystem::directory_iterator(pref->GetValues().fDestinationFolder.ToStdString(), ec))
            if (e.path().extension() == ".8BL")
                names.push_back(e.path().filename().string());
        // Directory order is unspecified. Sorting makes the choice repeatable when two files carry
        // the same number: the first in name order is taken.
        std::sort(names.begin(), names.end());
        // The search starts one below the current backup number. If that is 5 and files exist for
        // 4, 3 and 1, the list gets [0004] and [0003] and stops at 2, so backup 1 is not offered
        // across the gap.
        for (int32_t n = state->fHistory->GetCurrentBackupNumber() - 1; n >= 0; --n) {
            char number[16];
            // Four digits at least, in brackets: 7 becomes [0007] and 12345 becomes [12345]. The
            // brackets keep 12 from matching inside a longer number, and the largest int32_t still
            // fits in the buffer.
            std::snprintf(number, sizeof number, "[%04d]", int(n));
            auto found = std::find_if(names.begin(), names.end(), [&](const std::string& inName) {
                return inName.find(number) != std::string::npos;
            });
            if (found == names.end())
                break;
            choices.push_back(VString(found->c_str()));
        }
    }
    fDialog->SetTextArray(VString("BAK_C_b_BackupList"), choices);
    fDialog->SetArraySelection(VString("BAK_C_b_BackupList"), 1);
    // Recorded together with the selection, so that DoUserAction does not take the preset first
    // entry for a change and parse it again.
    fLastChoice = 1;
    fDialog->SetEnabled(VString("BAK_C_b_BackupList"), false, choices.size() > 1);
}

// Choice 1 is the current journal and leaves the pointer null for _StartAnalyzing. From 2 on, the
// named journal backup is extracted first and the resulting file is analysed.
void MSC_Rollback::_DisplayJournalDatas()
{
    VRefPtr<VFile> journal;
    const int32_t choice = fDialog->GetArraySelection(VString("BAK_C_b_BackupList"));
    if (choice >= 2) {
        // A journal backup: its first entry, extracted into the temporary
        // folder beside the data file.
        std::vector<VString> choices;
        (void)fDialog->GetTextArray(VString("BAK_C_b_BackupList"), choices);
        VBackupDatabaseState* state = _GetBackupState();
        VBackupPref* pref = state != nullptr ? GetBackupPref(*state) : nullptr;
        VFilePath folder;
        if (pref != nullptr && fData && fData->GetPath().GetFolder(folder) && size_t(choice) <= choices.size()) {
            const std::string archive = (std::filesystem::path(pref->GetValues().fDestinationFolder.ToStdString()) /
                                         choices[size_t(choice) - 1].ToStdString())
                                            .string();
            folder.ToSubFolder(VString("rollback.tmp"));
            VArchiveUnStreamWrapper reader;
            VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(VString(archive.c_str()))));
            VFolder temporary(folder);
            // Problems with the archive are not reported. Any failure leaves the journal null, and
            // the page then shows emptied arrays with the list enabled so that another entry can
            // be chosen.
            StErrorDrop silence;
            if (file->Exists() && (temporary.Exists() || temporary.CreateRecursive() == VE_OK)) {
                reader.SetSourceFile(file.Get());
                reader.SetDestinationFolder(folder);
                // The catalog has to be read before it can be asked for its first file, and the
                // extraction comes last. The tests stop at the first failure, so front() is not
                // called on an empty catalog.
                if (reader.ProceedCatalog() == VE_OK && !reader.GetCatalog().empty() &&
                    reader.GetCatalog().front()->GetFile() != nullptr && reader.ProceedFile() == VE_OK)
                    journal = reader.GetCatalog().front()->GetFile();
            }
        }
        if (!journal) {
            _ResizeJournalDataSources();
            fDialog->SetEnabled(VString("BAK_C_b_BackupList"), false, true);
            return;
        }
    }
    _ResizeJournalDataSources();
    // The progress bar and the timer are needed only if a parse is really under way; DoDialogTimer
    // hides the bar and stops the timer when it ends.
    if (_StartAnalyzing(journal.Get()) && IsParsing()) {
        fDialog->SetReal(VString(kRollbackThermo), 0, false);
        fDialog->SetVisible(VString(kRollbackThermo), false, true);
        fDialog->StartTimer(15, 0);
    }
    fDialog->SetEnabled(VString("BAK_C_b_BackupList"), false, true);
}

int32_t MSC_Rollback::_GetSelectedOperationIndex() const
{
    std::vector<double> rows;
    if (fDialog == nullptr || !fDialog->GetNumberArray(VString("LB_Backup"), rows))
        return -1;
    // Goes from the last row to the first, so with several selected rows the last one counts. The
    // result is 1-based: rows 0, 1, 1, 0 give 3. No selection, no dialog or no array gives -1.
    for (size_t i = rows.size(); i > 0; --i)
        if (rows[i - 1] != 0)
            return int32_t(i);
    return -1;
}

void MSC_Rollback::_UpdateUI()
{
    // A rollback starts from the last backup and replays the current journal, so the button needs
    // the first list entry, a known backup and a selected operation. The journal backups in the
    // list are for viewing.
    const bool current = fDialog->GetArraySelection(VString("BAK_C_b_BackupList")) == 1;
    fDialog->SetEnabled(VString("BAK_C_b_Rollback"), false,
                        current && !GetLastBackupPath().IsEmpty() && _GetSelectedOperationIndex() > 0);
}

void MSC_Rollback::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction)
{
    if (inAction.EqualToString(VString("LB_Backup"), true)) {
        _UpdateUI();
        return;
    }
    if (inAction.EqualToString(VString("BAK_C_b_BackupList"), true)) {
        // Another journal chosen: the running parse stops and it is shown.
        const int32_t choice = inDialog->GetArraySelection(VString("BAK_C_b_BackupList"));
        // The event can also arrive without a change, and then the running parse should go on. The
        // last parsed path is cleared so that the newly chosen journal is not taken for one
        // already shown.
        if (choice != fLastChoice) {
            fLastChoice = choice;
            _CancelAsynchActivities();
            fLastParsedPath.Clear();
            _DisplayJournalDatas();
        }
        _UpdateUI();
        return;
    }
    if (!inAction.EqualToString(VString("BAK_C_b_Rollback"), true)) {
        MSC_ActivityAnalysis::DoUserAction(inDialog, inObject, inAction);
        return;
    }
    fStop = false;
    const VString backup = GetLastBackupPath();
    CDB8ZBase* base = _LoadDatabase();
    // The conditions of _UpdateUI are tested again here, together with the need for a base with a
    // journal, because the action may arrive while the button's state is out of date.
    if (inDialog->GetArraySelection(VString("BAK_C_b_BackupList")) != 1 || backup.IsEmpty() || base == nullptr ||
        !base->HasJournal())
        return;
    const int32_t row = _GetSelectedOperationIndex();
    std::vector<VString> operations;
    (void)inDialog->GetTextArray(VString("Bkp_Operation"), operations);
    // The selection and the operation texts are two separate arrays, so the row is checked against
    // the second one before it is used as an index.
    if (row < 1 || size_t(row) > operations.size())
        return;
    // The operation's own number: the row counts from the journal's first
    // operation, which is not operation 1 once a backup has switched the
    // journal.
    RollbackInfos infos;
    infos.fBackupFile = VFilePath(backup);
    infos.fJournalFile = VFilePath(base->GetJournalPath());
    try {
        // Row 3 reads operations[2], whose text might be 1203; that number is the target and not
        // 3. A text that is no number, or one too large, throws and ends the action with nothing
        // changed.
        infos.fOperation = std::stoll(operations[size_t(row) - 1].ToStdString());
    } catch (...) {
        return;
    }
    if (fHost != nullptr) {
        if (!_GetText("DT_W_Action").IsEmpty())
            (void)_ReOpenCurrentDatabaseInMSC(kMSC_Rollback, &infos);
        return;
    }
    if (!fData)
        return;
    // On closed files no restart is needed. The page writes the same keys into a bag of its own as
    // a restart would bring along, so both routes share _StartRollback.
    fLaunchBag = AdoptRef(new VValueBag());
    WriteRollbackKeys(infos, fData->GetPath(), *fLaunchBag);
    (void)_StartRollback();
}

bool MSC_Rollback::_StartRollback()
{
    // The parse is stopped before the base is released and before the rollback starts working on
    // the same files.
    _StopParse();
    // The page's own base is closed so that the rollback can open the files.
    if (fHost == nullptr)
        _ReleaseStructureBase();
    VRefPtr<VTask> task = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
    task->SetName(VString("Rollback"));
    // The task holds a plain pointer to the page and no reference, so the page must outlive it.
    // _CancelAsynchActivities ensures this by waiting for the task.
    task->SetRunFunction([this](VTask*) {
        _procRollback();
        return 0;
    });
    // The buttons are locked before the task runs, so the user cannot leave the page in between; a
    // failed start puts them back to idle.
    _SetMSCState(kMSC_RollingBack);
    if (!task->Run()) {
        _SetMSCState(kMSC_Idle);
        return false;
    }
    fRollbackTask = task;
    // The page's timer notices the end of the rollback.
    fDialog->StartTimer(15, 0);
    return true;
}

void MSC_Rollback::DoDialogTimer(V8ZDialog* inDialog)
{
    // One timer serves both the rollback and the parse, and the rollback comes first. A wait of 0
    // only asks whether the task has ended, so the interface is not blocked.
    if (fRollbackTask) {
        if (!fRollbackTask->WaitForDeath(0))
            return;
        fRollbackTask = nullptr;
        _SetMSCState(kMSC_Idle);
        // The page shows the journal again.
        _LocateCompressedJournalFile();
        _DisplayJournalDatas();
        return;
    }
    // Reached with the timer still running after a rollback as well: if the new display started no
    // parse, the next tick passes this test and ends the timer below.
    if (IsParsing() && !_TimerStep(kRollbackThermo))
        return;
    inDialog->StopTimer();
    inDialog->SetVisible(VString(kRollbackThermo), false, false);
    inDialog->SetEnabled(VString("BAK_C_b_BackupList"), false, true);
    fParseTask = nullptr;
    _UpdateUI();
}

// Runs in the "Rollback" task: it touches no form variable.
void MSC_Rollback::_procRollback()
{
    // The task reads the launch bag and the files without a lock, so the page must not change them
    // until the task has ended.
    if (!fLaunchBag || !fStructure)
        return;
    const VFilePath data = fData ? fData->GetPath() : VFilePath();
    // With a host database the files are open elsewhere and nothing is restored here. Otherwise
    // the base is opened again in this task, since _StartRollback has released the page's own.
    CDB8ZBase* base = fHost != nullptr ? nullptr : _GetStructureBase();
    if (base == nullptr || !data.IsValid()) {
        // Nothing to restore without a base of the structure or a data
        // file: the keys are consumed all the same.
        for (const char* key :
             {"rollback_operation_number", "rollback_backup_file", "rollback_journal_file", "rollback_tmp_dst_folder"})
            fLaunchBag->RemoveAttribute(StPackedDictionaryKey(key));
        fRollbackError = MakeError(kCOMPONENT_TOOLBOX, 600);
        return;
    }
    bool asked = false;
    int64_t replayed = 0;
    fRollbackError = RunRollbackFromLaunchBag(*fLaunchBag, data, base, ComputeTimeStamp(), asked, replayed);
    // Closed whatever the outcome, so that the journal display that follows finds the data file
    // free.
    base->CloseDataFile();
}

bool MSC_Rollback::IsRollbackRunning() const { return fRollbackTask && !fRollbackTask->IsDying(); }

bool MSC_Rollback::WaitForRollback(int32_t inTimeoutMs)
{
    // Without a task there is nothing to wait for and the answer is true at once; false means that
    // the time ran out first.
    return !fRollbackTask || fRollbackTask->WaitForDeath(inTimeoutMs);
}

void MSC_Rollback::_CancelAsynchActivities()
{
    // The parse is ended first, then the rollback is awaited. Dropping the task reference
    // afterwards is what makes IsRollbackRunning false for DoDialogWillClose.
    MSC_ActivityAnalysis::_CancelAsynchActivities();
    // A rollback under way is never cut short: the files would be left
    // half restored.
    if (fRollbackTask) {
        (void)fRollbackTask->WaitForDeath(-1);
        fRollbackTask = nullptr;
    }
}

void MSC_Rollback::DoDialogWillClose(V8ZDialog* inDialog)
{
    // The parse may be reading an extracted journal, so it has to end before the folder is
    // removed.
    _CancelAsynchActivities();
    // The journal backups extracted for showing go with the page.
    if (fData && !IsRollbackRunning()) {
        VFilePath folder;
        if (fData->GetPath().GetFolder(folder)) {
            // With the error code overload a missing folder or a file still in use raises no
            // exception and does not hold up the closing.
            std::error_code ec;
            std::filesystem::remove_all((folder.GetPath().ToStdString() + "rollback.tmp"), ec);
        }
    }
    // Comes last because the base class drops fData, which is needed above to find the temporary
    // folder.
    MSC_Verify::DoDialogWillClose(inDialog);
}

}   // namespace ovak
