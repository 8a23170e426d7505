// The user form editor: a user's copy of a form of a real binary database
// edited in the binary editor's window run modally, the loop ended from
// inside it by an idle callback that acts as the user; its reduced tools,
// key layout and title, the copy written to the user store by a save (and
// only by one), the openings that are refused with their codes, the object
// library opened and closed around the run, and the language's Edit form
// with OK telling whether the user saved.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/VCurrentForm.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VUserFormHelper.h"
#include "forms/runtime/VMessageWindow.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFilePath.h"
#include "platform/gui/VIdleable.h"
#include "platform/gui/VWindowServer.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VDialogPresenter.h"
#include "tests/formeditor/support/BinaryFormDatabase.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "tests/formeditor/support/EditorProcess.h"
#include "tests/support/VGuiDriver.h"
#include "forms/runtime/VDataEntry.h"

using namespace ovak;

namespace {

// The type under which the tests read the user's copy back from the user store. kMoved is
// kRectangle shifted without resizing: 40 and 90 become 60 and 110, 50 and 150 become 80 and 180.
// All four sides differ, so the stored bounds tell plainly which version was saved.
constexpr uint32_t kFormType = VFormEditorDialogDelegate_IFF::kFormResourceType;
constexpr Rect kRectangle{40, 50, 90, 150};
constexpr Rect kMoved{60, 80, 110, 180};

// What the idle callback, acting as the user, does with the window.
using UserActs = std::function<void(VUserFormEditorDialogDelegate_IFF&)>;

// The object libraries' operations seen by the window.
struct LibraryLog {
    // What the open hook returns. The refused openings set it to false to have a library that is
    // recognised but does not open.
    bool fOpens = true;
    // One text per hook call, in call order: "can", "open" or "close", then the path, with "
    // read-only" after an open that asked for it. Tests compare the whole list, so an extra or
    // missing call fails too.
    std::vector<std::string> fCalls;
};
// The hooks capture nothing and reach the running test's log through this pointer. It must be set
// before a hook can run and stay set until the hooks are taken out.
LibraryLog* sLibraries = nullptr;

// The title's string, with the form's name where "%s" stands.
class TitleStrings : public VLocalizedStringSource {
public:
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        // Any other string is reported as not found, so the title test depends on this one pair of
        // numbers. For the form "Card" the window's title then reads "Arranging Card for myself".
        if (inList != 374 || inIndex != 145)
            return false;
        outText = VString("Arranging %s for myself");
        return true;
    }
    bool LocalizeStringWithKey(const VString&, VString&) const override { return false; }
};

// The yes/no questions the window asks, answered in order (no when none
// is queued).
class AnsweredQuestion : public V8ZDialog {
public:
    // The answer is fixed when the dialog is made. Show and RunEventLoop call the delegate
    // straight away and return, so a question needs no window and no events, and whoever asked
    // finds the answer in IsValidated.
    AnsweredQuestion(I8ZDialogDelegate* inDelegate, bool inYes) : fDelegate(inDelegate), fYes(inYes) {}
    bool IsValidated() const override { return fYes; }
    bool GetReal(const VString&, double&) override { return false; }
    bool GetString(const VString&, VString&) override { return false; }
    bool GetBool(const VString&, bool&) override { return false; }
    void SetReal(const VString&, double, bool) override {}
    void SetString(const VString&, const VString&, bool) override {}
    void SetBool(const VString&, bool, bool) override {}
    void Show(int, void*, uint32_t) override { fDelegate->DoDialogWillShow(this); }
    void RunEventLoop() override { fDelegate->DoDialogClosed(this); }
    void Close() override {}
    // From here on there is no delegate to call, so Show and RunEventLoop must come before this.
    void DetachDelegate() override { fDelegate = nullptr; }
    // The dialog is created with new in Questions::Create and frees itself here, so nothing may
    // use it afterwards.
    void Release() override { delete this; }

private:
    I8ZDialogDelegate* fDelegate;
    bool fYes;
};

