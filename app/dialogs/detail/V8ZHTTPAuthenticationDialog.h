// The dialog that asks for a user name and a password when a server met by
// a request of the system (an HTTP client request of the language with the
// authentication dialog option) wants credentials and none were given. The
// callback is installed in the HTTP client layer at start-up.
// Thread rule: shown on the task that asks when it may show windows (the
// main task or a cooperative process); a request of a preemptive task has
// it shown by the task of the user interface and waits until it closes.
#pragma once

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VAuthInfos;
class VSyncEvent;

// Fills the user name and the password of ioInfos from the dialog for its
// realm and domain; false (ioInfos unchanged) when cancelled or when no
// dialog can be shown.
bool V8ZHTTPRequestAuthenticationDialogCallBack(VAuthInfos& ioInfos, void* inParentWindow);

class VHTTPAuthenticationDialog : public VObject, public I8ZDialogDelegate {
public:
    VHTTPAuthenticationDialog(const VString& inRealm, const VString& inDomain);
    ~VHTTPAuthenticationDialog() override;

    // True when the user validated the dialog with a user name.
    bool RunModal(void* inParentWindow);
    const VString& GetUserName() const { return fUserName; }
    const VString& GetPassword() const { return fPassword; }

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    bool DoDialogCanValidate(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;

    // Makes and shows the dialog in the calling task: modally (run and
    // closed here), or left open to close itself. False when it could not
    // be made.
    bool _ShowDialog(bool inModal);

private:
    VString fRealm;
    VString fDomain;
    VString fUserName;
    VString fPassword;
    bool fValidated = false;
    VRefPtr<VSyncEvent> fClosing;   // opened when the dialog closes, for a waiting request
};

}   // namespace ovak
