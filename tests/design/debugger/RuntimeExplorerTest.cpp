// The runtime explorer over real processes, played by a scripted user of
// the built-in dialogs: it opens only where allowed and only once; its
// break point and catch pages follow every change of the break manager,
// toggle and delete through their buttons, and a catch's label typed anew
// changes its kind under the same identifier; its process menu lists the
// cooperative processes; its process page traces and aborts a process.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "design/debugger/ABreakManager.h"
#include "design/debugger/VDebugger.h"
#include "design/debugger/VRuntimeExplorerDelegate.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/gui/VTickClock.h"
#include "platform/ipc/VTask.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/interpreter/support/ProcessTurns.h"

using interp_test::Harness;
using namespace ovak;

namespace {

const auto* sExplorerEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

std::vector<std::string> rx_Rows(ATreeView_Mac* inTree)
{
    std::vector<std::string> rows;
    for (int32_t row = TVGetNextItem(inTree, -1, 1); row != -1; row = TVGetNextItem(inTree, row, 4)) {
        VString label, value;
        int32_t icon = 0;
        inTree->GetItemLabel(row, &label, &value, &icon, false);
        rows.push_back(label.ToStdString() + (value.IsEmpty() ? "" : " if " + value.ToStdString()) + " #" +
                       std::to_string(icon));
    }
    return rows;
}

class RuntimeExplorer : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDesktopInteractionAllowed(true);
        VScriptedDebugFront::Get().Reset();
        VScriptedDebugFront::Get().SetWaitLimit(20000);
        fDebugger = VDebugger::InstallOn(&fHarness.Root(), fHarness.ApplicationDatabase());
        ASSERT_NE(fDebugger, nullptr);
        fHarness.DeclareMethods({"work", "waiter"});
        fHarness.AddMethod("work", "<>vA:=1\n<>vA:=2");
        fHarness.AddMethod("waiter", "Repeat\nDelay process(Current process number;1)\nUntil (<>vGo=1)\n<>vA:=3");
        SetRuntimeExplorerAllowedCheck([] { return true; });
        fUser = std::make_unique<dialogtest::ScriptedUser>();
    }
    void TearDown() override
    {
        // The window goes before the dialogs' base that its form is of.
        VRuntimeExplorerDelegate::Close();
        fUser.reset();
        SetRuntimeExplorerAllowedCheck(nullptr);
        EXPECT_TRUE(interp_test::RunUntilIdle(20000));
        SetDesktopInteractionAllowed(false);
        VScriptedDebugFront::Get().Reset();
    }
    ABreakManager& Breaks() { return *fDebugger->GetBreakManager(); }
    int32_t AddBreak(const std::string& inMethod, int inLine, bool inTemporary)
    {
        V8ZDatabase* db = fHarness.ApplicationDatabase();
        const VString name(inMethod.c_str());
        VCodeDescriptor* code = new VProjectMethodDesc(db, name, db->GetMethodIDFromName(name));
        const int32_t id = Breaks().aAddSimpleBreak(code, inLine, inTemporary);
        code->Release();
        return id;
    }
    // The window over the harness's database (the application opens it
    // over the host database).
    VRuntimeExplorerDelegate* Open()
    {
        VRuntimeExplorerDelegate::Show(fHarness.ApplicationDatabase(), false);
        V8ZDialog* dialog = VRuntimeExplorerDelegate::GetOpenDialog();
        return dialog != nullptr ? dynamic_cast<VRuntimeExplorerDelegate*>(dialog->GetDelegate()) : nullptr;
    }
    int32_t StartWaiter()
    {
        EXPECT_EQ(fHarness.Run("<>vGo:=0\n<>vA:=0\nvP:=Start new process(\"waiter\";0;\"waiter\")"), 0);
        for (int i = 0; i < 10; ++i)
            scanprocess(true, true);
        return int32_t(fHarness.Real("vP"));
    }

    Harness fHarness;
    VDebugger* fDebugger = nullptr;
    std::unique_ptr<dialogtest::ScriptedUser> fUser;
};

}   // namespace

