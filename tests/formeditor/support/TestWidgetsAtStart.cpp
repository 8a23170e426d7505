// The test widgets stand for "button", "groupBox" and "text" in every test
// of this program, whichever test reads a form first: registered classes
// come before the product's own widgets.
#include "tests/formeditor/support/TestWidgets.h"

namespace testwidgets {
namespace {
[[maybe_unused]] const bool sTestWidgetsRegistered = (RegisterTestWidgets(), true);
}   // namespace
}   // namespace testwidgets
