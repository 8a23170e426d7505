// Tests of the toolbox string: the shared heap buffer and copy on write,
// editing with aliasing, number texts, comparisons that ignore case and
// accents, character-set conversion and the memory and stream forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/VError.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VTextConverter.h"

namespace ovak {
namespace {

// Exercises the toolbox string from its storage up to its locale-dependent behaviour. The first
// tests compare pointers, flags and share counts before and after a write, to show whether a text
// sits inline, in a shared heap buffer or in a borrowed room. The helper here reads the share
// count through a string's own pointer and capacity, and is used only on strings whose text is on
// the heap. Later tests go through editing, numbers, comparison, character sets and stored forms.
// The last one swaps the default manager, which case mapping follows, and must put the earlier one
// back.
int32_t CountOf(const VString& s)
{
    return VStringBuffer::GetCount(const_cast<UniChar*>(s.GetCPointer()), s.GetCapacity());
}

TEST(VStringBuffer, CountWordSitsAfterTheEvenRoundedUnits)
{
    // capacity -> unit index of the count word
    const std::pair<VIndex, size_t> cases[] = {{0, 2}, {1, 2}, {2, 4}, {3, 4}, {10, 12}, {11, 12}};
    // The units and the closing zero are rounded up to an even number, and the count starts there:
    // capacity 2 needs 3 units, so index 4; capacity 3 needs 4, also index 4.
    for (auto [capacity, index] : cases) {
        UniChar* b = VStringBuffer::Allocate(capacity);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<UniChar*>(VStringBuffer::CountOf(b, capacity)), b + index) << capacity;
        EXPECT_EQ(VStringBuffer::GetCount(b, capacity), 1);
        EXPECT_EQ(b[capacity], 0);
        VStringBuffer::Retain(b, capacity);
        EXPECT_EQ(VStringBuffer::GetCount(b, capacity), 2);
        // Release answers true only when the last share goes: the count falls from 2 to 1 here,
        // and the next call ends it.
        EXPECT_FALSE(VStringBuffer::Release(b, capacity));
        EXPECT_TRUE(VStringBuffer::Release(b, capacity));
    }
    EXPECT_EQ(VStringBuffer::Allocate(-1), nullptr);
}

TEST(VString, ShortTextsStayInline)
{
    VString s("hello world");   // 11 units: the inline room exactly
    EXPECT_TRUE(s.UsesInlineBuffer());
    EXPECT_EQ(s.GetLength(), 11);
    // Index 11 is one past the text, so the inline array has a place for the closing zero beyond
    // its eleven units.
    EXPECT_EQ(s.GetCPointer()[11], 0);
    // The twelfth unit passes the inline room, so the first eleven must be carried over to the
    // heap with it.
    s.AppendUniChar('!');
    EXPECT_FALSE(s.UsesInlineBuffer());
    EXPECT_EQ(s.ToStdString(), "hello world!");
}

TEST(VString, CopiesShareTheHeapBufferUntilOneWrites)
{
    VString a("a text that is too long to stay inline");
    VString b(a);
    VString c;
    // Construction and assignment must both add a share to the one buffer, which gives the count
    // of 3 below.
    c = b;
    EXPECT_EQ(a.GetCPointer(), b.GetCPointer());
    EXPECT_EQ(a.GetCPointer(), c.GetCPointer());
    EXPECT_EQ(CountOf(a), 3);

    // A sharer that writes detaches first: b gets its own buffer, and the count seen through a
    // falls from 3 to 2.
    b.AppendCString(" and more");
    EXPECT_NE(a.GetCPointer(), b.GetCPointer());
    EXPECT_EQ(CountOf(a), 2);
    EXPECT_EQ(a.ToStdString(), "a text that is too long to stay inline");
    EXPECT_EQ(b.ToStdString(), "a text that is too long to stay inline and more");

    // Positions count from 1, so this changes the first unit. Detaching c leaves a as the sole
    // owner.
    c.SetUniChar(1, 'A');
    EXPECT_EQ(a.GetUniChar(1), 'a');
    EXPECT_EQ(c.GetUniChar(1), 'A');
    EXPECT_EQ(CountOf(a), 1);

    // Writing through GetCPointerForWrite makes the buffer private too.
    VString d(a);
    // The string cannot see later stores through a raw pointer, so the sharing has to end before
    // the pointer is handed out.
    UniChar* p = d.GetCPointerForWrite(d.GetLength());
    ASSERT_NE(p, nullptr);
    p[0] = 'Z';
    EXPECT_EQ(a.GetUniChar(1), 'a');
    EXPECT_EQ(d.GetUniChar(1), 'Z');
}

TEST(VString, PrepareWriteKeepContent)
{
    VString a("shared heap text of some length");
    VString b(a);
    // Shared: a negative length is refused, otherwise a private copy.
    EXPECT_FALSE(b._PrepareWriteKeepContent(-1));
    // The refusal changes nothing: b still shares the buffer.
    EXPECT_EQ(CountOf(a), 2);
    EXPECT_TRUE(b._PrepareWriteKeepContent(3));
    EXPECT_NE(a.GetCPointer(), b.GetCPointer());
    EXPECT_EQ(b.ToStdString(), a.ToStdString());   // the larger of length and new length is kept

    VString c("abc");
    // Five units fit the inline room, so no heap buffer is made; the 40 asked for next do not.
    EXPECT_TRUE(c._PrepareWriteKeepContent(5));
    EXPECT_TRUE(c.UsesInlineBuffer());
    EXPECT_TRUE(c._PrepareWriteKeepContent(40));
    EXPECT_GE(c.GetCapacity(), 40);
    EXPECT_EQ(c.ToStdString(), "abc");
}

TEST(VString, MoveHandsTheBufferOver)
{
    VString a("a text that is too long to stay inline");
    // Noted before the move, because the check is that this very buffer arrives in b and then in c
    // without a copy.
    const UniChar* buffer = a.GetCPointer();
    VString b(std::move(a));
    EXPECT_EQ(b.GetCPointer(), buffer);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(a.UsesInlineBuffer());
    VString c("short");
    c = std::move(b);
    EXPECT_EQ(c.GetCPointer(), buffer);
    // A count of 1 after two moves shows that handing over adds no share and that neither source
    // kept one.
    EXPECT_EQ(CountOf(c), 1);
}

TEST(VString, CopiesAndMovesOfShortTextsGiveTheTextWhateverTheTargetHeld)
{
    // Texts about the inline room's size, copied and moved into new
    // strings and over strings that held short, private heap or shared
    // heap text: the target holds the text, inline when it fits; a copied
    // or moved inline source keeps its text.
    const char* const texts[] = {"", "a", "hello world", "hello world!"};
    const char* const targets[] = {"", "xyz", "a private heap text of some length"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const VString source(t);
        // The third text has 11 units and just fits; the fourth has 12 and does not.
        const bool fits = std::strlen(t) <= size_t(VString::kInlineCapacity);
        VString copied(source);
        EXPECT_EQ(copied.ToStdString(), t);
        EXPECT_EQ(copied.GetCPointer()[copied.GetLength()], 0);
        EXPECT_EQ(copied.UsesInlineBuffer(), fits);
        VString from(t);
        VString moved(std::move(from));
        EXPECT_EQ(moved.ToStdString(), t);
        EXPECT_EQ(moved.UsesInlineBuffer(), fits);
        for (const char* before : targets) {
            for (bool shared : {false, true}) {
                SCOPED_TRACE(std::string(before) + (shared ? ", shared" : ""));
                VString target(before);
                VString other(target);   // shares a heap buffer when there is one
                // Dropping the second share makes target the sole owner, so the long target text
                // covers both the private and the shared heap case.
                if (!shared)
                    other = VString();
                target = source;
                EXPECT_EQ(target.ToStdString(), t);
                EXPECT_EQ(target.GetCPointer()[target.GetLength()], 0);
                // Overwriting one sharer must not reach the other, which keeps the earlier text.
                EXPECT_EQ(other.ToStdString(), shared ? before : "");
                VString moving(t);
                VString into(before);
                into = std::move(moving);
                EXPECT_EQ(into.ToStdString(), t);
                EXPECT_EQ(into.GetCPointer()[into.GetLength()], 0);
                // A heap source hands its buffer over and ends empty, so only inline sources are
                // expected to keep their text.
                if (fits) {
                    EXPECT_EQ(moving.ToStdString(), t);
                }
            }
        }
        // The one source served a copy and six assignments, three targets each shared or not, and
        // none may have changed it.
        EXPECT_EQ(source.ToStdString(), t);
    }
}

TEST(VString, AsciiTextsReplaceWhatTheStringHeldWithoutTouchingSharers)
{
    // Plain ASCII widens into the string's own room when it fits: over
    // inline, private heap and shared heap text, shorter and longer than
    // the room. A string that shared the buffer keeps its text.
    const char* const texts[] = {"", "n42", "hello world!", "a text longer than any room before it was"};
    const char* const befores[] = {"", "xyz", "a private heap text of some length"};
    for (const char* t : texts) {
        for (const char* before : befores) {
            for (bool shared : {false, true}) {
                SCOPED_TRACE(std::string(t) + " over " + before + (shared ? ", shared" : ""));
                VString s(before);
                VString sharer(s);
                if (!shared)
                    sharer = VString();
                s.FromCString(t);
                EXPECT_EQ(s.ToStdString(), t);
                EXPECT_EQ(s.GetLength(), VIndex(std::strlen(t)));
                // A shorter text needs its own closing zero: n42 over the 34-unit text must end at
                // index 3, not where the old one did.
                EXPECT_EQ(s.GetCPointer()[s.GetLength()], 0);
                EXPECT_EQ(sharer.ToStdString(), shared ? before : "");
            }
        }
    }
    // A borrowed room takes a text that fits in place, and is left for the
    // heap by one that does not.
    UniChar room[8] = {'a', 'b', 'c', 0};
    VString s;
    // The room holds 3 units of text and has a capacity of 7, which leaves the eighth unit for the
    // closing zero.
    s.SetBorrowedBuffer(room, 3, 7);
    s.FromCString("wxyz");
    // Reading the array itself shows that the text went into the borrowed room and not into new
    // storage.
    EXPECT_EQ(room[0], 'w');
    EXPECT_EQ(room[4], 0);
    EXPECT_EQ(s.ToStdString(), "wxyz");
    EXPECT_TRUE(s.GetFlags() & VString::kFlagBorrowedBuffer);
    s.FromCString("longer than seven");
    EXPECT_EQ(s.ToStdString(), "longer than seven");
    EXPECT_FALSE(s.GetFlags() & VString::kFlagBorrowedBuffer);
}

TEST(VString, MadeFromCTextHoldsWhatFillingFromItGives)
{
    // Around the inline room's size (11 units), with a multi-byte or
    // invalid character at the start, in the middle and just past the room.
    const char* const texts[] = {"",
                                 "a",
                                 "0123456789",
                                 "0123456789a",
                                 "0123456789ab",
                                 "a text much longer than the inline room",
                                 "\xc3\xa9t\xc3\xa9",
                                 "caf\xc3\xa9",
                                 "0123456789a\xc3\xa9",
                                 "\xe2\x82\xac and more than the room holds",
                                 "bad \xff byte"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        VString filled;
        filled.FromCString(t);
        const VString made(t);
        // An assertion that stops the test, because the comparison below reads this many units
        // from both strings.
        ASSERT_EQ(made.GetLength(), filled.GetLength());
        // The extra unit takes in the closing zero, so a wrong terminator fails the comparison
        // too.
        EXPECT_EQ(
            std::u16string(reinterpret_cast<const char16_t*>(made.GetCPointer()), size_t(made.GetLength()) + 1),
            std::u16string(reinterpret_cast<const char16_t*>(filled.GetCPointer()), size_t(filled.GetLength()) + 1));
        EXPECT_EQ(made.UsesInlineBuffer(), filled.UsesInlineBuffer());
    }
    EXPECT_EQ(VString("0123456789a").GetLength(), 11);
    // The length counts UTF-16 units, not bytes: these five bytes hold four characters.
    EXPECT_EQ(VString("caf\xc3\xa9").GetLength(), 4);
    EXPECT_TRUE(VString(static_cast<const char*>(nullptr)).IsEmpty());
}

TEST(VString, BorrowedBufferIsWrittenInPlaceAndNeverFreed)
{
    // The array outlives the block that holds the string, so it can still be read once the string
    // is gone.
    UniChar room[8] = {'a', 'b', 'c', 0};
    {
        VString s;
        s.SetBorrowedBuffer(room, 3, 7);
        EXPECT_TRUE(s.GetFlags() & VString::kFlagBorrowedBuffer);
        VString copy(s);   // a copy gets its own storage
        EXPECT_NE(copy.GetCPointer(), s.GetCPointer());
        s.AppendUniChar('d');
        EXPECT_EQ(room[3], 'd');
        EXPECT_EQ(copy.ToStdString(), "abc");
        s.AppendCString("efghijklmnop");   // beyond the borrowed room: moves out
        EXPECT_FALSE(s.GetFlags() & VString::kFlagBorrowedBuffer);
        EXPECT_EQ(s.ToStdString(), "abcdefghijklmnop");
    }
    EXPECT_EQ(room[0], 'a');   // still ours, not freed (ASan would tell)
}

TEST(VString, EditsAreSafeWhenTheSourceIsTheStringItself)
{
    VString s("abcdefghijklmnopqrstuvwxyz");
    // Source and target are the same buffer, and growing to 52 units may replace it, so the old
    // text must stay readable until it is copied.
    s.AppendString(s);
    EXPECT_EQ(s.GetLength(), 52);
    EXPECT_EQ(s.ToStdString(), "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    VString t("xy");
    // The insertion splits the very text being inserted: x, then xy, then y.
    t.Insert(t, 2);
    EXPECT_EQ(t.ToStdString(), "xxyy");
    // The pointer aims into the string: from xxyy it takes the two units at index 1, x and y.
    t.AppendUniChars(t.GetCPointer() + 1, 2);
    EXPECT_EQ(t.ToStdString(), "xxyyxy");
    // Three units from position 2 of xxyyxy are x, y and y, and they overwrite their own source.
    t.GetSubString(2, 3, t);
    EXPECT_EQ(t.ToStdString(), "xyy");
}

TEST(VString, EditingClampsPositions)
{
    struct Case {
        const char* text;
        VIndex pos, count;
        const char* afterRemove;
    };
    const Case cases[] = {
        {"abcdef", 2, 2, "adef"}, {"abcdef", 5, 10, "abcd"}, {"abcdef", 0, 2, "abcdef"},
        {"abcdef", 7, 1, "abcdef"}, {"abcdef", 1, -3, "abcdef"}, {"", 1, 1, ""},
    };
    // Positions start at 1. From 5 a count of 10 finds only e and f to remove; position 0, a
    // position past the end and a negative count change nothing.
    for (const auto& c : cases) {
        VString s(c.text);
        s.Remove(c.pos, c.count);
        EXPECT_EQ(s.ToStdString(), c.afterRemove) << c.text << " " << c.pos << " " << c.count;
    }
    VString s("abc");
    // Insert clamps its position where Remove does nothing: 100 becomes the end, and -5 below
    // becomes the start.
    s.Insert(VString("XY"), 100);
    EXPECT_EQ(s.ToStdString(), "abcXY");
    s.Insert(UniChar('-'), -5);
    EXPECT_EQ(s.ToStdString(), "-abcXY");
    // The three units from position 2, a to c, give way to two, so the text gets one unit shorter.
    s.Replace(VString("__"), 2, 3);
    EXPECT_EQ(s.ToStdString(), "-__XY");
    s.Truncate(2);
    EXPECT_EQ(s.ToStdString(), "-_");
    // Reading outside the range from 1 to the length gives 0, here on both sides of a text of
    // length 2.
    EXPECT_EQ(s.GetUniChar(0), 0);
    EXPECT_EQ(s.GetUniChar(3), 0);
}

TEST(VString, ManyAppendsGrowTheBuffer)
{
    VString s;
    for (int i = 0; i < 10000; ++i)
        s.AppendUniChar(UniChar('a' + i % 26));
    EXPECT_EQ(s.GetLength(), 10000);
    // The letters repeat every 26 units, so position 27, which is index 26, holds an a again.
    EXPECT_EQ(s.GetUniChar(27), 'a');
    EXPECT_EQ(s.GetCPointer()[10000], 0);
}

TEST(VString, SubStringsAndTrim)
{
    std::vector<VString> parts;
    // With true the empty pieces are kept: a, an empty one, b, and another empty one after the
    // final separator.
    VString("a;;b;").GetSubStrings(';', parts, true);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1].ToStdString(), "");
    EXPECT_EQ(parts[2].ToStdString(), "b");
    // The vector still held four pieces, so a size of 2 also shows that the call replaces its
    // content.
    VString("a;;b;").GetSubStrings(';', parts, false);
    ASSERT_EQ(parts.size(), 2u);

