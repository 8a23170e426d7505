// Picture operations: each decodes its operands, paints them into a new
// image at their places and encodes the image as PNG.
#include "platform/graphics/VPictureOperations.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VPictureMetadata.h"
#include "platform/graphics/detail/VPictureCodecsImpl.h"

namespace ovak {

namespace {

// One operand placed in the result: its data and its rectangle there (a
// negative width or height mirrors it).
struct Placed {
    // Borrowed: the caller keeps its VRefPtr to the data alive until Render returns.
    const VPictureData* fData;
    // fX and fY are the top left corner of the place even when the part is mirrored; a negative
    // size turns the content, not the place.
    double fX, fY, fWidth, fHeight;
};

// Parts are painted in the order of the vector, later ones over earlier ones, and kSuperimposed
// relies on that. The output picture is written by the last step, once every part has been painted
// and the image encoded.
VError Render(int64_t inWidth, int64_t inHeight, const std::vector<Placed>& inParts, VPicture& outPicture)
{
    // The size is tested in 64 bits, before the casts to int32_t below, because callers pass sums
    // such as two widths side by side.
    if (!IsPictureSizeAllowed(inWidth, inHeight))
        return vThrowError(VE_PICTURE_TOO_LARGE);
    cairo_surface_t* image = detail::CreatePictureImage(int32_t(inWidth), int32_t(inHeight));
    if (image == nullptr)
        return vThrowError(VE_MEMORY_FULL);
    cairo_t* cr = cairo_create(image);
    VError err = VE_OK;
    for (const Placed& p : inParts) {
        cairo_surface_t* source = p.fData->RetainSurface();
        if (source == nullptr) {
            // An error already recorded is passed on as it is; a general one is thrown when there
            // is none.
            err = vGetLastError() != VE_OK ? vGetLastError() : vThrowError(VE_PICTURE_BAD_DATA);
            break;
        }
        // Saved and restored around each part, so that its clip and its scale do not act on the
        // next one.
        cairo_save(cr);
        // Clipped to its place and padded at its edges: a scaled picture
        // keeps solid borders instead of blending into transparency.
        cairo_rectangle(cr, p.fX, p.fY, std::fabs(p.fWidth), std::fabs(p.fHeight));
        cairo_clip(cr);
        // A negative scale draws back from the origin, so the origin goes to the far edge first.
        // With fX 10 and fWidth -40 it moves to 50: source column 0 lands at 50 and the last one
        // ends at 10, which fills the place from 10 to 50 mirrored.
        cairo_translate(cr, p.fX + (p.fWidth < 0 ? -p.fWidth : 0), p.fY + (p.fHeight < 0 ? -p.fHeight : 0));
        // Source pixels are stretched to the place: 200 pixels into a width of 100 give a factor
        // of 0.5. A width or height of 0 would make the matrix singular and put the context into
        // an error state, so callers must not pass one.
        cairo_scale(cr, p.fWidth / p.fData->GetWidth(), p.fHeight / p.fData->GetHeight());
        cairo_set_source_surface(cr, source, 0, 0);
        // Filter and extend belong to the pattern that cairo_set_source_surface has just made, so
        // they have to be set after it and again for each part.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(source);
    }
    // A part that failed leaves the loop with nothing of its own to release, so success and
    // failure both come through here and free the context and the image.
    cairo_destroy(cr);
    VRefPtr<VPictureData> result;
    if (err == VE_OK)
        err = VPictureData::CreateFromImage(image, result);
    cairo_surface_destroy(image);
    if (err == VE_OK)
        err = result->ToPicture(outPicture);
    return err;
}

VError Load(const VPicture& inPicture, VRefPtr<VPictureData>& outData)
{
    return VPictureData::CreateFromPicture(inPicture, outData);
}

}  // namespace

VError CombinePictures(const VPicture& inFirst, const VPicture& inSecond, PictureCombination inCombination,
                       VPicture& outPicture)
{
    if (inFirst.IsPictEmpty() || inSecond.IsPictEmpty()) {
        // The other side is handed on as it stands, without being decoded or rendered to PNG.
        outPicture = inFirst.IsPictEmpty() ? inSecond : inFirst;
        return VE_OK;
    }
    VRefPtr<VPictureData> a, b;
    if (VError err = Load(inFirst, a); err != VE_OK)
        return err;
    if (VError err = Load(inSecond, b); err != VE_OK)
        return err;
    // Kept in 64 bits so that the sums below cannot overflow; Render decides whether the total is
    // allowed.
    const int64_t aw = a->GetWidth(), ah = a->GetHeight(), bw = b->GetWidth(), bh = b->GetHeight();
    Placed first{a.Get(), 0, 0, double(aw), double(ah)}, second{b.Get(), 0, 0, double(bw), double(bh)};
    // The larger of each side is the canvas for superimposed pictures; the other two cases replace
    // one side by a sum. A 100x50 picture beside a 30x80 one gives 130x80, with nothing painted
    // under the first.
    int64_t w = std::max(aw, bw), h = std::max(ah, bh);
    if (inCombination == PictureCombination::kHorizontal) {
        second.fX = double(aw);
        w = aw + bw;
    } else if (inCombination == PictureCombination::kVertical) {
        second.fY = double(ah);
        h = ah + bh;
    }
    return Render(w, h, {first, second}, outPicture);
}

VError MovePicture(const VPicture& inPicture, double inDx, double inDy, VPicture& outPicture)
{
    if (inPicture.IsPictEmpty()) {
        outPicture = inPicture;
        return VE_OK;
    }
    // Tested before rounding: lround has no defined result for a NaN or for a value too large for
    // its type.
    if (!std::isfinite(inDx) || !std::isfinite(inDy) || std::fabs(inDx) > kMaxPictureSide ||
        std::fabs(inDy) > kMaxPictureSide)
        return vThrowError(VE_PICTURE_TOO_LARGE);
    VRefPtr<VPictureData> data;
    if (VError err = Load(inPicture, data); err != VE_OK)
        return err;
    // Halves round away from zero, so 2.5 moves by 3 and -2.5 by -3.
    const int64_t dx = std::lround(inDx), dy = std::lround(inDy), w = data->GetWidth(), h = data->GetHeight();
    // The canvas spans the origin and the moved picture. For a picture 100 wide, a move of 20
    // gives 0 to 120 with the picture at 20; -30 gives -30 to 70 with the picture at 0; -150 gives
    // -150 to 0, with the picture at 0 and a margin of 50 to its right.
    const int64_t left = std::min<int64_t>(0, dx), top = std::min<int64_t>(0, dy);
    const int64_t right = std::max<int64_t>(0, dx + w), bottom = std::max<int64_t>(0, dy + h);
    // Subtracting left and top turns the place into canvas coordinates, which start at 0. The
    // picture keeps its own size, so Render scales it by 1.
    return Render(right - left, bottom - top, {{data.Get(), double(dx - left), double(dy - top), double(w), double(h)}},
                  outPicture);
}

VError ScalePicture(const VPicture& inPicture, double inScaleX, double inScaleY, VPicture& outPicture)
{
    if (inPicture.IsPictEmpty()) {
        outPicture = inPicture;
        return VE_OK;
    }
    if (!std::isfinite(inScaleX) || !std::isfinite(inScaleY))
        return vThrowError(VE_INVALID_PARAMETER);
    VRefPtr<VPictureData> data;
    if (VError err = Load(inPicture, data); err != VE_OK)
        return err;
    // The size comes from the factors without their signs: 10 pixels at 0.25 give 2.5, rounded to
    // 3. The signs come back in the call to Render.
    const double w = std::round(data->GetWidth() * std::fabs(inScaleX)), h = std::round(data->GetHeight() * std::fabs(inScaleY));
    // A side that rounds to nothing, such as 3 pixels at 0.1, gives an empty picture and no error.
    // This also keeps a zero size away from Render.
    if (inScaleX == 0 || inScaleY == 0 || w < 1 || h < 1) {
        outPicture.Clear();
        return VE_OK;
    }
    // Compared while still a double, since a huge factor could give a value that does not fit the
    // integer cast below.
    if (w > kMaxPictureSide || h > kMaxPictureSide)
        return vThrowError(VE_PICTURE_TOO_LARGE);
    // The canvas takes the positive size; the sign goes into the place, where Render reads it as
    // mirroring.
    return Render(int64_t(w), int64_t(h), {{data.Get(), 0, 0, inScaleX < 0 ? -w : w, inScaleY < 0 ? -h : h}},
                  outPicture);
}

VError TransformPictureWithMatrix(const VPicture& inPicture, const VAffineTransform& inTransform, VPicture& outPicture)
{
    if (inPicture.IsPictEmpty()) {
        outPicture = inPicture;
        return VE_OK;
    }
    const VAffineTransform& t = inTransform;
    // One infinite or NaN term would spread into the bounds, and the casts to integers further
    // down would be undefined.
    for (double v : {t.scaleX, t.scaleY, t.shearX, t.shearY, t.translateX, t.translateY})
        if (!std::isfinite(v))
            return vThrowError(VE_INVALID_PARAMETER);
    VRefPtr<VPictureData> data;
    if (VError err = Load(inPicture, data); err != VE_OK)
        return err;
    const VRect bounds = t.Apply(data->GetBounds());
    // A determinant near 0 means that the matrix folds the picture onto a line or a point, and
    // cairo cannot draw through a matrix it cannot invert. Results thinner than half a pixel are
    // treated the same way.
    if (std::fabs(t.GetDeterminant()) < 1e-12 || bounds.width < 0.5 || bounds.height < 0.5) {
        outPicture.Clear();
        return VE_OK;
    }
    // The canvas holds the origin too: a translation leaves its margin.
    const double left = std::floor(std::min(0.0, bounds.x) + 1e-9), top = std::floor(std::min(0.0, bounds.y) + 1e-9);
    // The 1e-9 absorbs rounding noise from sines and cosines: a right edge computed as
    // 100.00000000001 would otherwise be rounded up to 101 and add an empty column. The left and
    // top edges are protected in the same way against -0.00000000001 becoming -1.
    const double right = std::ceil(bounds.x + bounds.width - 1e-9), bottom = std::ceil(bounds.y + bounds.height - 1e-9);
    // The sides are limited as doubles first, so that the casts below stay in range.
    if (right - left > kMaxPictureSide || bottom - top > kMaxPictureSide)
        return vThrowError(VE_PICTURE_TOO_LARGE);
    const int64_t w = std::max<int64_t>(1, int64_t(right - left)), h = std::max<int64_t>(1, int64_t(bottom - top));
    // This method draws by itself instead of through Render, so it makes the same size check
    // before allocating.
    if (!IsPictureSizeAllowed(w, h))
        return vThrowError(VE_PICTURE_TOO_LARGE);
    cairo_surface_t* source = data->RetainSurface();
    if (source == nullptr)
        return vGetLastError() != VE_OK ? vGetLastError() : vThrowError(VE_PICTURE_BAD_DATA);
    cairo_surface_t* image = detail::CreatePictureImage(int32_t(w), int32_t(h));
    if (image == nullptr) {
        cairo_surface_destroy(source);
        return vThrowError(VE_MEMORY_FULL);
    }
    cairo_t* cr = cairo_create(image);
    // Set before the matrix and therefore applied after it: a point is first transformed, then
    // shifted onto the canvas. With left at -30, a point that the matrix sends to x = -30 lands in
    // column 0.
    cairo_translate(cr, -left, -top);
    cairo_matrix_t matrix;
    // cairo takes the terms column by column (xx, yx, xy, yy), hence shearY before shearX: x' =
    // scaleX * x + shearX * y + translateX, and y' = shearY * x + scaleY * y + translateY.
    cairo_matrix_init(&matrix, t.scaleX, t.shearY, t.shearX, t.scaleY, t.translateX, t.translateY);
    cairo_transform(cr, &matrix);
    cairo_rectangle(cr, 0, 0, data->GetWidth(), data->GetHeight());
    // The rectangle is given in the picture's coordinates, after the transform, so the clip turns
    // and shears with the picture. Without it the padding set below would spread the edge colours
    // over the whole canvas.
    cairo_clip(cr);
    // Padded at its edges, as scaled pictures are, so that its borders
    // stay solid instead of fading into the transparent canvas.
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    // Ends pending drawing, so that the pixels are complete when the image is encoded.
    cairo_surface_flush(image);
    VRefPtr<VPictureData> result;
    VError err = VPictureData::CreateFromImage(image, result);
    cairo_surface_destroy(image);
    // The result holds data only after success, so it is not touched when encoding failed.
    return err == VE_OK ? result->ToPicture(outPicture) : err;
}

VError BlendPicture(const VPicture& inPicture, int32_t inPercent, VPicture& outPicture)
{
    if (inPicture.IsPictEmpty()) {
        outPicture = inPicture;
        return VE_OK;
    }
    VRefPtr<VPictureData> data;
    if (VError err = Load(inPicture, data); err != VE_OK)
        return err;
    cairo_surface_t* source = data->RetainSurface();
    if (source == nullptr)
        return vGetLastError() != VE_OK ? vGetLastError() : vThrowError(VE_PICTURE_BAD_DATA);
    // The result has the picture's own size, so the source is painted without any scale or filter.
    cairo_surface_t* image = detail::CreatePictureImage(data->GetWidth(), data->GetHeight());
    if (image == nullptr) {
        cairo_surface_destroy(source);
        return vThrowError(VE_MEMORY_FULL);
    }
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, source, 0, 0);
    // Percentages outside the range are clamped, so -5 counts as 0 and 150 as 100. The opacity
    // multiplies the alpha that a pixel already has: an alpha of 128 at 50 percent becomes 64.
    cairo_paint_with_alpha(cr, std::clamp(inPercent, 0, 100) / 100.0);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_flush(image);
    VRefPtr<VPictureData> result;
    VError err = VPictureData::CreateFromImage(image, result);
    cairo_surface_destroy(image);
    return err == VE_OK ? result->ToPicture(outPicture) : err;
}

