// The debug log: its lines in the readable and the tabular format (begin,
// end and merged lines, midnights, shortened and secret parameters), and
// the log as a headless method run starts it through the database
// parameters: the database log (34) in its three line forms against golden
// files, the process log (111) in a file of its own that goes on after a
// stop and a start, the command filter (80), a worker writing to the
// database log, plug-in calls with their parameters by declared type, and
// a Logs folder that cannot be made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "platform/core/VRefPtr.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "language/definition/V8ZPluginList.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VCommandFilter.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VSplitableLogFile.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VFormulaParams.h"
#include "values/context/VCalcBlock.h"

using interp_test::Harness;
namespace fs = std::filesystem;

namespace {

const auto* sDebugLogEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

// The Logs folder the tests' logs write in (empty: none can be found).
std::string& dlt_Folder()
{
    static std::string sFolder;
    return sFolder;
}

bool dlt_FindFolder(ovak::V8ZDatabase*, std::string& outFolder)
{
    outFolder = dlt_Folder();
    if (outFolder.empty())
        return false;
    std::error_code error;
    fs::create_directories(outFolder, error);
    return !error;
}

std::string dlt_Read(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> dlt_Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    std::istringstream in(inText);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> dlt_Split(const std::string& inLine, char inSeparator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(inLine);
    while (std::getline(in, part, inSeparator))
        parts.push_back(part);
    if (!inLine.empty() && inLine.back() == inSeparator)
        parts.emplace_back();
    return parts;
}

// The lines with what changes from run to run masked: the start-up date,
// sequence numbers, times, process numbers and durations.
std::string dlt_Mask(const std::string& inText, bool inTabular)
{
    std::string out;
    for (const std::string& line : dlt_Lines(inText)) {
        if (line.rfind("-- Startup on: ", 0) == 0) {
            out += "-- Startup on: # --\n";
            continue;
        }
        if (!inTabular) {
            std::string masked =
                std::regex_replace(line, std::regex("^[0-9]+\t[0-9]+ p=-?[0-9]+ puid=[0-9]+\t"), "#\t# p=# puid=#\t");
            masked = std::regex_replace(masked, std::regex("\\. ([0-9]+|<) ms$"), ". # ms");
            out += masked + "\n";
            continue;
        }
        std::vector<std::string> columns = dlt_Split(line, '\t');
        if (columns.size() == 10) {
            const bool end = !columns[7].empty() && columns[7][0] == '-';
            for (size_t c : {0, 1, 2, 3})
                columns[c] = "#";
            if (end)
                columns[5] = "#";
            if (!columns[9].empty())
                columns[9] = "#";
        }
        std::string joined;
        for (size_t i = 0; i < columns.size(); ++i)
            joined += (i == 0 ? "" : "\t") + columns[i];
        out += joined + "\n";
    }
    return out;
}

std::string dlt_Golden(const std::string& inName)
{
    return dlt_Read(fs::path(OVAK_SOURCE_DIR) / "tests/interpreter/debuglog/golden" / inName);
}

// A collection member function for the tests: it returns its argument count.
void dlt_Count(ovak::VJSONArray*, ovak::runtime8zLink* inLink) { ovak::returnLong(inLink, inLink->fParameterCount); }

class DebugLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool sRegistered = interp_test::EnglishLanguage()->RegisterArrayMemberFunction(
            &dlt_Count, ovak::VString("logProbe"), ovak::VString("L <== logProbe : 1 : { R }"));
        (void)sRegistered;
        char pattern[] = "/tmp/debuglogXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        fRoot = pattern;
        dlt_Folder() = (fRoot / "Logs").string();
        VDebugLogger::SetLogsFolderFinder(&dlt_FindFolder);
        VDebugLogger::SetCommandsToLog(nullptr);
        // The database parameters answer for a host application database.
        fApp = ovak::VRefPtr<ovak::V8ZDatabase_application>(
            new ovak::V8ZDatabase_application(nullptr, nullptr, true, false), false);
        ovak::SetHostDatabase(fApp.Get());
        ovak::db_SetHostDatabase(fApp.Get());
    }
    void TearDown() override
    {
        EXPECT_TRUE(interp_test::RunUntilIdle(20000));
        VDebugLogger::SetCommandsToLog(nullptr);
        VDebugLogger::SetLogsFolderFinder(nullptr);
        ovak::db_SetHostDatabase(nullptr);
        ovak::SetHostDatabase(nullptr);
        fApp = nullptr;
        std::error_code error;
        fs::remove_all(fRoot, error);
    }
    fs::path LogFile(const std::string& inBase, int inNumber = 1) const
    {
        return fs::path(dlt_Folder()) / (inBase + "_" + std::to_string(inNumber) + ".txt");
    }

    fs::path fRoot;
    ovak::VRefPtr<ovak::V8ZDatabase_application> fApp;
};

// The method the golden files were written from: a method call with a
// parameter, a command, a message of the event-logging command, a member
// function and the command that stops the log.
constexpr const char* kScript = "vA:=twice(2)\n"
                                "vN:=Length of a text(\"abc\")\n"
                                "LOG EVENT(3;\"a note\")\n"
                                "vM:=vC.logProbe(1;2)\n"
                                "Set database setting(34;0)";

struct dlt_GoldenCase {
    int fOptions;
    const char* fGolden;
    bool fTabular;
};

