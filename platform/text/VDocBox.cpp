// The box and paragraph properties of document nodes: their kinds, typed
// access, the merge of a style into a node and the stored declarations
// (see VDocBox.h).
#include "platform/text/VDocBox.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/VDocText.h"

namespace ovak {

namespace {

// Reads, merges and serializes the box properties of document nodes, driven by one table that
// gives each property a kind and a stored name. The kind decides whether a value lives in the
// property's dimensions, its numbers or its string, and Merge, ToCSS and FromCSS each switch on
// it. ResolveParagraph sits on top: it merges the class style and the paragraph into a temporary
// node, then converts the result to points and plain numbers. An unset value is a length without
// unit, a keep code, a NaN or an absent property, depending on the kind.
struct DocBoxEntry {
    eDocProperty fProperty;
    VDocBox::eKind fKind;
    const char* fName;   // the declaration's name; sided ones take "-left" ... after it
};

// A property missing from this table has kind kNone and is passed over by Merge, HasBoxProperties,
// ToCSS and FromCSS. The order of rows is the order in which ToCSS writes declarations. The names
// are the stored format: text written under one name is read back only while a row carries that
// name.
constexpr DocBoxEntry kDocBoxEntries[] = {
    {kDOC_PROP_MARGIN, VDocBox::kSides, "margin"},
    {kDOC_PROP_PAGE_MARGIN, VDocBox::kSides, "8z-page-margin"},
    {kDOC_PROP_PADDING, VDocBox::kSides, "padding"},
    {kDOC_PROP_BORDER_WIDTH, VDocBox::kSides, "border-width"},
    {kDOC_PROP_BORDER_RADIUS, VDocBox::kSides, "border-radius"},
    {kDOC_PROP_BORDER_STYLE, VDocBox::kSideCodes, "border-style"},
    {kDOC_PROP_BORDER_COLOR, VDocBox::kSideColors, "border-color"},
    {kDOC_PROP_BOX_BACKGROUND_COLOR, VDocBox::kColor, "background-color"},
    {kDOC_PROP_BACKGROUND_IMAGE, VDocBox::kText, "background-image"},
    {kDOC_PROP_BACKGROUND_POSITION, VDocBox::kNumbers2, "background-position"},
    {kDOC_PROP_BACKGROUND_REPEAT, VDocBox::kNumber, "background-repeat"},
    {kDOC_PROP_BACKGROUND_CLIP, VDocBox::kNumber, "background-clip"},
    {kDOC_PROP_BACKGROUND_ORIGIN, VDocBox::kNumber, "background-origin"},
    {kDOC_PROP_BACKGROUND_SIZE, VDocBox::kLengths2, "background-size"},
    {kDOC_PROP_BOX_WIDTH, VDocBox::kLength, "width"},
    {kDOC_PROP_MIN_WIDTH, VDocBox::kLength, "min-width"},
    {kDOC_PROP_MIN_HEIGHT, VDocBox::kLength, "min-height"},
    {kDOC_PROP_LINE_HEIGHT, VDocBox::kLength, "line-height"},
    {kDOC_PROP_TEXT_INDENT, VDocBox::kLength, "text-indent"},
    {kDOC_PROP_TAB_STOP_OFFSET, VDocBox::kLength, "tab-stop-offset"},
    {kDOC_PROP_TAB_STOP_TYPE, VDocBox::kNumber, "tab-stop-type"},
    {kDOC_PROP_DIRECTION, VDocBox::kNumber, "direction"},
    {kDOC_PROP_LIST_STYLE_TYPE, VDocBox::kNumber, "list-style-type"},
    {kDOC_PROP_LIST_STYLE_IMAGE, VDocBox::kText, "list-style-image"},
    {kDOC_PROP_LIST_START, VDocBox::kNumber, "list-start"},
    {kDOC_PROP_BOX_VERTICAL_ALIGN, VDocBox::kNumber, "vertical-align"},
    {kDOC_PROP_PAGE_BREAK_INSIDE, VDocBox::kNumber, "page-break-inside"},
    {kDOC_PROP_WIDOWS_ORPHANS, VDocBox::kNumber, "widows-orphans"},
    {kDOC_PROP_COLUMN_COUNT, VDocBox::kNumber, "column-count"},
    {kDOC_PROP_COLUMN_GAP, VDocBox::kLength, "column-gap"},
    {kDOC_PROP_COLUMN_RULE_STYLE, VDocBox::kNumber, "column-rule-style"},
    {kDOC_PROP_COLUMN_RULE_COLOR, VDocBox::kColor, "column-rule-color"},
    {kDOC_PROP_COLUMN_RULE_WIDTH, VDocBox::kLength, "column-rule-width"},
};

// The position here is the side's index everywhere: in the four dimensions or numbers of a
// property, and as bit 1 << i of Merge's side mask (left 1, top 2, right 4, bottom 8). Reordering
// would change the meaning of stored sides.
const char* const kDocBoxSideNames[4] = {"left", "top", "right", "bottom"};

// Every unit a stored length may have.
constexpr uint32_t kDocBoxAllUnits = VDimensionCSS::kUnitMask_Absolute | VDimensionCSS::kUnitMask_Pixels |
                                     VDimensionCSS::kUnitMask_Percent | VDimensionCSS::kUnitMask_Relative;

const DocBoxEntry* docbox_Entry(eDocProperty inProperty)
{
    for (const DocBoxEntry& entry : kDocBoxEntries)
        if (entry.fProperty == inProperty)
            return &entry;
    return nullptr;
}

// The number that marks a side as not stated. Colors need a marker of their own, so callers must
// pass the kind of the property whose sides they test.
int64_t docbox_KeepOf(VDocBox::eKind inKind)
{
    return inKind == VDocBox::kSideColors ? int64_t(kDocColor_Keep) : int64_t(kDocSideCode_Keep);
}

// The pointer leads into the node's own map, so it must not be used after that property is erased.
const VDocProperty* docbox_Find(const VDocNode& inNode, eDocProperty inProperty)
{
    const auto it = inNode.GetProperties().find(inProperty);
    return it == inNode.GetProperties().end() ? nullptr : &it->second;
}

// Compares unit and value exactly, without conversion: 1in and 72pt count as different.
bool docbox_SameLength(const VDimensionCSS& inA, const VDimensionCSS& inB)
{
    return inA.GetUnit() == inB.GetUnit() && inA.GetValue() == inB.GetValue();
}

// A number as the stored form writes it: whole numbers without decimals.
std::string docbox_Number(double inValue)
{
    char text[40];
    // Ten significant digits are enough to write 4294967295, the largest 32-bit color, exactly.
    std::snprintf(text, sizeof(text), "%.10g", inValue);
    return text;
}

bool docbox_ReadNumber(const std::string& inText, double& outValue)
{
    // The character filter turns away forms strtod would otherwise accept, such as leading blanks,
    // "inf", "nan" and hexadecimal.
    if (inText.empty() || inText.size() > 32 || inText.find_first_not_of("0123456789.-+e") != std::string::npos)
        return false;
    char* end = nullptr;
    outValue = std::strtod(inText.c_str(), &end);
    // The whole text must have been consumed, so "1-2" fails, and an overflow such as "1e999"
    // fails as infinite.
    return end != nullptr && *end == 0 && std::isfinite(outValue);
}

std::string docbox_Trim(const std::string& inText)
{
    const size_t from = inText.find_first_not_of(" \t\r\n");
    if (from == std::string::npos)
        return std::string();
    return inText.substr(from, inText.find_last_not_of(" \t\r\n") - from + 1);
}

// A text as a quoted declaration value, and back.
std::string docbox_Quote(const std::string& inText)
{
    std::string out = "\"";
    for (char c : inText) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Reverses docbox_Quote. An unescaped quote inside the text makes it fail, and outText may then
// hold the part read so far.
bool docbox_Unquote(const std::string& inText, std::string& outText)
{
    if (inText.size() < 2 || inText.front() != '"' || inText.back() != '"')
        return false;
    outText.clear();
    for (size_t i = 1; i + 1 < inText.size(); ++i) {
        if (inText[i] == '\\') {
            // The escaped character must come before the closing quote. In the four characters
            // "a\" the backslash at index 2 would escape the quote at index 3, so the text has no
            // real end and fails.
            if (++i + 1 > inText.size() - 1)
                return false;
        } else if (inText[i] == '"') {
            return false;
        }
        outText += inText[i];
    }
    return true;
}

// The declarations of a text: name and value pairs, a ';' inside quotes
// kept in its value.
std::vector<std::pair<std::string, std::string>> docbox_Declarations(const std::string& inText)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::string current;
    bool quoted = false;
    // Splits at the first colon, so later colons stay in the value. A piece without a colon, such
    // as the empty one after a final ';', is dropped.
    auto flush = [&]() {
        const size_t colon = current.find(':');
        if (colon != std::string::npos)
            out.emplace_back(docbox_Trim(current.substr(0, colon)), docbox_Trim(current.substr(colon + 1)));
        current.clear();
    };
    for (size_t i = 0; i < inText.size(); ++i) {
        const char c = inText[i];
        // Inside quotes a backslash and its follower are copied together, so an escaped quote does
        // not end the quoted state. The backslash stays in the value because docbox_Unquote
        // removes it later.
        if (quoted && c == '\\' && i + 1 < inText.size()) {
            current += c;
            current += inText[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            flush();
            continue;
        }
        current += c;
    }
    // The last declaration needs no ';' after it: a:1;b:"x;y" gives two pairs, the second with its
    // quotes still on.
    flush();
    return out;
}

}   // namespace

VDocBox::eKind VDocBox::KindOf(eDocProperty inProperty)
{
    const DocBoxEntry* entry = docbox_Entry(inProperty);
    return entry != nullptr ? entry->fKind : kNone;
}

bool VDocBox::IsSided(eDocProperty inProperty)
{
    const eKind kind = KindOf(inProperty);
    return kind == kSides || kind == kSideCodes || kind == kSideColors;
}

// All four outputs are written even when the property is absent, so a caller can reuse one array
// for several properties without old sides showing through.
bool VDocBox::GetSides(const VDocNode& inNode, eDocProperty inProperty, VDimensionCSS outSides[4])
{
    const VDocProperty* prop = docbox_Find(inNode, inProperty);
    for (size_t i = 0; i < 4; ++i)
        outSides[i] = prop != nullptr ? prop->GetDimension(i) : VDimensionCSS();
    return prop != nullptr;
}

// Replaces the whole property, so a caller changing one side must first read all four. When no
// side has a unit the property is erased, which keeps HasBoxProperties from counting an empty one.
void VDocBox::SetSides(VDocNode& ioNode, eDocProperty inProperty, const VDimensionCSS inSides[4])
{
    VDocProperty prop;
    bool any = false;
    for (size_t i = 0; i < 4; ++i) {
        prop.GetDimension(i) = inSides[i];
        any = any || inSides[i].GetUnit() != kCSSUNIT_NONE;
    }
    if (any)
        ioNode.GetProperties()[inProperty] = std::move(prop);
    else
        ioNode.GetProperties().erase(inProperty);
}

bool VDocBox::GetSideNumbers(const VDocNode& inNode, eDocProperty inProperty, int64_t outSides[4])
{
    const VDocProperty* prop = docbox_Find(inNode, inProperty);
    const int64_t keep = docbox_KeepOf(KindOf(inProperty));
    // A list shorter than four numbers reads as keep for the sides it lacks.
    for (size_t i = 0; i < 4; ++i)
        outSides[i] = prop != nullptr && i < prop->GetNumbers().size() ? int64_t(prop->GetNumbers()[i]) : keep;
    return prop != nullptr;
}

// Works like SetSides with the keep code of the property's kind as the unset mark: all four sides
// are replaced, and four keep codes erase the property.
void VDocBox::SetSideNumbers(VDocNode& ioNode, eDocProperty inProperty, const int64_t inSides[4])
{
    const int64_t keep = docbox_KeepOf(KindOf(inProperty));
    VDocProperty prop;
    bool any = false;
    for (size_t i = 0; i < 4; ++i) {
        prop.GetNumbers().push_back(double(inSides[i]));
        any = any || inSides[i] != keep;
    }
    if (any)
        ioNode.GetProperties()[inProperty] = std::move(prop);
    else
        ioNode.GetProperties().erase(inProperty);
}

// On false outLength is left as it was, so a caller may preset it with a default.
bool VDocBox::GetLength(const VDocNode& inNode, eDocProperty inProperty, VDimensionCSS& outLength, size_t inIndex)
{
    const VDocProperty* prop = docbox_Find(inNode, inProperty);
    if (prop == nullptr || inIndex >= VDocProperty::kDimensionCount ||
        prop->GetDimension(inIndex).GetUnit() == kCSSUNIT_NONE)
        return false;
    outLength = prop->GetDimension(inIndex);
    return true;
}

void VDocBox::SetLength(VDocNode& ioNode, eDocProperty inProperty, const VDimensionCSS& inLength, size_t inIndex)
{
    if (inIndex >= VDocProperty::kDimensionCount)
        return;
    // Creates the property when it is absent. Unlike SetSides, storing a length without unit does
    // not erase it.
    ioNode.GetProperties()[inProperty].GetDimension(inIndex) = inLength;
}

// A NaN counts as not stated, and outNumber is then left untouched; callers that reuse one
// variable must test the result before reading it.
bool VDocBox::GetNumber(const VDocNode& inNode, eDocProperty inProperty, double& outNumber, size_t inIndex)
{
    const VDocProperty* prop = docbox_Find(inNode, inProperty);
    if (prop == nullptr || inIndex >= prop->GetNumbers().size() || std::isnan(prop->GetNumbers()[inIndex]))
        return false;
    outNumber = prop->GetNumbers()[inIndex];
    return true;
}

void VDocBox::SetNumber(VDocNode& ioNode, eDocProperty inProperty, double inNumber, size_t inIndex)
{
    if (inIndex > 1)
        return;
    std::vector<double>& numbers = ioNode.GetProperties()[inProperty].GetNumbers();
    // Setting only the second number of a kNumbers2 property stores NaN in the first, so GetNumber
    // reports the first as unset instead of 0. Other kinds fill the gap with 0.
    if (numbers.size() <= inIndex)
        numbers.resize(inIndex + 1, KindOf(inProperty) == kNumbers2 ? std::nan("") : 0);
    numbers[inIndex] = inNumber;
}

VString VDocBox::GetText(const VDocNode& inNode, eDocProperty inProperty)
{
    const VDocProperty* prop = docbox_Find(inNode, inProperty);
    return prop != nullptr ? prop->GetString() : VString();
}

void VDocBox::SetText(VDocNode& ioNode, eDocProperty inProperty, const VString& inText)
{
    if (inText.IsEmpty())
        ioNode.GetProperties().erase(inProperty);
    else
        ioNode.GetProperties()[inProperty].SetString(inText);
}

// Lays the values stated in inStyle over ioNode and tells whether any value changed. Values the
// style leaves unset keep the node's own. The side mask limits the sided kinds only; the others
// merge whatever the mask is.
bool VDocBox::Merge(VDocNode& ioNode, const VDocNode& inStyle, uint32_t inSideMask)
{
    bool changed = false;
    for (const DocBoxEntry& entry : kDocBoxEntries) {
        const VDocProperty* given = docbox_Find(inStyle, entry.fProperty);
        if (given == nullptr)
            continue;
        switch (entry.fKind) {
            case kSides: {
                VDimensionCSS sides[4];
                (void)GetSides(ioNode, entry.fProperty, sides);
                bool differs = false;
                for (size_t i = 0; i < 4; ++i) {
                    const VDimensionCSS& side = given->GetDimension(i);
                    // A side is taken when its mask bit is set, the style states it and it
                    // differs. With mask 1, a style of left 20pt and top 5pt over a node with left
                    // 10pt changes left to 20pt and leaves top alone.
                    if ((inSideMask & (1u << i)) == 0 || side.GetUnit() == kCSSUNIT_NONE ||
                        docbox_SameLength(side, sides[i]))
                        continue;
                    sides[i] = side;
                    differs = true;
                }
                // Writing only on a difference avoids touching the node when the style brings
                // nothing new.
                if (differs) {
                    SetSides(ioNode, entry.fProperty, sides);
                    changed = true;
                }
                break;
            }
            case kSideCodes:
            case kSideColors: {
                int64_t sides[4];
                (void)GetSideNumbers(ioNode, entry.fProperty, sides);
                int64_t style[4];
                (void)GetSideNumbers(inStyle, entry.fProperty, style);
                const int64_t keep = docbox_KeepOf(entry.fKind);
                bool differs = false;
                for (size_t i = 0; i < 4; ++i) {
                    if ((inSideMask & (1u << i)) == 0 || style[i] == keep || style[i] == sides[i])
                        continue;
                    // The array already holds the node's own four values, so the write below,
                    // which replaces all of them, preserves the sides not taken here.
                    sides[i] = style[i];
                    differs = true;
                }
                if (differs) {
                    SetSideNumbers(ioNode, entry.fProperty, sides);
                    changed = true;
                }
                break;
            }
            case kText: {
                const VString now = GetText(ioNode, entry.fProperty);
                if (!now.EqualToStringRaw(given->GetString())) {
                    // An empty text in the style reaches SetText, which erases the node's
                    // property.
                    SetText(ioNode, entry.fProperty, given->GetString());
                    changed = true;
                }
                break;
            }
            case kLength:
            case kLengths2: {
                // The index operator creates the property when the node lacks it, so the check
                // after the loop must erase it again if no length ended up stated.
                VDocProperty& mine = ioNode.GetProperties()[entry.fProperty];
                const size_t count = entry.fKind == kLengths2 ? 2 : 1;
                for (size_t i = 0; i < count; ++i) {
                    if (given->GetDimension(i).GetUnit() == kCSSUNIT_NONE ||
                        docbox_SameLength(mine.GetDimension(i), given->GetDimension(i)))
                        continue;
                    mine.GetDimension(i) = given->GetDimension(i);
                    changed = true;
                }
                bool any = false;
                for (size_t i = 0; i < count; ++i)
                    any = any || mine.GetDimension(i).GetUnit() != kCSSUNIT_NONE;
                if (!any)
                    ioNode.GetProperties().erase(entry.fProperty);
                break;
            }
            case kNumbers2: {
                // Each of the two numbers the style states.
                std::vector<double>& mine = ioNode.GetProperties()[entry.fProperty].GetNumbers();
                // New places start as NaN, which equals no number, so the first value a style
                // states is seen as a change.
                mine.resize(2, std::nan(""));
                for (size_t i = 0; i < 2 && i < given->GetNumbers().size(); ++i) {
                    const double number = given->GetNumbers()[i];
                    if (std::isnan(number) || number == mine[i])
                        continue;
                    mine[i] = number;
                    changed = true;
                }
                if (std::isnan(mine[0]) && std::isnan(mine[1]))
                    ioNode.GetProperties().erase(entry.fProperty);
                break;
            }
            // Single numbers and colors: the whole list is compared and replaced at once. An empty
            // list in the style states nothing and leaves the node alone.
            default: {
                const VDocProperty* mine = docbox_Find(ioNode, entry.fProperty);
                if (given->GetNumbers().empty())
                    break;
                if (mine == nullptr || mine->GetNumbers() != given->GetNumbers()) {
                    ioNode.GetProperties()[entry.fProperty].GetNumbers() = given->GetNumbers();
                    changed = true;
                }
                break;
            }
        }
    }
    return changed;
}

bool VDocBox::HasBoxProperties(const VDocNode& inNode)
{
    for (const DocBoxEntry& entry : kDocBoxEntries)
        if (docbox_Find(inNode, entry.fProperty) != nullptr)
            return true;
    return false;
}

// Writes only stated values, joined by ';' with none at the end. A left margin of 10 points and
// background positions 1 and 3 give
// margin-left:10pt;background-position:1;background-position-2:3. Colors are written as decimal
// numbers, and the names and suffixes are those FromCSS looks for.
VString VDocBox::ToCSS(const VDocNode& inNode)
{
    std::string out;
    auto add = [&out](const std::string& inName, const std::string& inValue) {
        if (!out.empty())
            out += ";";
        out += inName + ":" + inValue;
    };
    for (const DocBoxEntry& entry : kDocBoxEntries) {
        const VDocProperty* prop = docbox_Find(inNode, entry.fProperty);
        if (prop == nullptr)
            continue;
        const std::string name = entry.fName;
        switch (entry.fKind) {
            case kSides:
                for (size_t i = 0; i < 4; ++i)
                    if (prop->GetDimension(i).GetUnit() != kCSSUNIT_NONE)
                        add(name + "-" + kDocBoxSideNames[i], prop->GetDimension(i).ToStringCSS(0).ToStdString());
                break;
            case kSideCodes:
            case kSideColors: {
                int64_t sides[4];
                (void)GetSideNumbers(inNode, entry.fProperty, sides);
                for (size_t i = 0; i < 4; ++i)
                    if (sides[i] != docbox_KeepOf(entry.fKind))
                        add(name + "-" + kDocBoxSideNames[i], docbox_Number(double(sides[i])));
                break;
            }
            case kLength:
            case kLengths2:
                for (size_t i = 0; i < (entry.fKind == kLengths2 ? 2u : 1u); ++i)
                    if (prop->GetDimension(i).GetUnit() != kCSSUNIT_NONE)
                        add(i == 0 ? name : name + "-2", prop->GetDimension(i).ToStringCSS(0).ToStdString());
                break;
            case kText:
                add(name, docbox_Quote(prop->GetString().ToStdString()));
                break;
            default:
                for (size_t i = 0; i < prop->GetNumbers().size() && i < 2; ++i)
                    if (!std::isnan(prop->GetNumbers()[i]))
                        add(i == 0 ? name : name + "-2", docbox_Number(prop->GetNumbers()[i]));
                break;
        }
    }
    return VString(out.c_str());
}

// Adds the declarations to what the node already holds; nothing is cleared first, and a later
// declaration of the same name wins. Text over 65536 bytes is ignored as a whole, while an unknown
// name or a value that does not parse skips just that declaration.
void VDocBox::FromCSS(VDocNode& ioNode, const VString& inCSS)
{
    const std::string text = inCSS.ToStdString();
    if (text.size() > 65536)
        return;
    for (const auto& [name, value] : docbox_Declarations(text)) {
        for (const DocBoxEntry& entry : kDocBoxEntries) {
            const std::string base = entry.fName;
            // A prefix match is only the first test: what follows the base must be a side, "-2" or
            // nothing. For "margin-top" the base "margin" leaves "-top", which gives index 1.
            if (name.compare(0, base.size(), base) != 0)
                continue;
            const std::string rest = name.substr(base.size());
            size_t index = 0;
            if (IsSided(entry.fProperty)) {
                // 4 stands for no side found. A sided name without a side, such as plain "margin",
                // therefore matches nothing.
                index = 4;
                for (size_t i = 0; i < 4; ++i)
                    if (rest == std::string("-") + kDocBoxSideNames[i])
                        index = i;
                if (index == 4)
                    continue;
            } else if (rest == "-2" && (entry.fKind == kLengths2 || entry.fKind == kNumbers2)) {
                index = 1;
            } else if (!rest.empty()) {
                continue;
            }
            switch (entry.fKind) {
                case kSides:
                case kLength:
                case kLengths2: {
                    VDimensionCSS length;
                    // Parsing goes into a local first, so a rejected value does not create an
                    // empty property in the node.
                    if (!length.FromStringCSS(VString(value.c_str()), 96, kDocBoxAllUnits, 0))
                        break;
                    ioNode.GetProperties()[entry.fProperty].GetDimension(index) = length;
                    break;
                }
                case kSideCodes:
                case kSideColors: {
                    double number = 0;
                    // Side values must be whole numbers from -1 to 4294967295, which makes the
                    // cast to int64_t exact.
                    if (!docbox_ReadNumber(value, number) || number != std::floor(number) || number < -1 ||
                        number > 4294967295.0)
                        break;
                    // One declaration carries one side, so the other three are read first and
                    // written back with it. Four declarations build up the property side by side.
                    int64_t sides[4];
                    (void)GetSideNumbers(ioNode, entry.fProperty, sides);
                    sides[index] = int64_t(number);
                    SetSideNumbers(ioNode, entry.fProperty, sides);
                    break;
                }
                case kText: {
                    std::string unquoted;
                    if (docbox_Unquote(value, unquoted))
                        SetText(ioNode, entry.fProperty, VString(unquoted.c_str()));
                    break;
                }
                default: {
                    double number = 0;
                    if (!docbox_ReadNumber(value, number) || std::fabs(number) > 4294967295.0)
                        break;
                    SetNumber(ioNode, entry.fProperty, number, index);
                    break;
                }
            }
            // The name has found its row, so the search ends even when the value was rejected; the
            // breaks above leave only the switch.
            break;
        }
    }
}

// Percentages are taken of inPercentBase, and em and ex count as a fixed 12 and 6 points: 1.5em is
// 18. Absolute lengths and pixels pass through twentieths of a point and are rounded to them, so
// 1mm (2.83 points) becomes 57 twentieths, or 2.85.
double VDocBox::ToPoints(const VDimensionCSS& inLength, double inPercentBase)
{
    switch (inLength.GetUnit()) {
        case kCSSUNIT_NONE:
        case kCSSUNIT_AUTO:
            return 0;
        case kCSSUNIT_PERCENT:
            return inLength.GetValue() * inPercentBase / 100;
        case kCSSUNIT_EM:
            return inLength.GetValue() * 12;
        case kCSSUNIT_EX:
            return inLength.GetValue() * 6;
        default:
            return inLength.GetIntegerAmount(96) / 20.0;
    }
}

// The order sets the precedence: the class style goes in first and the paragraph's own properties
// last, so they win. A class without a style sheet contributes nothing, and values already in
// ioMerged stay where neither states one.
void VDocBox::MergeParagraph(const VDocText& inDoc, const VDocParagraph& inPara, VDocNode& ioMerged)
{
    // A paragraph of no class has the default sheet's.
    VString sheetName = inPara.GetClass();
    if (sheetName.IsEmpty())
        sheetName = VString(VDocClassStyleManager::kParaClassNormal);
    VRefPtr<VDocClassStyle> sheet(inDoc.GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, sheetName), false);
    if (sheet)
        (void)Merge(ioMerged, *sheet);
    (void)Merge(ioMerged, inPara);
}

// Turns the merged properties into the values of a box, keeping the box's defaults for whatever is
// not stated. The merge goes into a local node, so neither the paragraph nor its class style is
// changed.
VDocParagraphBox VDocBox::ResolveParagraph(const VDocText& inDoc, const VDocParagraph& inPara)
{
    VDocClassStyle merged;
    MergeParagraph(inDoc, inPara, merged);
    VDocParagraphBox box;
    if (!HasBoxProperties(merged))
        return box;
    VDimensionCSS sides[4];
    int64_t codes[4];
    int64_t colors[4];
    (void)GetSideNumbers(merged, kDOC_PROP_BORDER_STYLE, codes);
    (void)GetSideNumbers(merged, kDOC_PROP_BORDER_COLOR, colors);
    (void)GetSides(merged, kDOC_PROP_BORDER_WIDTH, sides);
    for (size_t i = 0; i < 4; ++i) {
        // A border shows with a style other than none and hidden, 1 point
        // wide unless it states its width.
        box.fBorderStyle[i] = int32_t(codes[i]);
        if (codes[i] > kDocBorder_Hidden) {
            // The 1 applies only where the width has no unit; a stated width of 0 stays 0, and a
            // negative one becomes 0.
            box.fBorder[i] = sides[i].GetUnit() != kCSSUNIT_NONE ? std::max(ToPoints(sides[i]), 0.0) : 1;
            if (colors[i] != int64_t(kDocColor_Keep))
                box.fBorderColor[i] = uint32_t(colors[i]);
        }
    }
    // The pair holds each array as a pointer to its first element, so writing target[i] fills the
    // box itself and not a copy.
    for (const auto& [property, target] :
         {std::pair{kDOC_PROP_MARGIN, box.fMargin}, {kDOC_PROP_PADDING, box.fPadding}}) {
        (void)GetSides(merged, property, sides);
        for (size_t i = 0; i < 4; ++i)
            target[i] = std::clamp(ToPoints(sides[i]), property == kDOC_PROP_MARGIN ? -1e4 : 0.0, 1e4);
    }
    if (GetSides(merged, kDOC_PROP_BORDER_RADIUS, sides))
        box.fRadius = std::clamp(ToPoints(sides[1]), 0.0, 1e4);
    double number = 0;
    // The range test comes before the cast because converting a double outside uint32_t's range is
    // undefined in C++.
    if (GetNumber(merged, kDOC_PROP_BOX_BACKGROUND_COLOR, number) && number >= 0 && number < 4294967296.0)
        box.fBackground = uint32_t(number);
    VDimensionCSS length;
    if (GetLength(merged, kDOC_PROP_TEXT_INDENT, length))
        box.fIndent = std::clamp(ToPoints(length), -1e4, 1e4);
    if (GetLength(merged, kDOC_PROP_LINE_HEIGHT, length)) {
        // A percentage becomes a factor, so 150% gives 1.5; any other unit gives a height in
        // points, so 1.5em gives 18. One declaration sets only one of the two fields.
        if (length.GetUnit() == kCSSUNIT_PERCENT)
            box.fLineFactor = length.GetValue() / 100;
        else
            box.fLineAbsolute = ToPoints(length);
    }
    // number is shared by all these reads and keeps its last value when a property is absent, so
    // GetNumber's answer has to be tested first.
    box.fRightToLeft = GetNumber(merged, kDOC_PROP_DIRECTION, number) && number == 1;
    if (GetNumber(merged, kDOC_PROP_LIST_STYLE_TYPE, number))
        box.fListType = int32_t(number);
    // The upper bound lets kDocListStart_Auto itself through; a number outside the range leaves
    // the default start.
    if (GetNumber(merged, kDOC_PROP_LIST_START, number) && number >= -1e9 && number <= double(kDocListStart_Auto))
        box.fListStart = int32_t(number);
    // Page-break-inside 0 avoids a break (1, the default, allows it).
    box.fAvoidBreakInside = GetNumber(merged, kDOC_PROP_PAGE_BREAK_INSIDE, number) && number == 0;
    box.fWidowsOrphans = GetNumber(merged, kDOC_PROP_WIDOWS_ORPHANS, number) && number == 1;
    if (GetLength(merged, kDOC_PROP_BOX_WIDTH, length))
        box.fWidth = std::clamp(ToPoints(length), 0.0, 1e4);
    if (GetLength(merged, kDOC_PROP_MIN_WIDTH, length))
        box.fMinWidth = std::clamp(ToPoints(length), 0.0, 1e4);
    if (GetLength(merged, kDOC_PROP_MIN_HEIGHT, length))
        box.fMinHeight = std::clamp(ToPoints(length), 0.0, 1e4);
    box.fBackgroundImage = GetText(merged, kDOC_PROP_BACKGROUND_IMAGE);
    box.fListImage = GetText(merged, kDOC_PROP_LIST_STYLE_IMAGE);
    if (GetLength(merged, kDOC_PROP_TAB_STOP_OFFSET, length))
        box.fTabOffset = std::clamp(ToPoints(length), 0.0, 1e4);
    // Types outside 0 to 4 are ignored and leave the default.
    if (GetNumber(merged, kDOC_PROP_TAB_STOP_TYPE, number) && number >= 0 && number <= 4)
        box.fTabType = int32_t(number);
    // Only 2 and 3 are taken over; any other alignment leaves the box's default.
    if (GetNumber(merged, kDOC_PROP_BOX_VERTICAL_ALIGN, number) && (number == 2 || number == 3))
        box.fVerticalAlign = int32_t(number);
    // The two positions and two sizes are independent: stating only the second changes only index
    // 1. GetLength writes straight into the box and leaves an unstated size as it was.
    for (size_t i = 0; i < 2; ++i) {
        if (GetNumber(merged, kDOC_PROP_BACKGROUND_POSITION, number, i))
            box.fBackgroundPosition[i] = int32_t(number);
        (void)GetLength(merged, kDOC_PROP_BACKGROUND_SIZE, box.fBackgroundSize[i], i);
    }
    if (GetNumber(merged, kDOC_PROP_BACKGROUND_REPEAT, number))
        box.fBackgroundRepeat = int32_t(number);
    return box;
}

}   // namespace ovak
