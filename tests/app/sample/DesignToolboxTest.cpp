// The toolbox of the Design environment on a private display: the
// development application opens a copy of the sample's project into the
// Design environment, Design > Toolbox > Open Toolbox (clicks on the bar's
// title and on the item, then keys) opens the toolbox, its pages are
// edited with clicks and typed keys, and a later run of the application
// reads back what the first one saved.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/support/BinaryStructure.h"

namespace {

namespace fs = std::filesystem;
using namespace designscreen;

void Pause(int inMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(inMilliseconds)); }

std::string ReadFile(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A run of the development application driven step by step: each step
// looks at the display and answers whether it is done (the next step then
// runs at the next look); a step that finds the display wrong sets the
// failure, which ends the drive.
class ToolboxRun {
public:
    using Step = std::function<bool()>;
    explicit ToolboxRun(const fs::path& inRoot) : fRoot(inRoot), fShot((inRoot / "shot.png").string()) {}

    void Add(const char* inName, Step inStep) { fSteps.push_back({inName, std::move(inStep)}); }

    apptest::RunResult Run(const std::string& inProject) { return RunWith({"--project", inProject, "--create-data"}); }
    apptest::RunResult RunWith(const std::vector<std::string>& inArguments)
    {
        fNext = 0;
        auto nextLook = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        auto stepStarted = std::chrono::steady_clock::now();
        const auto drive = [&] {
            if (fNext >= fSteps.size() || !fFailed.empty() || std::chrono::steady_clock::now() < nextLook)
                return false;
            nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            if (std::chrono::steady_clock::now() > stepStarted + std::chrono::seconds(40)) {
                fFailed = std::string("timed out at the step: ") + fSteps[fNext].first;
                return true;
            }
            if (fSteps[fNext].second()) {
                ++fNext;
                stepStarted = std::chrono::steady_clock::now();
            }
            return !fFailed.empty() || (fInterruptAtEnd && fNext == fSteps.size());
        };
        return apptest::Run(OVAK_8Z_EXE, inArguments, (fRoot / "home").string(), 150000, -1, drive);
    }
    bool Finished() const { return fNext == fSteps.size(); }
    const std::string& Failure() const { return fFailed; }
    void Fail(const std::string& inWhy) { fFailed = inWhy; }
    const std::string& Shot() const { return fShot; }

    // The toolbox window once it shows the page whose title ends so, raised
    // over the Explorer and given the keyboard (no window manager runs on
    // the private display to do either on a click).
    std::string Toolbox(const char* inPage) const
    {
        const std::string window = WindowMatching((std::string("Toolbox - ") + inPage + "$").c_str());
        if (!window.empty()) {
            xvfb::Run({"xdotool", "windowraise", window});
            xvfb::Run({"xdotool", "windowfocus", "--sync", window});
        }
        return window;
    }
    // Whether a text shows in the window (the whole of it).
    bool Shows(const std::string& inWindow, const char* inText, ovak::VPoint* outWhere = nullptr)
    {
        ovak::VPoint where;
        // A row of a list, or else a label or a button.
        const ovak::VRect all{0, 0, 4000, 4000};
        const bool found = FindOnScreen(inWindow, fShot, inText, all, where) ||
                           FindOnScreen(inWindow, fShot, inText, all, where, Drawing::kLabels);
        // In the window's own pixels: the clicks go to the window itself.
        const ovak::VPoint origin = WindowOrigin(inWindow);
        if (found && outWhere != nullptr)
            *outWhere = ovak::VPoint{where.x - origin.x, where.y - origin.y};
        return found;
    }
    // Clicks a text of the window; false when it does not show.
    bool Click(const std::string& inWindow, const char* inText, double inDown = 0)
    {
        ovak::VPoint where;
        if (!Shows(inWindow, inText, &where))
            return false;
        where.y += inDown;
        ClickInWindow(inWindow, where);
        return true;
    }
    // Clicks a button of the window by its title, matched a little more
    // loosely than a label (a row of buttons draws their titles smaller).
    bool ClickButton(const std::string& inWindow, const char* inTitle)
    {
        ovak::VPoint where;
        if (!FindOnScreen(inWindow, fShot, inTitle, ovak::VRect{0, 0, 4000, 4000}, where, Drawing::kLabels,
                          ovak::kFontFaceNormal, 0.7))
            return false;
        const ovak::VPoint origin = WindowOrigin(inWindow);
        ClickInWindow(inWindow, ovak::VPoint{where.x - origin.x, where.y - origin.y});
        return true;
    }
    // Clicks the row of a list showing the text: above the page's first
    // label that starts with "New" (the entries below it may show the same
    // text).
    bool ClickRow(const std::string& inWindow, const char* inText)
    {
        ovak::VPoint label, where;
        if (!Shows(inWindow, "New", &label))
            return false;
        if (!FindOnScreen(inWindow, fShot, inText, ovak::VRect{0, 0, 4000, label.y - 8}, where))
            return false;
        ClickAt(where);
        return true;
    }
    // Types a text with the keys into what has the keyboard focus.
    static void Type(const std::string& inText)
    {
        // One key a character: "xdotool type" maps characters to keys
        // that the private display's keyboard may not have.
        std::vector<std::string> keys{"xdotool", "key", "--delay", "60"};
        for (char c : inText) {
            if (c == '-')
                keys.push_back("minus");
            else if (c == '_')
                keys.push_back("underscore");
            else if (c == '/')
                keys.push_back("slash");
            else if (c == '.')
                keys.push_back("period");
            else if (c == '&')
                keys.push_back("ampersand");
            else if (c == '#')
                keys.push_back("numbersign");
            else if (c == ' ')
                keys.push_back("space");
            else if (c == ',')
                keys.push_back("comma");
            else if (std::isupper(static_cast<unsigned char>(c)))
                keys.push_back(std::string("shift+") + char(std::tolower(static_cast<unsigned char>(c))));
            else
                keys.push_back(std::string(1, c));
        }
        xvfb::Run(keys);
        Pause(300);
    }

    // The steps that open the Design environment's toolbox: Design on the
    // menu bar, its Toolbox item, and Open Toolbox in its menu.
    void AddOpenToolbox()
    {
        Add("the Explorer and the menu bar", [this] {
            if (WindowMatching("^Explorer$").empty() || WindowMatching("^Menu bar$").empty())
                return false;
            Pause(800);
            return true;
        });
        Add("the Design menu", [this] {
            const std::string bar = WindowMatching("^Menu bar$");
            if (!FindOnScreen(bar, fShot, "Design", ovak::VRect{0, 0, 2000, 40}, fDesign, Drawing::kMenus)) {
                Fail("no Design title on the menu bar");
                return false;
            }
            ClickAt(fDesign);
            return true;
        });
        Add("Toolbox > Open Toolbox", [this] {
            ovak::VPoint item;
            const ovak::VRect menu{fDesign.x - 30, fDesign.y + 5, 320, 420};
            if (!FindOnScreen("root", fShot, "Toolbox", menu, item, Drawing::kMenus))
                return false;
            ClickAt(item);
            Pause(500);
            xvfb::Run({"xdotool", "key", "Right"});
            Pause(200);
            xvfb::Run({"xdotool", "key", "Return"});
            return true;
        });
    }
    // The end of a run in the Design environment: interrupted (the
    // application quits as File > Quit does) once the toolbox is closed.
    void AddEnd(const char* inPage, const char* inButton = "Close")
    {
        Add("the toolbox closed", [this, inPage, inButton] { return Click(Toolbox(inPage), inButton); });
        Add("the toolbox gone", [this, inPage] { return Toolbox(inPage).empty(); });
    }

private:
    fs::path fRoot;
    std::string fShot;
    std::vector<std::pair<const char*, Step>> fSteps;
    size_t fNext = 0;
    std::string fFailed;
    ovak::VPoint fDesign;

public:
    // Whether the run is interrupted once every step is done.
    bool fInterruptAtEnd = true;
};

// Each item of Design > Toolbox opens the toolbox on its own page (the
// window's title names it), in the window already open; a project has no
// picture library, whose item opens nothing.
TEST(DesignToolbox, EachToolboxMenuItemOpensItsOwnPage)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    // The item's title in the menu and the page's title.
    const std::vector<std::pair<const char*, const char*>> pages = {{"Groups", "Groups"},
                                                                    {"Menus", "Menus"},
                                                                    {"Help Tips", "Help Tips"},
                                                                    {"Choice Lists", "Choice Lists"},
                                                                    {"Style Sheets", "Style Sheets"},
                                                                    {"Entry Filters", "Entry Filters"},
                                                                    {"Resources", "Resources"},
                                                                    {"Users", "Users"}};
    // Design > Toolbox, then the item in the submenu beside it; false when
    // the item does not show.
    const auto chooseItem = [&](const char* inItem) {
        for (int tries = 0; tries < 3; ++tries) {
            ovak::VPoint toolbox, item, entry;
            if (!ChooseInMenu("Design", "Toolbox", shot, &entry))
                continue;
            const std::string bar = WindowMatching("^Menu bar$");
            if (!FindOnScreen(bar, shot, "Design", ovak::VRect{0, 0, 2000, 40}, toolbox, Drawing::kMenus))
                continue;
            // The submenu opens right of the Design menu, below its title.
            const ovak::VRect submenu{toolbox.x + 60, toolbox.y, 400, 500};
            if (WaitUntil(
                    [&] {
                        return FindOnScreen("root", shot, inItem, submenu, item, Drawing::kMenus, ovak::kFontFaceNormal,
                                            0.7);
                    },
                    8)) {
                ClickAt(item);
                return true;
            }
            // The menus closed only while they still show: with none open,
            // Escape would close the page in front instead.
            ovak::VPoint still;
            if (FindOnScreen("root", shot, "Toolbox", ovak::VRect{entry.x - 100, entry.y - 15, 300, 30}, still,
                             Drawing::kMenus, ovak::kFontFaceNormal, 0.7)) {
                xvfb::Run({"xdotool", "key", "Escape"});
                xvfb::Run({"xdotool", "key", "Escape"});
            }
        }
        return false;
    };
    std::string reached;
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        for (const auto& [item, page] : pages) {
            if (!chooseItem(item))
                return std::string("no ") + item + " item in Design > Toolbox";
            const std::string title = std::string("Toolbox - ") + page + "$";
            if (!WaitUntil([&] { return !WindowMatching(title.c_str()).empty(); }, 20))
                return std::string("Design > Toolbox > ") + item + " did not open its page";
            reached = item;
        }
        // Picture Library is disabled: chosen, it leaves the Users page.
        if (!chooseItem("Picture Library"))
            return "no Picture Library item in Design > Toolbox";
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        if (WindowMatching("Toolbox - Users$").empty())
            return "Picture Library in a project left the Users page";
        // Escape closes the menu should it still be open (else the toolbox).
        xvfb::Run({"xdotool", "key", "Escape"});
        QuitFromMenu();
        return std::string();
    });
    ASSERT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after " << reached << "; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// The users page: a user added with its name and password typed into the
