// The debugger window over real interpreter processes, played by a scripted
// user of the built-in dialogs: a stop shows its source, reason, pointer,
// call chain and expression list; a caller chosen in the call chain shows
// in the caller style; the buttons, keys, the dragged pointer and the code
// view's context menu step, run and move the process; the break point
// dialog changes a condition that then decides the stops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "design/debugger/ABreakManager.h"
#include "design/debugger/VDebugWindowDelegate.h"
#include "design/debugger/VDebugger.h"
#include "design/debugger/watch/detail/AWatch.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "methods/syntax/VCodeEditorDocument.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/interpreter/support/ProcessTurns.h"

using interp_test::Harness;
using namespace ovak;

namespace {

const auto* sWindowEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

const char* const kDwCallee = "$0:=$1+$2\n<>vC:=<>vC+$0";
const char* const kDwWork = "<>vA:=1\n<>vR:=callee(5;7)\n<>vA:=2\n<>vR:=callee(1;2)\n<>vA:=3";

// A tree's rows under a parent as "label=value" (label alone when the
// value is empty).
std::vector<std::string> dw_Rows(ATreeView_Mac* inTree, int32_t inParent)
{
    std::vector<std::string> rows;
    for (int32_t row = TVGetNextItem(inTree, inParent, 1); row != -1; row = TVGetNextItem(inTree, row, 4)) {
        VString label, value;
        inTree->GetItemLabel(row, &label, &value, nullptr, false);
        rows.push_back(label.ToStdString() + (value.IsEmpty() ? "" : "=" + value.ToStdString()));
    }
    return rows;
}

int64_t dw_Reference(ATreeView_Mac* inTree, int32_t inRow)
{
    TVItemInfo info;
    return TVGetItemInfo(inTree, inRow, &info) ? info.refCon : -1;
}

VDebugWindowDelegate* dw_Window(V8ZDialog* inDialog)
{
    return dynamic_cast<VDebugWindowDelegate*>(inDialog->GetDelegate());
}

VKeyEvent dw_Key(const char* inText, uint32_t inModifiers)
{
    return VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(inText), 0, inModifiers);
}

// What one stop of the window showed, read in the stopped process.
struct dw_Seen {
    std::string fMethod, fReason, fPointerLineText;
    int32_t fPointerLine = -2;
    bool fCallerStyle = false;
    std::vector<std::string> fChain, fTopParameters, fExpressions;
};

class DebuggerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDesktopInteractionAllowed(true);
        VScriptedDebugFront::Get().Reset();
        VScriptedDebugFront::Get().SetWaitLimit(20000);
        fDebugger = VDebugger::InstallOn(&fHarness.Root(), fHarness.ApplicationDatabase());
        ASSERT_NE(fDebugger, nullptr);
        fHarness.DeclareMethods({"work", "callee"});
        fHarness.AddMethod("callee", kDwCallee);
        fHarness.AddMethod("work", kDwWork);
        ASSERT_EQ(fHarness.Run("<>vA:=0\n<>vC:=0\n<>vR:=0"), 0);
    }
    void TearDown() override
    {
        EXPECT_TRUE(interp_test::RunUntilIdle(20000));
        SetDesktopInteractionAllowed(false);
        VScriptedDebugFront::Get().Reset();
    }
    VCodeDescriptor* Method(const std::string& inName)
    {
        V8ZDatabase* db = fHarness.ApplicationDatabase();
        const VString name(inName.c_str());
        return new VProjectMethodDesc(db, name, db->GetMethodIDFromName(name));
    }
    int32_t AddBreak(const std::string& inMethod, int inLine)
    {
        VCodeDescriptor* code = Method(inMethod);
        const int32_t id = fDebugger->GetBreakManager()->aAddSimpleBreak(code, inLine, false);
        code->Release();
        return id;
    }
    void RunInProcess(const std::string& inMethod)
    {
        ASSERT_EQ(fHarness.Run("vP:=Start new process(\"" + inMethod + "\";0;\"" + inMethod + "\")"), 0);
        ASSERT_TRUE(interp_test::RunUntilIdle(20000));
    }
    static dw_Seen Look(VDebugWindowDelegate* inWindow)
    {
        dw_Seen seen;
        V8ZDialog* dialog = inWindow->GetDialog();
        VString text;
        (void)dialog->GetString(VString("vMethodName"), text);
        seen.fMethod = text.ToStdString();
        (void)dialog->GetString(VString("vReason"), text);
        seen.fReason = text.ToStdString();
        CCodeEditorDocumentArea* area = inWindow->GetCodeArea();
        seen.fPointerLine = area->GetExecutionPointerLine();
        seen.fCallerStyle = area->IsPointerInCallerStyle();
        if (seen.fPointerLine >= 0 && seen.fPointerLine < inWindow->GetDocument()->GetLineCount()) {
            inWindow->GetDocument()->GetLineText(seen.fPointerLine, text);
            seen.fPointerLineText = text.ToStdString();
        }
        ATreeView_Mac* stack = inWindow->GetCallChain().GetTree();
        seen.fChain = dw_Rows(stack, -1);
        seen.fTopParameters = dw_Rows(stack, TVGetNextItem(stack, -1, 1));
        seen.fExpressions = dw_Rows(inWindow->GetExpressions().GetTree(), -1);
        return seen;
    }

    Harness fHarness;
    VDebugger* fDebugger = nullptr;
};

}   // namespace

