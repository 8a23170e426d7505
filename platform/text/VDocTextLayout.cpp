// The document's layout: paragraphs turned into text layouts of the text
// engine (their runs into style runs), table rows into cells side by side,
// the blocks cut into pages, headers and footers laid out for each page
// with its number; drawing pages and the flow, and printing them.
#include "platform/text/VDocTextLayout.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>

#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/text/VDocBox.h"

namespace ovak {

// The shadow of one style run of a layout.
struct VDocRunShadow {
    // A run without a shadow still gets an entry with fOn false, because doclayout_DrawText pairs
    // the shadows with the layout's style runs by index.
    bool fOn = false;
    VColor fColor;
    // Moves the shadow both right and down by the same distance. doclayout_AppendStyled keeps it
    // finite and between -100 and 100; a negative one moves the shadow up and left.
    double fOffset = 0;
};

namespace {

// Used by doclayout_RetainFont when a style states no size or one of zero or less.
constexpr double kDocLayoutDefaultSize = 12;
// Kept on all four sides of a cell's text. LayOutBlocks takes it twice from the cell's width and
// adds it twice to the row's height, while drawing and the two hit tests shift by it once, so
// these places have to agree on it.
constexpr double kDocLayoutCellPadding = 3;

const VString& doclayout_DefaultFamily()
{
    // Built on the first call and kept, so the returned reference stays valid after the call.
    static const VString kFamily("DejaVu Sans");
    return kFamily;
}

VFontFace doclayout_Face(const VTextStyle& inStyle)
{
    // The faces are bits, so a bold underlined run is one value with both set and needs one font
    // request.
    VFontFace face = kFontFaceNormal;
    if (inStyle.fBold)
        face |= kFontFaceBold;
    if (inStyle.fItalic)
        face |= kFontFaceItalic;
    if (inStyle.fUnderline)
        face |= kFontFaceUnderline;
    if (inStyle.fStrike)
        face |= kFontFaceStrikeout;
    return face;
}

VColor doclayout_Color(uint32_t inARGB)
{
    // The alpha sits in the top byte of the number but goes last to VColor. For 0x80FF0000 that
    // gives red 255, green 0, blue 0 and alpha 128.
    return VColor(uint8_t(inARGB >> 16), uint8_t(inARGB >> 8), uint8_t(inARGB), uint8_t(inARGB >> 24));
}

AlignStyle doclayout_Align(int8_t inAlign)
{
    // A value with no case of its own, a negative one included, falls to left alignment.
    switch (inAlign) {
        case VTextStyle::kAlignCenter:
            return AL_CENTER;
        case VTextStyle::kAlignRight:
            return AL_RIGHT;
        case VTextStyle::kAlignJustify:
            return AL_JUST;
        default:
            return AL_LEFT;
    }
}

VFont* doclayout_RetainFont(const VTextStyle& inStyle)
{
    // Both sides of the choice are existing strings, so the reference names one of them without a
    // copy. A style that states an empty family name is treated like one that states none.
    const VString& family =
        inStyle.Has(VTextStyle::kFont) && !inStyle.fFont.IsEmpty() ? inStyle.fFont : doclayout_DefaultFamily();
    const double size = inStyle.Has(VTextStyle::kSize) && inStyle.fSize > 0 ? inStyle.fSize : kDocLayoutDefaultSize;
    // The caller receives a reference it must release: it hands it to a VRefPtr with false or to
    // Adopt, both of which take it over without retaining again.
    return VFontMgr::RetainFont(family, doclayout_Face(inStyle), size);
}

// A run's text in the case a transform shows it (one unit for one, so
// that positions stay): capitals at word starts, lower or upper case.
void doclayout_Transform(std::u16string& ioText, int8_t inTransform, bool inWordStart)
{
    // Carries the word start from unit to unit. With a start of true, "two words" becomes "Two
    // Words" under capitalize. A digit or an apostrophe does not open a word, so "3rd" stays as it
    // is and "o'neil" becomes "O'neil". Which units count as letters depends on the C locale in
    // force.
    bool start = inWordStart;
    for (char16_t& c : ioText) {
        const bool letter = std::iswalpha(wint_t(c)) != 0;
        if (inTransform == VTextStyle::kTransformLowercase)
            c = char16_t(std::towlower(wint_t(c)));
        else if (inTransform != VTextStyle::kTransformCapitalize || start)
            c = letter ? char16_t(std::towupper(wint_t(c))) : c;
        // Uses the letter test made before the unit was changed. Just a space, a tab or a line
        // break makes the next unit a word start; other signs leave the word going on.
        start = !letter && (c == u' ' || c == u'\t' || c == u'\n');
    }
}

// The shadow of each style run of a layout, in the runs' order (empty
// when no run has one).
using DocRunShadow = VDocRunShadow;
using DocShadows = std::vector<DocRunShadow>;

// Appends a styled text to a layout's text and runs; the first text gives
// the layout its font, colour and alignment. The runs' shadows go to
// ioShadows.
void doclayout_AppendStyled(VTextLayout& ioLayout, VString& ioText, const VStyledText& inText, bool inFirst,
                            DocShadows& ioShadows)
{
    // The base style is what a run inherits. The first text also passes it to the whole layout, so
    // a cell or header of several paragraphs takes its alignment from the first of them.
    const VTextStyle& base = inText.GetBaseStyle();
    if (inFirst) {
        // The VRefPtr takes over the reference doclayout_RetainFont returned and releases it at
        // the end of this scope; false stops it from retaining a second time.
        VRefPtr<VFont> font(doclayout_RetainFont(base), false);
        ioLayout.SetFont(font.Get());
        ioLayout.SetColor(base.Has(VTextStyle::kColor) ? doclayout_Color(base.fColor) : VColor());
        ioLayout.SetAlignment(base.Has(VTextStyle::kAlign) ? doclayout_Align(base.fAlign) : AL_LEFT);
    }
    for (const VTextRun& run : inText.GetRuns()) {
        // Starts from the base and lays the run's own style over it, so the font, colours and
        // decorations below are read from one merged style.
        VTextStyle style = base;
        style.Overlay(run.fStyle);
        VTextStyleRun styleRun;
        // The start has to be read before the run's text is appended further down, when the length
        // of the text so far is exactly where this run begins.
        styleRun.start = ioText.GetLength();
        // Measured on the text before its case changes. That holds for the shown text as well,
        // because doclayout_Transform replaces units one for one.
        styleRun.length = VIndex(run.fText.size());
        styleRun.font.Adopt(doclayout_RetainFont(style));
        if (style.Has(VTextStyle::kColor))
            styleRun.color = doclayout_Color(style.fColor);
        // The extension: decorations of their own style and colour, raised
        // or lowered text, the case shown.
        styleRun.doubleUnderline =
            style.Has(VTextStyle::kUnderlineStyle) && style.fUnderlineStyle == VTextStyle::kDecorationDouble;
        // A colour whose alpha is 0 counts as not stated, as with the strike and shadow colours
        // below. 0x00FF0000 is therefore skipped, and the run's underline colour stays as the
        // style run was created.
        if (style.Has(VTextStyle::kUnderlineColor) && (style.fUnderlineColor >> 24) != 0)
            styleRun.underlineColor = doclayout_Color(style.fUnderlineColor);
        if (style.Has(VTextStyle::kStrikeColor) && (style.fStrikeColor >> 24) != 0)
            styleRun.strikeColor = doclayout_Color(style.fStrikeColor);
        // The text engine gets 1 for raised text, 2 for lowered text and 0 for text on the line.
        if (style.Has(VTextStyle::kVerticalPosition))
            styleRun.position = style.fVerticalPosition == VTextStyle::kPositionSuperscript ? 1
                                : style.fVerticalPosition == VTextStyle::kPositionSubscript ? 2
                                                                                            : 0;
        // Works on a copy: the case is changed for display, and the document's own text stays as
        // it was typed.
        std::u16string shown = run.fText;
        // The word start is judged from the text gathered so far, not from the run alone. When a
        // word is split into the runs "hel" and "lo", the second run meets an "l" before it and
        // stays in small letters, giving "Hello".
        if (style.Has(VTextStyle::kTransform) && style.fTransform != VTextStyle::kTransformNone)
            doclayout_Transform(shown, style.fTransform, ioText.IsEmpty() || ioText[ioText.GetLength() - 1] == ' ');
        ioText.AppendUniChars(reinterpret_cast<const UniChar*>(shown.data()), VIndex(shown.size()));
        ioLayout.AddStyleRun(styleRun);
        DocRunShadow shadow;
        // The finite test has to come before the clamp: std::clamp hands a NaN straight through,
        // and a NaN offset never equals itself, so doclayout_DrawText would find no run that
        // matches it.
        if (style.Has(VTextStyle::kShadow) && (style.fShadowColor >> 24) != 0 && std::isfinite(style.fShadowOffset)) {
            shadow.fOn = true;
            shadow.fColor = doclayout_Color(style.fShadowColor);
            shadow.fOffset = std::clamp(style.fShadowOffset, -100.0, 100.0);
        }
        // Pushed for every run, with or without a shadow, in step with AddStyleRun, so entry i
        // belongs to style run i.
        ioShadows.push_back(shadow);
    }
}

// Draws a text with its runs' shadows under it: for each offset met, the
// same layout with the shadowed runs in their shadow's colour (their
// decorations too) and the others not drawn, moved by the offset.
void doclayout_DrawText(VGraphicContext& inContext, const VTextLayout& inLayout, const DocShadows& inShadows,
                        const VPoint& inAt)
{
    // Gathers the distinct offsets, since one pass can draw all the runs that share an offset.
    // Runs with offsets 2, 3 and 2 need two shadow passes. Without shadows the list stays empty
    // and the text is drawn once, plainly.
    std::vector<double> offsets;
    for (const DocRunShadow& shadow : inShadows)
        if (shadow.fOn && std::find(offsets.begin(), offsets.end(), shadow.fOffset) == offsets.end())
            offsets.push_back(shadow.fOffset);
    const std::vector<VTextStyleRun>& runs = inLayout.GetStyleRuns();
    const VColor none(0, 0, 0, 0);
    for (const double offset : offsets) {
        // A copy keeps the text, the fonts and the width, so its lines break where the real ones
        // do and the shadow lies exactly under its letters. The layout's own colour becomes
        // transparent too, which hides text outside the style runs, such as the line breaks
        // between paragraphs.
        VTextLayout shade(inLayout);
        shade.SetColor(none);
        shade.ClearStyleRuns();
        for (size_t i = 0; i < runs.size(); ++i) {
            VTextStyleRun run = runs[i];
            // The offsets were copied from these same entries, so comparing them with == is exact.
            // The size test covers runs that have no entry.
            const bool on = i < inShadows.size() && inShadows[i].fOn && inShadows[i].fOffset == offset;
            const VColor color = on ? inShadows[i].fColor : none;
            // The decorations get the same colour as the letters. Otherwise a run left out of this
            // pass would still show its own coloured underline or strike, moved by the offset.
            run.color = color;
            run.underlineColor = color;
            run.strikeColor = color;
            shade.AddStyleRun(run);
        }
        inContext.DrawTextLayout(shade, {inAt.x + offset, inAt.y + offset});
    }
    // The real text goes last, so that it covers its shadows.
    inContext.DrawTextLayout(inLayout, inAt);
}

// A flow of paragraphs (a cell, a header) as one text layout, each
// paragraph end a line break.
std::unique_ptr<VTextLayout> doclayout_LayOutParagraphs(const std::vector<const VStyledText*>& inTexts, double inWidth,
                                                        DocShadows& outShadows)
{
    auto layout = std::make_unique<VTextLayout>();
    VString text;
    // The appending below only adds entries, so what an earlier use left in the vector has to go
    // first or the indexes would no longer match the runs.
    outShadows.clear();
    for (size_t i = 0; i < inTexts.size(); ++i) {
        // The break stands between paragraphs and not after the last. It takes one unit, which
        // matches the position LayOutBlocks counts for a paragraph's end: with "ab" and "c" the
        // text is "ab\nc", and "c" is at 3 in both counts.
        if (i > 0)
            text.AppendUniChar(UniChar('\n'));
        doclayout_AppendStyled(*layout, text, *inTexts[i], i == 0, outShadows);
    }
    if (std::none_of(outShadows.begin(), outShadows.end(), [](const DocRunShadow& inShadow) { return inShadow.fOn; }))
        outShadows.clear();
    // Set once all paragraphs are joined, since the starts of the style runs count from the
    // beginning of the joined text.
    layout->SetText(text);
    layout->SetMaxWidth(inWidth, true);
    return layout;
}

using DocLayoutBox = VDocParagraphBox;

// The list markers' room left of the text.
constexpr double kDocLayoutListInset = 24;

DocLayoutBox doclayout_Box(const VDocText& inDoc, const VDocParagraph& inPara)
{
    // The four sides of margin, border and padding are indexed left, top, right, bottom. A list
    // item's left padding grows by the marker's room, so its text moves right and its lines get
    // narrower without any special case later on.
    DocLayoutBox box = VDocBox::ResolveParagraph(inDoc, inPara);
    if (box.fListType != 0)
        box.fPadding[0] += kDocLayoutListInset;
    return box;
}

// The marker of a list item: a bullet, or the item's number (1-based) in
// the list's numbering.
VString doclayout_ListMarker(int32_t inType, int32_t inNumber)
{
    // Goes down the table taking the largest value that still fits: 1994 gives m, cm, xc, iv. Zero
    // and negative numbers give an empty string, so the marker is just the full stop. The length
    // limit keeps a huge number from growing a huge marker.
    auto roman = [](int32_t inValue, bool inUpper) {
        static const std::pair<int32_t, const char*> kRoman[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        std::string out;
        for (const auto& [value, text] : kRoman)
            while (inValue >= value && out.size() < 40) {
                out += text;
                inValue -= value;
            }
        if (inUpper)
            for (char& c : out)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    // Counts a to z, then aa, ab and so on. There is no zero digit, hence the minus one in both
    // steps: 27 gives 26 % 26 = 0, an "a", then 26 / 26 = 1, another "a", so "aa". Letters are put
    // in front because the last one is found first.
    auto latin = [](int32_t inValue, char inFirst) {
        std::string out;
        while (inValue > 0 && out.size() < 8) {
            out.insert(out.begin(), char(inFirst + (inValue - 1) % 26));
            inValue = (inValue - 1) / 26;
        }
        return out;
    };
    // Types 1 to 6 are fixed signs that ignore the number. 9 to 13 choose a numbering, and any
    // other type is numbered with plain decimals and a full stop.
    switch (inType) {
        case 1:
            return VString("\u2022");
        case 2:
            return VString("\u25E6");
        case 3:
            return VString("\u25AA");
        case 4:
            return VString("\u25A1");
        case 5:
            return VString("\u25C6");
        case 6:
            return VString("\u2663");
        case 9: {
            std::string text = std::to_string(inNumber);
            // One leading zero for a single digit: 7 gives "07." while 12 gives "12.".
            if (inNumber >= 0 && inNumber < 10)
                text = "0" + text;
            return VString((text + ".").c_str());
        }
        case 10:
            return VString((latin(inNumber, 'a') + ".").c_str());
        case 11:
            return VString((roman(inNumber, false) + ".").c_str());
        case 12:
            return VString((latin(inNumber, 'A') + ".").c_str());
        case 13:
            return VString((roman(inNumber, true) + ".").c_str());
        default:
            return VString((std::to_string(inNumber) + ".").c_str());
    }
}

}   // namespace

// One laid out block: a body paragraph (one layout) or a table row (one a
// cell), with its body range and whether it starts a section.
struct VDocTextLayout::Block {
    // A paragraph has exactly one layout, a row one for each child cell, even for a cell without
    // text. Code elsewhere takes the number of cells of a row from this size.
    std::vector<std::unique_ptr<VTextLayout>> fLayouts;
    std::vector<DocShadows> fShadows;   // each layout's runs' shadows
    std::vector<double> fCellOffsets;   // a row's cells: their text below the cell's top padding
    std::vector<VRect> fBars;           // a paragraph's bar tab stops, from its text's top left
    bool fRow = false;
    // The whole height the block takes in the flow: a paragraph's with its margins, borders and
    // padding, a row's with the cells' padding.
    double fHeight = 0;
    // The block covers the positions from fStart up to but not including fEnd. The paragraph's end
    // has a position of its own, so "abc" starting at 0 has an fEnd of 4, and fEnd - 1 is the last
    // place for a caret.
    int32_t fStart = 0;
    int32_t fEnd = 0;
    int32_t fSection = 1;
    bool fStartsSection = false;
    bool fBreakBefore = false;   // starts a new page of its section
    // Set only together with fBreakBefore; Paginate reads it to tell the two kinds of break apart.
    bool fBreakColumn = false;   // or a new column of its page
    std::vector<int32_t> fCellStarts;   // a row's cells: the body position each starts at
    // A paragraph's box: where its text lies in the block, its marker.
    DocLayoutBox fBox;
    VRefPtr<VPictureData> fBackground;   // the box's background picture, decoded
    double fBoxWidth = 0;                // the border box's width
    // Where the text's top left lies from the block's top left, moved down further when the text
    // is centred or at the bottom of a higher box. Drawing adds these two and hit testing takes
    // them off.
    double fTextX = 0;
    double fTextY = 0;
    std::unique_ptr<VTextLayout> fMarker;
    VRefPtr<VPictureData> fMarkerPicture;   // a list item's bullet picture
};

// A part of a block on a page: from fTop of the block, fHeight high, drawn
// at fY of the page's body.
struct VDocTextLayout::Slice {
    // An index into fBlocks. A block cut at a page's or column's end has several slices with the
    // same index and growing fTop.
    size_t fBlock = 0;
    int32_t fPage = 1;
    double fTop = 0;
    double fHeight = 0;
    // Measured from the top of the page's body, which in page mode lies below the header.
    double fY = 0;
    double fX = 0;   // the column's left, in the page's body
};

VDocTextLayout::VDocTextLayout(VDocText* inDoc) : fDoc(inDoc) {}

// Defined here because Block and Slice are complete types only in this file, and destroying the
// containers that hold them needs their full definition.
VDocTextLayout::~VDocTextLayout() = default;

void VDocTextLayout::SetLayoutPageMode(eLayoutPageMode inMode)
{
    fPageMode = inMode;
    // The setters that change the result of a layout just mark it out of date; the next call of
    // Update does the work, so several settings in a row cost one layout.
    fValid = false;
}

void VDocTextLayout::SetPageSize(double inWidth, double inHeight)
{
    // At least one point each way, so that the sizes derived from it start from something above
    // zero.
    fPageWidth = std::max(inWidth, 1.0);
    fPageHeight = std::max(inHeight, 1.0);
    // From now on the size given here wins over the document's own, which Update and the two
    // getters below would otherwise take.
    fPageSizeSet = true;
    fValid = false;
}

double VDocTextLayout::GetPageWidth() const
{
    double width = 0;
    double height = 0;
    // Asks the document directly instead of reading fPageWidth, so the answer is right even before
    // Update has copied the document's size over.
    return !fPageSizeSet && fDoc && fDoc->GetPageSize(width, height) ? width : fPageWidth;
}

double VDocTextLayout::GetPageHeight() const
{
    double width = 0;
    double height = 0;
    return !fPageSizeSet && fDoc && fDoc->GetPageSize(width, height) ? height : fPageHeight;
}

void VDocTextLayout::SetPageMargins(double inLeft, double inTop, double inRight, double inBottom)
{
    // The order is left, top, right, bottom, the same as in the section margins and the paragraph
    // boxes. A negative margin becomes 0.
    fMargins[0] = std::max(inLeft, 0.0);
    fMargins[1] = std::max(inTop, 0.0);
    fMargins[2] = std::max(inRight, 0.0);
    fMargins[3] = std::max(inBottom, 0.0);
    fValid = false;
}

VRect VDocTextLayout::GetContentRect() const
{
    // Uses the layout's own size and margins, without a section's orientation or margins, which is
    // what the flow and the modes without pages need. Margins that together exceed the page leave
    // a width or height of 1 point.
    return {fMargins[0], fMargins[1], std::max(fPageWidth - fMargins[0] - fMargins[2], 1.0),
            std::max(fPageHeight - fMargins[1] - fMargins[3], 1.0)};
}

void VDocTextLayout::SetDefaultLandscape(bool inLandscape)
{
    fDefaultLandscape = inLandscape;
    fValid = false;
}

int32_t VDocTextLayout::GetPageOrientation(int32_t inSection) const
{
    const int32_t stated = fDoc ? fDoc->GetSectionOrientation(inSection) : -1;
    // A stated orientation of 0 or more wins over the default, so a section can be upright even
    // when the default is landscape. 1 stands for landscape.
    return stated >= 0 ? stated : (fDefaultLandscape ? 1 : 0);
}

void VDocTextLayout::GetSectionPageSize(int32_t inSection, double& outWidth, double& outHeight) const
{
    // Landscape swaps the two sides of the page size: 595 by 842 becomes 842 by 595.
    const bool turned = GetPageOrientation(inSection) == 1;
    outWidth = turned ? fPageHeight : fPageWidth;
    outHeight = turned ? fPageWidth : fPageHeight;
}

VRect VDocTextLayout::GetSectionContentRect(int32_t inSection) const
{
    double width = 0;
    double height = 0;
    // The margins are taken from the turned page, so they stay on the sides they name when a
    // section is landscape.
    GetSectionPageSize(inSection, width, height);
    // The page margins a section states replace the layout's on their sides.
    double margins[4] = {fMargins[0], fMargins[1], fMargins[2], fMargins[3]};
    if (fDoc && fPageMode == kLayoutPageMode_Page) {
        // Those of all sections, then the section's own.
        for (const int32_t section : {0, inSection}) {
            // Section 0 holds what is stated for all sections. It is read first, so the section's
            // own values replace it side by side: with a left margin stated for all and a top
            // margin for section 2, section 2 has both. A side without a unit keeps the value it
            // had.
            VRefPtr<VDocClassStyle> style(
                fDoc->GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_DOCUMENT,
                                                        VDocText::GetClassPageSection(kPageSection_All, section)),
                false);
            VDimensionCSS sides[4];
            if (style && VDocBox::GetSides(*style, kDOC_PROP_PAGE_MARGIN, sides))
                for (size_t i = 0; i < 4; ++i)
                    if (sides[i].GetUnit() != kCSSUNIT_NONE)
                        margins[i] = std::clamp(VDocBox::ToPoints(sides[i]), 0.0, 1e4);
        }
    }
    // The same floor of one point as in GetContentRect, for margins that leave no room on the
    // paper.
    return {margins[0], margins[1], std::max(width - margins[0] - margins[2], 1.0),
            std::max(height - margins[1] - margins[3], 1.0)};
}

VDocTextLayout::Columns VDocTextLayout::GetSectionColumns(int32_t inSection) const
{
    Columns columns;
    const double width = GetSectionContentRect(inSection).width;
    // The full width is filled in before the early return, so outside page mode the callers still
    // get a usable column.
    columns.fWidth = width;
    if (!fDoc || fPageMode != kLayoutPageMode_Page)
        return columns;
    // The styles are merged first and read afterwards, the section's own after the one for all
    // sections, so one read below finds the outcome of both.
    VDocClassStyle merged;
    for (const int32_t section : {0, inSection}) {
        VRefPtr<VDocClassStyle> style(
            fDoc->GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_DOCUMENT,
                                                    VDocText::GetClassPageSection(kPageSection_All, section)),
            false);
        if (style)
            (void)VDocBox::Merge(merged, *style);
    }
    double number = 0;
    // The fraction is cut off by the cast, so 2.7 gives 2 columns, and the count stops at 20.
    if (VDocBox::GetNumber(merged, kDOC_PROP_COLUMN_COUNT, number) && number >= 1)
        columns.fCount = int32_t(std::min(number, 20.0));
    // A gap of one em of the standard text unless stated.
    columns.fGap = 12;
    VDimensionCSS length;
    // The content width is passed along so that a gap given as a percentage has something to refer
    // to.
    if (VDocBox::GetLength(merged, kDOC_PROP_COLUMN_GAP, length) && length.GetUnit() != kCSSUNIT_NONE)
        columns.fGap = std::clamp(VDocBox::ToPoints(length, width), 0.0, 1e4);
    if (VDocBox::GetNumber(merged, kDOC_PROP_COLUMN_RULE_STYLE, number) && number >= 0 && number <= 9)
        columns.fRuleStyle = int32_t(number);
    // The upper bound has to be checked before the cast, as converting a double beyond the range
    // of uint32_t is undefined behaviour.
    if (VDocBox::GetNumber(merged, kDOC_PROP_COLUMN_RULE_COLOR, number) && number >= 0 && number < 4294967296.0)
        columns.fRuleColor = uint32_t(number);
    if (VDocBox::GetLength(merged, kDOC_PROP_COLUMN_RULE_WIDTH, length) && length.GetUnit() != kCSSUNIT_NONE)
        columns.fRuleWidth = std::clamp(VDocBox::ToPoints(length), 0.0, 1e3);
    // Columns never narrower than a point: fewer of them, or no gap.
    while (columns.fCount > 1 && (width - columns.fGap * (columns.fCount - 1)) / columns.fCount < 1)
        --columns.fCount;
    // With one column there is nothing between columns, so the width below becomes the full
    // content width.
    if (columns.fCount == 1)
        columns.fGap = 0;
    // The gaps are taken off before the division: 500 points with three columns and a gap of 20
    // give (500 - 40) / 3, about 153.3 points each.
    columns.fWidth = std::max((width - columns.fGap * (columns.fCount - 1)) / columns.fCount, 1.0);
    return columns;
}

void VDocTextLayout::GetPageSize(int32_t inPage, double& outWidth, double& outHeight)
{
    Update();
    // A page number outside the document is answered with the size of section 1, and so is any
    // page when the layout is not in page mode.
    const int32_t section =
        inPage >= 1 && size_t(inPage) <= fPageSections.size() ? fPageSections[size_t(inPage - 1)] : 1;
    GetSectionPageSize(fPageMode == kLayoutPageMode_Page ? section : 1, outWidth, outHeight);
}

// Leaves the layout valid: the colour is read when drawing and moves nothing. SetShowBackgrounds
// does the same for the same reason.
void VDocTextLayout::SetBackgroundColor(const VColor& inColor) { fBackground = inColor; }

VColor VDocTextLayout::PageBackground() const
{
    // The document's own background, when it states one, over the layout's.
    double number = 0;
    // A background with an alpha of 0 counts as none stated, so the layout's colour shows instead.
    // The range is tested before the cast to keep the conversion defined.
    if (fDoc && VDocBox::GetNumber(*fDoc, kDOC_PROP_BOX_BACKGROUND_COLOR, number) && number >= 0 &&
        number < 4294967296.0 && (uint32_t(number) >> 24) != 0)
        return doclayout_Color(uint32_t(number));
    return fBackground;
}

void VDocTextLayout::SetEvaluator(VRefEvaluator inEvaluator)
{
    fEvaluator = std::move(inEvaluator);
    // The evaluator supplies text for headers and footers, which can change their height and with
    // it the room for the body, so the pages have to be cut again.
    fValid = false;
}

void VDocTextLayout::SetShowHeaders(bool inShow)
{
    fShowHeaders = inShow;
    fValid = false;
}

void VDocTextLayout::SetShowFooters(bool inShow)
{
    fShowFooters = inShow;
    fValid = false;
}

void VDocTextLayout::SetShowBackgrounds(bool inShow) { fShowBackgrounds = inShow; }

void VDocTextLayout::SetComputeExpressions(bool inCompute)
{
    fComputeExpressions = inCompute;
    fValid = false;
}

void VDocTextLayout::Update()
{
    if (!fDoc)
        return;
    // A layout holds until a setter clears fValid or the document's stamp changes, which lets the
    // public queries begin with Update at little cost.
    if (fValid && fStamp == fDoc->GetDocStamp())
        return;
    fStamp = fDoc->GetDocStamp();
    ++fLayoutCount;
    double width = 0;
    double height = 0;
    // Copied into the members because the section methods work from fPageWidth and fPageHeight and
    // do not ask the document.
    if (!fPageSizeSet && fDoc->GetPageSize(width, height)) {
        fPageWidth = width;
        fPageHeight = height;
    }
    // The order is fixed: Paginate needs the blocks' heights, and IndexSlices needs the slices and
    // the page count. fValid is set last, so nothing called from these three may call Update: on a
    // first layout it would start over and never come to an end.
    LayOutBlocks();
    Paginate();
    IndexSlices();
    fValid = true;
}

void VDocTextLayout::LayOutBlocks()
{
    // The slices refer to blocks by index, so after this they mean nothing until Paginate has
    // rebuilt them.
    fBlocks.clear();
    // In page mode each section's blocks take the width of its pages.
    const bool paged = fPageMode == kLayoutPageMode_Page;
    // Outside page mode this width holds for the whole flow, whatever sections follow.
    double width = paged ? GetSectionColumns(1).fWidth : GetSectionContentRect(1).width;
    // The running position in the document. Each paragraph takes its length plus one for its end,
    // in table cells too: "abc" and "de" give blocks from 0 to 4 and from 4 to 7.
    int32_t at = 0;
    int32_t section = 1;
    // The number of the next item of the list going on (0: none).
    int32_t listNumber = 0;
    for (size_t i = 0; i < fDoc->GetChildCount(); ++i) {
        VRefPtr<VDocNode> node(fDoc->RetainChild(int32_t(i)), false);
        if (!node)
            continue;
        if (node->GetType() == kDOC_NODE_TYPE_PARAGRAPH) {
            const auto* para = static_cast<const VDocParagraph*>(node.Get());
            auto block = std::make_unique<Block>();
            // The document's first child never starts a section or a break here, since the first
            // page is begun for it anyway.
            block->fStartsSection = i > 0 && para->StartsSection();
            if (block->fStartsSection) {
                ++section;
                if (paged)
                    width = GetSectionColumns(section).fWidth;
            }
            block->fSection = section;
            block->fBreakBefore = i > 0 && para->GetBreakBefore() != VDocParagraph::kBreakBefore_None;
            block->fBreakColumn = block->fBreakBefore && para->GetBreakBefore() == VDocParagraph::kBreakBefore_Column;
            // Gets the list number by reference and leaves it ready for the next paragraph, so
            // paragraphs have to be laid out in document order.
            LayOutParagraph(*block, *para, width, listNumber);
            block->fStart = at;
            at += para->GetText().GetLength() + 1;
            block->fEnd = at;
            fBlocks.push_back(std::move(block));
            continue;
        }
        // Any other kind of node gets no block and takes no position.
        if (node->GetType() != kDOC_NODE_TYPE_TABLE)
            continue;
        // A table ends a running list; the next automatic item after it starts at 1.
        listNumber = 0;
        for (size_t r = 0; r < node->GetChildCount(); ++r) {
            VRefPtr<VDocNode> row(node->RetainChild(int32_t(r)), false);
            // A row without cells is passed over: it has no height, no positions, and nothing to
            // divide the width by below.
            if (!row || row->GetChildCount() == 0)
                continue;
            auto block = std::make_unique<Block>();
            block->fRow = true;
            block->fSection = section;
            block->fStart = at;
            // The cells share the width equally. Drawing and hit testing work the width out again
            // from the number of layouts, so each cell has to add exactly one layout, also when it
            // has no paragraphs.
            const double cellWidth = width / double(row->GetChildCount());
            for (size_t c = 0; c < row->GetChildCount(); ++c) {
                VRefPtr<VDocNode> cell(row->RetainChild(int32_t(c)), false);
                // Recorded before the cell's paragraphs move the position on, so that a hit in the
                // cell's layout can be turned into a document position by adding this start.
                block->fCellStarts.push_back(at);
                std::vector<const VStyledText*> texts;
                for (size_t p = 0; cell && p < cell->GetChildCount(); ++p) {
                    VRefPtr<VDocNode> para(cell->RetainChild(int32_t(p)), false);
                    if (!para || para->GetType() != kDOC_NODE_TYPE_PARAGRAPH)
                        continue;
                    // The pointers refer to texts inside the document's paragraphs, which the tree
                    // keeps after the local reference is gone. They are used up when this cell is
                    // laid out.
                    texts.push_back(&static_cast<const VDocParagraph*>(para.Get())->GetText());
                    at += texts.back()->GetLength() + 1;
                }
                DocShadows shadows;
                block->fLayouts.push_back(
                    doclayout_LayOutParagraphs(texts, std::max(cellWidth - 2 * kDocLayoutCellPadding, 1.0), shadows));
                block->fShadows.push_back(std::move(shadows));
                // The row is as high as its highest cell. That is known only after all cells are
                // laid out, hence the second loop for the vertical alignment.
                block->fHeight = std::max(block->fHeight, block->fLayouts.back()->GetHeight());
            }
            // A cell's text centred or at the bottom of a row higher than it.
            for (size_t c = 0; c < block->fLayouts.size(); ++c) {
                VRefPtr<VDocNode> cell(row->RetainChild(int32_t(c)), false);
                double align = 0;
                if (cell)
                    if (const auto found = cell->GetProperties().find(kDOC_PROP_VERTICAL_ALIGN);
                        found != cell->GetProperties().end() && !found->second.GetNumbers().empty())
                        align = found->second.GetNumbers().front();
                // The room left beside the highest cell, still without padding. In a row of 40 a
                // text of 16 leaves 24, so it starts 12 lower when centred (3) and 24 lower at the
                // bottom (2).
                const double room = block->fHeight - block->fLayouts[c]->GetHeight();
                block->fCellOffsets.push_back(align == 3 ? room / 2 : align == 2 ? room : 0);
            }
            block->fHeight += 2 * kDocLayoutCellPadding;
            block->fEnd = at;
            fBlocks.push_back(std::move(block));
        }
    }
}

void VDocTextLayout::LayOutParagraph(Block& ioBlock, const VDocParagraph& inPara, double inWidth, int32_t& ioListNumber)
{
    const DocLayoutBox box = doclayout_Box(*fDoc, inPara);
    // A width of its own (the border box's, at least its least width),
    // never wider than the flow.
    double boxWidth = inWidth - box.fMargin[0] - box.fMargin[2];
    if (box.fWidth > 0)
        boxWidth = std::min(boxWidth, std::max(box.fWidth, box.fMinWidth));
    // The lines are broken in what is left inside the borders and padding, at least one point even
    // when these use up the whole box.
    const double textWidth =
        std::max(boxWidth - box.fBorder[0] - box.fPadding[0] - box.fBorder[2] - box.fPadding[2], 1.0);
    DocShadows shadows;
    std::unique_ptr<VTextLayout> layout = doclayout_LayOutParagraphs({&inPara.GetText()}, textWidth, shadows);
    if (box.fIndent != 0)
        layout->SetIndent(box.fIndent);
    if (box.fLineFactor > 0 || box.fLineAbsolute > 0)
        layout->SetLineHeight(box.fLineFactor, box.fLineAbsolute);
    // Tab stops at their distance, of the paragraph's kind; bar stops are
    // left stops with a line drawn at each stop a tab reaches.
    if (box.fTabOffset > 0)
        layout->SetTabWidth(box.fTabOffset, box.fTabType == 1   ? VTextLayout::ETabAlign::kRight
                                            : box.fTabType == 2 ? VTextLayout::ETabAlign::kCenter
                                            : box.fTabType == 3 ? VTextLayout::ETabAlign::kDecimal
                                                                : VTextLayout::ETabAlign::kLeft);
    // Right to left, a paragraph of no alignment of its own starts right.
    if (box.fRightToLeft && !inPara.GetText().GetBaseStyle().Has(VTextStyle::kAlign))
        layout->SetAlignment(AL_RIGHT);
    // A list item: its marker, its number going on from the item before
    // unless it starts again.
    if (box.fListType != 0) {
        // A stated start wins, otherwise the count goes on, and 0 becomes 1. An item starting at 5
        // is followed by 6 and 7. Bullets count as well, and a change of list type alone does not
        // restart the numbers.
        ioListNumber = box.fListStart != kDocListStart_Auto ? box.fListStart : std::max(ioListNumber, 1);
        VRefPtr<VFont> font(doclayout_RetainFont(inPara.GetText().GetBaseStyle()), false);
        ioBlock.fMarker = std::make_unique<VTextLayout>(doclayout_ListMarker(box.fListType, ioListNumber), font.Get());
        // The marker is right aligned in a space 4 points narrower than the inset, so it ends 4
        // points before the text however long the number is.
        ioBlock.fMarker->SetMaxWidth(kDocLayoutListInset - 4, false);
        ioBlock.fMarker->SetAlignment(AL_RIGHT);
        ++ioListNumber;
    } else {
        // A paragraph that is no list item ends the list, so the next automatic item begins at 1
        // again.
        ioListNumber = 0;
    }
    ioBlock.fBox = box;
    // The background and bullet pictures of the document's bytes; one that
    // does not decode shows nothing (the bullet then its marker).
    auto decode = [this](const VString& inID) {
        VRefPtr<VPictureData> picture;
        // Just IDs that refer to bytes kept by the document are decoded; any other source leaves
        // the picture null.
        if (VDocImagePictureDataManager::IsUrlID(inID))
            if (const std::string* bytes = fDoc->GetPictureData(inID))
                if (VPictureData::Create(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), VString(),
                                         picture) != VE_OK)
                    picture = nullptr;
        return picture;
    };
    ioBlock.fBackground = decode(box.fBackgroundImage);
    if (box.fListType != 0)
        ioBlock.fMarkerPicture = decode(box.fListImage);
    // Needs the finished text layout, since a bar stands where its tab has ended up. The caret
    // after the tab, at i + 1, gives that x along with the top and height of its line.
    if (box.fTabOffset > 0 && box.fTabType == 4) {
        const VString& text = layout->GetText();
        for (VIndex i = 0; i < text.GetLength(); ++i)
            if (text[i] == UniChar('\t')) {
                const VRect caret = layout->GetCaretRect(i + 1);
                ioBlock.fBars.push_back({caret.x, caret.y, 0, caret.height});
            }
    }
    // A box higher than its text (its least height) places the text at its
    // top, centred or at its bottom.
    const double textHeight = layout->GetHeight();
    const double contentHeight =
        std::max(textHeight, box.fMinHeight - box.fBorder[1] - box.fPadding[1] - box.fBorder[3] - box.fPadding[3]);
    // The least height counts borders and padding but not margins. With a least height of 100,
    // borders of 1 and padding of 4, the content gets 90; a text of 30 then leaves 60, and a
    // centred text starts 30 lower.
    const double room = contentHeight - textHeight;
    ioBlock.fTextX = box.Inset(0);
    ioBlock.fTextY = box.Inset(1) + (box.fVerticalAlign == 3 ? room / 2 : box.fVerticalAlign == 2 ? room : 0);
    ioBlock.fBoxWidth = boxWidth;
    // Includes the margins, which DrawParagraphBox takes off again to find the border box. Held at
    // 0 so that insets below zero cannot make a block pull the flow backwards.
    ioBlock.fHeight = std::max(box.Inset(1) + contentHeight + box.Inset(3), 0.0);
    ioBlock.fLayouts.push_back(std::move(layout));
    ioBlock.fShadows.push_back(std::move(shadows));
}

