// Tokens and login (the token cache, password checks, attaching a token to
// processes), the access granters and the SQL schemas of the manager.
#include <cstring>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/processes/VProcessSecurity.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "security/VAppSecurity.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"

namespace ovak {

namespace {

// The process types that take the application's user at login.
bool secTakesApplicationLogin(int32_t inType)
{
    // Consulted by Login for processes other than the current one. A type outside the list, such
    // as 0 or 1, keeps the token it has.
    switch (inType) {
        case -9:
        case -8:
        case -7:
        case -6:
        case -2:
        case -1:
        case 2:
        case 3:
        case 4:
        case 5:
            return true;
        default:
            return false;
    }
}

constexpr VError kSchemaFailed = MakeError(kCOMPONENT_TOOLBOX, 401);
// Returned only by SQLSchemaGrant for an ID without a schema; SQLSchemaDescribe answers
// kSchemaFailed in that case.
constexpr VError kSchemaUnknown = MakeError(kCOMPONENT_TOOLBOX, 100);

}   // namespace

// ---- VSecurityToken

VSecurityToken::VSecurityToken(VSecurityManager* inManager, const VString& inUserName, int32_t inUserID)
    : fManager(inManager), fUserName(inUserName), fUserID(inUserID)
{
    // Once a token exists, the processes' group checks ask the tokens.
    SetUserInGroupCheck(&IsAppUserInGroup);
}

VSecurityToken::~VSecurityToken() = default;

bool VSecurityToken::IsInGroup(int32_t inGroup) const
{
    // The Designer test is unsigned, so user IDs 0 and 1 pass for every group, while user -5 reads
    // as 4294967291 and goes on to the manager.
    if (inGroup == 0 || IsDesigner())
        return true;
    // The manager is read before the detached flag: a detach sets the flag
    // first, so a manager cleared meanwhile is never taken for a token that
    // never had one (which passes every check).
    VSecurityManager* manager = fManager.load();
    if (fDetached.load())
        return false;
    if (manager == nullptr)
        return true;
    return manager->IsInGroup(inGroup, fUserID);
}

int32_t VSecurityToken::GetDefaultOwner() const
{
    VSecurityManager* manager = fManager.load();
    if (fDetached.load())
        manager = nullptr;
    // A detached token and one made without a manager both answer 0 here, whereas IsInGroup tells
    // the two apart.
    return manager == nullptr ? 0 : manager->_GetDefaultOwner(fUserID);
}

void VSecurityToken::_DetachFromManager()
{
    // Must stay ahead of the next store. In the other order IsInGroup could read a null manager
    // with the flag still clear and answer true for every group.
    fDetached.store(true);
    fManager.store(nullptr);
}

// ---- tokens

bool VSecurityManager::IsFreeAccess() const
{
    // The lock has to be re-entrant: RetainToken and SQLSchemaAreGranted call this method while
    // they already hold it.
    std::lock_guard lock(fLock);
    if (!fDesign)
        return true;
    VUser* designer = fDesign->GetUsers()->GetByID(1);
    // Access is free when user 1 is missing or accepts a null password; the passwords of other
    // users play no part.
    return designer == nullptr || designer->IsGoodPassword(nullptr);
}

bool VSecurityManager::ValidateUserPassword(int32_t inID, bool inFreeAccess, const VString& inPassword,
                                            bool inIsDigest) const
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inID);
    // Users and groups share one ID space, so a group's ID is turned away before it can be looked
    // up as a user.
    if (provider == nullptr || sec_IsGroupID(inID))
        return false;
    // A remote client's copy holds masked digests: its server decides.
    VUser* user = provider->GetUsers()->GetByID(inID);
    VString stored;
    // The server is asked only when all of this holds: access is not free, the manager is remote,
    // the user exists and the stored digest is the mask. Every other case is decided locally by
    // the provider.
    if (!inFreeAccess && fRemote && user != nullptr && user->GetCypheredPassword(stored) &&
        stored.EqualToStringRaw(sMaskedPassword)) {
        VString digest;
        if (inIsDigest)
            digest = inPassword;
        else
            GetPasswordDigest(inPassword, digest);
        // An empty digest is refused without a request. Only 0 from the server accepts, so the -1
        // of a body that could not be written is a refusal too.
        if (digest.IsEmpty() || _CheckPasswordWithServer(user->GetName(), digest) != 0)
            return false;
        fConfirmedDigests[inID] = digest;
        return true;
    }
    return provider->ValidatePassword(inFreeAccess, inID, inPassword, inIsDigest);
}

