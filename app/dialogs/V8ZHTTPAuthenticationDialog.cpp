// The HTTP authentication dialog and its callback.
#include "app/dialogs/detail/V8ZHTTPAuthenticationDialog.h"

#include "app/detail/V8ZCoreApplication.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VAuthInfos.h"
#include "platform/ipc/VMessage.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VSyncEvent.h"

namespace ovak {

namespace {
const VString kUserName("vusername"), kPassword("vpassword"), kRealm("vrealm"), kDomain("vdomain");
}   // namespace

bool V8ZHTTPRequestAuthenticationDialogCallBack(VAuthInfos& ioInfos, void* inParentWindow)
{
    VHTTPAuthenticationDialog dialog(ioInfos.GetRealm(), ioInfos.GetDomain());
    if (!dialog.RunModal(inParentWindow))
        return false;
    ioInfos.SetUserName(dialog.GetUserName());
    ioInfos.SetPassword(dialog.GetPassword());
    return true;
}

VHTTPAuthenticationDialog::VHTTPAuthenticationDialog(const VString& inRealm, const VString& inDomain)
    : fRealm(inRealm), fDomain(inDomain)
{}

VHTTPAuthenticationDialog::~VHTTPAuthenticationDialog()
{
    // The typed password leaves no copy behind.
    fPassword.Clear();
}

namespace {

// Shows the dialog of a request made in a task that cannot show windows,
// in the task of the user interface.
class VShowAuthenticationMessage : public VMessage {
public:
    explicit VShowAuthenticationMessage(VHTTPAuthenticationDialog* inDialog) : fDialog(inDialog) {}
    void DoExecute() override { fShown = fDialog->_ShowDialog(false); }
    VHTTPAuthenticationDialog* fDialog;
    bool fShown = false;
};

VTask* RetainUserInterfaceTask()
{
    if (V8ZCoreApplication* app = V8ZCoreApplication::sSingleton)
        return app->RetainPreferredTaskForUserInterface();
    return RetainRefCountable(VTaskMgr::GetMainTask());
}

}   // namespace

bool VHTTPAuthenticationDialog::RunModal(void*)
{
    fValidated = false;
    VTask* task = VTask::GetCurrent();
    if (task == nullptr || !task->IsPreemptive()) {
        (void)_ShowDialog(true);
        return fValidated;
    }
    // A free thread cannot show windows: the task of the user interface
    // shows the dialog while this one waits for it to close.
    VRefPtr<VTask> ui = AdoptRef(RetainUserInterfaceTask());
    if (!ui || ui.Get() == task)
        return false;
    fClosing = AdoptRef(new VSyncEvent);
    VRefPtr<VShowAuthenticationMessage> message = AdoptRef(new VShowAuthenticationMessage(this));
    // A dialog that could not be shown releases the waiter at once (else
    // the request would wait forever).
    if (!message->SendTo(ui.Get()) || !message->fShown)
        return false;
    (void)fClosing->Lock();
    return fValidated;
}

bool VHTTPAuthenticationDialog::_ShowDialog(bool inModal)
{
    if (inModal)
        return V8ZDialog::RunModal(VString("HTTPAuthentication"), this) != V8ZDialog::kModal_NoDialog;
    V8ZDialog* dialog = gDatabase_dial8z != nullptr
                            ? V8ZDialog::Create(gDatabase_dial8z, VString("HTTPAuthentication"), this, nullptr)
                            : nullptr;
    if (dialog == nullptr)
        return false;
    // The window holds the dialog until it closes itself; headless, or when
    // no window opens, it is closed (and this delegate told) here.
    if (!dialog->Show(V8ZDialog::kWindow_Modal, 0) || !dialog->IsVisible())
        dialog->Close(false);
    dialog->Release();
    return true;
}

void VHTTPAuthenticationDialog::DoDialogLoaded(V8ZDialog* inDialog)
{
    inDialog->SetString(kUserName, fUserName, false);
    inDialog->SetString(kPassword, fPassword, false);
    inDialog->SetString(kRealm, fRealm, false);
    inDialog->SetString(kDomain, fDomain, false);
}

bool VHTTPAuthenticationDialog::DoDialogCanValidate(V8ZDialog* inDialog)
{
    VString name;
    (void)inDialog->GetString(kUserName, name);
    fUserName = name;
    return !name.IsEmpty();
}

void VHTTPAuthenticationDialog::DoDialogClosed(V8ZDialog* inDialog)
{
    fValidated = inDialog->IsValidated();
    if (fValidated) {
        (void)inDialog->GetString(kUserName, fUserName);
        (void)inDialog->GetString(kPassword, fPassword);
    }
    // The dialog's own copy of the password goes with it.
    inDialog->SetString(kPassword, VString(), false);
    inDialog->DetachDelegate();
    // A request waiting in another task goes on. Once open, the waiter may
    // end this delegate and its event at once: the event is held here until
    // its opening is done, and nothing of the delegate is used after it.
    VRefPtr<VSyncEvent> closing = fClosing;
    if (closing)
        (void)closing->Unlock();
}

}   // namespace ovak
