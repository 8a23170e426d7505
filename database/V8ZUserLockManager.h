// The locks on design objects that keep two users (or two processes of one
// user) from changing one object at once: methods, forms, their comments
// and lists, each named by a kind and an identifier. This is the lock table
// of a stand-alone application, kept in memory per database; a served
// database shares it with its clients through the server later.
// Header only: the database owns the table; the server shares it later.
// Thread rule: any process may acquire and release; the table takes its lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/ipc/VTask.h"

namespace ovak {

class V8ZDatabase;
class V8ZUserLockManager;

// One design object of a lock: its kind ("method", "method_comment",
// "method_list", "form", "form_comment", "form_list", "database_method_list",
// "explorer_groups", "table_comment") and identifier.
using V8ZLockedObject = std::pair<std::string, int32_t>;

// A held lock on a list of design objects; the objects are free again when
// the last reference goes.
class V8ZUserLock : public VObject, public IRefCountable {
public:
    const std::vector<V8ZLockedObject>& GetObjects() const { return fObjects; }
    ~V8ZUserLock() override;

private:
    friend class V8ZUserLockManager;
    V8ZUserLock(V8ZUserLockManager* inManager, std::vector<V8ZLockedObject> inObjects)
        : fManager(inManager), fObjects(std::move(inObjects))
    {
    }
    V8ZUserLockManager* fManager;
    std::vector<V8ZLockedObject> fObjects;
};

class V8ZUserLockManager : public VObject, public IRefCountable {
public:
    static V8ZUserLockManager* Create(V8ZDatabase* inDatabase) { return new V8ZUserLockManager(inDatabase); }

    // A lock on every object of the list, or null (nothing locked) when one
    // of them is held by another lock. The message keys and the name say
    // what the user is told about a refusal; this table tells no one.
    V8ZUserLock* AcquireMultipleObjects(const char* inMessageKey, const char* inExplainKey, const VString* inName,
                                        uint32_t inAttempts, const std::vector<V8ZLockedObject>& inObjects)
    {
        (void)inMessageKey;
        (void)inExplainKey;
        (void)inName;
        (void)inAttempts;
        std::lock_guard<std::mutex> guard(fMutex);
        for (const V8ZLockedObject& object : inObjects)
            if (fHeld.count(object) != 0)
                return nullptr;
        for (const V8ZLockedObject& object : inObjects)
            fHeld.insert({object, true});
        Retain();   // a lock keeps its table alive
        return new V8ZUserLock(this, inObjects);
    }

    // Lock options of AcquireWithOptions.
    enum : uint32_t {
        kLockOption_OneAttempt = 0,
        // The lock dialog names the object and its holder and lets the user
        // retry or give up; headless it is answered by its script, which
        // gives up.
        kLockOption_AskUser = 1,
        // Tried again after 500 ms, then every 1000 ms, as long as the table
        // knows who holds one of the objects.
        kLockOption_Retry = 2,
    };

    // AcquireMultipleObjects under those options. A waiting process sleeps
    // with the run token given up, so the holder can run and release.
    V8ZUserLock* AcquireWithOptions(const char* inMessageKey, const char* inExplainKey, const VString* inName,
                                    uint32_t inOptions, const std::vector<V8ZLockedObject>& inObjects)
    {
        V8ZUserLock* lock = AcquireMultipleObjects(inMessageKey, inExplainKey, inName, 1, inObjects);
        if (lock != nullptr || inOptions != kLockOption_Retry)
            return lock;
        int32_t delay = 500;
        while (lock == nullptr && IsAnyHeld(inObjects)) {
            VTask* task = VTask::GetCurrent();
            if (task != nullptr && task->IsDying())
                return nullptr;
            VTask::Sleep(delay);
            delay = 1000;
            lock = AcquireMultipleObjects(inMessageKey, inExplainKey, inName, 1, inObjects);
        }
        // Freed between the check and the attempt: one last try.
        return lock != nullptr ? lock : AcquireMultipleObjects(inMessageKey, inExplainKey, inName, 1, inObjects);
    }

    bool IsAnyHeld(const std::vector<V8ZLockedObject>& inObjects) const
    {
        std::lock_guard<std::mutex> guard(fMutex);
        for (const V8ZLockedObject& object : inObjects)
            if (fHeld.count(object) != 0)
                return true;
        return false;
    }

    // Whether an object is held by some lock.
    bool IsLocked(const V8ZLockedObject& inObject) const
    {
        std::lock_guard<std::mutex> guard(fMutex);
        return fHeld.count(inObject) != 0;
    }
    V8ZDatabase* GetDatabase() const { return fDatabase; }

private:
    friend class V8ZUserLock;
    explicit V8ZUserLockManager(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    void _Free(const std::vector<V8ZLockedObject>& inObjects)
    {
        {
            std::lock_guard<std::mutex> guard(fMutex);
            for (const V8ZLockedObject& object : inObjects)
                fHeld.erase(object);
        }
        Release();
    }

    V8ZDatabase* fDatabase;
    mutable std::mutex fMutex;
    std::map<V8ZLockedObject, bool> fHeld;
};

inline V8ZUserLock::~V8ZUserLock() { fManager->_Free(fObjects); }

}  // namespace ovak
