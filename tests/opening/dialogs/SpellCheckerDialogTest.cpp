// The spelling dialog run modally over a text of the test's own, with a
// small English fixture dictionary and a scripted user who clicks the
// dialog's buttons by name: replacing, ignoring, closing early, a
// read-only text, an edited word and the suggestions list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opening/dialogs/VSpellCheckerDialog.h"
#include "platform/gui/VHunSpellCheckerClient.h"
#include "platform/gui/VSpellChecker.h"
#include "tests/app/dialogs/DialogScript.h"

using namespace ovak;

namespace {

// An absolute path built from the source directory, so the tests do not depend on the directory
// they are started from.
const VString kFixtures((std::string(OVAK_SOURCE_DIR) + "/tests/platform/gui/spellcheck/data").c_str());
const std::string kForm = "SpellCheckerDialog";

// Stands in for the document being checked. The checker reads the text through SC_GetText and
// changes it through SC_ReplaceText, so fText shows the outcome of the dialog's buttons.
struct CheckedText : ISpellCheckerDelegate {
    VString fText;
    bool fReadOnly = false;
    bool SC_IsReadOnly() const override { return fReadOnly; }
    VString SC_GetText() const override { return fText; }
    // The range counts from 0 and excludes inEnd, while GetSubString counts from 1. Replacing 0 to
    // 3 of "teh cat" with "the" takes an empty head and, from position 4, the 4 characters " cat",
    // giving "the cat". Both parts are copied before fText is overwritten.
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

// The result of GetString is dropped, so a failed read is not told apart from the value it leaves
// behind.
std::string Text(V8ZDialog* inDialog, const char* inName)
{
    VString value;
    (void)inDialog->GetString(VString(inName), value);
    return value.ToStdString();
}

class SpellCheckerDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One checker serves the whole process, so it is reset before use to drop what an earlier
        // test left in it.
        VSpellChecker& checker = VSpellChecker::Get();
        checker.Reset();
        ASSERT_TRUE(fEngine.IsLoaded());
        checker.SetClient(&fEngine);
        checker.SetActive(true);
        // The checker now points at members of this fixture. TearDown resets it before they are
        // destroyed.
        checker.SetDelegate(&fText);
        (void)VSpellCheckerDialog::Init();
        // Makes the dialog end by itself after the last word. The scripts rely on it, since most
        // of them never press bClose; TearDown turns it off again.
        VSpellCheckerDialog::ShouldCloseOnCheckComplete(true);
    }
    void TearDown() override
    {
        VSpellCheckerDialog::ShouldCloseOnCheckComplete(false);
        VSpellCheckerDialog::DeInit();
        VSpellChecker::Get().Reset();
    }

    VHunSpellCheckerClient fEngine{kFixtures, VString("en_US")};
    CheckedText fText;
    dialogtest::ScriptedUser fUser;
};

}   // namespace

TEST_F(SpellCheckerDialogTest, ReplacingAndIgnoringWalkToTheEndWhereTheDialogClosesByItself)
{
    fText.fText = VString("teh cat sat on dgo");
    std::vector<std::string> seen;
    // Queues the script for the next dialog of this form. It runs inside RunModal, so the captured
    // locals must live until that call returns.
    fUser.Then(kForm, [&](V8ZDialog* d) {
        seen.push_back(Text(d, "vCommentMispelledWord") + "|" + Text(d, "vMispelledWord") + "|" + Text(d, "vNewWord"));
        EXPECT_EQ(Text(d, "vCommentNewWord"), "Replace with:");
        // Replaces "teh" with the proposed "the" and moves on to the next unknown word, so the
        // dialog's variables already describe "dgo" on the next line.
        d->DoObjectAction(VString("vReplace"));
        seen.push_back(Text(d, "vMispelledWord") + "|" + Text(d, "vNewWord"));
        d->DoObjectAction(VString("vIgnore"));
    });
    // True means that the check reached the end of the text, whether the words were replaced or
    // ignored.
    EXPECT_TRUE(VSpellCheckerDialog::RunModal());
    EXPECT_EQ(seen, (std::vector<std::string>{"Not in dictionary:|teh|the", "dgo|dog"}));
    EXPECT_EQ(fText.fText.ToStdString(), "the cat sat on dgo");
    EXPECT_EQ(fUser.fShown, (std::vector<std::string>{kForm}));
    EXPECT_EQ(VSpellCheckerDialog::GetDialog(), nullptr);
    // "dgo" stays ignored in this document: nothing is left to show.
    EXPECT_TRUE(VSpellCheckerDialog::RunModal());
    // Still 1: the second RunModal answered without showing a dialog.
    EXPECT_EQ(fUser.fShown.size(), 1u);
    // Continuous checking is as it was before.
    EXPECT_FALSE(VSpellChecker::Get().IsEnabledContinuousSpellCheck());
}