// Takes no lock and adds no reference: callers hold fLock and retain the result before they hand
// it out.
VSecurityToken* VSecurityManager::_CachedToken(int32_t inID) const
{
    for (VSecurityToken* token : fTokens)
        if (token->GetUserID() == inID)
            return token;
    return nullptr;
}

VSecurityToken* VSecurityManager::_AddToken(VSecurityToken* inToken)
{
    // A null from CreateToken passes straight through, so a failed creation leaves nothing in the
    // cache.
    if (inToken == nullptr)
        return nullptr;
    fTokens.push_back(inToken);   // the cache keeps the creation reference
    // This second reference is the caller's. When the caller releases it, the token stays alive in
    // fTokens and the next request for the same user gets the same object.
    inToken->Retain();
    return inToken;
}

VSecurityToken* VSecurityManager::RetainToken(int32_t inID, const VString& inPassword, bool inIsDigest, bool)
{
    std::lock_guard lock(fLock);
    VSecurityToken* cached = _CachedToken(inID);
    const bool freeAccess = IsFreeAccess();
    if (cached != nullptr) {
        // A cached token spares the creation, not the check: the password is validated again at
        // each request, and a refusal leaves the cached token in place for its other holders.
        if (!ValidateUserPassword(inID, freeAccess, inPassword, inIsDigest))
            return nullptr;
        cached->Retain();
        return cached;
    }
    VSecurityProvider* provider = _ProviderOf(inID);
    if (provider == nullptr || sec_IsGroupID(inID))
        return nullptr;
    return _AddToken(provider->CreateToken(freeAccess, inID, inPassword, inIsDigest));
}

VSecurityToken* VSecurityManager::RetainToken(int32_t inID)
{
    std::lock_guard lock(fLock);
    if (VSecurityToken* cached = _CachedToken(inID)) {
        cached->Retain();
        return cached;
    }
    VSecurityProvider* provider = _ProviderOf(inID);
    if (provider == nullptr || sec_IsGroupID(inID))
        return nullptr;
    // No password is asked on this path, as free access is passed as true. The caller must have
    // settled who the user is, as RetainTokenForWebUser does with the configured web user.
    return _AddToken(provider->CreateToken(true, inID, VString(), false));
}

VSecurityToken* VSecurityManager::RetainToken(const VString& inName, const VString& inPassword, bool inIsDigest,
                                              ETokenError* outError, bool)
{
    std::lock_guard lock(fLock);
    VRefPtr<VUser> user = AdoptRef(_RetainUserByName(inName));
    // A user whose ID is 0 is reported as unknown, just like a name that matches nobody.
    if (!user || user->GetID() == 0) {
        if (outError != nullptr)
            *outError = eTokenError_UnknownUser;
        return nullptr;
    }
    VSecurityToken* token = RetainToken(user->GetID(), inPassword, inIsDigest);
    // The name is already resolved at this point, so every null token is reported as a bad
    // password, whatever made the other overload return null.
    if (outError != nullptr)
        *outError = token != nullptr ? eTokenError_None : eTokenError_BadPassword;
    return token;
}

VSecurityToken* VSecurityManager::RetainTokenForWebUser()
{
    Sync();
    const int32_t user = GetGenericWebUserID();
    // ID 0 means that no web user is set. It must not go on as a user ID, because a token carrying
    // 0 counts as the Designer.
    return user == 0 ? nullptr : RetainToken(user);
}

