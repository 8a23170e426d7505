// Values handed to another process with a method call: shared objects,
// shared collections and Signals arrive as themselves (changes under Use and
// a trigger are seen by the caller), an unshared object arrives as a copy.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"

namespace {

// Lets the processes turn until the condition holds (or about five seconds).
std::string WaitUntil(const std::string& inCondition)
{
    return "vTurns:=0\nRepeat\nvTurns:=vTurns+1\nDelay process(Current process number;1)\nUntil ((" + inCondition +
           ") | (vTurns>300))\n";
}

TEST(ProcessParameters, SharedValuesArriveAsThemselvesAndOthersAsCopies)
{
    interp_test::Harness h;
    h.AddMethod("fill", "Use ($1)\n$1.by:=Current process name\nEnd use\nUse ($2)\n$2.push(7)\nEnd use\n"
                        "$3.changed:=True\nUse ($4)\n$4.answer:=42\nEnd use\n$4.trigger()");
    struct Case {
        const char* fName;
        const char* fStart;   // the call, with the four values as vShared, vList, vPlain, vSignal
        const char* fBy;
    };
    const Case cases[] = {
        {"worker", "Call worker(\"filler\";\"fill\";vShared;vList;vPlain;vSignal)\n", "filler"},
        {"new process", "vP:=Start new process(\"fill\";0;\"one filler\";vShared;vList;vPlain;vSignal)\n", "one filler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_EQ(h.Run(std::string("vShared:=New shared object\nvList:=New shared collection\n"
                                    "vPlain:=Object new\nvPlain.changed:=False\nvSignal:=New signal(\"done\")\n") +
                        c.fStart + WaitUntil("vSignal.signaled") +
                        "vSignaled:=vSignal.signaled\nvAnswer:=vSignal.answer\nvBy:=vShared.by\n"
                        "vCount:=vList.length\nvChanged:=vPlain.changed\n"),
                  0);
        EXPECT_TRUE(h.Bool("vSignaled"));
        EXPECT_EQ(h.Real("vAnswer"), 42);
        EXPECT_EQ(h.Text("vBy"), c.fBy);
        EXPECT_EQ(h.Real("vCount"), 1);
        EXPECT_FALSE(h.Bool("vChanged")) << "an unshared object must reach the other process as a copy";
    }
    ASSERT_EQ(h.Run("Kill worker(\"filler\")\n" + WaitUntil("Process state(Find process by name(\"filler\"))<0")), 0);
}

}  // namespace
