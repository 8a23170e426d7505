// The project form editor without a window: what it paints (a PNG and the
// recording context's log of a form with a named group selected, against
// goldens), the page lines of the form's print settings, the frames of
// named groups, hit testing of objects and knobs,
// the click rules of named groups, and the trackers (move, resize by an
// object's or a group's knobs, rubber band) driven by calls that stand for
// the mouse, each change one undo step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJsonLayoutTracker/detail/VLayoutEditorTrackerJSON.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"
#include "tests/support/GoldenImage.h"

using namespace ovak;
using namespace editortests;
namespace fs = std::filesystem;

namespace {

fs::path EditorDataFile(const char* inName) { return fs::path(OVAK_TEST_DATA_DIR) / inName; }

constexpr Rect kWholeView{0, 0, 300, 400};

int CountLinesWith(const VRecordingGraphicContext& inContext, const std::string& inPart)
{
    int count = 0;
    for (const std::string& line : inContext.GetLines())
        count += line.find(inPart) != std::string::npos ? 1 : 0;
    return count;
}

}   // namespace

TEST(EditorPainting, AFormWithItsGroupSelectedMatchesTheGoldens)
{
    EditorForm form;
    form.fEditor->SelectNamedSelection(VString("G"));
    form.fEditor->SelectObject(form.Object("A"));

    VRecordingGraphicContext recording;
    form.fEditor->DoPaint(recording, kWholeView);
    const std::string log = recording.GetLog();
    const fs::path logGolden = EditorDataFile("grouped-form.txt");
    VImageGraphicContext image(400, 300);
    ASSERT_TRUE(image.IsValid());
    form.fEditor->DoPaint(image, kWholeView);
    const fs::path pngGolden = EditorDataFile("grouped-form.png");
    if (ovak_test::UpdatingGoldenImages()) {
        fs::create_directories(pngGolden.parent_path());
        std::ofstream(logGolden, std::ios::binary) << log;
        ASSERT_TRUE(image.SaveAsPNG(pngGolden));
    }
    std::ifstream in(logGolden, std::ios::binary);
    ASSERT_TRUE(in.good()) << logGolden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(log, expected.str());

    const fs::path actual = fs::path(testing::TempDir()) / "grouped-form.png";
    ASSERT_TRUE(image.SaveAsPNG(actual));
    ovak_test::GoldenImage want(ovak_test::ReadGoldenPNG(pngGolden));
    ovak_test::GoldenImage got(ovak_test::ReadGoldenPNG(actual));
    ASSERT_TRUE(want.Valid()) << pngGolden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    ASSERT_TRUE(got.Valid());
    EXPECT_LE(ovak_test::CountDifferingPixels(want, got, 8), 40) << "see " << actual;

    // The group's frame: opaque grey, 1 pixel, round B and C grown by 5.
    EXPECT_EQ(image.GetPixel(115, 70).GetRed(), 130);
    EXPECT_EQ(image.GetPixel(115, 70).GetAlpha(), 255);
    // B and C have no knobs of their own (the group's stand for them), A
    // has its eight.
    EXPECT_EQ(image.GetPixel(118, 28).GetRed(), 255) << "no knob on B's corner";
    EXPECT_EQ(image.GetPixel(81, 61).GetRed(), 0) << "a knob on A's bottom right";
}

TEST(EditorPainting, APickedMemberShowsItsKnobsAndATranslucentDottedFrame)
{
    EditorForm form;
    form.fEditor->SelectNamedSelection(VString("G"));
    form.Click(140, 40, kModifier_Command);   // B alone inside G
    ASSERT_EQ(form.Selected(), "B");
    ASSERT_TRUE(form.Group("G")->IsInnerSelected());

    VImageGraphicContext image(400, 300);
    form.fEditor->DoPaint(image, kWholeView);
    // B's own knob on its top left corner, and the group's frame drawn
    // half transparent over white (dotted: somewhere on its left edge).
    EXPECT_EQ(image.GetPixel(118, 28).GetRed(), 0);
    bool translucent = false;
    for (int y = 26; y < 124 && !translucent; ++y) {
        const VColor c = image.GetPixel(115, y);
        translucent = c.GetRed() > 130 && c.GetRed() < 250;
    }
    EXPECT_TRUE(translucent);

    VRecordingGraphicContext recording;
    form.fEditor->DoPaint(recording, kWholeView);
    EXPECT_GT(CountLinesWith(recording, "dash"), 0) << recording.GetLog();
}

