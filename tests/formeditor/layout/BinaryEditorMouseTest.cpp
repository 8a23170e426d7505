// The binary form editor driven by mouse and key events as its view hands
// them on: a scripted session of selection, moves, resizes, drawing,
// marquees, zoom, hand and a marker drag, each step checked against the
// bounds, selection and undo stack expected, with undo and redo giving the
// same bounds back; the arrow keys as one undo step each; copy and paste
// between two forms; a locked form, a refused capture and Escape.
#include <gtest/gtest.h>

#include <sstream>

#include <map>
#include <string>
#include <vector>

#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/runtime/VFormDragDrop.h"
#include "listbox/VGridView.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VTickClock.h"
#include "values/VLocalizedStrings.h"

using namespace ovak;

namespace {

constexpr uint32_t kCmd = kModifier_Command, kShift = kModifier_Shift, kOpt = kModifier_Option;

std::string Show(const Rect& inR)
{
    return "{" + std::to_string(inR.top) + "," + std::to_string(inR.left) + "," + std::to_string(inR.bottom) + "," +
           std::to_string(inR.right) + "}";
}

// A form whose page 1 holds A, B overlapping A's right end, and D to the
// right of A, with M on page 0; the editor shows it in a 500 by 400 view.
class BinaryEditorMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        fA = Make(Rect{20, 30, 70, 130});
        fB = Make(Rect{40, 100, 90, 200});
        fD = Make(Rect{20, 220, 70, 270});
        fDoc.SetCurrentPage(0);
        fM = Make(Rect{200, 300, 240, 360});
        fDoc.SetCurrentPage(1);
        fDoc.DeselectAll();
        fDoc.GetUndo().Reset();
        // Magnetic alignment off unless a test turns it on; a keyboard
        // step of 5.
        fPrefs->fMagneticGrid = false;
        fPrefs->fKeyboardStep = 5;
        fEditor = std::make_unique<LayoutEditor>(&fDoc, nullptr, 1, 1, fPrefs.Get());
        fEditor->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
        fEditor->SetViewRect(VRect{0, 0, 500, 400});
        VSound::ResetRecords();
    }

    ::LayoutObject* Make(const Rect& inBounds)
    {
        ::LayoutObject* o = fDoc.CreateNewObject(1, Point{inBounds.top, inBounds.left}, true, true);
        o->SetBounds(inBounds);
        return o;
    }

    Point View(Point inForm) const
    {
        fEditor->FormToScreen(&inForm);
        return inForm;
    }
    VMouseEvent Event(OsType inKind, Point inView, uint32_t inMods, int inClicks = 1)
    {
        VMouseEvent e(inKind, VWindow(), fTicks, VPoint{double(inView.h), double(inView.v)}, inMods);
        e.SetClickCount(inClicks);
        return e;
    }
    // A press at a form point, moves through the form points, a release
    // at the last one.
    void Drag(Point inFrom, const std::vector<Point>& inTo, uint32_t inMods = 0)
    {
        fTicks += 100;
        fEditor->DoMouseDown(Event(kEventSub_MouseDown, View(inFrom), inMods));
        Point last = inFrom;
        for (Point p : inTo) {
            fEditor->DoMouseMove(View(p), inMods);
            last = p;
        }
        fEditor->DoMouseUp(Event(kEventSub_MouseUp, View(last), inMods));
    }
    void Click(Point inAt, uint32_t inMods = 0) { Drag(inAt, {}, inMods); }

    std::vector<::LayoutObject*> Selected() const { return fDoc.GetSelection(); }
    size_t Steps() { return fDoc.GetUndo().CountUndoSteps(); }
    int32_t TopStep() { return fDoc.GetUndo().GetUndoID(); }
    // The bounds of the page's objects in order: what undo and redo must
    // give back (the objects themselves are read back anew by undo).
    std::vector<std::string> Bounds() const
    {
        std::vector<std::string> out;
        for (::LayoutObject* o = fDoc.GetFirstObject(fDoc.GetCurrentPage()); o != nullptr; o = o->GetNextObject())
            out.push_back(Show(o->GetBounds()));
        return out;
    }
    // Undo, then redo, must give the bounds before and after the step.
    void ExpectUndoRedo(const std::vector<std::string>& inBefore)
    {
        const std::vector<std::string> after = Bounds();
        ASSERT_TRUE(fDoc.Undo());
        EXPECT_EQ(Bounds(), inBefore);
        ASSERT_TRUE(fDoc.Redo());
        EXPECT_EQ(Bounds(), after);
    }
    ::LayoutObject* Nth(size_t inIndex) const
    {
        ::LayoutObject* o = fDoc.GetFirstObject(fDoc.GetCurrentPage());
        for (size_t i = 0; i < inIndex && o != nullptr; ++i)
            o = o->GetNextObject();
        return o;
    }

    VIFFLayoutContent fDoc;
    VRefPtr<VFormEditorPref> fPrefs = AdoptRef(new VFormEditorPref());
    std::unique_ptr<LayoutEditor> fEditor;
    ::LayoutObject *fA = nullptr, *fB = nullptr, *fD = nullptr, *fM = nullptr;
    uint32_t fTicks = 1000;
};

TEST_F(BinaryEditorMouse, ClicksSelectDrillAndReachTheMasterPage)
{
    Click(Point{30, 50});
    EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{fA});
    Click(Point{80, 150}, kShift);
    EXPECT_EQ(Selected(), (std::vector<::LayoutObject*>{fA, fB}));
    Click(Point{30, 50}, kShift);
    EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{fB}) << "shift-click on a selected object deselects it alone";

    // Where B lies over A, a command-click on the selected B picks A.
    Click(Point{50, 110});
    EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{fB});
    Click(Point{50, 110}, kCmd);
    EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{fA});

    // A command-click on an unselected object while another is selected
    // finds nothing: a marquee that selects nothing.
    Click(Point{30, 240}, kCmd);
    EXPECT_TRUE(Selected().empty());

    // Option on an empty place of page 1 reaches M on page 0.
    Click(Point{220, 330}, kOpt);
    EXPECT_EQ(fDoc.GetCurrentPage(), 0);
    EXPECT_EQ(fDoc.GetSelection(), std::vector<::LayoutObject*>{fM});
    // On page 0 the same click is a marquee.
    fDoc.DeselectAll();
    Click(Point{300, 400}, kOpt);
    EXPECT_EQ(fDoc.GetCurrentPage(), 0);
    EXPECT_TRUE(fDoc.GetSelection().empty());
    EXPECT_EQ(Steps(), 0u) << "selection records no undo";
}

// A member of a group, drilled into by a command-click, is never selected
// together with other objects: a shift-click on another object starts a
// new selection; without a member selected, shift adds as usual.
TEST_F(BinaryEditorMouse, AShiftClickBesideAGroupsMemberSelectsTheObjectAlone)
{
    fA->SelectObject();
    fB->SelectObject();
    ::LayoutObject* group = fDoc.Group();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(fA->GetParent(), group);
    Click(Point{30, 50}, kCmd);
    ASSERT_TRUE(fA->IsSelected());
    ASSERT_FALSE(group->IsSelected());

    Click(Point{30, 240}, kShift);
    EXPECT_FALSE(fA->IsSelected()) << "the member leaves the selection";
    EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{fD});

    // The group itself selected is no member: shift adds to it.
    Click(Point{30, 50});
    ASSERT_EQ(Selected(), std::vector<::LayoutObject*>{group});
    Click(Point{30, 240}, kShift);
    EXPECT_EQ(Selected(), (std::vector<::LayoutObject*>{group, fD}));
}