// page's entries; the same name again is refused with the reason shown,
// and the page still lists one such user; Ctrl+Q then quits with status 0;
// the project's users file has her, and the next run's users page lists
// her.
TEST(DesignToolbox, TheUsersPageAddsAUserThatTheNextRunLists)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const double kNameEntry = 66, kPasswordEntry = 33;   // above the Add User button

    ToolboxRun first(root);
    first.AddOpenToolbox();
    first.Add("the users page", [&] {
        if (first.Toolbox("Users").empty())
            return false;
        Pause(800);
        return true;
    });
    // The entries lie above the Add User button, one row apart.
    const auto typeUser = [&](const char* inName, const char* inPassword) {
        const std::string page = first.Toolbox("Users");
        ovak::VPoint add;
        if (!first.Shows(page, "Add User", &add))
            return false;   // not drawn yet
        ClickInWindow(page, {add.x, add.y - kNameEntry});
        ToolboxRun::Type(inName);
        ClickInWindow(page, {add.x, add.y - kPasswordEntry});
        ToolboxRun::Type(inPassword);
        ClickInWindow(page, add);
        return true;
    };
    first.Add("a user typed and added", [&] { return typeUser("Alice", "wonder-1"); });
    first.Add("Alice listed", [&] { return first.Shows(first.Toolbox("Users"), "Alice"); });
    first.Add("the same name again", [&] { return typeUser("Alice", "x"); });
    first.Add("the refusal shown", [&] { return first.Shows(first.Toolbox("Users"), "already taken"); });
    // The application still quits from its keyboard shortcut, the toolbox
    // open over the Explorer.
    first.fInterruptAtEnd = false;
    first.Add("Ctrl+Q", [&] {
        (void)first.Toolbox("Users");
        xvfb::Run({"xdotool", "key", "ctrl+q"});
        return true;
    });
    const auto r1 = first.Run(project);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_FALSE(r1.fTimedOut) << "Ctrl+Q did not quit\n" << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    // The project's users file, in its settings folder or beside the data.
    std::string users;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Shop"))
        if (entry.path().filename() == "directory.json")
            users = ReadFile(entry.path());
    const size_t at = users.find("\"Alice\"");
    EXPECT_NE(at, std::string::npos) << users;
    EXPECT_EQ(users.find("\"Alice\"", at + 1), std::string::npos) << "Alice twice:\n" << users;
    EXPECT_EQ(users.find("wonder-1"), std::string::npos) << "the password in the clear";

    ToolboxRun second(root);
    second.AddOpenToolbox();
    second.Add("Alice listed again", [&] {
        const std::string page = second.Toolbox("Users");
        if (page.empty())
            return false;
        Pause(800);
        if (!second.Shows(page, "Alice"))
            second.Fail("the next run's users page does not list Alice");
        return true;
    });
    second.AddEnd("Users");
    const auto r2 = second.Run(project);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// The users page: a user added, her row chosen, renamed and saved; the
