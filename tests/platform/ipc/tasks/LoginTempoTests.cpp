// The failed-login schedule on a fake clock: the third quick failure of a
// key waits its 600 ticks, a thousand wrong passwords one after the other
// wait at least the schedule's sum, a user's and an address's counts slow
// each other's failures, parallel checks take turns (a success gives its
// turn back, a wait or a give-up ends a turn's wait), and the table stays
// bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/ipc/VLoginTempo.h"

using namespace ovak;

namespace {

std::atomic<uint32_t> sTempoNow{5000};
std::atomic<int> sTempoYields{0};

uint32_t TempoClock() { return sTempoNow.load(); }
// Each step of a wait moves the fake time on, as other work would.
void TempoYield()
{
    sTempoYields.fetch_add(1);
    sTempoNow.fetch_add(10);
}

class LoginTempo : public ::testing::Test {
protected:
    void SetUp() override
    {
        VLoginTempo::SetClockAndYield(&TempoClock, &TempoYield);
        VLoginTempo::Reset();
        sTempoNow = 5000;
        sTempoYields = 0;
    }
    void TearDown() override
    {
        VLoginTempo::SetClockAndYield(nullptr, nullptr);
        VLoginTempo::Reset();
    }
};

TEST_F(LoginTempo, TheScheduleOfOneKeyStepByStep)
{
    // Ticks before each failure, and the wait the schedule gives it.
    struct Step {
        uint32_t fAfter;
        uint32_t fWait;
    } steps[] = {
        {0, 0}, {100, 0}, {100, VLoginTempo::kWaitTicks},   // the third within the window waits
        {0, 0}, {0, 0},   {0, VLoginTempo::kWaitTicks},     // and a new count starts
        {0, 0}, {400, 0}, {201, 0},                         // 601 ticks after the first: no wait
        {0, 0}, {0, 0},   {0, VLoginTempo::kWaitTicks},
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        sTempoNow += step.fAfter;
        const uint32_t waited = VLoginTempo::Failed({"key"});
        if (step.fWait == 0) {
            EXPECT_EQ(waited, 0u);
        } else {
            EXPECT_GE(waited, step.fWait);
        }
    }
}

TEST_F(LoginTempo, AThousandWrongPasswordsWaitAtLeastTheSchedulesSum)
{
    const uint32_t start = sTempoNow;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(VLoginTempo::TakeTurn({VLoginTempo::UserKey("Designer"), VLoginTempo::AddressKey("10.0.0.9")}));
        (void)VLoginTempo::Checked({VLoginTempo::UserKey("Designer"), VLoginTempo::AddressKey("10.0.0.9")}, false);
    }
    // Every third failure waits its 600 ticks: 333 waits, 5,550 s of a real clock.
    EXPECT_GE(sTempoNow - start, 333u * VLoginTempo::kWaitTicks);
}

TEST_F(LoginTempo, OtherNamesFromOneAddressAndOneNameFromOtherAddressesWaitToo)
{
    // Three names from one address: the address's count waits.
    EXPECT_EQ(VLoginTempo::Failed({VLoginTempo::UserKey("a"), VLoginTempo::AddressKey("10.0.0.1")}), 0u);
    EXPECT_EQ(VLoginTempo::Failed({VLoginTempo::UserKey("b"), VLoginTempo::AddressKey("10.0.0.1")}), 0u);
    EXPECT_GE(VLoginTempo::Failed({VLoginTempo::UserKey("c"), VLoginTempo::AddressKey("10.0.0.1")}),
              VLoginTempo::kWaitTicks);
    // One name from three addresses: the name's count waits.
    EXPECT_EQ(VLoginTempo::Failed({VLoginTempo::UserKey("d"), VLoginTempo::AddressKey("10.0.0.2")}), 0u);
    EXPECT_EQ(VLoginTempo::Failed({VLoginTempo::UserKey("d"), VLoginTempo::AddressKey("10.0.0.3")}), 0u);
    EXPECT_GE(VLoginTempo::Failed({VLoginTempo::UserKey("d"), VLoginTempo::AddressKey("10.0.0.4")}),
              VLoginTempo::kWaitTicks);
}

TEST_F(LoginTempo, ParallelChecksTakeTurns)
{
    // Three checks may be under way; a fourth waits for one of them.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(VLoginTempo::TakeTurn({"k"}));
    EXPECT_FALSE(VLoginTempo::TakeTurn({"k"}, nullptr, 50));
    // A success gives its turn back without counting.
    (void)VLoginTempo::Checked({"k"}, true);
    ASSERT_TRUE(VLoginTempo::TakeTurn({"k"}));
    // Two failures: one more check only.
    (void)VLoginTempo::Checked({"k"}, false);
    (void)VLoginTempo::Checked({"k"}, false);
    EXPECT_FALSE(VLoginTempo::TakeTurn({"k"}, nullptr, 50));
    (void)VLoginTempo::Checked({"k"}, true);
    ASSERT_TRUE(VLoginTempo::TakeTurn({"k"}));
    // The third failure makes the key wait: a check that asks meanwhile waits
    // for the end (the failure's own wait moved the fake time past it).
    sTempoYields = 0;
    EXPECT_GE(VLoginTempo::Checked({"k"}, false), VLoginTempo::kWaitTicks);
    EXPECT_EQ(sTempoYields, int(VLoginTempo::kWaitTicks / 10));
    ASSERT_TRUE(VLoginTempo::TakeTurn({"k"}));
    (void)VLoginTempo::Checked({"k"}, true);
    // A give-up ends a turn's wait at once, and nothing is counted.
    (void)VLoginTempo::Failed({"g"});
    (void)VLoginTempo::Failed({"g"});
    ASSERT_TRUE(VLoginTempo::TakeTurn({"g"}));
    sTempoYields = 0;
    EXPECT_FALSE(VLoginTempo::TakeTurn({"g"}, [] { return true; }));
    EXPECT_EQ(sTempoYields, 0);
}

TEST_F(LoginTempo, TheTableStaysBounded)
{
    for (size_t i = 0; i < VLoginTempo::kMaxKeys + 500; ++i) {
        (void)VLoginTempo::Failed({VLoginTempo::AddressKey("10.1." + std::to_string(i))});
        sTempoNow += 1;
    }
    EXPECT_LE(VLoginTempo::CountKeys(), VLoginTempo::kMaxKeys);
    // A key under way is never dropped.
    ASSERT_TRUE(VLoginTempo::TakeTurn({"kept"}));
    for (size_t i = 0; i < VLoginTempo::kMaxKeys + 500; ++i)
        (void)VLoginTempo::Failed({VLoginTempo::AddressKey("10.2." + std::to_string(i))});
    ASSERT_TRUE(VLoginTempo::TakeTurn({"kept"}));
    ASSERT_TRUE(VLoginTempo::TakeTurn({"kept"}));
    EXPECT_FALSE(VLoginTempo::TakeTurn({"kept"}, nullptr, 50));
}

}   // namespace
