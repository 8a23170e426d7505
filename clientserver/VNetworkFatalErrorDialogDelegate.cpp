// The network fatal error alert (see VNetworkFatalErrorDialogDelegate.h).
#include "clientserver/detail/VNetworkFatalErrorDialogDelegate.h"

#include "clientserver/V8ZServerShutdownHandler.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// The language's own errors have their texts in the application's strings;
// any other component's error is told as the connection's failure.
constexpr OsType kLanguageComponent = FourCC("8ZRT");
constexpr int32_t kConnectionFailedError = -10002;

}   // namespace

VString VNetworkFatalErrorDialogDelegate::GetErrorText(VError inError)
{
    VString text;
    if (OsType(inError >> 32) == kLanguageComponent && errorStringLookup(int32_t(int16_t(inError & 0xFFFF)), text) &&
        !text.IsEmpty())
        return text;
    (void)errorStringLookup(kConnectionFailedError, text);
    return text;
}

void VNetworkFatalErrorDialogDelegate::CreateAndShow(VError inError, V8ZDialog** ioDialog)
{
    if (ioDialog == nullptr)
        return;
    if (*ioDialog == nullptr) {
        if (gDatabase_dial8z == nullptr)
            return;
        auto* delegate = new VNetworkFatalErrorDialogDelegate();
        *ioDialog = V8ZDialog::Create(gDatabase_dial8z, VString("alertrequest"), delegate, nullptr);
        if (*ioDialog == nullptr) {
            delete delegate;
            return;
        }
    }
    (*ioDialog)->SetString(VString("mess0"), GetErrorText(inError), false);
    if (!(*ioDialog)->IsVisible())
        (void)(*ioDialog)->Show(V8ZDialog::kWindow_Modal, 0);
}

void VNetworkFatalErrorDialogDelegate::DoDialogValidated(V8ZDialog* inDialog)
{
    // A dialog closed before anybody answered it is not accepted.
    if (inDialog != nullptr && inDialog->IsValidated())
        Retry();
}

void VNetworkFatalErrorDialogDelegate::Retry()
{
    // The same server again: the host's start-up parameters cloned for a
    // restart (none without host database).
    VRefPtr<VDatabaseStartupParameters> params;
    if (V8ZDatabase_application* app = gDatabase_application)
        if (VDatabaseStartupParameters* current = app->GetStartupParameters())
            params = AdoptRef(current->CloneForRestart());
    clientserver_RestartApplication(params.Get());
}

void VNetworkFatalErrorDialogDelegate::Quit() { clientserver_RestartApplication(nullptr, true); }

void VNetworkFatalErrorDialogDelegate::DoDialogDestroyed(V8ZDialog*) { delete this; }

}   // namespace ovak
