// The users and groups pages of the toolbox: the users-and-groups lock
// taken at loading and lent to the dialog's process, the read-only rule of
// the page, the file unlocking of a project, and on the groups page the
// export of all users and groups to an ".8UG" file and their import back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <set>
#include <vector>

#include "project/V8ZFileExtensions.h"
#include "database/V8ZUserLockManager.h"
#include "design/toolkit/detail/VToolKitPages.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VValues.h"
#include "platform/gui/VFileDialog.h"
#include "platform/mac/MacHandles.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "security/VSecurityManager.h"
#include "security/VUsersGroupsLockLoan.h"

namespace ovak {

namespace {

VDBLanguageContext* CurrentLanguageContext()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetLanguageContext() : nullptr;
}

VFileDialogFilter* RetainUserGroupFilter()
{
    V8ZRegisterDocumentKinds();
    VFileDialogFilter* filter = new VFileDialogFilter();
    if (!filter->AddFileKind(k8ZUserGroupFileKind))
        filter->AddTransientFileKind(k8ZUserGroupFileKind, VString("users and groups"), {k8ZUserGroupExtension});
    return filter;
}

// The path with its extension replaced by (or given) "8UG".
VFilePath WithUserGroupExtension(const VFilePath& inPath)
{
    VString path = inPath.GetPath();
    VString name;
    inPath.GetFileName(name, true);
    VString extension;
    inPath.GetExtension(extension);
    if (!extension.IsEmpty()) {
        // Drop ".ext" from the end.
        path.Truncate(path.GetLength() - extension.GetLength() - 1);
    }
    path += VString(".");
    path += k8ZUserGroupExtension;
    return VFilePath(path);
}

void PushFileError(const VFilePath& inPath, VError inError) { (void)vThrowError(inError, inPath.GetPath()); }

// The refusal of an export or import to a user who may not manage users.
constexpr VError kToolKitErr_NotAllowed = MakeError(FourCC("TLKT"), 1);

// Only the designer and administrators take every user's password digest
// out of the database, or replace its users and groups: the page is also
// reached by any user's own password change.
bool MayExchangeUsers()
{
    const V8ZCurrentUser current(GetAppSecurity());
    if (current.IsCurrentUserDesigner(true) || current.IsCurrentUserAdmin())
        return true;
    (void)vThrowError(kToolKitErr_NotAllowed,
                      VString("Only the designer or an administrator may export or import users and groups."));
    return false;
}

}   // namespace

ToolKitUsersGroups::~ToolKitUsersGroups()
{
    if (fLent) {
        sec_LendUsersGroupsLock(CurrentLanguageContext(), nullptr);
        fLent = false;
    }
    if (fManager != nullptr)
        fManager->Release();
    fManager = nullptr;
}

void ToolKitUsersGroups::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    fManager = RetainSecurityManager();
    if (fManager != nullptr)
        SetPageLock(AdoptRef(fManager->Lock(V8ZUserLockManager::kLockOption_AskUser, nullptr)).Get());
    if (IsLocked()) {
        sec_LendUsersGroupsLock(CurrentLanguageContext(), GetPageLock());
        fLent = true;
    }
    _SetReadOnly();
    inDialog->SetLong(VString("bat_Call_From_Language"), IsOpenedFromLanguage() ? 1 : 0);
}

void ToolKitUsersGroups::_SetReadOnly()
{
    if (GetDialog() == nullptr)
        return;
    bool readOnly = !IsLocked();
    if (!readOnly && fManager != nullptr && fManager->IsProject())
        readOnly = !fManager->IsWritable(true);
    GetDialog()->SetLong(VString(GetReadOnlyVariable()), readOnly ? 1 : 0);
}

void ToolKitUsersGroups::DoDialogWillClose(V8ZDialog*)
{
    if (fLent) {
        sec_LendUsersGroupsLock(CurrentLanguageContext(), nullptr);
        fLent = false;
    }
}

