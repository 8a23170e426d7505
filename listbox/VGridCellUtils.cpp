// Cell painting and measuring of the cell displayer: each value type drawn
// its own way (texts, booleans, numbers, dates, times, pictures, colours,
// events, line dashes), the text of a cell laid out with its format's
// options, footer values, the best size of a cell's content and the JSON
// description of how a cell is shown.
#include "listbox/VGridCellUtils.h"

#include <cmath>
#include <memory>
#include <vector>

#include "designlists/VDesignLists.h"
#include "listbox/IGridViewController.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/gui/VLookHandler.h"
#include "platform/gui/VStyledTextLayout.h"
#include "platform/text/VStyledText.h"
#include "values/NumberFormat8Z.h"

using namespace ovak;

// ---------------------------------------------------------------------------
// Helpers

uint32_t GridCellUtils::TextOptions(const VGridFormat& inFormat)
{
    // Word wrap is tested first, so a format with both word wrap and ellipsis wraps. The result is
    // one of the three layout options; _DrawText adds the plain flag itself.
    if (inFormat.AllowWordWrap())
        return kGridText_WordWrap;
    if (inFormat.TruncateWithEllipsis())
        return kGridText_Ellipsis;
    return kGridText_Clip;
}

// Moves ioRect from the room of the cell to the place of the text. In a room 20 high, a text 15
// high starts at top + floor(5 / 2) = top + 2 when centred (inVAlign 1) and at top + 5 for any
// alignment other than 0 and 1.
void GridCellUtils::AdjustTextBounds(VRect& ioRect, double inTextWidth, double inTextHeight, int32_t inVAlign,
                                     int32_t inHAlign, bool inClampToTop, bool inSkipHorizontal)
{
    // The original top is kept because ioRect.y is overwritten before the clamp below compares
    // against it.
    const double top = ioRect.y;
    if (inVAlign == 0)
        ioRect.y = top;
    else if (inVAlign == 1)
        ioRect.y = top + std::floor((ioRect.height - inTextHeight) / 2);
    else
        ioRect.y = top + ioRect.height - inTextHeight;
    // A text taller than its room gets a negative offset when centred or at the bottom: 25 in 20
    // gives floor(-2.5) = -3. The clamp brings it back to the top, so that the first line stays
    // visible.
    if (inClampToTop && ioRect.y < top)
        ioRect.y = top;
    // The height may change only now, since the vertical placement above still needs the height of
    // the room.
    ioRect.height = inTextHeight;
    // A text at least as wide as the room keeps the room's x and width. Callers whose layout
    // aligns its own lines skip this part too, otherwise the alignment would count twice.
    if (inSkipHorizontal || inTextWidth >= ioRect.width)
        return;
    if (inHAlign == 1)
        ioRect.x += std::floor((ioRect.width - inTextWidth) / 2);
    else if (inHAlign == 2)
        ioRect.x += ioRect.width - inTextWidth;
    // The width is replaced last, as both offsets above are computed from the width of the room.
    ioRect.width = inTextWidth;
}

// Returns a retained font: each caller here takes the reference over with AdoptRef, and a caller
// that did not would leak it.
VFont* GridCellUtils::RetainFont(const VGridFont& inFont)
{
    VString name = inFont.GetFontName();
    if (name.IsEmpty())
        name = VFontMgr::GetStdFontName();
    // A size of zero or less counts as not set and becomes 12, just as an empty name becomes the
    // standard font above.
    const double size = inFont.GetSize() > 0 ? inFont.GetSize() : 12;
    VFontFace face = kFontFaceNormal;
    if (inFont.IsBold())
        face |= kFontFaceBold;
    if (inFont.IsItalic())
        face |= kFontFaceItalic;
    if (inFont.IsUnderline())
        face |= kFontFaceUnderline;
    return VFontMgr::RetainFont(name, face, size, 72);
}

// Must run before the layout is asked for its bounds, because the width and the wrapping decide
// how high the text becomes.
void GridCellUtils::ApplyTextOptions(VTextLayout& ioLayout, uint32_t inOptions, double inWidth)
{
    // The plain flag says nothing about width, so it is masked out here and from the word wrap
    // constant below. A plain and a multi-style cell with the same wrapping then take the same
    // branch.
    const uint32_t kind = inOptions & ~kGridText_Plain;
    if (kind == (kGridText_WordWrap & ~kGridText_Plain)) {
        ioLayout.SetMaxWidth(inWidth, true);
        ioLayout.SetTruncation(VTextLayout::ETruncation::kNone);
    } else if (kind == kGridText_Ellipsis) {
        // Ellipsis needs both settings: a width limit without line breaking, and truncation at the
        // end. Plain clipping has the same width without truncation and relies on the clip
        // rectangle of the caller.
        ioLayout.SetMaxWidth(inWidth, false);
        ioLayout.SetTruncation(VTextLayout::ETruncation::kEnd);
    } else {
        ioLayout.SetMaxWidth(inWidth, false);
        ioLayout.SetTruncation(VTextLayout::ETruncation::kNone);
    }
}

