// The string class suite: sharing of the character buffer, equality and
// order (with the footnote marker at the ends), prefixes, suffixes, search
// and replacement, "@" patterns, sub-strings, placeholder formatting,
// splitting and white-space removal. Every check is fatal to its case.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValue.h"

namespace ovak {

namespace {

// One UTF-16 unit that the checks below expect to count for nothing when it stands at either end
// of a text, whether case counts or not.
constexpr UniChar kMarker = 0x0602;

// The result is one character longer than inText but must still compare equal to it: "a" with the
// marker equals "a".
VString WithMarkerAfter(const char* inText)
{
    VString s(inText);
    s.AppendUniChar(kMarker);
    return s;
}

// The marker is set as the whole text first and the rest is appended after it, which puts it at
// the front.
VString WithMarkerBefore(const char* inText)
{
    VString s;
    s.FromUniChar(kMarker);
    s.AppendCString(inText);
    return s;
}

}   // namespace

// Each test gets its own fixture object and its own strings, so a test may change them in place,
// as test_SubString11 does.
class VString_test : public testing::Test {
protected:
    void SetUp() override
    {
        // The bag is reference-counted and is given back with Release, while the strings below are
        // plain heap objects that are deleted. One value is full of curly brackets and one is
        // empty, for the formatting cases that need them.
        bag = new VValueBag;
        (void)bag->SetString(VValueBag::StKey("key1"), VString("value1"));
        (void)bag->SetString(VValueBag::StKey("key2"), VString("value2"));
        (void)bag->SetString(VValueBag::StKey("key3"), VString("value3"));
        (void)bag->SetString(VValueBag::StKey("keyValueWithCurlyBracket"), VString("{valueWith{Curly{Brackets}{{"));
        (void)bag->SetString(VValueBag::StKey("keyEmptyValue"), VString());
        oneCharacterString = new VString("a");
        twoCharacterString = new VString("op");
        threeCharacterString = new VString("xyz");
        mediumSizedString = new VString("mediumSizedString");
        // A filler text of 768 characters.
        largeStringWithWhiteSpaces = new VString(
            "Lorem ipsum dolor sit amet, consectetuer adipiscing elit. Sed non risus. Suspendisse lectus tortor, "
            "dignissim sit amet, adipiscing nec, ultricies sed, dolor. Cras elementum ultrices diam. Maecenas lig"
            "ula massa, varius a, semper congue, euismod non, mi. Proin porttitor, orci nec nonummy molestie, eni"
            "m est eleifend mi, non fermentum diam nisl sit amet erat. Duis semper. Duis arcu massa, scelerisque "
            "vitae, consequat in, pretium a, enim. Pellentesque congue. Ut in risus volutpat libero pharetra temp"
            "or. Cras vestibulum bibendum augue. Praesent egestas leo in pede. Praesent blandit odio eu enim. Pel"
            "lentesque sed dui ut augue blandit sodales. Vestibulum ante ipsum primis in faucibus orci luctus et "
            "ultrices posuere cubilia Curae; Nam nec mauris, malesuada in, neque.");
    }

    // Also runs when a fatal check has ended the test body early, so nothing allocated in SetUp
    // depends on the test reaching its end.
    void TearDown() override
    {
        // A method call needs a real object, hence the test for null; delete accepts a null
        // pointer, so the strings need none.
        if (bag != nullptr)
            bag->Release();
        delete oneCharacterString;
        delete twoCharacterString;
        delete threeCharacterString;
        delete mediumSizedString;
        delete largeStringWithWhiteSpaces;
    }