// Stands in front of the presenter in place: questions are answered here, while the editor's
// window is passed on to the previous presenter so that it really shows and runs.
class Questions : public I8ZDialogPresenter {
public:
    // The previous presenter is put back by the destructor, so instances must end in the reverse
    // order of their making. Copying is deleted because a copy's destructor would put the old
    // presenter back too early.
    Questions() : fPrevious(Current()) { Current() = this; }
    ~Questions() override { Current() = fPrevious; }
    Questions(const Questions&) = delete;
    Questions& operator=(const Questions&) = delete;
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, VJSONObject* inData, bool inFlag) override
    {
        // The editor's own window shows on the display as before.
        if (inName.EqualToString(VString("User_Form_Editor"), true) && fPrevious != nullptr)
            return fPrevious->Create(inName, inDelegate, inData, inFlag);
        // Each question counts, even one with no queued answer. With fAnswers = {false}, the first
        // question gets no and empties the queue, and a second would get no as well but raise
        // fAsked to 2.
        ++fAsked;
        const bool yes = !fAnswers.empty() && fAnswers.front();
        if (!fAnswers.empty())
            fAnswers.pop_front();
        return new AnsweredQuestion(inDelegate, yes);
    }
    bool InterceptDialog(const VString&) override { return false; }
    // Other is false when there is no previous presenter, so the && also keeps a null fPrevious
    // from being called. For a question the result is false and nothing is passed on.
    bool OpenWindow(V8ZDialog* inDialog) override { return Other(inDialog) && fPrevious->OpenWindow(inDialog); }
    bool RunModal(V8ZDialog* inDialog) override { return Other(inDialog) && fPrevious->RunModal(inDialog); }
    bool PlayNextEvent(V8ZDialog* inDialog) override { return Other(inDialog) && fPrevious->PlayNextEvent(inDialog); }
    void SetWindowHidden(V8ZDialog* inDialog, bool inHidden) override
    {
        if (Other(inDialog))
            fPrevious->SetWindowHidden(inDialog, inHidden);
    }
    void CloseWindow(V8ZDialog* inDialog) override
    {
        if (Other(inDialog))
            fPrevious->CloseWindow(inDialog);
    }

    // Answers still to give, front first. Assigning a new list replaces whatever was left over.
    std::deque<bool> fAnswers;
    int fAsked = 0;

private:
    // A dialog that is no question: the editor's window.
    bool Other(V8ZDialog* inDialog) const
    {
        return fPrevious != nullptr && dynamic_cast<AnsweredQuestion*>(inDialog) == nullptr;
    }
    I8ZDialogPresenter* fPrevious;
};

// Registered while static objects are initialised, since googletest wants its environments before
// the tests start. The framework owns the object and deletes it, so the pointer is never freed
// here.
const auto* sUserFormProcessesEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

