// Verification and compaction of a data file through the engine's raw data
// base, and CompactDatabase, which names the archive folder and the new
// file and swaps the files once the new one is whole.
#include "maintenance/VDataTools.h"
#include "maintenance/detail/VPseudoResourceVerifyAndFixManager.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "database/V8ZDatabaseAccess.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZDataTools.h"
#include "platform/engine/DB8ZTypes.h"

namespace ovak {

namespace {

// Raised and lowered by StRunning for the length of a DoJob. IsRunning reads these flags without a
// lock, and LastOperation::Get uses them to leave the log alone while a run is on.
std::atomic<bool> sVerifyRunning{false};
std::atomic<bool> sCompactRunning{false};

// The outcome of the last verification or compaction of the open data
// file, as its latest log says, read again after a reset or a run.
struct LastOperation {
    // Guards the three fields below. Get holds it while it reads the log through the host
    // database, so a concurrent Reset or MarkReadAgain waits for that read.
    std::mutex fMutex;
    // Callers get 2 with a null time as long as no log has been read since the start or the last
    // Reset.
    int32_t fStatus = 2;
    VTime fTime;
    bool fReadAgain = true;

    // Forgets the outcome at once, whereas MarkReadAgain keeps the old values and serves them
    // until a newer log has been read.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fStatus = 2;
        fTime.SetNullDate();
        fReadAgain = true;
    }
    void MarkReadAgain()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fReadAgain = true;
    }
    // Answers from the cached outcome, refreshing it first when it is marked stale. The result is
    // the previous outcome, not an error, when a run is on, no suitable host database is open or
    // the log can't be read.
    void Get(E8ZLogKind inKind, const std::atomic<bool>& inRunning, int32_t& outStatus, VTime& outTime, bool inLocal)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (fReadAgain && !inRunning.load()) {
            if (auto* db = dynamic_cast<V8ZDatabase_application*>(db_GetHostDatabase())) {
                // The log is read into locals, so a failed call can't leave half an outcome in the
                // cache. fReadAgain then stays true and the next Get tries again.
                VTime time;
                int32_t status = 0;
                if (db->GetMaintenanceLastStatusAndDate(inKind, time, status) == 0) {
                    fStatus = status;
                    fTime = time;
                    fReadAgain = false;
                }
            }
        }
        outStatus = fStatus;
        outTime = fTime;
        // Local time: the same clock reading held as universal time.
        if (inLocal && !fTime.IsNullDate()) {
            int32_t y, mo, d, h, mi, s, ms;
            // For example, 12:00 universal time in a zone two hours ahead comes out as 14:00
            // marked as universal. Such a value suits display but must not be compared with real
            // universal times; the cached fTime keeps the real one.
            fTime.GetLocalTime(y, mo, d, h, mi, s, ms);
            outTime.FromUTCTime(y, mo, d, h, mi, s, ms);
        }
    }
};

LastOperation& LastVerification()
{
    // Built on the first call, which the language makes thread-safe, and kept until the program
    // ends, so the reference StRunning holds stays valid during a run.
    static LastOperation sInfo;
    return sInfo;
}

LastOperation& LastCompaction()
{
    static LastOperation sInfo;
    return sInfo;
}

// A tool's run: its flag, and the centre's page buttons showing what runs.
// A run on the open data file wrote a log that the last outcome comes from.
struct StRunning {
    StRunning(std::atomic<bool>& inFlag, int32_t inCentreState, LastOperation& inLast, bool inCurrentDatabase)
        : fFlag(inFlag), fLast(inLast), fCurrentDatabase(inCurrentDatabase)
    {
        fFlag.store(true);
        MSC_Verify::SetMSCState(inCentreState);
    }
    // Runs on each way out of DoJob, early returns included. The outcome is marked stale before
    // the flag drops, so whoever sees the run ended and then calls Get has the log read again.
    ~StRunning()
    {
        if (fCurrentDatabase)
            fLast.MarkReadAgain();
        fFlag.store(false);
        MSC_Verify::SetMSCState(kMSC_Idle);
    }
    std::atomic<bool>& fFlag;
    LastOperation& fLast;
    bool fCurrentDatabase;
};

// The datatables of the last scan, by the number the repair page shows.
std::mutex sLastScanMutex;
// Keys start at 1 and are filled by a scan run; a later repair run looks them up in _ChosenTables.
// The value is the table's name as found in the data file, not the name shown to the user. Hold
// sLastScanMutex for each access.
std::map<int32_t, std::string> sLastScan;

// In this file 6 stands for a cancelled run or a choice that needs a user, 205 for a file or raw
// data base that can't be had, and 650 for a folder that can't be used.
VError Toolbox(uint32_t inNumber) { return MakeError(kCOMPONENT_TOOLBOX, inNumber); }

