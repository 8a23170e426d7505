// The binary form editor without a window: the view record of a form and a
// user written and read back byte for byte in a store, a record of another
// size dropped for the defaults, the view aids a new form shows by its
// destination, the switches kept with the form, and a paint of a small form
// to the recording context (against a golden log) and to a PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/rform.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout/detail/GCOffscreenBuffer.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/core/VBlob.h"
#include "tests/formeditor/support/MemoryResourceStore.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace {

using ovak::LayoutEditor;
using ovak::LayoutViewRecord;

// The typed, numbered blocks of a structure's resources, in memory.
using MemoryStore = formtest::MemoryStore;

constexpr int32_t kFormID = 15001;

// Preferences with every view aid on, so that what a destination leaves
// out shows.
ovak::VRefPtr<ovak::VFormEditorPref> AllShown()
{
    auto prefs = ovak::AdoptRef(new ovak::VFormEditorPref());
    prefs->fLimits = prefs->fRulers = prefs->fPaper = prefs->fInheritedForm = prefs->fPage0 = prefs->fMarkers =
        prefs->fMarkerLabels = true;
    return prefs;
}

TEST(BinaryEditorViewRecord, TypeTakesTheUsersLow24BitsAndUser0SharesUser1)
{
    EXPECT_EQ(LayoutEditor::ViewRecordType(0), 0x66000001u);
    EXPECT_EQ(LayoutEditor::ViewRecordType(1), 0x66000001u);
    EXPECT_EQ(LayoutEditor::ViewRecordType(2), 0x66000002u);
    EXPECT_EQ(LayoutEditor::ViewRecordType(0x12345678u), 0x66345678u);
}

TEST(BinaryEditorViewRecord, SavedRecordReadsBackByteForByteAndRulesTheNextOpening)
{
    MemoryStore store;
    auto prefs = AllShown();
    {
        VIFFLayoutContent doc;
        LayoutEditor editor(&doc, &store, kFormID, 7, prefs.Get());
        editor.DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
        // Away from what the destination gives: rulers off, markers with
        // titles on, limits off, inches.
        editor.ShowHideRulers();
        editor.ShowHideLabels();
        editor.ShowHideLimits();
        editor.DefineRuler(LayoutEditor::kUnit_Inches);
        EXPECT_TRUE(doc.IsDirty());
        ASSERT_TRUE(editor.SavePrefTrav(Rect{40, 30, 640, 830}));
    }
    const auto it = store.fBlocks.find({0x66000007u, kFormID});
    ASSERT_NE(it, store.fBlocks.end());
    const std::vector<uint8_t> expected = {
        40, 0, 30, 0, 0x80, 2, 0x3E, 3,   // the window: top, left, bottom, right
        2,                                // inches
        0,  1, 0,  1, 1,    0, 0,    1,   // rulers, page 0, spare, markers, titles, limits, paper, inherited
        0,  0, 0,  0, 0,    0, 0,
    };
    EXPECT_EQ(it->second, expected);

    // The next opening shows what was stored, whatever the destination
    // and the preferences say.
    VIFFLayoutContent doc;
    LayoutEditor editor(&doc, &store, kFormID, 7, prefs.Get());
    const std::optional<LayoutViewRecord> record = editor.GetPrefTrav();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->Encode(), LayoutViewRecord::Decode(expected.data()).Encode());
    editor.DoFormLoaded(LayoutEditor::kDestination_ListPrinter, true);
    EXPECT_FALSE(editor.AreRulersShown());
    EXPECT_TRUE(editor.AreMarkersShown());
    EXPECT_TRUE(editor.AreMarkerLabelsShown());
    EXPECT_FALSE(editor.AreLimitsShown());
    EXPECT_FALSE(editor.IsPaperShown());
    EXPECT_TRUE(editor.IsPage0Shown());
    EXPECT_EQ(editor.GetRulerUnit(), LayoutEditor::kUnit_Inches);
    EXPECT_EQ(editor.GetMargin(), 0);
    EXPECT_FALSE(doc.IsDirty()) << "applying the record is no change of the form";

    // Another user has a record of his own; user 0 reads user 1's.
    VIFFLayoutContent other;
    LayoutEditor stranger(&other, &store, kFormID, 8, prefs.Get());
    EXPECT_FALSE(stranger.GetPrefTrav().has_value());
    LayoutEditor first(&other, &store, kFormID, 1, prefs.Get());
    ASSERT_TRUE(first.SavePrefTrav(Rect{0, 0, 10, 10}));
    LayoutEditor zero(&other, &store, kFormID, 0, prefs.Get());
    EXPECT_TRUE(zero.GetPrefTrav().has_value());
}

TEST(BinaryEditorViewRecord, RecordOfAnotherSizeIsRemovedAndTheDefaultsApply)
{
    for (size_t size : {size_t(0), size_t(23), size_t(25), size_t(282)}) {
        SCOPED_TRACE(size);
        MemoryStore store;
        store.fBlocks[{0x66000003u, kFormID}] = std::vector<uint8_t>(size, 1);
        VIFFLayoutContent doc;
        auto prefs = AllShown();
        LayoutEditor editor(&doc, &store, kFormID, 3, prefs.Get());
        editor.DoFormLoaded(LayoutEditor::kDestination_DetailScreen, true);
        EXPECT_EQ(store.fBlocks.count({0x66000003u, kFormID}), 0u);
        EXPECT_TRUE(editor.AreLimitsShown());
        EXPECT_FALSE(editor.AreMarkersShown());
        EXPECT_EQ(editor.GetRulerUnit(), LayoutEditor::kUnit_Points);
    }
}

