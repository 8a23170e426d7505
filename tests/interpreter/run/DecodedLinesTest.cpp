// Lines that a method runs from their decoded form give what the evaluator
// gives for the same tokens: the same value and kind, the same error number.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "toolbox/VRefPtr.h"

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
    };
    for (const char* snippet : snippets) {
        Harness h;
        h.DeclareMethods({"inc", "m"});
        h.AddMethod("inc", "$0:=$1+1");
        const char* setUp = "vA:=7\nvB:=2\nvT:=\"text\"\nDeclare longint array(aL;3)\naL{1}:=5\naL{2}:=6\naL{3}:=8\n"
                            "Declare real array(aN;2)\nvR:=-1";
        h.AddMethod("m", snippet);
        // The lines as a method, run twice so that the second run uses what
        // the first one decoded.
        ASSERT_EQ(h.Run(setUp), 0);
        (void)h.Run("m");
        ASSERT_EQ(h.Run(setUp), 0);
        const Outcome decoded = dl_Read(h, h.Run("m"));
        // The same tokens through the evaluator, line by line.
        ASSERT_EQ(h.Run(setUp), 0);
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
