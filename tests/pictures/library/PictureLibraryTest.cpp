// The picture library of a binary database in a real resource store:
// pictures added, replaced, renamed and deleted with their map, thumbnails
// and locks, read back by a new library; maps with repeated ids and older
// picture lists; the caches that decode a picture once per stamp and free
// what nobody holds; the picture managers and the references of forms.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZUserLockManager.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/V8ZPictureProxy.h"
#include "pictures/VPictureCommands.h"
#include "pictures/detail/VPictureLibraryCommands.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VBlob.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureServices.h"
#include "platform/gui/VScrap.h"
#include "platform/xml/VDialects.h"
#include "platform/ipc/VReadSections.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VSignal.h"
#include "resources/CPseudoResDB8Z.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

class BinaryDatabase : public V8ZDatabase {
public:
    CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    VRefPtr<CDB8ZBase> fBase;
};

// A PNG picture of one colour.
VPicture Square(int inWidth, int inHeight, const VColor& inColor = VColor(200, 0, 0))
{
    VImageGraphicContext image(inWidth, inHeight);
    image.SetFillColor(inColor);
    image.FillRect(VRect{0, 0, double(inWidth), double(inHeight)});
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("pictlib-" + std::to_string(::getpid()) + ".png");
    VPicture picture;
    EXPECT_TRUE(image.SaveAsPNG(file));
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    EXPECT_EQ(picture.FromPtr(bytes.data(), bytes.size(), VString(".png")), VE_OK);
    return picture;
}

class MailReceiver : public VObject {
public:
    void OnMail(V8ZDatabase*, VRefPtr<VValueBag>) { ++fCount; }
    int fCount = 0;
};

std::pair<int32_t, int32_t> SizeOf(const VPicture& inPicture)
{
    VRefPtr<VPictureData> data;
    if (VPictureData::CreateFromPicture(inPicture, data) != VE_OK)
        return {0, 0};
    return {data->GetWidth(), data->GetHeight()};
}

class PictureLibrary : public ResTest {
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        VError err = VE_OK;
        fDatabase = AdoptRef(new BinaryDatabase);
        fDatabase->fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(Path("db.8zs").c_str()), nullptr, err));
        ASSERT_TRUE(fDatabase->fBase);
        fStore = fManager.OpenDB8Z(File("db.8zs").Get(), fDatabase->fBase.Get(), false);
        ASSERT_NE(fStore, nullptr);
        fDatabase->SetFirstResourceContainer(fStore);
        (void)VTaskMgr::Init();
        V8ZDatabase::SignalMail* signal = fDatabase->CreateSignalMail(VString("PictureLibrary"));
        signal->Connect(&fReceiver, VTask::GetCurrent(), &MailReceiver::OnMail);
    }
    void TearDown() override
    {
        (void)Mails();   // the signals posted reach this fixture's receiver
        V8ZPictureManager::SetManager(fDatabase.Get(), nullptr);
        if (fStore != nullptr)
            fStore->Close(true);
        fDatabase->SetFirstResourceContainer(nullptr);
        fDatabase->fBase->Close();
        fDatabase = nullptr;
        ResTest::TearDown();
    }
    bool Has(uint32_t inType, int32_t inID) { return fStore->FindID(inType, inID); }
    uint32_t Stamp(uint32_t inType, int32_t inID)
    {
        uint32_t stamp = 0;
        EXPECT_EQ(fStore->GetResStamp(inType, inID, stamp), 0);
        return stamp;
    }
    VValueBag Map()
    {
        VBlobWithPtr data;
        bool swap = false;
        VValueBag bag;
        EXPECT_EQ(fStore->GetResBlob(kPictLibMapType, kPictLibMapID, false, data, &swap), 0);
        EXPECT_TRUE(bag.ReadFromBytes(data.GetDataPtr(), data.GetSize()));
        return bag;
    }
    static int32_t Long(const VValueBag& inBag, const char* inKey)
    {
        int32_t value = -99;
        (void)inBag.GetLong(VValueBag::StKey(inKey), value);
        return value;
    }
    void PutMap(const VValueBag& inMap)
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(inMap.WriteToBytes(bytes));
        ASSERT_EQ(fStore->AddResData(bytes.data(), int32_t(bytes.size()), kPictLibMapType, kPictLibMapID, nullptr,
                                     nullptr, true),
                  0);
    }
    static VRefPtr<VValueBag> Item(int32_t inID, const char* inName)
    {
        VRefPtr<VValueBag> item = AdoptRef(new VValueBag);
        VPictureLibraryEntry(inID, VString(inName)).SaveToBag(*item);
        return item;
    }

    CPseudoResManager fManager;
    VRefPtr<BinaryDatabase> fDatabase;
    CPseudoResDB8Z* fStore = nullptr;
    MailReceiver fReceiver;
    // The change signals delivered so far.
    int Mails()
    {
        (void)VTask::ExecuteMessages();
        return fReceiver.fCount;
    }
};

}   // namespace

// Pictures added by id, by name and under new ids are stored with the map
// and, above 160 x 160, a 69 x 60 thumbnail; a new library reads them back;
// names are found in any case; renaming moves the name; deleting removes
// the item and its resources, an unknown id changes nothing.
TEST_F(PictureLibrary, PicturesAreStoredWithTheirMapAndThumbnailsAndReadBackByANewLibrary)
{
    VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(fDatabase.Get()));
    EXPECT_TRUE(Has(kPictLibStampType, 0) == false) << "no map, so nothing is made";
    int32_t id = 0;
    // The first new id on a library that was empty comes from the store.
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Logo"), Square(160, 160), VPictureLibrary::kAddNewID), VE_OK);
    const int32_t logo = id;
    EXPECT_TRUE(Has(kPictLibPictureType, logo));
    EXPECT_FALSE(Has(kPictLibThumbnailType, logo)) << "160 x 160 needs no thumbnail";
    id = 40;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Banner"), Square(161, 10), 0), VE_OK);
    EXPECT_EQ(id, 40);
    ASSERT_TRUE(Has(kPictLibThumbnailType, 40));
    VPicture thumbnail;
    ASSERT_TRUE(library->GetThumbnail(40, thumbnail));
    EXPECT_EQ(SizeOf(thumbnail), std::make_pair(69, 60));
    EXPECT_EQ(Mails(), 2);

    // By name: the existing item's picture is replaced, whatever id is given.
    id = 999;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("LOGO"), Square(300, 200), VPictureLibrary::kAddByName), VE_OK);
    EXPECT_EQ(id, logo);
    EXPECT_TRUE(Has(kPictLibThumbnailType, logo)) << "the larger picture gets its thumbnail";
    VString name;
    ASSERT_TRUE(library->GetPictureName(logo, name));
    EXPECT_EQ(name.ToStdString(), "Logo") << "a name that differs only in case is kept";
    id = 0;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Banner2"), Square(3, 3), 0), VE_OK);
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Bannière"), Square(3, 3), 0), VE_OK);
    ASSERT_TRUE(library->GetPictureName(0, name));
    EXPECT_EQ(name.ToStdString(), "Bannière") << "replacing by id takes the new name";
    ASSERT_EQ(library->DeletePicture(nullptr, nullptr, 0), VE_OK);
    EXPECT_EQ(library->GetCount(), 2);

    VRefPtr<VPictureLibrary> again = AdoptRef(new VPictureLibrary(fDatabase.Get()));
    EXPECT_EQ(again->GetCount(), 2);
    VPicture picture;
    ASSERT_TRUE(again->GetPicture(VString("banner"), picture));
    EXPECT_EQ(SizeOf(picture), std::make_pair(161, 10));
    ASSERT_TRUE(again->GetPicture(logo, picture));
    EXPECT_EQ(SizeOf(picture), std::make_pair(300, 200));
    EXPECT_EQ(Long(Map(), "version"), 0);
    EXPECT_TRUE(Has(kPictLibStampType, 0));

    ASSERT_EQ(again->RenamePicture(nullptr, 40, VString("Header"), true), VE_OK);
    int32_t found = 0;
    EXPECT_TRUE(again->GetIDFromName(VString("HEADER"), found));
    EXPECT_EQ(found, 40);
    EXPECT_FALSE(again->GetIDFromName(VString("Banner"), found));

    const uint32_t mapStamp = Stamp(kPictLibMapType, kPictLibMapID);
    EXPECT_EQ(again->DeletePicture(nullptr, nullptr, 77), VE_PICTLIB_NOT_FOUND);
    EXPECT_EQ(Stamp(kPictLibMapType, kPictLibMapID), mapStamp) << "nothing written";
    ASSERT_EQ(again->DeletePicture(nullptr, nullptr, 40), VE_OK);
    EXPECT_FALSE(Has(kPictLibPictureType, 40));
    EXPECT_FALSE(Has(kPictLibThumbnailType, 40));
    EXPECT_FALSE(again->GetPicture(40, picture));
    EXPECT_EQ(VRefPtr<VPictureLibrary>(AdoptRef(new VPictureLibrary(fDatabase.Get())))->GetCount(), 1);
}

