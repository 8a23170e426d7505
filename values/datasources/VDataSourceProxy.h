// Accessors that work on a whole array or BLOB in place: the bound value is
// loaded once into a local cell sharing the bound storage, elements and
// bytes are changed there directly, and the result is written back at most
// once, when the accessor is flushed or destroyed. Short-lived, not counted:
// they usually sit on the stack of a command and hold a data source as target.
// Thread rule: used by the process owning the bound value, one at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/VIntlMgr.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayStats.h"
#include "values/datasources/VDataSource.h"

struct vardef;
namespace ovak {
class VPicture;
class VValueSingle;
}  // namespace ovak

class VDataSource_proxy : public ovak::VObject {
public:
    VDataSource_proxy(VDBLanguageContext* inContext, const vardef& inDef);
    VDataSource_proxy(VDBLanguageContext* inContext, uint8_t inScope, const unsigned char* inPascalName);
    VDataSource_proxy(VDBLanguageContext* inContext, uint8_t inScope, const ovak::VString& inName);
    // The data source is retained; null is allowed.
    explicit VDataSource_proxy(VDataSource* inTarget);
    VDataSource_proxy(const VDataSource_proxy& inOther);
    // A free-standing accessor owning the empty value of the kind.
    VDataSource_proxy(uint8_t inKind, int16_t inStringLength);
    VDataSource_proxy& operator=(const VDataSource_proxy&) = delete;
    ~VDataSource_proxy() override;

    [[nodiscard]] EDataSourceError _Load();
    [[nodiscard]] EDataSourceError Flush();
    uint8_t GetValueKind(int16_t& outLength);
    // Flushes, then the target's shallow copy.
    [[nodiscard]] EDataSourceError GetValue(VDSCell& outValue);
    // Free-standing accessors only: the caller now owns the value.
    [[nodiscard]] EDataSourceError ForgetOwnedValue(VDSCell& outValue);
    bool CanChangeKind();

    VDataSource* GetTarget() const { return fTarget; }
    bool IsLoaded() const { return fLoaded; }

protected:
    bool EnsureLoaded();
    void MarkWriteBack()
    {
        fLoaded = true;
        fNeedsWriteBack = true;
    }
    void MarkChangedInPlace() { fChangedInPlace = true; }
    VDBLanguageContext* TargetContext() const { return fTarget != nullptr ? fTarget->GetLanguageContext() : nullptr; }
    // Gives up the loaded value without freeing the target's storage.
    void ForgetValue();

    VDSCell fValue;
    VDataSource* fTarget = nullptr;
    bool fLoaded = false;
    bool fNeedsWriteBack = false;
    bool fChangedInPlace = false;
    bool fOwnsValue = false;
};

class V8ZPointer;

class VDataSource_array : public VDataSource_proxy {
public:
    using VDataSource_proxy::VDataSource_proxy;

    // A new accessor on the same target, nothing loaded (owned by the caller).
    virtual VDataSource_array* Clone() const;
    // True when the target's value loads and is an array.
    virtual bool _LoadArray();

    uint8_t LoadAndCheckIndex(int32_t inIndex, EDataSourceError& outError);

    int32_t GetCurrentIndex();
    void SetCurrentIndex(int32_t inIndex);
    int32_t GetCount();
    bool ValidIndex(int32_t inIndex);
    bool CompatibleKind(uint8_t inKind);
    [[nodiscard]] EDataSourceError DeleteElements(int32_t inPosition, int32_t inCount);
    [[nodiscard]] EDataSourceError InsertElements(int32_t inPosition, int32_t inCount);
    [[nodiscard]] EDataSourceError ResizeForKind(int32_t inCount, uint8_t inKind, int16_t inLength, bool inForce);
    [[nodiscard]] EDataSourceError Redefine(uint8_t inKind, int16_t inLength);
    [[nodiscard]] EDataSourceError Redefine2D(uint8_t inKind, int16_t inLength);
    [[nodiscard]] EDataSourceError Resize2D(int32_t inCount, bool inClear);
    void Sort(VDataSource_array& ioOther, bool inAscending, const ovak::VIntlMgr* inCollator);
    [[nodiscard]] EDataSourceError FindValue(const VDSCell& inValue, int32_t inStart, int32_t& outIndex,
                                             int32_t* outCount);
    [[nodiscard]] EDataSourceError FindLong(int32_t inValue, int32_t inStart, int32_t& outIndex, int32_t* outCount);
    [[nodiscard]] EDataSourceError FindString(const ovak::VString& inValue, int32_t inStart, int32_t& outIndex);

