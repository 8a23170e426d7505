// The journal of a data file parsed for display and exported as text: the
// operations of a real journal with their tables, records, values and
// primary keys, the parse task's batches, the export's lines with their
// nesting tabs, and the edge cases (an unknown table, an empty journal,
// unbalanced transaction kinds, a journal that cannot be opened).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "maintenance/detail/VJournalAnalysis.h"
#include "platform/engine/DB8ZJournal.h"
#include "platform/engine/detail/DB8ZJournalFile.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/platform/engine/base/EngineFixture.h"
#include "tests/support/ScopedEnv.h"

using namespace ovak;
using namespace ovak::test;
using filetest::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string ReadJournalText(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& inText)
{
    // The piece after the last CR LF is the last element (empty when the
    // text ends with one).
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
        const size_t end = inText.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(inText.substr(at));
            break;
        }
        lines.push_back(inText.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

class JournalAnalysis : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        fTemp = std::make_unique<TempFolder>("ovak-journal-analysis");
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(VString(P("Shop.8zs").c_str()), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        fPeople = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(fPeople);
        ASSERT_EQ(fPeople->SetPrimaryKey({fPeople->GetField(kLong)}), VE_OK);
        ASSERT_EQ(fBase->CreateDataFile(VString(P("Shop.8ZD").c_str())), VE_OK);
        ASSERT_EQ(fBase->OpenJournal(VString(P("Shop.journal").c_str())), VE_OK);
        fContext = Adopt(fBase->NewContext());
    }
    void TearDown() override
    {
        fContext = nullptr;
        fPeople = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        VErrorContext::Current().Clear();
    }
    std::string P(const std::string& inName) const { return fTemp->P(inName); }
    VRefPtr<VFile> File(const std::string& inName) const
    {
        return Adopt(new VFile(VFilePath(VString(P(inName).c_str()))));
    }
    // A transaction that creates two people and renames the first, then a
    // deletion outside any transaction, then a transaction rolled back.
    void Work()
    {
        VError err;
        ASSERT_EQ(fContext->StartTransaction(), VE_OK);
        auto ann = Adopt(fPeople->NewRecord(fContext.Get(), err));
        ASSERT_EQ(ann->SetFieldValue(kLong, VLong(11)), VE_OK);
        ASSERT_EQ(ann->SetFieldValue(kString, VString("Ann")), VE_OK);
        ASSERT_EQ(ann->Save(), VE_OK);
        auto bob = Adopt(fPeople->NewRecord(fContext.Get(), err));
        ASSERT_EQ(bob->SetFieldValue(kLong, VLong(12)), VE_OK);
        ASSERT_EQ(bob->SetFieldValue(kString, VString("Bob")), VE_OK);
        ASSERT_EQ(bob->Save(), VE_OK);
        ASSERT_EQ(ann->SetFieldValue(kString, VString("Anna")), VE_OK);
        ASSERT_EQ(ann->Save(), VE_OK);
        ASSERT_EQ(fContext->CommitTransaction(), VE_OK);
        const int32_t bobID = bob->GetID();
        bob = nullptr;
        ASSERT_EQ(fPeople->DeleteRecord(bobID, fContext.Get()), VE_OK);
        ASSERT_EQ(fContext->StartTransaction(), VE_OK);
        auto cid = Adopt(fPeople->NewRecord(fContext.Get(), err));
        ASSERT_EQ(cid->SetFieldValue(kLong, VLong(13)), VE_OK);
        ASSERT_EQ(cid->Save(), VE_OK);
        ASSERT_EQ(fContext->RollBackTransaction(), VE_OK);
    }
    // Runs a parse to its end, taking the operations as the centre's timer does.
    std::vector<VRefPtr<VParsedJournalOp>> Parse(VFile* inJournal, CDB8ZBase* inBase, int64_t& outCount)
    {
        auto task = Adopt(new VParseJournalTask(inJournal, inBase, nullptr));
        EXPECT_TRUE(task->Run());
        std::vector<VRefPtr<VParsedJournalOp>> all, batch;
        while (true) {
            const bool done = task->IsDone();
            task->GetOperations(batch, outCount);
            all.insert(all.end(), batch.begin(), batch.end());
            if (done)
                break;
            VTask::Sleep(5);
        }
        EXPECT_TRUE(task->WaitForDeath(5000));
        task->GetOperations(batch, outCount);
        all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }

    std::unique_ptr<TempFolder> fTemp;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fPeople;
    VRefPtr<CDB8ZBaseContext> fContext;
};

}   // namespace