TEST_F(RuntimeExplorer, ItOpensOnlyWhereAllowedAndOnlyOnce)
{
    dialogtest::ScriptedUser& user = *fUser;
    SetRuntimeExplorerAllowedCheck(nullptr);
    OpenStatWindow(false);
    EXPECT_EQ(VRuntimeExplorerDelegate::GetOpenDialog(), nullptr);
    SetRuntimeExplorerAllowedCheck([] { return false; });
    OpenStatWindow(false);
    EXPECT_EQ(VRuntimeExplorerDelegate::GetOpenDialog(), nullptr);

    SetRuntimeExplorerAllowedCheck([] { return true; });
    OpenStatWindow(false);
    V8ZDialog* first = VRuntimeExplorerDelegate::GetOpenDialog();
    ASSERT_NE(first, nullptr);
    OpenStatWindow(false);
    EXPECT_EQ(VRuntimeExplorerDelegate::GetOpenDialog(), first);
    EXPECT_EQ(user.fShown, std::vector<std::string>{"RUNTIME_EXPLORER"});
    // The form's methods find their two bodies in the dialogs' database.
    EXPECT_NE(user.fBase->GetProjectMethodPatch(VString("C_PROCESS_ABORT")), nullptr);
    EXPECT_NE(user.fBase->GetProjectMethodPatch(VString("C_PROCESS_TRACE")), nullptr);
    // The page shown last comes back at the next opening.
    first->DoObjectAction(VString("RTI_RadioBtn4"));
    VRuntimeExplorerDelegate::Close();
    EXPECT_EQ(VRuntimeExplorerDelegate::GetOpenDialog(), nullptr);
    EXPECT_EQ(VRuntimeExplorerDelegate::GetLastPage(), 4);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(VRuntimeExplorerDelegate::GetOpenDialog()->GetPage(), 4);
    EXPECT_EQ(VRuntimeExplorerDelegate::GetOpenDialog()->GetLong(VString("RTI_RadioBtn4")), 1);
    VRuntimeExplorerDelegate::GetOpenDialog()->DoObjectAction(VString("RTI_RadioBtn1"));
}

// Changes made elsewhere show at the next synchronization; a temporary
// break point never shows; the buttons toggle and delete the selected row.
TEST_F(RuntimeExplorer, TheBreakPageFollowsTheBreakManagerAndItsButtonsToggleAndDelete)
{
    dialogtest::ScriptedUser& user = *fUser;
    VRuntimeExplorerDelegate* explorer = Open();
    ASSERT_NE(explorer, nullptr);
    V8ZDialog* dialog = VRuntimeExplorerDelegate::GetOpenDialog();
    dialog->DoObjectAction(VString("RTI_RadioBtn3"));
    ASSERT_EQ(dialog->GetPage(), 3);
    EXPECT_FALSE(dialog->GetEnabled(VString("bDeleteAllBreak"), false));
    ATreeView_Mac* tree = explorer->GetBreaks().GetTree();
    EXPECT_TRUE(rx_Rows(tree).empty());

    const int32_t id = AddBreak("work", 2, false);
    ASSERT_GT(AddBreak("work", 1, true), 0);
    VString condition("<>vA  =  1");
    ASSERT_TRUE(Breaks().aSetBreakCondition(id, condition));
    EXPECT_TRUE(explorer->GetBreaks().IsMarked());
    explorer->SynchronizeLists();
    EXPECT_EQ(rx_Rows(tree), std::vector<std::string>{"work: 2 if <>vA=1 #851"});

    // The condition typed in the row goes to the break point.
    const int32_t row = TVGetNextItem(tree, -1, 1);
    tree->SetItemLabel(row, VString("<>vA>0"), true);
    VString now;
    Breaks().FindBreak(id)->GetConditionString(now);
    EXPECT_EQ(now.ToStdString(), "<>vA>0");

    // A click on the row's label does not toggle it; one on its icon does.
    VRect rect;
    ASSERT_TRUE(tree->GetItemRect(row, rect));
    const double y = rect.GetTop() + rect.height / 2;
    double iconX = -1, labelX = -1;
    for (double x = rect.GetLeft(); x < rect.GetRight() && (iconX < 0 || labelX < 0); x += 1) {
        TVHitCode part = kTVHit_None;
        if (tree->HitTest(VPoint{x, y}, part) != row)
            continue;
        if (part == kTVHit_Icon && iconX < 0)
            iconX = x;
        if (part == kTVHit_Label && labelX < 0)
            labelX = x;
    }
    ASSERT_GE(iconX, 0);
    ASSERT_GE(labelX, 0);
    EXPECT_FALSE(explorer->GetBreaks().DoMouseDown(nullptr, labelX, y));
    EXPECT_FALSE(Breaks().FindBreak(id)->IsDisabled());
    EXPECT_TRUE(explorer->GetBreaks().DoMouseDown(nullptr, iconX, y));
    EXPECT_TRUE(Breaks().FindBreak(id)->IsDisabled());
    explorer->SynchronizeLists();
    EXPECT_EQ(rx_Rows(tree), std::vector<std::string>{"work: 2 if <>vA>0 #878"});
    Breaks().aToggleBreak(id);
    explorer->SynchronizeLists();

    ASSERT_TRUE(tree->SelectItem(TVGetNextItem(tree, -1, 1), false, false));
    explorer->DoObjectSelectionChanged(dialog, nullptr);
    EXPECT_TRUE(dialog->GetEnabled(VString("bToggleBreak"), false));
    dialog->DoObjectAction(VString("bToggleBreak"));
    EXPECT_TRUE(Breaks().FindBreak(id)->IsDisabled());
    EXPECT_EQ(rx_Rows(tree), std::vector<std::string>{"work: 2 if <>vA>0 #878"});
    ASSERT_TRUE(tree->SelectItem(TVGetNextItem(tree, -1, 1), false, false));
    dialog->DoObjectAction(VString("bDeleteBreak"));
    EXPECT_EQ(Breaks().FindBreak(id), nullptr);
    EXPECT_TRUE(rx_Rows(tree).empty());
    EXPECT_FALSE(dialog->GetEnabled(VString("bDeleteBreak"), false));
}

