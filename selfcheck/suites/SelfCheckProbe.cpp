// A case that always fails, built in only with OVAK_SELFTEST_PROBE: it
// shows that a failing selection makes the command answer False while the
// other selected cases still run and are reported.
#include <gtest/gtest.h>

namespace ovak {

TEST(SelfCheckProbe, testDeliberateFailure) { ASSERT_TRUE(false) << "This case fails on purpose"; }

}   // namespace ovak
