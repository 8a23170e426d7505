// Picture data: creation through the codec factory, the lazily decoded
// surface, rendering to images, encoding, comparison, and the drawing of a
// picture into a rectangle in its display mode through the graphic
// context's surface drawing.
#include "platform/graphics/VPictureData.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VPictureMetadata.h"
#include "platform/graphics/detail/VPictureCodecsImpl.h"

namespace ovak {

namespace {

// A tiled drawing makes at most this many tiles on each axis: a small
// picture over a large rectangle is first repeated into a larger block.
constexpr int64_t kMaxTilesPerAxis = 64;

const VString& EmptyText()
{
    // A static, since GetKind returns a reference that has to outlive the call.
    static const VString sEmpty;
    return sEmpty;
}

// A copy of an image where the pixels of the colour (ignoring alpha) are
// transparent; null when the surface is no image.
cairo_surface_t* WithoutColor(cairo_surface_t* inImage, const VColor& inColor)
{
    // The keying works on a copy of the pixels: the surface given is shared with other drawings
    // and must keep its colours.
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    if (!detail::LoadRGBA(inImage, rgba, w, h))
        return nullptr;
    // Four bytes a pixel, and only an exact match of red, green and blue counts; a pixel that
    // differs by one step in one channel stays visible.
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] == inColor.GetRed() && rgba[i + 1] == inColor.GetGreen() && rgba[i + 2] == inColor.GetBlue())
            rgba[i + 3] = 0;
    cairo_surface_t* copy = detail::CreatePictureImage(w, h);
    if (copy != nullptr)
        detail::StoreRGBA(copy, rgba.data());
    // Null also when no image could be made. DrawSurface then goes on with the unkeyed surface.
    return copy;
}

}  // namespace

// Both members are filled on first demand, so either may still be null. Surfaces handed out by
// RetainSurface carry their own reference and survive this object.
VPictureData::~VPictureData()
{
    if (fSurface != nullptr)
        cairo_surface_destroy(fSurface);
    if (fMetadata != nullptr)
        fMetadata->Release();
}

VError VPictureData::Create(const uint8_t* inBytes, size_t inSize, const VString& inKind,
                            VRefPtr<VPictureData>& outData)
{
    outData = nullptr;
    if (inBytes == nullptr || inSize == 0)
        return vThrowError(VE_PICTURE_BAD_DATA);
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    try {
        // The bytes are copied, so the caller may free its buffer as soon as this returns. The
        // allocation is as large as the input and may fail, which becomes an error code here and
        // not an exception.
        bytes = std::make_shared<const std::vector<uint8_t>>(inBytes, inBytes + inSize);
    } catch (const std::bad_alloc&) {
        return vThrowError(VE_MEMORY_FULL);
    }
    return Create(std::move(bytes), inKind, outData);
}

// Makes a picture from shared bytes without copying them. Only the codec and the size are settled
// here; the pixels are decoded at the first RetainSurface, so damage in them shows up there and
// not at creation.
VError VPictureData::Create(std::shared_ptr<const std::vector<uint8_t>> inBytes, const VString& inKind,
                            VRefPtr<VPictureData>& outData)
{
    outData = nullptr;
    if (!inBytes || inBytes->empty())
        return vThrowError(VE_PICTURE_BAD_DATA);
    const VPictureCodec* codec = VPictureCodecFactory::Get().FindCodec(inBytes->data(), inBytes->size(), inKind);
    if (codec == nullptr)
        return vThrowError(VE_PICTURE_NO_CODEC);
    int32_t w = 0, h = 0;
    // A picture whose size cannot be read or is refused is never created, so the members below
    // always hold what a successful ReadSize gave.
    if (VError err = codec->ReadSize(inBytes->data(), inBytes->size(), w, h); err != VE_OK)
        return err;
    auto* data = new (std::nothrow) VPictureData();
    if (data == nullptr)
        return vThrowError(VE_MEMORY_FULL);
    // The shared pointer is moved only now, because the codec search and ReadSize above still read
    // through it.
    data->fBytes = std::move(inBytes);
    data->fCodec = codec;
    data->fWidth = w;
    data->fHeight = h;
    outData = AdoptRef(data);
    return VE_OK;
}

