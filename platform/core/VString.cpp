// The toolbox string: inline room, the shared counted heap buffer (copy on
// write), editing, searching and comparing through the intl manager,
// number texts, character-set conversion, and the value-class forms (memory
// form: a 32-bit signed length then the UTF-16 units, no terminator).
// The time, duration and UUID conversions live with those value classes.
#include "platform/core/VString.h"

#include <unicode/uchar.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/VError.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VHotCode.h"
#include "platform/core/VStream.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VUnitsHash.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VWildcard.h"

namespace ovak {

namespace {

// Largest text: keeps every byte size and count word index inside 32 bits.
constexpr VIndex kMaxStringLength = 0x3FFFFFF0;

// Gives the unit index of the share count: past the text and its terminator, rounded up to an even
// unit so that the 32-bit count is aligned. Capacity 5 gives 6, right after the terminator at 5;
// capacity 6 gives 8, with unit 7 as padding.
inline size_t CountWordIndex(VIndex inCapacity)
{
    return (size_t(inCapacity) + 2) & ~size_t(1);
}

// The count is found from the capacity, so whoever holds a share must keep the exact capacity the
// buffer was allocated with.
inline std::atomic_ref<int32_t> CountRef(UniChar* inBuffer, VIndex inCapacity)
{
    return std::atomic_ref<int32_t>(*VStringBuffer::CountOf(inBuffer, inCapacity));
}

VIntlMgr* IntlMgr()
{
    return VIntlMgr::GetDefaultMgr();
}

bool SameUnits(const UniChar* inA, VIndex inLengthA, const UniChar* inB, VIndex inLengthB)
{
    return inLengthA == inLengthB && std::memcmp(inA, inB, size_t(inLengthA) * sizeof(UniChar)) == 0;
}

// The footnote marker that texts may carry at their ends without it
// counting as a character of theirs.
constexpr UniChar kFootnoteMarker = 0x0602;

// Narrows a run of units to what lies between its leading and trailing markers.
void SkipEndMarkers(const UniChar*& ioUnits, VIndex& ioLength)
{
    // Only the pointer and the length move; the units are not touched. A text made of markers
    // alone ends with length 0, which also stops the second loop.
    while (ioLength > 0 && ioUnits[0] == kFootnoteMarker) {
        ++ioUnits;
        --ioLength;
    }
    while (ioLength > 0 && ioUnits[ioLength - 1] == kFootnoteMarker)
        --ioLength;
}

bool HasEndMarker(const VString& inText)
{
    const VIndex n = inText.GetLength();
    return n > 0 && (inText[0] == kFootnoteMarker || inText[n - 1] == kFootnoteMarker);
}

// The text without its end markers (the text itself when it has none).
VString WithoutEndMarkers(const VString& inText)
{
    if (!HasEndMarker(inText))
        return inText;
    const UniChar* units = inText.GetCPointer();
    VIndex length = inText.GetLength();
    SkipEndMarkers(units, length);
    return VString(units, length);
}

bool IsWhiteSpace(UniChar inChar, bool inSpacesOnly)
{
    // Each unit is tested by itself. That is enough because no half of a surrogate pair is white
    // space.
    return inSpacesOnly ? inChar == u' ' : bool(u_isUWhiteSpace(inChar));
}

bool IsPlaceholderNameChar(UniChar inChar)
{
    return (inChar >= u'a' && inChar <= u'z') || (inChar >= u'A' && inChar <= u'Z') ||
           (inChar >= u'0' && inChar <= u'9') || inChar == u'_';
}

// Orders by unit value, and a text that is the start of the other comes first: "ab" is smaller
// than "abc". This is the fallback order when there is no intl manager.
CompareResult CompareUnits(const UniChar* inA, VIndex inLengthA, const UniChar* inB, VIndex inLengthB)
{
    VIndex n = inLengthA < inLengthB ? inLengthA : inLengthB;
    for (VIndex i = 0; i < n; ++i)
        if (inA[i] != inB[i])
            return inA[i] < inB[i] ? CR_SMALLER : CR_BIGGER;
    if (inLengthA == inLengthB)
        return CR_EQUAL;
    return inLengthA < inLengthB ? CR_SMALLER : CR_BIGGER;
}

VIndex UniCStringLength(const UniChar* inText)
{
    if (inText == nullptr)
        return 0;
    VIndex n = 0;
    while (inText[n] != 0 && n < kMaxStringLength)
        ++n;
    return n;
}

// Reads leading-space-tolerant decimal text into 64 bits, saturating on
// overflow; digits stop at the first other character.
int64_t ParseLong8(const UniChar* inText, VIndex inLength)
{
    VIndex i = 0;
    while (i < inLength && (inText[i] == ' ' || inText[i] == '\t' || inText[i] == 0xA0))
        ++i;
    bool negative = false;
    if (i < inLength && (inText[i] == '-' || inText[i] == '+')) {
        negative = inText[i] == '-';
        ++i;
    }
    uint64_t value = 0;
    // The negative side reaches one further than the positive one, so the limit is chosen by the
    // sign before any digit is read.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    bool saturated = false;
    for (; i < inLength && inText[i] >= '0' && inText[i] <= '9'; ++i) {
        uint64_t digit = inText[i] - '0';
        // Tests whether value * 10 + digit would pass the limit without computing it. For
        // 9223372036854775808 the last digit is 8 and (limit - 8) / 10 is 922337203685477579, one
        // less than the value so far, so the result sticks at INT64_MAX. With a last digit of 7 it
        // still fits.
        if (saturated || value > (limit - digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 + digit;
    }
    if (saturated)
        value = limit;
    // The magnitude of INT64_MIN does not fit a signed 64-bit number, so it cannot be made by
    // negating and is returned by name.
    if (negative)
        return value == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(value);
    return int64_t(value);
}

double ParseReal(const UniChar* inText, VIndex inLength)
{
    VIndex i = 0;
    while (i < inLength && (inText[i] == ' ' || inText[i] == '\t' || inText[i] == 0xA0))
        ++i;
    // The longest run that can be a number, in ASCII, for from_chars.
    char buf[400];
    size_t n = 0;
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading plus; it is put back
    // on the result at the end.
    if (i < inLength && (inText[i] == '-' || inText[i] == '+')) {
        negative = inText[i] == '-';
        ++i;
    }
    // Collects characters that can occur in a number, not a checked number: from_chars then uses
    // the longest valid start, so "1.5-3" reads as 1.5. The decimal point is a dot whatever the
    // locale.
    for (; i < inLength && n < sizeof buf - 1; ++i) {
        UniChar c = inText[i];
        bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
        if (!ok)
            break;
        buf[n++] = char(c);
    }
    if (n == 0)
        return 0.0;
    double value = 0.0;
    auto res = std::from_chars(buf, buf + n, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone: give the limit the text is heading for.
        bool tiny = false;
        // A negative exponent means the number was too small, anything else that it was too large:
        // "1e-999" becomes 0 and "1e999" becomes infinity.
        for (size_t k = 0; k < n; ++k)
            if ((buf[k] == 'e' || buf[k] == 'E') && k + 1 < n && buf[k + 1] == '-')
                tiny = true;
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (res.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// Shortest form that reads back to the same double: %.15g, else %.17g.
void FormatReal(double inValue, char (&outBuf)[40])
{
    // 0.1 comes back unchanged from 15 digits and stays "0.1"; a third does not, and is written
    // again as 0.33333333333333331. Infinities and NaN skip the second try, as NaN never equals
    // itself.
    std::snprintf(outBuf, sizeof outBuf, "%.15g", inValue);
    if (std::isfinite(inValue) && std::strtod(outBuf, nullptr) != inValue)
        std::snprintf(outBuf, sizeof outBuf, "%.17g", inValue);
}

// Measures and swaps the memory form in place, without building a string. The form of "abc" takes
// 4 + 3 * 2 = 10 bytes.
class VStringValueInfo final : public VValueInfo {
public:
    VStringValueInfo() : VValueInfo(VK_STRING) {}
    VValueSingle* Generate() const override { return new (std::nothrow) VString(); }
    VSize GetSizeOfValueDataPtr(const void* inPtr, VSize inMax) const override
    {
        // An inMax of 0 means that no limit is given. A size of 0 is the answer for data that
        // cannot be a string, since a real one takes at least 4 bytes.
        if (inPtr == nullptr || (inMax != 0 && inMax < 4))
            return 0;
        int32_t length = 0;
        // Copied out byte by byte, because the data may lie at an address that is not aligned for
        // a 32-bit read.
        std::memcpy(&length, inPtr, 4);
        if (length < 0)
            return 0;
        VSize size = 4 + VSize(length) * 2;
        if (inMax != 0 && size > inMax)
            return 0;
        return size;
    }
    void ByteSwapPtr(void* ioPtr, VSize inMax, bool inFromNative) const override
    {
        if (ioPtr == nullptr || (inMax != 0 && inMax < 4))
            return;
        auto* bytes = static_cast<uint8_t*>(ioPtr);
        uint32_t raw = 0;
        std::memcpy(&raw, bytes, 4);
        uint32_t swapped = __builtin_bswap32(raw);
        // The loop needs the length in machine order. Going from native that is the word as found;
        // coming to native it is the swapped one: 3 stored in the other order reads as 0x03000000
        // and only its swap gives 3.
        int32_t length = int32_t(inFromNative ? raw : swapped);
        std::memcpy(bytes, &swapped, 4);
        if (length <= 0)
            return;
        VSize units = VSize(length);
        // A length larger than the room is cut to the units that fit: with inMax 10 at most (10 -
        // 4) / 2 = 3 units are touched.
        if (inMax != 0 && units > (inMax - 4) / 2)
            units = (inMax - 4) / 2;
        for (VSize i = 0; i < units; ++i) {
            uint8_t* u = bytes + 4 + i * 2;
            uint8_t t = u[0];
            u[0] = u[1];
            u[1] = t;
        }
    }
};

const VStringValueInfo sStringInfo;

}  // namespace

const VValueInfo* VString_GetInfo()
{
    return &sStringInfo;
}

// ---------------------------------------------------------------------------
// Shared heap buffer

UniChar* VStringBuffer::Allocate(VIndex inCapacity)
{
    // The bound comes first, so that the byte size below cannot overflow. No error is raised here;
    // callers get null and report it.
    if (inCapacity < 0 || inCapacity > kMaxStringLength)
        return nullptr;
    // For capacity 20 the count sits at unit 22, so the block takes 22 * 2 + 4 = 48 bytes.
    size_t bytes = CountWordIndex(inCapacity) * sizeof(UniChar) + sizeof(int32_t);
    auto* buffer = static_cast<UniChar*>(std::malloc(bytes));
    if (buffer == nullptr)
        return nullptr;
    buffer[0] = 0;
    buffer[inCapacity] = 0;
    // The count starts at 1: the caller owns that share and must pass it on or release it.
    new (CountOf(buffer, inCapacity)) int32_t(1);
    return buffer;
}

int32_t* VStringBuffer::CountOf(UniChar* inBuffer, VIndex inCapacity)
{
    return reinterpret_cast<int32_t*>(inBuffer + CountWordIndex(inCapacity));
}

void VStringBuffer::Retain(UniChar* inBuffer, VIndex inCapacity)
{
    // Relaxed order is enough for adding, since the one who adds a share already holds one and the
    // buffer cannot go away meanwhile.
    if (inBuffer != nullptr)
        CountRef(inBuffer, inCapacity).fetch_add(1, std::memory_order_relaxed);
}

bool VStringBuffer::Release(UniChar* inBuffer, VIndex inCapacity)
{
    if (inBuffer == nullptr)
        return false;
    // The old value 1 means this was the last share. Acquire and release order makes the other
    // holders' accesses finish before the buffer is freed.
    if (CountRef(inBuffer, inCapacity).fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    std::free(inBuffer);
    return true;
}

int32_t VStringBuffer::GetCount(UniChar* inBuffer, VIndex inCapacity)
{
    if (inBuffer == nullptr)
        return 0;
    // Pairs with the release in Release: a holder that reads 1 is alone and may write in place,
    // because the former holders are done with the units.
    return CountRef(inBuffer, inCapacity).load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------
// Construction and buffer management

VString::VString()
    : fString(InlineBuffer()), fLength(0), fMaxLength(kInlineCapacity), fInlineCapacity(kInlineCapacity), fFlags(0)
{
    // The inline room has one unit beyond its capacity for the terminator, so even an empty string
    // can be handed out as a C string.
    fBuffer[0] = 0;
}

OVAK_HOT_CODE VString::VString(const char* inUTF8) : VString()
{
    // A short plain ASCII text (most literals and numbers written out)
    // widens into the inline room as its end is looked for: one pass, as
    // FromCString would leave it. Anything else goes the long way, which
    // writes the whole text again.
    if (inUTF8 != nullptr) {
        // Runs up to and including kInlineCapacity, so a text that fills the room exactly is still
        // caught when its terminator is met at that index.
        for (VIndex i = 0; i <= kInlineCapacity; ++i) {
            const auto c = static_cast<unsigned char>(inUTF8[i]);
            if (c == 0) {
                fBuffer[i] = 0;
                fLength = i;
                return;
            }
            // Units written so far do no harm: fLength is still 0 and FromCString below starts
            // again from the first byte.
            if (c >= 0x80 || i == kInlineCapacity)
                break;
            fBuffer[i] = UniChar(c);
        }
    }
    FromCString(inUTF8);
}

VString::VString(const char* inBytes, VSize inLength, CharSet inSet) : VString()
{
    (void)FromBlock(inBytes, inLength, inSet);
}

VString::VString(std::string_view inUTF8) : VString()
{
    FromStdString(inUTF8);
}

VString::VString(const UniChar* inUniCString) : VString()
{
    FromUniCString(inUniCString);
}

VString::VString(const UniChar* inUnits, VIndex inCount) : VString()
{
    if (inUnits != nullptr && inCount > 0)
        _AssignUnits(inUnits, inCount);
}

VString::VString(const char16_t* inUniCString) : VString()
{
    FromUniCString(reinterpret_cast<const UniChar*>(inUniCString));
}

VString::VString(UniChar inChar) : VString()
{
    FromUniChar(inChar);
}

VString::VString(const VString& inOther)
    : VValueSingle(inOther),
      fString(InlineBuffer()),
      fLength(0),
      fMaxLength(kInlineCapacity),
      fInlineCapacity(kInlineCapacity),
      fFlags(0)
{
    // The string has to be a valid empty one first, because _CopyFrom may release the buffer it
    // finds in place.
    fBuffer[0] = 0;
    _CopyFrom(inOther);
}

VString::VString(VString&& inOther) noexcept
    : VValueSingle(inOther),
      fString(InlineBuffer()),
      fLength(0),
      fMaxLength(kInlineCapacity),
      fInlineCapacity(kInlineCapacity),
      fFlags(0)
{
    if (_TakeInlineUnits(inOther))
        return;
    // The terminator goes in before the move assignment, which also expects a valid string on its
    // left side.
    fBuffer[0] = 0;
    *this = std::move(inOther);
}

// The quick way for copy and move alike; false means nothing was changed and the caller has to
// take the general way.
bool VString::_TakeInlineUnits(const VString& inOther)
{
    // Most texts are short and lie inside their string: their room is
    // copied whole, terminator included, into this string's own room.
    if (!UsesInlineBuffer() || !inOther.UsesInlineBuffer() || inOther.fLength > kInlineCapacity)
        return false;
    // The length test above matters for a string with extra inline room: its text may run on past
    // fBuffer, and fBuffer is all that is copied here.
    std::memcpy(fBuffer, inOther.fBuffer, sizeof fBuffer);
    fLength = inOther.fLength;
    fBuffer[fLength] = 0;
    return true;
}

VString::~VString()
{
    _ReleaseHeap();
}

// Gives up the share but leaves fString pointing at the old buffer, so a caller that goes on using
// the string must set fString, fMaxLength and fLength right after.
void VString::_ReleaseHeap()
{
    if (_UsesSharedHeap())
        VStringBuffer::Release(fString, fMaxLength);
}

void VString::_ResetToInline()
{
    _ReleaseHeap();
    fString = InlineBuffer();
    // Uses fInlineCapacity and not the constant, so room added by _AddInlineRoom is not lost.
    fMaxLength = fInlineCapacity;
    fLength = 0;
    fFlags &= ~kFlagBorrowedBuffer;
    fString[0] = 0;
}

void VString::_CopyFrom(const VString& inOther)
{
    if (this == &inOther || _TakeInlineUnits(inOther))
        return;
    if (inOther._UsesSharedHeap()) {
        // Both strings already share this buffer. The length is kept in each string and not in the
        // buffer, so it is the one thing to take over.
        if (fString == inOther.fString) {
            fLength = inOther.fLength;
            return;
        }
        // The new share is taken before the old buffer is given up, so the source's units are
        // secured first.
        VStringBuffer::Retain(inOther.fString, inOther.fMaxLength);
        _ReleaseHeap();
        fString = inOther.fString;
        fMaxLength = inOther.fMaxLength;
        fLength = inOther.fLength;
        fFlags &= ~kFlagBorrowedBuffer;
        return;
    }
    // Reached for borrowed buffers and for inline text that the quick way refused. Neither carries
    // a count that could be shared, so the units are copied.
    _AssignUnits(inOther.fString, inOther.fLength);
}

VString& VString::operator=(const VString& inOther)
{
    if (this != &inOther) {
        VValueSingle::operator=(inOther);
        _CopyFrom(inOther);
    }
    return *this;
}

VString& VString::operator=(VString&& inOther) noexcept
{
    if (this == &inOther)
        return *this;
    VValueSingle::operator=(inOther);
    // Inline text cannot change hands, as it lies inside the source object; it is copied, and the
    // source keeps its text in this case.
    if (inOther.UsesInlineBuffer()) {
        if (!_TakeInlineUnits(inOther))
            _AssignUnits(inOther.fString, inOther.fLength);
        return *this;
    }
    // A heap or borrowed buffer changes hands as it is.
    _ReleaseHeap();
    // The share moves along with the pointer, so the count is not touched.
    fString = inOther.fString;
    fLength = inOther.fLength;
    fMaxLength = inOther.fMaxLength;
    // Only the borrowed mark travels with the buffer; the other flags of this string stay its own.
    fFlags = (fFlags & ~kFlagBorrowedBuffer) | (inOther.fFlags & kFlagBorrowedBuffer);
    // The source goes back to an empty inline string; without this both objects would release the
    // same share.
    inOther.fString = inOther.InlineBuffer();
    inOther.fMaxLength = inOther.fInlineCapacity;
    inOther.fLength = 0;
    inOther.fFlags &= ~kFlagBorrowedBuffer;
    inOther.fString[0] = 0;
    return *this;
}

VString& VString::operator=(const char* inUTF8)
{
    FromCString(inUTF8);
    return *this;
}

void VString::_AddInlineRoom(VIndex inExtra)
{
    // Only called on a fresh string, before any text went in.
    if (inExtra <= 0 || !UsesInlineBuffer())
        return;
    // Both numbers grow together, so that fMaxLength stays equal to fInlineCapacity while the text
    // is inline.
    fInlineCapacity += inExtra;
    fMaxLength += inExtra;
}

// Gives the string a buffer that it holds alone. The content is kept up to the new capacity or
// dropped, and on failure the string is left as it was.
bool VString::_ReallocBuffer(VIndex inNewCapacity, bool inKeepContent)
{
    if (inNewCapacity < 0 || inNewCapacity > kMaxStringLength) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    VIndex keep = inKeepContent ? (fLength < inNewCapacity ? fLength : inNewCapacity) : 0;
    // A size that fits the inline room leads back to it, even from a heap buffer.
    if (inNewCapacity <= fInlineCapacity) {
        if (UsesInlineBuffer()) {
            fLength = keep;
            fString[keep] = 0;
            return true;
        }
        UniChar* old = fString;
        // Copied before _ReleaseHeap, which may free the old buffer.
        std::memmove(InlineBuffer(), old, size_t(keep) * sizeof(UniChar));
        _ReleaseHeap();
        fString = InlineBuffer();
        fMaxLength = fInlineCapacity;
        fFlags &= ~kFlagBorrowedBuffer;
        fLength = keep;
        fString[keep] = 0;
        return true;
    }
    UniChar* buffer = VStringBuffer::Allocate(inNewCapacity);
    if (buffer == nullptr) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    // The old buffer is still held at this point and is released only once its units are in the
    // new one.
    std::memcpy(buffer, fString, size_t(keep) * sizeof(UniChar));
    buffer[keep] = 0;
    _ReleaseHeap();
    fString = buffer;
    fMaxLength = inNewCapacity;
    fFlags &= ~kFlagBorrowedBuffer;
    fLength = keep;
    return true;
}

// Every in-place write goes through a check like this one: afterwards the buffer belongs to this
// string alone and has room for inNewLength units. The text and its length do not change.
bool VString::_PrepareWriteKeepContent(VIndex inNewLength)
{
    if (_UsesSharedHeap() && VStringBuffer::GetCount(fString, fMaxLength) >= 2) {
        if (inNewLength < 0)
            return false;
        // A shared text is copied whole even when fewer units are asked for: with length 50 and a
        // request for 10 the new capacity is 50, so the text is not cut.
        return _ReallocBuffer(fLength > inNewLength ? fLength : inNewLength, true);
    }
    if (inNewLength >= 0 && inNewLength <= fMaxLength)
        return true;
    return _ReallocBuffer(inNewLength, true);
}

// Like _PrepareWriteKeepContent, with room to spare when growing so that
// repeated appends do not copy the text each time.
bool VString::_GrowKeepContent(VIndex inNewLength)
{
    if (inNewLength < 0 || inNewLength > kMaxStringLength) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    // No spare room is added when the present buffer or the inline room is already large enough.
    if (inNewLength <= fMaxLength || inNewLength <= fInlineCapacity)
        return _PrepareWriteKeepContent(inNewLength);
    // Grows by half: from capacity 100 a need for 101 units gives 150, while a need for 400 gives
    // just 400.
    int64_t wanted = int64_t(fMaxLength) + fMaxLength / 2;
    if (wanted < inNewLength)
        wanted = inNewLength;
    if (wanted > kMaxStringLength)
        wanted = kMaxStringLength;
    return _ReallocBuffer(VIndex(wanted), true);
}

bool VString::_AssignUnits(const UniChar* inUnits, VIndex inCount)
{
    if (inUnits == nullptr || inCount <= 0) {
        // With other holders present, even writing the terminator at the start would empty their
        // text, so the string leaves the buffer. A buffer held alone is kept for later use.
        if (_UsesSharedHeap() && VStringBuffer::GetCount(fString, fMaxLength) >= 2)
            _ResetToInline();
        fLength = 0;
        fString[0] = 0;
        return true;
    }
    // Units that live in our own buffer are read before the buffer changes.
    if (inUnits >= fString && inUnits <= fString + fMaxLength) {
        try {
            // The second call sees units outside the string's buffer, so it takes the plain way
            // below and does not come back here.
            std::u16string copy(reinterpret_cast<const char16_t*>(inUnits), size_t(inCount));
            return _AssignUnits(reinterpret_cast<const UniChar*>(copy.data()), inCount);
        } catch (const std::bad_alloc&) {
            vThrowError(VE_MEMORY_FULL);
            return false;
        }
    }
    bool shared = _UsesSharedHeap() && VStringBuffer::GetCount(fString, fMaxLength) >= 2;
    if (shared || inCount > fMaxLength) {
        // The old units are about to be replaced as a whole, so they are not carried over into the
        // new buffer.
        if (!_ReallocBuffer(inCount, false))
            return false;
    }
    std::memcpy(fString, inUnits, size_t(inCount) * sizeof(UniChar));
    fLength = inCount;
    fString[inCount] = 0;
    return true;
}

// The common step behind appending, inserting, removing and replacing. The position counts from 0
// and is clipped to the text. In "abcdef", replacing 3 units at 2 by "XY" gives length 5, moves
// "f" from 5 to 4 and yields "abXYf".
bool VString::_ReplaceUnits(VIndex inPos0, VIndex inRemove, const UniChar* inUnits, VIndex inCount)
{
    if (inPos0 < 0)
        inPos0 = 0;
    if (inPos0 > fLength)
        inPos0 = fLength;
    if (inRemove < 0)
        inRemove = 0;
    // Compared by subtraction, so a very large count such as INT32_MAX means "up to the end"
    // without overflowing a sum.
    if (inRemove > fLength - inPos0)
        inRemove = fLength - inPos0;
    if (inUnits == nullptr || inCount < 0)
        inCount = 0;
    // Leaves before anything is prepared, so a shared buffer is not copied for an edit that
    // changes nothing.
    if (inRemove == 0 && inCount == 0)
        return true;
    // Growing or moving the tail would overwrite or free units that come from this string itself,
    // as when a text is appended to itself; they are taken from a copy instead.
    if (inCount > 0 && inUnits >= fString && inUnits <= fString + fMaxLength) {
        try {
            std::u16string copy(reinterpret_cast<const char16_t*>(inUnits), size_t(inCount));
            return _ReplaceUnits(inPos0, inRemove, reinterpret_cast<const UniChar*>(copy.data()), inCount);
        } catch (const std::bad_alloc&) {
            vThrowError(VE_MEMORY_FULL);
            return false;
        }
    }
    // Summed in 64 bits, because inCount is whatever the caller gave and has not been bounded yet.
    int64_t newLength = int64_t(fLength) - inRemove + inCount;
    if (newLength > kMaxStringLength) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    // After this the buffer is private and still holds the whole old text, also when the new
    // length is shorter; the tail move below relies on both.
    if (!_GrowKeepContent(VIndex(newLength)))
        return false;
    VIndex tail = fLength - inPos0 - inRemove;
    // The tail moves before the new units are written, as they may land on it. The two ranges can
    // overlap, hence memmove.
    std::memmove(fString + inPos0 + inCount, fString + inPos0 + inRemove, size_t(tail) * sizeof(UniChar));
    if (inCount > 0)
        std::memcpy(fString + inPos0, inUnits, size_t(inCount) * sizeof(UniChar));
    fLength = VIndex(newLength);
    fString[fLength] = 0;
    return true;
}

// The argument is the room wanted, not a new length: the present text stays and fLength does not
// change. After filling the buffer the caller calls Validate with the final length. The pointer
// must be fetched again after any call that may change the buffer.
UniChar* VString::GetCPointerForWrite(VIndex inLength)
{
    if (inLength < 0)
        return nullptr;
    if (!_PrepareWriteKeepContent(inLength))
        return nullptr;
    return fString;
}

bool VString::Validate(VIndex inNewLength)
{
    // A length beyond the capacity is refused, as the units there would lie outside the buffer.
    if (inNewLength < 0 || inNewLength > fMaxLength)
        return false;
    if (_UsesSharedHeap() && VStringBuffer::GetCount(fString, fMaxLength) >= 2) {
        // Validating a shared buffer would change the other holders' text.
        if (!_PrepareWriteKeepContent(inNewLength))
            return false;
    }
    fLength = inNewLength;
    fString[fLength] = 0;
    return true;
}

UniChar* VString::RetainBuffer(VIndex& outLength, VIndex& outCapacity) const
{
    outLength = 0;
    outCapacity = 0;
    // An empty text has no share to hand out, so the caller gets null and has nothing to release.
    if (fLength == 0)
        return nullptr;
    // The string is const for its users: its text stays the same and only the place where it is
    // stored changes.
    auto* self = const_cast<VString*>(this);
    if (!_UsesSharedHeap()) {
        // Inline or borrowed text moves to a heap buffer of its own first.
        UniChar* buffer = VStringBuffer::Allocate(fLength);
        if (buffer == nullptr) {
            vThrowError(VE_MEMORY_FULL);
            return nullptr;
        }
        std::memcpy(buffer, fString, size_t(fLength) * sizeof(UniChar));
        buffer[fLength] = 0;
        self->fString = buffer;
        self->fMaxLength = fLength;
        self->fFlags &= ~kFlagBorrowedBuffer;
    }
    // Adds the caller's share to the string's own. The caller has to release it with outCapacity,
    // and while it is held a write to this string goes to a copy.
    VStringBuffer::Retain(fString, fMaxLength);
    outLength = fLength;
    outCapacity = fMaxLength;
    return fString;
}

// Takes over the share the caller holds and does not add one, the counterpart of RetainBuffer. The
// caller must not release it afterwards.
void VString::AdoptSharedBuffer(UniChar* inBuffer, VIndex inLength, VIndex inCapacity)
{
    if (inBuffer == fString && _UsesSharedHeap()) {
        // We already hold a share: the one handed over is surplus.
        VStringBuffer::Release(inBuffer, inCapacity);
        // The length is set because the caller may see the shared units with another length; one
        // that does not fit the buffer is ignored.
        fLength = (inLength >= 0 && inLength <= fMaxLength) ? inLength : fLength;
        return;
    }
    _ResetToInline();
    if (inBuffer == nullptr)
        return;
    if (inCapacity < 0 || inLength < 0 || inLength > inCapacity) {
        assert(!"AdoptSharedBuffer: length outside the buffer");
        VStringBuffer::Release(inBuffer, inCapacity < 0 ? 0 : inCapacity);
        return;
    }
    fString = inBuffer;
    fMaxLength = inCapacity;
    fLength = inLength;
}

void VString::SetBorrowedBuffer(UniChar* inBuffer, VIndex inLength, VIndex inCapacity)
{
    _ResetToInline();
    if (inBuffer == nullptr || inCapacity < 0 || inLength < 0 || inLength > inCapacity)
        return;
    fString = inBuffer;
    fMaxLength = inCapacity;
    fLength = inLength;
    // Set after _ResetToInline, which clears it. The mark keeps the lent buffer from being treated
    // as a counted one and freed. If the text outgrows the capacity it moves to a buffer of its
    // own.
    fFlags |= kFlagBorrowedBuffer;
    // Written even when the length equals the capacity, so the lender must provide one unit more
    // than inCapacity.
    fString[fLength] = 0;
}

UniChar VString::GetUniChar(VIndex inPos) const
{
    // Positions count from 1, as in the other public methods; 0 is returned outside the text.
    return (inPos >= 1 && inPos <= fLength) ? fString[inPos - 1] : 0;
}

void VString::SetUniChar(VIndex inPos, UniChar inChar)
{
    if (inPos < 1 || inPos > fLength)
        return;
    // Gives this string a copy of its own when the buffer is shared, so the other holders do not
    // see the change.
    if (!_PrepareWriteKeepContent(fLength))
        return;
    fString[inPos - 1] = inChar;
}

// ---------------------------------------------------------------------------
// Value class

const VValueInfo* VString::GetValueInfo() const
{
    return &sStringInfo;
}

void VString::Clear()
{
    VValueSingle::Clear();
    // Also gives up a heap or borrowed buffer, unlike _AssignUnits with no units, which keeps a
    // buffer held alone.
    _ResetToInline();
}

bool VString::GetBoolean() const
{
    // The text is read as a whole number: "12" is true, while "0.5" stops at the dot and "true"
    // has no digits, so both are false.
    return GetLong8() != 0;
}

int32_t VString::GetLong() const
{
    int64_t v = ParseLong8(fString, fLength);
    // Out of range values stick at the nearest limit and do not wrap: "3000000000" gives
    // 2147483647.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

int64_t VString::GetLong8() const
{
    return ParseLong8(fString, fLength);
}

double VString::GetReal() const
{
    return ParseReal(fString, fLength);
}

void VString::GetString(VString& outString) const
{
    outString = *this;
}

void VString::FromBoolean(bool inValue)
{
    FromCString(inValue ? "1" : "0");
}

void VString::FromLong(int32_t inValue)
{
    Clear();
    AppendLong(inValue);
}

void VString::FromLong8(int64_t inValue)
{
    Clear();
    AppendLong8(inValue);
}

void VString::FromReal(double inValue)
{
    Clear();
    AppendReal(inValue);
}

void VString::FromString(const VString& inString)
{
    _CopyFrom(inString);
}

void VString::FromValue(const VValueSingle& inValue)
{
    if (&inValue == this)
        return;
    inValue.GetString(*this);
}

void VString::FromValueSameKind(const VValueSingle& inValue)
{
    // The cast is not checked, so the caller must be sure that the value is a VString.
    _CopyFrom(static_cast<const VString&>(inValue));
}

VValueSingle* VString::Clone() const
{
    return new (std::nothrow) VString(*this);
}

CompareResult VString::CompareToSameKind(const VValueSingle& inValue, bool inDiacritical) const
{
    return CompareToString(static_cast<const VString&>(inValue), inDiacritical);
}

// Hashes the raw units, in line with EqualToStringRaw; texts that are equal only to the intl
// manager, or apart from their end markers, may get different hashes.
uint32_t VString::GetHashValue() const { return HashUnits(fString, size_t(fLength > 0 ? fLength : 0)); }

VSize VString::GetSpace(VSize) const
{
    // Must agree with what WriteToPtr stores and with the size that VStringValueInfo works out
    // from the stored length.
    return sizeof(int32_t) + VSize(fLength) * sizeof(UniChar);
}

void* VString::WriteToPtr(void* ioPtr, bool, VSize inMax) const
{
    VSize space = GetSpace();
    // Nothing is written when the value does not fit; an inMax of 0 turns the test off.
    if (ioPtr == nullptr || (inMax != 0 && space > inMax))
        return nullptr;
    auto* bytes = static_cast<uint8_t*>(ioPtr);
    int32_t length = fLength;
    std::memcpy(bytes, &length, sizeof length);
    std::memcpy(bytes + sizeof length, fString, size_t(fLength) * sizeof(UniChar));
    // Points just past the value, so that the next one can be written right behind it.
    return bytes + space;
}

const void* VString::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    if (inPtr == nullptr || (inMax != 0 && inMax < sizeof(int32_t))) {
        Clear();
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    const auto* bytes = static_cast<const uint8_t*>(inPtr);
    int32_t length = 0;
    std::memcpy(&length, bytes, sizeof length);
    // The stored length is not believed until it fits the room. Dividing the room avoids an
    // overflow: with inMax 10 at most 3 units are accepted.
    if (length < 0 || length > kMaxStringLength ||
        (inMax != 0 && VSize(length) > (inMax - sizeof length) / sizeof(UniChar))) {
        Clear();
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    UniChar* units = GetCPointerForWrite(length);
    // The error was already raised while the buffer was being prepared, so it is not raised a
    // second time.
    if (units == nullptr) {
        Clear();
        return nullptr;
    }
    std::memcpy(units, bytes + sizeof length, size_t(length) * sizeof(UniChar));
    (void)Validate(length);
    return bytes + sizeof length + size_t(length) * sizeof(UniChar);
}

VError VString::WriteToStream(VStream* ioStream, uint32_t) const
{
    if (ioStream == nullptr)
        return VE_INVALID_PARAMETER;
    return ioStream->PutString(*this);
}

VError VString::ReadFromStream(VStream* ioStream, uint32_t)
{
    if (ioStream == nullptr)
        return VE_INVALID_PARAMETER;
    return ioStream->GetString(*this);
}

// ---------------------------------------------------------------------------
// Filling and reading out

OVAK_HOT_CODE void VString::FromCString(const char* inUTF8)
{
    if (inUTF8 == nullptr) {
        _AssignUnits(nullptr, 0);
        return;
    }
    FromBlock(inUTF8, std::strlen(inUTF8), VTC_UTF_8);
}

void VString::FromUniCString(const UniChar* inUniCString)
{
    _AssignUnits(inUniCString, UniCStringLength(inUniCString));
}

void VString::FromUniChar(UniChar inChar)
{
    _AssignUnits(&inChar, 1);
}

// Takes one of three ways: UTF-16 bytes are copied as they are, plain ASCII in UTF-8 is widened
// without the converter, and the rest is decoded into a separate text first. On a failed decoding
// or an oversized text the string ends up empty.
OVAK_HOT_CODE bool VString::FromBlock(const void* inBytes, VSize inLength, CharSet inSet)
{
    if (inSet == VTC_UTF_16 && inBytes != nullptr) {
        // An odd last byte is dropped: 7 bytes give 3 units.
        VSize units = inLength / 2;
        if (units > VSize(kMaxStringLength)) {
            vThrowError(VE_MEMORY_FULL);
            _AssignUnits(nullptr, 0);
            return false;
        }
        // Units may be unaligned: they go through the string's own buffer.
        if (inBytes >= fString && inBytes <= fString + fMaxLength) {
            return _AssignUnits(static_cast<const UniChar*>(inBytes), VIndex(units));
        }
        UniChar* dst = nullptr;
        if (units > 0) {
            // Emptied first, so that making room does not carry the old text into a new buffer.
            _AssignUnits(nullptr, 0);
            dst = GetCPointerForWrite(VIndex(units));
            if (dst == nullptr)
                return false;
            std::memcpy(dst, inBytes, units * 2);
        }
        // With no units nothing was prepared above, and this call alone empties the text.
        return Validate(VIndex(units));
    }
    if (inSet == VTC_UTF_8 && inBytes != nullptr && inLength > 0 && inLength <= VSize(kMaxStringLength) &&
        !(inBytes >= fString && inBytes <= fString + fMaxLength)) {
        // Plain ASCII widens straight into the string's buffer.
        const auto* bytes = static_cast<const uint8_t*>(inBytes);
        // Joins the bits of all the bytes, so one test afterwards tells whether any byte has its
        // top bit set and the text is therefore not plain ASCII.
        uint8_t any = 0;
        for (VSize i = 0; i < inLength; ++i)
            any |= bytes[i];
        if (any < 0x80) {
            // A text that fits the room this string holds alone (the room
            // _AssignUnits would write into) widens there at once.
            const VIndex count = VIndex(inLength);
            if (count <= fMaxLength && !(_UsesSharedHeap() && VStringBuffer::GetCount(fString, fMaxLength) >= 2)) {
                // Writing in place is allowed because the test above has ruled out a second holder
                // of the buffer.
                for (VIndex i = 0; i < count; ++i)
                    fString[i] = UniChar(bytes[i]);
                fLength = count;
                fString[count] = 0;
                return true;
            }
            _AssignUnits(nullptr, 0);
            UniChar* dst = GetCPointerForWrite(VIndex(inLength));
            if (dst == nullptr)
                return false;
            for (VSize i = 0; i < inLength; ++i)
                dst[i] = UniChar(bytes[i]);
            return Validate(VIndex(inLength));
        }
    }
    std::u16string units;
    // Decoding goes to a text of its own, so the input may even lie inside this string's buffer.
    if (!VTextConverters::Decode(inSet, inBytes, inLength, units)) {
        _AssignUnits(nullptr, 0);
        return false;
    }
    if (units.size() > size_t(kMaxStringLength)) {
        vThrowError(VE_MEMORY_FULL);
        _AssignUnits(nullptr, 0);
        return false;
    }
    return _AssignUnits(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()));
}

std::string VString::ToStdString() const
{
    std::string out;
    (void)VTextConverters::Encode(VTC_UTF_8, fString, fLength, out);
    return out;
}

std::u16string VString::ToU16String() const
{
    return std::u16string(reinterpret_cast<const char16_t*>(fString), size_t(fLength));
}

bool VString::ToBlock(std::string& outBytes, CharSet inSet, bool inWithTerminator) const
{
    outBytes.clear();
    if (!VTextConverters::Encode(inSet, fString, fLength, outBytes)) {
        // What was encoded before the failure is thrown away, so false goes with an empty result.
        outBytes.clear();
        return false;
    }
    if (inWithTerminator)
        outBytes.append(VTextConverters::GetTerminatorSize(inSet), '\0');
    return true;
}

void VString::GetSubString(VIndex inPos, VIndex inCount, VString& outString) const
{
    if (inPos < 1)
        inPos = 1;
    if (inCount < 0 || inPos > fLength) {
        outString.Clear();
        return;
    }
    // Clipped by subtraction, so a huge count cannot overflow. From "abcdef", position 3 with
    // count 10 is cut to 4 units and gives "cdef".
    if (inCount > fLength - inPos + 1)
        inCount = fLength - inPos + 1;
    if (&outString == this) {
        VString copy;
        GetSubString(inPos, inCount, copy);
        outString = copy;
        return;
    }
    outString._AssignUnits(fString + inPos - 1, inCount);
}

void VString::GetSubStrings(UniChar inSeparator, std::vector<VString>& outParts, bool inKeepEmpty) const
{
    outParts.clear();
    VIndex start = 0;
    try {
        // Goes one step past the last unit, so that the end of the text closes the last piece like
        // a separator. "a;;b" gives "a", "" and "b" with inKeepEmpty and "a" and "b" without; an
        // empty text gives one empty piece when they are kept.
        for (VIndex i = 0; i <= fLength; ++i) {
            if (i < fLength && fString[i] != inSeparator)
                continue;
            if (i > start || inKeepEmpty)
                outParts.emplace_back(fString + start, i - start);
            start = i + 1;
        }
    } catch (const std::bad_alloc&) {
        // A partial list is not handed out when memory runs short.
        outParts.clear();
        vThrowError(VE_MEMORY_FULL);
    }
}

bool VString::GetSubStrings(const VString& inDivider, std::vector<VString>& outParts, bool inKeepEmpty,
                            bool inTrimSpaces, bool inDiacritical) const
{
    outParts.clear();
    if (fLength == 0 || inDivider.IsEmpty())
        return false;
    try {
        VIndex start = 1;
        // The start may be one past the end, after a divider that closes the text: "a;" with
        // inKeepEmpty gives "a" and then an empty piece.
        while (start <= fLength + 1) {
            VIndex at = start <= fLength ? Find(inDivider, start, inDiacritical) : 0;
            const VIndex pieceEnd = at > 0 ? at : fLength + 1;
            VString piece;
            GetSubString(start, pieceEnd - start, piece);
            // Trimmed before the test for emptiness, so a piece of blanks is dropped like an empty
            // one.
            if (inTrimSpaces)
                piece.RemoveWhiteSpaces();
            if (!piece.IsEmpty() || inKeepEmpty)
                outParts.push_back(piece);
            if (at == 0)
                break;
            start = at + inDivider.GetLength();
        }
    } catch (const std::bad_alloc&) {
        outParts.clear();
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    // A text made of dividers alone gives false when empty pieces are not kept.
    return !outParts.empty();
}

// ---------------------------------------------------------------------------
// Editing

VString& VString::AppendString(const VString& inString)
{
    // Appending to an empty string takes a share of the other's heap buffer and copies no units.
    if (fLength == 0 && inString._UsesSharedHeap()) {
        _CopyFrom(inString);
        return *this;
    }
    _ReplaceUnits(fLength, 0, inString.fString, inString.fLength);
    return *this;
}

VString& VString::AppendCString(const char* inUTF8)
{
    if (inUTF8 == nullptr || *inUTF8 == 0)
        return *this;
    VString tail(inUTF8);
    _ReplaceUnits(fLength, 0, tail.fString, tail.fLength);
    return *this;
}

VString& VString::AppendUniChar(UniChar inChar)
{
    _ReplaceUnits(fLength, 0, &inChar, 1);
    return *this;
}

VString& VString::AppendUniChars(const UniChar* inUnits, VIndex inCount)
{
    _ReplaceUnits(fLength, 0, inUnits, inCount);
    return *this;
}

VString& VString::AppendLong(int32_t inValue)
{
    return AppendLong8(inValue);
}

VString& VString::AppendLong8(int64_t inValue)
{
    char buf[24];
    // The longest result, -9223372036854775808, has 20 characters, so the conversion cannot run
    // out of room and its error code needs no test.
    auto res = std::to_chars(buf, buf + sizeof buf, inValue);
    UniChar units[24];
    VIndex n = VIndex(res.ptr - buf);
    for (VIndex i = 0; i < n; ++i)
        units[i] = UniChar(buf[i]);
    _ReplaceUnits(fLength, 0, units, n);
    return *this;
}

VString& VString::AppendReal(double inValue)
{
    char buf[40];
    FormatReal(inValue, buf);
    UniChar units[40];
    VIndex n = 0;
    for (; buf[n] != 0; ++n)
        units[n] = UniChar(uint8_t(buf[n]));
    _ReplaceUnits(fLength, 0, units, n);
    return *this;
}

void VString::Insert(const VString& inString, VIndex inPos)
{
    // Turns the position from 1-based to 0-based. The clipping in _ReplaceUnits makes position 0
    // insert at the front and one past the end append.
    _ReplaceUnits(inPos - 1, 0, inString.fString, inString.fLength);
}

void VString::Insert(UniChar inChar, VIndex inPos)
{
    _ReplaceUnits(inPos - 1, 0, &inChar, 1);
}

void VString::Remove(VIndex inPos, VIndex inCount)
{
    if (inPos < 1 || inPos > fLength || inCount <= 0)
        return;
    _ReplaceUnits(inPos - 1, inCount, nullptr, 0);
}

void VString::Truncate(VIndex inLength)
{
    if (inLength < 0)
        inLength = 0;
    // Only shortens: a length at or beyond the present one leaves the text and its buffer alone.
    if (inLength >= fLength)
        return;
    _ReplaceUnits(inLength, fLength - inLength, nullptr, 0);
}

void VString::Replace(const VString& inNew, VIndex inPos, VIndex inCount)
{
    if (inPos < 1)
        inPos = 1;
    _ReplaceUnits(inPos - 1, inCount, inNew.fString, inNew.fLength);
}

void VString::ExchangeAll(const VString& inFrom, const VString& inTo, bool inDiacritical)
{
    if (inFrom.IsEmpty() || fLength == 0)
        return;
    VString from(inFrom);   // either argument may be this very string
    VString to(inTo);
    VIntlMgr* mgr = inDiacritical ? nullptr : IntlMgr();
    VIndex start = 0;
    while (start < fLength) {
        // A match found by the intl manager may be longer or shorter than the pattern, so its real
        // length comes back here and decides how much is replaced.
        VIndex matchLength = from.fLength;
        VIndex found = -1;
        if (mgr != nullptr) {
            found = mgr->FindString(fString, fLength, start, from.fString, from.fLength, false, &matchLength);
        } else {
            VIndex pos = Find(from, start + 1, true);
            // Find counts from 1 and gives 0 for no match, while this loop counts from 0 and
            // expects a negative number.
            found = pos - 1;
        }
        // An empty match is treated as the end, since with an empty replacement the loop would
        // otherwise stand still.
        if (found < 0 || matchLength <= 0)
            return;
        if (!_ReplaceUnits(found, matchLength, to.fString, to.fLength))
            return;
        // Goes on behind the inserted text, so it is not searched again: replacing "a" by "aa" in
        // "aba" gives "aabaa" and ends.
        start = found + to.fLength;
    }
}

void VString::ExchangeAll(UniChar inFrom, UniChar inTo)
{
    for (VIndex i = 0; i < fLength; ++i) {
        if (fString[i] != inFrom)
            continue;
        // Asked for only at a hit, so a text without inFrom keeps sharing its buffer. After the
        // first hit the buffer is private and the call costs little.
        if (!_PrepareWriteKeepContent(fLength))
            return;
        fString[i] = inTo;
    }
}

void VString::Exchange(const VString& inFind, const VString& inInsert, VIndex inPos, VIndex inMaxCount,
                       bool inDiacritical, const VIntlMgr* inCollator)
{
    if (inFind.IsEmpty() || fLength == 0 || inMaxCount <= 0)
        return;
    if (inPos < 1)
        inPos = 1;
    const VString find(inFind);   // either argument may be this very string
    const VString insert(inInsert);
    // The caller's collator comes before the default one. With inDiacritical, or when neither
    // exists, mgr is null and units are compared exactly.
    const VIntlMgr* mgr = inDiacritical ? nullptr : (inCollator != nullptr ? inCollator : IntlMgr());
    VIndex start = inPos - 1;
    for (VIndex done = 0; done < inMaxCount && start < fLength; ++done) {
        VIndex matchLength = find.fLength;
        VIndex found = -1;
        if (mgr != nullptr) {
            found = mgr->FindString(fString, fLength, start, find.fString, find.fLength, false, &matchLength);
        } else {
            found = Find(find, start + 1, true) - 1;
        }
        if (found < 0 || matchLength <= 0)
            return;
        if (!_ReplaceUnits(found, matchLength, insert.fString, insert.fLength))
            return;
        // The next search starts behind the inserted text, and each pass counts as one of the
        // inMaxCount replacements.
        start = found + insert.fLength;
    }
}

void VString::Format(const VValueBag* inBag, bool inRemoveUnknown)
{
    if (fLength == 0)
        return;
    // The result is built aside and this text stays unchanged while it is scanned. Values put in
    // are therefore not scanned themselves, so braces inside a value stay as they are.
    VString out;
    VIndex copied = 0;   // units of this text already in out
    VIndex i = 0;
    while (i < fLength) {
        if (fString[i] != u'{') {
            ++i;
            continue;
        }
        VIndex end = i + 1;
        while (end < fLength && IsPlaceholderNameChar(fString[end]))
            ++end;
        // Covers "{}", a name with another character in it and a brace that is not closed. Only
        // this one brace is passed over, so a placeholder that begins inside is still found.
        if (end == i + 1 || end >= fLength || fString[end] != u'}') {
            ++i;   // not a placeholder: the brace stays and scanning goes on
            continue;
        }
        // "{{name}}" is an escaped placeholder: kept whole.
        if (i > 0 && fString[i - 1] == u'{' && end + 1 < fLength && fString[end + 1] == u'}') {
            // Here i is at the second brace, so end + 2 lies behind both closing ones. Nothing is
            // copied yet: the text goes out together with the next piece, double braces included.
            i = end + 2;
            continue;
        }
        VString value;
        bool known = false;
        if (inBag != nullptr) {
            const std::string name = VString(fString + i + 1, end - i - 1).ToStdString();
            known = inBag->GetString(VValueBag::StKey(name.c_str()), value);
        }
        // An unknown name stays in the text with its braces unless the caller wants unknown ones
        // removed.
        if (!known && !inRemoveUnknown) {
            i = end + 1;
            continue;
        }
        // In "Hi {name}!" the brace is at 3 and end at 8: "Hi " is copied, then the value, and
        // copied becomes 9, so that "!" follows after the loop.
        out.AppendUniChars(fString + copied, i - copied);
        out.AppendString(value);
        i = end + 1;
        copied = i;
    }
    // Still 0 means that nothing was replaced, since a replacement moves it past at least a brace,
    // a name and a brace. The text then keeps its buffer.
    if (copied == 0)
        return;
    out.AppendUniChars(fString + copied, fLength - copied);
    FromString(out);
}

void VString::RemoveWhiteSpaces(bool inLeading, bool inTrailing, VIndex* outLeadingRemoved, VIndex* outTrailingRemoved,
                                const VIntlMgr* inCollator, bool inSpacesOnly)
{
    VIndex first = 0;
    if (inLeading)
        while (first < fLength && IsWhiteSpace(fString[first], inSpacesOnly))
            ++first;
    // Stops at first, so blanks are not counted twice: three spaces alone give 3 leading and 0
    // trailing.
    VIndex last = fLength;
    if (inTrailing)
        while (last > first && IsWhiteSpace(fString[last - 1], inSpacesOnly))
            --last;
    if (outLeadingRemoved != nullptr)
        *outLeadingRemoved = first;
    if (outTrailingRemoved != nullptr)
        *outTrailingRemoved = fLength - last;
    // The counts are already set at this point, so the caller gets zeros here, and a shared buffer
    // is not copied for nothing.
    if (first == 0 && last == fLength)
        return;
    // The end is cut first because first, counted from the start, is still right afterwards; last
    // would not be if the front went first.
    Truncate(last);
    _ReplaceUnits(0, first, nullptr, 0);
}

void VString::ToLowerCase()
{
    // Without an intl manager the text is left as it is.
    if (VIntlMgr* mgr = IntlMgr())
        mgr->ToLowerCase(*this);
}

void VString::ToUpperCase()
{
    if (VIntlMgr* mgr = IntlMgr())
        mgr->ToUpperCase(*this);
}

void VString::TrimeSpaces()
{
    VIndex first = 0;
    while (first < fLength && u_isUWhiteSpace(fString[first]))
        ++first;
    VIndex last = fLength;
    while (last > first && u_isUWhiteSpace(fString[last - 1]))
        --last;
    // An unchanged text returns before any edit and keeps sharing its buffer.
    if (first == 0 && last == fLength)
        return;
    Truncate(last);
    _ReplaceUnits(0, first, nullptr, 0);
}

void VString::ConvertCarriageReturns(ECarriageReturnMode inMode)
{
    if (inMode == eCRM_NONE || fLength == 0)
        return;
    // A line feed is the default, so it is what a mode other than eCRM_CR and eCRM_CRLF gets once
    // eCRM_NONE has returned.
    UniChar eol[2] = {'\n', 0};
    VIndex eolLength = 1;
    if (inMode == eCRM_CR) {
        eol[0] = '\r';
    } else if (inMode == eCRM_CRLF) {
        eol[0] = '\r';
        eol[1] = '\n';
        eolLength = 2;
    }
    std::u16string out;
    try {
        out.reserve(size_t(fLength));
        for (VIndex i = 0; i < fLength; ++i) {
            UniChar c = fString[i];
            if (c != '\r' && c != '\n') {
                out.push_back(char16_t(c));
                continue;
            }
            // A carriage return followed by a line feed is one line end, so the second unit is
            // skipped; without this "a\r\nb" would become two lines too many apart.
            if (c == '\r' && i + 1 < fLength && fString[i + 1] == '\n')
                ++i;
            out.append(reinterpret_cast<const char16_t*>(eol), size_t(eolLength));
        }
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
        return;
    }
    // Writing two units for each line end can nearly double the text, so the limit is tested
    // again.
    if (out.size() > size_t(kMaxStringLength)) {
        vThrowError(VE_MEMORY_FULL);
        return;
    }
    // A text that already has the wanted line ends is not assigned again and keeps its buffer.
    if (SameUnits(fString, fLength, reinterpret_cast<const UniChar*>(out.data()), VIndex(out.size())))
        return;
    _AssignUnits(reinterpret_cast<const UniChar*>(out.data()), VIndex(out.size()));
}

// ---------------------------------------------------------------------------
// Searching and comparing

VIndex VString::Find(const VString& inPattern, VIndex inStart, bool inDiacritical) const
{
    if (inStart < 1)
        inStart = 1;
    // Tested before the pattern is looked at, so in an empty text even the empty pattern gives 0.
    if (fLength == 0 || inStart > fLength)
        return 0;
    // The stripped pattern has no end marker left, so this happens once at most. A pattern of
    // markers alone becomes empty and is found at inStart.
    if (!inDiacritical && HasEndMarker(inPattern))
        return Find(WithoutEndMarkers(inPattern), inStart, false);
    // The empty text is found where the search starts.
    if (inPattern.IsEmpty())
        return inStart;
    if (inDiacritical) {
        VIndex m = inPattern.fLength;
        for (VIndex i = inStart - 1; i + m <= fLength; ++i)
            if (std::memcmp(fString + i, inPattern.fString, size_t(m) * sizeof(UniChar)) == 0)
                return i + 1;
        return 0;
    }
    VIntlMgr* mgr = IntlMgr();
    // With no intl manager the search falls back to comparing units exactly; the other tests below
    // do the same.
    if (mgr == nullptr)
        return Find(inPattern, inStart, true);
    VIndex found = mgr->FindString(fString, fLength, inStart - 1, inPattern.fString, inPattern.fLength, false);
    // The manager counts from 0 with a negative number for no match; callers expect positions from
    // 1 and 0 for none.
    return found < 0 ? 0 : found + 1;
}

VIndex VString::FindUniChar(UniChar inChar, VIndex inStart) const
{
    if (inStart < 1)
        inStart = 1;
    for (VIndex i = inStart - 1; i < fLength; ++i)
        if (fString[i] == inChar)
            return i + 1;
    return 0;
}

VIndex VString::FindLast(UniChar inChar) const
{
    for (VIndex i = fLength; i > 0; --i)
        if (fString[i - 1] == inChar)
            return i;
    return 0;
}

bool VString::BeginsWith(const VString& inPrefix, bool inDiacritical) const
{
    if (!inDiacritical && HasEndMarker(inPrefix))
        return BeginsWith(WithoutEndMarkers(inPrefix), false);
    if (inPrefix.IsEmpty())
        return true;
    if (inDiacritical)
        return inPrefix.fLength <= fLength &&
               std::memcmp(fString, inPrefix.fString, size_t(inPrefix.fLength) * sizeof(UniChar)) == 0;
    // The same number of units is compared on both sides, so a prefix longer than the text cannot
    // match, whatever the collation might say.
    if (inPrefix.fLength > fLength)
        return false;
    VIntlMgr* mgr = IntlMgr();
    if (mgr == nullptr)
        return BeginsWith(inPrefix, true);
    return mgr->EqualString(fString, inPrefix.fLength, inPrefix.fString, inPrefix.fLength, false);
}

bool VString::EndsWith(const VString& inSuffix, bool inDiacritical) const
{
    if (!inDiacritical && HasEndMarker(inSuffix))
        return EndsWith(WithoutEndMarkers(inSuffix), false);
    if (inSuffix.IsEmpty())
        return true;
    if (inSuffix.fLength > fLength)
        return false;
    // Computed after the length test, so the pointer cannot fall before the start of the text.
    const UniChar* tail = fString + fLength - inSuffix.fLength;
    if (inDiacritical)
        return std::memcmp(tail, inSuffix.fString, size_t(inSuffix.fLength) * sizeof(UniChar)) == 0;
    VIntlMgr* mgr = IntlMgr();
    if (mgr == nullptr)
        return EndsWith(inSuffix, true);
    return mgr->EqualString(tail, inSuffix.fLength, inSuffix.fString, inSuffix.fLength, false);
}

bool VString::EqualToString(const VString& inOther, bool inDiacritical) const
{
    const UniChar* a = fString;
    VIndex lengthA = fLength;
    const UniChar* b = inOther.fString;
    VIndex lengthB = inOther.fLength;
    // Markers are passed over in both modes, exact comparison included; EqualToStringRaw is the
    // one that counts them.
    SkipEndMarkers(a, lengthA);
    SkipEndMarkers(b, lengthB);
    // The same start address means a common buffer, where comparing lengths and units settles the
    // matter without the manager.
    if (inDiacritical || a == b)
        return SameUnits(a, lengthA, b, lengthB);
    VIntlMgr* mgr = IntlMgr();
    if (mgr == nullptr)
        return SameUnits(a, lengthA, b, lengthB);
    return mgr->EqualString(a, lengthA, b, lengthB, false);
}

bool VString::EqualToStringRaw(const VString& inOther) const
{
    return SameUnits(fString, fLength, inOther.fString, inOther.fLength);
}

CompareResult VString::CompareToString(const VString& inOther, bool inDiacritical) const
{
    const UniChar* a = fString;
    VIndex lengthA = fLength;
    const UniChar* b = inOther.fString;
    VIndex lengthB = inOther.fLength;
    SkipEndMarkers(a, lengthA);
    SkipEndMarkers(b, lengthB);
    VIntlMgr* mgr = IntlMgr();
    // The exact mode also goes to the manager here, unlike in EqualToString; the order by unit
    // value serves only when there is none.
    if (mgr == nullptr)
        return CompareUnits(a, lengthA, b, lengthB);
    return mgr->CompareString(a, lengthA, b, lengthB, inDiacritical);
}

bool VString::EqualToUSASCIICString(const char* inASCII) const
{
    if (inASCII == nullptr)
        return fLength == 0;
    VIndex i = 0;
    for (; inASCII[i] != 0; ++i) {
        const auto byte = uint8_t(inASCII[i]);
        // The length test comes before the unit is read. A byte above 127 never matches, not even
        // a unit with the same value, as it is not ASCII.
        if (i >= fLength || byte > 127 || fString[i] != UniChar(byte))
            return false;
    }
    // The whole text must be used up: "abc" against the text "abcd" stops with i at 3 while
    // fLength is 4.
    return i == fLength;
}

bool VString::EqualToString_Like(const VString& inPattern, bool inDiacritical) const
{
    VWildcardOptions options;
    options.fDiacritical = inDiacritical;
    return MatchWildcard(*this, inPattern, options);
}

CompareResult VString::CompareToString_Like(const VString& inPattern, bool inDiacritical) const
{
    // FindUniChar gives 0 for none, and a pattern without a wildcard is compared like an ordinary
    // text.
    const VIndex wildcard = inPattern.FindUniChar(kWildcardChar);
    if (wildcard == 0)
        return CompareToString(inPattern, inDiacritical);
    if (EqualToString_Like(inPattern, inDiacritical))
        return CR_EQUAL;
    // The units before the first wildcard order the text; past them a text
    // that does not match sorts before the pattern.
    const VIndex head = wildcard - 1;
    VString text;
    GetSubString(1, head < fLength ? head : fLength, text);
    VString prefix;
    inPattern.GetSubString(1, head, prefix);
    const CompareResult order = text.CompareToString(prefix, inDiacritical);
    // For a pattern of "ab", a wildcard and "x", head is 2: the text "abc" has an equal head but
    // does not match, so it counts as smaller. When the heads differ, their order decides.
    return order != CR_EQUAL ? order : CR_SMALLER;
}

bool VString::operator==(const UniChar* inUniCString) const
{
    // Compares as EqualToString does without inDiacritical, so end markers do not count; a null
    // pointer stands for the empty text.
    return EqualToString(VString(inUniCString), false);
}

}  // namespace ovak
