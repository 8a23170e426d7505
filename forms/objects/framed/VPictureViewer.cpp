// The picture viewer, its view area and the area's dragger (see the header).
#include "forms/objects/framed/detail/VPictureViewer.h"

#include <algorithm>
#include <cmath>

#include "forms/objects/framed/detail/VFormObject_Picture.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/gui/VEvent.h"
#include "values/PictureFiles8Z.h"

using namespace ovak;

// ---------------------------------------------------------------------------
// View area

VPictureViewArea::VPictureViewArea(VPictureViewer* inViewer) : VUserFrame(VRect{0, 0, 100, 100}), fViewer(inViewer)
{
    SetName(VString("pictureArea"));
    // OffsetPicEnd and the dragger report by frame messages, which the viewer handles in
    // ListenToFrameMessage.
    EnableFrameMessaging();
}

VPictureViewArea::~VPictureViewArea() = default;

void VPictureViewArea::SetPicture(const VPicture* inPicture, bool inMirror)
{
    // Compared before fPicture is replaced, since afterwards the old data could not be told from
    // the new. With shared data the decoded fData is kept and nothing is decoded again; the
    // picture itself is still copied, along with the mirror flag. A null picture never counts as
    // the same, so it clears the data.
    const bool same = inPicture != nullptr && fPicture.SharesDataWith(*inPicture);
    fPicture = inPicture != nullptr ? *inPicture : VPicture();
    fMirror = inMirror;
    if (!same) {
        // A picture that does not decode shows nothing (its error is not
        // the form's concern).
        fData = nullptr;
        if (!fPicture.IsPictEmpty() && VPictureData::CreateFromPicture(fPicture, fData) != VE_OK)
            fData = nullptr;
    }
    _RecalcSize();
    Invalidate();
}

void VPictureViewArea::SetPictureDrawingMode(PictureDrawingMode_8Z inMode, bool inRecalc)
{
    // An unchanged mode costs no layout. With inRecalc false only the mode is stored, and the
    // caller must see to the layout and the redraw.
    if (inMode == fMode)
        return;
    fMode = inMode;
    if (!inRecalc)
        return;
    _RecalcSize();
    Invalidate();
}

void VPictureViewArea::SetPictureScrollbarMode(PictAreaScrollbarMode inHorizontal, PictAreaScrollbarMode inVertical,
                                               bool inRecalc)
{
    fHorizontalMode = inHorizontal;
    fVerticalMode = inVertical;
    if (inRecalc)
        _RecalcSize();
}

void VPictureViewArea::SetAreaBackgroundColor(bool inTransparent, const VColor& inColor)
{
    // Only stores the values: DrawSelf reads them at the next drawing, and no redraw is requested
    // here.
    fTransparent = inTransparent;
    fBackgroundColor = inColor;
}

void VPictureViewArea::SetAndRetainSVGSettings(VPictureSVGSettings* inSettings) { fSVGSettings = inSettings; }

VRect VPictureViewArea::GetFrameRect() const { return fFrameRect; }

VPoint VPictureViewArea::GetScrollPosition() const { return fViewer != nullptr ? fViewer->GetScrollPos() : VPoint{}; }

void VPictureViewArea::ScrollTo(double inX, double inY)
{
    if (fViewer != nullptr)
        fViewer->ScrollTo(inX, inY);
}