// A click on a list box that was selected starts editing its parts at the
// press: the column under it is selected alone and is the anchor; Shift
// selects from the anchor, a header click takes the header instead; a
// press on another object finishes the editing with every part deselected.
TEST_F(BinaryEditorMouse, AClickOnASelectedListBoxEditsItsColumnsHeadersAndFooters)
{
    auto* grid = dynamic_cast<VLayoutGrid*>(fDoc.CreateNewObject(37, Point{250, 20}, true, true));
    ASSERT_NE(grid, nullptr);
    grid->InsertColumns(2, 2);
    grid->SetBounds(Rect{250, 20, 350, 420});
    fDoc.DeselectAll();
    fDoc.GetUndo().Reset();
    const int32_t width = grid->GetGridView()->GetColumn(1)->GetWidth();
    const auto cells = [&](int inColumn) { return Point{300, int16_t(22 + (inColumn - 1) * width)}; };
    const auto parts = [&](int inKind) {
        std::string out;
        for (int32_t c = 1; c <= 3; ++c)
            out += grid->_IsSubObjectSelected(c, inKind) ? '1' : '0';
        return out;
    };

    Click(cells(1));   // the list box is selected, nothing more
    ASSERT_TRUE(grid->IsSelected());
    EXPECT_FALSE(grid->IsBeingBuilt());
    EXPECT_EQ(parts(1), "000");
    Click(cells(2));   // selected already: its parts are edited from column 2
    ASSERT_TRUE(grid->IsBeingBuilt());
    EXPECT_FALSE(grid->IsSelected());
    EXPECT_EQ(parts(1), "010");
    EXPECT_EQ(grid->GetAnchorColumn(), 2);
    Click(cells(3), kShift);
    EXPECT_EQ(parts(1), "011");
    Click(cells(1), kCmd);
    EXPECT_EQ(parts(1), "111");
    EXPECT_EQ(grid->GetAnchorColumn(), 1);
    Click(Point{251, 22});   // the first header: the columns go
    EXPECT_EQ(parts(1), "000");
    EXPECT_EQ(parts(2), "100");
    EXPECT_EQ(Steps(), 0u);

    // A secondary click shows the column menu; its command is one undo step.
    VScriptedAnswers::Get().Reset();
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("gridAddColAtEnd")));
    fTicks += 100;
    VMouseEvent secondary = Event(kEventSub_MouseDown, View(cells(2)), 0);
    secondary.SetButton(2);
    fEditor->DoMouseDown(secondary);
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, View(cells(2)), 0));
    EXPECT_EQ(grid->GetGridView()->GetColumnCount(), 4);
    EXPECT_EQ(Steps(), 1u);
    VScriptedAnswers::Get().Reset();

    Click(Point{30, 50});   // another object: the editing ends
    EXPECT_FALSE(grid->IsBeingBuilt());
    EXPECT_EQ(parts(1) + parts(2), "000000");
    EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{fA});
    // The undo takes the added column back.
    ASSERT_TRUE(fDoc.Undo());
    auto* again = dynamic_cast<VLayoutGrid*>(Nth(3));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetGridView()->GetColumnCount(), 3);
}

TEST_F(BinaryEditorMouse, MoveBeginsBeyondThreePixelsAndShiftLocksAnAxis)
{
    const std::vector<std::string> before = Bounds();
    // Within 3 pixels: a click, nothing moves, nothing recorded.
    Drag(Point{30, 50}, {Point{32, 52}, Point{33, 53}});
    EXPECT_EQ(Bounds(), before);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{fA});

    // Beyond: the objects follow from the press, the whole distance.
    Drag(Point{30, 50}, {Point{30, 54}, Point{35, 70}});
    EXPECT_EQ(Show(Nth(0)->GetBounds()), Show(Rect{25, 50, 75, 150}));
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(TopStep(), 8);
    ExpectUndoRedo(before);

    // With Shift, along the axis of the larger distance from where the
    // threshold was crossed (a shift-press adds the object to the
    // selection; on a selected one it would deselect it).
    fDoc.DeselectAll();
    const std::vector<std::string> beforeShift = Bounds();
    Drag(Point{40, 60}, {Point{40, 64}, Point{45, 84}}, kShift);
    EXPECT_EQ(Show(Nth(0)->GetBounds()), Show(Rect{25, 74, 75, 174}));
    ExpectUndoRedo(beforeShift);

    // Pushed against the left edge, the objects stop at 0.
    fEditor->SelectObject(Nth(0));
    Drag(Point{40, 80}, {Point{40, 70}, Point{40, -200}});
    EXPECT_EQ(Nth(0)->GetBounds().left, 0);
}

TEST_F(BinaryEditorMouse, MagneticAlignmentSnapsToNeighboursAndControlInvertsIt)
{
    // A dragged 68 to the right: its right edge, at 198, snaps 20 points
    // short of D's left edge (at 220) with magnetism, and its left edge
    // onto B's; it stays at 198 without.
    struct Row {
        bool magnetic;
        uint32_t mods;
        int16_t right;
    };
    const Row rows[] = {
        {true, 0, 200}, {true, kModifier_Control, 198}, {false, 0, 198}, {false, kModifier_Control, 200}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.magnetic) + " " + std::to_string(row.mods));
        LayoutEditor::g_magneticGrid = row.magnetic;
        fEditor->SelectObject(Nth(0));
        Drag(Point{100 - 60, 50}, {Point{40, 60}, Point{40, 50 + 68}}, row.mods);
        EXPECT_EQ(Nth(0)->GetBounds().right, row.right);
        EXPECT_EQ(fEditor->IsMagnetismActive(), false) << "only during the drag";
        ASSERT_TRUE(fDoc.Undo());
    }
    LayoutEditor::g_magneticGrid = false;
}

TEST_F(BinaryEditorMouse, AResizedEdgeSnapsToItsNeighboursButNotToItself)
{
    // A's right knob dragged to 198: its right edge snaps onto B's right
    // edge at 200 (also 20 points short of D) with magnetism (Control
    // inverts it); a slow drag of one point at a time is never held back
    // by A's own edges.
    struct Row {
        bool magnetic;
        uint32_t mods;
        int16_t right;
    };
    const Row rows[] = {{true, 0, 200}, {true, kModifier_Control, 198}, {false, 0, 198}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.magnetic) + " " + std::to_string(row.mods));
        LayoutEditor::g_magneticGrid = row.magnetic;
        fEditor->SelectObject(Nth(0));
        Drag(Point{45, 130}, {Point{45, 140}, Point{45, 190}, Point{45, 198}}, row.mods);
        EXPECT_EQ(Nth(0)->GetBounds().right, row.right);
        EXPECT_EQ(fEditor->GetGuides(), nullptr) << "the guides go with the release";
        ASSERT_TRUE(fDoc.Undo());
    }
    LayoutEditor::g_magneticGrid = true;
    fEditor->SelectObject(Nth(0));
    std::vector<Point> slow;
    for (int16_t h = 131; h <= 160; ++h)
        slow.push_back(Point{45, h});
    Drag(Point{45, 130}, slow);
    EXPECT_EQ(Nth(0)->GetBounds().right, 160);
    LayoutEditor::g_magneticGrid = false;
}

TEST_F(BinaryEditorMouse, AMagneticMoveShowsTheGuideLinesItSnapsToAndErasesThem)
{
    LayoutEditor::g_magneticGrid = true;
    auto paint = [&] {
        VRecordingGraphicContext gc;
        gc.ClearLog();
        fEditor->DoPaint(&gc, fEditor->GetViewRect());
        return gc.GetLog();
    };
    // The guides' colour, then the lines (view coordinates).
    const std::string guide = "line-color #FF00FFFF";
    auto linesAfterGuideColour = [&](const std::string& inLog) {
        const size_t at = inLog.find(guide);
        return at == std::string::npos ? std::string() : inLog.substr(at, inLog.find("restore", at) - at);
    };
    EXPECT_EQ(paint().find(guide), std::string::npos);

    // A dragged 68 to the right: its right edge, at 198, snaps 20 points
    // short of D's left edge and onto B's right edge at 200, its left edge
    // onto B's at 100; its top, centre and bottom are on D's already.
    fEditor->SelectObject(fA);
    fTicks += 100;
    fEditor->DoMouseDown(Event(kEventSub_MouseDown, View(Point{40, 50}), 0));
    fEditor->DoMouseMove(View(Point{40, 60}));
    fEditor->DoMouseMove(View(Point{40, 118}));
    EXPECT_EQ(Show(fA->GetBounds()), "{20,100,70,200}");
    ASSERT_NE(fEditor->GetGuides(), nullptr);
    const std::string lines = linesAfterGuideColour(paint());
    ASSERT_FALSE(lines.empty()) << "the guides are drawn";
    const Point right = View(Point{0, 200}), left = View(Point{0, 100});
    // The vertical lines down both edges, from A's top to B's bottom, and
    // the horizontal ones along the tops, centres and bottoms, from where
    // A's left edge stood before the snap to D's right.
    const Point vFrom = View(Point{20, 0}), vTo = View(Point{90, 0});
    auto text = [](double inX, double inY) {
        std::ostringstream out;
        out << inX << "," << inY;
        return out.str();
    };
    for (const Point& v : {right, left})
        EXPECT_NE(lines.find(text(v.h + 0.5, vFrom.v) + " " + text(v.h + 0.5, vTo.v)), std::string::npos) << lines;
    for (int16_t y : {20, 45, 70}) {
        const Point hFrom = View(Point{y, 98}), hTo = View(Point{y, 270});
        EXPECT_NE(lines.find(text(hFrom.h, hFrom.v + 0.5) + " " + text(hTo.h, hFrom.v + 0.5)), std::string::npos)
            << y << " " << lines;
    }

    // Away from every neighbour the lines go, and their place is redrawn.
    (void)fEditor->TakeInvalidArea();
    fEditor->DoMouseMove(View(Point{300, 100}));
    EXPECT_TRUE(fEditor->HasInvalidArea());
    const Rect redrawn = fEditor->TakeInvalidArea();
    EXPECT_LE(redrawn.left, left.h);
    EXPECT_GE(redrawn.right, right.h);
    EXPECT_EQ(paint().find(guide), std::string::npos);
    // Back beside D, shown again; the release erases them for good.
    fEditor->DoMouseMove(View(Point{40, 118}));
    EXPECT_NE(paint().find(guide), std::string::npos);
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, View(Point{40, 118}), 0));
    EXPECT_EQ(fEditor->GetGuides(), nullptr);
    EXPECT_EQ(paint().find(guide), std::string::npos);

    // With Control the move is not magnetic: no guides.
    ASSERT_TRUE(fDoc.Undo());
    fEditor->SelectObject(Nth(0));
    fTicks += 100;
    fEditor->DoMouseDown(Event(kEventSub_MouseDown, View(Point{40, 50}), kModifier_Control));
    fEditor->DoMouseMove(View(Point{40, 60}), kModifier_Control);
    fEditor->DoMouseMove(View(Point{40, 118}), kModifier_Control);
    EXPECT_EQ(paint().find(guide), std::string::npos);
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, View(Point{40, 118}), kModifier_Control));
    LayoutEditor::g_magneticGrid = false;
}