TEST_F(JournalAnalysis, EveryOperationIsParsedWithItsTableRecordValuesAndKey)
{
    Work();
    int64_t count = 0;
    const auto ops = Parse(File("Shop.journal").Get(), fBase.Get(), count);
    ASSERT_EQ(int64_t(ops.size()), count);
    std::vector<std::string> actions;
    for (const auto& op : ops)
        if (op->fKind != DB8Z_Journal_SequenceNumber)
            actions.push_back(op->fAction.ToStdString());
    const std::vector<std::string> expected = {"Start transaction", "Create record",      "Create record",
                                               "Modify record",     "Commit transaction", "Delete record",
                                               "Start transaction", "Create record",      "Roll back transaction"};
    EXPECT_EQ(actions, expected);
    for (size_t i = 0; i < ops.size(); ++i)
        EXPECT_EQ(ops[i]->fOperation.ToStdString(), std::to_string(i + 1));

    const VParsedJournalOp* created = nullptr;
    const VParsedJournalOp* modified = nullptr;
    const VParsedJournalOp* start = nullptr;
    for (const auto& op : ops) {
        if (op->fKind == DB8Z_Journal_CreateRecord && created == nullptr)
            created = op.Get();
        if (op->fKind == DB8Z_Journal_ModifyRecord)
            modified = op.Get();
        if (op->fKind == DB8Z_Journal_StartTransaction && start == nullptr)
            start = op.Get();
    }
    ASSERT_TRUE(created && modified && start);
    EXPECT_EQ(created->fTable.ToStdString(), "People");
    EXPECT_EQ(created->fPrimaryKey.ToStdString(), "11");
    EXPECT_NE(created->fValues.ToStdString().find("Ann"), std::string::npos) << created->fValues.ToStdString();
    EXPECT_NE(created->fValues.ToStdString().find(" ; "), std::string::npos);
    EXPECT_FALSE(created->fRecords.IsEmpty());
    EXPECT_GT(created->fSize, 0);
    EXPECT_NE(modified->fValues.ToStdString().find("Anna"), std::string::npos);
    EXPECT_EQ(modified->fRecords, created->fRecords);
    // An operation without a table, records or size.
    EXPECT_TRUE(start->fTable.IsEmpty());
    EXPECT_TRUE(start->fRecords.IsEmpty());
    EXPECT_EQ(start->fSize, 0);
    const VTime now = VTime::Now();
    int32_t year = 0, month = 0, day = 0, h = 0, m = 0, s = 0, ms = 0;
    now.GetLocalTime(year, month, day, h, m, s, ms);
    EXPECT_EQ(created->fYear, year);
    EXPECT_EQ(created->fTime.GetLength(), 8);
    // A sequence number shows its single value.
    for (const auto& op : ops) {
        if (op->fKind == DB8Z_Journal_SequenceNumber) {
            EXPECT_EQ(op->fValues.ToStdString().find(';'), std::string::npos) << op->fValues.ToStdString();
        }
    }

    // Without the base the table is named by its UUID.
    const auto bare = Parse(File("Shop.journal").Get(), nullptr, count);
    ASSERT_EQ(bare.size(), ops.size());
    VString uuid;
    fPeople->GetUUID().GetString(uuid);
    EXPECT_EQ(bare[1]->fTable, uuid);
    EXPECT_TRUE(bare[1]->fPrimaryKey.IsEmpty());
}

TEST_F(JournalAnalysis, BatchLimitsAndJournalsWithNothingToParse)
{
    struct Case {
        int64_t fCount;
        int32_t fLimit;
    } cases[] = {{150, 10}, {50, 2048}, {500000, 2048}, {0, 2048}, {20399, 2030}, {20400, 2040}, {20500, 2048}};
    for (const Case& c : cases)
        EXPECT_EQ(VParseJournalTask::BatchLimitFor(c.fCount), c.fLimit) << c.fCount;

    // An empty journal: the parse ends at once with no operation.
    int64_t count = -1;
    EXPECT_TRUE(Parse(File("Shop.journal").Get(), fBase.Get(), count).empty());
    EXPECT_EQ(count, 0);
    // A file that is not a journal ends the parse at once too.
    std::ofstream(P("junk.journal")) << "not a journal at all, long enough to hold a header of sixty-four bytes";
    EXPECT_TRUE(Parse(File("junk.journal").Get(), fBase.Get(), count).empty());
    EXPECT_EQ(count, 0);
}

TEST_F(JournalAnalysis, ExportWritesOneLinePerOperationIndentedByTransaction)
{
    Work();
    auto task =
        Adopt(new VExportJournalTask(File("Shop.journal").Get(), File("export.txt").Get(), fBase.Get(), nullptr));
    ASSERT_TRUE(task->Run());
    ASSERT_TRUE(task->WaitForDeath(10000));
    EXPECT_TRUE(task->IsDone());
    EXPECT_EQ(task->GetError(), VE_OK);
    const std::string text = ReadJournalText(P("export.txt"));
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 10u) << text;
    EXPECT_EQ(lines[0], kJournalExportHeader);
    EXPECT_EQ(lines.back(), "") << "every line ends with CR LF";
    int64_t count = 0;
    const auto ops = Parse(File("Shop.journal").Get(), fBase.Get(), count);
    ASSERT_EQ(lines.size(), ops.size() + 2);
    int level = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
        const VParsedJournalOp& op = *ops[i];
        if (VParsedJournalOp::ClosesLevel(op.fKind))
            --level;
        const std::string& line = lines[i + 1];
        EXPECT_EQ(line, FormatJournalExportLine(op, level));
        EXPECT_EQ(line.find_first_not_of('\t'), size_t(std::max(level, 0))) << line;
        if (VParsedJournalOp::OpensLevel(op.fKind))
            ++level;
    }
    // The create line: fields in order, the date as month-day-year; the
    // values keep their own " ; " separators (no quoting), the records last.
    size_t seen = 0;
    for (const std::string& line : lines) {
        if (line.find(";Create record;People;11;") == std::string::npos)
            continue;
        ++seen;
        std::vector<std::string> parts;
        std::stringstream in(line.substr(1));
        for (std::string part; std::getline(in, part, ';');)
            parts.push_back(part);
        ASSERT_GT(parts.size(), 11u) << line;
        EXPECT_EQ(parts[6].size(), 10u);
        EXPECT_EQ(parts[6][2], '-');
        EXPECT_EQ(parts[6][5], '-');
        EXPECT_EQ(parts[7].size(), 8u);
        EXPECT_NE(line.find(" ; Ann ; "), std::string::npos) << line;
        EXPECT_EQ(parts.back(), "1");   // the first record
    }
    EXPECT_EQ(seen, 1u);
}