// True for files and folders alike. Any failure of stat counts as absent, not just a missing
// entry.
bool PathExists(const VFilePath& inPath)
{
    struct stat st;
    return ::stat(inPath.GetPath().ToStdString().c_str(), &st) == 0;
}

std::string LocalStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 2 is written 03. The time
    // 14:07:09 becomes 14-07-09, which keeps colons out of the folder name, and the leading space
    // separates the stamp from the label before it.
    std::snprintf(text, sizeof text, " %d-%02d-%02d %02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

VFilePath Sibling(const VFilePath& inFile, const std::string& inSuffix)
{
    // The suffix goes after the extension: "/d/sales.dat" with "-wal" gives "/d/sales.dat-wal".
    return VFilePath(VString((inFile.GetPath().ToStdString() + inSuffix).c_str()));
}

// The external data folder of a data file: its name without extension
// followed by ".ExternalData".
VFilePath ExternalDataFolder(const VFilePath& inData)
{
    // "/d/sales.dat" gives "/d/sales.ExternalData". The path is computed whether or not the folder
    // exists, so callers test it with PathExists.
    VFilePath parent;
    (void)inData.GetParent(parent);
    VString name;
    inData.GetFileName(name, false);
    VFilePath folder = parent;
    folder.ToSubFolder(VString((name.ToStdString() + ".ExternalData").c_str()));
    return folder;
}

}   // namespace

// Gives the plain name when it is free, else the first free numbered one. Nothing is created here;
// the caller makes the file or folder at the returned path. It serves for both, as PathExists
// doesn't tell them apart.
VFilePath FindAvailableName(const VFilePath& inFolder, const VString& inFileName)
{
    VFilePath folder = inFolder;
    folder.ToFolder();
    VFilePath candidate = folder;
    candidate.ToSubFile(inFileName);
    if (!PathExists(candidate))
        return candidate;
    const std::string name = inFileName.ToStdString();
    const size_t dot = name.rfind('.');
    // The number goes before the last extension: "a.b.dat" becomes "a.b_1.dat". A name without a
    // dot, or whose last dot is its first character such as ".hidden", has no extension and
    // becomes ".hidden_1".
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    for (int n = 1;; ++n) {
        candidate = folder;
        candidate.ToSubFile(VString((stem + "_" + std::to_string(n) + extension).c_str()));
        if (!PathExists(candidate))
            return candidate;
    }
}

// ---------------------------------------------------------------------------
// Verification

bool VerifyDataTools::IsRunning() { return sVerifyRunning.load(); }

void VerifyDataTools::ResetLastOperationInfos() { LastVerification().Reset(); }

void VerifyDataTools::GetCurrentDBLastOperationInfos(int32_t& outStatus, VTime& outTime, bool inLocal)
{
    LastVerification().Get(eLog_Verify, sVerifyRunning, outStatus, outTime, inLocal);
}

// kVerify_All is compared as a whole value, the other two are tested as bits. With neither bit set
// all three flags are false, and DoJob checks the structure of the data file but no records or
// indexes.
void VerifyDataTools::SetObjects(int32_t inObjects)
{
    fCheckAll = inObjects == kVerify_All;
    fCheckRecords = !fCheckAll && (inObjects & kVerify_Records) != 0;
    fCheckIndexes = !fCheckAll && (inObjects & kVerify_Indexes) != 0;
}