void VPictureViewArea::_RecalcSize()
{
    // Without a viewer there is nothing to measure against, and for a mode above 9 the former
    // layout stays.
    if (fViewer == nullptr || fMode > 9)
        return;
    const double V = fViewer->GetBounds().width, U = fViewer->GetBounds().height;
    const double S = VScrollBar::kThickness;
    double frameWidth = V, frameHeight = U;
    // Only the truncated top left mode changes these flags. In every other mode the picture counts
    // as fitting and no bar shows, even when a scrollbar mode asks for a visible one.
    bool showHorizontal = false, showVertical = false, fitsHorizontally = true, fitsVertically = true;
    double W = V, H = U;
    if (fMode == kPictureMode_TruncatedTopLeft) {
        // A picture that cannot be drawn counts as exactly the viewer's size.
        if (fData) {
            W = fData->GetWidth();
            H = fData->GetHeight();
        }
        // The vertical test uses the height the horizontal bar leaves, the
        // horizontal test the width the vertical bar leaves.
        double v = V, u = U;
        // A bar needed in one direction can make the picture too large in the other. With a viewer
        // of 200 by 100, bars 15 thick and a picture of 190 by 120, the height does not fit, so
        // the width left is 185 and 190 no longer fits either.
        if (v < W)
            u -= S;
        if (u < H)
            v -= S;
        fitsHorizontally = W <= v;
        fitsVertically = H <= u;
        auto allowed = [](PictAreaScrollbarMode inMode, bool inFits) {
            // A visible bar shows even when the picture fits, an automatic one only when it does
            // not, and any other mode shows none.
            return inMode == kPictAreaScrollbar_Visible || (inMode == kPictAreaScrollbar_Automatic && !inFits);
        };
        showHorizontal = allowed(fHorizontalMode, fitsHorizontally);
        showVertical = allowed(fVerticalMode, fitsVertically);
        // The frame gives up room only for a bar that shows and has something to scroll; a bar
        // shown over a picture that fits does not make it smaller.
        if (!fitsHorizontally && showHorizontal)
            frameHeight -= S;
        if (!fitsVertically && showVertical)
            frameWidth -= S;
    }
    fViewer->ShowScrollBars(showHorizontal, showVertical);
    fFrameRect = {0, 0, std::max(0.0, frameWidth), std::max(0.0, frameHeight)};
    // The document: the picture's size where it does not fit, bound to
    // what the viewer shows where it does.
    const VRect visible = fViewer->GetVisibleRect();
    const double width = fitsHorizontally ? visible.width : W;
    const double height = fitsVertically ? visible.height : H;
    const VRect& bounds = GetBounds();
    // A negative size keeps the present one.
    SetBounds({bounds.x, bounds.y, width < 0 ? bounds.width : width, height < 0 ? bounds.height : height}, false);
    fViewer->UpdateScrollBars();
}

// DrawSelf, ImageRectToViewer and MapPoint all take their rectangle and display kind from here,
// which keeps the mapped places in step with the drawn picture. A new mode must be handled here
// and not in one of the three.
VRect VPictureViewArea::TargetRect(int32_t& outDisplayKind) const
{
    if (fMode == kPictureMode_TruncatedTopLeftOld && fData) {
        // On the background: at the picture's own offset, at its size.
        outDisplayKind = kPictureTruncatedTopLeft;
        return {double(fPicture.GetOffsetX()), double(fPicture.GetOffsetY()), double(fData->GetWidth()),
                double(fData->GetHeight())};
    }
    outDisplayKind = MakePictureMosaic(fMode);
    return GetLocalBounds();
}

void VPictureViewArea::DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion)
{
    (void)inRegion;
    // Switched off, this hides the background as well as the picture. Switched on, the background
    // is painted even when there is no decoded picture.
    if (!fDrawPicture)
        return;
    const VRect target = GetLocalBounds();
    if (!fTransparent) {
        ioContext.SetFillColor(fBackgroundColor);
        ioContext.FillRect(target);
    }
    if (!fData)
        return;
    VPictureDrawSettings settings(&fPicture);
    // The same mirror transform is set in both mapping methods; a change to one must be made in
    // all three, or clicks would land on the wrong side of a mirrored picture.
    if (fMirror)
        settings.fTransform = VAffineTransform::MakeScale(-1, 1);
    settings.SetAndRetainSVGSettings(fSVGSettings.Get());
    int32_t kind = kPictureTruncatedTopLeft;
    const VRect dest = TargetRect(kind);
    settings.fDisplayMode = kind;
    fData->Draw(ioContext, dest, &settings);
}

VRect VPictureViewArea::ImageRectToViewer(const VRect& inImageRect, bool& outTiled) const
{
    // Set first, so that the caller gets a defined answer with the empty rectangle returned when
    // there is no decoded picture.
    outTiled = false;
    if (!fData)
        return {};
    VPictureDrawSettings settings(&fPicture);
    if (fMirror)
        settings.fTransform = VAffineTransform::MakeScale(-1, 1);
    int32_t kind = kPictureTruncatedTopLeft;
    const VRect dest = TargetRect(kind);
    settings.fDisplayMode = kind;
    outTiled = kind == kPictureTiled;
    // The scrolled position is cut to whole points, as in MapPoint: at 10.7 the rectangle moves by
    // 10. Rounding differently in one of them would put the two mappings a point apart.
    const VPoint scroll = GetScrollPosition();
    return fData->TransformRectFromImageSpaceToDisplayBounds(inImageRect, dest, &settings)
        .Offset(-std::trunc(scroll.x), -std::trunc(scroll.y));
}

