// List views of a running form: built from the list view plug-in area,
// the outline made at page opening under the title band, the delegate
// told of the page, the clicks, keys, wheel, actions and drops routed to
// the outline or to the delegate, the titles drawn over their columns,
// and the column separator kept in the memorized geometry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_listView.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/framed/VFormGeometry.h"
#include "forms/runtime/VDataEntry.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VWindowServer.h"
#include "tests/opening/windows/WindowsFixture.h"

using namespace ovak;

namespace {

// The list view at (10, 10), 200 × 120 on page 1; page 2 is empty.
const char* kListViewForm = R"({"width":300,"height":200,"pages":[{"objects":{}},{"objects":{
 "list":{"type":"plugin","pluginAreaKind":"com.eightz.listview","left":10,"top":10,"width":200,"height":120}
}},{"objects":{}}]})";

// A delegate that logs its calls and fills the outline with rows.
class RecordingDelegate : public IListViewDelegate {
public:
    void DoPageOpened(VFormObject_listView* inView) override
    {
        fCalls.push_back("opened");
        int32_t after = -1;
        for (int i = 0; i < fRows; ++i) {
            VString label(("Row " + std::to_string(i)).c_str()), value(("v" + std::to_string(i)).c_str());
            TVItemInfo info;
            info.label = &label;
            info.value = &value;
            after = TVInsertItem(inView->GetTreeView(), -1, after, &info);
        }
    }
    void DoPageClosed(VFormObject_listView*) override { fCalls.push_back("closed"); }
    void DoDeleteSelection(VFormObject_listView*) override { fCalls.push_back("delete"); }
    bool DoMouseDown(VFormObject_listView*, double, double) override
    {
        fCalls.push_back("down");
        return fTakeMouse;
    }
    void DoDoubleClic(VFormObject_listView*, double, double) override { fCalls.push_back("double"); }
    bool DoSynchronize(VFormObject_listView*) override { return fRedraw; }
    bool DoTVCallBack(VFormObject_listView*, TVMessage inMessage, TVMessageData*) override
    {
        fCalls.push_back("tv" + std::to_string(int(inMessage)));
        return false;
    }
    void DoContextualMenu(VFormObject_listView*, const VMouseEvent&, const VWindow&) override
    {
        fCalls.push_back("menu");
    }
    bool DoActionEx(VFormObject_listView*, const VString& inAction) override
    {
        fCalls.push_back("action " + inAction.ToStdString());
        return true;
    }
    bool DoCanAcceptDrag(VFormObject_listView*, const VScrap&) override { return fAcceptDrag; }
    void DoReceiveDrag(VFormObject_listView*, const VScrap&) override { fCalls.push_back("drop"); }

    bool Called(const std::string& inCall) const
    {
        return std::find(fCalls.begin(), fCalls.end(), inCall) != fCalls.end();
    }

    std::vector<std::string> fCalls;
    int fRows = 3;
    bool fTakeMouse = false;
    bool fRedraw = false;
    bool fAcceptDrag = false;
};

