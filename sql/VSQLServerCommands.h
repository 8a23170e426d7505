// The commands that manage where SQL goes and the SQL server: switching
// blocks to an ODBC source and back (959, 960), starting and stopping the
// SQL server (962, 963; on a remote client its server's), the ODBC data
// sources by type (989), the current SQL target (990); the loading of the
// SQL settings into the component and its service, and the socket policy
// file of the database's package.
// Thread rule: the commands run in the calling process; the settings are
// loaded in the task that opens the database or changes its settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

class CSQL8ZConnection;
class VDBLanguageContext;

namespace ovak {
class VFilePath;
class VPreferences;
class VUUID;
struct runtime8zLink;
}   // namespace ovak

// The socket policy file of the database's package ("Settings/SQL/Flash"):
// "disabled_socketpolicy.xml" wins over "socketpolicy.xml".
class VFlashPolicyFile {
public:
    // inFolder: the package folder ("" when the database has none).
    explicit VFlashPolicyFile(const std::string& inPackageFolder);
    const std::string& GetPath() const { return fPath; }
    bool IsEnabled() const { return fEnabled; }
    bool Exists() const;
    // The file's text when it exists, is enabled and reads as an XML
    // document whose root is "cross-domain-policy"; empty otherwise.
    std::string ReadPolicy() const;

private:
    std::string fPath;
    bool fEnabled = true;
};

// How the SQL service admits a remote client to its own server's SQL
// engine without a password: the server user's session is live, logged in
// and connected from the same address; its login name and user ID. Set by
// the application that serves (null: such logins are refused). Called on
// the service's threads.
using SQLLiveSessionCheck = bool (*)(const ovak::VUUID& inServerUser, const std::string& inPeerIP,
                                     ovak::VString& outUserName, uint32_t& outUserID);
void sql_SetLiveSessionCheck(SQLLiveSessionCheck inCheck);

// Pushes the SQL settings (null: the application database's) to the
// component and decides whether the service answers policy requests.
void sql_LoadSQLPreferences(ovak::VPreferences* inPreferences);
// Starts or stops the application's SQL service with the component's
// settings (962 and 963 on a local host); 0 or the code.
[[nodiscard]] ovak::VError sql_StartSQLServer();
[[nodiscard]] ovak::VError sql_StopSQLServer();
// The addresses of the server's SQL server (a remote client), their count.
int32_t sql_GetRemoteServerIPs(std::vector<ovak::VString>& outIPs);
// The process's connection to its server's SQL service (a remote client),
// opened on first use and kept by the process's session; null with the code.
CSQL8ZConnection* sql_GetRemote8ZSQLConnection(ovak::runtime8zLink* inLink, ovak::VError& outError);
// The idle time-out of the process's SQL end point (database parameter 54
// below 0): its open connections take it, and so do the ones it opens
// later; without one set, the network layer's default.
void sql_SetSQLEndPointIdleTimeOut(VDBLanguageContext* inContext, uint32_t inMilliseconds);
uint32_t sql_GetSQLEndPointIdleTimeOut(VDBLanguageContext* inContext);

// Installs the handlers of 959, 960, 962, 963, 989 and 990, and the
// settings loader.
void sql_InstallServerCommands();
