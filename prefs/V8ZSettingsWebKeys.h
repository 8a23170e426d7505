// Keys of a database's settings: the web server (stand-alone or server,
// and of a remote client) and the PHP interpreter.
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

// SettingsWeb: web server of a stand-alone or server application.
namespace SettingsWeb {
extern const StBagKeyWithDefault<bool, VBoolean> publish_at_startup;   // "kestrune/web/standalone_server/configuration"
extern const StBagKeyWithDefault<int, VLong> port_number;   // "kestrune/web/standalone_server/configuration"
extern const StBagKeyWithDefault<int, VLong> ip_address;   // "kestrune/web/standalone_server/configuration"
extern const StBagKeyWithDefault<VString, VString> listening_address;   // "kestrune/web/standalone_server/configuration"
extern const StBagKeyWithDefault<bool, VBoolean> allowHttp;   // "kestrune/web/standalone_server/configuration"
extern const StBagKeyWithDefault<bool, VBoolean> allow_ssl;   // "kestrune/web/standalone_server/configuration"
extern const StBagKeyWithDefault<int, VLong> https_port_number;   // "kestrune/web/standalone_server/configuration"
extern const StBagKeyWithDefault<bool, VBoolean> reuse_context;   // "kestrune/web/standalone_server/configuration"
extern const StBagKeyWithDefault<bool, VBoolean> allow_8zsync_urls;   // "kestrune/web/standalone_server/options/filters"
extern const StBagKeyWithDefault<bool, VBoolean> automatic_session_management;   // "kestrune/web/standalone_server/configuration"
namespace Hosts {
constexpr int kDEFAULT_HOST_ID = 0;
extern const VString kDEFAULT_HOST_NAME;   // "Default"
extern const VString kDEFAULT_HOST_ROOT;   // "WebFolder"
extern const VString kDEFAULT_HOST_PAGE;   // "index.html"
extern const StBagKeyWithDefault<char, VByte> host;   // "kestrune/web/standalone_server/configuration/hosts"
extern const StPackedDictionaryKey id;   // list child attribute
extern const StPackedDictionaryKey name;   // list child attribute
extern const StPackedDictionaryKey html_root;   // list child attribute
extern const StPackedDictionaryKey home_page;   // list child attribute
}  // namespace Hosts
namespace Cache {
extern const StBagKeyWithDefault<bool, VBoolean> use_8z_web_cache;   // "kestrune/web/standalone_server/options/cache"
extern const StBagKeyWithDefault<int, VLong> cache_max_size;   // "kestrune/web/standalone_server/options/cache"
extern const StBagKeyWithDefault<int, VLong> cached_object_max_size;   // "kestrune/web/standalone_server/options/cache"
}  // namespace Cache
namespace Processes {
extern const StBagKeyWithDefault<int, VLong> timeout_for_inactives;   // "kestrune/web/standalone_server/options/web_processes"
extern const StBagKeyWithDefault<int, VLong> max_concurrent;   // "kestrune/web/standalone_server/options/web_processes"
extern const StBagKeyWithDefault<int, VLong> pool_min;   // "kestrune/web/standalone_server/options/web_processes"
extern const StBagKeyWithDefault<int, VLong> pool_max;   // "kestrune/web/standalone_server/options/web_processes"
extern const StBagKeyWithDefault<bool, VBoolean> preemptive;   // "kestrune/web/standalone_server/options/web_processes"
}  // namespace Processes
namespace Passwords {
extern const StBagKeyWithDefault<int, VLong> kind;   // "kestrune/web/standalone_server/options/web_passwords"
extern const StBagKeyWithDefault<bool, VBoolean> with_8z_passwords;   // "kestrune/web/standalone_server/options/web_passwords"
extern const StBagKeyWithDefault<int, VLong> generic_web_user;   // "kestrune/web/standalone_server/options/web_passwords"
}  // namespace Passwords
namespace CharSet {
extern const StBagKeyWithDefault<bool, VBoolean> send_extended;   // "kestrune/web/standalone_server/options/text_conversion"
extern const StBagKeyWithDefault<VString, VString> standard_set;   // "kestrune/web/standalone_server/options/text_conversion"
}  // namespace CharSet
namespace KeepAlive {
extern const StBagKeyWithDefault<bool, VBoolean> with_keep_alive;   // "kestrune/web/standalone_server/options/keep_alive"
extern const StBagKeyWithDefault<int, VLong> requests_number;   // "kestrune/web/standalone_server/options/keep_alive"
extern const StBagKeyWithDefault<int, VLong> timeout;   // "kestrune/web/standalone_server/options/keep_alive"
}  // namespace KeepAlive
namespace Log {
extern const StBagKeyWithDefault<int, VLong> format;   // "kestrune/web/standalone_server/log"
extern const StBagKeyWithDefault<VString, VString> tokens;   // "kestrune/web/standalone_server/log"
namespace Backup {
extern const StBagKeyWithDefault<int, VLong> mode;   // "kestrune/web/standalone_server/log/backup"
extern const StBagKeyWithDefault<VString, VString> hourly;   // "kestrune/web/standalone_server/log/backup"
extern const StBagKeyWithDefault<VString, VString> daily;   // "kestrune/web/standalone_server/log/backup"
extern const StBagKeyWithDefault<VString, VString> weekly;   // "kestrune/web/standalone_server/log/backup"
extern const StBagKeyWithDefault<VString, VString> monthly;   // "kestrune/web/standalone_server/log/backup"
extern const StBagKeyWithDefault<int, VLong> size;   // "kestrune/web/standalone_server/log/backup"
}  // namespace Backup
}  // namespace Log
namespace WebServices {
extern const StBagKeyWithDefault<bool, VBoolean> allow_requests;   // "kestrune/web/standalone_server/webservices/server"
extern const StBagKeyWithDefault<VString, VString> name;   // "kestrune/web/standalone_server/webservices/server"
extern const StBagKeyWithDefault<VString, VString> name_space;   // "kestrune/web/standalone_server/webservices/server"
extern const StBagKeyWithDefault<VString, VString> wizard_method_prefix;   // "kestrune/web/standalone_server/webservices/client"
}  // namespace WebServices
namespace Misc {
extern const StBagKeyWithDefault<bool, VBoolean> use_new_context_ref_mode;   // "kestrune/web/standalone_server/misc"
extern const StBagKeyWithDefault<bool, VBoolean> remove_slash;   // "kestrune/web/standalone_server/misc"
extern const StBagKeyWithDefault<bool, VBoolean> use_contextual_mode;   // "kestrune/web/standalone_server/misc"
extern const StBagKeyWithDefault<bool, VBoolean> use_js_for_entry_control;   // "kestrune/web/standalone_server/misc"
extern const StBagKeyWithDefault<bool, VBoolean> automatic_variables_management;   // "kestrune/web/standalone_server/misc"
// Whether tags found in text that a tag produced may run code, call methods or include files.
extern const StBagKeyWithDefault<bool, VBoolean> tags_in_produced_text;   // "kestrune/web/standalone_server/misc"
}  // namespace Misc
namespace REST {
extern const StBagKeyWithDefault<bool, VBoolean> launch_at_startup;   // "kestrune/web/standalone_server/rest"
extern const StBagKeyWithDefault<VString, VString> rest_prefix;   // "kestrune/web/standalone_server/rest"
namespace AccessGroups {
extern const StBagKeyWithDefault<int, VLong> read_write;   // "kestrune/web/standalone_server/rest/access"
}  // namespace AccessGroups
}  // namespace REST
}  // namespace SettingsWeb