TEST_F(BinaryEditorMouse, ThePressesOnTheScrollBarsScrollByTheirPartsAndTheThumbFollowsTheMouse)
{
    // An object far down and right makes the form larger than the view.
    (void)Make(Rect{1000, 2000, 1040, 2100});
    fDoc.DeselectAll();
    fDoc.GetUndo().Reset();
    fEditor->SetScrollBarsShown(true);
    const VRect& content = fEditor->GetContentRect();
    EXPECT_EQ(content.width, 500 - LayoutEditor::kScrollBarSize) << "the bars take their room from the content";
    EXPECT_EQ(content.height, 400 - LayoutEditor::kScrollBarSize);
    const VRect vbar = fEditor->GetScrollBarRect(false), hbar = fEditor->GetScrollBarRect(true);
    auto centre = [](const VRect& inRect) {
        return Point{int16_t(inRect.y + inRect.height / 2), int16_t(inRect.x + inRect.width / 2)};
    };
    auto press = [&](Point inView, std::vector<Point> inMoves = {}) {
        fTicks += 100;
        fEditor->DoMouseDown(Event(kEventSub_MouseDown, inView, 0));
        Point last = inView;
        for (Point p : inMoves) {
            fEditor->DoMouseMove(p);
            last = p;
        }
        fEditor->DoMouseUp(Event(kEventSub_MouseUp, last, 0));
    };
    const int16_t s = LayoutEditor::kScrollBarSize;
    bool horizontal = true;

    // The parts of the vertical bar, top to bottom.
    EXPECT_EQ(fEditor->FindScrollBarPart(Point{int16_t(vbar.y + 3), int16_t(vbar.x + 7)}, horizontal),
              LayoutEditor::kPart_LineUp);
    EXPECT_FALSE(horizontal);
    EXPECT_EQ(fEditor->FindScrollBarPart(centre(fEditor->GetScrollThumbRect(false)), horizontal),
              LayoutEditor::kPart_Thumb);
    EXPECT_EQ(fEditor->FindScrollBarPart(Point{int16_t(vbar.GetBottom() - 30), int16_t(vbar.x + 7)}, horizontal),
              LayoutEditor::kPart_PageDown);
    EXPECT_EQ(fEditor->FindScrollBarPart(Point{int16_t(vbar.GetBottom() - 3), int16_t(vbar.x + 7)}, horizontal),
              LayoutEditor::kPart_LineDown);
    EXPECT_EQ(fEditor->FindScrollBarPart(Point{100, 100}, horizontal), 0) << "the content is no bar's";

    struct Step {
        const char* what;
        Point at;
        std::vector<Point> moves;
        int32_t valueV, valueH;
    };
    const Point down{int16_t(vbar.GetBottom() - 3), int16_t(vbar.x + 7)};
    const Point pageDown{int16_t(vbar.GetBottom() - 30), int16_t(vbar.x + 7)};
    const Point right{int16_t(hbar.y + 7), int16_t(hbar.GetRight() - 3)};
    const Step steps[] = {
        {"the down arrow: a line of two steps", down, {}, 2, 0},
        {"the page area below the thumb: a page less two steps", pageDown, {}, 2 + 400 / 8 - 2, 0},
        {"the up arrow", Point{int16_t(vbar.y + 3), int16_t(vbar.x + 7)}, {}, 48, 0},
        {"the right arrow of the horizontal bar", right, {}, 48, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        press(step.at, step.moves);
        EXPECT_EQ(fEditor->GetScrollBar(false).value, step.valueV);
        EXPECT_EQ(fEditor->GetScrollBar(true).value, step.valueH);
        EXPECT_EQ(fEditor->GetScrollV(), -8 * step.valueV);
        EXPECT_EQ(fEditor->GetScrollH(), -8 * step.valueH);
        EXPECT_EQ(fEditor->GetTracker(), nullptr);
    }

    // The thumb dragged down by a quarter of the room it has: a quarter of
    // the way the view can go further.
    const VRect thumb = fEditor->GetScrollThumbRect(false);
    const double room = vbar.height - 2 * s - thumb.height;
    const int32_t before = fEditor->GetScrollBar(false).value;
    const Point grip = centre(thumb);
    press(grip, {Point{int16_t(grip.v + 5), grip.h}, Point{int16_t(grip.v + int(room / 4)), grip.h}});
    const int32_t expected = fEditor->ThumbValue(false, before, int(room / 4));
    EXPECT_GT(expected, before);
    EXPECT_EQ(fEditor->GetScrollBar(false).value, expected);
    EXPECT_NEAR(fEditor->GetScrollThumbRect(false).y, thumb.y + int(room / 4), 1.0) << "the thumb followed the mouse";

    // None of it touched the form, and locked the bars still scroll.
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Steps(), 0u);
    fEditor->SetLockRequest([](bool) { return false; });
    EXPECT_TRUE(fEditor->Lock(false, false));
    const size_t beeps = VSound::GetPlayed().size();
    press(down);
    EXPECT_EQ(fEditor->GetScrollBar(false).value, expected + 2);
    EXPECT_EQ(VSound::GetPlayed().size(), beeps);

    // The bars are drawn: the thumb in its grey on the lighter track.
    VImageGraphicContext image(500, 400);
    fEditor->DoPaint(&image, fEditor->GetViewRect());
    const VRect shownThumb = fEditor->GetScrollThumbRect(false);
    EXPECT_EQ(int(image.GetPixel(int(shownThumb.x + 7), int(shownThumb.y + shownThumb.height / 2)).GetRed()), 170);
    const double trackY = shownThumb.y > vbar.y + 2 * s ? vbar.y + s + 2 : shownThumb.GetBottom() + 2;
    EXPECT_EQ(int(image.GetPixel(int(vbar.x + 1), int(trackY)).GetRed()), 240);
    ASSERT_TRUE(image.SaveAsPNG(::testing::TempDir() + "/binary_editor_scroll_bars.png"));
}

TEST_F(BinaryEditorMouse, EachKnobResizesItsEdgesAndTheSelectionFollowsRightAndDown)
{
    struct Row {
        int handle;
        Point knob;   // form point of the knob of A {20, 30, 70, 130}
        Rect expected;
    };
    const Row rows[] = {
        {1, {20, 30}, {30, 40, 70, 130}},  {2, {20, 130}, {30, 30, 70, 140}}, {3, {70, 30}, {20, 40, 80, 130}},
        {4, {70, 130}, {20, 30, 80, 140}}, {5, {45, 30}, {20, 40, 70, 130}},  {6, {45, 130}, {20, 30, 70, 140}},
        {7, {20, 80}, {30, 30, 70, 130}},  {8, {70, 80}, {20, 30, 80, 130}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("knob " + std::to_string(row.handle));
        fEditor->SelectObject(Nth(0));
        ::LayoutObject* found = nullptr;
        ASSERT_EQ(fEditor->FindPoignee(View(row.knob), &found), row.handle);
        ASSERT_EQ(found, Nth(0));
        const std::vector<std::string> before = Bounds();
        const size_t steps = Steps();
        Drag(row.knob, {Point{int16_t(row.knob.v + 5), int16_t(row.knob.h + 5)},
                        Point{int16_t(row.knob.v + 10), int16_t(row.knob.h + 10)}});
        EXPECT_EQ(Show(Nth(0)->GetBounds()), Show(row.expected));
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(TopStep(), 7);
        EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{Nth(0)}) << "the resized object stays selected";
        ExpectUndoRedo(before);
        ASSERT_TRUE(fDoc.Undo());
        EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{Nth(0)}) << "and is selected after the undo";
    }

    // With D selected too, widening A moves D (to its right) by as much;
    // B, not selected, stays.
    fEditor->SelectObject(Nth(0));
    Nth(2)->SelectObject();
    Drag(Point{45, 130}, {Point{45, 150}});
    EXPECT_EQ(Show(Nth(0)->GetBounds()), Show(Rect{20, 30, 70, 150}));
    EXPECT_EQ(Show(Nth(2)->GetBounds()), Show(Rect{20, 240, 70, 290}));
    EXPECT_EQ(Show(Nth(1)->GetBounds()), Show(Rect{40, 100, 90, 200}));
}

