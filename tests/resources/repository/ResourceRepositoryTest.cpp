// The method repository of a binary database over a real table store:
// method code, database methods, editor preferences tied to the code's
// stamp, window positions, and the compiled-code stamps.
#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase.h"
#include "methods/V8ZRepository_resource.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

// Each test runs the repository on a base created afresh, with a table store opened on that base
// and handed to the database as its first resource container. A test acts through the repository
// and then looks into the store by record type and ID, so a result is checked both as answered and
// as stored. Some tests work the other way round: they plant a record or a property first and see
// how the repository answers it. A second repository on the same database shows what is read back
// from the store and what a repository holds for itself.
class TestDatabase : public V8ZDatabase {
public:
    CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    VRefPtr<CDB8ZBase> fBase;
};

class RepositoryTest : public ResTest {
protected:
    // The order follows the dependencies: the store is opened on the base, the database is given
    // the store, and the repository is created last from a database that already has both.
    void SetUp() override
    {
        ResTest::SetUp();
        VError err = VE_OK;
        fDatabase = AdoptRef(new TestDatabase);
        fDatabase->fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(Path("db.8zs").c_str()), nullptr, err));
        ASSERT_TRUE(fDatabase->fBase);
        fStore = fManager.OpenDB8Z(File("db.8zs").Get(), fDatabase->fBase.Get(), false);
        ASSERT_NE(fStore, nullptr);
        fDatabase->SetFirstResourceContainer(fStore);
        fRepository = AdoptRef(V8ZRepository_resource::Create(fDatabase.Get(), false));
    }
    void TearDown() override
    {
        // Taken down in reverse: the repository goes while its store is still open, the store
        // closes before the base under it, and the database then drops its pointer to the closed
        // store.
        fRepository = nullptr;
        // TearDown runs even after a failed ASSERT in SetUp, so the store may be null here.
        if (fStore != nullptr)
            fStore->Close(true);
        fDatabase->SetFirstResourceContainer(nullptr);
        fDatabase->fBase->Close();
        fDatabase = nullptr;
        ResTest::TearDown();
    }
    CPseudoResManager fManager;
    VRefPtr<TestDatabase> fDatabase;
    CPseudoResDB8Z* fStore = nullptr;
    VRefPtr<V8ZRepository_resource> fRepository;
};

constexpr uint32_t kCode = Code("CC8Z");

TEST_F(RepositoryTest, MethodCodeIsKeptAsResources)
{
    int32_t id = 0;
    ASSERT_EQ(fRepository->CreateProjectMethod(id), 0);
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(fStore->FindID(kCode, 1));
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int16_t err = -1;
    VRefPtr<V8ZTokens> tokens = AdoptRef(fRepository->RetainTokensByID(id, &err));
    EXPECT_TRUE(tokens);
    EXPECT_EQ(err, 0);
    VTime when;
    EXPECT_EQ(fRepository->GetLastModifiedDate(id, when), 0);
    EXPECT_EQ(fRepository->GetLastModifiedDate(0, when), kPseudoRes_NotFound);
    // ID 0 gives null with error 0, whereas a deleted method or damaged code gives null with an
    // error set.
    EXPECT_EQ(fRepository->RetainTokensByID(0, &err), nullptr);
    EXPECT_EQ(err, 0);

    // A second record is planted under the method's ID to show that DeleteMethod removes it along
    // with the code.
    ASSERT_EQ(fStore->AddResData("x", 1, Code("CCHE"), id, nullptr, nullptr, true), 0);
    EXPECT_EQ(fRepository->DeleteMethod(id), 0);
    EXPECT_FALSE(fStore->FindID(kCode, id));
    EXPECT_FALSE(fStore->FindID(Code("CCHE"), id));
    EXPECT_EQ(fRepository->DeleteMethod(id), 0);   // already gone: no error
    EXPECT_EQ(fRepository->RetainTokensByID(id, &err), nullptr);
    EXPECT_NE(err, 0);

    // Damaged code is refused.
    ASSERT_EQ(fStore->AddResData("garbage", 7, kCode, 9, nullptr, nullptr, true), 0);
    EXPECT_EQ(fRepository->RetainTokensByID(9, &err), nullptr);
    EXPECT_NE(err, 0);
}

TEST_F(RepositoryTest, DatabaseMethodsTable)
{
    EXPECT_FALSE(fRepository->IsDatabaseMethodDefined(0));
    EXPECT_FALSE(fRepository->IsDatabaseMethodDefined(19));
    int32_t id = 0;
    ASSERT_EQ(fRepository->CreateDatabaseMethod(3, nullptr, id), 0);
    EXPECT_NE(id, 0);
    EXPECT_TRUE(fRepository->IsDatabaseMethodDefined(3));
    EXPECT_EQ(fRepository->GetDatabaseMethodIndex(id), 3);
    int32_t again = 0;
    // Creating an index that is already defined hands back the existing ID instead of making a
    // second method.
    ASSERT_EQ(fRepository->CreateDatabaseMethod(3, nullptr, again), 0);
    EXPECT_EQ(again, id);
    // The table takes 4 bytes for each index up to the highest one defined, so index 3 alone gives
    // 3 * 4 = 12, with room for the undefined 1 and 2.
    EXPECT_EQ(fStore->GetResSize(Code("DBPR"), 0), 12);   // indexes 1 to 3
    EXPECT_FALSE(fRepository->RepairDatabaseMethodID(19, 5));
    EXPECT_FALSE(fRepository->IsDatabaseMethodDefined(19));

    // A new repository reads the table back.
    VRefPtr<V8ZRepository_resource> other = AdoptRef(V8ZRepository_resource::Create(fDatabase.Get(), false));
    EXPECT_EQ(other->GetDatabaseMethodID(3), id);
    ASSERT_EQ(other->DeleteMethod(id), 0);
    EXPECT_FALSE(other->IsDatabaseMethodDefined(3));
    // The deletion went through the other repository, so this one reads its list again before it
    // is asked.
    ASSERT_TRUE(fRepository->ReloadDatabaseMethodList());
    EXPECT_FALSE(fRepository->IsDatabaseMethodDefined(3));
}

