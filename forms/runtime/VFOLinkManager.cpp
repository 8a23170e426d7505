/*
 * Keeps linked grids in step by passing each selection, scroll or position change on to the
 * registered grids and by giving them one merged set of parameters. These passes share fBusy: a
 * grid that calls back into one of them during a pass gets an immediate return, which stops
 * endless recursion. The list holds plain pointers and does not own the grids.
 */
#include "forms/runtime/detail/VFOLinkManager.h"

#include <algorithm>

namespace {

// Sets the flag for the lifetime of the guard; false when it was set.
class StBusy {
public:
    // fEntered is taken from the flag before the body sets it, so a nested guard reports false and
    // leaves the flag for the outer guard to clear.
    explicit StBusy(bool& ioFlag) : fFlag(ioFlag), fEntered(!ioFlag) { fFlag = true; }
    ~StBusy()
    {
        if (fEntered)
            fFlag = false;
    }
    StBusy(const StBusy&) = delete;
    StBusy& operator=(const StBusy&) = delete;
    bool Entered() const { return fEntered; }

private:
    bool& fFlag;
    bool fEntered;
};

}   // namespace

void VFOLinkManager::AddObject(VFormGrid* inGrid)
{
    // A grid listed twice would receive each linked call twice.
    if (inGrid != nullptr && std::find(fObjects.begin(), fObjects.end(), inGrid) == fObjects.end())
        fObjects.push_back(inGrid);
}

void VFOLinkManager::RemoveObject(VFormGrid* inGrid)
{
    fObjects.erase(std::remove(fObjects.begin(), fObjects.end(), inGrid), fObjects.end());
}

void VFOLinkManager::SynchronizeObjects()
{
    StBusy busy(fBusy);
    if (fObjects.empty() || !busy.Entered())
        return;
    VFormGrid::LbLinkedParameters combined;
    combined.fRowHeight = 0;
    combined.fRowCount = -1;
    combined.fVerticalPosition = -1.0;   // none yet
    // Row heights 18 and 24 give 24; row counts -1, 10 and 7 give 7, since -1 means no count;
    // positions -1, 40 and 25 give 25.
    for (const VFormGrid* grid : fObjects) {
        VFormGrid::LbLinkedParameters own;
        grid->GetLinkedParameters(own);
        combined.fRowHeight = std::max(combined.fRowHeight, own.fRowHeight);
        if (own.fRowCount != -1)
            combined.fRowCount = combined.fRowCount == -1 ? own.fRowCount : std::min(combined.fRowCount, own.fRowCount);
        if (own.fVerticalPosition >= 0)
            combined.fVerticalPosition = combined.fVerticalPosition < 0
                                             ? own.fVerticalPosition
                                             : std::min(combined.fVerticalPosition, own.fVerticalPosition);
    }
    for (VFormGrid* grid : fObjects)
        grid->SetLinkedParameters(combined);
}

void VFOLinkManager::SelectRow(int32_t inRow)
{
    StBusy busy(fBusy);
    if (!busy.Entered())
        return;
    for (VFormGrid* grid : fObjects)
        grid->SelectRowLinked(inRow);
}

void VFOLinkManager::Scroll(ovak::EScrollUnit inUnit, int32_t inHorizontal, int32_t inVertical)
{
    StBusy busy(fBusy);
    if (!busy.Entered())
        return;
    for (VFormGrid* grid : fObjects)
        grid->ScrollLinked(inUnit, inHorizontal, inVertical);
}

void VFOLinkManager::SetElem0(int32_t inPosition)
{
    StBusy busy(fBusy);
    if (!busy.Entered())
        return;
    for (VFormGrid* grid : fObjects)
        grid->SetElem0Linked(inPosition);
}

bool VFOLinkManager::ShowRow(int32_t inRow)
{
    StBusy busy(fBusy);
    if (!busy.Entered())
        return false;
    bool moved = false;
    // The call stands left of || so that the remaining grids are still asked after one has moved.
    for (VFormGrid* grid : fObjects)
        moved = grid->ShowRowLinked(inRow) || moved;
    return moved;
}