// The stop in the callee: its source with the pointer on the stopped
// statement, the reason, the chain newest first with the callee's result
// and parameters, an expression taken from the selected source text; the
// caller chosen in the chain shows its code in the caller style; step over
// from the window goes to the next statement, and Run (a key) runs on.
TEST_F(DebuggerWindow, AStopShowsItsSourceChainAndExpressionsAndTheWindowStepsAndRuns)
{
    ASSERT_GT(AddBreak("callee", 1), 0);
    dialogtest::ScriptedUser user;
    dw_Seen first, caller, second;
    bool setNextOffered = true;
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        VDebugWindowDelegate* window = dw_Window(inDialog);
        ASSERT_NE(window, nullptr);
        // "$1" selected in the source, then Command-D.
        VCodeEditorDocument* document = window->GetDocument();
        VString line;
        document->GetLineText(0, line);
        const int32_t at = line.Find(VString("$1")) - 1;
        document->SetSelection(at, at + 2, 0, 0, false);
        EXPECT_TRUE(inDialog->DoKeyDown(dw_Key("d", kModifier_Command)));
        first = Look(window);
        // The caller's frame row, chosen by a double click.
        ATreeView_Mac* stack = window->GetCallChain().GetTree();
        const int32_t callerRow = TVGetNextItem(stack, TVGetNextItem(stack, -1, 1), 4);
        window->GetCallChain().OpenRow(dw_Reference(stack, callerRow));
        caller = Look(window);
        setNextOffered = false;
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("setNextStatement")));
        window->ContextualMenu(1, 1, false);
        setNextOffered = window->GetShownLink()->fCurrentLine != 2;
        inDialog->DoObjectAction(VString("bStepOver"));
    });
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        second = Look(dw_Window(inDialog));
        EXPECT_TRUE(inDialog->DoKeyDown(dw_Key("r", kModifier_Command)));
    });
    // The second call stops at the break point again.
    user.Click("8zdebugger", "bRun");
    RunInProcess("work");

    EXPECT_EQ(user.Pending("8zdebugger"), 0u);
    EXPECT_EQ(first.fMethod, "callee");
    EXPECT_EQ(first.fReason, "Break point");
    EXPECT_EQ(first.fPointerLine, 0);
    EXPECT_FALSE(first.fCallerStyle);
    EXPECT_EQ(first.fPointerLineText, "$0:=$1+$2");
    EXPECT_EQ(first.fChain, (std::vector<std::string>{"callee", "work"}));
    EXPECT_EQ(first.fTopParameters, (std::vector<std::string>{"$0", "$1=5", "$2=7"}));
    EXPECT_EQ(first.fExpressions, (std::vector<std::string>{"$1=5"}));
    // The caller: its second statement, in the caller style.
    EXPECT_EQ(caller.fMethod, "work");
    EXPECT_EQ(caller.fPointerLine, 1);
    EXPECT_TRUE(caller.fCallerStyle);
    EXPECT_EQ(caller.fPointerLineText, "<>vR:=callee (5;7)");
    EXPECT_FALSE(setNextOffered) << "a caller's next statement cannot be set";
    // Step over went on in the stopped frame, the callee.
    EXPECT_EQ(second.fMethod, "callee");
    EXPECT_EQ(second.fPointerLine, 1);
    EXPECT_FALSE(second.fCallerStyle);
    EXPECT_EQ(second.fReason, "");
    EXPECT_EQ(fHarness.Real("<>vA"), 3);
    EXPECT_EQ(fHarness.Real("<>vC"), 15);
}