    // Tab, newline and the no-break space U+00A0 count as spaces too.
    VString t(u" \t text \u00A0\n");
    t.TrimeSpaces();
    EXPECT_EQ(t.ToStdString(), "text");
    VString blank("   ");
    blank.TrimeSpaces();
    EXPECT_TRUE(blank.IsEmpty());
}

TEST(VString, NumberTexts)
{
    struct Case {
        const char* text;
        int64_t long8;
        int32_t long4;
        double real;
    };
    // Reading skips leading blanks and stops at the first character that does not belong, so
    // 3.5e2x is 3 as an integer and 350 as a real. Each width clamps to its own range: 99999999999
    // fits in 64 bits but gives INT32_MAX in 32.
    const Case cases[] = {
        {"42", 42, 42, 42.0},
        {"   -17abc", -17, -17, -17.0},
        {"+8", 8, 8, 8.0},
        {"12.75", 12, 12, 12.75},
        {"  3.5e2x", 3, 3, 350.0},
        {"", 0, 0, 0.0},
        {"abc", 0, 0, 0.0},
        {"99999999999", 99999999999LL, INT32_MAX, 99999999999.0},
        {"-99999999999", -99999999999LL, INT32_MIN, -99999999999.0},
        {"99999999999999999999999", INT64_MAX, INT32_MAX, 1e23},
        {"-9223372036854775808", INT64_MIN, INT32_MIN, -9223372036854775808.0},
    };
    for (const auto& c : cases) {
        VString s(c.text);
        EXPECT_EQ(s.GetLong8(), c.long8) << c.text;
        EXPECT_EQ(s.GetLong(), c.long4) << c.text;
        EXPECT_DOUBLE_EQ(s.GetReal(), c.real) << c.text;
    }
    // Reals are not clamped to the largest double: overflow gives infinity, and a value too small
    // gives zero.
    EXPECT_TRUE(std::isinf(VString("1e999").GetReal()));
    EXPECT_EQ(VString("1e-999").GetReal(), 0.0);
}