VError VPictureData::CreateFromPicture(const VPicture& inPicture, VRefPtr<VPictureData>& outData)
{
    return Create(inPicture.GetDataPtr(), inPicture.GetDataSize(), inPicture.GetKindText(), outData);
}

VError VPictureData::CreateFromImage(_cairo_surface* inImage, VRefPtr<VPictureData>& outData)
{
    // The image is encoded as PNG and read back through Create, so the result has encoded bytes, a
    // codec and a kind like a picture loaded from outside.
    outData = nullptr;
    const VPictureCodec* png = VPictureCodecFactory::Get().FindByMimeType(VString("image/png"));
    std::vector<uint8_t> bytes;
    if (VError err = png->Encode(inImage, nullptr, bytes); err != VE_OK)
        return err;
    return Create(bytes.data(), bytes.size(), VString("image/png"), outData);
}

const VString& VPictureData::GetKind() const { return fCodec != nullptr ? fCodec->GetIdentifier() : EmptyText(); }

bool VPictureData::IsVector() const { return fCodec != nullptr && fCodec->IsVector(); }

// Returns the decoded surface with a reference for the caller, who must destroy it, or null with
// the error thrown. The first call decodes while holding the lock, so other threads wait and then
// share the one result. The lock is not recursive: nothing called from Decode may come back to
// this method or to RetainMetadatas on the same object.
_cairo_surface* VPictureData::RetainSurface() const
{
    std::lock_guard<std::mutex> lock(fLock);
    if (!fDecoded) {
        // Set before the decoding, so that a failure is remembered too and broken bytes are not
        // decoded again on each drawing.
        fDecoded = true;
        cairo_surface_t* s = nullptr;
        fDecodeError = fCodec->Decode(fBytes->data(), fBytes->size(), &s);
        fSurface = fDecodeError == VE_OK ? s : nullptr;
        return fSurface != nullptr ? cairo_surface_reference(fSurface) : nullptr;
    }
    // A later call after a failed decoding throws the remembered error again, so that each caller
    // finds a reason for its null.
    if (fSurface == nullptr) {
        vThrowError(fDecodeError != VE_OK ? fDecodeError : VE_PICTURE_BAD_DATA);
        return nullptr;
    }
    return cairo_surface_reference(fSurface);
}

VError VPictureData::DecodeFrames(std::vector<VPictureFrame>& outFrames) const
{
    // Nothing is kept from this: each call decodes the frames afresh, and it takes no lock because
    // the bytes and the codec are only read.
    return fCodec->DecodeFrames(fBytes->data(), fBytes->size(), outFrames);
}

_cairo_surface* VPictureData::RenderImage(int32_t inWidth, int32_t inHeight) const
{
    // The image comes first, so that an impossible size is refused before any decoding is done.
    cairo_surface_t* image = detail::CreatePictureImage(inWidth, inHeight);
    if (image == nullptr) {
        vThrowError(VE_PICTURE_TOO_LARGE);
        return nullptr;
    }
    cairo_surface_t* source = RetainSurface();
    if (source == nullptr) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_t* cr = cairo_create(image);
    // Each axis has its own scale, so the picture fills the image whatever its proportions: 200 by
    // 100 rendered into 100 by 100 is scaled by 0.5 and 1. The scale must be set before the
    // source, which is placed in the coordinates in force at that time. A recorded vector picture
    // is replayed at this scale and stays sharp.
    cairo_scale(cr, double(inWidth) / fWidth, double(inHeight) / fHeight);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_flush(image);
    return image;
}

