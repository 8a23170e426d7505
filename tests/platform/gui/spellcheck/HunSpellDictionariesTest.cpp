// The checker's dictionaries over small fixture dictionaries: the two
// folders (the database's first), names that are refused, the encodings,
// the cache of loaded dictionaries, the personal dictionary and its older
// name, soft hyphens, and the walk over the misspelled words of a text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/VHunSpellCheckerClient.h"
#include "platform/gui/VSpellChecker.h"

namespace ovak {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged, so text that is not valid UTF-8 can be compared exactly. A file that
// cannot be opened gives an empty string, the same as an empty file, so only a comparison with
// non-empty text proves that the file was there.
std::string ReadAll(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A database, an application and a user folder of their own, given to the
// checker as its application side; the checker makes its engine itself.
struct Folders : ISpellChecker_ApplicationIntf {
    // Makes a fresh root folder with the two dictionary folders in it. The user folder is left
    // out, and a test that wants a file there creates it. VSpellChecker is one shared object, so
    // it is reset before it gets this object, which keeps the settings of an earlier test out of
    // the new one.
    Folders()
    {
        // mkdtemp replaces the six X's in the buffer it is given, so the template has to be a
        // writable string of its own, which then holds the name of the folder made.
        std::string tmpl = (fs::temp_directory_path() / "ovak-dicts-XXXXXX").string();
        fRoot = ::mkdtemp(tmpl.data()) != nullptr ? tmpl : "";
        fs::create_directories(DBFolder());
        fs::create_directories(AppFolder());
        VSpellChecker::Get().Reset();
        VSpellChecker::Get().SetApplicationIntf(this);
        VSpellChecker::Get().SetHunSpellClientCreator(&VHunSpellCheckerClient::Create);
        VSpellChecker::Get().SetActive(true);
    }
    // The checker is reset first, while this object and its folders still exist, and only then are
    // the files removed. The error code keeps a failed removal from throwing out of the
    // destructor.
    ~Folders() override
    {
        VSpellChecker::Get().Reset();
        std::error_code err;
        fs::remove_all(fRoot, err);
    }
    // These paths must match what the checker builds from the getters below: it adds "Hunspell" to
    // the database's resource path, but "SpellCheck/Hunspell" to the application's.
    fs::path DBFolder() const { return fRoot / "Resources" / "Hunspell"; }
    fs::path AppFolder() const { return fRoot / "App" / "SpellCheck" / "Hunspell"; }
    fs::path UserFolder() const { return fRoot / "config" / "8Z"; }
    // Copies a fixture dictionary (both files, or only the .aff) under a name.
    static void Add(const fs::path& inFolder, const std::string& inFixture, std::string inName = "",
                    bool inWithDic = true)
    {
        // An empty name keeps the fixture's own. Another name gives the same words under a new
        // dictionary name, which is how the cache test gets eleven dictionaries out of one
        // fixture.
        if (inName.empty())
            inName = inFixture;
        const fs::path data(OVAK_TEST_DATA_DIR);
        fs::copy_file(data / (inFixture + ".aff"), inFolder / (inName + ".aff"), fs::copy_options::overwrite_existing);
        // Without the .dic file the .aff is an orphan, which the list of dictionaries must leave
        // out.
        if (inWithDic)
            fs::copy_file(data / (inFixture + ".dic"), inFolder / (inName + ".dic"),
                          fs::copy_options::overwrite_existing);
    }
    // This path has no slash at its end and the application's has one. The checker must join both
    // correctly, since the tests compare the full paths as exact strings.
    VString GetDBResourcePath() override { return VString((fRoot / "Resources").c_str()); }
    VString GetApplicationResourcePath() override { return VString((fRoot / "App/").c_str()); }
    VString GetUserFolderPath() override { return VString(UserFolder().c_str()); }

    // Null when the client is not a VHunSpellCheckerClient. Ask for the engine again at each use
    // instead of keeping the pointer: after DestroyOwnedClient the checker works with a new
    // engine.
    VHunSpellCheckerClient* Engine() const
    {
        return dynamic_cast<VHunSpellCheckerClient*>(VSpellChecker::Get().GetClient());
    }
    fs::path fRoot;
};

// Lists the dictionaries in the checker's order and checks on the way that each ID is the one
// computed from the name at the same index, so a mismatch fails the test that called.
std::vector<std::string> Names()
{
    std::vector<VString> names;
    std::vector<uint32_t> ids;
    VSpellChecker::Get().GetAvailableDictionaries(names, ids);
    std::vector<std::string> out;
    for (size_t i = 0; i < names.size(); ++i) {
        out.push_back(names[i].ToStdString());
        EXPECT_EQ(ids[i], VSpellChecker::DictionaryNameToID(names[i]));
    }
    return out;
}

TEST(SpellDictionaries, NamesDialectsAndIDs)
{
    // The base name of the files is written with an underscore and maps to the numeric dialect
    // both ways: "en_US" gives 1033, and 1033 gives "en_US". A well-formed name without a dialect
    // gives kUnknownDialect.
    EXPECT_EQ(VSpellChecker::DicBaseNameToDialectCode(VString("en_US")), 1033);
    EXPECT_EQ(VSpellChecker::DicBaseNameToDialectCode(VString("xx_Latin9")), VSpellChecker::kUnknownDialect);
    EXPECT_EQ(VSpellChecker::DialectCodeToDicBaseName(1033).ToStdString(), "en_US");
    EXPECT_EQ(VSpellChecker::DictionaryNameToID(VString("en_US")), 1033u);
    // An unknown name: the same hash every time, the top bit set, never a
    // dialect code.
    const uint32_t id = VSpellChecker::DictionaryNameToID(VString("xx_Latin9"));
    EXPECT_EQ(id, VSpellChecker::DictionaryNameToID(VString("xx_Latin9")));
    // The top bit keeps hashed IDs apart from dialect codes, which are small numbers such as 1033,
    // so one 32-bit ID can stand for either kind.
    EXPECT_NE(id & 0x80000000u, 0u);
    EXPECT_NE(id, VSpellChecker::DictionaryNameToID(VString("xx_Latin8")));

    // A single dot or a hyphen is allowed, as in "de-CH.frami", but two dots in a row are refused
    // even inside a name. The last entry gives its length, 5, because without it the string would
    // end at the NUL and be tested as plain "en".
    const std::pair<std::u16string, bool> names[] = {
        {u"en_US", true},
        {u"de-CH.frami", true},
        {u"", false},
        {u"../en_US", false},
        {u"a/b", false},
        {u"..", false},
        {u"en..US", false},
        {u"en US", false},
        {u"en\tUS", false},
        {u"en\u00e9", false},
        {std::u16string(u"en\0US", 5), false},
    };
    for (const auto& [name, valid] : names) {
        // Built from pointer and length so that the embedded NUL reaches the check.
        const VString text(reinterpret_cast<const UniChar*>(name.data()), VIndex(name.size()));
        EXPECT_EQ(VSpellChecker::IsDictionaryBaseName(text), valid) << text.ToStdString();
    }
}

TEST(SpellDictionaries, TheDatabaseFolderComesFirstAndOrphansAreNotListed)
{
    // en_US lies in both folders, fr_FR only in the application's, and "orphan" has no .dic. The
    // list must therefore hold two names, with en_US not repeated.
    Folders f;
    Folders::Add(f.DBFolder(), "en_US");
    Folders::Add(f.AppFolder(), "en_US");
    Folders::Add(f.AppFolder(), "fr_FR");
    Folders::Add(f.AppFolder(), "orphan", "", false);
    // The name once, from the database, whose copy is the one loaded.
    EXPECT_EQ(Names(), (std::vector<std::string>{"en_US", "fr_FR"}));
    VString path;
    ASSERT_TRUE(VSpellChecker::Get().FileNameToFullPath(VString("en_US.aff"), path));
    EXPECT_EQ(path.ToStdString(), (f.DBFolder() / "en_US.aff").string());
    // The lookup takes a file name with its extension and falls through to the application folder
    // when the database has no such file.
    ASSERT_TRUE(VSpellChecker::Get().FileNameToFullPath(VString("fr_FR.dic"), path));
    EXPECT_EQ(path.ToStdString(), (f.AppFolder() / "fr_FR.dic").string());

    std::vector<int32_t> dialects;
    std::vector<VString> languages;
    // Dialects and languages come in step with each other. Languages are written with a hyphen,
    // "en-US", where the files have an underscore. The third output is not wanted here, so null is
    // passed.
    VSpellChecker::Get().GetClient()->GetAvailableDialects(&dialects, &languages, nullptr);
    EXPECT_EQ(dialects, (std::vector<int32_t>{1033, 1036}));
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[0].ToStdString(), "en-US");
    EXPECT_EQ(languages[1].ToStdString(), "fr-FR");
}

TEST(SpellDictionaries, ChosenByNameLanguageOrIDAndRefusedOtherwise)
{
    Folders f;
    Folders::Add(f.DBFolder(), "en_US");
    Folders::Add(f.AppFolder(), "fr_FR");
    VSpellChecker& checker = VSpellChecker::Get();
    // The three ways to choose must meet in the same dictionary: the name "en_US" and the ID 1033
    // both end at en_US, and the language "fr-FR" ends at the files named fr_FR.
    EXPECT_TRUE(checker.SetDictionaryName(VString("en_US")));
    EXPECT_EQ(checker.GetDictionaryID(), 1033u);
    EXPECT_EQ(f.Engine()->GetLanguageName().ToStdString(), "en-US");
    EXPECT_TRUE(checker.SetLanguage(VString("fr-FR")));
    EXPECT_EQ(checker.GetDictionaryID(), 1036u);
    EXPECT_TRUE(checker.SetDictionaryID(1033));
    EXPECT_EQ(f.Engine()->GetDictionaryName().ToStdString(), "en_US");

    // Refused: the dictionary in use stays, and no file outside the
    // folders is touched (a dictionary beside them is never reached).
    Folders::Add(f.fRoot, "fr_FR", "outside");
    // The names fail for different reasons. "../../Resources/Hunspell/en_US" would lead from the
    // database folder back to a real dictionary, so it must be refused for its form, not because a
    // file is missing. "en_US.aff" has an acceptable form, but no dictionary has that base name.
    for (const char* name :
         {"../outside", "../../Resources/Hunspell/en_US", "/etc/passwd", "xx_NONE", "orphan", "", "en_US.aff"})
        EXPECT_FALSE(checker.SetDictionaryName(VString(name))) << name;
    EXPECT_FALSE(checker.SetLanguage(VString("de-DE")));
    EXPECT_FALSE(checker.SetDictionaryID(4242));
    EXPECT_EQ(checker.GetDictionaryID(), 1033u);
    // Two reads in all: en_US and fr_FR once each. Going back to en_US by its ID used the loaded
    // copy, and none of the refused choices loaded anything.
    EXPECT_EQ(f.Engine()->GetDictionaryReadCount(), 2u);
}

TEST(SpellDictionaries, WordsGoToHunspellInTheDictionarysEncoding)
{
    Folders f;
    Folders::Add(f.AppFolder(), "fr_FR");
    Folders::Add(f.AppFolder(), "xx_Latin9");
    Folders::Add(f.AppFolder(), "zz_BAD");
    VSpellChecker& checker = VSpellChecker::Get();
    // For each dictionary: the encoding code the engine must report, a correct word, a misspelled
    // one, and the replacement that must come first. The words are UTF-16 and hold a letter
    // outside ASCII, so a wrong conversion on the way to Hunspell or back shows.
    struct Case {
        const char* fName;
        int32_t fEncoding;
        std::u16string fGood, fBad, fSuggestion;
    };
    const Case cases[] = {
        {"fr_FR", VTC_ISO_8859_1, u"caf\u00e9", u"cafe", u"caf\u00e9"},   // known to the converters
        {"xx_Latin9", 1018, u"\u0153uvre", u"euvre", u"\u0153uvre"},      // ISO8859-15, from the table
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(checker.SetDictionaryName(VString(c.fName))) << c.fName;
        VHunSpellCheckerClient* engine = f.Engine();
        EXPECT_EQ(engine->GetDictionaryEncoding(), c.fEncoding) << c.fName;
        const VString good(reinterpret_cast<const UniChar*>(c.fGood.data()), VIndex(c.fGood.size()));
        const VString bad(reinterpret_cast<const UniChar*>(c.fBad.data()), VIndex(c.fBad.size()));
        EXPECT_TRUE(engine->IsWordCorrect(good)) << c.fName;
        EXPECT_FALSE(engine->IsWordCorrect(bad)) << c.fName;
        std::vector<VString> guesses;
        checker.GetGuessesForWord(bad, guesses);
        ASSERT_FALSE(guesses.empty()) << c.fName;
        EXPECT_TRUE(guesses.front().EqualToString(
            VString(reinterpret_cast<const UniChar*>(c.fSuggestion.data()), VIndex(c.fSuggestion.size())), true));
    }
    // An encoding nobody knows: the dictionary is dropped.
    EXPECT_FALSE(checker.SetDictionaryName(VString("zz_BAD")));
    // Unlike a refused name, which leaves the dictionary in use, a dictionary that fails on its
    // encoding leaves the engine with none: xx_Latin9, chosen just before, is not kept.
    EXPECT_FALSE(f.Engine()->IsLoaded());
    std::vector<SpellCheckResult> results;
    // The checker still answers true without a dictionary and reports no misspelled word, so a
    // text is not marked wrong merely because nothing can check it.
    EXPECT_TRUE(checker.SpellCheck(VString("zzzz qqqq"), results, true));
    EXPECT_TRUE(results.empty());
}

// The read count is the only view of the cache used here: it rises when a choice has to load files
// and stands still when the cache has the dictionary.
TEST(SpellDictionaries, TheCacheKeepsTenAndEvictsTheLeastUsedThenTheSmallestID)
{
    Folders f;
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i) {
        names.push_back("xx_Dict" + std::to_string(i));
        Folders::Add(f.AppFolder(), "en_US", names.back());
    }
    VSpellChecker& checker = VSpellChecker::Get();
    auto choose = [&](const std::string& inName) { return checker.SetDictionaryName(VString(inName.c_str())); };
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(choose(names[size_t(i)]));
    EXPECT_EQ(f.Engine()->GetDictionaryReadCount(), 10u);
    // Each one chosen again but the two of the smallest IDs: no file read.
    std::vector<std::pair<uint32_t, std::string>> byID;
    // The names have no dialect, so their IDs are hashes and do not follow the numbers in the
    // names. Sorting by ID finds the two that the tie rule is about.
    for (int i = 0; i < 10; ++i)
        byID.emplace_back(VSpellChecker::DictionaryNameToID(VString(names[size_t(i)].c_str())), names[size_t(i)]);
    std::sort(byID.begin(), byID.end());
    // Starting at 2 leaves byID[0] and byID[1] chosen once, while the other eight are now chosen
    // twice.
    for (size_t i = 2; i < byID.size(); ++i)
        ASSERT_TRUE(choose(byID[i].second));
    EXPECT_EQ(f.Engine()->GetDictionaryReadCount(), 10u);
    // The eleventh: the least used with the smallest ID goes, the other one
    // used once stays.
    ASSERT_TRUE(choose(names[10]));
    EXPECT_EQ(f.Engine()->GetDictionaryReadCount(), 11u);
    // byID[1] has to be asked for before byID[0]. Loading byID[0] evicts another dictionary, and
    // byID[1], until then chosen only once like names[10], could be the one to go.
    ASSERT_TRUE(choose(byID[1].second));
    EXPECT_EQ(f.Engine()->GetDictionaryReadCount(), 11u);
    // This one was evicted, so choosing it reads its files again: 11 reads become 12.
    ASSERT_TRUE(choose(byID[0].second));
    EXPECT_EQ(f.Engine()->GetDictionaryReadCount(), 12u);
}