// designer's row chosen and Delete User refused with the reason (before
// any confirmation). The users file has the new name, and the next run
// lists her under it.
TEST(DesignToolbox, TheUsersPageRenamesAUserAndKeepsTheDesigner)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const double kNameEntry = 66, kPasswordEntry = 33;   // above the Add User button

    ToolboxRun first(root);
    first.AddOpenToolbox();
    ovak::VPoint add;
    first.Add("a user typed and added", [&] {
        const std::string page = first.Toolbox("Users");
        if (page.empty() || !first.Shows(page, "Add User", &add))
            return false;
        ClickInWindow(page, {add.x, add.y - kNameEntry});
        ToolboxRun::Type("Alice");
        ClickInWindow(page, {add.x, add.y - kPasswordEntry});
        ToolboxRun::Type("wonder-1");
        ClickInWindow(page, add);
        return true;
    });
    first.Add("her row chosen", [&] { return first.ClickRow(first.Toolbox("Users"), "Alice"); });
    first.Add("renamed and saved", [&] {
        const std::string page = first.Toolbox("Users");
        Pause(400);
        ClickInWindow(page, {add.x, add.y - kNameEntry});
        xvfb::Run({"xdotool", "key", "ctrl+a", "BackSpace"});
        ToolboxRun::Type("Alicia");
        return first.ClickButton(page, "Save User");
    });
    first.Add("the designer's row chosen", [&] {
        Pause(600);
        return first.ClickRow(first.Toolbox("Users"), "Designer");
    });
    first.Add("Delete User", [&] {
        Pause(400);
        return first.ClickButton(first.Toolbox("Users"), "Delete User");
    });
    first.Add("the refusal shown", [&] { return first.Shows(first.Toolbox("Users"), "cannot be deleted"); });
    first.AddEnd("Users");
    const auto r1 = first.Run(project);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    std::string users;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Shop"))
        if (entry.path().filename() == "directory.json")
            users = ReadFile(entry.path());
    EXPECT_NE(users.find("\"Alicia\""), std::string::npos) << users;
    EXPECT_EQ(users.find("\"Alice\""), std::string::npos) << users;
    EXPECT_NE(users.find("\"Designer\""), std::string::npos) << users;
    EXPECT_EQ(users.find("wonder-1"), std::string::npos) << "the password in the clear";

    ToolboxRun second(root);
    second.AddOpenToolbox();
    second.Add("Alicia listed", [&] {
        const std::string page = second.Toolbox("Users");
        if (page.empty())
            return false;
        Pause(800);
        if (!second.Shows(page, "Alicia"))
            second.Fail("the next run's users page does not list Alicia");
        return true;
    });
    second.AddEnd("Users");
    const auto r2 = second.Run(project);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// The groups page: a group named with the keys, added; the project's users
// file has it, and the next run's groups page lists it.
TEST(DesignToolbox, TheGroupsPageAddsAGroupThatTheNextRunLists)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const double kNameEntry = 31, kAddButton = 63;   // below the label over the entry

    const auto toGroupsPage = [](ToolboxRun& ioRun) {
        ioRun.AddOpenToolbox();
        ioRun.Add("the groups page", [&ioRun] {
            const std::string page = ioRun.Toolbox("Users");
            return !page.empty() && ioRun.Click(page, "Groups");
        });
        ioRun.Add("its window", [&ioRun] {
            if (ioRun.Toolbox("Groups").empty())
                return false;
            Pause(800);
            return true;
        });
    };
    ToolboxRun first(root);
    toGroupsPage(first);
    first.Add("a group typed and added", [&] {
        const std::string page = first.Toolbox("Groups");
        ovak::VPoint label;
        if (!first.Shows(page, "New group", &label))
            return false;   // not drawn yet
        ClickInWindow(page, {label.x, label.y + kNameEntry});
        ToolboxRun::Type("Buyers");
        ClickInWindow(page, {label.x, label.y + kAddButton});
        return true;
    });
    first.Add("Buyers listed", [&] { return first.Shows(first.Toolbox("Groups"), "Buyers"); });
    first.AddEnd("Groups");
    const auto r1 = first.Run(project);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    std::string users;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Shop"))
        if (entry.path().filename() == "directory.json")
            users = ReadFile(entry.path());
    EXPECT_NE(users.find("\"Buyers\""), std::string::npos) << users;

    ToolboxRun second(root);
    toGroupsPage(second);
    second.Add("Buyers listed again", [&] {
        if (!second.Shows(second.Toolbox("Groups"), "Buyers"))
            second.Fail("the next run's groups page does not list Buyers");
        return true;
    });
    second.AddEnd("Groups");
    const auto r2 = second.Run(project);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// A copy of the sample's project with a menu bar of its own: File holds
// Design (the design action) and Quit.
std::string ProjectWithOwnBar(const fs::path& inRoot)
{
    const std::string project = ProjectWithoutInterface(inRoot);
    apptest::WriteFile((inRoot / "Shop/Project/Sources/menus.json").string(),
                       R"({"bars": [{"id": 1, "name": "Shop", "items": [{"title": "File", "subMenu": {"title": "File",
                          "items": [{"title": "Design", "action": "design"},
                                    {"title": "Quit", "action": "quit"}]}}]}]})");
    return project;
}

// The menus page: the database's own bar runs, its File > Design enters
// the Design environment; on the toolbox's Menus page the Quit item's row
// is chosen, its title replaced with the keys and renamed; closing the
// toolbox (its Done button) saves the project's menus file, and the next run's own File
// menu shows the new title, which still quits.
TEST(DesignToolbox, TheMenusPageRenamesAnItemThatTheNextRunsBarShows)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithOwnBar(root);
    const double kTitleEntry = 30, kRenameButton = 64;   // below the entry's label

    ToolboxRun first(root);
    first.Add("the database's own bar", [] {
        if (WindowMatching("^Menu bar$").empty())
            return false;
        Pause(500);
        ChooseInFirstMenu("Down");   // File > Design
        return true;
    });
    first.AddOpenToolbox();
    first.Add("the menus page", [&] {
        const std::string page = first.Toolbox("Users");
        if (page.empty())
            return false;
        return first.Click(page, "Menus");   // once drawn
    });
    first.Add("Quit's row chosen and its title typed", [&] {
        const std::string page = first.Toolbox("Menus");
        if (page.empty())
            return false;
        if (!first.Click(page, "File > Quit"))
            return false;   // not drawn yet
        Pause(400);
        (void)first.Click(page, "Title of", kTitleEntry);
        xvfb::Run({"xdotool", "key", "ctrl+a", "BackSpace"});
        ToolboxRun::Type("Leave");
        return true;
    });
    // The Rename button, under the entry.
    first.Add("Rename", [&] { return first.Click(first.Toolbox("Menus"), "Title of", kRenameButton); });
    first.Add("the new title listed", [&] {
        const std::string page = first.Toolbox("Menus");
        if (!first.Shows(page, "File > Leave"))
            return false;
        return true;
    });
    first.AddEnd("Menus", "Done");
    const auto r1 = first.Run(project);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    const std::string menus = ReadFile(root / "Shop/Project/Sources/menus.json");
    EXPECT_NE(menus.find("\"Leave\""), std::string::npos) << menus;
    EXPECT_EQ(menus.find("\"Quit\""), std::string::npos) << menus;

    // The next run: File shows Leave, which quits.
    ToolboxRun second(root);
    second.fInterruptAtEnd = false;
    second.Add("Leave in the database's File menu", [&] {
        if (WindowMatching("^Menu bar$").empty())
            return false;
        Pause(500);
        xvfb::Run({"xdotool", "mousemove", "--sync", "18", "11", "click", "1"});
        Pause(600);
        ovak::VPoint item;
        if (!FindOnScreen("root", second.Shot(), "Leave", ovak::VRect{0, 20, 400, 200}, item, Drawing::kMenus)) {
            second.Fail("no Leave item in the File menu");
            return false;
        }
        ClickAt(item);
        return true;
    });
    const auto r2 = second.Run(project);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_FALSE(r2.fTimedOut) << "Leave did not quit\n" << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// The menus page adds an item: after the Quit item's row is chosen, a title
