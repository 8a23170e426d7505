// A new structure or data file is a WAL file from its creation on: its
// header says so on disk at once, no rollback journal is left beside it,
// and what was saved in it is there when it is opened again. A plain new
// file begins as a copy of the blank file of its kind: it ends as the same
// file its statements make, with identifiers of its own.
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/engine/DB8ZFileIO.h"
#include "platform/engine/detail/DB8ZSql.h"
#include "tests/platform/engine/base/EngineFixture.h"

namespace ovak::test {
namespace {

// Bytes 18 and 19 of an SQLite file's header are 2 in WAL mode.
bool HeaderSaysWAL(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    char header[20] = {};
    in.read(header, sizeof header);
    return in.gcount() == sizeof header && header[18] == 2 && header[19] == 2;
}

TEST_F(EngineTest, NewFilesAreWALFilesAndKeepWhatWasSaved)
{
    for (const bool faster : {false, true}) {
        SCOPED_TRACE(faster ? "faster commits" : "synced commits");
        const std::string s = faster ? "fs.8zs" : "s.8zs", d = faster ? "fd.8zd" : "d.8zd";
        VError err;
        {
            auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path(s.c_str()), nullptr, err));
            ASSERT_TRUE(base);
            base->SetFasterCommits(faster);
            std::vector<DB8ZFieldDef> f(1);
            f[0].fName = "Num";
            f[0].fType = DB8Z_Long;
            auto table = Adopt(base->CreateTable(VString("T"), f, err));
            ASSERT_TRUE(table);
            ASSERT_EQ(base->CreateDataFile(Path(d.c_str())), VE_OK);
            for (const std::string& name : {s, d}) {
                EXPECT_TRUE(HeaderSaysWAL(fDir + "/" + name)) << name;
                EXPECT_FALSE(std::filesystem::exists(fDir + "/" + name + "-journal")) << name;
            }
            auto ctx = Adopt(base->NewContext());
            auto rec = Adopt(table->NewRecord(ctx.Get(), err));
            ASSERT_TRUE(rec);
            ASSERT_EQ(rec->SetFieldValue(1, VLong(42)), VE_OK);
            ASSERT_EQ(rec->Save(), VE_OK);
            rec = nullptr;
            ctx = nullptr;
            base->Close();
        }
        auto base = Adopt(CDB8ZManager::Get()->OpenBase(Path(s.c_str()), 0, true, err));
        ASSERT_TRUE(base);
        ASSERT_EQ(base->OpenDataFile(Path(d.c_str()), true), VE_OK);
        auto table = Adopt(base->RetainTable(1));
        auto ctx = Adopt(base->NewContext());
        auto rec = Adopt(table->LoadRecord(1, DB8Z_ReadOnly, ctx.Get(), err));
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->GetFieldValue(1)->GetLong(), 42);
        rec = nullptr;
        ctx = nullptr;
        base->Close();
    }
}

// A base's close ends both files at once: the structure file's log and
// shared memory go with the data file's, the structure changes made last
// (a table and an index after the data file) are in the file itself, and
// a base whose data file never opened closes its structure file alone.
TEST_F(EngineTest, ClosingABaseEndsTheLogsOfBothItsFiles)
{
    const auto companions = [this](const std::string& inName) {
        std::vector<std::string> left;
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            if (std::filesystem::exists(fDir + "/" + inName + suffix))
                left.push_back(inName + suffix);
        return left;
    };
    for (const bool withData : {true, false}) {
        SCOPED_TRACE(withData ? "with its data file" : "structure alone");
        const std::string s = withData ? "s.8zs" : "alone.8zs", d = "d.8zd";
        VError err;
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path(s.c_str()), nullptr, err));
        ASSERT_TRUE(base);
        std::vector<DB8ZFieldDef> f(1);
        f[0].fName = "Num";
        f[0].fType = DB8Z_Long;
        auto first = Adopt(base->CreateTable(VString("T"), f, err));
        ASSERT_TRUE(first);
        if (withData) {
            ASSERT_EQ(base->CreateDataFile(Path(d.c_str())), VE_OK);
        }
        auto second = Adopt(base->CreateTable(VString("U"), f, err));
        ASSERT_TRUE(second);
        auto ix = Adopt(base->CreateIndex({second->GetField(1)}, false, VString("u_num"), err));
        ASSERT_TRUE(ix);
        if (withData) {
            auto ctx = Adopt(base->NewContext());
            auto rec = Adopt(second->NewRecord(ctx.Get(), err));
            ASSERT_TRUE(rec);
            ASSERT_EQ(rec->SetFieldValue(1, VLong(7)), VE_OK);
            ASSERT_EQ(rec->Save(), VE_OK);
        }
        base->Close();
        EXPECT_EQ(companions(s), std::vector<std::string>());
        EXPECT_EQ(companions(d), std::vector<std::string>());
        base->Close();   // a second close finds nothing left to do
        base = nullptr;

        base = Adopt(CDB8ZManager::Get()->OpenBase(Path(s.c_str()), 0, true, err));
        ASSERT_TRUE(base);
        ASSERT_EQ(base->CountTables(), 2);
        auto table = Adopt(base->RetainTableByName(VString("U")));
        ASSERT_TRUE(table);
        if (withData) {
            ASSERT_EQ(base->OpenDataFile(Path(d.c_str()), true), VE_OK);
            auto ctx = Adopt(base->NewContext());
            auto rec = Adopt(table->LoadRecord(1, DB8Z_ReadOnly, ctx.Get(), err));
            ASSERT_TRUE(rec);
            EXPECT_EQ(rec->GetFieldValue(1)->GetLong(), 7);
        }
        base->Close();
    }
}

