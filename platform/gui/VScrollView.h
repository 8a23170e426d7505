// Scrolling: a scroll bar (a value between a minimum and a maximum, a page
// that the thumb shows, a step) that tells its listener when its value
// moves (frame messages), and a scroll view that shows part of a document
// view under optional horizontal and vertical scroll bars, with scroll
// steps for the wheel and the fast-scroll flag (the document follows the
// thumb while it is dragged; without it, when the thumb is released).
// Thread rule: main task only.
#pragma once

#include "platform/gui/VFrame.h"

namespace ovak {

class VScrollBar : public VFrame {
public:
    static constexpr double kThickness = 15;
    enum class Role : uint8_t { kFree, kHorizontal, kVertical };   // kHorizontal/kVertical: a scroll view's own bar

    VScrollBar(const VRect& inBounds, bool inHorizontal);
    VScrollBar(const VScrollBar&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<VScrollBar>::Clone(*this); }

    bool IsHorizontal() const { return fHorizontal; }
    double GetValue() const { return fValue; }
    double GetMinimum() const { return fMin; }
    double GetMaximum() const { return fMax; }
    double GetPageSize() const { return fPage; }
    double GetStep() const { return fStep; }
    // The value is kept between the minimum and the maximum; a change
    // redraws the bar and sends kFrameMsg_ValueChanged (with inNotify).
    void SetValue(double inValue, bool inNotify = true);
    // A maximum below the minimum counts as the minimum; a negative page as 0.
    void SetRange(double inMin, double inMax, double inPage);
    void SetStep(double inStep) { fStep = inStep < 0 ? 0 : inStep; }
    // Whether a dragged thumb moves the value at once (else on release).
    void SetLiveTracking(bool inLive) { fLive = inLive; }
    Role GetRole() const { return fRole; }
    void SetRole(Role inRole) { fRole = inRole; }

    // The thumb in local coordinates.
    VRect GetThumbRect() const;
    // Whether a press on the thumb is being followed until its release.
    bool IsTracking() const { return fDraggingThumb; }

    void DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion) override;
    bool DoMouseDown(const VPoint& inLocal, const VMouseInfo& inInfo) override;
    void DoMouseMove(const VPoint& inLocal, const VMouseInfo& inInfo) override;
    void DoMouseUp(const VPoint& inLocal, const VMouseInfo& inInfo) override;

private:
    double ValueForThumbAt(double inThumbStart) const;

    double fValue = 0;
    double fMin = 0;
    double fMax = 0;
    double fPage = 0;
    double fStep = 1;
    bool fHorizontal;
    bool fLive = true;
    Role fRole = Role::kFree;
    // Thumb dragging.
    bool fDraggingThumb = false;
    double fGrabOffset = 0;
    double fPendingValue = 0;
};

class VScrollView : public VFrame {
public:
    explicit VScrollView(const VRect& inBounds, bool inHorizontalBar = true, bool inVerticalBar = true);
    VScrollView(const VScrollView&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<VScrollView>::Clone(*this); }

    // The scrolled view (its size is the document's); replaces the previous one.
    VView* SetDocument(std::unique_ptr<VView> inDocument);
    VView* GetDocument() const;
    VScrollBar* GetHScrollBar() const;
    VScrollBar* GetVScrollBar() const;
    // What shows the document: the bounds less the visible scroll bars (local).
    VRect GetVisibleRect() const;
    // Shows or hides the view's own bars (a hidden bar leaves its room to
    // the document) and lays the view out again.
    void ShowScrollBars(bool inHorizontal, bool inVertical);

    // The scrolled position: the document point at the top left of the
    // visible rectangle, kept between 0 and what the document has beyond it.
    const VPoint& GetScrollPos() const { return fPos; }
    void ScrollTo(double inX, double inY);
    void ScrollBy(double inDx, double inDy) { ScrollTo(fPos.x + inDx, fPos.y + inDy); }
    // After a change of the document's size.
    void UpdateScrollBars();

    double GetHScrollStep() const { return fHStep; }
    double GetVScrollStep() const { return fVStep; }
    void SetHScrollStep(double inStep) { fHStep = inStep; }
    void SetVScrollStep(double inStep) { fVStep = inStep; }
    bool IsFastScroll() const { return fFastScroll; }
    void SetFastScroll(bool inFast);

    // The wheel scrolls by the steps (a positive delta towards the start).
    bool DoWheel(double inDeltaX, double inDeltaY) override;
    void ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage) override;
    // The user's scrolling begins and ends (a wheel turn, a thumb drag or
    // a page click on an own bar): the subclass hears it first, then the
    // parent listener gets kFrameMsg_BeginScrolling / kFrameMsg_EndScrolling.
    void BeginScrolling();
    void EndScrolling();

protected:
    void DoBoundsChanged(const VRect& inOld) override;
    virtual void DoScrollingBegins() {}
    virtual void DoScrollingEnds() {}

private:
    void Layout();

    VPoint fPos;
    double fHStep = 16;
    double fVStep = 16;
    bool fFastScroll = true;
};

}  // namespace ovak
