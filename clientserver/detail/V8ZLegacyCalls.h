// The facade's calls into the legacy network component, for this folder's
// own use (connections over a channel, the server's pump). Every call holds
// the component's lock: the component is single-threaded.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace ovak {

namespace nc {
struct CommPB;
}

// The component's lock (re-entrant).
std::recursive_mutex& net_CommLock();
int32_t net_CallComp(nc::CommPB& ioBlock, int32_t inKind);
// Lets the component move until the block's operation ends. With a time-out
// (ms, 0 or less: none) or a stop flag, a read that is still under way when
// the time is up or the flag turns true is aborted (it ends with -10052).
// A write ends only on the stop flag; once its packet has started, that
// ends its whole physical connection (the peer never reads a cut packet).
void net_WaitCallCommCompletion(nc::CommPB& ioBlock, int32_t inTimeoutMs = 0,
                                const std::atomic<bool>* inStop = nullptr);
// The channel no longer refers to the caller's block.
void net_ForgetCommPB(nc::CommPB& ioBlock);

}   // namespace ovak
