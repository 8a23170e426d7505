// The self-test launcher: the command's parameters, the framework's
// argument vector, a run per call, and the XML report of each run. The
// framework initialises once per process and keeps internals of that
// initialisation private, so a run after the first sets its filter through
// the framework's flags, and the report is written by a listener of ours in
// the framework's XML format, to the path of that run.
#include "selfcheck/VSelfTestLauncher.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "project/V8ZProductFolders.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VXMLEscape.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VLog.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/calling/VCommandParams.h"

#if OVAK_SELFTESTS
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#endif

namespace ovak {

namespace {

void LogSelfTests(int32_t inLevel, const std::string& inMessage)
{
    ILogger* logger = GetApplicationLogger();
    if (logger != nullptr && logger->ShouldLog(inLevel))
        logger->Log(VLogEntry(inLevel, FourCC("TEST"), VString(inMessage)));
}

// The UTF-8 bytes of a text cut to a buffer of that size, terminating zero
// included, never inside a character.
std::string CutToBuffer(const VString& inText, size_t inBufferSize)
{
    std::string bytes = inText.ToStdString();
    if (bytes.size() < inBufferSize)
        return bytes;
    size_t cut = inBufferSize - 1;
    while (cut > 0 && (uint8_t(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.resize(cut);
    return bytes;
}

// The folder that holds the application bundle: the executable lives in
// <bundle>/bin/, so two levels above its folder.
[[maybe_unused]] bool GetSelfTestBaseFolder(VString& outFolder)
{
    VFilePath folder;
    if (!GetToolboxFolderPath(FourCC("EXEC"), folder) || !folder.IsValid())
        return false;
    folder.ToFolder();
    for (int level = 0; level < 2; ++level) {
        VFilePath parent;
        if (!folder.GetParent(parent) || !parent.IsValid())
            return false;
        folder = parent;
    }
    outFolder = folder.GetPath();
    return true;
}

bool SelfTestsAllowed()
{
    // Every database runs here from a built application: its settings must
    // let methods run the product's own tests.
    if (gDatabase_application == nullptr)
        return true;
    const VPreferences* settings = gDatabase_application->GetDatabaseSettings();
    return settings != nullptr && settings->GetValue(SettingsDeployment::allow_self_tests);
}

void do_RunTests(runtime8zLink* inLink)
{
    VString reportPath;
    // An unreadable path counts as empty; its type error is already raised.
    if (!GetStringParam(inLink, 1, reportPath) || reportPath.IsEmpty()) {
        returnBool(inLink, false);
        return;
    }
    std::vector<std::string> filters;
    for (int32_t i = 2; i <= inLink->fParameterCount; ++i) {
        VString filter;
        if (!GetStringParam(inLink, i, filter) || filter.IsEmpty())
            continue;
        filters.push_back(SelfTestFilterBytes(filter));
    }
    if (!SelfTestsAllowed()) {
        LogSelfTests(kLOG_WARNING, "self-tests refused: the database's settings do not allow them");
        returnBool(inLink, false);
        return;
    }
    returnBool(inLink, Launch8ZTests_Google(reportPath, filters) == 0);
}

#if OVAK_SELFTESTS

// An attribute value, escaped as the framework's report writes it; the
// control characters XML 1.0 does not allow are left out.
std::string XMLEscaped(const std::string& inText)
{
    std::string allowed;
    allowed.reserve(inText.size());
    for (char c : inText)
        if (uint8_t(c) >= 0x20 || c == '\n' || c == '\r' || c == '\t')
            allowed += c;
    std::string out;
    AppendXMLEscaped(allowed, out, true);
    return out;
}

std::string CDATA(const std::string& inText)
{
    std::string out = "<![CDATA[";
    size_t from = 0;
    for (size_t at; (at = inText.find("]]>", from)) != std::string::npos; from = at + 3)
        out += inText.substr(from, at - from) + "]]>]]&gt;<![CDATA[";
    out += inText.substr(from);
    return out + "]]>";
}

std::string Seconds(testing::TimeInMillis inMillis)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", double(inMillis) / 1000.0);
    return buffer;
}

std::string Timestamp(testing::TimeInMillis inMillis)
{
    const time_t seconds = time_t(inMillis / 1000);
    struct tm parts {};
    if (gmtime_r(&seconds, &parts) == nullptr)
        return std::string();
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, int(inMillis % 1000));
    return buffer;
}

// Writes the framework's XML report of each run to the path of that run.
class SelfTestXMLReport : public testing::EmptyTestEventListener {
public:
    explicit SelfTestXMLReport(std::string inPath) : fPath(std::move(inPath)) {}

    void OnTestIterationEnd(const testing::UnitTest& inUnitTest, int) override
    {
        std::FILE* file = std::fopen(fPath.c_str(), "w");
        if (file == nullptr) {
            fFailed = true;
            return;
        }
        const std::string text = Report(inUnitTest);
        fFailed = std::fwrite(text.data(), 1, text.size(), file) != text.size();
        fFailed = std::fclose(file) != 0 || fFailed;
    }

    bool Failed() const { return fFailed; }

private:
    static std::string Report(const testing::UnitTest& inUnitTest)
    {
        std::string suites;
        int tests = 0, failures = 0, disabled = 0;   // a skipped case is counted per suite only
        for (int i = 0; i < inUnitTest.total_test_suite_count(); ++i) {
            const testing::TestSuite* suite = inUnitTest.GetTestSuite(i);
            std::string cases;
            int suiteTests = 0, suiteFailures = 0, suiteDisabled = 0, suiteSkipped = 0;
            for (int j = 0; j < suite->total_test_count(); ++j) {
                const testing::TestInfo* info = suite->GetTestInfo(j);
                if (!info->is_reportable())
                    continue;
                ++suiteTests;
                const testing::TestResult* result = info->result();
                const bool ran = info->should_run();
                if (!ran)
                    ++suiteDisabled;
                else if (result->Skipped())
                    ++suiteSkipped;
                cases += "    <testcase name=\"" + XMLEscaped(info->name()) + "\" status=\"" +
                         (ran ? "run" : "notrun") + "\" result=\"" +
                         (!ran                ? "suppressed"
                          : result->Skipped() ? "skipped"
                                              : "completed") +
                         "\" time=\"" + Seconds(result->elapsed_time()) + "\" timestamp=\"" +
                         Timestamp(result->start_timestamp()) + "\" classname=\"" + XMLEscaped(suite->name()) + "\"";
                std::string parts;
                for (int k = 0; k < result->total_part_count(); ++k) {
                    const testing::TestPartResult& part = result->GetTestPartResult(k);
                    if (!part.failed())
                        continue;
                    const std::string where = std::string(part.file_name() != nullptr ? part.file_name() : "unknown") +
                                              ":" + std::to_string(part.line_number());
                    const std::string message = where + "\n" + part.message();
                    parts += "      <failure message=\"" + XMLEscaped(message) + "\" type=\"\">" + CDATA(message) +
                             "</failure>\n";
                }
                if (!parts.empty())
                    ++suiteFailures;
                cases += parts.empty() ? " />\n" : ">\n" + parts + "    </testcase>\n";
            }
            if (suiteTests == 0)
                continue;
            tests += suiteTests;
            failures += suiteFailures;
            disabled += suiteDisabled;
            suites += "  <testsuite name=\"" + XMLEscaped(suite->name()) + "\" tests=\"" + std::to_string(suiteTests) +
                      "\" failures=\"" + std::to_string(suiteFailures) + "\" disabled=\"" +
                      std::to_string(suiteDisabled) + "\" skipped=\"" + std::to_string(suiteSkipped) +
                      "\" errors=\"0\" time=\"" + Seconds(suite->elapsed_time()) + "\" timestamp=\"" +
                      Timestamp(suite->start_timestamp()) + "\">\n" + cases + "  </testsuite>\n";
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites tests=\"" + std::to_string(tests) +
               "\" failures=\"" + std::to_string(failures) + "\" disabled=\"" + std::to_string(disabled) +
               "\" errors=\"0\" time=\"" + Seconds(inUnitTest.elapsed_time()) + "\" timestamp=\"" +
               Timestamp(inUnitTest.start_timestamp()) + "\" name=\"AllTests\">\n" + suites + "</testsuites>\n";
    }

    std::string fPath;
    bool fFailed = false;
};

#endif

}   // namespace

std::string SelfTestFilterBytes(const VString& inFilter) { return CutToBuffer(inFilter, kSelfTestFilterBufferSize); }

bool BuildSelfTestArguments(VString& ioReportPath, const std::vector<std::string>& inFilters,
                            const VString& inBaseFolder, std::vector<std::string>& outArguments)
{
    outArguments.clear();
    outArguments.emplace_back("8Z.app");
    std::string filter = "--gtest_filter=";
    for (size_t i = 0; i < inFilters.size(); ++i) {
        if (i > 0)
            filter += ':';
        filter += inFilters[i];
    }
    outArguments.push_back(filter);

    VString text = ioReportPath;
    if (text.GetLength() >= 4) {
        VString head;
        text.GetSubString(1, 4, head);
        head.ToLowerCase();
        if (head.EqualToUSASCIICString("xml:"))
            text.Remove(1, 4);
    }
    // A text with a slash is a POSIX path; the platform's own style is
    // POSIX too, so both read the same way here.
    VFilePath report(text, FPS_POSIX);
    VFilePath folder;
    if (!report.IsValid() || !report.GetFolder(folder) || folder.IsEmpty()) {
        if (inBaseFolder.IsEmpty())
            return false;
        report = VFilePath(inBaseFolder, FPS_POSIX);
        report.ToFolder().ToSubFile(text);
        if (!report.IsValid())
            return false;
    }
    VString posix;
    report.GetPosixPath(posix);
    ioReportPath = VString("xml:");
    ioReportPath.AppendString(posix);
    outArguments.push_back("--gtest_output=" + CutToBuffer(ioReportPath, kSelfTestOutputBufferSize));
    return true;
}

int Launch8ZTests_Google(VString& ioReportPath, std::vector<std::string>& inFilters)
{
#if OVAK_SELFTESTS
    VString base;
    (void)GetSelfTestBaseFolder(base);   // without it only a full report path can be placed
    std::vector<std::string> arguments;
    if (!BuildSelfTestArguments(ioReportPath, inFilters, base, arguments)) {
        LogSelfTests(kLOG_ERROR, "self-tests: the report file cannot be placed");
        return 1;
    }
    const std::string filter = arguments[1].substr(std::string("--gtest_filter=").size());
    const std::string path = arguments[2].substr(std::string("--gtest_output=xml:").size());

    static bool sInitialized = false;
    if (!sInitialized) {
        // The framework moves the arguments it takes and reads the entry
        // after the last: the vector ends with a null one it does not count.
        char* argv[4] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), nullptr};
        int argc = 3;
        testing::InitGoogleMock(&argc, argv);
        sInitialized = true;
        // The report of every run is ours, at the path of that run.
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_xml_generator());
    }
    GTEST_FLAG_SET(filter, filter);
    GTEST_FLAG_SET(output, "");

    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    auto* report = new SelfTestXMLReport(path);
    listeners.Append(report);
    const int result = RUN_ALL_TESTS();
    const bool reportFailed = report->Failed();
    delete listeners.Release(report);

    LogSelfTests(kLOG_INFO, "self-tests: " + std::to_string(testing::UnitTest::GetInstance()->test_to_run_count()) +
                                " tests selected by \"" + filter + "\"");
    if (reportFailed) {
        std::fprintf(stderr, "self-tests: unable to write the XML report \"%s\"\n", path.c_str());
        LogSelfTests(kLOG_ERROR, "self-tests: unable to write the XML report " + path);
        return 1;
    }
    return result == 0 ? 0 : 1;
#else
    LogSelfTests(kLOG_WARNING, "self-tests are not built into this application");
    return 1;
#endif
}

void selfcheck_Install()
{
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_RunTests, &do_RunTests},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}   // namespace ovak
