// Declared variables: a declaration gives the variable its kind (an empty
// value of that kind, or its value converted), and later assignments are
// converted to that kind or refused.
#include <gtest/gtest.h>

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