// and a shortcut key typed, Add Item lists the new row; Done saves the
// project's menus file, and the next run's own File menu shows the item,
// beside Quit, which still quits.
TEST(DesignToolbox, TheMenusPageAddsAnItemThatTheNextRunsBarShows)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithOwnBar(root);
    const double kEntry = 30, kButton = 64;   // below the entry's label

    ToolboxRun first(root);
    first.Add("the database's own bar", [] {
        if (WindowMatching("^Menu bar$").empty())
            return false;
        Pause(500);
        ChooseInFirstMenu("Down");   // File > Design
        return true;
    });
    first.AddOpenToolbox();
    first.Add("the menus page", [&] {
        const std::string page = first.Toolbox("Users");
        return !page.empty() && first.Click(page, "Menus");
    });
    first.Add("Quit's row chosen, the new title and shortcut typed", [&] {
        const std::string page = first.Toolbox("Menus");
        if (page.empty() || !first.Click(page, "File > Quit"))
            return false;   // not drawn yet
        Pause(400);
        (void)first.Click(page, "Title of", kEntry);
        xvfb::Run({"xdotool", "key", "ctrl+a", "BackSpace"});
        ToolboxRun::Type("Restock");
        (void)first.Click(page, "Shortcut key", kEntry);
        ToolboxRun::Type("K");
        return true;
    });
    // Add Item, the first button below the method's entry.
    first.Add("Add Item", [&] { return first.Click(first.Toolbox("Menus"), "Project method", kButton); });
    first.Add("the new item listed", [&] { return first.Shows(first.Toolbox("Menus"), "File > Restock"); });
    first.AddEnd("Menus", "Done");
    const auto r1 = first.Run(project);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    const std::string menus = ReadFile(root / "Shop/Project/Sources/menus.json");
    EXPECT_NE(menus.find("\"Restock\""), std::string::npos) << menus;
    EXPECT_NE(menus.find("\"shortcutKey\": \"K\""), std::string::npos) << menus;
    EXPECT_LT(menus.find("\"Quit\""), menus.find("\"Restock\"")) << "added after Quit\n" << menus;

    // The next run: File shows Restock, and Quit still quits.
    ToolboxRun second(root);
    second.fInterruptAtEnd = false;
    second.Add("Restock in the database's File menu", [&] {
        if (WindowMatching("^Menu bar$").empty())
            return false;
        Pause(500);
        xvfb::Run({"xdotool", "mousemove", "--sync", "18", "11", "click", "1"});
        Pause(600);
        ovak::VPoint item;
        const ovak::VRect menu{0, 20, 400, 200};
        if (!FindOnScreen("root", second.Shot(), "Restock", menu, item, Drawing::kMenus)) {
            second.Fail("no Restock item in the File menu");
            return false;
        }
        if (!FindOnScreen("root", second.Shot(), "Quit", menu, item, Drawing::kMenus)) {
            second.Fail("no Quit item in the File menu");
            return false;
        }
        ClickAt(item);
        return true;
    });
    const auto r2 = second.Run(project);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_FALSE(r2.fTimedOut) << "Quit did not quit\n" << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// The choice lists page: a list named and given its items with the keys,
// added; the project keeps it in one of its files, and the next run's
// page lists it.
TEST(DesignToolbox, TheChoiceListsPageAddsAListThatTheNextRunLists)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const double kNameEntry = 66, kItemsEntry = 33;   // above the Add List button

    // Opens the toolbox and goes to its Choice Lists page.
    const auto toListsPage = [](ToolboxRun& ioRun) {
        ioRun.AddOpenToolbox();
        ioRun.Add("the choice lists page", [&ioRun] {
            const std::string page = ioRun.Toolbox("Users");
            return !page.empty() && ioRun.Click(page, "Choice");
        });
        ioRun.Add("its window", [&ioRun] {
            if (ioRun.Toolbox("Choice Lists").empty())
                return false;
            Pause(800);
            return true;
        });
    };
    ToolboxRun first(root);
    toListsPage(first);
    first.Add("a list typed and added", [&] {
        const std::string page = first.Toolbox("Choice Lists");
        ovak::VPoint add;
        if (!first.Shows(page, "Add List", &add))
            return false;   // not drawn yet
        ClickInWindow(page, {add.x, add.y - kNameEntry});
        ToolboxRun::Type("Colours");
        ClickInWindow(page, {add.x, add.y - kItemsEntry});
        ToolboxRun::Type("Red, Blue");
        ClickInWindow(page, add);
        return true;
    });
    first.Add("Colours listed", [&] { return first.Shows(first.Toolbox("Choice Lists"), "Colours"); });
    first.AddEnd("Choice Lists");
    const auto r1 = first.Run(project);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    // A file of the project holds the list and its items.
    bool kept = false;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Shop/Project"))
        if (entry.is_regular_file()) {
            const std::string text = ReadFile(entry.path());
            kept = kept || (text.find("Colours") != std::string::npos && text.find("Blue") != std::string::npos);
        }
    EXPECT_TRUE(kept) << "no file of the project holds the list";

    ToolboxRun second(root);
    toListsPage(second);
    second.Add("Colours listed again", [&] {
        if (!second.Shows(second.Toolbox("Choice Lists"), "Colours"))
            second.Fail("the next run's choice lists page does not list Colours");
        return true;
    });
    second.AddEnd("Choice Lists");
    const auto r2 = second.Run(project);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// The entry filters page: a filter named and given its format with the