TEST_F(JournalAnalysis, UnbalancedTransactionKindsNeverWriteNegativeTabs)
{
    // A journal that begins with the end of a transaction it does not hold.
    fContext = nullptr;
    fBase->CloseJournal();
    VError err;
    auto writer = db8z::JournalWriter::Open(P("odd.journal"), VUUID(true), 1, err);
    ASSERT_TRUE(writer) << err;
    for (int32_t kind : {DB8Z_Journal_Commit, DB8Z_Journal_RollBack, DB8Z_Journal_StartTransaction,
                         DB8Z_Journal_StartTransaction, DB8Z_Journal_Commit}) {
        db8z::JournalRecord record;
        record.fKind = kind;
        record.fProcess = 3;
        ASSERT_EQ(writer->Record(record, {}, {}, false), VE_OK);
    }
    writer.reset();
    auto task = Adopt(new VExportJournalTask(File("odd.journal").Get(), File("odd.txt").Get(), nullptr, nullptr));
    ASSERT_TRUE(task->Run());
    ASSERT_TRUE(task->WaitForDeath(10000));
    ASSERT_EQ(task->GetError(), VE_OK);
    const std::vector<std::string> lines = Lines(ReadJournalText(P("odd.txt")));
    ASSERT_EQ(lines.size(), 7u);
    const size_t tabs[] = {0, 0, 0, 0, 0};   // levels -1, -2, -2, -1, -1 after the first two closings
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i + 1].find_first_not_of('\t'), tabs[i]) << lines[i + 1];

    // A journal that cannot be opened exports nothing and leaves no file.
    auto missing = Adopt(new VExportJournalTask(File("none.journal").Get(), File("none.txt").Get(), nullptr, nullptr));
    ASSERT_TRUE(missing->Run());
    ASSERT_TRUE(missing->WaitForDeath(10000));
    EXPECT_NE(missing->GetError(), VE_OK);
    EXPECT_FALSE(fs::exists(P("none.txt")));
}

// Dates and times are the local ones of each stamp, also across a change of
// the zone's offset (the parse keeps the offset for a quarter hour).
TEST_F(JournalAnalysis, LocalDateAndTimeFollowTheZoneAcrossAChangeOfOffset)
{
    // The Paris rules written out: no zone database is needed.
    testsupport::ScopedEnv zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    ::tzset();
    fContext = nullptr;
    fBase->CloseJournal();
    VTime change;
    change.FromUTCTime(2026, 3, 29, 1, 0, 0);   // 02:00 becomes 03:00 in Paris
    VError err;
    auto writer = db8z::JournalWriter::Open(P("zone.journal"), VUUID(true), 1, err);
    ASSERT_TRUE(writer) << err;
    std::vector<int64_t> stamps;
    for (int64_t minutes = -40; minutes <= 40; minutes += 7)
        stamps.push_back(change.GetStamp() + minutes * 60 * 1000 + 1234);
    for (int64_t stamp : stamps) {
        db8z::JournalRecord record;
        record.fKind = DB8Z_Journal_StartTransaction;
        record.fTimeStamp = stamp;
        ASSERT_EQ(writer->Record(record, {}, {}, false), VE_OK);
    }
    writer.reset();
    int64_t count = 0;
    const auto ops = Parse(File("zone.journal").Get(), nullptr, count);
    ASSERT_EQ(ops.size(), stamps.size());
    for (size_t i = 0; i < ops.size(); ++i) {
        int32_t year = 0, month = 0, day = 0, h = 0, m = 0, s = 0, ms = 0;
        VTime(stamps[i]).GetLocalTime(year, month, day, h, m, s, ms);
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", int(h), int(m), int(s));
        EXPECT_EQ(ops[i]->fTime.ToStdString(), clock) << i;
        EXPECT_EQ(ops[i]->fDay, day);
    }
    EXPECT_EQ(ops.front()->fTime.ToStdString(), "01:20:01");
    EXPECT_EQ(ops.back()->fTime.ToStdString(), "03:37:01");
}