bool VSecurityManager::Login(VSecurityToken* inToken, eLoginSheme inScheme)
{
    if (inToken == nullptr)
        return false;
    {
        // Held for this block only: the lock is free again before tokens are set on processes and
        // before IsWritable is called.
        std::lock_guard lock(fLock);
        VSecurityProvider* provider = _ProviderOf(inToken->GetUserID());
        VUser* user = provider != nullptr ? provider->GetUsers()->GetByID(inToken->GetUserID()) : nullptr;
        // A token can outlive its user. Such a login fails here, before any process has changed
        // its token.
        if (user == nullptr)
            return false;
        // The server's answer to the identification decides nothing here.
        if (inScheme == eLoginSheme_Application && fRemote)
            (void)_SendIDToServer(inToken, user);
    }
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    // The current process takes the token whatever its type and the scheme; the type list applies
    // only to the other processes below.
    if (me != nullptr)
        _SetLoginToken(me, inToken);
    if (inScheme == eLoginSheme_Application)
        if (V8ZTaskManager* manager = V8ZTaskManager::Get())
            for (auto& process : manager->GetLiveTasks())
                if (process.Get() != me && secTakesApplicationLogin(process->GetType()))
                    _SetLoginToken(process.Get(), inToken);
    // A project writes its directory file only when something changed, so
    // when nothing did the file's access is not asked (it costs a look-up on
    // disk at each web request).
    bool mayWrite = false;
    {
        std::lock_guard lock(fLock);
        // A remote manager never writes here, a project writes only with pending changes, and any
        // other local database writes at each login.
        mayWrite = !fRemote && (!fIsProject || _HasChanges());
    }
    if (mayWrite && IsWritable(false)) {
        std::lock_guard lock(fLock);
        // Use date and count are kept only outside projects, so a login to a project creates no
        // change of its own that would need saving.
        if (!fIsProject) {
            VSecurityProvider* provider = _ProviderOf(inToken->GetUserID());
            // Looked up again rather than reused from above: the lock was released in between, and
            // the user may have been removed meanwhile.
            if (VUser* user = provider != nullptr ? provider->GetUsers()->GetByID(inToken->GetUserID()) : nullptr) {
                user->SetLastUseNow();
                user->SetUseCount(user->GetUseCount() + 1);
                _UpdateUser(inToken->GetUserID());
            }
        }
        Validate(false);
    }
    // Reached even when nothing could be written: saving the use data is no condition of the
    // login.
    return true;
}

void VSecurityManager::Logout()
{
    // Only the current process loses its token. Processes that received it through an application
    // login keep theirs.
    if (V8ZTaskConcrete* me = GetCurrent8ZTask())
        _SetLoginToken(me, nullptr);
}

void VSecurityManager::_SetLoginToken(V8ZTask* inProcess, VSecurityToken* inToken)
{
    if (inProcess != nullptr)
        inProcess->SetLoginToken(inToken);
}

int32_t VSecurityManager::_SendIDToServer(VSecurityToken*, VUser* inUser)
{
    if (inUser == nullptr)
        return -1;
    VString name;
    VString digest;
    // All local failures give -1, the same as a missing user; otherwise the result is whatever
    // _Send returns.
    if (!GetUserNameAndCypheredPassword(inUser->GetID(), name, digest))
        return -1;
    VPtrStream body;
    // The body is the name followed by the digest, in that order. _CheckPasswordWithServer sends
    // the same request with one more byte after them.
    if (body.OpenWriting() != VE_OK || name.WriteToStream(&body) != VE_OK || digest.WriteToStream(&body) != VE_OK ||
        body.CloseWriting() != VE_OK)
        return -1;
    const auto* p = static_cast<const uint8_t*>(body.GetDataPtr());
    std::vector<uint8_t> reply;
    bool swap = false;
    return _Send(kRequest_Identify, std::vector<uint8_t>(p, p + body.GetDataSize()), reply, swap);
}

int32_t VSecurityManager::_CheckPasswordWithServer(const VString& inName, const VString& inDigest) const
{
    VPtrStream body;
    // The trailing byte 1 is all that sets this body apart from the one _SendIDToServer writes for
    // the same request.
    if (body.OpenWriting() != VE_OK || inName.WriteToStream(&body) != VE_OK || inDigest.WriteToStream(&body) != VE_OK ||
        body.PutByte(1) != VE_OK || body.CloseWriting() != VE_OK)
        return -1;
    const auto* p = static_cast<const uint8_t*>(body.GetDataPtr());
    std::vector<uint8_t> reply;
    bool swap = false;
    StErrorDrop quiet;   // a refusal is the answer, not an error to show
    return const_cast<VSecurityManager*>(this)->_Send(kRequest_Identify,
                                                      std::vector<uint8_t>(p, p + body.GetDataSize()), reply, swap);
}

// ---- access granters

