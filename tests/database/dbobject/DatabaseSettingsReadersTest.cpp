// The database object's settings readers over a real settings layer with
// the application's keys (installed with the commands): object syntax by
// the setting or the structure version, the readers that need a
// parameters block, and the publishing name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/V8ZDatabaseSettingKeys.h"
#include "opening/host/detail/V8ZDatabaseSettingsInit.h"
#include "resources/VDBSettingsDelegate.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VValueBag.h"
#include "resources/CPseudoResContainer.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
namespace {

// Compares the answers of a database object with values put into a two-level settings layer, then
// loads such settings from a container and from a project file. The fixture first gets the
// installed keys, then builds `defaults` and `layer`, whose parent is `defaults`, so a test can
// write at either level and read through the database. Two readers also depend on the parameters
// block, which is why some tests set a structure version. ShopDatabase has a fixed name, so the
// fallback of the publishing name is known, and SettingsStore stands for the resource file of a
// binary database.
class ShopDatabase : public V8ZDatabase {
public:
    void GetName(VString& outName, bool inWithoutExtension) const override
    {
        outName = VString(inWithoutExtension ? "Shop" : "Shop.8ZB");
    }
};

// The block is zero but for the structure version, so that version is the one thing a reader can
// learn from it.
std::vector<uint8_t> BlockOfVersion(int32_t inVersion)
{
    std::vector<uint8_t> block(94, 0);
    EXPECT_TRUE(db_SetParamLong(block, kParamOffset_StructureVersion, inVersion));
    return block;
}

struct SettingsFixture : ::testing::Test {
    void SetUp() override
    {
        // The harness is gone when SetUp returns, but the tests go on using the key pointers, so
        // the keys must stay installed after it.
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
    // Without a setting the version decides: 23 gives true, 22 gives false. A setting wins both
    // ways: 25 with 0 is false, 22 with 1 is true. With settings but no parameters block the
    // answer is false even when the setting is 1.
    const Case cases[] = {
        {23, -1, true}, {22, -1, false}, {25, 0, false}, {22, 1, true}, {0, 1, false},
    };
    for (const Case& c : cases) {
        ShopDatabase db;
        VRefPtr<VPreferences> settings = AdoptRef(new VPreferences(defaults.Get()));
        if (c.fSetting >= 0)
            defaults->SetValue(*keys.fAcceptDotSyntax, c.fSetting == 1);   // held by the parent layer
        db.SetDatabaseSettings(settings.Get());
        if (c.fVersion != 0)
            db.SetParamBlock(BlockOfVersion(c.fVersion));
        EXPECT_EQ(db.WithDotSyntax(), c.fExpected) << "version " << c.fVersion << " setting " << c.fSetting;
        // A new parent for the next case; otherwise a value set here would still be found by a
        // later case that expects none.
        defaults = AdoptRef(new VPreferences());
    }
    ShopDatabase bare;   // no settings: object syntax stays on
    EXPECT_TRUE(bare.WithDotSyntax());
}

TEST_F(SettingsFixture, ReadersAnswerTheSettingsOrTheirNeutralValue)
{
    ShopDatabase db;
    EXPECT_FALSE(db.AreMultiLevelTransactionsAllowed());
    EXPECT_FALSE(db.WithJSONDate());
    EXPECT_TRUE(db.WithUnicodeTokens());
    EXPECT_TRUE(db.WithUnicodeLanguageAtNextRelaunch());

    // Three of these values are the opposite of the neutral answers checked above, so a reader
    // that ignored the layer would fail. Nested transactions get their opposite at the end of the
    // test.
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
    // The layer is already attached here: the database must look the value up again and not answer
    // from an earlier reading.
    layer->SetValue(*keys.fAllowNestedTransactions, true);
    EXPECT_TRUE(db.AreMultiLevelTransactionsAllowed());
}

TEST_F(SettingsFixture, PublishingNameIsTheSettingElseTheDatabaseName)
{
    ShopDatabase db;
    VString name;
    // The result tells where the name came from, true for the setting and false for the database;
    // the name is filled in both cases.
    EXPECT_FALSE(db.GetPublishingName(name));
    EXPECT_EQ(name.ToStdString(), "Shop");
    db.SetDatabaseSettings(layer.Get());
    EXPECT_FALSE(db.GetPublishingName(name));   // empty setting
    EXPECT_EQ(name.ToStdString(), "Shop");
    defaults->SetValue(*keys.fPublicationName, VString("Shop online"));
    EXPECT_TRUE(db.GetPublishingName(name));
    EXPECT_EQ(name.ToStdString(), "Shop online");
}

// The settings resource of a binary database, kept in memory.
class SettingsStore : public CPseudoResContainer {
public:
    // There is a single slot: the type and ID are ignored, and a second write replaces the first.
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t, int32_t, const VResourceInfo*, uint32_t*,
                       bool) override
    {
        fBytes.assign(static_cast<const char*>(inData), size_t(inSize));
        return 0;
    }
    // Answers 0 when the blob is filled, kPseudoRes_NotFound when nothing is stored and -1 when
    // the blob cannot take the bytes. outSwap may be null.
    int16_t GetResBlob(uint32_t, int32_t, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        if (fBytes.empty())
            return kPseudoRes_NotFound;
        return ioBlob.SetSize(0) == VE_OK && ioBlob.PutData(fBytes.data(), fBytes.size()) == VE_OK ? 0 : -1;
    }
    std::string fBytes;
};

TEST_F(SettingsFixture, SettingsOfDatabasesOpenedBesideTheHost)
{
    // A binary database reads the settings resource of its first container.
    VValueBag bag;
    {
        VRefPtr<VPreferences> source = AdoptRef(new VPreferences());
        source->SetValue(*keys.fUnicodeMode, false);
        source->SetValue(*keys.fAllowNestedTransactions, true);
        VRefPtr<VValueBag> copy = AdoptRef(source->RetainBagCopy());
        bag = *copy;
    }
    SettingsStore store;
    ASSERT_TRUE(VDBSettingsDelegate::WritePreferences(&store, bag));
    ShopDatabase binary;
    binary.SetFirstResourceContainer(&store);
    EXPECT_TRUE(binary.WithUnicodeLanguage());   // nothing read yet
    ASSERT_TRUE(InitDatabaseSettings(binary, true));
    EXPECT_FALSE(binary.WithUnicodeLanguage());
    EXPECT_TRUE(binary.AreMultiLevelTransactionsAllowed());

    // Bytes that are no settings give the defaults, not a failure.
    store.fBytes = "not a bag";
    ShopDatabase damaged;
    damaged.SetFirstResourceContainer(&store);
    // Cleared so that the check at the end counts just the errors raised by reading the damaged
    // bytes.
    VErrorContext::Current().Clear();
    ASSERT_TRUE(InitDatabaseSettings(damaged, true));
    EXPECT_TRUE(damaged.WithUnicodeLanguage());
    EXPECT_EQ(damaged.AreMultiLevelTransactionsAllowed(), keys.fAllowNestedTransactions->GetDefault());
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());

