// The user, group and password commands: who the current user is, logging
// a process in as another user, the lists and attributes of users and
// groups, deleting users, checking passwords, the access groups of
// plug-ins, the users-and-groups BLOB, password hashes and the user alias,
// and the toolbox's users page where users change their password.
// All of them work on the security manager of the open database; reads
// first bring it up to date with its storage or server (Sync), changes take
// the users-and-groups lock and save (Validate) before releasing it.
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "project/VMethodPath.h"
#include "database/V8ZDatabase.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/processes/VWebRequestState.h"
#include "interpreter/processes/V8ZTask.h"
#include "language/definition/V8ZPluginList.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZToolboxWindow.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPasswordHash.h"
#include "platform/network/IHTTPServer.h"
#include "security/V8ZCurrentUser.h"
#include "security/VUsersGroupsLockLoan.h"
#include "security/VAppSecurity.h"
#include "security/VChangePasswordTempo.h"
#include "security/VSecurityLogin.h"
#include "database/V8ZUserLockManager.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace coreruntime {

namespace {

// Language errors of the theme and their message items of list 91.
constexpr int32_t kErrNotAllowed = -9937;
constexpr int32_t kErrUnknown = -9979;
constexpr int32_t kErrBadLogin = -9978;
constexpr int32_t kErrDeleteNotAllowed = -10520;
constexpr int32_t kErrNotAdministrator = -9949;
constexpr int32_t kErrNoBlob = -108;
constexpr int16_t kMsgUser = 106;
constexpr int16_t kMsgUnknownUser = 107;
constexpr int16_t kMsgGroup = 108;

VRefPtr<VSecurityManager> pass_Manager() { return AdoptRef(RetainSecurityManager()); }

V8ZCurrentUser pass_Current() { return V8ZCurrentUser(GetAppSecurity()); }

bool pass_IsTextKind(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode;
}

// A user given by name (a text parameter) or by ID; 0 when unknown. False
// when the name could not be read (the read raised its error).
bool pass_UserParam(runtime8zLink* inLink, int inNumber, const VSecurityManager& inManager, int32_t& outID)
{
    outID = 0;
    if (pass_IsTextKind(GetParamKind(inLink, inNumber))) {
        VString name;
        if (!GetStringParam(inLink, inNumber, name))
            return false;
        outID = inManager.FindUserByName(name);
        return true;
    }
    outID = GetLongParam(inLink, inNumber);
    return true;
}

// The users-and-groups lock of a change: the database's users-and-groups
// lock (so that no other process, nor on a server another user, changes
// them meanwhile) and the manager's own, held while the storage (or the
// server) lets the sets be written. A manager without a database has no
// other writer to wait for.
class StUsersLock {
public:
    explicit StUsersLock(VSecurityManager& ioManager) : fGuard(ioManager.GetLock())
    {
        if (ioManager.GetDatabase() != nullptr) {
            // A design window of this process that holds the lock lent it
            // to the process: the commands of its form use that one.
            V8ZTaskConcrete* task = GetCurrent8ZTask();
            VRefPtr<V8ZUserLock> lent =
                AdoptRef(sec_RetainLentUsersGroupsLock(task != nullptr ? task->GetLanguageContext() : nullptr));
            fLock = AdoptRef(ioManager.Lock(V8ZUserLockManager::kLockOption_OneAttempt, lent.Get()));
            fHeld = fLock && ioManager.IsWritable(true);
        } else {
            fHeld = ioManager.IsWritable(true);
        }
    }
    bool IsHeld() const { return fHeld; }

private:
    std::unique_lock<std::recursive_mutex> fGuard;
    VRefPtr<V8ZUserLock> fLock;
    bool fHeld = false;
};

// The process's logged-in security token (retained), or null.
VRefPtr<VSecurityToken> pass_ProcessToken()
{
    IRefCountable* held = RetainCurrentLoginToken();
    VRefPtr<VSecurityToken> token;
    if (auto* t = dynamic_cast<VSecurityToken*>(held))
        token = t;
    if (held != nullptr)
        held->Release();
    return token;
}

// Empties parameter n and gives it the kind; false when it is no array.
bool pass_EmptyArray(VDataSource_array_link& ioArray, uint8_t inKind)
{
    return ioArray.GetTarget() != nullptr && ioArray.ResizeForKindAndReport(0, inKind, 0, true);
}

// Parameter n becomes a long integer array of the values.
void pass_SetLongArray(runtime8zLink* inLink, int inNumber, const std::vector<int32_t>& inValues)
{
    VDataSource_array_link array(inLink, inNumber, false);
    if (!pass_EmptyArray(array, CV_LongArray))
        return;
    EDataSourceError err = kDS_OK;
    for (size_t i = 0; i < inValues.size() && err == kDS_OK; ++i)
        err = array.AddLong(inValues[i]);
    if (err == kDS_OK)
        err = array.Flush();
    (void)ReportDataSourceError(inLink->fBlock, err, CV_LongArray, false, 62);
}

std::vector<int32_t> pass_ReadLongArray(runtime8zLink* inLink, int inNumber)
{
    std::vector<int32_t> values;
    if (GetParamKind(inLink, inNumber) != CV_LongArray) {
        // Another kind is reported and read as no list.
        SyntaxError(inLink->fBlock, 52);
        return values;
    }
    VDataSource_array_link array(inLink, inNumber, true);
    const int32_t count = array.GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        int32_t v = 0;
        if (array.GetLong(i, v) == kDS_OK)
            values.push_back(v);
    }
    return values;
}