// Gives the rectangle the whole picture takes before the settings' transform, which the callers
// apply themselves. Drawing, hit testing and rectangle mapping all start from it, so a change of a
// display mode here reaches the three together. The result may be larger than the destination or
// lie partly outside it.
VRect VPictureData::PlacePicture(const VRect& inDest, const VPictureDrawSettings_Base& s) const
{
    const double pw = fWidth, ph = fHeight;
    // The placed picture, in the coordinates of the destination.
    double scaleX = 1, scaleY = 1;
    bool centred = false;
    switch (s.fDisplayMode) {
        case kPictureTruncatedCentered: centred = true; break;
        case kPictureScaledToFit:
            scaleX = inDest.width / pw;
            scaleY = inDest.height / ph;
            break;
        case kPictureProportionalTopLeft:
        case kPictureProportionalCentered:
        case kPictureShrunkTopLeft:
        case kPictureShrunkCentered: {
            // The smaller ratio lets the whole picture fit: 200 by 100 in a square of 100 gives
            // min(0.5, 1) = 0.5, so 100 by 50. Centred, it then starts 25 below the top.
            double k = std::min(inDest.width / pw, inDest.height / ph);
            // The shrunk modes never enlarge: 50 by 50 in a square of 100 would get the factor 2,
            // is held at 1 and keeps its size.
            if (s.fDisplayMode == kPictureShrunkTopLeft || s.fDisplayMode == kPictureShrunkCentered)
                k = std::min(k, 1.0);
            scaleX = scaleY = k;
            centred = s.fDisplayMode == kPictureProportionalCentered || s.fDisplayMode == kPictureShrunkCentered;
            break;
        }
        // The remaining modes, the tiled one among them, keep the natural size at the top left;
        // for tiles this rectangle is the first one.
        default: break;
    }
    const double w = pw * scaleX, h = ph * scaleY;
    // The origin is counted in picture pixels and so is scaled along: an origin of 10 at a scale
    // of 0.5 moves the picture 5 to the left.
    double x = inDest.x - s.fOriginX * scaleX, y = inDest.y - s.fOriginY * scaleY;
    // Half the free space goes to each side. For a picture larger than the destination this is
    // negative, so that both edges are cut alike.
    if (centred) {
        x += (inDest.width - w) / 2;
        y += (inDest.height - h) / 2;
    }
    return {x, y, w, h};
}

// The way from picture pixels to the destination, the reverse of MapPoint. The rectangle is not
// cut to the destination, and in tiled mode the answer is for the first tile.
VRect VPictureData::TransformRectFromImageSpaceToDisplayBounds(const VRect& inImageRect, const VRect& inDest,
                                                               const VPictureDrawSettings_Base* inSettings) const
{
    if (fWidth <= 0 || fHeight <= 0)
        return {};
    const VPictureDrawSettings_Base defaults;
    const VPictureDrawSettings_Base& s = inSettings != nullptr ? *inSettings : defaults;
    const VRect placed = PlacePicture(inDest, s);
    // With a picture of 200 by 100 scaled to fit a square of 100, the factors are 0.5 and 1, so
    // the image rectangle 0, 0, 100, 50 becomes 0, 0, 50, 50.
    const double kx = placed.width / fWidth, ky = placed.height / fHeight;
    double left = placed.x + inImageRect.x * kx, top = placed.y + inImageRect.y * ky;
    double right = left + inImageRect.width * kx, bottom = top + inImageRect.height * ky;
    // The settings' transform works around the centre of the destination.
    const VAffineTransform& t = s.fTransform;
    const double cx = inDest.x + inDest.width / 2, cy = inDest.y + inDest.height / 2;
    // These must give the same result as the three context calls in DrawSurface: scale about the
    // centre, then translate.
    auto mapX = [&](double inX) { return cx + t.translateX + t.scaleX * (inX - cx); };
    auto mapY = [&](double inY) { return cy + t.translateY + t.scaleY * (inY - cy); };
    left = mapX(left);
    right = mapX(right);
    top = mapY(top);
    bottom = mapY(bottom);
    // A negative scale swaps the edges. Mirrored about the centre 50, the edges 0 and 50 become
    // 100 and 50, so the left one is taken as the smaller and the width as the absolute
    // difference.
    return {std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top)};
}

