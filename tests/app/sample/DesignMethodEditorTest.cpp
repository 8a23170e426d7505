// The method editor and the runs of the Design environment on the test
// program's private display, driven with real clicks and keys on the built
// application: a new form's button gets an object method typed in the
// method editor, the form runs from its editor and the button's click shows
// the method's alert; a project method typed with an error runs from
// Run > Method..., its error dialog's Edit opens it at the failed line; a
// method file written on disk while the application runs keeps its bytes.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;
using namespace designscreen;

namespace {

const ovak::VRect kWholeScreen{0, 0, 2000, 2000};

bool HoldsEach(const fs::path& inFile, std::initializer_list<const char*> inPieces)
{
    const std::string text = apptest::ReadFile(inFile.string());
    for (const char* piece : inPieces)
        if (text.find(piece) == std::string::npos)
            return false;
    return true;
}

// Types a method's code into the method editor's code area, replacing
// what it shows; each element of inLines a line.
void TypeMethodCode(const std::string& inEditor, std::initializer_list<const char*> inLines)
{
    ClickInWindow(inEditor, ovak::VPoint{300, 250});
    // The keys go to the window that has the focus: the editor's, once the
    // display says so (the click gives its code area the toolkit's focus
    // before the keys that follow it are read).
    xvfb::Run({"xdotool", "windowfocus", "--sync", inEditor});
    xvfb::Run({"xdotool", "key", "ctrl+a"});
    bool first = true;
    for (const char* line : inLines) {
        if (!first)
            xvfb::Run({"xdotool", "key", "Return"});
        first = false;
        xvfb::Run({"xdotool", "type", "--delay", "40", line});
    }
}

// The code area of a method editor's window in a picture of it: the
// margin's face (a light grey of its own) begins at its top left, the text
// after the margin. False when the picture shows none.
struct CodeArea {
    int fLeft = 0, fTop = 0, fText = 0;
    // The top of a line (from 0) of the area, its lines being inLineHeight high.
    int LineTop(int inLine, int inLineHeight = 16) const { return fTop + 2 + inLine * inLineHeight; }
};

bool FindCodeArea(const std::string& inEditor, const std::string& inShot, CodeArea& outArea)
{
    xvfb::Run({"import", "-window", inEditor, inShot});
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    bool found = false;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const auto rgb = [&](int inX, int inY) {
            uint32_t pixel;
            std::memcpy(&pixel, data + size_t(inY) * size_t(stride) + size_t(inX) * 4, 4);
            return pixel & 0xFFFFFFu;
        };
        const int y = height * 2 / 3;
        int x = 0;
        while (x < width && rgb(x, y) != 0xF0F0F0u)
            ++x;
        int text = x;
        while (text < width && rgb(text, y) != 0xFFFFFFu)
            ++text;
        int top = y;
        while (top > 0 && rgb(x + 3, top - 1) == 0xF0F0F0u)
            --top;
        if (x < width && text < width) {
            outArea = CodeArea{x, top, text};
            found = true;
        }
    }
    cairo_surface_destroy(image);
    return found;
}

// How many pixels of an area of the last picture taken have a colour the
// predicate takes.
int CountPixels(const std::string& inShot, const ovak::VRect& inArea,
                const std::function<bool(int inRed, int inGreen, int inBlue)>& inTakes)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    int count = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (int y = std::max(0, int(inArea.y)); y < std::min(height, int(inArea.y + inArea.height)); ++y)
            for (int x = std::max(0, int(inArea.x)); x < std::min(width, int(inArea.x + inArea.width)); ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
                if (inTakes(int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)))
                    ++count;
            }
    }
    cairo_surface_destroy(image);
    return count;
}

// The pixels of the code a method editor draws now (its text beside the
// margin), empty when it shows no code area.
std::string CodePixels(const std::string& inEditor, const std::string& inShot)
{
    CodeArea area;
    if (!FindCodeArea(inEditor, inShot, area))
        return std::string();
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    std::string pixels;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (int y = area.fTop; y < height; ++y)
            pixels.append(reinterpret_cast<const char*>(data) + size_t(y) * size_t(stride) + size_t(area.fText) * 4,
                          size_t(width - area.fText) * 4);
    }
    cairo_surface_destroy(image);
    return pixels;
}

// The code typed once the editor has drawn it: its code looks otherwise
// than inBefore (CodePixels before the keys), the same in two looks in a
// row (the keys sent are read some time later on a loaded machine).
bool CodeRedrawn(const std::string& inEditor, const std::string& inShot, const std::string& inBefore)
{
    std::string last;
    return WaitUntil(
        [&] {
            const std::string now = CodePixels(inEditor, inShot);
            const bool still = !now.empty() && now != inBefore && now == last;
            last = now;
            return still;
        },
        10);
}

bool IsRed(int inRed, int inGreen, int inBlue) { return inRed > 180 && inGreen < 90 && inBlue < 90; }

}   // namespace

