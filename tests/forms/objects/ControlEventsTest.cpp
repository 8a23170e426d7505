// The events of the simple controls the user clicks or presses by their
// shortcut: a button runs its object event and then its standard action;
// in a query by example only the action runs, and splitters keep the
// object's own cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "forms/objects/VFormObject_Control.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/gui/VCursor.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

class EventsEntry : public saisierec {
public:
    VWindow GetWindow() const override { return VWindow(); }
    bool CallCycle(int32_t inEvent, VFormObject*, bool, int32_t* outResult) override
    {
        fLog.push_back("event " + std::to_string(inEvent));
        if (outResult != nullptr)
            *outResult = 0;
        return true;
    }
    bool InvokeAction(const VString& inAction) override
    {
        fLog.push_back("action " + inAction.ToStdString());
        return true;
    }
    std::vector<std::string> fLog;
};

class EventsForm : public VFormContext {
public:
    saisierec* GetZ() const override { return const_cast<EventsEntry*>(&fEntry); }
    EventsEntry fEntry;
};

class ControlEventsTest : public ::testing::Test {
protected:
    ~ControlEventsTest() override
    {
        fObjects.clear();
        for (obj** r : fRecords)
            DisposeObjHandle(r);
    }
    VFormObject_Control& Make(uint8_t inKind, Rect inBounds, const char* inAction, const char* inTitle = "B")
    {
        obj** r = newlien();
        (*r)->type = kObjType_Active;
        (*r)->bounds = inBounds;
        (*r)->name = VString("o");
        lienobj* record = ObjRecord<lienobj>(r);
        record->controlKind = inKind;
        record->action = VString(inAction);
        BinaryUnion format;
        VStringToDisplayFormat(VString(inTitle), format);
        std::memcpy(record->format, format.bytes, sizeof format.bytes);
        fRecords.push_back(r);
        fObjects.emplace_back(
            static_cast<VFormObject_Control*>(VFormObject_Control::Instantiate(&fForm, r, 1, nullptr)));
        fObjects.back()->PageOpened(1);
        return *fObjects.back();
    }

    VI_Manager fManager;
    EventsForm fForm;
    std::vector<obj**> fRecords;
    std::vector<std::unique_ptr<VFormObject_Control>> fObjects;
};

}   // namespace

// A click and a shortcut run the button's event, then its action; a query
// by example runs the action alone (its accept and cancel buttons work)
// and no object method.
TEST_F(ControlEventsTest, AButtonsEventRunsOutsideAQueryByExampleOnly)
{
    struct Case {
        const char* what;
        bool query;
        const char* action;
        std::vector<std::string> log;
    } cases[] = {
        {"no action", false, "", {"event 4"}},
        {"an action after the event", false, "accept", {"event 4", "action accept"}},
        {"a query: nothing for no action", true, "", {}},
        {"a query: the action alone", true, "accept", {"action accept"}},
        {"a query: a deletion", true, "deleteRecord", {"action deleteRecord"}},
    };
    const VPoint inside{10, 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fForm.fEntry.SetQueryByExample(c.query);
        VFormObject_Control& button = Make(2, Rect{0, 0, 20, 80}, c.action);
        fForm.fEntry.fLog.clear();
        ASSERT_TRUE(button.DoMouseDown(inside, false, false));
        button.DoMouseUp(inside);
        EXPECT_EQ(fForm.fEntry.fLog, c.log) << "click";
        fForm.fEntry.fLog.clear();
        EXPECT_TRUE(button.DoShortcut());
        EXPECT_EQ(fForm.fEntry.fLog, c.log) << "shortcut";
    }
    // A check box pressed in a query runs no event either.
    fForm.fEntry.SetQueryByExample(true);
    VFormObject_Control& box = Make(4, Rect{30, 0, 50, 80}, "");
    fForm.fEntry.fLog.clear();
    EXPECT_TRUE(box.DoShortcut());
    EXPECT_TRUE(fForm.fEntry.fLog.empty());
}

// Over a splitter the cursor shows its direction, except in a query by
// example, where the object's own cursor stays.
TEST_F(ControlEventsTest, SplittersShowTheirCursorOutsideAQueryByExample)
{
    VFormObject_Control& splitter = Make(29, Rect{0, 100, 200, 104}, "");
    VFormObject_Control& automatic = Make(2, Rect{0, 200, 200, 204}, "automaticSplitter");
    for (VFormObject_Control* object : {&splitter, &automatic}) {
        VCursorManager::Get().Reset();
        fForm.fEntry.SetQueryByExample(false);
        EXPECT_TRUE(object->DoAdjustCursor(VPoint{102, 50}));
        EXPECT_EQ(VCursorManager::Get().GetCurrent(), VCursorKind::kResizeLeftRight);
        VCursorManager::Get().Reset();
        const VCursorKind before = VCursorManager::Get().GetCurrent();
        fForm.fEntry.SetQueryByExample(true);
        EXPECT_FALSE(object->DoAdjustCursor(VPoint{102, 50}));
        EXPECT_EQ(VCursorManager::Get().GetCurrent(), before);
    }
    VCursorManager::Get().Reset();
}