// Turns a point of the display into picture pixels by undoing the steps of the drawing in reverse
// order. False means that the point hits no pixel of the picture; ioPoint is then unchanged, as
// the work is done on a copy.
bool VPictureData::MapPoint(VPoint& ioPoint, const VRect& inDest, const VPictureDrawSettings_Base* inSettings) const
{
    if (fWidth <= 0 || fHeight <= 0 || inDest.IsEmpty())
        return false;
    const VPictureDrawSettings_Base defaults;
    const VPictureDrawSettings_Base& s = inSettings != nullptr ? *inSettings : defaults;
    VPoint point = ioPoint;
    // Undo the settings' transform, which works around the centre of the
    // destination (only its scale and translation: a mirror or a zoom).
    const VAffineTransform& t = s.fTransform;
    if (!(t == VAffineTransform{})) {
        // A zero scale flattens the picture to a line; it has no inverse, and the divisions below
        // would fail.
        if (t.scaleX == 0 || t.scaleY == 0)
            return false;
        const double cx = inDest.x + inDest.width / 2, cy = inDest.y + inDest.height / 2;
        // The translation goes off before the scale is divided out, the reverse of the drawing.
        // Mirrored in a destination from 0 to 100, the point 30 gives (30 - 50) / -1 + 50 = 70.
        point.x = (point.x - cx - t.translateX) / t.scaleX + cx;
        point.y = (point.y - cy - t.translateY) / t.scaleY + cy;
    }
    if (s.fClipToRect != 0 && !inDest.Contains(point))
        return false;
    const VRect placed = PlacePicture(inDest, s);
    if (placed.width <= 0 || placed.height <= 0)
        return false;
    double px = (point.x - placed.x) * fWidth / placed.width;
    double py = (point.y - placed.y) * fHeight / placed.height;
    if (s.fDisplayMode == kPictureTiled) {
        // Every tile shows the picture from its own top left corner.
        px = std::fmod(px, double(fWidth));
        py = std::fmod(py, double(fHeight));
        // fmod keeps the sign of its first operand: with a width of 50, 120 gives 20 but -10 gives
        // -10, which has to become 40.
        if (px < 0)
            px += fWidth;
        if (py < 0)
            py += fHeight;
    }
    // The far edges are outside: for a width of 50 the accepted values go from 0 up to but not
    // including 50, so that rounding down gives a valid pixel index.
    if (px < 0 || py < 0 || px >= fWidth || py >= fHeight)
        return false;
    ioPoint = {px, py};
    return true;
}

void VPictureData::Draw(VGraphicContext& ioContext, const VRect& inDest,
                        const VPictureDrawSettings_Base* inSettings) const
{
    if (inDest.IsEmpty())
        return;
    // An SVG rendering state whose document was changed for this drawing
    // draws that document in place of the picture's own.
    if (const auto* full = dynamic_cast<const VPictureDrawSettings*>(inSettings)) {
        // Only full settings can carry an SVG state; the cast above gives null for base settings
        // and for no settings at all.
        if (const VPictureSVGSettings* svg = full->GetSVGSettings()) {
            if (VPictureData* shown = svg->RetainRenderedData()) {
                cairo_surface_t* surface = shown->RetainSurface();
                // Called on the changed document's own data, because DrawSurface places by the
                // size of its object, and that document may have another size than this picture.
                shown->DrawSurface(ioContext, surface, inDest, inSettings);
                if (surface != nullptr)
                    cairo_surface_destroy(surface);
                shown->Release();
                // The substitute replaces the picture even if it could not be decoded; DrawSurface
                // then gets null and draws nothing.
                return;
            }
        }
    }
    cairo_surface_t* surface = RetainSurface();
    // Nothing is drawn for a picture that cannot be decoded; RetainSurface has already thrown the
    // error.
    if (surface == nullptr)
        return;
    DrawSurface(ioContext, surface, inDest, inSettings);
    cairo_surface_destroy(surface);
}

