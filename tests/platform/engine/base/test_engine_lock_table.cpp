// The base's table of record locks against a plain ordered map: runs of
// colliding keys that grow, lose slots in their middle and wrap round the
// array's end keep every other lock findable, with its owner.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/engine/DB8ZLockTable.h"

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
    };
    for (const Case& c : {Case{40, 2, 4000}, Case{5000, 3, 40000}, Case{300, 1, 20000}, Case{5000, 2, 40000, 701}}) {
        SCOPED_TRACE(c.fRecords);
        std::mt19937 random(uint32_t(c.fRecords));
        DB8ZLockTable t;
        LockModel m;
        for (int step = 0; step < c.fSteps; ++step) {
            const LockKey key{int16_t(random() % 3 + 1), int32_t(random() % uint32_t(c.fRecords))};
            CDB8ZBaseContext* owner = LockOwnerNo(int(random() % uint32_t(c.fOwners)));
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
                    if (random() % 64 == 0) {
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

}   // namespace
}   // namespace ovak::test