VError PictureDifference(const VPicture& inFirst, const VPicture& inSecond, VPicture& outPicture)
{
    if (inFirst.IsPictEmpty() || inSecond.IsPictEmpty()) {
        outPicture = inFirst.IsPictEmpty() ? inSecond : inFirst;
        return VE_OK;
    }
    VRefPtr<VPictureData> a, b, mask;
    if (VError err = Load(inFirst, a); err != VE_OK)
        return err;
    if (VError err = Load(inSecond, b); err != VE_OK)
        return err;
    // Compare answers with a flag and a mask; the mask alone makes the result, so equal pictures
    // give a mask too and not an error.
    bool equal = false;
    if (VError err = a->Compare(*b, equal, &mask); err != VE_OK)
        return err;
    return mask->ToPicture(outPicture);
}

VError CreateSubPicture(const VPicture& inPicture, int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight,
                        VPicture& outPicture)
{
    // Cleared first, so that each early return with VE_OK below means an empty picture. For the
    // same reason the output must be another object than the input.
    outPicture.Clear();
    if (inPicture.IsPictEmpty() || inX < 0 || inY < 0 || inWidth <= 0 || inHeight <= 0)
        return VE_OK;
    VRefPtr<VPictureData> data;
    if (VError err = Load(inPicture, data); err != VE_OK)
        return err;
    const int64_t w = data->GetWidth(), h = data->GetHeight();
    if (inX >= w || inY >= h)
        return VE_OK;
    // The room left is computed as w - inX instead of adding inX and inWidth, which could overflow
    // in 32 bits. In a picture 100 wide, a start of 80 and a width of 50 leave 20.
    const int64_t width = std::min<int64_t>(inWidth, w - inX), height = std::min<int64_t>(inHeight, h - inY);
    // The whole picture is placed up and to the left of a canvas that has the size of the part,
    // and the canvas edges do the cutting. With inX 80 and a width of 100 it spans -80 to 20, so
    // columns 80 to 99 are seen.
    return Render(width, height, {{data.Get(), -double(inX), -double(inY), double(w), double(h)}}, outPicture);
}

