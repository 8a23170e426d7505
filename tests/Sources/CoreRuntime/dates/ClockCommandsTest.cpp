// The clock commands: the tick counter and the millisecond counter, read
// from method text.
#include <gtest/gtest.h>

#include <cstdint>

#include "InterpreterHarness.h"
#include "platform/gui/VTickClock.h"
#include "platform/ipc/VTask.h"

using interp_test::Harness;

// The clocks: Tick count reads the toolbox tick counter (a manual clock here,
// so the values are exact, including one past the longint range that wraps)
// and Milli seconds the tasks' steady millisecond counter.
TEST(ClockCommands, TickCountAndMilliSecondsReadTheClocks)
{
    {
        ovak::VManualTickClock clock(12345);
        Harness h;
        ASSERT_EQ(h.Run("vT1:=Tick count\nvT2:=Tick count()"), 0);
        EXPECT_DOUBLE_EQ(h.Real("vT1"), 12345);
        EXPECT_DOUBLE_EQ(h.Real("vT2"), 12345);
        clock.Set(0x80000005u);
        ASSERT_EQ(h.Run("vT3:=Tick count"), 0);
        EXPECT_DOUBLE_EQ(h.Real("vT3"), -2147483643.0);
    }
    Harness h;
    const int64_t before = ovak::VTaskMgr::GetMilliseconds();
    ASSERT_EQ(h.Run("vM1:=Milli seconds\nvM2:=Milli seconds\nvElapsed:=vM2-vM1"), 0);
    const int64_t after = ovak::VTaskMgr::GetMilliseconds();
    const int32_t low = int32_t(uint32_t(uint64_t(before)));
    const double elapsed = h.Real("vElapsed");
    EXPECT_GE(elapsed, 0);
    EXPECT_LE(elapsed, double(after - before));
    // The first reading lies between the two readings taken around the run.
    EXPECT_LE(uint32_t(int64_t(h.Real("vM1")) - low), uint32_t(after - before));
}