TEST(VString, RealsWriteTheShortestRoundTripForm)
{
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"}, {2.0, "2"}, {1e300, "1e+300"}, {-0.25, "-0.25"}, {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"}, {123456789012.0, "123456789012"},
    };
    // The text must be short and still read back as the same double. 0.1 + 0.2 needs all 17
    // digits, because 0.3 reads back as a different double.
    for (auto [value, text] : cases) {
        VString s;
        s.FromReal(value);
        EXPECT_EQ(s.ToStdString(), text);
        EXPECT_EQ(s.GetReal(), value) << text;
    }
    VString s("x=");
    // INT64_MIN has no positive counterpart in 64 bits, so its digits cannot come from simply
    // negating it.
    s.AppendLong(-5).AppendUniChar(' ').AppendLong8(INT64_MIN);
    EXPECT_EQ(s.ToStdString(), "x=-5 -9223372036854775808");
}

TEST(VString, InsensitiveComparisonsIgnoreCaseAndAccents)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool insensitiveEqual;
    };
    // Length cannot decide equality when case is ignored: the sharp s matches SS, so a text of 6
    // units equals one of 7.
    const Case cases[] = {
        {u"Hello", u"hello", true},   {u"\u00E9t\u00E9", u"ETE", true},   {u"caf\u00E9", u"Cafe", true},
        {u"abc", u"abd", false},      {u"abc", u"abcd", false},           {u"", u"", true},
        {u"Stra\u00DFe", u"STRASSE", true}, {u"a b", u"A B", true},
    };
    for (const auto& c : cases) {
        VString a(c.a), b(c.b);
        EXPECT_EQ(a.EqualToString(b, false), c.insensitiveEqual) << ToUTF8(a) << " / " << ToUTF8(b);
        // The operator follows the insensitive comparison, so two strings it calls equal can
        // differ in their units.
        EXPECT_EQ(a == b, c.insensitiveEqual);
        EXPECT_EQ(a.EqualToString(b, true), std::u16string(c.a) == std::u16string(c.b));
        EXPECT_EQ(a.CompareToString(b, false) == CR_EQUAL, c.insensitiveEqual);
    }
    // By unit value the small a, 97, would come after the capital B, 66; the order here is
    // alphabetical.
    EXPECT_EQ(VString("apple").CompareToString(VString("Banana")), CR_SMALLER);
    EXPECT_EQ(VString("b").CompareToString(VString("A")), CR_BIGGER);
    // The exact mode tells the two apart but does not order by unit value either: a comes before A
    // although 97 is above 65.
    EXPECT_EQ(VString("a").CompareToString(VString("A"), true), CR_SMALLER);
    EXPECT_NE(VString("a").CompareToString(VString("A"), true), CR_EQUAL);
    // The hash is exact: equal texts only.
    EXPECT_EQ(VString("Key").GetHashValue(), VString("Key").GetHashValue());
    // Key and key are equal to the operator yet hash differently, so a table using this hash needs
    // the exact comparison for its keys.
    EXPECT_NE(VString("Key").GetHashValue(), VString("key").GetHashValue());
    EXPECT_TRUE(VString("abc") == reinterpret_cast<const UniChar*>(u"ABC"));
}

