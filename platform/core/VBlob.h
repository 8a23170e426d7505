// BLOB values (kind 11): VBlob is the interface of a block of bytes whose
// storage a subclass chooses; VBlobWithPtr keeps the bytes in memory. The
// memory form is a native 32-bit size followed by the bytes, so a BLOB holds
// at most 0xFFFFFFFF bytes.
#pragma once

#include <vector>

#include "platform/core/VValue.h"

namespace ovak {

class VBlob : public VValueSingle {
public:
    static constexpr VSize kMaxSize = 0xFFFFFFFFu;

    ~VBlob() override = default;

    virtual VSize GetSize() const = 0;
    // Grows (with zero bytes) or shrinks the block.
    [[nodiscard]] virtual VError SetSize(VSize inNewSize) = 0;
    // Copies up to inSize bytes from inOffset. With outCopied the count of
    // bytes copied is given and a short block is no error; without it a
    // block shorter than inOffset + inSize is VE_STREAM_EOF (nothing copied).
    [[nodiscard]] virtual VError GetData(void* outData, VSize inSize, VSize inOffset = 0,
                                         VSize* outCopied = nullptr) const = 0;
    // Writes inSize bytes at inOffset, growing the block as needed (a gap
    // between the old end and inOffset is filled with zeros).
    [[nodiscard]] virtual VError PutData(const void* inData, VSize inSize, VSize inOffset = 0) = 0;

    // The bytes this value takes on disk; outSize is left as it is.
    VSize GetFullSpaceOnDisk(VSize& outSize) const
    {
        (void)outSize;
        return GetSize();
    }

    // VValueSingle
    void SetNull(bool inNull) override;
    void Clear() override;
    bool GetBoolean() const override { return GetSize() != 0; }
    int64_t GetLong8() const override { return 0; }
    // No text: the bytes are not characters.
    void GetString(VString& outString) const override;
    void FromValueSameKind(const VValueSingle& inValue) override;
    CompareResult CompareToSameKind(const VValueSingle& inValue, bool inDiacritical = false) const override;
    uint32_t GetHashValue() const override;
    VSize GetSpace(VSize inMax = 0) const override { return 4 + GetSize(); }
    void* WriteToPtr(void* ioPtr, bool inRefOnly = false, VSize inMax = 0) const override;
    const void* LoadFromPtr(const void* inPtr, bool inRefOnly = false, VSize inMax = 0) override;
    // Stream form: 32-bit size in the stream's order, then the bytes.
    [[nodiscard]] VError WriteToStream(VStream* ioStream, uint32_t inParam = 0) const override;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream, uint32_t inParam = 0) override;
};

// A BLOB in memory.
class VBlobWithPtr : public VBlob {
public:
    VBlobWithPtr() = default;
    // Copies inSize bytes (an allocation failure leaves the BLOB empty and
    // pushes VE_MEMORY_FULL).
    VBlobWithPtr(const void* inData, VSize inSize);
    VBlobWithPtr(const VBlobWithPtr&) = default;
    VBlobWithPtr& operator=(const VBlobWithPtr&) = default;
    ~VBlobWithPtr() override = default;

    const void* GetDataPtr() const { return fData.data(); }
    void* GetDataPtr() { return fData.data(); }

    VSize GetSize() const override { return fData.size(); }
    [[nodiscard]] VError SetSize(VSize inNewSize) override;
    [[nodiscard]] VError GetData(void* outData, VSize inSize, VSize inOffset = 0,
                                 VSize* outCopied = nullptr) const override;
    [[nodiscard]] VError PutData(const void* inData, VSize inSize, VSize inOffset = 0) override;

    const VValueInfo* GetValueInfo() const override;
    VValueSingle* Clone() const override;

private:
    std::vector<uint8_t> fData;
};

}  // namespace ovak
