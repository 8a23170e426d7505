// Connecting to a server: the main connection with its handshake (the
// client's bag out, the server's bag back, versions checked) and the
// connection of a process that asks for its own, on which the process's
// user logs in. The bags' keys are the two namespaces below.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/core/VUUID.h"

namespace ovak {

class V8ZDatabase_application;
class VDatabaseStartupParameters;
class VProgressIndicator;
class VValueBag;
class IRefCountable;

namespace ClientInfoBagKeys {
constexpr const char* host_name = "host_name";
constexpr const char* host_ip = "host_ip";
constexpr const char* host_type = "host_type";
constexpr const char* user_name = "user_name";
constexpr const char* system_login_name = "system_login_name";
constexpr const char* task_name = "task_name";
constexpr const char* db8z_context_uuid = "db8z_context_uuid";
constexpr const char* client_version = "client_version";
constexpr const char* persistent_peer_id = "persistent_peer_id";
constexpr const char* sso_protocol = "sso_protocol";
}   // namespace ClientInfoBagKeys

namespace ServerInfoBagKeys {
constexpr const char* database_name = "database_name";
constexpr const char* database_uuid = "database_uuid";
constexpr const char* structure_file_name = "structure_file_name";
constexpr const char* structure_resource_file_info = "structure_resource_file_info";
constexpr const char* structure_file_info = "structure_file_info";
constexpr const char* data_file_name = "data_file_name";
constexpr const char* db8z_context_uuid = "db8z_context_uuid";
constexpr const char* opening_mode = "opening_mode";
constexpr const char* is_structure_writable = "is_structure_writable";
constexpr const char* is_data_writable = "is_data_writable";
constexpr const char* min_client_version = "min_client_version";
constexpr const char* max_client_version = "max_client_version";
constexpr const char* base_version = "base_version";
constexpr const char* min_base_version = "min_base_version";
constexpr const char* max_base_version = "max_base_version";
constexpr const char* sql_server_port = "sql_server_port";
constexpr const char* sql_server_ssl = "sql_server_ssl";
constexpr const char* sql_server_running = "sql_server_running";
constexpr const char* sql_server_ips = "sql_server_ips";
constexpr const char* sql_server_current_ip = "sql_server_current_ip";
constexpr const char* small_endian = "small_endian";
constexpr const char* engine_signature = "engine_signature";
constexpr const char* time = "time";
constexpr const char* server_maintenance_mode = "server_maintenance_mode";
constexpr const char* server_user_uuid = "server_user_uuid";
constexpr const char* use_ssl = "use_ssl";
// The period of the client's keep-alives on its service connection, in
// milliseconds; absent (a server that does not watch them): none are sent.
constexpr const char* keep_alive_ms = "keep_alive_ms";
constexpr const char* sso_authenticate = "sso_authenticate";
constexpr const char* sso_spn = "sso_spn";
constexpr const char* sso_login = "sso_login";
constexpr const char* sso_domain = "sso_domain";
constexpr const char* sso_kerberos = "sso_kerberos";
constexpr const char* is_oem = "is_oem";
constexpr const char* is_structure_data_same_location = "is_structure_data_same_location";
}   // namespace ServerInfoBagKeys

// This client's version word and the server versions it works with (words
// ordered by their low 16 bits, then their high 16 bits).
extern const uint32_t progvers;
extern const uint32_t xxminnum;
extern const uint32_t xxmaxnum;
// Set from the server's bag: every later connection to it starts TLS.
extern bool gServerUseSSL;
// Whether the main connection was opened secured over the legacy component
// (the server's name began with "^"): the process connections are too.
extern bool gServerLegacySecure;

// The built client application this one is, from its build settings
// (version, hard link, whether to upgrade without asking); a client
// without build settings is of version 0 with no hard link.
struct V8ZBuiltClientSignature {
    uint32_t fCurrentVersion = 0;
    VString fHardLink;
    bool fNoQueryForUpgrade = false;
};
void clientserver_SetBuiltClientSignature(const V8ZBuiltClientSignature& inSignature);

// The connect result of a client that downloaded its replacement and
// quits.
constexpr int16_t kConnect_ClientReplaced = -30000;

// Whether a process connection may carry its user's password only over TLS
// (on by default): without TLS it is refused before anything is sent.
void clientserver_SetRequireTLSForLogin(bool inRequire);
bool clientserver_GetRequireTLSForLogin();

// 0 with the resolved address (a VNetAddress, freed by freefindAddrPtr),
// the connection and the server's bag (retained for the caller); or the
// error number, the connection closed and the error raised. The connection
// says it comes from inClientUUID (null: the host database's client).
int16_t connect8ZServer(const VDatabaseStartupParameters* inParams, void** outAddress, VValueBag* ioClientInfo,
                        VValueBag** outServerInfo, void** outConnection, VProgressIndicator* inProgress,
                        const VString& inPersistentPeerID, bool inSignalFatalErrors,
                        const VUUID& inClientUUID = VUUID());

// Opens a connection for a process and logs the token's user in on it
// (request 14); 0 or the error. The connection is given back even when the
// login failed (the caller closes it).
int16_t openconnection(V8ZDatabase_application* inApp, IRefCountable* inToken, void** outConnection,
                       const VUUID& inProcessUUID, uint32_t inIdleTimeout);

}   // namespace ovak