// keys, added; the project's filters file keeps it, and the next run's
// page lists it.
TEST(DesignToolbox, TheEntryFiltersPageAddsAFilterThatTheNextRunLists)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    // Below the label over the entries: the name's entry, the format's and
    // the Add Filter button.
    const double kNameEntry = 31, kFormatEntry = 63, kAddButton = 96;

    const auto toFiltersPage = [](ToolboxRun& ioRun) {
        ioRun.AddOpenToolbox();
        ioRun.Add("the entry filters page", [&ioRun] {
            const std::string page = ioRun.Toolbox("Users");
            return !page.empty() && ioRun.Click(page, "Entry");
        });
        ioRun.Add("its window", [&ioRun] {
            if (ioRun.Toolbox("Entry Filters").empty())
                return false;
            Pause(800);
            return true;
        });
    };
    ToolboxRun first(root);
    toFiltersPage(first);
    first.Add("a filter typed and added", [&] {
        const std::string page = first.Toolbox("Entry Filters");
        ovak::VPoint label;
        if (!first.Shows(page, "New filter", &label))
            return false;   // not drawn yet
        ClickInWindow(page, {label.x, label.y + kNameEntry});
        ToolboxRun::Type("Zip");
        ClickInWindow(page, {label.x, label.y + kFormatEntry});
        ToolboxRun::Type("&9#####");
        ClickInWindow(page, {label.x, label.y + kAddButton});
        return true;
    });
    first.Add("Zip listed", [&] { return first.Shows(first.Toolbox("Entry Filters"), "Zip"); });
    first.AddEnd("Entry Filters");
    const auto r1 = first.Run(project);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    bool kept = false;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Shop/Project"))
        if (entry.is_regular_file()) {
            const std::string text = ReadFile(entry.path());
            kept = kept || (text.find("\"Zip\"") != std::string::npos && text.find("&9#####") != std::string::npos);
        }
    EXPECT_TRUE(kept) << "no file of the project holds the filter";

    ToolboxRun second(root);
    toFiltersPage(second);
    second.Add("Zip listed again", [&] {
        if (!second.Shows(second.Toolbox("Entry Filters"), "Zip"))
            second.Fail("the next run's entry filters page does not list Zip");
        return true;
    });
    second.AddEnd("Entry Filters");
    const auto r2 = second.Run(project);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// The help tips page: a tip named and given its text with the keys,
// added; a file of the project keeps it, and the next run's page lists it.
TEST(DesignToolbox, TheHelpTipsPageAddsATipThatTheNextRunLists)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    // Below the label over the entries: the name's entry, the text's and
    // the Add Tip button.
    const double kNameEntry = 31, kTextEntry = 63, kAddButton = 96;

    const auto toTipsPage = [](ToolboxRun& ioRun) {
        ioRun.AddOpenToolbox();
        ioRun.Add("the help tips page", [&ioRun] {
            const std::string page = ioRun.Toolbox("Users");
            return !page.empty() && ioRun.Click(page, "Help");
        });
        ioRun.Add("its window", [&ioRun] {
            if (ioRun.Toolbox("Help Tips").empty())
                return false;
            Pause(800);
            return true;
        });
    };
    ToolboxRun first(root);
    toTipsPage(first);
    first.Add("a tip typed and added", [&] {
        const std::string page = first.Toolbox("Help Tips");
        ovak::VPoint label;
        if (!first.Shows(page, "New tip", &label))
            return false;   // not drawn yet
        ClickInWindow(page, {label.x, label.y + kNameEntry});
        ToolboxRun::Type("Price");
        ClickInWindow(page, {label.x, label.y + kTextEntry});
        ToolboxRun::Type("Before tax");
        ClickInWindow(page, {label.x, label.y + kAddButton});
        return true;
    });
    first.Add("Price listed", [&] { return first.Shows(first.Toolbox("Help Tips"), "Price"); });
    first.AddEnd("Help Tips");
    const auto r1 = first.Run(project);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    bool kept = false;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Shop/Project"))
        if (entry.is_regular_file()) {
            const std::string text = ReadFile(entry.path());
            kept = kept || (text.find("Price") != std::string::npos && text.find("Before tax") != std::string::npos);
        }
    EXPECT_TRUE(kept) << "no file of the project holds the tip";

    ToolboxRun second(root);
    toTipsPage(second);
    second.Add("Price listed again", [&] {
        if (!second.Shows(second.Toolbox("Help Tips"), "Price"))
            second.Fail("the next run's help tips page does not list Price");
        return true;
    });
    second.AddEnd("Help Tips");
    const auto r2 = second.Run(project);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// Whether a file of the project holds the text.
bool ProjectHolds(const fs::path& inRoot, const std::string& inText)
{
    for (const auto& entry : fs::recursive_directory_iterator(inRoot / "Shop/Project"))
        if (entry.is_regular_file() && ReadFile(entry.path()).find(inText) != std::string::npos)
            return true;
    return false;
}

// A list page of a project's toolbox: its button, its window, where its
// entries lie from a text of the page (the name's entry, the second
// entry, the Add button), the item added, the name it is given and its
// Save button.
struct EditedPage {
    const char* fButton;
    const char* fWindow;
    const char* fAnchor;
    double fName, fSecond, fAdd;
    const char* fOld;
    const char* fSecondValue;
    const char* fNew;
    const char* fSave;
};

// Each list page of a project: an item added, its row chosen, its name
// emptied and saved (refused with the reason shown), then renamed and
// saved: the project's file has the new name only, and the next run lists
// it.
TEST(DesignToolbox, ListPagesRenameAnItemThatTheNextRunLists)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const EditedPage pages[] = {
        {"Entry", "Entry Filters", "New filter", 31, 63, 96, "Zip", "&9#####", "Postcode", "Save Filter"},
        {"Help", "Help Tips", "New tip", 31, 63, 96, "Nudge", "Before tax", "Costing", "Save Tip"},
        {"Choice", "Choice Lists", "Add List", -66, -33, 0, "Colours", "Red, Blue", "Shades", "Save List"},
    };
    for (const EditedPage& p : pages) {
        SCOPED_TRACE(p.fWindow);
        apptest::TempDir temp;
        const fs::path root(temp.Path());
        const std::string project = ProjectWithoutInterface(root);
        const auto toPage = [&p](ToolboxRun& ioRun) {
            ioRun.AddOpenToolbox();
            ioRun.Add("the page", [&ioRun, &p] {
                const std::string page = ioRun.Toolbox("Users");
                return !page.empty() && ioRun.Click(page, p.fButton);
            });
            ioRun.Add("its window", [&ioRun, &p] {
                if (ioRun.Toolbox(p.fWindow).empty())
                    return false;
                Pause(800);
                return true;
            });
        };
        ToolboxRun first(root);
        toPage(first);
        ovak::VPoint anchor;
        first.Add("an item typed and added", [&] {
            const std::string page = first.Toolbox(p.fWindow);
            if (!first.Shows(page, p.fAnchor, &anchor))
                return false;   // not drawn yet
            ClickInWindow(page, {anchor.x, anchor.y + p.fName});
            ToolboxRun::Type(p.fOld);
            ClickInWindow(page, {anchor.x, anchor.y + p.fSecond});
            ToolboxRun::Type(p.fSecondValue);
            ClickInWindow(page, {anchor.x, anchor.y + p.fAdd});
            return true;
        });
        first.Add("its row chosen", [&] { return first.ClickRow(first.Toolbox(p.fWindow), p.fOld); });
        first.Add("its name emptied and saved", [&] {
            const std::string page = first.Toolbox(p.fWindow);
            Pause(400);
            ClickInWindow(page, {anchor.x, anchor.y + p.fName});
            xvfb::Run({"xdotool", "key", "ctrl+a", "BackSpace"});
            Pause(200);
            return first.ClickButton(page, p.fSave);
        });
        first.Add("the refusal shown", [&] { return first.Shows(first.Toolbox(p.fWindow), "needs a name"); });
        first.Add("renamed and saved", [&] {
            const std::string page = first.Toolbox(p.fWindow);
            ClickInWindow(page, {anchor.x, anchor.y + p.fName});
            ToolboxRun::Type(p.fNew);
            return first.ClickButton(page, p.fSave);
        });
        first.Add("the refusal gone", [&] { return !first.Shows(first.Toolbox(p.fWindow), "needs a name"); });
        first.AddEnd(p.fWindow);
        const auto r1 = first.Run(project);
        ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
        ASSERT_TRUE(first.Finished()) << r1.fErr;
        EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
        EXPECT_TRUE(ProjectHolds(root, p.fNew)) << "no file of the project holds the new name";
        for (const auto& entry : fs::recursive_directory_iterator(root / "Shop/Project")) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(ReadFile(entry.path()).find(std::string("\"") + p.fOld + "\""), std::string::npos)
                    << "the old name is still stored in " << entry.path();
            }
        }

        ToolboxRun second(root);
        toPage(second);
        second.Add("the new name listed", [&] {
            const std::string page = second.Toolbox(p.fWindow);
            if (!second.Shows(page, p.fNew)) {
                second.Fail("the next run's page does not list the new name");
                return false;
            }
            return true;
        });
        second.AddEnd(p.fWindow);
        const auto r2 = second.Run(project);
        EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
        EXPECT_TRUE(second.Finished()) << r2.fErr;
        EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
    }
}

