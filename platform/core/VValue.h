// The value classes of the toolbox: VValue is any value, VValueSingle a
// value of one kind. Kinds have fixed numbers (they are stored in packed
// dictionaries and streams). Every class has one VValueInfo that knows its
// kind, creates empty values, measures and byte-swaps its memory form.
// The concrete classes (VBoolean ... VUUID, VTime, VDuration, VBlob, and
// VString in VString.h) derive from VValueSingle.
#pragma once

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"

namespace ovak {

class VString;
class VStream;
class VValueSingle;
class VTime;
class VDuration;
class VUUID;

enum ValueKind : uint16_t {
    VK_EMPTY = 0,
    VK_BOOLEAN = 1,
    VK_BYTE = 2,
    VK_WORD = 3,
    VK_LONG = 4,
    VK_LONG8 = 5,
    VK_REAL = 6,
    VK_FLOAT = 7,
    VK_TIME = 8,
    VK_DURATION = 9,
    VK_STRING = 10,
    VK_BLOB = 11,
    VK_IMAGE = 12,
    VK_UUID = 13,
    VK_SUBTABLE = 15,   // the subrecords of a master record (engine layer)
    VK_OBJECT = 21,   // a JSON object held as a value
};

// Type information of one value class.
class VValueInfo {
public:
    explicit VValueInfo(ValueKind inKind) : fKind(inKind) {}
    virtual ~VValueInfo() = default;
    ValueKind GetKind() const { return fKind; }
    // A new empty value of the class (owned by the caller).
    virtual VValueSingle* Generate() const = 0;
    // Bytes of the memory form starting at inPtr (what WriteToPtr wrote);
    // inMax bounds the bytes available (0: unknown, trust the data).
    virtual VSize GetSizeOfValueDataPtr(const void* inPtr, VSize inMax = 0) const = 0;
    // Reverses the memory form at ioPtr between byte orders, in place;
    // inFromNative tells whether the data is in native order before the call.
    virtual void ByteSwapPtr(void* ioPtr, VSize inMax, bool inFromNative) const = 0;

    // The information of a kind, or null for a kind this library does not know.
    static const VValueInfo* Get(ValueKind inKind);

private:
    ValueKind fKind;
};

class VValue : public VObject {
public:
    ~VValue() override = default;
    virtual bool IsVValueSingle() const { return false; }
    // The data bytes of the memory form (what WriteToPtr writes), at most
    // inMax when not 0.
    virtual VSize GetSpace(VSize inMax = 0) const { return 0; }
    VSize GetFullSpaceOnDisk(VSize& outSize) const
    {
        outSize = GetSpace(0);
        return outSize;
    }
    VSize GetStreamSpace() const { return GetSpace(0); }
    virtual void SetOutsidePath() {}
};

class VValueSingle : public VValue {
public:
    VValueSingle() = default;
    VValueSingle(const VValueSingle&) = default;
    VValueSingle& operator=(const VValueSingle&) = default;
    ~VValueSingle() override = default;

    virtual const VValueInfo* GetValueInfo() const = 0;
    ValueKind GetValueKind() const { return GetValueInfo()->GetKind(); }
    bool IsVValueSingle() const override { return true; }
    VValueSingle* IsVValueSingleValue() { return this; }
    virtual bool CanBeStreamed() const { return true; }

    bool IsNull() const { return fIsNull; }
    virtual void SetNull(bool inNull) { fIsNull = inNull; }
    virtual void Clear() { SetNull(false); }

    // Reads as another kind (conversions of the toolbox value classes).
    virtual bool GetBoolean() const { return GetLong() != 0; }
    virtual uint8_t GetByte() const { return uint8_t(GetLong()); }
    virtual int16_t GetWord() const { return int16_t(GetLong()); }
    virtual int32_t GetLong() const { return int32_t(GetLong8()); }
    virtual int64_t GetLong8() const { return 0; }
    virtual double GetReal() const { return 0.0; }
    virtual float GetFloat() const { return float(GetReal()); }
    int64_t GetLong8OrMilliSeconds() const { return GetLong8(); }
    virtual void GetString(VString& outString) const;
    virtual void GetTime(VTime& outTime) const;
    virtual void GetDuration(VDuration& outDuration) const;
    virtual void GetUUID(VUUID& outUUID) const;
    // Converts this value into the class of outValue and stores it there.
    virtual void GetValue(VValueSingle& outValue) const;

    // Writes from another kind.
    virtual void FromBoolean(bool inValue) { FromLong8(inValue ? 1 : 0); }
    virtual void FromByte(uint8_t inValue) { FromLong8(inValue); }
    virtual void FromWord(int16_t inValue) { FromLong8(inValue); }
    virtual void FromLong(int32_t inValue) { FromLong8(inValue); }
    virtual void FromLong8(int64_t inValue) {}
    virtual void FromReal(double inValue) { FromLong8(int64_t(inValue)); }
    virtual void FromFloat(float inValue) { FromReal(inValue); }
    virtual void FromString(const VString& inString);
    virtual void FromTime(const VTime& inTime);
    virtual void FromDuration(const VDuration& inDuration);
    virtual void FromUUID(const VUUID& inUUID);
    // From any value: converts through the other value's kind.
    virtual void FromValue(const VValueSingle& inValue);
    // From a value of the same class (the caller guarantees the kind).
    virtual void FromValueSameKind(const VValueSingle& inValue) { FromValue(inValue); }

    // A new value of the same class holding the same value (caller owns it).
    virtual VValueSingle* Clone() const = 0;

    // Comparison with a value of the same kind.
    virtual CompareResult CompareToSameKind(const VValueSingle& inValue, bool inDiacritical = false) const
    {
        return CR_UNRELEVANT;
    }
    virtual bool EqualToSameKind(const VValueSingle& inValue, bool inDiacritical = false) const
    {
        return CompareToSameKind(inValue, inDiacritical) == CR_EQUAL;
    }
    virtual uint32_t GetHashValue() const { return uint32_t(GetLong8()); }

    // Memory form: writes the data at ioPtr (GetSpace bytes) and returns the
    // address after it; LoadFromPtr reads it back. inMax bounds the bytes
    // that may be read (0: trust the data).
    virtual void* WriteToPtr(void* ioPtr, bool inRefOnly = false, VSize inMax = 0) const { return ioPtr; }
    virtual const void* LoadFromPtr(const void* inPtr, bool inRefOnly = false, VSize inMax = 0)
    {
        return inPtr;
    }

    // Stream form (in the stream's byte order); returns the stream's error.
    [[nodiscard]] virtual VError WriteToStream(VStream* ioStream, uint32_t inParam = 0) const;
    [[nodiscard]] virtual VError ReadFromStream(VStream* ioStream, uint32_t inParam = 0);

private:
    bool fIsNull = false;
};

}  // namespace ovak