// The pointer dragged to a later line skips what lies between; run to
// cursor stops at the line clicked; the close box runs on like Run.
TEST_F(DebuggerWindow, TheDraggedPointerAndRunToCursorMoveTheProcessAndTheCloseBoxRunsOn)
{
    ASSERT_GT(AddBreak("work", 1), 0);
    dialogtest::ScriptedUser user;
    std::vector<int32_t> stops;
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        VDebugWindowDelegate* window = dw_Window(inDialog);
        stops.push_back(window->GetShownLink()->fCurrentLine);
        // Past the first call, onto "<>vA:=2".
        window->GetCodeArea()->DragExecutionPointer(2);
        stops.push_back(window->GetShownLink()->fCurrentLine);
        // Run to the last line, which the context menu is asked on.
        const double y = window->GetCodeArea()->GetLineHeight() * 4 + 1;
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("runToCursor")));
        window->GetCodeArea()->AskContextMenu(2, int32_t(y), false);
    });
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        stops.push_back(dw_Window(inDialog)->GetShownLink()->fCurrentLine);
        inDialog->DoCloseBox();
    });
    RunInProcess("work");

    EXPECT_EQ(stops, (std::vector<int32_t>{1, 3, 5}));
    // The second call alone ran.
    EXPECT_EQ(fHarness.Real("<>vC"), 3);
    EXPECT_EQ(fHarness.Real("<>vA"), 3);
    // The break point of run to cursor was temporary.
    EXPECT_EQ(fDebugger->GetBreakManager()->GetBreaks().GetCount(), 1u);
}

// Run to Cursor in a method entered with Step Into stops at the cursor's
// line of that method, and the run goes on without an error, also after a
// value tip whose text could not be evaluated.
TEST_F(DebuggerWindow, RunToCursorInAMethodEnteredWithStepIntoStopsAtTheCursor)
{
    VLegacyLanguageSyntax syntax;
    VLegacyLanguageSyntax::SetApplicationInstance(&syntax);
    ASSERT_GT(AddBreak("work", 2), 0);
    dialogtest::ScriptedUser user;
    std::vector<dw_Seen> seen;
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) { inDialog->DoObjectAction(VString("bStepInto")); });
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        VDebugWindowDelegate* window = dw_Window(inDialog);
        seen.push_back(Look(window));
        // A tip asked on a text that fails when evaluated fails nothing of
        // the stopped process.
        VString tip;
        (void)window->GetTipForSelectedText(VString("noSuchName (1)"), tip);
        // The callee's second line.
        const double y = window->GetCodeArea()->GetLineHeight() * 1 + 1;
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("runToCursor")));
        window->GetCodeArea()->AskContextMenu(2, int32_t(y), false);
    });
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        seen.push_back(Look(dw_Window(inDialog)));
        inDialog->DoCloseBox();
    });
    RunInProcess("work");
    VLegacyLanguageSyntax::SetApplicationInstance(nullptr);

    EXPECT_EQ(user.Pending("8zdebugger"), 0u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].fMethod, "callee");
    EXPECT_EQ(seen[1].fMethod, "callee");
    EXPECT_EQ(seen[1].fPointerLine, 1);
    EXPECT_EQ(seen[1].fPointerLineText, "<>vC:=<>vC+$0");
    // Both calls ran to their end.
    EXPECT_EQ(fHarness.Real("<>vA"), 3);
    EXPECT_EQ(fHarness.Real("<>vC"), 15);
    EXPECT_EQ(fDebugger->GetBreakManager()->GetBreaks().GetCount(), 1u) << "the temporary break point went";
}