TEST_F(SpellCheckerDialogTest, ClosingBeforeTheEndAnswersFalse)
{
    fText.fText = VString("teh dgo");
    fUser.Then(kForm, [](V8ZDialog* d) {
        // vNext and vPrev move between the unknown words without changing the text or ignoring
        // anything, so "teh" is found again on the way back.
        d->DoObjectAction(VString("vNext"));
        EXPECT_EQ(Text(d, "vMispelledWord"), "dgo");
        d->DoObjectAction(VString("vPrev"));
        EXPECT_EQ(Text(d, "vMispelledWord"), "teh");
        d->DoObjectAction(VString("bClose"));
    });
    // False because bClose ended the dialog with both words still unknown.
    EXPECT_FALSE(VSpellCheckerDialog::RunModal());
    EXPECT_EQ(fText.fText.ToStdString(), "teh dgo");
    // Without a text nothing is shown.
    VSpellChecker::Get().SetDelegate(nullptr);
    // With no text to check there is nothing left to do, which counts as complete. The count below
    // confirms that no dialog appeared.
    EXPECT_TRUE(VSpellCheckerDialog::RunModal());
    EXPECT_EQ(fUser.fShown.size(), 1u);
}

TEST_F(SpellCheckerDialogTest, AReadOnlyTextCannotBeReplaced)
{
    fText.fText = VString("teh cat");
    fText.fReadOnly = true;
    fUser.Then(kForm, [](V8ZDialog* d) {
        EXPECT_FALSE(d->GetEnabled(VString("vReplace"), false));
        EXPECT_FALSE(d->GetEnabled(VString("vReplaceAlways"), false));
        EXPECT_TRUE(d->GetEnabled(VString("vIgnore"), false));
        EXPECT_TRUE(d->GetEnabled(VString("vLearn"), false));
        d->DoObjectAction(VString("vReplace"));   // disabled: nothing happens
        EXPECT_EQ(Text(d, "vMispelledWord"), "teh");
        // Learning changes the dictionary and not the text, so it works on a read-only text. "teh"
        // was the only unknown word, so the check completes and RunModal answers true.
        d->DoObjectAction(VString("vLearn"));
    });
    EXPECT_TRUE(VSpellCheckerDialog::RunModal());
    EXPECT_EQ(fText.fText.ToStdString(), "teh cat");
    EXPECT_TRUE(fEngine.HasLearnedWord(VString("teh")));
}

TEST_F(SpellCheckerDialogTest, AnEditedWordIsNotReplacedOnceButAlwaysAndSuggestionsFillTheNewWord)
{
    fText.fText = VString("dgo on dgo");
    fUser.Then(kForm, [](V8ZDialog* d) {
        std::vector<VString> suggestions;
        // ASSERT returns from this lambda only, not from the test; the rest of the script is then
        // skipped.
        ASSERT_TRUE(d->GetTextArray(VString("vSuggestions"), suggestions));
        ASSERT_FALSE(suggestions.empty());
        // Selections count from 1, so the dialog starts on the first suggestion, which is
        // suggestions[0] in the vector.
        EXPECT_EQ(d->GetArraySelection(VString("vSuggestions")), 1);
        // Selecting nothing empties the new word; an element fills it.
        d->SetArraySelection(VString("vSuggestions"), 0);
        // The selection is set on the array vSuggestions, but the edit is reported for the object
        // vListSuggestions; that report is what refreshes vNewWord.
        d->DoObjectEdited(VString("vListSuggestions"));
        EXPECT_EQ(Text(d, "vNewWord"), "");
        d->SetArraySelection(VString("vSuggestions"), 1);
        d->DoObjectEdited(VString("vListSuggestions"));
        EXPECT_EQ(Text(d, "vNewWord"), suggestions[0].ToStdString());
        // The word shown edited: a single replacement does nothing.
        d->SetString(VString("vMispelledWord"), VString("dgox"), true);
        // "dgox" no longer matches the word found in the text, so the button neither replaces nor
        // moves on.
        d->DoObjectAction(VString("vReplace"));
        EXPECT_EQ(Text(d, "vMispelledWord"), "dgox");
        d->SetString(VString("vMispelledWord"), VString("dgo"), true);
        d->SetString(VString("vNewWord"), VString("dog"), true);
        // Replaces both occurrences of "dgo" at once. No unknown word is left, so vMispelledWord
        // becomes empty and the dialog ends.
        d->DoObjectAction(VString("vReplaceAlways"));
        EXPECT_EQ(Text(d, "vMispelledWord"), "");
    });
    EXPECT_TRUE(VSpellCheckerDialog::RunModal());
    EXPECT_EQ(fText.fText.ToStdString(), "dog on dog");
}
