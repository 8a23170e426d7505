// How records reach the table: a new table made from the settings' columns,
// whole windows moved through language arrays (against the same run record
// by record), and the table's plain indexes set aside during an import and
// built again after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../Sources/CoreRuntime/support/DataFixture.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "importexport/detail/IE.h"
#include "importexport/IECommands.h"
#include "importexport/IEEntryPoints.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "RunProgram.h"
#include "tests/support/ChildProcess.h"

namespace {

using namespace ovak::ie;
using ovak::VString;
using ovak::VValueBag;

class TableLoadingTest : public datatest::DataFixture {
protected:
    std::string Path(const char* inName) const { return fDir + "/" + inName; }
    VDBLanguageContext* Context() { return &fHarness->Context(); }
    static std::string ReadFile(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::string& inPath, const std::string& inBytes)
    {
        std::ofstream out(inPath, std::ios::binary);
        out << inBytes;
    }
    static ovak::VRefPtr<VValueBag> Bag(const std::string& inXML)
    {
        const std::string doc = "<?xml version=\"1.0\"?>" + inXML;
        return ovak::AdoptRef(IE_Settings::CreateBagFromSettingsBuffer(doc.data(), doc.size()));
    }
    // Clients numbered inFirst to inLast.
    void AddClients(int inFirst, int inLast)
    {
        for (int i = inFirst; i <= inLast; ++i)
            AddClient(("Client " + std::to_string(i)).c_str(), i, i * 0.5);
        Table(kClients)->AllRecords(0);
    }
    // The names of the selected records of a table, in selection order.
    std::vector<std::string> Names(int16_t inTable)
    {
        std::vector<std::string> out;
        VDBTableContext* t = Table(inTable);
        for (int32_t i = 0; i < t->CountSelectedRecords(); ++i) {
            if (!t->GotoSelectedRecord(i, 0))
                break;
            VString name;
            (void)t->GetCurrentRecord()->GetFieldString(1, false, name);
            out.push_back(name.ToStdString());
        }
        (void)t->UnloadCurrentRecord(false);
        return out;
    }
    // An export of the clients with the default fields, record by record
    // when asked (a form named by the settings turns the arrays off).
    bool Export(const std::string& inPath, bool inRecordByRecord, bool& outUsedArrays)
    {
        IE_Settings settings(kClients, false);
        settings.SetDefaultDelimit(Context());
        settings.SetFilePath(VString(inPath.c_str()));
        if (inRecordByRecord)
            settings.SetFormName(VString("Any form"));
        IE* engine = settings.NewIEForFormat(kIE_Text, Context());
        if (engine == nullptr)
            return false;
        settings.ExportFieldsFromDefaults(engine, ovak::GetCritHandle(kClients));
        engine->SetUseArray();
        outUsedArrays = engine->GetUseArray();
        return engine->DoExport();
    }
    bool Import(const std::string& inPath, bool inRecordByRecord, bool inRebuildIndexes = true)
    {
        IE_Settings settings(kClients, true);
        settings.SetDefaultDelimit(Context());
        settings.SetFilePath(VString(inPath.c_str()));
        settings.SetRebuildIndexes(inRebuildIndexes);
        if (inRecordByRecord)
            settings.SetFormName(VString("Any form"));
        IE* engine = settings.NewIEForFormat(kIE_Text, Context());
        if (engine == nullptr || engine->ReadHeader() != kIE_OK)
            return false;
        (void)engine->BuildCurrentRecord();
        settings.ImportFieldsFromDefaults(ovak::GetCritHandle(kClients));
        return engine->DoImport();
    }
    void DeleteAll()
    {
        VDBTableContext* t = Table(kClients);
        t->AllRecords(0);
        ASSERT_TRUE(t->DeleteSelectedRecords(Context()));
    }

