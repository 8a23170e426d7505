// The serving side of the process requests of a remote client: 40 the count
// of connected users, 41 the count of user processes of the server, 65 a
// method started in a new process of the server ("Execute on server"), 67
// the number of the server process of a name, 88 the semaphore operations
// of the client's processes on the server's table of semaphores, 68 and 69
// the variables of a server process written or read, 96 the long
// operations running on the server (for the Designer and the Administrator
// only).
#pragma once

#include <cstdint>

namespace ovak {

enum : int16_t {
    kRequest_CountUsers = 40,
    kRequest_CountUserProcesses = 41,
    kRequest_ExecuteOnServer = 65,
    kRequest_FindProcess = 67,
    kRequest_SetProcessVariables = 68,
    kRequest_GetProcessVariables = 69,
    kRequest_RegisteredClients = 76,
    kRequest_ExecuteOnClient = 77,
    kRequest_Semaphore = 88,
    kRequest_ServerActivity = 96,
    // The names of the server's interprocess named selections (25) and
    // sets (39): a 32-bit count, then the names, then an empty name.
    kRequest_InterprocessSelectionNames = 25,
    kRequest_InterprocessSetNames = 39,
};

// Operations of request 88: the name, the operation byte, the time-out in
// milliseconds (only to set with a time-out), then the client's process
// number, so that processes of one client exclude each other (a request
// without it counts as the client's first process).
enum : uint8_t {
    kSemaphore_Set = 0,
    kSemaphore_SetWithTimeout = 1,
    kSemaphore_GetOwner = 2,
    kSemaphore_Clear = 3,
};

void server_RegisterProcessRequestHandlers();

}   // namespace ovak
