// Percent-decoding of URL texts, strict and lenient.
#include <gtest/gtest.h>

#include "platform/core/VPercentDecoding.h"

using namespace ovak;

TEST(PercentDecoding, StrictAndLenientForms)
{
    struct Case {
        const char* fIn;
        bool fStrict;
        bool fValid;
        const char* fOut;
    };
    const Case cases[] = {
        {"a%20b", true, true, "a b"},
        {"%41%62", false, true, "Ab"},
        {"%4a%4A", true, true, "JJ"},
        {"100%", true, false, ""},
        {"100%", false, true, "100%"},
        {"%zz1", true, false, ""},
        {"%zz1", false, true, "%zz1"},
        {"%4", false, true, "%4"},
        {"a%00b", true, false, ""},
        {"a%00b", false, false, ""},
        {"", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fIn) + (c.fStrict ? " strict" : " lenient"));
        std::string out;
        const bool valid = vPercentDecode(c.fIn, out, c.fStrict);
        EXPECT_EQ(valid, c.fValid);
        if (c.fValid) {
            EXPECT_EQ(out, c.fOut);
        }
    }
}