    [[nodiscard]] EDataSourceError GetLong(int32_t inIndex, int32_t& outValue);
    [[nodiscard]] EDataSourceError SetLong(int32_t inIndex, int32_t inValue);
    [[nodiscard]] EDataSourceError GetLong8(int32_t inIndex, int64_t& outValue);
    [[nodiscard]] EDataSourceError SetLong8(int32_t inIndex, int64_t inValue);
    [[nodiscard]] EDataSourceError GetWord(int32_t inIndex, int16_t& outValue);
    [[nodiscard]] EDataSourceError SetWord(int32_t inIndex, int16_t inValue);
    [[nodiscard]] EDataSourceError GetReal(int32_t inIndex, double& outValue);
    [[nodiscard]] EDataSourceError SetReal(int32_t inIndex, double inValue);
    [[nodiscard]] EDataSourceError GetBool(int32_t inIndex, bool& outValue);
    [[nodiscard]] EDataSourceError SetBool(int32_t inIndex, bool inValue);
    [[nodiscard]] EDataSourceError SetAllBools(bool inValue);
    [[nodiscard]] EDataSourceError GetDate(int32_t inIndex, datum& outValue);
    [[nodiscard]] EDataSourceError SetDate(int32_t inIndex, const datum& inValue);
    [[nodiscard]] EDataSourceError GetTime(int32_t inIndex, int32_t& outSeconds);
    [[nodiscard]] EDataSourceError SetTime(int32_t inIndex, int32_t inSeconds);
    [[nodiscard]] EDataSourceError GetPointer(int32_t inIndex, ovak::VRefPtr<V8ZPointer>& outPointer);
    [[nodiscard]] EDataSourceError SetPointer(int32_t inIndex, V8ZPointer* inPointer);
    // The element without a new reference.
    [[nodiscard]] EDataSourceError GetObject(int32_t inIndex, ovak::VJSONObject*& outObject);
    [[nodiscard]] EDataSourceError SetObject(int32_t inIndex, ovak::VJSONObject* inObject);
    [[nodiscard]] EDataSourceError GetString(int32_t inIndex, ovak::VString& outValue);
    [[nodiscard]] EDataSourceError SetString(int32_t inIndex, const ovak::VString& inValue);
    [[nodiscard]] EDataSourceError SetUniChars(int32_t inIndex, const char16_t* inChars, int32_t inCount);
    [[nodiscard]] EDataSourceError GetMacPString(int32_t inIndex, unsigned char* outBuffer, int32_t inSize);
    [[nodiscard]] EDataSourceError SetMacPString(int32_t inIndex, const unsigned char* inPString);
    [[nodiscard]] EDataSourceError SetVPicture(int32_t inIndex, const ovak::VPicture& inPicture);
    [[nodiscard]] EDataSourceError GetElementValue(int32_t inIndex, VDSCell& outValue, bool& outMustFree);
    [[nodiscard]] EDataSourceError SetElementValue(int32_t inIndex, VDSCell& ioValue, uint32_t inFlags);
    [[nodiscard]] EDataSourceError GetVValue(int32_t inIndex, ovak::VValueSingle& ioValue, bool inLongAsTime,
                                             int32_t inIndex2 = 0);
    [[nodiscard]] EDataSourceError SetVValue(int32_t inIndex, const ovak::VValueSingle& inValue, uint32_t inFlags,
                                             int32_t inIndex2 = 0);
    [[nodiscard]] EDataSourceError ClearElement(int32_t inIndex);
    // Gives up what the accessor holds without writing it back: the target
    // keeps the value it had. inBuilt: the accessor holds an array of its
    // own (a forced ResizeForKind that succeeded), freed here; otherwise
    // what it holds is the target's and is left alone.
    void Abandon(bool inBuilt);
    [[nodiscard]] EDataSourceError ComputeStatistics(EStatisticalFunction inFunction,
                                                     const ovak::VIntlMgr* inCollator,
                                                     ovak::VValueSingle*& outResult);

