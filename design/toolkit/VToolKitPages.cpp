// The menus, picture library and Resources pages of the toolbox: each
// marks its menu command and holds the design lock of what it edits for
// its whole life (the Resources page holds none).
#include "design/toolkit/VToolKitPages.h"

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"

namespace ovak {

namespace {

V8ZUserLockManager* HostLocks()
{
    V8ZDatabase* host = ToolKit::GetHost();
    return host != nullptr ? host->GetUserLockManager() : nullptr;
}

}   // namespace

void ToolKitMenus::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    if (V8ZUserLockManager* locks = HostLocks())
        SetPageLock(AdoptRef(locks->AcquireMenu(V8ZUserLockManager::kLockOption_AskUser, nullptr)).Get());
    inDialog->SetLong(VString("TB_C_MNU_ReadOnly"), IsLocked() ? 0 : 1);
}

void ToolKitPictureLibrary::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(GetHost()));
    if (VPictureLibrary* library = manager ? manager->GetPictureLibrary() : nullptr)
        SetPageLock(AdoptRef(library->Lock(nullptr)).Get());
}

void ToolKitResourceUpdater::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
}

}   // namespace ovak
