// Entities and entity collections over a real data file: the entities a
// collection gives, its language form read back by the manager, ordering
// by text with the highlight following its records (copies included),
// collections of some positions, and the update after deletions.
#include <algorithm>

#include "../base/EngineFixture.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/engine/DB8ZEntity.h"
#include "platform/engine/DB8ZRangedSelection.h"

namespace ovak::test {
namespace {

class EntityTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        fTable = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(fTable);
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
        fCtx = Adopt(fBase->NewContext());
        const char* names[] = {"Eve", "Dan", "Cid", "Bea", "Ada", "Fay"};
        const int32_t nums[] = {3, 1, 3, 2, 1, 2};
        for (int i = 0; i < 6; ++i) {
            auto r = Adopt(fTable->NewRecord(fCtx.Get(), err));
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(nums[i])), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kString, VString(names[i])), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
            fIDs.push_back(r->GetID());
        }
        auto all = Adopt(fTable->AllRecords(fCtx.Get(), err));
        fEntities = Adopt(new CDB8ZEntityCollection(fTable.Get(), all.Get()));
    }
    VString NameAt(const CDB8ZEntityCollection& inCollection, int32_t inPos)
    {
        VError err;
        auto entity = Adopt(inCollection.RetainNthEntity(inPos, fCtx.Get(), err));
        VJSONValue v;
        if (!entity || !entity->GetAttribute(VString("Name"), v) || !v.IsString())
            return VString("?");
        return *v.GetStringPtr();
    }
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZBaseContext> fCtx;
    VRefPtr<CDB8ZEntityCollection> fEntities;
    std::vector<int32_t> fIDs;
};

TEST_F(EntityTest, GivesItsEntitiesAndReadsBackItsLanguageForm)
{
    ASSERT_EQ(fEntities->CountEntities(fCtx.Get()), 6);
    EXPECT_EQ(NameAt(*fEntities, 0), VString("Eve"));
    EXPECT_EQ(NameAt(*fEntities, 5), VString("Fay"));
    VError err;
    EXPECT_FALSE(Adopt(fEntities->RetainNthEntity(6, fCtx.Get(), err)));
    EXPECT_FALSE(Adopt(fEntities->RetainNthEntity(-1, fCtx.Get(), err)));

    CDB8ZManager* manager = CDB8ZManager::Get();
    auto object = Adopt(manager->NewEntityCollectionObject(fEntities.Get()));
    VJSONValue value(object.Get());
    EXPECT_EQ(Adopt(manager->RetainEntityCollection(value)).Get(), fEntities.Get());
    EXPECT_EQ(object->GetProperty(VString("length")).GetNumber(), 6.0);
    // Neither a plain object, an array nor an entity is a collection.
    auto plain = Adopt(new VJSONObject());
    auto array = Adopt(new VJSONArray());
    EXPECT_FALSE(Adopt(manager->RetainEntityCollection(VJSONValue(plain.Get()))));
    EXPECT_FALSE(Adopt(manager->RetainEntityCollection(VJSONValue(array.Get()))));
    EXPECT_FALSE(Adopt(manager->RetainEntityCollection(VJSONValue(JSON_null))));

    // An entity's object shows its fields; a change in memory moves the
    // stamp and the yes/no state but writes nothing.
    auto entity = Adopt(fEntities->RetainNthEntity(1, fCtx.Get(), err));
    ASSERT_TRUE(entity);
    auto entityObject = Adopt(manager->NewEntityObject(entity.Get()));
    VJSONValue entityValue(entityObject.Get());
    EXPECT_EQ(Adopt(manager->RetainEntity(entityValue)).Get(), entity.Get());
    EXPECT_FALSE(Adopt(manager->RetainEntity(value)));
    EXPECT_FALSE(Adopt(manager->RetainEntityCollection(entityValue)));
    EXPECT_EQ(*entityObject->GetProperty(VString("Name")).GetStringPtr(), VString("Dan"));
    EXPECT_EQ(entityObject->GetProperty(VString("Num")).GetNumber(), 1.0);
    const int32_t stamp = entity->GetStamp();
    EXPECT_FALSE(entity->IsModified());
    ASSERT_TRUE(entityObject->SetProperty(VString("Name"), VJSONValue(VString("Don"))));
    EXPECT_TRUE(entity->IsModified());
    EXPECT_NE(entity->GetStamp(), stamp);
    EXPECT_EQ(*entityObject->GetProperty(VString("Name")).GetStringPtr(), VString("Don"));
    EXPECT_EQ(NameAt(*fEntities, 1), VString("Dan"));
}

