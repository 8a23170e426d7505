// The resource folder notification manager's base (see the header).
#include "opening/host/VResourceFolderNotificationManager.h"

#include "prefs/V8ZSettingsServerKeys.h"
#include "opening/V8ZDatabase_application.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

int32_t VResourceFolderNotificationManager::GetUpdatePolicy()
{
    if (fLocalUpdatePolicy != -1)
        return fLocalUpdatePolicy;
    VPreferences* settings = fApp != nullptr ? fApp->GetDatabaseSettings() : nullptr;
    if (settings == nullptr)
        return SettingsServer::update_resources_folder.GetDefault();
    return settings->GetValue(SettingsServer::update_resources_folder);
}

void VResourceFolderNotificationManager::ConnectSignals(V8ZDatabase_application* inApp)
{
    if (inApp == nullptr)
        return;
    if (VResourceFolderNotificationManager* manager = inApp->GetResourceFolderNotificationManager())
        manager->ConnectSignals();
}

void VResourceFolderNotificationManager::DisconnectSignals(V8ZDatabase_application* inApp)
{
    if (inApp == nullptr)
        return;
    if (VResourceFolderNotificationManager* manager = inApp->GetResourceFolderNotificationManager())
        manager->DisconnectSignals();
}

}   // namespace ovak
