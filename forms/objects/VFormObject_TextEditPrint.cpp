// Text entries drawn from their value alone: printed, measured for the
// variable print frames and for their best size, and turned by quarter
// turns when they never take the focus.
#include <cmath>

#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VStyledTextLayout.h"
#include "platform/text/VStyledText.h"
#include "values/EntryAttributes8Z.h"

using namespace ovak;

namespace {

bool IsQuarterTurn(int32_t inAngle) { return inAngle == 0 || inAngle == 90 || inAngle == 180 || inAngle == 270; }

bool IsSideways(int32_t inAngle) { return inAngle == 90 || inAngle == 270; }

// The best size is measured on one line this wide when no maximum is given.
constexpr double kBestSizeLineWidth = 32000;

}   // namespace

bool VFormObject_TextEdit::CanRotate() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || GetEnterable())
        return false;
    const saisieatt* attributes = record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    if (attributes != nullptr && (attributes->verticalScrollBar != 0 || attributes->horizontalScrollBar != 0))
        return false;
    // A text that takes the focus shows its caret upright.
    return !IsFocusable(kFocusMode_Click) && !IsFocusable(kFocusMode_Keyboard);
}

int32_t VFormObject_TextEdit::GetTextAngle() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || record->textAngle == 0 || !IsQuarterTurn(record->textAngle) || !CanRotate())
        return 0;
    return record->textAngle;
}

void VFormObject_TextEdit::SetTextAngle(int32_t inAngle)
{
    lienobj* record = GetActiveRecord();
    if (record == nullptr || !IsQuarterTurn(inAngle) || record->textAngle == inAngle || !CanRotate())
        return;
    record->textAngle = inAngle;
    Inval(false, true);
}

bool VFormObject_TextEdit::GetPrintLayout(VTextLayout& outLayout, double inWidth, const VStyledText* inEdited)
{
    const lienobj* record = GetActiveRecord();
    VString text;
    int32_t justification = 0;
    if (inEdited == nullptr)
        (void)GetTextValueForDisplay(text, &justification);
    // The characters of a password are never drawn.
    if (IsPassword())
        return false;
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    outLayout.SetFont(font.Get());
    VColor textColor, backColor;
    GetEntryColors(textColor, backColor, true);
    outLayout.SetColor(textColor);
    // The display's own justification (numbers go right), else the font's.
    if (justification == 0 && record != nullptr)
        justification = record->font.GetJustification();
    outLayout.SetAlignment(VLayoutObjectFontSpec::AlignmentOf(justification));
    // Multi-line "no" prints one line; any other text wraps in the width.
    outLayout.SetMaxWidth(inWidth, record == nullptr || record->multiLine != 2);
    if (inEdited != nullptr) {
        ApplyStyledTextToLayout(outLayout, *inEdited, font.Get());
        return !outLayout.GetText().IsEmpty();
    }
    if (IsStyledText()) {
        VStyledText styled;
        if (VDocHTMLParserSerializer::ParseText(text, styled)) {
            ApplyStyledTextToLayout(outLayout, styled, font.Get());
            return !outLayout.GetText().IsEmpty();
        }
    }
    outLayout.SetText(text);
    return !text.IsEmpty();
}

void VFormObject_TextEdit::DoPrint(VGraphicContext& ioContext)
{
    DrawTurnedText(ioContext, GetViewRect(-1), GetTextAngle());
    DrawAppearance(&ioContext);
}

void VFormObject_TextEdit::DrawTurnedText(VGraphicContext& ioContext, const VRect& inRect, int32_t inAngle)
{
    const lienobj* record = GetActiveRecord();
    const VRect& rect = inRect;
    const int32_t angle = inAngle;
    const bool sideways = IsSideways(angle);
    const double width = sideways ? rect.height : rect.width, height = sideways ? rect.width : rect.height;
    VTextLayout layout;
    if (GetPrintLayout(layout, width)) {
        // Top, middle or bottom of the object (the top by default).
        const AlignStyle vertical =
            record == nullptr ? AL_LEFT : VLayoutObjectFontSpec::AlignmentOf(record->font.GetVJustification());
        ioContext.SaveContext();
        if (angle == 0) {
            ioContext.DrawTextLayoutInBox(layout, rect, vertical);
        } else {
            // Laid out in the turned rectangle, about its centre.
            ioContext.Translate(rect.x + rect.width / 2, rect.y + rect.height / 2);
            ioContext.Rotate(angle);
            ioContext.DrawTextLayoutInBox(layout, VRect{-width / 2, -height / 2, width, height}, vertical);
        }
        (void)ioContext.RestoreContext();
    }
}

double VFormObject_TextEdit::GetTextHeightForPrinting(double& outLineHeight)
{
    outLineHeight = _CreateMetrics(nullptr, nullptr)->GetLineHeight();
    const int32_t angle = GetTextAngle();
    const VRect design = GetDesignRect();
    VTextLayout layout;
    if (!GetPrintLayout(layout, IsSideways(angle) ? design.height : design.width))
        return 0;
    const VRect bounds = layout.GetBounds();
    // A turned text grows along its width.
    return std::ceil(IsSideways(angle) ? bounds.width : bounds.height);
}

void VFormObject_TextEdit::GetBestSize(VGraphicContext* inContext, int32_t& outWidth, int32_t& outHeight,
                                       int32_t inMaxWidth)
{
    // The display form measured on one line, or wrapped within the
    // maximum width, inside the margins of the entry's text box.
    constexpr double kMarginX = 3, kMarginY = 1;
    const double limit = inMaxWidth > 0 ? std::max(0.0, inMaxWidth - 2 * kMarginX) : kBestSizeLineWidth;
    VTextLayout layout;
    double width = 0, height = 0;
    VRefPtr<VFont> font = AdoptRef(RetainEntryFont());
    if (GetPrintLayout(layout, limit)) {
        if (inMaxWidth <= 0)
            layout.SetMaxWidth(limit, false);
        const VRect bounds = layout.GetBounds();
        width = std::ceil(bounds.width);
        height = std::ceil(bounds.height);
    } else {
        // An empty text is as high as one line of its font.
        height = std::ceil(_CreateMetrics(inContext, font.Get())->GetLineHeight());
    }
    outWidth = int32_t(std::min(width + 2 * kMarginX, kBestSizeLineWidth));
    outHeight = int32_t(height + 2 * kMarginY);
    if (IsSideways(GetTextAngle()))
        std::swap(outWidth, outHeight);
}