namespace {

// The true or false text of the format, as the grid's controller resolves
// it as a string resource.
VString BooleanText(VGridView* inView, const VGridFormat& inFormat, bool inValue)
{
    VString text;
    inFormat.GetBooleanString(inValue, text);
    IGridViewController* controller = inView != nullptr ? inView->GetController() : nullptr;
    VString resolved;
    // Only an answer of kGridCtl_Done replaces the text. Without a view or a controller, or when
    // the controller does not resolve it, the text of the format is shown as it stands.
    if (controller != nullptr && controller->ResolveStringResource(text, resolved) == kGridCtl_Done)
        return resolved;
    return text;
}

// A copy of the format whose alpha and numeric formats are the ones the
// controller translated for the database.
VGridFormat TranslatedFormat(VGridView* inView, const VGridFormat* inFormat)
{
    // Works on a copy, because the format found through the parent chain may belong to another
    // displayer and must keep its untranslated texts. Without any format the default one is
    // copied, so callers need no null test.
    VGridFormat format(inFormat != nullptr ? *inFormat : VGridFormat::sDefaultFormat);
    VString text;
    format.GetTranslatedAlphaFormat(inView, text);
    format.SetAlphaFormat(text);
    format.GetTranslatedNumericFormat(inView, text);
    format.SetNumericFormat(text);
    return format;
}

// The text of a text cell with the alpha format applied.
VString AlphaText(const VString& inText, const VGridFormat& inFormat)
{
    // Copies first, since TextTransUsing changes its argument in place. An empty alpha format
    // leaves the text unchanged.
    VString text = inText;
    if (!inFormat.GetAlphaFormat().IsEmpty())
        TextTransUsing(text, inFormat.GetAlphaFormat());
    return text;
}

// Every character of the text as "*" (a surrogate pair is one character).
VString MaskedText(const VString& inText)
{
    VString masked;
    const UniChar* p = inText.GetCPointer();
    const VIndex length = inText.GetLength();
    // Counts code units but writes characters: "a", a surrogate pair and "b" are four units and
    // give three stars. A high surrogate without its low half, also at the very end, counts as one
    // character; the test on i + 1 keeps the look-ahead inside the text.
    for (VIndex i = 0; i < length; ++i) {
        if (p[i] >= 0xD800 && p[i] <= 0xDBFF && i + 1 < length && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF)
            ++i;
        masked.AppendUniChar('*');
    }
    return masked;
}

// The dash lengths of a line-dash cell: numbers separated by spaces.
std::vector<double> DashLengths(const VString& inText)
{
    // "4 2" gives {4, 2} and "4 x 2" gives the same, as a word that does not start with a number
    // is dropped. "3pt" gives 3, because strtod stops at the first character it cannot use.
    std::vector<double> lengths;
    const std::string text = inText.ToStdString();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t end = i;
        while (end < text.size() && text[end] != ' ')
            ++end;
        // After trailing spaces end equals i and there is no word to read; i is then already the
        // size of the text and the outer loop ends.
        if (end > i) {
            char* stop = nullptr;
            const std::string word = text.substr(i, end - i);
            const double number = std::strtod(word.c_str(), &stop);
            // stop still at the start of the word means that nothing was read. The finite test
            // drops words such as "inf" and "nan", which strtod accepts.
            if (stop != word.c_str() && std::isfinite(number))
                lengths.push_back(number);
        }
        i = end;
    }
    return lengths;
}

const VPicture* PictureOf(const VValueSingle* inValue)
{
    // The kind is tested before the cast, so a null pointer or a value of another kind gives null
    // instead of a wrongly typed picture.
    return inValue != nullptr && inValue->GetValueKind() == VK_IMAGE ? static_cast<const VPicture*>(inValue) : nullptr;
}

void DrawPicture(VGridView* inView, VGraphicContext& ioContext, const VPicture& inPicture, VRect inRect,
                 int32_t inPictureFormat)
{
    // inRect is a copy, so giving up the lowest unit to the horizontal grid line does not affect
    // the caller. Both the clip and the drawing use the shortened rectangle.
    if (inView != nullptr && inView->IsHGridVisible())
        inRect.height -= 1;
    VRefPtr<VPictureData> data;
    // The tests run in this order on purpose: data is made only for a picture with content, and is
    // itself tested for null even after a successful result.
    if (inPicture.IsPictEmpty() || VPictureData::CreateFromPicture(inPicture, data) != VE_OK || !data)
        return;
    VPictureDrawSettings settings(&inPicture);
    settings.fDisplayMode = inPictureFormat;
    settings.fBackgroundColor = VColor(255, 255, 255, 255);
    // The clip is added after saving the context, so that restoring it removes the clip before the
    // next cell is drawn.
    ioContext.SaveContext();
    ioContext.ClipRect(inRect);
    data->Draw(ioContext, inRect, &settings);
    (void)ioContext.RestoreContext();
}

// The number text of a cell with the format's numeric format.
VString NumberText(const VGridCellValue& inValue, const VGridFormat& inFormat)
{
    VString text;
    inValue.GetFormatedString(text, inFormat);
    return text;
}

// The number of a toolbox value (a boolean counts as 0 or 1), formatted.
VString ValueNumberText(const VValueSingle& inValue, const VGridFormat& inFormat)
{
    // Real kinds keep their fraction; every other kind goes through GetLong8, which is how a
    // boolean true is formatted as 1.
    const int32_t kind = inValue.GetValueKind();
    std::unique_ptr<VValueSingle> number;
    if (kind == VK_REAL || kind == VK_FLOAT)
        number = std::make_unique<VReal>(inValue.GetReal());
    else
        number = std::make_unique<VLong8>(inValue.GetLong8());
    // number is declared before cell and so outlives it, which keeps the pointer given to cell
    // valid while NumberText uses it.
    const VGridCellValue cell(number.get());
    return NumberText(cell, inFormat);
}

bool HasDate(const VTime& inTime)
{
    // A time whose year, month or day is 0 counts as having no date, just like a null one. The
    // footer drawing and the measuring then leave the text empty.
    if (inTime.IsNull() || inTime.IsNullDate())
        return false;
    int32_t y, m, d, h, mi, s, ms;
    inTime.GetUTCTime(y, m, d, h, mi, s, ms);
    return y != 0 && m != 0 && d != 0;
}

