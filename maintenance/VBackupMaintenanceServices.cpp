// Restoring a damaged data file from its last backup at opening.
#include "maintenance/detail/VBackupMaintenanceServices.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "maintenance/VBackupCommands.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupDialogs.h"
#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VBackupJournalFile.h"
#include "maintenance/detail/VBackupRestore.h"
#include "maintenance/VBackupRun.h"
#include "maintenance/VDataTools.h"
#include "maintenance/detail/VRollback.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "project/V8ZFileExtensions.h"
#include "database/V8ZDatabase.h"
#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabaseAccess.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/host/V8ZJournalOpening.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZDataProperties.h"
#include "platform/engine/DB8ZJournal.h"
#include "platform/engine/DB8ZTypes.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

// A missing, unreadable or malformed file and a root that is not an object all give null, so
// callers have a single failure to handle.
VRefPtr<VJSONObject> ReadJSONObject(const VFilePath& inFile)
{
    VFile file(inFile);
    VString text;
    VJSONValue value;
    StErrorSilence silence;
    if (file.Exists() && file.GetContentAsString(text, VTC_UTF_8) == VE_OK &&
        VJSONImporter::ParseString(text, value) == VE_OK && value.IsObject())
        return VRefPtr<VJSONObject>(value.GetObject());
    return nullptr;
}

// Whether the settings of the database of that structure restore a
// damaged data file without asking.
bool AutomaticRestoreOf(const VString& inStructure, const VFilePath& inData)
{
    // Without a structure no settings can be looked up, and the answer is false: the callers then
    // ask the user.
    if (inStructure.IsEmpty())
        return false;
    VBackupDatabaseState& state = xBackupGetState(VFilePath(inStructure), inData);
    return GetBackupPref(state)->GetValues().fAutomaticRestore;
}

}   // namespace

VBackupMaintenanceServices::VBackupMaintenanceServices(const VFilePath& inUserFolder) : fUserFolder(inUserFolder) {}

VFilePath VBackupMaintenanceServices::_UserFolder() const
{
    // The folder given at construction wins. Otherwise the product's folder is worked out again at
    // each call and not stored, and it can come back empty, which FindLastBackup tests.
    if (!fUserFolder.IsEmpty())
        return fUserFolder;
    VString path;
    Get8ZFolderPath(Get8ZApplicationFolderDatabase(), path, eFolder_UserProduct, false, true);
    VFilePath folder(path);
    if (!folder.IsEmpty())
        folder.ToFolder();
    return folder;
}

// The search has two levels. The pointer file maps each structure path to the path of a history
// file, and that history file maps the same structure path to an array of entries with "dataPath"
// and "backupPath". The structure goes out with the archive because RestoreLastBackup needs it to
// find the settings.
VFilePath VBackupMaintenanceServices::FindLastBackup(const VFilePath& inDataFile, VString* outStructure) const
{
    if (outStructure != nullptr)
        outStructure->Clear();
    VFilePath folder = _UserFolder();
    if (folder.IsEmpty())
        return VFilePath();
    folder.ToSubFile(VString(VBackupHistory::kLastHistoryName));
    VRefPtr<VJSONObject> pointers = ReadJSONObject(folder);
    if (!pointers)
        return VFilePath();
    VString best;
    for (VIndex n = 0; n < pointers->GetCount(); ++n) {
        const VString* name = pointers->GetNthName(n);
        if (name == nullptr)
            continue;
        const VString structure = *name;
        VString historyPath;
        // A bad pointer or an unreadable history skips that structure only; the others are still
        // searched.
        if (!pointers->GetPropertyAsString(structure, historyPath))
            continue;
        VRefPtr<VJSONObject> histories = ReadJSONObject(VFilePath(historyPath));
        if (!histories)
            continue;
        VJSONValue list = histories->GetProperty(structure);
        VJSONArray* entries = list.GetArray();
        // A property that is not an array gives null entries, and the loop does not run.
        for (size_t i = 0; entries != nullptr && i < entries->GetCount(); ++i) {
            const VJSONObject* entry = entries->GetAt(i).GetObject();
            VString data, archive;
            // An entry counts only if its archive still exists on disk. With backups 1, 2 and 3 of
            // the same data file and archive 3 deleted, the result is archive 2.
            if (entry == nullptr || !entry->GetPropertyAsString(VString("dataPath"), data) ||
                !entry->GetPropertyAsString(VString("backupPath"), archive) ||
                !data.EqualToString(inDataFile.GetPath(), true) || !VFile(VFilePath(archive)).Exists())
                continue;
            // The loop does not stop at the first match, so within a list the newest usable entry
            // wins. The structure is set along with it, which keeps the pair consistent.
            best = archive;   // entries are in backup order
            if (outStructure != nullptr)
                *outStructure = structure;
        }
    }
    return best.IsEmpty() ? VFilePath() : VFilePath(best);
}

