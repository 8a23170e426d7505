#include "platform/gui/IScrollable.h"

#include <algorithm>

namespace ovak {

void IScrollable::SetAutoScrollSteps(StepTable inTable)
{
    std::sort(inTable.begin(), inTable.end());
    fSteps = std::move(inTable);
}

double IScrollable::GetAutoScrollStep(double inDistance) const
{
    if (inDistance <= 0)
        return 0;
    for (const auto& [distance, step] : fSteps)
        if (inDistance <= distance)
            return step;
    return fSteps.empty() ? 0 : fSteps.back().second;
}

bool IScrollable::AutoScroll(const VPoint& inMouse, uint32_t inTicks)
{
    const VRect b = GetAutoScrollBounds();
    // How far past each edge (the margin counts as past it).
    auto past = [&](double inLow, double inHigh, double inAt) -> double {
        if (inAt < inLow + fMargin)
            return -(inLow + fMargin - inAt);
        if (inAt >= inHigh - fMargin)
            return inAt - (inHigh - fMargin) + 1;
        return 0;
    };
    const double px = past(b.x, b.x + b.width, inMouse.x), py = past(b.y, b.y + b.height, inMouse.y);
    if (px == 0 && py == 0) {
        fArmed = false;
        return false;
    }
    if (!fArmed) {
        fArmed = true;
        fSince = inTicks;
        fScrolledOnce = false;
    }
    if (inTicks - fSince < fDelay)
        return false;
    if (fScrolledOnce && inTicks - fLast < fInterval)
        return false;
    auto step = [&](double inPast) { return inPast < 0 ? -GetAutoScrollStep(-inPast) : GetAutoScrollStep(inPast); };
    const VPoint moved = DoAutoScrollBy(step(px), step(py));
    fLast = inTicks;
    fScrolledOnce = true;
    return moved.x != 0 || moved.y != 0;
}

}   // namespace ovak