    VValueBag* bag = nullptr;
    VString* oneCharacterString = nullptr;
    VString* twoCharacterString = nullptr;
    VString* threeCharacterString = nullptr;
    VString* mediumSizedString = nullptr;
    VString* largeStringWithWhiteSpaces = nullptr;
};

TEST_F(VString_test, test_VStringRefCounting)
{
    VString a("coucou me revoilou!");
    VString b(a);
    ASSERT_TRUE(a.EqualToString(b, true));
    // Clearing the copy must leave the original alone, even when both used the same characters
    // until now.
    b.Clear();
    ASSERT_TRUE(b.IsEmpty() && a.EqualToString(VString("coucou me revoilou!"), true));
    b.FromString(a);
    ASSERT_TRUE(a.EqualToString(b, true));
    auto* c = new VString;
    c->FromString(a);
    ASSERT_TRUE(a.EqualToString(*c, true));
    // Compares addresses, not text: after FromString the strings must point at the very same
    // characters. Two equal but separate buffers would pass EqualToString and fail here.
    ASSERT_TRUE(a.GetCPointer() == b.GetCPointer());
    ASSERT_TRUE(a.GetCPointer() == c->GetCPointer());
    // Deleting one of three sharers may only give up its share. The comparison that follows would
    // read freed memory if the buffer went with it.
    delete c;
    ASSERT_TRUE(a.EqualToString(b, true));
}

TEST_F(VString_test, test_VStringEqualString)
{
    VString a("coucou");
    ASSERT_TRUE(a.EqualToUSASCIICString("coucou"));
    // One character more and one less: a common beginning of five or six characters is not enough,
    // the lengths must agree as well.
    ASSERT_FALSE(a.EqualToUSASCIICString("coucoua"));
    ASSERT_FALSE(a.EqualToUSASCIICString("couco"));
    ASSERT_FALSE(a.EqualToUSASCIICString("couCou"));
    // The last letter is outside ASCII and takes two bytes, so the literal has seven bytes against
    // the six characters of the text.
    ASSERT_FALSE(a.EqualToUSASCIICString("couco\xC3\xB9"));
    ASSERT_FALSE(a.EqualToUSASCIICString("c"));
    ASSERT_FALSE(a.EqualToUSASCIICString(""));
    VString b;
    // A default-constructed string equals the empty literal and nothing longer.
    ASSERT_FALSE(b.EqualToUSASCIICString("coucou"));
    ASSERT_TRUE(b.EqualToUSASCIICString(""));

    a.FromCString("a");
    ASSERT_TRUE(a.EqualToString(VString("a"), true));
    ASSERT_FALSE(a.EqualToString(VString(""), true));
    ASSERT_FALSE(a.EqualToString(VString("aa"), true));
    // The second argument decides whether case counts: with true "a" and "A" differ, with false
    // they are equal. It doesn't loosen anything else, as "aa" and the empty text are refused both
    // ways.
    ASSERT_FALSE(a.EqualToString(VString("A"), true));
    ASSERT_TRUE(a.EqualToString(VString("A"), false));
    ASSERT_FALSE(a.EqualToString(VString("b"), false));
    ASSERT_FALSE(a.EqualToString(VString("aa"), false));
    ASSERT_FALSE(a.EqualToString(VString(""), false));
    // A trailing or leading marker must not make the text differ, even in the strict mode that
    // tells "a" from "A".
    a = WithMarkerAfter("a");
    ASSERT_TRUE(a.EqualToString(VString("a"), true));
    ASSERT_TRUE(a.EqualToString(VString("a"), false));
    a = WithMarkerBefore("a");
    ASSERT_TRUE(a.EqualToString(VString("a"), true));
    ASSERT_TRUE(a.EqualToString(VString("a"), false));
}

TEST_F(VString_test, test_VStringCompareString)
{
    VString a("b");
    ASSERT_EQ(CR_EQUAL, a.CompareToString(VString("b"), true));
    // The result describes the string the method is called on: "b" compared to "a" is bigger, "b"
    // compared to "c" is smaller.
    ASSERT_EQ(CR_BIGGER, a.CompareToString(VString("a"), true));
    ASSERT_EQ(CR_SMALLER, a.CompareToString(VString("c"), true));
    ASSERT_EQ(CR_EQUAL, a.CompareToString(VString("b"), false));
    ASSERT_EQ(CR_BIGGER, a.CompareToString(VString("a"), false));
    ASSERT_EQ(CR_SMALLER, a.CompareToString(VString("c"), false));
    ASSERT_EQ(CR_EQUAL, a.CompareToString(VString("B"), false));
    // With case counted, the check asks only that "b" and "B" differ. Which of them comes first is
    // left open.
    ASSERT_NE(CR_EQUAL, a.CompareToString(VString("B"), true));
    ASSERT_EQ(CR_BIGGER, a.CompareToString(VString("A"), false));
    ASSERT_EQ(CR_SMALLER, a.CompareToString(VString("C"), false));
    // The empty text sorts before any other text used here, in both modes.
    ASSERT_EQ(CR_BIGGER, a.CompareToString(VString(""), false));
    ASSERT_EQ(CR_BIGGER, a.CompareToString(VString(""), true));
    VString b;
    ASSERT_EQ(CR_EQUAL, b.CompareToString(VString(""), false));
    ASSERT_EQ(CR_EQUAL, b.CompareToString(VString(""), true));
    // Order has to agree with equality: a text that equals "a" despite its marker must also
    // compare as CR_EQUAL.
    a = WithMarkerAfter("a");
    ASSERT_EQ(CR_EQUAL, a.CompareToString(VString("a"), true));
    ASSERT_EQ(CR_EQUAL, a.CompareToString(VString("a"), false));
    a = WithMarkerBefore("a");
    ASSERT_EQ(CR_EQUAL, a.CompareToString(VString("a"), true));
    ASSERT_EQ(CR_EQUAL, a.CompareToString(VString("a"), false));
}

// Covers more than its name says: after the prefixes come suffixes, then search positions, then
// replacement. A failed check ends the case, so the later groups are not run.
TEST_F(VString_test, test_VStringBeginsWithString)
{
    VString z;
    VString a("hello world");
    // Every text begins with the empty text, the empty one included; nothing longer can begin an
    // empty text.
    ASSERT_TRUE(z.BeginsWith(VString(""), true));
    ASSERT_TRUE(z.BeginsWith(VString(""), false));
    ASSERT_FALSE(z.BeginsWith(VString("zooropa"), true));
    ASSERT_FALSE(z.BeginsWith(VString("zooropa"), false));
    ASSERT_TRUE(a.BeginsWith(VString(""), true));
    ASSERT_TRUE(a.BeginsWith(VString(""), false));
    ASSERT_TRUE(a.BeginsWith(VString("h"), true));
    ASSERT_TRUE(a.BeginsWith(VString("h"), false));
    ASSERT_FALSE(a.BeginsWith(VString("H"), true));
    ASSERT_TRUE(a.BeginsWith(VString("H"), false));
    ASSERT_TRUE(a.BeginsWith(VString("hello"), true));
    ASSERT_TRUE(a.BeginsWith(VString("hello"), false));
    ASSERT_FALSE(a.BeginsWith(VString("HELLO"), true));
    ASSERT_TRUE(a.BeginsWith(VString("HELLO"), false));
    ASSERT_TRUE(a.BeginsWith(VString("hello world"), true));
    ASSERT_TRUE(a.BeginsWith(VString("hello world"), false));
    // A prefix longer than the text must be refused, though all eleven characters of the text
    // match its beginning.
    ASSERT_FALSE(a.BeginsWith(VString("hello worlds"), true));
    ASSERT_FALSE(a.BeginsWith(VString("hello worlds"), false));
    // The marker in the searched text is skipped: "hello" followed by it still matches, although
    // the text has a space at that place.
    ASSERT_TRUE(a.BeginsWith(WithMarkerAfter("hello"), false));
    ASSERT_TRUE(a.BeginsWith(WithMarkerBefore("hello"), false));

    // The same rules mirrored for the end of the text, again with empty, too long and marker
    // cases.
    ASSERT_TRUE(z.EndsWith(VString(""), true));
    ASSERT_TRUE(z.EndsWith(VString(""), false));
    ASSERT_FALSE(z.EndsWith(VString("zooropa"), true));
    ASSERT_FALSE(z.EndsWith(VString("zooropa"), false));
    ASSERT_TRUE(a.EndsWith(VString(""), true));
    ASSERT_TRUE(a.EndsWith(VString(""), false));
    ASSERT_TRUE(a.EndsWith(VString("d"), true));
    ASSERT_TRUE(a.EndsWith(VString("d"), false));
    ASSERT_FALSE(a.EndsWith(VString("D"), true));
    ASSERT_TRUE(a.EndsWith(VString("D"), false));
    ASSERT_TRUE(a.EndsWith(VString("world"), true));
    ASSERT_TRUE(a.EndsWith(VString("world"), false));
    ASSERT_FALSE(a.EndsWith(VString("WORLD"), true));
    ASSERT_TRUE(a.EndsWith(VString("WORLD"), false));
    ASSERT_TRUE(a.EndsWith(VString("hello world"), true));
    ASSERT_TRUE(a.EndsWith(VString("hello world"), false));
    ASSERT_FALSE(a.EndsWith(VString("hello worlds"), true));
    ASSERT_FALSE(a.EndsWith(VString("hello worlds"), false));
    ASSERT_TRUE(a.EndsWith(WithMarkerAfter("world"), false));
    ASSERT_TRUE(a.EndsWith(WithMarkerBefore("world"), false));

    // Positions count from 1 and 0 means not found, so an empty search text is found at the start
    // position.
    ASSERT_EQ(1, a.Find(VString(""), 1, true));
    // Without case the exact position of an empty match is not fixed, only that there is one.
    ASSERT_NE(0, a.Find(VString(""), 1, false));
    ASSERT_EQ(1, a.Find(VString("h"), 1, true));
    ASSERT_EQ(1, a.Find(VString("h"), 1, false));
    ASSERT_EQ(0, a.Find(VString("H"), 1, true));
    ASSERT_EQ(1, a.Find(VString("H"), 1, false));
    ASSERT_EQ(1, a.Find(VString("hello"), 1, true));
    ASSERT_EQ(1, a.Find(VString("hello"), 1, false));
    ASSERT_EQ(0, a.Find(VString("HELLO"), 1, true));
    ASSERT_EQ(1, a.Find(VString("HELLO"), 1, false));
    // The text has 11 characters, so its last letter is at 11 and not at 10.
    ASSERT_EQ(11, a.Find(VString("d"), 1, true));
    ASSERT_EQ(11, a.Find(VString("d"), 1, false));
    ASSERT_EQ(0, a.Find(VString("D"), 1, true));
    ASSERT_EQ(11, a.Find(VString("D"), 1, false));
    // Five letters and a space come first, so "world" starts at 7.
    ASSERT_EQ(7, a.Find(VString("world"), 1, true));
    ASSERT_EQ(7, a.Find(VString("world"), 1, false));
    ASSERT_EQ(0, a.Find(VString("WORLD"), 1, true));
    ASSERT_EQ(7, a.Find(VString("WORLD"), 1, false));
    ASSERT_EQ(7, a.Find(WithMarkerAfter("w"), 1, false));
    ASSERT_EQ(7, a.Find(WithMarkerBefore("w"), 1, false));

    VString b("my brothers is more intelligent than my sisters");
    // The order of the two calls matters little to the eye but is traceable: this one leaves "my
    // sister is more intelligent than my sisters", and the next one looks for "sisters", which the
    // new "sister" followed by a space doesn't match.
    b.Exchange(VString("brothers"), VString("sister"), 1, 10, false, nullptr);
    b.Exchange(VString("sisters"), VString("brother"), 1, 10, false, nullptr);
    // Compared without case, hence the capitals in the expected text.
    ASSERT_TRUE(b.EqualToString(VString("my SISTER is more intelligent than my BROTHER"), false));
    // Starts at character 9, which is the "r" of "sister" itself, so the start position is
    // included. The limit of 2 is used up there and in "more", and both letters "r" of "brother"
    // stay.
    b.Exchange(VString("r"), VString("__"), 9, 2, false, nullptr);
    ASSERT_TRUE(b.EqualToString(VString("my siste__ is mo__e intelligent than my brother"), true));
    // The limit is an upper bound: three letters are replaced and 999 is not an error.
    b.Exchange(VString("m"), VString("!"), 1, 999, false, nullptr);
    ASSERT_TRUE(b.EqualToString(VString("!y siste__ is !o__e intelligent than !y brother"), true));
    // Starting at the length means starting on the last character. Only the final "r" goes, the
    // one after the "b" lies before the start. An empty replacement deletes.
    b.Exchange(VString("r"), VString(""), b.GetLength(), 999, false, nullptr);
    ASSERT_TRUE(b.EqualToString(VString("!y siste__ is !o__e intelligent than !y brothe"), true));
    // A match may span the whole text, and the result may be much shorter.
    b.Exchange(VString("!y siste__ is !o__e intelligent than !y brothe"), VString("plop"), 1, 999, false, nullptr);
    ASSERT_TRUE(b.EqualToString(VString("plop"), true));
}

TEST_F(VString_test, test_VStringPattern)
{
    VString a;
    ASSERT_TRUE(a.EqualToString_Like(VString(""), false));
    ASSERT_TRUE(a.EqualToString_Like(VString(""), true));
    // "@" stands for any run of characters, also an empty one, so one or two of them match the
    // empty text.
    ASSERT_TRUE(a.EqualToString_Like(VString("@"), false));
    ASSERT_TRUE(a.EqualToString_Like(VString("@@"), false));
    ASSERT_TRUE(a.EqualToString_Like(VString("@"), true));
    ASSERT_TRUE(a.EqualToString_Like(VString("@@"), true));

    VString b("truc bidule");
    ASSERT_TRUE(b.EqualToString_Like(VString("@"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("truc bidule"), false));
    // The trailing "@" has nothing left to cover and still matches.
    ASSERT_TRUE(b.EqualToString_Like(VString("truc bidule@"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("truc bidulE@"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("T@"), false));
    // A wildcard doesn't excuse a wrong letter before it: "S" has no counterpart at that place.
    ASSERT_FALSE(b.EqualToString_Like(VString("truc bidulS@"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("@truc bidule"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("@truc bidule@"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("@truc @bidule@"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("@TRUC @BIDULE@"), false));
    // Two spaces in the pattern against one in the text: what stands outside "@" must be there
    // exactly, and no wildcard lies between them to help.
    ASSERT_FALSE(b.EqualToString_Like(VString("@TRUC  @BIDULE@"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("@truc@bidule@"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("truc@bidule"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("t@e"), false));
    ASSERT_TRUE(b.EqualToString_Like(VString("T@E"), false));
    // Traced through "truc bidule": "t", then "ru" for the first "@", then "c b", then "idul" for
    // the second, then "e".
    ASSERT_TRUE(b.EqualToString_Like(VString("t@c b@e"), false));

    // The same patterns with case counted: those that differ from the text only in capitals now
    // fail, the others still match.
    ASSERT_TRUE(b.EqualToString_Like(VString("@"), true));
    ASSERT_TRUE(b.EqualToString_Like(VString("truc bidule"), true));
    ASSERT_TRUE(b.EqualToString_Like(VString("truc bidule@"), true));
    ASSERT_FALSE(b.EqualToString_Like(VString("truc bidulE@"), true));
    ASSERT_TRUE(b.EqualToString_Like(VString("t@"), true));
    ASSERT_FALSE(b.EqualToString_Like(VString("truc bidulS@"), true));
    ASSERT_TRUE(b.EqualToString_Like(VString("@truc bidule"), true));
    ASSERT_TRUE(b.EqualToString_Like(VString("@truc bidule@"), true));
    ASSERT_TRUE(b.EqualToString_Like(VString("@truc @bidule@"), true));
    ASSERT_FALSE(b.EqualToString_Like(VString("@TRUC @BIDULE@"), true));
    ASSERT_FALSE(b.EqualToString_Like(VString("@TRUC  @BIDULE@"), true));
    ASSERT_TRUE(b.EqualToString_Like(VString("@truc@bidule@"), true));
    ASSERT_TRUE(b.EqualToString_Like(VString("truc@bidule"), true));
    ASSERT_TRUE(b.EqualToString_Like(VString("t@e"), true));
    ASSERT_FALSE(b.EqualToString_Like(VString("T@E"), true));
    ASSERT_TRUE(b.EqualToString_Like(VString("t@c b@e"), true));

    // A pattern that doesn't match still gets an order. A longer text with the same beginning
    // makes the string smaller, a shorter one makes it bigger.
    ASSERT_EQ(CR_SMALLER, b.CompareToString_Like(VString("truc bidulef"), false));
    ASSERT_EQ(CR_BIGGER, b.CompareToString_Like(VString("truc bidul"), false));
    // The first differing letter decides: "l" comes after "a" here, and before "m" in the next
    // check.
    ASSERT_EQ(CR_BIGGER, b.CompareToString_Like(VString("truc bidua@"), false));
    ASSERT_EQ(CR_SMALLER, b.CompareToString_Like(VString("truc bidum@"), false));
    // The text ends in "e", yet it must be smaller than both the pattern ending in "d" and the one
    // ending in "f", so the letter after an inner "@" doesn't decide the order.
    ASSERT_EQ(CR_SMALLER, b.CompareToString_Like(VString("t@c b@d"), false));
    ASSERT_EQ(CR_SMALLER, b.CompareToString_Like(VString("t@c b@f"), false));
}

TEST_F(VString_test, test_SubString11)
{
    // Each string is cut in place to its first character.
    for (VString* text :
         {oneCharacterString, twoCharacterString, threeCharacterString, mediumSizedString, largeStringWithWhiteSpaces})
        text->GetSubString(1, 1, *text);
    // Start 1 with length 1 is the first character. The source is also the target, so the method
    // must not spoil its own input while it writes. The one-character string has to come through
    // unchanged.
    ASSERT_TRUE(*oneCharacterString == u"a");
    ASSERT_TRUE(*twoCharacterString == u"o");
    ASSERT_TRUE(*threeCharacterString == u"x");
    ASSERT_TRUE(*mediumSizedString == u"m");
    ASSERT_TRUE(*largeStringWithWhiteSpaces == u"L");
}

// Makes one full test per line, so a failing template doesn't keep the others from running. Format
// rewrites the text in place from the fixture's bag, which SetUp fills anew for each case.
#define OVAK_FORMAT_CASE(inCase, inTemplate, inExpected)                                                               \
    TEST_F(VString_test, inCase)                                                                                       \
    {                                                                                                                  \
        VString text(inTemplate);                                                                                      \
        text.Format(bag, true);                                                                                        \
        ASSERT_TRUE(text == inExpected);                                                                               \
    }

// Rules fixed by these cases: a key with no entry in the bag is replaced by nothing, as is one
// with an empty value; "{}", a lone "{" and the doubled "{{key1}}" stay as written; brackets that
// come in with a value are not expanded again.
OVAK_FORMAT_CASE(test_VStringFormatSimple, "Replace one key : {key1}", "Replace one key : value1")
OVAK_FORMAT_CASE(test_VStringFormat3Elements, "{key2} Replace three keys : {key1}, {key3}",
                 "value2 Replace three keys : value1, value3")
OVAK_FORMAT_CASE(test_VStringFormat1CurlyBracketTrap, "One curly bracket trap {: {key1}",
                 "One curly bracket trap {: value1")
OVAK_FORMAT_CASE(test_VStringFormatComplexCurlyBracketsTrap, "{complex {curly brackets trap : }{key1}{",
                 "{complex {curly brackets trap : }value1{")
OVAK_FORMAT_CASE(test_VStringFormatEmptyCurlyBrackets, "two joined curly brackets : {}",
                 "two joined curly brackets : {}")
OVAK_FORMAT_CASE(test_VStringFormatUnknownKeys,
                 "Unknown keys : {unknownKey1}, {unknownKey2}, {key1}, {unknownKey3}, {key2}, {unknownKey4}",
                 "Unknown keys : , , value1, , value2, ")
OVAK_FORMAT_CASE(test_VStringFormatEmptyValue, "Empty valu{keyEmptyValue}e", "Empty value")
OVAK_FORMAT_CASE(test_VStringFormatEscapeCharacters, "Escape characters : {{key1}}", "Escape characters : {{key1}}")
OVAK_FORMAT_CASE(test_VStringFormatValueWithCurlyBrackets, "Value with curly brackets : {keyValueWithCurlyBracket}",
                 "Value with curly brackets : {valueWith{Curly{Brackets}{{")

#undef OVAK_FORMAT_CASE

TEST_F(VString_test, test_VStringSplitSimple)
{
    std::vector<VString> parts;
    // Five dividers give six parts. The first flag is false here, which drops empty parts;
    // test_VStringSplitEmptyStrings sets it to true to keep them.
    VString("I*hope*this*test*will*pass!").GetSubStrings(VString("*"), parts, false, false, true);
    ASSERT_EQ(6u, parts.size());
    ASSERT_TRUE(parts[0] == "I");
    ASSERT_TRUE(parts[1] == "hope");
    ASSERT_TRUE(parts[2] == "this");
    ASSERT_TRUE(parts[3] == "test");
    ASSERT_TRUE(parts[4] == "will");
    ASSERT_TRUE(parts[5] == "pass!");
    // The vector still holds the six parts from before and three are expected, so the call must
    // replace its contents. The divider is matched as a whole, its final "m" included: "mthis
    // test" yields "this test".
    VString("I hope#&%$:;mthis test#&%$:;mwill pass!").GetSubStrings(VString("#&%$:;m"), parts, false, false, true);
    ASSERT_EQ(3u, parts.size());
    ASSERT_TRUE(parts[0] == "I hope");
    ASSERT_TRUE(parts[1] == "this test");
    ASSERT_TRUE(parts[2] == "will pass!");
}

TEST_F(VString_test, test_VStringSplitNoDivider)
{
    std::vector<VString> parts;
    // With no divider in the text, the whole text comes back as a single part, not as an empty
    // list.
    VString("I hope this test will pass!").GetSubStrings(VString("*"), parts, false, false, true);
    ASSERT_EQ(1u, parts.size());
    ASSERT_TRUE(parts[0] == "I hope this test will pass!");
}

TEST_F(VString_test, test_VStringSplitDividersOnly)
{
    std::vector<VString> parts;
    VString text;
    // Eleven dividers in a row enclose twelve empty pieces, all of them dropped, so the list ends
    // up empty.
    for (int i = 0; i < 11; ++i)
        text.AppendCString("#&%$:;");
    text.GetSubStrings(VString("#&%$:;"), parts, false, false, true);
    ASSERT_EQ(0u, parts.size());
}

TEST_F(VString_test, test_VStringSplit1CharacterProblem)
{
    std::vector<VString> parts;
    // The leading divider would give an empty first part, which is dropped. Parts of a single
    // character, the last one ending at the end of the text, must not be lost.
    VString("#&%$:;A#&%$:;B#&%$:;C").GetSubStrings(VString("#&%$:;"), parts, false, false, true);
    ASSERT_EQ(3u, parts.size());
    ASSERT_TRUE(parts[0] == "A");
    ASSERT_TRUE(parts[1] == "B");
    ASSERT_TRUE(parts[2] == "C");
}

TEST_F(VString_test, test_VStringSplitCaseSensitive)
{
    std::vector<VString> parts;
    // Only the exact spelling "dIv" divides, at the start and after "test"; "dIV" and "div" remain
    // in the parts. The space in front of "will" stays too, so parts are not trimmed with these
    // flags.
    VString("dIvI hopedIV this testdIv will pass!div").GetSubStrings(VString("dIv"), parts, false, false, true);
    ASSERT_EQ(2u, parts.size());
    ASSERT_TRUE(parts[0] == "I hopedIV this test");
    ASSERT_TRUE(parts[1] == " will pass!div");
}

TEST_F(VString_test, test_VStringSplitEmptyStrings)
{
    std::vector<VString> parts;
    // Six dividers give seven parts once empty ones are kept: two before "1", one between "1" and
    // "AZR", and two at the end.
    VString(";;1;;AZR;;").GetSubStrings(VString(";"), parts, true, false, true);
    ASSERT_EQ(7u, parts.size());
    ASSERT_TRUE(parts[0] == "");
    ASSERT_TRUE(parts[1] == "");
    ASSERT_TRUE(parts[2] == "1");
    ASSERT_TRUE(parts[3] == "");
    ASSERT_TRUE(parts[4] == "AZR");
    ASSERT_TRUE(parts[5] == "");
    ASSERT_TRUE(parts[6] == "");
}

TEST_F(VString_test, test_VStringRemoveWhiteSpaces)
{
    // Both start at -1, so a later 0 proves that the method has written them.
    VIndex leading = -1;
    VIndex trailing = -1;
    VString text;
    // An empty text must report 0 for both counts instead of leaving them untouched.
    text.RemoveWhiteSpaces(true, true, &leading, &trailing, nullptr, false);
    ASSERT_TRUE(text.IsEmpty());
    ASSERT_TRUE(leading == 0 && trailing == 0);

    text = VString("hello");
    text.RemoveWhiteSpaces(true, true, &leading, &trailing, nullptr, false);
    ASSERT_TRUE(text.EqualToString(VString("hello"), true));
    ASSERT_TRUE(leading == 0 && trailing == 0);

    text = VString(" hello ");
    text.RemoveWhiteSpaces(true, true, &leading, &trailing, nullptr, false);
    ASSERT_TRUE(text.EqualToString(VString("hello"), true));
    ASSERT_TRUE(leading == 1 && trailing == 1);

    // Tabs count like spaces: tab, space, tab in front and space, space, tab behind give 3 and 3.
    // The space inside "hel lo" is not at an end and stays.
    text = VString("\t \thel lo  \t");
    text.RemoveWhiteSpaces(true, true, &leading, &trailing, nullptr, false);
    ASSERT_TRUE(text.EqualToString(VString("hel lo"), true));
    ASSERT_TRUE(leading == 3 && trailing == 3);

    text = VString("\t \thel lo  \t ");
    // The counters are optional, null is accepted for both.
    text.RemoveWhiteSpaces(true, true, nullptr, nullptr, nullptr, false);
    ASSERT_TRUE(text.EqualToString(VString("hel lo"), true));

    text = VString("\t \thel lo  \t");
    // With both ends switched off the text must keep its white space. The counts are not checked
    // here.
    text.RemoveWhiteSpaces(false, false, &leading, &trailing, nullptr, false);
    ASSERT_TRUE(text.EqualToString(VString("\t \thel lo  \t"), true));
}

}   // namespace ovak
