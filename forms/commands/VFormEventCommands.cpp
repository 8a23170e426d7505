// The event commands of form and object methods: which form event runs,
// and the keystroke of the key an entry is handling, which the method may
// replace.
#include <algorithm>
#include <initializer_list>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/objects/VKeystroke.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/VCommandParams.h"

using namespace ovak;

namespace {

// The code of the event the calling method runs for (0 outside one).
int32_t CurrentEventCode(runtime8zLink* inLink)
{
    VFormContext_runtime* form = VFormContext_runtime::From(GetCommandFormContext(inLink));
    VRefPtr<VJSONObject> event = AdoptRef(form != nullptr ? form->RetainFormEvent() : nullptr);
    if (!event)
        return 0;
    double code = 0;
    return event->GetPropertyAsNumber(VString("code"), code) ? int32_t(code) : 0;
}

// The events each event test answers True for, by command number. The
// printing of a detail (23) counts for 29 only in a print-form command,
// which the print runs do not ask for: it is False.
bool IsCommandEvent(int32_t inCommand, int32_t inEvent)
{
    auto among = [inEvent](std::initializer_list<int32_t> inEvents) {
        return std::find(inEvents.begin(), inEvents.end(), inEvent) != inEvents.end();
    };
    switch (inCommand) {
        case 29:
            return among({1, 8});
        case 30:
            return among({2, 4, 8, 13, 14, 15, 18, 19, 20, 22, 23, 25, 26});
        case 31:
            return inEvent == 3;
        case 112:
            return inEvent == 5;
        case 113:
            return inEvent == 6;
        case 191:
            return inEvent == 7;
        case 328:
            return inEvent == 10;
        case 346:
            return inEvent == 11;
        case 347:
            return inEvent == 12;
        default:
            return false;
    }
}

void do_flags(runtime8zLink* inLink)
{
    const int32_t event = CurrentEventCode(inLink);
    returnBool(inLink, event != 0 && IsCommandEvent(inLink->fCommandNumber, event));
}

void do_GetLayoutEvent(runtime8zLink* inLink) { returnLong(inLink, CurrentEventCode(inLink)); }

// The keystroke text of the key being handled, "" outside one.
void do_GetKey(runtime8zLink* inLink)
{
    const VString* keystroke = VKeystrokeScope::GetCurrent();
    returnString(inLink, keystroke != nullptr ? *keystroke : VString());
}

// Replaces the keystroke: the entry receives that text instead (nothing
// for an empty text). Outside a key event nothing happens.
void do_FilterChar(runtime8zLink* inLink)
{
    VString text;
    (void)GetStringParam(inLink, 1, text);
    (void)VKeystrokeScope::FilterCurrent(text);
}

}   // namespace

void InstallFormEventCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {29, &do_flags},  {30, &do_flags},           {31, &do_flags},       {112, &do_flags},
        {113, &do_flags}, {191, &do_flags},          {328, &do_flags},      {346, &do_flags},
        {347, &do_flags}, {388, &do_GetLayoutEvent}, {389, &do_FilterChar}, {390, &do_GetKey},
    };
    AddCommandHandlers(kHandlers);
}
