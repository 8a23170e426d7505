// Test support shared by the value-cell tests: a fixture that fails a test
// which leaves a memory handle allocated or frees one twice, and resets the
// allocation-failure hook after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/mac/MacHandles.h"

namespace values_test {

class HandleLeakCheck : public ::testing::Test {
protected:
    void SetUp() override { fLive = MacHandle_GetLiveCount(); }
    void TearDown() override
    {
        MacHandle_FailNextAllocations(0);
        EXPECT_EQ(MacHandle_GetLiveCount(), fLive) << "handles leaked or freed twice";
    }
    int64_t fLive = 0;
};

}  // namespace values_test
