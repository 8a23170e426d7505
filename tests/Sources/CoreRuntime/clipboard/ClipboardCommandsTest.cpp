// Clipboard commands as method lines on the headless system pasteboard:
// texts, typed data (a kind already present replaces the whole content),
// pictures of any picture kind, file references by index, the lists of
// the kinds present, and the edit actions sent to the keyboard focus.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/windows/V8ZWindowManager.h"
#include "platform/gui/VFocusable.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"
#include "values/ProcessNumbers8Z.h"

using interp_test::Harness;
using namespace ovak;

namespace {

// The pasteboard behind Get() is shared by the whole test program, so it is emptied before and
// after each test; content left behind would break checks that expect a kind to be absent.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        VPasteboard::Get().ClearAllData();
        // The process id keeps test programs running at the same time out of each other's
        // directory. Tests in one program reuse the path, which TearDown removes.
        fDir = std::filesystem::temp_directory_path() / ("clip-cmds-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fDir);
    }
    void TearDown() override
    {
        VPasteboard::Get().ClearAllData();
        std::filesystem::remove_all(fDir);
    }
    std::string Write(const std::string& inName, const std::string& inBytes)
    {
        const std::string path = (fDir / inName).string();
        // The stream is a temporary destroyed at the end of this statement, so the file is flushed
        // and closed before its path is handed out.
        std::ofstream(path, std::ios::binary) << inBytes;
        return path;
    }
    std::filesystem::path fDir;
};

}   // namespace

TEST_F(Clipboard, TextAndTypedData)
{
    Harness h;
    // OK is copied right after the command it belongs to, because a later command can set it
    // again.
    ASSERT_EQ(h.Run(R"(vT0:=Get text from clipboard
vOK0:=OK
vAbsent:=Test clipboard("public.utf8-plain-text")
Set text to clipboard("héllo")
vOK1:=OK
vSize:=Test clipboard("public.utf8-plain-text")
vT1:=Get text from clipboard
Declare blob(vB;vB2;vEmpty)
Text to blob("data";vB;3)
Append clipboard("com.example.kind";vB)
vBoth:=Test clipboard("public.utf8-plain-text")
Append clipboard("com.example.kind";vB)
vAfter:=Test clipboard("public.utf8-plain-text")
Get clipboard("com.example.kind";vB2)
vOK2:=OK
vB2Size:=Test clipboard("com.example.kind")
Get clipboard("com.example.none";vEmpty)
vOK3:=OK
Clear clipboard
vCleared:=Test clipboard("com.example.kind"))"),
              0);
    EXPECT_EQ(h.Text("vT0"), "");
    EXPECT_EQ(h.Real("vOK0"), 0);
    // An absent kind answers -102 and a present one its size in bytes, so the sign tells them
    // apart.
    EXPECT_EQ(h.Real("vAbsent"), -102);
    EXPECT_EQ(h.Real("vOK1"), 1);
    // Four one-byte letters plus two bytes for the accented one: 4 + 2 = 6.
    EXPECT_EQ(h.Real("vSize"), 6);   // UTF-8 bytes
    EXPECT_EQ(h.Text("vT1"), "héllo");
    // A new kind keeps the text; the same kind again replaces everything.
    EXPECT_EQ(h.Real("vBoth"), 6);
    EXPECT_EQ(h.Real("vAfter"), -102);
    EXPECT_EQ(h.Real("vOK2"), 1);
    EXPECT_EQ(h.Real("vB2Size"), 4);
    EXPECT_EQ(h.Real("vOK3"), 0);
    EXPECT_EQ(h.Real("vCleared"), -102);
}

TEST_F(Clipboard, PicturesOfAnyKind)
{
    const std::string gif = Write("p.gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
    Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB;vB2)\nFile to blob(\"" + gif + R"(";vB)
vNone:=Test clipboard("8PCT")
Append clipboard("com.compuserve.gif";vB)
vAny:=Test clipboard("8PCT")
Declare picture(vP)
Get picture from clipboard(vP)
vOK1:=OK
Clear clipboard
Set picture to clipboard(vP)
vOK2:=OK
Get clipboard("com.compuserve.gif";vB2)
vSize:=Test clipboard("com.compuserve.gif")
Clear clipboard
Get picture from clipboard(vP)
vOK3:=OK)"),
              0);
    EXPECT_EQ(h.Real("vNone"), -102);
    // Asked for "8PCT", the command answers 1 for the GIF data just appended, not a byte count as
    // it does for a kind named exactly.
    EXPECT_EQ(h.Real("vAny"), 1);
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_EQ(h.Real("vOK2"), 1);
    // The clipboard was cleared after the picture was read, so this data can come only from vP. It
    // returns under its own kind and with the size of the file.
    EXPECT_EQ(h.Real("vSize"), double(std::filesystem::file_size(gif)));
    EXPECT_EQ(h.Real("vOK3"), 0);
}