TEST(SpellDictionaries, ThePersonalDictionaryOutlivesTheEngineAndTheOlderFileIsReadOnly)
{
    Folders f;
    Folders::Add(f.AppFolder(), "en_US");
    Folders::Add(f.AppFolder(), "en_US", "en_GB");
    VSpellChecker& checker = VSpellChecker::Get();
    // The older name, read when the new file does not exist.
    fs::create_directories(f.UserFolder());
    // The older file is named by the dialect, 1033, and the new one by the dictionary, en_US. The
    // literal is split because a \x escape takes every hex digit that follows, and the letters of
    // "bad" are all hex digits.
    std::ofstream(f.UserFolder() / "UserDictionary1033.dic", std::ios::binary) << "oldword,\xff\xfe"
                                                                                  "bad,,  spaced  ";
    ASSERT_TRUE(checker.SetDictionaryName(VString("en_US")));
    // Entries are separated by commas and lose the blanks around them. The entry with invalid
    // UTF-8 and the empty one do not stop the reading, since "spaced" comes after both.
    EXPECT_TRUE(f.Engine()->IsWordCorrect(VString("oldword")));
    EXPECT_TRUE(f.Engine()->IsWordCorrect(VString("spaced")));
    checker.LearnWord(VString("ovakword"));
    f.Engine()->LearnWord(VString("tempword"), true);
    EXPECT_TRUE(f.Engine()->IsWordCorrect(VString("ovakword")));

    // Choosing the same dictionary saves nothing; another one of the same
    // language saves the first, and a new handle gets only the permanent words.
    ASSERT_TRUE(checker.SetDictionaryName(VString("en_US")));
    EXPECT_FALSE(fs::exists(f.UserFolder() / "UserSpellDictionary_en_US.dic"));
    ASSERT_TRUE(checker.SetLanguage(VString("en-GB")));
    // The words from the older file move into the new one, sorted, together with the word learned
    // here. The temporary word and the unreadable entry are left out.
    EXPECT_EQ(ReadAll(f.UserFolder() / "UserSpellDictionary_en_US.dic"), "oldword,ovakword,spaced");
    EXPECT_EQ(f.Engine()->GetLanguageName().ToStdString(), "en-GB");

    // A restart: a new engine reads the new file, not the older one.
    VSpellChecker::Get().DestroyOwnedClient();
    // The older file must be the same byte for byte, including the entry that could not be read.
    EXPECT_EQ(ReadAll(f.UserFolder() / "UserDictionary1033.dic"), "oldword,\xff\xfe"
                                                                  "bad,,  spaced  ");
    // This overwrites the older file, so "staleword" would be known only if the new engine had
    // read that file again.
    std::ofstream(f.UserFolder() / "UserDictionary1033.dic", std::ios::binary) << "staleword";
    ASSERT_TRUE(checker.SetDictionaryName(VString("en_US")));
    EXPECT_TRUE(f.Engine()->IsWordCorrect(VString("ovakword")));
    EXPECT_FALSE(f.Engine()->IsWordCorrect(VString("tempword")));
    EXPECT_FALSE(f.Engine()->IsWordCorrect(VString("staleword")));
}

