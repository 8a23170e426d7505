// The database object's settings readers over a real settings layer with
// the application's keys (installed with the commands): object syntax by
// the setting or the structure version, the readers that need a
// parameters block, and the publishing name.
#include <gtest/gtest.h>

#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/V8ZDatabaseSettingKeys.h"
#include "platform/core/VPreferences.h"
#include "toolbox/VRefPtr.h"

namespace ovak {
namespace {

class NamedDatabase : public V8ZDatabase {
public:
    void GetName(VString& outName, bool inWithoutExtension) const override
    {
        outName = VString(inWithoutExtension ? "Shop" : "Shop.8ZB");
    }
};

std::vector<uint8_t> BlockOfVersion(int32_t inVersion)
{
    std::vector<uint8_t> block(94, 0);
    EXPECT_TRUE(db_SetParamLong(block, kParamOffset_StructureVersion, inVersion));
    return block;
}

struct SettingsFixture : ::testing::Test {
    void SetUp() override
    {
        interp_test::Harness installs;   // the commands install the keys
        keys = db_GetSettingKeys();
        ASSERT_NE(keys.fAcceptDotSyntax, nullptr);
        defaults = AdoptRef(new VPreferences());
        layer = AdoptRef(new VPreferences(defaults.Get()));
    }
    VDatabaseSettingKeys keys;
    VRefPtr<VPreferences> defaults, layer;
};

TEST_F(SettingsFixture, ObjectSyntaxFollowsTheSettingElseTheStructureVersion)
{
    struct Case {
        int32_t fVersion;   // 0: no parameters block
        int fSetting;       // -1: no layer holds it
        bool fExpected;
    };
    const Case cases[] = {
        {23, -1, true}, {22, -1, false}, {25, 0, false}, {22, 1, true}, {0, 1, false},
    };
    for (const Case& c : cases) {
        NamedDatabase db;
        VRefPtr<VPreferences> settings = AdoptRef(new VPreferences(defaults.Get()));
        if (c.fSetting >= 0)
            defaults->SetValue(*keys.fAcceptDotSyntax, c.fSetting == 1);   // held by the parent layer
        db.SetDatabaseSettings(settings.Get());
        if (c.fVersion != 0)
            db.SetParamBlock(BlockOfVersion(c.fVersion));
        EXPECT_EQ(db.WithDotSyntax(), c.fExpected) << "version " << c.fVersion << " setting " << c.fSetting;
        defaults = AdoptRef(new VPreferences());
    }
    NamedDatabase bare;   // no settings: object syntax stays on
    EXPECT_TRUE(bare.WithDotSyntax());
}

TEST_F(SettingsFixture, ReadersAnswerTheSettingsOrTheirNeutralValue)
{
    NamedDatabase db;
    EXPECT_FALSE(db.AreMultiLevelTransactionsAllowed());
    EXPECT_FALSE(db.WithJSONDate());
    EXPECT_TRUE(db.WithUnicodeTokens());
    EXPECT_TRUE(db.WithUnicodeLanguageAtNextRelaunch());

    layer->SetValue(*keys.fAllowNestedTransactions, false);
    layer->SetValue(*keys.fAllowJSONDates, true);
    layer->SetValue(*keys.fStoreUnicodeTokens, false);
    layer->SetValue(*keys.fUnicodeMode, false);
    db.SetDatabaseSettings(layer.Get());
    EXPECT_FALSE(db.AreMultiLevelTransactionsAllowed());
    EXPECT_FALSE(db.WithJSONDate());   // no parameters block yet
    db.SetParamBlock(BlockOfVersion(25));
    EXPECT_TRUE(db.WithJSONDate());
    EXPECT_FALSE(db.WithUnicodeTokens());
    EXPECT_FALSE(db.WithUnicodeLanguageAtNextRelaunch());
    layer->SetValue(*keys.fAllowNestedTransactions, true);
    EXPECT_TRUE(db.AreMultiLevelTransactionsAllowed());
}

TEST_F(SettingsFixture, PublishingNameIsTheSettingElseTheDatabaseName)
{
    NamedDatabase db;
    VString name;
    EXPECT_FALSE(db.GetPublishingName(name));
    EXPECT_EQ(name.ToStdString(), "Shop");
    db.SetDatabaseSettings(layer.Get());
    EXPECT_FALSE(db.GetPublishingName(name));   // empty setting
    EXPECT_EQ(name.ToStdString(), "Shop");
    defaults->SetValue(*keys.fPublicationName, VString("Shop online"));
    EXPECT_TRUE(db.GetPublishingName(name));
    EXPECT_EQ(name.ToStdString(), "Shop online");
}

}  // namespace
}  // namespace ovak
