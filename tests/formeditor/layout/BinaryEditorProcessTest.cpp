// The binary form editor's window with live language processes: the
// buttons that hand the form or the object library to the application's
// process (its commands read back from that process's list), and a user
// form opened from a process whose own dialog is in front, refused.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "database/VCurrentForm.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout/detail/LayerPalette.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/VWindowStack.h"
#include "platform/gui/VIdleable.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/formeditor/support/BinaryFormDatabase.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "tests/formeditor/support/EditorProcess.h"

using namespace ovak;

namespace {

const auto* sProcessesEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

constexpr Rect kRectangle{40, 50, 90, 150};

// A process that stays until it is killed: the application's process 1
// whose commands the tests read.
void StayUntilKilled(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    while (!inProcess->GetTask()->IsDying())
        VTaskMgr::YieldNow();
}

bool gUserMode = false;
bool UserMode() { return gUserMode; }

class BinaryEditorProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fBase.IsOpen());
        ASSERT_TRUE(interp_test::RunUntilIdle());
        VIdleManager::Reset();
        VFormEditorMgr_IFF::Install();
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
        fFormID = fBase.AddForm("Card", kRectangle, 0x1234);
    }
    void TearDown() override
    {
        VEditorToolBarValues::SetUserModeQuery(nullptr);
        gUserMode = false;
        VIdleManager::Reset();
        if (fEditorProcess)
            EXPECT_TRUE(fEditorProcess->Run([] { VFormEditorMgr_JSON::CloseAllEditors(); }));
        fEditorProcess.reset();
        VFormEditorMgr_JSON::CloseAllEditors();
        VFormEditorMgr_JSON::DeInit();
        if (fApplication) {
            fApplication->GetTask()->Kill();
            EXPECT_TRUE(fApplication->GetTask()->WaitForDeath(5000));
        }
        EXPECT_TRUE(interp_test::RunUntilIdle());
    }
    // The application's process: number 1, alive until the test ends.
    void StartApplicationProcess()
    {
        const int32_t number = New8ZTask(&StayUntilKilled, 0, VString("application"), 4, uint32_t(0), nullptr, nullptr);
        ASSERT_EQ(number, 1);
        fApplication = AdoptRef(Get8ZTask(number));
        ASSERT_TRUE(fApplication);
    }
    // The commands posted to the application's process, taken from its
    // list.
    std::vector<V8ZCommand> Posted()
    {
        std::vector<V8ZCommand> out;
        V8ZCommand command;
        while (fApplication && fApplication->PopCommand(command))
            out.push_back(command);
        return out;
    }
    // The card's window, opened on the editor's process (started then,
    // after the application's).
    VFormEditorDialogDelegate_IFF* OpenCard()
    {
        if (!fEditorProcess)
            fEditorProcess = std::make_unique<formtest::EditorProcess>();
        bool opened = false;
        EXPECT_TRUE(fEditorProcess->Run(
            [&] { opened = VFormEditorMgr_IFF::Get()->EditForm(fBase.GetDatabase(), fFormID, true); }));
        if (!opened)
            return nullptr;
        return dynamic_cast<VFormEditorDialogDelegate_IFF*>(
            VFormEditorMgr_IFF::Get()->FindEditor(fBase.GetDatabase(), fFormID));
    }

    formtest::BinaryFormDatabase fBase{"binary_editor_processes"};
    int32_t fFormID = 0;
    VRefPtr<V8ZTaskConcrete> fApplication;
    std::unique_ptr<formtest::EditorProcess> fEditorProcess;
};

std::string Code(OsType inCode)
{
    return std::string{char(inCode >> 24), char(inCode >> 16), char(inCode >> 8), char(inCode)};
}

}   // namespace