class ListViews : public ovak_test::WindowsTest {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        WindowsTest::SetUp();
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kListViewForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
    }
    void TearDown() override
    {
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        fStacked.Pop();
        if (fProcess != 0)
            ovak_test::StopCommandListeners();
        WindowsTest::TearDown();
    }
    // A window of the main task's process for the data entry.
    void MakeWindow() { fWindow = WindowsTest::Open(kWindowLevel_Document, true, fProcess); }

    // The form in a data entry of a 300 × 200 window; the delegate and the
    // options are given before page 1 opens again.
    VFormObject_listView& OpenList(uint32_t inOptions, const char* inFirst = nullptr, const char* inSecond = nullptr)
    {
        MakeWindow();
        fEntry = std::make_unique<saisierec_runtime>(nullptr, nullptr, &fHarness.Context(), fWindow);
        EXPECT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        auto* view = dynamic_cast<VFormObject_listView*>(fEntry->FindObjectByName(VString("list")));
        EXPECT_NE(view, nullptr);
        EXPECT_TRUE(fEntry->GotoPage(2));
        view->SetDelegate(&fDelegate);
        view->SetOptions(inOptions);
        if (inFirst != nullptr)
            view->SetHeaders(VString(inFirst), VString(inSecond));
        EXPECT_TRUE(fEntry->GotoPage(1));
        return *view;
    }
    // Takes the new event.
    void Send(VEvent* inEvent)
    {
        const VRefPtr<VEvent> owned = AdoptRef(inEvent);
        V8ZApplicationEvent event(owned.Get());
        (void)fEntry->HandleEvent(&event);
    }
    void Press(const VPoint& inLocal, bool inContextual = false, uint32_t inModifiers = 0)
    {
        Send(new VMouseEvent(kEventSub_MouseDown, fWindow, fTicks += 5, fWindow.LocalToGlobal(inLocal), inModifiers,
                             inContextual));
        Send(new VMouseEvent(kEventSub_MouseUp, fWindow, fTicks += 5, fWindow.LocalToGlobal(inLocal), inModifiers));
    }
    void Key(uint16_t inCode) { Send(new VKeyEvent(kEventSub_KeyDown, fWindow, fTicks += 5, VString(), inCode, 0)); }
    // The middle of row r of the outline (rows of 16 under the list's top).
    static VPoint RowPoint(const VFormObject_listView& inView, int inRow)
    {
        const VRect list = inView.GetListRect();
        return VPoint{list.x + 40, list.y + 16 * inRow + 8};
    }
    // Whether the title band was invalidated since the last check (the
    // window is redrawn after each check).
    bool BandIsDirty()
    {
        const bool dirty = VWindowServer::Get().GetDirtyRegion(fWindow).Contains(VPoint{15, 15});
        VWindowServer::Get().Flush(fWindow);
        return dirty;
    }
    static std::string Selected(VFormObject_listView& inView)
    {
        std::string labels;
        ATreeView_Mac* tree = inView.GetTreeView();
        for (int32_t i = TVGetNextItem(tree, -1, 0); i != -1; i = TVGetNextItem(tree, i, 0))
            labels += tree->GetItems()[size_t(i)].fLabel->ToStdString() + ";";
        return labels;
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    ovak_test::StackedWindow fStacked;
    int32_t fProcess = 0;   // the window's process (0: the main task)
    std::unique_ptr<saisierec_runtime> fEntry;
    RecordingDelegate fDelegate;
    uint32_t fTicks = 1000;
};

}   // namespace

TEST_F(ListViews, ThePageMakesTheOutlineUnderTheTitleBand)
{
    VFormObject_listView& view = OpenList(kTVStyle_Selectable | kTVStyle_TwoColumns);
    EXPECT_EQ(view.GetUserType(), VFormObject_Control::GetUserTypeOfKind(36));
    // Page 2 closed the first outline and told nobody; page 1 told the delegate.
    EXPECT_EQ(fDelegate.fCalls, (std::vector<std::string>{"opened"}));
    ASSERT_NE(view.GetTreeView(), nullptr);
    EXPECT_EQ(view.GetTreeView()->GetFlags(), uint32_t(kTVStyle_Selectable | kTVStyle_TwoColumns));
    // Never given titles, the band stays: the standard font's 12 plus 8.
    EXPECT_TRUE(view.GetHeadersShown());
    EXPECT_EQ(view.GetHeaderHeight(), 20);
    EXPECT_EQ(view.GetTreeView()->GetViewRect(), (VRect{10, 31, 200, 99}));
    EXPECT_EQ(view.GetInvalRect(), (VRect{8, 8, 204, 124}));
    // Two empty titles remove the band from the next rectangle change on.
    view.SetHeaders(VString(), VString());
    EXPECT_EQ(view.GetTreeView()->GetViewRect().y, 31);
    view.SetBounds(VRect{10, 10, 200, 150});
    EXPECT_EQ(view.GetTreeView()->GetViewRect(), (VRect{10, 10, 200, 150}));
    // A larger font: a higher band and the outline's new font.
    view.SetHeaders(VString("Name"), VString());
    view.SetFontSize(20);
    EXPECT_EQ(view.GetHeaderHeight(), 28);
    EXPECT_EQ(view.GetTreeView()->GetViewRect().y, 39);
    // Closing the page tells the delegate and drops the outline.
    EXPECT_TRUE(fEntry->GotoPage(2));
    EXPECT_EQ(view.GetTreeView(), nullptr);
    EXPECT_TRUE(fDelegate.Called("closed"));
}