// Draws a surface as this picture: placement and tiling go by fWidth and fHeight and not by the
// surface, so inSurface must be this object's own decoded form. The caller keeps its reference.
void VPictureData::DrawSurface(VGraphicContext& ioContext, _cairo_surface* inSurface, const VRect& inDest,
                               const VPictureDrawSettings_Base* inSettings) const
{
    if (inDest.IsEmpty() || inSurface == nullptr)
        return;
    const VPictureDrawSettings_Base defaults;
    const VPictureDrawSettings_Base& s = inSettings != nullptr ? *inSettings : defaults;
    // An own reference, so that the keyed copy can take its place below and one destroy at the end
    // fits both cases.
    cairo_surface_t* surface = cairo_surface_reference(inSurface);
    // The keying needs pixels, so the colour is ignored for a vector picture. The copy is made
    // anew for each drawing, since the colour belongs to the settings and not to the picture.
    if (s.fUseColor != 0 && !IsVector()) {
        if (cairo_surface_t* keyed = WithoutColor(surface, s.fColor)) {
            cairo_surface_destroy(surface);
            surface = keyed;
        }
    }
    const double pw = fWidth, ph = fHeight;
    // The setting is a percentage; values outside are held at the ends, so 150 draws fully opaque.
    const double alpha = std::clamp(s.fAlpha, 0, 100) / 100.0;
    const VRect placed = PlacePicture(inDest, s);
    const double x = placed.x, y = placed.y, w = placed.width, h = placed.height;

    // The clip and the transform set below are dropped again by the restore at the end. No return
    // may be put between the two.
    ioContext.SaveContext();
    if (s.fClipToRect != 0)
        ioContext.ClipRect(inDest);
    // The settings' transform works around the centre of the destination.
    const VAffineTransform& t = s.fTransform;
    if (!(t == VAffineTransform{})) {
        const double cx = inDest.x + inDest.width / 2, cy = inDest.y + inDest.height / 2;
        // The call given last acts on the points first: the centre moves to the zero point, the
        // scale works there, and the result moves back with the translation added. A scale of -1
        // thus mirrors the picture in place.
        ioContext.Translate(cx + t.translateX, cy + t.translateY);
        ioContext.Scale(t.scaleX, t.scaleY);
        ioContext.Translate(-cx, -cy);
    }
    const VRect source = GetBounds();
    if (s.fDisplayMode == kPictureTiled) {
        // Rounded up, so that a partial tile counts as a whole one: a width of 105 with a picture
        // of 10 gives 11 columns.
        int64_t columns = int64_t(std::ceil(inDest.width / pw)), rows = int64_t(std::ceil(inDest.height / ph));
        cairo_surface_t* tile = surface;
        VRect tileRect = source;
        // The limit is on the product, 64 * 64 = 4096 tiles, so one long row of 2000 tiles is
        // still drawn singly. A picture of 10 by 10 over 10000 by 1000 needs 1000 by 100 tiles and
        // goes through the block.
        if (columns * rows > kMaxTilesPerAxis * kMaxTilesPerAxis) {
            // A small picture over a large rectangle: the tile becomes a
            // block of the picture repeated, so that few blocks cover it.
            const int64_t kx = (columns + kMaxTilesPerAxis - 1) / kMaxTilesPerAxis;
            // Rounded up, so that the blocks on each axis number at most 64. In the example kx is
            // 16 and ky is 2, a block of 160 by 20.
            const int64_t ky = (rows + kMaxTilesPerAxis - 1) / kMaxTilesPerAxis;
            // The products are 64-bit and are checked before they are narrowed to the 32-bit sides
            // of the image.
            if (cairo_surface_t* block = IsPictureSizeAllowed(fWidth * kx, fHeight * ky)
                                             ? detail::CreatePictureImage(int32_t(fWidth * kx), int32_t(fHeight * ky))
                                             : nullptr) {
                cairo_t* cr = cairo_create(block);
                cairo_set_source_surface(cr, surface, 0, 0);
                // The repeat is a property of the pattern that was just made from the surface, so
                // it has to follow the setting of the source. One paint then fills the whole
                // block.
                cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
                cairo_paint(cr);
                cairo_destroy(cr);
                tile = block;
                tileRect = {0, 0, double(fWidth * kx), double(fHeight * ky)};
                // The counts now mean blocks, rounded up again: 1000 columns become 63 and 100
                // rows become 50, so 3150 drawings replace 100000.
                columns = (columns + kx - 1) / kx;
                rows = (rows + ky - 1) / ky;
            }
        }
        // If no block could be made, the counts are still above the limit and the tiles are left
        // out, so that one drawing cannot turn into an unbounded number of calls.
        if (columns * rows <= kMaxTilesPerAxis * kMaxTilesPerAxis)
            for (int64_t r = 0; r < rows; ++r)
                for (int64_t c = 0; c < columns; ++c)
                    ioContext.DrawSurface(tile, tileRect,
                                          {x + double(c) * tileRect.width, y + double(r) * tileRect.height,
                                           tileRect.width, tileRect.height},
                                          alpha);
        // Only a block made here is released; otherwise tile is the surface itself, which is
        // destroyed below.
        if (tile != surface)
            cairo_surface_destroy(tile);
    } else {
        ioContext.DrawSurface(surface, source, {x, y, w, h}, alpha);
    }
    (void)ioContext.RestoreContext();
    cairo_surface_destroy(surface);
}

