// The bitmap codecs over their reference libraries: PNG through libpng's
// simplified reader and writer, JPEG through libjpeg, GIF through giflib
// (the first frame only, the way a still picture shows it). Every reader
// checks the size on the header before it allocates a pixel.
#include <cairo.h>
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// After stdio: libjpeg's header needs FILE and size_t.
#include <jpeglib.h>

#include "platform/core/VError.h"
#include "platform/graphics/detail/VPictureCodecsImpl.h"

namespace ovak::detail {

namespace {

// PNG ------------------------------------------------------------------

class VPNGCodec final : public VPictureCodec {
public:
    VPNGCodec() : VPictureCodec({VString("image/png")}, {VString("png")}) {}
    bool CanEncode() const override { return true; }

    VError ReadSize(const uint8_t* inBytes, size_t inSize, int32_t& outWidth, int32_t& outHeight) const override
    {
        // libpng's simplified reader expects a zeroed struct with the version set. The begin call
        // takes only the header, so the size is known before any pixel is decoded.
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, inBytes, inSize))
            return vThrowError(VE_PICTURE_BAD_DATA);
        const int64_t w = image.width, h = image.height;
        png_image_free(&image);
        if (!IsPictureSizeAllowed(w, h))
            return vThrowError(VE_PICTURE_TOO_LARGE);
        outWidth = int32_t(w);
        outHeight = int32_t(h);
        return VE_OK;
    }

    VError Decode(const uint8_t* inBytes, size_t inSize, _cairo_surface** outSurface) const override
    {
        *outSurface = nullptr;
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, inBytes, inSize))
            return vThrowError(VE_PICTURE_BAD_DATA);
        if (!IsPictureSizeAllowed(image.width, image.height)) {
            png_image_free(&image);
            return vThrowError(VE_PICTURE_TOO_LARGE);
        }
        // Straight into the surface's memory, in cairo's byte order, then
        // premultiplied in place: one buffer of pixels, not two.
        cairo_surface_t* s = CreatePictureImage(int32_t(image.width), int32_t(image.height));
        if (s == nullptr) {
            png_image_free(&image);
            return vThrowError(VE_MEMORY_FULL);
        }
        // An ARGB32 pixel is one 32-bit number with alpha on top, so its bytes lie as B, G, R, A
        // on a little-endian machine and as A, R, G, B on a big-endian one. The probe tells which
        // order to ask for.
        const uint16_t probe = 1;
        const bool little = *reinterpret_cast<const uint8_t*>(&probe) == 1;
        image.format = little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
        // cairo wants a flush before its pixels are touched directly and a mark_dirty after, or it
        // may go on using stale copies.
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        // libpng counts the stride in components, which are bytes in an 8-bit format, so cairo's
        // stride fits as it is. Whatever colour type the PNG has is converted to the format set
        // above.
        if (!png_image_finish_read(&image, nullptr, data, stride, nullptr)) {
            png_image_free(&image);
            cairo_surface_destroy(s);
            return vThrowError(VE_PICTURE_BAD_DATA);
        }
        for (uint32_t y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
            for (uint32_t x = 0; x < image.width; ++x) {
                const uint32_t p = row[x], a = p >> 24;
                if (a == 255)
                    continue;
                // Adding 127 before the division rounds to the nearest value: 200 at alpha 128
                // gives 25727 / 255 = 100. Alpha 0 turns every colour to 0, as premultiplied
                // pixels need.
                auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                row[x] = (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
            }
        }
        png_image_free(&image);
        cairo_surface_mark_dirty(s);
        *outSurface = s;
        return VE_OK;
    }

    VError Encode(_cairo_surface* inImage, const VValueBag*, std::vector<uint8_t>& outBytes) const override
    {
        outBytes.clear();
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        if (!LoadRGBA(inImage, rgba, w, h))
            return vThrowError(VE_INVALID_PARAMETER);
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(w);
        image.height = png_uint_32(h);
        image.format = PNG_FORMAT_RGBA;
        // One pass of the encoder into room for half the pixels' bytes,
        // which nearly every picture fits in; a picture that does not is
        // written again into the room the first pass asked for.
        const png_alloc_size_t room = png_alloc_size_t(rgba.size() / 2 + 4096);
        // size goes in as the room and comes out as the bytes needed. 100 by 100 pixels are 40000
        // bytes and get a room of 24096; a PNG of 30000 bytes fails the first call with size
        // 30000, and the second call has that room.
        png_alloc_size_t size = room;
        outBytes.resize(size);
        if (!png_image_write_to_memory(&image, outBytes.data(), &size, 0, rgba.data(), 0, nullptr)) {
            // On another failure libpng leaves size as it was, so a size within the room means
            // that a retry would not help.
            if (size <= room) {   // a failure other than the room
                outBytes.clear();
                return vThrowError(VE_PICTURE_CANNOT_ENCODE);
            }
            outBytes.resize(size);
            if (!png_image_write_to_memory(&image, outBytes.data(), &size, 0, rgba.data(), 0, nullptr)) {
                outBytes.clear();
                return vThrowError(VE_PICTURE_CANNOT_ENCODE);
            }
        }
        outBytes.resize(size);
        return VE_OK;
    }
};

