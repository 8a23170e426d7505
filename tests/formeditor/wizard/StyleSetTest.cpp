// Style sets read from stored blocks: fallbacks by style number, sets that
// hold too few styles, transparent backgrounds, and damaged blocks refused
// before anything past their end is read.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/wizard/detail/AStyleSet.h"
#include "formeditor/wizard/detail/AWizardResources.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "platform/core/VValueBag.h"

using namespace ovak;

namespace {

// Builds style set blocks in memory, has AStyleSet parse them, and checks which styles come back,
// which blocks are refused and what a style does to a text object. StyleWord appends one 16-bit
// value in host byte order, and StoredSet uses it to lay out a six-byte header followed by the
// styles. The damage cases patch that layout at fixed offsets, so a change to StoredSet must be
// carried over to them. The last test loads the built-in sets by ID instead.
void StyleWord(std::vector<uint8_t>& ioBlock, int16_t inValue)
{
    const size_t at = ioBlock.size();
    ioBlock.resize(at + 2);
    std::memcpy(ioBlock.data() + at, &inValue, 2);
}

// A stored set of the given styles: (number, background), font name "Ab"
// (even length: a pad byte follows).
std::vector<uint8_t> StoredSet(const std::vector<std::pair<int16_t, int16_t>>& inStyles, int16_t inVersion = 1)
{
    std::vector<uint8_t> block;
    StyleWord(block, inVersion);
    // The ID slot at offset 2, left 0 here; FromBlock overwrites it with the ID it is given.
    StyleWord(block, 0);
    StyleWord(block, int16_t(inStyles.size()));
    for (const auto& [number, background] : inStyles) {
        // Ten words, 20 bytes, come before the font name. The 1 and the 14 are what the applying
        // test reads back as face and size.
        for (int16_t word : {number, int16_t(-1), int16_t(3), int16_t(1), int16_t(14), int16_t(0), int16_t(0),
                             int16_t(0), int16_t(1000), background})
            StyleWord(block, word);
        block.push_back(2);
        block.push_back('A');
        block.push_back('b');
        // Length byte, two letters and this pad make 4 bytes, so a style takes 24 and the next one
        // starts at an even offset.
        block.push_back(0);
    }
    return block;
}

}   // namespace

TEST(StyleSets, FallBackToTheBaseStyleByNumberKind)
{
    std::unique_ptr<AStyleSet> set = AStyleSet::FromBlock(StoredSet({{1, 0}, {2, -10}, {3, 0}}), -4, false);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetID(), -4);
    EXPECT_EQ(wizard::Word(set->GetBlock(), 2), -4) << "the ID is written into the block";
    struct Case {
        int16_t asked, base, expected;   // 0: none
    };
    // With base 1, a missing 27 gives style 1 and a missing 28 gives style 2. 1003 is odd yet also
    // gives 2, so the odd rule does not reach the numbers from 1000.
    const Case cases[] = {
        {27, 1, 1},                 // an odd field style missing: the base style
        {28, 1, 2},                 // an even label style missing: base + 1
        {1003, 1, 2},               // other texts: base + 1
        {3, 1, 3},                  // held
        {27, 3, 3},   {28, 3, 0},   // base + 1 (4) missing too
        {1, 5, 1},    {7, 7, 0},    // the fallback is the number itself
    };
    for (const Case& c : cases) {
        // The set is shared by all cases and keeps its base style, so each case sets its own
        // before asking.
        set->SetBaseStyle(c.base);
        const FormGenStyle* style = set->aGetStyle(c.asked);
        SCOPED_TRACE(::testing::Message() << "style " << c.asked << " base " << c.base);
        if (c.expected == 0) {
            EXPECT_EQ(style, nullptr);
            continue;
        }
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->number, c.expected);
    }
    EXPECT_TRUE(set->aIsStyleThere(3));
    EXPECT_FALSE(set->aIsStyleThere(27)) << "no fallback when asking whether a style is there";
}

