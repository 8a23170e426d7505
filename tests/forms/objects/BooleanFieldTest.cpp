// The Boolean field object: user types by format, keys in normal and
// query-by-example modes (space, the localized words, the format's
// labels), clicks through the tracker with their events, duplication
// refused into other kinds, the drawing of two choices or a check box.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "forms/objects/VFormObject_Control.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

namespace {

class Entry : public saisierec {
public:
    VWindow GetWindow() const override { return VWindow(); }
    bool CallCycle(int32_t inEvent, VFormObject* inObject, bool inFlag, int32_t* outResult) override
    {
        (void)inObject;
        (void)inFlag;
        fEvents.push_back(inEvent);
        if (outResult != nullptr)
            *outResult = 0;
        return true;
    }
    std::vector<int32_t> fEvents;
};

class Form : public VFormContext {
public:
    saisierec* GetZ() const override { return const_cast<Entry*>(&fEntry); }
    Entry fEntry;
};

// The words of true and false as the application's strings give them.
class Words : public VLocalizedStringSource {
public:
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        if (inList != 145 || (inIndex != 1 && inIndex != 2))
            return false;
        outText = VString(inIndex == 1 ? "True" : "False");
        return true;
    }
    bool LocalizeStringWithKey(const VString&, VString&) const override { return false; }
};

class BooleanFieldTest : public ::testing::Test {
protected:
    void SetUp() override { SetLocalizedStringSource(&fWords); }
    ~BooleanFieldTest() override
    {
        SetLocalizedStringSource(nullptr);
        fObjects.clear();
        for (obj** r : fRecords)
            DisposeObjHandle(r);
    }
    // A Boolean object over a value of the kind (a query's criterion holds
    // a long integer), with its display format.
    VFormObject_BooleanField& Make(uint8_t inValueKind, const char* inFormat = "")
    {
        obj** r = newlien();
        (*r)->type = kObjType_Active;
        (*r)->bounds = Rect{0, 0, 20, 120};
        (*r)->name = VString("b");
        lienobj* record = ObjRecord<lienobj>(r);
        record->valueKind = CV_Bool;
        BinaryUnion format;
        VStringToDisplayFormat(VString(inFormat), format);
        std::memcpy(record->format, format.bytes, sizeof format.bytes);
        fRecords.push_back(r);
        VDSCell& cell = fCells.emplace_back();
        cell.fKind = inValueKind;
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(new VDataSource_value(&cell, true, kDSOpt_Convert));
        fObjects.push_back(std::make_unique<VFormObject_BooleanField>(&fForm, r, 1, source.Get()));
        fObjects.back()->PageOpened(1);
        return *fObjects.back();
    }
    static int32_t Value(VFormObject_BooleanField& inObject)
    {
        int32_t value = -1;
        EXPECT_TRUE(inObject.GetLongValue(value));
        return value;
    }

    VI_Manager fManager;
    Words fWords;
    Form fForm;
    std::vector<obj**> fRecords;
    std::deque<VDSCell> fCells;   // the values the objects show
    std::vector<std::unique_ptr<VFormObject_BooleanField>> fObjects;
};

}   // namespace

TEST_F(BooleanFieldTest, UserTypeByFormat)
{
    EXPECT_EQ(Make(CV_Bool, "Yes;No").GetUserType(), 5);
    EXPECT_EQ(Make(CV_Bool, "Paid").GetUserType(), 25);
    EXPECT_EQ(Make(CV_Bool).GetUserType(), 25);
}

TEST_F(BooleanFieldTest, KeysInNormalMode)
{
    VFormObject_BooleanField& field = Make(CV_Bool, "Yes;No");
    EXPECT_FALSE(field.IsThreeState());
    struct Case {
        const char* key;
        bool handled;
        int32_t value;
    } cases[] = {
        {" ", true, 1},                    // space toggles
        {" ", true, 0},  {"t", true, 1},   // the localized word of true
        {"T", false, 1},                   // already true: not handled
        {"f", true, 0},  {"y", true, 1},   // the format's first label
        {"n", true, 0},                    // its second
        {"z", false, 0},                   // nothing matches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(field.DoKey(c.key[0] == ' ' ? 32 : 0, VString(c.key)), c.handled);
        EXPECT_EQ(Value(field), c.value);
    }
    // Each change reported a click.
    EXPECT_EQ(fForm.fEntry.fEvents, (std::vector<int32_t>{4, 4, 4, 4, 4, 4}));
}

