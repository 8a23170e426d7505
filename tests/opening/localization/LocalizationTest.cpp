// Localized strings read from the application's XLIFF files: by list and
// index, by key, missing ones empty, and the legacy lookups over the
// application's manager.
#include <gtest/gtest.h>

#include "opening/VXliffLocalizationManager.h"
#include "values/VLocalizedStrings.h"
#include "platform/core/VError.h"

using ovak::VString;

namespace {

// The fixture builds a manager from the test data's xliff folder and installs it as the
// application's manager. A string can then be reached in two ways: through fMgr, or through gs and
// Localize8ZString, which take no manager argument. The tests compare how these report a missing
// string. The last test uses no fixture and clears the application's manager itself, because that
// setting is shared by the whole program.
class Localization : public ::testing::Test {
protected:
    void SetUp() override
    {
        fMgr = ovak::VXliffLocalizationManager::Create(OVAK_TEST_DATA_DIR "/xliff");
        ASSERT_NE(fMgr, nullptr);
        ovak::SetApplicationLocalizationManager(fMgr);
    }
    void TearDown() override
    {
        // Unset before the release, so the application does not keep a manager that this fixture
        // has given up. Google Test calls TearDown even when SetUp failed its assertion, hence the
        // null test.
        ovak::SetApplicationLocalizationManager(nullptr);
        if (fMgr)
            fMgr->Release();
    }
    ovak::VXliffLocalizationManager* fMgr = nullptr;
};

}  // namespace

TEST_F(Localization, StringsAreFoundByListAndIndexAndMissingOnesAreEmpty)
{
    struct Case {
        int fList, fIndex;
        const char* fText;   // null: missing
    };
    const Case cases[] = {
        {56, 5, "This form"},
        {56, 6, " is not available."},   // the target wins over the source
        {121, 3, " (local)"},
        {56, 7, nullptr},
        {57, 5, nullptr},
        {0, 0, nullptr},
    };
    for (const Case& c : cases) {
        VString text("stale");
        bool found = fMgr->LocalizeStrSharpCode(c.fList, c.fIndex, text);
        EXPECT_EQ(found, c.fText != nullptr) << c.fList << "/" << c.fIndex;
        // A missing item leaves the text as it was (gs clears it itself).
        EXPECT_EQ(text.ToStdString(), c.fText ? c.fText : "stale") << c.fList << "/" << c.fIndex;
        VString viaGs("stale");
        gs(viaGs, c.fList, c.fIndex);
        EXPECT_EQ(viaGs.ToStdString(), c.fText ? c.fText : "");
    }
    std::vector<VString> all;
    EXPECT_TRUE(fMgr->LocalizeGroupOfStringsWithAStrSharpID(56, all));
    ASSERT_EQ(all.size(), 2u);
    // The vector still holds the two strings of list 56, so the failed lookup has to clear it.
    EXPECT_FALSE(fMgr->LocalizeGroupOfStringsWithAStrSharpID(99, all));
    EXPECT_TRUE(all.empty());
}

TEST_F(Localization, KeysAndTheLegacyForms)
{
    EXPECT_EQ(gs("cmd12", "fallback").ToStdString(), "Caf\xC3\xA9 & more");
    EXPECT_EQ(gs("nope", "fallback").ToStdString(), "fallback");
    EXPECT_EQ(gs("nope", nullptr).ToStdString(), "");

    // A length byte followed by up to 255 characters, without a closing zero. "This form" gives 9
    // in pstring[0].
    unsigned char pstring[256];
    gs(pstring, 56, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pstring + 1), pstring[0]), "This form");

    VString text;
    Localize8ZString(VString("cmd12"), text);
    EXPECT_EQ(text.ToStdString(), "Caf\xC3\xA9 & more");
    // An unknown key comes back behind a prefix here, where gs gives the fallback or an empty
    // string.
    Localize8ZString(VString("unknown"), text);
    EXPECT_EQ(text.ToStdString(), ":xliff:unknown");
}

TEST(LocalizationWithoutManager, AnswersEmpty)
{
    ovak::SetApplicationLocalizationManager(nullptr);
    // Starts with a length of 9, so the 0 below must have been written by gs.
    unsigned char pstring[256] = {9};
    gs(pstring, 56, 5);
    EXPECT_EQ(pstring[0], 0);
    VString text("x");
    gs(text, 56, 5);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(ovak::VXliffLocalizationManager::Create("/nonexistent/folder"), nullptr);
}
