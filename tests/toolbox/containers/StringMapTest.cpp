// String-keyed maps: exact keys, the load factor and the initial buckets.
#include <gtest/gtest.h>

#include "platform/core/VRefPtr.h"
#include "toolbox/VStringMaps.h"
#include "tests/toolbox/support/CountedObject.h"

using namespace ovak;
using toolbox_test::Counted;

// Checks hash containers keyed by strings: keys that differ only in case are distinct, and the
// bucket count given at construction is a minimum.
TEST(StringMapTest, KeysAreExact)
{
    unordered_map_VString<int> map(16);
    EXPECT_GE(map.bucket_count(), 16u);
    EXPECT_FLOAT_EQ(map.max_load_factor(), 1.0f);
    map[VString("Name")] = 1;
    map[VString("name")] = 2;
    map[VString(u"N\u00e4me")] = 3;
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at(VString("Name")), 1);
    EXPECT_EQ(map.count(VString("NAME")), 0u);
    EXPECT_EQ(map.erase(VString("name")), 1u);
    EXPECT_EQ(map.size(), 2u);
    // The map ends with 102 entries, so a load of at most 1 needs at least 102 buckets, however
    // few it began with.
    for (int i = 0; i < 100; ++i)
        map[VString(std::to_string(i))] = i;
    EXPECT_LE(map.load_factor(), 1.0f);
}

TEST(StringMapTest, MultimapKeepsEveryEntryAndValuesAreReleased)
{
    unordered_multimap_VString<int> multi(4);
    multi.emplace(VString("k"), 1);
    multi.emplace(VString("k"), 2);
    multi.emplace(VString("K"), 3);
    EXPECT_EQ(multi.count(VString("k")), 2u);

    int deaths = 0;
    {
        unordered_map_VString<VRefPtr<Counted>> held(8);
        // AdoptRef takes over the first reference, so the map is the sole owner and its end
        // destroys the object.
        held[VString("a")] = AdoptRef(new Counted(&deaths));
    }
    EXPECT_EQ(deaths, 1);
}
