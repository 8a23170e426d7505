// The vector codecs: SVG through librsvg and the first page of a PDF
// document through poppler-glib. Both are decoded into a cairo recording
// surface, so that they draw sharp at any scale. An SVG document is read
// without a base location: librsvg then loads no external file or URL
// (only data embedded in the document itself).
#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/VError.h"
#include "platform/graphics/detail/VPictureCodecsImpl.h"

namespace ovak::detail {

namespace {

// A recording surface of extents (0, 0, w, h) with what inDraw paints.
template <class Draw>
VError Record(double inWidth, double inHeight, Draw&& inDraw, _cairo_surface** outSurface)
{
    // The extents make the recording surface a bounded one, so it has a definite size to whoever
    // draws it later, just as an image has.
    const cairo_rectangle_t extents{0, 0, inWidth, inHeight};
    cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(s);
    const bool drawn = inDraw(cr);
    // The status is read while the context still exists, since errors of the drawing calls gather
    // in it. Either a false from inDraw or a cairo error spoils the whole recording.
    const bool ok = drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // A failed recording is destroyed here and outSurface is not written, so the null that the
    // callers put there beforehand stays. After success the caller owns the surface.
    if (!ok || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return vThrowError(VE_PICTURE_BAD_DATA);
    }
    *outSurface = s;
    return VE_OK;
}

// A picture side in points, rounded up; false beyond the limits.
bool Side(double inValue, int32_t& outSide)
{
    // NaN and the infinities are refused before the conversion to an integer, which has no defined
    // result for them. Zero and negative sides are refused as well.
    if (!std::isfinite(inValue) || inValue <= 0 || inValue > kMaxPictureSide)
        return false;
    // The small subtraction keeps rounding noise from adding a pixel: 100.0000001 gives 100, while
    // 100.2 still gives 101.
    outSide = int32_t(std::ceil(inValue - 1e-6));
    // A side smaller than the subtracted amount would come out as 0; every accepted side is at
    // least 1.
    if (outSide < 1)
        outSide = 1;
    return true;
}

// SVG ------------------------------------------------------------------

class VSVGCodec final : public VPictureCodec {
public:
    VSVGCodec() : VPictureCodec({VString("image/svg+xml")}, {VString("svg")}) {}
    bool IsVector() const override { return true; }

    VError ReadSize(const uint8_t* inBytes, size_t inSize, int32_t& outWidth, int32_t& outHeight) const override
    {
        RsvgHandle* handle = nullptr;
        // Open may fail after it has made the handle, for instance when the size is beyond the
        // limits, so the handle is tested and released whatever the error says.
        VError err = Open(inBytes, inSize, handle, outWidth, outHeight);
        if (handle != nullptr)
            g_object_unref(handle);
        return err;
    }