// Step Into shows the callee's own lines; Toggle Break Point from the code
// view's menu sets a break point in the shown code (the callee), marks its
// line and stops the later call there; Step Out shows the caller again;
// toggled a second time the break point and its mark go.
TEST_F(DebuggerWindow, StepIntoShowsTheCalleeWhereAToggledBreakPointStopsTheLaterCall)
{
    VLegacyLanguageSyntax syntax;
    VLegacyLanguageSyntax::SetApplicationInstance(&syntax);
    ASSERT_GT(AddBreak("work", 2), 0);
    ABreakManager* breaks = fDebugger->GetBreakManager();
    dialogtest::ScriptedUser user;
    std::vector<dw_Seen> seen;
    std::vector<std::string> marked;
    // What the window shows, and the mark of the code view's first line.
    auto look = [&](VDebugWindowDelegate* inWindow) {
        seen.push_back(Look(inWindow));
        std::string mark;
        switch (inWindow->GetBreakMark(0)) {
            case VDebugWindowDelegate::kBreakMark_On:
                mark = "on";
                break;
            case VDebugWindowDelegate::kBreakMark_Disabled:
                mark = "disabled";
                break;
            default:
                mark = "none";
                break;
        }
        marked.push_back(mark);
    };
    // The statement stopped at has been checked already: a break point
    // set on it stops the next time it comes.
    auto toggleLine0 = [&](VDebugWindowDelegate* inWindow) {
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("toggleBreakpoint")));
        inWindow->ContextualMenuAtLine(0, VPoint{1, 1});
    };
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        look(dw_Window(inDialog));
        inDialog->DoObjectAction(VString("bStepInto"));
    });
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        VDebugWindowDelegate* window = dw_Window(inDialog);
        look(window);
        toggleLine0(window);
        look(window);
        inDialog->DoObjectAction(VString("bStepOut"));
    });
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        look(dw_Window(inDialog));
        inDialog->DoObjectAction(VString("bRun"));
    });
    // The later call stops at the toggled break point; toggled again, it goes.
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        VDebugWindowDelegate* window = dw_Window(inDialog);
        look(window);
        toggleLine0(window);
        look(window);
        inDialog->DoObjectAction(VString("bRun"));
    });
    RunInProcess("work");
    VLegacyLanguageSyntax::SetApplicationInstance(nullptr);

    EXPECT_EQ(user.Pending("8zdebugger"), 0u);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].fMethod, "work");
    EXPECT_EQ(seen[0].fPointerLineText, "<>vR:=callee (5;7)");
    // Step Into: the callee's first line, its own source.
    EXPECT_EQ(seen[1].fMethod, "callee");
    EXPECT_EQ(seen[1].fPointerLine, 0);
    EXPECT_EQ(seen[1].fPointerLineText, "$0:=$1+$2");
    EXPECT_EQ(marked[1], "none");
    EXPECT_EQ(marked[2], "on") << "the toggled line shows its mark";
    // Step Out: the caller's next statement in the caller's source.
    EXPECT_EQ(seen[3].fMethod, "work");
    EXPECT_EQ(seen[3].fPointerLineText, "<>vA:=2");
    EXPECT_EQ(marked[3], "none") << "the caller has no break point on its first line";
    // The later call stopped at the break point of the callee's first line.
    EXPECT_EQ(seen[4].fMethod, "callee");
    EXPECT_EQ(seen[4].fReason, "Break point");
    EXPECT_EQ(seen[4].fPointerLineText, "$0:=$1+$2");
    EXPECT_EQ(seen[4].fTopParameters, (std::vector<std::string>{"$0", "$1=1", "$2=2"}));
    EXPECT_EQ(marked[4], "on");
    EXPECT_EQ(marked[5], "none");
    // Only the break point set in the test is left, and it is kept.
    ASSERT_EQ(breaks->GetBreaks().GetCount(), 1u);
    EXPECT_TRUE(breaks->GetBreaks().GetAt(0)->IsPersistent());
    EXPECT_EQ(fHarness.Real("<>vA"), 3);
}