TEST(VString, FindAndPrefixes)
{
    VString s(u"Le caf\u00E9 est chaud, le CAFE aussi");
    // Results count from 1, and 0 means not found. The accent is ignored, so the match is at 4; a
    // search from 5 reaches CAFE at 23.
    EXPECT_EQ(s.Find(VString("cafe")), 4);
    EXPECT_EQ(s.Find(VString("cafe"), 5), 23);
    // In exact mode neither the accented word nor the capitals match.
    EXPECT_EQ(s.Find(VString("cafe"), 1, true), 0);
    EXPECT_EQ(s.Find(VString("CAFE"), 1, true), 23);
    EXPECT_EQ(s.Find(VString("LE"), 2), 20);
    // The empty text is found where the search starts; in an empty text, nowhere.
    EXPECT_EQ(s.Find(VString("")), 1);
    EXPECT_EQ(s.Find(VString(""), 5, true), 5);
    EXPECT_EQ(VString().Find(VString("")), 0);
    EXPECT_EQ(s.Find(VString("x"), 100), 0);
    EXPECT_EQ(s.FindUniChar(','), 18);
    EXPECT_EQ(s.FindLast('a'), 28);
    EXPECT_TRUE(s.BeginsWith(VString("LE C")));
    EXPECT_FALSE(s.BeginsWith(VString("LE C"), true));
    EXPECT_TRUE(s.EndsWith(VString("AUSSI")));
    // A suffix longer than the text must answer false; lining it up with the end would put its
    // start before the text.
    EXPECT_FALSE(s.EndsWith(VString("a long suffix longer than the text itself, really")));

    VString e(u"\u00C9t\u00E9 \u00E9t\u00E9 ete");
    e.ExchangeAll(VString("ete"), VString("x"), false);
    EXPECT_EQ(e.ToStdString(), "x x x");
    VString f("aXbXc");
    f.ExchangeAll(VString("x"), VString("--"), true);
    EXPECT_EQ(f.ToStdString(), "aXbXc");
    // The replacement contains the pattern, so the search has to go on after the inserted text;
    // looking inside it would never end.
    f.ExchangeAll(VString("X"), VString("XX"), true);
    EXPECT_EQ(f.ToStdString(), "aXXbXXc");
    f.ExchangeAll('X', '.');
    EXPECT_EQ(f.ToStdString(), "a..b..c");
}

