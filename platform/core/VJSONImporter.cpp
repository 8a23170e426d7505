// The strict JSON text reader: one recursive descent over UTF-8 bytes or
// UTF-16 units, whose depth is capped so that hostile text can neither
// overflow the stack nor make it read past the end. UTF-8 is decoded while
// it is scanned, never copied into a UTF-16 text first: an ill-formed
// sequence reads as U+FFFD exactly as the string decoder reads it, so both
// entries accept, refuse and place faults alike.
#include "platform/core/VJSONImporter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VHexDigits.h"
#include "platform/core/detail/VJSONDetail.h"

namespace ovak {

namespace {

// UTF-8 longer than the longest string goes through the string decoder, as
// a UTF-16 text, so that it fails as such a text does.
constexpr VSize kMaxDirectUTF8 = 0x3FFFFFF0;

// One character of UTF-8 at ioPos, whose first byte is not ASCII: its code
// point, or U+FFFD for an ill-formed sequence, of which the longest start
// that a well-formed sequence could have is consumed (at least one byte).
// This is Unicode's recommended practice, which the string decoder follows.
inline uint32_t NextUTF8(const uint8_t*& ioPos, const uint8_t* inEnd)
{
    const uint32_t lead = *ioPos++;
    if (lead < 0xC2 || lead > 0xF4)
        return 0xFFFD;
    if (lead < 0xE0) {
        if (ioPos < inEnd && (*ioPos & 0xC0) == 0x80)
            return ((lead & 0x1F) << 6) | (*ioPos++ & 0x3F);
        return 0xFFFD;
    }
    // The second byte's range depends on the lead: no overlong forms, no
    // surrogates, nothing beyond U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    if (ioPos >= inEnd || *ioPos < low || *ioPos > high)
        return 0xFFFD;
    uint32_t cp = (lead & (lead < 0xF0 ? 0x0F : 0x07)) << 6 | (*ioPos++ & 0x3F);
    if (ioPos >= inEnd || (*ioPos & 0xC0) != 0x80)
        return 0xFFFD;
    cp = cp << 6 | (*ioPos++ & 0x3F);
    if (lead < 0xF0)
        return cp;
    if (ioPos >= inEnd || (*ioPos & 0xC0) != 0x80)
        return 0xFFFD;
    return cp << 6 | (*ioPos++ & 0x3F);
}

// The units of the string being read, reused from string to string.
class UnitBuffer : public detail::JSONUnitRoom<UnitBuffer> {
public:
    UnitBuffer() = default;
    UnitBuffer(const UnitBuffer&) = delete;
    UnitBuffer& operator=(const UnitBuffer&) = delete;
    ~UnitBuffer() { std::free(fData); }

    void Clear() { fSize = 0; }
    const UniChar* Data() const { return fData; }
    VIndex Size() const { return VIndex(fSize); }

    void PushCodePoint(uint32_t inCodePoint)
    {
        if (inCodePoint < 0x10000) {
            Push(UniChar(inCodePoint));
            return;
        }
        UniChar* out = Room(2);
        out[0] = UniChar(0xD7C0 + (inCodePoint >> 10));
        out[1] = UniChar(0xDC00 | (inCodePoint & 0x3FF));
        fSize += 2;
    }

private:
    friend class detail::JSONUnitRoom<UnitBuffer>;