// A picture's split into cells is stored with it: a new library reads
// it back, a replaced picture takes its own split, and a picture no
// longer split reads back as one cell.
TEST_F(PictureLibrary, APicturesSplitIntoCellsIsStoredWithIt)
{
    VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(fDatabase.Get()));
    VPicture grid = Square(40, 30);
    grid.SetSplitInfo(true, 3, 2);
    int32_t id = 5;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Buttons"), grid, 0), VE_OK);
    struct Step {
        bool split;
        int16_t rows, columns;
    };
    for (const Step& step : {Step{true, 3, 2}, Step{true, 1, 6}, Step{false, 1, 1}}) {
        if (!(step.split && step.rows == 3)) {
            VPicture changed = Square(40, 30);
            changed.SetSplitInfo(step.split, step.rows, step.columns);
            ASSERT_EQ(library->UpdatePicture(nullptr, 5, changed), VE_OK);
        }
        VRefPtr<VPictureLibrary> again = AdoptRef(new VPictureLibrary(fDatabase.Get()));
        VPicture back;
        ASSERT_TRUE(again->GetPicture(5, back));
        int16_t rows = 0, columns = 0;
        EXPECT_EQ(back.IsSplited(rows, columns), step.split) << step.rows << "x" << step.columns;
        EXPECT_EQ(rows, step.rows);
        EXPECT_EQ(columns, step.columns);
        EXPECT_EQ(SizeOf(back), std::make_pair(40, 30));
    }
}

// A picture another user holds is not replaced nor deleted, nor renamed
// while the library is held; the first free id above the last one added is
// the next.
TEST_F(PictureLibrary, LockedPicturesStayAndNewIdsFollowTheLastOne)
{
    VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(fDatabase.Get()));
    for (int32_t n : {6, 8, 5}) {
        int32_t id = n;
        ASSERT_EQ(library->AddPicture(nullptr, id, VString(("P" + std::to_string(n)).c_str()), Square(4, 4), 0), VE_OK);
    }
    EXPECT_EQ(library->GetUniqueID(), 7);
    EXPECT_EQ(library->GetUniqueID(), 7) << "asking does not move the last id";

    VRefPtr<V8ZUserLock> held = AdoptRef(fDatabase->GetUserLockManager()->AcquirePicture(6, nullptr, 0, nullptr));
    ASSERT_TRUE(held);
    int32_t id = 6;
    EXPECT_EQ(library->AddPicture(nullptr, id, VString("P6"), Square(9, 9), 0), VE_PICTLIB_ITEM_LOCKED);
    EXPECT_EQ(library->DeletePicture(nullptr, nullptr, 6), VE_PICTLIB_NOT_FOUND);
    EXPECT_EQ(library->UpdatePicture(nullptr, 6, Square(9, 9)), VE_PICTLIB_NOT_FOUND);
    VPicture picture;
    ASSERT_TRUE(library->GetPicture(6, picture));
    EXPECT_EQ(SizeOf(picture), std::make_pair(4, 4));
    held = nullptr;
    EXPECT_EQ(library->UpdatePicture(nullptr, 6, Square(9, 9)), VE_OK);

    // Renaming says why it did nothing: the library held by another user,
    // or no item of that id.
    EXPECT_EQ(library->RenamePicture(nullptr, 99, VString("None"), true), VE_PICTLIB_NOT_FOUND);
    VRefPtr<V8ZUserLock> libraryHeld = AdoptRef(fDatabase->GetUserLockManager()->AcquirePictureLibrary(0, nullptr));
    ASSERT_TRUE(libraryHeld);
    EXPECT_EQ(library->RenamePicture(nullptr, 6, VString("Renamed"), true), VE_PICTLIB_ITEM_LOCKED);
    VString name;
    ASSERT_TRUE(library->GetPictureName(6, name));
    EXPECT_EQ(name.ToStdString(), "P6");
    libraryHeld = nullptr;
    ASSERT_TRUE(library->GetPicture(6, picture));
    EXPECT_EQ(SizeOf(picture), std::make_pair(9, 9));
}

// A map (in the other byte order too) with two items of one id keeps the
// first; an older picture list becomes a map of version 1 with its
// pictures moved to the current resources, and the next write is version 0;
// a list too short for its count leaves the library empty.
TEST_F(PictureLibrary, MapsWithRepeatedIdsAndOlderPictureListsLoad)
{
    {
        VValueBag map;
        (void)map.SetLong(VValueBag::StKey("count"), 3);
        for (auto [id, name] : {std::pair{3, "First"}, {3, "Second"}, {9, "Nine"}})
            (void)map.AddElement(VValueBag::StKey("item"), Item(id, name).Get());
        PutMap(map);
        VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(fDatabase.Get()));
        EXPECT_EQ(library->GetCount(), 2);
        VString name;
        ASSERT_TRUE(library->GetPictureName(3, name));
        EXPECT_EQ(name.ToStdString(), "First");
        EXPECT_EQ(library->GetUniqueID(), 10);
    }
    {
        // The same map written on a machine of the other byte order.
        VValueBag map;
        (void)map.AddElement(VValueBag::StKey("item"), Item(12, "Swapped").Get());
        VPtrStream stream;
        ASSERT_EQ(stream.OpenWriting(), VE_OK);
        stream.SetNeedSwap(true);
        ASSERT_EQ(map.WriteToStream(&stream), VE_OK);
        ASSERT_EQ(stream.CloseWriting(), VE_OK);
        ASSERT_EQ(fStore->WriteResourceData(kPictLibMapType, kPictLibMapID, stream.GetDataPtr(), stream.GetDataSize(),
                                            nullptr),
                  0);
        VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(fDatabase.Get()));
        int32_t id = 0;
        EXPECT_TRUE(library->GetIDFromName(VString("swapped"), id));
        EXPECT_EQ(id, 12);
    }

    // An older list of three entries, two of them with their pictures.
    std::vector<uint8_t> list(2 + 3 * 34, 0);
    const int16_t count = 3;
    std::memcpy(list.data(), &count, 2);
    const char* names[] = {"Caf\x8E", "Two", "Three"};   // the first in the legacy character set
    const int16_t ids[] = {128, 129, 130};
    for (int i = 0; i < 3; ++i) {
        uint8_t* entry = list.data() + 2 + i * 34;
        entry[0] = uint8_t(std::strlen(names[i]));
        std::memcpy(entry + 1, names[i], entry[0]);
        std::memcpy(entry + 32, &ids[i], 2);
    }
    ASSERT_EQ(fStore->WriteResourceData(kPictLibMapType, kPictLibMapID, list.data(), list.size(), nullptr), 0);
    const uint8_t legacy[] = {0, 10, 0, 0, 0, 0, 0, 20, 0, 30, 0x11, 0x01};
    // Item 128 is split into 2 rows of 4 columns (columns at 10, rows at
    // 12, the flag at 14).
    uint8_t split[16] = {0};
    const int16_t splitFields[] = {4, 2, 1};
    std::memcpy(split + 10, splitFields, sizeof splitFields);
    for (int32_t id : {128, 130}) {
        ASSERT_EQ(
            fStore->AddResData(legacy, int32_t(sizeof legacy), kPictLibLegacyPictureType, id, nullptr, nullptr, true),
            0);
        ASSERT_EQ(fStore->AddResData(split, int32_t(sizeof split), kPictLibLegacySplitType, id, nullptr, nullptr, true),
                  0);
    }
    ASSERT_EQ(fStore->RemoveResource(kPictLibLegacySplitType, 130), 0);
    VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(fDatabase.Get()));
    EXPECT_EQ(library->GetCount(), 3);
    VString name;
    ASSERT_TRUE(library->GetPictureName(128, name));
    EXPECT_EQ(name, VString(u"Caf\u00e9"));
    VValueBag map = Map();
    EXPECT_EQ(Long(map, "version"), 1);
    EXPECT_EQ(Long(map, "count"), 3);
    EXPECT_TRUE(Has(kPictLibPictureType, 128));
    EXPECT_FALSE(Has(kPictLibLegacyPictureType, 128));
    EXPECT_FALSE(Has(kPictLibLegacySplitType, 128));
    EXPECT_TRUE(Has(kPictLibLegacyPictureType, 130)) << "without its split information it stays as it is";
    VPicture picture;
    ASSERT_TRUE(library->GetPicture(128, picture));
    ASSERT_EQ(picture.GetDataSize(), sizeof legacy);
    EXPECT_EQ(std::memcmp(picture.GetDataPtr(), legacy, sizeof legacy), 0) << "the older bytes are kept";
    int16_t rows = 0, columns = 0;
    EXPECT_TRUE(picture.IsSplited(rows, columns)) << "the older split goes with the picture";
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 4);
    ASSERT_EQ(library->RenamePicture(nullptr, 129, VString("Deux"), true), VE_OK);
    EXPECT_EQ(Long(Map(), "version"), 0);

    const int16_t tooMany = 5;
    std::memcpy(list.data(), &tooMany, 2);
    ASSERT_EQ(fStore->WriteResourceData(kPictLibMapType, kPictLibMapID, list.data(), list.size(), nullptr), 0);
    EXPECT_EQ(VRefPtr<VPictureLibrary>(AdoptRef(new VPictureLibrary(fDatabase.Get())))->GetCount(), 0);
}

