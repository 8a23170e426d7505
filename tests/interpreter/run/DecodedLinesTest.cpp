// Lines that a method runs from their decoded form give what the evaluator
// gives for the same tokens: the same value and kind, the same error number.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "InterpreterHarness.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/detail/VLineCode.h"
#include "interpreter/run/VMethodForm.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "platform/core/VRefPtr.h"

using interp_test::Harness;

namespace {

struct Outcome {
    int fError = 0;
    uint8_t fKind = 0;
    double fNumber = 0;
    std::string fText;
};

Outcome dl_Read(Harness& ioHarness, int inError)
{
    Outcome o;
    o.fError = inError;
    o.fKind = ioHarness.Kind("vR");
    if (o.fKind == CV_Real || o.fKind == CV_Long || o.fKind == CV_Bool)
        o.fNumber = o.fKind == CV_Bool ? double(ioHarness.Bool("vR")) : ioHarness.Real("vR");
    o.fText = ioHarness.Text("vR");
    return o;
}

// The variables every snippet starts from, and its methods.
constexpr const char* kSetUp =
    "vA:=7\nvB:=2\nvT:=\"text\"\nDeclare longint array(aL;3)\naL{1}:=5\naL{2}:=6\naL{3}:=8\n"
    "Declare real array(aN;2)\nvO:=Object new(\"a\";3;\"t\";\"x\";\"b\";Object new(\"c\";4))\n"
    "vC:=New json array()\nvC.push(1)\nvR:=-1";

// Each snippet as method m, run twice so that the second run uses what the
// first one decoded (and bound), gives what the same tokens give through
// the evaluator, line by line: the same error, kind and value of vR.
void dl_ExpectAsEvaluated(const std::vector<const char*>& inSnippets)
{
    for (const char* snippet : inSnippets) {
        Harness h;
        h.DeclareMethods({"inc", "mk", "setR", "echo", "late", "tick", "fibo", "m"});
        h.AddMethod("inc", "$0:=$1+1");
        // Counts its calls in vK.
        h.AddMethod("tick", "vK:=vK+1\n$0:=$1");
        h.AddMethod("fibo", "If ($1<2)\n$0:=$1\nElse\n$0:=fibo($1-1)+fibo($1-2)\nEnd if");
        h.AddMethod("echo", "$0:=$1");
        // $0 set, then a kind error in the callee.
        h.AddMethod("late", "$0:=$1\n$0:=$0+\"x\"");
        h.AddMethod("mk", "$0:=Object new(\"a\";$1;\"b\";Object new(\"c\";4))");
        h.AddMethod("setR", "$1.r:=$1.a*2\n$0:=$1.r+$1.b.c");
        h.AddMethod("m", snippet);
        ASSERT_EQ(h.Run(kSetUp), 0);
        (void)h.Run("m");
        ASSERT_EQ(h.Run(kSetUp), 0);
        const Outcome decoded = dl_Read(h, h.Run("m"));
        ASSERT_EQ(h.Run(kSetUp), 0);
        ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("m")), false);
        ASSERT_TRUE(tokens);
        int evaluatedError = 0;
        for (int line = 1; line <= tokens->GetCount() && evaluatedError == 0; ++line) {
            h.Context().SetError(0);
            champvar_template<256> value;
            value.fKind = CV_Undefined;
            evaluatedError = h.Context().ExecuteFormula(tokens->GetLine(line), &value);
            DisposeCV(&value);
        }
        const Outcome evaluated = dl_Read(h, evaluatedError);
        EXPECT_EQ(decoded.fError, evaluated.fError) << snippet;
        EXPECT_EQ(decoded.fKind, evaluated.fKind) << snippet;
        EXPECT_EQ(decoded.fNumber, evaluated.fNumber) << snippet;
        EXPECT_EQ(decoded.fText, evaluated.fText) << snippet;
    }
}

}  // namespace

TEST(DecodedLines, AssignmentsGiveWhatTheEvaluatorGives)
{
    // Statements of one or more lines; the last one assigns vR.
    const char* snippets[] = {
        "vR:=2+3*4",             // left to right: 20
        "vR:=-vA*2",             // the sign belongs to the operand
        "vR:=1--vA",             // a second "-" negates
        "vR:=1+*2",              // "*" where an operand belongs is ignored
        "vR:=(vA+1)*(vB-0.5)/4",
        "vR:=vA\\2+(vA%3)",
        "vR:=vUnset+1",          // an undefined variable
        "vR:=vUnset",
        "vR:=vT+1",              // a text and a number: error 15
        "vR:=vA/0",
        "vR:=(1<2)&(vA>=2)",
        "vR:=inc(vA)+inc(-vA)",  // project method calls
        "vR:=inc(inc(vA))*2",
        "vR:=inc",               // a call without its parameter
        "vR:=inc(vA;vT)",
        "vR:=inc(vT+1)",         // a failed argument skips the call
        "vR:=$1+1",              // a parameter the code did not receive
        "vR:=vA 2",              // two operands side by side: error 50
        "vR:=vA+",
        // Array elements read and written.
        "vR:=aL{2}+aL{vA-5}*-aL{1}",
        "vR:=aL{9}",             // out of range: 53
        "vR:=vA{1}",             // not an array: 52
        "vR:=aL{vT}",            // an index that is no number: 7
        "vR:=aL{1-2}",           // index -1: the whole array
        "aL{2}:=vA*3\nvR:=aL{2}",
        "aL{vB}:=2.6\nvR:=aL{2}+aL{3}",
        "aL{9}:=1\nvR:=1",
        "vA{1}:=2\nvR:=1",
        "aL{2}:=\"x\"\nvR:=aL{2}",
        "aL{vT}:=1\nvR:=1",
        "aN{1}:=4\naN{2}:=aN{1}*aN{1}\nvR:=aN{2}",   // an array the line makes
        // Members read by name.
        "vR:=vO.a+vO.b.c*2",
        "vR:=-vO.a-vO.b.c",
        "vR:=vO.t",              // a text member
        "vR:=vO.missing",        // undefined
        "vR:=vO.missing.x",      // a member of undefined is undefined
        "vR:=vO.missing+1",
        "vR:=vA.x",              // a member of a number
        "vR:=vT.x",
        "vR:=aL{1}.x",
        "vR:=vC.length+1",       // a collection's length
        "vR:=vC.x",
        "vR:=(vO).b.c",
        "vR:=mk.b.c+mk(3).a",    // members of a method's result
        "vR:=inc(vO.a)",
        "vR:=vO.b",              // an object
        "vR:=vO.t+1",            // error 15 after a member
        // Members assigned.
        "vO.a:=vO.a+5\nvR:=vO.a",
        "vO.b.c:=vO.t\nvR:=vO.b.c",
        "vO.n:=vA\nvR:=vO.n*2",
        "vO.n.x:=1\nvR:=1",     // an undefined container: -10716
        "vO.a.x:=1\nvR:=1",     // a number as container
        "vA.x:=1\nvR:=1",
        "vUnset.x:=1\nvR:=1",
        "vC.x:=1\nvR:=1",       // a collection by name
        "vO.a:=vT+1\nvR:=vO.a", // the value fails: the member is kept
        "vO.a:=inc(vO.a)\nvR:=vO.a",
        "vR:=setR(vO)+vO.r",     // a parameter's member assigned and read
        "$1.x:=2\nvR:=1",       // a parameter the code did not receive
        // Text constants.
        "vR:=\"ab\"+vT+\"\"",
        "vR:=\"\"",
        "vR:=(vT=\"TEXT\")&(\"b\">\"a\")",
        "vR:=\"a\"+1",           // error 15
        "vR:=\"a\"*2",
        "vR:=-\"a\"",
        "vR:=\"\u00e9t\u00e9\"+vO.t",
        "vR:=\"abc\"[[2]]",      // a character reference
        "vO.t:=\"new\"+vO.t\nvR:=vO.t",
        "vR:=inc(\"x\")",
    };
    // Numbers computed apart from the cells: longints, mixed kinds,
    // comparisons and what falls back to the full run.
    const char* numberSnippets[] = {
        "Declare longint(vL)\nvL:=2147483647\nvR:=vL+vL",   // wraps
        "Declare longint(vL)\nvL:=7\nvR:=vL/2+vL\\2+vL%3",
        "Declare longint(vL)\nvL:=-7\nvR:=vL^2-vL%0",
        "Declare longint(vL)\nvL:=3\nvR:=(vL<3.0000001)&(vL#3)",
        "Declare longint(vL)\nvL:=3\nvR:=vL*vA>=21",
        "vR:=vA=7.0000001",   // the tolerance
        "vR:=-(vA-10)*((vB))",
        "vR:=((vA<8)=(vB>1))",   // a comparison's result operated on
        "vR:=(vA>1)+1",
        "vR:=vT<1",   // a text in a line of numbers
        "vR:=vUnset<1",
        "vR:=vA\\0+vA%0",
        "vT:=vA*2\nvR:=vT",   // a number over a text
        // Groups inside groups, negated, in the middle of a line and as deep
        // as the flat form goes and deeper.
        "vR:=vA-(vB-(vA-(vB*3)))*2",                                                           // nested groups
        "vR:=-(vA%(vB+1))+-(-vB)",                                                             // negated groups
        "Declare longint(vL)\nvL:=5\nvR:=vL*(vL-(2*(vL+1)))",                                  // longints in groups
        "vR:=((((((((((((((((vA+1)))))))))))))))))",                                           // groups alone
        "vR:=1+(2+(3+(4+(5+(6+(7+(8+(9+(10+(11+(12+(13+(14+(15+(16+(17+vA)))))))))))))))))",   // deeper
        "vR:=(vA+(vB<1))*2",                               // a comparison inside a group operated on
        "vR:=(vA>(vB+(vA*2)))",                            // a condition
        "Declare longint(vL)\nvL:=6\nvR:=(vL/(vL-6))+1",   // two longints divided by zero
        // A declared longint's remainder by a constant in a group, its
        // value taken as it is: at the ends of the range, negated, by
        // negative divisors, into a longint that wraps.
        "Declare longint(vL)\nvL:=-2147483648\nvR:=1+(vL%7)+(-vL%7)+(vL%-1)+(vL%2147483647)+(-vL%-2147483648)",
        "Declare longint(vL)\nvL:=2147483647\nvR:=1+((vL%10)*3)-(-vL%-9)",
        "Declare longint($s;$i)\n$s:=2147483646\n$i:=-23\n$s:=$s+(($i%7)*3)+(-$i%5)\nvR:=$s",
        // Reals alone: modulo of rounded operands, division by zero, signs,
        // a comparison last, and targets whose declared kind differs.
        "vR:=vA%2.5+(-vA%-3)+(vA%0.4)",
        // Remainders by constants at the ends of the longint range, of
        // negative dividends and of reals rounded first.
        "vX:=-2147483648\nvR:=(vX%7)+(vX%-1)+(vX%-2147483648)+(vX%2147483647)+(vX%1)",
        "vX:=2147483647\nvR:=(vX%7)+(vX%-7)+(vX%2)+(vX%65536)+(vX%-2147483648)",
        "vX:=-23.5\nvR:=(vX%7)*1000+(vX%-7)*10+(vX%2.5)",
        "vX:=3000000000000\nvR:=(vX%7)+(-vX%1000)",
        "vX:=-1000003\nvR:=(vX%3)+(vX%10)*10+(vX%-13)*100+(vX%1000)*1000+(-vX%65537)*10000000",
        "vR:=-vA/0",
        "vR:=vA-vB*vA/vB%4",
        "vR:=-(vA)+(-(vB*2))",
        "vR:=(vA*2)=14.0000001",
        "vR:=vA+vB#9",
        "Declare longint(vL)\nvL:=5\nvL:=vA/2\nvR:=vL",   // a real into a longint
        "Declare real(vX)\nvX:=3\nvX:=vX>2\nvR:=vX",      // a boolean into a real
        "vR:=vT\nvR:=vA*2",                               // a number over a text
        // Process, local and interprocess variables side by side: each read
        // from its own table.
        "$x:=vA*2\n<>vG:=$x+vA\nvR:=<>vG-$x+(-vA)*vB",
        "$x:=vT\nvR:=vA+$x",
        "<>vG:=vT\nvR:=vA-<>vG",
        "$x:=1\nvR:=vA%$x+vUnset",
        // A target that the line's first step reads: negated, holding a
        // longint or a text, missing, given a comparison's boolean, in each
        // table, and read again later in the line.
        "vR:=vA\nvR:=-vR+(vR%4)*vR",
        "vR:=vA\nvR:=vR>3",
        "Declare longint(vR)\nvR:=5\nvR:=vR/2",
        "vR:=\"x\"\nvR:=vR+1",
        "vR:=vUnset\nvR:=vR+1",
        "$r:=vB\n$r:=$r*vA-$r\nvR:=$r",
        "<>vG:=vA\n<>vG:=<>vG%3+<>vG\nvR:=<>vG",
        "$u:=$u+1\nvR:=$u",
        // The same of other kinds, through a pointer, declared real, going
        // to infinity, or failing after the target's step.
        "vR:=!2020-01-02!\nvR:=vR+1",
        "vR:=?01:00:00?\nvR:=vR+1",
        "vR:=True\nvR:=vR+1",
        "vR:=->vA\nvR:=vR+1",
        "vR:=vO\nvR:=vR*2",
        "vR:=3\nvP:=->vR\nvP->:=vP->+1",
        "Declare real(vR)\nvR:=2\nvR:=vR*3.5-vR",
        "vR:=1e308\nvR:=vR*10-vR",
        "vR:=3\nvR:=vR+vA/0",
        "vR:=3\nvR:=vR+vT",
        "vR:=-7\nvR:=vR%3+(vR%-3)*10",
        "vR:=-7.5\nvR:=vR%2",
        "vR:=vA\nvR:=vR+inc(vR)",
    };
    // Array elements among numbers: read there from Longint and Real arrays
    // by one index, the others (and every failure) through the full run.
    const char* elementSnippets[] = {
        "vR:=aL{2}+aL{vB+1}*2",
        "Declare longint(vL)\nvL:=3\nvR:=aL{vL}-aL{1}",
        "vR:=aN{1}+aL{1}/4",
        "vR:=-aL{3}*(aL{vB}-1)",
        "vR:=(aL{1}<aL{2})",
        "vR:=aL{1.5}+1",
        "vR:=aL{2.5}+1",
        "vR:=aL{0}+1",
        "vR:=aL{4}+1",
        "vR:=aL{-2}+1",
        "vR:=aL{1-2}+1",
        "vR:=vA{1}+1",
        "vR:=aL{vT}+1",
        "vR:=aL{vUnset}+1",
        "vR:=vUnset{1}+1",
        "Declare text array(aT;1)\nvR:=aT{1}+1",
        "Declare integer array(aI;2)\naI{1}:=4\nvR:=aI{1}*2",
        "Declare longint array(aM;2;2)\naM{1}{2}:=3\nvR:=aM{1}{2}+1",
        "aL{vB}:=aL{1}+aL{vB}\nvR:=aL{2}",
        // By an index of one variable alone: computed on reals with the
        // longint element combined as its real, pushed only with longints.
        "vR:=1.5+aL{vB}",
        "vR:=aL{vB}+1.5",
        "vR:=aL{vB}*aL{vB}",
        "vR:=0.5-aL{vB}*-aL{vB}",
        "vR:=2*-aL{vB}",
        "vR:=10.5%aL{vB}",
        "vR:=aL{vB}%4",
        "vR:=aL{vB}>5.5",
        "vR:=(1+aL{vB})=7",
        "vR:=0.5+(aL{vB}/4)",
        "vS:=0.5\nvI:=3\nvS:=vS+aL{vI}\nvR:=vS",
        "Declare longint(vL)\nvL:=2\nvR:=0.5+aL{vL}",
        "$i:=3\nvR:=0.5+aL{$i}",
        "Declare longint array($a;2)\n$a{1}:=4\n$a{2}:=9\nvI:=2\nvR:=0.5+$a{vI}",
        "aN{1}:=2.5\nvI:=1\nvR:=aN{vI}*2+aN{vI}",
        "aL{1}:=2147483647\nvI:=1\nvR:=aL{vI}+aL{vI}",
        "aL{1}:=-2147483648\nvI:=1\nvR:=0.5+-aL{vI}",
        "vI:=0\nvR:=1+aL{vI}",
        "vI:=1.5\nvR:=1+aL{vI}",
        "vI:=-1\nvR:=1+aL{vI}",
        "vR:=1+aL{vA}",   // past the end
        "vR:=1+aL{vT}",
        "vR:=1+aL{vUnset}",
        "vR:=1+vA{vB}",
        "vR:=1+vUnset{vB}",
        "Declare text array(aT;2)\nvI:=1\nvR:=1+aT{vI}",
        "Declare integer array(aI;2)\naI{1}:=4\nvI:=1\nvR:=1+aI{vI}",
        "vI:=1\nvR:=1+aL{vI}/0",
    };
    // Calls alone under "+", "-" and "*": results of every kind at each
    // place, failing calls, the calls that still run after a result that is
    // no real, and targets of each kind.
    const char* callSnippets[] = {
        "vR:=inc(1)-inc(2)*inc(3)",
        "vR:=inc(vA)+inc(-0.5)+inc(vB)-inc(0)",
        "vR:=inc(1e308)*inc(1e308)-inc(1)",   // to infinity
        "vR:=echo(aL{1})+inc(1)",             // a longint first
        "vR:=inc(1)+echo(aL{1})*echo(aL{2})",
        "vR:=echo(vT)+echo(vT)",   // texts
        "vR:=inc(1)+echo(vT)",     // error 15 after a real
        "vR:=echo(vT)+inc(1)",
        "vR:=mk(1)+inc(1)",   // an object
        "vR:=inc(1)*mk(1)",
        "vR:=echo(!2020-01-02!)+inc(1)",   // a date
        "vR:=echo(True)+inc(1)",
        "vR:=inc(1)+echo(True)",
        "vR:=late(1)+inc(2)",   // a failing call first
        "vR:=inc(1)+late(2)+inc(3)",
        "vR:=inc(1)+inc(vT)",                                      // a failing argument
        "vR:=inc(1)+inc",                                          // a parameter missing
        "vK:=0\nvR:=echo(vUnset)*tick(1)+tick(2)\nvR:=vR+vK*10",   // undefined first: the next call starts
        "vK:=0\nvR:=tick(1)+echo(vUnset)+tick(2)\nvR:=vR+vK*10",
        "vK:=0\nvR:=tick(1)+echo(aL{1})-tick(2)\nvR:=vR+vK*10",
        "vR:=-inc(1)+inc(2)",   // a sign: through the steps
        "vR:=inc(1)/inc(-1)",
        "vR:=fibo(vA)",
        "vR:=fibo(2.5)+fibo(-1)",
        "vR:=fibo(vT)",
        "Declare longint(vL)\nvL:=6\nvR:=fibo(vL)",
        "$x:=inc(1)+inc(2)\nvR:=$x",
        "$1:=inc(1)+inc(2)\nvR:=1",                            // a parameter the code did not receive
        "Declare longint(vL)\nvL:=inc(1)*inc(0.25)\nvR:=vL",   // a typed target
        "vT:=inc(1)+inc(2)\nvR:=vT",                           // a text replaced
        "Declare text(vS)\nvS:=inc(1)+inc(2)\nvR:=vS",
        "aL{1}:=inc(1)+inc(2)\nvR:=aL{1}",   // an element
        "vO.a:=inc(1)+inc(2)\nvR:=vO.a",
    };
    std::vector<const char*> all(std::begin(snippets), std::end(snippets));
    all.insert(all.end(), std::begin(numberSnippets), std::end(numberSnippets));
    all.insert(all.end(), std::begin(elementSnippets), std::end(elementSnippets));
    all.insert(all.end(), std::begin(callSnippets), std::end(callSnippets));
    dl_ExpectAsEvaluated(all);
}