TEST(BinaryEditorViewRecord, FirstOpeningShowsWhatItsDestinationShows)
{
    struct Case {
        int destination;
        bool hasTable;
        bool limits, paper, markers, labels;
    };
    const Case cases[] = {
        {LayoutEditor::kDestination_DetailScreen, true, true, false, false, false},
        {LayoutEditor::kDestination_ListScreen, true, true, false, true, true},
        {LayoutEditor::kDestination_DetailPrinter, true, false, true, false, false},
        {LayoutEditor::kDestination_ListPrinter, true, false, true, true, true},
        {9, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        MemoryStore store;
        VIFFLayoutContent doc;
        auto prefs = AllShown();
        LayoutEditor editor(&doc, &store, kFormID, 3, prefs.Get());
        editor.DoFormLoaded(c.destination, c.hasTable);
        EXPECT_EQ(editor.AreLimitsShown(), c.limits);
        EXPECT_EQ(editor.IsPaperShown(), c.paper);
        EXPECT_EQ(editor.AreMarkersShown(), c.markers);
        EXPECT_EQ(editor.AreMarkerLabelsShown(), c.labels);
        EXPECT_TRUE(editor.AreRulersShown());
        EXPECT_TRUE(editor.IsPage0Shown());
    }
    // A list form without a table keeps no markers in its stored view.
    MemoryStore store;
    VIFFLayoutContent doc;
    auto prefs = AllShown();
    LayoutEditor editor(&doc, &store, kFormID, 3, prefs.Get());
    editor.DoFormLoaded(LayoutEditor::kDestination_ListScreen, false);
    ASSERT_TRUE(editor.SavePrefTrav(Rect{0, 0, 0, 0}));
    EXPECT_EQ(store.fBlocks.at({0x66000003u, kFormID})[12], 0);
}

TEST(BinaryEditorView, SwitchesKeepTheMarginAndRefuseBadgeSetsTooLarge)
{
    VIFFLayoutContent doc;
    LayoutEditor editor(&doc, nullptr, kFormID, 1);
    editor.SetViewRect(ovak::VRect{0, 0, 400, 300});
    EXPECT_FALSE(editor.SavePrefTrav(Rect{0, 0, 0, 0})) << "no store, no record";
    editor.ShowHideLimits();
    EXPECT_TRUE(editor.AreLimitsShown());
    EXPECT_EQ(editor.GetMargin(), LayoutEditor::kLimitsMargin);
    editor.ShowHideLimits();
    EXPECT_EQ(editor.GetMargin(), 0);
    editor.ShowHideRulers();
    EXPECT_EQ(editor.GetContentRect().x, LayoutEditor::kRulerWidth);
    EXPECT_EQ(editor.GetContentRect().y, LayoutEditor::kRulerHeight);
    EXPECT_EQ(editor.GetContentRect().width, 400 - LayoutEditor::kRulerWidth);

    EXPECT_EQ(editor.SetExtraDescription(5), 1u);
    EXPECT_EQ(editor.SetExtraDescription(5000), 5u);
    EXPECT_EQ(editor.ExtraDescription(), 5u);
    EXPECT_TRUE(editor.HasInvalidArea());
}

TEST(BinaryEditorView, RedrawRequestsAccumulateWithRoomForBadgesAndKnobs)
{
    VIFFLayoutContent doc;
    LayoutObject* object = doc.CreateNewObject(1, Point{10, 20}, true, true);   // 10,20,60,120
    ASSERT_NE(object, nullptr);
    LayoutEditor editor(&doc, nullptr, kFormID, 1);
    editor.SetViewRect(ovak::VRect{0, 0, 400, 300});
    editor.ChangeZoomFactor(2);
    (void)editor.TakeInvalidArea();
    editor.InvalObject(object, 3);
    editor.InvalObject(nullptr, 3);
    auto text = [](const Rect& inRect) {
        return std::to_string(inRect.top) + "," + std::to_string(inRect.left) + "," + std::to_string(inRect.bottom) +
               "," + std::to_string(inRect.right);
    };
    EXPECT_EQ(text(editor.TakeInvalidArea()), "17,37,123,243");
    EXPECT_FALSE(editor.HasInvalidArea());
    // The room is added in the rectangle's own coordinates: the form's
    // (-2, 8, 64, 140) doubles on the view.
    editor.UpdateContentInBitMapWithMargins(Rect{10, 20, 60, 120}, true, false);
    editor.UpdateContentInBitMapWithMargins(Rect{200, 200, 210, 210}, false, false);
    EXPECT_EQ(text(editor.TakeInvalidArea()), "-4,16,214,280");

    // With the limits shown, a change of the form's extent redraws the
    // whole content; the next request, the rectangle alone.
    editor.ShowHideLimits();
    (void)editor.TakeInvalidArea();
    editor.UpdateContentInBitMapWithMargins(Rect{0, 0, 1, 1}, false, false);
    EXPECT_EQ(text(editor.TakeInvalidArea()), "0,0,300,400");
    editor.UpdateContentInBitMapWithMargins(Rect{0, 0, 1, 1}, false, false);
    EXPECT_EQ(text(editor.TakeInvalidArea()), "-12,-12,5,21");
}

TEST(BinaryEditorLegacyRecord, BrokenMarkersAreRepairedInMemoryAndWrittenOnlyUnlocked)
{
    rform stored{};
    stored.modifpass = 7;
    stored.labelMargin = 40;
    stored.breakCount = 30;   // broken
    stored.lineArray[0] = 999;
    std::vector<uint8_t> bytes(sizeof stored);
    std::memcpy(bytes.data(), &stored, sizeof stored);

    VIFFLayoutContent doc;
    LayoutEditor editor(&doc, nullptr, kFormID, 1);
    // Too short: refused, nothing repaired.
    EXPECT_EQ(editor.ApplyLegacyRecord(bytes.data(), 281), LayoutEditor::LegacyRecord::kRefused);
    EXPECT_EQ(editor.ApplyLegacyRecord(nullptr, 282), LayoutEditor::LegacyRecord::kRefused);
    EXPECT_FALSE(editor.HasPendingRecordRepair());
    EXPECT_EQ(doc.GetHeader().properties.breakCount, 0);

    ASSERT_EQ(editor.ApplyLegacyRecord(bytes.data(), bytes.size()), LayoutEditor::LegacyRecord::kRepaired);
    const VIFFFormProperties& props = doc.GetHeader().properties;
    EXPECT_EQ(props.breakCount, 1);
    EXPECT_EQ(props.headerCount, 1);
    EXPECT_EQ(props.labelMargin, 100);
    EXPECT_EQ(props.lineArray[0], 240);
    EXPECT_EQ(props.lineArray[3], 220);
    EXPECT_FALSE(doc.IsDirty());

    // A locked form writes nothing; unlocked, the record goes once, with
    // its access group as stored.
    int writes = 0;
    rform written{};
    auto write = [&](rform& ioRecord) {
        ++writes;
        written = ioRecord;
        return true;
    };
    EXPECT_FALSE(editor.SaveRepairedRecord(false, write));
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(editor.HasPendingRecordRepair());
    EXPECT_FALSE(editor.SaveRepairedRecord(true, [](rform&) { return false; }));
    EXPECT_TRUE(editor.HasPendingRecordRepair()) << "a failed write keeps the repair";
    EXPECT_TRUE(editor.SaveRepairedRecord(true, write));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(written.modifpass, 7);
    EXPECT_EQ(written.breakCount, 1);
    EXPECT_FALSE(editor.SaveRepairedRecord(true, write));
    EXPECT_EQ(writes, 1);

    // A sound record is taken as it is.
    stored.breakCount = 2;
    std::memcpy(bytes.data(), &stored, sizeof stored);
    VIFFLayoutContent other;
    LayoutEditor sound(&other, nullptr, kFormID, 1);
    EXPECT_EQ(sound.ApplyLegacyRecord(bytes.data(), bytes.size()), LayoutEditor::LegacyRecord::kSound);
    EXPECT_FALSE(sound.HasPendingRecordRepair());
}

TEST(BinaryEditorGeometry, HighZoomSaturatesInsteadOfWrapping)
{
    VIFFLayoutContent doc;
    LayoutEditor editor(&doc, nullptr, kFormID, 1);
    editor.SetViewRect(ovak::VRect{0, 0, 800, 600});
    editor.ChangeZoomFactor(8);
    EXPECT_EQ(editor.FormToScreen(int16_t(100), true), 800);
    EXPECT_EQ(editor.FormToScreen(int16_t(4095), true), 32760);
    EXPECT_EQ(editor.FormToScreen(int16_t(4096), true), 32767);
    EXPECT_EQ(editor.FormToScreen(int16_t(-5000), false), -32768);
    editor.ChangeZoomFactor(0.5);
    EXPECT_EQ(editor.FormToScreen(int16_t(4096), true), 2048);
}

TEST(BinaryEditorGeometry, ScrollPartsWheelAndZoomMoveTheViewBySteps)
{
    VIFFLayoutContent doc;
    ASSERT_NE(doc.CreateNewObject(1, Point{10, 20}, true, true), nullptr);
    ASSERT_NE(doc.CreateNewObject(1, Point{1000, 2000}, true, true), nullptr);   // ends at 1050, 2100
    LayoutEditor editor(&doc, nullptr, kFormID, 1);
    editor.SetViewRect(ovak::VRect{0, 0, 400, 300});
    EXPECT_EQ(editor.GetScrollBar(true).maximum, 2100);
    EXPECT_EQ(editor.GetScrollBar(false).maximum, 1050);
    EXPECT_EQ(editor.GetScrollBar(false).page, 300);

    // The vertical bar; a page is 300 / 8 - 2 = 35 steps.
    struct Step {
        int16_t part;
        int32_t thumbValue;   // for the thumb: the value it was dragged to
        bool moved;
        int32_t value;
        int16_t offset;
    };
    const Step steps[] = {
        {LayoutEditor::kPart_LineDown, 0, true, 2, -16},
        {LayoutEditor::kPart_PageDown, 0, true, 37, -296},
        {LayoutEditor::kPart_LineUp, 0, true, 35, -280},
        {LayoutEditor::kPart_PageUp, 0, true, 0, 0},
        {LayoutEditor::kPart_LineUp, 0, false, 0, 0},   // already at the top
        {7, 0, false, 0, 0},                            // no part of a bar
        {LayoutEditor::kPart_Thumb, 1040, true, 1040, -8320},
        {LayoutEditor::kPart_PageDown, 0, true, 1050, -8400},   // stops at the maximum
        {LayoutEditor::kPart_LineDown, 0, false, 1050, -8400},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.part) + " to " + std::to_string(step.value));
        if (step.part == LayoutEditor::kPart_Thumb)
            editor.SetScrollBarValue(false, step.thumbValue);
        EXPECT_EQ(editor.HandleScroll(false, step.part), step.moved);
        EXPECT_EQ(editor.GetScrollBar(false).value, step.value);
        EXPECT_EQ(editor.GetScrollV(), step.offset);
    }
    // The form point at the top of the content follows the offset.
    EXPECT_EQ(editor.ScreenToForm(int16_t(0), false), 8400);

    // The wheel: horizontal with a horizontal delta or with Shift.
    EXPECT_TRUE(editor.DoScrollWheel(-3, 0, 0));
    EXPECT_EQ(editor.GetScrollH(), -24);
    EXPECT_TRUE(editor.DoScrollWheel(0, -5, 0x4));   // Shift: the horizontal delta, none here
    EXPECT_EQ(editor.GetScrollH(), -24);
    EXPECT_EQ(editor.GetScrollV(), -8400);
    EXPECT_TRUE(editor.DoScrollWheel(0, 10, 0));
    EXPECT_EQ(editor.GetScrollV(), -8320);
    EXPECT_TRUE(editor.DoScrollWheel(5, 0, 0));
    EXPECT_EQ(editor.GetScrollH(), 0) << "the bar stops at 0";

    // Scrolling to offsets sets the bars.
    editor.ScrollForm(-80, -160);
    EXPECT_EQ(editor.GetScrollBar(true).value, 10);
    EXPECT_EQ(editor.GetScrollBar(false).value, 20);

    // Zoom: only the steps; the ranges follow.
    editor.ChangeZoomFactor(2);
    EXPECT_EQ(editor.GetScrollBar(true).maximum, 4200);
    EXPECT_EQ(editor.NextZoomFactor(false), 4.0);
    editor.ChangeZoomFactor(8);
    EXPECT_EQ(editor.NextZoomFactor(false), 8.0);
    editor.ChangeZoomFactor(0.5);
    EXPECT_EQ(editor.NextZoomFactor(true), 0.5);
    editor.ChangeZoomFactor(1.5);
    EXPECT_EQ(editor.GetZoom(), 1.0) << "a factor that is no step";
    editor.ScrollForm(-16, 0);
    editor.ChangeZoomFactor(2);
    // Scrolled by 16 pixels at zoom 2: form point 8 is at the left edge.
    EXPECT_EQ(editor.FormToScreen(int16_t(8), true), 0);
    EXPECT_EQ(editor.FormToScreen(int16_t(18), true), 20);
    EXPECT_EQ(editor.ScreenToForm(int16_t(21), true), 18);
}