TEST_F(Clipboard, FileReferencesAndKindLists)
{
    const std::string a = Write("a.txt", "a");
    const std::string b = Write("b.txt", "b");
    Harness h;
    ASSERT_EQ(h.Run(R"(Declare text array(aKinds;0)
Declare text array(aNative;0)
Declare text array(aNames;0)
Get pasteboard data type(aKinds;aNative;aNames)
vEmptyOK:=OK
vEmptyCount:=Array length(aKinds)
Set text to clipboard("x")
Set file to pasteboard(")" +
                    a + R"(";*)
vText:=Test clipboard("public.utf8-plain-text")
Set file to pasteboard(")" +
                    b + R"(";*)
vF1:=Get file from pasteboard(1)
vF2:=Get file from pasteboard(2)
vF3:=Get file from pasteboard(3)
vOK3:=OK
vF0:=Get file from pasteboard(0)
vOK0:=OK
Set file to pasteboard(")" +
                    a + R"(")
vOnly:=Get file from pasteboard(2)
Set text to clipboard("y")
Get pasteboard data type(aKinds;aNative))"),
              0);
    // Listing the kinds of an empty pasteboard succeeds with empty arrays, whereas reading absent
    // data sets OK to 0.
    EXPECT_EQ(h.Real("vEmptyOK"), 1);
    EXPECT_EQ(h.Real("vEmptyCount"), 0);
    EXPECT_EQ(h.Real("vText"), -102);   // '*' with no file yet: the text went
    EXPECT_EQ(h.Text("vF1"), a);
    EXPECT_EQ(h.Text("vF2"), b);
    EXPECT_EQ(h.Text("vF3"), "");
    // File indexes start at 1. With two files present, both 3 and 0 are out of range and give an
    // empty text with OK at 0.
    EXPECT_EQ(h.Real("vOK3"), 0);
    EXPECT_EQ(h.Text("vF0"), "");
    EXPECT_EQ(h.Real("vOK0"), 0);
    EXPECT_EQ(h.Text("vOnly"), "");   // without '*' the list started again
    // The arrays outlive the first run, so a second run on the same harness can copy their
    // elements into plain variables. The single entry shows that setting the text "y" removed the
    // file reference.
    EXPECT_EQ(h.Run("vK:=aKinds{1}\nvN:=aNative{1}\nvC:=Array length(aKinds)"), 0);
    EXPECT_EQ(h.Text("vK"), "public.utf8-plain-text");
    EXPECT_EQ(h.Text("vN"), "public.utf8-plain-text");
    EXPECT_EQ(h.Real("vC"), 1);
}

namespace {

// Live process records: the window of a process that does not run belongs to
// no process.
class ProcessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(VTaskMgr::Init());
        // A task manager that already exists is kept, so this setup can share the program with
        // other code that creates one.
        if (V8ZTaskManager::Get() == nullptr)
            new V8ZTaskManager;
        initprocesses();
    }
};
// Registration happens while statics are initialized, before the tests start. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
const auto* const sProcessEnvironment = ::testing::AddGlobalTestEnvironment(new ProcessEnvironment);

// A focused element that answers the actions it is given, recording them.
class RecordingFocus : public IFocusable {
public:
    VView* GetFocusableOwner() const override { return nullptr; }
    // Redo is recorded and yet refused, which lets a test tell an action the element declined from
    // one that was not sent to it.
    bool DoFocusEditAction(EFocusEditAction inAction) override
    {
        fActions.push_back(inAction);
        return inAction != EFocusEditAction::kRedo;
    }
    std::vector<EFocusEditAction> fActions;
};

}   // namespace

