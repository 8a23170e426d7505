// OK after each command that gives it, once when the command succeeds and
// once when it fails: OK is set to the opposite first, so that a command
// that left it alone is seen. A failure that also raises an error is caught
// by an error-catching method, as code that tests OK does. Commands that
// give no OK leave it as it was, whatever it was. The commands run on a
// database of two tables (Clients: Name, Code indexed, Amount; Orders).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase_engine.h"
#include "importexport/IECommands.h"
#include "maintenance/VBackupCommands.h"
#include "platform/core/VFile.h"
#include "security/VSecurityManager.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

class OKVariable : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        ovak::ie::importexport_InstallCommands();
        ovak::maintenance_InstallCommands();
        datatest::DataFixture::SetUp();
        fFiles = fs::path(fDir) / "files";
        fs::create_directories(fFiles / "folder/inner");
        std::ofstream(fFiles / "folder/a.txt") << "abc";
        std::ofstream(fFiles / "file.bin") << "12345";
        // Lines of three values, as the Clients table has three fields.
        std::ofstream(fFiles / "clients.txt") << "Ann\t7\t1.5\nBob\t8\t2\n";
        std::ofstream(fFiles / "short.txt") << "Ann\t7\t1.5\nBob\n";
        fHarness->DeclareMethods({"okcatch", "okmethod"});
        fHarness->AddMethod("okcatch", "vCaught:=vCaught+1\n");
        fHarness->AddMethod("okmethod", "$0:=1\n");
        for (const auto& [name, code] : {std::pair{"Ann", 1}, {"Bob", 2}, {"Cy", 3}})
            AddClient(name, code, code * 10.0);
        // The users of a project, with its default users.
        fUsers = ovak::AdoptRef(new ovak::VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        ovak::SetSecurityManager(fUsers.Get());
    }
    void TearDown() override
    {
        ovak::SetSecurityManager(nullptr);
        fUsers = nullptr;
        datatest::DataFixture::TearDown();
    }

    // The OK the lines leave, OK being inStart before them.
    int RunForOK(const std::string& inLines, int inStart)
    {
        const std::string start = inStart != 0 ? "OK:=1\n" : "OK:=0\n";
        // (The BLOB the lines name starts empty: the variables stay from
        // one run to the next.)
        const int error =
            fHarness->Run("vCaught:=0\nDeclare blob(vB)\nSet blob length(vB;0)\nOn error call(\"okcatch\")\n" + start +
                          inLines + "\nvOK:=OK\nOn error call(\"\")\n");
        EXPECT_EQ(error, 0) << inLines;
        return int(fHarness->Real("vOK"));
    }
    std::string Path(const std::string& inName) const { return "\"" + (fFiles / inName).string() + "\""; }

    fs::path fFiles;
    ovak::VRefPtr<ovak::VSecurityManager> fUsers;
};

