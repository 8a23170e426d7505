// Turns of interpreted cooperative processes: a process offers the run
// token at every line but hands it on only once its time slice is over, so
// a busy loop keeps its turn for many lines while the other processes still
// get theirs before it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "tests/interpreter/support/ProcessTurns.h"

using interp_test::Harness;
using namespace ovak;

namespace {

const auto* sTurnsEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

bool pt_RunUntilIdle(int inMs = 20000) { return interp_test::RunUntilIdle(inMs); }

// Runs inStart, which starts a process, then gives the processes their turns
// until that process sets <>vStarted; false when either does not happen.
bool pt_StartAndWaitUntilStarted(Harness& ioHarness, const std::string& inStart)
{
    if (ioHarness.Run(inStart) != 0)
        return false;
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 20000;
    while (!ioHarness.Bool("<>vStarted") && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    return ioHarness.Bool("<>vStarted");
}

// Replaces the method while its process waits in it, lets the process go
// on: it finishes through its old Else, and the next call runs the new lines.
void pt_ExpectOldLinesFinishAfterReplacing(Harness& ioHarness, const std::string& inMethod,
                                           const std::string& inNewLines)
{
    ioHarness.AddMethod(inMethod, inNewLines);
    ASSERT_EQ(ioHarness.Run("<>vGo:=True"), 0);
    ASSERT_TRUE(pt_RunUntilIdle());
    EXPECT_EQ(ioHarness.Text("<>vR"), "old else;");
    ASSERT_EQ(ioHarness.Run(inMethod), 0);
    EXPECT_EQ(ioHarness.Text("<>vR"), "old else;new else;");
}

}  // namespace

TEST(ProcessTurns, ABusyLoopKeepsItsTurnForManyLinesAndOthersStillRun)
{
    Harness h;
    // 20,000,000 iterations: 40,000,000 lines of the counter, many time
    // slices long however fast a line runs (a slice is a tick, and a line of
    // plain numbers takes a few nanoseconds).
    h.AddMethod("counter", "For ($i;1;20000000)\n<>vCount:=<>vCount+1\nEnd for\n<>vCountDone:=True");
    // Counts the turns in which it sees the counter moved, and whether it
    // ever saw it midway.
    h.AddMethod("watcher", "<>vWatchStarted:=True\n$last:=-1\n$n:=0\nRepeat\n$n:=$n+1\n"
                           "If (<>vCount#$last)\n<>vSwitches:=<>vSwitches+1\n$last:=<>vCount\n"
                           "If ((<>vCount>0) & (<>vCount<20000000))\n<>vMidway:=True\nEnd if\nEnd if\n"
                           "Until (<>vCountDone | ($n>5000000))\n<>vWatchDone:=True");
    // The watcher is running before the counter starts: on a loaded machine
    // a new process's thread can be slow to take its first turn, and a
    // counter alone in the rotation would rightly keep the token throughout.
    ASSERT_EQ(h.Run("<>vCount:=0\n<>vSwitches:=0\n<>vMidway:=False\n<>vCountDone:=False\n<>vWatchDone:=False\n"
                    "<>vWatchStarted:=False\n"
                    "vB:=Start new process(\"watcher\";0;\"watcher\")\n"
                    "vWait:=0\nRepeat\nvWait:=vWait+1\nDelay process(Current process number;1)\n"
                    "Until (<>vWatchStarted | (vWait>2000))\n"
                    "vA:=Start new process(\"counter\";0;\"counter\")\n"
                    "vTurns:=0\nRepeat\nvTurns:=vTurns+1\nDelay process(Current process number;1)\n"
                    "Until ((<>vCountDone & <>vWatchDone) | (vTurns>2000))"),
              0);
    ASSERT_TRUE(h.Bool("<>vCountDone"));
    ASSERT_TRUE(h.Bool("<>vWatchDone"));
    EXPECT_EQ(h.Real("<>vCount"), 20000000);
    // Fairness: the watcher had turns while the counter was running.
    EXPECT_TRUE(h.Bool("<>vMidway"));
    // A hand-over at every line would let the watcher see nearly every
    // increment (millions); turns of a time slice each see one change a
    // slice, so no more than the run's slices (some thousands where a
    // sanitizer makes each line many times slower).
    EXPECT_LT(h.Real("<>vSwitches"), 20000);
    ASSERT_TRUE(pt_RunUntilIdle());
}

TEST(ProcessTurns, AMethodReplacedWhileAProcessWaitsInItFinishesAsItWas)
{
    Harness h;
    // The process waits inside "slow" until told to go on, then takes the
    // Else of an If: line 8 in this form, line 10 in the replacement.
    const std::string wait = "<>vStarted:=True\nRepeat\nDelay process(Current process number;1)\nUntil (<>vGo)\n";
    h.AddMethod("slow", wait + "If (<>vFlag)\n<>vR:=\"old then\"\nElse\n<>vR:=<>vR+\"old else;\"\nEnd if");
    ASSERT_TRUE(pt_StartAndWaitUntilStarted(h, "<>vStarted:=False\n<>vGo:=False\n<>vFlag:=False\n<>vR:=\"\"\n"
                                               "vP:=Start new process(\"slow\";0;\"slow\")"));
    pt_ExpectOldLinesFinishAfterReplacing(h, "slow",
                                          wait + "If (<>vFlag)\n<>vR:=\"new 1\"\n<>vR:=\"new 2\"\n<>vR:=\"new 3\"\n"
                                                 "Else\n<>vR:=<>vR+\"new else;\"\nEnd if");
}

// The same through a call by name from another method, which runs the callee
// from the calling context's slots: after the replacement, the waiting
// method calls more methods than there are slots (each one takes a slot,
// its own among them) and still finishes its own lines.
TEST(ProcessTurns, AMethodCalledByNameAndReplacedWhileItWaitsFinishesAsItWasAfterItsSlotChanges)
{
    Harness h;
    std::vector<std::string> names = {"caller", "slowCallee"};
    std::string calls;
    for (int i = 1; i <= 12; ++i) {
        names.push_back("step" + std::to_string(i));
        calls += "step" + std::to_string(i) + "\n";
    }
    h.DeclareMethods(names);
    for (int i = 1; i <= 12; ++i)
        h.AddMethod("step" + std::to_string(i), "<>vN:=<>vN+1");
    const std::string wait = "<>vStarted:=True\nRepeat\nDelay process(Current process number;1)\nUntil (<>vGo)\n";
    h.AddMethod("slowCallee",
                wait + calls + "If (<>vFlag)\n<>vR:=\"old then\"\nElse\n<>vR:=<>vR+\"old else;\"\nEnd if");
    h.AddMethod("caller", "slowCallee\nslowCallee");
    ASSERT_TRUE(pt_StartAndWaitUntilStarted(h, "<>vStarted:=False\n<>vGo:=False\n<>vFlag:=False\n<>vR:=\"\"\n<>vN:=0\n"
                                               "vP:=Start new process(\"caller\";0;\"caller\")"));
    h.AddMethod("slowCallee", wait + calls +
                                  "If (<>vFlag)\n<>vR:=\"new 1\"\n<>vR:=\"new 2\"\nElse\n"
                                  "<>vR:=<>vR+\"new else;\"\nEnd if");
    ASSERT_EQ(h.Run("<>vGo:=True"), 0);
    ASSERT_TRUE(pt_RunUntilIdle());
    // The first call finishes the old form; the caller's second call runs
    // the replacement.
    EXPECT_EQ(h.Text("<>vR"), "old else;new else;");
    EXPECT_EQ(h.Real("<>vN"), 24.0);
}

// A method without loops waits in a method it calls: it runs from its flat
// program, whose jumps belong to the form it started with. Replaced while it
// waits, it finishes through the old Else; the next call runs the new lines.
TEST(ProcessTurns, AMethodWithoutLoopsReplacedWhileItWaitsInACalleeFinishesAsItWas)
{
    Harness h;
    h.DeclareMethods({"slow", "waiter"});
    h.AddMethod("waiter", "<>vStarted:=True\nRepeat\nDelay process(Current process number;1)\nUntil (<>vGo)");
    h.AddMethod("slow", "waiter\nIf (<>vFlag)\n<>vR:=\"old then\"\nElse\n<>vR:=<>vR+\"old else;\"\nEnd if");
    ASSERT_TRUE(pt_StartAndWaitUntilStarted(h, "<>vStarted:=False\n<>vGo:=False\n<>vFlag:=False\n<>vR:=\"\"\n"
                                               "vP:=Start new process(\"slow\";0;\"slow\")"));
    // In the new lines the old Else (line 4) is a line of the first branch.
    pt_ExpectOldLinesFinishAfterReplacing(h, "slow",
                                          "waiter\nIf (<>vFlag)\n<>vR:=\"new 1\"\n<>vR:=\"new 2\"\n<>vR:=\"new 3\"\n"
                                          "Else\n<>vR:=<>vR+\"new else;\"\nEnd if");
}

// The same for a method without loops that another method's line calls for
// its result, while that run goes on: the call runs the callee straight from
// its flat program. The call under way finishes the old form (its old Else,
// its old result); the caller's next call runs the replacement.
TEST(ProcessTurns, AFunctionWithoutLoopsReplacedWhileACallOfItWaitsFinishesAsItWas)
{
    Harness h;
    h.DeclareMethods({"caller", "flatSlow", "waiter"});
    h.AddMethod("waiter", "<>vStarted:=True\nRepeat\nDelay process(Current process number;1)\nUntil (<>vGo)");
    h.AddMethod("flatSlow", "waiter\nIf (<>vFlag)\n$0:=-1\nElse\n<>vR:=<>vR+\"old else;\"\n$0:=$1*10\nEnd if");
    h.AddMethod("caller", "<>vA:=flatSlow(1)\n<>vB:=flatSlow(2)");
    ASSERT_TRUE(pt_StartAndWaitUntilStarted(h, "<>vStarted:=False\n<>vGo:=False\n<>vFlag:=False\n<>vR:=\"\"\n"
                                               "<>vA:=0\n<>vB:=0\nvP:=Start new process(\"caller\";0;\"caller\")"));
    // In the new lines the old Else (line 4) is a line of the first branch.
    h.AddMethod("flatSlow", "waiter\nIf (<>vFlag)\n$0:=-2\n$0:=-3\n$0:=-4\nElse\n<>vR:=<>vR+\"new else;\"\n"
                            "$0:=$1*100\nEnd if");
    ASSERT_EQ(h.Run("<>vGo:=True"), 0);
    ASSERT_TRUE(pt_RunUntilIdle());
    EXPECT_EQ(h.Text("<>vR"), "old else;new else;");
    EXPECT_EQ(h.Real("<>vA"), 10.0);
    EXPECT_EQ(h.Real("<>vB"), 200.0);
}

// A process aborted by another one while it loops on lines that check only
// for an abort after them (a counter's step, a callee computed before its
// frame, a plain line of numbers, a constant added just before an End
// while that tests its turn at once) stops there, for each kind of loop.
TEST(ProcessTurns, AProcessAbortedWhileItLoopsOnLinesComputedInPlaceStops)
{
    const char* const loops[] = {
        "For ($i;1;1e15)\n$x:=$x+1\nEnd for",
        "For ($i;1;1e15)\n$x:=acc($x)\nEnd for",
        "While (True)\n$x:=acc($x)\nEnd while",
        // The End while's turn tested right after the add.
        "While ($x>=0)\n$x:=$x+1\nEnd while",
        "Repeat\n$x:=acc(acc($x))\nUntil (False)",
    };
    for (const char* loop : loops) {
        Harness h;
        h.DeclareMethods({"spin", "acc"});
        h.AddMethod("acc", "If ($1<0)\n$0:=$1\nElse\n$0:=$1+1\nEnd if");
        h.AddMethod("spin", std::string("<>vStarted:=True\n$x:=0\n") + loop + "\n<>vAfter:=True");
        ASSERT_TRUE(pt_StartAndWaitUntilStarted(h, "<>vStarted:=False\n<>vAfter:=False\n"
                                                   "vP:=Start new process(\"spin\";0;\"spin\")"))
            << loop;
        {
            VRefPtr<V8ZTaskConcrete> spinner = AdoptRef(Get8ZTask(int32_t(h.Real("vP"))));
            ASSERT_TRUE(spinner) << loop;
            spinner->Abort();
        }
        ASSERT_EQ(h.Run(interp_test::WaitUntil("Process state(vP)<0")), 0) << loop;
        EXPECT_LT(h.Real("vTurns"), 300) << loop;
        EXPECT_FALSE(h.Bool("<>vAfter")) << loop;
        ASSERT_TRUE(pt_RunUntilIdle());
    }
}

// A For whose counter another process changes while it loops (an
// interprocess variable) steps on from the value written: a loop of a
// trillion turns ends a few turns later.
TEST(ProcessTurns, AForCounterWrittenByAnotherProcessStepsOnFromTheValueWritten)
{
    struct Case {
        const char* fLoop;
        const char* fWrite;
    };
    const Case cases[] = {
        {"$x:=0\nFor (<>vI;1;1e12)\n$x:=$x+1\nEnd for\n<>vLast:=<>vI", "<>vI:=1e12-5"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.DeclareMethods({"spin"});
        h.AddMethod("spin", std::string("<>vStarted:=True\n") + c.fLoop + "\n<>vAfter:=True");
        ASSERT_TRUE(pt_StartAndWaitUntilStarted(h, "<>vStarted:=False\n<>vAfter:=False\n<>vLast:=0\n"
                                                   "vP:=Start new process(\"spin\";0;\"spin\")"))
            << c.fLoop;
        ASSERT_EQ(h.Run(std::string(c.fWrite) + "\n" + interp_test::WaitUntil("Process state(vP)<0")), 0) << c.fLoop;
        EXPECT_TRUE(h.Bool("<>vAfter")) << c.fLoop;
        EXPECT_EQ(h.Real("<>vLast"), 1e12 + 1) << c.fLoop;
        ASSERT_TRUE(pt_RunUntilIdle());
    }
}
