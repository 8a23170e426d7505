// What the opening asks of the application that runs it: to restart with
// new start-up parameters, whether such a restart is already pending, and
// whether only packed projects may be opened.
// The application installs its own at start-up; without one a restart is
// not possible and none is pending.
#pragma once

namespace ovak {

class VDatabaseStartupParameters;

struct VOpeningHost {
    // Quits the current round and opens with inParams next (retained).
    void (*fRestart)(VDatabaseStartupParameters* inParams) = nullptr;
    bool (*fIsRestartPending)() = nullptr;
    // True for a built single-user application, which opens a project only
    // from its packed form (".8ZZ"); without it plain project files open.
    bool (*fOpensOnlyPackedProjects)() = nullptr;
};

void opening_SetHost(const VOpeningHost& inHost);
const VOpeningHost& opening_GetHost();
// Asks for the restart; false when the application cannot restart.
bool opening_Restart(VDatabaseStartupParameters* inParams);
bool opening_IsRestartPending();
bool opening_OpensOnlyPackedProjects();

}  // namespace ovak
