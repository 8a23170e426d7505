// Displays over the window server's screens.
#include "platform/gui/VDisplay.h"

#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

// The main screen's pixels per point; the main task alone sets it.
double sMainScaleFactor = 1.0;

}   // namespace

double VDisplay::GetScaleFactor() const { return fIndex == 0 ? sMainScaleFactor : 1.0; }

bool VDisplay::SetMainScaleFactor(double inFactor)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    // Infinity fails the upper limit.
    if (!(inFactor >= 1 && inFactor <= 16))
        return false;
    sMainScaleFactor = inFactor;
    return true;
}

int32_t VDisplay::GetCount()
{
    return int32_t(VWindowServer::Get().GetScreenCount());
}

bool VDisplay::IsValid() const
{
    return fIndex >= 0 && fIndex < GetCount();
}

VRect VDisplay::GetScreenRect() const
{
    VRect r;
    return VWindowServer::Get().GetScreenFrame(fIndex, r) ? r : VRect();
}

VRect VDisplay::GetVisibleFrame() const
{
    VRect r;
    return VWindowServer::Get().GetScreenWorkingArea(fIndex, r) ? r : VRect();
}

bool VDisplay::SetMainSize(double inWidth, double inHeight)
{
    // The height must exceed the menu bar, or the visible frame would have no height: 22 is
    // refused. At 1024 by 768 the visible frame starts at y 22 and is 746 high.
    if (!(inWidth >= 1 && inHeight > kMenuBarHeight))
        return false;
    VWindowServer& server = VWindowServer::Get();
    std::vector<VScreenInfo> screens;
    // SetScreens takes the whole list, so the present screens are read back first and only entry 0
    // is replaced. The others keep their frames.
    for (int32_t i = 0; i < GetCount(); ++i)
        screens.push_back({Get(i).GetScreenRect(), Get(i).GetVisibleFrame()});
    VScreenInfo main{{0, 0, inWidth, inHeight}, {0, kMenuBarHeight, inWidth, inHeight - kMenuBarHeight}};
    if (screens.empty())
        screens.push_back(main);
    else
        screens[0] = main;
    server.SetScreens(screens);
    return true;
}

VRect VDisplay::GetVisibleFrameOfAll()
{
    VRegion all;
    for (int32_t i = 0; i < GetCount(); ++i)
        all.Add(Get(i).GetVisibleFrame());
    // This is one enclosing rectangle, so with screens of unequal size it can include areas that
    // lie on no screen.
    return all.GetBounds();
}

VDisplay VDisplay::FindForRect(const VRect& inGlobal)
{
    int32_t best = -1;
    double bestArea = 0;
    for (int32_t i = 0; i < GetCount(); ++i) {
        VRect overlap = Get(i).GetScreenRect().Intersection(inGlobal);
        double area = overlap.width * overlap.height;
        // The strict comparison keeps the lower index on a tie. A rectangle with 60 of its 100
        // points of width on screen 0 and 40 on screen 1, at equal height, gives screen 0. Without
        // an overlap best stays -1, which IsValid rejects.
        if (!overlap.IsEmpty() && area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return VDisplay(best);
}

}  // namespace ovak