// The span markup of a styled cell parsed into its text and styles, the
// expressions shown by their values through the cache (one that cannot be
// computed shows its source). False, nothing parsed, when the markup does
// not parse: the caller takes the text as it stands. Parse errors stay
// silent.
bool ParseStyledCell(const VString& inText, VDocCache8ZExp* inCache, VStyledText& outText)
{
    // Lives to the end of the function, so it covers the evaluation of the expressions as well as
    // the parsing.
    StErrorSilence silence;
    if (!VDocHTMLParserSerializer::ParseText(inText, outText))
        return false;
    // Without a cache the expressions are not evaluated here, but the text is still parsed and the
    // result is still true.
    if (inCache != nullptr) {
        const VRefEvaluator evaluator = [inCache](const VString& inSource, VString& outValue) {
            // The evaluator reports success in both cases. For an expression that cannot be
            // computed it hands back the source as the value, so that one bad expression does not
            // take the rest of the text with it.
            if (!inCache->Evaluate(inSource, outValue))
                outValue = inSource;
            return true;
        };
        (void)outText.ComputeExpressions(0, -1, evaluator);
    }
    return true;
}

}   // namespace

// ---------------------------------------------------------------------------
// Painting

namespace {

// Draws an in-cell control over the cell with the cell's font and state:
// enabled only when the cell accepts entry, hot under the mouse; a check
// box placed by the font's alignments (a default vertical one at the
// bottom).
void DrawControl(VGridView* inView, VGridControl& ioControl, VGraphicContext& ioContext, const VGridCellValue& inValue,
                 int32_t inColumn, int32_t inRow, const VRect& inRect, const VGridFont& inFont, bool inSelected,
                 bool inEnabled)
{
    // One control serves many cells, so its own enabled state is remembered here and put back
    // after the drawing. If an enabled control is drawn for a cell that refuses entry, it is
    // disabled for this Draw only; without the last line it would stay disabled for the cells
    // after it.
    const bool enabled = ioControl.IsControlEnabled();
    if (inView != nullptr)
        inView->SetCurrentDrawingFont(inFont);
    ioControl.SetControlEnabled(enabled && inEnabled);
    ioControl.SetFont(inFont);
    ioControl.SetRow(inRow);
    ioControl.SetHot(inView != nullptr && inView->IsHotCell(inColumn, inRow));
    ioControl.SetSelected(inSelected);
    // Only check boxes are placed by alignment. Horizontal alignment 7, the value of a font that
    // sets none, becomes 0 here.
    if (ioControl.IsCheckBox())
        ioControl.SetPlacement(inFont.GetHAlignment() == 7 ? 0 : inFont.GetHAlignment(),
                               GridCellUtils::VerticalAlignment(inFont.GetVAlignment()));
    // Font, row, state and value all have to be loaded before Draw, since the control may still
    // hold those of the cell drawn before.
    ioControl.SetValue(&inValue, false);
    ioControl.Draw(ioContext, inRect);
    ioControl.SetControlEnabled(enabled);
}

}   // namespace

void VGridCellDisplayer::DrawExtraControl(VGridView* inView, VGridColumn*, VGraphicContext& ioContext,
                                          const VGridCellValue* inValue, int32_t inColumnNumber, int32_t inRow,
                                          const VRect& inRect, const VGridFont& inFont, bool inSelected, bool inEnabled)
{
    // Only a missing value stops the drawing here; DrawValue also stops at a value that is null.
    if (inValue == nullptr)
        return;
    // The controls are made on demand at the first drawing, so this has to come before the test of
    // fExtraControl, which starts out null.
    if (!fControlsCreated)
        SetControlVisible(inView, true, inRow, false);
    if (fExtraControl)
        DrawControl(inView, *fExtraControl, ioContext, *inValue, inColumnNumber, inRow, inRect, inFont, inSelected,
                    inEnabled);
}

