// Splitters of a running form: which objects are splitters, the limits of
// a splitter's moves (grow objects at their minimal size, fixed objects,
// move objects beyond a splitter that does not push, the form's border),
// moves from the language clamped to them, pushing, a splitter of page 0
// moving the objects of every page, shielding splitters, and the mouse
// tracker's clamped moves; the scrolling of a form in its own window.
#include <gtest/gtest.h>

#include <memory>

#include <string>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VKeyNames.h"
#include "forms/objects/detail/VFormScroller.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/detail/VFormListContext.h"
#include "forms/runtime/detail/VFormSplitters.h"
#include "platform/core/VJSONImporter.h"
#include "tests/opening/windows/WindowsFixture.h"

using namespace ovak;

namespace {

// Left of the splitter a list that grows, right of it a panel that moves
// and a fixed note below it, the form 300 wide.
const char* kTwoPanes = R"({"width":300,"height":200,"pages":[{"objects":{
 "split":{"type":"splitter","left":100,"top":10,"width":6,"height":100,"splitterMode":"%MODE%"}
}},{"objects":{
 "list":{"type":"rectangle","left":10,"top":20,"width":90,"height":80,"sizingX":"grow"},
 "panel":{"type":"rectangle","left":130,"top":20,"width":100,"height":80,"sizingX":"move"},
 "note":{"type":"rectangle","left":240,"top":30,"width":40,"height":40}
}},{"objects":{
 "other":{"type":"rectangle","left":10,"top":20,"width":90,"height":80,"sizingX":"grow"},
 "far":{"type":"rectangle","left":150,"top":20,"width":60,"height":80,"sizingX":"move"}
}}]})";

class Splitters : public ::testing::Test {
protected:
    void Load(const std::string& inJSON)
    {
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(inJSON.c_str()), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Panes"), nullptr, definition.GetObject()));
        fContext = std::make_unique<VFormContext_runtime>(nullptr, nullptr, nullptr);
        ASSERT_TRUE(fContext->LoadForm(fForm.Get()));
    }
    void LoadPanes(const char* inMode)
    {
        std::string json = kTwoPanes;
        json.replace(json.find("%MODE%"), 6, inMode);
        Load(json);
    }
    VFormObject_runtime* Object(const char* inName) { return fContext->FindObjectByName(VString(inName)); }
    double Left(const char* inName) { return Object(inName)->GetDesignRect().x; }
    double Width(const char* inName) { return Object(inName)->GetDesignRect().width; }

    VRefPtr<VJSONForm> fForm;
    std::unique_ptr<VFormContext_runtime> fContext;
};

// A list form of its own window: its objects know their bands.
class ListFormContext : public VFormContext_runtime {
public:
    ListFormContext() : VFormContext_runtime(nullptr, nullptr, nullptr), fList(*this) { SetListForm(true); }
    IListContext* GetListContext() const override { return const_cast<VFormListContext*>(&fList); }

private:
    VFormListContext fList;
};

}   // namespace

TEST_F(Splitters, SplitterKindsAndOrientation)
{
    Load(R"({"pages":[{"objects":{}},{"objects":{
     "v":{"type":"splitter","left":10,"top":0,"width":5,"height":50},
     "h":{"type":"splitter","left":0,"top":60,"width":80,"height":5},
     "auto":{"type":"button","action":"automaticSplitter","left":100,"top":0,"width":4,"height":40},
     "plain":{"type":"button","left":120,"top":0,"width":4,"height":40},
     "box":{"type":"rectangle","left":130,"top":0,"width":4,"height":40}
    }}]})");
    struct Case {
        const char* name;
        bool splitter, vertical;
    } cases[] = {
        {"v", true, true}, {"h", true, false}, {"auto", true, true}, {"plain", false, false}, {"box", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool vertical = !c.vertical;
        EXPECT_EQ(IsSliderObject(Object(c.name)->GetRecord(), &vertical), c.splitter);
        if (c.splitter) {
            EXPECT_EQ(vertical, c.vertical);
        }
    }
    EXPECT_FALSE(IsSliderObject(nullptr, nullptr));
}