TEST_F(OKVariable, EachCommandThatGivesOKSetsItAfterSuccessAndAfterFailure)
{
    struct Case {
        const char* fCommand;
        std::string fSucceeds, fFails;
    };
    const std::string missing = Path("missing");
    const std::vector<Case> cases = {
        // Documents and folders.
        {"Directory list", "Declare text array(aT;0)\nDirectory list(" + Path("folder") + ";aT)",
         "Declare text array(aT;0)\nDirectory list(" + missing + ";aT)"},
        {"Document list", "Declare text array(aT;0)\nDocument list(" + Path("folder") + ";aT)",
         "Declare text array(aT;0)\nDocument list(" + missing + ";aT)"},
        {"Open document file",
         "vD:=Open document file(" + Path("file.bin") + ")\nvO:=OK\nClose document file(vD)\nOK:=vO",
         "vD:=Open document file(" + Path("missing/none.txt") + ")"},
        {"File to blob", "Declare blob(vB)\nFile to blob(" + Path("file.bin") + ";vB)",
         "Declare blob(vB)\nFile to blob(" + missing + ";vB)"},
        {"Blob to file", "Declare blob(vB)\nText to blob(\"x\";vB)\nOK:=0\nBlob to file(" + Path("out.bin") + ";vB)",
         "Declare blob(vB)\nText to blob(\"x\";vB)\nOK:=1\nBlob to file(" + Path("missing/out.bin") + ";vB)"},
        {"Text to blob", "Declare blob(vB)\nText to blob(\"abc\";vB;3)", ""},
        {"Create directory", "Create directory(" + Path("made") + ")",
         "Create directory(" + Path("missing/made") + ")"},
        {"Move file", "Move file(" + Path("folder/a.txt") + ";" + Path("moved.txt") + ")",
         "Move file(" + Path("missing/a.txt") + ";" + Path("moved2.txt") + ")"},
        {"Copy file", "Copy file(" + Path("file.bin") + ";" + Path("copy.bin") + ")",
         "Copy file(" + Path("missing/a.txt") + ";" + Path("copy2.bin") + ")"},
        {"Delete folder", "Delete folder(" + Path("folder/inner") + ")", "Delete folder(" + missing + ")"},
        {"Variable to blob / Blob to variable",
         "Declare blob(vB)\nvX:=12\nVariable to blob(vX;vB)\nvO:=OK\nOK:=0\nBlob to variable(vB;vY)\nOK:=OK*vO",
         "Declare blob(vB)\nBlob to variable(vB;vY)"},
        {"Copy blob", "Declare blob(vA)\nDeclare blob(vB)\nText to blob(\"abcdef\";vA)\nOK:=0\nCopy blob(vA;vB;0;0;3)",
         "Declare blob(vA)\nDeclare blob(vB)\nText to blob(\"abc\";vA)\nOK:=1\nCopy blob(vA;vB;0;0;30)"},
        {"Insert in blob", "Declare blob(vB)\nInsert in blob(vB;0;4)", "Declare blob(vB)\nInsert in blob(vB;-1;4)"},
        {"Create document file / Delete document",
         "vD:=Create document file(" + Path("made.txt") +
             ")\nvO:=OK\nClose document file(vD)\nOK:=0\n"
             "Delete document(" +
             Path("made.txt") + ")\nOK:=OK*vO",
         "vD:=Create document file(" + Path("missing/made.txt") + ")"},
        {"Delete document", "", "Delete document(" + missing + ")"},
        {"Send variables to document / Receive variables from document",
         "vA:=5\nSend variables to document(" + Path("vars.bin") +
             ";vA)\nvO:=OK\nOK:=0\n"
             "Receive variables from document(" +
             Path("vars.bin") + ";vA)\nOK:=OK*vO",
         "Receive variables from document(" + missing + ";vA)"},
        {"Set text to clipboard / Get text from clipboard",
         "Set text to clipboard(\"copied\")\nvO:=OK\nOK:=0\nvT:=Get text from clipboard\nOK:=OK*vO",
         "Clear clipboard\nvT:=Get text from clipboard"},
        // Records and selections.
        {"Set field to null", "Query records([Clients];[Clients]Code;=;1)\nSet field to null([Clients]Amount)", ""},
        {"Distinct values",
         "Select all records([Clients])\nDeclare text array(aT;0)\n"
         "Distinct values([Clients]Name;aT)",
         ""},
        // (A field without an index is scanned in full: no failure.)
        {"Scan index", "Scan index([Clients]Code;2;>)", ""},
        {"Selection to json / Json to selection",
         "Select all records([Clients])\nvJ:=Selection to json([Clients])\nvO:=OK\nOK:=0\n"
         "Json to selection([Clients];vJ)\nOK:=OK*vO",
         "Select all records([Clients])\nJson to selection([Clients];\"not json\")"},
        {"Query with array", "Declare longint array(aL;2)\naL{1}:=1\naL{2}:=3\nQuery with array([Clients]Code;aL)", ""},
        {"Query records", "Query records([Clients];[Clients]Code;>;1)", ""},
        {"Order selection by formula",
         "Select all records([Clients])\n"
         "Order selection by formula([Clients];[Clients]Amount;<)",
         ""},
        {"Apply to selection", "Select all records([Clients])\nApply to selection([Clients];[Clients]Amount:=1)", ""},
        {"Sum", "Select all records([Clients])\nvS:=Sum([Clients]Amount)", "Declare text array(aT;1)\nvS:=Sum(aT)"},
        {"Average", "Select all records([Clients])\nvS:=Average([Clients]Amount)",
         "Declare text array(aT;1)\nvS:=Average(aT)"},
        {"Maximum", "Declare real array(aR;2)\naR{1}:=4\nvS:=Maximum(aR)", ""},
        {"Minimum", "Select all records([Clients])\nvS:=Minimum([Clients]Code)", ""},
        {"Truncate table", "Truncate table([Orders])", ""},
        {"Commit transaction", "Start transaction\nCommit transaction", ""},
        // Sets.
        {"Write set file / Read set file",
         "Select all records([Clients])\nMake set([Clients];\"all\")\nWrite set file(\"all\";" + Path("all.set") +
             ")\nvO:=OK\nOK:=0\nRead set file([Clients];\"again\";" + Path("all.set") + ")\nOK:=OK*vO",
         "Read set file([Clients];\"again\";" + missing + ")"},
        // Import and export.
        {"Export delimited text",
         "Select all records([Clients])\nExport delimited text([Clients];" + Path("out.txt") + ")",
         "Select all records([Clients])\nExport delimited text([Clients];" + Path("missing/out.txt") + ")"},
        {"Import delimited text", "Import delimited text([Clients];" + Path("clients.txt") + ")",
         "Import delimited text([Clients];" + Path("short.txt") + ")"},
        {"Import delimited text of no file", "", "Import delimited text([Clients];" + missing + ")"},
        // BLOBs, texts and XML.
        {"Compress blob / Expand blob",
         "Declare blob(vB)\nSet blob length(vB;2000;65)\nCompress blob(vB)\nvO:=OK\nOK:=0\nExpand blob(vB)\n"
         "OK:=OK*vO",
         "Declare blob(vB)\nSet blob length(vB;20;65)\nExpand blob(vB)"},
        {"Long to blob", "Declare blob(vB)\nLong to blob(7;vB)", ""},
        {"Convert from text", "Declare blob(vB)\nConvert from text(\"abc\";\"UTF-8\";vB)",
         "Declare blob(vB)\nConvert from text(\"abc\";\"no-such-set\";vB)"},
        // Users.
        {"Users to blob / Blob to users", "Declare blob(vB)\nUsers to blob(vB)",
         "Declare blob(vB)\nSet blob length(vB;2)\nBlob to users(vB)"},
        // Processes and methods.
        {"Launch external process", "vIn:=\"\"\nLaunch external process(\"/bin/true\";vIn;vOut;vErr)",
         "vIn:=\"\"\nLaunch external process(" + missing + ";vIn;vOut;vErr)"},
        {"Execute method", "Execute method(\"okmethod\";vR)", "Execute method(\"nomethod\";vR)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCommand);
        if (!c.fSucceeds.empty()) {
            EXPECT_EQ(RunForOK(c.fSucceeds, 0), 1) << c.fSucceeds;
        }
        if (!c.fFails.empty()) {
            EXPECT_EQ(RunForOK(c.fFails, 1), 0) << c.fFails;
        }
    }
}

// The fixture's base as a host database with a structure file, which a
// backup needs to find its settings, history and journal.
class BackedUpDatabase : public ovak::V8ZDatabase_engine {
public:
    BackedUpDatabase(ovak::CDB8ZBase* inBase, const std::string& inStructure)
        : V8ZDatabase_engine(inBase, true),
          fStructure(ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString(inStructure.c_str())))))
    {}
    ovak::VFile* GetStructureFile() const override { return fStructure.Get(); }

