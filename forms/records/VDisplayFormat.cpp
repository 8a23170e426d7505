// Text form of the legacy display format.
#include "forms/records/VDisplayFormat.h"

// Reads byte 0 as the length and converts that many following bytes from the Mac character set;
// null clears outText.
void DisplayFormatToVString(const BinaryUnion* inFormat, ovak::VString& outText)
{
    if (inFormat == nullptr) {
        outText = ovak::VString();
        return;
    }
    outText = ovak::VString(reinterpret_cast<const char*>(inFormat->format + 1), inFormat->format[0],
                            ovak::VTC_MacOSAnsi);
}
