// Tests of the "@" wildcard match: one table of the cases that the
// language, the method catalogue, the command filter, the collation and
// the engine rely on, under both strengths, and patterns that a
// backtracking matcher would take exponential or quadratic time over.
#include <gtest/gtest.h>

#include "platform/core/VIntlMgr.h"
#include "platform/core/VWildcard.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
namespace {

struct WildCase {
    const char16_t* fText;
    const char16_t* fPattern;
    bool fBlind;   // case and accents ignored
    bool fExact;   // every code unit counts
};

TEST(VWildcard, TableOfCases)
{
    VRefPtr<VIntlMgr> mgr = AdoptRef(VIntlMgr::Create("en_US"));
    ASSERT_NE(mgr.Get(), nullptr);
    const WildCase cases[] = {
        // No wildcard: plain equality.
        {u"", u"", true, true},
        {u"abc", u"abc", true, true},
        {u"abc", u"ABC", true, false},
        {u"élan", u"elan", true, false},
        {u"abc", u"ab", false, false},
        // The wildcard alone, and runs of it, match anything, empty included.
        {u"", u"@", true, true},
        {u"", u"@@@", true, true},
        {u"anything", u"@", true, true},
        {u"", u"a@", false, false},
        // Prefix and suffix patterns (the catalogue's "Compiler_@").
        {u"Compiler_Init", u"Compiler_@", true, true},
        {u"compiler_init", u"Compiler_@", true, false},
        {u"Compile", u"Compiler_@", false, false},
        {u"Customers", u"@ERS", true, false},
        {u"Customers", u"@ers", true, true},
        {u"Customer", u"@ers", false, false},
        // The last piece anchors at the end even when it also occurs earlier.
        {u"abcab", u"@ab", true, true},
        {u"abca", u"@ab", false, false},
        // First and last pieces may not overlap.
        {u"ab", u"ab@b", false, false},
        {u"abb", u"ab@b", true, true},
        // Middle pieces are found in order.
        {u"axbyc", u"a@b@c", true, true},
        {u"axcyb", u"a@b@c", false, false},
        {u"ab", u"a@@@b", true, true},
        {u"Émile Zola", u"@mile@ZOLA", true, false},
        {u"Émile Zola", u"É@Zola", true, true},
        // The pattern that made a recursive matcher exponential.
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", u"@a@a@a@a@b", false, false},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"@a@a@a@a@b", true, true},
        // The wildcard in the text is an ordinary character.
        {u"a@b", u"a@b", true, true},
        {u"a@b", u"axb", false, false},
    };
    for (const WildCase& c : cases) {
        const VString text(reinterpret_cast<const UniChar*>(c.fText));
        const VString pattern(reinterpret_cast<const UniChar*>(c.fPattern));
        EXPECT_EQ(MatchWildcard(text, pattern, VWildcardOptions{false, mgr.Get()}), c.fBlind)
            << text.ToStdString() << " / " << pattern.ToStdString();
        EXPECT_EQ(MatchWildcard(text, pattern, VWildcardOptions{true, mgr.Get()}), c.fExact)
            << text.ToStdString() << " / " << pattern.ToStdString() << " (exact)";
    }
}

TEST(VWildcard, IgnoringCaseAMatchMayChangeLength)
{
    VRefPtr<VIntlMgr> mgr = AdoptRef(VIntlMgr::Create("de_DE"));
    ASSERT_NE(mgr.Get(), nullptr);
    // "ß" counts as "ss": the last piece matches two characters fewer.
    EXPECT_TRUE(MatchWildcard(VString("Straße"), VString("@SSE"), VWildcardOptions{false, mgr.Get()}));
    EXPECT_TRUE(MatchWildcard(VString("Straße"), VString("STRASS@"), VWildcardOptions{false, mgr.Get()}));
    EXPECT_FALSE(MatchWildcard(VString("Straße"), VString("@SSE"), VWildcardOptions{true, mgr.Get()}));
}

TEST(VWildcard, LongRunsOfWildcardsMatchWithoutBacktracking)
{
    // Ten thousand at signs against ten thousand letters: a backtracking
    // matcher never finishes; this one makes one pass over the pattern.
    VString pattern, text;
    for (int i = 0; i < 10000; ++i) {
        pattern.AppendUniChar(kWildcardChar);
        text.AppendUniChar(u'a');
    }
    EXPECT_TRUE(MatchWildcard(text, pattern));
    pattern.AppendUniChar(u'b');
    EXPECT_FALSE(MatchWildcard(text, pattern));
    text.AppendUniChar(u'B');
    EXPECT_TRUE(MatchWildcard(text, pattern));
}

TEST(VWildcard, HasWildcard)
{
    EXPECT_TRUE(HasWildcard(VString("a@")));
    EXPECT_FALSE(HasWildcard(VString("abc")));
    EXPECT_FALSE(HasWildcard(VString()));
}

}  // namespace
}  // namespace ovak
