// The spell checking commands run as method text over the checker of the
// application, with a small English fixture dictionary in a database
// Resources folder of the test's own, another copy of it in the
// application's folder, and the personal dictionary in a user folder of
// the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "opening/dialogs/VSpellCheckerDialog.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VHunSpellCheckerClient.h"
#include "platform/gui/VSpellChecker.h"
#include "tests/app/dialogs/DialogScript.h"

using namespace ovak;

void InstallFormRuntimeCommands();

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(OVAK_SOURCE_DIR) / "tests/platform/gui/spellcheck/data";

struct SpellFolders : ISpellChecker_ApplicationIntf {
    SpellFolders()
    {
        std::string tmpl = (fs::temp_directory_path() / "ovak-spellcmd-XXXXXX").string();
        fRoot = ::mkdtemp(tmpl.data()) != nullptr ? tmpl : "";
        for (const fs::path& folder : {fRoot / "Resources/Hunspell", fRoot / "App/SpellCheck/Hunspell"}) {
            fs::create_directories(folder);
            for (const char* file : {"en_US.aff", "en_US.dic"})
                fs::copy_file(kFixtures / file, folder / file);
        }
        fs::copy_file(kFixtures / "fr_FR.aff", fRoot / "App/SpellCheck/Hunspell/fr_FR.aff");
        fs::copy_file(kFixtures / "fr_FR.dic", fRoot / "App/SpellCheck/Hunspell/fr_FR.dic");
        fs::copy_file(kFixtures / "xx_Latin9.aff", fRoot / "App/SpellCheck/Hunspell/xx_Latin9.aff");
        fs::copy_file(kFixtures / "xx_Latin9.dic", fRoot / "App/SpellCheck/Hunspell/xx_Latin9.dic");
    }
    ~SpellFolders() override
    {
        std::error_code err;
        fs::remove_all(fRoot, err);
    }
    VString GetDBResourcePath() override { return VString((fRoot / "Resources").c_str()); }
    VString GetApplicationResourcePath() override { return VString((fRoot / "App").c_str()); }
    VString GetUserFolderPath() override { return VString((fRoot / "config/8Z").c_str()); }
    fs::path fRoot;
};

class SpellCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
    }
    void SetUp() override { Start(); }
    void TearDown() override { VSpellChecker::Get().Reset(); }
    // The application's start: the checker makes its engine when needed.
    void Start()
    {
        VSpellChecker& checker = VSpellChecker::Get();
        checker.Reset();
        checker.SetApplicationIntf(&fFolders);
        checker.SetHunSpellClientCreator(&VHunSpellCheckerClient::Create);
        checker.SetActive(true);
    }
    VHunSpellCheckerClient* Engine() const
    {
        return dynamic_cast<VHunSpellCheckerClient*>(VSpellChecker::Get().GetClient());
    }

    SpellFolders fFolders;
    interp_test::Harness fHarness;
};

}   // namespace

