// Native SQL target names and the connection they lead to.
#include "sql/remote/detail/VSQLRemoteNames.h"

#include <chrono>
#include <cstdlib>
#include <vector>

#include "prefs/V8ZSettingsServerKeys.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerDiscovery.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VTCPEndPoint.h"
#include "sql/VSQLServerCommands.h"
#include "values/calling/Runtime8zLink.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"

using namespace ovak;

namespace sqlremote {

namespace {

// Only the ASCII letters A to Z change and other bytes pass through as they are, so the result
// does not depend on the locale. Prefixes, the local server's name and the "ssl" word are compared
// in this form.
std::string Lower(const VString& inText)
{
    std::string s = inText.ToStdString();
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The prefix must be given in lower case, since only the name is folded. Searching backwards from
// position 0 tests just the start of the name, so a prefix further in does not match.
bool StartsWith(const VString& inName, const char* inPrefix) { return Lower(inName).rfind(inPrefix, 0) == 0; }

// A port text: digits only, 1 to 65535.
bool ReadPort(const std::string& inText, int32_t& outPort)
{
    // Five characters at most keep the number at 99999 or below, so strtol cannot overflow. Signs
    // and spaces, which strtol would accept, are turned away by the digit loop.
    if (inText.empty() || inText.size() > 5)
        return false;
    for (char c : inText)
        if (c < '0' || c > '9')
            return false;
    const long p = std::strtol(inText.c_str(), nullptr, 10);
    // "70000" passes the length and digit checks and fails here, while "00080" gives 80. outPort
    // is written only on success, so a caller's default survives a refused text.
    if (p < 1 || p > 65535)
        return false;
    outPort = int32_t(p);
    return true;
}

constexpr VError kBadName = MakeError(kSQLConnectorSignature, SQCO_ERR_BAD_NAME);

}   // namespace

bool IsNativePassThroughDSN(const VString& inName) { return StartsWith(inName, "ip:") || StartsWith(inName, "8z:"); }

bool IsLocalSQLServerName(const VString& inName) { return Lower(inName) == Lower(VString(kLocalSQLServerName)); }

// The kind stays at its default, with VE_OK, for a name that is neither the local server's nor
// prefixed; a bad name is an error only once the prefix has matched. On kBadName outTarget may
// already be partly filled, so callers must go by the returned error.
VError ParseRemoteSQLName(const VString& inName, int32_t inSettingsPort, bool inSettingsSSL, RemoteSQLTarget& outTarget)
{
    outTarget = RemoteSQLTarget();
    // The settings' port goes in first and stays unless the name carries a port of its own.
    outTarget.fPort = inSettingsPort;
    if (IsLocalSQLServerName(inName)) {
        outTarget.fKind = RemoteSQLTarget::EKind::kLocal;
        outTarget.fSSL = inSettingsSSL;
        return VE_OK;
    }
    if (!IsNativePassThroughDSN(inName))
        return VE_OK;
    // Both prefixes are three characters long and one of them has matched, so the cut stays inside
    // the string. The original letter case of the host is kept.
    const std::string rest = inName.ToStdString().substr(3);
    const bool byAddress = StartsWith(inName, "ip:");
    std::string host, tail;
    if (byAddress && !rest.empty() && rest[0] == '[') {
        // An IPv6 address in brackets: the closing bracket is required.
        const size_t close = rest.find(']');
        // The bracket opens at 0, so a closing position below 3 leaves fewer than two characters
        // between them, too few for even the shortest IPv6 form, "::".
        if (close == std::string::npos || close < 3)
            return kBadName;
        host = rest.substr(1, close - 1);
        tail = rest.substr(close + 1);
        // After the closing bracket only the end of the name or a ":" may follow.
        if (!tail.empty() && tail[0] != ':')
            return kBadName;
    } else {
        const size_t colon = rest.find(':');
        // Without a colon the position is npos, and substr then takes the whole rest as the host.
        // "IP:dbhost:8000:SSL" gives the host "dbhost" and the tail ":8000:SSL".
        host = rest.substr(0, colon);
        tail = colon == std::string::npos ? std::string() : rest.substr(colon);
    }
    // Brackets are legal only as the pair already removed above, so one left in the host means a
    // malformed name, as does an empty host.
    if (host.empty() || host.find('[') != std::string::npos || host.find(']') != std::string::npos)
        return kBadName;
    outTarget.fHost.FromStdString(host);
    outTarget.fKind = byAddress ? RemoteSQLTarget::EKind::kAddress : RemoteSQLTarget::EKind::kServerName;
    // "IP:" names are plain unless they say "ssl"; "8Z:" names keep the setting.
    outTarget.fSSL = byAddress ? false : inSettingsSSL;
    if (tail.empty())
        return VE_OK;
    // tail is ":" port, then optionally ":" and the SSL part.
    const std::string afterColon = tail.substr(1);
    // With the tail ":8000:SSL" the text after the colon is "8000:SSL", the second colon is at 4,
    // the port is "8000" and the last part turns SSL on.
    const size_t colon = afterColon.find(':');
    const std::string port = afterColon.substr(0, colon);
    // An empty port keeps the settings' port, which lets a name such as "IP:dbhost::ssl" ask for
    // SSL alone.
    if (!port.empty() && !ReadPort(port, outTarget.fPort))
        return kBadName;
    // Once a second colon is there, its text decides alone: anything other than "ssl" gives a
    // plain connection, even for an "8Z:" name whose setting had SSL on.
    if (colon != std::string::npos)
        outTarget.fSSL = Lower(VString(afterColon.substr(colon + 1).c_str())) == "ssl";
    return VE_OK;
}

// Sends one query, then collects answers in turns until a server's database name matches or the
// time is up. Only the host is handed back; the port in the server's answer is parsed and dropped,
// because the caller connects to the SQL port instead.
VError Resolve8ZServerName(const VString& inName, uint32_t inTimeOutMs, VString& outAddress)
{
    outAddress.Clear();
    // The search goes to the discovery port of the client's server port
    // (the default publication port when no connector names one).
    int32_t port = SettingsServer::publication_port.GetDefault();
    if (IV8ZServerConnector* connector = opening_GetServerConnector()) {
        int32_t own = 0;
        if (connector->GetServerPortNumber(own) && own > 0)
            port = own;
    }
    V8ZServerDiscoveryServiceClient search(port);
    // One address family is enough to search with; only when neither service exists does the
    // search end here.
    if (search.GetIPv4Service() == nullptr && search.GetIPv6Service() == nullptr)
        return MakeError(kRemoteNamesSignature, SQPS_ERR_NO_BROADCAST);
    {
        StErrorDrop quiet;
        if (search.SendQuery() != VE_OK)
            return MakeError(kRemoteNamesSignature, SQPS_ERR_NO_BROADCAST);
    }
    // A steady clock keeps the wait right when the system time is changed meanwhile.
    const auto start = std::chrono::steady_clock::now();
    VServerInfoList found;
    for (;;) {
        {
            StErrorDrop quiet;
            (void)search.ReceiveAnswers(found);
        }
        for (const VRefPtr<VServerInfo>& server : found) {
            if (!server->GetDatabaseName().EqualToString(inName, false))
                continue;
            VString host;
            int32_t serverPort = 0;
            // A matching server whose address cannot be parsed is passed over, so another answer
            // may still serve.
            if (!ServerNetTools::ParseTransportAddress(server->GetAddress(), host, serverPort, 0))
                continue;
            outAddress = host;
            return VE_OK;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        // The time is checked after the answers are looked at, so even a timeout of 0 makes one
        // pass over them.
        if (std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() >= int64_t(inTimeOutMs))
            break;
        // Other processes run while the answers come in.
        VTask::Sleep(5);
    }
    return MakeError(kRemoteNamesSignature, SQPS_ERR_NO_SERVER);
}

// A null result with outError at VE_OK means that the name is not a native one; a null result with
// an error means that it was native but could not be used.
CSQL8ZConnection* ConnectToRemote8ZSQL(runtime8zLink* inLink, const VString& inName, const VString& inUser,
                                       const VString& inPassword, uint32_t inTimeOutMs, VError& outError)
{
    outError = VE_OK;
    V8ZDatabase_application* host = gDatabase_application;
    VPreferences* settings = host != nullptr ? host->GetDatabaseSettings() : nullptr;
    const int32_t settingsPort =
        settings != nullptr ? settings->GetValue(SettingsSQL::port_number) : SettingsSQL::port_number.GetDefault();
    const bool settingsSSL =
        settings != nullptr ? settings->GetValue(SettingsSQL::enable_ssl) : SettingsSQL::enable_ssl.GetDefault();
    RemoteSQLTarget target;
    if ((outError = ParseRemoteSQLName(inName, settingsPort, settingsSSL, target)) != VE_OK)
        return nullptr;
    SQL8ZConnector::Options options;
    switch (target.fKind) {
        case RemoteSQLTarget::EKind::kOther:
            return nullptr;
        case RemoteSQLTarget::EKind::kLocal: {
            // The server of the start-up parameters (a remote client's own
            // server), else this machine.
            VString address;
            // Only the host part of the server path is used: the port found in it is ignored, and
            // the SQL port comes from the settings.
            if (host != nullptr && host->GetStartupParameters() != nullptr)
                address = host->GetStartupParameters()->GetServerPath();
            VString ip;
            int32_t ignored = 0;
            if (address.GetLength() > 0 && ServerNetTools::ParseTransportAddress(address, ip, ignored, settingsPort))
                options.fHost = ip;
            else
                options.fHost = VNetAddress::GetLoopbackIP();
            options.fPort = settingsPort;
            options.fSSL = settingsSSL;
            bool ssl = false;
            // The settings' SSL choice is replaced only when this is a remote client and its
            // server's information really holds the key.
            if (host != nullptr && host->IsRemote() && host->GetServerInformation() != nullptr &&
                host->GetServerInformation()->GetBool(StPackedDictionaryKey("sql_server_ssl"), ssl))
                options.fSSL = ssl;
            options.fLocal = true;
            if (host != nullptr)
                options.fServerUserUUID = host->GetServerUserUUID();
            break;
        }
        case RemoteSQLTarget::EKind::kServerName: {
            VString address;
            // The search has its own limit of 3000 ms, which is not taken off inTimeOutMs; Connect
            // still receives that value whole.
            if ((outError = Resolve8ZServerName(target.fHost, 3000, address)) != VE_OK)
                return nullptr;
            options.fHost = address;
            options.fPort = target.fPort;
            options.fSSL = target.fSSL;
            break;
        }
        case RemoteSQLTarget::EKind::kAddress:
            options.fHost = target.fHost;
            options.fPort = target.fPort;
            options.fSSL = target.fSSL;
            break;
    }
    options.fUser = inUser;
    options.fPassword = inPassword;
    options.fTimeOutMs = inTimeOutMs;
    options.fPool = VTCPSelectIOPool::GetShared();
    CSQL8ZConnection* c = SQL8ZConnector::Connect(options, outError);
    // Connect's result is returned whatever its state, so a non-null pointer alone does not prove
    // a working connection. The idle timeout is set only on one that is connected, and nothing
    // here releases the object.
    if (c != nullptr && outError == VE_OK && c->IsConnected()) {
        c->SetIdleTimeOut(sql_GetSQLEndPointIdleTimeOut(runtime8zLink::LanguageContextOf(inLink)));
    }
    return c;
}

}   // namespace sqlremote
