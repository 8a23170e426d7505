// The hidden throw-error command from method lines: it is found by its name
// and reaches its handler (whichever way its theme installed it); without
// parameters, outside the error-catching method, it does nothing.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"

using interp_test::Harness;

TEST(ThrowErrorLines, WithoutParametersOutsideTheErrorMethodDoesNothing)
{
    for (const char* line : {"_8Z THROW ERROR", "_8Z THROW ERROR\nvAfter:=1"}) {
        Harness h;
        EXPECT_EQ(h.Run(line), 0) << line;
    }
    Harness h;
    ASSERT_EQ(h.Run("_8Z THROW ERROR\nvAfter:=1"), 0);
    EXPECT_EQ(h.Real("vAfter"), 1);
}