// From a project without a form: Design > New Form, the object bar's
// Button tool draws a button and its Input tool an input, the button's contextual menu's Object Method
// opens the method editor, where the method is typed and saved; the form
// saved holds the button's click event and its method; Run form opens the
// form in a window of its own, a click on its button shows the alert, and
// closing the window (Escape) leaves the editor as it was.
TEST(DesignMethodEditor, AButtonsObjectMethodTypedInTheEditorRunsWhenTheRunFormsButtonIsClicked)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path forms = root / "Shop/Project/Sources/Forms";
    const fs::path form = forms / "Form1/form.8ZForm", method = forms / "Form1/ObjectMethods/Button1.8zm";
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            (void)MoveWindow(WindowMatching("^Explorer$"), 1050, 600);
            if (!ChooseInMenu("Design", "New Form", shot))
                return "no New Form item in the Design menu";
            std::string editor, properties;
            if (!WaitUntil([&] {
                    editor = WindowMatching("^Form: Form1$");
                    properties = WindowMatching("^Property List$");
                    return !editor.empty() && !properties.empty();
                }))
                return "New Form opened no editor";
            (void)MoveWindow(properties, 760, 560);
            ovak::VPoint form0, where;
            if (!FormOrigin(editor, shot, form0))
                return "the editor shows no rulers to place the form by";
            const auto at = [&form0](double inX, double inY) { return ovak::VPoint{form0.x + inX, form0.y + inY}; };
            // The Button tool, by its picture on the object bar.
            if (!ClickTool(editor, shot, "Images/PropertyList/kind14.png"))
                return "no Button tool on the object bar";
            DragFromTo(at(36, 28), at(136, 58));
            if (!WaitUntil([&] { return !WindowMatching("^\\*Form: Form1$").empty(); }, 5))
                return "dragging on the form with the Button tool made nothing";
            // An input under it, by the Input tool's picture.
            if (!ClickTool(editor, shot, "Images/PropertyList/kind13.png"))
                return "no Input tool on the object bar";
            DragFromTo(at(36, 90), at(186, 112));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            reached = "drawn";
            // Object Method, from the button's contextual menu.
            const ovak::VPoint button = at(86, 43);
            xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(button.x)), std::to_string(int(button.y)),
                       "click", "3"});
            ovak::VPoint item;
            if (!WaitUntil(
                    [&] { return FindOnScreen("root", shot, "Object Method", kWholeScreen, item, Drawing::kMenus); },
                    8)) {
                xvfb::Run({"xdotool", "key", "Escape"});
                return "no Object Method item in the button's menu";
            }
            ClickAt(item);
            std::string methodEditor;
            if (!WaitUntil([&] { return !(methodEditor = WindowMatching("^Object Method: Form1.Button1$")).empty(); },
                           10))
                return "Object Method opened no method editor";
            (void)WaitUntilDrawn(methodEditor);
            reached = "editor";
            TypeMethodCode(methodEditor, {"Show alert(\"hi\")"});
            if (!ClickTitled(methodEditor, shot, "Save", ovak::VRect{0, 0, 640, 90}))
                return "no Save button in the method editor";
            if (!WaitUntil([&] { return HoldsEach(method, {"Show alert(\"hi\")"}); }, 5))
                return "Save did not write the object method:\n" + apptest::ReadFile(method.string());
            if (!ClickTitled(methodEditor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            if (!WaitUntil([&] { return WindowMatching("^Object Method: Form1.Button1$").empty(); }, 5))
                return "Close left the method editor open";
            reached = "method saved";
            // The form, saved with the window's Save button.
            editor = WindowMatching("Form: Form1$");
            if (!ClickTool(editor, shot, "Save"))
                return "no Save button on the form editor's tool bar";
            if (!WaitUntil(
                    [&] {
                        return HoldsEach(form, {"\"onClick\"", "ObjectMethods/Button1.8zm", "\"input\""});
                    },
                    5))
                return "the saved form holds no click event:\n" + apptest::ReadFile(form.string());
            reached = "form saved";
            if (!ClickTool(editor, shot, "RunForm"))
                return "no Run form button on the form editor's tool bar";
            std::string running;
            if (!WaitUntil([&] { return !(running = WindowMatching("^Form1$")).empty(); }, 10))
                return "Run form opened no window";
            (void)WaitUntilDrawn(running);
            // The button where the editor drew it (the form's points are
            // the window's).
            ClickInWindow(running, ovak::VPoint{86, 47});
            reached = "clicked";
            // The alert of the method, over the running form.
            const ovak::VPoint place = WindowOrigin(running);
            const ovak::VRect over{place.x - 200, place.y - 100, 900, 600};
            const auto shows = [&](const char* inText) {
                return FindOnScreen("root", shot, inText, over, where, Drawing::kLabels) ||
                       FindOnScreen("root", shot, inText, over, where, Drawing::kMenus);
            };
            if (!WaitUntil([&] { return shows("hi"); }, 10) || !shows("OK"))
                return "the button's click showed no alert";
            reached = "alert";
            ClickAt(where);
            if (!WaitUntil([&] { return WindowMatching("^8z$").empty(); }, 10))
                return "OK left the alert open";
            xvfb::Run({"xdotool", "windowfocus", "--sync", running});
            xvfb::Run({"xdotool", "key", "Escape"});
            if (!WaitUntil([&] { return WindowMatching("^Form1$").empty(); }, 10))
                return "Escape left the running form open";
            if (WindowMatching("Form: Form1$").empty())
                return "the form editor went with the running form";
            reached = "closed";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    EXPECT_TRUE(HoldsEach(form, {"\"events\"", "\"onClick\""})) << apptest::ReadFile(form.string());
}

// A project method opened from the Explorer's methods page is typed with a
// command the language does not know on its second line and saved (under
// the attributes line a project method's file keeps); Run > Method... lists
// the project's methods, and the one chosen there runs; its error dialog's
// Edit opens it again in the method editor, which shows the failed line,
// the file's third, with its code.
TEST(DesignMethodEditor, EditInTheErrorDialogOpensTheFailedMethodAtItsLine)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path method = root / "Shop/Project/Sources/Methods/Faulty.8zm";
    apptest::WriteFile(method.string(), "$a:=1\n");
    // A method listed before it, which runs when the choice is not taken.
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/Aardvark.8zm").string(), "$z:=0\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string editor;
            if (std::string failed = OpenFromMethodsPage("Faulty", shot, editor); !failed.empty())
                return failed;
            reached = "editor";
            ovak::VPoint where;
            TypeMethodCode(editor, {"$a:=1", "NOSUCHCOMMAND(\"x\")", "$a:=2"});
            if (!ClickTitled(editor, shot, "Save", ovak::VRect{0, 0, 640, 90}))
                return "no Save button in the method editor";
            if (!WaitUntil([&] { return HoldsEach(method, {"NOSUCHCOMMAND"}); }, 5))
                return "Save did not write the method:\n" + apptest::ReadFile(method.string());
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            if (!WaitUntil([&] { return WindowMatching("^Method: Faulty$").empty(); }, 5))
                return "Close left the method editor open";
            reached = "saved";
            if (std::string failed = RunFromMethodDialog("Faulty", shot); !failed.empty())
                return failed;
            std::string error;
            if (!WaitUntil([&] { return !(error = WindowMatching("^Error$")).empty(); }, 10))
                return "the method's error showed no error dialog";
            (void)WaitUntilDrawn(error);
            reached = "error";
            // Its message whole, wrapped at the dialog's width: its end
            // shows.
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen(error, shot, "or a variable.", kWholeScreen, where, Drawing::kLabels) ||
                               FindOnScreen(error, shot, "or a variable.", kWholeScreen, where, Drawing::kProduct,
                                            ovak::kFontFaceNormal, 0.8);
                    },
                    5))
                return "the error dialog's message is cut at its edge";
            if (!ClickTitled(error, shot, "Edit"))
                return "no Edit button in the error dialog";
            if (!WaitUntil([&] { return !(editor = WindowMatching("^Method: Faulty$")).empty(); }, 10))
                return "Edit opened no method editor";
            (void)WaitUntilDrawn(editor);
            // The file's third line (under its attributes line and the
            // first line typed), as the error dialog said, with its code.
            if (!FindOnScreen(editor, shot, "Line 3: NOSUCHCOMMAND", ovak::VRect{0, 30, 640, 90}, where,
                              Drawing::kProduct, ovak::kFontFaceNormal, 0.85))
                return "the method editor does not show the failed line";
            reached = "edited";
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// A method file written into the methods folder while the Design
// environment runs (which looks at the folder every second) keeps its
// bytes: nothing is put before its first line.
TEST(DesignMethodEditor, AMethodFileWrittenOnDiskWhileTheApplicationRunsKeepsItsBytes)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const fs::path method = root / "Shop/Project/Sources/Methods/Later.8zm";
    const std::string bytes = "// written outside\n$a:=1\n$b:=2\n$c:=3\n";
    std::string seen;
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        apptest::WriteFile(method.string(), bytes);
        // The folder's look comes once a second: five of them.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        seen = apptest::ReadFile(method.string());
        QuitFromMenu();
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    EXPECT_EQ(seen, bytes);
    EXPECT_EQ(apptest::ReadFile(method.string()), bytes);
}

// A method open in the editor whose file another program rewrites: the
// editor offers that version, the developer keeps the editor's; Save then
// asks before replacing the other version, and Cancel leaves the file as
// the other program wrote it.
TEST(DesignMethodEditor, SaveAsksBeforeReplacingAFileChangedOnDisk)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path method = root / "Shop/Project/Sources/Methods/Outside.8zm";
    apptest::WriteFile(method.string(), "$first:=1\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string editor;
            if (std::string failed = OpenFromMethodsPage("Outside", shot, editor); !failed.empty())
                return failed;
            reached = "editor";
            const std::string before = CodePixels(editor, shot);
            TypeMethodCode(editor, {"$mine:=3"});
            // Another program's version, once the editor shows its own change.
            if (!CodeRedrawn(editor, shot, before))
                return "the editor does not show the code typed";
            apptest::WriteFile(method.string(), "$second:=2\n");
            ovak::VPoint where;
            const auto shows = [&](const char* inText) {
                return FindOnScreen("root", shot, inText, kWholeScreen, where, Drawing::kMenus) ||
                       FindOnScreen("root", shot, inText, kWholeScreen, where, Drawing::kLabels);
            };
            // The editor sees the change and offers the other version:
            // the developer keeps the editor's.
            if (!WaitUntil([&] { return !WindowMatching("^8z$").empty() && shows("Keep"); }, 10))
                return "the file changed on disk was not offered for reload";
            ClickAt(where);
            if (!WaitUntil([&] { return WindowMatching("^8z$").empty(); }, 5))
                return "Keep left the question open";
            reached = "kept in the editor";
            if (!ClickTitled(editor, shot, "Save", ovak::VRect{0, 0, 640, 90}))
                return "no Save button in the method editor";
            std::string alert;
            if (!WaitUntil([&] { return !(alert = WindowMatching("^8z$")).empty(); }, 10))
                return "Save replaced the changed file without asking";
            reached = "asked";
            (void)WaitUntilDrawn(alert);   // its first drawing
            if (!FindOnScreen(alert, shot, "Cancel", kWholeScreen, where, Drawing::kMenus))
                return "no Cancel button in the question";
            ClickAt(where);
            if (!WaitUntil([&] { return WindowMatching("^8z$").empty(); }, 10))
                return "Cancel left the question open";
            if (apptest::ReadFile(method.string()) != "$second:=2\n")
                return "Cancel wrote the file:\n" + apptest::ReadFile(method.string());
            reached = "kept";
            // Closing asks about the changes not saved: Don't Save.
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            if (!WaitUntil([&] { return shows("Don't Save"); }, 10))
                return "closing with changes asked nothing";
            ClickAt(where);
            if (!WaitUntil([&] { return WindowMatching("^Method: Outside$").empty(); }, 5))
                return "Don't Save left the method editor open";
            reached = "closed";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    EXPECT_EQ(apptest::ReadFile(method.string()), "$second:=2\n");
}

