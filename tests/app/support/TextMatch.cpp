// Reading a text back from a picture of a window (TextMatch.h).
#include "tests/app/support/TextMatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace apptest {

double BestMatch(cairo_surface_t* inImage, const char* inText, const VRect& inArea, VFontFace inFace, double inSize,
                 VPoint* outWhere)
{
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(VString("DejaVu Sans"), inFace, inSize));
    const int w = 120, h = 18;
    VImageGraphicContext text(w, h);
    text.SetFillColor(VColor(255, 255, 255));
    text.FillRect(VRect{0, 0, double(w), double(h)});
    text.SetFont(font.Get());
    text.SetTextColor(VColor(0, 0, 0));
    text.DrawText(VString(inText), VPoint{2, 13});
    // The drawing's inked box: its pixels darker than 200 in the mean.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const VColor c = text.GetPixel(x, y);
            if (c.GetRed() + c.GetGreen() + c.GetBlue() < 600) {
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
    // The places tried: the drawing's box inside the area and the picture.
    const int x0 = std::max(0, int(inArea.x)), y0 = std::max(0, int(inArea.y));
    const int x1 = std::min(int(inArea.x + inArea.width), width), y1 = std::min(int(inArea.y + inArea.height), height);
    if (x1 - x0 < tw || y1 - y0 < th)
        return 0;
    // Brightness is kept as the sum of the three channels (three times the
    // mean): the correlation does not change with the scale, and every sum
    // below is a whole number, exact in 64 bits. The picture's sums over a
    // box come from running totals; the products with the drawing from its
    // inked pixels alone, the white around them being a multiple of the
    // box's sum.
    const int rw = x1 - x0, rh = y1 - y0;
    std::vector<int32_t> shade(size_t(rw) * size_t(rh));
    std::vector<int64_t> sum(size_t(rw + 1) * size_t(rh + 1), 0), squares(sum.size(), 0);
    for (int y = 0; y < rh; ++y) {
        const unsigned char* row = data + size_t(y0 + y) * size_t(stride);
        int64_t lineSum = 0, lineSquares = 0;
        for (int x = 0; x < rw; ++x) {
            uint32_t p;
            std::memcpy(&p, row + size_t(x0 + x) * 4, 4);
            const int32_t b = int32_t(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
            shade[size_t(y) * size_t(rw) + size_t(x)] = b;
            lineSum += b, lineSquares += int64_t(b) * b;
            const size_t at = size_t(y + 1) * size_t(rw + 1) + size_t(x + 1);
            sum[at] = sum[at - size_t(rw + 1)] + lineSum;
            squares[at] = squares[at - size_t(rw + 1)] + lineSquares;
        }
    }
    constexpr int32_t kWhite = 3 * 255;
    struct Inked {
        size_t fOffset;
        int32_t fWeight;   // white less the pixel's brightness
    };
    std::vector<Inked> inked;
    int64_t sa = 0, saa = 0;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            const VColor c = text.GetPixel(left + x, top + y);
            const int32_t a = int32_t(c.GetRed()) + c.GetGreen() + c.GetBlue();
            sa += a, saa += int64_t(a) * a;
            if (a < kWhite)
                inked.push_back(Inked{size_t(y) * size_t(rw) + size_t(x), kWhite - a});
        }
    const int64_t n = int64_t(tw) * th;
    const double va = double(n * saa - sa * sa);
    // Plain pointers in the loops: a container's access is a call wherever
    // the file is built without optimisation.
    const size_t w1 = size_t(rw + 1), below = size_t(th) * w1;
    const int64_t* sums = sum.data();
    const int64_t* squareSums = squares.data();
    const Inked* const firstInked = inked.data();
    const Inked* const endInked = firstInked + inked.size();
    double best = 0;
    for (int oy = 0; oy + th <= rh; ++oy)
        for (int ox = 0; ox + tw <= rw; ++ox) {
            const size_t at = size_t(oy) * w1 + size_t(ox);
            const int64_t sb = sums[at + below + size_t(tw)] - sums[at + size_t(tw)] - sums[at + below] + sums[at];
            const int64_t sbb = squareSums[at + below + size_t(tw)] - squareSums[at + size_t(tw)] -
                                squareSums[at + below] + squareSums[at];
            const double vb = double(n * sbb - sb * sb);
            if (va <= 0 || vb <= 0)
                continue;
            const int32_t* place = shade.data() + size_t(oy) * size_t(rw) + size_t(ox);
            int64_t darker = 0;
            for (const Inked* i = firstInked; i != endInked; ++i)
                darker += int64_t(i->fWeight) * place[i->fOffset];
            const int64_t sab = kWhite * sb - darker;
            const double score = std::abs(double(n * sab - sa * sb)) / std::sqrt(va * vb);
            if (score > best) {
                best = score;
                if (outWhere != nullptr)
                    *outWhere = VPoint{x0 + ox + tw / 2.0, y0 + oy + th / 2.0};
            }
        }
    return best;
}

}   // namespace apptest