TEST_F(ListViews, ClicksSelectRowsAndReachTheDelegateByWhereTheyFall)
{
    VFormObject_listView& view = OpenList(kTVStyle_Selectable | kTVStyle_TwoColumns);
    // A click on a row: the delegate first (declining), then the outline;
    // the list takes the focus.
    Press(RowPoint(view, 1));
    EXPECT_EQ(Selected(view), "Row 1;");
    EXPECT_EQ(fEntry->GetFocus(), &view);
    EXPECT_TRUE(view.GetTreeView()->IsFocused());
    EXPECT_TRUE(fDelegate.Called("down"));
    EXPECT_EQ(fEntry->GetCapture(), nullptr);   // released with the button
    // A second click at once on the same row is a double click.
    Press(RowPoint(view, 1));
    EXPECT_TRUE(fDelegate.Called("double"));
    // A click in the title band changes nothing.
    fTicks += 100;
    Press(VPoint{50, 15});
    EXPECT_EQ(Selected(view), "Row 1;");
    // A contextual click goes to the delegate's menu, not to the outline.
    fTicks += 100;
    Press(RowPoint(view, 2), true);
    EXPECT_TRUE(fDelegate.Called("menu"));
    EXPECT_EQ(Selected(view), "Row 1;");
    // A delegate that takes the press leaves the outline alone.
    fDelegate.fTakeMouse = true;
    fTicks += 100;
    Press(RowPoint(view, 0));
    EXPECT_EQ(Selected(view), "Row 1;");
}

// A form takes input only from a window of its process's window stack,
// unless it is a modeless dialog (whose window left the stack): a click in
// a window of a language process that is not on its stack is dropped.
TEST_F(ListViews, AWindowOffTheProcessStackTakesInputOnlyForAModelessForm)
{
    fProcess = ovak_test::StartCommandListener("lists");
    VFormObject_listView& view = OpenList(kTVStyle_Selectable | kTVStyle_TwoColumns);
    EXPECT_FALSE(fEntry->AcceptUserInteraction(false, true));
    Press(RowPoint(view, 1));
    EXPECT_EQ(Selected(view), "");
    EXPECT_FALSE(fDelegate.Called("down"));
    fEntry->SetModeless(true);
    fTicks += 100;
    Press(RowPoint(view, 1));
    EXPECT_EQ(Selected(view), "Row 1;");
    EXPECT_TRUE(fEntry->IsAcceptingInteraction());
    // Back on the stack, a form that is not modeless takes input again.
    fEntry->SetModeless(false);
    fStacked.Push(fWindow);
    fTicks += 100;
    Press(RowPoint(view, 2));
    EXPECT_EQ(Selected(view), "Row 2;");
}

TEST_F(ListViews, KeysGoToTheOutlineThenDeleteToTheDelegate)
{
    VFormObject_listView& view = OpenList(kTVStyle_Selectable);
    Press(RowPoint(view, 0));
    // The down arrow moves the selection: the outline took it.
    Key(125);
    EXPECT_EQ(Selected(view), "Row 1;");
    EXPECT_FALSE(fDelegate.Called("delete"));
    // Delete and Backspace, declined by an outline without delete keys.
    Key(117);
    Key(51);
    EXPECT_EQ(std::count(fDelegate.fCalls.begin(), fDelegate.fCalls.end(), "delete"), 2);
    // Tab stays with the data entry.
    std::vector<uint16_t> keys;
    view.GetEntryFilteredKeys(keys);
    EXPECT_EQ(keys, (std::vector<uint16_t>{9}));
}

TEST_F(ListViews, TheWheelScrollsTheOutline)
{
    fDelegate.fRows = 40;
    VFormObject_listView& view = OpenList(kTVStyle_Selectable);
    EXPECT_EQ(view.GetTreeView()->GetScrollOffset(), 0);
    Send(new VWheelEvent(fWindow, fTicks += 5, fWindow.LocalToGlobal(RowPoint(view, 2)), 0, -3));
    EXPECT_GT(view.GetTreeView()->GetScrollOffset(), 0);
}

