// Built-in dialogs in their window, played by the test driver in a
// process of their own: titled entries say what they ask for (the server
// quit dialog's minutes and message), and the message dialog shows its
// third button and its option when the description asks for them, giving
// back which button ended it and the option's state. A picture variable
// shows its picture (the alignment dialog's preview) in the window. A
// window opens at the bounds its dialog gives and tells where it was left.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "formeditor/layoutDialogs/detail/AlignDelegate.h"
#include "app/dialogs/detail/V8ZDialogWindow.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "tests/support/VGuiDriver.h"

using namespace ovak;

namespace {

// The dialog a process shows in its window, and how it ended.
struct WindowRun {
    VString form;
    VJSONObject* description = nullptr;   // null: the form's own data
    std::atomic<V8ZDialog*> dialog{nullptr};
    std::atomic<bool> done{false};
    bool shown = false, validated = false;
    ovak::VRect left;   // where the dialog's window was as it went
    // Called on the dialog before it shows.
    std::function<void(V8ZDialog*)> prepare;
};
WindowRun* gWindowRun = nullptr;

void DialogWindowProcess(V8ZTaskConcrete*, IRefCountable*)
{
    WindowRun& run = *gWindowRun;
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, run.form, nullptr, run.description);
    if (dialog != nullptr) {
        if (run.prepare)
            run.prepare(dialog);
        run.dialog = dialog;
        run.shown = RunBuiltInDialogWindow(dialog);
        run.validated = dialog->IsValidated();
        run.left = dialog->GetWindowBounds();
        run.dialog = nullptr;
        V8ZDialog::CloseAndRelease(dialog, false);
    }
    run.done = true;
}

class DialogWindows : public ::testing::Test {
protected:
    // Turns of the dialog's process after the play before the test closes a
    // dialog the play left open (a few are enough to handle its keys).
    static constexpr int kPassesBeforeEscape = 2000;

    static void SetUpTestSuite()
    {
        // Before the first harness makes the language definition: the
        // commands run their own handlers, as with a user interface.
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
    }
    void SetUp() override
    {
        VWindowServer::Get().Reset();
        fManager = std::make_unique<V8ZWindowManager>();
        V8ZWindowManager::SetApplicationManager(fManager.get());
        VWindowServer::Get().SetEventDispatcher(&fDispatcher);
        fHarness = std::make_unique<interp_test::Harness>();
    }
    void TearDown() override
    {
        fHarness.reset();
        VWindowServer::Get().SetEventDispatcher(nullptr);
        V8ZWindowManager::SetApplicationManager(nullptr);
        fManager.reset();
        VWindowServer::Get().Reset();
    }

    static void Pass(int inMs = 50)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
        while (VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
    }

    // The open data entry of the dialog's window, once it has run; null when
    // the process ended without one.
    saisierec_runtime* WaitForEntry(WindowRun& ioRun)
    {
        while (!ioRun.done) {
            V8ZDialog* dialog = ioRun.dialog;
            VWindow window = dialog != nullptr ? dialog->GetAttachedWindow() : VWindow();
            auto* entry = window.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
            if (entry != nullptr && entry->GetIdlePasses() > 0) {
                fWindow = window;
                VWindowServer::Get().MakeKey(window);
                Pass();
                return entry;
            }
            scanprocess(true, true);
        }
        return nullptr;
    }

    // Shows the dialog in a process, plays the user once its window is open
    // and waits for the process to end: it writes into ioRun until then, so
    // the wait ends only with it, however slow the machine.
    void Run(WindowRun& ioRun, const std::function<void(VGuiDriver&, saisierec_runtime&)>& inPlay)
    {
        gWindowRun = &ioRun;
        VGuiDriver driver;
        int32_t process = 0;
        ASSERT_TRUE(New8ZTask(&DialogWindowProcess, 0, VString("dialog"), 4, nullptr, nullptr, &process));
        saisierec_runtime* entry = WaitForEntry(ioRun);
        if (entry != nullptr)
            inPlay(driver, *entry);
        // A play that left the dialog open fails the test, not by a hang:
        // once the process has had many turns since the play (each pass
        // gives it one) and still shows the dialog, Escape closes it.
        for (int passes = 0; !ioRun.done; ++passes) {
            scanprocess(true, true);
            if (passes == kPassesBeforeEscape && !fWindow.IsNull()) {
                ADD_FAILURE() << "the play left the dialog open";
                driver.Key(53, 0, VString(), fWindow);
            }
        }
        // Past its last write the process only returns.
        for (int passes = 0; HasActive8ZTasks() && passes < kPassesBeforeEscape; ++passes)
            scanprocess(true, true);
        EXPECT_FALSE(HasActive8ZTasks());
        gWindowRun = nullptr;
    }