TEST(EditorPainting, PageLinesFollowThePrintSettingsOfTheForm)
{
    // The lines drawn two points wide: the page lines.
    const auto pageLines = [](LayoutEditor_JSONForm& ioEditor) {
        VRecordingGraphicContext recording;
        ioEditor.DoPaint(recording, Rect{0, 0, 1000, 1000});
        std::vector<std::string> lines;
        bool wide = false;
        for (const std::string& line : recording.GetLines()) {
            if (line.rfind("line-width", 0) == 0)
                wide = line.rfind("line-width 2", 0) == 0;
            else if (wide && line.rfind("line ", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    };
    EditorForm plain;
    ASSERT_TRUE(plain.fEditor->HandleMenuCommandID(VString("layouteditorPaper"), nullptr));
    ASSERT_TRUE(plain.fEditor->IsPaperShown());
    EXPECT_TRUE(pageLines(*plain.fEditor).empty()) << "a form without print settings";

    EditorForm form(R"({"pageFormat":{"paperName":"A5"},"pages":[null,{"objects":{}}]})");
    EXPECT_TRUE(pageLines(*form.fEditor).empty()) << "page lines hidden";
    ASSERT_TRUE(form.fEditor->HandleMenuCommandID(VString("layouteditorPaper"), nullptr));
    VRefPtr<VPrintSettings> settings = AdoptRef(form.fDocument.RetainPrintSettings());
    ASSERT_TRUE(settings);
    const VRect page = settings->GetAdjustedPageRect(72);
    const int width = int(page.width), height = int(page.height);
    ASSERT_GE(width, 10);
    ASSERT_GE(height, 10);
    const std::vector<std::string> lines = pageLines(*form.fEditor);
    // One line at each page width and height inside the area, none at 0.
    ASSERT_EQ(lines.size(), size_t(999 / width + 999 / height)) << testing::PrintToString(lines);
    const std::string first = std::to_string(form.fEditor->FormToScreen(int16_t(width), true));
    EXPECT_EQ(lines.front().rfind("line " + first + ",0 " + first + ",30000 ", 0), 0u) << lines.front();
}

TEST(EditorHitTesting, ObjectsKnobsAndGroupFrames)
{
    EditorForm form;
    // U lies beneath A; page points outside everything find nothing.
    EXPECT_EQ(form.fEditor->QuelObject(Point{40, 40}, false), form.Object("A"));
    EXPECT_EQ(form.fEditor->QuelObject(Point{290, 390}, false), nullptr);
    form.fEditor->SelectObject(form.Object("A"));
    EXPECT_EQ(form.fEditor->QuelObjectDrilled(Point{40, 40}), form.Object("U"));
    EXPECT_EQ(form.fEditor->QuelObjectDrilled(Point{25, 25}), nullptr) << "nothing beneath A there";

    VJsonLayoutObject* hit = nullptr;
    EXPECT_EQ(form.fEditor->FindPoignee(Point{60, 80}, &hit), 4);   // A's bottom right
    EXPECT_EQ(hit, form.Object("A"));
    EXPECT_EQ(form.fEditor->FindPoignee(Point{20, 20}, &hit), 1);
    EXPECT_EQ(form.fEditor->FindPoignee(Point{40, 50}, &hit), 0) << "inside, on no knob";

    // A group selected as a whole: its frame's knobs are 16 + n and give
    // the master.
    form.fEditor->SelectNamedSelection(VString("G"));
    EXPECT_EQ(form.fEditor->FindPoignee(Point{124, 174}, &hit), 16 + 4);
    EXPECT_EQ(hit, form.Object("B"));
    EXPECT_EQ(form.fEditor->FindPoignee(Point{30, 120}, &hit), 0) << "B's own corner is no knob now";
}

TEST(EditorSelection, ClickRulesOfNamedGroups)
{
    EditorForm form;
    VLayoutNamedSelection* group = form.Group("G");
    ASSERT_NE(group, nullptr);

    form.Click(140, 40);   // a member of an unselected group: the group
    EXPECT_EQ(form.Selected(), "BC");
    EXPECT_TRUE(group->IsSelected());

    form.Click(140, 100, kModifier_Command);   // the member alone
    EXPECT_EQ(form.Selected(), "C");
    EXPECT_TRUE(group->IsInnerSelected());
    EXPECT_FALSE(group->IsSelected());

    form.Click(140, 100, kModifier_Command);   // the group again
    EXPECT_EQ(form.Selected(), "BC");
    EXPECT_TRUE(group->IsSelected());

    // A click without a drag on a member while the whole group is selected
    // picks the member.
    form.Click(140, 40);
    EXPECT_EQ(form.Selected(), "B");
    EXPECT_TRUE(group->IsInnerSelected());

    // Shift on a member of a group selected as a whole keeps it.
    form.fEditor->SelectNamedSelection(VString("G"));
    form.Click(140, 40, kModifier_Shift);
    EXPECT_EQ(form.Selected(), "BC");

    // Shift adds an object; Command + Shift picks the one beneath.
    form.Click(40, 40, kModifier_Shift);
    EXPECT_EQ(form.Selected(), "ABC");
    form.fEditor->DeselectObjects();
    form.Click(40, 40);
    EXPECT_EQ(form.Selected(), "A");
    form.Click(40, 40, kModifier_Command | kModifier_Shift);
    EXPECT_EQ(form.Selected(), "U");

    form.fEditor->SelectNamedSelection(VString("no such group"));
    EXPECT_EQ(form.Selected(), "");
    EXPECT_FALSE(group->IsSelected());
    EXPECT_GT(form.fHost.fSelectionUpdates, 0);
}

TEST(EditorTrackers, DraggingAMemberMovesItsGroupInOneUndoStep)
{
    EditorForm form;
    const size_t steps = form.fDocument.CountUndoSteps();
    form.Drag(140, 40, 150, 60);
    EXPECT_EQ(form.Selected(), "BC");
    EXPECT_EQ(EditorForm::Bounds(form.Object("B")), "130,50,180,80");
    EXPECT_EQ(EditorForm::Bounds(form.Object("C")), "130,110,180,140");
    EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "20,20,80,60");
    EXPECT_TRUE(form.fDocument.IsDirty());
    ASSERT_EQ(form.fDocument.CountUndoSteps(), steps + 1);
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(EditorForm::Bounds(form.Object("B")), "120,30,170,60");
    EXPECT_EQ(EditorForm::Bounds(form.Object("C")), "120,90,170,120");
    ASSERT_TRUE(form.fDocument.Redo());
    EXPECT_EQ(EditorForm::Bounds(form.Object("C")), "130,110,180,140");

    // Less than the threshold is a click: nothing moves, no step.
    form.fEditor->DeselectObjects();
    form.Drag(40, 40, 41, 41);
    EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "20,20,80,60");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps + 1);
}