TEST(StyleSets, ASetOfOneStyleYieldsNone)
{
    std::unique_ptr<AStyleSet> set = AStyleSet::FromBlock(StoredSet({{1, 0}}), -1, false);
    // The block itself is accepted; only the lookups come back empty, even for the style it holds.
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->aIsStyleThere(1));
    EXPECT_EQ(set->aGetStyle(1), nullptr);
    EXPECT_EQ(set->aGetStyle(2), nullptr);
}

TEST(StyleSets, DamagedOrForeignBlocksAreRefused)
{
    std::vector<uint8_t> good = StoredSet({{1, 0}, {2, 0}});
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    std::vector<uint8_t> cut = good;
    // Two styles make 6 + 48 = 54 bytes. Cutting to 51 keeps the second name's length byte, at
    // offset 50, but none of its letters.
    cut.resize(cut.size() - 3);   // the last name passes the end
    std::vector<uint8_t> counted = good;
    // Patches the low byte of the count word, which is at offset 4 on a little-endian host.
    counted[4] = 9;   // nine styles claimed, two held
    std::vector<uint8_t> longName = good;
    // Skips the 6-byte header and the first style's ten words to reach its name length at offset
    // 26.
    longName[6 + 20] = 200;   // the first name claims 200 bytes
    const Case cases[] = {
        {"another version", StoredSet({{1, 0}, {2, 0}}, 2)},
        {"shorter than its header", {1, 0, 0}},
        {"a name cut short", cut},
        {"a count beyond the block", counted},
        {"a name length beyond the block", longName},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(AStyleSet::FromBlock(c.block, -1, false)) << c.what;
    // The unaltered block loads, so the refusals above come from the alterations alone.
    EXPECT_TRUE(AStyleSet::FromBlock(good, -1, false));
}

TEST(StyleSets, ApplyingAStyleSetsFontAndColoursAndTransparency)
{
    std::unique_ptr<AStyleSet> set = AStyleSet::FromBlock(StoredSet({{1, 5}, {2, -10}}), -1, false);
    ASSERT_TRUE(set);
    struct Case {
        int16_t style;
        int32_t fill;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 0}}) {
        // A new object for each case, so the fill set by one style cannot carry over to the next.
        TextObject text;
        text.DefaultObject();
        set->aSetStyle(&text, c.style);
        EXPECT_EQ(text.GetSize(), 14);
        EXPECT_EQ(text.GetFace(), 1) << "QuickDraw bold";
        // Starts at a value neither case expects, since the result of GetLong is dropped: a fill
        // mode that was not stored then fails the comparison.
        int32_t fill = -1;
        ASSERT_TRUE(text.fDescriptions.drawing);
        (void)text.fDescriptions.drawing->GetLong(VValueBag::StKey("fill_mode"), fill);
        EXPECT_EQ(fill, c.fill) << "style " << c.style << ": background -10 is transparent";
    }
}

TEST(StyleSets, BuiltInSetsCoverTheStyleNumbersOfTheSamples)
{
    for (int16_t id : {wizard::kStyleSetScreen, wizard::kStyleSetPrint}) {
        std::unique_ptr<AStyleSet> set = AStyleSet::aLoadStyleSet(id);
        ASSERT_TRUE(set) << id;
        // aIsStyleThere uses no fallback, so each number must really be held by the set.
        for (int16_t n = 1; n <= 38; ++n)
            EXPECT_TRUE(set->aIsStyleThere(n)) << id << ": " << n;
        for (int16_t n = 1000; n <= 1015; ++n)
            EXPECT_TRUE(set->aIsStyleThere(n)) << id << ": " << n;
        EXPECT_EQ(set->aGetStyle(1)->sheetMode, -1) << "without a host database the font stays explicit";
    }
    EXPECT_FALSE(AStyleSet::aLoadStyleSet(77)) << "an unknown built-in set";
}