TEST_F(SpellCommands, TheListNamesEachDictionaryOnceAndTheChoiceGoesByNameLanguageOrID)
{
    ASSERT_EQ(fHarness.Run("Declare longint array(aIDs;0)\nDeclare text array(aNames;0)\n"
                           "Declare text array(aLanguages;0)\n"
                           "Spell get dictionary list(aIDs;aNames;aLanguages)\nvCount:=Array length(aNames)\n"
                           "vName1:=aNames{1}\nvName2:=aNames{2}\nvName3:=aNames{3}\n"
                           "vID1:=aIDs{1}\nvLanguage1:=aLanguages{1}\nvLanguage3:=aLanguages{3}\n"),
              0);
    // en_US from the database hides the application's copy.
    EXPECT_EQ(fHarness.Real("vCount"), 3);
    EXPECT_EQ(fHarness.Text("vName1"), "en_US");
    EXPECT_EQ(fHarness.Text("vName2"), "fr_FR");
    EXPECT_EQ(fHarness.Text("vName3"), "xx_Latin9");
    EXPECT_EQ(fHarness.Real("vID1"), 1033);
    EXPECT_NE(fHarness.Text("vLanguage1").find("English"), std::string::npos) << fHarness.Text("vLanguage1");
    EXPECT_EQ(fHarness.Text("vLanguage3"), "unknown");

    struct Case {
        const char* fArgument;
        bool fOK;
        double fID;
    };
    const Case cases[] = {
        {"\"en_US\"", true, 1033},
        {"\"fr-FR\"", true, 1036},
        {"\"en-US\"", true, 1033},
        {"1036", true, 1036},
        {"\"../Resources/Hunspell/en_US\"", false, 1036},
        {"\"de_DE\"", false, 1036},
        {"4242", false, 1036},
        {"\"en_US\"+Character of code(13)", false, 1036},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(fHarness.Run(std::string("Spell set current dictionary(") + c.fArgument +
                               ")\nvOK:=OK\nvID:=Spell get current dictionary\n"),
                  0)
            << c.fArgument;
        EXPECT_EQ(fHarness.Real("vOK"), c.fOK ? 1 : 0) << c.fArgument;
        EXPECT_EQ(fHarness.Real("vID"), c.fID) << c.fArgument;
    }
}

TEST_F(SpellCommands, AMethodWalksAParagraphWordByWord)
{
    ASSERT_EQ(fHarness.Run("Spell set current dictionary(\"en_US\")\n"), 0);
    // Each misspelled word in text order with its 1-based start and length
    // and its suggestions; a soft hyphen inside a word counts in its length.
    const std::string method =
        "vText:=\"I saw teh dgo on \"+Character of code(173)+\"the mat, a hou\"+Character of code(173)+\"sse.\"\n"
        "vFound:=\"\"\nvPos:=1\nvGuesses:=0\nvDone:=False\n"
        "Declare text array(aGuesses;0)\n"
        "While (Not(vDone))\n"
        "  Spell check text(vText;vStart;vLength;vPos;aGuesses)\n"
        "  If (OK=1)\n    vDone:=True\n  Else\n"
        "    vFound:=vFound+Value to text(vStart)+\":\"+Value to text(vLength)+\" \"\n"
        "    If (Array length(aGuesses)>0)\n      vGuesses:=vGuesses+1\n    End if\n"
        "    vPos:=vStart+vLength\n  End if\nEnd while\n"
        "vEndStart:=vStart\nvEndLength:=vLength\nvEndGuesses:=Array length(aGuesses)\n";
    ASSERT_EQ(fHarness.Run(method), 0);
    EXPECT_EQ(fHarness.Text("vFound"), "7:3 11:3 30:7 ");
    EXPECT_EQ(fHarness.Real("vGuesses"), 3);
    EXPECT_EQ(fHarness.Real("vEndStart"), 0);
    EXPECT_EQ(fHarness.Real("vEndLength"), 0);
    EXPECT_EQ(fHarness.Real("vEndGuesses"), 0);

    // A word at 1 to 6 is found from position 5, not from 7 nor beyond the text.
    const std::pair<int, bool> positions[] = {{5, true}, {6, true}, {7, false}, {100, false}};
    for (const auto& [position, found] : positions) {
        ASSERT_EQ(fHarness.Run("Spell check text(\"zzqvxx good\";vStart;vLength;" + std::to_string(position) +
                               ")\nvOK:=OK\n"),
                  0);
        EXPECT_EQ(fHarness.Real("vOK"), found ? 0 : 1) << position;
        EXPECT_EQ(fHarness.Real("vStart"), found ? 1 : 0) << position;
        EXPECT_EQ(fHarness.Real("vLength"), found ? 6 : 0) << position;
    }
}