TEST_F(Splitters, ResizingSplitterStopsAtItsLimits)
{
    LoadPanes("resize");
    VFormObject_runtime* split = Object("split");
    int16_t low = 0, high = 0;
    const Rect s{10, 100, 110, 106};
    GetTrackingLimits_horizontally(fContext.get(), 1, s, split, false, GetFormTrackingBorder(fContext.get(), true),
                                   &low, &high);
    // The list may shrink to nothing (its left edge); the fixed note goes
    // along with the splitter and stops it 20 points on, at the form's
    // border, before the panel that moves would.
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 126);
    int16_t pushLow = 0, pushHigh = 0;
    GetTrackingLimits_horizontally(fContext.get(), 1, s, split, true, 32000, &pushLow, &pushHigh);
    EXPECT_EQ(pushHigh, 32000);

    // A move beyond the maximum stops there: the list grows, the panel
    // does not move (the splitter does not push), the note does.
    TrackSlider(split, false, 500);
    EXPECT_EQ(Left("split"), 120);
    EXPECT_EQ(Width("list"), 110);
    EXPECT_EQ(Left("panel"), 130);
    EXPECT_EQ(Left("note"), 260);
    // Back beyond the minimum: the list keeps no width.
    TrackSlider(split, false, -500);
    EXPECT_EQ(Left("split"), 10);
    EXPECT_EQ(Width("list"), 0);
    EXPECT_EQ(Left("panel"), 130);
    // The splitter of page 0 moved the objects of page 2 as well.
    EXPECT_EQ(Width("other"), 0);
    EXPECT_EQ(Left("far"), 150);
}

TEST_F(Splitters, PushingSplitterPushesUpToTheBorder)
{
    LoadPanes("move");
    VFormObject_runtime* split = Object("split");
    const int16_t border = GetFormTrackingBorder(fContext.get(), true);
    EXPECT_EQ(border, 300);
    // Pushing, the panel and the note go along until the note reaches the
    // form's right border.
    TrackSlider(split, true, 100);
    EXPECT_EQ(Left("split"), 120);
    EXPECT_EQ(Width("list"), 110);
    EXPECT_EQ(Left("panel"), 150);
    EXPECT_EQ(Left("note"), 260);
    // Every page follows a splitter of page 0.
    EXPECT_EQ(Width("other"), 110);
    EXPECT_EQ(Left("far"), 170);
    // No distance, no move.
    TrackSlider(split, true, 0);
    EXPECT_EQ(Left("split"), 120);
}

TEST_F(Splitters, SplitterSpanningAnObjectShieldsIt)
{
    Load(R"({"pages":[{"objects":{}},{"objects":{
     "tall":{"type":"splitter","left":100,"top":0,"width":4,"height":100},
     "short":{"type":"splitter","left":200,"top":30,"width":4,"height":40}
    }}]})");
    struct Case {
        const char* what;
        Rect area;
        bool strict, crossed;
    } cases[] = {
        {"spans the area", {10, 50, 90, 150}, true, true},
        {"ends inside the area, strict", {10, 150, 90, 250}, true, false},
        {"ends inside the area, not strict", {10, 150, 90, 250}, false, false},
        {"sticks out of the area, not strict", {40, 150, 60, 250}, false, true},
        {"outside across", {10, 0, 90, 50}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsAnySplitterCrossingRect(fContext.get(), 1, c.area, true, c.strict, nullptr, nullptr), c.crossed);
    }
    Rect united{};
    EXPECT_TRUE(IsAnySplitterCrossingRect(fContext.get(), 1, Rect{40, 0, 60, 300}, true, false, nullptr, &united));
    EXPECT_EQ(united.left, 100);
    EXPECT_EQ(united.right, 204);
    // Horizontal splitters are not asked about.
    EXPECT_FALSE(IsAnySplitterCrossingRect(fContext.get(), 1, Rect{10, 50, 90, 150}, false, true, nullptr, nullptr));
}