void pass_FillList(runtime8zLink* inLink, bool inUsers)
{
    VDataSource_array_link names(inLink, 1, false);
    VDataSource_array_link ids(inLink, 2, false);
    if (!pass_EmptyArray(names, CV_StrUnicodeArray) || !pass_EmptyArray(ids, CV_LongArray))
        return;
    VRefPtr<VSecurityManager> manager = pass_Manager();
    if (!manager)
        return;
    manager->Sync();
    std::vector<VSecurityID> list;
    for (ESecurityManagerResource set : {eSMR_Design, eSMR_Admin}) {
        if (inUsers)
            (void)manager->GetUsersList(set, list);
        else
            (void)manager->GetGroupsList(set, list);
    }
    EDataSourceError err = kDS_OK;
    for (size_t i = 0; i < list.size() && err == kDS_OK; ++i) {
        err = names.AddString(list[i].fName);
        if (err == kDS_OK)
            err = ids.AddLong(list[i].fID);
    }
    if (err == kDS_OK)
        err = names.Flush();
    if (err == kDS_OK)
        err = ids.Flush();
    (void)ReportDataSourceError(inLink->fBlock, err, CV_StrUnicodeArray, false, 62);
}

// ---- current user

void do_pass(runtime8zLink* inLink)
{
    int32_t mode = 0;
    (void)GetLongOptParam(inLink, 1, mode);
    VString name;
    if (mode == 0 || mode == 1)
        pass_Current().GetCurrentUserName(name);
    const VString alias = GetApplicationUserAlias();
    switch (mode) {
        case 0:
            returnString(inLink, alias.IsEmpty() ? name : alias);
            break;
        case 1:
            returnString(inLink, name);
            break;
        case 2:
            returnString(inLink, alias);
            break;
        default:
            returnString(inLink, VString());
            break;
    }
}

void do_savepass(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink))
        return;
    VString password;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, password))
        return;   // the read raised its error
    VRefPtr<VSecurityManager> manager = pass_Manager();
    VRefPtr<VSecurityToken> token = pass_ProcessToken();
    bool ok = false;
    if (manager && token) {
        StUsersLock lock(*manager);
        if (lock.IsHeld()) {
            ok = manager->ChangeUserPassword(token->GetUserID(), password);
            if (ok)
                manager->Validate(false);
        }
    }
    valuecmds::SetOK(inLink, ok);
}

// Whether the process runs the SQL authentication database method (at any
// depth of its calls).
bool pass_InSQLAuthentication(runtime8zLink* inLink)
{
    constexpr int16_t kOnSQLAuthentication = 12;
    VDBLanguageContext_interpreted* context = valuecmds::Interpreted(inLink);
    VString name;
    if (context == nullptr || !VMethodPath::GetDatabaseMethodPathName(kOnSQLAuthentication, name))
        return false;
    for (const auto& frame : context->GetFrames()) {
        if (frame.fLink == nullptr)
            continue;
        auto* method = dynamic_cast<const VDatabaseMethodDesc*>(frame.fDescriptor);
        if (method != nullptr && method->GetDatabaseMethodKind() == kOnSQLAuthentication)
            return true;
        if (frame.MethodName().EqualToString(name, false))
            return true;
    }
    return false;
}

