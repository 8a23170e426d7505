// The updater tool's utilities: versions read from property lists and
// compared, installing by copy (the previous installation moved aside under
// the next free "_old" name, then to the trash, logs kept when asked), the
// launchers' argument vectors, and the output protocol read from a fake
// updater script that prints "preparing,50" and "waitquit,0".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/detail/VUpdaterToolUtils.h"
#include "platform/core/VFile.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/ipc/VProcessLauncher.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

using Version = VUpdaterToolUtils::VersionNumber;

// Existing content is replaced, which lets a test call MakeUpdater twice on one folder to swap its
// version and script.
void WriteText(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// The trailing slash marks the path as a folder; the file paths in these tests are built without
// it.
VFilePath Folder(const fs::path& inPath) { return VFilePath(VString((inPath.string() + "/").c_str())); }

// An updater application folder: its property list and its launch script.
void MakeUpdater(const fs::path& inApp, const std::string& inPlistKeys, const std::string& inScript)
{
    WriteText(inApp / "Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + inPlistKeys +
                  "</dict></plist>\n");
    // The script is left without execute permission, so the 0755 found after an installation must
    // come from Install.
    WriteText(inApp / "Contents/MacOS/Updater", inScript);
    ::chmod((inApp / "Contents/MacOS/Updater").c_str(), 0644);
}

// A fragment for the dict that MakeUpdater writes, so further keys can be appended to it.
std::string ShortVersion(const std::string& inText)
{
    return "<key>CFBundleShortVersionString</key><string>" + inText + "</string>";
}

// Gives each test a fresh temporary root that holds both HOME and XDG_DATA_HOME, so installations
// and the trash land inside it and go away with it.
class UpdaterTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovak-updater-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs the writable buffer, and pattern holds
        // the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        ::setenv("HOME", (fRoot / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot / "home/.local/share").c_str(), 1);
        fs::create_directories(fRoot / "home/.local/share");
        // A fixed process id, so the launcher test can expect "--pid", "4242" exactly.
        VUpdaterToolUtils::SetProcessInfoForTesting(4242, 1);
    }
    void TearDown() override
    {
        // The values are set through a static call and would otherwise outlast this test.
        VUpdaterToolUtils::SetProcessInfoForTesting(-1, -1);
        // With an error_code remove_all does not throw, so a failed cleanup does not fail the
        // test.
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    // The application path ends in a slash, so the first parent_path only drops that slash and the
    // second drops "Updater.app": ".../Updater/Updater.app/" gives ".../Updater".
    fs::path InstallFolder()
    {
        VFilePath app;
        VUpdaterToolUtils::GetInstalledUpdaterApplicationPath(app);
        return fs::path(app.GetPath().ToStdString()).parent_path().parent_path();
    }
    fs::path fRoot;
};

}   // namespace

TEST_F(UpdaterTool, VersionsAreReadFromThePropertyListAndCompared)
{
    // One property list and what GetVersion makes of it; fExpected counts only when fFound is
    // true.
    struct Case {
        std::string fKeys;
        bool fFound;
        Version fExpected;
    };
    // The build number in brackets is ignored, a missing minor number reads as 0, and an internal
    // revision wins over the short version, leaving major and minor at -1.
    const std::vector<Case> cases = {
        {ShortVersion("18.4 (123)"), true, Version(18, 4, -1, 0)},
        {ShortVersion("19"), true, Version(19, 0, -1, 0)},
        {ShortVersion("18.4") + "<key>UpdaterInternalRevision</key><string>271828</string>", true,
         Version(-1, -1, 271828, 1)},
        {"<key>CFBundleName</key><string>Updater</string>", false, Version()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fKeys);
        // The position in the vector names the folder, so c must stay a reference: the address of
        // a copy would give no index.
        const fs::path app = fRoot / "v" / std::to_string(&c - cases.data()) / "Updater.app";
        MakeUpdater(app, c.fKeys, "#!/bin/sh\n");
        // The sevens show that a failed read leaves the caller's version untouched.
        Version version(7, 7, 7, 7);
        EXPECT_EQ(VUpdaterToolUtils::GetVersion(Folder(app), version), c.fFound);
        const Version expected = c.fFound ? c.fExpected : Version(7, 7, 7, 7);
        EXPECT_EQ(version.fMajor, expected.fMajor);
        EXPECT_EQ(version.fMinor, expected.fMinor);
        EXPECT_EQ(version.fRevision, expected.fRevision);
        EXPECT_EQ(version.fKind, expected.fKind);
    }
    Version missing;
    EXPECT_FALSE(VUpdaterToolUtils::GetVersion(Folder(fRoot / "none.app"), missing));

    // Parts compare as numbers, so 18.5 comes before 18.10, which a text comparison would reverse.
    // A version of kind 1 ranks above one of kind 0 whatever its numbers: 99.9 is below revision
    // 1.
    EXPECT_FALSE(Version(19, 0, -1, 0) < Version(18, 5, -1, 0));
    EXPECT_TRUE(Version(18, 5, -1, 0) < Version(18, 10, -1, 0));
    EXPECT_TRUE(Version(99, 9, -1, 0) < Version(-1, -1, 1, 1));
    EXPECT_TRUE(Version(-1, -1, 5, 1) < Version(-1, -1, 6, 1));
    EXPECT_TRUE(Version(18, 5, -1, 0) <= Version(18, 5, -1, 0));
    EXPECT_FALSE(Version(18, 6, -1, 0) <= Version(18, 5, -1, 0));
}