// Narrows the cell step by step: the button beside the value first, then a pop-up that replaces
// the value, and at last a drawing chosen by value type. Texts of most types end in _DrawText,
// controls in DrawControl.
void VGridCellDisplayer::DrawValue(VGridView* inView, VGridColumn* inColumn, VGraphicContext& ioContext,
                                   const VGridCellValue* inValue, int32_t inColumnNumber, int32_t inRow,
                                   const VRect& inRect, const VGridFont& inFont, bool inSelected, bool inEnabled)
{
    (void)inColumn;
    if (inValue == nullptr || inValue->IsNull())
        return;
    if (!fControlsCreated)
        SetControlVisible(inView, true, inRow, false);
    // The translated copy supplies the alpha and numeric formats for the texts below; _DrawText
    // looks up the displayer's format again for wrapping, styles and password.
    const VGridFormat format = TranslatedFormat(inView, GetFormat());
    VRect rect = inRect;
    // The button beside the value takes its side; the value the rest.
    if (fExtraControl) {
        DrawControl(inView, *fExtraControl, ioContext, *inValue, inColumnNumber, inRow, rect, inFont, inSelected,
                    inEnabled);
        // From here on rect is only the room the button leaves. The branches below must use rect
        // and not inRect, or the value would run under the button.
        fExtraControl->GetAvailableHorizontalRect(rect);
    }
    // Stays null when the cell control is a pop-up, so the boolean and number branches can tell
    // the two kinds of control apart.
    VGridControl* checkBox = fCellControl && fCellControl->IsCheckBox() ? fCellControl.get() : nullptr;
    // A pop-up over a list shows the value on its button.
    if (fCellControl && fCellControl->IsDropDown() && inValue->GetValueType() != kLBValue_Boolean &&
        inValue->GetValueType() <= kLBValue_Picture) {
        // Booleans are left out of this test because their own branch first looks at the boolean
        // format. The upper limit relies on the order of the value type constants: types after
        // kLBValue_Picture, such as colours, events and line dashes, are to be drawn by the
        // switch.
        DrawControl(inView, *fCellControl, ioContext, *inValue, inColumnNumber, inRow, rect, inFont, inSelected,
                    inEnabled);
        return;
    }
    // Goes by the type of the value itself, not by the displayer's fValueType, so a cell is drawn
    // correctly even where the two differ.
    switch (inValue->GetValueType()) {
        case kLBValue_Text: {
            VString text;
            inValue->GetString(text);
            // The alpha format is applied to the real text; masking a password comes later, in
            // _DrawText, and so hides the formatted text.
            text = AlphaText(text, format);
            if (!text.IsEmpty())
                _DrawText(inView, ioContext, text, rect, inFont);
            break;
        }
        case kLBValue_Boolean: {
            const int32_t kind = format.GetBooleanFormat();
            // A boolean format other than texts and check box draws nothing.
            if (kind != VGridFormat::kBoolean_Texts && kind != VGridFormat::kBoolean_CheckBox)
                break;
            if (kind == VGridFormat::kBoolean_Texts && fCellControl && fCellControl->IsDropDown()) {
                DrawControl(inView, *fCellControl, ioContext, *inValue, inColumnNumber, inRow, rect, inFont, inSelected,
                            inEnabled);
                break;
            }
            if (kind == VGridFormat::kBoolean_CheckBox && checkBox != nullptr) {
                DrawControl(inView, *checkBox, ioContext, *inValue, inColumnNumber, inRow, rect, inFont, inSelected,
                            inEnabled);
                break;
            }
            // Reached by the texts format without a pop-up and also by the check box format when
            // no check box control exists; the cell then shows its true or false text instead.
            const VString text = BooleanText(inView, format, inValue->GetBoolean());
            if (!text.IsEmpty())
                _DrawText(inView, ioContext, text, rect, inFont);
            break;
        }
        case kLBValue_Word:
        case kLBValue_Long:
        case kLBValue_Long8:
        case kLBValue_Real: {
            // A number shown as a check box hands its value to the control and skips the numeric
            // format.
            if (checkBox != nullptr) {
                DrawControl(inView, *checkBox, ioContext, *inValue, inColumnNumber, inRow, rect, inFont, inSelected,
                            inEnabled);
                break;
            }
            const VString text = NumberText(*inValue, format);
            if (text.IsEmpty())
                break;
            // Numbers stand at the right unless the font says otherwise.
            VGridFont font(inFont);
            // 7 stands for no alignment of its own and becomes 2, right. The change is made on a
            // copy, so the caller's font keeps its setting for the other cells.
            if (font.GetHAlignment() == 7)
                font.SetHAlignment(2);
            _DrawText(inView, ioContext, text, rect, font);
            break;
        }
        case kLBValue_Date:
        case kLBValue_Time: {
            VString text;
            inValue->GetFormatedString(text, format);
            if (!text.IsEmpty())
                _DrawText(inView, ioContext, text, rect, inFont);
            break;
        }
        case kLBValue_Picture:
            // A value that holds no picture gives null from PictureOf and leaves the cell empty.
            if (const VPicture* picture = PictureOf(inValue->GetVValue()))
                DrawPicture(inView, ioContext, *picture, rect, format.GetPictureFormat());
            break;
        case kLBValue_Color: {
            VString text;
            // A colour value that has a text shows the text; the coloured box is drawn only when
            // this text is empty.
            inValue->GetStringStrict(text);
            if (!text.IsEmpty()) {
                _DrawText(inView, ioContext, text, rect, inFont);
                break;
            }
            const uint32_t rgb = inValue->GetULong();
            // The number holds red, green and blue from the high to the low byte: 0xFF8000 gives
            // 255, 128, 0. Bits above the lowest 24 are ignored and the colour is opaque.
            const VColor color(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255);
            // The right and bottom sides give up one unit more than the inset, so the box ends
            // short of the cell's right and lower edges.
            VRect box = rect.Inset(1, 1);
            box.width -= 1;
            box.height -= 1;
            ioContext.SaveContext();
            ioContext.SetFillColor(color);
            // The pattern marks a disabled cell while keeping its colour. It is part of the saved
            // context, so the next cell does not inherit it.
            if (!inEnabled)
                (void)ioContext.SetFillStdPattern(VGraphicContext::kFillStdPatternLightGray);
            ioContext.FillRect(box);
            (void)ioContext.RestoreContext();
            break;
        }
        case kLBValue_Event: {
            VString label;
            (void)inValue->GetLabel(label);
            // A push button of the look handler, hot under the mouse.
            const bool hot = inView != nullptr && inView->IsHotCell(inColumnNumber, inRow);
            // The font is retained by RetainFont and must live until the button is drawn; AdoptRef
            // releases it at the end of this block.
            VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(inFont));
            // The label uses GetTextColor, whereas _DrawText uses GetDrawnTextColor, so a change
            // to the drawn text colour alone does not reach these buttons.
            VLookHandler::GetDefaultLookHandler()->DrawPushButton(
                ioContext, rect.Inset(1, 1), label, font.Get(), GetTextColor(), hot ? 5 : 0,
                AlignStyle(GridCellUtils::VerticalAlignment(inFont.GetVAlignment())));
            break;
        }
        case kLBValue_LineDash: {
            VString text;
            // The text holds the dash lengths; it is parsed further down and not shown itself.
            inValue->GetString(text);
            const VRect box = rect.Inset(3, 3);
            ioContext.SaveContext();
            ioContext.SetFillColor(VColor(255, 255, 255));
            ioContext.FillRect(box);
            ioContext.SetLineWidth(1);
            // In a box 8 or less wide only the white background is drawn, without a sample line.
            if (box.width > 8) {
                ioContext.EnableAntialiasing();
                ioContext.SetLineColor(VColor(0, 0, 0));
                const std::vector<double> dashes = DashLengths(text);
                // No usable length in the text means a solid line. The pattern is cleared
                // explicitly, so that one set earlier on the context does not show through.
                if (dashes.empty())
                    ioContext.ClearLineDashPattern();
                else
                    ioContext.SetLineDashPattern(0, dashes);
                // The line runs through the middle of the box and stops one unit before each side:
                // a box at y 3 with a height of 14 has it at 10.
                const double middle = box.y + box.height / 2;
                ioContext.DrawLine(VPoint{box.x + 1, middle}, VPoint{box.x + box.width - 1, middle});
            }
            (void)ioContext.RestoreContext();
            break;
        }
        default:
            break;
    }
}