// Goes from the whole-file check or the three structure checks to the chosen record and index
// checks, then to the design objects. Findings in single tables and indexes go to the log and not
// into the returned error, since _CheckTables and _CheckIndexes return nothing.
VError VerifyDataTools::DoJob()
{
    StRunning running(sVerifyRunning, kMSC_Verifying, LastVerification(), IsCurrentDatabaseMode());
    CDB8ZRawDataBase* raw = GetRawDataBase();
    VError last = VE_OK;
    if (fCheckAll && raw != nullptr) {
        last = raw->CheckAll();
        if (ErrorNumber(last) == DB8Z_ERR_DATA_DAMAGED)
            last = VE_OK;   // the problems are in the log
    } else if (raw != nullptr) {
        BeginLogIndentation(Localized(8009, 8, "Checking the structure of the data file"));
        // Pairs each check with its name, so the loop can run it through a member pointer and
        // still name it in the error message.
        struct Check {
            const char* fName;
            VError (CDB8ZRawDataBase::*fRun)();
        };
        static const Check kChecks[] = {
            {"CheckStruct_DataSegs", &CDB8ZRawDataBase::CheckStruct_DataSegs},
            {"CheckStruct_Elems", &CDB8ZRawDataBase::CheckStruct_Elems},
            {"CheckStruct_RecordsAndIndexes", &CDB8ZRawDataBase::CheckStruct_RecordsAndIndexes}};
        // A failing check doesn't stop the ones after it. With several failures the last error is
        // the one kept, and the earlier ones are found in the notifications. A cancel leaves the
        // loop but still reaches EndLogIndentation, which keeps the log's groups paired.
        for (const Check& check : kChecks) {
            if (IsAbort())
                break;
            VError err = (raw->*check.fRun)();
            if (err != VE_OK) {
                last = err;
                NotifyInternalError("%s failed with error code %d", check.fName, int(ErrorNumber(err)));
            }
        }
        EndLogIndentation();
    }
    if (IsAbort() || IsStructureOnly() || raw == nullptr) {
        // A cancelled run comes through here too and sends just the closing callback. Otherwise
        // the structure base must be there, or its absence is reported with the structure's path.
        if (!IsAbort()) {
            BeginLogIndentation(Localized(8009, 10, "Checking the structure"));
            if (GetStructureBase() == nullptr)
                ReportError(8011, 12, GetStructurePath());
            EndLogIndentation();
        }
        CallCallbackMethod(kEvent_Done, 0, VString("Done."), 0, 0);
    } else if (!fCheckAll && ErrorNumber(last) != DB8Z_ERR_DATA_READ_ONLY) {
        // Reached by a partial check unless the checks above ended in the read-only error. Any
        // other structure error still lets the records and indexes be checked.
        BeginLogIndentation(Localized(8009, 9, "Preparing the data checks"));
        // A failed preparation is kept as the result but doesn't prevent the checks that follow.
        if (VError err = raw->PrepareCheckData(); err != VE_OK)
            last = err;
        EndLogIndentation();
        if (fCheckRecords && !IsAbort())
            _CheckTables();
        if (fCheckIndexes && !IsAbort())
            _CheckIndexes();
    }
    // _CheckTables and _CheckIndexes leave their own object kind set, so it is taken back here
    // before the last steps.
    SetObjectKind(kObject_None);
    // The description comes from the raw data base, so it has to be fetched before
    // ReleaseRawDataBase below. A cancelled run gets the description as well.
    if (raw != nullptr)
        fDamage = raw->GetDamageDescription();
    if (IsAbort())
        return GetAbortError();
    // The design objects of a binary structure, once the data checks let
    // the structure go.
    ReleaseRawDataBase();
    maint_CheckStructureResources(*this, false);
    // Asked again because the run may have been cancelled during the design check. A cancel takes
    // precedence over any error found earlier.
    if (IsAbort())
        return GetAbortError();
    return last;
}

void VerifyDataTools::_CheckTables()
{
    CDB8ZRawDataBase* raw = GetRawDataBase();
    // The cast is unchecked: the feedback installed on this tool must be a VDataToolsIntfFeedback.
    // _CheckOneIndex relies on the same.
    auto* feedback = static_cast<VDataToolsIntfFeedback*>(GetFeedback());
    SetObjectKind(kObject_Table);
    BeginLogIndentation(Localized(8009, 2, "Checking the records"));
    // Works on a copy, so filling in the default list doesn't alter fTables. An empty list stands
    // for all tables from 1 to CountTables that have a name; a gap in the numbering shows as an
    // empty name and is passed over.
    std::vector<int16_t> tables = fTables;
    if (tables.empty())
        for (int16_t n = 1; n <= raw->CountTables(); ++n)
            if (!raw->GetTableName(n).IsEmpty())
                tables.push_back(n);
    int64_t done = 0;
    for (int16_t table : tables) {
        const VString name = raw->GetTableName(table);
        feedback->SetObjectNumber(table);
        // A table listed by the caller is checked even without a name, and its number then heads
        // its part of the log.
        BeginLogIndentation(name.IsEmpty() ? VString(std::to_string(table).c_str()) : name);
        // The outcome is sorted into log messages. The engine's numbers are matched together with
        // its component signature, as an error number means something only within its component.
        // 1161 gives a warning, the others errors, and an error without a message of its own is
        // logged by its number.
        VError err = raw->CheckData_OneTable(table);
        if (ErrorNumber(err) == DB8Z_ERR_DATA_DAMAGED && ErrorComponent(err) == kDB8ZComponentSignature)
            ReportError(8011, 14, name, VString("damaged"));
        else if (ErrorNumber(err) == 1161 && ErrorComponent(err) == kDB8ZComponentSignature)
            ReportWarning(8011, 13, name);
        else if (err == Toolbox(6))
            ReportError(8011, 19, name);
        else if (err != VE_OK)
            ReportError(8011, 14, name, VString(std::to_string(ErrorNumber(err)).c_str()));
        // The result has become a log line by now, so what the check left in the error context is
        // dropped and can't be taken for an error of the next table.
        VErrorContext::Current().Clear();
        EndLogIndentation();
        // Counts finished tables: the first of four reports 1 of 4. A cancelled table is still
        // counted and its log group closed, but no done callback is sent for it.
        Progress(++done, int64_t(tables.size()));
        if (IsAbort())
            break;
        CallCallbackMethod(kEvent_Done, kObject_Table, VString("Done."), table, 0);
    }
    EndLogIndentation();
}

