// Alerts, file dialogs and the panels answered from the script: the
// answers a real dialog could give are taken, anything else is a cancel,
// and every question is recorded with what it showed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>
#include <unistd.h>

#include "platform/core/VFile.h"
#include "platform/core/VFileKind.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VFileDialog.h"
#include "platform/gui/VPanels.h"
#include "tests/support/VGuiDriver.h"

using namespace ovak;

namespace {

// Fixture for the dialog tests. GoogleTest builds a new instance for each test, so each starts
// with its own driver member and a newly filled directory. The directory holds two one-byte files,
// notes.txt and image.png, and an empty folder, sub; the tests rely on exactly these names
// existing.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs going on at the same time out of each other's files.
        // Tests in one process get the same name, so TearDown has to remove the directory before
        // the next SetUp fills it again.
        fDir = std::filesystem::temp_directory_path() / ("gui-dialogs-" + std::to_string(::getpid()));
        // Creates fDir as well as sub, so this must come before the files are written.
        std::filesystem::create_directories(fDir / "sub");
        // The unnamed stream is destroyed at the end of the statement, so the file is closed and
        // on disk before a dialog looks at it.
        std::ofstream(fDir / "notes.txt") << "x";
        std::ofstream(fDir / "image.png") << "x";
    }
    void TearDown() override { std::filesystem::remove_all(fDir); }
    // Only joins the names and checks nothing, so it can also name files that do not exist, which
    // the refusal cases need.
    VString P(const std::string& inRelative) const { return VString((fDir / inRelative).string()); }

    VGuiDriver driver;
    std::filesystem::path fDir;
};

TEST_F(Dialogs, AlertAnsweredThroughTheDriverAndRecorded)
{
    // Answers are queued before the dialog is run, because Run takes one and returns without
    // waiting for a user. The number is a zero-based index into fButtons, so 2 is "Cancel".
    driver.AnswerNextAlert(2);
    VAlertDescription alert;
    alert.fTitle = VString("Reload");
    alert.fMessage = VString("The file changed on disk.");
    alert.fDetail = VString("Reload it?");
    alert.fButtons = {VString("Reload"), VString("Keep"), VString("Cancel")};
    alert.fCancelButton = 2;
    EXPECT_EQ(VAlert::Run(alert), 2);

    std::vector<VScriptedQuestion> asked = driver.GetQuestions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fKind, EQuestionKind::kAlert);
    EXPECT_EQ(asked[0].fTitle.ToStdString(), "Reload");
    EXPECT_EQ(asked[0].fMessage.ToStdString(), "The file changed on disk.");
    EXPECT_EQ(asked[0].fDetail.ToStdString(), "Reload it?");
    ASSERT_EQ(asked[0].fChoices.size(), 3u);
    EXPECT_EQ(asked[0].fChoices[1].ToStdString(), "Keep");

    // No answer, or one that names no button: the cancel button.
    EXPECT_EQ(VAlert::Run(alert), 2);
    // Valid indexes for three buttons are 0 to 2, so 3 is one past the end.
    driver.AnswerNextAlert(3);
    EXPECT_EQ(VAlert::Run(alert), 2);
    // With no cancel button the result is -1. The refused -4 is not passed through to the caller.
    alert.fCancelButton = -1;
    driver.AnswerNextAlert(-4);
    EXPECT_EQ(VAlert::Run(alert), -1);
}

