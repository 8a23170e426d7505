// A resource store of typed, numbered blocks in memory for the binary form
// tests: writes can be refused, numbers are handed out from 500, and no
// byte order needs converting.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "database/IDBResourceStore.h"
#include "platform/core/VBlob.h"

namespace formtest {

using Bytes = std::vector<uint8_t>;

// Blocks live in one map keyed by type and number together, so the same number under two types
// names two blocks. Only the calls that take data or a blob do real work; those passing char**
// handles give fixed answers and leave the map alone.
class MemoryStore : public ovak::IDBResourceStore {
public:
    std::map<std::pair<uint32_t, int32_t>, Bytes> fBlocks;
    bool fRefuseWrites = false;
    int32_t fNextID = 500;

    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const ovak::VResourceInfo*,
                       uint32_t*, bool) override
    {
        // The refusal comes before the map is touched, so a block already stored under that key
        // keeps its old bytes. RemoveResource does not look at this flag.
        if (fRefuseWrites)
            return -34;
        const auto* bytes = static_cast<const uint8_t*>(inData);
        // The bytes are copied, and a second write to the same key replaces the block whole, even
        // when the new one is shorter.
        fBlocks[{inType, inID}] = Bytes(bytes, bytes + inSize);
        return 0;
    }
    int16_t AddResHandle(char**, uint32_t, int32_t, const ovak::VResourceInfo*, bool) override { return -1; }
    char** GetRes(uint32_t, int32_t, int16_t* outError) override
    {
        if (outError != nullptr)
            *outError = -1;
        return nullptr;
    }
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, ovak::VBlob& ioBlob, bool* outSwap) override
    {
        const auto it = fBlocks.find({inType, inID});
        // A missing block leaves ioBlob and outSwap as the caller passed them.
        if (it == fBlocks.end())
            return -192;
        if (outSwap != nullptr)
            *outSwap = false;
        return ioBlob.PutData(it->second.data(), it->second.size()) == 0 ? 0 : -108;
    }
    bool ReloadRes(char**) override { return false; }
    int16_t WriteResource(char**) override { return -1; }
    bool FindID(uint32_t inType, int32_t inID) override { return fBlocks.count({inType, inID}) != 0; }
    int16_t RemoveResource(uint32_t inType, int32_t inID) override
    {
        return fBlocks.erase({inType, inID}) != 0 ? 0 : -192;
    }
    int32_t UniqueID32(uint32_t, int16_t* outError) override
    {
        if (outError != nullptr)
            *outError = 0;
        // One counter serves all types without looking in fBlocks: 500, then 501, whatever was
        // stored or removed.
        return fNextID++;
    }
    bool ActionRes(char**, int16_t) override { return true; }
    IDBResourceStore* GetNextStore() const override { return nullptr; }
};

}   // namespace formtest