// The windows open on the editor's process.
class UserFormWindow : public ::testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body but still call TearDown. The
    // process starts last, once the form, the hooks and the title string it will meet are in
    // place.
    void SetUp() override
    {
        ASSERT_TRUE(fBase.IsOpen());
        VIdleManager::Reset();
        VFormEditorMgr_IFF::Install();
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
        // The last argument is the stamp that the first test reads back from the user's copy with
        // GetLayoutVersion. The form "Fixed", added further down with 0 instead, is refused by
        // Edit form.
        fFormID = fBase.AddForm("Card", kRectangle, 0x1234);
        sLibraries = &fLibraries;
        VUserFormEditorDialogDelegate_IFF::LibraryHooks hooks;
        hooks.fCanOpen = [](const VString& inPath) {
            sLibraries->fCalls.push_back("can " + inPath.ToStdString());
            // The test is on the end of the path and is case sensitive: "/libs/Shapes.8ZL" goes on
            // to be opened, while "/docs/notes.txt" stops after its "can" entry.
            return inPath.ToStdString().ends_with(".8ZL");
        };
        hooks.fOpen = [](const VString& inPath, bool inReadOnly) {
            sLibraries->fCalls.push_back("open " + inPath.ToStdString() + (inReadOnly ? " read-only" : ""));
            return sLibraries->fOpens;
        };
        hooks.fClose = [](const VString& inPath) { sLibraries->fCalls.push_back("close " + inPath.ToStdString()); };
        VUserFormEditorDialogDelegate_IFF::SetLibraryHooks(hooks);
        SetLocalizedStringSource(&fStrings);
        fProcess = std::make_unique<formtest::EditorProcess>();
        ASSERT_TRUE(fProcess->IsStarted());
    }
    // The string source and the hooks go first because they point into this fixture, and the hooks
    // before sLibraries because they dereference it. The process ends before the editors are
    // closed and their manager is shut down. Resetting a process that never started does no harm.
    void TearDown() override
    {
        SetLocalizedStringSource(nullptr);
        VUserFormEditorDialogDelegate_IFF::SetLibraryHooks({});
        sLibraries = nullptr;
        VIdleManager::Reset();
        fProcess.reset();
        VFormEditorMgr_JSON::CloseAllEditors();
        VFormEditorMgr_JSON::DeInit();
    }

    VCurrentForm Form(const char* inUserForm = "")
    {
        // Number, user form name and form name are set separately, so a test can take this form
        // and spoil one part, as the refused openings do with the database and with the number.
        VCurrentForm form(fBase.GetDatabase());
        const VString name(inUserForm);
        form.UseFormByResourceID(fFormID, &name);
        form.SetFormName(VString("Card"));
        return form;
    }
    // The user acts once the window runs: at the next turn of its loop.
    void WhenOpen(UserActs inActs) { fActs = std::move(inActs); }
    // Runs inCall on the editor's process; the acts given last run inside
    // the window's loop (none when no window opened).
    int32_t RunWithActs(const std::function<int32_t()>& inCall)
    {
        // Starts as a value other than 0, so a call that never finished is not taken for a
        // success.
        int32_t result = 1;
        // The call is started first and stays inside the window's modal loop, so the second start
        // is served by that loop while the window is open. Both run on the editor's process. The
        // lambda writes to a local of this function, which is why the wait comes before the
        // return.
        const formtest::EditorProcess::Ticket call = fProcess->Start([&] { result = inCall(); });
        // The exchange empties fActs, so acts serve one run and each further run needs its own
        // WhenOpen. The lambda takes a copy because this variable is gone at the end of the if,
        // before the acts have necessarily run.
        if (UserActs acts = std::exchange(fActs, nullptr))
            (void)fProcess->Start([this, acts] {
                const auto& windows = VUserFormEditorDialogDelegate_IFF::GetUserFormWindows();
                // An opening that was refused leaves no window: the acts are dropped and
                // fSawWindow keeps its value.
                if (windows.empty())
                    return;
                ASSERT_EQ(windows.size(), 1u);
                fSawWindow = true;
                VUserFormEditorDialogDelegate_IFF& window = *windows.back();
                // A failed ASSERT inside the acts returns from the acts alone, so the closing
                // below still happens and the modal run can end. The list is looked at again first
                // because the acts may have closed the window themselves, and the reference would
                // then be stale.
                acts(window);
                // Whatever happened, the window closes: the run ends.
                if (!VUserFormEditorDialogDelegate_IFF::GetUserFormWindows().empty())
                    window.CloseWindow();
            });
        // An EXPECT, because the ASSERT macros return without a value and this function has one to
        // give.
        EXPECT_TRUE(fProcess->Wait(call)) << "the user form's window did not close";
        return result;
    }
    int32_t EditUserForm(const VCurrentForm& inForm, const VFilePath& inLibrary, bool& outModified)
    {
        return RunWithActs([&] { return VUserFormEditorDialogDelegate_IFF::EditForm(inForm, inLibrary, outModified); });
    }
    int32_t RunOnEditor(interp_test::Harness& ioHarness, const char* inCode)
    {
        // The interpreter runs on the editor's process too, so a window opened by the language's
        // command is driven by the same acts as one opened directly. The result is the run's error
        // code, 0 when the method ended normally.
        return RunWithActs([&] { return int32_t(ioHarness.Run(inCode)); });
    }
    IDBResourceStore* Users() { return fBase.GetStore()->GetUserStore(); }
    // The first object of page 1 of the user store's copy.
    Rect CopyBounds(int32_t inID)
    {
        VBlobWithPtr blob;
        bool swap = false;
        // With no copy, or a copy without objects, the result is all zeros. That equals neither
        // kRectangle nor kMoved, so a missing copy fails the comparison instead of passing
        // unnoticed.
        if (Users()->GetResBlob(kFormType, inID, false, blob, &swap) != 0)
            return Rect{0, 0, 0, 0};
        VIFFLayoutContent doc;
        EXPECT_EQ(doc.ReadLayout(static_cast<const uint8_t*>(blob.GetDataPtr()), blob.GetSize()), 0);
        ::LayoutObject* first = doc.GetFirstObject(1);
        return first != nullptr ? first->GetBounds() : Rect{0, 0, 0, 0};
    }
    // The user moves the rectangle of the form shown.
    static void MoveRectangle(VUserFormEditorDialogDelegate_IFF& ioWindow)
    {
        VIFFLayoutContent* doc = ioWindow.GetDocument();
        ::LayoutObject* first = doc->GetFirstObject(1);
        ASSERT_NE(first, nullptr);
        // The object is changed directly and not through a mouse drag or an editor command, so the
        // document is marked dirty explicitly. Nothing reaches the user store until the save
        // action "U9".
        first->SetBounds(kMoved);
        doc->SetDirty(true);
    }

    // Declared first and so destroyed last: the database outlives the process and everything else
    // here that works on it.
    formtest::BinaryFormDatabase fBase{"user_form_editor"};
    int32_t fFormID = 0;
    LibraryLog fLibraries;
    TitleStrings fStrings;
    // Set by RunWithActs when the acts find a window, and never cleared there. A test that runs
    // twice sets it back to false in between, or the second check would pass on the first run's
    // window.
    bool fSawWindow = false;
    UserActs fActs;
    std::unique_ptr<formtest::EditorProcess> fProcess;
};

