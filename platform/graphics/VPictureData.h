// One picture in one format: its encoded bytes (shared, never changed), its
// codec, its size in pixels (points for SVG and PDF), and the decoded
// surface made at the first drawing. Draws itself into any graphic context
// within a rectangle in a display mode, renders to an image of any size,
// compares with another picture and gives its metadata.
// Thread rule: a picture data never changes once made, except its lazily
// decoded surface and metadata, which one lock guards; any task may use it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

struct _cairo_surface;

namespace ovak {

class VGraphicContext;
class VPicture;
class VPictureCodec;
class VPictureDrawSettings_Base;
struct VPictureFrame;
class VValueBag;

class VPictureData : public VObject, public IRefCountable {
public:
    // A picture data of encoded bytes: the codec is found by the bytes'
    // signature (the kind text, a MIME type or extension, only helps SVG,
    // which has none) and the size read from the header. Damaged, unknown
    // or oversized data gives an error and no picture data.
    [[nodiscard]] static VError Create(const uint8_t* inBytes, size_t inSize, const VString& inKind,
                                       VRefPtr<VPictureData>& outData);
    [[nodiscard]] static VError Create(std::shared_ptr<const std::vector<uint8_t>> inBytes, const VString& inKind,
                                       VRefPtr<VPictureData>& outData);
    // The picture of a picture value (its bytes and kind text).
    [[nodiscard]] static VError CreateFromPicture(const VPicture& inPicture, VRefPtr<VPictureData>& outData);
    // A PNG picture data of an ARGB32 image surface (the caller keeps it).
    [[nodiscard]] static VError CreateFromImage(_cairo_surface* inImage, VRefPtr<VPictureData>& outData);

    const VPictureCodec* GetCodec() const { return fCodec; }
    const VString& GetKind() const;   // the codec's MIME type
    bool IsVector() const;
    int32_t GetWidth() const { return fWidth; }
    int32_t GetHeight() const { return fHeight; }
    VRect GetBounds() const { return {0, 0, double(fWidth), double(fHeight)}; }
    const uint8_t* GetDataPtr() const { return fBytes->data(); }
    size_t GetDataSize() const { return fBytes->size(); }
    const std::shared_ptr<const std::vector<uint8_t>>& GetBytes() const { return fBytes; }

    // The decoded surface, retained for the caller (cairo_surface_destroy);
    // null with the decoder's error pushed when the bytes do not decode.
    _cairo_surface* RetainSurface() const;
    // A new ARGB32 image of the picture scaled to inWidth x inHeight (the
    // caller destroys it); null when the size is not allowed or decoding
    // fails.
    _cairo_surface* RenderImage(int32_t inWidth, int32_t inHeight) const;

    // Draws the picture into the rectangle with the settings (null: the
    // defaults, truncated from the top left corner), through the context's
    // surface drawing. Nothing is drawn when the data does not decode.
    void Draw(VGraphicContext& ioContext, const VRect& inDest, const VPictureDrawSettings_Base* inSettings) const;
    // The same with another surface of the picture's size (a frame of a
    // picture of several frames) in place of its own.
    void DrawSurface(VGraphicContext& ioContext, _cairo_surface* inSurface, const VRect& inDest,
                     const VPictureDrawSettings_Base* inSettings) const;
    // Every frame of the picture (see VPictureCodec::DecodeFrames).
    [[nodiscard]] VError DecodeFrames(std::vector<VPictureFrame>& outFrames) const;
    // Maps a point of the destination rectangle into the picture's pixels
    // as Draw with the same settings places it; false when the point falls
    // outside the picture (or outside the rectangle when it clips).
    [[nodiscard]] bool MapPoint(VPoint& ioPoint, const VRect& inDest,
                                const VPictureDrawSettings_Base* inSettings) const;

    // Where a rectangle of the picture (its own pixels or points) is shown
    // when Draw puts the picture into the destination with the settings.
    VRect TransformRectFromImageSpaceToDisplayBounds(const VRect& inImageRect, const VRect& inDest,
                                                     const VPictureDrawSettings_Base* inSettings) const;

    // The data in another format (a MIME type or extension): the same data
    // when it already is of that format; vectors are rendered at their size
    // before encoding into a bitmap format. inSettings may hold the
    // ImageEncoding keys.
    [[nodiscard]] VError Encode(const VString& inFormat, const VValueBag* inSettings,
                                VRefPtr<VPictureData>& outData) const;
    // The bytes and kind into a picture value.
    [[nodiscard]] VError ToPicture(VPicture& outPicture) const;

    // Compares the pixels: outEqual when both have the same size and
    // pixels. With outMask, a picture of the larger width and height,
    // white where both pictures have the same pixel and black elsewhere.
    [[nodiscard]] VError Compare(const VPictureData& inOther, bool& outEqual, VRefPtr<VPictureData>* outMask) const;

    // Loads the metadata (once) and gives the bag retained, or null when the
    // picture has none; under the data's lock.
    VValueBag* RetainMetadatas() const;

    ~VPictureData() override;

private:
    VPictureData() = default;
    // Where Draw puts the whole picture in the destination (before the
    // settings' transform).
    VRect PlacePicture(const VRect& inDest, const VPictureDrawSettings_Base& inSettings) const;

    std::shared_ptr<const std::vector<uint8_t>> fBytes;
    const VPictureCodec* fCodec = nullptr;
    int32_t fWidth = 0;
    int32_t fHeight = 0;

    mutable std::mutex fLock;
    mutable _cairo_surface* fSurface = nullptr;
    mutable VError fDecodeError = 0;
    mutable bool fDecoded = false;
    mutable bool fMetadataLoaded = false;
    mutable VValueBag* fMetadata = nullptr;
};

}  // namespace ovak
