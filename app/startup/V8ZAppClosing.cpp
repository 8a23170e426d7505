// The closing services of the application: its flags tell whether a
// database is open and whether the exit method runs, the exit process runs
// the host database's On Exit method, a failed close drops the restart
// parameters and marks the close final, and a successful one releases the
// host database.
#include "app/startup/detail/V8ZAppClosing.h"

#include "app/detail/V8ZApplication.h"
#include "app/detail/V8ZCoreApplication.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include <atomic>
#include <vector>

#include "Sources/CoreRuntime/VResourceCommands.h"
#include "database/services/VComponentBridgeSQL.h"
#include "design/monitor/V8ZMonitor.h"
#include "designlists/VDesignLists.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "maintenance/VBackupCommands.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/folders/V8ZSettingsWriter.h"
#include "opening/services/V8ZDatabaseBridges.h"
#include "opening/services/V8ZDatabaseClosing.h"
#include "pictures/V8ZPictureManager.h"
#include "plugins/V8ZPluginCalls.h"
#include "platform/core/VError.h"
#include "security/VSecurityLogin.h"
#include "soap/VProcInfoManager.h"
#include "web/VWebServer.h"
#include "web/VCallScriptPHP.h"

namespace ovak {

namespace {

constexpr int32_t kOnExitMethodIndex = 3;

std::atomic<AutoCloseDialogsCloser> sAutoCloseDialogsCloser{nullptr};

class VAppClosingServices : public IV8ZClosingServices {
public:
    bool IsDatabaseOpen() override { return application.load(); }
    std::atomic<bool>& ExitMethodRunning() override { return dejacallexitproc; }
    int32_t GetStartupStatus() override
    {
        // 2 once the start-up phase is over, whether a start-up method ran or not.
        if (gDatabase_application == nullptr)
            return -1;
        switch (ovak::GetStartupStatus(gDatabase_application)) {
            case kStartupMethod_Done:
            case kStartupMethod_Skipped: return 2;
            case kStartupMethod_Running: return 1;
            default: return 0;
        }
    }
    void RunExitMethod() override
    {
        if (gDatabase_application == nullptr)
            return;
        // The components are told before and after the exit method.
        RunHostComponentsEvent(gDatabase_application, 3);
        (void)RunHostDatabaseMethod(gDatabase_application, kOnExitMethodIndex);
        RunHostComponentsEvent(gDatabase_application, 4);
        VErrorContext::Current().Clear();   // reported by the error display of the run
    }
    void CheckQuitMode(bool inOK) override
    {
        if (inOK)
            return;
        if (V8ZApplication* app = V8ZApplication::sSingleton) {
            VRefPtr<VDatabaseStartupParameters> dropped = AdoptRef(app->ForgetNextStartupParameters());
        }
        fermepourquit = true;
    }
    void CloseAutoCloseModelessDialogs() override
    {
        if (AutoCloseDialogsCloser closer = sAutoCloseDialogsCloser.load())
            (void)closer(true);
    }
    bool IsWebServerRunning() override
    {
        VWebServer* server = GetHostWebServer();
        return server != nullptr && server->IsRunning();
    }
    void StopWebServer() override { CloseHostWebServer(); }
    void StopCooperativeExecutorTasks() override
    {
        if (VComponentBridgeSQL* bridge = GetSQLServerBridge())
            bridge->StopCooperativeExecutorTasks();
    }
    void CloseDatabase() override
    {
        // The form editor windows close first (a changed form is saved):
        // their documents hold the database.
        VFormEditorMgr_JSON::CloseAllEditors();
        // Changed settings go to their files before the database goes. A
        // file that cannot be written keeps its old content; the close goes
        // on (no process is left to show the error).
        if (!opening_FlushDatabaseSettings(gDatabase_application))
            VErrorContext::Current().Clear();
        CloseHostWebServer();   // stopped already unless it never ran
        // The PHP interpreter goes with the database, its forced settings too.
        (void)VCallScriptPHP::Quit8ZHandledFastCGI(true, true);
        Soap_ReleaseProcInfoManager(gDatabase_application);
        UninstallDatabaseBridges(gDatabase_application);
        application = false;
        // Every process that ran over the host's language root has ended.
        ReleaseHostLanguageRoot();
        if (gDatabase_application != nullptr) {
            // No method runs any more: the plug-ins get their de-init event,
            // then go, the components' first.
            UnloadPlugins(*gDatabase_application);
            std::vector<V8ZDatabase*> components;
            gDatabase_application->GetComponents(components);
            for (V8ZDatabase* component : components) {
                DropDesignLists(component);
                V8ZPictureManager::SetManager(component, nullptr);
                ReleaseDatabaseResourceChain(component);
            }
        }
        DropDesignLists(gDatabase_application);
        V8ZPictureManager::SetManager(gDatabase_application, nullptr);
        // Resource files that methods opened close with their database.
        ReleaseDatabaseResourceChain(gDatabase_application);
        security_CloseDatabase(gDatabase_application);
        maintenance_DatabaseWillClose();
        V8ZMonitor::StopDataModel();
        V8ZMonitor::Destroy();
        SetHostDatabase(nullptr);
    }
};

}  // namespace

AutoCloseDialogsCloser SetAutoCloseDialogsCloser(AutoCloseDialogsCloser inCloser)
{
    return sAutoCloseDialogsCloser.exchange(inCloser);
}

bool CloseApplicationDatabase()
{
    VAppClosingServices services;
    return CloseDatabaseAndProcesses(services);
}

}  // namespace ovak
