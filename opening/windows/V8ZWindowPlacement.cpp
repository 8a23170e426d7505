// Window placement arithmetic on the screens of the window server.
#include "opening/windows/V8ZWindowPlacement.h"

#include <cmath>

#include "opening/windows/V8ZLanguageWindows.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

// Works out where windows go on the screens and carries the moves out through the window server.
// Placement starts from the main screen's working rectangle: AxisChange turns an alignment into
// deltas for SetWindowPlacement, while AxisPosition gives a finished rectangle without touching
// the window. The constraint functions take a frame rectangle, pull it back onto a screen and
// report what changed. Deltas are measured on window frames but applied to content rectangles, the
// values MoveTo and ResizeTo are given.
constexpr double kEpsilon = 1e-6;
constexpr double kInnerMarginX = 50;   // the inner rectangle of a screen
constexpr double kInnerMarginBottom = 50;

// Shrinks a screen on the left, right and bottom but not at the top. A screen at 0,0 of 1440 x 900
// gives x 50, width 1340, height 850, so a window showing only a 20 point strip at the left edge
// does not count as being on that screen.
VRect Inner(const VRect& inScreen)
{
    return {inScreen.x + kInnerMarginX, inScreen.y, inScreen.width - 2 * kInnerMarginX,
            inScreen.height - kInnerMarginBottom};
}

// Change of origin (and of size for stretching) on one axis.
void AxisChange(AlignStyle inAlign, double inOffset, double inScreenPos, double inScreenSize, double inPos,
                double inSize, bool inThirdDefault, double& outDelta, double& outSizeDelta)
{
    // Both results start at zero, so AL_NONE leaves the axis alone and only AL_JUST changes the
    // size.
    outDelta = 0;
    outSizeDelta = 0;
    switch (inAlign) {
        case AL_LEFT: outDelta = inOffset + inScreenPos - inPos; break;
        case AL_CENTER: outDelta = (inScreenSize - inSize) * 0.5 + inOffset + inScreenPos - inPos; break;
        // The offset counts inwards from the far edge: on a screen from 0 to 1440, a 400 wide
        // window at 100 with offset 20 gets 1440 - 20 - 400 - 100 = 920 and ends at 1420.
        case AL_RIGHT: outDelta = inScreenPos + inScreenSize - inOffset - inSize - inPos; break;
        case AL_JUST:
            outDelta = inScreenPos + inOffset - inPos;
            // The offset is kept on both sides: screen 1000, offset 10, size 600 gives 380, so the
            // window becomes 980 wide.
            outSizeDelta = inScreenSize - 2 * inOffset - inSize;
            break;
        case AL_NONE: break;
        default:
            // The default ignores the offset. With 600 points to spare it leaves 200 before the
            // window when inThirdDefault is set, and 300 otherwise.
            outDelta = (inThirdDefault ? (inScreenSize - inSize) / 3 : (inScreenSize - inSize) * 0.5) + inScreenPos -
                       inPos;
            break;
    }
}

// Position (and size for stretching) on one axis, offsets always applied.
void AxisPosition(AlignStyle inAlign, double inOffset, double inScreenPos, double inScreenSize, double inSize,
                  bool inThirdDefault, double& outPos, double& outSize)
{
    outSize = inSize;
    switch (inAlign) {
        case AL_LEFT: outPos = inScreenPos + inOffset; break;
        case AL_CENTER: outPos = (inScreenSize - inSize) * 0.5 + inScreenPos + inOffset; break;
        case AL_RIGHT: outPos = inScreenPos + inScreenSize - inSize - inOffset; break;
        case AL_JUST:
            outPos = inScreenPos + inOffset;
            outSize = inScreenSize - 2 * inOffset;
            break;
        default:
            // Unlike the default in AxisChange, this adds the offset. AL_NONE has no case of its
            // own here, so it lands on this branch too.
            outPos = (inThirdDefault ? (inScreenSize - inSize) / 3 : (inScreenSize - inSize) * 0.5) + inScreenPos +
                     inOffset;
            break;
    }
}