    void Grow(size_t inCount)
    {
        size_t wanted = fCapacity < 128 ? 256 : fCapacity * 2;
        if (wanted - fSize < inCount)
            wanted = fSize + inCount;
        auto* grown = static_cast<UniChar*>(std::realloc(fData, wanted * sizeof(UniChar)));
        if (grown == nullptr)
            throw std::bad_alloc();
        fData = grown;
        fCapacity = wanted;
    }
};

// Bytes that a string holds as they are: printable ASCII but the quote and
// the backslash.
struct PlainBytes {
    bool fPlain[256] = {};
    constexpr PlainBytes()
    {
        for (int c = 0x20; c < 0x80; ++c)
            fPlain[c] = c != '"' && c != '\\';
    }
};
constexpr PlainBytes kPlainBytes;

// True when none of the eight bytes needs a look: no control, quote,
// backslash or byte above ASCII.
inline bool AllPlain(uint64_t inWord)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    auto hasZero = [](uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    const uint64_t special = hasZero(inWord ^ (kOnes * '"')) | hasZero(inWord ^ (kOnes * '\\')) |
                             ((inWord - kOnes * 0x20) & ~inWord) | inWord;
    return (special & kHighs) == 0;
}

inline bool IsSurrogate(uint32_t c) { return (c & 0xF800) == 0xD800; }

// Unit is uint8_t for UTF-8 text and UniChar for UTF-16 text.
template <class Unit>
class JSONParser {
    static constexpr bool kUTF8 = sizeof(Unit) == 1;

public:
    JSONParser(const Unit* inText, size_t inLength, size_t inRoom)
        : fBegin(inText), fPos(inText), fEnd(inText + inLength), fRoom(inRoom)
    {}

    // Whether some object read had a property named "$ref".
    bool HasReferences() const { return fHasReferences; }

    // True and the value, or false with the reason and its place kept.
    bool ParseDocument(VJSONValue& outValue)
    {
        if constexpr (kUTF8) {
            if (fEnd - fPos >= 3 && fPos[0] == 0xEF && fPos[1] == 0xBB && fPos[2] == 0xBF)
                fPos += 3;
        } else {
            if (fPos < fEnd && *fPos == 0xFEFF)
                ++fPos;
        }
        SkipSpace();
        if (!ParseValue(outValue, 0))
            return false;
        SkipSpace();
        if (fPos != fEnd)
            return Fail("unexpected text after the value");
        return true;
    }

    const char* GetReason() const { return fReason; }

    // Line and column (from 1, in UTF-16 units) of the failure: CR, LF and
    // CR LF each end a line.
    void GetErrorPlace(VIndex& outLine, VIndex& outColumn) const
    {
        VIndex line = 1, column = 1;
        const Unit* place = fErrorPlace;
        for (const Unit* p = fBegin; p < place;) {
            const uint32_t c = *p;
            if (c == u'\n' || (c == u'\r' && (p + 1 >= place || p[1] != u'\n'))) {
                ++line;
                column = 1;
                ++p;
            } else if (c == u'\r') {
                ++p;
            } else if (kUTF8 && c >= 0x80) {
                const uint8_t* q = reinterpret_cast<const uint8_t*>(p);
                column += NextUTF8(q, reinterpret_cast<const uint8_t*>(fEnd)) >= 0x10000 ? 2 : 1;
                p = reinterpret_cast<const Unit*>(q);
            } else {
                ++column;
                ++p;
            }
        }
        outLine = line;
        outColumn = column;
    }

private:
    bool Fail(const char* inReason) { return FailAt(fPos, inReason); }
    bool FailAt(const Unit* inPlace, const char* inReason)
    {
        fReason = inReason;
        fErrorPlace = inPlace;
        return false;
    }

    void SkipSpace()
    {
        while (fPos < fEnd && (*fPos == u' ' || *fPos == u'\n' || *fPos == u'\r' || *fPos == u'\t'))
            ++fPos;
    }

    bool Literal(const char* inWord)
    {
        const Unit* start = fPos;
        for (const char* w = inWord; *w != 0; ++w, ++fPos) {
            if (fPos >= fEnd || *fPos != Unit(*w))
                return FailAt(fPos >= fEnd ? fPos : start, "unknown literal");
        }
        return true;
    }

    bool ParseValue(VJSONValue& outValue, int inDepth)
    {
        if (fPos >= fEnd)
            return Fail("a value is expected");
        switch (*fPos) {
            case u'{':
                return ParseObject(outValue, inDepth + 1);
            case u'[':
                return ParseArray(outValue, inDepth + 1);
            case u'"':
                if (!ParseString(fUnits))
                    return false;
                outValue.SetString(VString(fUnits.Data(), fUnits.Size()));
                return true;
            case u't':
                if (!Literal("true"))
                    return false;
                outValue.SetBool(true);
                return true;
            case u'f':
                if (!Literal("false"))
                    return false;
                outValue.SetBool(false);
                return true;
            case u'n':
                if (!Literal("null"))
                    return false;
                outValue.SetNull();
                return true;
            default:
                if (*fPos == u'-' || (*fPos >= u'0' && *fPos <= u'9'))
                    return ParseNumber(outValue);
                return Fail("unexpected character");
        }
    }

