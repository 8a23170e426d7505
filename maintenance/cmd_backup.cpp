// The backup and journal commands of the language: a backup of the host
// database now (887), its information by selector (888), the restore
// information (889), a restore of an archive into a folder (918), the
// journal commands that are refused (926, 927, 1312) and the reload of
// the backup history.
#include "maintenance/VBackupCommands.h"

#include <map>
#include <memory>
#include <mutex>

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "maintenance/VBackupRestore.h"
#include "maintenance/VBackupRun.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VTimeFormats.h"
#include "platform/engine/DB8Z.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// The backup state of one database: its history and backup journal.
struct BackupState {
    std::unique_ptr<VBackupHistory> fHistory;
    std::unique_ptr<VBackupJournal> fJournal;
    VFilePath fDestination;
};

std::mutex sStatesMutex;
std::map<std::string, std::unique_ptr<BackupState>> sStates;
VTime sLastRestore;

struct HostFiles {
    CDB8ZBase* fBase = nullptr;
    VFilePath fStructure;
    VFilePath fData;
};

bool GetHostFiles(HostFiles& outFiles)
{
    V8ZDatabase* db = db_GetHostDatabase();
    if (db == nullptr || db->GetDB8ZBase() == nullptr || db->GetStructureFile() == nullptr)
        return false;
    outFiles.fBase = db->GetDB8ZBase();
    outFiles.fStructure = db->GetStructureFile()->GetPath();
    const std::string& data = outFiles.fBase->_GetDataPath();
    if (data.empty())
        return false;
    outFiles.fData = VFilePath(VString(std::string_view(data)));
    return true;
}

// The settings in use: the defaults, the destination being the database
// folder (the structure's folder, or above the project folder).
VBackupPrefValues DefaultPrefs(const VFilePath& inStructure)
{
    VBackupPrefValues prefs;
    const bool project = inStructure.MatchExtension(VString("8ZProject"));
    prefs.fIncludeStructureFile = !project;
    VFilePath folder;
    inStructure.GetFolder(folder);
    if (project)
        folder.ToParent();
    prefs.fDestinationFolder = folder.GetPath();
    return prefs;
}

BackupState& StateOf(const HostFiles& inFiles)
{
    std::lock_guard<std::mutex> lock(sStatesMutex);
    std::unique_ptr<BackupState>& state = sStates[inFiles.fStructure.GetPath().ToStdString()];
    if (!state) {
        state = std::make_unique<BackupState>();
        VString user, logs;
        const St8ZFolderDatabase* folders = Get8ZApplicationFolderDatabase();
        Get8ZFolderPath(folders, user, eFolder_UserProduct, true, true);
        VFile structure(inFiles.fStructure), data(inFiles.fData);
        GetLogFolder(&structure, &data, true, true, logs);
        VFilePath userFolder(user);
        userFolder.ToFolder();
        state->fHistory = std::make_unique<VBackupHistory>(inFiles.fStructure.GetPath(), userFolder);
        VFilePath logFolder(logs);
        logFolder.ToFolder();
        state->fJournal = std::make_unique<VBackupJournal>(logFolder);
        state->fDestination = VFilePath(DefaultPrefs(inFiles.fStructure).fDestinationFolder);
        (void)state->fHistory->Load(state->fDestination);
    }
    return *state;
}

