// Relocatable handles: sizes, fills, resizing that keeps the bytes, the
// last-error word, duplication, and the failure hook that stands for a
// machine out of memory.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/mac/MacHandles.h"

namespace {

class MacHandlesTest : public ::testing::Test {
protected:
    void SetUp() override { fLive = MacHandle_GetLiveCount(); }
    void TearDown() override
    {
        MacHandle_FailNextAllocations(0);
        EXPECT_EQ(MacHandle_GetLiveCount(), fLive) << "handles leaked";
    }
    int64_t fLive = 0;
};

TEST_F(MacHandlesTest, AllocatesMeasuresFillsAndFrees)
{
    char** h = nouvhandle(16, 0xAB);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(int(erreure), 0);
    EXPECT_EQ(GetHandleSize(h), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(uint8_t((*h)[i]), 0xAB);
    char** empty = nouv2handle(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetHandleSize(empty), 0);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    effhandle(h);
    effhandle(&empty);
    EXPECT_EQ(empty, nullptr);
    effhandle(static_cast<char**>(nullptr));   // accepted
    EXPECT_EQ(int(erreure), 0);
}

TEST_F(MacHandlesTest, NegativeSizeAndShortMemoryGiveNullAndTheMemoryError)
{
    EXPECT_EQ(nouvhandle(-1), nullptr);
    EXPECT_EQ(int(erreure), kMacMemFullErr);
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(nouvhandle(8), nullptr);
    EXPECT_EQ(int(erreure), kMacMemFullErr);
    char** h = nouvhandle(8);   // the hook fired once only
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(int(erreure), 0);
    effhandle(h);
}

TEST_F(MacHandlesTest, ResizeKeepsBytesFillsGrowthAndFailsWithoutChange)
{
    char** h = nouvhandle(4);
    std::memcpy(*h, "abcd", 4);
    EXPECT_EQ(sethsize(h, 1000, 0x5A), 0);
    EXPECT_EQ(GetHandleSize(h), 1000);
    EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
    EXPECT_EQ(uint8_t((*h)[999]), 0x5A);
    EXPECT_EQ(sethsize(h, 2), 0);
    EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);

    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(sethsize(h, 5000), kMacMemFullErr);
    EXPECT_EQ(int(erreure), kMacMemFullErr);
    EXPECT_EQ(GetHandleSize(h), 2);
    EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);

    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(set2hsize(h, 2), 0) << "same size: no resize, no failure";
    EXPECT_EQ(int(erreure), 0);
    MacHandle_FailNextAllocations(0);
    EXPECT_EQ(sethsize(h, -3), kMacMemFullErr);
    EXPECT_EQ(sethsize(nullptr, 3), kMacMemFullErr);
    effhandle(h);
}

TEST_F(MacHandlesTest, DuplicatesAreIndependentAndFailuresGiveNull)
{
    char** src = nouvhandle(3);
    std::memcpy(*src, "xyz", 3);
    char** copy = reinterpret_cast<char**>(1);
    EXPECT_EQ(handletohandle(src, &copy), 0);
    ASSERT_NE(copy, nullptr);
    (*copy)[0] = 'Q';
    EXPECT_EQ((*src)[0], 'x');
    EXPECT_EQ(GetHandleSize(copy), 3);
    effhandle(&copy);

    EXPECT_TRUE(handle3handle(src, &copy));
    EXPECT_EQ(std::memcmp(*copy, "xyz", 3), 0);
    effhandle(&copy);

    copy = src;
    EXPECT_EQ(handletohandle(nullptr, &copy), 0);
    EXPECT_EQ(copy, nullptr);
    EXPECT_TRUE(handle3handle(nullptr, &copy));
    EXPECT_EQ(copy, nullptr);

    MacHandle_FailNextAllocations(2);
    copy = src;
    EXPECT_EQ(handletohandle(src, &copy), kMacMemFullErr);
    EXPECT_EQ(copy, nullptr);
    copy = src;
    EXPECT_FALSE(handle3handle(src, &copy));
    EXPECT_EQ(copy, nullptr);
    effhandle(src);
}

TEST_F(MacHandlesTest, LocksAreCounted)
{
    char** h = nouvhandle(1);
    EXPECT_FALSE(MacHandle_IsLocked(h));
    MacHandle_Unlock(h);   // unlocking an unlocked handle changes nothing
    MacHandle_Lock(h);
    MacHandle_Lock(h);
    MacHandle_Unlock(h);
    EXPECT_TRUE(MacHandle_IsLocked(h));
    MacHandle_Unlock(h);
    EXPECT_FALSE(MacHandle_IsLocked(h));
    effhandle(h);
}

}  // namespace
