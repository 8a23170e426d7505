// Escaping text for XML (see VXMLEscape.h).
#include "platform/core/VXMLEscape.h"

namespace ovak {

void AppendXMLEscaped(std::string_view inUTF8, std::string& ioOut, bool inAttribute)
{
    ioOut.reserve(ioOut.size() + inUTF8.size());
    for (char c : inUTF8) {
        switch (c) {
            case '&': ioOut += "&amp;"; break;
            case '<': ioOut += "&lt;"; break;
            case '>': ioOut += "&gt;"; break;
            case '"': ioOut += inAttribute ? "&quot;" : "\""; break;
            case '\'': ioOut += inAttribute ? "&apos;" : "'"; break;
            case '\n': ioOut += inAttribute ? "&#10;" : "\n"; break;
            case '\r': ioOut += "&#13;"; break;
            case '\t': ioOut += inAttribute ? "&#9;" : "\t"; break;
            default: ioOut += c; break;
        }
    }
}

}   // namespace ovak
