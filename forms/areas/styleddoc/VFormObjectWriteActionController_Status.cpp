// The states of the styled-document area's actions: whether each is
// enabled, visible, checked or mixed, which value it shows and, for some
// items, the title only the document can give (see
// VFormObjectWriteActionController.h). One status pass computes the
// document, paragraph, image, section and character styles of the
// selection once each and keeps every state it computed.
#include "forms/areas/styleddoc/VFormObjectWriteActionController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "forms/areas/styleddoc/detail/VFormObject_Write.h"
#include "forms/objects/detail/VFormObjectTextActionController.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"

using namespace ovak;

namespace {

// Several values in a range.
constexpr int32_t kWriteMixed = int32_t(0x80000000u);
// Colours the style queries give: several colours, and no colour set.
constexpr uint32_t kWriteMixedColor = 0x00BADBEEu;
// Both values have 0 in the top byte, the alpha of an ARGB colour, so an opaque colour (0xFF in
// that byte) cannot be taken for one of them. Code that reads a colour back from a NodeStyle or
// from the character styles has to test for them before it serializes the colour.
constexpr uint32_t kWriteNoColor = 0x00BADBEFu;
// The list of a paragraph has no start number of its own.
constexpr int32_t kWriteAutoListStart = 0x7FFFFFFF;
// The whole number of a dimension that stands for several values.
constexpr double kWriteMixedDimension = -2147483648.0;

// A name equal to an ASCII word, case ignored (no text made: a pass asks
// this thousands of times).
bool WriteStatusIs(const VString& inName, const char* inWord)
{
    // The length comes from the name itself, so the loop needs no terminator behind the units. It
    // stops at the end of the name or of the word, whichever comes first, and leaves the decision
    // to the final test.
    const UniChar* units = inName.GetCPointer();
    const VIndex length = inName.GetLength();
    VIndex i = 0;
    for (; i < length && inWord[i] != 0; ++i) {
        UniChar c = units[i];
        // Only the letters A to Z are folded, on both sides; every other unit has to be equal as
        // it stands. That is enough because the words compared with are ASCII literals.
        if (c >= 'A' && c <= 'Z')
            c = UniChar(c - 'A' + 'a');
        char w = inWord[i];
        if (w >= 'A' && w <= 'Z')
            w = char(w - 'A' + 'a');
        // The detour through unsigned char keeps a char with its high bit set from being
        // sign-extended to a large UniChar before the comparison.
        if (c != UniChar(static_cast<unsigned char>(w)))
            return false;
    }
    // Both must have ended. For the name "font" and the word "fontSize" the loop stops at i = 4
    // with the name used up but 'S' next in the word, so the answer is false; the other way round
    // it fails on the length.
    return i == length && inWord[i] == 0;
}

// The same for the beginning of a name.
bool WriteStatusBegins(const VString& inName, const char* inWord)
{
    // The length test comes before the loop, which may then index the name up to size without a
    // bound check of its own. "marginLeft" begins with "margin", and so does "margin" itself;
    // "mar" is turned down here. An empty word would match any name.
    const size_t size = std::strlen(inWord);
    if (size_t(inName.GetLength()) < size)
        return false;
    const UniChar* units = inName.GetCPointer();
    for (size_t i = 0; i < size; ++i) {
        UniChar c = units[i];
        if (c >= 'A' && c <= 'Z')
            c = UniChar(c - 'A' + 'a');
        char w = inWord[i];
        if (w >= 'A' && w <= 'Z')
            w = char(w - 'A' + 'a');
        if (c != UniChar(static_cast<unsigned char>(w)))
            return false;
    }
    return true;
}

// The action's name without a value, and with one.
bool WritePlainIs(const stCompositeAction& inAction, const char* inWord)
{
    // The form without a value is looked up under fBaseName, the form with one under fName.
    // _GetPlainStatus and _GetValueStatus make the same choice, so a rule that tests names by
    // itself has to follow it too.
    return !inAction.fHasParameter && WriteStatusIs(inAction.fBaseName, inWord);
}
bool WriteValuedIs(const stCompositeAction& inAction, const char* inWord)
{
    return inAction.fHasParameter && WriteStatusIs(inAction.fName, inWord);
}

// A whole number with nothing around it.
bool WriteStatusNumber(const VString& inValue, int32_t& outNumber)
{
    // "12" gives 12, while "12pt" is refused because strtol stops before the "p" and *end is not
    // 0. On failure outNumber is not written, so callers set it beforehand and test the result
    // before they rely on it.
    const std::string text = inValue.ToStdString();
    if (text.empty())
        return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The three refusals: no digit read at all, text left over behind the number, and a value
    // beyond int32_t. Where long has 64 bits, strtol itself accepts 3000000000, so the range has
    // to be tested before the narrowing below.
    if (end == text.c_str() || *end != 0 || number < INT32_MIN || number > INT32_MAX)
        return false;
    outNumber = int32_t(number);
    return true;
}

std::string WriteStatusDecimal(int64_t inNumber) { return std::to_string(inNumber); }

// The lengths the actions take ("12pt", "1.5cm", "20px", "50%").
bool WriteStatusLength(const VString& inValue, VDimensionCSS& outDimension)
{
    // The mask lets percentages and relative units through as well as absolute lengths and pixels.
    // Actions that cannot take a percentage have to test the unit of the result themselves, as
    // textIndent, borderRadius and the sided properties do.
    return outDimension.FromStringCSS(inValue, 96,
                                      VDimensionCSS::kUnitMask_Absolute | VDimensionCSS::kUnitMask_Pixels |
                                          VDimensionCSS::kUnitMask_Percent | VDimensionCSS::kUnitMask_Relative,
                                      0);
}

// The whole number two dimensions of one length share (twips for lengths).
int32_t WriteStatusWhole(const VDimensionCSS& inDimension)
{
    // The marker is compared as the raw value, before any conversion. Points become twips in
    // GetIntegerAmount, 20 to the point, and the marker times 20 would no longer fit an int32_t,
    // so it has to be caught here to come out as kWriteMixed.
    if (inDimension.GetValue() == kWriteMixedDimension)
        return kWriteMixed;
    return inDimension.GetIntegerAmount(96);
}

VString WriteStatusCSS(const VDimensionCSS& inDimension)
{
    // A dimension without a unit is written as points, so the text handed to an action carries a
    // unit in either case.
    if (inDimension.GetUnit() == kCSSUNIT_NONE)
        return VDimensionCSS(inDimension.GetValue(), kCSSUNIT_PT).ToStringCSS(0);
    return inDimension.ToStringCSS(0);
}

bool WriteStatusSameDimension(const VDimensionCSS& inA, const VDimensionCSS& inB)
{
    // The units have to agree as well as the amounts: 1in and 72pt are the same length but do not
    // match here. Amounts are compared as whole numbers, so a fraction below a twip does not
    // count. Two dimensions that both hold the "several" marker are equal, which is why the
    // callers test the side they get back for kWriteMixed.
    return inA.GetUnit() == inB.GetUnit() && WriteStatusWhole(inA) == WriteStatusWhole(inB);
}

// The alignment of the actions' words (1 left, 2 right, 3 center, 5
// justify, 0 none given) of a paragraph's.
int32_t WriteStatusAlignOf(const VDocParagraph& inParagraph)
{
    // The paragraph's own alignment, under what its characters carry (a
    // style sheet given later replaces the first, not the second).
    const VStyledText& text = inParagraph.GetText();
    // A copy, since the next step lays the styles of the characters over it and the paragraph must
    // keep its own base style.
    VTextStyle base = text.GetBaseStyle();
    uint32_t mixed = 0;
    // The style of the whole text goes on top, so an alignment carried by the characters wins over
    // that of the base style. For an empty paragraph the range is 0 to 0. The mixed bits that come
    // back are not looked at.
    base.Overlay(text.GetStyle(0, text.GetLength(), mixed));
    if (!base.Has(VTextStyle::kAlign))
        return 0;
    // The code 4 is left out of these on purpose of the numbering: _ParagraphStyle stores 4 in
    // fTextAlign for paragraphs that differ. An alignment outside the four cases reads as 0, the
    // same as none stated.
    switch (base.fAlign) {
        case VTextStyle::kAlignLeft:
            return 1;
        case VTextStyle::kAlignRight:
            return 2;
        case VTextStyle::kAlignCenter:
            return 3;
        case VTextStyle::kAlignJustify:
            return 5;
        default:
            return 0;
    }
}

// A section's class style, straight from the sheets (no walk over the
// body); null when the section states none.
VRefPtr<VDocClassStyle> WriteSectionStyleOf(const VDocText& inDoc, int32_t inSection, ePageSection inKind)
{
    // Page styles are kept among the class styles of the document node type, under a class name
    // built from the page kind and the section number. Sections count from 1; the callers use
    // number 0 for the properties all sections share. AdoptRef takes over the reference that the
    // Retain call hands out, so the result releases it by itself.
    return AdoptRef(inDoc.GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_DOCUMENT,
                                                            VDocText::GetClassPageSection(inKind, inSection)));
}

// 1 for a section style that states landscape pages, else 0.
int32_t WriteOrientationOf(const VDocClassStyle* inStyle)
{
    // Null is allowed, so that callers can pass on the pointer of WriteSectionStyleOf without
    // testing it. The style is only read during the call; nothing keeps the pointer after the
    // temporary reference is gone.
    if (inStyle == nullptr)
        return 0;
    const auto it = inStyle->GetProperties().find(kDOC_PROP_PAGE_ORIENTATION);
    return it != inStyle->GetProperties().end() && it->second.GetString().EqualToString(VString("landscape"), true) ? 1
                                                                                                                    : 0;
}

}   // namespace

// What a status rule reads of a node: its alignment and sheet, its box
// and paragraph properties (each as stated, else as a node without it has
// it: no border, no margin, no background, a line height of 100 %, no
// list), its pages and columns, a picture's size and anchoring.
struct VFormObjectWriteActionController::NodeStyle {
    // Set once a node has really been read. _StyleOfContext returns null for a paragraph style
    // without it, and the paragraph rules then leave the state without a check or a value, since
    // the defaults below would otherwise pass for real ones.
    bool fExists = false;
    VString fClass;   // "###": several
    // Paragraphs.
    int32_t fDirection = 0;
    int32_t fTextAlign = 0;   // 4: several
    // The default of 100 % is the line height that is reported to the user as "normal", and
    // "normal" is accepted again by the form with a value.
    VDimensionCSS fLineHeight{100, kCSSUNIT_PERCENT};
    int32_t fListStyleType = 0;
    VDimensionCSS fTextIndent{0, kCSSUNIT_PT};
    // 4 stands for several here, as it does for fTextAlign and the two background positions; the
    // other whole numbers use kWriteMixed.
    int32_t fVerticalAlign = 0;
    // With the defaults 1 here and 0 for the widows, a paragraph that states neither property
    // shows both items unchecked: the page break item is checked for 0, the widow item for
    // anything but 0.
    int32_t fPageBreakInside = 1;
    int32_t fWidowAndOrphan = 0;
    int32_t fListStart = kWriteAutoListStart;
    // Empty when the paragraph names no class for the next one, which the newLineStyleSheet action
    // shows as "auto"; "###" when the paragraphs name different ones.
    VString fNewParaClass;
    // Boxes, sides in the order left, top, right, bottom.
    VDimensionCSS fMargin[4], fPageMargin[4], fPadding[4], fBorderWidth[4];
    int32_t fBorderStyle[4] = {0, 0, 0, 0};
    uint32_t fBorderColor[4] = {0, 0, 0, 0};
    VDimensionCSS fBorderRadius{0, kCSSUNIT_PT};
    // A width or height of 0 means none stated. _GetBoxStatus reports it as "auto", and the reader
    // turns a width of the unit auto into this 0 as well.
    VDimensionCSS fWidth{0, kCSSUNIT_PT}, fHeight{0, kCSSUNIT_PT}, fMinWidth{0, kCSSUNIT_PT},
        fMinHeight{0, kCSSUNIT_PT};
    uint32_t fBackgroundColor = 0;
    // Empty for none, "###" when the nodes read have different pictures. Both a real source and
    // "###" count as having a picture when the position, repeat, origin and size items are
    // enabled.
    VString fBackgroundImage;
    int32_t fBackgroundPositionH = 0, fBackgroundPositionV = 0, fBackgroundRepeat = 0, fBackgroundClip = 0,
            fBackgroundOrigin = 0;
    // 0 is reported as "auto". The horizontal size can also hold one of two negative whole numbers
    // that stand for "cover" and "contain"; see the backgroundSizeH rule.
    VDimensionCSS fBackgroundWidth{0, kCSSUNIT_PT}, fBackgroundHeight{0, kCSSUNIT_PT};
    // Pages: width and height in twips (0: none stated), orientation.
    int32_t fPageWidth = 0, fPageHeight = 0, fOrientation = 0;
    int32_t fColumnCount = 1;
    // Unstated, the layout's: a gap of 12 points, a rule of 1.
    VDimensionCSS fColumnSpacing{12, kCSSUNIT_PT}, fColumnRuleWidth{1, kCSSUNIT_PT};
    int32_t fColumnRuleStyle = 0;
    uint32_t fColumnRuleColor = 0;
    // Pictures.
    int32_t fAnchorLayout = -1, fAnchorHAlign = 3, fAnchorVAlign = 3, fAnchorOrigin = 1, fAnchorSection = -1,
            fAnchorPage = -1;
};

// What one pass has worked out. Each part has its own valid flag, which is set before the part is
// computed, so that an empty result (no document, no picture) is kept as well and not looked for
// again. Parts depend on one another only through the accessor methods. Assigning a fresh Caches
// drops everything at once; that is needed when the document changes, and also for another
// selection, since nearly all parts are read for fStart and fEnd.
struct VFormObjectWriteActionController::Caches {
    bool fDocumentValid = false;
    NodeStyle fDocument;
    // One entry for each mode of _ParagraphStyle: 0 reads all sides of each paragraph, 1 the sides
    // between the paragraphs, 2 the sides around them as a block.
    bool fParagraphValid[3] = {false, false, false};
    NodeStyle fParagraph[3];
    bool fImageValid = false;
    // fImageValid says that the search was made, fHasImage that it found something. The fields of
    // fImage mean something only when both are set.
    bool fHasImage = false;
    NodeStyle fImage;
    int32_t fImagePos = -1;   // the inline picture's position; -10000 for a floating one
    VString fImageID;         // the selected floating picture
    bool fSectionValid = false;
    NodeStyle fSection;
    bool fFlowValid[2] = {false, false};   // the header, the footer
    bool fHasFlow[2] = {false, false};
    NodeStyle fFlow[2];
    // Filled in by _SectionStyle, as are the two flags below. Code that reads any of them calls
    // _SectionStyle first, even where it has no use for the style that call returns.
    int32_t fSectionIndex = 1;
    bool fHasFirstPage = false, fHasLeftRight = false;
    int32_t fPageNumber = 0;   // 0: not laid out yet
    // The ranges are those of the whole rows and whole columns the selection meets, not of its
    // cells alone. Each fHas flag tells whether its range could be found; the numbers mean nothing
    // without it.
    bool fTableValid = false, fHasRows = false, fHasColumns = false, fHasTableRange = false;
    int32_t fRowsFrom = 0, fRowsTo = 0, fColumnsFrom = 0, fColumnsTo = 0, fTableEnd = 0;
    // Valid with a null fTextStyles is possible: without a document there are no character styles,
    // and the users of _TextStyles test for null.
    bool fTextStylesValid = false;
    VRefPtr<VTreeTextStyle> fTextStyles;
    // The document's paragraphs, listed once a pass.
    bool fParagraphsValid = false;
    // Filled by whichever of _ParagraphStyle, _ImageStyle and _SectionStyle runs first, then
    // shared by the others. The entries refer to the paragraphs of the document as it is now, so
    // the list must go when the document changes.
    std::vector<VDocFlow::ParaAt> fParagraphs;
    // What the pass computes for: the view's selection.
    int32_t fStart = 0, fEnd = 0;
};

namespace {

// Reads the box and paragraph properties of nodes into a status style, one
// node after the other: a value that differs from the one read before
// becomes "several". Sided properties read only the sides of the mask.
class WriteBoxReader {
public:
    using NodeStyle = VFormObjectWriteActionController::NodeStyle;
    // The reader writes straight into the style it is given, so that style has to outlive it. One
    // reader serves one style: what it has seen so far decides whether a value is taken or
    // compared.
    explicit WriteBoxReader(NodeStyle& ioStyle) : fStyle(ioStyle) {}