// Edit Break Point... from the code view's menu opens the break point
// dialog on the shown line's break point; its condition then decides.
TEST_F(DebuggerWindow, EditBreakPointFromTheCodeViewEditsTheShownLinesBreakPoint)
{
    VLegacyLanguageSyntax syntax;
    VLegacyLanguageSyntax::SetApplicationInstance(&syntax);
    const int32_t id = AddBreak("callee", 1);
    ASSERT_GT(id, 0);
    dialogtest::ScriptedUser user;
    std::string location;
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        VDebugWindowDelegate* window = dw_Window(inDialog);
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("editBreakpoint")));
        window->ContextualMenuAtLine(0, VPoint{1, 1});
        inDialog->DoObjectAction(VString("bRun"));
    });
    user.Then("BreakPoint", [&](V8ZDialog* inDialog) {
        VString text;
        (void)inDialog->GetString(VString("vLocation"), text);
        location = text.ToStdString();
        inDialog->SetString(VString("vCondition"), VString("$1=1"), false);
        inDialog->DoObjectAction(VString("bOK"));
    });
    // Only the second call (callee(1;2)) stops again.
    std::vector<std::string> parameters;
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        parameters = Look(dw_Window(inDialog)).fTopParameters;
        inDialog->DoObjectAction(VString("bRun"));
    });
    RunInProcess("work");
    VLegacyLanguageSyntax::SetApplicationInstance(nullptr);

    EXPECT_EQ(user.Pending("8zdebugger"), 0u);
    EXPECT_EQ(location, "callee: 1");
    EXPECT_EQ(parameters, (std::vector<std::string>{"$0", "$1=1", "$2=2"}));
}

// The break point dialog, opened by the code editor: a skip count out of
// range is brought into 0..1000 at each click, "Check" puts the condition
// in normal form (an untokenizable one stays as typed), and the validated
// condition decides the stops; a cancelled dialog changes nothing.
TEST_F(DebuggerWindow, TheBreakPointDialogEditsAConditionThatThenDecidesTheStops)
{
    fHarness.DeclareMethods({"loop"});
    fHarness.AddMethod("loop", "For($i;1;5)\n<>vA:=<>vA+$i\nEnd for");
    VLegacyLanguageSyntax syntax;
    VCodeDescriptor* code = Method("loop");
    VCodeEditorDocument document(
        &syntax, new VLegacyLanguageSyntaxParams(nullptr, code, nullptr, fHarness.ApplicationDatabase()));
    code->Release();
    int32_t id = 0;
    bool disabled = true;
    ASSERT_TRUE(syntax.AddBreakPoint(&document, 2, id, disabled));

    dialogtest::ScriptedUser user;
    std::string location, clamped, unchecked, normal;
    user.Then("BreakPoint", [&](V8ZDialog* inDialog) {
        VString text;
        (void)inDialog->GetString(VString("vLocation"), text);
        location = text.ToStdString();
        inDialog->SetLong(VString("vSkipCount"), 5000);
        inDialog->SetString(VString("vCondition"), VString("$i>=+("), false);
        inDialog->DoObjectAction(VString("bCheck"));
        clamped = std::to_string(inDialog->GetLong(VString("vSkipCount")));
        (void)inDialog->GetString(VString("vCondition"), text);
        unchecked = text.ToStdString();
        inDialog->SetString(VString("vCondition"), VString("$i  >=   4"), false);
        inDialog->DoObjectAction(VString("bCheck"));
        (void)inDialog->GetString(VString("vCondition"), text);
        normal = text.ToStdString();
        inDialog->SetLong(VString("vSkipCount"), -3);
        inDialog->DoObjectAction(VString("bOK"));
    });
    ASSERT_TRUE(syntax.EditBreakPoint(&document, id, disabled));
    EXPECT_FALSE(disabled);
    EXPECT_EQ(location, "loop: 2");
    EXPECT_EQ(clamped, "1000");
    EXPECT_EQ(unchecked, "$i>=+(");
    EXPECT_EQ(normal, "$i>=4");
    const ABreakDesc* desc = fDebugger->GetBreakManager()->FindBreak(id);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->GetSkipCount(), 0);

    // Cancelled with other values: the break point stays as it is.
    user.Then("BreakPoint", [&](V8ZDialog* inDialog) {
        inDialog->SetString(VString("vCondition"), VString("False"), false);
        inDialog->SetLong(VString("bDisabled"), 1);
        inDialog->DoObjectAction(VString("bCancel"));
    });
    EXPECT_FALSE(syntax.EditBreakPoint(&document, id, disabled));
    VString condition;
    desc->GetConditionString(condition);
    EXPECT_EQ(condition.ToStdString(), "$i>=4");
    EXPECT_FALSE(desc->IsDisabled());

    // Two stops: $i is 4, then 5.
    std::vector<std::string> seen;
    for (int i = 0; i < 2; ++i)
        user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
            VDebugWindowDelegate* window = dw_Window(inDialog);
            AWatchContext context(&window->GetExpressions(), nullptr);
            (void)context.AddExpression(VString("<>vA"), false, true);
            window->GetExpressions().UpdateContents(true);
            const std::vector<std::string> rows = dw_Rows(window->GetExpressions().GetTree(), -1);
            seen.push_back(rows.empty() ? "" : rows.back());
            inDialog->DoObjectAction(VString("bRun"));
        });
    RunInProcess("loop");
    EXPECT_EQ(seen, (std::vector<std::string>{"<>vA=6", "<>vA=10"}));
    EXPECT_EQ(fHarness.Real("<>vA"), 15);
}

