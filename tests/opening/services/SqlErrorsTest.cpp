// SQL errors raised in running code: the process's error-catching method
// takes the error and the code goes on; without one the error is shown and
// the code stops; an error not to be displayed waits on the stack. The
// error keeps the engine's message with "%" doubled and the statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "interpreter/run/VSQLErrors.h"
#include "platform/core/VError.h"

namespace ovak {
namespace {

const VError kSQLError = MakeError(FourCC("SQLS"), 1250);

class SqlErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        fHarness.AddMethod("catch", "<>calls:=<>calls+1");
        ASSERT_EQ(fHarness.Run("<>calls:=0"), 0);
        SetErrorDialogPresenter([this](const VString& inText, bool) { fShown.push_back(inText.ToStdString()); });
    }
    void TearDown() override
    {
        SetErrorDialogPresenter(nullptr);
        VErrorContext::Current().Clear();
    }
    VError Raise(bool inDisplay)
    {
        calcblock block(&fHarness.Context());
        VString statement("SELECT * FROM People WHERE x LIKE 'a%'");
        return procerrBeginEndSQL(&block, kSQLError, VString("100% wrong"), &statement, 30, 37, inDisplay);
    }

    interp_test::Harness fHarness;
    std::vector<std::string> fShown;
};

TEST_F(SqlErrors, TheErrorCatchingMethodTakesTheErrorAndTheCodeGoesOn)
{
    fHarness.Context().SetOnErrorMethod(VString("catch"));
    EXPECT_EQ(Raise(true), kSQLError);
    EXPECT_EQ(fHarness.Real("<>calls"), 1);
    EXPECT_TRUE(fShown.empty());
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    EXPECT_FALSE(fHarness.Context().IsAborting());
    EXPECT_FALSE(sql_MustStopRunningCode(&fHarness.Context()));

    // The method saw the SQL error itself: message and statement.
    ASSERT_EQ(fHarness.Context().GetLastErrors().size(), 1u);
    auto* error = dynamic_cast<VError8Z_SQL*>(fHarness.Context().GetLastErrors().front().Get());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetMessage().ToStdString(), "100%% wrong");
    EXPECT_EQ(error->GetStatement().ToStdString(), "SELECT * FROM People WHERE x LIKE 'a%'");
    EXPECT_EQ(error->GetSelectionStart(), 30);
    EXPECT_EQ(error->GetSelectionEnd(), 37);
}

TEST_F(SqlErrors, WithoutErrorCatchingMethodTheErrorIsShownAndTheCodeStops)
{
    EXPECT_EQ(Raise(true), kSQLError);
    EXPECT_EQ(fHarness.Real("<>calls"), 0);
    EXPECT_EQ(fShown.size(), 1u);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    EXPECT_TRUE(fHarness.Context().IsAborting());
    EXPECT_TRUE(sql_MustStopRunningCode(&fHarness.Context()));
}

TEST_F(SqlErrors, AnErrorNotDisplayedWaitsOnTheStackEvenWithACatchingMethod)
{
    fHarness.Context().SetOnErrorMethod(VString("catch"));
    calcblock block(&fHarness.Context());
    EXPECT_EQ(procerrQueryBySQL(&block, kSQLError, VString("no table")), kSQLError);
    EXPECT_EQ(fHarness.Real("<>calls"), 0);
    EXPECT_TRUE(fShown.empty());
    VErrorContext& errors = VErrorContext::Current();
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(errors.GetLastErrorCode(), kSQLError);
    VString statement;
    EXPECT_FALSE(errors.GetLast()->GetString("statement", statement));
    // Once the line ends, the interpreter hands it to the catching method.
    EXPECT_EQ(fHarness.Context().CheckErrorStack(), 1250);
}

TEST(SqlErrorText, EveryPercentSignIsDoubled)
{
    const char* cases[][2] = {{"", ""}, {"no sign", "no sign"}, {"%", "%%"}, {"a%%b%", "a%%%%b%%"}};
    for (const auto& c : cases)
        EXPECT_EQ(sql_DoublePercents(VString(c[0])).ToStdString(), c[1]) << c[0];
}

}  // namespace
}  // namespace ovak
