/*
 * Keeps one process-wide table keyed by picture address, with the extra bytes of each lent picture
 * as the value. Lending adds the address, lookups and extra data calls succeed only while it is
 * present, and forgetting it removes address and bytes together. One mutex is held for each table
 * access, and addresses are compared without being followed.
 */
#include "values/PluginPictures.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

struct LentPictures {
    std::mutex fMutex;
    std::unordered_map<const void*, std::vector<uint8_t>> fLive;   // with the extra data
};
LentPictures& Lent()
{
    static LentPictures* sLent = new LentPictures;   // outlives the plug-ins' last calls
    return *sLent;
}

}   // namespace

ovak::VPicture* LendPictureToPlugin(ovak::VPicture* inPicture)
{
    if (inPicture != nullptr) {
        LentPictures& lent = Lent();
        std::lock_guard<std::mutex> lock(lent.fMutex);
        // Lending the same picture twice keeps a single entry, so one ForgetPluginPicture call
        // removes it.
        lent.fLive[inPicture].clear();   // an address used again starts without extra data
    }
    return inPicture;
}

ovak::VPicture* FindPluginPicture(const void* inPointer)
{
    if (inPointer == nullptr)
        return nullptr;
    LentPictures& lent = Lent();
    std::lock_guard<std::mutex> lock(lent.fMutex);
    return lent.fLive.count(inPointer) != 0 ? static_cast<ovak::VPicture*>(const_cast<void*>(inPointer)) : nullptr;
}

bool ForgetPluginPicture(const void* inPointer)
{
    if (inPointer == nullptr)
        return false;
    LentPictures& lent = Lent();
    std::lock_guard<std::mutex> lock(lent.fMutex);
    return lent.fLive.erase(inPointer) != 0;
}

bool GetPluginPictureExtraData(const void* inPointer, std::vector<uint8_t>& outData)
{
    outData.clear();
    LentPictures& lent = Lent();
    std::lock_guard<std::mutex> lock(lent.fMutex);
    auto found = lent.fLive.find(inPointer);
    if (found == lent.fLive.end())
        return false;
    // Copied under the lock, because another task may replace or erase these bytes once it is
    // released.
    outData = found->second;
    return true;
}

bool SetPluginPictureExtraData(const void* inPointer, std::vector<uint8_t> inData)
{
    LentPictures& lent = Lent();
    std::lock_guard<std::mutex> lock(lent.fMutex);
    auto found = lent.fLive.find(inPointer);
    if (found == lent.fLive.end())
        return false;
    found->second = std::move(inData);
    return true;
}
