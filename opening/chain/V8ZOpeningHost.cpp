// The application's side of the opening (restart requests, questions) and
// the hooks of the plug-in, component and constants steps.
#include "opening/chain/V8ZOpeningHost.h"

#include "opening/chain/V8ZOpeningServices.h"
#include "opening/dialogs/VStandardDialogs.h"

namespace ovak {

namespace {
// Holds the application's hooks and the opening's services in two function-local statics, built on
// first use and so usable even during static initialization. The opening_ functions forward to a
// hook when it is set; otherwise they answer false, fall back to a standard dialog or do nothing.
// Callers therefore need no null checks of their own.
VOpeningHost& Host()
{
    static VOpeningHost sHost;
    return sHost;
}

VOpeningServices& Services()
{
    static VOpeningServices sServices;
    return sServices;
}
}  // namespace

// Copies the whole table over the old one, so members left unset in inServices do not keep their
// earlier values.
void opening_SetServices(const VOpeningServices& inServices) { Services() = inServices; }

const VOpeningServices& opening_GetServices() { return Services(); }

void opening_SetHost(const VOpeningHost& inHost) { Host() = inHost; }

// The reference is to the live table: a later opening_SetHost shows through it.
const VOpeningHost& opening_GetHost() { return Host(); }

bool opening_Restart(VDatabaseStartupParameters* inParams)
{
    if (Host().fRestart == nullptr || inParams == nullptr)
        return false;
    Host().fRestart(inParams);
    // True means only that the request was handed over, since the hook returns nothing.
    return true;
}

bool opening_IsRestartPending() { return Host().fIsRestartPending != nullptr && Host().fIsRestartPending(); }

bool opening_Quit()
{
    if (Host().fQuit == nullptr)
        return false;
    Host().fQuit();
    return true;
}

bool opening_IsQuitting() { return Host().fIsQuitting != nullptr && Host().fIsQuitting(); }

bool opening_IsBuiltClient() { return Host().fIsBuiltClient != nullptr && Host().fIsBuiltClient(); }

bool opening_OpensOnlyPackedProjects()
{
    return Host().fOpensOnlyPackedProjects != nullptr && Host().fOpensOnlyPackedProjects();
}

bool opening_Confirm(const VString& inText)
{
    if (Host().fConfirm != nullptr)
        return Host().fConfirm(inText);
    return daccord(nullptr, inText, VString());
}

bool opening_StartupParametersForPath(const VFilePath& inPath, VDatabaseStartupParameters* ioParams)
{
    // The hook runs only with somewhere to write, so a null ioParams gives false without calling
    // it.
    return Host().fStartupParametersForPath != nullptr && ioParams != nullptr &&
           Host().fStartupParametersForPath(inPath, ioParams);
}

void opening_Alert(const VString& inText)
{
    if (Host().fAlert != nullptr)
        Host().fAlert(inText);
    else
        attention(inText, nullptr);
}

void opening_Log(int32_t inLevel, const VString& inText)
{
    if (Host().fLog != nullptr)
        Host().fLog(inLevel, inText);
}

}  // namespace ovak
