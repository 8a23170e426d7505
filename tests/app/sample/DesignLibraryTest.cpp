// Object libraries of a project on the test program's private display,
// driven with clicks and keys: a button copied in one project form's
// editor is pasted into a new library from its window's context menu,
// copied out of the library the same way and pasted into another form,
// whose saved file holds the button as it was; the library opened again in
// the next run still lists the item.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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
    ovak::VPoint item;
    const ovak::VRect menu{std::max(0.0, inAt.x - 20), std::max(0.0, inAt.y - 300), 400, 600};
    if (!WaitUntil([&] { return FindOnScreen("root", inShot, inItem, menu, item, Drawing::kMenus); }, 6)) {
        xvfb::Run({"xdotool", "key", "Escape"});
        return false;
    }
    ClickAt(item);
    // Closed once chosen: while it is open it holds the pointer and keys.
    return WaitUntil([&] { return !FindOnScreen("root", inShot, inItem, menu, item, Drawing::kMenus); }, 6);
}

// A press at one point, slow moves in small steps (the windows under the
// mouse follow it) and the release at the other.
void SlowDragFromTo(const ovak::VPoint& inFrom, const ovak::VPoint& inTo)
{
    const auto at = [](double inX, double inY) {
        return std::vector<std::string>{std::to_string(int(inX)), std::to_string(int(inY))};
    };
    std::vector<std::string> press = {"xdotool", "mousemove", "--sync"};
    for (const std::string& a : at(inFrom.x, inFrom.y))
        press.push_back(a);
    xvfb::Run(press);
    xvfb::Run({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step) {
        std::vector<std::string> move = {"xdotool", "mousemove", "--sync"};
        for (const std::string& a :
             at(inFrom.x + (inTo.x - inFrom.x) * step / kSteps, inFrom.y + (inTo.y - inFrom.y) * step / kSteps))
            move.push_back(a);
        xvfb::Run(move);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xvfb::Run({"xdotool", "mouseup", "1"});
}

// The project's forms folder with the forms Panel (a button Checkout) and
// Other (empty but for a text Anchor).
fs::path WriteForms(const fs::path& inRoot)
{
    const fs::path forms = inRoot / "Shop/Project/Sources/Forms";
    fs::create_directories(forms / "Panel");
    fs::create_directories(forms / "Other");
    apptest::WriteFile((forms / "Panel/form.8ZForm").string(),
                       "{\"destination\": \"detailScreen\", \"width\": 400, \"height\": 300, \"pages\": [null, "
                       "{\"objects\": {\"Checkout\": {\"type\": \"button\", \"left\": 40, \"top\": 40, "
                       "\"width\": 123, \"height\": 24, \"text\": \"Checkout\"}}}]}\n");
    apptest::WriteFile((forms / "Other/form.8ZForm").string(),
                       "{\"destination\": \"detailScreen\", \"width\": 400, \"height\": 300, \"pages\": [null, "
                       "{\"objects\": {\"Anchor\": {\"type\": \"text\", \"left\": 200, \"top\": 60, "
                       "\"width\": 80, \"height\": 16, \"text\": \"Anchor\"}}}]}\n");
    return forms;
}

// Opens the forms from the Explorer, Panel above Other, and moves the
// Explorer and the property list out of the way; empty, or why it failed.
std::string OpenPanelAndOther(std::string& outPanel, std::string& outOther, const std::string& inShot)
{
    const std::string explorer = WindowMatching("^Explorer$");
    ovak::VPoint where;
    for (auto [name, title, window, top] :
         {std::tuple{"Panel", "^Form: Panel$", &outPanel, 30}, std::tuple{"Other", "^Form: Other$", &outOther, 450}}) {
        if (!FindOnScreen(explorer, inShot, name, ovak::VRect{0, 60, 2000, 2000}, where))
            return std::string("no ") + name + " form on the Explorer's forms page";
        DoubleClickAt(where);
        if (!WaitUntil([&, title = title, window = window] { return !(*window = WindowMatching(title)).empty(); }))
            return std::string(name) + " did not open in its editor";
        if (!WaitUntilDrawn(*window) || !MoveWindow(*window, 0, top))
            return std::string(name) + "'s editor was not drawn where it was moved";
    }
    if (std::string properties = WindowMatching("^Property List$"); !properties.empty())
        (void)MoveWindow(properties, 1300, 820);
    (void)MoveWindow(explorer, 760, 700);
    return std::string();
}

// File > New Object Library with the chooser's answer; the library's
// window, moved to the right of the forms; empty when it did not open.
std::string NewLibraryWindow(const fs::path& inLibrary, const std::string& inShot, std::string& outFailed)
{
    if (!ChooseInMenu("File", "New Object", inShot)) {
        outFailed = "no New Object Library item in the File menu";
        return std::string();
    }
    if (!ChooseInFileChooser("^New Object Library$", inLibrary)) {
        outFailed = "no file chooser for the new library";
        return std::string();
    }
    std::string window;
    if (!WaitUntil([&] { return !(window = WindowMatching("^Object Library : Shapes$")).empty(); })) {
        outFailed = "the new library's window did not open";
        return std::string();
    }
    if (!MoveWindow(window, 720, 40) || !WaitUntilDrawn(window)) {
        outFailed = "the new library's window was not drawn where it was moved";
        return std::string();
    }
    return window;
}

// The text of the form file of a form folder.
std::string FormFileText(const fs::path& inFolder) { return apptest::ReadFile((inFolder / "form.8ZForm").string()); }

// File > Open Object Library... of a new run: the library's window opens
// and lists its item "Object 1"; then File > Quit. Empty, else what failed.
std::string OpenLibraryAgainWithItem(const fs::path& inLibraryFile, const std::string& inShot)
{
    ovak::VPoint where;
    xvfb::Run({"xdotool", "mousemove", "--sync", "18", "11", "click", "1"});
    if (!WaitUntil(
            [&] {
                return FindOnScreen("root", inShot, "New Object", ovak::VRect{0, 0, 2000, 2000}, where,
                                    Drawing::kMenus);
            },
            10))
        return "the File menu did not open";
    // Open Object Library, clicked where the open menu shows it.
    if (!FindOnScreen("root", inShot, "Open Object", ovak::VRect{0, 0, 2000, 2000}, where, Drawing::kMenus,
                      ovak::kFontFaceNormal, 0.7))
        return "no Open Object Library item in the File menu";
    ClickAt(where);
    if (!ChooseInFileChooser("^Open Object Library$", inLibraryFile))
        return "no file chooser for the library to open";
    std::string window;
    if (!WaitUntil([&] { return !(window = WindowMatching("^Object Library : Shapes$")).empty(); }))
        return "the library did not open again";
    if (!WaitUntil(
            [&] {
                return FindOnScreen(window, inShot, "Object 1", ovak::VRect{0, 0, 2000, 2000}, where, Drawing::kLabels,
                                    ovak::kFontFaceNormal, 0.7);
            },
            8))
        return "the library opened again without its item";
    QuitFromMenu();   // File > Quit
    return std::string();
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
            for (auto [name, title, window, top] : {std::tuple{"Panel", "^Form: Panel$", &panel, 30},
                                                    std::tuple{"Other", "^Form: Other$", &other, 450}}) {
                if (!FindOnScreen(explorer, shot, name, rows, where))
                    return std::string("no ") + name + " form on the Explorer's forms page";
                DoubleClickAt(where);
                if (!WaitUntil(
                        [&, title = title, window = window] { return !(*window = WindowMatching(title)).empty(); }))
                    return std::string(name) + " did not open in its editor";
                if (!WaitUntilDrawn(*window) || !MoveWindow(*window, 0, top))
                    return std::string(name) + "'s editor was not drawn where it was moved";
            }
            if (std::string properties = WindowMatching("^Property List$"); !properties.empty())
                (void)MoveWindow(properties, 1300, 820);
            (void)MoveWindow(explorer, 760, 700);
            // Panel's button, selected with Ctrl+A and copied with Ctrl+C.
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen(panel, shot, "Checkout", ovak::VRect{0, 150, 700, 300}, where,
                                            Drawing::kLabels, ovak::kFontFaceNormal, 0.7);
                    },
                    10))
                return "no Checkout button on Panel";
            // The form's view takes the keys; the application reads the
            // click, the keys and the menu's clicks after them in the order
            // they were sent.
            ClickAt(where);
            xvfb::Run({"xdotool", "windowfocus", "--sync", panel});
            xvfb::Run({"xdotool", "key", "ctrl+a"});
            xvfb::Run({"xdotool", "key", "ctrl+c"});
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
            if (!MoveWindow(window, 720, 40) || !WaitUntilDrawn(window))
                return "the new library's window was not drawn where it was moved";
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
            QuitFromMenu();   // File > Quit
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
    const auto again =
        RunInDesign(root, {"--project", project}, [&] { return OpenLibraryAgainWithItem(libraryFile, shot); });
    EXPECT_EQ(again.fFailed, "") << shot << "\n" << again.fResult.fErr;
    EXPECT_FALSE(again.fResult.fTimedOut) << again.fResult.fErr;
    EXPECT_EQ(again.fResult.fStatus, 0) << again.fResult.fErr;
}

