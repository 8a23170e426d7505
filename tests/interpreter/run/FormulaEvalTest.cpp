// Silent evaluation of formulas in an interpreted context: the result, the
// language error of a failing formula, and the context and error stack
// left exactly as they were.
#include <gtest/gtest.h>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "platform/core/VError.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "interpreter/run/FormulaEval8Z.h"
#include "language/formulas/FormulaTokenize.h"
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

namespace ovak::interp_detail {
void SetCurrentProcess(V8ZTaskConcrete* inProcess);
}

// The process half: while a silent section is open the process does not
// trace and its language error dialog stays shut; both come back after.
TEST(FormulaEval, SilencesTheCurrentProcessAndRestoresItsTrace)
{
    values_test::InitSharedLanguage();
    interp_test::Harness harness;
    VDBLanguageContext_interpreted& context = harness.Context();
    auto* process = new ovak::V8ZTaskConcrete(1, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    ovak::interp_detail::SetCurrentProcess(process);
    process->SetTraceFlag(1);
    {
        StLanguageContextErrorDisabler outer(&context);
        EXPECT_EQ(process->GetTraceFlag(), 0);
        EXPECT_EQ(process->GetSilentSectionCount(), 1);
        {
            StLanguageContextErrorDisabler inner(&context);   // nested: counted, not flattened
            EXPECT_EQ(ovak::GetLanguageBridge()->GetErrorDisablingCount(&context), 2);
        }
        EXPECT_EQ(process->GetSilentSectionCount(), 1);
        EXPECT_EQ(process->GetTraceFlag(), 0);
        ovak::vThrowError(ovak::VE_INVALID_PARAMETER);
        EXPECT_FALSE(ovak::DisplayErrorDialog(&context));
        EXPECT_TRUE(harness.fDialogs.empty());
    }
    EXPECT_EQ(process->GetSilentSectionCount(), 0);
    EXPECT_EQ(process->GetTraceFlag(), 1);
    EXPECT_EQ(ovak::GetLanguageBridge()->GetErrorDisablingCount(&context), 0);

    // A failing evaluation leaves the process exactly as it was too.
    calcrec** bad = wTokenize(nullptr, VString("1+\"a\""), nullptr, false, false);
    ASSERT_NE(bad, nullptr);
    champvar_template<256> result;
    EXPECT_NE(wEvalExpression(&context, nullptr, bad, &result), 0);
    DisposeCV(&result);
    DisposeFormula(bad);
    EXPECT_EQ(process->GetTraceFlag(), 1);
    EXPECT_EQ(process->GetSilentSectionCount(), 0);
    ovak::interp_detail::SetCurrentProcess(nullptr);
    process->Release();
}