TEST_F(EntityTest, OrdersByTextAndTheHighlightFollowsItsRecords)
{
    // Ada(1) Dan(1) Bea(2) Fay(2) Cid(3) Eve(3), descending: Eve Cid Fay Bea Dan Ada.
    CDB8ZRangedSelection keep;
    keep.Add(0);   // Eve
    keep.Add(4);   // Ada
    VError err;
    VRefPtr<CDB8ZRangedSelection> kept;
    auto up = Adopt(fEntities->OrderBy(VString("Num ,  Name ASC"), fCtx.Get(), &keep, &kept, err));
    ASSERT_TRUE(up) << err;
    std::vector<VString> names;
    for (int32_t p = 0; p < 6; ++p)
        names.push_back(NameAt(*up, p));
    EXPECT_EQ(names, (std::vector<VString>{VString("Ada"), VString("Dan"), VString("Bea"), VString("Fay"),
                                           VString("Cid"), VString("Eve")}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetPositions(), (std::vector<int64_t>{0, 5}));
    EXPECT_EQ(NameAt(*fEntities, 0), VString("Eve"));   // the original keeps its order

    auto down = Adopt(fEntities->OrderBy(VString("Num DESC,Name DESC"), fCtx.Get(), nullptr, nullptr, err));
    ASSERT_TRUE(down);
    EXPECT_EQ(NameAt(*down, 0), VString("Eve"));
    EXPECT_EQ(NameAt(*down, 5), VString("Ada"));

    // A record held twice: each copy's highlight lands on a copy.
    CDB8ZRangedSelection three;
    three.AddRange(0, 1);
    auto twice = Adopt(fEntities->NewFromPositions(three));   // Eve, Dan
    auto eve = Adopt(fEntities->RetainNthEntity(0, fCtx.Get(), err));
    ASSERT_TRUE(twice->AddEntity(eve.Get()));   // Eve, Dan, Eve
    CDB8ZRangedSelection second;
    second.Add(2);
    second.Add(1);
    auto sorted = Adopt(twice->OrderBy(VString("Name"), fCtx.Get(), &second, &kept, err));
    ASSERT_TRUE(sorted);   // Dan, Eve, Eve
    EXPECT_EQ(kept->GetPositions(), (std::vector<int64_t>{0, 2}));

    for (const char* bad : {"", "Nothing", "Num UP", "Num DESC extra", " , "}) {
        err = VE_OK;
        EXPECT_FALSE(Adopt(fEntities->OrderBy(VString(bad), fCtx.Get(), nullptr, nullptr, err))) << bad;
        EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_BAD_QUERY) << bad;
        VErrorContext::Current().Clear();
    }
}

TEST_F(EntityTest, OrderingReportsOnItsProgressAndAStopLeavesItUnmade)
{
    // A progress that records its sessions: the ordering opens one over the
    // entities and ends it, whatever the outcome.
    struct Recording : VProgressIndicator {
        std::vector<int64_t> fMaxima;
        int fEnded = 0;
        bool fStopAtOnce = false;   // the user's stop as the work starts
        void DoBeginSession(int inLevel) override
        {
            VProgressSessionInfo info;
            ASSERT_TRUE(GetSessionInfo(info));
            fMaxima.push_back(info.fLevels[inLevel - 1].fMax);
            if (fStopAtOnce)
                (void)ExchangeStopRequest(1);
        }
        void DoEndSession(int) override { ++fEnded; }
    };
    VError err;
    VRefPtr<Recording> progress = AdoptRef(new Recording);
    auto up = Adopt(fEntities->OrderBy(VString("Name"), fCtx.Get(), nullptr, nullptr, err, progress.Get()));
    ASSERT_TRUE(up) << err;
    EXPECT_EQ(NameAt(*up, 0), VString("Ada"));
    EXPECT_EQ(progress->fMaxima, (std::vector<int64_t>{6}));
    EXPECT_EQ(progress->fEnded, 1);
    EXPECT_EQ(progress->GetLevelCount(), 0);

    // A stop asked: no collection, the interruption reported, the session
    // closed, the original untouched.
    progress->fStopAtOnce = true;
    err = VE_OK;
    EXPECT_FALSE(Adopt(fEntities->OrderBy(VString("Name"), fCtx.Get(), nullptr, nullptr, err, progress.Get())));
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_INTERRUPTED);
    EXPECT_EQ(progress->fEnded, 2);
    EXPECT_EQ(progress->GetLevelCount(), 0);
    EXPECT_EQ(NameAt(*fEntities, 0), VString("Eve"));
    VErrorContext::Current().Clear();
}

TEST_F(EntityTest, PartsChangesAndDeletedRecords)
{
    CDB8ZRangedSelection some;
    some.Add(5);
    some.Add(1);
    some.Add(40);   // past the end: left out
    auto part = Adopt(fEntities->NewFromPositions(some));
    ASSERT_EQ(part->CountEntities(fCtx.Get()), 2);
    EXPECT_EQ(NameAt(*part, 0), VString("Dan"));
    EXPECT_EQ(NameAt(*part, 1), VString("Fay"));
    auto selection = Adopt(part->NewSelection());
    EXPECT_EQ(selection->GetIDs(), (std::vector<int32_t>{fIDs[1], fIDs[5]}));

    // Adding and removing count as changes; another table's entity is refused.
    const int32_t counter = fEntities->GetModificationCounter();
    const int32_t stamp = fEntities->GetStamp();
    ASSERT_TRUE(fEntities->RemoveEntityAt(0));
    EXPECT_FALSE(fEntities->RemoveEntityAt(10));
    EXPECT_EQ(fEntities->GetModificationCounter(), counter + 1);
    EXPECT_NE(fEntities->GetStamp(), stamp);
    VError err;
    auto other = Adopt(fBase->CreateTable(VString("Other"), PeopleFields(), err));
    auto foreign = Adopt(other->NewRecord(fCtx.Get(), err));
    ASSERT_EQ(foreign->Save(), VE_OK);
    auto foreignEntity = Adopt(CDB8ZEntity::Load(other.Get(), foreign->GetID(), fCtx.Get(), err));
    ASSERT_TRUE(foreignEntity);
    EXPECT_FALSE(fEntities->AddEntity(foreignEntity.Get()));

    // A deleted record gives no entity until the collection is updated,
    // which drops it.
    ASSERT_EQ(fTable->DeleteRecord(fIDs[2], fCtx.Get()), VE_OK);   // Cid, now at 1
    EXPECT_FALSE(Adopt(fEntities->RetainNthEntity(1, fCtx.Get(), err)));
    VErrorContext::Current().Clear();
    ASSERT_EQ(fEntities->Update(fCtx.Get()), VE_OK);
    ASSERT_EQ(fEntities->CountEntities(fCtx.Get()), 4);
    EXPECT_EQ(NameAt(*fEntities, 1), VString("Bea"));
}

}   // namespace
}   // namespace ovak::test
