// The serving side of the process requests of a remote client: 40 the count
// of connected users, 41 the count of user processes of the server, 65 a
// method started in a new process of the server ("Execute on server"), 67
// the number of the server process of a name.
#pragma once

#include <cstdint>

namespace ovak {

enum : int16_t {
    kRequest_CountUsers = 40,
    kRequest_CountUserProcesses = 41,
    kRequest_ExecuteOnServer = 65,
    kRequest_FindProcess = 67,
    kRequest_RegisteredClients = 76,
    kRequest_ExecuteOnClient = 77,
};

void server_RegisterProcessRequestHandlers();

}   // namespace ovak
