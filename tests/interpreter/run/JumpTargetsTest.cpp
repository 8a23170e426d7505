// Structures that run again jump where their first pass found the matching
// ends: each branch is taken on some pass, errors of lines run before keep
// their numbers and lines, and tokens edited in place run with new jumps.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "InterpreterHarness.h"
#include "interpreter/run/VMethodForm.h"
#include "platform/core/VRefPtr.h"

using interp_test::Harness;

namespace {

// A method run with an error method that logs each error and the line it is
// reported on, and what the method did after them.
struct CaughtCase {
    const char* fCode;
    const char* fLog;     // error@line for each call of the error method
    const char* fAfter;   // what the method did after the errors
};

void jt_ExpectCaught(const CaughtCase* inFirst, const CaughtCase* inEnd)
{
    for (const CaughtCase* c = inFirst; c != inEnd; ++c) {
        Harness h;
        h.DeclareMethods({"catcher", "bad", "sumTo"});
        h.AddMethod("catcher",
                    "$s:=Get call stack\n<>vLog:=<>vLog+Value to text(Error)+\"@\"+Value to text($s[1].line)+\";\"");
        h.AddMethod("bad", "$0:=1\n$0:=$1+\"x\"\nvAfter:=\"c\"");
        h.AddMethod("sumTo", "$s:=0\n$i:=1\nWhile ($i<=$1)\n$s:=$s+$i\n$i:=$i+1\nEnd while\n$0:=$s");
        ASSERT_EQ(h.Run("<>vLog:=\"\"\nvAfter:=\"\""), 0);
        EXPECT_EQ(h.Run(c->fCode), 0) << c->fCode;
        EXPECT_EQ(h.Text("<>vLog"), c->fLog) << c->fCode;
        EXPECT_EQ(h.Text("vAfter"), c->fAfter) << c->fCode;
    }
}

}   // namespace

TEST(JumpTargets, EveryBranchOfNestedStructuresOnSuccessivePasses)
{
    Harness h;
    // Six passes through If/Else with a Case of inside each branch, a While
    // and a Repeat, so that each jump is both found and taken again.
    ASSERT_EQ(h.Run("vR:=\"\"\n"
                    "For ($i;1;6)\n"
                    "If (($i%2)=0)\n"
                    "Case of\n"
                    ": ($i=2)\n"
                    "vR:=vR+\"a\"\n"
                    ": ($i=4)\n"
                    "If ($i>3)\n"
                    "vR:=vR+\"b\"\n"
                    "End if\n"
                    "Else\n"
                    "vR:=vR+\"c\"\n"
                    "End case\n"
                    "Else\n"
                    "Case of\n"
                    ": ($i=1)\n"
                    "vR:=vR+\"d\"\n"
                    ": ($i=5)\n"
                    "vR:=vR+\"e\"\n"
                    "End case\n"
                    "End if\n"
                    "$j:=0\n"
                    "While ($j<($i%3))\n"
                    "$j:=$j+1\n"
                    "vR:=vR+\"w\"\n"
                    "End while\n"
                    "Repeat\n"
                    "$j:=$j-1\n"
                    "Until ($j<=0)\n"
                    "vR:=vR+\"|\"\n"
                    "End for"),
              0);
    // 1: d w; 2: a ww; 3: (no case) ; 4: b w; 5: e ww; 6: c.
    EXPECT_EQ(h.Text("vR"), "dw|aww||bw|eww|c|");
}

