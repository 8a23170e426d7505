// The backup and journal dialogs driven by a scripted user: the restore
// dialog over a real archive (restored bytes compared with cmp), with and
// without a destination, cancelled, from the file dialog, and over a
// damaged archive; the journal integration question; the choice before a
// restore of a damaged data file; the missing-journal dialog and its file
// dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "maintenance/VBackupDialogs.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/mac/ShellServices.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/app/dialogs/DialogScript.h"

using namespace ovak;
using filetest::Output;
using filetest::TempFolder;

namespace {

// Takes a path without a trailing slash and adds it, as the slash is what makes the path name a
// folder: "/x/chosen" becomes "/x/chosen/".
VFilePath DialogFolder(const std::string& inPath) { return VFilePath(VString((inPath + "/").c_str())); }
VFilePath DialogFilePath(const std::string& inPath) { return VFilePath(VString(inPath.c_str())); }

// The result of GetString is dropped, so a failed lookup is not reported here. The caller's
// comparison with the expected text has to catch it.
std::string Text(V8ZDialog* inDialog, const char* inVariable)
{
    VString text;
    (void)inDialog->GetString(VString(inVariable), text);
    return text.ToStdString();
}

// Builds a small source tree and a real archive of it for each test, so a restore can be compared
// with its source. The archive is compressed and carries parity, which makes the restore pass
// through those filters too.
class RestoreDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShellServices_SetHeadless(true);
        // The logger holds this fixture's address and collects the opened URLs in fOpened.
        // TearDown has to remove it, or a later call would write into a destroyed fixture.
        ShellServices_SetLogger([this](const VString& inURL) { fOpened.push_back(inURL.ToStdString()); });
        fTemp.Write("src/Shop/data.8ZD", std::string(70000, 'd') + "end");
        fTemp.Write("src/Shop/Settings/backup.8ZSettings", "<Preferences8Z/>");
        fTemp.Write("src/Shop/empty.txt", "");
        VArchiveStreamWrapper writer;
        writer.SetCompressionMode(1);
        writer.SetRedundancy(8);
        VFile archive(DialogFilePath(fArchive));
        // The writer gets the address of the file, so archive has to stay in scope until Proceed
        // has returned.
        writer.SetDestinationFile(&archive);
        VFolder folder(DialogFolder(fTemp.P("src/Shop")));
        // A fatal failure in SetUp keeps the test body from running, so no test works on an
        // archive that was not written.
        ASSERT_EQ(writer.AddFolder(&folder), VE_OK);
        ASSERT_EQ(writer.Proceed(), VE_OK);
    }
    void TearDown() override { ShellServices_SetLogger(nullptr); }
    // The restored tree is the source, byte for byte.
    void ExpectRestored(const std::string& inFolder)
    {
        // diff -r also reports files found on one side only, and it prints nothing when the trees
        // are equal, so the output is exactly "same". The quotes keep the shell from reading the
        // brackets of data[0001] as a pattern. The archive keeps the name of the folder added to
        // it, hence /Shop.
        EXPECT_EQ(Output("diff -r '" + fTemp.P("src/Shop") + "' '" + inFolder + "/Shop' && echo same"), "same\n");
    }

    // Has to stay declared before fArchive, whose initializer calls fTemp.P: members are
    // initialized in the order of their declaration.
    TempFolder fTemp{"ovak-restore-dialog"};
    std::string fArchive = fTemp.P("data[0001].8BK");
    std::vector<std::string> fOpened;
};

}   // namespace

TEST_F(RestoreDialog, TheUserChoosesTheFolderAndStartsTheRestore)
{
    dialogtest::ScriptedUser user;
    std::string proposed;
    // Both start as the opposite of what is expected below, so the checks fail if the script never
    // runs.
    bool chooseEnabled = false, runningBefore = true;
    // The script is registered before the dialog is opened, because the call below returns only
    // once the dialog is over. It reads the proposed values first, then overwrites the folder and
    // confirms.
    user.Then("BackupRestoreP", [&](V8ZDialog* d) {
        proposed = Text(d, "var_DestinationFolder");
        chooseEnabled = d->GetEnabled(VString("b_Choose"), false);
        (void)d->GetBool(VString("varB_C_restoreIsRunning"), runningBefore);
        d->SetString(VString("var_DestinationFolder"), VString(fTemp.P("chosen").c_str()), true);
        d->DoObjectAction(VString("b_ok"));
    });
    VFilePath archive = DialogFilePath(fArchive), restored;
    EXPECT_TRUE(xBackupOpenRestoreDialog(restored, &archive, nullptr, false));
    // The proposal is the archive's path with its extension replaced by a slash: data[0001].8BK
    // gives data[0001]/ beside it.
    EXPECT_EQ(proposed, fTemp.P("data[0001]/"));
    EXPECT_TRUE(chooseEnabled);
    EXPECT_FALSE(runningBefore);
    // The folder was typed without a trailing slash and comes back with one.
    EXPECT_EQ(restored.GetPath().ToStdString(), fTemp.P("chosen/"));
    ExpectRestored(fTemp.P("chosen"));
    // Asked by the user: the end is told and the folder shown.
    ASSERT_EQ(user.fAlerts.size(), 1u);
    // Fatal on purpose: fOpened[0] is read next and must exist.
    ASSERT_EQ(fOpened.size(), 1u);
    EXPECT_NE(fOpened[0].find(fTemp.P("chosen")), std::string::npos) << fOpened[0];
    EXPECT_NE(xBackupGetLastRestoreTime().GetStamp(), 0);
}