// Each list page of a project: an item added and chosen; Delete asks in an
// alert over the page: Cancel keeps the item, a second Delete answered
// Delete takes it from the page and from the project's files.
TEST(DesignToolbox, ListPagesDeleteAnItemOnceConfirmed)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    struct DeletedPage {
        EditedPage fPage;
        const char* fDelete;
    };
    const DeletedPage pages[] = {
        {{"Entry", "Entry Filters", "New filter", 31, 63, 96, "Zip", "&9#####", "", ""}, "Delete"},
        {{"Help", "Help Tips", "New tip", 31, 63, 96, "Nudge", "Before tax", "", ""}, "Delete"},
        {{"Choice", "Choice Lists", "Add List", -66, -33, 0, "Colours", "Red, Blue", "", ""}, "Delete"},
    };
    for (const DeletedPage& d : pages) {
        const EditedPage& p = d.fPage;
        SCOPED_TRACE(p.fWindow);
        apptest::TempDir temp;
        const fs::path root(temp.Path());
        const std::string project = ProjectWithoutInterface(root);
        ToolboxRun run(root);
        run.AddOpenToolbox();
        run.Add("the page", [&run, &p] {
            const std::string page = run.Toolbox("Users");
            return !page.empty() && run.Click(page, p.fButton);
        });
        run.Add("its window", [&run, &p] {
            if (run.Toolbox(p.fWindow).empty())
                return false;
            Pause(800);
            return true;
        });
        ovak::VPoint anchor;
        run.Add("an item typed and added", [&] {
            const std::string page = run.Toolbox(p.fWindow);
            if (!run.Shows(page, p.fAnchor, &anchor))
                return false;   // not drawn yet
            ClickInWindow(page, {anchor.x, anchor.y + p.fName});
            ToolboxRun::Type(p.fOld);
            ClickInWindow(page, {anchor.x, anchor.y + p.fSecond});
            ToolboxRun::Type(p.fSecondValue);
            ClickInWindow(page, {anchor.x, anchor.y + p.fAdd});
            return true;
        });
        std::string alert;
        ovak::VPoint where;
        const ovak::VRect all{0, 0, 2000, 2000};
        for (const char* answer : {"Cancel", "Delete"}) {
            const bool first = answer[0] == 'C';
            run.Add(first ? "its row chosen" : "its row chosen again",
                    [&] { return run.ClickRow(run.Toolbox(p.fWindow), p.fOld); });
            run.Add(first ? "Delete clicked" : "Delete clicked again", [&] {
                Pause(400);
                return run.ClickButton(run.Toolbox(p.fWindow), d.fDelete);
            });
            run.Add(first ? "the alert" : "the second alert", [&] {
                alert = WindowMatching("^8z$");
                if (alert.empty())
                    return false;
                Pause(600);
                return true;
            });
            run.Add(answer, [&run, &alert, &where, &all, answer] {
                if (!FindOnScreen(alert, run.Shot(), answer, all, where, Drawing::kMenus))
                    return false;
                ClickAt(where);
                return true;
            });
            run.Add("the alert gone", [&] { return WindowMatching("^8z$").empty(); });
        }
        run.Add("the item gone from the page", [&] {
            Pause(400);
            return !run.Shows(run.Toolbox(p.fWindow), p.fOld);
        });
        run.AddEnd(p.fWindow);
        const auto r = run.Run(project);
        ASSERT_EQ(run.Failure(), "") << run.Shot() << "\n" << r.fErr;
        ASSERT_TRUE(run.Finished()) << r.fErr;
        EXPECT_EQ(r.fStatus, 0) << r.fErr;
        for (const auto& entry : fs::recursive_directory_iterator(root / "Shop/Project")) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(ReadFile(entry.path()).find(std::string("\"") + p.fOld + "\""), std::string::npos)
                    << "the deleted item is still stored in " << entry.path();
            }
        }
    }
}

// A square PNG of one colour, written with cairo.
void WritePNG(const fs::path& inPath, int inSide, double inRed, double inGreen, double inBlue)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, inSide, inSide);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, inRed, inGreen, inBlue);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, inPath.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// How many pixels of a picture of the window have that colour (within a
// few levels).
int PixelsOfColour(const std::string& inShot, int inRed, int inGreen, int inBlue)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    int count = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < cairo_image_surface_get_height(image); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
                const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
                if (std::abs(r - inRed) < 8 && std::abs(g - inGreen) < 8 && std::abs(b - inBlue) < 8)
                    ++count;
            }
    }
    cairo_surface_destroy(image);
    return count;
}