// Code typed in the method editor shows in the syntax colours (the local
// variables and the keywords each in a colour of its own, in a picture of
// the window); a block's fold button hides its lines and shows them again;
// a line that closes a block never opened is marked with a red wavy line
// at once; typing the start of a command opens the completion list in a
// pop-up beside the caret, Escape closes it, typing on opens it again,
// Return takes its proposal, so does a click on it, and the saved method
// holds both.
TEST(DesignMethodEditor, TypedCodeIsColouredErrorsAreMarkedAndTheCompletionListInsertsACommand)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path method = root / "Shop/Project/Sources/Methods/Colours.8zm";
    apptest::WriteFile(method.string(), "$a:=1\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string editor;
            if (std::string failed = OpenFromMethodsPage("Colours", shot, editor); !failed.empty())
                return failed;
            reached = "editor";
            TypeMethodCode(editor, {"$total:=0", "For ($i;1;3)", "$total:=$total+$i", "End for"});
            // The code once drawn as typed: coloured, and marked nowhere
            // once its last line has closed the block (a For typed alone is
            // marked until then).
            CodeArea area;
            int teal = 0, blue = 0, red = -1;
            if (!WaitUntil(
                    [&] {
                        if (!FindCodeArea(editor, shot, area))
                            return false;
                        const ovak::VRect text{double(area.fText), double(area.fTop), 500,
                                               double(area.LineTop(4) - area.fTop)};
                        teal = CountPixels(shot, text, [](int r, int g, int b) { return r < 60 && g > 90 && b > 70; });
                        blue = CountPixels(shot, text, [](int r, int g, int b) { return r < 60 && g < 90 && b > 150; });
                        red = CountPixels(shot, ovak::VRect{double(area.fLeft), double(area.fTop), 600, 400}, IsRed);
                        return teal >= 30 && blue >= 30 && red == 0;
                    },
                    10)) {
                if (red < 0)
                    return "the method editor shows no code area";
                if (teal < 30 || blue < 30)
                    return "the code shows no colours (" + std::to_string(teal) + " variable pixels, " +
                           std::to_string(blue) + " keyword pixels)";
                return "code without an error shows a red mark";
            }
            reached = "coloured";
            // The For block folded with its button: its lines leave the
            // view (the third line's variables with them); unfolded, back.
            const ovak::VRect third{double(area.fText), double(area.LineTop(2)), 500, 16};
            const auto variables = [&] {
                xvfb::Run({"import", "-window", editor, shot});
                return CountPixels(shot, third, [](int r, int g, int b) { return r < 60 && g > 90 && b > 70; });
            };
            const ovak::VPoint fold{double(area.fText - 12), double(area.LineTop(1) + 8)};
            ClickInWindow(editor, fold);
            if (!WaitUntil([&] { return variables() == 0; }, 10))
                return "the fold button left the block's lines in view";

            // A point beside the first (a move to where the mouse is never
            // ends).
            ClickInWindow(editor, ovak::VPoint{fold.x + 1, fold.y + 1});
            if (!WaitUntil([&] { return variables() >= 20; }, 10))
                return "the fold button did not show the block's lines again";
            reached = "folded";
            // The caret back at the end of the code.
            xvfb::Run({"xdotool", "key", "ctrl+End"});
            // An End while of no While: marked on its line as it is typed.
            xvfb::Run({"xdotool", "key", "Return"});
            xvfb::Run({"xdotool", "type", "--delay", "40", "End while"});
            const auto fifth = [&] { return ovak::VRect{double(area.fLeft), double(area.LineTop(4)), 600, 18}; };
            if (!WaitUntil([&] { return FindCodeArea(editor, shot, area) && CountPixels(shot, fifth(), IsRed) >= 20; },
                           10))
                return "the End while without While is not marked";
            if (CountPixels(
                    shot, ovak::VRect{double(area.fLeft), double(area.fTop), 600, double(area.LineTop(4) - area.fTop)},
                    IsRed) != 0)
                return "a line without an error is marked";
            reached = "marked";
            // The start of a command: the list opens in a pop-up of its
            // own beside the caret, its proposal chosen (drawn white on
            // blue), on the row under the caret's line and from the word's
            // start; the keys stay with the code area.
            const ovak::VPoint origin = WindowOrigin(editor);
            const auto chosenRow = [](int r, int g, int b) { return r == 56 && g == 117 && b == 215; };
            const auto popUpAt = [&](int inLine, ovak::VRect& outRow) {
                xvfb::Run({"import", "-window", "root", shot});
                const ovak::VRect below{origin.x + area.fLeft, origin.y + area.LineTop(inLine + 1), 600, 120};
                if (CountPixels(shot, below, chosenRow) < 200)
                    return false;
                // The row's left edge, a line of the row's height.
                for (int x = int(below.x); x < int(below.x + below.width); ++x)
                    if (CountPixels(shot, ovak::VRect{double(x), below.y, 1, 40}, chosenRow) > 8) {
                        outRow = ovak::VRect{double(x), below.y, 100, 16};
                        return true;
                    }
                return false;
            };
            const auto noPopUp = [&] {
                xvfb::Run({"import", "-window", "root", shot});
                return CountPixels(shot, ovak::VRect{origin.x + area.fLeft, origin.y + area.fTop, 600, 400},
                                   chosenRow) == 0;
            };
            xvfb::Run({"xdotool", "key", "Return"});
            xvfb::Run({"xdotool", "type", "--delay", "60", "Show al"});
            ovak::VRect row;
            if (!WaitUntil([&] { return popUpAt(5, row); }, 5))
                return "typing the start of a command showed no completion list beside the caret";
            // The list starts under the word (the text's left, the margin
            // passed), not at the window's edge.
            if (row.x < origin.x + area.fText - 12 || row.x > origin.x + area.fText + 20)
                return "the completion list is not under the word: at " + std::to_string(int(row.x - origin.x)) +
                       ", the text at " + std::to_string(area.fText);
            reached = "proposed";
            // Escape closes it; typing on in the word opens it again.
            xvfb::Run({"xdotool", "key", "Escape"});
            if (!WaitUntil(noPopUp, 5))
                return "Escape left the completion list open";
            xvfb::Run({"xdotool", "type", "--delay", "60", "e"});
            if (!WaitUntil([&] { return popUpAt(5, row); }, 5))
                return "typing on in the word showed no completion list";
            // Return takes the proposal (no new line).
            xvfb::Run({"xdotool", "key", "Return"});
            if (!WaitUntil(noPopUp, 5))
                return "Return left the completion list open";
            xvfb::Run({"xdotool", "type", "--delay", "40", "(\"hi\")"});
            // A click on the pop-up's row takes its proposal too.
            xvfb::Run({"xdotool", "key", "Return"});
            xvfb::Run({"xdotool", "type", "--delay", "60", "Show al"});
            if (!WaitUntil([&] { return popUpAt(6, row); }, 5))
                return "the second command's start showed no completion list";
            ClickAt(ovak::VPoint{row.x + 30, row.y + 8});
            if (!WaitUntil(noPopUp, 5))
                return "a click on the proposal left the completion list open";
            xvfb::Run({"xdotool", "type", "--delay", "40", "(\"ho\")"});
            if (!ClickTitled(editor, shot, "Save", ovak::VRect{0, 0, 640, 90}))
                return "no Save button in the method editor";
            if (!WaitUntil(
                    [&] {
                        return HoldsEach(method, {"End while", "\nShow alert(\"hi\")\nShow alert(\"ho\")"});
                    },
                    5))
                return "the saved method does not hold the proposal taken:\n" + apptest::ReadFile(method.string());
            reached = "saved";
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// A click in the margin of a method's second line sets a break point there
// (its red mark shows); the method run from Run > Method... stops at it in
// the debugger's window.
TEST(DesignMethodEditor, ABreakPointSetInTheMarginStopsARunInTheDebugger)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/Breaker.8zm").string(), "$a:=1\n$a:=2\n$a:=3\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string editor;
            if (std::string failed = OpenFromMethodsPage("Breaker", shot, editor); !failed.empty())
                return failed;
            reached = "editor";
            CodeArea area;
            if (!FindCodeArea(editor, shot, area))
                return "the method editor shows no code area";
            const ovak::VRect mark{double(area.fLeft), double(area.LineTop(1)), 14, 16};
            if (CountPixels(shot, mark, IsRed) != 0)
                return "a break point shows before any was set";
            ClickInWindow(editor, ovak::VPoint{double(area.fLeft + 7), double(area.LineTop(1) + 8)});
            // The mark shows once the margin is drawn again, which a loaded
            // machine may take a while to do.
            if (!WaitUntil(
                    [&] {
                        xvfb::Run({"import", "-window", editor, shot});
                        return CountPixels(shot, mark, IsRed) >= 20;
                    },
                    10))
                return "a click in the margin set no break point";
            reached = "set";
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            if (!WaitUntil([&] { return WindowMatching("^Method: Breaker$").empty(); }, 5))
                return "Close left the method editor open";
            if (std::string failed = RunFromMethodDialog("Breaker", shot); !failed.empty())
                return failed;
            std::string debugger;
            if (!WaitUntil([&] { return !(debugger = WindowMatching("^Debugger")).empty(); }, 15))
                return "the run did not stop in the debugger";
            reached = "stopped";
            (void)WaitUntilDrawn(debugger);
            if (!ClickTitled(debugger, shot, "Abort", ovak::VRect{0, 0, 640, 45}))
                return "no Abort button in the debugger";
            if (!WaitUntil([&] { return WindowMatching("^Debugger").empty(); }, 10))
                return "Abort left the debugger open";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// A method whose file another program rewrites while its editor is open,
// with changes typed in the editor: the editor offers the other version,
// Reload shows it, and the window then closes without a question (it
// holds what the file holds).
TEST(DesignMethodEditor, AFileChangedOnDiskWhileItsEditorIsOpenIsOfferedAndReloaded)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path method = root / "Shop/Project/Sources/Methods/Elsewhere.8zm";
    apptest::WriteFile(method.string(), "$first:=1\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string editor;
            if (std::string failed = OpenFromMethodsPage("Elsewhere", shot, editor); !failed.empty())
                return failed;
            reached = "editor";
            const std::string before = CodePixels(editor, shot);
            TypeMethodCode(editor, {"$mine:=3"});
            if (!CodeRedrawn(editor, shot, before))
                return "the editor does not show the code typed";
            apptest::WriteFile(method.string(), "$second:=2\n");
            ovak::VPoint where;
            const auto shows = [&](const char* inText) {
                return FindOnScreen("root", shot, inText, kWholeScreen, where, Drawing::kMenus) ||
                       FindOnScreen("root", shot, inText, kWholeScreen, where, Drawing::kLabels);
            };
            if (!WaitUntil([&] { return !WindowMatching("^8z$").empty() && shows("Reload"); }, 10))
                return "the file changed on disk was not offered for reload";
            reached = "offered";
            ClickAt(where);
            if (!WaitUntil([&] { return WindowMatching("^8z$").empty(); }, 5))
                return "Reload left the question open";
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            if (!WaitUntil([&] { return WindowMatching("^Method: Elsewhere$").empty(); }, 5))
                return "the reloaded method still had changes to ask about";
            reached = "closed";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    EXPECT_EQ(apptest::ReadFile(method.string()), "$second:=2\n");
}

// A project form's object method shows on the Explorer's methods page
// under the form's row, in the folder of form methods; a double click on
// it opens the method editor on that object's method file.
TEST(DesignMethodEditor, AnObjectMethodsRowOfTheExplorerOpensItsEditor)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path form = root / "Shop/Project/Sources/Forms/Panel";
    fs::create_directories(form / "ObjectMethods");
    apptest::WriteFile((form / "form.8ZForm").string(),
                       R"({"pages": [null, {"objects": {"Pressed": {"type": "button", "text": "Press",)"
                       R"( "left": 10, "top": 10, "width": 80, "height": 20,)"
                       R"( "method": "ObjectMethods/Pressed.8zm", "events": ["onClick"]}}}]})");
    apptest::WriteFile((form / "ObjectMethods/Pressed.8zm").string(), "$pressed:=1\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string why;
            const std::string explorer = OpenMethodsPage(shot, why);
            if (explorer.empty())
                return why;
            // The folder of form methods, then the form's row, opened with
            // a click on their triangles.
            // The next row is looked for until the opened one shows it.
            ovak::VPoint panel;
            for (const char* row : {"Form Methods", "Panel"})
                if (!OpenFolderOfMethodsPage(explorer, row, shot, panel))
                    return std::string("no ") + row + " row on the methods page";
            reached = "opened";
            // The list scrolled (the wheel over it) to the rows opened below.
            xvfb::Run(
                {"xdotool", "mousemove", "--sync", "--window", explorer, "300", "520", "click", "5", "click", "5"});
            // Drawn scrolled once the form's row has moved up (or out of
            // view); a list that all shows does not move.
            (void)WaitUntil(
                [&] {
                    ovak::VPoint now;
                    return !FindOnScreen(explorer, shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, now) ||
                           now.y < panel.y;
                },
                5);
            std::string editor;
            if (std::string failed =
                    OpenRowOfMethodsPage(explorer, "Pressed", "Object Method: Panel.Pressed", shot, editor);
                !failed.empty())
                return failed;
            reached = "editor";
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// Whether the method editor's code area shows text on its line inLine
// (from 0) past its first character: more dark pixels there than a caret
// standing at the line's start draws.
bool LineShowsText(const std::string& inEditor, const std::string& inShot, int inLine)
{
    CodeArea area;
    if (!FindCodeArea(inEditor, inShot, area))
        return false;
    const ovak::VRect line{double(area.fText + 10), double(area.LineTop(inLine)), 300, 16};
    return CountPixels(inShot, line, [](int r, int g, int b) { return r + g + b < 300; }) > 20;
}

// Undo and redo in the method editor's code area: the keys typed in a
// row are one step (Ctrl+Z takes back the second line typed, Ctrl+Shift+Z
// makes it again) and Edit > Undo takes it back too; Save writes what the
// area shows after each.
TEST(DesignMethodEditor, UndoAndRedoTakeBackAndMakeAgainWhatWasTyped)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path method = root / "Shop/Project/Sources/Methods/Abacus.8zm";
    apptest::WriteFile(method.string(), "$a:=0\n");
    std::string reached;
    const auto saved = [&](bool inWithSecondLine) {
        return WaitUntil(
            [&] {
                const std::string code = apptest::ReadFile(method.string());
                return code.find("$a:=1") != std::string::npos &&
                       (code.find("$b:=2") != std::string::npos) == inWithSecondLine;
            },
            5);
    };
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string editor;
            if (std::string failed = OpenFromMethodsPage("Abacus", shot, editor); !failed.empty())
                return failed;
            TypeMethodCode(editor, {"$a:=1", "$b:=2"});
            // The typed line, and each key's edit, are awaited on screen
            // before the next key or Save: on a loaded machine Ctrl+Z
            // pressed while the typed keys were still being handled took
            // back nothing (Save clicked again then still wrote both lines).
            const auto secondLine = [&](bool inShown) {
                return WaitUntil([&] { return LineShowsText(editor, shot, 1) == inShown; }, 10);
            };
            if (!secondLine(true))
                return "the second line typed does not show";
            xvfb::Run({"xdotool", "key", "ctrl+z"});
            if (!secondLine(false) || !ClickTitled(editor, shot, "Save", ovak::VRect{0, 0, 640, 90}) || !saved(false))
                return "Ctrl+Z did not take back the second line:\n" + apptest::ReadFile(method.string());
            reached = "undone";
            ClickInWindow(editor, ovak::VPoint{300, 250});
            xvfb::Run({"xdotool", "key", "ctrl+shift+z"});
            if (!secondLine(true) || !ClickTitled(editor, shot, "Save", ovak::VRect{0, 0, 640, 90}) || !saved(true))
                return "Ctrl+Shift+Z did not make the second line again:\n" + apptest::ReadFile(method.string());
            reached = "redone";
            ClickInWindow(editor, ovak::VPoint{300, 250});
            if (!ChooseInMenu("Edit", "Undo", shot))
                return "no Undo item in the Edit menu";
            // The menu closed before Save is clicked: while it is open it
            // holds the pointer, and the click would only close it.
            ovak::VPoint title, item;
            if (!FindOnScreen(WindowMatching("^Menu bar$"), shot, "Edit", ovak::VRect{0, 0, 2000, 40}, title,
                              Drawing::kMenus) ||
                !WaitUntil(
                    [&] {
                        return !FindOnScreen("root", shot, "Undo", ovak::VRect{title.x - 30, title.y + 5, 360, 600},
                                             item, Drawing::kMenus);
                    },
                    10))
                return "the Edit menu stayed open after Undo";
            if (!ClickTitled(editor, shot, "Save", ovak::VRect{0, 0, 640, 90}) || !saved(false))
                return "Edit > Undo did not take back the second line:\n" + apptest::ReadFile(method.string());
            reached = "undone from the menu";
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
}

// A method with three lines the compiler finds wrong, the only method with
// errors: after the compiler window's Check Syntax, the method editor's
// Next Error selects the next method's first error (its own first line in
// error, the walk coming round), Previous Error the previous method's last
// (its own last line in error).
TEST(DesignMethodEditor, NextAndPreviousErrorSelectTheCompilersErrorsOfTheMethod)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/Alternating.8zm").string(),
                       "$a:=1\nNOSUCHONE(1)\n$a:=2\nNOSUCHTWO(2)\n$a:=3\nNOSUCHTHREE(3)\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            (void)MoveWindow(WindowMatching("^Explorer$"), 1050, 600);
            if (!ChooseInMenu("Design", "Compiler", shot))
                return "no Compiler item in the Design menu";
            std::string compiler;
            if (!WaitUntil([&] { return !(compiler = WindowMatching("^Compiler$")).empty(); }, 10))
                return "Design > Compiler opened no compiler window";
            (void)WaitUntilDrawn(compiler);
            (void)MoveWindow(compiler, 700, 60);
            if (!ClickTitled(compiler, shot, "Check Syntax"))
                return "no Check Syntax button in the compiler window";
            ovak::VPoint where;
            if (!WaitUntil([&] { return FindOnScreen(compiler, shot, "4: Syntax error", kWholeScreen, where); }, 20))
                return "the compiler window lists no error of the method";
            reached = "checked";
            // Out of the way of the Explorer and of the editor's lines.
            (void)MoveWindow(compiler, 0, 560);
            std::string editor;
            if (std::string failed = OpenFromMethodsPage("Alternating", shot, editor); !failed.empty())
                return failed;
            reached = "editor";
            CodeArea area;
            if (!FindCodeArea(editor, shot, area))
                return "the method editor shows no code area";
            // The line (from 0) the selection's colour fills (the editor
            // preferences' yellow, or the area's own light blue), -1 when
            // none.
            const auto selectedLine = [&] {
                xvfb::Run({"import", "-window", editor, shot});
                const auto selection = [](int r, int g, int b) {
                    return (r > 200 && g > 200 && b < 150) || (r == 181 && g == 213 && b == 255);
                };
                for (int line = 0; line < 6; ++line)
                    if (CountPixels(shot, ovak::VRect{double(area.fText), double(area.LineTop(line)), 400, 16},
                                    selection) > 100)
                        return line;
                return -1;
            };
            const auto press = [&](const char* inButton, int& ioLine) {
                const std::string title = inButton, word = title.substr(0, title.find(' '));
                const int before = ioLine;
                // The button by its title, or its title's first word (the
                // whole title of one button draws a pixel off the match).
                if (!ClickTitled(editor, shot, inButton, ovak::VRect{0, 0, 700, 90}) &&
                    !ClickTitled(editor, shot, word.c_str(), ovak::VRect{0, 0, 700, 90}))
                    return std::string("no ") + inButton + " button in the method editor";
                if (!WaitUntil([&] { return (ioLine = selectedLine()) != before && ioLine != -1; }, 5))
                    return std::string(inButton) + " selected no other line";
                return std::string();
            };
            // The method is the only one with errors: the next method's
            // error comes round to its first, the previous method's to its
            // last.
            int line = -1;
            const std::pair<const char*, int> steps[] = {{"Next Error", 1}, {"Previous Error", 5}, {"Next Error", 1}};
            for (const auto& [button, expected] : steps) {
                if (std::string failed = press(button, line); !failed.empty())
                    return failed;
                if (line != expected)
                    return std::string(button) + " selected line " + std::to_string(line + 1) + ", not line " +
                           std::to_string(expected + 1);
            }
            reached = "walked";
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 700, 90}))
                return "no Close button in the method editor";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

