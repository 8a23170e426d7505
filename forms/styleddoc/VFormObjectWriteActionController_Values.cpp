// The words of the styled-document actions' values and their numbers, both
// ways (see VFormObjectWriteActionController.h). A parser takes the first
// word equal to the text, else its kind's fallback; a serializer writes the
// word of a value, else its kind's default word.
#include <iterator>

#include "forms/styleddoc/VFormObjectWriteActionController.h"

using ovak::VString;

namespace {

// One row pairs a word with its number. The tables below serve both directions, so a changed
// number changes what is read and what is written together.
struct WriteValueWord {
    const char* fWord;
    int32_t fValue;
};

// N is deduced from the table, so a row added to a table is searched without a count to update.
// The fallback need not be a number of the table: "content-box" has no row and reads as 2 through
// the fallback of its parser.
template <size_t N>
int32_t WriteParseWord(const VString& inText, const WriteValueWord (&inWords)[N], int32_t inFallback)
{
    for (const WriteValueWord& word : inWords)
        if (inText.EqualToString(VString(word.fWord), false))
            return word.fValue;
    return inFallback;
}

// The output text is replaced on both ways out, so nothing the caller left in it survives. The
// default word also covers numbers that no parser gives, such as a border style of 1, which is
// written as "none".
template <size_t N>
void WriteSerializeWord(int32_t inValue, const WriteValueWord (&inWords)[N], const char* inDefault, VString& outText)
{
    for (const WriteValueWord& word : inWords) {
        if (word.fValue == inValue) {
            outText = VString(word.fWord);
            return;
        }
    }
    outText = VString(inDefault);
}

// The lowest int32_t, -2147483648. The fallback can't be 0 here as in most of the kinds, because 0
// already means "solid".
constexpr int32_t kWriteValNoDecoration = int32_t(0x80000000u);

constexpr WriteValueWord kWriteValDecorationWords[] = {{"solid", 0},  {"dotted", 1},           {"dashed", 2},
                                                       {"double", 3}, {"semi-transparent", 4}, {"word", 5}};
// The rows needn't follow the numbers, since both searches compare row by row: "uppercase" is 3
// and "lowercase" is 2.
constexpr WriteValueWord kWriteValTransformWords[] = {
    {"capitalize", 1}, {"uppercase", 3}, {"lowercase", 2}, {"small-uppercase", 4}};
// "cm" has no row: it reads as the fallback 0, and 0 is written back as the default "cm". A
// parser's fallback and its serializer's default have to stay such a pair for the word to survive
// a round trip.
constexpr WriteValueWord kWriteValUserUnitWords[] = {{"mm", 4}, {"pt", 1}, {"in", 5}};
// No word has the number 1, and 0 is the fallback, so "none" and an unknown word both read as 0.
constexpr WriteValueWord kWriteValBorderStyleWords[] = {{"solid", 4},  {"dotted", 2}, {"dashed", 3}, {"double", 5},
                                                        {"groove", 6}, {"ridge", 7},  {"inset", 8},  {"outset", 9}};
constexpr WriteValueWord kWriteValPositionHWords[] = {{"right", 2}, {"center", 3}};
constexpr WriteValueWord kWriteValPositionVWords[] = {{"bottom", 2}, {"center", 3}};
constexpr WriteValueWord kWriteValRepeatWords[] = {{"no-repeat", 3}, {"repeat-x", 1}, {"repeat-y", 2}};
// The gap at 2 belongs to "content-box", which is the fallback when reading and the default when
// writing.
constexpr WriteValueWord kWriteValBoxWords[] = {{"border-box", 0}, {"padding-box", 1}, {"paper-box", 3}};
constexpr WriteValueWord kWriteValDirectionWords[] = {{"rtl", 1}};
// Neither 0 nor 4 has a word here, so both are written as "initial".
constexpr WriteValueWord kWriteValTextAlignWords[] = {{"left", 1}, {"right", 2}, {"center", 3}, {"justify", 5}};
// WriteListMarker and kMarkerStyles in VFormObjectWrite_ContextMenu.cpp use these same numbers, so
// a renumbering must be made there too. There is no 7, and "decimal-greek" is 21 although it
// stands beside "lower-greek", 14.
constexpr WriteValueWord kWriteValListStyleWords[] = {
    {"disc", 1},         {"circle", 2},         {"square", 3},       {"hollow-square", 4},
    {"diamond", 5},      {"club", 6},           {"decimal", 8},      {"decimal-leading-zero", 9},
    {"lower-latin", 10}, {"lower-roman", 11},   {"upper-latin", 12}, {"upper-roman", 13},
    {"lower-greek", 14}, {"decimal-greek", 21}, {"armenian", 15},    {"georgian", 16},
    {"hebrew", 17},      {"hiragana", 18},      {"katakana", 19},    {"cjk-ideographic", 20}};
// 0 is taken by "behind", so the fallback is -1, which is written as "inline".
constexpr WriteValueWord kWriteValAnchorLayoutWords[] = {{"front", 1}, {"behind", 0}};
// 1 is left for "footer-box", the fallback; 0 can't serve because it means "header-box".
constexpr WriteValueWord kWriteValAnchorOriginWords[] = {{"paper-box", 3}, {"header-box", 0}};
constexpr WriteValueWord kWriteValAnchorAlignHWords[] = {{"left", 1}, {"right", 2}};
constexpr WriteValueWord kWriteValAnchorAlignVWords[] = {{"top", 1}, {"bottom", 2}};
constexpr WriteValueWord kWriteValAnchorSectionWords[] = {{"all", -1}};
// Both words are negative, and the fallback lies below them at -3. Digits are not converted by the
// parser: the text "2" gives -3 as well.
constexpr WriteValueWord kWriteValAnchorPageWords[] = {{"all", -1}, {"current", -2}};

}   // namespace