TEST_F(Dialogs, StandardAlertsMapTheirButtons)
{
    // One button index seen through three numberings. Button 0 gives 1 from SaveChangesAlert, true
    // from YesNoAlert and 1 from AlertAsync; button 1 gives 0, false and 2. The async code is the
    // index plus one, which leaves 0 free to mean that no answer came, while SaveChangesAlert
    // reports that case as 2, the same as its third button.
    struct Case {
        int32_t fButton;   // -1: no answer
        int32_t fSaveChanges;
        bool fYes;
        int32_t fAsync;
    } cases[] = {{0, 1, true, 1}, {1, 0, false, 2}, {2, 2, false, 3}, {-1, 2, false, 0}};
    for (const Case& c : cases) {
        // No row expects -7, so a call that never writes its result fails the comparison.
        int32_t answer = -7;
        // Each alert uses up one answer, so the same button is queued again before each of the
        // three calls. The row with -1 queues nothing and takes the unanswered path.
        if (c.fButton >= 0)
            driver.AnswerNextAlert(c.fButton);
        VAlert::SaveChangesAlert(VString("t"), VString("m"), answer);
        EXPECT_EQ(answer, c.fSaveChanges) << c.fButton;
        if (c.fButton >= 0)
            driver.AnswerNextAlert(c.fButton);
        EXPECT_EQ(VAlert::YesNoAlert(VString("m")), c.fYes) << c.fButton;
        if (c.fButton >= 0)
            driver.AnswerNextAlert(c.fButton);
        int32_t code = -7;
        VAlertDescription alert;
        alert.fButtons = {VString("Yes"), VString("No"), VString("Cancel")};
        // The callback writes to a local by reference and the value is read on the next line, so
        // it has to run before AlertAsync returns.
        VAlert::AlertAsync(alert, [&](int32_t inCode) { code = inCode; });
        EXPECT_EQ(code, c.fAsync) << c.fButton;
    }
    // A one-button alert still asks, with "OK".
    VAlert::Alert(VString("Done"));
    VScriptedQuestion last;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    ASSERT_EQ(last.fChoices.size(), 1u);
    EXPECT_EQ(last.fChoices[0].ToStdString(), "OK");
    // Zero here shows that each queued answer was taken by the alert it was meant for.
    EXPECT_EQ(driver.GetPendingAnswers(), 0u);
}

TEST_F(Dialogs, OpenDialogAnsweredWithAPathOrCancelled)
{
    VGetFileDialog open;
    open.SetTitle(VString("Open a document"));
    // AdoptRef takes over the reference that new created. The test keeps it for the whole run,
    // since it asks the filter for the chosen kind after each dialog.
    VRefPtr<VGetFileDialogFilter> filter = AdoptRef(new VGetFileDialogFilter);
    filter->AddTransientFileKind(VString("test.text"), VString("Text"), {VString("txt")});
    filter->AddTransientFileKind(VString("test.png"), VString("Picture"), {VString("png")});
    open.SetFilter(filter.Get());

    // Nothing chosen yet: no kind.
    EXPECT_EQ(filter->GetChosenFileKind(), nullptr);

    // The second argument is the one-based position of the chosen kind in the filter: 1 is
    // test.text, and 2, used further down, is test.png.
    driver.AnswerNextOpenFile(P("notes.txt"), 1);
    VFilePath path;
    ASSERT_TRUE(open.RunAndGetFilePath(path));
    EXPECT_EQ(path.GetPath().ToStdString(), (fDir / "notes.txt").string());
    // The returned kind carries a reference that the caller owns, so it is adopted and not
    // retained a second time.
    VRefPtr<VFileKind> kind = AdoptRef(filter->GetChosenFileKind());
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->GetID().ToStdString(), "test.text");

    // Cancelled: false, an empty path, no kind.
    driver.CancelNext(EQuestionKind::kFileOpen);
    EXPECT_FALSE(open.RunAndGetFilePath(path));
    // path still held notes.txt from the run before, so this shows that a cancel clears the output
    // and does not merely leave it alone.
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(filter->GetChosenFileKind(), nullptr);
    // No answer at all: the same.
    EXPECT_FALSE(open.RunAndGetFilePath(path));

    // What the dialog could not have offered is a cancel.
    const char* refused[] = {"missing.txt", "sub", "image.gif", "relative.txt"};
    // missing.txt and image.gif do not exist, and sub is a folder. The entry relative.txt is only
    // a marker: the loop swaps it for a bare "notes.txt", which is refused for lacking a full path
    // although a file of that name lies in the test directory.
    for (const char* name : refused) {
        VString answer = std::string(name) == "relative.txt" ? VString("notes.txt") : P(name);
        driver.AnswerNextOpenFile(answer);
        EXPECT_FALSE(open.RunAndGetFilePath(path)) << name;
    }
    // A missing file is fine when the options allow a new path.
    open.SetOptions(kFileDialog_PathNeedNotExist | kFileDialog_AllowNewPath);
    driver.AnswerNextOpenFile(P("missing.txt"));
    EXPECT_TRUE(open.RunAndGetFilePath(path));
    // ... but RunAndRetainFile wants an existing file.
    driver.AnswerNextOpenFile(P("missing.txt"));
    EXPECT_EQ(open.RunAndRetainFile(), nullptr);
    driver.AnswerNextOpenFile(P("image.png"), 2);
    VRefPtr<VFile> file = AdoptRef(open.RunAndRetainFile());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->Exists());

    // The record covers all runs since the start of the test, so entry 0 is the first one,
    // answered with notes.txt. Its choices are the IDs of the kinds, not their descriptions:
    // "test.png" and not "Picture".
    std::vector<VScriptedQuestion> asked = driver.GetQuestions();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].fKind, EQuestionKind::kFileOpen);
    EXPECT_EQ(asked[0].fTitle.ToStdString(), "Open a document");
    ASSERT_EQ(asked[0].fChoices.size(), 2u);
    EXPECT_EQ(asked[0].fChoices[1].ToStdString(), "test.png");
}

