// The system's simple modal dialogs (alerts, confirmations, one-line text
// requests) through one delegate: it fills a JSON description with the
// keys below, runs the built-in "MESSAGE" or "REQUEST" dialog and reads the
// answers back. In a headless run the presenter intercepts every dialog:
// it is logged and answered as cancelled, never waited for.
// Thread rule: a delegate lives on its caller's stack for one dialog.
#pragma once

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;

namespace MessageDialogKeys {
extern const ovak::VString MESSAGE;
extern const ovak::VString REQUEST;
extern const ovak::VString type;
extern const ovak::VString main;
extern const ovak::VString additional;
extern const ovak::VString response;
extern const ovak::VString buttons;
extern const ovak::VString action;
extern const ovak::VString fullKeyboardAccess;
extern const ovak::VString cancel;
extern const ovak::VString alternate;
extern const ovak::VString okTitle;
extern const ovak::VString cancelTitle;
extern const ovak::VString alternateTitle;
extern const ovak::VString option;
extern const ovak::VString optionTitle;
extern const ovak::VString optionValue;
}  // namespace MessageDialogKeys

class VStandardDialogDelegate : public ovak::VObject, public I8ZDialogDelegate {
public:
    explicit VStandardDialogDelegate(const ovak::VString& inDialogName);
    ~VStandardDialogDelegate() override;

    // Shows the dialog modally; true when it was validated.
    bool RunModal(void* inParentWindow);
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;

    ovak::VJSONObject* GetValues() const { return fValues; }
    ovak::VJSONObject* GetDescription() const { return fDescription; }
    bool GetResult() const { return fResult; }

private:
    void _ShowDialog(void* inParentWindow, bool inRun);
    ovak::VString DialogText() const;

    ovak::VString fDialogName;
    ovak::VJSONObject* fValues;
    ovak::VJSONObject* fDescription;
    bool fResult = false;
};

void attention(const ovak::VString& inMessage, void* inParentWindow);
void attentionQuit(const ovak::VString& inMessage, void* inParentWindow);
bool daccord(void* inParentWindow, const ovak::VString& inMain, const ovak::VString& inAdditional);
bool daccord(const ovak::VString& inMain, const ovak::VString& inOKTitle, const ovak::VString& inCancelTitle,
             void* inParentWindow);
// Requests: true when validated, ioResponse then holds the user's text.
bool Ask(const ovak::VString& inMain, ovak::VString& ioResponse, const ovak::VString& inOKTitle,
         const ovak::VString& inCancelTitle, void* inParentWindow);
bool Ask(const ovak::VString& inMain, const ovak::VString& inAdditional, ovak::VString& ioResponse,
         void* inParentWindow);
// The out-of-stack alert, then error -9996 (also in `erreure`).
void AlertStack(VDBLanguageContext* inContext);
// The refusal alerts: a form the current user may not use (then error
// -9991 in the calling process's language context), a menu command that
// cannot be used now (no error).
void sorryform();
void sorrymenu();