    // Each property has a fixed slot number in fSeen, handed out by counting seen upwards in the
    // order of the code. The count must come out the same for every node, whatever it states and
    // whatever sides are asked for; otherwise a later node would be compared with the value of
    // another property. New properties therefore need a step of seen that no branch can skip.
    void Read(const VDocNode& inNode, uint32_t inSides = kDocSide_All)
    {
        double number = 0;
        auto integer = [&](eDocProperty inProperty, int32_t& ioValue, int32_t inDefault, size_t inSeen, int32_t inMixed,
                           size_t inIndex = 0) {
            // The number goes through int64_t first, since turning a double that does not fit
            // straight into an int32_t is undefined in C++. The default stands in when the node
            // does not state the property.
            const int32_t value =
                VDocBox::GetNumber(inNode, inProperty, number, inIndex) ? int32_t(int64_t(number)) : inDefault;
            Merge(ioValue, value, inSeen, inMixed);
        };
        auto length = [&](eDocProperty inProperty, VDimensionCSS& ioValue, const VDimensionCSS& inDefault,
                          size_t inSeen, size_t inIndex = 0) {
            // The default is put in first, because the result of GetLength is not looked at. A
            // node that states no length thus takes part in the comparison with the value it
            // behaves as, and a stated 0pt agrees with an unstated one.
            VDimensionCSS value = inDefault;
            (void)VDocBox::GetLength(inNode, inProperty, value, inIndex);
            MergeLength(ioValue, value, inSeen);
        };
        size_t seen = 0;
        integer(kDOC_PROP_DIRECTION, fStyle.fDirection, 0, seen++, kWriteMixed);
        length(kDOC_PROP_LINE_HEIGHT, fStyle.fLineHeight, VDimensionCSS(100, kCSSUNIT_PERCENT), seen++);
        integer(kDOC_PROP_LIST_STYLE_TYPE, fStyle.fListStyleType, 0, seen++, kWriteMixed);
        integer(kDOC_PROP_LIST_START, fStyle.fListStart, kWriteAutoListStart, seen++, kWriteMixed);
        length(kDOC_PROP_TEXT_INDENT, fStyle.fTextIndent, VDimensionCSS(0, kCSSUNIT_PT), seen++);
        // Several values give 4 here and not kWriteMixed, because the vertical alignment rule
        // tests for 4.
        integer(kDOC_PROP_BOX_VERTICAL_ALIGN, fStyle.fVerticalAlign, 0, seen++, 4);
        integer(kDOC_PROP_PAGE_BREAK_INSIDE, fStyle.fPageBreakInside, 1, seen++, kWriteMixed);
        integer(kDOC_PROP_WIDOWS_ORPHANS, fStyle.fWidowAndOrphan, 0, seen++, kWriteMixed);
        // A width of auto counts as 0, the value for none. For an image node without a box width
        // nothing is merged and its slot stays unseen; _ImageStyle then puts in the picture's own
        // width. Other nodes without one count as 0.
        if (VDimensionCSS width; VDocBox::GetLength(inNode, kDOC_PROP_BOX_WIDTH, width))
            MergeLength(fStyle.fWidth, width.GetUnit() == kCSSUNIT_AUTO ? VDimensionCSS(0, kCSSUNIT_PT) : width, seen);
        else if (inNode.GetType() != kDOC_NODE_TYPE_IMAGE)
            MergeLength(fStyle.fWidth, VDimensionCSS(0, kCSSUNIT_PT), seen);
        // Outside the branches, so that the slot is used up even when an image merged nothing.
        ++seen;
        length(kDOC_PROP_MIN_WIDTH, fStyle.fMinWidth, VDimensionCSS(0, kCSSUNIT_PT), seen++);
        length(kDOC_PROP_MIN_HEIGHT, fStyle.fMinHeight, VDimensionCSS(0, kCSSUNIT_PT), seen++);
        // A colour is a full 32-bit number: opaque red, 0xFFFF0000, is 4294901760 and does not fit
        // an int32_t. Going through int64_t keeps all its bits.
        const uint32_t background =
            VDocBox::GetNumber(inNode, kDOC_PROP_BOX_BACKGROUND_COLOR, number) ? uint32_t(int64_t(number)) : 0;
        MergeColor(fStyle.fBackgroundColor, background, seen++);
        // The same first-or-compare rule as in Merge, written out here because the marker for
        // several pictures is the text "###". The comparison is the raw one, so sources that
        // differ only in case are different pictures.
        const VString image = VDocBox::GetText(inNode, kDOC_PROP_BACKGROUND_IMAGE);
        if (!fSeen[seen])
            fStyle.fBackgroundImage = image;
        else if (!fStyle.fBackgroundImage.EqualToStringRaw(image))
            fStyle.fBackgroundImage = VString("###");
        fSeen[seen++] = true;
        // One property holds both positions, the horizontal one at index 0 and the vertical one at
        // index 1. Each has a slot of its own, so one can be mixed while the other is not.
        integer(kDOC_PROP_BACKGROUND_POSITION, fStyle.fBackgroundPositionH, 0, seen++, 4, 0);
        integer(kDOC_PROP_BACKGROUND_POSITION, fStyle.fBackgroundPositionV, 0, seen++, 4, 1);
        integer(kDOC_PROP_BACKGROUND_REPEAT, fStyle.fBackgroundRepeat, 0, seen++, kWriteMixed);
        integer(kDOC_PROP_BACKGROUND_CLIP, fStyle.fBackgroundClip, 0, seen++, kWriteMixed);
        integer(kDOC_PROP_BACKGROUND_ORIGIN, fStyle.fBackgroundOrigin, 0, seen++, kWriteMixed);
        // The size is a pair too, width at index 0 and height at index 1, merged one by one.
        length(kDOC_PROP_BACKGROUND_SIZE, fStyle.fBackgroundWidth, VDimensionCSS(0, kCSSUNIT_PT), seen++, 0);
        length(kDOC_PROP_BACKGROUND_SIZE, fStyle.fBackgroundHeight, VDimensionCSS(0, kCSSUNIT_PT), seen++, 1);
        // An entry that still has no unit after GetSides counts as unstated and reads as 0pt. The
        // same test serves the sided properties below.
        VDimensionCSS radius[4];
        (void)VDocBox::GetSides(inNode, kDOC_PROP_BORDER_RADIUS, radius);
        MergeLength(fStyle.fBorderRadius,
                    radius[1].GetUnit() != kCSSUNIT_NONE ? radius[1] : VDimensionCSS(0, kCSSUNIT_PT), seen++);
        // Each property is paired with the array of the style it goes to; the arrays decay to
        // pointers, so the merge below writes into the style itself. The four properties take 16
        // slots together.
        for (const auto& [property, sides] : {std::pair{kDOC_PROP_MARGIN, fStyle.fMargin},
                                              {kDOC_PROP_PAGE_MARGIN, fStyle.fPageMargin},
                                              {kDOC_PROP_PADDING, fStyle.fPadding},
                                              {kDOC_PROP_BORDER_WIDTH, fStyle.fBorderWidth}}) {
            VDimensionCSS read[4];
            (void)VDocBox::GetSides(inNode, property, read);
            // Pages not stating their margins have those of the layout, 2 cm.
            const VDimensionCSS unstated =
                property == kDOC_PROP_PAGE_MARGIN ? VDimensionCSS(2, kCSSUNIT_CM) : VDimensionCSS(0, kCSSUNIT_PT);
            // Bit i of the mask goes with entry i of the arrays, in the order left, top, right,
            // bottom. The slot is counted in the loop header, outside the test, so a side left out
            // still uses up its number: a paragraph read for the bottom side only puts it in the
            // same slot as one read for top and bottom.
            for (size_t i = 0; i < 4; ++i, ++seen)
                if ((inSides & (1u << i)) != 0)
                    MergeLength(sides[i], read[i].GetUnit() != kCSSUNIT_NONE ? read[i] : unstated, seen);
        }
        // Styles and colours are whole numbers and not lengths, hence a separate query and a
        // separate loop. For a style, a negative code counts as none and becomes 0; for a colour,
        // kDocColor_Keep is the value that counts as unstated.
        int64_t codes[4], colors[4];
        (void)VDocBox::GetSideNumbers(inNode, kDOC_PROP_BORDER_STYLE, codes);
        (void)VDocBox::GetSideNumbers(inNode, kDOC_PROP_BORDER_COLOR, colors);
        // Two slots a side, the style at seen and the colour at seen + 1. The step stands in the
        // loop header, so the continue for a side outside the mask does not shift the numbers of
        // the next sides.
        for (size_t i = 0; i < 4; ++i, seen += 2) {
            if ((inSides & (1u << i)) == 0)
                continue;
            Merge(fStyle.fBorderStyle[i], codes[i] < 0 ? 0 : int32_t(codes[i]), seen, kWriteMixed);
            MergeColor(fStyle.fBorderColor[i], colors[i] == int64_t(kDocColor_Keep) ? 0 : uint32_t(colors[i]),
                       seen + 1);
        }
    }

private:
    // The first value is taken as it is, replacing the default in the style. A later one that
    // differs turns the result into inMixed, and from then on it stays so: any other value differs
    // from the marker again, and an equal one leaves it alone. The values 2, 2, 3, 3 thus end as
    // the marker.
    void Merge(int32_t& ioValue, int32_t inValue, size_t inSeen, int32_t inMixed)
    {
        if (!fSeen[inSeen])
            ioValue = inValue;
        else if (ioValue != inValue)
            ioValue = inMixed;
        fSeen[inSeen] = true;
    }
    // The same rule with the colour marker. Two nodes without a colour both give 0 and agree; one
    // without and one with a colour give kWriteMixedColor.
    void MergeColor(uint32_t& ioValue, uint32_t inValue, size_t inSeen)
    {
        if (!fSeen[inSeen])
            ioValue = inValue;
        else if (ioValue != inValue)
            ioValue = kWriteMixedColor;
        fSeen[inSeen] = true;
    }
    // Units and raw values both have to be equal here, which is stricter than
    // WriteStatusSameDimension. The marker is stored in points, and WriteStatusWhole recognises it
    // by its value. A later length differs from it again, so the result stays "several".
    void MergeLength(VDimensionCSS& ioValue, const VDimensionCSS& inValue, size_t inSeen)
    {
        if (!fSeen[inSeen])
            ioValue = inValue;
        else if (!(ioValue.GetUnit() == inValue.GetUnit() && ioValue.GetValue() == inValue.GetValue()))
            ioValue.Set(kWriteMixedDimension, kCSSUNIT_PT);
        fSeen[inSeen] = true;
    }

    NodeStyle& fStyle;
    // Whether a slot has had a value yet. The style alone cannot tell, because its fields start
    // with defaults that are real values as well. A full read uses 45 slots: 21 for the single
    // properties, 16 for the sided lengths and 8 for the border styles and colours. More than 64
    // would write past the array.
    bool fSeen[64] = {};
};

// The columns a section style states (one column, no gap and no rule
// otherwise).
void WriteReadColumns(VFormObjectWriteActionController::NodeStyle& ioStyle, const VDocNode& inNode)
{
    // The style is changed only for what the node states, so the defaults of NodeStyle (one
    // column, a gap of 12 points, a rule of 1) stay otherwise. The GetLength results are not
    // looked at for that reason.
    double number = 0;
    // A count outside 1 to 20 is passed over and the style keeps the count it has: 25 leaves the
    // default of 1. A count with a fraction is cut, 2.5 to 2.
    if (VDocBox::GetNumber(inNode, kDOC_PROP_COLUMN_COUNT, number) && number >= 1 && number <= 20)
        ioStyle.fColumnCount = int32_t(number);
    (void)VDocBox::GetLength(inNode, kDOC_PROP_COLUMN_GAP, ioStyle.fColumnSpacing);
    (void)VDocBox::GetLength(inNode, kDOC_PROP_COLUMN_RULE_WIDTH, ioStyle.fColumnRuleWidth);
    if (VDocBox::GetNumber(inNode, kDOC_PROP_COLUMN_RULE_STYLE, number))
        ioStyle.fColumnRuleStyle = int32_t(number);
    // The range is tested before the cast, since converting a negative or too large double to
    // uint32_t is undefined. 4294967296 is 2 to the power of 32, the first number that does not
    // fit.
    if (VDocBox::GetNumber(inNode, kDOC_PROP_COLUMN_RULE_COLOR, number) && number >= 0 && number < 4294967296.0)
        ioStyle.fColumnRuleColor = uint32_t(number);
}

}   // namespace

// One computation: the selection and the state being made.
struct VFormObjectWriteActionController::StatusCall {
    // Null when the area has no editing view. Rules that call the view test it or fGate first;
    // fGate is true only with a view.
    VStyledTextEditView* fView = nullptr;
    int32_t fStart = 0, fEnd = 0;
    bool fEnterable = false;
    bool fGate = false;   // enterable, with a view
    // Starts as the state the caller passed in, so what a rule does not set stays as it was. The
    // rules change this copy, and _GetActionStatus hands it out only once the action turned out to
    // be known.
    V8ZUIState fState;
    // Most items vanish when they are off, so both flags move together. A rule whose item should
    // stay in sight while disabled (cut, paste, the plain pageSize and bookmark items) sets the
    // two flags one by one.
    void Enable(bool inOn)
    {
        fState.SetEnabled(inOn);
        fState.SetVisible(inOn);
    }
};

// The caches exist from here on and are later replaced by assignment, never by another object, so
// the methods use fCaches without a null test. fArea, in contrast, is tested in many of them.
VFormObjectWriteActionController::VFormObjectWriteActionController(VFormObject_Write* inArea)
    : fArea(inArea), fCaches(std::make_unique<Caches>())
{}

// Defined here, where Caches is a complete type: the unique_ptr has to see the full definition to
// delete it.
VFormObjectWriteActionController::~VFormObjectWriteActionController() = default;

// Says whether some text of a range has a face such as bold, and whether other text lacks it. Both
// are false without styles. The tree of styles records in fMixed which attributes vary, so the
// pieces are walked only for those.
void VFormObjectWriteActionController::_FaceOfRange(const VTreeTextStyle* inStyles, uint32_t inBit, bool& outSome,
                                                    bool& outMixed)
{
    outSome = outMixed = false;
    if (inStyles == nullptr)
        return;
    VTextStyle uniform = inStyles->fUniform;
    // The attribute does not vary, so the uniform style answers for the whole range, and outMixed
    // stays false.
    if ((inStyles->fMixed & inBit) == 0) {
        outSome = uniform.Has(inBit) && uniform.FaceFlag(inBit);
        return;
    }
    // A piece that does not state the attribute counts as off. One bold piece followed by a plain
    // one gives on and off, so outSome and outMixed are both true; pieces that all state bold give
    // outSome alone.
    bool on = false, off = false;
    for (const VTextStyleRange& piece : inStyles->fPieces) {
        VTextStyle style = piece.fStyle;
        (style.Has(inBit) && style.FaceFlag(inBit) ? on : off) = true;
    }
    outSome = on;
    outMixed = on && off;
}

// ---------------------------------------------------------------------------
// The pass

void VFormObjectWriteActionController::_SetActionsStatusDirty()
{
    // The kept states, the styles they were computed from and the printer's papers go together. A
    // state left behind would be given out again by _GetActionStatus although the styles under it
    // had changed.
    fActionStates.Clear();
    *fCaches = Caches();
    fPrintInfo.Clear();
}

void VFormObjectWriteActionController::DeferUpdateActionsStatus()
{
    // Notes the change stamp of the view and its selection. As long as both are the same, the next
    // passes may give out the kept states instead of computing them. Without a view there is
    // nothing to compare with later, so nothing is deferred.
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    fDeferred = view != nullptr;
    if (view != nullptr) {
        fDeferredStamp = view->GetChangeStamp();
        view->GetSelection(fDeferredStart, fDeferredEnd);
    }
}

bool VFormObjectWriteActionController::IsDeferredUpdateActionsStatus() const
{
    // The view is fetched again because it may have gone since the deferral, in which case the
    // kept states are not used.
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    if (!fDeferred || view == nullptr)
        return false;
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    // One change of the document or of the selection is enough to end the deferral. The ends are
    // compared as GetSelection gives them, on both occasions; the negative end that a pass turns
    // into the text length must not be converted on one side only.
    return view->GetChangeStamp() == fDeferredStamp && start == fDeferredStart && end == fDeferredEnd;
}

bool VFormObjectWriteActionController::_GetDeferredActionStatus(const VString& inAction, V8ZUIState& outState,
                                                                VString* outDisplayName,
                                                                VString* outValueForUpdate) const
{
    // States are kept under the full text of the action, with its context and value, so
    // "fontSize?value=12pt" and the plain "fontSize" have separate entries. When nothing is found,
    // none of the outputs is written. The two text outputs may be null for callers that need the
    // state alone.
    auto it = fActionStates.Find(inAction);
    if (it == fActionStates.End())
        return false;
    outState = it->second.State();
    if (outDisplayName != nullptr)
        *outDisplayName = it->second.GetDisplayName();
    if (outValueForUpdate != nullptr)
        *outValueForUpdate = it->second.GetValueForUpdate();
    return true;
}

void VFormObjectWriteActionController::_StoreState(const stCompositeAction& inAction, const V8ZUIState& inState)
{
    // The display name is not set here. The rules do not know it; IAH_GetActionsStatus adds it to
    // the kept entry once the title has been worked out.
    V8ZActionUIState entry(inAction.fFullAction, inState);
    entry.SetValueForUpdate(inAction.fValueForUpdate);
    if (fActionStates.Insert(entry))
        return;
    // Kept already: computed again for another selection.
    auto it = fActionStates.Find(inAction.fFullAction);
    // Only the state and the value are replaced. A title put into the entry earlier stays.
    if (it != fActionStates.End()) {
        it->second.SetState(inState);
        it->second.SetValueForUpdate(inAction.fValueForUpdate);
    }
}

bool VFormObjectWriteActionController::_IsHeaderOrFooterAction(const VString& inAction)
{
    // The action is parsed just for its context, since the collection holds only the text. Parsing
    // it here lets the deferred pass decide before it computes anything.
    const stCompositeAction action(inAction);
    return action.fTarget == stCompositeAction::kTarget_Header || action.fTarget == stCompositeAction::kTarget_Footer;
}

// The pass over all items of a menu or tool bar. It first decides whether the kept states may
// still be used and clears everything if not, then sets the selection the caches stand for, and
// then answers the items one after the other. Styles computed for one item serve the ones after
// it, so the clearing must not move into the loop.
void VFormObjectWriteActionController::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    if (fArea == nullptr)
        return;
    VStyledTextEditView* view = fArea->GetVFrameTextEdit();
    const bool enterable = !fArea->IsDimmed() && fArea->GetEnterable();
    int32_t start = 0, end = 0;
    if (view != nullptr) {
        view->GetSelection(start, end);
        // A negative end stands for the end of the text and becomes a real position here, because
        // the rules compare and clamp positions.
        if (end < 0)
            end = int32_t(view->GetTextLength());
    }
    // Asked once before anything is cleared. The answer has to hold for the whole pass, as the
    // branches below and fFreshPass depend on it.
    const bool deferred = IsDeferredUpdateActionsStatus();
    if (!deferred) {
        // The deferral ends with the first pass that finds a change. While nothing has changed it
        // stays on, and further passes go on using the kept states.
        fDeferred = false;
        _SetActionsStatusDirty();
    }
    // A pass that kept nothing before finds no state of its actions kept:
    // each action of the collection is asked once.
    fFreshPass = !deferred;
    // Set before the first action is asked: _GetActionStatus compares its selection with these two
    // and throws the caches away when they differ. Set later, the first item would clear what the
    // pass had just prepared.
    fCaches->fStart = start;
    fCaches->fEnd = end;
    for (auto it = ioStates.Begin(); it != ioStates.End(); ++it) {
        // In a deferred pass the kept state is used as it is, except for actions of an open header
        // or footer, which are computed again each time. An action with no kept state falls
        // through to the full computation below.
        if (deferred && !(_HeaderAndFooterOpen() && _IsHeaderOrFooterAction(it->second.Action()))) {
            V8ZUIState state;
            VString name, value;
            if (_GetDeferredActionStatus(it->second.Action(), state, &name, &value)) {
                it->second.SetState(state);
                it->second.SetValueForUpdate(value);
                // An empty kept name means that no title was worked out for the item, and its own
                // title must not be wiped out.
                if (!name.IsEmpty())
                    it->second.SetDisplayName(name);
                continue;
            }
        }
        const stCompositeAction action(it->second.Action());
        // The computation starts from the item's present state, so flags that no rule touches are
        // carried over.
        V8ZUIState state = it->second.State();
        // An action none of the rules knows leaves the item exactly as it came, for others to
        // answer.
        if (!_GetActionStatus(action, state, view, start, end, enterable))
            continue;
        // The title is worked out after the state, because an empty title takes the visibility
        // away again and has to have the last word.
        VString title;
        if (_DynamicDisplayName(action, title)) {
            // An item whose title the document cannot give goes.
            if (title.IsEmpty())
                state.SetVisible(false);
            it->second.SetDisplayName(title);
            // The title and the changed visibility go into the kept entry too; otherwise a
            // deferred pass would bring the item back visible and without its title. Actions that
            // are not stored, such as cut or those of an open header, have no entry, hence the
            // test.
            if (auto kept = fActionStates.Find(it->second.Action()); kept != fActionStates.End()) {
                kept->second.SetDisplayName(title);
                kept->second.SetState(state);
            }
        }
        it->second.SetState(state);
        // The rules write fValueForUpdate through the const action, as a second result beside the
        // state. It is empty when there is no single value to show.
        it->second.SetValueForUpdate(action.fValueForUpdate);
    }
    // Outside a pass a single action may be asked again for the same selection, and then the kept
    // states are worth looking up.
    fFreshPass = false;
}

