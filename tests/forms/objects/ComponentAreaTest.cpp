// Component areas: the record's kind picks a component and one of its area
// kinds; the component's viewer gets the area's page, focus, mouse, keys
// and editing actions, and gives the states of those actions. A kind with
// no component leaves the area inert. The stand-in web viewer serves as the
// "webv" component; a component made here records what its viewers are
// asked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/framed/detail/VFormObject_CPlugin.h"
#include "forms/records/VFormRecords.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VUUID.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VToolTip.h"
#include "values/context/VFormContext.h"
#include "platform/webview/VWebAreaView.h"

using namespace ovak;

namespace {

class AreaEntry : public saisierec {
public:
    VWindow GetWindow() const override { return VWindow(); }
    VFormObject* GetFocusedObject() const override { return fFocus; }
    void SetFocusedObject(VFormObject* inObject) override { fFocus = inObject; }
    bool CallCycle(int32_t inEvent, VFormObject*, bool, int32_t* outResult) override
    {
        fEvents.push_back(inEvent);
        if (outResult != nullptr)
            *outResult = 0;
        return true;
    }
    std::vector<int32_t> fEvents;
    VFormObject* fFocus = nullptr;
};

class AreaForm : public VFormContext {
public:
    saisierec* GetZ() const override { return const_cast<AreaEntry*>(&fEntry); }
    AreaEntry fEntry;
};

// A viewer that answers as it is told and logs what it is asked.
class LogViewer : public VHeadlessWebView {
public:
    explicit LogViewer(std::vector<std::string>& ioLog) : fLog(ioLog) {}
    bool ProcessCommand(uint32_t inCommand, int32_t inParam1, int32_t inParam2) override
    {
        fLog.push_back("command:" + std::to_string(inCommand) + ":" + std::to_string(inParam1) + ":" +
                       std::to_string(inParam2));
        return inCommand == 7;
    }
    void PageOpened() override
    {
        fLog.push_back("opened");
        VHeadlessWebView::PageOpened();
    }
    void PageClosed() override
    {
        fLog.push_back("closed");
        VHeadlessWebView::PageClosed();
    }
    std::vector<std::string>& fLog;
};

// Five area kinds, "k0" to "k4"; the viewers it makes log their kind name.
class LogComponent : public IAreaComponent {
public:
    void Begin() override { fLog.push_back("begin"); }
    void End() override { fLog.push_back("end"); }
    int32_t CountAreaKinds() const override { return 5; }
    std::string GetAreaKindName(int32_t inIndex) const override { return "k" + std::to_string(inIndex); }
    CWebViewerBase* CreateViewer(const std::string& inKindName, const VUUID& inID,
                                 const std::string& inDatabaseID) override
    {
        (void)inDatabaseID;
        fLog.push_back("viewer:" + inKindName);
        fIDs.push_back(inID);
        return new LogViewer(fLog);
    }
    std::vector<std::string> fLog;
    std::vector<VUUID> fIDs;
};

class ComponentAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fComponent = std::make_shared<LogComponent>();
        RegisterAreaComponent("tlog", fComponent);
    }
    void TearDown() override
    {
        fObjects.clear();
        for (obj** r : fRecords)
            DisposeObjHandle(r);
        RegisterAreaComponent("tlog", nullptr);
    }
    VFormObject_CPlugin* Make(const char* inKind)
    {
        obj** r = newpcplugin();
        (*r)->type = kObjType_PluginArea24;
        (*r)->bounds = Rect{10, 20, 110, 220};
        (*r)->name = VString("component");
        reinterpret_cast<pcplugin*>(*r)->areaKind = VString(inKind);
        reinterpret_cast<pcplugin*>(*r)->dataSource = VString("vComponent");
        fRecords.push_back(r);
        fObjects.emplace_back(InstantiatePassiveObject(&fForm, r, 1, nullptr));
        auto* area = dynamic_cast<VFormObject_CPlugin*>(fObjects.back().get());
        if (area != nullptr)
            area->FormLoaded(false);
        return area;
    }
    static bool Enabled(VFormObject_CPlugin& inArea, const char* inAction)
    {
        V8ZActionUIStateCollection states;
        (void)states.Insert(VString(inAction));
        inArea.IAH_GetActionsStatus(states);
        return states.GetActionState(VString(inAction)).IsEnabled();
    }

    AreaForm fForm;
    std::shared_ptr<LogComponent> fComponent;
    std::vector<obj**> fRecords;
    std::vector<std::unique_ptr<VFormObject_runtime>> fObjects;
};

}   // namespace