// All cell and footer texts are drawn here. The steps depend on each other: mask, layout, styles,
// alignment, width options, bounds, and only then the vertical placement.
void VGridCellDisplayer::_DrawText(VGridView* inView, VGraphicContext& ioContext, const VString& inText,
                                   const VRect& inRect, const VGridFont& inFont)
{
    // The inset of 2 on each side matches the 4 that GetValueBestSize adds to width and height;
    // changing one without the other would cut texts or leave gaps.
    const VRect rect = inRect.Inset(2, 2);
    const VGridFormat* format = GetFormat();
    if (format == nullptr)
        format = &VGridFormat::sDefaultFormat;
    const uint32_t options =
        GridCellUtils::TextOptions(*format) | (format->IsMultiStyle() ? 0u : uint32_t(kGridText_Plain));
    // Masking comes before the layout is made, so the real characters never enter it and the
    // bounds are those of the stars.
    const VString text = format->IsPassword() ? MaskedText(inText) : inText;
    const int32_t hAlign = inFont.GetHAlignment();
    const int32_t vAlign = GridCellUtils::VerticalAlignment(inFont.GetVAlignment());

    // The grid's drawing font becomes the cell's (kept while cells share it).
    VRefPtr<VFont> font;
    if (inView != nullptr) {
        // The view is given the font first and then hands back a retained reference, which
        // AdoptRef takes over. Without a view the font is made directly.
        inView->SetCurrentDrawingFont(inFont);
        font = AdoptRef(inView->RetainCurrentDrawingFont());
    } else {
        font = AdoptRef(GridCellUtils::RetainFont(inFont));
    }
    VTextLayout layout(text, font.Get(), GetDrawnTextColor());
    VStyledText styled;
    // The layout already holds the text as it stands, so markup that does not parse is simply
    // shown in full. A password is not parsed, as its stars contain no markup.
    if (format->IsMultiStyle() && !format->IsPassword() && ParseStyledCell(text, GetDocCache8ZExp(), styled))
        ApplyStyledTextToLayout(layout, styled, font.Get());
    // Only 1 and 2 are passed on; every other alignment, 7 included, is laid out at the left.
    layout.SetAlignment(hAlign == 1 || hAlign == 2 ? hAlign : AL_LEFT);
    GridCellUtils::ApplyTextOptions(layout, options, rect.width);
    const VRect bounds = layout.GetBounds();
    VRect placed = rect;
    // The two flags mean: do not rise above the cell, and leave the horizontal side alone, since
    // the layout has aligned its lines within the width already. placed.x therefore stays rect.x.
    GridCellUtils::AdjustTextBounds(placed, bounds.width, bounds.height, vAlign, hAlign, true, true);

    ioContext.SaveContext();
    // Text higher than the cell starts at the top and is cut here at the bottom.
    ioContext.ClipRect(rect.Inset(-1, 0));
    ioContext.DrawTextLayout(layout, VPoint{placed.x, placed.y});
    (void)ioContext.RestoreContext();
}

void VGridCellDisplayer::DrawValueAsString(VGridView* inView, VGraphicContext& ioContext, const VValueSingle* inValue,
                                           const VRect& inRect, const VGridFont& inFont)
{
    if (inValue == nullptr)
        return;
    const VGridFormat format = TranslatedFormat(inView, GetFormat());
    VString text;
    switch (inValue->GetValueKind()) {
        case VK_BOOLEAN:
            // With the texts format a footer shows the true or false text, and with any other
            // boolean format the number 0 or 1. Unlike DrawValue, no control is involved.
            if (format.GetBooleanFormat() == VGridFormat::kBoolean_Texts)
                text = BooleanText(inView, format, inValue->GetBoolean());
            else
                text = ValueNumberText(*inValue, format);
            break;
        case VK_WORD:
        case VK_LONG:
        case VK_LONG8:
        case VK_REAL:
        case VK_FLOAT:
            text = ValueNumberText(*inValue, format);
            break;
        case VK_TIME: {
            const auto& time = static_cast<const VTime&>(*inValue);
            // A time without a date leaves text empty, so nothing is drawn further down.
            if (HasDate(time)) {
                VGridCellValue cell(inValue);
                cell.GetFormatedString(text, format);
            }
            break;
        }
        case VK_DURATION: {
            VGridCellValue cell(inValue);
            cell.GetFormatedString(text, format);
            break;
        }
        case VK_STRING:
            inValue->GetString(text);
            text = AlphaText(text, format);
            break;
        case VK_IMAGE:
            // A picture has no text to lay out, so it is drawn directly and the function ends
            // here.
            DrawPicture(inView, ioContext, static_cast<const VPicture&>(*inValue), inRect, format.GetPictureFormat());
            return;
        default:
            return;
    }
    if (text.IsEmpty())
        return;
    // Footer numbers stand at the right unless the font says otherwise.
    VGridFont font(inFont);
    // This covers every kind except strings, so dates, durations and boolean texts in a footer
    // also go to the right, while in DrawValue only numbers do.
    if (font.GetHAlignment() == 7 && inValue->GetValueKind() != VK_STRING)
        font.SetHAlignment(2);
    _DrawText(inView, ioContext, text, inRect, font);
}

