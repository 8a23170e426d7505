// The attribute vocabulary of styled documents (one table: id, name,
// natural type, scope) and the attribute operations of the document
// interface: reading a target's attributes in the types the language asks
// for, setting them all or none, removing them. Box attributes (margins,
// borders, backgrounds, paragraph and section properties) are kept in the
// node properties the layout and the area's actions use (VDocBox), on the
// node the target stands for; and the picture references
// that picture attributes carry ("#n" bytes of the document, data URIs).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>

#include "platform/core/VBase64Coder.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONPicture.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/graphics/VFont.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"

namespace ovak {

namespace {

using WrType = IWriteIntf::ePropValueType;

// Ids 118 and 119 read one picture source as a picture and as its URL; 85
// is what 133 ("width") becomes on a whole document.
constexpr sWriteAttribute kWriteAttributes[] = {
    {2, "fontFamily", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {3, "fontSize", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Characters},
    {4, "fontBold", IWriteIntf::kPropValue_Boolean, false, sWriteAttribute::kScope_Characters},
    {5, "fontItalic", IWriteIntf::kPropValue_Boolean, false, sWriteAttribute::kScope_Characters},
    {6, "textUnderline", IWriteIntf::kPropValue_Boolean, false, sWriteAttribute::kScope_Characters},
    {7, "textLinethrough", IWriteIntf::kPropValue_Boolean, false, sWriteAttribute::kScope_Characters},
    {8, "color", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {9, "backgroundColor", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {10, "textAlign", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Paragraphs},
    {11, "styleSheet", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Paragraphs},
    {12, "userUnit", IWriteIntf::kPropValue_Number, false, sWriteAttribute::kScope_Document},
    {13, "textUnderlineStyle", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {14, "textUnderlineColor", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {15, "textLinethroughStyle", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {16, "textLinethroughColor", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {18, "backgroundImage", IWriteIntf::kPropValue_Object, false, sWriteAttribute::kScope_Box},
    {19, "backgroundImageURL", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {20, "textShadowColor", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {21, "textShadowOffset", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Characters},
    {22, "textTransform", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {30, "margin", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {31, "marginLeft", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {32, "marginTop", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {33, "marginRight", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {34, "marginBottom", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {35, "padding", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {36, "paddingLeft", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {37, "paddingTop", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {38, "paddingRight", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {39, "paddingBottom", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {40, "borderStyle", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {41, "borderStyleLeft", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {42, "borderStyleTop", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {43, "borderStyleRight", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {44, "borderStyleBottom", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {45, "borderWidth", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {46, "borderWidthLeft", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {47, "borderWidthTop", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {48, "borderWidthRight", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {49, "borderWidthBottom", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {50, "borderColor", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {51, "borderColorLeft", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {52, "borderColorTop", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {53, "borderColorRight", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {54, "borderColorBottom", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {55, "borderRadius", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {56, "backgroundPositionH", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {57, "backgroundPositionV", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {58, "backgroundRepeat", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {59, "backgroundClip", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {60, "backgroundOrigin", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {61, "listStyleImage", IWriteIntf::kPropValue_Object, false, sWriteAttribute::kScope_Box},
    {62, "listStyleImageURL", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {63, "backgroundSizeH", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {64, "backgroundSizeV", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {65, "minWidth", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {66, "minHeight", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {67, "lineHeight", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {68, "textIndent", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {69, "direction", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {70, "listStyleType", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {84, "listStartNumber", IWriteIntf::kPropValue_Number, false, sWriteAttribute::kScope_Box},
    {85, "pageWidth", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Document},
    {86, "pageHeight", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Document},
    {87, "pageOrientation", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Section},
    {88, "pageSize", IWriteIntf::kPropValue_NumberArray, true, sWriteAttribute::kScope_Document},
    {89, "verticalAlign", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {90, "columnCount", IWriteIntf::kPropValue_Number, false, sWriteAttribute::kScope_Section},
    {91, "columnSpacing", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Section},
    {92, "columnRuleStyle", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Section},
    {93, "columnRuleColor", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Section},
    {94, "columnRuleWidth", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Section},
    {95, "pageMargin", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Section},
    {96, "pageMarginLeft", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Section},
    {97, "pageMarginTop", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Section},
    {98, "pageMarginRight", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Section},
    {99, "pageMarginBottom", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Section},
    {100, "avoidPageBreakInsideEnabled", IWriteIntf::kPropValue_Boolean, false, sWriteAttribute::kScope_Box},
    {101, "widowAndOrphanControlEnabled", IWriteIntf::kPropValue_Boolean, false, sWriteAttribute::kScope_Box},
    {102, "anchorLayout", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Picture},
    {103, "anchorOrigin", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Picture},
    {104, "anchorHorizontalAlign", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Picture},
    {105, "anchorVerticalAlign", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Picture},
    {106, "anchorSection", IWriteIntf::kPropValue_Number, false, sWriteAttribute::kScope_Picture},
    {107, "anchorPage", IWriteIntf::kPropValue_Number, false, sWriteAttribute::kScope_Picture},
    {108, "tabStopOffset", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Box},
    {109, "tabStopType", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Box},
    {112, "dateCreation", IWriteIntf::kPropValue_DateTime, false, sWriteAttribute::kScope_Document},
    {113, "dateModification", IWriteIntf::kPropValue_DateTime, false, sWriteAttribute::kScope_Document},
    {118, "image", IWriteIntf::kPropValue_Object, false, sWriteAttribute::kScope_Picture},
    {119, "imageURL", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Picture},
    {133, "width", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Picture},
    {134, "height", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Picture},
};

// Names the ids that the functions below branch on; each number must stay equal to the id of the
// same attribute in kWriteAttributes, because nothing ties the two lists together at build time.
// Most box attributes have no name here since kWrBoxes drives them. The two picture ones, 18 and
// 61, are named for wrattr_AsType, which turns their text into picture objects.
enum : int32_t {
    kAttr_FontFamily = 2,
    kAttr_FontSize = 3,
    kAttr_Bold = 4,
    kAttr_Italic = 5,
    kAttr_Underline = 6,
    kAttr_Strike = 7,
    kAttr_Color = 8,
    kAttr_BackColor = 9,
    kAttr_TextAlign = 10,
    kAttr_StyleSheet = 11,
    kAttr_UserUnit = 12,
    kAttr_UnderlineStyle = 13,
    kAttr_UnderlineColor = 14,
    kAttr_StrikeStyle = 15,
    kAttr_StrikeColor = 16,
    kAttr_BackgroundImage = 18,
    kAttr_ShadowColor = 20,
    kAttr_ShadowOffset = 21,
    kAttr_Transform = 22,
    kAttr_ListStyleImage = 61,
    kAttr_PageWidth = 85,
    kAttr_PageHeight = 86,
    kAttr_PageOrientation = 87,
    kAttr_PageSize = 88,
    kAttr_DateCreation = 112,
    kAttr_DateModification = 113,
    kAttr_Image = 118,
    kAttr_ImageURL = 119,
    kAttr_Width = 133,
    kAttr_Height = 134,
};

// The page size a document that states none is laid out in (A4).
constexpr double kWrAttrDefaultPageWidth = 595.276;
constexpr double kWrAttrDefaultPageHeight = 841.89;

// What EncodeToDataURI gives for an empty picture, so that its result can be used as a picture
// source even then. It has to stay a complete data URI with its ";base64" mark, the form that
// Retain parses.
const char kWrAttrTransparentPNG[] =
    "data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=";

// The words of the text alignment and their numbers (the numbers of the
// areas' alignment actions: 1 left, 2 right, 3 center, 5 justify).
struct WrAlign {
    // The value a VTextStyle holds. The word and the number beside it are two outside forms of it,
    // and wrattr_ReadAlign takes either one back to this value.
    int8_t fAlign;
    // Compared exactly, so "Left" is not accepted for "left".
    const char* fWord;
    // Given to a caller that asks for the alignment as a number. The numbers are searched for and
    // not used as an index, so the gap at 4 does no harm, and 4 itself is refused as a value.
    int32_t fNumber;
};
constexpr WrAlign kWrAttrAligns[] = {
    {VTextStyle::kAlignLeft, "left", 1},
    {VTextStyle::kAlignRight, "right", 2},
    {VTextStyle::kAlignCenter, "center", 3},
    {VTextStyle::kAlignJustify, "justify", 5},
};

// Looks an id up in the vocabulary; ids have gaps (there is no 17), so the table is searched and
// not indexed. The pointer leads into a constant table and stays valid, which lets WrChange keep
// it without owning anything.
const sWriteAttribute* wrattr_Find(int32_t inID)
{
    for (const sWriteAttribute& attr : kWriteAttributes)
        if (attr.fID == inID)
            return &attr;
    // Null is how callers recognise an unknown id: reading then gives undefined, setting raises
    // VE_WRITE_UNKNOWN_ATTRIBUTE and removing returns false before any change.
    return nullptr;
}

// Maps an attribute to its flag in VTextStyle. The result also decides the route: a bit other than
// 0 sends reading, applying and removing through the flow's text styles, while 0 sends them to the
// paragraph, document or picture cases. A new character attribute therefore needs its case here as
// well as in wrattr_Read and wrattr_Prepare.
uint32_t wrattr_StyleBit(int32_t inID)
{
    switch (inID) {
        case kAttr_FontFamily:
            return VTextStyle::kFont;
        case kAttr_FontSize:
            return VTextStyle::kSize;
        case kAttr_Bold:
            return VTextStyle::kBold;
        case kAttr_Italic:
            return VTextStyle::kItalic;
        case kAttr_Underline:
            return VTextStyle::kUnderline;
        case kAttr_Strike:
            return VTextStyle::kStrike;
        case kAttr_Color:
            return VTextStyle::kColor;
        case kAttr_BackColor:
            return VTextStyle::kBackColor;
        case kAttr_TextAlign:
            return VTextStyle::kAlign;
        case kAttr_UnderlineStyle:
            return VTextStyle::kUnderlineStyle;
        case kAttr_UnderlineColor:
            return VTextStyle::kUnderlineColor;
        case kAttr_StrikeStyle:
            return VTextStyle::kStrikeStyle;
        case kAttr_StrikeColor:
            return VTextStyle::kStrikeColor;
        // Colour and offset share one bit, as VTextStyle keeps a shadow as a whole. Setting one
        // must therefore carry the other along, which wrattr_Prepare and the pairing loop of
        // SetAttributes do, and removing either id clears the bit for both.
        case kAttr_ShadowColor:
        case kAttr_ShadowOffset:
            return VTextStyle::kShadow;
        case kAttr_Transform:
            return VTextStyle::kTransform;
        default:
            return 0;
    }
}

// Writes a number with up to ten significant digits and no trailing zeros: 12.0 gives "12" and
// 595.276 gives "595.276". The longest result, with sign, point and exponent, is well within the
// 32 characters.
std::string wrattr_Number(double inValue)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", inValue);
    return buffer;
}

// Writes the colour as "#RRGGBB" without its top byte, so 0xFF00FF00 gives "#00FF00".
// wrattr_ReadColor takes that text back and puts the opaque top byte on again.
VString wrattr_ColorText(uint32_t inColor)
{
    // Exactly enough for "#", six digits and the closing zero; the mask on the colour keeps it
    // from needing a seventh digit.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(inColor & 0xFFFFFF));
    return VString(buffer);
}

// "#RRGGBB", "#RGB" or a number 0xRRGGBB; opaque.
bool wrattr_ReadColor(const VJSONValue& inValue, uint32_t& outColor)
{
    // Numbers are the form wrattr_AsType gives out for colours, so a colour read as a number can
    // be set again unchanged. A fraction is cut off by the conversion to an integer.
    if (inValue.IsNumber()) {
        const double number = inValue.GetNumber();
        // Written as a negated range test so that a NaN, for which both comparisons are false, is
        // refused too.
        if (!(number >= 0 && number <= 0xFFFFFF))
            return false;
        // The top byte marks the colour as a stated one. wrattr_Read takes a top byte of 0 in a
        // decoration colour to mean that it has none of its own, and in a shadow colour to mean
        // "none", so black has to be kept as 0xFF000000 and not as 0.
        outColor = 0xFF000000u | uint32_t(number);
        return true;
    }
    const VString* text = inValue.GetStringPtr();
    if (text == nullptr)
        return false;
    std::string hex = text->ToStdString();
    // The length is settled before the digits are looked at: 4 for "#RGB" and 7 for "#RRGGBB".
    // Names such as "red" and forms with an alpha part fall out here or at the digit check.
    if (hex.size() != 4 && hex.size() != 7)
        return false;
    if (hex[0] != '#' || hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    // Doubles each digit of the short form, as CSS does: "#F80" becomes "#FF8800", which the next
    // step turns into 0xFFFF8800.
    if (hex.size() == 4)
        hex = std::string("#") + hex[1] + hex[1] + hex[2] + hex[2] + hex[3] + hex[3];
    // The conversion cannot throw, since the text is by now known to be "#" followed by exactly
    // six hexadecimal digits.
    outColor = 0xFF000000u | uint32_t(std::stoul(hex.substr(1), nullptr, 16));
    return true;
}

// A length in points: a number of points, or a CSS text in an absolute
// unit or pixels (at 72 dots an inch, the layout's resolution).
bool wrattr_ReadPoints(const VJSONValue& inValue, double& outPoints)
{
    // A bare number counts as points, whatever unit the document shows to its user. Infinity and
    // NaN are refused, but no other limit is set here: callers add their own, such as the 1000
    // points of a font size.
    if (inValue.IsNumber()) {
        outPoints = inValue.GetNumber();
        return std::isfinite(outPoints);
    }
    const VString* text = inValue.GetStringPtr();
    VDimensionCSS dimension;
    if (text == nullptr ||
        !dimension.FromStringCSS(*text, 72, VDimensionCSS::kUnitMask_Absolute | VDimensionCSS::kUnitMask_Pixels, 0))
        return false;
    // Points per unit, indexed by the number of the CSS unit, so the order has to follow that
    // enumeration. "1cm" gives 72 / 2.54, about 28.35 points, and "2in" gives 144; a pixel counts
    // as one point.
    static constexpr double kPerUnit[] = {0, 0, 1, 1, 12, 72, 72 / 2.54, 72 / 25.4};
    const uint32_t unit = dimension.GetUnit();
    // Has to come before the lookup, since the unit is used as an index there. It also drops texts
    // whose unit is outside the run from pixels to millimetres.
    if (unit < kCSSUNIT_PX || unit > kCSSUNIT_MM)
        return false;
    outPoints = dimension.GetValue() * kPerUnit[unit];
    return true;
}

// Accepts what a boolean attribute may be given as: a number (other than 0 is true), a real
// boolean, or the exact texts "true" and "false". The texts are the ones wrattr_AsType writes, so
// a value read as text can be set again.
bool wrattr_ReadBoolean(const VJSONValue& inValue, bool& outValue)
{
    if (inValue.IsNumber()) {
        outValue = inValue.GetNumber() != 0;
        return true;
    }
    if (inValue.IsBool()) {
        outValue = inValue.IsTrue();
        return true;
    }
    const VString* text = inValue.GetStringPtr();
    if (text == nullptr)
        return false;
    const std::string word = text->ToStdString();
    if (word != "true" && word != "false")
        return false;
    outValue = word == "true";
    return true;
}

bool wrattr_ReadAlign(const VJSONValue& inValue, int8_t& outAlign)
{
    // Word and number are tried against the same row, so "justify" and 5 both end as
    // kAlignJustify. Any other value leaves outAlign as it was and returns false.
    for (const WrAlign& align : kWrAttrAligns) {
        const VString* text = inValue.GetStringPtr();
        if ((text != nullptr && text->ToStdString() == align.fWord) ||
            (inValue.IsNumber() && inValue.GetNumber() == align.fNumber)) {
            outAlign = align.fAlign;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- box attributes

// The words of the values kept as numbers (the action vocabulary's words,
// "none" and the defaults included, so that every value reads back).
struct WrWord {
    // Matched by exact comparison, so case counts. Where two words share a number, the first in
    // the table is the one a stored value reads back as.
    const char* fWord;
    // The number kept in the node's property or the text style. It is stored in documents' nodes,
    // so changing one changes what existing values read as.
    int32_t fValue;
};
constexpr WrWord kWrDecorationWords[] = {{"solid", VTextStyle::kDecorationSolid},
                                         {"dotted", VTextStyle::kDecorationDotted},
                                         {"dashed", VTextStyle::kDecorationDashed},
                                         {"double", VTextStyle::kDecorationDouble},
                                         {"semi-transparent", VTextStyle::kDecorationSemiTransparent},
                                         {"word", VTextStyle::kDecorationWord}};
constexpr WrWord kWrTransformWords[] = {{"none", VTextStyle::kTransformNone},
                                        {"capitalize", VTextStyle::kTransformCapitalize},
                                        {"lowercase", VTextStyle::kTransformLowercase},
                                        {"uppercase", VTextStyle::kTransformUppercase},
                                        {"small-uppercase", VTextStyle::kTransformSmallUppercase}};
constexpr WrWord kWrBorderWords[] = {{"none", kDocBorder_None},     {"hidden", kDocBorder_Hidden},
                                     {"dotted", kDocBorder_Dotted}, {"dashed", kDocBorder_Dashed},
                                     {"solid", kDocBorder_Solid},   {"double", kDocBorder_Double},
                                     {"groove", kDocBorder_Groove}, {"ridge", kDocBorder_Ridge},
                                     {"inset", kDocBorder_Inset},   {"outset", kDocBorder_Outset}};
constexpr WrWord kWrPositionHWords[] = {{"left", 0}, {"right", 2}, {"center", 3}};
constexpr WrWord kWrPositionVWords[] = {{"top", 0}, {"bottom", 2}, {"center", 3}};
constexpr WrWord kWrRepeatWords[] = {{"repeat", 0}, {"repeat-x", 1}, {"repeat-y", 2}, {"no-repeat", 3}};
constexpr WrWord kWrBoxWords[] = {{"border-box", 0}, {"padding-box", 1}, {"content-box", 2}, {"paper-box", 3}};
constexpr WrWord kWrDirectionWords[] = {{"ltr", 0}, {"rtl", 1}};
// The table is searched by number and not indexed, so the numbers may leave gaps, as between 6 and
// 8. A stored number with no row here reads as undefined.
constexpr WrWord kWrListWords[] = {{"none", 0},
                                   {"disc", 1},
                                   {"circle", 2},
                                   {"square", 3},
                                   {"hollow-square", 4},
                                   {"diamond", 5},
                                   {"club", 6},
                                   {"decimal", 8},
                                   {"decimal-leading-zero", 9},
                                   {"lower-latin", 10},
                                   {"lower-roman", 11},
                                   {"upper-latin", 12},
                                   {"upper-roman", 13},
                                   {"lower-greek", 14},
                                   {"armenian", 15},
                                   {"georgian", 16},
                                   {"hebrew", 17},
                                   {"hiragana", 18},
                                   {"katakana", 19},
                                   {"cjk-ideographic", 20},
                                   {"decimal-greek", 21}};
// A paragraph's text lies at the top (0), centred (3) or at the bottom (2)
// of its box; a picture sits on the baseline (0), at the top of the line
// (1), raised (7) or lowered (8) as well. "middle" reads as "center".
constexpr WrWord kWrParagraphAlignWords[] = {{"top", 0}, {"bottom", 2}, {"center", 3}, {"middle", 3}};
// A floating picture: in front of the text or behind it, the box it is
// placed in and its alignment there; "all" sections or pages.
constexpr WrWord kWrAnchorLayoutWords[] = {{"behind", 0}, {"front", 1}};
constexpr WrWord kWrAnchorOriginWords[] = {{"header-box", 0}, {"footer-box", 1}, {"paper-box", 3}};
constexpr WrWord kWrAnchorHWords[] = {{"left", 1}, {"right", 2}, {"center", 3}};
constexpr WrWord kWrAnchorVWords[] = {{"top", 1}, {"bottom", 2}, {"center", 3}};
// Goes with numeric attributes: wrattr_BoxPrepare looks here when it is given a text, so "all" is
// stored as -1. Reading gives the number -1 back and not the word.
constexpr WrWord kWrAllWords[] = {{"all", -1}};
constexpr WrWord kWrTabWords[] = {{"left", 0}, {"right", 1}, {"center", 2}, {"decimal", 3}, {"bar", 4}};
// "center" stands before "middle" on purpose of lookup order: both are 3, and wrattr_WordOf
// returns the first match, so a picture set to "middle" reads as "center".
constexpr WrWord kWrPictureAlignWords[] = {{"baseline", 0}, {"top", 1},   {"bottom", 2}, {"center", 3},
                                           {"middle", 3},   {"super", 7}, {"sub", 8}};

// A view of one of the word tables above, which are constants and so outlive it. The default, no
// words and a count of 0, is what attributes without words carry; the searches then simply find
// nothing.
struct WrWords {
    const WrWord* fWords = nullptr;
    size_t fCount = 0;
};
// Takes the length from the array's type, so adding a word to a table needs no count to be changed
// elsewhere.
template <size_t N>
constexpr WrWords wrattr_Words(const WrWord (&inWords)[N])
{
    return {inWords, N};
}

// Turns a word, or the number it stands for, into the number to store. Numbers must match a row
// exactly: for the direction, 1 is taken as "rtl" and 2 is refused. On failure outValue keeps what
// the caller put there.
bool wrattr_WordValue(const WrWords& inWords, const VJSONValue& inValue, int32_t& outValue)
{
    const VString* text = inValue.GetStringPtr();
    for (size_t i = 0; i < inWords.fCount; ++i) {
        if ((text != nullptr && text->ToStdString() == inWords.fWords[i].fWord) ||
            (inValue.IsNumber() && inValue.GetNumber() == inWords.fWords[i].fValue)) {
            outValue = inWords.fWords[i].fValue;
            return true;
        }
    }
    return false;
}

// The way back from a stored number to its word. A number that no row holds gives undefined rather
// than a made-up word, so the caller sees the attribute as not defined.
VJSONValue wrattr_WordOf(const WrWords& inWords, double inValue)
{
    for (size_t i = 0; i < inWords.fCount; ++i)
        if (inWords.fWords[i].fValue == inValue)
            return VJSONValue(VString(inWords.fWords[i].fWord));
    return VJSONValue();
}

// How a box attribute keeps its value in a node's property: the sides it
// names (left, top, right, bottom bits), the index of a two-valued one, the
// words of a number, the range a length or number is kept in.
struct WrBox {
    // The id in kWriteAttributes. Finding an id in this table is what makes an attribute a box
    // attribute: GetAttributes, SetAttributes and RemoveAttributes then work through the
    // wrattr_Box functions and not through wrattr_Read and its companions.
    int32_t fID;
    eDocProperty fProperty;
    // Decides how the value is checked, stored and read. kSides holds four lengths, kCodes and
    // kColors four whole numbers for the sides; the others hold a length, a number, a colour, a
    // word's number, a picture source or a flag.
    enum eKind : uint8_t { kSides, kCodes, kColors, kLength, kNumber, kColor, kWords, kPicture, kFlag } fKind;
    // Bit i stands for side i, in the order left, top, right, bottom. "margin" has all four bits
    // and "marginTop" has one, yet both work on the same property, so each sees what the other has
    // set.
    uint32_t fSides;
    // Which half of a two-valued property is meant: for the background position, 0 is the
    // horizontal part and 1 the vertical one. It stays 0 for properties with one value.
    size_t fIndex;
    WrWords fWords;
    // Both ends are allowed values. They are checked for sides, lengths and plain numbers; the
    // other kinds are limited by their words or their own reader and carry 0 for both.
    double fMin, fMax;       // a length (points) or a number
    bool fPercent = false;   // a length may be a percentage ("150%")
    bool fAuto = false;      // a length may be "auto"
    // Only a floating picture has it (a number: never 0).
    bool fFloating = false;
};

constexpr double kWrMaxPoints = 1e4;
constexpr uint32_t kWrL = kDocSide_Left, kWrT = kDocSide_Top, kWrR = kDocSide_Right, kWrB = kDocSide_Bottom;
constexpr uint32_t kWrAll = kDocSide_All;

// One row per box attribute. Several rows may share a property, either by sides (30 to 34), by
// halves (56 and 57) or as two readings of one value (18 and 19, the picture and its source). A
// row's id must also be in kWriteAttributes, since RemoveAttributes uses the entry found there
// without a further check.
const WrBox kWrBoxes[] = {
    {18, kDOC_PROP_BACKGROUND_IMAGE, WrBox::kPicture, 0, 0, {}, 0, 0},
    {19, kDOC_PROP_BACKGROUND_IMAGE, WrBox::kPicture, 0, 0, {}, 0, 0},
    {30, kDOC_PROP_MARGIN, WrBox::kSides, kWrAll, 0, {}, -kWrMaxPoints, kWrMaxPoints},
    {31, kDOC_PROP_MARGIN, WrBox::kSides, kWrL, 0, {}, -kWrMaxPoints, kWrMaxPoints},
    {32, kDOC_PROP_MARGIN, WrBox::kSides, kWrT, 0, {}, -kWrMaxPoints, kWrMaxPoints},
    {33, kDOC_PROP_MARGIN, WrBox::kSides, kWrR, 0, {}, -kWrMaxPoints, kWrMaxPoints},
    {34, kDOC_PROP_MARGIN, WrBox::kSides, kWrB, 0, {}, -kWrMaxPoints, kWrMaxPoints},
    {35, kDOC_PROP_PADDING, WrBox::kSides, kWrAll, 0, {}, 0, kWrMaxPoints},
    {36, kDOC_PROP_PADDING, WrBox::kSides, kWrL, 0, {}, 0, kWrMaxPoints},
    {37, kDOC_PROP_PADDING, WrBox::kSides, kWrT, 0, {}, 0, kWrMaxPoints},
    {38, kDOC_PROP_PADDING, WrBox::kSides, kWrR, 0, {}, 0, kWrMaxPoints},
    {39, kDOC_PROP_PADDING, WrBox::kSides, kWrB, 0, {}, 0, kWrMaxPoints},
    {40, kDOC_PROP_BORDER_STYLE, WrBox::kCodes, kWrAll, 0, wrattr_Words(kWrBorderWords), 0, 0},
    {41, kDOC_PROP_BORDER_STYLE, WrBox::kCodes, kWrL, 0, wrattr_Words(kWrBorderWords), 0, 0},
    {42, kDOC_PROP_BORDER_STYLE, WrBox::kCodes, kWrT, 0, wrattr_Words(kWrBorderWords), 0, 0},
    {43, kDOC_PROP_BORDER_STYLE, WrBox::kCodes, kWrR, 0, wrattr_Words(kWrBorderWords), 0, 0},
    {44, kDOC_PROP_BORDER_STYLE, WrBox::kCodes, kWrB, 0, wrattr_Words(kWrBorderWords), 0, 0},
    {45, kDOC_PROP_BORDER_WIDTH, WrBox::kSides, kWrAll, 0, {}, 0, kWrMaxPoints},
    {46, kDOC_PROP_BORDER_WIDTH, WrBox::kSides, kWrL, 0, {}, 0, kWrMaxPoints},
    {47, kDOC_PROP_BORDER_WIDTH, WrBox::kSides, kWrT, 0, {}, 0, kWrMaxPoints},
    {48, kDOC_PROP_BORDER_WIDTH, WrBox::kSides, kWrR, 0, {}, 0, kWrMaxPoints},
    {49, kDOC_PROP_BORDER_WIDTH, WrBox::kSides, kWrB, 0, {}, 0, kWrMaxPoints},
    {50, kDOC_PROP_BORDER_COLOR, WrBox::kColors, kWrAll, 0, {}, 0, 0},
    {51, kDOC_PROP_BORDER_COLOR, WrBox::kColors, kWrL, 0, {}, 0, 0},
    {52, kDOC_PROP_BORDER_COLOR, WrBox::kColors, kWrT, 0, {}, 0, 0},
    {53, kDOC_PROP_BORDER_COLOR, WrBox::kColors, kWrR, 0, {}, 0, 0},
    {54, kDOC_PROP_BORDER_COLOR, WrBox::kColors, kWrB, 0, {}, 0, 0},
    {55, kDOC_PROP_BORDER_RADIUS, WrBox::kSides, kWrAll, 0, {}, 0, kWrMaxPoints},
    {56, kDOC_PROP_BACKGROUND_POSITION, WrBox::kWords, 0, 0, wrattr_Words(kWrPositionHWords), 0, 0},
    {57, kDOC_PROP_BACKGROUND_POSITION, WrBox::kWords, 0, 1, wrattr_Words(kWrPositionVWords), 0, 0},
    {58, kDOC_PROP_BACKGROUND_REPEAT, WrBox::kWords, 0, 0, wrattr_Words(kWrRepeatWords), 0, 0},
    {59, kDOC_PROP_BACKGROUND_CLIP, WrBox::kWords, 0, 0, wrattr_Words(kWrBoxWords), 0, 0},
    {60, kDOC_PROP_BACKGROUND_ORIGIN, WrBox::kWords, 0, 0, wrattr_Words(kWrBoxWords), 0, 0},
    {61, kDOC_PROP_LIST_STYLE_IMAGE, WrBox::kPicture, 0, 0, {}, 0, 0},
    {62, kDOC_PROP_LIST_STYLE_IMAGE, WrBox::kPicture, 0, 0, {}, 0, 0},
    {63, kDOC_PROP_BACKGROUND_SIZE, WrBox::kLength, 0, 0, {}, 0, kWrMaxPoints, true, true},
    {64, kDOC_PROP_BACKGROUND_SIZE, WrBox::kLength, 0, 1, {}, 0, kWrMaxPoints, true, true},
    {65, kDOC_PROP_MIN_WIDTH, WrBox::kLength, 0, 0, {}, 0, kWrMaxPoints},
    {66, kDOC_PROP_MIN_HEIGHT, WrBox::kLength, 0, 0, {}, 0, kWrMaxPoints},
    {67, kDOC_PROP_LINE_HEIGHT, WrBox::kLength, 0, 0, {}, 0, kWrMaxPoints, true},
    {68, kDOC_PROP_TEXT_INDENT, WrBox::kLength, 0, 0, {}, -kWrMaxPoints, kWrMaxPoints},
    {69, kDOC_PROP_DIRECTION, WrBox::kWords, 0, 0, wrattr_Words(kWrDirectionWords), 0, 0},
    {70, kDOC_PROP_LIST_STYLE_TYPE, WrBox::kWords, 0, 0, wrattr_Words(kWrListWords), 0, 0},
    {84, kDOC_PROP_LIST_START, WrBox::kNumber, 0, 0, {}, -1e9, 1e9},
    {89, kDOC_PROP_BOX_VERTICAL_ALIGN, WrBox::kWords, 0, 0, wrattr_Words(kWrParagraphAlignWords), 0, 0},
    {90, kDOC_PROP_COLUMN_COUNT, WrBox::kNumber, 0, 0, {}, 1, 20},
    {91, kDOC_PROP_COLUMN_GAP, WrBox::kLength, 0, 0, {}, 0, kWrMaxPoints},
    {92, kDOC_PROP_COLUMN_RULE_STYLE, WrBox::kWords, 0, 0, wrattr_Words(kWrBorderWords), 0, 0},
    {93, kDOC_PROP_COLUMN_RULE_COLOR, WrBox::kColor, 0, 0, {}, 0, 0},
    {94, kDOC_PROP_COLUMN_RULE_WIDTH, WrBox::kLength, 0, 0, {}, 0, kWrMaxPoints},
    {95, kDOC_PROP_PAGE_MARGIN, WrBox::kSides, kWrAll, 0, {}, 0, kWrMaxPoints},
    {96, kDOC_PROP_PAGE_MARGIN, WrBox::kSides, kWrL, 0, {}, 0, kWrMaxPoints},
    {97, kDOC_PROP_PAGE_MARGIN, WrBox::kSides, kWrT, 0, {}, 0, kWrMaxPoints},
    {98, kDOC_PROP_PAGE_MARGIN, WrBox::kSides, kWrR, 0, {}, 0, kWrMaxPoints},
    {99, kDOC_PROP_PAGE_MARGIN, WrBox::kSides, kWrB, 0, {}, 0, kWrMaxPoints},
    {100, kDOC_PROP_PAGE_BREAK_INSIDE, WrBox::kFlag, 0, 0, {}, 0, 0},
    {101, kDOC_PROP_WIDOWS_ORPHANS, WrBox::kFlag, 0, 0, {}, 0, 0},
    {102, kDOC_PROP_ANCHOR_LAYOUT, WrBox::kWords, 0, 0, wrattr_Words(kWrAnchorLayoutWords), 0, 0, false, false, true},
    {103, kDOC_PROP_ANCHOR_ORIGIN, WrBox::kWords, 0, 0, wrattr_Words(kWrAnchorOriginWords), 0, 0, false, false, true},
    {104, kDOC_PROP_ANCHOR_HALIGN, WrBox::kWords, 0, 0, wrattr_Words(kWrAnchorHWords), 0, 0, false, false, true},
    {105, kDOC_PROP_ANCHOR_VALIGN, WrBox::kWords, 0, 0, wrattr_Words(kWrAnchorVWords), 0, 0, false, false, true},
    // Sections from 1 (-1 all); pages from 1 (-1 all, -2 the first page of
    // each section, -3 the left pages, -4 the right pages).
    {106, kDOC_PROP_ANCHOR_SECTION, WrBox::kNumber, 0, 0, wrattr_Words(kWrAllWords), -1, 1e6, false, false, true},
    {107, kDOC_PROP_ANCHOR_PAGE, WrBox::kNumber, 0, 0, wrattr_Words(kWrAllWords), -4, 1e6, false, false, true},
    {108, kDOC_PROP_TAB_STOP_OFFSET, WrBox::kLength, 0, 0, {}, 0, kWrMaxPoints},
    {109, kDOC_PROP_TAB_STOP_TYPE, WrBox::kWords, 0, 0, wrattr_Words(kWrTabWords), 0, 0},
};

// Null for an attribute that is no box attribute, which is the common test by which the public
// functions choose their route.
const WrBox* wrattr_FindBox(int32_t inID)
{
    for (const WrBox& box : kWrBoxes)
        if (box.fID == inID)
            return &box;
    return nullptr;
}

// What a box attribute addresses: one node (the document, a section's
// class style, a picture, a table, a style sheet) or the paragraphs of
// [fStart, fEnd) of a flow; fPicture tells the words of the vertical
// alignment.
struct WrBoxTarget {
    // Holds its own reference, so the node stays alive between the choice of the target and the
    // change. When both this and fFlow are set to nothing, the target cannot take the attribute or
    // its node does not exist yet.
    VRefPtr<VDocNode> fNode;
    VDocFlow* fFlow = nullptr;   // the paragraphs' (not retained: the caller holds it)
    // Meaningful together with fFlow; a target that is a node is treated whole and leaves both at
    // 0.
    int32_t fStart = 0, fEnd = 0;
    bool fPicture = false;
    bool fSection = false;   // a section's class style: its margins are its pages'
    bool IsEmpty() const { return !fNode && fFlow == nullptr; }
};

// The property an attribute keeps on its target.
eDocProperty wrattr_BoxProperty(const WrBox& inBox, const WrBoxTarget& inTarget)
{
    // For a section, the margin attributes 30 to 34 are kept as its page margins, so "margin" and
    // "pageMargin" name the same value there. Reading, setting and removing must go through this
    // function alike, or a value would be written in one property and looked for in another.
    return inTarget.fSection && inBox.fProperty == kDOC_PROP_MARGIN ? kDOC_PROP_PAGE_MARGIN : inBox.fProperty;
}

WrWords wrattr_BoxWords(const WrBox& inBox, const WrBoxTarget& inTarget)
{
    // The same words have other numbers for a picture: "top" is 0 for a paragraph and 1 for a
    // picture. The target has to be known before a word can be turned into its number or back.
    if (inBox.fProperty == kDOC_PROP_BOX_VERTICAL_ALIGN && inTarget.fPicture)
        return wrattr_Words(kWrPictureAlignWords);
    return inBox.fWords;
}

// Two read values are the same: both undefined, equal numbers or equal texts.
bool wrattr_Same(const VJSONValue& inA, const VJSONValue& inB)
{
    // Undefined is compared first, so that a paragraph that states nothing differs from one that
    // states a value, while two that state nothing agree.
    if (inA.IsUndefined() || inB.IsUndefined())
        return inA.IsUndefined() && inB.IsUndefined();
    if (inA.IsNumber() || inB.IsNumber())
        return inA.IsNumber() && inB.IsNumber() && inA.GetNumber() == inB.GetNumber();
    const VString* a = inA.GetStringPtr();
    const VString* b = inB.GetStringPtr();
    // Texts are compared raw, code unit by code unit. Values of other types, such as objects, have
    // no string and count as different.
    return a != nullptr && b != nullptr && a->EqualToStringRaw(*b);
}

VJSONValue wrattr_LengthValue(const VDimensionCSS& inLength)
{
    // Gives a stored length the form a caller can set again: a number of points for absolute
    // lengths, and a text for those that depend on something else, such as "150%" or "auto". A
    // numeric attribute can therefore read as a text.
    switch (inLength.GetUnit()) {
        case kCSSUNIT_NONE:
            return VJSONValue();
        case kCSSUNIT_AUTO:
            return VJSONValue(VString("auto"));
        case kCSSUNIT_PERCENT:
        case kCSSUNIT_EM:
        case kCSSUNIT_EX:
            return VJSONValue(inLength.ToStringCSS(0));
        default: {
            // Points, to a thousandth, as the lengths were given.
            const double points = VDocBox::ToPoints(inLength);
            // The rounding hides the noise of unit conversion: "1cm" is kept as about 28.3465
            // points and reads as 28.346.
            return VJSONValue(std::round(points * 1000) / 1000);
        }
    }
}

// The value a node holds for a box attribute in its natural type;
// undefined when it states none (or its sides differ).
VJSONValue wrattr_BoxRead(const VDocNode& inNode, const WrBox& inBox, const WrBoxTarget& inTarget)
{
    const eDocProperty property = wrattr_BoxProperty(inBox, inTarget);
    switch (inBox.fKind) {
        case WrBox::kSides: {
            VDimensionCSS sides[4];
            // False when the node has no such property, which makes each side of it undefined.
            if (!VDocBox::GetSides(inNode, property, sides))
                return VJSONValue();
            // Stays undefined until the first named side has been seen. With left and top at 10
            // and right and bottom at 5, "margin" is undefined because the third side differs,
            // while "marginLeft" looks at one side and gives 10.
            VJSONValue common;
            for (size_t i = 0; i < 4; ++i) {
                if ((inBox.fSides & (1u << i)) == 0)
                    continue;
                const VJSONValue side = wrattr_LengthValue(sides[i]);
                // One named side without a length is enough to leave the whole attribute
                // undefined, even if the others agree.
                if (side.IsUndefined())
                    return side;
                if (!common.IsUndefined() && !wrattr_Same(common, side))
                    return VJSONValue();
                common = side;
            }
            return common;
        }
        case WrBox::kCodes:
        case WrBox::kColors: {
            int64_t sides[4];
            if (!VDocBox::GetSideNumbers(inNode, property, sides))
                return VJSONValue();
            // The mark for a side that states nothing. It differs between colours and codes, so
            // the right one must be chosen before sides are compared; the numbers are kept in 64
            // bits to hold either.
            const int64_t keep = inBox.fKind == WrBox::kColors ? int64_t(kDocColor_Keep) : int64_t(kDocSideCode_Keep);
            int64_t common = keep;
            for (size_t i = 0; i < 4; ++i) {
                if ((inBox.fSides & (1u << i)) == 0)
                    continue;
                // Until the first named side is taken, common equals the mark, so the comparison
                // with it is skipped. A side that holds the mark ends the search at once.
                if (sides[i] == keep || (common != keep && sides[i] != common))
                    return VJSONValue();
                common = sides[i];
            }
            if (inBox.fKind == WrBox::kColors)
                return VJSONValue(wrattr_ColorText(uint32_t(common)));
            return wrattr_WordOf(inBox.fWords, double(common));
        }
        case WrBox::kLength: {
            VDimensionCSS length;
            if (!VDocBox::GetLength(inNode, property, length, inBox.fIndex))
                return VJSONValue();
            return wrattr_LengthValue(length);
        }
        case WrBox::kPicture: {
            const VString source = VDocBox::GetText(inNode, property);
            // An empty source counts as no picture. Both picture attributes get the source text
            // here; the one asked for as an object is converted later by wrattr_AsType.
            return source.IsEmpty() ? VJSONValue() : VJSONValue(source);
        }
        default:
            break;
    }
    // The remaining kinds share this path, since their values are all kept as numbers. NaN is how
    // one half of a two-valued property says that it states nothing; wrattr_BoxRemoveFrom writes
    // it.
    double number = 0;
    if (!VDocBox::GetNumber(inNode, property, number, inBox.fIndex) || std::isnan(number))
        return VJSONValue();
    switch (inBox.fKind) {
        case WrBox::kColor:
            // The colour was stored as a double, which holds any 32-bit number exactly, so the way
            // back loses nothing.
            return VJSONValue(wrattr_ColorText(uint32_t(number)));
        case WrBox::kWords:
            return wrattr_WordOf(wrattr_BoxWords(inBox, inTarget), number);
        case WrBox::kFlag:
            return VJSONValue(number != 0 ? 1.0 : 0.0);
        default:
            // A list whose numbering is automatic has a mark stored in place of a start number. It
            // is reported as undefined so that the mark does not reach the caller as if it were a
            // number to count from.
            if (property == kDOC_PROP_LIST_START && number == double(kDocListStart_Auto))
                return VJSONValue();
            return VJSONValue(number);
    }
}

// The value of a box attribute on its target: that of its node, or the
// one all the paragraphs share (their sheets' under their own).
VJSONValue wrattr_BoxValue(const VDocText& inDoc, const WrBox& inBox, const WrBoxTarget& inTarget)
{
    // A node answers for itself alone: no style sheet is merged in, unlike the paragraphs below.
    if (inTarget.fNode)
        return wrattr_BoxRead(*inTarget.fNode, inBox, inTarget);
    if (inTarget.fFlow == nullptr)
        return VJSONValue();
    VJSONValue common;
    // Needed because undefined is a valid value for a paragraph. Without it, a first paragraph
    // that states nothing could not be told from no paragraph seen yet, and the value of the
    // second would be reported for both.
    bool first = true;
    for (VDocParagraph* paragraph : inTarget.fFlow->GetParagraphsOfRange(inTarget.fStart, inTarget.fEnd)) {
        // A temporary style that receives the sheets' properties and the paragraph's own over
        // them. The paragraph is not changed, and what is read is what it shows rather than merely
        // what it states itself.
        VDocClassStyle merged;
        VDocBox::MergeParagraph(inDoc, *paragraph, merged);
        const VJSONValue value = wrattr_BoxRead(merged, inBox, inTarget);
        if (!first && !wrattr_Same(value, common))
            return VJSONValue();
        common = value;
        first = false;
    }
    return common;
}

// A length given as points or as a CSS text ("1cm", "150%", "auto" where
// the attribute allows them).
bool wrattr_ReadLength(const WrBox& inBox, const VJSONValue& inValue, VDimensionCSS& outLength)
{
    // Texts are tried as "auto", then as a percentage, then as a length. "150%" is taken for a
    // line height, but "marginLeft" has no fPercent, so the same text goes on to wrattr_ReadPoints
    // and is refused there.
    if (const VString* text = inValue.GetStringPtr()) {
        if (inBox.fAuto && text->ToStdString() == "auto") {
            outLength.Set(0, kCSSUNIT_AUTO);
            return true;
        }
        // A text that parses as a percentage is decided here: from 0 to 10000 it is accepted,
        // outside that it is refused without being tried as points.
        if (inBox.fPercent && outLength.FromStringCSS(*text, 96, VDimensionCSS::kUnitMask_Percent, 0))
            return outLength.GetValue() >= 0 && outLength.GetValue() <= 1e4;
    }
    double points = 0;
    // The limits are those of the attribute in points, whatever unit the text used. A negative
    // margin passes, for example, while a negative padding does not, because its fMin is 0.
    if (!wrattr_ReadPoints(inValue, points) || points < inBox.fMin || points > inBox.fMax)
        return false;
    // Whatever unit was given, points are stored, so a length set as "1in" reads back as 72.
    outLength.Set(points, kCSSUNIT_PT);
    return true;
}

// The style that gives a target the value (checked): a class style holding
// the one property, the sides the attribute does not name left as they are.
// A picture's bytes stay in outBytes until the style is applied.
bool wrattr_BoxPrepare(const WrBox& inBox, const WrBoxTarget& inTarget, const VJSONValue& inValue,
                       VDocClassStyle& ioStyle, std::string& outBytes, VString& outText)
{
    // Checks the value and builds the style without touching the document or the target, which is
    // what lets SetAttributes refuse a whole list after some of its values have passed. Only
    // wrattr_BoxApply makes the change.
    const eDocProperty property = wrattr_BoxProperty(inBox, inTarget);
    switch (inBox.fKind) {
        case WrBox::kSides: {
            VDimensionCSS length;
            if (!wrattr_ReadLength(inBox, inValue, length))
                return false;
            // Sides that the attribute does not name keep the default length, which has no unit
            // and stands for "nothing stated". For "marginLeft" at 10 the first entry is 10 points
            // and the other three are left open.
            VDimensionCSS sides[4];
            for (size_t i = 0; i < 4; ++i)
                if ((inBox.fSides & (1u << i)) != 0)
                    sides[i] = length;
            VDocBox::SetSides(ioStyle, property, sides);
            return true;
        }
        case WrBox::kCodes:
        case WrBox::kColors: {
            int32_t code = 0;
            uint32_t color = 0;
            if (inBox.fKind == WrBox::kCodes ? !wrattr_WordValue(inBox.fWords, inValue, code)
                                             : !wrattr_ReadColor(inValue, color))
                return false;
            // The unnamed sides get the mark for "keep", so a "borderColorTop" does not disturb
            // the other three colours when the style is merged.
            const int64_t keep = inBox.fKind == WrBox::kColors ? int64_t(kDocColor_Keep) : int64_t(kDocSideCode_Keep);
            int64_t sides[4];
            for (size_t i = 0; i < 4; ++i)
                sides[i] = (inBox.fSides & (1u << i)) == 0 ? keep
                           : inBox.fKind == WrBox::kColors ? int64_t(color)
                                                           : int64_t(code);
            VDocBox::SetSideNumbers(ioStyle, property, sides);
            return true;
        }
        case WrBox::kLength: {
            VDimensionCSS length;
            if (!wrattr_ReadLength(inBox, inValue, length))
                return false;
            VDocBox::SetLength(ioStyle, property, length, inBox.fIndex);
            return true;
        }
        case WrBox::kNumber: {
            int32_t word = 0;
            // A word is accepted here when it came as a text. A number that happens to equal a
            // word's value goes on to the checks below, so -1 for the page passes through the same
            // range test as other numbers.
            if (wrattr_WordValue(inBox.fWords, inValue, word) && inValue.IsString()) {
                VDocBox::SetNumber(ioStyle, property, word, inBox.fIndex);
                return true;
            }
            // Whole numbers within the limits. For the column count 2 passes, and 2.5, 0 and 21
            // are refused. The last test keeps 0 out of the anchor's section and page, where their
            // range of -1 or -4 up to 1e6 would let it in.
            if (!inValue.IsNumber() || inValue.GetNumber() != std::floor(inValue.GetNumber()) ||
                inValue.GetNumber() < inBox.fMin || inValue.GetNumber() > inBox.fMax ||
                (inBox.fFloating && inValue.GetNumber() == 0))
                return false;
            VDocBox::SetNumber(ioStyle, property, inValue.GetNumber(), inBox.fIndex);
            return true;
        }
        case WrBox::kColor: {
            uint32_t color = 0;
            if (!wrattr_ReadColor(inValue, color))
                return false;
            VDocBox::SetNumber(ioStyle, property, double(color), inBox.fIndex);
            return true;
        }
        case WrBox::kWords: {
            int32_t value = 0;
            // The words depend on the target, so the same call gives another number for a picture
            // than for a paragraph when the attribute is the vertical alignment.
            if (!wrattr_WordValue(wrattr_BoxWords(inBox, inTarget), inValue, value))
                return false;
            VDocBox::SetNumber(ioStyle, property, value, inBox.fIndex);
            return true;
        }
        case WrBox::kFlag: {
            bool flag = false;
            if (!wrattr_ReadBoolean(inValue, flag))
                return false;
            VDocBox::SetNumber(ioStyle, property, flag ? 1 : 0, inBox.fIndex);
            return true;
        }
        case WrBox::kPicture:
            if (inValue.IsObject()) {
                // The object must really be a picture object with content; any other object is
                // refused here and not stored as text.
                const VJSONPicture* object = VJSONPicture::CastJSONObject(inValue.GetObject());
                if (object == nullptr || object->GetPicture().IsPictEmpty())
                    return false;
                // A copy of the bytes, since the picture belongs to the caller's object. They are
                // handed to the document in wrattr_BoxApply, so a list that is refused later
                // leaves no picture data behind in the document.
                outBytes.assign(reinterpret_cast<const char*>(object->GetPicture().GetDataPtr()),
                                object->GetPicture().GetDataSize());
                return true;
            }
            if (!inValue.IsString() || inValue.GetStringPtr()->IsEmpty())
                return false;
            // The source is kept as it was given; it is not decoded here, so a text that names no
            // readable picture is accepted too.
            outText = *inValue.GetStringPtr();
            return true;
    }
    return false;
}

// Gives the target the style (the paragraphs of a range each take it).
void wrattr_BoxApply(VDocText& ioDoc, const WrBox& inBox, const WrBoxTarget& inTarget, VDocClassStyle& ioStyle,
                     const std::string& inBytes, const VString& inText)
{
    // A picture's style could not be completed before, because the reference of its bytes is known
    // once the document has taken them. Empty bytes mean that the value came as a text, which is
    // then the source itself.
    if (inBox.fKind == WrBox::kPicture) {
        const VString source = inBytes.empty() ? inText : ioDoc.AddPictureData(inBytes);
        VDocBox::SetText(ioStyle, inBox.fProperty, source);
    }
    if (inTarget.fNode && !VDocBox::IsBoxProperty(inBox.fProperty)) {
        // A floating picture's place: a new box or alignment puts it at
        // its alignment there, from no offset.
        VDocNode& node = *inTarget.fNode;
        // The property is replaced as a whole, where the box properties below are merged. The
        // style must hold it, which wrattr_BoxPrepare has seen to.
        node.GetProperties()[inBox.fProperty] = ioStyle.GetProperties()[inBox.fProperty];
        if (inBox.fProperty == kDOC_PROP_ANCHOR_ORIGIN || inBox.fProperty == kDOC_PROP_ANCHOR_HALIGN)
            VDocBox::SetNumber(node, kDOC_PROP_LEFT, 0);
        if (inBox.fProperty == kDOC_PROP_ANCHOR_ORIGIN || inBox.fProperty == kDOC_PROP_ANCHOR_VALIGN)
            VDocBox::SetNumber(node, kDOC_PROP_TOP, 0);
        ioDoc.Touch();
        return;
    }
    if (inTarget.fNode) {
        // The document is marked as changed when the merge altered something, so setting a value
        // that is already there does not count as a change.
        if (VDocBox::Merge(*inTarget.fNode, ioStyle))
            ioDoc.Touch();
        return;
    }
    if (inTarget.fFlow != nullptr)
        (void)inTarget.fFlow->ApplyBoxStyle(inTarget.fStart, inTarget.fEnd, ioStyle);   // unchanged: nothing to do
}

// Takes the attribute's value (on the sides it names) away from a node.
bool wrattr_BoxRemoveFrom(VDocNode& ioNode, const WrBox& inBox, const WrBoxTarget& inTarget)
{
    const eDocProperty property = wrattr_BoxProperty(inBox, inTarget);
    // Nothing stated here means nothing to remove. The false tells wrattr_BoxRemove not to mark
    // the document as changed on this node's account.
    if (ioNode.GetProperties().find(property) == ioNode.GetProperties().end())
        return false;
    switch (inBox.fKind) {
        case WrBox::kSides: {
            VDimensionCSS sides[4];
            (void)VDocBox::GetSides(ioNode, property, sides);
            // Clears the named sides and writes the rest back. With all four margins at 10,
            // removing "marginLeft" leaves 10 on the other three, after which "margin" reads as
            // undefined.
            for (size_t i = 0; i < 4; ++i)
                if ((inBox.fSides & (1u << i)) != 0)
                    sides[i] = VDimensionCSS();
            VDocBox::SetSides(ioNode, property, sides);
            return true;
        }
        case WrBox::kCodes:
        case WrBox::kColors: {
            int64_t sides[4];
            (void)VDocBox::GetSideNumbers(ioNode, property, sides);
            const int64_t keep = inBox.fKind == WrBox::kColors ? int64_t(kDocColor_Keep) : int64_t(kDocSideCode_Keep);
            // Records whether a side still states something. When none does, the property is
            // erased and not left behind filled with marks, so the node is again one that does not
            // state it.
            bool any = false;
            for (size_t i = 0; i < 4; ++i) {
                if ((inBox.fSides & (1u << i)) != 0)
                    sides[i] = keep;
                any = any || sides[i] != keep;
            }
            if (any)
                VDocBox::SetSideNumbers(ioNode, property, sides);
            else
                ioNode.GetProperties().erase(property);
            return true;
        }
        default:
            break;
    }
    // The other half of a two-valued property stays.
    if (property == kDOC_PROP_BACKGROUND_POSITION || property == kDOC_PROP_BACKGROUND_SIZE) {
        // The index is 0 or 1 for these two properties, so this is the other half.
        const size_t other = 1 - inBox.fIndex;
        double number = 0;
        VDimensionCSS length;
        if (property == kDOC_PROP_BACKGROUND_POSITION && VDocBox::GetNumber(ioNode, property, number, other) &&
            !std::isnan(number)) {
            // Erasing the property would take the vertical position away with the horizontal one.
            // NaN in the removed half keeps the other in its place, and wrattr_BoxRead reports
            // that half as undefined.
            VDocBox::SetNumber(ioNode, property, std::nan(""), inBox.fIndex);
            return true;
        }
        if (property == kDOC_PROP_BACKGROUND_SIZE && VDocBox::GetLength(ioNode, property, length, other) &&
            length.GetUnit() != kCSSUNIT_NONE) {
            // The same for a size, where a length without a unit takes the part that NaN has for
            // the position.
            VDocBox::SetLength(ioNode, property, VDimensionCSS(), inBox.fIndex);
            return true;
        }
    }
    // Reached by single values, and by a two-valued property whose other half states nothing, so
    // that no empty pair stays behind.
    ioNode.GetProperties().erase(property);
    return true;
}

void wrattr_BoxRemove(VDocText& ioDoc, const WrBox& inBox, const WrBoxTarget& inTarget)
{
    // Collected over the whole target, so that a range of many paragraphs marks the document as
    // changed once.
    bool changed = false;
    if (inTarget.fNode) {
        changed = wrattr_BoxRemoveFrom(*inTarget.fNode, inBox, inTarget);
    } else if (inTarget.fFlow != nullptr) {
        // The removal stands left of the "or" so that it runs for every paragraph; the other way
        // round, the first success would skip the rest. It takes away what a paragraph states
        // itself, so a value from its style sheet shows again afterwards.
        for (VDocParagraph* paragraph : inTarget.fFlow->GetParagraphsOfRange(inTarget.fStart, inTarget.fEnd))
            changed = wrattr_BoxRemoveFrom(*paragraph, inBox, inTarget) || changed;
    }
    if (changed)
        ioDoc.Touch();
}

// The first inline picture of [inStart, inEnd) of a flow of the document
// (the one at inStart for an empty range), retained; null when there is
// none.
VDocImage* wrattr_RetainPicture(const VDocText& inDoc, const VDocFlow& inFlow, int32_t inStart, int32_t inEnd)
{
    // An empty range is widened by one position, so a target at 5 to 5 finds a picture that sits
    // at 5.
    for (const VStyledText::RefAt& ref : inFlow.GetRefs(inStart, std::max(inEnd, inStart + 1))) {
        // Passes over links, expressions and other references, and over one that begins before the
        // range.
        if (ref.fKind != int32_t(kSpanTextRef_Image) || ref.fStart < inStart)
            continue;
        // The reference keeps the picture's identifier, and the node itself is found in the
        // document. An identifier that leads to no node, or to one of another type, is skipped and
        // the search goes on.
        VRefPtr<VDocNode> node(inDoc.RetainNodeByID(ref.fSource), false);
        if (node && node->GetType() == kDOC_NODE_TYPE_IMAGE)
            return static_cast<VDocImage*>(node.Forget());
    }
    return nullptr;
}

// Returns the text of a property without copying it. The reference lies in the node, or in one
// shared empty string when the property is absent, so it must not be kept beyond a change of that
// property.
const VString& wrattr_String(const VDocNode& inNode, eDocProperty inProperty)
{
    static const VString kEmpty;
    const auto it = inNode.GetProperties().find(inProperty);
    return it == inNode.GetProperties().end() ? kEmpty : it->second.GetString();
}

// Gives the first number of a property. An absent property and one without numbers both return
// false and leave outValue alone, which spares the callers a separate check before front().
bool wrattr_NumberOf(const VDocNode& inNode, eDocProperty inProperty, double& outValue)
{
    const auto it = inNode.GetProperties().find(inProperty);
    if (it == inNode.GetProperties().end() || it->second.GetNumbers().empty())
        return false;
    outValue = it->second.GetNumbers().front();
    return true;
}

// Replaces the whole property by one holding a single number; what it held before, further numbers
// included, is gone.
void wrattr_SetNumber(VDocNode& ioNode, eDocProperty inProperty, double inValue)
{
    VDocProperty prop;
    prop.GetNumbers().push_back(inValue);
    ioNode.GetProperties()[inProperty] = std::move(prop);
}

VJSONValue wrattr_NumberArray(std::initializer_list<double> inNumbers)
{
    // The array starts with the count it was made with, which the pointer takes over without
    // adding one. If a number cannot be added, the result is undefined rather than a shorter
    // array.
    VRefPtr<VJSONArray> array(new VJSONArray(), false);
    for (double number : inNumbers)
        if (!array->Push(VJSONValue(number)))
            return VJSONValue();
    return VJSONValue(array.Get());
}

// The section a target starts in: in a header or footer, the section the
// header or footer belongs to.
int32_t wrattr_Section(const VDocText& inDoc, const VDocFlow& inFlow, int32_t inStart)
{
    // The body is the document object itself, so comparing addresses tells it from a header or
    // footer.
    if (&inFlow == &inDoc)
        return inDoc.GetSectionIndexAt(inStart);
    // Positions in a header or footer say nothing about the body, so the section comes from its
    // class. The lower limit of 1 keeps the result a single section, since 0 addresses the style
    // of all sections in wrattr_BoxTargetOf.
    return std::max(VDocText::GetPageSectionIndexFromClass(inFlow.GetClass()), 1);
}

// The value of an attribute on [inStart, inEnd) of a flow of the document
// (the body, a header or a footer) in its natural type: undefined when the
// target does not define it or it varies.
VJSONValue wrattr_Read(const VDocText& inDoc, const VDocFlow& inFlow, const sWriteAttribute& inAttr, int32_t inStart,
                       int32_t inEnd)
{
    // Character attributes and the alignment are read from the flow's text styles in one go. The
    // cases in this switch must cover what wrattr_StyleBit knows, because anything else that has a
    // bit is answered as an alignment.
    if (const uint32_t bit = wrattr_StyleBit(inAttr.fID); bit != 0) {
        VRefPtr<VTreeTextStyle> styles(inFlow.RetainStyles(inStart, inEnd), false);
        const VTextStyle& style = styles->fUniform;
        // The uniform style lacks the bit when the characters differ, so text that is partly bold
        // gives undefined and neither 0 nor 1.
        if (!style.Has(bit))
            return VJSONValue();
        switch (inAttr.fID) {
            case kAttr_FontFamily:
                return VJSONValue(style.fFont);
            case kAttr_FontSize:
                return VJSONValue(style.fSize);
            case kAttr_Bold:
                return VJSONValue(style.fBold ? 1.0 : 0.0);
            case kAttr_Italic:
                return VJSONValue(style.fItalic ? 1.0 : 0.0);
            case kAttr_Underline:
                return VJSONValue(style.fUnderline ? 1.0 : 0.0);
            case kAttr_Strike:
                return VJSONValue(style.fStrike ? 1.0 : 0.0);
            case kAttr_Color:
                return VJSONValue(wrattr_ColorText(style.fColor));
            case kAttr_BackColor:
                return VJSONValue(wrattr_ColorText(style.fBackColor));
            case kAttr_UnderlineStyle:
            case kAttr_StrikeStyle:
                return wrattr_WordOf(wrattr_Words(kWrDecorationWords),
                                     inAttr.fID == kAttr_UnderlineStyle ? style.fUnderlineStyle : style.fStrikeStyle);
            case kAttr_UnderlineColor:
            case kAttr_StrikeColor: {
                // A decoration of no colour of its own has the text's.
                const uint32_t color = inAttr.fID == kAttr_UnderlineColor ? style.fUnderlineColor : style.fStrikeColor;
                // A top byte of 0 marks the absence of a colour. Undefined is given then, so the
                // caller does not mistake it for a black that was set.
                return (color >> 24) == 0 ? VJSONValue() : VJSONValue(wrattr_ColorText(color));
            }
            case kAttr_ShadowColor:
                // Here the absence has a word of its own, "none", which wrattr_Prepare accepts
                // back.
                return (style.fShadowColor >> 24) == 0 ? VJSONValue(VString("none"))
                                                       : VJSONValue(wrattr_ColorText(style.fShadowColor));
            case kAttr_ShadowOffset:
                return VJSONValue(style.fShadowOffset);
            case kAttr_Transform:
                return wrattr_WordOf(wrattr_Words(kWrTransformWords), style.fTransform);
            default:
                // Left for the alignment, the remaining attribute with a style bit. An alignment
                // that has no row in the table reads as undefined.
                for (const WrAlign& align : kWrAttrAligns)
                    if (align.fAlign == style.fAlign)
                        return VJSONValue(VString(align.fWord));
                return VJSONValue();
        }
    }
    switch (inAttr.fID) {
        case kAttr_StyleSheet: {
            // A pointer and not a copy, which doubles as the mark for "no paragraph seen yet". The
            // names belong to the paragraphs, which do not change during the loop.
            const VString* common = nullptr;
            for (const VDocFlow::ParaAt& at : inFlow.GetParagraphs()) {
                const int32_t paraEnd = at.fStart + at.fParagraph->GetText().GetLength();
                // Picks the paragraphs the range meets. With a second paragraph starting at 6, the
                // range 0 to 6 leaves it out, since it ends where that paragraph begins, but the
                // empty range 6 to 6 counts as lying in it.
                if (paraEnd < inStart || at.fStart > inEnd || (at.fStart == inEnd && inEnd > inStart))
                    continue;
                if (common != nullptr && !common->EqualToStringRaw(at.fParagraph->GetClass()))
                    return VJSONValue();
                common = &at.fParagraph->GetClass();
            }
            return common == nullptr ? VJSONValue() : VJSONValue(*common);
        }
        case kAttr_PageWidth:
        case kAttr_PageHeight:
        case kAttr_PageSize: {
            double width = kWrAttrDefaultPageWidth;
            double height = kWrAttrDefaultPageHeight;
            (void)inDoc.GetPageSize(width, height);   // a document that states none has the default
            if (inAttr.fID == kAttr_PageSize)
                return wrattr_NumberArray({width, height});
            return VJSONValue(inAttr.fID == kAttr_PageWidth ? width : height);
        }
        case kAttr_UserUnit:
            // A document that states no unit has 0 stored, which is reported as 3, so callers see
            // a number in the range from 1 to 5 that wrattr_Prepare accepts.
            return VJSONValue(double(inDoc.GetUserUnit() == 0 ? 3 : inDoc.GetUserUnit()));
        case kAttr_PageOrientation:
            // The orientation belongs to a section, so a range over several sections answers for
            // the one it starts in and does not become undefined when they differ.
            return VJSONValue(VString(
                inDoc.GetSectionOrientation(wrattr_Section(inDoc, inFlow, inStart)) == 1 ? "landscape" : "portrait"));
        case kAttr_DateCreation:
        case kAttr_DateModification: {
            const VString& date = wrattr_String(inDoc, inAttr.fID == kAttr_DateCreation ? kDOC_PROP_DATE_CREATION
                                                                                        : kDOC_PROP_DATE_MODIFICATION);
            return date.IsEmpty() ? VJSONValue() : VJSONValue(date);
        }
        default:
            break;
    }
    // What is left are the attributes of a picture in the text. The first one in the range
    // answers, and a range without one gives undefined.
    VRefPtr<VDocImage> picture(wrattr_RetainPicture(inDoc, inFlow, inStart, inEnd), false);
    if (!picture)
        return VJSONValue();
    if (inAttr.fID == kAttr_Image || inAttr.fID == kAttr_ImageURL)
        return VJSONValue(wrattr_String(*picture, kDOC_PROP_IMAGE_SOURCE));
    double number = 0;
    // A picture that states no size gives undefined here; its natural size is not worked out in
    // its place.
    if (!wrattr_NumberOf(*picture, inAttr.fID == kAttr_Width ? kDOC_PROP_WIDTH : kDOC_PROP_HEIGHT, number))
        return VJSONValue();
    return VJSONValue(number);
}

// A natural value in the type asked for, where it can be given so.
VJSONValue wrattr_AsType(const VDocText& inDoc, const sWriteAttribute& inAttr, const VJSONValue& inValue, WrType inType)
{
    // Undefined stays undefined in any type, so "not set" cannot turn into a "false", a 0 or an
    // empty picture further down.
    if (inValue.IsUndefined())
        return inValue;
    // Examples: a bold of 1 gives "true", a font size of 12 gives "12pt", a user unit of 3 gives
    // "3", and a page size gives "595.276pt 841.89pt". Lengths written this way can be read by
    // wrattr_ReadPoints again.
    if (inType == IWriteIntf::kPropValue_Text && !inValue.IsString()) {
        if (inAttr.fType == IWriteIntf::kPropValue_Boolean)
            return VJSONValue(VString(inValue.GetNumber() != 0 ? "true" : "false"));
        // Attributes kept as reals are the lengths, so the same flag decides whether a unit
        // follows the number.
        const std::string unit = inAttr.fReal ? "pt" : "";
        if (inValue.IsNumber())
            return VJSONValue(VString((wrattr_Number(inValue.GetNumber()) + unit).c_str()));
        if (const VJSONArray* array = inValue.GetArray()) {
            std::string text;
            for (size_t i = 0; i < array->GetCount(); ++i)
                text += (i == 0 ? "" : " ") + wrattr_Number(array->GetAt(i).GetNumber()) + unit;
            return VJSONValue(VString(text.c_str()));
        }
        return inValue;
    }
    // Words and colours become the numbers that setting accepts as well: "#FF8000" gives 16744448,
    // "justify" gives 5 and "landscape" gives 1. A value that is a number already passes on to the
    // end unchanged.
    if (inType == IWriteIntf::kPropValue_Number && inValue.IsString()) {
        uint32_t color = 0;
        int8_t align = 0;
        if ((inAttr.fID == kAttr_Color || inAttr.fID == kAttr_BackColor) && wrattr_ReadColor(inValue, color))
            return VJSONValue(double(color & 0xFFFFFF));
        if (inAttr.fID == kAttr_TextAlign && wrattr_ReadAlign(inValue, align))
            for (const WrAlign& entry : kWrAttrAligns)
                if (entry.fAlign == align)
                    return VJSONValue(double(entry.fNumber));
        if (inAttr.fID == kAttr_PageOrientation)
            return VJSONValue(inValue.GetStringPtr()->ToStdString() == "landscape" ? 1.0 : 0.0);
        // Colours as 0xRRGGBB, words as the numbers they stand for.
        int32_t word = 0;
        const WrBox* box = wrattr_FindBox(inAttr.fID);
        // Gathers the remaining colour attributes, those of text by id and those of boxes by kind.
        // The check keeps other texts from being read as colours just because they look like one.
        const bool colorAttr = inAttr.fID == kAttr_UnderlineColor || inAttr.fID == kAttr_StrikeColor ||
                               inAttr.fID == kAttr_ShadowColor ||
                               (box != nullptr && (box->fKind == WrBox::kColors || box->fKind == WrBox::kColor));
        if (colorAttr && wrattr_ReadColor(inValue, color))
            return VJSONValue(double(color & 0xFFFFFF));
        if ((inAttr.fID == kAttr_UnderlineStyle || inAttr.fID == kAttr_StrikeStyle) &&
            wrattr_WordValue(wrattr_Words(kWrDecorationWords), inValue, word))
            return VJSONValue(double(word));
        if (inAttr.fID == kAttr_Transform && wrattr_WordValue(wrattr_Words(kWrTransformWords), inValue, word))
            return VJSONValue(double(word));
        if (box != nullptr && (box->fKind == WrBox::kCodes || box->fKind == WrBox::kWords)) {
            // The vertical alignment's words are a paragraph's or a picture's.
            if (wrattr_WordValue(box->fWords, inValue, word) ||
                (box->fProperty == kDOC_PROP_BOX_VERTICAL_ALIGN &&
                 wrattr_WordValue(wrattr_Words(kWrPictureAlignWords), inValue, word)))
                return VJSONValue(double(word));
        }
        // A text with no number behind it, such as a font name, "auto" or "150%", is given as it
        // is. Callers that ask for a number must be ready for a text.
        return inValue;
    }
    if (inType == IWriteIntf::kPropValue_Object && inValue.IsString() &&
        (inAttr.fID == kAttr_Image || inAttr.fID == kAttr_BackgroundImage || inAttr.fID == kAttr_ListStyleImage)) {
        // Retain empties it first, so a source that cannot be read still leads to a picture
        // object, one with nothing in it, and not to undefined.
        VPicture picture;
        (void)VDocImagePictureDataManager::Retain(inDoc, *inValue.GetStringPtr(), picture);   // none: empty
        VRefPtr<VJSONObject> object(VJSONPicture::CreateJSONObject(picture), false);
        return object ? VJSONValue(object.Get()) : VJSONValue();
    }
    // Any other pair of types keeps the natural value; asking for a conversion that does not exist
    // is not an error.
    return inValue;
}

// What a set applies: checked for every pair before any is applied.
struct WrChange {
    // Null until the pair has been found in the vocabulary. The loop that joins shadows tests it
    // before use.
    const sWriteAttribute* fAttr = nullptr;
    // Its fSet tells the two routes apart in wrattr_Apply: other than 0 it is applied to the
    // characters, and at 0 the fields below carry the value.
    VTextStyle fStyle;
    // A style sheet's class, a date or a picture's source, depending on the attribute.
    VString fText;
    std::string fBytes;   // a picture's bytes, kept by the document when applied
    // fWidth also carries values that are no width: the user unit, and the height of a picture
    // when that is the attribute. fHeight is used for the page.
    double fWidth = 0, fHeight = 0;
    // The page orientation, true for landscape.
    bool fFlag = false;
};

// Checks one value and writes it to outChange, leaving the document alone. Reading from it is
// allowed, for the shadow, the style sheet and the picture. On an error the content of outChange
// is unusable, which does no harm since SetAttributes then drops the whole list.
VError wrattr_Prepare(const VDocText& inDoc, const VDocFlow& inFlow, const sWriteAttribute& inAttr,
                      const VJSONValue& inValue, int32_t inStart, int32_t inEnd, WrChange& outChange)
{
    outChange.fAttr = &inAttr;
    VTextStyle& style = outChange.fStyle;
    // Set before the value is checked, so the style carries exactly one bit: overlaying it changes
    // this attribute and leaves the characters' others alone.
    style.fSet = wrattr_StyleBit(inAttr.fID);
    bool ok = true;
    switch (inAttr.fID) {
        case kAttr_FontFamily:
            ok = inValue.IsString() && !inValue.GetStringPtr()->IsEmpty();
            if (ok)
                style.fFont = *inValue.GetStringPtr();
            break;
        case kAttr_FontSize:
            // The evaluation order counts, since the limits test the size that the reader has just
            // written. "12pt" and 12 are the same, while 0 and 1001 are refused.
            ok = wrattr_ReadPoints(inValue, style.fSize) && style.fSize > 0 && style.fSize <= 1000;
            break;
        case kAttr_Bold:
            ok = wrattr_ReadBoolean(inValue, style.fBold);
            break;
        case kAttr_Italic:
            ok = wrattr_ReadBoolean(inValue, style.fItalic);
            break;
        case kAttr_Underline:
            ok = wrattr_ReadBoolean(inValue, style.fUnderline);
            break;
        case kAttr_Strike:
            ok = wrattr_ReadBoolean(inValue, style.fStrike);
            break;
        case kAttr_Color:
            ok = wrattr_ReadColor(inValue, style.fColor);
            break;
        case kAttr_BackColor:
            ok = wrattr_ReadColor(inValue, style.fBackColor);
            break;
        case kAttr_TextAlign:
            ok = wrattr_ReadAlign(inValue, style.fAlign);
            break;
        case kAttr_UnderlineStyle:
        case kAttr_StrikeStyle: {
            int32_t word = 0;
            // word stays 0 if the value is not recognised; the line below still stores it, but ok
            // is false by then and the change is not applied.
            ok = wrattr_WordValue(wrattr_Words(kWrDecorationWords), inValue, word);
            (inAttr.fID == kAttr_UnderlineStyle ? style.fUnderlineStyle : style.fStrikeStyle) = int8_t(word);
            break;
        }
        case kAttr_UnderlineColor:
            ok = wrattr_ReadColor(inValue, style.fUnderlineColor);
            break;
        case kAttr_StrikeColor:
            ok = wrattr_ReadColor(inValue, style.fStrikeColor);
            break;
        case kAttr_ShadowColor:
        case kAttr_ShadowOffset: {
            // Colour and offset are one shadow: the one not given stays as
            // the characters have it.
            VRefPtr<VTreeTextStyle> styles(inFlow.RetainStyles(inStart, inEnd), false);
            // Shared over the range or not taken at all: where the characters have different
            // shadows, there is no single one to carry over, and the part not given keeps its
            // default.
            if (styles && styles->fUniform.Has(VTextStyle::kShadow)) {
                style.fShadowColor = styles->fUniform.fShadowColor;
                style.fShadowOffset = styles->fUniform.fShadowOffset;
            }
            if (inAttr.fID == kAttr_ShadowOffset) {
                ok = wrattr_ReadPoints(inValue, style.fShadowOffset) && style.fShadowOffset >= 0 &&
                     style.fShadowOffset <= 100;
                break;
            }
            const VString* text = inValue.GetStringPtr();
            // "none" is stored as colour 0, whose top byte of 0 is what wrattr_Read recognises. It
            // has to be caught before wrattr_ReadColor, which refuses words.
            if (text != nullptr && text->ToStdString() == "none")
                style.fShadowColor = 0;
            else
                ok = wrattr_ReadColor(inValue, style.fShadowColor);
            break;
        }
        case kAttr_Transform: {
            int32_t word = 0;
            ok = wrattr_WordValue(wrattr_Words(kWrTransformWords), inValue, word);
            style.fTransform = int8_t(word);
            break;
        }
        case kAttr_StyleSheet: {
            if (!inValue.IsString())
                return VE_WRITE_BAD_ATTRIBUTE_TYPE;
            VRefPtr<VDocClassStyle> sheet(inDoc.RetainStyleSheet(*inValue.GetStringPtr(), kDOC_NODE_TYPE_PARAGRAPH),
                                          false);
            if (!sheet)
                return VE_WRITE_BAD_STYLE_SHEET;
            // Keeps the sheet's own class and not the text that was given, so paragraphs carry the
            // name as the sheet spells it.
            outChange.fText = sheet->GetClass();
            break;
        }
        case kAttr_PageWidth:
        case kAttr_PageHeight: {
            double points = 0;
            // Stored even when the check failed; ok then stops the list. The side that is not
            // named is filled in from the document when the change is applied.
            ok = wrattr_ReadPoints(inValue, points) && points > 0 && points < 1e6;
            (inAttr.fID == kAttr_PageWidth ? outChange.fWidth : outChange.fHeight) = points;
            break;
        }
        case kAttr_PageSize: {
            const VJSONArray* array = inValue.GetArray();
            // Exactly two lengths, width before height, which may be numbers or texts with a unit.
            // The limits come last because they test what the two reads have written.
            ok = array != nullptr && array->GetCount() == 2 && wrattr_ReadPoints(array->GetAt(0), outChange.fWidth) &&
                 wrattr_ReadPoints(array->GetAt(1), outChange.fHeight) && outChange.fWidth > 0 &&
                 outChange.fHeight > 0 && outChange.fWidth < 1e6 && outChange.fHeight < 1e6;
            break;
        }
        case kAttr_UserUnit:
            // Whole numbers from 1 to 5. The value travels in fWidth and becomes an integer in
            // wrattr_Apply.
            ok = inValue.IsNumber() && inValue.GetNumber() >= 1 && inValue.GetNumber() <= 5 &&
                 inValue.GetNumber() == std::floor(inValue.GetNumber());
            outChange.fWidth = ok ? inValue.GetNumber() : 0;
            break;
        case kAttr_PageOrientation: {
            const std::string word = inValue.IsString() ? inValue.GetStringPtr()->ToStdString() : std::string();
            ok = word == "landscape" || word == "portrait" || inValue.IsNumber();
            // A number is taken by whether it is 0, which agrees with the 1 and 0 that
            // wrattr_AsType gives for landscape and portrait.
            outChange.fFlag = inValue.IsNumber() ? inValue.GetNumber() != 0 : word == "landscape";
            break;
        }
        case kAttr_DateCreation:
        case kAttr_DateModification: {
            VTime time;
            // The text is parsed and written out again, so the document holds dates in one form
            // whatever spelling was accepted. A null date is refused; a date is taken away by
            // removing the attribute.
            ok = inValue.IsString() && time.FromJSONString(*inValue.GetStringPtr()) && !time.IsNullDate();
            if (ok)
                time.GetJSONString(outChange.fText);
            break;
        }
        default: {
            VRefPtr<VDocImage> picture(wrattr_RetainPicture(inDoc, inFlow, inStart, inEnd), false);
            if (!picture)
                return VE_WRITE_BAD_ATTRIBUTE_TYPE;   // no picture to take it
            if (inAttr.fID == kAttr_Width || inAttr.fID == kAttr_Height) {
                // Width and height both go to fWidth; wrattr_Apply picks the property by the id.
                ok = wrattr_ReadPoints(inValue, outChange.fWidth) && outChange.fWidth > 0 && outChange.fWidth < 1e6;
                break;
            }
            // An object is accepted for "image" alone. For "imageURL" the same object reaches the
            // text check below and is refused.
            if (inAttr.fID == kAttr_Image && inValue.IsObject()) {
                const VJSONPicture* object = VJSONPicture::CastJSONObject(inValue.GetObject());
                ok = object != nullptr && !object->GetPicture().IsPictEmpty();
                if (ok)
                    outChange.fBytes.assign(reinterpret_cast<const char*>(object->GetPicture().GetDataPtr()),
                                            object->GetPicture().GetDataSize());
                break;
            }
            ok = inValue.IsString();
            if (ok)
                outChange.fText = *inValue.GetStringPtr();
            break;
        }
    }
    return ok ? VE_OK : VE_WRITE_BAD_ATTRIBUTE_TYPE;
}

// Carries out one checked change and reports nothing, as nothing should be left to refuse. It
// expects a change that wrattr_Prepare has accepted, with the same range and flow.
void wrattr_Apply(VDocText& ioDoc, VDocFlow& ioFlow, const WrChange& inChange, int32_t inStart, int32_t inEnd)
{
    const int32_t id = inChange.fAttr->fID;
    // Covers the alignment too, which lives in the text style although its scope is the
    // paragraphs.
    if (inChange.fStyle.fSet != 0) {
        ioFlow.ApplyStyle(inStart, inEnd, inChange.fStyle);
        return;
    }
    switch (id) {
        case kAttr_StyleSheet:
            (void)ioFlow.ApplyClassStyle(inChange.fText, inStart, inEnd, kDOC_NODE_TYPE_PARAGRAPH);   // checked before
            return;
        case kAttr_PageWidth:
        case kAttr_PageHeight:
        case kAttr_PageSize: {
            // The present size is read now and not during the check, so two changes in one list
            // add up: on a document without a size, pageWidth 400 gives 400 by 841.89, and a
            // pageHeight of 500 after it gives 400 by 500.
            double width = kWrAttrDefaultPageWidth;
            double height = kWrAttrDefaultPageHeight;
            (void)ioDoc.GetPageSize(width, height);
            if (id != kAttr_PageHeight)
                width = inChange.fWidth;
            if (id != kAttr_PageWidth)
                height = inChange.fHeight;
            ioDoc.SetPageSize(width, height);
            return;
        }
        case kAttr_UserUnit:
            ioDoc.SetUserUnit(int32_t(inChange.fWidth));
            return;
        case kAttr_PageOrientation:
            ioDoc.SetSectionOrientation(wrattr_Section(ioDoc, ioFlow, inStart), inChange.fFlag);
            return;
        case kAttr_DateCreation:
        case kAttr_DateModification:
            ioDoc.GetProperties()[id == kAttr_DateCreation ? kDOC_PROP_DATE_CREATION : kDOC_PROP_DATE_MODIFICATION]
                .SetString(inChange.fText);
            ioDoc.Touch();
            return;
        default:
            break;
    }
    // Looked up again rather than carried over from the check, so a change holds no node. Earlier
    // changes of the same list may have run in between, hence the test for null.
    VRefPtr<VDocImage> picture(wrattr_RetainPicture(ioDoc, ioFlow, inStart, inEnd), false);
    if (!picture)
        return;
    if (id == kAttr_Width || id == kAttr_Height) {
        wrattr_SetNumber(*picture, id == kAttr_Width ? kDOC_PROP_WIDTH : kDOC_PROP_HEIGHT, inChange.fWidth);
    } else {
        // The document takes the bytes in at this point and gives back the reference that is
        // stored as the source. Text sources are stored as they came.
        const VString source = inChange.fBytes.empty() ? inChange.fText : ioDoc.AddPictureData(inChange.fBytes);
        picture->GetProperties()[kDOC_PROP_IMAGE_SOURCE].SetString(source);
    }
    // The properties were written directly, past any function of the document that would note a
    // change, so it has to be marked here.
    ioDoc.Touch();
}

// Takes an attribute away by the same division into cases as wrattr_Apply. Absent values are no
// error. The id must already be known to the vocabulary, which RemoveAttributes checks for its
// whole list first.
void wrattr_Remove(VDocText& ioDoc, VDocFlow& ioFlow, int32_t inID, int32_t inStart, int32_t inEnd)
{
    if (const uint32_t bit = wrattr_StyleBit(inID); bit != 0) {
        ioFlow.RemoveStyle(inStart, inEnd, bit);
        return;
    }
    switch (inID) {
        case kAttr_StyleSheet:
            // The paragraphs go back to the default sheet.
            (void)ioFlow.ApplyClassStyle(VString("Normal"), inStart, inEnd, kDOC_NODE_TYPE_PARAGRAPH);
            return;
        case kAttr_PageWidth:
        case kAttr_PageHeight:
        case kAttr_PageSize:
            // Width and height go together, whichever of the three ids was named, and the document
            // reads as the default size again.
            ioDoc.GetProperties().erase(kDOC_PROP_WIDTH);
            ioDoc.GetProperties().erase(kDOC_PROP_HEIGHT);
            ioDoc.Touch();
            return;
        case kAttr_UserUnit:
            // 0 is the stored form of "not stated", which reads as 3.
            ioDoc.SetUserUnit(0);
            return;
        case kAttr_PageOrientation: {
            // The false asks for the section's style without making one: if the section has none,
            // there is no orientation to take away.
            VRefPtr<VDocClassStyle> section(
                ioDoc.RetainSection(wrattr_Section(ioDoc, ioFlow, inStart), kPageSection_All, false), false);
            if (section)
                section->GetProperties().erase(kDOC_PROP_PAGE_ORIENTATION);
            ioDoc.Touch();
            return;
        }
        case kAttr_DateCreation:
        case kAttr_DateModification:
            ioDoc.GetProperties().erase(inID == kAttr_DateCreation ? kDOC_PROP_DATE_CREATION
                                                                   : kDOC_PROP_DATE_MODIFICATION);
            ioDoc.Touch();
            return;
        default:
            break;
    }
    // For "image" and "imageURL" nothing is erased below, so a picture in the text does not lose
    // what it shows.
    VRefPtr<VDocImage> picture(wrattr_RetainPicture(ioDoc, ioFlow, inStart, inEnd), false);
    if (!picture)
        return;
    // A picture keeps its source: only its sizes go.
    if (inID == kAttr_Width || inID == kAttr_Height)
        picture->GetProperties().erase(inID == kAttr_Width ? kDOC_PROP_WIDTH : kDOC_PROP_HEIGHT);
    ioDoc.Touch();
}

}   // namespace

// Tells the type of picture data by its first bytes, for data that comes without a type. The
// strings returned are literals and need no release. Leading blanks are not skipped, so an SVG
// text has to start with its tag or XML declaration.
const char* VDocImagePictureDataManager::SniffMIMEType(const void* inBytes, size_t inSize)
{
    // The size is compared first, so data shorter than a signature, empty data included, is not
    // read past its end.
    const auto starts = [&](const char* inMagic, size_t inLength) {
        return inSize >= inLength && std::equal(inMagic, inMagic + inLength, static_cast<const char*>(inBytes));
    };
    if (starts("\x89PNG", 4))
        return "image/png";
    if (starts("\xFF\xD8\xFF", 3))
        return "image/jpeg";
    if (starts("GIF8", 4))
        return "image/gif";
    if (starts("BM", 2))
        return "image/bmp";
    if (starts("%PDF", 4))
        return "application/pdf";
    if (starts("<svg", 4) || starts("<?xml", 5))
        return "image/svg+xml";
    // The general type for unknown data; callers get a usable string in each case and need no test
    // for null.
    return "application/octet-stream";
}

// Hands out the constant table itself, not a copy; the caller may keep the pointer but must not
// release it.
const sWriteAttribute* GetWriteAttributes(size_t& outCount)
{
    outCount = std::size(kWriteAttributes);
    return kWriteAttributes;
}

// ---------------------------------------------------------------- pictures

bool VDocImagePictureDataManager::Retain(const VDocText& inDoc, const VString& inReference, VPicture& outPicture)
{
    // Done before anything can fail, so a caller that ignores the result, as wrattr_AsType does,
    // holds an empty picture and not an old one.
    outPicture.Clear();
    std::string bytes;
    VString kind;
    if (IsUrlID(inReference)) {
        // A reference of this form names bytes the document holds. They are copied, so the picture
        // made below does not depend on the document keeping them.
        const std::string* kept = inDoc.GetPictureData(inReference);
        if (kept == nullptr)
            return false;
        bytes = *kept;
    } else {
        // data:<kind>;base64,<bytes>
        const std::string uri = inReference.ToStdString();
        const size_t comma = uri.find(',');
        // 12 is the length of "data:" plus ";base64", the least that can stand before the comma.
        // Testing it before the comparison keeps comma - 7 from running below the start; URIs that
        // are not in base64 are refused.
        if (uri.rfind("data:", 0) != 0 || comma == std::string::npos || comma < 12 ||
            uri.compare(comma - 7, 7, ";base64") != 0)
            return false;
        if (!vBase64Decode(std::string_view(uri).substr(comma + 1), bytes, EBase64Reading::kLenient))
            return false;
        // The type lies between "data:" and ";base64". In "data:image/png;base64,..." the comma is
        // at 21, so 9 characters from position 5 give "image/png". With the comma at 12 the type
        // is empty and is found from the bytes below.
        kind = VString(uri.substr(5, comma - 12).c_str());
    }
    // A reference that leads to no bytes is a failure and not an empty picture that counts as
    // found.
    if (bytes.empty())
        return false;
    // Bytes kept by the document arrive without a type, so for them it is worked out from the data
    // each time.
    if (kind.IsEmpty())
        kind = VString(VDocImagePictureDataManager::SniffMIMEType(bytes.data(), bytes.size()));
    return outPicture.FromPtr(bytes.data(), bytes.size(), kind) == VE_OK;
}

// Turns a picture into a text that holds it completely, the counterpart of Retain for data URIs.
// The picture's own type is used where it has one, and its bytes are looked at otherwise.
VString VDocImagePictureDataManager::EncodeToDataURI(const VPicture& inPicture)
{
    if (inPicture.IsPictEmpty())
        return GetTransparentDataURI();
    std::string kind = inPicture.GetKindText().ToStdString();
    if (kind.empty())
        kind = VDocImagePictureDataManager::SniffMIMEType(inPicture.GetDataPtr(), size_t(inPicture.GetDataSize()));
    const std::string_view bytes(reinterpret_cast<const char*>(inPicture.GetDataPtr()), inPicture.GetDataSize());
    return VString(("data:" + kind + ";base64," + vBase64Encode(bytes)).c_str());
}

VString VDocImagePictureDataManager::GetTransparentDataURI() { return VString(kWrAttrTransparentPNG); }

// ---------------------------------------------------------------- the interface

int32_t IWriteIntf::GetAttributeID(const VString& inName) const
{
    // Names are compared exactly, with case. 0 can serve as "no such attribute" because ids in the
    // table start at 2.
    const std::string name = inName.ToStdString();
    for (const sWriteAttribute& attr : kWriteAttributes)
        if (name == attr.fName)
            return attr.fID;
    return 0;
}

// An unknown id gives kPropValue_Natural, which is 0, so callers can tell it from the types in the
// table, whose numbers start at 1.
IWriteIntf::ePropValueType IWriteIntf::GetAttributeValueType(int32_t inID) const
{
    const sWriteAttribute* attr = wrattr_Find(inID);
    return attr == nullptr ? kPropValue_Natural : ePropValueType(attr->fType);
}

bool IWriteIntf::IsRealAttribute(int32_t inID) const
{
    const sWriteAttribute* attr = wrattr_Find(inID);
    return attr != nullptr && attr->fReal;
}

// Answers whether a target could show the attribute, not whether a given value would be accepted.
// Beyond the id, it looks closer at bold and italic on text; in doubtful cases, such as no styles
// to examine, the answer is true.
bool IWriteIntf::IsAttributeSupported(int32_t inID) const
{
    if (wrattr_Find(inID) == nullptr)
        return false;
    if ((inID != kAttr_Bold && inID != kAttr_Italic) || !(IsDocument() || IsRange()))
        return true;
    // Bold and italic text shows in a face of its font that has them: every
    // font of the text must have one.
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    if (!flow)
        return true;
    int32_t start = 0, end = 0;
    GetBounds(start, end);
    VRefPtr<VTreeTextStyle> styles(flow->RetainStyles(start, end), false);
    if (!styles)
        return true;
    const VFontFace face = inID == kAttr_Bold ? kFontFaceBold : kFontFaceItalic;
    // The font that the whole text shares, if there is one, is tested here; the loop below tests
    // the pieces that name a font themselves. A text in two fonts is thus refused as soon as one
    // of them lacks the face.
    if (styles->fUniform.Has(VTextStyle::kFont) && !VFontMgr::FamilyOffersFace(styles->fUniform.fFont, face))
        return false;
    for (const VTextStyleRange& piece : styles->fPieces)
        if (piece.fStyle.Has(VTextStyle::kFont) && !VFontMgr::FamilyOffersFace(piece.fStyle.fFont, face))
            return false;
    return true;
}

namespace {

// A paragraph of one character in a style sheet's style, for reading the
// sheet's attributes as those of a text.
VDocText* wrattr_NewSheetSample(const VDocClassStyle& inSheet)
{
    // The new document belongs to the caller, with the one count it is made with. One character is
    // put in because a style needs text to lie on; wrattr_Read then takes the range 0 to 1 and
    // finds the sheet's style as the uniform one.
    auto* sample = new VDocText();
    sample->EnsureParagraph();
    sample->ReplaceText(0, 0, VString(" "));
    VTextStyle style = inSheet.GetTextStyle();
    if (style.fSet != 0)
        sample->ApplyStyle(0, 1, style);
    return sample;
}

// Properties only paragraphs have: a document or a section gives them to
// its paragraphs.
bool wrattr_IsParagraphProperty(eDocProperty inProperty)
{
    // A property listed here, when given to a document or section, reaches the paragraphs in its
    // bounds and is not kept on the document or section node. A new property that belongs to
    // paragraphs has to be added, or setting it there would put it on the node.
    switch (inProperty) {
        case kDOC_PROP_LINE_HEIGHT:
        case kDOC_PROP_TEXT_INDENT:
        case kDOC_PROP_DIRECTION:
        case kDOC_PROP_LIST_STYLE_TYPE:
        case kDOC_PROP_LIST_STYLE_IMAGE:
        case kDOC_PROP_LIST_START:
        case kDOC_PROP_PAGE_BREAK_INSIDE:
        case kDOC_PROP_WIDOWS_ORPHANS:
        case kDOC_PROP_TAB_STOP_OFFSET:
        case kDOC_PROP_TAB_STOP_TYPE:
            return true;
        default:
            return false;
    }
}

// What a box attribute of the target addresses (empty: the target cannot
// take it). Section attributes go to the section's class style (a
// document's: the one of all sections), made when inCreate; the others to
// the node the target is, or to the paragraphs of a range.
WrBoxTarget wrattr_BoxTargetOf(const IWriteIntf& inIntf, VDocText& ioDoc, VDocFlow& ioFlow,
                               const sWriteAttribute& inAttr, const WrBox& inBox, int32_t inStart, int32_t inEnd,
                               bool inCreate)
{
    // Starts empty, which is the answer for a target that cannot take the attribute. The tests
    // that follow are ordered from the special to the general, and an early return keeps a later,
    // broader one from matching as well.
    WrBoxTarget target;
    const auto sectionStyle = [&](const VString& inClass) {
        ePageSection kind = kPageSection_All;
        if (!VDocText::IsClassPageSection(inClass, kind))
            return;
        const int32_t section = VDocText::GetPageSectionIndexFromClass(inClass);
        // May be null while inCreate is false and the section has no style yet. fSection is set
        // all the same, so that the check in SetAttributes already turns a margin into the page
        // margin, as the later change will.
        target.fNode = AdoptRef<VDocNode>(ioDoc.RetainSection(section, kind, inCreate));
        target.fSection = true;
    };
    // Placement attributes such as the anchor's alignment make sense for a picture fixed to the
    // page. For other targets the result stays empty here, before a rule below could put them on a
    // different node.
    if (inBox.fFloating) {
        if (inIntf.IsFixedNode()) {
            target.fNode = AdoptRef(ioDoc.RetainNodeByID(inIntf.GetElementID()));
            target.fPicture = true;
        }
        return target;
    }
    // A style sheet keeps box attributes on itself, but section attributes such as the column
    // count have no place there and leave the target empty.
    if (inIntf.IsStyleSheet()) {
        if (inAttr.fScope != sWriteAttribute::kScope_Section)
            target.fNode = AdoptRef<VDocNode>(inIntf.RetainStyleSheet());
        return target;
    }
    if (inAttr.fScope == sWriteAttribute::kScope_Section) {
        if (inIntf.IsSection()) {
            sectionStyle(inIntf.GetClassName());
            return target;
        }
        // 0 addresses the style of all sections, so a column count given to the whole document
        // holds for them together, while a range changes the section it starts in.
        const int32_t section = inIntf.IsDocument() ? 0 : wrattr_Section(ioDoc, ioFlow, inStart);
        target.fNode = AdoptRef<VDocNode>(ioDoc.RetainSection(section, kPageSection_All, inCreate));
        target.fSection = true;
        return target;
    }
    // Must come before the two cases that pick the section's or the document's node, or a line
    // height given to a document would stay on the document and not reach its paragraphs.
    if ((inIntf.IsDocument() || inIntf.IsSection()) && wrattr_IsParagraphProperty(inBox.fProperty)) {
        target.fFlow = &ioFlow;
        target.fStart = inStart;
        target.fEnd = inEnd;
        return target;
    }
    if (inIntf.IsSection()) {
        sectionStyle(inIntf.GetClassName());
        return target;
    }
    if (inIntf.IsDocument()) {
        // Takes a reference of its own, unlike the AdoptRef calls around it, which take over the
        // one that a Retain function returned. Adopting here would release the document once too
        // often.
        target.fNode = VRefPtr<VDocNode>(&ioDoc);
        return target;
    }
    if (inIntf.IsFixedNode()) {
        target.fNode = AdoptRef(ioDoc.RetainNodeByID(inIntf.GetElementID()));
        target.fPicture = true;
        return target;
    }
    // A table takes box attributes as a node. Rows, columns and cells leave the target empty, so
    // SetAttributes refuses box attributes of this kind for them.
    if (inIntf.IsElement()) {
        if (inIntf.GetTargetType() == kWriteElement_Table)
            target.fNode = AdoptRef<VDocNode>(inIntf.RetainElementTable());
        return target;
    }
    // A range of pictures addresses its first picture. If it holds none, the node is null and the
    // target counts as empty.
    if (inIntf.GetRangeKind() == kWriteRange_Pictures) {
        target.fNode = AdoptRef<VDocNode>(wrattr_RetainPicture(ioDoc, ioFlow, inStart, inEnd));
        target.fPicture = true;
        return target;
    }
    // Any other range works on the paragraphs it meets. The flow is not retained here, so the
    // caller's reference has to outlive the target.
    target.fFlow = &ioFlow;
    target.fStart = inStart;
    target.fEnd = inEnd;
    return target;
}

// The paragraphs of a paragraph style sheet take its style again.
void wrattr_RestyleSheetParagraphs(VDocText& ioDoc, const VDocClassStyle& inSheet)
{
    // Headers and footers are flows of their own beside the body; without them, their paragraphs
    // of this class would keep the old style.
    std::vector<VDocFlow*> flows{&ioDoc};
    for (const auto& container : ioDoc.GetPageContainers())
        flows.push_back(container.Get());
    for (VDocFlow* flow : flows) {
        for (const VDocFlow::ParaAt& at : flow->GetParagraphs()) {
            if (!at.fParagraph->GetClass().EqualToString(inSheet.GetClass(), false))
                continue;
            // Works on a copy and hands it back through SetText, so the paragraph gets the text
            // with its new base style in one step.
            VStyledText text = at.fParagraph->GetText();
            text.SetBaseStyle(inSheet.GetTextStyle());
            at.fParagraph->SetText(std::move(text));
        }
    }
    ioDoc.Touch();
}

}   // namespace

// Gives one value for each id, in the same order, with undefined for an id that is unknown. It
// changes nothing: targets are chosen with inCreate false, so reading a section's attribute does
// not make a style for it. Lists of different lengths return false and leave outValues empty.
bool IWriteIntf::GetAttributes(const std::vector<int32_t>& inIDs, const std::vector<ePropValueType>& inTypes,
                               std::vector<VJSONValue>& outValues) const
{
    outValues.clear();
    if (inIDs.size() != inTypes.size())
        return false;
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    if (IsStyleSheet()) {
        // A style sheet's character attributes and alignment, and the box
        // attributes it holds.
        VRefPtr<VDocClassStyle> sheet(RetainStyleSheet(), false);
        VRefPtr<VDocText> sample(sheet ? wrattr_NewSheetSample(*sheet) : nullptr, false);
        // A sheet has no text, so character attributes are read from a sample in its style, while
        // box attributes come from the sheet itself. If the sheet is gone, there is no sample and
        // no node, and the values are undefined.
        for (size_t i = 0; i < inIDs.size(); ++i) {
            const sWriteAttribute* attr = wrattr_Find(inIDs[i]);
            if (const WrBox* box = wrattr_FindBox(inIDs[i]); box != nullptr && attr != nullptr) {
                const WrBoxTarget target = wrattr_BoxTargetOf(*this, *fDoc, *flow, *attr, *box, 0, 0, false);
                outValues.push_back(wrattr_AsType(*fDoc, *attr, wrattr_BoxValue(*fDoc, *box, target), inTypes[i]));
                continue;
            }
            if (attr == nullptr || !sample || wrattr_StyleBit(inIDs[i]) == 0) {
                outValues.emplace_back();
                continue;
            }
            // The sample takes the place of both document and flow here, and 0 to 1 is its single
            // character. It is released when this branch ends; the values do not depend on it.
            outValues.push_back(wrattr_AsType(*sample, *attr, wrattr_Read(*sample, *sample, *attr, 0, 1), inTypes[i]));
        }
        return true;
    }
    int32_t start = 0;
    int32_t end = 0;
    GetBounds(start, end);
    // The text of a range is that of its flow: the body, a header or a
    // footer.
    for (size_t i = 0; i < inIDs.size(); ++i) {
        const sWriteAttribute* attr = wrattr_Find(inIDs[i]);
        if (attr == nullptr) {
            outValues.emplace_back();
            continue;
        }
        // Box attributes are tested first because wrattr_Read does not know them: it would take
        // them for attributes of a picture in the text.
        if (const WrBox* box = wrattr_FindBox(inIDs[i])) {
            const WrBoxTarget target = wrattr_BoxTargetOf(*this, *fDoc, *flow, *attr, *box, start, end, false);
            outValues.push_back(wrattr_AsType(*fDoc, *attr, wrattr_BoxValue(*fDoc, *box, target), inTypes[i]));
            continue;
        }
        outValues.push_back(wrattr_AsType(*fDoc, *attr, wrattr_Read(*fDoc, *flow, *attr, start, end), inTypes[i]));
    }
    return true;
}

// Works in three steps: it checks each value and prepares its change, joins the parts of a shadow,
// then applies the box attributes and after them the rest. No step that can refuse comes after the
// first change. Lists of different lengths return false without raising an error.
bool IWriteIntf::SetAttributes(const std::vector<int32_t>& inIDs, const std::vector<VJSONValue>& inValues,
                               bool inAnnounce)
{
    if (inIDs.size() != inValues.size())
        return false;
    int32_t start = 0;
    int32_t end = 0;
    GetBounds(start, end);
    std::vector<WrChange> changes(inIDs.size());
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    VRefPtr<VDocClassStyle> sheet(RetainStyleSheet(), false);
    // The object can outlive the sheet it names, in which case there is nothing to write to.
    // Checked before the values, as the error concerns the target and not one of them.
    if (IsStyleSheet() && !sheet) {
        (void)vThrowError(VE_WRITE_BAD_STYLE_SHEET);
        return false;
    }
    // The box attributes' styles, by index; made for a change only.
    std::vector<VRefPtr<VDocClassStyle>> boxStyles(inIDs.size());
    // The first value that fails ends the call, and up to then only local lists have been filled.
    // The error names that attribute alone, even if later ones would fail too.
    for (size_t i = 0; i < inIDs.size(); ++i) {
        const sWriteAttribute* attr = wrattr_Find(inIDs[i]);
        if (const WrBox* box = wrattr_FindBox(inIDs[i]); box != nullptr && attr != nullptr) {
            // A section's class style is made when it is given its first
            // value; any other target that cannot take the attribute
            // refuses it.
            const WrBoxTarget target = wrattr_BoxTargetOf(*this, *fDoc, *flow, *attr, *box, start, end, false);
            // A section may have no class style yet, and the lookup above does not make one. An
            // empty target is let through for this case, so that the value is still checked, and
            // the style comes into being when the changes are applied.
            const bool made = (attr->fScope == sWriteAttribute::kScope_Section || IsSection()) && !IsStyleSheet();
            boxStyles[i].Adopt(new VDocClassStyle());
            changes[i].fAttr = attr;
            if ((target.IsEmpty() && !made) ||
                !wrattr_BoxPrepare(*box, target, inValues[i], *boxStyles[i], changes[i].fBytes, changes[i].fText)) {
                ThrowAttributeError(VE_WRITE_BAD_ATTRIBUTE_TYPE, inIDs[i]);
                return false;
            }
            continue;
        }
        // A style sheet takes character attributes, alignment and box
        // attributes only.
        if (sheet && attr != nullptr && wrattr_StyleBit(inIDs[i]) == 0) {
            // For instance a page width or a picture's size, which would otherwise be prepared
            // against the document's text and not against the sheet.
            ThrowAttributeError(VE_WRITE_BAD_ATTRIBUTE_TYPE, inIDs[i]);
            return false;
        }
        const VError error = attr == nullptr ? VE_WRITE_UNKNOWN_ATTRIBUTE
                                             : wrattr_Prepare(*fDoc, *flow, *attr, inValues[i], start, end, changes[i]);
        if (error != VE_OK) {
            ThrowAttributeError(error, inIDs[i]);
            return false;
        }
    }
    // A shadow's colour and offset given in one list make one shadow: the
    // later change carries the earlier's part.
    for (size_t j = 0; j < changes.size(); ++j) {
        // Needed because each of the two was prepared against the shadow the text had before. For
        // a colour of red and then an offset of 2, the offset's change still holds the old colour;
        // here it receives red, so applying it last gives red at 2. The same holds in the opposite
        // order.
        for (size_t i = 0; i < j; ++i) {
            if (changes[i].fAttr == nullptr || changes[j].fAttr == nullptr ||
                changes[i].fStyle.fSet != VTextStyle::kShadow || changes[j].fStyle.fSet != VTextStyle::kShadow ||
                changes[i].fAttr->fID == changes[j].fAttr->fID)
                continue;
            if (changes[i].fAttr->fID == kAttr_ShadowColor)
                changes[j].fStyle.fShadowColor = changes[i].fStyle.fShadowColor;
            else
                changes[j].fStyle.fShadowOffset = changes[i].fStyle.fShadowOffset;
        }
    }
    // The box attributes first: a section's class style made for them is
    // the same for every one of them.
    for (size_t i = 0; i < changes.size(); ++i) {
        // An entry without a style is no box attribute and is applied further down. Box attributes
        // thus run before the others whatever their order in the list, while two of the same route
        // keep theirs.
        if (!boxStyles[i])
            continue;
        const WrBox& box = *wrattr_FindBox(inIDs[i]);
        // Looked up again with inCreate true, now that the whole list has passed. The first box
        // attribute makes the section's style and the next ones find it, and a refused list leaves
        // no empty style behind.
        const WrBoxTarget target = wrattr_BoxTargetOf(*this, *fDoc, *flow, *changes[i].fAttr, box, start, end, true);
        wrattr_BoxApply(*fDoc, box, target, *boxStyles[i], changes[i].fBytes, changes[i].fText);
    }
    if (sheet) {
        // The changes are laid over the sheet's present style one after the other, so what the
        // list does not mention stays, and of two values for one attribute the later one holds.
        VTextStyle style = sheet->GetTextStyle();
        for (const WrChange& change : changes)
            style.Overlay(change.fStyle);
        sheet->SetTextStyle(style);
        // Paragraphs hold the sheet's text style as their base, so they must be given the new one.
        // The sheet's box attributes need no such step for reading, since wrattr_BoxValue merges
        // them in each time.
        if (sheet->GetTargetType() == kDOC_NODE_TYPE_PARAGRAPH)
            wrattr_RestyleSheetParagraphs(*fDoc, *sheet);
        else
            fDoc->Touch();
    } else {
        for (size_t i = 0; i < changes.size(); ++i)
            if (!boxStyles[i])
                wrattr_Apply(*fDoc, *flow, changes[i], start, end);
    }
    // Once for the whole list and after the last change, so watchers see the finished state and
    // not the steps between. An empty list tells them nothing.
    if (inAnnounce && !changes.empty())
        AnnounceChange();
    return true;
}

bool IWriteIntf::RemoveAttributes(const std::vector<int32_t>& inIDs)
{
    // The whole list is checked before the first removal, so one unknown id leaves the target as
    // it was. No error is raised for it; the caller has the false to go by.
    if (std::any_of(inIDs.begin(), inIDs.end(), [](int32_t inID) { return wrattr_Find(inID) == nullptr; }))
        return false;
    int32_t start = 0;
    int32_t end = 0;
    GetBounds(start, end);
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    for (int32_t id : inIDs) {
        if (const WrBox* box = wrattr_FindBox(id)) {
            // Asks for no new section style: a section without one has nothing to remove, and the
            // empty target makes wrattr_BoxRemove do nothing.
            const WrBoxTarget target =
                wrattr_BoxTargetOf(*this, *fDoc, *flow, *wrattr_Find(id), *box, start, end, false);
            wrattr_BoxRemove(*fDoc, *box, target);
            continue;
        }
        wrattr_Remove(*fDoc, *flow, id, start, end);
    }
    // Told whenever the list held an id, even if the target stated none of the attributes. Unlike
    // SetAttributes, there is no argument to keep the watchers out.
    if (!inIDs.empty())
        AnnounceChange();
    return true;
}

void IWriteIntf::ThrowAttributeError(VError inCode, int32_t inID)
{
    // The pointer takes over the count the new error starts with, and Forget passes it on at the
    // end, so there is no release to add here.
    VRefPtr<VErrorBase> error(new VErrorBase(inCode), false);
    const sWriteAttribute* attr = wrattr_Find(inID);
    VString name;
    if (attr != nullptr)
        name = VString(attr->fName);
    else
        name.AppendLong(inID);
    // The parameter for messages: "fontSize" for id 3, or "17" for an id that is not in the
    // vocabulary. The number is also attached as "id", so code that handles the error need not
    // parse a name.
    error->SetString("v", name);
    error->SetLong("id", inID);
    _PushRetainedError(error.Forget());
}

}   // namespace ovak