// A form of three objects on page 1, the second one selected, with list
// markers: what every paint below shows.
class BinaryEditorPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRect = fDoc.CreateNewObject(1, Point{20, 30}, true, true);
        fSecond = fDoc.CreateNewObject(1, Point{90, 60}, true, true);
        ASSERT_NE(fRect, nullptr);
        ASSERT_NE(fSecond, nullptr);
        fDoc.DeselectAll();
        fSecond->SelectObject();
        VIFFFormProperties& props = fDoc.GetHeader().properties;
        props.lineArray[0] = 200;   // footer
        props.lineArray[1] = 10;    // header
        props.lineArray[2] = 150;   // body
        props.breakCount = 0;
        fDoc.GetHeader().sizeX = 250;
        fDoc.GetHeader().sizeY = 220;
        fDoc.SetDirty(false);
    }

    // The editor over a 360 by 280 view with limits, rulers and markers.
    void Open(LayoutEditor& ioEditor)
    {
        ioEditor.DoFormLoaded(LayoutEditor::kDestination_ListScreen, true);
        ioEditor.SetViewRect(ovak::VRect{0, 0, 360, 280});
    }

    VIFFLayoutContent fDoc;
    LayoutObject* fRect = nullptr;
    LayoutObject* fSecond = nullptr;
};

