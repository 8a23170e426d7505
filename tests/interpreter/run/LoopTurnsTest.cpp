// The turns of While and Repeat loops that the line loop takes in place: a
// condition of numbers tested at the End while, a constant added to a
// variable where it lies. Their results and errors are those of the lines
// run in full.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "values/ChampVar.h"

using interp_test::Harness;

namespace {

// The kind and value of the variable named, as a text.
std::string lt_Shown(Harness& ioHarness, const std::string& inVariable)
{
    const int error =
        ioHarness.Run("vShown:=Value to text(Value type(" + inVariable + "))+\"/\"+Value to text(" + inVariable + ")");
    EXPECT_EQ(error, 0) << "showing " << inVariable;
    return error == 0 ? ioHarness.Text("vShown") : "error";
}

}   // namespace

// "v:=v+c" and "v:=v-c" in place, against the same sum written with a
// second constant step ("v:=v+c+0"), which the statement computes: reals,
// declared longints (rounded, wrapped), a variable holding a longint it was
// not declared as, process and method variables, in While and Repeat loops.
TEST(LoopTurns, AConstantAddedInPlaceGivesWhatTheStatementGives)
{
    const struct {
        const char* fSetup;
        const char* fVariable;
        const char* fOperation;   // "+c" or "-c"
    } cases[] = {
        {"$v:=0", "$v", "+1"},
        {"$v:=0.1", "$v", "+0.2"},
        {"$v:=-3", "$v", "-1.5"},
        {"vV:=1E+300", "vV", "+1E+300"},
        {"vV:=10", "vV", "-0.25"},
        {"Declare longint($v)\n$v:=2", "$v", "+0.5"},
        {"Declare longint($v)\n$v:=3", "$v", "+0.5"},
        {"Declare longint($v)\n$v:=2147483646", "$v", "+1"},
        {"Declare longint($v)\n$v:=-2147483647", "$v", "-1"},
        {"Declare longint($v)\n$v:=5", "$v", "-2.5"},
        {"Declare longint(vV)\nvV:=7", "vV", "+1"},
        {"Declare real($v)\n$v:=1", "$v", "+1"},
        {"$v:=Length of a text(\"abc\")", "$v", "+1"},
        {"$v:=True", "$v", "+1"},
    };
    const char* const loops[] = {
        "$t:=0\nWhile ($t<3)\n%s\n$t:=$t+1\nEnd while",
        "$t:=0\nRepeat\n%s\n$t:=$t+1\nUntil ($t>=3)",
    };
    for (const auto& c : cases) {
        for (const char* loop : loops) {
            std::string shown[2];
            int errors[2] = {};
            for (int reference = 0; reference < 2; ++reference) {
                const std::string statement =
                    std::string(c.fVariable) + ":=" + c.fVariable + c.fOperation + (reference != 0 ? "+0" : "");
                std::string body = loop;
                body.replace(body.find("%s"), 2, statement);
                Harness h;
                errors[reference] = h.Run(std::string(c.fSetup) + "\n" + body + "\nvR:=" + c.fVariable);
                shown[reference] = lt_Shown(h, "vR");
            }
            SCOPED_TRACE(std::string(c.fSetup) + " then " + c.fVariable + c.fOperation + " in " + loop);
            EXPECT_EQ(errors[0], errors[1]);
            EXPECT_EQ(shown[0], shown[1]);
        }
    }
}