VSecurityGranter* VSecurityManager::_GetGranter(int32_t inNumber, const VString* inName, bool inCreate)
{
    std::lock_guard lock(fLock);
    if (!fGranters)
        (void)_InitDatas(eSMR_AccessGranters);
    if (VSecurityGranter* granter = fGranters->GetByID(inNumber)) {
        // A name starting with # is a placeholder made below, so the first real name given
        // replaces it, while a real name is never overwritten. If another granter already has that
        // name, Rename refuses and the placeholder stays.
        if (inName != nullptr && !inName->IsEmpty() && granter->GetName().BeginsWith(VString("#"), true))
            (void)fGranters->Rename(inNumber, *inName);
        return granter;
    }
    if (!inCreate || inNumber < 1)
        return nullptr;
    VString name;
    if (inName != nullptr && !inName->IsEmpty()) {
        name = *inName;
    } else {
        // Without a name, granter 12 is called #12, which keeps placeholder names distinct in an
        // index that holds one item per name.
        name = VString("#");
        name.AppendLong(inNumber);
    }
    // Read before the insertion, because InsertAndRetain raises the flag itself.
    const bool wasDirty = fGranters->IsDirty();
    VRefPtr<VSecurityGranter> granter = AdoptRef(new VSecurityGranter(inNumber, name));
    if (!fGranters->InsertAndRetain(granter.Get()))
        return nullptr;
    // Creating a granter on demand saves nothing by itself.
    fGranters->SetDirty(fIsProject ? wasDirty : false);
    // The local reference ends on return; the pointer stays valid through the index's own
    // reference, so callers use it under fLock and do not release it.
    return granter.Get();
}

int32_t VSecurityManager::GetGranterGroup(int32_t inNumber, const VString* inName)
{
    std::lock_guard lock(fLock);
    VSecurityGranter* granter = _GetGranter(inNumber, inName, true);
    if (granter == nullptr)
        return NOBODY;
    const int32_t group = granter->GetGroup();
    if (group == EVERYONE)
        return EVERYONE;
    // A granted group that no longer exists reads as NOBODY, so access closes rather than opens.
    // The stored value is left as it is.
    if (!sec_IsGroupID(group) || !Exists(group))
        return NOBODY;
    return group;
}

void VSecurityManager::SetGranterGroup(int32_t inNumber, int32_t inGroup, const VString* inName)
{
    std::lock_guard lock(fLock);
    VSecurityGranter* granter = _GetGranter(inNumber, inName, true);
    if (granter == nullptr)
        return;
    int32_t group = inGroup;
    if (group != EVERYONE && group != NOBODY && !Exists(group))
        group = NOBODY;
    // Only a true answer from SetGroup records the change and marks the granters for saving.
    if (granter->SetGroup(group))
        _UpdateGranter(inNumber);
}

// ---- SQL schemas

VError VSecurityManager::SQLSchemaCreate(int32_t inID, const VString& inName)
{
    std::lock_guard lock(fLock);
    if (!fSchemas || inID < 1 || inName.IsEmpty())
        return kSchemaFailed;
    VRefPtr<VSchemaGranter> schema = AdoptRef(new VSchemaGranter(inID, inName));
    // The index keeps one item per ID and per name, so a schema already holding this ID or this
    // name is dropped in favour of the new one.
    if (!fSchemas->InsertAndRetain(schema.Get()))
        return kSchemaFailed;
    // Has to follow the insertion, since it finds the schema again by its ID.
    _UpdateSQLSchema(inID);
    return VE_OK;
}

VError VSecurityManager::SQLSchemaDelete(int32_t inID)
{
    std::lock_guard lock(fLock);
    if (!fSchemas)
        return kSchemaFailed;
    // An unknown ID is ignored here, and the method still answers VE_OK.
    fSchemas->RemoveAndRelease(inID);
    fSchemas->SetDirty(true);
    // Once removed, the schema can no longer be added as an entry the way _UpdateSQLSchema does
    // it, so the change set is rebuilt from the state after the removal.
    if (fRemote && fIsProject)
        fChangeSet = AdoptRef(CreatePUGFileObject());
    return VE_OK;
}

VError VSecurityManager::SQLSchemaRename(int32_t inID, const VString& inName)
{
    std::lock_guard lock(fLock);
    // Rename refuses an unknown ID, an empty name and a name in use. Names compare without case,
    // so turning Sales into SALES finds the schema's own entry and fails.
    if (!fSchemas || !fSchemas->Rename(inID, inName))
        return kSchemaFailed;
    // Needed because the index's Rename, unlike its insertion and removal, does not touch the
    // dirty flag.
    fSchemas->SetDirty(true);
    if (fRemote && fIsProject)
        fChangeSet = AdoptRef(CreatePUGFileObject());
    return VE_OK;
}

