// Localized-string references of texts (":" list "," item): which texts are
// references, the parts read as numbers cut to 16 bits, variables without a
// context, and the names of interprocess variables.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/VString.h"
#include "values/VLocalizedReference8Z.h"
#include "values/context/VDatabaseAccess.h"

using ovak::VString;

namespace {

// The database's strings: list 12 has items 1 to 5.
class LocRefStrings : public VDatabaseAccess {
public:
    bool LocalizeStrSharpCode(const ovak::V8ZDatabase*, int inList, int inIndex, VString& outText) const override
    {
        if (inList != 12 || inIndex < 1 || inIndex > 5)
            return false;
        outText = VString(("string " + std::to_string(inIndex)).c_str());
        return true;
    }
};

class LocalizedReference : public ::testing::Test {
protected:
    void SetUp() override
    {
        fSaved = &VDatabaseAccess::Get();
        VDatabaseAccess::Install(&fStrings);
    }
    void TearDown() override { VDatabaseAccess::Install(fSaved); }
    const VDatabaseAccess* fSaved = nullptr;
    LocRefStrings fStrings;
};

}   // namespace

TEST_F(LocalizedReference, ReferencesAreReplacedByTheDatabaseString)
{
    const struct {
        const char* fText;
        const char* fResult;
    } cases[] = {
        {":12,3", "string 3"},
        {":12", ":12"},               // no comma
        {":,3", ":,3"},               // the comma follows the colon directly
        {":12,", ":12,"},             // the comma ends the text
        {"12,3", "12,3"},             // no colon
        {":0,3", ":0,3"},             // list 0
        {":12,9", ":12,9"},           // a string the database does not have
        {":65548,2", "string 2"},     // 65548 cut to 16 bits is 12
        {":<>list,2", ":<>list,2"},   // a variable without context reads 0
        {"", ""},
    };
    for (const auto& c : cases) {
        VString text(c.fText);
        getstrstr(nullptr, nullptr, text);
        EXPECT_EQ(text.ToStdString(), c.fResult) << c.fText;
    }
    // Without a context the database of the context is not looked for.
    VString text(":12,3");
    getstrstr(nullptr, text);
    EXPECT_EQ(text.ToStdString(), ":12,3");
}

TEST(LocalizedReferenceParts, NumbersAndVariableNames)
{
    EXPECT_EQ(analstrstr(nullptr, VString("7")), 7);
    EXPECT_EQ(analstrstr(nullptr, VString("-2")), -2);
    EXPECT_EQ(analstrstr(nullptr, VString("70000")), int16_t(70000));
    EXPECT_EQ(analstrstr(nullptr, VString("vCount")), 0);

    const struct {
        const char* fName;
        const char* fBare;
        uint8_t fScope;
    } names[] = {{"\xE2\x97\x8A\x63ount", "count", 2},
                 {"<>count", "count", 2},
                 {"<>", "<>", 1},
                 {"\xE2\x97\x8A", "\xE2\x97\x8A", 1},
                 {"count", "count", 1}};
    for (const auto& n : names) {
        VString bare;
        uint8_t scope = 0;
        RemoveLozengeFromVariableName(VString(n.fName), bare, scope);
        EXPECT_EQ(bare.ToStdString(), n.fBare) << n.fName;
        EXPECT_EQ(scope, n.fScope) << n.fName;
    }
}
