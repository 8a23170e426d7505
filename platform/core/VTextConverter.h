// Character-set conversion between UTF-16 code units and the byte forms of
// the toolbox character sets (CharSet in VString.h). UTF-8 and UTF-16 have
// direct paths; every other set goes through an ICU converter opened per
// call, so the functions may be called from any task at the same time.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/VString.h"

namespace ovak {

// Further sets of the same numbering as CharSet (VString.h), known to the
// converters: the DOS set of DIF and dBASE files, and UTF-7.
inline constexpr CharSet VTC_IBM437 = CharSet(18);
inline constexpr CharSet VTC_UTF_7 = CharSet(19);

namespace VTextConverters {
    // The ICU converter name of a set, or null for VTC_UNKNOWN and unknown codes.
    const char* GetNameFromCharSet(CharSet inSet);
    // The set for a name ("UTF-8", "iso-8859-1", "macintosh", "Shift_JIS"...),
    // matched through ICU's aliases; VTC_UNKNOWN when none of ours fits.
    CharSet GetCharSetFromName(std::string_view inName);
    // Bytes of one terminator in that set: 2 for the UTF-16 sets, 4 for
    // UTF-32, 1 otherwise.
    VSize GetTerminatorSize(CharSet inSet);
    // Looks for a byte-order mark at the start of the bytes: its size (0
    // when none) and the set it designates.
    VSize ParseBOM(const void* inBytes, VSize inLength, CharSet& outSet);

    // Decodes bytes into code units; malformed bytes become U+FFFD. False
    // when the set is unknown or ICU cannot open its converter (outUnits
    // is then empty).
    [[nodiscard]] bool Decode(CharSet inSet, const void* inBytes, VSize inLength, std::u16string& outUnits);
    // Encodes code units; characters the set cannot hold become its
    // substitution character. Appends to outBytes. False when the set is unknown.
    [[nodiscard]] bool Encode(CharSet inSet, const UniChar* inUnits, VIndex inCount, std::string& outBytes);
    // Composes combining characters with the characters before them (the
    // canonical composed form); the units stay as they were when that fails.
    void Compose(std::u16string& ioUnits);
}  // namespace VTextConverters

}  // namespace ovak
