// The legacy 8-bit character set and ANSI, through UTF-16.
#include "platform/mac/MacAnsi.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/VTextConverter.h"
#include "platform/mac/MacScriptConverter.h"

// Converts in both directions by going through UTF-16: the current legacy converter handles one
// side and the toolbox's Win32 ANSI converter the other. The result is the number of bytes
// written, at most inLength. 0 stands for bad arguments, empty input and a failed ANSI conversion
// alike.
int32_t fmMacToAnsi(const unsigned char* inSource, unsigned char* outTarget, int32_t inLength)
{
    if (inSource == nullptr || outTarget == nullptr || inLength <= 0)
        return 0;
    const std::u16string units = MacScript_ToUnicode(inSource, inLength);
    std::string bytes;
    if (!ovak::VTextConverters::Encode(ovak::VTC_Win32Ansi, reinterpret_cast<const ovak::UniChar*>(units.data()),
                                       ovak::VIndex(units.size()), bytes))
        return 0;
    // The caller promised room for inLength bytes only, so anything the encoder gives beyond that
    // is dropped.
    const auto length = int32_t(std::min<size_t>(bytes.size(), size_t(inLength)));
    std::memcpy(outTarget, bytes.data(), size_t(length));
    return length;
}

int32_t fmAnsiToMac(const unsigned char* inSource, unsigned char* outTarget, int32_t inLength)
{
    if (inSource == nullptr || outTarget == nullptr || inLength <= 0)
        return 0;
    std::u16string units;
    if (!ovak::VTextConverters::Decode(ovak::VTC_Win32Ansi, inSource, ovak::VSize(inLength), units))
        return 0;
    return MacScript_FromUnicode(reinterpret_cast<const ovak::UniChar*>(units.data()), int32_t(units.size()), outTarget,
                                 inLength);
}
