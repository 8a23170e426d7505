// The processes' default answer to "is this context's process silenced?":
// the silent sections of the calling process (the one that owns the
// context), counted by the silent evaluations of formulas.
#include "interpreter/processes/V8ZTask.h"

namespace ovak {

int32_t IV8ZLanguageBridge::GetErrorDisablingCount(VDBLanguageContext*)
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    return process != nullptr ? process->GetSilentSectionCount() : 0;
}

}   // namespace ovak
