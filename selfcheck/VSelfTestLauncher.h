// The launcher of the product's own self-tests: the hidden language command
// "_8Z Run Tests" (private 968) turns a report path and test filters into
// the test framework's command line, runs the selected suites inside the
// calling process and answers whether every selected test passed. The
// suites register themselves when the program starts (selfcheck/suites).
// Thread rule: one run at a time, in the task of the calling language
// process; the framework's registry and flags are process-wide.
#pragma once

#include <string>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

// The buffer sizes of the framework's arguments, terminating zero included:
// a longer filter or report path is cut to what fits.
constexpr size_t kSelfTestFilterBufferSize = 511;
constexpr size_t kSelfTestOutputBufferSize = 512;

// The three arguments of a run: the program name, "--gtest_filter=" with
// the filters joined by ":", and "--gtest_output=xml:" with the report
// file's POSIX path. A report text that starts with "xml:" (any case) loses
// that prefix; a text without "/" whose path has no folder is a file name
// in inBaseFolder (a POSIX folder path). Rewrites ioReportPath into
// "xml:" and the report's path. False when the report cannot be placed.
bool BuildSelfTestArguments(VString& ioReportPath, const std::vector<std::string>& inFilters,
                            const VString& inBaseFolder, std::vector<std::string>& outArguments);

// The filter of one parameter: its UTF-8 form cut to the filter buffer.
std::string SelfTestFilterBytes(const VString& inFilter);

// Runs the selected suites: 0 when every selected test passed, 1 otherwise
// (also when the report cannot be written or the suites are not built in).
int Launch8ZTests_Google(VString& ioReportPath, std::vector<std::string>& inFilters);

// Gives private command 968 its handler.
void selfcheck_Install();

}   // namespace ovak