bool VPictureViewArea::MapPoint(VPoint& ioPoint, const VRect& inObjectRect, bool inFallback) const
{
    if (!fData) {
        if (!inFallback)
            return false;
        // Without a picture the fallback gives the point relative to the object's corner, with no
        // scrolling taken into account.
        ioPoint = {ioPoint.x - inObjectRect.x, ioPoint.y - inObjectRect.y};
        return true;
    }
    // Into the area's coordinates: the viewer stands at the object's
    // rectangle and the area is moved by minus the scrolled position.
    const VPoint scroll = GetScrollPosition();
    // For an object at x 50 scrolled by 10.7, a point at x 70 becomes 70 - 50 + 10 = 30 in the
    // area.
    VPoint point{ioPoint.x - inObjectRect.x + std::trunc(scroll.x), ioPoint.y - inObjectRect.y + std::trunc(scroll.y)};
    VPictureDrawSettings settings(&fPicture);
    if (fMirror)
        settings.fTransform = VAffineTransform::MakeScale(-1, 1);
    int32_t kind = kPictureTruncatedTopLeft;
    const VRect dest = TargetRect(kind);
    settings.fDisplayMode = kind;
    // The work is done on a copy, so ioPoint keeps its value when the point cannot be mapped.
    if (!fData->MapPoint(point, dest, &settings))
        return false;
    ioPoint = point;
    return true;
}

void VPictureViewArea::OffsetPicEnd(int16_t inDx, int16_t inDy)
{
    // The offset must be stored before the message goes out, because the viewer answers it by
    // reading the offset back from this picture and passing it to its owner.
    fPicture.SetOffset(int16_t(fPicture.GetOffsetX() + inDx), int16_t(fPicture.GetOffsetY() + inDy));
    Invalidate();
    SendFrameMessage(VFrameMessage(kPictFrameMsg_OffsetChanged));
}

// ---------------------------------------------------------------------------
// Viewer

VPictureViewer::VPictureViewer(VFormObject* inOwner, VView* inParent, bool inHorizontalBar, bool inVerticalBar, bool)
    : VScrollView(VRect{0, 0, 100, 100}, inHorizontalBar, inVerticalBar),
      fOwner(dynamic_cast<VFormObject_Picture*>(inOwner))
{
    // The owner is null when the object passed is not a VFormObject_Picture, so each use of fOwner
    // tests it first.
    SetName(VString("pictureViewer"));
    auto area = std::make_unique<VPictureViewArea>(this);
    // The plain pointer is taken before SetDocument receives the ownership; the viewer uses it but
    // must not delete it.
    fArea = area.get();
    (void)SetDocument(std::move(area));
    // The layout rule replaces this size at once.
    fArea->SetBounds({0, 0, 3000, 3000}, false);
    // The viewer is drawn by its object, not by a window's view tree: it
    // takes no parent.
    (void)inParent;
    fArea->RecalcSize();
}

VPictureViewer::~VPictureViewer() = default;

namespace {

// The platform's key codes of the scrolling keys.
enum : uint16_t {
    kPlatformKey_PageUp = 116,
    kPlatformKey_PageDown = 121,
    kPlatformKey_Home = 115,
    kPlatformKey_End = 119,
    kPlatformKey_Left = 123,
    kPlatformKey_Right = 124,
    kPlatformKey_Down = 125,
    kPlatformKey_Up = 126,
};

}   // namespace

bool VPictureViewer::ScrollByUnit(int32_t inUnit, int32_t inDx, int32_t inDy)
{
    // The old position is kept to tell whether the scroll had an effect: the answer is false when
    // the view was already at its limit.
    const VPoint old = GetScrollPos();
    const VRect visible = GetVisibleRect();
    double dx = 0, dy = 0;
    switch (inUnit) {
        case 0:
            dx = inDx;
            dy = inDy;
            break;
        case 2:
            dx = inDx * GetHScrollStep();
            dy = inDy * GetVScrollStep();
            break;
        case 3:
            dx = inDx * visible.width;
            dy = inDy * visible.height;
            break;
        default: {
            // To the end: as far as the document goes.
            const double far = fArea != nullptr ? std::max(fArea->GetBounds().width, fArea->GetBounds().height) : 0;
            // One distance serves both axes: a document of 800 by 600 gives 801, more than its
            // size either way. A direction of 0 leaves that axis where it is.
            dx = inDx * (far + 1);
            dy = inDy * (far + 1);
            break;
        }
    }
    ScrollBy(dx, dy);
    return !(GetScrollPos() == old);
}

