// The debugger's core against real interpreter processes, headless: break
// points and catches stop a process before their statement, the stop's
// call chain is readable, stepping into, over and out and running on work
// through the scripted front end, other processes run while one is
// stopped, an abort ends the run with error -1000, and the lists survive a
// save and a read with their identifiers, as files or as the resources
// of a binary database.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "design/debugger/ABreakManager.h"
#include "design/debugger/VDebugger.h"
#include "design/debugger/detail/VWatchViewDelegate.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "platform/gui/VFrame.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/processes/V8ZWorker.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "methods/syntax/VCodeEditorDocument.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VLog.h"
#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"
#include "platform/engine/DB8Z.h"
#include "tests/interpreter/support/ProcessTurns.h"

using interp_test::Harness;
using namespace ovak;
using Command = VScriptedDebugFront::Command;

namespace {

const auto* sDebuggerEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

bool dt_RunUntilIdle(int inMs = 20000) { return interp_test::RunUntilIdle(inMs); }

// A harness whose root has a debugger, with debug contexts allowed for the
// processes it starts (as on a desktop) and a clean scripted front end.
class Debugging : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDesktopInteractionAllowed(true);
        VScriptedDebugFront::Get().Reset();
        VScriptedDebugFront::Get().SetWaitLimit(20000);
        fDebugger = VDebugger::InstallOn(&fHarness.Root(), fHarness.ApplicationDatabase());
        ASSERT_NE(fDebugger, nullptr);
        ASSERT_EQ(fHarness.Run("<>vA:=0\n<>vC:=0"), 0);
    }
    void TearDown() override
    {
        EXPECT_TRUE(dt_RunUntilIdle());
        SetDesktopInteractionAllowed(false);
        VScriptedDebugFront::Get().Reset();
    }

    ABreakManager& Breaks() { return *fDebugger->GetBreakManager(); }

    // A descriptor of a project method of the harness (the caller releases).
    VCodeDescriptor* Method(const std::string& inName)
    {
        V8ZDatabase* db = fHarness.ApplicationDatabase();
        const VString name(inName.c_str());
        return new VProjectMethodDesc(db, name, db->GetMethodIDFromName(name));
    }
    int32_t AddBreak(const std::string& inMethod, int inLine, bool inTemporary = false)
    {
        VCodeDescriptor* code = Method(inMethod);
        const int32_t id = Breaks().aAddSimpleBreak(code, inLine, inTemporary);
        code->Release();
        return id;
    }
    // Starts the method in a new cooperative process and lets every
    // process run to its end.
    void RunInProcess(const std::string& inMethod)
    {
        ASSERT_EQ(fHarness.Run("vP:=Start new process(\"" + inMethod + "\";0;\"" + inMethod + "\")"), 0);
        ASSERT_TRUE(dt_RunUntilIdle());
    }
    static std::vector<std::string> StopPlaces()
    {
        std::vector<std::string> places;
        for (const VScriptedDebugFront::Stop& stop : VScriptedDebugFront::Get().GetStops())
            places.push_back(stop.fMethod + ":" + std::to_string(stop.fLine));
        return places;
    }

    Harness fHarness;
    VDebugger* fDebugger = nullptr;
};

constexpr uint32_t Kind4(const char (&inCode)[5])
{
    return (uint32_t(uint8_t(inCode[0])) << 24) | (uint32_t(uint8_t(inCode[1])) << 16) |
           (uint32_t(uint8_t(inCode[2])) << 8) | uint32_t(uint8_t(inCode[3]));
}

const char* const kCallee = "<>vC:=<>vC+1\n<>vC:=<>vC+10";
const char* const kWork = "<>vA:=1\ncallee\n<>vA:=2\ncallee\n<>vA:=3";

}   // namespace

TEST_F(Debugging, ABreakPointStopsAndTheStepsGoIntoOutAndOverCalls)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    ASSERT_GT(AddBreak("work", 2), 0);
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    for (Command c : {Command::StepInto, Command::StepOut, Command::StepOver, Command::StepOver, Command::Run})
        front.Push(c);
    ASSERT_EQ(fHarness.Run("<>vA:=0\n<>vC:=0"), 0);
    RunInProcess("work");

    // Into the callee's first statement, out to the caller's next one, over
    // the second call (its statements run without a stop), then run on.
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"work:2", "callee:1", "work:3", "work:4", "work:5"}));
    const std::vector<VScriptedDebugFront::Stop> stops = front.GetStops();
    ASSERT_EQ(stops.size(), 5u);
    EXPECT_EQ(stops[0].fReason, "Break point");
    EXPECT_EQ(stops[0].fProcess, "work");
    // The call chain of the stop inside the callee: caller first.
    EXPECT_EQ(stops[1].fChain, (std::vector<std::string>{"work:2", "callee:1"}));
    EXPECT_EQ(stops[1].fReason, "");
    EXPECT_EQ(fHarness.Real("<>vA"), 3);
    EXPECT_EQ(fHarness.Real("<>vC"), 22);
}

// A While whose counter moves on just before its End while (whose turn is
// tested at once while nothing is due): a break point on the End while
// stops at each turn, and a step from the counter's line stops there too.
TEST_F(Debugging, AnEndWhileRightAfterItsCounterStopsAtItsBreakPointAndStep)
{
    fHarness.DeclareMethods({"work"});
    fHarness.AddMethod("work", "$i:=0\nWhile ($i<3)\n<>vA:=<>vA+1\n$i:=$i+1\nEnd while\n<>vA:=<>vA+10");
    ASSERT_GT(AddBreak("work", 5), 0);
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    for (int i = 0; i < 3; ++i)
        front.Push(Command::Run);
    ASSERT_EQ(fHarness.Run("<>vA:=0"), 0);
    RunInProcess("work");
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"work:5", "work:5", "work:5"}));
    EXPECT_EQ(fHarness.Real("<>vA"), 13);

    Breaks().aRemoveAllBreaks();
    front.Reset();
    ASSERT_GT(AddBreak("work", 4), 0);
    for (Command c : {Command::StepOver, Command::StepOver, Command::Run, Command::Run, Command::Run})
        front.Push(c);
    ASSERT_EQ(fHarness.Run("<>vA:=0"), 0);
    RunInProcess("work");
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"work:4", "work:5", "work:2", "work:4", "work:4"}));
    EXPECT_EQ(fHarness.Real("<>vA"), 13);
    Breaks().aRemoveAllBreaks();
}

// A method whose one line moves a parameter ("$0:=$1+1"), which calls
// compute in the caller's cells while nothing follows the run, still stops
// at its break point at each call, inside its caller's chain.
TEST_F(Debugging, ABreakPointInAMethodOfOneParameterMoveStopsAtEachCall)
{
    fHarness.DeclareMethods({"work", "inc"});
    fHarness.AddMethod("inc", "$0:=$1+1");
    fHarness.AddMethod("work", "<>vA:=inc(1)\n<>vA:=inc(<>vA)");
    ASSERT_GT(AddBreak("inc", 1), 0);
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    front.Push(Command::Run);
    front.Push(Command::Run);
    RunInProcess("work");
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"inc:1", "inc:1"}));
    const std::vector<VScriptedDebugFront::Stop> stops = front.GetStops();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1].fChain, (std::vector<std::string>{"work:2", "inc:1"}));
    EXPECT_EQ(fHarness.Real("<>vA"), 3);
}