// The find text of the code view lives across the stops of a window; a
// parameter dragged from the call chain lands in the expression list;
// value tips cut long texts at 500 characters; Return steps over; the list
// saved by its button is found again by the next process's window.
TEST_F(DebuggerWindow, FindTipsAndADraggedParameterAndTheSavedExpressionListOfTheNextSession)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "dw_debuggerWatches.json";
    std::filesystem::remove(file);
    static std::string sDwPath;
    sDwPath = file.string();
    const ABreakListFiles saved = ABreakManager::GetListFiles();
    ABreakListFiles files = saved;
    files.fRetainWatchesFile = [](V8ZDatabase*, bool) { return new VFile(VFilePath(VString(sDwPath.c_str()))); };
    ABreakManager::SetListFiles(files);
    ASSERT_EQ(fHarness.Run("<>vLong:=\"\"\nFor($i;1;60)\n<>vLong:=<>vLong+\"0123456789\"\nEnd for"), 0);
    ASSERT_GT(AddBreak("callee", 1), 0);

    dialogtest::ScriptedUser user;
    std::string found, back, tip, longTip, keptFind, pointTip;
    std::vector<std::string> expressions;
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        VDebugWindowDelegate* window = dw_Window(inDialog);
        VCodeEditorDocument* document = window->GetDocument();
        auto selection = [document] {
            int32_t c0 = 0, c1 = 0, l0 = 0, l1 = 0;
            document->GetSelection(c0, c1, l0, l1);
            return std::to_string(l0) + ":" + std::to_string(c0) + "-" + std::to_string(c1);
        };
        // "$0" of the first line, then the next and the previous one.
        document->SetSelection(0, 2, 0, 0, false);
        EXPECT_TRUE(inDialog->DoKeyDown(dw_Key("e", kModifier_Command)));
        found = selection();
        EXPECT_TRUE(inDialog->DoKeyDown(dw_Key("E", kModifier_Command | kModifier_Shift)));
        back = selection();
        document->SetSelection(0, 0, 0, 0, false);
        // The callee's second parameter, dragged from the chain.
        ATreeView_Mac* stack = window->GetCallChain().GetTree();
        const int32_t calleeRow = TVGetNextItem(stack, -1, 1);
        int32_t second = TVGetNextItem(stack, calleeRow, 1);
        second = TVGetNextItem(stack, TVGetNextItem(stack, second, 4), 4);
        VScrap scrap;
        ASSERT_TRUE(window->GetCallChain().CopyParameterRow(dw_Reference(stack, second), scrap));
        EXPECT_EQ(window->GetExpressions().ReceiveWatchesFromScrap(scrap), 1);
        expressions = dw_Rows(window->GetExpressions().GetTree(), -1);
        VString text;
        (void)window->GetTipForSelectedText(VString("$1"), text);
        tip = text.ToStdString();
        (void)window->GetTipForSelectedText(VString("<>vLong"), text);
        longTip = text.ToStdString();
        EXPECT_FALSE(window->GetTipForSelectedText(VString("$1:=3"), text)) << "no simple expression";
        // The code view's own tip under the point: "$2" of the first line.
        VLegacyLanguageSyntax syntax;
        int32_t kind = 0;
        syntax.GetTip(document, 0, 8, text, kind);
        pointTip = text.ToStdString();
        inDialog->DoObjectAction(VString("bSaveSettings"));
        // Return in a cell being edited is the cell's; in the code view it
        // steps over.
        ATreeView_Mac* list = window->GetExpressions().GetTree();
        list->DoEdit(TVGetNextItem(list, -1, 1));
        ASSERT_NE(list->GetEditItem(), -1);
        EXPECT_FALSE(inDialog->DoKeyDown(dw_Key("\r", 0)));
        list->RemoveEdit(true);
        EXPECT_TRUE(inDialog->DoKeyDown(dw_Key("\r", 0)));
    });
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        keptFind = dw_Window(inDialog)->GetFindText().ToStdString();
        inDialog->DoObjectAction(VString("bRun"));
    });
    user.Click("8zdebugger", "bRun");
    RunInProcess("work");

    EXPECT_EQ(found, "1:11-13");
    EXPECT_EQ(back, "0:0-2");
    EXPECT_EQ(expressions, std::vector<std::string>{"$2=7"});
    // The label as the types option writes it, " = ", the value.
    EXPECT_EQ(tip.substr(0, 2), "$1");
    EXPECT_EQ(tip.substr(tip.size() - 4), " = 5");
    const size_t equals = longTip.find(" = ");
    ASSERT_NE(equals, std::string::npos);
    EXPECT_EQ(longTip.size() - equals - 3, 500u + 3u);
    EXPECT_EQ(longTip.substr(equals + 3, 5), "\"0123");
    EXPECT_EQ(longTip.substr(longTip.size() - 3), "...");
    EXPECT_EQ(keptFind, "$0");
    EXPECT_EQ(pointTip.substr(0, 2), "$2");
    EXPECT_EQ(pointTip.substr(pointTip.size() - 4), " = 7");
    EXPECT_EQ(fHarness.Real("<>vC"), 15);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::system(("python3 -m json.tool " + file.string() + " > /dev/null").c_str()), 0);

    // The next process's window starts with the list kept.
    VScriptedDebugFront::Get().Reset();
    user.Click("8zdebugger", "bRun");
    user.Click("8zdebugger", "bRun");
    RunInProcess("work");
    const std::vector<VScriptedDebugFront::Stop> stops = VScriptedDebugFront::Get().GetStops();
    ASSERT_FALSE(stops.empty());
    // The row is there; it stood for a frame of the process that ended.
    ASSERT_EQ(stops[0].fWatches.size(), 1u);
    EXPECT_EQ(stops[0].fWatches[0].substr(0, 3), "$2=");
    ABreakManager::SetListFiles(saved);
    std::filesystem::remove(file);
}