// The picture library page of a binary database: Add Picture opens the
// desktop's file chooser, a PNG's path typed there opens the new picture
// dialog with the file's name suggested, and OK lists the picture with its
// preview drawn; a file that does not decode is refused with the reason
// on the page and adds nothing. The next run lists the picture alone and
// shows it.
TEST(DesignToolbox, ThePictureLibraryPageAddsAPictureFromAFileThatTheNextRunShows)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "home");
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(root / "Bin.8ZB", root / "writer", {}));
    ASSERT_NO_FATAL_FAILURE(WritePNG(root / "Sunset.png", 60, 0.8, 0.2, 0.6));   // (204, 51, 153)
    apptest::WriteFile((root / "Broken.png").string(), "these bytes are no picture");
    const std::vector<std::string> open = {"--structure", (root / "Bin.8ZB").string(), "--create-data"};
    const int kSunsetPixels = 60 * 60 / 2;   // at least half of it drawn

    // Opens the toolbox and goes to its Picture Library page.
    const auto toPicturesPage = [](ToolboxRun& ioRun) {
        ioRun.AddOpenToolbox();
        ioRun.Add("the picture library page", [&ioRun] {
            const std::string page = ioRun.Toolbox("Users");
            return !page.empty() && ioRun.Click(page, "Picture");
        });
        ioRun.Add("its window", [&ioRun] {
            if (ioRun.Toolbox("Picture Library").empty())
                return false;
            Pause(800);
            return true;
        });
    };
    // Add Picture, and the file's path typed into the file chooser.
    const auto choose = [](ToolboxRun& ioRun, const char* inStep, const fs::path& inFile) {
        ioRun.Add(inStep, [&ioRun] { return ioRun.Click(ioRun.Toolbox("Picture Library"), "Add Picture"); });
        ioRun.Add("the file chooser", [&ioRun, inFile] {
            const std::string chooser = WindowMatching("^Open File$");
            if (chooser.empty())
                return false;
            Pause(600);
            xvfb::Run({"xdotool", "windowraise", chooser});
            xvfb::Run({"xdotool", "windowfocus", "--sync", chooser});
            xvfb::Run({"xdotool", "key", "ctrl+l"});
            Pause(300);
            ToolboxRun::Type(inFile.string());
            Pause(300);
            xvfb::Run({"xdotool", "key", "Return"});
            return true;
        });
    };
    ToolboxRun first(root);
    toPicturesPage(first);
    choose(first, "Add Picture", root / "Sunset.png");
    first.Add("the new picture dialog validated", [&] {
        const std::string dialog = WindowMatching("^Picture$");
        if (dialog.empty())
            return false;
        Pause(600);
        xvfb::Run({"xdotool", "windowraise", dialog});
        Pause(300);
        if (!first.Shows(dialog, "Sunset"))
            first.Fail("the new picture dialog does not suggest the file's name");
        return first.Click(dialog, "OK");
    });
    first.Add("Sunset listed with its picture", [&] {
        const std::string page = first.Toolbox("Picture Library");
        if (!WindowMatching("^Picture$").empty() || !first.Shows(page, "Sunset"))
            return false;
        return PixelsOfColour(first.Shot(), 204, 51, 153) >= kSunsetPixels;
    });
    choose(first, "Add Picture again", root / "Broken.png");
    first.Add("the refusal shown", [&] {
        if (!WindowMatching("^Picture$").empty()) {
            first.Fail("a file that does not decode opened the new picture dialog");
            return false;
        }
        return first.Shows(first.Toolbox("Picture Library"), "not a picture");
    });
    first.AddEnd("Picture Library");
    const auto r1 = first.RunWith(open);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;

    ToolboxRun second(root);
    toPicturesPage(second);
    second.Add("Sunset listed and shown again, alone", [&] {
        const std::string page = second.Toolbox("Picture Library");
        if (!second.Shows(page, "Sunset"))
            second.Fail("the next run's picture library page does not list Sunset");
        else if (PixelsOfColour(second.Shot(), 204, 51, 153) < kSunsetPixels)
            second.Fail("the next run's page does not show the picture");
        else if (second.Shows(page, "Broken"))
            second.Fail("the refused file was added");
        return true;
    });
    second.AddEnd("Picture Library");
    const auto r2 = second.RunWith(open);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// The picture library page of a binary database: a picture added, its
// content replaced by a file that does not decode (refused with the
// reason, the picture kept), renamed in its settings; the next run lists
// it under the new name with its picture.
TEST(DesignToolbox, ThePictureLibraryPageRenamesAPictureAndKeepsItOnARefusedFile)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "home");
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(root / "Bin.8ZB", root / "writer", {}));
    ASSERT_NO_FATAL_FAILURE(WritePNG(root / "Sunset.png", 60, 0.8, 0.2, 0.6));   // (204, 51, 153)
    apptest::WriteFile((root / "Broken.png").string(), "these bytes are no picture");
    const std::vector<std::string> open = {"--structure", (root / "Bin.8ZB").string(), "--create-data"};
    const int kSunsetPixels = 60 * 60 / 2;

    const auto toPicturesPage = [](ToolboxRun& ioRun) {
        ioRun.AddOpenToolbox();
        ioRun.Add("the picture library page", [&ioRun] {
            const std::string page = ioRun.Toolbox("Users");
            return !page.empty() && ioRun.Click(page, "Picture");
        });
        ioRun.Add("its window", [&ioRun] {
            if (ioRun.Toolbox("Picture Library").empty())
                return false;
            Pause(800);
            return true;
        });
    };
    // A button of the page, and the file's path typed into the file chooser.
    const auto choose = [](ToolboxRun& ioRun, const char* inButton, const fs::path& inFile) {
        ioRun.Add(inButton,
                  [&ioRun, inButton] { return ioRun.ClickButton(ioRun.Toolbox("Picture Library"), inButton); });
        ioRun.Add("the file chooser", [&ioRun, inFile] {
            const std::string chooser = WindowMatching("^Open File$");
            if (chooser.empty())
                return false;
            Pause(600);
            xvfb::Run({"xdotool", "windowraise", chooser});
            xvfb::Run({"xdotool", "windowfocus", "--sync", chooser});
            xvfb::Run({"xdotool", "key", "ctrl+l"});
            Pause(300);
            ToolboxRun::Type(inFile.string());
            Pause(300);
            xvfb::Run({"xdotool", "key", "Return"});
            return true;
        });
    };
    ToolboxRun first(root);
    toPicturesPage(first);
    choose(first, "Add Picture", root / "Sunset.png");
    first.Add("the new picture dialog validated", [&] {
        const std::string dialog = WindowMatching("^Picture$");
        if (dialog.empty())
            return false;
        Pause(600);
        xvfb::Run({"xdotool", "windowraise", dialog});
        Pause(300);
        return first.Click(dialog, "OK");
    });
    first.Add("Sunset listed", [&] {
        return WindowMatching("^Picture$").empty() && first.Shows(first.Toolbox("Picture Library"), "Sunset");
    });
    choose(first, "Replace", root / "Broken.png");
    first.Add("the refusal shown", [&] {
        if (!WindowMatching("^Picture$").empty()) {
            first.Fail("a file that does not decode opened the picture dialog");
            return false;
        }
        return first.Shows(first.Toolbox("Picture Library"), "not a picture");
    });
    first.Add("the picture kept", [&] {
        (void)first.Shows(first.Toolbox("Picture Library"), "Sunset");
        if (PixelsOfColour(first.Shot(), 204, 51, 153) < kSunsetPixels)
            first.Fail("the refused file changed the picture shown");
        return true;
    });
    first.Add("Settings", [&] { return first.ClickButton(first.Toolbox("Picture Library"), "Settings"); });
    first.Add("renamed in the dialog", [&] {
        const std::string dialog = WindowMatching("^Picture$");
        if (dialog.empty())
            return false;
        Pause(600);
        xvfb::Run({"xdotool", "windowraise", dialog});
        xvfb::Run({"xdotool", "windowfocus", "--sync", dialog});
        Pause(300);
        if (!first.Click(dialog, "Sunset"))
            return false;
        xvfb::Run({"xdotool", "key", "ctrl+a", "BackSpace"});
        ToolboxRun::Type("Dusk");
        return first.Click(dialog, "OK");
    });
    first.Add("Dusk listed", [&] {
        return WindowMatching("^Picture$").empty() && first.Shows(first.Toolbox("Picture Library"), "Dusk");
    });
    first.AddEnd("Picture Library");
    const auto r1 = first.RunWith(open);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;

    ToolboxRun second(root);
    toPicturesPage(second);
    second.Add("Dusk listed and shown", [&] {
        const std::string page = second.Toolbox("Picture Library");
        if (!second.Shows(page, "Dusk"))
            second.Fail("the next run does not list the picture under its new name");
        else if (PixelsOfColour(second.Shot(), 204, 51, 153) < kSunsetPixels)
            second.Fail("the next run does not show the picture");
        return true;
    });
    second.AddEnd("Picture Library");
    const auto r2 = second.RunWith(open);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// The style sheets page of a binary database: a sheet named, given its