TEST_F(BinaryEditorMouse, DrawingToolsMakeObjectsAndAClickMakesNone)
{
    fEditor->SetCurrentTool(170);   // rectangles
    Click(Point{150, 20});
    EXPECT_EQ(Bounds().size(), 3u) << "a click draws nothing";
    EXPECT_EQ(Steps(), 0u);

    Drag(Point{150, 20}, {Point{160, 40}, Point{180, 80}});
    ASSERT_EQ(Bounds().size(), 4u);
    EXPECT_EQ(Show(Nth(3)->GetBounds()), Show(Rect{150, 20, 180, 80}));
    EXPECT_EQ(Nth(3)->GetObjectKind(), 1);
    EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{Nth(3)});
    EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Arrow);
    EXPECT_EQ(TopStep(), 3);
    const std::vector<std::string> drawn = Bounds();
    ExpectUndoRedo(std::vector<std::string>(drawn.begin(), drawn.begin() + 3));

    // A text stays with its tool and is typed at once; one too small goes
    // again as an undo step of its own.
    fEditor->SetCurrentTool(LayoutEditor::kTool_Text);
    Drag(Point{100, 250}, {Point{130, 330}});
    ASSERT_EQ(Bounds().size(), 5u);
    EXPECT_EQ(Nth(4)->GetObjectKind(), 7);
    EXPECT_EQ(fEditor->GetEditObject(), Nth(4));
    EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Text);
    Drag(Point{300, 20}, {Point{302, 60}});
    EXPECT_EQ(Bounds().size(), 5u);
    EXPECT_EQ(TopStep(), 1);

    EXPECT_EQ(LayoutEditor::ObjectKindFromToolKind(171), 4);
    EXPECT_EQ(LayoutEditor::ObjectKindFromToolKind(135), 105);
    EXPECT_EQ(LayoutEditor::ObjectKindFromToolKind(10), -1);
}

TEST_F(BinaryEditorMouse, MarqueeMeetsOrEnclosesAndShiftToggles)
{
    struct Row {
        const char* what;
        Rect marquee;
        uint32_t mods;
        std::vector<int> selectedBefore, selectedAfter;
    };
    const std::vector<Row> rows = {
        {"meets A and B", {100, 60, 45, 120}, 0, {}, {0, 1}},
        {"encloses only A", {10, 20, 80, 140}, kOpt, {}, {0}},
        {"encloses nothing", {10, 20, 60, 140}, kOpt, {}, {}},
        {"shift toggles A off and D on", {10, 120, 30, 240}, kShift, {0}, {2}},
        {"two pixels select nothing", {10, 60, 12, 62}, 0, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fDoc.DeselectAll();
        for (int i : row.selectedBefore)
            Nth(size_t(i))->SelectObject();
        // From the marquee's first corner (a place without objects for
        // the press) to the other.
        Drag(Point{row.marquee.top, row.marquee.left}, {Point{row.marquee.bottom, row.marquee.right}}, row.mods);
        std::vector<::LayoutObject*> expected;
        for (int i : row.selectedAfter)
            expected.push_back(Nth(size_t(i)));
        EXPECT_EQ(Selected(), expected);
    }
}

TEST_F(BinaryEditorMouse, TheMarqueeAndTheMovedRectangleAreDrawnWhileDragged)
{
    auto framesIn = [&] {
        VRecordingGraphicContext paint;
        paint.ClearLog();
        fEditor->DoPaint(&paint, fEditor->GetViewRect());
        const std::string log = paint.GetLog();
        size_t count = 0;
        for (size_t at = log.find("frame-rect"); at != std::string::npos; at = log.find("frame-rect", at + 1))
            ++count;
        return count;
    };
    const size_t still = framesIn();
    // A marquee from an empty place.
    fEditor->DoMouseDown(Event(kEventSub_MouseDown, View(Point{150, 20}), 0));
    fEditor->DoMouseMove(View(Point{180, 80}));
    EXPECT_EQ(framesIn(), still + 1);
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, View(Point{180, 80}), 0));
    EXPECT_EQ(framesIn(), still) << "gone with the release";
}

TEST_F(BinaryEditorMouse, ZoomMarqueeHandAndRefusedCapture)
{
    fEditor->SetCurrentTool(LayoutEditor::kTool_Zoom);
    Click(Point{100, 100});
    EXPECT_EQ(fEditor->GetZoom(), 2.0) << "a click zooms one step";
    Click(Point{100, 100}, kShift);
    EXPECT_EQ(fEditor->GetZoom(), 1.0) << "with Shift, out";
    // A marquee 100 by 80 in a content of about 460 by 360 fits at 4.
    Drag(Point{10, 10}, {Point{90, 110}});
    EXPECT_EQ(fEditor->GetZoom(), 4.0);
    fEditor->ChangeZoomFactor(1);
    fEditor->ScrollForm(0, 0);

    fEditor->SetCurrentTool(LayoutEditor::kTool_Hand);
    fTicks += 100;
    fEditor->DoMouseDown(Event(kEventSub_MouseDown, Point{300, 300}, 0));
    fEditor->DoMouseMove(Point{260, 250});
    fEditor->DoMouseMove(Point{270, 260});
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, Point{270, 260}, 0));
    EXPECT_EQ(fEditor->GetScrollH(), -40);
    EXPECT_EQ(fEditor->GetScrollV(), -30);
    // Never beyond the top-left end.
    fEditor->DoMouseDown(Event(kEventSub_MouseDown, Point{100, 100}, 0));
    fEditor->DoMouseMove(Point{300, 300});
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, Point{300, 300}, 0));
    EXPECT_EQ(fEditor->GetScrollH(), 0);
    EXPECT_EQ(fEditor->GetScrollV(), 0);

    // A host that cannot grab the mouse: the move tracker is cancelled
    // and freed at its press, nothing moves.
    fEditor->SetCurrentTool(LayoutEditor::kTool_Arrow);
    fEditor->SetCaptureRefused(true);
    const std::vector<std::string> before = Bounds();
    fEditor->DoMouseDown(Event(kEventSub_MouseDown, View(Point{30, 50}), 0));
    EXPECT_EQ(fEditor->GetTracker(), nullptr);
    fEditor->DoMouseMove(View(Point{60, 90}));
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, View(Point{60, 90}), 0));
    EXPECT_EQ(Bounds(), before);
    EXPECT_EQ(Steps(), 0u);
}

TEST_F(BinaryEditorMouse, EscapeAndLostCaptureEndADragWhereItStands)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "capture lost");
        fEditor->SelectObject(Nth(0));
        const Rect start = Nth(0)->GetBounds();
        fEditor->DoMouseDown(Event(kEventSub_MouseDown, View(Point{30, 50}), 0));
        fEditor->DoMouseMove(View(Point{30, 60}));
        ASSERT_NE(fEditor->GetTracker(), nullptr);
        if (escape) {
            VKeyEvent key(kEventSub_KeyDown, VWindow(), fTicks, VString(), 27, 0);
            EXPECT_TRUE(fEditor->DoKey(key));
        } else {
            fEditor->DoReleaseCapture();
        }
        EXPECT_EQ(fEditor->GetTracker(), nullptr);
        EXPECT_EQ(Nth(0)->GetBounds().left, start.left + 10) << "a cancelled move keeps its place and its undo";
        EXPECT_EQ(TopStep(), 8);
        fEditor->DoMouseUp(Event(kEventSub_MouseUp, View(Point{30, 60}), 0));
        EXPECT_EQ(Nth(0)->GetBounds().left, start.left + 10);
    }
}

TEST_F(BinaryEditorMouse, BreakMarkerDragCarriesTheObjectsBelowAndShiftTheMarkersBelow)
{
    VIFFFormProperties& props = fDoc.GetHeader().properties;
    props.lineArray[0] = 260;   // footer
    props.lineArray[1] = 10;    // header
    props.lineArray[2] = 150;   // detail
    props.lineArray[3] = 200;   // the one break
    props.breakCount = 1;
    props.headerCount = 0;
    if (!fEditor->AreRulersShown())
        fEditor->ShowHideRulers();
    ::LayoutObject* below = Make(Rect{205, 30, 230, 80});
    fDoc.DeselectAll();
    below->SelectObject();
    fDoc.GetUndo().Reset();

    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "with Shift" : "alone");
        const std::vector<std::string> before = Bounds();
        const int16_t rulerX = int16_t(fEditor->GetViewRect().x + 8);
        const int16_t y = fEditor->FormToScreen(props.lineArray[3], false);
        fTicks += 100;
        fEditor->DoMouseDown(Event(kEventSub_MouseDown, Point{y, rulerX}, shift ? kShift : 0));
        ASSERT_NE(fEditor->GetTracker(), nullptr);
        fEditor->DoMouseMove(Point{int16_t(y + 10), rulerX}, 0);
        fEditor->DoMouseMove(Point{int16_t(y + 20), rulerX}, 0);
        fEditor->DoMouseUp(Event(kEventSub_MouseUp, Point{int16_t(y + 20), rulerX}, 0));
        EXPECT_EQ(props.lineArray[3], shift ? 240 : 220);
        EXPECT_EQ(props.lineArray[0], shift ? 280 : 260) << "the footer follows only with Shift";
        EXPECT_EQ(Show(below->GetBounds()), Show(shift ? Rect{245, 30, 270, 80} : Rect{225, 30, 250, 80}));
        EXPECT_EQ(TopStep(), 10);
        ExpectUndoRedo(before);
        below = Nth(3);
    }
    // Past its limit (the footer) the break stops there.
    const int16_t y = fEditor->FormToScreen(props.lineArray[3], false);
    const int16_t rulerX = int16_t(fEditor->GetViewRect().x + 8);
    fEditor->DoMouseDown(Event(kEventSub_MouseDown, Point{y, rulerX}, 0));
    fEditor->DoMouseMove(Point{int16_t(y + 300), rulerX}, 0);
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, Point{int16_t(y + 300), rulerX}, 0));
    EXPECT_EQ(props.lineArray[3], props.lineArray[0]);
}