bool VBackupMaintenanceServices::RestoreLastBackup(VFile* inDataFile)
{
    if (inDataFile == nullptr)
        return false;
    const VFilePath dataPath = inDataFile->GetPath();
    VString structure;
    // The structure found here decides below whose settings say if the restore is automatic.
    VFilePath archive = FindLastBackup(dataPath, &structure);
    if (archive.IsEmpty())
        return false;
    VFilePath folder;
    dataPath.GetFolder(folder);
    VString name;
    dataPath.GetName(name);
    // The work folder lies in the data file's own folder, the one FinishInterruptedRestores later
    // hands over to look for restores that were cut short.
    VFilePath work = folder;
    VString workName(".");
    workName.AppendString(name);
    workName.AppendString(VString(".restore"));
    work.ToSubFolder(workName);
    // The damaged file stays beside under a dated name, or is deleted when
    // the user says so; unless the settings restore automatically, the user
    // is asked first (nobody to ask: nothing is restored).
    VString stamp = ComputeTimeStamp();
    // The stamp ends with a dot so that the extension can follow directly. The name shown to the
    // user is stem, stamp and extension, and the same stamp goes to ExtractDataFiles.
    stamp.AppendString(VString("damaged."));
    bool keepOld = true;
    // An automatic restore skips the question and leaves keepOld true, so the damaged file is
    // deleted only on a user's choice.
    if (!AutomaticRestoreOf(structure, dataPath)) {
        VString stem, damagedName;
        dataPath.GetFileName(stem, false);
        damagedName = stem;
        damagedName.AppendString(stamp);
        damagedName.AppendString(VString(k8ZDataFileExtension));
        VBackupRestoreManualDelegate question;
        question.SetFileName(damagedName);
        // Refusing, or having nobody to ask, returns before the extraction starts.
        if (!question.Show())
            return false;
        // Choice 1 keeps the damaged file; any other validated choice gives it up.
        keepOld = question.GetUserChoice() == 1;
    }
    StErrorDrop drop;
    return ExtractDataFiles(archive, folder, work, keepOld, stamp) == VE_OK;
}

void VBackupMaintenanceServices::FinishInterruptedRestores(const VFile& inDataFile)
{
    // A path without a folder is skipped. The outcome is not passed on, so the caller cannot learn
    // from here whether a restore was finished.
    VFilePath folder;
    if (inDataFile.GetPath().GetFolder(folder))
        (void)xBackupFinishInterruptedRestores(folder);
}