// Where code may log its process in as another user: a web request only
// under "/8ZSync/"; otherwise a remote client or a binary database; and the
// SQL authentication method everywhere. A local project keeps the user of
// its opening.
bool pass_MayChangeUser(runtime8zLink* inLink, const VSecurityManager& inManager, bool inInSQLAuthentication)
{
    if (inInSQLAuthentication)
        return true;
    if (IHTTPResponse* response = GetCurrentHTTPResponse())
        return response->GetRequest().GetURLPath().starts_with("/8ZSync/");
    return !inManager.IsProject() || inLink->IsHostDatabaseRemote();
}

void do_changepriv(runtime8zLink* inLink)
{
    static std::mutex sOneAtATime;
    std::lock_guard<std::mutex> guard(sOneAtATime);
    VRefPtr<VSecurityManager> manager = pass_Manager();
    const bool inSQLAuthentication = pass_InSQLAuthentication(inLink);
    if (!manager || !pass_MayChangeUser(inLink, *manager, inSQLAuthentication)) {
        SetApplicationUserAlias(VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    manager->Sync();
    int32_t code = 0;
    if (inLink->fParameterCount >= 2) {
        VString password;
        if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, password))
            return;   // the read raised its error
        VRefPtr<VSecurityToken> token;
        if (pass_IsTextKind(GetParamKind(inLink, 1))) {
            VString name;
            if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
                return;   // the read raised its error
            token = AdoptRef(manager->RetainToken(name, password, false, nullptr, inSQLAuthentication));
        } else {
            token = AdoptRef(manager->RetainToken(GetLongParam(inLink, 1), password, false, inSQLAuthentication));
        }
        if (!token || !manager->Login(token.Get(), VSecurityManager::eLoginSheme_Application)) {
            VChangePasswordTempo::Failed(inLink->IsDial8Z());
            code = kErrBadLogin;
        }
    } else {
        code = takepass(gDatabase_application, true, nullptr);
    }
    if (code == 0)
        valuecmds::SetOK(inLink, true);
    else {
        valuecmds::SetOK(inLink, false);
        if (code != kLogin_Cancelled)
            (void)procerr(inLink->fBlock, kMsgUser, code);
    }
    SetApplicationUserAlias(VString());
}

void do_isuseringroup(runtime8zLink* inLink)
{
    VString user, group;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, user))
        return;   // the read raised its error
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, group))
        return;   // the read raised its error
    VRefPtr<VSecurityManager> manager = pass_Manager();
    bool member = false;
    if (manager) {
        manager->Sync();
        const int32_t u = manager->FindUserByName(user);
        const int32_t g = manager->FindGroupByName(group);
        member = u != 0 && g != 0 && manager->IsInGroup(g, u);
    }
    returnBool(inLink, member);
}

// ---- lists and attributes

void do_GetUserList(runtime8zLink* inLink) { pass_FillList(inLink, true); }

void do_GetGroupList(runtime8zLink* inLink) { pass_FillList(inLink, false); }

void do_GetUserAtt(runtime8zLink* inLink)
{
    const int32_t id = GetLongParam(inLink, 1);
    VRefPtr<VSecurityManager> manager = pass_Manager();
    VString name, method, password;
    int32_t uses = 0, day = 0, month = 0, year = 0, owner = 0;
    std::vector<int32_t> groups;
    bool found = false;
    if (manager) {
        manager->Sync();
        found = manager->GetUserAttributes(id, name, method, password, uses, day, month, year, &owner, &groups);
    }
    const int count = inLink->fParameterCount;
    SetStringParam(inLink, 2, name);
    SetStringParam(inLink, 3, method);
    SetStringParam(inLink, 4, VString());   // passwords are never given out
    SetLongParam(inLink, 5, uses);
    datum date{int16_t(day), int16_t(month), int16_t(year)};
    SetDateParam(inLink, 6, date);
    if (count >= 8)
        SetLongParam(inLink, 8, owner);
    if (count >= 7)
        pass_SetLongArray(inLink, 7, groups);
    if (!found)
        (void)procerr(inLink->fBlock, kMsgUnknownUser, kErrUnknown);
}