TEST(JumpTargets, ErrorsOfLinesRunBeforeKeepTheirNumberAndLine)
{
    const CaughtCase cases[] = {
        // The third pass reads past the end of the array (53) on line 4.
        {"Declare longint array(aL;2)\nOn error call(\"catcher\")\nFor ($i;1;3)\nvR:=aL{$i}\nvAfter:=vAfter+\"x\"\n"
         "End for",
         "53@4;", "xxx"},
        // The second pass reaches a case that is no boolean (55): it is
        // reported on the case's own line, and the scan goes on (here to
        // the End case).
        {"vT:=\"text\"\nOn error call(\"catcher\")\nFor ($i;1;2)\nCase of\n: ($i=1)\nvAfter:=vAfter+\"a\"\n: (vT)\n"
         "vAfter:=vAfter+\"b\"\nEnd case\nvAfter:=vAfter+\"x\"\nEnd for",
         "55@7;", "axx"},
        // After a case that is no boolean and one whose operator fails
        // (15), the next true case runs its branch; the Else is not taken.
        {"vT:=\"text\"\nOn error call(\"catcher\")\nFor ($i;1;2)\nCase of\n: (vT)\nvAfter:=vAfter+\"t\"\n"
         ": (vT+1=2)\nvAfter:=vAfter+\"o\"\n: ($i=2)\nvAfter:=vAfter+\"b\"\nElse\nvAfter:=vAfter+\"e\"\n"
         "End case\nEnd for",
         "55@5;15@7;55@5;15@7;", "eb"},
        // An If whose condition turns to a text on the second pass (55)
        // goes on after its Else, as after a false condition.
        {"vC:=True\nOn error call(\"catcher\")\nFor ($i;1;2)\nIf (vC)\nvAfter:=vAfter+\"t\"\nElse\n"
         "vAfter:=vAfter+\"f\"\nEnd if\nvC:=\"no\"\nEnd for",
         "55@4;", "tf"},
        // A Use of an object that is not shared (-10722) and the End use
        // left without its Use (-10723): each goes on at the next line
        // instead of running the failing line again.
        {"vP:=New object\nOn error call(\"catcher\")\nUse (vP)\nvAfter:=\"u\"\nEnd Use\n"
         "vAfter:=vAfter+\"e\"",
         "-10722@3;-10723@5;", "ue"},
        {"On error call(\"catcher\")\nEnd Use\nvAfter:=\"n\"", "-10723@2;", "n"},
    };
    jt_ExpectCaught(std::begin(cases), std::end(cases));
    // Nothing catching it, a case that is no boolean ends the method.
    Harness h;
    EXPECT_EQ(h.Run("vT:=\"text\"\nvAfter:=\"\"\nCase of\n: (vT)\nvAfter:=\"t\"\nElse\nvAfter:=\"e\"\nEnd case\n"
                    "vAfter:=vAfter+\"x\""),
              55);
    EXPECT_EQ(h.Text("vAfter"), "");
}

// Methods without loops run from their flat program: their lines raise the
// same errors on the same lines, the error method runs for each, and the
// method goes on where the line loop would.
TEST(JumpTargets, MethodsWithoutLoopsRaiseOnTheirLinesAndGoOnAsTheLineLoop)
{
    const CaughtCase cases[] = {
        // A decoded statement adding a text to a number (15), then the
        // method goes on at the next line.
        {"On error call(\"catcher\")\nvA:=1\nvA:=vA+\"x\"\nvAfter:=\"n\"", "15@3;", "n"},
        // A decoded condition that is no boolean (55): on after the Else.
        {"On error call(\"catcher\")\nvC:=\"no\"\nIf (vC)\nvAfter:=\"t\"\nElse\nvAfter:=\"f\"\nEnd if", "55@3;", "f"},
        // A condition the evaluator computes (a command in it), failing,
        // then one holding: the first goes on after its End if.
        {"On error call(\"catcher\")\nvN:=2\nIf (Value to text(vN)+1)\nvAfter:=\"t\"\nEnd if\n"
         "If (Value to text(vN)=\"2\")\nvAfter:=vAfter+\"2\"\nEnd if",
         "15@3;", "2"},
        // A statement run by the evaluator (a command call) and comments
        // and empty lines between nested branches.
        {"On error call(\"catcher\")\nvF:=True\n\n// note\nIf (vF)\nIf (Not(vF))\nvAfter:=\"x\"\nElse\n"
         "vAfter:=Value to text(12)\nEnd if\nElse\nvAfter:=\"y\"\nEnd if\nvAfter:=vAfter+\"e\"",
         "", "12e"},
        // An error in a method called from a line: reported on the
        // callee's line; the callee and then the caller go on.
        {"On error call(\"catcher\")\nvR:=bad(1)\nvAfter:=vAfter+\"n\"", "15@2;", "cn"},
        // The last lines that do something, followed only by an Else, End
        // if, empty lines and comments: an error there is raised on its
        // line (the method's own, a callee's), and the run ends as the line
        // loop ends it, the branches after it not taken.
        {"On error call(\"catcher\")\nvA:=1\nIf (vA=1)\nvA:=vA+\"x\"\nElse\nvAfter:=\"e\"\nEnd if", "15@4;", ""},
        {"On error call(\"catcher\")\nvA:=1\nIf (vA=1)\nvR:=bad(1)\nEnd if\n\n// end", "15@2;", "c"},
        {"vA:=1\nIf (vA=1)\nvAfter:=Value to text(vA)\nElse\nvAfter:=\"e\"\nEnd if\n", "", "1"},
    };
    jt_ExpectCaught(std::begin(cases), std::end(cases));
}

