// Process contexts, pausing and resuming transactions, renaming tables and
// fields, and sorting part of a table against a brute-force sort.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "platform/core/VIntlMgr.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8ZDataProperties.h"
#include "tests/platform/engine/base/EngineFixture.h"

namespace ovak::test {
namespace {

class EngineOperationsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(fBase);
        fTable = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(fTable);
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
    }
    int32_t Save(CDB8ZBaseContext* inCtx, int32_t inNum, const char* inName = nullptr)
    {
        VError err;
        auto r = Adopt(fTable->NewRecord(inCtx, err));
        EXPECT_TRUE(r);
        EXPECT_EQ(r->SetFieldValue(kLong, VLong(inNum)), VE_OK);
        if (inName != nullptr) {
            EXPECT_EQ(r->SetFieldValue(kString, VString(inName)), VE_OK);
        }
        EXPECT_EQ(r->Save(), VE_OK);
        return r->GetID();
    }
    int32_t Count(CDB8ZBaseContext* inCtx)
    {
        VError err;
        return fTable->CountRecords(inCtx, err);
    }
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
};

TEST_F(EngineOperationsTest, CacheSizeCountsTheOpenConnections)
{
    // The first context takes the base's own connection to the data file
    // (nothing more is opened); a context that opens its own adds its page
    // cache; closing them takes it away again.
    const uint64_t before = CDB8ZManager::GetCacheSize();
    EXPECT_GT(before, 0u);   // the structure and data connections of the fixture
    auto first = Adopt(CDB8ZManager::Get()->NewContext());
    auto second = Adopt(CDB8ZManager::Get()->NewContext());
    {
        auto ctx = Adopt(first->RetainDataBaseContext(fBase.Get()));
        ASSERT_TRUE(ctx);
        Save(ctx.Get(), 1);
        EXPECT_EQ(CDB8ZManager::GetCacheSize(), before);
        auto other = Adopt(second->RetainDataBaseContext(fBase.Get()));
        ASSERT_TRUE(other);
        Save(other.Get(), 2);
        EXPECT_GT(CDB8ZManager::GetCacheSize(), before);
        first->CloseDataBaseContext(fBase.Get());
        second->CloseDataBaseContext(fBase.Get());
    }
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(CDB8ZManager::GetCacheSize(), before);
}

// The cache a connection counts is the same whether its file was just made
// or opened again, with SQLite's default size and with one that is set.
TEST_F(EngineOperationsTest, CacheSizeOfANewFileIsThatOfTheFileOpenedAgain)
{
    const uint64_t keptSize = CDB8ZManager::GetCacheSetting(), keptReserve = CDB8ZManager::GetCacheReserve();
    const struct {
        uint64_t fSetting;
        const char* fName;
    } cases[] = {{0, "default.8zs"}, {3 << 20, "set.8zs"}};
    for (const auto& c : cases) {
        CDB8ZManager::SetCacheSetting(c.fSetting, keptReserve);
        const uint64_t before = CDB8ZManager::GetCacheSize();
        VError err;
        auto made = Adopt(CDB8ZManager::Get()->CreateBase(Path(c.fName), nullptr, err));
        ASSERT_TRUE(made) << c.fName;
        const uint64_t whenMade = CDB8ZManager::GetCacheSize() - before;
        made->Close();
        made = nullptr;
        EXPECT_EQ(CDB8ZManager::GetCacheSize(), before) << c.fName;
        auto opened = Adopt(CDB8ZManager::Get()->OpenBase(Path(c.fName), 0, true, err));
        ASSERT_TRUE(opened) << c.fName;
        EXPECT_GT(whenMade, 0u) << c.fName;
        EXPECT_EQ(CDB8ZManager::GetCacheSize() - before, whenMade) << c.fName;
        if (c.fSetting != 0) {
            EXPECT_EQ(whenMade, c.fSetting) << c.fName;
        }
        opened->Close();
    }
    CDB8ZManager::SetCacheSetting(keptSize, keptReserve);
}

TEST_F(EngineOperationsTest, ProcessContextKeepsOneBaseContextPerBase)
{
    auto process = Adopt(CDB8ZManager::Get()->NewContext());
    (void)process->GetExtraData().SetString(StPackedDictionaryKey("task_name"), VString("worker"));
    EXPECT_FALSE(Adopt(process->RetainDataBaseContext(fBase.Get(), false)));
    auto a = Adopt(process->RetainDataBaseContext(fBase.Get()));
    auto b = Adopt(process->RetainDataBaseContext(fBase.Get()));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(process->CountDataBaseContexts(), 1);
    VString name;
    EXPECT_TRUE(a->GetExtraData().GetString(StPackedDictionaryKey("task_name"), name));
    EXPECT_EQ(name.ToStdString(), "worker");
    process->CloseDataBaseContext(fBase.Get());
    EXPECT_EQ(process->CountDataBaseContexts(), 0);
    // The caller's reference still works after the process forgot it.
    Save(a.Get(), 1);
    EXPECT_EQ(Count(a.Get()), 1);
}

