// The mouse trackers of the controls, driven through the control's mouse
// protocol (mouse down, moves, idle moments under capture, mouse up) on the
// manual tick clock: draw states seen by descriptions built while the
// tracker works, values, results, click kinds, long and alternate clicks,
// repeats, data-change cycles, shortcuts and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/drawing/VIObj.h"
#include "forms/objects/detail/VI_Tracker.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/XMacEvent.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

class TrackedEntry : public saisierec {
public:
    VWindow GetWindow() const override { return VWindow(); }
    bool CallCycle(int32_t inEvent, VFormObject* inObject, bool, int32_t* outResult) override
    {
        fEvents.push_back(inEvent);
        if (fDuring)
            fDuring(inObject);
        int32_t value = -1;
        if (auto* object = dynamic_cast<VFormObject_runtime*>(inObject))
            (void)object->GetLongValue(value);
        fValues.push_back(value);
        if (outResult != nullptr)
            *outResult = 0;
        return true;
    }
    bool InvokeAction(const VString& inAction) override
    {
        fActions.push_back(inAction.ToStdString());
        return true;
    }
    void Reaffecte() override { ++fReaffected; }
    void DrawUpdateRegion() override { ++fDrawn; }
    std::vector<int32_t> fEvents;
    std::function<void(VFormObject*)> fDuring;   // run inside each event
    std::vector<int32_t> fValues;                // the object's value while each event ran
    std::vector<std::string> fActions;
    int fReaffected = 0;
    int fDrawn = 0;
};

class TrackedForm : public VFormContext {
public:
    saisierec* GetZ() const override { return fWithEntry ? const_cast<TrackedEntry*>(&fEntry) : nullptr; }
    bool HasWindow() const override { return true; }
    void InvalWindowRect(const VRect& inRect) override { fInvals.push_back(inRect); }
    int32_t GetObjectCount() const override { return int32_t(fObjects.size()); }
    VFormObject* GetObjectAt(int32_t inIndex) const override { return fObjects[size_t(inIndex)]; }
    TrackedEntry fEntry;
    bool fWithEntry = true;
    std::vector<VRect> fInvals;
    std::vector<VFormObject*> fObjects;
};

// A value cell the control's data source reads and writes.
struct Value {
    explicit Value(uint8_t inKind = CV_Long)
    {
        fCell.fKind = inKind;
        if (inKind == CV_Real)
            cv_Set<double>(fCell, kCVOffPayload, 0.0);
        else if (inKind == CV_Date)
            cv_Set<datum>(fCell, kCVOffPayload, datum{1, 1, 2020});
        else
            cv_Set<int32_t>(fCell, kCVOffPayload, 0);
        fSource = AdoptRef<VDataSource>(new VDataSource_value(&fCell, false, kDSOpt_Convert));
    }
    VDSCell fCell{};
    VRefPtr<VDataSource> fSource;
};

// One control on the fake form with its record, value and method flags.
struct Control {
    Control(TrackedForm& ioForm, uint8_t inKind, Rect inBounds, const char* inFormat, uint8_t inValueKind = CV_Long,
            std::vector<int> inEvents = {})
        : fValue(inValueKind)
    {
        fRecord = newlien();
        lienobj* record = ObjRecord<lienobj>(fRecord);
        record->type = kObjType_Active;
        record->controlKind = inKind;
        record->bounds = inBounds;
        record->name = VString("c");
        BinaryUnion format;
        VStringToDisplayFormat(VString(inFormat), format);
        std::memcpy(record->format, format.bytes, sizeof format.bytes);
        fObject.reset(static_cast<VFormObject_Control*>(
            VFormObject_Control::Instantiate(&ioForm, fRecord, 1, fValue.fSource.Get(), nullptr)));
        fObject->PageOpened(1);
        VBitField<64> events;
        for (int e : inEvents)
            events.Set(size_t(e));
        fObject->SetScript(std::make_unique<VScriptRef>(VString("m"), events));
        ioForm.fObjects.push_back(fObject.get());
    }
    ~Control()
    {
        fObject.reset();
        DisposeObjHandle(fRecord);
    }
    lienobj& Record() { return *ObjRecord<lienobj>(fRecord); }
    int32_t Long()
    {
        int32_t v = 0;
        (void)fObject->GetLongValue(v);
        return v;
    }
    double Real()
    {
        double v = 0;
        (void)fObject->GetRealValue(v);
        return v;
    }
    void SetLong(int32_t inValue) { (void)fObject->SetLongValue(inValue); }
    // The draw state and value a drawing of the object shows now.
    VI_DrawState Look()
    {
        VIObj obj(*fObject);
        return obj.fDrawState;
    }
    int32_t ShownValue()
    {
        VIObj obj(*fObject);
        return obj.fValue;
    }
    bool Tracking()
    {
        VI_Tracker* tracker = fObject->RetainTracker();
        if (tracker != nullptr)
            tracker->Release();
        return tracker != nullptr;
    }