private:
    ovak::VRefPtr<ovak::VFile> fStructure;
};

// A backup gives OK 1 and a history entry whose status says it succeeded;
// one whose destination cannot be made gives OK 0, its error, and no
// entry.
TEST_F(OKVariable, ABackupSetsOKAndItsHistorySaysHowItEnded)
{
    const std::string home = fDir + "/home";
    fs::create_directories(home);
    const testsupport::ScopedEnv homeEnv("HOME", home), config("XDG_CONFIG_HOME", home + "/config"),
        data("XDG_DATA_HOME", home + "/data"), cache("XDG_CACHE_HOME", home + "/cache");
    auto* backedUp = new BackedUpDatabase(fBase.Get(), fDir + "/s.8zb");
    ovak::db_SetHostDatabase(backedUp);
    auto settings = [&](const std::string& inDestination) {
        fs::create_directories(fs::path(fDir) / "Settings");
        std::ofstream(fs::path(fDir) / "Settings/backup.8ZSettings")
            << "<Preferences8Z><Backup><Settings><Scheduler><Frequency>Never</Frequency></Scheduler><General>"
               "<IncludeDataFile>True</IncludeDataFile><DestinationFolder>"
            << inDestination << "</DestinationFolder></General></Settings></Backup></Preferences8Z>";
    };
    const std::string error = "\nvErr:=-5\nvText:=\"\"\nBackup get backup info(2;vErr;vText)";
    settings(fDir + "/Backups/");
    EXPECT_EQ(RunForOK("Backup launch backup" + error, 0), 1);
    EXPECT_EQ(fHarness->Real("vErr"), 0);
    std::ifstream in(fs::path(fDir) / "Backups/backupHistory.json");
    ASSERT_TRUE(in) << "no history in the destination";
    // The history keeps the entries by structure file.
    const nlohmann::json read = nlohmann::json::parse(in, nullptr, false);
    const nlohmann::json history = read.is_object() ? read.value(fDir + "/s.8zb", nlohmann::json()) : read;
    ASSERT_TRUE(history.is_array() && history.size() == 1) << read.dump();
    EXPECT_EQ(history[0].value("status", -99), 0) << history.dump();
    EXPECT_EQ(history[0].value("backupNumber", 0), 1) << history.dump();

    // A destination below a file cannot be made.
    settings(fDir + "/d.8zd/Backups/");
    EXPECT_EQ(RunForOK("Backup launch backup" + error, 1), 0);
    EXPECT_EQ(fHarness->Real("vErr"), 1407);
    std::ifstream again(fs::path(fDir) / "Backups/backupHistory.json");
    EXPECT_EQ(nlohmann::json::parse(again, nullptr, false).value(fDir + "/s.8zb", nlohmann::json()).size(), 1u);

    ovak::db_SetHostDatabase(fDatabase.Get());
    backedUp->Release(nullptr);
}

