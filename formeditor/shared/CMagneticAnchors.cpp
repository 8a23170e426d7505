// Magnetic alignment of dragged rectangles on the lines of the objects
// that stay.
#include "formeditor/shared/detail/CMagneticAnchors.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The extent of a line along its direction: left and right for the
// horizontal lines, top and bottom for the vertical ones.
inline int ExtentStart(int inAnchor)
{
    return inAnchor <= CMagneticAnchors::kBaseline ? CMagneticAnchors::kLeft : CMagneticAnchors::kTop;
}
inline int ExtentEnd(int inAnchor)
{
    return inAnchor <= CMagneticAnchors::kBaseline ? CMagneticAnchors::kRight : CMagneticAnchors::kBottom;
}

}   // namespace

// The comparison itself, inlined in the search's walk.
[[gnu::always_inline]] static inline void CompareLine(CAnchorLine& ioLine, const int16_t* d, const int16_t* c,
                                                      int16_t inAnchor)
{
    int32_t& delta = ioLine.delta;
    int32_t& start = ioLine.start;
    int32_t& end = ioLine.end;
    int32_t& count = ioLine.count;
    int32_t& position = ioLine.position;
    using A = CMagneticAnchors;
    // Horizontal centres are never aligned; a baseline only with another.
    if (inAnchor == A::kCentreH)
        return;
    if (inAnchor == A::kBaseline && (d[A::kBaseline] == A::kNoBaseline || c[A::kBaseline] == A::kNoBaseline))
        return;
    const int e0 = ExtentStart(inAnchor), e2 = ExtentEnd(inAnchor);
    const int32_t diff = int32_t(d[inAnchor]) - c[inAnchor];
    if (std::abs(diff) < std::abs(delta)) {
        delta = diff;
        start = d[e0];
        end = d[e2];
        count = 0;
        position = c[inAnchor];
    }
    bool extend = diff == delta;
    // The edges also snap at a spacing beside a neighbour whose extent
    // overlaps theirs.
    if (inAnchor == A::kTop || inAnchor == A::kBottom || inAnchor == A::kLeft || inAnchor == A::kRight) {
        int32_t target = 0;
        switch (inAnchor) {
            case A::kTop:
                target = int32_t(c[A::kBottom]) + A::kSpacing;
                break;
            case A::kBottom:
                target = int32_t(c[A::kTop]) - A::kSpacing;
                break;
            case A::kLeft:
                target = int32_t(c[A::kRight]) + A::kSpacing;
                break;
            default:
                target = int32_t(c[A::kLeft]) - A::kSpacing;
                break;
        }
        const int32_t s = int32_t(d[inAnchor]) - target;
        const bool overlap = d[e0] <= c[e2] && c[e0] <= d[e2];
        if (std::abs(s) < std::abs(delta) && overlap) {
            delta = s;
            start = d[e0];
            end = d[e2];
            count = 0;
            position = target;
            extend = true;
        }
    }
    if (!extend)
        return;
    // Objects found at the same delta widen the guide to cover them all.
    start = std::min<int32_t>({start, c[e0], d[e0]});
    end = std::max<int32_t>({end, c[e2], d[e2]});
    ++count;
}

void CAnchorLine::Compare(const int16_t* inDragged, const int16_t* inCandidate, int16_t inAnchor)
{
    CompareLine(*this, inDragged, inCandidate, inAnchor);
}

void CMagneticAnchors::ComputeValues(const Rect& inRect, int16_t inBaseLine, int16_t* outValues)
{
    outValues[kTop] = inRect.top;
    outValues[kCentreV] = int16_t((int(inRect.top) + inRect.bottom) / 2);
    outValues[kBottom] = inRect.bottom;
    outValues[kBaseline] = inBaseLine;
    outValues[kLeft] = inRect.left;
    outValues[kCentreH] = int16_t((int(inRect.left) + inRect.right) / 2);
    outValues[kRight] = inRect.right;
}

bool CMagneticAnchors::CheckBestAnchors(const Rect& inRect, int16_t inDH, int16_t inDV, LayoutObject* inFirstList,
                                        LayoutObject* inSecondList)
{
    fRect = Rect{int16_t(inRect.top + inDV), int16_t(inRect.left + inDH), int16_t(inRect.bottom + inDV),
                 int16_t(inRect.right + inDH)};
    return CheckBestAnchors(inFirstList, inSecondList, (1 << kAnchorCount) - 1);
}

bool CMagneticAnchors::CheckBestAnchors(Point inFixed, Point inMoving, LayoutObject* inFirstList,
                                        LayoutObject* inSecondList)
{
    fRect = Rect{std::min(inFixed.v, inMoving.v), std::min(inFixed.h, inMoving.h), std::max(inFixed.v, inMoving.v),
                 std::max(inFixed.h, inMoving.h)};
    const int mask =
        (1 << (inMoving.v > inFixed.v ? kBottom : kTop)) | (1 << (inMoving.h > inFixed.h ? kRight : kLeft));
    return CheckBestAnchors(inFirstList, inSecondList, mask);
}