// JPEG -----------------------------------------------------------------

struct JPEGError {
    // Must stay the first member: libjpeg hands back a pointer to the manager, and JPEGErrorExit
    // casts it to the whole struct to find the jump buffer.
    jpeg_error_mgr fManager;
    std::jmp_buf fJump;
};

void JPEGErrorExit(j_common_ptr inInfo)
{
    // libjpeg's error_exit must not return, so control goes back to the setjmp in Encode or Read.
    // The jump runs no destructors, so code between that setjmp and a libjpeg call should create
    // no object that needs one.
    std::longjmp(reinterpret_cast<JPEGError*>(inInfo->err)->fJump, 1);
}

// Replaces libjpeg's printing to stderr. Its warnings about damaged data do not stop it: decoding
// goes on and may still succeed.
void JPEGSilent(j_common_ptr) {}

// A progressive JPEG may hold any number of scans, each a pass over the
// whole picture: beyond this many the bytes count as hostile.
constexpr int kMaxJPEGScans = 256;
// The decoder's own working memory (a progressive picture keeps all its
// coefficients) beyond the picture itself.
constexpr long kMaxJPEGWorkingMemory = 512L * 1024 * 1024;

// libjpeg calls this repeatedly while it works. The scan number exists only in a decompressor, so
// is_decompressor is tested before the cast. Scan 256 still passes; scan 257 ends in the error
// jump.
void JPEGProgress(j_common_ptr inInfo)
{
    if (inInfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(inInfo)->input_scan_number > kMaxJPEGScans)
        JPEGErrorExit(inInfo);
}

class VJPEGCodec final : public VPictureCodec {
public:
    // image/jpeg has to stay first, since GetIdentifier returns the front of this list.
    VJPEGCodec() : VPictureCodec({VString("image/jpeg"), VString("image/jpg")}, {VString("jpg"), VString("jpeg"), VString("jpe")}) {}
    bool CanEncode() const override { return true; }

    VError ReadSize(const uint8_t* inBytes, size_t inSize, int32_t& outWidth, int32_t& outHeight) const override
    {
        return Read(inBytes, inSize, &outWidth, &outHeight, nullptr);
    }

    VError Decode(const uint8_t* inBytes, size_t inSize, _cairo_surface** outSurface) const override
    {
        int32_t w = 0, h = 0;
        return Read(inBytes, inSize, &w, &h, outSurface);
    }

