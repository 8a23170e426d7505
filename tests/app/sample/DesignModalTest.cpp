// The Design environment's built-in modal dialogs on the test program's
// private display: a quit that comes while one waits for the user (the
// interrupt and termination signals) cancels it and ends the application
// cleanly, and the Explorer's four-button confirmation of a put back,
// answered with real clicks, replaces or keeps each object as chosen.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/app/support/BinaryStructure.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;
using namespace designscreen;

namespace {

// The process that shows the window (the toolkit names it on the window).
pid_t ProcessOfWindow(const std::string& inWindow)
{
    const std::string pid = xvfb::Run({"xdotool", "getwindowpid", inWindow});
    return pid.empty() ? pid_t(-1) : pid_t(std::atoi(pid.c_str()));
}

// Whether the process has ended (it waits, a zombie, for the test to read
// its status).
bool ProcessHasEnded(pid_t inPid)
{
    std::ifstream stat("/proc/" + std::to_string(inPid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t close = line.rfind(')');
    return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

// Design > Form Wizard... of a binary database, the Explorer out of its
// way; the wizard's window, empty when it did not open.
std::string OpenTheFormWizard(const std::string& inShot)
{
    xvfb::Run({"xdotool", "windowmove", WindowMatching("^Explorer$"), "1050", "500"});
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    if (!ChooseInMenu("Design", "Wizard", inShot))
        return std::string();
    std::string wizard;
    (void)WaitUntil([&] { return !(wizard = WindowMatching("^Form Wizard$")).empty(); }, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    return wizard;
}

}   // namespace

// The form wizard, a modal dialog of the Design process, waits for the
// user: the termination signal (a service manager's stop) and the
// interrupt signal each cancel it and end the application promptly with
// status 0; the structure is closed cleanly (no journal left beside it)
// and the next run opens it into the Design environment again.
TEST(DesignModal, ASignalUnderTheFormWizardQuitsCleanly)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        apptest::TempDir temp;
        const fs::path root(temp.Path());
        fs::create_directories(root / "home");
        ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(root / "Bin.8ZB", root / "writer", {}, {}, {}));
        const std::string shot = (root / "shot.png").string();
        const std::vector<std::string> args = {"--structure", (root / "Bin.8ZB").string(), "--create-data"};
        const auto run = RunInDesign(
            root, args,
            [&]() -> std::string {
                const std::string wizard = OpenTheFormWizard(shot);
                if (wizard.empty())
                    return "the wizard's window did not open";
                const pid_t pid = ProcessOfWindow(wizard);
                if (pid <= 0)
                    return "no process named on the wizard's window";
                if (::kill(pid, signal) != 0)
                    return "the signal could not be sent";
                if (!WaitUntil([&] { return ProcessHasEnded(pid); }, 20))
                    return "the application did not end under the wizard";
                return std::string();
            },
            120000);
        EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
        EXPECT_EQ(run.fFailed, "") << shot << "\n" << run.fResult.fErr;
        EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
        EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
        for (const auto& entry : fs::directory_iterator(root))
            EXPECT_EQ(entry.path().string().find("-wal"), std::string::npos) << entry.path();
        const auto again = RunInDesign(root, args, [] {
            ChooseInFirstMenu("Up");   // File > Quit
            return std::string();
        });
        EXPECT_TRUE(again.fStarted) << again.fResult.fErr;
        EXPECT_EQ(again.fResult.fStatus, 0) << again.fResult.fErr;
    }
}
