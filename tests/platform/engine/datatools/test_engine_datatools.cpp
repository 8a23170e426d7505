// The data tools of the engine on real files: a page of a table or of an
// index overwritten with the sqlite3 CLI's page numbers, then checked,
// compacted and rebuilt; the results are opened again by the engine and by
// the sqlite3 CLI.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "platform/engine/DB8ZDataTools.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/platform/engine/base/EngineFixture.h"

using namespace ovak;
using namespace ovak::test;
using filetest::Output;

namespace {

// Stands in for the user interface of the data tools: it keeps the reported problems for the tests
// to count, and can ask a running tool to stop by returning an error from Progress().
class RecordingFeedback : public IDB8Z_DataToolsIntf {
public:
    struct Problem {
        int32_t fKind = 0, fLevel = 0;
        std::string fText;
    };
    int32_t AddProblem(const VValueBag& inProblem) override
    {
        Problem p;
        (void)inProblem.GetLong(VValueBag::StKey(db8zproblem::kProblemType), p.fKind);
        (void)inProblem.GetLong(VValueBag::StKey(db8zproblem::kErrorLevel), p.fLevel);
        VString text;
        (void)inProblem.GetString(VValueBag::StKey(db8zproblem::kErrorText), text);
        p.fText = text.ToStdString();
        fProblems.push_back(p);
        return 0;
    }
    void OpenProgression(const VString&, int64_t) override { ++fOpened; }
    void CloseProgression() override { ++fClosed; }
    VError Progress(int64_t, int64_t) override
    {
        // The counter goes up before it is compared. With fStopAfter at 0 the first call gives 1 >
        // 0 and stops the tool; the default limit is never reached in practice.
        return ++fProgress > fStopAfter ? MakeError(kCOMPONENT_TOOLBOX, 6) : VE_OK;
    }
    void SetProgressTitle(const VString&) override {}
    bool AcceptDotsInTableAndFieldNames() override { return true; }

