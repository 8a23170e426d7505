// Methods run line by line: control structures, loop bounds, errors with
// their numbers, the error-catching method, project method calls.
#include <gtest/gtest.h>

#include "InterpreterHarness.h"
#include "values/ChampVar.h"

using interp_test::Harness;

TEST(StatementLoop, IfElseAndNestedCaseSkipByDepth)
{
    Harness h;
    // The Else inside the Case of must not be taken as the If's Else.
    EXPECT_EQ(h.Run("vR:=0\n"
                    "If (1=2)\n"
                    "Case of\n"
                    ": (1=1)\n"
                    "vR:=1\n"
                    "Else\n"
                    "vR:=2\n"
                    "End case\n"
                    "Else\n"
                    "vR:=3\n"
                    "End if"),
              0);
    EXPECT_EQ(h.Real("vR"), 3.0);
}

TEST(StatementLoop, CaseRunsOnlyTheFirstTrueBranch)
{
    Harness h;
    EXPECT_EQ(h.Run("vR:=\"\"\n"
                    "Case of\n"
                    ": (1=2)\n"
                    "vR:=vR+\"a\"\n"
                    ": (2=2)\n"
                    "vR:=vR+\"b\"\n"
                    ": (3=3)\n"
                    "vR:=vR+\"c\"\n"
                    "Else\n"
                    "vR:=vR+\"d\"\n"
                    "End case"),
              0);
    EXPECT_EQ(h.Text("vR"), "b");
}

TEST(StatementLoop, ForBounds)
{
    struct Case {
        const char* fHeader;
        double fCount;
        double fLast;
    } cases[] = {
        {"For (vI;1;10)", 10, 11},
        {"For (vI;1;10;3)", 4, 13},          // 1 4 7 10
        {"For (vI;5;1)", 0, 5},              // start above end: body never runs, no step added
        {"For (vI;5;1;-2)", 3, -1},          // 5 3 1
        {"For (vI;0;0.3;0.1)", 4, 0.4},      // the end bound is inclusive within 0.000001
        {"For (vI;1;2.9999995)", 3, 4},      // 1 2 3: within the tolerance above the end
        {"For (vI;2;1.0000005;-1)", 2, 0},   // 2 1: within the tolerance below the end
        {"For (vI;-1;-2;-0.5)", 3, -2.5},    // -1 -1.5 -2
        {"For (vI;1;vUnset)", 0, 1},         // an end that is no number: 0
        // A declared longint counter adds the step's longint, rounded to
        // the nearest even.
        {"Declare longint(vI)\nFor (vI;1;10;2.5)", 5, 11},   // 1 3 5 7 9
        {"Declare longint(vI)\nFor (vI;1;10;3.5)", 3, 13},   // 1 5 9
        {"Declare longint(vI)\nFor (vI;9;0;-2.5)", 5, -1},   // 9 7 5 3 1
    };
    for (const Case& c : cases) {
        Harness h;
        EXPECT_EQ(h.Run(std::string("vN:=0\n") + c.fHeader + "\nvN:=vN+1\nEnd for"), 0) << c.fHeader;
        EXPECT_EQ(h.Real("vN"), c.fCount) << c.fHeader;
        EXPECT_NEAR(h.Real("vI"), c.fLast, 1e-9) << c.fHeader;
    }
}

// Loops over declared longints give what the same loops give over reals
// while every value stays whole and in range: the counter stepped as a
// longint, remainders of negative longints by constants in groups, a
// longint target rounded from the real its line computes.
TEST(StatementLoop, DeclaredLongintLoopsGiveWhatRealLoopsGive)
{
    const char* const bodies[] = {
        "For ($i;-9;9)\n$s:=$s+(($i%7)*3)\nEnd for",
        "For ($i;9;-9;-2)\n$s:=$s+((-$i%-5)*2)-($i%3)\nEnd for",
        "For ($i;1;20;3)\n$s:=$s-(($i%4)*$i)+$i\nEnd for",
        "For ($i;-2147483648;-2147483640)\n$s:=$s+(($i%7)*3)\nEnd for",
    };
    for (const char* body : bodies) {
        double sums[2] = {}, counters[2] = {};
        for (int declared = 0; declared < 2; ++declared) {
            Harness h;
            const std::string method =
                std::string(declared != 0 ? "Declare longint($s;$i)\n" : "") + "$s:=5\n" + body + "\nvR:=$s\nvI:=$i";
            ASSERT_EQ(h.Run(method), 0) << method;
            sums[declared] = h.Real("vR");
            counters[declared] = h.Real("vI");
        }
        EXPECT_EQ(sums[1], sums[0]) << body;
        EXPECT_EQ(counters[1], counters[0]) << body;
    }
}