void do_SetUserAtt(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink))
        return;
    VRefPtr<VSecurityManager> manager = pass_Manager();
    if (!manager) {
        returnLong(inLink, 0);
        return;
    }
    StUsersLock lock(*manager);
    int32_t id = GetLongParam(inLink, 1);
    VString name, method;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, name))
        return;   // the read raised its error
    if (inLink->fParameterCount >= 3 && !GetStringParam(inLink, 3, method))
        return;   // the read raised its error
    const V8ZCurrentUser current = pass_Current();
    const int32_t me = current.GetCurrentUserID();
    if (!current.IsCurrentUserDesigner(false) && id != me && (!current.IsCurrentUserAdmin() || id == 1)) {
        (void)procerr(inLink->fBlock, kMsgUser, kErrNotAllowed);
        returnLong(inLink, 0);
        return;
    }
    if (!lock.IsHeld()) {
        returnLong(inLink, 0);
        return;
    }
    if (id == -1 || id == -2) {
        id = manager->CreateUser(id == -1 ? eSMR_Design : eSMR_Admin, name);
        if (id == 0) {
            (void)procerr(inLink->fBlock, kMsgUser, kErrUnknown);
            returnLong(inLink, 0);
            return;
        }
    }
    VString password;
    const bool keepPassword = IsStarParam(inLink, 4);
    if (!keepPassword && inLink->fParameterCount >= 4 && !GetStringParam(inLink, 4, password))
        return;   // the read raised its error
    const int32_t uses = GetLongParam(inLink, 5);
    datum date{};
    GetDateParam(inLink, 6, date);
    std::vector<int32_t> groups;
    const bool withGroups = inLink->fParameterCount >= 7;
    if (withGroups)
        groups = pass_ReadLongArray(inLink, 7);
    int32_t owner = 0;
    const bool withOwner = inLink->fParameterCount >= 8;
    if (withOwner)
        owner = GetLongParam(inLink, 8);
    const bool ok =
        manager->SetUserAttributes(id, name, method, keepPassword ? nullptr : &password, uses, date.day, date.month,
                                   date.year, withOwner ? &owner : nullptr, withGroups ? &groups : nullptr);
    if (ok)
        manager->Validate(false);
    if (!ok) {
        (void)procerr(inLink->fBlock, kMsgUser, kErrUnknown);
        id = 0;
    }
    returnLong(inLink, id);
}

void do_GetGroupAtt(runtime8zLink* inLink)
{
    const int32_t id = GetLongParam(inLink, 1);
    VRefPtr<VSecurityManager> manager = pass_Manager();
    VString name;
    bool found = false;
    int32_t owner = 0;
    std::set<int32_t> members;
    if (manager) {
        manager->Sync();
        found = sec_IsGroupID(id) && manager->GetGroupNameByID(id, name);
        if (found) {
            owner = manager->GetGroupOwner(id);
            (void)manager->GetGroupMembers(id, members);
        }
    }
    SetStringParam(inLink, 2, name);
    SetLongParam(inLink, 3, owner);
    if (inLink->fParameterCount >= 4) {
        std::vector<int32_t> existing;
        for (int32_t m : members)
            if (manager->Exists(m))
                existing.push_back(m);
        pass_SetLongArray(inLink, 4, existing);
    }
    if (!found)
        (void)procerr(inLink->fBlock, kMsgGroup, kErrUnknown);
}

void do_SetGroupAtt(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink))
        return;
    VRefPtr<VSecurityManager> manager = pass_Manager();
    if (!manager) {
        returnLong(inLink, 0);
        return;
    }
    StUsersLock lock(*manager);
    const V8ZCurrentUser current = pass_Current();
    if (!current.IsCurrentUserDesigner(false) && !current.IsCurrentUserAdmin()) {
        (void)procerr(inLink->fBlock, kMsgGroup, kErrNotAllowed);
        returnLong(inLink, 0);
        return;
    }
    if (!lock.IsHeld()) {
        returnLong(inLink, 0);
        return;
    }
    int32_t id = GetLongParam(inLink, 1);
    VString name;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, name))
        return;   // the read raised its error
    if (id == -1 || id == -2) {
        id = manager->CreateGroup(id == -1 ? eSMR_Design : eSMR_Admin, name);
        if (id == 0) {
            (void)procerr(inLink->fBlock, kMsgGroup, kErrUnknown);
            returnLong(inLink, 0);
            return;
        }
    } else if (!manager->IsProject() && !current.IsCurrentUserAdmin()) {
        const int32_t owner = manager->GetGroupOwner(id);
        const int32_t me = current.GetCurrentUserID();
        if (owner != me && !manager->IsInGroup(owner, me)) {
            (void)procerr(inLink->fBlock, kMsgGroup, kErrNotAllowed);
            returnLong(inLink, 0);
            return;
        }
    }
    const int32_t owner = GetLongParam(inLink, 3);
    std::vector<int32_t> members;
    const bool withMembers = inLink->fParameterCount >= 4;
    if (withMembers)
        members = pass_ReadLongArray(inLink, 4);
    const bool ok = manager->SetGroupAttributes(id, name, owner, withMembers ? &members : nullptr);
    if (ok)
        manager->Validate(false);
    if (!ok) {
        (void)procerr(inLink->fBlock, kMsgGroup, kErrUnknown);
        id = 0;
    }
    returnLong(inLink, id);
}

