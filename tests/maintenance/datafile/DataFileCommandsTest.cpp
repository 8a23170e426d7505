// The data file, log file and cache commands in method text on a real
// engine base: the paths of the data file and of the journal, a journal
// chosen by a method that records every change and is found linked again,
// journals that are refused (another data file's, a damaged one), and the
// cache size and weights.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "project/V8ZFileExtensions.h"
#include "database/V8ZDatabase.h"
#include "maintenance/detail/VJournalCommands.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/chain/V8ZOpeningServices.h"
#include "platform/core/VFile.h"
#include "opening/host/V8ZJournalOpening.h"
#include "platform/core/VFilePath.h"

namespace {

// The handlers are installed before the language definition is built.
const bool sInstalled = [] {
    ovak::maintenance_InstallDataFileCommands();
    return true;
}();

class DataFileCommands : public datatest::DataFixture {
protected:
    void SetUp() override { DataFixture::SetUp(); }
    void TearDown() override
    {
        ovak::CDB8ZManager::SetCacheSetting(0, 0);
        DataFixture::TearDown();
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    double Real(const char* inName) { return fHarness->Real(inName); }
    std::string Text(const char* inName) { return fHarness->Text(inName); }
    std::string Quoted(const std::string& inPath) { return "\"" + inPath + "\""; }
    std::string Recorded()
    {
        ovak::VFilePath journal;
        if (!ovak::opening_ReadRecordedJournal(fBase.Get(), ovak::VFilePath(ovak::VString((fDir + "/d.8zd").c_str())),
                                               journal))
            return std::string();
        return journal.GetPath().ToStdString();
    }
    // A journal of another data file, closed.
    std::string ForeignJournal()
    {
        using namespace ovak;
        std::filesystem::create_directories(fDir + "/other");
        VError err = VE_OK;
        VRefPtr<CDB8ZBase> other(
            CDB8ZManager::Get()->CreateBase(VString((fDir + "/other/s.8zb").c_str()), nullptr, err), false);
        EXPECT_TRUE(other);
        if (!other)
            return std::string();
        EXPECT_EQ(other->CreateDataFile(VString((fDir + "/other/d.8zd").c_str())), VE_OK);
        const std::string path = fDir + "/other/other.journal";
        EXPECT_EQ(other->OpenJournal(VString(path.c_str())), VE_OK);
        other->CloseJournal();
        other->CloseDataFile();
        return path;
    }
};

TEST_F(DataFileCommands, DataFileAndJournalPaths)
{
    ASSERT_EQ(Run("vData:=Data file\nvLog:=Log file\nvOK:=OK"), 0);
    EXPECT_EQ(std::filesystem::path(Text("vData")), std::filesystem::path(fDir + "/d.8zd"));
    EXPECT_EQ(Text("vLog"), "");
    EXPECT_EQ(Real("vOK"), 0);
    ASSERT_EQ(Run("vData:=Data file(1;*)"), 0);
    EXPECT_EQ(std::filesystem::path(Text("vData")), std::filesystem::path(fDir + "/d.8zd"));
    ASSERT_EQ(Run("Declare text array(aSegments;3)\nData segments list(aSegments)\n"
                  "vCount:=Array length(aSegments)\nvFirst:=aSegments{1}"),
              0);
    EXPECT_EQ(Real("vCount"), 1);
    EXPECT_EQ(std::filesystem::path(Text("vFirst")), std::filesystem::path(fDir + "/d.8zd"));
}

TEST_F(DataFileCommands, ChosenJournalRecordsChangesAndIsLinkedForTheNextOpening)
{
    const std::string journal = fDir + "/run.journal";
    ASSERT_EQ(Run("Select log file(" + Quoted(journal) + ")\nvOK:=OK\nvLog:=Log file"), 0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(std::filesystem::path(Text("vLog")), std::filesystem::path(journal));
    ASSERT_TRUE(fBase->HasJournal());
    const int64_t before = fBase->GetJournalNextOperation();
    AddClient("Ada", 1, 10);
    AddClient("Bob", 2, 20);
    EXPECT_GE(fBase->GetJournalNextOperation(), before + 2);
    EXPECT_EQ(std::filesystem::path(Recorded()), std::filesystem::path(journal));
    // A second journal takes over; the first one stays as it was.
    const std::string next = fDir + "/next.journal";
    ASSERT_EQ(Run("Select log file(" + Quoted(next) + ")\nvOK:=OK"), 0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(std::filesystem::path(fBase->GetJournalPath().ToStdString()), std::filesystem::path(next));
    EXPECT_EQ(std::filesystem::path(Recorded()), std::filesystem::path(next));
    // "*" stops the journal and the next opening finds none.
    ASSERT_EQ(Run("Select log file(*)\nvOK:=OK\nvLog:=Log file"), 0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_FALSE(fBase->HasJournal());
    EXPECT_EQ(Text("vLog"), "");
    EXPECT_EQ(Recorded(), "");
}

TEST_F(DataFileCommands, RefusedJournalsChangeNothing)
{
    const std::string foreign = ForeignJournal();
    ASSERT_FALSE(foreign.empty());
    const auto foreignSize = std::filesystem::file_size(foreign);
    Run("Select log file(" + Quoted(foreign) + ")\nvOK:=OK");
    EXPECT_EQ(Real("vOK"), 0);
    EXPECT_FALSE(fBase->HasJournal());
    EXPECT_EQ(std::filesystem::file_size(foreign), foreignSize);
    EXPECT_EQ(Recorded(), "");

    // A journal cut in its middle.
    const std::string own = fDir + "/own.journal";
    ASSERT_EQ(Run("Select log file(" + Quoted(own) + ")"), 0);
    AddClient("Ada", 1, 10);
    ASSERT_EQ(Run("Select log file(*)"), 0);
    const std::string cut = fDir + "/cut.journal";
    std::filesystem::copy_file(own, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(own) / 2);
    const auto cutSize = std::filesystem::file_size(cut);
    Run("Select log file(" + Quoted(cut) + ")\nvOK:=OK");
    EXPECT_EQ(Real("vOK"), 0);
    EXPECT_FALSE(fBase->HasJournal());
    EXPECT_EQ(std::filesystem::file_size(cut), cutSize);
    EXPECT_EQ(Recorded(), "");
}

TEST_F(DataFileCommands, CacheSizeAndWeights)
{
    ASSERT_EQ(Run("Set cache size(64*1024*1024)\nvSize:=Get cache size\nFlush cache\nFlush cache(1)\nFlush cache(*)\n"
                  "vInfo:=Cache info\nvInfoSize:=vInfo.cacheSize"),
              0);
    EXPECT_EQ(Real("vSize"), 64.0 * 1024 * 1024);
    EXPECT_EQ(Real("vInfoSize"), 64.0 * 1024 * 1024);
    ASSERT_EQ(Run("Set table cache weight([Clients];-1)\nv1:=Get table cache weight([Clients])\n"
                  "Set table cache weight([Clients];10)\nv2:=Get table cache weight([Clients])\n"
                  "Adjust table cache weight([Clients];10)\nv3:=Get table cache weight([Clients])\n"
                  "Set blobs cache weight([Orders];5)\nAdjust blobs cache weight([Orders];-5)\n"
                  "v4:=Get blobs cache weight([Orders])\n"
                  "Set index cache weight([Clients]Code;7)\nAdjust index cache weight([Clients]Code;3)\n"
                  "v5:=Get index cache weight([Clients]Code)\nv6:=Get index cache weight([Clients]Name)"),
              0);
    EXPECT_EQ(Real("v1"), 0);
    EXPECT_EQ(Real("v2"), 1510);
    EXPECT_EQ(Real("v3"), 1520);
    EXPECT_EQ(Real("v4"), 1500);
    EXPECT_EQ(Real("v5"), 1510);
    EXPECT_EQ(Real("v6"), 0);
}

// Without an application database there is nothing to restart on another
// data file: error 33, and no restart is asked.
TEST_F(DataFileCommands, ReopeningNeedsAnApplicationDatabase)
{
    for (const char* command : {"Open datafile", "Create data file"}) {
        SetOK(true);
        EXPECT_EQ(Run(std::string(command) + "(" + Quoted(fDir + "/new.8zd") + ")"), 33) << command;
        EXPECT_FALSE(OK()) << command;
        EXPECT_FALSE(std::filesystem::exists(fDir + "/new.8zd"));
    }
}

TEST_F(DataFileCommands, TableFragmentation)
{
    ASSERT_EQ(Run("vEmpty:=Get table fragmentation([Clients])"), 0);
    EXPECT_EQ(Real("vEmpty"), 0);
    for (int i = 1; i <= 4; ++i)
        AddClient("C", i, i);
    ASSERT_EQ(Run("vWhole:=Get table fragmentation([Clients])"), 0);
    EXPECT_EQ(Real("vWhole"), 0);
    // One of the first four record numbers deleted.
    ASSERT_EQ(Run("Query records([Clients];[Clients]Code;=;2)\nDelete selected records([Clients])\n"
                  "vOne:=Get table fragmentation([Clients])"),
              0);
    EXPECT_EQ(Real("vOne"), 25);
    ASSERT_EQ(Run("vM:=Get measures\nvRecords:=vM.tables[0].records\nvFrag:=vM.tables[0].fragmentation\n"
                  "vName:=vM.tables[0].name\nvSize:=vM.dataSize"),
              0);
    EXPECT_EQ(Real("vRecords"), 3);
    EXPECT_EQ(Real("vFrag"), 25);
    EXPECT_EQ(Text("vName"), "Clients");
    EXPECT_GT(Real("vSize"), 0);
}

// Another database: the path must name a database file or package; the
// application gives the start-up parameters for it and restarts, or the
// command fails with -10509.
struct Restarts {
    static inline std::string sStructure;
    static inline int sCount = 0;
    static inline bool sGivesParameters = true;
};

TEST_F(DataFileCommands, OpeningAnotherDatabaseChecksThePathAndRestartsOnIt)
{
    using namespace ovak;
    namespace fs = std::filesystem;
    V8ZRegisterDocumentKinds();
    fs::create_directories(fDir + "/Shop.8zbase");
    fs::create_directories(fDir + "/plain");
    std::ofstream(fDir + "/Shop.8zbase/Shop.8ZB") << "";
    std::ofstream(fDir + "/notes.txt") << "text";
    const VOpeningHost saved = opening_GetHost();
    VOpeningHost host;
    host.fRestart = [](VDatabaseStartupParameters* inParams) {
        ++Restarts::sCount;
        Restarts::sStructure = inParams->GetStructureFile() != nullptr
                                   ? inParams->GetStructureFile()->GetPath().GetPath().ToStdString()
                                   : std::string();
    };
    host.fStartupParametersForPath = [](const VFilePath& inPath, VDatabaseStartupParameters* ioParams) {
        if (!Restarts::sGivesParameters)
            return false;
        VFilePath structure = inPath;
        if (inPath.IsFolder())
            structure.ToSubFile(VString("Shop.8ZB"));
        VRefPtr<VFile> file(new VFile(structure), false);
        ioParams->SetStructureFileToOpen(file.Get(), false);
        return true;
    };
    opening_SetHost(host);
    struct Case {
        std::string fPath;
        int fError;
        bool fGives;
    };
    const std::vector<Case> cases = {
        {fDir + "/missing.8ZB", -43, true},
        {fDir + "/notes.txt", -37, true},
        {fDir + "/nowhere.8zbase/", -120, true},
        {fDir + "/plain", -37, true},
        {fDir + "/Shop.8zbase/Shop.8ZB", -10509, false},
        {fDir + "/Shop.8zbase", 0, true},
        {fDir + "/Shop.8zbase/Shop.8ZB", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fPath);
        Restarts::sCount = 0;
        Restarts::sStructure.clear();
        Restarts::sGivesParameters = c.fGives;
        EXPECT_EQ(Run("Open database(" + Quoted(c.fPath) + ")"), c.fError);
        EXPECT_EQ(Restarts::sCount, c.fError == 0 ? 1 : 0);
        if (c.fError == 0) {
            EXPECT_EQ(fs::path(Restarts::sStructure), fs::path(fDir + "/Shop.8zbase/Shop.8ZB"));
        }
        VErrorContext::Current().Clear();
    }
    opening_SetHost(saved);
}

// The data file keeps its tables' definitions: none is lost from this
// structure, and the project method a structure-opening database gets makes
// a new structure file from them, which opens the data file again.
TEST_F(DataFileCommands, TheDataFilesTableDefinitionsGiveItsTablesBack)
{
    using namespace ovak;
    ASSERT_EQ(Run("Declare text array(aLost;2)\nGet list of tables to be resurected(aLost)\n"
                  "vCount:=Array length(aLost)"),
              0);
    EXPECT_EQ(Real("vCount"), 0);

    const auto patch = opening_GetServices().fRebuildStructureFromData;
    ASSERT_NE(patch, nullptr);
    const VString name("$GENERATE STRUCTURE FROM DATA");
    fDatabase.Get()->RegisterProjectMethodPatch(name, patch);
    const std::string made = fDir + "/made.8zb";
    EXPECT_EQ(
        Run("Execute method(\"$GENERATE STRUCTURE FROM DATA\";*;" + Quoted(made) + ";" + Quoted(fDir + "/d.8zd") + ")"),
        0);
    fDatabase.Get()->RegisterProjectMethodPatch(name, nullptr);
    VError err = VE_OK;
    VRefPtr<CDB8ZBase> rebuilt(CDB8ZManager::Get()->OpenBase(VString(made.c_str()), 0, false, err), false);
    ASSERT_TRUE(rebuilt) << err;
    EXPECT_EQ(rebuilt->GetUUID(), fBase->GetUUID());
    ASSERT_EQ(rebuilt->CountTables(), fBase->CountTables());
    for (int16_t n = 1; n <= fBase->CountTables(); ++n) {
        VRefPtr<CDB8ZTable> mine(fBase->RetainTable(n), false), theirs(rebuilt->RetainTable(n), false);
        ASSERT_TRUE(mine && theirs) << n;
        EXPECT_EQ(theirs->GetName().ToStdString(), mine->GetName().ToStdString());
        EXPECT_EQ(theirs->CountFields(), mine->CountFields());
    }
    rebuilt->Close();
}

// Queries are described only while asked: the statement with its values,
// and the planner's steps as text or XML; the last one described stays.
TEST_F(DataFileCommands, QueriesAreDescribedWhileAsked)
{
    ASSERT_EQ(Run("Query records([Clients];[Clients]Code;=;2)\nvPath:=Get last query path(0)"), 0);
    EXPECT_EQ(Text("vPath"), "");
    ASSERT_EQ(Run("Describre query execution(True)\nQuery records([Clients];[Clients]Code;=;2)\n"
                  "vPath:=Get last query path(0)\nvPathXML:=Get last query path(1)\n"
                  "vPlan:=Get last query plan(0)\nvPlanXML:=Get last query plan(1)"),
              0);
    const std::string path = Text("vPath"), plan = Text("vPlan");
    EXPECT_NE(path.find("Clients"), std::string::npos) << path;
    EXPECT_NE(path.find("2"), std::string::npos) << path;
    EXPECT_EQ(Text("vPathXML").rfind("<query_path><statement>", 0), 0u) << Text("vPathXML");
    EXPECT_TRUE(plan.find("SCAN") != std::string::npos || plan.find("SEARCH") != std::string::npos) << plan;
    EXPECT_EQ(Text("vPlanXML").rfind("<query_plan><step detail=\"", 0), 0u) << Text("vPlanXML");
    ASSERT_EQ(Run("Describre query execution(False)\nQuery records([Clients];[Clients]Code;=;3)\n"
                  "vAfter:=Get last query path(0)"),
              0);
    EXPECT_EQ(Text("vAfter"), path);
}

}   // namespace

namespace {

std::string ReadAll(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}   // namespace

// A text or BLOB value kept in a file outside the data file: a file given
// (which must exist unless its path is relative) is read into the value, the
// engine's own place is beside the data file, each save writes the value to
// its file, a reload reads the file again, and the path stays with the
// record in the data file.
TEST_F(DataFileCommands, FieldValuesKeptOutsideTheDataFile)
{
    using namespace ovak;
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> docs(
        fBase->CreateTable(VString("Docs"),
                           {datatest::FieldDef("Title", DB8Z_String, 20), datatest::FieldDef("Body", DB8Z_Text),
                            datatest::FieldDef("Data", DB8Z_Blob)},
                           err),
        false);
    ASSERT_TRUE(docs) << err;
    ASSERT_TRUE(InitTableProxies());
    const std::string given = fDir + "/given.txt";
    std::ofstream(given, std::ios::binary) << "from the file";

    ASSERT_EQ(Run("Create new record([Docs])\n[Docs]Title:=\"one\"\n[Docs]Body:=\"typed\"\n"
                  "vInside:=Get outside path([Docs]Body)\nSet outside path([Docs]Body;" +
                  Quoted(given) +
                  ")\n"
                  "vBody:=[Docs]Body\nvPath:=Get outside path([Docs]Body)\n"
                  "Save current record([Docs])"),
              0);
    EXPECT_EQ(Text("vInside"), "");
    EXPECT_EQ(Text("vBody"), "from the file");
    EXPECT_EQ(Text("vPath"), given);

    // A save writes the value to its file; a reload reads the file again.
    ASSERT_EQ(Run("[Docs]Body:=\"changed\"\nSave current record([Docs])"), 0);
    EXPECT_EQ(ReadAll(given), "changed");
    std::ofstream(given, std::ios::binary | std::ios::trunc) << "edited outside";
    ASSERT_EQ(Run("Reload from outside path([Docs]Body)\nvBody:=[Docs]Body\nSave current record([Docs])"), 0);
    EXPECT_EQ(Text("vBody"), "edited outside");

    // The engine's place for the BLOB, beside the data file.
    ASSERT_EQ(Run("Declare blob(vB)\nText to blob(\"bytes\";vB;3)\n[Docs]Data:=vB\nSet outside path([Docs]Data;1)\n"
                  "Save current record([Docs])\nvData:=Get outside path([Docs]Data)"),
              0);
    const std::string place = Text("vData");
    EXPECT_EQ(place.rfind(fDir + "/d.ExternalData/", 0), 0u) << place;
    EXPECT_EQ(ReadAll(place), "bytes");

    // The paths stay with the record in the data file.
    ASSERT_EQ(Run("Unload current record([Docs])\nSelect all records([Docs])\nvPath:=Get outside path([Docs]Body)\n"
                  "vData:=Get outside path([Docs]Data)"),
              0);
    EXPECT_EQ(Text("vPath"), given);
    EXPECT_EQ(Text("vData"), place);

    // A missing file is refused and changes nothing; a folder is refused;
    // a relative path need not exist yet; 0 brings the value inside.
    EXPECT_EQ(Run("Set outside path([Docs]Body;" + Quoted(fDir + "/none.txt") + ")"), -43);
    VErrorContext::Current().Clear();
    EXPECT_EQ(Run("Set outside path([Docs]Body;" + Quoted(fDir) + ")"), -37);
    VErrorContext::Current().Clear();
    ASSERT_EQ(Run("vPath:=Get outside path([Docs]Body)\nvBody:=[Docs]Body"), 0);
    EXPECT_EQ(Text("vPath"), given);
    EXPECT_EQ(Text("vBody"), "edited outside");
    // Relative to the data file's folder (here back into it).
    const std::string folder = std::filesystem::path(fDir).filename().string();
    ASSERT_EQ(Run("Set outside path([Docs]Body;\"../" + folder +
                  "/kept/body.txt\")\nSave current record([Docs])\n"
                  "vPath:=Get outside path([Docs]Body)\nSet outside path([Docs]Data;0)\nSave current record([Docs])\n"
                  "vData:=Get outside path([Docs]Data)"),
              0);
    const std::string relative = fDir + "/kept/body.txt";
    EXPECT_EQ(Text("vPath"), relative);
    EXPECT_EQ(ReadAll(relative), "edited outside");
    EXPECT_EQ(Text("vData"), "");
    EXPECT_EQ(Run("Set outside path([Docs]Data;2)"), 48);
    VErrorContext::Current().Clear();
}

// The engine's test entry checks the open data files; the cache test gives
// the cache's figures and the object list the open bases.
TEST_F(DataFileCommands, EngineDiagnostics)
{
    ASSERT_EQ(Run("vQuick:=Test db 8Z(\"\")\nvFull:=Test db 8Z(\"integrity\")\n"
                  "Set cache size(8*1024*1024)\nvCache:=Test Cache(1)\nvReserve:=Test Cache(2)\nvNone:=Test Cache(9)\n"
                  "vObjects:=DB8Z Objects\nvBases:=vObjects.bases.length"),
              0);
    EXPECT_EQ(Text("vQuick"), "ok");
    EXPECT_EQ(Text("vFull"), "ok");
    EXPECT_EQ(Real("vCache"), 8192);
    EXPECT_EQ(Real("vReserve"), 819);
    EXPECT_EQ(Real("vNone"), -1);
    EXPECT_GE(Real("vBases"), 1);
    EXPECT_NE(Run("vOther:=Test db 8Z(\"everything\")"), 0);
    ovak::VErrorContext::Current().Clear();
}
