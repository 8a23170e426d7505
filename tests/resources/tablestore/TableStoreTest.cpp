// The engine table store over a real engine base in a temporary folder:
// resource operations with stamps, handles and notifications; the database
// stamp, deletions log and markers across close and reopen; free IDs;
// byte order; duplicate repair.
#include "database/DB8ZBagKeys.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/VSwapResource.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

constexpr uint32_t kStoreType = Code("TEST");
constexpr uint32_t kU = Code("UUUU");

class TableStoreTest : public ResTest {
protected:
    // A store over its own base at "res.8zr" (created when asked).
    CPseudoResDB8Z* Open(bool inCreate, bool inReadOnly = false)
    {
        // The pointer is raw: a caller that gets one ends its use with Close, while a store that
        // fails to open is deleted here and comes back as null.
        auto* store = new CPseudoResDB8Z(File("res.8zr").Get(), inReadOnly, &fManager, nullptr, false);
        // Create reports success as true and Init as 0, so both results are brought to one bool.
        // The third argument of Create asks for the unique key index.
        bool ok = inCreate ? store->Create(0, 0, true, false) : store->Init(true, true, false) == 0;
        if (!ok) {
            delete store;
            return nullptr;
        }
        return store;
    }
    // Raw access to the table of a closed store, for fixtures.
    struct Raw {
        VRefPtr<CDB8ZBase> fBase;
        VRefPtr<CDB8ZTable> fTable;
        VRefPtr<CDB8ZBaseContext> fContext;
        ~Raw()
        {
            // The context and the table are let go before the base they came from is closed.
            fContext = nullptr;
            fTable = nullptr;
            if (fBase)
                fBase->Close();
        }
    };
    void OpenRaw(Raw& outRaw)
    {
        VError err = VE_OK;
        VString path(Path("res.8zr").c_str());
        outRaw.fBase = AdoptRef(CDB8ZManager::Get()->OpenBase(path, 0, true, err));
        ASSERT_TRUE(outRaw.fBase);
        ASSERT_EQ(outRaw.fBase->OpenDataFile(CPseudoResDB8Z::DataPathOf(path), true), VE_OK);
        outRaw.fTable = AdoptRef(outRaw.fBase->RetainTableByName(VString("Resources")));
        ASSERT_TRUE(outRaw.fTable);
        outRaw.fContext = AdoptRef(outRaw.fBase->NewContext());
    }
    CPseudoResManager fManager;
};

// A listener is a plain function without a context argument, so what it hears goes into a global.
// The test empties it first because it outlives the fixture. Each entry reads "ID:kind".
std::vector<std::string> gStoreSeen;
void ListenToStore(uint32_t, int32_t inID, int16_t inKind)
{
    gStoreSeen.push_back(std::to_string(inID) + ":" + std::to_string(inKind));
}

