// Escaping text for XML (see VXMLEscape.h).
#include "platform/core/VXMLEscape.h"

namespace ovak {

// The results are string literals, so a caller never frees them, and nullptr means that the
// character is written unchanged. "&", "<" and ">" get a reference in every place; the other cases
// depend on inPlace.
const char* vXMLReference(uint32_t inChar, EXMLEscaping inPlace)
{
    switch (inChar) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        // An XML parser turns a raw carriage return into a line feed, so only the reference keeps
        // it.
        case '\r':
            return inPlace != EXMLEscaping::kHTMLTagged ? "&#13;" : nullptr;
        case '"':
            return inPlace != EXMLEscaping::kText ? "&quot;" : nullptr;
        case '\'':
            if (inPlace == EXMLEscaping::kHTMLTagged)
                return "&#39;";
            return inPlace == EXMLEscaping::kQuotedText || inPlace == EXMLEscaping::kAttribute ? "&apos;" : nullptr;
        case '%':
            return inPlace == EXMLEscaping::kHTMLTagged ? "&#37;" : nullptr;
        case '=':
            return inPlace == EXMLEscaping::kHTMLTagged ? "&#61;" : nullptr;
        case '\n':
            return inPlace == EXMLEscaping::kAttribute ? "&#10;" : nullptr;
        case '\t':
            return inPlace == EXMLEscaping::kAttribute ? "&#9;" : nullptr;
        default:
            return nullptr;
    }
}

// Copies unescaped stretches whole: "a<b" appends "a", "&lt;", then "b" as the tail. inUTF8 must
// not view ioOut's own buffer, which may move as it grows.
void AppendXMLEscaped(std::string_view inUTF8, std::string& ioOut, EXMLEscaping inPlace)
{
    ioOut.reserve(ioOut.size() + inUTF8.size());
    size_t run = 0;
    for (size_t i = 0; i < inUTF8.size(); ++i) {
        // Bytes of 0x80 and above match no case, so multi-byte UTF-8 sequences pass through
        // intact.
        const char* reference = vXMLReference(uint8_t(inUTF8[i]), inPlace);
        if (reference == nullptr)
            continue;
        ioOut.append(inUTF8.data() + run, i - run);
        ioOut += reference;
        run = i + 1;
    }
    ioOut.append(inUTF8.data() + run, inUTF8.size() - run);
}

void AppendXMLEscaped(std::string_view inUTF8, std::string& ioOut, bool inAttribute)
{
    AppendXMLEscaped(inUTF8, ioOut, inAttribute ? EXMLEscaping::kAttribute : EXMLEscaping::kText);
}

}   // namespace ovak
