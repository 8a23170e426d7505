// The Hunspell engine over the installed English dictionary: words checked
// and replacements suggested, the misspelled words of a text found at their
// UTF-16 positions, and an engine whose dictionary is missing; learned words
// kept in the personal dictionary of the user folder, words ignored per
// document, and the spell commands on the word at a position.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/gui/VHunSpellCheckerClient.h"
#include "platform/gui/VSpellChecker.h"

namespace ovak {
namespace {

// The tests below that load en_US need it installed in this folder. Where it is missing they fail
// at IsLoaded instead of being skipped.
const VString kDictionaries("/usr/share/hunspell");

TEST(HunSpellCheckerClient, ChecksWordsAndSuggestsReplacements)
{
    // The engine is made directly on a folder, without VSpellChecker, so only its own behaviour is
    // tested here.
    VHunSpellCheckerClient engine(kDictionaries, VString("en_US"));
    ASSERT_TRUE(engine.IsLoaded());
    // "Houses" tests a capital and a plural ending together. An empty word counts as correct.
    const std::pair<const char*, bool> words[] = {
        {"house", true}, {"Houses", true}, {"teh", false}, {"recieve", false}, {"", true}};
    for (const auto& [word, correct] : words)
        EXPECT_EQ(engine.IsWordCorrect(VString(word)), correct) << word;

    // Starts with an entry of its own: if GetSuggestions only appended, "stale" would still be in
    // front and the comparison below would fail.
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
    // In the fourth text the quotation marks and the number 12 are not reported as words, but they
    // count for the positions: "teh" starts at 15.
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
        // True means that the text was checked, even when it is empty or has no mistakes. Without
        // a dictionary the answer is false.
        ASSERT_TRUE(engine.SpellCheckText(text, results));
        std::vector<std::pair<uint32_t, uint32_t>> found;
        for (const SpellCheckResult& r : results) {
            found.emplace_back(r.fStart, r.fEnd);
            EXPECT_EQ(r.fType, kSpellCheckResult_Misspelled);
            EXPECT_FALSE(r.fSuggestions.empty());
        }
        // Compares the whole list, so a missing range, an extra one or a wrong order fails as
        // well.
        EXPECT_EQ(found, c.ranges) << text.ToStdString();
    }
}

TEST(HunSpellCheckerClient, AMissingDictionaryChecksNothing)
{
    // The last name would lead back to the installed en_US that the other tests load, so it must
    // be refused for its form and not for a missing file.
    for (const char* name : {"xx_NONE", "", "../hunspell/en_US"}) {
        VHunSpellCheckerClient engine(kDictionaries, VString(name));
        EXPECT_FALSE(engine.IsLoaded()) << name;
        // Without a dictionary every word passes, so "teh" is not marked. Only the false from
        // SpellCheckText tells this apart from a text without mistakes.
        EXPECT_TRUE(engine.IsWordCorrect(VString("teh")));
        std::vector<SpellCheckResult> results;
        EXPECT_FALSE(engine.SpellCheckText(VString("teh"), results));
        EXPECT_TRUE(results.empty());
    }
}

// A fresh user folder, removed at the end.
struct UserFolder {
    UserFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-spell-XXXXXX").string();
        fPath = ::mkdtemp(tmpl.data()) != nullptr ? tmpl : "";
    }
    ~UserFolder()
    {
        std::error_code err;
        std::filesystem::remove_all(fPath, err);
    }
    VString Folder() const { return VString(fPath.c_str()); }
    // The file the engine must use for en_US in this folder. The tests write and read it under
    // this name, so a change of the engine's naming has to be made here too.
    std::string File() const { return fPath + "/UserSpellDictionary_en_US.dic"; }
    // A missing file reads as "", like an empty one. Where the difference matters, the test has to
    // look for the file itself.
    std::string Read() const
    {
        std::ifstream in(File(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string fPath;
};

TEST(HunSpellCheckerClient, LearnedWordsPersistInThePersonalDictionaryAndTemporaryOnesDoNot)
{
    // Declared before the engines, so the folder still exists when an engine is destroyed and
    // saves its words into it.
    UserFolder user;
    ASSERT_FALSE(user.fPath.empty());
    {
        VHunSpellCheckerClient engine(kDictionaries, VString("en_US"));
        ASSERT_TRUE(engine.IsLoaded());
        engine.SetUserFolder(user.Folder());   // no file yet: nothing learned
        EXPECT_EQ(engine.GetPersonalDictionaryPath().ToStdString(), user.File());
        EXPECT_FALSE(engine.IsWordCorrect(VString("ovakword")));
        engine.LearnWord(VString("ovakword"), false);
        engine.LearnWord(VString("zzqtemp"), true);
        // The comma separates the words in the file, so this one would come back as two. It is
        // refused when learned, not when saved.
        engine.LearnWord(VString("bad,word"), false);   // the file could not hold it
        engine.LearnWord(VString("gone"), false);
        engine.UnLearnWord(VString("gone"));
        EXPECT_TRUE(engine.IsWordCorrect(VString("ovakword")));
        EXPECT_TRUE(engine.IsWordCorrect(VString("zzqtemp")));
        EXPECT_TRUE(engine.HasLearnedWord(VString("zzqtemp")));
        EXPECT_FALSE(engine.HasLearnedWord(VString("bad,word")));
        EXPECT_FALSE(engine.HasLearnedWord(VString("gone")));
        // Learning does not write at once; the engine going does.
        EXPECT_FALSE(std::filesystem::exists(user.File()));
    }
    // Written by the engine's destructor at the end of the block. The temporary word, the refused
    // one and the one unlearned again are not in it.
    EXPECT_EQ(user.Read(), "ovakword");
    {
        VHunSpellCheckerClient engine(kDictionaries, VString("en_US"));
        EXPECT_FALSE(engine.IsWordCorrect(VString("ovakword")));   // no folder given yet
        // Setting the folder is what loads the personal words. The same word was wrong one line
        // earlier.
        engine.SetUserFolder(user.Folder());
        EXPECT_TRUE(engine.IsWordCorrect(VString("ovakword")));
        EXPECT_TRUE(engine.HasLearnedWord(VString("ovakword")));
        EXPECT_FALSE(engine.IsWordCorrect(VString("zzqtemp")));
        engine.UnLearnWord(VString("ovakword"));
        EXPECT_FALSE(engine.IsWordCorrect(VString("ovakword")));
        ASSERT_TRUE(engine.SavePersonalDictionary());   // written even when empty
        EXPECT_EQ(user.Read(), "");
        // Counts the files because Read cannot tell an empty file from a missing one: exactly one
        // shows that the empty dictionary was written and that nothing else stayed behind.
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(user.fPath))
            files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1u);   // no temporary file left beside it
    }
}

TEST(HunSpellCheckerClient, APersonalDictionaryOfAnyShapeIsReadWithoutFailing)
{
    // Commas and line ends both separate words, blanks around a word are dropped, and empty
    // entries are skipped. An entry with invalid UTF-8 does not keep the next one from being read.
    const std::pair<std::string, std::vector<std::string>> files[] = {
        {"", {}},
        {"alpha,beta", {"alpha", "beta"}},
        {" gamma , ,delta\r\nepsilon\n", {"gamma", "delta", "epsilon"}},
        {"\xff\xfe,zeta", {"zeta"}},
    };
    for (const auto& [content, words] : files) {
        UserFolder user;
        // The temporary stream is closed at the end of this statement, so the content is in the
        // file before the engine reads it.
        std::ofstream(user.File(), std::ios::binary) << content;
        VHunSpellCheckerClient engine(kDictionaries, VString("en_US"));
        engine.SetUserFolder(user.Folder());
        // Asks HasLearnedWord, because ordinary words such as "alpha" could be correct through the
        // English dictionary alone.
        for (const std::string& word : words)
            EXPECT_TRUE(engine.HasLearnedWord(VString(word.c_str()))) << word;
    }
    // A folder that cannot be written: saving fails, nothing crashes.
    VHunSpellCheckerClient engine(kDictionaries, VString("en_US"));
    // /proc does not let a program create folders, so saving fails whatever rights the test runs
    // with.
    engine.SetUserFolder(VString("/proc/ovak-no-such-folder"));
    engine.LearnWord(VString("ovakword"), false);
    EXPECT_FALSE(engine.SavePersonalDictionary());
    // Without a dictionary nothing is learned.
    VHunSpellCheckerClient none(kDictionaries, VString("xx_NONE"));
    none.LearnWord(VString("ovakword"), false);
    EXPECT_FALSE(none.HasLearnedWord(VString("ovakword")));
}

// The document the commands work on. It can be edited but has no SC_ReplaceText of its own, so the
// test looks at whether Replace is offered and does not carry it out.
struct CheckedText : ISpellCheckerDelegate {
    VString fText;
    bool SC_IsReadOnly() const override { return false; }
    VString SC_GetText() const override { return fText; }
};

TEST(HunSpellCheckerClient, TheSpellCommandsActOnTheWordAtThePositionAndIgnoredWordsStayWithTheirDocument)
{
    VHunSpellCheckerClient engine(kDictionaries, VString("en_US"));
    ASSERT_TRUE(engine.IsLoaded());
    VSpellChecker::Get().Reset();
    // The checker works with an engine and a text that live on this test's stack, which is why the
    // test ends with a Reset before they are destroyed.
    VSpellChecker::Get().SetClient(&engine);
    VSpellChecker::Get().SetActive(true);
    CheckedText text;
    // "good" is at 0 to 4, "wrld" at 5 to 9 and "qzxv" at 10 to 14. The positions asked for below
    // refer to these.
    text.fText = VString("good wrld qzxv");
    VSpellChecker::Get().SetDelegate(&text);
    std::vector<int32_t> enabled, checked;
    // The correct word "good": no command.
    ASSERT_TRUE(VSpellChecker::Get().SpellCheckAtCharPosAndGetStatusForCommandIDs(2, enabled, checked, false));
    EXPECT_TRUE(enabled.empty());
    // The first misspelled word (-1): "wrld", with its suggestions.
    ASSERT_TRUE(
        VSpellChecker::Get().SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t(-1), enabled, checked, false));
    EXPECT_EQ(enabled, (std::vector<int32_t>{kSpellCommand_Replace, kSpellCommand_Learn, kSpellCommand_Ignore}));
    EXPECT_TRUE(checked.empty());
    SpellCheckResult current;
    ASSERT_TRUE(VSpellChecker::Get().GetCurSpellCheckResult(current));
    EXPECT_EQ(current.fStart, 5u);
    EXPECT_EQ(current.fEnd, 9u);
    EXPECT_FALSE(current.fSuggestions.empty());
    // Learned, then offered for unlearning.
    EXPECT_TRUE(VSpellChecker::Get().OnSpellCheckContextMenuSelectItem(kSpellCommand_Learn, VString()));
    EXPECT_TRUE(engine.IsWordCorrect(VString("wrld")));
    // Position 9 is just behind the last letter of "wrld" and still takes that word. It is correct
    // now, but as a learned word it offers UnLearn, where "good" offered nothing.
    ASSERT_TRUE(VSpellChecker::Get().SpellCheckAtCharPosAndGetStatusForCommandIDs(9, enabled, checked, false));
    EXPECT_EQ(enabled, (std::vector<int32_t>{kSpellCommand_UnLearn}));
    EXPECT_TRUE(VSpellChecker::Get().OnSpellCheckContextMenuSelectItem(kSpellCommand_UnLearn, VString()));
    EXPECT_FALSE(engine.IsWordCorrect(VString("wrld")));
    // "qzxv" ignored in document 7 only.
    engine.SetDocumentUniqueID(7);
    ASSERT_TRUE(VSpellChecker::Get().SpellCheckAtCharPosAndGetStatusForCommandIDs(11, enabled, checked, false));
    EXPECT_TRUE(VSpellChecker::Get().OnSpellCheckContextMenuSelectItem(kSpellCommand_Ignore, VString()));
    // An ignored word passes as correct without being learned, so it does not get into the
    // personal dictionary.
    EXPECT_TRUE(engine.IsWordCorrect(VString("qzxv")));
    EXPECT_FALSE(engine.HasLearnedWord(VString("qzxv")));
    engine.SetDocumentUniqueID(8);
    EXPECT_FALSE(engine.IsWordCorrect(VString("qzxv")));
    // Going back to document 7 finds its ignored word again: the engine keeps the words by
    // document ID and does not drop them when another document becomes current.
    engine.SetDocumentUniqueID(7);
    ASSERT_TRUE(VSpellChecker::Get().SpellCheckAtCharPosAndGetStatusForCommandIDs(11, enabled, checked, false));
    EXPECT_EQ(enabled, (std::vector<int32_t>{kSpellCommand_ForgetIgnore}));
    EXPECT_TRUE(VSpellChecker::Get().OnSpellCheckContextMenuSelectItem(kSpellCommand_ForgetIgnore, VString()));
    EXPECT_FALSE(engine.IsWordCorrect(VString("qzxv")));
    // A command acts once on the word taken; the next one has none.
    EXPECT_FALSE(VSpellChecker::Get().OnSpellCheckContextMenuSelectItem(kSpellCommand_Learn, VString()));
    // "qzxv" was the last word taken. Had the second command still acted on it, it would now be
    // learned and correct.
    EXPECT_FALSE(engine.IsWordCorrect(VString("qzxv")));
    // A document's resources freed: its ignored words go.
    engine.IgnoreWord(VString("qzxv"));
    // Document 7 is still the current one, so the word is wrong again because its list is gone,
    // not because the document changed.
    engine.FreeDocumentResources(7);
    EXPECT_FALSE(engine.IsWordCorrect(VString("qzxv")));
    VSpellChecker::Get().Reset();
}