void VDocTextLayout::DrawBackgroundPicture(VGraphicContext& inContext, const VPictureData& inPicture,
                                           const VDocParagraphBox& inBox, const VRect& inArea)
{
    // Its own size in points (pixels at 96 dpi), or the size stated (a
    // percentage of the box); placed, then repeated over the box, clipped.
    double size[2] = {inPicture.GetWidth() * 0.75, inPicture.GetHeight() * 0.75};
    // Index 0 is the horizontal and 1 the vertical direction in all the arrays here, so one loop
    // can serve both.
    const double extent[2] = {inArea.width, inArea.height};
    for (size_t i = 0; i < 2; ++i) {
        const VDimensionCSS& stated = inBox.fBackgroundSize[i];
        // The two directions are settled apart: one stated side changes that side alone and does
        // not scale the other with it. A size of auto, of no unit or of zero keeps the picture's
        // own.
        if (stated.GetUnit() != kCSSUNIT_NONE && stated.GetUnit() != kCSSUNIT_AUTO && stated.GetValue() > 0)
            size[i] = VDocBox::ToPoints(stated, extent[i]);
    }
    // Tiles thinner than half a point are not drawn; this also keeps the divisions by the size
    // below away from zero.
    if (size[0] < 0.5 || size[1] < 0.5)
        return;
    double origin[2] = {inArea.x, inArea.y};
    for (size_t i = 0; i < 2; ++i) {
        // 2 puts the picture at the far edge and 3 in the middle; any other value leaves it at the
        // box's left or top.
        if (inBox.fBackgroundPosition[i] == 2)
            origin[i] += extent[i] - size[i];
        else if (inBox.fBackgroundPosition[i] == 3)
            origin[i] += (extent[i] - size[i]) / 2;
    }
    // 0 repeats both ways, 1 only across, 2 only down, and other values show the picture once.
    const bool across = inBox.fBackgroundRepeat == 0 || inBox.fBackgroundRepeat == 1;
    const bool down = inBox.fBackgroundRepeat == 0 || inBox.fBackgroundRepeat == 2;
    // The first tile at or before the box's edge, a bounded count of them.
    if (across)
        origin[0] -= std::ceil((origin[0] - inArea.x) / size[0]) * size[0];
    if (down)
        origin[1] -= std::ceil((origin[1] - inArea.y) / size[1]) * size[1];
    // Counted from the moved origin. In a box 100 wide with tiles of 30, a centred picture starts
    // at 35, steps back two tiles to -25, and then takes ceil(125 / 30) = 5 tiles to reach the
    // right edge.
    const int32_t columns = across ? int32_t(std::min(std::ceil((inArea.GetRight() - origin[0]) / size[0]), 64.0)) : 1;
    const int32_t rows = down ? int32_t(std::min(std::ceil((inArea.GetBottom() - origin[1]) / size[1]), 64.0)) : 1;
    // The clip cuts off the tiles that stick out at the edges, and the restore below takes it away
    // again before the text is drawn.
    inContext.SaveContext();
    inContext.ClipRect(inArea);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
            inPicture.Draw(inContext, {origin[0] + column * size[0], origin[1] + row * size[1], size[0], size[1]},
                           nullptr);
    (void)inContext.RestoreContext();   // balanced with the save above
}