TEST_F(BinaryEditorMouse, AMarkerOffItsRulerGoesBackAndScrollsAtMostOncePerSixTicks)
{
    VManualTickClock clock(5000);
    VIFFFormProperties& props = fDoc.GetHeader().properties;
    props.lineArray[0] = 260;
    props.lineArray[1] = 10;
    props.lineArray[2] = 150;
    props.lineArray[3] = 200;
    props.breakCount = 1;
    props.headerCount = 0;
    if (!fEditor->AreRulersShown())
        fEditor->ShowHideRulers();
    const int16_t rulerX = int16_t(fEditor->GetViewRect().x + 8);
    const int16_t y = fEditor->FormToScreen(props.lineArray[0], false);
    const bool labels = fEditor->AreMarkerLabelsShown();
    fEditor->DoMouseDown(Event(kEventSub_MouseDown, Point{y, rulerX}, 0));
    EXPECT_TRUE(fEditor->AreMarkerLabelsShown()) << "the titles show during the drag";
    fEditor->DoMouseMove(Point{int16_t(y + 20), rulerX});
    EXPECT_EQ(props.lineArray[0], 280);
    // Off the ruler, the footer is back where it started; on it again, it
    // follows.
    fEditor->DoMouseMove(Point{int16_t(y + 30), int16_t(rulerX + 200)});
    EXPECT_EQ(props.lineArray[0], 260);
    fEditor->DoMouseMove(Point{int16_t(y + 30), rulerX});
    EXPECT_EQ(props.lineArray[0], 290);

    // Below the content: one scroll, then none until 6 ticks passed.
    const Point below{int16_t(fEditor->GetContentRect().GetBottom() + 40), rulerX};
    fEditor->DoMouseMove(below);
    const int16_t once = fEditor->GetScrollV();
    EXPECT_LT(once, 0);
    clock.Advance(3);
    fEditor->DoMouseCaptureIdle(below);
    EXPECT_EQ(fEditor->GetScrollV(), once);
    clock.Advance(3);
    fEditor->DoMouseCaptureIdle(below);
    EXPECT_LT(fEditor->GetScrollV(), once);
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, below, 0));
    EXPECT_EQ(TopStep(), 10);
    EXPECT_EQ(fEditor->AreMarkerLabelsShown(), labels) << "and as before after it";
}

TEST_F(BinaryEditorMouse, AMarkerTitleInTheContentTakesItsMarker)
{
    VIFFFormProperties& props = fDoc.GetHeader().properties;
    props.lineArray[0] = 260;
    props.lineArray[1] = 10;
    props.lineArray[2] = 150;
    props.lineArray[3] = 200;
    props.breakCount = 1;
    props.headerCount = 0;
    if (!fEditor->AreMarkerLabelsShown())
        fEditor->ShowHideLabels();
    ASSERT_TRUE(fEditor->AreMarkersShown());
    // The titles stand where the last paint put them.
    VRecordingGraphicContext paint;
    fEditor->DoPaint(&paint, fEditor->GetViewRect());
    const int16_t y = int16_t(fEditor->FormToScreen(props.lineArray[3], false) + 3);
    int16_t x = -1;
    for (int16_t h = 0; h < 500 && x < 0; ++h)
        if (fEditor->FindMarkerLabel(Point{y, h}) == 3)
            x = h;
    ASSERT_GE(x, 0) << "the break's title is painted";
    fEditor->DoMouseMove(Point{y, int16_t(x + 2)});
    EXPECT_EQ(fEditor->GetCursorStyle(), 14);
    fEditor->DoMouseDown(Event(kEventSub_MouseDown, Point{y, int16_t(x + 2)}, 0));
    fEditor->DoMouseMove(Point{int16_t(y + 15), int16_t(x + 2)});
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, Point{int16_t(y + 15), int16_t(x + 2)}, 0));
    EXPECT_EQ(props.lineArray[3], 215);
    EXPECT_EQ(TopStep(), 10);
}

TEST_F(BinaryEditorMouse, MarkerClicksDeleteWithCommandAndInsertWithOption)
{
    VIFFFormProperties& props = fDoc.GetHeader().properties;
    if (!fEditor->AreRulersShown())
        fEditor->ShowHideRulers();
    const int16_t rulerX = int16_t(fEditor->GetViewRect().x + 8);
    // Header 10, detail 150, breaks 200 and 220, footer 260; no extra
    // header.
    auto reset = [&] {
        props.lineArray.fill(0);
        props.lineArray[0] = 260;
        props.lineArray[1] = 10;
        props.lineArray[2] = 150;
        props.lineArray[3] = 200;
        props.lineArray[4] = 220;
        props.breakCount = 2;
        props.headerCount = 0;
        fDoc.GetUndo().Reset();
        VSound::ResetRecords();
    };
    auto press = [&](int inIndex, uint32_t inMods) {
        const int16_t y = fEditor->FormToScreen(props.lineArray[size_t(inIndex)], false);
        fTicks += 100;
        fEditor->DoMouseDown(Event(kEventSub_MouseDown, Point{y, rulerX}, inMods));
        fEditor->DoMouseUp(Event(kEventSub_MouseUp, Point{y, rulerX}, inMods));
    };
    auto beeps = [] { return VSound::GetPlayed().size(); };
    struct Row {
        const char* what;
        int index;
        uint32_t mods;
        int breaks, headers;
        size_t beeps, steps;
    };
    const Row rows[] = {
        {"command on the footer", 0, kCmd, 2, 0, 1, 0}, {"command on the header", 1, kCmd, 2, 0, 1, 0},
        {"command on the detail", 2, kCmd, 2, 0, 1, 0}, {"command on a break", 4, kCmd, 1, 0, 0, 1},
        {"option on the header", 1, kOpt, 2, 1, 0, 1},  {"option on a break", 3, kOpt, 3, 0, 0, 1},
        {"option on the detail", 2, kOpt, 2, 0, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        press(row.index, row.mods);
        EXPECT_EQ(props.breakCount, row.breaks);
        EXPECT_EQ(props.headerCount, row.headers);
        EXPECT_EQ(beeps(), row.beeps);
        EXPECT_EQ(Steps(), row.steps);
        if (row.steps != 0) {
            EXPECT_EQ(TopStep(), 10);
        }
    }
    // The new extra header takes the header's place; the copy of a break
    // stands after it.
    reset();
    press(1, kOpt);
    EXPECT_EQ(props.lineArray[13], 10);
    reset();
    press(3, kOpt);
    EXPECT_EQ(props.lineArray[3], 200);
    EXPECT_EQ(props.lineArray[4], 200);
    EXPECT_EQ(props.lineArray[5], 220);
    // With extra headers already, they move down one slot each.
    reset();
    props.headerCount = 2;
    props.lineArray[13] = 20;
    props.lineArray[14] = 30;
    press(1, kOpt);
    EXPECT_EQ(props.headerCount, 3);
    EXPECT_EQ(props.lineArray[13], 10);
    EXPECT_EQ(props.lineArray[14], 20);
    EXPECT_EQ(props.lineArray[15], 30);
    // The last break stays.
    reset();
    props.breakCount = 1;
    press(3, kCmd);
    EXPECT_EQ(props.breakCount, 1);
    EXPECT_EQ(beeps(), 1u);
    // At most 10 extra headers.
    reset();
    props.headerCount = 10;
    for (int i = 13; i < 23; ++i)
        props.lineArray[size_t(i)] = int16_t(10 + i);
    props.lineArray[2] = 150;
    press(1, kOpt);
    EXPECT_EQ(props.headerCount, 10);
    EXPECT_EQ(beeps(), 1u);
}

TEST_F(BinaryEditorMouse, CursorFollowsTheToolAndWhatIsUnderTheMouse)
{
    fEditor->SelectObject(Nth(0));
    struct Row {
        int16_t tool;
        Point form;
        uint32_t mods;
        int cursor;
    };
    const Row rows[] = {
        {LayoutEditor::kTool_Arrow, {20, 30}, 0, 10},   // top-left knob
        {LayoutEditor::kTool_Arrow, {45, 130}, 0, 8},   // middle of the right side
        {LayoutEditor::kTool_Arrow, {70, 80}, 0, 9},    // middle of the bottom
        {LayoutEditor::kTool_Arrow, {30, 50}, 0, 6},    // over the selected object
        {LayoutEditor::kTool_Arrow, {30, 50}, kShift, 0},
        {LayoutEditor::kTool_Arrow, {30, 240}, 0, 0},   // an unselected object
        {LayoutEditor::kTool_Arrow, {30, 50}, kModifier_Control, 20},
        {LayoutEditor::kTool_Zoom, {300, 300}, 0, 27},
        {LayoutEditor::kTool_Zoom, {300, 300}, kShift, 28},
        {LayoutEditor::kTool_Hand, {300, 300}, 0, 18},
        {170, {300, 300}, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.tool) + " at " + std::to_string(row.form.v) + "," + std::to_string(row.form.h));
        fEditor->SetCurrentTool(row.tool);
        fEditor->DoMouseMove(View(row.form), row.mods);
        EXPECT_EQ(fEditor->GetCursorStyle(), row.cursor);
    }
    // A pinned tool stays.
    fEditor->SetCurrentTool(LayoutEditor::kTool_Arrow);
    fEditor->SetPinnedTool(LayoutEditor::kTool_Arrow);
    fEditor->SetCurrentTool(LayoutEditor::kTool_Hand);
    EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Arrow);
}

