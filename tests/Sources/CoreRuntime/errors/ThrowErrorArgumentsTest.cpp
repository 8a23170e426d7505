// The hidden throw-error command from method lines with its arguments: its
// prototype starts with the "nothing" alternative, and the arguments must
// reach the number-and-text and the object forms instead of being refused
// as too many parameters (58).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"

using interp_test::Harness;

TEST(ThrowErrorArguments, EachFormReachesTheHandler)
{
    struct Case {
        const char* fCode;
        int fError;
    };
    for (const Case& c : std::vector<Case>{
             {"_8Z THROW ERROR(5;\"boom\")\nvAfter:=1", 5},
             {"_8Z THROW ERROR(6)\nvAfter:=1", 6},
             {"_8Z THROW ERROR(Object new(\"code\";7;\"component\";\"abcd\"))\nvAfter:=1", 7},
             {"_8Z THROW ERROR()\nvAfter:=1", 0},
         }) {
        Harness h;
        EXPECT_EQ(h.Run(c.fCode), c.fError) << c.fCode;
        if (c.fError != 0) {
            EXPECT_NE(h.Kind("vAfter"), CV_Real) << c.fCode;
        }
    }
}

TEST(ThrowErrorArguments, TooManyOrWrongArgumentsAreStillRefused)
{
    // Refused before the handler runs: the line's error, not the number.
    for (const char* line : {"_8Z THROW ERROR(5;\"a\";3)", "_8Z THROW ERROR(\"text\")"}) {
        Harness h;
        const int error = h.Run(line);
        EXPECT_NE(error, 0) << line;
        EXPECT_NE(error, 5) << line;
    }
}
