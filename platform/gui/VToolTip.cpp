// The tool tip manager: the pending tip, its delay and the shown tip.
#include "platform/gui/VToolTip.h"

#include "platform/gui/VTickClock.h"
#include "platform/gui/VView.h"

namespace ovak {

VToolTipManager& VToolTipManager::Get()
{
    static VToolTipManager* sManager = new VToolTipManager;   // outlives every view
    return *sManager;
}

void VToolTipManager::MouseOver(VView* inView, const VPoint& inGlobal)
{
    if (inView != nullptr && inView->GetTipText().IsEmpty())
        inView = nullptr;
    if (inView == fView) {
        if (!fShown)
            fPosition = inGlobal;
        Idle();
        return;
    }
    Hide();
    fView = inView;
    fPosition = inGlobal;
    fSince = VTickClock::GetTicks();
}

void VToolTipManager::Idle()
{
    if (fShown || fView == nullptr)
        return;
    if (VTickClock::GetTicks() - fSince >= fDelay) {
        fShown = true;
        fText = fView->GetTipText();
    }
}

void VToolTipManager::Hide()
{
    fShown = false;
    fText = VString();
    fView = nullptr;
}

void VToolTipManager::ForgetView(const VView* inView)
{
    if (inView != nullptr && inView == fView)
        Hide();
}

void VToolTipManager::Reset()
{
    Hide();
    fPosition = {};
    fDelay = kDefaultDelayTicks;
    fDuration = kDefaultDurationTicks;
}

}  // namespace ovak
