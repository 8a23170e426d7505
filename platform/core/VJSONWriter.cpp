// The JSON text writer and the array writer. The text is written straight
// into a buffer laid out as a string's shared buffer, which the result
// string then takes over, so a long text is never copied.
#include "platform/core/VJSONWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/core/VError.h"
#include "platform/core/detail/VJSONDetail.h"

namespace ovak {

namespace detail {

// The text being written. Up to a few megabytes it goes into a chain of
// small blocks, which the heap hands out again warm from text to text, and
// is copied once into a buffer of its exact size at the end; a longer text
// moves into one block that grows in place and becomes the string's buffer
// as it stands.
class JSONTextOut : public JSONUnitRoom<JSONTextOut> {
public:
    using Unit = UniChar;
    JSONTextOut() = default;
    JSONTextOut(const JSONTextOut&) = delete;
    JSONTextOut& operator=(const JSONTextOut&) = delete;
    ~JSONTextOut()
    {
        for (const Block& b : fFull)
            std::free(b.fUnits);
        std::free(fData);
    }

    size_t Size() const { return fFullSize + fSize; }

    void Append(const UniChar* inUnits, size_t inCount)
    {
        UniChar* out = Room(inCount);
        // Most runs are a few units: a loop beats a call.
        if (inCount <= 16) {
            for (size_t i = 0; i < inCount; ++i)
                out[i] = inUnits[i];
        } else {
            std::memcpy(out, inUnits, inCount * sizeof(UniChar));
        }
        fSize += inCount;
    }
    void Append(const VString& inText) { Append(inText.GetCPointer(), size_t(inText.GetLength())); }
    void AppendASCII(const char* inText, size_t inCount)
    {
        UniChar* out = Room(inCount);
        for (size_t i = 0; i < inCount; ++i)
            out[i] = UniChar(uint8_t(inText[i]));
        fSize += inCount;
    }
    // What the writer asks of either output (JSONBytesOut has the same):
    // room for units it then counts as added, ASCII characters, and any
    // text (indentation, what an implementation wrote).
    void PushASCII(char inChar) { Push(UniChar(uint8_t(inChar))); }
    void AppendText(const VString& inText) { Append(inText); }

    void CopyTo(std::vector<UniChar>& ioUnits) const
    {
        for (const Block& b : fFull)
            ioUnits.insert(ioUnits.end(), b.fUnits, b.fUnits + b.fSize);
        ioUnits.insert(ioUnits.end(), fData, fData + fSize);
    }

    // The text into the string; false when it is longer than a string can be.
    bool MoveInto(VString& outText)
    {
        const size_t total = Size();
        if (total > size_t(kMaxLength))
            return false;
        const VIndex length = VIndex(total);
        if (length <= VString::kInlineCapacity) {
            outText = VString(fData, length);
            return true;
        }
        if (!fFull.empty()) {
            UniChar* buffer = VStringBuffer::Allocate(length);
            if (buffer == nullptr)
                return false;
            UniChar* to = buffer;
            for (const Block& b : fFull) {
                std::memcpy(to, b.fUnits, b.fSize * sizeof(UniChar));
                to += b.fSize;
            }
            std::memcpy(to, fData, fSize * sizeof(UniChar));
            outText.AdoptSharedBuffer(buffer, length, length);
            return true;
        }
        // One block: shrunk to the text, with its terminator and count word.
        const size_t bytes = ((total + 2) & ~size_t(1)) * sizeof(UniChar) + sizeof(int32_t);
        if (void* fitted = std::realloc(fData, bytes))
            fData = static_cast<UniChar*>(fitted);
        else
            return false;
        fData[length] = 0;
        new (VStringBuffer::CountOf(fData, length)) int32_t(1);
        outText.AdoptSharedBuffer(fData, length, length);
        fData = nullptr;
        fSize = fCapacity = 0;
        return true;
    }

private:
    friend class JSONUnitRoom<JSONTextOut>;

    struct Block {
        UniChar* fUnits;
        size_t fSize;
    };

    // The longest text a string holds.
    static constexpr VIndex kMaxLength = 0x3FFFFFF0;
    // Units of the first block, of the blocks after it, and of the whole
    // chain before the text moves into one growing block.
    static constexpr size_t kFirstBlock = 256;
    static constexpr size_t kBlock = 32 * 1024;
    static constexpr size_t kChainLimit = 4 * 1024 * 1024;

