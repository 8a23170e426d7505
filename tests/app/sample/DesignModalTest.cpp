// The Design environment's built-in modal dialogs on the test program's
// private display: a quit that comes while one waits for the user (the
// interrupt and termination signals) cancels it and ends the application
// cleanly, and the Explorer's four-button confirmation of a put back,
// answered with real clicks, replaces or keeps each object as chosen.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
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
                const std::string wizard = OpenFormWizard(shot);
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
            QuitFromMenu();   // File > Quit
            return std::string();
        });
        EXPECT_TRUE(again.fStarted) << again.fResult.fErr;
        EXPECT_EQ(again.fResult.fStatus, 0) << again.fResult.fErr;
    }
}

namespace {

// The trash page: Design > Explorer Pages > Trash, the submenu's last item.
bool ShowTrashPage(const std::string& inShot)
{
    if (!ChooseInMenu("Design", "Explorer Pages", inShot))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    xvfb::Run({"xdotool", "key", "--delay", "150", "Right", "Up", "Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    return true;
}

// The project's trash holds, for each group named, the group (in its
// trashed name) of the methods named, trashed; a method of each name
// stands outside the trash again, with other code.
void TrashGroupsOfTakenNames(const fs::path& inRoot,
                             const std::vector<std::pair<std::string, std::vector<std::string>>>& inGroups)
{
    const fs::path project = inRoot / "Shop/Project";
    std::string folders = "{", trash;
    for (const auto& [group, methods] : inGroups) {
        std::string members;
        for (const std::string& method : methods) {
            apptest::WriteFile((project / "Trash/Methods" / ("(" + method + ").8zm")).string(),
                               "// " + method + " from the trash\n");
            apptest::WriteFile((project / "Sources/Methods" / (method + ".8zm")).string(),
                               "// " + method + " made again\n");
            members += std::string(members.empty() ? "" : ", ") + "\"(" + method + ")\"";
        }
        folders += "\"(" + group + ")\": {\"methods\": [" + members + "]}, ";
        trash += std::string(trash.empty() ? "" : ", ") + "\"(" + group + ")\"";
    }
    folders += "\"trash\": {\"groups\": [" + trash + "]}}\n";
    apptest::WriteFile((project / "Sources/folders.json").string(), folders);
}

// Where the method's file is: "sources" (outside the trash) with the code
// put back from the trash, "made again" when the trashed one stays in the
// trash beside the other, "lost" otherwise.
std::string WhereIs(const fs::path& inRoot, const std::string& inMethod)
{
    const fs::path project = inRoot / "Shop/Project";
    const std::string code = apptest::ReadFile((project / "Sources/Methods" / (inMethod + ".8zm")).string());
    const bool trashed = fs::exists(project / "Trash/Methods" / ("(" + inMethod + ").8zm"));
    if (!trashed && code == "// " + inMethod + " from the trash\n")
        return "put back";
    if (trashed && code == "// " + inMethod + " made again\n")
        return "kept";
    return "lost: " + code;
}

}   // namespace

namespace {

const ovak::VRect kTrashRows{0, 60, 2000, 2000};
// Where the confirmation shows: in the middle of the screen.
const ovak::VRect kConfirmation{300, 250, 840, 400};

// A right click on the group's row of the trash page, then Put Back in the
// row's menu; why it failed, empty when it went. The page may still be
// laying its rows out again after an earlier put back (a slow machine shows
// it): a click that brings no menu is made again where the row is then.
std::string PutBackGroup(const std::string& inShot, const char* inGroup)
{
    const std::string explorer = WindowMatching("^Explorer$");
    for (int attempt = 0; attempt < 3; ++attempt) {
        ovak::VPoint row, item;
        if (!WaitUntil([&] { return FindOnScreen(explorer, inShot, inGroup, kTrashRows, row); }, 5))
            return std::string("the trash page does not list ") + inGroup;
        xvfb::Run(
            {"xdotool", "mousemove", "--sync", std::to_string(int(row.x)), std::to_string(int(row.y)), "click", "3"});
        const ovak::VRect menu{std::max(0.0, row.x - 20), std::max(0.0, row.y - 300), 400, 600};
        if (WaitUntil([&] { return FindOnScreen("root", inShot, "Put Back", menu, item, Drawing::kMenus); }, 6)) {
            ClickAt(item);
            return std::string();
        }
        xvfb::Run({"xdotool", "key", "Escape"});   // whatever menu came instead
    }
    return std::string("no Put Back item in the menu of ") + inGroup;
}

// The confirmation on the screen: where its first button, "No to all",
// is; false when it does not show within inSeconds.
bool ConfirmationShows(const std::string& inShot, ovak::VPoint& outNoToAll, int inSeconds)
{
    return WaitUntil(
        [&] { return FindOnScreen("root", inShot, "No to all", kConfirmation, outNoToAll, Drawing::kLabels); },
        inSeconds);
}

// Which of the names the confirmation asks about, empty when none.
std::string AskedAbout(const std::string& inShot, const std::vector<std::string>& inNames)
{
    ovak::VPoint where;
    for (const std::string& name : inNames)
        if (FindOnScreen("root", inShot, ("named \"" + name + "\"").c_str(), kConfirmation, where, Drawing::kLabels))
            return name;
    return std::string();
}

// A click on one of the confirmation's buttons, found on the row that
// starts with "No to all": "Yes to all", "No", "Yes" follow it, a button's
// width apart; false when the answer does not show there.
bool ClickAnswer(const std::string& inShot, const ovak::VPoint& inNoToAll, const std::string& inAnswer)
{
    const std::vector<std::string> row = {"No to all", "Yes to all", "No", "Yes"};
    const size_t index = size_t(std::find(row.begin(), row.end(), inAnswer) - row.begin());
    if (index == row.size())
        return false;
    // One button's place: its middle lies 100 pixels after the one before.
    const ovak::VRect place{inNoToAll.x + 100.0 * double(index) - 48, inNoToAll.y - 14, 96, 28};
    ovak::VPoint where;
    // A text centred on half a pixel matches less closely.
    if (!FindOnScreen("root", inShot, inAnswer.c_str(), place, where, Drawing::kLabels, ovak::kFontFaceNormal, 0.6))
        return false;
    ClickAt(where);
    return true;
}

}   // namespace

// Put Back of trashed groups whose methods' names were taken meanwhile asks
// for each method in the four-button confirmation, answered with clicks:
// "Yes" replaces the other method by the one from the trash, "No" keeps
// both (the trashed one in the trash), "Yes to all" replaces this one and
// the rest of the group without asking again, "No to all" keeps this one
// and the rest of its group without asking again.
TEST(DesignModal, TheConfirmationsFourButtonsReplaceOrKeepEachMethodPutBack)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const std::vector<std::string> batch = {"Apple", "Pear", "Plum", "Quince"}, other = {"Fig", "Lime"};
    TrashGroupsOfTakenNames(root, {{"Batch", batch}, {"Other", other}});
    // The answers in the order of the questions, and the names each went to.
    const std::vector<std::string> batchAnswers = {"Yes", "No", "Yes to all"}, otherAnswers = {"No to all"};
    std::vector<std::string> batchAsked, otherAsked;
    std::string reached;
    const auto answer = [&](const std::vector<std::string>& inNames, const std::vector<std::string>& inAnswers,
                            std::vector<std::string>& outAsked) -> std::string {
        for (const std::string& reply : inAnswers) {
            ovak::VPoint noToAll;
            if (!ConfirmationShows(shot, noToAll, 10))
                return "no confirmation for the question " + std::to_string(outAsked.size() + 1);
            std::vector<std::string> left;
            for (const std::string& name : inNames)
                if (std::find(outAsked.begin(), outAsked.end(), name) == outAsked.end())
                    left.push_back(name);
            const std::string name = AskedAbout(shot, left);
            if (name.empty())
                return "the confirmation names none of the methods left";
            outAsked.push_back(name);
            if (!ClickAnswer(shot, noToAll, reply))
                return "no \"" + reply + "\" button on the confirmation";
            reached = name + ": " + reply;
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
        ovak::VPoint noToAll;
        if (ConfirmationShows(shot, noToAll, 3))
            return "asked again after \"" + inAnswers.back() + "\"";
        return std::string();
    };
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            if (!ShowTrashPage(shot))
                return "no Explorer Pages item in the Design menu";
            if (std::string failed = PutBackGroup(shot, "(Batch)"); !failed.empty())
                return failed;
            if (std::string failed = answer(batch, batchAnswers, batchAsked); !failed.empty())
                return failed;
            if (std::string failed = PutBackGroup(shot, "(Other)"); !failed.empty())
                return failed;
            if (std::string failed = answer(other, otherAnswers, otherAsked); !failed.empty())
                return failed;
            QuitFromMenu();   // File > Quit
            return std::string();
        },
        300000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    ASSERT_EQ(batchAsked.size(), batchAnswers.size());
    // Yes, No, Yes to all; the one left is replaced without a question.
    EXPECT_EQ(WhereIs(root, batchAsked[0]), "put back") << batchAsked[0];
    EXPECT_EQ(WhereIs(root, batchAsked[1]), "kept") << batchAsked[1];
    EXPECT_EQ(WhereIs(root, batchAsked[2]), "put back") << batchAsked[2];
    for (const std::string& name : batch)
        if (std::find(batchAsked.begin(), batchAsked.end(), name) == batchAsked.end()) {
            EXPECT_EQ(WhereIs(root, name), "put back") << name;
        }
    // No to all keeps the whole group's methods.
    for (const std::string& name : other)
        EXPECT_EQ(WhereIs(root, name), "kept") << name;
}

// The termination signal while the confirmation waits cancels it: the
// application ends promptly with status 0 and both methods stay as they
// were, the one from the trash still in the trash.
TEST(DesignModal, ASignalUnderTheConfirmationQuitsAndKeepsBothMethods)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    TrashGroupsOfTakenNames(root, {{"Single", {"Kiwi", "Lemon"}}});
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        if (!ShowTrashPage(shot))
            return "no Explorer Pages item in the Design menu";
        if (std::string failed = PutBackGroup(shot, "(Single)"); !failed.empty())
            return failed;
        ovak::VPoint noToAll;
        if (!ConfirmationShows(shot, noToAll, 10))
            return "no confirmation";
        const pid_t pid = ProcessOfWindow(WindowMatching("^Explorer$"));
        if (pid <= 0)
            return "no process named on the Explorer's window";
        if (::kill(pid, SIGTERM) != 0)
            return "the signal could not be sent";
        if (!WaitUntil([&] { return ProcessHasEnded(pid); }, 20))
            return "the application did not end under the confirmation";
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    EXPECT_EQ(WhereIs(root, "Kiwi"), "kept");
    EXPECT_EQ(WhereIs(root, "Lemon"), "kept");
}
