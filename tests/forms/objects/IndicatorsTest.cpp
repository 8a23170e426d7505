// Three-dimensional buttons and indicators as form objects: parameter
// strings merged item by item, titles, user types, the focus-only style;
// rulers stepped by keys and the wheel (dates not clamped), the animation
// of indeterminate progress indicators on idle moments, indicator types,
// and the drawing of each kind.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "forms/objects/detail/VFormObject.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "values/DateTime8Z.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

namespace {

// These tests build form objects from hand-made records and drive them directly, with no window or
// event loop. The form context hands out an entry that logs the event codes of each object method
// call, so a test can tell whether a change was reported. The fixture turns a kind and a parameter
// string into a record, binds it to a value cell and opens the page. The tests then send keys,
// wheel moves, idle moments or paint calls and read back the value, the parameter string, the
// phase or the recorded drawing.
class IndicatorEntry : public saisierec {
public:
    VWindow GetWindow() const override { return VWindow(); }
    // Logs the event and reports success with a result of 0; callers may pass no result pointer.
    bool CallCycle(int32_t inEvent, VFormObject*, bool, int32_t* outResult) override
    {
        fEvents.push_back(inEvent);
        if (outResult != nullptr)
            *outResult = 0;
        return true;
    }
    std::vector<int32_t> fEvents;
};

class IndicatorForm : public VFormContext {
public:
    // Inside a const method fEntry is const too; the cast lets callers write to its log.
    saisierec* GetZ() const override { return const_cast<IndicatorEntry*>(&fEntry); }
    IndicatorEntry fEntry;
};

class IndicatorsTest : public ::testing::Test {
protected:
    // The objects were built on the records, so they go first. Left to the member destructors,
    // they would outlive the records disposed of here.
    ~IndicatorsTest() override
    {
        fObjects.clear();
        for (obj** r : fRecords)
            DisposeObjHandle(r);
    }
    // Bounds are top, left, bottom, right, so the default is 200 wide and 24 high. The value kind
    // decides how the bound cell is read, for example as a date.
    template <class T>
    T& Make(uint8_t inKind, const char* inFormat, uint8_t inValueKind = CV_Real, Rect inBounds = Rect{0, 0, 24, 200})
    {
        obj** r = newlien();
        (*r)->type = kObjType_Active;
        (*r)->bounds = inBounds;
        (*r)->name = VString("o");
        lienobj* record = ObjRecord<lienobj>(r);
        record->controlKind = inKind;
        BinaryUnion format;
        // The parameter string is parsed into its binary form first, because the record stores
        // those bytes and not the text.
        VStringToDisplayFormat(VString(inFormat), format);
        std::memcpy(record->format, format.bytes, sizeof format.bytes);
        fRecords.push_back(r);
        VDSCell& cell = fCells.emplace_back();
        cell.fKind = inValueKind;
        // The data source keeps working on this cell through its address, so the cell must stay
        // where it is.
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(new VDataSource_value(&cell, true, kDSOpt_Convert));
        fObjects.emplace_back(VFormObject_Control::Instantiate(&fForm, r, 1, source.Get()));
        fObjects.back()->PageOpened(1);
        T* object = dynamic_cast<T*>(fObjects.back().get());
        EXPECT_NE(object, nullptr);
        return *object;
    }
    static double Real(VFormObject_runtime& inObject)
    {
        double value = 0;
        EXPECT_TRUE(inObject.GetRealValue(value));
        return value;
    }

    VI_Manager fManager;
    IndicatorForm fForm;
    std::vector<obj**> fRecords;
    // A deque, because growing it at the end leaves earlier cells in place; a vector could move
    // them away from their data sources.
    std::deque<VDSCell> fCells;
    std::vector<std::unique_ptr<VFormObject_runtime>> fObjects;
};

}   // namespace

