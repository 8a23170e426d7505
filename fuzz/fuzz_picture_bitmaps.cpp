// fuzz-libs: platform_graphics platform_core toolbox
// Reads hostile bytes as a bitmap picture through the codec factory (PNG,
// JPEG, GIF, BMP, TIFF by their signature). A picture that decodes must
// have its announced size, encode as PNG and decode again to that size.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VRefPtr<VPictureData> picture;
    if (VPictureData::Create(data, size, VString(), picture) == VE_OK && !picture->IsVector()) {
        if (!IsPictureSizeAllowed(picture->GetWidth(), picture->GetHeight()))
            std::abort();
        if (cairo_surface_t* s = picture->RetainSurface()) {
            if (cairo_image_surface_get_width(s) != picture->GetWidth() ||
                cairo_image_surface_get_height(s) != picture->GetHeight())
                std::abort();
            VRefPtr<VPictureData> png;
            if (VPictureData::CreateFromImage(s, png) != VE_OK || png->GetWidth() != picture->GetWidth())
                std::abort();
            cairo_surface_destroy(s);
        }
    }
    VErrorContext::Current().Clear();
    return 0;
}
