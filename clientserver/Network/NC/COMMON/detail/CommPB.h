// The parameter block of the legacy network component: one operation kind,
// its inputs, and the result the component writes (positive while under
// way, 0 when done, negative for an error). A block given to an operation
// that cannot finish at once stays in use until its result is final or the
// caller makes the channel forget it.
#pragma once

#include <atomic>
#include <cstdint>

namespace ovak::nc {

// The component's result codes.
constexpr int32_t kNCPending = 1;
constexpr int32_t kNCNoChannel = -10001;
constexpr int32_t kNCNetworkFailure = -10002;
constexpr int32_t kNCAddressNotFound = -10021;
constexpr int32_t kNCReadRefused = -10030;
constexpr int32_t kNCWriteRefused = -10031;
constexpr int32_t kNCWrongLength = -10033;
constexpr int32_t kNCUnknownOption = -10050;
constexpr int32_t kNCAborted = -10052;
constexpr int32_t kNCReconnected = -10066;

constexpr int64_t FourCharCode(const char (&inText)[5])
{
    return (int64_t(uint8_t(inText[0])) << 24) | (int64_t(uint8_t(inText[1])) << 16) |
           (int64_t(uint8_t(inText[2])) << 8) | int64_t(uint8_t(inText[3]));
}

// Kind 9 with this selector reads the next message whatever its length: the
// block's buffer and length come back holding it, in memory the caller frees
// with free (null for an empty message). The buffer given is not used.
constexpr int64_t kNCReadAnyLength = FourCharCode("anyl");

// A block's result. The thread that runs the component writes it (under the
// facade's lock), while the caller that waits for the block reads it
// without that lock: a result is stored with release and read with
// acquire, so a caller that sees it final also sees everything the
// component wrote into the block before it. It reads and assigns as the
// plain number it stands for.
class NCResult {
public:
    NCResult(int32_t inValue = 0) noexcept : fValue(inValue) {}
    NCResult(const NCResult& inOther) noexcept : fValue(int32_t(inOther)) {}
    NCResult& operator=(const NCResult& inOther) noexcept { return *this = int32_t(inOther); }
    NCResult& operator=(int32_t inValue) noexcept
    {
        fValue.store(inValue, std::memory_order_release);
        return *this;
    }
    operator int32_t() const noexcept { return fValue.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> fValue;
};

struct CommPB {
    int32_t fKind = 0;
    NCResult fResult = 0;
    void* fChannel = nullptr;
    void* fConnection = nullptr;
    void* fAddress = nullptr;
    void* fName = nullptr;
    unsigned char* fText = nullptr;
    void* fBuffer = nullptr;
    int32_t fLength = 0;
    int64_t fSelector = 0;
    int64_t fValue = 0;
    int32_t fSSLPublishResult = 0;
    int32_t fExistingSocket = -1;
    int32_t fExistingSSLSocket = -1;
    bool fNewChannelsPending = false;
    void* fSecurityLibrary = nullptr;
    int32_t fSecure = 0;
    int32_t fActivity = 0;
    int32_t fReadKeepAlive = 0;
};

// The callbacks the component reports through.
using NCErrorCallback = int (*)(void* inConnection, void* inChannel, int inKind, int inError, uint32_t inPeer);
using NCAssertCallback = int (*)(const char* inText, const char* inFile, long inLine);
extern NCErrorCallback gErrorCallback;
extern NCAssertCallback gAssertCallback;
extern bool gNCIsReconnectionAllowed;
extern bool gNCDidReconnectionHappen;
int NCAssertFailed(const char* inText, const char* inFile, long inLine);

}   // namespace ovak::nc
