// The Hunspell engine over the installed English dictionary: words checked
// and replacements suggested, the misspelled words of a text found at their
// UTF-16 positions, and an engine whose dictionary is missing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gui/VHunSpellCheckerClient.h"

namespace ovak {
namespace {

const VString kDictionaries("/usr/share/hunspell");

TEST(HunSpellCheckerClient, ChecksWordsAndSuggestsReplacements)
{
    VHunSpellCheckerClient engine(kDictionaries, VString("en_US"));
    ASSERT_TRUE(engine.IsLoaded());
    const std::pair<const char*, bool> words[] = {
        {"house", true}, {"Houses", true}, {"teh", false}, {"recieve", false}, {"", true}};
    for (const auto& [word, correct] : words)
        EXPECT_EQ(engine.IsWordCorrect(VString(word)), correct) << word;

    std::vector<VString> suggestions{VString("stale")};
    engine.GetSuggestions(VString("recieve"), suggestions);
    ASSERT_FALSE(suggestions.empty());
    EXPECT_EQ(suggestions.front().ToStdString(), "receive");
}

TEST(HunSpellCheckerClient, FindsTheMisspelledWordsOfATextAtTheirPositions)
{
    VHunSpellCheckerClient engine(kDictionaries, VString("en_US"));
    ASSERT_TRUE(engine.IsLoaded());
    struct Case {
        std::u16string text;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
    };
    const Case cases[] = {
        {u"", {}},
        {u"The cat's bowl.", {}},                            // an inner apostrophe
        {u"I saw teh dgo", {{6, 9}, {10, 13}}},
        {u"\u00ab recieve \u00bb 12 teh'", {{2, 9}, {15, 18}}},   // a trailing apostrophe is not the word's
        {u"it\u2019s", {}},
    };
    for (const Case& c : cases) {
        std::vector<SpellCheckResult> results;
        const VString text(reinterpret_cast<const UniChar*>(c.text.data()), VIndex(c.text.size()));
        ASSERT_TRUE(engine.SpellCheckText(text, results));
        std::vector<std::pair<uint32_t, uint32_t>> found;
        for (const SpellCheckResult& r : results) {
            found.emplace_back(r.fStart, r.fEnd);
            EXPECT_EQ(r.fType, kSpellCheckResult_Misspelled);
            EXPECT_FALSE(r.fSuggestions.empty());
        }
        EXPECT_EQ(found, c.ranges) << text.ToStdString();
    }
}

TEST(HunSpellCheckerClient, AMissingDictionaryChecksNothing)
{
    for (const char* name : {"xx_NONE", "", "../hunspell/en_US"}) {
        VHunSpellCheckerClient engine(kDictionaries, VString(name));
        EXPECT_FALSE(engine.IsLoaded()) << name;
        EXPECT_TRUE(engine.IsWordCorrect(VString("teh")));
        std::vector<SpellCheckResult> results;
        EXPECT_FALSE(engine.SpellCheckText(VString("teh"), results));
        EXPECT_TRUE(results.empty());
    }
}

}  // namespace
}  // namespace ovak
