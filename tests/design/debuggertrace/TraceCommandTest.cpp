// The language's trace command against real processes. The command needs
// the user interface (headless it is intercepted and does nothing), so this
// program builds its language for a desktop before its first harness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "design/debugger/ABreakManager.h"
#include "design/debugger/VDebugger.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"

using interp_test::Harness;
using namespace ovak;
using Command = VScriptedDebugFront::Command;

namespace {

class TraceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        interp_test::SetHeadlessLanguage(false);
        if (V8ZTaskManager::Get() != nullptr)
            return;
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
    }
};
const auto* sTraceEnv = ::testing::AddGlobalTestEnvironment(new TraceEnvironment);

bool tc_RunUntilIdle(int inMs = 20000)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    scanprocess(false, true);
    return !HasActive8ZTasks();
}

std::vector<std::string> tc_Stops()
{
    std::vector<std::string> stops;
    for (const VScriptedDebugFront::Stop& stop : VScriptedDebugFront::Get().GetStops())
        stops.push_back(stop.fMethod + ":" + std::to_string(stop.fLine) + " " + stop.fReason);
    return stops;
}

}   // namespace

TEST(TraceCommand, StopsAtTheNextStatementAndRunWithShiftIgnoresItUntilTheNextRun)
{
    SetDesktopInteractionAllowed(true);
    Harness h;
    ASSERT_NE(VDebugger::InstallOn(&h.Root(), h.ApplicationDatabase()), nullptr);
    h.DeclareMethods({"traced"});
    h.AddMethod("traced", "<>vA:=1\nStart tracing\n<>vA:=2\nStart tracing\n<>vA:=3");
    struct Case {
        Command fFirst;
        std::vector<std::string> fStops;
    };
    const Case cases[] = {
        {Command::Run, {"traced:3 Trace command", "traced:5 Trace command"}},
        // Held Shift: the second trace command of the run does nothing.
        {Command::RunIgnoringTrace, {"traced:3 Trace command"}},
    };
    for (const Case& c : cases) {
        VScriptedDebugFront::Get().Reset();
        VScriptedDebugFront::Get().Push(c.fFirst);
        VScriptedDebugFront::Get().Push(Command::Run);
        ASSERT_EQ(h.Run("vP:=Start new process(\"traced\";0;\"traced\")"), 0);
        ASSERT_TRUE(tc_RunUntilIdle());
        EXPECT_EQ(tc_Stops(), c.fStops);
        EXPECT_EQ(h.Real("<>vA"), 3);
    }
    SetDesktopInteractionAllowed(false);
    VScriptedDebugFront::Get().Reset();
}

// A trace started by the last line of a loop's body stops at the End for
// or End while right after it, at each turn.
TEST(TraceCommand, StartedAtTheEndOfALoopsBodyStopsAtTheLoopsEnd)
{
    SetDesktopInteractionAllowed(true);
    Harness h;
    ASSERT_NE(VDebugger::InstallOn(&h.Root(), h.ApplicationDatabase()), nullptr);
    h.DeclareMethods({"traced"});
    const struct {
        const char* fCode;
        std::vector<std::string> fStops;
    } cases[] = {
        {"For ($i;1;2)\n<>vA:=<>vA+1\nStart tracing\nEnd for", {"traced:4 Trace command", "traced:4 Trace command"}},
        {"$i:=0\nWhile ($i<2)\n$i:=$i+1\n<>vA:=<>vA+1\nStart tracing\nEnd while",
         {"traced:6 Trace command", "traced:6 Trace command"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCode);
        h.AddMethod("traced", c.fCode);
        VScriptedDebugFront::Get().Reset();
        VScriptedDebugFront::Get().Push(Command::Run);
        VScriptedDebugFront::Get().Push(Command::Run);
        ASSERT_EQ(h.Run("<>vA:=0\nvP:=Start new process(\"traced\";0;\"traced\")"), 0);
        ASSERT_TRUE(tc_RunUntilIdle());
        EXPECT_EQ(tc_Stops(), c.fStops);
        EXPECT_EQ(h.Real("<>vA"), 2);
    }
    SetDesktopInteractionAllowed(false);
    VScriptedDebugFront::Get().Reset();
}

// Tracing started midway: the next call of a method whose lines compare and
// move its parameters (computed before its frame while nothing follows the
// run) is stepped into at its first line, as the calls of any method are.
TEST(TraceCommand, StepsIntoAMethodOfParameterTestsAndMovesCalledAfterIt)
{
    SetDesktopInteractionAllowed(true);
    Harness h;
    ASSERT_NE(VDebugger::InstallOn(&h.Root(), h.ApplicationDatabase()), nullptr);
    h.DeclareMethods({"traced", "pick"});
    h.AddMethod("pick", "If ($1<2)\n$0:=$1\nElse\n$0:=$1*2\nEnd if");
    h.AddMethod("traced", "<>vA:=pick(5)\nStart tracing\n<>vB:=pick(5)\n<>vC:=pick(1)");
    VScriptedDebugFront::Get().Reset();
    VScriptedDebugFront::Get().Push(Command::StepInto);
    VScriptedDebugFront::Get().Push(Command::Run);
    ASSERT_EQ(h.Run("vP:=Start new process(\"traced\";0;\"traced\")"), 0);
    ASSERT_TRUE(tc_RunUntilIdle());
    const std::vector<std::string> stops = tc_Stops();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0], "traced:3 Trace command");
    EXPECT_EQ(stops[1].substr(0, 7), "pick:1 ");
    EXPECT_EQ(h.Real("<>vA"), 10);
    EXPECT_EQ(h.Real("<>vB"), 10);
    EXPECT_EQ(h.Real("<>vC"), 1);
    SetDesktopInteractionAllowed(false);
    VScriptedDebugFront::Get().Reset();
}