TEST_F(DebugLog, DatabaseLogStartedByAMethodMatchesItsGoldenFiles)
{
    const dlt_GoldenCase cases[] = {
        {1, "readable.txt", false},
        {5, "tabular.txt", true},
        {9, "deferred.txt", false},
        {3, "parameters.txt", false},
        // Member functions not logged: their calls close nothing either.
        {33, "nomembers.txt", false},
    };
    for (const dlt_GoldenCase& c : cases) {
        SCOPED_TRACE(c.fGolden);
        std::error_code error;
        fs::remove_all(dlt_Folder(), error);
        Harness h;
        h.DeclareMethods({"twice"});
        h.AddMethod("twice", "$0:=$1*2");
        ASSERT_TRUE(h.SetJSON("vC", "[1]"));
        ASSERT_EQ(h.Run("Set database setting(34;" + std::to_string(c.fOptions) + ")\n" + kScript), 0);
        EXPECT_EQ(h.Real("vA"), 4);
        EXPECT_EQ(h.Real("vM"), 2);
        const fs::path file = LogFile("8ZDebugLog");
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(dlt_Mask(dlt_Read(file), c.fTabular), dlt_Golden(c.fGolden));
    }
}

// A log started midway by the loop that calls a method of parameter tests
// and moves (computed before its frame while nothing follows the run): each
// call from then on is written, with its end, in both branches.
TEST_F(DebugLog, CallsAfterTheLogStartsMidwayAreWrittenWhateverTheirLines)
{
    Harness h;
    h.DeclareMethods({"pick"});
    h.AddMethod("pick", "If ($1<2)\n$0:=$1\nElse\n$0:=$1*2\nEnd if");
    ASSERT_EQ(h.Run("vR:=0\nFor ($i;1;4)\nIf ($i=3)\nSet database setting(34;1)\nEnd if\nvR:=vR+pick($i-2)\nEnd for\n"
                    "Set database setting(34;0)"),
              0);
    EXPECT_EQ(h.Real("vR"), -1 + 0 + 1 + 4);
    int begins = 0, ends = 0;
    for (const std::string& line : dlt_Lines(dlt_Read(LogFile("8ZDebugLog")))) {
        begins += line.find(" meth: pick") != std::string::npos;
        ends += line.find(" end_meth: pick") != std::string::npos;
    }
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
}

// The database log started by another process while a process loops on
// calls computed before their frames (nothing followed the run when the
// loop began): the looping process writes its next calls at once.
TEST_F(DebugLog, ALogStartedByAnotherProcessReachesALoopOfCallsAtOnce)
{
    Harness h;
    h.DeclareMethods({"spin", "pick"});
    h.AddMethod("pick", "If ($1<2)\n$0:=$1\nElse\n$0:=$1-1\nEnd if");
    h.AddMethod("spin", "<>vStarted:=True\n$n:=0\nWhile (Not(<>vStop))\n$n:=pick($n+2)\n<>vCalls:=<>vCalls+1\n"
                        "End while\n<>vSpun:=True");
    ASSERT_EQ(h.Run("<>vStarted:=False\n<>vStop:=False\n<>vSpun:=False\n<>vCalls:=0\n"
                    "vP:=Start new process(\"spin\";0;\"spin\")\n" +
                    interp_test::WaitUntil("<>vStarted & (<>vCalls>10)")),
              0);
    ASSERT_TRUE(h.Bool("<>vStarted"));
    ASSERT_EQ(h.Run("Set database setting(34;1)\nvMark:=<>vCalls\n" + interp_test::WaitUntil("<>vCalls>(vMark+5)") +
                    "<>vStop:=True\n" + interp_test::WaitUntil("<>vSpun") + "Set database setting(34;0)"),
              0);
    EXPECT_TRUE(h.Bool("<>vSpun"));
    int begins = 0, ends = 0;
    for (const std::string& line : dlt_Lines(dlt_Read(LogFile("8ZDebugLog")))) {
        begins += line.find(" meth: pick") != std::string::npos;
        ends += line.find(" end_meth: pick") != std::string::npos;
    }
    EXPECT_GE(begins, 5);
    EXPECT_EQ(begins, ends);
    ASSERT_TRUE(interp_test::RunUntilIdle());
}

TEST_F(DebugLog, LogFileIsTheOwnersAndAnsweredWhileItWrites)
{
    Harness h;
    ASSERT_EQ(h.Run("Set database setting(34;1)\nvO:=Get database setting(34)\nvP:=Get 8Z file(12)"), 0);
    EXPECT_EQ(h.Real("vO"), 1);
    const fs::path file = LogFile("8ZDebugLog");
    EXPECT_EQ(h.Text("vP"), file.string());
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(h.Run("Set database setting(34;0)\nvO:=Get database setting(34)\nvP:=Get 8Z file(12)"), 0);
    EXPECT_EQ(h.Real("vO"), 0);
    EXPECT_EQ(h.Text("vP"), "");
}

TEST_F(DebugLog, LogsFolderThatCannotBeMadeLeavesTheLogOff)
{
    // A folder under a file cannot be made.
    std::ofstream(fRoot / "plain") << "x";
    dlt_Folder() = (fRoot / "plain" / "Logs").string();
    Harness h;
    ASSERT_EQ(h.Run("Set database setting(34;1)\nvO:=Get database setting(34)\nvP:=Get 8Z file(12)\n"
                    "vN:=Length of a text(\"abc\")\nSet database setting(111;1)\nvQ:=Get database setting(111)"),
              0);
    EXPECT_EQ(h.Real("vO"), 0);
    EXPECT_EQ(h.Real("vQ"), 0);
    EXPECT_EQ(h.Text("vP"), "");
    EXPECT_EQ(h.Root().GetDebugLogger(), nullptr) << "a first start that fails attaches no log";
    EXPECT_FALSE(h.Context().HasActiveDebugLogger());
}