TEST_F(BooleanFieldTest, ThreeStatesInAQueryByExample)
{
    fForm.fEntry.SetQueryByExample(true);
    VFormObject_BooleanField& criterion = Make(CV_Long, "Yes;No");
    ASSERT_TRUE(criterion.IsThreeState());
    EXPECT_EQ(Value(criterion), 0);   // no criterion
    EXPECT_TRUE(criterion.DoKey(32, VString(" ")));
    EXPECT_EQ(Value(criterion), 1);
    EXPECT_TRUE(criterion.DoKey(0, VString("F")));
    EXPECT_EQ(Value(criterion), 2);
    // A key that matches nothing is still taken in a query.
    EXPECT_TRUE(criterion.DoKey(0, VString("z")));
    EXPECT_EQ(Value(criterion), 2);
    EXPECT_TRUE(criterion.DoKey(32, VString(" ")));   // false gives true
    EXPECT_EQ(Value(criterion), 1);
    // Queries report no events.
    EXPECT_TRUE(fForm.fEntry.fEvents.empty());
    // Painting a three-state description.
    VRecordingGraphicContext log;
    criterion.DoPaint(&log, false);
    EXPECT_FALSE(log.GetLines().empty());
}

// In a query by example a click cycles the check box (one label) through
// no criterion, true and false, with no event; a release outside keeps it.
TEST_F(BooleanFieldTest, ClicksCycleTheThreeStatesOfAQueryByExample)
{
    fForm.fEntry.SetQueryByExample(true);
    VFormObject_BooleanField& criterion = Make(CV_Long, "Paid");
    ASSERT_TRUE(criterion.IsThreeState());
    const VPoint inside{10, 10};
    for (int32_t expected : {1, 2, 0, 1}) {
        ASSERT_TRUE(criterion.DoMouseDown(inside, false, false));
        criterion.DoMouseUp(inside);
        EXPECT_EQ(Value(criterion), expected);
    }
    ASSERT_TRUE(criterion.DoMouseDown(inside, false, false));
    criterion.DoMouseUp(VPoint{500, 500});
    EXPECT_EQ(Value(criterion), 1);
    EXPECT_TRUE(fForm.fEntry.fEvents.empty());
}

// With two labels a click chooses the label clicked: the first (true) label
// gives true, the second false (2 in a query by example); a click on the
// label already chosen changes nothing and reports nothing. An empty format
// shows the localized words the same way round.
TEST_F(BooleanFieldTest, AClickOnALabelChoosesIt)
{
    const VPoint onTrue{5, 10}, onFalse{115, 10};
    struct Case {
        const char* format;
        bool query;
        int32_t initial;
        bool onTrueLabel, doubleClick;
        int32_t value;
        std::vector<int32_t> events;
    } cases[] = {
        {"Yes;No", false, 0, true, false, 1, {4}},  {"Yes;No", false, 1, true, false, 1, {}},
        {"Yes;No", false, 1, false, false, 0, {4}}, {"Yes;No", false, 0, false, false, 0, {}},
        {"Yes;No", false, 0, true, true, 1, {13}},  {"Yes;No", false, 1, false, true, 0, {13}},
        {"", false, 0, true, false, 1, {4}},        {"", false, 1, false, false, 0, {4}},
        {"", false, 1, true, false, 1, {}},         {"Yes;No", true, 0, true, false, 1, {}},
        {"Yes;No", true, 0, false, false, 2, {}},   {"Yes;No", true, 1, false, false, 2, {}},
        {"Yes;No", true, 2, false, false, 2, {}},   {"Yes;No", true, 2, true, false, 1, {}},
        {"Yes;No", true, 1, true, false, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.query ? " query" : "") + " from " + std::to_string(c.initial) +
                     (c.onTrueLabel ? " on the true label" : " on the false label"));
        fForm.fEntry.SetQueryByExample(c.query);
        VFormObject_BooleanField& field = Make(c.query ? CV_Long : CV_Bool, c.format);
        ASSERT_EQ(field.IsThreeState(), c.query);
        ASSERT_TRUE(field.SetLongValue(c.initial));
        fForm.fEntry.fEvents.clear();
        const VPoint point = c.onTrueLabel ? onTrue : onFalse;
        ASSERT_TRUE(field.DoMouseDown(point, c.doubleClick, false));
        field.DoMouseUp(point);
        EXPECT_EQ(Value(field), c.value);
        EXPECT_EQ(fForm.fEntry.fEvents, c.events);
    }
}

