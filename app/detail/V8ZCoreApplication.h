// V8ZCoreApplication: the lower layer of the one application object. It runs
// the toolbox start-up (task manager, command line), the user's preferences
// and the legacy state flags, keeps the exit status and the process logger,
// runs the main loop (Run calls DoRun then DoQuit) and takes everything down
// again, waiting for the remaining tasks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "platform/core/VCommandLineParser.h"
#include "platform/core/VLog.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/gui/VKeyboardManager.h"
#include "platform/ipc/VApplication.h"
#include "resources/VResourceChain.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VPreferencesListener;
class VLegacyLanguageSyntax;
class VB8ZApplicationServices;
class VTCPSelectIOPool;
class VWorkerPool;

// Legacy state flags of the application (main thread; atomics because the
// language processes read them from their own threads between turns).
extern std::atomic<bool> application;
extern std::atomic<bool> finuse;
extern std::atomic<bool> inusermode;
extern std::atomic<bool> enback;
extern std::atomic<bool> askquit;
extern std::atomic<bool> fermepourquit;
extern std::atomic<bool> dejacallexitproc;
extern std::atomic<int32_t> structprocess;

// Exit statuses of the process.
enum : int32_t {
    kExitStatus_OK = 0,
    kExitStatus_StartupFailed = 1,
    kExitStatus_CannotOpenDatabase = 3,
    kExitStatus_TasksPending = 4,
};

// Thread rule: built, initialised, run and destroyed on the main thread.
class V8ZCoreApplication : public VApplication, public I8ZActionHandler {
public:
    V8ZCoreApplication(int inArgc, const char* const* inArgv);
    ~V8ZCoreApplication() override;

    static V8ZCoreApplication* sSingleton;

    // The start-up sequence; true when the system can run.
    [[nodiscard]] virtual bool Init(unsigned int inMask);
    // Runs DoRun and then DoQuit.
    void Run();
    virtual void DoRun() {}
    virtual void DoQuit();

    // Declares and parses the command line: 0 valid, 2 the run does not go
    // on (version or usage printed), anything else an error.
    [[nodiscard]] virtual int DoParseCommandLine(VCommandLineParser& ioParser);
    virtual bool DoInitPreferences();

    virtual void QuitAsynchronously(const VString* inMessage);
    virtual void ConfirmAndQuit() { QuitAsynchronously(nullptr); }
    bool IsQuitting() const;
    virtual void NeedMoreTimeToQuit() {}

    bool IsDialogLogged(const VString& inDialogText) const override { return false; }
    virtual bool IsDesignModeAllowed(short) const { return false; }
    // The runtime explorer opens only when the preference allows it.
    virtual bool IsRuntimeExplorerAllowed(short) const;
    virtual bool IsUserModeAllowed(short) const { return false; }

    // The cache size to ask the engine for, in bytes: a percentage of the
    // physical memory left after the reserve, between the minimum and the
    // maximum. The engine has no answer of its own beyond the minimum.
    static uint64_t ComputeDatabaseBestCacheSize(uint64_t inMaximum, uint64_t inMinimum, uint64_t inReserve,
                                                 int32_t inPercent);
    int32_t GetExitStatus() const { return fExitStatus.load(); }
    void SetExitStatus(int32_t inStatus) { fExitStatus.store(inStatus); }
    VLogger* GetLogger() const { return fLogger.Get(); }
    VPreferences* GetPreferences() const { return fPreferences.Get(); }
    // Writes changed preferences to the user's preferences file now; false
    // when they could not be written.
    bool FlushPreferences();
    // The toolbox task on which dialogs must run, retained: the main task
    // here; null when there is none.
    virtual VTask* RetainPreferredTaskForUserInterface() const;
    // The file the user's preferences are read from and written to.
    const VFilePath& GetPreferencesFile() const { return fPreferencesFile; }
    // Holds the application's preferences and follows their changes: each
    // change of a layer reaches DoPreferencesChanged in the task that set
    // them (a message, never on the thread that changed them); it is also
    // called once at once. Nothing happens for the preferences already held.
    void SetPreferences(VPreferences* inPreferences);
    // The parts that keep a copy of preferences read them again: each
    // receiver added with AddPreferencesReceiver, in order.
    virtual void DoPreferencesChanged(const VPreferences* inPreferences);
    using PreferencesReceiver = void (*)(const VPreferences* inPreferences);
    void AddPreferencesReceiver(PreferencesReceiver inReceiver) { fPreferencesReceivers.push_back(inReceiver); }
    const VString& GetProductName() const { return fProductName; }
    // The method editor's syntax service, one for the application's life;
    // it follows the application's preferences.
    VLegacyLanguageSyntax* GetLanguageSyntax() const { return fLanguageSyntax.get(); }

    // The legacy resource files and the keyboard manager set up by Init.
    VResourceChain* GetResourceChain() const { return fResourceChain.get(); }
    VKeyboardManager* GetKeyboardManager() const { return fKeyboardManager.get(); }

    // The application's standard action manager, made with the application.
    V8ZActionManager* GetActionManager() const { return fActionManager.get(); }
    // The application ends every chain of actions: it performs "quit"
    // (confirmed, then an asynchronous quit) and "showClipboard".
    bool IAH_InvokeAction(const VString& inAction) override;
    void IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates) override;

    // The application's shared worker pool, made on first call (from any
    // task): at most 32767 workers and 5 waiting tasks, 5 idle workers kept
    // for a minute. Null once the application has quit. The engine reaches
    // it, and the select I/O pool, through the engine callbacks.
    VWorkerPool* GetSharedWorkerPool();
    // The shared select I/O pool, taken by the constructor; null once the
    // application has quit.
    VTCPSelectIOPool* GetSharedSelectIOPool() const;

    int GetArgc() const { return fArgc; }
    const char* const* GetArgv() const { return fArgv; }

protected:
    VString fProductName{"8Z"};

private:
    // The toolbox components every database uses (the ZIP component).
    void _RetainGlobalComponents();
    void _ReleaseGlobalComponents();
    // The application's localization manager, made from the resources
    // folder's language folders.
    void _Init_Localization(const VFilePath& inResources);

    int fArgc;
    const char* const* fArgv;
    std::atomic<int32_t> fExitStatus{kExitStatus_StartupFailed};
    VRefPtr<VLogger> fLogger;
    VRefPtr<VPreferences> fPreferences;
    VFilePath fPreferencesFile;
    std::unique_ptr<VPreferencesListener> fPreferencesListener;
    std::unique_ptr<VLegacyLanguageSyntax> fLanguageSyntax;
    std::vector<PreferencesReceiver> fPreferencesReceivers;
    bool fTaskMgrStarted = false;
    bool fComponentsRetained = false;
    bool fOwnsLocalization = false;
    std::unique_ptr<VResourceChain> fResourceChain;
    std::unique_ptr<VKeyboardManager> fKeyboardManager;
    std::unique_ptr<V8ZActionManager> fActionManager;
    // The shared pools (the worker pool guarded by fPoolsLock), released
    // by DoQuit: the worker pool stops there and goes with the object.
    mutable std::mutex fPoolsLock;
    std::unique_ptr<VWorkerPool> fSharedWorkerPool;
    VTCPSelectIOPool* fSharedSelectIOPool = nullptr;
    bool fPoolsReleased = false;
    std::unique_ptr<VB8ZApplicationServices> fEngineServices;
};

}   // namespace ovak
