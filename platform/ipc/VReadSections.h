// Read sections without a lock or a count, for objects that readers on any
// thread reach through an atomic pointer and that a writer replaces or
// withdraws now and then: a reader marks, in a slot of its own thread,
// that it is inside a section (two plain stores); a writer that swapped
// the pointer hands the old object to Retire, which frees it once every
// reader that may still see it has left its section.
// The writer's side makes every running thread of the process pass a full
// barrier (the kernel's private expedited membarrier) before it looks at
// the slots, so that readers need none; until the process is registered
// for it (on a thread of its own, at the first reader), where the kernel
// refuses it, and in the sanitizers' builds, readers pass a full fence of
// their own.
// Thread rule: any thread reads and retires. A writer never waits for the
// readers: what they may still see is freed by a later Retire or Reclaim
// (on whichever thread calls it), so a section may take locks, even those
// of a writer, and sections nest. A section left open (a thread that
// waits inside one) only delays the freeing.
#pragma once

#include <atomic>
#include <cstdint>

namespace ovak {

class VReadSections {
public:
    // One thread's slot: its sequence is odd while the thread is inside a
    // section.
    struct Slot {
        std::atomic<uint64_t> fSequence{0};
        uint32_t fDepth = 0;   // nested sections, the thread's own
    };

    // A read section for the scope.
    class StRead {
    public:
        StRead() : fSlot(sThreadSlot != nullptr ? sThreadSlot : RegisterThread()) { Enter(*fSlot); }
        ~StRead() { Leave(*fSlot); }
        StRead(const StRead&) = delete;
        StRead& operator=(const StRead&) = delete;

    private:
        Slot* fSlot;
    };

    // inFree(inObject) is called once every section open now has closed
    // (sections opened later see the writer's new pointer, never
    // inObject): at once when none is open, else by a later Retire or
    // Reclaim. The caller's own open section counts as well.
    static void Retire(void (*inFree)(void* inObject), void* inObject);
    // Frees what was retired and no reader can see any more.
    static void Reclaim();
    // How many retired objects wait for readers (for tests).
    static size_t CountWaiting();

private:
    static void Enter(Slot& ioSlot)
    {
        if (ioSlot.fDepth++ != 0)
            return;
        ioSlot.fSequence.store(ioSlot.fSequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        // The mark must be seen before the data is read: the writer's
        // membarrier orders the two on every running thread; without it
        // the reader fences.
        if (sReadersFence.load(std::memory_order_acquire))
            std::atomic_thread_fence(std::memory_order_seq_cst);
        else
            std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    static void Leave(Slot& ioSlot)
    {
        if (--ioSlot.fDepth != 0)
            return;
        // Every read of the section comes before the writer sees it closed.
        ioSlot.fSequence.store(ioSlot.fSequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    static Slot* RegisterThread();
    static void StartBarrierRegistration();
    friend struct VReadSectionsThreadSlot;

    static constinit thread_local Slot* sThreadSlot;
    static std::atomic<bool> sReadersFence;
};

}   // namespace ovak
