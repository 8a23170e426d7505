// Frames and values of the SQL service's protocol.
#include "sql/remote/detail/VSQLRemoteProtocol.h"

#include <atomic>
#include <cstring>

#include "platform/core/VBlob.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/network/VTCPEndPoint.h"

using namespace ovak;

namespace sqlremote {

namespace {
// Marks a parameter's first byte as the start of an array; the lower seven bits then hold the
// element kind.
constexpr uint8_t kArrayTag = 0x80;
}

// The lowest byte goes first whatever the machine's own byte order: 258 becomes 02 01 00 00.
// Reader::U32 and the frame header use the same order.
void Writer::U32(uint32_t inValue)
{
    char b[4] = {char(inValue), char(inValue >> 8), char(inValue >> 16), char(inValue >> 24)};
    fBytes.append(b, 4);
}

void Writer::U64(uint64_t inValue)
{
    U32(uint32_t(inValue));
    U32(uint32_t(inValue >> 32));
}

// No length is written, so the reader must know the count beforehand, as it does for a UUID.
void Writer::Bytes(const void* inBytes, size_t inCount) { fBytes.append(static_cast<const char*>(inBytes), inCount); }

void Writer::Text(const std::string& inUTF8)
{
    U32(uint32_t(inUTF8.size()));
    fBytes.append(inUTF8);
}

void Writer::Text(const VString& inText) { Text(inText.GetCPointer(), inText.GetLength()); }

// Writes the same form as the UTF-8 overload without a temporary string. The length counts encoded
// bytes, not units: a single "é" is one unit but gives a length of 2.
void Writer::Text(const UniChar* inUnits, VIndex inCount)
{
    // The length goes in front once the units are encoded in place.
    const size_t at = fBytes.size();
    U32(0);
    (void)VTextConverters::Encode(VTC_UTF_8, inUnits, inCount, fBytes);
    const uint32_t length = uint32_t(fBytes.size() - at - 4);
    // The place is kept as an offset rather than a pointer, because encoding may have moved the
    // buffer as it grew.
    for (size_t i = 0; i < 4; ++i)
        fBytes[at + i] = char(length >> (8 * i));
}

// Writes a kind byte, then a body whose size follows from the kind or from a length in front.
// Reader::Value must be kept in step with it, since a kind it does not know ends the reading.
void Writer::Value(const VValueSingle* inValue)
{
    // A null value of any kind shrinks to this one byte, so its original kind does not reach the
    // other side.
    if (inValue == nullptr || inValue->IsNull()) {
        U8(VK_EMPTY);
        return;
    }
    const uint8_t kind = uint8_t(inValue->GetValueKind());
    switch (kind) {
        case VK_BOOLEAN:
            U8(kind);
            U8(inValue->GetBoolean() ? 1 : 0);
            return;
        // Integers of every width travel as 8 bytes under their own kind, and the reader narrows
        // them again.
        case VK_BYTE:
        case VK_WORD:
        case VK_LONG:
        case VK_LONG8:
            Integer(kind, inValue->GetLong8());
            return;
        case VK_REAL:
        // A float is sent under VK_REAL, which is why Reader::Value needs no case for VK_FLOAT.
        case VK_FLOAT:
            Real(inValue->GetReal());
            return;
        case VK_TIME:
            U8(kind);
            U64(uint64_t(static_cast<const VTime*>(inValue)->GetStamp()));
            return;
        case VK_DURATION:
            U8(kind);
            U64(uint64_t(static_cast<const VDuration*>(inValue)->ConvertToMilliseconds()));
            return;
        case VK_BLOB: {
            const auto* blob = static_cast<const VBlob*>(inValue);
            std::string bytes(size_t(blob->GetSize()), '\0');
            if (!bytes.empty() && blob->GetData(bytes.data(), bytes.size()) != VE_OK)
                bytes.clear();
            U8(kind);
            Text(bytes);
            return;
        }
        case VK_UUID:
            U8(kind);
            Bytes(static_cast<const VUUID*>(inValue)->GetBuffer(), VUUID::kSize);
            return;
        // The value arrives as a string, its own kind lost.
        default: {
            // Everything else as its text.
            VString s;
            inValue->GetString(s);
            String(s);
            return;
        }
    }
}

namespace {
// A kind and 8 little-endian bytes, in one append.
void KindAnd64(std::string& ioBytes, uint8_t inKind, uint64_t inValue)
{
    char b[9] = {char(inKind)};
    for (size_t i = 0; i < 8; ++i)
        b[1 + i] = char(inValue >> (8 * i));
    ioBytes.append(b, 9);
}
}   // namespace

// The cast keeps the two's complement bits: -1 goes out as eight FF bytes and is -1 again after
// the reader narrows it to 16 or 32 bits.
void Writer::Integer(uint8_t inKind, int64_t inValue) { KindAnd64(fBytes, inKind, uint64_t(inValue)); }

void Writer::Real(double inValue)
{
    uint64_t bits;
    // Copies the bit pattern, so NaN and negative zero arrive as they were.
    std::memcpy(&bits, &inValue, 8);
    KindAnd64(fBytes, VK_REAL, bits);
}

void Writer::String(const VString& inText)
{
    U8(VK_STRING);
    Text(inText);
}

void Writer::String(const UniChar* inUnits, VIndex inCount)
{
    U8(VK_STRING);
    Text(inUnits, inCount);
}

// Empties the buffer in both cases. Since clear() keeps the capacity, an oversized buffer is
// swapped with a new string to give its memory back, while a moderate one is kept for the next
// use.
void KeepRoom(std::string& ioRoom)
{
    if (ioRoom.capacity() > kKeptRoom)
        std::string().swap(ioRoom);
    else
        ioRoom.clear();
}

bool Reader::Take(size_t inCount, const uint8_t*& outBytes)
{
    // Comparing with what is left avoids a sum that could wrap: with 10 bytes and the position at
    // 8, a request for 4 exceeds 2 and fails. The failure sticks, so later reads fail too, even
    // ones that would fit.
    if (fFailed || inCount > fCount - fPos) {
        fFailed = true;
        return false;
    }
    outBytes = fBytes + fPos;
    fPos += inCount;
    return true;
}

bool Reader::U8(uint8_t& outValue)
{
    const uint8_t* p;
    if (!Take(1, p))
        return false;
    outValue = p[0];
    return true;
}

bool Reader::U32(uint32_t& outValue)
{
    const uint8_t* p;
    if (!Take(4, p))
        return false;
    // Each byte is widened before its shift, since shifting a promoted int by 24 could run into
    // its sign bit.
    outValue = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
}

bool Reader::U64(uint64_t& outValue)
{
    uint32_t lo, hi;
    if (!U32(lo) || !U32(hi))
        return false;
    outValue = uint64_t(lo) | uint64_t(hi) << 32;
    return true;
}

bool Reader::Text(std::string& outUTF8)
{
    uint32_t n;
    const uint8_t* p;
    // The claimed length is checked against the bytes left before anything is copied, so a false
    // length cannot cause a large allocation.
    if (!U32(n) || !Take(n, p))
        return false;
    outUTF8.assign(reinterpret_cast<const char*>(p), n);
    return true;
}

// The view points into the reader's own bytes and copies nothing. It must not be used after that
// buffer is changed or freed; RunExecute relies on the frame's payload staying untouched while it
// compares the text.
bool Reader::TextView(std::string_view& outUTF8)
{
    uint32_t n;
    const uint8_t* p;
    if (!U32(n) || !Take(n, p))
        return false;
    outUTF8 = std::string_view(reinterpret_cast<const char*>(p), n);
    return true;
}

bool Reader::Text(VString& outText)
{
    uint32_t n;
    const uint8_t* p;
    if (!U32(n) || !Take(n, p))
        return false;
    outText.FromUTF8(reinterpret_cast<const char*>(p), n);
    return true;
}

// Success is told by the return value alone: an empty value returns true with a null pointer.
bool Reader::Value(std::unique_ptr<VValueSingle>& outValue)
{
    outValue.reset();
    uint8_t kind;
    if (!U8(kind))
        return false;
    uint64_t n = 0;
    switch (kind) {
        case VK_EMPTY:
            return true;
        case VK_BOOLEAN: {
            uint8_t b;
            if (!U8(b))
                return false;
            outValue = std::make_unique<VBoolean>(b != 0);
            return true;
        }
        case VK_BYTE:
        case VK_WORD:
        case VK_LONG:
        case VK_LONG8:
            if (!U64(n))
                return false;
            if (kind == VK_LONG8)
                outValue = std::make_unique<VLong8>(int64_t(n));
            else if (kind == VK_WORD || kind == VK_BYTE)
                outValue = std::make_unique<VWord>(int16_t(n));
            else
                outValue = std::make_unique<VLong>(int32_t(n));
            return true;
        case VK_REAL: {
            if (!U64(n))
                return false;
            double d;
            std::memcpy(&d, &n, 8);
            outValue = std::make_unique<VReal>(d);
            return true;
        }
        case VK_TIME:
            if (!U64(n))
                return false;
            outValue = std::make_unique<VTime>(int64_t(n));
            return true;
        case VK_DURATION:
            if (!U64(n))
                return false;
            outValue = std::make_unique<VDuration>(int64_t(n));
            return true;
        case VK_STRING: {
            auto s = std::make_unique<VString>();
            if (!Text(*s))
                return false;
            outValue = std::move(s);
            return true;
        }
        case VK_BLOB: {
            std::string bytes;
            if (!Text(bytes))
                return false;
            outValue = std::make_unique<VBlobWithPtr>(bytes.data(), bytes.size());
            return true;
        }
        case VK_UUID: {
            const uint8_t* p;
            if (!Take(VUUID::kSize, p))
                return false;
            auto u = std::make_unique<VUUID>();
            u->FromBuffer(p);
            outValue = std::move(u);
            return true;
        }
        default:
            // The size of an unknown kind's body is unknown too, so nothing after it could be
            // located; the reader is marked failed for good.
            fFailed = true;
            return false;
    }
}

// Both CreateVArray and ReadParameter ask here, so a kind added to the list can at once be created
// and received as an array.
bool HasToolboxArray(uint8_t inKind)
{
    switch (inKind) {
        case VK_BOOLEAN:
        case VK_BYTE:
        case VK_WORD:
        case VK_LONG:
        case VK_LONG8:
        case VK_REAL:
        case VK_FLOAT:
        case VK_TIME:
        case VK_DURATION:
        case VK_STRING:
        case VK_BLOB:
        case VK_UUID:
            return true;
        default:
            return false;
    }
}

VError CreateVArray(uint8_t inKind, int32_t inCount, Parameter& outArray)
{
    if (!HasToolboxArray(inKind))
        return MakeSQLSError(kNoToolboxArray);
    outArray = Parameter();
    outArray.fIsArray = true;
    outArray.fElementKind = inKind;
    // A negative count gives an empty array. New elements are null pointers, which WriteParameter
    // sends as VK_EMPTY until they are set.
    outArray.fElements.resize(size_t(inCount < 0 ? 0 : inCount));
    return VE_OK;
}

// Each array element repeats its own kind byte, which lets single elements be null. An array of
// two longs takes 1 + 4 + 2 × 9 = 23 bytes.
void WriteParameter(Writer& ioWriter, const Parameter& inParameter)
{
    if (!inParameter.fIsArray) {
        ioWriter.Value(inParameter.fValue.get());
        return;
    }
    ioWriter.U8(uint8_t(kArrayTag | inParameter.fElementKind));
    ioWriter.U32(uint32_t(inParameter.fElements.size()));
    for (const auto& e : inParameter.fElements)
        ioWriter.Value(e.get());
}

bool ReadParameter(Reader& ioReader, Parameter& outParameter)
{
    outParameter = Parameter();
    // Peek the tag: arrays carry the high bit.
    Reader probe = ioReader;
    uint8_t tag;
    if (!probe.U8(tag))
        return false;
    // The probe is a copy, so ioReader still stands before the tag, which Value reads again as the
    // kind.
    if ((tag & kArrayTag) == 0)
        return ioReader.Value(outParameter.fValue);
    uint32_t count;
    (void)ioReader.U8(tag);
    // A refused element kind returns false without marking the reader failed, so the caller must
    // stop on the return value.
    if (!ioReader.U32(count) || !HasToolboxArray(uint8_t(tag & ~kArrayTag)))
        return false;
    outParameter.fIsArray = true;
    outParameter.fElementKind = uint8_t(tag & ~kArrayTag);
    // Elements are read one by one: a claimed count larger than the bytes
    // left fails at the first missing element, never allocates ahead.
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<VValueSingle> v;
        if (!ioReader.Value(v))
            return false;
        outParameter.fElements.push_back(std::move(v));
    }
    return true;
}