// Processes open and close their contexts of one base on their own
// threads, each saving a record through its own.
TEST_F(EngineOperationsTest, ContextsOfOneBaseOpenAndCloseOnSeveralThreads)
{
    auto work = [this](int32_t inFirst) {
        for (int32_t i = 0; i < 10; ++i) {
            auto process = Adopt(CDB8ZManager::Get()->NewContext());
            auto ctx = Adopt(process->RetainDataBaseContext(fBase.Get()));
            ASSERT_TRUE(ctx);
            Save(ctx.Get(), inFirst + i);
            process->CloseDataBaseContext(fBase.Get());
        }
    };
    std::thread other(work, 100);
    work(0);
    other.join();
    auto ctx = Adopt(fBase->NewContext());
    EXPECT_EQ(Count(ctx.Get()), 20);
}

// The first context works on the connection the base made the data file
// with; the base's own statements then go through another, so that they
// stay outside the context's transaction as before.
TEST_F(EngineOperationsTest, TheBaseGoesOnWithItsOwnConnectionOnceAContextTookIt)
{
    auto ctx = Adopt(fBase->NewContext());
    auto reader = Adopt(fBase->NewContext());
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    Save(ctx.Get(), 1);
    // The base reads beside the open transaction and does not see its record.
    EXPECT_EQ(fBase->CheckDataFile(false).ToStdString(), "ok");
    VRefPtr<VValueBag> none(db8z_RetainDataFileExtraProperties(fBase.Get()), false);
    EXPECT_EQ(Count(reader.Get()), 0);
    ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
    EXPECT_EQ(Count(reader.Get()), 1);
    // A structure change and the file's properties, written by the base, are
    // the context's to use at once; its roll back takes neither away.
    VError err;
    DB8ZFieldDef late;
    late.fName = "Late";
    late.fType = DB8Z_Long;
    auto field = Adopt(fTable->AddField(late, err));
    ASSERT_TRUE(field);
    VValueBag bag;
    bag.SetString(VValueBag::StKey("note"), VString("kept"));
    ASSERT_EQ(db8z_SetDataFileExtraProperties(fBase.Get(), &bag), VE_OK);
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->SetFieldValue(field->GetPosInRec(), VLong(7)), VE_OK);
    ASSERT_EQ(r->Save(), VE_OK);
    r = nullptr;
    ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);
    EXPECT_EQ(Count(ctx.Get()), 1);
    Save(ctx.Get(), 2);
    EXPECT_EQ(Count(reader.Get()), 2);
    VRefPtr<VValueBag> kept(db8z_RetainDataFileExtraProperties(fBase.Get()), false);
    ASSERT_TRUE(kept);
    VString note;
    EXPECT_TRUE(kept->GetString(VValueBag::StKey("note"), note));
    EXPECT_EQ(note.ToStdString(), "kept");
}

// A context gives the base's connection back when it goes, unless the base
// has another for the data file open now: a connection of a data file closed
// meanwhile never comes back as the new file's.
TEST_F(EngineOperationsTest, AConnectionOfADataFileClosedSinceIsNotTakenBack)
{
    auto onFirst = Adopt(fBase->NewContext());
    Save(onFirst.Get(), 1);
    Save(onFirst.Get(), 2);
    ASSERT_EQ(fBase->CreateDataFile(Path("e.8zd")), VE_OK);
    auto onSecond = Adopt(fBase->NewContext());
    Save(onSecond.Get(), 3);
    onFirst = nullptr;   // gives back the first file's connection
    auto later = Adopt(fBase->NewContext());
    EXPECT_EQ(Count(later.Get()), 1);
    Save(later.Get(), 4);
    EXPECT_EQ(Count(onSecond.Get()), 2);
    later = nullptr;
    onSecond = nullptr;
    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    auto back = Adopt(fBase->NewContext());
    EXPECT_EQ(Count(back.Get()), 2);
}

