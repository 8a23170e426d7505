// The database object's readers of its settings: object syntax, Unicode
// tokens and language, nested transactions, JSON dates and the publishing
// name, read from the database settings layer through the keys that the
// application's key table installs (V8ZDatabaseSettingKeys.h).
#include <mutex>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/V8ZDatabaseSettingKeys.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

namespace {
std::mutex sKeysMutex;
VDatabaseSettingKeys sKeys;

// A Boolean setting: the key's default without settings or key; false for
// outHeld when no layer holds a value of its own.
bool dbset_Read(const VPreferences* inSettings, const StBagKeyWithDefault<bool, VBoolean>* inKey, bool inDefault,
                bool* outHeld = nullptr)
{
    if (outHeld != nullptr)
        *outHeld = false;
    if (inSettings == nullptr || inKey == nullptr)
        return inDefault;
    if (outHeld != nullptr)
        *outHeld = inSettings->HasAttribute(*inKey);
    return inSettings->GetValue(*inKey);
}
}  // namespace

void db_SetSettingKeys(const VDatabaseSettingKeys& inKeys)
{
    std::lock_guard<std::mutex> lock(sKeysMutex);
    sKeys = inKeys;
}

VDatabaseSettingKeys db_GetSettingKeys()
{
    std::lock_guard<std::mutex> lock(sKeysMutex);
    return sKeys;
}

void V8ZDatabase::SetDatabaseSettings(VPreferences* inSettings)
{
    if (inSettings == fSettings)
        return;
    if (inSettings != nullptr)
        inSettings->Retain();
    _ReleaseSettings();
    fSettings = inSettings;
}

void V8ZDatabase::_ReleaseSettings()
{
    if (fSettings != nullptr)
        fSettings->Release();
    fSettings = nullptr;
}

bool V8ZDatabase::WithDotSyntax() const
{
    const VPreferences* settings = GetDatabaseSettings();
    const VDatabaseSettingKeys keys = db_GetSettingKeys();
    // Databases that stand in for a structure while code is tokenized (no
    // settings at all) keep object syntax on.
    if (settings == nullptr || keys.fAcceptDotSyntax == nullptr)
        return true;
    if (GetParamBlock().empty())
        return false;
    bool held = false;
    const bool value = dbset_Read(settings, keys.fAcceptDotSyntax, true, &held);
    if (held)
        return value;
    return db_GetParamLong(GetParamBlock(), kParamOffset_StructureVersion) > 22;
}

bool V8ZDatabase::WithUnicodeTokens() const
{
    return dbset_Read(GetDatabaseSettings(), db_GetSettingKeys().fStoreUnicodeTokens, true);
}

bool V8ZDatabase::AreMultiLevelTransactionsAllowed() const
{
    return dbset_Read(GetDatabaseSettings(), db_GetSettingKeys().fAllowNestedTransactions, false);
}

bool V8ZDatabase::WithJSONDate() const
{
    if (GetParamBlock().empty())
        return false;
    return dbset_Read(GetDatabaseSettings(), db_GetSettingKeys().fAllowJSONDates, false);
}

bool V8ZDatabase::WithUnicodeLanguageAtNextRelaunch() const
{
    return dbset_Read(GetDatabaseSettings(), db_GetSettingKeys().fUnicodeMode, true);
}

bool V8ZDatabase::GetPublishingName(VString& outName) const
{
    const VPreferences* settings = GetDatabaseSettings();
    const VDatabaseSettingKeys keys = db_GetSettingKeys();
    outName.Clear();
    if (settings != nullptr && keys.fPublicationName != nullptr) {
        VString name;
        (void)settings->GetValue(*keys.fPublicationName, name);
        if (!name.IsEmpty()) {
            outName = name;
            return true;
        }
    }
    GetName(outName, true);
    return false;
}

}  // namespace ovak
