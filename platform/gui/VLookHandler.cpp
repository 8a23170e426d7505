// The built-in flat look handler.
#include "platform/gui/VLookHandler.h"

#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VScrollView.h"

namespace ovak {

namespace {

// Holds the look handler in use for the whole program and implements the flat look as the base
// class's own methods. GetDefaultLookHandler falls back to the built-in object while none is
// installed. A derived handler replaces just the methods it overrides and inherits the flat
// version of the rest. The installed pointer is borrowed, so its owner must install another
// handler, or null, before destroying it.
VLookHandler sFlatHandler;
VLookHandler* sInstalled = nullptr;

}   // namespace

VLookHandler* VLookHandler::GetDefaultLookHandler() { return sInstalled != nullptr ? sInstalled : &sFlatHandler; }

void VLookHandler::SetDefaultLookHandler(VLookHandler* inHandler) { sInstalled = inHandler; }

bool VLookHandler::GetSystemColor(int32_t, VColor&) const { return false; }

double VLookHandler::GetControlSize(ELookControlSize inKind) const
{
    switch (inKind) {
        case ELookControlSize::kScrollBarThickness:
            return VScrollBar::kThickness;
        case ELookControlSize::kCheckBox:
            return 14;
        case ELookControlSize::kPopUpArrowWidth:
            return 16;
        case ELookControlSize::kListHeaderHeight:
            return 17;
        case ELookControlSize::kDisclosureTriangle:
            return 12;
    }
    // Reached only by a value outside the enumerators.
    return 0;
}

void VLookHandler::DrawHeaderFace(VGraphicContext& ioContext, const VRect& inRect, const VString& inTitle,
                                  bool inActive, bool inEnabled, bool inShowBorder, int32_t inSortIndicator,
                                  bool inPressed) const
{
    // Returning before SaveContext keeps the save and restore calls paired.
    if (inRect.width <= 0 || inRect.height <= 0)
        return;
    ioContext.SaveContext();
    // Pressed takes precedence over active, so a pressed header looks the same in either window
    // state.
    const uint8_t face = inPressed ? 214 : (inActive ? 232 : 244);
    ioContext.SetFillColor(VColor(face, face, face));
    ioContext.FillRect(inRect);
    if (inShowBorder) {
        ioContext.SetLineColor(VColor(190, 190, 190));
        // The lines run half a unit inside the edges: for x 0 and width 100 the right one is at
        // 99.5.
        const double right = inRect.x + inRect.width - 0.5, bottom = inRect.y + inRect.height - 0.5;
        ioContext.DrawLine({inRect.x, bottom}, {inRect.x + inRect.width, bottom});
        ioContext.DrawLine({right, inRect.y}, {right, inRect.y + inRect.height});
    }
    double textRight = inRect.x + inRect.width;
    // Values other than 0 and 1 draw no triangle and leave the title the full width.
    if (inSortIndicator == 0 || inSortIndicator == 1) {
        // A small triangle at the right, pointing up (ascending) or down.
        const double cx = inRect.x + inRect.width - 9, cy = inRect.y + inRect.height / 2;
        ioContext.SetFillColor(VColor(90, 90, 90));
        for (int i = 0; i < 3; ++i) {
            // The rows are 7, 5 and 3 wide. Ascending starts with the widest at cy + 1 and goes
            // up; descending starts at cy - 1 and goes down.
            const double y = inSortIndicator == 0 ? cy + 1 - i : cy - 1 + i;
            ioContext.FillRect({cx - 3 + i, y, double(7 - 2 * i), 1});
        }
        // Keeps the title off the triangle, which begins 12 units from the right edge: a header
        // 100 wide leaves 100 - 16 - 6 = 78 for the text.
        textRight -= 16;
    }
    if (!inTitle.IsEmpty()) {
        const uint8_t ink = inEnabled ? 0 : 150;
        ioContext.SetTextColor(VColor(ink, ink, ink));
        ioContext.DrawTextBox(inTitle, {inRect.x + 3, inRect.y, textRight - inRect.x - 6, inRect.height}, AL_CENTER,
                              false, AL_CENTER);
    }
    (void)ioContext.RestoreContext();
}

void VLookHandler::DrawPushButton(VGraphicContext& ioContext, const VRect& inRect, const VString& inTitle,
                                  VFont* inFont, const VColor& inTextColor, int32_t inLookState,
                                  AlignStyle inVerticalAlignment) const
{
    // Written as negated comparisons so that a NaN size returns here too.
    if (!(inRect.width > 0) || !(inRect.height > 0))
        return;
    ioContext.SaveContext();
    ioContext.SetFillColor(inLookState == 5 ? VColor(214, 228, 248) : VColor(240, 240, 240));
    ioContext.FillRoundRect(inRect, 6, 6);
    ioContext.SetLineColor(VColor(160, 160, 160));
    ioContext.FrameRoundRect(inRect, 6, 6);
    if (!inTitle.IsEmpty()) {
        VColor ink = inTextColor;
        // The disabled grey overrides the caller's text colour; other states keep it.
        if (inLookState == 3)
            ink = VColor(150, 150, 150);
        VTextLayout layout(inTitle, inFont, ink);
        layout.SetAlignment(AL_CENTER);
        // The maximum width must be the button's own, as it sets where the end of a long title is
        // cut.
        layout.SetMaxWidth(inRect.width, false);
        layout.SetTruncation(VTextLayout::ETruncation::kEnd);
        ioContext.ClipRect(inRect);
        ioContext.DrawTextLayoutInBox(layout, inRect, inVerticalAlignment);
    }
    (void)ioContext.RestoreContext();
}

}   // namespace ovak
