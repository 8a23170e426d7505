// The notice a client sends when it has changed the server's Resources
// folder (request 90: folder kind, a 64-bit value, the force flag); the
// server relays it to the other clients as a message "res_folder_change",
// or "res_folder_forcesync" when forced, which reaches their database's
// signal mails.
// Thread rule: Send runs in the calling task on its request's connection.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"

namespace ovak {

class V8ZDatabase_application;

constexpr int16_t kRequest_ResourceFolderChange = 90;
constexpr const char* kSignal_ResourceFolderChange = "res_folder_change";
constexpr const char* kSignal_ResourceFolderForceSync = "res_folder_forcesync";
constexpr const char* kSignal_ResourceFolderUpdated = "res_folder_updated";

class VResourceFolderChangeNotification : public VObject {
public:
    VResourceFolderChangeNotification(int32_t inKind, uint64_t inValue, bool inForce)
        : fKind(inKind), fValue(inValue), fForce(inForce ? 1 : 0)
    {}
    [[nodiscard]] VError Send(V8ZDatabase_application* inApp, void* inConnection) const;

    int32_t fKind = 40;
    uint64_t fValue = 0;
    int32_t fForce = 0;
};

}   // namespace ovak