TEST_F(Splitters, EdgeMoveRuleFollowsResizingModes)
{
    Load(R"({"pages":[{"objects":{}},{"objects":{
     "mover":{"type":"rectangle","left":10,"top":10,"width":50,"height":20,"sizingX":"move"},
     "grower":{"type":"rectangle","left":10,"top":40,"width":50,"height":20,"sizingX":"grow"},
     "fixed":{"type":"rectangle","left":10,"top":70,"width":50,"height":20},
     "across":{"type":"rectangle","left":10,"top":100,"width":200,"height":20},
     "shielded":{"type":"rectangle","left":10,"top":130,"width":50,"height":20,"sizingX":"move"},
     "shield":{"type":"splitter","left":80,"top":125,"width":4,"height":30}
    }}]})");
    // The form's right edge at 100 moves by 30.
    const Rect band{-32000, 100, 32000, 101};
    for (const char* name : {"mover", "grower", "fixed", "across", "shielded"})
        MoveObjects_horizontally(fContext.get(), nullptr, band, Object(name), 1, 30, true, true, true, 0);
    EXPECT_EQ(Left("mover"), 40);
    EXPECT_EQ(Width("grower"), 80);
    EXPECT_EQ(Left("fixed"), 10);
    EXPECT_EQ(Width("fixed"), 50);
    // A fixed object across the edge grows by the distance.
    EXPECT_EQ(Width("across"), 230);
    // A splitter spanning its height keeps a move object in place.
    EXPECT_EQ(Left("shielded"), 10);
}

TEST_F(Splitters, TrackerClampsTheMouseAndRunsTheSplitter)
{
    LoadPanes("resize");
    VFormObject_runtime* split = Object("split");
    std::unique_ptr<VFormObjectSliderTracker> tracker(VFormObjectSliderTracker::Create(split, false, VPoint{103, 50}));
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(fContext->GetSplitterTrackingDepth(), 1);
    tracker->DoMouseMove(VPoint{113, 80});
    EXPECT_EQ(Left("split"), 110);
    EXPECT_EQ(Width("list"), 100);
    EXPECT_EQ(tracker->GetCursor(), 13);
    // Far right: one point inside the limit the note gives.
    tracker->DoMouseMove(VPoint{400, 80});
    EXPECT_EQ(Left("split") + Width("split"), 125);
    EXPECT_EQ(tracker->GetCursor(), 33);
    // Back left past the start: the mouse has to come back first.
    tracker->DoMouseMove(VPoint{-400, 80});
    EXPECT_EQ(Left("split"), 11);
    EXPECT_EQ(tracker->GetCursor(), 34);
    tracker.reset();
    EXPECT_EQ(fContext->GetSplitterTrackingDepth(), 0);
}

// Growing or narrowing the window of a list form moves and grows its
// footer objects by the window's own change, the form never narrower than
// 20 for them, at a line of 20 or the old width; the other objects follow
// the form's change alone.
TEST(ListFormGrowth, FooterObjectsFollowTheWindowDownToAWidthOf20)
{
    const char* json = R"({"width":300,"height":200,
     "markerHeader":20,"markerBody":40,"markerBreak":60,"markerFooter":100,"pages":[{"objects":{}},{"objects":{
     "sum":{"type":"rectangle","left":25,"top":70,"width":10,"height":10,"sizingX":"move"},
     "bar":{"type":"rectangle","left":15,"top":70,"width":10,"height":10},
     "wide":{"type":"rectangle","left":15,"top":85,"width":40,"height":10},
     "row":{"type":"rectangle","left":25,"top":22,"width":10,"height":10,"sizingX":"move"}
    }}]})";
    struct Case {
        int16_t width, delta;
        double sum, bar, wide;
    } cases[] = {
        {10, 30, 45, 30, 60},    // only the growth beyond 20 counts, at 20
        {10, 5, 25, 10, 40},     // still narrower than 20: nothing
        {50, -40, -5, 10, 10},   // the shrink stops at 20, at the old width
        {15, -10, 25, 10, 40},   // already narrower than 20: nothing
        {40, 10, 35, 10, 50},    // an ordinary growth at the old width
    };
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(json), definition), VE_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " by " << c.delta);
        VRefPtr<VJSONForm> form =
            AdoptRef(new VJSONForm(nullptr, nullptr, VString("List"), nullptr, definition.GetObject()));
        ListFormContext context;
        ASSERT_TRUE(context.LoadForm(form.Get()));
        const int16_t change = drivesaisie_apresgrow_horizontally(&context, c.width, c.delta, 6);
        auto rect = [&](const char* inName) { return context.FindObjectByName(VString(inName))->GetDesignRect(); };
        EXPECT_EQ(rect("sum").x, c.sum);
        EXPECT_EQ(rect("bar").width, c.bar);
        EXPECT_EQ(rect("wide").width, c.wide);
        EXPECT_EQ(rect("row").x, 25 + change);
    }
}