// The button Checkout of the form Panel dragged with the mouse out of its
// editor and dropped on a new project library's window: the library gains
// an item, a form file of its own holding the button with its title and
// size; Panel keeps its button where it was and has no unsaved
// change. The next run opens the library again from File > Open Object
// Library and lists the item.
TEST(DesignLibrary, AButtonDraggedOutOfAFormOntoALibraryWindowBecomesAnItem)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path forms = WriteForms(root);
    const std::string panelBefore = FormFileText(forms / "Panel");
    const fs::path library = root / "Shapes";
    const fs::path libraryFile = library / "Project/Shapes.8ZProject";
    const fs::path libraryForms = library / "Project/Sources/Forms";
    const std::vector<std::string> button = {"\"type\": \"button\"", "\"text\": \"Checkout\"", "\"width\": 123"};
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string panel, other, failed;
            if (failed = OpenPanelAndOther(panel, other, shot); !failed.empty())
                return failed;
            const std::string window = NewLibraryWindow(library, shot, failed);
            if (window.empty())
                return failed;
            reached = "library made";
            ovak::VPoint where;
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen(panel, shot, "Checkout", ovak::VRect{0, 150, 700, 300}, where,
                                            Drawing::kLabels, ovak::kFontFaceNormal, 0.7);
                    },
                    10))
                return "no Checkout button on Panel";
            const ovak::VPoint origin = WindowOrigin(window);
            ClickAt(where);   // Panel in front, its button selected
            // The drag presses where the click was: past the toolkit's
            // double-click time, or the two would be one double click.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            SlowDragFromTo(where, ovak::VPoint{origin.x + 150, origin.y + 150});
            reached = "dragged onto the library";
            std::string item;
            if (!WaitUntil(
                    [&] {
                        for (const auto& entry : fs::directory_iterator(libraryForms))
                            if (fs::is_regular_file(entry.path() / "form.8ZForm"))
                                item = FormFileText(entry.path());
                        return HoldsAll(item, button);
                    },
                    8))
                return "the library's item does not hold the button:\n" + item;
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen(window, shot, "Object 1", ovak::VRect{0, 0, 2000, 2000}, where,
                                            Drawing::kLabels, ovak::kFontFaceNormal, 0.7);
                    },
                    8))
                return "the library's window does not list its new item";
            reached = "item listed";
            if (WindowMatching("^Form: Panel$").empty())
                return "Panel shows unsaved changes after a drag that changed nothing";
            QuitFromMenu();   // File > Quit
            return std::string();
        },
        180000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    EXPECT_EQ(FormFileText(forms / "Panel"), panelBefore) << "the drag moved Panel's button";
    if (!run.fFailed.empty())
        return;
    const auto again =
        RunInDesign(root, {"--project", project}, [&] { return OpenLibraryAgainWithItem(libraryFile, shot); });
    EXPECT_EQ(again.fFailed, "") << shot << "\n" << again.fResult.fErr;
    EXPECT_FALSE(again.fResult.fTimedOut) << again.fResult.fErr;
    EXPECT_EQ(again.fResult.fStatus, 0) << again.fResult.fErr;
}

