// BMP and TIFF through gdk-pixbuf: each with its own loader named by type
// (never by guessing, so that no other loader sees the bytes). The size is
// read from the format's own header first and checked against the limits;
// the loader's announced size is checked again before it allocates.
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "platform/core/VError.h"
#include "platform/graphics/detail/VPictureCodecsImpl.h"

namespace ovak::detail {

namespace {

uint32_t Read32(const uint8_t* p, bool inBig)
{
    return inBig ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                 : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
uint16_t Read16(const uint8_t* p, bool inBig) { return inBig ? uint16_t((p[0] << 8) | p[1]) : uint16_t((p[1] << 8) | p[0]); }

// The size a BMP header gives: the core header (12 bytes, 16-bit sides) or
// an info header (32-bit sides; the height is negative for top-down rows).
// Only the header sizes of the format's versions are taken, and the header
// and the start of the pixels must lie within the bytes, and so must the
// colour table: the loader allocates what they announce before it reads it.
bool BMPSize(const uint8_t* inBytes, size_t inSize, int64_t& outWidth, int64_t& outHeight)
{
    if (inSize < 26 || inBytes[0] != 'B' || inBytes[1] != 'M')
        return false;
    const uint32_t header = Read32(inBytes + 14, false);
    if (header != 12 && header != 16 && header != 40 && header != 52 && header != 56 && header != 64 &&
        header != 108 && header != 124)
        return false;
    if (uint64_t(14) + header > inSize)
        return false;
    // Nor may the pixels start beyond the bytes (the loader allocates up to
    // their announced start as well).
    if (Read32(inBytes + 10, false) > inSize)
        return false;
    if (header == 12) {
        outWidth = Read16(inBytes + 18, false);
        outHeight = Read16(inBytes + 20, false);
        return true;
    }
    // The colour table follows the header, four bytes an entry, at most 256
    // entries: the loader allocates the count the header announces.
    if (header >= 40) {
        const uint32_t colours = Read32(inBytes + 46, false);
        if (colours > 256 || uint64_t(14) + header + uint64_t(colours) * 4 > inSize)
            return false;
    }
    outWidth = int32_t(Read32(inBytes + 18, false));
    outHeight = int32_t(Read32(inBytes + 22, false));
    if (outHeight < 0)
        outHeight = -outHeight;
    return true;
}

// The size of the first image of a TIFF file (tags 256 and 257 of its first
// directory, short or long).
bool TIFFSize(const uint8_t* inBytes, size_t inSize, int64_t& outWidth, int64_t& outHeight)
{
    if (inSize < 8)
        return false;
    const bool big = inBytes[0] == 'M';
    const uint32_t ifd = Read32(inBytes + 4, big);
    if (ifd < 8 || uint64_t(ifd) + 2 > inSize)
        return false;
    const uint16_t count = Read16(inBytes + ifd, big);
    outWidth = outHeight = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t(ifd) + 2 + uint64_t(i) * 12;
        if (at + 12 > inSize)
            return false;
        const uint8_t* e = inBytes + at;
        const uint16_t tag = Read16(e, big), type = Read16(e + 2, big);
        if (tag != 256 && tag != 257)
            continue;
        const int64_t value = type == 3 ? Read16(e + 8, big) : type == 4 ? Read32(e + 8, big) : -1;
        (tag == 256 ? outWidth : outHeight) = value;
    }
    return outWidth >= 0 && outHeight >= 0;
}

// The announced size is checked once more: a loader that goes beyond the
// header's size is stopped before its allocation.
void OnSizePrepared(GdkPixbufLoader* inLoader, gint inWidth, gint inHeight, gpointer inTooLarge)
{
    if (!IsPictureSizeAllowed(inWidth, inHeight)) {
        *static_cast<bool*>(inTooLarge) = true;
        gdk_pixbuf_loader_set_size(inLoader, 1, 1);
    }
}

class VPixbufCodec : public VPictureCodec {
public:
    VPixbufCodec(const char* inLoader, std::vector<VString> inMimeTypes, std::vector<VString> inExtensions,
                 bool (*inSize)(const uint8_t*, size_t, int64_t&, int64_t&))
        : VPictureCodec(std::move(inMimeTypes), std::move(inExtensions)), fLoader(inLoader), fSize(inSize)
    {
    }
    bool CanEncode() const override { return true; }

