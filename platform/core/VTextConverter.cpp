// Character-set conversion for the toolbox strings: a table from our
// CharSet codes to ICU converter names, direct UTF-8 / UTF-16 paths, and
// ICU converters (opened per call, never shared between tasks) for the rest.
#include "platform/core/VTextConverter.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cstring>
#include <new>

namespace ovak {

namespace {

// Converts between encoded bytes and UTF-16 units, choosing the path by character set. Decode and
// Encode first look the set up in the name table and fail if it has no entry; native UTF-16 and
// UTF-8 then have direct paths, and the other sets go through an ICU converter opened under the
// table's name. Decode replaces its output, while Encode appends to it. Name lookup, byte-order
// mark detection and composition are separate steps that neither of them calls. This constant
// decides which fixed byte order stands for the native one.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Entries may share a name: VTC_UTF_16 has the same one as the fixed order of this machine. A
// lookup by name therefore depends on the table order and on which entries it skips.
struct CharSetName {
    CharSet fSet;
    const char* fName;
};

// One table read by every lookup; the first name is the one handed to ICU.
const CharSetName kCharSetNames[] = {
    {VTC_UTF_8, "UTF-8"},
    {VTC_UTF_16, kLittleEndian ? "UTF-16LE" : "UTF-16BE"},
    {VTC_UTF_16_BigEndian, "UTF-16BE"},
    {VTC_UTF_16_SmallEndian, "UTF-16LE"},
    {VTC_UTF_32, kLittleEndian ? "UTF-32LE" : "UTF-32BE"},
    {VTC_US_ASCII, "US-ASCII"},
    {VTC_ISO_8859_1, "ISO-8859-1"},
    {VTC_MacOSAnsi, "macintosh"},
    {VTC_Win32Ansi, "windows-1252"},
    {VTC_ShiftJIS, "Shift_JIS"},
    {VTC_GB2312, "GB2312"},
    {VTC_Big5, "Big5"},
    {VTC_EUC_KR, "EUC-KR"},
    {VTC_KOI8R, "KOI8-R"},
    {VTC_ISO_8859_2, "ISO-8859-2"},
    {VTC_UTF_32_BigEndian, "UTF-32BE"},
    {VTC_UTF_32_SmallEndian, "UTF-32LE"},
    {VTC_IBM437, "IBM437"},
    {VTC_UTF_7, "UTF-7"},
    // Last, so that looking up "UTF-8" by name gives VTC_UTF_8.
    {VTC_DefaultTextFile, "UTF-8"},
};

// ucnv_compareNames ignores case, hyphens, underscores and spaces, so "utf8" matches "UTF-8" at
// once. Otherwise the aliases ICU knows for our name are tried, which is how "latin1" finds
// ISO-8859-1.
bool MatchesName(const char* inOurs, const char* inAsked)
{
    if (ucnv_compareNames(inOurs, inAsked) == 0)
        return true;
    UErrorCode err = U_ZERO_ERROR;
    uint16_t count = ucnv_countAliases(inOurs, &err);
    for (uint16_t i = 0; U_SUCCESS(err) && i < count; ++i) {
        const char* alias = ucnv_getAlias(inOurs, i, &err);
        if (U_SUCCESS(err) && alias != nullptr && ucnv_compareNames(alias, inAsked) == 0)
            return true;
    }
    return false;
}

// Whole-buffer conversion through an ICU converter, in chunks so that no
// size has to be guessed from the input.
bool DecodeWithICU(const char* inName, const char* inBytes, VSize inLength, std::u16string& outUnits)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(inName, &err);
    if (U_FAILURE(err) || conv == nullptr)
        return false;
    const char* src = inBytes;
    const char* srcEnd = inBytes + inLength;
    UChar chunk[1024];
    bool ok = true;
    for (;;) {
        UChar* dst = chunk;
        // ICU functions return at once when handed a failure code, so the overflow left by the
        // previous round must be cleared first.
        err = U_ZERO_ERROR;
        ucnv_toUnicode(conv, &dst, chunk + 1024, &src, srcEnd, nullptr, true, &err);
        outUnits.append(reinterpret_cast<const char16_t*>(chunk), size_t(dst - chunk));
        // A full chunk is not a failure: ICU has advanced src and keeps pending output in the
        // converter, so the next round goes on from there. 3000 bytes of a single-byte set arrive
        // as 1024, 1024 and 952 units.
        if (err == U_BUFFER_OVERFLOW_ERROR)
            continue;
        ok = U_SUCCESS(err);
        break;
    }
    ucnv_close(conv);
    return ok;
}

// The reverse of DecodeWithICU with the same chunk loop, adding to whatever outBytes already
// holds. Characters the set cannot express are replaced by ICU's default substitution and do not
// make the call fail.
bool EncodeWithICU(const char* inName, const UniChar* inUnits, VIndex inCount, std::string& outBytes)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(inName, &err);
    if (U_FAILURE(err) || conv == nullptr)
        return false;
    const UChar* src = reinterpret_cast<const UChar*>(inUnits);
    const UChar* srcEnd = src + inCount;
    char chunk[4096];
    bool ok = true;
    for (;;) {
        char* dst = chunk;
        err = U_ZERO_ERROR;
        ucnv_fromUnicode(conv, &dst, chunk + sizeof chunk, &src, srcEnd, nullptr, true, &err);
        outBytes.append(chunk, size_t(dst - chunk));
        if (err == U_BUFFER_OVERFLOW_ERROR)
            continue;
        ok = U_SUCCESS(err);
        break;
    }
    ucnv_close(conv);
    return ok;
}

}  // namespace