    // What a child run of one test of this program said before it was
    // killed: the folder of its base (its "ready" line) and whether its
    // import said it was done.
    struct KilledRun {
        std::string fDir;
        bool fDone = false;
        bool fFailed = false;
        std::string fSaid;
    };
    // Runs inTest of this program again as a child with inEnv added to the
    // environment, waits for its "ready" line, kills it (SIGKILL) inDelayUs
    // later and says what it said.
    static KilledRun RunAndKill(const std::string& inTest, const std::vector<std::string>& inEnv, uint32_t inDelayUs)
    {
        KilledRun run;
        int out[2];
        if (::pipe(out) != 0)
            return run;
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back(*e);
        env.insert(env.end(), inEnv.begin(), inEnv.end());
        testsupport::ChildSpec spec{
            {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=TableLoadingTest." + inTest},
            std::move(env)};
        spec.fOut = out[1];
        spec.fClose = {out[0], out[1]};
        // Killed with this process too, should it stop before the kill.
        spec.fEndsWithParent = true;
        const pid_t child = testsupport::StartChild(spec);
        ::close(out[1]);
        if (child < 0) {
            ::close(out[0]);
            return run;
        }
        std::string& said = run.fSaid;
        char buffer[512];
        const auto readSome = [&](int inWaitMs) {
            pollfd ready{out[0], POLLIN, 0};
            if (::poll(&ready, 1, inWaitMs) != 1)
                return false;
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                return false;
            said.append(buffer, size_t(n));
            return true;
        };
        const auto readyLine = [&]() {
            const size_t at = said.find("\nready ");
            return at != std::string::npos && said.find('\n', at + 1) != std::string::npos ? at : std::string::npos;
        };
        for (int waited = 0; readyLine() == std::string::npos && waited < 30000; ++waited)
            if (!readSome(1) && ::waitpid(child, nullptr, WNOHANG) == child)
                break;
        std::this_thread::sleep_for(std::chrono::microseconds(inDelayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (readSome(0)) {
        }
        ::close(out[0]);
        const size_t at = readyLine();
        if (at == std::string::npos)
            return run;
        run.fDir = said.substr(at + 7, said.find('\n', at + 1) - at - 7);
        run.fDone = said.find("\ndone\n", at) != std::string::npos;
        run.fFailed = said.find("\nfailed\n", at) != std::string::npos;
        return run;
    }
    // A child's "ready" line, then its import's outcome, then it waits to
    // be killed.
    void SayReady() const
    {
        std::printf("\nready %s\n", fDir.c_str());
        std::fflush(stdout);
    }
    [[noreturn]] static void SayOutcomeAndWait(bool inImported)
    {
        std::printf(inImported ? "\ndone\n" : "\nfailed\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
};

// Windows moved through arrays write and read exactly what record-by-record
// runs do: a short selection, one of exactly one window (the next window
// finds nothing) and one with a short last window.
TEST_F(TableLoadingTest, ArraysMoveTheSameRecordsAsSingleRecords)
{
    int added = 0;
    for (int count : {3, 200, 451}) {
        SCOPED_TRACE(count);
        AddClients(added + 1, count);
        added = count;
        bool arrays = false;
        ASSERT_TRUE(Export(Path("arrays.txt"), false, arrays));
        EXPECT_TRUE(arrays);
        ASSERT_TRUE(Export(Path("records.txt"), true, arrays));
        EXPECT_FALSE(arrays);
        const std::string written = ReadFile(Path("records.txt"));
        ASSERT_EQ(ReadFile(Path("arrays.txt")), written);
        EXPECT_EQ(std::count(written.begin(), written.end(), '\r'), count);

        Table(kClients)->AllRecords(0);
        const std::vector<std::string> before = Names(kClients);
        for (bool byRecord : {false, true}) {
            SCOPED_TRACE(byRecord);
            DeleteAll();
            ASSERT_TRUE(Import(Path("arrays.txt"), byRecord));
            EXPECT_EQ(Table(kClients)->CountRecords(), count);
            // The imported records are the current selection, in file order.
            EXPECT_EQ(Names(kClients), before);
        }
    }
}

// With the all-records option every record is written, and the selection
// the user had is the current one again afterwards.
TEST_F(TableLoadingTest, AllRecordsLeaveTheSelectionAsItWas)
{
    AddClients(1, 5);
    ASSERT_EQ(fHarness->Run("Query by formula([Clients];[Clients]Code<3)"), 0);
    ASSERT_EQ(Table(kClients)->CountSelectedRecords(), 2);
    IE_Settings settings(kClients, false);
    settings.SetDefaultDelimit(Context());
    settings.SetFilePath(VString(Path("all.txt").c_str()));
    settings.SetAllRecords(true);
    IE* engine = settings.NewIEForFormat(kIE_Text, Context());
    ASSERT_NE(engine, nullptr);
    settings.ExportFieldsFromDefaults(engine, ovak::GetCritHandle(kClients));
    ASSERT_TRUE(engine->DoExport());
    const std::string written = ReadFile(Path("all.txt"));
    EXPECT_EQ(std::count(written.begin(), written.end(), '\r'), 5);
    EXPECT_EQ(Names(kClients), (std::vector<std::string>{"Client 1", "Client 2"}));
}

// An entry bound to a field of another table turns the arrays off, in both
// directions.
TEST_F(TableLoadingTest, AFieldOfAnotherTableMovesRecordByRecord)
{
    IE_Settings settings(kClients, false);
    settings.SetFilePath(VString(Path("x.txt").c_str()));
    IE* engine = settings.NewIEForFormat(kIE_Text, Context());
    ASSERT_NE(engine, nullptr);
    settings.ExportFieldsFromDefaults(engine, ovak::GetCritHandle(kClients));
    engine->SetUseArray();
    EXPECT_TRUE(engine->GetUseArray());
    settings.ExportFields().push_back(
        std::make_unique<IE_CritField>(IE_Item(ovak::GetCritHandle(kOrders), 1, VString("Label")), engine));
    engine->SetUseArray();
    EXPECT_FALSE(engine->GetUseArray());
    // A variable takes no part.
    settings.ExportFields().pop_back();
    auto variable = std::make_unique<IE_Field>(engine);
    variable->SetLinkItem(IE_Item(nullptr, 0, VString("vName")), false);
    settings.ExportFields().push_back(std::move(variable));
    engine->SetUseArray();
    EXPECT_TRUE(engine->GetUseArray());
}

// A column bound to a variable assigns it record by record (the variable
// ends with the last record's value); arrays leave variables alone.
TEST_F(TableLoadingTest, VariablesTakeTheirColumnRecordByRecord)
{
    WriteFile(Path("v.txt"), "Ann\tfirst\tx1\r\nBo\tsecond\tx2\r\n");
    for (bool byRecord : {false, true}) {
        SCOPED_TRACE(byRecord);
        ASSERT_EQ(fHarness->Run("vSeen:=\"before\"\n<>vShared:=\"before\""), 0);
        IE_Settings settings(kClients, true);
        settings.SetDefaultDelimit(Context());
        settings.SetFilePath(VString(Path("v.txt").c_str()));
        if (byRecord)
            settings.SetFormName(VString("Any form"));
        IE* engine = settings.NewIEForFormat(kIE_Text, Context());
        ASSERT_TRUE(engine != nullptr && engine->ReadHeader() == kIE_OK);
        (void)engine->BuildCurrentRecord();
        ASSERT_EQ(settings.ImportFields().size(), 3u);
        settings.ImportFields()[0]->SetLinkItem(IE_Item(ovak::GetCritHandle(kClients), 1, VString("Name")), true);
        settings.ImportFields()[1]->SetLinkItem(IE_Item(nullptr, 0, VString("vSeen")), true);
        settings.ImportFields()[2]->SetLinkItem(IE_Item(nullptr, 0, VString("<>vShared")), true);
        ASSERT_TRUE(engine->DoImport());
        EXPECT_EQ(Names(kClients), (std::vector<std::string>{"Ann", "Bo"}));
        ASSERT_EQ(fHarness->Run("vShared:=<>vShared"), 0);
        EXPECT_EQ(fHarness->Text("vSeen"), byRecord ? "second" : "before");
        EXPECT_EQ(fHarness->Text("vShared"), byRecord ? "x2" : "before");
        DeleteAll();
    }
}

// The table's plain indexes are out of the data file while an import runs
// and back once it ends, also when it fails; without the option they are
// never touched.
TEST_F(TableLoadingTest, PlainIndexesAreBuiltAgainAfterTheImport)
{
    ovak::VRefPtr<ovak::CDB8ZTable> clients(fBase->RetainTable(kClients), false);
    ASSERT_TRUE(clients);
    ovak::VError err = ovak::VE_OK;
    ovak::VRefPtr<ovak::CDB8ZIndex> byName(fBase->CreateIndex({clients->GetField(1)}, false, VString("ByName"), err),
                                           false);
    ASSERT_TRUE(byName) << err;
    // The engine names its indexes in the data file by their UUID.
    VString uuid;
    byName->GetUUID().GetString(uuid);
    const auto indexInDataFile = [&]() {
        std::string out;
        EXPECT_EQ(ietest::RunProgram({"/usr/bin/sqlite3", fBase->_GetDataPath(),
                                      "SELECT count(*) FROM sqlite_master WHERE type='index' AND name='db8z_i_" +
                                          uuid.ToStdString() + "';"},
                                     &out, fDir),
                  0);
        return out;
    };
    ASSERT_EQ(indexInDataFile(), "1\n");
    AddClients(1, 5);
    bool arrays = false;
    ASSERT_TRUE(Export(Path("c.txt"), false, arrays));
    for (bool rebuild : {true, false}) {
        SCOPED_TRACE(rebuild);
        DeleteAll();
        ASSERT_TRUE(Import(Path("c.txt"), false, rebuild));
        EXPECT_FALSE(clients->AreIndexesPaused());
        EXPECT_EQ(indexInDataFile(), "1\n");
    }
    // A code that is already used stops the import: rolled back, indexes back.
    WriteFile(Path("dup.txt"), "New\t1\t0.5\r");
    EXPECT_FALSE(Import(Path("dup.txt"), false));
    EXPECT_FALSE(clients->AreIndexesPaused());
    EXPECT_EQ(indexInDataFile(), "1\n");
    EXPECT_EQ(Table(kClients)->CountRecords(), 5);
}

// An import that asks for a new table makes it from the settings' columns
// (names, kinds, alpha lengths) and fills it; a name already used, or a
// file that cannot be read, leaves the structure as it was.
TEST_F(TableLoadingTest, ANewTableIsMadeFromTheColumns)
{
    WriteFile(Path("new.txt"), "Ann Lee\t1\t12,5\t2026-12-17\r\nBo\t2\t-3.25\t1999-01-01\r\n");
    const std::string settings =
        "<settings-import-export format=\"text\" create_table=\"true\" table_name=\"Imported\">"
        "<text_settings delimiter_field=\"9\" delimiter_record=\"13\"/>"
        "<field name=\"Who\" kind=\"alpha\" fixed_size=\"30\"/>"
        "<field name=\"Code\" kind=\"int32\"/>"
        "<field name=\"Amount\" kind=\"real\"/>"
        "<field name=\"Since\" kind=\"date\"/>"
        "</settings-import-export>";
    const int16_t tables = fBase->CountTables();
    VString used;
    auto bag = Bag(settings);
    ASSERT_TRUE(bag);
    ASSERT_TRUE(DoImport(true, Context(), VString(Path("new.txt")), bag.Get(), false, used));
    ovak::VRefPtr<ovak::CDB8ZTable> made(fBase->RetainTableByName(VString("Imported")), false);
    ASSERT_TRUE(made);
    EXPECT_EQ(fBase->CountTables(), tables + 1);
    ASSERT_EQ(made->CountFields(), 4);
    const struct {
        const char* fName;
        int16_t fType;
        int32_t fLength;
    } kFields[] = {{"Who", ovak::DB8Z_String, 30},
                   {"Code", ovak::DB8Z_Long, 0},
                   {"Amount", ovak::DB8Z_Real, 0},
                   {"Since", ovak::DB8Z_Time, 0}};
    for (int16_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made->GetField(i)->GetName().ToStdString(), kFields[i - 1].fName);
        EXPECT_EQ(made->GetField(i)->GetTyp(), kFields[i - 1].fType);
        EXPECT_EQ(made->GetField(i)->GetLimitingLength(), kFields[i - 1].fLength);
    }
    EXPECT_TRUE(made->IsPreventJournaling());
    // The application sees the table, and the records are its selection.
    const int16_t number = made->GetNum();
    ASSERT_NE(ovak::GetCritHandle(number), nullptr);
    EXPECT_EQ(Table(number)->CountRecords(), 2);
    EXPECT_EQ(Names(number), (std::vector<std::string>{"Ann Lee", "Bo"}));
    ASSERT_TRUE(Table(number)->GotoSelectedRecord(0, 0));
    datatest::Cell cell{};
    BuildEmptyCV(CV_Undefined, 0, &cell);
    (void)Table(number)->GetCurrentRecord()->GetFieldValue(3, false, &cell);
    double amount = 0;
    (void)CVToReal(cell, &amount, false);
    DisposeCV(&cell);
    EXPECT_DOUBLE_EQ(amount, 12.5);
    BuildEmptyCV(CV_Undefined, 0, &cell);
    (void)Table(number)->GetCurrentRecord()->GetFieldValue(4, false, &cell);
    const datum since = cv_Get<datum>(cell, kCVOffPayload);
    DisposeCV(&cell);
    EXPECT_EQ(since.year, 2026);
    EXPECT_EQ(since.month, 12);
    EXPECT_EQ(since.day, 17);
    (void)Table(number)->UnloadCurrentRecord(false);

    // Again under the same name: refused, nothing added.
    bag = Bag(settings);
    EXPECT_FALSE(DoImport(true, Context(), VString(Path("new.txt")), bag.Get(), false, used));
    EXPECT_EQ(fBase->CountTables(), tables + 1);
    EXPECT_EQ(Table(number)->CountRecords(), 2);

    // A file that no record can be read from makes no table.
    WriteFile(Path("broken.8ie"), "8ZIE\x00\x03\x00\x02\x00\x00\x00\x02\x01\x00\x7f\xff\xff\xff\x00\x01");
    bag = Bag("<settings-import-export format=\"8Z\" create_table=\"true\" table_name=\"Never\">"
              "<field name=\"Who\" kind=\"alpha\"/></settings-import-export>");
    EXPECT_FALSE(DoImport(true, Context(), VString(Path("broken.8ie")), bag.Get(), false, used));
    EXPECT_FALSE(ovak::VRefPtr<ovak::CDB8ZTable>(fBase->RetainTableByName(VString("Never")), false));
    EXPECT_EQ(fBase->CountTables(), tables + 1);
}

// Imports killed at random moments, twenty times, into a table that holds
// records already: after each, the next opening of the base finds a sound
// data file, the old records and either none or all of the file's, all of
// them when the import had said it was done, and the plain index that the
// import set aside built again. Rounds take windows of arrays and single
// records in turn.
TEST_F(TableLoadingTest, KilledImportsLeaveNoneOrAllOfTheirRecords)
{
    constexpr int kOld = 200;
    constexpr int kNew = 3000;
    const auto addByName = [this]() {
        ovak::VRefPtr<ovak::CDB8ZTable> clients(fBase->RetainTable(kClients), false);
        ASSERT_TRUE(clients);
        ovak::VError err = ovak::VE_OK;
        ovak::VRefPtr<ovak::CDB8ZIndex> byName(
            fBase->CreateIndex({clients->GetField(1)}, false, VString("ByName"), err), false);
        ASSERT_TRUE(byName) << err;
    };
    if (const char* file = std::getenv("OVAK_IMPORT_KILLED")) {
        // The child: the old clients saved, then one import, until killed.
        const bool byRecord = std::getenv("OVAK_IMPORT_BY_RECORD") != nullptr;
        addByName();
        AddClients(1, kOld);
        SayReady();
        SayOutcomeAndWait(Import(file, byRecord));
    }
    std::string text;
    for (int i = kOld + 1; i <= kOld + kNew; ++i)
        text += "Client " + std::to_string(i) + "\t" + std::to_string(i) + "\t" + std::to_string(i * 0.5) + "\r";
    WriteFile(Path("new.txt"), text);

    // How long one import takes here each way, to spread the kills over it.
    addByName();
    int importMs[2] = {};
    for (bool byRecord : {false, true}) {
        DeleteAll();
        AddClients(1, kOld);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(Import(Path("new.txt"), byRecord));
        importMs[byRecord] = std::max<int>(
            5, int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                       .count()));
        ASSERT_EQ(Table(kClients)->CountRecords(), kOld + kNew);
    }
    const auto indexesOf = [this](const std::string& inDataFile) {
        std::string out;
        EXPECT_EQ(ietest::RunProgram({"/usr/bin/sqlite3", inDataFile,
                                      "SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'db8z_i_%' "
                                      "ORDER BY name;"},
                                     &out, fDir),
                  0);
        return out;
    };
    // The same structure as every child's: its indexes are those a child's
    // data file must hold again.
    const std::string indexes = indexesOf(fBase->_GetDataPath());
    ASSERT_NE(indexes, "");

    uint32_t random = 119;
    int whole = 0, untouched = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + (round % 2 == 1 ? ", record by record" : ", arrays"));
        const bool byRecord = round % 2 == 1;
        std::vector<std::string> env{"OVAK_IMPORT_KILLED=" + Path("new.txt")};
        if (byRecord)
            env.push_back("OVAK_IMPORT_BY_RECORD=1");
        random = random * 1103515245u + 12345u;
        const KilledRun run = RunAndKill("KilledImportsLeaveNoneOrAllOfTheirRecords", env,
                                         (random >> 8) % uint32_t(importMs[byRecord] * 1200));
        ASSERT_NE(run.fDir, "") << run.fSaid;
        const std::string& dir = run.fDir;
        const bool done = run.fDone;
        EXPECT_FALSE(run.fFailed) << run.fSaid;

        // The next opening of the base.
        {
            ovak::VError err = ovak::VE_OK;
            ovak::VRefPtr<ovak::CDB8ZBase> base(
                ovak::CDB8ZManager::Get()->OpenBase(VString((dir + "/s.8zb").c_str()), 0, true, err), false);
            ASSERT_TRUE(base) << err;
            ASSERT_EQ(base->OpenDataFile(VString((dir + "/d.8zd").c_str()), true), ovak::VE_OK);
            EXPECT_EQ(base->CheckDataFile(true).ToStdString(), "ok");
            ovak::VRefPtr<ovak::CDB8ZTable> clients(base->RetainTableByName(VString("Clients")), false);
            ASSERT_TRUE(clients);
            ovak::VRefPtr<ovak::CDB8ZBaseContext> context(base->NewContext(), false);
            const int32_t count = clients->CountRecords(context.Get(), err);
            EXPECT_EQ(err, ovak::VE_OK);
            if (count == kOld) {
                ++untouched;
                EXPECT_FALSE(done) << "an import said done and its records are gone";
            } else {
                ++whole;
                EXPECT_EQ(count, kOld + kNew) << "part of an import stayed";
            }
            context = nullptr;
            clients = nullptr;
            base->Close();
        }
        // Named by their UUIDs, other in each base: as many, and as long.
        const std::string rebuilt = indexesOf(dir + "/d.8zd");
        EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), '\n'), std::count(indexes.begin(), indexes.end(), '\n'));
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    RecordProperty("rounds_whole", whole);
    RecordProperty("rounds_untouched", untouched);
}