// A method whose lines compare and move its parameters (computed before its
// frame while nothing follows the run), or whose base case a call decides
// at its If (its Else a sum of calls), stops at its break points in either
// branch and at its first line when stepped into.
TEST_F(Debugging, BreakPointsAndStepsInAMethodOfParameterTestsAndMovesStopInEachBranch)
{
    struct Case {
        const char* fCallee;
        const char* fWork;
        const char* fBody;
        double fB;
    };
    const Case cases[] = {
        {"pick", "work", "If ($1<2)\n$0:=$1\nElse\n$0:=$1*2\nEnd if", 10},
        {"pickSum", "workSum", "If ($1<2)\n$0:=$1\nElse\n$0:=twice($1)+twice(1)\nEnd if", 12},
    };
    fHarness.DeclareMethods({"work", "pick", "workSum", "pickSum", "twice"});
    fHarness.AddMethod("twice", "$0:=$1*2");
    for (const Case& c : cases) {
        const std::string callee = c.fCallee;
        fHarness.AddMethod(callee, c.fBody);
        fHarness.AddMethod(c.fWork, "<>vA:=" + callee + "(1)\n<>vB:=" + callee + "(5)\n<>vC:=" + callee + "(1.5)");
        ASSERT_GT(AddBreak(callee, 2), 0);
        ASSERT_GT(AddBreak(callee, 4), 0);
        ASSERT_GT(AddBreak(c.fWork, 2), 0);
        VScriptedDebugFront& front = VScriptedDebugFront::Get();
        front.Reset();
        front.SetWaitLimit(20000);
        for (Command command : {Command::Run, Command::StepInto, Command::Run, Command::Run, Command::Run})
            front.Push(command);
        RunInProcess(c.fWork);
        const std::string work = c.fWork;
        EXPECT_EQ(StopPlaces(),
                  (std::vector<std::string>{callee + ":2", work + ":2", callee + ":1", callee + ":4", callee + ":2"}));
        const std::vector<VScriptedDebugFront::Stop> stops = front.GetStops();
        ASSERT_EQ(stops.size(), 5u);
        EXPECT_EQ(stops[3].fChain, (std::vector<std::string>{work + ":2", callee + ":4"}));
        EXPECT_EQ(fHarness.Real("<>vA"), 1);
        EXPECT_EQ(fHarness.Real("<>vB"), c.fB);
        EXPECT_EQ(fHarness.Real("<>vC"), 1.5);
    }
}

// A break point added from another task while a process loops on calls
// that run in place (its debug context idle: no break point, nothing
// traced) stops the process at its next call that reaches the break's line,
// inside the loop's chain: a method of parameter tests and moves, and a
// method of one move.
TEST_F(Debugging, ABreakPointAddedWhileAProcessLoopsOnCallsStopsAtTheNextCall)
{
    struct Case {
        const char* fCallee;
        const char* fBody;
        const char* fCall;
        int fLine;
    };
    const Case cases[] = {
        {"pick", "If ($1<2)\n$0:=$1\nElse\n$0:=$1-1\nEnd if", "pick($n+2)", 4},
        {"inc", "$0:=$1+1", "inc($n)", 1},
    };
    fHarness.DeclareMethods({"spin", "pick", "inc"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCallee);
        const std::string callee = c.fCallee;
        fHarness.AddMethod(callee, c.fBody);
        fHarness.AddMethod("spin", std::string("<>vStarted:=True\n$n:=0\nWhile (Not(<>vStop))\n$n:=") + c.fCall +
                                       "\n<>vCalls:=<>vCalls+1\nEnd while");
        VScriptedDebugFront& front = VScriptedDebugFront::Get();
        front.Reset();
        front.SetWaitLimit(20000);
        ASSERT_EQ(fHarness.Run("<>vStarted:=False\n<>vStop:=False\n<>vCalls:=0\n"
                               "vP:=Start new process(\"spin\";0;\"spin\")\n" +
                               interp_test::WaitUntil("<>vStarted & (<>vCalls>10)")),
                  0);
        ASSERT_TRUE(fHarness.Bool("<>vStarted"));
        EXPECT_EQ(front.CountStops(), 0u);
        front.Push(Command::Abort);
        // (The process waits for its turn meanwhile. It may wait at the line
        // that counts the call it has just made: that count comes once it
        // goes on, and the stop at the next call before any other.)
        const double calls = fHarness.Real("<>vCalls");
        ASSERT_GT(AddBreak(callee, c.fLine), 0);
        ASSERT_TRUE(dt_RunUntilIdle());
        EXPECT_LE(fHarness.Real("<>vCalls") - calls, 1.0) << "not stopped at the next call";
        EXPECT_EQ(StopPlaces(), (std::vector<std::string>{callee + ":" + std::to_string(c.fLine)}));
        const std::vector<VScriptedDebugFront::Stop> stops = front.GetStops();
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].fChain, (std::vector<std::string>{"spin:4", callee + ":" + std::to_string(c.fLine)}));
        EXPECT_FALSE(fHarness.Bool("<>vStop"));
        // The list left empty for the next case: its calls run in place again.
        Breaks().aRemoveAllBreaks();
    }
}

// The code editor's break points are the debugger's: one added at a line of
// the edited method stops its run there, is listed, follows its line when
// the text moves it (the list is saved), and goes; a document of code
// without a debugger has none.
TEST_F(Debugging, TheCodeEditorSetsListsMovesAndRemovesTheBreakPointsOfItsMethod)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    VLegacyLanguageSyntax syntax;
    auto documentOf = [&](V8ZDatabase* inDatabase) {
        VCodeDescriptor* code = Method("work");
        auto* params = new VLegacyLanguageSyntaxParams(nullptr, code, nullptr, inDatabase);
        code->Release();
        return std::make_unique<VCodeEditorDocument>(&syntax, params);
    };
    std::unique_ptr<VCodeEditorDocument> document = documentOf(fHarness.ApplicationDatabase());
    int32_t id = 0;
    bool disabled = true;
    ASSERT_TRUE(syntax.AddBreakPoint(document.get(), 2, id, disabled));
    EXPECT_GT(id, 0);
    EXPECT_FALSE(disabled);
    std::vector<int32_t> lines, ids;
    std::vector<bool> off;
    ASSERT_TRUE(syntax.GetBreakPoints(document.get(), lines, ids, off));
    EXPECT_EQ(lines, std::vector<int32_t>{2});
    EXPECT_EQ(ids, std::vector<int32_t>{id});
    VScriptedDebugFront::Get().Push(Command::Run);
    RunInProcess("work");
    EXPECT_EQ(StopPlaces(), std::vector<std::string>{"work:2"});

    // Moved by an edit of the text: saved once, unchanged lines save nothing.
    const uint32_t changes = Breaks().GetBreakChangeCount();
    syntax.UpdateBreakPointsLineNumbers(document.get(), {id}, {3});
    EXPECT_EQ(Breaks().FindBreak(id)->GetLine(), 3);
    EXPECT_EQ(Breaks().GetBreakChangeCount(), changes + 1);
    syntax.UpdateBreakPointsLineNumbers(document.get(), {id}, {3});
    EXPECT_EQ(Breaks().GetBreakChangeCount(), changes + 1);
    syntax.RemoveBreakPoint(document.get(), 2);
    EXPECT_NE(Breaks().FindBreak(id), nullptr) << "no break point at that line";
    syntax.RemoveBreakPoint(document.get(), 3);
    EXPECT_EQ(Breaks().FindBreak(id), nullptr);
    ASSERT_TRUE(syntax.GetBreakPoints(document.get(), lines, ids, off));
    EXPECT_TRUE(lines.empty());

    // Code of no database with a debugger has no break points.
    std::unique_ptr<VCodeEditorDocument> elsewhere = documentOf(nullptr);
    EXPECT_FALSE(syntax.AddBreakPoint(elsewhere.get(), 2, id, disabled));
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(syntax.GetBreakPoints(elsewhere.get(), lines, ids, off));
    EXPECT_EQ(Breaks().GetBreaks().GetCount(), 0u);
}

TEST_F(Debugging, StepOverOnTheLastStatementStopsAtTheEndAndThenInTheCaller)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    ASSERT_GT(AddBreak("callee", 2), 0);
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    // Stop at callee:2, over it to its end position (line count + 1), over
    // the end position: tracing stays on, so the caller's next statement.
    for (Command c : {Command::StepOver, Command::StepOver, Command::Run, Command::Run})
        front.Push(c);
    RunInProcess("work");
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"callee:2", "callee:3", "work:3", "callee:2"}));
}

TEST_F(Debugging, ABreakPointOnTheEndPositionStopsWhenTheCodeEnds)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    ASSERT_GT(AddBreak("work", 6), 0);
    // A line beyond the end position is kept but never stops.
    ASSERT_GT(AddBreak("work", 9), 0);
    VScriptedDebugFront::Get().Push(Command::Run);
    RunInProcess("work");
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"work:6"}));
    EXPECT_EQ(Breaks().GetBreaks().GetCount(), 2u);
}

TEST_F(Debugging, ASecondBreakOnTheSameLineIsRefusedAndDisabledBreaksDoNotStop)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    const int32_t id = AddBreak("work", 3);
    ASSERT_GT(id, 0);
    EXPECT_EQ(AddBreak("work", 3), 0);
    EXPECT_EQ(Breaks().GetBreaks().GetCount(), 1u);
    Breaks().aToggleBreak(id);
    RunInProcess("work");
    EXPECT_TRUE(StopPlaces().empty());
    EXPECT_EQ(fHarness.Real("<>vA"), 3);
}