TEST(DecodedLines, AFirstRemainderByAConstantGivesWhatTheEvaluatorGives)
{
    // A line that starts with an operand's remainder by a constant, alone
    // or in parentheses, runs it as one step: signs on the operand and the
    // group, a zero divisor, negative operands and divisors, values past the
    // longint range, reals with fractions, operands of other kinds, and the
    // remainder followed by more steps, compared, inside an index, an
    // argument and a group, or the target itself.
    dl_ExpectAsEvaluated({
        "vR:=vA%3",
        "vR:=-vA%3",
        "vR:=(vA%3)+1",
        "vR:=-(vA%3)+1",
        "vR:=-(-vA%-3)*2",
        "vR:=((vA%3))+1",
        "vR:=-((vA%3))+1",
        "vR:=(-(vA%3))-1",
        "vR:=(vA%3+1)*2",
        "vR:=(vA%3)-1",
        "vR:=(vA%3)-1.5+vB",
        "vR:=(-vA%3)-0.5",
        "vR:=(vA%3-1)*2",
        "vR:=((vA%3)+1)*2",
        "vR:=-((vA%3)+1)",
        "vR:=(vA%3)+-1",
        "vR:=(vA%3)+1>2",
        "vR:=(vA%3)*(vB%3)-(vA%4)",
        "vR:=vA%0",
        "vR:=(vA%0)+1",
        "vR:=vA%-3+0.5",
        "vR:=(vA%3)=1",
        "vR:=(vA%3)>vB",
        "vX:=-7\nvR:=(vX%3)+(vX%-3)*10",
        "vX:=-2147483648\nvR:=(vX%-1)+1",
        "vX:=-2147483648\nvR:=-vX%7",
        "vX:=2147483647\nvR:=(vX%-2147483648)+1",
        "vX:=3000000000000\nvR:=(vX%7)+1",
        "vX:=-3000000000000\nvR:=vX%1000",
        "vX:=-23.5\nvR:=(vX%7)+0.25",
        "vX:=2.5\nvR:=(vX%2)*10",
        "vX:=1.5\nvR:=vX%2.5",
        "vR:=(vT%3)+1",
        "vR:=(vUnset%3)+1",
        "vR:=(vO%2)+1",
        "Declare longint(vL)\nvL:=-7\nvR:=(vL%3)+1",
        "Declare longint(vL)\nvL:=-7\nvR:=vL%3",
        "Declare longint(vL)\nvL:=17\nvL:=(vL%5)+1\nvR:=vL",
        "Declare longint(vL)\nvL:=17\nvL:=vL%5\nvR:=vL",
        "vR:=9\nvR:=(vR%4)+1",
        "vR:=9\nvR:=-(vR%4)*vR",
        "vR:=\"x\"\nvR:=(vR%4)+1",
        "<>vG:=11\nvR:=(<>vG%4)+1",
        "$x:=11\nvR:=($x%4)+1",
        "vR:=aL{(vA%3)+1}",
        "vR:=aL{vA%3}",
        "vR:=vC[vA%1]",
        "vR:=inc((vA%3)+1)",
        "vR:=String((vA%50)+1)",
        "vR:=vA+((vB%3)+1)",
    });
}

TEST(DecodedLines, GroupsOfAnOperandAndAConstantGiveWhatTheEvaluatorGives)
{
    // A group of one variable and a constant after a line's first operand
    // is computed as one step: each operation, signs on the operand and on
    // the group, the group's result pushed, compared or operated on, in each
    // table, operands of other kinds, remainders at the edges, and the
    // first operand a group or the target itself.
    dl_ExpectAsEvaluated({
        "vR:=vA+(vB%3)",
        "vR:=vA*(vB+0.5)-(vA-1)/(vB*2)",
        "vR:=vA+(vB/0)",
        "vR:=vA-(-vB%3)+-(vB*2)--(-vB-1)",
        "vR:=vA+((vB%3))*2",
        "vR:=vA+(1+(vB%3))",
        "vR:=vA*((vB+1)*2)-(((vA-1)))",
        "vR:=(vA%4)+(vB%4)",
        "vR:=vA>(vB*3)",
        "vR:=vA=(vB+5)",
        "vR:=vA+(vB>1)",
        "vR:=vA%(vB+1)",
        "$x:=3\nvR:=vA+($x%2)*($x-0.5)",
        "<>vG:=5\nvR:=vA*(<>vG-1)+(<>vG%3)",
        // One name in each table.
        "$vA:=100\n<>vA:=1000\nvR:=$vA+(vA*2)-<>vA+($vA%7)+(<>vA%7)",
        "$vA:=100\n<>vA:=1000\nvR:=vA\nvR:=vR+($vA%7)-(<>vA%9)",
        "$vA:=100\n<>vA:=1000\n$vA:=$vA-(vA%3)+<>vA\nvR:=$vA",
        "vR:=vA+(vT%3)",
        "vR:=vA+(vUnset*2)",
        "vR:=vA+(vO%2)",
        "Declare longint(vL)\nvL:=7\nvR:=vA+(vL%3)",
        "vR:=vA+(aL{1}%3)",
        "vX:=-2147483648\nvR:=1+(vX%7)+(vX%-1)+(vX%2147483647)",
        "vX:=3000000000000\nvR:=1+(vX%7)-(-vX%1000)",
        "vX:=-23.5\nvR:=1+(vX%7)*10+(vX%-7)",
        "vX:=2.5\nvR:=0+(vX%2)+(-vX%2)*10",
        "vX:=1e308\nvR:=vA+(vX*10)",
        "vR:=5\nvR:=vR+(vR%3)*2",
        "vR:=7\nvR:=(vR%3)+vR",
        "vR:=7\nvR:=(vR%4)*(vR-1)",
        "vR:=\"x\"\nvR:=vR+(vA%2)",
    });
    // A parameter in the group, of each kind and missing.
    const char* lines[] = {"vR:=$2+($1%3)", "vR:=$2*($1+0.5)-(-$1/4)", "vR:=$2+-($1*2)", "vR:=$2>($1-1)"};
    // The arguments (the second one missing when null).
    const std::pair<const char*, const char*> arguments[] = {
        {"7", "2"}, {"-7.5", "2"}, {"\"x\"", "2"}, {"7", nullptr}, {"True", "2"}};
    Harness h;
    h.DeclareMethods({"m"});
    for (const char* line : lines) {
        h.AddMethod("m", line);
        ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("m")), false);
        ASSERT_TRUE(tokens);
        for (const auto& [first, second] : arguments) {
            const std::string call =
                std::string("vR:=0\nm(") + first + (second != nullptr ? std::string(";") + second : "") + ")";
            (void)h.Run(call);
            const Outcome decoded = dl_Read(h, h.Run(call));
            // The same line through the evaluator, given the arguments'
            // values as its parameters.
            ASSERT_EQ(h.Run(std::string("vP1:=") + first + "\nvP2:=" + (second != nullptr ? second : "0") + "\nvR:=0"),
                      0);
            // Cell 0 is the result's, $0.
            champvar_template<256> cells[3];
            for (int i = 0; i < 3; ++i) {
                cells[i].fKind = CV_Undefined;
                if (i != 0)
                    ASSERT_TRUE(copycv(h.Cell(i == 1 ? "vP1" : "vP2"), &cells[i]));
            }
            const int error =
                h.Context().ExecuteFormulaWithParameters(tokens->GetLine(1), nullptr, second != nullptr ? 2 : 1, cells);
            for (auto& cell : cells)
                DisposeCV(&cell);
            const Outcome evaluated = dl_Read(h, error);
            const std::string what = call.substr(5);
            EXPECT_EQ(decoded.fError, evaluated.fError) << what;
            EXPECT_EQ(decoded.fKind, evaluated.fKind) << what;
            EXPECT_EQ(decoded.fNumber, evaluated.fNumber) << what;
            EXPECT_EQ(decoded.fText, evaluated.fText) << what;
        }
    }
}

TEST(DecodedLines, GroupsOfAnOperandAndAConstantInLoopsAndConditions)
{
    // The groups of a loop's lines and of its conditions, pass after pass.
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", "vS:=0\nvN:=0\nFor (vI;1;40)\nvS:=vS+((vI%7)*3)\nIf (vS>(vI*4))\nvN:=vN+(vI%2)\nEnd if\n"
                     "End for\nvW:=0\nWhile (vW<(vN+10))\nvW:=vW+(vN%4+1)\nEnd while");
    ASSERT_EQ(h.Run("m"), 0);
    double s = 0, n = 0;
    for (int i = 1; i <= 40; ++i) {
        s += (i % 7) * 3;
        if (s > i * 4)
            n += i % 2;
    }
    EXPECT_EQ(h.Real("vS"), s);
    EXPECT_EQ(h.Real("vN"), n);
    double w = 0;
    while (w < n + 10)
        w += double(int(n) % 4 + 1);
    EXPECT_EQ(h.Real("vW"), w);
    ASSERT_EQ(h.Run("m"), 0);   // again, from the decoded lines
    EXPECT_EQ(h.Real("vS"), s);
    EXPECT_EQ(h.Real("vW"), w);
}

