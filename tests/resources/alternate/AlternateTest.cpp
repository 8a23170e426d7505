// The database's store beside a structure base, and its alternate file:
// no file until the first write, then a store of its own that closes with
// the database's store and reopens with its data.
#include <filesystem>

#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/detail/ResAlerts.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

constexpr uint32_t kT = Code("ALT1");
std::vector<std::string> gAlerts;
void RecordAlert(const std::string& inText) { gAlerts.push_back(inText); }

class AlternateTest : public ResTest {
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        VError err = VE_OK;
        fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(Path("db.8zs").c_str()), nullptr, err));
        ASSERT_TRUE(fBase);
    }
    void TearDown() override
    {
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        resdetail::SetAlertProc(nullptr);
        ResTest::TearDown();
    }
    CPseudoResDB8Z* OpenDatabaseStore()
    {
        CPseudoResDB8Z* store = fManager.OpenDB8Z(File("db.8zs").Get(), fBase.Get(), false);
        if (store != nullptr)
            fManager.SetDBResFalse(store);
        return store;
    }
    CPseudoResManager fManager;
    VRefPtr<CDB8ZBase> fBase;
};

TEST_F(AlternateTest, TheAlternateFileIsMadeByTheFirstWriteOnly)
{
    CPseudoResDB8Z* db = OpenDatabaseStore();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(fManager.GetCurFile(), db);
    EXPECT_EQ(db->GetKind(), kResKind_Database);

    CPseudoCustResDb8Z* alt = db->OpenCustFile(kResKind_Database, Code("8ZAP"));
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(db->OpenCustFile(kResKind_Database, Code("8ZAP")), alt);
    EXPECT_EQ(alt->GetKind(), kResKind_Alternate);
    EXPECT_EQ(alt->CacheFileKind(), 0x42415341u);

    // Reads answer that nothing is there, and make no file.
    int16_t err = 0;
    EXPECT_EQ(alt->GetRes(kT, 1, &err), nullptr);
    EXPECT_EQ(err, kPseudoRes_NotFound);
    EXPECT_EQ(alt->RemoveResource(kT, 1), 0);
    EXPECT_EQ(alt->CountRes(), 0);
    EXPECT_EQ(alt->GetIndTyp(1), kResType_Unknown);
    EXPECT_FALSE(alt->FindID(kT, 1));
    EXPECT_EQ(alt->UniqueID32(kT, &err), 1);
    EXPECT_EQ(err, kPseudoRes_NoFreeID);
    EXPECT_FALSE(alt->FileExists());
    EXPECT_FALSE(Exists("db.8ZA"));

    // The alternate store is not on the chain.
    uint32_t stamp = 0;
    ASSERT_EQ(alt->AddResData("alt", 3, kT, 1, nullptr, &stamp, true), 0);
    EXPECT_EQ(stamp, 1u);
    EXPECT_TRUE(Exists("db.8ZA"));
    EXPECT_TRUE(alt->FileExists());
    EXPECT_EQ(HandleText(alt->GetRes(kT, 1, nullptr)), "alt");
    EXPECT_EQ(fManager.GetRes(kT, 1, &err), nullptr);

    ASSERT_EQ(db->AddResData("main", 4, kT, 2, nullptr, nullptr, true), 0);
    EXPECT_EQ(HandleText(fManager.GetRes(kT, 2, nullptr)), "main");
    db->Close(true);   // closes the alternate store with it
    EXPECT_EQ(fManager.CountOpenFiles(), 0u);

    db = OpenDatabaseStore();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(HandleText(db->GetRes(kT, 2, nullptr)), "main");
    alt = db->OpenCustFile(kResKind_Database, Code("8ZAP"));
    ASSERT_NE(alt, nullptr);
    EXPECT_TRUE(alt->FileExists());
    EXPECT_EQ(HandleText(alt->GetRes(kT, 1, nullptr)), "alt");
    EXPECT_EQ(alt->GetDatabaseStamp(), 1u);
    db->Close(true);
}

TEST_F(AlternateTest, ReadOnlyDatabaseNeverCreatesTheFileAndADamagedOneIsReported)
{
    CPseudoResDB8Z* db = OpenDatabaseStore();
    ASSERT_NE(db, nullptr);
    db->Close(true);

    CPseudoResDB8Z* readOnly = fManager.OpenDB8Z(File("db.8zs").Get(), fBase.Get(), true);
    ASSERT_NE(readOnly, nullptr);
    CPseudoCustResDb8Z* alt = readOnly->OpenCustFile(kResKind_Database, 0);
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(alt->AddResData("x", 1, kT, 1, nullptr, nullptr, true), kPseudoRes_Failed);
    EXPECT_FALSE(Exists("db.8ZA"));
    readOnly->Close(true);

    gAlerts.clear();
    resdetail::SetAlertProc(&RecordAlert);
    {
        VFile damaged{VFilePath(VString(Path("db.8ZA").c_str()))};
        ASSERT_EQ(damaged.SetContent("not a base", 10, true), VE_OK);
    }
    db = OpenDatabaseStore();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->OpenCustFile(kResKind_Database, 0), nullptr);
    EXPECT_EQ(gAlerts, (std::vector<std::string>{"Your alternate file is damaged."}));
    db->Close(true);
}

}  // namespace
}  // namespace ovak::restest