TEST_F(IndicatorsTest, BevelParameterStringsMergeItemByItem)
{
    // An empty item in the changes keeps the current one, and items past the end of the changes
    // stay too: "Stop" replaces only the first of "Go;a;b".
    struct Case {
        const char* current;
        const char* changes;
        const char* merged;
    } cases[] = {
        {"Go;icon.png;;4;1;1;2", ";;;;;;8", "Go;icon.png;;4;1;1;8"},
        {"Go", ";;;;;;8", "Go;;;;;;8"},   // padded to the longer string
        {"Go;a;b", "Stop", "Stop;a;b"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        VString merged;
        VFormObject_BevelButton::MergeFormatString(VString(c.current), VString(c.changes), merged);
        EXPECT_EQ(merged.ToStdString(), c.merged) << c.current << " + " << c.changes;
    }

    auto& bevel = Make<VFormObject_BevelButton>(18, "Go;icon.png;;4;1;1;2;0;0;0;0;0;2");
    // Setting a format merges as well: only the seventh of the thirteen items changes, from 2 to
    // 8.
    bevel.SetFormat(VString(";;;;;;8"));
    VString format;
    bevel.GetFormat(format);
    EXPECT_EQ(format.ToStdString(), "Go;icon.png;;4;1;1;8;0;0;0;0;0;2");
    VString title;
    bevel.GetTitle(title);
    EXPECT_EQ(title.ToStdString(), "Go");
    // The title is the first item of the parameter string, so setting it shows up in the format
    // and leaves the rest alone.
    bevel.SetTitle(VString("Run"));
    bevel.GetFormat(format);
    EXPECT_EQ(format.ToStdString(), "Run;icon.png;;4;1;1;8;0;0;0;0;0;2");

    auto& empty = Make<VFormObject_BevelButton>(18, "");
    empty.GetTitle(title);
    EXPECT_TRUE(title.IsEmpty());
    EXPECT_EQ(empty.GetUserType(), 16);
    EXPECT_EQ(Make<VFormObject_BevelButton>(19, "").GetUserType(), 26);
    EXPECT_EQ(Make<VFormObject_BevelButton>(20, "").GetUserType(), 23);
}

TEST_F(IndicatorsTest, BevelFocusOnlyStyleTakesNoClickAndBestSizeTakesTheHint)
{
    // The seventh item, 2020, selects the style. The point lies inside the bounds, so the refusal
    // comes from the style and not from the position.
    auto& focus = Make<VFormObject_BevelButton>(18, "F;;;4;1;0;2020");
    EXPECT_FALSE(focus.DoHitTest(VPoint{10, 10}, -1));
    auto& plain = Make<VFormObject_BevelButton>(18, "A long title for the button;;;4;1;0;2");
    EXPECT_TRUE(plain.DoHitTest(VPoint{10, 10}, -1));
    VRecordingGraphicContext measure;
    int32_t width = 0, height = 0;
    plain.GetBestSize(&measure, width, height, 0);
    // The natural width must exceed 50, or the hint below would have nothing to limit.
    ASSERT_GT(width, 50);
    int32_t hinted = 0;
    plain.GetBestSize(&measure, hinted, height, 50);
    EXPECT_EQ(hinted, 50);
    // Style 1 keeps the view size.
    auto& frame = Make<VFormObject_BevelButton>(18, "A;;;4;1;0;1");
    frame.GetBestSize(&measure, width, height, 0);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 24);
}

TEST_F(IndicatorsTest, RulerKeysAndWheelStepWithinTheRange)
{
    // The items used here are the minimum 0, the maximum 10 and, in fourth place, the step 2.
    auto& ruler = Make<VFormObject_ThermoRuler>(13, "0;10;1;2;0");
    EXPECT_EQ(ruler.GetUserType(), 29);
    ASSERT_TRUE(ruler.SetRealValue(9));
    // 9 + 2 would give 11, so the value stops at 10.
    EXPECT_TRUE(ruler.DoKey(38, VString()));   // up: clamped at the maximum
    EXPECT_EQ(Real(ruler), 10);
    // The comparison is exact: the key sent one event 20, and setting the value beforehand sent
    // none.
    EXPECT_EQ(fForm.fEntry.fEvents, std::vector<int32_t>{20});
    EXPECT_TRUE(ruler.DoKey(39, VString()));   // at the maximum: handled, unchanged
    EXPECT_EQ(Real(ruler), 10);
    // A key that leaves the value unchanged sends no second event.
    EXPECT_EQ(fForm.fEntry.fEvents.size(), 1u);
    EXPECT_TRUE(ruler.DoKey(40, VString()));
    EXPECT_EQ(Real(ruler), 8);
    // The wheel: vertical first, the horizontal delta when it is 0.
    EXPECT_TRUE(ruler.DoScrollWheel(0, -1));
    EXPECT_EQ(Real(ruler), 6);
    // A delta of 3 still moves one step, from 6 to 8; three steps would have ended at the maximum.
    EXPECT_TRUE(ruler.DoScrollWheel(3, 0));
    EXPECT_EQ(Real(ruler), 8);
    EXPECT_FALSE(ruler.DoScrollWheel(0, 0));

    // Dates move by the step in days, whatever the range.
    auto& dates = Make<VFormObject_ThermoRuler>(13, "0;10;1;7;0", CV_Date);
    datum start{};
    ConvertDaysToDate(700000, &start);
    VDSCell value{};
    value.fKind = CV_Date;
    cv_Set<datum>(value, kCVOffPayload, start);
    // The date is passed as a whole cell; read back as a real, it is a day number.
    ASSERT_TRUE(dates.SetValue(value, true));
    EXPECT_TRUE(dates.DoKey(38, VString()));
    EXPECT_EQ(Real(dates), 700007);
    // Other keys and kinds go to the control.
    auto& dial = Make<VFormObject_ThermoRuler>(14, "0;10;1;1;0");
    EXPECT_EQ(dial.GetUserType(), 28);
    EXPECT_FALSE(dial.DoKey(38, VString()));
}