// A picture is decoded once per resource stamp: a new library time stamp
// with the resource unchanged only relabels it; a replaced picture is read
// again. The wash frees only pictures nobody holds, and the manager
// washes at most every ten minutes unless forced. A deleted item's block
// goes at its next read.
TEST_F(PictureLibrary, CachedPicturesAreDecodedOncePerStampAndFreedWhenNobodyHoldsThem)
{
    VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(fDatabase.Get()));
    for (int32_t n : {1, 2}) {
        int32_t id = n;
        ASSERT_EQ(library->AddPicture(nullptr, id, VString("P"), Square(5, 5), 0), VE_OK);
    }
    V8ZPictureProxyCache_PictLib& cache = *library->GetPictureCache();
    VPicture held, other;
    ASSERT_TRUE(library->GetPicture(1, held));
    ASSERT_TRUE(library->GetPicture(1, held));
    ASSERT_TRUE(library->GetPicture(2, other));
    EXPECT_EQ(cache.CountReads(), 2u);
    cache.SetDirty(cache.GetParentTimeStamp() + 5);
    ASSERT_TRUE(library->GetPicture(1, held));
    EXPECT_EQ(cache.CountReads(), 2u) << "the resource did not change";
    ASSERT_EQ(library->UpdatePicture(nullptr, 2, Square(7, 7)), VE_OK);
    ASSERT_TRUE(library->GetPicture(2, other));
    EXPECT_EQ(cache.CountReads(), 3u);
    EXPECT_EQ(SizeOf(other), std::make_pair(7, 7));

    other.Clear();
    const uint32_t now = PictureCacheClock();
    cache._AutoWashAt(false, now);
    EXPECT_EQ(cache.CountBlocks(), 2u) << "both used within ten minutes";
    cache._AutoWashAt(false, now + 600001);
    EXPECT_EQ(cache.CountBlocks(), 1u) << "the held picture stays, however old";
    cache._AutoWashAt(true, now);
    EXPECT_EQ(cache.CountBlocks(), 1u);
    held.Clear();
    cache._AutoWashAt(true, now);
    EXPECT_EQ(cache.CountBlocks(), 0u);

    V8ZPictureManager manager(fDatabase.Get(), VFilePath());
    ASSERT_NE(manager.GetPictureLibrary(), nullptr);
    VPicture picture;
    ASSERT_TRUE(manager.GetPictureLibrary()->GetPicture(1, picture));
    picture.Clear();
    V8ZPictureProxyCache_PictLib& managed = *manager.GetPictureLibrary()->GetPictureCache();
    const uint32_t next = manager.GetNextWashTime();
    manager.AutoWashAt(false, next - 1000);
    EXPECT_EQ(managed.CountBlocks(), 1u) << "within ten minutes of the last wash nothing is washed";
    manager.AutoWashAt(true, next - 1000);
    EXPECT_EQ(managed.CountBlocks(), 0u);
    EXPECT_EQ(manager.GetNextWashTime(), next - 1000 + 600000);

    // Another library over the store deletes picture 1; this one still has
    // its block, which goes at the next read asking for an update.
    ASSERT_TRUE(cache._RetainAndUpdateCacheBlock(1, true));
    VRefPtr<VPictureLibrary> otherLibrary = AdoptRef(new VPictureLibrary(fDatabase.Get()));
    ASSERT_EQ(otherLibrary->DeletePicture(nullptr, nullptr, 1), VE_OK);
    EXPECT_TRUE(cache._RetainAndUpdateCacheBlock(1, false)) << "the block as it was, without an update";
    cache.SetDirty(cache.GetParentTimeStamp() + 1);
    EXPECT_FALSE(cache._RetainAndUpdateCacheBlock(1, true));
    EXPECT_EQ(cache.CountBlocks(), 0u);
}

// A picture read only without the lock (from what the library published)
// still counts as used for the wash: kept by the wash after the reads,
// freed by one ten minutes later when nobody read it in between.
TEST_F(PictureLibrary, ReadsWithoutTheLockCountAsUsesForTheWash)
{
    VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(fDatabase.Get()));
    int32_t id = 4;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Four"), Square(5, 4), 0), VE_OK);
    V8ZPictureProxyCache_PictLib& cache = *library->GetPictureCache();
    const uint32_t now = PictureCacheClock();
    VPicture picture;
    ASSERT_TRUE(library->GetPicture(4, picture));   // under the lock, then published
    cache._AutoWashAt(false, now + 600001);
    EXPECT_EQ(cache.CountBlocks(), 1u) << "the reader still holds it";
    picture.Clear();
    ASSERT_TRUE(cache.ReadPublished(4, picture)) << "published by the first read";
    EXPECT_EQ(SizeOf(picture), std::make_pair(5, 4));
    picture.Clear();
    cache._AutoWashAt(false, now + 600002);
    EXPECT_EQ(cache.CountBlocks(), 1u) << "read since the last wash";
    cache._AutoWashAt(false, now + 1200003);
    EXPECT_EQ(cache.CountBlocks(), 0u) << "not read for ten minutes";
    EXPECT_FALSE(cache.ReadPublished(4, picture)) << "the washed block is withdrawn";
    ASSERT_TRUE(library->GetPicture(4, picture));
    EXPECT_EQ(cache.CountReads(), 2u) << "read again from the store";
}

// What a library publishes for reads without the lock finds each of its
// pictures and nothing else, whether its ids lie close together (a table
// from the first id, with holes) or far apart (ids searched in order).
TEST_F(PictureLibrary, PublishedReadsFindTheLibraryIdsAndNoOthers)
{
    const std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> cases = {
        {{3, 4, 6}, {2, 5, 7, -1, 0}},
        {{2, 30000}, {1, 3, 29999, 30001, 15000}},
    };
    for (const auto& [ids, others] : cases) {
        VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(fDatabase.Get()));
        for (int32_t id : ids) {
            int32_t given = id;
            ASSERT_EQ(library->AddPicture(nullptr, given, VString("p"), Square(id % 7 + 1, 2), 0), VE_OK);
        }
        V8ZPictureProxyCache_PictLib& cache = *library->GetPictureCache();
        VPicture picture;
        // Read under the lock once each, which publishes what was read.
        for (int32_t id : ids)
            ASSERT_TRUE(library->GetPicture(id, picture)) << id;
        for (int32_t id : ids) {
            picture.Clear();
            ASSERT_TRUE(cache.ReadPublished(id, picture)) << id;
            EXPECT_EQ(SizeOf(picture), std::make_pair(id % 7 + 1, 2)) << id;
        }
        for (int32_t id : others)
            EXPECT_FALSE(cache.ReadPublished(id, picture)) << id;
        for (int32_t id : ids)
            ASSERT_EQ(library->DeletePicture(nullptr, nullptr, id), VE_OK) << id;
    }
}

// Changes another process made reach a library through its stamps; the
// picture info and the component's manager that shares its host's folder.
TEST_F(PictureLibrary, LibrariesFollowTheStoreAndManagersAnswerForTheirDatabase)
{
    VRefPtr<VPictureLibrary> library = AdoptRef(new VPictureLibrary(fDatabase.Get()));
    int32_t id = 3;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Three"), Square(5, 5), 0), VE_OK);
    VRefPtr<VPictureLibrary> other = AdoptRef(new VPictureLibrary(fDatabase.Get()));
    id = 4;
    ASSERT_EQ(other->AddPicture(nullptr, id, VString("Four"), Square(5, 5), 0), VE_OK);
    EXPECT_FALSE(library->Exist(4));
    const int mails = Mails();
    library->UpdateTimeStamp();
    EXPECT_TRUE(library->Exist(4));
    EXPECT_EQ(Mails(), mails + 1);
    library->UpdateTimeStamp();
    EXPECT_EQ(Mails(), mails + 1) << "nothing changed since";

    {
        std::filesystem::create_directories(Path("Resources/Images"));
        VImageGraphicContext image(3, 2);
        ASSERT_TRUE(image.SaveAsPNG(Path("Resources/Images/dot.png")));
    }
    V8ZPictureManager host(fDatabase.Get(), VFilePath(VString(Path("Resources/").c_str())));
    int32_t outID = -5;
    VString outName("x");
    host.GetPictureInfo(-1, outID, outName);
    EXPECT_EQ(outID, 0);
    EXPECT_TRUE(outName.IsEmpty());
    host.GetPictureInfo(4, outID, outName);
    EXPECT_EQ(outID, 4);
    EXPECT_EQ(outName.ToStdString(), "Four");

    BinaryDatabase component;
    V8ZPictureManager shared(&component, host);
    EXPECT_EQ(shared.GetPictureLibrary(), nullptr) << "a component without a store has no library";
    VPicture dot;
    ASSERT_TRUE(shared.GetPictureFile(VString("Images/dot.png"), dot));
    EXPECT_EQ(SizeOf(dot), std::make_pair(3, 2));
    EXPECT_FALSE(shared.GetPictureFile(VString("../db.8zs"), dot));
    EXPECT_TRUE(dot.IsPictEmpty());
}

