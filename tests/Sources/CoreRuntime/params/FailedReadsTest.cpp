// A text parameter that cannot be read (a number where the command takes a
// text) stops the command at its read: the read's own error (8) is the only
// one raised, and the command neither answers a result nor goes on to the
// work the text was for (which would raise an error of its own).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../support/DataFixture.h"

namespace {

class FailedReads : public datatest::DataFixture {};

TEST_F(FailedReads, RaiseTheReadsErrorAloneAndStop)
{
    constexpr int kWrongKind = 8;
    const struct {
        const char* fCommand;
        int32_t fNumber;
        std::function<void(datatest::DataCall&)> fOperands;
    } kCases[] = {
        // Otherwise: the empty set name is unknown, a second error.
        {"Copy set", 600, [](datatest::DataCall& c) { c.Long(7).Text("copy"); }},
        {"Use named selection", 332, [](datatest::DataCall& c) { c.Long(7); }},
        // Otherwise: an answer (0, the text, the amount) from a text never read.
        {"Records in set", 195, [](datatest::DataCall& c) { c.Long(7); }},
        {"Replace string", 233, [](datatest::DataCall& c) { c.Text("abc").Long(7).Text("x"); }},
        {"Euro converter", 676, [](datatest::DataCall& c) { c.Long(10).Long(7).Text("EUR"); }},
        {"Mac to Win", 463, [](datatest::DataCall& c) { c.Long(7); }},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.fCommand);
        datatest::DataCall call = Call();
        test.fOperands(call);
        EXPECT_EQ(call.Run(test.fNumber), std::vector<int>{kWrongKind});
        EXPECT_EQ(int(call.ResultCell().fKind), int(CV_Undefined));
    }
}

}   // namespace