    VError Encode(_cairo_surface* inImage, const VValueBag* inSettings, std::vector<uint8_t>& outBytes) const override
    {
        outBytes.clear();
        if (inImage == nullptr || cairo_surface_get_type(inImage) != CAIRO_SURFACE_TYPE_IMAGE)
            return vThrowError(VE_INVALID_PARAMETER);
        const cairo_format_t format = cairo_image_surface_get_format(inImage);
        if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
            return vThrowError(VE_INVALID_PARAMETER);
        cairo_surface_flush(inImage);
        const int32_t w = cairo_image_surface_get_width(inImage), h = cairo_image_surface_get_height(inImage);
        const int stride = cairo_image_surface_get_stride(inImage);
        const unsigned char* pixels = cairo_image_surface_get_data(inImage);
        if (pixels == nullptr || w < 1 || h < 1)
            return vThrowError(VE_INVALID_PARAMETER);
        // libjpeg-turbo reads cairo's pixels in their own byte order. JPEG
        // has no transparency: a row with transparent pixels is laid on
        // white first (a premultiplied colour over white is the colour plus
        // the missing alpha), an opaque row goes as it is.
        std::vector<uint32_t> composed(static_cast<size_t>(w));
        // The returned row is either the surface's own memory or composed, which the next call may
        // overwrite. libjpeg takes the row in during jpeg_write_scanlines, so one buffer is
        // enough.
        auto rowAt = [&](JDIMENSION inLine) -> JSAMPROW {
            const auto* src = reinterpret_cast<const uint32_t*>(pixels + size_t(inLine) * size_t(stride));
            // The top byte of an RGB24 pixel is undefined, so it must not be read as alpha.
            const bool opaque = format == CAIRO_FORMAT_RGB24 ||
                                std::all_of(src, src + w, [](uint32_t inPixel) { return (inPixel >> 24) == 0xFF; });
            if (opaque)
                return const_cast<JSAMPROW>(reinterpret_cast<const unsigned char*>(src));
            for (int32_t x = 0; x < w; ++x) {
                // Red stored as 128 at alpha 128 has 127 missing: red becomes 255, green and blue
                // 127. A premultiplied colour is never above its alpha, which keeps each sum
                // within 255 and out of the next channel.
                const uint32_t p = src[x], missing = 255 - (p >> 24);
                composed[size_t(x)] = 0xFF000000u | ((((p >> 16) & 0xFF) + missing) << 16) |
                                      ((((p >> 8) & 0xFF) + missing) << 8) | ((p & 0xFF) + missing);
            }
            return reinterpret_cast<JSAMPROW>(composed.data());
        };
        // The 0.5 rounds where the cast cuts: 0.85 gives 85.5 and then 85.
        const int quality = int(GetEncodingQuality(inSettings, 0.85) * 100 + 0.5);
        jpeg_compress_struct info;
        JPEGError error;
        info.err = jpeg_std_error(&error.fManager);
        error.fManager.error_exit = JPEGErrorExit;
        error.fManager.output_message = JPEGSilent;
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        if (setjmp(error.fJump) != 0) {
            jpeg_destroy_compress(&info);
            std::free(buffer);
            return vThrowError(VE_PICTURE_CANNOT_ENCODE);
        }
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = JDIMENSION(w);
        info.image_height = JDIMENSION(h);
        // Four bytes a pixel, of which the X layout ignores the last, so neither alpha nor the
        // undefined byte of RGB24 reaches the file.
        info.input_components = 4;
        info.in_color_space = JCS_EXT_BGRX;
        // Picks the file's colour space from in_color_space, so the input fields have to be set
        // first. The quality comes after, because the defaults would overwrite it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality < 1 ? 1 : quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = rowAt(info.next_scanline);
            jpeg_write_scanlines(&info, &row, 1);
        }
        // Writes the last bytes and stores the final address and length in buffer and size, so
        // these are read only after this call.
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        outBytes.assign(buffer, buffer + size);
        // libjpeg allocates this buffer with malloc and leaves it to the caller; destroying the
        // compressor does not free it.
        std::free(buffer);
        return VE_OK;
    }

