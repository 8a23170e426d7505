// The current drag context: the language process's slot, else the
// application's.
#include "Sources/CoreRuntime/params/VDragContext.h"

#include <atomic>

#include "interpreter/processes/V8ZTask.h"

using namespace ovak;

namespace {

// Holds the context for code running outside a language process. Getter and setter choose between
// process and application by the same test, so a value set inside a process leaves this pointer
// untouched.
std::atomic<VDragContext*> gApplicationDragContext{nullptr};

}   // namespace

VDragContext* GetApplicationDragContext()
{
    // The process's answer is final, even when null.
    if (V8ZTaskConcrete* process = GetCurrent8ZTask())
        return process->GetDragContext();
    return gApplicationDragContext.load();
}

void SetApplicationDragContext(VDragContext* inContext)
{
    if (V8ZTaskConcrete* process = GetCurrent8ZTask())
        process->SetDragContext(inContext);
    else
        gApplicationDragContext.store(inContext);
}