    VError Decode(const uint8_t* inBytes, size_t inSize, _cairo_surface** outSurface) const override
    {
        *outSurface = nullptr;
        RsvgHandle* handle = nullptr;
        int32_t w = 0, h = 0;
        VError err = Open(inBytes, inSize, handle, w, h);
        if (err == VE_OK) {
            err = Record(
                w, h,
                [&](cairo_t* cr) {
                    // The viewport takes the rounded sides, the same that ReadSize reports, so the
                    // drawing fills the extents of the recording. A document 100.2 wide is
                    // rendered into a width of 101.
                    const RsvgRectangle viewport{0, 0, double(w), double(h)};
                    return rsvg_handle_render_document(handle, cr, &viewport, nullptr) != FALSE;
                },
                outSurface);
        }
        // The recording keeps the drawing operations themselves, so the handle is no longer needed
        // once the document is rendered.
        if (handle != nullptr)
            g_object_unref(handle);
        return err;
    }

private:
    // Parses the document (no base file: external references stay unloaded)
    // and gives its size at 72 dpi: its width and height, else its view box,
    // else 100 by 100 points.
    static VError Open(const uint8_t* inBytes, size_t inSize, RsvgHandle*& outHandle, int32_t& outWidth,
                       int32_t& outHeight)
    {
        outHandle = nullptr;
        // The upper bound keeps the later cast to the signed gssize positive, whatever the width
        // of that type; a negative length would have another meaning to the stream.
        if (inBytes == nullptr || inSize == 0 || inSize > 0x7FFFFFFF)
            return vThrowError(VE_PICTURE_BAD_DATA);
        // Data signed '8SVG' (either byte order) would be a block naming a
        // document in memory: no bytes from outside are ever read as one.
        if (inSize >= 4 && (std::memcmp(inBytes, "8SVG", 4) == 0 || std::memcmp(inBytes, "GVS8", 4) == 0))
            return vThrowError(VE_PICTURE_BAD_DATA);
        // The stream does not copy the bytes and has no function to free them. They need to live
        // only until the synchronous parse below returns.
        GInputStream* stream = g_memory_input_stream_new_from_data(inBytes, gssize(inSize), nullptr);
        RsvgHandle* handle =
            rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, nullptr);
        g_object_unref(stream);
        if (handle == nullptr)
            return vThrowError(VE_PICTURE_BAD_DATA);
        // The handle is handed out before the size is worked out, so from here on the caller has
        // to release it on failure too.
        outHandle = handle;
        // The resolution must be set before the size is asked for, because physical units are
        // converted with it: a width of 2in gives 144 pixels.
        rsvg_handle_set_dpi(handle, 72);
        double w = 0, h = 0;
        // This fails when the document's width and height cannot be turned into pixels by
        // themselves, as with percentages. A document with only the view box 0 0 24 16 then
        // becomes 24 by 16.
        if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
            gboolean hasWidth = FALSE, hasHeight = FALSE, hasBox = FALSE;
            RsvgLength width, height;
            RsvgRectangle box{0, 0, 0, 0};
            rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasBox, &box);
            // A view box with an empty side gives no usable size and counts as none.
            if (hasBox && box.width > 0 && box.height > 0) {
                w = box.width;
                h = box.height;
            } else {
                w = h = 100;
            }
        }
        // The sides are first checked and rounded one by one; the check of both together then sees
        // the whole numbers that are reported and not the fractions.
        if (!Side(w, outWidth) || !Side(h, outHeight) || !IsPictureSizeAllowed(outWidth, outHeight))
            return vThrowError(VE_PICTURE_TOO_LARGE);
        return VE_OK;
    }
};

// PDF ------------------------------------------------------------------

class VPDFCodec final : public VPictureCodec {
public:
    VPDFCodec() : VPictureCodec({VString("application/pdf")}, {VString("pdf")}) {}
    bool IsVector() const override { return true; }

    VError ReadSize(const uint8_t* inBytes, size_t inSize, int32_t& outWidth, int32_t& outHeight) const override
    {
        PopplerDocument* document = nullptr;
        PopplerPage* page = nullptr;
        VError err = Open(inBytes, inSize, document, page, outWidth, outHeight);
        // Close runs after success and failure alike. Open sets both pointers to null before its
        // first check, so they hold either an object to release or null.
        Close(document, page);
        return err;
    }

    VError Decode(const uint8_t* inBytes, size_t inSize, _cairo_surface** outSurface) const override
    {
        *outSurface = nullptr;
        PopplerDocument* document = nullptr;
        PopplerPage* page = nullptr;
        int32_t w = 0, h = 0;
        VError err = Open(inBytes, inSize, document, page, w, h);
        if (err == VE_OK) {
            err = Record(
                w, h,
                [&](cairo_t* cr) {
                    // Poppler's render call returns no result; a failure can only show in the
                    // status of the cairo context, which Record checks after this.
                    poppler_page_render(page, cr);
                    return true;
                },
                outSurface);
        }
        Close(document, page);
        return err;
    }

private:
    static VError Open(const uint8_t* inBytes, size_t inSize, PopplerDocument*& outDocument, PopplerPage*& outPage,
                       int32_t& outWidth, int32_t& outHeight)
    {
        outDocument = nullptr;
        outPage = nullptr;
        if (inBytes == nullptr || inSize == 0 || inSize > 0x7FFFFFFF)
            return vThrowError(VE_PICTURE_BAD_DATA);
        // The bytes are copied here, because the document goes on reading from them while its
        // pages are used. It keeps its own reference, so ours can go right after the call.
        GBytes* bytes = g_bytes_new(inBytes, inSize);
        GError* error = nullptr;
        outDocument = poppler_document_new_from_bytes(bytes, nullptr, &error);
        g_bytes_unref(bytes);
        // The error is only freed; whether opening succeeded is told by the document pointer
        // below.
        if (error != nullptr)
            g_error_free(error);
        if (outDocument == nullptr || poppler_document_get_n_pages(outDocument) < 1)
            return vThrowError(VE_PICTURE_BAD_DATA);
        outPage = poppler_document_get_page(outDocument, 0);
        if (outPage == nullptr)
            return vThrowError(VE_PICTURE_BAD_DATA);
        double w = 0, h = 0;
        poppler_page_get_size(outPage, &w, &h);
        // Poppler gives the size in points and one point becomes one pixel: a page of 595.28 by
        // 841.89 is reported as 596 by 842.
        if (!Side(w, outWidth) || !Side(h, outHeight) || !IsPictureSizeAllowed(outWidth, outHeight))
            return vThrowError(VE_PICTURE_TOO_LARGE);
        return VE_OK;
    }