void VDocTextLayout::DrawParagraphBox(VGraphicContext& inContext, const Block& inBlock, const VPoint& inTopLeft,
                                      double inWidth, bool inBackgrounds)
{
    const DocLayoutBox& box = inBlock.fBox;
    // The border box: inside the margins.
    const VRect outer{inTopLeft.x + box.fMargin[0], inTopLeft.y + box.fMargin[1],
                      std::min(inWidth - box.fMargin[0] - box.fMargin[2], inBlock.fBoxWidth),
                      inBlock.fHeight - box.fMargin[1] - box.fMargin[3]};
    // A box whose margins leave nothing has neither background nor border; its text is still drawn
    // by the caller.
    if (outer.width <= 0 || outer.height <= 0)
        return;
    if (inBackgrounds && (box.fBackground >> 24) != 0) {
        // The radius is doubled for the round rectangle calls, which take the width and height of
        // the corner's oval instead of its radius.
        inContext.SetFillColor(doclayout_Color(box.fBackground));
        if (box.fRadius > 0)
            inContext.FillRoundRect(outer, 2 * box.fRadius, 2 * box.fRadius);
        else
            inContext.FillRect(outer);
    }
    // Drawn after the colour so that it lies over it. Its clip is the plain rectangle, also for a
    // box with rounded corners.
    if (inBackgrounds && inBlock.fBackground)
        DrawBackgroundPicture(inContext, *inBlock.fBackground, box, outer);
    if (box.fBorder[0] <= 0 && box.fBorder[1] <= 0 && box.fBorder[2] <= 0 && box.fBorder[3] <= 0)
        return;
    // A rounded frame is one stroke, so it needs the same width, style and colour on all four
    // sides. As soon as one side differs, the sides are drawn as four straight lines.
    const bool uniform = box.fBorder[0] == box.fBorder[1] && box.fBorder[1] == box.fBorder[2] &&
                         box.fBorder[2] == box.fBorder[3] && box.fBorderStyle[0] == box.fBorderStyle[1] &&
                         box.fBorderStyle[1] == box.fBorderStyle[2] && box.fBorderStyle[2] == box.fBorderStyle[3] &&
                         box.fBorderColor[0] == box.fBorderColor[1] && box.fBorderColor[1] == box.fBorderColor[2] &&
                         box.fBorderColor[2] == box.fBorderColor[3];
    // Sets up the pen for one side. The dashes grow with the line: a dotted side of width 2 has 2
    // on and 2 off, a dashed one 6 on and 4 off. The default case clears the pattern, because a
    // dashed side before it would still be in force.
    auto stroke = [&inContext](size_t inSide, const DocLayoutBox& inBox) {
        inContext.SetLineColor(doclayout_Color(inBox.fBorderColor[inSide]));
        inContext.SetLineWidth(inBox.fBorder[inSide]);
        const double width = inBox.fBorder[inSide];
        switch (inBox.fBorderStyle[inSide]) {
            case kDocBorder_Dotted:
                inContext.SetLineDashPattern(0, {width, width});
                break;
            case kDocBorder_Dashed:
                inContext.SetLineDashPattern(0, {3 * width, 2 * width});
                break;
            default:
                inContext.SetLineDashPattern(0, {});
                break;
        }
    };
    if (uniform && box.fBorder[0] > 0 && box.fRadius > 0) {
        // A line is drawn centred on its path, so the path moves in by half the width to keep the
        // whole border inside the box. The straight sides below do the same.
        const double half = box.fBorder[0] / 2;
        stroke(0, box);
        inContext.FrameRoundRect({outer.x + half, outer.y + half, outer.width - 2 * half, outer.height - 2 * half},
                                 2 * box.fRadius, 2 * box.fRadius);
        inContext.SetLineDashPattern(0, {});
        return;
    }
    for (size_t side = 0; side < 4; ++side) {
        const double width = box.fBorder[side];
        if (width <= 0)
            continue;
        stroke(side, box);
        const double half = width / 2;
        switch (side) {
            case 0:
                inContext.DrawLine({outer.x + half, outer.y}, {outer.x + half, outer.GetBottom()});
                break;
            case 1:
                inContext.DrawLine({outer.x, outer.y + half}, {outer.GetRight(), outer.y + half});
                break;
            case 2:
                inContext.DrawLine({outer.GetRight() - half, outer.y}, {outer.GetRight() - half, outer.GetBottom()});
                break;
            default:
                inContext.DrawLine({outer.x, outer.GetBottom() - half}, {outer.GetRight(), outer.GetBottom() - half});
                break;
        }
    }
    // The caller goes on to draw the tab bars in the same context, and they would come out dashed
    // without this.
    inContext.SetLineDashPattern(0, {});
}

