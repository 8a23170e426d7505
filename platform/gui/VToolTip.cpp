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
    if (inView == nullptr && fItem != nullptr) {
        Idle();
        return;
    }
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

void VToolTipManager::MouseOverItem(const void* inItem, const VString& inText, const VPoint& inGlobal)
{
    if (inText.IsEmpty())
        inItem = nullptr;
    // The same item with another text (another word of a line) while its
    // tip shows: that tip goes, and the new one waits its delay.
    if (inItem != nullptr && inItem == fItem && fShown && !(inText == fText)) {
        Hide();
        fItem = inItem;
        fItemText = inText;
        fPosition = inGlobal;
        fSince = VTickClock::GetTicks();
        return;
    }
    if (inItem != nullptr && inItem == fItem) {
        fItemText = inText;
        if (!fShown)
            fPosition = inGlobal;
        Idle();
        return;
    }
    if (inItem == nullptr && fItem == nullptr && fView != nullptr)
        return;   // the view's tip is the view manager's
    Hide();
    fItem = inItem;
    fItemText = inText;
    fPosition = inGlobal;
    fSince = VTickClock::GetTicks();
}

void VToolTipManager::SetEnabled(bool inEnabled)
{
    fEnabled = inEnabled;
    if (!inEnabled && fShown)
        Hide();
}

void VToolTipManager::RelaunchTip(const void* inItem, const VString& inText, const VPoint& inGlobal)
{
    Hide();
    if (!fEnabled || inItem == nullptr || inText.IsEmpty())
        return;
    fItem = inItem;
    fItemText = fText = inText;
    fPosition = inGlobal;
    fSince = VTickClock::GetTicks();
    fShown = true;
}

void VToolTipManager::ForgetItem(const void* inItem)
{
    if (inItem != nullptr && inItem == fItem)
        Hide();
}

void VToolTipManager::Idle()
{
    if (!fEnabled || fShown || (fView == nullptr && fItem == nullptr))
        return;
    if (VTickClock::GetTicks() - fSince >= fDelay) {
        fShown = true;
        fText = fItem != nullptr ? fItemText : fView->GetTipText();
    }
}

void VToolTipManager::MouseAt(const VPoint& inGlobal)
{
    if (fView == nullptr || fItem != nullptr)
        return;
    const VPoint local = fView->GlobalToLocal(inGlobal);
    const VRect& bounds = fView->GetBounds();
    if (fView->GetWindow().IsNull() || !VRect{0, 0, bounds.width, bounds.height}.Contains(local))
        Hide();
}

void VToolTipManager::Hide()
{
    fShown = false;
    fText = VString();
    fView = nullptr;
    fItem = nullptr;
    fItemText = VString();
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
    fEnabled = true;
}

}  // namespace ovak