TEST_F(DebugLog, CommandFilterLogsOnlyTheCommandsItHolds)
{
    Harness h;
    // 16 is the length command; the parts that are no numbers name nothing.
    ASSERT_EQ(h.Run("Set database setting(80;\"16;x;;abc\")\nvT:=\"\"\nvR:=Get database setting(80;vT)\n"
                    "Set database setting(34;1)\nvN:=Length of a text(\"abc\")\nvP:=Position in text(\"b\";\"abc\")\n"
                    "Set database setting(34;0)"),
              0);
    EXPECT_EQ(h.Text("vT"), "16");
    const std::string log = dlt_Read(LogFile("8ZDebugLog"));
    EXPECT_NE(log.find(" cmd: Length of a text"), std::string::npos) << log;
    EXPECT_NE(log.find(" end_cmd: Length of a text"), std::string::npos) << log;
    EXPECT_EQ(log.find("Position in text"), std::string::npos) << log;
    EXPECT_EQ(log.find("Set database setting"), std::string::npos) << log;
}

TEST_F(DebugLog, ProcessLogHasItsOwnFileAndGoesOnInItAfterAStop)
{
    Harness h;
    h.DeclareMethods({"logged"});
    h.AddMethod("logged",
                "Set database setting(111;1)\nvX:=Length of a text(\"ab\")\nSet database setting(111;0)\n"
                "Set database setting(111;1)\nvY:=Length of a text(\"abcd\")\n"
                "<>vOptions:=Get database setting(111)\nSet database setting(111;0)\n<>vUID:=vUID\n<>vDone:=1");
    ASSERT_EQ(h.Run("<>vDone:=0\n<>vOptions:=-1\nvP:=Start new process(\"logged\";0;\"logged\")\n" +
                    interp_test::WaitUntil("<>vDone=1")),
              0);
    EXPECT_EQ(h.Real("<>vDone"), 1);
    EXPECT_EQ(h.Real("<>vOptions"), 1);
    EXPECT_FALSE(fs::exists(LogFile("8ZDebugLog"))) << "the database log was never started";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dlt_Folder()))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("8ZDebugLog_p[1-9][0-9]*_1\\.txt"))) << name;
    const std::vector<std::string> lines = dlt_Lines(dlt_Read(files[0]));
    std::vector<std::string> parts;
    for (const std::string& line : lines) {
        if (line.rfind("-- Startup on: ", 0) == 0)
            parts.push_back("startup");
        else if (line.find(" end_cmd: Length of a text") != std::string::npos)
            parts.push_back("end length");
        else if (line.find(" cmd: Length of a text") != std::string::npos)
            parts.push_back("length");
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"startup", "length", "end length", "startup", "length", "end length"}));
}