TEST_F(Debugging, ConditionsAndSkipCountsDecideWhichHitsStop)
{
    fHarness.DeclareMethods({"loop"});
    fHarness.AddMethod("loop", "For ($i;1;6)\n<>vI:=$i\nEnd for");
    const int32_t id = AddBreak("loop", 2);
    ASSERT_GT(id, 0);
    // The condition holds from the third pass; two of those hits pass.
    VString condition("$i>2");
    ASSERT_TRUE(Breaks().aSetBreakCondition(id, condition));
    EXPECT_FALSE(condition.IsEmpty());
    ASSERT_TRUE(Breaks().aSetBreakSkipCount(id, 2));
    for (int i = 0; i < 2; ++i)
        VScriptedDebugFront::Get().Push(Command::Run);
    RunInProcess("loop");
    // Hits on passes 3 and 4 are skipped, 5 and 6 stop; the stop log shows
    // the line, the variable shows the pass.
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"loop:2", "loop:2"}));
    EXPECT_EQ(fHarness.Real("<>vI"), 6);
}

TEST_F(Debugging, AConditionThatIsNotBooleanStopsAndOneThatFailsNeverDoes)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    const int32_t numeric = AddBreak("work", 3);
    const int32_t failing = AddBreak("work", 5);
    VString number("<>vA+1");
    ASSERT_TRUE(Breaks().aSetBreakCondition(numeric, number));
    // An unknown method call fails to evaluate.
    VString broken("callee+\"x\"*2");
    ASSERT_TRUE(Breaks().aSetBreakCondition(failing, broken));
    VScriptedDebugFront::Get().Push(Command::Run);
    RunInProcess("work");
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"work:3"}));
}

TEST_F(Debugging, ATemporaryBreakStopsOnceAndGoesAway)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    ASSERT_GT(AddBreak("work", 1), 0);
    // While the process stands at line 1, a temporary break point on line 4
    // (stamped into the running code) and one that is never reached.
    ASSERT_EQ(fHarness.Run("vP:=Start new process(\"work\";0;\"work\")"), 0);
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 20000;
    while (VScriptedDebugFront::Get().CountStops() == 0 && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    ASSERT_EQ(StopPlaces(), (std::vector<std::string>{"work:1"}));
    const int32_t temporary = AddBreak("work", 4, true);
    ASSERT_GT(temporary, 0);
    ASSERT_GT(AddBreak("callee", 9, true), 0);
    EXPECT_FALSE(Breaks().FindBreak(temporary)->IsPersistent());
    VScriptedDebugFront::Get().Push(Command::Run);
    VScriptedDebugFront::Get().Push(Command::Run);
    ASSERT_TRUE(dt_RunUntilIdle());
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"work:1", "work:4"}));
    // Both temporary break points are gone: one was reached, the other's
    // code ended; the persistent one stays.
    EXPECT_EQ(Breaks().GetBreaks().GetCount(), 1u);

    // The next run stops on the persistent break point only.
    VScriptedDebugFront::Get().Reset();
    VScriptedDebugFront::Get().Push(Command::Run);
    RunInProcess("work");
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"work:1"}));
}

TEST_F(Debugging, EachCatchKindStopsOnTheStatementItCatches)
{
    fHarness.DeclareMethods({"work2", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work2", "<>vA:=1\n<>vS:=\"callee\"\n<>vT:=Length of a text(\"abc\")\ncallee\n<>vA:=2\n"
                                "<>vB:=0");
    struct Case {
        const char* fName;
        ACatchDesc* (*fMake)();
        int fLine;
    };
    const Case cases[] = {
        {"command", [] { return static_cast<ACatchDesc*>(new ACatchCommand(16)); }, 3},
        // The name in a text constant is not a call.
        {"method by name", [] { return ACatchDesc::aNewCatchFromText(VString("callee")); }, 4},
        {"method pattern", [] { return static_cast<ACatchDesc*>(new ACatchMethod(VString("cal@"))); }, 4},
        {"expression", [] { return ACatchDesc::aNewCatchFromText(VString("<>vA=2")); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        VScriptedDebugFront::Get().Reset();
        Breaks().aRemoveAllCatches();
        ASSERT_EQ(fHarness.Run("<>vA:=0"), 0);
        ACatchDesc* desc = c.fMake();
        ASSERT_NE(desc, nullptr);
        ASSERT_GT(Breaks().aAddCatch(desc), 0);
        VScriptedDebugFront::Get().Push(Command::Run);
        RunInProcess("work2");
        EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"work2:" + std::to_string(c.fLine)}));
        const std::vector<VScriptedDebugFront::Stop> stops = VScriptedDebugFront::Get().GetStops();
        ASSERT_FALSE(stops.empty());
        EXPECT_EQ(stops[0].fReason.rfind("Catch command: ", 0), 0u) << stops[0].fReason;
    }
    Breaks().aRemoveAllCatches();
}

// A command catch checks only the runs whose lines call its command: the
// callee that calls it stops, and so does a run that was already under way
// when the catch was added.
TEST_F(Debugging, ACommandCatchReachesTheRunsThatCallItsCommand)
{
    fHarness.DeclareMethods({"outer", "inner", "waiter"});
    fHarness.AddMethod("inner", "<>vA:=1\n<>vT:=Length of a text(\"abc\")");
    fHarness.AddMethod("outer", "<>vA:=0\ninner\n<>vA:=2");
    fHarness.AddMethod("waiter", "Repeat\nDelay process(Current process number;1)\nUntil (<>vGo=1)\n"
                                 "<>vT:=Length of a text(\"abc\")\n<>vA:=3");
    ASSERT_GT(Breaks().aAddCatch(16), 0);
    VScriptedDebugFront::Get().Push(Command::Run);
    RunInProcess("outer");
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"inner:2"}));

    Breaks().aRemoveAllCatches();
    VScriptedDebugFront::Get().Reset();
    ASSERT_EQ(fHarness.Run("<>vGo:=0\nvP:=Start new process(\"waiter\";0;\"waiter\")"), 0);
    for (int i = 0; i < 20; ++i)
        scanprocess(true, true);
    ASSERT_GT(Breaks().aAddCatch(16), 0);
    ASSERT_EQ(fHarness.Run("<>vGo:=1"), 0);
    VScriptedDebugFront::Get().Push(Command::Run);
    ASSERT_TRUE(dt_RunUntilIdle());
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"waiter:4"}));
    EXPECT_EQ(fHarness.Real("<>vA"), 3);
    Breaks().aRemoveAllCatches();
}

TEST_F(Debugging, CatchTextsGiveTheirKindOrNone)
{
    fHarness.DeclareMethods({"callee"});
    fHarness.AddMethod("callee", kCallee);
    struct Case {
        const char* fText;
        uint32_t fKind;   // 0: no catch
    };
    const Case cases[] = {
        {"callee", Kind4("Meth")},
        {"Current process number", Kind4("Comm")},
        {"vX", Kind4("Expr")},
        {"<>vX", Kind4("Expr")},
        {"vX>2", Kind4("Expr")},
        {"12", 0},
        {"+", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fText);
        ACatchDesc* desc = ACatchDesc::aNewCatchFromText(VString(c.fText));
        EXPECT_EQ(desc != nullptr ? desc->aGetType() : 0u, c.fKind);
        delete desc;
    }
}

