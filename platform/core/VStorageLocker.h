// The lock of shared JSON storage: a shared object or collection carries one
// (counted) and every task that works on the shared group takes it first.
// A recursive critical section: the task that holds it may take it again,
// each Use is ended by one EndUse of the same task, and a cooperative task
// that has to wait gives up its run token so the holder can go on.
#pragma once

#include "platform/core/VObject.h"
#include "platform/core/VCriticalSection.h"

namespace ovak {

// Thread rule: any task may call Use; only the task that holds a use ends it.
class VStorageLocker : public VObject, public IRefCountable {
public:
    VStorageLocker() = default;
    VStorageLocker(const VStorageLocker&) = delete;
    VStorageLocker& operator=(const VStorageLocker&) = delete;
    ~VStorageLocker() override;

    // Exclusive use of the storage for the calling task, waiting while
    // another task has it.
    void Use();
    // Takes a use only when no other task has one; true when taken.
    [[nodiscard]] bool TryUse() { return fLock.TryToLock(); }
    // Ends one use taken by the calling task.
    void EndUse();

private:
    VCriticalSection fLock;
};

// Holds a use for the length of a block; a null locker holds nothing.
class StStorageLockerUse {
public:
    explicit StStorageLockerUse(VStorageLocker* inLocker) : fLocker(inLocker)
    {
        if (fLocker != nullptr)
            fLocker->Use();
    }
    ~StStorageLockerUse()
    {
        if (fLocker != nullptr)
            fLocker->EndUse();
    }
    StStorageLockerUse(const StStorageLockerUse&) = delete;
    StStorageLockerUse& operator=(const StStorageLockerUse&) = delete;

private:
    VStorageLocker* fLocker;
};

}  // namespace ovak