// Computes or recalls the state of one action. The order is: actions not answered at all, kept
// states, the rules shared with text entries, the gate of the context, and last the chain for
// actions with or without a value. False means the action is unknown here, and ioState is then
// unchanged.
bool VFormObjectWriteActionController::_GetActionStatus(const stCompositeAction& inAction, V8ZUIState& ioState,
                                                        VStyledTextEditView* inView, int32_t inStart, int32_t inEnd,
                                                        bool inEnterable)
{
    // Cleared first so that a value from an earlier computation on the same object cannot be taken
    // for the present one.
    inAction.fValueForUpdate.Clear();
    const bool plain = inAction.fTarget == stCompositeAction::kTarget_None && !inAction.fHasParameter;
    // These two are left to others: with false the caller does not touch their items.
    if (plain && (WritePlainIs(inAction, "duplicate") || WritePlainIs(inAction, "showClipboard")))
        return false;
    // A header or footer opened from outside is asked afresh.
    const bool openFlow = _HeaderAndFooterOpen() && (inAction.fTarget == stCompositeAction::kTarget_Header ||
                                                     inAction.fTarget == stCompositeAction::kTarget_Footer);
    // A state computed since the caches were cleared.
    V8ZUIState kept;
    VString keptValue;
    // Skipped in a fresh pass, where the collection of kept states was just emptied and each
    // lookup would be in vain.
    if (!openFlow && !fFreshPass && _GetDeferredActionStatus(inAction.fFullAction, kept, nullptr, &keptValue)) {
        ioState = kept;
        // The kept state may come from a time when there was a view. Without one the item must not
        // be enabled, whatever was stored.
        ioState.SetEnabled(inView != nullptr && kept.IsEnabled());
        inAction.fValueForUpdate = keptValue;
        return true;
    }
    // A caller may ask for another range than the one of the pass. The styles are then computed
    // for that range, and everything cached for the old one goes, including the paragraph list.
    if (fCaches->fStart != inStart || fCaches->fEnd != inEnd) {
        // Another selection than the pass's: the styles are of that one.
        *fCaches = Caches();
        fCaches->fStart = inStart;
        fCaches->fEnd = inEnd;
    }
    StatusCall call;
    call.fView = inView;
    call.fStart = inStart;
    call.fEnd = inEnd;
    call.fEnterable = inEnterable;
    // Nearly all rules that change the document are enabled by this one flag, so that neither an
    // area that is dimmed or not enterable nor one without a view offers them.
    call.fGate = inEnterable && inView != nullptr;
    call.fState = ioState;
    // The state of an open header or footer is not kept, since it is not looked up either.
    bool stored = !openFlow;
    bool known = false;
    // Undo, redo and paste depend on things the change stamp and the selection do not cover, such
    // as the contents of the pasteboard. A kept state could therefore be out of date with nothing
    // to show it.
    if (plain && (WritePlainIs(inAction, "cut") || WritePlainIs(inAction, "copy") || WritePlainIs(inAction, "paste") ||
                  WritePlainIs(inAction, "clear") || WritePlainIs(inAction, "undo") || WritePlainIs(inAction, "redo") ||
                  WritePlainIs(inAction, "selectAll"))) {
        // The editing actions are asked afresh each time.
        known = _GetTextStatus(inAction, call);
        stored = false;
    } else if (_GetTextStatus(inAction, call)) {
        known = true;
    } else {
        // The gate settles some actions by the context alone and then sets done. Without done its
        // return value says nothing, and the chain's answer replaces it.
        bool done = false;
        known = _GetContextGateStatus(inAction, call, done);
        if (!done)
            known = inAction.fHasParameter ? _GetValueStatus(inAction, call) : _GetPlainStatus(inAction, call);
    }
    if (!known)
        return false;
    // The last word for all rules: some, such as zoom or print, enable their item without asking
    // for the view. The state is still known and stored, just off and hidden.
    if (inView == nullptr) {
        // Nothing can be done without the editing view.
        call.Enable(false);
        inAction.fValueForUpdate.Clear();
    }
    ioState = call.fState;
    // Stored after the adjustment for the view, so that the kept state is the one that was given
    // out.
    if (stored)
        _StoreState(inAction, ioState);
    return true;
}

// ---------------------------------------------------------------------------
// The caches

const VDocText* VFormObjectWriteActionController::_ShownDocument() const
{
    // Null without an area, and also when no document is bound to it. The style methods turn that
    // into an empty style, which the rules in turn treat as nothing selected.
    IWriteIntf* intf = fArea != nullptr ? fArea->GetBoundDocument() : nullptr;
    return intf != nullptr ? intf->GetDocument() : nullptr;
}

// The style of the document node, with its page size, the orientation of its first section and the
// columns set for all sections. The reference points into the caches and holds until these are
// cleared.
const VFormObjectWriteActionController::NodeStyle& VFormObjectWriteActionController::_DocumentStyle()
{
    Caches& c = *fCaches;
    if (c.fDocumentValid)
        return c.fDocument;
    // Marked before the work, so that without a document the empty style is remembered as well.
    c.fDocumentValid = true;
    ++fComputations.fDocument;
    c.fDocument = NodeStyle();
    if (const VDocText* doc = _ShownDocument()) {
        c.fDocument.fExists = true;
        double width = 0, height = 0;
        // Points become twips, 20 to the point: an A4 page of 595 by 842 points is stored as 11900
        // by 16840. paperMatches compares papers in the same unit. Without a page size both stay
        // 0.
        if (doc->GetPageSize(width, height)) {
            c.fDocument.fPageWidth = int32_t(std::lround(width * 20));
            c.fDocument.fPageHeight = int32_t(std::lround(height * 20));
        }
        // The orientation of the document is its first section's.
        c.fDocument.fOrientation = WriteOrientationOf(WriteSectionStyleOf(*doc, 1, kPageSection_All).Get());
        // The reader writes neither the page size nor the orientation set above, so the order of
        // these steps does not matter to them. The columns come from the style of section 0 and
        // not from the document node.
        WriteBoxReader(c.fDocument).Read(*doc);
        if (VRefPtr<VDocClassStyle> all = WriteSectionStyleOf(*doc, 0, kPageSection_All))
            WriteReadColumns(c.fDocument, *all);
    }
    return c.fDocument;
}

// The common style of the paragraphs the selection meets, in one of three modes for the sides of
// their boxes. The class, the alignment and the class for the next paragraph are compared
// directly; the box properties are first merged with the style sheets and then read by a
// WriteBoxReader that marks what differs.
const VFormObjectWriteActionController::NodeStyle& VFormObjectWriteActionController::_ParagraphStyle(int32_t inMode)
{
    Caches& c = *fCaches;
    // Any other mode reads as 0, which also keeps the index inside the arrays of three.
    const int32_t mode = inMode < 0 || inMode > 2 ? 0 : inMode;
    if (c.fParagraphValid[mode])
        return c.fParagraph[mode];
    c.fParagraphValid[mode] = true;
    ++fComputations.fParagraph;
    NodeStyle& style = c.fParagraph[mode];
    style = NodeStyle();
    const VDocText* doc = _ShownDocument();
    if (doc == nullptr)
        return style;
    // Mode 0: the paragraph at the selection start and those the selection
    // goes on into; modes 1 and 2 the same paragraphs as a block.
    if (!c.fParagraphsValid) {
        // EditedFlow gives the flow the view edits, the body or a header or footer, so the
        // positions fit those of the selection.
        c.fParagraphsValid = true;
        c.fParagraphs = fArea->EditedFlow(*doc).GetParagraphs();
    }
    bool first = true;
    // The paragraphs' boxes; modes 1 (inside) and 2 (outside) read the
    // sides the paragraphs have between them or around them.
    std::vector<const VDocParagraph*> met;
    for (const VDocFlow::ParaAt& at : c.fParagraphs) {
        // Paragraphs that end before the selection are passed over. The comparison is strict: a
        // caret right behind the last character of a paragraph still belongs to it.
        const int32_t length = at.fParagraph->GetText().GetLength();
        if (at.fStart + length < c.fStart)
            continue;
        // A paragraph that begins exactly where a real selection ends is not part of it. With
        // paragraphs starting at 0 (length 5) and 6, the selection 2 to 6 meets the first only,
        // while a caret at 6 skips the first, since 5 is below 6, and takes the second.
        if (at.fStart > c.fEnd || (!first && at.fStart == c.fEnd && c.fEnd > c.fStart))
            break;
        met.push_back(at.fParagraph);
        const int32_t align = WriteStatusAlignOf(*at.fParagraph);
        const VString& sheet = at.fParagraph->GetClass();
        const auto nextIt = at.fParagraph->GetProperties().find(kDOC_PROP_NEW_PARA_CLASS);
        const VString next = nextIt != at.fParagraph->GetProperties().end() ? nextIt->second.GetString() : VString();
        // The first paragraph gives the values the others are compared with. A selection that
        // meets no paragraph leaves fExists false.
        if (first) {
            style.fExists = true;
            style.fTextAlign = align;
            style.fClass = sheet;
            style.fNewParaClass = next;
            first = false;
            continue;
        }
        // Once 4 it stays 4, because WriteStatusAlignOf does not return that number and each
        // further paragraph differs from it.
        if (style.fTextAlign != align)
            style.fTextAlign = 4;
        if (!style.fClass.EqualToString(sheet, true))
            style.fClass = VString("###");
        if (!style.fNewParaClass.EqualToStringRaw(next))
            style.fNewParaClass = VString("###");
    }
    // One reader for all the paragraphs: it is the memory of what has been seen that turns
    // different values into "several".
    WriteBoxReader reader(style);
    const VDocParagraph* read = nullptr;
    uint32_t readSides = 0;
    for (size_t i = 0; i < met.size(); ++i) {
        // Which sides a paragraph contributes. For three paragraphs, mode 1 reads the bottom of
        // the first, top and bottom of the second and the top of the third; mode 2 reads left and
        // right of all three, the top of the first and the bottom of the last. A single paragraph
        // has no side in mode 1 and all four in mode 2.
        uint32_t sides = kDocSide_All;
        if (mode == 1)
            sides = (i == 0 ? 0u : uint32_t(kDocSide_Top)) | (i + 1 == met.size() ? 0u : uint32_t(kDocSide_Bottom));
        else if (mode == 2)
            sides = uint32_t(kDocSide_Left | kDocSide_Right) | (i == 0 ? uint32_t(kDocSide_Top) : 0u) |
                    (i + 1 == met.size() ? uint32_t(kDocSide_Bottom) : 0u);
        // A paragraph of the sheet of the one read before, with no
        // properties of its own either, reads the same for the same sides.
        if (read != nullptr && sides == readSides && met[i]->GetProperties().empty() && read->GetProperties().empty() &&
            met[i]->GetClass().EqualToStringRaw(read->GetClass()))
            continue;
        // The paragraph's own properties and those it gets through its style sheet come together
        // in a temporary style. The reader looks at that, so a value set by the sheet counts like
        // one set on the paragraph.
        VDocClassStyle merged;
        VDocBox::MergeParagraph(*doc, *met[i], merged);
        reader.Read(merged, sides);
        // Remembered only for paragraphs really read. The ones skipped above equal this one, so
        // the next paragraph can still be compared with it.
        read = met[i];
        readSides = sides;
    }
    return style;
}

// The picture that the image actions work on: the selected floating one, else the first inline one
// in the selection. Null when there is none. Besides the style it fills fImageID, which is empty
// for an inline picture, and fImagePos. The anchoring and exact-selection rules read those two
// from the caches, so they call this method first.
const VFormObjectWriteActionController::NodeStyle* VFormObjectWriteActionController::_ImageStyle()
{
    Caches& c = *fCaches;
    // An earlier search without a result is answered from the flags too, with null.
    if (c.fImageValid)
        return c.fHasImage ? &c.fImage : nullptr;
    c.fImageValid = true;
    ++fComputations.fImage;
    c.fHasImage = false;
    c.fImage = NodeStyle();
    c.fImagePos = -1;
    c.fImageID.Clear();
    const VDocText* doc = _ShownDocument();
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    if (doc == nullptr)
        return nullptr;
    VRefPtr<VDocNode> image;
    VString fixed;
    // A floating picture selected as an object goes before any inline one, since the text
    // selection says nothing about it.
    if (view != nullptr && view->GetSelectedFixedNodeID(fixed) && !fixed.IsEmpty()) {
        image = AdoptRef(doc->RetainNodeByID(fixed));
        // The selected node can be of another kind than a picture; it is then dropped and the
        // search goes on in the text.
        if (image && image->GetType() == kDOC_NODE_TYPE_IMAGE) {
            c.fImageID = fixed;
            c.fImagePos = -10000;
            // A picture without the anchor property counts as placed on pages, the same as one
            // that says "page".
            const auto anchor = image->GetProperties().find(kDOC_PROP_IMAGE_ANCHOR);
            const bool page = anchor == image->GetProperties().end() ||
                              anchor->second.GetString().EqualToString(VString("page"), false);
            // Placed on pages: the stored box (the paper when none),
            // alignments (none: at its offsets from the corner, as at the
            // left and top), section (none: all) and page (none: the
            // first). Anchored to a paragraph: the current section.
            auto code = [&image](eDocProperty inProperty, int32_t inDefault) {
                // The first number of the property, or the default when it is absent, empty or not
                // finite. The last test matters because casting a NaN or an infinity to int32_t is
                // undefined.
                const auto it = image->GetProperties().find(inProperty);
                if (it == image->GetProperties().end() || it->second.GetNumbers().empty() ||
                    !std::isfinite(it->second.GetNumbers().front()))
                    return inDefault;
                return int32_t(it->second.GetNumbers().front());
            };
            // In front of the text (1) or behind it (0, as stored without it).
            c.fImage.fAnchorLayout = code(kDOC_PROP_ANCHOR_LAYOUT, 0) == 1 ? 1 : 0;
            c.fImage.fAnchorOrigin = code(kDOC_PROP_ANCHOR_ORIGIN, 3);
            c.fImage.fAnchorHAlign = code(kDOC_PROP_ANCHOR_HALIGN, 1);
            c.fImage.fAnchorVAlign = code(kDOC_PROP_ANCHOR_VALIGN, 1);
            // The section is summed up in one number: -2 for a picture anchored to a paragraph, 1
            // or more for a given section, -1 for all sections. A stored 0 becomes -1 here. The
            // page gets the same -2 when the picture belongs to a paragraph, and 1 when none is
            // stored.
            const int32_t section = code(kDOC_PROP_ANCHOR_SECTION, -1);
            c.fImage.fAnchorSection = !page ? -2 : section >= 1 ? section : -1;
            c.fImage.fAnchorPage = page ? code(kDOC_PROP_ANCHOR_PAGE, 1) : -2;
        } else {
            image = nullptr;
        }
    }
    if (!image) {
        // The first inline picture of the range (at a caret: the one after it).
        const int32_t end = c.fEnd > c.fStart ? c.fEnd : c.fStart + 1;
        // The list may have been made by another style already; the three places that fill it do
        // so in the same way.
        if (!c.fParagraphsValid) {
            c.fParagraphsValid = true;
            c.fParagraphs = fArea->EditedFlow(*doc).GetParagraphs();
        }
        for (const VDocFlow::ParaAt& at : c.fParagraphs) {
            const VStyledText& text = at.fParagraph->GetText();
            const int32_t length = text.GetLength();
            if (at.fStart + length < c.fStart)
                continue;
            if (at.fStart > end || image)
                break;
            // The selection in positions of this paragraph, held within its text. For a paragraph
            // at 10 with 8 characters and a selection from 4 to 14, from is 0 (not -6) and to is
            // 4.
            const int32_t from = std::clamp(c.fStart - at.fStart, 0, length);
            const int32_t to = std::clamp(end - at.fStart, 0, length);
            for (const VStyledText::RefAt& ref : text.GetRefs(from, to)) {
                // References of other kinds are passed over, and so are those that only touch the
                // range: a picture ending where the range begins is not in it.
                if (ref.fKind != kSpanTextRef_Image || ref.fEnd <= from || ref.fStart >= to)
                    continue;
                // The reference holds the ID of the picture's node. If no node is found for it,
                // image stays null, the inner loop ends, and the search goes on with the next
                // paragraph.
                image = AdoptRef(doc->RetainNodeByID(ref.fSource));
                if (image) {
                    // The paragraph's start is added again, so that the position can be compared
                    // with the selection. The layout of -1 marks a picture in the text line; 0 and
                    // 1 are for floating ones.
                    c.fImagePos = at.fStart + ref.fStart;
                    c.fImage.fAnchorLayout = -1;
                }
                break;
            }
        }
    }
    if (!image)
        return nullptr;
    // From here on there is a picture, floating or inline, and both get their class and box
    // properties the same way.
    c.fHasImage = true;
    c.fImage.fExists = true;
    c.fImage.fClass = image->GetClass();
    WriteBoxReader(c.fImage).Read(*image);
    for (const auto& [property, target] :
         {std::pair{kDOC_PROP_WIDTH, &c.fImage.fWidth}, std::pair{kDOC_PROP_HEIGHT, &c.fImage.fHeight}}) {
        // The picture's own width and height, stored as plain numbers in points, go over what the
        // reader left. This must come after the read, which would otherwise replace the width with
        // that of the box.
        const auto it = image->GetProperties().find(property);
        if (it != image->GetProperties().end() && !it->second.GetNumbers().empty())
            target->Set(it->second.GetNumbers().front(), kCSSUNIT_PT);
    }
    return &c.fImage;
}

// The style of the section the selection starts in. It also sets fSectionIndex and the flags for
// first and left pages, which is why several callers run it and ignore the result.
const VFormObjectWriteActionController::NodeStyle& VFormObjectWriteActionController::_SectionStyle()
{
    Caches& c = *fCaches;
    if (c.fSectionValid)
        return c.fSection;
    c.fSectionValid = true;
    ++fComputations.fSection;
    c.fSection = NodeStyle();
    const VDocText* doc = _ShownDocument();
    if (doc == nullptr)
        return c.fSection;
    // The section of the selection start: one more for each body paragraph
    // before it that starts a section (the first one excepted).
    if (!c.fParagraphsValid) {
        c.fParagraphsValid = true;
        c.fParagraphs = fArea->EditedFlow(*doc).GetParagraphs();
    }
    c.fSectionIndex = 1;
    for (const VDocFlow::ParaAt& at : c.fParagraphs) {
        // Paragraphs behind the selection start cannot change the section, so the walk ends there.
        if (at.fStart > c.fStart)
            break;
        // With sections starting at 0, 40 and 90 and the selection at 60, the one at 40 is counted
        // and the index is 2. The paragraph at 0 belongs to section 1, the starting value.
        // Paragraphs whose parent is not the document itself, such as those in a table, do not
        // count.
        if (at.fStart > 0 && at.fParagraph->StartsSection() && at.fParagraph->GetParent() == doc)
            ++c.fSectionIndex;
    }
    // A header or footer the view edits is of its own section.
    if (!fArea->IsEditingBody())
        c.fSectionIndex = fArea->GetSectionOfSelection(*doc, c.fStart);
    c.fSection.fExists = true;
    // The name under which the section's page style is kept, and not a class the user chose.
    c.fSection.fClass = VDocText::GetClassPageSection(kPageSection_All, c.fSectionIndex);
    c.fSection.fOrientation = WriteOrientationOf(WriteSectionStyleOf(*doc, c.fSectionIndex, kPageSection_All).Get());
    double width = 0, height = 0;
    if (doc->GetPageSize(width, height)) {
        c.fSection.fPageWidth = int32_t(std::lround(width * 20));
        c.fSection.fPageHeight = int32_t(std::lround(height * 20));
    }
    {
        // The properties of all sections under the section's own.
        VDocClassStyle merged;
        // Section 0, the properties for all sections, goes in first and the section's own after
        // it. A section without a style of its own thus reads as the common one, and the columns
        // are read from the same merged result.
        for (const int32_t section : {0, c.fSectionIndex})
            if (VRefPtr<VDocClassStyle> style = WriteSectionStyleOf(*doc, section, kPageSection_All))
                (void)VDocBox::Merge(merged, *style);
        WriteBoxReader(c.fSection).Read(merged);
        WriteReadColumns(c.fSection, merged);
    }
    // A style for the first page or for the left pages exists only when the section treats these
    // differently; its mere presence answers the two "different pages" items. Nothing in it is
    // read.
    c.fHasFirstPage = bool(WriteSectionStyleOf(*doc, c.fSectionIndex, kPageSection_First));
    c.fHasLeftRight = bool(WriteSectionStyleOf(*doc, c.fSectionIndex, kPageSection_Left));
    return c.fSection;
}

// The header or footer of the current section, for the page kind the view has open. Null if the
// section has none of that kind. The section has to be computed first, because the lookup goes by
// fSectionIndex.
const VFormObjectWriteActionController::NodeStyle* VFormObjectWriteActionController::_HeaderOrFooterStyle(bool inFooter)
{
    Caches& c = *fCaches;
    const size_t which = inFooter ? 1 : 0;
    if (!c.fFlowValid[which]) {
        c.fFlowValid[which] = true;
        c.fFlow[which] = NodeStyle();
        c.fHasFlow[which] = false;
        (void)_SectionStyle();
        // Asked without making one: the document does not change.
        if (auto* doc = const_cast<VDocText*>(_ShownDocument())) {
            // The false passed to both calls asks for an existing flow only. The const_cast is
            // there because the two methods are not const; a status query must leave the document
            // as it is.
            const auto kind = ePageSection(_HeaderAndFooterKind());
            VRefPtr<VDocContainer> flow = AdoptRef(inFooter ? doc->RetainFooter(c.fSectionIndex, kind, false)
                                                            : doc->RetainHeader(c.fSectionIndex, kind, false));
            if (flow) {
                c.fHasFlow[which] = true;
                c.fFlow[which].fExists = true;
                WriteBoxReader(c.fFlow[which]).Read(*flow);
            }
        }
    }
    // Answered from the flag and not from the pointer of the flow, which is released again above;
    // only the values read from it are kept.
    return c.fHasFlow[which] ? &c.fFlow[which] : nullptr;
}