TEST_F(RepositoryTest, EditorPreferencesHoldWhileTheCodeIsUnchanged)
{
    int32_t id = 0;
    ASSERT_EQ(fRepository->CreateProjectMethod(id), 0);
    VRefPtr<VJSONObject> prefs = AdoptRef(new VJSONObject);
    VRefPtr<VJSONArray> folding = AdoptRef(new VJSONArray);
    ASSERT_TRUE(folding->Push(VJSONValue(2.0)));
    ASSERT_TRUE(folding->Push(VJSONValue(5.0)));
    ASSERT_TRUE(folding->Push(VJSONValue(-4.0)));   // ignored
    ASSERT_TRUE(prefs->SetProperty(VString("folding"), VJSONValue(folding.Get())));
    // A value of the wrong kind is passed over: it adds nothing to the record, whose size below is
    // accounted for by the folding lines alone.
    ASSERT_TRUE(prefs->SetProperty(VString("bookmarks"), VJSONValue(VString("not an array"))));
    ASSERT_TRUE(prefs->SetProperty(VString("startSelection"), VJSONValue(7.0)));
    fRepository->SetMethodPreferences(id, VJSONValue(prefs.Get()));

    VBlobWithPtr blob;
    ASSERT_EQ(fStore->GetResBlob(Code("CCPF"), id, false, blob, nullptr), 0);
    ASSERT_EQ(blob.GetSize(), 24u + 6u);
    auto* bytes = static_cast<const uint8_t*>(blob.GetDataPtr());
    EXPECT_EQ(std::vector<uint8_t>(bytes + 24, bytes + 30), (std::vector<uint8_t>{0, 0, 1, 0, 0, 1}));

    VJSONValue read;
    ASSERT_TRUE(fRepository->GetMethodPreferences(id, read));
    ASSERT_TRUE(read.IsObject());
    EXPECT_EQ(read.GetObject()->GetProperty(VString("startSelection")).GetNumber(), 7.0);
    const VJSONArray* readFolding = read.GetObject()->GetProperty(VString("folding")).GetArray();
    ASSERT_NE(readFolding, nullptr);
    ASSERT_EQ(readFolding->GetCount(), 2u);
    EXPECT_EQ(readFolding->GetAt(1).GetNumber(), 5.0);

    // Saving the method changes its stamp: the preferences no longer hold.
    ASSERT_EQ(fRepository->SaveMethod(id, nullptr), 0);
    EXPECT_FALSE(fRepository->GetMethodPreferences(id, read));
    EXPECT_FALSE(fRepository->GetMethodPreferences(404, read));
}

TEST_F(RepositoryTest, WindowPositionsOfExactlyEightBytes)
{
    V8ZMethodWindowRect rect;
    rect.fLeft = 10;
    rect.fTop = 20;
    rect.fWidth = 300;
    rect.fHeight = 200;
    fRepository->SetMethodWindowPosition(4, rect);
    EXPECT_EQ(fStore->GetResSize(0x6C000001, 4), 8);   // user 0 counts as 1
    V8ZMethodWindowRect read;
    ASSERT_TRUE(fRepository->GetMethodWindowPosition(4, read));
    EXPECT_EQ(read.fLeft, 10);
    EXPECT_EQ(read.fTop, 20);
    EXPECT_EQ(read.fWidth, 300);
    EXPECT_EQ(read.fHeight, 200);
    ASSERT_EQ(fStore->AddResData("0123456789", 10, 0x6C000001, 5, nullptr, nullptr, true), 0);
    EXPECT_FALSE(fRepository->GetMethodWindowPosition(5, read));
    // The rectangle still held the width 300 from the read before; a record of 10 bytes is refused
    // and the width is cleared rather than left stale.
    EXPECT_EQ(read.fWidth, 0);
}

TEST_F(RepositoryTest, CompiledCodeStamps)
{
    // The stamp is planted at the highest 32-bit value, so the next step would wrap to 0; the
    // repository is expected to pass over 0 and give 1.
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    (void)bag->SetLong(DB8ZBagKeys::source_code_stamp, int32_t(0xFFFFFFFF));
    ASSERT_EQ(fDatabase->fBase->SetExtraProperties(bag.Get()), VE_OK);
    fRepository->InvalidateCompiledCode();
    EXPECT_EQ(fRepository->GetSourceCodeStamp(), 1u);
    EXPECT_FALSE(fRepository->ContainsValidCompiledCode(0));
    fRepository->WriteCompiledInfo(1, true, false);
    EXPECT_TRUE(fRepository->ContainsValidCompiledCode(0));
    EXPECT_FALSE(fRepository->ContainsValidCompiledCode(1));
    EXPECT_FALSE(fRepository->ContainsValidCompiledCode(2));
    EXPECT_EQ(fStore->GetResSize(Code("8Z8Z"), 3), 4);
    // Invalidating again makes the information written just before stop counting as valid.
    fRepository->InvalidateCompiledCode();
    EXPECT_FALSE(fRepository->ContainsValidCompiledCode(0));
}

}  // namespace
}  // namespace ovak::restest
