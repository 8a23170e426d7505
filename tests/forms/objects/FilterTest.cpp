// Entry filters: compiling filter strings (runs, placeholders, classes,
// quoted lists and the malformed filters that still compile), typing and
// deleting through free and positional masks, the selection that always
// shows the next position, the raw text of a masked text, and the
// delegate a text view consults.
#include <gtest/gtest.h>

#include <string>

#include "forms/objects/detail/VFilter.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

// The tests compile short filter strings into masks and check what each mask accepts, how typing
// and deleting change a text under it, and where the selection lands. Two sorts of mask run
// through them: a free one only limits or converts characters, while a positional one has a fixed
// row of input positions and literals. Small helpers compile a filter and fold an edited text and
// its selection into one string, so a case is a single comparison. The last test drives the same
// masks through the delegate, which holds the current mask and maps the view's adjustments to
// directions. Masks are reference counted, and some tests check the counts.
std::string S(const VString& inText) { return inText.ToStdString(); }

// The new mask comes with one reference, which AdoptRef takes over. The placeholder text is always
// produced but is passed on only when the caller gives a place for it.
VRefPtr<VEntryFilterMask> Compile(const char* inFilter, VString* outPlaceholder = nullptr)
{
    VString placeholder;
    VRefPtr<VEntryFilterMask> mask = AdoptRef(VEntryFilterMask::Create(VString(inFilter), nullptr, placeholder, 2));
    if (outPlaceholder != nullptr)
        *outPlaceholder = placeholder;
    return mask;
}

// Types (or deletes, for an empty text) at a selection; the result as
// "text|start,end".
std::string Type(const VEntryFilterMask& inMask, const char* inText, int32_t inStart, int32_t inEnd,
                 const char* inTyped, int32_t inDirection = 1)
{
    VString text(inText);
    // Changes the text and both ends of the selection in place. As they are local copies here, the
    // returned string shows all three results.
    inMask.InsertText(text, inStart, inEnd, VString(inTyped), inDirection);
    return S(text) + "|" + std::to_string(inStart) + "," + std::to_string(inEnd);
}

}   // namespace

TEST(EntryFilter, FiltersCompileToTheirRunsAndPlaceholders)
{
    struct Case {
        const char* filter;
        const char* placeholder;
        bool positional;
        int32_t expected;   // CountExpectedChars
    };
    const Case cases[] = {
        {"&9###-##", "___-__", true, 5}, {"!*&9##/##", "**/**", true, 4},
        {"~A", "", false, -1},           {"&a####", "____", true, 4},
        {"&9", "", false, -1},           {"(###) ###", "(___) ___", true, 6},
        {"&9##&", "__", true, 2},        {"~", "", false, -1},
        {"&\"0-9;x##", "", false, -1},   {"&%##", "__", true, 2},
        {"##!", "__", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        VString placeholder;
        VRefPtr<VEntryFilterMask> mask = Compile(c.filter, &placeholder);
        EXPECT_EQ(S(placeholder), c.placeholder);
        EXPECT_EQ(VEntryFilterMask::IsMaskByCharacter(mask.Get()), c.positional);
        EXPECT_EQ(VEntryFilterMask::CountExpectedChars(mask.Get()), c.expected);
    }
    VString placeholder;
    VRefPtr<VEntryFilterMask> empty = Compile("", &placeholder);
    // An empty filter still gives a mask object, one that reports itself empty, so it can be asked
    // like the others.
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(VEntryFilterMask::CountExpectedChars(empty.Get()), -1);
    EXPECT_FALSE(VEntryFilterMask::IsMaskByCharacter(nullptr));
}

TEST(EntryFilter, ClassesAndQuotedListsDecideWhatIsAllowed)
{
    struct Case {
        const char* filter;
        const char* allowed;
        const char* refused;
    };
    // Lists distinguish case: "a-f;x" takes a to f and x but not A. A hyphen that stands alone as
    // an item, as in "-;+", is an ordinary character and not a range.
    const Case
        cases[] =
            {
                {"&9", "0189", "a-A "},   {"&A", "AZ", "az09"},           {"&a", "aZ", "0-"},
                {"&@", "a0Z", "-_ "},     {"&\"a-f;x\"", "abfx", "gwyA"}, {"&\"-;+\"", "-+", "a;"},
                {"&\"z-a\"", "z", "ay-"},   // a reversed range adds nothing beyond its first character
                {"&\"0-9;.", "05.", "a"},   // unterminated: the list runs to the end
                {"&\"\"", "", "a0-"},       // an empty list allows nothing
            };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        VRefPtr<VEntryFilterMask> mask = Compile(c.filter);
        // These filters have no positions, so the mask must be free, and its first group holds the
        // rule that is checked.
        ASSERT_TRUE(mask->IsFree());
        const VEditFilterGroupMask& group = *mask->GetGroups()[0];
        for (const char* p = c.allowed; *p != 0; ++p)
            EXPECT_TRUE(group.IsAllowedChar(UniChar(*p))) << *p;
        for (const char* p = c.refused; *p != 0; ++p)
            EXPECT_FALSE(group.IsAllowedChar(UniChar(*p))) << *p;
    }
}