void ToolKitUsersGroups::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    if (inActionName.EqualToString(VString("bCancel"), true)) {
        inDialog->Cancel();
    } else if (inActionName.EqualToString(VString("readOnlyIcon"), true)) {
        if (fManager != nullptr && fManager->IsProject() && IsLocked())
            (void)fManager->UnlockFile(true);
        _SetReadOnly();
    } else {
        ToolKit::DoUserAction(inDialog, inObject, inActionName);
    }
    DoUpdateServer();
}

void ToolKitUsers::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKitUsersGroups::DoDialogLoaded(inDialog);
    if (auto* user = dynamic_cast<VLong*>(GetObjectParameter()))
        inDialog->SetLong(VString("bat_userID"), user->Get());
    _FillUserList();
}

void ToolKitUsers::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    if (inActionName.EqualToString(VString("bat_bAddUser"), true)) {
        VString name, password, why;
        (void)inDialog->GetString(VString("bat_vName"), name);
        (void)inDialog->GetString(VString("bat_vPassword"), password);
        if (AddUser(name, password, why) != 0) {
            // The secret does not stay in the form once it is stored.
            inDialog->SetString(VString("bat_vName"), VString(), true);
            inDialog->SetString(VString("bat_vPassword"), VString(), true);
        }
        inDialog->SetString(VString("bat_vMessage"), why, true);
        _FillUserList();
    } else if (inActionName.EqualToString(VString("bat_lbUsers"), true)) {
        // The row chosen: its name, to be edited; the password entry stays
        // empty (a password typed there replaces the stored one).
        std::vector<VString> names;
        const int32_t row = ChosenRow("bat_users_sel");
        if (row > 0 && inDialog->GetTextArray(VString("bat_users"), names) && size_t(row) <= names.size())
            inDialog->SetString(VString("bat_vName"), names[size_t(row - 1)], true);
        inDialog->SetString(VString("bat_vPassword"), VString(), true);
        inDialog->SetString(VString("bat_vMessage"), VString(), true);
    } else if (inActionName.EqualToString(VString("bat_bSaveUser"), true)) {
        VString name, password, why;
        (void)inDialog->GetString(VString("bat_vName"), name);
        (void)inDialog->GetString(VString("bat_vPassword"), password);
        (void)SaveUser(ChosenRow("bat_users_sel"), name, password, why);
        inDialog->SetString(VString("bat_vPassword"), VString(), true);
        inDialog->SetString(VString("bat_vMessage"), why, true);
    } else if (inActionName.EqualToString(VString("bat_bDeleteUser"), true)) {
        VString why;
        if (DeleteUser(ChosenRow("bat_users_sel"), why))
            inDialog->SetString(VString("bat_vName"), VString(), true);
        inDialog->SetString(VString("bat_vMessage"), why, true);
    }
    ToolKitUsersGroups::DoUserAction(inDialog, inObject, inActionName);
}

void ToolKitUsers::_FillUserList() { _FillList(false, "bat_users", "bat_userIDs", "bat_users_sel"); }

void ToolKitUsersGroups::_FillList(bool inGroups, const char* inNames, const char* inIDs, const char* inSelection)
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr || fManager == nullptr)
        return;
    fManager->Sync();
    std::vector<VSecurityID> list;
    for (ESecurityManagerResource set : {eSMR_Design, eSMR_Admin})
        (void)(inGroups ? fManager->GetGroupsList(set, list) : fManager->GetUsersList(set, list));
    std::vector<VString> names;
    std::vector<double> ids;
    for (const VSecurityID& entry : list) {
        names.push_back(entry.fName);
        ids.push_back(entry.fID);
    }
    dialog->SetTextArray(VString(inNames), names);
    dialog->SetNumberArray(VString(inIDs), ids);
    dialog->SetNumberArray(VString(inSelection), std::vector<double>(names.size(), 0));
}