TEST_F(TableStoreTest, AddReadRewriteRenameRemoveWithStampsAndNotifications)
{
    gStoreSeen.clear();
    LiveProcesses() = {3};
    resdetail::AddListenerForProcess(kStoreType, &ListenToStore, 3);
    // Taken before the store exists, so that the comparison at the end covers the handles made in
    // between.
    const int64_t liveHandles = MacHandle_GetLiveCount();
    CPseudoResDB8Z* store = Open(true);
    ASSERT_NE(store, nullptr);

    uint32_t stamp = 0;
    VResourceInfo info(VString("first"), VTime::Now());
    ASSERT_EQ(store->AddResData("abc", 3, kStoreType, 10, &info, &stamp, true), 0);
    EXPECT_EQ(stamp, 1u);
    ASSERT_EQ(store->AddResData("xyz", 3, kStoreType, 11, nullptr, &stamp, true), 0);
    EXPECT_EQ(stamp, 2u);

    int16_t err = -99;
    char** h = store->GetRes(kStoreType, 10, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(HandleText(h), "abc");
    EXPECT_EQ(store->GetRes(kStoreType, 10, nullptr), h);   // served from memory
    EXPECT_EQ(store->GetResSize(kStoreType, 10), 3);
    VString name;
    ASSERT_EQ(store->GetResName(kStoreType, 10, name), 0);
    EXPECT_EQ(name.ToStdString(), "first");
    EXPECT_EQ(store->GetResID(kStoreType, VString("first")), 10);
    // A database's chain finds a block by its name through the store.
    IDBResourceStore* chain = store;
    EXPECT_EQ(chain->FindNamedID(kStoreType, VString("first")), 10);
    EXPECT_EQ(chain->FindNamedID(kStoreType, VString("none")), 0);
    EXPECT_TRUE(store->FindID(kStoreType, 11));
    EXPECT_FALSE(store->FindID(kStoreType, 12));

    // Rewriting the data changes the bytes of the handle already handed out.
    ASSERT_EQ(store->WriteResourceData(kStoreType, 10, "abcdef", 6, &stamp), 0);
    EXPECT_EQ(stamp, 3u);
    // h itself is unchanged and HandleText reads through it again, so the longer data shows: six
    // bytes in place of three.
    EXPECT_EQ(HandleText(h), "abcdef");
    uint32_t recordStamp = 0;
    ASSERT_EQ(store->GetResStamp(kStoreType, 10, recordStamp), 0);
    EXPECT_EQ(recordStamp, 3u);

    // A handle marked purgeable is freed instead and reloaded next time.
    ASSERT_TRUE(store->HPurgeRes(h));
    ASSERT_EQ(store->WriteResourceData(kStoreType, 10, "gh", 2, &stamp), 0);
    EXPECT_EQ(store->GetResConnect(kStoreType, 10), nullptr);
    char** reloaded = store->GetRes(kStoreType, 10, &err);
    EXPECT_EQ(HandleText(reloaded), "gh");

    // Writing a handle back.
    ASSERT_EQ(sethsize(reloaded, 4), 0);
    std::memcpy(*reloaded, "wxyz", 4);
    // Only the handle is passed: the store knows which resource it gave the handle out for, so
    // this rewrites resource 10.
    ASSERT_EQ(store->WriteResource(reloaded), 0);
    VBlobWithPtr blob;
    ASSERT_EQ(store->GetResBlob(kStoreType, 10, false, blob, nullptr), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(blob.GetDataPtr()), blob.GetSize()), "wxyz");

    ASSERT_EQ(store->SetResName(kStoreType, 11, VString("second")), 0);
    ASSERT_EQ(store->RemoveResource(kStoreType, 11), 0);
    EXPECT_FALSE(store->FindID(kStoreType, 11));
    EXPECT_EQ(store->GetRes(kStoreType, 11, &err), nullptr);
    EXPECT_EQ(err, kPseudoRes_NotFound);
    ASSERT_EQ(store->RemoveResources(kStoreType), 0);
    EXPECT_EQ(store->CountRes(kStoreType), 0);
    // Eight successful changes took one stamp each: two additions, two WriteResourceData, one
    // WriteResource, one rename, one removal, and one for RemoveResources although it acts on a
    // whole type. The reads in between used none.
    EXPECT_EQ(store->GetDatabaseStamp(), 8u);

    resdetail::CheckResMessagesOfProcess(3);
    // Matched with the calls above, kind 3 is an addition, 1 new data, 2 a new name and 4 a
    // removal. Removing a whole type sends a single 5 with ID 0. The three "10:1" are the two data
    // writes and the handle written back.
    EXPECT_EQ(gStoreSeen, (std::vector<std::string>{"10:3", "11:3", "10:1", "10:1", "10:1", "11:2", "11:4", "0:5"}));
    DelListener(kStoreType, &ListenToStore);

    // Handles handed out, then kept by the store, go with it; a detached
    // one becomes the caller's.
    ASSERT_EQ(store->AddResData("keep", 4, kStoreType, 20, nullptr, nullptr, true), 0);
    ASSERT_NE(store->GetRes(kStoreType, 20, nullptr), nullptr);
    ASSERT_EQ(store->AddResData("mine", 4, kStoreType, 21, nullptr, nullptr, true), 0);
    char** detached = store->GetRes(kStoreType, 21, nullptr);
    ASSERT_TRUE(store->DetachRes(detached));
    EXPECT_FALSE(store->FindRes(detached));
    EXPECT_NE(store->GetRes(kStoreType, 21, nullptr), detached);   // a new copy
    store->Close(true);
    EXPECT_EQ(HandleText(detached), "mine");
    effhandle(detached);
    // The test frees only the detached handle, so the count returns to its starting value only if
    // Close released the others, among them the second copy of resource 21.
    EXPECT_EQ(MacHandle_GetLiveCount(), liveHandles);
}