    // Both the kind and the level must match; each match adds 1 to the sum.
    int Count(int32_t inKind, int32_t inLevel) const
    {
        int n = 0;
        for (const Problem& p : fProblems)
            n += p.fKind == inKind && p.fLevel == inLevel;
        return n;
    }
    std::vector<Problem> fProblems;
    int fOpened = 0, fClosed = 0;
    int64_t fProgress = 0;
    int64_t fStopAfter = INT64_MAX;
};

// SetUp() fills a data file and closes it again while the structure stays open. Tests can then
// damage the file directly and open it raw against fBase.
class DataTools : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("Shop.8zs"), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        // People is created first and Cities second, which makes them tables 1 and 2 for the calls
        // that take a table number.
        auto people = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        std::vector<DB8ZFieldDef> cities(2);
        cities[0].fName = "Code";
        cities[0].fType = DB8Z_Long;
        cities[1].fName = "Label";
        cities[1].fType = DB8Z_String;
        cities[1].fLimitingLength = 40;
        auto places = Adopt(fBase->CreateTable(VString("Cities"), cities, err));
        ASSERT_TRUE(people && places);
        fIndex = Adopt(fBase->CreateIndex({people->GetField(kString)}, false, VString("byName"), err));
        ASSERT_TRUE(fIndex);
        ASSERT_EQ(fBase->CreateDataFile(Path("Shop.8ZD")), VE_OK);
        auto context = Adopt(fBase->NewContext());
        // One transaction covers all 3040 records, so there is a single commit instead of one per
        // record.
        ASSERT_EQ(context->StartTransaction(), VE_OK);
        for (int i = 1; i <= kPeople; ++i) {
            auto r = Adopt(people->NewRecord(context.Get(), err));
            // The number, the digits in the name and the record number all agree in a new table.
            // The rebuild test uses this to recognise rows that were mixed up.
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kString, VString(("person number " + std::to_string(i)).c_str())), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
        for (int i = 1; i <= kCities; ++i) {
            auto r = Adopt(places->NewRecord(context.Get(), err));
            ASSERT_EQ(r->SetFieldValue(1, VLong(i)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
        ASSERT_EQ(context->CommitTransaction(), VE_OK);
        context = nullptr;
        fBase->CloseDataFile();
        fData = fDir + "/Shop.8ZD";
    }
    void TearDown() override
    {
        // The raw file was opened with fBase, so it is released before the base is closed.
        fRaw = nullptr;
        fIndex = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        EngineTest::TearDown();
    }
    // The statement stands in double quotes on a shell command line, so it must hold no double
    // quotes, dollar signs or backticks; SQL strings take single quotes. Trailing newlines are cut
    // so that answers compare as plain text.
    std::string Sql(const std::string& inFile, const std::string& inSQL) const
    {
        std::string out = Output("sqlite3 -readonly '" + inFile + "' \"" + inSQL + "\"");
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // Overwrites a leaf page of a b-tree; answers the number of cells it held.
    int CorruptLeafOf(const std::string& inBTree)
    {
        // OFFSET 2 picks the third leaf in page order, so the b-tree needs at least three leaves.
        // The answer has the form "12|57": page 12 with 57 cells.
        std::string row = Sql(fData, "SELECT pageno, ncell FROM dbstat WHERE name='" + inBTree +
                                         "' AND pagetype='leaf' ORDER BY pageno LIMIT 1 OFFSET 2");
        size_t bar = row.find('|');
        EXPECT_NE(bar, std::string::npos) << row;
        if (bar == std::string::npos)
            return 0;
        const int page = std::stoi(row.substr(0, bar));
        const int cells = std::stoi(row.substr(bar + 1));
        const int size = std::stoi(Sql(fData, "PRAGMA page_size"));
        // The whole page is filled with one byte, so its header goes as well as its cells and
        // nothing on it can be read.
        std::string junk(size_t(size), '\xA5');
        int fd = ::open(fData.c_str(), O_WRONLY);
        EXPECT_GE(fd, 0);
        // SQLite numbers pages from 1: with pages of 4096 bytes, page 3 starts at 2 * 4096 = 8192.
        // The write goes past the engine, so the data file must be closed at this time.
        EXPECT_EQ(::pwrite(fd, junk.data(), junk.size(), off_t(page - 1) * size), ssize_t(size));
        ::close(fd);
        return cells;
    }
    // Called after any damage is done, so the tools meet the file as it then is. Their reports
    // collect in fFeedback.
    void OpenRaw()
    {
        VError err;
        fRaw = Adopt(CDB8ZRawDataBase::Open(fBase.Get(), VString(fData.c_str()), false, &fFeedback, err));
        ASSERT_TRUE(fRaw) << err;
    }
    int16_t People() const { return 1; }
    // The whole integrity check of a file, through the engine (the CLI has
    // no DB8Z collation for the text indexes): the problems it reports.
    size_t ProblemsIn(const std::string& inFile)
    {
        // A feedback of its own keeps these reports apart from those in fFeedback.
        RecordingFeedback feedback;
        VError err;
        auto raw = Adopt(CDB8ZRawDataBase::Open(fBase.Get(), VString(inFile.c_str()), false, &feedback, err));
        EXPECT_TRUE(raw) << err;
        // A file that does not open counts as one problem, so a caller expecting 0 fails.
        if (!raw)
            return 1;
        (void)raw->CheckAll();
        return feedback.fProblems.size();
    }
    std::string Count(const std::string& inFile, const std::string& inTable) const
    {
        // NOT INDEXED makes SQLite count in the table itself. Otherwise it may count through an
        // index, and the result would say nothing about the rows.
        return Sql(inFile, "SELECT count(*) FROM " + inTable + " NOT INDEXED");
    }

    // Large enough for both the table and its index to have the three leaves that CorruptLeafOf()
    // needs. With much fewer rows it would find no page.
    static constexpr int kPeople = 3000;
    static constexpr int kCities = 40;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZIndex> fIndex;
    VRefPtr<CDB8ZRawDataBase> fRaw;
    RecordingFeedback fFeedback;
    std::string fData;
};

}   // namespace

TEST_F(DataTools, SoundFileVerifiesWithoutProblems)
{
    OpenRaw();
    EXPECT_EQ(fRaw->CheckStruct_DataSegs(), VE_OK);
    EXPECT_EQ(fRaw->CheckStruct_Elems(), VE_OK);
    EXPECT_EQ(fRaw->CheckStruct_RecordsAndIndexes(), VE_OK);
    EXPECT_EQ(fRaw->PrepareCheckData(), VE_OK);
    // Table numbers start at 1 and include the last.
    for (int16_t t = 1; t <= fRaw->CountTables(); ++t)
        EXPECT_EQ(fRaw->CheckData_OneTable(t), VE_OK);
    std::vector<int32_t> indexes;
    ASSERT_EQ(fRaw->GetTableIndexes(People(), indexes), VE_OK);
    ASSERT_EQ(indexes.size(), 1u);
    VString name;
    ASSERT_EQ(fRaw->GetIndexInfo(indexes[0], name), VE_OK);
    EXPECT_EQ(name.ToStdString(), "byName");
    EXPECT_EQ(fRaw->CheckData_OneIndex(indexes[0]), VE_OK);
    EXPECT_EQ(fRaw->CheckAll(), VE_OK);
    EXPECT_TRUE(fRaw->PreCheck());
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(fFeedback.fProblems.empty()) << fFeedback.fProblems.front().fText;
    // Only the indexes of the named field are listed.
    ASSERT_EQ(fRaw->GetFieldIndexes(People(), kLong, indexes), VE_OK);
    // The list still held one entry from the call before, so the method replaces its content and
    // does not append.
    EXPECT_TRUE(indexes.empty());
    ASSERT_EQ(fRaw->GetFieldIndexes(People(), kString, indexes), VE_OK);
    EXPECT_EQ(indexes.size(), 1u);
}

TEST_F(DataTools, DamagedTablePageIsReportedAndTheReadableRowsAreRebuilt)
{
    // In the leaf of a table one cell is one row, so this is also the number of rows lost.
    const int lost = CorruptLeafOf("People");
    ASSERT_GT(lost, 0);
    OpenRaw();
    EXPECT_NE(fRaw->CheckData_OneTable(People()), VE_OK);
    EXPECT_GT(fFeedback.Count(db8zproblem::kTable, db8zproblem::kLevelError), 0);
    EXPECT_EQ(fRaw->CheckData_OneTable(2), VE_OK) << "the other table is sound";
    EXPECT_FALSE(fRaw->PreCheck());

    std::vector<DB8ZScannedTable> scanned;
    ASSERT_EQ(fRaw->Scan(scanned), VE_OK);
    std::map<std::string, DB8ZScannedTable> byName;
    // Looking the tables up by name keeps the test free of the order in which they were scanned.
    for (const auto& t : scanned)
        byName[t.fName] = t;
    EXPECT_TRUE(byName["People"].fDamaged);
    // If the page held 60 rows, 2940 must still be readable: one bad leaf costs its own rows and
    // no others.
    EXPECT_EQ(byName["People"].fReadable, kPeople - lost);
    EXPECT_FALSE(byName["Cities"].fDamaged);
    EXPECT_EQ(byName["Cities"].fReadable, kCities);

    const std::string rebuilt = fDir + "/Rebuilt.8ZD";
    ASSERT_EQ(fRaw->RebuildInto(VString(rebuilt.c_str()), {}), VE_OK);
    // The loss is reported once, however many rows it concerns.
    EXPECT_EQ(fFeedback.Count(db8zproblem::kRecovery, db8zproblem::kLevelWarning), 1);
    fRaw = nullptr;
    EXPECT_EQ(ProblemsIn(rebuilt), 0u);
    EXPECT_EQ(Count(rebuilt, "People"), std::to_string(kPeople - lost));
    EXPECT_EQ(Count(rebuilt, "Cities"), std::to_string(kCities));
    // Every row kept is whole, under its own record number.
    EXPECT_EQ(
        Sql(rebuilt,
            "SELECT count(*) FROM People NOT INDEXED WHERE hex(Name) <> hex('person number ' || Num) OR rowid <> Num"),
        "0");
    // The engine opens it as the same data file, index included.
    ASSERT_EQ(fBase->OpenDataFile(VString(rebuilt.c_str()), true), VE_OK);
    VError err;
    auto table = Adopt(fBase->RetainTable(People()));
    auto context = Adopt(fBase->NewContext());
    EXPECT_EQ(table->CountRecords(context.Get(), err), kPeople - lost);
    // SQLite stores no SQL text for the indexes it makes by itself, so this compares only those
    // created by a statement.
    EXPECT_EQ(Sql(rebuilt, "SELECT count(*) FROM sqlite_schema WHERE type='index' AND sql IS NOT NULL"),
              Sql(fData, "SELECT count(*) FROM sqlite_schema WHERE type='index' AND sql IS NOT NULL"));
}

TEST_F(DataTools, DamagedIndexPageIsReportedForTheIndexNotTheTable)
{
    std::string sqlName = fIndex->_GetSQLName();
    // The SQL name comes with a quote at each end, while dbstat lists bare names: of 10
    // characters, substr(1, 8) keeps the middle 8.
    sqlName = sqlName.substr(1, sqlName.size() - 2);
    // The cells lost here are index entries. The rows are all in the table still, which is why the
    // rebuild can reach the full count.
    ASSERT_GT(CorruptLeafOf(sqlName), 0);
    OpenRaw();
    ASSERT_EQ(fRaw->PrepareCheckData(), VE_OK);
    EXPECT_EQ(fRaw->CheckData_OneTable(People()), VE_OK);
    EXPECT_EQ(fFeedback.Count(db8zproblem::kTable, db8zproblem::kLevelError), 0);
    // byName is the only index created, and its number is 1.
    EXPECT_NE(fRaw->CheckData_OneIndex(1), VE_OK);
    EXPECT_GT(fFeedback.Count(db8zproblem::kIndex, db8zproblem::kLevelError), 0);
    // The rebuild keeps every row and makes the index again.
    const std::string rebuilt = fDir + "/Rebuilt.8ZD";
    ASSERT_EQ(fRaw->RebuildInto(VString(rebuilt.c_str()), {}), VE_OK);
    EXPECT_EQ(ProblemsIn(rebuilt), 0u);
    EXPECT_EQ(Count(rebuilt, "People"), std::to_string(kPeople));
}

TEST_F(DataTools, CompactionWritesASmallerSoundCopyAndRefusesAnExistingTarget)
{
    {
        ASSERT_EQ(fBase->OpenDataFile(VString(fData.c_str()), true), VE_OK);
        auto table = Adopt(fBase->RetainTable(People()));
        auto context = Adopt(fBase->NewContext());
        ASSERT_EQ(context->StartTransaction(), VE_OK);
        // Deletes 101 to 3000, which is 2900 rows, and leaves the 100 counted in the copy.
        for (int32_t id = 101; id <= kPeople; ++id)
            ASSERT_EQ(table->DeleteRecord(id, context.Get()), VE_OK);
        ASSERT_EQ(context->CommitTransaction(), VE_OK);
        context = nullptr;
        fBase->CloseDataFile();
    }
    OpenRaw();
    const std::string target = fDir + "/Compacted.8ZD";
    ASSERT_EQ(fRaw->CompactInto(VString(target.c_str())), VE_OK);
    EXPECT_EQ(ProblemsIn(target), 0u);
    EXPECT_EQ(Count(target, "People"), "100");
    // With so few people left, a copy without the freed pages has to be shorter than its source.
    EXPECT_LT(std::stoll(Sql(target, "PRAGMA page_count")), std::stoll(Sql(fData, "PRAGMA page_count")));
    // The copy keeps the identifier of its source, so it can take its place as the same data file.
    EXPECT_EQ(Sql(target, "SELECT value FROM db8z_info WHERE key='uuid'"),
              Sql(fData, "SELECT value FROM db8z_info WHERE key='uuid'"));
    // The target exists from the first call, and a second one must not write over it.
    EXPECT_NE(fRaw->CompactInto(VString(target.c_str())), VE_OK);
    VErrorContext::Current().Clear();
    // A stop asked through the feedback ends the copy and removes it.
    fFeedback.fStopAfter = 0;
    const std::string stopped = fDir + "/Stopped.8ZD";
    // The error returned by Progress() comes back unchanged, so a caller can tell a requested stop
    // from a failed copy.
    EXPECT_EQ(fRaw->CompactInto(VString(stopped.c_str())), MakeError(kCOMPONENT_TOOLBOX, 6));
    EXPECT_FALSE(std::filesystem::exists(stopped));
}

TEST_F(DataTools, MissingAndForeignFilesAreRefused)
{
    VError err;
    EXPECT_FALSE(CDB8ZRawDataBase::Open(fBase.Get(), Path("none.8ZD"), false, nullptr, err));
    // A file that is not there and a file of the wrong kind give different errors; the second case
    // follows below.
    EXPECT_EQ(err, MakeDB8ZError(DB8Z_ERR_STRUCTURE_NOT_FOUND));
    VErrorContext::Current().Clear();
    // The structure file is an engine file but not a data file.
    EXPECT_FALSE(CDB8ZRawDataBase::Open(fBase.Get(), Path("Shop.8zs"), false, nullptr, err));
    EXPECT_EQ(err, MakeDB8ZError(DB8Z_ERR_DATA_DAMAGED));
}