// ---------------------------------------------------------------------------
// Measuring

void VGridCellDisplayer::GetValueBestSize(VGridView* inView, VGridColumn* inColumn, const VGridCellValue* inValue,
                                          int32_t inRow, VRect& ioRect, const VGridFont& inFont)
{
    // Takes the padding of 2 on each side off a given width, so that word wrap is measured in the
    // width _DrawText will have. A width of 100 wraps at 96; an empty rectangle is left alone.
    if (ioRect.width > 0) {
        ioRect.x += 2;
        ioRect.width -= 4;
    }
    const VValueSingle* single = inValue != nullptr && inValue->IsVValueSingle() ? inValue->GetVValue() : nullptr;
    if (single != nullptr) {
        const VGridFormat format = TranslatedFormat(inView, GetFormat());
        VString text;
        // True means that the text found by the switch is measured at the end. A case that sets
        // the size itself, or wants the rectangle left as it is, turns it off.
        bool measure = true;
        switch (single->GetValueKind()) {
            case VK_BOOLEAN:
                if (format.GetBooleanFormat() == VGridFormat::kBoolean_Texts) {
                    text = BooleanText(inView, format, single->GetBoolean());
                } else if (format.GetBooleanFormat() == VGridFormat::kBoolean_CheckBox && fCellControl &&
                           fCellControl->IsCheckBox()) {
                    // The check box's own size.
                    int32_t w = 0, h = 0;
                    // The size of the box replaces the cell's width and height, and the padding is
                    // still added at the end. Without a check box control the text stays empty and
                    // measures as 0 by 0.
                    fCellControl->GetControlSize(w, h);
                    ioRect.width = w;
                    ioRect.height = h;
                    measure = false;
                }
                break;
            case VK_WORD:
            case VK_LONG:
            case VK_LONG8:
            case VK_REAL: {
                // The column's format kind takes precedence; the displayer's own is used when no
                // column is given.
                const uint8_t kind = inColumn != nullptr ? inColumn->GetFormatKind() : GetFormatKind();
                if (kind != 1) {
                    // A three-state check box measures as its box.
                    if (kind == 2 && fCellControl && fCellControl->IsCheckBox()) {
                        int32_t w = 0, h = 0;
                        fCellControl->GetControlSize(w, h);
                        ioRect.width = w;
                        ioRect.height = h;
                    }
                    // For any kind other than 1 the number is not measured as text. If there is no
                    // check box to ask, the rectangle keeps its size.
                    measure = false;
                    break;
                }
                const ChoiceListSaveMode mode = GetChoiceListSaveMode();
                // A save mode that is neither by reference nor by value leaves the text empty and
                // so gives 0 by 0.
                if (mode != kChoiceList_SaveReference) {
                    if (mode == kChoiceList_SaveValue)
                        text = NumberText(*inValue, format);
                    break;
                }
                // Values saved as list positions measure the item there:
                // the required list's, else the choice list's.
                const VGridListDataProvider* provider = GetListDataProvider();
                if (provider == nullptr || (!HasRequiredList() && !HasChoiceList()))
                    break;
                VGridListDataProvider::Values* raw = nullptr;
                bool handedOver = false;
                // Asks for the items as texts, whatever the displayer's own value type, because
                // the number in the cell is only a position and the item's text is what gets
                // measured.
                provider->GetDropDownValues(inView, format, kLBValue_Text, inRow, raw, handedOver);
                const std::unique_ptr<VGridListDataProvider::Values> values(raw);
                const int64_t position = single->GetLong8();
                // Positions count from 1: in a list of three items 1 to 3 are valid and 2 reads
                // values[1]. Outside that range, or without a list, the rectangle keeps its size.
                if (!values || position < 1 || position > int64_t(values->size())) {
                    measure = false;
                    break;
                }
                text = (*values)[size_t(position - 1)];
                // A required list shown in a pop-up takes the pop-up's size
                // with that item on it.
                if (HasRequiredList() && !fControlsCreated)
                    SetControlVisible(inView, true, inRow, false);
                if (HasRequiredList() && fCellControl && fCellControl->IsDropDown()) {
                    // The pop-up may still carry the font and title of another cell, so both are
                    // set before it is asked for its best size.
                    fCellControl->SetFont(inFont);
                    fCellControl->SetTitle(text);
                    int32_t w = 0, h = 0;
                    fCellControl->GetBestSize(w, h);
                    ioRect.width = w;
                    ioRect.height = h;
                    measure = false;
                }
                break;
            }
            case VK_TIME:
                // A time without a date keeps the text empty and measures as 0 by 0, as nothing is
                // drawn for it in a footer either.
                if (HasDate(static_cast<const VTime&>(*single)))
                    inValue->GetFormatedString(text, format);
                break;
            case VK_DURATION:
                inValue->GetFormatedString(text, format);
                break;
            case VK_STRING:
                single->GetString(text);
                text = AlphaText(text, format);
                break;
            case VK_BLOB:
                measure = false;
                break;
            case VK_IMAGE: {
                // Pictures change the rectangle only in a column with automatic row height;
                // otherwise, or when the picture is empty or cannot be read, it keeps its size.
                measure = false;
                const VGridColumnModel* model = inColumn != nullptr ? inColumn->GetColumnModel() : nullptr;
                VRefPtr<VPictureData> data;
                const auto& picture = static_cast<const VPicture&>(*single);
                if (model == nullptr || !model->GetAutomaticRowHeight() || picture.IsPictEmpty() ||
                    VPictureData::CreateFromPicture(picture, data) != VE_OK || !data)
                    break;
                const int32_t mode = format.GetPictureFormat();
                // Modes 1 and 2 take the picture's natural size.
                if (mode == 1 || mode == 2) {
                    ioRect.width = data->GetWidth();
                    ioRect.height = data->GetHeight();
                } else if ((mode == 4 || mode >= 6) && mode <= 8 && data->GetWidth() > 0) {
                    // Modes 4, 6, 7 and 8 keep the width and scale the height: a picture of 200 by
                    // 100 in an inner width of 96 gets ceil(100 * 96 / 200) = 48. The test for a
                    // width above 0 prevents a division by zero.
                    ioRect.height = std::ceil(double(data->GetHeight()) * ioRect.width / data->GetWidth());
                }
                break;
            }
            default:
                break;
        }
        if (measure) {
            // Zero sizes also escape the padding below, so an empty cell asks for no room at all.
            if (text.IsEmpty()) {
                ioRect.width = 0;
                ioRect.height = 0;
            } else {
                // The stars are measured instead of the real text, as _DrawText draws them and
                // their width differs.
                if (format.IsPassword())
                    text = MaskedText(text);
                VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(inFont));
                VTextLayout layout(text, font.Get());
                if (format.IsMultiStyle() && !format.IsPassword()) {
                    // A measuring pass computes its expressions afresh.
                    VDocCache8ZExp* cache = GetDocCache8ZExp();
                    // ParseStyledCell fills the cache while it evaluates, so the reset has to come
                    // before it and SetPassDone after it.
                    if (cache != nullptr)
                        cache->ResetPass();
                    VStyledText styled;
                    if (ParseStyledCell(text, cache, styled))
                        ApplyStyledTextToLayout(layout, styled, font.Get());
                    if (cache != nullptr)
                        cache->SetPassDone(true);
                }
                // With word wrap the inner width of the cell limits the lines, so a narrower
                // column gives a greater height. It has to be set before the bounds are read.
                layout.SetMaxWidth(format.AllowWordWrap() ? ioRect.width : 0, true);
                const VRect bounds = layout.GetBounds();
                // Rounded up, so that a fraction of a unit is not lost: 50.3 by 14.2 becomes 51 by
                // 15, and 55 by 19 with the padding.
                ioRect.width = std::ceil(bounds.width);
                ioRect.height = std::ceil(bounds.height);
            }
        }
    }
    // Adds the 2 on each side that _DrawText insets. Each direction is tested by itself, so one
    // that is 0 stays 0.
    if (ioRect.width > 0)
        ioRect.width += 4;
    if (ioRect.height > 0)
        ioRect.height += 4;
}

