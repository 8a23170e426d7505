// The journal of a data file: what changes record, reading it back, a
// backup copy brought up to date by integrating the journal (checked with
// the sqlite3 tool), and journals that are torn, damaged or of another
// data file.
#include <cstdio>
#include <fstream>

#include "platform/engine/DB8ZJournal.h"
#include "tests/platform/engine/base/EngineFixture.h"

namespace ovak::test {
namespace {

// Runs a command through popen and returns what it printed. Standard error is folded into standard
// output, so a failing command shows its message in the returned text. The exit status is not
// looked at, and a pipe that cannot be opened gives an empty string.
std::string Shell(const std::string& inCommand)
{
    std::string out;
    FILE* pipe = ::popen((inCommand + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Every user table of a data file, row by row, as the sqlite3 tool prints it.
std::string Dump(const std::string& inDataFile)
{
    // The tool opens the data file read-only, so dumping leaves it as the engine wrote it. Tables
    // whose names begin with db8z or sqlite are left out, and the names are sorted so that two
    // files with the same tables list them in the same order.
    std::string tables = Shell("sqlite3 -readonly '" + inDataFile +
                               "' \"SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'db8z%' AND "
                               "name NOT LIKE 'sqlite%' ORDER BY name\"");
    std::string out;
    size_t start = 0;
    while (start < tables.size()) {
        // Takes one name per line. For "A\nB\n" end is 1, then 3, and start goes 0, 2, 4, where 4
        // is the size and stops the loop. A last line without a newline sets start to the size as
        // well.
        size_t end = tables.find('\n', start);
        std::string name = tables.substr(start, end - start);
        start = end == std::string::npos ? tables.size() : end + 1;
        if (name.empty())
            continue;
        // The rowid is selected and ordered by, so two dumps are equal only if the records also
        // have the same row numbers, not just the same values.
        out += name + ":\n" +
               Shell("sqlite3 -readonly '" + inDataFile + "' 'SELECT rowid, * FROM \"" + name + "\" ORDER BY rowid'");
    }
    return out;
}

class JournalTest : public EngineTest {
protected:
    // Leaves a base with one table, a data file and an open journal. The journal is opened before
    // any record is added, so it holds every change a test makes through Add and Rename.
    void MakeBase()
    {
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        fPeople = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(fPeople);
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
        ASSERT_EQ(fBase->OpenJournal(Path("d.journal")), VE_OK);
        fContext = Adopt(fBase->NewContext());
    }
    // Saves one record and returns its number, read after Save. It returns a value, so it uses the
    // EXPECT macros: the ASSERT ones need a void function. Add(3, ...) stores 3, the name, 4.5 and
    // the bytes 03 00 FF.
    int32_t Add(int i, const char* inName)
    {
        VError err;
        auto r = Adopt(fPeople->NewRecord(fContext.Get(), err));
        EXPECT_TRUE(r);
        EXPECT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kString, VString(inName)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kReal, VReal(i * 1.5)), VE_OK);
        uint8_t bytes[3] = {uint8_t(i), 0, 0xFF};
        EXPECT_EQ(r->SetFieldValue(kBlob, VBlobWithPtr(bytes, sizeof bytes)), VE_OK);
        EXPECT_EQ(r->Save(), VE_OK);
        return r->GetID();
    }
    // Loads the record with DB8Z_Lock to change it and touches only kString. The reference goes at
    // the end of the call, so no test holds the record afterwards.
    void Rename(int32_t inID, const char* inName)
    {
        VError err;
        auto r = Adopt(fPeople->LoadRecord(inID, DB8Z_Lock, fContext.Get(), err));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->SetFieldValue(kString, VString(inName)), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    }

    // Members are destroyed in reverse order of declaration: the context goes first, then the
    // table, then the base they came from.
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fPeople;
    VRefPtr<CDB8ZBaseContext> fContext;
};

}   // namespace

TEST_F(JournalTest, ChangesAreRecordedAndReadBack)
{
    MakeBase();
    int32_t a = Add(1, "Ann");
    ASSERT_EQ(fContext->StartTransaction(), VE_OK);
    Rename(a, "Anna");
    ASSERT_EQ(fContext->CommitTransaction(), VE_OK);
    ASSERT_EQ(fPeople->DeleteRecord(a, fContext.Get()), VE_OK);

    auto reader = Adopt(new CDB8ZJournalReader());
    int64_t count = 0;
    ASSERT_EQ(reader->Open(Path("d.journal"), count), VE_OK);
    EXPECT_TRUE(reader->MatchesLink(fBase->GetJournalLinkUUID()));
    std::vector<int32_t> kinds;
    // Operations are numbered from 1 to count inclusive, and the number each one carries must
    // equal the one it was asked for by.
    for (int64_t i = 1; i <= count; ++i) {
        CDB8ZJournalData* data = nullptr;
        ASSERT_EQ(reader->ReadOperation(i, &data), VE_OK);
        auto op = Adopt(data);
        EXPECT_EQ(op->GetGlobalOperationNumber(), i);
        kinds.push_back(op->GetKind());
        if (op->GetKind() == DB8Z_Journal_ModifyRecord) {
            int32_t record = 0;
            ASSERT_TRUE(op->GetRecords(record));
            EXPECT_EQ(record, a);
            VUUID table;
            ASSERT_TRUE(op->GetTableID(table));
            EXPECT_EQ(table, fPeople->GetUUID());
            // Without this flag the test would pass if the changed field were missing from the
            // operation, as the check on its value would never run.
            bool named = false;
            for (int32_t f = 1; f <= op->CountFields(); ++f)
                if (op->GetFieldNumber(f) == kString) {
                    std::unique_ptr<VValueSingle> v(op->CreateFieldValue(f));
                    VString s;
                    v->GetString(s);
                    EXPECT_EQ(s.ToStdString(), "Anna");
                    named = true;
                }
            EXPECT_TRUE(named);
        }
    }
    // The sequence number, the insert, the transaction around the change, the deletion.
    std::vector<int32_t> expected = {DB8Z_Journal_SequenceNumber,   DB8Z_Journal_CreateRecord,
                                     DB8Z_Journal_StartTransaction, DB8Z_Journal_ModifyRecord,
                                     DB8Z_Journal_Commit,           DB8Z_Journal_DeleteRecord};
    EXPECT_EQ(kinds, expected);
    CDB8ZJournalData* none = nullptr;
    // One past the last operation must give an error, not a success with nothing read.
    EXPECT_NE(reader->ReadOperation(count + 1, &none), VE_OK);
}

TEST_F(JournalTest, BackupCopyPlusJournalGivesTheRecordsOfTheOriginal)
{
    MakeBase();
    std::vector<int32_t> ids;
    for (int i = 0; i < 20; ++i)
        ids.push_back(Add(i, "before"));
    // A transaction still open while the copy is taken commits after it.
    auto other = Adopt(fBase->NewContext());
    // The transaction has its own context, so the changes made through fContext stay outside it.
    ASSERT_EQ(other->StartTransaction(), VE_OK);
    VError err;
    auto pending = Adopt(fPeople->NewRecord(other.Get(), err));
    ASSERT_EQ(pending->SetFieldValue(kString, VString("pending")), VE_OK);
    ASSERT_EQ(pending->Save(), VE_OK);

    int64_t mark = 0;
    ASSERT_EQ(fBase->CopyDataFileForBackup(Path("copy.8zd"), mark), VE_OK);
    EXPECT_GT(mark, 1);
    ASSERT_EQ(other->CommitTransaction(), VE_OK);
    // This context is let go before the base is closed below, as fContext is.
    other = nullptr;

    // After the copy: changes, a roll back, a deletion, a truncation of nothing else.
    Rename(ids[3], "changed après");
    ASSERT_EQ(fPeople->DeleteRecord(ids[5], fContext.Get()), VE_OK);
    ASSERT_EQ(fContext->StartTransaction(), VE_OK);
    Add(100, "rolled back");
    ASSERT_EQ(fContext->RollBackTransaction(), VE_OK);
    // Two starts need two commits; the record added at the inner level must survive both.
    ASSERT_EQ(fContext->StartTransaction(), VE_OK);
    ASSERT_EQ(fContext->StartTransaction(), VE_OK);
    Add(101, "nested kept");
    ASSERT_EQ(fContext->CommitTransaction(), VE_OK);
    ASSERT_EQ(fContext->CommitTransaction(), VE_OK);
    Add(102, "after");
    // Read while the base is still open, to compare with the restored base at the end.
    const int64_t sequence = fPeople->GetSequenceCounter(fContext.Get(), err);
    fContext = nullptr;
    fBase->Close();

    // The copy, opened with the structure, takes the journal.
    std::filesystem::copy_file(fDir + "/s.8zs", fDir + "/s2.8zs");
    auto restored = Adopt(CDB8ZManager::Get()->OpenBase(Path("s2.8zs"), 0, true, err));
    ASSERT_TRUE(restored) << err;
    ASSERT_EQ(restored->OpenDataFile(Path("copy.8zd"), true), VE_OK);
    // The copy must differ before the journal is integrated, or the equality checked afterwards
    // would prove nothing.
    EXPECT_NE(Dump(fDir + "/copy.8zd"), Dump(fDir + "/d.8zd"));
    auto reader = Adopt(new CDB8ZJournalReader());
    int64_t count = 0;
    ASSERT_EQ(reader->Open(Path("d.journal"), count), VE_OK);
    int64_t done = 0;
    ASSERT_EQ(reader->Integrate(restored.Get(), 0, 0, done), VE_OK);
    EXPECT_GT(done, 0);
    // The sqlite3 tool reads the file from another process, so the changes are flushed before it
    // looks.
    restored->FlushData();
    EXPECT_EQ(Shell("sqlite3 -readonly '" + fDir + "/copy.8zd' 'PRAGMA integrity_check'"), "ok\n");
    // Both files must now hold 22 records: the 20 first ones less the deleted one, plus "pending",
    // "nested kept" and "after". The rolled back one must be in neither.
    EXPECT_EQ(Dump(fDir + "/copy.8zd"), Dump(fDir + "/d.8zd"));

    // Integrating again changes nothing; the sequence goes on past the journal's numbers.
    ASSERT_EQ(reader->Integrate(restored.Get(), 0, 0, done), VE_OK);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Dump(fDir + "/copy.8zd"), Dump(fDir + "/d.8zd"));
    auto people = Adopt(restored->RetainTableByName(VString("People")));
    auto ctx = Adopt(restored->NewContext());
    EXPECT_EQ(people->GetSequenceCounter(ctx.Get(), err), sequence);
}

TEST_F(JournalTest, JournalOfAnotherDataFileIsRefused)
{
    MakeBase();
    Add(1, "one");
    VError err;
    auto second = Adopt(CDB8ZManager::Get()->CreateBase(Path("t.8zs"), nullptr, err));
    ASSERT_TRUE(second);
    ASSERT_TRUE(Adopt(second->CreateTable(VString("People"), PeopleFields(), err)));
    ASSERT_EQ(second->CreateDataFile(Path("e.8zd")), VE_OK);
    // The second base has a table of the same name and fields, so the refusal cannot rest on the
    // structure looking different.
    EXPECT_EQ(second->OpenJournal(Path("d.journal")), MakeError(FourCC("dbmg"), 1179));
    auto reader = Adopt(new CDB8ZJournalReader());
    int64_t count = 0, done = 0;
    // Opening for reading succeeds, since no base is involved yet; the mismatch comes out in
    // Integrate, with the same error as OpenJournal.
    ASSERT_EQ(reader->Open(Path("d.journal"), count), VE_OK);
    EXPECT_EQ(reader->Integrate(second.Get(), 0, 0, done), MakeError(FourCC("dbmg"), 1179));
}

TEST_F(JournalTest, TornTailIsDroppedAndDamageIsReported)
{
    MakeBase();
    for (int i = 0; i < 5; ++i)
        Add(i, "x");
    fBase->CloseJournal();
    std::string path = fDir + "/d.journal";
    auto reader = Adopt(new CDB8ZJournalReader());
    int64_t whole = 0, count = 0;
    ASSERT_EQ(reader->Open(Path("d.journal"), whole), VE_OK);
    // Each Add outside a transaction records two operations, a sequence number and the creation,
    // so five of them give 10.
    ASSERT_EQ(whole, 10);
    // A write cut short: the last operation is gone, the others remain.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
    ASSERT_EQ(reader->Open(Path("d.journal"), count), VE_OK);
    EXPECT_EQ(count, whole - 1);
    // Reopened for writing, the journal goes on after the sound records.
    ASSERT_EQ(fBase->OpenJournal(Path("d.journal")), VE_OK);
    Add(9, "y");
    fBase->CloseJournal();
    ASSERT_EQ(reader->Open(Path("d.journal"), count), VE_OK);
    // The 9 sound operations plus the 2 of the new Add make 11. The count holds only if the new
    // ones follow directly on the sound ones, with nothing of the torn one between.
    EXPECT_EQ(count, whole + 1);
    // A byte changed inside an earlier record is damage.
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Offset 84 lies past the 64 bytes of the header. Sound records follow the changed one, so
        // it cannot pass for a torn tail and must be reported instead of dropped. The enclosing
        // block closes the stream, which writes the byte out before the reader opens the file.
        f.seekp(64 + 20);
        f.put('\x7F');
    }
    EXPECT_EQ(reader->Open(Path("d.journal"), count), MakeError(FourCC("dbmg"), 1178));
    // Not a journal at all.
    std::ofstream(fDir + "/bad.journal") << "this is no journal, but long enough to have a header of sixty-four bytes";
    // The text is 72 bytes long, more than a header, so it is refused for its content and not for
    // being too short.
    EXPECT_EQ(reader->Open(Path("bad.journal"), count), MakeError(FourCC("dbmg"), 1178));
}