// Loops whose turns leave the in-place test: the condition's variable
// changed in the body (by a line or a callee, to another kind or past the
// end), a condition of two longints or a longint and a real, an error in
// the body with and without the error method, and loops inside loops.
TEST(LoopTurns, WhileAndRepeatGoOnAsTheirLinesSay)
{
    const struct {
        const char* fCode;
        int fError;
        const char* fResult;   // vR shown
    } cases[] = {
        // Ten turns, and the count after the loop.
        {"$i:=0\nWhile ($i<10)\n$i:=$i+1\nEnd while\nvR:=$i", 0, "1/10"},
        {"$i:=0\nRepeat\n$i:=$i+1\nUntil ($i>=10)\nvR:=$i", 0, "1/10"},
        // No turn at all, and one turn of a Repeat.
        {"$i:=5\nvR:=0\nWhile ($i<5)\nvR:=vR+1\nEnd while", 0, "1/0"},
        {"$i:=5\nvR:=0\nRepeat\nvR:=vR+1\nUntil ($i>=5)", 0, "1/1"},
        // The variable moved past the end in the body: the loop ends there.
        {"$i:=0\nvR:=0\nWhile ($i<10)\nvR:=vR+1\n$i:=$i+1\nIf ($i=3)\n$i:=100\nEnd if\nEnd while", 0, "1/3"},
        {"vI:=0\nvR:=0\nWhile (vI<10)\nvR:=vR+1\nmoveOn\nvI:=vI+1\nEnd while", 0, "1/4"},
        // The variable becomes a text, or is cleared: the condition is no
        // Boolean at the next test.
        {"$i:=0\nvR:=0\nWhile ($i<10)\nvR:=vR+1\n$i:=$i+1\nIf ($i=2)\n$i:=\"x\"\nEnd if\nEnd while", 55, "1/2"},
        {"$i:=0\nvR:=0\nRepeat\nvR:=vR+1\n$i:=$i+1\nIf ($i=2)\n$i:=\"x\"\nEnd if\nUntil ($i>=10)", 55, "1/2"},
        // Declared longints compared with each other and with a real.
        {"Declare longint($i;$n)\n$n:=7\n$i:=0\nWhile ($i<$n)\n$i:=$i+1\nEnd while\nvR:=$i", 0, "9/7"},
        {"Declare longint($i)\n$i:=0\nWhile ($i<6.5)\n$i:=$i+1\nEnd while\nvR:=$i", 0, "9/7"},
        {"Declare longint($i)\n$i:=0\nWhile ($i#4)\n$i:=$i+1\nEnd while\nvR:=$i", 0, "9/4"},
        // A failing line in the body ends the method there.
        {"$i:=0\nvR:=0\nWhile ($i<10)\n$i:=$i+1\nvR:=vR+1\nIf ($i=3)\nvX:=1+\"a\"\nEnd if\nEnd while\nvR:=-1", 15,
         "1/3"},
        // Loops inside loops, the inner one on the same kind of test.
        {"vR:=0\n$i:=0\nWhile ($i<4)\n$j:=0\nWhile ($j<$i)\nvR:=vR+1\n$j:=$j+1\nEnd while\n$i:=$i+1\nEnd while", 0,
         "1/6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCode);
        Harness h;
        h.DeclareMethods({"moveOn"});
        // A callee that takes the caller's counter (a process variable)
        // past the end at the fourth turn.
        h.AddMethod("moveOn", "If (vR=4)\nvI:=100\nEnd if");
        const std::string code = c.fCode;
        EXPECT_EQ(h.Run(code), c.fError);
        EXPECT_EQ(lt_Shown(h, "vR"), c.fResult);
    }
}

// An error in the body caught by the error method: the loop goes on with
// the next line and ends on its condition.
TEST(LoopTurns, AnErrorCaughtInTheBodyLeavesTheLoopGoingOn)
{
    Harness h;
    h.AddMethod("onErr", "<>vCaught:=<>vCaught+1");
    h.Context().SetOnErrorMethod(ovak::VString("onErr"));
    ASSERT_EQ(h.Run("<>vCaught:=0\n$i:=0\nWhile ($i<5)\n$i:=$i+1\nvX:=1+\"a\"\nEnd while\nvR:=$i"), 0);
    EXPECT_EQ(h.Real("<>vCaught"), 5.0);
    EXPECT_EQ(h.Real("vR"), 5.0);
}