TEST_F(BinaryEditorMouse, AMoveBelowTheContentScrollsOneStepPerIdleTick)
{
    // With the auto-scroll preference on (off by default).
    const bool autoScroll = LayoutEditor::g_allowAutoScroll;
    LayoutEditor::g_allowAutoScroll = true;
    fEditor->SelectObject(Nth(0));
    const VRect& content = fEditor->GetContentRect();
    fEditor->DoMouseDown(Event(kEventSub_MouseDown, View(Point{30, 50}), 0));
    fEditor->DoMouseMove(View(Point{40, 50}));
    const Point below{int16_t(content.GetBottom() + 20), View(Point{40, 50}).h};
    fEditor->DoMouseMove(below);
    const int16_t afterMove = fEditor->GetScrollV();
    EXPECT_LT(afterMove, 0) << "leaving the content scrolls";
    fEditor->DoMouseCaptureIdle(below);
    fEditor->DoMouseCaptureIdle(below);
    EXPECT_EQ(fEditor->GetScrollV(), afterMove - 2 * 16) << "each idle tick one arrow step of 2 bar units";
    // Inside the content, idle ticks do nothing.
    const int16_t held = fEditor->GetScrollV();
    fEditor->DoMouseMove(View(Point{60, 50}));
    fEditor->DoMouseCaptureIdle(View(Point{60, 50}));
    EXPECT_EQ(fEditor->GetScrollV(), held);
    fEditor->DoMouseUp(Event(kEventSub_MouseUp, View(Point{60, 50}), 0));
    EXPECT_EQ(TopStep(), 8);
    LayoutEditor::g_allowAutoScroll = autoScroll;
}

TEST_F(BinaryEditorMouse, ArrowKeysMakeOneUndoStepEachTitledFromTheUndoList)
{
    fEditor->SelectObject(Nth(0));
    Nth(1)->SelectObject();
    struct Row {
        uint16_t key;
        uint32_t mods;
        Rect a;   // A from {20, 30, 70, 130}
        int32_t undo;
    };
    const int16_t g = 5;
    ASSERT_EQ(LayoutEditor::g_stepGrid, g) << "the keyboard step of the preferences";
    const Row rows[] = {
        {37, 0, {20, 29, 70, 129}, 8},
        {40, kShift, {int16_t(20 + g), 30, int16_t(70 + g), 130}, 8},
        {39, kCmd, {20, 30, 70, 131}, 7},
        {38, kCmd | kShift, {20, 30, int16_t(70 - g), 130}, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("key " + std::to_string(row.key));
        const std::vector<std::string> before = Bounds();
        const size_t steps = Steps();
        VKeyEvent key(kEventSub_KeyDown, VWindow(), fTicks, VString(), row.key, row.mods);
        EXPECT_TRUE(fEditor->DoKey(key));
        EXPECT_EQ(Show(Nth(0)->GetBounds()), Show(row.a));
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(TopStep(), row.undo);
        VString prefix, name;
        gs(prefix, 804, 4);
        gs(name, 804, row.undo + 4);
        prefix.AppendString(VString(" "));
        prefix.AppendString(name);
        EXPECT_EQ(fEditor->GetUndoTitle(false), prefix);
        ExpectUndoRedo(before);
        ASSERT_TRUE(fDoc.Undo());
        fEditor->SelectObject(Nth(0));
        Nth(1)->SelectObject();
    }

    // An object whose whole width would be at 0 or less keeps its place.
    fDoc.DeselectAll();
    ::LayoutObject* edge = Make(Rect{100, 0, 110, 1});
    fDoc.DeselectAll();
    edge->SelectObject();
    VKeyEvent left(kEventSub_KeyDown, VWindow(), fTicks, VString(), 37, 0);
    EXPECT_TRUE(fEditor->DoKey(left));
    EXPECT_EQ(Show(Nth(3)->GetBounds()), Show(Rect{100, 0, 110, 1}));
}

TEST_F(BinaryEditorMouse, EntryOrderToolDragsAnObjectAfterAnotherAndAMarqueeReadsInRows)
{
    // Three fields below the shapes: F1 and F2 on one row, F3 under F1.
    auto field = [&](Rect inBounds) {
        ::LayoutObject* o = fDoc.CreateNewObject(12, Point{inBounds.top, inBounds.left}, true, true);
        o->SetBounds(inBounds);
        return o;
    };
    (void)field(Rect{300, 20, 320, 120});
    (void)field(Rect{302, 200, 322, 300});
    (void)field(Rect{340, 20, 360, 120});
    fDoc.DeselectAll();
    fDoc.GetUndo().Reset();
    auto order = [&] {
        std::vector<std::string> out;
        for (::LayoutObject* o = fDoc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
            if (o->GetObjectKind() == 12)
                out.push_back(Show(o->GetBounds()));
        return out;
    };
    const std::string s1 = Show(Rect{300, 20, 320, 120}), s2 = Show(Rect{302, 200, 322, 300}),
                      s3 = Show(Rect{340, 20, 360, 120});
    ASSERT_EQ(order(), (std::vector<std::string>{s1, s2, s3}));

    fEditor->SetCurrentTool(LayoutEditor::kTool_EntryOrder);
    // From F1 onto F3: F3 comes next.
    Drag(Point{310, 50}, {Point{330, 50}, Point{350, 50}});
    EXPECT_EQ(order(), (std::vector<std::string>{s1, s3, s2}));
    EXPECT_EQ(TopStep(), 11);
    EXPECT_TRUE(fDoc.GetHeader().entryOrderByHand);
    // Released on the object it started from: nothing.
    const size_t steps = Steps();
    Drag(Point{310, 50}, {Point{312, 60}});
    EXPECT_EQ(Steps(), steps);
    // A shape takes no part: a press on A draws a marquee.
    EXPECT_EQ(fEditor->QuelObjectValid2Reorder(Point{30, 50}), nullptr);

    // A marquee over the three puts them in rows, left to right.
    Drag(Point{290, 10}, {Point{370, 310}});
    EXPECT_EQ(order(), (std::vector<std::string>{s1, s2, s3}));
    EXPECT_EQ(TopStep(), 11);
    EXPECT_TRUE(Selected().empty()) << "the entry-order marquee leaves nothing selected";
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(order(), (std::vector<std::string>{s1, s3, s2}));
}

// A click in the text being typed in place puts the caret between the
// characters it falls between, as the text is laid out; Shift grows the
// selection there.
TEST_F(BinaryEditorMouse, AClickInATextTypedInPlacePutsTheCaretWhereItFalls)
{
    auto* text = dynamic_cast<TextObject*>(fDoc.CreateNewObject(7, Point{150, 20}, true, true));
    ASSERT_NE(text, nullptr);
    text->SetBounds(Rect{150, 20, 170, 320});
    const VString words("Hello world");
    text->_SetText(words);
    fDoc.GetUndo().Reset();
    fEditor->SelectObject(text);
    VKeyEvent enter(kEventSub_KeyDown, VWindow(), fTicks, VString(), 43, 0);
    ASSERT_TRUE(fEditor->DoKey(enter));
    VEditInPlace* view = fEditor->GetEditView();
    ASSERT_NE(view, nullptr);
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    ASSERT_EQ(end - start, int32_t(words.GetLength())) << "opened with all of it selected";

    // Where the text's characters stand, measured in the text's own font.
    const VTextLayout layout(words, view->GetDrawingFont());
    const VRect frame = view->GetBounds();
    const double margin = view->GetHorizontalMargin();
    auto click = [&](double inX, uint32_t inMods) {
        const Point at{int16_t(frame.y + frame.height / 2), int16_t(frame.x + margin + inX)};
        EXPECT_TRUE(fEditor->HandleMouseDown_InEditInplace(Event(kEventSub_MouseDown, at, inMods)));
        view->GetSelection(start, end);
    };
    const double sixth = layout.GetCaretRect(6).x;   // before "w"
    ASSERT_GT(sixth, 10);
    struct Row {
        const char* what;
        double x;
        uint32_t mods;
        int32_t start, end;
    };
    const Row rows[] = {
        {"before the first character", 0, 0, 0, 0},
        {"just past the space", sixth + 1, 0, 6, 6},
        {"beyond the end of the text", 280, 0, 11, 11},
        {"Shift before the caret moves the start", sixth + 1, kModifier_Shift, 6, 11},
        {"a plain click again", 0, 0, 0, 0},
        {"Shift after the caret moves the end", sixth + 1, kModifier_Shift, 0, 6},
    };
    for (const Row& row : rows) {
        click(row.x, row.mods);
        EXPECT_EQ(start, row.start) << row.what;
        EXPECT_EQ(end, row.end) << row.what;
    }
    EXPECT_EQ(fEditor->GetEditObject(), text) << "the clicks stay in the edit";
    EXPECT_EQ(view->GetText(), words);
}

TEST_F(BinaryEditorMouse, TextIsTypedInPlaceAndGivenToTheObjectAsOneStep)
{
    auto* text = dynamic_cast<TextObject*>(fDoc.CreateNewObject(7, Point{150, 20}, true, true));
    ASSERT_NE(text, nullptr);
    text->SetBounds(Rect{150, 20, 170, 120});
    text->_SetText(VString("Old"));
    fDoc.GetUndo().Reset();
    auto key = [&](uint16_t inCode, const char* inText = "", uint32_t inMods = 0) {
        VKeyEvent e(kEventSub_KeyDown, VWindow(), fTicks, VString(inText), inCode, inMods);
        return fEditor->DoKey(e);
    };

    // Enter on the single selected text opens it, all of it selected.
    fEditor->SelectObject(Nth(3));
    EXPECT_TRUE(key(43));
    ASSERT_EQ(fEditor->GetEditObject(), Nth(3));
    EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Text);
    EXPECT_FALSE(key(0, "c", kCmd)) << "menu shortcuts stay the menus'";
    EXPECT_TRUE(key(0, "New", kModifier_TextInput));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 0u) << "nothing is given before the edit closes";
    EXPECT_TRUE(key(27));
    EXPECT_EQ(fEditor->GetEditObject(), nullptr);
    EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Arrow);
    EXPECT_EQ(static_cast<TextObject*>(Nth(3))->GetText(), VString("New"));
    EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{Nth(3)});
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 1u);
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(static_cast<TextObject*>(Nth(3))->GetText(), VString("Old"));

    // A slow second click on the selected text, 2 pixels and 1999 ticks
    // from the first, opens it; 3 pixels away it is a move.
    struct Row {
        int dh;
        uint32_t ticks;
        bool opens;
    };
    const Row rows[] = {{2, 1999, true}, {3, 1999, false}, {2, 2000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dh) + " px, " + std::to_string(row.ticks) + " ticks");
        fEditor->CloseEdit(false);
        fDoc.DeselectAll();
        const Point first = View(Point{160, 50});
        fEditor->DoMouseDown(Event(kEventSub_MouseDown, first, 0));
        fEditor->DoMouseUp(Event(kEventSub_MouseUp, first, 0));
        fTicks += row.ticks;
        const Point second{first.v, int16_t(first.h + row.dh)};
        fEditor->DoMouseDown(Event(kEventSub_MouseDown, second, 0));
        fEditor->DoMouseUp(Event(kEventSub_MouseUp, second, 0));
        EXPECT_EQ(fEditor->GetEditObject() != nullptr, row.opens);
    }
    fEditor->CloseEdit(false);

    // The text tool opens a text it clicks; locked, Enter beeps.
    fEditor->SetCurrentTool(LayoutEditor::kTool_Text);
    Click(Point{160, 50});
    EXPECT_EQ(fEditor->GetEditObject(), Nth(3));
    EXPECT_EQ(Bounds().size(), 4u) << "no new text";
    fEditor->SetCurrentTool(LayoutEditor::kTool_Arrow);
    EXPECT_EQ(fEditor->GetEditObject(), nullptr) << "leaving the text tool closes the edit";
    fEditor->SelectObject(Nth(3));
    fEditor->SetLockRequest([](bool) { return false; });
    ASSERT_TRUE(fEditor->Lock(false, false));
    VSound::ResetRecords();
    EXPECT_TRUE(key(43));
    EXPECT_EQ(fEditor->GetEditObject(), nullptr);
    EXPECT_EQ(VSound::GetPlayed().size(), 1u);
}

