// The backup state of each database, the application's scheduler, the
// backup process and the periodic check the main task runs.
#include "maintenance/VBackupDatabase.h"

#include <map>
#include <memory>
#include <mutex>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZPeriodicCheck.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "maintenance/VBackupRun.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VValues.h"
#include "platform/ipc/VTask.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"

namespace ovak {

namespace {

// Guards only the table, and only while xBackupGetState finds or adds an entry. The states
// themselves are used outside this lock.
std::mutex sStatesMutex;
// Keyed by structure path. Nothing in this file removes an entry, so the state pointers held by
// the scheduler's hooks and by callers stay valid until the application ends.
std::map<std::string, std::unique_ptr<VBackupDatabaseState>> sStates;
// Null until xBackupInstallScheduler runs. The functions below test it first, so a call made
// before start-up does nothing or returns false.
std::unique_ptr<VBackupScheduler> sScheduler;
// Raised by xBackupStopWaiting from another process and polled by the backup process's wait, hence
// atomic.
std::atomic<bool> sStopWaiting{false};
// From the start of the backup process to the end of its body.
std::atomic<bool> sProcessActive{false};
const VString kBackupProcessName("BackupProcess");
// Null means no language root. The backup process is then made without language contexts and the
// database methods do not run.
std::atomic<VBackupLanguageRootGetter> sRootGetter{nullptr};

bool IsProject(const VFilePath& inStructure) { return inStructure.MatchExtension(VString("8ZProject")); }

// The settings folder beside the structure: the package's when the folder
// database names this structure, else "Settings" beside the structure file.
VFilePath StructureSettingsFolder(const VFilePath& inStructure)
{
    // The folder database describes one structure only, so its package path is used only when its
    // structure file is the very one asked for. An empty package path falls through to the
    // computed folder.
    const St8ZFolderDatabase* folders = Get8ZApplicationFolderDatabase();
    if (folders != nullptr && folders->fStructureFile && folders->fStructureFile->GetPath() == inStructure) {
        VFilePath path = GetStructureSettingsPath(folders);
        if (!path.IsEmpty())
            return path;
    }
    // For /Pkg/Project/App.8ZProject the folder is /Pkg/Project, its parent /Pkg, and the result
    // /Pkg/Settings. Any other structure file, say in /Db, gives /Db/Settings.
    VFilePath folder;
    inStructure.GetFolder(folder);
    if (IsProject(inStructure))
        folder.ToParent();   // the package holds the project folder
    folder.ToSubFolder(VString("Settings"));
    return folder;
}

bool AllowsDataSideSettings(const VFilePath& inStructure, const VFilePath& inData)
{
    // Settings beside the data file need the user settings option and a data file. Without a
    // folder database the answer is no.
    const St8ZFolderDatabase* folders = Get8ZApplicationFolderDatabase();
    if (folders == nullptr || !folders->fAllowUserSettings || inData.IsEmpty())
        return false;
    VFilePath a, b;
    // The two files must lie in different folders. A plain structure file and its data side by
    // side would otherwise share one Settings folder, and the two sides could not be told apart.
    return inStructure.GetFolder(a) && inData.GetFolder(b) && a != b;
}

int64_t ModificationOf(const VFilePath& inFile)
{
    // The result 0 stands for no usable time: an empty path, a missing file or unreadable
    // attributes. PeriodicBackupCheck relies on it to keep the loaded settings when the file is
    // gone.
    VFileTimes times;
    VFile file(inFile);
    if (inFile.IsEmpty() || !file.Exists() || file.GetTimeAttributes(times) != VE_OK)
        return 0;
    return times.fModification;
}

// fHistory is used without a test, so the state must come from xBackupGetState, whose set-up makes
// the history.
VTime LastBackupOf(const VBackupDatabaseState& inState) { return inState.fHistory->GetLastBackupTime(); }

// A new database writes its default settings at once only when the
// application's preference for new databases asks for the default policy.
void LoadPref(VBackupPref& ioPref, bool inIsNew)
{
    (void)ioPref.Load(inIsNew && UseDefaultBackupPolicy(), IsProject(ioPref.GetStructurePath()));
}

// The database methods run at the start and at the end of a backup, in the
// language context of the calling process (none: nothing runs).
constexpr short kDatabaseMethod_OnBackupStartup = 9;
constexpr short kDatabaseMethod_OnBackupShutdown = 10;

// Returns the method's answer as a number, or 0 when there is no host database, no current process
// or no language context, so a backup without language support starts as if the method had
// answered 0.
int32_t CallOnBackupStart()
{
    V8ZDatabase* db = db_GetHostDatabase();
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (db == nullptr || process == nullptr || process->GetLanguageContext() == nullptr)
        return 0;
    // The result cell holds 0 before the call, so a method that sets no result answers 0. A cell
    // left undefined skips the conversion and also gives 0.
    champvar_template<256> result{};
    result.fKind = CV_Undefined;
    (void)VValueToCV(VLong(0), &result);
    (void)db->ExecuteDatabaseMethod(process->GetLanguageContext(), kDatabaseMethod_OnBackupStartup, 0, &result);
    int32_t answer = 0;
    if (result.fKind != CV_Undefined)
        (void)CVToLong(result, &answer, true, nullptr);
    // Done after the conversion, since the cell may own storage that the conversion still reads.
    DisposeCV(&result);
    return answer;
}

void CallOnBackupEnd(int32_t inCode)
{
    V8ZDatabase* db = db_GetHostDatabase();
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (db == nullptr || process == nullptr || process->GetLanguageContext() == nullptr)
        return;
    // Cell 0 receives the method's result, which is not used, and cell 1 carries its single
    // argument, the backup's code. The count of 1 in the call covers the argument alone.
    champvar_template<256> cells[2]{};
    cells[0].fKind = CV_Undefined;
    cells[1].fKind = CV_Undefined;
    (void)VValueToCV(VLong(inCode), &cells[1]);
    (void)db->ExecuteDatabaseMethod(process->GetLanguageContext(), kDatabaseMethod_OnBackupShutdown, 1, cells);
    // Both cells are disposed of, including the result nobody reads, because the method may have
    // put a value there.
    DisposeCV(&cells[0]);
    DisposeCV(&cells[1]);
}

// The body of the backup process.
void BackupProcessBody(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    // The scheduler or the host database may be missing by the time the body starts. This path
    // must still clear the number and the active flag, or xBackupWaitForBackupProcess would take
    // the process for a live one.
    VBackupScheduler* scheduler = sScheduler.get();
    VBackupDatabaseState* state = xBackupGetHostState();
    if (scheduler == nullptr || state == nullptr) {
        if (scheduler != nullptr)
            scheduler->SetProcessNumber(0);
        sProcessActive.store(false);
        return;
    }
    // xBackupStartBackupProcess stores the same number once New8ZTask returns, but this body can
    // run before that, so it records the number itself.
    if (inProcess != nullptr)
        scheduler->SetProcessNumber(inProcess->GetNumber());
    // A copy is taken, because PeriodicBackupCheck may reload the settings object while the loop
    // runs. Each backup reads the file again in xBackupRunHostBackup.
    const VBackupPrefValues prefs = GetBackupPref(*state)->GetValues();
    VBackupScheduler::ProcessHooks hooks;
    hooks.fRun = &xBackupRunHostBackup;
    // Waits at most inMs in short slices. With the clock at 5000 and inMs at 60000 it ends at
    // 65000, or sooner when the flag is raised or the task is dying.
    hooks.fWait = [](int64_t inMs) {
        // Cleared as each wait begins, so a request counts for the wait in progress and does not
        // cut short the next one.
        sStopWaiting.store(false);
        const int64_t end = VTaskMgr::GetMilliseconds() + inMs;
        while (!sStopWaiting.load() && VTaskMgr::GetMilliseconds() < end) {
            VTask* task = VTask::GetCurrent();
            if (task != nullptr && task->IsDying())
                break;
            // Inside the application's scheduler the wait lets the other processes run. A plain
            // sleep is the fallback without one.
            if (V8ZScheduler* s = V8ZScheduler::Get())
                s->WaitForEvent(6);
            else
                VTask::Sleep(100);
        }
    };
    hooks.fQuitting = [] {
        VTask* task = VTask::GetCurrent();
        return task != nullptr && task->IsDying();
    };
    // Asks the history each time it is called, so the loop sees a backup finished since the loop
    // began. The captured state outlives the process, as states are never removed.
    hooks.fLastBackup = [state] { return LastBackupOf(*state); };
    hooks.fJournal = state->fJournal.get();
    scheduler->RunBackupLoop(prefs, hooks);
    // The loop is over, and the scheduler is asked for a new reference before the active flag
    // falls. Whoever waits on that flag therefore finds this already done.
    scheduler->AskForNewReference();
    sProcessActive.store(false);
}

// The controller's check, at most once every 120 ticks on the main task.
void PeriodicBackupCheck()
{
    VBackupScheduler* scheduler = sScheduler.get();
    if (scheduler == nullptr)
        return;
    VBackupDatabaseState* state = xBackupGetHostState();
    const St8ZFolderDatabase* folders = Get8ZApplicationFolderDatabase();
    // A remote client runs no backups of its own, so the check stops here although it does have a
    // state.
    if (state == nullptr || (folders != nullptr && folders->fIsRemote))
        return;
    // The choice of side is made again at each pass, so a settings file created or deleted beside
    // the data file takes effect without reopening the database.
    UpdateBackupPref(*state);
    VBackupPref* pref = GetBackupPref(*state);
    const int64_t settingsTime = ModificationOf(pref->GetSettingsFile());
    // Any difference counts, not only a later time, so putting back an older settings file reloads
    // it too. A time of 0 is ignored and the values already loaded stay in force.
    if (settingsTime != 0 && settingsTime != state->fSettingsModification) {
        state->fSettingsModification = settingsTime;
        LoadPref(*pref, false);
        // New settings start with a fresh count of postponed backups.
        scheduler->ResetPostponedCount();
    }
    const int32_t number = scheduler->GetProcessNumber();
    VRefPtr<V8ZTaskConcrete> process;
    // The reference returned is adopted, so it is released when this check returns. Number 0 means
    // no backup process is recorded, and the pointer stays null.
    if (number != 0)
        process = AdoptRef(Get8ZTask(number));
    VBackupScheduler::CheckHooks check;
    check.fPrefs = &pref->GetValues();
    check.fDataModification = ModificationOf(state->fData);
    // A recorded number alone does not prove the process exists: it may have ended without
    // clearing it. The scheduler is told it is alive only if the task is found and says so.
    check.fProcessAlive = process && process->IsAlive();
    check.fStartProcess = &xBackupStartBackupProcess;
    check.fJournal = state->fJournal.get();
    (void)scheduler->PeriodicCheck(check);
}

}   // namespace

VBackupDatabaseState& xBackupGetState(const VFilePath& inStructure, const VFilePath& inData)
{
    VBackupDatabaseState* state = nullptr;
    {
        std::lock_guard<std::mutex> lock(sStatesMutex);
        // The key is the structure path alone. inData serves only in the set-up of the first call,
        // so later calls for the same structure get the state as it was made then.
        std::unique_ptr<VBackupDatabaseState>& made = sStates[inStructure.GetPath().ToStdString()];
        if (!made)
            made = std::make_unique<VBackupDatabaseState>();
        state = made.get();
    }
    // Set up once, outside the table's lock: a remote client's settings
    // come from its server, which may be served by this same process.
    std::call_once(state->fSetUp, [&] {
        VString user, logs;
        Get8ZFolderPath(Get8ZApplicationFolderDatabase(), user, eFolder_UserProduct, true, true);
        VFilePath userFolder(user);
        userFolder.ToFolder();
        state->fHistory = std::make_unique<VBackupHistory>(inStructure.GetPath(), userFolder);
        VFile structure(inStructure), data(inData);
        V8ZDatabase* host = db_GetHostDatabase();
        // A remote client has no backup journal, and its history and
        // settings are fetched from its server when asked.
        const bool remote = host != nullptr && db_IsRemote(host) && inData.IsEmpty();
        if (!remote) {
            GetLogFolder(&structure, &data, true, true, logs);
            VFilePath logFolder(logs);
            logFolder.ToFolder();
            InitBackupJournal(*state, logFolder);
        }
        // Must come before the history is loaded, which needs the destination folder from the
        // settings chosen here.
        InitBackupPref(*state, inData, inStructure, false, AllowsDataSideSettings(inStructure, inData));
        if (!remote)
            (void)state->fHistory->Load(VFilePath(GetBackupPref(*state)->GetValues().fDestinationFolder));
    });
    return *state;
}

// outBase is written only for a local database with a data file. A remote client or a null result
// leaves it as it was, so the caller presets it.
VBackupDatabaseState* xBackupGetHostState(CDB8ZBase** outBase)
{
    V8ZDatabase* db = db_GetHostDatabase();
    // A remote client keeps copies of its server's settings and history,
    // under its structure (it has no data file of its own).
    if (db != nullptr && db_IsRemote(db)) {
        // A client whose database has no structure file still needs a key in the table, and the
        // fixed path "remote" serves as one.
        const VFilePath structure =
            db->GetStructureFile() != nullptr ? db->GetStructureFile()->GetPath() : VFilePath(VString("remote"));
        return &xBackupGetState(structure, VFilePath());
    }
    if (db == nullptr || db->GetDB8ZBase() == nullptr || db->GetStructureFile() == nullptr)
        return nullptr;
    // An empty data path means the data file is not open yet, and a state made now would be set up
    // without it for good.
    const std::string& data = db->GetDB8ZBase()->_GetDataPath();
    if (data.empty())
        return nullptr;
    if (outBase != nullptr)
        *outBase = db->GetDB8ZBase();
    return &xBackupGetState(db->GetStructureFile()->GetPath(), VFilePath(VString(std::string_view(data))));
}

void InitBackupPref(VBackupDatabaseState& ioState, const VFilePath& inData, const VFilePath& inStructure, bool inIsNew,
                    bool inAllowDataSide)
{
    // Both file paths are worked out first. dataFile stays empty when there is no data file, and
    // the tests below rely on that.
    VFilePath structureFile, dataFile;
    xBackupGetXMLPrefFilePathFromStruct(StructureSettingsFolder(inStructure), structureFile);
    VFilePath dataFolder;
    if (!inData.IsEmpty() && inData.GetFolder(dataFolder))
        dataFolder.ToSubFolder(VString("Settings"));
    if (!dataFolder.IsEmpty())
        xBackupGetXMLPrefFilePathFromData(dataFolder, dataFile);
    // Noted before the objects are made. Newly made ones already have the right paths, so only an
    // existing pair goes through the re-initialisation below.
    const bool made = !ioState.fStructureSide;
    // The structure side is loaded before the data side, because the data side may copy its
    // values.
    if (!ioState.fStructureSide) {
        ioState.fStructureSide =
            std::make_unique<VBackupPref>(inStructure, inData, structureFile, VBackupPref::kStructureSide, false);
        LoadPref(*ioState.fStructureSide, inIsNew);
    }
    if (!ioState.fDataSide) {
        ioState.fDataSide =
            std::make_unique<VBackupPref>(inStructure, inData, dataFile, VBackupPref::kDataSide, inAllowDataSide);
        // Without a settings file beside the data, the data side starts as a copy of the
        // structure's values rather than from defaults.
        if (dataFile.IsEmpty() || VFile(dataFile).Exists())
            LoadPref(*ioState.fDataSide, inIsNew);
        else
            ioState.fDataSide->GetValues() = ioState.fStructureSide->GetValues();
    }
    // New paths re-initialise the two objects in place. Their addresses do not change, so fCurrent
    // and pointers handed out earlier still point to live objects.
    if (!made && (ioState.fStructure != inStructure || ioState.fData != inData)) {
        ioState.fStructureSide->Init(inStructure, inData, structureFile, VBackupPref::kStructureSide, false);
        LoadPref(*ioState.fStructureSide, inIsNew);
        ioState.fDataSide->Init(inStructure, inData, dataFile, VBackupPref::kDataSide, inAllowDataSide);
        if (dataFile.IsEmpty() || VFile(dataFile).Exists())
            LoadPref(*ioState.fDataSide, inIsNew);
        else
            ioState.fDataSide->GetValues() = ioState.fStructureSide->GetValues();
    }
    ioState.fStructure = inStructure;
    ioState.fData = inData;
    UpdateBackupPref(ioState);
    // Taken after the side in use is chosen, so the first periodic check does not see a difference
    // and reload what was just loaded.
    ioState.fSettingsModification = ModificationOf(GetBackupPref(ioState)->GetSettingsFile());
}

void UpdateBackupPref(VBackupDatabaseState& ioState)
{
    // The file's existence is tested on disk at each call. Deleting the data side's file brings
    // the structure's settings back at the next call.
    if (ioState.fDataSide && ioState.fDataSide->MayDelete() && !ioState.fDataSide->GetSettingsFile().IsEmpty() &&
        VFile(ioState.fDataSide->GetSettingsFile()).Exists())
        ioState.fCurrent = ioState.fDataSide.get();
    else
        ioState.fCurrent = ioState.fStructureSide.get();
}

VBackupPref* GetBackupPref(VBackupDatabaseState& ioState)
{
    // Chooses a side only when none was chosen yet, and later changes are left to
    // UpdateBackupPref. The result is null if InitBackupPref has not made the objects.
    if (ioState.fCurrent == nullptr)
        UpdateBackupPref(ioState);
    return ioState.fCurrent;
}

void InitBackupJournal(VBackupDatabaseState& ioState, const VFilePath& inFolder)
{
    // An empty folder leaves fJournal null at set-up, so users of the journal pointer must accept
    // null.
    if (inFolder.IsEmpty())
        return;
    // The folder is made by the journal's first line, not before: a
    // database that never backs up gets no logs folder.
    ioState.fJournal = std::make_unique<VBackupJournal>(inFolder);
}

VBackupScheduler* xBackupGetScheduler() { return sScheduler.get(); }

void xBackupInstallScheduler()
{
    // A second call keeps the existing scheduler with its process number and postponed count, and
    // only installs the check again.
    if (!sScheduler)
        sScheduler = std::make_unique<VBackupScheduler>();
    interp_SetPeriodicCheck(&PeriodicBackupCheck, 120);
}

void xBackupStartSchedulerFor(VBackupDatabaseState& ioState)
{
    if (!sScheduler)
        return;
    sScheduler->StartScheduler(LastBackupOf(ioState));
}

namespace {

// The backup's progress as the centre's backup page shows it; its stop
// button cancels the run.
void CentreBackupProgress(VProgressIndicator*, eCallBackAction inAction, uint64_t inValue, uint64_t inTotal,
                          bool& outCancel)
{
    // The cast gives null both when no page is open and when the open page is not the backup page.
    // The backup then goes on without display or stop button.
    auto* page = dynamic_cast<MSC_Backup*>(MSC_Verify::GetCurrent());
    if (page == nullptr)
        return;
    switch (inAction) {
        case CB_OpenProgress:
            page->SetProgressBarBounded(true);
            page->SetProgressBar(0);
            break;
        case CB_OpenProgressUndetermined:
            page->SetProgressBarBounded(false);
            break;
        case CB_UpdateProgress:
            // A percentage: 3 of 8 gives 37, rounded down. An unknown total of 0 gives -1 and
            // avoids a division by zero.
            page->SetProgressBar(inTotal != 0 ? int32_t(inValue * 100 / inTotal) : -1);
            break;
        case CB_CloseProgress:
            break;
    }
    // Looked at for every action, so a stop is passed on even by a call that moves no bar.
    // outCancel is only ever raised here, never lowered.
    if (page->GetUserAbort())
        outCancel = true;
}

}   // namespace

int16_t xBackupRunHostBackup()
{
    CDB8ZBase* base = nullptr;
    // Without a host state nothing is run, and the error is recorded as well as returned, so a
    // later request for the last error agrees.
    VBackupDatabaseState* state = xBackupGetHostState(&base);
    if (state == nullptr) {
        xBackupSetLastError(kBackup_CannotLock);
        return kBackup_CannotLock;
    }
    VBackupPref* pref = GetBackupPref(*state);
    LoadPref(*pref, false);   // each backup starts from the file's settings
    VBackupRunInput input;
    input.fBase = base;
    input.fStructureFile = state->fStructure;
    input.fDataFile = state->fData;
    input.fPrefs = pref->GetValues();
    input.fHistory = state->fHistory.get();
    input.fJournal = state->fJournal.get();
    input.fOnStart = &CallOnBackupStart;
    input.fOnEnd = &CallOnBackupEnd;
    input.fProgress = &CentreBackupProgress;
    return xBackupSaveAllFile(input);
}

bool xBackupStartBackupProcess()
{
    // A false answer tells the caller no process was made. The backup dialog then runs the backup
    // in its own process.
    if (!sScheduler || V8ZScheduler::Get() == nullptr)
        return false;
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    VRefPtr<IRefCountable> token;
    if (current != nullptr)
        token = AdoptRef(current->GetLoginToken());   // the backup runs as the user who asked
    VUUID id;
    id.Regenerate();
    // The options of a process of the application (14): with its language
    // contexts, where the database methods of the backup's start and end run.
    auto options = AdoptRef(new VTaskStartupOptions(14, db_GetHostDatabase(), id));
    VBackupLanguageRootGetter getter = sRootGetter.load();
    VDBLanguageRoot* root = getter != nullptr ? getter() : nullptr;
    // Without a root the flag for language contexts is taken out of 14 and the other flags are
    // kept. CallOnBackupStart and CallOnBackupEnd then find no context and do nothing.
    if (root != nullptr)
        options->SetLanguageRoot(root);
    else
        options->SetFlags(14 & ~uint32_t(kTaskOpt_CreateLanguageContexts));
    uint32_t unique = 0;
    // Raised before the process is made, since its body may run to the end before New8ZTask
    // returns. Raised afterwards, the flag would stay set for a process already gone.
    sProcessActive.store(true);
    const int32_t number =
        New8ZTask(&BackupProcessBody, 0, kBackupProcessName, -19, options.Get(), token.Get(), nullptr, &unique);
    if (number <= 0) {
        sProcessActive.store(false);
        return false;
    }
    // If the body has already ended, this number is stale, but the active flag is down by then and
    // both waiting and asking treat that as ended.
    sScheduler->SetProcessNumber(number);
    return true;
}

void xBackupWaitForBackupProcess()
{
    if (!sScheduler)
        return;
    // Remembers that the task was found at least once. Until then a missing task means not yet
    // recorded, not finished.
    bool seen = false;
    for (;;) {
        const int32_t number = sScheduler->GetProcessNumber();
        if (number == 0 || !sProcessActive.load())
            return;
        // A process made by another one is recorded at the main task's next
        // pass: only one that was seen and has gone, or died, has ended.
        VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
        seen = seen || process;
        // Clears the number and flag on behalf of a process that died before doing so itself.
        // Otherwise this loop would not end.
        if ((seen && !process) || (process && process->GetTask() != nullptr && process->GetTask()->IsDead())) {
            sScheduler->SetProcessNumber(0);
            sProcessActive.store(false);
            return;
        }
        // A process of the application must let the scheduler run the others, or the backup it
        // waits for could not advance. Other tasks simply sleep.
        if (V8ZScheduler* s = V8ZScheduler::Get(); s != nullptr && GetCurrent8ZTask() != nullptr)
            s->WaitForEvent(2);
        else
            VTask::Sleep(20);
    }
}

bool xBackupIsBackupProcessRunning()
{
    // Both parts are needed: the number can outlast the process, and the flag is raised before the
    // number is known.
    return sScheduler && sScheduler->GetProcessNumber() != 0 && sProcessActive.load();
}

void xBackupStopWaiting() { sStopWaiting.store(true); }

void xBackupSetLanguageRootGetter(VBackupLanguageRootGetter inGetter) { sRootGetter.store(inGetter); }

VError xBackupGetLastBackupPath(VString& outPath)
{
    outPath.Clear();
    VBackupDatabaseState* state = xBackupGetHostState();
    if (state == nullptr)
        return VE_OK;
    // No host state and an empty history both give an empty path with VE_OK, so the caller tests
    // the path and not the error.
    const std::vector<VBackupHistoryEntry> entries = state->fHistory->GetEntries();
    if (!entries.empty())
        outPath = entries.back().fBackupPath;
    return VE_OK;
}

void xBackupGetHostFile(int32_t inKind, VString& outPath, uint64_t& outError)
{
    outPath.Clear();
    outError = 0;
    if (inKind == 2) {
        outError = uint64_t(xBackupGetLastBackupPath(outPath));
        return;
    }
    // Any kind other than 1 or 2 gets no state here and so returns an empty path with error 0.
    VBackupDatabaseState* state = inKind == 1 ? xBackupGetHostState() : nullptr;
    if (state != nullptr && GetBackupPref(*state) != nullptr)
        outPath = GetBackupPref(*state)->GetSettingsFile().GetPath();
}

}   // namespace ovak