TEST(ClipboardFocus, EditActionsGoToTheFocusOfTheCallingProcessOnly)
{
    VWindowServer& server = VWindowServer::Get();
    server.Reset();
    V8ZWindowManager manager;
    V8ZWindowManager::SetApplicationManager(&manager);
    // Each window is registered with the manager under a process number; that number decides later
    // whether the caller may reach the focus.
    auto open = [&](int32_t inProcess) {
        VWindow w = server.CreateWindow({100, 100, 300, 200}, VString("w"), 8, kWindowOpt_CanBecomeMain);
        VError error = VE_OK;
        EXPECT_NE(manager.AddState(error, w, inProcess, kWindowLevel_Document, VWindow()), nullptr);
        server.Show(w);
        return w;
    };
    // The method lines run in this process, so the window opened for process 0 counts as the
    // caller's own.
    ASSERT_EQ(processid(), 0);   // the main task
    const VWindow own = open(0);
    const VWindow other = open(77);   // a process that does not run
    RecordingFocus focus;
    Harness h;
    const char* kCalls = "vCopy:=_8Z Call focus(\"copy\")\n"
                         "vSelect:=_8Z Call focus(\"selectAll\")\n"
                         "vRedo:=_8Z Call focus(\"redo\")\n"
                         "vOther:=_8Z Call focus(\"print\")";

    // No focused element: nothing is done.
    ASSERT_TRUE(manager.SetKeyboardFocus8Z(own, true));
    ASSERT_EQ(h.Run(kCalls), 0);
    EXPECT_FALSE(h.Bool("vCopy"));

    IFocusable::SetFocusElement(&focus);
    ASSERT_EQ(h.Run(kCalls), 0);
    EXPECT_TRUE(h.Bool("vCopy"));
    EXPECT_TRUE(h.Bool("vSelect"));
    // vRedo and vOther are both false for different reasons: the recorded list below contains
    // kRedo but nothing for "print".
    EXPECT_FALSE(h.Bool("vRedo"));    // the element's own answer
    EXPECT_FALSE(h.Bool("vOther"));   // not an edit action: not sent
    EXPECT_EQ(focus.fActions, (std::vector<EFocusEditAction>{EFocusEditAction::kCopy, EFocusEditAction::kSelectAll,
                                                             EFocusEditAction::kRedo}));

    // The keyboard focus in another process's window: nothing is sent.
    focus.fActions.clear();
    // The focus element stays registered, so the window's owner is the one thing that changed
    // since the calls that succeeded.
    ASSERT_TRUE(manager.SetKeyboardFocus8Z(other, true));
    ASSERT_EQ(h.Run(kCalls), 0);
    EXPECT_FALSE(h.Bool("vCopy"));
    EXPECT_TRUE(focus.fActions.empty());

    // The element and the manager are locals that were handed to global registrations, so both are
    // withdrawn before they go out of scope.
    IFocusable::ClearFocusElement(&focus);
    V8ZWindowManager::SetApplicationManager(nullptr);
    server.Reset();
}

TEST(ClipboardFocus, AFocusedTextViewCopiesCutsAndPastesThroughThePasteboard)
{
    VPasteboard::Get().ClearAllData();
    VStyledTextEditView view;
    view.SetText(VString("hello world"));
    // The end position is exclusive: 0 to 5 covers "hello", and 5 to 11 below covers the remaining
    // six characters " world".
    view.Select(0, 5);
    EXPECT_TRUE(view.DoFocusEditAction(EFocusEditAction::kCopy));
    VString text;
    EXPECT_TRUE(VPasteboard::Get().GetText(text));
    EXPECT_EQ(text.ToStdString(), "hello");
    view.Select(5, 11);
    EXPECT_TRUE(view.DoFocusEditAction(EFocusEditAction::kClear));
    EXPECT_EQ(view.GetText().ToStdString(), "hello");
    EXPECT_FALSE(view.DoFocusEditAction(EFocusEditAction::kClear));   // nothing selected
    EXPECT_TRUE(view.DoFocusEditAction(EFocusEditAction::kSelectAll));
    EXPECT_TRUE(view.DoFocusEditAction(EFocusEditAction::kCut));
    EXPECT_EQ(view.GetText().ToStdString(), "");
    EXPECT_TRUE(view.DoFocusEditAction(EFocusEditAction::kPaste));
    EXPECT_EQ(view.GetText().ToStdString(), "hello");
    VPasteboard::Get().ClearAllData();
}
