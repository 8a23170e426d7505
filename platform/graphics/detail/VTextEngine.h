// The text engine under fonts, metrics, layouts and text drawing: one pango
// font map over a private fontconfig configuration (the bundled family and
// the project's font file only), pango contexts at 72 dpi with fixed font
// options (no hinting, no hinted metrics), and the conversion of UTF-16
// texts to the UTF-8 pango lays out. For the text sources of this folder
// only; pango's own types stay forward-declared here.
// Thread rule: pango objects are not shared between threads, so every call
// that reaches one holds the engine's lock (GetLock).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VFont.h"

struct _PangoContext;
struct _PangoFontDescription;
struct _PangoAttrList;

namespace ovak::textengine {

std::recursive_mutex& GetLock();

// How glyph edges are drawn; measuring is the same for all three.
enum class Antialias { kGray, kNone, kSubpixel };
// The engine's context for that antialiasing (kGray is the measuring one);
// owned by the engine, null when pango could not be set up. The caller
// holds the lock as long as it uses the context.
_PangoContext* GetContext(Antialias inAntialias = Antialias::kGray);

// The family, size, weight and style of the font (the caller frees it).
_PangoFontDescription* NewFontDescription(const VString& inName, VFontFace inFace, double inPixelSize);
// Underline and strike-through of the face over the bytes [inStart, inEnd).
void AddFaceAttributes(_PangoAttrList* ioList, VFontFace inFace, uint32_t inStart, uint32_t inEnd);
// The family the configuration draws a name with (takes the lock).
VString GetMatchedFamily(const VString& inName);

// A text in UTF-8 with the byte offset of each UTF-16 unit (and of the
// end); a lone surrogate, and a NUL, becomes U+FFFD.
struct Utf8Text {
    std::string bytes;
    std::vector<int32_t> byteOfUnit;   // length + 1 entries
    // The first unit whose byte is at or after inByte (the length beyond).
    int32_t UnitOfByte(int32_t inByte) const;
};
Utf8Text ToUtf8(const VString& inText);

// Family names of the configuration, sorted; whether the project file was
// read, and why not (each takes the lock).
std::vector<VString> GetFamilyNames();
// The full names of the installed fonts (family and style), sorted.
std::vector<VString> GetFullNames();
// Whether the configuration has the family (compared as fontconfig does)
// and, when it has, whether one of its faces is bold (inBold) or italic or
// oblique (otherwise).
bool IsKnownFamily(const VString& inFamily);
bool FamilyHasFace(const VString& inFamily, bool inBold);
bool IsConfigured();
std::string GetConfigurationError();

}   // namespace ovak::textengine
