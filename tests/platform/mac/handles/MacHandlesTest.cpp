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

// A handle grown a little at a time keeps room to spare: a shrink then a
// growth within that room must still show the fill, never the bytes that
// were there before the shrink.
TEST_F(MacHandlesTest, GrowthInStepsKeepsEveryByteAndShrinkThenFillShowsTheFill)
{
    char** h = nouvhandle(0);
    ASSERT_NE(h, nullptr);
    for (int32_t i = 0; i < 5000; ++i) {
        ASSERT_EQ(sethsize(h, (i + 1) * 4), 0);
        std::memcpy(*h + i * 4, &i, 4);
    }
    ASSERT_EQ(GetHandleSize(h), 20000);
    for (int32_t i = 0; i < 5000; ++i) {
        int32_t v = -1;
        std::memcpy(&v, *h + i * 4, 4);
        ASSERT_EQ(v, i);
    }
    struct Step {
        int32_t fSize;
        bool fFill;
        uint8_t fByte;
    };
    // Shrinks within the room and far below it, then growths with a fill.
    const Step steps[] = {{19000, false, 0}, {20000, true, 0x11}, {100, false, 0}, {19990, true, 0x22},
                          {3, false, 0},     {4000, true, 0x33},  {0, false, 0},   {64, true, 0x44}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fSize);
        const int32_t before = GetHandleSize(h);
        ASSERT_EQ(s.fFill ? sethsize(h, s.fSize, s.fByte) : sethsize(h, s.fSize), 0);
        ASSERT_EQ(GetHandleSize(h), s.fSize);
        if (s.fFill) {
            for (int32_t i = before; i < s.fSize; ++i)
                ASSERT_EQ(uint8_t((*h)[i]), s.fByte) << i;
        }
    }
    // A growth past the room still fails as asked, without change.
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(sethsize(h, 65), kMacMemFullErr);
    EXPECT_EQ(GetHandleSize(h), 64);
    EXPECT_EQ(uint8_t((*h)[63]), 0x44);
    effhandle(h);
}

// A resize that stays within the room left by earlier growth changes only
// the size, yet it answers as any resize: a growth the hook makes fail
// fails without change (a shrink never consumes the hook), and a success
// clears the error word an earlier failure left.
TEST_F(MacHandlesTest, ResizesWithinTheRoomKeepTheFailureHookAndTheErrorWord)
{
    char** h = nouvhandle(0);
    ASSERT_NE(h, nullptr);
    for (int32_t size = 1; size <= 1000; ++size)
        ASSERT_EQ(sethsize(h, size), 0);
    std::memset(*h, 'x', 1000);
    ASSERT_EQ(sethsize(h, 900), 0);   // the room stays

    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(sethsize(h, 800), 0) << "a shrink does not fail";
    EXPECT_EQ(sethsize(h, 950), kMacMemFullErr) << "a growth within the room fails as asked";
    EXPECT_EQ(int(erreure), kMacMemFullErr);
    EXPECT_EQ(GetHandleSize(h), 800);
    EXPECT_EQ(sethsize(h, 950), 0) << "the hook failed one growth only";
    EXPECT_EQ(GetHandleSize(h), 950);
    EXPECT_EQ(uint8_t((*h)[799]), 'x');

    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(sethsize(h, 2000), kMacMemFullErr);
    EXPECT_EQ(sethsize(h, 940), 0);
    EXPECT_EQ(int(erreure), 0) << "a success clears the error word";
    // Far below the room the rest is given back, and the bytes kept.
    EXPECT_EQ(sethsize(h, 10), 0);
    EXPECT_EQ(GetHandleSize(h), 10);
    EXPECT_EQ(uint8_t((*h)[9]), 'x');
    effhandle(h);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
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
