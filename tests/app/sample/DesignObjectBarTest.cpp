// The project form editor's object bar on the display: each drawing tool
// shows a picture of its own with the name of what it makes as its tip,
// and a click on it then a drag on the form makes an object of that kind,
// found in the form's file once the tool bar's Save wrote it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace designscreen;

// A tool: the object kind whose picture it shows, its tip, and the type
// of the object it makes in the form's file.
struct Tool {
    int fKind;
    const char* fTip;
    const char* fType;
};

constexpr Tool kTools[] = {
    {7, "Static Text", "text"},
    {8, "Group Box", "groupBox"},
    {13, "Input", "input"},
    {26, "Hierarchical List", "list"},
    {37, "List Box", "listbox"},
    {27, "Combo Box", "combo"},
    {28, "Drop-down List", "dropdown"},
    {29, "Picture Pop-up Menu", "picturePopup"},
    {14, "Button", "button"},
    {18, "Picture Button", "pictureButton"},
    {19, "Button Grid", "buttonGrid"},
    {22, "Radio Button", "radio"},
    {20, "Check Box", "checkbox"},
    {33, "Progress Indicator", "progress"},
    {34, "Ruler", "ruler"},
    {44, "Stepper", "stepper"},
    {45, "Spinner", "spinner"},
    {1, "Rectangle", "rectangle"},
    {4, "Line", "line"},
    {3, "Oval", "oval"},
    {36, "Splitter", "splitter"},
    {31, "Tab Control", "tab"},
    {100, "Plug-in Area", "plugin"},
    {11, "Subform", "subform"},
    {41, "Web Area", "webArea"},
    {42, "Styled-document Area", "write"},
    {43, "Spreadsheet Area", "view"},
};

// The types of the objects of the form's pages, with their counts.
std::map<std::string, int> TypesIn(const fs::path& inForm)
{
    std::map<std::string, int> types;
    ovak::VJSONValue form;
    const std::string text = apptest::ReadFile(inForm.string());
    if (ovak::VJSONImporter::ParseUTF8(text.data(), ovak::VSize(text.size()), form) != ovak::VE_OK)
        return types;
    ovak::VJSONObject* root = form.GetObject();
    ovak::VJSONArray* pages = root != nullptr ? root->GetProperty(ovak::VString("pages")).GetArray() : nullptr;
    for (size_t page = 0; pages != nullptr && page < pages->GetCount(); ++page) {
        ovak::VJSONObject* p = pages->GetAt(page).GetObject();
        ovak::VJSONObject* objects = p != nullptr ? p->GetProperty(ovak::VString("objects")).GetObject() : nullptr;
        if (objects == nullptr)
            continue;
        (void)objects->ForEachProperty([&](const ovak::VString&, const ovak::VJSONValue& inObject) {
            ovak::VString type;
            if (ovak::VJSONObject* o = inObject.GetObject();
                o != nullptr && o->GetPropertyAsString(ovak::VString("type"), type))
                ++types[type.ToStdString()];
            return true;
        });
    }
    return types;
}

}   // namespace

TEST(DesignObjectBar, EachToolShowsItsNameAndDrawsTheObjectItNames)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path form = root / "Shop/Project/Sources/Forms/Panel/form.8ZForm";
    fs::create_directories(form.parent_path());
    apptest::WriteFile(form.string(), "{\"destination\": \"detailScreen\", \"width\": 420, \"height\": 300, "
                                      "\"pages\": [null, {\"objects\": {}}]}\n");
    std::vector<std::string> wrongTips;
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            ovak::VPoint where;
            if (!FindOnScreen(WindowMatching("^Explorer$"), shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
                return "no Panel form on the Explorer's forms page";
            DoubleClickAt(where);
            std::string editor;
            if (!WaitUntil([&] {
                    editor = WindowMatching("^Form: Panel$");
                    return !editor.empty() && !WindowMatching("^Property List$").empty();
                }))
                return "the form's editor did not open";
            xvfb::Run({"xdotool", "windowmove", WindowMatching("^Explorer$"), "1100", "700"});
            xvfb::Run({"xdotool", "windowmove", WindowMatching("^Property List$"), "1100", "40"});
            xvfb::Run({"xdotool", "windowmove", editor, "20", "40"});
            xvfb::Run({"xdotool", "windowsize", editor, "1000", "760"});
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            ovak::VPoint form0;
            if (!FormOrigin(editor, shot, form0))
                return "the editor shows no rulers to place the form by";
            // Every tool's place, from one picture of the window.
            std::vector<ovak::VPoint> places;
            xvfb::Run({"import", "-window", editor, shot});
            for (const Tool& tool : kTools) {
                const std::string picture =
                    ProductPicture("Images/PropertyList/kind" + std::to_string(tool.fKind) + ".png");
                if (!FindPictureOnScreen(editor, shot, picture, ovak::VRect{0, 0, 2000, 110}, where, 0.97, false))
                    return std::string("no tool with the picture of the ") + tool.fTip + " on the object bar";
                places.push_back(where);
            }
            int drawn = 0;
            for (const Tool& tool : kTools) {
                reached = tool.fTip;
                where = places[size_t(drawn)];
                // Its tip, once the mouse rests over it.
                xvfb::Run(
                    {"xdotool", "mousemove", "--sync", std::to_string(int(where.x) - 2), std::to_string(int(where.y))});
                xvfb::Run(
                    {"xdotool", "mousemove", "--sync", std::to_string(int(where.x)), std::to_string(int(where.y))});
                const ovak::VRect tipArea{where.x, where.y + 8, 260, 40};
                ovak::VPoint tip;
                if (!WaitUntil(
                        [&] {
                            // (The tip's label is the toolkit's, hinted
                            // otherwise than the product's texts.)
                            return FindOnScreen("root", shot, tool.fTip, tipArea, tip, Drawing::kMenus,
                                                ovak::kFontFaceNormal, 0.7);
                        },
                        5))
                    wrongTips.push_back(tool.fTip);
                // A click where the mouse rests (a move to where it is
                // would wait for a move that never comes).
                xvfb::Run({"xdotool", "click", "1"});
                // Drawn in a cell of its own on the form.
                const double x = 10 + (drawn % 6) * 68, y = 10 + (drawn / 6) * 56;
                DragFromTo(ovak::VPoint{form0.x + x, form0.y + y}, ovak::VPoint{form0.x + x + 50, form0.y + y + 30});
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                xvfb::Run({"xdotool", "key", "Escape"});   // a text drawn is edited in place
                ++drawn;
            }
            reached = "drawn";
            editor = WindowMatching("Form: Panel$");
            if (!ClickTool(editor, shot, "Save"))
                return "no Save tool on the object bar";
            if (!WaitUntil([&] { return TypesIn(form).size() >= std::size(kTools); }, 5))
                return "Save wrote too few kinds of object";
            reached = "saved";
            QuitFromMenu();
            return std::string();
        },
        300000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot;
    EXPECT_TRUE(wrongTips.empty()) << "tools without their name as their tip: " << ::testing::PrintToString(wrongTips);
    const std::map<std::string, int> types = TypesIn(form);
    for (const Tool& tool : kTools) {
        const auto found = types.find(tool.fType);
        EXPECT_TRUE(found != types.end() && found->second == 1)
            << "the " << tool.fTip << " tool made no single \"" << tool.fType << "\"\n"
            << apptest::ReadFile(form.string());
    }
}