bool ToolKitUsersGroups::_MayAdd(const VString& inName, const char* inWhat, VString& outName, VString& outWhy)
{
    outWhy.Clear();
    outName = inName;
    outName.TrimeSpaces();
    if (fManager == nullptr || !IsLocked() ||
        (GetDialog() != nullptr && GetDialog()->GetLong(VString(GetReadOnlyVariable())) != 0)) {
        outWhy = VString("The users and groups are read-only here: another user or process is editing them.");
        return false;
    }
    const V8ZCurrentUser current(GetAppSecurity());
    if (!current.IsCurrentUserDesigner(true) && !current.IsCurrentUserAdmin()) {
        outWhy = VString("Only the designer or an administrator may add ");
        outWhy += VString(inWhat);
        outWhy += VString("s.");
        return false;
    }
    if (outName.IsEmpty()) {
        outWhy = VString("Type the new ");
        outWhy += VString(inWhat);
        outWhy += VString("'s name first.");
        return false;
    }
    return true;
}

bool ToolKitUsersGroups::_MayChange(const char* inWhat, VString& outWhy)
{
    outWhy.Clear();
    if (fManager == nullptr || !IsLocked() ||
        (GetDialog() != nullptr && GetDialog()->GetLong(VString(GetReadOnlyVariable())) != 0)) {
        outWhy = VString("The users and groups are read-only here: another user or process is editing them.");
        return false;
    }
    const V8ZCurrentUser current(GetAppSecurity());
    if (!current.IsCurrentUserDesigner(true) && !current.IsCurrentUserAdmin()) {
        outWhy = VString("Only the designer or an administrator may change ");
        outWhy += VString(inWhat);
        outWhy += VString(".");
        return false;
    }
    return true;
}

namespace {

// The number at a row (from 1) of a number array of the form, 0 when none.
int32_t IDAt(V8ZDialog* inDialog, const char* inArray, int32_t inRow)
{
    std::vector<double> ids;
    if (inDialog == nullptr || !inDialog->GetNumberArray(VString(inArray), ids) || inRow < 1 ||
        size_t(inRow) > ids.size())
        return 0;
    return int32_t(ids[size_t(inRow - 1)]);
}

size_t CountOf(V8ZDialog* inDialog, const char* inArray)
{
    std::vector<double> ids;
    return inDialog != nullptr && inDialog->GetNumberArray(VString(inArray), ids) ? ids.size() : 0;
}

}   // namespace

bool ToolKitUsers::SaveUser(int32_t inRow, const VString& inName, const VString& inPassword, VString& outWhy)
{
    if (!_MayChange("users", outWhy))
        return false;
    VString name(inName);
    name.TrimeSpaces();
    const int32_t id = IDAt(GetDialog(), "bat_userIDs", inRow);
    VString stored, startup, digest;
    int32_t uses = 0, day = 0, month = 0, year = 0;
    if (id == 0 ||
        !fManager->GetUserAttributes(id, stored, startup, digest, uses, day, month, year, nullptr, nullptr)) {
        outWhy = VString("Choose the user to change in the list first.");
        return false;
    }
    if (name.IsEmpty()) {
        outWhy = VString("A user needs a name.");
        return false;
    }
    if (const int32_t other = fManager->FindUserByName(name); other != 0 && other != id) {
        outWhy = VString("The name \"");
        outWhy += name;
        outWhy += VString("\" is already taken by another user: choose another name.");
        return false;
    }
    if (!name.EqualToStringRaw(stored) &&
        !fManager->SetUserAttributes(id, name, startup, nullptr, uses, day, month, year, nullptr, nullptr)) {
        outWhy = VString("The user could not be renamed.");
        return false;
    }
    if (!inPassword.IsEmpty() && !fManager->ChangeUserPassword(id, inPassword)) {
        outWhy = VString("The user's password could not be stored.");
        return false;
    }
    fManager->Validate(false);
    _FillUserList();
    ChooseRow("bat_users_sel", inRow, CountOf(GetDialog(), "bat_userIDs"));
    return true;
}