bool Same(const Rect& inA, const Rect& inB)
{
    return inA.top == inB.top && inA.left == inB.left && inA.bottom == inB.bottom && inA.right == inB.right;
}

}   // namespace

TEST_F(UserFormWindow, OpensModallyWithTheUserToolsAndSavesTheCopyOnly)
{
    bool modified = false;
    WhenOpen([](VUserFormEditorDialogDelegate_IFF& ioWindow) {
        EXPECT_EQ(ioWindow.GetPermanentTool(), 0) << "a user form's window pins no tool button";
        EXPECT_EQ(ioWindow.GetWindow().GetTitle().ToStdString(), "Arranging Card for myself");
        EXPECT_TRUE(ioWindow.GetDocument()->IsUserFormMode());
        // The user forms' keys: "T" takes the text tool at once, design
        // keys are not there, and no tool button stays pinned.
        const auto* text = ioWindow.FindToolKey('t');
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->fButton, 1);
        EXPECT_EQ(text->fIndex, 0);
        EXPECT_EQ(ioWindow.FindToolKey('C'), nullptr);
        EXPECT_EQ(ioWindow.GetPermanentTool(), 0);
        // The edit tools, and the fixed ones by their user names.
        const std::pair<const char*, int> tools[] = {{"U1", 20}, {"U3", 170}, {"U7", 174}, {"U15", 180}, {"U14", 10}};
        // These actions go straight to the window by name, without a click. The numbers are the
        // tools the layout editor must then hold, such as 170 after "U3".
        for (const auto& [name, tool] : tools) {
            ioWindow.DoUserAction(name);
            EXPECT_EQ(ioWindow.GetLayoutEditor()->GetCurrentTool(), tool) << name;
        }
        // The view options the user ticks: rulers and markers only.
        ioWindow.SetLong("fe_display", 2 | 32);
        ioWindow.DoUserAction("U12");
        const LayoutEditor& editor = *ioWindow.GetLayoutEditor();
        EXPECT_TRUE(editor.AreRulersShown());
        EXPECT_TRUE(editor.AreMarkersShown());
        EXPECT_FALSE(editor.AreLimitsShown());
        EXPECT_FALSE(editor.IsPaperShown());
        EXPECT_EQ(ioWindow.GetLong("fe_display"), 2 | 32) << "the tool bar shows them back";
        // Its only page is the last: no next page, none made.
        EXPECT_FALSE(ioWindow.IsEnabled("T41"));
        ioWindow.DoUserAction("U22");
        EXPECT_EQ(ioWindow.GetDocument()->GetLastPage(), 1);
        // IsModified tells whether the window saved, not whether the document has changes. It is
        // still false after all the tool and view actions above, and turns true with "U9" below.
        EXPECT_FALSE(ioWindow.IsModified());
        MoveRectangle(ioWindow);
        ioWindow.DoUserAction("U9");
        EXPECT_TRUE(ioWindow.IsModified()) << "the save turned the form clean";
    });
    ASSERT_EQ(EditUserForm(Form(), VFilePath(), modified), 0);
    EXPECT_TRUE(fSawWindow);
    EXPECT_TRUE(modified);
    EXPECT_TRUE(VUserFormEditorDialogDelegate_IFF::GetUserFormWindows().empty());
    // No copy was made before the run, so finding one here shows that editing created it. A named
    // copy is different: it has to exist beforehand, or the opening is refused with
    // kUserForm_Unknown.
    const int32_t copy = VUserFormHelper::GetUserFormID(fBase.GetStore(), fFormID, VString(), false);
    ASSERT_NE(copy, 0) << "the user's unnamed copy was made";
    EXPECT_TRUE(Same(CopyBounds(copy), kMoved));
    // The developer's form, its list and its number stay as they were.
    EXPECT_TRUE(Same(fBase.StoredFirstBounds(fFormID), kRectangle));
    VBlobWithPtr blob;
    bool swap = false;
    ASSERT_EQ(Users()->GetResBlob(kFormType, copy, false, blob, &swap), 0);
    EXPECT_EQ(VUserFormHelper::GetLayoutVersion(static_cast<const uint8_t*>(blob.GetDataPtr()), blob.GetSize()), 0x1234)
        << "the copy keeps its form's stamp, so it stays listed";
}

