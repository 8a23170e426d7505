// The maintenance and security centre: one window whose nine pages
// (information, verify, backup, compact, activity analysis, restore,
// rollback, repair, encrypt) are built-in dialogs of their own, each driven
// by a page object deriving from MSC_Verify. Moving to another page closes
// the page's dialog and opens the other page's dialog in the same window.
// The centre works on the open host database (mode 1) or, opened at
// start-up with the "open_tools" option, on a structure and a data file
// that are not opened as a database (mode 0). Work that needs the data file
// for itself restarts the application into the centre in mode 0, the page
// and the user's choices carried in the launch bag (the extra bag of the
// start-up parameters).
// Thread rule: the centre belongs to the process that opened it; other
// processes and tasks reach it only through SetMSCState, the commands
// "DATT" and "MSCi" and the count task's message.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "maintenance/detail/VJournalAnalysis.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;

namespace ovak {

class CDB8ZBase;
class CDB8ZRawDataBase;
class V8ZDatabase_application;
class VParsedJournalOp;
class VDatabaseStartupParameters;
struct RollbackInfos;
struct VBackupDatabaseState;
struct V8ZCommand;

enum EMSC_page : int32_t {
    kMSC_Information = 1,
    kMSC_Verify = 2,
    kMSC_Backup = 3,
    kMSC_Compact = 4,
    kMSC_ActivityAnalysis = 5,
    kMSC_Restore = 6,
    kMSC_Rollback = 7,
    kMSC_Repair = 8,
    kMSC_Encrypt = 9,
};

enum EMSC_mode : int32_t { kMSC_WithoutDatabase = 0, kMSC_OnHostDatabase = 1 };

// What runs, as the page buttons show it.
enum EMSC_state : int32_t {
    kMSC_Idle = 0,
    kMSC_Verifying = 1,
    kMSC_Compacting = 2,
    kMSC_RollingBack = 3,
    kMSC_BackingUp = 4,
    kMSC_Restoring = 5,
    kMSC_Repairing = 6,
    kMSC_Analysing = 7,
    kMSC_Encrypting = 8,
};

// The centre's application commands: "DATT" switches to the page of its
// integer parameter, "MSCi" hands over the count task's results.
constexpr uint32_t kMSC_SwitchPageCommand = 0x44415454;
constexpr uint32_t kMSC_CountResultCommand = 0x4D534369;

// What the count task found: per table number (record count, maximum
// entries), and the eight counters of the base's space report.
struct VCountEntriesResult {
    std::map<int16_t, std::pair<int64_t, int64_t>> fTables;
    uint64_t fCounters[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

class MSC_Verify : public VObject, public I8ZDialogDelegate {
public:
    ~MSC_Verify() override;

    // Opens the centre on a page (0 or less: the default page) or brings it
    // to front: on the host database when one is open (nothing on a remote
    // one), else on the files of the given parameters, of the centre shown,
    // or of the user's choice. False when nothing was shown.
    static bool Show(int32_t inPage, VDatabaseStartupParameters* inParams);
    // The state of the current centre (when it has a dialog): enables the
    // page buttons of what runs.
    static void SetMSCState(int32_t inState);
    // The current centre's page object (none: null), its process (0 when
    // there is none) and its dialog.
    static MSC_Verify* GetCurrent();
    static int32_t GetCurrentProcess();
    V8ZDialog* GetDialog() const { return fDialog; }
    // Tells the pages to load the structure information again when they show.
    static void SetResetEntriesTables(bool inReset);

    // The centre's commands as the application hands them over; true when
    // the command was one of them. "DATT" in another process than the
    // centre's is posted on to that process.
    static bool ProcessCentreCommand(const V8ZCommand& inCommand, int32_t inCallingProcess);
    // How commands reach a process (tests replace it); by default the
    // process's command list.
    using CommandPoster = bool (*)(int32_t inProcess, const V8ZCommand& inCommand);
    static void SetCommandPoster(CommandPoster inPoster);

    virtual int32_t GetPage() const { return kMSC_Verify; }
    int32_t GetMode() const { return fMode; }
    VFile* GetStructureFile() const { return fStructure.Get(); }
    VFile* GetDataFile() const { return fData.Get(); }
    V8ZDatabase_application* GetHostDatabase() const { return fHost; }
    const VString& GetOperationName() const { return fOperationName; }
    VValueBag* GetLaunchBag() const { return fLaunchBag.Get(); }
    VTask* GetCountTask() const { return fCountTask.Get(); }

    // The count task's results, kept until the centre's process takes them
    // with "MSCi" (any task may hand them over).
    void SetPendingCount(VCountEntriesResult&& inResult);

    // The dialog's events common to the pages.
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override;

protected:
    MSC_Verify(int32_t inMode, V8ZDatabase_application* inHost, VFile* inStructure, VFile* inData);

    // Stops what the page runs in the background.
    virtual void _CancelAsynchActivities() {}
    // Asks the user to restart on the same files straight into the centre
    // in maintenance mode, on the page, with the launch bag (and the
    // rollback keys when given). False when refused or not possible.
    bool _ReOpenCurrentDatabaseInMSC(int32_t inPage, const RollbackInfos* inRollback);
    void _SetButton(int32_t inPage);
    void _EnableButton(int32_t inPage, bool inEnabled);
    void _SetLaunchParam(VValueBag* inBag);
    void _SetMSCState(int32_t inState);
    void _FirstDialogLoaded(V8ZDialog* inDialog);
    void _InitDatabaseInfo();
    // The data file opened for reading its structure and counting (none
    // without a structure base or data file).
    CDB8ZRawDataBase* _CreateRawDatabase();
    // The structure base the pages read: the host's, or one opened for the
    // structure file (kept while the page lives).
    CDB8ZBase* _GetStructureBase();
    void _ReleaseStructureBase();
    // The backup settings and history of the files the centre works on
    // (none without a structure and a data file).
    VBackupDatabaseState* _GetBackupState() const;
    // The path of the last backup archive of the history (empty when none).
    VString _GetLastBackupPath() const;
    // The form's text variable.
    VString _GetText(const char* inName) const;
    // The page's own work (what the form runs): one of the page's actions,
    // run on the files the centre works on. Nothing by default.
    virtual bool _IsPageOperation(const VString&) const { return false; }
    virtual void _RunPageOperation(const VString&) {}
    // An operation of the page asked for: on the open database, a restart
    // into the centre asked with the operation in "DT_W_Action"; without
    // one it runs at once. False when the action is not the page's.
    bool _AskPageOperation(const VString& inAction);
    // After a restart into the centre the operation of the launch bag runs
    // once, when the page shows.
    void _RunLaunchOperation();
    // The language context the tools call the database's method in (the
    // process's, else one of the page's own).
    VDBLanguageContext* _GetToolsContext();
    // The outcome of the page's last operation: "DT_LastLog" (the log) and
    // "DT_LastError" (0 when it succeeded).
    void _ShowOutcome(VError inError, const VString& inLog);

    V8ZDialog* fDialog = nullptr;   // not owned: the dialog owns the page object
    int32_t fMode = kMSC_WithoutDatabase;
    V8ZDatabase_application* fHost = nullptr;
    VRefPtr<VFile> fStructure;
    VRefPtr<VFile> fData;
    VRefPtr<VDatabaseStartupParameters> fParams;
    VRefPtr<VTask> fCountTask;
    VString fOperationName;
    VRefPtr<VValueBag> fLaunchBag;
    int32_t fProcess = 0;
    bool fSwitching = false;
    bool fQuitOnClose = false;

private:
    static bool _Show(int32_t inPage, int32_t inMode, V8ZDatabase_application* inHost, VFile* inStructure,
                      VFile* inData, VDatabaseStartupParameters* inParams);
    static MSC_Verify* _NewPage(int32_t inPage, int32_t inMode, V8ZDatabase_application* inHost, VFile* inStructure,
                                VFile* inData);
    void _KillCountTask();
    void _ApplyCount(const VCountEntriesResult& inResult);

    VRefPtr<CDB8ZBase> fStructureBase;
    std::string fOwnBaseFolder;
    std::unique_ptr<VDBLanguageContext> fOwnContext;
    std::mutex fCountMutex;
    bool fHasPendingCount = false;       // guarded by fCountMutex
    VCountEntriesResult fPendingCount;   // guarded by fCountMutex
};

class MSC_Information : public MSC_Verify {
public:
    using MSC_Verify::MSC_Verify;
    int32_t GetPage() const override { return kMSC_Information; }
    void DoDialogWillShow(V8ZDialog* inDialog) override;
};

// The backup page: the destination and its free space, the last and next
// backups, the attached files, and the backup started (or stopped) through
// the scheduler's process with its progress.
class MSC_Backup : public MSC_Verify {
public:
    using MSC_Verify::MSC_Verify;
    int32_t GetPage() const override { return kMSC_Backup; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    // Backing up sets the state itself: showing the page keeps it.
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogTimer(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;

    void UpdateInfos();
    // What the backup's progress callback reports (any process).
    void SetProgressBar(int32_t inPercent) { fProgressPercent.store(fMeasured.load() ? inPercent : -1); }
    void SetProgressBarBounded(bool inMeasured);
    bool GetUserAbort() const { return fStopRequest.load(); }
    int32_t GetProgress() const { return fProgressPercent.load(); }

private:
    void _UpdateFreeSpace();
    void _UpdateLastAndNextBackup();
    void _UpdateContent();

    std::atomic<int32_t> fProgressPercent{0};
    std::atomic<bool> fStopRequest{false};
    std::atomic<bool> fMeasured{true};
};

class MSC_Compact : public MSC_Verify {
public:
    using MSC_Verify::MSC_Verify;
    int32_t GetPage() const override { return kMSC_Compact; }
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;

protected:
    bool _IsPageOperation(const VString& inAction) const override;
    void _RunPageOperation(const VString& inAction) override;
};

// The activity analysis page: the operations of the current journal, or of
// a journal file the user chooses, listed by a parse task in batches at the
// page's timer ticks; the list exported as text.
class MSC_ActivityAnalysis : public MSC_Verify {
public:
    using MSC_Verify::MSC_Verify;
    ~MSC_ActivityAnalysis() override;
    int32_t GetPage() const override { return kMSC_ActivityAnalysis; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogTimer(V8ZDialog* inDialog) override;
    bool DoDialogCanCancel(V8ZDialog*) override { return true; }
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;

    // Parses the journal (none: the base's current journal) into the list;
    // false when the parse could not start (true without a journal).
    bool _StartAnalyzing(VFile* inJournal);
    bool _ExportJournalToTextFile(VFile* inJournal, VFile* inDestination);
    bool IsParsing() const { return bool(fParseTask); }
    bool IsExporting() const { return bool(fExportTask); }
    int64_t GetOperationsShown() const { return fRowsAdded; }
    const VString& GetLastParsedPath() const { return fLastParsedPath; }
    void ShowProgressBar() { fProgress = 0; }
    void SetProgressBar(int32_t inPercent) { fProgress = inPercent; }
    void LockToolBar(bool inLocked) { _SetMSCState(inLocked ? kMSC_Analysing : kMSC_Idle); }

protected:
    void _CancelAsynchActivities() override;
    // The base the page reads: the host's, or the structure's own with the
    // data file opened into it.
    CDB8ZBase* _LoadDatabase();
    void _ResizeJournalDataSources();
    void _AddOperationsToList(const std::vector<VRefPtr<VParsedJournalOp>>& inOperations, int64_t inCount,
                              const char* inProgressVariable);
    // One step of the parse or export at a timer tick; true once finished.
    bool _TimerStep(const char* inProgressBar);
    void _StopParse();
    void _StopExport();
    VFile* _RetainCurrentJournal();

    VRefPtr<VParseJournalTask> fParseTask;
    VRefPtr<VExportJournalTask> fExportTask;
    VRefPtr<VProgressIndicator> fIndicator;
    int64_t fRowsAdded = 0;
    int64_t fOperationsShown = 0;
    VString fLastParsedPath;
    int64_t fBrowsedSize = 0;
    int32_t fProgress = 0;
    bool fStop = false;
    bool fOwnDataOpened = false;
};

// The restore page: the backups of the database, the content of the chosen
// archive with the entries to restore ticked, and the restore run in the
// "RestoreProcess" task, which the same button stops.
class MSC_Restore : public MSC_Verify {
public:
    using MSC_Verify::MSC_Verify;
    ~MSC_Restore() override;
    int32_t GetPage() const override { return kMSC_Restore; }
    // Restoring sets the state itself: showing the page keeps it.
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogTimer(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;
    const std::vector<VString>& GetArchivePaths() const { return fArchives; }
    bool IsRestoring() const;
    bool WaitForRestore(int32_t inTimeoutMs);
    [[nodiscard]] VError GetRestoreError() const { return fRestoreError; }
    void ShowProgressBar();
    void SetProgressBar(int32_t inPercent) { fProgressPercent.store(inPercent); }
    bool GetUserAbort() const { return fStopRequest.load(); }

protected:
    void _CancelAsynchActivities() override;

private:
    void _UpdateBackupList();
    void _UpdateBackupInfo();
    void _UpdateDestinationFolder();
    void _StartRestore();
    // After the restore, in the centre's process: its alert, and the
    // journals the user chooses integrated into the restored data.
    void _EndRestore();

    std::vector<VString> fArchives;   // row for row with "BAK_X_Backup_list"
    std::atomic<int32_t> fProgressPercent{0};
    std::atomic<bool> fStopRequest{false};
    VRefPtr<VTask> fRestoreTask;
    VError fRestoreError = VE_OK;
    bool fIntegrate = false;
    VFilePath fRestoredData;        // written by the restore task
    VFilePath fRestoredStructure;   // written by the restore task
    int64_t fIntegrated = 0;

public:
    int64_t GetIntegratedOperations() const { return fIntegrated; }
};

// The rollback page: a centre restarted for a rollback (the launch bag
// holds "rollback_operation_number") runs the "Rollback" process when the
// page shows; the process consumes the keys, so a second showing does not
// roll back again.
// The rollback page: the operations of the current journal, one of which
// the user picks to roll the data back to. On the open database the choice
// restarts the application into the centre with the rollback keys; a
// centre restarted for a rollback (the launch bag holds
// "rollback_operation_number") runs the "Rollback" task when the page
// shows. The task consumes the keys, so a second showing does not roll back
// again.
class MSC_Rollback : public MSC_ActivityAnalysis {
public:
    using MSC_ActivityAnalysis::MSC_ActivityAnalysis;
    ~MSC_Rollback() override;
    int32_t GetPage() const override { return kMSC_Rollback; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoDialogTimer(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;
    // The body of the "Rollback" task.
    void _procRollback();
    bool IsRollbackRunning() const;
    // Waits at most the time-out for a running rollback to end.
    bool WaitForRollback(int32_t inTimeoutMs);
    // What the last rollback ended with.
    [[nodiscard]] VError GetRollbackError() const { return fRollbackError; }
    // The row of the last selected operation of "LB_Backup" (from 1), -1
    // when none.
    int32_t _GetSelectedOperationIndex() const;
    // The path of the last backup archive (empty when none).
    VString GetLastBackupPath() const { return _GetLastBackupPath(); }

protected:
    void _CancelAsynchActivities() override;

private:
    void _LocateCompressedJournalFile();
    void _DisplayJournalDatas();
    void _UpdateUI();
    bool _StartRollback();

    VRefPtr<VTask> fRollbackTask;
    VError fRollbackError = VE_OK;
    int32_t fLastChoice = 1;   // the journal shown: 1 the current one
};

// The repair page: shows the datatables a scan found, lets the user match
// each with a table of the structure, and hands the choices back.
class MSC_Repair : public MSC_Verify {
public:
    using MSC_Verify::MSC_Verify;
    ~MSC_Repair() override;
    int32_t GetPage() const override { return kMSC_Repair; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;

    // The scan result ("datatable" and "missing_datatable" elements) shown
    // one row a datatable with records; the base gives the target tables.
    void SetScanResult(const VValueBag& inScanResult, CDB8ZBase* inBase);
    // The user's choices, one "matching_datatable" element a row.
    void GetScanResult(VValueBag& ioResult) const;
    void SetRecoverInfo(VObject* inInfo);
    VObject* GetRecoverInfo();
    void NotifyJobIsRunning();
    void NotifyJobIsOver();
    bool IsJobRunning() const { return fJobRunning; }
    // While a job runs the close box runs the form's close method
    // ("DT_CloseMethod") instead of closing the window.
    bool DoNeedCallCycleForCloseBox(V8ZDialog*) override { return fJobRunning; }
    void DoDialogWillShow(V8ZDialog* inDialog) override;

protected:
    bool _IsPageOperation(const VString& inAction) const override;
    void _RunPageOperation(const VString& inAction) override;

private:
    VObject* fRecoverInfo = nullptr;   // owned while no job runs
    bool fJobRunning = false;
    VRefPtr<VBagArray> fDatatables;
};

// The encrypt page: the pass phrases are typed into password objects
// ("DT_PassPhrase", the current one; "DT_NewPassPhrase") and wiped once
// used; they never travel in the launch bag.
class MSC_Encrypt : public MSC_Verify {
public:
    using MSC_Verify::MSC_Verify;
    int32_t GetPage() const override { return kMSC_Encrypt; }
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;

protected:
    bool _IsPageOperation(const VString& inAction) const override;
    void _RunPageOperation(const VString& inAction) override;
};

// The list of journal operations that the analysis page and the rollback
// dialog fill: one row an operation in every column array ("LB_Backup"
// false); the dialog names the primary key column "Bkp_RecordBlob" and has
// no "Bkp_Records".
void AddJournalOperationsToList(V8ZDialog* inDialog, const std::vector<VRefPtr<VParsedJournalOp>>& inOperations,
                                const char* inPrimaryKeyColumn, bool inWithRecords);
void ClearJournalList(V8ZDialog* inDialog, const char* inPrimaryKeyColumn, bool inWithRecords);

// The rollback dialog of the open database ("BackupLogReader"): the
// operations of its current journal, parsed in the background, with an
// integrate button; the backup scheduler is held while it shows. True when
// the user validated it.
bool xBackupPlugInForm(V8ZDatabase_application* inDatabase);

class VRollbackDialogDelegate : public I8ZDialogDelegate {
public:
    explicit VRollbackDialogDelegate(CDB8ZBase* inBase);
    ~VRollbackDialogDelegate() override;
    bool Show();
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogDelegateTimer(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    bool IsParsing() const { return bool(fParseTask); }
    int64_t GetRowsAdded() const { return fRowsAdded; }

private:
    void _StopParse();
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<VParseJournalTask> fParseTask;
    int64_t fRowsAdded = 0;
};

// Counts the records of every table of the raw data base (and reads the
// base's space report) in a task of its own, then hands the results to the
// centre through the main task ("Bit tables analyser").
class VCountEntriesTask : public VTask {
public:
    VCountEntriesTask(CDB8ZBase* inBase, CDB8ZRawDataBase* inRaw);
    ~VCountEntriesTask() override;

private:
    int32_t _Body();
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZRawDataBase> fRaw;
};

// The centre's texts: the application's localized string of a key, or of a
// list and item, and the fallback when it has none.
VString msc_Localized(const char* inKey, const char* inFallback);
VString msc_Localized(int32_t inList, int32_t inItem, const char* inFallback);

}   // namespace ovak
