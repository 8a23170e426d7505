// Small pictures made by code for the picture tests: a drawn image with
// four coloured quarters, its encoding through a codec, a one-page PDF
// drawn with cairo, and pixel reading of surfaces.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/VColor.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"

namespace pict_test {

inline const ovak::VColor kRed{255, 0, 0}, kGreen{0, 160, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// A w x h image: red, green, blue and yellow quarters (top left, top right,
// bottom left, bottom right). The caller destroys it.
inline cairo_surface_t* MakeQuarters(int w = 8, int h = 6)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    const ovak::VColor colors[4] = {kRed, kGreen, kBlue, kYellow};
    for (int q = 0; q < 4; ++q) {
        cairo_set_source_rgb(cr, colors[q].GetRed() / 255.0, colors[q].GetGreen() / 255.0, colors[q].GetBlue() / 255.0);
        cairo_rectangle(cr, (q % 2) * w / 2, (q / 2) * h / 2, w / 2, h / 2);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

inline ovak::VColor PixelOf(cairo_surface_t* s, int x, int y)
{
    cairo_surface_flush(s);
    const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    const uint32_t a = p >> 24;
    auto c = [a](uint32_t v) { return uint8_t(a == 0 ? 0 : (v * 255 + a / 2) / a); };
    return {c((p >> 16) & 0xFF), c((p >> 8) & 0xFF), c(p & 0xFF), uint8_t(a)};
}

inline bool Near(const ovak::VColor& a, const ovak::VColor& b, int tolerance)
{
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.GetRed(), b.GetRed()) <= tolerance && d(a.GetGreen(), b.GetGreen()) <= tolerance &&
           d(a.GetBlue(), b.GetBlue()) <= tolerance && d(a.GetAlpha(), b.GetAlpha()) <= tolerance;
}

// The quarters encoded by the codec of that MIME type.
inline std::vector<uint8_t> EncodeQuarters(const char* inMime, int w = 8, int h = 6)
{
    const ovak::VPictureCodec* codec = ovak::VPictureCodecFactory::Get().FindByMimeType(ovak::VString(inMime));
    std::vector<uint8_t> bytes;
    cairo_surface_t* s = MakeQuarters(w, h);
    if (codec != nullptr)
        (void)codec->Encode(s, nullptr, bytes);
    cairo_surface_destroy(s);
    return bytes;
}

inline cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                        data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A one-page PDF of w x h points: its left half red, its right half blue.
inline std::vector<uint8_t> MakePDF(double w = 40, double h = 20)
{
    std::vector<uint8_t> bytes;
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(AppendBytes, &bytes, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, w / 2, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, w / 2, 0, w / 2, h);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    return bytes;
}

inline const char* kSVG =
    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"10\">"
    "<rect x=\"0\" y=\"0\" width=\"15\" height=\"10\" fill=\"#ff0000\"/>"
    "<rect x=\"15\" y=\"0\" width=\"15\" height=\"10\" fill=\"#0000ff\"/></svg>";

inline ovak::VRefPtr<ovak::VPictureData> MakeData(const std::vector<uint8_t>& inBytes, const char* inKind = "")
{
    ovak::VRefPtr<ovak::VPictureData> data;
    (void)ovak::VPictureData::Create(inBytes.data(), inBytes.size(), ovak::VString(inKind), data);
    return data;
}

}  // namespace pict_test