// Null for a code without an entry, VTC_UNKNOWN included; Decode and Encode rely on this to refuse
// a set.
const char* VTextConverters::GetNameFromCharSet(CharSet inSet)
{
    for (const auto& entry : kCharSetNames)
        if (entry.fSet == inSet)
            return entry.fName;
    return nullptr;
}

CharSet VTextConverters::GetCharSetFromName(std::string_view inName)
{
    if (inName.empty() || inName.size() > 64)
        return VTC_UNKNOWN;
    // A string_view need not end in a zero, but the ICU name functions need a C string, hence the
    // copy.
    std::string name(inName);
    // The native-order UTF-16 and UTF-32 entries share their names with the
    // fixed orders; the plain names "UTF-16" / "UTF-32" mean the native one.
    if (ucnv_compareNames(name.c_str(), "UTF-16") == 0)
        return VTC_UTF_16;
    if (ucnv_compareNames(name.c_str(), "UTF-32") == 0)
        return VTC_UTF_32;
    for (const auto& entry : kCharSetNames) {
        // Without this skip, "UTF-16LE" on a little-endian machine would stop at the native entry,
        // which comes first, instead of giving VTC_UTF_16_SmallEndian.
        if (entry.fSet == VTC_UTF_16 || entry.fSet == VTC_UTF_32)
            continue;
        if (MatchesName(entry.fName, name.c_str()))
            return entry.fSet;
    }
    if (MatchesName(kLittleEndian ? "UTF-32LE" : "UTF-32BE", name.c_str()))
        return VTC_UTF_32;
    return VTC_UNKNOWN;
}

// The size in bytes of one zero code unit; byte-oriented sets, UTF-8 among them, and unknown codes
// give 1.
VSize VTextConverters::GetTerminatorSize(CharSet inSet)
{
    switch (inSet) {
        case VTC_UTF_16:
        case VTC_UTF_16_BigEndian:
        case VTC_UTF_16_SmallEndian:
            return 2;
        case VTC_UTF_32:
        case VTC_UTF_32_BigEndian:
        case VTC_UTF_32_SmallEndian:
            return 4;
        default:
            return 1;
    }
}

// Returns how many bytes the mark takes, for the caller to skip. With 0, outSet is left untouched,
// so a default put there beforehand survives.
VSize VTextConverters::ParseBOM(const void* inBytes, VSize inLength, CharSet& outSet)
{
    const auto* b = static_cast<const uint8_t*>(inBytes);
    if (b == nullptr)
        return 0;
    if (inLength >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        outSet = VTC_UTF_8;
        return 3;
    }
    // Must come before the UTF-16 test, since both marks start with FF FE. The bytes FF FE 41 00
    // fail here and are then taken as little-endian UTF-16 with a mark of 2 bytes.
    if (kLittleEndian && inLength >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) {
        outSet = VTC_UTF_32;
        return 4;
    }
    if (!kLittleEndian && inLength >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) {
        outSet = VTC_UTF_32;
        return 4;
    }
    if (inLength >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        outSet = VTC_UTF_16_BigEndian;
        return 2;
    }
    if (inLength >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        outSet = VTC_UTF_16_SmallEndian;
        return 2;
    }
    return 0;
}

namespace {

// Ors all bytes together, so one byte with its top bit set lifts the result to 0x80 or more: 41
// and 7A give 7B, while adding C3 gives FB. Empty input counts as ASCII.
bool IsASCII(const char* inBytes, VSize inLength)
{
    uint8_t any = 0;
    for (VSize i = 0; i < inLength; ++i)
        any |= uint8_t(inBytes[i]);
    return any < 0x80;
}

bool IsASCII(const UniChar* inUnits, VIndex inCount)
{
    UniChar any = 0;
    for (VIndex i = 0; i < inCount; ++i)
        any |= inUnits[i];
    return any < 0x80;
}

}   // namespace