// ---------------------------------------------------------------------------
// Display description

namespace {

using K = VGridObjectKeys;

void SetString(VJSONObject& ioObject, const VString& inKey, const VString& inValue)
{
    (void)ioObject.SetPropertyAsString(inKey, inValue);
}

// The value of a bound as a JSON number.
void SetBound(VJSONObject& ioObject, const VString& inKey, bool inHas, const VValueSingle& inBound)
{
    // The callers fill inBound in the same argument list that calls this function. That works
    // because it is passed by reference and read only here, after all arguments are evaluated. A
    // bound that is not set writes no key.
    if (inHas)
        (void)ioObject.SetProperty(inKey, VJSONValue(inBound.GetReal()));
}

// One list: by name when its reference names a list of the database, by
// reference otherwise, or its values inline.
void DescribeList(VJSONObject& ioObject, VGridView* inView, int32_t inReference, const VString& inNameKey,
                  const VString& inRefKey, const VString& inListKey, const VGridListDataProvider* inProvider)
{
    // A reference other than 0 is written by name or by number, and the inline values are then
    // left out. The number is the fallback when there is no view, controller or database, or when
    // the database does not know the list.
    if (inReference != 0) {
        V8ZDatabase* database = nullptr;
        IGridViewController* controller = inView != nullptr ? inView->GetController() : nullptr;
        VString name;
        if (controller != nullptr && controller->GetControllerDatabase(database) == kGridCtl_Done) {
            // RetainManager hands over a reference, which AdoptRef releases on every way out, the
            // early return included.
            VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(database));
            if (lists && lists->FindByID(inReference, name)) {
                SetString(ioObject, inNameKey, name);
                return;
            }
        }
        (void)ioObject.SetProperty(inRefKey, VJSONValue(double(inReference)));
        return;
    }
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray);
    VGridListDataProvider::Values values;
    // Without a provider the array stays empty, but the list key is still written.
    if (inProvider != nullptr)
        inProvider->GetRawValues(values);
    for (const VString& value : values)
        (void)array->Push(VJSONValue(value));
    (void)ioObject.SetProperty(inListKey, VJSONValue(array.Get()));
}

}   // namespace

