// A text parameter of the list and action commands that cannot be read (a
// number where the command takes a text) stops the command at its read: the
// read's own error (8) is the only one raised, and no result is answered.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "forms/actions/VTreeCommands.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"

namespace {

class ListFailedReads : public datatest::DataFixture {
protected:
    static void SetUpTestSuite() { ovak::VTreeCommands::InstallLanguageCommands(); }
};

TEST_F(ListFailedReads, RaiseTheReadsErrorAloneAndStop)
{
    constexpr int kWrongKind = 8;
    const struct {
        const char* fCommand;
        int32_t fNumber;
        std::function<void(datatest::DataCall&)> fOperands;
    } kCases[] = {
        // Otherwise: the empty action name, a second error (55685).
        {"Invoke action", 1439, [](datatest::DataCall& c) { c.Long(7); }},
        // Otherwise: 0 answered for a name never read.
        {"Load list by name", 383, [](datatest::DataCall& c) { c.Long(7); }},
        {"Find in list", 952, [](datatest::DataCall& c) { c.Long(1).Long(7).Long(0); }},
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
