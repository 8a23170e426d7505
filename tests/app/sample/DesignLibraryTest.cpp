// Object libraries of a project on the test program's private display,
// driven with clicks and keys: a button copied in one project form's
// editor is pasted into a new library from its window's context menu,
// copied out of the library the same way and pasted into another form,
// whose saved file holds the button as it was; the library opened again in
// the next run still lists the item.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;
using namespace designscreen;

namespace {

// The text of the only form file below the folder, empty when there is
// none or more than one.
std::string OnlyFormFile(const fs::path& inForms)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(inForms, error); !error && it != fs::end(it); it.increment(error))
        if (it->path().filename() == "form.8ZForm")
            found.push_back(it->path());
    return found.size() == 1 ? apptest::ReadFile(found.front().string()) : std::string();
}

bool HoldsAll(const std::string& inText, const std::vector<std::string>& inParts)
{
    for (const std::string& part : inParts)
        if (inText.find(part) == std::string::npos)
            return false;
    return !inText.empty();
}

// Chooses an item of the context menu that a right click at that point
// opens (the product's pop-up, drawn by the toolkit).
bool ChooseInContextMenu(const ovak::VPoint& inAt, const char* inItem, const std::string& inShot)
{
    xvfb::Run(
        {"xdotool", "mousemove", "--sync", std::to_string(int(inAt.x)), std::to_string(int(inAt.y)), "click", "3"});
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ovak::VPoint item;
    const ovak::VRect menu{std::max(0.0, inAt.x - 20), std::max(0.0, inAt.y - 300), 400, 600};
    if (!WaitUntil([&] { return FindOnScreen("root", inShot, inItem, menu, item, Drawing::kMenus); }, 6)) {
        xvfb::Run({"xdotool", "key", "Escape"});
        return false;
    }
    ClickAt(item);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return true;
}

}   // namespace