namespace {
// Starts as true, so a password login without TLS is refused until this is switched off. It is
// atomic because logins read it from their connections while it may be set elsewhere.
std::atomic<bool> sRequireTLSForLogin{true};
}

void SetRequireTLSForLogin(bool inRequire) { sRequireTLSForLogin.store(inRequire); }

bool GetRequireTLSForLogin() { return sRequireTLSForLogin.load(); }

// The length counts the payload only, not these 5 bytes: for 12 bytes of payload it says 12 and 17
// go out.
void EncodeHeader(uint32_t inLength, EFrame inType, char outHeader[5])
{
    outHeader[0] = char(inLength);
    outHeader[1] = char(inLength >> 8);
    outHeader[2] = char(inLength >> 16);
    outHeader[3] = char(inLength >> 24);
    outHeader[4] = char(inType);
}

// The returned offset stays valid while the buffer grows. Until EndFrame is called with it the
// header is all zeros, so the bytes must not be sent before then.
size_t Writer::BeginFrame()
{
    const size_t at = fBytes.size();
    fBytes.append(kFrameHeaderSize, '\0');
    return at;
}

void Writer::EndFrame(size_t inAt, EFrame inType)
{
    EncodeHeader(uint32_t(FrameLength(inAt)), inType, fBytes.data() + inAt);
}

