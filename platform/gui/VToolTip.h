// Tool tips of the headless graphical layer: the view under the resting
// mouse shows its tip text after a delay in ticks (tick clock). The current
// tip, its text and where it shows are state that tests read.
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"

namespace ovak {

class VView;

class VToolTipManager {
public:
    static VToolTipManager& Get();
    static constexpr uint32_t kDefaultDelayTicks = 60;
    static constexpr uint32_t kDefaultDurationTicks = 600;

    // Help tips can be turned off for the whole application: none shows
    // then, and the one shown hides.
    void SetEnabled(bool inEnabled);
    bool IsEnabled() const { return fEnabled; }
    void SetDelay(uint32_t inTicks) { fDelay = inTicks; }
    uint32_t GetDelay() const { return fDelay; }
    // How long a shown tip stays, in ticks (kept for the settings that ask).
    void SetDuration(uint32_t inTicks) { fDuration = inTicks; }
    uint32_t GetDuration() const { return fDuration; }

    // The mouse rests over the view (null: over none) at the global point.
    // A new view (or one without a tip) hides the shown tip and starts the
    // delay again.
    void MouseOver(VView* inView, const VPoint& inGlobal);
    // Shows the pending tip once its delay has passed.
    void Idle();
    // The mouse is at the global point without having moved over another
    // view or item: a view's tip (pending or shown) is removed when the
    // point has left that view. An item's tip is its owner's to remove.
    void MouseAt(const VPoint& inGlobal);
    void Hide();

    // Tips of items drawn inside a view without views of their own (the
    // objects of a form): the item stands as the tip's custom data and
    // gives its text. The mouse rests over the item (null: over none) at
    // the global point; an empty text counts as no tip. Moving over no
    // view leaves an item's tip alone: the item's owner tells when the
    // mouse leaves it.
    void MouseOverItem(const void* inItem, const VString& inText, const VPoint& inGlobal);
    const void* GetCustomData() const { return fItem; }
    // Shows the tip of the item again at once with a new text at the
    // global point (an empty text hides it).
    void RelaunchTip(const void* inItem, const VString& inText, const VPoint& inGlobal);
    void ForgetItem(const void* inItem);

    bool IsShown() const { return fShown; }
    const VString& GetText() const { return fText; }
    // Where the tip shows: the global mouse point it was asked at.
    const VPoint& GetPosition() const { return fPosition; }
    const VView* GetView() const { return fView; }

    void ForgetView(const VView* inView);
    void Reset();

private:
    VView* fView = nullptr;
    const void* fItem = nullptr;
    VString fItemText;
    VPoint fPosition;
    VString fText;
    uint32_t fSince = 0;
    uint32_t fDelay = kDefaultDelayTicks;
    uint32_t fDuration = kDefaultDurationTicks;
    bool fShown = false;
    bool fEnabled = true;
};

}  // namespace ovak
