// Command calls: the prototype walk binds the arguments after a command
// token (kinds, conversions, variables by reference, operator parameters)
// and refuses wrong counts and kinds with their numbered errors; project
// method calls skip the call when an argument fails. Variables read in
// place must stay untouched by the expression that reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"

using interp_test::Harness;

namespace {

// What the probe commands received: one kind per slot (a reference slot
// reads as "ref").
std::vector<std::string> sSeen;
int sCalls = 0;

void ct_Record(ovak::runtime8zLink* inLink)
{
    ++sCalls;
    sSeen.clear();
    for (int i = 0; i < inLink->fParameterCount; ++i) {
        const champvar_template<256>* c = inLink->fParameters[i];
        sSeen.push_back(c->fSpare == ovak::kParamMode_Reference ? "ref" : std::to_string(int(c->fKind)));
    }
}

// Writes 42 into its first parameter (a variable by reference).
void ct_Write(ovak::runtime8zLink* inLink)
{
    ct_Record(inLink);
    ovak::SetLongParam(inLink, 1, 42);
}

struct ProbeCommand {
    int fNumber;
    const char* fPrototype;
    ovak::V8ZCommandHandler fHandler;
};

// Command numbers past the shipped table, declared once on the shared definition.
const ProbeCommand kProbes[] = {
    {1901, "probe none : 1", &ct_Record},
    {1902, "probe two : 1 : L ; L", &ct_Record},
    {1903, "probe text : 1 : a", &ct_Record},
    {1904, "probe var : 1 : V", &ct_Write},
    {1905, "probe real : 1 : R", &ct_Record},
    {1906, "probe optional : 1 : L ; L'", &ct_Record},
    {1907, "probe anything : 1 : e", &ct_Record},
    {1908, "probe repeated : 1 : E ; { E }", &ct_Record},
    {1909, "probe group : 1 : { E }", &ct_Record},
    {1910, "probe pairs : 1 : { a ; E }", &ct_Record},
};

void ct_DeclareProbes()
{
    static bool sDone = [] {
        for (const ProbeCommand& p : kProbes)
            interp_test::EnglishLanguage()->DeclarePrivateCommand(p.fNumber, ovak::VString(p.fPrototype), p.fHandler,
                                                                  0);
        interp_test::EnglishLanguage()->BuildJumpTables();
        return true;
    }();
    (void)sDone;
}

struct CallCase {
    const char* fCode;
    int fError;
    int fCalls;
    std::vector<std::string> fSeen;
};

void ct_RunCases(const std::vector<CallCase>& inCases)
{
    ct_DeclareProbes();
    for (const CallCase& c : inCases) {
        Harness h;
        sSeen.clear();
        sCalls = 0;
        EXPECT_EQ(h.Run(c.fCode), c.fError) << c.fCode;
        EXPECT_EQ(sCalls, c.fCalls) << c.fCode;
        if (c.fCalls != 0) {
            EXPECT_EQ(sSeen, c.fSeen) << c.fCode;
        }
    }
}

}  // namespace

TEST(CommandCalls, BindsArgumentsByTheirPrototype)
{
    ct_RunCases({
        {"probe none", 0, 1, {}},
        {"probe none()", 0, 1, {}},
        {"probe two(1;2)", 0, 1, {"1", "1"}},   // numbers in method lines are reals
        {"probe two((1+2);2)", 0, 1, {"1", "1"}},
        {"probe real(3)", 0, 1, {"1"}},
        {"probe text(\"ab\"+\"c\")", 0, 1, {"33"}},
        {"probe optional(1)", 0, 1, {"1"}},
        {"probe optional(1;2)", 0, 1, {"1", "1"}},
        {"probe anything(\"x\")", 0, 1, {"33"}},
        {"probe anything(vUnset)", 0, 1, {"5"}},
        {"probe var(vX)", 0, 1, {"ref"}},
        // A repeated group takes any number of arguments, none included.
        {"probe repeated(\"a\")", 0, 1, {"33"}},
        {"probe repeated(\"a\";1;\"c\")", 0, 1, {"33", "1", "33"}},
        {"probe group(\"a\")", 0, 1, {"33"}},
        {"probe group(\"a\";\"b\")", 0, 1, {"33", "33"}},
        {"probe pairs(\"k\";1;\"l\";2)", 0, 1, {"33", "1", "33", "1"}},
        {"probe pairs()", 0, 1, {}},
        // No parentheses at all is an empty list, which a repeated group takes.
        {"probe group", 0, 1, {}},
        {"probe pairs", 0, 1, {}},
        {"probe optional", 1, 0, {}},   // a mandatory first argument still needs "("
    });
}

TEST(CommandCalls, FunctionWithoutParenthesesInAnExpression)
{
    Harness h;
    ASSERT_EQ(h.Run("vA:=New json array\nvB:=New json array()"), 0);
    EXPECT_EQ(h.Kind("vA"), h.Kind("vB"));
    EXPECT_EQ(h.Kind("vA"), CV_Collection);
}

