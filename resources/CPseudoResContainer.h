// The resource container of a database: typed, numbered data blocks (four-
// character type, 32-bit identifier). This base class holds the interface
// the stores of binary databases and of remote clients implement; on its
// own it stores nothing (writes answer 0, reads answer -1).
#pragma once

#include <cstdint>

#include "platform/core/VBlob.h"
#include "platform/core/VObject.h"

namespace ovak {

struct VResourceInfo;

// Result codes of the container.
enum : int16_t {
    kPseudoRes_OK = 0,
    kPseudoRes_Failed = -1,
    kPseudoRes_NotFound = -5,
};

// Thread rule: an implementation locks its own store; any task may call.
class CPseudoResContainer : public VObject {
public:
    CPseudoResContainer() = default;
    ~CPseudoResContainer() override = default;

    // Stores the bytes as the resource of that type and identifier,
    // replacing an existing one. 0 on success, a negative code otherwise.
    [[nodiscard]] virtual int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                             const VResourceInfo* inInfo, uint32_t* outStamp, bool inChanged);
    // Copies the bytes of the resource into ioBlob: 0 on success,
    // kPseudoRes_NotFound when there is no such resource, another negative
    // code on failure. outNeedsByteSwap (may be null) tells whether the
    // bytes were written with the other byte order.
    [[nodiscard]] virtual int16_t GetResBlob(uint32_t inType, int32_t inID, bool inOption, VBlob& ioBlob,
                                             bool* outNeedsByteSwap);
};

}  // namespace ovak