    void Grow(size_t inCount)
    {
        if (!fGrowing && Size() + inCount <= kChainLimit) {
            // The next block of the chain.
            const size_t units = std::max(fData == nullptr ? kFirstBlock : kBlock, inCount);
            auto* block = static_cast<UniChar*>(std::malloc(units * sizeof(UniChar)));
            if (block == nullptr)
                throw std::bad_alloc();
            if (fData != nullptr) {
                try {
                    fFull.push_back({fData, fSize});
                } catch (...) {
                    std::free(block);
                    throw;
                }
                fFullSize += fSize;
            }
            fData = block;
            fSize = 0;
            fCapacity = units;
            return;
        }
        if (!fGrowing) {
            // The chain moves into one block, fresh, which asks for huge
            // pages before it is touched: faulting a long text in page by
            // page costs more than writing it.
            const size_t total = Size();
            const size_t units = std::max(4 * total, total + inCount);
            const size_t bytes = (units + 4) * sizeof(UniChar);
            auto* block = static_cast<UniChar*>(std::malloc(bytes));
            if (block == nullptr)
                throw std::bad_alloc();
            AdviseHugePages(block, bytes);
            UniChar* to = block;
            for (const Block& b : fFull) {
                std::memcpy(to, b.fUnits, b.fSize * sizeof(UniChar));
                to += b.fSize;
                std::free(b.fUnits);
            }
            fFull.clear();
            std::memcpy(to, fData, fSize * sizeof(UniChar));
            std::free(fData);
            fData = block;
            fSize = total;
            fFullSize = 0;
            fCapacity = units;
            fGrowing = true;
            return;
        }
        // The growing block doubles, in place where it can (room is kept
        // for the terminator and the count word that the string adds).
        const size_t units = std::max(2 * fCapacity, fSize + inCount);
        const size_t bytes = (units + 4) * sizeof(UniChar);
        auto* grown = static_cast<UniChar*>(std::realloc(fData, bytes));
        if (grown == nullptr)
            throw std::bad_alloc();
        AdviseHugePages(grown, bytes);
        fData = grown;
        fCapacity = units;
    }

    // Over the whole block, so that it stays one mapping that can grow in place.
    static void AdviseHugePages(void* inBlock, size_t inBytes)
    {
        const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
        const uintptr_t from = reinterpret_cast<uintptr_t>(inBlock) & ~(page - 1);
        const uintptr_t to = (reinterpret_cast<uintptr_t>(inBlock) + inBytes + page - 1) & ~(page - 1);
        (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }

    // fData is the block being written.
    std::vector<Block> fFull;   // the blocks before it, in order
    size_t fFullSize = 0;
    bool fGrowing = false;
};

// The text being written as UTF-8 bytes: into a chain of blocks, which the
// heap hands out again warm from text to text, copied once into the
// caller's string at the end (a string that grew by doubling would clear
// and copy its bytes at every step, and fault in fresh pages each time).
class JSONBytesOut {
public:
    using Unit = char;
    explicit JSONBytesOut(std::string& ioBytes) : fBytes(ioBytes) { fBytes.clear(); }
    JSONBytesOut(const JSONBytesOut&) = delete;
    JSONBytesOut& operator=(const JSONBytesOut&) = delete;
    ~JSONBytesOut()
    {
        for (const Block& b : fFull)
            std::free(b.fBytes);
        std::free(fData);
    }

    char* Room(size_t inCount)
    {
        if (fCapacity - fSize < inCount)
            Grow(inCount);
        return fData + fSize;
    }
    void Added(size_t inCount) { fSize += inCount; }
    void PushASCII(char inChar) { *Room(1) = inChar, ++fSize; }
    void AppendASCII(const char* inText, size_t inCount)
    {
        char* out = Room(inCount);
        for (size_t i = 0; i < inCount; ++i)
            out[i] = inText[i];
        fSize += inCount;
    }
    // As the string's own conversion gives it, so that these bytes are
    // those of the UTF-16 text.
    void AppendText(const VString& inText)
    {
        const std::string bytes = inText.ToStdString();
        std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
        fSize += bytes.size();
    }
    // The bytes into the caller's string.
    void Finish()
    {
        fBytes.reserve(fFullSize + fSize);
        for (const Block& b : fFull)
            fBytes.append(b.fBytes, b.fSize);
        fBytes.append(fData, fSize);
    }

private:
    struct Block {
        char* fBytes;
        size_t fSize;
    };
    static constexpr size_t kFirstBlock = 512;
    static constexpr size_t kBlock = 64 * 1024;