namespace {

// The pixels of one row of the code area (margin and text) in the last
// picture taken; empty when the picture has none there.
std::string RowPixels(const std::string& inShot, const CodeArea& inArea, int inRow)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    std::string pixels;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (int y = inArea.LineTop(inRow); y < std::min(height, inArea.LineTop(inRow + 1)); ++y)
            pixels.append(reinterpret_cast<const char*>(data) + size_t(y) * size_t(stride) + size_t(inArea.fLeft) * 4,
                          size_t(width - inArea.fLeft) * 4);
    }
    cairo_surface_destroy(image);
    return pixels;
}

// The pixels drawn on the white of a row of the code area's text, in the
// last picture taken.
int RowInk(const std::string& inShot, const CodeArea& inArea, int inRow)
{
    return CountPixels(inShot, ovak::VRect{double(inArea.fText), double(inArea.LineTop(inRow)), 500, 16},
                       [](int r, int g, int b) { return r + g + b < 600; });
}

// The editor's look once it stands still after a step: another picture
// than inBefore (the editor's whole picture before the step), the same in
// two looks in a row; false when it does not change in 10 s.
bool EditorRedrawn(const std::string& inEditor, const std::string& inShot, const std::string& inBefore)
{
    std::string last;
    return WaitUntil(
        [&] {
            xvfb::Run({"import", "-window", inEditor, inShot});
            const std::string now = apptest::ReadFile(inShot);
            const bool still = !now.empty() && now != inBefore && now == last;
            last = now;
            return still;
        },
        10);
}

