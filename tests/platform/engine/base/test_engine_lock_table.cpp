// The base's table of record locks against a plain ordered map: runs of
// colliding keys that grow, lose slots in their middle and wrap round the
// array's end keep every other lock findable, with its owner; a lock its
// owner took more than once goes with its last hold.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/detail/DB8ZLockTable.h"

namespace ovak::test {
namespace {

using LockKey = std::pair<int16_t, int32_t>;
using LockModel = std::map<LockKey, CDB8ZBaseContext*>;

CDB8ZBaseContext* LockOwnerNo(int inN) { return reinterpret_cast<CDB8ZBaseContext*>(uintptr_t(0x1000 * (inN + 1))); }

LockModel LockContents(const DB8ZLockTable& inTable)
{
    LockModel m;
    inTable.ForEach([&](int16_t t, int32_t r, CDB8ZBaseContext* o) { m[{t, r}] = o; });
    return m;
}

void ExpectSameLocks(const DB8ZLockTable& inTable, const LockModel& inModel)
{
    ASSERT_EQ(inTable.Size(), inModel.size());
    ASSERT_EQ(LockContents(inTable), inModel);
    for (const auto& [key, owner] : inModel) {
        const auto* found = inTable.Find(key.first, key.second);
        ASSERT_NE(found, nullptr) << key.first << "," << key.second;
        EXPECT_EQ(*found, owner);
    }
}

TEST(EngineLockTable, TakesFindsAndGivesBackLocksOfTheirOwnersOnly)
{
    DB8ZLockTable t;
    EXPECT_EQ(t.Find(1, 1), nullptr);
    EXPECT_FALSE(t.EraseOwned(1, 1, LockOwnerNo(0)));
    EXPECT_FALSE(t.EraseAllOwned(LockOwnerNo(0)));
    // Extreme numbers (and a null owner) are locks like the others.
    const std::vector<LockKey> keys = {{1, 1}, {1, -1}, {-1, 1}, {SHRT_MAX, INT_MAX}, {SHRT_MIN, INT_MIN}, {0, 0}};
    for (size_t i = 0; i < keys.size(); ++i) {
        auto [owner, added] = t.Emplace(keys[i].first, keys[i].second, i == 5 ? nullptr : LockOwnerNo(int(i % 2)));
        EXPECT_TRUE(added);
        EXPECT_EQ(*owner, i == 5 ? nullptr : LockOwnerNo(int(i % 2)));
    }
    // A record already locked keeps its holder.
    auto [holder, added] = t.Emplace(1, 1, LockOwnerNo(1));
    EXPECT_FALSE(added);
    EXPECT_EQ(*holder, LockOwnerNo(0));
    EXPECT_FALSE(t.EraseOwned(1, 1, LockOwnerNo(1)));
    EXPECT_EQ(t.Size(), keys.size());
    EXPECT_TRUE(t.EraseOwned(1, 1, LockOwnerNo(0)));
    EXPECT_EQ(t.Find(1, 1), nullptr);
    EXPECT_NE(t.Find(1, -1), nullptr);
    EXPECT_TRUE(t.EraseAllOwned(LockOwnerNo(1)));
    ExpectSameLocks(t, LockModel{{{-1, 1}, LockOwnerNo(0)}, {{SHRT_MIN, INT_MIN}, LockOwnerNo(0)}, {{0, 0}, nullptr}});
}

TEST(EngineLockTable, AgreesWithAMapThroughGrowthAndRemovals)
{
    // Few tables and a narrow range of records: many keys share a home.
    // Room made ahead now and then (a transaction about to create many
    // records) moves the locks held as growing does.
    struct Case {
        int fRecords;
        int fOwners;
        int fSteps;
        int fReserveEvery = 0;
        // Mostly the record after the owner's last one, as records made one
        // after another are: neighbours of one owner share a run.
        bool fInTurn = false;
    };
    for (const Case& c : {Case{40, 2, 4000}, Case{5000, 3, 40000}, Case{300, 1, 20000}, Case{5000, 2, 40000, 701},
                          Case{3000, 3, 40000, 0, true}, Case{200, 2, 20000, 997, true}}) {
        SCOPED_TRACE(c.fRecords);
        SCOPED_TRACE(c.fInTurn);
        std::mt19937 random(uint32_t(c.fRecords));
        DB8ZLockTable t;
        LockModel m;
        std::map<CDB8ZBaseContext*, LockKey> last;
        for (int step = 0; step < c.fSteps; ++step) {
            LockKey key{int16_t(random() % 3 + 1), int32_t(random() % uint32_t(c.fRecords))};
            CDB8ZBaseContext* owner = LockOwnerNo(int(random() % uint32_t(c.fOwners)));
            if (c.fInTurn && random() % 8 != 0 && last.count(owner) != 0)
                key = {last[owner].first, last[owner].second + 1};
            last[owner] = key;
            switch (random() % 8) {
                case 0:
                case 1:
                case 2:
                case 3: {
                    const bool added = t.Emplace(key.first, key.second, owner).second;
                    ASSERT_EQ(added, m.emplace(key, owner).second);
                    break;
                }
                case 4:
                case 5:
                case 6: {
                    auto it = m.find(key);
                    const bool held = it != m.end() && it->second == owner;
                    ASSERT_EQ(t.EraseOwned(key.first, key.second, owner), held);
                    if (held)
                        m.erase(it);
                    break;
                }
                default:
                    if (random() % 16 == 0) {
                        // Handed over: the record alone changes hands.
                        t.Assign(key.first, key.second, owner);
                        m[key] = owner;
                    } else if (random() % 64 == 0) {
                        bool any = false;
                        for (auto it = m.begin(); it != m.end();) {
                            if (it->second == owner) {
                                it = m.erase(it);
                                any = true;
                            } else {
                                ++it;
                            }
                        }
                        ASSERT_EQ(t.EraseAllOwned(owner), any);
                    }
                    break;
            }
            if (c.fReserveEvery > 0 && step % c.fReserveEvery == 0)
                t.Reserve(t.Size() + random() % 5000);
            if (step % 97 == 0)
                ExpectSameLocks(t, m);
        }
        ExpectSameLocks(t, m);
        // Emptied, the table takes locks again.
        for (int n = 0; n < c.fOwners; ++n)
            (void)t.EraseAllOwned(LockOwnerNo(n));
        EXPECT_TRUE(t.IsEmpty());
        EXPECT_TRUE(t.Emplace(1, 7, LockOwnerNo(0)).second);
        ExpectSameLocks(t, LockModel{{{1, 7}, LockOwnerNo(0)}});
    }
}

// Locks of neighbouring records: a run holds those of one owner and one
// table only, gives back its ends and middle, hands one record over, and
// reaches the largest record number.
TEST(EngineLockTable, NeighbouringRecordsOfOneOwnerShareARun)
{
    DB8ZLockTable t;
    LockModel m;
    auto take = [&](int16_t inTable, int32_t inFirst, int32_t inLast, int inOwner) {
        for (int64_t r = inFirst; r <= inLast; ++r) {
            ASSERT_TRUE(t.Emplace(inTable, int32_t(r), LockOwnerNo(inOwner)).second) << r;
            m[{inTable, int32_t(r)}] = LockOwnerNo(inOwner);
        }
    };
    take(1, 1, 1000, 0);
    take(1, 1001, 1010, 1);   // next to the run, another owner's
    take(2, 1011, 1020, 0);   // next to the run, another table's
    take(1, INT32_MAX - 2, INT32_MAX, 0);
    take(1, INT32_MIN, INT32_MIN + 1, 1);
    ExpectSameLocks(t, m);
    for (int32_t r : {1, 500, 1000}) {
        auto [holder, added] = t.Emplace(1, r, LockOwnerNo(1));
        EXPECT_FALSE(added);
        EXPECT_EQ(*holder, LockOwnerNo(0));
    }
    EXPECT_FALSE(t.EraseOwned(1, 500, LockOwnerNo(1)));
    EXPECT_FALSE(t.EraseOwned(1, 1011, LockOwnerNo(0)));
    // Given back in turn from the end, from the start, then from the middle.
    for (int32_t r = 1000; r > 900; --r) {
        ASSERT_TRUE(t.EraseOwned(1, r, LockOwnerNo(0)));
        m.erase({1, r});
    }
    for (int32_t r : {1, 2, 500, 250, INT32_MAX - 1}) {
        ASSERT_TRUE(t.EraseOwned(1, r, LockOwnerNo(0))) << r;
        m.erase({1, r});
    }
    ExpectSameLocks(t, m);
    t.Assign(1, 10, LockOwnerNo(1));
    t.Assign(2, 1015, LockOwnerNo(1));
    t.Assign(1, 5000, LockOwnerNo(1));
    m[{1, 10}] = m[{2, 1015}] = m[{1, 5000}] = LockOwnerNo(1);
    ExpectSameLocks(t, m);
    // A record given back in a run's middle is free for the next taker.
    ASSERT_TRUE(t.Emplace(1, 500, LockOwnerNo(1)).second);
    m[{1, 500}] = LockOwnerNo(1);
    EXPECT_TRUE(t.EraseAllOwned(LockOwnerNo(0)));
    for (auto it = m.begin(); it != m.end();)
        it = it->second == LockOwnerNo(0) ? m.erase(it) : std::next(it);
    ExpectSameLocks(t, m);
    EXPECT_TRUE(t.EraseAllOwned(LockOwnerNo(1)));
    EXPECT_TRUE(t.IsEmpty());
    // Room made ahead for many locks that all come in one run.
    t.Reserve(100000);
    take(3, 1, 100000, 2);
    EXPECT_EQ(t.Size(), 100000u);
    for (int32_t r = 100000; r >= 1; --r)
        ASSERT_TRUE(t.EraseOwned(3, r, LockOwnerNo(2)));
    EXPECT_TRUE(t.IsEmpty());
}

// A walk down a range gives back what giving back each record of it from
// the last would: whole runs, a run's end, a range reaching past a run or
// into another owner's, records in slots, the extreme numbers.
TEST(EngineLockTable, GivingBackARangeDownMatchesEachRecordInTurn)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        DB8ZLockTable t;
        // Runs of neighbours (some of them long), strays, a few at the
        // ends of the number range.
        for (int n = 0; n < 40; ++n) {
            const int16_t table = int16_t(random() % 2 + 1);
            const int32_t first = int32_t(random() % 200);
            const int32_t count = int32_t(random() % 4 == 0 ? random() % 60 : random() % 4);
            CDB8ZBaseContext* owner = LockOwnerNo(int(random() % 3));
            for (int32_t r = first; r <= first + count; ++r)
                (void)t.Emplace(table, r, owner);
        }
        for (int32_t r : {INT32_MIN, INT32_MIN + 1, INT32_MAX - 1, INT32_MAX})
            (void)t.Emplace(1, r, LockOwnerNo(0));
        for (int step = 0; step < 6; ++step) {
            const int16_t table = int16_t(random() % 2 + 1);
            CDB8ZBaseContext* owner = LockOwnerNo(int(random() % 3));
            int32_t first = int32_t(random() % 220) - 10;
            int32_t last = first + int32_t(random() % 80);
            if (random() % 10 == 0) {
                first = random() % 2 == 0 ? INT32_MIN : INT32_MAX - 1;
                last = random() % 2 == 0 ? first + 1 : first;
            }
            DB8ZLockTable each = t;
            for (int64_t r = last; r >= first; --r)
                (void)each.EraseOwned(table, int32_t(r), owner);
            t.EraseOwnedDown(table, first, last, owner);
            ASSERT_EQ(t.Size(), each.Size());
            ASSERT_EQ(LockContents(t), LockContents(each)) << first << ".." << last;
            ExpectSameLocks(t, LockContents(each));
        }
        // What is left is given back and taken again as usual.
        for (int n = 0; n < 3; ++n)
            (void)t.EraseAllOwned(LockOwnerNo(n));
        EXPECT_TRUE(t.IsEmpty());
        EXPECT_TRUE(t.Emplace(1, 3, LockOwnerNo(1)).second);
    }
}

