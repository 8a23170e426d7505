// The abort of a process's code: the command stops the method where it
// stands with error -1000, and the abort lasts until it is cancelled, so
// that a process that runs code again (a web session's next request)
// cancels it first. An abort kept (a process stopped by another one)
// outlasts the cancel; the components' contexts abort with their host's.
#include <gtest/gtest.h>

#include "InterpreterHarness.h"
#include "platform/core/VString.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;

namespace {

TEST(Abort, TheCommandStopsTheMethodAndLastsUntilCancelled)
{
    Harness h;
    EXPECT_EQ(h.Run("vA:=1\nIf (True)\n\tAbort code\nEnd if\nvA:=2"), ovak::kLangErr_Aborted);
    EXPECT_EQ(h.Real("vA"), 1);
    EXPECT_TRUE(h.Context().IsAborting());
    // Not cancelled, the next run fails at its first line.
    EXPECT_EQ(h.Run("vB:=1\nvB:=2"), ovak::kLangErr_Aborted);
    EXPECT_EQ(h.Real("vB"), 1);
    h.Context().CancelAbort();
    EXPECT_FALSE(h.Context().IsAborting());
    EXPECT_EQ(h.Context().GetError(), 0);
    EXPECT_EQ(h.Run("vB:=3\nvB:=4"), 0);
    EXPECT_EQ(h.Real("vB"), 4);
}

TEST(Abort, AKeptAbortOutlastsTheCancelAndAnEarlierErrorStays)
{
    const struct {
        bool fKeep;
        int32_t fErrorBefore;
        int32_t fErrorAfterAbort;
        int32_t fErrorAfterCancel;
        bool fAbortingAfterCancel;
    } kCases[] = {
        {false, 0, ovak::kLangErr_Aborted, 0, false},
        {true, 0, ovak::kLangErr_Aborted, 0, true},
        {false, ovak::kLangErr_NoSuchMethod, ovak::kLangErr_NoSuchMethod, ovak::kLangErr_NoSuchMethod, false},
    };
    for (const auto& c : kCases) {
        Harness h;
        h.Context().SetError(c.fErrorBefore);
        h.Context().Abort(c.fKeep);
        EXPECT_TRUE(h.Context().IsAborting());
        EXPECT_EQ(h.Context().GetError(), c.fErrorAfterAbort) << c.fKeep;
        h.Context().CancelAbort();
        EXPECT_EQ(h.Context().GetError(), c.fErrorAfterCancel) << c.fKeep;
        EXPECT_EQ(h.Context().IsAborting(), c.fAbortingAfterCancel) << c.fKeep;
        // A kept abort stays through any later abort and cancel.
        h.Context().Abort(false);
        h.Context().CancelAbort();
        EXPECT_EQ(h.Context().IsAborting(), c.fKeep);
    }
}

TEST(Abort, AComponentsContextAbortsAndIsCancelledWithItsHost)
{
    Harness component;
    Harness host;
    component.DeclareMethods({"Stop"});
    component.AddMethod("Stop", "vC:=1\nAbort code\nvC:=2");
    component.Root().SetMethodExported(ovak::VString("Stop"), true);
    host.DeclareMethods({"Stop"});
    ASSERT_TRUE(host.Root().LinkComponents({&component.Root()}));
    EXPECT_EQ(host.Run("vH:=1\nStop\nvH:=2"), ovak::kLangErr_Aborted);
    EXPECT_EQ(host.Real("vH"), 1);
    VDBLanguageContext_interpreted* nested = host.Context().GetContextForRoot(&component.Root());
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(host.Context().IsAborting());
    EXPECT_TRUE(nested->IsAborting());
    host.Context().CancelAbort();
    EXPECT_FALSE(nested->IsAborting());
    EXPECT_EQ(nested->GetError(), 0);
    EXPECT_EQ(host.Run("vH:=3\nStop"), ovak::kLangErr_Aborted);
    EXPECT_EQ(host.Real("vH"), 3);
    // The host's own abort reaches the component's context.
    host.Context().CancelAbort();
    host.Context().Abort(false);
    EXPECT_TRUE(nested->IsAborting());
}

}   // namespace