// Contexts take and give back the base's connection on their threads while
// another thread reads the data file through the base.
TEST_F(EngineOperationsTest, TheBaseConnectionChangesHandsWhileTheBaseReadsOnAnotherThread)
{
    std::atomic<bool> done{false};
    std::thread base([&] {
        while (!done.load()) {
            VRefPtr<VValueBag> bag(db8z_RetainDataFileExtraProperties(fBase.Get()), false);
            EXPECT_EQ(fBase->CheckDataFile(false).ToStdString(), "ok");
        }
    });
    for (int32_t i = 0; i < 30; ++i) {
        auto ctx = Adopt(fBase->NewContext());
        Save(ctx.Get(), i);
    }
    done.store(true);
    base.join();
    auto ctx = Adopt(fBase->NewContext());
    EXPECT_EQ(Count(ctx.Get()), 30);
}

// Records let go on another thread wait in their context's slots while the
// context's own thread takes new records from them: each record handed out
// is held by its taker alone.
TEST_F(EngineOperationsTest, RecordsLetGoOnAnotherThreadComeBackToTheirContext)
{
    auto ctx = Adopt(fBase->NewContext());
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<CDB8ZRecord*> handed;
    bool done = false;
    std::thread releaser([&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (!done || !handed.empty()) {
            if (handed.empty()) {
                ready.wait(lock);
                continue;
            }
            CDB8ZRecord* r = handed.front();
            handed.pop_front();
            lock.unlock();
            r->Release();
            lock.lock();
        }
    });
    VError err;
    for (int32_t i = 0; i < 200; ++i) {
        CDB8ZRecord* r = fTable->NewRecord(ctx.Get(), err);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetRefCount(), 1);
        EXPECT_TRUE(r->IsNew());
        EXPECT_TRUE(r->IsFieldNull(kLong));
        EXPECT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
        EXPECT_EQ(r->Save(), VE_OK);
        std::lock_guard<std::mutex> lock(mutex);
        handed.push_back(r);
        ready.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ready.notify_one();
    }
    releaser.join();
    EXPECT_EQ(Count(ctx.Get()), 200);
}

TEST_F(EngineOperationsTest, PausedTransactionWorksOutsideAndResumes)
{
    auto ctx = Adopt(fBase->NewContext());
    auto other = Adopt(fBase->NewContext());
    // Refusals: nothing to pause, nothing to resume.
    EXPECT_NE(ctx->PauseTransaction(), VE_OK);
    EXPECT_NE(ctx->ResumeTransaction(), VE_OK);

    // A transaction that only read can be paused: changes made meanwhile are
    // committed at once and survive the transaction's roll-back.
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    EXPECT_EQ(Count(ctx.Get()), 0);
    ASSERT_EQ(ctx->PauseTransaction(), VE_OK);
    EXPECT_TRUE(ctx->IsTransactionPaused());
    EXPECT_EQ(ctx->CurrentTransactionLevel(), 0);
    EXPECT_NE(ctx->PauseTransaction(), VE_OK);
    EXPECT_NE(ctx->StartTransaction(), VE_OK);
    EXPECT_NE(ctx->CommitTransaction(), VE_OK);
    Save(ctx.Get(), 10);
    EXPECT_EQ(Count(other.Get()), 1);
    ASSERT_EQ(ctx->ResumeTransaction(), VE_OK);
    EXPECT_EQ(ctx->CurrentTransactionLevel(), 1);
    Save(ctx.Get(), 11);
    EXPECT_EQ(Count(other.Get()), 1);   // inside: not visible elsewhere yet
    ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);
    EXPECT_EQ(Count(other.Get()), 1);   // the paused-time change stays

    // Once the transaction wrote, a change outside it would wait for itself:
    // it is refused at once, reading still works, and the transaction's
    // records keep their locks.
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    VError err;
    int32_t id = Save(ctx.Get(), 12);
    ASSERT_EQ(ctx->PauseTransaction(), VE_OK);
    auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_EQ(r->SetFieldValue(kLong, VLong(13)), VE_OK);
    EXPECT_EQ(ErrorNumber(r->Save()), DB8Z_ERR_BUSY);
    EXPECT_EQ(Count(ctx.Get()), 1);
    auto locked = Adopt(fTable->LoadRecord(id, DB8Z_Lock, other.Get(), err));
    EXPECT_FALSE(locked);   // not committed: not there for others
    ASSERT_EQ(ctx->ResumeTransaction(), VE_OK);
    ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
    EXPECT_EQ(Count(other.Get()), 2);
}

