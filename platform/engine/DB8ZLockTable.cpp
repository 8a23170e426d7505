#include "platform/engine/DB8ZLockTable.h"

namespace ovak {

namespace {

// An emptied table bigger than this gives its array back: one large
// transaction does not keep its locks' room for the life of the base.
constexpr size_t kKeptSlots = 1024;

}   // namespace

size_t DB8ZLockTable::_Probe(uint64_t inKey) const
{
    const size_t mask = fSlots.size() - 1;
    size_t i = _Home(inKey);
    while (fSlots[i].fKey != kEmpty && fSlots[i].fKey != inKey)
        i = (i + 1) & mask;
    return i;
}

DB8ZLockTable::Owner* DB8ZLockTable::Find(int16_t inTable, int32_t inRecord)
{
    if (fSize == 0)
        return nullptr;
    Slot& s = fSlots[_Probe(_Key(inTable, inRecord))];
    return s.fKey == kEmpty ? nullptr : &s.fOwner;
}

const DB8ZLockTable::Owner* DB8ZLockTable::Find(int16_t inTable, int32_t inRecord) const
{
    return const_cast<DB8ZLockTable*>(this)->Find(inTable, inRecord);
}

std::pair<DB8ZLockTable::Owner*, bool> DB8ZLockTable::Emplace(int16_t inTable, int32_t inRecord, Owner inOwner)
{
    const uint64_t key = _Key(inTable, inRecord);
    if ((fSize + 1) * 2 > fSlots.size())
        _Grow();
    Slot& s = fSlots[_Probe(key)];
    if (s.fKey == key)
        return {&s.fOwner, false};
    s.fKey = key;
    s.fOwner = inOwner;
    ++fSize;
    return {&s.fOwner, true};
}

bool DB8ZLockTable::EraseOwned(int16_t inTable, int32_t inRecord, Owner inOwner)
{
    if (fSize == 0)
        return false;
    const size_t i = _Probe(_Key(inTable, inRecord));
    if (fSlots[i].fKey == kEmpty || fSlots[i].fOwner != inOwner)
        return false;
    _EraseSlot(i);
    return true;
}

bool DB8ZLockTable::EraseAllOwned(Owner inOwner)
{
    bool erased = false;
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
    return erased;
}

void DB8ZLockTable::Reserve(size_t inCount)
{
    // At most half full, as _Grow keeps it.
    size_t slots = fSlots.size() < 64 ? 64 : fSlots.size();
    while (slots / 2 < inCount)
        slots *= 2;
    if (slots > fSlots.size())
        _Rehash(slots);
}

void DB8ZLockTable::_Grow() { _Rehash(fSlots.size() < 64 ? 64 : fSlots.size() * 2); }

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
}

}   // namespace ovak
