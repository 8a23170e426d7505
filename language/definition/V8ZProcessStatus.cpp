// The default process status (no language context: never aborting, the
// last error of the calling task's error context) and the installed one.
#include "language/definition/V8ZProcessStatus.h"

#include <atomic>

#include "platform/core/VError.h"

namespace ovak {

bool IV8ZProcessStatus::IsAborting(VDBLanguageContext*) { return false; }

int16_t IV8ZProcessStatus::CheckErrorStack(VDBLanguageContext*)
{
    VError e = VErrorContext::Current().GetLastErrorCode();
    return e == VE_OK ? 0 : int16_t(uint32_t(e & 0xFFFFFFFFu));
}

namespace {
IV8ZProcessStatus sDefaultStatus;
std::atomic<IV8ZProcessStatus*> sStatus{&sDefaultStatus};
}  // namespace

IV8ZProcessStatus* GetProcessStatus() { return sStatus.load(); }

void SetProcessStatus(IV8ZProcessStatus* inStatus) { sStatus.store(inStatus != nullptr ? inStatus : &sDefaultStatus); }

}  // namespace ovak