// The matching parentheses' mark in the editor preferences' default
// style, a box: the frame around each of the two, in its colour (a red of
// its own, not the errors').
bool IsParenthesisMark(int inRed, int inGreen, int inBlue) { return inRed == 255 && inGreen == 0 && inBlue == 0; }

}   // namespace

// A block's fold mark clicked hides its lines: the line after the block
// shows right under the block's first line (its row then looks as that
// line's row did, number and all) and the rows below empty; clicked again,
// every line shows where it was. The caret beside a parenthesis marks it
// and its match, on either side of the caret; beside no parenthesis, or
// beside one that has no match, nothing is marked.
TEST(DesignMethodEditor, AFoldMarkHidesTheBlocksLinesAndTheCaretMarksTheMatchingParenthesis)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/Blocks.8zm").string(),
                       "$a:=1\nIf ($a=1)\n\t$b:=2\n\t$c:=3\nEnd if\n$d:=(($a+1)*2)\n$e:=(1+2\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string editor;
            if (std::string failed = OpenFromMethodsPage("Blocks", shot, editor); !failed.empty())
                return failed;
            reached = "editor";
            // The seven lines, once drawn.
            CodeArea area;
            if (!WaitUntil([&] {
                    if (!FindCodeArea(editor, shot, area))
                        return false;
                    for (int row = 0; row < 7; ++row)
                        if (RowInk(shot, area, row) < 20)
                            return false;
                    return RowInk(shot, area, 7) == 0;
                }))
                return "the method editor does not show the method's seven lines";
            const std::string lineAfterBlock = RowPixels(shot, area, 5), lastLine = RowPixels(shot, area, 6);
            const std::string unfolded = apptest::ReadFile(shot);
            // The If's fold mark, in the margin's last column.
            const ovak::VPoint fold{double(area.fText - 12), double(area.LineTop(1) + 8)};
            ClickInWindow(editor, fold);
            if (!EditorRedrawn(editor, shot, unfolded))
                return "a click on the If's fold mark changed nothing";
            if (RowPixels(shot, area, 2) != lineAfterBlock || RowPixels(shot, area, 3) != lastLine)
                return "folded, the lines after the block do not show under its first line";
            for (int row = 4; row < 7; ++row)
                if (RowInk(shot, area, row) != 0)
                    return "folded, row " + std::to_string(row + 1) + " still shows a line";
            reached = "folded";
            const std::string folded = apptest::ReadFile(shot);
            // A point beside the first (a move to where the pointer is
            // already never ends).
            ClickInWindow(editor, ovak::VPoint{fold.x + 1, fold.y + 1});
            if (!EditorRedrawn(editor, shot, folded))
                return "a second click on the fold mark changed nothing";
            if (RowPixels(shot, area, 5) != lineAfterBlock || RowPixels(shot, area, 6) != lastLine)
                return "unfolded, the lines after the block are not back in their rows";
            for (int row = 2; row < 5; ++row)
                if (RowInk(shot, area, row) < 20)
                    return "unfolded, the block's line " + std::to_string(row + 1) + " does not show";
            reached = "unfolded";
            // The caret put on a line with the keys (a click on the line's
            // row, then Home or End and Right); the parenthesis marks on
            // the line's row once the editor shows the caret moved: their
            // count and how far apart the marked pixels lie.
            struct Marks {
                int fCount = 0, fSpan = 0;
            };
            int clicks = 0;
            const auto caretAt = [&](int inRow, const char* inKey, int inRights, Marks& outMarks) {
                xvfb::Run({"import", "-window", editor, shot});
                const std::string before = apptest::ReadFile(shot);
                // Past the line's end, a point of its own each time (a move
                // to where the pointer already is never ends).
                ClickInWindow(editor,
                              ovak::VPoint{double(area.fText + 300 + 2 * clicks++), double(area.LineTop(inRow) + 8)});
                xvfb::Run({"xdotool", "key", inKey});
                for (int n = 0; n < inRights; ++n)
                    xvfb::Run({"xdotool", "key", "Right"});
                if (!EditorRedrawn(editor, shot, before))
                    return false;
                int left = 100000, right = -1;
                outMarks = Marks{};
                for (int x = area.fText; x < area.fText + 500; ++x)
                    if (const int n = CountPixels(shot, ovak::VRect{double(x), double(area.LineTop(inRow)), 1, 16},
                                                  IsParenthesisMark);
                        n > 0) {
                        outMarks.fCount += n;
                        left = std::min(left, x), right = std::max(right, x);
                    }
                outMarks.fSpan = right - left;
                return true;
            };
            // "$d:=(($a+1)*2)": the caret after its last parenthesis, then
            // before it; "$e:=(1+2": after its first parenthesis, which
            // has no match, then at its end, beside no parenthesis. The
            // first and the last parenthesis of "$d" lie nine characters
            // apart (more than 40 pixels).
            struct Step {
                const char* fWhere;
                int fRow;
                const char* fKey;
                int fRights;
                bool fMarked;
            };
            const Step steps[] = {
                {"after the closing parenthesis", 5, "End", 0, true},
                {"at the line's start", 5, "Home", 0, false},
                {"before the closing parenthesis", 5, "Home", 13, true},
                {"after an opening parenthesis without a match", 6, "Home", 5, false},
                {"beside no parenthesis", 6, "End", 0, false},
            };
            for (const Step& step : steps) {
                Marks marks;
                if (!caretAt(step.fRow, step.fKey, step.fRights, marks))
                    return std::string("the caret put ") + step.fWhere + " changed nothing on screen";
                if (step.fMarked && (marks.fCount < 60 || marks.fSpan < 40))
                    return std::string("the caret ") + step.fWhere + " marks no pair of parentheses (" +
                           std::to_string(marks.fCount) + " pixels over " + std::to_string(marks.fSpan) + ")";
                if (!step.fMarked && marks.fCount != 0)
                    return std::string("the caret ") + step.fWhere + " marks a parenthesis";
            }
            reached = "parentheses";
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            if (!WaitUntil([&] { return WindowMatching("^Method: Blocks$").empty(); }, 5))
                return "moving the caret and folding left changes to ask about";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// Revert asks before it drops the changes typed, as the form editor does:
// Cancel keeps them in the editor; Revert shows the file's text again
// (the editor then looks as it did when it opened, and closes without a
// question); the file on disk never changes.
TEST(DesignMethodEditor, RevertAsksAndThenShowsTheFilesTextAgain)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path method = root / "Shop/Project/Sources/Methods/Reverted.8zm";
    const std::string bytes = "$kept:=1\nShow alert(\"kept\")\n";
    apptest::WriteFile(method.string(), bytes);
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string editor;
            if (std::string failed = OpenFromMethodsPage("Reverted", shot, editor); !failed.empty())
                return failed;
            reached = "editor";
            // The file's two lines, once drawn.
            CodeArea area;
            if (!WaitUntil([&] {
                    return FindCodeArea(editor, shot, area) && RowInk(shot, area, 0) >= 20 &&
                           RowInk(shot, area, 1) >= 20;
                }))
                return "the method editor does not show the file's lines";
            const std::string opened = CodePixels(editor, shot);
            TypeMethodCode(editor, {"$gone:=2"});
            if (!CodeRedrawn(editor, shot, opened))
                return "the editor does not show the code typed";
            const std::string typed = CodePixels(editor, shot);
            ovak::VPoint where;
            // Revert, and the answer clicked in the question it asks.
            const auto revert = [&](const char* inAnswer) -> std::string {
                if (!ClickTitled(editor, shot, "Revert", ovak::VRect{0, 0, 640, 90}))
                    return "no Revert button in the method editor";
                std::string question;
                if (!WaitUntil([&] { return !(question = WindowMatching("^8z$")).empty(); }, 10))
                    return "Revert dropped the changes without asking";
                (void)WaitUntilDrawn(question);
                if (!WaitUntil(
                        [&] { return FindOnScreen(question, shot, inAnswer, kWholeScreen, where, Drawing::kMenus); },
                        5))
                    return std::string("no ") + inAnswer + " button in Revert's question";
                ClickAt(where);
                if (!WaitUntil([&] { return WindowMatching("^8z$").empty(); }, 10))
                    return std::string(inAnswer) + " left the question open";
                return std::string();
            };
            if (std::string failed = revert("Cancel"); !failed.empty())
                return failed;
            if (CodePixels(editor, shot) != typed)
                return "Cancel did not keep the code typed";
            reached = "cancelled";
            if (std::string failed = revert("Revert"); !failed.empty())
                return failed;
            if (!WaitUntil([&] { return CodePixels(editor, shot) == opened; }, 10))
                return "Revert did not show the file's text again";
            reached = "reverted";
            if (apptest::ReadFile(method.string()) != bytes)
                return "Revert wrote the file:\n" + apptest::ReadFile(method.string());
            // Nothing left to ask about.
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            if (!WaitUntil([&] { return WindowMatching("^Method: Reverted$").empty(); }, 5))
                return "the reverted method still had changes to ask about";
            reached = "closed";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    EXPECT_EQ(apptest::ReadFile(method.string()), bytes);
}

