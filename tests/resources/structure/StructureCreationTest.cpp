// A new binary structure made from its definition: the engine base, its
// UUID, the initial pseudo-resources, resources imported from an export,
// and the international settings chosen for it.
#include <fstream>

#include "database/DB8ZBagKeys.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

// The tests create a structure file from an optional definition and an optional resource export,
// then open it again through Reopen to check what reached the disk, both in the base and in its
// resource store. Alerts raised during creation go through a hook to RecordAlert, which appends
// their keys to this list. The list is global because the hook is a plain function with no access
// to the fixture. The last test needs no file: it calls the computation of the international
// settings directly with property bags.
std::vector<std::string> gStructureAlerts;
void RecordAlert(const char* inKey) { gStructureAlerts.push_back(inKey); }

class StructureTest : public ResTest {
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        // The list outlives each test, so a key left by an earlier one would otherwise be counted
        // here.
        gStructureAlerts.clear();
        structdetail::SetAlertProc(&RecordAlert);
    }
    void TearDown() override
    {
        structdetail::SetAlertProc(nullptr);
        ResTest::TearDown();
    }
    void Write(const std::string& inName, const std::string& inText)
    {
        // Binary mode keeps the text byte for byte, with no translation of line ends.
        std::ofstream out(Path(inName), std::ios::binary);
        out << inText;
    }
    // Opens the new structure with its resources store.
    void Reopen(VRefPtr<CDB8ZBase>& outBase, CPseudoResDB8Z*& outStore)
    {
        VError err = VE_OK;
        outBase = AdoptRef(CDB8ZManager::Get()->OpenBase(VString(Path("new.8zs").c_str()), 0, true, err));
        ASSERT_TRUE(outBase);
        outStore = fManager.OpenDB8Z(File("new.8zs").Get(), outBase.Get(), false);
        ASSERT_NE(outStore, nullptr);
    }
    CPseudoResManager fManager;
};

TEST_F(StructureTest, WithoutDefinitionTheBaseHoldsOnlyTheInitialResources)
{
    ASSERT_TRUE(CreateDatabaseStructureFromDefinition(File("new.8zs").Get(), nullptr, nullptr, false));
    VRefPtr<CDB8ZBase> base;
    CPseudoResDB8Z* store = nullptr;
    Reopen(base, store);
    // A failed ASSERT inside Reopen returns from Reopen only, so the test has to check the store
    // itself before using it.
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(base->GetUUID().IsNullUUID());

    char** params = store->GetRes(Code("PR8Z"), 0, nullptr);
    ASSERT_EQ(GetHandleSize(params), 94);
    int32_t first = 0, port = 0;
    // The handle is a pointer to a pointer, so *params is the start of the record; memcpy reads
    // the 32-bit values without relying on their alignment.
    std::memcpy(&first, *params, 4);
    std::memcpy(&port, *params + 60, 4);
    EXPECT_EQ(first, 4444);
    EXPECT_EQ(port, 8080);
    EXPECT_EQ((*params)[87], 1);
    EXPECT_EQ((*params)[86], 0);
    EXPECT_EQ(store->GetResSize(Code("LIBA"), 0), 4);
    EXPECT_EQ(store->GetResSize(Code("OLGV"), 0), 3);
    EXPECT_EQ(store->GetResSize(Code("LiHe"), 0), 1);
    // The list comes back as a bare pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<std::vector<uint32_t>> types(store->GetTypeList());
    ASSERT_TRUE(types);
    // The initial resources and the markers record, nothing else (the
    // deletions log is kept in memory while the store is open).
    EXPECT_EQ(std::set<uint32_t>(types->begin(), types->end()),
              (std::set<uint32_t>{1, Code("PR8Z"), Code("LIBA"), Code("OLGV"), Code("LiHe"), Code("TP8Z")}));
    EXPECT_EQ(store->GetResSize(Code("TP8Z"), 0), 84);   // an empty method list
    store->Close(true);
    base->Close();
    EXPECT_TRUE(gStructureAlerts.empty());
}