// font and size with the keys, added and listed; the next run's page lists
// it.
TEST(DesignToolbox, TheStyleSheetsPageAddsASheetThatTheNextRunLists)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "home");
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(root / "Bin.8ZB", root / "writer", {}));
    const std::vector<std::string> open = {"--structure", (root / "Bin.8ZB").string(), "--create-data"};
    // Below the label (two lines high) over the entries: name, font, size,
    // Add Style Sheet.
    const double kNameEntry = 48, kFontEntry = 80, kSizeEntry = 112, kAddButton = 145;

    const auto toStylesPage = [](ToolboxRun& ioRun) {
        ioRun.AddOpenToolbox();
        ioRun.Add("the style sheets page", [&ioRun] {
            const std::string page = ioRun.Toolbox("Users");
            return !page.empty() && ioRun.Click(page, "Style");
        });
        ioRun.Add("its window", [&ioRun] {
            if (ioRun.Toolbox("Style Sheets").empty())
                return false;
            Pause(800);
            return true;
        });
    };
    ToolboxRun first(root);
    toStylesPage(first);
    first.Add("a sheet typed and added", [&] {
        const std::string page = first.Toolbox("Style Sheets");
        ovak::VPoint label;
        if (!first.Shows(page, "New style", &label))
            return false;   // not drawn yet
        ClickInWindow(page, {label.x, label.y + kNameEntry});
        ToolboxRun::Type("Heading");
        ClickInWindow(page, {label.x, label.y + kFontEntry});
        ToolboxRun::Type("DejaVu Serif");
        ClickInWindow(page, {label.x, label.y + kSizeEntry});
        ToolboxRun::Type("18");
        ClickInWindow(page, {label.x, label.y + kAddButton});
        return true;
    });
    first.Add("Heading listed", [&] { return first.Shows(first.Toolbox("Style Sheets"), "Heading"); });
    first.AddEnd("Style Sheets");
    const auto r1 = first.RunWith(open);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;

    ToolboxRun second(root);
    toStylesPage(second);
    second.Add("Heading listed again", [&] {
        if (!second.Shows(second.Toolbox("Style Sheets"), "Heading"))
            second.Fail("the next run's style sheets page does not list Heading");
        return true;
    });
    second.AddEnd("Style Sheets");
    const auto r2 = second.RunWith(open);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

// The Resources page of a project: Add File opens the desktop's file
// chooser, the PNG whose path is typed there is copied into the project's
// Resources folder and shows as a thumbnail of its picture; the next run's
// page shows it again.
TEST(DesignToolbox, TheResourcesPageAddsAFileThatTheNextRunShowsAsAThumbnail)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    fs::create_directories(root / "Shop/Resources");
    fs::create_directories(root / "outside");
    ASSERT_NO_FATAL_FAILURE(WritePNG(root / "outside/Sunset.png", 60, 0.8, 0.2, 0.6));   // (204, 51, 153)
    const int kThumbnailPixels = 900;

    // Opens the toolbox's Resources page and shows the thumbnails.
    const auto toThumbnails = [](ToolboxRun& ioRun) {
        ioRun.AddOpenToolbox();
        ioRun.Add("the resources page", [&ioRun] {
            const std::string page = ioRun.Toolbox("Users");
            // Its capital matches the drawing less well than the rest.
            return !page.empty() && ioRun.Click(page, "esources");
        });
        ioRun.Add("its thumbnails", [&ioRun] {
            const std::string page = ioRun.Toolbox("Resources");
            if (page.empty())
                return false;
            Pause(800);
            return ioRun.Click(page, "Thumbnails");
        });
    };
    ToolboxRun first(root);
    toThumbnails(first);
    first.Add("Add File", [&] { return first.Click(first.Toolbox("Resources"), "Add"); });
    first.Add("the file chooser", [&] {
        const std::string chooser = WindowMatching("^Open File$");
        if (chooser.empty())
            return false;
        Pause(600);
        xvfb::Run({"xdotool", "windowraise", chooser});
        xvfb::Run({"xdotool", "windowfocus", "--sync", chooser});
        xvfb::Run({"xdotool", "key", "ctrl+l"});
        Pause(300);
        ToolboxRun::Type((root / "outside/Sunset.png").string());
        Pause(300);
        xvfb::Run({"xdotool", "key", "Return"});
        return true;
    });
    first.Add("its thumbnail shown", [&] {
        if (!WindowMatching("^Open File$").empty())
            return false;
        (void)first.Shows(first.Toolbox("Resources"), "Thumbnails");   // a picture of the window
        return PixelsOfColour(first.Shot(), 204, 51, 153) >= kThumbnailPixels;
    });
    first.AddEnd("Resources", "Done");
    const auto r1 = first.Run(project);
    ASSERT_EQ(first.Failure(), "") << first.Shot() << "\n" << r1.fErr;
    ASSERT_TRUE(first.Finished()) << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    EXPECT_TRUE(fs::exists(root / "Shop/Resources/Sunset.png"));
    EXPECT_TRUE(fs::exists(root / "outside/Sunset.png")) << "copied, not moved";

    ToolboxRun second(root);
    toThumbnails(second);
    second.Add("the thumbnail shown again", [&] {
        Pause(800);
        (void)second.Shows(second.Toolbox("Resources"), "Thumbnails");
        if (PixelsOfColour(second.Shot(), 204, 51, 153) < kThumbnailPixels)
            second.Fail("the next run's Resources page does not show the file's thumbnail");
        return true;
    });
    second.AddEnd("Resources", "Done");
    const auto r2 = second.Run(project);
    EXPECT_EQ(second.Failure(), "") << second.Shot() << "\n" << r2.fErr;
    EXPECT_TRUE(second.Finished()) << r2.fErr;
    EXPECT_EQ(r2.fStatus, 0) << r2.fErr;
}

}   // namespace