void VerifyDataTools::_CheckOneIndex(int32_t inIndex)
{
    CDB8ZRawDataBase* raw = GetRawDataBase();
    auto* feedback = static_cast<VDataToolsIntfFeedback*>(GetFeedback());
    VString name;
    // Without its info the index is skipped. Returning before BeginLogIndentation keeps the log's
    // groups paired.
    if (VError err = raw->GetIndexInfo(inIndex, name); err != VE_OK) {
        NotifyInternalError("GetIndexInfo failed for index %d, error code is %d", int(inIndex), int(ErrorNumber(err)));
        return;
    }
    BeginLogIndentation(name);
    feedback->SetObjectNumber(inIndex);
    VError err = raw->CheckData_OneIndex(inIndex);
    // Damage is a finding of the check and not a failure to run it, so it isn't notified as an
    // internal error.
    if (err != VE_OK && ErrorNumber(err) != DB8Z_ERR_DATA_DAMAGED)
        NotifyInternalError("CheckData_OneIndex failed for index %d, error code is %d", int(inIndex),
                            int(ErrorNumber(err)));
    VErrorContext::Current().Clear();
    EndLogIndentation();
    if (!IsAbort())
        CallCallbackMethod(kEvent_Done, kObject_Index, VString("Done."), inIndex, 0);
}

void VerifyDataTools::_CheckIndexes()
{
    CDB8ZRawDataBase* raw = GetRawDataBase();
    SetObjectKind(kObject_Index);
    BeginLogIndentation(Localized(8009, 3, "Checking the indexes"));
    // The indexes of the listed fields, else of every table.
    std::vector<int32_t> all, indexes;
    // fTables plays no part here: it limits the record check, and without listed fields the
    // indexes of all named tables are taken. A failed lookup is notified and the next field or
    // table is tried.
    if (!fFields.empty()) {
        for (const auto& [table, field] : fFields) {
            if (VError err = raw->GetFieldIndexes(table, field, indexes); err != VE_OK)
                NotifyInternalError("GetFieldInfo failed for table %d field %d, error code is %d", int(table),
                                    int(field), int(ErrorNumber(err)));
            all.insert(all.end(), indexes.begin(), indexes.end());
        }
    } else {
        for (int16_t table = 1; table <= raw->CountTables(); ++table) {
            if (raw->GetTableName(table).IsEmpty())
                continue;
            if (VError err = raw->GetTableIndexes(table, indexes); err != VE_OK)
                NotifyInternalError("GetTableIndexes failed for table %d, error code is %d", int(table),
                                    int(ErrorNumber(err)));
            all.insert(all.end(), indexes.begin(), indexes.end());
        }
    }
    // Clears what failed lookups left behind, so the index checks start with an empty error
    // context.
    VErrorContext::Current().Clear();
    for (int32_t ix : all) {
        if (IsAbort())
            break;
        _CheckOneIndex(ix);
    }
    EndLogIndentation();
}

// ---------------------------------------------------------------------------
// Compaction

bool CompactDataTools::IsRunning() { return sCompactRunning.load(); }

void CompactDataTools::ResetLastOperationInfos() { LastCompaction().Reset(); }

void CompactDataTools::GetCurrentDBLastOperationInfos(int32_t& outStatus, VTime& outTime, bool inLocal)
{
    LastCompaction().Get(eLog_Compact, sCompactRunning, outStatus, outTime, inLocal);
}

