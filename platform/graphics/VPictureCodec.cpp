// The codec base (names, signatures, no encoder), the factory that holds
// one codec of each format, and the pixel conversions the codecs share.
#include "platform/graphics/VPictureCodec.h"

#include <cairo.h>

#include <cstring>

#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VPictureKinds.h"
#include "platform/graphics/VPictureMetadata.h"
#include "platform/graphics/detail/VPictureCodecsImpl.h"

namespace ovak {

// Picks a codec for picture data and supplies what codecs share. The factory owns one codec of
// each format and asks them in list order, by extension, by MIME type or by the kind read from the
// bytes. The base class supplies defaults: encoding is refused, and several-frame decoding wraps
// the single-picture Decode. The detail helpers move pixels between straight RGBA bytes and
// cairo's premultiplied words. The size check here guards the creation of picture images.
bool IsPictureSizeAllowed(int64_t inWidth, int64_t inHeight)
{
    // The sides are tested before the product, so the multiplication only runs on values already
    // within kMaxPictureSide.
    return inWidth >= 1 && inHeight >= 1 && inWidth <= kMaxPictureSide && inHeight <= kMaxPictureSide &&
           inWidth * inHeight <= kMaxPicturePixels;
}

VPictureCodec::VPictureCodec(std::vector<VString> inMimeTypes, std::vector<VString> inExtensions)
    : fMimeTypes(std::move(inMimeTypes)), fExtensions(std::move(inExtensions))
{
}

void VPictureCodec::GetNthExtension(VIndex inIndex, VString& outExtension) const
{
    // An index out of range gives an empty string, so a caller's old value never survives.
    outExtension = inIndex >= 0 && inIndex < CountExtensions() ? fExtensions[size_t(inIndex)] : VString();
}

void VPictureCodec::GetNthMimeType(VIndex inIndex, VString& outMimeType) const
{
    outMimeType = inIndex >= 0 && inIndex < CountMimeTypes() ? fMimeTypes[size_t(inIndex)] : VString();
}

bool VPictureCodec::MatchExtension(const VString& inExtension) const
{
    VString bare = inExtension;
    // One leading dot is dropped, so ".png" and "png" both match; letter case is ignored.
    if (!bare.IsEmpty() && bare.GetCPointer()[0] == '.')
        bare = VString(bare.GetCPointer() + 1, bare.GetLength() - 1);
    for (const VString& e : fExtensions)
        if (e.EqualToString(bare, false))
            return true;
    return false;
}

bool VPictureCodec::MatchMimeType(const VString& inMimeType) const
{
    for (const VString& m : fMimeTypes)
        if (m.EqualToString(inMimeType, false))
            return true;
    return false;
}

bool VPictureCodec::ValidateData(const uint8_t* inBytes, size_t inSize) const
{
    // Only the kind recognised from the bytes is compared with this codec's MIME types; the data
    // is not decoded here.
    return MatchMimeType(GetPictureKindOfData(inBytes, inSize));
}

// The default for codecs that cannot write: outBytes is emptied before the error, so no earlier
// result is left in it.
VError VPictureCodec::Encode(_cairo_surface*, const VValueBag*, std::vector<uint8_t>& outBytes) const
{
    outBytes.clear();
    return vThrowError(VE_PICTURE_CANNOT_ENCODE);
}

VPictureCodecFactory::VPictureCodecFactory()
{
    // The order matters: the Find methods return the first codec that matches. The factory owns
    // these objects and deletes them in its destructor.
    fCodecs = {detail::NewPNGCodec(),  detail::NewJPEGCodec(), detail::NewGIFCodec(), detail::NewBMPCodec(),
               detail::NewTIFFCodec(), detail::NewSVGCodec(),  detail::NewPDFCodec(), detail::NewNativeCodec()};
}

VPictureCodecFactory::~VPictureCodecFactory()
{
    for (const VPictureCodec* c : fCodecs)
        delete c;
}

const VPictureCodecFactory& VPictureCodecFactory::Get()
{
    // Built on the first call and shared from then on; codec pointers handed out belong to it, so
    // callers must not delete them.
    static const VPictureCodecFactory sFactory;
    return sFactory;
}

const VPictureCodec* VPictureCodecFactory::GetNthCodec(VIndex inIndex) const
{
    return inIndex >= 0 && inIndex < CountCodecs() ? fCodecs[size_t(inIndex)] : nullptr;
}

const VPictureCodec* VPictureCodecFactory::FindByExtension(const VString& inExtension) const
{
    for (const VPictureCodec* c : fCodecs)
        if (c->MatchExtension(inExtension))
            return c;
    return nullptr;
}

const VPictureCodec* VPictureCodecFactory::FindByMimeType(const VString& inMimeType) const
{
    for (const VPictureCodec* c : fCodecs)
        if (c->MatchMimeType(inMimeType))
            return c;
    return nullptr;
}

const VPictureCodec* VPictureCodecFactory::FindByData(const uint8_t* inBytes, size_t inSize) const
{
    if (inBytes == nullptr || inSize == 0)
        return nullptr;
    const VString kind = GetPictureKindOfData(inBytes, inSize);
    return kind.IsEmpty() ? nullptr : FindByMimeType(kind);
}

const VPictureCodec* VPictureCodecFactory::FindCodec(const uint8_t* inBytes, size_t inSize, const VString& inKind) const
{
    // The bytes win over the name: data recognised as PNG gets the PNG codec even when inKind says
    // JPEG.
    if (const VPictureCodec* c = FindByData(inBytes, inSize))
        return c;
    if (inBytes == nullptr || inSize == 0 || inKind.IsEmpty())
        return nullptr;
    // Only SVG is text without a fixed signature; any other kind named for
    // bytes without its signature is damaged data.
    const VPictureCodec* named = FindByMimeType(inKind);
    // inKind may be a MIME type or a file extension, tried in that order.
    if (named == nullptr)
        named = FindByExtension(inKind);
    return named != nullptr && named->IsVector() && named->MatchMimeType(VString("image/svg+xml")) ? named : nullptr;
}

bool VPictureCodecFactory::CheckData(const uint8_t* inBytes, size_t inSize) const
{
    // A known signature is not enough: the codec must also manage to read a size from the data.
    // The size itself is discarded.
    const VPictureCodec* c = FindByData(inBytes, inSize);
    int32_t w = 0, h = 0;
    if (c == nullptr)
        return false;
    StErrorDrop dropped;
    return c->ReadSize(inBytes, inSize, w, h) == VE_OK;
}

namespace detail {

// The caller owns the returned surface and must destroy it. Null means a refused size or a failed
// creation.
_cairo_surface* CreatePictureImage(int32_t inWidth, int32_t inHeight)
{
    if (!IsPictureSizeAllowed(inWidth, inHeight))
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inWidth, inHeight);
    // cairo returns a surface in an error state rather than null, so the status is tested and that
    // surface released.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// inRGBA must hold width * height * 4 bytes with no padding between rows, and ioImage must be an
// ARGB32 image, since alpha goes into the top byte.
void StoreRGBA(_cairo_surface* ioImage, const uint8_t* inRGBA)
{
    cairo_surface_flush(ioImage);
    const int w = cairo_image_surface_get_width(ioImage);
    const int h = cairo_image_surface_get_height(ioImage);
    const int stride = cairo_image_surface_get_stride(ioImage);
    unsigned char* data = cairo_image_surface_get_data(ioImage);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        const uint8_t* src = inRGBA + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x, src += 4) {
            const uint32_t a = src[3];
            // Premultiplies with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            // LoadRGBA turns that back into 199, so a round trip through a translucent pixel can
            // lose a little.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre(src[0]) << 16) | (pre(src[1]) << 8) | pre(src[2]);
        }
    }
    // cairo must be told that the pixels were changed behind its back, or it may go on using
    // cached contents.
    cairo_surface_mark_dirty(ioImage);
}