    static bool IsDigit(uint32_t c) { return c >= u'0' && c <= u'9'; }

    bool ParseNumber(VJSONValue& outValue)
    {
        const Unit* start = fPos;
        if (*fPos == u'-')
            ++fPos;
        if (fPos >= fEnd || !IsDigit(*fPos))
            return Fail("a digit is expected");
        const Unit* digits = fPos;
        if (*fPos == u'0') {
            ++fPos;
            if (fPos < fEnd && IsDigit(*fPos))
                return Fail("leading zeros are not allowed");
        } else {
            while (fPos < fEnd && IsDigit(*fPos))
                ++fPos;
        }
        const Unit* integerEnd = fPos;
        bool negativeExponent = false;
        if (fPos < fEnd && *fPos == u'.') {
            ++fPos;
            if (fPos >= fEnd || !IsDigit(*fPos))
                return Fail("a digit is expected after the decimal point");
            while (fPos < fEnd && IsDigit(*fPos))
                ++fPos;
        }
        if (fPos < fEnd && (*fPos == u'e' || *fPos == u'E')) {
            ++fPos;
            if (fPos < fEnd && (*fPos == u'+' || *fPos == u'-'))
                negativeExponent = *fPos++ == u'-';
            if (fPos >= fEnd || !IsDigit(*fPos))
                return Fail("a digit is expected in the exponent");
            while (fPos < fEnd && IsDigit(*fPos))
                ++fPos;
        }
        // An integer of up to 15 digits is exact in a double.
        if (fPos == integerEnd && integerEnd - digits <= 15) {
            uint64_t n = 0;
            for (const Unit* p = digits; p < integerEnd; ++p)
                n = n * 10 + uint32_t(*p - u'0');
            outValue.SetNumber(*start == u'-' ? -double(n) : double(n));
            return true;
        }
        double value = 0;
        std::from_chars_result r;
        const size_t length = size_t(fPos - start);
        const char* text;
        std::string wide;
        char buf[64];
        if constexpr (kUTF8) {
            text = reinterpret_cast<const char*>(start);
        } else {
            char* to = buf;
            if (length > sizeof buf) {
                wide.resize(length);
                to = wide.data();
            }
            for (size_t i = 0; i < length; ++i)
                to[i] = char(start[i]);
            text = to;
        }
        r = std::from_chars(text, text + length, value);
        if (r.ec == std::errc::result_out_of_range) {
            // Too small gives zero; too large cannot be held by a number.
            if (!negativeExponent)
                return FailAt(start, "number out of range");
            value = *start == u'-' ? -0.0 : 0.0;
        } else if (r.ec != std::errc() || r.ptr != text + length) {
            return FailAt(start, "malformed number");
        }
        outValue.SetNumber(value);
        return true;
    }

    bool Hex4(uint32_t& outUnit)
    {
        outUnit = 0;
        for (int i = 0; i < 4; ++i, ++fPos) {
            if (fPos >= fEnd)
                return Fail("unterminated string");
            const int d = vHexDigitValue(uint32_t(*fPos));
            if (d < 0)
                return Fail("four hexadecimal digits are expected");
            outUnit = (outUnit << 4) | uint32_t(d);
        }
        return true;
    }

    // Units that go into the string as they are, from fPos on.
    void CopyPlainRun(UnitBuffer& ioText)
    {
        const Unit* run = fPos;
        if constexpr (kUTF8) {
            while (fEnd - fPos >= 8) {
                uint64_t word;
                std::memcpy(&word, fPos, 8);
                if (!AllPlain(word))
                    break;
                fPos += 8;
            }
            while (fPos < fEnd && kPlainBytes.fPlain[*fPos])
                ++fPos;
        } else {
            while (fPos < fEnd && *fPos >= 0x20 && *fPos != u'"' && *fPos != u'\\' && !IsSurrogate(*fPos))
                ++fPos;
        }
        const size_t count = size_t(fPos - run);
        if (count == 0)
            return;
        UniChar* out = ioText.Room(count);
        if constexpr (kUTF8) {
            for (size_t i = 0; i < count; ++i)
                out[i] = run[i];
        } else {
            std::memcpy(out, run, count * sizeof(UniChar));
        }
        ioText.Added(count);
    }