private:
    // The header, then (when outSurface is given) the pixels.
    static VError Read(const uint8_t* inBytes, size_t inSize, int32_t* outWidth, int32_t* outHeight,
                       _cairo_surface** outSurface)
    {
        if (outSurface != nullptr)
            *outSurface = nullptr;
        jpeg_decompress_struct info;
        JPEGError error;
        info.err = jpeg_std_error(&error.fManager);
        error.fManager.error_exit = JPEGErrorExit;
        error.fManager.output_message = JPEGSilent;
        // volatile because it is set after setjmp and read after a longjmp: otherwise its value
        // there would be indeterminate, and the surface could leak.
        cairo_surface_t* volatile image = nullptr;
        if (setjmp(error.fJump) != 0) {
            jpeg_destroy_decompress(&info);
            if (image != nullptr)
                cairo_surface_destroy(image);
            return vThrowError(VE_PICTURE_BAD_DATA);
        }
        // Clears the struct except for err and creates info.mem, so err is set before it, and the
        // memory limit and the progress hook after it.
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = kMaxJPEGWorkingMemory;
        jpeg_progress_mgr progress;
        progress.progress_monitor = JPEGProgress;
        info.progress = &progress;
        // Reads the bytes in place, without a copy. Empty input is a libjpeg error and so ends in
        // VE_PICTURE_BAD_DATA.
        jpeg_mem_src(&info, inBytes, (unsigned long)inSize);
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
            jpeg_destroy_decompress(&info);
            return vThrowError(VE_PICTURE_BAD_DATA);
        }
        if (!IsPictureSizeAllowed(info.image_width, info.image_height)) {
            jpeg_destroy_decompress(&info);
            return vThrowError(VE_PICTURE_TOO_LARGE);
        }
        *outWidth = int32_t(info.image_width);
        *outHeight = int32_t(info.image_height);
        if (outSurface == nullptr) {
            jpeg_destroy_decompress(&info);
            return VE_OK;
        }
        image = CreatePictureImage(*outWidth, *outHeight);
        if (image == nullptr) {
            jpeg_destroy_decompress(&info);
            return vThrowError(VE_MEMORY_FULL);
        }
        // libjpeg-turbo writes cairo's byte order directly (opaque).
        info.out_color_space = JCS_EXT_BGRA;
        // From here on an error jumps back with image set, and the handler above destroys the
        // half-filled surface.
        jpeg_start_decompress(&info);
        cairo_surface_flush(image);
        unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = data + size_t(info.output_scanline) * size_t(stride);
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        // The fourth byte libjpeg leaves is 0xFF: every pixel is opaque.
        cairo_surface_mark_dirty(image);
        *outSurface = image;
        return VE_OK;
    }
};

// GIF ------------------------------------------------------------------

struct GIFReader {
    // A cursor over the input, reached through UserData. fAt never exceeds fSize, so the
    // subtraction in GIFRead cannot wrap. The reader must outlive the GIF file that uses it, so it
    // is declared before the closer.
    const uint8_t* fBytes;
    size_t fSize;
    size_t fAt;
};

int GIFRead(GifFileType* inFile, GifByteType* outBytes, int inCount)
{
    auto* r = static_cast<GIFReader*>(inFile->UserData);
    const size_t left = r->fSize - r->fAt;
    // Gives at most what is left: asked for 255 bytes with 10 left, it copies 10 and returns 10,
    // and giflib takes the short count as a read error.
    const size_t n = inCount < 0 ? 0 : size_t(inCount) < left ? size_t(inCount) : left;
    std::memcpy(outBytes, r->fBytes + r->fAt, n);
    r->fAt += n;
    return int(n);
}

int GIFWrite(GifFileType* inFile, const GifByteType* inBytes, int inCount)
{
    auto* out = static_cast<std::vector<uint8_t>*>(inFile->UserData);
    out->insert(out->end(), inBytes, inBytes + inCount);
    return inCount;
}

// Closes a reading or writing GIF file on every road out.
struct GIFCloser {
    // Null means nothing to close: the open failed, or Encode has closed the file itself.
    GifFileType* fFile = nullptr;
    bool fWriting = false;
    ~GIFCloser()
    {
        int error = 0;
        if (fFile != nullptr)
            (void)(fWriting ? EGifCloseFile(fFile, &error) : DGifCloseFile(fFile, &error));
    }
};

class VGIFCodec final : public VPictureCodec {
public:
    VGIFCodec() : VPictureCodec({VString("image/gif")}, {VString("gif")}) {}
    bool CanEncode() const override { return true; }

