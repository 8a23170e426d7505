// The newer part of the abstract drawing context's state: paths and clips
// to paths, fill and line patterns, dashes, caps and joins, anti-aliasing,
// general transforms, the bracket of a context's use and the printing
// flag. Kept apart from the first shapes so that each part reads alone.
#include "platform/graphics/VGraphicContext.h"

#include <cmath>

namespace ovak {

// Handles the path, pattern, line style, transform, use and printing side of the drawing context.
// A setter first writes the new value into fState and then calls a hook, so the subclass reads the
// value that now holds. Paths reach the subclass in user space; empty ones stop here unless they
// clip. SaveClipping pushes on the same stack as SaveContext, so saves of both kinds must be
// undone in reverse order. The use count and printer scales are not in State, so saved states do
// not carry them.
void VGraphicContext::FillPath(const VGraphicPath& inPath, EFillRule inRule)
{
    if (!inPath.IsEmpty())
        DoPath(inPath, true, inRule);
}

void VGraphicContext::FramePath(const VGraphicPath& inPath)
{
    if (!inPath.IsEmpty())
        DoPath(inPath, false, EFillRule::kWinding);
}

// The state keeps only bounds in device space, while the subclass gets the path itself in user
// space. Bounds are taken after the transform, on a copy: a 10 by 10 square turned by 45 degrees
// gives a box about 14.1 on each side.
void VGraphicContext::ClipPath(const VGraphicPath& inPath, EFillRule inRule)
{
    VRegion device;
    // An empty path leaves the region empty, which clips everything away; that differs from a clip
    // that is not set.
    if (!inPath.IsEmpty()) {
        VGraphicPath turned = inPath;
        turned.Transform(fState.transform);
        device.Add(turned.GetBounds());
    }
    if (fState.clip)
        fState.clip->Intersect(device);
    else
        fState.clip = std::move(device);
    DoClipPath(inPath, inRule);
}

void VGraphicContext::SetFillPattern(const VGraphicPattern* inPattern)
{
    fState.fillPattern = VRefPtr<const VGraphicPattern>(inPattern);
    DoSetting(Setting::kFillPattern);
}

void VGraphicContext::SetLinePattern(const VGraphicPattern* inPattern)
{
    fState.linePattern = VRefPtr<const VGraphicPattern>(inPattern);
    DoSetting(Setting::kLinePattern);
}

// One bad length makes the line solid: {3, -1} clears the dashes although its total is 3, and so
// does {0, 0}. Solid lines get offset 0, so RestoreClipping can pass its kept values through here
// unchanged.
void VGraphicContext::SetLineDashPattern(double inOffset, const std::vector<double>& inLengths)
{
    double total = 0;
    bool valid = !inLengths.empty() && std::isfinite(inOffset);
    for (double length : inLengths) {
        if (!std::isfinite(length) || length < 0)
            valid = false;
        else
            total += length;
    }
    if (valid && total > 0) {
        fState.dashes = inLengths;
        fState.dashOffset = inOffset;
    } else {
        fState.dashes.clear();
        fState.dashOffset = 0;
    }
    DoSetting(Setting::kLineDash);
}

void VGraphicContext::ClearLineDashPattern(uint32_t)
{
    fState.dashes.clear();
    fState.dashOffset = 0;
    DoSetting(Setting::kLineDash);
}

bool VGraphicContext::SetLineStdPattern(int32_t inPattern)
{
    switch (inPattern) {
        case kLineStdPatternSolid: ClearLineDashPattern(); return true;
        case kLineStdPatternDotted:
        case kLineStdPatternDotted2:
        case kLineStdPatternGray: SetLineDashPattern(0, {1, 1}); return true;
        default: return false;
    }
}

bool VGraphicContext::SetFillStdPattern(int32_t inPattern)
{
    if (inPattern != kFillStdPatternPlain && inPattern != kFillStdPatternGray && inPattern != kFillStdPatternLightGray)
        return false;
    fState.fillStdPattern = inPattern;
    DoSetting(Setting::kFillStdPattern);
    return true;
}

void VGraphicContext::SetBlendMode(EBlendMode inMode)
{
    fState.blendMode = inMode;
    DoSetting(Setting::kBlendMode);
}

void VGraphicContext::SetLineCap(ELineCap inCap)
{
    fState.lineCap = inCap;
    DoSetting(Setting::kLineCap);
}

void VGraphicContext::SetLineJoin(ELineJoin inJoin)
{
    fState.lineJoin = inJoin;
    DoSetting(Setting::kLineJoin);
}

void VGraphicContext::SetAntialiasing(bool inOn)
{
    fState.antialiasing = inOn;
    DoSetting(Setting::kAntialiasing);
}

void VGraphicContext::SaveClipping()
{
    SaveContext();
}

// The current state is copied before the restore overwrites it, and the copy holds the font and
// patterns until they are set again. Setters are used instead of assignments so that the subclass
// hears of the changes.
bool VGraphicContext::RestoreClipping()
{
    if (fSaved.empty())
        return false;
    // The saved state comes back whole (cairo and the subclasses restore
    // their clip exactly), then the settings made since are made again.
    const State kept = fState;
    if (!RestoreContext())
        return false;
    if (kept.fill != fState.fill)
        SetFillColor(kept.fill);
    if (kept.line != fState.line)
        SetLineColor(kept.line);
    // Patterns follow the colours and are compared with the state as it is now, so a pattern
    // dropped by setting a colour is put back.
    if (kept.fillPattern.Get() != fState.fillPattern.Get())
        SetFillPattern(kept.fillPattern.Get());
    if (kept.linePattern.Get() != fState.linePattern.Get())
        SetLinePattern(kept.linePattern.Get());
    if (kept.lineWidth != fState.lineWidth)
        SetLineWidth(kept.lineWidth);
    if (kept.dashes != fState.dashes || kept.dashOffset != fState.dashOffset)
        SetLineDashPattern(kept.dashOffset, kept.dashes);
    if (kept.lineCap != fState.lineCap)
        SetLineCap(kept.lineCap);
    if (kept.lineJoin != fState.lineJoin)
        SetLineJoin(kept.lineJoin);
    if (kept.antialiasing != fState.antialiasing)
        SetAntialiasing(kept.antialiasing);
    if (!(kept.transform == fState.transform))
        SetTransform(kept.transform);
    if (kept.font.Get() != fState.font.Get())
        SetFont(kept.font.Get());
    if (kept.textColor != fState.textColor)
        SetTextColor(kept.textColor);
    if (kept.textRenderingMode != fState.textRenderingMode)
        SetTextRenderingMode(kept.textRenderingMode);
    return true;
}

void VGraphicContext::Rotate(double inDegrees)
{
    fState.transform.Rotate(inDegrees);
    DoTransformChanged();
}

void VGraphicContext::ConcatTransform(const VAffineTransform& inTransform)
{
    fState.transform.Multiply(inTransform);
    DoTransformChanged();
}

void VGraphicContext::SetTransform(const VAffineTransform& inTransform)
{
    fState.transform = inTransform;
    DoTransformChanged();
}

// Only the outermost pair reaches the subclass: begin, begin, end, end calls DoBeginUse once and
// DoEndUse once.
void VGraphicContext::BeginContextUse()
{
    if (fUseCount++ == 0)
        DoBeginUse();
}

void VGraphicContext::EndContextUse()
{
    if (fUseCount == 0)
        return;
    if (--fUseCount == 0)
        DoEndUse();
}

// A scale that is zero, negative, infinite or not a number becomes 1, each axis by itself: 4 and 0
// are stored as 4 and 1.
void VGraphicContext::SetPrinting(bool inPrinting, double inScaleH, double inScaleV)
{
    fPrinting = inPrinting;
    fPrinterScaleH = inScaleH > 0 && std::isfinite(inScaleH) ? inScaleH : 1;
    fPrinterScaleV = inScaleV > 0 && std::isfinite(inScaleV) ? inScaleV : 1;
}

}  // namespace ovak
