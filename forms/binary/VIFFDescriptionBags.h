// The drawing ("draw") and font ("font") description chunks of binary
// forms: a 32-bit byte count, then a value bag of that many bytes in the
// toolbox's stream form. The bag is in the byte order of the machine that
// wrote the form, as the count is. The run-time reader and the form
// editor's document both read them through these functions.
// Thread rule: none of these keeps state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VValueBag.h"
#include "toolbox/VDescription.h"
#include "platform/core/VRefPtr.h"

struct _GroupContext;

namespace ovak {
class VLayoutObjectDrawingSpec;
class VLayoutObjectFontSpec;
}   // namespace ovak

namespace ovak::binaryform {

// A description larger than this is refused (kIFFBadForm).
inline constexpr int32_t kMaxDescriptionBag = 1 << 20;

// Reads the open chunk's bag into outBag. A count of 0 or less, or a bag
// that does not read, leaves outBag null (the description in force stays);
// a count beyond the chunk is refused (kIFFShortChunk) before anything is
// allocated, and so is a count above inMaximum (kIFFBadForm). A
// chunk-layer result code, or -36 when memory ran out. The settings bags
// that follow list boxes and web areas are read the same way.
[[nodiscard]] int32_t ReadDescriptionBag(_GroupContext* ioContext, VRefPtr<VValueBag>& outBag,
                                         int32_t inMaximum = kMaxDescriptionBag);
// Writes a whole chunk of tag inTag holding the bag, in this machine's
// byte order.
[[nodiscard]] int32_t WriteDescriptionBag(_GroupContext* ioContext, int32_t inTag, const VValueBag& inBag);

// The same two for descriptions written and read through the bag stream
// target, without a bag. Reading: outBytes holds the chunk's bag stream
// (empty when the count is 0 or less), turned into this machine's byte
// order by outReader, which has checked it whole; outParsed is false when
// the bytes do not form a bag stream (the description in force stays).
// The result codes are those of ReadDescriptionBag.
[[nodiscard]] int32_t ReadDescription(_GroupContext* ioContext, std::vector<uint8_t>& outBytes,
                                      VBagStreamDescriptionReader& outReader, bool& outParsed,
                                      int32_t inMaximum = kMaxDescriptionBag);
// Writes a whole chunk of tag inTag holding the bytes of a bag stream.
[[nodiscard]] int32_t WriteDescriptionBytes(_GroupContext* ioContext, int32_t inTag, const void* inBytes,
                                            int32_t inCount);

// The drawing settings a "draw" bag describes: corner radius (5),
// line width (1), hairline, dash, line and fill modes (1), line colour
// (black) and fill colour (white), each default when the bag lacks it.
void DrawingSpecFromBag(const VValueBag& inBag, VLayoutObjectDrawingSpec& outSpec);
// The font settings a "font" bag describes: size (12), face (bold,
// italic, underline bits), name, justification, line height, and either
// the automatic font (kinds 1 to 3) or the style sheet (-1 none).
void FontSpecFromBag(const VValueBag& inBag, VLayoutObjectFontSpec& ioSpec);

// The bags of descriptions that older forms give as plain values: every
// setting of the drawing description; a font of that name, size, face
// and justification with no style sheet and no automatic font.
void DrawingSpecToBag(const VLayoutObjectDrawingSpec& inSpec, VValueBag& ioBag);
void PlainFontToBag(const VString& inName, int16_t inSize, int16_t inFace, int16_t inJust, VValueBag& ioBag);

}   // namespace ovak::binaryform
