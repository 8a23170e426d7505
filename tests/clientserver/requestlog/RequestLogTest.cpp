// The request log: the headers and lines of one session, messages with tabs
// and carriage returns, process information indexes across sessions, the
// pieces a log moves on to, the listing of a log's files, and the XML
// description read back by xmllint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clientserver/VRequestLogger.h"
#include "database/V8ZDatabase.h"
#include "platform/engine/DB8Z.h"
#include "tests/platform/network/support/NetTestSupport.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, not an error, so the callers check the line
// count with an ASSERT before indexing.
std::vector<std::string> Lines(const fs::path& inPath)
{
    std::ifstream in(inPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Empty columns in the middle are kept, but an empty one after a final tab is lost, because
// getline finds nothing more to read: "a\t\tb" gives three columns, "a\t" gives one, and an empty
// line gives none. The column counts expected below depend on this.
std::vector<std::string> Columns(const std::string& inLine)
{
    std::vector<std::string> columns;
    std::string column;
    std::istringstream in(inLine);
    while (std::getline(in, column, '\t'))
        columns.push_back(column);
    return columns;
}

}   // namespace

// The session is started with number 3, which returns in all three file names and in the second
// header line. Three calls are logged while it runs: one request by number and two messages, the
// first with cleaning and the second without.
TEST(RequestLog, OneSessionWritesItsHeadersLinesAndDescription)
{
    nettest::TempFolder root;
    const fs::path folder = root.fPath / "Logs";
    VRequestLogger logger(nullptr, VString(folder.c_str()));
    EXPECT_FALSE(logger.IsEnable());
    EXPECT_EQ(logger.Log(0, nullptr, 12, 1, 2, 3, 4, 5), -1);   // not started: nothing
    logger.SetDescriptionEnabled(true);
    logger.StartLog(3);
    ASSERT_TRUE(logger.IsEnable());
    const int64_t first = logger.Log(0, nullptr, 86, 120, 40, 900, 30, 7);
    // Four characters are packed with the first in the highest byte, so the value is written to
    // the log as 'srvr'. The component 0 of the other calls comes out as 'INFO'.
    const uint32_t comp = (uint32_t('s') << 24) | (uint32_t('r') << 16) | (uint32_t('v') << 8) | 'r';
    // The true argument asks for the tab and the carriage return to be replaced, since either
    // would break the column layout. The %s shows that the text is not taken as a format.
    const int64_t second = logger.Log(comp, nullptr, VString("a\tb\rc %s"), 9, true, VUUID());
    EXPECT_GT(second, first);
    (void)logger.Log(0, nullptr, VString("kept\ttab"), 1, false, VUUID());
    logger.StopLog();
    EXPECT_FALSE(logger.IsEnable());

    const std::vector<std::string> lines = Lines(folder / "8ZRequestsLog_3.txt");
    // Three header lines (session, opening, column names) and one line for each of the three calls
    // made after StartLog. The call made before it left no line.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].rfind("Log Session Identifer\t", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("\tHostname\t\""), std::string::npos);
    EXPECT_EQ(lines[1].rfind("3 nth log opened on ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "sequence_number\ttime\tsystemID\tcomponent\tprocess_info_index\trequest\tbytes_in\t"
                        "bytes_out\tserver_duration\twrite_duration\ttask_kind\trtt");
    const std::vector<std::string> request = Columns(lines[3]);
    ASSERT_EQ(request.size(), 12u) << lines[3];
    EXPECT_EQ(request[0], std::to_string(first));
    EXPECT_EQ(request[3], "'INFO'");
    // From the fifth column on: -1 because no context was given, then the five numbers in the
    // order they were passed, the task kind, and the last argument, 7, under rtt.
    EXPECT_EQ(std::vector<std::string>(request.begin() + 4, request.end()),
              (std::vector<std::string>{"-1", "86", "120", "40", "900", "30", "c", "7"}));
    const std::vector<std::string> message = Columns(lines[4]);
    // A message line is shorter than a request line: the text stands in the sixth column and its
    // number in the seventh. The default VUUID adds no column.
    ASSERT_EQ(message.size(), 7u) << lines[4];
    EXPECT_EQ(message[3], "'srvr'");
    EXPECT_EQ(message[5], "a b c %s");   // blanks for the breaks, the text as given
    EXPECT_EQ(message[6], "9");
    // The tab left in "kept\ttab" splits the text in two, which makes eight columns out of seven.
    EXPECT_EQ(Columns(lines[5]).size(), 8u);   // without cleaning the tab stays

    const std::vector<std::string> infos = Lines(folder / "8ZRequestsLog_ProcessInfo_3.txt");
    ASSERT_EQ(infos.size(), 2u);   // the headers only: no context was logged
    EXPECT_EQ(Columns(infos[1]).size(), 15u);

    const fs::path description = folder / "8ZRequestsLog_3.xml";
    ASSERT_TRUE(fs::exists(description));
    // The quotes keep the path one shell argument. xmllint returns a non-zero status for XML that
    // is not well-formed, and the check also fails where the tool is not installed.
    const std::string check = "xmllint --noout '" + description.string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
    std::ifstream in(description);
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<RequestLog"), std::string::npos);
    EXPECT_NE(xml.find("8ZRequestsLog_3.txt"), std::string::npos);
    EXPECT_NE(xml.find("8ZRequestsLog_ProcessInfo_3.txt"), std::string::npos);
}

// Only the first context gets a name, a user and a task number, so its description line can be
// told by its values. It is logged twice in session 1 and once more in session 2, by the same
// logger.
TEST(RequestLog, ContextsAreDescribedOnceAndIndexesGoOnAcrossSessions)
{
    nettest::TempFolder root;
    VError error = VE_OK;
    VRefPtr<CDB8ZBase> base =
        AdoptRef(CDB8ZManager::Get()->CreateBase(VString((root.fPath / "s.8zdb").c_str()), nullptr, error));
    ASSERT_TRUE(base) << error;
    VRefPtr<CDB8ZBaseContext> one = AdoptRef(base->NewContext());
    VRefPtr<CDB8ZBaseContext> two = AdoptRef(base->NewContext());
    ASSERT_TRUE(one && two);
    (void)one->GetExtraData().SetString(StPackedDictionaryKey("task_name"), VString("Sales"));
    (void)one->GetExtraData().SetString(StPackedDictionaryKey("user_name"), VString("Bob"));
    (void)one->GetExtraData().SetLong(StPackedDictionaryKey("task_id"), 12);

    const fs::path folder = root.fPath / "Logs";
    VRequestLogger logger(nullptr, VString(folder.c_str()));
    logger.StartLog(1);
    (void)logger.Log(0, one.Get(), 20, 0, 0, 0, 0, 0);
    (void)logger.Log(0, two.Get(), 20, 0, 0, 0, 0, 0);
    (void)logger.Log(0, one.Get(), "again", 0, VUUID());
    logger.StopLog();
    logger.StartLog(2);
    (void)logger.Log(0, one.Get(), 21, 0, 0, 0, 0, 0);
    logger.StopLog();

    // Collects the process information index of each logged line. The size test comes first so
    // that columns 3 and 4 exist; header lines drop out because their fourth column, if any, does
    // not begin with a quote.
    auto indexes = [&](int inNumber) {
        std::vector<std::string> found;
        for (const std::string& line : Lines(folder / ("8ZRequestsLog_" + std::to_string(inNumber) + ".txt")))
            if (Columns(line).size() >= 5 && line.rfind("sequence_number", 0) != 0 && Columns(line)[3][0] == '\'')
                found.push_back(Columns(line)[4]);
        return found;
    };
    // The second context takes index 2, and the first one's later message reuses 1 without a new
    // description.
    EXPECT_EQ(indexes(1), (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(indexes(2), (std::vector<std::string>{"3"}));   // described again, with the next index

    const std::vector<std::string> infos = Lines(folder / "8ZRequestsLog_ProcessInfo_1.txt");
    ASSERT_EQ(infos.size(), 4u);   // two headers, one line per context
    const std::vector<std::string> first = Columns(infos[2]);
    // Column 12 is the last one read here, so thirteen are enough. Texts are written in double
    // quotes, the task number without them.
    ASSERT_GE(first.size(), 13u) << infos[2];
    EXPECT_EQ(first[2], "1");
    EXPECT_EQ(first[6], "12");
    EXPECT_EQ(first[7], "\"Sales\"");
    EXPECT_EQ(first[12], "\"Bob\"");
}

TEST(RequestLog, FullPiecesMoveOnAndTheFilesOfALogAreListed)
{
    nettest::TempFolder root;
    const fs::path folder = root.fPath / "Logs";
    VRequestLogger logger(nullptr, VString(folder.c_str()));
    // Small enough that the headers and twenty request lines cannot fit in one piece.
    logger.SetLogMaxSize(600);
    logger.StartLog(1);
    for (int i = 0; i < 20; ++i)
        (void)logger.Log(0, nullptr, i, 0, 0, 0, 0, 0);
    logger.StopLog();
    EXPECT_TRUE(logger.HasLogsFiles(1));
    std::vector<VRemoteFileInfo> files;
    logger.GetLogsFileInfos(files, 1);
    ASSERT_GE(files.size(), 3u);   // the process information and two pieces or more
    EXPECT_EQ(files[0].fName.ToStdString(), "8ZRequestsLog_ProcessInfo_1.txt");
    EXPECT_EQ(files[1].fName.ToStdString(), "8ZRequestsLog_1.txt");
    // The second piece takes the next number in the same series that StartLog began, so session 1
    // goes on in file 2.
    EXPECT_EQ(files[2].fName.ToStdString(), "8ZRequestsLog_2.txt");
    EXPECT_GT(files[1].fDataForkSize, 0);   // described as a listing of the server describes files
    // Every piece starts with its headers again.
    EXPECT_EQ(Lines(folder / "8ZRequestsLog_2.txt")[0].rfind("Log Session Identifer", 0), 0u);

    // A process information file without its requests file lists nothing.
    std::ofstream(folder / "8ZRequestsLog_ProcessInfo_9.txt") << "x\n";
    // The vector still holds the entries of the listing above, so finding it empty also shows that
    // the call clears it.
    logger.GetLogsFileInfos(files, 9);
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(logger.HasLogsFiles(9));
    VString name;
    VRequestLogger::BuildLogFileName(eRequestsLog_ProcessInfo, 4, name);
    EXPECT_EQ(name.ToStdString(), "8ZRequestsLog_ProcessInfo_4.txt");
    // A kind outside the known ones empties the name, which still held the result of the call
    // before.
    VRequestLogger::BuildLogFileName(ERequestsLogKind(7), 4, name);
    EXPECT_TRUE(name.IsEmpty());
}

namespace {

// Reports ten tables, two more than one byte of states can describe, so the logger has to go past
// the end of its buffer's bits.
class TenTables : public V8ZDatabase {
public:
    short GetLastTableNo() const override { return 10; }
};

}   // namespace

TEST(RequestLog, ReadOnlyStatesOfTablesByBitWithUnknownTablesBeyondTheBuffer)
{
    nettest::TempFolder root;
    VError error = VE_OK;
    VRefPtr<CDB8ZBase> base =
        AdoptRef(CDB8ZManager::Get()->CreateBase(VString((root.fPath / "s.8zdb").c_str()), nullptr, error));
    ASSERT_TRUE(base);
    VRefPtr<CDB8ZBaseContext> context = AdoptRef(base->NewContext());
    auto tables = AdoptRef(new TenTables());
    const fs::path folder = root.fPath / "Logs";
    VRequestLogger logger(tables.Get(), VString(folder.c_str()));
    logger.StartLog(1);
    // Tables 1 and 3 read-only, 2 and 4-8 writable; 9 and 10 beyond the byte.
    logger.LogTablesReadOnlyStates({0x05}, context.Get());
    logger.LogTablesReadOnlyStates({}, context.Get());   // nothing to say
    logger.LogTablesReadOnlyStates({0x05}, nullptr);     // no context: nothing
    logger.StopLog();
    std::vector<std::string> states;
    for (const std::string& line : Lines(folder / "8ZRequestsLog_1.txt"))
        if (line.find("ROS-") != std::string::npos)
            states.push_back(Columns(line)[5]);
    // Bit 0 stands for table 1: 0x05 has bits 0 and 2 set, giving r for tables 1 and 3 and w for
    // the rest up to 8, then a question mark each for 9 and 10. The single entry also proves that
    // the other two calls wrote no line.
    EXPECT_EQ(states, std::vector<std::string>{"ROS-rwrwwwww??"});
}