namespace {

// A new PNG picture of the picture's pixels at its size, each pixel
// (premultiplied ARGB32) changed by inChange.
template <typename Change>
VError MapPixels(const VPicture& inPicture, Change inChange, VPicture& outPicture)
{
    // As in CreateSubPicture, clearing comes first, so input and output must be different objects.
    outPicture.Clear();
    if (inPicture.IsPictEmpty())
        return VE_OK;
    VRefPtr<VPictureData> data;
    if (VError err = Load(inPicture, data); err != VE_OK)
        return err;
    // The pixels are changed in place in this rendered image, which is destroyed below once it has
    // been encoded.
    cairo_surface_t* image = data->RenderImage(data->GetWidth(), data->GetHeight());
    if (image == nullptr)
        return vGetLastError() != VE_OK ? vGetLastError() : vThrowError(VE_PICTURE_BAD_DATA);
    // cairo requires a flush before its pixel memory is accessed directly, and the matching
    // mark_dirty after the loop, so that it does not go on with stale content.
    cairo_surface_flush(image);
    unsigned char* pixels = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
        // The stride counts bytes and may be larger than 4 times the width, so rows are found by
        // bytes and only then read as 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(stride));
        for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
            row[x] = inChange(row[x]);
    }
    cairo_surface_mark_dirty(image);
    VRefPtr<VPictureData> result;
    VError err = VPictureData::CreateFromImage(image, result);
    cairo_surface_destroy(image);
    if (err == VE_OK)
        err = result->ToPicture(outPicture);
    return err;
}

}   // namespace

