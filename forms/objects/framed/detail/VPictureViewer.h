// The views a picture field or variable shows its picture through: the
// viewer, a scroll view, and its view area, the scrolled frame that holds a
// copy of the picture and draws it in one of the picture drawing modes.
// The area lays itself out by the mode (scroll bars only in the truncated,
// not centred mode), maps form points into picture pixels, and in the
// on-background mode moves the picture with a dragger; the viewer scrolls
// with the keyboard and tells its picture object what changed.
// Thread rule: used on the process that runs the picture object's form.
#pragma once

#include <cstdint>

#include "forms/records/VDisplayFormat.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/gui/VDragger.h"
#include "platform/gui/VScrollView.h"
#include "platform/core/VRefPtr.h"

class VFormObject;
class VFormObject_Picture;
class VPictureViewer;

// Scroll bar modes of the view area.
enum PictAreaScrollbarMode : uint8_t {
    kPictAreaScrollbar_Hidden = 0,
    kPictAreaScrollbar_Visible = 1,
    kPictAreaScrollbar_Automatic = 2,
};

// The frame messages the area sends its viewer.
enum : uint32_t {
    kPictFrameMsg_OffsetChanged = 2000,   // the picture's own offset moved
    kPictFrameMsg_PictureMoved = 2001,    // a drag moved the picture: redraw at once
};

class VPictureViewArea : public ovak::VUserFrame {
public:
    explicit VPictureViewArea(VPictureViewer* inViewer);
    VPictureViewArea(const VPictureViewArea&) = delete;
    ~VPictureViewArea() override;

    // A copy of the picture (its bytes shared), mirrored horizontally when
    // asked; then the layout rule runs.
    void SetPicture(const ovak::VPicture* inPicture, bool inMirror);
    const ovak::VPicture& GetPicture() const { return fPicture; }
    // The decoded picture; null when it cannot be drawn.
    ovak::VPictureData* GetPictureData() const { return fData.Get(); }
    bool IsMirrored() const { return fMirror; }

    PictureDrawingMode_8Z GetPictureDrawingMode() const { return fMode; }
    void SetPictureDrawingMode(PictureDrawingMode_8Z inMode, bool inRecalc);
    void SetPictureScrollbarMode(PictAreaScrollbarMode inHorizontal, PictAreaScrollbarMode inVertical, bool inRecalc);
    PictAreaScrollbarMode GetHorizontalScrollbarMode() const { return fHorizontalMode; }
    PictAreaScrollbarMode GetVerticalScrollbarMode() const { return fVerticalMode; }
    void RecalcSize() { _RecalcSize(); }
    void SetAreaBackgroundColor(bool inTransparent, const ovak::VColor& inColor);
    bool IsTransparent() const { return fTransparent; }
    void SetAndRetainSVGSettings(ovak::VPictureSVGSettings* inSettings);
    ovak::VPictureSVGSettings* GetSVGSettings() const { return fSVGSettings.Get(); }
    void SetDrawPicture(bool inDraw) { fDrawPicture = inDraw; }
    bool GetDrawPicture() const { return fDrawPicture; }

    // What the area shows of its document: the frame size the layout rule
    // gave (the viewer less its visible bars), and the document's size.
    ovak::VRect GetFrameRect() const;
    double GetVirtualWidth() const { return GetBounds().width; }
    double GetVirtualHeight() const { return GetBounds().height; }
    // The scrolled position (the document point at the frame's top left).
    ovak::VPoint GetScrollPosition() const;
    void ScrollTo(double inX, double inY);

    // Where a rectangle of the picture (its own space) is shown, relative
    // to the viewer (the scrolled position taken off); outTiled when the
    // picture repeats over the area.
    ovak::VRect ImageRectToViewer(const ovak::VRect& inImageRect, bool& outTiled) const;

    // A point of the form (inObjectRect: the object's view rectangle, where
    // the viewer stands) into picture pixels; false outside the picture.
    // Without drawable data, inFallback makes the point relative to the
    // object's top left (true), else the answer is false.
    [[nodiscard]] bool MapPoint(ovak::VPoint& ioPoint, const ovak::VRect& inObjectRect, bool inFallback) const;
    // Moves the picture copy's offset and tells the viewer.
    void OffsetPicEnd(int16_t inDx, int16_t inDy);

    void DrawSelf(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion) override;

private:
    void _RecalcSize();
    // Where the picture goes in the area's coordinates, with its display kind.
    ovak::VRect TargetRect(int32_t& outDisplayKind) const;

    VPictureViewer* fViewer;
    ovak::VPicture fPicture;
    ovak::VRefPtr<ovak::VPictureData> fData;
    ovak::VRefPtr<ovak::VPictureSVGSettings> fSVGSettings;
    bool fMirror = false;
    bool fDrawPicture = true;
    PictureDrawingMode_8Z fMode = kPictureMode_TruncatedTopLeft;
    PictAreaScrollbarMode fHorizontalMode = kPictAreaScrollbar_Automatic;
    PictAreaScrollbarMode fVerticalMode = kPictAreaScrollbar_Automatic;
    bool fTransparent = true;
    ovak::VColor fBackgroundColor{255, 255, 255, 255};
    ovak::VRect fFrameRect;
};

class VPictureViewer : public ovak::VScrollView {
public:
    // The owner is kept only when it is a picture object.
    VPictureViewer(VFormObject* inOwner, ovak::VView* inParent, bool inHorizontalBar, bool inVerticalBar, bool);
    VPictureViewer(const VPictureViewer&) = delete;
    ~VPictureViewer() override;

    VPictureViewArea* GetArea() const { return fArea; }
    VFormObject_Picture* GetOwner() const { return fOwner; }

    // Page up and down, home, end and the arrows scroll the area (Shift
    // turns page and home/end keys horizontal, Option makes the arrows
    // move by the smallest step); false for other keys.
    bool DoKeyDown(const ovak::VKeyEvent& inEvent) override;
    void ListenToFrameMessage(ovak::VFrame* inSender, ovak::VFrameMessage inMessage) override;
    // Scrolls by a unit (0 a point, 2 a step, 3 a page, 4 to the end) in
    // the direction of the signs; true when the position moved.
    bool ScrollByUnit(int32_t inUnit, int32_t inDx, int32_t inDy);

private:
    VFormObject_Picture* fOwner = nullptr;
    VPictureViewArea* fArea = nullptr;
};

// Moves the picture of an area in the on-background mode by the mouse's
// movement.
class VPictureViewAreaDragger : public ovak::VFrameDragger {
public:
    explicit VPictureViewAreaDragger(VPictureViewArea* inArea) : fArea(inArea) {}
    ~VPictureViewAreaDragger() override = default;

    void DoStart(const ovak::VPoint& inPoint) { fLast = inPoint; }
    // A move by (0, 0) sends nothing; any other moves the offset, then the
    // area's viewer redraws its owner.
    void DoMove(const ovak::VPoint& inPoint);
    void DoComplete() {}
    void DoCancel() {}

private:
    VPictureViewArea* fArea;
    ovak::VPoint fLast;
};
