// How a picture is drawn into a rectangle: its display mode (truncated,
// tiled, scaled, proportional), opacity, a transparent colour, a drawing
// origin and a transform, and the settings of SVG rendering. The base
// settings travel with a picture; the full settings add what one drawing
// needs.
// Thread rule: plain values owned by their caller; the SVG settings object
// is reference-counted and never changed once shared.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGraphicContext.h"

namespace ovak {

class VPicture;
class VPictureData;

// Display modes of a picture in its rectangle.
enum PictureMosaic : int32_t {
    kPictureTruncatedTopLeft = 1,       // natural size from the top left corner, cut at the edges
    kPictureTruncatedCentered = 2,      // natural size, centred, cut at the edges
    kPictureTiled = 3,                  // repeated from the top left corner
    kPictureProportionalTopLeft = 4,    // scaled (up or down) keeping its proportions, top left
    kPictureScaledToFit = 5,            // scaled to the rectangle on both axes
    kPictureProportionalCentered = 6,   // scaled (up or down) keeping its proportions, centred
    kPictureShrunkTopLeft = 7,          // proportional, only ever made smaller, top left
    kPictureShrunkCentered = 8,         // proportional, only ever made smaller, centred
};

class VPictureDrawSettings_Base {
public:
    VPictureDrawSettings_Base() = default;
    VPictureDrawSettings_Base(const VPictureDrawSettings_Base& inOther) = default;
    VPictureDrawSettings_Base& operator=(const VPictureDrawSettings_Base& inOther) = default;
    virtual ~VPictureDrawSettings_Base() = default;

    // Copies every setting of the other: both colours and the transform.
    void _FromVPictureDrawSettings(const VPictureDrawSettings_Base& inOther) { *this = inOther; }

    // Applied around the centre of the target rectangle (a scale of -1
    // mirrors the picture in place).
    VAffineTransform fTransform;
    // The transparent colour (used when fUseColor is set: pixels of that
    // colour are not drawn) and the background colour.
    VColor fColor{255, 255, 255, 255};
    VColor fBackgroundColor{255, 255, 255, 255};
    // Where the picture's own top left corner is, in the picture's pixels.
    int32_t fOriginX = 0;
    int32_t fOriginY = 0;
    int32_t fDisplayMode = kPictureTruncatedTopLeft;   // a PictureMosaic
    int32_t fAlpha = 100;                              // opacity in percent
    int32_t fFrame = 0;                                // frame of a picture of several
    int32_t fDrawingFlags = 0;
    int16_t fUseColor = 0;        // 1: the transparent colour applies
    int16_t fForPrinting = 0;     // 1: drawn for a printed page
    int16_t fSmoothScaling = 1;   // 1: scaled with interpolation
    int16_t fClipToRect = 1;      // 1: nothing is drawn outside the target rectangle
};

// Settings of SVG rendering that a drawing may share with others.
class VPictureSVGSettings : public VObject, public IRefCountable {
public:
    VPictureSVGSettings() = default;
    VPictureSVGSettings(const VPictureSVGSettings&) = delete;
    VPictureSVGSettings& operator=(const VPictureSVGSettings&) = delete;
    ~VPictureSVGSettings() override;

    VString fElementID;   // draws only this element when not empty
    // The document this rendering shows (SVG bytes; null: the picture's
    // own) and the bytes of the picture the state was made for.
    std::shared_ptr<const std::vector<uint8_t>> fDocument;
    std::shared_ptr<const std::vector<uint8_t>> fSource;

    // Replaces the document shown (drops the decoded one).
    void SetDocument(std::shared_ptr<const std::vector<uint8_t>> inDocument);
    // The shown document decoded, retained for the caller (Release); null
    // when the state shows the picture's own bytes or they do not decode.
    VPictureData* RetainRenderedData() const;

private:
    mutable std::mutex fLock;
    mutable VPictureData* fRendered = nullptr;
    mutable bool fRenderTried = false;
};

class VPictureDrawSettings : public VPictureDrawSettings_Base {
public:
    VPictureDrawSettings() { ComputeOriginTransform(); }
    explicit VPictureDrawSettings(const VPictureDrawSettings_Base& inBase) : VPictureDrawSettings_Base(inBase)
    {
        ComputeOriginTransform();
    }
    // The picture's own settings: a picture value keeps none, so these are
    // the defaults.
    explicit VPictureDrawSettings(const VPicture* inPicture);
    VPictureDrawSettings(const VPictureDrawSettings& inOther);
    VPictureDrawSettings& operator=(const VPictureDrawSettings& inOther);
    ~VPictureDrawSettings() override;

    // Copies the base and the further settings, shares the other's SVG
    // settings (retaining them, releasing its own) and recomputes the
    // origin transform.
    void _FromVPictureDrawSettings(const VPictureDrawSettings& inOther);
    using VPictureDrawSettings_Base::_FromVPictureDrawSettings;

    // Releases the current SVG settings and retains the given ones (null
    // allowed).
    void SetAndRetainSVGSettings(VPictureSVGSettings* inSettings);
    VPictureSVGSettings* GetSVGSettings() const { return fSVGSettings; }

    // The translation by minus the drawing origin.
    const VAffineTransform& GetOriginTransform() const { return fOriginTransform; }
    void ComputeOriginTransform();

    int32_t fThumbnailMode = kPictureScaledToFit;
    int32_t fDeviceFlags = 0;
    int16_t fInterpolation = 1;
    int16_t fReserved = 0;
    uint32_t fPackedOptions = 0x1010000;   // passed to the platform drawing unchanged

private:
    VAffineTransform fOriginTransform;
    VPictureSVGSettings* fSVGSettings = nullptr;
};

}  // namespace ovak