// The window is the dialog "User_Form_Editor": its own buttons, clicked in
// the window, choose the user's tools and save the copy.
TEST_F(UserFormWindow, ItsDialogsButtonsClickedInTheWindowDriveTheEditor)
{
    bool modified = false;
    WhenOpen([](VUserFormEditorDialogDelegate_IFF& ioWindow) {
        ASSERT_NE(ioWindow.Get8ZDialog(), nullptr);
        EXPECT_EQ(ioWindow.Get8ZDialog()->GetFormName().ToStdString(), "User_Form_Editor");
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(ioWindow.GetWindow()));
        ASSERT_NE(entry, nullptr);
        VGuiDriver driver;
        // A failed ASSERT in here leaves this lambda, not the acts, so the checks after the click
        // still run.
        auto click = [&](const char* inName) {
            VFormObject_runtime* object = entry->FindObjectByName(VString(inName));
            ASSERT_NE(object, nullptr) << inName;
            const VRect r = object->GetViewRect();
            // Aims at the middle of the button: one at x 10 with a width of 40 is clicked at x 30.
            EXPECT_TRUE(driver.Click(ioWindow.GetWindow(), VPoint{r.x + r.width / 2, r.y + r.height / 2}));
            // The acts are running inside the window's own loop, which cannot take the click until
            // they return. The events are therefore served here, so that the button has acted
            // before the next check.
            formtest::EditorProcess::ServeEvents();
            driver.Idle(40);
        };
        click("U3");
        // The same tool that the action "U3" gives when called by name, so the button and the
        // action lead to one place.
        EXPECT_EQ(ioWindow.GetLayoutEditor()->GetCurrentTool(), 170);
        EXPECT_EQ(entry->FindObjectByName(VString("T12")), nullptr) << "no design tools";
        MoveRectangle(ioWindow);
        click("U9");
        EXPECT_TRUE(ioWindow.IsModified());
    });
    ASSERT_EQ(EditUserForm(Form(), VFilePath(), modified), 0);
    EXPECT_TRUE(fSawWindow);
    EXPECT_TRUE(modified);
}

TEST_F(UserFormWindow, OpensLowerThanADesignWindowAndGoesByTheFormKind)
{
    V8ZWindowManager windows;
    // The manager is a local of this test, so it is taken out again at the end, before it is
    // destroyed.
    V8ZWindowManager::SetApplicationManager(&windows);
    VWindow shown;
    WhenOpen([&shown](VUserFormEditorDialogDelegate_IFF& ioWindow) {
        // Kept outside the acts so that the manager can be asked about this window after it has
        // closed.
        shown = ioWindow.GetWindow();
        EXPECT_EQ(shown.GetContentRect().width, VFormEditorDialogDelegate_IFF::kMinDialogWidth);
        EXPECT_EQ(shown.GetContentRect().height, 366);
        EXPECT_EQ(Get8ZWindowKind(shown), FourCC("FORM"));
    });
    bool modified = false;
    ASSERT_EQ(EditUserForm(Form(), VFilePath(), modified), 0);
    ASSERT_TRUE(fSawWindow);
    EXPECT_EQ(windows.FindState(shown), nullptr) << "forgotten once closed";
    V8ZWindowManager::SetApplicationManager(nullptr);
}

