// The watch habit: a wait watches while its events came within the bound,
// sleeps at once after one that did not, and watches again on every
// probing wait or once an event comes within the bound again.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/VSpinWait.h"

using ovak::VWatchHabit;

TEST(WatchHabit, WatchesWhileEventsComeWithinTheBound)
{
    // Each step: how long the wait's event took, and the watch it was given.
    struct Step {
        int64_t fTook;
        int32_t fWatch;
    };
    const std::vector<Step> steps = {
        {5, 100},     // a fast exchange keeps its watch
        {100, 100},   // the bound itself still pays
        {101, 100},   // the first slow event: the watch it had is spent
        {5000, 0},    // then the waits sleep at once
        {5000, 0},  {5000, 0}, {5000, 0},   {5000, 0},
        {5000, 0},  {5000, 0}, {5000, 100},   // one wait in eight watches again
        {5000, 0},                            // and sleeps again when the events are still slow
        {20, 0},                              // a sleeping wait answered within the bound...
        {20, 100},                            // ...brings the watch back at once
    };
    VWatchHabit habit(100);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(habit.Next(), steps[i].fWatch) << "step " << i;
        habit.Took(steps[i].fTook);
    }
}

TEST(WatchHabit, NoBoundNeverWatchesAndANewBoundStartsWatching)
{
    VWatchHabit habit;
    EXPECT_EQ(habit.Next(), 0);
    habit.Took(1);
    EXPECT_EQ(habit.Next(), 0);
    habit.SetBound(50);
    habit.Took(1000);
    EXPECT_EQ(habit.Next(), 0);
    habit.SetBound(50);   // a new bound forgets the slow events
    EXPECT_EQ(habit.Next(), 50);
}
