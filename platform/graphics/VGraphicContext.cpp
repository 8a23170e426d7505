// The state stack of the abstract drawing context: saving and restoring,
// clips intersected in device space, colours, line width and transforms,
// and the shapes handed on to the subclass that draws them.
#include "platform/graphics/VGraphicContext.h"

#include <algorithm>

namespace ovak {

void VGraphicContext::SaveContext()
{
    // Pushes a copy, so the current settings stay in force after saving; the hook lets the
    // subclass save its own state in step.
    fSaved.push_back(fState);
    DoSave();
}

bool VGraphicContext::RestoreContext()
{
    // With nothing saved the subclass is not called either, so each DoRestore here answers an
    // earlier DoSave.
    if (fSaved.empty())
        return false;
    fState = std::move(fSaved.back());
    fSaved.pop_back();
    // Called after fState is back, so the subclass finds the restored settings there.
    DoRestore();
    return true;
}

void VGraphicContext::ClipRect(const VRect& inRect)
{
    ClipRegion(VRegion(inRect));
}

void VGraphicContext::ClipRegion(const VRegion& inRegion)
{
    // The rectangles are transformed as of now and kept in device space, so a later Translate or
    // Scale does not move a clip already set. Under a translation by (10, 0) alone, {0, 0, 5, 5}
    // is kept as {10, 0, 5, 5}.
    VRegion device;
    for (const VRect& r : inRegion.GetRects())
        device.Add(fState.transform.Apply(r));
    // No clip means no limit, so the first region is taken whole. That differs from a clip that is
    // present but empty, which no later call can widen, since clips only intersect until a
    // restore.
    if (fState.clip)
        fState.clip->Intersect(device);
    else
        fState.clip = std::move(device);
    // The subclass receives the region in the caller's coordinates, not the device copy.
    DoClip(inRegion);
}

void VGraphicContext::SetFillColor(const VColor& inColor)
{
    fState.fill = inColor;
    // A plain colour replaces any fill pattern, so the two are not left set together.
    fState.fillPattern = nullptr;
    DoSetting(Setting::kFillColor);
}

void VGraphicContext::SetLineColor(const VColor& inColor)
{
    fState.line = inColor;
    fState.linePattern = nullptr;
    DoSetting(Setting::kLineColor);
}

void VGraphicContext::SetLineWidth(double inWidth)
{
    // Negative widths become 0, and so does NaN, because the comparison inside max fails and the
    // first argument is returned.
    fState.lineWidth = std::max(0.0, inWidth);
    DoSetting(Setting::kLineWidth);
}

void VGraphicContext::Translate(double inDx, double inDy)
{
    // The transform is part of fState, so RestoreContext undoes this; it is updated before the
    // subclass is told.
    fState.transform.Translate(inDx, inDy);
    DoTransformChanged();
}

void VGraphicContext::Scale(double inSx, double inSy)
{
    fState.transform.Scale(inSx, inSy);
    DoTransformChanged();
}

void VGraphicContext::DrawShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth,
                                double inOvalHeight)
{
    // Besides skipping shapes with no area, this keeps the upper bounds of the clamps below
    // positive, as std::clamp needs a low bound not above the high one.
    if (inRect.IsEmpty())
        return;
    // Corner ovals are limited to the rectangle: an oval width of 30 on a rectangle 20 wide is
    // passed on as 20.
    DoShape(inShape, inFill, inRect, std::clamp(inOvalWidth, 0.0, inRect.width),
            std::clamp(inOvalHeight, 0.0, inRect.height));
}

void VGraphicContext::FillRect(const VRect& inRect) { DrawShape(Shape::kRect, true, inRect, 0, 0); }
void VGraphicContext::FrameRect(const VRect& inRect) { DrawShape(Shape::kRect, false, inRect, 0, 0); }
void VGraphicContext::FillOval(const VRect& inRect) { DrawShape(Shape::kOval, true, inRect, 0, 0); }
void VGraphicContext::FrameOval(const VRect& inRect) { DrawShape(Shape::kOval, false, inRect, 0, 0); }

void VGraphicContext::FillRoundRect(const VRect& inRect, double inOvalWidth, double inOvalHeight)
{
    DrawShape(Shape::kRoundRect, true, inRect, inOvalWidth, inOvalHeight);
}

void VGraphicContext::FrameRoundRect(const VRect& inRect, double inOvalWidth, double inOvalHeight)
{
    DrawShape(Shape::kRoundRect, false, inRect, inOvalWidth, inOvalHeight);
}

void VGraphicContext::DrawLine(const VPoint& inFrom, const VPoint& inTo)
{
    // Unlike shapes, lines are not filtered: one whose ends coincide still reaches the subclass.
    DoLine(inFrom, inTo);
}

void VGraphicContext::DrawSurface(_cairo_surface* inSurface, const VRect& inSource, const VRect& inDest, double inAlpha)
{
    if (inSurface == nullptr || inSource.IsEmpty() || inDest.IsEmpty())
        return;
    // Opacity is brought into 0 to 1, so 1.5 draws as 1; an opacity of 0 is still handed on.
    DoDrawSurface(inSurface, inSource, inDest, std::clamp(inAlpha, 0.0, 1.0));
}

}  // namespace ovak
