// VPicture as a value: shared encoded bytes with their kind text, the
// bounded memory form and the kind-12 type information.
#include "platform/core/VPictureValue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValues.h"

namespace ovak {

namespace {

// The top bit of the data size: the split block follows it.
constexpr uint32_t kSplitSizeFlag = 0x80000000u;
// The split block: a byte 1, then 16-bit rows and columns.
constexpr VSize kSplitBlockSize = 5;

// The fields of a memory form, read within inMax (0: unbounded).
struct MemoryLayout {
    uint32_t kindLen = 0;
    uint32_t dataSize = 0;
    bool split = false;
    VSize dataAt = 0;   // offset of the bytes
};

// Reads the size fields of a memory form; false when inMax cuts it. The
// layout is filled as far as it could be read.
bool ReadLayout(const void* inPtr, VSize inMax, MemoryLayout& outLayout)
{
    if (inPtr == nullptr || (inMax != 0 && inMax < 4))
        return false;
    const auto* p = static_cast<const uint8_t*>(inPtr);
    std::memcpy(&outLayout.kindLen, p, 4);
    const VSize sizeAt = 4 + VSize(outLayout.kindLen);
    outLayout.dataAt = sizeAt + 4;
    if (inMax != 0 && inMax - 4 < VSize(outLayout.kindLen) + 4)
        return false;
    uint32_t size = 0;
    std::memcpy(&size, p + sizeAt, 4);
    outLayout.split = (size & kSplitSizeFlag) != 0;
    outLayout.dataSize = size & ~kSplitSizeFlag;
    if (outLayout.split)
        outLayout.dataAt += kSplitBlockSize;
    return inMax == 0 || (inMax >= outLayout.dataAt && inMax - outLayout.dataAt >= outLayout.dataSize);
}

// Kind 12: native 32-bit kind-text length, the text, native 32-bit data size
// (top bit: split), the split block when split, the data.
class VPictureInfo final : public VValueInfo {
public:
    VPictureInfo() : VValueInfo(VK_IMAGE) {}
    VValueSingle* Generate() const override { return new VPicture(); }
    VSize GetSizeOfValueDataPtr(const void* inPtr, VSize inMax = 0) const override
    {
        if (inPtr == nullptr || (inMax != 0 && inMax < 4))
            return 8;
        MemoryLayout layout;
        if (!ReadLayout(inPtr, inMax, layout) && (inMax != 0 && inMax - 4 < VSize(layout.kindLen) + 4))
            return layout.dataAt;
        return layout.dataAt + VSize(layout.dataSize);
    }
    void ByteSwapPtr(void* ioPtr, VSize inMax, bool inFromNative) const override
    {
        if (ioPtr == nullptr || (inMax != 0 && inMax < 4))
            return;
        auto* p = static_cast<uint8_t*>(ioPtr);
        // Each field is read where it is native: before the swap from
        // native, after it otherwise.
        auto swap32 = [&](uint8_t* inAt) {
            uint32_t value = 0;
            if (inFromNative) {
                std::memcpy(&value, inAt, 4);
                detail::vSwapBytes(inAt, 4);
            } else {
                detail::vSwapBytes(inAt, 4);
                std::memcpy(&value, inAt, 4);
            }
            return value;
        };
        const uint32_t kindLen = swap32(p);
        const VSize sizeAt = 4 + VSize(kindLen);
        if (inMax != 0 && inMax - 4 < VSize(kindLen) + 4)
            return;
        const uint32_t size = swap32(p + sizeAt);
        if ((size & kSplitSizeFlag) == 0 || (inMax != 0 && inMax - sizeAt - 4 < kSplitBlockSize))
            return;
        detail::vSwapBytes(p + sizeAt + 4 + 1, 2);
        detail::vSwapBytes(p + sizeAt + 4 + 3, 2);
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

void VPicture::SetSplitInfo(bool inSplit, int16_t inRows, int16_t inColumns)
{
    fSplit = inSplit;
    fRows = inSplit ? std::max<int16_t>(1, inRows) : 1;
    fColumns = inSplit ? std::max<int16_t>(1, inColumns) : 1;
}

void VPicture::SetNull(bool inNull)
{
    if (inNull) {
        fData.reset();
        fKind.Clear();
        SetSplitInfo(false, 1, 1);
    }
    VValueSingle::SetNull(inNull);
}

void VPicture::Clear()
{
    fData.reset();
    fKind.Clear();
    fSourceFileName.Clear();
    SetSplitInfo(false, 1, 1);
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
    SetSplitInfo(other.fSplit, other.fRows, other.fColumns);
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
    return 4 + fKind.ToStdString().size() + 4 + (fSplit ? kSplitBlockSize : 0) + GetDataSize();
}

void* VPicture::WriteToPtr(void* ioPtr, bool, VSize inMax) const
{
    std::string kind = fKind.ToStdString();
    VSize size = GetDataSize();
    const VSize block = fSplit ? kSplitBlockSize : 0;
    VSize total = 8 + kind.size() + block + size;
    if (ioPtr == nullptr || kind.size() > 0xFFFFFFFFu || size >= kSplitSizeFlag || (inMax != 0 && inMax < total)) {
        vThrowError(VE_INVALID_PARAMETER);
        return nullptr;
    }
    auto* p = static_cast<uint8_t*>(ioPtr);
    uint32_t n = uint32_t(kind.size());
    std::memcpy(p, &n, 4);
    std::memcpy(p + 4, kind.data(), kind.size());
    p += 4 + kind.size();
    n = uint32_t(size) | (fSplit ? kSplitSizeFlag : 0);
    std::memcpy(p, &n, 4);
    p += 4;
    if (fSplit) {
        p[0] = 1;
        std::memcpy(p + 1, &fRows, 2);
        std::memcpy(p + 3, &fColumns, 2);
        p += kSplitBlockSize;
    }
    if (size != 0)
        std::memcpy(p, GetDataPtr(), size);
    return p + size;
}

const void* VPicture::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    MemoryLayout layout;
    if (!ReadLayout(inPtr, inMax, layout)) {
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    const auto* p = static_cast<const uint8_t*>(inPtr);
    int16_t rows = 1, columns = 1;
    if (layout.split) {
        const uint8_t* block = p + layout.dataAt - kSplitBlockSize;
        std::memcpy(&rows, block + 1, 2);
        std::memcpy(&columns, block + 3, 2);
        if (block[0] != 1 || rows < 1 || columns < 1) {
            vThrowError(VE_STREAM_BAD_DATA);
            return nullptr;
        }
    }
    VString kind(reinterpret_cast<const char*>(p + 4), layout.kindLen, VTC_UTF_8);
    const uint8_t* data = p + layout.dataAt;
    if (FromPtr(data, layout.dataSize, kind) != VE_OK)
        return nullptr;
    SetSplitInfo(layout.split, rows, columns);
    return data + layout.dataSize;
}

// Stream form: the kind text as a stream string, the 32-bit data size in
// the stream's order (top bit: split), the split block when split (a byte
// 1, 16-bit rows and columns in the stream's order), then the bytes.
VError VPicture::WriteToStream(VStream* ioStream, uint32_t) const
{
    if (ioStream == nullptr || GetDataSize() >= kSplitSizeFlag)
        return vThrowError(VE_INVALID_PARAMETER);
    VError err = ioStream->PutString(fKind);
    if (err == VE_OK)
        err = ioStream->Put<uint32_t>(uint32_t(GetDataSize()) | (fSplit ? kSplitSizeFlag : 0));
    if (err == VE_OK && fSplit)
        err = ioStream->PutByte(1);
    if (err == VE_OK && fSplit)
        err = ioStream->Put<int16_t>(fRows);
    if (err == VE_OK && fSplit)
        err = ioStream->Put<int16_t>(fColumns);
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
    const bool split = (size & kSplitSizeFlag) != 0;
    size &= ~kSplitSizeFlag;
    int16_t rows = 1, columns = 1;
    if (split) {
        uint8_t mark = 0;
        err = ioStream->Get(&mark);
        if (err == VE_OK)
            err = ioStream->Get(&rows);
        if (err == VE_OK)
            err = ioStream->Get(&columns);
        if (err != VE_OK)
            return err;
        if (mark != 1 || rows < 1 || columns < 1)
            return ioStream->SetError(VE_STREAM_BAD_DATA);
    }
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
    SetSplitInfo(split, rows, columns);
    return VE_OK;
}

}  // namespace ovak