TEST_F(Debugging, OtherProcessesRunWhileOneIsStopped)
{
    fHarness.DeclareMethods({"stopper", "busy"});
    fHarness.AddMethod("stopper", "<>vStopperIn:=True\n<>vStopperDone:=True");
    fHarness.AddMethod("busy", "For ($i;1;200)\n<>vBusy:=<>vBusy+1\nDelay process(Current process number;1)\nEnd for\n"
                               "<>vBusyDone:=True");
    ASSERT_GT(AddBreak("stopper", 2), 0);
    ASSERT_EQ(fHarness.Run("<>vBusy:=0\n<>vBusyDone:=False\n<>vStopperDone:=False\n"
                           "vP:=Start new process(\"stopper\";0;\"stopper\")\n"
                           "vQ:=Start new process(\"busy\";0;\"busy\")"),
              0);
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 20000;
    while (!fHarness.Bool("<>vBusyDone") && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    // The other process finished its work while the first one stood still.
    EXPECT_TRUE(fHarness.Bool("<>vBusyDone"));
    EXPECT_EQ(fHarness.Real("<>vBusy"), 200);
    EXPECT_EQ(VScriptedDebugFront::Get().CountStops(), 1u);
    EXPECT_FALSE(fHarness.Bool("<>vStopperDone"));
    VScriptedDebugFront::Get().Push(Command::Run);
    ASSERT_TRUE(dt_RunUntilIdle());
    EXPECT_TRUE(fHarness.Bool("<>vStopperDone"));
}

TEST_F(Debugging, StepIntoProcessStopsAtTheFirstStatementOfTheNextProcess)
{
    fHarness.DeclareMethods({"starter", "child"});
    fHarness.AddMethod("child", "<>vChild:=1\n<>vChild:=2");
    fHarness.AddMethod("starter", "<>vStarter:=1\nvP:=Start new process(\"child\";0;\"child\")\n<>vStarter:=2");
    ASSERT_GT(AddBreak("starter", 2), 0);
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    front.Push(Command::StepIntoProcess);
    // The starter keeps tracing: its next statement stops too; then the
    // child's first statement, whichever comes first.
    front.Push(Command::Run);
    front.Push(Command::Run);
    RunInProcess("starter");
    std::vector<std::string> places = StopPlaces();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], "starter:2");
    std::sort(places.begin() + 1, places.end());
    EXPECT_EQ(places[1], "child:1");
    EXPECT_EQ(places[2], "starter:3");
    EXPECT_FALSE(stopnewprocess.load());
}

TEST_F(Debugging, AnAbortEndsTheRunWithError1000)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    ASSERT_GT(AddBreak("work", 3), 0);
    ASSERT_TRUE(fHarness.Context().AttachDebugContext());
    VScriptedDebugFront::Get().Push(Command::Abort);
    EXPECT_EQ(fHarness.Run("<>vA:=0\nwork"), -1000);
    EXPECT_EQ(fHarness.Real("<>vA"), 1);
    fHarness.Context().CancelAbort();
}

TEST_F(Debugging, MovingTheCurrentStatementSkipsLines)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    ASSERT_GT(AddBreak("work", 2), 0);
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    front.Push(VScriptedDebugFront::Step{Command::MoveTo, 5});
    front.Push(Command::Run);
    ASSERT_EQ(fHarness.Run("<>vA:=0\n<>vC:=0"), 0);
    RunInProcess("work");
    EXPECT_EQ(fHarness.Real("<>vC"), 0);
    EXPECT_EQ(fHarness.Real("<>vA"), 3);
}

// Where a person can answer (a dialog shower installed), a failing line
// shows its error as it fails, with its method, line and statement: Abort
// ends the method there, Continue goes on with the next line, and Trace
// stops in the debugger at the failing line, which runs again from there.
TEST_F(Debugging, TheErrorDialogsAnswerAbortsContinuesOrTracesAtTheFailingLine)
{
    fHarness.DeclareMethods({"work"});
    fHarness.AddMethod("work", "<>vA:=1\nFrobnicate(<>vA)\n<>vA:=2");
    struct Shown {
        std::string fLocation, fMessage;
        int fLine;
        bool fCanTrace, fCanEdit;
    };
    std::vector<Shown> shown;
    std::vector<int32_t> answers;
    SetErrorDialogShower(
        [&](VDBLanguageContext*, const VJSONObject& inDescription, const std::vector<VRefPtr<VErrorBase>>& inErrors) {
            Shown s;
            VString text;
            (void)inDescription.GetPropertyAsString("location", text);
            s.fLocation = text.ToStdString();
            (void)inDescription.GetPropertyAsString("errMess", text);
            s.fMessage = text.ToStdString();
            double line = 0;
            (void)inDescription.GetPropertyAsNumber("locationLine", line);
            s.fLine = int(line);
            VJSONValue flag;
            s.fCanTrace = inDescription.GetProperty(VString("canTrace"), flag) && flag.IsTrue();
            s.fCanEdit = inDescription.GetProperty(VString("canEdit"), flag) && flag.IsTrue();
            shown.push_back(s);
            EXPECT_FALSE(inErrors.empty());
            const int32_t answer = answers.empty() ? kErrorAction_Abort : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        });
    const struct {
        const char* fWhat;
        std::vector<int32_t> fAnswers;
        double fA;                         // <>vA at the end
        size_t fShown;                     // dialogs shown
        std::vector<std::string> fStops;   // debugger stops
    } cases[] = {
        {"abort", {kErrorAction_Abort}, 1, 1, {}},
        {"continue", {kErrorAction_Continue}, 2, 1, {}},
        // Trace, then Run from the failing line: it fails again and
        // Continue goes on.
        {"trace", {kErrorAction_Trace, kErrorAction_Continue}, 2, 2, {"work:2"}},
        // No method editor is offered: Edit stops the method as Abort does.
        {"edit", {kErrorAction_Edit}, 1, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fWhat);
        shown.clear();
        answers = c.fAnswers;
        VScriptedDebugFront::Get().Reset();
        if (!c.fStops.empty())
            VScriptedDebugFront::Get().Push(Command::Run);
        RunInProcess("work");
        EXPECT_EQ(fHarness.Real("<>vA"), c.fA);
        ASSERT_EQ(shown.size(), c.fShown);
        for (const Shown& s : shown) {
            EXPECT_EQ(s.fLocation, "work");
            EXPECT_EQ(s.fLine, 2);
            EXPECT_NE(s.fMessage.find("line 2: Frobnicate(<>vA): "), std::string::npos) << s.fMessage;
            EXPECT_NE(s.fMessage.find("is not a command, a method or a variable"), std::string::npos) << s.fMessage;
            EXPECT_TRUE(s.fCanTrace);
            EXPECT_FALSE(s.fCanEdit);
        }
        EXPECT_EQ(StopPlaces(), c.fStops);
        if (!c.fStops.empty())
            EXPECT_EQ(VScriptedDebugFront::Get().GetStops()[0].fReason, "Traced by request");
    }
    SetErrorDialogShower(nullptr);
}

TEST(DebuggerHeadless, AsShippedNoProcessStopsAndTheTraceCommandDoesNothing)
{
    SetDesktopInteractionAllowed(false);
    VScriptedDebugFront::Get().Reset();
    Harness h;
    VDebugger* debugger = VDebugger::InstallOn(&h.Root(), h.ApplicationDatabase());
    h.DeclareMethods({"work"});
    h.AddMethod("work", "<>vA:=1\nStart tracing\n<>vA:=2");
    VCodeDescriptor* code = new VProjectMethodDesc(h.ApplicationDatabase(), VString("work"),
                                                   h.ApplicationDatabase()->GetMethodIDFromName(VString("work")));
    ASSERT_GT(debugger->GetBreakManager()->aAddSimpleBreak(code, 1, false), 0);
    code->Release();
    ASSERT_EQ(h.Run("vP:=Start new process(\"work\";0;\"work\")"), 0);
    ASSERT_TRUE(dt_RunUntilIdle());
    EXPECT_EQ(h.Real("<>vA"), 2);
    EXPECT_EQ(VScriptedDebugFront::Get().CountStops(), 0u);
    EXPECT_EQ(h.Context().GetDebugContext(), nullptr);
}

namespace {

std::filesystem::path sListFolder;

VFile* RetainListFile(const char* inName)
{
    const std::string path = (sListFolder / inName).string();
    return new VFile(VFilePath(VString(path.c_str())));
}

}   // namespace