TEST_F(JournalTest, SwitchCarriesOpenTransactionsOver)
{
    MakeBase();
    Add(1, "first");
    ASSERT_EQ(fContext->StartTransaction(), VE_OK);
    Add(2, "spanning");
    // The switch comes in the middle of a transaction: its start and the record "spanning" precede
    // it, its commit follows it.
    ASSERT_EQ(fBase->SwitchJournal(Path("d2.journal")), VE_OK);
    ASSERT_EQ(fContext->CommitTransaction(), VE_OK);
    int64_t mark = 0;
    ASSERT_EQ(fBase->CopyDataFileForBackup(Path("copy.8zd"), mark), VE_OK);
    Add(3, "later");
    fContext = nullptr;
    fBase->Close();
    // The copy holds the first two records; the new journal alone brings the third.
    VError err;
    std::filesystem::copy_file(fDir + "/s.8zs", fDir + "/s2.8zs");
    auto restored = Adopt(CDB8ZManager::Get()->OpenBase(Path("s2.8zs"), 0, true, err));
    ASSERT_EQ(restored->OpenDataFile(Path("copy.8zd"), true), VE_OK);
    auto reader = Adopt(new CDB8ZJournalReader());
    int64_t count = 0, done = 0;
    ASSERT_EQ(reader->Open(Path("d2.journal"), count), VE_OK);
    // Only d2.journal is read. It also holds the end of the carried transaction, whose record is
    // already in the copy, and integrating must not add that record twice.
    ASSERT_EQ(reader->Integrate(restored.Get(), 0, 0, done), VE_OK);
    restored->FlushData();
    EXPECT_EQ(Dump(fDir + "/copy.8zd"), Dump(fDir + "/d.8zd"));
}

}   // namespace ovak::test
