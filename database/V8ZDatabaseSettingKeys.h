// The setting keys the database object's readers need (WithDotSyntax,
// GetPublishingName...). The keys belong to the application's key table,
// which the database library does not link: the layer that owns them
// installs pointers to them here at start-up. Until then every reader
// answers as for a database without settings.
// Thread rule: installed once before databases open; read by any task.
#pragma once

#include "platform/core/VString.h"
#include "platform/core/VValues.h"
#include "toolbox/VBagKey.h"

namespace ovak {

struct VDatabaseSettingKeys {
    const StBagKeyWithDefault<bool, VBoolean>* fAllowNestedTransactions = nullptr;   // "allow_nested_transactions"
    const StBagKeyWithDefault<bool, VBoolean>* fAcceptDotSyntax = nullptr;           // "accept_dot_syntax"
    const StBagKeyWithDefault<bool, VBoolean>* fAllowJSONDates = nullptr;            // "allow_json_dates"
    const StBagKeyWithDefault<bool, VBoolean>* fStoreUnicodeTokens = nullptr;        // "store_unicode_tokens"
    const StBagKeyWithDefault<bool, VBoolean>* fUnicodeMode = nullptr;               // "unicode_mode"
    const StBagKeyWithDefault<VString, VString>* fPublicationName = nullptr;         // "publication_name"
};

void db_SetSettingKeys(const VDatabaseSettingKeys& inKeys);
VDatabaseSettingKeys db_GetSettingKeys();

}  // namespace ovak
