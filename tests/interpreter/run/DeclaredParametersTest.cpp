// Methods that declare their parameters: a declaration that names only
// parameters is carried out where the cells lie, without binding the
// command's arguments. Each case runs twice, once with that declaration
// and once with the same declaration naming a local as well (which binds
// its arguments as any command does); both must give the same result's
// kind and value. The callee is reached from a decoded call in a loop,
// from the call of a statement line, and with a line before the
// declaration that makes it run in its own frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "InterpreterHarness.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VLegacyLanguage.h"
#include "values/ChampVar.h"

using interp_test::Harness;

namespace {

// The kind and value of vR, as a text.
std::string dp_Shown(Harness& ioHarness)
{
    const int error = ioHarness.Run("vShown:=Value to text(Value type(vR))+\"/\"+Value to text(vR)");
    EXPECT_EQ(error, 0) << "showing vR";
    return error == 0 ? ioHarness.Text("vShown") : "error";
}

struct dp_Case {
    const char* fDeclaration;   // of the parameters only, "$0;$1" style
    const char* fKind;          // longint, real or boolean
    const char* fBody;
    const char* fArguments;
};

// The callee with its declaration in place, the same with a local named
// too, and the same again after a first line that runs in a frame.
void dp_AddCallees(Harness& ioHarness, const dp_Case& inCase)
{
    const std::string kind = inCase.fKind;
    ioHarness.AddMethod("fast", "Declare " + kind + "(" + inCase.fDeclaration + ")\n" + inCase.fBody);
    ioHarness.AddMethod("bound", "Declare " + kind + "(" + inCase.fDeclaration + ";$unused)\n" + inCase.fBody);
    ioHarness.AddMethod("framed", "$before:=1\nDeclare " + kind + "(" + inCase.fDeclaration + ")\n" + inCase.fBody);
}

}   // namespace

