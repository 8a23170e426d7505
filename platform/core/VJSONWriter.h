// JSON text out of the JSON model: VJSONWriter stringifies values, objects
// and arrays (compact or indented); VJSONArrayWriter builds the text of an
// array one element at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/core/VJSONValue.h"

namespace ovak {

// Writer options (bits).
enum : uint32_t {
    // Also escape DEL and the line and paragraph separators (U+2028, U+2029)
    // that break script sources; the controls JSON requires are always escaped.
    kJSONWriter_EscapeControls = 0x01,
    kJSONWriter_EscapeSlash = 0x02,   // "/" written as "\/"
    kJSONWriter_Pretty = 0x08,        // one member per line, indented by tabs
};

// Text forms: strings as JSON string literals (a lone surrogate, which no
// reader accepts, is written as U+FFFD), numbers in their shortest exact
// form (NaN and infinities as null), dates as UTC date strings. An undefined
// property is left out; an undefined element or top value is written null.
// A structure that contains itself, or nests deeper than the readers
// accept, is refused (VE_INVALID_PARAMETER).
// Thread rule: one writer per task; shared objects and arrays are written
// under their storage lockers.
class VJSONWriter : public VObject {
public:
    explicit VJSONWriter(uint32_t inOptions = 0);
    ~VJSONWriter() override;

    uint32_t GetOptions() const { return fOptions; }

    [[nodiscard]] VError StringifyValue(const VJSONValue& inValue, VString& outText);
    // A null object or array writes the null text.
    [[nodiscard]] VError StringifyObject(const VJSONObject* inObject, VString& outText);
    [[nodiscard]] VError StringifyArray(const VJSONArray* inArray, VString& outText);
    // The same text as StringifyValue, written straight as UTF-8 bytes for
    // a caller that wants bytes (a file, a response): the UTF-8 form of the
    // text StringifyValue gives. outBytes is emptied on failure.
    [[nodiscard]] VError StringifyValueUTF8(const VJSONValue& inValue, std::string& outBytes);

    // Nesting level, for writers that assemble containers themselves.
    void IncrementLevel() { ++fLevel; }
    void DecrementLevel()
    {
        if (fLevel > 0)
            --fLevel;
    }
    int GetLevel() const { return fLevel; }
    // With the pretty option: a line end and the indentation of the current
    // level; otherwise empty.
    void GetIndentString(VString& outText) const;

    // Appends inText as a JSON string literal (quotes included).
    static void AppendJSONString(const UniChar* inText, VIndex inLength, uint32_t inOptions,
                                 std::vector<UniChar>& ioOut);

    void DebugDump(VString& ioDump) const override;

private:
    template <class Write>
    [[nodiscard]] VError _Stringify(Write inWrite, VString& outText);
    // Out: the UTF-16 text or the UTF-8 bytes being written.
    template <class Out>
    [[nodiscard]] VError _WriteValue(const VJSONValue& inValue, Out& ioOut);
    template <class Out>
    [[nodiscard]] VError _WriteObject(const VJSONObject* inObject, Out& ioOut);
    template <class Out>
    [[nodiscard]] VError _WriteArray(const VJSONArray* inArray, Out& ioOut);
    [[nodiscard]] VError _Enter(const void* inNode);
    template <class Out>
    void _AppendIndent(Out& ioOut) const;

    uint32_t fOptions;
    int fLevel = 0;
    VString fIndent;     // one level of indentation
    VString fLineEnd;
    std::vector<const void*> fOpen;   // containers being written (cycle check)
};

// Builds "[e1,e2,...]" element by element: the text starts as "[".
// Thread rule: one task at a time.
class VJSONArrayWriter : public VObject {
public:
    explicit VJSONArrayWriter(uint32_t inOptions = 0);
    ~VJSONArrayWriter() override;

    [[nodiscard]] VError AddValue(const VJSONValue& inValue);
    VIndex GetCount() const { return fCount; }
    // The finished array text ("[]" without elements); more may be added
    // afterwards.
    void GetArray(VString& outText) const;

private:
    VJSONWriter fWriter;
    VString fText;
    VIndex fCount = 0;
};

}  // namespace ovak
