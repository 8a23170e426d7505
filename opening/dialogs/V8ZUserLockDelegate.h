// The "alreadyedit" dialog of a refused design-object lock: it says what
// is locked and who holds it, optionally with a Retry button, and is driven
// step by step from the lock manager's acquisition loop.
// Thread rule: the task that asks for the lock (the one owning the UI).
#pragma once

#include "database/V8ZUserLockManager.h"
#include "opening/dialogs/V8ZDialog.h"

namespace ovak {

class V8ZUserLockDelegate : public I8ZDialogDelegate, public IUserLockDialog {
public:
    ~V8ZUserLockDelegate() override;

    // The dialog shown over the lock information and the holder (may be
    // null); null when the dialog cannot be made.
    static V8ZUserLockDelegate* CreateAndShow(VValueBag* inLockInfo, VValueBag* inHolder, const char* inMessageKey,
                                              const char* inExplainKey, bool inShowRetry);
    // The message of mess0: the localized text of the key with the
    // attributes of both bags put in its "{name}" placeholders.
    static VString BuildMessage(const char* inMessageKey, const VValueBag* inLockInfo, const VValueBag* inHolder);

    // IUserLockDialog
    bool ProcessNextEvent() override;
    bool WantsRetry() const override { return fRetry; }

    // I8ZDialogDelegate
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

private:
    V8ZUserLockDelegate() = default;
    VRefPtr<VValueBag> fLockInfo;
    V8ZDialog* fDialog = nullptr;   // owned
    bool fRetry = false;
    bool fRetryThisStep = false;
};

// Installs the dialog as the lock manager's (start-up).
void opening_InstallUserLockDialog();

}   // namespace ovak