TEST_F(UserFormWindow, SavingANamedCopyLeavesTheMainStoreAlone)
{
    ASSERT_EQ(VUserFormHelper::CreateUserForm(Form("Mine")), 0);
    const int32_t mine = VUserFormHelper::GetUserFormID(fBase.GetStore(), fFormID, VString("Mine"), false);
    ASSERT_NE(mine, 0);
    // A layout cache of the main store under the copy's number belongs to
    // whatever form of the database has that number.
    const uint8_t cache[] = {1, 2, 3, 4};
    constexpr uint32_t kCacheType = FourCC("LAYc");
    // The four bytes are only a marker. What matters is that a resource of this type and number is
    // still in the main store after the save, although the copy saved has the same number.
    ASSERT_EQ(fBase.GetStore()->AddResData(cache, 4, kCacheType, mine, nullptr, nullptr, true), 0);
    bool modified = false;
    WhenOpen([](VUserFormEditorDialogDelegate_IFF& ioWindow) {
        MoveRectangle(ioWindow);
        ioWindow.DoUserAction("U9");
    });
    ASSERT_EQ(EditUserForm(Form("Mine"), VFilePath(), modified), 0);
    EXPECT_TRUE(modified);
    EXPECT_TRUE(Same(CopyBounds(mine), kMoved));
    EXPECT_TRUE(fBase.GetStore()->FindID(kCacheType, mine));
    EXPECT_TRUE(Same(fBase.StoredFirstBounds(fFormID), kRectangle));
}

TEST_F(UserFormWindow, ClosingWithoutSavingKeepsTheCopyAndIsNotModified)
{
    ASSERT_EQ(VUserFormHelper::CreateUserForm(Form("Mine")), 0);
    const int32_t mine = VUserFormHelper::GetUserFormID(fBase.GetStore(), fFormID, VString("Mine"), false);
    // Starts as true, so the false expected below can only come from the call having written it.
    bool modified = true;
    WhenOpen([](VUserFormEditorDialogDelegate_IFF& ioWindow) {
        MoveRectangle(ioWindow);
        // Actions that save nothing do not validate.
        ioWindow.DoUserAction("U3");
        EXPECT_FALSE(ioWindow.IsModified());
    });
    ASSERT_EQ(EditUserForm(Form("Mine"), VFilePath(), modified), 0);
    EXPECT_TRUE(fSawWindow);
    EXPECT_FALSE(modified);
    EXPECT_TRUE(Same(CopyBounds(mine), kRectangle));
}

TEST_F(UserFormWindow, RevertingTakesTheDevelopersFormBackWhenTheUserAgrees)
{
    // Must live through the whole run, as it is the presenter that both creates the window and
    // answers its questions.
    Questions questions;
    bool modified = false;
    WhenOpen([&questions](VUserFormEditorDialogDelegate_IFF& ioWindow) {
        MoveRectangle(ioWindow);
        ioWindow.DoUserAction("U9");
        VIFFLayoutContent* doc = ioWindow.GetDocument();
        // The document was just saved with the moved rectangle, so declining must leave it moved
        // and not dirty, with exactly one question asked.
        questions.fAnswers = {false};
        ioWindow.DoUserAction("U8");
        EXPECT_EQ(questions.fAsked, 1);
        EXPECT_TRUE(Same(doc->GetFirstObject(1)->GetBounds(), kMoved)) << "declined: kept";
        EXPECT_FALSE(doc->IsDirty());
        // Agreeing loads kRectangle while the stored copy still holds kMoved, so the document is
        // dirty again. The last "U9" writes it, which is why the copy read after the run has
        // kRectangle.
        questions.fAnswers = {true};
        ioWindow.DoUserAction("U8");
        EXPECT_EQ(questions.fAsked, 2);
        ASSERT_NE(doc->GetFirstObject(1), nullptr);
        EXPECT_TRUE(Same(doc->GetFirstObject(1)->GetBounds(), kRectangle)) << "the developer's form";
        EXPECT_TRUE(doc->IsDirty()) << "the stored copy is still the user's";
        EXPECT_TRUE(doc->IsUserFormMode());
        ioWindow.DoUserAction("U9");
    });
    ASSERT_EQ(EditUserForm(Form(), VFilePath(), modified), 0);
    EXPECT_TRUE(modified);
    const int32_t copy = VUserFormHelper::GetUserFormID(fBase.GetStore(), fFormID, VString(), false);
    EXPECT_TRUE(Same(CopyBounds(copy), kRectangle));
}