// The library pictures forms show: a reference of the registered manager's
// library reads its picture, and reads it again once it was replaced.
TEST_F(PictureLibrary, LibraryReferencesShowTheLibrarysPicture)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(manager);
    VPictureLibrary* library = manager->GetPictureLibrary();
    ASSERT_NE(library, nullptr);
    int32_t id = 12;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Twelve"), Square(8, 6), 0), VE_OK);
    std::unique_ptr<V8ZPictureProxy> proxy(V8ZPictureProxy::CreatePictureLibProxy(fDatabase.Get(), 12));
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetWidth(), 8);
    EXPECT_EQ(proxy->GetHeight(), 6);
    EXPECT_FALSE(proxy->Synchronize());
    ASSERT_EQ(library->UpdatePicture(nullptr, 12, Square(2, 3)), VE_OK);
    EXPECT_TRUE(proxy->Synchronize());
    EXPECT_EQ(proxy->GetWidth(), 2);
    std::unique_ptr<V8ZPictureProxy> missing(library->CreatePictureProxy(99, true));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetWidth(), 0);
    EXPECT_EQ(library->CreatePictureProxy(VString("nobody"), false), nullptr);
}

// What a form shows through "?" and "#" URLs: the library picture and the
// file of the pictures folder; a new picture stored under the same id and
// a file replaced on disk are each read once by the next synchronisation,
// and a second one finds nothing new. A library reference copied to the
// pasteboard pastes back, in this process, as a reference to the same item.
TEST_F(PictureLibrary, ShortURLsFollowTheLibraryAndTheFolderAndPasteBack)
{
    const std::filesystem::path folder = std::filesystem::path(Path("Pictures"));
    std::filesystem::create_directories(folder);
    auto writeFile = [&](const VPicture& inPicture) {
        std::ofstream out(folder / "logo.png", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(inPicture.GetDataPtr()), std::streamsize(inPicture.GetDataSize()));
    };
    writeFile(Square(5, 5));
    V8ZPictureManager::SetManager(
        fDatabase.Get(),
        AdoptRef(new V8ZPictureManager(fDatabase.Get(), VFilePath(VString((folder.string() + "/").c_str())))).Get());
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(manager && manager->GetPictureLibrary() != nullptr);
    VPictureLibrary& library = *manager->GetPictureLibrary();
    int32_t id = 7;
    ASSERT_EQ(library.AddPicture(nullptr, id, VString("Seven"), Square(8, 6), 0), VE_OK);

    std::unique_ptr<V8ZPictureProxy> item(
        V8ZPictureProxy::CreateFromPictureURL(fDatabase.Get(), nullptr, VString("?7")));
    std::unique_ptr<V8ZPictureProxy> file(
        V8ZPictureProxy::CreateFromPictureURL(fDatabase.Get(), nullptr, VString("#logo.png")));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SizeOf(item->GetPicture()), std::make_pair(8, 6));
    EXPECT_EQ(SizeOf(file->GetPicture()), std::make_pair(5, 5));
    VString name, url;
    item->GetName(name);
    EXPECT_EQ(name.ToStdString(), "Seven");
    EXPECT_TRUE(item->GetURL(url, false));
    EXPECT_EQ(url.ToStdString(), "pictlib:7");
    EXPECT_TRUE(file->GetURL(url, false));
    EXPECT_EQ(url.ToStdString(), "file:logo.png");

    ASSERT_EQ(library.AddPicture(nullptr, id, VString("Seven"), Square(2, 3), 0), VE_OK);
    writeFile(Square(9, 4));
    std::filesystem::last_write_time(folder / "logo.png",
                                     std::filesystem::last_write_time(folder / "logo.png") + std::chrono::seconds(5));
    EXPECT_TRUE(item->Synchronize());
    EXPECT_TRUE(file->Synchronize());
    EXPECT_EQ(SizeOf(item->GetPicture()), std::make_pair(2, 3));
    EXPECT_EQ(SizeOf(file->GetPicture()), std::make_pair(9, 4));
    EXPECT_FALSE(item->Synchronize());
    EXPECT_FALSE(file->Synchronize());

    db_SetHostDatabase(fDatabase.Get());
    VScrap scrap;
    ASSERT_TRUE(item->AppendToScrap(scrap, false));
    EXPECT_TRUE(scrap.SamePID());
    std::unique_ptr<V8ZPictureProxy> pasted(V8ZPictureProxy::CreateFromScrap(scrap, nullptr, false));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetKind(), V8ZPictureProxy::kKind_PictureLibrary);
    EXPECT_EQ(pasted->GetDatabase(), fDatabase.Get());
    EXPECT_TRUE(pasted->GetURL(url, false));
    EXPECT_EQ(url.ToStdString(), "pictlib:7");
    EXPECT_EQ(SizeOf(pasted->GetPicture()), std::make_pair(2, 3));
    // With its picture the reference also carries the picture, for other
    // processes, and is not marked as this process's.
    VScrap withPicture;
    ASSERT_TRUE(item->AppendToScrap(withPicture, true));
    EXPECT_FALSE(withPicture.SamePID());
    VPicture carried;
    EXPECT_TRUE(withPicture.GetPicture(carried));
    EXPECT_EQ(SizeOf(carried), std::make_pair(2, 3));
    db_SetHostDatabase(nullptr);
}

// The files of a database's pictures folder go through its manager's
// cache: two references to one file share one read, and once the file
// changed the first synchronisation reads it again for both. A file in the
// language folder of the manager's dialect comes before the folder's own,
// a name without one falls back to it, and a change of language makes a
// reference read the other variant. The wash keeps what a reference holds.
TEST_F(PictureLibrary, PicturesFolderFilesAreSharedAndTakeTheLanguagesVariant)
{
    const std::filesystem::path folder = std::filesystem::path(Path("Pictures"));
    std::filesystem::create_directories(folder / "fr.lproj");
    auto writeFile = [&](const std::filesystem::path& inFile, const VPicture& inPicture) {
        std::ofstream out(folder / inFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(inPicture.GetDataPtr()), std::streamsize(inPicture.GetDataSize()));
    };
    writeFile("logo.png", Square(5, 5));
    writeFile("flag.png", Square(3, 3));
    writeFile("fr.lproj/flag.png", Square(7, 7));
    V8ZPictureManager::SetManager(
        fDatabase.Get(),
        AdoptRef(new V8ZPictureManager(fDatabase.Get(), VFilePath(VString((folder.string() + "/").c_str())))).Get());
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(manager && manager->GetFolderCache() != nullptr);
    const VPictureProxyFileCache& files = manager->GetFolderCache()->GetFileCache();

    std::unique_ptr<V8ZPictureProxy> first(
        V8ZPictureProxy::CreateFromPictureURL(fDatabase.Get(), nullptr, VString("#logo.png")));
    std::unique_ptr<V8ZPictureProxy> second(V8ZPictureProxy::CreateFileProxy(fDatabase.Get(), VString("logo.png")));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->GetPicture().SharesDataWith(second->GetPicture()));
    EXPECT_EQ(files.CountReads(), 1U);
    writeFile("logo.png", Square(9, 4));
    std::filesystem::last_write_time(folder / "logo.png",
                                     std::filesystem::last_write_time(folder / "logo.png") + std::chrono::seconds(5));
    EXPECT_FALSE(first->CheckTimeStamp());
    EXPECT_FALSE(second->CheckTimeStamp());
    EXPECT_TRUE(first->Synchronize());
    EXPECT_TRUE(second->Synchronize());
    EXPECT_EQ(files.CountReads(), 2U) << "one read of the new file for both";
    EXPECT_TRUE(first->GetPicture().SharesDataWith(second->GetPicture()));
    EXPECT_EQ(SizeOf(second->GetPicture()), std::make_pair(9, 4));
    EXPECT_EQ(V8ZPictureProxy::CreateFromPictureURL(fDatabase.Get(), nullptr, VString("#fr.lproj/../../db.8zs")),
              nullptr)
        << "a name leaving the folder names nothing";

    std::unique_ptr<V8ZPictureProxy> flag(
        V8ZPictureProxy::CreateFromPictureURL(fDatabase.Get(), nullptr, VString("#flag.png")));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(SizeOf(flag->GetPicture()), std::make_pair(3, 3));
    constexpr uint32_t kFrench = 1036;
    manager->SetDialect(kFrench);
    EXPECT_FALSE(flag->CheckTimeStamp());
    EXPECT_TRUE(flag->Synchronize());
    EXPECT_EQ(SizeOf(flag->GetPicture()), std::make_pair(7, 7));
    VPicture picture;
    ASSERT_TRUE(manager->GetPictureFile(VString("logo.png"), picture));
    EXPECT_EQ(SizeOf(picture), std::make_pair(9, 4)) << "no French variant: the folder's own";
    manager->SetDialect(kDialect_None);
    EXPECT_TRUE(flag->Synchronize());
    EXPECT_EQ(SizeOf(flag->GetPicture()), std::make_pair(3, 3));
    {
        // A component sharing the host's folder shares its cache, and
        // leaves its language to the host.
        VRefPtr<BinaryDatabase> component = AdoptRef(new BinaryDatabase);
        V8ZPictureManager shared(component.Get(), *manager);
        EXPECT_EQ(shared.GetFolderCache(), manager->GetFolderCache());
        shared.SetDialect(kFrench);
        EXPECT_TRUE(flag->CheckTimeStamp());
    }
    EXPECT_FALSE(manager->GetPictureFile(VString("missing.png"), picture));
    EXPECT_TRUE(picture.IsPictEmpty());

    first.reset();
    second.reset();
    manager->AutoWash(true);
    EXPECT_EQ(files.CountBlocks(), 1U) << "the flag a reference still holds stays";
    flag.reset();
    manager->AutoWash(true);
    EXPECT_EQ(files.CountBlocks(), 0U);
}