// The kind's number picks the component's area kind; one out of the
// component's range, 0 among them, gives the viewer no kind name. Each
// viewer gets an identifier of its own.
TEST_F(ComponentAreaTest, TheKindPicksTheComponentAndOneOfItsAreaKinds)
{
    struct Case {
        const char* fKind;
        const char* fViewer;
    };
    const Case cases[] = {{"!tlog:3", "viewer:k3"},
                          {"!tlog", "viewer:k1"},
                          {"!tlog:0", "viewer:"},
                          {"!tlog:5", "viewer:"},
                          {"!tlog:9", "viewer:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fKind);
        fComponent->fLog.clear();
        VFormObject_CPlugin* area = Make(c.fKind);
        ASSERT_NE(area, nullptr);
        ASSERT_NE(area->GetViewer(), nullptr);
        EXPECT_EQ(area->GetUserType(), 38);
        EXPECT_EQ(fComponent->fLog, (std::vector<std::string>{"begin", c.fViewer}));
    }
    ASSERT_EQ(fComponent->fIDs.size(), 5u);
    EXPECT_NE(fComponent->fIDs[0], fComponent->fIDs[1]);
    // Let go with its area: the viewer first, then the component's end.
    fComponent->fLog.clear();
    fObjects.pop_back();
    EXPECT_EQ(fComponent->fLog, (std::vector<std::string>{"end"}));
}

// The frame is in place while the page is open; commands reach the viewer,
// which says which it handled; the viewer's tips show over the area; the
// developer's tip names the variable.
TEST_F(ComponentAreaTest, ThePageCommandsAndTheDebugTipReachTheViewer)
{
    VFormObject_CPlugin* area = Make("!tlog:2");
    ASSERT_NE(area, nullptr);
    area->PageOpened(1);
    auto* viewer = dynamic_cast<LogViewer*>(area->GetViewer());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->IsAttached());
    EXPECT_EQ(viewer->GetFrameRect(), (VRect{20, 10, 200, 100}));
    EXPECT_TRUE(area->DoProcess8ZCommand(7, 1, 2));
    EXPECT_FALSE(area->DoProcess8ZCommand(8, 0, 0));
    area->PageClosed(1);
    EXPECT_FALSE(viewer->IsAttached());
    std::vector<std::string> expected{"begin", "viewer:k2", "opened", "command:7:1:2", "command:8:0:0", "closed"};
    EXPECT_EQ(fComponent->fLog, expected);
    // The viewer's tip over a part of its frame shows for the area there.
    area->PageOpened(1);
    viewer->SetFrameTip("inside", VRect{10, 10, 20, 20});
    VToolTipManager::Get().Reset();
    EXPECT_FALSE(area->ShowTip(VPoint{22, 12}, VPoint{122, 112})) << "outside the tip's rectangle";
    EXPECT_TRUE(area->ShowTip(VPoint{35, 25}, VPoint{135, 125}));
    EXPECT_EQ(VToolTipManager::Get().GetCustomData(), area);
    VToolTipManager::Get().Reset();
    VString tip;
    area->GetDebugTipText(tip);
    EXPECT_NE(tip.ToStdString().find("variable: vComponent\n"), std::string::npos) << tip.ToStdString();
}

