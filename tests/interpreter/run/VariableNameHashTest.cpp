// The 64-bit hash of variable names: exact values for short and long names
// (worked out by hand from the rule), letter case that changes the hash,
// and the middle of a long name that does not.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/VVariableTable.h"

namespace {

std::string TokenString(const std::string& inName)
{
    return std::string(1, char(inName.size())) + inName;
}

uint64_t Hash(const std::string& inName)
{
    const std::string token = TokenString(inName);
    return ComputeConstStringPtrHash(reinterpret_cast<const unsigned char*>(token.data()));
}

TEST(VariableNameHash, ValuesOfTheRule)
{
    struct Case {
        std::string fName;
        uint64_t fHash;
    } cases[] = {
        {"", 0},
        {"a", 1062},   // (1 * 257 + 97) + shifted left by 1
        {"vA", 812445},
        {"va", 812605},
        {"<>vCounter", 6060843266864987610ull},
        {"abcdefghijklmnop", 6598778387283881624ull},    // 16 bytes: every byte
        {"abcdefghijklmnopq", 10781689726641298081ull},  // 17: first and last eight
        {std::string(255, 'x'), 10527135713178171519ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hash(c.fName), c.fHash) << c.fName;
    EXPECT_EQ(ComputeConstStringPtrHash(nullptr), 0u);
}

TEST(VariableNameHash, LongNamesHashTheirEndsOnly)
{
    EXPECT_EQ(Hash("abcdefghXXXXXXXXXijklmnop"), Hash("abcdefghYYYYYYYYYijklmnop"));
    EXPECT_NE(Hash("abcdefghXXXXXXXXXijklmnop"), Hash("abcdefghXXXXXXXXXijklmnoP"));
    EXPECT_NE(Hash("abcdefghijklmnop"), Hash("abcdefghijklmnoP"));   // 16 bytes: all count
}

}  // namespace