void do_DeleteUser(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink))
        return;
    const V8ZCurrentUser current = pass_Current();
    if (!current.IsCurrentUserDesigner(false) && !current.IsCurrentUserAdmin()) {
        (void)procerr(inLink->fBlock, kMsgUser, kErrDeleteNotAllowed);
        return;
    }
    VRefPtr<VSecurityManager> manager = pass_Manager();
    if (!manager)
        return;
    StUsersLock lock(*manager);
    if (!lock.IsHeld())
        return;
    const int32_t id = GetLongParam(inLink, 1);
    if (id == 1 || id == 2) {
        (void)procerr(inLink->fBlock, kMsgUser, kErrNotAllowed);
        return;
    }
    VSecurityProvider* admin = manager->GetAdminProvider();
    VSecurityProvider* design = manager->GetDesignProvider();
    const bool inAdmin = admin != nullptr && admin->GetUsers()->GetByID(id) != nullptr;
    const bool inDesign = design != nullptr && design->GetUsers()->GetByID(id) != nullptr;
    if (sec_IsGroupID(id) || (!inAdmin && !inDesign)) {
        (void)procerr(inLink->fBlock, kMsgUser, kErrUnknown);
        return;
    }
    if (!inAdmin && !manager->IsProject() && !current.IsCurrentUserDesigner(false)) {
        (void)procerr(inLink->fBlock, kMsgUser, kErrNotAllowed);
        return;
    }
    manager->_Delete(id);
    manager->Validate(false);
}

void do_IsUserDeleted(runtime8zLink* inLink)
{
    const int32_t id = GetLongParam(inLink, 1);
    VRefPtr<VSecurityManager> manager = pass_Manager();
    if (manager)
        manager->Sync();
    returnBool(inLink, !manager || !manager->Exists(id));
}

void do_validatepassword(runtime8zLink* inLink)
{
    VRefPtr<VSecurityManager> manager = pass_Manager();
    bool valid = false;
    if (manager) {
        manager->Sync();
        int32_t id = 0;
        if (!pass_UserParam(inLink, 1, *manager, id))
            return;
        VString password;
        if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, password))
            return;   // the read raised its error
        bool isDigest = false;
        if (GetBoolOptParam(inLink, 3, isDigest).Failed())
            return;
        VString given;
        if (isDigest)
            given = password;
        else
            VSecurityManager::GetPasswordDigest(password, given);
        // On a remote client the server checks it.
        valid = id != 0 && manager->ValidateUserPassword(id, false, given, true);
    }
    if (!valid)
        VChangePasswordTempo::Failed(inLink->IsDial8Z());
    returnBool(inLink, valid);
}

void do_getDefaultUser(runtime8zLink* inLink)
{
    VRefPtr<VSecurityManager> manager = pass_Manager();
    returnLong(inLink, manager ? manager->GetDefaultUser() : 0);
}

// ---- plug-in access

// The product numbers of the product's own parts and their granters.
struct GranterOfNumber {
    int32_t fNumber;
    int32_t fGranter;
    const char* fName;
};
constexpr GranterOfNumber kProductGranters[] = {
    {808465465, 3001, "Kestrune Server"},
    {808465209, 3000, "Kestrune"},
    {808464697, 12000, "Kestrune Web"},
    {808465207, 13000, "Kestrune SQL"},
};

