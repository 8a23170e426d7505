// Where the log event command sends its application-log entries: the
// application installs its logger at start-up; without one those entries
// are dropped.
#pragma once

namespace ovak {

class ILogger;

// The logger of the application process, or null. The function pointer is
// set once at start-up, before any method runs.
using VApplicationLoggerGetter = ILogger* (*)();
void SetApplicationLoggerGetter(VApplicationLoggerGetter inGetter);
ILogger* GetApplicationLogger();

}  // namespace ovak