TEST_F(TableStoreTest, RefusalsAndErrors)
{
    CPseudoResDB8Z* store = Open(true);
    ASSERT_NE(store, nullptr);
    uint32_t stamp = 5;
    // Callers cannot add under type 0; the store keeps its deletions log there, as record (0, 0).
    EXPECT_EQ(store->AddResData("a", 1, 0, 1, nullptr, &stamp, true), kPseudoRes_Failed);   // type 0
    EXPECT_EQ(store->AddResHandle(nullptr, kStoreType, 1, nullptr, true), kPseudoRes_Failed);
    uint32_t before = store->GetDatabaseStamp();
    EXPECT_EQ(store->RemoveResource(kStoreType, 404), kPseudoRes_NotFound);
    // A removal that finds nothing uses no stamp and leaves no log entry, unlike RemoveResources
    // on an empty type.
    EXPECT_EQ(store->GetDatabaseStamp(), before);
    EXPECT_TRUE(store->GetDeletions().empty());
    EXPECT_EQ(store->WriteResourceData(kStoreType, 404, "a", 1, &stamp), kPseudoRes_NotFound);
    EXPECT_EQ(store->SetResName(kStoreType, 404, VString("n")), kPseudoRes_NotFound);
    // Starts with text so that the check shows the failed lookup emptying it.
    VString name("kept");
    EXPECT_EQ(store->GetResName(kStoreType, 404, name), kPseudoRes_NotFound);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(store->GetIndTyp(0), kResType_Unknown);
    EXPECT_EQ(store->GetIndTyp(50), kResType_Unknown);
    // The store never gave this handle out, so it has no type or ID to write it to, and the handle
    // stays the test's to free.
    char** foreign = MakeHandle("?");
    EXPECT_EQ(store->WriteResource(foreign), kPseudoRes_NotFound);
    effhandle(foreign);
    store->Close(true);

    // A read-only store changes nothing and uses no stamp.
    CPseudoResDB8Z* readOnly = Open(false, true);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(readOnly->AddResData("a", 1, kStoreType, 1, nullptr, &stamp, true), kPseudoRes_ReadOnly);
    // The refused call sets the caller's stamp to 0, which cannot be mistaken for a real one,
    // since the first change gets 1.
    EXPECT_EQ(stamp, 0u);
    EXPECT_EQ(readOnly->RemoveResource(kStoreType, 1), kPseudoRes_ReadOnly);
    EXPECT_FALSE(readOnly->RemoveAll());
    readOnly->Close(true);
}

TEST_F(TableStoreTest, StampLogAndMarkersSurviveCloseAndReopen)
{
    CPseudoResDB8Z* store = Open(true);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->AddResData("a", 1, kStoreType, 1, nullptr, nullptr, true), 0);
    ASSERT_EQ(store->AddResData("b", 1, kStoreType, 2, nullptr, nullptr, true), 0);
    ASSERT_EQ(store->RemoveResource(kStoreType, 1), 0);
    EXPECT_EQ(store->GetDatabaseStamp(), 3u);
    store->Close(true);

    store = Open(false);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->StampWasRecomputed());
    EXPECT_EQ(store->GetDatabaseStamp(), 3u);
    ASSERT_EQ(store->GetDeletions().size(), 1u);
    EXPECT_EQ(store->GetDeletions()[0].fType, kStoreType);
    EXPECT_EQ(store->GetDeletions()[0].fID, 1);
    EXPECT_EQ(store->GetDeletions()[0].fStamp, 3u);
    // While open, the base holds neither the saved stamp nor the log record.
    VRefPtr<VValueBag> bag = AdoptRef(store->GetDB8ZBase()->RetainExtraProperties());
    int32_t saved = 0;
    // With the saved stamp taken out on opening, a session that ends without Close(true) leaves
    // none behind, and the next opening rebuilds it instead of believing an old one. A base with
    // no property bag passes this check too.
    EXPECT_FALSE(bag && bag->GetLong(DB8ZBagKeys::resman_stamp, saved));
    EXPECT_FALSE(store->FindID(0, 0));
    EXPECT_TRUE(store->FindID(1, 1));
    EXPECT_EQ(store->GetMarkers().size(), 1u);   // this opening (Create made none)
    store->Close(true);

    // Markers stay bounded: the 21st opening drops the oldest.
    for (int i = 0; i < 20; ++i) {
        store = Open(false);
        ASSERT_NE(store, nullptr);
        store->Close(true);
    }
    store = Open(false);
    ASSERT_NE(store, nullptr);
    // Init has run 22 times by now: once above, 20 times in the loop and once here. The count
    // stands at the limit, not at 22.
    EXPECT_EQ(store->GetMarkers().size(), kResMaxMarkers);
    store->Close(true);
}