    Value fValue;
    obj** fRecord = nullptr;
    std::unique_ptr<VFormObject_Control> fObject;
};

VPoint At(double inX, double inY) { return VPoint{inX, inY}; }

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override { XMacEvent::SetCurrentModifiers(0); }
    void TearDown() override { XMacEvent::SetCurrentModifiers(0); }
    // A click inside at inPoint, released at the same place.
    static void Click(Control& ioControl, VPoint inPoint, bool inSecondary = false)
    {
        (void)ioControl.fObject->DoMouseDown(inPoint, false, inSecondary);
        if (ioControl.Tracking())
            ioControl.fObject->DoMouseUp(inPoint);
    }
    VI_Manager fManager;   // the product's screen and printing handlers
    VManualTickClock fClock{1000};
    TrackedForm fForm;
};

}   // namespace

TEST_F(TrackerTest, PushButtonShowsPressedLooksAndCountsOnlyAReleaseInside)
{
    Control button(fForm, 2, Rect{0, 0, 20, 80}, "OK");
    ASSERT_TRUE(button.fObject->DoMouseDown(At(10, 10), false, false));
    EXPECT_EQ(fForm.fEntry.GetCapture(), button.fObject.get());
    EXPECT_EQ(button.Look(), 1);   // pressed
    button.fObject->DoMouseMove(At(200, 10));
    EXPECT_EQ(button.Look(), 2);   // dragged out
    button.fObject->DoMouseMove(At(20, 12));
    EXPECT_EQ(button.Look(), 1);   // back in
    {
        VI_Tracker* tracker = button.fObject->RetainTracker();
        ASSERT_NE(tracker, nullptr);
        button.fObject->DoMouseUp(At(20, 12));
        EXPECT_EQ(tracker->GetVIObj().fDrawState, 3);
        EXPECT_EQ(tracker->GetVIObj().fTrackResult, 1);
        EXPECT_EQ(tracker->GetVIObj().fData, 1);
        EXPECT_EQ(tracker->GetVIObj().fClickKind, 1);
        tracker->Release();
    }
    EXPECT_EQ(fForm.fEntry.GetCapture(), nullptr);
    EXPECT_FALSE(button.Tracking());
    EXPECT_EQ(fForm.fEntry.fEvents, (std::vector<int32_t>{4}));
    // Pressed while its click runs; back to 0 after it, since the click
    // closed nothing.
    EXPECT_EQ(fForm.fEntry.fValues, (std::vector<int32_t>{1}));
    EXPECT_EQ(button.Long(), 0);
    EXPECT_FALSE(fForm.fInvals.empty());

    // Released outside: nothing happens.
    fForm.fEntry.fEvents.clear();
    ASSERT_TRUE(button.fObject->DoMouseDown(At(10, 10), false, false));
    VI_Tracker* tracker = button.fObject->RetainTracker();
    button.fObject->DoMouseMove(At(10, 300));
    button.fObject->DoMouseUp(At(10, 300));
    EXPECT_EQ(tracker->GetVIObj().fDrawState, 0);
    EXPECT_EQ(tracker->GetVIObj().fTrackResult, 0);
    tracker->Release();
    EXPECT_TRUE(fForm.fEntry.fEvents.empty());

    // A double click reports its kind, and the event is the double click.
    ASSERT_TRUE(button.fObject->DoMouseDown(At(10, 10), true, false));
    button.fObject->DoMouseUp(At(10, 10));
    EXPECT_EQ(fForm.fEntry.fEvents, (std::vector<int32_t>{13}));
}

