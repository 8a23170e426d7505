// Percent-decoding of URL texts; see VPercentDecoding.h.
#include "platform/core/VPercentDecoding.h"

namespace ovak {

bool vPercentDecode(const std::string& inText, std::string& outText, bool inStrict)
{
    outText.clear();
    for (size_t i = 0; i < inText.size(); ++i) {
        if (inText[i] == '%') {
            const int hi = i + 2 < inText.size() ? vHexDigitValue(inText[i + 1]) : -1;
            const int lo = i + 2 < inText.size() ? vHexDigitValue(inText[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                const char c = char(hi * 16 + lo);
                if (c == '\0')
                    return false;
                outText += c;
                i += 2;
                continue;
            }
            if (inStrict)
                return false;
        }
        outText += inText[i];
    }
    return true;
}

}  // namespace ovak