// Reads only ARGB32 and RGB24 image surfaces. On false outRGBA is unchanged, but the width and
// height may already have been written.
bool LoadRGBA(_cairo_surface* inImage, std::vector<uint8_t>& outRGBA, int32_t& outWidth, int32_t& outHeight)
{
    if (inImage == nullptr || cairo_surface_get_type(inImage) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(inImage);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;
    cairo_surface_flush(inImage);
    outWidth = cairo_image_surface_get_width(inImage);
    outHeight = cairo_image_surface_get_height(inImage);
    const int stride = cairo_image_surface_get_stride(inImage);
    const unsigned char* data = cairo_image_surface_get_data(inImage);
    if (data == nullptr || outWidth < 1 || outHeight < 1)
        return false;
    outRGBA.resize(size_t(outWidth) * size_t(outHeight) * 4);
    uint8_t* dst = outRGBA.data();
    for (int y = 0; y < outHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < outWidth; ++x, dst += 4) {
            const uint32_t p = row[x];
            // The top byte of an RGB24 pixel is unused and carries no alpha, so such pixels count
            // as opaque.
            const uint32_t a = format == CAIRO_FORMAT_RGB24 ? 255 : p >> 24;
            auto straight = [a](uint32_t c) {
                const uint32_t v = a == 0 ? 0 : (c * 255 + a / 2) / a;
                // A channel larger than its alpha would overflow the byte: 200 at alpha 100 gives
                // 510, held to 255.
                return uint8_t(v > 255 ? 255 : v);
            };
            dst[0] = straight((p >> 16) & 0xFF);
            dst[1] = straight((p >> 8) & 0xFF);
            dst[2] = straight(p & 0xFF);
            dst[3] = uint8_t(a);
        }
    }
    return true;
}

double GetEncodingQuality(const VValueBag* inSettings, double inDefault)
{
    double q = inDefault;
    if (inSettings != nullptr)
        (void)inSettings->GetReal(ImageEncoding::ImageQuality, q);
    // The default is clamped too: 1.5 becomes 1 and -0.2 becomes 0.
    return q < 0 ? 0 : q > 1 ? 1 : q;
}

}  // namespace detail

VError VPictureCodec::DecodeFrames(const uint8_t* inBytes, size_t inSize, std::vector<VPictureFrame>& outFrames) const
{
    outFrames.clear();
    _cairo_surface* surface = nullptr;
    // On failure the list stays empty. On success the surface is passed on inside the single frame
    // and is not destroyed here.
    if (VError err = Decode(inBytes, inSize, &surface); err != VE_OK)
        return err;
    outFrames.push_back({surface, 0});
    return VE_OK;
}

}  // namespace ovak