VError ConvertToGray(const VPicture& inPicture, VPicture& outPicture)
{
    return MapPixels(
        inPicture,
        [](uint32_t inPixel) {
            // The weights add up to 1000 and no channel is above its alpha, so the grey is not
            // above it either and the pixel stays validly premultiplied. The 500 rounds to
            // nearest. Half opaque red, 0x80800000, gives (128 * 299 + 500) / 1000 = 38, hence
            // 0x80262626.
            const uint32_t r = (inPixel >> 16) & 0xFF, g = (inPixel >> 8) & 0xFF, b = inPixel & 0xFF;
            // Premultiplied channels give a premultiplied luminance.
            const uint32_t l = (r * 299 + g * 587 + b * 114 + 500) / 1000;
            return (inPixel & 0xFF000000u) | (l << 16) | (l << 8) | l;
        },
        outPicture);
}

VError MakeTransparent(const VPicture& inPicture, uint32_t inRGB, VPicture& outPicture)
{
    // The top byte of inRGB is ignored and full alpha put in its place, so only opaque pixels of
    // exactly this colour match. With white, 0xFFFFFFFF becomes 0, while 0xFFFEFFFF and
    // translucent edge pixels stay.
    const uint32_t opaque = 0xFF000000u | (inRGB & 0xFFFFFFu);
    return MapPixels(
        inPicture, [opaque](uint32_t inPixel) { return inPixel == opaque ? 0u : inPixel; }, outPicture);
}