TEST(JumpTargets, TokensEditedInPlaceRunWithTheirNewJumps)
{
    Harness h;
    h.AddMethod("m", "vR:=\"\"\nIf (vF)\nvR:=\"a\"\nElse\nvR:=\"b\"\nEnd if\nvR:=vR+\"z\"");
    ASSERT_EQ(h.Run("vF:=False\nm"), 0);
    EXPECT_EQ(h.Text("vR"), "bz");
    ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("m")), false);
    ASSERT_TRUE(tokens);
    ovak::VRefPtr<V8ZTokensForm> before(tokens->RetainForm(), false);
    EXPECT_TRUE(before);   // kept from the first run
    // Without its first branch the If's false jump is one line earlier.
    ASSERT_TRUE(tokens->DeleteLine(3));
    EXPECT_EQ(tokens->RetainForm(), nullptr);
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Text("vR"), "bz");
    ovak::VRefPtr<V8ZTokensForm> after(tokens->RetainForm(), false);
    EXPECT_TRUE(after);
    EXPECT_NE(after.Get(), before.Get());
}

// Commands and member calls run from decoded lines raise on the line that
// calls them, at the pass that fails, and the method goes on as the line
// loop goes on.
TEST(JumpTargets, CommandAndMemberCallLinesRaiseOnTheirLineAtThePassThatFails)
{
    const CaughtCase cases[] = {
        // An argument out of range at the third pass (53) on line 5.
        {"Declare longint array(aL;2)\nDeclare longint array(aX;0)\nOn error call(\"catcher\")\nFor ($i;1;3)\n"
         "Append to array(aX;aL{$i})\nvAfter:=vAfter+\"x\"\nEnd for",
         "53@5;", "xxx"},
        // A number where a text was bound at the first pass (59) on line 8.
        {"On error call(\"catcher\")\nFor ($i;1;2)\nIf ($i=1)\n$v:=\"ab\"\nElse\n$v:=5\nEnd if\n"
         "vAfter:=vAfter+Value to text(Length of a text($v))\nEnd for",
         "59@8;", "2"},
        // A member function that the collection lacks (317) and a number as
        // the target of a call (-10716), each on its own line.
        {"On error call(\"catcher\")\nvC:=New json array()\nvC.push(1)\nvC.nothing(2)\nvN:=1\nvN.push(3)\n"
         "vAfter:=Value to text(vC.length)",
         "317@4;-10716@6;", "1"},
        // A member function missing on an object (317).
        {"On error call(\"catcher\")\nvO:=Object new(\"b\";1)\nvO.f(1)\nvAfter:=\"n\"", "317@3;", "n"},
        // An error inside a method called from a member call's argument:
        // reported on the callee's line; the callee goes on, then the call.
        {"On error call(\"catcher\")\nvC:=New json array()\nvC.push(bad(1))\nvAfter:=vAfter+Value to text(vC.length)",
         "15@2;", "c1"},
    };
    jt_ExpectCaught(std::begin(cases), std::end(cases));
}

