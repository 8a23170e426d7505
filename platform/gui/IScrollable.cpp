/*
 * Scrolls a view while the mouse is near or beyond the edges of its auto-scroll bounds, paced by
 * the ticks the caller passes in. AutoScroll measures the distance past each edge, waits out a
 * start delay and then a repeat interval, and hands signed steps to DoAutoScrollBy. Steps come
 * from the speed table when it has entries, otherwise from the distance table.
 */
#include "platform/gui/IScrollable.h"

#include <algorithm>
#include <cmath>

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
    // Relies on the ascending sort: with (10, 2) and (30, 8), distance 10 gives 2, 11 gives 8, and
    // 50 keeps the last step, 8.
    for (const auto& [distance, step] : fSteps)
        if (inDistance <= distance)
            return step;
    return fSteps.empty() ? 0 : fSteps.back().second;
}

void IScrollable::SetAutoScrollSpeedSteps(std::vector<double> inSteps, int32_t inMaxSpeed, uint32_t inAccelerateDelay)
{
    fSpeedSteps = std::move(inSteps);
    fMaxSpeed = inMaxSpeed < 1 ? 1 : inMaxSpeed;
    fAccelerateDelay = inAccelerateDelay == 0 ? 1 : inAccelerateDelay;
    fSpeed = 0;
}

double IScrollable::GetAutoScrollSpeedStep(int32_t inSpeed) const
{
    return inSpeed >= 0 && size_t(inSpeed) < fSpeedSteps.size() ? fSpeedSteps[size_t(inSpeed)] : 0;
}

bool IScrollable::AutoScroll(const VPoint& inMouse, uint32_t inTicks)
{
    const VRect b = GetAutoScrollBounds();
    // How far past each edge (the margin counts as past it).
    auto past = [&](double inLow, double inHigh, double inAt) -> double {
        if (inAt < inLow + fMargin)
            return -(inLow + fMargin - inAt);
        // The high edge is exclusive, so 1 is added: at 100 with high 100 and margin 0 the result
        // is 1, not the 0 that means inside.
        if (inAt >= inHigh - fMargin)
            return inAt - (inHigh - fMargin) + 1;
        return 0;
    };
    const double px = past(b.x, b.x + b.width, inMouse.x), py = past(b.y, b.y + b.height, inMouse.y);
    if (px == 0 && py == 0) {
        // Coming back inside disarms, so the next exit waits the full delay again.
        fArmed = false;
        return false;
    }
    if (!fArmed) {
        fArmed = true;
        fSince = inTicks;
        fScrolledOnce = false;
        fSpeed = 0;
    }
    if (inTicks - fSince < fDelay)
        return false;
    if (fScrolledOnce && inTicks - fLast < fInterval)
        return false;
    double speedStep = 0;
    if (!fSpeedSteps.empty()) {
        // The first scroll starts at speed 1; each acceleration delay since
        // the speed last rose adds one.
        const int32_t top = std::min<int32_t>(fMaxSpeed, int32_t(fSpeedSteps.size()) - 1);
        if (fSpeed == 0) {
            fSpeed = std::min(1, top);
            fSpeedSince = inTicks;
        } else if (fSpeed < top && inTicks - fSpeedSince >= fAccelerateDelay) {
            ++fSpeed;
            fSpeedSince = inTicks;
        }
        speedStep = GetAutoScrollSpeedStep(fSpeed);
    }
    auto step = [&](double inPast) {
        if (inPast == 0)
            return 0.0;
        const double amount = fSpeedSteps.empty() ? GetAutoScrollStep(std::abs(inPast)) : speedStep;
        return inPast < 0 ? -amount : amount;
    };
    const VPoint moved = DoAutoScrollBy(step(px), step(py));
    // The interval restarts even when nothing moved.
    fLast = inTicks;
    fScrolledOnce = true;
    return moved.x != 0 || moved.y != 0;
}

}   // namespace ovak
