// The steps run after the host database opened and before it closes, in
// their fixed order, with the signals that announce both moments.
#include "app/commands/detail/V8ZDatabaseHooks.h"

namespace ovak {

// Starts the services that depend on an opened database and stops them again before it closes,
// with fServices doing the actual work. On opening, the signal is triggered after the start steps,
// so its listeners find them done. On closing, it is triggered before the FastCGI, SQL and
// controller stops, so its listeners run ahead of those.
int32_t V8ZDatabaseHooks::TellDatabaseDidOpen(V8ZDatabase* inDatabase)
{
    int32_t result = _DatabaseDidOpen_InitWebServer(inDatabase);
    result = _DatabaseDidOpen_InitBackup(inDatabase);
    result = _DatabaseDidOpen_InitComponents(inDatabase);
    result = _DatabaseDidOpen_Init_Others(inDatabase);
    if (fServices.IsHeadless())
        fServices.ResetStdOutLogPending();
    (void)fDidOpen.Trigger(inDatabase);
    return result;
}

// The loop asks CloseMonitorWindow at most ten times, with waited running from 0 to 90, and ends
// early once it returns false.
void V8ZDatabaseHooks::TellDatabaseWillClose(V8ZDatabase* inDatabase)
{
    // The monitor window lives in a task of its own: let it run while it
    // closes, for at most 100 ms.
    for (int32_t waited = 0; waited < 100 && fServices.CloseMonitorWindow(); waited += 10)
        fServices.RunPendingMessages(10);
    (void)fWillClose.Trigger(inDatabase);
    fServices.StopFastCGIProcesses();
    (void)_DatabaseWillClose_DeInitComponents(inDatabase);
    (void)_DatabaseWillClose_DeInit_Others(inDatabase);
}

int32_t V8ZDatabaseHooks::_DatabaseDidOpen_InitWebServer(V8ZDatabase* inDatabase)
{
    if (fServices.WebServerStartsAutomatically(inDatabase))
        fServices.StartWebServer(inDatabase);
    return 0;
}

int32_t V8ZDatabaseHooks::_DatabaseDidOpen_InitBackup(V8ZDatabase* inDatabase)
{
    // A remote database gets no backup scheduler here.
    if (!fServices.IsRemote(inDatabase))
        fServices.StartBackupScheduler(inDatabase);
    return 0;
}

int32_t V8ZDatabaseHooks::_DatabaseDidOpen_InitComponents(V8ZDatabase* inDatabase)
{
    int32_t result = fServices.StartSQLBridge(inDatabase);
    // A failed bridge ends the step early, so the locale flag keeps its previous value.
    if (result != 0)
        return result;
    if (fServices.HasSQLServerComponent()) {
        int32_t kind = fServices.GetLocaleKind();
        // Kinds 1, 4 and 5 set the flag; another kind clears it.
        fServices.SetSQLServerLocaleFlag(kind == 1 || kind == 4 || kind == 5);
    }
    return 0;
}

int32_t V8ZDatabaseHooks::_DatabaseDidOpen_Init_Others(V8ZDatabase* inDatabase)
{
    fServices.UpdateMonitorAuthorization();
    fServices.ResetVerifyAndCompactInfo();
    if (!fServices.IsHeadless())
        fServices.MakeHelpMenu(inDatabase);
    fServices.EnableMonitorCommand(fServices.CanOpenMonitor(inDatabase));
    fServices.ClearScriptIniUpdated();
    fServices.ControllerStartUsingDatabase(inDatabase);
    return 0;
}

// Unlike on opening, a failing StopSQLBridge does not end the step: the TCP sessions and the SQL
// server are still stopped.
int32_t V8ZDatabaseHooks::_DatabaseWillClose_DeInitComponents(V8ZDatabase* inDatabase)
{
    int32_t result = fServices.StopSQLBridge(inDatabase);
    fServices.StopTCPSessions();
    if (fServices.HasSQLServerComponent())
        result = fServices.StopSQLServer();
    return result;
}

int32_t V8ZDatabaseHooks::_DatabaseWillClose_DeInit_Others(V8ZDatabase*)
{
    fServices.HideFontAndColorPanels();
    fServices.ResetVerifyAndCompactInfo();
    // The null database takes the place of the one that MakeHelpMenu received on opening.
    if (!fServices.IsHeadless())
        fServices.MakeHelpMenu(nullptr);
    fServices.ControllerStopUsingDatabase();
    return 0;
}

}  // namespace ovak