TEST(CommandCalls, WrongCountOrKindGivesItsErrorAndNoCall)
{
    ct_RunCases({
        {"probe none(1)", 58, 0, {}},        // no parameter expected
        {"probe two", 1, 0, {}},             // "(" expected
        {"probe two(1)", 24, 0, {}},         // a mandatory parameter missing
        {"probe two(1;2;3)", 58, 0, {}},     // one too many
        {"probe text(12)", 59, 0, {}},       // a number where a text goes
        {"probe two(\"a\";2)", 59, 0, {}},
        {"probe var(1+2)", 59, 0, {}},       // an expression where a variable goes
        {"probe var(vA+1)", 59, 0, {}},
        {"probe text(1+\"x\")", 15, 0, {}},  // the argument's own error comes first
        {"probe pairs(\"k\";1;\"l\")", 24, 0, {}},  // a group left incomplete
    });
}

TEST(CommandCalls, VariableParameterIsWrittenThrough)
{
    ct_DeclareProbes();
    Harness h;
    ASSERT_EQ(h.Run("vX:=0\nprobe var(vX)\nvY:=vX+1"), 0);
    EXPECT_DOUBLE_EQ(h.Real("vX"), 42);
    EXPECT_DOUBLE_EQ(h.Real("vY"), 43);
}

TEST(ProjectMethodCalls, FailingTrailingArgumentSkipsTheCall)
{
    Harness h;
    h.DeclareMethods({"mark"});
    h.AddMethod("mark", "<>called:=<>called+1");
    EXPECT_EQ(h.Run("<>called:=0\nmark(1;2)"), 0);
    EXPECT_DOUBLE_EQ(h.Real("<>called"), 1);
    EXPECT_NE(h.Run("mark(1;1+\"x\")"), 0);
    EXPECT_DOUBLE_EQ(h.Real("<>called"), 1);
}

TEST(VariableReads, ReadingInPlaceLeavesTheVariableIntact)
{
    Harness h;
    ASSERT_EQ(h.Run("vA:=5\nvB:=-vA\nvC:=vA+vA*vA\nvT:=\"ab\"\nvU:=vT+vT\nvT:=vT+\"c\"\nvD:=--vA"), 0);
    EXPECT_DOUBLE_EQ(h.Real("vA"), 5);
    EXPECT_DOUBLE_EQ(h.Real("vB"), -5);
    EXPECT_DOUBLE_EQ(h.Real("vC"), 50);
    EXPECT_DOUBLE_EQ(h.Real("vD"), 5);
    EXPECT_EQ(h.Text("vU"), "abab");
    EXPECT_EQ(h.Text("vT"), "abc");
}

TEST(VariableReads, LookupsStayPerScopeAndCaseInsensitive)
{
    // The same line run in frames of different depth finds each frame's locals.
    Harness h;
    h.DeclareMethods({"depth"});
    h.AddMethod("depth", "$n:=$1\nIf ($n>0)\n$r:=depth($n-1)\n$0:=$r+$n\nElse\n$0:=0\nEnd if");
    ASSERT_EQ(h.Run("vR:=depth(4)\nvMixed:=1\nvmixed:=vMIXED+1"), 0);
    EXPECT_DOUBLE_EQ(h.Real("vR"), 10);
    EXPECT_DOUBLE_EQ(h.Real("vMixed"), 2);
}

TEST(CommandCalls, AssertionsOffSkipTheirArguments)
{
    Harness h;
    h.DeclareMethods({"mark"});
    h.AddMethod("mark", "<>called:=<>called+1\n$0:=True");
    h.Context().SetAssertionsEnabled(false);
    EXPECT_EQ(h.Run("<>called:=0\nCheck assertion(mark)\nvAfter:=1"), 0);
    EXPECT_DOUBLE_EQ(h.Real("<>called"), 0);
    EXPECT_DOUBLE_EQ(h.Real("vAfter"), 1);
    h.Context().SetAssertionsEnabled(true);
    (void)h.Run("Check assertion(mark)");
    EXPECT_DOUBLE_EQ(h.Real("<>called"), 1);
}

// A method called from the host with a longint parameter cell reads it as a
// number and as text; the same method called from a line gets the same.
TEST(ProjectMethodCalls, LongintParameterFromTheHostReadsAsNumberAndText)
{
    Harness h;
    h.AddMethod("show", "vT:=Value to text($1)\nvN:=$1+1");
    champvar_template<256> cells[2];
    std::memset(cells, 0, sizeof cells);
    cells[0].fKind = CV_Undefined;
    cells[1].fKind = CV_Long;
    cv_Set(cells[1], kCVOffPayload, int32_t(7));
    EXPECT_EQ(h.Context().ExecuteProjectMethod(ovak::VString("show"), 1, cells), 0);
    EXPECT_EQ(h.Text("vT"), "7");
    EXPECT_DOUBLE_EQ(h.Real("vN"), 8);
    DisposeCV(&cells[0]);
    DisposeCV(&cells[1]);
    EXPECT_EQ(h.Run("Declare longint(vL)\nvL:=5\nshow(vL)"), 0);
    EXPECT_EQ(h.Text("vT"), "5");
}

