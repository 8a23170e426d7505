// The strict JSON text reader: a recursive descent over UTF-16 units whose
// depth is capped, so hostile text can neither overflow the stack nor make
// it read past the end.
#include "platform/core/VJSONImporter.h"

#include <charconv>
#include <cmath>
#include <new>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VHexDigits.h"
#include "platform/core/detail/VJSONDetail.h"

namespace ovak {

namespace {

class JSONParser {
public:
    JSONParser(const UniChar* inText, VIndex inLength) : fBegin(inText), fPos(inText), fEnd(inText + inLength) {}

    // True and the value, or false with the reason and its place kept.
    bool ParseDocument(VJSONValue& outValue)
    {
        if (fPos < fEnd && *fPos == 0xFEFF)
            ++fPos;
        SkipSpace();
        if (!ParseValue(outValue, 0))
            return false;
        SkipSpace();
        if (fPos != fEnd)
            return Fail("unexpected text after the value");
        return true;
    }

    const char* GetReason() const { return fReason; }
    const UniChar* GetErrorPlace() const { return fErrorPlace; }

private:
    bool Fail(const char* inReason) { return FailAt(fPos, inReason); }
    bool FailAt(const UniChar* inPlace, const char* inReason)
    {
        fReason = inReason;
        fErrorPlace = inPlace;
        return false;
    }

    void SkipSpace()
    {
        while (fPos < fEnd && (*fPos == u' ' || *fPos == u'\t' || *fPos == u'\n' || *fPos == u'\r'))
            ++fPos;
    }

    bool Literal(const char* inWord)
    {
        const UniChar* start = fPos;
        for (const char* w = inWord; *w != 0; ++w, ++fPos) {
            if (fPos >= fEnd || *fPos != UniChar(*w))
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
            case u'"': {
                std::vector<UniChar>& text = fScratch;
                if (!ParseString(text))
                    return false;
                outValue.SetString(VString(text.data(), VIndex(text.size())));
                return true;
            }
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

    static bool IsDigit(UniChar c) { return c >= u'0' && c <= u'9'; }

    bool ParseNumber(VJSONValue& outValue)
    {
        const UniChar* start = fPos;
        std::string ascii;
        auto take = [&]() { ascii.push_back(char(*fPos++)); };
        if (*fPos == u'-')
            take();
        if (fPos >= fEnd || !IsDigit(*fPos))
            return Fail("a digit is expected");
        if (*fPos == u'0') {
            take();
            if (fPos < fEnd && IsDigit(*fPos))
                return Fail("leading zeros are not allowed");
        } else {
            while (fPos < fEnd && IsDigit(*fPos))
                take();
        }
        if (fPos < fEnd && *fPos == u'.') {
            take();
            if (fPos >= fEnd || !IsDigit(*fPos))
                return Fail("a digit is expected after the decimal point");
            while (fPos < fEnd && IsDigit(*fPos))
                take();
        }
        if (fPos < fEnd && (*fPos == u'e' || *fPos == u'E')) {
            take();
            if (fPos < fEnd && (*fPos == u'+' || *fPos == u'-'))
                take();
            if (fPos >= fEnd || !IsDigit(*fPos))
                return Fail("a digit is expected in the exponent");
            while (fPos < fEnd && IsDigit(*fPos))
                take();
        }
        double value = 0;
        auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
        if (r.ec == std::errc::result_out_of_range) {
            // Too small gives zero; too large cannot be held by a number.
            bool negativeExponent = ascii.find("e-") != std::string::npos || ascii.find("E-") != std::string::npos;
            if (!negativeExponent)
                return FailAt(start, "number out of range");
            value = ascii[0] == '-' ? -0.0 : 0.0;
        } else if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size()) {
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
            UniChar c = *fPos;
            const int d = vHexDigitValue(uint32_t(c));
            if (d < 0)
                return Fail("four hexadecimal digits are expected");
            outUnit = (outUnit << 4) | uint32_t(d);
        }
        return true;
    }

    // At the opening quote; leaves fPos after the closing one.
    bool ParseString(std::vector<UniChar>& outText)
    {
        outText.clear();
        ++fPos;
        for (;;) {
            if (fPos >= fEnd)
                return Fail("unterminated string");
            UniChar c = *fPos;
            if (c == u'"') {
                ++fPos;
                return true;
            }
            if (c < 0x20)
                return Fail("control character in a string");
            if (c == u'\\') {
                const UniChar* escape = fPos;
                ++fPos;
                if (fPos >= fEnd)
                    return Fail("unterminated string");
                UniChar e = *fPos++;
                switch (e) {
                    case u'"': outText.push_back(u'"'); break;
                    case u'\\': outText.push_back(u'\\'); break;
                    case u'/': outText.push_back(u'/'); break;
                    case u'b': outText.push_back(u'\b'); break;
                    case u'f': outText.push_back(u'\f'); break;
                    case u'n': outText.push_back(u'\n'); break;
                    case u'r': outText.push_back(u'\r'); break;
                    case u't': outText.push_back(u'\t'); break;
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
                            outText.push_back(UniChar(unit));
                            outText.push_back(UniChar(low));
                        } else {
                            outText.push_back(UniChar(unit));
                        }
                        break;
                    }
                    default:
                        return FailAt(escape, "unknown escape");
                }
                continue;
            }
            if (c >= 0xDC00 && c <= 0xDFFF)
                return Fail("lone low surrogate");
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (fPos + 1 >= fEnd || fPos[1] < 0xDC00 || fPos[1] > 0xDFFF)
                    return Fail("lone high surrogate");
                outText.push_back(c);
                outText.push_back(fPos[1]);
                fPos += 2;
                continue;
            }
            outText.push_back(c);
            ++fPos;
        }
    }