// The buffer may hold several finished frames; they go out in one write. A result other than kOK,
// whatever its cause, becomes the transport error.
VError WriteFrames(VTCPEndPoint& ioEndPoint, const std::string& inFrames, int32_t inTimeoutMs)
{
    return ioEndPoint.Write(inFrames.data(), inFrames.size(), inTimeoutMs) == VTCPEndPoint::EResult::kOK
               ? VE_OK
               : MakeSQCOError(SQCO_ERR_TRANSPORT);
}

VError WriteFrame(VTCPEndPoint& ioEndPoint, EFrame inType, const std::string& inPayload, int32_t inTimeoutMs)
{
    std::string frame(Writer::kFrameHeaderSize, '\0');
    EncodeHeader(uint32_t(inPayload.size()), inType, frame.data());
    // Header and payload are joined first so that the frame needs one write instead of two.
    frame += inPayload;
    return WriteFrames(ioEndPoint, frame, inTimeoutMs);
}

VError ReadFrame(VTCPEndPoint& ioEndPoint, EFrame& outType, std::string& outPayload, uint32_t inCap,
                 int32_t inTimeoutMs)
{
    uint8_t header[5];
    if (ioEndPoint.ReadExactly(header, 5, inTimeoutMs) != VTCPEndPoint::EResult::kOK)
        return MakeSQCOError(SQCO_ERR_TRANSPORT);
    const uint32_t length =
        uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
    // Checked before the resize, so the peer's number cannot make this side allocate beyond the
    // cap. The payload is left unread, which puts the stream out of step: the connection has to
    // end after this error, as _Serve does.
    if (length > inCap)
        return MakeSQCOError(SQCO_ERR_FRAME_TOO_LONG);
    // The type is taken as it comes, even if it names no known frame; the caller's switch has to
    // handle that.
    outType = EFrame(header[4]);
    outPayload.resize(length);
    // A frame without payload, such as a quit request, is complete after its header, so no second
    // read is made that would wait for bytes.
    if (length > 0 && ioEndPoint.ReadExactly(outPayload.data(), length, inTimeoutMs) != VTCPEndPoint::EResult::kOK)
        return MakeSQCOError(SQCO_ERR_TRANSPORT);
    return VE_OK;
}

}   // namespace sqlremote