TEST_F(TableStoreTest, MissingSavedStampIsRebuiltAndTheLogOfThatOpeningDropped)
{
    CPseudoResDB8Z* store = Open(true);
    ASSERT_NE(store, nullptr);
    for (int32_t id = 1; id <= 4; ++id)
        ASSERT_EQ(store->AddResData("z", 1, kStoreType, id, nullptr, nullptr, true), 0);
    ASSERT_EQ(store->RemoveResource(kStoreType, 4), 0);
    store->Close(false);   // as a crash would: no stamp, no log written

    store = Open(false);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->StampWasRecomputed());
    // The additions took stamps 1 to 4 and the removal 5. Resource 4 went along with its stamp,
    // and the 5 is on no record, so 3 is the highest left to rebuild from.
    EXPECT_EQ(store->GetDatabaseStamp(), 3u);   // the greatest stamp of the records
    EXPECT_TRUE(store->GetDeletions().empty());
    // The horizon is the stamp up to which deletions may be missing from the log. With the whole
    // log dropped, it equals the database stamp.
    EXPECT_EQ(store->GetDeletionsHorizon(), 3u);
    store->Close(true);
}

TEST_F(TableStoreTest, MalformedLogRecordGivesAnEmptyLog)
{
    CPseudoResDB8Z* store = Open(true);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->AddResData("a", 1, kStoreType, 1, nullptr, nullptr, true), 0);
    ASSERT_EQ(store->RemoveResource(kStoreType, 1), 0);
    store->Close(true);
    {
        // The block ends the raw access before the store is opened again. Locals go in reverse
        // order, so the selection and the records are released before raw closes the base.
        Raw raw;
        OpenRaw(raw);
        VError err = VE_OK;
        VRefPtr<CDB8ZSelection> all = AdoptRef(raw.fTable->AllRecords(raw.fContext.Get(), err));
        bool patched = false;
        for (int32_t rid : all->GetIDs()) {
            VRefPtr<CDB8ZRecord> r = AdoptRef(raw.fTable->LoadRecord(rid, DB8Z_Lock, raw.fContext.Get(), err));
            if (r && r->GetFieldValue(kResField_Type)->GetLong() == 0) {
                ASSERT_EQ(r->SetFieldValue(kResField_Data, VBlobWithPtr("0123456789abc", 13)), VE_OK);
                ASSERT_EQ(r->Save(), VE_OK);
                patched = true;
            }
        }
        // Without a patched record the checks below would say nothing about a malformed log.
        ASSERT_TRUE(patched);
    }
    store = Open(false);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->GetDeletions().empty());
    // With no readable log, nothing is known about deletions up to the present stamp, so the
    // horizon moves up to it.
    EXPECT_EQ(store->GetDeletionsHorizon(), store->GetDatabaseStamp());
    store->Close(true);
}

TEST_F(TableStoreTest, TheLogKeepsTheLastTwoThousandDeletions)
{
    CPseudoResDB8Z* store = Open(true);
    ASSERT_NE(store, nullptr);
    // Removing every resource of a type logs one entry even when none is there.
    for (size_t i = 0; i < kResMaxDeletions + 1; ++i)
        ASSERT_EQ(store->RemoveResources(kU), 0);
    // Each call takes a stamp, so they run from 1 to kResMaxDeletions + 1. The last call pushes
    // out the entry with stamp 1, and the log then begins at 2.
    EXPECT_EQ(store->GetDeletions().size(), kResMaxDeletions);
    EXPECT_EQ(store->GetDeletionsHorizon(), 1u);   // the stamp of the dropped entry
    EXPECT_EQ(store->GetDeletions().front().fStamp, 2u);
    EXPECT_EQ(store->GetDeletions().front().fType, 0u);
    // An entry for a whole type has type 0 and carries the type code in its ID field; an entry for
    // a single resource holds the real type and ID.
    EXPECT_EQ(store->GetDeletions().front().fID, int32_t(kU));
    store->Close(true);
}

