// An error without a message of its own describes itself with the words its
// component's localizer gives for its number; a message of its own wins,
// and other components are untouched.
#include <gtest/gtest.h>

#include "platform/core/VError.h"

using namespace ovak;

namespace {

bool TestWords(uint32_t inNumber, VString& outText)
{
    if (inNumber != 7)
        return false;
    outText = VString("Seven went wrong.");
    return true;
}

std::string Described(const VErrorBase& inError)
{
    VString text;
    inError.GetErrorDescription(text);
    return text.ToStdString();
}

TEST(ErrorLocalizer, AMessageLessErrorTakesItsComponentsWords)
{
    SetErrorLocalizer(FourCC("tst1"), &TestWords);
    VErrorBase seven(MakeError(FourCC("tst1"), 7));
    VErrorBase eight(MakeError(FourCC("tst1"), 8));
    VErrorBase other(MakeError(FourCC("tst2"), 7));
    VErrorBase own(MakeError(FourCC("tst1"), 7));
    own.SetMessage(VString("Its own words."));
    EXPECT_EQ(Described(seven), "[tst1 7] Seven went wrong.");
    EXPECT_EQ(Described(eight), "[tst1 8]");   // the localizer has none
    EXPECT_EQ(Described(other), "[tst2 7]");
    EXPECT_EQ(Described(own), "[tst1 7] Its own words.");
    SetErrorLocalizer(FourCC("tst1"), nullptr);
    EXPECT_EQ(Described(seven), "[tst1 7]");
}

}   // namespace
