// The start dialog of the application environment: the picture of the
// process's current menu bar in the top window of its stack, kept in step
// with the bar, the bar's items carried out from it, and the end of the
// custom menus loop when the user closes it.
#include <atomic>

#include "app/detail/V8ZCoreApplication.h"
#include "app/startup/detail/V8ZCustomMenus.h"
#include "database/V8ZDatabaseAccess.h"
#include "designlists/VTreeMenu.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VObject.h"

namespace ovak {

namespace {

const VString kUseSplash("C_useSplashPicture"), kSplash("C_splashPicture");

// The delegate of the start dialog; the dialog owns it and deletes it when
// it is destroyed.
class VCustomDialogDelegate : public VObject, public I8ZDialogDelegate {
public:
    void DoDialogWillShow(V8ZDialog* inDialog) override
    {
        fLastMenuBar = 0;
        (void)inDialog->StartDelegateTimer(60);
    }
    void DoDialogWillClose(V8ZDialog* inDialog) override
    {
        inDialog->StopDelegateTimer();
        fLastMenuBar = 0;
    }
    void DoUserCloseWindow(V8ZDialog* inDialog) override
    {
        inDialog->ResetCanceled();
        (void)inDialog->Hide();
        finuse = true;
    }
    void DoDialogDestroyed(V8ZDialog*) override { delete this; }
    bool DoDialogCanCancel(V8ZDialog*) override { return false; }
    bool DoDialogCanValidate(V8ZDialog*) override { return false; }
    void DoDialogDelegateTimer(V8ZDialog* inDialog) override
    {
        int32_t number = 0;
        const VString picture = GetCurrentMenuBarSplashPicture(&number);
        if (number != fLastMenuBar) {
            fLastMenuBar = number;
            SetSplashPicture(inDialog, picture);
            inDialog->AskOutsideCall();
        }
    }
    bool DoDialogMenuCommand(V8ZDialog*, int32_t inMenu, int32_t inItem) override
    {
        choixmenu((inMenu << 16) + inItem, false, nullptr);
        return true;
    }

    static void SetSplashPicture(V8ZDialog* inDialog, const VString& inPicture)
    {
        inDialog->SetBool(kUseSplash, !inPicture.IsEmpty(), false);
        if (!inPicture.IsEmpty())
            inDialog->SetString(kSplash, inPicture, false);
    }

private:
    int32_t fLastMenuBar = 0;   // the menu bar last shown, 0 for none
};

}   // namespace

VString GetCurrentMenuBarSplashPicture(int32_t* outMenuBarNumber)
{
    if (outMenuBarNumber != nullptr)
        *outMenuBarNumber = 0;
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    VTaskMenuBarController* controller =
        task != nullptr ? VTaskMenuBarController::FindForProcess(task->GetNumber()) : nullptr;
    if (controller == nullptr)
        return VString();
    if (outMenuBarNumber != nullptr)
        *outMenuBarNumber = controller->GetMenuBarNumber();
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    const VRefPtr<VTreeMenu> bar =
        manager != nullptr ? AdoptRef(manager->GetVTreeMenu(controller->GetMenuBarRef())) : VRefPtr<VTreeMenu>();
    if (bar == nullptr || bar->GetMenuBarPictureURL().IsEmpty())
        return VString();
    // Only a picture that reads is shown.
    VRefPtr<V8ZPictureProxy> picture =
        AdoptRef(V8ZPictureProxy::CreateFromPictureURL(db_GetHostDatabase(), nullptr, bar->GetMenuBarPictureURL()));
    return picture ? bar->GetMenuBarPictureURL() : VString();
}

V8ZDialog* InstallCustomMenuDialogIfNecessary(VWindowStack* inStack)
{
    const VWindow window = inStack != nullptr ? inStack->GetTopWindow() : VWindow();
    if ((!window.IsNull() && GetZFromWindow(window) != nullptr) || gDatabase_dial8z == nullptr)
        return nullptr;
    auto* delegate = new VCustomDialogDelegate;
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("SPLASH_SCREEN"), delegate, nullptr);
    if (dialog == nullptr) {
        delete delegate;
        return nullptr;
    }
    if (!window.IsNull())
        Set8ZWindowKind(window, FourCC("CUST"));
    VCustomDialogDelegate::SetSplashPicture(dialog, GetCurrentMenuBarSplashPicture(nullptr));
    if (!dialog->Show(V8ZDialog::kWindow_Plain, 0) || dialog->IsDone()) {
        // Nobody sees it (a headless run logs it): it is not kept.
        V8ZDialog::CloseAndRelease(dialog, false);
        return nullptr;
    }
    return dialog;
}

}   // namespace ovak
