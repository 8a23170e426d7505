// Silent evaluation of a formula for the debugger's tips, the runtime
// explorer and list boxes: the formula runs in a language context with the
// error-catching method off, and the errors it raises are dropped.
// Thread rule: called by the process that owns the context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "values/tokens/TokenFormat.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VDBLanguageContext;
class VDBLanguageContext_interpreted;
namespace ovak {
class VErrorBase;
class V8ZTaskConcrete;
}   // namespace ovak

// For its lifetime, errors raised on the task are kept from the user and
// dropped at the end, the context's error-catching method is off and its
// current error is 0, and the current process (if any) does not trace and
// counts one more silent section; everything is restored on destruction.
class StLanguageContextErrorDisabler {
public:
    explicit StLanguageContextErrorDisabler(VDBLanguageContext* inContext);
    ~StLanguageContextErrorDisabler();
    StLanguageContextErrorDisabler(const StLanguageContextErrorDisabler&) = delete;
    StLanguageContextErrorDisabler& operator=(const StLanguageContextErrorDisabler&) = delete;

private:
    std::vector<ovak::VErrorBase*> fSavedErrors;   // the caller's errors, one count each
    VDBLanguageContext* fContext;
    VDBLanguageContext_interpreted* fInterpreted;
    ovak::VString fSavedHandlerName;
    ovak::V8ZTaskConcrete* fProcess = nullptr;   // retained
    bool fSavedTrace = false;
};

// Runs the formula with errors silenced; the result is undefined first. The
// language error number (0 on success); -1 without a context that runs code.
[[nodiscard]] int wEvalExpression(VDBLanguageContext* inContext, void* inFormContext, calcrec** inFormula,
                                  champvar_template<256>* outResult);