TEST_F(TrackerTest, ALongPressBecomesALongClickOnlyWhenItsEventIsWanted)
{
    struct Case {
        std::vector<int> events;
        VPoint held;
        uint32_t ticks;
        bool longClick;
    };
    const Case cases[] = {
        {{4, 39}, At(11, 12), 31, true},    // within 2 across and under 3 down, past the 30 ticks
        {{4, 39}, At(10, 10), 30, false},   // not more than the double-click time
        {{4, 39}, At(13, 10), 31, false},   // 3 pixels across: disarmed
        {{4, 39}, At(10, 13), 31, false},   // 3 pixels down: disarmed
        {{4}, At(10, 10), 100, false},      // no long-click event: tracking goes on
    };
    for (const Case& c : cases) {
        TrackedForm form;
        Control button(form, 2, Rect{0, 0, 20, 80}, "OK", CV_Long, c.events);
        ASSERT_TRUE(button.fObject->DoMouseDown(At(10, 10), false, false));
        button.fObject->DoMouseMove(c.held);
        fClock.Advance(c.ticks);
        button.fObject->DoMouseCaptureIdle(c.held);
        const bool sawLongClick = !form.fEntry.fEvents.empty() && form.fEntry.fEvents.back() == 39;
        EXPECT_EQ(sawLongClick, c.longClick) << c.held.x << "," << c.held.y << " " << c.ticks;
        EXPECT_EQ(button.Tracking(), !c.longClick);
        EXPECT_EQ(form.fEntry.GetCapture() == nullptr, c.longClick);
        button.fObject->DoMouseUp(c.held);   // after a long click the up does nothing more
        EXPECT_EQ(std::count(form.fEntry.fEvents.begin(), form.fEntry.fEvents.end(), 4), c.longClick ? 0 : 1);
    }
}

// A three-dimensional button held long enough runs its long-click event
// drawn pressed, a click on its pop-up arrow its alternate-click event with
// the arrow drawn pressed; both are drawn released again afterwards.
TEST_F(TrackerTest, ABevelButtonShowsPressedWhileItsLongOrAlternateClickRuns)
{
    const char* kBevel = "Go;;;4;1;0;2;0;0;0;0;0;0";
    Control bevel(fForm, 18, Rect{0, 0, 30, 100}, kBevel, CV_Long, {4, 39});
    auto* button = dynamic_cast<VFormObject_BevelButton*>(bevel.fObject.get());
    ASSERT_NE(button, nullptr);
    std::vector<int16_t> during;
    fForm.fEntry.fDuring = [&](VFormObject*) { during.push_back(button->GetDrawStateOverride()); };
    ASSERT_TRUE(bevel.fObject->DoMouseDown(At(50, 10), false, false));
    fClock.Advance(31);
    bevel.fObject->DoMouseCaptureIdle(At(50, 10));
    EXPECT_EQ(fForm.fEntry.fEvents, (std::vector<int32_t>{39}));
    EXPECT_EQ(during, (std::vector<int16_t>{1}));
    EXPECT_EQ(button->GetDrawStateOverride(), -1);

    // Its pop-up arrow (pop-up mode 1: the whole button) shows state 4
    // while the alternate click runs.
    TrackedForm form;
    Control arrow(form, 18, Rect{0, 0, 30, 100}, "Go;;;4;1;0;2;0;0;0;1;0;1", CV_Long, {4, 38});
    auto* popup = dynamic_cast<VFormObject_BevelButton*>(arrow.fObject.get());
    ASSERT_NE(popup, nullptr);
    during.clear();
    // The window is drawn after the pressed arrow is invalidated and before
    // the event runs: one drawing more than the press itself asked for.
    int drawnBefore = -1;
    size_t invalsBefore = 0;
    form.fEntry.fDuring = [&](VFormObject*) {
        during.push_back(popup->GetDrawStateOverride());
        drawnBefore = form.fEntry.fDrawn;
        invalsBefore = form.fInvals.size();
    };
    (void)arrow.fObject->DoMouseDown(At(50, 10), false, false);
    EXPECT_EQ(form.fEntry.fEvents, (std::vector<int32_t>{38}));
    EXPECT_EQ(during, (std::vector<int16_t>{4}));
    EXPECT_EQ(drawnBefore, 2);
    EXPECT_GE(invalsBefore, 1u);
    EXPECT_EQ(popup->GetDrawStateOverride(), -1);
}

