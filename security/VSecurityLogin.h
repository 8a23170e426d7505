// Login at opening: takepass finds the user from the start-up parameters,
// the default user or the login dialog ("PassBootList" / "PassBootNoList",
// driven by PassDelegate) and logs the user in as the application's user.
// The services of the subsystem (the opening chain's hooks, private
// commands 1688 and 1689) are installed by security_Install.
// Thread rule: the opening process (the one that owns the dialogs).
#pragma once

#include <cstdint>
#include <functional>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "security/VSecurityManager.h"
#include "values/VTree.h"

namespace ovak {

class V8ZDatabase_application;
class VDatabaseStartupParameters;
struct runtime8zLink;

// The results of takepass (also left in erreure).
constexpr int32_t kLogin_Cancelled = -128;
constexpr int32_t kLogin_Refused = -9978;

int32_t takepass(V8ZDatabase_application* inDatabase, bool inIgnoreDefaultUser, VDatabaseStartupParameters* ioParams);

class PassDelegate : public VObject, public I8ZDialogDelegate {
public:
    PassDelegate(V8ZDatabase_application* inDatabase, const VString& inName, bool inNameEnterable, bool inShowList,
                 VDatabaseStartupParameters* inParams);
    ~PassDelegate() override;

    // A retained token or null: silently from the parameters, else through
    // the dialog.
    static VSecurityToken* Login(V8ZDatabase_application* inDatabase, const VString& inName, bool inNameEnterable,
                                 bool inShowList, VDatabaseStartupParameters* ioParams);

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogValidated(V8ZDialog* inDialog) override;

    // The private method "C_LOGIN"(name; password; is digest) of the
    // dialog's forms: the token error (0, 1, 2).
    static void _C_LOGIN(runtime8zLink* ioLink);
    int32_t _DoLogin(const VString& inName, const VString& inPassword, bool inIsDigest);

    static PassDelegate* sLogin;

    // The list of users "listpass" of the list form (null before it loads).
    VTree* GetUsersList() const { return fList.Get(); }

private:
    VSecurityToken* _Login(VDatabaseStartupParameters* ioParams);
    void _DoUpdateUserPass();
    void _GetUsersList(V8ZDialog* inDialog);
    VString _SelectedListUser() const;

    V8ZDatabase_application* fDatabase;   // not owned
    V8ZDialog* fDialog = nullptr;         // not owned
    VString fName;
    bool fShowList;
    bool fNameEnterable;
    bool fViaPrivateMethod = false;
    VDatabaseStartupParameters* fParams;   // not owned
    VString fPassword;
    VString fDigest;
    bool fPasswordIsDigest = true;
    VRefPtr<VSecurityToken> fToken;
    VRefPtr<VTree> fList;
};

// Where the application keeps a login of its own for its next start (a
// built client's saved connection parameters): a validated login dialog
// tells it the user name and digest it remembers, or two empty texts when it
// remembers none. Never the clear password. Null: nothing kept.
using SavedLoginHandler = std::function<void(const VString& inUser, const VString& inDigest)>;
void security_SetSavedLoginHandler(SavedLoginHandler inHandler);

// Installs the opening chain's hooks: before any database opens.
void security_InstallOpeningHooks();
// Installs the opening chain's hooks and the private commands.
void security_Install();
// The closing database's manager: saved, dropped and uninstalled.
void security_CloseDatabase(V8ZDatabase_application* inDatabase);

// Private commands 1688 and 1689.
void DO_8Z_GetUsersGroupsSettings(runtime8zLink* ioLink);
void DO_8Z_SetUsersGroupsSettings(runtime8zLink* ioLink);

}   // namespace ovak