TEST_F(BinaryEditorProcesses, TheRunAndLibraryButtonsPostTheirCommandsToTheApplicationsProcess)
{
    StartApplicationProcess();
    VFormEditorDialogDelegate_IFF* window = OpenCard();
    ASSERT_NE(window, nullptr);

    // The object library button, whatever the environment.
    window->DoUserAction("T35");
    std::vector<V8ZCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(Code(posted[0].fCode), "OPOL");
    EXPECT_EQ(posted[0].fParam1, 1);

    // The run button runs the form only in the User environment: outside
    // it, and without anybody to say, it posts nothing.
    window->DoUserAction("T22");
    EXPECT_TRUE(Posted().empty()) << "no environment known";
    VEditorToolBarValues::SetUserModeQuery(&UserMode);
    window->DoUserAction("T22");
    EXPECT_TRUE(Posted().empty()) << "in the Design environment";
    gUserMode = true;
    window->DoUserAction("T22");
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(Code(posted[0].fCode), "RUNF");
    EXPECT_EQ(posted[0].fParam1, 0) << "a project form: no table";
    EXPECT_EQ(posted[0].fText.ToStdString(), "Card");
    EXPECT_EQ(posted[0].fWindow, 0);
}

TEST_F(BinaryEditorProcesses, TheViewsButtonOpensAndClosesTheLayerPalette)
{
    VFormEditorDialogDelegate_IFF* window = OpenCard();
    ASSERT_NE(window, nullptr);
    // The layer palette's dialog goes to the scripted user.
    dialogtest::ScriptedUser user;
    // Locked or not, the button only shows or hides.
    window->GetLayoutEditor()->SetLockRequest([](bool) { return false; });
    ASSERT_TRUE(window->GetLayoutEditor()->Lock(false, false));
    ASSERT_FALSE(window->GetLayoutEditor()->IsUnlocked());
    const bool before = LayerPalette::IsActive();
    window->DoUserAction("T20");
    EXPECT_NE(LayerPalette::IsActive(), before);
    window->DoUserAction("T20");
    EXPECT_EQ(LayerPalette::IsActive(), before);
}

// Edit form called by a process whose own dialog is in front of its
// windows refuses with -9754, before anything opens.
TEST_F(BinaryEditorProcesses, AUserFormOpenedFromAProcessBehindItsDialogIsRefused)
{
    V8ZWindowManager manager;
    V8ZWindowManager::SetApplicationManager(&manager);
    const VWindow base = VWindowServer::Get().CreateWindow(VRect{100, 100, 300, 200}, VString("base"), 8, 0);
    const VWindow dialog = VWindowServer::Get().CreateWindow(VRect{150, 150, 200, 100}, VString("dialog"), 8, 0);
    struct Run {
        VCurrentForm form;
        VWindow base, dialog;
        V8ZWindowManager* manager;
        std::atomic<int32_t> result{1};
        std::atomic<bool> done{false};
    };
    Run run{VCurrentForm(fBase.GetDatabase()), base, dialog, &manager};
    run.form.UseFormByResourceID(fFormID, nullptr);
    run.form.SetFormName(VString("Card"));
    static Run* sRun = nullptr;
    sRun = &run;
    const int32_t number = New8ZTask(
        [](V8ZTaskConcrete* inProcess, IRefCountable*) {
            Run& r = *sRun;
            VError error = VE_OK;
            const int32_t self = inProcess->GetNumber();
            V8ZWindowState* baseState = r.manager->AddState(error, r.base, self, kWindowLevel_Document, VWindow());
            V8ZWindowState* dialogState = r.manager->AddState(error, r.dialog, self, kWindowLevel_Modal, VWindow());
            VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(self));
            stack->PushWindow(r.base, VString(), false, nullptr);
            stack->PushWindow(r.dialog, VString(), false, nullptr);
            bool modified = true;
            r.result = VUserFormEditorDialogDelegate_IFF::EditForm(r.form, VFilePath(), modified);
            if (modified)
                r.result = 1;   // a refusal tells of no save
            r.manager->RemoveState(dialogState);
            r.manager->RemoveState(baseState);
            r.done = true;
        },
        0, VString("edits a user form"), 4, uint32_t(0), nullptr, nullptr);
    ASSERT_GT(number, 0);
    // A window that opened would run its loop: nothing must.
    (void)VIdleManager::AddTimer(0, false, [] { ADD_FAILURE() << "a user form window opened"; });
    ASSERT_TRUE(interp_test::RunUntilIdle());
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.result, VUserFormEditorDialogDelegate_IFF::kErr_WindowsInTheWay);
    EXPECT_TRUE(VUserFormEditorDialogDelegate_IFF::GetUserFormWindows().empty());
    sRun = nullptr;
    VWindowServer::Get().Close(dialog);
    VWindowServer::Get().Close(base);
    V8ZWindowManager::SetApplicationManager(nullptr);
}