TEST_F(TrackerTest, TicksThatWrapRoundFireNoLongClick)
{
    fClock.Set(0xFFFFFFF0u);
    Control button(fForm, 2, Rect{0, 0, 20, 80}, "OK", CV_Long, {4, 39});
    ASSERT_TRUE(button.fObject->DoMouseDown(At(10, 10), false, false));
    fClock.Advance(0x20);   // 32 ticks later the counter has wrapped to 0x10
    button.fObject->DoMouseCaptureIdle(At(10, 10));
    EXPECT_FALSE(button.Tracking());   // 32 ticks: a long click, as without the wrap
    TrackedForm form;
    Control other(form, 2, Rect{0, 0, 20, 80}, "OK", CV_Long, {4, 39});
    fClock.Set(0xFFFFFFF8u);
    ASSERT_TRUE(other.fObject->DoMouseDown(At(10, 10), false, false));
    fClock.Advance(0x10);   // 16 ticks across the wrap: not yet
    other.fObject->DoMouseCaptureIdle(At(10, 10));
    EXPECT_TRUE(other.Tracking());
    other.fObject->DoMouseUp(At(10, 10));
}

TEST_F(TrackerTest, CheckBoxesCycleThroughTheirStatesAndRadioButtonsClearTheirGroup)
{
    Control two(fForm, 4, Rect{0, 0, 20, 80}, "C");
    Control three(fForm, 4, Rect{30, 0, 50, 80}, "C3");
    three.Record().threeStates = 1;
    // The description's three-state flag comes from the record.
    std::vector<int32_t> twoValues, threeValues;
    for (int i = 0; i < 4; ++i) {
        Click(two, At(5, 5));
        twoValues.push_back(two.Long());
        Click(three, At(5, 35));
        threeValues.push_back(three.Long());
    }
    EXPECT_EQ(twoValues, (std::vector<int32_t>{1, 0, 1, 0}));
    EXPECT_EQ(threeValues, (std::vector<int32_t>{1, 2, 0, 1}));

    // Radio buttons: a click selects and clears the others of the group; a
    // secondary click ends at once and runs the click event only.
    Control r1(fForm, 3, Rect{60, 0, 80, 80}, "R1");
    Control r2(fForm, 3, Rect{90, 0, 110, 80}, "R2");
    Control alone(fForm, 3, Rect{120, 0, 140, 80}, "R3");
    r1.Record().radioGroup = r2.Record().radioGroup = VString("g");
    alone.Record().radioGroup = VString("h");
    alone.SetLong(1);
    Click(r1, At(5, 65));
    EXPECT_EQ(r1.Long(), 1);
    Click(r2, At(5, 95));
    EXPECT_EQ(r2.Long(), 1);
    EXPECT_EQ(r1.Long(), 0);
    EXPECT_EQ(alone.Long(), 1);   // another group

    fForm.fEntry.fEvents.clear();
    EXPECT_TRUE(r1.fObject->DoMouseDown(At(5, 65), false, true));
    EXPECT_FALSE(r1.Tracking());   // ended at once, the mouse up already handled
    EXPECT_EQ(fForm.fEntry.GetCapture(), nullptr);
    EXPECT_EQ(fForm.fEntry.fEvents, (std::vector<int32_t>{4}));
    EXPECT_EQ(r1.Long(), 0);   // not selected
    EXPECT_EQ(r2.Long(), 1);
}