bool ToolKitUsers::DeleteUser(int32_t inRow, VString& outWhy)
{
    if (!_MayChange("users", outWhy))
        return false;
    const int32_t id = IDAt(GetDialog(), "bat_userIDs", inRow);
    VString name;
    if (id == 0 || !fManager->GetUserNameByID(id, name)) {
        outWhy = VString("Choose the user to delete in the list first.");
        return false;
    }
    if (id == 1 || id == 2) {
        outWhy = VString("The designer and the administrator cannot be deleted.");
        return false;
    }
    // A designer's user of a binary database is the designer's to delete.
    VSecurityProvider* admin = fManager->GetAdminProvider();
    const bool inAdmin = admin != nullptr && admin->GetUsers()->GetByID(id) != nullptr;
    if (!inAdmin && !fManager->IsProject() && !V8ZCurrentUser(GetAppSecurity()).IsCurrentUserDesigner(false)) {
        outWhy = VString("Only the designer may delete the designer's users.");
        return false;
    }
    if (!ConfirmDeletion("the user", name))
        return false;
    fManager->_Delete(id);
    fManager->Validate(false);
    _FillUserList();
    return true;
}

int32_t ToolKitUsers::AddUser(const VString& inName, const VString& inPassword, VString& outWhy)
{
    VString name;
    if (!_MayAdd(inName, "user", name, outWhy))
        return 0;
    if (fManager->FindUserByName(name) != 0) {
        outWhy = VString("The name \"");
        outWhy += name;
        outWhy += VString("\" is already taken by another user: choose another name.");
        return 0;
    }
    const int32_t id = fManager->CreateUser(eSMR_Design, name);
    if (id == 0) {
        outWhy = VString("The user could not be created.");
        return 0;
    }
    if (!inPassword.IsEmpty() && !fManager->ChangeUserPassword(id, inPassword)) {
        fManager->_Delete(id);
        outWhy = VString("The user's password could not be stored.");
        return 0;
    }
    fManager->Validate(false);
    return id;
}

void ToolKitGroups::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKitUsersGroups::DoDialogLoaded(inDialog);
    _FillGroupList();
}

void ToolKitGroups::_FillGroupList() { _FillList(true, "bat_groups", "bat_groupIDs", "bat_groups_sel"); }

int32_t ToolKitGroups::AddGroup(const VString& inName, VString& outWhy)
{
    VString name;
    if (!_MayAdd(inName, "group", name, outWhy))
        return 0;
    if (fManager->FindGroupByName(name) != 0) {
        outWhy = VString("The name \"");
        outWhy += name;
        outWhy += VString("\" is already taken by another group: choose another name.");
        return 0;
    }
    const int32_t id = fManager->CreateGroup(eSMR_Design, name);
    if (id == 0) {
        outWhy = VString("The group could not be created.");
        return 0;
    }
    fManager->Validate(false);
    return id;
}

void ToolKitGroups::_FillMembers(int32_t inRow)
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr || fManager == nullptr)
        return;
    std::vector<VString> names;
    std::set<int32_t> members;
    if (const int32_t group = IDAt(dialog, "bat_groupIDs", inRow); group != 0)
        (void)fManager->GetGroupMembers(group, members);
    for (int32_t member : members) {
        VString name;
        if (sec_IsGroupID(member) ? fManager->GetGroupNameByID(member, name) : fManager->GetUserNameByID(member, name))
            names.push_back(name);
    }
    dialog->SetTextArray(VString("bat_members"), names);
    dialog->SetNumberArray(VString("bat_members_sel"), std::vector<double>(names.size(), 0));
}