TEST_F(UserFormWindow, RefusedOpeningsOpenNothing)
{
    VCurrentForm elsewhere = Form();
    elsewhere.SetDatabase(nullptr);
    VCurrentForm missing = Form();
    // The database holds a single form at this point, so a number 100 higher finds none.
    missing.UseFormByResourceID(fFormID + 100, nullptr);
    // Matters for the last case alone, the one that names a library.
    fLibraries.fOpens = false;
    struct Case {
        const char* what;
        VCurrentForm form;
        const char* library;
        int32_t error;
    };
    const Case cases[] = {
        {"a form of no host database", elsewhere, "", kUserForm_NotHostDatabase},
        {"a user form nobody made", Form("Nobody"), "", kUserForm_Unknown},
        {"a form the store lacks", missing, "", kUserForm_CopyFailed},
        {"a library that will not open", Form(), "/libs/Shapes.8ZL",
         VUserFormEditorDialogDelegate_IFF::kErr_LibraryNotOpened},
    };
    // Nothing runs: a window that opened would be closed by this.
    WhenOpen([](VUserFormEditorDialogDelegate_IFF&) { ADD_FAILURE() << "a window opened"; });
    for (const Case& c : cases) {
        // Set to true again for each case, so that every refusal is seen to clear it.
        bool modified = true;
        EXPECT_EQ(EditUserForm(c.form, VFilePath(VString(c.library)), modified), c.error) << c.what;
        EXPECT_FALSE(modified) << c.what;
        EXPECT_TRUE(VUserFormEditorDialogDelegate_IFF::GetUserFormWindows().empty()) << c.what;
    }
    EXPECT_FALSE(fSawWindow);
    // Two entries for four cases: the first three never ask about a library, and one that failed
    // to open is not closed.
    EXPECT_EQ(fLibraries.fCalls, (std::vector<std::string>{"can /libs/Shapes.8ZL", "open /libs/Shapes.8ZL read-only"}));
}

TEST_F(UserFormWindow, TheLibraryIsOpenWhileTheWindowRuns)
{
    bool modified = false;
    WhenOpen([this](VUserFormEditorDialogDelegate_IFF& ioWindow) {
        EXPECT_EQ(ioWindow.GetLibraryPath().GetPath().ToStdString(), "/libs/Shapes.8ZL");
        // The two calls so far are the "can" and the "open" made before the window ran.
        EXPECT_EQ(fLibraries.fCalls.size(), 2u) << "open, not closed yet";
        // Its button shows it again and takes the selection tool.
        ioWindow.DoUserAction("U3");
        ioWindow.DoUserAction("U13");
        EXPECT_EQ(ioWindow.GetLayoutEditor()->GetCurrentTool(), LayoutEditor::kTool_Arrow);
    });
    ASSERT_EQ(EditUserForm(Form(), VFilePath(VString("/libs/Shapes.8ZL")), modified), 0);
    // The second "open" comes from "U13", with no new "can" before it. However often the library
    // is shown, a single "close" ends the run.
    EXPECT_EQ(fLibraries.fCalls,
              (std::vector<std::string>{"can /libs/Shapes.8ZL", "open /libs/Shapes.8ZL read-only",
                                        "open /libs/Shapes.8ZL read-only", "close /libs/Shapes.8ZL"}));
    // A path that is no library opens none and is no error.
    fLibraries.fCalls.clear();
    WhenOpen([](VUserFormEditorDialogDelegate_IFF& ioWindow) { EXPECT_TRUE(ioWindow.GetLibraryPath().IsEmpty()); });
    ASSERT_EQ(EditUserForm(Form(), VFilePath(VString("/docs/notes.txt")), modified), 0);
    EXPECT_EQ(fLibraries.fCalls, (std::vector<std::string>{"can /docs/notes.txt"}));
}

