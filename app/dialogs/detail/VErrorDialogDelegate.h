// The runtime error dialog: the error of a method that failed, where it
// stands, and the buttons that decide what the process does next (Abort,
// Trace into the debugger, Edit the method, Continue). The application
// installs it as the error display's dialog shower when it runs on a
// display; headless runs log the errors as intercepted dialogs instead.
// Thread rule: the failing process's own task, which waits in the dialog's
// loop while the other processes run.
#pragma once

#include <cstdint>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"

class VDBLanguageContext;

namespace ovak {

class VErrorDialogDelegate : public VObject, public I8ZDialogDelegate {
public:
    // Shows the dialog of a description (the error display's) and the
    // copied errors, oldest first, and answers the button's action
    // (kErrorAction_...); kErrorAction_NotShown when no dialog can show
    // here (no built-in dialogs, a preemptive process).
    static int32_t Show(VDBLanguageContext* inContext, const VJSONObject& inDescription,
                        const std::vector<VRefPtr<VErrorBase>>& inErrors);

    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

private:
    explicit VErrorDialogDelegate(const VJSONObject& inDescription) : fDescription(inDescription) {}
    // Enables the buttons as the description allows.
    void EnableButtons(V8ZDialog* inDialog) const;

    const VJSONObject& fDescription;
    int32_t fAction = 0;
    // The file of the failed method, which Edit opens in the method editor
    // (invalid: Edit stays disabled), and the line it stopped at.
    VFilePath fEditFile;
    int32_t fEditLine = 0;
};

}   // namespace ovak
