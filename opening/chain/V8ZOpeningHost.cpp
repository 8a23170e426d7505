// The application's side of the opening (restart requests).
#include "opening/chain/V8ZOpeningHost.h"

namespace ovak {

namespace {
VOpeningHost& Host()
{
    static VOpeningHost sHost;
    return sHost;
}
}  // namespace

void opening_SetHost(const VOpeningHost& inHost) { Host() = inHost; }

const VOpeningHost& opening_GetHost() { return Host(); }

bool opening_Restart(VDatabaseStartupParameters* inParams)
{
    if (Host().fRestart == nullptr || inParams == nullptr)
        return false;
    Host().fRestart(inParams);
    return true;
}

bool opening_IsRestartPending() { return Host().fIsRestartPending != nullptr && Host().fIsRestartPending(); }

bool opening_OpensOnlyPackedProjects()
{
    return Host().fOpensOnlyPackedProjects != nullptr && Host().fOpensOnlyPackedProjects();
}

}  // namespace ovak