using WriteValCtl = VFormObjectWriteActionController;

int32_t WriteValCtl::_ParseTextDecorationStyle(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValDecorationWords, kWriteValNoDecoration);
}
int32_t WriteValCtl::_ParseTextTransform(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValTransformWords, 0);
}
int32_t WriteValCtl::_ParseUserUnit(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValUserUnitWords, 0);
}
int32_t WriteValCtl::_ParseBorderStyle(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValBorderStyleWords, 0);
}
int32_t WriteValCtl::_ParseBackgroundPositionH(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValPositionHWords, 0);
}
int32_t WriteValCtl::_ParseBackgroundPositionV(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValPositionVWords, 0);
}
int32_t WriteValCtl::_ParseBackgroundRepeat(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValRepeatWords, 0);
}
int32_t WriteValCtl::_ParseBackgroundBox(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValBoxWords, 2);
}
int32_t WriteValCtl::_ParseDirection(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValDirectionWords, 0);
}
int32_t WriteValCtl::_ParseTextAlign(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValTextAlignWords, 0);
}
int32_t WriteValCtl::_ParseListStyleType(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValListStyleWords, 0);
}
int32_t WriteValCtl::_ParseAnchorLayout(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValAnchorLayoutWords, -1);
}
int32_t WriteValCtl::_ParseAnchorOrigin(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValAnchorOriginWords, 1);
}
int32_t WriteValCtl::_ParseAnchorAlignH(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValAnchorAlignHWords, 3);
}
int32_t WriteValCtl::_ParseAnchorAlignV(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValAnchorAlignVWords, 3);
}
int32_t WriteValCtl::_ParseAnchorSection(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValAnchorSectionWords, -2);
}
int32_t WriteValCtl::_ParseAnchorPage(const VString& inText) const
{
    return WriteParseWord(inText, kWriteValAnchorPageWords, -3);
}

// The number 0 depends on the target: it is "top" for other elements but the baseline for an
// image, so "top" of an image needs its own number, 1. _SerializeVerticalAlign has to be given the
// same inForImage to get the word back.
int32_t WriteValCtl::_ParseVerticalAlign(const VString& inText, bool inForImage) const
{
    auto is = [&inText](const char* inWord) { return inText.EqualToString(VString(inWord), false); };
    if (is("top"))
        return inForImage ? 1 : 0;
    if (is("center") || is("middle"))
        return 3;
    if (is("bottom"))
        return 2;
    // "super" and "sub" count for images only. Elsewhere they end as 0, the same as "top".
    if (!inForImage)
        return 0;
    if (is("super"))
        return 7;
    if (is("sub"))
        return 8;
    return 0;   // "baseline" and any other word
}

void WriteValCtl::_SerializeTextDecorationStyle(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValDecorationWords, "none", outText);
}
void WriteValCtl::_SerializeTextTransform(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValTransformWords, "none", outText);
}
void WriteValCtl::_SerializeUserUnit(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValUserUnitWords, "cm", outText);
}
void WriteValCtl::_SerializeBorderStyle(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValBorderStyleWords, "none", outText);
}
void WriteValCtl::_SerializeBackgroundPositionH(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValPositionHWords, "left", outText);
}
void WriteValCtl::_SerializeBackgroundPositionV(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValPositionVWords, "top", outText);
}
void WriteValCtl::_SerializeBackgroundRepeat(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValRepeatWords, "repeat", outText);
}
void WriteValCtl::_SerializeBackgroundBox(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValBoxWords, "content-box", outText);
}
// Since 0 is written as "initial", a text that _ParseTextAlign doesn't know comes back as
// "initial" and not as its own words.
void WriteValCtl::_SerializeTextAlign(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValTextAlignWords, "initial", outText);
}
void WriteValCtl::_SerializeListStyleType(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValListStyleWords, "none", outText);
}
void WriteValCtl::_SerializeAnchorLayout(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValAnchorLayoutWords, "inline", outText);
}
void WriteValCtl::_SerializeAnchorOrigin(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValAnchorOriginWords, "footer-box", outText);
}
void WriteValCtl::_SerializeAnchorAlignH(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValAnchorAlignHWords, "center", outText);
}
// "center" is reached through the default: _ParseAnchorAlignV gives 3 for it, which has no row,
// and 0 is written as "center" too.
void WriteValCtl::_SerializeAnchorAlignV(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValAnchorAlignVWords, "center", outText);
}
void WriteValCtl::_SerializeAnchorPage(int32_t inValue, VString& outText) const
{
    WriteSerializeWord(inValue, kWriteValAnchorPageWords, "currentSubSection", outText);
}

// 1, 2 and 3 have one word for both targets, so they are settled before inForImage is looked at.
// The rest depends on it: 0 gives "top" without an image and "baseline" with one.
void WriteValCtl::_SerializeVerticalAlign(int32_t inValue, VString& outText, bool inForImage) const
{
    switch (inValue) {
        case 3:
            outText = VString("center");
            return;
        case 2:
            outText = VString("bottom");
            return;
        case 1:
            outText = VString("top");
            return;
        default:
            break;
    }
    // This test comes before those for 7 and 8, so without an image these two are written as "top"
    // and not as "super" or "sub".
    if (!inForImage)
        outText = VString("top");
    else if (inValue == 8)
        outText = VString("sub");
    else if (inValue == 7)
        outText = VString("super");
    else
        outText = VString("baseline");
}
