// The math commands run as method lines: rounding with its tolerance,
// truncation, integer and decimal parts, remainders of longints and reals,
// absolute values keeping their kind, random range and the tolerance setter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "values/ChampVar.h"

using interp_test::Harness;

// Checks the math commands along two routes. Text lines go through Harness::Run, which must return
// 0 before the variables they set are read back. Where the kind of an operand matters,
// vctest::Call takes the cells one by one and calls a command by its number, so a longint arrives
// as a longint. The tolerance test compares the value held by the language root before and after
// the setter runs.
TEST(MathCommands, RoundingTruncationAndParts)
{
    // Truncation and integer part go down, not towards zero: -1.5 gives -2, -2.5 gives -3. Decimal
    // part only drops the sign, so -3.25 gives 0.25 and not 0.75. Remainder rounds real operands
    // first: 7.6 becomes 8, which leaves 2 after 3, where cutting it to 7 would leave 1.
    struct Case {
        const char* fExpr;
        double fValue;
    } cases[] = {
        {"Round to places(2.5;0)", 3},       {"Round to places(-2.5;0)", -3},
        {"Round to places(1.4999999;0)", 2}, {"Round to places(1.4999998;0)", 1},
        {"Round to places(1.005;2)", 1.01},  {"Round to places(1234.5;-2)", 1200},
        {"Truncate to places(-1.5;0)", -2},  {"Truncate to places(0.29;2)", 0.29},
        {"Truncate to places(2.999;1)", 2.9}, {"Integer part(2.5)", 2},
        {"Integer part(-2.5)", -3},          {"Integer part(10000000000000.5)", 10000000000000},
        {"Decimal part(-3.25)", 0.25},       {"Decimal part(0.75)", 0.75},
        {"Decimal part(-0.75)", 0.75},       {"Decimal part(12)", 0},
        {"Remainder of a division(7.6;3)", 2}, {"Remainder of a division(-7;2.5)", -1},
        {"Square root(16)", 4},              {"Exponential(0)", 1},
        {"Natural logarithm(1)", 0},         {"Arc tangent(1)*4", M_PI},
        {"Cosine(0)", 1},                    {"Absolute value(-2.5)", 2.5},
    };
    for (const Case& c : cases) {
        Harness h;
        ASSERT_EQ(h.Run(std::string("vR:=") + c.fExpr), 0) << c.fExpr;
        EXPECT_NEAR(h.Real("vR"), c.fValue, 1e-12) << c.fExpr;
    }
}

TEST(MathCommands, LongintOperandsKeepTheirKind)
{
    // Longint cells as compiled code or typed variables pass them.
    Harness h;
    struct Case {
        int32_t fCommand;
        int32_t fA, fB;
        uint8_t fKind;
        double fValue;
    } cases[] = {
        {98, 7, -3, CV_Long, 1}, {98, -7, 3, CV_Long, -1}, {99, -5, 0, CV_Long, 5},
        {99, INT32_MIN, 0, CV_Long, double(INT32_MIN)},   // no positive counterpart: unchanged
        {98, INT32_MIN, -1, CV_Long, 0},                  // the one overflowing quotient
    };
    for (const Case& c : cases) {
        vctest::Call call(h);
        call.Long(c.fA);
        // Command 99 takes one operand, so fB stays a filler in its rows.
        if (c.fCommand == 98)
            call.Long(c.fB);
        ovak::VJSONValue r = call.Command(c.fCommand);
        EXPECT_EQ(call.ResultCell().fKind, c.fKind) << c.fCommand << " " << c.fA;
        EXPECT_DOUBLE_EQ(r.GetNumber(), c.fValue) << c.fCommand << " " << c.fA;
    }
    // C++ leaves an integer remainder by zero undefined, so two longints must still give a real
    // cell here, holding NaN or null.
    vctest::Call byZero(h);
    byZero.Long(5).Long(0);
    EXPECT_TRUE(std::isnan(byZero.Command(98).GetNumber()) || byZero.Result().IsNull());   // real path
    EXPECT_EQ(byZero.ResultCell().fKind, CV_Real);
    vctest::Call real(h);
    real.Real(-2.5);
    EXPECT_DOUBLE_EQ(real.Command(99).GetNumber(), 2.5);
    EXPECT_EQ(real.ResultCell().fKind, CV_Real);
}

TEST(MathCommands, RandomStaysInRangeAndNotNegates)
{
    Harness h;
    // vMin starts above 32767, so a draw within the range replaces it at once.
    ASSERT_EQ(h.Run("vMax:=0\nvMin:=40000\nFor ($i;1;2000)\n$r:=Random number\nIf ($r>vMax)\nvMax:=$r\nEnd if\n"
                    "If ($r<vMin)\nvMin:=$r\nEnd if\nEnd for\nvNot:=Not(1=0)"),
              0);
    EXPECT_LE(h.Real("vMax"), 32767);
    EXPECT_GE(h.Real("vMin"), 0);
    EXPECT_GT(h.Real("vMax"), h.Real("vMin"));
    EXPECT_TRUE(h.Bool("vNot"));
}

TEST(MathCommands, ComparisonToleranceAcceptsOnlyUpToAThousandth)
{
    Harness h;
    const double before = h.Root().GetEpsilon();
    // Too large a value is ignored without an error: Run still returns 0 and the old tolerance
    // stays.
    ASSERT_EQ(h.Run("Set epsilon(0.01)"), 0);
    EXPECT_DOUBLE_EQ(h.Root().GetEpsilon(), before);
    ASSERT_EQ(h.Run("Set epsilon(0.001)"), 0);
    EXPECT_DOUBLE_EQ(h.Root().GetEpsilon(), 0.001);
    ASSERT_EQ(h.Run("Set epsilon(-1)"), 0);
    EXPECT_DOUBLE_EQ(h.Root().GetEpsilon(), 0.001);
}
