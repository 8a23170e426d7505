// Reading language errors back from the task's error stack.
#include "interpreter/VLanguageErrors.h"

namespace ovak {

int32_t GetLastLanguageError()
{
    VErrorContext& errors = VErrorContext::Current();
    if (errors.IsEmpty())
        return 0;
    return LanguageErrorNumber(errors.GetLastErrorCode());
}

}  // namespace ovak
