// Magnetic alignment of dragged rectangles on the edges and centres of the
// objects that stay.
#include "formeditor/shared/CMagneticAnchors.h"

#include <algorithm>
#include <cstdlib>

bool CMagneticAnchors::CheckBestAnchors(const Rect& inRect, int16_t inDH, int16_t inDV, LayoutObject* inFirstOfPage0,
                                        LayoutObject* inFirstOfPage)
{
    const int left = std::min(inRect.left, inRect.right) + inDH, right = std::max(inRect.left, inRect.right) + inDH;
    const int top = std::min(inRect.top, inRect.bottom) + inDV, bottom = std::max(inRect.top, inRect.bottom) + inDV;
    const int edgesH[3] = {left, right, (left + right) / 2};
    const int edgesV[3] = {top, bottom, (top + bottom) / 2};
    return _Search(top, left, bottom, right, edgesH, 3, edgesV, 3, inFirstOfPage0, inFirstOfPage);
}

bool CMagneticAnchors::CheckBestAnchors(Point inFixed, Point inMoving, LayoutObject* inFirstOfPage0,
                                        LayoutObject* inFirstOfPage)
{
    const int left = std::min(inFixed.h, inMoving.h), right = std::max(inFixed.h, inMoving.h);
    const int top = std::min(inFixed.v, inMoving.v), bottom = std::max(inFixed.v, inMoving.v);
    const int edgeH = inMoving.h, edgeV = inMoving.v;
    return _Search(top, left, bottom, right, &edgeH, 1, &edgeV, 1, inFirstOfPage0, inFirstOfPage);
}

bool CMagneticAnchors::_Search(int inTop, int inLeft, int inBottom, int inRight, const int* inEdgesH, int inCountH,
                               const int* inEdgesV, int inCountV, LayoutObject* inFirstOfPage0,
                               LayoutObject* inFirstOfPage)
{
    fHasH = fHasV = false;
    fSnapH = fSnapV = 0;
    int bestH = kSnapDistance + 1, bestV = kSnapDistance + 1;
    _Check(inFirstOfPage, inEdgesH, inCountH, inEdgesV, inCountV, bestH, bestV);
    if (inFirstOfPage0 != nullptr)
        _Check(inFirstOfPage0, inEdgesH, inCountH, inEdgesV, inCountV, bestH, bestV);
    // The lines reach the dragged rectangle where the snaps put it.
    fStartH = int16_t(std::min<int>(fStartH, inTop + fSnapV));
    fEndH = int16_t(std::max<int>(fEndH, inBottom + fSnapV));
    fStartV = int16_t(std::min<int>(fStartV, inLeft + fSnapH));
    fEndV = int16_t(std::max<int>(fEndV, inRight + fSnapH));
    return fHasH || fHasV;
}

void CMagneticAnchors::_Check(LayoutObject* inFirst, const int* inEdgesH, int inCountH, const int* inEdgesV,
                              int inCountV, int& ioBestH, int& ioBestV)
{
    // The span of the dragged edges on each axis: an object whose span is
    // farther from it than the best difference so far cannot do better.
    const int lowH = *std::min_element(inEdgesH, inEdgesH + inCountH);
    const int highH = *std::max_element(inEdgesH, inEdgesH + inCountH);
    const int lowV = *std::min_element(inEdgesV, inEdgesV + inCountV);
    const int highV = *std::max_element(inEdgesV, inEdgesV + inCountV);
    for (LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        const Rect& r = o->GetBounds();
        const int left = std::min(r.left, r.right), right = std::max(r.left, r.right);
        const int top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
        const bool nearH = std::max({0, left - highH, lowH - right}) <= ioBestH;
        const bool nearV = std::max({0, top - highV, lowV - bottom}) <= ioBestV;
        if ((!nearH && !nearV) || o == fSingle || o->IsSelected())
            continue;
        const int anchorsH[3] = {left, right, (left + right) / 2};
        const int anchorsV[3] = {top, bottom, (top + bottom) / 2};
        for (int edge = 0; edge < 3; ++edge)
            for (int anchor : {0, 1, 2}) {
                if (nearH && edge < inCountH) {
                    const int dh = anchorsH[anchor] - inEdgesH[edge];
                    if (std::abs(dh) < ioBestH) {
                        ioBestH = std::abs(dh);
                        fSnapH = int16_t(dh);
                        fLineH = int16_t(anchorsH[anchor]);
                        fHasH = true;
                        fStartH = int16_t(top);
                        fEndH = int16_t(bottom);
                    } else if (fHasH && dh == fSnapH && anchorsH[anchor] == fLineH) {
                        // Another object on the same line: the line reaches it.
                        fStartH = int16_t(std::min<int>(fStartH, top));
                        fEndH = int16_t(std::max<int>(fEndH, bottom));
                    }
                }
                if (nearV && edge < inCountV) {
                    const int dv = anchorsV[anchor] - inEdgesV[edge];
                    if (std::abs(dv) < ioBestV) {
                        ioBestV = std::abs(dv);
                        fSnapV = int16_t(dv);
                        fLineV = int16_t(anchorsV[anchor]);
                        fHasV = true;
                        fStartV = int16_t(left);
                        fEndV = int16_t(right);
                    } else if (fHasV && dv == fSnapV && anchorsV[anchor] == fLineV) {
                        fStartV = int16_t(std::min<int>(fStartV, left));
                        fEndV = int16_t(std::max<int>(fEndV, right));
                    }
                }
            }
    }
}

void CMagneticAnchors::AnchorPosition(Point* ioPoint) const
{
    ioPoint->h = int16_t(ioPoint->h + fSnapH);
    ioPoint->v = int16_t(ioPoint->v + fSnapV);
}
