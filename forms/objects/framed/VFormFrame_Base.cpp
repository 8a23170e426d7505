// The framed object base (see the header).
#include "forms/objects/framed/detail/VFormFrame_Base.h"

#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VTickClock.h"

using namespace ovak;

VFormFrame_Base::VFormFrame_Base(VFormContext* inContext, obj** inRecord, int16_t inPage, VDataSource* inSource,
                                 const VJSONObject* inDefinition)
    : VFormObject_Control(inContext, inRecord, inPage, inSource, inDefinition)
{}

VFormFrame_Base::~VFormFrame_Base() = default;

void VFormFrame_Base::SetFormFrameControl(std::unique_ptr<VFrame> inView)
{
    // Takes ownership of the view and destroys one hosted before. A null pointer is accepted and
    // leaves the object without a view, a state the methods below test for.
    fView = std::move(inView);
    SyncViewBounds();
}

// Does nothing until a view is set, so SetFormFrameControl calls it right after storing one; later
// moves arrive through DoViewRectChanged.
void VFormFrame_Base::SyncViewBounds()
{
    if (!fView)
        return;
    const VRect rect = GetViewRect(-1);
    fView->SetBounds(rect, false);
}

void VFormFrame_Base::SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical)
{
    fHorizontalMode = inHorizontal;
    fVerticalMode = inVertical;
}

void VFormFrame_Base::GetScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical) const
{
    outHorizontal = fHorizontalMode;
    outVertical = fVerticalMode;
}

void VFormFrame_Base::GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical) const
{
    // A mode counts as visible unless it is 0, so modes 2 and 0 give true and false.
    outHorizontal = fHorizontalMode != 0;
    outVertical = fVerticalMode != 0;
}

void VFormFrame_Base::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    (void)inPrinting;
    if (!fView)
        return;
    const VRect rect = GetViewRect(-1);
    // Text in grey-scale for the length of the paint.
    const uint32_t rendering = ioContext.GetTextRenderingMode();
    ioContext.SaveContext();
    // The clip is set while the coordinates are still the object's; the translation then puts the
    // view's corner at 0, 0. With a rect of 200 by 100 at 10, 20, the clip is that rect and the
    // view draws the region 0, 0, 200, 100.
    ioContext.ClipRect(rect);
    ioContext.Translate(rect.x, rect.y);
    fView->Draw(ioContext, VRegion(VRect{0, 0, rect.width, rect.height}));
    (void)ioContext.RestoreContext();
    ioContext.SetTextRenderingMode(rendering);
    // Drawn after the context is restored, hence outside the view's clip and translation and over
    // what the view painted.
    if (fDrawsAppearance)
        DrawAppearance(&ioContext);
}

void VFormFrame_Base::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    if (inContext != nullptr)
        DoPaint(*inContext, inPrinting);
}

namespace {

// The point (in the hosted view's coordinates) in those of a descendant.
VPoint PointInDescendant(const VView* inRoot, const VView* inTarget, VPoint inPoint)
{
    // Takes off the origin of each view from the target up to, but not including, the root, whose
    // coordinates the point is already in. For a target at 5, 8 in a panel at 10, 20, the point
    // 40, 50 becomes 25, 22.
    for (const VView* view = inTarget; view != nullptr && view != inRoot; view = view->GetParent()) {
        inPoint.x -= view->GetBounds().x;
        inPoint.y -= view->GetBounds().y;
    }
    return inPoint;
}

}   // namespace

bool VFormFrame_Base::DoFrameMouseDown(const VPoint& inLocal, uint32_t inModifiers, bool inSecondaryButton)
{
    (void)inSecondaryButton;
    if (!fView)
        return false;
    const VRect rect = GetViewRect(-1);
    const VPoint inView{inLocal.x - rect.x, inLocal.y - rect.y};
    // A point that hits nothing gives null; the loop is then skipped and the click is reported as
    // not taken.
    VView* target = fView->HitTest(inView);
    VMouseInfo info;
    info.fModifiers = inModifiers;
    info.fTicks = VTickClock::GetTicks();
    // The innermost view that takes the click, then its release at once.
    for (VView* view = target; view != nullptr; view = view == fView.get() ? nullptr : view->GetParent()) {
        // Computed again for each view, since each has an origin of its own. The walk ends after
        // the hosted view, so no view above it is asked.
        const VPoint point = PointInDescendant(fView.get(), view, inView);
        if (view->DoMouseDown(point, info)) {
            view->DoMouseUp(point, info);
            Inval(false, true);
            return true;
        }
    }
    return false;
}

bool VFormFrame_Base::DoMouseDown(const VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton)
{
    (void)inDoubleClick;
    return DoFrameMouseDown(inLocal, 0, inSecondaryButton);
}

VFormObject_runtime::EFormKeyAnswer VFormFrame_Base::DoFormKey(EFormKeyStage inStage, const VKeyEvent& inKey)
{
    // The view gets a key only at the stage after the shortcuts; a key it declines, and every
    // other stage, goes to the base class.
    if (inStage == EFormKeyStage::kAfterShortcuts && DoFrameKey(inKey))
        return EFormKeyAnswer::kUsed;
    return VFormObject_Control::DoFormKey(inStage, inKey);
}

bool VFormFrame_Base::DoFrameKey(const VKeyEvent& inEvent)
{
    if (!fView)
        return false;
    // Tab, return, enter and escape stay with the data entry.
    switch (inEvent.GetKeyCode()) {
        case 48:
        case 36:
        case 76:
        case 53:
            return false;
        default:
            break;
    }
    return fView->DoKeyDown(inEvent);
}

bool VFormFrame_Base::DoScrollWheel(double inDeltaX, double inDeltaY)
{
    if (!fView)
        return false;
    (void)fView->DoWheel(inDeltaX, inDeltaY);
    Inval(false, true);
    return true;   // the wheel is always taken
}

bool VFormFrame_Base::DoHitTest(const VPoint& inPoint, int32_t inRow) const
{
    return fView != nullptr && VFormObject_Control::DoHitTest(inPoint, inRow);
}

void VFormFrame_Base::DoSetHidden(bool inHidden)
{
    VFormObject_Control::DoSetHidden(inHidden);
    if (fView)
        fView->SetVisible(!inHidden);
}

void VFormFrame_Base::DoViewRectChanged(const VRect& inOld, const VRect& inNew, int32_t inReason)
{
    VFormObject_Control::DoViewRectChanged(inOld, inNew, inReason);
    if (fView)
        fView->SetBounds(inNew, false);
}

bool VFormFrame_Base::DoTakeFocus()
{
    // The base class answers first and its answer is returned unchanged; the focus hook and the
    // redraw follow either way.
    const bool taken = VFormObject_Control::DoTakeFocus();
    DoFrameFocusChanged(true);
    Inval(false, true);
    return taken;
}

bool VFormFrame_Base::DoLoseFocus(bool inValidate)
{
    const bool accepted = VFormObject_Control::DoLoseFocus(inValidate);
    DoFrameFocusChanged(false);
    Inval(false, true);
    return accepted;
}

bool VFormFrame_Base::DoFormScrollWheel(const VWheelEvent& inWheel, const VPoint& inFormPoint)
{
    (void)inFormPoint;
    return DoScrollWheel(inWheel.GetDeltaX(), inWheel.GetDeltaY());
}