TEST_F(TrackerTest, ThreeStateRuleOfTheDescription)
{
    struct Case {
        int32_t value;
        bool threeState;
        int32_t shown;
    };
    for (Case c : {Case{-1, true, 0}, Case{7, true, 2}, Case{2, true, 2}, Case{1, true, 1}, Case{-1, false, 1},
                   Case{7, false, 1}, Case{0, false, 0}, Case{65536, false, 0}, Case{65537, true, 1}}) {
        TrackedForm form;
        Control box(form, 4, Rect{0, 0, 20, 80}, "C");
        box.Record().threeStates = c.threeState ? 1 : 0;
        box.SetLong(c.value);
        EXPECT_EQ(box.ShownValue(), c.shown) << c.value << " " << c.threeState;
    }
}

TEST_F(TrackerTest, BevelArrowsGiveTheAlternateClickOnlyWhenItIsWanted)
{
    // Title, icon, background, title position, title shown, icon shown,
    // style 2, margins, offset, pop-up mode 1 (the whole button is the arrow).
    const char* kBevel = "Go;;;4;1;0;2;0;0;0;1;0;1";
    Control wanted(fForm, 18, Rect{0, 0, 30, 100}, kBevel, CV_Long, {4, 38});
    EXPECT_FALSE(wanted.fObject->DoMouseDown(At(50, 10), false, false) && wanted.Tracking());
    EXPECT_EQ(fForm.fEntry.fEvents, (std::vector<int32_t>{38}));
    EXPECT_EQ(fForm.fEntry.GetCapture(), nullptr);

    TrackedForm form;
    Control plain(form, 18, Rect{0, 0, 30, 100}, kBevel, CV_Long, {4});
    ASSERT_TRUE(plain.fObject->DoMouseDown(At(50, 10), false, false));
    EXPECT_EQ(plain.Look(), 1);   // tracked as a push button
    plain.fObject->DoMouseUp(At(50, 10));
    EXPECT_EQ(form.fEntry.fEvents, (std::vector<int32_t>{4}));

    // A bevel whose parameters say nothing is a frame button (style 1).
    TrackedForm frames;
    Control frame(frames, 18, Rect{0, 0, 30, 100}, "");
    VI_Tracker* tracker = VI_Tracker::NewTracker(frame.fObject.get());
    ASSERT_NE(tracker, nullptr);
    EXPECT_NE(dynamic_cast<VI_Tracker_3DFrame*>(tracker), nullptr);
    tracker->Release();
}

TEST_F(TrackerTest, ButtonGridMapsThePointToACellAndRunsItsPageAction)
{
    Control grid(fForm, 22, Rect{0, 0, 100, 300}, "3;2");
    grid.Record().action = VString("gotoPage");
    ASSERT_TRUE(grid.fObject->DoMouseDown(At(250, 80), false, false));
    EXPECT_EQ(grid.ShownValue(), 6);   // the description follows the tracker's cell
    grid.fObject->DoMouseMove(At(400, 80));
    EXPECT_EQ(grid.ShownValue(), 0);   // left: back to the initial cell
    grid.fObject->DoMouseUp(At(400, 80));
    EXPECT_EQ(grid.Long(), 0);
    EXPECT_TRUE(fForm.fEntry.fActions.empty());

    Click(grid, At(150, 20));   // second column, first row
    EXPECT_EQ(grid.Long(), 2);
    EXPECT_EQ(fForm.fEntry.fActions, (std::vector<std::string>{"gotoPage?value=2"}));

    // A double click on the selected cell runs the double-click event only
    // when the method asks for it.
    fForm.fEntry.fEvents.clear();
    ASSERT_TRUE(grid.fObject->DoMouseDown(At(150, 20), true, false));
    grid.fObject->DoMouseUp(At(150, 20));
    EXPECT_TRUE(fForm.fEntry.fEvents.empty());
    TrackedForm form;
    Control asks(form, 22, Rect{0, 0, 100, 300}, "3;2", CV_Long, {13});
    asks.SetLong(2);
    ASSERT_TRUE(asks.fObject->DoMouseDown(At(150, 20), true, false));
    asks.fObject->DoMouseUp(At(150, 20));
    EXPECT_EQ(form.fEntry.fEvents, (std::vector<int32_t>{13}));
}

