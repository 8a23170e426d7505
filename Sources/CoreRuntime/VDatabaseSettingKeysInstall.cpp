// Hands the database object the keys of the database settings its readers
// use (object syntax, Unicode tokens, nested transactions...): the keys
// live in the application's key table, which the database library does
// not link. Installed with the commands, before any database opens.
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "database/V8ZDatabaseSettingKeys.h"

namespace ovak::coreruntime {

void InstallDatabaseSettingKeys()
{
    VDatabaseSettingKeys keys;
    keys.fAllowNestedTransactions = &SettingsDatabaseMisc::allow_nested_transactions;
    keys.fAcceptDotSyntax = &SettingsDatabaseMisc::accept_dot_syntax;
    keys.fAllowJSONDates = &SettingsDatabaseMisc::allow_json_dates;
    keys.fStoreUnicodeTokens = &SettingsDatabaseMisc::store_unicode_tokens;
    keys.fUnicodeMode = &SettingsDatabaseMisc::unicode_mode;
    keys.fPublicationName = &SettingsServer::publication_name;
    db_SetSettingKeys(keys);
}

}  // namespace ovak::coreruntime