// A picture read from the library goes into the variable's own picture:
// a copy taken before keeps its picture when the variable is read over or
// emptied by a read that finds nothing; a variable of another kind takes
// the picture through the general write.
TEST_F(PictureLibrary, LibraryReadsIntoVariablesKeepCopiesApart)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(manager && manager->GetPictureLibrary() != nullptr);
    int32_t id = 12;
    ASSERT_EQ(manager->GetPictureLibrary()->AddPicture(nullptr, id, VString("Twelve"), Square(8, 6), 0), VE_OK);
    id = 3;
    ASSERT_EQ(manager->GetPictureLibrary()->AddPicture(nullptr, id, VString("Three"), Square(4, 4), 0), VE_OK);
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    {
        interp_test::Harness h;
        const char* const lines[] = {"Get picture from library(12;vPic)",
                                     "vKept:=vPic",
                                     "Get picture from library(3;vPic)",
                                     "vSmall:=vPic",
                                     "Get picture from library(99;vPic)",
                                     "vGotNone:=OK",
                                     "vText:=\"not a picture\"",
                                     "Get picture from library(3;vText)",
                                     "vGotText:=OK"};
        for (const char* line : lines)
            ASSERT_EQ(h.Run(line), 0) << line;
        EXPECT_EQ(h.Real("vGotNone"), 0);
        EXPECT_EQ(h.Real("vGotText"), 1);
        for (const auto& [name, size] :
             {std::make_pair("vKept", std::make_pair(8, 6)), std::make_pair("vSmall", std::make_pair(4, 4)),
              std::make_pair("vText", std::make_pair(4, 4)), std::make_pair("vPic", std::make_pair(0, 0))}) {
            const champvar_template<256>* cell = h.Cell(name);
            ASSERT_TRUE(cell != nullptr && cell->fKind == CV_Picture) << name;
            const VPicture* picture = cv_Get<VPicture*>(*cell, kCVOffPayload);
            ASSERT_NE(picture, nullptr) << name;
            EXPECT_EQ(SizeOf(*picture), size) << name;
        }
    }
    db_SetHostDatabase(nullptr);
}

// A method's line run again reads as its first run did when its first
// argument is an expression: numbers and names in turn (the kind of the
// argument changing between runs), an id no item has, a number computed
// from a variable, and a variable of another kind to read into.
TEST_F(PictureLibrary, ReadsByComputedArgumentsGiveEveryRunWhatAFirstRunGives)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(manager && manager->GetPictureLibrary() != nullptr);
    int32_t id = 12;
    ASSERT_EQ(manager->GetPictureLibrary()->AddPicture(nullptr, id, VString("Twelve"), Square(8, 6), 0), VE_OK);
    id = 3;
    ASSERT_EQ(manager->GetPictureLibrary()->AddPicture(nullptr, id, VString("Three"), Square(4, 4), 0), VE_OK);
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    struct Outcome {
        int fError;
        double fOK;
        std::pair<int32_t, int32_t> fSize;
    };
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"byKey", "Get picture from library((vX);vPic)\nvOK:=OK"},
        {"byNumber", "Get picture from library((vX%50)+2;vPic)\nvOK:=OK"},
        {"intoText", "vPic:=\"not a picture\"\nGet picture from library((vX%50)+2;vPic)\nvOK:=OK"},
        {"byVariable", "Get picture from library(vX;vPic)\nvOK:=OK"}};
    auto run = [&](interp_test::Harness& ioHarness, const std::string& inMethod, const std::string& inValue) {
        Outcome outcome{ioHarness.Run("vX:=" + inValue), -1, {-1, -1}};
        if (outcome.fError == 0)
            outcome.fError = ioHarness.Run(inMethod);
        outcome.fOK = ioHarness.Real("vOK");
        // (An empty picture is not decoded: that would leave an error on
        // the task's stack for the next run to find.)
        const champvar_template<256>* cell = ioHarness.Cell("vPic");
        const VPicture* picture =
            cell != nullptr && cell->fKind == CV_Picture ? cv_Get<VPicture*>(*cell, kCVOffPayload) : nullptr;
        if (picture != nullptr)
            outcome.fSize = picture->IsPictEmpty() ? std::make_pair(0, 0) : SizeOf(*picture);
        return outcome;
    };
    auto harness = [&](interp_test::Harness& ioHarness) {
        std::vector<std::string> names;
        for (const auto& [name, text] : methods)
            names.push_back(name);
        ioHarness.DeclareMethods(names);
        for (const auto& [name, text] : methods)
            ioHarness.AddMethod(name, text);
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"byKey", {"12", "\"three\"", "99", "3", "\"nobody\"", "12.4", "3"}},
        {"byNumber", {"10", "1", "51", "7", "60", "\"t\"", "1"}},
        {"intoText", {"1", "10", "7", "1"}},
        {"byVariable", {"12", "99", "3", "12"}},
    };
    for (const auto& [method, values] : cases) {
        // What a first run gives for each value, then the same values as
        // runs of one method, whose line keeps what its first runs found.
        std::vector<Outcome> expected, got;
        for (const std::string& v : values) {
            interp_test::Harness first;
            harness(first);
            expected.push_back(run(first, method, v));
        }
        interp_test::Harness h;
        harness(h);
        for (const std::string& v : values)
            got.push_back(run(h, method, v));
        // (After an error the variables hold what the runs before left.)
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(got[i].fError, expected[i].fError) << method << " " << values[i];
            if (expected[i].fError != 0)
                continue;
            EXPECT_EQ(got[i].fOK, expected[i].fOK) << method << " " << values[i];
            EXPECT_EQ(got[i].fSize, expected[i].fSize) << method << " " << values[i];
        }
        // The first runs themselves: found, not found, by id or by name.
        EXPECT_EQ(expected[0].fError, 0) << method;
        EXPECT_EQ(expected[0].fOK, 1) << method;
    }
    db_SetHostDatabase(nullptr);
}

