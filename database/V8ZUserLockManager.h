// The locks on design objects that keep two users (or two processes of one
// user) from changing one object at once: methods, forms, their comments
// and lists, the menus, the settings..., each named by a kind and an
// identifier. Every database owns one manager: a database opened here or
// served by this program keeps the lock table itself (the local manager);
// a remote client's database forwards each operation to its server (the
// proxy the client/server layer installs), where the server's local manager
// decides. An interactive refusal shows the "alreadyedit" dialog, which the
// opening layer installs.
// Thread rule: any process may acquire and release; the local manager
// serialises its tables with its own lock; the acquisition loop (its wait
// and its dialog) runs in the caller's process.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase;
class V8ZUserLockManager;

// One design object of a lock: its kind and identifier (0: the whole kind).
using V8ZLockedObject = std::pair<std::string, int32_t>;

// The keys of a lock-information bag and of a locker bag.
namespace LockInfoBagKey {
constexpr const char* object = "object";
constexpr const char* object_kind = "object_kind";
constexpr const char* object_id = "object_id";
constexpr const char* object_name = "object_name";
constexpr const char* locker = "locker";
}   // namespace LockInfoBagKey
namespace LockerBagKey {
constexpr const char* user8Z_name = "user8Z_name";
constexpr const char* user_name = "user_name";
constexpr const char* host_name = "host_name";
constexpr const char* task_name = "task_name";
constexpr const char* task_id = "task_id";
}   // namespace LockerBagKey

// A held lock on one or more design objects; the objects are free again
// when the last reference goes.
class V8ZUserLock : public VObject, public IRefCountable {
public:
    static constexpr const char* kMethod = "method";
    static constexpr const char* kMethodList = "method_list";
    static constexpr const char* kMethodComment = "method_comment";
    static constexpr const char* kDatabaseSettings = "database_settings";
    static constexpr const char* kDatabaseMethodList = "database_method_list";
    static constexpr const char* kForm = "form";
    static constexpr const char* kFormList = "form_list";
    static constexpr const char* kFormComment = "form_comment";
    static constexpr const char* kCompiler = "compiler";
    static constexpr const char* kEnumerations = "enumerations";
    static constexpr const char* kFilters = "filters";
    static constexpr const char* kStyleSheets = "style_sheets";
    static constexpr const char* kMenu = "menu";
    static constexpr const char* kGroupComment = "group_comment";
    static constexpr const char* kTableComment = "table_comment";
    static constexpr const char* kFieldComment = "field_comment";
    static constexpr const char* kUsersGroups = "users_groups";
    static constexpr const char* kTips = "tips";
    static constexpr const char* kPictureLib = "picture_lib";
    static constexpr const char* kPicture = "picture";
    static constexpr const char* kGroupManager = "group_manager";

    V8ZUserLock(V8ZUserLockManager* inManager, VValueBag* inLockInfo, const VUUID& inLockID);
    ~V8ZUserLock() override;

    const VUUID& GetLockID() const { return fLockID; }
    const VValueBag* GetLockInfo() const { return fLockInfo.Get(); }
    V8ZUserLockManager* GetManager() const { return fManager.Get(); }
    // Whether one of the lock's objects has that kind and either the whole
    // kind (identifier 0) or that identifier.
    bool IsAcquired(const char* inKind, int32_t inID) const;

private:
    VUUID fLockID;
    // Retained, so that a lock an editor keeps past its database still gives
    // itself back to a live manager.
    VRefPtr<V8ZUserLockManager> fManager;
    VRefPtr<VValueBag> fLockInfo;
};

// What the acquisition loop asks of the "alreadyedit" dialog while it is
// shown; made by the factory the opening layer installs.
class IUserLockDialog {
public:
    virtual ~IUserLockDialog() = default;
    // Lets the dialog process its next event; false once it was cancelled
    // or validated (the loop then gives up).
    virtual bool ProcessNextEvent() = 0;
    // Whether the user asked to try again (stays set once pressed).
    virtual bool WantsRetry() const = 0;
};
// The dialog over the lock information and the holder's locker bag (may be
// null); null when it cannot be made.
using V8ZUserLockDialogFactory = std::function<IUserLockDialog*(
    VValueBag* inLockInfo, VValueBag* inHolder, const char* inMessageKey, const char* inExplainKey, bool inShowRetry)>;

class V8ZUserLockManager : public VObject, public IRefCountable {
public:
    // Acquisition options (bits).
    enum : uint32_t {
        kLockOption_OneAttempt = 0,
        // Show "alreadyedit" when the object is held elsewhere (with a Retry
        // button unless waiting too).
        kLockOption_AskUser = 1,
        // Keep trying: 500 ms before the second attempt, 1000 ms later on.
        kLockOption_Retry = 2,
    };

    // A proxy when the database is a remote client's (once the client/server
    // layer installed its maker), a local manager otherwise; count 1.
    static V8ZUserLockManager* Create(V8ZDatabase* inDatabase);
    using ProxyMaker = std::function<V8ZUserLockManager*(V8ZDatabase*)>;
    static void SetProxyMaker(ProxyMaker inMaker);
    static void SetDialogFactory(V8ZUserLockDialogFactory inFactory);
    // The database user's name the locker bag carries (the application's
    // current user); the operating-system login name when none is installed.
    static void SetCurrentUserNameProvider(std::function<void(VString&)> inProvider);
    // That name (empty when no provider is installed).
    static void GetCurrentUserName(VString& outName);

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    // The database is going: a proxy then sends nothing more.
    void _ForgetDatabase() { fDatabase = nullptr; }