TEST_F(DebugLog, WorkerWritesToTheDatabaseLog)
{
    Harness h;
    h.DeclareMethods({"work"});
    h.AddMethod("work", "vN:=Length of a text(\"abc\")\nvN:=Length of a text(\"abcd\")\n<>vDone:=1");
    ASSERT_EQ(h.Run("<>vDone:=0\nSet database setting(34;1)\nCall worker(\"w\";\"work\")\n" +
                    interp_test::WaitUntil("<>vDone=1") +
                    "vW:=Find process by name(\"w\")\nSet database setting(34;0)\nKill worker(\"w\")\n" +
                    interp_test::WaitUntil("Process state(vW)<0")),
              0);
    ASSERT_EQ(h.Real("<>vDone"), 1);
    // The worker writes its last lines as its task ends, in its context on
    // the harness's root: the harness goes only once that task is gone.
    const int32_t worker = int32_t(h.Real("vW"));
    for (int i = 0; i < 1000; ++i) {
        ovak::VRefPtr<ovak::V8ZTaskConcrete> task = ovak::AdoptRef(ovak::Get8ZTask(worker));
        if (!task)
            break;
        task = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int begins = 0;
    int ends = 0;
    int starts = 0;
    for (const std::string& line : dlt_Lines(dlt_Read(LogFile("8ZDebugLog")))) {
        if (line.find("puid=0\t") != std::string::npos)
            continue;   // the harness's own lines
        begins += line.find(" cmd: Length of a text") != std::string::npos;
        ends += line.find(" end_cmd: Length of a text") != std::string::npos;
        starts += line.find("(0)  task start: w") != std::string::npos;
    }
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(starts, 1) << "the worker's start line";
}

// ---- preemptive processes writing to one database log

constexpr int kPreemptiveWorkers = 4;
constexpr int kCallsPerWorker = 400;
std::atomic<int> dlt_sWorkersDone{0};
std::atomic<int> dlt_sOnOwnThreads{0};

// A preemptive process's work: commands run through its context as
// compiled code runs them (each framed by the log), and free lines.
void dlt_PreemptiveWork(ovak::V8ZTaskConcrete* inProcess, ovak::IRefCountable*)
{
    VDBLanguageContext_interpreted* context =
        VDBLanguageContext_interpreted::From(inProcess != nullptr ? inProcess->GetLanguageContext() : nullptr);
    if (context != nullptr) {
        if (ovak::VTask* task = ovak::VTask::GetCurrent(); task != nullptr && task->IsPreemptive())
            ++dlt_sOnOwnThreads;
        calcblock block(context);
        for (int i = 0; i < kCallsPerWorker; ++i) {
            champvar_template<256> text{};
            text.fKind = CV_Undefined;
            (void)VStringToCV(ovak::VString("abc"), &text);
            champvar_template<256> result{};
            result.fKind = CV_Undefined;
            champvar_template<256>* parameters[] = {&text};
            ovak::runtime8zLink link;
            link.fResult = &result;
            link.fBlock = &block;
            link.fParameters = parameters;
            link.fParameterCount = 1;
            link.fCommandNumber = 16;   // Length of a text
            (void)context->ExecuteCommand(link);
            DisposeCV(&text);
            DisposeCV(&result);
            if (i % 16 == 0)
                VDebugLogger::GlobalLogMessage(context, ovak::VString("note"));
        }
    }
    ++dlt_sWorkersDone;
}

// Every line whole and in the order of its sequence number; for each
// process as many lines open a call as close one (a merged line does
// both); the workers' start and stop lines.
void dlt_CheckSharedLog(const std::string& inLog, const std::set<std::string>& inWorkers)
{
    const std::regex lineForm("^([0-9]+)\t[0-9]+ p=-?[0-9]+ puid=([0-9]+)\t\\([0-9]+\\) (.*)$");
    uint64_t last = 0;
    std::map<std::string, int> open, closed;
    int starts = 0;
    int stops = 0;
    for (const std::string& line : dlt_Lines(inLog)) {
        if (line.rfind("-- Startup on: ", 0) == 0)
            continue;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, lineForm)) << line;
        const uint64_t sequence = std::stoull(match[1]);
        EXPECT_GT(sequence, last) << line;
        last = sequence;
        const std::string puid = match[2];
        const std::string part = match[3];
        if (inWorkers.count(puid) == 0)
            continue;
        const bool ends = std::regex_search(part, std::regex("\\. ([0-9]+|<) ms$"));
        if (part.rfind(" task start: pw", 0) == 0)
            ++starts;
        if (part.rfind(" task stop", 0) == 0)
            ++stops;
        if (part == "note")
            continue;
        // (The stop line closes the process's start line.)
        if (part.rfind(" end_", 0) != 0 && part.rfind(" task stop", 0) != 0)
            ++open[puid];
        if (ends)
            ++closed[puid];
    }
    EXPECT_EQ(starts, kPreemptiveWorkers);
    EXPECT_EQ(stops, kPreemptiveWorkers);
    EXPECT_EQ(open, closed);
    EXPECT_EQ(open.size(), size_t(kPreemptiveWorkers));
}

// Preemptive processes write to the database log at once, each on its own
// thread, while the log's command filter is replaced under them; the
// readable lines and the deferred ones.
TEST_F(DebugLog, PreemptiveProcessesShareTheDatabaseLog)
{
    for (const int options : {1, 9}) {
        SCOPED_TRACE(options);
        std::error_code error;
        fs::remove_all(dlt_Folder(), error);
        Harness h;
        VDebugLogger::GlobalStartLog(&h.Root(), uint32_t(options));
        dlt_sWorkersDone = 0;
        dlt_sOnOwnThreads = 0;
        std::set<std::string> workers;
        for (int w = 0; w < kPreemptiveWorkers; ++w) {
            auto start = ovak::AdoptRef(new ovak::VTaskStartupOptions(
                ovak::kTaskOpt_Preemptive | ovak::kTaskOpt_CreateLanguageContexts, nullptr));
            start->SetLanguageRoot(&h.Root());
            uint32_t uniqueID = 0;
            const std::string name = "pw" + std::to_string(w);
            ASSERT_GT(ovak::New8ZTask(&dlt_PreemptiveWork, 0, ovak::VString(name.c_str()), 4, start.Get(), nullptr,
                                      nullptr, &uniqueID),
                      0);
            workers.insert(std::to_string(uniqueID));
        }
        // The filter replaced again and again while the workers read it.
        const auto onlyLength = std::make_shared<const VDebugLogger::CommandSet>(VDebugLogger::CommandSet{16});
        const auto another = std::make_shared<const VDebugLogger::CommandSet>(VDebugLogger::CommandSet{17});
        const int64_t deadline = ovak::VTaskMgr::GetMilliseconds() + 20000;
        for (int turn = 0; dlt_sWorkersDone.load() < kPreemptiveWorkers && ovak::VTaskMgr::GetMilliseconds() < deadline;
             ++turn) {
            VDebugLogger::SetCommandsToLog(turn % 3 == 0 ? onlyLength : turn % 3 == 1 ? another : nullptr);
            ovak::scanprocess(true, true);
        }
        ASSERT_TRUE(interp_test::RunUntilIdle(20000));
        VDebugLogger::SetCommandsToLog(nullptr);
        VDebugLogger::GlobalStopLog(&h.Root());
        EXPECT_EQ(dlt_sWorkersDone.load(), kPreemptiveWorkers);
        EXPECT_EQ(dlt_sOnOwnThreads.load(), kPreemptiveWorkers);
        dlt_CheckSharedLog(dlt_Read(LogFile("8ZDebugLog")), workers);
    }
}

// ---- the lines themselves