    void Grow(size_t inCount)
    {
        const size_t bytes = std::max(fData == nullptr ? kFirstBlock : kBlock, inCount);
        auto* block = static_cast<char*>(std::malloc(bytes));
        if (block == nullptr)
            throw std::bad_alloc();
        if (fData != nullptr) {
            try {
                fFull.push_back({fData, fSize});
            } catch (...) {
                std::free(block);
                throw;
            }
            fFullSize += fSize;
        }
        fData = block;
        fSize = 0;
        fCapacity = bytes;
    }

    std::string& fBytes;
    char* fData = nullptr;   // the block being written
    size_t fSize = 0;
    size_t fCapacity = 0;
    std::vector<Block> fFull;   // the blocks before it, in order
    size_t fFullSize = 0;
};

}   // namespace detail

namespace {

using detail::JSONBytesOut;
using detail::JSONTextOut;

// The shortest text that reads back as the same double; "null" for NaN and
// infinities, which JSON cannot carry.
template <class Out>
void AppendNumber(double inNumber, Out& ioOut)
{
    if (!std::isfinite(inNumber)) {
        ioOut.AppendASCII("null", 4);
        return;
    }
    // Whole numbers below 10^15 are written from their integer, as the
    // shortest form gives them: all their digits, unless trailing zeros
    // make the exponent form shorter (1e+05), which the general path writes.
    const double magnitude = std::fabs(inNumber);
    if (magnitude < 1e15 && magnitude == std::floor(magnitude) && !(inNumber == 0 && std::signbit(inNumber))) {
        uint64_t n = uint64_t(magnitude);
        char digits[24];
        char* end = digits + sizeof digits;
        char* p = end;
        do {
            *--p = char('0' + n % 10);
            n /= 10;
        } while (n != 0);
        size_t zeros = 0;
        while (end - zeros - 1 > p && end[-1 - ptrdiff_t(zeros)] == '0')
            ++zeros;
        const size_t significant = size_t(end - p) - zeros;
        // The exponent form has the significant digits, a point when there
        // are two or more, then "e+" and at least two exponent digits.
        if (zeros == 0 || size_t(end - p) <= significant + (significant > 1 ? 1 : 0) + 4) {
            if (inNumber < 0)
                *--p = '-';
            ioOut.AppendASCII(p, size_t(end - p));
            return;
        }
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, inNumber);
    ioOut.AppendASCII(buf, size_t(r.ptr - buf));
}

bool IsHighSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// What a string literal does with each ASCII unit under the options: keeps
// it, writes it as a backslash and a letter, or as a \u escape.
enum : uint8_t { kAsIs = 0, kLetterEscape = 1, kHexEscape = 2 };
struct ASCIIEscapes {
    uint8_t fAction[128] = {};
    char fLetter[128] = {};
};

constexpr ASCIIEscapes MakeEscapes(uint32_t inOptions)
{
    ASCIIEscapes table;
    for (int c = 0; c < 128; ++c) {
        bool asIs = c >= 0x20 && c != '"' && c != '\\';
        if (c == '/' && (inOptions & kJSONWriter_EscapeSlash) != 0)
            asIs = false;
        if (c == 0x7F && (inOptions & kJSONWriter_EscapeControls) != 0)
            asIs = false;
        if (asIs)
            continue;
        table.fAction[c] = kHexEscape;
        for (size_t k = 0; c != 0 && k < detail::kJSONEscapeCount; ++k) {
            if (detail::kJSONEscapedUnits[k] == c) {
                table.fAction[c] = kLetterEscape;
                table.fLetter[c] = detail::kJSONEscapeLetters[k];
            }
        }
    }
    return table;
}

static_assert((kJSONWriter_EscapeControls | kJSONWriter_EscapeSlash) == 3, "one table per option set");
constexpr ASCIIEscapes kEscapes[4] = {MakeEscapes(0), MakeEscapes(1), MakeEscapes(2), MakeEscapes(3)};

// Appends inText as a JSON string literal. The text is written a chunk at
// a time straight into room the output makes for the longest form a chunk
// can take (six units or bytes a unit, as "\u2028"), so that a unit costs a
// table look-up and a store.
template <class Out>
void AppendString(const UniChar* inText, VIndex inLength, uint32_t inOptions, Out& ioOut)
{
    using Unit = typename Out::Unit;
    static const char kHex[] = "0123456789ABCDEF";
    constexpr size_t kChunk = 256, kLongest = 6;
    const ASCIIEscapes& escapes = kEscapes[inOptions & (kJSONWriter_EscapeControls | kJSONWriter_EscapeSlash)];
    const bool escapeSeparators = (inOptions & kJSONWriter_EscapeControls) != 0;
    const size_t count = inLength > 0 ? size_t(inLength) : 0;
    size_t i = 0;
    size_t chunkEnd = std::min(count, kChunk);
    Unit* out = ioOut.Room(2 + kLongest * chunkEnd);
    Unit* p = out;
    auto hexEscape = [&p](UniChar c) {
        p[0] = '\\';
        p[1] = 'u';
        p[2] = Unit(kHex[(c >> 12) & 0xF]);
        p[3] = Unit(kHex[(c >> 8) & 0xF]);
        p[4] = Unit(kHex[(c >> 4) & 0xF]);
        p[5] = Unit(kHex[c & 0xF]);
        p += 6;
    };
    *p++ = '"';
    for (;;) {
        while (i < chunkEnd) {
            const UniChar c = inText[i++];
            if (c < 0x80) {
                const uint8_t action = escapes.fAction[c];
                if (action == kAsIs) {
                    *p++ = Unit(c);
                } else if (action == kLetterEscape) {
                    p[0] = '\\';
                    p[1] = Unit(escapes.fLetter[c]);
                    p += 2;
                } else {
                    hexEscape(c);
                }
                continue;
            }
            UniChar unit = c;
            if (c >= 0xD800 && c <= 0xDFFF) {
                if (IsHighSurrogate(c) && i < count && IsLowSurrogate(inText[i])) {
                    const UniChar low = inText[i++];
                    if constexpr (sizeof(Unit) == 1) {
                        const uint32_t code = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
                        p[0] = Unit(0xF0 | (code >> 18));
                        p[1] = Unit(0x80 | ((code >> 12) & 0x3F));
                        p[2] = Unit(0x80 | ((code >> 6) & 0x3F));
                        p[3] = Unit(0x80 | (code & 0x3F));
                        p += 4;
                    } else {
                        p[0] = c;
                        p[1] = low;
                        p += 2;
                    }
                    continue;
                }
                // A lone surrogate, which no reader accepts.
                unit = 0xFFFD;
            } else if (escapeSeparators && (c == 0x2028 || c == 0x2029)) {
                hexEscape(c);
                continue;
            }
            if constexpr (sizeof(Unit) == 1) {
                if (unit < 0x800) {
                    p[0] = Unit(0xC0 | (unit >> 6));
                    p[1] = Unit(0x80 | (unit & 0x3F));
                    p += 2;
                } else {
                    p[0] = Unit(0xE0 | (unit >> 12));
                    p[1] = Unit(0x80 | ((unit >> 6) & 0x3F));
                    p[2] = Unit(0x80 | (unit & 0x3F));
                    p += 3;
                }
            } else {
                *p++ = unit;
            }
        }
        if (i >= count)
            break;
        // The next chunk (a pair may have taken the first unit of it).
        ioOut.Added(size_t(p - out));
        chunkEnd = std::min(count, i + kChunk);
        out = ioOut.Room(1 + kLongest * (chunkEnd - i));
        p = out;
    }
    *p++ = '"';
    ioOut.Added(size_t(p - out));
}

// Keeps the open-container list in step with the recursion.
struct StOpenNode {
    std::vector<const void*>& fOpen;
    ~StOpenNode() { fOpen.pop_back(); }
};

}   // namespace

// ---------------------------------------------------------------------------
// VJSONWriter

VJSONWriter::VJSONWriter(uint32_t inOptions) : fOptions(inOptions), fIndent("\t"), fLineEnd("\n") {}

VJSONWriter::~VJSONWriter() = default;

void VJSONWriter::AppendJSONString(const UniChar* inText, VIndex inLength, uint32_t inOptions,
                                   std::vector<UniChar>& ioOut)
{
    JSONTextOut text;
    AppendString(inText, inLength, inOptions, text);
    text.CopyTo(ioOut);
}

template <class Out>
void VJSONWriter::_AppendIndent(Out& ioOut) const
{
    if ((fOptions & kJSONWriter_Pretty) == 0)
        return;
    ioOut.AppendText(fLineEnd);
    for (int i = 0; i < fLevel; ++i)
        ioOut.AppendText(fIndent);
}

void VJSONWriter::GetIndentString(VString& outText) const
{
    JSONTextOut text;
    _AppendIndent(text);
    if (!text.MoveInto(outText))
        outText.Clear();
}

VError VJSONWriter::_Enter(const void* inNode)
{
    if (std::find(fOpen.begin(), fOpen.end(), inNode) != fOpen.end())
        return vThrowError(VE_INVALID_PARAMETER, VString("JSON structure contains itself"));
    if (fOpen.size() >= size_t(detail::kJSONMaxDepth))
        return vThrowError(VE_INVALID_PARAMETER, VString("JSON structure nested too deeply"));
    fOpen.push_back(inNode);
    return VE_OK;
}

template <class Out>
VError VJSONWriter::_WriteValue(const VJSONValue& inValue, Out& ioOut)
{
    switch (inValue.GetType()) {
        case JSON_null:
        case JSON_undefined:
            ioOut.AppendASCII("null", 4);
            return VE_OK;
        case JSON_true:
            ioOut.AppendASCII("true", 4);
            return VE_OK;
        case JSON_false:
            ioOut.AppendASCII("false", 5);
            return VE_OK;
        case JSON_number:
            AppendNumber(inValue.GetNumber(), ioOut);
            return VE_OK;
        case JSON_date: {
            VTime time;
            VString text;
            inValue.GetTime(time);
            time.GetJSONString(text);
            AppendString(text.GetCPointer(), text.GetLength(), fOptions, ioOut);
            return VE_OK;
        }
        case JSON_string: {
            const VString* s = inValue.GetStringPtr();
            AppendString(s->GetCPointer(), s->GetLength(), fOptions, ioOut);
            return VE_OK;
        }
        case JSON_object:
            return _WriteObject(inValue.GetObject(), ioOut);
        case JSON_array:
            return _WriteArray(inValue.GetArray(), ioOut);
    }
    return vThrowError(VE_STREAM_BAD_DATA);
}

template <class Out>
VError VJSONWriter::_WriteObject(const VJSONObject* inObject, Out& ioOut)
{
    if (inObject == nullptr) {
        ioOut.AppendASCII("null", 4);
        return VE_OK;
    }
    if (IJSONObject* impl = inObject->GetImpl()) {
        VString text;
        VError err = VE_OK;
        int answer = impl->IJSON_Stringify(inObject, *this, text, err);
        if (answer == kJSONImpl_Handled) {
            ioOut.AppendText(text);
            return VE_OK;
        }
        if (answer == kJSONImpl_Error)
            return err != VE_OK ? err : vThrowError(VE_UNKNOWN_ERROR);
    }
    if (VError err = _Enter(inObject); err != VE_OK)
        return err;
    StOpenNode open{fOpen};
    StStorageLockerUse use(inObject->GetStorage());
    inObject->PrefetchProperties();
    const bool pretty = (fOptions & kJSONWriter_Pretty) != 0;
    ioOut.PushASCII('{');
    ++fLevel;
    bool first = true;
    VError err = VE_OK;
    (void)inObject->ForEachProperty([&](const VString& inName, const VJSONValue& inValue) {
        if (inValue.IsUndefined())
            return true;
        if (!first)
            ioOut.PushASCII(',');
        first = false;
        _AppendIndent(ioOut);
        AppendString(inName.GetCPointer(), inName.GetLength(), fOptions, ioOut);
        if (pretty)
            ioOut.AppendASCII(": ", 2);
        else
            ioOut.PushASCII(':');
        err = _WriteValue(inValue, ioOut);
        return err == VE_OK;
    });
    --fLevel;
    if (err != VE_OK)
        return err;
    if (!first)
        _AppendIndent(ioOut);
    ioOut.PushASCII('}');
    return VE_OK;
}

template <class Out>
VError VJSONWriter::_WriteArray(const VJSONArray* inArray, Out& ioOut)
{
    if (inArray == nullptr) {
        ioOut.AppendASCII("null", 4);
        return VE_OK;
    }
    if (VError err = _Enter(inArray); err != VE_OK)
        return err;
    StOpenNode open{fOpen};
    StStorageLockerUse use(inArray->GetStorage());
    ioOut.PushASCII('[');
    ++fLevel;
    const size_t count = inArray->GetCount();
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            ioOut.PushASCII(',');
        _AppendIndent(ioOut);
        if (VError err = _WriteValue(*inArray->GetAtPtr(i), ioOut); err != VE_OK) {
            --fLevel;
            return err;
        }
    }
    --fLevel;
    if (count > 0)
        _AppendIndent(ioOut);
    ioOut.PushASCII(']');
    return VE_OK;
}

// Writes with inWrite into a fresh text, which becomes outText; on failure
// outText is emptied.
template <class Write>
VError VJSONWriter::_Stringify(Write inWrite, VString& outText)
{
    fOpen.clear();
    VError err;
    try {
        JSONTextOut text;
        err = inWrite(text);
        if (err == VE_OK && !text.MoveInto(outText))
            err = vThrowError(VE_MEMORY_FULL);
    } catch (const std::bad_alloc&) {
        err = vThrowError(VE_MEMORY_FULL);
    }
    if (err != VE_OK)
        outText.Clear();
    fOpen.clear();
    return err;
}

VError VJSONWriter::StringifyValue(const VJSONValue& inValue, VString& outText)
{
    return _Stringify([&](JSONTextOut& ioText) { return _WriteValue(inValue, ioText); }, outText);
}

VError VJSONWriter::StringifyObject(const VJSONObject* inObject, VString& outText)
{
    return _Stringify([&](JSONTextOut& ioText) { return _WriteObject(inObject, ioText); }, outText);
}

VError VJSONWriter::StringifyArray(const VJSONArray* inArray, VString& outText)
{
    return _Stringify([&](JSONTextOut& ioText) { return _WriteArray(inArray, ioText); }, outText);
}

VError VJSONWriter::StringifyValueUTF8(const VJSONValue& inValue, std::string& outBytes)
{
    fOpen.clear();
    VError err;
    try {
        JSONBytesOut bytes(outBytes);
        err = _WriteValue(inValue, bytes);
        if (err == VE_OK)
            bytes.Finish();
    } catch (const std::bad_alloc&) {
        err = vThrowError(VE_MEMORY_FULL);
    } catch (const std::length_error&) {
        err = vThrowError(VE_MEMORY_FULL);
    }
    if (err != VE_OK)
        outBytes.clear();
    fOpen.clear();
    return err;
}

void VJSONWriter::DebugDump(VString& ioDump) const
{
    ioDump.AppendCString("VJSONWriter(options ");
    ioDump.AppendLong8(fOptions);
    ioDump.AppendCString(")");
}

// ---------------------------------------------------------------------------
// VJSONArrayWriter

VJSONArrayWriter::VJSONArrayWriter(uint32_t inOptions) : fWriter(inOptions), fText("[") {}

VJSONArrayWriter::~VJSONArrayWriter() = default;

VError VJSONArrayWriter::AddValue(const VJSONValue& inValue)
{
    VString element;
    if (VError err = fWriter.StringifyValue(inValue, element); err != VE_OK)
        return err;
    if (fCount > 0)
        fText.AppendUniChar(u',');
    fText.AppendString(element);
    ++fCount;
    return VE_OK;
}

void VJSONArrayWriter::GetArray(VString& outText) const
{
    outText = fText;
    outText.AppendUniChar(u']');
}

}  // namespace ovak
