// VPicture as a value: shared encoded bytes with their kind text, the
// bounded memory form and the kind-12 type information.
#include "platform/core/VPictureValue.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValues.h"

namespace ovak {

namespace {

// Reads the two size fields of a memory form; false when inMax cuts it.
bool ReadSizes(const void* inPtr, VSize inMax, uint32_t& outKindLen, uint32_t& outDataSize)
{
    if (inPtr == nullptr || (inMax != 0 && inMax < 4))
        return false;
    const auto* p = static_cast<const uint8_t*>(inPtr);
    std::memcpy(&outKindLen, p, 4);
    VSize dataAt = 4 + VSize(outKindLen);
    if (inMax != 0 && inMax - 4 < VSize(outKindLen) + 4)
        return false;
    std::memcpy(&outDataSize, p + dataAt, 4);
    return inMax == 0 || inMax - dataAt - 4 >= outDataSize;
}

// Kind 12: native 32-bit kind-text length, the text, native 32-bit data size,
// the data.
class VPictureInfo final : public VValueInfo {
public:
    VPictureInfo() : VValueInfo(VK_IMAGE) {}
    VValueSingle* Generate() const override { return new VPicture(); }
    VSize GetSizeOfValueDataPtr(const void* inPtr, VSize inMax = 0) const override
    {
        if (inPtr == nullptr || (inMax != 0 && inMax < 4))
            return 8;
        uint32_t kindLen;
        std::memcpy(&kindLen, inPtr, 4);
        VSize dataAt = 4 + VSize(kindLen);
        if (inMax != 0 && inMax - 4 < VSize(kindLen) + 4)
            return dataAt + 4;
        uint32_t dataSize;
        std::memcpy(&dataSize, static_cast<const uint8_t*>(inPtr) + dataAt, 4);
        return dataAt + 4 + VSize(dataSize);
    }
    void ByteSwapPtr(void* ioPtr, VSize inMax, bool inFromNative) const override
    {
        if (ioPtr == nullptr || (inMax != 0 && inMax < 4))
            return;
        auto* p = static_cast<uint8_t*>(ioPtr);
        uint32_t kindLen;
        if (inFromNative) {
            std::memcpy(&kindLen, p, 4);
            detail::vSwapBytes(p, 4);
        } else {
            detail::vSwapBytes(p, 4);
            std::memcpy(&kindLen, p, 4);
        }
        VSize dataAt = 4 + VSize(kindLen);
        if (inMax != 0 && inMax - 4 < VSize(kindLen) + 4)
            return;
        detail::vSwapBytes(p + dataAt, 4);
    }
};

const VPictureInfo sPictureInfo;

}  // namespace

const VValueInfo* VPicture::GetValueInfo() const { return &sPictureInfo; }

VError VPicture::FromPtr(const void* inData, VSize inSize, const VString& inKind)
{
    if (inSize != 0 && inData == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    if (inSize > 0xFFFFFFFFu)
        return vThrowError(VE_INVALID_PARAMETER);
    try {
        if (inSize == 0) {
            fData.reset();
        } else {
            const auto* p = static_cast<const uint8_t*>(inData);
            fData = std::make_shared<const std::vector<uint8_t>>(p, p + inSize);
        }
    } catch (const std::bad_alloc&) {
        return vThrowError(VE_MEMORY_FULL);
    }
    fKind = inKind;
    VValueSingle::SetNull(false);
    return VE_OK;
}

void VPicture::SetNull(bool inNull)
{
    if (inNull) {
        fData.reset();
        fKind.Clear();
    }
    VValueSingle::SetNull(inNull);
}

void VPicture::Clear()
{
    fData.reset();
    fKind.Clear();
    fSourceFileName.Clear();
    VValueSingle::SetNull(false);
}

void VPicture::GetString(VString& outString) const { outString.Clear(); }

void VPicture::FromValueSameKind(const VValueSingle& inValue)
{
    const auto& other = static_cast<const VPicture&>(inValue);
    fData = other.fData;   // shared: the bytes never change in place
    fKind = other.fKind;
    fOffsetX = other.fOffsetX;
    fOffsetY = other.fOffsetY;
    fSourceFileName = other.fSourceFileName;
    VValueSingle::SetNull(other.IsNull());
}

CompareResult VPicture::CompareToSameKind(const VValueSingle& inValue, bool) const
{
    const auto& other = static_cast<const VPicture&>(inValue);
    VSize a = GetDataSize(), b = other.GetDataSize();
    if (a != b)
        return a < b ? CR_SMALLER : CR_BIGGER;
    int c = a == 0 || SharesDataWith(other) ? 0 : std::memcmp(GetDataPtr(), other.GetDataPtr(), a);
    if (c != 0)
        return c < 0 ? CR_SMALLER : CR_BIGGER;
    return fKind.CompareToString(other.fKind, true);
}

VSize VPicture::GetSpace(VSize) const
{
    return 4 + fKind.ToStdString().size() + 4 + GetDataSize();
}

void* VPicture::WriteToPtr(void* ioPtr, bool, VSize inMax) const
{
    std::string kind = fKind.ToStdString();
    VSize size = GetDataSize();
    VSize total = 8 + kind.size() + size;
    if (ioPtr == nullptr || kind.size() > 0xFFFFFFFFu || (inMax != 0 && inMax < total)) {
        vThrowError(VE_INVALID_PARAMETER);
        return nullptr;
    }
    auto* p = static_cast<uint8_t*>(ioPtr);
    uint32_t n = uint32_t(kind.size());
    std::memcpy(p, &n, 4);
    std::memcpy(p + 4, kind.data(), kind.size());
    p += 4 + kind.size();
    n = uint32_t(size);
    std::memcpy(p, &n, 4);
    if (size != 0)
        std::memcpy(p + 4, GetDataPtr(), size);
    return p + 4 + size;
}

const void* VPicture::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    uint32_t kindLen = 0, dataSize = 0;
    if (!ReadSizes(inPtr, inMax, kindLen, dataSize)) {
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    const auto* p = static_cast<const uint8_t*>(inPtr);
    VString kind(reinterpret_cast<const char*>(p + 4), kindLen, VTC_UTF_8);
    const uint8_t* data = p + 4 + kindLen + 4;
    if (FromPtr(data, dataSize, kind) != VE_OK)
        return nullptr;
    return data + dataSize;
}

// Stream form: the kind text as a stream string, the 32-bit data size in
// the stream's order, then the bytes.
VError VPicture::WriteToStream(VStream* ioStream, uint32_t) const
{
    if (ioStream == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    VError err = ioStream->PutString(fKind);
    if (err == VE_OK)
        err = ioStream->Put<uint32_t>(uint32_t(GetDataSize()));
    if (err == VE_OK && GetDataSize() != 0)
        err = ioStream->PutData(GetDataPtr(), GetDataSize());
    return err;
}

VError VPicture::ReadFromStream(VStream* ioStream, uint32_t)
{
    if (ioStream == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    VString kind;
    VError err = ioStream->GetString(kind);
    uint32_t size = 0;
    if (err == VE_OK)
        err = ioStream->Get(&size);
    if (err != VE_OK)
        return err;
    if (int64_t(size) > ioStream->GetRemaining())
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    std::vector<uint8_t> data;
    try {
        data.resize(size);
    } catch (const std::bad_alloc&) {
        return ioStream->SetError(vThrowError(VE_MEMORY_FULL));
    }
    VSize count = 0;
    if (size != 0)
        err = ioStream->GetData(data.data(), size, &count);
    if (err == VE_OK && count != size)
        err = ioStream->SetError(VE_STREAM_EOF);
    if (err != VE_OK)
        return err;
    if (FromPtr(data.data(), size, kind) != VE_OK)
        return ioStream->SetError(VE_MEMORY_FULL);
    return VE_OK;
}

}  // namespace ovak