    static VPoint Center(saisierec_runtime& inEntry, const char* inObject)
    {
        VFormObject_runtime* object = inEntry.FindObjectByName(VString(inObject));
        EXPECT_NE(object, nullptr) << inObject;
        if (object == nullptr)
            return VPoint{-100, -100};
        const VRect r = object->GetViewRect();
        return VPoint{r.x + r.width / 2, r.y + r.height / 2};
    }

    std::unique_ptr<V8ZWindowManager> fManager;
    std::unique_ptr<interp_test::Harness> fHarness;
    dialogtest::ScriptedUser fUser;
    V8ZEventDispatcher fDispatcher;
    VWindow fWindow;
};

// The description of a message with the third button and the option.
VRefPtr<VJSONObject> QuestionDescription(bool inAlternate, bool inOption)
{
    auto buttons = AdoptRef(new VJSONObject);
    (void)buttons->SetProperty(VString("cancel"), VJSONValue::Bool(true));
    (void)buttons->SetProperty(VString("okTitle"), VJSONValue(VString("Use")));
    (void)buttons->SetProperty(VString("cancelTitle"), VJSONValue(VString("Stop")));
    if (inAlternate) {
        (void)buttons->SetProperty(VString("alternate"), VJSONValue::Bool(true));
        (void)buttons->SetProperty(VString("alternateTitle"), VJSONValue(VString("Replace")));
    }
    if (inOption) {
        (void)buttons->SetProperty(VString("option"), VJSONValue::Bool(true));
        (void)buttons->SetProperty(VString("optionTitle"), VJSONValue(VString("Apply to all")));
        (void)buttons->SetProperty(VString("optionValue"), VJSONValue(0.0));
    }
    auto description = AdoptRef(new VJSONObject);
    (void)description->SetProperty(VString("main"), VJSONValue(VString("The method file exists.")));
    (void)description->SetProperty(VString("buttons"), VJSONValue(buttons.Get()));
    return description;
}

std::string Title(saisierec_runtime& inEntry, const char* inObject)
{
    VFormObject_runtime* object = inEntry.FindObjectByName(VString(inObject));
    VString text;
    if (object != nullptr)
        object->GetTitle(text);
    return text.ToStdString();
}

double Number(const VJSONObject& inObject, const char* inKey, double inAbsent)
{
    VJSONValue value;
    return inObject.GetProperty(VString(inKey), value) && value.IsNumber() ? value.GetNumber() : inAbsent;
}

}   // namespace

TEST_F(DialogWindows, TitledEntriesShowTheirTitleBesideThem)
{
    WindowRun run;
    run.form = VString("ServerQuit");
    std::string minutes, message;
    bool beside = false;
    Run(run, [&](VGuiDriver& ioDriver, saisierec_runtime& ioEntry) {
        VFormObject_runtime* label = ioEntry.FindObjectByName(VString("vTime.label"));
        VFormObject_runtime* entry = ioEntry.FindObjectByName(VString("vTime"));
        ASSERT_NE(label, nullptr) << "the minutes entry has no label";
        ASSERT_NE(entry, nullptr);
        const VRect l = label->GetViewRect(), e = entry->GetViewRect();
        beside = l.x + l.width <= e.x && l.y < e.y + e.height && e.y < l.y + l.height;
        minutes = Title(ioEntry, "vTime.label");
        message = Title(ioEntry, "vMessage.label");
        // Return accepts the form.
        ioDriver.Key(36, 0, VString("\r"), fWindow);
    });
    EXPECT_TRUE(run.shown);
    EXPECT_TRUE(run.validated);
    EXPECT_TRUE(beside) << "the label stands at the left of its entry, on its row";
    EXPECT_EQ(minutes, "minutes");
    EXPECT_EQ(message, "Message to the users");
}

