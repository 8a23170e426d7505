// The design-object lock manager: the acquisition loop (attempts, the wait
// and the "alreadyedit" dialog), the lock paths and locker bags, and the
// local lock table that decides for a database opened or served here.
#include "database/V8ZUserLockManager.h"

#include <algorithm>
#include <memory>

#include "database/V8ZDatabase.h"
#include "platform/gui/VSystem.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

// Guards the three hooks below. Readers copy a hook under the mutex and call the copy after
// letting go, so a hook may itself call a setter here without deadlocking on this non-recursive
// mutex.
std::mutex sHooksMutex;
V8ZUserLockManager::ProxyMaker sProxyMaker;
V8ZUserLockDialogFactory sDialogFactory;
std::function<void(VString&)> sUserNameProvider;

// The raw bytes of the identifier serve as the map key. The explicit length matters, since a zero
// byte inside would otherwise end the string early and let two identifiers share a key.
std::string KeyOf(const VUUID& inID)
{
    return std::string(reinterpret_cast<const char*>(inID.GetBuffer()), VUUID::kSize);
}

// Case and diacritics significant: the units themselves.
bool BeginsWith(const VString& inText, const VString& inPrefix)
{
    const VIndex length = inPrefix.GetLength();
    return inText.GetLength() >= length &&
           std::equal(inPrefix.GetCPointer(), inPrefix.GetCPointer() + length, inText.GetCPointer());
}

}   // namespace

// ---------------------------------------------------------------------------
// V8ZUserLock

V8ZUserLock::V8ZUserLock(V8ZUserLockManager* inManager, VValueBag* inLockInfo, const VUUID& inLockID)
    : fLockID(inLockID), fManager(inManager), fLockInfo(inLockInfo)
{}

V8ZUserLock::~V8ZUserLock()
{
    if (fManager != nullptr)
        (void)fManager->DoRelinquish(fLockID);   // released anyway when the server refuses
}