bool VPictureViewer::DoKeyDown(const VKeyEvent& inEvent)
{
    if (fArea == nullptr)
        return false;
    // Each key's unit and direction, without and with Shift; the arrows
    // (unit -1 here) move by a step, or by a point with Option.
    static const struct {
        // A unit of -1 marks the arrow keys, whose real unit depends on Option. Shift turns the
        // page, Home and End keys from vertical to horizontal, while the arrows have the same
        // directions in both sets.
        uint16_t fKey;
        int32_t fUnit;
        int32_t fDx, fDy, fShiftDx, fShiftDy;
    } kKeys[] = {
        {kPlatformKey_PageUp, 3, 0, -1, -1, 0}, {kPlatformKey_PageDown, 3, 0, 1, 1, 0},
        {kPlatformKey_Home, 4, 0, -1, -1, 0},   {kPlatformKey_End, 4, 0, 1, 1, 0},
        {kPlatformKey_Left, -1, -1, 0, -1, 0},  {kPlatformKey_Right, -1, 1, 0, 1, 0},
        {kPlatformKey_Up, -1, 0, -1, 0, -1},    {kPlatformKey_Down, -1, 0, 1, 0, 1},
    };
    const bool shift = (inEvent.GetModifiers() & kModifier_Shift) != 0;
    const int32_t arrowUnit = (inEvent.GetModifiers() & kModifier_Option) != 0 ? 0 : 2;
    bool moved = false, known = false;
    for (const auto& key : kKeys) {
        if (key.fKey != inEvent.GetKeyCode())
            continue;
        known = true;
        // For example, Page Down with Shift calls ScrollByUnit with unit 3 and the direction 1, 0:
        // one visible width to the right.
        moved = ScrollByUnit(key.fUnit < 0 ? arrowUnit : key.fUnit, shift ? key.fShiftDx : key.fDx,
                             shift ? key.fShiftDy : key.fDy);
    }
    if (!known)
        return false;
    if (moved)
        UpdateScrollBars();
    // A known key counts as handled even when nothing moved, so Page Down at the end of the
    // picture is not passed on as unused.
    return true;
}

void VPictureViewer::ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage)
{
    switch (uint32_t(inMessage)) {
        case kPictFrameMsg_OffsetChanged:
            // The two picture messages end at the owner and are not given to the base class.
            if (fOwner != nullptr && fArea != nullptr)
                fOwner->UpdatePicEnd(fArea->GetPicture().GetOffsetX(), fArea->GetPicture().GetOffsetY());
            return;
        case kPictFrameMsg_PictureMoved:
            if (fOwner != nullptr)
                fOwner->PictureMoved();
            return;
        case kFrameMsg_ValueChanged:
        case kFrameMsg_Scrolled:
            // The base class handles the scroll first, then the owner is asked to redraw. The
            // redraw goes through the owner because the viewer is drawn by its object.
            VScrollView::ListenToFrameMessage(inSender, inMessage);
            if (fOwner != nullptr)
                fOwner->Inval(false, true);
            return;
        default:
            VScrollView::ListenToFrameMessage(inSender, inMessage);
            return;
    }
}

// ---------------------------------------------------------------------------
// Dragger

void VPictureViewAreaDragger::DoMove(const VPoint& inPoint)
{
    // Only whole points are moved, and fLast advances by just what was used, so slow drags lose
    // nothing. From 10.0 a move to 10.6 gives 0 and fLast stays; a move to 11.2 then gives 1 and
    // fLast becomes 11.0.
    const int32_t dx = int32_t(inPoint.x - fLast.x), dy = int32_t(inPoint.y - fLast.y);
    fLast = {fLast.x + dx, fLast.y + dy};
    if ((dx == 0 && dy == 0) || fArea == nullptr)
        return;
    // This already sends the offset message, so the owner has the new offset before it hears that
    // the picture moved.
    fArea->OffsetPicEnd(int16_t(dx), int16_t(dy));
    fArea->SendFrameMessage(VFrameMessage(kPictFrameMsg_PictureMoved));
}
