// Login at opening and the login dialog, the opening chain's hooks of the
// users-and-groups subsystem, and the private commands that read and write
// the users-and-groups settings of a project.
#include "security/VSecurityLogin.h"

#include <mutex>
#include <utility>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "database/services/CB8ZMethodExecutor.h"
#include "interpreter/processes/V8ZTask.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZOpeningChain.h"
#include "opening/chain/V8ZOpeningSecurity.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/structure/V8ZStructureConversion.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileIterators.h"
#include "platform/core/VFolder.h"
#include "platform/mac/MacHandles.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "security/VSecurityLegacy.h"
#include "security/VSecurityToken.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

PassDelegate* PassDelegate::sLogin = nullptr;

namespace {

bool settingOf(V8ZDatabase_application* inDatabase, const StBagKeyWithDefault<bool, VBoolean>& inKey)
{
    const VPreferences* settings = inDatabase != nullptr ? inDatabase->GetDatabaseSettings() : nullptr;
    return settings != nullptr ? settings->GetValue(inKey) : inKey.GetDefault();
}

VRefPtr<VSecurityManager> managerOf() { return AdoptRef(RetainSecurityManager()); }

}   // namespace

// ---- takepass

int32_t takepass(V8ZDatabase_application* inDatabase, bool inIgnoreDefaultUser, VDatabaseStartupParameters* ioParams)
{
    erreure = 0;
    VRefPtr<VSecurityManager> manager = managerOf();
    if (!manager)
        return erreure = int16_t(kLogin_Refused);
    bool showList = settingOf(inDatabase, SettingsUser::display_list);
    bool nameEnterable = true;
    VString name, password, digest;
    VRefPtr<VSecurityToken> token;
    bool refused = false;
    const VDatabaseStartupParameters* own = inDatabase != nullptr ? inDatabase->GetStartupParameters() : nullptr;
    const bool dialogAsked = own != nullptr && own->GetOpenLoginDialog();
    if (!dialogAsked) {
        if (ioParams != nullptr)
            ioParams->GetLoginUser(name, password, digest);
        if (name.IsEmpty() && !inIgnoreDefaultUser) {
            const int32_t user = manager->GetDefaultUser();
            if (user != 0 && manager->GetUserNameByID(user, name)) {
                nameEnterable = false;
                showList = false;
            }
        }
        VSecurityManager::ETokenError error = VSecurityManager::eTokenError_None;
        if (!password.IsEmpty())
            token = AdoptRef(manager->RetainToken(name, password, false, &error));
        else
            token = AdoptRef(manager->RetainToken(name, digest, true, &error));
        refused = !token && !name.IsEmpty();
    }
    if (!token) {
        token = AdoptRef(PassDelegate::Login(inDatabase, dialogAsked ? VString() : name, nameEnterable, showList,
                                             dialogAsked ? nullptr : ioParams));
        // A login given and refused stays refused when no dialog answers.
        if (!token)
            return erreure = int16_t(refused ? kLogin_Refused : kLogin_Cancelled);
    }
    if (!manager->Login(token.Get(), VSecurityManager::eLoginSheme_Application))
        return erreure = int16_t(kLogin_Refused);
    return 0;
}

// ---- PassDelegate

PassDelegate::PassDelegate(V8ZDatabase_application* inDatabase, const VString& inName, bool inNameEnterable,
                           bool inShowList, VDatabaseStartupParameters* inParams)
    : fDatabase(inDatabase), fName(inName), fShowList(inShowList), fNameEnterable(inNameEnterable), fParams(inParams)
{}

PassDelegate::~PassDelegate()
{
    // The clear password leaves no copy behind.
    fPassword.Clear();
}

VSecurityToken* PassDelegate::Login(V8ZDatabase_application* inDatabase, const VString& inName, bool inNameEnterable,
                                    bool inShowList, VDatabaseStartupParameters* ioParams)
{
    PassDelegate delegate(inDatabase, inName, inNameEnterable, inShowList, ioParams);
    sLogin = &delegate;
    VSecurityToken* token = delegate._Login(ioParams);
    if (token != nullptr) {
        sLogin = nullptr;
        return token;
    }
    const V8ZDialog::EModalResult answer = V8ZDialog::RunModal(
        VString(inShowList ? "PassBootList" : "PassBootNoList"), &delegate, nullptr, [&](V8ZDialog* inDialog) {
            delegate.fDialog = inDialog;
            gDatabase_dial8z->SetUnrestrictedAccessToHostFromCommands(true);
        });
    if (answer == V8ZDialog::kModal_Validated && delegate.fToken)
        token = RetainRefCountable(delegate.fToken.Get());
    sLogin = nullptr;
    return token;
}

