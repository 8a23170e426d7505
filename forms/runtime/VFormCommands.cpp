// The commands of running forms: the modal dialog of a project form, the
// form timer of the running form and outside calls to the forms of a
// process.
#include "forms/runtime/VFormContext_runtime.h"

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VDataEntry.h"
#include "values/context/VLanguageErrors.h"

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

// Open dialog(form): the project form of that name, modally in the front
// window of the process's window stack; OK is 1 when it was accepted, 0
// when cancelled or when it could not run.
void do_dialog(runtime8zLink* inLink)
{
    VString name;
    if (!GetStringParam(inLink, 1, name))
        return;
    SetCallOK(inLink, false);
    V8ZDatabase* database = inLink->GetHostDatabase();
    VRefPtr<VFormInfo> info =
        AdoptRef(database != nullptr ? VJSONFormLoader::CreateFormInfo(database, nullptr, nullptr, name) : nullptr);
    auto* form = info ? const_cast<VJSONForm*>(info->GetJSONForm()) : nullptr;
    if (form == nullptr) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), -9988, 91, 14, &name);
        return;
    }
    int32_t error = 0;
    const bool accepted = dialogue(runtime8zLink::LanguageContextOf(inLink), database, form, &error);
    SetCallOK(inLink, accepted);
}

}  // namespace

void InstallFormRuntimeCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {645, &do_SetEntryTimer},
        {329, &do_callcycle},
        {40, &do_dialog},
    };
    AddCommandHandlers(kHandlers);
}
