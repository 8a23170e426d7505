// The window values of the engine and the value cells of the language:
// copies both ways, the text a value is written as, and the reading of
// numbers that accepts a decimal comma.
// Thread rule: no state.
#pragma once

#include <cstdint>

#include "importexport/detail/IE.h"

namespace ovak::ie {

// A real from text: spaces dropped, the last "," read as the decimal
// point and earlier ones as thousands separators; an empty text is 0.
// False (and 0) when the whole text is no number.
[[nodiscard]] bool ParseReal(const VString& inText, double& outValue);
// A 64-bit integer from text, a real rounded; false when it is no number.
[[nodiscard]] bool ParseInteger(const VString& inText, int64_t& outValue);
void CellToValue(const champvar_template<256>& inCell, IE_Value& outValue);
// A cell that owns its payload (the caller disposes it); false for a kind
// without stored form here.
[[nodiscard]] bool ValueToCell(const IE_Value& inValue, champvar_template<256>* outCell);
// The XML forms: reals with a point, ISO dates, hh:mm:ss times, true and
// false, BLOBs in Base64 (only in full form).
void FormatXMLValue(const IE_Value& inValue, const VString& inFormat, bool inFull, VString& outText);
// Reads those forms back; false when the text is not in the XML form of
// the target kind (the generic conversion then applies).
bool ParseXMLValue(const VString& inText, uint8_t inTarget, IE_Value& outValue);
// The kind text (MIME type) of encoded picture bytes by their signature;
// empty when no codec knows them.
VString PictureKindOfBytes(const std::string& inBytes);
// The picture in PNG when it is a bitmap of another format; false (nothing
// to change) for PNG, vector formats and bytes no codec reads.
bool PictureBytesAsPNG(const std::string& inBytes, const VString& inKind, std::string& outBytes);
void FormatValue(const IE_Value& inValue, const VString& inFormat, int16_t inFormatNumber, bool inAsText, bool inFull,
                 VString& outText);

}   // namespace ovak::ie
