// What language code asks of the process running it, without knowing the
// interpreter: the error its last call left on the task's error stack and
// whether it is being aborted. The interpreter's language bridge is such a
// status and is installed with it; the defaults are those of a process
// without language context.
// Thread rule: called by the process's own task; installed with the bridge.
#pragma once

#include <cstdint>

class VDBLanguageContext;

namespace ovak {

class IV8ZProcessStatus {
public:
    virtual ~IV8ZProcessStatus() = default;
    virtual bool IsAborting(VDBLanguageContext* inContext);
    // The error left on the task's stack by the last call, 0 for none.
    virtual int16_t CheckErrorStack(VDBLanguageContext* inContext);
};

// The installed status (the defaults while none is).
IV8ZProcessStatus* GetProcessStatus();
// Installs a status (null: the defaults).
void SetProcessStatus(IV8ZProcessStatus* inStatus);

}  // namespace ovak