// A counter that holds a time counts its seconds and ends at the end
// bound; one that holds a text (given in the loop) stays a text, reads 0
// and the loop goes on until a number is given back.
TEST(StatementLoop, ForCountersOfOtherKinds)
{
    Harness h;
    EXPECT_EQ(h.Run("vN:=0\nvI:=?00:00:02?\nFor (vI;1;4)\nvN:=vN+1\nEnd for\nvK:=Value type(vI)"), 0);
    EXPECT_EQ(h.Real("vN"), 4);
    EXPECT_EQ(h.Real("vK"), 11);
    EXPECT_EQ(h.Run("vN:=0\nFor (vJ;1;3)\nvN:=vN+1\nIf (vN=1)\nvJ:=\"ab\"\nEnd if\nIf (vN=5)\nvJ:=2\nEnd if\nEnd for"),
              0);
    EXPECT_EQ(h.Real("vN"), 6);   // 1, then "ab" at passes 2 to 5, then 2 and 3
    EXPECT_EQ(h.Real("vJ"), 4);
}

// A counter of the method's own frame stays its frame's while the loop
// calls methods that count with a local of that name.
TEST(StatementLoop, ALocalCounterStaysItsFramesAcrossCallsThatCountWithTheirOwn)
{
    Harness h;
    h.DeclareMethods({"inner"});
    h.AddMethod("inner", "For ($i;1;3)\nvM:=vM+1\nEnd for");
    ASSERT_EQ(h.Run("vM:=0\nvN:=0\nFor ($i;1;4)\ninner\nvN:=vN+$i\nEnd for"), 0);
    EXPECT_EQ(h.Real("vN"), 10);
    EXPECT_EQ(h.Real("vM"), 12);
}