TEST(EntryFilter, FreeMasksKeepOnlyAllowedCharactersAndUpperCaseWhenAsked)
{
    struct Case {
        const char* filter;
        const char* text;
        int32_t start, end;
        const char* typed;
        const char* result;
    };
    // Refused characters are dropped one by one, so "4a5" enters as 45. ~A converts to upper case
    // and lets digits through, while &A refuses small letters instead of converting them. The
    // reversed selection 3,1 in "1234" is put in order first, so 2 and 3 are deleted and the caret
    // ends at 1.
    const Case
        cases
            [] =
                {
                    {"&9", "", 0, 0, "4a5", "45|2,2"},
                    {"&9", "12", 1, 1, "abc", "12|1,1"},   // only refused characters: nothing moves
                    {"&9", "12", 0, 2, "xy", "12|0,2"},    // not even a selection is replaced
                    {"&9", "123", 0, 2, "7", "73|1,1"},
                    {"~A", "", 0, 0, "ab1", "AB|2,2"},
                    {"&A", "", 0, 0, "ab", "|0,0"},
                    {"&9", "1234", 3, 1, "", "14|1,1"},   // deletion of a reversed selection
                    {"&9", "12", 5, 9, "3", "123|3,3"},   // a selection beyond the text is clamped
                };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + c.typed);
        VRefPtr<VEntryFilterMask> mask = Compile(c.filter);
        EXPECT_EQ(Type(*mask, c.text, c.start, c.end, c.typed), c.result);
    }
}

TEST(EntryFilter, PositionalMasksFillPositionsSkipLiteralsAndKeepTheirLength)
{
    VRefPtr<VEntryFilterMask> digits = Compile("&9##");
    // The 1 goes into position 0, the a is refused and the 2 goes into position 1. The selection
    // then shows 2,3, although the text is only two characters long.
    EXPECT_EQ(Type(*digits, "__", 0, 1, "1a2"), "12|2,3");   // after the last position: just after the mask
    VRefPtr<VEntryFilterMask> upper = Compile("~A##");
    EXPECT_EQ(Type(*upper, "__", 0, 1, "ab"), "AB|2,3");
    VRefPtr<VEntryFilterMask> strict = Compile("&A##");
    // With &A, unlike ~A above, small letters are refused, so neither the text nor the selection
    // changes.
    EXPECT_EQ(Type(*strict, "__", 0, 1, "ab"), "__|0,1");
    VRefPtr<VEntryFilterMask> date = Compile("!*&9##/##");
    // The 3 meets the literal at offset 2 and goes on to offset 3, so the slash need not be typed.
    EXPECT_EQ(Type(*date, "**/**", 0, 1, "1234"), "12/34|5,6");
    EXPECT_EQ(Type(*date, "**/**", 0, 1, "12"), "12/**|3,4");   // the selection skips the literal
    EXPECT_EQ(Type(*date, "1*/**", 1, 2, "2/"), "12/**|3,4");   // a typed literal is consumed
    EXPECT_EQ(Type(*date, "12/**", 2, 3, "5"), "12/5*|4,5");    // typing on a literal goes on after it
    EXPECT_EQ(Type(*date, "", 0, 0, "9"), "9*/**|1,2");         // a short text takes the mask's characters
    VRefPtr<VEntryFilterMask> code = Compile("&9###-##");
    // The 5 fills offset 2, the typed hyphen matches the literal at 3, and the selection moves on
    // to the next position at 4.
    EXPECT_EQ(Type(*code, "12_-__", 2, 3, "5-"), "125-__|4,5");
    EXPECT_EQ(Type(*code, "123-45", 0, 6, "9"), "923-45|1,2");   // one character typed over a wide selection
}