    bool ParseObject(VJSONValue& outValue, int inDepth)
    {
        if (inDepth > detail::kJSONMaxDepth)
            return Fail("nested too deeply");
        ++fPos;
        VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject());
        SkipSpace();
        if (fPos < fEnd && *fPos == u'}') {
            ++fPos;
            outValue.SetObject(object.Get());
            return true;
        }
        for (;;) {
            SkipSpace();
            if (fPos >= fEnd || *fPos != u'"')
                return Fail(fPos < fEnd && *fPos == u'}' ? "trailing comma" : "a property name is expected");
            if (!ParseString(fScratch))
                return false;
            VString name(fScratch.data(), VIndex(fScratch.size()));
            SkipSpace();
            if (fPos >= fEnd || *fPos != u':')
                return Fail("':' is expected");
            ++fPos;
            SkipSpace();
            VJSONValue value;
            if (!ParseValue(value, inDepth))
                return false;
            if (!object->SetProperty(name, value))
                return Fail("out of memory");
            SkipSpace();
            if (fPos < fEnd && *fPos == u',') {
                ++fPos;
                continue;
            }
            if (fPos < fEnd && *fPos == u'}') {
                ++fPos;
                outValue.SetObject(object.Get());
                return true;
            }
            return Fail("',' or '}' is expected");
        }
    }

    bool ParseArray(VJSONValue& outValue, int inDepth)
    {
        if (inDepth > detail::kJSONMaxDepth)
            return Fail("nested too deeply");
        ++fPos;
        VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray());
        SkipSpace();
        if (fPos < fEnd && *fPos == u']') {
            ++fPos;
            outValue.SetArray(array.Get());
            return true;
        }
        for (;;) {
            SkipSpace();
            if (fPos < fEnd && *fPos == u']')
                return Fail("trailing comma");
            VJSONValue value;
            if (!ParseValue(value, inDepth))
                return false;
            if (!array->Push(value))
                return Fail("out of memory");
            SkipSpace();
            if (fPos < fEnd && *fPos == u',') {
                ++fPos;
                continue;
            }
            if (fPos < fEnd && *fPos == u']') {
                ++fPos;
                outValue.SetArray(array.Get());
                return true;
            }
            return Fail("',' or ']' is expected");
        }
    }

    const UniChar* fBegin;
    const UniChar* fPos;
    const UniChar* fEnd;
    const char* fReason = nullptr;
    const UniChar* fErrorPlace = nullptr;
    std::vector<UniChar> fScratch;
};

}  // namespace

VJSONImporter::VJSONImporter(const VString& inText, uint32_t inOptions) : fText(inText), fOptions(inOptions) {}

VJSONImporter::~VJSONImporter() = default;

VError VJSONImporter::Parse(VJSONValue& outValue)
{
    outValue.SetUndefined();
    fErrorLine = 0;
    fErrorColumn = 0;
    const UniChar* text = fText.GetCPointer();
    JSONParser parser(text, fText.GetLength());
    bool ok;
    try {
        ok = parser.ParseDocument(outValue);
    } catch (const std::bad_alloc&) {
        outValue.SetUndefined();
        return vThrowError(VE_MEMORY_FULL);
    }
    if (ok)
        return VE_OK;
    outValue.SetUndefined();

    // Line and column of the place: CR, LF and CR LF each end a line.
    VIndex line = 1, column = 1;
    for (const UniChar* p = text; p < parser.GetErrorPlace(); ++p) {
        if (*p == u'\n' || (*p == u'\r' && (p + 1 >= parser.GetErrorPlace() || p[1] != u'\n'))) {
            ++line;
            column = 1;
        } else if (*p != u'\r') {
            ++column;
        }
    }
    fErrorLine = line;
    fErrorColumn = column;
    std::string message = "JSON syntax error at line " + std::to_string(line) + ", column " +
                          std::to_string(column) + ": " + parser.GetReason();
    return vThrowError(VE_JSON_SYNTAX, VString(message.c_str()));
}

VError VJSONImporter::ParseString(const VString& inText, VJSONValue& outValue, uint32_t inOptions)
{
    VJSONImporter importer(inText, inOptions);
    return importer.Parse(outValue);
}

VError VJSONImporter::ParseUTF8(const void* inBytes, VSize inLength, VJSONValue& outValue, uint32_t inOptions)
{
    VString text;
    if (inLength > 0)
        text.FromUTF8(static_cast<const char*>(inBytes), inLength);
    return ParseString(text, outValue, inOptions);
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