TEST_F(UpdaterTool, InstallingMovesThePreviousOneToTheNextFreeOldNameAndThenToTheTrash)
{
    const fs::path source = fRoot / "bundle/Updater.app";
    MakeUpdater(source, ShortVersion("19.1"), "#!/bin/sh\necho new\n");
    // Nothing is installed yet in the fresh home, so the check must fail before the first Install
    // and pass after it.
    EXPECT_FALSE(VUpdaterToolUtils::IsUpdaterInstallValid());
    VFilePath installed;
    ASSERT_TRUE(VUpdaterToolUtils::Install(Folder(source), false, &installed));
    const fs::path folder = InstallFolder();
    EXPECT_EQ(folder, fRoot / "home/.local/share/8Z/8Z/Updater");
    EXPECT_TRUE(VUpdaterToolUtils::IsUpdaterInstallValid());
    struct stat info {};
    ASSERT_EQ(::stat((folder / "Updater.app/Contents/MacOS/Updater").c_str(), &info), 0);
    // The source script had 0644; Install makes the copy executable.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_TRUE(fs::is_directory(folder / "Logs"));

    // A log of the first installation, and a folder already named "_old".
    WriteText(folder / "Logs/first.log", "first run");
    // With "Updater_old" taken, the next installation has to move the previous one to
    // "Updater_old001", and the existing folder must stay as it was.
    fs::create_directories(folder.parent_path() / "Updater_old");
    ASSERT_TRUE(VUpdaterToolUtils::Install(Folder(source), true, nullptr));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "Updater_old001")) << "moved to the trash once in place";
    EXPECT_TRUE(fs::exists(folder.parent_path() / "Updater_old"));
    // The trash holds the folder under files and a matching .trashinfo entry under info, as the
    // desktop trash layout asks.
    EXPECT_TRUE(fs::exists(fRoot / "home/.local/share/Trash/files/Updater_old001/Logs/first.log"));
    EXPECT_TRUE(fs::exists(fRoot / "home/.local/share/Trash/info/Updater_old001.trashinfo"));
    EXPECT_TRUE(fs::exists(folder / "Logs/first.log")) << "logs kept when asked";

    // Without keeping the logs they stay behind in the trash.
    ASSERT_TRUE(VUpdaterToolUtils::Install(Folder(source), false, nullptr));
    // The previous folder took its logs along when it was moved aside, and nothing copied them
    // back.
    EXPECT_FALSE(fs::exists(folder / "Logs/first.log"));
    // A source that cannot be copied fails and leaves the moved-aside folder.
    EXPECT_FALSE(VUpdaterToolUtils::Install(Folder(fRoot / "missing.app"), false, nullptr));
    // The previous installation is moved aside before the copy starts, so a failed copy leaves it
    // there. The name "Updater_old001" was free again because the earlier ones had gone to the
    // trash.
    EXPECT_TRUE(fs::exists(folder.parent_path() / "Updater_old001"));
}

TEST_F(UpdaterTool, LaunchersGiveTheirArgumentsAsVectors)
{
    const fs::path folder = InstallFolder();
    VFile params(VFilePath(VString((fRoot / "restart params.json").c_str())));
    // The spaces and the semicolon in these paths would split or end a command in a shell; in an
    // argument vector each path stays one element.
    std::unique_ptr<VProcessLauncher> app(VUpdaterToolUtils::CreateLauncherForApplicationUpdate(
        Folder(fRoot / "My App"), Folder(fRoot / "update; rm -rf x"), true, VString(), &params));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->GetExecutable(), (folder / "Updater.app/Contents/MacOS/Updater").string());
    // The whole vector is compared, so order counts: options first, then the application and the
    // update, both without the trailing slash that Folder added. Nothing is installed in this
    // test, as building a launcher needs only the paths.
    EXPECT_EQ(app->GetArguments(),
              (std::vector<std::string>{"--pid", "4242", "--log-dir", (folder / "Logs").string(), "--silent",
                                        "--restart-params", (fRoot / "restart params.json").string(),
                                        (fRoot / "My App").string(), (fRoot / "update; rm -rf x").string()}));
    std::unique_ptr<VProcessLauncher> client(VUpdaterToolUtils::CreateLauncherForClientUpdate(
        Folder(fRoot / "Client"), Folder(fRoot / "New Client"), VFilePath(VString((fRoot / "info.json").c_str()))));
    ASSERT_TRUE(client);
    // The client's vector differs in its caller log and client info, and "--restart-headless"
    // follows the two paths.
    EXPECT_EQ(
        client->GetArguments(),
        (std::vector<std::string>{"--pid", "4242", "--caller-log", "dummy", "--log-dir", (folder / "Logs").string(),
                                  "--silent", "--client-info", (fRoot / "info.json").string(),
                                  (fRoot / "Client").string(), (fRoot / "New Client").string(), "--restart-headless"}));
}