TEST(DecodedLines, ATargetCombinedWithOneOperandGivesWhatTheEvaluatorGives)
{
    // A target read first and combined with one operand or a group of one
    // and a constant, then perhaps with a constant, computed where the
    // values lie: each operation, an operand of each table and a
    // parameter, signs, the target itself as the operand, a declared
    // longint target (rounded, at its edges), a longint in the group, and
    // the values it leaves to the full road (a longint operand alone, a
    // real remainder of no whole number, texts, undefined and missing
    // values).
    dl_ExpectAsEvaluated({
        "vR:=1.5\nvR:=vR+(vA*3)",
        "vR:=1.5\nvR:=vR-(vA+0.25)",
        "vR:=1.5\nvR:=vR*(vA-4)",
        "vR:=1.5\nvR:=vR+(vA/4)",
        "vR:=1.5\nvR:=vR+(vA/0)",
        "vR:=1.5\nvR:=vR+vA",
        "vR:=1.5\nvR:=vR-vA*2",
        "vR:=1.5\nvR:=vR*vA+0.5",
        "vR:=1.5\nvR:=vR+(vA%4)*3",
        "vR:=1.5\nvR:=vR-(-vA%4)-2",
        "vR:=1.5\nvR:=vR+-(vA*2)",
        "vR:=1.5\nvR:=vR+-vA",
        "vR:=1.5\nvR:=vR+(vR*2)",
        "vR:=1.5\nvR:=vR+vR",
        "$x:=2.5\nvR:=1\nvR:=vR+($x*4)",
        "<>vG:=2.5\nvR:=1\nvR:=vR-(<>vG%2)",
        "$s:=1\n$s:=$s+(vA*3)\nvR:=$s",
        "$s:=1\n$x:=3\n$s:=$s*($x+1)-1\nvR:=$s",
        "Declare longint($s)\n$s:=3\n$s:=$s+(vA*0.75)\nvR:=$s",
        "Declare longint($s)\n$s:=3\n$s:=$s-(vA/2)\nvR:=$s",
        "Declare longint($s)\n$s:=2147483600\n$s:=$s+(vA*100)\nvR:=$s",
        "Declare longint(vL)\nvL:=7\nvR:=1.5\nvR:=vR+(vL*3)",
        "Declare longint(vL)\nvL:=-7\nvR:=1.5\nvR:=vR+(-vL%3)",
        "Declare longint(vL)\nvL:=7\nvR:=1.5\nvR:=vR+vL",
        "Declare longint(vL)\nvL:=7\nDeclare longint($s)\n$s:=5\n$s:=$s*(vL-2)+1\nvR:=$s",
        "vX:=-2147483648\nvR:=1\nvR:=vR+(vX%7)",
        "vX:=2.5\nvR:=1\nvR:=vR+(vX%2)",
        "vX:=3000000000000\nvR:=1\nvR:=vR+(vX%7)",
        "vR:=1.5\nvR:=vR+(vT*2)",
        "vR:=1.5\nvR:=vR+(vUnset*2)",
        "vR:=\"x\"\nvR:=vR+(vA*2)",
        "vR:=1.5\nvR:=vR+(aL{2}*2)",
        "vR:=1.5\nvR:=vR+((vA%4)*3)",
        "vR:=1.5\nvR:=vR+-((vA%4)*3)",
        "vR:=1.5\nvR:=vR-(-(vA*2)+1)",
        "vR:=1.5\nvR:=vR*-(vA-0.5)",
        "vR:=1.5\nvR:=vR+(vA*2)*3",
        "Declare longint(vL)\nvL:=-9\nDeclare longint($s)\n$s:=5\n$s:=$s+((vL%4)*3)\nvR:=$s",
        "vX:=2.5\nvR:=1\nvR:=vR+((vX%2)*3)",
        "vR:=1.5\nvR:=vR+((vT%2)*3)",
    });
}

TEST(DecodedLines, ATargetCombinedWithOneOperandInLoopsMatchesItsSteps)
{
    // The same lines turn after turn in For and While loops, with the
    // locals of a method and the variables of the process, declared or not,
    // against twins whose lines start from 0 ("0+$s+..."), which the steps
    // compute: the same operations in the same order.
    Harness h;
    h.DeclareMethods({"w", "w0", "d", "d0", "f", "f0"});
    const std::string while_ = "$s:=0\n$t:=0.5\n$i:=1\nWhile ($i<=$1)\n$s:=S$s+($i*3)\n$t:=S$t-($i%7)*2\n"
                               "$i:=$i+1\nEnd while\n$0:=$s*1000000+$t";
    const std::string for_ =
        "Declare longint($s;$i;$u)\n$s:=0\n$u:=0\nFor ($i;1;$1)\n$s:=S$s+($i*0.75)\n$u:=S$u+(($i%7)*3)\nEnd for\n"
        "$0:=$s*1000000+$u";
    const std::string process = "vS:=0\nFor (vI;1;$1)\nvS:=SvS+(vI%7)*3\nEnd for\n$0:=vS";
    const auto with = [](std::string inText, const char* inStart) {
        for (size_t at = inText.find(":=S"); at != std::string::npos; at = inText.find(":=S", at))
            inText.replace(at, 3, std::string(":=") + inStart);
        return inText;
    };
    h.AddMethod("w", with(while_, ""));
    h.AddMethod("w0", with(while_, "0+"));
    h.AddMethod("d", with(for_, ""));
    h.AddMethod("d0", with(for_, "0+"));
    h.AddMethod("f", with(process, ""));
    h.AddMethod("f0", with(process, "0+"));
    ASSERT_EQ(h.Run("vW:=w(300)\nvW0:=w0(300)\nvD:=d(300)\nvD0:=d0(300)\nvF:=f(300)\nvF0:=f0(300)"), 0);
    EXPECT_EQ(h.Real("vW"), h.Real("vW0"));
    EXPECT_EQ(h.Real("vD"), h.Real("vD0"));
    EXPECT_EQ(h.Real("vF"), h.Real("vF0"));
    EXPECT_NE(h.Real("vW"), 0.0);
    // The lines without the 0 are of the shape computed where the values
    // lie, their twins not.
    const char* const names[] = {"w", "w", "d", "d", "f", "w0", "d0", "d0", "f0"};
    const int lines[] = {5, 6, 5, 6, 3, 5, 5, 6, 3};
    for (int k = 0; k < 9; ++k) {
        ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString(names[k])), false);
        ASSERT_TRUE(tokens);
        const std::unique_ptr<VLineCode> code = VLineCode::DecodeStatement(tokens->GetLine(lines[k]));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->GetAccumulation().fOperation != VLineCode::Accumulation::kNone, names[k][1] != '0')
            << names[k] << " " << lines[k];
    }
}

TEST(DecodedLines, MembersOfPlainAndSharedObjectsGiveWhatTheEvaluatorGives)
{
    // Chains of members through plain objects are read where the values
    // lie; a null, a boolean, a text, a collection or a shared object on
    // the way, and a value whose object goes with the line's temporary
    // root, give what the evaluator gives member by member; so do numbers
    // and booleans written over properties of plain and shared objects.
    const std::string parsed =
        R"(vP:=Json parse("{\"z\":null,\"f\":true,\"k\":[1,2],\"s\":\"x\",\"o\":{\"p\":{\"q\":5}}}"))"
        "\n";
    const std::string shared = "vS:=New shared object\nUse (vS)\nvS.b:=New shared object\nUse (vS.b)\nvS.b.c:=4\n"
                               "End Use\nEnd Use\nvO.s:=vS\n";
    const std::string cases[] = {
        parsed + "vR:=vP.o.p.q",
        parsed + "vR:=vP.z",
        parsed + "vR:=vP.z.x",
        parsed + "vR:=vP.f",
        parsed + "vR:=vP.f.x",
        parsed + "vR:=vP.k.length+vP.o.p.q",
        parsed + "vR:=vP.k.x",
        parsed + "vR:=vP.s+vP.o.missing.q",
        parsed + "vR:=vP.s.x",
        parsed + "vR:=vP.o.p",
        parsed + "vR:=vP.o.p.q.r",
        shared + "vR:=vO.s.b.c+vS.b.c",
        shared + "vR:=vO.s.b.missing",
        shared + "vR:=vO.b.c+vO.s.b.c*10",
        "vR:=Object new(\"a\";Object new(\"c\";\"t\")).a.c",
        "vR:=Object new(\"a\";Object new(\"c\";True)).a.c",
        "vR:=mk(2).b.c*mk(3).a",
        "vR:=vO.b.c.d",
        // Numbers and booleans over properties there already.
        "vO.t:=2\nvO.b:=True\nvR:=vO.t+vO.a",
        "vO.a:=(vA>1)\nvR:=vO.a",
        "vO.b.c:=vO.b.c*2\nvR:=vO.b.c",
        shared + "vS.b.c:=5\nvR:=vS.b.c",   // a shared object written
        shared + "Use (vS.b)\nvO.s.b.c:=True\nEnd Use\nvR:=vS.b.c",
    };
    std::vector<const char*> snippets;
    for (const std::string& c : cases)
        snippets.push_back(c.c_str());
    dl_ExpectAsEvaluated(snippets);
}

TEST(DecodedLines, MembersByBracketsGiveWhatTheEvaluatorGives)
{
    // A member read by brackets ("v[i]", "v[\"k\"]"), alone or among
    // members by name, in statements, conditions and the arguments of
    // calls: the key is computed each time, a number key is a position
    // (a whole longint only), a null value gives undefined for a text key
    // and the null-object error for any other.
    const std::string parsed = R"(vP:=Json parse("{\"z\":null,\"k\":[10,20,30],\"s\":\"x\",\"o\":{\"p\":{\"q\":5}}}"))"
                               "\n";
    const std::string cases[] = {
        "vR:=vC[0]",
        "vR:=vC[vA-7]+vC[0]*2",
        "vR:=vC[1]",
        "vR:=vC[-1]",
        "vR:=vC[0.5]",
        "vR:=vC[True]",
        "vR:=vO[\"a\"]",
        "vR:=vO[vT]",
        "vR:=vO[\"b\"].c+vO.b[\"c\"]",
        "vR:=vO[\"b\"][\"c\"]",
        "vR:=vA[0]",
        "vR:=vT[0]",
        parsed + "vR:=vP.k[1]*vP.o[\"p\"][\"q\"]",
        parsed + "vR:=vP.k[vP.k.length-1]",
        parsed + "vR:=vP.k[vP.o.p.q-4]",
        parsed + "vR:=vP.k[vC[0]+vP.k[0]/10]",
        parsed + "vR:=vP.z[\"x\"]",
        parsed + "vR:=vP.z[0]",
        parsed + "vR:=vP.s[0]",
        parsed + "vR:=vP.k[inc(0)]+vP[\"k\"][tick(2)]",
        "vR:=vO[\"\"+\"a\"]",
        "vR:=mk(2)[\"a\"]+mk(3)[\"b\"].c",
        "vR:=echo(vC[0])",
        "vR:=String(vC[0])",
        "vR:=String(vC[inc(-1)])+String(vO[\"a\"]+inc(vC[0]))",
        "If (vC[0]=1)\nvR:=2\nEnd if",
    };
    std::vector<const char*> snippets;
    for (const std::string& c : cases)
        snippets.push_back(c.c_str());
    dl_ExpectAsEvaluated(snippets);

    // The lines are decoded: none of them goes to the evaluator.
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", parsed + "vR:=vP.k[1]*vP.o[\"p\"][\"q\"]\nIf (vP.k[0]=10)\nvR:=vR+1\nEnd if");
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Real("vR"), 101.0);
    ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("m")), false);
    ASSERT_TRUE(tokens);
    ovak::VRefPtr<VMethodForm> form(VMethodForm::RetainFor(*tokens), false);
    ASSERT_TRUE(form);
    for (int line : {2, 3})
        EXPECT_NE(form->Code(line, tokens->GetLine(line)), nullptr) << "line " << line;
}

TEST(DecodedLines, ConditionsAndTargetsOfDecodedLines)
{
    Harness h;
    h.DeclareMethods({"twice"});
    h.AddMethod("twice", "$1:=$1*2\n$0:=$1");
    // A parameter target, a condition of each keyword, a declared kind kept.
    ASSERT_EQ(h.Run("vN:=0\nvI:=0\nWhile (vI<(2+1))\nvI:=vI+1\nRepeat\nvN:=vN+twice(vI)\nUntil (vN>=0)\nEnd while\n"
                    "Case of\n: (vN=12)\nvC:=1\nEnd case\nIf (vN#12)\nvC:=2\nEnd if"),
              0);
    EXPECT_EQ(h.Real("vN"), 12.0);
    EXPECT_EQ(h.Real("vC"), 1.0);
    EXPECT_EQ(h.Run("Declare longint(vL)\nvL:=2.75\nvL:=vL+1"), 0);
    EXPECT_EQ(h.Kind("vL"), CV_Long);
    EXPECT_EQ(h.Real("vL"), 4.0);
    EXPECT_EQ(h.Run("Declare longint(vL)\nvL:=vL+\"x\""), 15);
}

TEST(DecodedLines, ConditionsOfNumbersChooseTheirBranchOrRaiseTheKindError)
{
    struct Case {
        const char* fCondition;
        int32_t fError;   // 55: the condition is not a boolean
        double fBranch;   // 1 true, 2 false, 0 none taken
    };
    // The last rows are one operand against a constant: equal within the
    // tolerance, the operand's sign, another kind than a real.
    const Case cases[] = {
        {"vA>5", 0, 1},          {"vA<5", 0, 2},         {"vA-7=0", 0, 1},       {"(vA%4)#3", 0, 2},
        {"vL=7", 0, 1},          {"vL<vA", 0, 2},        {"vL+vA>=14", 0, 1},    {"vA", 55, 0},
        {"vA+1", 55, 0},         {"vL", 55, 0},          {"vT=\"text\"", 0, 1},  {"vT", 55, 0},
        {"(vA>5)&(vA<8)", 0, 1}, {"vA=7.0000001", 0, 1}, {"vA#7.0000001", 0, 2}, {"vA<7.0000001", 0, 2},
        {"-vA<=-7", 0, 1},       {"-vA>-7", 0, 2},       {"vL>6", 0, 1},
    };
    for (const Case& c : cases) {
        for (const char* shape :
             {"If (%s)\nvC:=1\nElse\nvC:=2\nEnd if", "Case of\n: (%s)\nvC:=1\nElse\nvC:=2\nEnd case",
              "While (%s)\nvC:=1\nvA:=0\nvL:=0\nvT:=\"\"\nEnd while\nIf (vC=0)\nvC:=2\nEnd if"}) {
            char body[256];
            std::snprintf(body, sizeof body, shape, c.fCondition);
            Harness h;
            h.AddMethod("m", body);
            // Run twice: the second run takes the lines decoded by the first.
            for (int pass = 0; pass < 2; ++pass) {
                ASSERT_EQ(h.Run("vA:=7\nDeclare longint(vL)\nvL:=7\nvT:=\"text\"\nvC:=0"), 0);
                EXPECT_EQ(h.Run("m"), c.fError) << body;
                EXPECT_EQ(h.Real("vC"), c.fBranch) << body;
            }
        }
    }
}

