// Declared variables: a declaration gives the variable its kind (an empty
// value of that kind, or its value converted), and later assignments are
// converted to that kind or refused.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"

using interp_test::Harness;

namespace {

TEST(Declarations, DeclaredKindsHoldAcrossAssignments)
{
    Harness h;
    EXPECT_EQ(h.Run("Declare longint(vL;vM)\nDeclare text(vT)\nDeclare real(vR)\nDeclare boolean(vB)"), 0);
    EXPECT_EQ(h.Kind("vL"), CV_Long);
    EXPECT_EQ(h.Kind("vM"), CV_Long);
    EXPECT_EQ(h.Kind("vT"), CV_StrUnicode);
    EXPECT_EQ(h.Kind("vR"), CV_Real);
    EXPECT_EQ(h.Kind("vB"), CV_Bool);
    EXPECT_EQ(h.Real("vL"), 0.0);
    EXPECT_EQ(h.Text("vT"), "");
    // A real assigned to a longint is converted (rounded half to even).
    EXPECT_EQ(h.Run("vL:=2.5\nvM:=3.5"), 0);
    EXPECT_EQ(h.Kind("vL"), CV_Long);
    EXPECT_EQ(h.Real("vL"), 2.0);
    EXPECT_EQ(h.Real("vM"), 4.0);
    // An untyped variable takes the value's kind.
    EXPECT_EQ(h.Run("vU:=2.5"), 0);
    EXPECT_EQ(h.Kind("vU"), CV_Real);
    // A value that does not convert is refused and the variable kept.
    EXPECT_EQ(h.Run("vL:=\"abc\""), 54);
    EXPECT_EQ(h.Real("vL"), 2.0);
}

TEST(Declarations, ADeclarationConvertsTheCurrentValue)
{
    Harness h;
    EXPECT_EQ(h.Run("vX:=7.0\nDeclare longint(vX)\n$o:=1\nDeclare object($o2)"), 0);
    EXPECT_EQ(h.Kind("vX"), CV_Long);
    EXPECT_EQ(h.Real("vX"), 7.0);
    // Declared local variables belong to the running method.
    EXPECT_EQ(h.Run("Declare longint($i)\n$i:=1.4\nvOut:=$i"), 0);
    EXPECT_EQ(h.Kind("vOut"), CV_Long);
    EXPECT_EQ(h.Real("vOut"), 1.0);
}

}  // namespace

// Statements of numbers into declared longint and real locals and typed
// parameters: a real is rounded half to even and cut to 32 bits, a longint
// into a real widened, as any assignment converts them; a boolean is
// refused.
TEST(Declarations, NumbersIntoDeclaredLocalsConvertAsAnyAssignment)
{
    struct Case {
        const char* fCode;   // leaves its result in vK
        int fError;
        double fValue;
        uint8_t fKind;
    } cases[] = {
        {"Declare longint($l)\n$l:=2.5\nvK:=$l", 0, 2, CV_Long},
        {"Declare longint($l)\n$l:=-3.5\nvK:=$l", 0, -4, CV_Long},
        {"Declare longint($l)\n$l:=7\n$l:=$l/2\nvK:=$l", 0, 4, CV_Long},
        {"Declare longint($l)\n$l:=7\n$l:=$l%3+($l*0.25)\nvK:=$l", 0, 3, CV_Long},
        {"Declare longint($l)\n$l:=2147483647\n$l:=$l+1\nvK:=$l", 0, -2147483648.0, CV_Long},
        {"Declare longint($l)\n$l:=10000000000\nvK:=$l", 0, 1410065408, CV_Long},
        {"Declare longint($l;$m)\n$m:=3\n$l:=0\nFor ($i;1;4)\n$l:=$l+($m*$i)-0.5\nEnd for\nvK:=$l", 0, 28, CV_Long},
        {"Declare longint($l)\nDeclare real($r)\n$l:=5\n$r:=$l\n$r:=$l*2\nvK:=$r", 0, 10, CV_Real},
        {"Declare real($r)\n$r:=1\n$r:=$r/3*3\nvK:=$r", 0, 1, CV_Real},
        {"vK:=half(5)+half(3)", 0, 8 + 4, CV_Long},   // results declared longints
        {"Declare longint($l)\n$l:=4\n$l:=($l<2)\nvK:=$l", 54, 0, CV_Undefined},
        // Halves into a longint go to the even neighbour; past the range
        // the rounded value is cut to 32 bits.
        {"Declare longint($l)\n$l:=3\n$l:=$l*2+0.5\nvK:=$l", 0, 6, CV_Long},
        {"Declare longint($l)\n$l:=-3\n$l:=$l+0.5\nvK:=$l", 0, -2, CV_Long},
        {"Declare longint($l)\n$l:=2147483647\n$l:=$l+1.5\nvK:=$l", 0, -2147483648.0, CV_Long},
        {"Declare longint($l)\n$l:=-2147483648\nvK:=$l", 0, -2147483648.0, CV_Long},
    };
    for (const Case& c : cases) {
        Harness h;
        h.DeclareMethods({"half"});
        h.AddMethod("half", "Declare longint($1;$0)\n$0:=$1*1.5");
        // Twice: the second run takes the decoded lines the first one made.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(h.Run(c.fCode), c.fError) << c.fCode;
            if (c.fError != 0)
                continue;
            EXPECT_EQ(h.Real("vK"), c.fValue) << c.fCode;
            EXPECT_EQ(h.Kind("vK"), c.fKind) << c.fCode;
        }
    }
}

