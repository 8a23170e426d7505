// The failed-password throttle on a fake clock: the third failure within
// 600 ticks waits 600 ticks by yielding (other work runs meanwhile), a
// fourth starts a new count, failures spread out wait nothing, and calls
// from the built-in dialogs are not counted.
#include <gtest/gtest.h>

#include <atomic>

#include "security/VChangePasswordTempo.h"

using namespace ovak;

namespace {

std::atomic<uint32_t> gNow{1000};
std::atomic<int> gYields{0};

uint32_t FakeClock() { return gNow.load(); }
// Each step of the wait lets "another process" run and moves time on.
void FakeYield()
{
    gYields.fetch_add(1);
    gNow.fetch_add(10);
}

class PasswordTempo : public ::testing::Test {
protected:
    void SetUp() override
    {
        VChangePasswordTempo::SetClockAndYield(&FakeClock, &FakeYield);
        VChangePasswordTempo::Reset();
        gNow = 1000;
        gYields = 0;
    }
    void TearDown() override { VChangePasswordTempo::SetClockAndYield(nullptr, nullptr); }
};

TEST_F(PasswordTempo, TheThirdQuickFailureWaitsByYieldingAndANewCountStarts)
{
    VChangePasswordTempo::Failed(false);
    gNow += 100;
    VChangePasswordTempo::Failed(false);
    EXPECT_EQ(gYields, 0);
    gNow += 100;
    const uint32_t before = gNow;
    VChangePasswordTempo::Failed(false);
    EXPECT_EQ(gYields, 60);   // 600 ticks in steps of 10
    EXPECT_GE(gNow - before, 600u);
    // The fourth starts over: two more pass at once.
    gYields = 0;
    VChangePasswordTempo::Failed(false);
    VChangePasswordTempo::Failed(false);
    EXPECT_EQ(gYields, 0);
}

TEST_F(PasswordTempo, SlowFailuresAndTheDialogsWaitNothing)
{
    VChangePasswordTempo::Failed(false);
    gNow += 400;
    VChangePasswordTempo::Failed(false);
    gNow += 201;   // 601 ticks after the first
    VChangePasswordTempo::Failed(false);
    EXPECT_EQ(gYields, 0);
    for (int i = 0; i < 5; ++i)
        VChangePasswordTempo::Failed(true);
    EXPECT_EQ(gYields, 0);
    // The count was reset by the third failure: two quick ones pass.
    VChangePasswordTempo::Failed(false);
    VChangePasswordTempo::Failed(false);
    EXPECT_EQ(gYields, 0);
    VChangePasswordTempo::Failed(false);
    EXPECT_EQ(gYields, 60);
}

}   // namespace