// Brings one axis of r onto the screen [pos, pos + size] whose inner span
// is [innerPos, innerPos + innerSize].
void BringOnto(double& ioPos, double inSize, double inScreenPos, double inScreenSize, double inInnerPos,
               double inInnerSize)
{
    // Wholly before the inner span, the window goes to the screen's near edge; wholly past it, to
    // the far edge. An axis that still reaches the inner span is left as it is, so a window lost
    // sideways keeps its height on the screen.
    if (inInnerPos > ioPos + inSize) {
        ioPos = inScreenPos;
    } else if (ioPos > inInnerPos + inInnerSize) {
        ioPos = inScreenPos + inScreenSize - inSize;
        // A window larger than the screen would start before it: 1440 - 1600 = -160 becomes 0, so
        // the near edge stays visible.
        if (ioPos < inScreenPos)
            ioPos = inScreenPos;
    }
}

}  // namespace

V8ZWindowPlacement::V8ZWindowPlacement(AlignStyle inHorizontal, AlignStyle inVertical, double inHorizontalOffset,
                                       double inVerticalOffset)
    : fHorizontal(inHorizontal), fVertical(inVertical), fHorizontalOffset(inHorizontalOffset),
      fVerticalOffset(inVerticalOffset)
{
}

void V8ZWindowPlacement::SetAlignment(AlignStyle inHorizontal, AlignStyle inVertical, double inHorizontalOffset,
                                      double inVerticalOffset)
{
    // Replaces the alignment and offsets only; default and minimum sizes set earlier stay until
    // Clear.
    fHorizontal = inHorizontal;
    fVertical = inVertical;
    fHorizontalOffset = inHorizontalOffset;
    fVerticalOffset = inVerticalOffset;
}

bool GetScreenWorkingRect(int32_t inScreenIndex, VRect& outRect)
{
    VWindowServer& server = VWindowServer::Get();
    if (!server.GetScreenWorkingArea(inScreenIndex, outRect))
        return false;
    if (inScreenIndex == server.GetMainScreenIndex()) {
        double toolbar = GetVisibleToolbarHeight();
        // Top and height change by the same amount, so the bottom edge stays put: y 25, height 875
        // with a 60 point toolbar becomes y 85, height 815, still ending at 900.
        outRect.y += toolbar;
        outRect.height -= toolbar;
    }
    return true;
}

void SetWindowPlacement(const VWindow& inWindow, AlignStyle inHorizontal, AlignStyle inVertical,
                        double inHorizontalOffset, double inVerticalOffset)
{
    if (inWindow.IsNull())
        return;
    VRect w;
    if (!GetScreenWorkingRect(VWindowServer::Get().GetMainScreenIndex(), w))
        return;
    VRect r = inWindow.GetFrame();
    double dx, dw, dy, dh;
    AxisChange(inHorizontal, inHorizontalOffset, w.x, w.width, r.x, r.width, false, dx, dw);
    AxisChange(inVertical, inVerticalOffset, w.y, w.height, r.y, r.height, true, dy, dh);
    // The content rectangle is read once, before the move, so both calls below start from the same
    // geometry. Adding frame deltas to it leaves the thickness of the window's borders out of the
    // sums.
    VRect c = inWindow.GetContentRect();
    VWindowServer& server = VWindowServer::Get();
    // Changes within the epsilon are taken as rounding noise and send nothing to the server.
    // Targets are cut to whole points towards zero, 100.7 becoming 100.
    if (std::fabs(dx) > kEpsilon || std::fabs(dy) > kEpsilon)
        server.MoveTo(inWindow, std::trunc(c.x + dx), std::trunc(c.y + dy));
    if (std::fabs(dw) > kEpsilon || std::fabs(dh) > kEpsilon)
        server.ResizeTo(inWindow, std::trunc(c.width + dw), std::trunc(c.height + dh));
}

void GetWindowGlobalCoordsForPlacement(VRect& outRect, const VWindow& inWindow, AlignStyle inHorizontal,
                                       AlignStyle inVertical, double inHorizontalOffset, double inVerticalOffset)
{
    outRect = {};
    if (inWindow.IsNull())
        return;
    VRect r = inWindow.GetFrame();
    VRect w;
    if (!GetScreenWorkingRect(VWindowServer::Get().GetMainScreenIndex(), w)) {
        // Without a main screen the answer is the window's present frame; a null window gives the
        // empty rectangle set above.
        outRect = r;
        return;
    }
    AxisPosition(inHorizontal, inHorizontalOffset, w.x, w.width, r.width, false, outRect.x, outRect.width);
    AxisPosition(inVertical, inVerticalOffset, w.y, w.height, r.height, true, outRect.y, outRect.height);
}