// File > New Object Library in a project makes a project library. The
// button "Checkout" of the form Panel, selected with Ctrl+A and copied
// with Ctrl+C, goes into the library through its context menu's Paste: the
// library's new item is a form file of its own holding the button. Copied
// out of the library (a click on the item, Copy in the context menu) and
// pasted with Ctrl+V into the form Other, saved: Other's file holds the
// button with its title and size. The next run opens the library from File
// > Open Object Library, and its window lists the item again.
TEST(DesignLibrary, AButtonGoesIntoAProjectLibraryAndOutIntoAnotherForm)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path forms = root / "Shop/Project/Sources/Forms";
    fs::create_directories(forms / "Panel");
    fs::create_directories(forms / "Other");
    apptest::WriteFile((forms / "Panel/form.8ZForm").string(),
                       "{\"destination\": \"detailScreen\", \"width\": 400, \"height\": 300, \"pages\": [null, "
                       "{\"objects\": {\"Checkout\": {\"type\": \"button\", \"left\": 40, \"top\": 40, "
                       "\"width\": 123, \"height\": 24, \"text\": \"Checkout\"}}}]}\n");
    apptest::WriteFile((forms / "Other/form.8ZForm").string(),
                       "{\"destination\": \"detailScreen\", \"width\": 400, \"height\": 300, "
                       "\"pages\": [null, {\"objects\": {}}]}\n");
    const fs::path library = root / "Shapes";
    const fs::path libraryFile = library / "Project/Shapes.8ZProject";
    const fs::path libraryForms = library / "Project/Sources/Forms";
    const std::vector<std::string> button = {"\"type\": \"button\"", "\"text\": \"Checkout\"", "\"width\": 123"};
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect rows{0, 60, 2000, 2000};
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            const std::string explorer = WindowMatching("^Explorer$");
            // Both forms open in their editors, one above the other.
            std::string panel, other;
            for (auto [name, title, window, top] : {std::tuple{"Panel", "^Form: Panel$", &panel, "30"},
                                                    std::tuple{"Other", "^Form: Other$", &other, "450"}}) {
                if (!FindOnScreen(explorer, shot, name, rows, where))
                    return std::string("no ") + name + " form on the Explorer's forms page";
                DoubleClickAt(where);
                if (!WaitUntil(
                        [&, title = title, window = window] { return !(*window = WindowMatching(title)).empty(); }))
                    return std::string(name) + " did not open in its editor";
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                xvfb::Run({"xdotool", "windowmove", *window, "0", top});
            }
            if (std::string properties = WindowMatching("^Property List$"); !properties.empty())
                xvfb::Run({"xdotool", "windowmove", properties, "1300", "820"});
            xvfb::Run({"xdotool", "windowmove", explorer, "760", "700"});
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            // Panel's button, selected with Ctrl+A and copied with Ctrl+C.
            if (!FindOnScreen(panel, shot, "Checkout", ovak::VRect{0, 150, 700, 300}, where, Drawing::kLabels,
                              ovak::kFontFaceNormal, 0.7))
                return "no Checkout button on Panel";
            ClickAt(where);   // the form's view takes the keys
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            xvfb::Run({"xdotool", "windowfocus", "--sync", panel});
            xvfb::Run({"xdotool", "key", "ctrl+a"});
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            xvfb::Run({"xdotool", "key", "ctrl+c"});
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            reached = "copied from Panel";
            if (!ChooseInMenu("File", "New Object", shot))
                return "no New Object Library item in the File menu";
            if (!ChooseInFileChooser("^New Object Library$", library))
                return "no file chooser for the new library";
            std::string window;
            if (!WaitUntil([&] { return !(window = WindowMatching("^Object Library : Shapes$")).empty(); }))
                return "the new library's window did not open";
            if (!fs::is_regular_file(libraryFile))
                return "the new library is no project";
            xvfb::Run({"xdotool", "windowmove", window, "720", "40"});
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            reached = "library made";
            // Into the library: Paste in its context menu.
            const ovak::VPoint origin = WindowOrigin(window);
            if (!ChooseInContextMenu(ovak::VPoint{origin.x + 150, origin.y + 150}, "Paste", shot))
                return "no Paste item in the library's context menu";
            if (!WaitUntil([&] { return HoldsAll(OnlyFormFile(libraryForms), button); }, 8))
                return "the library's item does not hold the button:\n" + OnlyFormFile(libraryForms);
            const ovak::VRect all{0, 0, 2000, 2000};
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen(window, shot, "Object 1", all, where, Drawing::kLabels,
                                            ovak::kFontFaceNormal, 0.7);
                    },
                    8))
                return "the library's window does not list its new item";
            reached = "pasted into the library";
            // Out of the library: the item selected, Copy in the context menu.
            ClickAt(ovak::VPoint{where.x, where.y - 50});
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (!ChooseInContextMenu(ovak::VPoint{where.x, where.y - 50}, "Copy", shot))
                return "no Copy item in the library's context menu";
            reached = "copied from the library";
            // Into Other with Ctrl+V, saved with Ctrl+S.
            xvfb::Run({"xdotool", "windowfocus", "--sync", other});
            xvfb::Run({"xdotool", "key", "ctrl+v"});
            if (!WaitUntil([&] { return !(other = WindowMatching("^\\*Form: Other$")).empty(); }, 5))
                return "Ctrl+V pasted nothing into Other";
            xvfb::Run({"xdotool", "windowfocus", "--sync", other});
            xvfb::Run({"xdotool", "key", "ctrl+s"});
            const fs::path otherFile = forms / "Other/form.8ZForm";
            if (!WaitUntil([&] { return HoldsAll(apptest::ReadFile(otherFile.string()), button); }, 8))
                return "Other's file does not hold the pasted button:\n" + apptest::ReadFile(otherFile.string());
            reached = "pasted into Other";
            ChooseInFirstMenu("Up");   // File > Quit
            return std::string();
        },
        180000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    if (!run.fFailed.empty())
        return;
    // Closed with the run, the library opens again with its item.
    const auto again = RunInDesign(root, {"--project", project}, [&]() -> std::string {
        xvfb::Run({"xdotool", "mousemove", "--sync", "18", "11", "click", "1"});
        if (!WaitUntil(
                [&] {
                    return FindOnScreen("root", shot, "New Object", ovak::VRect{0, 0, 2000, 2000}, where,
                                        Drawing::kMenus);
                },
                10))
            return "the File menu did not open";
        xvfb::Run({"xdotool", "key", "--delay", "150", "Down", "Down", "Down", "Down", "Return"});
        if (!ChooseInFileChooser("^Open Object Library$", libraryFile))
            return "no file chooser for the library to open";
        std::string window;
        if (!WaitUntil([&] { return !(window = WindowMatching("^Object Library : Shapes$")).empty(); }))
            return "the library did not open again";
        if (!WaitUntil(
                [&] {
                    return FindOnScreen(window, shot, "Object 1", ovak::VRect{0, 0, 2000, 2000}, where,
                                        Drawing::kLabels, ovak::kFontFaceNormal, 0.7);
                },
                8))
            return "the library opened again without its item";
        ChooseInFirstMenu("Up");   // File > Quit
        return std::string();
    });
    EXPECT_EQ(again.fFailed, "") << shot << "\n" << again.fResult.fErr;
    EXPECT_FALSE(again.fResult.fTimedOut) << again.fResult.fErr;
    EXPECT_EQ(again.fResult.fStatus, 0) << again.fResult.fErr;
}