VDocContainer* VDocTextLayout::RetainPageFlow(int32_t inPage, bool inHeader)
{
    if (!(inHeader ? fShowHeaders : fShowFooters))
        return nullptr;
    ePageSection kind = kPageSection_All;
    // The kind says whether the page takes the header or footer of a first, left or right page.
    const int32_t section = GetPageSection(inPage, kind);
    VDocContainer* flow =
        inHeader ? fDoc->RetainHeader(section, kind, false) : fDoc->RetainFooter(section, kind, false);
    // When the section has nothing for that special kind, its header or footer for all pages is
    // used. It does not look into other sections. The result is a retained reference, or null,
    // which the callers put in a VRefPtr.
    if (flow == nullptr && kind != kPageSection_All)
        flow = inHeader ? fDoc->RetainHeader(section, kPageSection_All, false)
                        : fDoc->RetainFooter(section, kPageSection_All, false);
    return flow;
}

std::unique_ptr<VTextLayout> VDocTextLayout::LayOutPageFlow(int32_t inPage, bool inHeader,
                                                            std::vector<VDocRunShadow>* outShadows)
{
    VRefPtr<VDocContainer> flow(RetainPageFlow(inPage, inHeader), false);
    if (!flow)
        return nullptr;
    // While Paginate runs this is the count reached so far, good enough to measure the height.
    // Drawing lays the flow out anew and then gets the final count.
    const int32_t count = fPageCount;
    fCurrentPage = inPage;
    const VRefEvaluator numbers = [this, inPage, count](const VString& inSource, VString& outValue) {
        // The name is compared without spaces and in small letters, and without the variables'
        // prefix, so "Page Number" and "$DC_PageNumber" both come down to "pagenumber". Names
        // other than the two page numbers go to the evaluator set from outside, if there is one.
        const std::string source = inSource.ToStdString();
        std::string name;
        for (char c : source) {
            if (c != ' ')
                name += char(std::tolower(static_cast<unsigned char>(c)));
        }
        // The page's numbers, by name or as the document's variables.
        if (name.rfind("$dc_", 0) == 0)
            name.erase(0, 4);
        if (name == "pagenumber" || name == "pagecount") {
            outValue = VString();
            outValue.AppendLong(name == "pagenumber" ? inPage : count);
            return true;
        }
        return fEvaluator ? fEvaluator(inSource, outValue) : false;
    };
    std::vector<VStyledText> texts;
    for (const VDocFlow::ParaAt& at : flow->GetParagraphs()) {
        // A copy, because ComputeExpressions changes the text it is called on; the document's
        // paragraph must stay the same for the next page, which has another number.
        VStyledText text = at.fParagraph->GetText();
        if (fComputeExpressions)
            (void)text.ComputeExpressions(0, text.GetLength(), numbers);
        texts.push_back(std::move(text));
    }
    // Filled in a second loop, after the last push_back: a growing vector moves its elements, and
    // pointers taken earlier would be left dangling.
    std::vector<const VStyledText*> pointers;
    for (const VStyledText& text : texts)
        pointers.push_back(&text);
    ePageSection kind = kPageSection_All;
    DocShadows shadows;
    std::unique_ptr<VTextLayout> layout =
        doclayout_LayOutParagraphs(pointers, GetSectionContentRect(GetPageSection(inPage, kind)).width, shadows);
    if (outShadows != nullptr)
        *outShadows = std::move(shadows);
    return layout;
}

VDocTextLayout::sPageFlowPosition VDocTextLayout::GetPageFlowPosition(const VDocContainer* inFlow, int32_t inStart,
                                                                      int32_t inEnd)
{
    Update();
    sPageFlowPosition position;
    if (inFlow == nullptr || fPageMode != kLayoutPageMode_Page)
        return position;
    // The flow's class tells which of the two it is; a flow that is neither leaves the position
    // empty, with page 0.
    const bool header = VDocText::IsClassPageHeader(inFlow->GetClass());
    if (!header && !VDocText::IsClassPageFooter(inFlow->GetClass()))
        return position;
    // Finds the first page that shows this very flow. The temporary VRefPtr releases its reference
    // at once, as just the pointer is compared. With headers or footers switched off no page
    // matches, since RetainPageFlow then returns null.
    for (int32_t page = 1; page <= fPageCount && position.fPage == 0; ++page) {
        if (VRefPtr<VDocContainer>(RetainPageFlow(page, header), false).Get() == inFlow)
            position.fPage = page;
    }
    if (position.fPage == 0)
        return position;
    const std::unique_ptr<VTextLayout> layout = LayOutPageFlow(position.fPage, header);
    if (!layout)
        return position;
    // The length of the text as shown, with its expressions worked out, which can differ from the
    // flow's own. Both ends are therefore clamped into it, and the end never lies before the
    // start.
    const int32_t length = int32_t(layout->GetText().GetLength());
    const VIndex from = VIndex(std::clamp(inStart, 0, length));
    const VIndex to = VIndex(std::clamp(inEnd, int32_t(from), length));
    VIndex lineStart = 0;
    // Line and position are reported from 1, while the layout counts both from 0.
    position.fLine = layout->GetLineOfIndex(from, &lineStart) + 1;
    position.fPosition = int32_t(from - lineStart) + 1;
    // The header stands at the top of the content, the footer at its
    // bottom.
    ePageSection kind = kPageSection_All;
    const VRect content = GetSectionContentRect(GetPageSection(position.fPage, kind));
    const VPoint origin{content.x, header ? content.y : content.GetBottom() - layout->GetHeight()};
    const VRect first = layout->GetCaretRect(from);
    const VRect last = layout->GetCaretRect(to);
    VRect rect{first.x, first.y, 0, first.height};
    if (from != to) {
        // On one line the rectangle runs from caret to caret. Over several lines it takes the
        // whole width of the text, from the top of the first line to the bottom of the last.
        if (layout->GetLineOfIndex(from) == layout->GetLineOfIndex(to)) {
            rect.width = std::max(last.x - first.x, 0.0);
        } else {
            const VRect bounds = layout->GetBounds();
            rect.x = std::min(bounds.x, first.x);
            rect.width = std::max(bounds.GetRight(), last.x) - rect.x;
            rect.height = last.y + last.height - first.y;
        }
    }
    position.fRect = {origin.x + rect.x, origin.y + rect.y, rect.width, rect.height};
    return position;
}