    [[nodiscard]] EDataSourceError AddLong(int32_t inValue);
    [[nodiscard]] EDataSourceError AddLong8(int64_t inValue);
    [[nodiscard]] EDataSourceError AddReal(double inValue);
    [[nodiscard]] EDataSourceError AddBool(bool inValue);
    [[nodiscard]] EDataSourceError AddDate(const datum& inValue);
    [[nodiscard]] EDataSourceError AddPointer(V8ZPointer* inPointer);
    [[nodiscard]] EDataSourceError AddObject(ovak::VJSONObject* inObject);
    [[nodiscard]] EDataSourceError AddString(const ovak::VString& inValue);
    [[nodiscard]] EDataSourceError AddMacPString(const unsigned char* inPString);
    [[nodiscard]] EDataSourceError AddVPicture(const ovak::VPicture& inPicture);
    [[nodiscard]] EDataSourceError AddValue(const VDSCell& inValue);
    [[nodiscard]] EDataSourceError AddVValue(const ovak::VValueSingle& inValue);

    [[nodiscard]] EDataSourceError SetLongs(const int32_t* inValues, int32_t inCount, int32_t inFirst, bool inForce);

    // Elements inFirst to inFirst + inCount - 1 of an array of exactly the
    // kind read (longint, real, 64-bit integer or text), in one pass, as the
    // element accessors of that kind give them; false, with nothing read,
    // for an array of another kind or one lacking a slot of the range (its
    // elements are then read one by one).
    [[nodiscard]] bool ReadLongs(int32_t inFirst, int32_t inCount, int32_t* outValues);
    [[nodiscard]] bool ReadReals(int32_t inFirst, int32_t inCount, double* outValues);
    [[nodiscard]] bool ReadLong8s(int32_t inFirst, int32_t inCount, int64_t* outValues);
    // The same ranges written in one pass, each element stored as the
    // element setter of the array's own kind stores it; false, with nothing
    // written, where the read would be refused.
    [[nodiscard]] bool WriteLongs(int32_t inFirst, int32_t inCount, const int32_t* inValues);
    [[nodiscard]] bool WriteReals(int32_t inFirst, int32_t inCount, const double* inValues);
    [[nodiscard]] bool WriteLong8s(int32_t inFirst, int32_t inCount, const int64_t* inValues);
    // The texts' characters are added one text after another to ioUnits,
    // and where each one ends to ioEnds.
    [[nodiscard]] bool ReadTexts(int32_t inFirst, int32_t inCount, std::vector<ovak::UniChar>& ioUnits,
                                 std::vector<size_t>& ioEnds);

    using LongsFunction = int16_t (*)(int32_t* ioElements, int32_t inCount, void* inUserData);
    using RealsFunction = int16_t (*)(double* ioElements, int32_t inCount, void* inUserData);
    using BoolsFunction = int16_t (*)(uint8_t* ioBits, int32_t inCount, void* inUserData);
    [[nodiscard]] EDataSourceError ApplyOnLongs(LongsFunction inFunction, void* inUserData, int16_t& outResult);
    [[nodiscard]] EDataSourceError ApplyOnReals(RealsFunction inFunction, void* inUserData, int16_t& outResult);
    [[nodiscard]] EDataSourceError ApplyOnBools(BoolsFunction inFunction, void* inUserData, int16_t& outResult);

private:
    template <class F>
    EDataSourceError Append(F inAppend);
    uint8_t* SlotOf(int32_t inIndex);
    // Slot inFirst of the loaded array when it is of kind inKind and holds
    // the slots inFirst to inFirst + inCount - 1; null otherwise.
    uint8_t* _SlotsOfRange(uint8_t inKind, int32_t inFirst, int32_t inCount);
    bool StoreDirect(uint8_t* ioSlot, const ovak::VValueSingle& inValue, uint32_t inFlags);
};