TEST(EditorTrackers, ResizingByKnobs)
{
    struct Case {
        const char* name;
        int h, v;   // the knob's point
        int toH, toV;
        const char* bounds;
    } cases[] = {
        {"bottom right grows", 80, 60, 100, 90, "20,20,100,90"},
        {"top left moves in", 20, 20, 30, 25, "30,25,80,60"},
        {"right edge only", 80, 40, 90, 80, "20,20,90,60"},
        {"top edge only", 50, 20, 90, 10, "20,10,80,60"},
        {"an edge never crosses the other", 80, 60, 0, 0, "20,20,20,20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorForm form;
        form.fEditor->SelectObject(form.Object("A"));
        form.Drag(c.h, c.v, c.toH, c.toV);
        EXPECT_EQ(EditorForm::Bounds(form.Object("A")), c.bounds);
        EXPECT_EQ(form.Selected(), "A");
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "20,20,80,60");
    }
}

TEST(EditorTrackers, AGroupsFrameKnobScalesItsMembers)
{
    EditorForm form;
    form.fEditor->SelectNamedSelection(VString("G"));
    // The frame's bottom right knob (bounds 120,30-170,120 grown by 5, one
    // pixel in): dragged 50 right and 90 down doubles the group.
    form.Drag(174, 124, 224, 214);
    EXPECT_EQ(EditorForm::Bounds(form.Object("B")), "120,30,220,90");
    EXPECT_EQ(EditorForm::Bounds(form.Object("C")), "120,150,220,210");
    EXPECT_TRUE(form.Group("G")->IsSelected()) << "selected again at the release";
    EXPECT_EQ(form.Selected(), "BC");
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(EditorForm::Bounds(form.Object("C")), "120,90,170,120");
}

