// The "alreadyedit" dialog (see V8ZUserLockDelegate.h).
#include "opening/dialogs/V8ZUserLockDelegate.h"

#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VJSONValue.h"
#include "values/VLocalizedStrings.h"

#include <string_view>

namespace ovak {

namespace {

// The texts used where no localized one is installed.
struct LockText {
    const char* fKey;
    const char* fText;
};
// Consulted by LocalizedLockText only after the localized lookup fails. The names in braces must
// match the keys in kSubstituted, or they stay in the text as written.
constexpr LockText kDefaultTexts[] = {
    {"LOCKED_CS_Method", "The method \"{object_name}\" is already being edited by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_ProjectMethodList", "The list of project methods is being changed by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_DatabaseMethodList", "The database methods are being changed by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_MethodComment", "The comment of \"{object_name}\" is being edited by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_Form", "The form \"{object_name}\" is already being edited by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_FormList", "The list of forms is being changed by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_FormComment", "The comment of \"{object_name}\" is being edited by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_DatabaseSettings", "The database settings are being edited by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_Compiler", "The compiler is being used by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_Menus", "The menus are being edited by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_UserGroups", "The users and groups are being edited by {user8Z_name} on {host_name}."},
    {"LOCKED_CS_ExplainCantEdit", "You can look at it but not change it."},
    {"LOCKED_CS_ExplainRetryLater", "Please try again later."},
};
// Only these attributes are looked up in the bags; a new placeholder in a text needs its key added
// here.
constexpr const char* kSubstituted[] = {LockInfoBagKey::object_name, LockerBagKey::user8Z_name, LockerBagKey::user_name,
                                        LockerBagKey::host_name, LockerBagKey::task_name};

// Tries the localized text, then the default table, then returns the key itself, so that a message
// with an unknown key still shows something. A null or empty key gives an empty text.
VString LocalizedLockText(const char* inKey)
{
    VString text;
    if (inKey == nullptr || *inKey == 0)
        return text;
    Localize8ZString(inKey, text);
    // A lookup that yields the key behind ":xliff:" is treated as a miss: for LOCKED_CS_Form that
    // is ":xliff:LOCKED_CS_Form". An empty result is a miss as well.
    VString missing(":xliff:");
    missing += inKey;
    if (!text.EqualToStringRaw(missing) && !text.IsEmpty())
        return text;
    for (const LockText& entry : kDefaultTexts)
        if (std::string_view(entry.fKey) == inKey)
            return VString(entry.fText);
    return VString(inKey);
}

void Substitute(VString& ioText, const VValueBag* inBag)
{
    if (inBag == nullptr)
        return;
    for (const char* key : kSubstituted) {
        VString value;
        // An attribute the bag lacks leaves its placeholder alone, so the other bag can still fill
        // it in a later pass.
        if (inBag->GetString(StPackedDictionaryKey(key), value))
            FormatLocalizedParameter(ioText, VString(key), value);
    }
}

}   // namespace

V8ZUserLockDelegate::~V8ZUserLockDelegate()
{
    if (fDialog != nullptr) {
        // Detaching comes before closing so that the dialog no longer refers to this delegate
        // while it is being destroyed.
        fDialog->DetachDelegate();
        V8ZDialog::CloseAndRelease(fDialog, false);
    }
}

// The lock information is applied before the holder. With object_name "Invoice" in the first bag,
// and user8Z_name "Designer" and host_name "Office" in the second, the default LOCKED_CS_Form text
// reads: The form "Invoice" is already being edited by Designer on Office. A null bag is skipped.
VString V8ZUserLockDelegate::BuildMessage(const char* inMessageKey, const VValueBag* inLockInfo,
                                          const VValueBag* inHolder)
{
    VString text = LocalizedLockText(inMessageKey);
    Substitute(text, inLockInfo);
    Substitute(text, inHolder);
    return text;
}

// The caller owns the returned delegate, and deleting it also closes the dialog. The holder is
// needed only while the message is built, whereas the lock information is kept in fLockInfo.
V8ZUserLockDelegate* V8ZUserLockDelegate::CreateAndShow(VValueBag* inLockInfo, VValueBag* inHolder,
                                                        const char* inMessageKey, const char* inExplainKey,
                                                        bool inShowRetry)
{
    if (gDatabase_dial8z == nullptr)
        return nullptr;
    auto* delegate = new V8ZUserLockDelegate();
    delegate->fLockInfo = inLockInfo;
    const VString message = BuildMessage(inMessageKey, inLockInfo, inHolder);
    // The headless log line says what the dialog would have shown.
    auto data = AdoptRef(new VJSONObject());
    (void)data->SetPropertyAsString(VString("main"), message);
    delegate->fDialog = V8ZDialog::Create(gDatabase_dial8z, VString("alreadyedit"), delegate, data.Get());
    if (delegate->fDialog == nullptr) {
        // fDialog is null here, so the destructor has nothing to close.
        delete delegate;
        return nullptr;
    }
    delegate->fDialog->SetString(VString("mess0"), message, false);
    // Without an explanation key, mess1 is left as the dialog defines it.
    if (inExplainKey != nullptr && *inExplainKey != 0)
        delegate->fDialog->SetString(VString("mess1"), LocalizedLockText(inExplainKey), false);
    delegate->fDialog->SetVisible(VString("bRetry"), false, inShowRetry);
    (void)delegate->fDialog->Show(V8ZDialog::kWindow_Modal, 0);
    return delegate;
}

// Runs one step and returns true while the caller should go on stepping; false means there is no
// dialog or it is done.
bool V8ZUserLockDelegate::ProcessNextEvent()
{
    if (fDialog == nullptr || fDialog->IsDone())
        return false;
    // Cleared before each step, so that after the event it tells whether Retry was pressed in this
    // very step. fRetry, in contrast, stays set for WantsRetry.
    fRetryThisStep = false;
    (void)fDialog->ProcessNextEvent();
    // A Retry press is a step of the dialog, not its end.
    if (fRetryThisStep) {
        // Resets the dialog's canceled state after a Retry press, so the same window can serve
        // further steps.
        fDialog->ResetCanceled();
        return true;
    }
    return !fDialog->IsDone();
}

void V8ZUserLockDelegate::DoUserAction(V8ZDialog*, VFormObject*, const VString& inActionName)
{
    // Only bRetry is handled here; other actions leave both flags unchanged.
    if (inActionName.EqualToStringRaw(VString("bRetry"))) {
        fRetry = true;
        fRetryThisStep = true;
    }
}

void opening_InstallUserLockDialog()
{
    // The lambda names its return type so that the delegate pointer is converted to its
    // IUserLockDialog base, the interface through which the lock manager drives it.
    V8ZUserLockManager::SetDialogFactory([](VValueBag* inLockInfo, VValueBag* inHolder, const char* inMessageKey,
                                            const char* inExplainKey, bool inShowRetry) -> IUserLockDialog* {
        return V8ZUserLockDelegate::CreateAndShow(inLockInfo, inHolder, inMessageKey, inExplainKey, inShowRetry);
    });
}

}   // namespace ovak