TEST_F(RestoreDialog, AGivenDestinationRestoresAtOnceWithoutAsking)
{
    // Shown to a user: the folder choice is off and nothing is asked.
    {
        dialogtest::ScriptedUser user;
        VFilePath archive = DialogFilePath(fArchive), destination = DialogFolder(fTemp.P("given")), restored;
        EXPECT_TRUE(xBackupOpenRestoreDialog(restored, &archive, &destination, false));
        // No script was registered for this dialog, so the restore has to start and end without a
        // click.
        EXPECT_EQ(user.fShown, std::vector<std::string>{"BackupRestoreP"});
        EXPECT_TRUE(user.fAlerts.empty());
        EXPECT_EQ(restored.GetPath().ToStdString(), fTemp.P("given/"));
        ExpectRestored(fTemp.P("given"));
    }
    // Nobody there (a headless run): the same restore, without the dialog.
    {
        // Create returns no dialog, so a restore that succeeds under this presenter cannot have
        // needed one.
        struct Headless : I8ZDialogPresenter {
            V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
            bool InterceptDialog(const VString&) override { return true; }
            bool IsHeadless() const override { return true; }
        } headless;
        // Current() gives a reference to the shared presenter pointer. It is saved and put back
        // because headless is a local object and the pointer would dangle after this block. The
        // check in between is an EXPECT, which does not leave the function before the pointer is
        // restored.
        I8ZDialogPresenter* previous = I8ZDialogPresenter::Current();
        I8ZDialogPresenter::Current() = &headless;
        VFilePath archive = DialogFilePath(fArchive), destination = DialogFolder(fTemp.P("headless")), restored;
        EXPECT_TRUE(xBackupOpenRestoreDialog(restored, &archive, &destination, false));
        I8ZDialogPresenter::Current() = previous;
        ExpectRestored(fTemp.P("headless"));
    }
    EXPECT_TRUE(fOpened.empty());
}

TEST_F(RestoreDialog, CancelledOrRefusedRestoresAnswerFalse)
{
    dialogtest::ScriptedUser user;
    VFilePath archive = DialogFilePath(fArchive), restored;
    // Cancelled in the dialog: nothing restored.
    user.Click("BackupRestoreP", "b_Cancel");
    EXPECT_FALSE(xBackupOpenRestoreDialog(restored, &archive, nullptr, false));
    EXPECT_FALSE(std::filesystem::exists(fTemp.P("data[0001]")));
    // No archive given and the file dialog cancelled: no dialog at all.
    user.fShown.clear();
    // No answer was pushed for the file dialog, and that stands for the cancel.
    EXPECT_FALSE(xBackupOpenRestoreDialog(restored, nullptr, nullptr, false));
    EXPECT_TRUE(user.fShown.empty());
    // The archive chosen in the file dialog, the proposed folder kept.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Path(EQuestionKind::kFileOpen, VString(fArchive.c_str())));
    user.Click("BackupRestoreP", "b_ok");
    EXPECT_TRUE(xBackupOpenRestoreDialog(restored, nullptr, nullptr, false));
    ExpectRestored(fTemp.P("data[0001]"));
    // A damaged archive: false, and the user is told.
    fTemp.Write("bad[0001].8BK", "BK07 this is not an archive");
    // Alerts are cleared so that the count below covers only the damaged archive.
    user.fAlerts.clear();
    VFilePath bad = DialogFilePath(fTemp.P("bad[0001].8BK")), destination = DialogFolder(fTemp.P("bad"));
    user.Click("BackupRestoreP", "b_ok");
    EXPECT_FALSE(xBackupOpenRestoreDialog(restored, &bad, nullptr, false));
    EXPECT_EQ(user.fAlerts.size(), 1u);
    // Given a destination, the damaged archive is refused without asking.
    user.fAlerts.clear();
    EXPECT_FALSE(xBackupOpenRestoreDialog(restored, &bad, &destination, false));
    EXPECT_TRUE(user.fAlerts.empty());
}

TEST(JournalDialogs, IntegrationQuestionAnswersOneOrTwo)
{
    dialogtest::ScriptedUser user;
    VBackupIntegrateDelegate question;
    // Starts at 0, which is neither answer, so the check for 1 proves that Show wrote it.
    int32_t answer = 0;
    bool selected = false;
    user.Then("BackupIntegrat", [&](V8ZDialog* d) {
        (void)d->GetBool(VString("br_Integrate"), selected);
        d->DoObjectAction(VString("b_OK"));
    });
    EXPECT_TRUE(question.Show(answer));
    EXPECT_TRUE(selected);
    EXPECT_EQ(answer, 1);
    // The script sets both buttons itself and does not count on one switching the other off.
    user.Then("BackupIntegrat", [](V8ZDialog* d) {
        d->SetBool(VString("br_Integrate"), false, true);
        d->SetBool(VString("br_NewJournal"), true, true);
        d->DoObjectAction(VString("b_OK"));
    });
    EXPECT_TRUE(question.Show(answer));
    EXPECT_EQ(answer, 2);
    user.Click("BackupIntegrat", "bCancel");
    // After a cancel only the false result is checked, not what answer holds.
    EXPECT_FALSE(question.Show(answer));
}