// A form whose header asks for a size frozen at opening takes the size it
// opens with as its own: the sizing object is forgotten and the earlier
// size values kept aside; growing and narrowing the window then move the
// objects and carry the form's size along. A form whose size follows its objects keeps its
// settings, and a form that does not follow its window moves nothing.
class FrozenFormSize : public ovak_test::WindowsTest {};

TEST_F(FrozenFormSize, TheSizeAtOpeningIsKeptAndFollowsTheWindow)
{
    const char* json = R"({"width":170,"height":90,"formSizeAnchor":"anchor","rightMargin":20,"bottomMargin":10,
     "pages":[null,{"objects":{
     "anchor":{"type":"rectangle","left":0,"top":0,"width":150,"height":80},
     "grow":{"type":"rectangle","left":10,"top":10,"width":60,"height":20,"sizingX":"grow"},
     "low":{"type":"rectangle","left":10,"top":50,"width":40,"height":20,"sizingY":"move"}
    }}]})";
    struct Case {
        const char* what;
        uint8_t dynamic, resizing;
        // After opening, after growing by 30 × 30, after narrowing by 60 × 0:
        // the header's size values, the virtual size, the grown object's
        // width and the low object's top.
        int16_t openX, openY, grownX, grownY, narrowX;
        double grownVirtualX, grownWidth, grownLow, narrowWidth;
    } cases[] = {
        {"frozen", 0, 1, 170, 90, 200, 120, 140, 200, 90, 80, 30},
        {"following its objects", 1, 1, -20, -10, -20, -10, -20, 170, 90, 80, 30},
        {"not following the window", 0, 0, 170, 90, 170, 90, 170, 170, 60, 50, 60},
    };
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(json), definition), VE_OK);
    interp_test::Harness harness;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VRefPtr<VJSONForm> form =
            AdoptRef(new VJSONForm(nullptr, nullptr, VString("Frozen"), nullptr, definition.GetObject()));
        const VWindow window = Open(kWindowLevel_Document, true);
        saisierec_runtime entry(nullptr, nullptr, &harness.Context(), window);
        ASSERT_TRUE(entry.LoadForm(form.Get()));
        debut* header = entry.GetHeader();
        header->sizeDynamic = c.dynamic;
        header->sizeWithConstraints = c.resizing;
        entry.Open();
        const bool frozen = c.dynamic == 0;
        EXPECT_EQ(header->sizeComputed, frozen ? 1 : 0);
        EXPECT_EQ(header->sizeAnchor.IsEmpty(), frozen);
        EXPECT_EQ(header->sizeX, c.openX);
        EXPECT_EQ(header->sizeY, c.openY);
        if (frozen) {
            EXPECT_EQ(header->initialSizeX, -20);
            EXPECT_EQ(header->initialSizeY, -10);
        }
        auto rect = [&](const char* inName) { return entry.FindObjectByName(VString(inName))->GetDesignRect(); };
        const VRect content = window.GetLocalContentRect();
        ASSERT_EQ(content.width, 170);
        entry.Resize(200, 120);
        EXPECT_EQ(header->sizeX, c.grownX);
        EXPECT_EQ(header->sizeY, c.grownY);
        EXPECT_EQ(entry.ComputeFormVirtualSize().x, c.grownVirtualX);
        EXPECT_EQ(rect("grow").width, c.grownWidth);
        EXPECT_EQ(rect("low").y, c.grownLow);
        // Moving the sizing object changes only a size that follows it.
        entry.FindObjectByName(VString("anchor"))->SetBounds(VRect{0, 0, 160, 80});
        EXPECT_EQ(entry.ComputeFormVirtualSize().x, frozen ? c.grownVirtualX : 180);
        entry.FindObjectByName(VString("anchor"))->SetBounds(VRect{0, 0, 150, 80});
        entry.Resize(140, 120);
        EXPECT_EQ(header->sizeX, c.narrowX);
        EXPECT_EQ(rect("grow").width, c.narrowWidth);
        entry.Close();
        server.Close(window);
    }
}