void SetOK(runtime8zLink* inLink, bool inOK)
{
    if (auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
        context->SetOKVariable(inOK);
}

void SetDocument(runtime8zLink* inLink, const VString& inPath)
{
    if (auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
        context->SetDocumentVariable(inPath);
}

datum DatumOf(const VTime& inTime)
{
    int32_t y, mo, d, h, mi, s, ms;
    inTime.GetLocalTime(y, mo, d, h, mi, s, ms);
    return datum{int16_t(d), int16_t(mo), int16_t(y)};
}

int32_t SecondsOf(const VTime& inTime)
{
    int32_t y, mo, d, h, mi, s, ms;
    inTime.GetLocalTime(y, mo, d, h, mi, s, ms);
    return h * 3600 + mi * 60 + s;
}

void do_BackupLaunchBackup(runtime8zLink* inLink)
{
    HostFiles files;
    if (!GetHostFiles(files)) {
        xBackupSetLastError(kBackup_CannotLock);
        SetOK(inLink, false);
        return;
    }
    BackupState& state = StateOf(files);
    VBackupRunInput input;
    input.fBase = files.fBase;
    input.fStructureFile = files.fStructure;
    input.fDataFile = files.fData;
    input.fPrefs = DefaultPrefs(files.fStructure);
    input.fHistory = state.fHistory.get();
    input.fJournal = state.fJournal.get();
    SetOK(inLink, xBackupSaveAllFile(input) == kBackup_OK);
}

void do_BackupGetBackupInfo(runtime8zLink* inLink)
{
    if (GetParamKind(inLink, 3) == CV_Undefined || GetParamKind(inLink, 4) != CV_Undefined)
        return;   // exactly three parameters
    HostFiles files;
    const int32_t selector = GetLongParam(inLink, 1);
    std::vector<VBackupHistoryEntry> entries;
    if (GetHostFiles(files))
        entries = StateOf(files).fHistory->GetEntries();
    const bool any = !entries.empty() && entries.back().fBackupNumber != 0;
    switch (selector) {
        case 0:
            SetDateParam(inLink, 2, any ? DatumOf(entries.back().fStarting) : datum{0, 0, 0});
            SetTimeParam(inLink, 3, any ? SecondsOf(entries.back().fStarting) : 0);
            break;
        case 2:
            SetLongParam(inLink, 2, xBackupGetLastError());
            SetStringParam(inLink, 3,
                           xBackupGetLastError() == kBackup_OK ? VString()
                                                               : BackupErrorJournalText(xBackupGetLastError()));
            break;
        case 5:
            if (any) {
                SetLongParam(inLink, 2, int32_t(entries.back().fDuration));
                SetStringParam(inLink, 3, VString(std::string_view(FormatRFC3339(entries.back().fStarting))));
            }
            break;
        default:
            break;
    }
}

void do_BackupGetRestoreInfo(runtime8zLink* inLink)
{
    if (GetParamKind(inLink, 3) == CV_Undefined || GetParamKind(inLink, 4) != CV_Undefined)
        return;
    switch (GetLongParam(inLink, 1)) {
        case 0:
            SetDateParam(inLink, 2, sLastRestore.GetStamp() != 0 ? DatumOf(sLastRestore) : datum{0, 0, 0});
            SetTimeParam(inLink, 3, sLastRestore.GetStamp() != 0 ? SecondsOf(sLastRestore) : 0);
            break;
        case 2:
            SetLongParam(inLink, 2, 0);
            SetStringParam(inLink, 3, VString());
            break;
        default:
            break;
    }
}

void do_BackupLaunchRestore(runtime8zLink* inLink)
{
    VString archiveText, folderText;
    (void)GetStringOptParam(inLink, 1, archiveText);
    (void)GetStringOptParam(inLink, 2, folderText);
    const St8ZFolderDatabase* folders = Get8ZApplicationFolderDatabase();
    VFilePath archive, destination;
    if (!archiveText.IsEmpty())
        GetVFilePathFromLanguagePath(folders, archiveText, archive, false);
    if (!folderText.IsEmpty())
        GetVFilePathFromLanguagePath(folders, folderText, destination, true);
    // Without an archive and a destination the restore would ask for them:
    // the dialogs that ask are not part of this build, so nothing runs.
    if (archive.IsEmpty() || destination.IsEmpty()) {
        SetOK(inLink, false);
        SetDocument(inLink, VString());
        return;
    }
    destination.ToFolder();
    const bool done = xBackupRestoreArchive(archive, destination) == VE_OK;
    if (done)
        sLastRestore = VTime::Now();
    SetOK(inLink, done);
    SetDocument(inLink, done ? destination.GetPath() : VString());
}

// Commands of another server's journal: always refused with 1412.
void do_RefusedLogFile(runtime8zLink* inLink)
{
    (void)ThrowError8Z(inLink != nullptr ? inLink->fBlock : nullptr, 1412);
    SetOK(inLink, false);
}

void do_BackupReloadHistory(runtime8zLink*)
{
    HostFiles files;
    if (!GetHostFiles(files))
        return;
    BackupState& state = StateOf(files);
    (void)state.fHistory->Load(state.fDestination);
}

}   // namespace

void maintenance_InstallCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {887, &do_BackupLaunchBackup},  {888, &do_BackupGetBackupInfo}, {889, &do_BackupGetRestoreInfo},
        {918, &do_BackupLaunchRestore}, {926, &do_RefusedLogFile},      {927, &do_RefusedLogFile},
        {1312, &do_RefusedLogFile},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivate[] = {
        {1690, &do_BackupReloadHistory},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}   // namespace ovak