// Two operands side by side are refused with "operator expected" and the
// line assigns nothing. A name that is no command or method reads as a
// variable, so "Foo($1)" used to give the value of "$1" (and a later
// "text+Foo($1)" failed with a kind mismatch far from the real fault).
TEST(VariableReads, OperandsSideBySideAreRefused)
{
    const char* kLines[] = {"vF:=Foo(5)", "vF:=vA(2)", "vF:=(2)(3)", "vF:=1+vA(4)", "vF:=$1(2)"};
    for (const char* line : kLines) {
        Harness h;
        ASSERT_EQ(h.Run("vF:=-1\nvA:=3"), 0);
        EXPECT_EQ(h.Run(line), 50) << line;
        EXPECT_DOUBLE_EQ(h.Real("vF"), -1) << line;
    }
    Harness h;
    h.AddMethod("wrap", "$0:=Foo($1)+\">\"");
    EXPECT_EQ(h.Run("vS:=wrap(\"a\")"), 50);
}

// A method looked up once for repeated calls runs as ExecuteProjectMethod
// runs it: replaced or edited in place between two calls, the next call
// runs the new code; a name no method has gives the same error, and so
// does the name when the method comes back.
TEST(ProjectMethodCalls, AMethodResolvedOnceRunsItsNewCodeAfterAChange)
{
    Harness h;
    h.AddMethod("step", "$0:=$1+1\n$0:=$0*10");
    using Resolved = VDBLanguageContext_interpreted::ResolvedMethod;
    auto call = [&](Resolved& ioMethod, double inValue, double& outResult) {
        champvar_template<256> cells[2];
        std::memset(cells, 0, sizeof cells);
        cells[0].fKind = CV_Undefined;
        cells[1].fKind = CV_Real;
        cv_Set(cells[1], kCVOffPayload, inValue);
        const int32_t err = h.Context().ExecuteResolvedMethod(ioMethod, 1, cells);
        outResult = cells[0].fKind == CV_Real ? cv_Get<double>(cells[0], kCVOffPayload) : -1;
        DisposeCV(&cells[0]);
        DisposeCV(&cells[1]);
        return err;
    };
    Resolved step(ovak::VString("step"));
    double r = 0;
    ASSERT_EQ(call(step, 1, r), 0);
    EXPECT_EQ(r, 20);
    ASSERT_EQ(call(step, 2, r), 0);
    EXPECT_EQ(r, 30);
    // Edited in place: its second line deleted.
    ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("step")), false);
    ASSERT_TRUE(tokens);
    ASSERT_TRUE(tokens->DeleteLine(2));
    ASSERT_EQ(call(step, 2, r), 0);
    EXPECT_EQ(r, 3);
    // Replaced.
    h.AddMethod("step", "$0:=$1*100");
    ASSERT_EQ(call(step, 2, r), 0);
    EXPECT_EQ(r, 200);
    // No such method: the error of a call by name.
    Resolved missing(ovak::VString("noSuchStep"));
    champvar_template<256> none[1];
    std::memset(none, 0, sizeof none);
    none[0].fKind = CV_Undefined;
    const int32_t byName = h.Context().ExecuteProjectMethod(ovak::VString("noSuchStep"), 0, none);
    h.Context().SetError(0);
    EXPECT_NE(byName, 0);
    EXPECT_EQ(h.Context().ExecuteResolvedMethod(missing, 0, none), byName);
    h.Context().SetError(0);
    h.AddMethod("noSuchStep", "$0:=$1-1");
    ASSERT_EQ(call(missing, 5, r), 0);
    EXPECT_EQ(r, 4);
}

// ${expr} names the parameter whose number the expression gives, read,
// assigned and followed as a pointer; a number outside the call names none
// (an assignment to it is the error of a parameter outside the call), an
// index that is no number is error 7, a number expected.
TEST(ProjectMethodCalls, ParametersByAnExpressionAreReadAndAssigned)
{
    struct Case {
        const char* fStatement;
        int fError;
        const char* fShown;
    };
    Harness h;
    h.DeclareMethods({"nth", "setnth", "through"});
    h.AddMethod("nth", "$0:=${$1+1}");
    h.AddMethod("setnth", "${$1}:=\"set\"\n$0:=$2+$3");
    h.AddMethod("through", "${1}->:=7");
    for (const Case& c : {
             Case{"vS:=Value to text(nth(2;\"a\";\"b\"))", 0, "b"},
             Case{"vS:=Value to text(nth(0))", 0, "0"},
             Case{"vS:=Value to text(Value type(nth(5;1)))", 0, "5"},
             Case{"vS:=setnth(3;\"x\";\"y\")", 0, "xset"},
             Case{"vS:=setnth(4;\"x\";\"y\")", 45, ""},
             Case{"vN:=0\nthrough(->vN)\nvS:=Value to text(vN)", 0, "7"},
             Case{"vS:=setnth(\"a\")", 7, ""},
         }) {
        SCOPED_TRACE(c.fStatement);
        h.Run("vS:=\"\"");
        EXPECT_EQ(h.Run(c.fStatement), c.fError);
        EXPECT_EQ(h.Text("vS"), c.fShown);
    }
}