TEST_F(Dialogs, SaveAndFolderDialogs)
{
    VPutFileDialog save;
    save.SetDefaultFileName(VString("export.xml"));
    VFilePath path;
    // new.xml does not exist yet, which a save dialog accepts as long as its folder does.
    driver.AnswerNextSaveFile(P("new.xml"));
    ASSERT_TRUE(save.RunAndGetFilePath(path));
    EXPECT_EQ(path.GetPath().ToStdString(), (fDir / "new.xml").string());
    driver.AnswerNextSaveFile(P("no-such-folder/new.xml"));   // the folder must exist
    EXPECT_FALSE(save.RunAndGetFilePath(path));
    driver.AnswerNextSaveFile(P("sub"));   // a folder is not a file to save
    EXPECT_FALSE(save.RunAndGetFilePath(path));
    driver.AnswerNextSaveFile(P("notes.txt"));   // replacing a file is the user's choice
    EXPECT_TRUE(save.RunAndGetFilePath(path));
    VScriptedQuestion last;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    // The detail is the default file name the dialog opened with, not the notes.txt it was
    // answered with.
    EXPECT_EQ(last.fDetail.ToStdString(), "export.xml");

    VGetFolderDialog folder;
    driver.AnswerNextFolder(P("sub"));
    ASSERT_TRUE(folder.RunAndGetFilePath(path));
    EXPECT_TRUE(path.IsFolder());
    driver.AnswerNextFolder(P("notes.txt"));
    EXPECT_FALSE(folder.RunAndGetFilePath(path));
    // An answer of another kind is not taken by this dialog, and stays.
    driver.AnswerNextOpenFile(P("notes.txt"));
    EXPECT_FALSE(folder.RunAndGetFilePath(path));
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    EXPECT_TRUE(last.fKindMismatch);
    // Only the open-file answer is left. The refused answers before it were used up by their
    // dialogs; an answer of the wrong kind is not.
    EXPECT_EQ(driver.GetPendingAnswers(), 1u);
}

TEST_F(Dialogs, MultipleOpenGivesEveryPathOrNone)
{
    VGetFileDialog open;
    open.SetOptions(kFileDialog_MultipleSelection);
    // The first path goes in through Path and the further ones through fTexts, so one of each
    // makes the two paths expected below.
    VScriptedAnswer answer = VScriptedAnswer::Path(EQuestionKind::kFileOpen, P("notes.txt"));
    answer.fTexts = {P("image.png")};
    VScriptedAnswers::Get().Push(answer);
    std::vector<VFilePath> paths;
    ASSERT_TRUE(open.RunAndGetFilePaths(paths));
    EXPECT_EQ(paths.size(), 2u);
    // notes.txt is still the first path of this answer. One missing file cancels the whole
    // selection, and the two paths from the run before are cleared.
    answer.fTexts = {P("missing.png")};
    VScriptedAnswers::Get().Push(answer);
    EXPECT_FALSE(open.RunAndGetFilePaths(paths));
    EXPECT_TRUE(paths.empty());
}