// The character styles of the selection in the edited flow, kept for the pass. All the character
// rules share this one tree, which is what makes a tool bar with many font items affordable. The
// pointer belongs to the caches.
const VTreeTextStyle* VFormObjectWriteActionController::_TextStyles()
{
    Caches& c = *fCaches;
    if (c.fTextStylesValid)
        return c.fTextStyles.Get();
    c.fTextStylesValid = true;
    ++fComputations.fCharacters;
    if (const VDocText* doc = _ShownDocument())
        c.fTextStyles = AdoptRef(fArea->EditedFlow(*doc).RetainStyles(c.fStart, c.fEnd));
    return c.fTextStyles.Get();
}

const VFormObjectWriteActionController::NodeStyle*
VFormObjectWriteActionController::_StyleOfContext(const stCompositeAction& inAction, int32_t inParagraphMode,
                                                  int32_t& outNodeType)
{
    // The one place where the context of an action is turned into a style and a node type: 0 the
    // document, 1 a section, header or footer, 2 a paragraph, 3 a picture. The type is set even
    // when the result is null, as the rules test it on its own. The pointer leads into the caches,
    // so it must not be kept beyond the computation.
    switch (inAction.fTarget) {
        case stCompositeAction::kTarget_Doc:
            outNodeType = 0;
            return &_DocumentStyle();
        case stCompositeAction::kTarget_Section:
            outNodeType = 1;
            return &_SectionStyle();
        case stCompositeAction::kTarget_Header:
        case stCompositeAction::kTarget_Footer:
            // The header or footer the view edits, or the one the section's
            // menu opens from outside.
            outNodeType = 1;
            // Null while no header or footer is open, even if the section has one; the rules then
            // switch the action off.
            return _HeaderAndFooterOpen() ? _HeaderOrFooterStyle(inAction.fTarget == stCompositeAction::kTarget_Footer)
                                          : nullptr;
        case stCompositeAction::kTarget_Image:
            outNodeType = 3;
            return _ImageStyle();
        // Everything else, an action without a context included, is about the paragraphs. This is
        // the only case that uses the mode.
        default: {
            outNodeType = 2;
            const NodeStyle& style = _ParagraphStyle(inParagraphMode);
            return style.fExists ? &style : nullptr;
        }
    }
}

// ---------------------------------------------------------------------------
// The actions the area shares with styled text entries