int32_t VDocTextLayout::GetPageSection(int32_t inPage, ePageSection& outKind)
{
    outKind = kPageSection_All;
    // A page that is not known, and any page outside page mode, is put in section 1 with the
    // general kind.
    if (inPage < 1 || size_t(inPage) > fPageSections.size())
        return 1;
    const int32_t section = fPageSections[size_t(inPage - 1)];
    auto has = [this, section](ePageSection inKind) {
        return VRefPtr<VDocClassStyle>(fDoc->RetainSection(section, inKind, false), false).Get() != nullptr;
    };
    // A first page is special only if the section has a style for first pages. Otherwise a style
    // for left pages decides for both sides: even pages become left and odd ones right, so page 3
    // is a right page. Without either, the kind stays the general one.
    if (fPageStartsSection[size_t(inPage - 1)] && has(kPageSection_First))
        outKind = kPageSection_First;
    else if (has(kPageSection_Left))
        outKind = inPage % 2 == 0 ? kPageSection_Left : kPageSection_Right;
    return section;
}

void VDocTextLayout::Paginate()
{
    fSlices.clear();
    fHeaderHeights.clear();
    fFooterHeights.clear();
    fPageSections.clear();
    fPageStartsSection.clear();
    fBodyOrigins.clear();
    fPageColumns.clear();
    fFlowHeight = 0;
    // The height of the flow without page ends, worked out in every mode.
    for (const auto& block : fBlocks)
        fFlowHeight += block->fHeight;
    fPageCount = 1;
    if (fPageMode != kLayoutPageMode_Page) {
        // Without pages each block is one whole slice on page 1, stacked under the one before,
        // with its x left at 0.
        double y = 0;
        for (size_t i = 0; i < fBlocks.size(); ++i) {
            fSlices.push_back({i, 1, 0, fBlocks[i]->fHeight, y});
            y += fBlocks[i]->fHeight;
        }
        return;
    }
    int32_t page = 0;
    double y = 0;
    double room = 0;
    // The column being filled on the page, and the page's section's
    // columns.
    int32_t column = 0;
    Columns columns;
    // A new page of a section: its header and footer take their room from
    // the body (measured before the page count is known: the numbers do not
    // change the height of a line).
    auto beginPage = [&](int32_t inSection, bool inStartsSection) {
        // The page's section and start flag have to be stored before the header and footer are
        // laid out, because LayOutPageFlow finds them through GetPageSection. The six vectors each
        // get one entry a page and stay the same length.
        fPageCount = ++page;
        fPageSections.push_back(inSection);
        fPageStartsSection.push_back(inStartsSection);
        std::unique_ptr<VTextLayout> header = LayOutPageFlow(page, true);
        std::unique_ptr<VTextLayout> footer = LayOutPageFlow(page, false);
        fHeaderHeights.push_back(header ? header->GetHeight() : 0);
        fFooterHeights.push_back(footer ? footer->GetHeight() : 0);
        const VRect content = GetSectionContentRect(inSection);
        // The body starts under the header; drawing and hit testing take the same origin from
        // here.
        fBodyOrigins.push_back({content.x, content.y + fHeaderHeights.back()});
        // At least one point, so the loop below still moves forward when header and footer fill
        // the page.
        room = std::max(content.height - fHeaderHeights.back() - fFooterHeights.back(), 1.0);
        y = 0;
        column = 0;
        columns = GetSectionColumns(inSection);
        fPageColumns.push_back(1);
    };
    // The next column of the page, or a new page after its last.
    auto nextColumn = [&](int32_t inSection) {
        // After the last column the next page begins, in the same section and not as its first
        // page. With one column this happens each time.
        if (column + 1 >= columns.fCount) {
            beginPage(inSection, false);
            return;
        }
        ++column;
        // Remembers how many columns the page has used, so that DrawPage draws rules between those
        // alone.
        fPageColumns.back() = column + 1;
        y = 0;
    };
    // For columns 153 wide with a gap of 20, the third one (column 2) starts at 346.
    auto columnX = [&]() { return double(column) * (columns.fWidth + columns.fGap); };
    auto dropPage = [&]() {
        // Takes the last entry off every vector that beginPage filled. fPageCount is left alone,
        // because a beginPage follows straight away and sets it again.
        --page;
        fPageSections.pop_back();
        fPageStartsSection.pop_back();
        fHeaderHeights.pop_back();
        fFooterHeights.pop_back();
        fBodyOrigins.pop_back();
        fPageColumns.pop_back();
    };
    // An empty document still has this one page, in section 1.
    beginPage(fBlocks.empty() ? 1 : fBlocks.front()->fSection, true);
    for (size_t i = 0; i < fBlocks.size(); ++i) {
        const Block& block = *fBlocks[i];
        if (block.fStartsSection) {
            // A section starts a page: the page begun already is its own
            // when nothing is on it yet.
            if (y == 0)
                dropPage();
            beginPage(block.fSection, true);
        } else if (block.fBreakBefore && y > 0) {
            // A column break goes on in the next column, a page break on
            // the next page.
            if (block.fBreakColumn)
                nextColumn(block.fSection);
            else
                beginPage(block.fSection, false);
        }
        // A paragraph that avoids a break inside starts a page when it
        // does not fit on this one but would on an empty one.
        if (!block.fRow && block.fBox.fAvoidBreakInside && y > 0 && block.fHeight > room - y && block.fHeight <= room)
            nextColumn(block.fSection);
        // How much of the block has been placed already. A block without height skips the loop and
        // gets no slice.
        double top = 0;
        while (top < block.fHeight) {
            const double left = block.fHeight - top;
            // The rest of the block fits here, so it is placed whole and the next block goes on
            // below it.
            if (left <= room - y) {
                fSlices.push_back({i, page, top, left, y, columnX()});
                y += left;
                break;
            }
            // A paragraph goes on between its lines; a row, or a paragraph
            // whose next line does not fit, starts the next page (a block
            // higher than an empty page is cut at the page's end).
            double part = 0;
            if (!block.fRow) {
                const VTextLayout& text = *block.fLayouts.front();
                // The end of the column in the text's own measure. With 700 of room, 650 used and
                // the text 10 below the block's top, it is 40; lines of 14 then give a cut of 28
                // and a part of 38.
                const double limit = top + room - y - block.fTextY;
                double cut = text.GetHeightOfLinesWithin(limit);
                if (block.fBox.fWidowsOrphans) {
                    // Two lines at least on each side of the page's end: one
                    // more goes on, or the paragraph starts the next page.
                    const int32_t total = text.GetLineCount();
                    // Lines already placed on earlier pages. The small addition keeps a line that
                    // ends exactly at the cut from being missed through rounding.
                    const int32_t before = text.GetLineCountWithin(top - block.fTextY + 0.001);
                    int32_t fit = text.GetLineCountWithin(limit) - before;
                    // One line left alone for the next page takes another with it: of 10 lines
                    // with 9 fitting, 8 stay and 2 go on. The slightly lowered limit makes the
                    // last fitting line fall out of the cut.
                    if (fit > 0 && total - before - fit == 1) {
                        cut = text.GetHeightOfLinesWithin(cut - 0.01);
                        --fit;
                    }
                    // Fewer than two lines at the foot of the page: a cut of -fTextY makes the
                    // part below come to 0, so the whole paragraph moves on. This needs y above 0,
                    // because on an empty page moving on would gain nothing and repeat for ever.
                    if (top == 0 && y > 0 && total >= 2 && fit < 2)
                        cut = -block.fTextY;
                }
                // From the text's measure back to the block's: the space above the text belongs to
                // the first slice, and what earlier slices took is subtracted.
                part = block.fTextY + cut - top;
            }
            // Ensures that the loop ends. When nothing fits even at the top of a column, the block
            // is cut at its end, through a line or a row if need be; room is at least 1, so top
            // always grows.
            if (part <= 0 && y == 0)
                part = room;
            if (part > 0) {
                fSlices.push_back({i, page, top, part, y, columnX()});
                top += part;
            }
            // Reached when some of the block is left over, or all of it; the next turn starts with
            // y at 0.
            nextColumn(block.fSection);
        }
    }
}

int32_t VDocTextLayout::GetPageCount()
{
    Update();
    return fPageCount;
}

double VDocTextLayout::GetPagedHeight()
{
    Update();
    // Without pages the height is that of the flow alone, with no margins. In page mode the pages
    // are added up one by one, since a landscape section has pages of another height.
    if (fPageMode != kLayoutPageMode_Page)
        return fFlowHeight;
    double height = 0;
    for (const int32_t section : fPageSections) {
        double pageWidth = 0;
        double pageHeight = 0;
        GetSectionPageSize(section, pageWidth, pageHeight);
        height += pageHeight;
    }
    return height;
}

void VDocTextLayout::IndexSlices()
{
    // Slices come in block order, their pages never going back.
    fBlockFirstSlice.assign(fBlocks.size() + 1, fSlices.size());
    // One entry more than there are pages, all set to the end of the slices. The extra one closes
    // the last page, so a page's slices run from its own entry to the next.
    fPageFirstSlice.assign(size_t(std::max(fPageCount, 1)) + 1, fSlices.size());
    // Going backwards, the lowest index is written last, which leaves the first slice of each
    // block and page.
    for (size_t i = fSlices.size(); i-- > 0;) {
        fBlockFirstSlice[fSlices[i].fBlock] = i;
        if (fSlices[i].fPage >= 1 && size_t(fSlices[i].fPage) < fPageFirstSlice.size())
            fPageFirstSlice[size_t(fSlices[i].fPage - 1)] = i;
    }
    // A block or page without slices starts where the next one does.
    for (size_t i = fBlockFirstSlice.size() - 1; i-- > 0;)
        fBlockFirstSlice[i] = std::min(fBlockFirstSlice[i], fBlockFirstSlice[i + 1]);
    // Also done from the back, so an empty page takes over a value already settled. With 9 slices
    // and entries 0, 9, 5, 9 for three pages, the second becomes 5, and its range from 5 to 5 is
    // empty.
    for (size_t i = fPageFirstSlice.size() - 1; i-- > 0;)
        fPageFirstSlice[i] = std::min(fPageFirstSlice[i], fPageFirstSlice[i + 1]);
}

size_t VDocTextLayout::PageSliceEnd(int32_t inPage) const
{
    // For a page out of range this and PageSliceBegin both answer with the number of slices, so a
    // loop between the two runs zero times.
    return inPage >= 1 && size_t(inPage) < fPageFirstSlice.size() ? fPageFirstSlice[size_t(inPage)] : fSlices.size();
}

size_t VDocTextLayout::PageSliceBegin(int32_t inPage) const
{
    return inPage >= 1 && size_t(inPage) <= fPageFirstSlice.size() ? fPageFirstSlice[size_t(inPage - 1)]
                                                                   : fSlices.size();
}

int32_t VDocTextLayout::GetPageIndexAt(int32_t inPos)
{
    Update();
    // The slices before the block of the position end before it.
    const size_t firstSlice = fBlocks.empty() ? fSlices.size() : fBlockFirstSlice[BlockIndexAt(inPos)];
    for (size_t s = firstSlice; s < fSlices.size(); ++s) {
        const Slice& slice = fSlices[s];
        const Block& block = *fBlocks[slice.fBlock];
        if (inPos < block.fEnd && slice.fHeight > 0) {
            // A row, or the slice with the block's end, settles it: a position further up would
            // have been found in an earlier slice.
            if (block.fRow || slice.fTop + slice.fHeight >= block.fHeight)
                return slice.fPage;
            // Within a paragraph cut between pages: the line of the position.
            const VRect caret = block.fLayouts.front()->GetCaretRect(VIndex(std::max(inPos - block.fStart, 0)));
            // Compares the top of the position's line with the end of the slice. If the line
            // starts below it, the line is on a later page and the search goes on.
            if (block.fTextY + caret.y < slice.fTop + slice.fHeight)
                return slice.fPage;
        }
    }
    // A position past the last block ends up on the last page.
    return fPageCount;
}

size_t VDocTextLayout::BlockIndexAt(int32_t inPos) const
{
    // Blocks follow one another in positions.
    const auto it =
        std::upper_bound(fBlocks.begin(), fBlocks.end(), inPos,
                         [](int32_t inAt, const std::unique_ptr<Block>& inBlock) { return inAt < inBlock->fEnd; });
    if (it == fBlocks.end())
        return fBlocks.empty() ? 0 : fBlocks.size() - 1;
    return size_t(it - fBlocks.begin());
}

