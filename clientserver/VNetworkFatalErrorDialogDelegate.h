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

    void DoDialogValidated(V8ZDialog*) override {}
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;

private:
    VNetworkFatalErrorDialogDelegate() = default;
};

}   // namespace ovak