TEST(DeclaredParameters, InPlaceGivesWhatTheCommandGives)
{
    const dp_Case cases[] = {
        // A longint result of a longint parameter moved with a constant.
        {"$0;$1", "longint", "$0:=$1+1", "5"},
        {"$0;$1", "longint", "$0:=$1+1", "2.5"},
        {"$0;$1", "longint", "$0:=$1+1", "3.5"},
        {"$0;$1", "longint", "$0:=$1+1", "-2.5"},
        {"$0;$1", "longint", "$0:=$1+1", "2147483647"},
        {"$0;$1", "longint", "$0:=$1-1", "-2147483648"},
        {"$0;$1", "longint", "$0:=$1*1.5", "3"},
        {"$0;$1", "longint", "$0:=$1*1.5", "5"},
        {"$0;$1", "longint", "$0:=$1+1", "True"},
        {"$0;$1", "longint", "$0:=$1+1", "\"12\""},
        {"$0;$1", "longint", "$0:=$1+1", "!2020-01-02!"},
        {"$0;$1", "longint", "$0:=7", ""},
        // Only the parameter declared: the result takes the real it gives,
        // or the longint itself when moved as it is.
        {"$1", "longint", "$0:=$1+0.25", "7.6"},
        {"$1", "longint", "$0:=$1", "7.6"},
        {"$1", "longint", "$0:=$1", "-7.5"},
        // Only the result declared.
        {"$0", "longint", "$0:=$1*2", "1.25"},
        {"$0", "real", "$0:=$1", "4"},
        // Reals and booleans.
        {"$0;$1", "real", "$0:=$1/4", "3"},
        {"$1", "real", "$0:=$1", "True"},
        {"$1", "boolean", "$0:=$1", "1"},
        {"$1", "boolean", "$0:=$1", "0"},
        {"$0;$1", "boolean", "$0:=$1", "\"x\""},
        // A parameter that holds its declared kind already is typed all
        // the same: what it is given later is converted.
        {"$1", "longint", "$1:=$1*1.5\n$0:=$1", "Length of a text(\"abc\")"},
        {"$1", "boolean", "$1:=1\n$0:=$1", "True"},   // error 54, as for a declared local
        // A parameter the call did not pass has nothing to declare.
        {"$0;$1;$2", "longint", "$0:=$1+1", "4.5"},
        // Arguments of the declared kind already (vL a declared longint,
        // reals, booleans), the declaration in any order, with one of
        // another kind after one of the declared kind, one not passed, and
        // what the callee assigns to them later converted or refused.
        {"$0;$1", "longint", "$0:=$1+1", "vL"},
        {"$1;$0", "longint", "$0:=$1*1.5", "vL"},
        {"$0;$1;$2", "longint", "$0:=$1+$2", "vL;2.5"},
        {"$0;$1;$2", "longint", "$0:=$1+$2", "vL;True"},
        {"$0;$1;$2", "longint", "$0:=$1+Parameter count", "vL"},
        {"$0;$1;$2", "real", "$0:=$1+$2", "0.5;0.25"},
        {"$0;$1", "real", "$0:=$1", "vL"},
        {"$0;$1", "longint", "$0:=\"x\"", "vL"},
        {"$0;$1", "longint", "$1:=\"x\"\n$0:=$1", "vL"},
        {"$0;$1", "longint", "$1:=$1/4\n$0:=$1*2.5", "vL"},
        {"$0;$1", "real", "$0:=$1>0", "0.5"},
        {"$0;$1", "boolean", "$0:=Not($1)", "True"},
        {"$0;$1", "boolean", "$0:=$1\n$0:=1.5", "False"},
        // Far more arguments than the declaration names (35).
        {"$0;$1", "longint", "$0:=$1+Parameter count",
         "vL;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;32;33;34;35"},
        // Declared twice, differently: the second declaration wins.
        {"$1", "longint", "Declare real($1)\n$0:=$1/2", "5.5"},
        {"$0;$1", "real", "Declare longint($0;$1)\n$0:=$1/2", "5.5"},
        // The rest of the callee after the declaration in a frame of its own.
        {"$0;$1", "longint", "$x:=$1*2\n$0:=$x+1", "2.5"},
    };
    for (const dp_Case& c : cases) {
        SCOPED_TRACE(std::string(c.fKind) + "(" + c.fDeclaration + ") " + c.fBody + " with (" + c.fArguments + ")");
        Harness h;
        h.DeclareMethods({"fast", "bound", "framed"});
        dp_AddCallees(h, c);
        ASSERT_EQ(h.Run("Declare longint(vL)\nvL:=7"), 0);
        std::string expected;
        for (const std::string callee : {"bound", "fast", "framed"}) {
            SCOPED_TRACE(callee);
            const std::string call = *c.fArguments != 0 ? callee + "(" + c.fArguments + ")" : callee;
            // The result, or the error the call ends with.
            const auto result = [&h](const std::string& inCode) {
                const int error = h.Run(inCode);
                return error == 0 ? dp_Shown(h) : "error " + std::to_string(error);
            };
            const std::string shown = result("vR:=" + call);
            if (expected.empty())
                expected = shown;
            EXPECT_EQ(shown, expected);
            // Called at each turn of a loop (decoded calls in a run), three
            // turns so that each turn reaches it again.
            EXPECT_EQ(result("vR:=0\n$i:=0\nWhile ($i<3)\nvR:=" + call + "\n$i:=$i+1\nEnd while"), expected);
        }
    }
}

// A few of those pinned by value, so that both ways cannot drift together.
TEST(DeclaredParameters, DeclaredLongintsRoundAndWrapAsLongints)
{
    Harness h;
    h.DeclareMethods({"next", "half", "plain", "count"});
    h.AddMethod("next", "Declare longint($0;$1)\n$0:=$1+1");
    h.AddMethod("half", "Declare longint($0;$1)\n$0:=$1*0.5");
    h.AddMethod("plain", "Declare longint($1)\n$0:=$1");
    h.AddMethod("count", "Declare longint($n;$i)\n$n:=0\n$i:=1\nWhile ($i<=$1)\n$n:=next($n)\n$i:=$i+1\nEnd while\n"
                         "$0:=$n");
    const struct {
        const char* fCall;
        double fValue;
        uint8_t fKind;
    } cases[] = {
        {"next(2.5)", 3, CV_Long},   // 2.5 declared a longint is 2
        {"next(3.5)", 5, CV_Long},   // and 3.5 is 4
        {"half(5)", 2, CV_Long},     // 2.5 stored into a longint is 2
        {"half(7)", 4, CV_Long},   {"plain(7.6)", 8, CV_Long}, {"count(1000)", 1000, CV_Long},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCall);
        ASSERT_EQ(h.Run(std::string("vR:=") + c.fCall), 0);
        EXPECT_EQ(h.Real("vR"), c.fValue);
        EXPECT_EQ(h.Kind("vR"), c.fKind);
    }
}