TEST_F(TrackerTest, StepperRepeatsAfterSixtyTicksThenEveryEight)
{
    // Minimum 0, maximum 5, step 1, options 32 (report data changes),
    // shown as a stepper.
    Control stepper(fForm, 13, Rect{0, 0, 40, 20}, "0;5;0;1;32;;1", CV_Real);
    ASSERT_TRUE(stepper.fObject->DoMouseDown(At(10, 5), false, false));   // the upper half
    EXPECT_EQ(stepper.Real(), 1);
    EXPECT_EQ(stepper.Look(), 5);
    auto idle = [&](uint32_t inTicks) {
        fClock.Advance(inTicks);
        stepper.fObject->DoMouseCaptureIdle(At(10, 5));
        return stepper.Real();
    };
    EXPECT_EQ(idle(59), 1);
    EXPECT_EQ(idle(1), 2);   // 60 ticks after the press
    EXPECT_EQ(idle(7), 2);
    EXPECT_EQ(idle(1), 3);   // then every 8 ticks
    EXPECT_EQ(idle(8), 4);
    EXPECT_EQ(idle(8), 5);
    EXPECT_EQ(idle(8), 5);                    // held at the maximum
    EXPECT_EQ(fForm.fEntry.fReaffected, 5);   // every repeat due, the last one at the maximum too
    EXPECT_EQ(std::count(fForm.fEntry.fEvents.begin(), fForm.fEntry.fEvents.end(), 20), 5);
    stepper.fObject->DoMouseUp(At(10, 5));
    EXPECT_EQ(fForm.fEntry.fEvents.back(), 4);

    // The lower half steps down; outside both halves nothing happens.
    Click(stepper, At(10, 30));
    EXPECT_EQ(stepper.Real(), 4);
    EXPECT_TRUE(stepper.fObject->DoMouseDown(At(10, 50), false, false));
    EXPECT_FALSE(stepper.Tracking());
    EXPECT_EQ(stepper.Real(), 4);

    // Dates are not held to the range.
    TrackedForm form;
    Control date(form, 13, Rect{0, 0, 40, 20}, "0;5;0;1;0;;1", CV_Date);
    VIObj before(*date.fObject);
    Click(date, At(10, 5));
    VDSCell cell{};
    ASSERT_TRUE(date.fObject->GetValue(cell, nullptr, false));
    EXPECT_EQ(cell.fKind, CV_Date);
    const datum day = cv_Get<datum>(cell, kCVOffPayload);
    EXPECT_EQ(day.day, 2);
    EXPECT_EQ(day.month, 1);
    EXPECT_EQ(day.year, 2020);
}

