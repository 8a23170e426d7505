// The harness itself: a method text runs and its variables read back.
#include <gtest/gtest.h>

#include "InterpreterHarness.h"

TEST(InterpreterHarness, RunsTextAndReportsVariables)
{
    interp_test::Harness h;
    EXPECT_EQ(h.Run("vA:=1\nvB:=\"x\""), 0);
    EXPECT_EQ(h.Real("vA"), 1.0);
    EXPECT_EQ(h.Text("vB"), "x");
}