struct WalkedText : ISpellCheckerDelegate {
    VString fText;
    bool fReadOnly = false;
    bool SC_IsReadOnly() const override { return fReadOnly; }
    VString SC_GetText() const override { return fText; }
    // Positions count from 0 and the end lies behind the last character, while GetSubString takes
    // a position from 1 and a length. For the second "teh" of the walk test, 15 to 18 in 26
    // characters, the head is (1, 15) and the tail is (19, 8), which is " mat dgo". Both are taken
    // before fText is overwritten.
    void SC_ReplaceText(uint32_t inStart, uint32_t inEnd, const VString& inText) override
    {
        VString head, tail;
        fText.GetSubString(1, VIndex(inStart), head);
        fText.GetSubString(VIndex(inEnd) + 1, fText.GetLength() - VIndex(inEnd), tail);
        fText = head;
        fText.AppendString(inText);
        fText.AppendString(tail);
    }
};

// Keeps each word the checker shows, as "word:first suggestion", or the word alone when there is
// no suggestion. The empty word shown when the walk ends is kept as "".
struct WalkDialog : ISpellCheckerDialog {
    std::vector<std::string> fWords;
    void SetSpellDialogMispelledWord(const VString& inWord, const std::vector<VString>& inSuggestions, bool) override
    {
        fWords.push_back(inWord.ToStdString() + (inSuggestions.empty() ? "" : ":" + inSuggestions[0].ToStdString()));
    }
};

