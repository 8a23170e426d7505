// Silent evaluation of formulas in an interpreted context: the result, the
// language error of a failing formula, and the context and error stack
// left exactly as they were.
#include <gtest/gtest.h>

#include "platform/core/VError.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "values/FormulaEval8Z.h"
#include "values/FormulaTokenize.h"
#include "tests/values/support/SharedLanguage.h"

using ovak::VString;

TEST(FormulaEval, ResultsErrorsAndWhatIsRestored)
{
    values_test::InitSharedLanguage();
    interp_test::Harness harness;
    VDBLanguageContext_interpreted& context = harness.Context();
    ASSERT_EQ(harness.Run("vBase:=40"), 0);

    calcrec** good = wTokenize(nullptr, VString("vBase+2"), nullptr, false, false);
    ASSERT_NE(good, nullptr);
    champvar_template<256> result;
    result.fKind = CV_Undefined;
    EXPECT_EQ(wEvalExpression(&context, nullptr, good, &result), 0);
    ASSERT_EQ(result.fKind, CV_Real);
    EXPECT_EQ(cv_Get<double>(result, kCVOffPayload), 42.0);
    DisposeCV(&result);
    DisposeFormula(good);

    context.SetOnErrorMethod(VString("catchAll"));
    context.SetError(7);
    ovak::vThrowError(ovak::VE_INVALID_PARAMETER);   // an error the caller already had
    size_t depth = ovak::VErrorContext::Current().GetDepth();

    calcrec** bad = wTokenize(nullptr, VString("1+\"a\""), nullptr, false, false);
    ASSERT_NE(bad, nullptr);
    result.fKind = CV_Long;
    EXPECT_NE(wEvalExpression(&context, nullptr, bad, &result), 0);
    DisposeCV(&result);
    DisposeFormula(bad);

    // The handler did not run (it does not exist: running it would have
    // raised another error), and everything is as it was.
    EXPECT_EQ(context.GetOnErrorMethod().ToStdString(), "catchAll");
    EXPECT_EQ(ovak::VErrorContext::Current().GetDepth(), depth);
    EXPECT_EQ(ovak::VErrorContext::Current().GetLastErrorCode(), ovak::VE_INVALID_PARAMETER);
    EXPECT_EQ(context.GetError(), 0);
    ovak::VErrorContext::Current().Clear();
    context.SetOnErrorMethod(VString());

    EXPECT_EQ(wEvalExpression(nullptr, nullptr, nullptr, &result), -1);
    EXPECT_EQ(result.fKind, CV_Undefined);
}