VRect VDocTextLayout::BlockRangeRect(const Block& inBlock, int32_t inStart, int32_t inEnd) const
{
    const double width = inBlock.fLayouts.empty() ? 0 : inBlock.fLayouts.front()->GetBounds().GetRight();
    // For a row the rectangle stands for the row as a whole; it does not tell the cells apart.
    if (inBlock.fRow || inBlock.fLayouts.empty())
        return {0, 0, std::max(width, 1.0), inBlock.fHeight};
    const VTextLayout& layout = *inBlock.fLayouts.front();
    const int32_t length = int32_t(layout.GetText().GetLength());
    // From document positions to indexes in the text, held within it, with the end never before
    // the start.
    const VIndex from = VIndex(std::clamp(inStart - inBlock.fStart, 0, length));
    const VIndex to = VIndex(std::clamp(inEnd - inBlock.fStart, int32_t(from), length));
    VRect first = layout.GetCaretRect(from);
    VRect last = layout.GetCaretRect(to);
    // In the block: the text inside its box.
    first.x += inBlock.fTextX;
    first.y += inBlock.fTextY;
    last.x += inBlock.fTextX;
    last.y += inBlock.fTextY;
    const double top = first.y;
    const double bottom = last.y + last.height;
    // An empty range is a caret: no width, but the height of its line.
    if (from == to)
        return {first.x, top, 0, first.height};
    // One line: between the two carets; more: the lines' whole width.
    if (layout.GetLineOfIndex(from) == layout.GetLineOfIndex(to))
        return {first.x, top, std::max(last.x - first.x, 0.0), bottom - top};
    VRect bounds = layout.GetBounds();
    bounds.x += inBlock.fTextX;
    const double left = std::min(bounds.x, first.x);
    return {left, top, std::max(bounds.GetRight(), last.x) - left, bottom - top};
}

VPoint VDocTextLayout::BodyOrigin(int32_t inPage)
{
    // Begins below the page's header. In the other modes it is simply the corner inside the
    // margins.
    if (fPageMode == kLayoutPageMode_Page && inPage >= 1 && size_t(inPage) <= fBodyOrigins.size())
        return fBodyOrigins[size_t(inPage - 1)];
    const VRect content = GetContentRect();
    return {content.x, content.y};
}

VDocTextLayout::sCharPosition VDocTextLayout::GetPositionFromCharPos(int32_t inPos)
{
    Update();
    sCharPosition position;
    if (fBlocks.empty())
        return position;
    position.fPage = GetPageIndexAt(inPos);
    const size_t index = BlockIndexAt(inPos);
    const Block& block = *fBlocks[index];
    position.fSection = block.fSection;
    // The lines of the page before the block's slice, then the position's
    // line within the block.
    int32_t line = 0;
    for (size_t s = PageSliceBegin(position.fPage); s < PageSliceEnd(position.fPage); ++s) {
        const Slice& slice = fSlices[s];
        if (slice.fPage != position.fPage || slice.fHeight <= 0)
            continue;
        const Block& other = *fBlocks[slice.fBlock];
        const VTextLayout* layout = other.fRow ? nullptr : other.fLayouts.front().get();
        // Lines of a cut paragraph that earlier pages have shown; they do not count on this page.
        const int32_t linesBefore =
            layout == nullptr ? 0 : layout->GetLineCountWithin(slice.fTop - other.fTextY + 0.001);
        if (slice.fBlock == index) {
            if (layout == nullptr)
                break;
            VIndex lineStart = 0;
            const int32_t blockLine = layout->GetLineOfIndex(VIndex(std::max(inPos - block.fStart, 0)), &lineStart);
            line += blockLine - linesBefore;
            position.fPosition = inPos - block.fStart - int32_t(lineStart) + 1;
            break;
        }
        // A block above the position's own adds the lines this page shows of it; a table row
        // counts as one line.
        line += layout == nullptr
                    ? 1
                    : layout->GetLineCountWithin(slice.fTop + slice.fHeight - other.fTextY + 0.001) - linesBefore;
    }
    // Lines and positions start at 1. For a position in a table row no column is worked out, so it
    // is reported as 1.
    position.fLine = std::max(line, 0) + 1;
    position.fPosition = std::max(position.fPosition, 1);
    return position;
}

VRect VDocTextLayout::GetRangeRectOnPage(int32_t inStart, int32_t inEnd, int32_t inPage)
{
    Update();
    VRect united;
    bool any = false;
    const VPoint origin = BodyOrigin(inPage);
    for (size_t s = PageSliceBegin(inPage); s < PageSliceEnd(inPage); ++s) {
        const Slice& slice = fSlices[s];
        // Slices without height are passed over for a range but not for a caret.
        if (slice.fPage != inPage || (slice.fHeight <= 0 && inStart != inEnd))
            continue;
        const Block& block = *fBlocks[slice.fBlock];
        // A caret belongs to the block that holds its position. A range needs a real overlap, so
        // one that just touches the block's start or end does not meet it.
        const bool meets = inStart == inEnd ? (inStart >= block.fStart && inStart < block.fEnd)
                                            : (inStart < block.fEnd && inEnd > block.fStart);
        if (!meets)
            continue;
        // The range is cut to this block; fEnd - 1 is the place of the paragraph's end, the last
        // one a caret can take.
        VRect rect = BlockRangeRect(block, std::max(inStart, block.fStart), std::min(inEnd, block.fEnd - 1));
        // Only what the slice shows of the block.
        const double top = std::max(rect.y, slice.fTop);
        const double bottom = std::min(rect.y + rect.height, slice.fTop + slice.fHeight);
        // A part lying wholly in other slices of the block is dropped, and so is one that merely
        // touches the slice's edge, unless the rectangle had no height to begin with.
        if (bottom < top || (bottom == top && rect.height > 0))
            continue;
        // From the block to the page: with a slice that starts 100 down its block and stands at
        // the top of the body, a line at 110 comes out 10 below the body's top.
        rect = {origin.x + slice.fX + rect.x, origin.y + slice.fY + (top - slice.fTop), rect.width, bottom - top};
        if (!any) {
            united = rect;
            any = true;
            continue;
        }
        // Widens the result to hold both. The flag is needed because a rectangle of zeros could
        // not be told from a first result. When nothing is met, that empty rectangle is returned.
        const double left = std::min(united.x, rect.x);
        const double right = std::max(united.GetRight(), rect.GetRight());
        const double uTop = std::min(united.y, rect.y);
        const double uBottom = std::max(united.y + united.height, rect.y + rect.height);
        united = {left, uTop, right - left, uBottom - uTop};
    }
    return united;
}

std::vector<VRect> VDocTextLayout::GetRangeLineRectsOnPage(int32_t inStart, int32_t inEnd, int32_t inPage)
{
    std::vector<VRect> rects;
    if (inStart >= inEnd) {
        // An empty or reversed range is treated as a caret at its start, giving one rectangle of
        // no width, or none when the page does not show it.
        const VRect caret = GetRangeRectOnPage(inStart, inStart, inPage);
        if (caret.height > 0)
            rects.push_back(caret);
        return rects;
    }
    Update();
    const VPoint origin = BodyOrigin(inPage);
    for (size_t s = PageSliceBegin(inPage); s < PageSliceEnd(inPage); ++s) {
        const Slice& slice = fSlices[s];
        if (slice.fPage != inPage || slice.fHeight <= 0)
            continue;
        const Block& block = *fBlocks[slice.fBlock];
        if (!(inStart < block.fEnd && inEnd > block.fStart))
            continue;
        // Cut to the block as in GetRangeRectOnPage, the paragraph's end being the last place.
        const int32_t from = std::max(inStart, block.fStart), to = std::min(inEnd, block.fEnd - 1);
        // The lines of the range in the block, from the block's top left.
        std::vector<VRect> lines;
        if (block.fRow || block.fLayouts.empty()) {
            // A row is marked as a whole, even if the range covers only some of its cells.
            lines.push_back(BlockRangeRect(block, from, to));
        } else {
            const VTextLayout& layout = *block.fLayouts.front();
            const int32_t length = int32_t(layout.GetText().GetLength());
            const VRect bounds = layout.GetBounds();
            VIndex at = VIndex(std::clamp(from - block.fStart, 0, length));
            const VIndex last = VIndex(std::clamp(to - block.fStart, int32_t(at), length));
            // The paragraph's end is selected too: its line shows a little
            // beyond its last character.
            const bool throughEnd = inEnd >= block.fEnd;
            while (true) {
                const int32_t line = layout.GetLineOfIndex(at);
                // The first unit of the next line, found by halves (lines
                // only grow with the index).
                VIndex low = at, high = VIndex(length) + 1;
                // low stays on the line and high stays beyond it, until they are neighbours. high
                // starts one past the text's length, but middle is always below high, so no index
                // outside the text is asked for. On the last line high remains at length + 1.
                while (high - low > 1) {
                    const VIndex middle = low + (high - low) / 2;
                    if (layout.GetLineOfIndex(middle) == line)
                        low = middle;
                    else
                        high = middle;
                }
                // The range reaches at least the start of the next line, so this one is marked to
                // its right edge and the loop goes round again.
                const bool lineGoesOn = high <= last && high <= VIndex(length);
                const VRect first = layout.GetCaretRect(at);
                // A line marked to its end is at least 4 points wide, so that an empty paragraph
                // inside a selection can be seen. Otherwise the mark ends at the caret of the
                // range's last place.
                double right = lineGoesOn || (throughEnd && high > VIndex(length))
                                   ? std::max(bounds.GetRight(), first.x + 4)
                                   : layout.GetCaretRect(last).x;
                right = std::max(right, first.x);
                lines.push_back({first.x + block.fTextX, first.y + block.fTextY, right - first.x, first.height});
                if (!lineGoesOn)
                    break;
                // high lies beyond at, so each turn moves forward and the loop ends.
                at = high;
            }
        }
        // The lines were found for the whole block; those on other pages fall outside this slice
        // and are dropped, as are rectangles without width, such as when the range ends at the
        // very start of a line.
        for (VRect rect : lines) {
            const double top = std::max(rect.y, slice.fTop);
            const double bottom = std::min(rect.y + rect.height, slice.fTop + slice.fHeight);
            if (bottom <= top || rect.width <= 0)
                continue;
            rects.push_back(
                {origin.x + slice.fX + rect.x, origin.y + slice.fY + (top - slice.fTop), rect.width, bottom - top});
        }
    }
    return rects;
}

double VDocTextLayout::GetRangeFlowHeight(int32_t inStart, int32_t inEnd)
{
    Update();
    if (fBlocks.empty())
        return 0;
    // Adds up the blocks above as if there were no page ends, so the result is the same in every
    // mode.
    const auto flowTop = [this](size_t inIndex) {
        double y = 0;
        for (size_t i = 0; i < inIndex; ++i)
            y += fBlocks[i]->fHeight;
        return y;
    };
    const size_t first = BlockIndexAt(inStart);
    // Looks at the last position inside the range, so a range ending where a block begins does not
    // take that block in. An empty range uses its start for both ends.
    const size_t last = BlockIndexAt(std::max(inEnd - 1, inStart));
    const VRect top = BlockRangeRect(*fBlocks[first], inStart, inStart);
    const VRect bottom = BlockRangeRect(*fBlocks[last], std::min(inEnd, fBlocks[last]->fEnd - 1),
                                        std::min(inEnd, fBlocks[last]->fEnd - 1));
    // From the top of the first line to the bottom of the last, with whatever margins and padding
    // lie between. Two plain paragraphs of 14 points give 28.
    return std::max(flowTop(last) + bottom.y + bottom.height - (flowTop(first) + top.y), 0.0);
}

void VDocTextLayout::GetPageRangeFromCharRange(int32_t inStart, int32_t inEnd, int32_t& outFirst, int32_t& outLast)
{
    const int32_t length = fDoc ? fDoc->GetLength() : 0;
    // A negative end, or one past the document, means the document's end.
    if (inEnd < 0 || inEnd > length)
        inEnd = length;
    outFirst = GetPageIndexAt(inStart);
    // Asks for the last position within the range, so a range that ends exactly where a page
    // begins does not count that page.
    outLast = GetPageIndexAt(std::max(inEnd - 1, inStart));
}

VString VDocTextLayout::GetHeaderText(int32_t inPage)
{
    Update();
    // Laid out after Update, so a page count in the text is the final one. Without a header on the
    // page the result is an empty string.
    std::unique_ptr<VTextLayout> layout = LayOutPageFlow(inPage, true);
    return layout ? layout->GetText() : VString();
}

VString VDocTextLayout::GetFooterText(int32_t inPage)
{
    Update();
    std::unique_ptr<VTextLayout> layout = LayOutPageFlow(inPage, false);
    return layout ? layout->GetText() : VString();
}