TEST_F(TableStoreTest, FreeIdentifiers)
{
    struct Case {
        std::vector<int32_t> fIDs;
        // The answer of UniqueID, which reserves nothing: with no resources it gives 1, and
        // UniqueID32 then gives 1 as well.
        int16_t fUnique;
        // The first and second answers of UniqueID32. A call reserves its number although no
        // resource is added, so the empty case goes 1, then 2, and {2, 3} goes 1, then 4.
        int32_t fUnique32;
        int32_t fSecond32;
    };
    const Case cases[] = {
        {{}, 1, 1, 2},
        {{1, 2, 4}, 3, 3, 5},     // 3 is reserved by the first call: the second moves past the 4
        {{-3, 0, 1, 2}, 5, 3, 4},  // count + 1 when the positive IDs leave no gap
        {{2, 3}, 1, 1, 4},
    };
    CPseudoResDB8Z* store = Open(true);
    ASSERT_NE(store, nullptr);
    // Adding 1 to the code changes its last character, "ID00" to "ID01" and so on. Each case thus
    // has a type of its own and meets no reservation from the case before.
    uint32_t type = Code("ID00");
    for (const Case& c : cases) {
        SCOPED_TRACE(type);
        for (int32_t id : c.fIDs)
            ASSERT_EQ(store->AddResData("x", 1, type, id, nullptr, nullptr, true), 0);
        int16_t err = -1;
        EXPECT_EQ(store->UniqueID(type, &err), c.fUnique);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(store->UniqueID32(type, &err), c.fUnique32);
        EXPECT_EQ(store->UniqueID32(type, &err), c.fSecond32);
        ++type;
    }
    // Two types together, without reservation.
    ASSERT_EQ(store->AddResData("x", 1, Code("TWOA"), 1, nullptr, nullptr, true), 0);
    ASSERT_EQ(store->AddResData("x", 1, Code("TWOB"), 2, nullptr, nullptr, true), 0);
    int16_t err = -1;
    // 1 is taken in the first type and 2 in the second, so 3 is the lowest positive number free in
    // both.
    EXPECT_EQ(store->UniqueID32_TwoTypes(Code("TWOA"), Code("TWOB"), &err), 3);
    EXPECT_EQ(store->UniqueID32_TwoTypes(Code("TWOA"), Code("TWOB"), &err), 3);
    store->Close(true);
}

// A conversion that reverses the whole block, to see where it is applied.
int32_t ReverseAll(bool, uint32_t, int32_t inSize, void* ioData)
{
    auto* p = static_cast<char*>(ioData);
    // Reversal shows how often it was applied: "1234" becomes "4321" after one pass and is back to
    // "1234" after two.
    std::reverse(p, p + inSize);
    return 1;
}

// Keeps a copy of the bytes handed to it, so that they can be compared once ApplyToRes has
// returned.
struct Collect : IPseudoResFunctor {
    void Do(CPseudoResContainer*, uint32_t, int32_t, const VBlob& inData) override
    {
        fBytes.assign(inData.GetSize(), '\0');
        (void)inData.GetData(fBytes.data(), fBytes.size());
    }
    std::string fBytes;
};

TEST_F(TableStoreTest, BigEndianDataIsConvertedWhenLoadedOnly)
{
    CPseudoResDB8Z* store = Open(true);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->AddResData("1234", 4, kStoreType, 1, nullptr, nullptr, true), 0);
    store->Close(true);
    {
        Raw raw;
        OpenRaw(raw);
        VError err = VE_OK;
        VRefPtr<CDB8ZSelection> all = AdoptRef(raw.fTable->AllRecords(raw.fContext.Get(), err));
        for (int32_t rid : all->GetIDs()) {
            VRefPtr<CDB8ZRecord> r = AdoptRef(raw.fTable->LoadRecord(rid, DB8Z_Lock, raw.fContext.Get(), err));
            // Only the byte order flag of the test's own resource changes; its bytes stay "1234"
            // and the bookkeeping records are left alone.
            if (r && uint32_t(r->GetFieldValue(kResField_Type)->GetLong()) == kStoreType) {
                ASSERT_EQ(r->SetFieldValue(kResField_LittleEndian, VBoolean(false)), VE_OK);
                ASSERT_EQ(r->Save(), VE_OK);
            }
        }
    }
    store = Open(false);
    ASSERT_NE(store, nullptr);
    // Set before the first GetRes, since the conversion happens as a resource is loaded.
    store->SetSwapProc(&ReverseAll);
    VBlobWithPtr blob;
    bool needsSwap = false;
    ASSERT_EQ(store->GetResBlob(kStoreType, 1, false, blob, &needsSwap), 0);
    // GetResBlob gives the stored bytes as they are and only reports that they need converting,
    // which leaves that step to its caller.
    EXPECT_TRUE(needsSwap);
    EXPECT_EQ(std::string(static_cast<const char*>(blob.GetDataPtr()), blob.GetSize()), "1234");
    Collect functor;
    ASSERT_EQ(store->ApplyToRes(kStoreType, 1, functor), 0);
    EXPECT_EQ(functor.fBytes, "4321");
    // Still a single reversal after ApplyToRes has run, so that call did not convert the stored
    // data itself.
    EXPECT_EQ(HandleText(store->GetRes(kStoreType, 1, nullptr)), "4321");
    store->Close(true);
}