TEST_F(UserFormWindow, EditFormInAMethodSetsOKFromTheSave)
{
    InstallMessageWindowCommands();
    interp_test::Harness h;
    h.SetTables(fBase.GetDatabase());
    WhenOpen([](VUserFormEditorDialogDelegate_IFF& ioWindow) {
        MoveRectangle(ioWindow);
        ioWindow.DoUserAction("U9");
    });
    // The method goes on only once the window has closed, so vOK receives the OK that the command
    // left: 1 after a save, 0 in the second run, which saves nothing.
    ASSERT_EQ(RunOnEditor(h, "Edit form(\"Card\")\nvOK:=OK\n"), 0);
    EXPECT_TRUE(fSawWindow);
    EXPECT_EQ(h.Real("vOK"), 1);
    const int32_t copy = VUserFormHelper::GetUserFormID(fBase.GetStore(), fFormID, VString(), false);
    EXPECT_TRUE(Same(CopyBounds(copy), kMoved));

    // The optional path names the object library open while it runs.
    fSawWindow = false;
    WhenOpen([](VUserFormEditorDialogDelegate_IFF& ioWindow) {
        EXPECT_EQ(ioWindow.GetLibraryPath().GetPath().ToStdString(), "/libs/Shapes.8ZL");
    });
    ASSERT_EQ(RunOnEditor(h, "Edit form(\"Card\";\"/libs/Shapes.8ZL\")\nvOK:=OK\n"), 0);
    EXPECT_TRUE(fSawWindow);
    EXPECT_EQ(h.Real("vOK"), 0) << "closed without saving";
    EXPECT_EQ(fLibraries.fCalls.back(), "close /libs/Shapes.8ZL");

    // A form whose users may not change it opens nothing and raises.
    fBase.AddForm("Fixed", kRectangle, 0);
    fSawWindow = false;
    // The run ends with the command's error code instead of 0, the same code that a form without a
    // host database gets.
    EXPECT_EQ(RunOnEditor(h, "vOK:=1\nEdit form(\"Fixed\")\n"), kUserForm_NotHostDatabase);
    EXPECT_FALSE(fSawWindow);
    // TearDown does this as well, but only after the harness, a local of this test, is destroyed.
    // Here the harness still exists.
    VIdleManager::Reset();
}

TEST_F(UserFormWindow, OpensOverTheProcessWindowOnlyWhenItIsAloneAndNoDialog)
{
    V8ZWindowManager manager;
    V8ZWindowManager::SetApplicationManager(&manager);
    struct Case {
        const char* what;
        // The order matters to the stack, and the number of windows to the result: one document
        // window is accepted, two are not.
        std::vector<WindowLevel> windows;   // pushed, bottom first
        int32_t error;
    };
    const Case cases[] = {
        {"no window", {}, 0},
        {"the process's document window", {kWindowLevel_Document}, 0},
        {"a floating window", {kWindowLevel_Floating}, 0},
        {"a modal dialog", {kWindowLevel_Modal}, VUserFormEditorDialogDelegate_IFF::kErr_WindowsInTheWay},
        {"a pop-up", {kWindowLevel_Popup}, VUserFormEditorDialogDelegate_IFF::kErr_WindowsInTheWay},
        {"two windows",
         {kWindowLevel_Document, kWindowLevel_Document},
         VUserFormEditorDialogDelegate_IFF::kErr_WindowsInTheWay},
    };
    for (const Case& c : cases) {
        // Each case gets its own stack, so no window of an earlier case is counted. AdoptRef takes
        // over the reference that new gives, without adding one.
        VRefPtr<VWindowStack> stack = AdoptRef(new VWindowStack);
        std::vector<V8ZWindowState*> states;
        std::vector<VWindow> windows;
        for (WindowLevel level : c.windows) {
            windows.push_back(VWindowServer::Get().CreateWindow(VRect{100, 100, 300, 200}, VString("w"), 8, 0));
            VError error = VE_OK;
            // The level is given to the manager alone, neither to the window server nor to the
            // stack. Without this state, nothing would tell a modal dialog from a document window.
            states.push_back(manager.AddState(error, windows.back(), 7, level, VWindow()));
            stack->PushWindow(windows.back(), VString(), false, nullptr);
        }
        EXPECT_EQ(VUserFormEditorDialogDelegate_IFF::CheckWindowsInTheWay(stack.Get()), c.error) << c.what;
        // The states are removed before their windows are closed, which leaves the manager empty
        // for the next case.
        for (V8ZWindowState* state : states)
            manager.RemoveState(state);
        for (const VWindow& window : windows)
            VWindowServer::Get().Close(window);
    }
    EXPECT_EQ(VUserFormEditorDialogDelegate_IFF::CheckWindowsInTheWay(nullptr), 0) << "a call from no process";
    V8ZWindowManager::SetApplicationManager(nullptr);
}
