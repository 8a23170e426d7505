// The process channels (see VProcessChannel.h): a table from the owner
// language context to its channel, and the length form of transfers.
#include "Sources/CoreRuntime/detail/VProcessChannel.h"

#include <mutex>
#include <unordered_map>

#include "values/context/VDBLanguageContext.h"

namespace ovak {

namespace {
std::mutex sChannelsMutex;
std::unordered_map<const VDBLanguageContext*, IProcessChannel*> sChannels;

const VDBLanguageContext* pc_Owner(const VDBLanguageContext* inContext)
{
    return inContext != nullptr ? inContext->GetParentOwner() : nullptr;
}
}  // namespace

void SetProcessChannel(const VDBLanguageContext* inContext, IProcessChannel* inChannel)
{
    std::lock_guard<std::mutex> lock(sChannelsMutex);
    if (inChannel == nullptr)
        sChannels.erase(pc_Owner(inContext));
    else
        sChannels[pc_Owner(inContext)] = inChannel;
}

IProcessChannel* GetProcessChannel(const VDBLanguageContext* inContext)
{
    std::lock_guard<std::mutex> lock(sChannelsMutex);
    auto it = sChannels.find(pc_Owner(inContext));
    return it != sChannels.end() ? it->second : nullptr;
}

bool putlong(IProcessChannel* inChannel, int32_t inValue)
{
    const uint32_t v = uint32_t(inValue);
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return inChannel != nullptr && inChannel->PutBytes(bytes, 4);
}

bool getlong(IProcessChannel* inChannel, int32_t& outValue)
{
    uint8_t bytes[4] = {};
    if (inChannel == nullptr || inChannel->GetBytes(bytes, 4) != 4)
        return false;
    outValue = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                       uint32_t(bytes[3]) << 24);
    return true;
}

}  // namespace ovak