// Fields added while the data file is closed get their columns when it next
// opens, also those whose names SQLite reads as the record number when no
// column has them ("oid", "_rowid_"); those it has already are left alone,
// whatever their case, and the records saved before keep their values.
TEST_F(EngineTest, FieldsAddedWhileTheDataFileIsClosedGetTheirColumnsAtItsOpening)
{
    VError err;
    auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
    ASSERT_TRUE(base);
    std::vector<DB8ZFieldDef> f(1);
    f[0].fName = "Num";
    f[0].fType = DB8Z_Long;
    auto table = Adopt(base->CreateTable(VString("T"), f, err));
    ASSERT_TRUE(table);
    ASSERT_EQ(base->CreateDataFile(Path("d.8zd")), VE_OK);
    {
        auto ctx = Adopt(base->NewContext());
        auto rec = Adopt(table->NewRecord(ctx.Get(), err));
        ASSERT_EQ(rec->SetFieldValue(1, VLong(7)), VE_OK);
        ASSERT_EQ(rec->Save(), VE_OK);
    }
    base->CloseDataFile();
    std::vector<int16_t> added;
    for (const char* name : {"oid", "_rowid_", "Later"}) {
        DB8ZFieldDef def;
        def.fName = name;
        def.fType = DB8Z_Long;
        auto field = Adopt(table->AddField(def, err));
        ASSERT_TRUE(field) << name;
        added.push_back(field->GetPosInRec());
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "columns added" : "columns there already");
        ASSERT_EQ(base->OpenDataFile(Path("d.8zd"), true), VE_OK);
        auto ctx = Adopt(base->NewContext());
        auto old = Adopt(table->LoadRecord(1, DB8Z_Lock, ctx.Get(), err));
        ASSERT_TRUE(old) << err;
        EXPECT_EQ(old->GetFieldValue(1)->GetLong(), 7);
        for (size_t i = 0; i < added.size(); ++i) {
            if (round == 0)
                EXPECT_TRUE(old->IsFieldNull(added[i]));
            ASSERT_EQ(old->SetFieldValue(added[i], VLong(100 + int32_t(i))), VE_OK);
        }
        ASSERT_EQ(old->Save(), VE_OK) << "round " << round;
        old = nullptr;
        auto back = Adopt(table->LoadRecord(1, DB8Z_ReadOnly, ctx.Get(), err));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetID(), 1);
        for (size_t i = 0; i < added.size(); ++i)
            EXPECT_EQ(back->GetFieldValue(added[i])->GetLong(), 100 + int32_t(i)) << i;
        back = nullptr;
        ctx = nullptr;
        base->CloseDataFile();
    }
    base->Close();
}

// What an SQLite file holds, read with a plain connection of its own: its
// catalog of tables and indexes (with their pages), the pragmas that
// describe it, its header's journal mode and the engine's identity rows.
struct FileFacts {
    std::vector<std::string> fCatalog;
    std::map<std::string, std::string> fPragmas;
    std::map<std::string, std::string> fInfo;
};

