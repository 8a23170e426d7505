// What the opening asks of the application that runs it: to restart with
// new start-up parameters, whether such a restart is already pending,
// whether only packed projects may be opened, the user's answer to a
// question of the opening, and its alerts.
// The application installs its own at start-up; without one a restart is
// not possible and none is pending.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

class VDatabaseStartupParameters;
class VFilePath;

struct VOpeningHost {
    // Quits the current round and opens with inParams next (retained).
    void (*fRestart)(VDatabaseStartupParameters* inParams) = nullptr;
    bool (*fIsRestartPending)() = nullptr;
    // Asks the application to quit once the current round ends, and whether
    // it is quitting already.
    void (*fQuit)() = nullptr;
    bool (*fIsQuitting)() = nullptr;
    // True for an application built to connect to a server.
    bool (*fIsBuiltClient)() = nullptr;
    // True for a built single-user application, which opens a project only
    // from its packed form (".8ZZ"); without it plain project files open.
    bool (*fOpensOnlyPackedProjects)() = nullptr;
    // Asks the user; true when accepted. Without one the standard
    // confirmation dialog asks (a headless run logs it and answers no).
    bool (*fConfirm)(const VString& inText) = nullptr;
    // Shows an alert. Without one the standard alert dialog shows it (a
    // headless run logs it).
    void (*fAlert)(const VString& inText) = nullptr;
    // Fills start-up parameters for a database file or package folder;
    // false when the path gives none. Without one no path gives any.
    bool (*fStartupParametersForPath)(const VFilePath& inPath, VDatabaseStartupParameters* ioParams) = nullptr;
    // Writes one line to the application's log at a level of the toolbox
    // logger (kLOG_WARNING...). Without one the line is dropped.
    void (*fLog)(int32_t inLevel, const VString& inText) = nullptr;
};

void opening_SetHost(const VOpeningHost& inHost);
const VOpeningHost& opening_GetHost();
// Asks for the restart; false when the application cannot restart.
bool opening_Restart(VDatabaseStartupParameters* inParams);
bool opening_IsRestartPending();
// Asks for the quit; false when the application cannot quit.
bool opening_Quit();
bool opening_IsQuitting();
bool opening_IsBuiltClient();
bool opening_OpensOnlyPackedProjects();
[[nodiscard]] bool opening_Confirm(const VString& inText);
// Start-up parameters for a database path, through the application.
[[nodiscard]] bool opening_StartupParametersForPath(const VFilePath& inPath, VDatabaseStartupParameters* ioParams);
void opening_Alert(const VString& inText);
// One line to the application's log (see VOpeningHost::fLog).
void opening_Log(int32_t inLevel, const VString& inText);

}  // namespace ovak