// A new catch stops on command 41; its label typed as a method name makes
// it a method catch with the same identifier, enabled and without
// condition; a label that gives no catch leaves it as it was.
TEST_F(RuntimeExplorer, ACatchLabelTypedAnewChangesItsKindAndKeepsItsIdentifier)
{
    dialogtest::ScriptedUser& user = *fUser;
    VRuntimeExplorerDelegate* explorer = Open();
    ASSERT_NE(explorer, nullptr);
    V8ZDialog* dialog = VRuntimeExplorerDelegate::GetOpenDialog();
    dialog->DoObjectAction(VString("RTI_RadioBtn4"));
    dialog->DoObjectAction(VString("bAddCatch"));
    ASSERT_EQ(Breaks().GetCatches().GetCount(), 1u);
    ACatchDesc* added = Breaks().GetCatches().GetAt(0);
    const int32_t id = added->GetID();
    EXPECT_EQ(static_cast<ACatchCommand*>(added)->GetCommand(), 41);
    VString condition("<>vA=2");
    ASSERT_TRUE(Breaks().aSetCatchCondition(id, condition));
    Breaks().aToggleCatch(id);
    explorer->SynchronizeLists();
    ATreeView_Mac* tree = explorer->GetCatches().GetTree();
    const int32_t row = TVGetNextItem(tree, -1, 1);
    ASSERT_NE(row, -1);

    tree->SetItemLabel(row, VString("work"), false);
    const ACatchDesc* now = Breaks().GetCatches().FindByID(id);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->aGetType(), uint32_t('M') << 24 | uint32_t('e') << 16 | uint32_t('t') << 8 | uint32_t('h'));
    EXPECT_FALSE(now->IsDisabled());
    EXPECT_FALSE(now->HasCondition());
    explorer->SynchronizeLists();
    EXPECT_EQ(rx_Rows(tree), std::vector<std::string>{"work #851"});

    tree->SetItemLabel(TVGetNextItem(tree, -1, 1), VString("12"), false);
    EXPECT_EQ(Breaks().GetCatches().FindByID(id), now);
    VString label;
    tree->GetItemLabel(TVGetNextItem(tree, -1, 1), &label, nullptr, nullptr, false);
    EXPECT_EQ(label.ToStdString(), "work");
    dialog->DoObjectAction(VString("bDeleteAllCatch"));
    EXPECT_EQ(Breaks().GetCatches().GetCount(), 0u);
}