FileFacts ReadFacts(const std::string& inPath)
{
    FileFacts facts;
    facts.fPragmas["header says WAL"] = HeaderSaysWAL(inPath) ? "yes" : "no";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(inPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << inPath;
    auto rows = [db](const std::string& inSQL, const std::function<void(sqlite3_stmt*)>& inRow) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, inSQL.c_str(), -1, &st, nullptr), SQLITE_OK) << inSQL;
        while (st != nullptr && sqlite3_step(st) == SQLITE_ROW)
            inRow(st);
        sqlite3_finalize(st);
    };
    auto text = [](sqlite3_stmt* st, int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return std::string(t != nullptr ? reinterpret_cast<const char*>(t) : "NULL");
    };
    rows("SELECT type, name, tbl_name, rootpage, sql FROM sqlite_master ORDER BY rowid", [&](sqlite3_stmt* st) {
        facts.fCatalog.push_back(text(st, 0) + " " + text(st, 1) + " " + text(st, 2) + " " + text(st, 3) + " " +
                                 text(st, 4));
    });
    for (const char* pragma : {"page_size", "page_count", "freelist_count", "encoding", "user_version",
                               "application_id", "auto_vacuum", "journal_mode", "integrity_check"})
        rows(std::string("PRAGMA ") + pragma, [&](sqlite3_stmt* st) { facts.fPragmas[pragma] = text(st, 0); });
    rows("SELECT key, value FROM db8z_info", [&](sqlite3_stmt* st) {
        const void* bytes = sqlite3_column_blob(st, 1);
        facts.fInfo[text(st, 0)].assign(static_cast<const char*>(bytes != nullptr ? bytes : ""),
                                        size_t(sqlite3_column_bytes(st, 1)));
    });
    sqlite3_close_v2(db);
    return facts;
}

TEST_F(EngineTest, NewFilesBegunAsBlankCopiesEqualFilesMadeByTheirStatements)
{
    // Two bases from blank copies and one made statement by statement, each
    // with a table of every field type, its data file, an index and a
    // record.
    auto make = [&](const std::string& inName, bool inByStatements) {
        db8z::Connection::SetBlankCopiesOff(inByStatements);
        VError err;
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path((inName + ".8zs").c_str()), nullptr, err));
        db8z::Connection::SetBlankCopiesOff(false);
        ASSERT_TRUE(base);
        db8z::Connection::SetBlankCopiesOff(inByStatements);
        auto table = Adopt(base->CreateTable(VString("People"), PeopleFields(), err));
        const VError made = base->CreateDataFile(Path((inName + ".8zd").c_str()));
        db8z::Connection::SetBlankCopiesOff(false);
        ASSERT_TRUE(table);
        ASSERT_EQ(made, VE_OK);
        auto index = Adopt(base->CreateIndex({table->GetField(kLong)}, false, VString("ByNum"), err));
        ASSERT_TRUE(index);
        auto ctx = Adopt(base->NewContext());
        auto rec = Adopt(table->NewRecord(ctx.Get(), err));
        ASSERT_TRUE(rec);
        ASSERT_EQ(rec->SetFieldValue(kString, VString("Ada")), VE_OK);
        ASSERT_EQ(rec->Save(), VE_OK);
        rec = nullptr;
        ctx = nullptr;
        base->Close();
    };
    make("copy1", false);
    make("copy2", false);
    make("statements", true);
    for (const char* kind : {".8zs", ".8zd"}) {
        SCOPED_TRACE(kind);
        const FileFacts copy1 = ReadFacts(fDir + "/copy1" + kind), copy2 = ReadFacts(fDir + "/copy2" + kind);
        const FileFacts statements = ReadFacts(fDir + "/statements" + kind);
        // The engine's tables and indexes, on the same pages, named by the
        // table's own identifier in each base.
        ASSERT_EQ(copy1.fCatalog.size(), statements.fCatalog.size());
        EXPECT_GE(copy1.fCatalog.size(), std::string(kind) == ".8zs" ? 2u : 8u);
        for (size_t i = 0; i < copy1.fCatalog.size(); ++i) {
            const bool ownName = copy1.fCatalog[i].find("db8z_i_") != std::string::npos;
            if (!ownName) {
                EXPECT_EQ(copy1.fCatalog[i], statements.fCatalog[i]);
            }
        }
        EXPECT_EQ(copy1.fPragmas, statements.fPragmas);
        EXPECT_EQ(copy1.fPragmas.at("header says WAL"), "yes");
        EXPECT_EQ(copy1.fPragmas.at("integrity_check"), "ok");
        // The same identity rows; the identifiers are each base's own.
        ASSERT_EQ(copy1.fInfo.size(), statements.fInfo.size());
        for (const auto& [key, value] : statements.fInfo) {
            ASSERT_EQ(copy1.fInfo.count(key), 1u) << key;
            if (key == "uuid" || key == "structure_uuid" || key == "catalog") {
                EXPECT_NE(copy1.fInfo.at(key), copy2.fInfo.at(key)) << key;
                EXPECT_NE(copy1.fInfo.at(key), value) << key;
            } else {
                EXPECT_EQ(copy1.fInfo.at(key), value) << key;
            }
        }
    }
}

// Answers "disk full" for every write of the files whose path holds fPart.
class FullDiskHook : public IDB8ZFileIOHook {
public:
    explicit FullDiskHook(const char* inPart) : fPart(inPart) {}
    DB8ZIOOutcome Before(Operation inOp, const char* inPath, int64_t, int64_t) override
    {
        return inOp == kWrite && std::strstr(inPath, fPart) != nullptr ? DB8ZIOOutcome::kDiskFull
                                                                       : DB8ZIOOutcome::kProceed;
    }
    const char* fPart;
};