VError SplitPDFPages(const VPicture& inPicture, std::vector<VPicture>& outPages)
{
    outPages.clear();
    VRefPtr<VPictureData> data;
    if (VError err = Load(inPicture, data); err != VE_OK)
        return err;
    if (!data->GetCodec()->MatchMimeType(VString("application/pdf")))
        return vThrowError(VE_PICTURE_NO_CODEC);
    std::vector<cairo_surface_t*> images;
    VError err = detail::RenderPDFPages(data->GetDataPtr(), data->GetDataSize(), images);
    // The loop goes through every image even after a failure, because each surface has to be
    // destroyed here; once err is set the other steps are skipped.
    for (cairo_surface_t* image : images) {
        VRefPtr<VPictureData> page;
        VPicture picture;
        if (err == VE_OK)
            err = VPictureData::CreateFromImage(image, page);
        if (err == VE_OK)
            err = page->ToPicture(picture);
        if (err == VE_OK)
            outPages.push_back(picture);
        cairo_surface_destroy(image);
    }
    // All pages or none: pages already collected are dropped when a later one fails.
    if (err != VE_OK)
        outPages.clear();
    return err;
}

bool PictureHasKeyword(const VPicture& inPicture, const VString& inWord)
{
    if (inPicture.IsPictEmpty() || inWord.IsEmpty())
        return false;
    // A picture that cannot be loaded is answered with false and no error code, so the mark is set
    // before Load and dropped right after it, whatever the outcome.
    StErrorMark errorMark;
    VRefPtr<VPictureData> data;
    const bool loaded = Load(inPicture, data) == VE_OK;
    errorMark.Drop();
    if (!loaded)
        return false;
    // AdoptRef takes over the reference that the call returns. The bag must outlive the reader,
    // which is given a plain pointer to it.
    VRefPtr<VValueBag> meta = AdoptRef(data->RetainMetadatas());
    ImageMeta::stReader reader(meta.Get());
    VString keywords;
    if (reader.GetIPTC() == nullptr || !reader.GetIPTC()->GetString(ImageMetaIPTC::Keywords, keywords))
        return false;
    const UniChar* p = keywords.GetCPointer();
    const VIndex n = keywords.GetLength();
    // Takes the text apart at semicolons: "sea;sun" has n = 7 and gives the pieces 0 to 3 and 4 to
    // 7, then start becomes 8 and the loop ends. The test allows start == n, so an empty last
    // piece is looked at too and stays within the text.
    for (VIndex start = 0; start <= n;) {
        VIndex end = start;
        while (end < n && p[end] != ';')
            ++end;
        // The whole piece has to match, spaces included: "sun" is not found in "sunset".
        if (VString(p + start, end - start).EqualToString(inWord, false))
            return true;
        start = end + 1;
    }
    return false;
}

