// Standard action strings taken apart: the name, the parameters and the
// value parameter.
#include <gtest/gtest.h>

#include "forms/actions/detail/StdActionURL.h"

using namespace ovak;

TEST(StdActionURL, NameParametersAndValue)
{
    // A parameter under another name can serve as the value: "index=7" yields 7, while
    // "index=2&value=5" yields 5. The count covers stored parameters, so in the row with three
    // pieces the repeated name and the piece without "=" add nothing and the count is 1.
    const struct {
        const char* fURL;
        const char* fName;
        int32_t fParamCount;
        bool fHasValue;
        int fValue;
    } kCases[] = {
        {"accept", "accept", 0, false, 0},
        {"gotoPage?value=3", "gotoPage", 1, true, 3},
        {"gotoPage?index=2&value=5", "gotoPage", 2, true, 5},   // "value" first
        {"gotoPage?index=7", "gotoPage", 1, true, 7},
        {"gotoPage?value=x", "gotoPage", 1, false, 0},               // not a whole number
        {"gotoPage?value=1&value=2&junk", "gotoPage", 1, true, 1},   // the first one stays
        {"?value=4", "", 1, true, 4},
        {"gotoPage?", "gotoPage", 0, false, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fURL);
        const VString url(c.fURL);
        EXPECT_EQ(StdActionURL::GetActionName(url).ToStdString(), c.fName);
        std::map<std::string, VString> params;
        EXPECT_EQ(StdActionURL::GetActionParams(url, params), c.fParamCount);
        int value = 0;
        EXPECT_EQ(StdActionURL::GetValueParameter(url, value), c.fHasValue);
        // The number is compared only in rows that expect one, so the table does not fix what the
        // output holds after a refused read.
        if (c.fHasValue) {
            EXPECT_EQ(value, c.fValue);
        }
    }
}