TEST_F(TrackerTest, ScrollBarNeverGoesPastThePageSize)
{
    // Minimum 0, maximum 100, line step 1, page step 10, page size 10,
    // data changes reported.
    Control bar(fForm, 32, Rect{0, 0, 200, 16}, "0;100;1;10;10;1");
    EXPECT_EQ(VIObj(*bar.fObject).fKind, kVI_ScrollBar);
    // The thumb sits at the top: dragged to the far end it stops at 90.
    VIObj shown(*bar.fObject);
    Rect thumb{0, 0, 0, 0};
    ASSERT_EQ(shown.VIGetClickPart(Point{20, 8}, &thumb), 7);
    ASSERT_TRUE(bar.fObject->DoMouseDown(At(8, 20), false, false));
    EXPECT_EQ(bar.Look(), 13);
    bar.fObject->DoMouseMove(At(8, 120));   // half the span down the bar
    const int32_t halfway = bar.Long();
    EXPECT_GT(halfway, 30);
    EXPECT_LT(halfway, 70);
    bar.fObject->DoMouseMove(At(8, 400));   // leaving
    EXPECT_EQ(bar.Long(), halfway);
    bar.fObject->DoMouseMove(At(40, 1000));   // outside the thumb still follows, up to 90
    EXPECT_EQ(bar.Long(), 90);
    bar.fObject->DoMouseUp(At(40, 1000));
    EXPECT_GE(std::count(fForm.fEntry.fEvents.begin(), fForm.fEntry.fEvents.end(), 20), 1);

    // The arrow toward the maximum, held, repeats every 2 ticks to the end.
    bar.SetLong(85);
    ASSERT_TRUE(bar.fObject->DoMouseDown(At(8, 195), false, false));
    for (int i = 0; i < 20; ++i) {
        fClock.Advance(2);
        bar.fObject->DoMouseCaptureIdle(At(8, 195));
    }
    bar.fObject->DoMouseUp(At(8, 195));
    EXPECT_EQ(bar.Long(), 90);

    // A bar whose range does not start at 0 still reaches its last page.
    TrackedForm form;
    Control offset(form, 32, Rect{0, 0, 200, 16}, "50;100;1;10;10;0");
    offset.SetLong(50);
    ASSERT_TRUE(offset.fObject->DoMouseDown(At(8, 195), false, false));
    for (int i = 0; i < 60; ++i) {
        fClock.Advance(2);
        offset.fObject->DoMouseCaptureIdle(At(8, 195));
    }
    offset.fObject->DoMouseUp(At(8, 195));
    EXPECT_EQ(offset.Long(), 90);
}

TEST_F(TrackerTest, PictureButtonsStepThroughTheirFrames)
{
    struct Case {
        const char* format;   // columns; rows; picture; flags; delay
        bool shift;
        int32_t start;
        std::vector<int32_t> values;   // after each click
    };
    const Case cases[] = {
        {"2;2;;0;0", false, 0, {1, 2, 3, 3}}, {"2;2;;0;0", true, 3, {2, 1, 0, 0}},
        {"2;2;;2;0", false, 2, {3, 0, 1}},   // loops back
        {"2;1;;16;0", false, 0, {0, 0}},     // two frames, rolled over: 1 at begin, back to 0 on entering
        {"2;2;;128;0", false, 1, {2, 2}},    // the last frame is left out of the cycle
    };
    for (const Case& c : cases) {
        TrackedForm form;
        Control button(form, 27, Rect{0, 0, 40, 40}, c.format);
        button.SetLong(c.start);
        XMacEvent::SetCurrentModifiers(c.shift ? uint32_t(kModifier_Shift) : 0u);
        std::vector<int32_t> values;
        for (size_t i = 0; i < c.values.size(); ++i) {
            Click(button, At(20, 20));
            values.push_back(button.Long());
        }
        EXPECT_EQ(values, c.values) << c.format << " shift " << c.shift;
        EXPECT_EQ(std::count(form.fEntry.fEvents.begin(), form.fEntry.fEvents.end(), 4), int(c.values.size()));
    }
    XMacEvent::SetCurrentModifiers(0);

    // The keyboard shortcut simulates a click at the centre, without capture.
    Control button(fForm, 27, Rect{0, 0, 40, 40}, "2;2;;0;0");
    EXPECT_TRUE(button.fObject->DoShortcut());
    EXPECT_EQ(button.Long(), 1);
    EXPECT_EQ(fForm.fEntry.fEvents, (std::vector<int32_t>{4}));
    EXPECT_EQ(fForm.fEntry.fDrawn, 1);   // the pressed look drawn before the pause
    EXPECT_EQ(fForm.fEntry.GetCapture(), nullptr);
    // A button that animates by itself ends at once and keeps its value.
    Control animated(fForm, 27, Rect{50, 0, 90, 40}, "2;2;;0;10");
    Click(animated, At(20, 70));
    EXPECT_EQ(animated.Long(), 0);
}

