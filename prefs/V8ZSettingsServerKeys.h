// Keys of a database's settings: client/server publication and the SQL server.
// Each key is a static typed bag key (element path from the document root,
// attribute name, type, default), built once before main runs; see
// prefs/detail/V8ZPrefKeyTable.h for the same keys as a table.
#pragma once

#include "prefs/V8ZPrefsEnums.h"
#include "platform/core/VString.h"
#include "platform/core/VValues.h"
#include "toolbox/VBagKey.h"
#include "platform/core/VPackedDictionary.h"

namespace ovak {

// SettingsServer: client/server publication, network, single sign-on, address filter.
namespace SettingsServer {
extern const StBagKeyWithDefault<bool, VBoolean> allow_8Z_remote_connexion;   // "kestrune/server/network/options"
extern const StBagKeyWithDefault<VString, VString> publication_name;   // "kestrune/server/network/options"
extern const StBagKeyWithDefault<int, VLong> publication_port;   // "kestrune/server/network/options"
extern const StBagKeyWithDefault<bool, VBoolean> publish_at_startup;   // "kestrune/server/network/options"
extern const StBagKeyWithDefault<bool, VBoolean> use_legacy_network_layer;   // "kestrune/server/network/options"
extern const StBagKeyWithDefault<int, VLong> connections_timeout;   // "kestrune/server/network/client_server"
extern const StBagKeyWithDefault<bool, VBoolean> auto_register_clients;   // "kestrune/server/network/client_server"
extern const StBagKeyWithDefault<int, VLong> update_resources_folder;   // "kestrune/server/network/client_server"
extern const StBagKeyWithDefault<bool, VBoolean> use_encryption;   // "kestrune/server/network/client_server"
namespace SettingsSSO {
extern const StBagKeyWithDefault<bool, VBoolean> authenticate;   // "kestrune/server/network/sso"
extern const StBagKeyWithDefault<VString, VString> spn;   // "kestrune/server/network/sso"
}  // namespace SettingsSSO
namespace IPConfig {
extern const StBagKeyWithDefault<char, VByte> allow_deny;   // "kestrune/server/ip_config/allow_deny_table"
extern const StPackedDictionaryKey address;   // list child attribute
extern const StPackedDictionaryKey allow;   // list child attribute
}  // namespace IPConfig
namespace Misc {
extern const StBagKeyWithDefault<bool, VBoolean> query_by_formula_on_server;   // "kestrune/server/misc"
extern const StBagKeyWithDefault<bool, VBoolean> order_by_formula_on_server;   // "kestrune/server/misc"
extern const StBagKeyWithDefault<bool, VBoolean> query_by_formula_uses_joins;   // "kestrune/server/misc"
extern const StBagKeyWithDefault<bool, VBoolean> open_admin_window_at_startup;   // "kestrune/server/misc"
}  // namespace Misc
}  // namespace SettingsServer

// SettingsSQL: SQL server publication, access groups, engine options.
namespace SettingsSQL {
extern const StBagKeyWithDefault<bool, VBoolean> launch_at_startup;   // "kestrune/sql/publication"
extern const StBagKeyWithDefault<int, VLong> port_number;   // "kestrune/sql/publication"
extern const StBagKeyWithDefault<int, VLong> ip_address;   // "kestrune/sql/publication"
extern const StBagKeyWithDefault<bool, VBoolean> enable_ssl;   // "kestrune/sql/publication"
extern const StBagKeyWithDefault<bool, VBoolean> allow_flash_player_requests;   // "kestrune/sql/publication"
namespace AccessGroups {
extern const StBagKeyWithDefault<int, VLong> data_read_only;   // "kestrune/sql/access"
extern const StBagKeyWithDefault<int, VLong> data_read_write;   // "kestrune/sql/access"
extern const StBagKeyWithDefault<int, VLong> full;   // "kestrune/sql/access"
}  // namespace AccessGroups
extern const StBagKeyWithDefault<bool, VBoolean> auto_commit_transactions;   // "kestrune/sql/engine"
extern const StBagKeyWithDefault<bool, VBoolean> case_sensitive;   // "kestrune/sql/engine"
}  // namespace SettingsSQL

}  // namespace ovak
