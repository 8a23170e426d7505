// The application's hooks around the life of the host database: once the
// database is open they start the services that live as long as it (web
// server, backup scheduler, SQL bridge and server, monitor, help menu,
// client controller) and fire the did-open signal; before it closes they
// fire the will-close signal and stop the services again. Each step is
// virtual so that another application class can change one of them; the
// services themselves are reached through IAppDatabaseServices.
// Thread rule: the first process, on the main thread.
#pragma once

#include <cstdint>

#include "platform/ipc/VSignal.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {

class V8ZDatabase;

// The services started and stopped around the host database; the defaults
// are those of an application that has none of them.
class IAppDatabaseServices {
public:
    virtual ~IAppDatabaseServices() = default;
    virtual bool IsHeadless() const { return false; }

    // Opening.
    virtual bool WebServerStartsAutomatically(V8ZDatabase*) const { return false; }
    virtual void StartWebServer(V8ZDatabase*) {}
    virtual bool IsRemote(V8ZDatabase*) const { return false; }
    virtual void StartBackupScheduler(V8ZDatabase*) {}
    [[nodiscard]] virtual int32_t StartSQLBridge(V8ZDatabase*) { return 0; }
    virtual bool HasSQLServerComponent() const { return false; }
    virtual int32_t GetLocaleKind() const { return 0; }
    virtual void SetSQLServerLocaleFlag(bool) {}
    virtual void UpdateMonitorAuthorization() {}
    virtual void ResetVerifyAndCompactInfo() {}
    virtual void MakeHelpMenu(V8ZDatabase*) {}
    virtual bool CanOpenMonitor(V8ZDatabase*) const { return false; }
    virtual void EnableMonitorCommand(bool) {}
    virtual void ClearScriptIniUpdated() {}
    virtual void ControllerStartUsingDatabase(V8ZDatabase*) {}
    virtual void ResetStdOutLogPending() {}

    // Closing.
    // Asks the monitor window to close; false when none is open.
    virtual bool CloseMonitorWindow() { return false; }
    // Lets pending messages run for at most inMilliseconds.
    virtual void RunPendingMessages(int32_t) {}
    virtual void StopFastCGIProcesses() {}
    [[nodiscard]] virtual int32_t StopSQLBridge(V8ZDatabase*) { return 0; }
    virtual void StopTCPSessions() {}
    [[nodiscard]] virtual int32_t StopSQLServer() { return 0; }
    virtual void HideFontAndColorPanels() {}
    virtual void ControllerStopUsingDatabase() {}
};

class V8ZDatabaseHooks {
public:
    explicit V8ZDatabaseHooks(IAppDatabaseServices& inServices) : fServices(inServices) {}
    virtual ~V8ZDatabaseHooks() = default;

    // Runs every step without stopping on a result; the last step's result.
    int32_t TellDatabaseDidOpen(V8ZDatabase* inDatabase);
    void TellDatabaseFailedToOpen(int32_t) {}
    void TellDatabaseWillClose(V8ZDatabase* inDatabase);

    VSignalT_1<V8ZDatabase*>& GetSignal_DatabaseDidOpen() { return fDidOpen; }
    VSignalT_1<V8ZDatabase*>& GetSignal_DatabaseWillClose() { return fWillClose; }

protected:
    virtual int32_t _DatabaseDidOpen_InitWebServer(V8ZDatabase* inDatabase);
    virtual int32_t _DatabaseDidOpen_InitBackup(V8ZDatabase* inDatabase);
    virtual int32_t _DatabaseDidOpen_InitComponents(V8ZDatabase* inDatabase);
    virtual int32_t _DatabaseDidOpen_Init_Others(V8ZDatabase* inDatabase);
    virtual int32_t _DatabaseWillClose_DeInitComponents(V8ZDatabase* inDatabase);
    virtual int32_t _DatabaseWillClose_DeInit_Others(V8ZDatabase* inDatabase);

    IAppDatabaseServices& fServices;

private:
    VSignalT_1<V8ZDatabase*> fDidOpen{VSignal::ESM_ImmediateInSameTask};
    VSignalT_1<V8ZDatabase*> fWillClose{VSignal::ESM_ImmediateInSameTask};
};

}   // namespace ovak