// SettingsWebOnRemote: web server of a remote client (same keys as SettingsWeb under "kestrune/web/remote").
namespace SettingsWebOnRemote {
extern const StBagKeyWithDefault<bool, VBoolean> publish_at_startup;   // "kestrune/web/remote/configuration"
extern const StBagKeyWithDefault<int, VLong> port_number;   // "kestrune/web/remote/configuration"
extern const StBagKeyWithDefault<int, VLong> ip_address;   // "kestrune/web//configuration"
extern const StBagKeyWithDefault<VString, VString> listening_address;   // "kestrune/web/remote/configuration"
extern const StBagKeyWithDefault<bool, VBoolean> allowHttp;   // "kestrune/web/standalone_server/configuration"
extern const StBagKeyWithDefault<bool, VBoolean> allow_ssl;   // "kestrune/web/remote/configuration"
extern const StBagKeyWithDefault<int, VLong> https_port_number;   // "kestrune/web/remote/configuration"
extern const StBagKeyWithDefault<bool, VBoolean> reuse_context;   // "kestrune/web/remote/configuration"
extern const StBagKeyWithDefault<bool, VBoolean> allow_8zsync_urls;   // "kestrune/web/remote/options/filters"
extern const StBagKeyWithDefault<bool, VBoolean> automatic_session_management;   // "kestrune/web/remote/configuration"
namespace Hosts {
constexpr int kDEFAULT_HOST_ID = 0;
extern const VString kDEFAULT_HOST_NAME;   // "Default"
extern const VString kDEFAULT_HOST_ROOT;   // "WebFolder"
extern const VString kDEFAULT_HOST_PAGE;   // "index.html"
extern const StBagKeyWithDefault<char, VByte> host;   // "kestrune/web/remote/configuration/hosts"
extern const StPackedDictionaryKey id;   // list child attribute
extern const StPackedDictionaryKey name;   // list child attribute
extern const StPackedDictionaryKey html_root;   // list child attribute
extern const StPackedDictionaryKey home_page;   // list child attribute
}  // namespace Hosts
namespace Cache {
extern const StBagKeyWithDefault<bool, VBoolean> use_8z_web_cache;   // "kestrune/web/remote/options/cache"
extern const StBagKeyWithDefault<int, VLong> cache_max_size;   // "kestrune/web/remote/options/cache"
extern const StBagKeyWithDefault<int, VLong> cached_object_max_size;   // "kestrune/web/remote/options/cache"
}  // namespace Cache
namespace Processes {
extern const StBagKeyWithDefault<int, VLong> timeout_for_inactives;   // "kestrune/web/remote/options/web_processes"
extern const StBagKeyWithDefault<int, VLong> max_concurrent;   // "kestrune/web/remote/options/web_processes"
extern const StBagKeyWithDefault<int, VLong> pool_min;   // "kestrune/web/remote/options/web_processes"
extern const StBagKeyWithDefault<int, VLong> pool_max;   // "kestrune/web/remote/options/web_processes"
}  // namespace Processes
namespace Passwords {
extern const StBagKeyWithDefault<int, VLong> kind;   // "kestrune/web/remote/options/web_passwords"
extern const StBagKeyWithDefault<bool, VBoolean> with_8z_passwords;   // "kestrune/web/remote/options/web_passwords"
extern const StBagKeyWithDefault<int, VLong> generic_web_user;   // "kestrune/web/remote/options/web_passwords"
}  // namespace Passwords
namespace CharSet {
extern const StBagKeyWithDefault<bool, VBoolean> send_extended;   // "kestrune/web/remote/options/text_conversion"
extern const StBagKeyWithDefault<VString, VString> standard_set;   // "kestrune/web/remote/options/text_conversion"
}  // namespace CharSet
namespace KeepAlive {
extern const StBagKeyWithDefault<bool, VBoolean> with_keep_alive;   // "kestrune/web/remote/options/keep_alive"
extern const StBagKeyWithDefault<int, VLong> requests_number;   // "kestrune/web/remote/options/keep_alive"
extern const StBagKeyWithDefault<int, VLong> timeout;   // "kestrune/web/remote/options/keep_alive"
}  // namespace KeepAlive
namespace Log {
extern const StBagKeyWithDefault<int, VLong> format;   // "kestrune/web/remote/log"
extern const StBagKeyWithDefault<VString, VString> tokens;   // "kestrune/web/remote/log"
namespace Backup {
extern const StBagKeyWithDefault<int, VLong> mode;   // "kestrune/web/remote/log/backup"
extern const StBagKeyWithDefault<VString, VString> hourly;   // "kestrune/web/remote/log/backup"
extern const StBagKeyWithDefault<VString, VString> daily;   // "kestrune/web/remote/log/backup"
extern const StBagKeyWithDefault<VString, VString> weekly;   // "kestrune/web/remote/log/backup"
extern const StBagKeyWithDefault<VString, VString> monthly;   // "kestrune/web/remote/log/backup"
extern const StBagKeyWithDefault<int, VLong> size;   // "kestrune/web/remote/log/backup"
}  // namespace Backup
}  // namespace Log
namespace WebServices {
extern const StBagKeyWithDefault<bool, VBoolean> allow_requests;   // "kestrune/web/remote/webservices/server"
extern const StBagKeyWithDefault<VString, VString> name;   // "kestrune/web/remote/webservices/server"
extern const StBagKeyWithDefault<VString, VString> name_space;   // "kestrune/web/remote/webservices/server"
extern const StBagKeyWithDefault<VString, VString> wizard_method_prefix;   // "kestrune/web/remote/webservices/client"
}  // namespace WebServices
namespace Misc {
extern const StBagKeyWithDefault<bool, VBoolean> use_new_context_ref_mode;   // "kestrune/web/remote/misc"
extern const StBagKeyWithDefault<bool, VBoolean> remove_slash;   // "kestrune/web/remote/misc"
extern const StBagKeyWithDefault<bool, VBoolean> use_contextual_mode;   // "kestrune/web/remote/misc"
extern const StBagKeyWithDefault<bool, VBoolean> use_js_for_entry_control;   // "kestrune/web/remote/misc"
extern const StBagKeyWithDefault<bool, VBoolean> automatic_variables_management;   // "kestrune/web/remote/misc"
}  // namespace Misc
namespace REST {
extern const StBagKeyWithDefault<bool, VBoolean> launch_at_startup;   // "kestrune/web/remote/rest"
extern const StBagKeyWithDefault<VString, VString> rest_prefix;   // "kestrune/web/remote/rest"
namespace AccessGroups {
extern const StBagKeyWithDefault<int, VLong> read_write;   // "kestrune/web/remote/rest/access"
}  // namespace AccessGroups
}  // namespace REST
}  // namespace SettingsWebOnRemote

// SettingsPHP: PHP interpreter (element path of our own).
namespace SettingsPHP {
extern const StBagKeyWithDefault<VString, VString> ip_address;   // "kestrune/php"
extern const StBagKeyWithDefault<int, VLong> port_number;   // "kestrune/php"
extern const StBagKeyWithDefault<int, VLong> children_count;   // "kestrune/php"
extern const StBagKeyWithDefault<int, VLong> max_requests;   // "kestrune/php"
extern const StBagKeyWithDefault<bool, VBoolean> dynamic_interpreter;   // "kestrune/php"
extern const StBagKeyWithDefault<bool, VBoolean> external_interpreter;   // "kestrune/php"
// An external interpreter may be at an address other than this machine's.
extern const StBagKeyWithDefault<bool, VBoolean> allow_remote_interpreter;   // "kestrune/php"
}  // namespace SettingsPHP

}  // namespace ovak
