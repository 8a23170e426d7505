// The record locks of a base: (table number, record number) → the context
// holding the lock. One flat array of slots with linear probing: taking and
// giving back a lock allocates nothing once the array has grown, which
// matters where a transaction keeps each record it creates locked to its
// end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ovak {

class CDB8ZBaseContext;

class DB8ZLockTable {
public:
    using Owner = CDB8ZBaseContext*;

    size_t Size() const { return fSize; }
    bool IsEmpty() const { return fSize == 0; }

    // The holder's slot, or null when the record is not locked.
    Owner* Find(int16_t inTable, int32_t inRecord);
    const Owner* Find(int16_t inTable, int32_t inRecord) const;

    // Adds the lock for inOwner unless the record is locked already; the
    // holder's slot, and whether it was added.
    std::pair<Owner*, bool> Emplace(int16_t inTable, int32_t inRecord, Owner inOwner);

    // Makes room for inCount locks in all, so that taking that many grows
    // the array at most once (a transaction about to create that many
    // records, each locked to its end).
    void Reserve(size_t inCount);

    // Gives back the record's lock when inOwner holds it.
    bool EraseOwned(int16_t inTable, int32_t inRecord, Owner inOwner);

    // Gives back every lock inOwner holds; true when there was one.
    bool EraseAllOwned(Owner inOwner);

    // inVisit(table, record, owner) for each lock, in no particular order.
    template <class Visit>
    void ForEach(Visit&& inVisit) const
    {
        for (const Slot& s : fSlots) {
            if (s.fKey != kEmpty)
                inVisit(int16_t(uint16_t(s.fKey >> 32)), int32_t(uint32_t(s.fKey)), s.fOwner);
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
    void _Grow();
    void _Rehash(size_t inSlots);
    void _EraseSlot(size_t inSlot);

    std::vector<Slot> fSlots;   // a power of two long (64 at least), at most half full
    size_t fSize = 0;
    int fShift = 64;
};

}   // namespace ovak