VSecurityToken* PassDelegate::_Login(VDatabaseStartupParameters* ioParams)
{
    if (ioParams == nullptr)
        return RetainRefCountable(fToken.Get());
    VString ignored;
    ioParams->GetLoginUser(ignored, fPassword, fDigest);
    if (fName.IsEmpty() && fPassword.IsEmpty() && fDigest.IsEmpty()) {
        _DoUpdateUserPass();
        ioParams->GetLoginUser(fName, fPassword, fDigest);
        if (fName.IsEmpty())
            return nullptr;
    }
    if (fName.IsEmpty())
        return nullptr;
    fShowList = false;
    VRefPtr<VSecurityManager> manager = managerOf();
    if (!manager)
        return nullptr;
    if (!fDigest.IsEmpty())
        fToken = AdoptRef(manager->RetainToken(fName, fDigest, true, nullptr));
    else
        fToken = AdoptRef(manager->RetainToken(fName, fPassword, false, nullptr));
    return RetainRefCountable(fToken.Get());
}

void PassDelegate::_DoUpdateUserPass()
{
    if (fParams == nullptr || !fParams->IsRemote())
        return;
    VString server;
    fParams->GetServerName(server);
    VRefPtr<VFolder> favorites = AdoptRef(Retain8ZFolder(eFolder_RemoteFavorites, false, nullptr));
    if (!favorites || !favorites->Exists())
        return;
    VPosixFileIterator files(favorites.Get(), FI_VisibleOnly);
    for (VRefPtr<VFile> file = AdoptRef(files.Next()); file; file = AdoptRef(files.Next())) {
        VString base;
        file->GetNameWithoutExtension(base);
        if (!base.EqualToString(server, false))
            continue;
        VRefPtr<VDatabaseStartupParameters> link = AdoptRef(new VDatabaseStartupParameters());
        if (!link->LoadFromFile(file.Get()))
            continue;   // a link that cannot be read is skipped
        VString user, password, digest;
        link->GetLoginUser(user, password, digest);
        if (user.IsEmpty() && digest.IsEmpty())
            continue;
        fParams->SetLoginUser(user, password, digest);
        return;
    }
}

int32_t PassDelegate::_DoLogin(const VString& inName, const VString& inPassword, bool inIsDigest)
{
    VRefPtr<VSecurityManager> manager = managerOf();
    VSecurityManager::ETokenError error = VSecurityManager::eTokenError_UnknownUser;
    fToken = manager ? AdoptRef(manager->RetainToken(inName, inPassword, inIsDigest, &error)) : nullptr;
    fName = inName;
    fPassword.Clear();
    fDigest.Clear();
    fPasswordIsDigest = inIsDigest;
    (inIsDigest ? fDigest : fPassword) = inPassword;
    fViaPrivateMethod = true;
    return int32_t(error);
}

void PassDelegate::_C_LOGIN(runtime8zLink* ioLink)
{
    VString name, password;
    if (sLogin == nullptr || !GetStringParam(ioLink, 1, name) || !GetStringParam(ioLink, 2, password)) {
        returnLong(ioLink, VSecurityManager::eTokenError_UnknownUser);
        return;
    }
    const bool isDigest = ioLink->fParameterCount >= 3 && GetBoolParam(ioLink, 3);
    returnLong(ioLink, sLogin->_DoLogin(name, password, isDigest));
}

namespace {

std::mutex sSavedLoginMutex;
SavedLoginHandler sSavedLogin;

void login_SaveLogin(const VString& inUser, const VString& inDigest)
{
    SavedLoginHandler handler;
    {
        std::lock_guard<std::mutex> guard(sSavedLoginMutex);
        handler = sSavedLogin;
    }
    if (handler)
        handler(inUser, inDigest);
}

}   // namespace