void VDocTextLayout::DrawSlices(VGraphicContext& inContext, int32_t inPage, const VPoint& inOrigin)
{
    ePageSection kind = kPageSection_All;
    // In page mode the width of a column of the page's section.
    const double width = fPageMode == kLayoutPageMode_Page ? GetSectionColumns(GetPageSection(inPage, kind)).fWidth
                                                           : GetContentRect().width;
    for (const Slice& slice : fSlices) {
        if (slice.fPage != inPage || slice.fHeight <= 0)
            continue;
        const Block& block = *fBlocks[slice.fBlock];
        const double left = inOrigin.x + slice.fX;
        inContext.SaveContext();
        // The block is drawn complete at a place moved up by what earlier slices showed, and this
        // clip lets just the slice's part through.
        inContext.ClipRect({left, inOrigin.y + slice.fY, width, slice.fHeight});
        if (!block.fRow) {
            // With a slice starting 200 down its block, the block's top lies 200 above the slice.
            // Its marker and top border then fall outside the clip and do not show again on the
            // following page.
            const VPoint top{left, inOrigin.y + slice.fY - slice.fTop};
            DrawParagraphBox(inContext, block, top, width, fShowBackgrounds);
            const VPoint text{top.x + block.fTextX, top.y + block.fTextY};
            doclayout_DrawText(inContext, *block.fLayouts.front(), block.fShadows.front(), text);
            // The bars were measured from the text's top left, so they are drawn from the same
            // point, one for each tab, as high as that tab's line.
            if (!block.fBars.empty()) {
                inContext.SetLineColor(block.fLayouts.front()->GetColor());
                inContext.SetLineWidth(1);
                for (const VRect& bar : block.fBars)
                    inContext.DrawLine({text.x + bar.x, text.y + bar.y}, {text.x + bar.x, text.y + bar.GetBottom()});
            }
            if (block.fMarkerPicture) {
                // The bullet picture, as high as the first line's font.
                const double side = std::min(block.fLayouts.front()->GetFirstBaseline(), kDocLayoutListInset - 4);
                // A square that stands on the first line's baseline and ends 4 points before the
                // text, like a written marker.
                block.fMarkerPicture->Draw(inContext,
                                           {top.x + block.fTextX - 4 - side,
                                            top.y + block.fTextY + block.fLayouts.front()->GetFirstBaseline() - side,
                                            side, side},
                                           nullptr);
            } else if (block.fMarker) {
                // Starts the full inset left of the text; the marker's own layout is narrower and
                // right aligned, which leaves the gap.
                inContext.DrawTextLayout(*block.fMarker,
                                         {top.x + block.fTextX - kDocLayoutListInset, top.y + block.fTextY});
            }
        } else {
            // The same equal share as in LayOutBlocks, where the lines were broken for this width
            // less the padding.
            const double cellWidth = width / double(block.fLayouts.size());
            for (size_t c = 0; c < block.fLayouts.size(); ++c) {
                const VRect cell{left + cellWidth * double(c), inOrigin.y + slice.fY, cellWidth, block.fHeight};
                inContext.FrameRect(cell);
                doclayout_DrawText(
                    inContext, *block.fLayouts[c], block.fShadows[c],
                    {cell.x + kDocLayoutCellPadding, cell.y + kDocLayoutCellPadding + block.fCellOffsets[c]});
            }
        }
        (void)inContext.RestoreContext();   // balanced with the save above
    }
}

namespace {

// A floating picture anchored to the page.
bool doclayout_IsPageAnchored(const VDocNode& inImage)
{
    // Other floating pictures do not pass this test, so page drawing and GetFixedNodeRect leave
    // them out.
    const auto it = inImage.GetProperties().find(kDOC_PROP_IMAGE_ANCHOR);
    return it != inImage.GetProperties().end() && it->second.GetString().EqualToString(VString("page"), false);
}

// A length of a picture in points: its number, or a text of points ("40pt"
// or a bare number); -1 when it states none that reads.
double doclayout_PictureLength(const VDocNode& inImage, eDocProperty inProperty)
{
    const auto it = inImage.GetProperties().find(inProperty);
    if (it == inImage.GetProperties().end())
        return -1;
    // A number has priority over a text. A stated length of -1 cannot be told from a missing one,
    // which does no harm here: the callers take a width or height of zero or less as not stated,
    // and hold offsets at 0.
    if (!it->second.GetNumbers().empty())
        return std::isfinite(it->second.GetNumbers().front()) ? it->second.GetNumbers().front() : -1;
    std::string text = it->second.GetString().ToStdString();
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "pt") == 0)
        text.resize(text.size() - 2);
    // Lets plain decimals through and nothing else. strtod would also read "1e5", "0x10" or "inf",
    // and a text with another unit, such as "40px", must not be taken for points.
    if (text.empty() || text.size() > 32 || text.find_first_not_of("0123456789.-+") != std::string::npos)
        return -1;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text has to be read: "1-2" passes the test of the characters but stops at the
    // minus, so it gives -1.
    return end != nullptr && *end == 0 && std::isfinite(value) ? value : -1;
}

// A whole-number property of a picture, or inDefault when it states none
// that reads.
int32_t doclayout_PictureCode(const VDocNode& inImage, eDocProperty inProperty, int32_t inDefault)
{
    const auto it = inImage.GetProperties().find(inProperty);
    if (it == inImage.GetProperties().end() || it->second.GetNumbers().empty())
        return inDefault;
    // A fraction, a NaN or a number beyond a million gives the default. The range is checked
    // before the cast, which keeps the conversion defined.
    const double value = it->second.GetNumbers().front();
    return std::isfinite(value) && value >= -1e6 && value <= 1e6 && value == std::floor(value) ? int32_t(value)
                                                                                               : inDefault;
}

}   // namespace

bool VDocTextLayout::PictureShowsOnPage(const VDocNode& inImage, int32_t inPage) const
{
    // Outside page mode fPageSections is empty, so no picture shows there.
    if (inPage < 1 || inPage > fPageCount || size_t(inPage) > fPageSections.size())
        return false;
    const int32_t section = doclayout_PictureCode(inImage, kDOC_PROP_ANCHOR_SECTION, -1);
    // A section of 1 or more limits the picture to that section's pages; without one, the whole
    // document counts.
    if (section >= 1 && fPageSections[size_t(inPage - 1)] != section)
        return false;
    const int32_t page = doclayout_PictureCode(inImage, kDOC_PROP_ANCHOR_PAGE, 1);
    // The kind of page in its section: its first, then left (even) and
    // right (odd) pages.
    const bool first = fPageStartsSection[size_t(inPage - 1)];
    // -1 means every page, -2 the first page of a section, -3 its even and -4 its odd pages. A
    // section's first page is left out of the last two: if a section begins on page 4, a picture
    // with -3 shows on page 6 but not on 4.
    switch (page) {
        case -1:
            return true;
        case -2:
            return first;
        case -3:
            return !first && inPage % 2 == 0;
        case -4:
            return !first && inPage % 2 == 1;
        default:
            // A page of its own; a code that means nothing: the first page.
            return page >= 1 ? page == inPage : inPage == 1;
    }
}

VRect VDocTextLayout::PagePictureRect(const VDocNode& inImage, int32_t inPage, VRefPtr<VPictureData>* outPicture)
{
    // Only bytes the document keeps are shown: a URL is never fetched.
    VRefPtr<VPictureData> picture;
    const auto source = inImage.GetProperties().find(kDOC_PROP_IMAGE_SOURCE);
    if (source != inImage.GetProperties().end() && VDocImagePictureDataManager::IsUrlID(source->second.GetString()))
        if (const std::string* bytes = fDoc->GetPictureData(source->second.GetString()))
            if (VPictureData::Create(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), VString(),
                                     picture) != VE_OK)
                picture = nullptr;
    // A missing side comes from the picture's own size, each side by itself. If there is no
    // picture either, the side is 0 and the rectangle comes out empty.
    double width = doclayout_PictureLength(inImage, kDOC_PROP_WIDTH);
    double height = doclayout_PictureLength(inImage, kDOC_PROP_HEIGHT);
    // Its own size in points (pixels at 96 dpi).
    if (width <= 0)
        width = picture ? picture->GetWidth() * 0.75 : 0;
    if (height <= 0)
        height = picture ? picture->GetHeight() * 0.75 : 0;
    // Offsets are at least 0, so the -1 for a missing one becomes no offset.
    double left = std::max(doclayout_PictureLength(inImage, kDOC_PROP_LEFT), 0.0);
    double top = std::max(doclayout_PictureLength(inImage, kDOC_PROP_TOP), 0.0);
    // Aligned in its box: the paper, or the page's header or footer.
    const int32_t hAlign = doclayout_PictureCode(inImage, kDOC_PROP_ANCHOR_HALIGN, 0);
    const int32_t vAlign = doclayout_PictureCode(inImage, kDOC_PROP_ANCHOR_VALIGN, 0);
    const int32_t origin = doclayout_PictureCode(inImage, kDOC_PROP_ANCHOR_ORIGIN, 3);
    // Without an alignment, and without the header (0) or footer (1) as origin, the offsets
    // already count from the paper's corner and stand as they are.
    if ((hAlign >= 1 && hAlign <= 3) || (vAlign >= 1 && vAlign <= 3) || origin == 0 || origin == 1) {
        double pageWidth = 0, pageHeight = 0;
        GetPageSize(std::max(inPage, 1), pageWidth, pageHeight);
        VRect box{0, 0, pageWidth, pageHeight};
        const size_t at = size_t(std::max(inPage, 1) - 1);
        // The heights measured by Paginate give the box. Without them the box stays the whole
        // paper.
        if ((origin == 0 || origin == 1) && at < fHeaderHeights.size() && at < fFooterHeights.size()) {
            // Where the page draws its header or footer.
            ePageSection kind = kPageSection_All;
            const VRect content = GetSectionContentRect(GetPageSection(std::max(inPage, 1), kind));
            box = origin == 0
                      ? VRect{content.x, content.y, content.width, fHeaderHeights[at]}
                      : VRect{content.x, content.GetBottom() - fFooterHeights[at], content.width, fFooterHeights[at]};
        }
        // Serves both directions. In a box of 600, a picture of 100 with an offset of 10 starts at
        // 10 when aligned to the start (1), at 490 at the end (2), where the offset goes inwards,
        // and at 260 in the middle (3).
        auto place = [](int32_t inAlign, double inOffset, double inStart, double inExtent, double inSize) {
            switch (inAlign) {
                case 1:
                    return inStart + inOffset;
                case 2:
                    return inStart + inExtent - inSize - inOffset;
                case 3:
                    return inStart + (inExtent - inSize) / 2 + inOffset;
                default:   // at its offset from the box's corner
                    return inStart + inOffset;
            }
        };
        left = place(hAlign, left, box.x, box.width, width);
        top = place(vAlign, top, box.y, box.height, height);
    }
    // Handed out even when the rectangle is empty, so a caller has to test both before drawing.
    // The rectangle counts from the paper's top left, margins included.
    if (outPicture != nullptr)
        *outPicture = picture;
    if (width <= 0 || height <= 0)
        return VRect{left, top, 0, 0};
    return VRect{left, top, width, height};
}

int32_t VDocTextLayout::GetFixedNodeRect(const VString& inID, VRect& outRect)
{
    outRect = VRect();
    Update();
    if (fPageMode != kLayoutPageMode_Page)
        return 0;
    for (const VRefPtr<VDocImage>& image : fDoc->GetFloatingImages()) {
        // Two conditions must hold: the ID matches and the picture is anchored to the page. The
        // first such picture decides the answer.
        if (!image->GetID().EqualToStringRaw(inID) || !doclayout_IsPageAnchored(*image))
            continue;
        // The first page that shows it; none the document reaches shows it
        // nowhere.
        for (int32_t page = 1; page <= fPageCount; ++page) {
            if (!PictureShowsOnPage(*image, page))
                continue;
            const VRect rect = PagePictureRect(*image, page, nullptr);
            // A picture without a size gives 0, the same as one not found, and outRect stays
            // empty.
            if (rect.IsEmpty())
                return 0;
            outRect = rect;
            return page;
        }
        return 0;
    }
    return 0;
}

void VDocTextLayout::DrawPagePictures(VGraphicContext& inContext, int32_t inPage, const VPoint& inTopLeft, bool inFront)
{
    for (const VRefPtr<VDocImage>& image : fDoc->GetFloatingImages()) {
        // Code 1 puts the picture in front of the text, any other behind it. DrawPage calls this
        // once for each side, so a picture is drawn in exactly one of the two calls.
        if (!doclayout_IsPageAnchored(*image) || !PictureShowsOnPage(*image, inPage) ||
            (doclayout_PictureCode(*image, kDOC_PROP_ANCHOR_LAYOUT, 0) == 1) != inFront)
            continue;
        VRefPtr<VPictureData> picture;
        const VRect rect = PagePictureRect(*image, inPage, &picture);
        if (picture && !rect.IsEmpty())
            picture->Draw(inContext, {inTopLeft.x + rect.x, inTopLeft.y + rect.y, rect.width, rect.height}, nullptr);
    }
}