TEST(DecodedLines, AParameterAgainstAConstantChoosesItsBranch)
{
    struct Case {
        const char* fCall;
        int32_t fError;
        double fResult;
    };
    // 1.9999999 equals 2 within the tolerance; a text against a number
    // raises the evaluator's kind error (15).
    const Case cases[] = {
        {"vR:=p(1)", 0, 1}, {"vR:=p(2)", 0, 2}, {"vR:=p(1.9999999)", 0, 2}, {"vR:=p(-3)", 0, 1},
        {"vR:=n(3)", 0, 1}, {"vR:=n(1)", 0, 2}, {"vR:=p(\"x\")", 15, 0},
    };
    Harness h;
    h.DeclareMethods({"p", "n"});
    h.AddMethod("p", "If ($1<2)\n$0:=1\nElse\n$0:=2\nEnd if");
    h.AddMethod("n", "If (-$1<=-2)\n$0:=1\nElse\n$0:=2\nEnd if");
    for (const Case& c : cases) {
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(h.Run("vR:=0"), 0);
            EXPECT_EQ(h.Run(c.fCall), c.fError) << c.fCall;
            EXPECT_EQ(h.Real("vR"), c.fResult) << c.fCall;
        }
    }
}

// The same comparison with the parameter in parentheses is computed by the
// decoded condition's steps: both methods give the same branch or error
// for every operator and every kind of argument (none, a text, a date, a
// boolean, a longint), and the tolerance is the root's at each call.
TEST(DecodedLines, AParameterComparedInPlaceAnswersAsTheFullCondition)
{
    const char* const operators[] = {"<", "<=", "=", "#", ">", ">="};
    const char* const arguments[] = {"1", "2",     "1.9999999",    "2.0001", "3",  "-2",
                                     "",  "\"x\"", "!2020-01-02!", "True",   "vL", "vU"};
    Harness h;
    h.DeclareMethods({"inPlace", "full", "negInPlace", "negFull"});
    for (const char* op : operators) {
        auto method = [&](const char* inLeft, const char* inRight) {
            return std::string("If (") + inLeft + op + inRight + ")\n$0:=1\nElse\n$0:=2\nEnd if";
        };
        h.AddMethod("inPlace", method("$1", "2"));
        h.AddMethod("full", method("($1)", "2"));
        h.AddMethod("negInPlace", method("-$1", "-2"));
        h.AddMethod("negFull", method("(-$1)", "-2"));
        for (const char* argument : arguments) {
            for (const auto& pair : {std::pair{"inPlace", "full"}, std::pair{"negInPlace", "negFull"}}) {
                int errors[2] = {};
                double results[2] = {};
                for (int which = 0; which < 2; ++which) {
                    const std::string call =
                        std::string("vR:=") + (which == 0 ? pair.first : pair.second) + "(" + argument + ")";
                    // The second run takes what the first one decoded.
                    for (int pass = 0; pass < 2; ++pass) {
                        ASSERT_EQ(h.Run("vR:=0\nDeclare longint(vL)\nvL:=2"), 0);
                        errors[which] = h.Run(call);
                        results[which] = h.Real("vR");
                    }
                }
                EXPECT_EQ(errors[0], errors[1]) << pair.first << " " << op << " (" << argument << ")";
                EXPECT_EQ(results[0], results[1]) << pair.first << " " << op << " (" << argument << ")";
            }
        }
    }
    // A tolerance set after the line was decoded is the one compared with.
    h.AddMethod("inPlace", "If ($1<2)\n$0:=1\nElse\n$0:=2\nEnd if");
    ASSERT_EQ(h.Run("vR:=inPlace(1.9995)"), 0);
    EXPECT_EQ(h.Real("vR"), 1.0);
    h.Root().SetEpsilon(0.001);
    ASSERT_EQ(h.Run("vR:=inPlace(1.9995)"), 0);
    EXPECT_EQ(h.Real("vR"), 2.0);
}

// A parameter assigned to another, as it is or added to, less or times a
// real constant, is computed in place while it holds a real: the target
// becomes that real whatever it held before (a number, a text, a boolean,
// an object), a target beyond the parameters passed is refused, and other
// values are assigned as the statement assigns them, the same as with the
// source in parentheses.
TEST(DecodedLines, AParameterMovedInPlaceGivesWhatTheStatementGives)
{
    struct Case {
        const char* fArgument;
        double fReal;   // a real argument: its value
    };
    const Case cases[] = {{"1.5", 1.5}, {"-2", -2}, {"", 0},   {"\"x\"", 0},     {"!2020-01-02!", 0},
                          {"True", 0},  {"vL", 0},  {"vU", 0}, {"New object", 0}};
    struct Form {
        const char* fInPlace;
        const char* fFull;
        double fTimes, fPlus;   // what $0 holds after, of a real argument
    };
    const Form forms[] = {{"$0:=$1", "$0:=($1)", 1, 0},
                          {"$0:=$1+2.5", "$0:=($1)+2.5", 1, 2.5},
                          {"$0:=$1-1", "$0:=($1)-1", 1, -1},
                          {"$0:=$1*-3", "$0:=($1)*-3", -3, 0}};
    const char* const befores[] = {"", "$0:=7\n", "$0:=\"t\"\n", "$0:=True\n", "$0:=New object\n"};
    Harness h;
    h.DeclareMethods({"inPlace", "full", "beyond", "beyondPlus"});
    h.AddMethod("beyond", "$2:=$1");
    h.AddMethod("beyondPlus", "$2:=$1+1");
    for (const Form& form : forms) {
        for (const char* before : befores) {
            h.AddMethod("inPlace", std::string(before) + form.fInPlace);
            h.AddMethod("full", std::string(before) + form.fFull);
            for (const Case& c : cases) {
                Outcome outcomes[2];
                for (int which = 0; which < 2; ++which) {
                    const std::string call =
                        std::string("vR:=") + (which == 0 ? "inPlace" : "full") + "(" + c.fArgument + ")";
                    // The second run takes what the first one decoded.
                    for (int pass = 0; pass < 2; ++pass) {
                        ASSERT_EQ(h.Run("vR:=0\nDeclare longint(vL)\nvL:=2"), 0);
                        outcomes[which] = dl_Read(h, h.Run(call));
                    }
                }
                const std::string what = std::string(before) + form.fInPlace + " (" + c.fArgument + ")";
                if (c.fReal != 0) {
                    EXPECT_EQ(outcomes[0].fError, 0) << what;
                    EXPECT_EQ(outcomes[0].fKind, CV_Real) << what;
                    EXPECT_EQ(outcomes[0].fNumber, c.fReal * form.fTimes + form.fPlus) << what;
                }
                EXPECT_EQ(outcomes[0].fError, outcomes[1].fError) << what;
                EXPECT_EQ(outcomes[0].fKind, outcomes[1].fKind) << what;
                EXPECT_EQ(outcomes[0].fNumber, outcomes[1].fNumber) << what;
                EXPECT_EQ(outcomes[0].fText, outcomes[1].fText) << what;
            }
        }
    }
    // Without a second parameter passed: the error of the statement.
    EXPECT_EQ(h.Run("beyond(1.5)"), h.Run("beyond(\"x\")"));
    EXPECT_EQ(h.Run("beyondPlus(1.5)"), h.Run("beyond(1.5)"));
    EXPECT_NE(h.Run("beyond(1.5)"), 0);
}

// A callee whose first lines are Ifs of a parameter, Elses and parameters
// moved is computed on its parameters before its frame is pushed, to its
// end or to the first line that cannot be (its run goes on from there): it
// gives what the same lines give through their decoded steps (the operands
// in parentheses), for arguments of every kind, and when a later line fails.
TEST(DecodedLines, CalleeLinesComputedBeforeItsFrameGiveWhatItsRunGives)
{
    struct Shape {
        const char* fInPlace;
        const char* fSteps;
    };
    const Shape shapes[] = {
        {"If ($1<2)\n$0:=$1\nElse\n$0:=$1*2\n$0:=$0-1\nEnd if",
         "If (($1)<2)\n$0:=($1)\nElse\n$0:=($1)*2\n$0:=($0)-1\nEnd if"},
        {"$0:=$1+1\n$0:=$2+$0", "$0:=($1)+1\n$0:=($2)+$0"},
        {"$0:=$1\nIf ($0#0)\n$0:=$0*3\nEnd if\nvS:=$0", "$0:=($1)\nIf (($0)#0)\n$0:=($0)*3\nEnd if\nvS:=$0"},
        // Moves followed by empty lines, comments, an Else and End if lines,
        // then by a statement or by another move.
        {"If ($1<2)\n$0:=$1\n\n// less\nElse\n$0:=$1*2\nEnd if\n\nvS:=$0",
         "If (($1)<2)\n$0:=($1)\n\n// less\nElse\n$0:=($1)*2\nEnd if\n\nvS:=$0"},
        {"$0:=$1\nIf ($1<0)\n$0:=$1*-1\nEnd if\n$0:=$0+1", "$0:=($1)\nIf (($1)<0)\n$0:=($1)*-1\nEnd if\n$0:=($0)+1"},
    };
    const char* const arguments[] = {"1.5", "3", "-2", "0", "\"x\"", "", "vL", "1.5;\"x\"", "1.5;2", "vL;2"};
    Harness h;
    h.DeclareMethods({"inPlace", "steps"});
    for (const Shape& shape : shapes) {
        h.AddMethod("inPlace", shape.fInPlace);
        h.AddMethod("steps", shape.fSteps);
        for (const char* argument : arguments) {
            Outcome outcomes[2];
            std::string sums[2];
            for (int which = 0; which < 2; ++which) {
                const std::string call =
                    std::string("vR:=") + (which == 0 ? "inPlace" : "steps") + "(" + argument + ")";
                // The second run takes what the first one decoded.
                for (int pass = 0; pass < 2; ++pass) {
                    ASSERT_EQ(h.Run("vR:=0\nvS:=0\nDeclare longint(vL)\nvL:=2"), 0);
                    outcomes[which] = dl_Read(h, h.Run(call));
                    sums[which] = h.Text("vS");
                }
            }
            const std::string what = std::string(shape.fInPlace) + " (" + argument + ")";
            EXPECT_EQ(outcomes[0].fError, outcomes[1].fError) << what;
            EXPECT_EQ(outcomes[0].fKind, outcomes[1].fKind) << what;
            EXPECT_EQ(outcomes[0].fNumber, outcomes[1].fNumber) << what;
            EXPECT_EQ(outcomes[0].fText, outcomes[1].fText) << what;
            EXPECT_EQ(sums[0], sums[1]) << what;
        }
    }
    // Computed in place to the end, and from a line where a real stops.
    h.AddMethod("inPlace", shapes[0].fInPlace);
    ASSERT_EQ(h.Run("vR:=inPlace(5)\nvR:=vR+inPlace(1.5)"), 0);
    EXPECT_EQ(h.Real("vR"), 10.5);
}

