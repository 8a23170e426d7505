// Defended branches as a release build compiles them: the test stays and
// the caller takes the safe answer.
#ifndef NDEBUG
#define NDEBUG
#endif
#include <gtest/gtest.h>

#include "platform/core/VDefended.h"

namespace {

int ReleaseLookUp(const int* inTable, int inCount, int inIndex)
{
    if (OVAK_NEVER(inIndex < 0 || inIndex >= inCount))
        return 0;
    return inTable[inIndex];
}

int ReleaseFirstOrZero(const int* inTable) { return OVAK_ALWAYS(inTable != nullptr) ? inTable[0] : 0; }

}   // namespace

TEST(DefendedBranch, ReleaseBuildTakesTheSafeAnswer)
{
    const int table[] = {10, 20, 30};
    EXPECT_EQ(ReleaseLookUp(table, 3, 2), 30);
    EXPECT_EQ(ReleaseLookUp(table, 3, 3), 0);
    EXPECT_EQ(ReleaseLookUp(table, 3, -1), 0);
    EXPECT_EQ(ReleaseFirstOrZero(table), 10);
    EXPECT_EQ(ReleaseFirstOrZero(nullptr), 0);
}
