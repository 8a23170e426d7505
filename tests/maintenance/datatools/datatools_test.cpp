// The verify and compact tools on real files: the XML log (its elements,
// tabs and control-character names, checked by xmllint), a page of a table
// overwritten and then found and repaired, the archive folder with the old
// files, and the refusals of CompactDatabase.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "maintenance/VBackupCommands.h"
#include "maintenance/VDataTools.h"
#include "opening/host/detail/V8ZMaintenanceStatus.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VFile.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/engine/DB8Z.h"
#include "values/calling/VDialogPresenter.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/platform/engine/base/EngineFixture.h"
#include "tests/support/ScopedEnv.h"

using namespace ovak;
using namespace ovak::test;
using filetest::Output;
using filetest::TempFolder;
namespace fs = std::filesystem;

namespace {
// The handlers are installed before the language definition is built.
const bool sToolsInstalled = [] {
    // Static initialization runs this lambda before main, so the commands are in place before a
    // test can build a harness. The bool is there to give the call somewhere to run.
    ovak::maintenance_InstallDataToolsCommands();
    return true;
}();
}   // namespace

namespace {

// Binary mode keeps the bytes as they are, so two results can be compared to prove that a file did
// not change. A file that cannot be opened gives an empty string, not a failure.
std::string Read(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" in "aaa"
// gives 2. The tests pass whole tags or tag openings, where no overlap can occur.
size_t Occurrences(const std::string& inText, const std::string& inWhat)
{
    size_t n = 0;
    for (size_t at = inText.find(inWhat); at != std::string::npos; at = inText.find(inWhat, at + 1))
        ++n;
    return n;
}

// A tool whose job writes what the tests give it.
class ScriptedTools : public GenericDataTools {
public:
    ScriptedTools(VFile* inStructure, VFile* inData) : GenericDataTools(inStructure, inData) {}
    VString GetJobName() const override { return VString("Verify"); }
    int32_t GetLogKind() const override { return eLog_Verify; }
    // May stay empty: DoJob then does nothing and the run still ends normally, which the run
    // without a log relies on.
    std::function<void(ScriptedTools&)> fJob;
    // Gives the job lambda the feedback interface, through which it opens a progression and adds
    // problems itself.
    IDB8Z_DataToolsIntf* Feedback() const { return GetFeedback(); }

protected:
    // The result is VE_OK whatever the job reported, so the success flag in the log can come only
    // from the reported problems, not from a failing job.
    VError DoJob() override
    {
        if (fJob)
            fJob(*this);
        return VE_OK;
    }
};

// Builds a small database on disk for each test: db/Shop.8ZB as the structure and db/Shop.8ZD as
// the data, with a People table of kPeople rows and an index on its text field. SetUp closes the
// base again, so the tools open the files themselves by path.
class DataToolsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fTemp = std::make_unique<TempFolder>("ovak-datatools");
        fs::create_directories(P("config"));
        fs::create_directories(P("db"));
        // Code that follows XDG_CONFIG_HOME now lands in the temporary folder and not in the
        // configuration of the user who runs the tests. The folder has to exist first, hence its
        // creation above.
        fConfigHome.emplace("XDG_CONFIG_HOME", P("config"));
        VError err;
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(VString(P("db/Shop.8ZB").c_str()), nullptr, err));
        ASSERT_TRUE(base) << err;
        auto people = Adopt(base->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(people);
        // The name byName comes back as a step title when the verification log lists the checked
        // indexes.
        auto index = Adopt(base->CreateIndex({people->GetField(kString)}, false, VString("byName"), err));
        ASSERT_EQ(base->CreateDataFile(VString(P("db/Shop.8ZD").c_str())), VE_OK);
        auto context = Adopt(base->NewContext());
        // One transaction covers all the rows, so the 3000 saves are committed together.
        ASSERT_EQ(context->StartTransaction(), VE_OK);
        for (int i = 1; i <= kPeople; ++i) {
            auto r = Adopt(people->NewRecord(context.Get(), err));
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
            // Row 1234 holds "person 1234", the text that the encryption tests look for in the raw
            // bytes of the data file. Changing this pattern would make those searches meaningless.
            ASSERT_EQ(r->SetFieldValue(kString, VString(("person " + std::to_string(i)).c_str())), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
        ASSERT_EQ(context->CommitTransaction(), VE_OK);
        // The context, the index and the table are released before Close, so the fixture holds no
        // object of the base when it closes and the tools can open the files on their own.
        context = nullptr;
        index = nullptr;
        people = nullptr;
        base->Close();
        // The tools receive these as raw pointers, so the fixture's references have to outlive
        // every tool a test creates. They name a path, and therefore still serve after a repair
        // has put another file in the same place.
        fStructure = Adopt(new VFile(VFilePath(VString(P("db/Shop.8ZB").c_str()))));
        fData = Adopt(new VFile(VFilePath(VString(P("db/Shop.8ZD").c_str()))));
    }
    void TearDown() override
    {
        // fConfigHome is declared before fTemp and would otherwise be destroyed after it, leaving
        // the variable pointing into the temporary folder while that folder goes away.
        fConfigHome.reset();
        // Damaged files and refused calls can leave errors in the current context. Clearing it
        // keeps them from reaching the next test.
        VErrorContext::Current().Clear();
    }
    std::string P(const std::string& inName) const { return fTemp->P(inName); }
    // Optional because the override can start only in SetUp, once the temporary folder is known,
    // and has to end in TearDown.
    std::optional<testsupport::ScopedEnv> fConfigHome;
    // Asks the sqlite3 command-line tool, a reader independent of the engine under test, and opens
    // the file read-only so that the query cannot alter it. The SQL sits between double quotes in
    // a shell command: it may hold single quotes, but not double quotes, dollar signs or
    // backquotes.
    std::string Sql(const std::string& inFile, const std::string& inSQL) const
    {
        std::string out = Output("sqlite3 -readonly '" + inFile + "' \"" + inSQL + "\"");
        // The tool ends its output with a newline. Without this, "3000\n" would not equal the
        // "3000" that the tests build with std::to_string.
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // Overwrites the third leaf page of the People table; its cell count.
    int CorruptPeoplePage(int* outPage = nullptr)
    {
        // The dbstat table lists the pages of each b-tree, so the damage hits a leaf of People and
        // not an index or an inner page. OFFSET 2 skips two leaves in page order. The sqlite3 tool
        // has to be built with dbstat for this to work.
        const std::string data = P("db/Shop.8ZD");
        std::string row = Sql(data, "SELECT pageno, ncell FROM dbstat WHERE name='People' AND pagetype='leaf' "
                                    "ORDER BY pageno LIMIT 1 OFFSET 2");
        // A result row reads as "page|cells", for instance "12|80". No bar means that the query
        // gave no row or an error text; the function then returns 0, which callers refuse with
        // ASSERT_GT.
        const size_t bar = row.find('|');
        EXPECT_NE(bar, std::string::npos) << row;
        if (bar == std::string::npos)
            return 0;
        const int page = std::stoi(row.substr(0, bar));
        if (outPage != nullptr)
            *outPage = page;
        const int size = std::stoi(Sql(data, "PRAGMA page_size"));
        std::string junk(size_t(size), '\x5A');
        int fd = ::open(data.c_str(), O_WRONLY);
        // Pages are numbered from 1, so page 12 of 4096 bytes starts at 11 * 4096 = 45056. The
        // file is opened without truncation and exactly one page is written, so its size and all
        // other pages stay as they were.
        EXPECT_EQ(::pwrite(fd, junk.data(), junk.size(), off_t(page - 1) * size), ssize_t(size));
        ::close(fd);
        // On a leaf page of a table each cell is one row, so this is the number of rows that the
        // overwritten page takes with it.
        return std::stoi(row.substr(bar + 1));
    }
    void ExpectWellFormed(const std::string& inLog)
    {
        // With --noout, xmllint prints nothing for a well-formed document, so any output is a
        // failure; the log's text is then shown beside it.
        EXPECT_EQ(Output("xmllint --noout '" + inLog + "'"), "") << Read(inLog);
    }
    // Reads a finished log back through the same function that gives the maintenance status. The
    // tests expect 3 after a successful run and 4 after one that reported errors. The time it also
    // returns is dropped.
    int32_t Status(const std::string& inLog)
    {
        VTime time;
        VFile log{VFilePath(VString(inLog.c_str()))};
        return opening_ReadMaintenanceLog(log, time);
    }

    // Has to be large enough for People to fill at least three leaf pages, since the third one is
    // overwritten, and to include row 1234. Expected row counts are computed from it.
    static constexpr int kPeople = 3000;
    std::unique_ptr<TempFolder> fTemp;
    VRefPtr<VFile> fStructure, fData;
    VDBLanguageContext fContext;
};

}   // namespace

TEST_F(DataToolsFiles, VerificationLogsEveryStepOfASoundFile)
{
    VerifyDataTools tool(fStructure.Get(), fData.Get());
    // With these two flags the tables and indexes are checked one by one, which is what produces a
    // step for People and one for byName.
    tool.SetObjects(kVerify_Records | kVerify_Indexes);
    VString logPath;
    // The path is asked for before Start, and the run then writes its log there.
    tool.GetLogPath(logPath);
    ASSERT_FALSE(logPath.IsEmpty());
    EXPECT_EQ(tool.Start(&fContext), VE_OK);
    const std::string log = Read(logPath.ToStdString());
    ExpectWellFormed(logPath.ToStdString());
    EXPECT_NE(logPath.ToStdString().find("Shop_Verify_Log.xml"), std::string::npos) << logPath.ToStdString();
    // Comparing the two positions requires the first verifylog element to carry these attributes
    // in this order. The match stops at the opening quote of os, since its value depends on the
    // machine.
    EXPECT_EQ(log.find("<verifylog operation=\"Verify\" name=\"Shop\" structure=\"" + P("db/Shop.8ZB") + "\" data=\"" +
                       P("db/Shop.8ZD") + "\" os=\""),
              log.find("<verifylog"))
        << log;
    EXPECT_NE(log.find("\">\n<start_timer time=\""), std::string::npos) << log;
    // Steps nest with one tab more for each open step.
    EXPECT_NE(log.find("\n<step title=\"Checking the records\">\n\t<step title=\"People\">\n\t</step>\n</step>\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\n<step title=\"Checking the indexes\">\n\t<step title=\"byName\">\n\t</step>\n</step>\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(Occurrences(log, "<error"), 0u) << log;
    EXPECT_NE(log.find("success=\"true\" user_canceled=\"false\"/>\n</verifylog>\n"), std::string::npos) << log;
    EXPECT_EQ(Status(logPath.ToStdString()), 3);
}

TEST_F(DataToolsFiles, DamagedPageIsReportedAndRepairRecoversTheReadableRows)
{
    const int lost = CorruptPeoplePage();
    ASSERT_GT(lost, 0);
    // Taken after the damage was done: "unchanged" and "kept as it was" below mean equal to the
    // damaged file, not to the sound one.
    const std::string before = Read(P("db/Shop.8ZD"));
    // The first round checks object by object, the second the whole file. The second also takes a
    // time-stamped log name, so both kinds of name are covered.
    for (int32_t objects : {int32_t(kVerify_Records | kVerify_Indexes), int32_t(kVerify_All)}) {
        VerifyDataTools verify(fStructure.Get(), fData.Get());
        verify.SetObjects(objects);
        verify.SetTimeStampedLog(objects == kVerify_All);
        VString logPath;
        verify.GetLogPath(logPath);
        // Start tells whether the check ran to its end, not what it found. The damage shows in the
        // log's error elements, in success="false" and in status 4.
        EXPECT_EQ(verify.Start(&fContext), VE_OK) << objects;
        const std::string log = Read(logPath.ToStdString());
        ExpectWellFormed(logPath.ToStdString());
        EXPECT_GT(Occurrences(log, "<error error_type=\""), 0u) << log;
        EXPECT_NE(log.find("success=\"false\""), std::string::npos) << log;
        EXPECT_EQ(Status(logPath.ToStdString()), 4);
    }
    // A plain compaction of the damaged file writes nothing and keeps it.
    VCompactRequest compact;
    compact.fStructurePath = VString(P("db/Shop.8ZB").c_str());
    // A bare file name is taken relative to the structure's folder, so this means db/Shop.8ZD.
    compact.fDataPath = VString("Shop.8ZD");
    compact.fContext = &fContext;
    // VE_OK does not mean that the file was replaced: with unreadable rows and no repair option,
    // the call ends normally and leaves the data alone.
    EXPECT_EQ(CompactDatabase(compact), VE_OK);
    EXPECT_TRUE(Read(P("db/Shop.8ZD")) == before) << "the original is unchanged";
    // The new file is written into the archive folder under the old name with an underscore in
    // front. None may remain there after a run that replaces nothing.
    EXPECT_FALSE(fs::exists(compact.fArchivePath.ToStdString() + "_Shop.8ZD"));

    VCompactRequest repair;
    repair.fStructurePath = VString(P("db/Shop.8ZB").c_str());
    repair.fDataPath = VString(P("db/Shop.8ZD").c_str());
    // Repairing by records copies the rows that can still be read, so the loss is limited to those
    // on the overwritten page.
    repair.fOptions = kDataTools_Repair | kDataTools_RepairByRecords;
    repair.fContext = &fContext;
    ASSERT_EQ(CompactDatabase(repair), VE_OK);
    ExpectWellFormed(repair.fLogPath.ToStdString());
    EXPECT_NE(repair.fLogPath.ToStdString().find("Shop_Repair_Log.xml"), std::string::npos);
    const std::string log = Read(repair.fLogPath.ToStdString());
    EXPECT_NE(log.find("<verifylog operation=\"Repair\""), std::string::npos) << log;
    // The damaged file is kept in the archive folder, the rebuilt one took its place.
    const std::string archive = repair.fArchivePath.ToStdString();
    EXPECT_NE(archive.find("/db/Repaired data "), std::string::npos) << archive;
    EXPECT_TRUE(Read(archive + "Shop.8ZD") == before) << "the damaged file is kept as it was";
    // The archive path ends with a slash, so file names are appended to it directly. The log has
    // to record the move with both full paths.
    EXPECT_NE(log.find("<move from=\"" + P("db/Shop.8ZD") + "\" to=\"" + archive + "Shop.8ZD\">\n</move>\n"),
              std::string::npos)
        << log;
    // NOT INDEXED makes SQLite count in the table itself and not through byName, which could hide
    // a missing row. If the overwritten page held 80 rows, 3000 - 80 = 2920 must remain.
    EXPECT_EQ(Sql(P("db/Shop.8ZD"), "SELECT count(*) FROM People NOT INDEXED"), std::to_string(kPeople - lost));
    // The same VFile objects now lead to the rebuilt file. A check of the whole file has to find
    // it sound, which a correct row count alone would not prove.
    VerifyDataTools again(fStructure.Get(), fData.Get());
    again.SetObjects(kVerify_All);
    VString againLog;
    again.GetLogPath(againLog);
    EXPECT_EQ(again.Start(&fContext), VE_OK);
    EXPECT_EQ(Status(againLog.ToStdString()), 3) << Read(againLog.ToStdString());
}

TEST_F(DataToolsFiles, CompactionKeepsTheOldFilesInATimeNamedFolderBesideTheStructure)
{
    // The folder of data kept outside the file has to travel to the archive with the old data
    // file, contents included.
    fs::create_directories(P("db/Shop.ExternalData"));
    std::ofstream(P("db/Shop.ExternalData/blob.bin")) << "outside";
    VCompactRequest request;
    request.fStructurePath = VString(P("db/Shop.8ZB").c_str());
    request.fDataPath = VString("Shop.8ZD");
    request.fContext = &fContext;
    ASSERT_EQ(CompactDatabase(request), VE_OK);
    const std::string archive = request.fArchivePath.ToStdString();
    // The path ends with a slash, so the first parent_path only removes that slash; the second one
    // reaches the db folder.
    EXPECT_EQ(fs::path(archive).parent_path().parent_path().string(), P("db"));
    EXPECT_TRUE(fs::exists(archive + "Shop.8ZD"));
    EXPECT_TRUE(fs::exists(archive + "Shop.ExternalData/blob.bin"));
    EXPECT_FALSE(fs::exists(archive + "_Shop.8ZD")) << "the new file took the old one's place";
    // The call writes the full path back into the request, in place of the bare name it was given.
    EXPECT_EQ(request.fDataPath.ToStdString(), P("db/Shop.8ZD"));
    EXPECT_EQ(Sql(P("db/Shop.8ZD"), "SELECT count(*) FROM People NOT INDEXED"), std::to_string(kPeople));
    ExpectWellFormed(request.fLogPath.ToStdString());
    EXPECT_EQ(Status(request.fLogPath.ToStdString()), 3);
    // A second run within the same second gets a folder of its own.
    VCompactRequest second = request;
    // The copied request carries the paths filled in by the first run. The data path is set back
    // to a bare name, and the archive path is emptied so that the second run picks its own folder.
    second.fDataPath = VString("Shop.8ZD");
    second.fArchivePath.Clear();
    ASSERT_EQ(CompactDatabase(second), VE_OK);
    EXPECT_NE(second.fArchivePath, request.fArchivePath);
    EXPECT_TRUE(fs::exists(second.fArchivePath.ToStdString() + "Shop.8ZD"));
}

TEST_F(DataToolsFiles, StoppedCompactionLeavesTheOriginalAndSaysSo)
{
    const std::string before = Read(P("db/Shop.8ZD"));
    // The stop button is pressed as soon as the run shows its progress.
    struct PressedAtOnce : VProgressIndicator {
        // Raises the stop request when a session begins, so the run meets it without any timing or
        // second thread. The value returned is the earlier request, which does not matter here.
        void DoBeginSession(int) override { (void)ExchangeStopRequest(1); }
    } progress;
    VCompactRequest request;
    request.fStructurePath = VString(P("db/Shop.8ZB").c_str());
    request.fDataPath = VString("Shop.8ZD");
    request.fContext = &fContext;
    request.fProgress = &progress;
    // Unlike a compaction that gives up on damaged data, a stopped one returns an error, so the
    // caller can tell the two apart.
    EXPECT_EQ(CompactDatabase(request), MakeError(kCOMPONENT_TOOLBOX, 6));
    EXPECT_TRUE(Read(P("db/Shop.8ZD")) == before) << "the original is unchanged";
    const std::string log = Read(request.fLogPath.ToStdString());
    ExpectWellFormed(request.fLogPath.ToStdString());
    EXPECT_NE(log.find("Compact failed because user canceled it. The original data was not replaced."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("user_canceled=\"true\""), std::string::npos) << log;
    // The partly written copy must not stay behind in the archive folder.
    EXPECT_FALSE(fs::exists(request.fArchivePath.ToStdString() + "_Shop.8ZD"));
}

TEST_F(DataToolsFiles, CompactDatabaseRefusesBadPaths)
{
    std::ofstream(P("plain.txt")) << "x";
    // Each row breaks one thing and leaves the rest valid, so the error code shows which check
    // refused the request.
    struct Case {
        const char* fName;
        std::string fStructure, fData, fArchive;
        // True stands for a caller who gave no archive path. False means that the path was given
        // and has to name an existing folder; a missing folder and a plain file are both refused
        // with 650.
        bool fArchiveNull;
        bool fContext;
        uint32_t fError;
    } cases[] = {
        {"no language context", P("db/Shop.8ZB"), "Shop.8ZD", "", true, false, 3},
        {"missing structure", P("db/None.8ZB"), "Shop.8ZD", "", true, true, 205},
        {"missing data file", P("db/Shop.8ZB"), "None.8ZD", "", true, true, 205},
        {"archive folder missing", P("db/Shop.8ZB"), "Shop.8ZD", P("nowhere/"), false, true, 650},
        {"archive path of a file", P("db/Shop.8ZB"), "Shop.8ZD", P("plain.txt"), false, true, 650},
    };
    for (const Case& c : cases) {
        VCompactRequest request;
        request.fStructurePath = VString(c.fStructure.c_str());
        request.fDataPath = VString(c.fData.c_str());
        request.fArchivePath = VString(c.fArchive.c_str());
        request.fArchivePathIsNull = c.fArchiveNull;
        request.fContext = c.fContext ? &fContext : nullptr;
        EXPECT_EQ(CompactDatabase(request), MakeError(kCOMPONENT_TOOLBOX, c.fError)) << c.fName;
    }
    // Nothing was made beside the structure.
    size_t folders = 0;
    // Each directory adds 1 and each file 0. SetUp makes no folder inside db, so a refused request
    // that had already created its archive folder would show up here.
    for (const auto& entry : fs::directory_iterator(P("db")))
        folders += entry.is_directory();
    EXPECT_EQ(folders, 0u);
}

TEST_F(DataToolsFiles, FindAvailableNameCountsBeforeTheExtension)
{
    fs::create_directories(P("a"));
    // Shop.8ZD and Shop_1.8ZD are both taken, so the next free name is Shop_2.8ZD. README has no
    // extension and gets its number at the end, as README_1. A name that is free comes back
    // unchanged.
    for (const char* name : {"Shop.8ZD", "Shop_1.8ZD", "README"})
        std::ofstream(P("a/") + name) << "x";
    const VFilePath folder(VString(P("a/").c_str()));
    struct Case {
        const char* fName;
        const char* fExpected;
    } cases[] = {{"Shop.8ZD", "Shop_2.8ZD"}, {"README", "README_1"}, {"New.8ZD", "New.8ZD"}};
    for (const Case& c : cases)
        EXPECT_EQ(FindAvailableName(folder, VString(c.fName)).GetPath().ToStdString(), P("a/") + c.fExpected)
            << c.fName;
}

TEST_F(DataToolsFiles, LogNamesControlCharactersAndCountsWarningsPastTheLimit)
{
    ScriptedTools tool(fStructure.Get(), fData.Get());
    // Runs inside Start. It writes one step with a control character in its title, its info and
    // its error, then sends more warnings than the log will list.
    tool.fJob = [](ScriptedTools& t) {
        t.BeginLogIndentation(VString("tab\there"));
        t.ReportInfo(VString("line\nfeed"));
        t.ReportError(0, 0, VString("error\nmessage"));
        t.EndLogIndentation();
        IDB8Z_DataToolsIntf* feedback = t.Feedback();
        feedback->OpenProgression(VString("Many"), 250);
        for (int i = 0; i < 250; ++i) {
            // The bag carries what a warning element needs: type 3 and number 7 become its
            // attributes, and the type text and error text are joined as "Table : odd".
            VValueBag problem;
            (void)problem.SetLong(VValueBag::StKey(db8zproblem::kProblemType), 3);
            (void)problem.SetLong(VValueBag::StKey(db8zproblem::kErrorNumber), 7);
            (void)problem.SetLong(VValueBag::StKey(db8zproblem::kErrorLevel), db8zproblem::kLevelWarning);
            (void)problem.SetString(VValueBag::StKey(db8zproblem::kErrorText), VString("odd"));
            (void)problem.SetString(VValueBag::StKey(db8zproblem::kProblemTypeText), VString("Table"));
            // The answer stays 0 for all 250 problems, so the sender is not told when the log
            // stops listing them.
            EXPECT_EQ(feedback->AddProblem(problem), 0);
        }
        feedback->CloseProgression();
    };
    VString logPath;
    tool.GetLogPath(logPath);
    EXPECT_EQ(tool.Start(&fContext), VE_OK);
    const std::string log = Read(logPath.ToStdString());
    ExpectWellFormed(logPath.ToStdString());
    // Titles and info texts name the character, as (TAB) or (LF), while a line feed in an error
    // message becomes a space. The info and error lines start with a tab because they are inside
    // the open step.
    EXPECT_NE(log.find("<step title=\"tab(TAB)here\">\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\t<info>line(LF)feed</info>\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\t<error error_type=\"0\" error_num=\"0\">error message</error>\n"), std::string::npos) << log;
    // Of the 250 warnings, 199 are written out. The other 250 - 199 = 51 are summed up in a single
    // element with type and number 0.
    EXPECT_EQ(Occurrences(log, "<warning warning_type=\"3\" warning_num=\"7\">Table : odd</warning>"), 199u);
    EXPECT_NE(log.find("<warning warning_type=\"0\" warning_num=\"0\">Other warnings : 51</warning>"),
              std::string::npos)
        << log;
    // Warnings alone leave the run successful.
    EXPECT_NE(log.find("success=\"true\""), std::string::npos);

    // Without a log nothing is written and the path is empty.
    ScriptedTools quiet(fStructure.Get(), fData.Get());
    // Set before the path is asked for, since GetLogPath depends on it.
    quiet.SetWithLog(false);
    VString none;
    quiet.GetLogPath(none);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(quiet.Start(&fContext), VE_OK);
}

// Encryption writes a new encrypted file and swaps it in: the old file goes
// to the archive folder, the new one holds no row in the clear, the sqlite3
// tool cannot read it, the tools read it with its pass phrase only, and the
// pass phrase is in no log. Decryption gives a plain file back.
TEST_F(DataToolsFiles, EncryptionSwapsInAnEncryptedCopyThatOnlyItsPassPhraseOpens)
{
    const std::string data = P("db/Shop.8ZD");
    const std::string phrase = "Tangerine Quokka 77";
    const std::string before = Read(data);
    // Proves that the text is readable in the plain file; without this, its absence after
    // encryption would show nothing.
    ASSERT_NE(before.find("person 1234"), std::string::npos);

    VCompactRequest encrypt;
    encrypt.fStructurePath = VString(P("db/Shop.8ZB").c_str());
    encrypt.fDataPath = VString("Shop.8ZD");
    encrypt.fOptions = kDataTools_EncryptionMode | kDataTools_TimeStampedLog;
    // The flag and the key are separate fields. A request copied later keeps fNewKey but clears
    // this flag, and then counts as having no new key.
    encrypt.fHasNewKey = true;
    encrypt.fNewKey = VString(phrase.c_str());
    encrypt.fContext = &fContext;
    // The progress of 1610: the untitled standard dialog for a process with
    // a user interface, none from the centre or when dialogs are intercepted.
    struct Presenter : I8ZDialogPresenter {
        V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
        bool InterceptDialog(const VString&) override { return fHeadless; }
        bool IsHeadless() const override { return fHeadless; }
        bool fHeadless = false;
    } presenter;
    I8ZDialogPresenter* const previous = I8ZDialogPresenter::Current();
    I8ZDialogPresenter::Current() = &presenter;
    VRefPtr<V8ZProgressIndicator> progress = AdoptRef(maintenance_NewEncryptionProgress(false));
    EXPECT_EQ(VRefPtr<V8ZProgressIndicator>(AdoptRef(maintenance_NewEncryptionProgress(true))).Get(), nullptr);
    presenter.fHeadless = true;
    EXPECT_EQ(VRefPtr<V8ZProgressIndicator>(AdoptRef(maintenance_NewEncryptionProgress(false))).Get(), nullptr);
    // Restored before the ASSERT below, which can leave the test early; the global pointer would
    // then refer to a destroyed local object.
    I8ZDialogPresenter::Current() = previous;
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->GetDialogName().ToStdString(), "Cadran_1");
    EXPECT_TRUE(progress->GetTitle().IsEmpty());
    // The stamps are read before the run and only compared for change after it, so the test does
    // not depend on how many sessions or updates the encryption makes.
    const int32_t sessions = progress->GetSessionStamp();
    const uint32_t changes = progress->GetChangeStamp();
    // The request holds a raw pointer, so the local reference has to stay alive through the call,
    // and through later calls made with copies of this request.
    encrypt.fProgress = progress.Get();
    ASSERT_EQ(CompactDatabase(encrypt), VE_OK);
    EXPECT_NE(progress->GetSessionStamp(), sessions);
    EXPECT_NE(progress->GetChangeStamp(), changes);
    EXPECT_EQ(progress->GetLevelCount(), 0) << "every session the encryption began is over";
    const std::string archive = encrypt.fArchivePath.ToStdString();
    EXPECT_NE(archive.find("/db/Encrypted data "), std::string::npos) << archive;
    EXPECT_TRUE(Read(archive + "Shop.8ZD") == before) << "the old file is kept in the archive folder";
    // An encryption names its new file with the prefix "_invalid." where a compaction uses "_".
    EXPECT_FALSE(fs::exists(archive + "_invalid.Shop.8ZD")) << "the new file took the old one's place";
    const std::string encrypted = Read(data);
    EXPECT_EQ(encrypted.find("person 1234"), std::string::npos);
    // A plain SQLite file begins with this text, so its absence shows that the header is encrypted
    // too, not just the rows.
    EXPECT_EQ(encrypted.find("SQLite format 3"), std::string::npos);
    // The tool's error message takes the place of a count in its output.
    EXPECT_NE(Sql(data, "SELECT count(*) FROM People").find("not a database"), std::string::npos);
    const std::string log = Read(encrypt.fLogPath.ToStdString());
    ExpectWellFormed(encrypt.fLogPath.ToStdString());
    EXPECT_NE(encrypt.fLogPath.ToStdString().find("Shop_Encrypt_Log_"), std::string::npos);
    EXPECT_NE(log.find("<verifylog operation=\"Encrypt\""), std::string::npos) << log;
    EXPECT_EQ(log.find(phrase), std::string::npos) << log;
    EXPECT_EQ(Status(encrypt.fLogPath.ToStdString()), 3) << log;

    // Verification: with the pass phrase the file is sound; without it, or
    // with another one, it does not open.
    struct Case {
        const char* fPhrase;
        bool fOpens;
    } cases[] = {{"Tangerine Quokka 77", true}, {nullptr, false}, {"Tangerine Quokka 78", false}};
    // The wrong phrase differs from the right one in its last character only. For the null case no
    // key is set at all, and both cases have to give the same error.
    for (const Case& c : cases) {
        VerifyDataTools verify(fStructure.Get(), fData.Get());
        verify.SetObjects(kVerify_All);
        if (c.fPhrase != nullptr)
            verify.SetEncryptionKey(VString(c.fPhrase));
        VString logPath;
        verify.GetLogPath(logPath);
        const VError result = verify.Start(&fContext);
        const std::string text = Read(logPath.ToStdString());
        // Checked for each case, so the right phrase may not appear in the log even when it was
        // the one used.
        EXPECT_EQ(text.find(phrase), std::string::npos) << text;
        if (c.fOpens) {
            EXPECT_EQ(result, VE_OK);
            EXPECT_EQ(Status(logPath.ToStdString()), 3) << text;
        } else {
            EXPECT_EQ(result, MakeDB8ZError(DB8Z_ERR_DATA_KEY)) << (c.fPhrase ? c.fPhrase : "none");
            EXPECT_NE(text.find("OpenRawDataBase failed with error code 1701"), std::string::npos) << text;
        }
    }

    // A wrong current pass phrase writes nothing and keeps the file.
    VCompactRequest wrong = encrypt;
    wrong.fDataPath = VString("Shop.8ZD");
    wrong.fArchivePath.Clear();
    wrong.fHasEncryptionKey = true;
    wrong.fEncryptionKey = VString("not it");
    wrong.fDecrypt = true;
    wrong.fHasNewKey = false;
    EXPECT_EQ(CompactDatabase(wrong), MakeDB8ZError(DB8Z_ERR_DATA_KEY));
    EXPECT_TRUE(Read(data) == encrypted);

    // Decryption with the right one gives a file that sqlite3 reads.
    VCompactRequest decrypt = wrong;
    decrypt.fArchivePath.Clear();
    decrypt.fEncryptionKey = VString(phrase.c_str());
    ASSERT_EQ(CompactDatabase(decrypt), VE_OK);
    EXPECT_NE(decrypt.fArchivePath.ToStdString().find("/db/Decrypted data "), std::string::npos);
    EXPECT_NE(decrypt.fLogPath.ToStdString().find("Shop_Decrypt_Log_"), std::string::npos);
    // The archive now holds the encrypted file byte for byte, since it is the one that was
    // replaced.
    EXPECT_TRUE(Read(decrypt.fArchivePath.ToStdString() + "Shop.8ZD") == encrypted);
    EXPECT_EQ(Sql(data, "SELECT count(*) FROM People NOT INDEXED"), std::to_string(kPeople));
}

// Data keys in place of pass phrases: the copy encrypted with a data key
// opens with it and with its pass phrase; encrypted again with the current
// data key, then decrypted with it, the file reads in the clear.
TEST_F(DataToolsFiles, EncryptionTakesDataKeysForTheNewAndTheCurrentKey)
{
    const std::string data = P("db/Shop.8ZD");
    DB8ZDataKeyRef key = db8z_NewDataKey(VString("Walnut Harbour 12"));
    ASSERT_TRUE(key);
    VCompactRequest encrypt;
    encrypt.fStructurePath = VString(P("db/Shop.8ZB").c_str());
    encrypt.fDataPath = VString("Shop.8ZD");
    encrypt.fOptions = kDataTools_EncryptionMode;
    encrypt.fHasNewKey = true;
    // fHasNewKey announces a data key just as it does a pass phrase; fNewKey stays empty.
    encrypt.fNewDataKey = key;
    encrypt.fContext = &fContext;
    ASSERT_EQ(CompactDatabase(encrypt), VE_OK);
    const std::string encrypted = Read(data);
    EXPECT_EQ(encrypted.find("person 1234"), std::string::npos);
    // Way 0 opens with the pass phrase the key was made from, way 1 with the key object, and way 2
    // with a key made from another phrase, which has to be refused.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        VerifyDataTools verify(fStructure.Get(), fData.Get());
        verify.SetObjects(kVerify_All);
        if (way == 0)
            verify.SetEncryptionKey(VString("Walnut Harbour 12"));
        else if (way == 1)
            verify.SetEncryptionKey(key);
        else
            verify.SetEncryptionKey(db8z_NewDataKey(VString("Walnut Harbour 13")));
        EXPECT_EQ(verify.Start(&fContext), way < 2 ? VE_OK : MakeDB8ZError(DB8Z_ERR_DATA_KEY));
    }

    // With encryption mode on, a current key and no new one, the file is read and written again
    // under the same key.
    VCompactRequest again = encrypt;
    again.fArchivePath.Clear();
    again.fHasNewKey = false;
    again.fNewDataKey = nullptr;
    again.fHasEncryptionKey = true;
    again.fEncryptionDataKey = key;
    ASSERT_EQ(CompactDatabase(again), VE_OK);
    // The key did not change, so a plain copy of the file would compare equal here.
    EXPECT_FALSE(Read(data) == encrypted) << "a new copy, with its own salt";
    VCompactRequest decrypt = again;
    decrypt.fArchivePath.Clear();
    decrypt.fDecrypt = true;
    ASSERT_EQ(CompactDatabase(decrypt), VE_OK);
    EXPECT_EQ(Sql(data, "SELECT count(*) FROM People NOT INDEXED"), std::to_string(kPeople));
}

// An encryption stopped midway leaves the original file in place as it was
// and no encrypted copy behind.
TEST_F(DataToolsFiles, StoppedEncryptionLeavesTheOriginal)
{
    const std::string before = Read(P("db/Shop.8ZD"));
    // Stops the run when its first session begins, through the same hook as in the compaction
    // test.
    struct PressedAtOnce : VProgressIndicator {
        void DoBeginSession(int) override { (void)ExchangeStopRequest(1); }
    } progress;
    VCompactRequest request;
    request.fStructurePath = VString(P("db/Shop.8ZB").c_str());
    request.fDataPath = VString("Shop.8ZD");
    request.fOptions = kDataTools_EncryptionMode;
    request.fHasNewKey = true;
    request.fNewKey = VString("never used");
    request.fContext = &fContext;
    request.fProgress = &progress;
    EXPECT_EQ(CompactDatabase(request), MakeError(kCOMPONENT_TOOLBOX, 6));
    EXPECT_TRUE(Read(P("db/Shop.8ZD")) == before);
    EXPECT_FALSE(fs::exists(request.fArchivePath.ToStdString() + "_invalid.Shop.8ZD"));
    EXPECT_NE(Read(request.fLogPath.ToStdString()).find("The original data was not replaced."), std::string::npos);
}

// The command's OK and error follow what the check found, not only whether
// it ran to its end: a sound file gives OK 1 and no error, a damaged one OK
// 0 and the damaged-data error.
TEST_F(DataToolsFiles, VerifyCommandFailsOnADamagedFile)
{
    interp_test::Harness harness;
    // Runs the verify command on the whole file, hands its errors out and returns the OK variable.
    // OK is set to false first, so a true result has to come from the command.
    auto verify = [&](std::vector<int>& outErrors) {
        datatest::DataCall call(harness);
        call.Text(P("db/Shop.8ZB").c_str()).Text(P("db/Shop.8ZD").c_str()).Long(kVerify_All);
        harness.Context().SetOKVariable(false);
        outErrors = call.RunHandler(939);
        return harness.Context().GetOKVariable();
    };
    std::vector<int> errors;
    EXPECT_TRUE(verify(errors));
    EXPECT_TRUE(errors.empty());
    // The file is damaged only after the sound check, so both results come from the same file and
    // the same call.
    ASSERT_GT(CorruptPeoplePage(), 0);
    EXPECT_FALSE(verify(errors));
    // Asks only that the damage error is among the errors, since others may come with it.
    EXPECT_NE(std::find(errors.begin(), errors.end(), int(DB8Z_ERR_DATA_DAMAGED)), errors.end())
        << ::testing::PrintToString(errors);
}

// A verify that finds damage names it, in the command's error 1700 and in
// the tool: the table and the page, whether the tables are checked one by
// one or the whole file at once.
TEST_F(DataToolsFiles, VerifyNamesTheDamagedTableAndPage)
{
    int page = 0;
    ASSERT_GT(CorruptPeoplePage(&page), 0);
    // For page 12 the text ends in "table People, page 12". The page number comes from the
    // damaging step, so the message has to name that very page.
    const std::string expected = "the data file is damaged: table People, page " + std::to_string(page);
    interp_test::Harness harness;
    const struct {
        const char* fName;
        int32_t fObjects;
    } kCases[] = {{"records and indexes", kVerify_Records | kVerify_Indexes},
                  {"records", kVerify_Records},
                  {"the whole file", kVerify_All}};
    for (const auto& c : kCases) {
        VerifyDataTools tool(fStructure.Get(), fData.Get());
        tool.SetObjects(c.fObjects);
        // The damage description has to be available even when no log is written.
        tool.SetWithLog(false);
        EXPECT_EQ(tool.Start(&fContext), VE_OK) << c.fName;
        EXPECT_EQ(tool.GetDamageDescription().ToStdString(), expected) << c.fName;
        // Removes what the direct run left in the current context, so it cannot mix with the
        // errors of the command run next.
        VErrorContext::Current().Clear();

        datatest::DataCall call(harness);
        call.Text(P("db/Shop.8ZB").c_str()).Text(P("db/Shop.8ZD").c_str()).Long(c.fObjects);
        // OK starts as true here, so the false expected below has to be set by the command.
        harness.Context().SetOKVariable(true);
        const std::vector<int> errors = call.RunHandler(939);
        EXPECT_FALSE(harness.Context().GetOKVariable()) << c.fName;
        EXPECT_NE(std::find(errors.begin(), errors.end(), int(DB8Z_ERR_DATA_DAMAGED)), errors.end()) << c.fName;
        // A substring search, because a description may carry more text around the expected
        // sentence.
        const bool named = std::any_of(call.fDescriptions.begin(), call.fDescriptions.end(),
                                       [&](const std::string& d) { return d.find(expected) != std::string::npos; });
        EXPECT_TRUE(named) << c.fName << ": " << ::testing::PrintToString(call.fDescriptions);
    }
}