void security_SetSavedLoginHandler(SavedLoginHandler inHandler)
{
    std::lock_guard<std::mutex> guard(sSavedLoginMutex);
    sSavedLogin = std::move(inHandler);
}

void PassDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    fDialog = inDialog;
    if (gDatabase_dial8z != nullptr)
        gDatabase_dial8z->RegisterProjectMethodPatch(VString("C_LOGIN"), &PassDelegate::_C_LOGIN);
    const bool remote = fDatabase != nullptr && fDatabase->IsRemote();
    inDialog->SetLong(VString("cbRememberPassword"), 0);
    inDialog->SetVisible(VString("cbRememberPassword"), false, remote);
    if (inDialog->HasObject(VString("username"))) {
        inDialog->SetEnabled(VString("username"), false, fNameEnterable);
        if (!fName.IsEmpty())
            inDialog->SetString(VString("username"), fName, false);
    } else {
        _GetUsersList(inDialog);
    }
    inDialog->SetVisible(VString("bChange"), false, settingOf(fDatabase, SettingsUser::can_change_password));
    if (!fName.IsEmpty() && !fPassword.IsEmpty()) {
        VRefPtr<VSecurityManager> manager = managerOf();
        VRefPtr<VSecurityToken> token =
            manager ? AdoptRef(manager->RetainToken(fName, fPassword, false, nullptr)) : nullptr;
        if (remote)
            inDialog->SetLong(VString("cbRememberPassword"), token ? 1 : 0);
    }
}

void PassDelegate::_GetUsersList(V8ZDialog* inDialog)
{
    VRefPtr<VSecurityManager> manager = managerOf();
    fList = AdoptRef(new VTree(gDatabase_dial8z));
    if (manager) {
        std::lock_guard lock(manager->GetLock());
        for (VSecurityProvider* provider : {manager->GetDesignProvider(), manager->GetAdminProvider()}) {
            if (provider == nullptr || provider->GetUsers() == nullptr)
                continue;
            provider->GetUsers()->ForEach([this](VUser* inUser) {
                const int32_t id = inUser->GetID();
                VTree::Item* item = fList->NewChild(inUser->GetName(), 0, nullptr);
                item->SetTreeItemRef(id);
                const char* picture = id == 1   ? "images/toolbox/users_groups/900.png"
                                      : id == 2 ? "images/toolbox/users_groups/902.png"
                                      : id < 1  ? "images/toolbox/users_groups/901.png"
                                                : "images/toolbox/users_groups/903.png";
                (void)item->GetOrCreateCustomData()->SetString(VValueBag::StKey("picture"), VString(picture));
            });
        }
    }
    if (settingOf(fDatabase, SettingsUser::sort_list))
        fList->SortFirstLevelChildren(true);
    fList->ResetPendingSelection();
    for (const VTree::Item& item : fList->GetItems())
        if (!fName.IsEmpty() && item.GetText().EqualToString(fName, false)) {
            fList->GetPendingSelectionByRef().push_back(item.GetTreeItemRef());
            break;
        }
    inDialog->SetLong(VString("listpass"), fList->GetTreeRef());
}

// The name of the user selected in the list form's "listpass", or empty.
VString PassDelegate::_SelectedListUser() const
{
    if (!fList)
        return VString();
    std::vector<int32_t>& selected = fList->GetPendingSelectionByRef();
    if (selected.empty())
        return VString();
    for (const VTree::Item& item : std::as_const(*fList).GetItems())
        if (item.GetTreeItemRef() == selected.front())
            return item.GetText();
    return VString();
}

void PassDelegate::DoDialogWillShow(V8ZDialog*) {}