// Callees computed before their frame against the same lines through their
// steps (the operands in parentheses): arguments of every kind and at the
// ends of the longint range, fewer arguments than the lines read, a target
// beyond those passed, lines that overflow to infinity and a later line that
// raises (a division or remainder by zero, a text added), each with and
// without an error method around the call, and what the caller reads of its
// own frame right after (its name, its call chain).
TEST(DecodedLines, CalleesComputedBeforeTheirFrameMatchTheirStepsAtTheEdges)
{
    struct Shape {
        const char* fInPlace;
        const char* fSteps;
    };
    const Shape shapes[] = {
        {"$0:=$2+1", "$0:=($2)+1"},
        {"$2:=$1+1\n$0:=$2", "$2:=($1)+1\n$0:=$2"},
        {"$1:=$1*1e308\n$0:=$1*10", "$1:=($1)*1e308\n$0:=($1)*10"},
        {"$0:=$1+1\n$0:=$0/0", "$0:=($1)+1\n$0:=$0/0"},
        {"$0:=$1-1\n$0:=$0%0", "$0:=($1)-1\n$0:=$0%0"},
        {"$0:=$1*2\n$0:=$0%-3", "$0:=($1)*2\n$0:=$0%-3"},
        {"If ($1<0)\n$0:=$1*-1\nElse\n$0:=$1\nEnd if\n$0:=$0+vT",
         "If (($1)<0)\n$0:=($1)*-1\nElse\n$0:=($1)\nEnd if\n$0:=$0+vT"},
        {"If ($1>=2147483647)\n$0:=$1+1\nElse\n$0:=$1-1\nEnd if",
         "If (($1)>=2147483647)\n$0:=($1)+1\nElse\n$0:=($1)-1\nEnd if"},
        {"$1:=$1+1\nvS:=$1", "$1:=($1)+1\nvS:=$1"},
        {"Case of\n: ($1<0)\n$0:=$1*-1\n: ($1=1.5)\n$0:=$1\n: ($1<10)\n$0:=$1+10\nElse\n$0:=$1*2\nEnd case",
         "Case of\n: (($1)<0)\n$0:=($1)*-1\n: (($1)=1.5)\n$0:=($1)\n: (($1)<10)\n$0:=($1)+10\nElse\n$0:=($1)*2\n"
         "End case"},
        {"If ($1#0)\nIf ($1>0)\n$0:=$1\nElse\n$0:=$1-1\nEnd if\nEnd if\n$0:=$0*2",
         "If (($1)#0)\nIf (($1)>0)\n$0:=($1)\nElse\n$0:=($1)-1\nEnd if\nEnd if\n$0:=$0*2"},
        // A last working line reached by the lines computed in place, run
        // outside the line loop: calls in it, a call that fails, a line
        // that raises after its call. (A local after it keeps the other
        // one in the loop.)
        {"If ($1<0)\n$0:=$1\nElse\n$0:=down(2)+down(1)\nEnd if",
         "If (($1)<0)\n$0:=($1)\nElse\n$0:=down(2)+down(1)\nEnd if\n$n:=0"},
        {"If ($1<0)\n$0:=$1\nElse\n$0:=down(1)+down(vT)\nEnd if",
         "If (($1)<0)\n$0:=($1)\nElse\n$0:=down(1)+down(vT)\nEnd if\n$n:=0"},
        {"$1:=$1+1\n$0:=down(1)+vT", "$1:=($1)+1\n$0:=down(1)+vT\n$n:=0"},
        // The sum into a process variable, its second call on the
        // caller's argument (of every kind: the callee may fail on it).
        {"If ($1<0)\n$0:=$1\nElse\nvS:=down(1)+twice($1)\nEnd if",
         "If (($1)<0)\n$0:=($1)\nElse\nvS:=down(1)+twice($1)\nEnd if\n$n:=0"},
        {"$0:=$1+$2\n\n", "$0:=$1+$2\n$n:=0"},
        // A last working line that reads its own frame (its name, the
        // chain) or makes a local in it, the frame then used again by the
        // next call at its depth.
        {"If ($1<0)\n$0:=$1\nElse\nvS:=Get current method name+String(down(1))+vS\nEnd if",
         "If (($1)<0)\n$0:=($1)\nElse\nvS:=Get current method name+String(down(1))+vS\nEnd if\n$n:=0"},
        {"If ($1<0)\n$0:=$1\nElse\n$t:=down(1)+twice($1)\nEnd if",
         "If (($1)<0)\n$0:=($1)\nElse\n$t:=down(1)+twice($1)\nEnd if\n$n:=0"},
        // A base case decided at the call's If: compares of every kind, a
        // base case that moves with an operation or into a parameter the
        // call did not pass, an Else branch that is a sum, one that is not,
        // one that raises, and an Else that is a move (not of that shape).
        {"If ($1<=1)\n$0:=$1\nElse\n$0:=$1*2\nEnd if", "If (($1)<=1)\n$0:=($1)\nElse\n$0:=($1)*2\nEnd if"},
        {"If ($1>1)\n$0:=$1-1\nElse\n$0:=down(1)+twice($1)\nEnd if",
         "If (($1)>1)\n$0:=($1)-1\nElse\n$0:=down(1)+twice($1)\nEnd if\n$n:=0"},
        {"If ($1#0)\n$0:=$1\n// base\nElse\n$0:=vT+String($1)\nEnd if\n\n",
         "If (($1)#0)\n$0:=($1)\n// base\nElse\n$0:=vT+String($1)\nEnd if\n$n:=0"},
        {"If ($1<2)\n$2:=$1\nElse\n$0:=twice($1)+$2\nEnd if",
         "If (($1)<2)\n$2:=($1)\nElse\n$0:=twice($1)+$2\nEnd if\n$n:=0"},
        // The same shape after a comment and an empty line (decided at the
        // call all the same), and after a line that does something.
        {"// the base case first\n\nIf ($1<2)\n$0:=$1\nElse\n$0:=down(1)+twice($1)\nEnd if",
         "// the base case first\n\nIf (($1)<2)\n$0:=($1)\nElse\n$0:=down(1)+twice($1)\nEnd if\n$n:=0"},
        {"// a base case\nIf ($1>=0)\n$0:=$1*3\nElse\n$0:=$1/0\nEnd if",
         "// a base case\nIf (($1)>=0)\n$0:=($1)*3\nElse\n$0:=$1/0\nEnd if\n$n:=0"},
        {"vE:=vE+\"-\"\nIf ($1<2)\n$0:=$1\nElse\n$0:=down(1)+twice($1)\nEnd if",
         "vE:=vE+\"-\"\nIf (($1)<2)\n$0:=($1)\nElse\n$0:=down(1)+twice($1)\nEnd if\n$n:=0"},
        {"If ($1>=0)\n$0:=$1*3\nElse\n$0:=$1/0\nEnd if", "If (($1)>=0)\n$0:=($1)*3\nElse\n$0:=$1/0\nEnd if\n$n:=0"},
        // The If or the move on another parameter than the first, a negated
        // parameter compared.
        {"If ($2<1)\n$0:=$1\nElse\n$0:=down(1)+twice($1)\nEnd if",
         "If (($2)<1)\n$0:=($1)\nElse\n$0:=down(1)+twice($1)\nEnd if\n$n:=0"},
        {"If ($1<1)\n$0:=$2+1\nElse\n$0:=down(1)+twice($1)\nEnd if",
         "If (($1)<1)\n$0:=($2)+1\nElse\n$0:=down(1)+twice($1)\nEnd if\n$n:=0"},
        {"If (-$1>-2)\n$0:=$1*-1\nElse\n$0:=down(1)+twice($1)\nEnd if",
         "If ((-$1)>-2)\n$0:=($1)*-1\nElse\n$0:=down(1)+twice($1)\nEnd if\n$n:=0"},
        // A first line that declares $0 and the parameters only (declared
        // in the frame when each argument is of the declared kind), against
        // the same declaration naming a local too, which runs the command:
        // later lines that assign another kind, read the count and the
        // name, a parameter not passed, the names in another order.
        {"Declare longint($0;$1)\n$0:=$1+1", "Declare longint($0;$1;$unused)\n$0:=($1)+1"},
        {"Declare longint($1;$0)\n$1:=$1*1.5\n$0:=$1", "Declare longint($1;$0;$unused)\n$1:=($1)*1.5\n$0:=$1"},
        {"Declare longint($0;$1)\n$0:=vT", "Declare longint($0;$1;$unused)\n$0:=vT"},
        {"Declare longint($0;$1;$2)\nvS:=Get current method name+String(Parameter count)\n$0:=$1+$2",
         "Declare longint($0;$1;$2;$unused)\nvS:=Get current method name+String(Parameter count)\n$0:=$1+$2"},
        {"Declare real($0;$1;$2)\n$0:=$1+$2\n$2:=vT", "Declare real($0;$1;$2;$unused)\n$0:=($1)+$2\n$2:=vT"},
        {"Declare boolean($0;$1)\n$0:=$1", "Declare boolean($0;$1;$unused)\n$0:=($1)"},
        {"Declare longint($0;$1)\n$0:=down(1)+$1", "Declare longint($0;$1;$unused)\n$0:=down(1)+$1\n$n:=0"},
    };
    const char* const arguments[] = {"1.5",   "-2",     "0",    "2147483647",   "-2147483648", "1e308",
                                     "\"x\"", "",       "True", "!2020-01-02!", "?01:02:03?",  "->vL",
                                     "vO",    "vUnset", "vL",   "1.5;\"x\"",    "\"x\";1.5",   "vL;vL",
                                     "vX",    "vX;vX",  "$1",   "vX;1.5"};
    const char* const callers[] = {
        "vR:=F(A)\nvN:=Get current method name\n$s:=Get call stack\nvK:=Json stringify($s)",
        "On error call(\"catcher\")\nvR:=F(A)+F(A)\n$s:=Get call stack\nvK:=$s.length\nOn error call(\"\")",
        // Through a method whose calls pass its parameter with a constant
        // (a base case then decided before the callee's frame is written).
        "On error call(\"catcher\")\nvR:=V(A)\n$s:=Get call stack\nvK:=Json stringify($s)\nOn error call(\"\")",
    };
    Harness h;
    h.DeclareMethods(
        {"inPlace", "steps", "inPlaceVia", "stepsVia", "catcher", "fib", "fibSteps", "down", "downSteps", "twice"});
    // (Results of one sign summed, where they may be infinite; one of
    // another sign read as a text.)
    h.AddMethod("inPlaceVia", "$0:=inPlace($1-0.5)+inPlace($1*2)\nvE:=vE+String(inPlace(-$1+1))");
    h.AddMethod("stepsVia", "$0:=steps($1-0.5)+steps($1*2)\nvE:=vE+String(steps(-$1+1))");
    // Recursions whose base case is computed in place, and one that reaches
    // the stack's limit through such calls: as through their steps.
    h.AddMethod("fib", "// in place\nIf ($1<2)\n$0:=$1\nElse\n$0:=fib($1-1)+fib($1-2)\nEnd if");
    h.AddMethod("fibSteps", "// by steps\nIf (($1)<2)\n$0:=($1)\nElse\n$0:=fibSteps($1-1)+fibSteps($1-2)\nEnd if");
    h.AddMethod("down", "If ($1<1)\n$0:=$1\nElse\n$0:=down($1-1)+1\nEnd if");
    h.AddMethod("downSteps", "If (($1)<1)\n$0:=($1)\nElse\n$0:=downSteps($1-1)+1\nEnd if");
    h.AddMethod("twice", "$0:=$1*2");
    ASSERT_EQ(h.Run("vR:=fib(15)+fib(1.5)\nvS:=fibSteps(15)+fibSteps(1.5)"), 0);
    EXPECT_EQ(h.Real("vR"), 610 + 1.5);
    EXPECT_EQ(h.Real("vS"), h.Real("vR"));
    ASSERT_EQ(h.Run("vR:=down(300)\nvS:=downSteps(300)"), 0);
    EXPECT_EQ(h.Real("vR"), 300);
    EXPECT_EQ(h.Real("vS"), 300);
    const int deep = h.Run("vR:=-1\nvR:=down(10000000)");
    EXPECT_NE(deep, 0);
    EXPECT_EQ(h.Real("vR"), -1);
    EXPECT_EQ(h.Run("vS:=-1\nvS:=downSteps(10000000)"), deep);
    EXPECT_EQ(h.Real("vS"), -1);
    ASSERT_EQ(h.Run("vR:=down(3)"), 0);   // the context runs on after the limit
    EXPECT_EQ(h.Real("vR"), 3);
    h.AddMethod("catcher", "$s:=Get call stack\nvE:=vE+Value to text(Error)+\"@\"+Json stringify($s)+\";\"");
    for (const Shape& shape : shapes) {
        h.AddMethod("inPlace", shape.fInPlace);
        h.AddMethod("steps", shape.fSteps);
        for (const char* caller : callers) {
            for (const char* argument : arguments) {
                Outcome outcomes[2];
                std::string reads[2];
                for (int which = 0; which < 2; ++which) {
                    std::string call = caller;
                    const std::string callee = which == 0 ? "inPlace" : "steps";
                    for (const auto& [mark, name] : {std::pair{"F(A)", callee}, std::pair{"V(A)", callee + "Via"}}) {
                        for (size_t at = 0; (at = call.find(mark)) != std::string::npos;)
                            call.replace(at, 4, name + "(" + argument + ")");
                    }
                    for (int pass = 0; pass < 2; ++pass) {
                        ASSERT_EQ(h.Run("vR:=0\nvS:=0\nvE:=\"\"\nvN:=\"\"\nvK:=0\nvT:=\"t\"\nvO:=New object\n"
                                        "Declare longint(vL)\nvL:=2\nvX:=1.25"),
                                  0);
                        outcomes[which] = dl_Read(h, h.Run(call));
                        reads[which] = h.Text("vS") + "|" + h.Text("vE") + "|" + h.Text("vN") + "|" + h.Text("vK") +
                                       "|" + h.Text("vL") + "|" + h.Text("vX");
                    }
                }
                // The call chains name the callee: the one run through its
                // steps under the other's name.
                for (size_t at = 0; (at = reads[1].find("steps", at)) != std::string::npos;)
                    reads[1].replace(at, 5, "inPlace");
                const std::string what = std::string(shape.fInPlace) + " (" + argument + ") in " + caller;
                EXPECT_EQ(outcomes[0].fError, outcomes[1].fError) << what;
                EXPECT_EQ(outcomes[0].fKind, outcomes[1].fKind) << what;
                EXPECT_EQ(outcomes[0].fNumber, outcomes[1].fNumber) << what;
                EXPECT_EQ(outcomes[0].fText, outcomes[1].fText) << what;
                EXPECT_EQ(reads[0], reads[1]) << what;
            }
        }
    }
}

TEST(DecodedLines, AMethodReplacedBetweenTwoCallsOfALineRunsAsReplaced)
{
    Harness h;
    h.DeclareMethods({"f", "m"});
    h.AddMethod("f", "$0:=1");
    h.AddMethod("m", "vR:=f+f");
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Real("vR"), 2.0);
    h.AddMethod("f", "$0:=20");
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Real("vR"), 40.0);
}

TEST(DecodedLines, ACalledMethodEditedInPlaceAndFramesUsedAgainRunAsNew)
{
    // The callee's form is kept between calls only while its tokens keep it:
    // a line deleted in place runs as deleted at the next call. A frame used
    // again starts without the locals of the call before it.
    Harness h;
    h.DeclareMethods({"f", "m", "g"});
    h.AddMethod("f", "$0:=5\n$0:=7");
    h.AddMethod("m", "vR:=f");
    ASSERT_EQ(h.Run("vR:=0\nm"), 0);
    EXPECT_EQ(h.Real("vR"), 7.0);
    ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("f")), false);
    ASSERT_TRUE(tokens);
    ASSERT_TRUE(tokens->DeleteLine(1));   // "$0:=7" is line 1 now
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Real("vR"), 7.0);
    h.AddMethod("g", "$0:=$n\n$n:=$1");
    ASSERT_EQ(h.Run("vA:=g(1)\nvB:=g(2)"), 0);
    EXPECT_EQ(h.Kind("vA"), CV_Undefined);
    EXPECT_EQ(h.Kind("vB"), CV_Undefined);
}