// While and Repeat loops whose conditions compare numbers: their turns are
// tested at the End while and the Until, on locals, parameters, process and
// interprocess variables, negated operands and the comparison tolerance; a
// condition that stops being of numbers, a declared longint and a counter
// removed and made again take the While line's way, raising there.
TEST(JumpTargets, WhileAndRepeatOnNumbersTurnAsTheirConditionsSay)
{
    const CaughtCase cases[] = {
        {"vAfter:=Value to text(sumTo(10))+Value to text(sumTo(0))", "", "550"},
        {"$i:=5\nWhile (-$i<-1)\n$i:=$i-1\nvAfter:=vAfter+\"n\"\nEnd while", "", "nnnn"},
        // Ten tenths make 1 within the tolerance.
        {"vX:=0\nWhile (vX#1)\nvX:=vX+0.1\nvAfter:=vAfter+\"t\"\nEnd while", "", "tttttttttt"},
        {"Declare longint($i)\n$i:=0\nWhile ($i<3)\n$i:=$i+1\nvAfter:=vAfter+\"L\"\nEnd while\n"
         "vAfter:=vAfter+Value to text($i)",
         "", "LLL3"},
        {"<>vK:=0\nWhile (<>vK<2)\n<>vK:=<>vK+1\nvAfter:=vAfter+\"k\"\nEnd while", "", "kk"},
        // Declared longints in the body: with reals as reals, two longints
        // as longints.
        {"Declare longint($i;$s)\n$i:=0\nWhile ($i<4)\n$i:=$i+1\n$s:=$s+(($i%3)*2)\nEnd while\n"
         "vAfter:=Value to text($s)",
         "", "8"},
        {"Declare longint($i;$n)\n$n:=3\nRepeat\n$i:=$i+$n\nvAfter:=vAfter+\"r\"\nUntil ($i>=9)\n"
         "vAfter:=vAfter+Value to text($i%$n)",
         "", "rrr0"},
        // Two longints compare exactly; a longint with a real within the
        // tolerance (2 is not less than 2.0000001).
        {"Declare longint($i;$n)\n$n:=-3\nWhile (-$i>$n)\n$i:=$i+1\nvAfter:=vAfter+\"n\"\nEnd while", "", "nnn"},
        {"Declare longint($i)\nvX:=2.0000001\nWhile ($i<vX)\n$i:=$i+1\nvAfter:=vAfter+\"t\"\nEnd while", "", "tt"},
        {"For ($i;1;3)\n$j:=0\nWhile ($j<$i)\n$j:=$j+1\nvAfter:=vAfter+Value to text($j)\nEnd while\nEnd for", "",
         "112123"},
        {"$i:=0\nWhile ($i<2)\n$i:=$i+1\n$j:=0\nWhile ($j<=$i)\n$j:=$j+1\nvAfter:=vAfter+\"w\"\nEnd while\n"
         "End while",
         "", "wwwww"},
        {"$i:=0\nRepeat\n$i:=$i+1\nvAfter:=vAfter+\"r\"\nUntil ($i>=3)\nRepeat\n$i:=$i-1\nUntil (-$i>=$i)", "", "rrr"},
        // The counter removed and made again at the second turn.
        {"vC:=0\nWhile (vC<3)\nvC:=vC+1\nIf (vC=2)\nClear variable(vC)\nvC:=5\nEnd if\nvAfter:=vAfter+\"c\"\n"
         "End while",
         "", "cc"},
        // A counter that turns to a text: the While line finds no boolean
        // (55) and leaves the loop; so does the Until.
        {"On error call(\"catcher\")\n$i:=0\nWhile ($i<3)\n$i:=$i+1\nIf ($i=2)\n$i:=\"x\"\nEnd if\n"
         "vAfter:=vAfter+\"x\"\nEnd while\nvAfter:=vAfter+\"e\"",
         "55@3;", "xxe"},
        {"On error call(\"catcher\")\n$i:=0\nRepeat\n$i:=$i+1\nIf ($i=2)\n$i:=\"x\"\nEnd if\n"
         "vAfter:=vAfter+\"x\"\nUntil ($i>3)\nvAfter:=vAfter+\"e\"",
         "55@9;", "xxe"},
    };
    jt_ExpectCaught(std::begin(cases), std::end(cases));
}