TEST_F(DialogWindows, TheThirdButtonAndTheOptionAnswerTheirCaller)
{
    struct Case {
        const char* label;
        bool checkOption;
        const char* button;   // null: Return
        double action;        // -1: none written
        double option;
        bool validated;
    };
    const Case cases[] = {
        {"the third button with the option", true, "bAlternate", 2, 1, true},
        {"Return accepts, the option left", false, nullptr, 1, 0, true},
        {"the cancel button", true, "bCancel", -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VRefPtr<VJSONObject> description = QuestionDescription(true, true);
        WindowRun run;
        run.form = VString("MESSAGE");
        run.description = description.Get();
        std::string alternateTitle, optionTitle;
        Run(run, [&](VGuiDriver& ioDriver, saisierec_runtime& ioEntry) {
            alternateTitle = Title(ioEntry, "bAlternate");
            optionTitle = Title(ioEntry, "option");
            // The option's check box has the focus: Space turns it on.
            if (c.checkOption)
                ioDriver.Key(49, 0, VString(" "), fWindow);
            Pass();
            if (c.button != nullptr)
                ioDriver.Click(fWindow, Center(ioEntry, c.button));
            else
                ioDriver.Key(36, 0, VString("\r"), fWindow);
        });
        EXPECT_TRUE(run.shown) << "the dialog has a window";
        EXPECT_EQ(alternateTitle, "Replace");
        EXPECT_EQ(optionTitle, "Apply to all");
        EXPECT_EQ(run.validated, c.validated);
        EXPECT_EQ(Number(*description, "action", -1), c.action);
        EXPECT_EQ(Number(*description, "optionValue", -1), c.option);
    }

    // Not asked for, neither shows.
    VRefPtr<VJSONObject> plain = QuestionDescription(false, false);
    WindowRun run;
    run.form = VString("MESSAGE");
    run.description = plain.Get();
    bool alternate = true, option = true;
    Run(run, [&](VGuiDriver& ioDriver, saisierec_runtime& ioEntry) {
        alternate = ioEntry.FindObjectByName(VString("bAlternate")) != nullptr;
        option = ioEntry.FindObjectByName(VString("option")) != nullptr;
        ioDriver.Key(36, 0, VString("\r"), fWindow);
    });
    EXPECT_TRUE(run.shown);
    EXPECT_FALSE(alternate);
    EXPECT_FALSE(option);
    EXPECT_EQ(Number(*plain, "action", -1), 1);
}

TEST_F(DialogWindows, APictureVariableShowsItsPictureInTheWindow)
{
    // The alignment preview of left edges on the fixed line: every sample
    // starts at x 10, the last one (light grey, 40 by 60 at y 130) too.
    VPicture preview;
    ASSERT_TRUE(AlignDelegate::DrawPreview(1, false, 0, false, false, preview));
    WindowRun run;
    run.form = VString("Align");
    run.prepare = [&](V8ZDialog* ioDialog) { ioDialog->SetPicture(VString("vDisplay"), preview); };
    VRect box;
    VColor moved, left;
    Run(run, [&](VGuiDriver& ioDriver, saisierec_runtime& ioEntry) {
        VFormObject_runtime* picture = ioEntry.FindObjectByName(VString("vDisplay"));
        ASSERT_NE(picture, nullptr) << "the picture variable is left out of the window";
        box = picture->GetViewRect();
        auto* backend = dynamic_cast<VHeadlessWindowBackend*>(&VWindowServer::Get().GetBackend());
        ASSERT_NE(backend, nullptr);
        backend->Update(fWindow);
        VImageGraphicContext* pixels = backend->GetSurface(fWindow);
        ASSERT_NE(pixels, nullptr);
        moved = pixels->GetPixel(int32_t(box.x) + 20, int32_t(box.y) + 160);
        left = pixels->GetPixel(int32_t(box.x) + 170, int32_t(box.y) + 160);
        ioDriver.Key(53, 0, VString(), fWindow);
    });
    EXPECT_TRUE(run.shown);
    EXPECT_EQ(box.width, 200);
    EXPECT_EQ(box.height, 200);
    EXPECT_EQ((std::vector<int>{moved.GetRed(), moved.GetGreen(), moved.GetBlue()}),
              (std::vector<int>{0xDD, 0xDD, 0xDD}))
        << "the moved sample is drawn where the picture has it";
    EXPECT_EQ((std::vector<int>{left.GetRed(), left.GetGreen(), left.GetBlue()}), (std::vector<int>{0xFF, 0xFF, 0xFF}))
        << "its old place is the preview's background";

    // A picture variable that holds no picture takes no room.
    WindowRun empty;
    empty.form = VString("Align");
    bool present = true;
    Run(empty, [&](VGuiDriver& ioDriver, saisierec_runtime& ioEntry) {
        present = ioEntry.FindObjectByName(VString("vDisplay")) != nullptr;
        ioDriver.Key(53, 0, VString(), fWindow);
    });
    EXPECT_TRUE(empty.shown);
    EXPECT_FALSE(present);
}

// The window of a dialog opens where the dialog says (where the user left
// it last time), at its form's size, and, as it goes, tells the dialog
// where the user left it.
TEST_F(DialogWindows, TheWindowOpensAtTheDialogsBoundsAndTellsWhereItWasLeft)
{
    WindowRun first;
    first.form = VString("ServerQuit");
    VRect opened;
    Run(first, [&](VGuiDriver& ioDriver, saisierec_runtime&) {
        opened = fWindow.GetContentRect();
        VWindowServer::Get().UserMoveTo(fWindow, 150, 110);
        Pass();
        ioDriver.Key(53, 0, VString(), fWindow);
    });
    ASSERT_TRUE(first.shown);
    ASSERT_GT(opened.width, 0);
    EXPECT_EQ(first.left, (VRect{150, 110, opened.width, opened.height}));

    const VRect bounds{60, 70, opened.width + 40, opened.height + 30};
    WindowRun second;
    second.form = VString("ServerQuit");
    second.prepare = [&](V8ZDialog* ioDialog) { ioDialog->SetWindowBounds(bounds); };
    VRect shown;
    Run(second, [&](VGuiDriver& ioDriver, saisierec_runtime&) {
        shown = fWindow.GetContentRect();
        ioDriver.Key(53, 0, VString(), fWindow);
    });
    // A modal dialog's window does not resize: it keeps its form's size.
    const VRect placed{bounds.x, bounds.y, opened.width, opened.height};
    EXPECT_EQ(shown, placed);
    EXPECT_EQ(second.left, placed);
}

// A dialog that remembers no bounds opens where its placement asks on the
// screen's working area: at its left and top edges, or at its right and
// bottom ones; without a placement, where the window server centres it.
TEST_F(DialogWindows, AWindowWithNothingRememberedOpensWhereItsPlacementAsks)
{
    VRect area;
    ASSERT_TRUE(GetScreenWorkingRect(VWindowServer::Get().GetMainScreenIndex(), area));
    struct Case {
        const char* fWhat;
        std::optional<V8ZWindowPlacement> fPlacement;
    };
    const Case cases[] = {
        {"left and top", V8ZWindowPlacement(AL_LEFT, AL_LEFT, 0, 0)},
        {"right and bottom", V8ZWindowPlacement(AL_RIGHT, AL_RIGHT, 0, 0)},
        {"none", std::nullopt},
    };
    std::vector<VRect> frames;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        WindowRun run;
        run.form = VString("ServerQuit");
        run.prepare = [&](V8ZDialog* ioDialog) { ioDialog->SetWindowPlacement(c.fPlacement); };
        VRect frame;
        Run(run, [&](VGuiDriver& ioDriver, saisierec_runtime&) {
            GetWindowGlobalCoords(fWindow, frame);
            ioDriver.Key(53, 0, VString(), fWindow);
        });
        ASSERT_TRUE(run.shown);
        ASSERT_GT(frame.width, 0);
        frames.push_back(frame);
    }
    EXPECT_NEAR(frames[0].x, area.x, 1);
    EXPECT_NEAR(frames[0].y, area.y, 1);
    EXPECT_NEAR(frames[1].x + frames[1].width, area.x + area.width, 1);
    EXPECT_NEAR(frames[1].y + frames[1].height, area.y + area.height, 1);
    EXPECT_GT(frames[2].x, area.x + 1) << "a window without a placement stays where it was put";
    EXPECT_LT(frames[2].x + frames[2].width, area.x + area.width - 1);
}
