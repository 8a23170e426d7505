// The text part of the abstract drawing context: the font, text colour and
// rendering mode in the drawing state, texts turned into layouts placed in
// user space and handed to the subclass, and measures that only ask the
// shared text engine (never the surface).
#include <algorithm>
#include <cmath>

#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VTextLayout.h"

namespace ovak {

// Turns text with the current font and colour into layouts, works out where their top left goes,
// and hands them to the subclass through DoDrawText. DrawTextBox builds a layout and leaves the
// vertical placing to DrawTextLayoutInBox. The measuring methods stop at the layout or the font
// metrics and call no hook. A scale in SetFont applies to the font passed in, so setting GetFont()
// again at 1.5 compounds: 12 pixels become 18, then 27.
void VGraphicContext::SetFont(const VFont* inFont, double inScale)
{
    if (inFont != nullptr && std::isfinite(inScale) && inScale > 0 && inScale != 1)
        fState.font = VRefPtr<const VFont>(inFont->DeriveFontSize(inFont->GetPixelSize() * inScale), false);
    else
        fState.font = inFont;
    DoTextSetting(TextSetting::kFont);
}

const VFont* VGraphicContext::GetFont() const
{
    if (fState.font)
        return fState.font.Get();
    static const VRefPtr<const VFont> sStandard(VFontMgr::RetainStdFont(2), false);
    return sStandard.Get();
}

void VGraphicContext::SetTextColor(const VColor& inColor)
{
    fState.textColor = inColor;
    DoTextSetting(TextSetting::kTextColor);
}

void VGraphicContext::SetTextRenderingMode(uint32_t inMode)
{
    fState.textRenderingMode = inMode;
    DoTextSetting(TextSetting::kTextRenderingMode);
}

void VGraphicContext::DrawText(const VString& inText, const VPoint& inBaseline)
{
    if (inText.IsEmpty())
        return;
    VTextLayout layout(inText, GetFont(), fState.textColor);
    layout.SetSingleLine(true);
    // Layouts are placed by their top left: with the baseline at 100 and the first baseline 11
    // below the layout's top, the top goes to 89.
    const VPoint topLeft{inBaseline.x, inBaseline.y - layout.GetFirstBaseline()};
    // The drawing refers to this local layout, so a hook must not hold on to it after returning.
    DoDrawText({TextKind::kLine, layout, topLeft, inBaseline, std::nullopt});
}

void VGraphicContext::DrawTextBox(const VString& inText, const VRect& inBox, AlignStyle inAlignment, bool inWrap,
                                  AlignStyle inVerticalAlignment)
{
    if (inText.IsEmpty() || inBox.IsEmpty())
        return;
    VTextLayout layout(inText, GetFont(), fState.textColor);
    layout.SetAlignment(inAlignment);
    layout.SetMaxWidth(inBox.width, inWrap);
    DrawTextLayoutInBox(layout, inBox, inVerticalAlignment);
}

void VGraphicContext::DrawTextLayoutInBox(const VTextLayout& inLayout, const VRect& inBox,
                                          AlignStyle inVerticalAlignment)
{
    if (inLayout.GetText().IsEmpty() || inBox.IsEmpty())
        return;
    // Only a centred or bottom text needs its height (measuring lays the
    // text out once more).
    double top = inBox.y;
    // In a box at y 10 and 50 high, a text 20 high starts at 25 when centred and at 40 at the
    // bottom. A taller text than the box starts above it.
    if (inVerticalAlignment == AL_CENTER)
        top += (inBox.height - inLayout.GetHeight()) / 2;
    else if (inVerticalAlignment == AL_RIGHT)
        top += inBox.height - inLayout.GetHeight();
    DoDrawText({TextKind::kBox, inLayout, {inBox.x, top}, {inBox.x, inBox.y}, inBox, inVerticalAlignment});
}

void VGraphicContext::DrawTextLayout(const VTextLayout& inLayout, const VPoint& inTopLeft)
{
    if (inLayout.GetText().IsEmpty())
        return;
    DoDrawText({TextKind::kLayout, inLayout, inTopLeft, inTopLeft, std::nullopt});
}

double VGraphicContext::GetTextWidth(const VString& inText) const
{
    return GetFontMetrics().GetTextWidth(inText);
}

// ioWidth is read as the limit and then overwritten, so a caller measuring several texts must set
// it again each time.
void VGraphicContext::GetTextBoxSize(const VString& inText, double& ioWidth, double& outHeight, bool inWrap) const
{
    if (inText.IsEmpty()) {
        ioWidth = 0;
        outHeight = 0;
        return;
    }
    VTextLayout layout(inText, GetFont());
    layout.SetMaxWidth(ioWidth, inWrap);
    const VRect bounds = layout.GetBounds();
    ioWidth = bounds.width;
    outHeight = bounds.height;
}

StTextGrayscaleAntialias_NoRetain::StTextGrayscaleAntialias_NoRetain(VGraphicContext* inContext, bool inGrayscale)
    : fContext(inContext)
{
    if (fContext == nullptr)
        return;
    fSavedMode = fContext->GetTextRenderingMode();
    // Mode 1 becomes 8 with grayscale on. With it off, mode 9 becomes 1: a subpixel bit already
    // set stays.
    if (inGrayscale)
        fContext->SetTextRenderingMode((fSavedMode | kTextRenderingGrayscale) & ~uint32_t(kTextRenderingSubpixel));
    else
        fContext->SetTextRenderingMode(fSavedMode & ~uint32_t(kTextRenderingGrayscale));
}

// Puts back the whole mode, so changes to other bits made in the block are undone too.
StTextGrayscaleAntialias_NoRetain::~StTextGrayscaleAntialias_NoRetain()
{
    if (fContext != nullptr)
        fContext->SetTextRenderingMode(fSavedMode);
}

}  // namespace ovak