// The words a method's walk finds are those the hunspell program lists
// for the same text with the same dictionary, in the same order.
TEST_F(SpellCommands, TheWalkFindsTheWordsTheHunspellProgramLists)
{
    if (std::system("command -v hunspell >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the hunspell program is not installed";
    const std::string paragraph = "I saw teh dgo on the mat, a hous is good and the wrld is a cat";
    const fs::path input = fs::temp_directory_path() / ("ovak-spellcmd-text-" + std::to_string(::getpid()));
    std::ofstream(input) << paragraph << "\n";
    const std::string command = "hunspell -l -d " + (kFixtures / "en_US").string() + " < " + input.string();
    std::string listed;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe) != nullptr)
            listed += std::string(line).substr(0, std::strcspn(line, "\n")) + " ";
        (void)::pclose(pipe);
    }
    fs::remove(input);
    ASSERT_FALSE(listed.empty());
    ASSERT_EQ(fHarness.Run("Spell set current dictionary(\"en_US\")\n"), 0);
    const std::string method = "vText:=\"" + paragraph +
                               "\"\nvFound:=\"\"\nvPos:=1\nvDone:=False\n"
                               "While (Not(vDone))\n"
                               "  Spell check text(vText;vStart;vLength;vPos)\n"
                               "  If (OK=1)\n    vDone:=True\n  Else\n"
                               "    vFound:=vFound+Part of a text(vText;vStart;vLength)+\" \"\n"
                               "    vPos:=vStart+vLength\n  End if\nEnd while\n";
    ASSERT_EQ(fHarness.Run(method), 0);
    EXPECT_EQ(fHarness.Text("vFound"), listed);
}

TEST_F(SpellCommands, AWalkSeesTheTextChangedBetweenItsCalls)
{
    ASSERT_EQ(fHarness.Run("Spell set current dictionary(\"en_US\")\n"), 0);
    // The same variable checked, changed in place by a character, by
    // appending and through a copy that shared its text, and checked again:
    // each check answers for the text as it is at that call.
    const std::string method = "vText:=\"the dgo saw a cat\"\nvCopy:=vText\n"
                               "Spell check text(vText;vS1;vL1;1)\n"
                               "vText[[5]]:=\"d\"\nvText[[6]]:=\"o\"\nvText[[7]]:=\"g\"\n"
                               "Spell check text(vText;vS2;vL2;1)\nvOK2:=OK\n"
                               "vText:=vText+\" qzqz\"\n"
                               "Spell check text(vText;vS3;vL3;1)\n"
                               "Spell check text(vCopy;vS4;vL4;1)\n";
    ASSERT_EQ(fHarness.Run(method), 0);
    EXPECT_EQ(fHarness.Real("vS1"), 5);    // "dgo"
    EXPECT_EQ(fHarness.Real("vOK2"), 1);   // "dog": nothing misspelled
    EXPECT_EQ(fHarness.Real("vS3"), 19);   // "qzqz"
    EXPECT_EQ(fHarness.Real("vL3"), 4);
    EXPECT_EQ(fHarness.Real("vS4"), 5);   // the copy kept its own text
}