    bool ParseEscape(UnitBuffer& ioText)
    {
        const Unit* escape = fPos;
        ++fPos;
        if (fPos >= fEnd)
            return Fail("unterminated string");
        const uint32_t letter = *fPos++;
        for (size_t i = 0; i < detail::kJSONEscapeCount; ++i) {
            if (letter == uint8_t(detail::kJSONEscapeLetters[i])) {
                ioText.Push(UniChar(detail::kJSONEscapedUnits[i]));
                return true;
            }
        }
        switch (letter) {
            case u'u': {
                uint32_t unit;
                if (!Hex4(unit))
                    return false;
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    return FailAt(escape, "lone low surrogate");
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    uint32_t low;
                    if (fEnd - fPos < 2 || fPos[0] != u'\\' || fPos[1] != u'u')
                        return FailAt(escape, "lone high surrogate");
                    fPos += 2;
                    if (!Hex4(low))
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return FailAt(escape, "lone high surrogate");
                    UniChar* out = ioText.Room(2);
                    out[0] = UniChar(unit);
                    out[1] = UniChar(low);
                    ioText.Added(2);
                } else {
                    ioText.Push(UniChar(unit));
                }
                return true;
            }
            default:
                return FailAt(escape, "unknown escape");
        }
    }

    // At the opening quote; leaves fPos after the closing one.
    bool ParseString(UnitBuffer& outText)
    {
        outText.Clear();
        ++fPos;
        for (;;) {
            CopyPlainRun(outText);
            if (fPos >= fEnd)
                return Fail("unterminated string");
            const uint32_t c = *fPos;
            if (c == u'"') {
                ++fPos;
                return true;
            }
            if (c < 0x20)
                return Fail("control character in a string");
            if (c == u'\\') {
                if (!ParseEscape(outText))
                    return false;
                continue;
            }
            if constexpr (kUTF8) {
                // Not ASCII: the characters up to the next ASCII byte.
                const uint8_t* p = fPos;
                do
                    outText.PushCodePoint(NextUTF8(p, fEnd));
                while (p < fEnd && *p >= 0x80);
                fPos = p;
            } else if (c >= 0xDC00) {
                return Fail("lone low surrogate");
            } else {
                if (fPos + 1 >= fEnd || fPos[1] < 0xDC00 || fPos[1] > 0xDFFF)
                    return Fail("lone high surrogate");
                UniChar* out = outText.Room(2);
                out[0] = UniChar(c);
                out[1] = fPos[1];
                outText.Added(2);
                fPos += 2;
            }
        }
    }