// A callee whose lines were computed before its frame, edited in place or
// replaced between two calls of the same line, runs as it is now: lines of
// code where parameter tests were, an Else deleted, and back.
TEST(DecodedLines, ACalleeComputedBeforeItsFrameRunsAsEditedOrReplacedSinceItsLastCall)
{
    // (The same calls from g, whose argument is its parameter with a
    // constant, give the same: vC and vD.)
    Harness h;
    h.DeclareMethods({"f", "m", "g"});
    h.AddMethod("f", "If ($1<2)\n$0:=$1\nElse\n$0:=$1*2\nEnd if");
    h.AddMethod("g", "$0:=f($1-1)");
    h.AddMethod("m", "vA:=f(5)\nvB:=f(1)\nvC:=g(6)\nvD:=g(2)");
    const auto throughG = [&h] {
        EXPECT_EQ(h.Kind("vC"), h.Kind("vA"));
        EXPECT_EQ(h.Kind("vD"), h.Kind("vB"));
        if (h.Kind("vA") == CV_Real)
            EXPECT_EQ(h.Real("vC"), h.Real("vA"));
        if (h.Kind("vB") == CV_Real)
            EXPECT_EQ(h.Real("vD"), h.Real("vB"));
    };
    ASSERT_EQ(h.Run("m"), 0);
    throughG();
    EXPECT_EQ(h.Real("vA"), 10.0);
    EXPECT_EQ(h.Real("vB"), 1.0);
    ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("f")), false);
    ASSERT_TRUE(tokens);
    ASSERT_TRUE(tokens->DeleteLine(3));   // "If ($1<2)\n$0:=$1\n$0:=$1*2\nEnd if"
    ASSERT_EQ(h.Run("m"), 0);
    throughG();
    EXPECT_EQ(h.Kind("vA"), CV_Undefined);
    EXPECT_EQ(h.Real("vB"), 2.0);
    h.AddMethod("f", "vS:=$1\n$0:=$1+100");
    ASSERT_EQ(h.Run("m"), 0);
    throughG();
    EXPECT_EQ(h.Real("vA"), 105.0);
    EXPECT_EQ(h.Real("vB"), 101.0);
    EXPECT_EQ(h.Real("vS"), 1.0);
    h.AddMethod("f", "$0:=$1-1");
    ASSERT_EQ(h.Run("m"), 0);
    throughG();
    EXPECT_EQ(h.Real("vA"), 4.0);
    EXPECT_EQ(h.Real("vB"), 0.0);
    // A recursion whose base case its calls decide at the If: its sum
    // deleted in place, then replaced by a method of another shape.
    h.AddMethod("f", "If ($1<2)\n$0:=$1\nElse\n$0:=f($1-1)+f($1-2)\nEnd if");
    ASSERT_EQ(h.Run("m"), 0);
    throughG();
    EXPECT_EQ(h.Real("vA"), 5.0);
    EXPECT_EQ(h.Real("vB"), 1.0);
    tokens = ovak::VRefPtr<V8ZTokens>(h.Root().RetainMethod(ovak::VString("f")), false);
    ASSERT_TRUE(tokens);
    ASSERT_TRUE(tokens->DeleteLine(4));   // "If ($1<2)\n$0:=$1\nElse\nEnd if"
    ASSERT_EQ(h.Run("m"), 0);
    throughG();
    EXPECT_EQ(h.Kind("vA"), CV_Undefined);
    EXPECT_EQ(h.Real("vB"), 1.0);
    h.AddMethod("f", "If ($1>=2)\n$0:=$1\nElse\n$0:=f($1+4)+1\nEnd if");
    ASSERT_EQ(h.Run("m"), 0);
    throughG();
    EXPECT_EQ(h.Real("vA"), 5.0);
    EXPECT_EQ(h.Real("vB"), 6.0);
}

TEST(DecodedLines, CallbackAndTextLinesAreDecoded)
{
    // The lines of a filter and a reduce callback, text constants, a member
    // read by brackets and a member call alone on its line take the decoded
    // path; member calls inside an expression and braces after a member are
    // left to the evaluator.
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", "$1.result:=($1.value.value>500)\n$1.accumulator:=$1.accumulator+$1.value.value\n"
                     "vO.a.b:=-vO.c\nvR:=\"a\"+vO.t\nvR:=vO[\"k\"]\nvR:=vO.f(1)\nvO.push(1)\nvR:=vO.a{1}\naL{1}.x:=1");
    ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("m")), false);
    ASSERT_TRUE(tokens);
    ASSERT_EQ(tokens->GetCount(), 9);
    for (int line = 1; line <= 9; ++line)
        EXPECT_EQ(VLineCode::DecodeStatement(tokens->GetLine(line)) != nullptr, line <= 5 || line == 7) << line;
}

TEST(DecodedLines, VariablesFoundByNumberStayWithTheirFrameAndScope)
{
    // Each frame of a recursion has its own locals, found again after the
    // frames below it ended; one name in other cases is one variable; a
    // method called by its text name runs as replaced.
    Harness h;
    h.DeclareMethods({"depth", "setP", "cb"});
    h.AddMethod("depth", "$x:=$1*10\n$y:=0\nIf ($1>0)\n$y:=depth($1-1)\nEnd if\n$0:=$x+$y");
    h.AddMethod("setP", "vShared:=vShared+$1\n$0:=VSHARED");
    ASSERT_EQ(h.Run("vR:=depth(3)"), 0);
    EXPECT_EQ(h.Real("vR"), 60.0);   // 30+20+10+0
    ASSERT_EQ(h.Run("vShared:=1\nFor ($i;1;3)\nvR:=setP($i)+vshared\nEnd for"), 0);
    EXPECT_EQ(h.Real("vR"), 14.0);   // vShared 7, twice
    ASSERT_EQ(h.Run("For (vI;1;2)\nEnd for\nFor (VI;5;6)\nvR:=vi\nEnd for\nvR:=vR+vI"), 0);
    EXPECT_EQ(h.Real("vR"), 13.0);
    h.AddMethod("cb", "$1.result:=True");
    ASSERT_EQ(h.Run("vC:=New json array()\nvC.push(1)\nvR:=vC.filter(\"cb\").length"), 0);
    EXPECT_EQ(h.Real("vR"), 1.0);
    h.AddMethod("cb", "$1.result:=False");
    ASSERT_EQ(h.Run("vR:=vC.filter(\"cb\").length"), 0);
    EXPECT_EQ(h.Real("vR"), 0.0);
}

TEST(DecodedLines, NumbersOperatedAsTheEvaluatorOperatesThem)
{
    // The operators taken on their operand kinds give the evaluator's
    // results: the comparison tolerance, longints, division by zero, modulo
    // of reals, a sign, a text against a number.
    const char* code = "Declare longint(vL)\nvL:=7\nvR:=(1=1.0000001)&(0.1+0.2=0.3)&(vL<=7.0000001)&(vL<7.1)\n"
                       "vA:=vL*vL\nvB:=vL/2\nvD:=1/0\nvM:=-7.5%2\nvE:=vL=7\nvN:=2-vL*-3\nvF:=vL>=\"7\"";
    const char* names[] = {"vR", "vA", "vB", "vD", "vM", "vE", "vN", "vF"};
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", code);
    (void)h.Run("m");
    const int decodedError = h.Run("m");
    std::vector<std::pair<uint8_t, double>> kinds;
    for (const char* n : names)
        kinds.emplace_back(h.Kind(n), h.Kind(n) == CV_Bool ? double(h.Bool(n)) : h.Real(n));
    ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("m")), false);
    ASSERT_TRUE(tokens);
    ASSERT_EQ(h.Run("vR:=0\nvA:=0\nvB:=0\nvD:=0\nvM:=0\nvE:=0\nvN:=0"), 0);
    int evaluatedError = 0;
    for (int line = 1; line <= tokens->GetCount() && evaluatedError == 0; ++line) {
        champvar_template<256> value;
        value.fKind = CV_Undefined;
        h.Context().SetError(0);
        evaluatedError = h.Context().ExecuteFormula(tokens->GetLine(line), &value);
        DisposeCV(&value);
    }
    EXPECT_EQ(decodedError, evaluatedError);
    EXPECT_NE(decodedError, 0);   // the text on the last line: vF is not assigned
    for (size_t i = 0; i < kinds.size(); ++i) {
        const char* n = names[i];
        EXPECT_EQ(kinds[i].first, h.Kind(n)) << n;
        EXPECT_EQ(kinds[i].second, h.Kind(n) == CV_Bool ? double(h.Bool(n)) : h.Real(n)) << n;
    }
    EXPECT_TRUE(h.Bool("vR"));
    EXPECT_EQ(h.Kind("vA"), CV_Long);
    EXPECT_EQ(h.Real("vB"), 3.5);
}

TEST(DecodedLines, StatementsThroughTheEvaluatorRunAlikeAtEveryPassAndAfterAnEdit)
{
    // Lines that run through the evaluator keep what their first run found
    // of their shape (an assignment, a member target, a member call): every
    // pass of a loop runs them the same, and a line deleted in place gives
    // the lines after it their own shapes at the next run.
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", "vC:=New json array()\nvO:=Object new(\"n\";0)\nFor (vI;1;4)\nvO.n:=vO.n+vI\n"
                     "vC.push(vO.n)\nvO[\"m\"]:=vC.length\nEnd for\nvR:=vC.join(\",\")");
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Text("vR"), "1,3,6,10");
    EXPECT_EQ(h.Run("vK:=vO.m"), 0);
    EXPECT_EQ(h.Real("vK"), 4.0);
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Text("vR"), "1,3,6,10");
    ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("m")), false);
    ASSERT_TRUE(tokens);
    // Line 4 goes: the member call of line 5 is line 4 now, the member
    // assignment line 5.
    ASSERT_TRUE(tokens->DeleteLine(4));
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Text("vR"), "0,0,0,0");
    EXPECT_EQ(h.Run("vK:=vO.m"), 0);
    EXPECT_EQ(h.Real("vK"), 4.0);
}

TEST(DecodedLines, CalleesWhoseNamesShareTheirFirstBytesAreToldApart)
{
    // Names of 1 to 13 characters, each also with its last character
    // changed: more names than the context keeps slots for the methods
    // called last, so that names of every length meet in one slot, and
    // names that differ only past their first 4 or 8 bytes meet too. Each
    // call weighs its result by its place: a call that reached another
    // method would change the sum.
    Harness h;
    const std::string stem = "qabcdefghijkl";
    std::vector<std::string> names;
    for (size_t n = 1; n <= stem.size(); ++n) {
        names.push_back(stem.substr(0, n));
        names.push_back(stem.substr(0, n - 1) + "Z");
    }
    std::vector<std::string> declared = names;
    declared.push_back("m");
    h.DeclareMethods(declared);
    std::string calls = "vR:=0\nFor (vI;1;3)\n";
    double expected = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        h.AddMethod(names[i], "$0:=" + std::to_string(i + 1));
        calls += "vR:=vR+(" + names[i] + "*" + std::to_string(i + 1) + ")\n";
        expected += 3.0 * double((i + 1) * (i + 1));
    }
    calls += "End for";
    h.AddMethod("m", calls);
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Real("vR"), expected);
}

// A line's names are kept in the order they come: a long name after a
// short one (the line's target) is compared only with names of its length.
TEST(DecodedLines, NamesLongerThanTheNamesKeptBeforeThemAreDecoded)
{
    dl_ExpectAsEvaluated({"vLongerThanEightBytes:=3\nvR:=vLongerThanEightBytes+vA",
                          "vLongerThanEightBytes:=3\nvR:=vA+vLongerThanEightBytes*vLongerThanEightBytes"});
}

TEST(DecodedLines, CommandAndMemberCallLinesGiveWhatTheEvaluatorGives)
{
    // Commands inside expressions and alone on their line, and member
    // functions called alone on their line: run a second time, their
    // arguments bind from what the first run bound, with the decoded
    // values; the evaluator gives the same value, kind and error.
    const char* snippets[] = {
        "vR:=Value to text(vA)+Value to text(vT)", "vR:=Length of a text(vT)*2+Length of a text(\"ab\"+vT)",
        "vR:=Absolute value(-vA)+Absolute value(vB-10)",
        "vR:=Length of a text(vA)",   // a number for a text: 59
        "vR:=Absolute value(vT)",
        "vR:=Length of a text(inc(vT))",   // a failed argument skips the call
        "vR:=Value to text(aL{9})",        // 53 inside an argument
        "vR:=Value to text(vA;\"###.00\")",
        "vR:=Upper case(vT;*)",                  // a star
        "vR:=Choose value(vB;\"a\";\"b\";vT)",   // a repeated group
        "vR:=Position in text(\"x\";vT+\"x\")",
        "vR:=Object new(\"a\";vA;\"b\";vT).a+1",   // a member of the result
        "vR:=Value to text(Object new(\"a\";Length of a text(vT)))",
        "vR:=Length of a text",         // a mandatory argument missing
        "vR:=Length of a text(vT;1)",   // one too many
        "Append to array(aL;vA*2)\nvR:=Array length(aL)+aL{4}", "Append to array(aL;vT)\nvR:=aL{4}",
        "Append to array(vA;1)\nvR:=1",   // no array
        "Declare blob(vX)\nvOff:=0\nLong to blob(vA;vX;0;vOff)\nLong to blob(vB;vX;0;vOff)\nvOff:=4\n"
        "vR:=Blob to long(vX;0;vOff)*10+vOff",
        "Declare blob(vX)\nLong to blob(vT;vX;0)\nvR:=1",
        // Member functions of collections and objects.
        "vC.push(vA*2)\nvR:=vC.length+vC[1]", "vC.push(Object new(\"v\";vA%4))\nvR:=vC[1].v",
        "vC.push()\nvR:=vC.length", "vO.c:=New json array()\nvO.c.push(vA;vB)\nvR:=vO.c.length",
        "vC.push(vT+1)\nvR:=vC.length",   // a failed argument
        "vA.push(1)\nvR:=1",              // not an object
        "vUnset.push(1)\nvR:=1",
        "vO.a.push(1)\nvR:=1",   // a number on the way
        "vO.n.push(1)\nvR:=1",   // an undefined member on the way
        "vR:=vC.push(2)",        // a call inside an expression
    };
    dl_ExpectAsEvaluated(std::vector<const char*>(std::begin(snippets), std::end(snippets)));
    // A command's result alone into a local, over a text, into declared
    // variables and an array.
    dl_ExpectAsEvaluated({
        "$r:=Value to text(vA)\nvR:=$r",
        "vR:=Upper case(vT)\nvR:=Upper case(vR)",
        "Declare longint(vL)\nvL:=Absolute value(-2.5)\nvR:=vL",
        "Declare text(vS)\nvS:=Absolute value(-vA)\nvR:=vS",
        "Declare longint array(aX;2)\naX:=Absolute value(-2)\nvR:=aX",
    });
}

TEST(DecodedLines, CommandAndMemberCallLinesAreDecoded)
{
    // Commands in expressions and alone, and member calls alone, take the
    // decoded path; an assertion (skipped with the rest of its line when
    // disabled) and arguments the decoder does not read stay with the
    // evaluator.
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", "Append to array(aL;vA*2)\nvC.push(Object new(\"v\";vA%4))\nvR:=Value to text(vA)+\"x\"\n"
                     "vO.c.push()\nCheck assertion(vA>1)\nvR:=Upper case(vT;*)\nvC.push(1).x\nvR:=vC.push(2)");
    ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("m")), false);
    ASSERT_TRUE(tokens);
    ASSERT_EQ(tokens->GetCount(), 8);
    for (int line = 1; line <= 8; ++line)
        EXPECT_EQ(VLineCode::DecodeStatement(tokens->GetLine(line)) != nullptr, line <= 4) << line;
}