    VError ReadSize(const uint8_t* inBytes, size_t inSize, int32_t& outWidth, int32_t& outHeight) const override
    {
        GIFReader reader{inBytes, inSize, 0};
        int error = 0;
        // DGifOpen already reads the header and the screen description, so the size is there
        // without decoding a frame.
        GIFCloser file{DGifOpen(&reader, GIFRead, &error)};
        if (file.fFile == nullptr)
            return vThrowError(VE_PICTURE_BAD_DATA);
        if (!IsPictureSizeAllowed(file.fFile->SWidth, file.fFile->SHeight))
            return vThrowError(VE_PICTURE_TOO_LARGE);
        outWidth = file.fFile->SWidth;
        outHeight = file.fFile->SHeight;
        return VE_OK;
    }

    VError Decode(const uint8_t* inBytes, size_t inSize, _cairo_surface** outSurface) const override
    {
        *outSurface = nullptr;
        std::vector<VPictureFrame> frames;
        // Success with a limit of 1 means exactly one frame, so front() exists, and its surface
        // passes to the caller. Reading stops after that frame, so damage further on goes
        // unnoticed.
        if (VError err = DecodeGIFFrames(inBytes, inSize, 1, frames); err != VE_OK)
            return err;
        *outSurface = frames.front().fSurface;
        return VE_OK;
    }