// Each take of the owner's is one hold, each give-back returns one, and the
// lock goes with the last; another owner takes and gives back nothing; a
// lock handed over, or all of an owner's given back at once, leaves no
// hold behind.
TEST(EngineLockTable, ALockTakenAgainByItsOwnerGoesWithItsLastHold)
{
    DB8ZLockTable t;
    EXPECT_TRUE(t.Take(1, 5, LockOwnerNo(0)));
    EXPECT_TRUE(t.Take(1, 5, LockOwnerNo(0)));
    EXPECT_FALSE(t.Take(1, 5, LockOwnerNo(1)));
    EXPECT_EQ(t.CountHolds(1, 5), 2u);
    EXPECT_FALSE(t.EraseOwned(1, 5, LockOwnerNo(1)));
    EXPECT_EQ(t.CountHolds(1, 5), 2u);
    EXPECT_FALSE(t.EraseOwned(1, 5, LockOwnerNo(0))) << "one hold is left";
    ASSERT_NE(t.Find(1, 5), nullptr);
    EXPECT_EQ(*t.Find(1, 5), LockOwnerNo(0));
    EXPECT_TRUE(t.EraseOwned(1, 5, LockOwnerNo(0)));
    EXPECT_EQ(t.Find(1, 5), nullptr);
    EXPECT_EQ(t.CountHolds(1, 5), 0u);

    // A record of a run taken again: the walk down the run gives back one
    // hold of each record, so that this one stays.
    for (int32_t r = 1; r <= 10; ++r)
        ASSERT_TRUE(t.Take(2, r, LockOwnerNo(0)));
    ASSERT_TRUE(t.Take(2, 5, LockOwnerNo(0)));
    t.EraseOwnedDown(2, 1, 10, LockOwnerNo(0));
    ExpectSameLocks(t, LockModel{{{2, 5}, LockOwnerNo(0)}});
    EXPECT_EQ(t.CountHolds(2, 5), 1u);

    // Handed over, the lock is the new owner's, held once.
    ASSERT_TRUE(t.Take(2, 5, LockOwnerNo(0)));
    t.Assign(2, 5, LockOwnerNo(1));
    EXPECT_EQ(t.CountHolds(2, 5), 1u);
    EXPECT_TRUE(t.EraseOwned(2, 5, LockOwnerNo(1)));
    ASSERT_TRUE(t.Take(2, 6, LockOwnerNo(1)));
    ASSERT_TRUE(t.Take(2, 6, LockOwnerNo(1)));
    EXPECT_EQ(t.CountHolds(2, 6), 2u);
    // All of an owner's go at once, whatever their holds; taken again, a
    // lock starts from one hold.
    EXPECT_TRUE(t.EraseAllOwned(LockOwnerNo(1)));
    EXPECT_TRUE(t.IsEmpty());
    ASSERT_TRUE(t.Take(2, 6, LockOwnerNo(0)));
    EXPECT_TRUE(t.EraseOwned(2, 6, LockOwnerNo(0)));
    EXPECT_TRUE(t.IsEmpty());
}