bool ToolKitGroups::ChangeMembership(int32_t inRow, const VString& inUser, bool inAdd, VString& outWhy)
{
    if (!_MayChange("groups", outWhy))
        return false;
    const int32_t group = IDAt(GetDialog(), "bat_groupIDs", inRow);
    VString groupName;
    if (group == 0 || !fManager->GetGroupNameByID(group, groupName)) {
        outWhy = VString("Choose the group in the list first.");
        return false;
    }
    VString name(inUser);
    name.TrimeSpaces();
    const int32_t user = name.IsEmpty() ? 0 : fManager->FindUserByName(name);
    if (user == 0) {
        outWhy = name.IsEmpty() ? VString("Type the user's name first.") : VString("No user is named \"");
        if (!name.IsEmpty()) {
            outWhy += name;
            outWhy += VString("\".");
        }
        return false;
    }
    std::set<int32_t> members;
    (void)fManager->GetGroupMembers(group, members);
    if (inAdd == (members.count(user) != 0)) {
        outWhy = VString("\"");
        outWhy += name;
        outWhy += VString(inAdd ? "\" is already a member of \"" : "\" is not a member of \"");
        outWhy += groupName;
        outWhy += VString("\".");
        return false;
    }
    if (inAdd)
        members.insert(user);
    else
        members.erase(user);
    const std::vector<int32_t> list(members.begin(), members.end());
    if (!fManager->SetGroupAttributes(group, groupName, fManager->GetGroupOwner(group), &list)) {
        outWhy = VString("The group's members could not be stored.");
        return false;
    }
    fManager->Validate(false);
    _FillMembers(inRow);
    return true;
}

bool ToolKitGroups::DeleteGroup(int32_t inRow, VString& outWhy)
{
    if (!_MayChange("groups", outWhy))
        return false;
    const int32_t group = IDAt(GetDialog(), "bat_groupIDs", inRow);
    VString name;
    if (group == 0 || !fManager->GetGroupNameByID(group, name)) {
        outWhy = VString("Choose the group to delete in the list first.");
        return false;
    }
    // The groups that open the Design environment or the REST server to
    // their members: deleting one would lock those members out.
    if (group == fManager->GetDesignAccessGroup() || group == fManager->GetRestAccessGroupID()) {
        outWhy = VString("The group \"");
        outWhy += name;
        outWhy += VString("\" gives access to the Design environment or the REST server: it cannot be deleted here.");
        return false;
    }
    if (!ConfirmDeletion("the group", name))
        return false;
    fManager->_Delete(group);
    fManager->Validate(false);
    _FillGroupList();
    _FillMembers(0);
    return true;
}

void ToolKitGroups::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    const VString exportName("bat_bExport"), importName("bat_bImport");
    const auto show = [&](const VString& inWhy) { inDialog->SetString(VString("bat_vGroupMessage"), inWhy, true); };
    if (inActionName.EqualToString(VString("bat_lbGroups"), true)) {
        const int32_t row = ChosenRow("bat_groups_sel");
        _FillMembers(row);
        show(VString());
    } else if (inActionName.EqualToString(VString("bat_lbMembers"), true)) {
        // A member chosen: her name, to be taken out.
        std::vector<VString> names;
        const int32_t row = ChosenRow("bat_members_sel");
        if (row > 0 && inDialog->GetTextArray(VString("bat_members"), names) && size_t(row) <= names.size())
            inDialog->SetString(VString("bat_vMember"), names[size_t(row - 1)], true);
    } else if (inActionName.EqualToString(VString("bat_bAddMember"), true) ||
               inActionName.EqualToString(VString("bat_bRemoveMember"), true)) {
        VString user, why;
        (void)inDialog->GetString(VString("bat_vMember"), user);
        const int32_t row = ChosenRow("bat_groups_sel");
        if (ChangeMembership(row, user, inActionName.EqualToString(VString("bat_bAddMember"), true), why))
            inDialog->SetString(VString("bat_vMember"), VString(), true);
        show(why);
    } else if (inActionName.EqualToString(VString("bat_bDeleteGroup"), true)) {
        VString why;
        (void)DeleteGroup(ChosenRow("bat_groups_sel"), why);
        show(why);
    }
    if (inActionName.EqualToString(VString("bat_bAddGroup"), true)) {
        VString name, why;
        (void)inDialog->GetString(VString("bat_vGroupName"), name);
        if (AddGroup(name, why) != 0)
            inDialog->SetString(VString("bat_vGroupName"), VString(), true);
        inDialog->SetString(VString("bat_vGroupMessage"), why, true);
        _FillGroupList();
        // Marked modified and the change notice sent, as for a user added.
        ToolKitUsersGroups::DoUserAction(inDialog, inObject, inActionName);
        return;
    }
    if (inActionName.EqualToString(VString("bAction"), true)) {
        if (inDialog->GetLong(exportName) == 1) {
            inDialog->SetLong(exportName, 0);
            _Export();
        } else if (inDialog->GetLong(importName) == 1) {
            inDialog->SetLong(importName, 0);
            _Import();
        }
    } else if (inActionName.EqualToString(exportName, true)) {
        _Export();
    } else if (inActionName.EqualToString(importName, true)) {
        _Import();
    } else {
        ToolKitUsersGroups::DoUserAction(inDialog, inObject, inActionName);
        return;   // the change notice was sent
    }
    DoUpdateServer();
}

