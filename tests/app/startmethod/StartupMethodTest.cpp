// The start-up method of a project run in-process: the language set up from
// a bundle's resources, the method files read from a project folder, project
// methods called from "onStartup", errors reported without a crash, and the
// destinations of the log event command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "app/V8ZAppFolders.h"
#include "app/startup/V8ZStartupMethod.h"
#include "platform/core/VError.h"
#include "platform/core/VLog.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

class StartupMethod : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A bundle whose resources are the application's own.
        sBundle = fs::temp_directory_path() / ("startmethod_" + std::to_string(::getpid()));
        fs::create_directories(sBundle / "bin");
        fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", sBundle / "Resources");
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath(VString((sBundle / "bin" / "Sample").c_str())));
    }
    static void TearDownTestSuite()
    {
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
        std::error_code ec;
        fs::remove_all(sBundle, ec);
    }
    void SetUp() override
    {
        fProject = sBundle / ("Project_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(fProject);
        Write(fProject / "Sample.8ZProject", "{}");
        VErrorContext::Current().Clear();
    }
    void TearDown() override { VErrorContext::Current().Clear(); }

    EStartupMethodRun RunProject()
    {
        VStartupMethodSources sources;
        VFile structure(VFilePath(VString((fProject / "Sample.8ZProject").c_str())));
        EXPECT_TRUE(ReadStartupMethodSources(structure, sources));
        return RunStartupMethod(sources);
    }

    static fs::path sBundle;
    fs::path fProject;
};

fs::path StartupMethod::sBundle;

TEST_F(StartupMethod, RunsOnStartupCallingAProjectMethod)
{
    Write(fProject / "Sources/DatabaseMethods/onStartup.8zm", "// greets\nSayHello\nSayHello\n");
    Write(fProject / "Sources/Methods/SayHello.8zm",
          "//%attributes = {}\nLOG EVENT(6; \"hi 100%\"+Character of code(10))\n");
    ASSERT_TRUE(SetUpApplicationLanguage());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunProject(), kStartupRun_Done);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "hi 100%\nhi 100%\n");
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

TEST_F(StartupMethod, WithoutOnStartupNothingRuns)
{
    Write(fProject / "Sources/Methods/SayHello.8zm", "LOG EVENT(6; \"never\")\n");
    // Another database method is not the start-up method.
    Write(fProject / "Sources/DatabaseMethods/onExit.8zm", "LOG EVENT(6; \"never\")\n");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunProject(), kStartupRun_NoMethod);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(StartupMethod, AnErrorStopsTheMethodAndIsReported)
{
    // A loop over a text is an error once its line runs.
    Write(fProject / "Sources/DatabaseMethods/onStartup.8zm",
          "LOG EVENT(6; \"before\")\r\nvT:=\"\"\r\nFor each (vT;vC)\r\nEnd for each\r\nLOG EVENT(6; \"after\")\r\n");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunProject(), kStartupRun_Failed);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("before"), 0u) << out;
    EXPECT_EQ(out.find("after"), std::string::npos) << out;
    // The error display took the errors off the stack.
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

TEST_F(StartupMethod, LogEventDestinations)
{
    ASSERT_TRUE(SetUpApplicationLanguage());
    VRefPtr<VLogger> logger = AdoptRef(new VLogger());
    VRefPtr<VCaptureLogOutput> capture = AdoptRef(new VCaptureLogOutput());
    logger->AddOutput(capture.Get());
    static VLogger* sLogger = nullptr;
    sLogger = logger.Get();
    SetApplicationLoggerGetter([]() -> ILogger* { return sLogger; });

    Write(fProject / "Sources/DatabaseMethods/onStartup.8zm",
          "LOG EVENT(\"to nowhere\")\n"            // destination 0: nothing
          "LOG EVENT(6; \"out\")\n"                // no line end added
          "LOG EVENT(6; \"err\"; 2)\n"             // importance 2: standard error
          "LOG EVENT(5; \"app warning\"; 1)\n"     // the application log
          "LOG EVENT(4; \"diagnostic\")\n"         // then the application log too
          "LOG EVENT(77; \"unknown\")\n");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProject(), kStartupRun_Done);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "err");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "out");

    std::vector<VLogEntry> entries = capture->GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].fMessage.ToStdString(), "app warning");
    EXPECT_EQ(entries[0].fLevel, 5);
    EXPECT_EQ(entries[0].fSource, FourCC("APPL"));
    EXPECT_EQ(entries[1].fMessage.ToStdString(), "diagnostic");
    EXPECT_EQ(entries[1].fLevel, 4);
    SetApplicationLoggerGetter(nullptr);
}

}  // namespace
