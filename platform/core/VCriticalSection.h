// VCriticalSection: the toolbox's recursive lock. The task that holds it may
// take it again; a cooperative task that has to wait for it gives up the run
// token meanwhile, so that the holder (perhaps cooperative too) can go on.
#pragma once

#include <mutex>

namespace ovak {

// Thread rule: any task; Unlock only by the holder, once per Lock.
class VCriticalSection {
public:
    VCriticalSection() = default;
    VCriticalSection(const VCriticalSection&) = delete;
    VCriticalSection& operator=(const VCriticalSection&) = delete;

    bool Lock();
    [[nodiscard]] bool TryToLock() { return fMutex.try_lock(); }
    bool Unlock()
    {
        fMutex.unlock();
        return true;
    }

private:
    std::recursive_mutex fMutex;
};

// Holds a critical section for a scope.
class StLocker {
public:
    explicit StLocker(VCriticalSection* inLock) : fLock(inLock)
    {
        if (fLock != nullptr)
            fLock->Lock();
    }
    ~StLocker()
    {
        if (fLock != nullptr)
            fLock->Unlock();
    }
    StLocker(const StLocker&) = delete;
    StLocker& operator=(const StLocker&) = delete;

private:
    VCriticalSection* fLock;
};

}  // namespace ovak