// A database method and a table's trigger, each in its folder of the
// Explorer's methods page: a double click opens the method editor titled
// with the method's kind and name (the trigger by its table's name), on
// the method's own file, which Save writes.
TEST(DesignMethodEditor, ADatabaseMethodAndATriggerOpenFromTheExplorerInTheirEditors)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path sources = root / "Shop/Project/Sources";
    struct Case {
        const char* fFolder;
        const char* fRow;
        const char* fTitle;
        fs::path fFile;
        const char* fTyped;
    };
    // No project methods: the list's rows (in the order of their names)
    // all show, the Triggers folder's among them.
    fs::remove_all(sources / "Methods");
    fs::create_directories(sources / "Methods");
    fs::create_directories(sources / "Triggers");
    // The trigger first: its folder, the list's last row, leaves the
    // database methods' rows in view once open.
    const Case cases[] = {
        {"Triggers", "Customer", "Trigger: Customer", sources / "Triggers/table_1.8zm", "$event:=2"},
        {"Database Methods", "onExit", "Database Method: onExit", sources / "DatabaseMethods/onExit.8zm",
         "$leaving:=1"},
    };
    for (const Case& c : cases)
        apptest::WriteFile(c.fFile.string(), "// before\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string why;
            const std::string explorer = OpenMethodsPage(shot, why);
            if (explorer.empty())
                return why;
            const ovak::VRect rows{0, 60, 2000, 2000};
            for (const Case& c : cases) {
                // The folder opened, then its row double clicked; the
                // folder opened first when its row does not show (the
                // Triggers folder, opened first, stays open).
                std::string editor, failed;
                for (int tries = 0; tries < 3; ++tries) {
                    ovak::VPoint folder, row;
                    if (!FindOnScreen(explorer, shot, c.fRow, rows, row)) {
                        if (!OpenFolderOfMethodsPage(explorer, c.fFolder, shot, folder))
                            return std::string("no ") + c.fFolder + " folder on the methods page";
                        if (!WaitUntil([&] { return FindOnScreen(explorer, shot, c.fRow, rows, row); }, 5))
                            continue;
                    }
                    if ((failed = OpenRowOfMethodsPage(explorer, c.fRow, c.fTitle, shot, editor)).empty())
                        break;
                }
                if (!failed.empty() || editor.empty())
                    return failed.empty() ? std::string("the ") + c.fFolder + " folder did not open" : failed;
                reached = c.fTitle;
                const std::string before = CodePixels(editor, shot);
                TypeMethodCode(editor, {c.fTyped});
                if (!CodeRedrawn(editor, shot, before))
                    return std::string("the editor of ") + c.fRow + " does not show the code typed";
                if (!ClickTitled(editor, shot, "Save", ovak::VRect{0, 0, 640, 90}))
                    return "no Save button in the method editor";
                if (!WaitUntil([&] { return HoldsEach(c.fFile, {c.fTyped}); }, 5))
                    return std::string("Save did not write ") + c.fFile.filename().string() + ":\n" +
                           apptest::ReadFile(c.fFile.string());
                if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                    return "no Close button in the method editor";
                const std::string title = std::string("^") + c.fTitle + "$";
                if (!WaitUntil([&] { return WindowMatching(title.c_str()).empty(); }, 5))
                    return std::string("Close left the editor of ") + c.fRow + " open";
            }
            reached = "both";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    // Each file holds what its editor saved, and only that.
    for (const Case& c : cases)
        EXPECT_TRUE(HoldsEach(c.fFile, {c.fTyped}) && !HoldsEach(c.fFile, {"// before"}))
            << c.fFile << ":\n"
            << apptest::ReadFile(c.fFile.string());
}

// The methods page read again after a save keeps the folders the user
// opened, a folder inside a folder too: with the Form Methods folder and
// the Panel form's row in it open, the method of the form's button is saved
// in its editor, then a project method's file comes on disk, so that the
// page is read again and shows the new method's row; the button's row
// still shows under its open folders.
TEST(DesignMethodEditor, TheMethodsPageKeepsItsOpenFoldersWhenReadAgainAfterASave)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path sources = root / "Shop/Project/Sources";
    // No project methods and no table form methods: every row of the page
    // shows.
    fs::remove_all(sources / "Methods");
    fs::create_directories(sources / "Methods");
    for (const char* table : {"1/Customer", "1/Customers", "3/Invoice"}) {
        fs::remove(sources / "TableForms" / table / "method.8zm");
        fs::remove_all(sources / "TableForms" / table / "ObjectMethods");
    }
    const fs::path form = sources / "Forms/Panel", method = form / "ObjectMethods/Pressed.8zm";
    apptest::WriteFile((form / "form.8ZForm").string(),
                       R"({"pages": [null, {"objects": {"Pressed": {"type": "button", "text": "Press",)"
                       R"( "left": 10, "top": 10, "width": 80, "height": 20,)"
                       R"( "method": "ObjectMethods/Pressed.8zm", "events": ["onClick"]}}}]})");
    apptest::WriteFile(method.string(), "$pressed:=1\n");
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string why;
            const std::string explorer = OpenMethodsPage(shot, why);
            if (explorer.empty())
                return why;
            const ovak::VRect rows{0, 60, 2000, 2000};
            ovak::VPoint folder, row;
            if (!OpenFolderOfMethodsPage(explorer, "Form Methods", shot, folder))
                return "no Form Methods folder on the methods page";
            if (!OpenFolderOfMethodsPage(explorer, "Panel", shot, folder))
                return "no Panel form in the Form Methods folder";
            if (!WaitUntil([&] { return FindOnScreen(explorer, shot, "Pressed", rows, row); }, 10))
                return "the Panel form's row did not open";
            std::string editor;
            if (std::string failed =
                    OpenRowOfMethodsPage(explorer, "Pressed", "Object Method: Panel.Pressed", shot, editor);
                !failed.empty())
                return failed;
            TypeMethodCode(editor, {"$saved:=1"});
            if (!ClickTitled(editor, shot, "Save", ovak::VRect{0, 0, 640, 90}))
                return "no Save button in the method editor";
            if (!WaitUntil([&] { return HoldsEach(method, {"$saved:=1"}); }, 5))
                return "Save did not write the button's method";
            if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                return "no Close button in the method editor";
            if (!WaitUntil([&] { return WindowMatching("^Object Method: Panel.Pressed$").empty(); }, 5))
                return "Close left the button method's editor open";
            apptest::WriteFile((sources / "Methods/Zeta.8zm").string(), "// new\n");
            if (!WaitUntil([&] { return FindOnScreen(explorer, shot, "Zeta", rows, row); }, 10))
                return "the page was not read again after a method came";
            if (!FindOnScreen(explorer, shot, "Pressed", rows, row))
                return "the Panel form's row showed closed once the page was read again";
            QuitFromMenu();
            return std::string();
        },
        120000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// A table form's method and one of its objects' methods open from the