TEST(DecodedLines, ACommandArgumentOfAnotherKindThanAtItsFirstRunBindsAsNew)
{
    // The value bound at the first pass decides nothing for the next ones:
    // a text then a number (and the reverse) each take their own entry of
    // the prototype, and a kind that no entry takes raises 59 at that pass.
    struct Case {
        const char* fCode;
        int fError;
        const char* fResult;
    } cases[] = {
        {"vR:=\"\"\nFor ($i;1;4)\nIf ($i%2=0)\n$v:=$i\nElse\n$v:=\"t\"\nEnd if\nvR:=vR+Value to text($v)\nEnd for", 0,
         "t2t4"},
        {"vR:=\"\"\nFor ($i;1;4)\nIf ($i%2=1)\n$v:=$i\nElse\n$v:=\"t\"\nEnd if\nvR:=vR+Value to text($v)\nEnd for", 0,
         "1t3t"},
        {"vR:=\"\"\nFor ($i;1;3)\nIf ($i<3)\n$v:=\"ab\"\nElse\n$v:=$i\nEnd if\nvR:=vR+Value to text(Length of a "
         "text($v))\n"
         "End for",
         59, "22"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", c.fCode);
        EXPECT_EQ(h.Run("m"), c.fError) << c.fCode;
        EXPECT_EQ(h.Text("vR"), c.fResult) << c.fCode;
    }
}

TEST(DecodedLines, ArgumentsComputedIntoTheCalleesFrameGiveWhatTheEvaluatorGives)
{
    // Arguments of an operand and a constant are read apart from the steps
    // when the operand holds a real; any other kind takes the steps.
    const char* snippets[] = {
        "vR:=inc(vA-1)*inc(-vA*2)+inc(vB+0.5)",
        "vR:=inc(vT-1)",
        "vR:=inc(vUnset*2)",
        "vR:=inc(aL{vB}-1)",
        "Declare longint(vL)\nvL:=3\nvR:=inc(vL+1)",
        "<>vI:=4\nvR:=inc(<>vI*3)",
        "vR:=inc(vT)",   // a text into the callee's frame: error 15 there
    };
    dl_ExpectAsEvaluated(std::vector<const char*>(std::begin(snippets), std::end(snippets)));
}

TEST(DecodedLines, ACallThatStartsAnExpressionGivesWhatTheEvaluatorGives)
{
    // The result of a call that starts an expression becomes its value where
    // it is taken as it is; any other result, a sign, a member read or a
    // failed call takes the operand's way.
    const char* snippets[] = {
        "vR:=echo(vA)+inc(vB)",   "vR:=echo(vA)*inc(vB)-echo(1)",
        "vR:=echo(vT)+\"s\"",     "vR:=echo(vUnset)+1",
        "vR:=echo(vUnset)",       "vR:=-echo(vA)+1",
        "vR:=echo(True) | False", "vR:=echo(!2020-01-02!)+1",
        "vR:=echo(vO).a+1",       "vR:=echo(vA).a+1",
        "vR:=echo(vO)",           "vR:=echo(vA)>=inc(vB)",
        "vR:=late(vA)+1",         "vR:=late(vT)+\"y\"",
        "vR:=inc(vT)+1",          "vR:=vUnset*echo(vA)",
        "vR:=(echo(vA)+1)*2",
    };
    dl_ExpectAsEvaluated(std::vector<const char*>(std::begin(snippets), std::end(snippets)));
}

TEST(DecodedLines, ParametersAndProcessVariablesPassedOnGiveWhatTheStepsGive)
{
    // An argument that is the caller's parameter alone, a process variable
    // alone, or a parameter with a constant goes into the callee's frame
    // without the steps; the same argument beside one that calls a method
    // (the callee ignores it) takes the steps. Both give the same value,
    // kind and error for every kind passed.
    const char* shapes[][2] = {
        {"inc($1-1)", "inc2($1-1;inc(0))"},     {"inc(-$1*2)", "inc2(-$1*2;inc(0))"},
        {"inc($1+0.5)", "inc2($1+0.5;inc(0))"}, {"echo($1)", "echo2($1;inc(0))"},
        {"echo(vQ)", "echo2(vQ;inc(0))"},       {"inc(vQ)", "inc2(vQ;inc(0))"},
    };
    const char* values[] = {"5", "-2.5", "\"t\"", "True", "Object new(\"a\";1)", "vUnset"};
    for (const auto& shape : shapes) {
        for (const char* value : values) {
            Harness h;
            h.DeclareMethods({"inc", "inc2", "echo", "echo2", "viaShape", "viaSteps"});
            h.AddMethod("inc", "$0:=$1+1");
            h.AddMethod("inc2", "$0:=$1+1");
            h.AddMethod("echo", "$0:=$1");
            h.AddMethod("echo2", "$0:=$1");
            h.AddMethod("viaShape", std::string("vQ:=$1\nvR:=") + shape[0]);
            h.AddMethod("viaSteps", std::string("vQ:=$1\nvR:=") + shape[1]);
            for (int pass = 0; pass < 2; ++pass) {   // the second run from the decoded lines
                const std::string call = std::string("(") + value + ")";
                const Outcome shaped = dl_Read(h, h.Run("vR:=-1\nviaShape" + call));
                const Outcome stepped = dl_Read(h, h.Run("vR:=-1\nviaSteps" + call));
                EXPECT_EQ(shaped.fError, stepped.fError) << shape[0] << " " << value;
                EXPECT_EQ(shaped.fKind, stepped.fKind) << shape[0] << " " << value;
                EXPECT_EQ(shaped.fNumber, stepped.fNumber) << shape[0] << " " << value;
                EXPECT_EQ(shaped.fText, stepped.fText) << shape[0] << " " << value;
            }
        }
    }
}

// A method's result assigned alone in a loop, its one argument read where it
// lies (a process variable, a local, a parameter, a parameter with a
// constant), from callees whose lines all run in place: what it gives is what
// the same call gives with its argument an interprocess variable, which is
// evaluated and run in full. Targets of every kind (declared of the result's
// kind, of another number kind, a text; holding a text; a local, a typed or
// untyped parameter, the argument's own variable); callees that leave $0
// unset, stop in place at a move into a typed boolean, or give a date.
TEST(DecodedLines, ACallAloneOfACalleeInPlaceGivesWhatAnEvaluatedArgumentGives)
{
    const char* const callees[] = {
        "$0:=$1+1",
        "$0:=$1",
        "Declare longint($0;$1)\n$0:=$1+1",
        "Declare real($0;$1)\n$0:=$1*0.5",
        "Declare boolean($0)\n$0:=$1",
        "If ($1<0)\n$0:=$1\nEnd if",
        "If ($1<2)\n$0:=$1\nElse\n$0:=$1*2\nEnd if",
    };
    // Declarations before the loop, the statement of the call F, and what
    // reads its target after the loop (S: the argument's own variable).
    const struct {
        const char* fSetUp;
        const char* fStatement;
        const char* fRead;
    } targets[] = {
        {"", "vR:=F", ""},
        {"Declare longint(vR)", "vR:=F", ""},
        {"Declare real(vR)", "vR:=F", ""},
        {"Declare text(vR)", "vR:=F", ""},
        {"vR:=\"t\"", "vR:=F", ""},
        {"", "$r:=F", "vR:=$r"},
        {"Declare longint($r)", "$r:=F", "vR:=$r"},
        {"", "$2:=F", "vR:=$2"},
        {"Declare longint($2)", "$2:=F", "vR:=$2"},
        {"", "S:=F", "vR:=S"},
    };
    // The argument read where it lies and its variable, then the same
    // evaluated.
    const char* const arguments[][4] = {
        {"vX", "vX", "<>vX", "<>vX"},
        {"$x", "$x", "<>vX", "<>vX"},
        {"$1", "$1", "<>vX", "<>vX"},
        {"$1-1", "$1", "<>vX-1", "<>vX"},
    };
    const char* const values[] = {"4", "2.5", "-3", "True", "\"12\"", "!2020-01-02!"};
    const auto replaced = [](std::string inText, const std::string& inWhat, const std::string& inBy) {
        for (size_t at = 0; (at = inText.find(inWhat, at)) != std::string::npos; at += inBy.size())
            inText.replace(at, inWhat.size(), inBy);
        return inText;
    };
    for (const char* callee : callees) {
        for (const auto& target : targets) {
            for (const auto& argument : arguments) {
                Harness shaped, evaluated;
                Harness* const harnesses[] = {&shaped, &evaluated};
                for (int which = 0; which < 2; ++which) {
                    const std::string call = std::string("f(") + argument[which * 2] + ")";
                    const std::string self = argument[which * 2 + 1];
                    harnesses[which]->DeclareMethods({"f", "caller"});
                    harnesses[which]->AddMethod("f", callee);
                    harnesses[which]->AddMethod("caller",
                                                "vX:=$1\n$x:=$1\n<>vX:=$1\n" + std::string(target.fSetUp) +
                                                    "\n$k:=0\nWhile ($k<3)\n" +
                                                    replaced(replaced(target.fStatement, "F", call), "S", self) +
                                                    "\n$k:=$k+1\nEnd while\n" + replaced(target.fRead, "S", self));
                }
                for (const char* value : values) {
                    const std::string run = std::string("caller(") + value + ";0)";
                    const Outcome fromShape = dl_Read(shaped, shaped.Run(run));
                    const Outcome fromEvaluation = dl_Read(evaluated, evaluated.Run(run));
                    const std::string what = std::string(callee) + " | " + target.fSetUp + " " + target.fStatement +
                                             " | f(" + argument[0] + ") with " + value;
                    EXPECT_EQ(fromShape.fError, fromEvaluation.fError) << what;
                    EXPECT_EQ(fromShape.fKind, fromEvaluation.fKind) << what;
                    EXPECT_EQ(fromShape.fNumber, fromEvaluation.fNumber) << what;
                    EXPECT_EQ(fromShape.fText, fromEvaluation.fText) << what;
                }
            }
        }
    }
    // A callee edited in place between two runs of the loop: lines that
    // stop in place, then all in place, then replaced by a method of another
    // shape.
    Harness h;
    h.DeclareMethods({"f"});
    h.AddMethod("f", "$y:=1\n$0:=$1*5");
    const std::string loop = "vX:=2\n$k:=0\nWhile ($k<3)\nvR:=f(vX)\n$k:=$k+1\nEnd while";
    ASSERT_EQ(h.Run(loop), 0);
    EXPECT_EQ(h.Real("vR"), 10);
    ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("f")), false);
    ASSERT_TRUE(tokens);
    ASSERT_TRUE(tokens->DeleteLine(1));   // "$0:=$1*5"
    ASSERT_EQ(h.Run(loop), 0);
    EXPECT_EQ(h.Real("vR"), 10);
    h.AddMethod("f", "$0:=$1+1");
    ASSERT_EQ(h.Run(loop), 0);
    EXPECT_EQ(h.Real("vR"), 3);
    h.AddMethod("f", "$0:=Value to text($1)+\"!\"");
    ASSERT_EQ(h.Run(loop), 0);
    EXPECT_EQ(h.Text("vR"), "2!");
}

// A recursion made only of calls alone of a parameter with a constant,
// decided at its If, reaches the stack's limit with the error its steps
// reach it with, and the context runs on after it.
TEST(DecodedLines, ARecursionOfCallsAloneEndsAtTheStackAsItsStepsDo)
{
    Harness h;
    h.DeclareMethods({"down", "downSteps"});
    h.AddMethod("down", "If ($1<1)\n$0:=$1\nElse\n$0:=down($1-1)\nEnd if");
    h.AddMethod("downSteps", "If (($1)<1)\n$0:=($1)\nElse\n$0:=downSteps(($1)-1)\nEnd if\n$n:=0");
    ASSERT_EQ(h.Run("vR:=down(300)\nvS:=downSteps(300)"), 0);
    EXPECT_EQ(h.Real("vR"), 0);
    EXPECT_EQ(h.Real("vS"), 0);
    const int deep = h.Run("vR:=-1\nvR:=down(10000000)");
    EXPECT_EQ(deep, -9996);
    EXPECT_EQ(h.Real("vR"), -1);
    EXPECT_EQ(h.Run("vS:=-1\nvS:=downSteps(10000000)"), deep);
    EXPECT_EQ(h.Real("vS"), -1);
    ASSERT_EQ(h.Run("vR:=down(3)"), 0);
    EXPECT_EQ(h.Real("vR"), 0);
}

TEST(DecodedLines, CallsInTheFramesOfTheirDepthKeepTheirParametersApart)
{
    // Calls whose arguments run no code compute them into their callee's
    // frame of that depth, kept from call to call. A text parameter the
    // callee changes leaves the caller's variable alone; a call with fewer
    // arguments than the last one at its depth receives only its own;
    // recursion reads each depth's own parameters; runaway recursion still
    // ends with the stack error.
    Harness h;
    h.DeclareMethods({"bang", "three", "second", "down", "deep", "inc"});
    h.AddMethod("bang", "$1:=$1+\"!\"\n$0:=$1");
    h.AddMethod("three", "$0:=$1*100+$2*10+$3");
    h.AddMethod("second", "$0:=$2");
    h.AddMethod("down", "If ($1>0)\n$0:=$2+down($1-1;$2+\"<\")\nElse\n$0:=$2\nEnd if");
    h.AddMethod("deep", "$0:=deep($1+1)");
    h.AddMethod("inc", "$0:=$1+1");
    ASSERT_EQ(h.Run("vT:=\"ab\"\nvR:=bang(vT)+bang(vT)"), 0);
    EXPECT_EQ(h.Text("vR"), "ab!ab!");
    EXPECT_EQ(h.Text("vT"), "ab");
    ASSERT_EQ(h.Run("vR:=three(1;2;3)"), 0);
    EXPECT_EQ(h.Real("vR"), 1023.0);   // left to right
    // The same depth with one argument, then through the stack's cells (an
    // argument with a call): the same outcome, never the 2 of the call before.
    const int inFrame = h.Run("vR:=-1\nvR:=three(1;2;3)+second(5)");
    const uint8_t inFrameKind = h.Kind("vR");
    const double inFrameValue = inFrameKind == CV_Real ? h.Real("vR") : 0;
    const int onStack = h.Run("vR:=-1\nvR:=three(1;2;3)+second(inc(4))");
    EXPECT_EQ(inFrame, onStack);
    EXPECT_EQ(inFrameKind, h.Kind("vR"));
    if (inFrameKind == CV_Real) {
        EXPECT_EQ(inFrameValue, h.Real("vR"));
    }
    EXPECT_NE(inFrameValue, 1025.0);
    ASSERT_EQ(h.Run("vR:=down(3;\"a\")"), 0);
    EXPECT_EQ(h.Text("vR"), "aa<a<<a<<<");
    EXPECT_EQ(h.Run("vR:=deep(1)"), -9996);
    ASSERT_EQ(h.Run("vR:=down(2;\"b\")"), 0);
    EXPECT_EQ(h.Text("vR"), "bb<b<<");
}

