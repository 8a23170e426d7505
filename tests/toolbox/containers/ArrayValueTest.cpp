// The value arrays: 1-based positions with neutral values outside them, a
// count that can be set, texts and numbers read both ways, sorting, the
// changed mark; and the printf-style formatter with toolbox strings.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/VIntlMgr.h"
#include "platform/core/VStringFormat.h"
#include "toolbox/VArrayValue.h"

using namespace ovak;

// Exercises the typed value arrays, the printf-style formatter and the dialect name lookup by
// comparing their results with literal values. The long, word and boolean arrays run through one
// loop over their common base class, so the same calls must work whichever type stores the value.
// Values go in as text or number and come out as either.
TEST(ArrayValue, PositionsCountsAndConversions)
{
    VArrayString texts;
    ASSERT_TRUE(texts.SetCount(3));
    texts.SetNth(VString("b"), 1);
    texts.SetNth(VString("B"), 2);
    texts.SetNth(VString("a"), 3);
    // Writing past the count is ignored; it does not lengthen the array.
    texts.SetNth(VString("never"), 4);
    EXPECT_EQ(texts.GetCount(), 3);
    EXPECT_EQ(texts.GetNth(0).ToStdString(), "");
    EXPECT_EQ(texts.GetNth(4).ToStdString(), "");
    // Found and sorted by exact code units: "B" before "a" before "b".
    EXPECT_EQ(texts.FindString(VString("B")), 2);
    // Not found is 0 here, whereas FindPos of the plain arrays answers -1.
    EXPECT_EQ(texts.FindString(VString("A")), 0);
    texts.Sort(true);
    EXPECT_EQ(texts.GetNth(1).ToStdString() + texts.GetNth(2).ToStdString() + texts.GetNth(3).ToStdString(), "Bab");
    texts.Sort(false);
    EXPECT_EQ(texts.GetNth(1).ToStdString(), "b");
    EXPECT_FALSE(texts.SetCount(-1));

    VArrayLong longs;
    VArrayWord words;
    VArrayBoolean flags;
    VArrayValue* arrays[] = {&longs, &words, &flags};
    for (VArrayValue* array : arrays) {
        ASSERT_TRUE(array->SetCount(2));
        // The position comes last in both setters. The array now holds 0 (or false), then 1 (or
        // true).
        array->FromString(VString("1"), 2);
        array->FromLong(0, 1);
        VString text;
        array->GetString(text, 2);
        EXPECT_EQ(array->GetLong(2), 1);
        EXPECT_EQ(array->GetLong(3), 0);
        // The text an array produces must be one it can find again, even where it differs from the
        // "1" that was stored, as with "true".
        EXPECT_EQ(array->FindString(text), 2);
        // A descending sort moves the 1 from position 2 to position 1.
        array->Sort(false);
        EXPECT_EQ(array->GetLong(1), 1);
        // Neither setting the count, writing values nor sorting raises the mark; only the explicit
        // call does.
        EXPECT_FALSE(array->IsChanged());
        array->SetChanged();
        EXPECT_TRUE(array->IsChanged());
    }
    VString flagText;
    flags.GetString(flagText, 1);
    EXPECT_EQ(flagText.ToStdString(), "true");
    words.FromLong(70000, 1);
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(words.GetNth(1), int16_t(70000 & 0xFFFF));
    // After the loop longs holds {1, 0}. This makes it {1, 0, -5}, and the insertion at 1 gives
    // {9, 1, 0, -5}, which is why -5 is read at position 4.
    ASSERT_TRUE(longs.AddTail(-5));
    longs.AddNth(9, 1);
    EXPECT_EQ(longs.GetNth(1), 9);
    EXPECT_EQ(longs.GetNth(4), -5);
    longs.DeleteNth(1);
    EXPECT_EQ(longs.GetCount(), 3);
}

TEST(StringFormat, ConversionsAndToolboxStrings)
{
    const VString name("Thems");
    struct Case {
        std::string fExpected;
        VString fText;
    };
    // %S takes a pointer to a VString, and a null pointer prints as nothing. A lone % at the end
    // is kept as it is, and %4d pads -7 to four characters.
    const Case cases[] = {
        {"prop Thems at 3", VPrintfString("prop %S at %i", &name, 3)},
        {"none: ", VPrintfString("none: %S", static_cast<const VString*>(nullptr))},
        {"100% 0x1f   -7 2.50 abc", VPrintfString("%i%% 0x%x %4d %.2f %s", 100, 31u, -7, 2.5, "abc")},
        {"long 123456789012", VPrintfString("long %lld", 123456789012LL)},
        {"cut %", VPrintfString("cut %")},
        {"é %S", VPrintfString("é %%S")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fText.ToStdString(), c.fExpected);
}

TEST(StringFormat, DialectsAndTheirLanguagesNames)
{
    std::vector<int32_t> dialects;
    VIntlMgr::GetPrimaryDialects(dialects);
    ASSERT_FALSE(dialects.empty());
    EXPECT_NE(std::find(dialects.begin(), dialects.end(), 1036), dialects.end());
    // Norwegian's two languages share one dialect, listed once.
    EXPECT_EQ(std::count(dialects.begin(), dialects.end(), 1044), 1);
    // The first number selects the language to be named, the second the language the name is
    // written in.
    EXPECT_EQ(VIntlMgr::GetLanguageNameInDialect(1036, 1033).ToStdString(), "French");
    EXPECT_EQ(VIntlMgr::GetLanguageNameInDialect(1036, 1036).ToStdString(), "français");
    EXPECT_EQ(VIntlMgr::GetLanguageNameInDialect(1031, 1036).ToStdString(), "allemand");
    EXPECT_EQ(VIntlMgr::GetLanguageNameInDialect(3084, 1033).ToStdString(), "French");
    // An unknown language gives an empty text, not an error value.
    EXPECT_EQ(VIntlMgr::GetLanguageNameInDialect(0, 1033).ToStdString(), "");
}