    VError DecodeFrames(const uint8_t* inBytes, size_t inSize, std::vector<VPictureFrame>& outFrames) const override
    {
        return DecodeGIFFrames(inBytes, inSize, kMaxPictureFrames, outFrames);
    }

private:
    // The frames of the picture, each the whole picture as it shows after
    // that frame (a frame draws over what the ones before left, and one
    // disposed to the background clears its rectangle for the next).
    static VError DecodeGIFFrames(const uint8_t* inBytes, size_t inSize, size_t inMaxFrames,
                                  std::vector<VPictureFrame>& outFrames)
    {
        outFrames.clear();
        struct Frames {
            // Destroys the frames collected so far on each return that has not set fKeep, so the
            // error returns below need no cleanup of their own.
            std::vector<VPictureFrame>& fList;
            bool fKeep = false;
            ~Frames()
            {
                if (fKeep)
                    return;
                for (VPictureFrame& f : fList)
                    cairo_surface_destroy(f.fSurface);
                fList.clear();
            }
        } held{outFrames};
        GIFReader reader{inBytes, inSize, 0};
        int error = 0;
        GIFCloser file{DGifOpen(&reader, GIFRead, &error)};
        GifFileType* gif = file.fFile;
        if (gif == nullptr)
            return vThrowError(VE_PICTURE_BAD_DATA);
        const int w = gif->SWidth, h = gif->SHeight;
        if (!IsPictureSizeAllowed(w, h))
            return vThrowError(VE_PICTURE_TOO_LARGE);
        // All the frames together count against the decoded pixel limit.
        const size_t maxFrames =
            std::max<size_t>(1, std::min<size_t>(inMaxFrames, size_t(kMaxPicturePixels / (int64_t(w) * h))));
        // Values of the latest graphic control extension, for the next image only. No pixel has
        // index -1, so it stands for no transparency.
        int transparent = -1, delay = 0, disposal = 0;
        // One canvas lives through all frames and starts fully transparent; the background colour
        // named in the file is not used.
        std::vector<uint32_t> canvas(size_t(w) * size_t(h), 0);
        for (;;) {
            GifRecordType record;
            // A file cut after at least one whole frame succeeds with the frames read so far.
            // fKeep must be set before the return, or held would destroy them.
            if (DGifGetRecordType(gif, &record) == GIF_ERROR)
                return outFrames.empty() ? vThrowError(VE_PICTURE_BAD_DATA) : (held.fKeep = true, VE_OK);
            if (record == TERMINATE_RECORD_TYPE) {
                if (outFrames.empty())
                    return vThrowError(VE_PICTURE_BAD_DATA);   // no frame at all
                held.fKeep = true;
                return VE_OK;
            }
            if (record == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR)
                    return vThrowError(VE_PICTURE_BAD_DATA);
                // An extension is a chain of blocks, each with its length in byte 0, and ext
                // becomes null at its end. Unwanted extensions are read through as well, or the
                // next record would start inside them.
                while (ext != nullptr) {
                    if (code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4) {
                        // A flag byte of 9 (binary 1001) has its low bit set, so ext[4] is the
                        // transparent index, and bits 2 to 4 give disposal 2. Delay bytes 10 and 0
                        // become 100 milliseconds.
                        transparent = (ext[1] & 1) != 0 ? ext[4] : -1;
                        disposal = (ext[1] >> 2) & 7;
                        delay = (ext[2] | (ext[3] << 8)) * 10;   // hundredths of a second
                    }
                    // Only the first block is the control data; clearing the code keeps later
                    // blocks from being read as such.
                    code = 0;
                    if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR)
                        return vThrowError(VE_PICTURE_BAD_DATA);
                }
                continue;
            }
            if (record != IMAGE_DESC_RECORD_TYPE)
                continue;
            if (DGifGetImageDesc(gif) == GIF_ERROR)
                return vThrowError(VE_PICTURE_BAD_DATA);
            const GifImageDesc& d = gif->Image;
            const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
            if (map == nullptr || d.Width < 1 || d.Height < 1 || !IsPictureSizeAllowed(d.Width, d.Height))
                return vThrowError(VE_PICTURE_BAD_DATA);
            std::vector<GifPixelType> line(size_t(d.Width));
            // Interlaced frames come in four passes of rows.
            static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            std::vector<int> rows;
            if (d.Interlace) {
                // The file holds its lines in this order, so rows maps each line to its place: a
                // height of 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
                for (int pass = 0; pass < 4; ++pass)
                    for (int y = kStart[pass]; y < d.Height; y += kStep[pass])
                        rows.push_back(y);
            } else {
                for (int y = 0; y < d.Height; ++y)
                    rows.push_back(y);
            }
            for (int y : rows) {
                // A failed line in a later frame drops that frame and keeps the ones before; in
                // the first frame it is an error.
                if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR)
                    return outFrames.empty() ? vThrowError(VE_PICTURE_BAD_DATA) : (held.fKeep = true, VE_OK);
                const int64_t py = int64_t(d.Top) + y;
                // Tested after the line is read: giflib delivers lines in sequence, so a row
                // outside the picture still has to be taken.
                if (py < 0 || py >= h)
                    continue;
                for (int x = 0; x < d.Width; ++x) {
                    const int64_t px = int64_t(d.Left) + x;
                    const int index = line[size_t(x)];
                    // Skipped pixels keep what earlier frames left there. An index past the
                    // palette is skipped too, which keeps the lookup inside map->Colors.
                    if (px < 0 || px >= w || index == transparent || index >= map->ColorCount)
                        continue;
                    // GIF pixels are opaque or transparent: premultiplied already.
                    const GifColorType& c = map->Colors[index];
                    canvas[size_t(py) * size_t(w) + size_t(px)] =
                        0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
                }
            }
            cairo_surface_t* s = CreatePictureImage(w, h);
            if (s == nullptr)
                return vThrowError(VE_MEMORY_FULL);
            cairo_surface_flush(s);
            unsigned char* pixels = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            // Copied row by row, because cairo's stride may be wider than w pixels.
            for (int y = 0; y < h; ++y)
                std::memcpy(pixels + size_t(y) * size_t(stride), canvas.data() + size_t(y) * size_t(w),
                            size_t(w) * sizeof(uint32_t));
            cairo_surface_mark_dirty(s);
            outFrames.push_back({s, delay});
            // At 1000 by 1000 pixels the pixel limit allows 100 frames; at 100 by 100 it would
            // allow 10000, so kMaxPictureFrames decides. Reaching the limit is a success, and the
            // rest of the file is not read.
            if (outFrames.size() >= maxFrames) {
                held.fKeep = true;
                return VE_OK;
            }
            // Done after the copy, so the frame just stored still shows its pixels. The rectangle
            // is clipped, as a frame may reach beyond the picture.
            if (disposal == 2) {
                // Back to the background where this frame stood.
                for (int y = std::max(0, int(d.Top)); y < std::min(h, int(d.Top) + d.Height); ++y)
                    for (int x = std::max(0, int(d.Left)); x < std::min(w, int(d.Left) + d.Width); ++x)
                        canvas[size_t(y) * size_t(w) + size_t(x)] = 0;
            }
            // A control extension counts for one image, so a frame without one must not inherit
            // these values.
            transparent = -1;
            delay = 0;
            disposal = 0;
        }
    }

