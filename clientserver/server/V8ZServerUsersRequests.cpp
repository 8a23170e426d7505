// Users-and-groups requests served to remote clients. A change set is
// applied and saved only when the session's logged-in user may make it: the
// Designer and the Administrator change anything; any other user only the
// password of their own entry. Everything else is refused with -9937. An
// applied change set goes on to the other clients as a "pugChanged" message.
#include "clientserver/server/V8ZServerUsersRequests.h"

#include "clientserver/detail/V8ZErrorBag.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

constexpr int16_t kRequest_UsersChanges = VSecurityManager::kRequest_SendChanges;
constexpr int16_t kRequest_UsersDocument = VSecurityManager::kRequest_Sync;
constexpr int16_t kRequest_UsersWritable = VSecurityManager::kRequest_IsWritable;
constexpr int16_t kRequest_UsersUnlock = VSecurityManager::kRequest_Unlock;
constexpr int32_t kErrNotAllowed = -9937;

int16_t users_Fail(VStream& outReply, int32_t inNumber, const char* inMessage)
{
    const VError code = Make8ZLanguageError(inNumber);
    (void)outReply.PutLong8(int64_t(code));
    auto bag = AdoptRef(new VValueBag());
    V8ZErrorBag_Add(*bag, code, VString(inMessage));
    (void)bag->WriteToStream(&outReply);
    return kReplyStatus_ErrorWithBag;
}

VRefPtr<VSecurityManager> users_Manager(V8ZServerSession& ioSession)
{
    return AdoptRef(ioSession.fServer->RetainSecurityManagerForRequests());
}

// The ID of the session's logged-in user, 0 when none is known.
int32_t users_SessionUser(V8ZServerSession& ioSession, const VSecurityManager& inManager)
{
    if (!ioSession.fUser)
        return 0;
    VString name;
    ioSession.fUser->Get8ZLoginUserName(name, false);
    return name.IsEmpty() ? 0 : inManager.FindUserByName(name);
}

// Whether the change set holds nothing but a new password of the user.
bool users_IsOwnPasswordOnly(const VJSONObject& inChanges, const VSecurityManager& inManager, int32_t inUser)
{
    VString userName;
    if (inUser == 0 || !inManager.GetUserNameByID(inUser, userName) || inChanges.GetCount() != 1)
        return false;
    const VString* collection = inChanges.GetNthName(0);
    const VJSONValue* users = inChanges.GetNthValue(0);
    if (collection == nullptr || !collection->EqualToStringRaw(VString("users")) || users == nullptr ||
        !users->IsObject() || users->GetObject()->GetCount() != 1)
        return false;
    const VString* key = users->GetObject()->GetNthName(0);
    const VJSONValue* entry = users->GetObject()->GetNthValue(0);
    if (key == nullptr || !key->EqualToString(userName, false) || entry == nullptr || !entry->IsObject())
        return false;
    const VJSONObject& fields = *entry->GetObject();
    for (VIndex i = 0; i < fields.GetCount(); ++i)
        if (const VString* name = fields.GetNthName(i); name == nullptr || !name->EqualToStringRaw(VString("password")))
            return false;
    return fields.GetCount() == 1;
}

int16_t users_Changes(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    VRefPtr<VSecurityManager> manager = users_Manager(ioSession);
    if (!manager || !manager->IsProject())
        return users_Fail(outReply, -1, "The server has no users document.");
    VString text;
    if (text.ReadFromStream(&inBody) != VE_OK)
        return kCloseSession;
    VJSONValue value;
    {
        StErrorDrop quiet;
        if (VJSONImporter::ParseString(text, value) != VE_OK || !value.IsObject())
            return users_Fail(outReply, -1, "The changes of users and groups cannot be read.");
    }
    const int32_t user = users_SessionUser(ioSession, *manager);
    const bool mayChangeAll = user == 1 || user == 2;
    if (!mayChangeAll && !users_IsOwnPasswordOnly(*value.GetObject(), *manager, user))
        return users_Fail(outReply, kErrNotAllowed, "The user may not make these changes.");
    if (!manager->IsWritable(false))
        return users_Fail(outReply, -1, "The users document cannot be written.");
    // A client's copy holds masked digests: an entry it sends back whole
    // keeps the password stored here.
    manager->UnmaskPasswords(value.GetObject());
    manager->ModifyFromObject(value.GetObject());
    manager->Validate(true);
    // The other clients apply the same change set to their copies, without
    // the digests.
    VSecurityManager::MaskPasswords(value.GetObject());
    VString masked;
    VJSONWriter writer(kJSONWriter_EscapeControls);
    if (writer.StringifyObject(value.GetObject(), masked) != VE_OK)
        return kReplyStatus_OK;
    auto notice = AdoptRef(new VValueBag());
    (void)notice->SetString(StPackedDictionaryKey("kind"), VSecurityManager::sDirectorySignal);
    (void)notice->SetString(StPackedDictionaryKey(VSecurityManager::sDirectoryBagKey.ToStdString().c_str()), masked);
    ioSession.fServer->BroadcastMessage(notice.Get(), ioSession.fUser.Get());
    return kReplyStatus_OK;
}

