// The serving side of remote administration.
// The update request (84): a remote monitor sends its model's version, its
// time of last change and the version up to which it no longer needs
// change records; the server answers with the monitor data stream of its
// own model (a full snapshot for a client at version 0, one from the
// future or one that sends a negative version, else the changes since the
// client's version).
// The action request (85): an action code, the source identity, a bag flag
// and the action's own values (a value bag when the flag is set); the
// reply starts with the action's error (0 on success) and continues with
// its own values. Requester operations are kept under the client's server
// user; a compaction the client asks for is marked as remote.
// Administration only: the Designer and the Administrator; anyone else is
// answered with an error and nothing runs.
// Thread rule: the request runs on the session's task, under the model's
// lock for each step.
#pragma once

#include <cstdint>

namespace ovak {

enum : int16_t {
    kRequest_MonitorUpdate = 84,
    kRequest_MonitorAction = 85,
};

// Bag keys of the compaction a remote client asked for.
inline constexpr const char* kMonitorKey_IsRemoteAction = "IsRemoteAction";
inline constexpr const char* kMonitorKey_RemoteUserUUID = "RemoteUserUUID";

// Registers both requests with the server's table (once).
void monitor_RegisterServerRequests();
// The folder's install at start-up.
void monitor_Install();

}   // namespace ovak