TEST(UpdaterProtocol, LinesAreStateCommaNumberAndTheLastCompleteOneCounts)
{
    std::string state;
    int64_t number = -1;
    EXPECT_TRUE(VUpdateToolProtocolHelper::ParseOneState("preparing,42", state, number));
    EXPECT_EQ(state, "preparing");
    EXPECT_EQ(number, 42);
    // The number is 42 when the loop starts, so the first bad line proves that a failure resets it
    // to 0.
    for (const char* bad : {"preparing", "preparing,", ""}) {
        EXPECT_FALSE(VUpdateToolProtocolHelper::ParseOneState(bad, state, number)) << bad;
        EXPECT_EQ(number, 0);
    }
    // A carriage return ends a line just as a newline does, so the second state counts and the
    // number is 2, not 10.
    EXPECT_TRUE(VUpdateToolProtocolHelper::ParseLastState("preparing,10\rpreparing,2\n", state, number));
    EXPECT_EQ(state, "preparing");
    EXPECT_EQ(number, 2);
    // The unfinished "waitq" makes the result false, yet state and number are still filled from
    // the last complete line.
    EXPECT_FALSE(VUpdateToolProtocolHelper::ParseLastState("preparing,10\nwaitq", state, number));
    EXPECT_EQ(state, "preparing");
    EXPECT_EQ(number, 10);
    EXPECT_TRUE(VUpdateToolProtocolHelper::ParseLastState("preparing,10\nwaitquit,0\n", state, number));
    EXPECT_EQ(state, "waitquit");
    EXPECT_FALSE(VUpdateToolProtocolHelper::ParseLastState("", state, number));
}

namespace {

// Notes through the protected hook that the wait began a progress session, for the test to read
// afterwards.
class RecordingProgress : public VProgressIndicator {
public:
    std::vector<int64_t> fValues;

protected:
    void DoBeginSession(int) override { fBegun = true; }

public:
    bool fBegun = false;
};

}   // namespace

TEST_F(UpdaterTool, AFakeUpdaterIsReadyOnceItSaysWaitquitAndASilentOneThatEndsIsNot)
{
    const fs::path source = fRoot / "bundle/Updater.app";
    // The last line comes in two pieces, as a pipe may deliver it.
    MakeUpdater(source, ShortVersion("19.1"),
                "#!/bin/sh\nprintf 'preparing,50\\n'\nsleep 0.2\nprintf 'wait'\nsleep 0.2\nprintf 'quit,0\\n'\n"
                "sleep 5\n");
    ASSERT_TRUE(VUpdaterToolUtils::Install(Folder(source), false, nullptr));
    // The client and update folders need not exist, since the fake script ignores its arguments.
    std::unique_ptr<VProcessLauncher> launcher(VUpdaterToolUtils::CreateLauncherForClientUpdate(
        Folder(fRoot / "Client"), Folder(fRoot / "New"), VFilePath(VString((fRoot / "info.json").c_str()))));
    ASSERT_TRUE(launcher->Start());
    RecordingProgress progress;
    // The script still sleeps after its last line, so readiness must come from "waitquit" put
    // together from its two pieces, not from the tool ending.
    EXPECT_TRUE(VUpdateToolProtocolHelper::WaitUntilReadyForClientSwitch(launcher.get(), &progress, 20));
    EXPECT_TRUE(progress.fBegun);
    // Ends the script, which is still in its final sleep.
    launcher->Shutdown(500);

    // Output without a comma never makes it ready; the wait ends with the tool.
    MakeUpdater(source, ShortVersion("19.2"), "#!/bin/sh\necho working\necho waitquit\n");
    // The launcher runs the installed copy, so the changed script takes effect only after another
    // Install.
    ASSERT_TRUE(VUpdaterToolUtils::Install(Folder(source), false, nullptr));
    std::unique_ptr<VProcessLauncher> silent(VUpdaterToolUtils::CreateLauncherForClientUpdate(
        Folder(fRoot / "Client"), Folder(fRoot / "New"), VFilePath(VString((fRoot / "info.json").c_str()))));
    ASSERT_TRUE(silent->Start());
    // "waitquit" alone is no state line without its comma and number. The call also has to work
    // without a progress indicator.
    EXPECT_FALSE(VUpdateToolProtocolHelper::WaitUntilReadyForClientSwitch(silent.get(), nullptr, 20));
}