// A scan reads, reports and returns. Any other run writes a new file at fTarget, lets go of the
// old one, and then has _MoveDataFiles swap them. The old file stays where it is until the new one
// has been written without error or cancel.
VError CompactDataTools::DoJob()
{
    // Repairing comes first in the choice, so a repair shows as one even with an encryption flag
    // set; decrypting shows the encrypting state.
    StRunning running(sCompactRunning,
                      fRepairing               ? kMSC_Repairing
                      : (fEncrypt || fDecrypt) ? kMSC_Encrypting
                                               : kMSC_Compacting,
                      LastCompaction(), IsCurrentDatabaseMode());
    CDB8ZRawDataBase* raw = GetRawDataBase();
    if (raw == nullptr)
        return Toolbox(205);
    // The centre's repair page, when it shows, gets the scan and gives back
    // the datatables the user chose to recover.
    auto* page = dynamic_cast<MSC_Repair*>(MSC_Verify::GetCurrent());
    if (fScan) {
        if (page != nullptr)
            page->NotifyJobIsRunning();
        std::vector<DB8ZScannedTable> tables;
        // The error is returned at the end of the branch; the tables the scan did deliver are
        // published first.
        VError err = raw->Scan(tables);
        VValueBag result;
        // Held until the return, so also during the calls to the page and the callback method. The
        // mutex is not recursive: nothing called from there may take it again on this thread, as
        // _ChosenTables does.
        std::lock_guard<std::mutex> lock(sLastScanMutex);
        sLastScan.clear();
        int32_t number = 0;
        for (const DB8ZScannedTable& t : tables) {
            // A table of the structure is shown by its structure name, any other by the name in
            // the file. sLastScan below keeps the file's name, which is what RebuildInto is later
            // given.
            const VString name = t.fNumber != 0 ? raw->GetTableName(t.fNumber) : VString(t.fName.c_str());
            ReportInfo(VString((name.ToStdString() + ": " + std::to_string(t.fReadable) + " readable records" +
                                (t.fDamaged ? ", damaged" : ""))
                                   .c_str()));
            if (t.fNumber == 0)
                continue;   // the engine's own tables are always kept
            // Numbers count just the tables offered for recovery. An engine table followed by A
            // and B gives 1 for A and 2 for B, and the same number goes into the bag as
            // datatable_num.
            sLastScan[++number] = t.fName;
            VRefPtr<VValueBag> datatable = AdoptRef(new VValueBag());
            (void)datatable->SetLong(StPackedDictionaryKey("datatable_num"), number);
            (void)datatable->SetLong(StPackedDictionaryKey("records_count"), int32_t(t.fReadable));
            (void)datatable->SetLong(StPackedDictionaryKey("table_num"), t.fNumber);
            (void)datatable->SetString(StPackedDictionaryKey("table_name"), name);
            (void)result.AddElement(StPackedDictionaryKey("datatable"), datatable.Get());
            // A damaged datatable appears under both elements, tied together by the same
            // datatable_num.
            if (t.fDamaged) {
                VRefPtr<VValueBag> missing = AdoptRef(new VValueBag());
                (void)missing->SetLong(StPackedDictionaryKey("datatable_num"), number);
                (void)missing->SetLong(StPackedDictionaryKey("records_found"), int32_t(t.fReadable));
                (void)result.AddElement(StPackedDictionaryKey("missing_datatable"), missing.Get());
            }
        }
        if (page != nullptr) {
            // The result is handed over before the job is declared over, so the page has it when
            // it hears of the end.
            page->SetScanResult(result, raw->GetStructure());
            page->NotifyJobIsOver();
        }
        CallCallbackMethod(kEvent_Done, 0, VString("Done."), 0, 0);
        return err;
    }
    BeginLogIndentation(fRepairing ? Localized(8000, 9, "Repairing the data file")
                        : fDecrypt ? Localized(8000, 11, "Decrypting the data file")
                        : fEncrypt ? Localized(8000, 10, "Encrypting the data file")
                                   : Localized(8000, 6, "Compacting the data file"));
    VError err = VE_OK;
    // A file that is not sound is not compacted: nothing is written, the
    // problems are in the log. A repair goes on.
    const bool sound = raw->PreCheck();
    // The result is VE_OK here although no new file was written, and the old files have not been
    // moved.
    if (!sound && !fRepairing) {
        EndLogIndentation();
        CallCallbackMethod(kEvent_Done, 0, VString("Done."), 0, 0);
        return VE_OK;
    }
    if (fRepairing) {
        if (page != nullptr)
            page->NotifyJobIsRunning();
        // The list has two special forms: empty recovers every table, and a single empty string
        // recovers none but the engine's own.
        err = raw->RebuildInto(fTarget.GetPath(), _ChosenTables(page));
        if (page != nullptr)
            page->NotifyJobIsOver();
    } else if (fEncrypt || fDecrypt) {
        // Without a new pass phrase the file is encrypted again with its own.
        const VString phrase = fDecrypt ? VString() : fHasNewKey ? fNewKey : GetEncryptionKey();
        const DB8ZDataKeyRef dataKey = fDecrypt ? nullptr : fHasNewKey ? fNewDataKey : GetEncryptionDataKey();
        if (fEncrypt && dataKey) {
            err = raw->CompactInto(fTarget.GetPath(), *dataKey);
        } else if (fEncrypt && phrase.IsEmpty()) {
            const VString detail("No pass phrase was given for the encrypted copy.");
            err = db8z_ThrowError(DB8Z_ERR_DATA_KEY, &detail);
        } else {
            err = raw->CompactInto(fTarget.GetPath(), &phrase);
        }
    } else {
        err = raw->CompactInto(fTarget.GetPath());
    }
    // The copy can succeed although the user cancelled. The cancel then counts as the error, so
    // the files are not swapped.
    if (IsAbort() && err == VE_OK)
        err = GetAbortError();
    if (err != VE_OK) {
        // The engine's cancel and the cancel set above lead to the same failure path; the wording
        // depends on the error being Toolbox(6). Returning from here leaves _MoveDataFiles
        // uncalled, which the logged text relies on.
        const bool canceled = err == Toolbox(6);
        NotifyInternalError(canceled ? "CompactInto failed, error code is %d (user canceled)"
                                     : "CompactInto failed, error code is %d",
                            int(ErrorNumber(err)));
        LogError(err, VString(canceled ? ":xliff:Exe_CompactingFailedUsertCanceled" : ":xliff:Exe_CompactingFailed"),
                 VString(canceled ? "Compact failed because user canceled it. The original data was not replaced."
                                  : "Compact failed. The original data was not replaced."));
        VErrorContext::Current().Clear();
        ReleaseRawDataBase();
        EndLogIndentation();
        CallCallbackMethod(kEvent_Done, 0, VString("Done."), 0, 0);
        return err;
    }
    // The raw data base has the old data file in use, so it must be released before that file is
    // moved away.
    ReleaseRawDataBase();
    // Without an archive folder the new file stays at fTarget and the old one keeps its place.
    if (!fArchive.IsEmpty())
        _MoveDataFiles();
    // The centre's pages read the structure of the new file when they show.
    MSC_Verify::SetResetEntriesTables(true);
    EndLogIndentation();
    // A binary structure's design objects are mended with the compaction.
    maint_CheckStructureResources(*this, true);
    CallCallbackMethod(kEvent_Done, 0, VString("Done."), 0, 0);
    return VE_OK;
}

