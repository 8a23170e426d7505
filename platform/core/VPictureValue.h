// VPicture (kind 12) as the core knows it: the encoded bytes of a picture
// (shared between copies, never changed in place) and a kind text naming
// their format (a MIME type such as "image/png", or empty when unknown).
// The graphics layer decodes and draws the bytes. A picture may be split
// into a grid of equal cells (rows by columns), which its stored forms
// keep. Memory form: native 32-bit length and UTF-8 bytes of the kind
// text, then native 32-bit size and the encoded bytes; a split picture
// raises the size's top bit and puts its split (a byte 1, 16-bit rows and
// columns) between the size and the bytes.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VValue.h"

namespace ovak {

class VPicture : public VValueSingle {
public:
    VPicture() = default;
    VPicture(const VPicture&) = default;
    VPicture& operator=(const VPicture&) = default;
    ~VPicture() override = default;

    // Takes a copy of inSize encoded bytes with their kind text.
    [[nodiscard]] VError FromPtr(const void* inData, VSize inSize, const VString& inKind);
    const uint8_t* GetDataPtr() const { return fData ? fData->data() : nullptr; }
    VSize GetDataSize() const { return fData ? fData->size() : 0; }
    const VString& GetKindText() const { return fKind; }
    bool IsPictEmpty() const { return GetDataSize() == 0; }
    // Where the picture is drawn from in a form showing it on its
    // background: an offset in points that copies keep. It lives with the
    // value in memory only; the stored forms do not carry it.
    int16_t GetOffsetX() const { return fOffsetX; }
    int16_t GetOffsetY() const { return fOffsetY; }
    void SetOffset(int16_t inX, int16_t inY)
    {
        fOffsetX = inX;
        fOffsetY = inY;
    }
    // The name of the file the picture was read from (empty when none),
    // kept like the offset: in memory, with copies, not in stored forms.
    const VString& GetSourceFileName() const { return fSourceFileName; }
    void SetSourceFileName(const VString& inName) { fSourceFileName = inName; }
    // The split into cells: rows and columns of at least 1 each, kept only
    // with inSplit (without, the picture is one cell). IsSplited answers
    // whether it is split, with its rows and columns (1 and 1 when not).
    void SetSplitInfo(bool inSplit, int16_t inRows, int16_t inColumns);
    bool IsSplited(int16_t& outRows, int16_t& outColumns) const
    {
        outRows = fSplit ? fRows : 1;
        outColumns = fSplit ? fColumns : 1;
        return fSplit;
    }
    // True when both pictures use the same bytes (copies share them).
    bool SharesDataWith(const VPicture& inOther) const { return fData && fData == inOther.fData; }
    // Makes this picture what inOther is, as a copy does, leaving as it is
    // each part that already holds the same: the bytes' count when both
    // share the bytes, a text of the same units. A value given again the
    // picture it holds changes nothing, and one given another picture of
    // the same kind copies only the bytes' count.
    void AssignChanged(const VPicture& inOther)
    {
        if (fData != inOther.fData)
            fData = inOther.fData;
        AssignTextChanged(fKind, inOther.fKind);
        AssignTextChanged(fSourceFileName, inOther.fSourceFileName);
        fOffsetX = inOther.fOffsetX;
        fOffsetY = inOther.fOffsetY;
        fSplit = inOther.fSplit;
        fRows = inOther.fRows;
        fColumns = inOther.fColumns;
        VValueSingle::operator=(inOther);
    }
    // How many picture values share these bytes (0 for none): a cache
    // frees a picture only it still holds.
    long GetDataUseCount() const { return fData ? fData.use_count() : 0; }

    // VValueSingle
    const VValueInfo* GetValueInfo() const override;
    void SetNull(bool inNull) override;
    void Clear() override;
    bool GetBoolean() const override { return !IsPictEmpty(); }
    int64_t GetLong8() const override { return 0; }
    // No text: the bytes are not characters.
    void GetString(VString& outString) const override;
    void FromValueSameKind(const VValueSingle& inValue) override;
    VValueSingle* Clone() const override { return new VPicture(*this); }
    CompareResult CompareToSameKind(const VValueSingle& inValue, bool inDiacritical = false) const override;
    uint32_t GetHashValue() const override { return uint32_t(GetDataSize()); }
    VSize GetSpace(VSize inMax = 0) const override;
    void* WriteToPtr(void* ioPtr, bool inRefOnly = false, VSize inMax = 0) const override;
    const void* LoadFromPtr(const void* inPtr, bool inRefOnly = false, VSize inMax = 0) override;
    [[nodiscard]] VError WriteToStream(VStream* ioStream, uint32_t inParam = 0) const override;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream, uint32_t inParam = 0) override;

private:
    static void AssignTextChanged(VString& ioText, const VString& inText)
    {
        const VIndex length = inText.GetLength();
        if (ioText.IsNull() != inText.IsNull() || ioText.GetLength() != length ||
            (length != 0 &&
             std::memcmp(ioText.GetCPointer(), inText.GetCPointer(), size_t(length) * sizeof(UniChar)) != 0))
            ioText = inText;
    }

    std::shared_ptr<const std::vector<uint8_t>> fData;
    VString fKind;
    VString fSourceFileName;
    int16_t fOffsetX = 0;
    int16_t fOffsetY = 0;
    bool fSplit = false;
    int16_t fRows = 1;
    int16_t fColumns = 1;
};

}  // namespace ovak