TEST_F(EngineOperationsTest, RenamingTablesAndFieldsKeepsDataAndSurvivesReopen)
{
    auto ctx = Adopt(fBase->NewContext());
    Save(ctx.Get(), 7, "seven");
    CDB8ZField* name = fTable->GetField(kString);
    int32_t stamp = name->GetStamp();
    // Refusals, case-blind like SQLite: another field's name, "rowid", bad names.
    for (const char* bad : {"num", "ROWID", "", "db8z_x"})
        EXPECT_NE(name->SetName(VString(bad), ctx.Get()), VE_OK) << bad;
    EXPECT_EQ(name->GetName().ToStdString(), "Name");
    ASSERT_EQ(name->SetName(VString("Full \"name\""), ctx.Get()), VE_OK);
    EXPECT_GT(name->GetStamp(), stamp);
    ASSERT_EQ(fTable->SetName(VString("Persons"), ctx.Get()), VE_OK);
    Save(ctx.Get(), 8, "eight");

    VRefPtr<CDB8ZQuery> q(fTable->NewQuery(), false);
    VString seven("SEVEN");
    ASSERT_TRUE(q->AddCriterion(name, DB8Z_Equal, &seven));
    VError err;
    auto res = Adopt(fTable->ExecuteQuery(q.Get(), ctx.Get(), {}, err));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->GetCount(), 1);

    ctx = nullptr;
    fTable = nullptr;
    fBase->Close();
    fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
    ASSERT_TRUE(fBase);
    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    fTable = Adopt(fBase->RetainTableByName(VString("Persons")));
    ASSERT_TRUE(fTable);
    auto field = Adopt(fTable->RetainFieldByName(VString("Full \"name\"")));
    ASSERT_TRUE(field);
    ctx = Adopt(fBase->NewContext());
    auto all = Adopt(fTable->AllRecords(ctx.Get(), err));
    ASSERT_EQ(all->CountRecords(), 2);
    auto r = Adopt(fTable->LoadRecord(all->GetRecordID(2), DB8Z_ReadOnly, ctx.Get(), err));
    ASSERT_TRUE(r);
    VString s;
    r->GetFieldValue(field->GetPosInRec())->GetString(s);
    EXPECT_EQ(s.ToStdString(), "eight");
}

// Part of a table (read record by record), with a repeated record and a
// deleted one, and the whole table (read in one scan): both agree with a
// brute-force stable sort on a text ascending then a number descending.
TEST_F(EngineOperationsTest, SortOfPartsAndWholeMatchesBruteForce)
{
    auto ctx = Adopt(fBase->NewContext());
    const char* names[] = {"b", "A", "a", "é", "e", "", "B", "zz", "Z"};
    std::map<int32_t, std::pair<std::string, int32_t>> rows;   // id -> name, num
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    for (int i = 0; i < 400; ++i) {
        const char* n = names[i % 9];
        int32_t num = (i * 37) % 11;
        int32_t id = Save(ctx.Get(), num, *n ? n : nullptr);
        rows[id] = {n, num};
    }
    ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
    VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    auto brute = [&](std::vector<int32_t> ids) {
        std::stable_sort(ids.begin(), ids.end(), [&](int32_t x, int32_t y) {
            auto rx = rows.count(x) ? rows[x] : std::make_pair(std::string(), -1);
            auto ry = rows.count(y) ? rows[y] : std::make_pair(std::string(), -1);
            bool nx = rx.first.empty(), ny = ry.first.empty();
            if (nx != ny)
                return nx;
            if (!nx) {
                CompareResult c = intl->CompareString(VString(rx.first.c_str()), VString(ry.first.c_str()));
                if (c != CR_EQUAL)
                    return c == CR_SMALLER;
            }
            if ((rx.second < 0) != (ry.second < 0))
                return ry.second < 0;   // a deleted record's null number comes last descending
            return rx.second > ry.second;
        });
        return ids;
    };
    auto crit = Adopt(fTable->NewSortingCriteria());
    ASSERT_TRUE(crit->AddCriterion(fTable->GetField(kString), true));
    ASSERT_TRUE(crit->AddCriterion(fTable->GetField(kLong), false));
    VError err;
    auto all = Adopt(fTable->AllRecords(ctx.Get(), err));
    std::vector<int32_t> ids = all->GetIDs();
    std::mt19937 rng(5);
    std::shuffle(ids.begin(), ids.end(), rng);
    ASSERT_EQ(fTable->DeleteRecord(ids[3], ctx.Get()), VE_OK);
    rows.erase(ids[3]);
    std::vector<int32_t> part(ids.begin(), ids.begin() + 30);
    part.push_back(part[5]);
    for (auto& input : {part, ids}) {
        auto sel = Adopt(fTable->NewSelection());
        sel->SetIDs(input);
        ASSERT_TRUE(sel->SortSelection(crit.Get(), ctx.Get(), err));
        EXPECT_EQ(sel->GetIDs(), brute(input)) << input.size();
    }
}

}  // namespace
}  // namespace ovak::test