// The choice drawn selected follows the value: the small mark inside a
// ring is drawn just before the label of its button, "Yes" when the field
// is true and "No" when it is false; the true label's button comes first.
TEST_F(BooleanFieldTest, TheSelectedChoiceFollowsTheValue)
{
    VFormObject_BooleanField& field = Make(CV_Bool, "Yes;No");
    for (int32_t value : {1, 0}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(field.SetLongValue(value));
        VRecordingGraphicContext log;
        field.DoPaint(&log, false);
        std::vector<std::string> labels, selected;
        bool marked = false;
        for (const std::string& line : log.GetLines()) {
            if (line.rfind("fill-oval ", 0) == 0) {
                double x = 0, y = 0, w = 0, h = 0;
                ASSERT_EQ(std::sscanf(line.c_str() + 10, "%lf,%lf,%lf,%lf", &x, &y, &w, &h), 4) << line;
                marked = marked || w < 10;   // the mark, smaller than the ring
            } else if (line.rfind("text-box ", 0) == 0) {
                // The text is the last quoted item (the font's name comes before it).
                const size_t close = line.rfind('"'), open = line.rfind('"', close - 1);
                ASSERT_NE(open, std::string::npos) << line;
                labels.push_back(line.substr(open + 1, close - open - 1));
                if (marked)
                    selected.push_back(labels.back());
                marked = false;
            }
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"Yes", "No"})) << log.GetLog();
        EXPECT_EQ(selected, (std::vector<std::string>{value == 1 ? "Yes" : "No"})) << log.GetLog();
    }
}

// A check box (one label) toggles on each click.
TEST_F(BooleanFieldTest, ClicksChangeTheValueWithTheirEvent)
{
    VFormObject_BooleanField& field = Make(CV_Bool, "Paid");
    const VPoint inside{10, 10};
    ASSERT_TRUE(field.DoMouseDown(inside, true, false));
    field.DoMouseUp(inside);
    EXPECT_EQ(Value(field), 1);
    ASSERT_EQ(fForm.fEntry.fEvents.size(), 1u);
    EXPECT_EQ(fForm.fEntry.fEvents[0], 13);   // a double click that changed the value
    ASSERT_TRUE(field.DoMouseDown(inside, false, false));
    field.DoMouseUp(inside);
    EXPECT_EQ(Value(field), 0);
    EXPECT_EQ(fForm.fEntry.fEvents.back(), 4);
    // A release outside changes nothing.
    ASSERT_TRUE(field.DoMouseDown(inside, false, false));
    field.DoMouseUp(VPoint{500, 500});
    EXPECT_EQ(Value(field), 0);
    EXPECT_EQ(fForm.fEntry.fEvents.size(), 2u);
}

TEST_F(BooleanFieldTest, DuplicationKeepsBooleanAndIntegerKindsOnly)
{
    VFormObject_BooleanField& field = Make(CV_Bool);
    for (uint8_t kind : {CV_Text, CV_Real, CV_Date}) {
        VDuplicateFromObjectParam params;
        params.fName = VString("copy");
        VDSCell& cell = fCells.emplace_back();
        cell.fKind = kind;
        params.fDataSource = AdoptRef<VDataSource>(new VDataSource_value(&cell, true, kDSOpt_Convert));
        EXPECT_EQ(field.Duplicate(params), nullptr) << int(kind);
    }
}

// A click reaches a focusable Boolean object; Tab reaches it only while its
// record is reachable by Tab; a hidden one takes the focus in no mode.
TEST_F(BooleanFieldTest, FocusByClickAndByTabFollowTheRecordsFocusBytes)
{
    VFormObject_BooleanField& field = Make(CV_Bool);
    lienobj* record = field.GetActiveRecord();
    struct Case {
        uint8_t focusable, reachableByTab;
        bool byClick, byTab;
    };
    for (const Case& c : {Case{1, 1, true, true}, Case{1, 0, true, false}, Case{0, 1, false, false}}) {
        record->focusable = c.focusable;
        record->clickFocus = c.reachableByTab;
        EXPECT_EQ(field.IsFocusable(VFormObject_runtime::kFocusMode_Click), c.byClick) << int(c.reachableByTab);
        EXPECT_EQ(field.IsFocusable(VFormObject_runtime::kFocusMode_Keyboard), c.byTab) << int(c.reachableByTab);
    }
    record->focusable = record->clickFocus = 1;
    field.SetHidden(true);
    EXPECT_FALSE(field.IsFocusable(VFormObject_runtime::kFocusMode_Click));
    EXPECT_FALSE(field.IsFocusable(VFormObject_runtime::kFocusMode_Keyboard));
}