    VError ReadSize(const uint8_t* inBytes, size_t inSize, int32_t& outWidth, int32_t& outHeight) const override
    {
        int64_t w = 0, h = 0;
        if (inBytes == nullptr || !fSize(inBytes, inSize, w, h))
            return vThrowError(VE_PICTURE_BAD_DATA);
        if (!IsPictureSizeAllowed(w, h))
            return vThrowError(VE_PICTURE_TOO_LARGE);
        outWidth = int32_t(w);
        outHeight = int32_t(h);
        return VE_OK;
    }

    VError Decode(const uint8_t* inBytes, size_t inSize, _cairo_surface** outSurface) const override
    {
        *outSurface = nullptr;
        int32_t w = 0, h = 0;
        if (VError err = ReadSize(inBytes, inSize, w, h); err != VE_OK)
            return err;
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(fLoader, nullptr);
        if (loader == nullptr)
            return vThrowError(VE_PICTURE_NO_CODEC);
        bool tooLarge = false;
        g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &tooLarge);
        const bool written = gdk_pixbuf_loader_write(loader, inBytes, inSize, nullptr) != FALSE;
        const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        VError err = VE_OK;
        if (tooLarge)
            err = vThrowError(VE_PICTURE_TOO_LARGE);
        else if (!written || !closed || pixbuf == nullptr)
            err = vThrowError(VE_PICTURE_BAD_DATA);
        else
            *outSurface = SurfaceFromPixbuf(pixbuf);
        if (err == VE_OK && *outSurface == nullptr)
            err = vThrowError(VE_MEMORY_FULL);
        g_object_unref(loader);
        return err;
    }

    VError Encode(_cairo_surface* inImage, const VValueBag*, std::vector<uint8_t>& outBytes) const override
    {
        outBytes.clear();
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        if (!LoadRGBA(inImage, rgba, w, h))
            return vThrowError(VE_INVALID_PARAMETER);
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, w, h, w * 4,
                                                     nullptr, nullptr);
        if (pixbuf == nullptr)
            return vThrowError(VE_MEMORY_FULL);
        gchar* buffer = nullptr;
        gsize size = 0;
        const gboolean saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, fLoader, nullptr, nullptr);
        g_object_unref(pixbuf);
        if (!saved) {
            g_free(buffer);
            return vThrowError(VE_PICTURE_CANNOT_ENCODE);
        }
        outBytes.assign(reinterpret_cast<uint8_t*>(buffer), reinterpret_cast<uint8_t*>(buffer) + size);
        g_free(buffer);
        return VE_OK;
    }

private:
    const char* fLoader;
    bool (*fSize)(const uint8_t*, size_t, int64_t&, int64_t&);
};

}  // namespace

_cairo_surface* SurfaceFromPixbuf(_GdkPixbuf* inPixbuf)
{
    const int w = gdk_pixbuf_get_width(inPixbuf), h = gdk_pixbuf_get_height(inPixbuf);
    const int channels = gdk_pixbuf_get_n_channels(inPixbuf), stride = gdk_pixbuf_get_rowstride(inPixbuf);
    if (gdk_pixbuf_get_bits_per_sample(inPixbuf) != 8 || (channels != 3 && channels != 4))
        return nullptr;
    cairo_surface_t* s = CreatePictureImage(w, h);
    if (s == nullptr)
        return nullptr;
    // Straight into the surface, premultiplied on the way.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int surfaceStride = cairo_image_surface_get_stride(s);
    const guchar* pixels = gdk_pixbuf_read_pixels(inPixbuf);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(surfaceStride));
        for (int x = 0; x < w; ++x) {
            const guchar* p = pixels + size_t(y) * size_t(stride) + size_t(x) * size_t(channels);
            const uint32_t a = channels == 4 ? p[3] : 255;
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

const VPictureCodec* NewBMPCodec()
{
    return new VPixbufCodec("bmp", {VString("image/bmp"), VString("image/x-bmp")}, {VString("bmp")}, BMPSize);
}

const VPictureCodec* NewTIFFCodec()
{
    return new VPixbufCodec("tiff", {VString("image/tiff")}, {VString("tif"), VString("tiff")}, TIFFSize);
}

}  // namespace ovak::detail