TEST_F(ListViews, ActionStatesFollowTheSelectionAndTheOptions)
{
    struct Case {
        uint32_t fOptions;
        bool fSelect;
        bool fCopy, fCut, fClear, fPaste;
    };
    const Case cases[] = {
        {0, false, false, false, false, false},
        {0, true, true, false, false, false},
        {kListViewOption_CutAndClear | kListViewOption_Paste, false, false, false, false, true},
        {kListViewOption_CutAndClear | kListViewOption_Paste, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fOptions) + (c.fSelect ? " selected" : ""));
        VFormObject_listView& view = OpenList(c.fOptions | kTVStyle_Selectable);
        Press(c.fSelect ? RowPoint(view, 0) : VPoint{view.GetListRect().x + 40, view.GetListRect().GetBottom() - 4});
        ASSERT_EQ(fEntry->GetFocus(), &view);
        V8ZActionUIStateCollection states;
        const char* names[] = {"copy", "cut", "clear", "paste", "selectAll", "undo", "redo"};
        for (const char* name : names)
            (void)states.Insert(VString(name));
        view.IAH_GetActionsStatus(states);
        auto enabled = [&states](const char* inName) { return states.GetActionState(VString(inName)).IsEnabled(); };
        EXPECT_EQ(enabled("copy"), c.fCopy);
        EXPECT_EQ(enabled("cut"), c.fCut);
        EXPECT_EQ(enabled("clear"), c.fClear);
        EXPECT_EQ(enabled("paste"), c.fPaste);
        EXPECT_FALSE(enabled("selectAll"));
        EXPECT_FALSE(enabled("undo"));
        EXPECT_FALSE(enabled("redo"));
        fEntry->Close();
        fEntry.reset();
        server.Close(fWindow);
        fWindow = VWindow();
    }
}

TEST_F(ListViews, ClipboardActionsGoToTheDelegateByName)
{
    VFormObject_listView& view = OpenList(kTVStyle_Selectable);
    Press(RowPoint(view, 0));
    for (const char* action : {"cut", "copy", "paste", "clear", "selectAll"})
        EXPECT_TRUE(fEntry->IAH_InvokeAction(VString(action))) << action;
    for (const char* action : {"cut", "copy", "paste", "clear", "selectAll"})
        EXPECT_TRUE(fDelegate.Called(std::string("action ") + action)) << action;
    EXPECT_FALSE(view.IAH_InvokeAction(VString("nextPage")));
}

TEST_F(ListViews, TitlesAreDrawnOverTheirColumnsOnlyWithTwoColumns)
{
    for (const uint32_t options : {uint32_t(kTVStyle_TwoColumns), uint32_t(0)}) {
        SCOPED_TRACE(options);
        VFormObject_listView& view = OpenList(options, "Name", "Value");
        VRecordingGraphicContext log;
        view.DoPaint(log, false);
        const std::string drawn = log.GetLog();
        const bool twoColumns = options != 0;
        EXPECT_EQ(drawn.find("\"Name\"") != std::string::npos, twoColumns) << drawn;
        EXPECT_EQ(drawn.find("\"Value\"") != std::string::npos, twoColumns) << drawn;
        EXPECT_NE(drawn.find("\"Row 2\""), std::string::npos) << drawn;
        fEntry->Close();
        fEntry.reset();
        server.Close(fWindow);
        fWindow = VWindow();
    }
}

TEST_F(ListViews, TheListDrawsToPNG)
{
    VFormObject_listView& view = OpenList(kTVStyle_Selectable | kTVStyle_TwoColumns, "Name", "Value");
    Press(RowPoint(view, 1));
    VImageGraphicContext image(300, 200);
    image.SetFillColor(VColor(255, 255, 255));
    image.FillRect(VRect{0, 0, 300, 200});
    fEntry->DrawRegion(image, VRegion(VRect{0, 0, 300, 200}));
    const std::string path = (std::filesystem::temp_directory_path() / "ovak-list-view.png").string();
    ASSERT_TRUE(image.SaveAsPNG(path));
    // The selected row of the focused list is highlighted; the title band
    // above the list shows the form's background.
    const VPoint selected = RowPoint(view, 1);
    const VColor row = image.GetPixel(int(selected.x + 100), int(selected.y));
    const VColor band = image.GetPixel(int(selected.x + 100), 12);
    const VColor outside = image.GetPixel(250, 12);
    EXPECT_NE(row, band);
    EXPECT_EQ(band, outside);
    std::filesystem::remove(path);
}