TEST_F(Debugging, ListsSurviveASaveAndAReadWithTheirIdentifiers)
{
    sListFolder = std::filesystem::temp_directory_path() / "debugger-lists";
    std::filesystem::remove_all(sListFolder);
    std::filesystem::create_directories(sListFolder);
    ABreakListFiles files;
    files.fRetainBreaksFile = [](V8ZDatabase*, bool) { return RetainListFile("breakpoints.json"); };
    files.fRetainCatchesFile = [](V8ZDatabase*, bool) { return RetainListFile("debuggerCatches.json"); };
    ABreakManager::SetListFiles(files);

    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    const int32_t kept = AddBreak("work", 2);
    const int32_t other = AddBreak("callee", 1);
    ASSERT_TRUE(Breaks().aSetBreakSkipCount(other, 5));
    Breaks().aToggleBreak(other);
    ASSERT_GT(AddBreak("work", 4, true), 0);   // temporary: never written
    ASSERT_GT(Breaks().aAddCatch(16), 0);
    ASSERT_GT(Breaks().aAddCatch(ACatchDesc::aNewCatchFromText(VString("<>vA=2"))), 0);

    // The files are JSON arrays; the temporary break point and the default
    // type are left out.
    auto readJSON = [](const char* inName) {
        std::ifstream in(sListFolder / inName);
        std::stringstream text;
        text << in.rdbuf();
        VJSONValue value;
        EXPECT_EQ(VJSONImporter::ParseString(VString(text.str().c_str()), value), VE_OK) << text.str();
        return value;
    };
    const VJSONValue breaks = readJSON("breakpoints.json");
    ASSERT_TRUE(breaks.IsArray());
    ASSERT_EQ(breaks.GetArray()->GetCount(), 2u);
    const VJSONObject* second = breaks.GetArray()->GetAtPtr(1)->GetObject();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->GetProperty(VString("disabled")).GetBool());
    EXPECT_EQ(second->GetProperty(VString("skipCount")).GetNumber(), 5);
    EXPECT_FALSE(second->HasProperty(VString("type")));
    EXPECT_EQ(second->GetProperty(VString("line")).GetNumber(), 1);
    EXPECT_TRUE(second->GetProperty(VString("method")).IsObject());
    const VJSONValue catches = readJSON("debuggerCatches.json");
    ASSERT_TRUE(catches.IsArray());
    EXPECT_EQ(catches.GetArray()->GetCount(), 2u);

    // Read again: the break point on the same code and line keeps its
    // identifier, the temporary one stays out, the skip count is read
    // without skips left.
    fDebugger->LoadSettings();
    ASSERT_EQ(Breaks().GetBreaks().GetCount(), 2u);
    ASSERT_NE(Breaks().FindBreak(kept), nullptr);
    EXPECT_EQ(Breaks().FindBreak(kept)->GetLine(), 2);
    ASSERT_NE(Breaks().FindBreak(other), nullptr);
    EXPECT_EQ(Breaks().FindBreak(other)->GetSkipCount(), 5);
    EXPECT_EQ(Breaks().FindBreak(other)->GetSkipsLeft(), 0);
    EXPECT_TRUE(Breaks().FindBreak(other)->IsDisabled());
    // (Reading appends catches: a manager of its own reads the file.)
    ABreakManager fresh(fHarness.ApplicationDatabase());
    fresh.aReadCatchList(fHarness.ApplicationDatabase());
    ASSERT_EQ(fresh.GetCatches().GetCount(), 2u);
    EXPECT_EQ(fresh.GetCatches().GetAt(0)->aGetType(), Kind4("Comm"));
    EXPECT_EQ(fresh.GetCatches().GetAt(1)->aGetType(), Kind4("Expr"));

    // A break point read again stops as before.
    Breaks().aRemoveAllCatches();
    VScriptedDebugFront::Get().Push(Command::Run);
    RunInProcess("work");
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"work:2"}));
    ABreakManager::SetListFiles(ABreakListFiles{});
}

// A list file that is no JSON list (truncated, or another value) is
// renamed "<name>.bad" with a warning in the log, and the debugger starts
// with no break points; the next save writes a fresh file beside it.
TEST_F(Debugging, AListFileThatDoesNotParseIsSetAsideAndTheListStartsEmpty)
{
    sListFolder = std::filesystem::temp_directory_path() / "debugger-bad-lists";
    ABreakListFiles files;
    files.fRetainBreaksFile = [](V8ZDatabase*, bool) { return RetainListFile("breakpoints.json"); };
    ABreakManager::SetListFiles(files);
    static VRefPtr<VLogger> sLogger;
    static VRefPtr<VCaptureLogOutput> sOutput;
    sLogger = AdoptRef(new VLogger());
    sOutput = AdoptRef(new VCaptureLogOutput());
    sLogger->AddOutput(sOutput.Get());
    SetApplicationLoggerGetter([]() -> ILogger* { return sLogger.Get(); });
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);

    for (const char* bad : {"[{\"line\": 2, \"method\": {", "{\"line\": 2}", "\x01\x02garbage"}) {
        std::filesystem::remove_all(sListFolder);
        std::filesystem::create_directories(sListFolder);
        // A break point of this run, then the file spoilt behind its back.
        ASSERT_GT(AddBreak("work", 2), 0);
        std::ofstream(sListFolder / "breakpoints.json", std::ios::trunc) << bad;
        sOutput->Clear();
        fDebugger->LoadSettings();
        EXPECT_EQ(Breaks().GetBreaks().GetCount(), 0u) << bad;
        // The bad file is kept aside as it was; a warning names it.
        std::ifstream aside(sListFolder / "breakpoints.json.bad");
        std::stringstream kept;
        kept << aside.rdbuf();
        EXPECT_EQ(kept.str(), bad);
        EXPECT_FALSE(std::filesystem::exists(sListFolder / "breakpoints.json")) << bad;
        size_t warned = 0;
        for (const VLogEntry& entry : sOutput->GetEntries())
            warned +=
                entry.fLevel == kLOG_WARNING && entry.fMessage.ToStdString().find("set aside") != std::string::npos;
        EXPECT_EQ(warned, 1u) << bad;
        // A break point set now is saved in a new file.
        ASSERT_GT(AddBreak("callee", 1), 0);
        EXPECT_TRUE(std::filesystem::exists(sListFolder / "breakpoints.json")) << bad;
        Breaks().aRemoveAllBreaks();
    }
    SetApplicationLoggerGetter(nullptr);
    ABreakManager::SetListFiles(ABreakListFiles{});
}

TEST_F(Debugging, BadElementsOfTheListFilesAreDroppedAndTheOthersLoad)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    const int32_t id = AddBreak("work", 2);
    VJSONValue saved;
    Breaks().GetBreaks().SaveToJSON(saved);
    ASSERT_EQ(saved.GetArray()->GetCount(), 1u);
    VString good;
    VJSONWriter writer;
    ASSERT_EQ(writer.StringifyValue(*saved.GetArray()->GetAtPtr(0), good), VE_OK);
    const std::string g = good.ToStdString();
    // A number, an object without a method, a method that does not exist,
    // a method of identifier 0, a catch of no text and one that does not
    // tokenize to a catch, around the good element.
    const std::string text = "[1, {\"line\": 3}, " + g +
                             ", {\"line\": 2, \"method\": {\"type\": \"projectMethod\", \"name\": \"gone\"}}, "
                             "\"text\", {\"line\": 4, \"method\": 7}]";
    VJSONValue value;
    ASSERT_EQ(VJSONImporter::ParseString(VString(text.c_str()), value), VE_OK);
    ABreakDescArray list;
    list.LoadFromJSON(fHarness.ApplicationDatabase(), value);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetAt(0)->GetLine(), 2);
    EXPECT_NE(list.GetAt(0)->GetID(), id);   // a new list: a new identifier

    VJSONValue catchList;
    ASSERT_EQ(VJSONImporter::ParseString(VString("[{\"expression\": \"\"}, {\"expression\": 12}, {\"expression\": "
                                                 "\"+\"}, {\"expression\": \"<>vA=2\", \"skipCount\": 3}, []]"),
                                         catchList),
              VE_OK);
    ACatchDescArray catches;
    catches.LoadFromJSON(fHarness.ApplicationDatabase(), catchList);
    ASSERT_EQ(catches.GetCount(), 1u);
    EXPECT_EQ(catches.GetAt(0)->GetSkipCount(), 3);
}

