// The commands of running forms: the form timer of the running form and
// outside calls to the forms of a process.
#include "forms/runtime/VFormContext_runtime.h"

#include "language/definition/VCommandRegistration.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VTickClock.h"
#include "values/calling/VCommandParams.h"

using namespace ovak;

namespace {

// Set entry timer(ticks): the running form's timer; 0 stops it, -1 makes
// it due at every check. Outside a form it does nothing.
void do_SetEntryTimer(runtime8zLink* inLink)
{
    const int32_t ticks = GetLongParam(inLink, 1);
    if (VFormContext_runtime* form = VFormContext_runtime::GetRunningForm())
        form->SetTimer(ticks < -1 ? -1 : ticks, VTickClock::GetTicks());
}

// Call process(process): an outside call for every form that the process
// shows in its windows; each runs onOutsideCall at its next idle pass.
void do_callcycle(runtime8zLink* inLink)
{
    const int32_t process = GetLongParam(inLink, 1);
    if (process > 0)
        CallAllFormsInProcess(process);
}

}  // namespace

void InstallFormRuntimeCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {645, &do_SetEntryTimer},
        {329, &do_callcycle},
    };
    AddCommandHandlers(kHandlers);
}
