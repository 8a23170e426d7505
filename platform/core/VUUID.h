// VUUID (kind 13): a 16-byte identifier. New identifiers are random (version
// 4, from the kernel's random source); the null UUID is all zeros. Its text
// is 32 upper-case hexadecimal digits; the memory form is the 16 bytes as
// they are, in every byte order.
#pragma once

#include <cstring>
#include <string_view>

#include "platform/core/VValue.h"
#include "platform/core/VValues.h"

namespace ovak {

class VUUID final : public VValueSingle {
public:
    static constexpr VSize kSize = 16;
    static const detail::VValueInfo_fixed<VUUID, VK_UUID, kSize, false> sInfo;

    // The null UUID, or a new random one when inGenerate is true.
    VUUID() { VValueSingle::SetNull(true); }
    explicit VUUID(bool inGenerate);
    explicit VUUID(const uint8_t (&inBytes)[kSize]) { FromBuffer(inBytes); }

    // Replaces the identifier with a new random one.
    void Regenerate();
    const uint8_t* GetBuffer() const { return fBytes; }
    void FromBuffer(const uint8_t* inBytes);   // kSize bytes
    bool IsNullUUID() const;
    void SetNullUUID() { SetNull(true); }

    // Reads 32 hexadecimal digits (either case), optionally grouped 8-4-4-4-12
    // with '-' and optionally inside braces. Any other text gives the null
    // UUID and false; the empty text gives the null UUID and true.
    [[nodiscard]] bool FromHexString(const VString& inText);
    [[nodiscard]] bool FromHexString(std::string_view inText);

    // VValueSingle
    const VValueInfo* GetValueInfo() const override { return &sInfo; }
    void SetNull(bool inNull) override
    {
        if (inNull)
            std::memset(fBytes, 0, kSize);
        VValueSingle::SetNull(inNull || IsNullUUID());
    }
    void Clear() override { SetNull(true); }
    bool GetBoolean() const override { return !IsNullUUID(); }
    int64_t GetLong8() const override { return 0; }
    void GetString(VString& outString) const override;
    void GetUUID(VUUID& outUUID) const override { outUUID.FromBuffer(fBytes); }
    void FromString(const VString& inString) override { (void)FromHexString(inString); }
    void FromUUID(const VUUID& inUUID) override { FromBuffer(inUUID.fBytes); }
    void FromValueSameKind(const VValueSingle& inValue) override
    {
        FromBuffer(static_cast<const VUUID&>(inValue).fBytes);
    }
    VValueSingle* Clone() const override { return new VUUID(*this); }
    CompareResult CompareToSameKind(const VValueSingle& inValue, bool = false) const override;
    uint32_t GetHashValue() const override;
    VSize GetSpace(VSize = 0) const override { return kSize; }
    void* WriteToPtr(void* ioPtr, bool inRefOnly = false, VSize inMax = 0) const override;
    const void* LoadFromPtr(const void* inPtr, bool inRefOnly = false, VSize inMax = 0) override;

    bool operator==(const VUUID& inOther) const { return std::memcmp(fBytes, inOther.fBytes, kSize) == 0; }
    bool operator!=(const VUUID& inOther) const { return !(*this == inOther); }

private:
    uint8_t fBytes[kSize] = {};
};

}  // namespace ovak