void ToolKitUsersGroups::_Export()
{
    VRefPtr<VFileDialogFilter> filter = AdoptRef(RetainUserGroupFilter());
    VPutFileDialog dialog;
    VString prompt("Export users and groups as:");
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        if (manager->LocalizeStrSharpCode(141, 5, found) && !found.IsEmpty())
            prompt = found;
    }
    dialog.SetMessage(prompt);
    dialog.SetFilter(filter.Get());
    VFilePath path;
    if (!dialog.RunAndGetFilePath(path))
        return;
    (void)ExportTo(path);
    ShowErrors();
}

void ToolKitUsersGroups::_Import()
{
    VRefPtr<VFileDialogFilter> filter = AdoptRef(RetainUserGroupFilter());
    VGetFileDialog dialog;
    dialog.SetFilter(filter.Get());
    VFilePath path;
    if (!dialog.RunAndGetFilePath(path))
        return;
    (void)ImportFrom(path);
    ShowErrors();
    if (GetDialog() != nullptr)
        GetDialog()->AskSynchronize();
}

bool ToolKitUsersGroups::ExportTo(const VFilePath& inPath)
{
    if (fManager == nullptr || !MayExchangeUsers())
        return false;
    const VFilePath path = WithUserGroupExtension(inPath);
    const std::string native = path.GetPath().ToStdString();
    // The block holds password digests: readable by its owner only, an
    // existing file included.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        PushFileError(path, VE_FILE_CANNOT_CREATE);
        return false;
    }
    bool written = ::fchmod(fd, 0600) == 0;
    fManager->Validate(false);
    char** block = fManager->CreateUGHandle(false);
    if (block != nullptr) {
        const size_t size = size_t(GetHandleSize(block));
        size_t done = 0;
        while (written && done < size) {
            const ssize_t n = ::write(fd, *block + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                written = false;
            else
                done += size_t(n);
        }
        effhandle(block);
    } else {
        written = false;
    }
    if (::close(fd) != 0)
        written = false;
    if (!written) {
        PushFileError(path, VE_FILE_CANNOT_WRITE);
        (void)::unlink(native.c_str());   // nothing half-written is left
    }
    return written;
}

bool ToolKitUsersGroups::ImportFrom(const VFilePath& inPath)
{
    if (fManager == nullptr || !IsLocked() || !MayExchangeUsers())
        return false;
    VFile file(inPath);
    VMemoryBuffer<> content;
    if (file.GetContent(content) != VE_OK) {
        PushFileError(inPath, VE_FILE_CANNOT_READ);
        return false;
    }
    if (!fManager->LoadFromUGHandle(content.GetDataPtr(), content.GetDataSize())) {
        PushFileError(inPath, VE_FILE_CANNOT_READ);
        return false;
    }
    fManager->Validate(false);
    return true;
}

}   // namespace ovak