TEST(EntryFilter, DeletingInAPositionalMaskWritesPlaceholders)
{
    // The input positions are 0 to 2 and 4 to 5, with the literal at 3. Deleting never shortens
    // the text: each deleted position gets its placeholder back and the hyphen stays.
    VRefPtr<VEntryFilterMask> code = Compile("&9###-##");
    EXPECT_EQ(Type(*code, "123-45", 1, 2, "", 0), "1_3-45|1,2");    // direction 0 stays
    EXPECT_EQ(Type(*code, "123-45", 1, 2, "", -1), "1_3-45|0,1");   // backwards: the previous position
    EXPECT_EQ(Type(*code, "123-45", 4, 5, "", -1), "123-_5|2,3");   // over the literal
    EXPECT_EQ(Type(*code, "123-45", 0, 6, "", 0), "___-__|5,6");    // a whole selection empties every position
    EXPECT_EQ(Type(*code, "123-45", 2, 2, "", 0), "123-45|2,3");    // an empty selection deletes nothing
}

TEST(EntryFilter, SelectionAdjustmentAlwaysShowsTheNextPosition)
{
    VRefPtr<VEntryFilterMask> mask = Compile("(###) ###");   // input 1..3 and 6..8
    struct Case {
        int32_t start, end, direction;
        int32_t outStart, outEnd;
    };
    // From the literal at 4, forwards gives 6 and backwards gives 3. At 0 there is no earlier
    // position, so going backwards also ends at 1. Beyond the last position the selection stops at
    // 9,10, just after the mask, even when it starts from 20. A reversed selection stays reversed:
    // 3,1 becomes 3,2.
    const Case cases[] = {
        {2, 2, 0, 2, 3}, {0, 0, 1, 1, 2},  {0, 0, -1, 1, 2}, {4, 4, 1, 6, 7},    {4, 4, -1, 3, 4},
        {5, 5, 1, 6, 7}, {9, 9, 0, 9, 10}, {3, 1, 0, 3, 2},  {20, 20, 0, 9, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end) + " " + std::to_string(c.direction));
        int32_t start = c.start, end = c.end;
        EXPECT_TRUE(mask->AdjustSelectionRange(start, end, c.direction));
        EXPECT_EQ(start, c.outStart);
        EXPECT_EQ(end, c.outEnd);
    }
    // A mask without any input position has nowhere to put the selection: it returns false and
    // leaves the start alone.
    VRefPtr<VEntryFilterMask> literalOnly = Compile("abc");
    int32_t start = 1, end = 1;
    EXPECT_FALSE(literalOnly->AdjustSelectionRange(start, end, 0));
    EXPECT_EQ(start, 1);
    // A free mask has no positions to look for, so it accepts the selection as it is.
    VRefPtr<VEntryFilterMask> free = Compile("&9");
    start = 3, end = 5;
    EXPECT_TRUE(free->AdjustSelectionRange(start, end, 1));
    EXPECT_EQ(end, 5);
}

TEST(EntryFilter, AnalyseTextGivesTheRawCharactersOfTheInputPositions)
{
    VRefPtr<VEntryFilterMask> code = Compile("&9###-##");
    VRefPtr<VEntryFilterMask> free = Compile("&9");
    struct Case {
        const VEntryFilterMask* mask;
        const char* text;
        const char* raw;
    };
    // Only input positions are kept, so the hyphen of "123-45" goes. A text shorter than the mask
    // simply ends early. A free mask has no literals to remove, and a null mask copies the text
    // unchanged.
    const Case cases[] = {
        {code.Get(), "123-45", "12345"}, {code.Get(), "123-4", "1234"}, {code.Get(), "", ""},
        {free.Get(), "12-3", "12-3"},    {nullptr, "a-b", "a-b"},
    };
    for (const Case& c : cases) {
        VString raw;
        EXPECT_EQ(VEntryFilterMask::AnalyseText(c.mask, VString(c.text), raw), int32_t(std::string(c.raw).size()));
        EXPECT_EQ(S(raw), c.raw);
    }
}

