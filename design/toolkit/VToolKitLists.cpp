// The list pages of the toolbox: help tips, choice lists, style sheets and
// entry filters, each holding the design lock of its list.
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "design/toolkit/VToolKitPages.h"

namespace ovak {

namespace {

V8ZUserLockManager* ListLocks()
{
    V8ZDatabase* host = ToolKit::GetHost();
    return host != nullptr ? host->GetUserLockManager() : nullptr;
}

}   // namespace

void ToolKitTips::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    if (V8ZUserLockManager* locks = ListLocks())
        SetPageLock(AdoptRef(locks->AcquireOneObject(V8ZUserLock::kTips, 0, nullptr, "LOCKED_CS_Tips",
                                                     "LOCKED_CS_ExplainCantEdit", nullptr,
                                                     V8ZUserLockManager::kLockOption_AskUser))
                        .Get());
    inDialog->SetLong(VString("TB_C_TIP_ReadOnly"), IsLocked() ? 0 : 1);
}

void ToolKitEnums::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    if (V8ZUserLockManager* locks = ListLocks())
        SetPageLock(AdoptRef(locks->AcquireEnumerations(V8ZUserLockManager::kLockOption_AskUser, nullptr)).Get());
    inDialog->SetLong(VString("TB_C_ENUM_ReadOnly"), IsLocked() ? 0 : 1);
}

void ToolKitStyles::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    if (V8ZUserLockManager* locks = ListLocks(); locks != nullptr && !HostIsProject())
        SetPageLock(AdoptRef(locks->AcquireStyleSheets(V8ZUserLockManager::kLockOption_AskUser, nullptr)).Get());
    inDialog->SetLong(VString("TB_C_STYLE_ReadOnly"), IsLocked() ? 0 : 1);
}

void ToolKitStyles::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    if (inActionName.EqualToString(VString("bCancel"), true)) {
        inDialog->Cancel();
        return;
    }
    ToolKit::DoUserAction(inDialog, inObject, inActionName);
}

void ToolKitFilters::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    if (V8ZUserLockManager* locks = ListLocks())
        SetPageLock(AdoptRef(locks->AcquireFilters(V8ZUserLockManager::kLockOption_AskUser, nullptr)).Get());
    inDialog->SetLong(VString("TB_C_FILTER_ReadOnly"), IsLocked() ? 0 : 1);
}

}   // namespace ovak
