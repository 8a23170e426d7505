// The alert a remote client shows when it lost its server ("alertrequest"):
// it names the error and offers to retry, which restarts the application
// on the same server, or to quit. The controller task shows it (one alert;
// later errors update its text) from its own process.
// Thread rule: the controller task's process.
#pragma once

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VError.h"
#include "platform/core/VObject.h"

namespace ovak {

class VNetworkFatalErrorDialogDelegate : public VObject, public I8ZDialogDelegate {
public:
    // Creates the alert when *ioDialog is null (it stays null when the form
    // cannot be made), puts the error's text in "mess0" and shows it.
    static void CreateAndShow(VError inError, V8ZDialog** ioDialog);
    // The text the alert gives for an error.
    static VString GetErrorText(VError inError);
    // The alert's two answers: the application starts again on the same
    // server, or quits.
    static void Retry();
    static void Quit();

    // Retry accepts the alert and restarts as it closes; Quit cancels it
    // (the controller that waited on it quits: a cancel also ends the
    // alert logged without a display, where nobody chose).
    void DoDialogValidated(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;

private:
    VNetworkFatalErrorDialogDelegate() = default;
};

}   // namespace ovak
