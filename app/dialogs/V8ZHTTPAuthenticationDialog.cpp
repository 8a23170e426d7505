// The HTTP authentication dialog and its callback.
#include "app/dialogs/V8ZHTTPAuthenticationDialog.h"

#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VAuthInfos.h"
#include "platform/ipc/VTask.h"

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

bool VHTTPAuthenticationDialog::RunModal(void*)
{
    fValidated = false;
    // A free thread cannot show windows, and this system has no task that
    // shows them for it: the request goes on without credentials.
    VTask* task = VTask::GetCurrent();
    if (task != nullptr && task->IsPreemptive())
        return false;
    (void)V8ZDialog::RunModal(VString("HTTPAuthentication"), this);
    return fValidated;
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
}

}   // namespace ovak