// The data file is rebuilt from its recorded journal alone, when that
// journal holds the data file's whole history: the damaged file is set
// aside (or deleted, as the user says), a new one takes the journal's
// operations and the journal goes on with it.
bool VBackupMaintenanceServices::IntegrateJournal(VFile* inDataFile)
{
    // The rebuild works through the host database's engine base, so without one there is nothing
    // to do. Every check and the user's question come before CloseJournal below; up to there a
    // false return leaves the files in place.
    V8ZDatabase* database = db_GetHostDatabase();
    CDB8ZBase* base = database != nullptr ? database->GetDB8ZBase() : nullptr;
    if (inDataFile == nullptr || base == nullptr)
        return false;
    const VFilePath dataPath = inDataFile->GetPath();
    VFilePath folder;
    if (!dataPath.GetFolder(folder))
        return false;
    // The journal the data file recorded, relative to its folder, and the
    // data file it belongs to.
    VString relative, linkText;
    {
        StErrorDrop drop;
        // The properties are read by path from the file itself and not through the base, so this
        // step does not count on the base having the data file open.
        VRefPtr<VValueBag> properties(db8z_RetainDataFileExtraPropertiesOfFile(dataPath.GetPath()), false);
        const VValueBag* entry = properties ? properties->GetUniqueElement(LogFileBagKey::journal_file) : nullptr;
        if (entry == nullptr || !entry->GetString(LogFileBagKey::filepath, relative) ||
            !entry->GetString(LogFileBagKey::datalink, linkText))
            return false;
    }
    VUUID link;
    VFilePath journal;
    // Only a relative path is accepted, and "./x" with its three characters is the shortest one
    // that passes. "/vol/data.journal" is refused even if the file exists.
    if (relative.GetLength() < 3 || relative.GetCPointer()[0] != '.' || !link.FromHexString(linkText) ||
        !journal.FromRelativePath(folder, relative) || !VFile(journal).Exists())
        return false;
    {
        // Nothing is touched unless the journal can rebuild the data file.
        StErrorDrop drop;
        CDB8ZJournalReader reader;
        int64_t count = 0;
        CDB8ZJournalData* first = nullptr;
        // The order of the tests matters: Open fills the count and must succeed before the link is
        // compared, and operation 1 is read only when the count is not zero.
        if (reader.Open(journal.GetPath(), count) != VE_OK || !reader.MatchesLink(link) || count == 0 ||
            reader.ReadOperation(1, &first) != VE_OK)
            return false;
        // The global number goes on counting across journals, so a first operation numbered 1
        // means that nothing came before this journal. If it were 501, operations 1 to 500 would
        // be missing and the rebuild is refused.
        const bool whole = first->GetGlobalOperationNumber() == 1;
        // The number was copied out above, so the operation can be released before either way out.
        first->Release();
        if (!whole)
            return false;
    }
    VString structure;
    // When the database has no structure file the path stays empty: the user is then asked, and no
    // integration is logged at the end.
    if (VFile* file = database->GetStructureFile())
        structure = file->GetPath().GetPath();
    VString stamp = ComputeTimeStamp();
    stamp.AppendString(VString("damaged."));
    VString stem, damagedName;
    dataPath.GetFileName(stem, false);
    damagedName = stem;
    damagedName.AppendString(stamp);
    damagedName.AppendString(VString(k8ZDataFileExtension));
    bool keepOld = true;
    if (!AutomaticRestoreOf(structure, dataPath)) {
        VBackupRestoreManualDelegate question;
        question.SetFileName(damagedName);
        if (!question.Show())
            return false;
        keepOld = question.GetUserChoice() == 1;
    }
    // The engine must let go of the journal and the data file before the file is moved or deleted
    // and a new one is made at the same path.
    base->CloseJournal();
    if (base->IsDataFileOpen())
        base->CloseDataFile();
    std::error_code failed;
    const std::string native = dataPath.GetPath().ToStdString();
    VFilePath damaged = dataPath;
    damaged.SetFileName(damagedName);
    if (keepOld)
        std::filesystem::rename(native, damaged.GetPath().ToStdString(), failed);
    else
        std::filesystem::remove(native, failed);
    // These side files are named after the data file's path. Left in place, they would sit beside
    // the new data file as if they were its own.
    for (const char* side : {"-wal", "-shm"})
        std::filesystem::remove(native + side, failed);
    const VTime starting = VTime::Now();
    int64_t done = 0;
    VError result;
    {
        StErrorDrop drop;
        // The link read from the old properties is passed on, so the rebuild works with the same
        // identity that the journal was matched against.
        result = db8z_RebuildDataFileFromJournal(base, dataPath.GetPath(), journal.GetPath(), link, done);
        // The journal goes on with the new data file, which the opening
        // opens again as usual.
        if (result == VE_OK)
            result = opening_RecordJournal(base, dataPath, journal);
        // Both calls run after a failure too. The base is left without an open data file in either
        // case, which the later opening counts on.
        base->FlushData();
        base->CloseDataFile();
    }
    // Success and failure are both logged, provided that the structure is known and its state has
    // a log.
    VBackupDatabaseState* state = structure.IsEmpty() ? nullptr : &xBackupGetState(VFilePath(structure), dataPath);
    if (state != nullptr && state->fJournal)
        state->fJournal->LogIntegration(true, dataPath.GetPath(), journal.GetPath(), starting, VTime::Now(), result);
    // The result covers the rebuild and the recording of the journal: an error in either one
    // alerts the user and returns false.
    if (result != VE_OK) {
        VString text("The data file could not be rebuilt from its journal: ");
        text.AppendString(journal.GetPath());
        opening_Alert(text);
        return false;
    }
    return true;
}

