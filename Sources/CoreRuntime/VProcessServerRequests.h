// What the process commands ask the server when the application is a
// remote client: the client/server layer installs an implementation once
// connected, and removes it at disconnection. Without one (or with a host
// database that is not remote) the commands answer for the local processes.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

class IProcessServerRequests {
public:
    virtual ~IProcessServerRequests() = default;
    // The number of the server process whose name matches (0 when none);
    // false when the request failed.
    [[nodiscard]] virtual bool FindServerProcess(const VString& inName, int16_t& outNumber) = 0;
    // The count of user processes on the server.
    [[nodiscard]] virtual bool CountServerUserProcesses(int16_t& outCount) = 0;
    // The count of users connected to the server.
    [[nodiscard]] virtual bool CountConnectedUsers(int32_t& outCount) = 0;
};

// Not owned; null removes it.
void SetProcessServerRequests(IProcessServerRequests* inRequests);
// The installed requests while the host database is a remote one, else null.
IProcessServerRequests* GetProcessServerRequests();

}  // namespace ovak
