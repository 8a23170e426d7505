// VUUID: random generation from the kernel's random source, the
// hexadecimal text in both directions, comparison and the memory form.
#include "platform/core/VUUID.h"

#include <sys/random.h>

#include <random>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VHexDigits.h"
#include "platform/core/VString.h"

namespace ovak {

const detail::VValueInfo_fixed<VUUID, VK_UUID, VUUID::kSize, false> VUUID::sInfo;

namespace {

void FillRandom(uint8_t* outBytes, VSize inSize)
{
    VSize done = 0;
    // getrandom may give fewer bytes than asked, so the loop goes on from done. An error or a zero
    // count ends it, and the bytes already received are kept; the code below fills just the rest.
    while (done < inSize) {
        ssize_t n = getrandom(outBytes + done, inSize - done, 0);
        if (n <= 0)
            break;
        done += VSize(n);
    }
    if (done == inSize)
        return;
    // No getrandom (old kernel, seccomp): the library's source, which reads
    // the kernel's device or the processor's generator.
    try {
        std::random_device rd;
        for (VSize i = done; i < inSize; ++i)
            outBytes[i] = uint8_t(rd());
    } catch (...) {
        std::mt19937_64 fallback(uint64_t(reinterpret_cast<uintptr_t>(outBytes)) ^ uint64_t(clock()));
        for (VSize i = done; i < inSize; ++i)
            outBytes[i] = uint8_t(fallback());
    }
}

}  // namespace

VUUID::VUUID(bool inGenerate)
{
    // For false, fBytes is already zero from its initializer, so setting the base class's null
    // flag is enough.
    if (inGenerate)
        Regenerate();
    else
        VValueSingle::SetNull(true);
}

void VUUID::Regenerate()
{
    uint8_t bytes[kSize];
    FillRandom(bytes, kSize);
    // Keeps the low four bits and sets the high four to 4: 0xAB becomes 0x4B. The byte is
    // therefore never zero, and a generated identifier can't be taken for the null UUID.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);   // version 4: random
    // Keeps the low six bits and sets the top two to binary 10: 0xFF becomes 0xBF.
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);   // variant 1
    FromBuffer(bytes);
}

// Generated, parsed, copied and loaded bytes all enter here, which keeps the rule that the null
// flag is set exactly when the 16 bytes are zero.
void VUUID::FromBuffer(const uint8_t* inBytes)
{
    if (inBytes == nullptr) {
        SetNull(true);
        return;
    }
    // memmove, since inBytes may be this object's own fBytes, as when a value is assigned from
    // itself.
    std::memmove(fBytes, inBytes, kSize);
    VValueSingle::SetNull(IsNullUUID());
}

// Looks at the bytes, not the flag; SetNull(false) relies on this to keep an all-zero identifier
// null.
bool VUUID::IsNullUUID() const
{
    for (uint8_t b : fBytes)
        if (b != 0)
            return false;
    return true;
}

void VUUID::GetString(VString& outString) const
{
    static const char kHex[] = "0123456789ABCDEF";
    char buf[kSize * 2];
    for (VSize i = 0; i < kSize; ++i) {
        buf[2 * i] = kHex[fBytes[i] >> 4];
        buf[2 * i + 1] = kHex[fBytes[i] & 0x0F];
    }
    // buf has no closing NUL, so its length goes along. A null UUID gives 32 zeros, not an empty
    // text.
    outString.FromUTF8(buf, sizeof buf);
}

// The temporary std::string lives until the end of the full expression, so the view stays good
// during the call.
bool VUUID::FromHexString(const VString& inText) { return FromHexString(std::string_view(inText.ToStdString())); }

bool VUUID::FromHexString(std::string_view inText)
{
    if (inText.empty()) {
        SetNull(true);
        return true;
    }
    const std::string_view text = inText;
    size_t begin = 0, end = text.size();
    // Braces come off only as a pair; a lone one stays in the count, and 33 or 37 characters are
    // refused below.
    if (end >= 2 && text[0] == '{' && text[end - 1] == '}') {
        ++begin;
        --end;
    }
    size_t len = end - begin;
    // The length alone picks the form: 32 digits, or 36 with four dashes. Dashes then stand at 8,
    // 13, 18 and 23, each group's length plus one further on.
    bool grouped = len == 36;
    if (len != 32 && !grouped) {
        SetNull(true);
        return false;
    }
    uint8_t bytes[kSize];
    VSize n = 0;
    int high = -1;
    for (size_t i = begin; i < end; ++i) {
        size_t pos = i - begin;
        if (grouped && (pos == 8 || pos == 13 || pos == 18 || pos == 23)) {
            if (text[i] != '-') {
                SetNull(true);
                return false;
            }
            continue;
        }
        int v = vHexDigitValue(text[i]);
        if (v < 0) {
            SetNull(true);
            return false;
        }
        if (high < 0) {
            high = v;
        } else {
            // Two digits make a byte, the first one high: '4' then 'B' gives 0x4B. Both accepted
            // lengths hold exactly 32 digits, so n ends at 16 and fills bytes completely.
            bytes[n++] = uint8_t((high << 4) | v);
            high = -1;
        }
    }
    FromBuffer(bytes);
    return true;
}

// The caller must pass a VUUID, as the cast is unchecked. Bytes compare as unsigned from the first
// on, so the null UUID sorts before all others.
CompareResult VUUID::CompareToSameKind(const VValueSingle& inValue, bool) const
{
    int c = std::memcmp(fBytes, static_cast<const VUUID&>(inValue).fBytes, kSize);
    return c < 0 ? CR_SMALLER : (c > 0 ? CR_BIGGER : CR_EQUAL);
}

// Uses the same bytes as operator==, so equal identifiers have equal hashes; the product wraps at
// 32 bits.
uint32_t VUUID::GetHashValue() const
{
    uint32_t h = 2166136261u;   // FNV-1a over the bytes
    for (uint8_t b : fBytes)
        h = (h ^ b) * 16777619u;
    return h;
}

void* VUUID::WriteToPtr(void* ioPtr, bool, VSize inMax) const
{
    // An inMax of 0 means no limit is given; otherwise 15 is refused and 16 is enough. The result
    // points just past the bytes, ready for the next value.
    if (ioPtr == nullptr || (inMax != 0 && inMax < kSize)) {
        vThrowError(VE_INVALID_PARAMETER);
        return nullptr;
    }
    std::memcpy(ioPtr, fBytes, kSize);
    return static_cast<uint8_t*>(ioPtr) + kSize;
}

const void* VUUID::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    if (inPtr == nullptr || (inMax != 0 && inMax < kSize)) {
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    // Through FromBuffer, so 16 zero bytes load as a null value.
    FromBuffer(static_cast<const uint8_t*>(inPtr));
    return static_cast<const uint8_t*>(inPtr) + kSize;
}

}  // namespace ovak