TEST(SpellDictionaries, SoftHyphensAreCheckedAwayButCountedAndLongWordsGoWhole)
{
    Folders f;
    Folders::Add(f.AppFolder(), "en_US");
    VSpellChecker& checker = VSpellChecker::Get();
    ASSERT_TRUE(checker.SetDictionaryName(VString("en_US")));
    // "re" starts at 11, after "the " and the six units of "ho-use" with its space. With its two
    // soft hyphens the word has nine units, so it ends at 20 although only seven letters are
    // checked.
    const std::u16string text = u"the ho\u00ADuse re\u00AD\u00ADcieve";
    std::vector<SpellCheckResult> results;
    ASSERT_TRUE(
        checker.SpellCheck(VString(reinterpret_cast<const UniChar*>(text.data()), VIndex(text.size())), results, true));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].fStart, 11u);
    EXPECT_EQ(results[0].fEnd, 20u);
    EXPECT_TRUE(results[0].fSuggestions.empty());
    // A word past 255 bytes goes to Hunspell whole: a learned word of 255
    // letters does not make a longer one that starts with it correct.
    const std::string learned(255, 'q');
    f.Engine()->LearnWord(VString(learned.c_str()), true);
    ASSERT_TRUE(checker.SpellCheck(VString(learned.c_str()), results, true));
    // The vector still held the result of the check before, so this also shows that SpellCheck
    // empties it first.
    EXPECT_TRUE(results.empty());
    // Cut at 255 bytes, this word of 257 letters would be exactly the learned one and pass as
    // correct.
    ASSERT_TRUE(checker.SpellCheck(VString((learned + "qz").c_str()), results, true));
    EXPECT_EQ(results.size(), 1u);
}

