// The serving side of the remote administration's update request: a
// remote monitor sends its model's version, its time of last change and
// the version up to which it no longer needs change records; the server
// answers with the monitor data stream of its own model (a full snapshot
// for a client at version 0, one from the future or one that sends a
// negative version, else the changes since the client's version).
// Administration only: the Designer and the Administrator.
// Thread rule: the request runs on the session's task, under the model's
// lock for each step.
#pragma once

#include <cstdint>

namespace ovak {

enum : int16_t {
    kRequest_MonitorUpdate = 84,
};

// Registers the request with the server's table (once).
void monitor_RegisterServerRequests();

}   // namespace ovak