// Walks the lock's own bag without asking the manager. A lock on form 0 covers form 7, but a lock
// on form 7 covers neither form 8 nor a request for the whole kind (0).
bool V8ZUserLock::IsAcquired(const char* inKind, int32_t inID) const
{
    if (!fLockInfo || inKind == nullptr)
        return false;
    const VBagArray* objects = fLockInfo->GetElements(StPackedDictionaryKey(LockInfoBagKey::object));
    if (objects == nullptr)
        return false;
    for (VIndex i = 1; i <= objects->GetCount(); ++i) {
        const VValueBag* object = objects->GetNth(i);
        VString kind;
        // _AddOneObject writes no object_id for a whole kind, so this starting 0 is what then
        // stands for it.
        int32_t id = 0;
        (void)object->GetString(StPackedDictionaryKey(LockInfoBagKey::object_kind), kind);
        (void)object->GetLong(StPackedDictionaryKey(LockInfoBagKey::object_id), id);
        if (kind.EqualToStringRaw(VString(inKind)) && (id == 0 || id == inID))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// V8ZUserLockManager

V8ZUserLockManager* V8ZUserLockManager::Create(V8ZDatabase* inDatabase)
{
    // A remote database still gets a local manager when no maker is installed or the maker returns
    // null.
    ProxyMaker maker;
    {
        std::lock_guard<std::mutex> guard(sHooksMutex);
        maker = sProxyMaker;
    }
    if (inDatabase != nullptr && inDatabase->IsRemote() && maker)
        if (V8ZUserLockManager* proxy = maker(inDatabase))
            return proxy;
    return new V8ZUserLockManager_local(inDatabase);
}

// Affects only later calls of Create: a manager already made stays as it is.
void V8ZUserLockManager::SetProxyMaker(ProxyMaker inMaker)
{
    std::lock_guard<std::mutex> guard(sHooksMutex);
    sProxyMaker = std::move(inMaker);
}

void V8ZUserLockManager::SetDialogFactory(V8ZUserLockDialogFactory inFactory)
{
    std::lock_guard<std::mutex> guard(sHooksMutex);
    sDialogFactory = std::move(inFactory);
}

void V8ZUserLockManager::SetCurrentUserNameProvider(std::function<void(VString&)> inProvider)
{
    std::lock_guard<std::mutex> guard(sHooksMutex);
    sUserNameProvider = std::move(inProvider);
}

void V8ZUserLockManager::Relinquish(const std::vector<VUUID>& inLockIDs)
{
    for (const VUUID& id : inLockIDs)
        (void)DoRelinquish(id);
}

// The path turns overlap into a prefix test for _Acquire: form 7 gives "form/7/" and the whole
// kind gives "form/", which begins it. The closing slash keeps "form/1/" from matching "form/12/"
// and "method/" from matching "method_list/".
void V8ZUserLockManager::_BuildPathFromBag(const VValueBag& inObject, VString& outPath)
{
    VString kind;
    int32_t id = 0;
    (void)inObject.GetString(StPackedDictionaryKey(LockInfoBagKey::object_kind), kind);
    (void)inObject.GetLong(StPackedDictionaryKey(LockInfoBagKey::object_id), id);
    outPath = kind;
    outPath += "/";
    if (id != 0) {
        outPath += VString(std::to_string(id).c_str());
        outPath += "/";
    }
}

void V8ZUserLockManager::GetCurrentUserName(VString& outName)
{
    outName.Clear();
    std::function<void(VString&)> provider;
    {
        std::lock_guard<std::mutex> guard(sHooksMutex);
        provider = sUserNameProvider;
    }
    if (provider)
        provider(outName);
}

// The caller owns the returned bag and must adopt it. The local manager hands it out as the holder
// of a conflict but does not compare its contents, so a task is refused by its own earlier lock
// just as by a stranger's.
VValueBag* V8ZUserLockManager::_CreateCurrentUserInfoBag()
{
    auto* locker = new VValueBag();
    VString name;
    GetCurrentUserName(name);
    (void)locker->SetString(StPackedDictionaryKey(LockerBagKey::user8Z_name), name);
    VSystem::GetLoginUserName(name);
    (void)locker->SetString(StPackedDictionaryKey(LockerBagKey::user_name), name);
    VSystem::GetHostName(name);
    (void)locker->SetString(StPackedDictionaryKey(LockerBagKey::host_name), name);
    // Without this, a caller that has no current task would be recorded with the host name as its
    // task name.
    name.Clear();
    if (VTask* task = VTask::GetCurrent())
        task->GetName(name);
    (void)locker->SetString(StPackedDictionaryKey(LockerBagKey::task_name), name);
    (void)locker->SetLong(StPackedDictionaryKey(LockerBagKey::task_id), int32_t(VTask::GetCurrentID()));
    return locker;
}

void V8ZUserLockManager::_AddOneObject(VValueBag& ioLockInfo, const char* inKind, int32_t inID)
{
    auto object = AdoptRef(new VValueBag());
    (void)object->SetString(StPackedDictionaryKey(LockInfoBagKey::object_kind), VString(inKind));
    if (inID != 0)
        (void)object->SetLong(StPackedDictionaryKey(LockInfoBagKey::object_id), inID);
    (void)ioLockInfo.AddElement(StPackedDictionaryKey(LockInfoBagKey::object), object.Get());
}

V8ZUserLock* V8ZUserLockManager::AcquireOneObject(const char* inKind, int32_t inID, V8ZUserLock* inExisting,
                                                  const char* inMessageKey, const char* inExplainKey,
                                                  const VString* inName, uint32_t inOptions)
{
    // Reusing the existing lock is needed and not just quicker: the local table would find the
    // caller's own entry in conflict and refuse. The added reference keeps the objects locked
    // until both holders have released.
    if (inExisting != nullptr && inExisting->IsAcquired(inKind, inID))
        return RetainRefCountable(inExisting);
    auto info = AdoptRef(new VValueBag());
    _AddOneObject(*info, inKind, inID);
    return AcquireObjectsInBagWithOptions(info.Get(), inMessageKey, inExplainKey, inName, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireMultipleObjects(const char* inMessageKey, const char* inExplainKey,
                                                        const VString* inName, uint32_t inOptions,
                                                        const std::vector<V8ZLockedObject>& inObjects)
{
    if (inObjects.empty())
        return nullptr;
    auto info = AdoptRef(new VValueBag());
    // All objects go into one bag, so DoAcquire can grant or refuse them together. Naming an
    // object twice, or a kind and one of its identifiers, makes the local manager refuse the
    // request, as the second entry meets the first.
    for (const V8ZLockedObject& object : inObjects)
        _AddOneObject(*info, object.first.c_str(), object.second);
    return AcquireObjectsInBagWithOptions(info.Get(), inMessageKey, inExplainKey, inName, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireMethod(int32_t inMethodID, const VString* inName, uint32_t inOptions,
                                               V8ZUserLock* inExisting, const char* inExplainKey)
{
    return AcquireOneObject(V8ZUserLock::kMethod, inMethodID, inExisting, "LOCKED_CS_Method", inExplainKey, inName,
                            inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireProjectMethodList(int32_t inID, uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kMethodList, inID, inExisting, "LOCKED_CS_ProjectMethodList",
                            "LOCKED_CS_ExplainCantEdit", nullptr, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireDatabaseMethodList(uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kDatabaseMethodList, 0, inExisting, "LOCKED_CS_DatabaseMethodList",
                            "LOCKED_CS_ExplainCantEdit", nullptr, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireForm(int32_t inFormID, const VString* inName, uint32_t inOptions,
                                             V8ZUserLock* inExisting, const char* inExplainKey)
{
    return AcquireOneObject(V8ZUserLock::kForm, inFormID, inExisting, "LOCKED_CS_Form", inExplainKey, inName,
                            inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireFormList(int32_t inID, uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kFormList, inID, inExisting, "LOCKED_CS_FormList", "LOCKED_CS_ExplainCantEdit",
                            nullptr, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireDatabaseSettings(uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kDatabaseSettings, 0, inExisting, "LOCKED_CS_DatabaseSettings",
                            "LOCKED_CS_ExplainRetryLater", nullptr, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireMenu(uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kMenu, 0, inExisting, "LOCKED_CS_Menus", "LOCKED_CS_ExplainCantEdit", nullptr,
                            inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireCompiler(uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kCompiler, 0, inExisting, "LOCKED_CS_Compiler", "LOCKED_CS_ExplainRetryLater",
                            nullptr, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireEnumerations(uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kEnumerations, 0, inExisting, "LOCKED_CS_Lists", "LOCKED_CS_ExplainCantEdit",
                            nullptr, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireFilters(uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kFilters, 0, inExisting, "LOCKED_CS_Filters", "LOCKED_CS_ExplainCantEdit",
                            nullptr, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireStyleSheets(uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kStyleSheets, 0, inExisting, "LOCKED_CS_StyleSheets",
                            "LOCKED_CS_ExplainCantEdit", nullptr, inOptions);
}

// The library has its own kind with a fixed identifier, giving "picture_lib/128/". That path is no
// prefix of "picture/5/", so holding the library does not stop another user from locking one
// picture.
V8ZUserLock* V8ZUserLockManager::AcquirePictureLibrary(uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kPictureLib, 128, inExisting, "LOCKED_CS_PictureList",
                            "LOCKED_CS_ExplainCantEdit", nullptr, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquirePicture(int32_t inPictureID, const VString* inName, uint32_t inOptions,
                                                V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kPicture, inPictureID, inExisting, "LOCKED_CS_Picture",
                            "LOCKED_CS_ExplainCantEdit", inName, inOptions);
}

V8ZUserLock* V8ZUserLockManager::AcquireUsersGroups(uint32_t inOptions, V8ZUserLock* inExisting)
{
    return AcquireOneObject(V8ZUserLock::kUsersGroups, 0, inExisting, "LOCKED_CS_UserGroups",
                            "LOCKED_CS_ExplainCantEdit", nullptr, inOptions);
}

// Repeats DoAcquire until it succeeds, the user gives up, the process is dying or the options
// allow no further attempt. The local table's mutex is free between attempts, so the holder can
// release meanwhile. The bag is changed here and then kept by the new lock, so the caller should
// not reuse it for another request.
V8ZUserLock* V8ZUserLockManager::AcquireObjectsInBagWithOptions(VValueBag* ioLockInfo, const char* inMessageKey,
                                                                const char* inExplainKey, const VString* inName,
                                                                uint32_t inOptions)
{
    if (ioLockInfo == nullptr)
        return nullptr;
    {
        auto locker = AdoptRef(_CreateCurrentUserInfoBag());
        // A bag used before still carries its old locker. Removing it first leaves just one, which
        // _Acquire fetches with GetUniqueElement.
        ioLockInfo->RemoveElements(StPackedDictionaryKey(LockInfoBagKey::locker));
        (void)ioLockInfo->AddElement(StPackedDictionaryKey(LockInfoBagKey::locker), locker.Get());
    }
    if (inName != nullptr && !inName->IsEmpty())
        (void)ioLockInfo->SetString(StPackedDictionaryKey(LockInfoBagKey::object_name), *inName);

    // The two bits are independent, which gives four behaviours: one silent attempt (0), asking
    // with a Retry button (1), waiting silently (2), waiting with a dialog shown (3).
    const bool interactive = (inOptions & kLockOption_AskUser) != 0;
    const bool wait = (inOptions & kLockOption_Retry) != 0;
    V8ZUserLockDialogFactory factory;
    if (interactive) {
        std::lock_guard<std::mutex> guard(sHooksMutex);
        factory = sDialogFactory;
    }
    VRefPtr<VValueBag> holder;
    VUUID lockID;
    int32_t delay = 500;
    std::unique_ptr<IUserLockDialog> dialog;
    // Set on the first try even when no dialog came of it, so that a missing or failing factory is
    // asked once and not on every round.
    bool dialogTried = false;
    bool tryAgain = true;
    bool obtained = false;
    auto showDialog = [&](bool inShowRetry) {
        if (dialogTried)
            return;
        dialogTried = true;
        if (factory)
            dialog.reset(factory(ioLockInfo, holder.Get(), inMessageKey, inExplainKey, inShowRetry));
    };
    for (;;) {
        if (tryAgain) {
            VValueBag* found = nullptr;
            obtained = DoAcquire(ioLockInfo, &found, lockID);
            // DoAcquire hands over a retained bag, so it is adopted and not retained again; the
            // holder of the previous attempt is released here.
            holder = AdoptRef(found);
            if (obtained)
                break;
        }
        if (dialog) {
            if (!dialog->ProcessNextEvent())
                break;
            // Without the waiting option, rounds only process events and skip DoAcquire until the
            // user presses Retry.
            tryAgain = dialog->WantsRetry();
        }
        if (wait) {
            // While waiting, the dialog has no Retry button because the loop retries by itself. If
            // no dialog can be made, an interactive caller goes on waiting without one.
            if (interactive) {
                showDialog(false);
            } else if (!holder) {
                break;   // nobody holds it: the attempt could not be made
            }
            // Checked before each sleep, so a process being ended leaves the loop instead of
            // waiting on for the holder.
            VTask* task = VTask::GetCurrent();
            if (task != nullptr && task->IsDying())
                break;
            VTask::Sleep(delay);
            delay = 1000;
            tryAgain = true;
            continue;
        }
        if (!interactive)
            break;
        if (!dialogTried) {
            showDialog(true);
            if (!dialog)
                break;   // no dialog to ask with: a silent refusal
            continue;    // one more attempt before the dialog's first event
        }
        if (!dialog)
            break;
    }
    dialog.reset();
    if (!obtained)
        return nullptr;
    // The new lock retains this manager and the bag, and its destructor releases lockID.
    return new V8ZUserLock(this, ioLockInfo, lockID);
}

// With the local manager the caller's own locks count as held too. The answer may be out of date
// as soon as it is returned; to change an object, acquire it and look at the result.
bool V8ZUserLockManager::IsAnyHeld(const std::vector<V8ZLockedObject>& inObjects)
{
    if (inObjects.empty())
        return false;
    auto info = AdoptRef(new VValueBag());
    for (const V8ZLockedObject& object : inObjects)
        _AddOneObject(*info, object.first.c_str(), object.second);
    // Needed though nothing is recorded: the local manager examines the objects only when a locker
    // is present, and without one it would report them free.
    auto locker = AdoptRef(_CreateCurrentUserInfoBag());
    (void)info->AddElement(StPackedDictionaryKey(LockInfoBagKey::locker), locker.Get());
    VUUID conflict;
    return !DoCanAcquire(info.Get(), nullptr, conflict);
}

// ---------------------------------------------------------------------------
// V8ZUserLockManager_local

bool V8ZUserLockManager_local::_Acquire(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID, bool inAcquire)
{
    // One critical section covers both the search and the insertions, so two processes cannot both
    // find an object free and then both lock it.
    std::lock_guard<std::mutex> guard(fMutex);
    if (outHolder != nullptr)
        *outHolder = nullptr;
    outLockID.SetNullUUID();
    VUUID conflict;
    bool conflictFound = false;
    std::vector<VUUID> made;
    VValueBag* locker =
        inLockInfo != nullptr ? inLockInfo->GetUniqueElement(StPackedDictionaryKey(LockInfoBagKey::locker)) : nullptr;
    const VBagArray* objects =
        inLockInfo != nullptr ? inLockInfo->GetElements(StPackedDictionaryKey(LockInfoBagKey::object)) : nullptr;
    // With no locker or no objects nothing is examined: an acquisition then ends in false with a
    // null identifier, a mere test in true.
    if (locker != nullptr && objects != nullptr) {
        for (VIndex i = 1; i <= objects->GetCount() && !conflictFound; ++i) {
            VValueBag* object = objects->GetNth(i);
            VString path;
            _BuildPathFromBag(*object, path);
            for (const auto& [key, entry] : fObjectLocks) {
                const VString& held = entry.second.fPath;
                // Both directions are needed. A held "form/" must stop a request for "form/7/",
                // and a held "form/7/" must stop a request for "form/".
                if (BeginsWith(held, path) || BeginsWith(path, held)) {
                    conflictFound = true;
                    conflict = entry.first;
                    // Retained for the caller, since the entry may be erased by its owner as soon
                    // as the mutex is released.
                    if (outHolder != nullptr)
                        *outHolder = RetainRefCountable(entry.second.fLocker.Get());
                    break;
                }
            }
            // Entries go in while later objects are still unchecked; the mutex hides them from
            // other processes until the call ends, and made records them for undoing.
            if (inAcquire && !conflictFound) {
                VUUID id(true);
                fObjectLocks[KeyOf(id)] = {
                    id, V8ZUserLockInfo{path, VRefPtr<VValueBag>(object), VRefPtr<VValueBag>(locker)}};
                made.push_back(id);
            }
        }
    }
    if (inAcquire && !conflictFound && !made.empty()) {
        // One object is known by its own identifier. Three objects get three entries and a fourth
        // identifier for the group, so a lock has a single identifier to release in either case.
        if (made.size() == 1) {
            outLockID = made.front();
        } else {
            VUUID group(true);
            fGroupLocks[KeyOf(group)] = {group, made};
            outLockID = group;
        }
        return true;
    }
    // Granted whole or not at all.
    outLockID = conflict;
    // If the third of three objects conflicts, the two entries already made are taken out again.
    // For a mere test made is empty and this does nothing.
    for (const VUUID& id : made)
        fObjectLocks.erase(KeyOf(id));
    if (conflictFound)
        return false;
    return !inAcquire;
}

// Accepts the identifier of one object or of a group. A second release of the same identifier
// finds nothing and returns false.
bool V8ZUserLockManager_local::DoRelinquish(const VUUID& inLockID)
{
    std::lock_guard<std::mutex> guard(fMutex);
    const std::string key = KeyOf(inLockID);
    if (fObjectLocks.erase(key) != 0)
        return true;
    auto group = fGroupLocks.find(key);
    if (group == fGroupLocks.end())
        return false;
    // The group record is the only list of its members, so they leave the object table before it
    // is erased.
    for (const VUUID& id : group->second.second)
        fObjectLocks.erase(KeyOf(id));
    fGroupLocks.erase(group);
    return true;
}

// Members of a group count one by one and the group itself does not: a lock on three forms adds 3.
size_t V8ZUserLockManager_local::CountObjectLocks() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fObjectLocks.size();
}

}   // namespace ovak