TEST_F(Dialogs, ColourAndFontPanels)
{
    VColor colour(10, 20, 30);
    driver.AnswerNextColor(VColor(200, 100, 50, 255));
    ASSERT_TRUE(VColorPanel::RunModal(colour, VString("Pick")));
    // RunModal uses one variable for both directions: it opens on the colour passed in and
    // overwrites it with the choice.
    EXPECT_EQ(colour.GetRed(), 200);
    EXPECT_EQ(colour.GetBlue(), 50);
    VScriptedQuestion last;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    EXPECT_EQ(last.fKind, EQuestionKind::kColor);
    // The form is #RRGGBBAA in upper-case hex: 10, 20, 30 become 0A, 14, 1E, and the alpha left
    // out of the constructor counts as 255, or FF.
    EXPECT_EQ(last.fDetail.ToStdString(), "#0A141EFF");   // the colour it opened on
    // Cancelled: the colour is unchanged.
    EXPECT_FALSE(VColorPanel::RunModal(colour));
    EXPECT_EQ(colour.GetRed(), 200);

    // None of these components equals what the panel returns, so the checks prove that all four
    // are overwritten. Without an implementation the answer is opaque black.
    VColor fore(1, 2, 3, 4);
    VFontPanel::Get()->GetForeColor(fore);
    EXPECT_EQ(fore.GetRed(), 0);
    EXPECT_EQ(fore.GetGreen(), 0);
    EXPECT_EQ(fore.GetBlue(), 0);
    EXPECT_EQ(fore.GetAlpha(), 255);
    struct Impl : IFontPanelImpl {
        VColor fColor;
        VColor GetForeColor() const override { return fColor; }
        void SetForeColor(const VColor& c) override { fColor = c; }
    } impl;
    // From here the panel forwards its colour calls to impl, so the 9, 8, 7 set below is stored
    // there and read back from there. Having an implementation also turns RunsAsDialog to false.
    VFontPanel::Get()->SetImplementation(&impl);
    VFontPanel::Get()->SetForeColor(VColor(9, 8, 7));
    VFontPanel::Get()->GetForeColor(fore);
    EXPECT_EQ(fore.GetRed(), 9);
    EXPECT_FALSE(VFontPanel::Get()->RunsAsDialog()) << "a window-system panel is modeless";
    // impl is a local, so it is detached before it goes out of scope; the panel is then a dialog
    // again.
    VFontPanel::Get()->SetImplementation(nullptr);
    EXPECT_TRUE(VFontPanel::Get()->RunsAsDialog());
}

// The colour panel shown modelessly: its scripted choice goes to the
// delegate and the panel stays shown; a cancel closes it, choosing nothing.
TEST_F(Dialogs, TheShownColourPanelGivesItsChoiceToItsDelegate)
{
    struct Heard : IColorPanelDelegate {
        std::vector<VColor> fColors;
        void ICPD_ChangeColor(const VColor& inColor) override { fColors.push_back(inColor); }
    } heard;
    VColorPanel* panel = VColorPanel::Get();
    // The delegate must be set before Show, which delivers the scripted choice before it returns.
    panel->SetDelegate(&heard);
    driver.AnswerNextColor(VColor(1, 2, 3, 255));
    panel->Show(VColor(40, 50, 60), VString("Colors"));
    VScriptedQuestion last;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    EXPECT_EQ(last.fKind, EQuestionKind::kColor);
    // 40, 50, 60 in hex are 28, 32, 3C: the question records the colour passed to Show, while
    // GetColor afterwards gives the chosen one.
    EXPECT_EQ(last.fDetail.ToStdString(), "#28323CFF");
    ASSERT_EQ(heard.fColors.size(), 1u);
    EXPECT_EQ(heard.fColors[0], VColor(1, 2, 3, 255));
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetColor(), VColor(1, 2, 3, 255));
    panel->Show(VColor(7, 7, 7));   // nothing scripted: closed
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(heard.fColors.size(), 1u);
    // heard lives on this stack frame, so the panel must let go of it before the test ends.
    panel->SetDelegate(nullptr);
}