// Commands whose descriptions give no OK leave it as it was, after success
// and after failure alike.
TEST_F(OKVariable, CommandsThatGiveNoOKLeaveItAlone)
{
    const std::vector<std::string> lines = {
        "Declare longint array(aL;0)\nAppend to array(aL;3)",
        "vT:=Upper case(\"abc\")",
        "$n:=Length of a text(\"abc\")",
        // A text format outside 0 to 6 writes nothing and gives no OK.
        "Declare blob(vB)\nText to blob(\"abc\";vB;99)",
        "Declare text array(aT;2)\naT{1}:=\"b\"\naT{2}:=\"a\"\nSort arrays(aT;>)",
        // Records: a save, a new record, a deletion, a selection.
        "Create new record([Orders])\n[Orders]Label:=\"x\"\nSave current record([Orders])",
        "Select all records([Clients])\nDelete selection([Clients])",
        "Select all records([Clients])\nvN:=Records in selection([Clients])",
        // Users: a user's attributes set, or refused.
        "vID:=Set user attributes(-1;\"Ok tester\";\"\";\"pw\";0;!00-00-00!)",
        "vID:=Set user attributes(-1;\"\";\"\";\"pw\";0;!00-00-00!)",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(RunForOK(line, 0), 0);
        EXPECT_EQ(RunForOK(line, 1), 1);
    }
    // The user was made (its ID given back), and the one without a name refused.
    ASSERT_EQ(fHarness->Run("vMade:=Set user attributes(-1;\"Ok made\";\"\";\"pw\";0;!00-00-00!)"), 0);
    EXPECT_NE(fHarness->Real("vMade"), 0);
}

}   // namespace