    // The primitive operations: the lock information in; the holder of a
    // conflicting lock (retained, may be asked as null) and the identifier
    // out. DoCanAcquire only tests and never changes anything.
    virtual bool DoAcquire(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID) = 0;
    virtual bool DoRelinquish(const VUUID& inLockID) = 0;
    virtual bool DoCanAcquire(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID) = 0;

    // DoRelinquish for each identifier, in order.
    void Relinquish(const std::vector<VUUID>& inLockIDs);

    // The operations of the editors: each a new or retained lock, or null.
    V8ZUserLock* AcquireMethod(int32_t inMethodID, const VString* inName, uint32_t inOptions, V8ZUserLock* inExisting,
                               const char* inExplainKey);
    V8ZUserLock* AcquireProjectMethodList(int32_t inID, uint32_t inOptions, V8ZUserLock* inExisting);
    V8ZUserLock* AcquireDatabaseMethodList(uint32_t inOptions, V8ZUserLock* inExisting);
    V8ZUserLock* AcquireForm(int32_t inFormID, const VString* inName, uint32_t inOptions, V8ZUserLock* inExisting,
                             const char* inExplainKey);
    V8ZUserLock* AcquireFormList(int32_t inID, uint32_t inOptions, V8ZUserLock* inExisting);
    V8ZUserLock* AcquireDatabaseSettings(uint32_t inOptions, V8ZUserLock* inExisting);
    V8ZUserLock* AcquireMenu(uint32_t inOptions, V8ZUserLock* inExisting);
    // The compiler of the database: one user compiles at a time.
    V8ZUserLock* AcquireCompiler(uint32_t inOptions, V8ZUserLock* inExisting);
    // The choice lists, as one object.
    V8ZUserLock* AcquireEnumerations(uint32_t inOptions, V8ZUserLock* inExisting);
    // The entry filters, and the style sheets, each as one object.
    V8ZUserLock* AcquireFilters(uint32_t inOptions, V8ZUserLock* inExisting);
    V8ZUserLock* AcquireStyleSheets(uint32_t inOptions, V8ZUserLock* inExisting);
    V8ZUserLock* AcquireUsersGroups(uint32_t inOptions, V8ZUserLock* inExisting);
    // The picture library as a whole, and one of its pictures (named by
    // inName in the dialog).
    V8ZUserLock* AcquirePictureLibrary(uint32_t inOptions, V8ZUserLock* inExisting);
    V8ZUserLock* AcquirePicture(int32_t inPictureID, const VString* inName, uint32_t inOptions,
                                V8ZUserLock* inExisting);

    // The existing lock when it covers the object (retained), else a lock on
    // that one object.
    V8ZUserLock* AcquireOneObject(const char* inKind, int32_t inID, V8ZUserLock* inExisting, const char* inMessageKey,
                                  const char* inExplainKey, const VString* inName, uint32_t inOptions);
    // A lock on every object of the list, or null (nothing locked); null for
    // an empty list.
    V8ZUserLock* AcquireMultipleObjects(const char* inMessageKey, const char* inExplainKey, const VString* inName,
                                        uint32_t inOptions, const std::vector<V8ZLockedObject>& inObjects);
    V8ZUserLock* AcquireWithOptions(const char* inMessageKey, const char* inExplainKey, const VString* inName,
                                    uint32_t inOptions, const std::vector<V8ZLockedObject>& inObjects)
    {
        return AcquireMultipleObjects(inMessageKey, inExplainKey, inName, inOptions, inObjects);
    }
    // The acquisition loop over a bag of "object" children (the locker and
    // the name are added here).
    V8ZUserLock* AcquireObjectsInBagWithOptions(VValueBag* ioLockInfo, const char* inMessageKey,
                                                const char* inExplainKey, const VString* inName, uint32_t inOptions);

    // Whether some other lock holds one of the objects (a test, nothing kept).
    bool IsAnyHeld(const std::vector<V8ZLockedObject>& inObjects);
    bool IsLocked(const V8ZLockedObject& inObject) { return IsAnyHeld({inObject}); }

    // "kind/" or "kind/id/" of one "object" bag.
    static void _BuildPathFromBag(const VValueBag& inObject, VString& outPath);
    // The locker bag of the calling task (count 1).
    static VValueBag* _CreateCurrentUserInfoBag();
    // One "object" child ("object_id" only when not 0).
    static void _AddOneObject(VValueBag& ioLockInfo, const char* inKind, int32_t inID);

protected:
    explicit V8ZUserLockManager(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    std::atomic<V8ZDatabase*> fDatabase;
};

// The lock table of a database opened or served here.
class V8ZUserLockManager_local : public V8ZUserLockManager {
public:
    explicit V8ZUserLockManager_local(V8ZDatabase* inDatabase) : V8ZUserLockManager(inDatabase) {}

    bool DoAcquire(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID) override
    {
        return _Acquire(inLockInfo, outHolder, outLockID, true);
    }
    bool DoRelinquish(const VUUID& inLockID) override;
    bool DoCanAcquire(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID) override
    {
        return _Acquire(inLockInfo, outHolder, outLockID, false);
    }
    // How many objects are locked (for tests and logs).
    size_t CountObjectLocks() const;

private:
    struct V8ZUserLockInfo {
        VString fPath;
        VRefPtr<VValueBag> fObject;
        VRefPtr<VValueBag> fLocker;
    };
    using Key = std::string;   // the identifier's bytes, in map order
    bool _Acquire(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID, bool inAcquire);

    mutable std::mutex fMutex;
    std::map<Key, std::pair<VUUID, V8ZUserLockInfo>> fObjectLocks;
    std::map<Key, std::pair<VUUID, std::vector<VUUID>>> fGroupLocks;
};

}   // namespace ovak
