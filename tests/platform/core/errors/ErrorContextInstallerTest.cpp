// A local error context keeps a reader's errors out of its caller's: they
// can be asked while it lives and leave with it, unless it hands them on.
#include <gtest/gtest.h>

#include "platform/core/VError.h"
#include "platform/core/VErrorContextInstaller.h"

using namespace ovak;

namespace {

void PushLocalTestError(uint32_t inNumber) { (void)vThrowError(MakeError(FourCC("locl"), inNumber)); }

class ErrorContextInstaller : public ::testing::Test {
protected:
    void SetUp() override { VErrorContext::Current().Clear(); }
    void TearDown() override { VErrorContext::Current().Clear(); }
};

}   // namespace

TEST_F(ErrorContextInstaller, ErrorsStayLocalUnlessHandedOn)
{
    PushLocalTestError(1);   // the caller's own error stays
    {
        StErrorContextInstaller local;
        EXPECT_FALSE(local.HasErrors());
        PushLocalTestError(2);
        EXPECT_TRUE(local.HasErrors());
        EXPECT_TRUE(local.HasPushed(MakeError(FourCC("locl"), 2)));
    }
    ASSERT_EQ(VErrorContext::Current().GetCount(), 1u);
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), MakeError(FourCC("locl"), 1));
    {
        StErrorContextInstaller handOn(true);
        PushLocalTestError(3);
    }
    EXPECT_EQ(VErrorContext::Current().GetCount(), 2u);
    {
        StErrorContextInstaller silent(false, false);
        PushLocalTestError(4);
        EXPECT_FALSE(silent.HasErrors());
    }
    EXPECT_EQ(VErrorContext::Current().GetCount(), 2u);
    PushLocalTestError(5);   // pushes reach the stack again afterwards
    EXPECT_EQ(VErrorContext::Current().GetCount(), 3u);
}