TEST(EditorTrackers, ResizingOneOfSeveralMovesTheOthersEdgesAndAGroupAsOne)
{
    EditorForm form;
    form.fEditor->SelectNamedSelection(VString("G"));
    form.fEditor->SelectObject(form.Object("A"));
    // A's right edge 10 further: B's and C's group grows by 10 as one.
    form.Drag(80, 40, 90, 40);
    EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "20,20,90,60");
    EXPECT_EQ(EditorForm::Bounds(form.Object("B")), "120,30,180,60");
    EXPECT_EQ(EditorForm::Bounds(form.Object("C")), "120,90,180,120");
}

TEST(EditorTrackers, TheRubberBandSelectsWhatItMeetsWithWholeGroups)
{
    EditorForm form;
    form.Drag(10, 10, 130, 35);
    EXPECT_EQ(form.Selected(), "UABC");
    EXPECT_TRUE(form.Group("G")->IsSelected());

    // Shift adds to what was selected; without it the band starts afresh.
    form.fEditor->DeselectObjects();
    form.Click(40, 40);
    form.Drag(200, 250, 390, 290, kModifier_Shift);
    EXPECT_EQ(form.Selected(), "A");
    form.Drag(10, 100, 30, 110);
    EXPECT_EQ(form.Selected(), "");
}

TEST(EditorKeyboard, ArrowsMoveWithOneUndoStepPerPressAndControlDigitsDoNothing)
{
    EditorForm form;
    form.fEditor->SelectObject(form.Object("A"));
    const size_t steps = form.fDocument.CountUndoSteps();
    EXPECT_TRUE(form.fEditor->DoKeyDown(29, 0, false));   // right
    EXPECT_TRUE(form.fEditor->DoKeyDown(29, 0, true));
    EXPECT_TRUE(form.fEditor->DoKeyDown(29, 0, true));
    EXPECT_TRUE(form.fEditor->DoKeyDown(31, kModifier_Shift, false));   // down by the keyboard step
    EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "23,40,83,80");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps + 2);
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "23,20,83,60");
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "20,20,80,60");

    EXPECT_TRUE(form.fEditor->DoKeyDown('3', kModifier_Control, false));
    EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "20,20,80,60");
    EXPECT_EQ(form.fHost.fKeys, "");
    EXPECT_TRUE(form.fEditor->DoKeyDown('t', 0, false));
    EXPECT_EQ(form.fHost.fKeys, "t") << "letters go to the window's tool shortcuts";
}

TEST(EditorTrackers, MagneticAlignmentFollowsTheSharedPreferenceUnlessAnEditorChoseItsOwn)
{
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    VFormEditorPref& shared = *VFormEditorMgr_JSON::Get()->GetPreferences();
    const bool saved = shared.fMagneticGrid;
    shared.fMagneticGrid = true;
    struct Case {
        const char* name;
        bool sharedOn;
        int own;   // -1: the editor follows the preference
        uint32_t modifiers;
        const char* bounds;
    } cases[] = {
        {"snapped to B's left edge, 2 points away", true, -1, 0, "120,20,180,60"},
        {"this editor chose no magnetism", true, 0, 0, "118,20,178,60"},
        {"Control turns it round for the drag", true, 0, kModifier_Control, "120,20,180,60"},
        {"the shared preference changed", false, -1, 0, "118,20,178,60"},
        {"too far from every edge", true, -1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shared.fMagneticGrid = c.sharedOn;
        EditorForm form;
        EditorForm other;   // shares the preference, never the override
        if (c.own >= 0)
            form.fEditor->SetMagneticGrid(c.own == 1);
        EXPECT_EQ(other.fEditor->GetMagneticGrid(), c.sharedOn);
        form.fEditor->SelectObject(form.Object("A"));
        if (c.bounds == nullptr) {
            form.Drag(40, 40, 40 + 290, 40 + 200, c.modifiers);
            EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "310,220,370,260");
            continue;
        }
        form.Drag(40, 40, 40 + 98, 40, c.modifiers);
        EXPECT_EQ(EditorForm::Bounds(form.Object("A")), c.bounds);
    }
    shared.fMagneticGrid = saved;
    VFormEditorMgr_JSON::DeInit();
}