// The same for a method that declares its result and parameter, called
// with a declared longint (declared in the call's frame while nothing
// follows the run): stepped into at its declaration, which then runs.
TEST(TraceCommand, StepsIntoAMethodThatDeclaresItsParametersAtItsDeclaration)
{
    SetDesktopInteractionAllowed(true);
    Harness h;
    ASSERT_NE(VDebugger::InstallOn(&h.Root(), h.ApplicationDatabase()), nullptr);
    h.DeclareMethods({"traced", "next"});
    h.AddMethod("next", "Declare longint($0;$1)\n$0:=$1+1");
    h.AddMethod("traced", "Declare longint($l)\n$l:=4\n<>vA:=next($l)\nStart tracing\n<>vB:=next($l)\n"
                          "<>vC:=next(<>vA)\n<>vD:=Value type(<>vC)\n<>vE:=Value type($l)");
    VScriptedDebugFront::Get().Reset();
    VScriptedDebugFront::Get().Push(Command::StepInto);
    VScriptedDebugFront::Get().Push(Command::StepOver);
    VScriptedDebugFront::Get().Push(Command::Run);
    ASSERT_EQ(h.Run("vP:=Start new process(\"traced\";0;\"traced\")"), 0);
    ASSERT_TRUE(tc_RunUntilIdle());
    const std::vector<std::string> stops = tc_Stops();
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0], "traced:5 Trace command");
    EXPECT_EQ(stops[1].substr(0, 7), "next:1 ");
    EXPECT_EQ(stops[2].substr(0, 7), "next:2 ");
    EXPECT_EQ(h.Real("<>vA"), 5);
    EXPECT_EQ(h.Real("<>vB"), 5);
    EXPECT_EQ(h.Real("<>vC"), 6);
    EXPECT_EQ(h.Real("<>vD"), h.Real("<>vE"));
    SetDesktopInteractionAllowed(false);
    VScriptedDebugFront::Get().Reset();
}

// Tracing started in a call that a callee's last line makes: the steps
// after it stop alike whether the callee's first lines are of the shapes
// computed in place (a parameter compared with a constant) or not, as the
// same lines run through the line loop from the first one.
TEST(TraceCommand, StartedInACallOfACalleesLastLineStepsOnAsThroughItsLoop)
{
    SetDesktopInteractionAllowed(true);
    Harness h;
    ASSERT_NE(VDebugger::InstallOn(&h.Root(), h.ApplicationDatabase()), nullptr);
    h.DeclareMethods({"traced", "inPlace", "steps", "tracer"});
    h.AddMethod("tracer", "Start tracing\n$0:=$1");
    h.AddMethod("inPlace", "If ($1<0)\n$0:=0\nElse\n$0:=tracer($1)+1\nEnd if");
    h.AddMethod("steps", "If (($1)<0)\n$0:=0\nElse\n$0:=tracer($1)+1\nEnd if");
    std::vector<std::string> stops[2];
    for (int which = 0; which < 2; ++which) {
        const std::string callee = which == 0 ? "inPlace" : "steps";
        h.AddMethod("traced", "<>vA:=" + callee + "(5)\n<>vB:=<>vA+1");
        VScriptedDebugFront::Get().Reset();
        for (int i = 0; i < 6; ++i)
            VScriptedDebugFront::Get().Push(Command::StepOver);
        VScriptedDebugFront::Get().Push(Command::Run);
        ASSERT_EQ(h.Run("vP:=Start new process(\"traced\";0;\"traced\")"), 0);
        ASSERT_TRUE(tc_RunUntilIdle());
        stops[which] = tc_Stops();
        EXPECT_EQ(h.Real("<>vA"), 6) << callee;
        EXPECT_EQ(h.Real("<>vB"), 7) << callee;
    }
    for (std::string& stop : stops[1]) {
        if (stop.rfind("steps:", 0) == 0)
            stop.replace(0, 5, "inPlace");
    }
    EXPECT_EQ(stops[0], stops[1]);
    EXPECT_GE(stops[0].size(), 3u);
    SetDesktopInteractionAllowed(false);
    VScriptedDebugFront::Get().Reset();
}