void VDocTextLayout::DrawPage(VGraphicContext& inContext, int32_t inPage, const VPoint& inTopLeft)
{
    Update();
    if (inPage < 1 || inPage > fPageCount)
        return;
    fCurrentPage = inPage;
    double pageWidth = 0;
    double pageHeight = 0;
    GetPageSize(inPage, pageWidth, pageHeight);
    // With backgrounds switched off the paper is still painted, in white.
    inContext.SetFillColor(fShowBackgrounds ? PageBackground() : VColor(255, 255, 255));
    inContext.FillRect({inTopLeft.x, inTopLeft.y, pageWidth, pageHeight});
    ePageSection kind = kPageSection_All;
    const VRect content =
        fPageMode == kLayoutPageMode_Page ? GetSectionContentRect(GetPageSection(inPage, kind)) : GetContentRect();
    // Without pages the flow starts inside the margins, and there is no header, footer, picture or
    // rule to draw.
    if (fPageMode != kLayoutPageMode_Page) {
        DrawSlices(inContext, 1, {inTopLeft.x + content.x, inTopLeft.y + content.y});
        return;
    }
    // The pictures behind the text first, those in front of it last.
    DrawPagePictures(inContext, inPage, inTopLeft, false);
    // The heights measured by Paginate, not those of the headers laid out now, so the body and the
    // footer stand where the slices were cut for them.
    const double headerHeight = fHeaderHeights[size_t(inPage - 1)];
    const double footerHeight = fFooterHeights[size_t(inPage - 1)];
    DocShadows shadows;
    if (std::unique_ptr<VTextLayout> header = LayOutPageFlow(inPage, true, &shadows))
        doclayout_DrawText(inContext, *header, shadows, {inTopLeft.x + content.x, inTopLeft.y + content.y});
    DrawSlices(inContext, inPage, {inTopLeft.x + content.x, inTopLeft.y + content.y + headerHeight});
    // The rules between the page's columns, down its body.
    const Columns columns = GetSectionColumns(GetPageSection(inPage, kind));
    // Rules need at least two columns, a visible style, a width and a colour that is not fully
    // transparent.
    if (columns.fCount > 1 && columns.fRuleStyle >= kDocBorder_Dotted && columns.fRuleWidth > 0 &&
        (columns.fRuleColor >> 24) != 0) {
        // Keeps the colour, the width and above all the dash pattern of the rules from reaching
        // the footer and the pictures drawn after them.
        inContext.SaveContext();
        inContext.SetLineColor(doclayout_Color(columns.fRuleColor));
        inContext.SetLineWidth(columns.fRuleWidth);
        if (columns.fRuleStyle == kDocBorder_Dotted)
            inContext.SetLineDashPattern(0, {columns.fRuleWidth, columns.fRuleWidth});
        else if (columns.fRuleStyle == kDocBorder_Dashed)
            inContext.SetLineDashPattern(0, {3 * columns.fRuleWidth, 2 * columns.fRuleWidth});
        const double top = inTopLeft.y + content.y + headerHeight;
        const double bottom = inTopLeft.y + content.GetBottom() - footerHeight;
        // With three columns set but two used, a single rule is drawn.
        const int32_t used = size_t(inPage) <= fPageColumns.size() ? fPageColumns[size_t(inPage - 1)] : 1;
        for (int32_t c = 1; c < used; ++c) {
            // The middle of the gap: for columns of 153 and a gap of 20 the first rule stands at
            // 163 from the content's left.
            const double x = inTopLeft.x + content.x + double(c) * (columns.fWidth + columns.fGap) - columns.fGap / 2;
            inContext.DrawLine({x, top}, {x, bottom});
        }
        (void)inContext.RestoreContext();   // balanced with the save above
    }
    if (std::unique_ptr<VTextLayout> footer = LayOutPageFlow(inPage, false, &shadows))
        doclayout_DrawText(inContext, *footer, shadows,
                           {inTopLeft.x + content.x, inTopLeft.y + content.GetBottom() - footerHeight});
    DrawPagePictures(inContext, inPage, inTopLeft, true);
}

void VDocTextLayout::DrawFlow(VGraphicContext& inContext, const VPoint& inTopLeft)
{
    const eLayoutPageMode mode = fPageMode;
    // Switches to the mode without pages for the time of the drawing. Both switches clear fValid,
    // so the flow is laid out here, and the pages once more when they are next asked for.
    if (mode == kLayoutPageMode_Page)
        SetLayoutPageMode(kLayoutPageMode_Draft);
    Update();
    inContext.SetFillColor(fShowBackgrounds ? PageBackground() : VColor(255, 255, 255));
    // Covers just the text's width and height: the flow is drawn from the given corner without
    // margins.
    inContext.FillRect({inTopLeft.x, inTopLeft.y, GetContentRect().width, fFlowHeight});
    DrawSlices(inContext, 1, inTopLeft);
    if (mode == kLayoutPageMode_Page)
        SetLayoutPageMode(mode);
}

int32_t VDocTextLayout::GetFlowPositionAt(const VPoint& inPoint)
{
    const eLayoutPageMode mode = fPageMode;
    // The same switch as in DrawFlow, so that points are looked up in the very layout it draws, at
    // the same cost of a second layout afterwards.
    if (mode == kLayoutPageMode_Page)
        SetLayoutPageMode(kLayoutPageMode_Draft);
    Update();
    int32_t position = -1;
    for (const Slice& slice : fSlices) {
        // The lower edge belongs to the next slice, so two blocks never claim the same point.
        // Above the first block or below the last no slice matches, and the result stays -1.
        if (slice.fPage != 1 || inPoint.y < slice.fY || inPoint.y >= slice.fY + slice.fHeight)
            continue;
        const Block& block = *fBlocks[slice.fBlock];
        if (!block.fRow) {
            // The point is moved into the text's own measure, the reverse of the way DrawSlices
            // places the text, and the index found there is added to the block's start.
            position =
                block.fStart + int32_t(block.fLayouts.front()->GetCharIndexAt(
                                   {inPoint.x - block.fTextX, inPoint.y - slice.fY + slice.fTop - block.fTextY}));
        } else if (!block.fLayouts.empty() && block.fCellStarts.size() == block.fLayouts.size()) {
            const double cellWidth = GetContentRect().width / double(block.fLayouts.size());
            // A point left of the row goes to the first cell and one right of it to the last.
            const size_t cell =
                std::min(block.fLayouts.size() - 1, size_t(std::max(0.0, cellWidth > 0 ? inPoint.x / cellWidth : 0)));
            const VPoint inCell{inPoint.x - cellWidth * double(cell) - kDocLayoutCellPadding,
                                inPoint.y - slice.fY - kDocLayoutCellPadding - block.fCellOffsets[cell]};
            position = block.fCellStarts[cell] + int32_t(block.fLayouts[cell]->GetCharIndexAt(inCell));
        }
        // Leaves the loop but not the method, since the page mode still has to be restored below.
        break;
    }
    if (mode == kLayoutPageMode_Page)
        SetLayoutPageMode(mode);
    return position;
}

int32_t VDocTextLayout::GetPositionAtPagePoint(int32_t inPage, const VPoint& inPoint)
{
    Update();
    if (inPage < 1 || inPage > fPageCount || fBlocks.empty())
        return -1;
    ePageSection kind = kPageSection_All;
    const double width = fPageMode == kLayoutPageMode_Page ? GetSectionColumns(GetPageSection(inPage, kind)).fWidth
                                                           : GetContentRect().width;
    const VPoint origin = BodyOrigin(inPage);
    // The slices are placed from the body's top left, so the point is brought to the same origin
    // first.
    const VPoint body{inPoint.x - origin.x, inPoint.y - origin.y};
    // The slice under the point, else the nearest one: first of the column
    // the point is in, then by height.
    const Slice* best = nullptr;
    double bestDistance = 0;
    for (size_t s = PageSliceBegin(inPage); s < PageSliceEnd(inPage); ++s) {
        const Slice& slice = fSlices[s];
        if (slice.fPage != inPage || slice.fHeight <= 0)
            continue;
        // 0 when the point is within the column's width, otherwise the distance to its nearer
        // edge.
        const double across = body.x < slice.fX           ? slice.fX - body.x
                              : body.x > slice.fX + width ? body.x - slice.fX - width
                                                          : 0;
        // A point on the lower edge gets a tiny distance instead of 0, so a slice that begins
        // right there wins.
        const double down = body.y < slice.fY                    ? slice.fY - body.y
                            : body.y >= slice.fY + slice.fHeight ? body.y - (slice.fY + slice.fHeight) + 0.001
                                                                 : 0;
        // The weight makes the column decide before the height: one point to the side costs
        // 1000000, far more than the height of a usual page, so a click below a short column stays
        // in that column.
        const double distance = across * 1e6 + down;
        if (best == nullptr || distance < bestDistance) {
            best = &slice;
            bestDistance = distance;
        }
    }
    // A page that shows no slice answers with the last position of the document.
    if (best == nullptr)
        return fBlocks.back()->fEnd - 1;
    const Block& block = *fBlocks[best->fBlock];
    // The point in the block, kept within the slice's part of it.
    const double inBlockY = std::clamp(body.y - best->fY, 0.0, std::max(best->fHeight - 0.001, 0.0)) + best->fTop;
    const double inBlockX = body.x - best->fX;
    // The counterpart of BlockRangeRect, which adds the text's place in the block where this takes
    // it away.
    if (!block.fRow)
        return block.fStart +
               int32_t(block.fLayouts.front()->GetCharIndexAt({inBlockX - block.fTextX, inBlockY - block.fTextY}));
    if (block.fLayouts.empty() || block.fCellStarts.size() != block.fLayouts.size())
        return block.fStart;
    const double cellWidth = width / double(block.fLayouts.size());
    const size_t cell =
        std::min(block.fLayouts.size() - 1, size_t(std::max(0.0, cellWidth > 0 ? inBlockX / cellWidth : 0)));
    const VPoint inCell{inBlockX - cellWidth * double(cell) - kDocLayoutCellPadding,
                        inBlockY - kDocLayoutCellPadding - block.fCellOffsets[cell]};
    return block.fCellStarts[cell] + int32_t(block.fLayouts[cell]->GetCharIndexAt(inCell));
}

bool VDocTextLayout::Print(VPrintJob& inJob, int32_t inFirst, int32_t inLast)
{
    Update();
    const int32_t first = std::max(inFirst, 1);
    // A negative last page means up to the end. If the range holds no page, the loop does not run
    // and the result is still true.
    const int32_t last = inLast < 0 ? fPageCount : std::min(inLast, fPageCount);
    // Begins the job's document if the caller has not. It is not ended here, so a caller can print
    // more into the same job and has to end it.
    if (!inJob.IsDocumentBegun() && !inJob.BeginDocument())
        return false;
    for (int32_t page = first; page <= last; ++page) {
        if (!inJob.BeginPage())
            return false;
        VGraphicContext* context = inJob.GetGraphicContext();
        if (context == nullptr)
            return false;
        const VRect paper = inJob.GetSettings().GetAdjustedPageRect(72);
        // The page goes at the corner of the job's paper rectangle; its margins are part of the
        // layout and need no adding.
        DrawPage(*context, page, {paper.x, paper.y});
        inJob.EndPage();
    }
    return true;
}

namespace {

bool doclayout_SetNumber(VJSONObject& ioObject, const char* inName, double inValue)
{
    // Passes the result on, so that the calls can be chained with && and the first failure stops
    // the rest.
    return ioObject.SetProperty(VString(inName), VJSONValue(inValue));
}

// Sizes to 1/100 of a point, so that two layouts of the same pages give the
// same text.
double doclayout_Hundredths(double inValue) { return std::round(inValue * 100) / 100; }

}   // namespace

VJSONObject* VDocTextLayout::CreateJSONObjectFromLayoutMetrics()
{
    Update();
    VRefPtr<VJSONObject> metrics(new VJSONObject(), false);
    VRefPtr<VJSONArray> pages(new VJSONArray(), false);
    bool ok = metrics->SetProperty(VString("format"), VJSONValue(VString("8z-page-metrics"))) &&
              doclayout_SetNumber(*metrics, "version", 1) && doclayout_SetNumber(*metrics, "pageMode", fPageMode);
    // The lines counted for each page, at index page - 1.
    std::vector<int32_t> lines(size_t(std::max(fPageCount, 1)), 0);
    for (const Slice& slice : fSlices) {
        if (slice.fPage < 1 || slice.fPage > int32_t(lines.size()) || slice.fHeight <= 0)
            continue;
        const Block& block = *fBlocks[slice.fBlock];
        if (block.fRow) {
            // A row adds one line to each page it shows on, however many lines its cells have.
            ++lines[size_t(slice.fPage - 1)];
            continue;
        }
        const VTextLayout& text = *block.fLayouts.front();
        // The lines that end within the slice: those down to its lower edge, less those above its
        // upper edge. With 9 lines down to the end of the slice and 6 before it, the page gets 3.
        const int32_t shown = text.GetLineCountWithin(slice.fTop + slice.fHeight - block.fTextY) -
                              text.GetLineCountWithin(slice.fTop - block.fTextY);
        lines[size_t(slice.fPage - 1)] += std::max(shown, 0);
    }
    for (int32_t page = 1; ok && page <= int32_t(lines.size()); ++page) {
        ePageSection kind = kPageSection_All;
        const int32_t section = fPageMode == kLayoutPageMode_Page ? GetPageSection(page, kind) : 1;
        double width = 0;
        double height = 0;
        GetPageSize(page, width, height);
        VRefPtr<VJSONObject> entry(new VJSONObject(), false);
        // Writes numbers only, the kind of page and the orientation by their codes. The loop
        // condition tests ok, so a failed entry ends the loop and the method returns null.
        ok = doclayout_SetNumber(*entry, "page", page) && doclayout_SetNumber(*entry, "section", section) &&
             doclayout_SetNumber(*entry, "subsection", kind) &&
             doclayout_SetNumber(*entry, "orientation", GetPageOrientation(section)) &&
             doclayout_SetNumber(*entry, "width", doclayout_Hundredths(width)) &&
             doclayout_SetNumber(*entry, "height", doclayout_Hundredths(height)) &&
             doclayout_SetNumber(*entry, "lines", lines[size_t(page - 1)]) && pages->Push(VJSONValue(entry.Get()));
    }
    if (!ok || !metrics->SetProperty(VString("pages"), VJSONValue(pages.Get())))
        return nullptr;
    // Gives the reference to the caller, who has to release the object.
    return metrics.Forget();
}

bool VDocTextLayout::CompareJSONObjectLayoutMetrics(const VJSONObject* inFirst, const VJSONObject* inSecond)
{
    // A missing object is equal to nothing, not even to another missing one.
    if (inFirst == nullptr || inSecond == nullptr)
        return false;
    VJSONWriter writer;
    VString first;
    VString second;
    // Both are written by the same writer and compared as text, so one differing value anywhere
    // makes them unequal. The rounding of the page sizes keeps tiny differences of calculation
    // from doing so.
    if (writer.StringifyObject(inFirst, first) != VE_OK || writer.StringifyObject(inSecond, second) != VE_OK)
        return false;
    return first.EqualToStringRaw(second);
}

}   // namespace ovak
