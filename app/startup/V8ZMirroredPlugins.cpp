// The policy the plug-in loading asks before it runs mirrored plug-ins.
#include "app/startup/detail/V8ZMirroredPlugins.h"

#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZServerConnection.h"

namespace ovak {

bool app_MayRunMirroredPlugins(V8ZDatabase_application& inDatabase)
{
    const IV8ZServerConnector* connector = opening_GetServerConnector();
    if (connector == nullptr || !connector->IsMainConnectionSecure())
        return false;
    const VPreferences* settings = inDatabase.GetDatabaseSettings();
    return settings != nullptr && settings->GetValue(SettingsDeployment::allow_downloaded_plugins);
}

}   // namespace ovak