TEST_F(BinaryEditorMouse, ScrollingKeysGoToTheEndsAndByPages)
{
    (void)Make(Rect{1900, 1200, 2000, 1300});   // the form reaches 2000 down, 1300 across
    fDoc.GetUndo().Reset();
    fEditor->ComputeScrollSizes();
    auto key = [&](uint16_t inCode, uint32_t inMods = 0) {
        VKeyEvent e(kEventSub_KeyDown, VWindow(), fTicks, VString(), inCode, inMods);
        return fEditor->DoKey(e);
    };
    const VRect& content = fEditor->GetContentRect();
    const int extra = fEditor->AreLimitsShown() ? 20 : 0;
    EXPECT_TRUE(key(35));   // End
    EXPECT_EQ(fEditor->GetScrollV(), -int(2000 - content.height) - extra);
    EXPECT_EQ(fEditor->GetScrollH(), 0);
    EXPECT_TRUE(key(35, kShift));
    EXPECT_EQ(fEditor->GetScrollH(), -int(1300 - content.width) - extra);
    EXPECT_EQ(fEditor->GetScrollV(), 0);
    EXPECT_TRUE(key(36));   // Home keeps the horizontal place
    EXPECT_EQ(fEditor->GetScrollV(), 0);
    EXPECT_EQ(fEditor->GetScrollH(), -int(1300 - content.width) - extra);
    EXPECT_TRUE(key(36, kShift));
    EXPECT_EQ(fEditor->GetScrollH(), 0);
    EXPECT_TRUE(key(34));   // Page Down
    EXPECT_LT(fEditor->GetScrollV(), 0);
    EXPECT_TRUE(key(33));
    EXPECT_EQ(fEditor->GetScrollV(), 0);
    EXPECT_EQ(Steps(), 0u) << "scrolling records nothing";
    // The window's codes of these keys map to the editor's.
    struct Row {
        uint16_t platform, editor;
    };
    const Row rows[] = {{119, 35}, {115, 36}, {116, 33}, {121, 34}, {123, 37}, {126, 38}, {124, 39},
                        {125, 40}, {51, 8},   {117, 46}, {53, 27},  {36, 43},  {76, 43},  {0, 0}};
    for (const Row& row : rows) {
        VKeyEvent e(kEventSub_KeyDown, VWindow(), fTicks, VString(), row.platform, 0);
        EXPECT_EQ(LayoutEditor::ToolboxKeyCode(e), row.editor) << row.platform;
    }
}

TEST_F(BinaryEditorMouse, LockedFormBeepsAtEveryChangeAndNothingChanges)
{
    fEditor->SelectObject(Nth(0));
    fEditor->SetLockRequest([](bool) { return false; });
    ASSERT_TRUE(fEditor->Lock(false, false));
    const std::vector<std::string> before = Bounds();

    Drag(Point{30, 50}, {Point{30, 60}, Point{40, 90}});   // a move
    Drag(Point{70, 130}, {Point{90, 160}});                // a knob
    VKeyEvent right(kEventSub_KeyDown, VWindow(), fTicks, VString(), 39, 0);
    (void)fEditor->DoKey(right);   // a nudge
    VKeyEvent del(kEventSub_KeyDown, VWindow(), fTicks, VString(), 46, 0);
    (void)fEditor->DoKey(del);   // a deletion
    fEditor->SetCurrentTool(170);
    Drag(Point{150, 20}, {Point{180, 80}});   // a drawing
    EXPECT_FALSE(fEditor->DoPaste(nullptr));

    EXPECT_EQ(Bounds(), before);
    EXPECT_EQ(Steps(), 0u);
    size_t beeps = 0;
    for (const VSoundRecord& r : VSound::GetPlayed())
        beeps += r.fKind == VSoundRecord::EKind::kBeep ? 1 : 0;
    EXPECT_EQ(beeps, 6u);
}