// The granter ID and name of a plug-in number; false when it has none. The
// product's own numbers come first, then the loaded plug-ins by ID, then
// the numbers of the product's parts that are not loaded.
bool pass_GranterOf(runtime8zLink* inLink, int32_t inNumber, int32_t& outGranter, VString& outName)
{
    const auto fixed = [&](bool inOwnParts) {
        for (const GranterOfNumber& g : kProductGranters)
            if (g.fNumber == inNumber && (g.fGranter < 10000) == inOwnParts) {
                outGranter = g.fGranter;
                outName = VString(g.fName);
                return true;
            }
        return false;
    };
    if (fixed(true))
        return true;
    V8ZDatabase* host = inLink->GetHostDatabase();
    const V8ZPluginList* plugins = host != nullptr ? host->GetPluginList() : nullptr;
    for (int i = 0; plugins != nullptr && i < plugins->GetPluginCount(); ++i)
        if (const V8ZPluginInfo* info = plugins->GetPlugin(i); info != nullptr && info->fID == inNumber) {
            outGranter = info->fID;
            outName = VString("#");
            outName.AppendLong(info->fID);
            return true;
        }
    return fixed(false);
}

void do_SetPluginGroupAcces(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink))
        return;
    const int32_t number = GetLongParam(inLink, 1);
    VString group;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, group))
        return;   // the read raised its error
    int32_t granter = 0;
    VString granterName;
    VRefPtr<VSecurityManager> manager = pass_Manager();
    if (!manager || !pass_GranterOf(inLink, number, granter, granterName)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    StUsersLock lock(*manager);
    if (!lock.IsHeld()) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    const int32_t id = manager->FindGroupByName(group);
    const bool found = id != 0 || (manager->IsProject() && group.EqualToString(VString("*"), false));
    if (!found && !group.IsEmpty()) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    manager->SetGranterGroup(granter, id, &granterName);
    manager->Validate(false);
    valuecmds::SetOK(inLink, true);
}

void do_GetPluginGroupAcces(runtime8zLink* inLink)
{
    const int32_t number = GetLongParam(inLink, 1);
    int32_t granter = 0;
    VString granterName, name;
    VRefPtr<VSecurityManager> manager = pass_Manager();
    if (!manager || !pass_GranterOf(inLink, number, granter, granterName)) {
        valuecmds::SetOK(inLink, false);
        returnString(inLink, VString());
        return;
    }
    manager->Sync();
    const int32_t group = manager->GetGranterGroup(granter, &granterName);
    if (sec_IsGroupID(group))
        (void)manager->GetGroupNameByID(group, name);
    valuecmds::SetOK(inLink, true);
    returnString(inLink, name);
}

void do_getPluginList(runtime8zLink* inLink)
{
    VDataSource_array_link numbers(inLink, 1, false);
    VDataSource_array_link names(inLink, 2, false);
    if (!pass_EmptyArray(numbers, CV_LongArray) || !pass_EmptyArray(names, CV_StrUnicodeArray))
        return;
    V8ZDatabase* host = inLink->GetHostDatabase();
    const V8ZPluginList* plugins = host != nullptr ? host->GetPluginList() : nullptr;
    EDataSourceError err = kDS_OK;
    for (int i = 0; plugins != nullptr && i < plugins->GetPluginCount() && err == kDS_OK; ++i) {
        const V8ZPluginInfo* info = plugins->GetPlugin(i);
        if (info == nullptr)
            continue;
        VString name("#");
        name.AppendLong(info->fID);
        err = numbers.AddLong(info->fID);
        if (err == kDS_OK)
            err = names.AddString(name);
    }
    if (err == kDS_OK)
        err = numbers.Flush();
    if (err == kDS_OK)
        err = names.Flush();
    (void)ReportDataSourceError(inLink->fBlock, err, CV_LongArray, false, 62);
}

// ---- the users-and-groups BLOB