bool VTextConverters::Decode(CharSet inSet, const void* inBytes, VSize inLength, std::u16string& outUnits)
{
    outUnits.clear();
    const char* name = GetNameFromCharSet(inSet);
    // Checked before the input is looked at, so an unknown set fails even with nothing to decode.
    if (name == nullptr)
        return false;
    if (inBytes == nullptr || inLength == 0)
        return true;
    try {
        const char* bytes = static_cast<const char*>(inBytes);
        if (inSet == VTC_UTF_16) {
            // Native order: the units as they are; a trailing odd byte is no unit.
            outUnits.resize(inLength / 2);
            // The length is rounded down to whole units: 7 bytes give 3 units and copy 6 bytes.
            std::memcpy(outUnits.data(), bytes, (inLength / 2) * 2);
            return true;
        }
        if (inSet == VTC_UTF_8 && IsASCII(bytes, inLength)) {
            // Plain ASCII is its own UTF-16: widened as it stands.
            outUnits.resize(inLength);
            for (VSize i = 0; i < inLength; ++i)
                outUnits[i] = char16_t(uint8_t(bytes[i]));
            return true;
        }
        // The ICU string functions take 32-bit lengths; longer UTF-8 input falls through to the
        // chunked converter.
        if (inSet == VTC_UTF_8 && inLength <= VSize(INT32_MAX)) {
            UErrorCode err = U_ZERO_ERROR;
            int32_t needed = 0;
            // First pass with no room, only to learn the length: overflow is the expected answer
            // here and not an error. Malformed sequences become U+FFFD, so bad bytes do not fail
            // the decoding.
            u_strFromUTF8WithSub(nullptr, 0, &needed, bytes, int32_t(inLength), 0xFFFD, nullptr, &err);
            if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
                return false;
            outUnits.resize(size_t(needed));
            err = U_ZERO_ERROR;
            u_strFromUTF8WithSub(reinterpret_cast<UChar*>(outUnits.data()), needed, &needed, bytes,
                                 int32_t(inLength), 0xFFFD, nullptr, &err);
            if (U_FAILURE(err)) {
                outUnits.clear();
                return false;
            }
            return true;
        }
        // VTC_DefaultTextFile also comes this way, under the name "UTF-8", because the direct
        // paths test for VTC_UTF_8 alone. Chunks decoded before a failure are dropped below.
        if (!DecodeWithICU(name, bytes, inLength, outUnits)) {
            outUnits.clear();
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        outUnits.clear();
        return false;
    }
}

// Adds to outBytes and keeps what is there. A null pointer or a count of 0 or less succeeds and
// adds nothing, provided the set is known.
bool VTextConverters::Encode(CharSet inSet, const UniChar* inUnits, VIndex inCount, std::string& outBytes)
{
    const char* name = GetNameFromCharSet(inSet);
    if (name == nullptr)
        return false;
    if (inUnits == nullptr || inCount <= 0)
        return true;
    try {
        if (inSet == VTC_UTF_16) {
            outBytes.append(reinterpret_cast<const char*>(inUnits), size_t(inCount) * 2);
            return true;
        }
        if (inSet == VTC_UTF_8 && IsASCII(inUnits, inCount)) {
            const size_t start = outBytes.size();
            outBytes.resize(start + size_t(inCount));
            char* out = outBytes.data() + start;
            for (VIndex i = 0; i < inCount; ++i)
                out[i] = char(inUnits[i]);
            return true;
        }
        if (inSet == VTC_UTF_8) {
            UErrorCode err = U_ZERO_ERROR;
            int32_t needed = 0;
            const auto* src = reinterpret_cast<const UChar*>(inUnits);
            // Measures first, as Decode does. A surrogate without its partner is written as
            // U+FFFD, which takes 3 bytes.
            u_strToUTF8WithSub(nullptr, 0, &needed, src, inCount, 0xFFFD, nullptr, &err);
            if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
                return false;
            size_t start = outBytes.size();
            outBytes.resize(start + size_t(needed));
            err = U_ZERO_ERROR;
            u_strToUTF8WithSub(outBytes.data() + start, needed, &needed, src, inCount, 0xFFFD, nullptr, &err);
            if (U_FAILURE(err)) {
                // Cuts back to the old size, so the caller's earlier bytes stay and no
                // half-written text follows them.
                outBytes.resize(start);
                return false;
            }
            return true;
        }
        return EncodeWithICU(name, inUnits, inCount, outBytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Puts the text into Unicode form NFC, so that "e" followed by U+0301 becomes the single unit
// U+00E9. Empty text or an ICU failure leaves the units unchanged. The normalizer instance belongs
// to ICU and must not be deleted.
void VTextConverters::Compose(std::u16string& ioUnits)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || nfc == nullptr || ioUnits.empty())
        return;
    // This constructor only refers to the units of ioUnits without copying them, so ioUnits must
    // not change until normalize has returned.
    const icu::UnicodeString source(false, ioUnits.data(), int32_t(ioUnits.size()));
    const icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return;
    ioUnits.assign(reinterpret_cast<const char16_t*>(composed.getBuffer()), size_t(composed.length()));
}

}  // namespace ovak