// A log started again while it writes goes on in the piece it writes, not
// in the one it first opened.
TEST_F(DebugLog, LogStartedAgainGoesOnInThePieceItWrites)
{
    Harness h;
    ASSERT_EQ(h.Run("Set database setting(34;1)"), 0);
    // Lines enough to fill the first piece.
    const ovak::VString big(std::string(64 * 1024, 'x').c_str());
    for (int i = 0; i < 400 && !fs::exists(LogFile("8ZDebugLog", 2)); ++i)
        VDebugLogger::GlobalLogMessage(&h.Context(), big);
    ASSERT_TRUE(fs::exists(LogFile("8ZDebugLog", 2)));
    const auto firstSize = fs::file_size(LogFile("8ZDebugLog", 1));
    ASSERT_EQ(h.Run("Set database setting(34;1)\nvN:=Length of a text(\"abc\")\nSet database setting(34;0)"), 0);
    EXPECT_EQ(fs::file_size(LogFile("8ZDebugLog", 1)), firstSize);
    const std::string second = dlt_Read(LogFile("8ZDebugLog", 2));
    EXPECT_NE(second.find("-- Startup on: "), std::string::npos);
    EXPECT_NE(second.find(" cmd: Length of a text"), std::string::npos);
}

VDebugLoggerInfo dlt_Entry(VDebugLoggerInfo::EInfoType inKind)
{
    VDebugLoggerInfo entry(inKind, 2);
    entry.fSequence = 41;
    entry.fBeginSequence = 40;
    entry.fProcessNumber = 3;
    entry.fProcessUniqueID = 12;
    return entry;
}

struct dlt_LineCase {
    VDebugLoggerInfo::EInfoType fKind;
    bool fBegin;
    bool fEnd;
    int64_t fDuration;
    const char* fExpected;
};

TEST(DebugLogLines, ReadableLinesOfEachKind)
{
    using K = VDebugLoggerInfo;
    const VDebugLogger logger(1);
    const dlt_LineCase cases[] = {
        {K::kCommand, true, false, 0, "41\t7 p=3 puid=12\t(2)  cmd: NAME(t)"},
        {K::kCommand, false, true, 2500, "41\t7 p=3 puid=12\t(2)  end_cmd: NAME(t). 2 ms"},
        {K::kCommand, true, true, 999, "41\t7 p=3 puid=12\t(2)  cmd: NAME(t). < ms"},
        {K::kMethod, true, false, 0, "41\t7 p=3 puid=12\t(2)  meth: NAME(t)"},
        {K::kMessage, true, false, 0, "41\t7 p=3 puid=12\t(2) t"},
        {K::kPluginMessage, true, false, 0, "41\t7 p=3 puid=12\t(2)  plugInName: P packMsg: PackMsgProcessInit"},
        {K::kPluginEvent, true, false, 0, "41\t7 p=3 puid=12\t(2)  plugInName: P cmd: NAME eventCode: t"},
        {K::kPluginCommand, false, true, 0, "41\t7 p=3 puid=12\t(2)  plugInName: P end_cmd: NAME(t). < ms"},
        {K::kPluginCallback, true, false, 0, "41\t7 p=3 puid=12\t(2)  plugInName: P externCall: -3"},
        {K::kProcess, true, false, 0, "41\t7 p=3 puid=12\t(2)  task start: t\tU"},
        {K::kProcess, false, true, 0, "41\t7 p=3 puid=12\t(2)  task stop\tU. < ms"},
        {K::kMember, true, false, 0, "41\t7 p=3 puid=12\t(2)  mbr: M(t)"},
    };
    for (const dlt_LineCase& c : cases) {
        VDebugLoggerInfo entry = dlt_Entry(c.fKind);
        entry.fText = "t";
        entry.fName = "NAME";
        entry.fPluginName = "P";
        entry.fMemberName = "M";
        entry.fStartupUUID = "U";
        entry.fValue = -3;
        entry.fDuration = c.fDuration;
        EXPECT_EQ(logger.BuildUserReadableLogString(7, c.fBegin, c.fEnd, entry), c.fExpected);
    }
    // Object and form methods, and a plug-in line for a plug-in that is not loaded.
    VDebugLoggerInfo method = dlt_Entry(K::kMethod);
    method.fName = "Form1.Button";
    method.fCodeKind = 2;
    EXPECT_EQ(logger.BuildUserReadableLogString(7, false, true, method),
              "41\t7 p=3 puid=12\t(2)  end_obj: Form1.Button. < ms");
    method.fCodeKind = 3;
    EXPECT_EQ(logger.BuildUserReadableLogString(7, true, false, method), "41\t7 p=3 puid=12\t(2)  form: Form1.Button");
    // Form and object methods name the form event they run for; other code
    // does not.
    interp_test::EnglishLanguage();   // installs the strings the names come from
    method.fFormEvent = 4;
    EXPECT_EQ(logger.BuildUserReadableLogString(7, true, false, method),
              "41\t7 p=3 puid=12\t(2)  form: Form1.Button during Event 4");
    method.fCodeKind = 2;
    method.fText = "1";
    EXPECT_EQ(logger.BuildUserReadableLogString(7, false, true, method),
              "41\t7 p=3 puid=12\t(2)  end_obj: Form1.Button(1) during Event 4. < ms");
    method.fCodeKind = 1;
    EXPECT_EQ(logger.BuildUserReadableLogString(7, true, false, method),
              "41\t7 p=3 puid=12\t(2)  meth: Form1.Button(1)");
    EXPECT_EQ(logger.BuildUserReadableLogString(7, true, false, dlt_Entry(K::kPluginCommand)),
              "41\t7 p=3 puid=12\t(2) ");
    EXPECT_EQ(VDebugLogger::GetPluginMessageName(-220), "PackMsgServerDeInit");
    EXPECT_EQ(VDebugLogger::GetPluginMessageName(-5), "Unknown");
}

