// Automatic scrolling while the mouse drags near an edge: once the mouse
// has stayed outside the scrollable bounds (or within the edge margin
// inside them) for the delay, each repeat interval scrolls towards it by
// the step the table gives for its distance past the edge, or for the
// speed it has reached (a table by speed accelerates). The ticks come
// from the caller (the tick clock), so tests drive it by hand.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/graphics/VGeometry.h"

namespace ovak {

class IScrollable {
public:
    // Distance past the edge (up to, in pixels) and the step for it.
    using StepTable = std::vector<std::pair<double, double>>;

    virtual ~IScrollable() = default;

    // The rectangle the mouse is measured against (the scrolling owner's
    // coordinates).
    virtual VRect GetAutoScrollBounds() const = 0;
    // Scrolls the content by the offsets; answers what it moved (0 at the end).
    virtual VPoint DoAutoScrollBy(double inDx, double inDy) = 0;

    void SetAutoScrollDelay(uint32_t inTicks) { fDelay = inTicks; }
    uint32_t GetAutoScrollDelay() const { return fDelay; }
    void SetAutoScrollInterval(uint32_t inTicks) { fInterval = inTicks == 0 ? 1 : inTicks; }
    // Within this margin inside the bounds the mouse counts as at the edge.
    void SetAutoScrollMargin(double inMargin) { fMargin = inMargin < 0 ? 0 : inMargin; }
    // Kept sorted by distance; an empty table never scrolls.
    void SetAutoScrollSteps(StepTable inTable);
    const StepTable& GetAutoScrollSteps() const { return fSteps; }
    // The step for a distance past the edge (0 for none).
    double GetAutoScrollStep(double inDistance) const;
    // Steps by speed instead of distance: the step at speed n is the
    // table's n-th (0 stands still). The speed starts at 1 with the first
    // scroll and rises by one after each acceleration delay while the
    // mouse stays out, up to the maximum speed (and the table's end). An
    // empty table goes back to steps by distance.
    static constexpr int32_t kDefaultMaxSpeed = 8;
    static constexpr uint32_t kDefaultAccelerateDelay = 15;
    void SetAutoScrollSpeedSteps(std::vector<double> inSteps, int32_t inMaxSpeed = kDefaultMaxSpeed,
                                 uint32_t inAccelerateDelay = kDefaultAccelerateDelay);
    const std::vector<double>& GetAutoScrollSpeedSteps() const { return fSpeedSteps; }
    int32_t GetAutoScrollMaxSpeed() const { return fMaxSpeed; }
    uint32_t GetAutoScrollAccelerateDelay() const { return fAccelerateDelay; }
    // The step at a speed (0 outside the table).
    double GetAutoScrollSpeedStep(int32_t inSpeed) const;
    // The speed the next scroll takes (0 before any).
    int32_t GetAutoScrollSpeed() const { return fSpeed; }

    // One turn while dragging: whether it scrolled. A mouse back inside
    // restarts the delay.
    bool AutoScroll(const VPoint& inMouse, uint32_t inTicks);
    // The drag ended.
    void StopAutoScroll() { fArmed = false; }
    bool IsAutoScrollArmed() const { return fArmed; }

private:
    uint32_t fDelay = 10;
    uint32_t fInterval = 3;
    double fMargin = 0;
    StepTable fSteps{{8, 4}, {24, 12}, {64, 32}, {1e9, 64}};
    bool fArmed = false;
    uint32_t fSince = 0;
    uint32_t fLast = 0;
    bool fScrolledOnce = false;
    std::vector<double> fSpeedSteps;
    int32_t fMaxSpeed = kDefaultMaxSpeed;
    uint32_t fAccelerateDelay = kDefaultAccelerateDelay;
    int32_t fSpeed = 0;
    uint32_t fSpeedSince = 0;
};

}   // namespace ovak