VError BuildThumbnail(const VPictureData& inData, int32_t inWidth, int32_t inHeight, int32_t inMode,
                      const VColor& inBackground, VRefPtr<VPictureData>& outThumbnail)
{
    // Cleared before any check, so a failure in the checks below leaves it null.
    outThumbnail = nullptr;
    if (!IsPictureSizeAllowed(inWidth, inHeight))
        return vThrowError(VE_INVALID_PARAMETER);
    VImageGraphicContext context(inWidth, inHeight);
    if (!context.IsValid())
        return vThrowError(VE_MEMORY_FULL);
    const VRect all{0, 0, double(inWidth), double(inHeight)};
    context.SetFillColor(inBackground);
    // The background is filled first, and shows wherever the picture does not cover the thumbnail
    // or is translucent.
    context.FillRect(all);
    VPictureDrawSettings settings;
    settings.fDisplayMode = inMode;
    inData.Draw(context, all, &settings);
    // The surface is read while the context is still alive, and is not released here.
    return VPictureData::CreateFromImage(context.GetSurface(), outThumbnail);
}

}  // namespace ovak

namespace ovak {

_cairo_surface* CreateGreyImage(_cairo_surface* inImage)
{
    // Only image surfaces have pixel memory to work on; other kinds are answered with null.
    if (inImage == nullptr || cairo_surface_get_type(inImage) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const int width = cairo_image_surface_get_width(inImage);
    const int height = cairo_image_surface_get_height(inImage);
    cairo_surface_t* grey = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports a failed creation through the status of the surface, not by a null pointer,
    // and even such a surface is destroyed.
    if (cairo_surface_status(grey) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(grey);
        return nullptr;
    }
    // Paint the image once into the new surface so that every source
    // format arrives as premultiplied ARGB32.
    cairo_t* cr = cairo_create(grey);
    cairo_set_source_surface(cr, inImage, 0, 0);
    // SOURCE copies colour and alpha as they are instead of blending them with the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(grey);
    unsigned char* data = cairo_image_surface_get_data(grey);
    const int stride = cairo_image_surface_get_stride(grey);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            const uint32_t a = pixel >> 24;
            // A fully transparent pixel is 0 in premultiplied form and stays so.
            if (a == 0)
                continue;
            const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            // Luminance of the premultiplied colour, lifted halfway to the
            // (premultiplied) white of that alpha.
            const uint32_t l = (r * 299 + g * 587 + b * 114) / 1000;
            // Opaque black (l = 0, a = 255) becomes 127 and opaque white stays 255; black at alpha
            // 128 becomes 64. The minimum holds the rule that a premultiplied channel never
            // exceeds its alpha.
            const uint32_t v = std::min<uint32_t>(a, (l + a) / 2);
            row[x] = (a << 24) | (v << 16) | (v << 8) | v;
        }
    }
    cairo_surface_mark_dirty(grey);
    return grey;
}

}   // namespace ovak