TEST_F(TableStoreTest, ListsCountsAndCloneBetweenStores)
{
    CPseudoResDB8Z* store = Open(true);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->AddResData("a", 1, kStoreType, 2, nullptr, nullptr, true), 0);
    ASSERT_EQ(store->AddResData("b", 1, kStoreType, 1, nullptr, nullptr, true), 0);
    VResourceInfo named(VString("Named"), VTime::Now());
    ASSERT_EQ(store->AddResData("cc", 2, kU, 7, &named, nullptr, true), 0);

    // The caller owns the returned list. Its order is not part of the check, so it is compared as
    // a set.
    std::unique_ptr<std::vector<int32_t>> ids(store->GetResIDList(kStoreType));
    ASSERT_TRUE(ids);
    EXPECT_EQ(std::set<int32_t>(ids->begin(), ids->end()), (std::set<int32_t>{1, 2}));
    std::unique_ptr<std::vector<uint32_t>> types(store->GetTypeList());
    ASSERT_TRUE(types);
    EXPECT_EQ(std::set<uint32_t>(types->begin(), types->end()), (std::set<uint32_t>{kStoreType, kU}));
    EXPECT_EQ(store->CompteTypes(), 2);
    EXPECT_EQ(store->CountRes(), 3);
    char** names = store->GetResNameList(kU);
    ASSERT_NE(names, nullptr);
    // One resource gives one entry of 32 bytes: a length byte, then the characters, here 5 and
    // "Named". The handle is the caller's to free.
    ASSERT_EQ(GetHandleSize(names), 32);
    EXPECT_EQ(std::string(*names + 1, size_t(uint8_t((*names)[0]))), "Named");
    effhandle(names);
    std::vector<int32_t> newer;
    ASSERT_EQ(store->GetResIDListGreaterStamp(kStoreType, 1, newer), 0);
    // ID 2 was added first with stamp 1, and ID 1 second with stamp 2. The comparison is strict,
    // so only ID 1 counts as newer than 1.
    EXPECT_EQ(newer, (std::vector<int32_t>{1}));

    auto* copy = new CPseudoResDB8Z(File("copy.8zr").Get(), false, &fManager, nullptr, false);
    ASSERT_TRUE(copy->Create(0, 0, true, false));
    ASSERT_TRUE(copy->Clone(store, nullptr));
    EXPECT_EQ(HandleText(copy->GetRes(kU, 7, nullptr)), "cc");
    VString name;
    ASSERT_EQ(copy->GetResName(kU, 7, name), 0);
    EXPECT_EQ(name.ToStdString(), "Named");
    EXPECT_EQ(HandleText(copy->GetRes(kStoreType, 1, nullptr)), "b");
    copy->Close(true);
    store->Close(true);
}