// The library commands of the language work on the library of the calling
// code's database: listing it in id order, getting a picture by id or by
// name (any case; an empty picture and OK 0 when none matches), storing
// under an id from 0 to 32767 (another id: OK 0, no error), a stored id
// renamed and its picture replaced, removing by id or name.
TEST_F(PictureLibrary, LanguageCommandsListGetStoreAndRemovePictures)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(manager && manager->GetPictureLibrary() != nullptr);
    VPictureLibrary& library = *manager->GetPictureLibrary();
    int32_t id = 12;
    ASSERT_EQ(library.AddPicture(nullptr, id, VString("Twelve"), Square(8, 6), 0), VE_OK);
    id = 3;
    ASSERT_EQ(library.AddPicture(nullptr, id, VString("Three"), Square(4, 4), 0), VE_OK);
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    {
        interp_test::Harness h;
        // One statement at a time, so that a failure names its line.
        const char* const lines[] = {"Get picture from library(12;vPic)",
                                     "vGot:=OK",
                                     "vKept:=vPic",
                                     "Get picture from library(3;vPic)",
                                     "vSmall:=vPic",
                                     "Get picture from library(12;vPic)",
                                     "Get picture from library(\"three\";vByName)",
                                     "vGotName:=OK",
                                     "Get picture from library(\"nobody\";vNone)",
                                     "vGotNone:=OK",
                                     "Set picture to library(vPic;40000;\"Big\")",
                                     "vBig:=OK",
                                     "Set picture to library(vPic;-1;\"Negative\")",
                                     "vNegative:=OK",
                                     "Set picture to library(vByName;12;\"Renamed\")",
                                     "vRenamed:=OK",
                                     "Set picture to library(vPic;20;\"Twenty\")",
                                     "vNew:=OK",
                                     "Remove picture from library(\"nobody\")",
                                     "vRemoveNone:=OK",
                                     "Remove picture from library(\"THREE\")",
                                     "vRemoveName:=OK",
                                     "Remove picture from library(99)",
                                     "vRemoveUnknown:=OK",
                                     "Declare longint array(aIDs;0)",
                                     "Declare text array(aNames;0)",
                                     "Picture library list(aIDs;aNames)",
                                     "vCount:=Array length(aIDs)",
                                     "vFirstID:=aIDs{1}",
                                     "vFirst:=aNames{1}",
                                     "vSecondID:=aIDs{2}",
                                     "vSecond:=aNames{2}"};
        for (const char* line : lines)
            ASSERT_EQ(h.Run(line), 0) << line;
        EXPECT_EQ(h.Real("vGot"), 1);
        // A picture variable read into again takes the new picture; a copy
        // taken before keeps its own.
        for (const auto& [name, size] :
             {std::make_pair("vKept", std::make_pair(8, 6)), std::make_pair("vSmall", std::make_pair(4, 4)),
              std::make_pair("vPic", std::make_pair(8, 6))}) {
            const champvar_template<256>* cell = h.Cell(name);
            ASSERT_TRUE(cell != nullptr && cell->fKind == CV_Picture) << name;
            const VPicture* picture = cv_Get<VPicture*>(*cell, kCVOffPayload);
            ASSERT_NE(picture, nullptr) << name;
            EXPECT_EQ(SizeOf(*picture), size) << name;
        }
        EXPECT_EQ(h.Real("vGotName"), 1);
        EXPECT_EQ(h.Real("vGotNone"), 0);
        const champvar_template<256>* none = h.Cell("vNone");
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->fKind, CV_Picture) << "the picture parameter is set, to an empty picture";
        EXPECT_EQ(h.Real("vBig"), 0);
        EXPECT_EQ(h.Real("vNegative"), 0);
        EXPECT_EQ(h.Real("vRenamed"), 1);
        EXPECT_EQ(h.Real("vNew"), 1);
        EXPECT_EQ(h.Real("vRemoveNone"), 0);
        EXPECT_EQ(h.Real("vRemoveName"), 1);
        EXPECT_EQ(h.Real("vRemoveUnknown"), 0);
        EXPECT_EQ(h.Real("vCount"), 2);
        EXPECT_EQ(h.Real("vFirstID"), 12);
        EXPECT_EQ(h.Text("vFirst"), "Renamed");
        EXPECT_EQ(h.Real("vSecondID"), 20);
        EXPECT_EQ(h.Text("vSecond"), "Twenty");
    }
    VPicture stored;
    ASSERT_TRUE(library.GetPicture(12, stored));
    EXPECT_EQ(SizeOf(stored), (std::pair<int32_t, int32_t>(4, 4))) << "the picture of 12 was replaced";
    EXPECT_FALSE(library.Exist(3));

    // Without a library the list is empty and getting fails.
    V8ZPictureManager::SetManager(fDatabase.Get(), nullptr);
    {
        interp_test::Harness h;
        ASSERT_EQ(h.Run("Declare longint array(aIDs;3)\nDeclare text array(aNames;3)\n"
                        "Picture library list(aIDs;aNames)\nvCount:=Array length(aIDs)+Array length(aNames)\n"
                        "Get picture from library(12;vPic)\nvGot:=OK"),
                  0);
        EXPECT_EQ(h.Real("vCount"), 0);
        EXPECT_EQ(h.Real("vGot"), 0);
    }
    db_SetHostDatabase(nullptr);
}

// The size of the picture a variable of the harness holds ({-1, -1} when
// it holds no picture, {0, 0} for an empty one, which is not decoded: the
// error of decoding nothing would stay on the task for the next run).
std::pair<int32_t, int32_t> VariableSize(interp_test::Harness& ioHarness, const char* inName)
{
    const champvar_template<256>* cell = ioHarness.Cell(inName);
    const VPicture* picture =
        cell != nullptr && cell->fKind == CV_Picture ? cv_Get<VPicture*>(*cell, kCVOffPayload) : nullptr;
    if (picture == nullptr)
        return {-1, -1};
    return picture->IsPictEmpty() ? std::make_pair(0, 0) : SizeOf(*picture);
}

// A picture read from the library belongs to its variable: the library's
// picture replaced, its cache washed, or the variable transformed in place
// leave the other one as it was; the next read takes the new picture.
TEST_F(PictureLibrary, ALibraryReadIsTheVariablesOwnPicture)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VPictureLibrary* library = V8ZPictureManager::Of(fDatabase.Get())->GetPictureLibrary();
    ASSERT_NE(library, nullptr);
    int32_t id = 12;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Twelve"), Square(8, 6), 0), VE_OK);
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    InstallPictureCommands();
    {
        interp_test::Harness h;
        ASSERT_EQ(h.Run("Get picture from library(12;vPic)\nGet picture from library(12;vScaled)"), 0);
        ASSERT_EQ(library->UpdatePicture(nullptr, 12, Square(2, 3)), VE_OK);
        V8ZPictureManager::Of(fDatabase.Get())->AutoWash(true);
        EXPECT_EQ(VariableSize(h, "vPic"), std::make_pair(8, 6)) << "read before the change";
        // Twice as wide, half as high: the cached picture must not follow.
        ASSERT_EQ(h.Run("Transform picture(vScaled;1;2;0.5)\nGet picture from library(12;vNew)\nvGot:=OK"), 0);
        EXPECT_EQ(VariableSize(h, "vScaled"), std::make_pair(16, 3));
        EXPECT_EQ(VariableSize(h, "vNew"), std::make_pair(2, 3));
        EXPECT_EQ(h.Real("vGot"), 1);
        ASSERT_EQ(h.Run("Transform picture(vNew;1;3;3)\nGet picture from library(12;vAgain)"), 0);
        EXPECT_EQ(VariableSize(h, "vNew"), std::make_pair(6, 9));
        EXPECT_EQ(VariableSize(h, "vAgain"), std::make_pair(2, 3)) << "the cache kept its own picture";
        // The same id read again into a variable that held its picture and
        // was transformed in place since: the library's picture again.
        ASSERT_EQ(h.Run("Transform picture(vAgain;1;2;2)\nGet picture from library(12;vAgain)\nvGot:=OK"), 0);
        EXPECT_EQ(VariableSize(h, "vAgain"), std::make_pair(2, 3));
        EXPECT_EQ(h.Real("vGot"), 1);
        VPicture stored;
        ASSERT_TRUE(library->GetPicture(12, stored));
        EXPECT_EQ(SizeOf(stored), std::make_pair(2, 3));
    }
    db_SetHostDatabase(nullptr);
}

// Ids no item has: OK 0 and the variable emptied, also for an id whose
// picture was read into the cache before it was removed, for an id another
// library of the same store removed, and for one whose item left a map
// written anew while its picture stays in the store (both seen once the
// library follows the store).
TEST_F(PictureLibrary, AMissingIdEmptiesTheVariable)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VPictureLibrary* library = V8ZPictureManager::Of(fDatabase.Get())->GetPictureLibrary();
    ASSERT_NE(library, nullptr);
    for (int32_t n : {3, 5, 7, 9}) {
        int32_t id = n;
        ASSERT_EQ(library->AddPicture(nullptr, id, VString(std::to_string(n).c_str()), Square(n, n), 0), VE_OK);
    }
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    {
        interp_test::Harness h;
        ASSERT_EQ(h.Run("Get picture from library(5;vPic)\nGet picture from library(7;vPic)\n"
                        "Get picture from library(9;vPic)"),
                  0);
        ASSERT_EQ(library->DeletePicture(nullptr, nullptr, 7), VE_OK);
        VRefPtr<VPictureLibrary> other = AdoptRef(new VPictureLibrary(fDatabase.Get()));
        ASSERT_EQ(other->DeletePicture(nullptr, nullptr, 9), VE_OK);
        library->UpdateTimeStamp();
        ASSERT_TRUE(library->Exist(5));
        VValueBag map;
        (void)map.SetLong(VValueBag::StKey("count"), 1);
        (void)map.AddElement(VValueBag::StKey("item"), Item(3, "3").Get());
        PutMap(map);
        library->UpdateTimeStamp();
        ASSERT_FALSE(library->Exist(5));
        ASSERT_TRUE(Has(kPictLibPictureType, 5)) << "the picture stays, without its item";
        for (const char* id : {"5", "7", "9", "99", "-1", "0", "32768", "\"nobody\"", "\"\""}) {
            SCOPED_TRACE(id);
            ASSERT_EQ(h.Run(std::string("Get picture from library(3;vPic)\nGet picture from library(") + id +
                            ";vPic)\nvGot:=OK"),
                      0);
            EXPECT_EQ(h.Real("vGot"), 0);
            EXPECT_EQ(VariableSize(h, "vPic"), std::make_pair(0, 0));
        }
        ASSERT_EQ(h.Run("Get picture from library(3;vPic)\nvGot:=OK"), 0);
        EXPECT_EQ(h.Real("vGot"), 1);
        EXPECT_EQ(VariableSize(h, "vPic"), std::make_pair(3, 3));
    }
    db_SetHostDatabase(nullptr);
}

