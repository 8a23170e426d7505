// Colours and style sheet names of the language's commands, shared by the
// object commands and the list box commands.
// A colour code is a longint: 0 or above an opaque 0x00RRGGBB, below 0 an
// automatic kind kept as it is (-16 transparent, -10000 "no change").
// Thread rule: stateless functions.
#pragma once

#include <cstdint>

#include "forms/model/EAutoStyleSheetType.h"
#include "platform/core/VError.h"

namespace ovak {
struct runtime8zLink;
}
using ovak::runtime8zLink;

namespace ovak {
class VColor;
class VString;
}   // namespace ovak

namespace formcmd {

constexpr int32_t kColor_Transparent = -16;
constexpr int32_t kColor_NoChange = -10000;

// A CSS colour text to a code: the fully transparent value gives -16 when
// inAllowTransparent, any other its red, green and blue (alpha dropped).
// False, with ioCode unchanged, when the text is not a CSS colour.
bool Color8ZFromCSS(const ovak::VString& inText, int32_t& ioCode, bool inAllowTransparent);
// Parameter n as a colour: an empty text -10000, a CSS text its code, a
// text that is no colour 0 with outError set to the toolbox's error 3;
// any other parameter read as a longint. outError is VE_OK on success.
// False when the text could not be read (the read raised its error).
bool Color8ZFromParam(runtime8zLink* inLink, int inNumber, int32_t& outCode, ovak::VError& outError,
                      bool inAllowTransparent);
// Writes a colour to output parameter n: a text variable receives
// "transparent" for -16, else the CSS text of inColor; any other the code.
void SetRGBColorParam(runtime8zLink* inLink, int inNumber, int32_t inCode, const ovak::VColor& inColor);
// The CSS text of a colour: "#RRGGBB", with the alpha when not opaque.
ovak::VString ColorToCSSText(const ovak::VColor& inColor);
// A legacy calculated colour (8 or 256 colour form) to two colour codes.
void GetRgbColorFromCalculatedColor(int32_t inCode, int32_t& outForeground, int32_t& outBackground);
// The automatic style sheet a name stands for ("__automatic__" 1,
// "__automatic_main_text__" 2, "__automatic_additional_text__" 3, else 0).
EAutoStyleSheetType GetAutoStyleSheetFromName(const ovak::VString& inName);
// The name of an automatic style sheet (empty for none).
ovak::VString GetAutoStyleSheetName(EAutoStyleSheetType inType);

}   // namespace formcmd
