// The memory buffer's growth rule, its fall-back on allocation failure and
// the reallocation primitives.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/VMemoryBuffer.h"

namespace ovak {
namespace {

// Refuses every block larger than a limit (and counts what it is asked).
class LimitedMgr : public detail::VMemBufferMgr {
public:
    explicit LimitedMgr(VSize inLimit) : fLimit(inLimit) {}
    // The size is recorded before the limit is checked, so refused requests show up in fAsked too.
    // A test can then read the whole order of attempts, such as 5120 refused and then 3000
    // granted.
    void* Malloc(VSize inSize, OsType inTag) override
    {
        fAsked.push_back(inSize);
        EXPECT_EQ(inTag, FourCC("memb"));
        return inSize > fLimit ? nullptr : VMemBufferMgr::Malloc(inSize, inTag);
    }
    // A refusal returns nullptr without touching inData, so the old block stays valid and still
    // belongs to the caller. FailedGrowthChangesNothing depends on this when it looks at the
    // buffer after a refused growth.
    void* Realloc(void* inData, VSize inSize, OsType inTag) override
    {
        fAsked.push_back(inSize);
        return inSize > fLimit ? nullptr : VMemBufferMgr::Realloc(inData, inSize, inTag);
    }
    // The limit is inclusive: with a limit of 3000 a request for exactly 3000 bytes still goes
    // through to the base class.
    VSize fLimit;
    std::vector<VSize> fAsked;
};

TEST(MemoryBuffer, OneByteAtATimeFollowsTheGrowthTable)
{
    VMemoryBuffer<1024ul, 2ul, 1048576ul> buffer;
    std::vector<VSize> capacities;
    char byte = 'x';
    // The loop ends exactly at the last capacity, so the final step to 40960 is filled to its last
    // byte and no further growth starts.
    for (int i = 0; i < 40960; ++i) {
        ASSERT_TRUE(buffer.AddData(&byte, 1));
        if (capacities.empty() || capacities.back() != buffer.GetAllocatedSize())
            capacities.push_back(buffer.GetAllocatedSize());
    }
    // Each capacity is the need plus half of it, rounded up to 1024. At 4096 bytes the next byte
    // needs 4097, plus 2048 gives 6145, which rounds up to 7168. The very first byte needs 1 + 0,
    // which rounds up to 1024.
    EXPECT_EQ(capacities, (std::vector<VSize>{1024, 2048, 4096, 7168, 11264, 17408, 26624, 40960}));
    EXPECT_EQ(buffer.GetDataSize(), 40960u);
}

TEST(MemoryBuffer, SingleAddsRoundToTheGranularity)
{
    struct Case {
        VSize fAdd;
        VSize fCapacity;
    };
    // In the last case half the need is 1048576, exactly the largest step, so the sum is 3 MiB + 1
    // and the odd byte costs one more block of 1024.
    const Case cases[] = {
        {3000, 5120},                    // 3000 + 1500 rounded up
        {1024, 2048},                    // 1536 rounded up
        {4u << 20, 5u << 20},            // the step stops at 1 MiB
        {(2u << 20) + 1, (3u << 20) + 1024},
    };
    for (const Case& c : cases) {
        VMemoryBuffer<> buffer;
        std::vector<char> bytes(c.fAdd, 'a');
        ASSERT_TRUE(buffer.AddData(bytes.data(), bytes.size()));
        EXPECT_EQ(buffer.GetAllocatedSize(), c.fCapacity) << c.fAdd;
        EXPECT_EQ(buffer.GetDataSize(), c.fAdd);
    }
}

TEST(MemoryBuffer, AmortizedGrowthFallsBackToTheExactNeed)
{
    // The limit equals the exact need, so only the second, smaller request can succeed. The
    // manager is declared before the buffer because the buffer keeps asking it for memory and must
    // not outlive it.
    LimitedMgr mgr(3000);
    VMemoryBuffer<> buffer(&mgr);
    std::vector<char> bytes(3000, 'b');
    ASSERT_TRUE(buffer.AddData(bytes.data(), bytes.size()));
    EXPECT_EQ(mgr.fAsked, (std::vector<VSize>{5120, 3000}));
    EXPECT_EQ(buffer.GetAllocatedSize(), 3000u);
    EXPECT_EQ(static_cast<const char*>(buffer.GetDataPtr())[2999], 'b');
}

TEST(MemoryBuffer, FailedGrowthChangesNothing)
{
    // Three bytes take a first block of 1024, which the limit allows. The later 4000 bytes bring
    // the need to 4003, above 2048 even without the extra room, so the fall-back is refused as
    // well.
    LimitedMgr mgr(2048);
    VMemoryBuffer<> buffer(&mgr);
    ASSERT_TRUE(buffer.AddData("abc", 3));
    const void* before = buffer.GetDataPtr();
    std::vector<char> big(4000, 'c');
    EXPECT_FALSE(buffer.AddData(big.data(), big.size()));
    EXPECT_EQ(buffer.GetDataPtr(), before);
    EXPECT_EQ(buffer.GetDataSize(), 3u);
    EXPECT_EQ(buffer.GetAllocatedSize(), 1024u);
    EXPECT_FALSE(buffer._Enlarge(4096));
    EXPECT_FALSE(buffer._Reallocate(4096));
    EXPECT_EQ(buffer.GetAllocatedSize(), 1024u);
    EXPECT_EQ(std::string(static_cast<const char*>(buffer.GetDataPtr()), 3), "abc");
}

TEST(MemoryBuffer, ReallocateFreesShrinksAndAllocates)
{
    VMemoryBuffer<> buffer;
    ASSERT_TRUE(buffer.AddData("0123456789", 10));
    // Shrinking below the data size cuts the data too: ten bytes become four, and the first four
    // keep their values.
    ASSERT_TRUE(buffer._Reallocate(4));
    EXPECT_EQ(buffer.GetAllocatedSize(), 4u);
    EXPECT_EQ(buffer.GetDataSize(), 4u);
    EXPECT_EQ(std::string(static_cast<const char*>(buffer.GetDataPtr()), 4), "0123");
    ASSERT_TRUE(buffer._Reallocate(4));   // same size: nothing happens
    EXPECT_EQ(buffer.GetDataSize(), 4u);
    ASSERT_TRUE(buffer._Reallocate(0));
    EXPECT_EQ(buffer.GetDataPtr(), nullptr);
    EXPECT_EQ(buffer.GetAllocatedSize(), 0u);
    EXPECT_EQ(buffer.GetDataSize(), 0u);
    // With no block it allocates as _Allocate: all of it counts as data.
    ASSERT_TRUE(buffer._Reallocate(16));
    EXPECT_EQ(buffer.GetAllocatedSize(), 16u);
    EXPECT_EQ(buffer.GetDataSize(), 16u);
}

TEST(MemoryBuffer, AllocateZeroAndFailure)
{
    VMemoryBuffer<> empty;
    // A request for zero bytes succeeds without a block, so a null data pointer alone is no sign
    // of failure.
    ASSERT_TRUE(empty._Allocate(0));
    EXPECT_EQ(empty.GetDataPtr(), nullptr);
    EXPECT_EQ(empty.GetAllocatedSize(), 0u);

    LimitedMgr mgr(10);
    VMemoryBuffer<> refused(&mgr);
    EXPECT_FALSE(refused._Allocate(100));
    EXPECT_EQ(refused.GetAllocatedSize(), 0u);
    EXPECT_EQ(refused.GetDataSize(), 0u);
}

TEST(MemoryBuffer, WritingAtAnOffsetZeroFillsTheGap)
{
    VMemoryBuffer<> buffer;
    ASSERT_TRUE(buffer.AddData("ab", 2));
    // Two bytes are present, so bytes 2 and 3 are filled with zeros and the size becomes 4 + 1 =
    // 5.
    ASSERT_TRUE(buffer.PutDataAt(4, "z", 1));
    ASSERT_EQ(buffer.GetDataSize(), 5u);
    // The expected string is given its length, because a plain C string would end at the first
    // zero and compare only "ab".
    EXPECT_EQ(std::string(static_cast<const char*>(buffer.GetDataPtr()), 5), std::string("ab\0\0z", 5));
    // This write lies wholly inside the data, so it replaces bytes 1 and 2 and the size stays 5.
    ASSERT_TRUE(buffer.PutDataAt(1, "XY", 2));
    EXPECT_EQ(std::string(static_cast<const char*>(buffer.GetDataPtr()), 5), std::string("aXY\0z", 5));
}

}  // namespace
}  // namespace ovak
