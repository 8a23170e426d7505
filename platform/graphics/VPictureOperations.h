// Operations on picture values that make new pictures: side by side, one
// under the other, superimposed, moved, scaled, the difference of two, and
// thumbnails; and the keyword search in a picture's metadata. A result is
// rendered once and kept as PNG (lossless, with transparency), so that it
// is an ordinary picture value that any codec, field or file can take.
// Thread rule: no shared state; any task.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VAffineTransform.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VPictureData.h"
#include "platform/core/VRefPtr.h"

struct _cairo_surface;

namespace ovak {

class VPicture;

enum class PictureCombination {
    kHorizontal,     // the second picture to the right of the first, tops aligned
    kVertical,       // the second under the first, left sides aligned
    kSuperimposed,   // the second over the first, top left corners together
};

// An empty side gives a copy of the other (both empty: an empty picture).
[[nodiscard]] VError CombinePictures(const VPicture& inFirst, const VPicture& inSecond,
                                     PictureCombination inCombination, VPicture& outPicture);
// The picture moved by whole pixels on a transparent canvas that reaches
// from the origin to the moved picture (a picture keeps no origin of its
// own, so the margin is the move).
[[nodiscard]] VError MovePicture(const VPicture& inPicture, double inDx, double inDy, VPicture& outPicture);
// The picture scaled by the factors (negative ones mirror it); a factor of
// 0 gives an empty picture.
[[nodiscard]] VError ScalePicture(const VPicture& inPicture, double inScaleX, double inScaleY, VPicture& outPicture);
// The difference mask of two pictures (VPictureData::Compare): white where
// their pixels are equal, black elsewhere. An empty side gives a copy of
// the other.
[[nodiscard]] VError PictureDifference(const VPicture& inFirst, const VPicture& inSecond, VPicture& outPicture);
// The picture drawn through an affine transform (a rotation, a shear, any
// matrix) on a transparent canvas that reaches from the origin to the
// bounds of the transformed picture; a transform that flattens the picture
// gives an empty picture.
[[nodiscard]] VError TransformPictureWithMatrix(const VPicture& inPicture, const VAffineTransform& inTransform,
                                                VPicture& outPicture);
// The picture at an opacity from 0 (fully transparent) to 100 percent.
[[nodiscard]] VError BlendPicture(const VPicture& inPicture, int32_t inPercent, VPicture& outPicture);
// The part of the picture in the rectangle (whole pixels, cut to the
// picture); an empty picture when the rectangle starts outside it or is
// empty once cut.
[[nodiscard]] VError CreateSubPicture(const VPicture& inPicture, int32_t inX, int32_t inY, int32_t inWidth,
                                      int32_t inHeight, VPicture& outPicture);
// The picture in grey: each pixel takes the luminance of its colour and
// keeps its alpha.
[[nodiscard]] VError ConvertToGray(const VPicture& inPicture, VPicture& outPicture);
// The picture with every pixel of the colour (0xRRGGBB, opaque) made
// transparent.
[[nodiscard]] VError MakeTransparent(const VPicture& inPicture, uint32_t inRGB, VPicture& outPicture);
// Each page of a PDF picture as a PNG picture of its size, in page order;
// an error for a picture of another format.
[[nodiscard]] VError SplitPDFPages(const VPicture& inPicture, std::vector<VPicture>& outPages);
// True when the word is one of the picture's IPTC keywords (case and
// accents ignored).
bool PictureHasKeyword(const VPicture& inPicture, const VString& inWord);

// A thumbnail of inWidth x inHeight on the background colour, the picture
// drawn into it in the display mode (a PictureMosaic).
[[nodiscard]] VError BuildThumbnail(const VPictureData& inData, int32_t inWidth, int32_t inHeight, int32_t inMode,
                                    const VColor& inBackground, VRefPtr<VPictureData>& outThumbnail);

// The grey version of an image (disabled icons): a new ARGB32 image of the
// same size whose pixels keep their alpha and take a light grey of their
// luminance. The caller destroys it; null when the image is not one.
_cairo_surface* CreateGreyImage(_cairo_surface* inImage);

}  // namespace ovak
