// The name cutter of synchronization paths and the salts and tickets of
// SQL authentication.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "web/detail/VSQLSync.h"

namespace ovak {
namespace {

TEST(SQLSyncNames, NamesAreCutAtTheSeparatorAndBracketsAreLeftWhole)
{
    struct Case {
        const char* fText;
        UniChar fSeparator;
        // Seeds the name to tell two outcomes apart: a found separator replaces it ("old" becomes
        // "" for "/Name"), while a missing one appends to it ("x" becomes "xCity").
        const char* fNameBefore;
        const char* fName;
        const char* fRest;
    } cases[] = {
        {"Customer/Name,City", '/', "", "Customer", "Name,City"},
        {"Name,City", ',', "", "Name", "City"},
        {"City", ',', "x", "xCity", ""},   // no separator: appended, text emptied
        {"/Name", '/', "old", "", "Name"},
        {"", ',', "kept", "kept", ""},
        {"[Customer]/Name", '/', "kept", "kept", "[Customer]/Name"},   // not split
        {"$stamp=5&$top=2", '&', "", "$stamp=5", "$top=2"},
    };
    for (const Case& c : cases) {
        VString text(c.fText), name(c.fNameBefore);
        // The result is 0 even for bracketed text left uncut, so it does not tell a caller whether
        // a name was taken.
        EXPECT_EQ(GetSQLName(text, c.fSeparator, name), 0);
        EXPECT_EQ(name.ToStdString(), c.fName) << c.fText;
        EXPECT_EQ(text.ToStdString(), c.fRest) << c.fText;
    }
}

TEST(SQLSyncNames, EachHashIsSixteenRandomBytesInDecimalAppended)
{
    VString first("x"), second;
    GenerateHash(VString("user"), VString("pw"), first);
    GenerateHash(VString("user"), VString("pw"), second);
    // Sixteen bytes of one to three digits each, unpadded, give 16 to 48 digits.
    const std::regex digits("[0-9]{16,48}");
    const std::string a = first.ToStdString(), b = second.ToStdString();
    // Must stop the test on an empty string, where substr(1) below would throw.
    ASSERT_EQ(a[0], 'x');
    EXPECT_TRUE(std::regex_match(a.substr(1), digits)) << a;
    EXPECT_TRUE(std::regex_match(b, digits)) << b;
    // Both calls had the same inputs; the "x" is dropped because it alone would make the strings
    // differ.
    EXPECT_NE(a.substr(1), b);
    EXPECT_EQ(b.find("user"), std::string::npos);
}

}   // namespace
}   // namespace ovak