TEST_F(ListViews, TheSeparatorIsMemorizedAndRedrawsTheWholeObject)
{
    // A memorized ratio applied before the page opens is the outline's.
    const std::string path = (std::filesystem::temp_directory_path() / "ovak-list-geometry.json").string();
    std::ofstream(path, std::ios::trunc) << R"({"geometryStamp": 3, "objects": {"list": {"separator_ratio": 0.25}}})";
    VFile file(VFilePath(VString(path.c_str())));
    VRefPtr<VFormGeometry> geometry = AdoptRef(VFormGeometry::CreateFromFile(&file, 3));
    std::filesystem::remove(path);
    ASSERT_TRUE(geometry);
    MakeWindow();
    fEntry = std::make_unique<saisierec_runtime>(nullptr, nullptr, &fHarness.Context(), fWindow);
    fEntry->SetInitialGeometry(geometry.Get());
    ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
    fEntry->Open();
    auto* view = dynamic_cast<VFormObject_listView*>(fEntry->FindObjectByName(VString("list")));
    ASSERT_NE(view, nullptr);
    view->SetDelegate(&fDelegate);
    ASSERT_NE(view->GetTreeView(), nullptr);
    EXPECT_DOUBLE_EQ(view->GetTreeView()->GetSeparatorRatio(), 0.25);
    // The moved separator (message 7) redraws the object and is not the
    // delegate's; the collected geometry keeps the new ratio.
    (void)BandIsDirty();   // the opening's redraw
    ASSERT_FALSE(BandIsDirty());
    view->GetTreeView()->SetSeparatorRatio(0.5);
    EXPECT_TRUE(BandIsDirty());
    EXPECT_FALSE(fDelegate.Called("tv7"));
    VRefPtr<VJSONObject> objects = AdoptRef(new VJSONObject);
    VRefPtr<VJSONObject> subforms = AdoptRef(new VJSONObject);
    ASSERT_TRUE(view->CollectGeometry(*objects, *subforms));
    VJSONValue entry, ratio;
    ASSERT_TRUE(objects->GetProperty(VString("list"), entry));
    ASSERT_TRUE(entry.GetObject()->GetProperty(VString("separator_ratio"), ratio));
    EXPECT_DOUBLE_EQ(ratio.GetNumber(), 0.5);
    // Other messages of the outline go to the delegate.
    TVMessageData data;
    EXPECT_FALSE(VFormObject_listView::TVCallBack(view->GetTreeView(), kTVMsg_Deleted, &data));
    EXPECT_TRUE(fDelegate.Called("tv6"));
}

TEST_F(ListViews, TheDelegateDecidesRedrawsAndDrops)
{
    VFormObject_listView& view = OpenList(kTVStyle_Selectable);
    fEntry->Synchronize();
    (void)BandIsDirty();   // the opening's redraw
    fEntry->Synchronize();
    EXPECT_FALSE(BandIsDirty());
    fDelegate.fRedraw = true;
    fEntry->Synchronize();
    EXPECT_TRUE(BandIsDirty());
    // A drag the delegate refuses passes by; one it accepts drops on it.
    VRefPtr<VScrap> scrap = AdoptRef(new VScrap());
    (void)scrap->PutData(VString("public.utf8-plain-text"), "row", 3);
    const VPoint inside = RowPoint(view, 0);
    fEntry->DragOver(inside, *scrap);
    EXPECT_FALSE(fEntry->DragDrop(inside, *scrap));
    EXPECT_FALSE(fDelegate.Called("drop"));
    fDelegate.fAcceptDrag = true;
    fEntry->DragOver(inside, *scrap);
    EXPECT_TRUE(view.GetDragAccepted());
    EXPECT_TRUE(fEntry->DragDrop(inside, *scrap));
    EXPECT_TRUE(fDelegate.Called("drop"));
}