bool CMagneticAnchors::CheckBestAnchors(LayoutObject* inFirstList, LayoutObject* inSecondList, int inAnchorMask)
{
    for (CAnchorLine& line : fLines)
        line.Reset();
    // The object's baseline stays where it is in the object as the object
    // moves with the dragged rectangle.
    int16_t baseLine = kNoBaseline;
    if (fObject != nullptr) {
        const int16_t own = fObject->GetBaseLine();
        if (own != kNoBaseline)
            baseLine = int16_t(own - fObject->GetBounds().top + fRect.top);
    }
    ComputeValues(fRect, baseLine, fDragged);
    _Walk(inFirstList, inAnchorMask);
    _Walk(inSecondList, inAnchorMask);
    fBestH = _Choose(kTop, kBaseline + 1);
    fBestV = _Choose(kLeft, kRight + 1);
    return fBestH != -1 || fBestV != -1;
}

void CMagneticAnchors::_Walk(LayoutObject* inFirst, int inAnchorMask)
{
    // The range of the dragged values on each axis: an object whose values
    // (and spacing targets) all lie farther from it than every line's best
    // delta so far can change no line of that axis, and is not compared.
    int lowH = 32767, highH = -32768, lowV = 32767, highV = -32768;
    for (int i = kTop; i <= kRight; ++i) {
        if ((inAnchorMask & (1 << i)) == 0 || i == kCentreH || (i == kBaseline && fDragged[i] == kNoBaseline))
            continue;
        int& low = i <= kBaseline ? lowH : lowV;
        int& high = i <= kBaseline ? highH : highV;
        low = std::min<int>(low, fDragged[i]);
        high = std::max<int>(high, fDragged[i]);
    }
    auto limit = [&](int inFrom, int inTo) {
        int worst = -1;
        for (int i = inFrom; i <= inTo; ++i)
            if ((inAnchorMask & (1 << i)) != 0 && i != kCentreH &&
                (i != kBaseline || fDragged[kBaseline] != kNoBaseline))
                worst = std::max(worst, std::abs(fLines[i].delta));
        return worst;
    };
    int limitH = limit(kTop, kBaseline), limitV = limit(kLeft, kRight);
    for (LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        const Rect full = o->GetFullBounds();
        const Rect bounds{std::min(full.top, full.bottom), std::min(full.left, full.right),
                          std::max(full.top, full.bottom), std::max(full.left, full.right)};
        // A baseline lies inside its object, so the spacing targets bound
        // every horizontal value of the object.
        const bool nearH =
            limitH >= 0 && std::max({0, bounds.top - kSpacing - highH, lowH - bounds.bottom - kSpacing}) <= limitH;
        const bool nearV =
            limitV >= 0 && std::max({0, bounds.left - kSpacing - highV, lowV - bounds.right - kSpacing}) <= limitV;
        if ((!nearH && !nearV) || o->IsSelected() || o == fObject)
            continue;
        if (fEditor != nullptr && !fEditor->LayerVisible(o->GetLayer()))
            continue;
        int16_t candidate[kAnchorCount];
        ComputeValues(bounds, o->GetBaseLine(), candidate);
        if (nearH) {
            for (int16_t i = kTop; i <= kBaseline; ++i)
                if ((inAnchorMask & (1 << i)) != 0)
                    CompareLine(fLines[i], fDragged, candidate, i);
            limitH = limit(kTop, kBaseline);
        }
        if (nearV) {
            for (int16_t i = kLeft; i <= kRight; ++i)
                if ((inAnchorMask & (1 << i)) != 0)
                    CompareLine(fLines[i], fDragged, candidate, i);
            limitV = limit(kLeft, kRight);
        }
    }
}

int16_t CMagneticAnchors::_Choose(int inFrom, int inTo)
{
    int best = 32000;
    int16_t bestAnchor = -1;
    for (int i = inFrom; i < inTo; ++i) {
        const int d = std::abs(fLines[i].delta);
        if (d <= kSnapDistance && d < std::abs(best)) {
            best = fLines[i].delta;
            bestAnchor = int16_t(i);
        }
    }
    if (bestAnchor < 0)
        return -1;
    for (int i = inFrom; i < inTo; ++i)
        if (fLines[i].delta == best)
            fLines[i].active = true;
    return best == 0 ? int16_t(-1) : bestAnchor;
}

void CMagneticAnchors::AnchorPosition(Point* ioPoint) const
{
    if (fBestV >= kLeft && fBestV <= kRight)
        ioPoint->h = int16_t(ioPoint->h - int16_t(fLines[fBestV].delta));
    if (fBestH >= kTop && fBestH <= kBaseline)
        ioPoint->v = int16_t(ioPoint->v - int16_t(fLines[fBestH].delta));
}