void ConstrainWindowCoordsToScreen(VRect& ioRect, double* outDx, double* outDy, double* outDWidth,
                                   double* outDHeight)
{
    VRect old = ioRect;
    VRect r = ioRect;
    VWindowServer& server = VWindowServer::Get();
    int32_t mainIndex = server.GetMainScreenIndex();
    VRect w;
    if (GetScreenWorkingRect(mainIndex, w)) {
        double limitW = 0, limitH = 0;
        bool chosen = false;
        // The main screen is tried first. A window that overlaps its inner part is only pushed
        // down below the top and may still stick out at the sides or bottom.
        if (r.Overlaps(Inner(w))) {
            if (r.y < w.y)
                r.y = w.y;
            limitW = w.width;
            limitH = w.height;
            chosen = true;
        }
        // The first other screen that the window overlaps wins. These use the plain working area,
        // since the toolbar is taken off the main screen only.
        for (int32_t i = 0; !chosen && size_t(i) < server.GetScreenCount(); ++i) {
            VRect s;
            if (i == mainIndex || !server.GetScreenWorkingArea(i, s) || !r.Overlaps(Inner(s)))
                continue;
            if (r.y < s.y)
                r.y = s.y;
            limitW = s.width;
            limitH = s.height;
            chosen = true;
        }
        // On no screen at all: the window is brought to the main one, each axis on its own.
        if (!chosen) {
            VRect inner = Inner(w);
            BringOnto(r.x, r.width, w.x, w.width, inner.x, inner.width);
            BringOnto(r.y, r.height, w.y, w.height, inner.y, inner.height);
            limitW = w.width;
            limitH = w.height;
        }
        // Size is cut after the position is settled, and the position is not worked out again. On
        // a main area at 0,25 of 1440 x 875, a window at 200,10 of 1600 x 700 ends at 200,25 with
        // width 1440: dy is 15 and the width delta -160.
        if (limitW > kEpsilon && limitH > kEpsilon) {
            if (r.width > limitW)
                r.width = limitW;
            if (r.height > limitH)
                r.height = limitH;
        }
    }
    ioRect = r;
    if (outDx != nullptr)
        *outDx = r.x - old.x;
    if (outDy != nullptr)
        *outDy = r.y - old.y;
    if (outDWidth != nullptr)
        *outDWidth = r.width - old.width;
    if (outDHeight != nullptr)
        *outDHeight = r.height - old.height;
}

void ConstrainWindowCoordsToScreen(const VWindow& inWindow, bool inMove, bool inResize)
{
    if (inWindow.IsNull())
        return;
    VRect r = inWindow.GetFrame();
    double dx, dy, dw, dh;
    // The deltas are computed as if both changes were allowed; inMove and inResize then choose
    // which are applied.
    ConstrainWindowCoordsToScreen(r, &dx, &dy, &dw, &dh);
    VRect c = inWindow.GetContentRect();
    VWindowServer& server = VWindowServer::Get();
    if (inMove && (std::fabs(dx) > kEpsilon || std::fabs(dy) > kEpsilon))
        server.MoveTo(inWindow, std::trunc(c.x + dx), std::trunc(c.y + dy));
    if (inResize && (std::fabs(dw) > kEpsilon || std::fabs(dh) > kEpsilon))
        server.ResizeTo(inWindow, std::trunc(c.width + dw), std::trunc(c.height + dh));
}

VRect GetClientGlobalCoords(const VWindow& inWindow) { return inWindow.GetContentRect(); }

VRect GetClientLocalCoords(const VWindow& inWindow) { return inWindow.GetLocalContentRect(); }

void GetWindowGlobalCoords(const VWindow& inWindow, VRect& outRect) { outRect = inWindow.GetFrame(); }

}  // namespace ovak
