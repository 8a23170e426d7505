// The JSON object value (kind 21): its type information, registered with
// the value registry when the library starts, and its memory form.
#include "platform/core/VJSONObjectValue.h"

#include <cstring>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VValues.h"

namespace ovak {

namespace {

// Builds the number byte by byte, lowest byte first, so neither the machine's byte order nor the
// pointer's alignment matters: bytes 02 01 followed by six zeros give 258.
uint64_t ReadU64(const void* inPtr)
{
    const uint8_t* p = static_cast<const uint8_t*>(inPtr);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    return v;
}

void WriteU64(void* ioPtr, uint64_t inValue)
{
    uint8_t* p = static_cast<uint8_t*>(ioPtr);
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(inValue >> (8 * i));
}

// The binary form of the object, empty without one or when it cannot be
// encoded (a structure containing itself).
std::string Encode(VJSONObject* inObject)
{
    std::string bytes;
    if (inObject == nullptr)
        return bytes;
    StErrorMark errorMark;
    VJSONBinaryWriter writer;
    if (writer.StreamValue(VJSONValue(inObject), bytes) != VE_OK) {
        errorMark.Drop();
        // A failed write may leave partial bytes behind. Clearing them makes callers store count
        // 0, the form of a value without object.
        bytes.clear();
    }
    return bytes;
}

class VJSONObjectValueInfo final : public VValueInfo {
public:
    VJSONObjectValueInfo() : VValueInfo(VK_OBJECT) {}
    VValueSingle* Generate() const override { return new VJSONObjectValue(); }
    // The whole size is the 8 count bytes plus the count itself, cut to inMax when a limit is
    // given. With inMax 20, a count of 5 gives 13 and a count of 50 gives 20.
    VSize GetSizeOfValueDataPtr(const void* inPtr, VSize inMax = 0) const override
    {
        if (inPtr == nullptr || (inMax != 0 && inMax < 8))
            return inMax;
        uint64_t n = ReadU64(inPtr);
        // Without a limit the count is still capped at 8 below the 64-bit maximum, so that adding
        // 8 cannot wrap around.
        uint64_t limit = inMax != 0 ? uint64_t(inMax) - 8 : std::numeric_limits<uint64_t>::max() - 8;
        return VSize(8 + (n < limit ? n : limit));
    }
    void ByteSwapPtr(void*, VSize, bool) const override {}
};

// Must stay above sRegistered: objects of one source file are initialised in order, and the
// registration passes this address on.
const VJSONObjectValueInfo sObjectValueInfo;

// Makes kind 21 known to VValueInfo::Get as soon as the library is loaded.
const bool sRegistered = (VValueInfo_Register(&sObjectValueInfo), true);

}  // namespace

const VValueInfo* VJSONObjectValue::GetInfo()
{
    (void)sRegistered;
    return &sObjectValueInfo;
}

VJSONObjectValue::VJSONObjectValue(VJSONObject* inObject)
{
    SetObject(inObject);
}

VJSONObjectValue::~VJSONObjectValue() = default;

// Sets the pointer and the base class's null flag together. Loading and converting go through here
// so that the two cannot disagree.
void VJSONObjectValue::SetObject(VJSONObject* inObject)
{
    fObject = inObject;
    VValueSingle::SetNull(inObject == nullptr);
}

// Setting null drops the object, but clearing null cannot create one: SetNull(false) on an empty
// value leaves it null.
void VJSONObjectValue::SetNull(bool inNull)
{
    if (inNull)
        fObject = nullptr;
    VValueSingle::SetNull(fObject == nullptr);
}

void VJSONObjectValue::GetString(VString& outString) const
{
    outString.Clear();
    if (fObject == nullptr)
        return;
    VJSONWriter writer;
    if (writer.StringifyObject(fObject.Get(), outString) != VE_OK)
        outString.Clear();
}

void VJSONObjectValue::FromString(const VString& inString)
{
    VJSONValue value;
    if (VJSONImporter::ParseString(inString, value) != VE_OK) {
        SetObject(nullptr);
        return;
    }
    // Text that parses to an array, number or other non-object has no object to give, so the value
    // becomes null here too.
    SetObject(value.GetObject());
}

// Only two kinds convert: another object value shares its object, and a string is parsed as JSON
// text. Any other kind makes the value null.
void VJSONObjectValue::FromValue(const VValueSingle& inValue)
{
    if (inValue.GetValueKind() == VK_OBJECT) {
        FromValueSameKind(inValue);
        return;
    }
    if (inValue.GetValueKind() == VK_STRING) {
        VString text;
        inValue.GetString(text);
        FromString(text);
        return;
    }
    SetObject(nullptr);
}

void VJSONObjectValue::FromValueSameKind(const VValueSingle& inValue)
{
    SetObject(static_cast<const VJSONObjectValue&>(inValue).fObject.Get());
}

CompareResult VJSONObjectValue::CompareToSameKind(const VValueSingle& inValue, bool) const
{
    const VJSONObject* other = static_cast<const VJSONObjectValue&>(inValue).fObject.Get();
    return other == fObject.Get() ? CR_EQUAL : CR_UNRELEVANT;
}

// Hashes the object's address, in line with CompareToSameKind, which compares identity and not
// content. The upper half is folded in so that 64-bit addresses differing only there still count.
uint32_t VJSONObjectValue::GetHashValue() const
{
    uintptr_t p = reinterpret_cast<uintptr_t>(fObject.Get());
    return uint32_t(p ^ (uint64_t(p) >> 32));
}

// Encodes the whole object just to measure it, and WriteToPtr encodes it again. The object must
// not change between the two calls, or the space reserved may not fit.
VSize VJSONObjectValue::GetSpace(VSize) const
{
    return 8 + Encode(fObject.Get()).size();
}

void* VJSONObjectValue::WriteToPtr(void* ioPtr, bool, VSize inMax) const
{
    std::string bytes = Encode(fObject.Get());
    // An inMax of 0 means no limit, so the caller must then have reserved GetSpace bytes.
    if (inMax != 0 && inMax < 8 + bytes.size())
        return ioPtr;   // no room: nothing written
    WriteU64(ioPtr, bytes.size());
    if (!bytes.empty())
        std::memcpy(static_cast<uint8_t*>(ioPtr) + 8, bytes.data(), bytes.size());
    return static_cast<uint8_t*>(ioPtr) + 8 + bytes.size();
}

const void* VJSONObjectValue::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    // Cleared first, so each refusal below leaves the value null without further work.
    SetObject(nullptr);
    if (inPtr == nullptr || (inMax != 0 && inMax < 8))
        return inPtr;
    uint64_t n = ReadU64(inPtr);
    // The test above ensures inMax is at least 8, so this subtraction cannot go below zero,
    // whereas adding 8 to a huge count could wrap and pass.
    if (inMax != 0 && n > uint64_t(inMax) - 8)
        return inPtr;
    const uint8_t* data = static_cast<const uint8_t*>(inPtr) + 8;
    // Count 0 is a valid form: the value stays null, yet the pointer moves past the count, unlike
    // a refusal.
    if (n == 0)
        return data;
    VJSONValue value;
    VJSONBinaryImporter importer(data, VSize(n));
    if (importer.GetValue(value) != VE_OK || !value.IsObject())
        return inPtr;
    SetObject(value.GetObject());
    return data + n;
}

}  // namespace ovak
