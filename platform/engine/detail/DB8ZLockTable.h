// The record locks of a base: (table number, record number) → the context
// holding the lock. One flat array of slots with linear probing: taking and
// giving back a lock allocates nothing once the array has grown. Besides
// the slots, a few runs of neighbouring records of one table held by one
// owner, each kept as its first and last number: a transaction keeps each
// record it creates locked to its end, and the records it creates one after
// another come in increasing numbers, so that their locks are taken and
// given back at a run's end without a slot each. A lock is held as many
// times as its owner took it (two records of one context loaded read-write
// on the same record): each hold is given back on its own, and the lock
// goes with the last, so that no record loses the lock another of its
// owner's records still counts on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ovak {

class CDB8ZBaseContext;

// The lock that guards a base's lock table: its sections are short (a
// lock taken or given back, a holder looked up), so that taking it is one
// exchange and giving it back one store; a waiter spins a little, then
// lets other threads run until it is free.
class DB8ZLockTableMutex {
public:
    void lock()
    {
        if (fHeld.exchange(true, std::memory_order_acquire))
            _Wait();
    }
    bool try_lock()
    {
        return !fHeld.load(std::memory_order_relaxed) && !fHeld.exchange(true, std::memory_order_acquire);
    }
    void unlock() { fHeld.store(false, std::memory_order_release); }

private:
    void _Wait();
    std::atomic<bool> fHeld{false};
};

class DB8ZLockTable {
public:
    using Owner = CDB8ZBaseContext*;

    size_t Size() const { return fSize + fInRuns; }
    bool IsEmpty() const { return Size() == 0; }

    // The holder's slot, or null when the record is not locked (valid until
    // the table next changes; a slot of a run is its whole run's holder).
    Owner* Find(int16_t inTable, int32_t inRecord);
    const Owner* Find(int16_t inTable, int32_t inRecord) const;

    // Adds the lock for inOwner (held once) unless the record is locked
    // already; the holder's slot, and whether it was added.
    std::pair<Owner*, bool> Emplace(int16_t inTable, int32_t inRecord, Owner inOwner);

    // Takes the record's lock for inOwner: the lock when it is free, or one
    // more hold of it when inOwner holds it already. False, with nothing
    // changed, when another owner holds it.
    bool Take(int16_t inTable, int32_t inRecord, Owner inOwner);

    // How many times the record's lock is held (0 when it is free).
    uint32_t CountHolds(int16_t inTable, int32_t inRecord) const;

    // The record's lock is inOwner's: taken (held once), left as it is when
    // inOwner holds it, or handed over from its holder (whose holds go with
    // it; the new owner holds it once).
    void Assign(int16_t inTable, int32_t inRecord, Owner inOwner);

    // Makes room for inCount locks in all, so that taking that many grows
    // the array at most once past its first slots (a transaction about to
    // create that many records, each locked to its end: their locks may
    // all come in runs, so an empty array grows only once they do not).
    void Reserve(size_t inCount);

    // Gives back one of inOwner's holds of the record's lock; true when it
    // was the last, so that the lock went.
    bool EraseOwned(int16_t inTable, int32_t inRecord, Owner inOwner);

    // Gives back inOwner's locks of records inLast down to inFirst, as
    // EraseOwned would one after another in that order; the part of a run
    // of inOwner's that ends where the walk stands goes in one step.
    void EraseOwnedDown(int16_t inTable, int32_t inFirst, int32_t inLast, Owner inOwner);

    // Gives back every lock inOwner holds, with all its holds; true when
    // there was one.
    bool EraseAllOwned(Owner inOwner);

    // inVisit(table, record, owner) for each lock, in no particular order.
    template <class Visit>
    void ForEach(Visit&& inVisit) const
    {
        for (const Slot& s : fSlots) {
            if (s.fKey != kEmpty)
                inVisit(int16_t(uint16_t(s.fKey >> 32)), int32_t(uint32_t(s.fKey)), s.fOwner);
        }
        for (const Run& r : fRuns) {
            for (int64_t n = r.fFirst; n <= r.fLast; ++n)
                inVisit(r.fTable, int32_t(n), r.fOwner);
        }
    }

private:
    // Keys use 48 bits: this one is never a lock's.
    static constexpr uint64_t kEmpty = ~uint64_t(0);
    struct Slot {
        uint64_t fKey = kEmpty;
        Owner fOwner = nullptr;
    };
    static uint64_t _Key(int16_t inTable, int32_t inRecord)
    {
        return (uint64_t(uint16_t(inTable)) << 32) | uint32_t(inRecord);
    }
    // Sixteen neighbouring records share a block of sixteen slots, one each
    // (records made one after another are taken and given back in order);
    // the blocks are spread over the array by a multiplicative hash, so that
    // records far apart, or at strides, seldom meet.
    size_t _Home(uint64_t inKey) const
    {
        return size_t((((inKey >> 4) * 0x9E3779B97F4A7C15ull) >> (fShift + 4)) << 4 | (inKey & 15));
    }
    size_t _Probe(uint64_t inKey) const;   // the key's slot, or the empty one ending its run
    Slot* _FindSlot(uint64_t inKey);       // the key's slot when it holds the key
    std::pair<Owner*, bool> _EmplaceSlot(uint64_t inKey, Owner inOwner);
    void _Grow();
    void _Rehash(size_t inSlots);
    void _EraseSlot(size_t inSlot);

    // Records fFirst to fLast of one table, locked by one owner.
    struct Run {
        int16_t fTable = 0;
        int32_t fFirst = 0;
        int32_t fLast = 0;
        Owner fOwner = nullptr;
    };
    static constexpr size_t kMaxRuns = 4;
    Run* _FindRun(int16_t inTable, int32_t inRecord);
    void _DropRun(size_t inRun);
    void _SpillRun(size_t inRun);   // its locks into slots

    std::vector<Slot> fSlots;   // a power of two long (64 at least), at most half full
    size_t fSize = 0;           // locks in slots
    int fShift = 64;
    size_t fReserved = 0;     // locks in all that the slots make room for when they first grow
    std::vector<Run> fRuns;   // disjoint, from each other and from the slots
    size_t fInRuns = 0;       // locks in runs

    // The holds of a lock beyond its first, by key: few locks are held more
    // than once, so that slots and runs stay as small as a single hold needs.
    // Only locked keys are here.
    std::unordered_map<uint64_t, uint32_t> fMoreHolds;
    // Gives back one of the more holds of a key inOwner holds; false when
    // the lock is held once (or is not inOwner's).
    bool _DropMoreHold(int16_t inTable, int32_t inRecord, Owner inOwner);
    // Forgets the more holds of inOwner's locks (their locks all go).
    void _ForgetMoreHolds(Owner inOwner);
};

}   // namespace ovak