// An id given as a number names its item as the number rounds to the
// nearest whole one (halves to the even one), whether it comes as a real,
// a longint variable or an expression; a number far beyond the longint
// range names none, and a text names an item by its name.
TEST_F(PictureLibrary, NumbersNameTheItemTheyRoundTo)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VPictureLibrary* library = V8ZPictureManager::Of(fDatabase.Get())->GetPictureLibrary();
    ASSERT_NE(library, nullptr);
    for (const auto& [n, width] : {std::make_pair(12, 8), std::make_pair(13, 5), std::make_pair(14, 3)}) {
        int32_t id = n;
        ASSERT_EQ(library->AddPicture(nullptr, id, VString(std::to_string(n).c_str()), Square(width, 2), 0), VE_OK);
    }
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    {
        interp_test::Harness h;
        ASSERT_EQ(h.Run("Declare longint(vLong)\nvLong:=14\nvReal:=12.6"), 0);
        const struct {
            const char* fID;
            int fWidth;   // 0: none found
        } cases[] = {{"12", 8},    {"12.4", 8},    {"11.6", 8},         {"12.5", 8}, {"13.5", 3},  {"vLong", 3},
                     {"vReal", 5}, {"vLong-1", 5}, {"(vLong%2)+12", 8}, {"-12", 0},  {"1e300", 0}, {"\"13\"", 5}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.fID);
            ASSERT_EQ(h.Run(std::string("Get picture from library(14;vPic)\nGet picture from library(") + c.fID +
                            ";vPic)\nvGot:=OK"),
                      0);
            EXPECT_EQ(h.Real("vGot"), c.fWidth != 0 ? 1 : 0);
            EXPECT_EQ(VariableSize(h, "vPic"), c.fWidth != 0 ? std::make_pair(c.fWidth, 2) : std::make_pair(0, 0));
        }
    }
    db_SetHostDatabase(nullptr);
}

// A variable (global or local) read again from the same item keeps the
// library's picture, and stays its own: a copy taken between the reads, a
// change of the library's picture and a change of the variable by the
// method each leave the others as they were.
TEST_F(PictureLibrary, ReadingTheSameItemAgainKeepsTheVariableItsOwn)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VPictureLibrary* library = V8ZPictureManager::Of(fDatabase.Get())->GetPictureLibrary();
    ASSERT_NE(library, nullptr);
    int32_t id = 12;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Twelve"), Square(8, 6), 0), VE_OK);
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    InstallPictureCommands();
    {
        interp_test::Harness h;
        ASSERT_EQ(h.Run("Get picture from library(12;vPic)\nvCopy:=vPic\nGet picture from library(12;vPic)\n"
                        "vGot:=OK\nTransform picture(vPic;1;2;2)\nGet picture from library(12;vAgain)\n"
                        "Get picture from library(12;vAgain)"),
                  0);
        EXPECT_EQ(h.Real("vGot"), 1);
        EXPECT_EQ(VariableSize(h, "vPic"), std::make_pair(16, 12)) << "changed by the method";
        EXPECT_EQ(VariableSize(h, "vCopy"), std::make_pair(8, 6));
        EXPECT_EQ(VariableSize(h, "vAgain"), std::make_pair(8, 6));
        ASSERT_EQ(h.Run("Get picture from library(12;vPic)"), 0);
        EXPECT_EQ(VariableSize(h, "vPic"), std::make_pair(8, 6)) << "the library's picture again";
        // A method's local takes it the same way.
        h.AddMethod("readLocal", "Declare picture($p)\nGet picture from library(12;$p)\n"
                                 "Get picture from library(12;$p)\nvFromLocal:=$p\nTransform picture($p;1;2;2)");
        ASSERT_EQ(h.Run("readLocal"), 0);
        EXPECT_EQ(VariableSize(h, "vFromLocal"), std::make_pair(8, 6));

        ASSERT_EQ(library->UpdatePicture(nullptr, 12, Square(2, 3)), VE_OK);
        ASSERT_EQ(h.Run("Get picture from library(12;vAgain)\nGet picture from library(12;vAgain)"), 0);
        EXPECT_EQ(VariableSize(h, "vAgain"), std::make_pair(2, 3)) << "the changed picture, not the one held";
        EXPECT_EQ(VariableSize(h, "vPic"), std::make_pair(8, 6));
        EXPECT_EQ(VariableSize(h, "vCopy"), std::make_pair(8, 6));
    }
    db_SetHostDatabase(nullptr);
}

// Two processes read the library at once on their own threads while this
// one replaces the picture they read, again and again, and adds and
// removes another: every read finds its picture, whole, as it was before
// or after a change.
TEST_F(PictureLibrary, TwoProcessesReadWhileTheLibraryIsEdited)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VPictureLibrary* library = V8ZPictureManager::Of(fDatabase.Get())->GetPictureLibrary();
    ASSERT_NE(library, nullptr);
    const VPicture pictures[] = {Square(8, 6), Square(2, 3, VColor(0, 90, 0))};
    int32_t id = 12;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Twelve"), pictures[0], 0), VE_OK);
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    InstallPictureCommands();
    {
        interp_test::Harness h;
        // The byte sizes of the two pictures as the language sees them.
        ASSERT_EQ(h.Run("Get picture from library(12;vPic)\nvFirst:=Picture size(vPic)"), 0);
        ASSERT_EQ(library->UpdatePicture(nullptr, 12, pictures[1]), VE_OK);
        ASSERT_EQ(h.Run("Get picture from library(12;vPic)\nvSecond:=Picture size(vPic)"), 0);
        const std::string first = std::to_string(int64_t(h.Real("vFirst")));
        const std::string second = std::to_string(int64_t(h.Real("vSecond")));
        ASSERT_NE(first, second);
        // Each process reads until it saw the picture change five times
        // (the first read counts as one), or gives up after many turns.
        h.DeclareMethods({"m"});
        h.AddMethod("m", "vRead:=0\nvTurns:=0\nvBad:=0\nvChanges:=0\nvLast:=0\nRepeat\n"
                         "Get picture from library(12;vPic)\nvRead:=vRead+OK\nvTurns:=vTurns+1\n"
                         "vS:=Picture size(vPic)\nIf ((vS#" +
                             first + ") & (vS#" + second +
                             "))\nvBad:=vBad+1\nEnd if\nIf (vS#vLast)\nvChanges:=vChanges+1\nvLast:=vS\nEnd if\n"
                             "Until ((vChanges>=6) | (vTurns>=200000))");
        VDBLanguageContext_interpreted other(&h.Root());
        auto real = [](VDBLanguageContext_interpreted& inContext, const char* inName) {
            const std::string name = std::string(1, char(std::strlen(inName))) + inName;
            const V8ZVariables::Entry* e =
                inContext.FindVariable(1, reinterpret_cast<const unsigned char*>(name.c_str()), false);
            if (e == nullptr)
                return -1.0;
            return e->fValue.fKind == CV_Long ? double(cv_Get<int32_t>(e->fValue, kCVOffPayload))
                                              : cv_Get<double>(e->fValue, kCVOffPayload);
        };
        auto run = [](VDBLanguageContext_interpreted& ioContext) {
            champvar_template<256> r;
            r.fKind = CV_Undefined;
            return ioContext.ExecuteProjectMethod(VString("m"), 0, &r);
        };
        std::atomic<int> running{2};
        int32_t errors[2] = {-1, -1};
        std::thread readers[] = {std::thread([&] {
                                     errors[0] = run(h.Context());
                                     --running;
                                 }),
                                 std::thread([&] {
                                     errors[1] = run(other);
                                     --running;
                                 })};
        int edits = 0;
        VError editError = VE_OK;
        while (running.load() > 0 && editError == VE_OK) {
            editError = library->UpdatePicture(nullptr, 12, pictures[edits % 2]);
            int32_t extra = 30;
            if (editError == VE_OK)
                editError = library->AddPicture(nullptr, extra, VString("Thirty"), pictures[1], 0);
            if (editError == VE_OK)
                editError = library->DeletePicture(nullptr, nullptr, 30);
            ++edits;
            // Each edit writes the store under the library's lock: the
            // readers get their turns in between.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(editError, VE_OK);
        for (auto* context : {&h.Context(), &other}) {
            EXPECT_EQ(real(*context, "vChanges"), 6.0) << "the reads saw the edits";
            EXPECT_EQ(real(*context, "vRead"), real(*context, "vTurns")) << "every read found its picture";
            EXPECT_EQ(real(*context, "vBad"), 0.0);
        }
        EXPECT_EQ(errors[0], 0);
        EXPECT_EQ(errors[1], 0);
    }
    db_SetHostDatabase(nullptr);
}

