// The standard dialog commands: an alert with one button, a confirmation
// and a request for a line of text. Each builds the description of the
// built-in "MESSAGE" or "REQUEST" dialog itself (type, message, default
// response, the button titles it was given) and runs it modally; a
// headless presenter logs the dialog and it counts as not validated.
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VDebuggerWindow.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace coreruntime {

namespace {

namespace K = MessageDialogKeys;

// The optional text of parameter n (empty when absent); false when it is
// there but could not be read (the read raised its error).
bool OptionalText(runtime8zLink* inLink, int inNumber, VString& outText)
{
    outText.Clear();
    return inLink->fParameterCount < inNumber || GetStringParam(inLink, inNumber, outText);
}

// The "buttons" object: the titles given (not empty) and the cancel
// button when the dialog has one; null when it would hold nothing.
VRefPtr<VJSONObject> Buttons(const VString& inOKTitle, const VString& inCancelTitle, bool inCancel)
{
    if (inOKTitle.IsEmpty() && inCancelTitle.IsEmpty() && !inCancel)
        return nullptr;
    auto buttons = AdoptRef(new VJSONObject());
    if (!inOKTitle.IsEmpty())
        (void)buttons->SetProperty(K::okTitle, VJSONValue(inOKTitle));
    if (!inCancelTitle.IsEmpty())
        (void)buttons->SetProperty(K::cancelTitle, VJSONValue(inCancelTitle));
    if (inCancel)
        (void)buttons->SetProperty(K::cancel, VJSONValue::Bool(true));
    return buttons;
}

// Fills the delegate's description and runs it; true when validated.
bool RunMessage(VStandardDialogDelegate& ioDelegate, const char* inType, const VString& inMessage,
                const VRefPtr<VJSONObject>& inButtons)
{
    VJSONObject* description = ioDelegate.GetDescription();
    if (description == nullptr)
        return false;
    (void)description->SetProperty(K::type, VJSONValue(VString(inType)));
    (void)description->SetProperty(K::main, VJSONValue(inMessage));
    if (inButtons)
        (void)description->SetProperty(K::buttons, VJSONValue(inButtons.Get()));
    return ioDelegate.RunModal(nullptr);
}

// Show alert(message {; accept title}).
void do_run_alert(runtime8zLink* inLink)
{
    if (!IsModalDialogOK(inLink))
        return;
    closetrace();
    VString message, accept;
    if (!OptionalText(inLink, 1, message) || !OptionalText(inLink, 2, accept))
        return;
    VStandardDialogDelegate delegate(K::MESSAGE);
    (void)RunMessage(delegate, "alert", message, Buttons(accept, VString(), false));
}

// Confirm(message {; accept title {; cancel title}}): OK tells the answer.
void do_confirm(runtime8zLink* inLink)
{
    if (!IsModalDialogOK(inLink)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    closetrace();
    VString message, accept, cancel;
    if (!OptionalText(inLink, 1, message) || !OptionalText(inLink, 2, accept) || !OptionalText(inLink, 3, cancel))
        return;
    VStandardDialogDelegate delegate(K::MESSAGE);
    const bool accepted = RunMessage(delegate, "alert", message, Buttons(accept, cancel, true));
    valuecmds::SetOK(inLink, accepted);
}

// Request(message {; default {; accept title {; cancel title}}}): the text
// typed when accepted, "" otherwise (the request dialog's own description,
// with its cancel button, is built by Ask).
void do_request(runtime8zLink* inLink)
{
    if (!IsModalDialogOK(inLink)) {
        valuecmds::SetOK(inLink, false);
        returnString(inLink, VString());
        return;
    }
    closetrace();
    VString message, response, accept, cancel;
    if (!OptionalText(inLink, 1, message) || !OptionalText(inLink, 2, response) || !OptionalText(inLink, 3, accept) ||
        !OptionalText(inLink, 4, cancel))
        return;
    const bool accepted = Ask(message, response, accept, cancel, nullptr);
    valuecmds::SetOK(inLink, accepted);
    returnString(inLink, accepted ? response : VString());
}

}   // namespace

void InstallCommands_dialogs()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ShowAlert, &do_run_alert},
        {kCmd_AskConfirmation, &do_confirm},
        {kCmd_AskText, &do_request},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace coreruntime

}   // namespace ovak