bool VFormObjectWriteActionController::_GetTextStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    // The rules of this method come before those of the contexts and chains, so an action answered
    // here does not reach the others. False passes it on.
    const bool plain = inAction.fTarget == stCompositeAction::kTarget_None && !inAction.fHasParameter;
    VStyledTextEditView* view = ioCall.fView;
    const bool selection = ioCall.fStart < ioCall.fEnd;
    if (plain) {
        // -1 says that the action is none of these. A bool put into it becomes 0 or 1, so the test
        // for enabled >= 0 further down finds any of the seven names, whether on or off. Copying
        // and selecting need no enterable area; the others do, and the gate in front of CanUndo
        // and CanRedo also ensures that there is a view.
        int32_t enabled = -1;
        if (WritePlainIs(inAction, "cut"))
            enabled = selection && ioCall.fGate;
        else if (WritePlainIs(inAction, "copy"))
            enabled = selection;
        else if (WritePlainIs(inAction, "paste"))
            enabled = ioCall.fGate && VPasteboard::Get().IsTextAvailable();
        else if (WritePlainIs(inAction, "clear"))
            enabled = ioCall.fGate;
        else if (WritePlainIs(inAction, "undo"))
            enabled = ioCall.fGate && view->CanUndo();
        else if (WritePlainIs(inAction, "redo"))
            enabled = ioCall.fGate && view->CanRedo();
        else if (WritePlainIs(inAction, "selectAll"))
            enabled = view != nullptr;
        if (enabled >= 0) {
            // Set one by one and not through Enable, so that a menu keeps its cut, copy and paste
            // items in sight while they are disabled.
            ioCall.fState.SetEnabled(enabled == 1);
            ioCall.fState.SetVisible(true);
            return true;
        }
    }
    if (inAction.fTarget == stCompositeAction::kTarget_Spell) {
        // The area checks no spelling through actions.
        ioCall.Enable(false);
        ioCall.fState.SetChecked(false);
        return true;
    }
    const bool background =
        inAction.fHasParameter ? WriteValuedIs(inAction, "backgroundColor") : WritePlainIs(inAction, "backgroundColor");
    // The background colour with a context is a node's, not the text's.
    if (background && inAction.fTarget != stCompositeAction::kTarget_None)
        return false;
    // styles is captured by reference and set by the helper below at its first use. An action that
    // needs no character styles does not cause them to be computed.
    const VTreeTextStyle* styles = nullptr;
    // Gives the style of the whole selection if the attribute has one value there. False covers
    // three cases: no styles, several values, and an attribute that no text states. The rules for
    // an item without a value show each of them as mixed.
    auto uniform = [&](uint32_t inBit, VTextStyle& outStyle) {
        styles = _TextStyles();
        if (styles == nullptr || (styles->fMixed & inBit) != 0 || !styles->fUniform.Has(inBit))
            return false;
        outStyle = styles->fUniform;
        return true;
    };
    VTextStyle style;
    if (inAction.fHasParameter) {
        if (WriteValuedIs(inAction, "font")) {
            // The area has no font panel: no such item.
            ioCall.Enable(false);
            ioCall.fState.SetChecked(false);
            return true;
        }
        if (WriteValuedIs(inAction, "fontSize")) {
            // Enabled first, then narrowed: a size that cannot be parsed switches the item off
            // again below, while one that merely differs from the selection's leaves it on and
            // unchecked.
            ioCall.Enable(ioCall.fGate);
            ioCall.fState.SetChecked(false);
            double points = 0;
            // The sizes are compared in twentieths of a point, so that rounding in the stored size
            // does not matter: 10.5 gives 210 on both sides, and 12.01 rounds to the 240 of 12.
            if (!VFormObjectTextActionController::_ParseFontSizeFromCSS(inAction.fValue, points))
                ioCall.Enable(false);
            else if (uniform(VTextStyle::kSize, style))
                ioCall.fState.SetChecked(std::round(points * 20) == std::round(style.fSize * 20));
            return true;
        }
        if (WriteValuedIs(inAction, "color") || background) {
            ioCall.Enable(ioCall.fGate);
            ioCall.fState.SetChecked(false);
            // The "?" item stands for the colour panel. It is checked only while the panel is
            // visible and the kept chooser state fits this very item: neither the whole object nor
            // single sides, and the foreground flag as the name of the action asks.
            if (inAction.fValue.EqualToString(VString("?"), false)) {
                const VFormObject_Write::ColorChooserState& kept = fArea->GetColorChooserState();
                ioCall.fState.SetChecked(VColorPanel::Get()->IsVisible() && !kept.fWholeObject && !kept.fHasSides &&
                                         kept.fForeground == !background && kept.fNodeType == 8 && kept.fTarget == 0);
                return true;
            }
            uint32_t argb = 0;
            const uint32_t bit = background ? VTextStyle::kBackColor : VTextStyle::kColor;
            // Text that is no colour leaves the item enabled and unchecked. The flag for the
            // background goes into the parser as well as into the choice of the field, so both
            // have to follow the same variable.
            if (VFormObjectTextActionController::_ParseFontColorFromCSS(inAction.fValue, argb, background) &&
                uniform(bit, style))
                ioCall.fState.SetChecked(argb == (background ? style.fBackColor : style.fColor));
            return true;
        }
        // Any other action with a value belongs to the contexts and chains.
        return false;
    }
    if (WritePlainIs(inAction, "computeExpressions") || WritePlainIs(inAction, "freezeExpressions") ||
        WritePlainIs(inAction, "visibleReferences")) {
        // All three need the view, since they work on what it shows. Freezing replaces expressions
        // in the document and thus needs the gate on top of it. For the other two an area that is
        // not enterable is no hindrance.
        const bool on = view != nullptr && (!WritePlainIs(inAction, "freezeExpressions") || ioCall.fGate);
        ioCall.Enable(on);
        ioCall.fState.SetChecked(on && WritePlainIs(inAction, "visibleReferences") && (view->ShowRefs() & 0x2AA) != 0);
        return true;
    }
    if (WritePlainIs(inAction, "fontSize") || WritePlainIs(inAction, "color") || background) {
        ioCall.Enable(ioCall.fGate);
        // The mixed flag may be left over from the state passed in, so it is taken back before the
        // rule decides.
        ioCall.fState.SetMixed(false);
        if (WritePlainIs(inAction, "fontSize")) {
            if (uniform(VTextStyle::kSize, style)) {
                // %g drops zeros at the end, so 12 becomes "fontSize?value=12pt" and 10.5 becomes
                // "fontSize?value=10.5pt". This is the form the action with a value parses again.
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%gpt", style.fSize);
                inAction.fValueForUpdate = VString("fontSize?value=").AppendString(VString(buffer));
            } else {
                ioCall.fState.SetMixed(true);
            }
            return true;
        }
        const uint32_t bit = background ? VTextStyle::kBackColor : VTextStyle::kColor;
        if (uniform(bit, style)) {
            VString css;
            VFormObjectTextActionController::_SerializeFontColorToCSS(background ? style.fBackColor : style.fColor, css,
                                                                      background);
            // The value carries the whole action with it, ready to be compared with the items of a
            // colour menu.
            inAction.fValueForUpdate =
                VString(background ? "backgroundColor?value=" : "color?value=").AppendString(css);
        } else {
            ioCall.fState.SetMixed(true);
        }
        return true;
    }
    // The four faces differ only in their name and bit, so a table replaces four equal rules.
    // _FaceOfRange does the work for each.
    struct Face {
        const char* fName;
        uint32_t fBit;
    };
    static const Face kFaces[] = {{"fontBold", VTextStyle::kBold},
                                  {"fontItalic", VTextStyle::kItalic},
                                  {"fontUnderline", VTextStyle::kUnderline},
                                  {"fontLinethrough", VTextStyle::kStrike}};
    for (const Face& face : kFaces) {
        if (!WritePlainIs(inAction, face.fName))
            continue;
        // Checked and mixed can both be set: a selection that is bold in part is shown as both.
        bool some = false, mixed = false;
        _FaceOfRange(_TextStyles(), face.fBit, some, mixed);
        // A selection that varies counts as having the attribute.
        ioCall.fState.SetChecked(some);
        ioCall.fState.SetMixed(mixed);
        ioCall.Enable(ioCall.fGate);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Context gates

bool VFormObjectWriteActionController::_GetContextGateStatus(const stCompositeAction& inAction, StatusCall& ioCall,
                                                             bool& outDone)
{
    // outDone is false unless a case settles the action here. Where it stays false the return
    // value has no meaning, and the chains decide.
    outDone = false;
    // 2 is the embedded view, 0 the draft and 1 the paged one, as the pageMode rule names them.
    const int32_t pageMode = fArea->GetViewSettings().layoutPageMode;
    switch (inAction.fTarget) {
        case stCompositeAction::kTarget_Image:
            // No picture, no image action: this saves the image rules of the chains from each
            // handling that case for themselves.
            if (_ImageStyle() == nullptr) {
                ioCall.Enable(false);
                outDone = true;
                return true;
            }
            return false;
        case stCompositeAction::kTarget_Section: {
            // The embedded view offers nothing for sections, whatever the action.
            if (pageMode == 2) {
                ioCall.Enable(false);
                outDone = true;
                return true;
            }
            const bool first = !inAction.fHasParameter && WritePlainIs(inAction, "differentFirstPage");
            const bool leftRight = !inAction.fHasParameter && WritePlainIs(inAction, "differentLeftRightPages");
            // These four exist in the section context only and are in no chain, so they have to be
            // answered here. Other section actions, such as margins or columns, go on to the
            // chains.
            if ((!inAction.fHasParameter && WritePlainIs(inAction, "reset")) || first || leftRight ||
                WriteValuedIs(inAction, "name")) {
                ioCall.Enable(ioCall.fGate);
                if (first || leftRight) {
                    (void)_SectionStyle();
                    // The flags are filled by the call of _SectionStyle before this test. Read
                    // without it, they would still have their starting value of false.
                    if (first ? fCaches->fHasFirstPage : fCaches->fHasLeftRight)
                        ioCall.fState.SetChecked(true);
                }
                outDone = true;
                return true;
            }
            return false;
        }
        case stCompositeAction::kTarget_Header:
        case stCompositeAction::kTarget_Footer:
            // Opened from outside, or while the view edits a header or
            // footer of the section, where the section has one: its
            // removal by the base gate, the other actions by their families.
            if (_HeaderAndFooterOpen() &&
                _HeaderOrFooterStyle(inAction.fTarget == stCompositeAction::kTarget_Footer) != nullptr) {
                // Only "remove" is settled here. The other actions of an existing header or footer
                // go to the box and paragraph rules, which get its style through _StyleOfContext.
                if (inAction.fHasParameter || !WritePlainIs(inAction, "remove"))
                    return false;
                ioCall.Enable(ioCall.fGate);
                outDone = true;
                return true;
            }
            // Otherwise (the caret in the body, or no such header or
            // footer) they are off.
            ioCall.Enable(false);
            outDone = true;
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// The chains

namespace {

// kWriteBegins serves the names that may end with a side: the entry "margin" also finds
// "marginLeft" and "marginTopBottom". All others must match in full, so that "width" does not find
// a longer name.
enum WriteChainMatch : int32_t { kWriteExact = 0, kWriteBegins = 1 };
struct WriteChainEntry {
    // Spelled in the table's own way. WriteFamilyOf compares this spelling exactly, so the lists
    // there have to repeat it letter for letter.
    const char* fName;
    WriteChainMatch fMatch;
    uint8_t fChains;
};

// The names of the value and plain status chains, in the order a name is
// looked up: one table, each entry marked with the chains it belongs to.
enum WriteChain : uint8_t { kInValue = 1, kInPlain = 2, kInValueAndPlain = kInValue | kInPlain };

// The first entry that fits wins. An action missing from this table is unknown to the chains, even
// if a rule for it exists. A new name needs an entry here with its chains, and a place in the
// lists of WriteFamilyOf unless it is for the document rules, which get everything not listed.
constexpr WriteChainEntry kWriteChains[] = {
    {"fontSuperscript", kWriteExact, kInPlain},
    {"fontSubscript", kWriteExact, kInPlain},
    {"refreshImages", kWriteExact, kInPlain},
    {"insertImage", kWriteExact, kInPlain},
    {"insertPageBreak", kWriteExact, kInPlain},
    {"insertSectionBreak", kWriteExact, kInPlain},
    {"insertColumnBreak", kWriteExact, kInPlain},
    {"insertRowAbove", kWriteExact, kInPlain},
    {"insertRowBelow", kWriteExact, kInPlain},
    {"deleteRows", kWriteExact, kInPlain},
    {"insertColumnToTheLeft", kWriteExact, kInPlain},
    {"insertColumnToTheRight", kWriteExact, kInPlain},
    {"deleteColumns", kWriteExact, kInPlain},
    {"print", kWriteExact, kInPlain},
    {"visiblePageFrames", kWriteExact, kInPlain},
    {"visibleHeaders", kWriteExact, kInPlain},
    {"visibleFooters", kWriteExact, kInPlain},
    {"HtmlWYSIWIGEnabled", kWriteExact, kInPlain},
    {"visibleBackground", kWriteExact, kInPlain},
    {"visibleHiddenChars", kWriteExact, kInPlain},
    {"visibleHorizontalRuler", kWriteExact, kInPlain},
    {"visibleVerticalRuler", kWriteExact, kInPlain},
    {"avoidPageBreakInsideEnabled", kWriteExact, kInPlain},
    {"widowAndOrphanControlEnabled", kWriteExact, kInPlain},
    {"merge", kWriteExact, kInPlain},
    {"split", kWriteExact, kInPlain},
    {"borderCollapse", kWriteExact, kInPlain},
    {"updateStyleSheet", kWriteExact, kInPlain},
    {"textUnderlineStyle", kWriteExact, kInValueAndPlain},
    {"textUnderlineColor", kWriteExact, kInValueAndPlain},
    {"textLinethroughStyle", kWriteExact, kInValueAndPlain},
    {"textLinethroughColor", kWriteExact, kInValueAndPlain},
    {"textShadowOffset", kWriteExact, kInValueAndPlain},
    {"textShadowColor", kWriteExact, kInValueAndPlain},
    {"textTransform", kWriteExact, kInValueAndPlain},
    {"dpi", kWriteExact, kInValueAndPlain},
    {"zoom", kWriteExact, kInValueAndPlain},
    {"userUnit", kWriteExact, kInValueAndPlain},
    {"pageMode", kWriteExact, kInValueAndPlain},
    {"pageSize", kWriteExact, kInValueAndPlain},
    {"pageOrientation", kWriteExact, kInValueAndPlain},
    {"columnCount", kWriteExact, kInValueAndPlain},
    {"columnSpacing", kWriteExact, kInValueAndPlain},
    {"columnRuleStyle", kWriteExact, kInValueAndPlain},
    {"columnRuleColor", kWriteExact, kInValueAndPlain},
    {"columnRuleWidth", kWriteExact, kInValueAndPlain},
    {"bookmark", kWriteExact, kInValueAndPlain},
    {"width", kWriteExact, kInValueAndPlain},
    {"height", kWriteExact, kInValueAndPlain},
    {"minWidth", kWriteExact, kInValueAndPlain},
    {"minHeight", kWriteExact, kInValueAndPlain},
    {"margin", kWriteBegins, kInValueAndPlain},
    {"padding", kWriteBegins, kInValueAndPlain},
    {"backgroundColor", kWriteExact, kInValueAndPlain},
    {"backgroundImage", kWriteExact, kInValue},
    {"backgroundPositionH", kWriteExact, kInValueAndPlain},
    {"backgroundPositionV", kWriteExact, kInValueAndPlain},
    {"backgroundRepeat", kWriteExact, kInValueAndPlain},
    {"backgroundClip", kWriteExact, kInValueAndPlain},
    {"backgroundOrigin", kWriteExact, kInValueAndPlain},
    {"backgroundSizeH", kWriteExact, kInValueAndPlain},
    {"backgroundSizeV", kWriteExact, kInValueAndPlain},
    {"borderStyle", kWriteBegins, kInValueAndPlain},
    {"borderColor", kWriteBegins, kInValueAndPlain},
    {"borderWidth", kWriteBegins, kInValueAndPlain},
    {"borderRadius", kWriteExact, kInValueAndPlain},
    {"direction", kWriteExact, kInValueAndPlain},
    {"textAlign", kWriteExact, kInValueAndPlain},
    {"lineHeight", kWriteExact, kInValueAndPlain},
    {"listStyleType", kWriteExact, kInValueAndPlain},
    {"listStartNumber", kWriteExact, kInValueAndPlain},
    {"listStyleImage", kWriteExact, kInValue},
    {"textIndent", kWriteExact, kInValueAndPlain},
    {"verticalAlign", kWriteExact, kInValueAndPlain},
    {"styleSheet", kWriteExact, kInValueAndPlain},
    {"deleteStyleSheet", kWriteExact, kInValue},
    {"newLineStyleSheet", kWriteExact, kInValueAndPlain},
    {"anchorLayout", kWriteExact, kInValueAndPlain},
    {"anchorHorizontalAlign", kWriteExact, kInValueAndPlain},
    {"anchorVerticalAlign", kWriteExact, kInValueAndPlain},
    {"anchorOrigin", kWriteExact, kInValueAndPlain},
    {"anchorSection", kWriteExact, kInValueAndPlain},
    {"anchorPage", kWriteExact, kInValueAndPlain},
    {"moveToFront", kWriteExact, kInPlain},
    {"moveToBack", kWriteExact, kInPlain},
};

// The result points into the static table and stays good. An entry of the other chain is passed
// over: "backgroundImage" is found with a value but not without one, "insertImage" only without.
const WriteChainEntry* WriteChainFind(const VString& inName, uint8_t inChain)
{
    for (const WriteChainEntry& entry : kWriteChains)
        if ((entry.fChains & inChain) != 0 &&
            (entry.fMatch == kWriteExact ? WriteStatusIs(inName, entry.fName) : WriteStatusBegins(inName, entry.fName)))
            return &entry;
    return nullptr;
}

// The family of a chain entry.
enum WriteFamily : int32_t { kWriteCharacter, kWriteParagraph, kWriteBox, kWriteDocument, kWriteSheetImageTable };

// Takes the name of the table entry and not that of the action. "marginLeftRight" has already been
// reduced to "margin" there, and the case of the action's letters no longer matters, so plain
// comparisons are enough.
WriteFamily WriteFamilyOf(const std::string& inName)
{
    static const char* const kCharacter[] = {"textUnderlineStyle",   "textUnderlineColor", "textLinethroughStyle",
                                             "textLinethroughColor", "textShadowOffset",   "textShadowColor",
                                             "textTransform",        "fontSuperscript",    "fontSubscript"};
    static const char* const kParagraph[] = {"direction",
                                             "textAlign",
                                             "lineHeight",
                                             "listStyleType",
                                             "listStartNumber",
                                             "listStyleImage",
                                             "textIndent",
                                             "verticalAlign",
                                             "avoidPageBreakInsideEnabled",
                                             "widowAndOrphanControlEnabled",
                                             "merge",
                                             "split",
                                             "borderCollapse"};
    static const char* const kSheetImageTable[] = {"styleSheet",
                                                   "deleteStyleSheet",
                                                   "newLineStyleSheet",
                                                   "updateStyleSheet",
                                                   "refreshImages",
                                                   "insertImage",
                                                   "anchorLayout",
                                                   "anchorHorizontalAlign",
                                                   "anchorVerticalAlign",
                                                   "anchorOrigin",
                                                   "anchorSection",
                                                   "anchorPage",
                                                   "moveToFront",
                                                   "moveToBack",
                                                   "insertRowAbove",
                                                   "insertRowBelow",
                                                   "deleteRows",
                                                   "insertColumnToTheLeft",
                                                   "insertColumnToTheRight",
                                                   "deleteColumns"};
    for (const char* name : kCharacter)
        if (inName == name)
            return kWriteCharacter;
    for (const char* name : kParagraph)
        if (inName == name)
            return kWriteParagraph;
    for (const char* name : kSheetImageTable)
        if (inName == name)
            return kWriteSheetImageTable;
    static const char* const kBox[] = {"width",   "height",      "minWidth",    "minHeight",   "margin",
                                       "padding", "borderStyle", "borderColor", "borderWidth", "borderRadius"};
    for (const char* name : kBox)
        if (inName == name)
            return kWriteBox;
    // rfind from position 0 can only match at the beginning, so this is a test for the prefix. It
    // takes in all the background names at once.
    if (inName.rfind("background", 0) == 0)
        return kWriteBox;
    // Also the answer for a name in no list. _GetDocumentStatus returns false for what it does not
    // know, so such an action ends up as not answered.
    return kWriteDocument;
}

}   // namespace

bool VFormObjectWriteActionController::_GetValueStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    // The name in front of the value, with the entries marked for the value chain. The plain form
    // below takes the base name with the other mark.
    return _GetChainStatus(inAction.fName, kInValue, inAction, ioCall);
}

bool VFormObjectWriteActionController::_GetPlainStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    return _GetChainStatus(inAction.fBaseName, kInPlain, inAction, ioCall);
}

bool VFormObjectWriteActionController::_GetChainStatus(const VString& inName, uint8_t inChain,
                                                       const stCompositeAction& inAction, StatusCall& ioCall)
{
    // The entry serves only to find the family. The rules of the family look at the action's name
    // again, since they need the side or the exact property.
    const WriteChainEntry* entry = WriteChainFind(inName, inChain);
    if (entry == nullptr)
        return false;
    switch (WriteFamilyOf(entry->fName)) {
        case kWriteCharacter:
            return _GetCharacterStatus(inAction, ioCall);
        case kWriteParagraph:
            return _GetParagraphStatus(inAction, ioCall);
        case kWriteBox:
            return _GetBoxStatus(inAction, ioCall);
        case kWriteSheetImageTable:
            return _GetSheetImageTableStatus(inAction, ioCall);
        default:
            return _GetDocumentStatus(inAction, ioCall);
    }
}

// ---------------------------------------------------------------------------
// Characters

namespace {

// The style queries of a range of character styles: the extension's
// attributes (decoration styles and colours, shadow, transform, vertical
// position) as the range holds them; an attribute no character states
// reads as its default (solid decorations in the text's colour, no shadow,
// no transform, the baseline).
// The character queries over the selection's styles. An attribute a piece
// does not state counts as its default, so that a decoration colour of 0
// stated on one piece and unstated on the next reads as one value.
struct WriteTextStyleExt {
    // May be null; Read answers false then, and so do all the queries built on it. Only the
    // pointer is held, so the object must not outlive the caches.
    const VTreeTextStyle* fStyles;
    // Comparing forms: false when the range holds several values.
    bool GetUnderlineStyle(int32_t inStyle, bool& outSame) const
    {
        return Compare(
            VTextStyle::kUnderlineStyle, [](const VTextStyle& s) { return int32_t(s.fUnderlineStyle); }, inStyle,
            outSame);
    }
    bool GetLineThroughStyle(int32_t inStyle, bool& outSame) const
    {
        return Compare(
            VTextStyle::kStrikeStyle, [](const VTextStyle& s) { return int32_t(s.fStrikeStyle); }, inStyle, outSame);
    }
    bool GetTextTransform(int32_t inTransform, bool& outSame) const
    {
        return Compare(
            VTextStyle::kTransform, [](const VTextStyle& s) { return int32_t(s.fTransform); }, inTransform, outSame);
    }
    bool GetVerticalAlign(int32_t inAlign, bool& outSame) const
    {
        return Compare(
            VTextStyle::kVerticalPosition, [](const VTextStyle& s) { return int32_t(s.fVerticalPosition); }, inAlign,
            outSame);
    }
    // Reading forms.
    bool GetUnderlineStyle(int32_t& outStyle) const
    {
        return Read(
            VTextStyle::kUnderlineStyle, [](const VTextStyle& s) { return int32_t(s.fUnderlineStyle); }, 0, outStyle);
    }
    bool GetLineThroughStyle(int32_t& outStyle) const
    {
        return Read(
            VTextStyle::kStrikeStyle, [](const VTextStyle& s) { return int32_t(s.fStrikeStyle); }, 0, outStyle);
    }
    bool GetTextTransform(int32_t& outTransform) const
    {
        return Read(
            VTextStyle::kTransform, [](const VTextStyle& s) { return int32_t(s.fTransform); }, 0, outTransform);
    }
    // Colours: 0 the text's colour for decorations, no shadow for shadows.
    bool GetUnderlineColor(uint32_t& outColor) const
    {
        return Read(
            VTextStyle::kUnderlineColor, [](const VTextStyle& s) { return s.fUnderlineColor; }, 0u, outColor);
    }
    bool GetLineThroughColor(uint32_t& outColor) const
    {
        return Read(
            VTextStyle::kStrikeColor, [](const VTextStyle& s) { return s.fStrikeColor; }, 0u, outColor);
    }
    bool GetShadowColor(uint32_t& outColor) const
    {
        // A shadow colour with an alpha of 0 cannot be seen and reads as 0, the value for no
        // shadow. A text with an invisible shadow and one without any thus agree.
        return Read(
            VTextStyle::kShadow, [](const VTextStyle& s) { return (s.fShadowColor >> 24) != 0 ? s.fShadowColor : 0u; },
            0u, outColor);
    }
    bool GetShadowDecalH(double& outPoints) const
    {
        // Where no shadow is stated the offset reads as 1 point, so a range with a 1 point shadow
        // in part counts as one offset.
        return Read(
            VTextStyle::kShadow, [](const VTextStyle& s) { return s.fShadowOffset; }, 1.0, outPoints);
    }
    // The text style holds one offset for both directions, hence the same answer. The callers
    // still compare the two.
    bool GetShadowDecalV(double& outPoints) const { return GetShadowDecalH(outPoints); }

private:
    template <typename Get>
    bool Compare(uint32_t inBit, Get inGet, int32_t inValue, bool& outSame) const
    {
        // outSame is false whenever the range has several values, and the return value tells that
        // case from a single value that is just another one: for one value 2 and the question 3
        // the result is true with outSame false.
        outSame = false;
        int32_t value = 0;
        if (!Read(inBit, inGet, 0, value))
            return false;
        outSame = value == inValue;
        return true;
    }
    // The one value of the range, each piece's attribute or its default;
    // false when the pieces differ.
    template <typename Get, typename T>
    bool Read(uint32_t inBit, Get inGet, T inDefault, T& outValue) const
    {
        // Compare and the reading forms all come down to this. The uniform style answers quickly
        // when nothing varies; otherwise the pieces are compared one by one.
        if (fStyles == nullptr)
            return false;
        if ((fStyles->fMixed & inBit) == 0) {
            outValue = fStyles->fUniform.Has(inBit) ? T(inGet(fStyles->fUniform)) : inDefault;
            return true;
        }
        // The mixed bit is not the final answer: it can be set when one piece states the default
        // and another states nothing. The pieces are therefore read with the default filled in,
        // and only a real difference gives false. outValue may have been written by then, so it
        // counts only with a result of true.
        bool first = true;
        for (const VTextStyleRange& piece : fStyles->fPieces) {
            const T value = piece.fStyle.Has(inBit) ? T(inGet(piece.fStyle)) : inDefault;
            if (first)
                outValue = value;
            else if (value != outValue)
                return false;
            first = false;
        }
        // No piece at all means no value.
        return !first;
    }
};

// The two marker values are no colours to compare with or to serialize.
bool WriteSpecialColor(uint32_t inColor) { return inColor == kWriteMixedColor || inColor == kWriteNoColor; }

}   // namespace

// The rules for decorations, shadow, capitals and raised or lowered text. The item is first
// enabled by the gate alone; each branch then sets the check, the mixed flag or the value to show.
// Without character styles most branches leave the check as it came.
bool VFormObjectWriteActionController::_GetCharacterStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    const VTreeTextStyle* styles = _TextStyles();
    const WriteTextStyleExt ext{styles};
    // Only whether some text is underlined or struck matters here. mixedFace is a place for the
    // second result, which both calls write and nothing reads.
    bool underlined = false, struck = false, mixedFace = false;
    _FaceOfRange(styles, VTextStyle::kUnderline, underlined, mixedFace);
    _FaceOfRange(styles, VTextStyle::kStrike, struck, mixedFace);
    const VString& value = inAction.fValue;
    const bool panel = value.EqualToString(VString("?"), false);
    const VFormObject_Write::ColorChooserState& kept = fArea->GetColorChooserState();
    // For text colours the first entry of fSides carries a code and not a side: 13 is asked for
    // the underline, 14 for the strike-through and 133 for the shadow. fHasSides has to be set,
    // which tells these from the plain text colours.
    auto panelShows = [&](int32_t inCode) {
        return VColorPanel::Get()->IsVisible() && !kept.fWholeObject && kept.fNodeType == 8 && kept.fHasSides &&
               kept.fSides[0] == inCode;
    };
    auto& state = ioCall.fState;
    ioCall.Enable(ioCall.fGate);
    if (inAction.fHasParameter) {
        const VString& name = inAction.fName;
        const bool underline = WriteStatusIs(name, "textUnderlineStyle");
        if (underline || WriteStatusIs(name, "textLinethroughStyle")) {
            const bool on = underline ? underlined : struck;
            // A value that parses to the marker is handled as the one for no decoration: its item
            // is checked exactly when no text of the selection is decorated. For a real style the
            // item is compared only if some text is decorated.
            const int32_t style = _ParseTextDecorationStyle(value);
            if (style == kWriteMixed) {
                state.SetChecked(!on);
            } else if (on && styles != nullptr) {
                // When the decorated text has several styles, each of the style items is shown
                // checked and mixed.
                bool same = false;
                if (!(underline ? ext.GetUnderlineStyle(style, same) : ext.GetLineThroughStyle(style, same))) {
                    state.SetChecked(true);
                    state.SetMixed(true);
                } else {
                    state.SetChecked(same);
                    state.SetMixed(false);
                }
            }
            return true;
        }
        const bool underlineColor = WriteStatusIs(name, "textUnderlineColor");
        if (underlineColor || WriteStatusIs(name, "textLinethroughColor")) {
            // Without any decorated text there is no decoration colour to compare, and the state
            // keeps what came in, apart from being enabled.
            if (!(underlineColor ? underlined : struck))
                return true;
            if (panel) {
                state.SetChecked(panelShows(underlineColor ? 13 : 14));
                return true;
            }
            uint32_t color = 0;
            if (styles != nullptr && (underlineColor ? ext.GetUnderlineColor(color) : ext.GetLineThroughColor(color)) &&
                !WriteSpecialColor(color)) {
                // 0 means that the decoration has the colour of the text, so it matches the word
                // "currentColor" and no parsed colour. Any other colour must parse and be equal in
                // all its bits, the alpha included.
                uint32_t parsed = 0xFF000000;
                if (color == 0)
                    state.SetChecked(WriteStatusIs(value, "currentColor"));
                else if (VFormObjectTextActionController::_ParseFontColorFromCSS(value, parsed, false) &&
                         parsed == color)
                    state.SetChecked(true);
            }
            return true;
        }
        // An offset makes sense only where there is one visible shadow, so the item is enabled
        // only for a value in points and a shadow colour that is the same all over and not 0.
        if (WriteStatusIs(name, "textShadowOffset")) {
            uint32_t color = 0;
            const bool shadow = styles != nullptr && value.EndsWith(VString("pt"), false) &&
                                ext.GetShadowColor(color) && !WriteSpecialColor(color) && color != 0;
            ioCall.Enable(shadow && ioCall.fGate);
            // The offsets are compared in twips: "2pt" gives 40, and so does a stored offset of 2
            // times 20. Text without a shadow does not get this far.
            double h = 1, v = 1;
            VDimensionCSS offset;
            if (shadow && ext.GetShadowDecalH(h) && ext.GetShadowDecalV(v) && h == v &&
                WriteStatusLength(value, offset))
                state.SetChecked(WriteStatusWhole(offset) == int32_t(std::lround(h * 20)));
            return true;
        }
        if (WriteStatusIs(name, "textShadowColor")) {
            if (panel) {
                state.SetChecked(panelShows(133));
                return true;
            }
            uint32_t color = 0;
            if (styles != nullptr && ext.GetShadowColor(color) && !WriteSpecialColor(color)) {
                uint32_t parsed = 0xFF000000;
                // No shadow is matched by either of two words, "none" or "transparent". Like the
                // decorations, a real colour has to be equal in full.
                if (color == 0)
                    state.SetChecked(WriteStatusIs(value, "none") || WriteStatusIs(value, "transparent"));
                else if (VFormObjectTextActionController::_ParseFontColorFromCSS(value, parsed, false) &&
                         parsed == color)
                    state.SetChecked(true);
            }
            return true;
        }
        if (WriteStatusIs(name, "textTransform")) {
            if (styles == nullptr)
                return true;
            // With several transforms in the selection, every item but the one for transform 0
            // shows checked and mixed; that one keeps the state it had. With a single transform,
            // just the item that names it is checked.
            const int32_t transform = _ParseTextTransform(value);
            bool same = false;
            if (!ext.GetTextTransform(transform, same)) {
                if (transform != 0) {
                    state.SetChecked(true);
                    state.SetMixed(true);
                }
            } else {
                state.SetChecked(same);
                state.SetMixed(false);
            }
            return true;
        }
        return false;
    }
    // From here on the action has no value, so its name is the base name.
    const VString& name = inAction.fBaseName;
    const bool super = WriteStatusIs(name, "fontSuperscript");
    // Superscript and subscript are two values of one attribute, asked for as 7 and 8. They
    // exclude each other within a piece; a selection with different positions shows both items as
    // checked and mixed.
    if (super || WriteStatusIs(name, "fontSubscript")) {
        bool same = false;
        if (styles == nullptr)
            return true;
        if (!ext.GetVerticalAlign(super ? 7 : 8, same)) {
            state.SetChecked(true);
            state.SetMixed(true);
        } else {
            state.SetChecked(same);
            state.SetMixed(false);
        }
        return true;
    }
    // The rest need the character styles.
    if (styles == nullptr) {
        ioCall.Enable(false);
        return true;
    }
    VString text;
    const bool underline = WriteStatusIs(name, "textUnderlineStyle");
    if (underline || WriteStatusIs(name, "textLinethroughStyle")) {
        const char* prefix = underline ? "textUnderlineStyle?value=" : "textLinethroughStyle?value=";
        // Three outcomes: text without the decoration shows "none" whatever style may be stored
        // with it, one common style is written out by name, and several give the mixed state with
        // no value.
        int32_t style = 0;
        if (!(underline ? underlined : struck))
            inAction.fValueForUpdate = VString(prefix).AppendString(VString("none"));
        else if (underline ? ext.GetUnderlineStyle(style) : ext.GetLineThroughStyle(style)) {
            _SerializeTextDecorationStyle(style, text);
            inAction.fValueForUpdate = VString(prefix).AppendString(text);
        } else {
            state.SetMixed(true);
        }
        return true;
    }
    const bool underlineColor = WriteStatusIs(name, "textUnderlineColor");
    if (underlineColor || WriteStatusIs(name, "textLinethroughColor")) {
        const char* prefix = underlineColor ? "textUnderlineColor?value=" : "textLinethroughColor?value=";
        uint32_t color = 0;
        // The undecorated case comes first, since a colour may be stated on text that is not
        // decorated and should not show. Then several colours, then the text's own colour, and
        // only a real colour is serialized.
        if (!(underlineColor ? underlined : struck)) {
            inAction.fValueForUpdate = VString(prefix).AppendString(VString("currentColor"));
        } else if (!(underlineColor ? ext.GetUnderlineColor(color) : ext.GetLineThroughColor(color)) ||
                   color == kWriteMixedColor) {
            state.SetMixed(true);
        } else if (color == 0 || color == kWriteNoColor) {
            inAction.fValueForUpdate = VString(prefix).AppendString(VString("currentColor"));
        } else {
            VFormObjectTextActionController::_SerializeFontColorToCSS(color, text, false);
            inAction.fValueForUpdate = VString(prefix).AppendString(text);
        }
        return true;
    }
    if (WriteStatusIs(name, "textShadowOffset")) {
        // Text without a shadow shows the default offset of 1 point here. The item is enabled by
        // the gate only, in contrast to the one with a value.
        double h = 1, v = 1;
        if (!ext.GetShadowDecalH(h) || !ext.GetShadowDecalV(v) || h != v)
            state.SetMixed(true);
        else
            inAction.fValueForUpdate =
                VString("textShadowOffset?value=").AppendString(VDimensionCSS(h, kCSSUNIT_PT).ToStringCSS(0));
        return true;
    }
    if (WriteStatusIs(name, "textShadowColor")) {
        // Several colours are tested before the value is looked at. 0 covers both an unstated and
        // an invisible shadow and shows as "none".
        uint32_t color = 0;
        if (!ext.GetShadowColor(color) || color == kWriteMixedColor) {
            state.SetMixed(true);
        } else if (color == 0 || color == kWriteNoColor) {
            inAction.fValueForUpdate = VString("textShadowColor?value=none");
        } else {
            VFormObjectTextActionController::_SerializeFontColorToCSS(color, text, false);
            inAction.fValueForUpdate = VString("textShadowColor?value=").AppendString(text);
        }
        return true;
    }
    if (WriteStatusIs(name, "textTransform")) {
        int32_t transform = 0;
        if (ext.GetTextTransform(transform)) {
            _SerializeTextTransform(transform, text);
            inAction.fValueForUpdate = VString("textTransform?value=").AppendString(text);
        } else {
            state.SetMixed(true);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Paragraphs and lists

bool VFormObjectWriteActionController::_GetParagraphStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    // The paragraph rules in three groups: first those that do not depend on the paragraph context
    // or, like verticalAlign, serve pictures too; then the context test; then those that read or
    // show a property of the selected paragraphs. A new rule that should work for pictures must
    // stand before that test.
    auto& state = ioCall.fState;
    const bool paragraphContext =
        inAction.fTarget == stCompositeAction::kTarget_Paragraph || inAction.fTarget == stCompositeAction::kTarget_None;
    const VString& name = inAction.fHasParameter ? inAction.fName : inAction.fBaseName;
    const VString& value = inAction.fValue;
    auto is = [&name](const char* inWord) { return WriteStatusIs(name, inWord); };
    // For the action as it was asked, context included, with the value behind it: the plain
    // "textAlign" and the text "center" give "textAlign?value=center". Only the branches without a
    // value use this, as fFullAction would otherwise already hold one.
    auto valueOf = [&inAction](const VString& inText) {
        return VString(inAction.fFullAction).AppendString(VString("?value=")).AppendString(inText);
    };
    if (is("listStyleImage")) {
        // The picture chooser, wherever the selection is.
        const bool chooser = inAction.fHasParameter && WriteStatusIs(value, "?");
        ioCall.Enable(chooser);
        return true;
    }
    if (is("avoidPageBreakInsideEnabled") || is("widowAndOrphanControlEnabled")) {
        ioCall.Enable(ioCall.fGate);
        const NodeStyle& style = _ParagraphStyle(0);
        if (style.fExists)
            state.SetChecked(is("avoidPageBreakInsideEnabled") ? style.fPageBreakInside == 0
                                                               : style.fWidowAndOrphan != 0);
        return true;
    }
    if (is("merge") || is("split") || is("borderCollapse")) {
        ioCall.Enable(ioCall.fGate);
        return true;
    }
    if (is("verticalAlign")) {
        // Set by _StyleOfContext. Paragraphs and pictures are the two kinds of node with a
        // vertical alignment here; for a document, section, header or footer the item goes off and
        // nothing is compared.
        int32_t nodeType = 2;
        const NodeStyle* style = _StyleOfContext(inAction, 0, nodeType);
        const bool image = nodeType == 3;
        // A floating picture stands in no line of text, so an alignment with a value is not
        // offered for it. fImageID is filled for floating pictures only and was brought up to date
        // by _StyleOfContext.
        bool enabled = (nodeType == 2 || image) && style != nullptr;
        if (inAction.fHasParameter && image && !fCaches->fImageID.IsEmpty())
            enabled = false;
        ioCall.Enable(enabled && ioCall.fGate);
        if (style == nullptr || !(nodeType == 2 || image))
            return true;
        // One code for each kind of node means the same as the default: 6 for a picture and 1 for
        // a paragraph. It is turned into 0 before the comparison, so that a node stating it and
        // one stating nothing check the same item. The plain form uses the code as it is stored.
        int32_t current = style->fVerticalAlign;
        if ((image && current == 6) || (!image && current == 1))
            current = 0;
        if (inAction.fHasParameter) {
            if (enabled)
                state.SetChecked(_ParseVerticalAlign(value, image) == current);
        } else if (style->fVerticalAlign == 4) {
            state.SetMixed(true);
        } else {
            VString text;
            _SerializeVerticalAlign(style->fVerticalAlign, text, false);
            inAction.fValueForUpdate = valueOf(text);
        }
        return true;
    }
    // The remaining properties belong to paragraphs, so another context ends here with the item
    // off and, if it has a value, unchecked.
    if (!paragraphContext) {
        ioCall.Enable(false);
        if (inAction.fHasParameter)
            state.SetChecked(false);
        return true;
    }
    ioCall.Enable(ioCall.fGate);
    if (is("listStartNumber")) {
        const int32_t start = _ParagraphStyle(0).fListStart;
        if (inAction.fHasParameter) {
            // "auto" becomes the same marker that the style holds for a list without a start of
            // its own, so the two compare as equal. Text that is no number is compared as 0.
            int32_t number = 0;
            if (WriteStatusIs(value, "auto"))
                number = kWriteAutoListStart;
            else if (!WriteStatusNumber(value, number))
                number = 0;
            state.SetChecked(number == start);
        } else {
            inAction.fValueForUpdate =
                valueOf(start == kWriteAutoListStart ? VString("auto") : VString(WriteStatusDecimal(start).c_str()));
        }
        return true;
    }
    // Read in mode 0, with all sides. These properties have no sides, so the mode makes no
    // difference to them.
    const NodeStyle& style = _ParagraphStyle(0);
    if (inAction.fHasParameter) {
        // Preset to 0pt, so that the whole number is defined even if the text cannot be parsed.
        VDimensionCSS dimension(0, kCSSUNIT_PT);
        if (is("lineHeight")) {
            // "normal", the value a line height of 100 % reports, is that.
            const bool normal = value.EqualToString(VString("normal"), false);
            if (normal)
                dimension.Set(100, kCSSUNIT_PERCENT);
            const bool parsed = normal || WriteStatusLength(value, dimension);
            const int32_t whole = WriteStatusWhole(dimension);
            // A percentage is accepted as it is. A length has to be between 1 and 200000 twips,
            // that is up to 10000 points: "14pt" is 280 and passes, "0pt" does not. What is not
            // usable makes the item disappear.
            const bool usable = parsed && (dimension.GetUnit() == kCSSUNIT_PERCENT || (whole >= 1 && whole <= 200000));
            ioCall.Enable(usable && ioCall.fGate);
            if (usable && style.fExists)
                state.SetChecked(WriteStatusSameDimension(style.fLineHeight, dimension));
            return true;
        }
        if (is("textIndent")) {
            const bool parsed = WriteStatusLength(value, dimension);
            // Unlike a line height, an indent may be negative or 0: "-18pt" is -360 twips and lies
            // in the range. Percentages are refused.
            const int32_t whole = WriteStatusWhole(dimension);
            const bool usable =
                parsed && dimension.GetUnit() != kCSSUNIT_PERCENT && whole >= -200000 && whole <= 200000;
            ioCall.Enable(usable && ioCall.fGate);
            if (usable && style.fExists)
                state.SetChecked(WriteStatusSameDimension(style.fTextIndent, dimension));
            return true;
        }
        // With no paragraph there is nothing to compare, and the parsed code would be held against
        // the defaults.
        if (!style.fExists)
            return true;
        if (is("direction"))
            state.SetChecked(_ParseDirection(value) == style.fDirection);
        else if (is("textAlign"))
            state.SetChecked(_ParseTextAlign(value) == style.fTextAlign);
        else if (is("listStyleType"))
            state.SetChecked(_ParseListStyleType(value) == style.fListStyleType);
        return true;
    }
    // The item stays enabled by the gate but shows no value.
    if (!style.fExists)
        return true;
    VString text;
    if (is("direction")) {
        // Each property has its own sign for several values: kWriteMixed for the direction and the
        // list type, 4 for the alignment, and the marker dimension for the two lengths. All of
        // them end in the mixed state without a value.
        if (style.fDirection == kWriteMixed)
            state.SetMixed(true);
        else
            inAction.fValueForUpdate = valueOf(VString(style.fDirection == 1 ? "rtl" : "ltr"));
    } else if (is("textAlign")) {
        if (style.fTextAlign == 4) {
            state.SetMixed(true);
        } else {
            _SerializeTextAlign(style.fTextAlign, text);
            inAction.fValueForUpdate = valueOf(text);
        }
    } else if (is("lineHeight")) {
        // Several values are tested first, as the marker must not be serialized. Exactly 100 %
        // shows as "normal", the word the form with a value takes back; 120 % is written as a
        // percentage.
        if (WriteStatusWhole(style.fLineHeight) == kWriteMixed)
            state.SetMixed(true);
        else if (WriteStatusSameDimension(style.fLineHeight, VDimensionCSS(100, kCSSUNIT_PERCENT)))
            inAction.fValueForUpdate = valueOf(VString("normal"));
        else
            inAction.fValueForUpdate = valueOf(WriteStatusCSS(style.fLineHeight));
    } else if (is("listStyleType")) {
        if (style.fListStyleType == kWriteMixed) {
            state.SetMixed(true);
        } else {
            _SerializeListStyleType(style.fListStyleType, text);
            inAction.fValueForUpdate = valueOf(text);
        }
    } else if (is("textIndent")) {
        if (WriteStatusWhole(style.fTextIndent) == kWriteMixed)
            state.SetMixed(true);
        else
            inAction.fValueForUpdate = valueOf(WriteStatusCSS(style.fTextIndent));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Boxes: sizes, margins, paddings, borders, backgrounds

namespace {

// The sides a name ends with (left, top, right, bottom); all four for none.
void WriteSidesOfName(const VString& inName, bool outSides[4])
{
    // The sides are told by the end of the name alone, so the same function serves margin, padding
    // and the three border properties.
    const std::string name = inName.ToStdString();
    // Compares the end of the name without regard to case. The length test has to come first:
    // name.size() - end.size() is unsigned and would wrap around for a name shorter than the
    // ending.
    auto ends = [&name](const char* inEnd) {
        const std::string end(inEnd);
        if (name.size() < end.size())
            return false;
        for (size_t i = 0; i < end.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(name[name.size() - end.size() + i])) !=
                std::tolower(static_cast<unsigned char>(end[i])))
                return false;
        return true;
    };
    // The pairs are looked for before the single sides, because "marginLeftRight" also ends with
    // "Right" and "marginTopBottom" with "Bottom". The results are left and right for the first,
    // top and bottom for the second, only left for "paddingLeft".
    const bool leftRight = ends("LeftRight"), topBottom = ends("TopBottom");
    outSides[0] = leftRight || (!topBottom && ends("Left"));
    outSides[1] = topBottom || (!leftRight && ends("Top"));
    outSides[2] = leftRight || (!topBottom && ends("Right"));
    outSides[3] = topBottom || (!leftRight && ends("Bottom"));
    // A name without an ending, such as "margin", addresses all four sides.
    if (!outSides[0] && !outSides[1] && !outSides[2] && !outSides[3])
        outSides[0] = outSides[1] = outSides[2] = outSides[3] = true;
}

// Whether the addressed sides agree, and the first of them (left, right,
// top, bottom).
template <typename T, typename Equal>
bool WriteUniformSides(const T (&inValues)[4], const bool inSides[4], Equal inEqual, int32_t& outFirst)
{
    // Only sides that are both addressed are compared. On a difference the function returns before
    // it writes outFirst, so callers may use the index only after a result of true.
    if (inSides[0] && inSides[2] && !inEqual(inValues[0], inValues[2]))
        return false;
    if (inSides[1] && inSides[3] && !inEqual(inValues[1], inValues[3]))
        return false;
    // Three comparisons are enough because a name gives one side, an opposite pair or all four.
    // With all four, left equals right, top equals bottom and left equals top, and so all agree. A
    // set such as top and right alone would need a comparison of its own.
    if (inSides[0] && inSides[1] && !inEqual(inValues[0], inValues[1]))
        return false;
    static const int32_t kOrder[] = {0, 2, 1, 3};
    // -1 and thus false when no side is addressed. That happens between paragraphs, where left and
    // right are taken out: "marginLeft" then has nothing left.
    outFirst = -1;
    for (int32_t side : kOrder) {
        if (inSides[side]) {
            outFirst = side;
            break;
        }
    }
    return outFirst >= 0;
}

}   // namespace

// The rules for boxes. The sizes come first, then the sided properties, then the radius and the
// backgrounds. Each group ends with its own return, and the style is fetched once at the top for
// all of them.
bool VFormObjectWriteActionController::_GetBoxStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    auto& state = ioCall.fState;
    const VString& name = inAction.fHasParameter ? inAction.fName : inAction.fBaseName;
    const VString& value = inAction.fValue;
    auto valueOf = [&inAction](const VString& inText) {
        return VString(inAction.fFullAction).AppendString(VString("?value=")).AppendString(inText);
    };
    const bool margin = WriteStatusBegins(name, "margin");
    const bool padding = WriteStatusBegins(name, "padding");
    const bool borderStyle = WriteStatusBegins(name, "borderStyle");
    const bool borderColor = WriteStatusBegins(name, "borderColor");
    const bool borderWidth = WriteStatusBegins(name, "borderWidth");
    // Sided names and the radius read the paragraphs in the mode the action's side asks for,
    // inside or outside; everything else reads them in mode 0.
    const bool sided = margin || padding || borderStyle || borderColor || borderWidth;
    const bool radius = WriteStatusIs(name, "borderRadius");
    int32_t nodeType = 2;
    const NodeStyle* style = _StyleOfContext(inAction, sided || radius ? int32_t(inAction.fSide) : 0, nodeType);
    VDimensionCSS parsed(0, kCSSUNIT_PT);
    // Sizes.
    const bool width = WriteStatusIs(name, "width"), height = WriteStatusIs(name, "height");
    const bool minWidth = WriteStatusIs(name, "minWidth"), minHeight = WriteStatusIs(name, "minHeight");
    if (width || height || minWidth || minHeight) {
        // A height is offered for pictures only, the widths and the minimum height for paragraphs
        // as well. Document, section, header and footer have none of the four here.
        const bool accepted = height ? nodeType == 3 : (nodeType == 2 || nodeType == 3);
        ioCall.Enable(ioCall.fGate && accepted && style != nullptr);
        if (!accepted || style == nullptr)
            return true;
        // The four sizes differ only in the field they read, so the rest of the rule works on this
        // reference.
        const VDimensionCSS& current = width      ? style->fWidth
                                       : height   ? style->fHeight
                                       : minWidth ? style->fMinWidth
                                                  : style->fMinHeight;
        if (inAction.fHasParameter) {
            (void)WriteStatusLength(value, parsed);
            // Percentages are not compared and leave the check as it came. If the text could not
            // be parsed, parsed still holds what it was given at the top unless the parser changed
            // it.
            if (parsed.GetUnit() != kCSSUNIT_PERCENT)
                state.SetChecked(WriteStatusWhole(current) == WriteStatusWhole(parsed));
        } else if (WriteStatusWhole(current) == kWriteMixed) {
            state.SetMixed(true);
        } else if ((width || height) && WriteStatusWhole(current) == 0) {
            // 0 is what a node without a stated size reads as, so the item shows "auto" and not a
            // length of nothing. For the minimum sizes a 0 is written as a length.
            inAction.fValueForUpdate = valueOf(VString("auto"));
        } else {
            inAction.fValueForUpdate = valueOf(WriteStatusCSS(current));
        }
        return true;
    }
    const bool nodeOK = nodeType >= 0 && nodeType <= 3 && style != nullptr;
    if (sided) {
        bool sides[4];
        WriteSidesOfName(name, sides);
        // Between paragraphs only the top and bottom count.
        if (nodeType == 2 && inAction.fSide == stCompositeAction::kSide_Inside)
            sides[0] = sides[2] = false;
        // False when the mode between paragraphs has taken away the only sides the name addresses.
        // The item is then off even though there is a style to read.
        bool filter = sides[0] || sides[1] || sides[2] || sides[3];
        bool enabled = ioCall.fGate && nodeOK && filter;
        // The document's margins are offered in the embedded view only.
        if (margin && inAction.fTarget == stCompositeAction::kTarget_Doc &&
            fArea->GetViewSettings().layoutPageMode != 2)
            enabled = false;
        ioCall.Enable(enabled);
        if (!nodeOK)
            return true;
        // Written by WriteUniformSides, and only to be used as an index after that returned true.
        int32_t first = -1;
        // Shared by margins, paddings and border widths. It only sets the check, the mixed flag or
        // the value; whether the item is enabled has been decided above.
        auto dimensions = [&](const VDimensionCSS(&inSides)[4]) {
            const auto same = [](const VDimensionCSS& inA, const VDimensionCSS& inB) {
                return WriteStatusSameDimension(inA, inB);
            };
            if (inAction.fHasParameter) {
                (void)WriteStatusLength(value, parsed);
                const int32_t whole = WriteStatusWhole(parsed);
                // The cast to unsigned covers two limits in one comparison: -1 becomes 4294967295
                // and fails just like a value above 200000. The marker for several values fails as
                // well.
                if (parsed.GetUnit() == kCSSUNIT_PERCENT || uint32_t(whole) > 200000u)
                    return;
                if (filter && WriteUniformSides(inSides, sides, same, first))
                    state.SetChecked(WriteStatusWhole(inSides[first]) == whole);
            } else if (!WriteUniformSides(inSides, sides, same, first) ||
                       WriteStatusWhole(inSides[first]) == kWriteMixed) {
                state.SetMixed(true);
            } else {
                inAction.fValueForUpdate = valueOf(WriteStatusCSS(inSides[first]));
            }
        };
        if (margin) {
            // A section's margins are those of its pages, kept apart from the box margins of the
            // other nodes.
            dimensions(inAction.fTarget == stCompositeAction::kTarget_Section ? style->fPageMargin : style->fMargin);
        } else if (padding) {
            dimensions(style->fPadding);
        } else if (borderWidth) {
            if (inAction.fHasParameter) {
                // A border width must be at least 1 twip and at most 200000, with no percentage.
                // Another value does not go on to the comparison: the item is enabled by the gate
                // and the style alone, and its check stays as it came.
                const bool ok = WriteStatusLength(value, parsed);
                const int32_t whole = WriteStatusWhole(parsed);
                if (!ok || parsed.GetUnit() == kCSSUNIT_PERCENT || whole < 1 || whole > 200000) {
                    ioCall.Enable(ioCall.fGate && nodeOK);
                    return true;
                }
            }
            dimensions(style->fBorderWidth);
        } else if (borderStyle) {
            // Style 1 counts as none.
            int32_t styles[4];
            for (int32_t i = 0; i < 4; ++i)
                styles[i] = style->fBorderStyle[i] == 1 ? 0 : style->fBorderStyle[i];
            const auto same = [](int32_t inA, int32_t inB) { return inA == inB; };
            // The parsed style is compared with the code after 1 was turned into 0. Several values
            // among the paragraphs show in the first side as kWriteMixed, which the copy above
            // passes on unchanged.
            if (inAction.fHasParameter) {
                if (WriteUniformSides(styles, sides, same, first))
                    state.SetChecked(styles[first] == _ParseBorderStyle(value));
            } else if (!WriteUniformSides(styles, sides, same, first) || styles[first] == kWriteMixed) {
                state.SetMixed(true);
            } else {
                VString text;
                _SerializeBorderStyle(styles[first], text);
                inAction.fValueForUpdate = valueOf(text);
            }
        } else {
            const auto same = [](uint32_t inA, uint32_t inB) { return inA == inB; };
            if (inAction.fHasParameter) {
                if (WriteStatusIs(value, "?")) {
                    const VFormObject_Write::ColorChooserState& kept = fArea->GetColorChooserState();
                    // Worked out from the name once more, because sides may have lost left and
                    // right for the mode between paragraphs, while the chooser state is held
                    // against the sides the name itself asks for.
                    bool addressed[4];
                    WriteSidesOfName(name, addressed);
                    // Checked only if the panel is visible, was set up for sides and for this kind
                    // of node, and has exactly the addressed sides: for "borderColorLeft" a panel
                    // kept for left and right does not match. The loop stops at the first side
                    // that differs.
                    bool match = VColorPanel::Get()->IsVisible() && kept.fHasSides && kept.fNodeType == nodeType;
                    for (int32_t i = 0; i < 4 && match; ++i)
                        match = (kept.fSides[i] != 0) == addressed[i];
                    state.SetChecked(match);
                    return true;
                }
                // The colours are compared in full, alpha included, and only when the addressed
                // sides share one. An unstated border colour is 0.
                uint32_t color = 0;
                if (VFormObjectTextActionController::_ParseFontColorFromCSS(value, color, true) &&
                    WriteUniformSides(style->fBorderColor, sides, same, first))
                    state.SetChecked(style->fBorderColor[first] == color);
            } else if (!WriteUniformSides(style->fBorderColor, sides, same, first) ||
                       style->fBorderColor[first] == kWriteMixedColor) {
                state.SetMixed(true);
            } else {
                VString text;
                // Reached only with one colour for all addressed sides; the marker has been sorted
                // out by the branch before.
                VFormObjectTextActionController::_SerializeFontColorToCSS(style->fBorderColor[first], text, true);
                inAction.fValueForUpdate = valueOf(text);
            }
        }
        return true;
    }
    // For the radius and the backgrounds. Some of the branches below narrow it again when there is
    // no background picture.
    ioCall.Enable(ioCall.fGate && nodeOK);
    if (!nodeOK)
        return true;
    if (radius) {
        if (inAction.fHasParameter) {
            // 0 is accepted here, in contrast to a border width, since corners without a rounding
            // are a valid choice. The units have to agree for the check.
            const bool ok = WriteStatusLength(value, parsed);
            const int32_t whole = WriteStatusWhole(parsed);
            if (ok && parsed.GetUnit() != kCSSUNIT_PERCENT && whole >= 0 && whole <= 200000)
                state.SetChecked(WriteStatusSameDimension(style->fBorderRadius, parsed));
        } else if (WriteStatusWhole(style->fBorderRadius) == kWriteMixed) {
            state.SetMixed(true);
        } else {
            inAction.fValueForUpdate = valueOf(WriteStatusCSS(style->fBorderRadius));
        }
        return true;
    }
    // Backgrounds.
    const bool hasImage = !style->fBackgroundImage.IsEmpty();
    // Position, repeat, origin and size say nothing without a picture, so they switch their items
    // off again. Paragraphs with different pictures count as having one, as "###" is not empty.
    auto needImage = [&] { ioCall.Enable(ioCall.fGate && hasImage); };
    VString text;
    if (WriteStatusIs(name, "backgroundColor")) {
        if (inAction.fHasParameter) {
            // The chooser state must be for a background of the same kind of node and for no
            // sides. Compared with the text's background colour, the kind of node is what tells
            // the two apart.
            if (WriteStatusIs(value, "?")) {
                const VFormObject_Write::ColorChooserState& kept = fArea->GetColorChooserState();
                state.SetChecked(VColorPanel::Get()->IsVisible() && !kept.fWholeObject && !kept.fHasSides &&
                                 !kept.fForeground && kept.fNodeType == nodeType);
                return true;
            }
            uint32_t color = 0;
            if (VFormObjectTextActionController::_ParseFontColorFromCSS(value, color, true))
                state.SetChecked(style->fBackgroundColor == color);
        } else if (style->fBackgroundColor == kWriteMixedColor) {
            state.SetMixed(true);
        } else {
            VFormObjectTextActionController::_SerializeFontColorToCSS(style->fBackgroundColor, text, true);
            inAction.fValueForUpdate = valueOf(text);
        }
        return true;
    }
    // Known with a value only. The item is then enabled as set above, with no check to show.
    if (WriteStatusIs(name, "backgroundImage"))
        return inAction.fHasParameter;
    // The codes 1 and -1 are taken as the 0 of an unstated position, so both mark the same item.
    // The 4 for several values passes through and is tested below.
    auto mapped = [](int32_t inValue) { return inValue == 1 || inValue == -1 ? 0 : inValue; };
    const bool positionH = WriteStatusIs(name, "backgroundPositionH");
    if (positionH || WriteStatusIs(name, "backgroundPositionV")) {
        needImage();
        // Both directions run through the same rule; positionH selects the field, the parser and
        // the serializer, and these three must be switched together.
        const int32_t current = mapped(positionH ? style->fBackgroundPositionH : style->fBackgroundPositionV);
        if (inAction.fHasParameter) {
            state.SetChecked((positionH ? _ParseBackgroundPositionH(value) : _ParseBackgroundPositionV(value)) ==
                             current);
        } else if (current == 4) {
            state.SetMixed(true);
        } else {
            positionH ? _SerializeBackgroundPositionH(current, text) : _SerializeBackgroundPositionV(current, text);
            inAction.fValueForUpdate = valueOf(text);
        }
        return true;
    }
    const bool repeat = WriteStatusIs(name, "backgroundRepeat");
    const bool clip = WriteStatusIs(name, "backgroundClip");
    const bool origin = WriteStatusIs(name, "backgroundOrigin");
    if (repeat || clip || origin) {
        // The clip also bounds the background colour, so it is of use without a picture. The other
        // two concern the picture alone.
        if (!clip)
            needImage();
        const int32_t current = repeat ? style->fBackgroundRepeat
                                : clip ? style->fBackgroundClip
                                       : style->fBackgroundOrigin;
        if (inAction.fHasParameter) {
            state.SetChecked((repeat ? _ParseBackgroundRepeat(value) : _ParseBackgroundBox(value)) == current);
        } else if (current == kWriteMixed) {
            state.SetMixed(true);
        } else {
            repeat ? _SerializeBackgroundRepeat(current, text) : _SerializeBackgroundBox(current, text);
            inAction.fValueForUpdate = valueOf(text);
        }
        return true;
    }
    const bool sizeH = WriteStatusIs(name, "backgroundSizeH");
    if (sizeH || WriteStatusIs(name, "backgroundSizeV")) {
        needImage();
        const VDimensionCSS& current = sizeH ? style->fBackgroundWidth : style->fBackgroundHeight;
        if (inAction.fHasParameter) {
            // Lengths are tried first and the words only if that fails. "auto" belongs to a size
            // of 0, in whatever unit.
            if (WriteStatusLength(value, parsed)) {
                state.SetChecked(WriteStatusSameDimension(current, parsed));
            } else if (WriteStatusIs(value, "auto")) {
                // The size the state reports for none stated.
                state.SetChecked(WriteStatusWhole(current) == 0);
            } else if (sizeH && (WriteStatusIs(value, "cover") || WriteStatusIs(value, "contain"))) {
                // "cover" and "contain" are kept in the horizontal size alone, as the whole
                // numbers -10000 and -10001. The vertical item therefore does not know these
                // words.
                const double keyword = WriteStatusIs(value, "cover") ? -10000 : -10001;
                state.SetChecked(current.GetUnit() == kCSSUNIT_PT && WriteStatusWhole(current) == int32_t(keyword));
            }
        } else {
            // The special numbers are tested before the last branch, which would write them out as
            // lengths. The order runs from several values over "auto" to the two words.
            const int32_t whole = WriteStatusWhole(current);
            if (whole == kWriteMixed)
                state.SetMixed(true);
            else if (whole == 0)
                inAction.fValueForUpdate = valueOf(VString("auto"));
            else if (sizeH && whole == -10000)
                inAction.fValueForUpdate = valueOf(VString("cover"));
            else if (sizeH && whole == -10001)
                inAction.fValueForUpdate = valueOf(VString("contain"));
            else
                inAction.fValueForUpdate = valueOf(WriteStatusCSS(current));
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The document, its pages, sections and columns, the view and printing

bool VFormObjectWriteActionController::_GetDocumentStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    // The rules for the document, its pages and the view. The settings of the view (dpi, zoom,
    // page mode and the visible parts) are enabled even when the area is not enterable, because
    // they do not change the document; what changes it asks for the gate.
    auto& state = ioCall.fState;
    const VWriteDocumentStyle& settings = fArea->GetViewSettings();
    const int32_t pageMode = settings.layoutPageMode;
    // Columns are not offered while the view shows the document the way a web page would, so the
    // column rules and the column break ask for this flag.
    const bool wysiwyg = settings.showHTMLWysiwyg == 1;
    const VString& name = inAction.fHasParameter ? inAction.fName : inAction.fBaseName;
    const VString& value = inAction.fValue;
    auto is = [&name](const char* inWord) { return WriteStatusIs(name, inWord); };
    auto valueOf = [&inAction](const VString& inText) {
        return VString(inAction.fFullAction).AppendString(VString("?value=")).AppendString(inText);
    };
    // The page style: the section's in the section context, else the
    // document's.
    auto pageStyle = [&]() -> const NodeStyle& {
        // Fetched only when a rule needs it. Headers, footers and the other contexts read the
        // document's style.
        return inAction.fTarget == stCompositeAction::kTarget_Section ? _SectionStyle() : _DocumentStyle();
    };
    auto paperMatches = [](const VPaper& inPaper, const NodeStyle& inStyle) {
        // A paper is rounded to whole points before it is turned into twips: 595.28 by 841.89
        // points become 595 and 842, then 11900 and 16840, the numbers _DocumentStyle has for A4.
        // Without the rounding the two would differ by a few twips. The smaller side is compared
        // with the width, so a paper described on its side matches as well.
        const int32_t w = int32_t(std::floor(inPaper.GetWidth(EPaperUnit::kPoints) + 0.5)) * 20;
        const int32_t h = int32_t(std::floor(inPaper.GetHeight(EPaperUnit::kPoints) + 0.5)) * 20;
        return std::min(w, h) == inStyle.fPageWidth && std::max(w, h) == inStyle.fPageHeight;
    };
    if (is("dpi")) {
        ioCall.Enable(true);
        if (inAction.fHasParameter) {
            // "auto" stands for the resolution of the screen, so its item can be checked together
            // with the one that names the same number. Text that is neither leaves the check as it
            // came.
            int32_t dpi = 0;
            if (WriteStatusIs(value, "auto"))
                dpi = int32_t(VGraphicContext::GetDpiScreen());
            else if (!WriteStatusNumber(value, dpi))
                return true;
            state.SetChecked(dpi == settings.dpi);
        } else {
            inAction.fValueForUpdate = VString(("dpi?value=" + WriteStatusDecimal(settings.dpi)).c_str());
        }
        return true;
    }
    if (is("zoom")) {
        ioCall.Enable(true);
        if (inAction.fHasParameter) {
            // Only a percentage can match. Its fraction is cut off, since the setting is a whole
            // number: "150.7%" is compared as 150.
            VDimensionCSS zoom;
            if (WriteStatusLength(value, zoom) && zoom.GetUnit() == kCSSUNIT_PERCENT)
                state.SetChecked(int32_t(std::trunc(zoom.GetValue())) == settings.zoom);
        } else {
            inAction.fValueForUpdate =
                VString("zoom?value=").AppendString(VDimensionCSS(settings.zoom, kCSSUNIT_PERCENT).ToStringCSS(0));
        }
        return true;
    }
    if (is("userUnit")) {
        ioCall.Enable(ioCall.fGate);
        const VDocText* doc = _ShownDocument();
        (void)_DocumentStyle();
        // 0 without a document. For the comparison the units 2 and 3 count as 0, so they check the
        // same item as that one; the item without a value passes on the real unit.
        const int32_t unit = doc != nullptr ? doc->GetUserUnit() : 0;
        if (inAction.fHasParameter) {
            const int32_t compared = unit == 2 || unit == 3 ? 0 : unit;
            state.SetChecked(compared == _ParseUserUnit(value));
        } else {
            VString text;
            _SerializeUserUnit(unit, text);
            inAction.fValueForUpdate = VString("userUnit?value=").AppendString(text);
        }
        return true;
    }
    if (is("pageMode")) {
        ioCall.Enable(true);
        if (inAction.fHasParameter) {
            // Every word other than "draft" and "page" is taken as the embedded mode.
            const int32_t asked = WriteStatusIs(value, "draft") ? 0 : WriteStatusIs(value, "page") ? 1 : 2;
            state.SetChecked(asked == pageMode);
        } else {
            inAction.fValueForUpdate = VString(pageMode == 0   ? "pageMode?value=draft"
                                               : pageMode == 1 ? "pageMode?value=page"
                                                               : "pageMode?value=embedded");
        }
        return true;
    }
    if (is("pageSize")) {
        // The papers belong to fPrintInfo, which is cleared with the kept states, so the reference
        // is good for this computation only. Without a printer no paper is offered, whatever the
        // list holds.
        const std::vector<VRefPtr<VPaper>>& papers = fPrintInfo.GetPapers();
        const bool printer = !fPrintInfo.GetPrinterName().IsEmpty();
        // The document's page style, never a section's.
        const NodeStyle& style = _DocumentStyle();
        if (inAction.fHasParameter) {
            // The value is the place of the paper in the printer's list, counted from 1, so index
            // 1 is papers[0]. The lower limit is tested before the index is made unsigned;
            // otherwise 0 would turn into a huge number.
            int32_t index = 0;
            const bool listed = printer && WriteStatusNumber(value, index) && index >= 1 &&
                                size_t(index) <= papers.size() && papers[size_t(index - 1)];
            // Enabled and visible follow different conditions here: a place beyond the list hides
            // the item, while an area that is not enterable merely disables it.
            state.SetEnabled(ioCall.fGate);
            state.SetVisible(listed);
            if (listed)
                state.SetChecked(paperMatches(*papers[size_t(index - 1)], style));
        } else {
            state.SetVisible(true);
            // The item that opens the list stays in sight even when it cannot be used.
            state.SetEnabled(ioCall.fGate && pageMode != 2 && printer && !papers.empty());
            // The first paper of the right size is shown when several have it. With none fitting,
            // the value stays empty.
            for (size_t i = 0; i < papers.size(); ++i) {
                if (papers[i] && paperMatches(*papers[i], style)) {
                    inAction.fValueForUpdate =
                        VString(("pageSize?index=" + WriteStatusDecimal(int64_t(i) + 1)).c_str());
                    break;
                }
            }
        }
        return true;
    }
    if (is("pageOrientation")) {
        // In the embedded mode only the item without a value is off; those for portrait and
        // landscape ask for the gate alone.
        ioCall.Enable(ioCall.fGate && (inAction.fHasParameter || pageMode != 2));
        (void)_SectionStyle();
        const NodeStyle& style = pageStyle();
        // Any value but "landscape" is taken as portrait.
        if (inAction.fHasParameter)
            state.SetChecked(style.fOrientation == (WriteStatusIs(value, "landscape") ? 1 : 0));
        else
            inAction.fValueForUpdate = valueOf(VString(style.fOrientation == 1 ? "landscape" : "portrait"));
        return true;
    }
    const bool columnCount = is("columnCount"), columnSpacing = is("columnSpacing");
    const bool ruleStyle = is("columnRuleStyle"), ruleColor = is("columnRuleColor"), ruleWidth = is("columnRuleWidth");
    if (columnCount || columnSpacing || ruleStyle || ruleColor || ruleWidth) {
        // Besides the gate, columns need a paged or draft view and no HTML display.
        ioCall.Enable(ioCall.fGate && !wysiwyg && pageMode != 2);
        (void)_SectionStyle();
        // A reference into the caches, of the section or of the document. The section is computed
        // before this so that its index is known in either case.
        const NodeStyle& style = pageStyle();
        VString text;
        VDimensionCSS parsed;
        if (inAction.fHasParameter) {
            // The tests are one chain, so a count that is no number falls through to the later
            // branches, where no other name fits, and the check stays as it came.
            int32_t number = 0;
            if (columnCount && WriteStatusNumber(value, number))
                state.SetChecked(number == style.fColumnCount);
            else if ((columnSpacing || ruleWidth) && WriteStatusLength(value, parsed))
                state.SetChecked(
                    WriteStatusSameDimension(columnSpacing ? style.fColumnSpacing : style.fColumnRuleWidth, parsed));
            else if (ruleStyle)
                state.SetChecked(_ParseBorderStyle(value) == style.fColumnRuleStyle);
            else if (ruleColor) {
                uint32_t color = 0;
                if (WriteStatusIs(value, "?")) {
                    const VFormObject_Write::ColorChooserState& kept = fArea->GetColorChooserState();
                    // 5 is the target the chooser state has for a section's column rule, 6 the one
                    // for the document's. Both have the node type 1, so the target is what tells
                    // them apart.
                    const int32_t target = inAction.fTarget == stCompositeAction::kTarget_Section ? 5 : 6;
                    state.SetChecked(VColorPanel::Get()->IsVisible() && !kept.fHasSides && kept.fNodeType == 1 &&
                                     kept.fTarget == target);
                } else if (VFormObjectTextActionController::_ParseFontColorFromCSS(value, color, true)) {
                    state.SetChecked(style.fColumnRuleColor == color);
                }
            }
        } else if (columnCount) {
            // No mixed state for columns: one section or one document is read, so there is a
            // single value.
            inAction.fValueForUpdate = valueOf(VString(WriteStatusDecimal(style.fColumnCount).c_str()));
        } else if (columnSpacing || ruleWidth) {
            inAction.fValueForUpdate =
                valueOf(WriteStatusCSS(columnSpacing ? style.fColumnSpacing : style.fColumnRuleWidth));
        } else if (ruleStyle) {
            _SerializeBorderStyle(style.fColumnRuleStyle, text);
            inAction.fValueForUpdate = valueOf(text);
        } else {
            VFormObjectTextActionController::_SerializeFontColorToCSS(style.fColumnRuleColor, text, true);
            inAction.fValueForUpdate = valueOf(text);
        }
        return true;
    }
    if (is("bookmark")) {
        const VDocText* shown = _ShownDocument();
        // An empty list stands in when there is no view or no document, so the tests below need
        // only look at the list.
        const std::vector<VString> bookmarks =
            ioCall.fView != nullptr && shown != nullptr ? shown->GetBookmarkNames() : std::vector<VString>();
        if (inAction.fHasParameter) {
            // The items with a value stay enabled here. One whose number lies beyond the list is
            // hidden through its title, which comes back empty from _DynamicDisplayName.
            ioCall.Enable(true);
        } else {
            state.SetVisible(true);
            state.SetEnabled(!bookmarks.empty());
            // The first bookmark is offered as the value; which one the caret is in is not worked
            // out.
            if (!bookmarks.empty())
                inAction.fValueForUpdate = VString("bookmark?index=1");
        }
        return true;
    }
    // What follows has no value. The table lists these names for the plain chain only, so this is
    // the point where an unmatched name with a value ends.
    if (inAction.fHasParameter)
        return false;
    if (is("insertPageBreak") || is("insertSectionBreak")) {
        // Breaks change the document and need a view with pages; a column break needs columns as
        // well, hence the further condition in its own rule.
        ioCall.Enable(ioCall.fGate && pageMode != 2);
        return true;
    }
    if (is("insertColumnBreak")) {
        ioCall.Enable(ioCall.fGate && pageMode != 2 && !wysiwyg);
        return true;
    }
    if (is("print")) {
        ioCall.Enable(true);
        return true;
    }
    // -1 for a name that is none of these; the comparisons store 0 or 1. The difference between
    // "not shown" and "not known" decides whether the item is answered at all.
    int32_t shown = -1;
    if (is("visiblePageFrames"))
        shown = settings.showPageFrames == 1;
    else if (is("visibleHeaders"))
        shown = settings.showHeaders == 1;
    else if (is("visibleFooters"))
        shown = settings.showFooters == 1;
    else if (is("HtmlWYSIWIGEnabled"))
        shown = wysiwyg;
    else if (is("visibleBackground"))
        shown = settings.showBackground == 1;
    else if (is("visibleHiddenChars"))
        shown = settings.showHiddenChars == 1;
    else if (is("visibleHorizontalRuler"))
        shown = (settings.rulerStatus & 1) != 0;
    else if (is("visibleVerticalRuler"))
        shown = (settings.rulerStatus & 2) != 0;
    if (shown < 0)
        return false;
    ioCall.Enable(true);
    state.SetChecked(shown == 1);
    return true;
}

// ---------------------------------------------------------------------------
// Style sheets, pictures and their anchoring, tables

bool VFormObjectWriteActionController::_GetSheetImageTableStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    // Three groups that share the sheet and picture helpers defined here: style sheets, pictures
    // with their anchoring, and the rows and columns of tables. The table rules come last and are
    // the only ones that look up the table.
    auto& state = ioCall.fState;
    const VString& name = inAction.fHasParameter ? inAction.fName : inAction.fBaseName;
    const VString& value = inAction.fValue;
    auto is = [&name](const char* inWord) { return WriteStatusIs(name, inWord); };
    const VDocText* doc = _ShownDocument();
    // Paragraph sheets are counted unless the node is a picture. Without a document the count is
    // 0, which rules out every index and thereby protects sheetName, which uses doc without a
    // test.
    auto sheetCount = [doc](int32_t inNodeType) -> int32_t {
        if (doc == nullptr)
            return 0;
        return int32_t(doc->GetClassStyles().GetClassStyleCount(inNodeType == 3 ? kDOC_NODE_TYPE_IMAGE
                                                                                : kDOC_NODE_TYPE_PARAGRAPH));
    };
    // Takes an index from 0, whereas the actions count from 1: "styleSheet?value=1" asks for the
    // sheet at 0.
    auto sheetName = [doc](int32_t inNodeType, int32_t inIndex) {
        VRefPtr<VDocClassStyle> sheet = AdoptRef(doc->GetClassStyles().RetainClassStyle(
            inNodeType == 3 ? kDOC_NODE_TYPE_IMAGE : kDOC_NODE_TYPE_PARAGRAPH, size_t(inIndex)));
        return sheet ? sheet->GetClass() : VString();
    };
    // Counts from 1, as the actions do, so callers add 1 to the place in the list.
    auto indexOf = [&inAction](int32_t inIndex) {
        return VString(inAction.fFullAction).AppendString(VString(("?index=" + WriteStatusDecimal(inIndex)).c_str()));
    };
    // True when the picture alone is selected: a floating one, or an inline one with just its own
    // position in the selection. For a picture at 12 that is the selection 12 to 13; a caret at 12
    // or a selection from 10 to 20 finds the picture but not exactly. The search has to run first
    // to fill the caches.
    const bool imageExactly = [&] {
        (void)_ImageStyle();
        return fCaches->fHasImage && (!fCaches->fImageID.IsEmpty() ||
                                      (fCaches->fImagePos == ioCall.fStart && ioCall.fEnd == ioCall.fStart + 1));
    }();
    if (is("styleSheet") || is("deleteStyleSheet") || is("newLineStyleSheet")) {
        int32_t nodeType = 2;
        const NodeStyle* style = _StyleOfContext(inAction, 0, nodeType);
        const bool newLine = is("newLineStyleSheet");
        // A sheet for the next line makes sense for paragraphs only; the other two also serve
        // pictures.
        const bool accepted = newLine ? nodeType == 2 : (nodeType == 2 || nodeType == 3);
        if (!accepted || style == nullptr) {
            ioCall.Enable(false);
            return true;
        }
        const int32_t count = sheetCount(nodeType);
        if (inAction.fHasParameter) {
            int32_t index = 0;
            // Worked out up front, but the words "?" and "auto" are tested before it is used,
            // since neither is a number.
            const bool indexed = WriteStatusNumber(value, index) && index >= 1 && index <= count;
            if (is("styleSheet") && WriteStatusIs(value, "?")) {
                ioCall.Enable(ioCall.fGate && (inAction.fTarget != stCompositeAction::kTarget_Image || imageExactly));
                return true;
            }
            // "auto" is checked when the paragraphs name no sheet for the next one, which the
            // style holds as an empty text.
            if (newLine && WriteStatusIs(value, "auto")) {
                ioCall.Enable(ioCall.fGate);
                state.SetChecked(style->fNewParaClass.IsEmpty());
                return true;
            }
            ioCall.Enable(ioCall.fGate && indexed);
            // index is between 1 and count from here on, so index - 1 is a valid place and there
            // is a document. deleteStyleSheet gets no check; its item is only enabled.
            if (!indexed)
                return true;
            if (is("styleSheet"))
                state.SetChecked(sheetName(nodeType, index - 1).EqualToString(style->fClass, true));
            else if (newLine)
                state.SetChecked(sheetName(nodeType, index - 1).EqualToString(style->fNewParaClass, false));
            return true;
        }
        ioCall.Enable(ioCall.fGate && count > 0);
        // "###" is the marker for several sheets and gives the mixed state. An empty class shows
        // no value, except that the next-line item says "auto". Otherwise the list is searched for
        // the name, and a class that has no sheet leaves the value empty.
        const VString& current = newLine ? style->fNewParaClass : style->fClass;
        if (current.EqualToString(VString("###"), true)) {
            state.SetMixed(true);
        } else if (current.IsEmpty()) {
            if (newLine)
                inAction.fValueForUpdate = VString(inAction.fFullAction).AppendString(VString("?value=auto"));
        } else {
            for (int32_t i = 0; i < count; ++i) {
                if (sheetName(nodeType, i).EqualToString(current, !newLine)) {
                    inAction.fValueForUpdate = indexOf(i + 1);
                    break;
                }
            }
        }
        return true;
    }
    if (is("updateStyleSheet")) {
        // A paragraph can be used without further conditions. A picture has to be selected by
        // itself and have a class, because there would be no sheet to update otherwise.
        bool enabled = false;
        if (inAction.fTarget == stCompositeAction::kTarget_Paragraph ||
            inAction.fTarget == stCompositeAction::kTarget_None)
            enabled = true;
        else if (inAction.fTarget == stCompositeAction::kTarget_Image)
            enabled = imageExactly && !fCaches->fImage.fClass.IsEmpty();
        ioCall.Enable(enabled);
        return true;
    }
    if (is("refreshImages")) {
        // Drawing the pictures again changes only the view, so it needs no enterable area.
        ioCall.Enable(true);
        return true;
    }
    if (is("insertImage")) {
        ioCall.Enable(ioCall.fGate);
        return true;
    }
    const bool anchorLayout = is("anchorLayout");
    if (anchorLayout || is("anchorHorizontalAlign") || is("anchorVerticalAlign") || is("anchorOrigin") ||
        is("anchorSection") || is("anchorPage") || is("moveToFront") || is("moveToBack")) {
        // The anchoring belongs to pictures; an action without a context is accepted too and means
        // the selected one.
        if (inAction.fTarget != stCompositeAction::kTarget_Image &&
            inAction.fTarget != stCompositeAction::kTarget_None) {
            ioCall.Enable(false);
            return true;
        }
        const NodeStyle* image = _ImageStyle();
        // Reads the cache that _ImageStyle has just filled, so the two lines must stay in this
        // order. anchored then means a floating picture, for which the layout is 0 or 1; an inline
        // one has -1.
        const bool fixed = !fCaches->fImageID.IsEmpty();
        const bool anchored = fixed && image != nullptr && image->fAnchorLayout != -1;
        // Enabled when on; then, with a value, checked when it is the
        // image's (inMatches), else given the image's value to show
        // (inShow writes it).
        auto answer = [&](bool inOn, auto inMatches, auto inShow) {
            // The two functions passed in use the image without a null test. They are called only
            // when inOn is true, so every caller has to pass a condition that is false without a
            // picture.
            ioCall.Enable(ioCall.fGate && inOn);
            if (!inOn)
                return true;
            if (inAction.fHasParameter) {
                state.SetChecked(inMatches());
            } else {
                VString text;
                inShow(text);
                inAction.fValueForUpdate =
                    VString(inAction.fFullAction).AppendString(VString("?value=")).AppendString(text);
            }
            return true;
        };
        // The one anchoring property that an inline picture has as well, with the layout -1. It
        // therefore asks for the exact selection and not for a floating picture.
        if (anchorLayout)
            return answer(
                imageExactly && image != nullptr, [&] { return _ParseAnchorLayout(value) == image->fAnchorLayout; },
                [&](VString& outText) { _SerializeAnchorLayout(image->fAnchorLayout, outText); });
        if (is("moveToFront") || is("moveToBack")) {
            ioCall.Enable(ioCall.fGate && anchored);
            return true;
        }
        // False for a picture anchored to a paragraph, whose section is -2. Origin, section and
        // page describe a place on pages and are not offered for it.
        const bool notCurrent = anchored && image->fAnchorSection != -2;
        if (is("anchorHorizontalAlign") || is("anchorVerticalAlign")) {
            const bool horizontal = is("anchorHorizontalAlign");
            // Chooses between the two alignments, which are otherwise handled alike. It reads the
            // image only when called, that is after the test for an anchored picture.
            auto current = [&] { return horizontal ? image->fAnchorHAlign : image->fAnchorVAlign; };
            return answer(
                anchored,
                [&] { return (horizontal ? _ParseAnchorAlignH(value) : _ParseAnchorAlignV(value)) == current(); },
                [&](VString& outText) {
                    horizontal ? _SerializeAnchorAlignH(current(), outText)
                               : _SerializeAnchorAlignV(current(), outText);
                });
        }
        if (is("anchorOrigin"))
            return answer(
                notCurrent, [&] { return _ParseAnchorOrigin(value) == image->fAnchorOrigin; },
                [&](VString& outText) { _SerializeAnchorOrigin(image->fAnchorOrigin, outText); });
        // Only "all" and "not all" are told apart: a picture of section 3 checks the item for one
        // section, whatever the selection's section is. The plain item shows up only while the
        // anchor page is one of the negative codes, not a given page.
        if (is("anchorSection"))
            return answer(
                notCurrent && (inAction.fHasParameter || image->fAnchorPage < 0),
                [&] { return (image->fAnchorSection == -1) == (_ParseAnchorSection(value) == -1); },
                [&](VString& outText) { outText = VString(image->fAnchorSection == -1 ? "all" : "current"); });
        // The anchor page, summed up.
        const int32_t page = !notCurrent                                              ? 0
                             : image->fAnchorPage == -1                               ? -1
                             : (image->fAnchorPage >= -4 && image->fAnchorPage <= -2) ? -3
                                                                                      : -2;
        // Starts from the common condition; the block below can only take it away, for one of the
        // values.
        bool on = notCurrent;
        if (on && inAction.fHasParameter && _ParseAnchorPage(value) == -3) {
            // The pages of the kind the selection is on: a section with
            // first, left or right pages.
            on = false;
            // Without a print layout the kind of page cannot be told and the item stays off. The
            // layout is fetched only for this one value, since it is the costly part.
            if (VRefPtr<VDocTextLayout> pages = AdoptRef(fArea->RetainPrintLayout())) {
                ePageSection kind = kPageSection_All;
                (void)pages->GetPageSection(pages->GetPageIndexAt(fCaches->fStart), kind);
                on = kind != kPageSection_All;
            }
        }
        // page is the anchor page reduced to a few codes: -1 stays -1 for all pages, -2 to -4
        // become -3 for the pages of one kind, and the rest becomes -2, a single page. A picture
        // on page 5 gives -2, one with -4 gives -3. The 0 belongs to the case in which the item is
        // off and page is not used.
        return answer(
            on, [&] { return _ParseAnchorPage(value) == page; },
            [&](VString& outText) { _SerializeAnchorPage(page, outText); });
    }
    // Tables: the rows or columns the selection meets.
    bool rowAbove = is("insertRowAbove"), rowBelow = is("insertRowBelow"), deleteRows = is("deleteRows");
    // All six are evaluated first, so that the test after them can turn away any other name, or
    // one with a value, before the table is searched.
    bool columnLeft = is("insertColumnToTheLeft"), columnRight = is("insertColumnToTheRight"),
         deleteColumns = is("deleteColumns");
    if (!(rowAbove || rowBelow || deleteRows || columnLeft || columnRight || deleteColumns) || inAction.fHasParameter)
        return false;
    // The table of the selection, looked up once a pass.
    Caches& c = *fCaches;
    // Six items share this search. It is marked as done even if no table is found, so the flags
    // stay false and the next item does not search again.
    if (!c.fTableValid && doc != nullptr) {
        c.fTableValid = true;
        VDocFlow::TableCells cells;
        VRefPtr<VDocTable> table =
            AdoptRef(fArea->EditedFlow(*doc).RetainTableOfRange(ioCall.fStart, ioCall.fEnd, cells));
        if (table) {
            // The cells the selection meets are widened to full rows and to full columns. In a
            // table of 4 rows and 3 columns with the cells of rows 1 to 2 in column 1, rows is {1,
            // 2, 0, 2} and columns is {0, 3, 1, 1}. Both ends are included, hence the count minus
            // 1.
            const VDocFlow::TableCells rows{cells.fFirstRow, cells.fLastRow, 0, table->GetColumnCount() - 1};
            const VDocFlow::TableCells columns{0, table->GetRowCount() - 1, cells.fFirstColumn, cells.fLastColumn};
            c.fHasRows = doc->GetTableCellsRange(table.Get(), rows, c.fRowsFrom, c.fRowsTo);
            c.fHasColumns = doc->GetTableCellsRange(table.Get(), columns, c.fColumnsFrom, c.fColumnsTo);
            int32_t tableStart = 0;
            // Only the end of the table is kept; the start is needed for the call but not used.
            c.fHasTableRange = doc->GetNodeRange(table.Get(), tableStart, c.fTableEnd);
        }
    }
    bool enabled = false;
    // Without the gate nothing is enabled. Inserting before needs a selection that begins inside
    // the rows or columns found, inserting behind one that ends inside them. A column on the right
    // is also offered up to the end of the table. Deleting needs just the rows or columns.
    if (ioCall.fGate) {
        if (rowAbove)
            enabled = c.fHasRows && ioCall.fStart >= c.fRowsFrom;
        else if (rowBelow)
            enabled = c.fHasRows && ioCall.fEnd <= c.fRowsTo;
        else if (deleteRows)
            enabled = c.fHasRows;
        else if (columnLeft)
            enabled = c.fHasColumns && ioCall.fStart >= c.fColumnsFrom;
        else if (columnRight)
            enabled = c.fHasColumns && c.fHasTableRange && (ioCall.fEnd <= c.fColumnsTo || ioCall.fEnd <= c.fTableEnd);
        else
            enabled = c.fHasColumns;
    }
    ioCall.Enable(enabled);
    return true;
}

// ---------------------------------------------------------------------------
// Titles only the document knows

bool VFormObjectWriteActionController::_GetActionDynamicDisplayName(const VString& inAction, VString& outName)
{
    // The entry for callers that have only the text of an action. A pass already holds it parsed
    // and goes straight to the method below.
    const stCompositeAction action(inAction);
    return _DynamicDisplayName(action, outName);
}

bool VFormObjectWriteActionController::_DynamicDisplayName(const stCompositeAction& action, VString& outName)
{
    // The result has three meanings. False: the item keeps its own title. True with a text: that
    // is the title. True with an empty text: the document has nothing for this item, and the pass
    // hides it. Clearing the name here is what makes the last case work, since the branches return
    // true without writing it.
    outName.Clear();
    const VString& inAction = action.fFullAction;
    bool question = false;
    for (VIndex i = 0; i < inAction.GetLength() && !question; ++i)
        question = inAction[i] == u'?';
    if (!question) {
        if (!WriteStatusBegins(inAction, "section/"))
            return false;
        if (!action.fHasParameter || !WriteValuedIs(action, "name") || !WriteStatusIs(action.fValue, "?"))
            return false;
        VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
        if (view != nullptr && _ShownDocument() != nullptr) {
            (void)_SectionStyle();
            // The name the section was given, else its number.
            outName = _ShownDocument()->GetSectionName(fCaches->fSectionIndex);
            // With no name given, the title is the localized word for a section and the number,
            // such as "Section 2" in English. Sections count from 1 here as well.
            if (outName.IsEmpty()) {
                LocalizeString(VString("Section"), outName);
                outName.AppendString(VString((" " + WriteStatusDecimal(fCaches->fSectionIndex)).c_str()));
            }
        }
        return true;
    }
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    const VDocText* doc = _ShownDocument();
    if (!action.fHasParameter)
        return false;
    const VString& name = action.fName;
    const VString& value = action.fValue;
    int32_t index = 0;
    // Parsed once for the branches that take a number. index stays 0 if the value is none, and
    // each of them tests number as well.
    const bool number = WriteStatusNumber(value, index);
    if (WriteStatusIs(name, "pageSize")) {
        const std::vector<VRefPtr<VPaper>>& papers = fPrintInfo.GetPapers();
        // The same conditions as in the pageSize rule of _GetDocumentStatus, so an item that is
        // hidden there has no title here either. The two have to be changed together.
        if (!fPrintInfo.GetPrinterName().IsEmpty() && number && index >= 1 && size_t(index) <= papers.size() &&
            papers[size_t(index - 1)]) {
            const VPaper& paper = *papers[size_t(index - 1)];
            // The printer's localized name goes first; the plain name stands in when there is
            // none.
            outName = paper.GetLocalizedName().IsEmpty() ? paper.GetName() : paper.GetLocalizedName();
        }
        return true;
    }
    if (WriteStatusIs(name, "bookmark")) {
        const VDocText* shown = _ShownDocument();
        const std::vector<VString> bookmarks =
            view != nullptr && shown != nullptr ? shown->GetBookmarkNames() : std::vector<VString>();
        // A number beyond the list leaves the name empty. Menus can thus hold more bookmark items
        // than the document has, and the surplus ones vanish.
        if (number && index >= 1 && size_t(index) <= bookmarks.size())
            outName = bookmarks[size_t(index - 1)];
        return true;
    }
    if (name.EndsWith(VString("styleSheet"), false)) {
        // These two are no sheets of the document, and their titles come with the item.
        if (WriteStatusIs(value, "?") || WriteStatusIs(value, "auto"))
            return false;
        // -1 for contexts that have no sheets here. The title is then empty and the item goes,
        // just as for an index that is no number.
        int32_t nodeType = -1;
        if (action.fTarget == stCompositeAction::kTarget_Paragraph || action.fTarget == stCompositeAction::kTarget_None)
            nodeType = 2;
        else if (action.fTarget == stCompositeAction::kTarget_Image)
            nodeType = 3;
        if (nodeType < 0 || doc == nullptr || view == nullptr || !number || index < 1)
            return true;
        const eDocNodeType kind = nodeType == 3 ? kDOC_NODE_TYPE_IMAGE : kDOC_NODE_TYPE_PARAGRAPH;
        // Counted from 1 in the action and from 0 in the list. The lower limit was tested above,
        // so index - 1 cannot wrap around.
        if (size_t(index) <= doc->GetClassStyles().GetClassStyleCount(kind)) {
            VRefPtr<VDocClassStyle> sheet = AdoptRef(doc->GetClassStyles().RetainClassStyle(kind, size_t(index - 1)));
            if (sheet)
                outName = sheet->GetClass();
        }
        return true;
    }
    if (WriteStatusIs(name, "anchorSection") && WriteStatusIs(value, "current")) {
        // The section the action would give a floating picture: the one it
        // shows in; else the selection's.
        if (doc != nullptr) {
            (void)_ImageStyle();
            // _FloatingPicturePlace fills all three, of which only the section is used here. If
            // there is no floating picture or its place is not known, the section of the selection
            // takes over, and _SectionStyle has to run for its index.
            int32_t page = 0, section = 0, kind = 0;
            if (fArea == nullptr || fCaches->fImageID.IsEmpty() ||
                !_FloatingPicturePlace(fCaches->fImageID, fCaches->fStart, page, section, kind)) {
                (void)_SectionStyle();
                section = fCaches->fSectionIndex;
            }
            LocalizeString(VString("Section"), outName);
            // The same pattern as for a section without a name: a space and the number behind the
            // localized word.
            outName.AppendString(VString((" " + WriteStatusDecimal(section)).c_str()));
        }
        return true;
    }
    if (WriteStatusIs(name, "anchorPage") && WriteStatusIs(value, "current")) {
        // The page of the selection in the paged layout, laid out once a
        // pass and only for a floating picture, the one the item is for.
        (void)_ImageStyle();
        // An inline picture has no anchor page, so the title stays empty and the item is hidden
        // without any layout being made.
        if (fArea != nullptr && doc != nullptr && !fCaches->fImageID.IsEmpty()) {
            // The page the action would give it: the one it shows on.
            if (fCaches->fPageNumber == 0) {
                // If the place cannot be found the page is taken as 1. That also moves the number
                // away from 0, which means not yet asked, so the search is made just once in a
                // pass.
                int32_t page = 0, section = 0, kind = 0;
                fCaches->fPageNumber =
                    _FloatingPicturePlace(fCaches->fImageID, fCaches->fStart, page, section, kind) ? page : 1;
            }
            outName = VString(WriteStatusDecimal(fCaches->fPageNumber).c_str());
        }
        return true;
    }
    if (WriteStatusIs(name, "anchorPage") && WriteStatusIs(value, "currentSubSection")) {
        // The selection is on its section's pages, no subsection of them.
        return true;
    }
    // No other action with a value gets its title from the document.
    return false;
}