TEST(VString, CaseMapping)
{
    VString s(u"Stra\u00DFe \u00E9t\u00E9");
    VString copy(s);
    // Upper case can lengthen a text: the sharp s becomes SS, so 10 units grow to 11.
    s.ToUpperCase();
    EXPECT_EQ(s.ToU16String(), u"STRASSE \u00C9T\u00C9");
    // Lower case does not undo that: SS becomes ss, not a sharp s.
    s.ToLowerCase();
    EXPECT_EQ(s.ToU16String(), u"strasse \u00E9t\u00E9");
    EXPECT_EQ(copy.ToU16String(), u"Stra\u00DFe \u00E9t\u00E9");
}

TEST(VString, CarriageReturns)
{
    const std::tuple<ECarriageReturnMode, const char*> cases[] = {
        {eCRM_NONE, "a\rb\nc\r\nd"}, {eCRM_NATIVE, "a\nb\nc\nd"}, {eCRM_LF, "a\nb\nc\nd"},
        {eCRM_CR, "a\rb\rc\rd"},     {eCRM_CRLF, "a\r\nb\r\nc\r\nd"},
    };
    // The source mixes all three line ends. CR followed by LF counts as one end, so it becomes a
    // single LF or CR, not two. The native form is expected to be LF.
    for (auto [mode, expected] : cases) {
        VString s("a\rb\nc\r\nd");
        s.ConvertCarriageReturns(mode);
        EXPECT_EQ(s.ToStdString(), expected) << int(mode);
    }
}