TEST_F(SpellCommands, LearnedWordsAreAcceptedAtOnceAndAfterARestart)
{
    const std::string check = "Spell check text(\"ovakword zzqtemp\";vStart;vLength;1)\nvOK:=OK\n";
    ASSERT_EQ(fHarness.Run("Spell set current dictionary(\"en_US\")\n" + check), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
    ASSERT_EQ(fHarness.Run("Declare text array(aWords;2)\naWords{1}:=\"ovakword\"\naWords{2}:=\"zzqtemp\"\n"
                           "Spell add to user dictionary(aWords)\n" +
                           check),
              0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    ASSERT_EQ(fHarness.Run("Spell add to user dictionary(\"secondword\")\n"
                           "Spell check text(\"secondword\";vStart;vLength;1)\nvOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);

    // A restart: the engine goes (its personal dictionary is written) and a
    // new one reads the words back from the file.
    Start();
    EXPECT_TRUE(fs::exists(fFolders.fRoot / "config/8Z/UserSpellDictionary_en_US.dic"));
    ASSERT_EQ(fHarness.Run("Spell set current dictionary(\"en_US\")\n" + check +
                           "Spell check text(\"secondword\";vStart;vLength;1)\nvOK2:=OK\n"),
              0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    EXPECT_EQ(fHarness.Real("vOK2"), 1);
    ASSERT_NE(Engine(), nullptr);
    EXPECT_EQ(Engine()->GetDictionaryReadCount(), 1u);

    // Switching away and back reads no dictionary file again.
    ASSERT_EQ(fHarness.Run("Spell set current dictionary(\"fr_FR\")\nSpell set current dictionary(\"en_US\")\n"
                           "Spell set current dictionary(\"fr_FR\")\nvOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    EXPECT_EQ(Engine()->GetDictionaryReadCount(), 2u);
}

TEST_F(SpellCommands, WrongCallsChangeNothing)
{
    // No dictionary chosen: nothing is misspelled; no form: the dialog
    // command does nothing and leaves OK as it was.
    ASSERT_EQ(fHarness.Run("Spell check text(\"zzqv\";vStart;vLength;1)\nvOK:=OK\nSpell checking\nvOK2:=OK\n"), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    EXPECT_EQ(fHarness.Real("vOK2"), 1);
    EXPECT_EQ(fHarness.Run("vID:=Spell get current dictionary\n"), 0);
    EXPECT_EQ(fHarness.Real("vID"), 0);
}

// The dialog command on a focused text entry: the modal dialog walks its
// text; a replacement and an ignored word change the text as the user
// chose, and the dialog closes by itself at the end.
TEST_F(SpellCommands, SpellCheckingRunsTheDialogOnTheFocusedTextEntry)
{
    ASSERT_EQ(fHarness.Run("Spell set current dictionary(\"en_US\")\nvText:=\"teh cat dgo\"\n"), 0);
    const char* kForm = R"({"width":300,"height":100,"pages":[null,{"objects":{
 "tText":{"type":"input","dataSource":"vText","left":10,"top":10,"width":200,"height":20}
}}]})";
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(kForm), definition), VE_OK);
    auto form = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Speller"), nullptr, definition.GetObject()));
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(form.Get()));
    auto* text = dynamic_cast<VFormObject_TextEdit*>(entry.FindObjectByName(VString("tText")));
    ASSERT_NE(text, nullptr);
    text->CreateTEFrame();
    text->GetVFrameTextEdit()->SetText(VString("teh cat dgo"));
    entry.SetFocusedObject(text);

    dialogtest::ScriptedUser user;
    (void)VSpellCheckerDialog::Init();
    std::vector<std::string> words;
    user.Then("SpellCheckerDialog", [&](V8ZDialog* d) {
        VString word;
        (void)d->GetString(VString("vMispelledWord"), word);
        words.push_back(word.ToStdString());
        d->DoObjectAction(VString("vReplace"));
        (void)d->GetString(VString("vMispelledWord"), word);
        words.push_back(word.ToStdString());
        d->DoObjectAction(VString("vIgnore"));
    });
    entry.PushFormEvent(1, nullptr);
    const int error = fHarness.Run("Spell checking\n");
    entry.PopFormEvent();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(words, (std::vector<std::string>{"teh", "dgo"}));
    EXPECT_EQ(text->GetEditedText().ToStdString(), "the cat dgo");
    EXPECT_EQ(user.Pending("SpellCheckerDialog"), 0u);
    EXPECT_EQ(VSpellCheckerDialog::GetDialog(), nullptr);
    // The text entry's own run answers whether the end was reached: here
    // the user closes the dialog first.
    text->GetVFrameTextEdit()->SetText(VString("zzqv"));
    user.Then("SpellCheckerDialog", [](V8ZDialog* d) { d->DoObjectAction(VString("bClose")); });
    EXPECT_FALSE(text->VSTEV_SpellChecking());
    EXPECT_EQ(text->GetEditedText().ToStdString(), "zzqv");
    VSpellCheckerDialog::DeInit();
}