    // Releases what Open made, the page before the document it came from. Either may be null.
    static void Close(PopplerDocument* inDocument, PopplerPage* inPage)
    {
        if (inPage != nullptr)
            g_object_unref(inPage);
        if (inDocument != nullptr)
            g_object_unref(inDocument);
    }
};

}  // namespace

// Renders the pages into images, one pixel to the point, all or nothing: after VE_OK the caller
// owns every surface in outPages, after an error the list is empty. Pages past kMaxPictureFrames
// are left out without an error, and a document with no pages gives VE_OK and an empty list.
VError RenderPDFPages(const uint8_t* inBytes, size_t inSize, std::vector<_cairo_surface*>& outPages)
{
    outPages.clear();
    if (inBytes == nullptr || inSize == 0 || inSize > 0x7FFFFFFF)
        return vThrowError(VE_PICTURE_BAD_DATA);
    GBytes* bytes = g_bytes_new(inBytes, inSize);
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, &error);
    g_bytes_unref(bytes);
    if (error != nullptr)
        g_error_free(error);
    if (document == nullptr)
        return vThrowError(VE_PICTURE_BAD_DATA);
    VError err = VE_OK;
    // The sum runs over all pages in 64 bits. Two pages of 596 by 842 count 501832 each, 1003664
    // together. The addition sits last in the condition below, so it uses only sides that Side has
    // accepted.
    int64_t pixels = 0;
    const int count = std::min(poppler_document_get_n_pages(document), int(kMaxPictureFrames));
    for (int n = 0; n < count && err == VE_OK; ++n) {
        PopplerPage* page = poppler_document_get_page(document, n);
        double w = 0, h = 0;
        int32_t width = 0, height = 0;
        if (page != nullptr)
            poppler_page_get_size(page, &w, &h);
        // Every page's pixels together stay within the limit of one picture.
        if (page == nullptr || !Side(w, width) || !Side(h, height) ||
            (pixels += int64_t(width) * height) > kMaxPicturePixels) {
            // This branch serves both a page that could not be had and one beyond the limits; the
            // page pointer tells them apart. The error also ends the loop.
            err = vThrowError(page == nullptr ? VE_PICTURE_BAD_DATA : VE_PICTURE_TOO_LARGE);
        } else if (_cairo_surface* image = CreatePictureImage(width, height)) {
            // A page is paper: white under what it shows.
            cairo_t* cr = cairo_create(image);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            poppler_page_render(page, cr);
            cairo_destroy(cr);
            cairo_surface_flush(image);
            outPages.push_back(image);
        } else {
            err = vThrowError(VE_MEMORY_FULL);
        }
        // Each round releases its page, also the round that fails, before the loop condition looks
        // at the error.
        if (page != nullptr)
            g_object_unref(page);
    }
    g_object_unref(document);
    // The pages rendered before the failure are destroyed here, so the caller has nothing to free.
    if (err != VE_OK) {
        for (_cairo_surface* image : outPages)
            cairo_surface_destroy(image);
        outPages.clear();
    }
    return err;
}

const VPictureCodec* NewSVGCodec() { return new VSVGCodec(); }
const VPictureCodec* NewPDFCodec() { return new VPDFCodec(); }

}  // namespace ovak::detail