TEST(VString, CharacterSetsRoundTrip)
{
    VString text(u"Caf\u00E9 \u00E0 l'\u0153il \u2014 fin");   // in Mac Roman and Windows-1252
    for (CharSet set : {VTC_UTF_8, VTC_UTF_16, VTC_UTF_16_BigEndian, VTC_UTF_16_SmallEndian, VTC_UTF_32,
                        VTC_MacOSAnsi, VTC_Win32Ansi}) {
        std::string bytes;
        ASSERT_TRUE(text.ToBlock(bytes, set)) << int(set);
        VString back;
        ASSERT_TRUE(back.FromBlock(bytes.data(), bytes.size(), set)) << int(set);
        // The raw comparison is needed here: the insensitive one would let a lost accent pass.
        EXPECT_TRUE(back.EqualToStringRaw(text)) << int(set) << " " << ToUTF8(back);
    }
    std::string mac;
    ASSERT_TRUE(VString(u"\u00E9\u00C4\u2020").ToBlock(mac, VTC_MacOSAnsi));
    EXPECT_EQ(mac, "\x8E\x80\xA0");
    std::string be;
    // The last argument asks for a closing zero, which is a whole 16-bit unit: 00 41 for the
    // letter, then 00 00.
    ASSERT_TRUE(VString("A").ToBlock(be, VTC_UTF_16_BigEndian, true));
    EXPECT_EQ(be, std::string("\0A\0\0", 4));
    std::string latin2;
    ASSERT_TRUE(VString(u"\u0141\u00F3d\u017A").ToBlock(latin2, VTC_ISO_8859_2));
    // The literal is split because d is a hexadecimal digit and would be read into the escape
    // before it.
    EXPECT_EQ(latin2, "\xA3\xF3" "d\xBC");
    VString sjis;
    // Each pair of bytes makes one character, so four bytes give two units.
    ASSERT_TRUE(sjis.FromBlock("\x93\xFA\x96\x7B", 4, VTC_ShiftJIS));
    EXPECT_EQ(sjis.ToU16String(), u"\u65E5\u672C");
    // Unknown set: refused, string emptied.
    VString s("keep");
    EXPECT_FALSE(s.FromBlock("abc", 3, CharSet(999)));
    EXPECT_TRUE(s.IsEmpty());
    std::string out = "x";
    EXPECT_FALSE(VString("a").ToBlock(out, VTC_UNKNOWN));
    // Malformed UTF-8 gives replacement characters, never a read past the end.
    VString bad("\xC3", 1, VTC_UTF_8);
    EXPECT_EQ(bad.ToU16String(), u"\uFFFD");
    // Odd UTF-16 byte counts drop the last byte.
    VString odd("A\0B", 3, VTC_UTF_16);
    EXPECT_EQ(odd.ToU16String(), u"A");
}

TEST(VTextConverters, NamesAndByteOrderMarks)
{
    // Aliases lead to the same set as the full name, while an unknown or empty name gives
    // VTC_UNKNOWN and not a default set.
    const std::pair<const char*, CharSet> names[] = {
        {"UTF-8", VTC_UTF_8},           {"utf8", VTC_UTF_8},
        {"ISO-8859-1", VTC_ISO_8859_1}, {"latin1", VTC_ISO_8859_1},
        {"macintosh", VTC_MacOSAnsi},   {"windows-1252", VTC_Win32Ansi},
        {"Shift_JIS", VTC_ShiftJIS},    {"UTF-16BE", VTC_UTF_16_BigEndian},
        {"UTF-16", VTC_UTF_16},         {"us-ascii", VTC_US_ASCII},
        {"no such set", VTC_UNKNOWN},   {"", VTC_UNKNOWN},
        {"IBM437", VTC_IBM437},         {"cp437", VTC_IBM437},
        {"UTF-7", VTC_UTF_7},
    };
    for (auto [name, set] : names)
        EXPECT_EQ(VTextConverters::GetCharSetFromName(name), set) << name;
    CharSet set = VTC_UNKNOWN;
    // The result is the number of bytes the mark takes, so the text after it starts at index 3.
    EXPECT_EQ(VTextConverters::ParseBOM("\xEF\xBB\xBFx", 4, set), 3u);
    EXPECT_EQ(set, VTC_UTF_8);
    EXPECT_EQ(VTextConverters::ParseBOM("\xFE\xFF", 2, set), 2u);
    EXPECT_EQ(set, VTC_UTF_16_BigEndian);
    // Two bytes of the three-byte UTF-8 mark are not a mark, so there is nothing to skip.
    EXPECT_EQ(VTextConverters::ParseBOM("\xEF\xBB", 2, set), 0u);
}