void do_UsersToBlob(runtime8zLink* inLink)
{
    const V8ZCurrentUser current = pass_Current();
    if (!current.IsCurrentUserAdmin()) {
        (void)procerr(inLink->fBlock, kMsgGroup, kErrNotAdministrator);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VRefPtr<VSecurityManager> manager = pass_Manager();
    if (!manager || manager->IsProject()) {
        // A project's users travel in its "directory.json": the BLOB stays empty.
        valuecmds::SetOK(inLink, SetBlobParam(inLink, 1, nullptr, 0));
        return;
    }
    manager->Sync();
    char** handle = manager->CreateUGHandle(false);
    if (handle == nullptr) {
        (void)procerr(inLink->fBlock, kMsgGroup, kErrNoBlob);
        valuecmds::SetOK(inLink, false);
        return;
    }
    valuecmds::SetOK(inLink, SetBlobParam(inLink, 1, handle));
}

void do_BlobToUsers(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink))
        return;
    const V8ZCurrentUser current = pass_Current();
    if (!current.IsCurrentUserAdmin()) {
        (void)procerr(inLink->fBlock, kMsgGroup, kErrNotAdministrator);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VMemoryBuffer<> bytes;
    VRefPtr<VSecurityManager> manager = pass_Manager();
    bool ok = false;
    if (manager && GetBlobParam(inLink, 1, bytes)) {
        StUsersLock lock(*manager);
        ok = lock.IsHeld() && manager->LoadFromUGHandle(bytes.GetDataPtr(), bytes.GetDataSize());
    }
    valuecmds::SetOK(inLink, ok);
}

// ---- password hashes and the alias

void do_PasswordHashGenerate(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> options;
    if (inLink->fParameterCount >= 2) {
        VJSONValue given;
        GetParamJSONValue(inLink, 2, given);
        if (!given.IsObject()) {
            returnString(inLink, VString());
            return;
        }
        options = given.GetObject();
    } else {
        options = AdoptRef(new VJSONObject());
    }
    const VJSONValue algorithm = options->GetProperty(VString("algorithm"));
    if (!algorithm.IsString())
        (void)options->SetProperty(VString("algorithm"), VJSONValue(VString("bcrypt")));
    VString name;
    options->GetProperty(VString("algorithm")).GetString(name);
    if (name.EqualToStringRaw(VString("bcrypt")) && !options->GetProperty(VString("cost")).IsNumber())
        (void)options->SetProperty(VString("cost"), VJSONValue(double(kPasswordHashDefaultCost)));
    VString password, hash;
    if (GetStringParam(inLink, 1, password))
        (void)HashGenerate(password, options.Get(), hash);
    returnString(inLink, hash);
}

void do_PasswordHashVerify(runtime8zLink* inLink)
{
    VString password, hash;
    const bool read = GetStringParam(inLink, 1, password) && GetStringParam(inLink, 2, hash);
    returnBool(inLink, read && HashVerify(password, hash));
}

// 281: the toolbox on its users page, in this process, reopened on each
// page its dialog asks for until none is asked; OK is 1.
void do_changepass(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink))
        return;
    (void)RunToolboxWindow(kToolboxPage_Users);
    valuecmds::SetOK(inLink, true);
}

void do_SetUserAlias(runtime8zLink* inLink)
{
    VString alias;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, alias))
        return;   // the read raised its error
    SetApplicationUserAlias(alias, inLink->GetLanguageContext());
}

}   // namespace

void InstallCommands_passwords()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_EncodePassword, &do_pass},
        {kCmd_SavePasswordFile, &do_savepass},
        {kCmd_ChangeOwnPassword, &do_changepass},
        {kCmd_ChangePrivileges, &do_changepriv},
        {kCmd_IsUserInGroup, &do_isuseringroup},
        {kCmd_GetUserList, &do_GetUserList},
        {kCmd_GetGroupList, &do_GetGroupList},
        {kCmd_GetUserAttributes, &do_GetUserAtt},
        {kCmd_SetUserAttributes, &do_SetUserAtt},
        {kCmd_GetGroupAttributes, &do_GetGroupAtt},
        {kCmd_SetGroupAttributes, &do_SetGroupAtt},
        {kCmd_DeleteUser, &do_DeleteUser},
        {kCmd_IsUserDeleted, &do_IsUserDeleted},
        {kCmd_CheckPassword, &do_validatepassword},
        {kCmd_GetDefaultUser, &do_getDefaultUser},
        {kCmd_SetPluginGroupAccess, &do_SetPluginGroupAcces},
        {kCmd_GetPluginGroupAccess, &do_GetPluginGroupAcces},
        {kCmd_GetPluginList, &do_getPluginList},
        {kCmd_UsersToBlob, &do_UsersToBlob},
        {kCmd_BlobToUsers, &do_BlobToUsers},
        {kCmd_PasswordHashGenerate, &do_PasswordHashGenerate},
        {kCmd_PasswordHashVerify, &do_PasswordHashVerify},
        {kCmd_SetUserAlias, &do_SetUserAlias},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace coreruntime

}   // namespace ovak