// A window narrowed below its form's content: with the window's scroll
// bars the form stops where its objects stop it (here at the right edge of
// the fixed object, the object that grows keeping its margin to the form's
// edge), the scroll bars showing the rest; without them the form follows
// the window.
TEST_F(FrozenFormSize, NarrowingAWindowWithScrollBarsStopsTheFormAtItsObjects)
{
    const char* json = R"({"width":300,"height":100,"pages":[null,{"objects":{
     "fixed":{"type":"rectangle","left":10,"top":10,"width":100,"height":20},
     "grow":{"type":"rectangle","left":10,"top":40,"width":280,"height":20,"sizingX":"grow"}
    }}]})";
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(json), definition), VE_OK);
    interp_test::Harness harness;
    struct Case {
        bool scrollBars;
        double growRight;
    } cases[] = {{true, 100}, {false, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scrollBars);
        VRefPtr<VJSONForm> form =
            AdoptRef(new VJSONForm(nullptr, nullptr, VString("Narrow"), nullptr, definition.GetObject()));
        const VWindow window = Open(kWindowLevel_Document, true);
        saisierec_runtime entry(nullptr, nullptr, &harness.Context(), window);
        entry.SetHasScrollBars(c.scrollBars);
        ASSERT_TRUE(entry.LoadForm(form.Get()));
        entry.GetHeader()->sizeWithConstraints = 1;
        entry.Open();
        const VRect content = window.GetLocalContentRect();
        entry.Resize(content.width - 250, content.height);
        EXPECT_EQ(entry.FindObjectByName(VString("grow"))->GetDesignRect().GetRight(), c.growRight);
        entry.Close();
        server.Close(window);
    }
}

// Scrolling of a form in its own window with scroll bars: the positions
// answer whether they changed, and an object is scrolled into view on each
// axis by its own rule, also when the focus goes to it.
namespace {

// A form whose objects reach 1000 to the right and down.
const char* kScrollingTallForm = R"({"width": 400, "height": 400, "pages": [null, {"objects": {
  "top": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vTop"},
  "low": {"type": "input", "left": 10, "top": 500, "width": 100, "height": 20, "dataSource": "vLow"},
  "far": {"type": "rectangle", "left": 900, "top": 900, "width": 100, "height": 100}
}}]})";

class FormScrolling : public ovak_test::WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kScrollingTallForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Tall"), nullptr, definition.GetObject()));
        fWindow = Open(kWindowLevel_Document, true);
        fEntry = std::make_unique<saisierec_runtime>(nullptr, nullptr, &fHarness.Context(), fWindow);
        fEntry->SetHasScrollBars(true);
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        // The window opens at the objects' size; the user narrows it to 400.
        const double width = 400 + fEntry->GetDeadHorizontalMargin(), height = 400 + fEntry->GetDeadVerticalMargin();
        server.ResizeTo(fWindow, width, height);
        fEntry->Resize(width, height);
        ASSERT_EQ(fEntry->GetVerticalScrollViewSize(), 400);
        ASSERT_EQ(fEntry->GetHorizontalScrollViewSize(), 400);
        ASSERT_EQ(fEntry->GetMaxVerticalScroll(), 600);
        ASSERT_EQ(fEntry->GetMaxHorizontalScroll(), 600);
    }
    void TearDown() override
    {
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        if (!fWindow.IsNull())
            server.Close(fWindow);
        WindowsTest::TearDown();
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_runtime> fEntry;
};

}   // namespace