// A declaration the debug log follows is a command call it logs, in place
// or not; and a parameter holding an object is converted by the command
// (here it cannot be: the error of the command).
TEST(DeclaredParameters, AParameterOfAnotherKindRunsTheCommand)
{
    Harness h;
    h.DeclareMethods({"next", "caller"});
    h.AddMethod("next", "Declare longint($0;$1)\n$0:=$1+1");
    h.AddMethod("caller", "$o:=New object\n$i:=0\nWhile ($i<2)\nvR:=next($o)\n$i:=$i+1\nEnd while");
    const int direct = h.Run("vR:=next(New object)");
    const int inLoop = h.Run("caller");
    EXPECT_EQ(direct, inLoop);
    Harness reference;
    reference.DeclareMethods({"next"});
    reference.AddMethod("next", "Declare longint($0;$1;$unused)\n$0:=$1+1");
    EXPECT_EQ(reference.Run("vR:=next(New object)"), direct);
}

// A method's real or longint result given to a declared variable or a
// typed parameter of another number kind is converted as any value given
// to it: reals rounded half to even into longints, longints made reals.
TEST(DeclaredParameters, ACallResultIntoADeclaredNumberIsConverted)
{
    Harness h;
    h.DeclareMethods({"realOf", "longOf", "intoParameter"});
    h.AddMethod("realOf", "$0:=$1");
    h.AddMethod("longOf", "Declare longint($0)\n$0:=$1");
    h.AddMethod("intoParameter", "Declare longint($1)\n$1:=realOf($2)\n$0:=$1");
    const struct {
        const char* fDeclaration;
        const char* fStatement;
        const char* fShown;
    } cases[] = {
        {"Declare longint($v)", "$v:=realOf(2.5)", "9/2"},
        {"Declare longint($v)", "$v:=realOf(3.5)", "9/4"},
        {"Declare longint($v)", "$v:=realOf(-2.5)", "9/-2"},
        {"Declare longint($v)", "$v:=longOf(6)", "9/6"},
        {"Declare real($v)", "$v:=longOf(7)", "1/7"},
        {"", "$v:=longOf(7)", "9/7"},
        {"", "$v:=intoParameter(0;5.5)", "9/6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fStatement);
        // Three turns, each storing into the variable as it is by then.
        ASSERT_EQ(h.Run(std::string(c.fDeclaration) + "\n$i:=0\nWhile ($i<3)\n" + c.fStatement +
                        "\n$i:=$i+1\nEnd while\nvR:=$v"),
                  0);
        EXPECT_EQ(dp_Shown(h), c.fShown);
    }
}

// A method's result assigned alone ("target:=callee($x)"), its argument a
// local of the caller: the result of each kind, into a local, a process
// variable, a parameter, an array element and an object's member; a
// callee that declares its parameter otherwise than the caller's local
// holds it; an error raised inside the callee; recursion through a local.
TEST(DeclaredParameters, ACallResultAssignedAloneFromALocal)
{
    Harness h;
    h.DeclareMethods({"next", "same", "asReal", "asLong", "fails", "fact", "into"});
    h.AddMethod("next", "Declare longint($0;$1)\n$0:=$1+1");
    h.AddMethod("same", "$0:=$1");
    h.AddMethod("asReal", "Declare real($0;$1)\n$0:=$1/2");
    h.AddMethod("asLong", "Declare longint($1)\n$0:=$1");
    h.AddMethod("fails", "$0:=$1\n$0:=$1+New object");
    h.AddMethod("fact",
                "Declare longint($0;$1;$n;$r)\nIf ($1<=1)\n$0:=1\nElse\n$n:=$1-1\n$r:=fact($n)\n$0:=$1*$r\nEnd if");
    // $1: the callee's parameter; the value the caller passes from $x.
    h.AddMethod("into", "Declare longint($1)\n$1:=next($2)\n$0:=$1");
    const struct {
        const char* fSetUp;     // gives the caller's local $x its value
        const char* fCall;      // the call, of $x
        const char* fShown;     // vR's kind and value (or the error) from a variable
        const char* fMember;    // from an object's member (numbers are reals there)
        const char* fElement;   // from an element of a real array
    } cases[] = {
        {"$x:=5", "next($x)", "9/6", "1/6", "1/6"},
        {"$x:=2.5", "next($x)", "9/3", "1/3", "1/3"},   // 2.5 declared a longint is 2
        {"Declare longint($x)\n$x:=2147483647", "next($x)", "9/-2147483648", "1/-2147483648", "1/-2147483648"},
        {"$x:=7.75", "asLong($x)", "9/8", "1/8", "1/8"},
        {"Declare longint($x)\n$x:=7", "asReal($x)", "1/3.5", "1/3.5", "1/3.5"},
        {"$x:=\"abc\"", "same($x)", "2/abc", "2/abc", "error 54"},
        {"$x:=True", "same($x)", "6/True", "6/True", "error 54"},
        {"$x:=!2020-01-02!", "same($x)", "4/1/2/20", "4/1/2/20", "error 54"},
        {"$x:=vObject", "same($x)", "{\"a\":1}", "{\"a\":1}", "error 54"},
        {"$x:=vCollection", "same($x)", "[1,2]", "[1,2]", "error 54"},
        {"$x:=Null", "same($x)", "5/", "5/", "1/0"},
        {"$x:=3", "fails($x)", "error 15", "error 15", "error 15"},
        {"$x:=\"12\"", "next($x)", "9/1", "1/1", "1/1"},
        {"$x:=vObject", "next($x)", "9/1", "1/1", "1/1"},
        {"$x:=10", "fact($x)", "9/3628800", "1/3628800", "1/3628800"},
        {"$x:=4.5", "into(0;$x)", "9/5", "1/5", "1/5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fSetUp) + " then " + c.fCall);
        const std::string setUp = std::string(c.fSetUp) + "\n";
        ASSERT_TRUE(h.SetJSON("vObject", "{\"a\":1}") && h.SetJSON("vCollection", "[1,2]") && h.SetJSON("vO", "{}"));
        const auto shown = [&h](const std::string& inCode) {
            const int error = h.Run(inCode);
            if (error != 0)
                return "error " + std::to_string(error);
            // Objects and collections by their JSON text.
            if (h.Kind("vR") == CV_Object || h.Kind("vR") == CV_Collection)
                return h.Run("vShown:=JSON Stringify(vR)") == 0 ? h.Text("vShown") : "unshown";
            return dp_Shown(h);
        };
        // Into a process variable and a local, and in a loop of three
        // turns, where the call runs from its decoded line.
        EXPECT_EQ(shown(setUp + "vR:=" + c.fCall), c.fShown);
        EXPECT_EQ(shown(setUp + "$r:=" + c.fCall + "\nvR:=$r"), c.fShown);
        EXPECT_EQ(shown(setUp + "$i:=0\nWhile ($i<3)\n$r:=" + c.fCall + "\n$i:=$i+1\nEnd while\nvR:=$r"), c.fShown);
        EXPECT_EQ(shown(setUp + "vO.r:=" + c.fCall + "\nvR:=vO.r"), c.fMember);
        EXPECT_EQ(shown(setUp + "Declare real array(aR;3)\naR{2}:=" + c.fCall + "\nvR:=aR{2}"), c.fElement);
    }
}

namespace {

// The number and kind of a variable, as a text.
std::string wc_Shown(Harness& ioHarness, const char* inName)
{
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.17g/%d", ioHarness.Real(inName), int(ioHarness.Kind(inName)));
    return shown;
}

}   // namespace

// A declared longint moved or added to with a constant ("$0:=$1+1",
// "$i:=$i+1"): whole constants are computed in integers, any other value or
// an overflow through reals. Each form is checked against the same
// operation with the constant in a variable, which takes the general
// evaluation: results, wraps at the ends of the range and rounding agree.
TEST(DeclaredParameters, WholeConstantsGiveWhatTheRealsGive)
{
    const struct {
        const char* fOperation;   // "+", "-" or "*"
        const char* fConstant;
        const char* fStart;
    } cases[] = {
        {"+", "1", "41"},          {"+", "1", "2147483647"},  {"-", "1", "-2147483648"}, {"-", "7", "0"},
        {"+", "2147483647", "1"},  {"-", "2147483647", "-2"}, {"*", "3", "-5"},          {"*", "2", "1073741824"},
        {"*", "2", "-1073741825"}, {"*", "0", "-7"},          {"*", "65536", "-32768"},  {"+", "0.5", "4"},
        {"+", "1.5", "4"},         {"-", "0.5", "3"},         {"*", "1.5", "5"},         {"+", "3000000000", "5"},
        {"-", "3000000000", "5"},  {"*", "2147483648", "1"},
    };
    for (const auto& c : cases) {
        const std::string op = c.fOperation, constant = c.fConstant, start = c.fStart;
        SCOPED_TRACE(start + " " + op + " " + constant);
        Harness h;
        h.DeclareMethods({"moved", "reference", "caller"});
        h.AddMethod("moved", "Declare longint($0;$1)\n$0:=$1" + op + constant);
        h.AddMethod("reference", "Declare longint($0;$1)\n$c:=" + constant + "\n$0:=$1" + op + "$c");
        // The call in a loop (decoded calls in a run, the callee in place).
        h.AddMethod("caller", "Declare longint($x;$r)\n$x:=" + start +
                                  "\n$k:=0\nWhile ($k<2)\n$r:=moved($x)\n$k:=$k+1\nEnd while\n$0:=$r");
        ASSERT_EQ(h.Run("vExpected:=reference(" + start + ")"), 0);
        const std::string expected = wc_Shown(h, "vExpected");
        ASSERT_EQ(h.Run("vR:=moved(" + start + ")"), 0);
        EXPECT_EQ(wc_Shown(h, "vR"), expected);
        ASSERT_EQ(h.Run("vR:=caller"), 0);
        EXPECT_EQ(wc_Shown(h, "vR"), expected);
        if (op == "*")
            continue;
        // A declared local added to where it lies, in a loop, twice: the
        // same as with the constant in a variable.
        const std::string loop = "Declare longint($v)\n$v:=" + start + "\n$k:=0\nWhile ($k<2)\n";
        ASSERT_EQ(h.Run(loop + "$v:=$v" + op + constant + "\n$k:=$k+1\nEnd while\nvR:=$v"), 0);
        const std::string inPlace = wc_Shown(h, "vR");
        ASSERT_EQ(h.Run(loop + "$c:=" + constant + "\n$v:=$v" + op + "$c\n$k:=$k+1\nEnd while\nvR:=$v"), 0);
        EXPECT_EQ(inPlace, wc_Shown(h, "vR"));
    }
}

// A call of one argument, a local of the caller, in a loop (the argument
// copied where the callee's frame holds it, the callee in place when it
// can be): what it gives is what the same call gives with its argument an
// interprocess variable, which is evaluated. Callees given fewer arguments
// than they name, asking for their count, leaving $0 alone, changing their
// parameter; and a callee replaced between two runs of the same loop.
TEST(DeclaredParameters, OneLocalArgumentGivesWhatAnEvaluatedOneGives)
{
    const struct {
        const char* fBody;
        const char* fSetUp;   // of $x, the local passed
    } cases[] = {
        {"Declare longint($1;$2)\n$0:=$1+1", "$x:=4"},
        {"Declare longint($0;$1;$2)\n$0:=$2", "$x:=4"},
        {"$0:=Parameter count", "$x:=\"a\""},
        {"$0:=Parameter count+$1", "$x:=2.5"},
        {"If (Parameter count=1)\n$0:=$1\nEnd if", "$x:=True"},
        {"$y:=1", "$x:=3"},
        {"Declare real($1)\n$1:=$1*2\n$0:=$1", "Declare longint($x)\n$x:=7"},
        {"$0:=$2", "$x:=1"},
        {"Declare longint($0;$1)\n$0:=$1-1", "$x:=\"12\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fBody) + " with " + c.fSetUp);
        Harness h;
        h.DeclareMethods({"callee"});
        h.AddMethod("callee", c.fBody);
        // Three turns; the local must come back unchanged from each.
        const auto loop = [&](const std::string& inArgument) {
            const int error = h.Run(std::string(c.fSetUp) + "\n<>vX:=$x\n$k:=0\nWhile ($k<3)\n$r:=callee(" +
                                    inArgument + ")\n$k:=$k+1\nEnd while\nvR:=$r\nvX:=$x");
            return error != 0 ? "error " + std::to_string(error) : dp_Shown(h) + " " + wc_Shown(h, "vX");
        };
        EXPECT_EQ(loop("$x"), loop("<>vX"));
    }
    // The slot of the call finds the new method once it is replaced.
    Harness h;
    h.DeclareMethods({"callee"});
    h.AddMethod("callee", "Declare longint($0;$1)\n$0:=$1+1");
    const std::string loop = "Declare longint($x)\n$x:=10\n$k:=0\nWhile ($k<3)\n$r:=callee($x)\n$k:=$k+1\nEnd while\n"
                             "vR:=$r";
    ASSERT_EQ(h.Run(loop), 0);
    EXPECT_EQ(h.Real("vR"), 11);
    h.AddMethod("callee", "Declare longint($0;$1)\n$0:=$1*3");
    ASSERT_EQ(h.Run(loop), 0);
    EXPECT_EQ(h.Real("vR"), 30);
    h.AddMethod("callee", "$0:=Value to text($1)+\"!\"");
    ASSERT_EQ(h.Run(loop), 0);
    EXPECT_EQ(dp_Shown(h), "2/10!");
}

namespace {

// The declaration command's own handler, counted, for a language that runs
// this one instead.
int sCountedDeclarations = 0;
ovak::V8ZCommandHandler sDeclarationHandler = nullptr;
void dp_CountedDeclaration(ovak::runtime8zLink* ioLink)
{
    ++sCountedDeclarations;
    sDeclarationHandler(ioLink);
}

}   // namespace

// A declaration is carried out in place only while the language runs the
// command's own handler: one that runs another runs the command at every
// call, after calls that declared in place under its earlier tables too,
// and calls go back in place once the handler is the command's again.
TEST(DeclaredParameters, AnotherHandlerOfTheLanguageRunsTheCommand)
{
    ovak::VLegacyLanguage* language = interp_test::EnglishLanguage();
    const int number = language->FindCommandByName(ovak::VString("Declare longint"));
    ASSERT_GT(number, 0);
    sDeclarationHandler = ovak::FindAddedCommandHandler(number);
    ASSERT_NE(sDeclarationHandler, nullptr);
    Harness h;   // (made first: a harness brings the command's own handler back)
    h.DeclareMethods({"next", "calls"});
    h.AddMethod("next", "Declare longint($0;$1)\n$0:=$1+1");
    h.AddMethod("calls", "Declare longint($n;$i)\n$n:=0\n$i:=1\nWhile ($i<=$1)\n$n:=next($n)\n$i:=$i+1\n"
                         "End while\n$0:=$n");
    const auto run = [&h](int inCalls) {
        EXPECT_EQ(h.Run("vR:=calls(" + std::to_string(inCalls) + ")"), 0);
        EXPECT_EQ(h.Kind("vR"), CV_Long);
        return h.Real("vR");
    };
    sCountedDeclarations = 0;
    EXPECT_EQ(run(3), 3);
    EXPECT_EQ(sCountedDeclarations, 0);
    struct Restore {
        ovak::VLegacyLanguage* fLanguage;
        int fNumber;
        ~Restore()
        {
            fLanguage->DeclareCommand(fNumber, sDeclarationHandler, 0);
            fLanguage->BuildJumpTables();
        }
    };
    {
        const Restore restore{language, number};
        language->DeclareCommand(number, &dp_CountedDeclaration, 0);
        language->BuildJumpTables();
        EXPECT_EQ(run(3), 3);
        EXPECT_EQ(sCountedDeclarations, 1 + 3);   // the locals' declaration, then each call's
    }
    EXPECT_EQ(run(4), 4);
    EXPECT_EQ(sCountedDeclarations, 1 + 3);
}