// methods page (Form Methods, the table's row, its form's row) in their
// editors, titled by the form and the object; each Save writes that
// method's own file and leaves the other's as it was.
TEST(DesignMethodEditor, ATableFormMethodAndItsObjectMethodOpenFromTheExplorer)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path sources = root / "Shop/Project/Sources";
    // No project methods and no other form methods: the Form Methods folder
    // holds only the Product table's Catalog form, whose row's name shows
    // nowhere else on the page.
    fs::remove_all(sources / "Methods");
    fs::create_directories(sources / "Methods");
    for (const char* table : {"1/Customer", "1/Customers", "3/Invoice"}) {
        fs::remove(sources / "TableForms" / table / "method.8zm");
        fs::remove_all(sources / "TableForms" / table / "ObjectMethods");
    }
    const fs::path form = sources / "TableForms/2/Catalog";
    apptest::WriteFile((form / "form.8ZForm").string(),
                       R"({"method": "method.8zm", "pages": [null, {"objects": {"Pick": {"type": "button",)"
                       R"( "text": "Pick", "left": 10, "top": 10, "width": 80, "height": 20,)"
                       R"( "method": "ObjectMethods/Pick.8zm", "events": ["onClick"]}}}]})");
    struct Case {
        const char* fRow;
        const char* fTitle;
        fs::path fFile;
        const char* fTyped;
    };
    const Case cases[] = {
        {"Catalog", "Form Method: Catalog", form / "method.8zm", "$shown:=1"},
        {"Pick", "Object Method: Catalog.Pick", form / "ObjectMethods/Pick.8zm", "$picked:=2"},
    };
    for (const Case& c : cases)
        apptest::WriteFile(c.fFile.string(), "// before\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string why;
            const std::string explorer = OpenMethodsPage(shot, why);
            if (explorer.empty())
                return why;
            const ovak::VRect rows{0, 60, 2000, 2000};
            ovak::VPoint folder, row;
            if (!OpenFolderOfMethodsPage(explorer, "Form Methods", shot, folder))
                return "no Form Methods folder on the methods page";
            if (!OpenFolderOfMethodsPage(explorer, "Product", shot, folder))
                return "no Product table in the Form Methods folder";
            if (!WaitUntil([&] { return FindOnScreen(explorer, shot, "Catalog", rows, row); }, 10))
                return "the Product table's row did not open";
            for (const Case& c : cases) {
                // The form's row, once its editor closed, opened with a
                // click on its triangle when its object's row does not show
                // (the double click may have opened it already).
                if (!FindOnScreen(explorer, shot, c.fRow, rows, row) &&
                    !OpenFolderOfMethodsPage(explorer, "Catalog", shot, folder))
                    return "the Catalog form's row left the page";
                std::string editor;
                if (std::string failed = OpenRowOfMethodsPage(explorer, c.fRow, c.fTitle, shot, editor);
                    !failed.empty())
                    return failed;
                reached = c.fTitle;
                TypeMethodCode(editor, {c.fTyped});
                if (!ClickTitled(editor, shot, "Save", ovak::VRect{0, 0, 640, 90}))
                    return "no Save button in the method editor";
                if (!WaitUntil([&] { return HoldsEach(c.fFile, {c.fTyped}); }, 5))
                    return std::string("Save did not write ") + c.fFile.string() + ":\n" +
                           apptest::ReadFile(c.fFile.string());
                if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                    return "no Close button in the method editor";
                const std::string title = std::string("^") + c.fTitle + "$";
                if (!WaitUntil([&] { return WindowMatching(title.c_str()).empty(); }, 5))
                    return std::string("Close left the editor of ") + c.fRow + " open";
            }
            reached = "both";
            QuitFromMenu();
            return std::string();
        },
        180000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    // Each file holds what its own editor saved, and only that.
    EXPECT_TRUE(HoldsEach(cases[0].fFile, {"$shown:=1"}) && !HoldsEach(cases[0].fFile, {"// before"}) &&
                !HoldsEach(cases[0].fFile, {"$picked"}))
        << apptest::ReadFile(cases[0].fFile.string());
    EXPECT_TRUE(HoldsEach(cases[1].fFile, {"$picked:=2"}) && !HoldsEach(cases[1].fFile, {"// before"}) &&
                !HoldsEach(cases[1].fFile, {"$shown"}))
        << apptest::ReadFile(cases[1].fFile.string());
}

// The matching parentheses' style of the editor preferences reaches the
// code area: "backColor" puts both parentheses on a colour of their own,
// "bold" draws them bold (the first one's cell darker than with the caret
// at the line's start), "none" marks nothing; none of them frames them.
// The caret stands after the line's last parenthesis, which matches the
// first.
TEST(DesignMethodEditor, TheMatchingParenthesesShowInThePreferencesStyle)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    struct Case {
        const char* fStyle;
        bool fBack, fBold;
    };
    const Case cases[] = {{"backColor", true, false}, {"bold", false, true}, {"none", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fStyle);
        apptest::TempDir temp;
        const fs::path root(temp.Path());
        const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
        apptest::WriteFile((root / "home/config/8Z/8Z Preferences v18.8ZPreferences").string(),
                           std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences><kestrune>"
                                       "<method_editor><options matching_parenthesis_style=\"") +
                               c.fStyle + "\"/></method_editor></kestrune></preferences>\n");
        apptest::WriteFile((root / "Shop/Project/Sources/Methods/Pairs.8zm").string(), "$d:=(($a+1)*2)\n");
        int back = -1, frame = -1, inkAfter = -1, inkAtStart = -1;
        const auto run = RunInDesign(
            root, {"--project", project, "--create-data"},
            [&]() -> std::string {
                std::string editor;
                if (std::string failed = OpenFromMethodsPage("Pairs", shot, editor); !failed.empty())
                    return failed;
                CodeArea area;
                if (!WaitUntil([&] { return FindCodeArea(editor, shot, area) && RowInk(shot, area, 0) >= 20; }))
                    return "the method editor does not show the method's line";
                // The ink in the cell of the line's first parenthesis (its
                // fifth character, away from the caret at either end), the
                // cells measured by the text's ink from its first
                // character to its last (the caret's column, inked from
                // the row's top to its bottom, left out).
                int left = -1, right = -1;
                const auto dark = [](int r, int g, int b) { return r + g + b < 600; };
                const auto measure = [&] {
                    for (int x = area.fText; x < area.fText + 500; ++x) {
                        const int ink = CountPixels(shot, ovak::VRect{double(x), double(area.LineTop(0)), 1, 16}, dark);
                        if (ink > 0 && ink < 15)
                            (left < 0 ? left : right) = x, right = x;
                    }
                };
                // Its pixels drawn, the darkest counted twice (a bold
                // stroke is darker as well as wider).
                const auto parenthesisInk = [&] {
                    const double cell = (right - left + 1) / 14.0;
                    const ovak::VRect at{left + 4 * cell + 1, double(area.LineTop(0)), cell - 2, 16};
                    return CountPixels(shot, at, dark) +
                           CountPixels(shot, at, [](int r, int g, int b) { return r + g + b < 300; });
                };
                const auto caret = [&](const char* inKey, int inX) {
                    xvfb::Run({"import", "-window", editor, shot});
                    const std::string before = apptest::ReadFile(shot);
                    ClickInWindow(editor, ovak::VPoint{double(area.fText + inX), double(area.LineTop(0) + 8)});
                    xvfb::Run({"xdotool", "key", inKey});
                    return EditorRedrawn(editor, shot, before);
                };
                // At the end first: the editor opens with the caret at the
                // start.
                if (!caret("End", 300))
                    return "the caret put at the line's end changed nothing on screen";
                measure();
                inkAfter = parenthesisInk();
                const ovak::VRect row{double(area.fText), double(area.LineTop(0)), 500, 16};
                back = CountPixels(shot, row, [](int r, int g, int b) { return r == 255 && g == 236 && b == 176; });
                frame = CountPixels(shot, row, IsParenthesisMark);
                if (!caret("Home", 302))
                    return "the caret put at the line's start changed nothing on screen";
                inkAtStart = parenthesisInk();
                if (!ClickTitled(editor, shot, "Close", ovak::VRect{0, 0, 640, 90}))
                    return "no Close button in the method editor";
                QuitFromMenu();
                return std::string();
            },
            240000);
        EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
        EXPECT_EQ(run.fFailed, "") << shot << "\n" << run.fResult.fErr;
        EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
        EXPECT_EQ(frame, 0) << "framed";
        if (c.fBack)
            EXPECT_GE(back, 100) << "the parentheses are not on their colour";
        else
            EXPECT_EQ(back, 0) << "the parentheses are on a colour";
        if (c.fBold) {
            EXPECT_GE(inkAfter, inkAtStart + 6) << "the parentheses are not drawn bold";
        } else if (!c.fBack) {
            EXPECT_EQ(inkAfter, inkAtStart) << "the parentheses are drawn otherwise";
        }
    }
}
