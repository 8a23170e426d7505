// Named semaphores of the language: V8ZSemaphore (an owning process, a
// signaled flag and the tasks waiting on it; it also carries the Signal
// object, owner -1) and V8ZSemaphoreList, the table of a database's
// semaphores by name, kept per language root.
// Thread rule: every operation may be called from any task; the list lock
// is never held while waiting on or signalling a semaphore.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageRoot;

namespace ovak {
class VTask;
}

class V8ZSemaphore : public ovak::VObject, public ovak::IRefCountable {
public:
    explicit V8ZSemaphore(int32_t inOwner) : fOwner(inOwner) {}

    int32_t GetOwner() const { return fOwner; }
    void SetOwner(int32_t inOwner) { fOwner = inOwner; }
    bool IsSignaled() const;
    // Makes the semaphore new again for another owner (the list's reuse).
    void Reset(int32_t inOwner);

    // Waits at most inMs milliseconds for the signal, executing the waiting
    // task's messages meanwhile. False on time-out or when the task is dying.
    [[nodiscard]] bool WaitSignaled(int32_t inMs);
    // Sets the flag and wakes every waiter.
    void Signal();

private:
    int32_t fOwner;
    bool fSignaled = false;
    std::vector<ovak::VRefPtr<ovak::VTask>> fWaiters;
    mutable std::mutex fLock;
    std::condition_variable fChanged;   // wakes waiters that are no toolbox task
};

class V8ZSemaphoreList : public ovak::VObject, public ovak::IRefCountable {
public:
    V8ZSemaphoreList() = default;

    // The list of a language root (created on first use; the root's
    // lifetime bounds it). Null for a null root.
    static V8ZSemaphoreList* GetForRoot(VDBLanguageRoot* inRoot);
    // Drops the list kept for a root that goes away.
    static void ForgetRoot(VDBLanguageRoot* inRoot);
    // At the end of a process: every database's list drops the semaphores
    // of that process number (the contexts of the process need not be read).
    static void AbortSemaphoresByOwnerInAllRoots(int32_t inOwner);
    // What else runs there, for the semaphores a process holds elsewhere
    // (a remote client's on its server); null runs nothing.
    using OwnerEndHandler = void (*)(int32_t inOwner);
    static void SetOwnerEndHandler(OwnerEndHandler inHandler);

    // True when the owner now holds the semaphore (also when it already did).
    [[nodiscard]] bool SetSemaphore(const ovak::VString& inName, int32_t inOwner);
    // The same, waiting at most inMs for another owner to clear it.
    [[nodiscard]] bool SetSemaphoreWithTimeout(const ovak::VString& inName, int32_t inOwner, int32_t inMs);
    // True when the owner held it and it was removed.
    bool ClearSemaphore(const ovak::VString& inName, int32_t inOwner);
    // False (owner 0) when the name is not set.
    bool GetSemaphoreOwner(const ovak::VString& inName, int32_t& outOwner) const;
    // Removes every semaphore of a process (at its end) and wakes their waiters.
    void AbortSemaphoresByOwner(int32_t inOwner);
    void GetSemaphoreNames(std::vector<ovak::VString>& outNames) const;
    // Changes when a semaphore is created, on every clear attempt and abort.
    int32_t GetChangeCounter() const;

    // Names compare accent-sensitively: "é" and "e" are two semaphores.
    struct VStringLess_strict {
        bool operator()(const ovak::VString& inA, const ovak::VString& inB) const;
    };

private:
    V8ZSemaphore* _AllocateNewSemaphore(int32_t inOwner);

    std::map<ovak::VString, ovak::VRefPtr<V8ZSemaphore>, VStringLess_strict> fSemaphores;
    ovak::VRefPtr<V8ZSemaphore> fSpare;
    int32_t fChangeCounter = 0;
    mutable std::mutex fLock;
};

// Ranges of decorated names: "$name" is local to the machine (range 1, used
// without its "$"), every other name is global (range 2).
enum ENamedSemaphoreRange : int32_t { eSemaphoreRange_Local = 1, eSemaphoreRange_Global = 2 };
ENamedSemaphoreRange sema_GetRangeFromDecoratedName(const ovak::VString& inName, ovak::VString& outStoredName);