TEST(SpellCommands, ActionIdentifiersNameTheirCommands)
{
    // Identifiers match without regard to case. The number after "?" is passed on for a
    // suggestion. Text that is no number, or one beyond the int32_t range such as 99999999999,
    // gives 0 instead of a truncated value.
    const std::tuple<const char*, int32_t, int32_t> cases[] = {
        {"spelllearn", kSpellCommand_Learn, 0},
        {"spellunLearn", kSpellCommand_UnLearn, 0},
        {"SPELLIGNORE", kSpellCommand_Ignore, 0},
        {"spellforgetIgnore", kSpellCommand_ForgetIgnore, 0},
        {"spellsuggestion?2", kSpellCommand_Replace, 2},
        {"spellsuggestion?x", kSpellCommand_Replace, 0},
        {"spellsuggestion?99999999999", kSpellCommand_Replace, 0},
        {"spellshowDialog", 0, 0},
        {"", 0, 0},
    };
    for (const auto& [id, command, number] : cases) {
        // Starts at -1 so that the check notices if the function leaves the number unset, which it
        // must not do even for an unknown or empty identifier.
        int32_t n = -1;
        EXPECT_EQ(SpellCommandOfIdentifier(VString(id), &n), command) << id;
        EXPECT_EQ(n, number) << id;
    }
}

}  // namespace
}  // namespace ovak