TEST(DebugLogLines, TabularLinesAndMidnights)
{
    const VDebugLogger logger(5);
    VDebugLoggerInfo entry = dlt_Entry(VDebugLoggerInfo::kCommand);
    entry.fValue = 16;
    entry.fText = "x";
    entry.fDuration = 1234;
    // Started at 23:59:59.000: one second to midnight.
    EXPECT_EQ(logger.BuildTabularLogString(500, 1000, true, false, entry), "41\t23:59:59:500\t3\t12\t2\t16\tx\t1\t0\t");
    EXPECT_EQ(logger.BuildTabularLogString(1500, 1000, false, true, entry),
              "41\t1+00:00:00:500\t3\t12\t2\t40\t\t-1\t0\t1234");
    EXPECT_EQ(logger.BuildTabularLogString(1000 + 86400000 + 61001, 1000, true, true, entry),
              "41\t2+00:01:01:1\t3\t12\t2\t16\tx\t1\t0\t1234");
    VDebugLoggerInfo plugin = dlt_Entry(VDebugLoggerInfo::kPluginCommand);
    plugin.fPluginIndex = 2;
    plugin.fValue = 5;
    EXPECT_EQ(logger.BuildTabularLogString(0, 1000, true, false, plugin), "41\t23:59:59:0\t3\t12\t2\t2;5\t\t6\t0\t");
}

TEST(DebugLogLines, LongParametersAreShortenedUnlessKeptWhole)
{
    ovak::VString text;
    for (int i = 0; i < 149; ++i)
        text.AppendChar(char('a' + i % 26));
    text.AppendChar('Z');
    ovak::VString shortened = text;
    VDebugLogger::ShortenParameter(shortened, false);
    EXPECT_EQ(shortened.GetLength(), 103);
    EXPECT_EQ(shortened.ToStdString(), text.ToStdString().substr(0, 99) + "...Z");
    ovak::VString whole = text;
    VDebugLogger::ShortenParameter(whole, true);
    EXPECT_EQ(whole.ToStdString(), text.ToStdString());
    ovak::VString control("a\tb\n");
    VDebugLogger::ShortenParameter(control, false);
    EXPECT_EQ(control.ToStdString(), "a\\tb\\n");
}

// A command's parameters as the log writes them with option 2: secrets of
// the commands that take them, and passwords of connection strings, never
// in the clear.
TEST_F(DebugLog, SecretParametersAreMasked)
{
    Harness h;
    ASSERT_EQ(h.Run("Set database setting(34;3)"), 0);
    struct Case {
        int32_t fCommand;
        std::vector<std::string> fTexts;
        const char* fExpected;
    };
    const Case cases[] = {
        {1161, {"user", "secret"}, "(user;****)"},                           // Http authenticate
        {817, {"src", "user", "secret"}, "(src;****;****)"},                 // External sql login
        {1533, {"secret"}, "(****)"},                                        // Password hash generate
        {947, {"DRIVER=x;PWD=secret;UID=u"}, "(DRIVER=x;PWD=****;UID=u)"},   // a connection string
    };
    calcblock block(&h.Context());
    for (const Case& c : cases) {
        std::vector<champvar_template<256>> cells(c.fTexts.size());
        std::vector<champvar_template<256>*> pointers;
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i].fKind = CV_Undefined;
            ASSERT_EQ(VStringToCV(ovak::VString(c.fTexts[i].c_str()), &cells[i]), kCV_OK);
            pointers.push_back(&cells[i]);
        }
        ovak::runtime8zLink link;
        link.fBlock = &block;
        link.fCommandNumber = c.fCommand;
        link.fParameters = pointers.data();
        link.fParameterCount = int32_t(pointers.size());
        ASSERT_TRUE(VDebugLogger::GlobalLogCommand(&link));
        VDebugLogger::GlobalEndLog(&h.Context());
        for (auto& cell : cells)
            DisposeCV(&cell);
    }
    ASSERT_EQ(h.Run("Set database setting(34;0)"), 0);
    const std::string log = dlt_Read(LogFile("8ZDebugLog"));
    for (const Case& c : cases)
        EXPECT_NE(log.find(c.fExpected), std::string::npos) << c.fCommand << "\n" << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

// A command's operands as the log writes them with option 2 when the code
// hands them unevaluated: the formula commands their table and the formula
// rendered from its tokens (compiled code and the sort by formula only
// name it), a variable as a pointer to it, a field, a table and an operator
// as their source text.
class DebugLogData : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        char pattern[] = "/tmp/debuglogdXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        fRoot = pattern;
        dlt_Folder() = (fRoot / "Logs").string();
        VDebugLogger::SetLogsFolderFinder(&dlt_FindFolder);
        VDebugLogger::SetCommandsToLog(nullptr);
        // Fields are named from the application's database, as in the product.
        fSavedHost = VTokenizer_GetHost();
        VTokenizerHost host = fSavedHost;
        host.fGetApplicationDatabase = [] { return ovak::db_GetHostDatabase(); };
        VTokenizer_SetHost(host);
    }
    void TearDown() override
    {
        VTokenizer_SetHost(fSavedHost);
        VDebugLogger::SetLogsFolderFinder(nullptr);
        DataFixture::TearDown();
        std::error_code error;
        fs::remove_all(fRoot, error);
    }
    std::string Log() const { return dlt_Read(fs::path(dlt_Folder()) / "8ZDebugLog_1.txt"); }

    fs::path fRoot;
    VTokenizerHost fSavedHost;
};

