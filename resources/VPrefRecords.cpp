// Preference records over the pseudo-resource stores (see VPrefRecords.h).
// A record is copied out of its store and nothing of the store is kept, so
// a read never leaves a resource handle loaded behind it.
#include "resources/VPrefRecords.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/core/VBlob.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResManager.h"

using namespace ovak;

namespace {

constexpr int16_t pr_kNoStore = -1;
constexpr int16_t pr_kNotFound = -2;
constexpr int16_t pr_kTooShort = -3;

std::atomic<bool (*)()> sChainWritesRefused{nullptr};

}  // namespace

int16_t GetPrefData(CPseudoResContainer* inContainer, uint32_t inType, int16_t inID, void* outBuffer,
                    int32_t inLength)
{
    if (inContainer == nullptr)
        return pr_kNoStore;
    VBlobWithPtr blob;
    bool swap = false;
    if (inContainer->GetResBlob(inType, inID, false, blob, &swap) != 0)
        return pr_kNotFound;
    if (inLength < 0 || blob.GetSize() < VSize(inLength))
        return pr_kTooShort;
    if (inLength > 0 && outBuffer != nullptr) {
        if (swap && blob.GetSize() <= VSize(0x7FFFFFFF)) {
            // A record written big-endian by an older version: the whole
            // record is turned by its type's conversion, then cut.
            std::vector<uint8_t> bytes(static_cast<const uint8_t*>(blob.GetDataPtr()),
                                       static_cast<const uint8_t*>(blob.GetDataPtr()) + blob.GetSize());
            inContainer->SwapToMachineOrder(inType, bytes.data(), int32_t(bytes.size()));
            std::memcpy(outBuffer, bytes.data(), size_t(inLength));
        } else {
            std::memcpy(outBuffer, blob.GetDataPtr(), size_t(inLength));
        }
    }
    return 0;
}

int16_t SetPrefData(CPseudoResContainer* inContainer, uint32_t inType, int16_t inID, const void* inBytes,
                    int32_t inLength)
{
    if (inContainer == nullptr)
        return pr_kNoStore;
    if (inLength < 0 || (inLength > 0 && inBytes == nullptr))
        return 0;   // no block to store: nothing is written
    (void)inContainer->AddResData(inBytes, inLength, inType, inID, nullptr, nullptr, true);
    return 0;
}

int16_t GetPrefData(uint32_t inType, int16_t inID, void* outBuffer, int32_t inLength)
{
    if (g_resManager == nullptr || g_resManager->GetFirstFile() == nullptr)
        return pr_kNoStore;
    CPseudoResContainer* home = g_resManager->FindID(inType, inID);
    if (home == nullptr)
        return pr_kNotFound;
    return GetPrefData(home, inType, inID, outBuffer, inLength);
}

void SetPrefChainWritesRefused(bool (*inRefused)()) { sChainWritesRefused.store(inRefused); }

int16_t SetPrefData(uint32_t inType, int16_t inID, const void* inBytes, int32_t inLength)
{
    if (g_resManager == nullptr || g_resManager->GetFirstFile() == nullptr)
        return pr_kNoStore;
    // A database cut off from its server writes nothing.
    bool (*refused)() = sChainWritesRefused.load();
    if (refused != nullptr && refused())
        return pr_kNoStore;
    return SetPrefData(g_resManager->GetFirstFile(), inType, inID, inBytes, inLength);
}

int32_t GetPrefLong(uint32_t inType, int16_t inID, int32_t inDefault)
{
    int32_t value = 0;
    return GetPrefData(inType, inID, &value, 4) == 0 ? value : inDefault;
}

int16_t SetPrefLong(uint32_t inType, int16_t inID, int32_t inValue)
{
    return SetPrefData(inType, inID, &inValue, 4);
}

int16_t GetPrefPString(uint32_t inType, int16_t inID, unsigned char* outBuffer)
{
    unsigned char length = 0;
    int16_t err = GetPrefData(inType, inID, &length, 1);
    if (err == 0)
        err = GetPrefData(inType, inID, outBuffer, int32_t(length) + 1);
    if (err != 0)
        outBuffer[0] = 0;
    return err;
}
