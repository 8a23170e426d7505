// The table of database method names, by index (see V8ZDatabaseMethodNames.h).
#include "app/project/V8ZDatabaseMethodNames.h"

namespace ovak {

namespace {

// The position in this table is the method's index, so the order is part of the contract:
// inserting or moving a name renumbers those after it. "none" fills slot 0 so that real names
// start at 1.
const char* const sDatabaseMethodNames[] = {
    "none",
    "onStartup",           "onServerStartup",         "onExit",
    "onServerShutdown",    "onServerOpenConnection",  "onWebConnection",
    "onServerCloseConnection", "onWebAuthentication", "onBackupStartup",
    "onBackupShutdown",    "onDrop",                  "onSqlAuthentication",
    "onWebSessionSuspend", "onSystemEvent",           "onHostDatabaseEvent",
    "onRESTAuthentication", "onMobileAppAuthentication", "onMobileAppAction",
};
// The last valid index, not the number of entries: 19 strings less "none" give 18.
constexpr int32_t kNameCount = int32_t(sizeof(sDatabaseMethodNames) / sizeof(sDatabaseMethodNames[0])) - 1;

}  // namespace

bool GetDatabaseMethodName(int32_t inIndex, VString& outName)
{
    // An index out of range leaves outName untouched.
    if (inIndex < 1 || inIndex > kNameCount)
        return false;
    outName = VString(sDatabaseMethodNames[inIndex]);
    return true;
}

bool GetDatabaseMethodIndexFromName(const VString& inName, int32_t& outIndex)
{
    outIndex = 0;
    // Starting at 0 lets "none" match its own slot, which leaves the index at 0, the same result
    // as an unknown name.
    for (int32_t i = 0; i <= kNameCount; ++i) {
        if (inName.EqualToString(VString(sDatabaseMethodNames[i]), false)) {
            outIndex = i;
            break;
        }
    }
    return outIndex >= 1 && outIndex <= kNameCount;
}

}  // namespace ovak
