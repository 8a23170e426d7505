// The keystroke a method filtered: the key that is handled in its place.
#include <gtest/gtest.h>

#include <string>

#include "forms/objects/detail/VKeystroke.h"

using namespace ovak;

namespace {

VKeyEvent Key(uint16_t inCode, const char* inText, uint32_t inModifiers = 0)
{
    return VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(inText), inCode, inModifiers);
}

}   // namespace

// The key texts of the navigation and editing keys, by the toolbox's key
// codes; other keys give their text, and a key-up gives none.
TEST(KeystrokeFilter, KeysReadAsTheirOneCharacterTexts)
{
    const struct {
        uint16_t fCode;
        const char* fText;
        UniChar fCharacter;
    } cases[] = {
        {51, "", 8},   {48, "\t", 9}, {36, "\r", 13}, {76, "\r", 13}, {53, "", 27},
        {116, "", 11}, {121, "", 12}, {119, "", 4},   {115, "", 1},   {123, "", 28},
        {124, "", 29}, {126, "", 30}, {125, "", 31},  {114, "", 5},   {117, "", 127},
    };
    for (const auto& c : cases) {
        const VString text = VKeystrokeScope::BuildKeyEventString(Key(c.fCode, c.fText));
        ASSERT_EQ(text.GetLength(), 1) << c.fCode;
        EXPECT_EQ(text[0], c.fCharacter) << c.fCode;
    }
    EXPECT_EQ(VKeystrokeScope::BuildKeyEventString(Key(0, "ab")).ToStdString(), "ab");
    EXPECT_TRUE(
        VKeystrokeScope::BuildKeyEventString(VKeyEvent(kEventSub_KeyUp, VWindow(), 0, VString("a"), 0, 0)).IsEmpty());
}

// Left unchanged the event itself is handled; emptied, nothing; a
// navigation character becomes its key; other text is typed, without its
// control characters, with the modifiers of the key that was pressed.
TEST(KeystrokeFilter, AFilteredKeystrokeBecomesTheKeyOfItsText)
{
    const struct {
        std::u16string fFilter;
        bool fHandled;
        uint16_t fCode;
        const char* fText;
    } cases[] = {
        {u"a", true, 0, "a"},   {u"", false, 0, ""},      {u"\x1c", true, 123, ""},    {u"\x1fq", true, 125, ""},
        {u"xy", true, 0, "xy"}, {u"\x7f", true, 117, ""}, {u"\x02\x03", false, 0, ""}, {u"\x02z\x7f", true, 0, "z"},
    };
    for (const auto& c : cases) {
        const VKeyEvent typed = Key(0, "a", kModifier_Shift);
        VKeystrokeScope scope(VKeystrokeScope::BuildKeyEventString(typed));
        ASSERT_TRUE(VKeystrokeScope::FilterCurrent(
            VString(reinterpret_cast<const UniChar*>(c.fFilter.data()), VIndex(c.fFilter.size()))));
        const std::optional<VKeyEvent> key = scope.RetainFilteredKeyEvent(typed);
        ASSERT_EQ(key.has_value(), c.fHandled) << int(c.fFilter.empty() ? 0 : c.fFilter[0]);
        if (!key)
            continue;
        EXPECT_EQ(key->GetKeyCode(), c.fCode);
        if (c.fCode == 0)
            EXPECT_EQ(key->GetText().ToStdString(), c.fText);
        EXPECT_NE(key->GetModifiers() & kModifier_Shift, 0u);
    }
    // Outside every scope nothing can be filtered.
    EXPECT_FALSE(VKeystrokeScope::FilterCurrent(VString("b")));
}