VError VPictureData::Encode(const VString& inFormat, const VValueBag* inSettings, VRefPtr<VPictureData>& outData) const
{
    outData = nullptr;
    const VPictureCodecFactory& factory = VPictureCodecFactory::Get();
    // The format may be a MIME type or a file extension, tried in that order.
    const VPictureCodec* codec = factory.FindByMimeType(inFormat);
    if (codec == nullptr)
        codec = factory.FindByExtension(inFormat);
    if (codec == nullptr)
        return vThrowError(VE_PICTURE_NO_CODEC);
    // Same format and no settings: the picture itself is the answer, which avoids a decoding and a
    // second, possibly lossy, compression. This comes before the test of CanEncode, so a format
    // that can only be read may still be asked for as itself.
    if (codec == fCodec && inSettings == nullptr) {
        outData = const_cast<VPictureData*>(this);
        return VE_OK;
    }
    if (!codec->CanEncode())
        return vThrowError(VE_PICTURE_CANNOT_ENCODE);
    // A vector picture is a recording and has to be turned into pixels at its natural size first.
    // Both ways return a reference that is ours to destroy.
    cairo_surface_t* image = IsVector() ? RenderImage(fWidth, fHeight) : RetainSurface();
    if (image == nullptr)
        return vGetLastError() != VE_OK ? vGetLastError() : vThrowError(VE_PICTURE_BAD_DATA);
    std::vector<uint8_t> bytes;
    VError err = codec->Encode(image, inSettings, bytes);
    cairo_surface_destroy(image);
    if (err == VE_OK && inSettings != nullptr) {
        // Metadata to write travels in the encoding settings.
        if (const VValueBag* meta = inSettings->GetUniqueElement(ImageMeta::Metadatas)) {
            std::vector<uint8_t> withMeta;
            // The metadata is written into the finished file bytes, after the encoder has run. The
            // result goes to a second buffer and is swapped in only on success, as the input is
            // read during the writing.
            err = WritePictureMetadata(bytes.data(), bytes.size(), *meta, withMeta);
            if (err == VE_OK)
                bytes.swap(withMeta);
        }
    }
    if (err != VE_OK)
        return err;
    // Create reads the size again from the new bytes. The kind is the codec's identifier and not
    // inFormat, which may have been just an extension.
    return Create(bytes.data(), bytes.size(), codec->GetIdentifier(), outData);
}

VError VPictureData::ToPicture(VPicture& outPicture) const
{
    // The encoded bytes are passed on as they are, with no decoding and so no loss.
    return outPicture.FromPtr(fBytes->data(), fBytes->size(), GetKind());
}