// Returns the file names of the datatables to rebuild. No page, no matches or no earlier scan
// gives an empty list, meaning all tables. Matches that are all rejected give one empty string,
// meaning none of the structure's tables. Callers must keep the two apart.
std::vector<std::string> CompactDataTools::_ChosenTables(MSC_Repair* inPage)
{
    // Without a scan shown on the page every table is recovered.
    std::vector<std::string> chosen;
    if (inPage == nullptr)
        return chosen;
    VValueBag choices;
    inPage->GetScanResult(choices);
    const VBagArray* matches = choices.GetElements(StPackedDictionaryKey("matching_datatable"));
    // Held to the end, because found points into sLastScan and a new scan clears that map.
    std::lock_guard<std::mutex> lock(sLastScanMutex);
    if (matches == nullptr || matches->GetCount() == 0 || sLastScan.empty())
        return chosen;
    for (VIndex i = 1; i <= matches->GetCount(); ++i) {
        // The defaults make an incomplete match drop out: a missing table_num stays -1 and fails
        // the test for a positive number, and a missing datatable_num stays 0, which is no key
        // since the numbers start at 1.
        int32_t table = -1, datatable = 0;
        (void)matches->GetNth(i)->GetLong(StPackedDictionaryKey("table_num"), table);
        (void)matches->GetNth(i)->GetLong(StPackedDictionaryKey("datatable_num"), datatable);
        auto found = sLastScan.find(datatable);
        if (table <= 0 || found == sLastScan.end())
            continue;
        // The rows of a datatable go back into the table they were read
        // from: a datatable matched with another table is not recovered.
        VRefPtr<CDB8ZTable> target = AdoptRef(GetRawDataBase()->GetStructure()->RetainTable(int16_t(table)));
        // _GetSQLName is compared in its quoted form, so a datatable named Orders goes only into
        // the table whose SQL name is "Orders" with the quotes. A table number unknown to the
        // structure is rejected in the same way.
        if (!target || target->_GetSQLName() != "\"" + found->second + "\"") {
            ReportInfo(VString(
                ("A datatable is matched with another table than its own and is not recovered: " + found->second)
                    .c_str()));
            continue;
        }
        chosen.push_back(found->second);
    }
    // Nothing ticked: no table of the structure is recovered, only the
    // engine's own tables.
    if (chosen.empty())
        chosen.push_back(std::string());
    return chosen;
}

