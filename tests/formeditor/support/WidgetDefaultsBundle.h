// The resources folder the form editor's tests bring: a bundle in the test
// program's temporary folder whose "Resources" holds the application's
// "DefaultJsonForm.json", made before the first test and named as the
// bundle of the running program, with the widgets' defaults held for the
// whole run.
#pragma once

#include <string>

namespace testwidgets {

// The executable path of that bundle ("<bundle>/bin/test_formeditor").
const std::string& DefaultsBundleExecutable();

}   // namespace testwidgets