TEST_F(StructureTest, TheDefinitionGivesTablesAndUUID)
{
    const std::string uuid = "0123456789ABCDEF0123456789ABCDEF";
    Write("def.xml", "<?xml version=\"1.0\"?><base name=\"B\" uuid=\"" + uuid +
                         "\"><table name=\"People\" uuid=\"11111111111111111111111111111111\">"
                         "<field name=\"Name\" type=\"10\" limiting_length=\"80\" "
                         "uuid=\"22222222222222222222222222222222\"><field_extra enumeration_id=\"12\"/></field>"
                         "</table></base>");
    ASSERT_TRUE(CreateDatabaseStructureFromDefinition(File("new.8zs").Get(), File("def.xml").Get(), nullptr, false));
    VRefPtr<CDB8ZBase> base;
    CPseudoResDB8Z* store = nullptr;
    Reopen(base, store);
    ASSERT_NE(store, nullptr);
    VString hex;
    base->GetUUID().GetString(hex);
    EXPECT_EQ(hex.ToStdString(), uuid);
    VRefPtr<CDB8ZTable> table = AdoptRef(base->RetainTableByName(VString("People")));
    EXPECT_TRUE(table);
    // A definition adds its tables but does not replace the initial resources: the record has the
    // same 94 bytes as without one.
    EXPECT_EQ(store->GetResSize(Code("PR8Z"), 0), 94);
    store->Close(true);
    base->Close();
}

TEST_F(StructureTest, ABrokenDefinitionIsReportedAndResourcesCanComeFromAnExport)
{
    // An export of resources made by another store.
    {
        auto* source = new CPseudoResDB8Z(File("src.8zr").Get(), false, &fManager, nullptr, false);
        ASSERT_TRUE(source->Create(0, 0, true, false));
        ASSERT_EQ(source->AddResData("method", 6, Code("CC8Z"), 3, nullptr, nullptr, true), 0);
        // This writes AllResources.xml into the export folder, the file handed to the creation
        // below.
        ASSERT_TRUE(source->Export(VFolder(VFilePath(VString((Path("export") + "/").c_str())))));
        source->Close(true);
    }
    Write("broken.xml", "<base><table");
    // The definition stops in the middle of a tag, yet creation still succeeds: the failure shows
    // only as one alert, and the resources are imported all the same.
    ASSERT_TRUE(CreateDatabaseStructureFromDefinition(File("new.8zs").Get(), File("broken.xml").Get(),
                                                      File("export/AllResources.xml").Get(), false));
    EXPECT_EQ(gStructureAlerts, (std::vector<std::string>{"XmlStruct_FailedToParseDefinition"}));
    VRefPtr<CDB8ZBase> base;
    CPseudoResDB8Z* store = nullptr;
    Reopen(base, store);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(HandleText(store->GetRes(Code("CC8Z"), 3, nullptr)), "method");
    EXPECT_FALSE(store->FindID(Code("PR8Z"), 0));   // imported, not made
    store->Close(true);
    base->Close();

    // A structure file that exists already is not overwritten.
    EXPECT_FALSE(CreateDatabaseStructureFromDefinition(File("new.8zs").Get(), nullptr, nullptr, false));
}

TEST(StructureIntlSettings, DialectAndOptionsFromTheDefinition)
{
    struct Case {
        const char* fLocale;   // null: no collation_locale
        bool fMiddle, fDead;
        int32_t fDialect;
        uint8_t fOptions;
    };
    // Options start from 1; the middle wildcard flag adds 2, the dead characters flag 32, and
    // Japanese 0x5c. So "ja-JP" with both flags gives 1 + 2 + 32 + 0x5c = 0x7f, and "de-CH" with
    // the first gives 3. The unknown "xx" falls back to the 1036 passed in.
    const Case cases[] = {
        {nullptr, false, false, 1036, 1},  {"ja", false, false, 1041, 1 | 0x5c}, {"ja-JP", true, true, 1041, 0x7f},
        {"de-CH", true, false, 1031, 3},   {"xx", false, true, 1036, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLocale != nullptr ? c.fLocale : "none");
        VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
        // For a null locale the key is left out altogether, which is not the same case as an empty
        // string.
        if (c.fLocale != nullptr)
            (void)bag->SetString(DB8ZBagKeys::collation_locale, VString(c.fLocale));
        (void)bag->SetBool(DB8ZBagKeys::collator_ignores_middle_wildchar, c.fMiddle);
        (void)bag->SetBool(DB8ZBagKeys::consider_only_dead_chars_for_keywords, c.fDead);
        int32_t dialect = 0;
        uint8_t options = 0;
        structdetail::ComputeDatabaseIntlSettings(bag.Get(), 1036, dialect, options);
        EXPECT_EQ(dialect, c.fDialect);
        EXPECT_EQ(options, c.fOptions);
    }
    int32_t dialect = 0;
    uint8_t options = 0;
    // Without a bag the fallback dialect decides: 1041 brings the Japanese options although no
    // locale was named.
    structdetail::ComputeDatabaseIntlSettings(nullptr, 1041, dialect, options);
    EXPECT_EQ(options, 1 | 0x5c);
}

}  // namespace
}  // namespace ovak::restest
