// A scope lock for a std::mutex that guards a short section (a few look-ups
// or node moves). A holder of the run token that finds the mutex taken
// watches it for a moment before it sleeps on it: asleep, it would keep the
// token, and with it every task in the token's line, until it is woken
// again, which on a busy machine takes far longer than such a section. The
// token is kept all along, so that nothing the holder does under it changes.
#pragma once

#include <mutex>

namespace ovak {

// Thread rule: any thread; the lock is the caller's for the scope.
class StShortSectionLock {
public:
    explicit StShortSectionLock(std::mutex& inMutex) : fMutex(inMutex)
    {
        if (!fMutex.try_lock())
            _LockContended();
    }
    ~StShortSectionLock() { fMutex.unlock(); }
    StShortSectionLock(const StShortSectionLock&) = delete;
    StShortSectionLock& operator=(const StShortSectionLock&) = delete;

private:
    void _LockContended();
    std::mutex& fMutex;
};

}   // namespace ovak
