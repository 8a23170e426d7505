// Defended branches as a debug build compiles them: a case that cannot
// happen stops the program with the condition it broke.
#undef NDEBUG
#include <gtest/gtest.h>

#include "platform/core/VDefended.h"

namespace {

// A planted impossible case: an index outside the table.
int DebugLookUp(const int* inTable, int inCount, int inIndex)
{
    if (OVAK_NEVER(inIndex < 0 || inIndex >= inCount))
        return 0;
    return inTable[inIndex];
}

bool DebugHasTable(const int* inTable) { return OVAK_ALWAYS(inTable != nullptr); }

}   // namespace

TEST(DefendedBranchDeathTest, DebugBuildStopsOnTheImpossibleCase)
{
    const int table[] = {10, 20, 30};
    EXPECT_EQ(DebugLookUp(table, 3, 1), 20) << "a possible case runs as written";
    EXPECT_TRUE(DebugHasTable(table));
    EXPECT_DEATH((void)DebugLookUp(table, 3, 3), "defended branch reached: inIndex < 0 \\|\\| inIndex >= inCount");
    EXPECT_DEATH((void)DebugHasTable(nullptr), "defended branch reached: not \\(inTable != nullptr\\)");
}