// A recording context of a print job.
class PrintingRecorder : public ovak::VRecordingGraphicContext {
public:
    PrintingRecorder()
    {
        SetPrinting(true);
        ClearLog();
    }
};

std::string ReadFile(const std::string& inPath)
{
    std::ifstream in(inPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(BinaryEditorPaint, RecordingMatchesTheGoldenLog)
{
    MemoryStore store;
    auto prefs = AllShown();
    LayoutEditor editor(&fDoc, &store, kFormID, 1, prefs.Get());
    Open(editor);
    ovak::VRecordingGraphicContext gc;
    editor.DoPaint(&gc, ovak::VRect{0, 0, 360, 280});
    const std::string log = gc.GetLog();
    const std::string golden = OVAK_TEST_DATA_DIR "/paint_list_form.log";
    if (std::getenv("OVAK_UPDATE_GOLDEN") != nullptr)
        std::ofstream(golden) << log;
    EXPECT_EQ(log, ReadFile(golden));
}

TEST_F(BinaryEditorPaint, DraggedWidthMarkerShowsOnTheRulerAndDownTheContent)
{
    LayoutEditor editor(&fDoc, nullptr, kFormID, 1, AllShown().Get());
    Open(editor);
    auto marks = [&] {
        ovak::VRecordingGraphicContext gc;
        editor.DoPaint(&gc, ovak::VRect{0, 0, 360, 280});
        std::vector<std::string> found;
        for (const std::string& line : gc.GetLines())
            if ((line.rfind("fill-path M", 0) == 0 && line.find(",10 L") != std::string::npos) ||
                (line.rfind("line ", 0) == 0 && line.find(",16 ") != std::string::npos &&
                 line.find("color=#000000FF width=1") != std::string::npos && line.find(",280 ") != std::string::npos))
                found.push_back(line.substr(0, line.find(" rule")).substr(0, line.find(" color")));
        return found;
    };
    // At the form's width (250, after the rulers and the margin: 310).
    EXPECT_EQ(marks(), std::vector<std::string>{"fill-path M310,15 L315,10 L305,10 Z"});
    editor.SetTrackedTaquet(100);
    EXPECT_EQ(marks(), (std::vector<std::string>{"fill-path M160,15 L165,10 L155,10 Z", "line 160.5,16 160.5,280"}));
}

TEST_F(BinaryEditorPaint, NothingIsDrawnWithoutAContextOrWhilePrinting)
{
    LayoutEditor editor(&fDoc, nullptr, kFormID, 1, AllShown().Get());
    Open(editor);
    editor.DoPaint(nullptr, ovak::VRect{0, 0, 360, 280});
    PrintingRecorder gc;
    editor.DoPaint(&gc, ovak::VRect{0, 0, 360, 280});
    EXPECT_TRUE(gc.GetLines().empty()) << gc.GetLog();
}

TEST_F(BinaryEditorPaint, ImageShowsTheLimitsTheObjectsAndTheKnobs)
{
    LayoutEditor editor(&fDoc, nullptr, kFormID, 1, AllShown().Get());
    Open(editor);
    ovak::VImageGraphicContext gc(360, 280);
    editor.DoPaint(&gc, ovak::VRect{0, 0, 360, 280});
    // The content starts after the rulers (40, 16); the form after the
    // limits' margin of 20.
    const int ox = 40 + 20, oy = 16 + 20;
    auto grey = [](const ovak::VColor& inColor) { return int(inColor.GetRed()); };
    EXPECT_EQ(grey(gc.GetPixel(45, 20)), 224) << "beyond the limits";
    EXPECT_EQ(grey(gc.GetPixel(ox + 200, oy + 5)), 255) << "the form's page";
    // A one-pixel line on a whole coordinate covers two half pixels.
    EXPECT_LT(grey(gc.GetPixel(ox + 30, oy + 40)), 200) << "the first object's left edge";
    // The knob on the selected object's top left corner, none on the
    // other's.
    EXPECT_LT(grey(gc.GetPixel(ox + 60, oy + 90)), 100);
    EXPECT_LT(grey(gc.GetPixel(ox + 60 + 2, oy + 90 + 2)), 100);
    EXPECT_EQ(grey(gc.GetPixel(ox + 130 - 2, oy + 70 - 2)), 255);
    // Outside the limits (the form is 250 wide), grey again.
    EXPECT_EQ(grey(gc.GetPixel(ox + 255, oy + 100)), 224);
    ASSERT_TRUE(gc.SaveAsPNG(::testing::TempDir() + "/binary_editor.png"));
}

TEST_F(BinaryEditorPaint, PageLinesFollowThePrintedPageAndObjectsTheZoom)
{
    // A page of 150 by 100 points: lines at x 150, 300 and y 100, 200 of
    // the form, within what the view shows.
    fDoc.GetHeader().printablePage = Rect{0, 0, 100, 150};
    LayoutEditor editor(&fDoc, nullptr, kFormID, 1, AllShown().Get());
    editor.DoFormLoaded(LayoutEditor::kDestination_DetailPrinter, true);
    editor.SetViewRect(ovak::VRect{0, 0, 360, 280});
    ASSERT_TRUE(editor.IsPaperShown());
    ASSERT_FALSE(editor.AreLimitsShown());
    ovak::VRecordingGraphicContext gc;
    editor.DoPaint(&gc, ovak::VRect{0, 0, 360, 280});
    std::vector<std::string> pageLines;
    for (const std::string& line : gc.GetLines())
        if (line.rfind("line ", 0) == 0 && line.find("color=#A0A0A0FF width=2") != std::string::npos)
            pageLines.push_back(line.substr(5, line.find(" color") - 5));
    // The content starts at (40, 16), no margin without the limits.
    const std::vector<std::string> expected = {"190,16 190,280", "340,16 340,280", "40,116 360,116", "40,216 360,216"};
    EXPECT_EQ(pageLines, expected) << gc.GetLog();

    // At zoom 2 the objects and their knobs double.
    editor.ChangeZoomFactor(2);
    ovak::VImageGraphicContext image(360, 280);
    editor.DoPaint(&image, ovak::VRect{0, 0, 360, 280});
    const int ox = 40, oy = 16;
    EXPECT_LT(int(image.GetPixel(ox + 60, oy + 80).GetRed()), 200) << "the first object's left edge at 2 x 30";
    // The 1:1 drawing is scaled: the edge's pixels at 1:1 take two.
    EXPECT_EQ(int(image.GetPixel(ox + 56, oy + 80).GetRed()), 255);
    EXPECT_LT(int(image.GetPixel(ox + 120, oy + 180).GetRed()), 100) << "the knob at 2 x (60, 90)";
}

TEST_F(BinaryEditorPaint, OneSelectedObjectShowsItsLinkGroup)
{
    LayoutObject* third = fDoc.CreateNewObject(1, Point{150, 150}, true, true);
    ASSERT_NE(third, nullptr);
    fDoc.DeselectAll();
    fRect->SelectObject();
    third->SelectObject();
    fDoc.Link();
    ASSERT_NE(fRect->GetLinkGroup(), -1);
    LayoutEditor editor(&fDoc, nullptr, kFormID, 1);
    editor.SetViewRect(ovak::VRect{0, 0, 360, 280});
    auto linkFrames = [&] {
        ovak::VRecordingGraphicContext gc;
        editor.DoPaint(&gc, ovak::VRect{0, 0, 360, 280});
        std::vector<std::string> frames;
        for (const std::string& line : gc.GetLines())
            if (line.rfind("frame-rect ", 0) == 0 && line.find("#0078FFFF") != std::string::npos)
                frames.push_back(line.substr(11, line.find(" color") - 11));
        return frames;
    };
    // Two selected: no link frames.
    EXPECT_TRUE(linkFrames().empty());
    fDoc.DeselectAll();
    fRect->SelectObject();
    const std::vector<std::string> expected = {"28.5,18.5,104,54", "148.5,148.5,104,54"};
    EXPECT_EQ(linkFrames(), expected);
    // An object of no link group shows none.
    fDoc.DeselectAll();
    fSecond->SelectObject();
    EXPECT_TRUE(linkFrames().empty());
}

TEST_F(BinaryEditorPaint, RulerLabelsFollowTheUnitAndTheZoom)
{
    struct Case {
        uint8_t unit;
        double zoom;
        std::vector<std::string> firstLabels;
    };
    const Case cases[] = {
        {LayoutEditor::kUnit_Points, 1, {"0", "50", "100"}},   {LayoutEditor::kUnit_Points, 0.5, {"0", "100", "200"}},
        {LayoutEditor::kUnit_Points, 2, {"0", "50", "100"}},   {LayoutEditor::kUnit_Inches, 1, {"0", "1", "2"}},
        {LayoutEditor::kUnit_Centimeters, 1, {"0", "1", "2"}}, {LayoutEditor::kUnit_Centimeters, 0.5, {"0", "2", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " at " + std::to_string(c.zoom));
        LayoutEditor editor(&fDoc, nullptr, kFormID, 1, AllShown().Get());
        Open(editor);
        editor.DefineRuler(c.unit);
        editor.ChangeZoomFactor(c.zoom);
        ovak::VRecordingGraphicContext gc;
        editor.DrawRulers(gc, ovak::VRect{0, 0, 360, 16});
        std::vector<std::string> labels;
        for (const std::string& line : gc.GetLines()) {
            // The text is the last quoted string of its line.
            const size_t end = line.rfind('"');
            const size_t start = end == std::string::npos || end == 0 ? std::string::npos : line.rfind('"', end - 1);
            if (line.rfind("text-box", 0) == 0 && start != std::string::npos)
                labels.push_back(line.substr(start + 1, end - start - 1));
        }
        ASSERT_GE(labels.size(), c.firstLabels.size()) << gc.GetLog();
        labels.resize(c.firstLabels.size());
        EXPECT_EQ(labels, c.firstLabels);
    }
    // Hidden rulers draw nothing.
    LayoutEditor editor(&fDoc, nullptr, kFormID, 1, AllShown().Get());
    Open(editor);
    editor.ShowHideRulers();
    ovak::VRecordingGraphicContext gc;
    editor.DrawRulers(gc, ovak::VRect{0, 0, 360, 280});
    EXPECT_TRUE(gc.GetLines().empty());
}

}   // namespace

namespace {

std::string Markers(const VIFFLayoutContent& inDoc)
{
    const VIFFFormProperties& props = inDoc.GetHeader().properties;
    std::string text = std::to_string(props.breakCount) + "/" + std::to_string(props.headerCount) + ":";
    for (int16_t line : props.lineArray)
        text += " " + std::to_string(line);
    return text;
}

TEST(BinaryEditorUndo, MarkerChangesUndoAndRedoWithTheirCounts)
{
    VIFFLayoutContent doc;
    VIFFFormProperties& props = doc.GetHeader().properties;
    // Footer, header, body, two breaks; two extra headers.
    props.lineArray = {300, 10, 100, 150, 200, 0, 0, 0, 0, 0, 0, 0, 0, 20, 30};
    props.breakCount = 2;
    props.headerCount = 2;
    LayoutEditor editor(&doc, nullptr, kFormID, 1);
    const std::string start = Markers(doc);

    struct Change {
        const char* what;
        std::function<bool()> run;
        const char* after;
    };
    const Change changes[] = {
        {"the first extra header goes", [&] { return editor.DeleteTaquet(13); },
         "2/1: 300 10 100 150 200 0 0 0 0 0 0 0 0 30 0 0 0 0 0 0 0 0 0"},
        {"the lower break goes", [&] { return editor.DeleteTaquet(3); },
         "1/2: 300 10 100 200 0 0 0 0 0 0 0 0 0 20 30 0 0 0 0 0 0 0 0"},
        {"the body moves", [&] { return editor.MoveTaquet(2, 120); },
         "2/2: 300 10 120 150 200 0 0 0 0 0 0 0 0 20 30 0 0 0 0 0 0 0 0"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        doc.SetDirty(false);
        ASSERT_TRUE(change.run());
        EXPECT_TRUE(doc.IsDirty());
        EXPECT_EQ(Markers(doc), change.after);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Markers(doc), start) << "undo gives the markers and both counts back";
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Markers(doc), change.after);
        ASSERT_TRUE(doc.Undo());
    }
    // The header, the body and the footer stay; a marker beyond the counts
    // is none.
    for (int index : {0, 1, 2, 5, 15, 23, -1})
        EXPECT_FALSE(editor.DeleteTaquet(index)) << index;
    EXPECT_FALSE(editor.MoveTaquet(2, 100)) << "no move, no step";
    EXPECT_FALSE(editor.MoveTaquet(6, 50)) << "no such break";
    EXPECT_EQ(Markers(doc), start);
}

}   // namespace

// The buffer a zoomed form is painted into: an area from the origin, at
// most 4000 form units across (and down), reused while it fits, busy until
// it is released.
TEST(BinaryEditorZoomBuffer, InitRefusesWideBusyOrMovedAreasAndReusesItsBitmap)
{
    ovak::GCOffscreenBuffer buffer;
    EXPECT_FALSE(buffer.Init(Rect{0, 0, 100, 4001}, false)) << "right edge 4001";
    EXPECT_FALSE(buffer.Init(Rect{0, 0, 4001, 100}, false)) << "bottom edge 4001";
    EXPECT_FALSE(buffer.Init(Rect{-1, 0, 100, 100}, false)) << "a negative top";
    EXPECT_FALSE(buffer.Init(Rect{0, -1, 100, 100}, false)) << "a negative left";
    EXPECT_FALSE(buffer.IsInUse());
    ASSERT_TRUE(buffer.Init(Rect{0, 0, 10, 4000}, false)) << "right edge 4000";
    EXPECT_TRUE(buffer.IsInUse());
    EXPECT_FALSE(buffer.Init(Rect{0, 0, 10, 10}, false)) << "busy";
    buffer.Release();
    const ovak::VImageGraphicContext* first = buffer.GetContext();
    ASSERT_TRUE(buffer.Init(Rect{0, 0, 8, 300}, true));
    EXPECT_EQ(buffer.GetContext(), first) << "an area that fits keeps the bitmap";
    EXPECT_EQ(buffer.GetContext()->GetPixel(5, 5), ovak::VColor(255, 255, 255)) << "erased white";
    buffer.Release();
    ASSERT_TRUE(buffer.Init(Rect{0, 0, 40, 300}, false));
    EXPECT_EQ(buffer.GetContext()->GetHeight(), 40) << "a higher area makes it anew";
    EXPECT_EQ(buffer.GetBounds().bottom, 40);
    EXPECT_EQ(buffer.GetBounds().right, 300);
    buffer.Release();
    buffer.Release();   // not busy: nothing
    EXPECT_FALSE(buffer.IsInUse());
}

// At zoom 1 the objects draw on the view; at another zoom they draw at
// 1:1 into the shared buffer, which one copy scales onto the view (and is
// free again after); where the view shows form units beyond the buffer's
// reach they draw at the zoom on the view.
TEST_F(BinaryEditorPaint, AZoomedFormIsPaintedThroughTheSharedBuffer)
{
    LayoutEditor editor(&fDoc, nullptr, kFormID, 1);
    editor.SetViewRect(ovak::VRect{0, 0, 360, 280});
    auto copies = [](const std::string& inLog) {
        size_t count = 0;
        for (size_t at = inLog.find("image src="); at != std::string::npos; at = inLog.find("image src=", at + 1))
            ++count;
        return count;
    };
    ovak::VRecordingGraphicContext one;
    editor.DoPaint(&one, editor.GetViewRect());
    EXPECT_EQ(copies(one.GetLog()), 0u) << one.GetLog();

    editor.ChangeZoomFactor(2);
    ovak::VRecordingGraphicContext two;
    editor.DoPaint(&two, editor.GetViewRect());
    EXPECT_EQ(copies(two.GetLog()), 1u) << two.GetLog();
    EXPECT_NE(two.GetLog().find("image src=0,0,180,140 dst=0,0,360,280"), std::string::npos) << two.GetLog();
    EXPECT_FALSE(ovak::GCOffscreenBuffer::Shared().IsInUse());

    // The objects of the picture at zoom 2: the first one's left edge at
    // 2 x 30, the white page beside it.
    ovak::VImageGraphicContext image(360, 280);
    editor.DoPaint(&image, editor.GetViewRect());
    EXPECT_LT(int(image.GetPixel(60, 80).GetRed()), 200);
    EXPECT_EQ(int(image.GetPixel(56, 80).GetRed()), 255);

    // Scrolled where the view shows form units past 4000: no copy, the
    // objects drawn at the zoom.
    editor.ChangeZoomFactor(0.5);
    editor.ScrollForm(-2000, 0);
    ovak::VRecordingGraphicContext far;
    editor.DoPaint(&far, editor.GetViewRect());
    EXPECT_EQ(copies(far.GetLog()), 0u) << far.GetLog();
}

// An area repainted at once: its left and top on the 8-pixel grid, within
// the view, nothing under the scroll bars alone; asked for as a redraw
// outside a paint, painted into the paint's context while one is attached.
TEST_F(BinaryEditorPaint, AnAreaRepaintedAtOnceStartsOnTheGridOfEight)
{
    LayoutEditor editor(&fDoc, nullptr, kFormID, 1);
    editor.SetViewRect(ovak::VRect{0, 0, 360, 280});
    auto text = [](const Rect& inRect) {
        return std::to_string(inRect.top) + "," + std::to_string(inRect.left) + "," + std::to_string(inRect.bottom) +
               "," + std::to_string(inRect.right);
    };
    (void)editor.TakeInvalidArea();
    editor.UpdateContentInBitMap(Rect{13, 21, 40, 50}, false);
    EXPECT_EQ(text(editor.TakeInvalidArea()), "8,16,40,50");
    // The same through the interface objects and undo steps hold.
    static_cast<::ILayoutEditor&>(editor).UpdateContentInBitMap(Rect{13, 21, 40, 50}, false);
    EXPECT_EQ(text(editor.TakeInvalidArea()), "8,16,40,50");
    editor.UpdateContentInBitMap(Rect{10, 10, 10, 50}, false);
    editor.UpdateContentInBitMap(Rect{300, 400, 320, 420}, false);
    EXPECT_FALSE(editor.HasInvalidArea()) << "an empty area, an area outside the view";
    // With the margins: (100, 100, 120, 140) repaints (88, 88, 124, 160).
    editor.UpdateContentInBitMapWithMargins(Rect{100, 100, 120, 140}, false, true);
    EXPECT_EQ(text(editor.TakeInvalidArea()), "88,88,124,160");
    // In form coordinates the margins are the form's, then mapped.
    editor.ChangeZoomFactor(2);
    (void)editor.TakeInvalidArea();
    editor.UpdateContentInBitMapWithMargins(Rect{20, 20, 30, 30}, true, true);
    EXPECT_EQ(text(editor.TakeInvalidArea()), "16,16,68,100");
    editor.ChangeZoomFactor(1);

    // Under the scroll bars alone: nothing.
    editor.SetScrollBarsShown(true);
    (void)editor.TakeInvalidArea();
    const ovak::VRect bar = editor.GetScrollBarRect(false);
    // From the first multiple of 8 inside the bar: the grid keeps it there.
    const int16_t left = int16_t(std::ceil(bar.x / 8) * 8), top = int16_t(std::ceil(bar.y / 8) * 8 + 16);
    editor.UpdateContentInBitMap(Rect{top, left, int16_t(top + 20), int16_t(bar.GetRight() - 1)}, false);
    EXPECT_FALSE(editor.HasInvalidArea());
    // One pixel further left, the area shows beside the bar.
    editor.UpdateContentInBitMap(Rect{top, int16_t(left - 1), int16_t(top + 20), int16_t(bar.GetRight() - 1)}, false);
    EXPECT_TRUE(editor.HasInvalidArea());
    editor.SetScrollBarsShown(false);
    (void)editor.TakeInvalidArea();

    // During a paint: drawn at once into its context, nothing asked for.
    ovak::VImageGraphicContext screen(360, 280);
    editor.AttachGraphicContext(&screen);
    editor.UpdateContentInBitMap(fRect->GetBounds(), true);
    editor.DetachGraphicContext();
    EXPECT_FALSE(editor.HasInvalidArea());
    const Rect b = fRect->GetBounds();
    EXPECT_GT(screen.GetPixel(b.left + 2, b.top + 2).GetAlpha(), 0) << "the area was painted";
    EXPECT_EQ(screen.GetPixel(b.right + 40, b.bottom + 40).GetAlpha(), 0) << "nothing beyond it";
}
