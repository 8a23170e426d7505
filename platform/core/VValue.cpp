// The default members of VValueSingle (conversions through the other kinds)
// and the registry behind VValueInfo::Get: the kinds the core builds, and
// those other libraries register at start-up (VValueInfo_Register).
#include "platform/core/VValue.h"

#include <array>
#include <atomic>

#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"

namespace ovak {

namespace {

constexpr size_t kRegistrySize = 256;

// The table is built on the first call, not at a fixed point of start-up, so a static initializer
// in another library can register whatever the order of initialization. A null entry means nothing
// is registered for that kind.
std::array<std::atomic<const VValueInfo*>, kRegistrySize>& RegisteredInfos()
{
    static std::array<std::atomic<const VValueInfo*>, kRegistrySize> sInfos{};
    return sInfos;
}

const VValueInfo* BuiltinInfo(ValueKind inKind)
{
    switch (inKind) {
        case VK_EMPTY: return &VEmpty::sInfo;
        case VK_BOOLEAN: return &VBoolean::sInfo;
        case VK_BYTE: return &VByte::sInfo;
        case VK_WORD: return &VWord::sInfo;
        case VK_LONG: return &VLong::sInfo;
        case VK_LONG8: return &VLong8::sInfo;
        case VK_REAL: return &VReal::sInfo;
        case VK_FLOAT: return &VFloat::sInfo;
        case VK_TIME: return &VTime::sInfo;
        case VK_DURATION: return &VDuration::sInfo;
        case VK_STRING: return VString_GetInfo();
        case VK_BLOB: {
            // Asks a temporary for its descriptor once and keeps the pointer, so GetValueInfo must
            // return an object that outlives the value, as VUUID does with its static sInfo.
            static const VValueInfo* sBlobInfo = VBlobWithPtr().GetValueInfo();
            return sBlobInfo;
        }
        case VK_IMAGE: {
            static const VValueInfo* sPictureInfo = VPicture().GetValueInfo();
            return sPictureInfo;
        }
        case VK_UUID: return &VUUID::sInfo;
        // Named here so that the JSON object value is always linked in,
        // whatever the program refers to.
        case VK_OBJECT: return VJSONObjectValue::GetInfo();
        default: return nullptr;
    }
}

}  // namespace

// Keeps the pointer without owning it, so the descriptor must live as long as lookups may happen.
// A second registration of a kind replaces the first; null or a kind of 256 and above is ignored
// without an error.
void VValueInfo_Register(const VValueInfo* inInfo)
{
    if (inInfo == nullptr || inInfo->GetKind() >= kRegistrySize)
        return;
    // The release store pairs with the acquire load in Get: a thread that sees the pointer also
    // sees the descriptor's contents.
    RegisteredInfos()[inInfo->GetKind()].store(inInfo, std::memory_order_release);
}

// The registered entry comes first, so a library can replace a built-in kind. Null comes back for
// a kind neither side knows, and callers must expect it.
const VValueInfo* VValueInfo::Get(ValueKind inKind)
{
    if (inKind < kRegistrySize) {
        const VValueInfo* info = RegisteredInfos()[inKind].load(std::memory_order_acquire);
        if (info != nullptr)
            return info;
    }
    return BuiltinInfo(inKind);
}

// Defaults of the conversions: a class overrides what it can say better.

void VValueSingle::GetString(VString& outString) const { outString.FromLong8(GetLong8()); }

// The number is taken as a time stamp, the same one FromTime stores, so the two defaults mirror
// each other.
void VValueSingle::GetTime(VTime& outTime) const { outTime.FromStamp(GetLong8()); }

void VValueSingle::GetDuration(VDuration& outDuration) const { outDuration.FromNbMilliseconds(GetLong8()); }

// A number has no meaning as an identifier, so the default is the null UUID; FromUUID likewise
// makes the target null.
void VValueSingle::GetUUID(VUUID& outUUID) const { outUUID.SetNull(true); }

// Hands the work to the target, whose FromValue then picks the getter by this value's kind.
void VValueSingle::GetValue(VValueSingle& outValue) const { outValue.FromValue(*this); }

void VValueSingle::FromString(const VString& inString) { FromLong8(inString.GetLong8()); }

void VValueSingle::FromTime(const VTime& inTime) { FromLong8(inTime.GetStamp()); }

void VValueSingle::FromDuration(const VDuration& inDuration) { FromLong8(inDuration.ConvertToMilliseconds()); }

void VValueSingle::FromUUID(const VUUID&) { SetNull(true); }

// The source's kind chooses the getter, and the matching virtual setter lets the target convert in
// its own way. A string given to a VUUID reaches FromString and is parsed as hexadecimal; a UUID
// given to a class that keeps the default FromUUID makes it null.
void VValueSingle::FromValue(const VValueSingle& inValue)
{
    // Never through FromValueSameKind: its default comes back here.
    if (inValue.IsNull()) {
        // Null passes over whatever the two kinds are, so the getters below are called only on a
        // source that holds a value.
        SetNull(true);
        return;
    }
    switch (inValue.GetValueKind()) {
        case VK_EMPTY: SetNull(true); break;
        case VK_BOOLEAN: FromBoolean(inValue.GetBoolean()); break;
        case VK_BYTE: FromByte(inValue.GetByte()); break;
        case VK_WORD: FromWord(inValue.GetWord()); break;
        case VK_LONG: FromLong(inValue.GetLong()); break;
        case VK_LONG8: FromLong8(inValue.GetLong8()); break;
        case VK_REAL: FromReal(inValue.GetReal()); break;
        case VK_FLOAT: FromFloat(inValue.GetFloat()); break;
        case VK_TIME: {
            VTime t;
            inValue.GetTime(t);
            FromTime(t);
            break;
        }
        case VK_DURATION: {
            VDuration d;
            inValue.GetDuration(d);
            FromDuration(d);
            break;
        }
        case VK_UUID: {
            VUUID u;
            inValue.GetUUID(u);
            FromUUID(u);
            break;
        }
        case VK_STRING:
            // The kind alone does not prove the class, as another library may register its own for
            // VK_STRING; a value that is no VString goes on to the default and is read through
            // GetString.
            if (const auto* s = dynamic_cast<const VString*>(&inValue)) {
                FromString(*s);
                break;
            }
            [[fallthrough]];
        default: {
            // Kinds without a direct road (BLOB, picture, JSON object value):
            // through their text.
            VString text;
            inValue.GetString(text);
            FromString(text);
            break;
        }
    }
}

// Stream form of the kinds whose memory form has a fixed size: the memory
// form in the stream's byte order. Kinds of varying size override both.
namespace {
// Bounds the stack buffer of both stream methods; a VUUID, for one, needs 16 of these bytes. A
// kind with a larger form must override the two.
constexpr VSize kMaxFixedStreamForm = 64;
}

VError VValueSingle::WriteToStream(VStream* ioStream, uint32_t) const
{
    if (ioStream == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    // A kind without a memory form writes nothing, and the result is whatever error the stream
    // already holds.
    VSize size = GetSpace(0);
    if (size == 0)
        return ioStream->GetLastError();
    uint8_t buf[kMaxFixedStreamForm];
    if (size > sizeof buf)
        return ioStream->SetError(vThrowError(VE_UNIMPLEMENTED));
    if (WriteToPtr(buf, false, sizeof buf) == nullptr)
        return ioStream->SetError(VE_STREAM_CANNOT_WRITE);
    // Swaps the copy in buf, so the value itself stays in native order. It must come after
    // WriteToPtr fills the buffer and before PutData sends it.
    if (ioStream->NeedSwap())
        GetValueInfo()->ByteSwapPtr(buf, size, true);
    return ioStream->PutData(buf, size);
}

// The mirror of WriteToStream: bytes are read, swapped if needed, then loaded. The value is not
// touched before LoadFromPtr, so a failed or short read leaves it as it was.
VError VValueSingle::ReadFromStream(VStream* ioStream, uint32_t)
{
    if (ioStream == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    VSize size = GetSpace(0);
    if (size == 0)
        return ioStream->GetLastError();
    uint8_t buf[kMaxFixedStreamForm];
    if (size > sizeof buf)
        return ioStream->SetError(vThrowError(VE_UNIMPLEMENTED));
    VSize count = 0;
    VError err = ioStream->GetData(buf, size, &count);
    // The stream's own error goes first; a short read without one, such as 10 bytes of 16, becomes
    // VE_STREAM_EOF.
    if (err != VE_OK || count != size)
        return err != VE_OK ? err : ioStream->SetError(VE_STREAM_EOF);
    if (ioStream->NeedSwap())
        GetValueInfo()->ByteSwapPtr(buf, size, false);
    // Passes the exact size as the limit, so a class that needs more bytes than GetSpace announced
    // can refuse them; a null result marks the stream's data as bad.
    if (LoadFromPtr(buf, false, size) == nullptr)
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    return VE_OK;
}

}  // namespace ovak