// Compares pixels and not encoded bytes, so the same image in two formats can be equal. The answer
// is in outEqual; differing pictures still return VE_OK. The optional mask is a new picture, white
// where the pixels agree and black where they differ.
VError VPictureData::Compare(const VPictureData& inOther, bool& outEqual, VRefPtr<VPictureData>* outMask) const
{
    outEqual = false;
    if (outMask != nullptr)
        *outMask = nullptr;
    std::vector<uint8_t> a, b;
    int32_t aw = 0, ah = 0, bw = 0, bh = 0;
    // Both are rendered at their own natural size, neither scaled to the other, which also turns
    // vector pictures into pixels.
    cairo_surface_t* ia = RenderImage(fWidth, fHeight);
    cairo_surface_t* ib = inOther.RenderImage(inOther.fWidth, inOther.fHeight);
    const bool loaded = ia != nullptr && ib != nullptr && detail::LoadRGBA(ia, a, aw, ah) &&
                        detail::LoadRGBA(ib, b, bw, bh);
    if (ia != nullptr)
        cairo_surface_destroy(ia);
    if (ib != nullptr)
        cairo_surface_destroy(ib);
    if (!loaded)
        return vGetLastError() != VE_OK ? vGetLastError() : vThrowError(VE_PICTURE_BAD_DATA);
    // The mask covers both pictures, laid on each other at the top left: 2 by 3 against 3 by 2
    // gives 3 by 3. That may be larger than either, so the limit is checked again.
    const int32_t w = std::max(aw, bw), h = std::max(ah, bh);
    if (!IsPictureSizeAllowed(w, h))
        return vThrowError(VE_PICTURE_TOO_LARGE);
    std::vector<uint8_t> mask(size_t(w) * size_t(h) * 4);
    // Pictures of different size are never equal, even if the surplus pixels are transparent.
    bool equal = aw == bw && ah == bh;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // A pixel that lies in only one of the pictures, or in neither, counts as different
            // and is black in the mask.
            const bool inA = x < aw && y < ah, inB = x < bw && y < bh;
            bool same = inA && inB;
            if (same) {
                // Each buffer is indexed with its own width, as the rows follow each other without
                // gaps: in a picture 4 wide, the pixel at x 1, y 2 starts at byte (2 * 4 + 1) * 4
                // = 36.
                const uint8_t* pa = a.data() + (size_t(y) * size_t(aw) + size_t(x)) * 4;
                const uint8_t* pb = b.data() + (size_t(y) * size_t(bw) + size_t(x)) * 4;
                // Fully transparent pixels are equal whatever their colour.
                same = (pa[3] == 0 && pb[3] == 0) || std::equal(pa, pa + 4, pb);
            }
            equal = equal && same;
            uint8_t* m = mask.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            m[0] = m[1] = m[2] = same ? 255 : 0;
            m[3] = 255;
        }
    // The answer is stored before the mask is built, so it holds even if making the mask fails and
    // an error is returned.
    outEqual = equal;
    if (outMask == nullptr)
        return VE_OK;
    cairo_surface_t* image = detail::CreatePictureImage(w, h);
    if (image == nullptr)
        return vThrowError(VE_MEMORY_FULL);
    detail::StoreRGBA(image, mask.data());
    VError err = CreateFromImage(image, *outMask);
    cairo_surface_destroy(image);
    return err;
}

// Reads the metadata on first demand and shares the one bag afterwards. It takes the same lock as
// RetainSurface, so it waits while another thread decodes this picture.
VValueBag* VPictureData::RetainMetadatas() const
{
    std::lock_guard<std::mutex> lock(fLock);
    // The flag and not the pointer tells whether the reading was done, so a null result is kept
    // and the bytes are not searched again.
    if (!fMetadataLoaded) {
        fMetadataLoaded = true;
        fMetadata = ReadPictureMetadata(fBytes->data(), fBytes->size());
    }
    return RetainRefCountable(fMetadata);
}

}  // namespace ovak