// Writing bytes into a BLOB's own cell (for ChangeValueInPlace): the bytes,
// or the fill byte when they are null, at the offset, the cell growing with
// zeros up to it; a cell of another kind is left alone (kDS_WrongKind).
namespace ds_detail {
struct BlobWrite {
    int32_t fOffset;
    const void* fBytes;
    uint8_t fFill;
    int32_t fCount;
};
EDataSourceError WriteBlobCell(VDSCell& ioCell, void* inWrite, bool& outChanged);

// Copies the image of a number (2, 4 or 8 bytes) without a call, read whole
// before it is written, as a move. False for any other count.
inline bool CopyNumberImage(char* outAt, const void* inBytes, int32_t inCount)
{
    auto copy = [&](auto inImage) {
        std::memcpy(&inImage, inBytes, sizeof inImage);
        std::memcpy(outAt, &inImage, sizeof inImage);
    };
    if (inCount == 4)
        copy(uint32_t{});
    else if (inCount == 8)
        copy(uint64_t{});
    else if (inCount == 2)
        copy(uint16_t{});
    else
        return false;
    return true;
}

// The image of a number (2, 4 or 8 bytes) written at inOffset in a BLOB's
// own cell without a call, as WriteBlobCell writes it, where that takes no
// memory: over bytes the BLOB has, or at its end within the room of its
// handle (every byte added is written at once: none is filled first). True
// when written (the cell changed); false, with nothing done, for any other
// write.
[[gnu::always_inline]] inline bool WriteNumberImageInRoom(VDSCell& ioCell, int32_t inOffset, const void* inBytes,
                                                          int32_t inCount)
{
    char** h = cv_Get<char**>(ioCell, kCVOffBlobHandle);
    if (ioCell.fKind != CV_Blob || h == nullptr || inBytes == nullptr || inOffset < 0 ||
        (inCount != 4 && inCount != 8 && inCount != 2))
        return false;
    const int32_t size = GetHandleSize(h);
    if (inOffset > size - inCount) {
        if (inOffset != size || inOffset > INT32_MAX - inCount || !GrowWithinRoom(h, inOffset + inCount))
            return false;
        cv_Set<int32_t>(ioCell, kCVOffBlobSize, inOffset + inCount);
    }
    CopyNumberImage(*h + inOffset, inBytes, inCount);
    return true;
}

// WriteBlobCell of inCount bytes at inOffset, inline where
// WriteNumberImageInRoom writes them.
inline EDataSourceError WriteNumberImageInBlobCell(VDSCell& ioCell, int32_t inOffset, const void* inBytes,
                                                   int32_t inCount, bool& outChanged)
{
    if (WriteNumberImageInRoom(ioCell, inOffset, inBytes, inCount)) {
        outChanged = true;
        return kDS_OK;
    }
    BlobWrite write{inOffset, inBytes, 0, inCount};
    return WriteBlobCell(ioCell, &write, outChanged);
}
}   // namespace ds_detail

class VDataSource_blob : public VDataSource_proxy {
public:
    explicit VDataSource_blob(VDataSource* inTarget) : VDataSource_proxy(inTarget) {}

    // The BLOB's own handle (it stays the bound value's), null when empty.
    [[nodiscard]] EDataSourceError GetBlob(char**& outHandle);
    [[nodiscard]] EDataSourceError SetBlob(char** inHandle, bool inHandOver);
    int32_t GetSize();
    [[nodiscard]] EDataSourceError SetSize(int32_t inSize, bool inFill, uint8_t inFillByte);
    [[nodiscard]] EDataSourceError SetBytes(int32_t inOffset, const void* inBytes, int32_t inCount);
    [[nodiscard]] EDataSourceError FillBytes(int32_t inOffset, uint8_t inValue, int32_t inCount);
    [[nodiscard]] EDataSourceError AppendBytes(const void* inBytes, int32_t inCount);
    [[nodiscard]] EDataSourceError InsertSpaces(int32_t inOffset, int32_t inCount);
    [[nodiscard]] EDataSourceError RemoveBytes(int32_t inOffset, int32_t inCount);
    [[nodiscard]] EDataSourceError GetBytes(int32_t inOffset, void* outBytes, int32_t inCount);
    [[nodiscard]] EDataSourceError Clear();

private:
    EDataSourceError LoadBlob();
    EDataSourceError WriteBytes(int32_t inOffset, const void* inBytes, uint8_t inFill, int32_t inCount);
};
