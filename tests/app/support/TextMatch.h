// Reading a text back from a picture of a window: the product's own text
// drawing of the text, in a font of the bundled family, compared with the
// picture's brightness (SampleWindowTest, DesignEnvironmentTest).
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"

namespace apptest {

using ovak::kFontFaceNormal;
using ovak::VColor;
using ovak::VFont;
using ovak::VFontFace;
using ovak::VFontMgr;
using ovak::VImageGraphicContext;
using ovak::VPoint;
using ovak::VRect;
using ovak::VRefPtr;
using ovak::VString;

// How well a text, drawn in the list's font (or another size of it), matches the picture somewhere
// in the area: the best normalized correlation of the text's drawing with
// the picture's brightness over every place in the area (1 is the same
// drawing, its colours aside; a selected row's light text on a dark band
// counts as well as dark text on white). outWhere, when given, gets the
// middle of the drawing's inked box at that best place, in the picture's
// pixels (a place to click on the text). It tries every place of the
// area, so it is compiled with optimisation (TextMatch.cpp) even where the
// tests are not: the screen tests call it on whole screens many times.
double BestMatch(cairo_surface_t* inImage, const char* inText, const VRect& inArea, VFontFace inFace = kFontFaceNormal,
                 double inSize = 12, VPoint* outWhere = nullptr);

}   // namespace apptest
