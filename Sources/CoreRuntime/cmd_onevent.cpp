// The event-catching method commands: installing and removing it, reading
// its name back, and filtering the event it is handling.
#include "Sources/CoreRuntime/detail/VOnEventCallBackController.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

namespace coreruntime {

namespace {

constexpr int kOnEvent_NoSuchMethod = 21;
constexpr int kOnEvent_CannotStart = 93;
constexpr int kOnEvent_NameList = 170;
constexpr int kOnEvent_NameItem = 4;

VString onevent_DefaultProcessName()
{
    VString name("$Event catcher");
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        if (manager->LocalizeStrSharpCode(kOnEvent_NameList, kOnEvent_NameItem, found) && !found.IsEmpty())
            name = found;
    }
    return name;
}

void do_OnEventCall(runtime8zLink* inLink)
{
    VString method;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, method))
        return;
    VString process;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, process))
        return;
    if (inLink->fParameterCount < 2)
        process = onevent_DefaultProcessName();
    VOnEventCallBackController* controller = GetOnEventCallBackController();
    if (method.IsEmpty()) {
        controller->KillTask();
        return;
    }
    VDBLanguageContext_interpreted* context = valuecmds::Interpreted(inLink);
    VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
    // A name that names no method would swallow every key and click with
    // nothing run: it is refused, once, and the current method stays.
    if (VRefPtr<VMethodInfo> info = AdoptRef(RetainRootMethodInfo(root, method)); !info) {
        zsyntax(kOnEvent_NoSuchMethod, inLink);
        return;
    }
    if (!controller->Start(root, process, method))
        zsyntax(kOnEvent_CannotStart, inLink);
}

void do_GetOnEventCall(runtime8zLink* inLink)
{
    VOnEventCallBackController* controller = GetOnEventCallBackController();
    returnString(inLink, controller->GetProcessNumber() != 0 ? controller->GetMethodName() : VString());
}

// Keeps the event being handled from the normal handling.
void do_filtreevent(runtime8zLink*) { gardeevent = false; }

}   // namespace

void InstallCommands_onevent()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_OnEventCall, &do_OnEventCall},
        {kCmd_GetOnEventCall, &do_GetOnEventCall},
        {kCmd_DiscardEvent, &do_filtreevent},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace coreruntime

}   // namespace ovak
