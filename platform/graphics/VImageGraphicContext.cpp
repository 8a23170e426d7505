// The image graphic context: a cairo ARGB32 image surface of the asked size,
// read back pixel by pixel or written out as PNG.
#include "platform/graphics/VImageGraphicContext.h"

#include <cairo.h>

namespace ovak {

namespace {

// Makes an image surface, hands it to the base class to draw on, and reads the result back as
// single pixels or PNG data. Each reader fetches the surface, stops on null, and flushes before
// touching the pixels so that pending drawing is included.
cairo_surface_t* CreateImageSurface(int32_t inWidth, int32_t inHeight)
{
    if (inWidth < 1 || inHeight < 1)
        return nullptr;
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inWidth, inHeight);
}

}  // namespace

VImageGraphicContext::VImageGraphicContext(int32_t inWidth, int32_t inHeight)
    : VCairoGraphicContext(CreateImageSurface(inWidth, inHeight))
{
    // Without a valid surface the size stays 0 by 0, so GetPixel's bounds test rejects every
    // coordinate.
    if (IsValid()) {
        fWidth = inWidth;
        fHeight = inHeight;
    }
}

VColor VImageGraphicContext::GetPixel(int32_t inX, int32_t inY)
{
    cairo_surface_t* surface = GetSurface();
    if (surface == nullptr || inX < 0 || inY < 0 || inX >= fWidth || inY >= fHeight)
        return VColor(0, 0, 0, 0);
    cairo_surface_flush(surface);
    // Rows lie stride bytes apart, which need not equal width * 4.
    const unsigned char* row = cairo_image_surface_get_data(surface) + inY * cairo_image_surface_get_stride(surface);
    uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[inX];
    uint32_t a = pixel >> 24;
    // Adding a / 2 rounds to nearest: with alpha 128, a stored 64 gives (16320 + 64) / 128 = 128.
    // Alpha 0 is caught first, as it would divide by zero.
    auto channel = [a](uint32_t inValue) { return uint8_t(a == 0 ? 0 : (inValue * 255 + a / 2) / a); };
    return VColor(channel((pixel >> 16) & 0xFF), channel((pixel >> 8) & 0xFF), channel(pixel & 0xFF), uint8_t(a));
}

bool VImageGraphicContext::SaveAsPNG(const std::filesystem::path& inPath)
{
    cairo_surface_t* surface = GetSurface();
    if (surface == nullptr)
        return false;
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, inPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool VImageGraphicContext::GetPNGBytes(std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    cairo_surface_t* surface = GetSurface();
    if (surface == nullptr)
        return false;
    cairo_surface_flush(surface);
    // cairo hands over the file in successive pieces, so each one is appended.
    auto append = [](void* ioClosure, const unsigned char* inData, unsigned int inLength) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(ioClosure);
        bytes->insert(bytes->end(), inData, inData + inLength);
        return CAIRO_STATUS_SUCCESS;
    };
    // A failure midway may leave some pieces behind, hence the second clear.
    if (cairo_surface_write_to_png_stream(surface, append, &outBytes) != CAIRO_STATUS_SUCCESS) {
        outBytes.clear();
        return false;
    }
    return true;
}

}  // namespace ovak
