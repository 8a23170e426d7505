// Reading a text back from a picture of a window: the product's own text
// drawing of the text, in a font of the bundled family, compared with the
// picture's brightness (SampleWindowTest, DesignEnvironmentTest).
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
// pixels (a place to click on the text).
inline double BestMatch(cairo_surface_t* inImage, const char* inText, const VRect& inArea,
                        VFontFace inFace = kFontFaceNormal, double inSize = 12, VPoint* outWhere = nullptr)
{
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(VString("DejaVu Sans"), inFace, inSize));
    const int w = 120, h = 18;
    VImageGraphicContext text(w, h);
    text.SetFillColor(VColor(255, 255, 255));
    text.FillRect(VRect{0, 0, double(w), double(h)});
    text.SetFont(font.Get());
    text.SetTextColor(VColor(0, 0, 0));
    text.DrawText(VString(inText), VPoint{2, 13});
    // The drawing's inked box, and its brightness there.
    int left = w, right = -1, top = h, bottom = -1;
    std::vector<double> ink(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const VColor c = text.GetPixel(x, y);
            ink[size_t(y * w + x)] = (c.GetRed() + c.GetGreen() + c.GetBlue()) / 3.0;
            if (ink[size_t(y * w + x)] < 200) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    if (right < left)
        return 0;
    const int tw = right - left + 1, th = bottom - top + 1;
    const int width = cairo_image_surface_get_width(inImage), height = cairo_image_surface_get_height(inImage);
    const int stride = cairo_image_surface_get_stride(inImage);
    const unsigned char* data = cairo_image_surface_get_data(inImage);
    const auto shade = [&](int x, int y) {
        const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        return (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
    };
    double best = 0;
    for (int oy = int(inArea.y); oy + th <= int(inArea.y + inArea.height) && oy + th <= height; ++oy)
        for (int ox = int(inArea.x); ox + tw <= int(inArea.x + inArea.width) && ox + tw <= width; ++ox) {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x) {
                    const double a = ink[size_t((top + y) * w + left + x)], b = shade(ox + x, oy + y);
                    sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
                }
            const double n = double(tw * th);
            const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
            if (va > 0 && vb > 0) {
                const double score = std::abs(sab - sa * sb / n) / std::sqrt(va * vb);
                if (score > best) {
                    best = score;
                    if (outWhere != nullptr)
                        *outWhere = VPoint{ox + tw / 2.0, oy + th / 2.0};
                }
            }
        }
    return best;
}

}   // namespace apptest