// The font dialog's answer: given fields replace the choice; fields that do
// not parse and fields not given keep it; cancelled, nothing changes.
TEST_F(Dialogs, TheFontDialogAnswersFromItsFields)
{
    // Each row holds the fields given and the choice expected, starting from Sans, 10, italic and
    // red 7. In the first row all four fields are good. Its style replaces the whole set, so
    // italic goes off because "bold lineThrough" does not name it.
    struct Case {
        std::map<std::string, VString> fields;
        const char* family;
        double size;
        bool bold, italic, strike;
        uint8_t red;
    } cases[] = {
        {{{"family", VString("Serif")},
          {"size", VString("13.5")},
          {"style", VString("bold lineThrough")},
          {"color", VString("#C01020")}},
         "Serif",
         13.5,
         true,
         false,
         true,
         0xC0},
        {{{"size", VString("12pt")}, {"color", VString("#12345")}}, "Sans", 10, false, true, false, 7},
        {{{"size", VString("-4")}, {"color", VString("#GG0000")}, {"style", VString("plain")}},
         "Sans",
         10,
         false,
         false,
         false,
         7},
        {{{"family", VString("")}, {"size", VString("")}}, "Sans", 10, false, true, false, 7},
    };
    // The second row keeps size and colour, since "12pt" is not purely a number and "#12345" has
    // five digits; with no style given, italic stays. In the third, -4 is a number but no usable
    // size, GG is not hex, and "plain" clears italic. In the fourth, empty texts change nothing.
    for (const Case& c : cases) {
        VFontChoice choice;
        choice.fFamily = VString("Sans");
        choice.fSize = 10;
        choice.fItalic = true;
        choice.fColor = VColor(7, 7, 7, 255);
        VScriptedAnswers::Get().Push(VScriptedAnswer::Fields(EQuestionKind::kFont, c.fields));
        // True even for the last row, where no field is usable: bad fields are dropped one by one
        // and do not turn the answer into a cancel.
        ASSERT_TRUE(VFontPanel::RunModal(choice, VString("Font"))) << c.family;
        EXPECT_EQ(choice.fFamily.ToStdString(), c.family);
        // Exact comparison works because 13.5 and 10 have exact binary values.
        EXPECT_EQ(choice.fSize, c.size) << c.family;
        EXPECT_EQ(choice.fBold, c.bold) << c.family;
        EXPECT_EQ(choice.fItalic, c.italic) << c.family;
        EXPECT_EQ(choice.fStrike, c.strike) << c.family;
        EXPECT_EQ(choice.fColor.GetRed(), c.red) << c.family;
    }
    VScriptedQuestion last;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    EXPECT_EQ(last.fKind, EQuestionKind::kFont);
    EXPECT_EQ(last.fDetail.ToStdString(), "Sans");   // the family it opened on

    VFontChoice kept;
    kept.fFamily = VString("Mono");
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kFont));
    EXPECT_FALSE(VFontPanel::RunModal(kept));
    EXPECT_EQ(kept.fFamily.ToStdString(), "Mono");
}

// Uses no fixture, because the filter is tested alone, without a dialog, files or scripted
// answers.
TEST(FileDialogFilter, KindsFromTheRegistryAndChosenIndex)
{
    VFileDialogFilter filter;
    // An unknown ID is refused and adds no entry; index 1 below therefore belongs to the XML kind.
    EXPECT_FALSE(filter.AddFileKind(VString("no.such.kind.registered")));
    VRefPtr<VFileKind> xml = AdoptRef(new VFileKind(VString("test.dialog.xml"), VString("XML"), {VString("xml")}));
    // AddFileKind with only an ID looks the kind up in the registry, so registering has to come
    // first.
    VFileKind::RegisterKind(xml.Get());
    EXPECT_TRUE(filter.AddFileKind(VString("test.dialog.xml")));
    // The match goes by the name's extension and ignores case, so XML fits "xml" though no such
    // file is created. A name with no extension fits nothing.
    EXPECT_TRUE(filter.Accepts(VFilePath(VString("/a/b.XML"))));
    EXPECT_FALSE(filter.Accepts(VFilePath(VString("/a/b"))));
    // Indexes start at 1 and the filter holds one kind, so 2 is past the end and is stored as 0,
    // meaning none.
    filter.SetChosenIndex(2);   // out of range: none
    EXPECT_EQ(filter.GetChosenIndex(), 0);
    EXPECT_EQ(filter.GetChosenFileKind(), nullptr);
    filter.SetChosenIndex(1);
    VRefPtr<VFileKind> kind = AdoptRef(filter.GetChosenFileKind());
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->GetID().ToStdString(), "test.dialog.xml");
    // The registry is reached through static calls and is not tied to this test, so the kind is
    // taken out again to keep it from later tests in the process.
    VFileKind::UnregisterKind(VString("test.dialog.xml"));
}

}  // namespace