public:
    // A fixed palette: 6 levels of red, 7 of green, 6 of blue (252 colours),
    // and index 255 for transparent pixels.
    VError Encode(_cairo_surface* inImage, const VValueBag*, std::vector<uint8_t>& outBytes) const override
    {
        outBytes.clear();
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        if (!LoadRGBA(inImage, rgba, w, h) || w > 65535 || h > 65535)
            return vThrowError(VE_INVALID_PARAMETER);
        GifColorType colors[256];
        std::memset(colors, 0, sizeof(colors));
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 7; ++g)
                for (int b = 0; b < 6; ++b) {
                    // The highest index is (5 * 7 + 6) * 6 + 5 = 251, so 252 to 255 stay black
                    // from the memset and 255 is free for transparency. The pixel loop below uses
                    // the same formula and must change with it.
                    GifColorType& c = colors[(r * 7 + g) * 6 + b];
                    c.Red = GifByteType(r * 51);
                    c.Green = GifByteType((g * 255 + 3) / 6);
                    c.Blue = GifByteType(b * 51);
                }
        std::vector<GifPixelType> indices(size_t(w) * size_t(h));
        for (size_t i = 0; i < indices.size(); ++i) {
            const uint8_t* p = rgba.data() + i * 4;
            // GIF has no partial transparency: alpha below 128 becomes fully transparent, the rest
            // opaque.
            if (p[3] < 128) {
                indices[i] = 255;
                continue;
            }
            // Rounds each channel to its nearest level: the pixel 200, 100, 50 gives r 4, g 2, b 1
            // and index (4 * 7 + 2) * 6 + 1 = 181, shown as 204, 85, 51.
            const int r = (p[0] * 5 + 127) / 255, g = (p[1] * 6 + 127) / 255, b = (p[2] * 5 + 127) / 255;
            indices[i] = GifPixelType((r * 7 + g) * 6 + b);
        }
        int error = 0;
        GIFCloser file{EGifOpen(&outBytes, GIFWrite, &error), true};
        GifFileType* gif = file.fFile;
        if (gif == nullptr)
            return vThrowError(VE_PICTURE_CANNOT_ENCODE);
        ColorMapObject* map = GifMakeMapObject(256, colors);
        if (map == nullptr)
            return vThrowError(VE_MEMORY_FULL);
        // Selects GIF89a, which the control extension needs. The version goes out with the screen
        // description, so it has to be set before that.
        EGifSetGifVersion(gif, true);
        const GifByteType control[4] = {0x01, 0, 0, 255};   // index 255 is transparent
        // The extension applies to the image that follows it, so this order must stay. The null
        // palette makes the image use the one in the screen description.
        bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) != GIF_ERROR &&
                  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR &&
                  EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
        for (int y = 0; ok && y < h; ++y)
            ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(w), w) != GIF_ERROR;
        GifFreeMapObject(map);
        // Closed by hand, because closing writes the end of the file and its failure must count.
        // fFile is then cleared so that the closer does not close it again.
        const int closed = EGifCloseFile(gif, &error);
        file.fFile = nullptr;
        if (!ok || closed == GIF_ERROR) {
            outBytes.clear();
            return vThrowError(VE_PICTURE_CANNOT_ENCODE);
        }
        return VE_OK;
    }
};

}  // namespace

// The codecs add no fields of their own, and each call keeps its library structures in locals, so
// one object can serve several tasks at once.
const VPictureCodec* NewPNGCodec() { return new VPNGCodec(); }
const VPictureCodec* NewJPEGCodec() { return new VJPEGCodec(); }
const VPictureCodec* NewGIFCodec() { return new VGIFCodec(); }

}  // namespace ovak::detail
