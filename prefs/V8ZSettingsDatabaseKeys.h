// Keys of a database's settings: data storage, cache, processor,
// international, compatibility, structure opening and deployment groups.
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

// SettingsDataStorage: data file options and data path.
namespace SettingsDataStorage {
extern const StBagKeyWithDefault<bool, VBoolean> allow_data_read_only;   // "kestrune/database/data_storage"
extern const StBagKeyWithDefault<bool, VBoolean> allow_deletion_control;   // "kestrune/database/data_storage"
extern const StBagKeyWithDefault<bool, VBoolean> use_arobase_as_wildcard;   // "kestrune/database/data_storage"
extern const StBagKeyWithDefault<VString, VString> data_path;   // "kestrune/database/data_storage"
// Commits of the data file synced only at checkpoints: faster, and a killed
// process loses nothing, but a power loss may lose the last commits.
extern const StBagKeyWithDefault<bool, VBoolean> faster_commits;   // "kestrune/database/data_storage"
}  // namespace SettingsDataStorage

// SettingsCacheDB8Z: database cache.
namespace SettingsCacheDB8Z {
extern const StBagKeyWithDefault<int, VLong> size_maximum;   // "kestrune/database/cache"
extern const StBagKeyWithDefault<int, VLong> size_minimum;   // "kestrune/database/cache"
extern const StBagKeyWithDefault<int, VLong> size_reserved;   // "kestrune/database/cache"
extern const StBagKeyWithDefault<int, VLong> percentage;   // "kestrune/database/cache"
extern const StBagKeyWithDefault<int, VLong> size_fixed;   // "kestrune/database/cache"
extern const StBagKeyWithDefault<bool, VBoolean> adaptative;   // "kestrune/database/cache"
extern const StBagKeyWithDefault<VString, VString> flush_buffer_delay;   // "kestrune/database/cache"
extern const StBagKeyWithDefault<bool, VBoolean> keep_in_physical_memory;   // "kestrune/database/cache"
}  // namespace SettingsCacheDB8Z

// SettingsCPU: processor priority.
namespace SettingsCPU {
extern const StBagKeyWithDefault<int, VLong> for_mono;   // "kestrune/database/cpu_priority"
extern const StBagKeyWithDefault<int, VLong> for_remote;   // "kestrune/database/cpu_priority"
extern const StBagKeyWithDefault<int, VLong> for_server;   // "kestrune/database/cpu_priority"
}  // namespace SettingsCPU

// SettingsIntl: international options.
namespace SettingsIntl {
extern const StBagKeyWithDefault<int, VLong> object_inversion;   // "kestrune/database/intl"
}  // namespace SettingsIntl

// SettingsDatabaseMisc: database compatibility options, start-up environment, user settings.
namespace SettingsDatabaseMisc {
extern const StBagKeyWithDefault<bool, VBoolean> reload_form_during_print_selection;   // "kestrune/database/misc"
extern const StBagKeyWithDefault<bool, VBoolean> allow_nested_transactions;   // "kestrune/database/misc"
extern const StBagKeyWithDefault<bool, VBoolean> unicode_mode;   // "kestrune/database/misc"
extern const StBagKeyWithDefault<bool, VBoolean> period_and_commas_in_numerics;   // "kestrune/database/misc"
extern const StBagKeyWithDefault<bool, VBoolean> quicktime_support;   // "kestrune/database/misc"
extern const StBagKeyWithDefault<bool, VBoolean> store_unicode_tokens;   // "kestrune/database/misc"
extern const StBagKeyWithDefault<bool, VBoolean> accept_dot_syntax;   // "kestrune/database/misc"
extern const StBagKeyWithDefault<EStartMode, VLong> startup_environnement;   // "kestrune/general"
extern const StBagKeyWithDefault<bool, VBoolean> allow_user_settings;   // "kestrune/general"
extern const StBagKeyWithDefault<bool, VBoolean> allow_json_dates;   // "kestrune/database/misc"
}  // namespace SettingsDatabaseMisc

// SettingsStructure: how remote clients open the structure.
namespace SettingsStructure {
extern const VString kOPEN_READ_ONLY;    // "read_only"
extern const VString kOPEN_READ_WRITE;   // "read_write"
}  // namespace SettingsStructure

// SettingsDeployment: deployment (element path of our own).
namespace SettingsDeployment {
extern const StBagKeyWithDefault<bool, VBoolean> generate_applications_for_read_only_deployment;   // "kestrune/deployment"
// The product's own self-tests may run from a method of this database.
extern const StBagKeyWithDefault<bool, VBoolean> allow_self_tests;   // "kestrune/deployment"
// A remote client may run the plug-ins its server mirrors into its Plugins
// folder (only over a TLS connection whose server certificate was checked).
extern const StBagKeyWithDefault<bool, VBoolean> allow_downloaded_plugins;   // "kestrune/deployment"
}  // namespace SettingsDeployment

}  // namespace ovak
