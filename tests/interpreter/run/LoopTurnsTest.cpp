// The turns of While and Repeat loops that the line loop takes in place: a
// condition of numbers tested at the End while, a constant added to a
// variable where it lies, a condition of one command call called straight.
// Their results and errors are those of the lines run in full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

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
        // The counter moved on just before the End while: a process
        // variable, and a condition of texts that the While line tests.
        {"vI:=0\nWhile (vI<3)\nvI:=vI+1\nEnd while\nvR:=vI", 0, "1/3"},
        {"vT:=\"\"\n$i:=0\nWhile (vT#\"aaa\")\nvT:=vT+\"a\"\n$i:=$i+1\nEnd while\nvR:=$i", 0, "1/3"},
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

// An End for or End while right after the body's last line (a line of
// numbers, a counter's step, a call) goes as the same loop with an empty If
// before its end: the same turns, results and errors, a callee moving the
// counter past the end or making a While's a text included.
TEST(LoopTurns, ALoopsEndRightAfterItsLastLineGoesAsWithALineBetween)
{
    const struct {
        const char* fBefore;   // the loop's line and its body
        const char* fEnd;
    } cases[] = {
        {"For ($i;1;4)\nvR:=vR+$i", "End for"},
        {"Declare longint($k)\nFor ($k;1;3)\nvR:=vR+$k*2", "End for"},
        {"For ($i;1;3)\nvR:=vR+1\n$i:=$i+1", "End for"},
        {"For (vI;1;10)\nvR:=vR+1\nmoveOn", "End for"},
        {"For ($i;1;3)\nvR:=vR+1\nvX:=1+\"a\"", "End for"},
        {"$i:=0\nWhile ($i<5)\n$i:=$i+1\nvR:=vR+$i", "End while"},
        {"vI:=0\nWhile (vI<10)\nvR:=vR+1\nvI:=vI+1\nspoil", "End while"},
        {"vI:=0\nWhile (vI<10)\nvR:=vR+1\nvI:=vI+1\nmoveOn", "End while"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fBefore);
        std::string shown[2];
        int errors[2] = {};
        for (int between = 0; between < 2; ++between) {
            Harness h;
            h.DeclareMethods({"moveOn", "spoil"});
            h.AddMethod("moveOn", "If (vR=4)\nvI:=100\nEnd if");
            h.AddMethod("spoil", "If (vR=2)\nvI:=\"x\"\nEnd if");
            errors[between] = h.Run(std::string("vR:=0\n") + c.fBefore + "\n" +
                                    (between != 0 ? "If (False)\nEnd if\n" : "") + c.fEnd + "\nvR:=vR+1000");
            shown[between] = lt_Shown(h, "vR");
        }
        EXPECT_EQ(errors[0], errors[1]);
        EXPECT_EQ(shown[0], shown[1]);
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

// Conditions of While, Repeat and If lines that are one command call alone
// ("While (step down(vN))"): the call is made straight from the line, from
// its own site. The turns, results, errors and the line of an error are
// those of the same condition computed as an expression ("(call=True)").

namespace {

Harness* sConditionRunner = nullptr;

// Takes one from the variable passed by reference: true while it was still
// above zero.
void cc_StepDown(ovak::runtime8zLink* inLink)
{
    const double n = ovak::GetRealParam(inLink, 1);
    ovak::SetRealParam(inLink, 1, n - 1);
    ovak::returnBool(inLink, n > 0);
}

// True for a number above zero; raises an error (a bad index) at zero.
void cc_FailAtZero(ovak::runtime8zLink* inLink)
{
    const int32_t n = ovak::GetLongParam(inLink, 1);
    if (n == 0)
        ovak::RaiseLanguageError(ovak::kLangErr_IndexOutOfRange);
    ovak::returnBool(inLink, n != 0);
}

// Raises an error at zero, and answers true all the same.
void cc_TrueWithError(ovak::runtime8zLink* inLink)
{
    if (ovak::GetLongParam(inLink, 1) == 0)
        ovak::RaiseLanguageError(ovak::kLangErr_IndexOutOfRange);
    ovak::returnBool(inLink, true);
}

// Answers a number, not a boolean.
void cc_Number(ovak::runtime8zLink* inLink) { ovak::returnReal(inLink, 1); }

// Adds one to the variable passed by reference: true once it reached 3.
void cc_StepUp(ovak::runtime8zLink* inLink)
{
    const double n = ovak::GetRealParam(inLink, 1) + 1;
    ovak::SetRealParam(inLink, 1, n);
    ovak::returnBool(inLink, n >= 3);
}

// Steps the variable down as cc_StepDown does, after running the method
// "inner" (whose loop tests a call of its own) while the variable is even.
void cc_Nested(ovak::runtime8zLink* inLink)
{
    const double n = ovak::GetRealParam(inLink, 1);
    if (n > 0 && int(n) % 2 == 0) {
        champvar_template<256> result;
        result.fKind = CV_Undefined;
        (void)sConditionRunner->Context().ExecuteProjectMethod(ovak::VString("inner"), 0, &result);
    }
    ovak::SetRealParam(inLink, 1, n - 1);
    ovak::returnBool(inLink, n > 0);
}

void cc_DeclareProbes()
{
    static const bool sDone = [] {
        // Command numbers past the shipped table and past the other tests'.
        const struct {
            int fNumber;
            const char* fPrototype;
            ovak::V8ZCommandHandler fHandler;
        } probes[] = {
            {1951, "B <== cond step down : 1 : V", &cc_StepDown},
            {1952, "B <== cond fail at zero : 1 : L", &cc_FailAtZero},
            {1953, "B <== cond true with error : 1 : L", &cc_TrueWithError},
            {1954, "R <== cond number : 1", &cc_Number},
            {1955, "B <== cond nested : 1 : V", &cc_Nested},
            {1956, "B <== cond step up : 1 : V", &cc_StepUp},
        };
        for (const auto& p : probes)
            interp_test::EnglishLanguage()->DeclarePrivateCommand(p.fNumber, ovak::VString(p.fPrototype), p.fHandler,
                                                                  0);
        interp_test::EnglishLanguage()->BuildJumpTables();
        return true;
    }();
    (void)sDone;
}

struct cc_Outcome {
    int fError = 0;
    int32_t fLine = 0;           // the line the error was noted at
    double fTurns = 0;           // vT after the run
    double fN = 0;               // vN after the run
    std::vector<int32_t> fLog;   // the errors that reached the context
};

cc_Outcome cc_Run(const std::string& inCode)
{
    Harness h;
    sConditionRunner = &h;
    h.AddMethod("inner", "vM:=3\nWhile (cond step down(vM))\nvInner:=vInner+1\nEnd while");
    cc_Outcome o;
    o.fError = h.Run("vInner:=0\nvM:=0\n" + inCode);
    o.fLine = h.Context().GetErrorSite().fLine;
    o.fTurns = h.Real("vT");
    o.fN = h.Real("vN");
    o.fLog = h.Context().GetErrorLog();
    sConditionRunner = nullptr;
    return o;
}

std::string cc_Replace(std::string inText, const std::string& inWhat, const std::string& inWith)
{
    for (size_t at = inText.find(inWhat); at != std::string::npos; at = inText.find(inWhat, at + inWith.size()))
        inText.replace(at, inWhat.size(), inWith);
    return inText;
}

}   // namespace

// Each loop with its condition as a call alone, then as "(call=True)",
// which the evaluator computes: the same outcome, and the one expected.
// (Each run starts with two lines of its own: the loops start at line 5.)
TEST(ConditionCalls, ALoopOnACommandCallGoesAsTheSameConditionComputedInFull)
{
    cc_DeclareProbes();
    constexpr int kNoBoolean = ovak::kLangErr_BadKindForCondition;
    const std::vector<int32_t> kFailed{ovak::kLangErr_IndexOutOfRange, ovak::kLangErr_BadKindForCondition};
    const struct {
        const char* fCode;   // the condition's call written as "{call}"
        cc_Outcome fExpected;
    } cases[] = {
        // The command changes the variable it reads: three turns, then the
        // loop ends with the variable at -1.
        {"vN:=3\nvT:=0\nWhile ({cond step down(vN)})\nvT:=vT+1\nEnd while", {0, 0, 3, -1}},
        {"vN:=0\nvT:=0\nWhile ({cond step down(vN)})\nvT:=vT+1\nEnd while", {0, 0, 0, -1}},
        {"vN:=0\nvT:=0\nRepeat\nvT:=vT+1\nUntil ({cond step up(vN)})", {0, 0, 3, 3}},
        {"vN:=1\nvT:=0\nIf ({cond step down(vN)})\nvT:=1\nEnd if", {0, 0, 1, 0}},
        // The body changes it too.
        {"vN:=9\nvT:=0\nWhile ({cond step down(vN)})\nvT:=vT+1\nvN:=vN-2\nEnd while", {0, 0, 3, -1}},
        // A command that fails in the condition stops the loop there, at the
        // condition's line: its error, then the condition's own (it has no
        // value), are raised.
        {"vN:=3\nvT:=0\nWhile ({cond fail at zero(vN)})\nvT:=vT+1\nvN:=vN-1\nEnd while\nvT:=-1",
         {kNoBoolean, 5, 3, 0, kFailed}},
        {"vN:=1\nvT:=0\nRepeat\nvT:=vT+1\nvN:=vN-1\nUntil ({cond fail at zero(vN)})\nvT:=-1",
         {kNoBoolean, 8, 1, 0, kFailed}},
        // An error with true: the loop stops on the error all the same.
        {"vN:=2\nvT:=0\nWhile ({cond true with error(vN)})\nvT:=vT+1\nvN:=vN-1\nEnd while\nvT:=-1",
         {kNoBoolean, 5, 2, 0, kFailed}},
        // The command runs a method whose own loop tests a call, at the
        // even turns (three turns of the inner loop each time).
        {"vN:=4\nvT:=0\nWhile ({cond nested(vN)})\nvT:=vT+vInner\nEnd while", {0, 0, 18, -1}},
    };
    for (const auto& c : cases) {
        const std::string alone = cc_Replace(cc_Replace(c.fCode, "{", "("), "}", ")");
        const std::string full = cc_Replace(cc_Replace(c.fCode, "{", "(("), "}", ")=True)");
        SCOPED_TRACE(alone);
        const cc_Outcome a = cc_Run(alone);
        const cc_Outcome f = cc_Run(full);
        EXPECT_EQ(a.fError, c.fExpected.fError);
        EXPECT_EQ(a.fLine, c.fExpected.fLine);
        EXPECT_EQ(a.fTurns, c.fExpected.fTurns);
        EXPECT_EQ(a.fN, c.fExpected.fN);
        EXPECT_EQ(a.fLog, c.fExpected.fLog);
        EXPECT_EQ(f.fError, a.fError) << full;
        EXPECT_EQ(f.fLine, a.fLine) << full;
        EXPECT_EQ(f.fTurns, a.fTurns) << full;
        EXPECT_EQ(f.fN, a.fN) << full;
        EXPECT_EQ(f.fLog, a.fLog) << full;
    }
}

// A condition whose call answers no boolean, reads a variable that turned
// to a text, or is refused (too few arguments): an error at the While line
// (line 5), after the turns before it.
TEST(ConditionCalls, ACallThatIsNoBooleanOrIsRefusedStopsAtTheWhileLine)
{
    cc_DeclareProbes();
    const struct {
        const char* fCode;
        int fError;   // 0: any error
        double fTurns;
    } cases[] = {
        {"vN:=0\nvT:=0\nWhile (cond number)\nvT:=vT+1\nEnd while", ovak::kLangErr_BadKindForCondition, 0},
        {"vN:=1\nvT:=0\nWhile (cond step down(vN))\nvT:=vT+1\nvN:=\"x\"\nEnd while", 0, 1},
        {"vN:=0\nvT:=0\nWhile (cond step down)\nvT:=vT+1\nEnd while", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCode);
        const cc_Outcome o = cc_Run(c.fCode);
        EXPECT_NE(o.fError, 0);
        if (c.fError != 0) {
            EXPECT_EQ(o.fError, c.fError);
        }
        EXPECT_EQ(o.fLine, 5);
        EXPECT_EQ(o.fTurns, c.fTurns);
    }
}

namespace {

// What the context notices between runs, besides that no run is under way.
uint32_t lt_Notices(Harness& ioHarness)
{
    return ioHarness.Context().Notices() & ~VDBLanguageContext_interpreted::kNoticeNoRun;
}

}   // namespace

// A loop of calls computed before their frames ("acc", its If and moves on
// its parameter) meets an error or an abort that another line of the loop
// raises: a command's error in a method it calls stops the method, an error
// the error method takes lets the calls go on to the loop's end, and an
// abort stops the loop until it is cancelled. Once the cause is gone the
// context notices nothing any more, and the calls run in place again.
// (Checked on the notice word itself: a bit left behind would only slow
// every call down.)
TEST(LoopTurns, AnErrorOrAnAbortRaisedAmongCallsInPlaceStopsTheLoopUntilItsCauseIsGone)
{
    cc_DeclareProbes();
    const struct {
        const char* fRaise;   // the method the loop calls at its fourth turn
        bool fCaught;         // with the error method installed
        int fError;           // the run's error
        double fCalls;        // the calls of acc made
    } cases[] = {
        {"vOK:=cond fail at zero(0)", false, ovak::kLangErr_IndexOutOfRange, 4},
        {"vOK:=cond fail at zero(0)", true, 0, 10},
        {"Abort code", false, ovak::kLangErr_Aborted, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fRaise);
        Harness h;
        h.DeclareMethods({"acc", "raise"});
        h.AddMethod("acc", "If ($1<0)\n$0:=$1\nElse\n$0:=$1+1\nEnd if");
        h.AddMethod("raise", std::string(c.fRaise) + "\nvAfterRaise:=True");
        h.AddMethod("onErr", "<>vCaught:=<>vCaught+1");
        if (c.fCaught)
            h.Context().SetOnErrorMethod(ovak::VString("onErr"));
        const std::string loop = "vX:=0\nFor ($i;1;10)\nvX:=acc(vX)\nIf ($i=4)\nraise\nEnd if\nEnd for\nvDone:=True";
        EXPECT_EQ(h.Run("<>vCaught:=0\nvAfterRaise:=False\nvDone:=False\n" + loop), c.fError);
        EXPECT_EQ(h.Real("vX"), c.fCalls);
        EXPECT_EQ(h.Bool("vDone"), c.fError == 0);
        EXPECT_EQ(h.Real("<>vCaught"), c.fCaught ? 1 : 0);
        if (c.fError == ovak::kLangErr_Aborted) {
            EXPECT_EQ(h.Run("vY:=acc(1)"), ovak::kLangErr_Aborted);
            h.Context().CancelAbort();
        }
        // The error a run ended on stays noticed until the next run starts.
        EXPECT_EQ(lt_Notices(h), h.Context().GetError() != 0 ? VDBLanguageContext_interpreted::kNoticeError : 0u);
        EXPECT_EQ(h.Run(loop), c.fCaught ? 0 : c.fError);
        h.Context().CancelAbort();
        // Without the raising turn the loop of calls runs to its end.
        ASSERT_EQ(h.Run("vX:=0\nFor ($i;1;10)\nvX:=acc(vX)\nEnd for"), 0);
        EXPECT_EQ(h.Real("vX"), 10);
        EXPECT_EQ(lt_Notices(h), 0u);
    }
}