namespace {

// The bytes of a list's stream form.
template <class List>
std::vector<uint8_t> StreamOf(const List& inList)
{
    VPtrStream out;
    EXPECT_EQ(out.OpenWriting(), VE_OK);
    EXPECT_EQ(inList.WriteToStream(&out, 0), VE_OK);
    (void)out.CloseWriting();
    const auto* bytes = static_cast<const uint8_t*>(out.GetDataPtr());
    return std::vector<uint8_t>(bytes, bytes + out.GetDataSize());
}

template <class List>
VError ReadStream(List& ioList, const std::vector<uint8_t>& inBytes)
{
    VConstPtrStream in(inBytes.data(), inBytes.size());
    EXPECT_EQ(in.OpenReading(), VE_OK);
    return ioList.ReadFromStream(&in, 0);
}

std::vector<uint8_t> Int32s(std::initializer_list<int32_t> inValues)
{
    std::vector<uint8_t> bytes;
    for (int32_t v : inValues)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return bytes;
}

// Code descriptors read from a stream find their database among the host
// and its components: the harness's database is the host meanwhile.
class HostDatabaseScope {
public:
    explicit HostDatabaseScope(V8ZDatabase* inDatabase) : fSaved(db_GetHostDatabase())
    {
        db_SetHostDatabase(inDatabase);
    }
    ~HostDatabaseScope() { db_SetHostDatabase(fSaved); }

private:
    V8ZDatabase* fSaved;
};

}   // namespace

TEST_F(Debugging, TheStreamFormsRoundTripAndRefuseWhatDoesNotFit)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    const HostDatabaseScope host(fHarness.ApplicationDatabase());
    const int32_t kept = AddBreak("work", 2);
    const int32_t skipped = AddBreak("callee", 1);
    ASSERT_TRUE(Breaks().aSetBreakSkipCount(skipped, 4));
    VString condition("<>vA>0");
    ASSERT_TRUE(Breaks().aSetBreakCondition(kept, condition));
    const std::vector<uint8_t> breaks = StreamOf(Breaks().GetBreaks());
    ASSERT_GE(breaks.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(breaks.begin(), breaks.begin() + 8), Int32s({-3, 2}));

    // Read into a list that has the same break point and a temporary one:
    // identifiers stay, the temporary one stays, the skip count is read
    // without skips left.
    ABreakDescArray list;
    VCodeDescriptor* code = Method("work");
    auto* same = new ABreakDesc(eBreakType_Simple, code, 2, true, false);
    auto* temporary = new ABreakDesc(eBreakType_Simple, code, 5, false, true);
    code->Release();
    const int32_t sameID = same->GetID();
    list.AddBreak(same);
    list.AddBreak(temporary);
    ASSERT_EQ(ReadStream(list, breaks), VE_OK);
    ASSERT_EQ(list.GetCount(), 3u);
    ASSERT_NE(list.FindByID(sameID), nullptr);
    EXPECT_TRUE(list.FindByID(sameID)->HasCondition());
    EXPECT_NE(list.FindByID(temporary->GetID()), nullptr);
    bool foundSkip = false;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list.GetAt(i)->GetSkipCount() == 4) {
            foundSkip = true;
            EXPECT_EQ(list.GetAt(i)->GetSkipsLeft(), 0);
        }
    }
    EXPECT_TRUE(foundSkip);

    // An old version or a count that cannot fit leaves the temporary break
    // points only; a short element leaves the list empty.
    struct Case {
        const char* fName;
        std::vector<uint8_t> fBytes;
        VError fError;
        size_t fLeft;
    };
    std::vector<uint8_t> shortElement = breaks;
    shortElement.resize(breaks.size() - 3);
    const Case cases[] = {
        {"version -2", Int32s({-2, 0}), kBreakStreamBadVersion, 1},
        {"count past the end", Int32s({-3, 1000000}), VE_STREAM_BAD_DATA, 1},
        {"negative count", Int32s({-3, -1}), VE_STREAM_BAD_DATA, 1},
        {"short element", shortElement, VE_STREAM_EOF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ABreakDescArray target;
        VCodeDescriptor* work = Method("work");
        target.AddBreak(new ABreakDesc(eBreakType_Simple, work, 5, false, true));
        target.AddBreak(new ABreakDesc(eBreakType_Simple, work, 3, true, false));
        work->Release();
        const VError err = ReadStream(target, c.fBytes);
        EXPECT_NE(err, VE_OK);
        if (c.fError != VE_STREAM_EOF)
            EXPECT_EQ(err, c.fError);
        EXPECT_EQ(target.GetCount(), c.fLeft);
    }
}

TEST_F(Debugging, TheCatchStreamRoundTripsEachKindAndRefusesUnknownOnes)
{
    fHarness.DeclareMethods({"callee"});
    fHarness.AddMethod("callee", kCallee);
    ACatchDescArray catches;
    catches.Append(new ACatchCommand(16));
    catches.Append(new ACatchMethod(VString("cal@")));
    catches.Append(ACatchDesc::aNewCatchFromText(VString("<>vA=2")));
    catches.GetAt(1)->SetDisabled(true);
    catches.GetAt(2)->SetSkipCount(7);
    const std::vector<uint8_t> bytes = StreamOf(catches);
    ACatchDescArray read;
    ASSERT_EQ(ReadStream(read, bytes), VE_OK);
    ASSERT_EQ(read.GetCount(), 3u);
    VString label;
    read.GetAt(1)->aGetLabelString(label);
    EXPECT_EQ(label.ToStdString(), "cal@");
    EXPECT_TRUE(read.GetAt(1)->IsDisabled());
    EXPECT_EQ(read.GetAt(2)->GetSkipCount(), 7);
    read.GetAt(2)->aGetLabelString(label);
    EXPECT_FALSE(label.IsEmpty());
    EXPECT_EQ(static_cast<ACatchCommand*>(read.GetAt(0))->GetCommand(), 16);

    std::vector<uint8_t> unknown = Int32s({-4, 1, 0x58585858, 0});
    unknown.resize(unknown.size() + 10, 0);
    std::vector<uint8_t> shortOne = bytes;
    shortOne.resize(bytes.size() - 1);
    struct Case {
        const char* fName;
        std::vector<uint8_t> fBytes;
        VError fError;
    };
    const Case cases[] = {
        {"version -3", Int32s({-3, 0}), kBreakStreamBadVersion},
        {"unknown kind", unknown, kBreakStreamUnknownKind},
        {"short element", shortOne, VE_STREAM_EOF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ACatchDescArray target;
        target.Append(new ACatchCommand(16));
        const VError err = ReadStream(target, c.fBytes);
        EXPECT_NE(err, VE_OK);
        if (c.fError != VE_STREAM_EOF)
            EXPECT_EQ(err, c.fError);
        EXPECT_EQ(target.GetCount(), 0u);
    }
}

TEST_F(Debugging, TheCallChainOfAStoppedRecursiveMethodAnswersItsLookups)
{
    fHarness.DeclareMethods({"rec"});
    fHarness.AddMethod("rec", "$1:=$1-1\nIf ($1>0)\nrec($1)\nEnd if\n<>vDepth:=$1");
    const int32_t id = AddBreak("rec", 5);
    VString condition("$1=0");
    ASSERT_TRUE(Breaks().aSetBreakCondition(id, condition));
    ASSERT_EQ(fHarness.Run("vP:=Start new process(\"rec\";0;\"rec\";3)"), 0);
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 20000;
    while (VScriptedDebugFront::Get().GetStoppedContext() == nullptr && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    VDebugContext* stopped = VScriptedDebugFront::Get().GetStoppedContext();
    ASSERT_NE(stopped, nullptr);
    // The process waits in its stop while the chain is read.
    const AStack stack = stopped->GetStack();
    ASSERT_EQ(stack.GetCount(), 3u);
    AStackFrame oldest, newest, outside;
    ASSERT_TRUE(stack.GetStackDesc(0, &oldest));
    ASSERT_TRUE(stack.GetStackDesc(2, &newest));
    EXPECT_FALSE(stack.GetStackDesc(3, &outside));
    EXPECT_EQ(outside.fLink, nullptr);
    EXPECT_FALSE(stack.GetStackDesc(-1, &outside));
    // Every frame runs the same method in a run of its own.
    EXPECT_EQ(oldest.fMethodName.ToStdString(), "rec");
    EXPECT_EQ(newest.fMethodName.ToStdString(), "rec");
    EXPECT_NE(oldest.fLink, newest.fLink);
    EXPECT_NE(oldest.fFrameID, newest.fFrameID);
    EXPECT_EQ(stack.GetCurrentLink(), newest.fLink);
    EXPECT_EQ(stack.GetCurrentStackFrameID(), newest.fFrameID);
    EXPECT_EQ(stack.GetLinkByStackFrameID(0), newest.fLink);
    EXPECT_EQ(stack.GetLinkByStackFrameID(oldest.fFrameID), oldest.fLink);
    EXPECT_EQ(stack.GetLinkByStackFrameID(0xFFFFFFF0u), nullptr);
    EXPECT_EQ(stack.GetStackFrameIDByLink(oldest.fLink), oldest.fFrameID);
    EXPECT_EQ(oldest.fLink->fCurrentLine, 3);
    EXPECT_EQ(newest.fLink->fCurrentLine, 5);
    // A clone up to the caller's frame holds the frames up to it.
    AStack clone;
    ASSERT_TRUE(stack.Clone(oldest.fLink, clone));
    EXPECT_EQ(clone.GetCount(), 1u);
    EXPECT_EQ(clone.GetCurrentLink(), oldest.fLink);
    AStack none;
    EXPECT_FALSE(stack.Clone(nullptr, none));
    EXPECT_EQ(none.GetCount(), 0u);
    VScriptedDebugFront::Get().Push(Command::Run);
    ASSERT_TRUE(dt_RunUntilIdle());
    // The outermost run writes last; only the innermost one stopped.
    EXPECT_EQ(fHarness.Real("<>vDepth"), 2);
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"rec:5"}));
}