TEST_F(TrackerTest, RangeControlsFollowTheMouse)
{
    // A horizontal ruler from 0 to 100 that reports its data changes.
    Control ruler(fForm, 13, Rect{0, 0, 20, 200}, "0;100;10;1;32;;0", CV_Real);
    ASSERT_TRUE(ruler.fObject->DoMouseDown(At(100, 10), false, false));
    const double middle = ruler.Real();
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, 100);
    ruler.fObject->DoMouseMove(At(400, 10));   // outside: the value goes on following
    EXPECT_EQ(ruler.Real(), 100);
    ruler.fObject->DoMouseUp(At(400, 10));
    EXPECT_GE(std::count(fForm.fEntry.fEvents.begin(), fForm.fEntry.fEvents.end(), 20), 2);
    EXPECT_EQ(fForm.fEntry.fEvents.back(), 4);
}

TEST_F(TrackerTest, SplitterShowsItsCursorAndTabControlsEndAtOnce)
{
    Control tall(fForm, 29, Rect{0, 100, 200, 104}, "");
    VI_Tracker* tracker = VI_Tracker::NewTracker(tall.fObject.get());
    ASSERT_NE(dynamic_cast<VI_Tracker_Splitter*>(tracker), nullptr);
    VCursorManager::Get().Reset();
    EXPECT_TRUE(tracker->Track_Begin(Point{50, 102}, 1, false));
    EXPECT_TRUE(static_cast<VI_Tracker_Splitter*>(tracker)->IsTall());
    EXPECT_EQ(VCursorManager::Get().GetCurrent(), VCursorKind::kResizeLeftRight);
    EXPECT_EQ(tracker->GetIdleInterval(), 2u);
    tracker->ReleaseCapture();
    tracker->Release();

    Control wide(fForm, 29, Rect{50, 0, 54, 300}, "");
    tracker = VI_Tracker::NewTracker(wide.fObject.get());
    ASSERT_NE(tracker, nullptr);
    (void)tracker->Track_Begin(Point{52, 10}, 1, false);
    EXPECT_EQ(VCursorManager::Get().GetCurrent(), VCursorKind::kResizeUpDown);
    tracker->ReleaseCapture();
    tracker->Release();
    VCursorManager::Get().Reset();
}

TEST_F(TrackerTest, WithoutADataEntryTrackingEndsAtOnceAndUntrackedKindsGetNoTracker)
{
    fForm.fWithEntry = false;
    Control button(fForm, 2, Rect{0, 0, 20, 80}, "OK");
    VI_Tracker* tracker = VI_Tracker::NewTracker(button.fObject.get());
    ASSERT_NE(tracker, nullptr);
    EXPECT_FALSE(tracker->Track_Begin(Point{10, 10}, 1, false));   // no capture
    EXPECT_TRUE(tracker->IsEnded());
    EXPECT_TRUE(tracker->IsDone());
    EXPECT_EQ(tracker->GetVIObj().fDrawState, 3);   // ended inside
    tracker->Release();

    // No form object at all: no flags, no capture.
    VI_Tracker_PushButton bare(nullptr);
    EXPECT_FALSE(bare.IsLongClickArmed());
    EXPECT_FALSE(bare.Track_Begin(Point{0, 0}, 1, false));
    EXPECT_TRUE(bare.IsEnded());

    TrackedForm form;
    for (uint8_t kind : {uint8_t(0), uint8_t(1), uint8_t(21), uint8_t(25), uint8_t(24)}) {
        Control other(form, kind, Rect{0, 0, 20, 80}, "");
        EXPECT_EQ(VI_Tracker::NewTracker(other.fObject.get()), nullptr) << int(kind);
    }
}