// Imports into a new table killed at random moments, twenty times: the
// next opening of the base finds a sound data file and either no such
// table (the import had not said it was done) or the table with every
// record of the file, made for good; an empty table made by a stopped
// import is never left behind, and the opening after that one agrees.
TEST_F(TableLoadingTest, KilledImportsIntoANewTableLeaveNoTableOrAWholeOne)
{
    constexpr int kNew = 3000;
    const auto importAs = [this](const char* inTable, const std::string& inFile) {
        const std::string settings = std::string("<settings-import-export format=\"text\" create_table=\"true\" "
                                                 "table_name=\"") +
                                     inTable +
                                     "\"><text_settings delimiter_field=\"9\" delimiter_record=\"13\"/>"
                                     "<field name=\"Who\" kind=\"alpha\" fixed_size=\"30\"/>"
                                     "<field name=\"Code\" kind=\"int32\"/>"
                                     "<field name=\"Amount\" kind=\"real\"/></settings-import-export>";
        VString used;
        auto bag = Bag(settings);
        return bag && DoImport(true, Context(), VString(inFile.c_str()), bag.Get(), false, used);
    };
    if (const char* file = std::getenv("OVAK_IMPORT_NEW_TABLE_KILLED")) {
        SayReady();
        SayOutcomeAndWait(importAs("Imported", file));
    }
    std::string text;
    for (int i = 1; i <= kNew; ++i)
        text += "Client " + std::to_string(i) + "\t" + std::to_string(i) + "\t" + std::to_string(i * 0.5) + "\r";
    WriteFile(Path("new.txt"), text);
    // How long one import takes here, table made, to spread the kills over it.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(importAs("Timing", Path("new.txt")));
    const int importMs = std::max<int>(
        5,
        int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));

    // What an opening of a child's base finds of its new table: -1 for no
    // table, else its records; a table found is no longer provisional.
    const auto openAndCount = [](const std::string& inDir) {
        ovak::VError err = ovak::VE_OK;
        ovak::VRefPtr<ovak::CDB8ZBase> base(
            ovak::CDB8ZManager::Get()->OpenBase(VString((inDir + "/s.8zb").c_str()), 0, true, err), false);
        EXPECT_TRUE(base) << err;
        if (!base)
            return -2;
        EXPECT_EQ(base->OpenDataFile(VString((inDir + "/d.8zd").c_str()), true), ovak::VE_OK);
        EXPECT_EQ(base->CheckDataFile(true).ToStdString(), "ok");
        int32_t count = -1;
        if (ovak::VRefPtr<ovak::CDB8ZTable> made(base->RetainTableByName(VString("Imported")), false); made) {
            EXPECT_FALSE(made->IsProvisional());
            ovak::VRefPtr<ovak::CDB8ZBaseContext> context(base->NewContext(), false);
            count = made->CountRecords(context.Get(), err);
            EXPECT_EQ(err, ovak::VE_OK);
        }
        base->Close();
        return count;
    };
    uint32_t random = 1119;
    int whole = 0, none = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        random = random * 1103515245u + 12345u;
        const KilledRun run =
            RunAndKill("KilledImportsIntoANewTableLeaveNoTableOrAWholeOne",
                       {"OVAK_IMPORT_NEW_TABLE_KILLED=" + Path("new.txt")}, (random >> 8) % uint32_t(importMs * 1200));
        ASSERT_NE(run.fDir, "") << run.fSaid;
        EXPECT_FALSE(run.fFailed) << run.fSaid;
        const int count = openAndCount(run.fDir);
        if (count == -1) {
            ++none;
            EXPECT_FALSE(run.fDone) << "an import said done and its table is gone";
        } else {
            ++whole;
            EXPECT_EQ(count, kNew) << "an empty or partial table stayed";
        }
        EXPECT_EQ(openAndCount(run.fDir), count) << "the second opening disagrees";
        std::error_code ec;
        std::filesystem::remove_all(run.fDir, ec);
    }
    RecordProperty("rounds_whole", whole);
    RecordProperty("rounds_none", none);
}

}   // namespace
