// The About command and its built-in window.
#include "app/dialogs/detail/V8ZAboutDialog.h"

#include <atomic>
#include <string>

#include "app/detail/V8ZApplication.h"
#include "app/dialogs/detail/V8ZAppDialogTexts.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "forms/runtime/VDataEntry.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

namespace {

// One About command at a time for the application.
std::atomic<bool> sAboutRunning{false};
// The about method runs in the calling process: it does not run again from
// inside itself.
thread_local bool tAboutMethodRunning = false;

VAboutDialog sAboutDelegate;
V8ZDialog* sAboutDialog = nullptr;   // the open window's dialog, held by its window

void do_SetAbout(runtime8zLink* inLink)
{
    VString item, method;
    if (!GetStringParam(inLink, 1, item) || !GetStringParam(inLink, 2, method))
        return;
    if (VDBLanguageRoot* root = VDBLanguageRoot::GetRootOf(runtime8zLink::LanguageContextOf(inLink)))
        root->SetAboutCallback(method);
}

}   // namespace

int32_t apple_ausujet()
{
    if (sAboutRunning.exchange(true))
        return 0;
    if (!tAboutMethodRunning) {
        VString method;
        V8ZDatabase_application* db = gDatabase_application;
        VDBLanguageRoot* root = db != nullptr ? GetHostLanguageRoot() : nullptr;
        if (root != nullptr)
            root->GetAboutCallback(method);
        if (method.IsEmpty()) {
            VAboutDialog::Show();
        } else {
            VRefPtr<VMethodInfo> info = AdoptRef(RetainRootMethodInfo(root, method));
            if (info && !info->IsAllowed(nullptr)) {
                attention(AppDialogListText(91, 63), nullptr);
            } else if (info) {
                tAboutMethodRunning = true;
                (void)RunHostProjectMethod(db, method);
                tAboutMethodRunning = false;
            }
        }
    }
    sAboutRunning.store(false);
    return 1;
}

V8ZDialog* VAboutDialog::GetOpenDialog() { return sAboutDialog; }

void VAboutDialog::Show()
{
    if (sAboutDialog != nullptr && !sAboutDialog->IsClosed()) {
        (void)sAboutDialog->Show();
        return;
    }
    if (gDatabase_dial8z == nullptr)
        return;
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("About"), &sAboutDelegate, nullptr);
    if (dialog == nullptr)
        return;
    // The window keeps the dialog until the user closes it.
    if (dialog->Show(V8ZDialog::kWindow_Editor, 8) && dialog->IsVisible())
        sAboutDialog = dialog;
    dialog->Release();
}

void VAboutDialog::DoDialogWillShow(V8ZDialog* inDialog)
{
    inDialog->SetString(VString("version"), V8ZApplication::GetVersionString(), false);
}

void VAboutDialog::DoDialogClosed(V8ZDialog* inDialog)
{
    if (sAboutDialog == inDialog)
        sAboutDialog = nullptr;
}

void InstallAboutCommand()
{
    static const VCommandHandlerEntry kHandlers[] = {{kCmd_SetAbout, &do_SetAbout}};
    AddCommandHandlers(kHandlers);
    // A form shown in a process runs the About command posted there.
    saisierec_runtime::SetAboutCommand([] { (void)apple_ausujet(); });
}

}   // namespace ovak