VError VSecurityManager::SQLSchemaGrant(int32_t inType, int32_t inID, int32_t inGroup)
{
    std::lock_guard lock(fLock);
    if (!fSchemas)
        return kSchemaFailed;
    VSchemaGranter* schema = fSchemas->GetByID(inID);
    if (schema == nullptr)
        return kSchemaUnknown;
    schema->SetSchemaGroup(inType, inGroup);
    _UpdateSQLSchema(inID);
    return VE_OK;
}

VError VSecurityManager::SQLSchemaDescribe(int32_t inID, int32_t* outReadOnly, int32_t* outReadWrite,
                                           int32_t* outAll) const
{
    std::lock_guard lock(fLock);
    VSchemaGranter* schema = fSchemas ? fSchemas->GetByID(inID) : nullptr;
    if (schema == nullptr)
        return kSchemaFailed;
    // Slots 1, 2 and 3 hold the read-only, read-write and full-access groups; a caller passes null
    // for those it does not want.
    if (outReadOnly != nullptr)
        *outReadOnly = schema->GetSchemaGroup(1);
    if (outReadWrite != nullptr)
        *outReadWrite = schema->GetSchemaGroup(2);
    if (outAll != nullptr)
        *outAll = schema->GetSchemaGroup(3);
    return VE_OK;
}

bool VSecurityManager::SQLSchemaExists(const VString& inName) const
{
    std::lock_guard lock(fLock);
    // FindByName answers 0 for no match, which cannot be mistaken for a schema because
    // SQLSchemaCreate refuses IDs below 1.
    return fSchemas && fSchemas->FindByName(inName) != 0;
}

bool VSecurityManager::SQLSchemaExists(int32_t inID) const
{
    std::lock_guard lock(fLock);
    return fSchemas && fSchemas->Exists(inID);
}

bool VSecurityManager::SQLSchemaAreGranted(int32_t inUser, const std::set<int32_t>& inRead,
                                           const std::set<int32_t>& inWrite, const std::set<int32_t>& inAll) const
{
    std::lock_guard lock(fLock);
    if (IsFreeAccess())
        return true;
    if (!fSchemas)
        return false;
    // Each schema of the set must grant at least one of the listed types. One unknown ID fails the
    // whole set, and an empty set passes.
    auto passes = [&](const std::set<int32_t>& inSchemas, std::initializer_list<int32_t> inTypes) {
        for (int32_t id : inSchemas) {
            VSchemaGranter* schema = fSchemas->GetByID(id);
            if (schema == nullptr)
                return false;
            bool granted = false;
            for (int32_t type : inTypes)
                if (IsInGroup(schema->GetSchemaGroup(type), inUser)) {
                    granted = true;
                    break;
                }
            if (!granted)
                return false;
        }
        return true;
    };
    // A higher right covers the lower ones. A user who is only in the slot 2 group of schema 5
    // passes when 5 is in inRead or inWrite, but fails when it is in inAll.
    return passes(inAll, {3}) && passes(inWrite, {3, 2}) && passes(inRead, {3, 2, 1});
}

void VSecurityManager::_UpdateSQLSchema(int32_t inID)
{
    std::lock_guard lock(fLock);
    if (!fSchemas)
        return;
    // The change entry is written only when there is a broadcast buffer; the dirty flag below is
    // set either way.
    if (VRefPtr<VJSONObject> changes = AdoptRef(RetainBroadcastBuffer()))
        if (VSchemaGranter* schema = fSchemas->GetByID(inID)) {
            VRefPtr<VJSONObject> collection =
                AdoptRef(DO_RetainPUGFileCollection(changes.Get(), VString("sqlSchemaGranters")));
            if (collection)
                schema->AddToPUGFileCollection(collection.Get(), fDesign.Get());
        }
    fSchemas->SetDirty(true);
}

void VSecurityManager::_UpdateGranter(int32_t inID)
{
    std::lock_guard lock(fLock);
    if (!fGranters)
        return;
    if (VRefPtr<VJSONObject> changes = AdoptRef(RetainBroadcastBuffer()))
        if (VSecurityGranter* granter = fGranters->GetByID(inID)) {
            VRefPtr<VJSONObject> collection =
                AdoptRef(DO_RetainPUGFileCollection(changes.Get(), VString("remoteGranters")));
            if (collection)
                granter->AddToPUGFileCollection(collection.Get(), fDesign.Get());
        }
    // On a granter just created by SetGranterGroup, this raises the flag that _GetGranter put
    // back, so a group assignment is saved although the creation alone is not.
    fGranters->SetDirty(true);
}

}   // namespace ovak
