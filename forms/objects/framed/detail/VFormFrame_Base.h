// The base of the form objects that host a view of the toolbox (a frame)
// in their rectangle, such as the hierarchical list: it draws the view
// into the form's drawing, gives it clicks, keys and the wheel in the
// view's own coordinates, keeps its bounds and visibility with the
// object's, and keeps the scroll-bar modes the subclass applies. The
// hosted view is not part of the window's view tree: the form draws it
// and the data entry routes its events to it through this object.
// Thread rule: used on the process that runs its form.
#pragma once

#include <memory>

#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_Passive.h"
#include "platform/gui/VFrame.h"

namespace ovak {
class VKeyEvent;
}

class VFormFrame_Base : public VFormObject_Control, public IPaintedFormObject {
public:
    explicit VFormFrame_Base(VFormContext* inContext = nullptr, obj** inRecord = nullptr, int16_t inPage = 0,
                             VDataSource* inSource = nullptr, const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormFrame_Base() override;

    // A hosted view takes the focus by its record's focus options, not by
    // the rules of the simple controls.
    bool DoIsFocusable(int32_t inMode) const override { return VFormObject_runtime::DoIsFocusable(inMode); }
    bool DoIsFocusableInList(int32_t inMode, int32_t inRow) const override
    {
        return VFormObject_runtime::DoIsFocusableInList(inMode, inRow);
    }

    // Takes the hosted view; its bounds become the object's view rectangle.
    void SetFormFrameControl(std::unique_ptr<ovak::VFrame> inView);
    ovak::VFrame* GetFormFrameControl() const { return fView.get(); }

    // Scroll-bar modes (0 none, 1 shown, 2 shown when needed): stored here,
    // applied by the subclass.
    virtual void SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical);
    void GetScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical) const;
    // Whether each bar shows (here: whether its mode is not 0).
    virtual void GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical) const;
    bool GetDrawsAppearance() const { return fDrawsAppearance; }
    void SetDrawsAppearance(bool inOn) { fDrawsAppearance = inOn; }

    // Drawing: the view clipped to the view rectangle, then the appearance.
    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;

    // Events from the data entry (points in the form's coordinates). A
    // click goes to the innermost view under it, and since the object
    // holds no capture its release follows at once, so no view stays
    // tracking. All do nothing without a view.
    virtual bool DoFrameMouseDown(const ovak::VPoint& inLocal, uint32_t inModifiers, bool inSecondaryButton);
    // The keys the view takes; false for those the data entry keeps (tab,
    // return, enter, escape).
    virtual bool DoFrameKey(const ovak::VKeyEvent& inEvent);
    // After the shortcuts the view's keys, then the control's.
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override;
    virtual bool DoScrollWheel(double inDeltaX, double inDeltaY);
    bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint) override;
    // Each idle turn of the data entry.
    virtual void DoFrameIdle() {}
    bool DoMouseDown(const ovak::VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton) override;
    bool DoHitTest(const ovak::VPoint& inPoint, int32_t inRow) const override;
    // The room the scroll bars add: none, the view keeps them inside.
    int32_t GetExtraRight() const { return 0; }
    int32_t GetExtraBottom() const { return 0; }

protected:
    void DoSetHidden(bool inHidden) override;
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;
    // The focus came or went (the view shows itself active or not).
    virtual void DoFrameFocusChanged(bool inFocused) { (void)inFocused; }
    // The hosted view's bounds from the object's view rectangle.
    void SyncViewBounds();

private:
    std::unique_ptr<ovak::VFrame> fView;
    int32_t fHorizontalMode = 0;
    int32_t fVerticalMode = 0;
    bool fDrawsAppearance = true;
};
