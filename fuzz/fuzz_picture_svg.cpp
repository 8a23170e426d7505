// fuzz-libs: platform_graphics platform_core toolbox
// Reads hostile bytes as an SVG document (no base location: nothing outside
// the bytes is loaded) and renders a document that parses into a small
// image.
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
    if (VPictureData::Create(data, size, VString("image/svg+xml"), picture) == VE_OK) {
        if (!IsPictureSizeAllowed(picture->GetWidth(), picture->GetHeight()))
            std::abort();
        if (cairo_surface_t* image = picture->RenderImage(32, 32))
            cairo_surface_destroy(image);
    }
    VErrorContext::Current().Clear();
    return 0;
}
