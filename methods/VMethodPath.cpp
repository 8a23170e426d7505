// The path names of the database methods, by index.
#include "methods/VMethodPath.h"

namespace ovak {

namespace {
// Index 0 is "none" and names no method.
const char* const sDatabaseMethodPathNames[] = {
    "onStartup",           "onServerStartup",         "onExit",
    "onServerShutdown",    "onServerOpenConnection",  "onWebConnection",
    "onServerCloseConnection", "onWebAuthentication", "onBackupStartup",
    "onBackupShutdown",    "onDrop",                  "onSqlAuthentication",
    "onWebSessionSuspend", "onSystemEvent",           "onHostDatabaseEvent",
    "onRESTAuthentication", "onMobileAppAuthentication", "onMobileAppAction",
};
}  // namespace

bool VMethodPath::GetDatabaseMethodPathName(int32_t inIndex, VString& outName)
{
    constexpr int32_t count = int32_t(sizeof(sDatabaseMethodPathNames) / sizeof(sDatabaseMethodPathNames[0]));
    if (inIndex < 1 || inIndex > count)
        return false;
    outName = VString(sDatabaseMethodPathNames[inIndex - 1]);
    return true;
}

}  // namespace ovak
