// The task's error stack stays bounded when a reader pushes an error per
// bad item: the first errors and the most recent ones are kept, the others
// counted, and depth markers still drop exactly a callee's errors.
#include <gtest/gtest.h>

#include "platform/core/VError.h"

using namespace ovak;

namespace {

// Error n carries the number n, so that tests can tell which ones stayed.
void PushNumbered(size_t inFrom, size_t inCount)
{
    for (size_t n = inFrom; n < inFrom + inCount; ++n)
        (void)vThrowError(MakeError(FourCC("test"), uint32_t(n)));
}

uint32_t NumberOf(size_t inIndex)
{
    return uint32_t(VErrorContext::Current().GetNth(inIndex)->GetError() & 0xFFFFFFFFu);
}

class ErrorStackBound : public ::testing::Test {
protected:
    void SetUp() override { VErrorContext::Current().Clear(); }
    void TearDown() override { VErrorContext::Current().Clear(); }
};

}  // namespace

TEST_F(ErrorStackBound, KeepsTheFirstAndTheMostRecentErrorsOfAReaderLoop)
{
    VErrorContext& errors = VErrorContext::Current();
    const size_t pushed = 100000;
    PushNumbered(0, pushed);
    ASSERT_EQ(errors.GetCount(), VErrorContext::kMaxKept);
    EXPECT_EQ(errors.GetDroppedCount(), pushed - VErrorContext::kMaxKept);
    EXPECT_EQ(errors.GetDepth(), pushed);
    for (size_t i = 1; i <= VErrorContext::kKeptFirst; ++i)
        EXPECT_EQ(NumberOf(i), i - 1) << "the first errors (the cause) stay";
    for (size_t i = 0; i < VErrorContext::kKeptLast; ++i)
        EXPECT_EQ(NumberOf(VErrorContext::kMaxKept - i), pushed - 1 - i) << "the most recent errors stay";
    EXPECT_EQ(errors.GetLastErrorCode(), MakeError(FourCC("test"), uint32_t(pushed - 1)));
    errors.Clear();
    EXPECT_EQ(errors.GetDepth(), 0u);
    EXPECT_EQ(errors.GetDroppedCount(), 0u);
}

TEST_F(ErrorStackBound, DepthMarkersDropACalleesErrorsOnAFullStack)
{
    VErrorContext& errors = VErrorContext::Current();
    // Markers below, inside and above the first kept errors, taken before
    // a callee fills the stack.
    for (size_t before : {size_t(0), size_t(5), VErrorContext::kKeptFirst, size_t(100), VErrorContext::kMaxKept + 50}) {
        errors.Clear();
        PushNumbered(0, before);
        const size_t depth = errors.GetDepth();
        PushNumbered(before, 5000);
        EXPECT_GT(errors.GetDepth(), depth) << "a callee's errors show even when the stack is full";
        errors.TruncateTo(depth);
        EXPECT_EQ(errors.GetDepth(), depth) << before;
        EXPECT_LE(errors.GetCount(), depth);
        if (errors.GetCount() > 0) {
            EXPECT_LT(NumberOf(errors.GetCount()), before) << "no error of the callee is left";
        }
        // Pushing again after the truncation goes on from the marker.
        PushNumbered(7777, 1);
        EXPECT_EQ(errors.GetDepth(), depth + 1);
        EXPECT_EQ(NumberOf(errors.GetCount()), 7777u);
    }
}

TEST_F(ErrorStackBound, TruncatingInsideTheDroppedRangeKeepsTheFirstErrors)
{
    VErrorContext& errors = VErrorContext::Current();
    PushNumbered(0, 1000);
    errors.TruncateTo(300);
    EXPECT_EQ(errors.GetDepth(), 300u);
    EXPECT_EQ(errors.GetCount(), VErrorContext::kKeptFirst);
    EXPECT_EQ(NumberOf(VErrorContext::kKeptFirst), VErrorContext::kKeptFirst - 1);
    errors.TruncateTo(3);
    EXPECT_EQ(errors.GetCount(), 3u);
    EXPECT_EQ(errors.GetDroppedCount(), 0u);
}