int16_t users_Document(V8ZServerSession& ioSession, VStream&, VStream& outReply)
{
    VRefPtr<VSecurityManager> manager = users_Manager(ioSession);
    if (!manager || !manager->IsProject())
        return users_Fail(outReply, -1, "The server has no users document.");
    VRefPtr<VJSONObject> document = AdoptRef(manager->CreatePUGFileObject());
    // Never the digests: a digest is all a login asks for.
    VSecurityManager::MaskPasswords(document.Get());
    VString text;
    VJSONWriter writer(kJSONWriter_EscapeControls);
    if (!document || writer.StringifyObject(document.Get(), text) != VE_OK)
        return users_Fail(outReply, -108, "The users document cannot be made.");
    return text.WriteToStream(&outReply) == VE_OK ? int16_t(kReplyStatus_OK) : kCloseSession;
}

int16_t users_Writable(V8ZServerSession& ioSession, VStream&, VStream& outReply)
{
    VRefPtr<VSecurityManager> manager = users_Manager(ioSession);
    const bool writable = manager && manager->IsProject() && manager->IsWritable(false);
    return outReply.PutLong(writable ? 1 : 0) == VE_OK ? int16_t(kReplyStatus_OK) : kCloseSession;
}

int16_t users_Unlock(V8ZServerSession& ioSession, VStream&, VStream& outReply)
{
    // The server holds no lock of its own on the document: it is unlocked
    // when it can be written.
    VRefPtr<VSecurityManager> manager = users_Manager(ioSession);
    if (!manager || !manager->IsProject() || !manager->IsWritable(false))
        return users_Fail(outReply, -1, "The users document cannot be written.");
    return kReplyStatus_OK;
}

// The user's identity (name and password digest), checked against the
// users like a process login; the connection's user is known from then on.
// With a check mark after them (a byte 1), only the answer is given: a
// client checks a typed password this way, its copy of the users holding
// no digests, and the connection's user stays as it was.
int16_t users_Identify(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    VString name;
    VString digest;
    if (name.ReadFromStream(&inBody) != VE_OK || digest.ReadFromStream(&inBody) != VE_OK)
        return kCloseSession;
    const bool checkOnly = inBody.GetRemaining() > 0 && inBody.GetByte() == 1;
    if (ioSession.fServer->UsesSSL() && !ioSession.fConnection->IsSecure())
        return kCloseSession;
    VRefPtr<VSecurityManager> manager = users_Manager(ioSession);
    if (!manager)
        return users_Fail(outReply, kNetErr_LoginRefused, "The server has no users to log in.");
    if (!server_TakeLoginTurn(ioSession, name))
        return users_Fail(outReply, kNetErr_LoginRefused, "Too many failed logins: try again later.");
    if (checkOnly) {
        // The password itself, free access or not.
        const int32_t id = manager->FindUserByName(name);
        const bool valid = id != 0 && manager->ValidateUserPassword(id, false, digest, true);
        server_LoginChecked(ioSession, name, valid);
        if (!valid)
            return users_Fail(outReply, kNetErr_LoginRefused, "The user name or password is not valid.");
        return kReplyStatus_OK;
    }
    VSecurityManager::ETokenError why = VSecurityManager::eTokenError_None;
    VRefPtr<VSecurityToken> token(manager->RetainToken(name, digest, true, &why), false);
    server_LoginChecked(ioSession, name, bool(token));
    if (!token) {
        ioSession.fIdentified = false;
        return users_Fail(outReply, kNetErr_LoginRefused, "The user name or password is not valid.");
    }
    ioSession.fUser->SetLoginUserName(name);
    ioSession.fIdentified = true;
    return kReplyStatus_OK;
}

}   // namespace

bool server_IsDesignerOrAdministrator(V8ZServerSession& ioSession)
{
    if (!server_HasLoggedIn(ioSession))
        return false;
    VRefPtr<VSecurityManager> manager = users_Manager(ioSession);
    if (!manager)
        return false;
    if (manager->IsFreeAccess())
        return true;
    const int32_t user = users_SessionUser(ioSession, *manager);
    return user == 1 || user == 2;
}

void server_RegisterUsersRequestHandlers()
{
    V8ZServer::RegisterRequestHandler(VSecurityManager::kRequest_Identify, &users_Identify);
    V8ZServer::RegisterRequestHandler(kRequest_UsersChanges, &users_Changes);
    V8ZServer::RegisterRequestHandler(kRequest_UsersDocument, &users_Document);
    V8ZServer::RegisterRequestHandler(kRequest_UsersWritable, &users_Writable);
    V8ZServer::RegisterRequestHandler(kRequest_UsersUnlock, &users_Unlock);
}

}   // namespace ovak
