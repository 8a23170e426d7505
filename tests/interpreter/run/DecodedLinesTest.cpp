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
    const char* expressions[] = {
        "2+3*4",             // left to right: 20
        "-vA*2",             // the sign belongs to the operand
        "1--vA",             // a second "-" negates
        "1+*2",              // "*" where an operand belongs is ignored
        "(vA+1)*(vB-0.5)/4",
        "vA\\2+(vA%3)",
        "vUnset+1",          // an undefined variable
        "vUnset",
        "vT+1",              // a text and a number: error 15
        "vA/0",
        "(1<2)&(vA>=2)",
        "inc(vA)+inc(-vA)",  // project method calls
        "inc(inc(vA))*2",
        "inc",               // a call without its parameter
        "inc(vA;vT)",
        "inc(vT+1)",         // a failed argument skips the call
        "$1+1",              // a parameter the code did not receive
        "vA 2",              // two operands side by side: error 50
        "vA+",
    };
    for (const char* expression : expressions) {
        Harness h;
        h.DeclareMethods({"inc", "m"});
        h.AddMethod("inc", "$0:=$1+1");
        ASSERT_EQ(h.Run("vA:=7\nvB:=2\nvT:=\"text\""), 0);
        const std::string line = std::string("vR:=") + expression;
        h.AddMethod("m", line);
        // The line as a method line, run twice so that the second run uses
        // what the first one decoded.
        (void)h.Run("vR:=-1\nm");
        const int decodedError = h.Run("vR:=-1\nm");
        const Outcome decoded = dl_Read(h, decodedError);
        // The same tokens through the evaluator.
        ASSERT_EQ(h.Run("vR:=-1"), 0);
        ovak::VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(ovak::VString("m")), false);
        ASSERT_TRUE(tokens);
        h.Context().SetError(0);
        champvar_template<256> value;
        value.fKind = CV_Undefined;
        const int evaluatedError = h.Context().ExecuteFormula(tokens->GetLine(1), &value);
        DisposeCV(&value);
        const Outcome evaluated = dl_Read(h, evaluatedError);
        EXPECT_EQ(decoded.fError, evaluated.fError) << line;
        EXPECT_EQ(decoded.fKind, evaluated.fKind) << line;
        EXPECT_EQ(decoded.fNumber, evaluated.fNumber) << line;
        EXPECT_EQ(decoded.fText, evaluated.fText) << line;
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
