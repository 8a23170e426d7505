// Names of SQL targets that lead to the SQL service of a server of the
// system: "IP:" an address (an IPv6 one in brackets), "8Z:" a published
// server name, each optionally followed by ":" port and ":" "ssl", and
// ";DB8Z_SQL_LOCAL;" for the SQL server of the database worked with (on a
// remote client, its server's). Anything else is an ODBC data source.
// Thread rule: any task; the connection goes to the calling process.
#pragma once

#include <cstdint>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

class CSQL8ZConnection;

namespace ovak {
struct runtime8zLink;
}

namespace sqlremote {

constexpr ovak::OsType kRemoteNamesSignature = ovak::FourCC("sqps");
enum : uint32_t {
    SQPS_ERR_NO_SERVER = 1001,      // no server of that name answered in time
    SQPS_ERR_NO_BROADCAST = 1002,   // the broadcast channel is not available
};
// A name that cannot be read as an address and port ("IP:[::1" with no
// closing bracket, a port that is not a number from 1 to 65535): SQCO 8.
constexpr uint32_t SQCO_ERR_BAD_NAME = 8;

constexpr const char* kLocalSQLServerName = ";DB8Z_SQL_LOCAL;";

// True when the name begins with "IP:" or "8Z:" (letter case ignored).
bool IsNativePassThroughDSN(const ovak::VString& inName);
bool IsLocalSQLServerName(const ovak::VString& inName);

// Where a native name leads.
struct RemoteSQLTarget {
    enum class EKind { kOther, kLocal, kAddress, kServerName } fKind = EKind::kOther;
    ovak::VString fHost;   // the address, or the server name for kServerName
    int32_t fPort = 0;
    bool fSSL = false;
};
// Reads a name: the port and SSL choice of the settings apply where the name
// gives none ("IP:" names are without TLS unless they say "ssl"; "8Z:"
// names keep the setting). SQCO 8 for an unreadable address or port.
[[nodiscard]] ovak::VError ParseRemoteSQLName(const ovak::VString& inName, int32_t inSettingsPort, bool inSettingsSSL,
                                              RemoteSQLTarget& outTarget);

// Finds a published server by name on the local network: "sqps" 1002 while
// this application has no discovery channel.
[[nodiscard]] ovak::VError Resolve8ZServerName(const ovak::VString& inName, uint32_t inTimeOutMs,
                                               ovak::VString& outAddress);

// Connects to the SQL service a native name or the local marker leads to,
// with the calling database's SQL settings; a new connection owned by the
// caller, or null with the code (0 for a name of another form).
CSQL8ZConnection* ConnectToRemote8ZSQL(ovak::runtime8zLink* inLink, const ovak::VString& inName,
                                       const ovak::VString& inUser, const ovak::VString& inPassword,
                                       uint32_t inTimeOutMs, ovak::VError& outError);

}   // namespace sqlremote
