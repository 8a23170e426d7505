// A channel of the legacy network component as a byte stream, so that a
// connection reads and writes requests on it as on a TCP socket: a read
// takes the next message whatever its length and hands its bytes out as
// they are asked for; a write is one message (a short prefix set before it
// goes as a message of its own just ahead of it).
// Thread rule: one read, write or close at a time (a lock); Abort, the
// address and the security from any task.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class V8ZLegacyChannel {
public:
    // The channel and its physical connection, as an open or a listen of
    // the component gave them; the channel is closed with this object.
    V8ZLegacyChannel(void* inChannel, void* inPhysical);
    ~V8ZLegacyChannel();
    V8ZLegacyChannel(const V8ZLegacyChannel&) = delete;
    V8ZLegacyChannel& operator=(const V8ZLegacyChannel&) = delete;

    // A time-out of 0 or less waits without limit (a read ends all the same
    // when the peer closes the channel or the connection is aborted).
    [[nodiscard]] VError Read(void* outBuffer, uint32_t inLength, int32_t inTimeoutMs);
    // What is there (at most *ioLength bytes), waiting up to the time-out
    // for a message when none is: "srvr" no data (0 ms) or timed out.
    [[nodiscard]] VError ReadSome(void* outBuffer, uint32_t* ioLength, int32_t inTimeoutMs);
    [[nodiscard]] VError Write(const void* inPrefix, size_t inPrefixLength, const void* inData, size_t inLength);
    [[nodiscard]] VError Close();
    // Ends a waiting read, and a waiting write with the whole physical
    // connection (every channel of that peer then fails); any later call
    // fails at once.
    void Abort();
    bool IsOpen() const { return fChannel != nullptr && !fAborted.load(); }
    bool IsSecure() const;
    // The peer's IPv4 address as text ("" without one).
    VString GetPeerIP() const;
    void* GetChannel() const { return fChannel; }
    void* GetPhysical() const { return fPhysical; }
    // The 16 bytes that name the physical connection when the channel was
    // given (see C8ZConn): the channels of one client share them.
    const uint8_t* GetConnectionIdentity() const { return fIdentity; }

private:
    [[nodiscard]] VError _Fill(int32_t inTimeoutMs);
    VError _Fail(int32_t inResult);

    std::mutex fIOLock;
    mutable std::mutex fStateLock;   // the channel's going, against the questions of other tasks
    void* fChannel;
    void* fPhysical;
    std::vector<uint8_t> fIn;
    size_t fInOffset = 0;
    std::atomic<bool> fAborted{false};
    uint8_t fIdentity[16] = {};
};

}   // namespace ovak
