// The styled-text model and its span text and plain text forms (the RTF
// form is in VStyledTextRTF.cpp).
#include "platform/text/VStyledText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/VCSS.h"
#include "platform/core/VXMLEscape.h"
#include "platform/text/detail/TextMarkup.h"

namespace ovak {

// ---------------------------------------------------------------------------
// Styles

void VTextStyle::Overlay(const VTextStyle& inTop)
{
    // An attribute is taken over when its bit is set in inTop; otherwise this style keeps its own
    // value. Laying {bold off} over {bold on, 12 pt} gives {bold off, 12 pt}: a given "off" counts
    // as a value, which is different from an attribute that is not given.
    if (inTop.Has(kFont))
        fFont = inTop.fFont;
    if (inTop.Has(kSize))
        fSize = inTop.fSize;
    if (inTop.Has(kBold))
        fBold = inTop.fBold;
    if (inTop.Has(kItalic))
        fItalic = inTop.fItalic;
    if (inTop.Has(kUnderline))
        fUnderline = inTop.fUnderline;
    if (inTop.Has(kStrike))
        fStrike = inTop.fStrike;
    if (inTop.Has(kColor))
        fColor = inTop.fColor;
    if (inTop.Has(kBackColor))
        fBackColor = inTop.fBackColor;
    if (inTop.Has(kAlign))
        fAlign = inTop.fAlign;
    if (inTop.Has(kUnderlineStyle))
        fUnderlineStyle = inTop.fUnderlineStyle;
    if (inTop.Has(kUnderlineColor))
        fUnderlineColor = inTop.fUnderlineColor;
    if (inTop.Has(kStrikeStyle))
        fStrikeStyle = inTop.fStrikeStyle;
    if (inTop.Has(kStrikeColor))
        fStrikeColor = inTop.fStrikeColor;
    if (inTop.Has(kVerticalPosition))
        fVerticalPosition = inTop.fVerticalPosition;
    if (inTop.Has(kTransform))
        fTransform = inTop.fTransform;
    // The shadow's colour and offset share one bit, so they are copied together; a style cannot
    // give one without the other.
    if (inTop.Has(kShadow)) {
        fShadowColor = inTop.fShadowColor;
        fShadowOffset = inTop.fShadowOffset;
    }
    // The union comes last in effect as well as in order: bits that were already set here stay
    // set, because their values were either kept or just overwritten.
    fSet |= inTop.fSet;
}

namespace {

// The bits of the attributes whose given values differ in two styles (an
// attribute given in one only counts as different).
uint32_t DifferingBits(const VTextStyle& a, const VTextStyle& b)
{
    // Exclusive-or yields the attributes given on one side alone. With a = {font, size} and b =
    // {size, bold} it gives font and bold, and size is left to the value comparison below.
    uint32_t bits = a.fSet ^ b.fSet;
    const uint32_t both = a.fSet & b.fSet;
    // Values are compared just where both styles give the attribute, because the field of an
    // attribute that is not given holds nothing meaningful and may be left over from a cleared
    // bit.
    auto differs = [&](uint32_t inBit, bool inDiffers) {
        if ((both & inBit) != 0 && inDiffers)
            bits |= inBit;
    };
    differs(VTextStyle::kFont, !a.fFont.EqualToString(b.fFont, true));
    differs(VTextStyle::kSize, a.fSize != b.fSize);
    differs(VTextStyle::kBold, a.fBold != b.fBold);
    differs(VTextStyle::kItalic, a.fItalic != b.fItalic);
    differs(VTextStyle::kUnderline, a.fUnderline != b.fUnderline);
    differs(VTextStyle::kStrike, a.fStrike != b.fStrike);
    // Text and background colours are compared without their top byte, in line with AppendColor,
    // which writes six digits. Two colours that differ in that byte alone would read back the
    // same, so they must not split a run.
    differs(VTextStyle::kColor, (a.fColor & 0xFFFFFF) != (b.fColor & 0xFFFFFF));
    differs(VTextStyle::kBackColor, (a.fBackColor & 0xFFFFFF) != (b.fBackColor & 0xFFFFFF));
    differs(VTextStyle::kAlign, a.fAlign != b.fAlign);
    differs(VTextStyle::kUnderlineStyle, a.fUnderlineStyle != b.fUnderlineStyle);
    // Decoration colours are compared with all 32 bits, since StyleDeclarations writes them as
    // "#AARRGGBB" and the top byte survives a round trip.
    differs(VTextStyle::kUnderlineColor, a.fUnderlineColor != b.fUnderlineColor);
    differs(VTextStyle::kStrikeStyle, a.fStrikeStyle != b.fStrikeStyle);
    differs(VTextStyle::kStrikeColor, a.fStrikeColor != b.fStrikeColor);
    differs(VTextStyle::kVerticalPosition, a.fVerticalPosition != b.fVerticalPosition);
    differs(VTextStyle::kTransform, a.fTransform != b.fTransform);
    differs(VTextStyle::kShadow, a.fShadowColor != b.fShadowColor || a.fShadowOffset != b.fShadowOffset);
    return bits;
}

}   // namespace

// Keeps the attributes this style gives that inBase lacks or gives with another value. The result
// can't say that an attribute given in inBase is absent here: masking with fSet drops such bits.
VTextStyle VTextStyle::DifferenceFrom(const VTextStyle& inBase) const
{
    // All values are copied and the set bits narrowed afterwards; the fields whose bit is off are
    // stale and must be read behind Has().
    VTextStyle diff = *this;
    diff.fSet = DifferingBits(*this, inBase) & fSet;
    return diff;
}

// Equality covers which attributes are given as well as their values: a style giving "bold off" is
// not equal to one that says nothing about bold. Normalize relies on this when it joins runs.
bool VTextStyle::operator==(const VTextStyle& inOther) const { return DifferingBits(*this, inOther) == 0; }

// ---------------------------------------------------------------------------
// Span text

namespace {

// A non-breaking space (0xA0) is not blank here, so trimming leaves it in place.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string ToU16(const VString& inText)
{
    // The length is passed explicitly, so the copy does not depend on a terminating zero.
    return std::u16string(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()));
}

VString FromU16(const std::u16string& inText)
{
    VString out;
    out.AppendUniChars(reinterpret_cast<const UniChar*>(inText.data()), VIndex(inText.size()));
    return out;
}

// Makes a lower-case ASCII key for comparing tag, attribute and CSS names. A unit of 128 or more
// becomes '?', so the result has one char for each UTF-16 unit but can't be turned back; text that
// has to be kept, such as a font name, is taken from the original string.
std::string Lower(const std::u16string& inText)
{
    std::string out;
    for (char16_t c : inText)
        out += c < 128 ? char(std::tolower(int(c))) : '?';
    return out;
}

// A text made of blanks alone gives an empty string, as both ends meet.
std::u16string Trim(const std::u16string& inText)
{
    size_t b = 0, e = inText.size();
    while (b < e && IsBlank(inText[b]))
        ++b;
    while (e > b && IsBlank(inText[e - 1]))
        --e;
    return inText.substr(b, e - b);
}

void AppendCodePoint(std::u16string& ioText, uint32_t inCode)
{
    // Codes above 0xFFFF need a surrogate pair. For 0x1F600, subtracting 0x10000 leaves 0xF600;
    // its upper bits, 0x3D, give 0xD83D and its lower ten bits, 0x200, give 0xDE00.
    if (inCode >= 0x10000 && inCode <= 0x10FFFF) {
        inCode -= 0x10000;
        ioText += char16_t(0xD800 + (inCode >> 10));
        ioText += char16_t(0xDC00 + (inCode & 0x3FF));
        return;
    }
    // A code beyond 0x10FFFF has no UTF-16 form and becomes the replacement character 0xFFFD.
    ioText += char16_t(inCode <= 0xFFFF ? inCode : 0xFFFD);
}

// Decodes the entities of a text; an '&' that starts no known entity
// stands for itself.
std::u16string Unescape(const std::u16string& inText)
{
    std::u16string out;
    for (size_t i = 0; i < inText.size(); ++i) {
        if (inText[i] != u'&') {
            out += inText[i];
            continue;
        }
        // The search for ';' may run far into the text, so its distance is limited: the longest
        // useful reference, "&#x10FFFF;", has its ';' nine units after the '&'. In "a & b, and so
        // on;" the '&' is therefore plain text.
        const size_t semi = inText.find(u';', i);
        if (semi == std::u16string::npos || semi - i > 10) {
            out += u'&';
            continue;
        }
        // The name is lowered, so "&AMP;" and "&#X41;" are understood too.
        const std::string name = Lower(inText.substr(i + 1, semi - i - 1));
        uint32_t code = 0;
        if (name == "amp")
            code = '&';
        else if (name == "lt")
            code = '<';
        else if (name == "gt")
            code = '>';
        else if (name == "quot")
            code = '"';
        else if (name == "apos")
            code = '\'';
        else if (name == "nbsp")
            code = 0xA0;
        else if (name.size() > 1 && name[0] == '#') {
            // For "#x41" the digits are "41" read in base 16, giving 65; for "#65" they are "65"
            // in base 10, giving the same code. The check on the characters and the limit of seven
            // digits keep std::stoul from throwing and the value within 32 bits.
            const bool hex = name[1] == 'x';
            const std::string digits = name.substr(hex ? 2 : 1);
            if (!digits.empty() &&
                digits.find_first_not_of(hex ? "0123456789abcdef" : "0123456789") == std::string::npos &&
                digits.size() < 8)
                code = uint32_t(std::stoul(digits, nullptr, hex ? 16 : 10));
        }
        // Zero stands for "not recognised", and "&#0;" falls under it as well. Just the '&' is
        // written and i stays where it is, so the following characters are copied as ordinary text
        // by the next rounds.
        if (code == 0) {
            out += u'&';
            continue;
        }
        AppendCodePoint(out, code);
        // Moves to the ';', and the loop's own increment then steps past it.
        i = semi;
    }
    return out;
}

void AppendEscaped(VString& ioOut, const std::u16string& inText, bool inAttribute)
{
    for (char16_t c : inText) {
        // The model keeps a line break as a carriage return, and SpanReader turns a br element
        // back into one. In an attribute value no element can stand, so there the character takes
        // the ordinary path.
        if (c == u'\r' && !inAttribute) {
            ioOut += "<br/>";   // a line break of span text
            continue;
        }
        if (const char* reference = vXMLReference(c, inAttribute ? EXMLEscaping::kDoubleQuoted : EXMLEscaping::kText))
            ioOut += reference;
        else
            ioOut.AppendUniChar(UniChar(c));
    }
}

// The words of the case transforms and the vertical positions.
const char* const kSpanTransforms[] = {"none", "capitalize", "lowercase", "uppercase", "-8z-small-uppercase"};

// An 0xAARRGGBB colour written "#AARRGGBB"; false for another text.
bool ParseARGB(const std::string& inText, uint32_t& outARGB)
{
    // Expects text that is already lower case, since capital hex digits are refused; the callers
    // pass the output of Lower. The exact length of nine means '#' and eight digits, which fit in
    // 32 bits, so "#ff0000" is refused.
    if (inText.size() != 9 || inText[0] != '#' || inText.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
        return false;
    outARGB = uint32_t(std::strtoul(inText.c_str() + 1, nullptr, 16));
    return true;
}

// A whole number from 0 to inMax; false for another text.
bool ParseSmall(const std::string& inText, int32_t inMax, int8_t& outValue)
{
    // At most two digits are let through, so atoi can't overflow and the value fits in an int8_t.
    // outValue is left alone on failure, which lets callers pass a field of the style directly.
    if (inText.empty() || inText.size() > 2 || inText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int32_t value = std::atoi(inText.c_str());
    if (value > inMax)
        return false;
    outValue = int8_t(value);
    return true;
}

// The declarations of the style extension (decoration styles and colours,
// vertical position, transform, shadow); others are passed over.
void ParseExtensionDeclaration(const std::string& inName, const std::string& inLower, VTextStyle& ioStyle)
{
    // In these branches the parser writes straight into the style's field, and the bit is set
    // after it succeeds. A bad value leaves both the field and the bit as they were, so the
    // attribute keeps what was inherited.
    if (inName == "-8z-underline-style" && ParseSmall(inLower, 5, ioStyle.fUnderlineStyle)) {
        ioStyle.fSet |= VTextStyle::kUnderlineStyle;
    } else if (inName == "-8z-line-through-style" && ParseSmall(inLower, 5, ioStyle.fStrikeStyle)) {
        ioStyle.fSet |= VTextStyle::kStrikeStyle;
    } else if (inName == "-8z-underline-color" && ParseARGB(inLower, ioStyle.fUnderlineColor)) {
        ioStyle.fSet |= VTextStyle::kUnderlineColor;
    } else if (inName == "-8z-line-through-color" && ParseARGB(inLower, ioStyle.fStrikeColor)) {
        ioStyle.fSet |= VTextStyle::kStrikeColor;
    } else if (inName == "vertical-align") {
        // Any word other than super and sub first maps to baseline; the test below then accepts
        // baseline if it was really written. "middle" thus changes nothing instead of resetting
        // the position.
        const int8_t position = inLower == "super" ? VTextStyle::kPositionSuperscript
                                : inLower == "sub" ? VTextStyle::kPositionSubscript
                                                   : VTextStyle::kPositionBaseline;
        if (position != VTextStyle::kPositionBaseline || inLower == "baseline") {
            ioStyle.fVerticalPosition = position;
            ioStyle.fSet |= VTextStyle::kVerticalPosition;
        }
    } else if (inName == "text-transform") {
        // The index in kSpanTransforms is the stored value, so "uppercase" is stored as 3.
        // StyleDeclarations indexes the same table, which means that its order is part of the
        // model.
        for (int8_t t = 0; t < 5; ++t)
            if (inLower == kSpanTransforms[t]) {
                ioStyle.fTransform = t;
                ioStyle.fSet |= VTextStyle::kTransform;
            }
    } else if (inName == "text-shadow") {
        // "#AARRGGBB 1.5pt"
        const size_t blank = inLower.find(' ');
        uint32_t color = 0;
        // The colour goes into a local first: if the offset turns out to be bad, the style must
        // not be left with half a shadow.
        if (blank == std::string::npos || !ParseARGB(inLower.substr(0, blank), color))
            return;
        const std::string offset = inLower.substr(blank + 1);
        char* stop = nullptr;
        const double points = std::strtod(offset.c_str(), &stop);
        // For "#80ff0000 1.5pt" strtod reads 1.5 and stops at "pt". The tests refuse a missing
        // number, another unit or trailing text, infinities and NaN, and offsets beyond 1000
        // points either way.
        if (stop == offset.c_str() || std::string(stop) != "pt" || !std::isfinite(points) || std::fabs(points) > 1000)
            return;
        ioStyle.fShadowColor = color;
        ioStyle.fShadowOffset = points;
        ioStyle.fSet |= VTextStyle::kShadow;
    }
}

// The declarations of a style attribute that the model knows; the others
// are passed over.
void ParseStyleAttribute(const std::u16string& inStyle, VTextStyle& ioStyle)
{
    size_t start = 0;
    while (start < inStyle.size()) {
        // The last declaration needs no ';'. Setting start to end + 1 then puts it past the size,
        // which ends the loop, and an empty piece between two ';' has no colon and is skipped.
        size_t end = inStyle.find(u';', start);
        if (end == std::u16string::npos)
            end = inStyle.size();
        const std::u16string declaration = inStyle.substr(start, end - start);
        start = end + 1;
        const size_t colon = declaration.find(u':');
        if (colon == std::u16string::npos)
            continue;
        // The name and the lowered value serve for matching; the value in its original case is
        // kept beside them for the font name. If an attribute is declared twice, the later valid
        // declaration wins.
        const std::string name = Lower(Trim(declaration.substr(0, colon)));
        const std::u16string value = Trim(declaration.substr(colon + 1));
        const std::string lower = Lower(value);
        if (name == "font-family") {
            // The first family of a comma-separated list is the one kept: "'Times New Roman',
            // serif" becomes Times New Roman, with the matching pair of quotes removed. An empty
            // name leaves the inherited font.
            std::u16string family = value.substr(0, value.find(u','));
            family = Trim(family);
            if (family.size() >= 2 && (family[0] == u'\'' || family[0] == u'"') && family.back() == family[0])
                family = family.substr(1, family.size() - 2);
            if (!family.empty()) {
                ioStyle.fFont = FromU16(family);
                ioStyle.fSet |= VTextStyle::kFont;
            }
        } else if (name == "font-size") {
            char* stop = nullptr;
            const double size = std::strtod(lower.c_str(), &stop);
            // The number at the start is taken and what follows it is ignored, so "12pt" gives 12.
            // Text without a number, zero and negative sizes leave the inherited size.
            if (stop != lower.c_str() && size > 0) {
                ioStyle.fSize = size;
                ioStyle.fSet |= VTextStyle::kSize;
            }
        } else if (name == "font-weight") {
            // atoi gives 0 for words, so "bold" is recognised by name and numbers by their weight:
            // 700 is bold, 400 is not. Other words, such as "normal", count as an explicit "not
            // bold".
            const int weight = std::atoi(lower.c_str());
            ioStyle.fBold = lower == "bold" || lower == "bolder" || weight >= 600;
            ioStyle.fSet |= VTextStyle::kBold;
        } else if (name == "font-style") {
            ioStyle.fItalic = lower == "italic" || lower == "oblique";
            ioStyle.fSet |= VTextStyle::kItalic;
        } else if (name == "text-decoration") {
            // One declaration decides both lines. "underline" alone also says "no strike-through",
            // and "none" turns both off, which is why both bits are set whatever the value.
            ioStyle.fUnderline = lower.find("underline") != std::string::npos;
            ioStyle.fStrike = lower.find("line-through") != std::string::npos;
            ioStyle.fSet |= VTextStyle::kUnderline | VTextStyle::kStrike;
        } else if (name == "color" || name == "background-color") {
            uint32_t argb = 0;
            // A colour that can't be parsed is passed over and the inherited one stays.
            if (!VCSSUtil::ParseColor(FromU16(value), argb))
                continue;
            if (name == "color") {
                ioStyle.fColor = argb;
                ioStyle.fSet |= VTextStyle::kColor;
            } else {
                ioStyle.fBackColor = argb;
                ioStyle.fSet |= VTextStyle::kBackColor;
            }
        } else if (name == "text-align") {
            static const char* const kAligns[] = {"left", "center", "right", "justify"};
            // The index is the stored alignment and matches the table in StyleDeclarations; an
            // unknown word leaves the attribute as it was.
            for (int8_t a = 0; a < 4; ++a)
                if (lower == kAligns[a]) {
                    ioStyle.fAlign = a;
                    ioStyle.fSet |= VTextStyle::kAlign;
                }
        } else {
            ParseExtensionDeclaration(name, lower, ioStyle);
        }
    }
}

void AppendNumber(VString& ioOut, double inValue)
{
    char buffer[32];
    // Whole numbers have a branch of their own because %g keeps six significant digits and would
    // write 1000000 as 1e+06. Thus 12.0 is written "12" and 10.5 "10.5".
    if (inValue == std::floor(inValue))
        std::snprintf(buffer, sizeof buffer, "%.0f", inValue);
    else
        std::snprintf(buffer, sizeof buffer, "%g", inValue);
    ioOut += buffer;
}

void AppendColor(VString& ioOut, uint32_t inARGB)
{
    // Eight chars hold '#', six digits and the terminating zero exactly; the mask keeps the number
    // from growing beyond six digits.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(inARGB & 0xFFFFFF));
    ioOut += buffer;
}

// The CSS declarations of the given attributes (underline and
// strike-through travel together in text-decoration, from inFull).
VString StyleDeclarations(const VTextStyle& inGiven, const VTextStyle& inFull)
{
    VString css;
    // Puts the ';' before each declaration but the first, so the list has no separator at its end
    // and an empty result means that nothing was given.
    auto next = [&css](const char* inName) {
        if (!css.IsEmpty())
            css += ";";
        css += inName;
    };
    if (inGiven.Has(VTextStyle::kFont)) {
        // The name stands in single quotes because the whole list is placed in a double-quoted
        // attribute, and it is escaped here since ToSpan inserts the list as it is.
        next("font-family:'");
        AppendEscaped(css, ToU16(inGiven.fFont), true);
        css += "'";
    }
    if (inGiven.Has(VTextStyle::kSize)) {
        next("font-size:");
        AppendNumber(css, inGiven.fSize);
        css += "pt";
    }
    if (inGiven.Has(VTextStyle::kBold))
        next(inGiven.fBold ? "font-weight:bold" : "font-weight:normal");
    if (inGiven.Has(VTextStyle::kItalic))
        next(inGiven.fItalic ? "font-style:italic" : "font-style:normal");
    if (inGiven.Has(VTextStyle::kUnderline) || inGiven.Has(VTextStyle::kStrike)) {
        // text-decoration replaces both lines at once, so both states have to be written even when
        // one differs. If the base is underlined and the run is underlined and struck, inGiven
        // holds strike alone; writing just "line-through" would remove the underline on reading.
        const bool ul = inFull.Has(VTextStyle::kUnderline) && inFull.fUnderline;
        const bool st = inFull.Has(VTextStyle::kStrike) && inFull.fStrike;
        next(ul && st ? "text-decoration:underline line-through"
             : ul     ? "text-decoration:underline"
             : st     ? "text-decoration:line-through"
                      : "text-decoration:none");
    }
    if (inGiven.Has(VTextStyle::kColor)) {
        next("color:");
        AppendColor(css, inGiven.fColor);
    }
    if (inGiven.Has(VTextStyle::kBackColor)) {
        next("background-color:");
        AppendColor(css, inGiven.fBackColor);
    }
    if (inGiven.Has(VTextStyle::kAlign)) {
        static const char* const kAligns[] = {"left", "center", "right", "justify"};
        next("text-align:");
        // The stored number is clamped before it indexes the table, so a value out of range gives
        // an existing word and not a read past the end.
        css += kAligns[std::clamp<int>(inGiven.fAlign, 0, 3)];
    }
    auto argb = [&css](uint32_t inColor) {
        char buffer[12];
        // All eight digits are written, because ParseARGB accepts no shorter form. The capitals
        // are harmless: the reader lowers the value first.
        std::snprintf(buffer, sizeof buffer, "#%08X", unsigned(inColor));
        css += buffer;
    };
    if (inGiven.Has(VTextStyle::kUnderlineStyle)) {
        next("-8z-underline-style:");
        AppendNumber(css, std::clamp<int>(inGiven.fUnderlineStyle, 0, 5));
    }
    if (inGiven.Has(VTextStyle::kUnderlineColor)) {
        next("-8z-underline-color:");
        argb(inGiven.fUnderlineColor);
    }
    if (inGiven.Has(VTextStyle::kStrikeStyle)) {
        next("-8z-line-through-style:");
        AppendNumber(css, std::clamp<int>(inGiven.fStrikeStyle, 0, 5));
    }
    if (inGiven.Has(VTextStyle::kStrikeColor)) {
        next("-8z-line-through-color:");
        argb(inGiven.fStrikeColor);
    }
    if (inGiven.Has(VTextStyle::kVerticalPosition))
        next(inGiven.fVerticalPosition == VTextStyle::kPositionSuperscript ? "vertical-align:super"
             : inGiven.fVerticalPosition == VTextStyle::kPositionSubscript ? "vertical-align:sub"
                                                                           : "vertical-align:baseline");
    if (inGiven.Has(VTextStyle::kTransform)) {
        next("text-transform:");
        // The upper bound 4 is the last index of kSpanTransforms and has to follow the table if a
        // word is added.
        css += kSpanTransforms[std::clamp<int>(inGiven.fTransform, 0, 4)];
    }
    if (inGiven.Has(VTextStyle::kShadow)) {
        next("text-shadow:");
        argb(inGiven.fShadowColor);
        css += " ";
        AppendNumber(css, inGiven.fShadowOffset);
        css += "pt";
    }
    return css;
}

// A reader of span text: elements span and br, entities in texts and
// attribute values.
class SpanReader {
public:
    SpanReader(const std::u16string& inText, std::vector<VTextRun>& outRuns) : fText(inText), fRuns(outRuns) {}

    // Walks the text once with a stack of open spans and appends runs to fRuns. It returns false
    // for an unknown element, bad attributes or spans that don't balance; the runs gathered until
    // then stay in fRuns, so the caller has to discard them.
    bool Read(VTextStyle& outBase)
    {
        // What holds inside an open span: the full inherited style and the reference it belongs
        // to, with a kind of -1 for none.
        struct Level {
            VTextStyle fStyle;
            int32_t fRefKind;
            VString fRefSource;
        };
        // The bottom level stands for the text outside all spans and is not popped, so a stack
        // size of 1 means "at the top".
        std::vector<Level> stack{{VTextStyle(), -1, VString()}};
        std::u16string pending;
        bool rootOnly = true;   // one span holds the whole text
        size_t topSpans = 0;
        // Ends the text gathered so far as a run with the style of the innermost open span. It
        // must run before the stack changes, or the text would get the style of the wrong span.
        auto flush = [&]() {
            // No text makes no run and leaves rootOnly alone, so "<span style=...></span>" still
            // hands its style to the base.
            if (pending.empty())
                return;
            if (stack.size() == 1)
                rootOnly = false;
            VTextRun run;
            // Entities are decoded here, after the tags have been found, so that "&lt;span&gt;"
            // ends up as text and is not taken for an element.
            run.fText = Unescape(pending);
            run.fStyle = stack.back().fStyle;
            run.fRefKind = stack.back().fRefKind;
            run.fRefSource = stack.back().fRefSource;
            pending.clear();
            // A reference whose shown text is broken up by inner spans arrives as several pieces
            // with one source. They are joined into a single run, which keeps the style of the
            // first piece, so that the reference remains one unit.
            if (run.IsRef() && !fRuns.empty() && fRuns.back().IsRef() &&
                fRuns.back().fRefSource.EqualToString(run.fRefSource, true)) {
                fRuns.back().fText += run.fText;
                return;
            }
            fRuns.push_back(std::move(run));
        };
        size_t i = 0;
        while (i < fText.size()) {
            const char16_t c = fText[i];
            if (c != u'<') {
                if (stack.size() == 1 && !IsBlank(c))
                    rootOnly = false;
                pending += c;
                ++i;
                continue;
            }
            // Once the text is read as span text, each '<' has to open a tag; one without a '>'
            // after it fails the whole reading.
            const size_t close = fText.find(u'>', i);
            if (close == std::u16string::npos)
                return false;
            std::u16string tag = fText.substr(i + 1, close - i - 1);
            i = close + 1;
            const bool selfClosing = !tag.empty() && tag.back() == u'/';
            if (selfClosing)
                tag.pop_back();
            tag = Trim(tag);
            if (tag.empty())
                return false;
            if (tag[0] == u'/') {
                // A closing tag must be a span's, and one must be open. The size test also guards
                // pop_back from removing the bottom level.
                if (Lower(Trim(tag.substr(1))) != "span" || stack.size() <= 1)
                    return false;
                flush();
                stack.pop_back();
                continue;
            }
            size_t nameEnd = 0;
            while (nameEnd < tag.size() && !IsBlank(tag[nameEnd]))
                ++nameEnd;
            const std::string name = Lower(tag.substr(0, nameEnd));
            if (name == "br") {
                // A break joins the pending text as a carriage return without ending the run, so
                // text on both sides of it keeps sharing one run.
                pending += u'\r';
                if (stack.size() == 1)
                    rootOnly = false;
                continue;
            }
            if (name != "span")
                return false;
            // The text before the tag belongs to the outer span and is flushed with that style
            // first.
            flush();
            // The new level starts as a copy of the outer one and its attributes are laid over it.
            // That is how styles are inherited, and how a styled span inside a reference still
            // belongs to the reference.
            Level level = stack.back();
            if (!ReadAttributes(tag.substr(nameEnd), level.fStyle, level.fRefKind, level.fRefSource))
                return false;
            if (stack.size() == 1) {
                ++topSpans;
                // Remembers the style of the first top-level span; whether it may serve as the
                // base is known just at the end, when no second one and no text outside has turned
                // up.
                if (topSpans == 1)
                    fRootStyle = level.fStyle;
            }
            // A self-closing span holds no text, so its level is dropped and no closing tag is
            // expected.
            if (!selfClosing)
                stack.push_back(level);
        }
        // A span left open fails the reading.
        if (stack.size() != 1)
            return false;
        flush();
        // "<span A>x<span B>y</span></span>" gives base A, while "<span A>x</span><span
        // B>y</span>" leaves the base empty. The runs carry their full inherited style in both
        // cases, so the base repeats what they have in common.
        if (rootOnly && topSpans == 1)
            outBase = fRootStyle;
        return true;
    }

private:
    bool ReadAttributes(const std::u16string& inText, VTextStyle& ioStyle, int32_t& ioRefKind, VString& ioRefSource)
    {
        size_t i = 0;
        bool hasKind = false;
        while (i < inText.size()) {
            while (i < inText.size() && IsBlank(inText[i]))
                ++i;
            if (i >= inText.size())
                break;
            // Each attribute needs an '=' and a quoted value; a bare word fails the tag, and with
            // it the whole text.
            const size_t eq = inText.find(u'=', i);
            if (eq == std::u16string::npos)
                return false;
            const std::string name = Lower(Trim(inText.substr(i, eq - i)));
            size_t v = eq + 1;
            while (v < inText.size() && IsBlank(inText[v]))
                ++v;
            if (v >= inText.size() || (inText[v] != u'"' && inText[v] != u'\''))
                return false;
            // The value ends at the same quote that opened it, so the other kind may stand inside.
            // It is decoded after the end is found, so "&quot;" doesn't close it early.
            const size_t end = inText.find(inText[v], v + 1);
            if (end == std::u16string::npos)
                return false;
            const std::u16string value = Unescape(inText.substr(v + 1, end - v - 1));
            i = end + 1;
            if (name == "style")
                ParseStyleAttribute(value, ioStyle);
            else if (name == "8z-ref-kind") {
                const std::string digits = Lower(value);
                // Digits only and two at most, so atoi can't overflow and a negative kind is
                // refused.
                if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 2)
                    return false;
                ioRefKind = std::atoi(digits.c_str());
                // The highest kind is the image's. GetPlainText shifts its option by twice the
                // kind, so a larger number must not enter the model.
                if (ioRefKind > int32_t(kSpanTextRef_Image))
                    return false;
                hasKind = true;
            } else if (name == "8z-ref-src")
                ioRefSource = FromU16(value);
        }
        // A source without a kind is an expression.
        if (!hasKind && ioRefKind < 0 && !ioRefSource.IsEmpty())
            ioRefKind = kSpanTextRef_Expression;
        return true;
    }

    // Both references point to the caller's objects, which have to outlive the reader; the text
    // must not change while it is read.
    const std::u16string& fText;
    std::vector<VTextRun>& fRuns;
    VTextStyle fRootStyle;
};

// Decides whether a text is span text at all. Without either tag a text is taken literally, so "a
// < b &amp; c" keeps each character; with one, the whole text must satisfy SpanReader and its
// entities are decoded.
bool HasSpanTag(const std::u16string& inText)
{
    const std::string lower = Lower(inText);
    return lower.find("<span") != std::string::npos || lower.find("<br") != std::string::npos;
}

}   // namespace

VStyledText::VStyledText(const VString& inPlainText, const VTextStyle& inStyle)
{
    // An empty text has no runs, not one empty run, and inStyle is dropped. The style goes to the
    // run and the base stays without attributes.
    if (inPlainText.IsEmpty())
        return;
    VTextRun run;
    run.fText = ToU16(inPlainText);
    run.fStyle = inStyle;
    fRuns.push_back(std::move(run));
}

bool VStyledText::ParseSpan(const VString& inText, VStyledText& outText)
{
    // outText is cleared first, so a failure leaves an empty text and nothing of what it held
    // before.
    outText = VStyledText();
    const std::u16string text = ToU16(inText);
    if (!HasSpanTag(text)) {
        outText = VStyledText(inText);
        return true;
    }
    // The reader fills the runs and the base of outText directly, which is why a failed reading is
    // wiped below.
    SpanReader reader(text, outText.fRuns);
    if (!reader.Read(outText.fBase)) {
        outText = VStyledText();
        return false;
    }
    // The reader starts a run at each span border; neighbours that turned out with equal styles
    // are joined here.
    outText.Normalize();
    return true;
}

VString VStyledText::ToSpan() const
{
    // The outer span is written even for an empty text without a style. It also marks the result
    // as span text, so that ParseSpan decodes the entities written below.
    VString out("<span");
    const VString base = StyleDeclarations(fBase, fBase);
    if (!base.IsEmpty()) {
        out += " style=\"";
        out += base;
        out += "\"";
    }
    out += ">";
    for (const VTextRun& run : fRuns) {
        // Just what differs from the base is written: over a 12 pt base, a run of 12 pt bold gets
        // "font-weight:bold". The run's full style goes along for the text-decoration declaration.
        const VTextStyle diff = run.fStyle.DifferenceFrom(fBase);
        const VString css = StyleDeclarations(diff, run.fStyle);
        const bool styled = !css.IsEmpty();
        if (styled) {
            out += "<span style=\"";
            out += css;
            out += "\">";
        }
        // The reference span goes inside the style span, so on reading it inherits that style. The
        // capital Z in the attribute names is no obstacle, as the reader lowers them.
        if (run.IsRef()) {
            out += "<span 8Z-ref-kind=\"";
            AppendNumber(out, run.fRefKind);
            out += "\" 8Z-ref-src=\"";
            AppendEscaped(out, ToU16(run.fRefSource), true);
            out += "\">";
        }
        AppendEscaped(out, run.fText, false);
        if (run.IsRef())
            out += "</span>";
        if (styled)
            out += "</span>";
    }
    out += "</span>";
    return out;
}

bool VStyledText::IsRTF(const VString& inText)
{
    static const char kStart[] = "{\\rtf";
    // The length is checked before the characters are read. The match is exact: a leading blank or
    // capital letters make the text not RTF.
    if (inText.GetLength() < 5)
        return false;
    for (int i = 0; i < 5; ++i)
        if (inText[i] != UniChar(kStart[i]))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Texts and ranges

VString VStyledText::GetText() const
{
    // Includes the shown text of references. The positions taken by the range methods count UTF-16
    // units of this text, so a character outside the basic plane counts as two.
    std::u16string text;
    for (const VTextRun& run : fRuns)
        text += run.fText;
    return FromU16(text);
}

int32_t VStyledText::GetLength() const
{
    size_t length = 0;
    for (const VTextRun& run : fRuns)
        length += run.fText.size();
    return int32_t(length);
}

VString VStyledText::GetPlainText(int32_t inOption, const VRefEvaluator* inEvaluator) const
{
    VString out;
    for (const VTextRun& run : fRuns) {
        if (!run.IsRef()) {
            out.AppendUniChars(reinterpret_cast<const UniChar*>(run.fText.data()), VIndex(run.fText.size()));
            continue;
        }
        // Each kind of reference has two bits of the option, the expression's lowest. With
        // inOption = 8 (binary 1000) a URL, kind 1, gets group 2 and yields its source, while an
        // expression gets group 0 and yields its shown text.
        const int32_t group = (inOption >> (2 * run.fRefKind)) & 3;
        // The source bit is tested first and wins when both bits are set.
        if ((group & 2) != 0) {
            out += run.fRefSource;
            continue;
        }
        VString value;
        // Evaluation needs its bit, an expression and an evaluator that succeeds; if one is
        // lacking, the shown text is used. The fresh value goes to the output alone and the run is
        // not changed.
        if ((group & 1) != 0 && run.fRefKind == kSpanTextRef_Expression && inEvaluator != nullptr &&
            (*inEvaluator)(run.fRefSource, value)) {
            out += value;
            continue;
        }
        out.AppendUniChars(reinterpret_cast<const UniChar*>(run.fText.data()), VIndex(run.fText.size()));
    }
    return out;
}

void VStyledText::Clamp(int32_t& ioStart, int32_t& ioEnd) const
{
    const int32_t length = GetLength();
    ioStart = std::clamp(ioStart, 0, length);
    // A negative end means "to the end of the text". For a length of 10, (3, -1) becomes 3..10,
    // and (8, 5) becomes the empty range 8..8.
    if (ioEnd < 0 || ioEnd > length)
        ioEnd = length;
    if (ioEnd < ioStart)
        ioEnd = ioStart;
}

// Makes a run border at ioPos and returns the index of the run that starts there, or the run count
// at the end of the text. Splitting "Hello" at 2 gives "He" and "llo" and returns 1. An insertion
// makes run indexes taken earlier stale.
size_t VStyledText::SplitAt(int32_t& ioPos, bool inTowardsEnd)
{
    int32_t at = 0;
    for (size_t i = 0; i < fRuns.size(); ++i) {
        const int32_t length = int32_t(fRuns[i].fText.size());
        if (ioPos == at)
            return i;
        if (ioPos < at + length) {
            // A reference is one unit and is not cut: the position moves to one of its edges, and
            // ioPos tells the caller. Splitting the end towards the end and the start towards the
            // start makes a range that cuts into a reference grow to hold it whole.
            if (fRuns[i].IsRef()) {
                ioPos = inTowardsEnd ? at + length : at;
                return inTowardsEnd ? i + 1 : i;
            }
            // The tail starts as a full copy, so both halves keep the style. It is cut out before
            // the head is shortened, as the text is still needed.
            VTextRun tail = fRuns[i];
            tail.fText = fRuns[i].fText.substr(size_t(ioPos - at));
            fRuns[i].fText.resize(size_t(ioPos - at));
            fRuns.insert(fRuns.begin() + std::ptrdiff_t(i) + 1, std::move(tail));
            return i + 1;
        }
        at += length;
    }
    return fRuns.size();
}

// Restores the form the other methods count on: no empty runs and no two plain neighbours with
// equal styles.
void VStyledText::Normalize()
{
    std::vector<VTextRun> runs;
    for (VTextRun& run : fRuns) {
        if (run.fText.empty())
            continue;
        // References are left apart even when their styles agree, because each has a source of its
        // own that joining would lose.
        if (!runs.empty() && !run.IsRef() && !runs.back().IsRef() && runs.back().fStyle == run.fStyle) {
            runs.back().fText += run.fText;
            continue;
        }
        runs.push_back(std::move(run));
    }
    fRuns = std::move(runs);
}

VStyledText VStyledText::Slice(int32_t inStart, int32_t inEnd) const
{
    // Splitting changes the runs, so it is done on a copy and this text stays as it is.
    VStyledText copy = *this;
    copy.Clamp(inStart, inEnd);
    // The end is split first and its index corrected if the start adds a run. For 1..3 of "Hello":
    // "Hel|lo" gives last = 1, then "H|el|lo" gives first = 1 and moves last to 2, so run 1, "el",
    // is the slice.
    size_t last = copy.SplitAt(inEnd, true);
    const size_t lastBefore = copy.fRuns.size();
    const size_t first = copy.SplitAt(inStart, false);
    last += copy.fRuns.size() - lastBefore;
    VStyledText out;
    // The base goes along, so attributes that the runs leave out still resolve as they did in the
    // whole text.
    out.fBase = fBase;
    out.fRuns.assign(copy.fRuns.begin() + std::ptrdiff_t(first), copy.fRuns.begin() + std::ptrdiff_t(last));
    return out;
}

void VStyledText::Replace(int32_t inStart, int32_t inEnd, const VStyledText& inText)
{
    // An empty range makes this an insertion; a position inside a reference replaces the entire
    // reference, as the two splits move to its opposite edges.
    Clamp(inStart, inEnd);
    size_t last = SplitAt(inEnd, true);
    const size_t lastBefore = fRuns.size();
    const size_t first = SplitAt(inStart, false);
    last += fRuns.size() - lastBefore;   // a split at the start moved the end
    fRuns.erase(fRuns.begin() + std::ptrdiff_t(first), fRuns.begin() + std::ptrdiff_t(last));
    std::vector<VTextRun> inserted = inText.fRuns;
    for (VTextRun& run : inserted) {
        // The inserted runs will live under this text's base, so the base of their own text is
        // folded into them first. Run attributes win over it, and what neither gives follows the
        // base here.
        VTextStyle style = inText.fBase;
        style.Overlay(run.fStyle);
        run.fStyle = style;
    }
    // The index first is still right after the erase, since just runs from first onwards were
    // removed. Normalize then joins the new runs with neighbours of equal style.
    fRuns.insert(fRuns.begin() + std::ptrdiff_t(first), inserted.begin(), inserted.end());
    Normalize();
}

void VStyledText::ReplacePlain(int32_t inStart, int32_t inEnd, const VString& inText)
{
    Clamp(inStart, inEnd);
    VTextStyle style;
    uint32_t mixed = 0;
    if (!fRuns.empty())
        style = GetStyle(inStart, inStart, mixed);
    // An empty inText makes a text without runs, so this call also serves to delete a range.
    Replace(inStart, inEnd, VStyledText(inText, style));
}

void VStyledText::ReplaceByRef(int32_t inStart, int32_t inEnd, eSpanTextRef inKind, const VString& inSource,
                               const VString& inShown)
{
    Clamp(inStart, inEnd);
    VStyledText ref;
    VTextRun run;
    // A reference needs at least one character: Normalize removes empty runs, and the reference
    // with its source would go with it. A space stands in when there is nothing to show.
    run.fText = ToU16(inShown.IsEmpty() ? VString(" ") : inShown);
    uint32_t mixed = 0;
    if (!fRuns.empty())
        run.fStyle = GetStyle(inStart, inStart, mixed);
    run.fRefKind = int32_t(inKind);
    run.fRefSource = inSource;
    ref.fRuns.push_back(std::move(run));
    // The holder text has no base, so the run arrives with just the style taken from the insertion
    // point.
    Replace(inStart, inEnd, ref);
}

void VStyledText::ApplyStyle(int32_t inStart, int32_t inEnd, const VTextStyle& inStyle)
{
    Clamp(inStart, inEnd);
    // An empty range is left alone here; going on could restyle a whole reference around the
    // position.
    if (inStart == inEnd)
        return;
    size_t last = SplitAt(inEnd, true);
    const size_t lastBefore = fRuns.size();
    const size_t first = SplitAt(inStart, false);
    last += fRuns.size() - lastBefore;
    // Attributes that inStyle doesn't give keep their values in each run. Runs that become equal
    // are joined afterwards.
    for (size_t i = first; i < last; ++i)
        fRuns[i].fStyle.Overlay(inStyle);
    Normalize();
}

void VStyledText::RemoveStyle(int32_t inStart, int32_t inEnd, uint32_t inBits)
{
    Clamp(inStart, inEnd);
    if (inStart == inEnd)
        return;
    size_t last = SplitAt(inEnd, true);
    const size_t lastBefore = fRuns.size();
    const size_t first = SplitAt(inStart, false);
    last += fRuns.size() - lastBefore;
    // Clearing the bit makes the attribute "not given", so the run falls back to the text's base.
    // It does not turn the attribute off, and the base itself is not touched.
    for (size_t i = first; i < last; ++i)
        fRuns[i].fStyle.fSet &= ~inBits;
    Normalize();
}

VTextStyle VStyledText::GetStyle(int32_t inStart, int32_t inEnd, uint32_t& outMixed) const
{
    // Set at once, so the caller gets a valid answer even if no run meets the range.
    outMixed = 0;
    Clamp(inStart, inEnd);
    if (inStart == inEnd) {
        // The style of the character before, or of the first one.
        inStart = inStart > 0 ? inStart - 1 : 0;
        inEnd = inStart + 1;
    }
    bool first = true;
    VTextStyle common;
    int32_t at = 0;
    for (const VTextRun& run : fRuns) {
        const int32_t end = at + int32_t(run.fText.size());
        if (at < inEnd && end > inStart) {
            // The effective style is the run's over the base, so an attribute given by the base
            // alone is reported too.
            VTextStyle style = fBase;
            style.Overlay(run.fStyle);
            if (first)
                common = style;
            else
                outMixed |= DifferingBits(common, style);
            first = false;
        }
        at = end;
    }
    // No run met the range, which is the case of an empty text; the base is then the whole answer.
    if (first)
        common = fBase;
    return common;
}

std::vector<VStyledText::RefAt> VStyledText::GetRefs(int32_t inStart, int32_t inEnd) const
{
    std::vector<RefAt> refs;
    Clamp(inStart, inEnd);
    int32_t at = 0;
    for (const VTextRun& run : fRuns) {
        const int32_t end = at + int32_t(run.fText.size());
        // For a reference at 3..7, the empty range at 3 meets it and the one at 7 does not; the
        // range 1..3 just touches it and does not count, while 6..9 overlaps it and does.
        const bool meets = inStart == inEnd ? (at <= inStart && inStart < end) : (at < inEnd && end > inStart);
        if (run.IsRef() && meets)
            refs.push_back({run.fRefKind, run.fRefSource, FromU16(run.fText), at, end});
        at = end;
    }
    return refs;
}

int32_t VStyledText::GetStyleRunEnd(int32_t inPos) const
{
    int32_t at = 0;
    size_t i = 0;
    for (; i < fRuns.size(); ++i) {
        const int32_t end = at + int32_t(fRuns[i].fText.size());
        // Finds the run that holds inPos; a position on a border belongs to the run after it.
        if (inPos < end)
            break;
        at = end;
    }
    // At or past the end the result is the length of the text, which lets a caller stepping from
    // end to end know when to stop.
    if (i >= fRuns.size())
        return at;
    int32_t end = at + int32_t(fRuns[i].fText.size());
    // Neighbours can share a style without being one run, because Normalize keeps references
    // apart; they are taken as one stretch here.
    for (size_t j = i + 1; j < fRuns.size() && fRuns[j].fStyle == fRuns[i].fStyle; ++j)
        end += int32_t(fRuns[j].fText.size());
    return end;
}

bool VStyledText::ComputeExpressions(int32_t inStart, int32_t inEnd, const VRefEvaluator& inEvaluator)
{
    Clamp(inStart, inEnd);
    bool changed = false;
    int32_t at = 0;
    for (VTextRun& run : fRuns) {
        // The end is taken before the text may change, so the positions keep referring to the text
        // as it was at the call, even when an earlier value came out longer or shorter.
        const int32_t end = at + int32_t(run.fText.size());
        const bool meets = inStart == inEnd ? (at <= inStart && inStart < end) : (at < inEnd && end > inStart);
        VString value;
        if (meets && run.fRefKind == kSpanTextRef_Expression && inEvaluator(run.fRefSource, value)) {
            // An empty value is shown as a space, for otherwise the next Normalize would remove
            // the run and the expression with it.
            const std::u16string text = ToU16(value.IsEmpty() ? VString(" ") : value);
            // Records a change of the shown text, not that something was evaluated: a value equal
            // to the text already shown leaves the result false.
            changed = changed || text != run.fText;
            run.fText = text;
        }
        at = end;
    }
    return changed;
}

bool VStyledText::FreezeExpressions(int32_t inStart, int32_t inEnd, const VRefEvaluator* inEvaluator)
{
    Clamp(inStart, inEnd);
    // The values have to be computed before the loop below, which clears the sources they are
    // computed from. Without an evaluator the texts now shown are the ones frozen.
    if (inEvaluator != nullptr)
        (void)ComputeExpressions(inStart, inEnd, *inEvaluator);   // a value that fails keeps its text
    bool frozen = false;
    int32_t at = 0;
    for (VTextRun& run : fRuns) {
        const int32_t end = at + int32_t(run.fText.size());
        const bool meets = inStart == inEnd ? (at <= inStart && inStart < end) : (at < inEnd && end > inStart);
        if (meets && run.fRefKind == kSpanTextRef_Expression) {
            // A kind of -1 makes the run plain text that keeps what it shows. It can then be split
            // and joined like other text, which Normalize does at once with neighbours of equal
            // style.
            run.fRefKind = -1;
            run.fRefSource.Clear();
            frozen = true;
        }
        at = end;
    }
    Normalize();
    return frozen;
}

void VStyledText::DropStyle(const VTextStyle& inStyle)
{
    // Attributes given with the same value as in inStyle lose their bit, in the base and in the
    // runs; those with another value stay. With inStyle at 12 pt, a run of 12 pt bold is left with
    // bold.
    fBase = fBase.DifferenceFrom(inStyle);
    for (VTextRun& run : fRuns)
        run.fStyle = run.fStyle.DifferenceFrom(inStyle);
    Normalize();
}

void VStyledText::DropExpressions()
{
    // Works on the entire text and evaluates nothing: each expression becomes the text it shows,
    // while references of the other kinds stay.
    for (VTextRun& run : fRuns)
        if (run.fRefKind == kSpanTextRef_Expression) {
            run.fRefKind = -1;
            run.fRefSource.Clear();
        }
    Normalize();
}

// ---------------------------------------------------------------------------
// The serializer

bool VDocHTMLParserSerializer::ParseText(const VString& inText, VStyledText& outText)
{
    // RTF is recognised by its start; any other text goes to ParseSpan, which also takes plain
    // text.
    if (VStyledText::IsRTF(inText))
        return VStyledText::ParseRTF(inText, outText);
    return VStyledText::ParseSpan(inText, outText);
}

bool VDocHTMLParserSerializer::ReplaceRange(VString& ioSpan, int32_t inStart, int32_t inEnd, const VString& inNewText,
                                            bool inNewIsSpan)
{
    VStyledText text, inserted;
    if (!ParseText(ioSpan, text))
        return false;
    if (!inNewIsSpan) {
        // Plain new text is inserted literally: a "<span>" in it stays visible text and is escaped
        // when the result is written.
        text.ReplacePlain(inStart, inEnd, inNewText);
    } else {
        if (!ParseText(inNewText, inserted))
            return false;
        text.Replace(inStart, inEnd, inserted);
    }
    // ioSpan is written after both parses have succeeded, so a failure leaves it as it was. The
    // result is span text even if RTF or plain text came in.
    ioSpan = text.ToSpan();
    return true;
}

bool VDocHTMLParserSerializer::GetSpanTextOfRange(const VString& inSpan, int32_t inStart, int32_t inEnd,
                                                  VString& outSpan)
{
    VStyledText text;
    if (!ParseText(inSpan, text))
        return false;
    // The bounds count units of the shown text, not of the markup, and Slice widens them to take
    // in whole references.
    outSpan = text.Slice(inStart, inEnd).ToSpan();
    return true;
}

bool VDocHTMLParserSerializer::GetPlainText(const VString& inSpan, VString& outText, int32_t inOption,
                                            const VRefEvaluator* inEvaluator)
{
    VStyledText text;
    if (!ParseText(inSpan, text))
        return false;
    // outText is assigned on success alone; after a failed parse it still holds its former
    // content.
    outText = text.GetPlainText(inOption, inEvaluator);
    return true;
}

namespace text_detail {

// These functions give the helpers above, which are local to this source, names that other sources
// can link to.
std::u16string UnescapeXML(const std::u16string& inText) { return Unescape(inText); }

void AppendEscapedXML(VString& ioOut, const std::u16string& inText, bool inAttribute)
{
    AppendEscaped(ioOut, inText, inAttribute);
}

// The ovak:: qualifier is needed: the bare name would find this very function first, and it would
// call itself without end.
std::u16string ToU16(const VString& inText) { return ovak::ToU16(inText); }

VString FromU16(const std::u16string& inText) { return ovak::FromU16(inText); }

}   // namespace text_detail

}   // namespace ovak
