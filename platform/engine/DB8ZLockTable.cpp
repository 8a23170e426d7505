#include "platform/engine/detail/DB8ZLockTable.h"

#include <algorithm>
#include <thread>

#include "platform/core/VHotCode.h"

namespace ovak {

void DB8ZLockTableMutex::_Wait()
{
    for (int spins = 0;; ++spins) {
        if (!fHeld.load(std::memory_order_relaxed) && !fHeld.exchange(true, std::memory_order_acquire))
            return;
        if (spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
}

namespace {

// An emptied table bigger than this gives its array back: one large
// transaction does not keep its locks' room for the life of the base.
constexpr size_t kKeptSlots = 1024;

// Slots for inCount locks, at most half full.
size_t SlotsFor(size_t inCount, size_t inAtLeast)
{
    size_t slots = inAtLeast < 64 ? 64 : inAtLeast;
    while (slots / 2 < inCount)
        slots *= 2;
    return slots;
}

}   // namespace

OVAK_HOT_CODE size_t DB8ZLockTable::_Probe(uint64_t inKey) const
{
    const size_t mask = fSlots.size() - 1;
    size_t i = _Home(inKey);
    while (fSlots[i].fKey != kEmpty && fSlots[i].fKey != inKey)
        i = (i + 1) & mask;
    return i;
}

OVAK_HOT_CODE DB8ZLockTable::Slot* DB8ZLockTable::_FindSlot(uint64_t inKey)
{
    if (fSize == 0)
        return nullptr;
    Slot& s = fSlots[_Probe(inKey)];
    return s.fKey == kEmpty ? nullptr : &s;
}

DB8ZLockTable::Run* DB8ZLockTable::_FindRun(int16_t inTable, int32_t inRecord)
{
    for (Run& r : fRuns) {
        if (r.fTable == inTable && r.fFirst <= inRecord && inRecord <= r.fLast)
            return &r;
    }
    return nullptr;
}

DB8ZLockTable::Owner* DB8ZLockTable::Find(int16_t inTable, int32_t inRecord)
{
    if (Run* r = _FindRun(inTable, inRecord))
        return &r->fOwner;
    Slot* s = _FindSlot(_Key(inTable, inRecord));
    return s == nullptr ? nullptr : &s->fOwner;
}

const DB8ZLockTable::Owner* DB8ZLockTable::Find(int16_t inTable, int32_t inRecord) const
{
    return const_cast<DB8ZLockTable*>(this)->Find(inTable, inRecord);
}

std::pair<DB8ZLockTable::Owner*, bool> DB8ZLockTable::_EmplaceSlot(uint64_t inKey, Owner inOwner)
{
    if ((fSize + 1) * 2 > fSlots.size())
        _Grow();
    Slot& s = fSlots[_Probe(inKey)];
    if (s.fKey == inKey)
        return {&s.fOwner, false};
    s.fKey = inKey;
    s.fOwner = inOwner;
    ++fSize;
    return {&s.fOwner, true};
}

OVAK_HOT_CODE std::pair<DB8ZLockTable::Owner*, bool> DB8ZLockTable::Emplace(int16_t inTable, int32_t inRecord,
                                                                            Owner inOwner)
{
    // One walk through the runs finds the one holding the record, or the
    // run of its owner that it would lengthen (taken only once no slot
    // holds the record).
    Run* next = nullptr;
    for (Run& r : fRuns) {
        if (r.fTable != inTable)
            continue;
        if (r.fFirst <= inRecord && inRecord <= r.fLast)
            return {&r.fOwner, false};
        if (next == nullptr && r.fOwner == inOwner && r.fLast < INT32_MAX && r.fLast + 1 == inRecord)
            next = &r;
    }
    const uint64_t key = _Key(inTable, inRecord);
    if (Slot* s = _FindSlot(key))
        return {&s->fOwner, false};
    // The next record of a run of its owner lengthens the run.
    if (next != nullptr) {
        next->fLast = inRecord;
        ++fInRuns;
        return {&next->fOwner, true};
    }
    // The lock after one of the same owner in a slot starts a run of both.
    if (fRuns.size() < kMaxRuns && inRecord > INT32_MIN && fSize > 0) {
        const size_t before = _Probe(_Key(inTable, inRecord - 1));
        if (fSlots[before].fKey != kEmpty && fSlots[before].fOwner == inOwner) {
            const size_t reserved = fReserved;   // the table is not emptied
            _EraseSlot(before);
            fReserved = reserved;
            if (fRuns.capacity() < kMaxRuns)
                fRuns.reserve(kMaxRuns);
            fRuns.push_back(Run{inTable, inRecord - 1, inRecord, inOwner});
            fInRuns += 2;
            return {&fRuns.back().fOwner, true};
        }
    }
    return _EmplaceSlot(key, inOwner);
}

OVAK_HOT_CODE bool DB8ZLockTable::Take(int16_t inTable, int32_t inRecord, Owner inOwner)
{
    auto [holder, added] = Emplace(inTable, inRecord, inOwner);
    if (added)
        return true;
    if (*holder != inOwner)
        return false;
    ++fMoreHolds[_Key(inTable, inRecord)];
    return true;
}

uint32_t DB8ZLockTable::CountHolds(int16_t inTable, int32_t inRecord) const
{
    if (Find(inTable, inRecord) == nullptr)
        return 0;
    const auto more = fMoreHolds.find(_Key(inTable, inRecord));
    return more == fMoreHolds.end() ? 1 : 1 + more->second;
}

bool DB8ZLockTable::_DropMoreHold(int16_t inTable, int32_t inRecord, Owner inOwner)
{
    if (fMoreHolds.empty())
        return false;
    const auto more = fMoreHolds.find(_Key(inTable, inRecord));
    if (more == fMoreHolds.end())
        return false;
    const Owner* holder = Find(inTable, inRecord);
    if (holder == nullptr || *holder != inOwner)
        return false;
    if (--more->second == 0)
        fMoreHolds.erase(more);
    return true;
}

void DB8ZLockTable::_ForgetMoreHolds(Owner inOwner)
{
    for (auto it = fMoreHolds.begin(); it != fMoreHolds.end();) {
        const Owner* holder = Find(int16_t(uint16_t(it->first >> 32)), int32_t(uint32_t(it->first)));
        if (holder != nullptr && *holder == inOwner)
            it = fMoreHolds.erase(it);
        else
            ++it;
    }
}

void DB8ZLockTable::Assign(int16_t inTable, int32_t inRecord, Owner inOwner)
{
    auto [holder, added] = Emplace(inTable, inRecord, inOwner);
    if (added || *holder == inOwner)
        return;
    // The former holder's holds go with the lock.
    fMoreHolds.erase(_Key(inTable, inRecord));
    // Only this record changes hands: out of its run first.
    for (size_t i = 0; i < fRuns.size(); ++i) {
        if (&fRuns[i].fOwner == holder) {
            _SpillRun(i);
            break;
        }
    }
    _FindSlot(_Key(inTable, inRecord))->fOwner = inOwner;
}

bool DB8ZLockTable::EraseOwned(int16_t inTable, int32_t inRecord, Owner inOwner)
{
    // A lock held more than once stays, one hold fewer.
    if (_DropMoreHold(inTable, inRecord, inOwner))
        return false;
    for (size_t i = 0; i < fRuns.size(); ++i) {
        Run& r = fRuns[i];
        if (r.fTable != inTable || inRecord < r.fFirst || inRecord > r.fLast)
            continue;
        if (r.fOwner != inOwner)
            return false;
        if (inRecord == r.fLast) {
            --r.fLast;
        } else if (inRecord == r.fFirst) {
            ++r.fFirst;
        } else {
            // From a run's middle: its locks go to slots, where any can go.
            _SpillRun(i);
            break;
        }
        --fInRuns;
        if (r.fFirst > r.fLast)
            _DropRun(i);
        if (IsEmpty())
            fReserved = 0;
        return true;
    }
    if (fSize == 0)
        return false;
    const size_t i = _Probe(_Key(inTable, inRecord));
    if (fSlots[i].fKey == kEmpty || fSlots[i].fOwner != inOwner)
        return false;
    _EraseSlot(i);
    return true;
}

void DB8ZLockTable::EraseOwnedDown(int16_t inTable, int32_t inFirst, int32_t inLast, Owner inOwner)
{
    for (int64_t r = inLast; r >= inFirst;) {
        // With locks held more than once, a run's records may not all go:
        // each record gives back one hold on its own.
        Run* run = fMoreHolds.empty() ? _FindRun(inTable, int32_t(r)) : nullptr;
        if (run == nullptr || run->fOwner != inOwner || run->fLast != r) {
            (void)EraseOwned(inTable, int32_t(r), inOwner);
            --r;
            continue;
        }
        // Given back from its end, one by one, the run would shrink to
        // here (or go).
        const int64_t low = std::max<int64_t>(run->fFirst, inFirst);
        fInRuns -= size_t(r - low + 1);
        if (low == run->fFirst)
            _DropRun(size_t(run - fRuns.data()));
        else
            run->fLast = int32_t(low - 1);
        if (IsEmpty())
            fReserved = 0;
        r = low - 1;
    }
}

bool DB8ZLockTable::EraseAllOwned(Owner inOwner)
{
    _ForgetMoreHolds(inOwner);
    bool erased = false;
    for (size_t i = fRuns.size(); i-- > 0;) {
        if (fRuns[i].fOwner == inOwner) {
            fInRuns -= size_t(int64_t(fRuns[i].fLast) - fRuns[i].fFirst + 1);
            _DropRun(i);
            erased = true;
        }
    }
    // A slot emptied takes the next of its run: the same slot is looked at
    // again. What comes round from the array's start was looked at already.
    for (size_t i = 0; i < fSlots.size() && fSize > 0;) {
        if (fSlots[i].fKey != kEmpty && fSlots[i].fOwner == inOwner) {
            _EraseSlot(i);
            erased = true;
        } else {
            ++i;
        }
    }
    if (IsEmpty())
        fReserved = 0;
    return erased;
}

void DB8ZLockTable::Reserve(size_t inCount)
{
    // The slots in use grow now; an empty array grows to that size only
    // once its first slots are full (the locks may all come in runs).
    if (fSize > 0) {
        const size_t slots = SlotsFor(inCount, fSlots.size());
        if (slots > fSlots.size())
            _Rehash(slots);
    } else {
        fReserved = std::max(fReserved, inCount);
    }
}

void DB8ZLockTable::_Grow()
{
    // The first slots are few: the locks reserved for may all come in runs,
    // after a first one in a slot.
    if (fSlots.size() < 64) {
        _Rehash(64);
        return;
    }
    _Rehash(SlotsFor(fReserved, fSlots.size() * 2));
    fReserved = 0;
}

void DB8ZLockTable::_Rehash(size_t inSlots)
{
    std::vector<Slot> old(inSlots);
    old.swap(fSlots);
    fShift = 64;
    for (size_t n = fSlots.size(); n > 1; n >>= 1)
        --fShift;
    for (const Slot& s : old) {
        if (s.fKey != kEmpty)
            fSlots[_Probe(s.fKey)] = s;
    }
}

void DB8ZLockTable::_EraseSlot(size_t inSlot)
{
    // Backward shift: each later slot of the run whose home is not between
    // the hole and itself moves into the hole, so that no run is broken.
    const size_t mask = fSlots.size() - 1;
    size_t hole = inSlot;
    for (size_t j = (hole + 1) & mask; fSlots[j].fKey != kEmpty; j = (j + 1) & mask) {
        const size_t home = _Home(fSlots[j].fKey);
        const bool stays = hole < j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!stays) {
            fSlots[hole] = fSlots[j];
            hole = j;
        }
    }
    fSlots[hole] = Slot();
    if (--fSize == 0 && fSlots.size() > kKeptSlots) {
        fSlots = std::vector<Slot>();
        fShift = 64;
    }
    if (IsEmpty())
        fReserved = 0;
}

void DB8ZLockTable::_DropRun(size_t inRun)
{
    fRuns[inRun] = fRuns.back();
    fRuns.pop_back();
}

void DB8ZLockTable::_SpillRun(size_t inRun)
{
    const Run r = fRuns[inRun];
    _DropRun(inRun);
    fInRuns -= size_t(int64_t(r.fLast) - r.fFirst + 1);
    for (int64_t n = r.fFirst; n <= r.fLast; ++n)
        (void)_EmplaceSlot(_Key(r.fTable, int32_t(n)), r.fOwner);
}

}   // namespace ovak