void VBackupMaintenanceServices::InitBackupAtOpening(const VFile& inStructure, const VFile& inDataFile, bool inIsNew)
{
    VBackupDatabaseState& state = xBackupGetState(inStructure.GetPath(), inDataFile.GetPath());
    const St8ZFolderDatabase* folders = Get8ZApplicationFolderDatabase();
    VFilePath structureFolder, dataFolder;
    // True only when both folders are known and differ. A structure in /app/ with data in /data/
    // is apart; with both in /app/ it is not, and the last argument below is false whatever the
    // folder settings allow.
    const bool apart = inStructure.GetPath().GetFolder(structureFolder) && inDataFile.GetPath().GetFolder(dataFolder) &&
                       structureFolder != dataFolder;
    InitBackupPref(state, inDataFile.GetPath(), inStructure.GetPath(), inIsNew,
                   folders != nullptr && folders->fAllowUserSettings && apart);
}

int32_t VBackupMaintenanceServices::ChooseJournal(const VFilePath& inData, VFilePath& outPath)
{
    VJournalOpenCreateDelegate dialog(inData);
    eJournalPathUserAnswer answer = kJournalAnswer_Cancelled;
    const bool validated = dialog.Choose(outPath, answer);
    // This answer is returned before the validation test, because going without a journal needs no
    // validated path and must not turn into a cancellation.
    if (answer == kJournalAnswer_WithoutJournal)
        return answer;
    // A dialog that was not validated may have left a path behind; it is cleared so that a
    // cancelled answer carries none.
    if (!validated)
        outPath.Clear();
    return validated ? answer : kJournalAnswer_Cancelled;
}

bool VBackupMaintenanceServices::DisableJournal(V8ZDatabase& ioDatabase)
{
    return DisableDatabaseJournalFile(&ioDatabase) == VE_OK;
}

namespace {

// Returns null when the database has no structure file, as the state is looked up by structure and
// data path. The caller does not own the state.
VBackupDatabaseState* StateOf(V8ZDatabase& ioDatabase, const VFilePath& inData)
{
    VFile* structure = ioDatabase.GetStructureFile();
    if (structure == nullptr)
        return nullptr;
    return &xBackupGetState(structure->GetPath(), inData);
}

// "data.journal" becomes "data 2024-03-07 09h05m02s.journal" (local time).
VFilePath DatedJournalName(const VFilePath& inJournal)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    // The struct counts years from 1900 and months from 0, so 124 and 2 print as 2024-03. The
    // stamp ends with the dot that comes before the extension.
    std::snprintf(stamp, sizeof stamp, " %d-%02d-%02d %02dh%02dm%02ds.", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    VString name, extension;
    inJournal.GetFileName(name, false);
    name.AppendCString(stamp);
    // Without an extension the stamp's final dot is cut off again: "data" becomes "data 2024-03-07
    // 09h05m02s".
    if (inJournal.GetExtension(extension))
        name.AppendString(extension);
    else
        name.Truncate(name.GetLength() - 1);
    VFilePath dated = inJournal;
    dated.SetFileName(name);
    return dated;
}

}   // namespace

void VBackupMaintenanceServices::UseNextJournal(V8ZDatabase& ioDatabase, const VFilePath& inData,
                                                const VFilePath& inJournal, bool inBackUpSoon)
{
    StErrorDrop drop;
    // The next journal starts empty: the backup would otherwise go on
    // writing in whatever file is at its path.
    std::error_code failed;
    // A file already at the path is renamed and not deleted, so its operations stay available
    // under the dated name.
    if (std::filesystem::exists(inJournal.GetPath().ToStdString(), failed))
        std::filesystem::rename(inJournal.GetPath().ToStdString(), DatedJournalName(inJournal).GetPath().ToStdString(),
                                failed);
    (void)SetNextFilePathInJournalFileBag(ioDatabase.GetDB8ZBase(), inData, inJournal);
    // The next journal is already recorded at this point. Without the request for an early backup
    // it just waits for the next one.
    if (!inBackUpSoon)
        return;
    (void)StateOf(ioDatabase, inData);   // the backup journal and settings, set up once
    // Without a scheduler no backup is forced, and the recorded journal still waits in the
    // properties.
    if (VBackupScheduler* scheduler = xBackupGetScheduler())
        scheduler->SetForceBackup(true);
}

