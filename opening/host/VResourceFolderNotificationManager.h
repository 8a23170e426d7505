// A database's resource folder notification manager: what a remote client
// does when the server's Resources folder changes (its update policy, the
// change notice it sends after changing the folder, the idle step that
// decides and starts an update). This base answers for a database with no
// server; the remote client's manager (clientserver/files) overrides it and
// is attached to the database when a remote opening connects.
// Thread rule: made, connected and idled by one task (the one that connects
// its signals); GetUpdatePolicy reads the settings from any task.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"

namespace ovak {

class V8ZDatabase_application;

// The update policy values.
constexpr int32_t kResourceUpdate_Never = 0;
constexpr int32_t kResourceUpdate_Automatic = 1;
constexpr int32_t kResourceUpdate_Ask = 2;

class VResourceFolderNotificationManager : public VObject, public IRefCountable {
public:
    explicit VResourceFolderNotificationManager(V8ZDatabase_application* inApp) : fApp(inApp) {}
    ~VResourceFolderNotificationManager() override = default;

    virtual void BroadcastChangeNotification(bool /*inForce*/) {}
    virtual void _Idle() {}
    virtual void SetLocalUpdatePolicy(int32_t inPolicy) { fLocalUpdatePolicy = inPolicy; }
    // The local policy when one is set, else the setting
    // "update_resources_folder" of the database (1 by default).
    virtual int32_t GetUpdatePolicy();
    virtual void ConnectSignals() {}
    virtual void DisconnectSignals() {}

    // The database's manager, when it has one, connects or disconnects.
    static void ConnectSignals(V8ZDatabase_application* inApp);
    static void DisconnectSignals(V8ZDatabase_application* inApp);

    V8ZDatabase_application* GetApplication() const { return fApp; }

protected:
    V8ZDatabase_application* fApp;
    int32_t fLocalUpdatePolicy = -1;
};

}   // namespace ovak