// A creation that fails, whichever way the file is begun, reports it and
// leaves nothing at its path; the base goes on.
TEST_F(EngineTest, ANewFileThatCannotBeWrittenLeavesNothing)
{
    for (const bool byStatements : {false, true}) {
        SCOPED_TRACE(byStatements ? "by statements" : "blank copy");
        db8z::Connection::SetBlankCopiesOff(byStatements);
        VError err;
        const std::string s = byStatements ? "s2.8zs" : "s1.8zs";
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path(s.c_str()), nullptr, err));
        ASSERT_TRUE(base);
        {
            FullDiskHook hook("full");
            IDB8ZFileIOHook* old = db8z_SetFileIOHook(&hook);
            EXPECT_NE(base->CreateDataFile(Path("full.8zd")), VE_OK);
            EXPECT_FALSE(Adopt(CDB8ZManager::Get()->CreateBase(Path("full.8zs"), nullptr, err)));
            EXPECT_NE(err, VE_OK);
            (void)db8z_SetFileIOHook(old);
        }
        VErrorContext::Current().Clear();
        for (const auto& entry : std::filesystem::directory_iterator(fDir))
            EXPECT_EQ(entry.path().filename().string().find("full"), std::string::npos) << entry.path();
        // Nor where the folder is missing.
        EXPECT_NE(base->CreateDataFile(Path("none/d.8zd")), VE_OK);
        EXPECT_FALSE(std::filesystem::exists(fDir + "/none"));
        VErrorContext::Current().Clear();
        EXPECT_EQ(base->CreateDataFile(Path(byStatements ? "d2.8zd" : "d1.8zd")), VE_OK);
        base->Close();
        db8z::Connection::SetBlankCopiesOff(false);
    }
}

// A new file's log has room for the commits that follow its creation:
// they write into it without growing the log, and a copy of the files taken
// as a power loss would leave them (every commit synced, no close) opens
// with all of them and nothing more.
TEST_F(EngineTest, ANewFilesLogTakesItsNextCommitsInItsRoomAndReadsBackTheSame)
{
    const auto sizeOf = [this](const char* inName) { return std::filesystem::file_size(fDir + "/" + inName); };
    VError err;
    auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
    ASSERT_TRUE(base);
    const auto structureLog = sizeOf("s.8zs-wal");
    std::vector<DB8ZFieldDef> f(1);
    f[0].fName = "Num";
    f[0].fType = DB8Z_Long;
    auto table = Adopt(base->CreateTable(VString("T"), f, err));
    ASSERT_TRUE(table);
    ASSERT_EQ(base->CreateDataFile(Path("d.8zd")), VE_OK);
    const auto dataLog = sizeOf("d.8zd-wal");
    auto index = Adopt(base->CreateIndex({table->GetField(1)}, false, VString("ByNum"), err));
    ASSERT_TRUE(index);
    EXPECT_EQ(sizeOf("s.8zs-wal"), structureLog);
    EXPECT_EQ(sizeOf("d.8zd-wal"), dataLog);
    auto ctx = Adopt(base->NewContext());
    auto rec = Adopt(table->NewRecord(ctx.Get(), err));
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->SetFieldValue(1, VLong(42)), VE_OK);
    ASSERT_EQ(rec->Save(), VE_OK);
    rec = nullptr;
    const std::string lost = fDir + "/lost";
    std::filesystem::create_directories(lost);
    for (const char* name : {"s.8zs", "s.8zs-wal", "d.8zd", "d.8zd-wal"})
        std::filesystem::copy_file(fDir + "/" + name, lost + "/" + name);
    ctx = nullptr;
    base->Close();

    auto copy = Adopt(CDB8ZManager::Get()->OpenBase(VString((lost + "/s.8zs").c_str()), 0, true, err));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->CountIndexes(), 1);
    ASSERT_EQ(copy->OpenDataFile(VString((lost + "/d.8zd").c_str()), true), VE_OK);
    auto copied = Adopt(copy->RetainTable(1));
    ASSERT_TRUE(copied);
    auto reading = Adopt(copy->NewContext());
    auto all = Adopt(copied->AllRecords(reading.Get(), err));
    ASSERT_TRUE(all);
    ASSERT_EQ(all->CountRecords(), 1);
    auto found = Adopt(copied->LoadRecord(all->GetRecordID(1), DB8Z_ReadOnly, reading.Get(), err));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetFieldValue(1)->GetLong(), 42);
    found = nullptr;
    all = nullptr;
    reading = nullptr;
    copy->Close();
}

}   // namespace
}   // namespace ovak::test