    // A project reads its structure settings file.
    namespace fs = std::filesystem;
    // The process ID keeps test runs at the same time out of each other's directory.
    const fs::path root = fs::temp_directory_path() / ("ovak_settings_" + std::to_string(::getpid()));
    fs::create_directories(root / "Shop/Project/Sources");
    std::ofstream(root / "Shop/Project/Shop.8ZProject") << "{}";
    {
        VRefPtr<VPreferences> file = AdoptRef(new VPreferences());
        file->SetValue(*keys.fUnicodeMode, false);
        ASSERT_EQ(file->SaveToFile(VFilePath(VString((root / "Shop/Project/Sources/settings.8ZSettings").string().c_str()))),
                  VE_OK);
    }
    ShopDatabase project;
    VFile projectFile(VFilePath(VString((root / "Shop/Project/Shop.8ZProject").string().c_str())));
    // This must precede InitDatabaseSettings: the project file is the one path the database is
    // given, and its settings lie in Sources beside it.
    ASSERT_TRUE(project._Init_Project(&projectFile));
    ASSERT_TRUE(InitDatabaseSettings(project, true));
    EXPECT_FALSE(project.WithUnicodeLanguage());
    ASSERT_TRUE(project._Init_UserPrefs());
    EXPECT_NE(project.GetUserPreferences(), nullptr);
    std::error_code ec;
    // With the error code a failed removal does not throw.
    fs::remove_all(root, ec);
}

}  // namespace
}  // namespace ovak