    bool ParseObject(VJSONValue& outValue, int inDepth)
    {
        if (inDepth > detail::kJSONMaxDepth)
            return Fail("nested too deeply");
        ++fPos;
        SkipSpace();
        if (fPos < fEnd && *fPos == u'}') {
            ++fPos;
            outValue.SetObject(AdoptRef(new VJSONObject()).Get());
            return true;
        }
        // An object inside the document is made before its members, with
        // room for as many properties as the last object of its depth had,
        // so that a tree lies in memory in about the order it is read back
        // in (a writer's walk then runs forward, where the processor fetches
        // ahead). The members wait on the shared stack, so that an object
        // that has more grows once. The document's own object (or array) is
        // made last: when the tree is freed, the heap then keeps the pages
        // below it for the next one instead of handing them back to the
        // system and faulting them in again.
        VRefPtr<VJSONObject> object;
        if (inDepth > 1) {
            object = AdoptRef(new VJSONObject());
            if (!object->Reserve(VIndex(Guess(fObjectCounts, inDepth) + fRoom)))
                return Fail("out of memory");
        }
        const size_t base = fMembers.size();
        for (;;) {
            SkipSpace();
            if (fPos >= fEnd || *fPos != u'"')
                return Fail(fPos < fEnd && *fPos == u'}' ? "trailing comma" : "a property name is expected");
            if (!ParseString(fUnits))
                return false;
            VString name(fUnits.Data(), fUnits.Size());
            if (fUnits.Size() == 4 && fUnits.Data()[0] == u'$' && fUnits.Data()[1] == u'r' &&
                fUnits.Data()[2] == u'e' && fUnits.Data()[3] == u'f')
                fHasReferences = true;
            SkipSpace();
            if (fPos >= fEnd || *fPos != u':')
                return Fail("':' is expected");
            ++fPos;
            SkipSpace();
            VJSONValue value;
            if (!ParseValue(value, inDepth))
                return false;
            fMembers.emplace_back(std::move(name), std::move(value));
            SkipSpace();
            if (fPos < fEnd && *fPos == u',') {
                ++fPos;
                continue;
            }
            if (fPos < fEnd && *fPos == u'}') {
                ++fPos;
                break;
            }
            return Fail("',' or '}' is expected");
        }
        // A repeated name keeps its first place and takes the last value.
        if (object == nullptr)
            object = AdoptRef(new VJSONObject());
        Remember(fObjectCounts, inDepth, fMembers.size() - base);
        if (!object->Reserve(VIndex(fMembers.size() - base + fRoom)))
            return Fail("out of memory");
        for (size_t i = base; i < fMembers.size(); ++i) {
            if (!object->SetProperty(fMembers[i].first, std::move(fMembers[i].second)))
                return Fail("out of memory");
        }
        fMembers.resize(base);
        outValue.SetObject(object.Get());
        return true;
    }

    bool ParseArray(VJSONValue& outValue, int inDepth)
    {
        if (inDepth > detail::kJSONMaxDepth)
            return Fail("nested too deeply");
        ++fPos;
        SkipSpace();
        if (fPos < fEnd && *fPos == u']') {
            ++fPos;
            outValue.SetArray(AdoptRef(new VJSONArray()).Get());
            return true;
        }
        // An array inside the document is made before its elements too; the
        // elements wait on the shared stack and their block is made at their
        // count.
        VRefPtr<VJSONArray> array;
        if (inDepth > 1)
            array = AdoptRef(new VJSONArray());
        const size_t base = fElements.size();
        for (;;) {
            SkipSpace();
            if (fPos < fEnd && *fPos == u']')
                return Fail("trailing comma");
            VJSONValue value;
            if (!ParseValue(value, inDepth))
                return false;
            fElements.push_back(std::move(value));
            SkipSpace();
            if (fPos < fEnd && *fPos == u',') {
                ++fPos;
                continue;
            }
            if (fPos < fEnd && *fPos == u']') {
                ++fPos;
                break;
            }
            return Fail("',' or ']' is expected");
        }
        if (array == nullptr)
            array = AdoptRef(new VJSONArray());
        if (!array->Reserve(fElements.size() - base))
            return Fail("out of memory");
        for (size_t i = base; i < fElements.size(); ++i) {
            if (!array->Push(std::move(fElements[i])))
                return Fail("out of memory");
        }
        fElements.resize(base);
        outValue.SetArray(array.Get());
        return true;
    }

    // Counts of the last object read at each of the first depths, capped so
    // that one large object does not make its next siblings large.
    static constexpr int kGuessedDepths = 32;
    static constexpr size_t kLargestGuess = 16;
    using Counts = uint8_t[kGuessedDepths];
    static size_t Guess(const Counts& inCounts, int inDepth)
    {
        return inDepth < kGuessedDepths ? inCounts[inDepth] : 0;
    }
    static void Remember(Counts& ioCounts, int inDepth, size_t inCount)
    {
        if (inDepth < kGuessedDepths)
            ioCounts[inDepth] = uint8_t(std::min(inCount, kLargestGuess));
    }