TEST_F(DebugLogData, FormulasAndReferencesAreWrittenAsTheirSourceText)
{
    AddClient("Ann", 1, 10);
    AddClient("Bob", 2, 20);
    VDebugLogger::GlobalStartLog(&fHarness->Root(), 3);
    ASSERT_EQ(fHarness->Run("Query by formula([Clients];[Clients]Amount>15)\n"
                            "vN:=Records in selection([Clients])\n"
                            "Apply to selection([Clients];[Clients]Amount:=[Clients]Amount*2)\n"
                            "Order selection by formula([Clients];[Clients]Code;<)\n"
                            "Order selection by([Clients];[Clients]Name;>)\n"
                            "vT:=\"abc\"\n$t:=\"x\"\n<>vT:=\"y\"\n"
                            "Clear variable(vT)\nClear variable($t)\nClear variable(<>vT)\n"
                            "Query by formula([Clients];[Clients]Name=\"DSN=x;PWD=secret\")\n"),
              0);
    EXPECT_EQ(fHarness->Real("vN"), 1);
    // A formula command called by compiled code: its formula is not read.
    {
        datatest::DataCall call = Call();
        call.Table(kClients).Long(0).Long(-1).Long(0);
        EXPECT_TRUE(call.Run(48).empty());
    }
    VDebugLogger::GlobalStopLog(&fHarness->Root());
    const std::string log = Log();
    for (const char* expected : {
             " cmd: Query by formula([Clients];[Clients]Amount>15)\n",
             " cmd: Apply to selection([Clients];[Clients]Amount:=[Clients]Amount*2)\n",
             " cmd: Order selection by formula([Clients];_tokenized_formula_)\n",
             " cmd: Order selection by([Clients];[Clients]Name;>)\n",
             " cmd: Clear variable(->vT)\n",
             " cmd: Clear variable(->$t)\n",
             " cmd: Clear variable(-><>vT)\n",
             " cmd: Query by formula([Clients];_tokenized_formula_)\n",
             // A password in a formula's text is not written either.
             " cmd: Query by formula([Clients];[Clients]Name=\"DSN=x;PWD=****\")\n",
         })
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

// Two plug-ins for the log's tests: "Probe", loaded and Unicode, with
// commands 1 to 3, and "Off", whose code did not load, with command 4.
class dlt_Plugins : public ovak::V8ZPluginList {
public:
    dlt_Plugins()
    {
        fPlugins[0] = {15100, 0, 3, true, ovak::VString("Probe"), true};
        fPlugins[1] = {15101, 3, 1, true, ovak::VString("Off"), false};
    }
    int FindPluginCommandByName(const ovak::VString& inName) const override
    {
        for (size_t i = 0; i < std::size(kCommands); ++i)
            if (inName.EqualToString(ovak::VString(kCommands[i].fName)))
                return int(i) + 1;
        return 0;
    }
    void GetPluginCommandName(int inCommand, ovak::VString& outName) const override
    {
        outName = inCommand >= 1 && inCommand <= 4 ? kCommands[inCommand - 1].fName : "";
    }
    int GetPluginCommandCount() const override { return 4; }
    int GetPluginCount() const override { return 2; }
    const ovak::V8ZPluginInfo* GetPlugin(int inIndex) const override
    {
        return inIndex >= 0 && inIndex < 2 ? &fPlugins[inIndex] : nullptr;
    }
    int GetPluginCommandReturnType(int) const override { return 0; }
    int GetPluginCommandParamCount(int inCommand) const override { return int(kCommands[inCommand - 1].fTypes.size()); }
    int GetPluginCommandParamType(int inCommand, int inIndex) const override
    {
        return kCommands[inCommand - 1].fTypes[size_t(inIndex - 1)];
    }
    bool CallPluginCommand(void*, int, void**, int, void*) const override { return true; }

private:
    struct Command {
        const char* fName;
        std::vector<int> fTypes;
    };
    inline static const Command kCommands[] = {
        {"PR_Echo", {2, 5, 14}},
        {"_PR_Event", {1}},
        {"PR_None", {}},
        {"OFF_Cmd", {2}},
    };
    ovak::V8ZPluginInfo fPlugins[2];
};

// A plug-in command's lines as a method's calls write them: the plug-in's
// name, the command's and its parameters read by their declared types; an
// event call only when its event code is not 0; lines without their
// plug-in part for a plug-in that did not load; messages and callbacks;
// and none of them with option 16.
TEST_F(DebugLog, PluginCallsAreLoggedWithTheirParameters)
{
    dlt_Plugins plugins;
    const char* calls = "PR_Echo(7;\"a\tb\";2.5)\nvE:=0\n_PR_Event(vE)\nvE:=5\n_PR_Event(vE)\nPR_None\nOFF_Cmd(1)\n";
    {
        Harness h;
        h.SetPlugins(&plugins);
        ASSERT_EQ(h.Run(std::string("Set database setting(34;3)\n") + calls + "Set database setting(34;0)"), 0);
        const std::string log = dlt_Read(LogFile("8ZDebugLog"));
        for (const char* expected : {
                 "(0)  plugInName: Probe cmd: PR_Echo(7;\"a\\tb\";2.5)\n",
                 "(0)  plugInName: Probe end_cmd: PR_Echo(7;\"a\\tb\";2.5). ",
                 "(0)  plugInName: Probe cmd: _PR_Event eventCode: 5\n",
                 "(0)  plugInName: Probe cmd: PR_None\n",
             })
            EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
        EXPECT_EQ(log.find("eventCode: 0"), std::string::npos) << log;
        // A plug-in that did not load gives its lines without their plug-in part.
        EXPECT_EQ(log.find("OFF_Cmd"), std::string::npos) << log;
        EXPECT_NE(log.find("(0) \n"), std::string::npos) << log;
        EXPECT_NE(log.find("(0) . "), std::string::npos) << log;
        // Each logged call's end closes its own line; the calls not logged
        // close none.
        size_t ends = 0;
        for (size_t at = log.find("Probe end_cmd: "); at != std::string::npos; at = log.find("Probe end_cmd: ", at + 1))
            ++ends;
        EXPECT_EQ(ends, 3u) << log;
    }
    {
        // The messages and callbacks the plug-in interface logs around its
        // own calls; a callback of no plug-in gives no line.
        std::error_code error;
        fs::remove_all(dlt_Folder(), error);
        Harness h;
        ASSERT_EQ(h.Run("Set database setting(34;1)"), 0);
        ASSERT_TRUE(VDebugLogger::GlobalLogPlugIn(&h.Context(), &plugins, 1, -3, nullptr));
        ASSERT_TRUE(VDebugLogger::GlobalLogExternCall(&h.Context(), &plugins, 1, 91));
        VDebugLogger::GlobalEndLog(&h.Context());
        ASSERT_TRUE(VDebugLogger::GlobalLogExternCall(&h.Context(), &plugins, 0, 92));
        VDebugLogger::GlobalEndLog(&h.Context());
        VDebugLogger::GlobalEndLog(&h.Context());
        ASSERT_EQ(h.Run("Set database setting(34;0)"), 0);
        const std::string log = dlt_Read(LogFile("8ZDebugLog"));
        for (const char* expected : {
                 "(0)  plugInName: Probe packMsg: PackMsgProcessInit\n",
                 "(1)  plugInName: Probe externCall: 91\n",
                 "(1)  plugInName: Probe end_externCall: 91. ",
                 "(0)  plugInName: Probe end_packMsg: PackMsgProcessInit. ",
             })
            EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
        EXPECT_EQ(log.find("externCall: 92"), std::string::npos) << log;
    }
    {
        std::error_code error;
        fs::remove_all(dlt_Folder(), error);
        Harness h;
        h.SetPlugins(&plugins);
        ASSERT_EQ(h.Run(std::string("Set database setting(34;17)\n") + calls + "Set database setting(34;0)"), 0);
        const std::string log = dlt_Read(LogFile("8ZDebugLog"));
        EXPECT_EQ(log.find("plugInName"), std::string::npos) << log;
        EXPECT_NE(log.find(" cmd: Set database setting"), std::string::npos) << log;
    }
}

// Parameters read by their declared types, as a plug-in receives them.
TEST_F(DebugLog, PluginParametersAreWrittenByTheirDeclaredTypes)
{
    Harness h;
    int16_t word = -3;
    int32_t longint = 70000;
    int64_t long8 = 5000000000;
    double real = 0.25;
    int32_t seconds = 3725;
    ovak::VString text("q\"\n");
    unsigned char shortString[] = {3, 'a', 'b', 'c'};
    champvar_template<256> array{};
    struct Case {
        int fType;
        bool fUnicode;
        void* fAddress;
        const char* fExpected;
    };
    const Case cases[] = {
        {1, true, &word, "-3"},      {2, true, &longint, "70000"},   {12, true, &long8, "5000000000"},
        {14, true, &real, "0.25"},   {4, true, &text, "\"q\"\\n\""}, {4, false, shortString, "\"abc\""},
        {10, true, &array, "array"}, {15, true, &array, "array"},    {19, true, &seconds, "01:02:05"},
        {99, true, &longint, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fType);
        class OneCommand : public dlt_Plugins {
        public:
            OneCommand(int inType, bool inUnicode) : fType(inType), fUnicode(inUnicode) {}
            int GetPluginCount() const override { return 1; }
            const ovak::V8ZPluginInfo* GetPlugin(int inIndex) const override { return inIndex == 0 ? &fInfo : nullptr; }
            int GetPluginCommandParamCount(int) const override { return 2; }
            int GetPluginCommandParamType(int, int inIndex) const override { return inIndex == 1 ? fType : 2; }
            int fType;
            bool fUnicode;
            ovak::V8ZPluginInfo fInfo{1, 0, 1, fUnicode, ovak::VString("One"), true};
        } plugins(c.fType, c.fUnicode);
        void* parameters[] = {c.fAddress, &longint};
        EXPECT_EQ(VDebugLogger::GetPluginParameterList(&h.Context(), &plugins, 1, 1, parameters),
                  std::string(c.fExpected) + ";70000");
    }
    // A command the plug-in does not hold: no parameters, and a delimited name.
    dlt_Plugins plugins;
    void* parameters[] = {&longint};
    EXPECT_EQ(VDebugLogger::GetPluginParameterList(&h.Context(), &plugins, 1, 4, parameters), "");
    EXPECT_EQ(VDebugLogger::GetPluginCommandName(&plugins, 1, 4), "\u2018"
                                                                  "1,4\u2018");
    EXPECT_EQ(VDebugLogger::GetPluginCommandName(&plugins, 2, 1), "OFF_Cmd");
    EXPECT_EQ(VDebugLogger::GetPluginCommandName(&plugins, 3, 1), "");
}

}   // namespace