void PassDelegate::DoDialogValidated(V8ZDialog* inDialog)
{
    // The built-in forms have no method of their own: what the user typed
    // is checked as the form's method would through C_LOGIN.
    if (!fToken && !fViaPrivateMethod && inDialog != nullptr) {
        VString name = fName, password;
        if (inDialog->HasVariable(VString("username")))
            (void)inDialog->GetString(VString("username"), name);
        else if (const VString chosen = _SelectedListUser(); !chosen.IsEmpty())
            name = chosen;
        (void)inDialog->GetString(VString("password"), password);
        (void)_DoLogin(name, password, false);
        inDialog->SetString(VString("password"), VString(), false);
    }
    if (!fToken)
        return;
    VRefPtr<VSecurityManager> manager = managerOf();
    if (!manager)
        return;
    const bool remember = inDialog != nullptr && inDialog->GetLong(VString("cbRememberPassword")) != 0;
    if (fParams != nullptr && !fViaPrivateMethod) {
        if (!manager->ValidateUserPassword(fToken->GetUserID(), false, fDigest, true)) {
            fToken = nullptr;
            return;
        }
        fParams->SetLoginUser(fName, VString(), fDigest);
    }
    if (!remember) {
        if (fParams != nullptr)
            fParams->SetLoginUser(VString(), VString(), VString());
        login_SaveLogin(VString(), VString());
        return;
    }
    // Only the name and the digest are remembered, never the clear password.
    VString name, digest;
    if (!manager->GetUserNameAndCypheredPassword(fToken->GetUserID(), name, digest))
        return;
    fName = name;
    fDigest = digest;
    fPassword.Clear();
    fPasswordIsDigest = true;
    if (fParams != nullptr)
        fParams->SetLoginUser(name, VString(), digest);
    login_SaveLogin(name, digest);
}

// ---- the opening chain's hooks

namespace {

bool initSecurityManager(V8ZDatabase_application& ioDatabase)
{
    VRefPtr<VSecurityManager> manager = managerOf();
    if (!manager || !manager->BelongsTo(&ioDatabase)) {
        manager = AdoptRef(new VSecurityManager(&ioDatabase));
        SetSecurityManager(manager.Get());
    }
    return manager->BaseOpened();
}

bool loginAtOpening(V8ZDatabase_application& ioDatabase)
{
    VRefPtr<VSecurityManager> manager = managerOf();
    if (!manager)
        return true;
    if (manager->IsFreeAccess()) {
        VRefPtr<VSecurityToken> token = AdoptRef(manager->RetainToken(1, VString(), false));
        return manager->Login(token.Get(), VSecurityManager::eLoginSheme_Application);
    }
    const int32_t result = takepass(&ioDatabase, false, ioDatabase.GetStartupParameters());
    if (result == 0)
        return true;
    VString name;
    ioDatabase.GetName(name, true);
    PushOpeningError(
        result,
        VString(result == kLogin_Refused ? "The user name or the password is not valid." : "The login was cancelled."),
        name);
    return false;
}

void closeSecurityManager(V8ZDatabase_application* inDatabase) { security_CloseDatabase(inDatabase); }

}   // namespace

void security_CloseDatabase(V8ZDatabase_application* inDatabase)
{
    VRefPtr<VSecurityManager> manager = managerOf();
    if (!manager || (inDatabase != nullptr && !manager->BelongsTo(inDatabase)))
        return;
    manager->BaseClosed();
    SetSecurityManager(nullptr);
}

// ---- private commands 1688 and 1689

void DO_8Z_GetUsersGroupsSettings(runtime8zLink* ioLink)
{
    VRefPtr<VSecurityManager> manager = managerOf();
    if (!manager || !manager->IsProject() || manager->GetDatabase() == nullptr) {
        returnJSONObject(ioLink, nullptr);
        return;
    }
    VRefPtr<VJSONObject> settings = AdoptRef(manager->RetainSettingsObject());
    returnJSONObject(ioLink, settings.Get());
}

void DO_8Z_SetUsersGroupsSettings(runtime8zLink* ioLink)
{
    VRefPtr<VSecurityManager> manager = managerOf();
    if (!manager || !manager->IsProject() || manager->GetDatabase() == nullptr)
        return;
    // The settings name who may design and who the web runs as: only the
    // built-in dialogs, the Designer or an Administrator change them.
    const V8ZCurrentUser current(GetAppSecurity());
    if (!ioLink->IsDial8Z() && !current.IsCurrentUserDesigner(true) && !current.IsCurrentUserAdmin())
        return;
    VJSONValue value;
    GetParamJSONValue(ioLink, 1, value);
    if (!value.IsObject())
        return;
    manager->ApplySettingsObject(value.GetObject());
}

