// The element operations on SVG pictures: which element with an id lies
// under a point or meets a rectangle, reading and changing attributes of an
// element, and an element's bounds. The document is read into a DOM with
// the XML layer's safe parser (no external entity fetched, expansion
// bounded); the geometry of each element comes from librsvg rendering the
// document at the picture's size, so bounds are in the picture's own space
// (points). A rendering state (VPictureSVGSettings) holds the document as
// one rendering shows it: a change made through a state changes only the
// drawings that use that state, never the picture's own bytes.
// Thread rule: no shared state; any task. A state is changed only by the
// task that made it, before others draw with it.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VPicture;

using VSVGAttributeList = std::vector<std::pair<VString, VString>>;

class VSVGComponent {
public:
    // True when the data is an SVG picture.
    static bool IsSVG(const VPictureData& inData);
    // The SVG data of a picture value, or null when it holds none.
    static VRefPtr<VPictureData> RetainSVGData(const VPicture& inPicture);

    // The id of the element under the point (picture space): the last
    // element in document order with an id whose ink rectangle holds the
    // point; with inDeepest, the deepest such element (the last of equal
    // depth). Empty when none. The document is the one of the settings'
    // SVG state when they carry one, else the picture's own.
    static VString FindElementIDAtPoint(const VPictureData& inData, const VPictureDrawSettings& inSettings,
                                        bool inDeepest, double inX, double inY);
    // The ids of the elements whose ink rectangle meets the rectangle, in
    // document order.
    static void FindElementIDsInRect(const VPictureData& inData, const VPictureSVGSettings* inSettings,
                                     const VRect& inRect, std::vector<VString>& outIDs);
    // A new state (retained by the result) for the data. inKeep with a
    // previous state made for the same data: the new state shows the
    // previous one's document (its changes kept); otherwise it shows the
    // picture's own document. Null when the data is no SVG.
    static VRefPtr<VPictureSVGSettings> MakeSVGSettings(const VPictureData& inData, bool inKeep,
                                                        const VPictureSVGSettings* inPrevious, bool inCache);
    // After the picture's own document changed: true when the state can
    // keep being used for it (it was made for the same bytes).
    static bool UpdateRenderCache(const VPictureData& inData, const VPictureSVGSettings* inSettings);
    // Sets the attributes of the element in the state's document; outBounds
    // holds the element's bounds after the change (picture space). With
    // outPictureChanged, the caller takes the state's document as the new
    // picture (it is told whether the bytes changed). False when the
    // element is missing, a name is no XML name or the document no SVG.
    static bool SetElementAttributes(const VString& inID, const VSVGAttributeList& inAttributes, VRect& outBounds,
                                     const VPictureData& inData, VPictureSVGSettings* ioSettings,
                                     bool* outPictureChanged);
    // The attribute of the element in the state's document; false when
    // the element or the attribute is missing.
    static bool ReadElementAttribute(const VString& inID, const VString& inName, VString& outValue,
                                     const VPictureSVGSettings* inSettings);
    // The element's ink bounds in picture space; false when it is missing.
    static bool GetElementBounds(const VString& inID, VRect& outBounds, const VPictureData& inData,
                                 const VPictureSVGSettings* inSettings);

    // An SVG picture drawn at a scale (positive factors): the same
    // document with its width and height multiplied and its view box kept,
    // so that it stays a vector picture whose elements keep their ids.
    [[nodiscard]] static VError ScaleSVG(const VPictureData& inData, double inScaleX, double inScaleY,
                                         VRefPtr<VPictureData>& outData);
};

}   // namespace ovak