// Narrowed below its form, the window's bars stand at its new edges with
// the range of what it hides, the wheel moves both, and the window may
// shrink down to the bars' room (the bars show the rest).
TEST_F(FormScrolling, TheWindowsBarsFollowANarrowedWindowAndLetItShrink)
{
    saisierec_runtime& e = *fEntry;
    VFormScroller* scroller = e.GetScroller();
    ASSERT_NE(scroller, nullptr);
    const double t = GetScrollBarSize();
    EXPECT_EQ(scroller->GetVerticalBar()->GetBounds(), (VRect{400, 0, t, 400}));
    EXPECT_EQ(scroller->GetHorizontalBar()->GetBounds(), (VRect{0, 400, 400, t}));
    EXPECT_EQ(scroller->GetVerticalBar()->GetMaximum(), 600);
    EXPECT_EQ(scroller->GetHorizontalBar()->GetMaximum(), 600);
    EXPECT_TRUE(scroller->ScrollVertical(48));
    EXPECT_EQ(e.GetVerticalScroll(), 48);
    int16_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    e.GetMinMaxWindowBounds(minWidth, maxWidth, minHeight, maxHeight);
    EXPECT_EQ(minWidth, int16_t(e.GetDeadHorizontalMargin()));
    EXPECT_EQ(minHeight, int16_t(e.GetDeadVerticalMargin()));
}

TEST_F(FormScrolling, SettingAPositionKeepsItInRangeAndAnswersWhetherItMoved)
{
    saisierec_runtime& e = *fEntry;
    EXPECT_FALSE(e.SetVerticalScroll(-5, true, false));   // already at 0
    EXPECT_TRUE(e.SetVerticalScroll(900, true, false));
    EXPECT_EQ(e.GetVerticalScroll(), 600);
    EXPECT_FALSE(e.SetVerticalScroll(600, true, false));
    EXPECT_TRUE(e.SetHorizontalScroll(50, true, false));
    EXPECT_EQ(e.GetHorizontalScroll(), 50);
}

// Object and view extents in view coordinates, the scroll before, what each
// axis answers and the scroll after. The view is 0..400.
TEST_F(FormScrolling, EachAxisScrollsAnObjectIntoViewByItsOwnRule)
{
    struct Case {
        const char* what;
        int32_t start, end, before;
        bool moved;
        int32_t after;
    } cases[] = {
        {"inside", 100, 120, 0, false, 0},
        {"below: its end and the margin", 500, 520, 0, true, 130},
        {"above: its start and the margin", -30, -10, 100, true, 60},
        {"longer, starting inside", 300, 800, 0, false, 0},
    };
    saisierec_runtime& e = *fEntry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)e.SetVerticalScroll(c.before, true, false);
        (void)e.SetHorizontalScroll(c.before, true, false);
        EXPECT_EQ(e.EnsureVisibleVertically(c.start, c.end, 0, 400), c.moved);
        EXPECT_EQ(e.GetVerticalScroll(), c.after);
        EXPECT_EQ(e.EnsureVisibleHorizontally(c.start, c.end, 0, 400), c.moved);
        EXPECT_EQ(e.GetHorizontalScroll(), c.after);
    }
    // Longer than the view and covering it: sideways the form goes back to
    // the object's start (no margin); vertically it stays.
    (void)e.SetVerticalScroll(300, true, false);
    (void)e.SetHorizontalScroll(300, true, false);
    EXPECT_FALSE(e.EnsureVisibleVertically(-100, 500, 0, 400));
    EXPECT_EQ(e.GetVerticalScroll(), 300);
    EXPECT_TRUE(e.EnsureVisibleHorizontally(-100, 500, 0, 400));
    EXPECT_EQ(e.GetHorizontalScroll(), 200);
}

// The focus going to an object below what the window shows scrolls the
// window's form to it, and back up to the first one.
TEST_F(FormScrolling, TheFocusScrollsTheWindowsFormToTheObject)
{
    saisierec_runtime& e = *fEntry;
    VFormObject_runtime* low = e.FindObjectByName(VString("low"));
    VFormObject_runtime* top = e.FindObjectByName(VString("top"));
    ASSERT_NE(low, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(e.MoveFocus(low));
    EXPECT_EQ(e.GetVerticalScroll(), 520 - 400 + 10);
    EXPECT_EQ(e.GetHorizontalScroll(), 0);
    ASSERT_TRUE(e.MoveFocus(top));
    EXPECT_EQ(e.GetVerticalScroll(), 0);
}