TEST(DecodedLines, CallsOfOneLineWhoseCalleesShareASlotEachReachTheirOwn)
{
    // Two callees whose names choose the same slot among the methods called
    // last, called in turn on one line and from a second line: each call
    // that finds its slot by its site must still reach its own method.
    std::vector<std::string> pair;
    for (int i = 0; i < 200 && pair.size() < 2; ++i) {
        const std::string name = "p" + std::to_string(i);
        unsigned char token[8] = {uint8_t(name.size())};
        std::memcpy(token + 1, name.data(), name.size());
        const uint32_t slot = VDBLanguageContext_interpreted::CalledMethodHash(token) % 8;
        if (pair.empty() ||
            slot == VDBLanguageContext_interpreted::CalledMethodHash(reinterpret_cast<const unsigned char*>(
                        (std::string(1, char(pair[0].size())) + pair[0]).c_str())) %
                        8)
            pair.push_back(name);
    }
    ASSERT_EQ(pair.size(), 2u);
    Harness h;
    h.DeclareMethods({pair[0], pair[1], "m"});
    h.AddMethod(pair[0], "$0:=$1+1");
    h.AddMethod(pair[1], "$0:=$1*3");
    h.AddMethod("m", "vR:=0\nFor (vI;1;3)\nvR:=vR+(" + pair[0] + "(vI)*10)+" + pair[1] + "(vI)\nvR:=vR+" + pair[1] +
                         "(1)+" + pair[0] + "(1)\nEnd for");
    ASSERT_EQ(h.Run("m"), 0);
    // (2+3+4)*10 + (3+6+9) + 3*(3+2)
    EXPECT_EQ(h.Real("vR"), 90.0 + 18.0 + 15.0);
    // The slot taken between two calls of one site by a call that finds it
    // by name (its argument reads a member): the site finds its own again.
    h.AddMethod("m", "vO:=Object new(\"a\";1)\nvR:=0\nFor (vI;1;3)\nvR:=vR+" + pair[0] + "(vI)\nvR:=vR+" + pair[1] +
                         "(vO.a)\nEnd for");
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Real("vR"), 9.0 + 9.0);
}

// An element read into a variable (of a collection or an object by
// brackets, of an array by braces, through a variable or a parameter) is
// the variable's own value: changing the container afterwards leaves it as
// it was read, and a text variable read into another keeps its own text.
TEST(DecodedLines, ElementsReadIntoVariablesKeepTheirValueOnceTheContainerChanges)
{
    const std::string collection = R"(vC:=Json parse("[\"a\",2,true,{\"k\":1},[5],null]"))"
                                   "\nvO:=Object new(\"t\";\"x\";\"n\";3)\nvI:=0\n";
    // fText: vR as a text (texts; objects and collections as JSON), fNumber: as a
    // number (numbers, booleans); fAfter: a line that reads the container's
    // element again into vS, which must have changed ("" none).
    struct Case {
        std::string fBody;
        uint8_t fKind;
        std::string fText;
        double fNumber;
        std::string fAfter;
    };
    const Case cases[] = {
        {collection + "vR:=vC[vI%6]\nvC[0]:=\"changed\"", CV_StrUnicode, "a", 0, "vS:=vC[0]"},
        {collection + "vR:=vC[1]\nvC[1]:=7", CV_Real, "", 2, "vS:=vC[1]"},
        {collection + "vR:=vC[2]\nvC[2]:=False", CV_Bool, "", 1, "vS:=vC[2]"},
        {collection + "vR:=vC[vI+4]\nvC[4]:=0", CV_Collection, "[5]", 0, ""},
        {collection + "vR:=vC[3]\nvC[3]:=\"o\"", CV_Object, "{\"k\":1}", 0, ""},
        {collection + "vR:=vC[5]", CV_Null, "", 0, ""},
        // In a loop: a null element first, then a text one over it.
        {collection + "vC.push(\"b\")\nFor ($k;5;6)\nvR:=vC[$k]\nEnd for\nvC[6]:=\"c\"", CV_StrUnicode, "b", 0,
         "vS:=vC[6]"},
        {collection + "vR:=vO[\"t\"]\nvO.t:=\"y\"", CV_StrUnicode, "x", 0, "vS:=vO.t"},
        {collection + "vR:=vO[\"n\"]+1\nvO.n:=0", CV_Real, "", 4, ""},
        {collection + "vR:=vO[\"missing\"]", CV_Undefined, "", 0, ""},
        {collection + "vR:=first(vC)", CV_StrUnicode, "a", 0, "vS:=vC[0]"},
        // The key's call replaces the collection: the element is the one of
        // the collection read before the key.
        {collection + "vR:=vC[swap(0)]", CV_StrUnicode, "a", 0, "vS:=vC[0]"},
        {"vS:=\"abc\"\nvR:=vS\nvS:=\"z\"", CV_StrUnicode, "abc", 0, "vS:=vS"},
        {"vS:=\"abc\"\nvR:=vS+\"d\"", CV_StrUnicode, "abcd", 0, "vS:=vS"},
        {"Declare text array(aT;2)\naT{1}:=\"p\"\nvI:=0\nvR:=aT{vI%2+1}\naT{1}:=\"q\"", CV_StrUnicode, "p", 0,
         "vS:=aT{1}"},
        {"Declare real array(aR;2)\naR{2}:=2.5\nvR:=aR{2}\naR{2}:=0", CV_Real, "", 2.5, "vS:=aR{2}"},
        {"Declare longint array(aL;2)\naL{1}:=-3\nvR:=aL{1}\naL{1}:=0", CV_Long, "", -3, "vS:=aL{1}"},
        {"Declare boolean array(aB;2)\naB{1}:=True\nvR:=aB{1}\naB{1}:=False", CV_Bool, "", 1, "vS:=aB{1}"},
        {"Declare object array(aO;1)\naO{1}:=Object new(\"k\";1)\nvR:=aO{1}\naO{1}:=Object new()", CV_Object,
         "{\"k\":1}", 0, ""},
    };
    for (const Case& c : cases) {
        Harness h;
        h.DeclareMethods({"first", "swap", "m"});
        h.AddMethod("first", "$0:=$1[0]\n$1[0]:=\"changed\"");
        h.AddMethod("swap", "vC:=New json array()\nvC.push(\"z\")\n$0:=$1");
        h.AddMethod("m", c.fBody);
        for (int run = 0; run < 2; ++run) {   // the second from the decoded lines
            ASSERT_EQ(h.Run("m"), 0) << c.fBody;
            EXPECT_EQ(h.Kind("vR"), c.fKind) << c.fBody;
            const bool number = c.fKind == CV_Real || c.fKind == CV_Long || c.fKind == CV_Bool;
            if (number)
                EXPECT_EQ(c.fKind == CV_Bool ? double(h.Bool("vR")) : h.Real("vR"), c.fNumber) << c.fBody;
            else if (c.fKind == CV_Object || c.fKind == CV_Collection) {
                ASSERT_EQ(h.Run("vJ:=JSON Stringify(vR)"), 0) << c.fBody;
                EXPECT_EQ(h.Text("vJ"), c.fText) << c.fBody;
            } else
                EXPECT_EQ(h.Text("vR"), c.fText) << c.fBody;
            if (!c.fAfter.empty()) {
                ASSERT_EQ(h.Run(c.fAfter), 0) << c.fBody;
                if (number)
                    EXPECT_NE(c.fKind == CV_Bool ? double(h.Bool("vS")) : h.Real("vS"), c.fNumber) << c.fBody;
                else
                    EXPECT_NE(h.Text("vS"), c.fText) << c.fBody;
            }
        }
    }
    // The same reads give what the evaluator gives, errors too: out of the
    // collection, below it, not whole, through a null value, and on a
    // container that the key's call changes first.
    dl_ExpectAsEvaluated({
        "vI:=0\nvR:=vC[vI%1]",
        "vR:=vC[vA]",
        "vR:=vC[-vB+1]",
        "vR:=vC[vB/4]",
        "vR:=vC[vA%0]",
        "vR:=vO[vT]",
        "vR:=vO[\"a\"]+vO[\"a\"]",
        "vN:=Null\nvR:=vN[0]",
        "vN:=Null\nvR:=vN[\"a\"]",
        "vR:=vT[0]",
        "vR:=aL{vA%3+1}",
        "vR:=aL{vA}",
        "vR:=vC[inc(-1)]",
        // Text elements by position: into a variable of another kind, over
        // a text, an empty one, into declared variables, out of range, and
        // within larger expressions.
        "vC.push(\"s\")\nvI:=1\nvR:=vC[vI]",
        "vC.push(\"s\")\nvR:=\"old\"\nvR:=vC[vA-6]+vR\nvR:=vC[1]",
        "vC.push(\"\")\nvR:=vC[1]",
        "vC.push(\"s\")\nDeclare text(vS)\nvS:=vC[1]\nvR:=vS+vS",
        "vC.push(\"12\")\nDeclare longint(vL)\nvL:=vC[1]\nvR:=vL",
        "vC.push(\"s\")\nvR:=vC[2]",
        "vC.push(\"s\")\nvR:=vC[vA-8]",
        "vC.push(\"s\")\nvR:=vC[vA%6]+vC[1]",
        "vC.push(\"s\")\nvR:=echo(vC[1])",
        // Read alone into a variable: twice, into a local, into an array,
        // over the collection itself; a number element, a key of another
        // kind or outside the longints, and containers that are no
        // collection.
        "vC.push(\"s\")\nvR:=vC[vA-6]\nvR:=vC[vA-6]",
        "vC.push(\"s\")\n$t:=vC[vB-1]\nvR:=$t",
        "vC.push(\"s\")\nDeclare text array(aT;2)\naT:=vC[vB-1]\nvR:=aT",
        "vC.push(\"s\")\nvC:=vC[vB-1]\nvR:=vC",
        "vC.push(\"s\")\nvR:=vC[vB-2]",
        "vC.push(\"s\")\nvR:=vC[vT]",
        "vC.push(\"s\")\nvR:=vC[vA*1000000000]",
        "vC.push(\"s\")\nvR:=vO[vB-1]",
        "vC.push(\"s\")\nvR:=vT[vB-1]",
    });
}

// Remainders and sums of reals and longints, negative operands, a
// remainder or a division by zero: decoded lines give what the evaluator
// gives, alone and in groups.
TEST(DecodedLines, RemaindersAndSumsOfNumbersGiveWhatTheEvaluatorGives)
{
    const char* const values[] = {"7", "-7", "7.5", "-7.5", "0", "2147483647", "vL", "-vL", "vZ"};
    const char* const divisors[] = {"3", "-3", "2.5", "0", "vL", "vZ", "0.4"};
    std::vector<std::string> cases;
    for (const char* v : values)
        for (const char* d : divisors) {
            const std::string prefix = "Declare longint(vL;vZ)\nvL:=5\nvZ:=0\nvX:=";
            cases.push_back(prefix + v + "\nvR:=vX%" + d);
            cases.push_back(prefix + v + "\nvR:=(vX%" + d + ")+1");
            // (0/0 is not a number, which the comparison cannot match.)
            if (std::string(v) != "0" && std::string(v) != "vZ")
                cases.push_back(prefix + v + "\nvR:=vX/" + d);
            cases.push_back(prefix + v + "\nvR:=(vX%" + d + ")+vL");
            cases.push_back(prefix + v + "\nvR:=Num((vX%" + d + ")<1)");
        }
    std::vector<const char*> snippets;
    for (const std::string& c : cases)
        snippets.push_back(c.c_str());
    dl_ExpectAsEvaluated(snippets);

    struct Pinned {
        const char* fBody;
        int fError;
        double fValue;
    };
    const Pinned pinned[] = {
        {"vX:=-7\nvR:=vX%3", 0, -1},
        {"vX:=7\nvR:=vX%-3", 0, 1},
        {"vX:=7.5\nvR:=(vX%5)+1", 0, 4},
        {"vX:=7\nvR:=(vX%0)+1", 0, 1},
        {"Declare longint(vL)\nvL:=-9\nvR:=(vL%4)+1", 0, 0},
        {"Declare longint(vL)\nvL:=2147483647\nvR:=vL+1", 0, 2147483648.0},
    };
    for (const Pinned& c : pinned) {
        Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", c.fBody);
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(h.Run("m"), c.fError) << c.fBody;
            EXPECT_EQ(h.Real("vR"), c.fValue) << c.fBody;
        }
    }
}

namespace {
class DecodedLinesOfFields : public datatest::DataFixture {};
}   // namespace

// Fields of every kind passed to a callee computed before its frame give
// what they give through its steps; a field added to itself, and a variable
// added to a field, through a line whose target its first step reads.
TEST_F(DecodedLinesOfFields, FieldsPassedToCalleesAndAddedToTargetsReadFirst)
{
    AddClient("Ann", 41, 10.5);
    Harness& h = *fHarness;
    h.DeclareMethods({"inPlace", "steps"});
    h.AddMethod("inPlace", "If ($1>=11)\n$0:=$1*2\nElse\n$0:=$1-1\nEnd if");
    h.AddMethod("steps", "If (($1)>=11)\n$0:=($1)*2\nElse\n$0:=($1)-1\nEnd if");
    ASSERT_EQ(h.Run("Select all records([Clients])\nGo to first record([Clients])"), 0);
    for (const char* field : {"[Clients]Amount", "[Clients]Code", "[Clients]Name"}) {
        Outcome outcomes[2];
        for (int which = 0; which < 2; ++which) {
            for (int pass = 0; pass < 2; ++pass) {
                ASSERT_EQ(h.Run("vR:=0"), 0);
                outcomes[which] =
                    dl_Read(h, h.Run(std::string("vR:=") + (which == 0 ? "inPlace(" : "steps(") + field + ")"));
            }
        }
        EXPECT_EQ(outcomes[0].fError, outcomes[1].fError) << field;
        EXPECT_EQ(outcomes[0].fKind, outcomes[1].fKind) << field;
        EXPECT_EQ(outcomes[0].fNumber, outcomes[1].fNumber) << field;
        EXPECT_EQ(outcomes[0].fText, outcomes[1].fText) << field;
    }
    ASSERT_EQ(h.Run("vR:=inPlace([Clients]Amount)+inPlace([Clients]Code)"), 0);
    EXPECT_EQ(h.Real("vR"), 9.5 + 82);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(h.Run("[Clients]Amount:=[Clients]Amount+1.5\nvR:=[Clients]Amount\nvR:=vR+[Clients]Amount\n"
                        "vN:=[Clients]Code\nvN:=vN+[Clients]Code*2"),
                  0);
        EXPECT_EQ(h.Real("vR"), 2 * (10.5 + 1.5 * (pass + 1)));
        EXPECT_EQ(h.Real("vN"), (41 + 41) * 2);   // left to right
    }
}