TEST_F(Debugging, ACommandCatchFollowsAMethodWhoseLinesChanged)
{
    fHarness.DeclareMethods({"measure"});
    fHarness.AddMethod("measure", "<>vA:=1\n<>vT:=Length of a text(\"abc\")\n<>vA:=2");
    ASSERT_GT(Breaks().aAddCatch(16), 0);
    VScriptedDebugFront::Get().Push(Command::Run);
    RunInProcess("measure");
    // The same method with the command moved: the catch reads the new lines.
    fHarness.AddMethod("measure", "<>vT:=Length of a text(\"abc\")\n<>vA:=1\n<>vA:=2");
    VScriptedDebugFront::Get().Push(Command::Run);
    RunInProcess("measure");
    EXPECT_EQ(StopPlaces(), (std::vector<std::string>{"measure:2", "measure:1"}));
    Breaks().aRemoveAllCatches();
}

namespace {

// The first resource store of a binary database, kept in memory.
class MemoryResourceStore : public CPseudoResContainer {
public:
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        const auto* bytes = static_cast<const uint8_t*>(inData);
        fResources[{inType, inID}].assign(bytes, bytes + inSize);
        return kPseudoRes_OK;
    }
    char** GetRes(uint32_t inType, int32_t inID, int16_t* outError) override
    {
        auto found = fResources.find({inType, inID});
        if (found == fResources.end()) {
            *outError = kPseudoRes_NotFound;
            return nullptr;
        }
        char** handle = nouvhandle(int32_t(found->second.size()));
        std::copy(found->second.begin(), found->second.end(), *handle);
        *outError = kPseudoRes_OK;
        return handle;
    }
    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> fResources;
};

int32_t sListUser = 7;

}   // namespace

// A binary database keeps its lists as the stream forms of resources of
// its first store, numbered by the current user: written on each change,
// read by the next manager of that user and by no other user's.
TEST_F(Debugging, ABinaryDatabaseKeepsTheListsOfEachUserInItsResources)
{
    V8ZDatabase* db = fHarness.ApplicationDatabase();
    ASSERT_EQ(db->GetProject(), nullptr);
    MemoryResourceStore store;
    // The database is the host (the stream form names the code's database
    // by its identifier). The database and the manager get back what they
    // had, also when an assertion ends the test.
    struct Restore {
        V8ZDatabase* fDatabase;
        CPseudoResContainer* fPrevious;
        V8ZDatabase* fHost;
        ~Restore()
        {
            fDatabase->SetFirstResourceContainer(fPrevious);
            db_SetHostDatabase(fHost);
            ABreakManager::SetListFiles(ABreakListFiles{});
        }
    } restore{db, db->GetFirstResourceContainer(), db_GetHostDatabase()};
    db->SetFirstResourceContainer(&store);
    db_SetHostDatabase(db);
    ABreakListFiles files;
    files.fCurrentUserID = [] { return sListUser; };
    ABreakManager::SetListFiles(files);
    sListUser = 7;

    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    const int32_t kept = AddBreak("work", 2);
    const int32_t other = AddBreak("callee", 1);
    ASSERT_TRUE(Breaks().aSetBreakSkipCount(other, 5));
    const int32_t temporary = AddBreak("work", 4, true);
    ASSERT_GT(temporary, 0);
    ASSERT_GT(Breaks().aAddCatch(16), 0);
    ASSERT_GT(Breaks().aAddCatch(ACatchDesc::aNewCatchFromText(VString("<>vA=2"))), 0);

    // Version and count lead each resource; the temporary break point is
    // not written.
    auto head = [&store](const char(&inType)[5]) {
        auto found = store.fResources.find({Kind4(inType), 7});
        if (found == store.fResources.end() || found->second.size() < 8)
            return std::vector<uint8_t>();
        return std::vector<uint8_t>(found->second.begin(), found->second.begin() + 8);
    };
    EXPECT_EQ(head("brkp"), Int32s({-3, 2}));
    EXPECT_EQ(head("atbl"), Int32s({-4, 2}));

    // Read again by this manager: identifiers stay, the temporary break
    // point too.
    Breaks().aReadBreakList(db);
    ASSERT_EQ(Breaks().GetBreaks().GetCount(), 3u);
    EXPECT_NE(Breaks().FindBreak(kept), nullptr);
    EXPECT_NE(Breaks().FindBreak(temporary), nullptr);
    ASSERT_NE(Breaks().FindBreak(other), nullptr);
    EXPECT_EQ(Breaks().FindBreak(other)->GetSkipCount(), 5);

    // A manager of its own reads the persistent ones and the catches.
    {
        ABreakManager fresh(db);
        fresh.aReadBreakList(db);
        fresh.aReadCatchList(db);
        ASSERT_EQ(fresh.GetBreaks().GetCount(), 2u);
        EXPECT_EQ(fresh.GetBreaks().GetAt(0)->GetLine(), 2);
        EXPECT_EQ(fresh.GetBreaks().GetAt(1)->GetLine(), 1);
        ASSERT_EQ(fresh.GetCatches().GetCount(), 2u);
        EXPECT_EQ(fresh.GetCatches().GetAt(0)->aGetType(), Kind4("Comm"));
        EXPECT_EQ(fresh.GetCatches().GetAt(1)->aGetType(), Kind4("Expr"));
    }
    // Another user has lists of their own, empty so far.
    sListUser = 8;
    {
        ABreakManager fresh(db);
        fresh.aReadBreakList(db);
        fresh.aReadCatchList(db);
        EXPECT_EQ(fresh.GetBreaks().GetCount(), 0u);
        EXPECT_EQ(fresh.GetCatches().GetCount(), 0u);
    }
    // A resource of an unknown version leaves the temporary break point only.
    sListUser = 7;
    store.fResources[{Kind4("brkp"), 7}] = Int32s({-2, 0});
    Breaks().aReadBreakList(db);
    ASSERT_EQ(Breaks().GetBreaks().GetCount(), 1u);
    EXPECT_EQ(Breaks().GetBreaks().GetAt(0)->GetID(), temporary);
}