VJSONObject* VGridCellDisplayer::DumpDisplay(const VGridCellValue* inValue, VGridView* inView) const
{
    // The object is returned as a plain pointer and nothing here releases it, so the caller takes
    // it over.
    auto* json = new VJSONObject;
    // Without a value the type, value and bounds are left out, but the list and button keys below
    // are still written.
    if (inValue != nullptr) {
        VString text;
        VReal bound;
        // Goes by the displayer's value type and not by the type of the value, unlike DrawValue. A
        // type without a case writes no type or value key.
        switch (GetValueType()) {
            case kLBValue_Text:
                SetString(*json, K::sKey_ValueType, K::sValueType_Text);
                inValue->GetString(text);
                SetString(*json, K::sKey_Value, text);
                // bound is reused for each minimum and maximum; this is possible because SetBound
                // writes it out before the next call fills it.
                SetBound(*json, K::sKey_Max, inValue->GetMax(bound), bound);
                break;
            case kLBValue_Boolean:
                SetString(*json, K::sKey_ValueType, K::sValueType_Boolean);
                (void)json->SetProperty(K::sKey_Value, VJSONValue::Bool(inValue->GetBoolean()));
                // The label comes from the check box title, so it is written only for the check
                // box format and only when that title is not empty.
                if (const VGridFormat* format = GetFormat();
                    format != nullptr && format->GetBooleanFormat() == VGridFormat::kBoolean_CheckBox &&
                    !format->GetCheckBoxTitle().IsEmpty())
                    SetString(*json, K::sKey_Label, format->GetCheckBoxTitle());
                break;
            case kLBValue_Long:
                SetString(*json, K::sKey_ValueType, K::sValueType_Integer);
                (void)json->SetProperty(K::sKey_Value, VJSONValue(double(inValue->GetLong())));
                // Format kind 2 is the three-state check box, the same kind for which
                // GetValueBestSize measures the box.
                if (GetFormatKind() == 2)
                    SetString(*json, K::sKey_Behaviour, K::sBehaviour_ThreeState);
                SetBound(*json, K::sKey_Min, inValue->GetMin(bound), bound);
                SetBound(*json, K::sKey_Max, inValue->GetMax(bound), bound);
                break;
            case kLBValue_Real:
                SetString(*json, K::sKey_ValueType, K::sValueType_Real);
                (void)json->SetProperty(K::sKey_Value, VJSONValue(inValue->GetReal()));
                SetBound(*json, K::sKey_Min, inValue->GetMin(bound), bound);
                SetBound(*json, K::sKey_Max, inValue->GetMax(bound), bound);
                break;
            case kLBValue_Date: {
                SetString(*json, K::sKey_ValueType, K::sValueType_Date);
                VTime time;
                inValue->GetTime(time);
                (void)json->SetProperty(K::sKey_Value, VJSONValue(time));
                break;
            }
            case kLBValue_Time: {
                SetString(*json, K::sKey_ValueType, K::sValueType_Time);
                VDuration duration;
                inValue->GetDuration(duration);
                (void)json->SetProperty(K::sKey_Value, VJSONValue(double(duration.GetLong8())));
                break;
            }
            case kLBValue_Color:
                SetString(*json, K::sKey_ValueType, K::sValueType_Color);
                (void)json->SetProperty(K::sKey_Value, VJSONValue(double(inValue->GetLong())));
                break;
            case kLBValue_Event:
                SetString(*json, K::sKey_ValueType, K::sValueType_Event);
                // For an event GetLabel decides whether there is a label; without one only the
                // type is written.
                if (inValue->GetLabel(text))
                    SetString(*json, K::sKey_Label, text);
                break;
            case kLBValue_LineDash:
                SetString(*json, K::sKey_ValueType, K::sValueType_LineDash);
                inValue->GetString(text);
                SetString(*json, K::sKey_Value, text);
                break;
            default:
                break;
        }
    }
    const VGridListDataProvider* provider = GetListDataProvider();
    // The key for saving by reference is written only when there is a list it can refer to.
    if ((HasRequiredList() || HasChoiceList()) && GetChoiceListSaveMode() == kChoiceList_SaveReference)
        SetString(*json, K::sKey_SaveAs, K::sSaveAs_Ref);
    // A required list hides the choice list: when both exist only the required one is described,
    // the same precedence as in GetValueBestSize.
    if (HasRequiredList())
        DescribeList(*json, inView, GetRequiredListRef(), K::sKey_RequiredListName, K::sKey_RequiredListRef,
                     K::sKey_RequiredList, provider);
    else if (HasChoiceList())
        DescribeList(*json, inView, GetChoiceListRef(), K::sKey_ChoiceListName, K::sKey_ChoiceListRef,
                     K::sKey_ChoiceList, provider);
    // A cell has one button beside its value, so a title for the alternate button wins and the
    // units list is then not described.
    if (!GetAltButtonTitle().IsEmpty())
        (void)json->SetProperty(K::sKey_AltButton, VJSONValue::Bool(true));
    else if (HasUnits()) {
        DescribeList(*json, inView, GetUnitsListRef(), K::sKey_UnitsListName, K::sKey_UnitsListRef, K::sKey_UnitsList,
                     provider);
        // The unit belongs to the single value and not to the column, so it is left out when no
        // value is given.
        if (inValue != nullptr)
            (void)json->SetProperty(K::sKey_UnitRef, VJSONValue(double(inValue->GetUnit())));
    }
    return json;
}