VError VBackupMaintenanceServices::IntegrateJournalAtOpening(V8ZDatabase& ioDatabase, const VFilePath& inData,
                                                             const VFilePath& inJournal)
{
    CDB8ZBase* base = ioDatabase.GetDB8ZBase();
    VBackupDatabaseState* state = StateOf(ioDatabase, inData);
    // Without a state the settings are unknown, and the user is asked.
    const bool automatic = state != nullptr && GetBackupPref(*state)->GetValues().fAutomaticLogIntegration;
    VError result = VE_UNKNOWN_ERROR;
    // These starting values stand for a user who chose to integrate, so the automatic case skips
    // the dialog and still enters the first branch below.
    int32_t choice = 1;
    bool asked = true;
    if (!automatic) {
        VBackupIntegrateDelegate question;
        asked = question.Show(choice);
    }
    // With a null base neither branch runs: the result stays VE_UNKNOWN_ERROR and ends in the
    // general alert.
    if (asked && choice == 1 && base != nullptr) {
        const VTime starting = VTime::Now();
        int64_t count = 0;
        {
            StErrorDrop drop;
            result = IntegrateJournalFile(inJournal, base, 0, 0, count);
            // The journal is opened for further writing only once its operations are in the data
            // file. After a failed integration it is not opened here.
            if (result == VE_OK)
                result = base->OpenJournal(inJournal.GetPath());
        }
        // The log tells automatic integrations from those the user asked for, and records failures
        // as well.
        if (state != nullptr && state->fJournal)
            state->fJournal->LogIntegration(automatic, inData.GetPath(), inJournal.GetPath(), starting, VTime::Now(),
                                            result);
    } else if (asked && base != nullptr) {
        // The journal is kept aside and a new one starts at its place; the
        // structure no longer asks for a journal.
        std::error_code failed;
        // The rename has to come before OpenJournal, which uses the same path: the old operations
        // move away under the dated name and the path is free for a new journal.
        std::filesystem::rename(inJournal.GetPath().ToStdString(), DatedJournalName(inJournal).GetPath().ToStdString(),
                                failed);
        // If the rename fails, no journal is opened over the old one and the structure's flag is
        // unchanged. The result is still VE_UNKNOWN_ERROR, so the user is alerted.
        if (!failed) {
            StErrorDrop drop;
            result = base->OpenJournal(inJournal.GetPath());
            (void)ioDatabase.SetStructJournalFlagEnabled(false);
        }
    }
    // This case is tested first because the result is still VE_UNKNOWN_ERROR here, and the general
    // message would hide the reason. That error is also what the caller receives.
    if (!asked) {
        // Nobody could be asked (a headless opening): the opening stops, and
        // says which journal holds the missing operations and which setting
        // integrates it without asking.
        VString text("The data file is older than its journal ");
        text.AppendString(inJournal.GetPath());
        text.AppendCString(": the operations it lacks are not integrated and the database does not open. The backup "
                           "setting Settings/Advanced/AutomaticLogIntegration (integrate the journal automatically) "
                           "integrates it at the opening.");
        opening_Alert(text);
    } else if (ErrorNumber(result) == uint32_t(DB8Z_ERR_JOURNAL_NOT_MATCHING))
        opening_Alert(VString("The journal belongs to another data file."));
    else if (result != VE_OK)
        opening_Alert(VString("An error occurred during the integration of the journal."));
    xBackupSetLastRestoreTime(VTime::Now());
    return result;
}

void maintenance_InstallServices()
{
    // The static object outlives this call, which the opening needs since it is given only the
    // address. It is built without a folder, so the product's user folder is used.
    static VBackupMaintenanceServices sServices;
    opening_SetMaintenanceServices(&sServices);
    xBackupInstallScheduler();
    SetBackupFileGetter(&xBackupGetHostFile);
}

void maintenance_DatabaseDidOpen()
{
    // The results of the last verification and compacting are cleared at opening as well as at
    // closing, so those of one database are not reported for the next.
    VerifyDataTools::ResetLastOperationInfos();
    CompactDataTools::ResetLastOperationInfos();
    // Without a host state neither the cleaning nor the start of the scheduler takes place.
    if (VBackupDatabaseState* state = xBackupGetHostState()) {
        // What a backup stopped midway (a killed process) left in its destination goes now.
        const VString destination = GetBackupPref(*state)->GetValues().fDestinationFolder;
        // Only an absolute destination is cleaned: "/backups" passes, while "backups" or an empty
        // setting is skipped. The test for empty also protects the access to the first character.
        if (!destination.IsEmpty() && destination[0] == '/') {
            VString dataName;
            state->fData.GetFileName(dataName, false);
            (void)xBackupRemoveStoppedWork(VFilePath(destination).ToFolder(), dataName);
        }
        // The scheduler starts after the cleaning, so the work of a backup it launches cannot be
        // taken for what a stopped one left behind.
        xBackupStartSchedulerFor(*state);
    }
}

void maintenance_DatabaseWillClose()
{
    VerifyDataTools::ResetLastOperationInfos();
    CompactDataTools::ResetLastOperationInfos();
}

}   // namespace ovak