TEST(VString, MemoryForm)
{
    VString s(u"h\u00E9llo");
    // A four-byte length comes first, then two bytes a unit: 14 bytes for five units.
    ASSERT_EQ(s.GetSpace(), 4u + 5 * 2);
    std::vector<uint8_t> bytes(s.GetSpace() + 1, 0xEE);
    void* end = s.WriteToPtr(bytes.data() + 1);   // unaligned on purpose
    // The returned pointer is one past the last byte written, where a next value could follow.
    EXPECT_EQ(end, bytes.data() + bytes.size());
    int32_t length = 0;
    std::memcpy(&length, bytes.data() + 1, 4);
    EXPECT_EQ(length, 5);

    VString back("old");
    EXPECT_EQ(back.LoadFromPtr(bytes.data() + 1, false, bytes.size() - 1), bytes.data() + bytes.size());
    EXPECT_TRUE(back.EqualToStringRaw(s));
    // A limit of 0 does not refuse the value here: the size still comes back from the stored
    // length.
    EXPECT_EQ(VString_GetInfo()->GetSizeOfValueDataPtr(bytes.data() + 1, 0), s.GetSpace());
    EXPECT_EQ(s.GetValueInfo(), VString_GetInfo());
    EXPECT_EQ(s.GetValueKind(), VK_STRING);

    // Byte swapping twice restores the bytes.
    std::vector<uint8_t> swapped(bytes.begin() + 1, bytes.end());
    // The last argument differs between the two swaps: true while the bytes are in the machine's
    // order, false on the way back.
    VString_GetInfo()->ByteSwapPtr(swapped.data(), swapped.size(), true);
    // On a little-endian machine the length is stored as 05 00 00 00, so swapping moves the 5 to
    // the fourth byte.
    EXPECT_EQ(swapped[3], 5);
    VString_GetInfo()->ByteSwapPtr(swapped.data(), swapped.size(), false);
    EXPECT_TRUE(std::equal(swapped.begin(), swapped.end(), bytes.begin() + 1));

    // Five bytes would hold the length but not the ten bytes of units after it.
    EXPECT_EQ(s.WriteToPtr(bytes.data(), false, 5), nullptr);   // no room
}

TEST(VString, MemoryFormRefusesBytesThatDoNotFit)
{
    struct Case {
        int32_t length;
        VSize max;
    };
    // Lengths that claim more than inMax allows, negative ones, or no room for the length.
    const Case cases[] = {{10, 8}, {-1, 100}, {0x7FFFFFFF, 64}, {2, 3}};
    // A length of 10 needs 4 + 20 = 24 bytes against a limit of 8, and a limit of 3 cannot even
    // hold the length. The array has only 8 bytes, so acting on a wrong length would read outside
    // it.
    for (const auto& c : cases) {
        uint8_t bytes[8] = {};
        std::memcpy(bytes, &c.length, 4);
        VString s("previous");
        // Clearing before each case keeps an error from one out of the next; the call after the
        // loop keeps it out of later tests.
        VErrorContext::Current().Clear();
        EXPECT_EQ(s.LoadFromPtr(bytes, false, c.max), nullptr) << c.length;
        EXPECT_TRUE(s.IsEmpty());
        EXPECT_EQ(VString_GetInfo()->GetSizeOfValueDataPtr(bytes, c.max), 0u);
    }
    VErrorContext::Current().Clear();
}

TEST(VString, StreamForm)
{
    VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    VString s(u"stream \u00E9");
    ASSERT_EQ(s.WriteToStream(&stream), VE_OK);
    // Writing is closed before reading opens, so the second string reads what the first one
    // stored.
    ASSERT_EQ(stream.CloseWriting(), VE_OK);
    ASSERT_EQ(stream.OpenReading(), VE_OK);
    VString back;
    ASSERT_EQ(back.ReadFromStream(&stream), VE_OK);
    EXPECT_TRUE(back.EqualToStringRaw(s));
}

TEST(VString, ValueConversions)
{
    VString s("  12");
    EXPECT_EQ(s.GetLong(), 12);
    EXPECT_TRUE(s.GetBoolean());
    s.FromLong8(-3);
    EXPECT_EQ(s.ToStdString(), "-3");
    s.FromBoolean(true);
    EXPECT_EQ(s.ToStdString(), "1");
    std::unique_ptr<VValueSingle> clone(s.Clone());
    EXPECT_EQ(clone->CompareToSameKind(s), CR_EQUAL);
    // The new value is known only by its base type. The cast below is valid because the string's
    // own info object made it.
    std::unique_ptr<VValueSingle> fresh(VString_GetInfo()->Generate());
    fresh->FromValue(s);
    EXPECT_EQ(static_cast<VString&>(*fresh).ToStdString(), "1");
}