// A For's counter changed, removed, made again or left alone by the methods
// its loop calls, and other variables removed or resized there: each End for
// steps the counter the variable holds now.
TEST(StatementLoop, AForCounterChangedOrRemovedByACalleeIsSteppedAsItIsNow)
{
    struct Case {
        const char* fLoop;
        double fN;
        const char* fAfter;
    };
    const Case cases[] = {
        {"For (vI;1;10)\nbump\nvN:=vN+1\nEnd for", 4, "13"},
        {"For (<>vI;1;10)\nbumpShared\nvN:=vN+1\nEnd for", 4, "13"},
        {"For (vI;1;5)\nvN:=vN+1\nIf (vI=2)\nremake\nEnd if\nEnd for", 3, "6"},
        {"For (vI;1;4)\nresize\nvN:=vN+vI\nEnd for", 10, "5"},
        {"For ($i;1;4)\nresize\nremoveOther\nvN:=vN+$i\nEnd for\nvI:=$i", 10, "5"},
        {"For (vI;5;1;-1)\nremoveOther\nbumpDown\nvN:=vN+1\nEnd for", 2, "-1"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.DeclareMethods({"bump", "bumpDown", "bumpShared", "remake", "resize", "removeOther"});
        h.AddMethod("bump", "vI:=vI+2");
        h.AddMethod("bumpDown", "vI:=vI-2");
        h.AddMethod("bumpShared", "<>vI:=<>vI+2");
        h.AddMethod("remake", "Clear variable(vI)\nvOther:=1\nvI:=4");
        h.AddMethod("resize", "Declare longint array(aBig;vI*100)\naBig{1}:=vI\nvOther:=vI");
        h.AddMethod("removeOther", "vOther:=1\nClear variable(vOther)");
        ASSERT_EQ(h.Run(std::string("vN:=0\n") + c.fLoop + "\nvAfter:=Value to text(vI)+Value to text(<>vI)"), 0)
            << c.fLoop;
        EXPECT_EQ(h.Real("vN"), c.fN) << c.fLoop;
        EXPECT_EQ(h.Text("vAfter"), c.fAfter) << c.fLoop;
    }
}

TEST(StatementLoop, WhileAndRepeat)
{
    Harness h;
    EXPECT_EQ(h.Run("vI:=0\nWhile (vI<5)\nvI:=vI+1\nEnd while\n"
                    "vJ:=0\nRepeat\nvJ:=vJ+2\nUntil (vJ>=7)"),
              0);
    EXPECT_EQ(h.Real("vI"), 5.0);
    EXPECT_EQ(h.Real("vJ"), 8.0);
}

TEST(Expressions, OperatorWhereAnOperandBelongsIsError50)
{
    Harness h;
    EXPECT_EQ(h.Run("vR:=1-+2"), 50);
}

TEST(StatementLoop, ConditionErrors)
{
    Harness h;
    // "If" with no value behaves as false; "While" on a text raises 55.
    EXPECT_EQ(h.Run("If (vUnset)\nvR:=1\nElse\nvR:=2\nEnd if"), 0);
    EXPECT_EQ(h.Real("vR"), 2.0);
    EXPECT_EQ(h.Run("While (\"x\")\nEnd while"), 55);
    EXPECT_EQ(h.Run("vA:=1\nvA:=vA+\"x\"\nvB:=1"), 15);   // the method stops at the failed line
    EXPECT_EQ(h.Kind("vB"), 255);
    EXPECT_EQ(h.Run("For (vI;1;3)\nvI:=vI"), 322);        // For without End for
    EXPECT_EQ(h.Run("For (vI{1};1;3)\nEnd for"), 45);
}

// A condition whose read fails (an element past its array): an If or a
// case keeps the read's error, a While or an Until gives no Boolean and
// reports the error of a condition instead; the error method, when set,
// sees one error and the statement leaves its loop or takes its false way.
TEST(StatementLoop, AConditionWhoseReadFails)
{
    const char* const arrays = "Declare real array(vA;2)\nvA{1}:=1\nvN:=0\n";
    struct Case {
        const char* fCode;
        int fError;
        double fCount;
    } cases[] = {
        {"While (vA{3}>0)\nvN:=vN+1\nEnd while", 55, 0},
        {"Repeat\nvN:=vN+1\nUntil (vA{3}>0)", 55, 1},
        {"If (vA{3}>0)\nvN:=1\nElse\nvN:=2\nEnd if", 53, 2},
        {"Case of\n: (vA{3}>0)\nvN:=1\nElse\nvN:=2\nEnd case", 53, 2},
    };
    for (const Case& c : cases) {
        Harness h;
        EXPECT_EQ(h.Run(std::string(arrays) + c.fCode), c.fError) << c.fCode;
        Harness caught;
        caught.AddMethod("onErr", "<>vLog:=<>vLog+Value to text(Error)+\";\"");
        caught.Context().SetOnErrorMethod(ovak::VString("onErr"));
        EXPECT_EQ(caught.Run(std::string("<>vLog:=\"\"\n") + arrays + c.fCode + "\nvN:=vN+10"), 0) << c.fCode;
        EXPECT_EQ(caught.Text("<>vLog"), std::to_string(c.fError) + ";") << c.fCode;
        EXPECT_EQ(caught.Real("vN"), c.fCount + 10) << c.fCode;
    }
}

TEST(StatementLoop, ErrorMethodCatchesAndExecutionGoesOn)
{
    Harness h;
    h.AddMethod("onErr", "<>caught:=<>caught+1");
    h.Context().SetOnErrorMethod(ovak::VString("onErr"));
    EXPECT_EQ(h.Run("<>caught:=0\nvA:=1+\"x\"\nvB:=2"), 0);
    EXPECT_EQ(h.Real("<>caught"), 1.0);
    EXPECT_EQ(h.Real("vB"), 2.0);
}

TEST(ProjectMethods, ParametersResultsAndRecursion)
{
    Harness h;
    h.DeclareMethods({"fact", "twice"});
    h.AddMethod("twice", "$0:=$1*2");
    h.AddMethod("fact", "If ($1<=1)\n$0:=1\nElse\n$0:=$1*fact($1-1)\nEnd if");
    EXPECT_EQ(h.Run("vA:=twice(21)\nvF:=fact(10)\n$loc:=5\nvL:=twice($loc)"), 0);
    EXPECT_EQ(h.Real("vA"), 42.0);
    EXPECT_EQ(h.Real("vF"), 3628800.0);
    EXPECT_EQ(h.Real("vL"), 10.0);
}

TEST(ProjectMethods, LocalsBelongToTheirFrame)
{
    Harness h;
    h.AddMethod("setLocal", "$x:=99\n$0:=$x");
    EXPECT_EQ(h.Run("$x:=1\nvR:=setLocal\nvX:=$x"), 0);
    EXPECT_EQ(h.Real("vR"), 99.0);
    EXPECT_EQ(h.Real("vX"), 1.0);
}

// Each frame finds its own locals again after its calls, whether it had
// a table of them before the call or makes its first one after it, and at
// depths past those whose emptied tables are kept for the next calls.
TEST(ProjectMethods, LocalsAreTheFramesOwnAfterCallsAtAnyDepth)
{
    Harness h;
    h.DeclareMethods({"deep", "late"});
    h.AddMethod("deep", "$x:=$1\nIf ($1<40)\n$y:=deep($1+1)\nElse\n$y:=0\nEnd if\n$0:=$y+$x");
    h.AddMethod("late", "If ($1<40)\n$y:=late($1+1)\nElse\n$y:=0\nEnd if\n$x:=$1\n$0:=$y+$x");
    for (const char* method : {"deep", "late"}) {
        SCOPED_TRACE(method);
        ASSERT_EQ(h.Run(std::string("vR:=") + method + "(1)\n$z:=2\nvR:=vR+$z"), 0);
        EXPECT_EQ(h.Real("vR"), 822.0);   // 1 + ... + 40, and 2
    }
}

TEST(ProjectMethods, RunawayRecursionEndsWithTheStackError)
{
    Harness h;
    h.AddMethod("forever", "forever");
    EXPECT_EQ(h.Run("forever"), -9996);
}

TEST(ProjectMethods, UnknownMethodAndUnknownCommand)
{
    Harness h;
    h.DeclareMethods({"ghost"});   // tokenizes as a method, never registered
    EXPECT_EQ(h.Run("ghost"), -10508);
    EXPECT_EQ(h.Context().GetErrorLog().back(), -10508);
}

TEST(StatementLoop, ALineTooLongForOneStoredLineIsASyntaxErrorNeverRunCut)
{
    struct Case {
        std::string fLine;
        bool fFits;
    };
    std::string sum = "vN:=0";
    for (int i = 0; i < 3000; ++i)
        sum += "+1";
    std::string shortSum = "vN:=0";
    for (int i = 0; i < 1000; ++i)
        shortSum += "+1";
    const Case cases[] = {
        {sum, false},
        {"vN:=\"" + std::string(40000, 'x') + "\"", false},
        {"vN:=\"" + std::string(10 * 1024 * 1024, 'y') + "\"", false},
        {shortSum, true},
        {"vN:=\"" + std::string(20000, 'w') + "\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLine.substr(0, 8) + "... of " + std::to_string(c.fLine.size()));
        Harness h;
        // The line after the long one must not run either: the method stops there.
        const int error = h.Run("vN:=-1\n" + c.fLine + "\nvAfter:=1");
        if (c.fFits) {
            EXPECT_EQ(error, 0);
            if (c.fLine == shortSum)
                EXPECT_EQ(h.Real("vN"), 1000.0);
            else
                EXPECT_EQ(h.Text("vN"), std::string(20000, 'w'));
        } else {
            EXPECT_EQ(error, 48);
            EXPECT_EQ(h.Real("vN"), -1.0);
        }
    }
}

TEST(Assignments, ANumberGivenToAnArraySelectsItsElement)
{
    Harness h;
    auto current = [&] {
        const champvar_template<256>* cell = h.Cell("aL");
        return cell != nullptr && IsArrayKind(cell->fKind) ? GetArrayCurrentIndex(*cell) : -1;
    };
    // The array stays an array with its elements; only its current element
    // changes.
    ASSERT_EQ(h.Run("Declare longint array(aL;5)\naL{2}:=20\naL:=3\nvN:=aL{2}"), 0);
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(h.Real("vN"), 20.0);
    ASSERT_EQ(h.Run("Declare longint array(aL;5)\naL:=2.6"), 0);
    EXPECT_EQ(current(), 3);
    ASSERT_EQ(h.Run("Declare longint array(aL;5)\nvI:=4\naL:=vI"), 0);
    EXPECT_EQ(current(), 4);
    // A text is refused and leaves the array as it was.
    EXPECT_EQ(h.Run("Declare longint array(aL;5)\naL:=1\naL:=\"x\""), 54);
    EXPECT_EQ(current(), 1);
}

TEST(Assignments, AnArrayWithoutIndexReadsAsItsCurrentElementNumber)
{
    // In an expression, as an index of its own elements, as a command's
    // argument and given to another variable: the number of the current
    // element, as a real (0 when none is selected).
    struct Case {
        const char* fCode;
        const char* fVariable;
        double fReal;
        const char* fText;
    };
    const Case cases[] = {
        {"Declare text array(aT;3)\naT:=2\nvR:=aT", "vR", 2, nullptr},
        {"Declare text array(aT;3)\nvR:=aT+1", "vR", 1, nullptr},
        {"Declare text array(aT;3)\naT{2}:=\"green\"\naT:=2\nvS:=aT{aT}", "vS", 0, "green"},
        {"Declare longint array(aL;4)\naL:=3\nvS:=Value to text(aL+0)", "vS", 0, "3"},
        {"Declare longint array(aL;4)\naL:=4\nvI:=aL\nvR:=vI*2", "vR", 8, nullptr},
        {"Declare longint array(aL;4)\naL:=4\nvR:=-aL", "vR", -4, nullptr},
        {"Declare longint array(aL;4)\naL:=4\nvR:=Array length(aL)*10+aL", "vR", 44, nullptr},
    };
    for (const Case& c : cases) {
        Harness h;
        ASSERT_EQ(h.Run(c.fCode), 0) << c.fCode;
        if (c.fText != nullptr)
            EXPECT_EQ(h.Text(c.fVariable), c.fText) << c.fCode;
        else
            EXPECT_EQ(h.Real(c.fVariable), c.fReal) << c.fCode;
    }
}

// A parameter cell typed by a declaration converts what it is given, as a
// declared local does (2.7 into a longint is 3, halves to even); one left
// untyped takes the value as it is. Each form of statement that writes a
// parameter is there: a plain assignment, one of numbers, a parameter
// moved to another and a method's result.
TEST(Assignments, ATypedParameterConvertsWhatItIsGivenAsADeclaredLocalDoes)
{
    Harness h;
    h.DeclareMethods({"typed", "untyped", "half", "moved", "scaled", "given", "realOf", "cleared", "local", "texted"});
    const char* show = "\n$0:=Value to text(Value type($1))+\"/\"+Value to text($1)";
    h.AddMethod("typed", std::string("Declare longint($1)\n$1:=2.7") + show);
    h.AddMethod("untyped", std::string("$1:=2.7") + show);
    h.AddMethod("half", std::string("Declare longint($1)\n$1:=$1/2") + show);
    h.AddMethod("moved", std::string("Declare longint($1)\n$1:=$2") + show);
    h.AddMethod("scaled", std::string("Declare longint($1)\n$1:=$2*1.5") + show);
    h.AddMethod("realOf", "$0:=$1");
    h.AddMethod("given", std::string("Declare longint($1)\n$1:=realOf(3.5)") + show);
    h.AddMethod("cleared", std::string("Declare longint($1)\n$1:=vNothing") + show);
    h.AddMethod("local", "Declare longint($x)\n$x:=2.7\n$0:=Value to text(Value type($x))+\"/\"+Value to text($x)");
    h.AddMethod("texted", "Declare text($1)\n$1:=5\n$0:=$1");
    const struct {
        const char* fCall;
        const char* fResult;
    } cases[] = {
        {"typed(1)", "9/3"},    {"local", "9/3"},    {"untyped(1)", "1/2.7"},
        {"half(5)", "9/2"},     {"half(7)", "9/4"},  {"moved(1;2.5)", "9/2"},
        {"scaled(1;3)", "9/4"}, {"given(1)", "9/4"}, {"cleared(8)", "9/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCall);
        ASSERT_EQ(h.Run(std::string("vR:=\"\"\nvR:=") + c.fCall), 0);
        EXPECT_EQ(h.Text("vR"), c.fResult);
    }
    // A value the declared kind cannot take is the same error as for a
    // declared local.
    EXPECT_EQ(h.Run("vR:=texted(\"a\")"), 54);
    EXPECT_EQ(h.Run("Declare text($t)\n$t:=5"), 54);
}

TEST(StatementLoop, AFailedLineIsNotedWithTheInnermostMethodLineAndStatement)
{
    Harness h;
    h.AddMethod("inner", "$a:=1\nvX:=1+\"x\"");
    const int32_t err = h.Run("vA:=1\ninner\nvB:=2");
    ASSERT_NE(err, 0);
    // The caller's line failed on the callee's error: the callee's place
    // stays the one noted.
    const auto& site = h.Context().GetErrorSite();
    EXPECT_EQ(site.fError, err);
    EXPECT_EQ(site.fMethod.ToStdString(), "inner");
    EXPECT_EQ(site.fLine, 2);
    EXPECT_EQ(site.fStatement.ToStdString(), "vX:=1+\"x\"");
    // The errors the line raised carry the same place.
    ASSERT_FALSE(h.Context().GetLastErrors().empty());
    ovak::VString method, statement;
    EXPECT_TRUE(h.Context().GetLastErrors().back()->GetString("method", method));
    EXPECT_TRUE(h.Context().GetLastErrors().back()->GetString("statement", statement));
    EXPECT_EQ(method.ToStdString(), "inner");
    EXPECT_EQ(statement.ToStdString(), "vX:=1+\"x\"");
    // The report names it, with the number.
    ovak::VRefPtr<ovak::VErrorBase> report = ovak::AdoptRef(h.Context().NewErrorReport(err, ovak::VString("caller")));
    EXPECT_EQ(report->GetMessage().ToStdString().rfind(
                  "Error " + std::to_string(err) + " in the method \"inner\" at line 2: vX:=1+\"x\"", 0),
              0u)
        << report->GetMessage().ToStdString();
}

TEST(StatementLoop, AVariableAloneOnItsLineIsNoStatement)
{
    // A misspelt command reads as a process variable: a target without
    // ":=", error 37, instead of a line that silently does nothing.
    for (const char* line : {"Frobnicate", "vA", "$loc", "Validate transaction"}) {
        Harness h;
        EXPECT_EQ(h.Run(std::string("vA:=1\n") + line + "\nvA:=2"), 37) << line;
        EXPECT_EQ(h.Real("vA"), 1.0) << line;
        EXPECT_EQ(h.Context().GetErrorSite().fLine, 2) << line;
    }
    // Read within an expression or assigned, a variable is no error.
    Harness h;
    EXPECT_EQ(h.Run("vA:=1\nvB:=vA\nvA"), 37);
    EXPECT_EQ(h.Context().GetErrorSite().fLine, 3);
}