    const Unit* fBegin;
    const Unit* fPos;
    const Unit* fEnd;
    const char* fReason = nullptr;
    const Unit* fErrorPlace = nullptr;
    UnitBuffer fUnits;
    std::vector<std::pair<VString, VJSONValue>> fMembers;
    std::vector<VJSONValue> fElements;
    Counts fObjectCounts = {};
    const size_t fRoom;   // properties each object may take after the parse without moving
    bool fHasReferences = false;
};

// Runs a parser over the text; on failure the value is undefined and the
// syntax error, with its place, is on the task's stack.
template <class Unit>
VError RunParser(const Unit* inText, size_t inLength, uint32_t inOptions, VJSONValue& outValue, VIndex& outLine,
                 VIndex& outColumn, bool& outHasReferences)
{
    outHasReferences = false;
    outValue.SetUndefined();
    outLine = 0;
    outColumn = 0;
    JSONParser<Unit> parser(inText, inLength,
                            (inOptions & VJSONImporter::kRoomToAdd) != 0 ? VJSONImporter::kAddedProperties : 0);
    bool ok;
    try {
        ok = parser.ParseDocument(outValue);
    } catch (const std::bad_alloc&) {
        outValue.SetUndefined();
        return vThrowError(VE_MEMORY_FULL);
    }
    if (ok) {
        outHasReferences = parser.HasReferences();
        return VE_OK;
    }
    outValue.SetUndefined();
    parser.GetErrorPlace(outLine, outColumn);
    std::string message = "JSON syntax error at line " + std::to_string(outLine) + ", column " +
                          std::to_string(outColumn) + ": " + parser.GetReason();
    return vThrowError(VE_JSON_SYNTAX, VString(message.c_str()));
}

}   // namespace

VJSONImporter::VJSONImporter(const VString& inText, uint32_t inOptions) : fText(inText), fOptions(inOptions) {}

VJSONImporter::~VJSONImporter() = default;

VError VJSONImporter::Parse(VJSONValue& outValue)
{
    return RunParser(fText.GetCPointer(), size_t(fText.GetLength()), fOptions, outValue, fErrorLine, fErrorColumn,
                     fHasReferences);
}

VError VJSONImporter::ParseString(const VString& inText, VJSONValue& outValue, uint32_t inOptions)
{
    VJSONImporter importer(inText, inOptions);
    return importer.Parse(outValue);
}

VError VJSONImporter::ParseUTF8(const void* inBytes, VSize inLength, VJSONValue& outValue, uint32_t inOptions)
{
    bool references;
    return ParseUTF8(inBytes, inLength, outValue, inOptions, references);
}

VError VJSONImporter::ParseUTF8(const void* inBytes, VSize inLength, VJSONValue& outValue, uint32_t inOptions,
                                bool& outHasReferences)
{
    if (inLength > kMaxDirectUTF8) {
        VString text;
        text.FromUTF8(static_cast<const char*>(inBytes), inLength);
        VJSONImporter importer(text, inOptions);
        const VError err = importer.Parse(outValue);
        outHasReferences = importer.HasReferences();
        return err;
    }
    VIndex line, column;
    return RunParser(static_cast<const uint8_t*>(inBytes), size_t(inLength), inOptions, outValue, line, column,
                     outHasReferences);
}

// ---------------------------------------------------------------------------
// VJSONArrayReader

VJSONArrayReader::VJSONArrayReader(const VString& inText)
{
    VJSONValue value;
    fError = VJSONImporter::ParseString(inText, value);
    if (fError != VE_OK)
        return;
    const VJSONArray* array = value.GetArray();
    if (array == nullptr) {
        fError = vThrowError(VE_JSON_SYNTAX, VString("JSON text is not an array"));
        return;
    }
    try {
        fStrings.reserve(array->GetCount());
        for (size_t i = 0; i < array->GetCount(); ++i) {
            VString s;
            array->GetAtPtr(i)->GetString(s);
            fStrings.push_back(std::move(s));
        }
    } catch (const std::bad_alloc&) {
        fStrings.clear();
        fError = vThrowError(VE_MEMORY_FULL);
    }
}

VJSONArrayReader::~VJSONArrayReader() = default;

}  // namespace ovak