// The holds against a map of (owner, holds): takes, give-backs one by one
// and down ranges, over runs of neighbours and slots alike.
TEST(EngineLockTable, HoldsAgreeWithAMapThroughRunsAndRanges)
{
    using HoldModel = std::map<LockKey, std::pair<CDB8ZBaseContext*, uint32_t>>;
    std::mt19937 random(11);
    DB8ZLockTable t;
    HoldModel m;
    auto giveBack = [&](const LockKey& inKey, CDB8ZBaseContext* inOwner) {
        auto it = m.find(inKey);
        if (it == m.end() || it->second.first != inOwner)
            return false;
        if (--it->second.second > 0)
            return false;
        m.erase(it);
        return true;
    };
    std::map<CDB8ZBaseContext*, int32_t> last;
    for (int step = 0; step < 30000; ++step) {
        CDB8ZBaseContext* owner = LockOwnerNo(int(random() % 3));
        int32_t record = int32_t(random() % 400);
        // Mostly the owner's next record: neighbours share runs.
        if (random() % 4 != 0 && last.count(owner) != 0)
            record = last[owner] + 1;
        last[owner] = record;
        const LockKey key{1, record};
        const uint32_t what = random() % 10;
        if (what < 5) {
            auto it = m.find(key);
            const bool mine = it == m.end() || it->second.first == owner;
            ASSERT_EQ(t.Take(1, record, owner), mine);
            if (it == m.end())
                m[key] = {owner, 1};
            else if (mine)
                ++it->second.second;
        } else if (what < 8) {
            ASSERT_EQ(t.EraseOwned(1, record, owner), giveBack(key, owner));
        } else if (what < 9) {
            const int32_t first = record - int32_t(random() % 30);
            t.EraseOwnedDown(1, first, record, owner);
            for (int32_t r = record; r >= first; --r)
                (void)giveBack({1, r}, owner);
        } else if (random() % 50 == 0) {
            (void)t.EraseAllOwned(owner);
            for (auto it = m.begin(); it != m.end();)
                it = it->second.first == owner ? m.erase(it) : std::next(it);
        }
        if (step % 101 == 0 || step == 29999) {
            LockModel owners;
            for (const auto& [k, held] : m)
                owners[k] = held.first;
            ExpectSameLocks(t, owners);
            for (const auto& [k, held] : m)
                ASSERT_EQ(t.CountHolds(k.first, k.second), held.second) << k.second;
        }
    }
}

TEST(EngineLockTable, ItsMutexLetsOneThreadInAtATime)
{
    // Threads that take it at once, each adding to counts only the holder
    // may touch: none is lost, and it is not taken again while held.
    DB8ZLockTableMutex mutex;
    int64_t plain = 0;
    int64_t doubled = 0;
    constexpr int kThreads = 4, kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard<DB8ZLockTableMutex> lock(mutex);
                const int64_t seen = plain;
                plain = seen + 1;
                doubled += 2;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(plain, int64_t(kThreads) * kRounds);
    EXPECT_EQ(doubled, 2 * plain);
    ASSERT_TRUE(mutex.try_lock());
    EXPECT_FALSE(mutex.try_lock());
    mutex.unlock();
    EXPECT_TRUE(mutex.try_lock());
    mutex.unlock();
}

}   // namespace
}   // namespace ovak::test