TEST(JournalDialogs, DamagedDataFileChoiceKeepsOrDeletes)
{
    dialogtest::ScriptedUser user;
    VBackupRestoreManualDelegate choice;
    choice.SetFileName(VString("Invoices.8ZD"));
    // The two checks belong together: the name must be in the message and its placeholder must be
    // gone.
    EXPECT_NE(choice.GetMessage().ToStdString().find("Invoices.8ZD"), std::string::npos);
    EXPECT_EQ(choice.GetMessage().ToStdString().find("{FileName}"), std::string::npos);
    std::string title;
    bool thermoVisible = true;
    user.Then("BackupRestoreManual", [&](V8ZDialog* d) {
        VString t;
        (void)d->GetTitle(VString("rd_Rename"), false, t);
        title = t.ToStdString();
        thermoVisible = d->GetVisible(VString("thermo_Restore"), false);
        d->DoObjectAction(VString("b_next"));
    });
    EXPECT_TRUE(choice.Show());
    EXPECT_EQ(title, choice.GetMessage().ToStdString());
    EXPECT_FALSE(thermoVisible);
    // The script touched neither option, so 1 is the preselected choice.
    EXPECT_EQ(choice.GetUserChoice(), 1);
    // Both clicks are played in the single Show below, in this order: the option first, then the
    // confirmation.
    user.Click("BackupRestoreManual", "rd_Delete");
    user.Click("BackupRestoreManual", "b_next");
    EXPECT_TRUE(choice.Show());
    EXPECT_EQ(choice.GetUserChoice(), 2);
    user.Click("BackupRestoreManual", "bCancel");
    EXPECT_FALSE(choice.Show());
}

TEST(JournalDialogs, MissingJournalOpensCreatesOrGoesOnWithout)
{
    dialogtest::ScriptedUser user;
    TempFolder temp("ovak-journal-dialog");
    temp.Write("old.journal", "");
    VJournalOpenCreateDelegate dialog(DialogFilePath(temp.P("Invoices.8ZD")));
    // The name comes from the data file, with the extension replaced: Invoices.8ZD gives
    // Invoices.journal.
    EXPECT_EQ(dialog.GetProposedName().ToStdString(), "Invoices.journal");
    struct Case {
        const char* fButton;
        std::vector<VScriptedAnswer> fFileAnswers;
        bool fValidated;
        eJournalPathUserAnswer fAnswer;
        std::string fPath;
    };
    // Going on without a journal returns false just as a cancel does, so the caller has to read
    // the answer to tell them apart. The path is filled only where the dialog was validated.
    const Case cases[] = {
        {"bDebug", {}, false, kJournalAnswer_WithoutJournal, ""},
        {"bOpen",
         {VScriptedAnswer::Path(EQuestionKind::kFileOpen, VString(temp.P("old.journal").c_str()))},
         true,
         kJournalAnswer_OpenExisting,
         temp.P("old.journal")},
        // The new journal's name gets its extension.
        {"bCreate",
         {VScriptedAnswer::Path(EQuestionKind::kFileSave, VString(temp.P("fresh").c_str()))},
         true,
         kJournalAnswer_CreateNew,
         temp.P("fresh.journal")},
        // A file dialog cancelled keeps the dialog open; closing it is answer 0.
        {"bCreate", {VScriptedAnswer::Cancel(EQuestionKind::kFileSave)}, false, kJournalAnswer_Cancelled, ""},
        {"bCancel", {}, false, kJournalAnswer_Cancelled, ""},
    };
    // One dialog object serves all the cases. The cancelled bCreate follows a successful one, so
    // its empty path also shows that fresh.journal is not carried over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fButton);
        // Drops file dialog answers an earlier case may have left, which would otherwise be taken
        // by this one.
        VScriptedAnswers::Get().Reset();
        for (const VScriptedAnswer& a : c.fFileAnswers)
            VScriptedAnswers::Get().Push(a);
        std::string shownName;
        user.Then("LogFileNotFound", [&](V8ZDialog* d) {
            shownName = Text(d, "journalName");
            d->DoObjectAction(VString(c.fButton));
        });
        VFilePath path;
        // Starts as kJournalAnswer_OpenExisting, so in every case but bOpen the check proves that
        // Choose set the answer.
        eJournalPathUserAnswer answer = kJournalAnswer_OpenExisting;
        EXPECT_EQ(dialog.Choose(path, answer), c.fValidated);
        EXPECT_EQ(answer, c.fAnswer);
        EXPECT_EQ(path.GetPath().ToStdString(), c.fPath);
        EXPECT_EQ(shownName, "Invoices.journal");
    }
}