void security_InstallOpeningHooks()
{
    VOpeningSecurityHooks hooks;
    hooks.fInitSecurityManager = &initSecurityManager;
    hooks.fLogin = &loginAtOpening;
    hooks.fCloseSecurityManager = &closeSecurityManager;
    hooks.fIsUserInGroup = &IsAppUserInGroup;
    hooks.fIsCurrentUserInGranterGroup = [](int32_t inGranter) {
        VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager());
        if (!manager)
            return false;
        const int32_t group = manager->GetGranterGroup(inGranter, nullptr);
        return manager->IsInGroup(group, V8ZCurrentUser(GetAppSecurity()).GetCurrentUserID());
    };
    opening_SetSecurityHooks(hooks);
    // Older binary structures converted at opening move their SQL settings.
    VLegacySettingsConverters converters = opening_GetLegacySettingsConverters();
    converters.fSecurity = [](CPseudoResContainer* inContainer, VPreferences* ioSettings,
                              CPseudoResContainer* inHostContainer) {
        (void)VSecurityManager::ConvertSettings(inContainer, ioSettings, inHostContainer);
    };
    // Their legacy users-and-groups blocks and access granters.
    converters.fSecurityResource = [](CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, char**& ioHandle,
                                      bool inForeignOrder) {
        if (inForeignOrder && inType == FourCC("PA8Z")) {
            VScrambleKey blockKey, passwordKey;
            sec_GetScrambleKeys(nullptr, blockKey, passwordKey);
            // A block whose counts do not hold is refused whole.
            if (!SwapPA8Z_60(true, size_t(GetHandleSize(ioHandle)), reinterpret_cast<uint8_t*>(*ioHandle), blockKey))
                return false;
        }
        return VSecurityManager::ConvertFromOlders(inContainer, inType, inID, ioHandle, false);
    };
    converters.fSecurityPostProcessor = [](CPseudoResContainer* inContainer, std::vector<uint8_t>* ioParameters) {
        return VSecurityManager::ConvertFromOldersPostProcessor(inContainer, ioParameters);
    };
    opening_SetLegacySettingsConverters(converters);
}

void security_InstallLoginRules();

void security_Install()
{
    security_InstallOpeningHooks();
    security_InstallLoginRules();
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_GetUsersGroupsSettings, &DO_8Z_GetUsersGroupsSettings},
        {kPrivateCmd_SetUsersGroupsSettings, &DO_8Z_SetUsersGroupsSettings},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}   // namespace ovak

namespace ovak {

namespace {

// The users' login rules of the SQL and REST bridges, over the security
// manager of the open database.
class VSecurityLoginRules : public VB8ZLoginRules {
public:
    bool CheckUser(const VString& inUser, const VString& inPassword, bool inFlag, int32_t* outUserNumber) override
    {
        VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
        if (!security)
            return false;
        VSecurityManager::ETokenError error = VSecurityManager::eTokenError_None;
        VRefPtr<VSecurityToken> token = AdoptRef(security->RetainToken(inUser, inPassword, inFlag, &error));
        if (!token)
            return false;
        if (outUserNumber != nullptr)
            *outUserNumber = token->GetUserID();
        return true;
    }
    bool Login(int32_t inUserNumber) override
    {
        VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
        VRefPtr<VSecurityToken> token = security ? AdoptRef(security->RetainToken(inUserNumber)) : nullptr;
        return token && security->Login(token.Get(), VSecurityManager::eLoginSheme_CurrentProcess);
    }
    void Logout() override
    {
        VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
        if (security)
            security->Logout();
    }
    int32_t GetCurrentUserNumber() override
    {
        V8ZTaskConcrete* process = GetCurrent8ZTask();
        VRefPtr<IRefCountable> token = process != nullptr ? AdoptRef(process->GetLoginToken()) : nullptr;
        auto* security = dynamic_cast<VSecurityToken*>(token.Get());
        return security != nullptr ? security->GetUserID() : 0;
    }
    bool IsUserInGroup(int32_t inUserNumber, int32_t inGroup) override
    {
        VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
        return security && security->IsInGroup(inGroup, inUserNumber);
    }
};

}   // namespace

void security_InstallLoginRules()
{
    static VSecurityLoginRules sRules;
    (void)SetB8ZLoginRules(&sRules);
}

}   // namespace ovak