// An item of a project library (Panel's button dragged into it) dragged
// with the mouse from the library's window onto the form Other in its
// editor: Other gains the item's button,
// its title and size kept, its top left corner where it was dropped (below
// the text Anchor); saved, the form file holds it. Undone and saved again,
// the file no longer has it.
TEST(DesignLibrary, AnItemDraggedFromALibraryWindowOntoAFormLandsAtTheDropPoint)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path forms = WriteForms(root);
    const fs::path otherFile = forms / "Other/form.8ZForm";
    const std::vector<std::string> button = {"\"type\": \"button\"", "\"text\": \"Checkout\"", "\"width\": 123"};
    // The pasted button's place in Other's saved file.
    const auto placeOfButton = [&](int& outLeft, int& outTop) {
        const std::string text = apptest::ReadFile(otherFile.string());
        const size_t at = text.find("\"type\": \"button\"");
        if (at == std::string::npos)
            return false;
        const auto number = [&](const char* inKey) {
            const size_t key = text.find(inKey, at);
            return key == std::string::npos ? -1 : std::atoi(text.c_str() + key + std::strlen(inKey));
        };
        outLeft = number("\"left\": ");
        outTop = number("\"top\": ");
        return true;
    };
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string panel, other, failed;
            if (failed = OpenPanelAndOther(panel, other, shot); !failed.empty())
                return failed;
            ovak::VPoint where, anchor;
            // Panel's button dragged into a new library.
            const std::string window = NewLibraryWindow(root / "Shapes", shot, failed);
            if (window.empty())
                return failed;
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen(panel, shot, "Checkout", ovak::VRect{0, 150, 700, 300}, where,
                                            Drawing::kLabels, ovak::kFontFaceNormal, 0.7);
                    },
                    10))
                return "no Checkout button on Panel";
            ClickAt(where);
            // The drag presses where the click was: past the toolkit's
            // double-click time, or the two would be one double click.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            const ovak::VPoint origin = WindowOrigin(window);
            SlowDragFromTo(where, ovak::VPoint{origin.x + 150, origin.y + 150});
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen(window, shot, "Object 1", ovak::VRect{0, 0, 2000, 2000}, where,
                                            Drawing::kLabels, ovak::kFontFaceNormal, 0.7);
                    },
                    8))
                return "the library's window does not list its item";
            reached = "library filled";
            // The item's picture, above its name, dragged onto Other below
            // its text Anchor.
            if (!FindOnScreen(other, shot, "Anchor", ovak::VRect{0, 150, 700, 300}, anchor, Drawing::kLabels,
                              ovak::kFontFaceNormal, 0.7))
                return "no Anchor text on Other";
            ClickAt(ovak::VPoint{where.x, where.y - 50});   // the library in front, its item selected
            // The drag presses where the click was: past the toolkit's
            // double-click time, or the two would be one double click.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            SlowDragFromTo(ovak::VPoint{where.x, where.y - 50}, ovak::VPoint{anchor.x, anchor.y + 70});
            reached = "dragged onto Other";
            if (!WaitUntil([&] { return !(other = WindowMatching("^\\*Form: Other$")).empty(); }, 8))
                return "the drop changed nothing in Other";
            ClickAt(ovak::VPoint{anchor.x + 200, anchor.y - 30});   // Other in front, on an empty place
            xvfb::Run({"xdotool", "windowfocus", "--sync", other});
            xvfb::Run({"xdotool", "key", "ctrl+s"});
            if (!WaitUntil([&] { return HoldsAll(apptest::ReadFile(otherFile.string()), button); }, 8))
                return "Other's file does not hold the dropped button:\n" + apptest::ReadFile(otherFile.string());
            int left = -1, top = -1;
            (void)placeOfButton(left, top);
            // Anchor's text is at 200, 60 in the form, 80 wide and 16 high;
            // the drop was 70 pixels below the middle of its text.
            if (left < 180 || left > 270 || top < 115 || top > 160)
                return "the button is not where it was dropped: " + std::to_string(left) + ", " + std::to_string(top) +
                       "\n" + apptest::ReadFile(otherFile.string());
            reached = "saved";
            // Undone, saved again: the button is gone.
            xvfb::Run({"xdotool", "windowfocus", "--sync", other});
            xvfb::Run({"xdotool", "key", "ctrl+z"});
            xvfb::Run({"xdotool", "key", "ctrl+s"});
            if (!WaitUntil([&] { return !placeOfButton(left, top); }, 8))
                return "the undone drop is still in Other's file:\n" + apptest::ReadFile(otherFile.string());
            QuitFromMenu();   // File > Quit
            return std::string();
        },
        180000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}