// The process menu lists the cooperative processes and watches the first;
// the process page traces a running process (it stops at its next
// statement, "Traced by request") and aborts another.
TEST_F(RuntimeExplorer, TheProcessPageTracesAndAbortsProcessesOfTheMenu)
{
    dialogtest::ScriptedUser& user = *fUser;
    const int32_t traced = StartWaiter();
    ASSERT_GT(traced, 0);
    VRuntimeExplorerDelegate* explorer = Open();
    ASSERT_NE(explorer, nullptr);
    V8ZDialog* dialog = VRuntimeExplorerDelegate::GetOpenDialog();
    std::vector<VString> names;
    ASSERT_TRUE(dialog->GetTextArray(VString("ar_ProcessName"), names));
    const std::vector<int32_t>& numbers = explorer->GetProcessNumbers();
    ASSERT_EQ(names.size(), numbers.size());
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), traced), numbers.end());
    EXPECT_EQ(explorer->GetWatchedProcess(), numbers.front());
    EXPECT_EQ(dialog->GetArraySelection(VString("ar_ProcessName")), 1);

    dialog->DoObjectAction(VString("RTI_RadioBtn2"));
    dialog->SetLong(VString("vProcessNumber"), traced);
    VScriptedDebugFront::Get().Push(VScriptedDebugFront::Command::Run);
    dialog->DoObjectAction(VString("bTraceProcess"));
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 20000;
    while (VScriptedDebugFront::Get().CountStops() == 0 && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    ASSERT_EQ(VScriptedDebugFront::Get().CountStops(), 1u);
    EXPECT_EQ(VScriptedDebugFront::Get().GetStops()[0].fReason, "Traced by request");
    EXPECT_EQ(VScriptedDebugFront::Get().GetStops()[0].fMethod, "waiter");
    ASSERT_EQ(fHarness.Run("<>vGo:=1"), 0);
    ASSERT_TRUE(interp_test::RunUntilIdle(20000));
    EXPECT_EQ(fHarness.Real("<>vA"), 3);

    const int32_t aborted = StartWaiter();
    dialog->SetLong(VString("vProcessNumber"), aborted);
    dialog->DoObjectAction(VString("bAbortProcess"));
    ASSERT_TRUE(interp_test::RunUntilIdle(20000));
    EXPECT_EQ(fHarness.Real("<>vA"), 0) << "the aborted waiter never got past its loop";
}

// The watch page refreshes on its timer (120 ticks): an interprocess
// variable made since shows in its category (listed by name) at the next
// tick, not before.
TEST_F(RuntimeExplorer, TheWatchPageRefreshesOnItsTimer)
{
    VManualTickClock clock(1000);
    dialogtest::ScriptedUser& user = *fUser;
    ASSERT_EQ(fHarness.Run("<>vFirst:=1"), 0);
    // The watched process: the first of the menu.
    ASSERT_GT(StartWaiter(), 0);
    VRuntimeExplorerDelegate* explorer = Open();
    ASSERT_NE(explorer, nullptr);
    V8ZDialog* dialog = VRuntimeExplorerDelegate::GetOpenDialog();
    // The waiter ends with the test, whatever it finds.
    struct Release {
        Harness& fHarness;
        ~Release() { (void)fHarness.Run("<>vGo:=1"); }
    } release{fHarness};
    dialog->DoObjectAction(VString("RTI_RadioBtn1"));
    ASSERT_EQ(dialog->GetPage(), 1);
    ATreeView_Mac* tree = explorer->GetWatches().GetTree();
    auto child = [tree](int32_t inParent, const char* inLabel) {
        for (int32_t row = TVGetNextItem(tree, inParent, 1); row != -1; row = TVGetNextItem(tree, row, 4)) {
            VString label;
            tree->GetItemLabel(row, &label, nullptr, nullptr, false);
            if (label.ToStdString() == inLabel)
                return row;
        }
        return int32_t(-1);
    };
    const int32_t variables = child(-1, "Variables");
    ASSERT_NE(variables, -1);
    tree->ExpandItem(variables);
    const int32_t interprocess = child(variables, "Interprocess");
    ASSERT_NE(interprocess, -1);
    tree->ExpandItem(interprocess);
    EXPECT_NE(child(interprocess, "vFirst"), -1);

    ASSERT_EQ(fHarness.Run("<>vLater:=2"), 0);
    clock.Advance(60);
    dialog->Idle();
    EXPECT_EQ(child(interprocess, "vLater"), -1) << "not before the period";
    clock.Advance(61);
    dialog->Idle();
    EXPECT_NE(child(interprocess, "vLater"), -1);
}

// Compiled code has no break points or catches: their pages cannot be
// reached.
TEST_F(RuntimeExplorer, WithCompiledCodeTheBreakAndCatchPagesCannotBeReached)
{
    fHarness.ApplicationDatabase()->SetCompiled(true);
    VRuntimeExplorerDelegate* explorer = Open();
    ASSERT_NE(explorer, nullptr);
    V8ZDialog* dialog = VRuntimeExplorerDelegate::GetOpenDialog();
    dialog->DoObjectAction(VString("RTI_RadioBtn1"));
    for (const char* radio : {"RTI_RadioBtn3", "RTI_RadioBtn4"}) {
        EXPECT_FALSE(dialog->GetEnabled(VString(radio), false)) << radio;
        dialog->DoObjectAction(VString(radio));
        EXPECT_EQ(dialog->GetPage(), 1) << radio;
    }
    EXPECT_TRUE(dialog->GetEnabled(VString("RTI_RadioBtn2"), false));
    VRuntimeExplorerDelegate::Close();
    fHarness.ApplicationDatabase()->SetCompiled(false);
}