TEST_F(TableStoreTest, DuplicateKeysAreRepairedKeepingTheMostRecent)
{
    // A store without the unique index, so that the fixture can hold duplicates.
    auto* store = new CPseudoResDB8Z(File("res.8zr").Get(), false, &fManager, nullptr, false);
    ASSERT_TRUE(store->Create(0, 0, false, false));
    // The first record for (kStoreType, 5). The raw writes below add a second one with stamp 9,
    // and two for (kU, 5) with stamps 9 and 2.
    ASSERT_EQ(store->_AddResource(kStoreType, 5, CPseudoResDB8Z::kAdd_WriteData, "old", 3, nullptr, 1), 0);
    store->Close(true);
    {
        Raw raw;
        OpenRaw(raw);
        VError err = VE_OK;
        for (uint32_t type : {kStoreType, kU}) {
            VRefPtr<CDB8ZRecord> r = AdoptRef(raw.fTable->NewRecord(raw.fContext.Get(), err));
            ASSERT_EQ(r->SetFieldValue(kResField_Type, VLong(int32_t(type))), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kResField_ID, VLong(5)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kResField_Data, VBlobWithPtr("new", 3)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kResField_Stamp, VLong(9)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kResField_LittleEndian, VBoolean(true)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
            if (type == kU) {
                VRefPtr<CDB8ZRecord> older = AdoptRef(raw.fTable->NewRecord(raw.fContext.Get(), err));
                ASSERT_EQ(older->SetFieldValue(kResField_Type, VLong(int32_t(type))), VE_OK);
                ASSERT_EQ(older->SetFieldValue(kResField_ID, VLong(5)), VE_OK);
                ASSERT_EQ(older->SetFieldValue(kResField_Stamp, VLong(2)), VE_OK);
                ASSERT_EQ(older->Save(), VE_OK);
            }
        }
    }
    store = new CPseudoResDB8Z(File("res.8zr").Get(), false, &fManager, nullptr, false);
    ASSERT_EQ(store->Init(false, false, false), 0);
    std::vector<std::pair<uint32_t, int32_t>> duplicates;
    // For the types in the first argument both records stay, the older under a new ID; for other
    // types the older record is deleted. The key is reported either way.
    store->CheckDuplicateResources({kU}, duplicates);
    EXPECT_EQ(duplicates, (std::vector<std::pair<uint32_t, int32_t>>{{kStoreType, 5}, {kU, 5}}));
    // kStoreType: the older record went; kU: the older one got a new ID.
    EXPECT_EQ(store->CountRes(kStoreType), 1);
    EXPECT_EQ(HandleText(store->GetRes(kStoreType, 5, nullptr)), "new");
    EXPECT_EQ(store->CountRes(kU), 2);
    EXPECT_EQ(HandleText(store->GetRes(kU, 5, nullptr)), "new");
    // The newer record keeps 5, and 1 is the lowest free positive ID, so the older record moves
    // from 5 to 1.
    EXPECT_TRUE(store->FindID(kU, 1));
    // The store was created without this index; a unique one can exist now that no key occurs
    // twice.
    EXPECT_TRUE(store->HasKeyIndex());
    store->Close(true);
}

TEST_F(TableStoreTest, BigEndianResourcesConvertByTypeOnceTheByteOrderIsInstalled)
{
    constexpr uint32_t kParams = Code("DBPR");
    // Two 32-bit numbers, 1 and 2, each with its highest byte first.
    const char stored[8] = {0, 0, 0, 1, 0, 0, 0, 2};
    CPseudoResDB8Z* store = Open(true);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->AddResData(stored, 8, kParams, 1, nullptr, nullptr, true), 0);
    store->Close(true);
    {
        Raw raw;
        OpenRaw(raw);
        VError err = VE_OK;
        VRefPtr<CDB8ZSelection> all = AdoptRef(raw.fTable->AllRecords(raw.fContext.Get(), err));
        for (int32_t rid : all->GetIDs()) {
            VRefPtr<CDB8ZRecord> r = AdoptRef(raw.fTable->LoadRecord(rid, DB8Z_Lock, raw.fContext.Get(), err));
            ASSERT_EQ(r->SetFieldValue(kResField_LittleEndian, VBoolean(false)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
    }
    // Set up before the store loads the resource. This conversion depends on the type, whereas
    // ReverseAll ignores it.
    ASSERT_EQ(InstallResourceByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    store = Open(false);
    ASSERT_NE(store, nullptr);
    const int32_t native[2] = {1, 2};
    char** h = store->GetRes(kParams, 1, nullptr);
    ASSERT_NE(h, nullptr);
    // The expected bytes come from an int32_t array in memory, so they follow the byte order of
    // the machine running the test.
    EXPECT_EQ(std::string(*h, *h + GetHandleSize(h)), std::string(reinterpret_cast<const char*>(native), 8));
    store->Close(true);
    // The default belongs to the class and not to one store, so it would outlast this test and
    // reach stores opened by later ones.
    CPseudoResContainer::SetDefaultSwapProc(nullptr);
}

}  // namespace
}  // namespace ovak::restest
