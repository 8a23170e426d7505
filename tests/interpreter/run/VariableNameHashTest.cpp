// The 64-bit hash of variable names: exact values for short and long names
// (worked out by hand from the rule), letter case that changes the hash,
// and the middle of a long name that does not; the table finding names
// whatever their address.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/context/VVariableTable.h"
#include "../support/TokenStrings.h"

using interp_test::TokenString;

namespace {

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

}   // namespace

// The table's look-up cache is chosen by a name's address: copies of names
// in many buffers, whose addresses share cache slots, must each find their
// own variable in any order, letter case aside, and nothing after Clear.
TEST(VariableTable, NameCopiesAtAnyAddressFindTheirOwnVariable)
{
    V8ZVariables table;
    const std::string names[] = {"vO", "vB", "vI", "vLongerNameOfAVariable", "x"};
    std::vector<V8ZVariables::Entry*> entries;
    for (const std::string& n : names)
        entries.push_back(table.FindOrCreate(reinterpret_cast<const unsigned char*>(TokenString(n).data())));
    // 640 buffers side by side: every slot of the cache holds several names.
    std::vector<std::string> copies;
    for (int i = 0; i < 640; ++i) {
        std::string n = names[i % 5];
        if (i % 3 == 0)
            for (char& c : n)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        copies.push_back(TokenString(n) + std::string(3, '\0'));
    }
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < copies.size(); ++i) {
            const size_t k = pass == 1 ? copies.size() - 1 - i : (i * 7) % copies.size();
            const auto* name = reinterpret_cast<const unsigned char*>(copies[k].data());
            ASSERT_EQ(table.Find(name), entries[k % 5]) << k << " pass " << pass;
            ASSERT_EQ(table.FindOrCreate(name), entries[k % 5]) << k;
        }
    EXPECT_EQ(table.GetCount(), 5u);
    table.Clear();
    for (const std::string& c : copies)
        EXPECT_EQ(table.Find(reinterpret_cast<const unsigned char*>(c.data())), nullptr);
}

// Removing one variable forgets it by name, from the look-up cache and by
// its number, and leaves the others where they are; a name created again
// starts undefined.
TEST(VariableTable, RemovingAVariableForgetsItEverywhereAndKeepsTheOthers)
{
    V8ZVariables table;
    const std::string gone = TokenString("$form_temp_1"), kept = TokenString("vKept");
    const auto* goneName = reinterpret_cast<const unsigned char*>(gone.data());
    const auto* keptName = reinterpret_cast<const unsigned char*>(kept.data());
    const uint32_t goneID = V8ZVariables::NameID(goneName), keptID = V8ZVariables::NameID(keptName);
    V8ZVariables::Entry* k = table.FindByID(keptID, keptName, true);
    V8ZVariables::Entry* g = table.FindByID(goneID, goneName, true);
    ASSERT_NE(k, nullptr);
    ASSERT_NE(g, nullptr);
    g->fValue.fKind = CV_Long;
    const int32_t seven = 7;
    std::memcpy(g->fValue.fPayload, &seven, sizeof seven);
    ASSERT_EQ(table.Find(goneName), g);   // now in the cache too

    EXPECT_TRUE(table.Remove(goneName));
    EXPECT_FALSE(table.Remove(goneName));
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.Find(goneName), nullptr);
    EXPECT_EQ(table.FindByID(goneID, goneName, false), nullptr);
    EXPECT_EQ(table.Find(keptName), k);
    EXPECT_EQ(table.FindByID(keptID, keptName, false), k);
    V8ZVariables::Entry* again = table.FindOrCreate(goneName);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->fValue.fKind, CV_Undefined);
    EXPECT_FALSE(table.Remove(nullptr));
}