// The order matters: the old file leaves first, which frees its path for the new one, and the
// external folders follow once the files have settled. With "sales.dat", the old file goes to the
// archive under that name and the new "_sales.dat" becomes "sales.dat".
void CompactDataTools::_MoveDataFiles()
{
    const VFilePath data(GetDataPath());
    VString name;
    data.GetName(name);
    // If the archive already holds "sales.dat", the old file is kept as "sales_1.dat". Its log
    // files and external folder below take their names from this path, so the set stays together.
    const VFilePath kept = FindAvailableName(fArchive, name);
    BeginLogIndentation(Localized(8009, 4, "Moving the old data file"));
    VError err = MoveFile(data, kept);
    EndLogIndentation();
    // The old file is still in place and the new one remains in the archive folder, so nothing has
    // to be undone.
    if (err != VE_OK)
        return;
    // The old file's write-ahead log goes with it, so the kept copy is whole.
    for (const char* suffix : {"-wal", "-shm"})
        if (PathExists(Sibling(data, suffix)))
            (void)MoveFile(Sibling(data, suffix), Sibling(kept, suffix));
    bool placed = false;
    if (fPutInPlace) {
        BeginLogIndentation(Localized(8009, 5, "Putting the new data file in place"));
        // The path is free by now, and so are its "-wal" and "-shm" names. A log left there would
        // lie beside a new file it doesn't belong to.
        placed = MoveFile(fTarget, data) == VE_OK;
        if (!placed) {
            // The old file goes back: the database is never left without one.
            (void)MoveFile(kept, data);
            for (const char* suffix : {"-wal", "-shm"})
                if (PathExists(Sibling(kept, suffix)))
                    (void)MoveFile(Sibling(kept, suffix), Sibling(data, suffix));
        }
        EndLogIndentation();
        // The external folders have not been touched yet, so the restored file still has its own
        // beside it.
        if (!placed)
            return;
    }
    // A repair by records leaves both external folders where they are.
    if (!fByRecords) {
        const VFilePath oldExternal = ExternalDataFolder(data);
        if (PathExists(oldExternal)) {
            // Named after the kept file and not the original: "sales_1.dat" gets
            // "sales_1.ExternalData".
            VString keptName;
            kept.GetFileName(keptName, false);
            VFilePath dest = fArchive;
            dest.ToFolder();
            dest.ToSubFolder(VString((keptName.ToStdString() + ".ExternalData").c_str()));
            (void)MoveFolder(oldExternal, dest);
        }
        const VFilePath newExternal = ExternalDataFolder(fTarget);
        // The new folder changes its name as well as its place: "_sales.ExternalData" takes over
        // the path "sales.ExternalData", which the step above has emptied. If the new file stayed
        // in the archive, its folder stays with it.
        if (placed && PathExists(newExternal))
            (void)MoveFolder(newExternal, oldExternal);
    }
}

// ---------------------------------------------------------------------------
// CompactDatabase