// In the call chain only the parameters of the current frame take edits:
// a caller's stays as it was, the current one's is assigned.
TEST_F(DebuggerWindow, OnlyTheCurrentFramesParametersTakeEditsInTheCallChain)
{
    fHarness.DeclareMethods({"top", "outer", "inner"});
    fHarness.AddMethod("inner", "$0:=$1*10\n<>vC:=$0");
    fHarness.AddMethod("outer", "$0:=inner($1)");
    fHarness.AddMethod("top", "<>vR:=outer(1;2)");
    ASSERT_GT(AddBreak("inner", 1), 0);
    dialogtest::ScriptedUser user;
    std::vector<std::string> innerRows, outerRows;
    user.Then("8zdebugger", [&](V8ZDialog* inDialog) {
        ATreeView_Mac* stack = dw_Window(inDialog)->GetCallChain().GetTree();
        const int32_t innerRow = TVGetNextItem(stack, -1, 1);
        const int32_t outerRow = TVGetNextItem(stack, innerRow, 4);
        const int32_t innerFirst = TVGetNextItem(stack, TVGetNextItem(stack, innerRow, 1), 4);
        const int32_t outerFirst = TVGetNextItem(stack, TVGetNextItem(stack, outerRow, 1), 4);
        stack->SetItemLabel(outerFirst, VString("8"), true);
        stack->SetItemLabel(innerFirst, VString("4"), true);
        innerRows = dw_Rows(stack, innerRow);
        outerRows = dw_Rows(stack, outerRow);
        inDialog->DoObjectAction(VString("bRun"));
    });
    RunInProcess("top");

    EXPECT_EQ(innerRows, (std::vector<std::string>{"$0", "$1=4"}));
    EXPECT_EQ(outerRows, (std::vector<std::string>{"$0", "$1=1", "$2=2"}));
    EXPECT_EQ(fHarness.Real("<>vC"), 40);
    EXPECT_EQ(fHarness.Real("<>vR"), 40);
}