TEST_F(IndicatorsTest, IndeterminateProgressAnimatesOnIdle)
{
    auto& bar = Make<VFormObject_ThermoRuler>(12, "0;100;0;1;128", CV_Long);
    EXPECT_EQ(bar.GetUserType(), 27);
    // The fifth item, 128, makes this an indicator of type 2, which is not enterable; type 1
    // further down is.
    EXPECT_EQ(bar.GetIndicatorType(), 2);
    EXPECT_FALSE(bar.GetEnterable());
    // Value 0: no animation.
    EXPECT_FALSE(bar.IsAnimating());
    bar.DoIdle(1000);
    EXPECT_EQ(bar.GetAnimationPhase(), 0);
    // Value 1: the phase moves at the next idle moment, then once per interval.
    bar.SetIndeterminate(true);
    EXPECT_TRUE(bar.IsAnimating());
    bar.DoIdle(1000);
    const int32_t first = bar.GetAnimationPhase();
    EXPECT_GT(first, 0);
    bar.DoIdle(1050);   // too early
    EXPECT_EQ(bar.GetAnimationPhase(), first);
    bar.DoIdle(1100);
    EXPECT_GT(bar.GetAnimationPhase(), first);
    // A closed page stops it.
    bar.PageClosed(1);
    const int32_t stopped = bar.GetAnimationPhase();
    // Long past the interval, so only the closed page can explain an unchanged phase.
    bar.DoIdle(5000);
    EXPECT_EQ(bar.GetAnimationPhase(), stopped);

    // Indicator types: 4 changes nothing; rulers have none.
    bar.SetIndicatorType(4);
    EXPECT_EQ(bar.GetIndicatorType(), 2);
    bar.SetIndicatorType(3);
    EXPECT_EQ(bar.GetIndicatorType(), 3);
    bar.SetIndicatorType(1);
    EXPECT_EQ(bar.GetIndicatorType(), 1);
    EXPECT_TRUE(bar.GetEnterable());
    auto& ruler = Make<VFormObject_ThermoRuler>(13, "0;10;1;1;0");
    ruler.SetIndicatorType(2);
    EXPECT_EQ(ruler.GetIndicatorType(), 0);
    ruler.SetMax(20);
    EXPECT_EQ(ruler.GetMax(), 20);
    ruler.SetMin(-5);
    EXPECT_EQ(ruler.GetMin(), -5);
}

TEST_F(IndicatorsTest, EachKindDrawsItsDescription)
{
    struct Case {
        uint8_t kind;
        const char* format;
    } cases[] = {{12, "0;100;10;1;0"}, {13, "0;100;10;1;18"}, {14, "0;100;10;1;0"},   {18, "Go;;;4;1;0;2"},
                 {19, "Go;;;4;1;0;2"}, {20, "Go;;;4;1;0;2"},  {32, "0;100;1;10;10;0"}};
    for (const Case& c : cases) {
        // Asking for the common base class lets one loop cover every kind in the table.
        VFormObject_Control& control = Make<VFormObject_Control>(c.kind, c.format);
        ASSERT_TRUE(control.SetRealValue(40));
        VRecordingGraphicContext log;
        control.DoPaint(&log, false);
        // The kind is cast because an 8-bit value would print as a character.
        EXPECT_FALSE(log.GetLines().empty()) << int(c.kind);
    }
}