TEST(TraceCommand, DoesNothingWithoutADebugContext)
{
    SetDesktopInteractionAllowed(false);
    VScriptedDebugFront::Get().Reset();
    Harness h;
    ASSERT_NE(VDebugger::InstallOn(&h.Root(), h.ApplicationDatabase()), nullptr);
    h.DeclareMethods({"traced"});
    h.AddMethod("traced", "<>vA:=1\nStart tracing\n<>vA:=2\nNo trace\n<>vA:=3");
    ASSERT_EQ(h.Run("vP:=Start new process(\"traced\";0;\"traced\")"), 0);
    ASSERT_TRUE(tc_RunUntilIdle());
    EXPECT_EQ(h.Real("<>vA"), 3);
    EXPECT_TRUE(tc_Stops().empty());
}

// A recursive method whose calls end at their base case in place, or run
// their last statement in a frame that the idle debugger did not register,
// traced deep in its calls: the steps from there (out to those frames, over
// their ends, into the calls that follow), and a break point at the
// method's end added at the stop, stop where they stop in frames
// registered from their start, with the same call chains.
TEST(TraceCommand, StepsThroughFramesOfARecursiveMethodStartedWhileTheDebuggerWasIdle)
{
    SetDesktopInteractionAllowed(true);
    Harness h;
    VDebugger* debugger = VDebugger::InstallOn(&h.Root(), h.ApplicationDatabase());
    ASSERT_NE(debugger, nullptr);
    h.DeclareMethods({"traced", "rec", "traceAt"});
    h.AddMethod("traceAt", "If ($1=3)\nStart tracing\nEnd if\n$0:=1");
    h.AddMethod("rec", "If ($1<2)\n$0:=$1\nElse\n$0:=rec($1-1)+traceAt($1)\nEnd if");
    h.AddMethod("traced", "<>vA:=rec(5)\n<>vB:=rec(2)");
    // At the first stop, a break point at rec's end position (line 6).
    const VScriptedDebugFront::Step breakAtEnd{
        Command::Look, 0, [&](VDebugContext*, cctLink*) {
            VCodeDescriptor* code = new VProjectMethodDesc(
                h.ApplicationDatabase(), VString("rec"), h.ApplicationDatabase()->GetMethodIDFromName(VString("rec")));
            EXPECT_GT(debugger->GetBreakManager()->aAddSimpleBreak(code, 6, false), 0);
            code->Release();
        }};
    struct Case {
        std::vector<VScriptedDebugFront::Step> fSteps;
        std::vector<std::string> fChains;
    };
    const Case cases[] = {
        {{{Command::StepOut},
          {Command::StepOver},
          {Command::StepOver},
          {Command::StepInto},
          {Command::StepOver},
          {Command::StepInto},
          {Command::Run}},
         {"traced:1 rec:4 rec:4 rec:4 traceAt:3", "traced:1 rec:4 rec:4 rec:5", "traced:1 rec:4 rec:4 rec:6",
          "traced:1 rec:4 rec:4 traceAt:1", "traced:1 rec:4 rec:4 traceAt:4", "traced:1 rec:4 rec:4 traceAt:5",
          "traced:1 rec:4 rec:5"}},
        {{breakAtEnd,
          {Command::Run},
          {Command::Run},
          {Command::Run},
          {Command::Run},
          {Command::Run},
          {Command::Run},
          {Command::Run},
          {Command::Run},
          {Command::Run}},
         {"traced:1 rec:4 rec:4 rec:4 traceAt:3", "traced:1 rec:4 rec:4 rec:6", "traced:1 rec:4 rec:6",
          "traced:1 rec:6", "traced:2 rec:4 rec:6", "traced:2 rec:6"}},
    };
    for (const Case& c : cases) {
        VScriptedDebugFront& front = VScriptedDebugFront::Get();
        front.Reset();
        debugger->GetBreakManager()->aRemoveAllBreaks();
        for (const VScriptedDebugFront::Step& step : c.fSteps)
            front.Push(step);
        ASSERT_EQ(h.Run("vP:=Start new process(\"traced\";0;\"traced\")"), 0);
        ASSERT_TRUE(tc_RunUntilIdle());
        std::vector<std::string> chains;
        for (const VScriptedDebugFront::Stop& stop : front.GetStops()) {
            std::string chain;
            for (const std::string& place : stop.fChain)
                chain += (chain.empty() ? "" : " ") + place;
            chains.push_back(chain);
        }
        EXPECT_EQ(chains, c.fChains);
        EXPECT_EQ(h.Real("<>vA"), 5);
        EXPECT_EQ(h.Real("<>vB"), 2);
    }
    debugger->GetBreakManager()->aRemoveAllBreaks();
    SetDesktopInteractionAllowed(false);
    VScriptedDebugFront::Get().Reset();
}
