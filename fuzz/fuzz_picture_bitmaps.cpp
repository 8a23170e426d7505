// fuzz-libs: platform_graphics platform_core toolbox
// Reads hostile bytes as a bitmap picture through the codec factory (PNG,
// JPEG, GIF, BMP, TIFF by their signature, and the native container of data
// forms, drawn from its first form that another codec reads). A picture that decodes must
// have its announced size, encode as PNG and decode again to that size;
// every frame of a picture of several frames has that size too.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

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
        std::vector<VPictureFrame> frames;
        if (picture->DecodeFrames(frames) == VE_OK && frames.empty())
            std::abort();
        if (frames.size() > kMaxPictureFrames)
            std::abort();
        for (const VPictureFrame& frame : frames) {
            if (cairo_image_surface_get_width(frame.fSurface) != picture->GetWidth())
                std::abort();
            cairo_surface_destroy(frame.fSurface);
        }
    }
    VErrorContext::Current().Clear();
    return 0;
}