TEST(SpellDictionaries, TheWalkGoesThroughTheMisspelledWordsOfTheText)
{
    Folders f;
    Folders::Add(f.AppFolder(), "en_US");
    VSpellChecker& checker = VSpellChecker::Get();
    ASSERT_TRUE(checker.SetDictionaryName(VString("en_US")));
    WalkedText text;
    text.fText = VString("teh cat sat on teh mat dgo");
    WalkDialog dialog;
    checker.SetDelegate(&text);
    checker.SetDialogDelegate(&dialog);
    // Next, next, previous: the walk stops at the "teh" at 0, then at the one at 15, then at the
    // first again. The three entries look alike, but each is a separate stop.
    ASSERT_TRUE(checker.MoveToNextMispelledWord());
    ASSERT_TRUE(checker.MoveToNextMispelledWord());
    ASSERT_TRUE(checker.MoveToPreviousMispelledWord());
    EXPECT_EQ(dialog.fWords, (std::vector<std::string>{"teh:the", "teh:the", "teh:the"}));
    // Replaced always: both "teh" go; the walk goes on after the word.
    ASSERT_TRUE(checker.ChangeMispelledWord(VString("the"), true, VString("teh")));
    EXPECT_EQ(text.fText.ToStdString(), "the cat sat on the mat dgo");
    ASSERT_TRUE(checker.MoveToNextMispelledWord());
    EXPECT_EQ(dialog.fWords.back(), "dgo:dog");
    checker.IgnoreAlwaysWord(VString("dgo"));
    EXPECT_FALSE(checker.MoveToNextMispelledWord());
    // When no word is left, the dialog is still told, with an empty word, so that it does not go
    // on showing the last one.
    EXPECT_EQ(dialog.fWords.back(), "");
    // Back with no word before: the walk starts again from the beginning.
    EXPECT_FALSE(checker.MoveToPreviousMispelledWord());
    // The text changes behind the checker's back. Because the walk has started again, the word at
    // position 0 is found.
    text.fText = VString("zzqv good");
    ASSERT_TRUE(checker.MoveToNextMispelledWord());
    // Only the word is compared, since a suggestion may follow it after the colon.
    EXPECT_EQ(dialog.fWords.back().substr(0, 4), "zzqv");
    // A read-only text is never changed.
    text.fReadOnly = true;
    EXPECT_FALSE(checker.ChangeMispelledWord(VString("good"), false, VString()));
    EXPECT_EQ(text.fText.ToStdString(), "zzqv good");
    // The text is destroyed before the Folders object resets the checker, so the checker must let
    // go of it here.
    checker.ForgetDelegate(&text);
}

}   // namespace
}   // namespace ovak
