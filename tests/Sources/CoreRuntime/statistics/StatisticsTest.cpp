// The statistics commands: sum, average, maximum and minimum of a field over
// the current selection of a real engine base, the same over arrays run as
// method text, and deviation, variance and sum of squares of a table field
// in a task that never printed (not computed from the selection).
#include <gtest/gtest.h>

#include <cmath>

#include "../support/DataFixture.h"

namespace datatest {
namespace {

constexpr int16_t kAmount = 3;
constexpr int16_t kName = 1;

class StatisticsTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        AddClient("Ann", 1, 10);
        AddClient("Bob", 2, 40);
        AddClient("Cid", 3, 25);
    }
    double FieldStat(int32_t inCommand, int16_t inField, std::vector<int>* outErrors = nullptr)
    {
        DataCall c = Call();
        std::vector<int> errors = c.Field(kClients, inField).Run(inCommand);
        if (outErrors != nullptr)
            *outErrors = errors;
        double v = 0;
        (void)CVToReal(c.ResultCell(), &v, true);
        return v;
    }
};

TEST_F(StatisticsTest, FieldOverTheSelection)
{
    Table(kClients)->AllRecords(0);
    struct Case {
        int32_t fCommand;
        double fValue;
    };
    for (const Case& c : {Case{1, 75}, Case{2, 25}, Case{3, 40}, Case{4, 10}}) {
        SetOK(false);
        EXPECT_DOUBLE_EQ(FieldStat(c.fCommand, kAmount), c.fValue) << c.fCommand;
        EXPECT_TRUE(OK()) << c.fCommand;
    }
    // Only the selection counts.
    Table(kClients)->GotoSelectedRecord(1, 0);
    ASSERT_TRUE(Table(kClients)->OneRecordSelect());
    EXPECT_DOUBLE_EQ(FieldStat(1, kAmount), 40);
}

TEST_F(StatisticsTest, FieldErrors)
{
    std::vector<int> errors;
    SetOK(true);
    // A text field gives no sum.
    (void)FieldStat(1, kName, &errors);
    EXPECT_FALSE(OK());
    // A table instead of a field: error 2.
    DataCall c = Call();
    EXPECT_EQ(c.Table(kClients).Run(1), std::vector<int>{2});
    EXPECT_FALSE(OK());
    (void)FieldStat(26, kName, &errors);
    EXPECT_EQ(errors, std::vector<int>{28});
}

TEST_F(StatisticsTest, DeviationOfATableFieldComesFromPrintingOnly)
{
    Table(kClients)->AllRecords(0);
    EXPECT_TRUE(std::isnan(FieldStat(26, kAmount)));
    EXPECT_TRUE(std::isnan(FieldStat(27, kAmount)));
    EXPECT_EQ(FieldStat(28, kAmount), 0);
}

TEST_F(StatisticsTest, Arrays)
{
    ASSERT_EQ(fHarness->Run("Declare real array(aR;4)\n"
                            "aR{0}:=1000\naR{1}:=2\naR{2}:=4\naR{3}:=4\naR{4}:=6\n"
                            "vSum:=Sum(aR)\nvAvg:=Average(aR)\nvMax:=Maximum(aR)\nvMin:=Minimum(aR)\n"
                            "vSq:=Sum of squares(aR)\nvVar:=Variance(aR)\n"
                            "Declare real array(aE;0)\nvEmptySum:=Sum(aE)\nvEmptyAvg:=Average(aE)\n"),
              0);
    // Element 0 never takes part.
    EXPECT_EQ(fHarness->Real("vSum"), 16);
    EXPECT_EQ(fHarness->Real("vAvg"), 4);
    EXPECT_EQ(fHarness->Real("vMax"), 6);
    EXPECT_EQ(fHarness->Real("vMin"), 2);
    EXPECT_EQ(fHarness->Real("vSq"), 72);
    EXPECT_NEAR(fHarness->Real("vVar"), 8.0 / 3.0, 1e-9);
    EXPECT_EQ(fHarness->Real("vEmptySum"), 0);
    EXPECT_TRUE(std::isnan(fHarness->Real("vEmptyAvg")));
}

}  // namespace
}  // namespace datatest