TEST(EntryFilter, TheIteratorWalksGroupsAndHoldsItsMask)
{
    // The four groups start at offsets 0, 2, 3 and 5, and the whole mask covers six characters.
    VRefPtr<VEntryFilterMask> mask = Compile("&9##-##-");   // input, literal, input, literal
    {
        VEditFilterGroupMaskIterator it(mask.Get());
        // The iterator holds a reference of its own, so the mask cannot go away during the walk.
        // The count is back to 1 once the block ends.
        EXPECT_EQ(mask->GetRefCount(), 2);
        int32_t offset = -1;
        // Offset 4 lies in the second input group, which starts at 3, so the offset within the
        // group is 4 - 3 = 1. The iterator now stands on that group, and Previous goes on from
        // there.
        VEditFilterGroupMask* group = it.FindByPos(4, &offset);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->fStart, 3);
        EXPECT_EQ(offset, 1);
        EXPECT_EQ(it.Previous(false), mask->GetGroups()[1].get());
        // Passing true skips literal groups. Last does the same further down: without it the
        // closing literal is returned, with it the input group before.
        EXPECT_EQ(it.Previous(true), mask->GetGroups()[0].get());
        EXPECT_EQ(it.Previous(true), nullptr);   // the first group
        EXPECT_EQ(it.Last(false), mask->GetGroups()[3].get());
        EXPECT_EQ(it.Last(true), mask->GetGroups()[2].get());
        EXPECT_EQ(it.FindByPos(9, nullptr), nullptr);
        VRefPtr<VEntryFilterMask> literal = Compile("-x-");
        VEditFilterGroupMaskIterator single(literal.Get());
        // The only group is a literal, so asking for the last input group finds nothing.
        EXPECT_EQ(single.Last(true), nullptr);
        EXPECT_EQ(single.Previous(false), nullptr);   // fewer than two groups
    }
    EXPECT_EQ(mask->GetRefCount(), 1);
}

TEST(EntryFilter, TheDelegateMapsTheViewsAdjustmentsAndKeepsNoMaskForAnEmptyFilter)
{
    V8ZTextFilterDelegate delegate;
    EXPECT_TRUE(delegate.IsFilterEmpty());
    // The call returns the new filter's placeholder text, which is empty for an empty filter.
    EXPECT_EQ(S(delegate.SetEntryFilter(VString(""), nullptr, 2)), "");
    EXPECT_TRUE(delegate.IsFilterEmpty());
    EXPECT_EQ(delegate.RetainEntryFilterMask(), nullptr);
    VString text("typed");
    int32_t start = 1, end = 2;
    delegate.Format(text, start, end, VString("x"), kTextFilterAdjust_Forward);   // no mask: nothing happens
    EXPECT_EQ(S(text), "typed");

    EXPECT_EQ(S(delegate.SetEntryFilter(VString("&9###-##"), nullptr, 2)), "___-__");
    EXPECT_FALSE(delegate.IsFilterEmpty());
    EXPECT_TRUE(delegate.IsMaskByCharacter());
    text = VString("___-__");
    start = 0, end = 1;
    // 1, 2 and 3 fill the first run, the literal is skipped and 4 goes to offset 4, so the
    // selection starts at 5.
    delegate.Format(text, start, end, VString("1234"), kTextFilterAdjust_Forward);
    EXPECT_EQ(S(text), "123-4_");
    EXPECT_EQ(start, 5);
    delegate.Format(text, start, end, VString(), kTextFilterAdjust_Backward);
    EXPECT_EQ(S(text), "123-4_");   // the position was empty already
    start = 4, end = 5;
    // Offset 4 is emptied, and going backwards passes the literal at 3 to reach the position at 2.
    delegate.Format(text, start, end, VString(), kTextFilterAdjust_Backward);
    EXPECT_EQ(S(text), "123-__");
    EXPECT_EQ(start, 2);
    // Starts with other content to show that Analyse replaces it and does not append.
    VString raw("stale");
    EXPECT_EQ(delegate.Analyse(VString("123-45"), raw), 5);
    EXPECT_EQ(S(raw), "12345");

    // The caller gets a reference of its own and has to release it, as is done below.
    VEntryFilterMask* held = delegate.RetainEntryFilterMask();
    ASSERT_NE(held, nullptr);
    (void)delegate.SetEntryFilter(VString("~A"), nullptr, 2);   // the old mask lives on with its holder
    // The delegate has dropped its reference on taking the new filter, so the one held here is the
    // last. After the release below, held must not be used.
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_TRUE(VEntryFilterMask::IsMaskByCharacter(held));
    held->Release();
    EXPECT_FALSE(delegate.IsMaskByCharacter());
}