// A kind whose component is missing makes an area that stays inert: no
// viewer, editing actions and commands refused, keys left to the form.
TEST_F(ComponentAreaTest, AnAreaOfAMissingComponentStaysInert)
{
    VFormObject_CPlugin* area = Make("!none");
    ASSERT_NE(area, nullptr);
    area->PageOpened(1);
    EXPECT_EQ(area->GetViewer(), nullptr);
    EXPECT_FALSE(area->DoCopy());
    EXPECT_FALSE(area->DoProcess8ZCommand(7, 0, 0));
    EXPECT_FALSE(area->DoFrameKey(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString("a"), 0, kModifier_TextInput)));
    EXPECT_FALSE(Enabled(*area, "paste"));
    // The web area and the graph keep their own objects.
    EXPECT_EQ(Make("!mogr")->GetUserType(), 38);
    EXPECT_EQ(dynamic_cast<VFormObject_CPlugin*>(fObjects.back().get())->GetViewer(), nullptr);
}

// The stand-in web viewer as the "webv" component: its frame takes the
// focus with the area and the keys typed while it has it; the editing
// actions act on its text and their states are the viewer's seven answers;
// the press holds the mouse until the release.
TEST_F(ComponentAreaTest, TheWebViewerComponentTakesFocusKeysAndEditingActions)
{
    VFormObject_CPlugin* area = Make("!webv");
    ASSERT_NE(area, nullptr);
    area->PageOpened(1);
    auto* viewer = dynamic_cast<VHeadlessWebView*>(area->GetViewer());
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(area->DoFrameKey(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString("x"), 0, kModifier_TextInput)))
        << "not focused: the form keeps the key";
    ASSERT_TRUE(area->TakeFocus());
    EXPECT_TRUE(viewer->FrameHasFocus());
    for (const char* typed : {"a", "b"})
        EXPECT_TRUE(
            area->DoFrameKey(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(typed), 0, kModifier_TextInput)));
    EXPECT_FALSE(area->DoFrameKey(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString("\r"), 36, 0)))
        << "Return is the form's";
    EXPECT_EQ(viewer->GetTypedText(), "ab");

    EXPECT_FALSE(Enabled(*area, "copy"));
    EXPECT_TRUE(Enabled(*area, "selectAll"));
    EXPECT_TRUE(Enabled(*area, "undo"));
    EXPECT_TRUE(area->IAH_InvokeAction(VString("selectAll")));
    EXPECT_TRUE(Enabled(*area, "copy"));
    EXPECT_TRUE(Enabled(*area, "cut"));
    EXPECT_TRUE(area->IAH_InvokeAction(VString("cut")));
    VString pasteboard;
    EXPECT_TRUE(VScrap::GetPublicScrap().GetText(pasteboard));
    EXPECT_EQ(pasteboard.ToStdString(), "ab");
    EXPECT_EQ(viewer->GetTypedText(), "");
    EXPECT_TRUE(Enabled(*area, "paste"));
    EXPECT_TRUE(area->IAH_InvokeAction(VString("paste")));
    EXPECT_TRUE(area->IAH_InvokeAction(VString("paste")));
    EXPECT_EQ(viewer->GetTypedText(), "abab");
    EXPECT_TRUE(area->IAH_InvokeAction(VString("undo")));
    EXPECT_EQ(viewer->GetTypedText(), "ab");
    EXPECT_TRUE(Enabled(*area, "redo"));
    EXPECT_FALSE(area->IAH_InvokeAction(VString("duplicate")));

    area->DoMouseDown(VPoint{30, 40});
    EXPECT_EQ(fForm.fEntry.GetCapture(), area);
    area->DoMouseUp(VPoint{30, 40});
    EXPECT_EQ(fForm.fEntry.GetCapture(), nullptr);
    EXPECT_EQ(viewer->GetFrameClicks().size(), 2u);
    ASSERT_TRUE(area->LoseFocus(true));
    EXPECT_FALSE(viewer->FrameHasFocus());
    EXPECT_FALSE(Enabled(*area, "copy")) << "only the focused area answers";
}
