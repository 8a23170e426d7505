// The cache of the methods' preprocessed code between compiles: an entry
// serves only the key it was made from (the method's code, the database's
// structure and constants), and only the last databases used keep theirs.
#include <gtest/gtest.h>

#include <memory>

#include "compiler/detail/VPreprocessedCodeCache.h"

namespace {

using ovak::VPreprocessedCode;
using ovak::VPreprocessedCodeCache;
using ovak::VPreprocessedCodeKey;

std::shared_ptr<const VPreprocessedCode> Code(uint8_t inByte)
{
    auto code = std::make_shared<VPreprocessedCode>();
    code->fBytes = {inByte};
    return code;
}

VPreprocessedCodeKey Key(uint64_t inCode, int32_t inStructure = 1, size_t inConstants = 2, bool inResource = false)
{
    VPreprocessedCodeKey key;
    key.fCode = inCode;
    key.fStructureStamp = inStructure;
    key.fConstantLists = inConstants;
    key.fFromResource = inResource;
    return key;
}

TEST(PreprocessedCodeCache, AnEntryServesOnlyTheKeyItWasMadeFrom)
{
    VPreprocessedCodeCache cache;
    cache.Store(1, 7, Key(5), Code(1));
    ASSERT_NE(cache.Find(1, 7, Key(5)), nullptr);
    EXPECT_EQ(cache.Find(1, 7, Key(5))->fBytes, std::vector<uint8_t>{1});
    const struct {
        const char* fWhat;
        uint64_t fSerial;
        int32_t fID;
        VPreprocessedCodeKey fKey;
    } misses[] = {
        {"the method changed", 1, 7, Key(6)},
        {"the structure changed", 1, 7, Key(5, 2)},
        {"the constants changed", 1, 7, Key(5, 1, 3)},
        {"a resource stamp is not a revision", 1, 7, Key(5, 1, 2, true)},
        {"another method", 1, 8, Key(5)},
        {"another database", 2, 7, Key(5)},
    };
    for (const auto& miss : misses)
        EXPECT_EQ(cache.Find(miss.fSerial, miss.fID, miss.fKey), nullptr) << miss.fWhat;
    // A new entry replaces the old one.
    cache.Store(1, 7, Key(6), Code(2));
    EXPECT_EQ(cache.Find(1, 7, Key(5)), nullptr);
    EXPECT_EQ(cache.Find(1, 7, Key(6))->fBytes, std::vector<uint8_t>{2});
}

TEST(PreprocessedCodeCache, TheDatabaseUsedLongestAgoLosesItsEntries)
{
    VPreprocessedCodeCache cache;
    for (uint64_t serial = 1; serial <= VPreprocessedCodeCache::kDatabases; ++serial)
        cache.Store(serial, 1, Key(1), Code(uint8_t(serial)));
    // Database 1 used again: database 2 is now the oldest.
    EXPECT_NE(cache.Find(1, 1, Key(1)), nullptr);
    cache.Store(VPreprocessedCodeCache::kDatabases + 1, 1, Key(1), Code(9));
    EXPECT_NE(cache.Find(1, 1, Key(1)), nullptr);
    EXPECT_EQ(cache.Find(2, 1, Key(1)), nullptr);
    for (uint64_t serial = 3; serial <= VPreprocessedCodeCache::kDatabases + 1; ++serial)
        EXPECT_NE(cache.Find(serial, 1, Key(1)), nullptr) << serial;
    cache.Clear();
    EXPECT_EQ(cache.Find(1, 1, Key(1)), nullptr);
}

}   // namespace
