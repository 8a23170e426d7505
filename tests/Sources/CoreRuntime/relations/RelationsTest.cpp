// The relation commands served so far: the forced automatic-relation
// switches run as method text, and loading the relations of a table's
// record with and without a table.
#include <gtest/gtest.h>

#include "../support/DataFixture.h"

namespace datatest {
namespace {

class RelationsTest : public DataFixture {};

TEST_F(RelationsTest, ForcedSwitches)
{
    ASSERT_EQ(fHarness->Run("Set link auto load(True;True)\n"
                            "Get automatic relation(vMany;vOne)\n"
                            "Set link auto load(False)\n"
                            "Get automatic relation(vMany2;vOne2)\n"),
              0);
    EXPECT_TRUE(fHarness->Bool("vMany"));
    EXPECT_TRUE(fHarness->Bool("vOne"));
    // Without its second parameter the one-to-many switch keeps its value.
    EXPECT_FALSE(fHarness->Bool("vMany2"));
    EXPECT_TRUE(fHarness->Bool("vOne2"));
    EXPECT_FALSE(fProcess->IsForcedManyToOneAuto());
}

TEST_F(RelationsTest, LoadingRelationsOfATable)
{
    AddClient("Ann", 1, 1);
    SetOK(false);
    EXPECT_TRUE(Call().Table(kClients).Run(42).empty());
    EXPECT_TRUE(OK());
    // No parameter and no default table: error 5 and OK 0.
    EXPECT_EQ(Call().Run(42), std::vector<int>{5});
    EXPECT_FALSE(OK());
}

}  // namespace
}  // namespace datatest