// Two processes read while the database's manager is replaced again and
// again: each read goes through the manager it found, which stays alive
// until the database closes, and finds its picture.
TEST_F(PictureLibrary, ReadsGoOnWhileTheManagerIsReplaced)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    int32_t id = 12;
    ASSERT_EQ(V8ZPictureManager::Of(fDatabase.Get())
                  ->GetPictureLibrary()
                  ->AddPicture(nullptr, id, VString("Twelve"), Square(8, 6), 0),
              VE_OK);
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    {
        interp_test::Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", "vRead:=0\nFor (vI;1;3000)\nGet picture from library(12;vPic)\nvRead:=vRead+OK\nEnd for");
        VDBLanguageContext_interpreted other(&h.Root());
        auto run = [](VDBLanguageContext_interpreted& ioContext) {
            champvar_template<256> r;
            r.fKind = CV_Undefined;
            return ioContext.ExecuteProjectMethod(VString("m"), 0, &r);
        };
        std::atomic<int> running{2};
        int32_t errors[2] = {-1, -1};
        std::thread readers[] = {std::thread([&] {
                                     errors[0] = run(h.Context());
                                     --running;
                                 }),
                                 std::thread([&] {
                                     errors[1] = run(other);
                                     --running;
                                 })};
        for (int replaced = 0; replaced < 50 && running.load() > 0; ++replaced) {
            V8ZPictureManager::CreateForDatabase(fDatabase.Get());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(errors[0], 0);
        EXPECT_EQ(errors[1], 0);
        EXPECT_EQ(h.Real("vRead"), 3000);
        const V8ZVariables::Entry* read =
            other.FindVariable(1, reinterpret_cast<const unsigned char*>("\x05vRead"), false);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->fValue.fKind == CV_Long ? double(cv_Get<int32_t>(read->fValue, kCVOffPayload))
                                                : cv_Get<double>(read->fValue, kCVOffPayload),
                  3000.0);
    }
    db_SetHostDatabase(nullptr);
}

// The database closed (its manager released) and opened again: reads
// fail while it is closed, pictures read before keep theirs, and the new
// manager's library reads what the store holds, changes made before the
// close among them.
TEST_F(PictureLibrary, ReadsFollowTheDatabaseClosedAndOpenedAgain)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VPictureLibrary* library = V8ZPictureManager::Of(fDatabase.Get())->GetPictureLibrary();
    ASSERT_NE(library, nullptr);
    int32_t id = 12;
    ASSERT_EQ(library->AddPicture(nullptr, id, VString("Twelve"), Square(8, 6), 0), VE_OK);
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    {
        interp_test::Harness h;
        ASSERT_EQ(h.Run("Get picture from library(12;vBefore)"), 0);
        ASSERT_EQ(h.Run("Set picture to library(vBefore;5;\"Five\")\nvStored:=OK"), 0);
        EXPECT_EQ(h.Real("vStored"), 1);
        V8ZPictureManager::SetManager(fDatabase.Get(), nullptr);
        EXPECT_EQ(V8ZPictureManager::Of(fDatabase.Get()), nullptr);
        ASSERT_EQ(h.Run("Get picture from library(12;vClosed)\nvGotClosed:=OK"), 0);
        EXPECT_EQ(h.Real("vGotClosed"), 0);
        EXPECT_EQ(VariableSize(h, "vBefore"), std::make_pair(8, 6)) << "the manager and its cache are gone";

        V8ZPictureManager::CreateForDatabase(fDatabase.Get());
        ASSERT_NE(V8ZPictureManager::Of(fDatabase.Get()), nullptr);
        ASSERT_EQ(h.Run("Get picture from library(12;vAfter)\nvGot:=OK\n"
                        "Get picture from library(\"five\";vFive)\nvGotFive:=OK"),
                  0);
        EXPECT_EQ(h.Real("vGot"), 1);
        EXPECT_EQ(h.Real("vGotFive"), 1);
        EXPECT_EQ(VariableSize(h, "vAfter"), std::make_pair(8, 6));
        EXPECT_EQ(VariableSize(h, "vFive"), std::make_pair(8, 6));
    }
    db_SetHostDatabase(nullptr);
}

// Two processes read while the database is closed (its managers released)
// and opened again, over and over: a read finds the picture whole or, while
// the database is closed, OK 0; no reader uses a manager
// after it went (the managers of a close go once the readers that found
// them have left their reads), and every one of them goes in the end.
TEST_F(PictureLibrary, ReadsGoOnWhileTheDatabaseClosesAndOpens)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    int32_t id = 12;
    ASSERT_EQ(V8ZPictureManager::Of(fDatabase.Get())
                  ->GetPictureLibrary()
                  ->AddPicture(nullptr, id, VString("Twelve"), Square(8, 6), 0),
              VE_OK);
    db_SetHostDatabase(fDatabase.Get());
    InstallPictureLibraryCommands();
    InstallPictureCommands();
    {
        interp_test::Harness h;
        ASSERT_EQ(h.Run("Get picture from library(12;vPic)\nvSize:=Picture size(vPic)"), 0);
        const std::string size = std::to_string(int64_t(h.Real("vSize")));
        h.DeclareMethods({"m"});
        h.AddMethod("m", "vRead:=0\nvBad:=0\nFor (vI;1;20000)\nGet picture from library(12;vPic)\nvGot:=OK\n"
                         "vRead:=vRead+vGot\nIf (vGot=1)\nIf (Picture size(vPic)#" +
                             size + ")\nvBad:=vBad+1\nEnd if\nEnd if\nEnd for");
        VDBLanguageContext_interpreted other(&h.Root());
        auto run = [](VDBLanguageContext_interpreted& ioContext) {
            champvar_template<256> r;
            r.fKind = CV_Undefined;
            return ioContext.ExecuteProjectMethod(VString("m"), 0, &r);
        };
        auto real = [](VDBLanguageContext_interpreted& inContext, const char* inName) {
            const std::string name = std::string(1, char(std::strlen(inName))) + inName;
            const V8ZVariables::Entry* e =
                inContext.FindVariable(1, reinterpret_cast<const unsigned char*>(name.c_str()), false);
            if (e == nullptr)
                return -1.0;
            return e->fValue.fKind == CV_Long ? double(cv_Get<int32_t>(e->fValue, kCVOffPayload))
                                              : cv_Get<double>(e->fValue, kCVOffPayload);
        };
        std::atomic<int> running{2};
        int32_t errors[2] = {-1, -1};
        std::thread readers[] = {std::thread([&] {
                                     errors[0] = run(h.Context());
                                     --running;
                                 }),
                                 std::thread([&] {
                                     errors[1] = run(other);
                                     --running;
                                 })};
        int closes = 0;
        while (running.load() > 0) {
            V8ZPictureManager::SetManager(fDatabase.Get(), nullptr);
            std::this_thread::yield();
            V8ZPictureManager::CreateForDatabase(fDatabase.Get());
            ++closes;
        }
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_GT(closes, 0);
        for (auto* context : {&h.Context(), &other}) {
            EXPECT_EQ(real(*context, "vBad"), 0.0);
            EXPECT_GE(real(*context, "vRead"), 0.0);
        }
        EXPECT_EQ(errors[0], 0);
        EXPECT_EQ(errors[1], 0);
        // Open again at the end: the store's picture as it was.
        ASSERT_EQ(h.Run("Get picture from library(12;vAfter)\nvGot:=OK\nvSizeAfter:=Picture size(vAfter)"), 0);
        EXPECT_EQ(h.Real("vGot"), 1);
        EXPECT_EQ(h.Real("vSizeAfter"), h.Real("vSize"));
    }
    V8ZPictureManager::SetManager(fDatabase.Get(), nullptr);
    VReadSections::Reclaim();
    EXPECT_EQ(VReadSections::CountWaiting(), 0u) << "every manager and table went once the readers left";
    db_SetHostDatabase(nullptr);
}

// A manager replaced while the database is open stays alive until the
// database closes (code that read it without a count may still use it);
// the close releases the current one and those replaced.
TEST_F(PictureLibrary, AReplacedManagerLivesUntilTheDatabaseCloses)
{
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    VRefPtr<V8ZPictureManager> first = AdoptRef(V8ZPictureManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(first);
    const int32_t held = first->GetRefCount();
    V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    V8ZPictureManager* second = V8ZPictureManager::Of(fDatabase.Get());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.Get());
    EXPECT_EQ(first->GetRefCount(), held - 1) << "the list of managers let it go, the database did not";
    V8ZPictureManager::SetManager(fDatabase.Get(), nullptr);
    EXPECT_EQ(first->GetRefCount(), 1) << "only this test holds it";
    EXPECT_EQ(V8ZPictureManager::Of(fDatabase.Get()), nullptr);
}

}   // namespace ovak::restest