// The same lists in a binary database's own resource store, as the sqlite3
// tool reads them from its file: one row of each type for the user, led by
// its version and count.
TEST_F(Debugging, ABinaryDatabaseStoreHoldsTheUsersListsAsRowsOfItsFile)
{
    char pattern[] = "/tmp/dbgresXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string structure = folder + "/db.8zs";
    V8ZDatabase* db = fHarness.ApplicationDatabase();
    VError error = VE_OK;
    VRefPtr<CDB8ZBase> base = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(structure.c_str()), nullptr, error));
    ASSERT_TRUE(base) << error;
    CPseudoResManager manager;
    VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(VString(structure.c_str()))));
    CPseudoResContainer* store = manager.OpenDB8Z(file.Get(), base.Get(), false);
    ASSERT_NE(store, nullptr);
    struct Restore {
        V8ZDatabase* fDatabase;
        CPseudoResContainer* fPrevious;
        V8ZDatabase* fHost;
        CPseudoResContainer* fStore;
        CDB8ZBase* fBase;
        std::string fFolder;
        ~Restore()
        {
            fDatabase->SetFirstResourceContainer(fPrevious);
            db_SetHostDatabase(fHost);
            ABreakManager::SetListFiles(ABreakListFiles{});
            fStore->Close(true);
            fBase->Close();
            std::error_code ignored;
            std::filesystem::remove_all(fFolder, ignored);
        }
    } restore{db, db->GetFirstResourceContainer(), db_GetHostDatabase(), store, base.Get(), folder};
    db->SetFirstResourceContainer(store);
    db_SetHostDatabase(db);
    ABreakListFiles files;
    files.fCurrentUserID = [] { return 7; };
    ABreakManager::SetListFiles(files);

    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    ASSERT_GT(AddBreak("work", 2), 0);
    ASSERT_GT(Breaks().aAddCatch(16), 0);

    const std::string data =
        CPseudoResDB8Z::DataPathOf(CPseudoResDB8Z::ResourceBasePathOf(VString(structure.c_str()))).ToStdString();
    auto stored = [&data](uint32_t inType) {
        const std::string command =
            "sqlite3 -readonly '" + data +
            "' \"SELECT id, hex(substr(data,1,8)) FROM Resources WHERE type=" + std::to_string(inType) + "\" 2>&1";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                out.append(buffer, n);
            ::pclose(pipe);
        }
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    EXPECT_EQ(stored(Kind4("brkp")), "7|FDFFFFFF01000000");
    EXPECT_EQ(stored(Kind4("atbl")), "7|FCFFFFFF01000000");
}

// A remote client's list lives in the user's "brkp" resource on the
// server: once subscribed, a change of that resource for this user reads
// the list again (here the store stands in for the server), a change for
// another user does not; and the watched expressions of a binary database
// are the user's "dbws" resource.
TEST_F(Debugging, ARemoteClientReadsItsListAgainWhenItsResourceChanges)
{
    V8ZDatabase* db = fHarness.ApplicationDatabase();
    MemoryResourceStore store;
    struct Restore {
        V8ZDatabase* fDatabase;
        CPseudoResContainer* fPrevious;
        V8ZDatabase* fHost;
        ~Restore()
        {
            fDatabase->SetFirstResourceContainer(fPrevious);
            db_SetHostDatabase(fHost);
            ABreakManager::SetListFiles(ABreakListFiles{});
            resdetail::SetProcessExistsProc(nullptr);
        }
    } restore{db, db->GetFirstResourceContainer(), db_GetHostDatabase()};
    db->SetFirstResourceContainer(&store);
    db_SetHostDatabase(db);
    ABreakListFiles files;
    files.fCurrentUserID = [] { return sListUser; };
    ABreakManager::SetListFiles(files);
    sListUser = 7;
    // Every listener's process takes the messages (this one included).
    resdetail::SetProcessExistsProc([](int32_t) { return true; });

    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", kWork);
    ASSERT_GT(AddBreak("work", 2), 0);
    const std::vector<uint8_t> oneBreak = store.fResources[{Kind4("brkp"), 7}];
    ASSERT_GT(AddBreak("callee", 1), 0);
    ASSERT_EQ(Breaks().GetBreaks().GetCount(), 2u);
    fDebugger->SubscribeToBreaksModification();

    // Another user's list changed: nothing is read.
    store.fResources[{Kind4("brkp"), 7}] = oneBreak;
    NotifyResChanged(Kind4("brkp"), 8, 0);
    resdetail::CheckResMessagesOfProcess(0);   // the test's task is no process: number 0
    EXPECT_EQ(Breaks().GetBreaks().GetCount(), 2u);
    // This user's: the list is the one the server holds now.
    const uint32_t changes = Breaks().GetBreakChangeCount();
    NotifyResChanged(Kind4("brkp"), 7, 0);
    resdetail::CheckResMessagesOfProcess(0);
    EXPECT_EQ(Breaks().GetBreaks().GetCount(), 1u);
    EXPECT_GT(Breaks().GetBreakChangeCount(), changes) << "the listeners hear of the new list";

    // The watches: none at first, then the copy kept as "dbws" of -user.
    EXPECT_EQ(fDebugger->GetWatches(), nullptr);
    char** watches = nouvhandle(3);
    ASSERT_NE(watches, nullptr);
    std::memcpy(*watches, "a+b", 3);
    fDebugger->SetWatches(watches, true);
    EXPECT_EQ(fDebugger->GetWatches(), watches);
    const auto kept = store.fResources.find({Kind4("dbws"), -7});
    ASSERT_NE(kept, store.fResources.end());
    EXPECT_EQ(std::string(kept->second.begin(), kept->second.end()), "a+b");
}

// The expression list of a binary database: its stream form kept as the
// user's "dbws" resource, read back by the debugger of the next session.
TEST_F(Debugging, ABinaryDatabaseKeepsTheExpressionListAsTheUsersResource)
{
    V8ZDatabase* db = fHarness.ApplicationDatabase();
    MemoryResourceStore store;
    struct Restore {
        V8ZDatabase* fDatabase;
        CPseudoResContainer* fPrevious;
        V8ZDatabase* fHost;
        ~Restore()
        {
            fDatabase->SetFirstResourceContainer(fPrevious);
            db_SetHostDatabase(fHost);
            ABreakManager::SetListFiles(ABreakListFiles{});
        }
    } restore{db, db->GetFirstResourceContainer(), db_GetHostDatabase()};
    db->SetFirstResourceContainer(&store);
    db_SetHostDatabase(db);
    ABreakListFiles files;
    files.fCurrentUserID = [] { return sListUser; };
    ABreakManager::SetListFiles(files);
    sListUser = 7;

    struct List {
        explicit List(VDBLanguageContext* inContext) : fDelegate(kWatchView_Writable, true)
        {
            fDelegate.SetLanguageContext(inContext);
            fTree.reset(ATreeView_Mac::Create(&fFrame, nullptr, VRect{0, 0, 300, 300}, 0.5,
                                              kTVStyle_Selectable | kTVStyle_TwoColumns | kTVStyle_SendDeleted,
                                              &VWatchViewDelegate::TreeCallBack, &fDelegate, nullptr));
            fDelegate.SetTree(fTree.get());
        }
        std::vector<std::string> Labels() const
        {
            std::vector<std::string> labels;
            for (int32_t r = TVGetNextItem(fTree.get(), -1, 1); r != -1; r = TVGetNextItem(fTree.get(), r, 4)) {
                VString label;
                fTree->GetItemLabel(r, &label, nullptr, nullptr, false);
                labels.push_back(label.ToStdString());
            }
            return labels;
        }
        VFrame fFrame{VRect{0, 0, 300, 300}};
        VWatchViewDelegate fDelegate;
        std::unique_ptr<ATreeView_Mac> fTree;
    };
    {
        List list(&fHarness.Context());
        AWatchContext context(&list.fDelegate, nullptr);
        ASSERT_NE(context.AddExpression(VString("<>vA*2"), false, true), -1);
        ASSERT_NE(context.AddExpression(VString("<>vC"), false, true), -1);
        list.fDelegate.SaveWatches(fDebugger);
    }
    const auto kept = store.fResources.find({Kind4("dbws"), -7});
    ASSERT_NE(kept, store.fResources.end());
    EXPECT_EQ(kept->second.front(), 1) << "the stream form's first marker";

    VDebugger next(db);
    List again(&fHarness.Context());
    again.fDelegate.LoadWatches(&next);
    EXPECT_EQ(again.Labels(), (std::vector<std::string>{"<>vC", "<>vA*2"}));
}

// A database that does not allow debugging its code never stops in it: a
// break point and a trace command run on, and the process cannot be
// traced.
TEST_F(Debugging, CodeOfADatabaseThatRefusesTheDebuggerNeverStops)
{
    fHarness.DeclareMethods({"work", "callee"});
    fHarness.AddMethod("callee", kCallee);
    fHarness.AddMethod("work", "<>vA:=1\nStart tracing\n<>vA:=2\ncallee\n<>vA:=3");
    ASSERT_GT(AddBreak("work", 3), 0);
    fHarness.SetDebuggerAllowed(false);
    RunInProcess("work");
    EXPECT_TRUE(StopPlaces().empty());
    EXPECT_EQ(fHarness.Real("<>vA"), 3);
    EXPECT_EQ(fHarness.Real("<>vC"), 11);

    fHarness.SetDebuggerAllowed(true);
    VScriptedDebugFront::Get().Push(Command::Run);
    RunInProcess("work");
    EXPECT_EQ(StopPlaces(), std::vector<std::string>{"work:3"});
}