// Numbers of declared longint locals and parameters in statements: two
// longints on the rules of longints (sums, differences and products wrap
// at 32 bits, a quotient is a real, a remainder keeps the dividend's sign
// and is 0 for a divisor of 0, a comparison is exact, the sign of the
// smallest longint is itself), a longint with a real as their reals, left
// to right; the value keeps its kind in an untyped variable.
TEST(Declarations, DeclaredLongintsComputeOnTheRulesOfLongints)
{
    struct Case {
        const char* fCode;   // leaves its result in vK
        double fValue;
        uint8_t fKind;
    } cases[] = {
        {"$a:=2147483647\n$b:=1\nvK:=$a+$b", -2147483648.0, CV_Long},
        {"$a:=-2147483648\n$b:=1\nvK:=$a-$b", 2147483647, CV_Long},
        {"$a:=65536\nvK:=$a*$a", 0, CV_Long},
        {"$a:=46341\nvK:=$a*$a", -2147479015, CV_Long},
        {"$a:=7\n$b:=2\nvK:=$a/$b", 3.5, CV_Real},
        {"$a:=-7\n$b:=2\nvK:=$a%$b", -1, CV_Long},
        {"$a:=7\n$b:=0\nvK:=$a%$b", 0, CV_Long},
        {"$a:=-2147483648\n$b:=-1\nvK:=$a%$b", 0, CV_Long},
        {"$a:=-15\nvK:=$a%7", -1, CV_Real},
        // Left to right: the sum of the longints wraps before the real.
        {"$a:=2147483647\n$b:=1\nvK:=$a+$b*0.5", -1073741824, CV_Real},
        {"$a:=2147483647\n$b:=1\nvK:=$a+($b*0.5)", 2147483647.5, CV_Real},
        {"$a:=-2147483648\nvK:=-$a+0.5", -2147483647.5, CV_Real},
        {"$a:=-2147483648\nvK:=-$a", -2147483648.0, CV_Long},
        {"$a:=5\nvK:=$a", 5, CV_Long},
        {"$a:=-1\n$b:=1\nvB:=$a<$b\nvK:=0\nIf (vB)\nvK:=1\nEnd if", 1, CV_Real},
        {"$a:=5\n$b:=5\nvB:=$a=$b\nvK:=0\nIf (vB)\nvK:=1\nEnd if", 1, CV_Real},
        {"Declare real($r)\n$a:=2147483647\n$b:=1\n$r:=$a+$b\nvK:=$r", -2147483648.0, CV_Real},
        {"$s:=0\nFor ($i;1;4)\n$s:=$s+$i\nEnd for\nvK:=$s", 10, CV_Long},
        {"$s:=2147483600\nFor ($i;1;10)\n$s:=$s+$i\nEnd for\nvK:=$s", -2147483641, CV_Long},
        {"$s:=0\nFor ($i;1;10)\n$s:=$s+(($i%7)*3)\nEnd for\nvK:=$s", 81, CV_Long},
        // The step of a longint counter is rounded to a longint (1.5 to 2).
        {"vK:=0\nFor ($i;1;6;1.5)\nvK:=vK+1\nEnd for\nvK:=vK*100+$i", 307, CV_Real},
        // A longint first operand alone keeps its kind; combined with a
        // real it gives a real.
        {"$a:=5\nvK:=$a\nvK:=(vK)", 5, CV_Long},
        {"$a:=5\nvK:=$a\nvK:=vK", 5, CV_Long},
        {"$a:=5\nvK:=$a\nvK:=vK+0.5", 5.5, CV_Real},
        {"$a:=5\nvK:=$a\nvK:=(vK+0.5)*2", 11, CV_Real},
        {"$a:=7\nvK:=$a\nvK:=vK+(($a%4)*2)", 13, CV_Real},
        {"$a:=7\nvK:=$a\nvK:=-vK+$a", 0, CV_Long},
        {"$s:=7\n$s:=($s)\nvK:=$s", 7, CV_Long},
        {"$s:=-2147483648\n$s:=-$s+0.5\nvK:=$s", -2147483648.0, CV_Long},
        {"$s:=-2147483648\n$s:=-$s+(-$a%3)\nvK:=$s", -2147483648.0, CV_Long},
        {"$a:=-2147483648\n$s:=5\n$s:=$s+(-$a%3)\nvK:=$s", 3, CV_Long},
        {"vK:=twice(2147483647)", -2, CV_Long},
        {"vK:=twice(3)+0.5", 6.5, CV_Real},
    };
    for (const Case& c : cases) {
        Harness h;
        h.DeclareMethods({"twice"});
        h.AddMethod("twice", "Declare longint($1)\n$0:=$1+$1");
        const std::string code = std::string("Declare longint($a;$b;$s;$i)\n") + c.fCode;
        // Twice: the second run takes the decoded lines the first one made.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(h.Run(code), 0) << c.fCode;
            EXPECT_EQ(h.Real("vK"), c.fValue) << c.fCode;
            EXPECT_EQ(h.Kind("vK"), c.fKind) << c.fCode;
        }
    }
}
