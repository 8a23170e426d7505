// Between the picture factory and the codec sources: the constructors of
// the codecs of each family, and the pixel conversions they share (cairo
// keeps premultiplied ARGB in native 32-bit words; the libraries take
// straight RGBA bytes).
// Thread rule: no state; any task.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/VPictureCodec.h"

struct _GdkPixbuf;

namespace ovak::detail {

const VPictureCodec* NewPNGCodec();
const VPictureCodec* NewJPEGCodec();
const VPictureCodec* NewGIFCodec();
const VPictureCodec* NewBMPCodec();
const VPictureCodec* NewTIFFCodec();
const VPictureCodec* NewSVGCodec();
const VPictureCodec* NewPDFCodec();
const VPictureCodec* NewNativeCodec();

// A new transparent ARGB32 image surface, or null when the size is not
// allowed or cairo has no memory.
_cairo_surface* CreatePictureImage(int32_t inWidth, int32_t inHeight);
// Straight RGBA rows (4 bytes a pixel, no padding) into the image, which
// must have that size.
void StoreRGBA(_cairo_surface* ioImage, const uint8_t* inRGBA);
// The image's pixels as straight RGBA rows; false for a surface that is no
// ARGB32/RGB24 image.
bool LoadRGBA(_cairo_surface* inImage, std::vector<uint8_t>& outRGBA, int32_t& outWidth, int32_t& outHeight);
// A new premultiplied image of an 8-bit RGB or RGBA pixbuf; null for
// another layout or without memory.
_cairo_surface* SurfaceFromPixbuf(_GdkPixbuf* inPixbuf);
// Every page of PDF bytes drawn on white into a new ARGB32 image of its
// size (the caller destroys them); the pages' pixels together within the
// limit of one picture. On an error no image is left.
VError RenderPDFPages(const uint8_t* inBytes, size_t inSize, std::vector<_cairo_surface*>& outPages);
// The quality (0 to 1) of the ImageEncoding settings, or the default.
double GetEncodingQuality(const VValueBag* inSettings, double inDefault);

}  // namespace ovak::detail