VError CompactDatabase(VCompactRequest& ioRequest)
{
    if (ioRequest.fContext == nullptr)
        return Toolbox(3);
    const int32_t options = ioRequest.fOptions;
    const bool repair = (options & kDataTools_Repair) != 0;
    // The options are nested: by-records counts only with repair, and scan only with both. A scan
    // bit on its own has no effect, and the request is then treated as an ordinary compaction.
    const bool byRecords = repair && (options & kDataTools_RepairByRecords) != 0;
    const bool scan = byRecords && (options & kDataTools_Scan) != 0;
    const bool structureOnly = (options & kDataTools_StructureOnly) != 0;
    const bool encryption = (options & kDataTools_EncryptionMode) != 0;
    // fDecrypt is ignored unless the encryption mode is set as well.
    const bool decrypt = encryption && ioRequest.fDecrypt;

    // The structure file.
    if (ioRequest.fStructurePath.IsEmpty())
        return Toolbox(205);   // no file chosen: the choice needs a user
    VFilePath structurePath(ioRequest.fStructurePath);
    VRefPtr<VFile> structure(new VFile(structurePath), false);
    if (!structure->Exists())
        return Toolbox(205);
    VFilePath structureFolder;
    (void)structurePath.GetParent(structureFolder);
    structureFolder.ToFolder();

    // The data file: a plain name lies beside the structure file.
    VRefPtr<VFile> data;
    if (!structureOnly) {
        if (ioRequest.fDataPath.IsEmpty())
            return Toolbox(205);
        std::string dataText = ioRequest.fDataPath.ToStdString();
        VFilePath dataPath(ioRequest.fDataPath);
        // With a structure at "/d/app.db", "sales.dat" becomes "/d/sales.dat". A text containing a
        // slash is used as given.
        if (dataText.find('/') == std::string::npos) {
            dataPath = structureFolder;
            dataPath.ToSubFile(ioRequest.fDataPath);
        }
        data = VRefPtr<VFile>(new VFile(dataPath), false);
        if (!data->Exists())
            return Toolbox(205);
        // Written back so the caller sees the resolved path; the name of the new file is also
        // taken from it further down.
        ioRequest.fDataPath = dataPath.GetPath();
    }
    if (structureOnly)
        return Toolbox(205);   // the structure files of this engine are compacted with their data

    // The archive folder, made inside the chosen folder.
    VFilePath archive;
    // A scan writes no new file, so archive and target stay empty and removeArchive has nothing to
    // delete.
    if (!scan) {
        VFilePath chosen;
        // Null and empty differ: a null path puts the archive beside the structure file, while an
        // empty one asks for a choice that can't be made here.
        if (ioRequest.fArchivePathIsNull) {
            chosen = structureFolder;
        } else if (ioRequest.fArchivePath.IsEmpty()) {
            return Toolbox(6);   // the folder choice needs a user
        } else {
            chosen = VFilePath(ioRequest.fArchivePath);
            VRefPtr<VFolder> folder(new VFolder(chosen), false);
            if (!chosen.IsFolder() || !folder->Exists())
                return Toolbox(650);
        }
        const char* label = repair       ? "Repaired data"
                            : decrypt    ? "Decrypted data"
                            : encryption ? "Encrypted data"
                                         : "Compacted data";
        // The cases must be tested in the same order as for the label above, as the label is the
        // fallback text for this item. It stays in use when there is no manager, no text or an
        // empty one.
        const int32_t item = repair ? 70 : decrypt ? 75 : encryption ? 72 : 69;
        VString localized(label);
        if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
            VString found;
            if (manager->LocalizeStrSharpCode(1012, item, found) && !found.IsEmpty())
                localized = found;
        }
        // Two runs within the same second get two folders.
        archive = FindAvailableName(chosen, VString((localized.ToStdString() + LocalStamp()).c_str()));
        archive.ToFolder();
        VRefPtr<VFolder> made(new VFolder(archive), false);
        if (made->CreateRecursive() != VE_OK)
            return Toolbox(650);
        // Tells the caller which folder was made. It is cleared again below wherever that folder
        // is removed.
        ioRequest.fArchivePath = archive.GetPath();
    }

    // The new file, inside the archive folder until it takes the old one's place.
    VFilePath target;
    if (!archive.IsEmpty()) {
        VString dataName;
        VFilePath(ioRequest.fDataPath).GetName(dataName);
        target = archive;
        // "sales.dat" gives "_sales.dat", or "_invalid.sales.dat" in encryption mode, decryption
        // included. The prefix keeps the plain name free in the archive, where _MoveDataFiles puts
        // the old file.
        target.ToSubFile(VString(((encryption ? "_invalid." : "_") + dataName.ToStdString()).c_str()));
    }

    auto removeArchive = [&]() {
        if (!archive.IsEmpty()) {
            // The error code overload doesn't throw, so a folder that can't be deleted doesn't
            // hide the error about to be returned. It is called just before the tool starts, when
            // the folder holds nothing of value yet.
            std::error_code ec;
            std::filesystem::remove_all(archive.GetPath().ToStdString(), ec);
        }
    };
    // Whether the files belong to the open database is asked of the tool itself, so it is built
    // after the archive folder exists. That is why both refusals below delete the folder and clear
    // its path in the request.
    auto tool = std::make_unique<CompactDataTools>(structure.Get(), data.Get(), target);
    if (tool->IsCurrentDatabaseMode() && !ioRequest.fFromCentre) {
        // The open database's own files are compacted from the centre only.
        removeArchive();
        ioRequest.fArchivePath.Clear();
        return Toolbox(615);
    }
    if (tool->IsCurrentDatabaseMode()) {
        removeArchive();
        ioRequest.fArchivePath.Clear();
        return Toolbox(615);   // the restart that swaps the open files is not built
    }
    tool->SetRepair(repair, byRecords);
    tool->SetScan(scan);
    // A data key takes precedence over a pass phrase when both are given.
    if (ioRequest.fHasEncryptionKey && ioRequest.fEncryptionDataKey)
        tool->SetEncryptionKey(ioRequest.fEncryptionDataKey);
    else if (ioRequest.fHasEncryptionKey)
        tool->SetEncryptionKey(ioRequest.fEncryptionKey);
    // At most one of the two new keys is passed. With fHasNewKey false both are null, and DoJob
    // then encrypts the copy with the key set just above.
    if (encryption)
        tool->SetEncryption(decrypt, ioRequest.fHasNewKey && !ioRequest.fNewDataKey ? &ioRequest.fNewKey : nullptr,
                            ioRequest.fHasNewKey ? ioRequest.fNewDataKey : nullptr);
    tool->SetArchiveFolder(archive);
    tool->SetPutInPlace(true);
    tool->SetCallbackMethod(ioRequest.fMethod);
    tool->SetProgressIndicator(ioRequest.fProgress);
    tool->SetWithLog((options & kDataTools_NoLog) == 0);
    tool->SetTimeStampedLog((options & kDataTools_TimeStampedLog) != 0);
    // Taken before the run starts, so the request has the log's path even when the run fails.
    tool->GetLogPath(ioRequest.fLogPath);
    // The tool is destroyed when this function returns, so Start must be through with it by then.
    return tool->Start(ioRequest.fContext);
}

}   // namespace ovak
