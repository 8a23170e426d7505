// The one road of every client/server event to the application's logger:
// a message, the end point's socket and peer, the task, the level and the
// error's component and number, to the application's logger (none: nothing
// is logged).
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class V8ZConnection;
class VTCPEndPoint;

// Levels: 4 for events, 5 for ignored failures, 6 for failures.
void LogNetMessage(const VString& inMessage, V8ZConnection* inConnection, VTCPEndPoint* inEndPoint, uint32_t inLevel,
                   uint64_t inError = 0);

}   // namespace ovak