// The binary form editor opens no method editor for an object: an Option
// click on it only beeps, and only on a locked form, when the object has
// no method or is not selected; nothing else changes.
TEST_F(BinaryEditorMouse, AnOptionClickOnAnObjectOpensNoMethodAndBeepsOnlyWhenLocked)
{
    ::LayoutObject* entry = fDoc.CreateNewObject(14, Point{300, 20}, true, true);
    ASSERT_NE(entry, nullptr);
    entry->SetBounds(Rect{300, 20, 320, 120});
    int32_t* method = VIFFMethodOf(entry);
    ASSERT_NE(method, nullptr);
    fDoc.DeselectAll();
    fDoc.GetUndo().Reset();
    const std::vector<std::string> before = Bounds();
    auto beeps = [] {
        size_t n = 0;
        for (const VSoundRecord& r : VSound::GetPlayed())
            n += r.fKind == VSoundRecord::EKind::kBeep ? 1 : 0;
        return n;
    };
    struct Row {
        const char* what;
        bool locked;
        int32_t method;
        bool selected;
        size_t beeps;
    };
    // Unlocked rows first: the lock, once taken away, stays away.
    const Row rows[] = {
        {"unlocked, no method", false, 0, true, 0},        {"unlocked, a method, not selected", false, 12, false, 0},
        {"locked, no method", true, 0, true, 1},           {"locked, a method, not selected", true, 12, false, 1},
        {"locked, a method, selected", true, 12, true, 0},
    };
    for (const Row& row : rows) {
        if (row.locked && fEditor->IsUnlocked()) {
            fEditor->SetLockRequest([](bool) { return false; });
            ASSERT_TRUE(fEditor->Lock(false, false));
        }
        *method = row.method;
        fDoc.DeselectAll();
        if (row.selected)
            fEditor->SelectObject(entry);
        VSound::ResetRecords();
        Click(Point{310, 50}, kOpt);
        EXPECT_EQ(beeps(), row.beeps) << row.what;
        EXPECT_EQ(entry->IsSelected(), row.selected) << row.what;
    }
    EXPECT_EQ(Bounds(), before);
    EXPECT_EQ(Steps(), 0u);
}

TEST_F(BinaryEditorMouse, AUserFormMovesAndResizesOnlyWhatItsUserMayEdit)
{
    fDoc.SetUserFormMode(true);
    ::LayoutObject* own = Make(Rect{200, 20, 240, 120});
    ASSERT_TRUE(own->IsUserObject());
    fDoc.GetUndo().Reset();
    const std::vector<std::string> before = Bounds();
    // A of the form's designer: no move, no knob, no nudge.
    fEditor->SelectObject(Nth(0));
    Drag(Point{30, 50}, {Point{30, 60}, Point{40, 90}});
    Drag(Point{70, 130}, {Point{80, 140}, Point{90, 160}});
    VKeyEvent right(kEventSub_KeyDown, VWindow(), fTicks, VString(), 39, 0);
    (void)fEditor->DoKey(right);
    EXPECT_EQ(Bounds(), before);
    EXPECT_EQ(Steps(), 0u);
    // The user's own object moves.
    fEditor->SelectObject(own);
    Drag(Point{220, 50}, {Point{220, 60}, Point{230, 70}});
    EXPECT_EQ(Show(own->GetBounds()), Show(Rect{210, 40, 250, 140}));
    EXPECT_EQ(Steps(), 1u);
}

TEST_F(BinaryEditorMouse, CopyThenPasteCarriesTheObjectsIntoASecondForm)
{
    fEditor->SelectObject(Nth(0));
    Nth(2)->SelectObject();
    VScrap scrap;
    ASSERT_TRUE(fEditor->DoCopy(&scrap));

    VIFFLayoutContent other;
    other.SetCurrentPage(1);
    LayoutEditor second(&other, nullptr, 2, 1);
    second.SetViewRect(VRect{0, 0, 500, 400});
    EXPECT_TRUE(second.CanPaste(&scrap));
    ASSERT_TRUE(second.DoPaste(&scrap));
    std::vector<std::string> pasted;
    for (::LayoutObject* o = other.GetFirstObject(1); o != nullptr; o = o->GetNextObject()) {
        pasted.push_back(Show(o->GetBounds()));
        EXPECT_TRUE(o->IsSelected());
    }
    EXPECT_EQ(pasted, (std::vector<std::string>{Show(Rect{20, 30, 70, 130}), Show(Rect{20, 220, 70, 270})}));
    ASSERT_TRUE(other.Undo());
    EXPECT_EQ(other.GetFirstObject(1), nullptr);

    // Cut takes them out of the first form, one undo step.
    ASSERT_TRUE(fEditor->DoCut(&scrap));
    EXPECT_EQ(Bounds(), std::vector<std::string>{Show(Rect{40, 100, 90, 200})});

    // A pasteboard whose object data is cut short pastes nothing.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(scrap.GetData(VString(SCRAP_KIND_LAYOUT_OBJECT), bytes));
    for (size_t keep : {size_t(0), size_t(7), bytes.size() / 2, bytes.size() - 1}) {
        VScrap cut;
        ASSERT_TRUE(
            cut.PutData(VString(SCRAP_KIND_LAYOUT_OBJECT), std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep)));
        EXPECT_FALSE(second.DoPaste(&cut)) << keep;
        EXPECT_EQ(other.GetFirstObject(1), nullptr) << keep;
    }
}

TEST_F(BinaryEditorMouse, APastedPictureIsCentredInTheContent)
{
    // A PNG of the form's objects.
    std::vector<uint8_t> png;
    ASSERT_TRUE(fDoc.BuildPreview(false, 1, false, nullptr, 0, png));
    VScrap scrap;
    ASSERT_TRUE(scrap.PutPictureData(VString(SCRAP_KIND_PNG), png));
    EXPECT_TRUE(fEditor->CanPaste(&scrap));
    fEditor->SelectObject(Nth(0));
    ASSERT_TRUE(fEditor->DoPaste(&scrap));
    ASSERT_EQ(Bounds().size(), 4u);
    ::LayoutObject* picture = Nth(3);
    EXPECT_NE(dynamic_cast<ImageObject*>(picture), nullptr);
    EXPECT_EQ(Selected(), std::vector<::LayoutObject*>{picture}) << "the picture alone is selected";
    EXPECT_EQ(TopStep(), 4);
    const Rect r = picture->GetBounds();
    const int width = r.right - r.left, height = r.bottom - r.top;
    EXPECT_GT(width, 10);
    const VRect& content = fEditor->GetContentRect();
    EXPECT_EQ(r.left, (int(content.GetRight()) - width) / 2);
    EXPECT_EQ(r.top, (int(content.GetBottom()) - height) / 2);
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(Bounds().size(), 3u);

    // Nothing to paste: nothing pasted, nothing recorded.
    VScrap empty;
    EXPECT_FALSE(fEditor->CanPaste(&empty));
    const size_t steps = Steps();
    EXPECT_FALSE(fEditor->DoPaste(&empty));
    EXPECT_EQ(Steps(), steps);
}

TEST_F(BinaryEditorMouse, SelectSameObjectTakesTheKindAndTheSubtypeOfActiveObjects)
{
    // Two buttons and a check box (active objects of subtypes of their
    // own) beside the three rectangles.
    ::LayoutObject* button = fDoc.CreateNewObject(13, Point{300, 10}, true, true);
    ::LayoutObject* button2 = fDoc.CreateNewObject(13, Point{300, 200}, true, true);
    ::LayoutObject* check = fDoc.CreateNewObject(16, Point{340, 10}, true, true);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(button->GetObjectType(), check->GetObjectType());
    ASSERT_NE(dynamic_cast<VarObject*>(button)->fSubType, dynamic_cast<VarObject*>(check)->fSubType);
    EXPECT_TRUE(fEditor->SelectSameObject(button));
    EXPECT_EQ(Selected(), (std::vector<::LayoutObject*>{button, button2}));
    EXPECT_TRUE(fEditor->SelectSameObject(Nth(0)));
    EXPECT_EQ(Selected(), (std::vector<::LayoutObject*>{Nth(0), Nth(1), Nth(2)}));
    EXPECT_FALSE(fEditor->SelectSameObject(nullptr));
    EXPECT_TRUE(Selected().empty());
}

TEST(BinaryEditorEvents, LegacyModifierWordAndRecordOfThePress)
{
    struct Row {
        uint32_t mods;
        bool contextual;
        uint16_t legacy;
    };
    const Row rows[] = {
        {0, false, 0},
        {kModifier_Command, false, 0x100},
        {kModifier_Shift | kModifier_CapsLock, false, 0x600},
        {kModifier_Option | kModifier_Control, false, 0x1800},
        {0, true, 0x1000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LayoutEditor::LegacyModifiers(row.mods, row.contextual), row.legacy) << row.mods;

    VIFFLayoutContent doc;
    LayoutEditor editor(&doc, nullptr, 1, 1);
    editor.SetViewRect(VRect{0, 0, 300, 200});
    VMouseEvent press(kEventSub_MouseDown, VWindow(), 4321, VPoint{120.7, 80.2}, kModifier_Shift);
    editor.DoMouseDown(press);
    const Event8ZRecord record = editor.GetLastEventRecord();
    EXPECT_EQ(record.what, 1);
    const uint32_t when = record.when;   // a field of the packed record
    EXPECT_EQ(when, 4321u);
    EXPECT_EQ(record.wherev, 80);
    EXPECT_EQ(record.whereh, 120);
    EXPECT_EQ(record.modifiers, 0x200);
    editor.DoMouseUp(press);
}

}   // namespace