TEST(VIntlMgr, LocaleFromLANG)
{
    // The encoding after the point and the variant after @ are dropped. The C locale, null and a
    // text that is no locale name fall back to en_US.
    EXPECT_EQ(VIntlMgr::LocaleFromLANG("fr_FR.UTF-8"), "fr_FR");
    EXPECT_EQ(VIntlMgr::LocaleFromLANG("C.UTF-8"), "en_US");
    EXPECT_EQ(VIntlMgr::LocaleFromLANG(nullptr), "en_US");
    EXPECT_EQ(VIntlMgr::LocaleFromLANG("de_DE@euro"), "de_DE");
    EXPECT_EQ(VIntlMgr::LocaleFromLANG("../x"), "en_US");
    ASSERT_NE(VIntlMgr::GetDefaultMgr(), nullptr);
}

TEST(VIntlMgr, DialectsAndTheirLanguageCodes)
{
    struct Case {
        const char* code;
        int32_t dialect;    // 0: no dialect
        const char* back;   // the code written back with "-"
    } cases[] = {
        {"fr", 1036, "fr-FR"},
        {"fr-CA", 3084, "fr-CA"},
        {"en-GB", 2057, "en-GB"},
        {"EN-us", 1033, "en-US"},
        {"ja", 1041, "ja-JP"},
        {"zh-CN", 2052, "zh-CN"},
        {"es", 3082, "es-ES"},
        {"de-CH", 2055, "de-CH"},
        {"", 0, ""},
        {"xx", 0, ""},
        {"xx-YY", 0, ""},
        {"fr-CA!", 0, ""},
        {"12345", 0, ""},
    };
    // A bare language takes its primary dialect, so fr gives 1036 and is written back as fr-FR.
    // Case is ignored on the way in and normalised on the way back; one stray character, as in
    // fr-CA!, spoils the code.
    for (const Case& c : cases) {
        // No case expects -7, so finding it afterwards shows that a failed lookup left the output
        // alone.
        int32_t dialect = -7;
        EXPECT_EQ(VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(VString(c.code), dialect), c.dialect != 0)
            << c.code;
        EXPECT_EQ(dialect, c.dialect != 0 ? c.dialect : -7) << c.code;
        if (c.dialect == 0)
            continue;
        VString back;
        EXPECT_TRUE(VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(c.dialect, back)) << c.code;
        EXPECT_EQ(back.ToStdString(), c.back);
    }
    VString code("x");
    EXPECT_TRUE(VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(3084, code, '_'));
    EXPECT_EQ(code.ToStdString(), "fr_CA");
    EXPECT_FALSE(VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(-2, code));
    // This direction empties its output on failure, unlike the lookup above, which leaves it as it
    // was.
    EXPECT_TRUE(code.IsEmpty());
    EXPECT_FALSE(VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(0x7F000, code));
    // Bare languages go through the one table of primary dialects.
    EXPECT_EQ(VIntlMgr::GetPrimaryDialectOfLanguage("nb_NO"), 1044);
    // The two directions are not exact inverses: nb leads to 1044, but 1044 leads back to no.
    EXPECT_STREQ(VIntlMgr::GetLanguageOfPrimaryDialect(1044), "no");
    // 3084 is a regional dialect, not the primary one of its language, so it has no entry.
    EXPECT_EQ(VIntlMgr::GetLanguageOfPrimaryDialect(3084), nullptr);
}

TEST(VIntlMgr, RightToLeftDialectsAreKnownByTheirLanguage)
{
    // The low ten bits of a dialect code give the language: 1025 is 1024 + 1 and 3073 is 3072 + 1,
    // so both are language 1, Arabic.
    for (int32_t dialect : {1025, 3073, 1037, 1065, 1056})   // Arabic twice, Hebrew, Persian, Urdu
        EXPECT_TRUE(VIntlMgr::IsRightToLeftDialect(dialect)) << dialect;
    for (int32_t dialect : {1033, 1036, 3084, 1041, 0, -2})
        EXPECT_FALSE(VIntlMgr::IsRightToLeftDialect(dialect)) << dialect;
}

TEST(VIntlMgr, LocaleRulesApplyToTheCurrentManager)
{
    VIntlMgr* before = VIntlMgr::GetDefaultMgr();
    // The extra share keeps the earlier manager alive while another one is the default.
    before->Retain();
    VIntlMgr* turkish = VIntlMgr::Create("tr_TR");
    ASSERT_NE(turkish, nullptr);
    VIntlMgr::SetDefaultMgr(turkish);
    VString s("i");
    s.ToUpperCase();
    // Turkish turns i into a capital with a dot, which shows that case mapping follows the default
    // manager set at that moment.
    EXPECT_EQ(s.ToU16String(), u"\u0130");
    turkish->Release();
    // The earlier manager goes back before its extra share is given up; in the other order it
    // might already be gone.
    VIntlMgr::SetDefaultMgr(before);
    before->Release();
    // The same conversion now gives the plain capital, so the Turkish rules do not leak into later
    // tests.
    VString t("i");
    t.ToUpperCase();
    EXPECT_EQ(t.ToStdString(), "I");
}

}  // namespace
}  // namespace ovak