// While loops whose condition is one command call: each turn after the
// first is called at the End while; an error the call raises and a
// condition that is no boolean are reported on the While line, at the
// first turn as at a later one, and the loop goes on past its End while.
TEST(JumpTargets, WhileOnACommandTurnsAsItsAnswersSay)
{
    const CaughtCase cases[] = {
        {"vD:=False\nvN:=0\nWhile (Not(vD))\nvN:=vN+1\nIf (vN=3)\nvD:=True\nEnd if\nvAfter:=vAfter+\"w\"\n"
         "End while\nvAfter:=vAfter+Value to text(vN)",
         "", "www3"},
        {"vD:=True\nWhile (Not(vD))\nvAfter:=vAfter+\"w\"\nEnd while\nvAfter:=vAfter+\"e\"", "", "e"},
        // Nested, the inner loop run again at each outer turn.
        {"vI:=0\nWhile (Not(vI>=2))\nvI:=vI+1\nvD:=False\nWhile (Not(vD))\nvD:=True\nvAfter:=vAfter+\"i\"\n"
         "End while\nvAfter:=vAfter+\"o\"\nEnd while",
         "", "ioio"},
        // The argument turns to a text at the first turn and at the second.
        {"On error call(\"catcher\")\nvD:=\"x\"\nWhile (Not(vD))\nvAfter:=vAfter+\"w\"\nEnd while\n"
         "vAfter:=vAfter+\"e\"",
         "55@3;", "e"},
        {"On error call(\"catcher\")\nvD:=False\nWhile (Not(vD))\nvD:=\"x\"\nvAfter:=vAfter+\"w\"\nEnd while\n"
         "vAfter:=vAfter+\"e\"",
         "55@3;", "we"},
        // A condition of a command that gives no boolean.
        {"On error call(\"catcher\")\nvN:=-1\nWhile (Absolute value(vN))\nvAfter:=vAfter+\"w\"\nEnd while\n"
         "vAfter:=vAfter+\"e\"",
         "55@3;", "e"},
    };
    jt_ExpectCaught(std::begin(cases), std::end(cases));
}

// Methods with loops run from their program of steps: End for steps
// counters of every kind and leaves at the same pass, a parameter compared
// in place inside a loop raises on its line at each pass and goes on as a
// false condition, and a loop's keyword lines raise where they did.
TEST(JumpTargets, MethodsWithLoopsRaiseOnTheirLinesAndGoOnAsTheLineLoop)
{
    const CaughtCase cases[] = {
        // A declared longint counter and a real one, each left one step
        // past its end.
        {"Declare longint(vI)\nFor (vI;1;3)\nvAfter:=vAfter+\"x\"\nEnd for\nFor (vJ;5;1;-2)\nvAfter:=vAfter+\"y\"\n"
         "End for\nvAfter:=vAfter+Value to text(vI)+Value to text(vJ)",
         "", "xxxyyy4-1"},
        // A text against a number in the in-place condition (15) at each of
        // the three passes, on line 2 of the callee, then the text plus a
        // number (15) on line 7; each pass goes on after the Else.
        {"On error call(\"catcher\")\nvR:=loopy(\"t\")\nvAfter:=vAfter+\"e\"", "15@2;15@7;15@2;15@7;15@2;15@7;",
         "bbbe"},
        {"vR:=loopy(1)", "", "abb"},
        // A While whose condition turns to a text (55) in a For: at both
        // passes, each going on after its End while.
        {"On error call(\"catcher\")\nvW:=True\nFor ($i;1;2)\nWhile (vW)\nvW:=\"no\"\nEnd while\n"
         "vAfter:=vAfter+\"w\"\nEnd for",
         "55@4;55@4;", "ww"},
    };
    for (const CaughtCase& c : cases) {
        Harness h;
        h.DeclareMethods({"catcher", "loopy"});
        h.AddMethod("catcher",
                    "$s:=Get call stack\n<>vLog:=<>vLog+Value to text(Error)+\"@\"+Value to text($s[1].line)+\";\"");
        h.AddMethod("loopy", "For ($i;1;3)\nIf ($1<2)\nvAfter:=vAfter+\"a\"\nElse\nvAfter:=vAfter+\"b\"\nEnd if\n"
                             "$1:=$1+1\nEnd for");
        // Twice: the second run takes the programs the first one made.
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(h.Run("<>vLog:=\"\"\nvAfter:=\"\""), 0);
            EXPECT_EQ(h.Run(c.fCode), 0) << c.fCode;
            EXPECT_EQ(h.Text("<>vLog"), c.fLog) << c.fCode;
            EXPECT_EQ(h.Text("vAfter"), c.fAfter) << c.fCode;
        }
    }
}
