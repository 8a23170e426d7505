// Read sections (see the header): the slots of the threads that read, and
// the objects retired while readers may still see them.
#include "platform/ipc/VReadSections.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ovak {

constinit thread_local VReadSections::Slot* VReadSections::sThreadSlot = nullptr;
// Readers fence until the process is known to have the kernel's barrier.
std::atomic<bool> VReadSections::sReadersFence{true};

namespace {

// A retired object with the sections it waits for: each slot that was
// inside one when it was retired, with the sequence it had then.
struct Retired {
    void (*fFree)(void*);
    void* fObject;
    std::vector<std::pair<VReadSections::Slot*, uint64_t>> fWaits;
};

struct ReaderRegistry {
    std::mutex fMutex;
    bool fBarrier = false;       // registered: writers pass the kernel's barrier
    bool fBarrierLost = false;   // refused once registered: see Retire
    std::vector<VReadSections::Slot*> fSlots;
    std::vector<Retired> fRetired;
};

// Never destroyed: threads may still end when static objects go.
ReaderRegistry& TheRegistry()
{
    static ReaderRegistry* sRegistry = new ReaderRegistry;
    return *sRegistry;
}

long Membarrier(int inCommand) { return syscall(__NR_membarrier, inCommand, 0, 0); }

}   // namespace

// Registers the process for the kernel's barrier, on a thread of its own
// (the kernel takes milliseconds over it): until it is done the readers
// fence and the writers pass no barrier. The sanitizers do not see the
// kernel's barrier, so their builds keep the readers' own fences.
void VReadSections::StartBarrierRegistration()
{
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    static std::once_flag sOnce;
    std::call_once(sOnce, [] {
        try {
            std::thread([] {
                const long commands = Membarrier(MEMBARRIER_CMD_QUERY);
                if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0 ||
                    Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) != 0)
                    return;
                ReaderRegistry& registry = TheRegistry();
                std::lock_guard<std::mutex> guard(registry.fMutex);
                registry.fBarrier = true;
                // Under the registry's lock: a writer that saw no barrier
                // registered released the lock before any reader stopped
                // fencing, and a reader that sees the flag down sees that
                // writer's new pointer.
                sReadersFence.store(false, std::memory_order_release);
            }).detach();
        } catch (const std::system_error&) {
            // No thread: the readers keep their fences.
        }
    });
#endif
}

namespace {

void AddSlot(VReadSections::Slot* inSlot)
{
    ReaderRegistry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.fMutex);
    registry.fSlots.push_back(inSlot);
}

// Takes out of the list the retired objects whose sections all closed
// (under the registry's lock), to be freed outside it: freeing may
// retire more.
std::vector<Retired> TakeFreeable(ReaderRegistry& ioRegistry)
{
    std::vector<Retired> freeable;
    auto& retired = ioRegistry.fRetired;
    for (auto it = retired.begin(); it != retired.end();) {
        auto& waits = it->fWaits;
        waits.erase(std::remove_if(waits.begin(), waits.end(),
                                   [](const std::pair<VReadSections::Slot*, uint64_t>& inWait) {
                                       return inWait.first->fSequence.load(std::memory_order_acquire) != inWait.second;
                                   }),
                    waits.end());
        if (waits.empty()) {
            freeable.push_back(*it);
            it = retired.erase(it);
        } else {
            ++it;
        }
    }
    return freeable;
}

void FreeAll(const std::vector<Retired>& inFreeable)
{
    for (const Retired& r : inFreeable)
        r.fFree(r.fObject);
}

thread_local bool tSlotGone = false;

}   // namespace

// The slot of a thread, given back when the thread ends (outside any
// section, so that nothing retired waits for it any more).
struct VReadSectionsThreadSlot {
    VReadSections::Slot fSlot;
    VReadSectionsThreadSlot() { AddSlot(&fSlot); }
    ~VReadSectionsThreadSlot()
    {
        {
            ReaderRegistry& registry = TheRegistry();
            std::lock_guard<std::mutex> guard(registry.fMutex);
            auto& slots = registry.fSlots;
            slots.erase(std::remove(slots.begin(), slots.end(), &fSlot), slots.end());
            for (Retired& r : registry.fRetired)
                r.fWaits.erase(std::remove_if(r.fWaits.begin(), r.fWaits.end(),
                                              [this](const std::pair<VReadSections::Slot*, uint64_t>& inWait) {
                                                  return inWait.first == &fSlot;
                                              }),
                               r.fWaits.end());
        }
        VReadSections::sThreadSlot = nullptr;
        tSlotGone = true;
    }
};

VReadSections::Slot* VReadSections::RegisterThread()
{
    StartBarrierRegistration();
    if (tSlotGone) {
        // A section opened by the thread's last destructors: a slot that
        // stays in the list (closed) once the thread is gone.
        sThreadSlot = new Slot;
        AddSlot(sThreadSlot);
        return sThreadSlot;
    }
    thread_local VReadSectionsThreadSlot tSlot;
    sThreadSlot = &tSlot.fSlot;
    return sThreadSlot;
}

void VReadSections::Retire(void (*inFree)(void*), void* inObject)
{
    // The writer's new pointer is stored before any slot is looked at: a
    // reader that marked its slot before the barrier is seen inside, one
    // that marks it after reads the new pointer.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Retired retired{inFree, inObject, {}};
    std::vector<Retired> freeable;
    {
        ReaderRegistry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.fMutex);
        // No thread ever read: nothing to wait for, and no barrier.
        if (registry.fSlots.empty() && registry.fRetired.empty()) {
            freeable.push_back(std::move(retired));
        } else {
            if (registry.fBarrier && Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0) {
                // Refused although it was registered: readers fence again,
                // and what is retired from now on waits for a section of
                // every other thread, however its slot looks (a mark may
                // have stayed unseen without the barrier).
                registry.fBarrier = false;
                registry.fBarrierLost = true;
                sReadersFence.store(true, std::memory_order_release);
            }
            for (Slot* slot : registry.fSlots) {
                const uint64_t sequence = slot->fSequence.load(std::memory_order_acquire);
                if ((sequence & 1) != 0 || (registry.fBarrierLost && slot != sThreadSlot))
                    retired.fWaits.emplace_back(slot, sequence);
            }
            registry.fRetired.push_back(std::move(retired));
            freeable = TakeFreeable(registry);
        }
    }
    FreeAll(freeable);
}

void VReadSections::Reclaim()
{
    std::vector<Retired> freeable;
    {
        ReaderRegistry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.fMutex);
        if (registry.fRetired.empty())
            return;
        freeable = TakeFreeable(registry);
    }
    FreeAll(freeable);
}

size_t VReadSections::CountWaiting()
{
    ReaderRegistry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.fMutex);
    return registry.fRetired.size();
}

}   // namespace ovak