TEST(EditorTrackers, DrawingToolsMakeTheirObjectsAsOneUndoStep)
{
    struct Case {
        int tool;
        int kind;
    } cases[] = {{170, 1}, {173, 3}, {20, 7}, {70, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        EditorForm form;
        const int before = form.fDocument.CountPageObjects(1);
        form.fEditor->SetCurrentTool(c.tool, false);
        // A click without a drag makes nothing.
        form.Click(250, 220);
        EXPECT_EQ(form.fDocument.CountPageObjects(1), before);
        // Drawn from the bottom right to the top left.
        form.Drag(320, 260, 260, 200);
        ASSERT_EQ(form.fDocument.CountPageObjects(1), before + 1);
        auto* made = dynamic_cast<VJsonLayoutObject*>(form.fDocument.GetLastOfPage(1));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetObjectKind(), c.kind);
        EXPECT_EQ(EditorForm::Bounds(made), "260,200,320,260");
        EXPECT_EQ(form.Selected(), made->GetName().ToStdString());
        EXPECT_EQ(form.fEditor->GetCurrentTool(), LayoutEditor_JSONForm::kTool_Arrow);
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(form.fDocument.CountPageObjects(1), before);
    }
    EXPECT_EQ(LayoutEditor_JSONForm::ObjectKindFromToolKind(135), 105);
    EXPECT_EQ(LayoutEditor_JSONForm::ObjectKindFromToolKind(10), -1);
}

TEST(EditorScrolling, RangesFollowTheFormsSizeUnlessAnObjectSizesItAndTheWheelStaysInThem)
{
    struct Case {
        const char* name;
        const char* extra;   // form keys put in front of the fixture's
        int extentH, extentV;
    } cases[] = {
        {"the form's width and height", R"("width":800,"height":150,)", 800, 150},
        {"no size: the objects", R"("width":0,"height":0,)", 170, 120},
        {"sized by an object: the objects only", R"("formSizeAnchor":"A","width":800,"height":600,)", 170, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json = kGroupedForm;
        json.replace(json.find(R"("width":300,"height":200,)"), 25, c.extra);
        EditorForm form(json.c_str());
        form.fEditor->ComputeScrollSizes();
        EXPECT_EQ(form.fEditor->GetScrollExtentH(), c.extentH);
        EXPECT_EQ(form.fEditor->GetScrollExtentV(), c.extentV);
    }
    std::string json = kGroupedForm;
    json.replace(json.find(R"("width":300,)"), 12, R"("width":800,)");
    EditorForm form(json.c_str());
    // 800 wide in a 400 pixel view: 50 steps of 8 pixels at most.
    EXPECT_TRUE(form.fEditor->DoScrollWheel(-10, 0, 0));
    EXPECT_EQ(form.fEditor->GetScrollH(), -80);
    EXPECT_TRUE(form.fEditor->DoScrollWheel(0, -1000, kModifier_Shift));
    EXPECT_EQ(form.fEditor->GetScrollH(), -400);
    Point p{50, 0};
    form.fEditor->ScreenToForm(&p);
    EXPECT_EQ(p.h, 400) << "the view's left shows the form at 400";
    EXPECT_TRUE(form.fEditor->DoScrollWheel(1000, 0, 0));
    EXPECT_EQ(form.fEditor->GetScrollH(), 0);
    // The form is no taller than the view: nothing to scroll.
    EXPECT_TRUE(form.fEditor->DoScrollWheel(0, -5, 0));
    EXPECT_EQ(form.fEditor->GetScrollV(), 0);
}
