// List forms over a real engine base: the rows of a Clients selection in a
// list form shown on a headless window, drawn into the recording context
// (row values, highlighted rows, the records loaded per pass), the bands
// and the rows under points, highlighting in its three modes with the
// events it sends, the arrows, type-ahead on the indexed field, and the
// deletion of highlighted records with its confirmation.
#include <gtest/gtest.h>

#include "tests/forms/support/JSONFormDescriptor.h"
#include "platform/text/VStyledText.h"

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <string>
#include <thread>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VCurrentForm.h"
#include "designlists/VDesignLists.h"
#include "opening/menus/VMenuBarControllers.h"
#include "database/VDBNamedSets.h"
#include "database/VDBVirtualNames.h"
#include "database/VDBTableContext_db8z.h"
#include "database/V8ZDatabase.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormPluginArea.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VListDataEntry.h"
#include "forms/runtime/detail/VListSubform.h"
#include "forms/runtime/detail/VFormObject_Subform.h"
#include "forms/records/rform.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/menus/V8ZActionUIState.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSubTable.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "values/datasources/VDataSources.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSystem.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/XMacEvent.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/forms/runtime/ChoiceListPresenter.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "tests/support/VGuiDriver.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "values/ProcessNumbers8Z.h"
#include "values/VLocalizedStrings.h"
#include "forms/runtime/VMessageWindow.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "values/calling/VDialogPresenter.h"

using namespace ovak;

namespace {

constexpr uint16_t kUp = 126, kDown = 125, kListBackspace = 51;

// Header 0..20, rows of 20 (20..40), break and footer to 60. The name and
// the code of the record show in each row; the form method logs its
// events in vEvents.
const char* kClientsListForm = R"({
  "method": "method.8Zm",
  "events": ["onClick", "onSelectionChange", "onDisplayDetail", "onHeader", "onDoubleClick"],
  "markerHeader": 20, "markerBody": 40, "markerBreak": 60, "markerFooter": 60,
  "width": 300, "height": 200,
  "pages": [null, {"objects": {
    "title": {"type": "text", "text": "Clients", "left": 5, "top": 2, "width": 100, "height": 16},
    "name": {"type": "input", "left": 5, "top": 22, "width": 150, "height": 16, "dataSource": "[Clients]Name"},
    "code": {"type": "input", "left": 160, "top": 22, "width": 60, "height": 16, "dataSource": "[Clients]Code"}
  }}]
})";

// A colour as the recording context writes it (#RRGGBBAA).
std::string ColorOf(const VColor& inColor)
{
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", unsigned(inColor.GetRed()), unsigned(inColor.GetGreen()),
                  unsigned(inColor.GetBlue()), unsigned(inColor.GetAlpha()));
    return text;
}

// The colour the last drawing of inText was made with ("" when not drawn).
std::string TextColorOf(const VRecordingGraphicContext& inContext, const std::string& inText)
{
    std::string color;
    for (const std::string& line : inContext.GetLines()) {
        const size_t at = line.find(" color=");
        if (line.rfind("text", 0) == 0 && at != std::string::npos &&
            line.find(" \"" + inText + "\"", at) != std::string::npos)
            color = line.substr(at + 7, 9);
    }
    return color;
}

// The engine base with its Clients, the form commands installed and a
// fresh window server and window manager.
class ClientsFixture : public datatest::DataFixture {
protected:
    static void SetUpTestSuite()
    {
        // Before the first harness makes the language definition: the
        // commands run their own handlers, as with a user interface.
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
    }
    void SetUp() override
    {
        DataFixture::SetUp();
        VWindowServer::Get().Reset();
        fManager = std::make_unique<V8ZWindowManager>();
        V8ZWindowManager::SetApplicationManager(fManager.get());
    }
    void TearDown() override
    {
        V8ZWindowManager::SetApplicationManager(nullptr);
        fManager.reset();
        VWindowServer::Get().Reset();
        DataFixture::TearDown();
    }
    // An index on the code, which type-ahead searches.
    void IndexCode()
    {
        VRefPtr<CDB8ZTable> table = AdoptRef(fDatabase.Get()->GetCritHandle(kClients)->RetainDB8ZTable());
        VError error = VE_OK;
        VRefPtr<CDB8ZIndex> index =
            AdoptRef(fBase->CreateIndex({table->GetField(int16_t(2))}, true, VString("code"), error));
        ASSERT_TRUE(index) << error;
        ASSERT_TRUE(InitTableProxies());
    }
    // Clients "client 1000", "client 1001"... with the codes 1000, 1001...
    void AddClients(int inCount)
    {
        for (int i = 0; i < inCount; ++i)
            AddClient(("client " + std::to_string(1000 + i)).c_str(), 1000 + i, i * 1.5);
        Table(kClients)->AllRecords(0);
    }

    std::unique_ptr<V8ZWindowManager> fManager;
};

class ListFormTest : public ClientsFixture {
protected:
    void SetUp() override
    {
        ClientsFixture::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "listformXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
    }
    void TearDown() override
    {
        fEntry.reset();
        fForm = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(fFolder, ec);
        ClientsFixture::TearDown();
    }

    // The list form on a window of 300 × 200 (eight rows between the header
    // and the footer band), loaded and opened.
    saisierec_list& OpenList(int32_t inMode, const char* inMethod = "vEvents:=vEvents+Form event.description+\";\"",
                             const char* inForm = kClientsListForm)
    {
        std::ofstream(fFolder + "/form.8ZForm") << inForm;
        std::ofstream(fFolder + "/method.8Zm") << inMethod;
        EXPECT_EQ(fHarness->Run("vEvents:=\"\""), 0);
        VJSONFormLoader::Environment env;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        VRefPtr<IFile> file = AdoptRef<IFile>(new VFile(VFilePath(VString((fFolder + "/form.8ZForm").c_str()))));
        VDB8ZTableProxy* proxy = fDatabase.Get()->GetCritHandle(kClients);
        fForm =
            AdoptRef(VJSONFormLoader::CreateForm(env, fDatabase.Get(), proxy, file.Get(), VString("List"), nullptr));
        EXPECT_TRUE(fForm);
        fWindow = VWindowServer::Get().CreateWindow(VRect{100, 100, 300, 200}, VString("list"), 8, 0);
        fEntry = std::make_unique<saisierec_list>(fDatabase.Get(), proxy, &fHarness->Context(), fWindow);
        fEntry->SetModifiable(true);
        EXPECT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->GetList().SetSelectionMode(inMode);
        fEntry->Open();
        fEntry->Resize(300, 200);
        // The window shows the list before the user acts on it.
        VRecordingGraphicContext gc;
        fEntry->DrawRegion(&gc, VRegion(VRect{0, 0, 300, 200}));
        EXPECT_EQ(fHarness->Run("vEvents:=\"\""), 0);
        return *fEntry;
    }

    VFormListContext& List() { return fEntry->GetList(); }

    // The point in the middle of the name of row r (as the list shows it).
    VPoint RowPoint(int32_t inRow)
    {
        const VRect r = List().GetOneRecordBodyBounds(inRow);
        return VPoint{20, r.y + r.height / 2};
    }
    void Click(int32_t inRow, uint32_t inModifiers = 0, bool inDouble = false)
    {
        VMouseEvent down(kEventSub_MouseDown, fWindow, 0, RowPoint(inRow), inModifiers);
        (void)List().HandleMouseDownInList(down, RowPoint(inRow), inDouble);
    }
    void Key(uint16_t inCode, const char* inText = "", uint32_t inTicks = 0, uint32_t inModifiers = 0)
    {
        VKeyEvent key(kEventSub_KeyDown, fWindow, inTicks, VString(inText), inCode, inModifiers);
        (void)List().HandleKeyInList(key);
    }
    std::string Events() { return fHarness->Text("vEvents"); }

    // The texts drawn by one pass over the whole window.
    std::vector<std::string> DrawTexts(VRecordingGraphicContext& ioContext)
    {
        ioContext.ClearLog();
        fEntry->DrawRegion(&ioContext, VRegion(VRect{0, 0, 300, 200}));
        std::vector<std::string> texts;
        for (const std::string& line : ioContext.GetLines()) {
            if (line.rfind("text", 0) != 0)
                continue;
            // The text drawn is the last quoted part of the line.
            const size_t open = line.rfind(" \""), close = line.rfind('"');
            if (open != std::string::npos && close > open + 1)
                texts.push_back(line.substr(open + 2, close - open - 2));
        }
        return texts;
    }

    std::string fFolder;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_list> fEntry;
};

}   // namespace

TEST_F(ListFormTest, BandsMapDesignRowsToViewRowsAndBack)
{
    AddClients(50);
    OpenList(kListSelection_Single);
    VFormListContext& list = List();
    EXPECT_EQ(list.GetRowHeight(), 20);
    const VRect body = list.GetBodyBounds();
    EXPECT_EQ(body.y, 20);
    EXPECT_EQ(list.GetVirtualHeight(), 50 * 20);
    // Row r of a body object, and the point back on the design band.
    const VRect design{5, 22, 150, 16};
    for (int32_t row : {0, 3, 7}) {
        SCOPED_TRACE(row);
        const VRect view = list.GetObjectViewRect(design, row);
        EXPECT_EQ(view.y, 22 + row * 20);
        const VPoint back = list.GetDesignPointFromViewPoint(VPoint{view.x + 1, view.y + 1});
        EXPECT_EQ(back.y, 23);
    }
    // A header object stays; a footer object keeps to the bottom of the form.
    EXPECT_EQ(list.GetObjectViewRect(VRect{5, 2, 10, 10}, 4).y, 2);
    // Hit rows; the empty area below the last record; outside the body.
    int32_t row = -1;
    EXPECT_EQ(list.FindObjectInList(RowPoint(2), false, nullptr, &row), 1);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(list.FindObjectInList(VPoint{20, 5}, false, nullptr, &row), 0);
    // Scrolled to the end, the point under the last row is empty area.
    fEntry->SetVerticalScroll(list.GetMaxVerticalScroll(), false, false);
    EXPECT_EQ(fEntry->GetVerticalScroll(), 50 * 20 - int32_t(body.height));
    int32_t first = 0, records = 0, rows = 0;
    list.GetFirstListRow(body, 50, &first, &records, &rows, nullptr);
    EXPECT_EQ(first + records, 50);
}

TEST_F(ListFormTest, AnEmptySelectionHasOnlyTheEmptyArea)
{
    OpenList(kListSelection_Single);
    int32_t row = 0;
    EXPECT_EQ(List().FindObjectInList(RowPoint(0), false, nullptr, &row), 2);
    EXPECT_EQ(row, -1);
    int32_t vertical = 9, horizontal = 9;
    EXPECT_EQ(List().GetScrollPosition(vertical, horizontal), 0);
    EXPECT_EQ(vertical, 0);
    EXPECT_EQ(horizontal, 0);
}

TEST_F(ListFormTest, EachVisibleRowShowsItsRecordReadOnce)
{
    AddClients(50);
    OpenList(kListSelection_Single);
    VRecordingGraphicContext gc;
    const std::vector<std::string> texts = DrawTexts(gc);
    // The header once, then the rows that show (the body is 160 high: 8 rows).
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Clients");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "client 1000"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "client 1007"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "client 1008"), texts.end());
    EXPECT_EQ(List().GetLastPassLoads(), 8);
    // Scrolled by 10 rows, the rows from 10 show.
    fEntry->SetVerticalScroll(200, false, false);
    const std::vector<std::string> scrolled = DrawTexts(gc);
    EXPECT_NE(std::find(scrolled.begin(), scrolled.end(), "client 1010"), scrolled.end());
    EXPECT_EQ(std::find(scrolled.begin(), scrolled.end(), "client 1000"), scrolled.end());
    // The display cycle ran once per row drawn, after the header cycle.
    const std::string events = Events();
    EXPECT_EQ(events.substr(0, 9), "onHeader;");
    size_t count = 0;
    for (size_t at = events.find("onDisplayDetail"); at != std::string::npos;
         at = events.find("onDisplayDetail", at + 1))
        ++count;
    EXPECT_EQ(count, 16u);
}

namespace {

// A plug-in area as the forms see it, with a log of what the list asks of
// it: "+m" and "-m" for its life in mode m, "p" for each paint.
class ProbeArea : public VFormObject_runtime, public IFormPluginArea, public IPaintedFormObject {
public:
    using VFormObject_runtime::VFormObject_runtime;
    void CallInit(int32_t inMode) override { sLog += "+" + std::to_string(inMode) + " "; }
    void CallDeInit(int32_t inMode) override { sLog += "-" + std::to_string(inMode) + " "; }
    void DoMouseDown(const VMouseEvent&) override {}
    void DoMouseUp(const VMouseEvent&) override {}
    int32_t DoKey(const VKeyEvent&) override { return 0; }
    bool DoScrollWheel(const VWheelEvent&) override { return false; }
    void DoIdle() override {}
    void DoPaint(VGraphicContext&, bool) override { sLog += "p "; }
    static std::string sLog;
};
std::string ProbeArea::sLog;

VFormObject_runtime* MakeProbeArea(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                   const VJSONObject* inDefinition)
{
    return new ProbeArea(inContext, inRecord, inPage, inDefinition);
}

}   // namespace

// A plug-in area in the body lives for each row drawn: it begins in the
// list-row mode before the row's objects paint and ends after them.
TEST_F(ListFormTest, BodyPluginAreasLiveForEachDrawnRow)
{
    const char* form = R"({
      "markerHeader": 20, "markerBody": 40, "markerBreak": 60, "markerFooter": 60,
      "width": 300, "height": 200,
      "pages": [null, {"objects": {
        "name": {"type": "input", "left": 5, "top": 22, "width": 150, "height": 16, "dataSource": "[Clients]Name"},
        "area": {"type": "plugin", "pluginAreaKind": "%Probe", "left": 160, "top": 22, "width": 60, "height": 16}
      }}]
    })";
    forms_SetPluginAreaMaker(&MakeProbeArea);
    AddClients(3);
    OpenList(kListSelection_Single, "", form);
    ProbeArea::sLog.clear();
    VRecordingGraphicContext gc;
    fEntry->DrawRegion(&gc, VRegion(VRect{0, 0, 300, 200}));
    forms_SetPluginAreaMaker(nullptr);
    // Eight rows show (three records, five empty rows).
    std::string expected;
    for (int row = 0; row < 8; ++row)
        expected += "+1 p -1 ";
    EXPECT_EQ(ProbeArea::sLog, expected);
}

TEST_F(ListFormTest, AHeaderMethodThatErrsStopsTheCyclesForTheLifeOfTheList)
{
    AddClients(5);
    OpenList(kListSelection_Single,
             "vEvents:=vEvents+Form event.description+\";\"\nIf (Form event.code=5)\nvX:=1+\"x\"\nEnd if");
    // The first drawing (at opening) ran the header once and stopped.
    EXPECT_TRUE(List().AreCyclesStopped());
    VRecordingGraphicContext gc;
    const std::vector<std::string> texts = DrawTexts(gc);
    EXPECT_EQ(Events(), "");   // no header or display cycle any more
    // The rows still show their records.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "client 1004"), texts.end());
}

// A button in the body acts on an edited record: it shows in the record
// rows of a list entered in place only, never in the rows without a record;
// a check box shows in every row.
TEST_F(ListFormTest, BodyButtonsShowOnlyWhereARecordCanBeEdited)
{
    const char* form = R"({
      "markerHeader": 20, "markerBody": 40, "markerBreak": 60, "markerFooter": 60,
      "width": 300, "height": 200,
      "pages": [null, {"objects": {
        "name": {"type": "input", "left": 5, "top": 22, "width": 100, "height": 16, "dataSource": "[Clients]Name"},
        "go": {"type": "button", "text": "Go", "left": 110, "top": 22, "width": 40, "height": 16},
        "tick": {"type": "checkbox", "text": "Tick", "left": 160, "top": 22, "width": 60, "height": 16}
      }}]
    })";
    AddClients(2);
    VI_Manager handlers;   // the controls draw through the screen look
    OpenList(kListSelection_Single, "", form);
    auto count = [](const std::vector<std::string>& inTexts, const std::string& inText) {
        return std::count(inTexts.begin(), inTexts.end(), inText);
    };
    VRecordingGraphicContext gc;
    std::vector<std::string> texts = DrawTexts(gc);
    EXPECT_EQ(count(texts, "client 1001"), 1);
    EXPECT_EQ(count(texts, "Go"), 0);
    const auto ticks = count(texts, "Tick");
    EXPECT_GT(ticks, 2);   // the two records and the empty rows below them
    List().SetEnterableInList(true);
    texts = DrawTexts(gc);
    EXPECT_EQ(count(texts, "Go"), 2);
    EXPECT_EQ(count(texts, "Tick"), ticks);
}

TEST_F(ListFormTest, HighlightedRowsAreFilledBehindTheirObjects)
{
    AddClients(10);
    VI_Manager handlers;   // the selection colours of the screen look
    OpenList(kListSelection_Single);
    VWindowServer::Get().Show(fWindow);
    VWindowServer::Get().MakeKey(fWindow);
    Click(2);
    VRecordingGraphicContext gc;
    (void)DrawTexts(gc);
    const VRect row2 = List().GetOneRecordBodyBounds(2);
    auto fills = [&gc](const VRect& inRow, const std::string& inColor) {
        const std::string rect = std::to_string(int(inRow.x)) + "," + std::to_string(int(inRow.y)) + "," +
                                 std::to_string(int(inRow.width)) + "," + std::to_string(int(inRow.height));
        size_t n = 0;
        for (const std::string& line : gc.GetLines())
            n += line.rfind("fill-rect " + rect + " ", 0) == 0 && line.find(inColor) != std::string::npos ? 1 : 0;
        return n;
    };
    // The selection colour of a focused list, 150 of 255, over the row's
    // white (0,99,225 on the light screen look).
    const std::string focused = "#69A3EDFF";
    EXPECT_EQ(fills(row2, focused), 1u);
    EXPECT_EQ(fills(List().GetOneRecordBodyBounds(3), "#"), 0u);
    // The row's entries take the selection too: their fill is the
    // selection's over their white, and their automatic text takes the
    // look's selected text colour; the other rows keep theirs.
    const VRect name2 = fEntry->FindObjectByName(VString("name"))->GetDesignRect();
    EXPECT_EQ(fills(List().GetObjectViewRect(name2, 2), focused), 1u);
    EXPECT_EQ(fills(List().GetObjectViewRect(name2, 3), "#FFFFFFFF"), 1u);
    const std::string selectedText = ColorOf(V8ZColor::ResolveAutomaticColor(-12, nullptr));
    EXPECT_EQ(TextColorOf(gc, "client 1002"), selectedText);
    EXPECT_EQ(TextColorOf(gc, "client 1003"), "#000000FF");
    // Another window takes the keys: the list's selection takes the
    // unfocused colour.
    VWindow other = VWindowServer::Get().CreateWindow(VRect{500, 100, 100, 100}, VString("other"), 8, 0);
    VWindowServer::Get().Show(other);
    VWindowServer::Get().MakeKey(other);
    gc.ClearLog();
    (void)DrawTexts(gc);
    EXPECT_EQ(fills(row2, focused), 0u);
    EXPECT_EQ(fills(row2, "#EFEFEFFF"), 1u);
    // Unfocused, the text keeps its own colour.
    EXPECT_EQ(TextColorOf(gc, "client 1002"), "#000000FF");
    VWindowServer::Get().Close(other);
}

TEST_F(ListFormTest, MultipleModeClicksShiftExtendAndCommandToggle)
{
    AddClients(50);
    OpenList(kListSelection_Multiple);
    VFormListContext& list = List();
    VNamedSet* set = list.GetListUserSet();
    ASSERT_NE(set, nullptr);
    VDBTableContext* t = Table(kClients);
    auto highlighted = [&]() {
        std::vector<int32_t> rows;
        for (int32_t p = 0; p < 50; ++p)
            if (set->IsSelected(t->GetRecordNumber(p)))
                rows.push_back(p);
        return rows;
    };
    Click(3);
    EXPECT_EQ(highlighted(), (std::vector<int32_t>{3}));
    EXPECT_EQ(Events(), "onSelectionChange;onClick;");
    Click(6, kModifier_Shift);
    EXPECT_EQ(highlighted(), (std::vector<int32_t>{3, 4, 5, 6}));
    Click(4, kModifier_Command);
    EXPECT_EQ(highlighted(), (std::vector<int32_t>{3, 5, 6}));
    // A replace-click on the only highlighted record changes nothing: only onClick.
    Click(7);
    (void)fHarness->Run("vEvents:=\"\"");
    Click(7);
    EXPECT_EQ(Events(), "onClick;");
    EXPECT_EQ(highlighted(), (std::vector<int32_t>{7}));
    EXPECT_EQ(list.CountSelectedRecords(), 1);
}

TEST_F(ListFormTest, ADoubleClickActionRunsUnlessTheMethodDiscardsTheEvent)
{
    AddClients(10);
    for (bool discard : {false, true}) {
        SCOPED_TRACE(discard);
        OpenList(kListSelection_Single, discard ? "If (Form event.description=\"onDoubleClick\")\nDiscard event\nEnd if"
                                                : "vEvents:=vEvents+Form event.description+\";\"");
        std::vector<int32_t> opened;
        List().SetDoubleClickAction(VString("editSubrecord"));
        List().SetOpenRecordHandler([&](int32_t inRow, bool) {
            opened.push_back(inRow);
            return true;
        });
        Click(2, 0, true);
        EXPECT_EQ(opened, discard ? std::vector<int32_t>{} : std::vector<int32_t>{2});
        fEntry.reset();
    }
    // The flag is the process's own: another process discarding leaves it.
    gardeevent = true;
    std::thread other([] { gardeevent = false; });
    other.join();
    EXPECT_TRUE(gardeevent);
}

TEST_F(ListFormTest, TheListActionsFollowTheHighlightAndWhatTheListAllows)
{
    AddClients(10);
    saisierec_list& entry = OpenList(kListSelection_Multiple);
    const char* names[] = {"selectAll",        "clear",       "deleteSubrecord", "editSubrecord",
                           "displaySubrecord", "addSubrecord"};
    auto enabled = [&]() {
        V8ZActionUIStateCollection states;
        for (const char* name : names)
            (void)states.Insert(VString(name));
        entry.IAH_GetActionsStatus(states);
        std::string on;
        for (const char* name : names)
            if (states.GetActionState(VString(name)).IsEnabled())
                on += std::string(on.empty() ? "" : " ") + name;
        return on;
    };
    entry.SetModifiable(false);
    EXPECT_EQ(enabled(), "selectAll");
    Click(2);
    EXPECT_EQ(enabled(), "selectAll displaySubrecord");
    List().SetDeletableInList(true);
    entry.SetModifiable(true);
    EXPECT_EQ(enabled(), "selectAll clear deleteSubrecord editSubrecord displaySubrecord addSubrecord");
    List().ClearListSelection(false);
    EXPECT_EQ(enabled(), "selectAll addSubrecord");
}

TEST_F(ListFormTest, SingleModeToggleOnTheCurrentRowClearsIt)
{
    AddClients(10);
    OpenList(kListSelection_Single);
    Click(1);
    EXPECT_EQ(List().GetCurrentListRow(), 1);
    EXPECT_EQ(Table(kClients)->GetCurrentSelectedRecordNumber(), 1);
    Click(1, kModifier_Command);
    EXPECT_EQ(List().GetCurrentListRow(), -1);
    EXPECT_TRUE(List().IsListSelectionEmpty());
}

TEST_F(ListFormTest, ArrowsMoveTheHighlightAndKeepItVisible)
{
    AddClients(50);
    OpenList(kListSelection_Single);
    VFormListContext& list = List();
    // The table's current record is the current row.
    EXPECT_EQ(list.GetCurrentListRow(), 0);
    Key(kDown);
    EXPECT_EQ(list.GetCurrentListRow(), 1);
    Key(kUp);
    Key(kUp);   // on the first row: nothing moves
    EXPECT_EQ(list.GetCurrentListRow(), 0);
    EXPECT_EQ(fEntry->GetVerticalScroll(), 0);
    for (int i = 0; i < 10; ++i)
        Key(kDown);
    EXPECT_EQ(list.GetCurrentListRow(), 10);
    EXPECT_GT(fEntry->GetVerticalScroll(), 0);
    // Row 10 shows whole in the body.
    const VRect row = list.GetOneRecordBodyBounds(10);
    EXPECT_EQ(row.height, 20);
    // Up from the top-most shown row scrolls back.
    for (int i = 0; i < 10; ++i)
        Key(kUp);
    EXPECT_EQ(list.GetCurrentListRow(), 0);
    EXPECT_EQ(fEntry->GetVerticalScroll(), 0);
    // Down on the last row: the highlight stays, the list shows its end.
    list.SelectRecordInList(49, kListSelect_Replace, false);
    Key(kDown);
    EXPECT_EQ(list.GetCurrentListRow(), 49);
    EXPECT_EQ(fEntry->GetVerticalScroll(), list.GetMaxVerticalScroll());
    EXPECT_EQ(list.GetOneRecordBodyBounds(49).height, 20);
}

TEST_F(ListFormTest, TypingAValueOfTheIndexedFieldSelectsItsRecord)
{
    IndexCode();
    AddClients(50);
    OpenList(kListSelection_Single);
    VFormListContext& list = List();
    // Typed quickly, "1", "0", "3", "7": the code 1037.
    Key(0, "1", 100);
    Key(0, "0", 101);
    Key(0, "3", 102);
    Key(0, "7", 103);
    EXPECT_EQ(list.GetCurrentListRow(), 37);
    // After a pause the lookup starts again: "1012" alone.
    Key(0, "1", 300);
    Key(0, "0", 301);
    Key(0, "1", 302);
    Key(0, "2", 303);
    EXPECT_EQ(list.GetCurrentListRow(), 12);
    // A number that does not read back ("10x") finds nothing: the row stays.
    EXPECT_FALSE(list.LookupString(VString("10x")));
    EXPECT_EQ(list.GetCurrentListRow(), 12);
}

TEST_F(ListFormTest, DeletingHighlightedRecordsAsksOnceAndRemovesThem)
{
    AddClients(20);
    OpenList(kListSelection_Multiple);
    VFormListContext& list = List();
    list.SetDeletableInList(true);
    VGuiDriver driver;
    Click(2);
    Click(5, kModifier_Command);
    const int32_t r2 = Table(kClients)->GetRecordNumber(2), r5 = Table(kClients)->GetRecordNumber(5);
    // Refused: nothing goes.
    driver.AnswerNextAlert(1);
    Key(kListBackspace);
    EXPECT_EQ(Table(kClients)->CountSelectedRecords(), 20);
    // Accepted: one question for both records.
    driver.AnswerNextAlert(0);
    Key(kListBackspace);
    EXPECT_EQ(Table(kClients)->CountSelectedRecords(), 18);
    EXPECT_EQ(Table(kClients)->CountRecords(), 18);
    EXPECT_FALSE(Table(kClients)->IsRecordLoadable(r2));
    EXPECT_FALSE(Table(kClients)->IsRecordLoadable(r5));
    size_t alerts = 0;
    for (const VScriptedQuestion& q : driver.GetQuestions())
        alerts += q.fKind == EQuestionKind::kAlert ? 1 : 0;
    EXPECT_EQ(alerts, 2u);
    EXPECT_TRUE(list.IsListSelectionEmpty());
    // With nothing highlighted nothing is asked.
    Key(kListBackspace);
    EXPECT_EQ(driver.GetQuestions().size(), 2u);
}

// The menus' Clear and Select All reach a list form that no object has the
// focus in: Clear deletes the highlighted records once the user agrees, and
// only where the list may delete; Select All highlights every record.
TEST_F(ListFormTest, TheMenusClearAndSelectAllActOnTheListsRecords)
{
    AddClients(6);
    saisierec_list& entry = OpenList(kListSelection_Multiple);
    VGuiDriver driver;
    auto command = [&entry](OsType inCode) {
        V8ZCommand c;
        c.fCode = inCode;
        return entry.Handle8ZCommand(c);
    };
    Click(2);
    EXPECT_TRUE(command(FourCC("CLER")));   // the list may not delete: nothing asked, nothing gone
    EXPECT_TRUE(driver.GetQuestions().empty());
    List().SetDeletableInList(true);
    driver.AnswerNextAlert(0);
    EXPECT_TRUE(command(FourCC("CLER")));
    EXPECT_EQ(driver.GetQuestions().size(), 1u);
    EXPECT_EQ(Table(kClients)->CountRecords(), 5);
    EXPECT_TRUE(command(FourCC("SLAL")));
    EXPECT_EQ(List().CountSelectedRecords(), 5);
    EXPECT_FALSE(command(FourCC("COPY"))) << "nothing to copy without a focused object";
}

TEST_F(ListFormTest, ARowEditedInPlaceShowsItsRecordAsChangedAndIsSavedOnlyByASavingClose)
{
    AddClients(10);
    OpenList(kListSelection_Single);
    List().SetEnterableInList(true);
    VDBTableContext* t = List().GetTableContext();
    ASSERT_NE(t, nullptr);
    struct Case {
        bool fSave;
        const char* fStored;
    };
    for (const Case& c : {Case{false, "client 1002"}, Case{true, "edited 2"}}) {
        SCOPED_TRACE(c.fSave);
        ASSERT_TRUE(List().OpenRecordInList(2));
        EXPECT_EQ(List().GetEditedRow(), 2);
        EXPECT_TRUE(fEntry->IsEditingInList());
        EXPECT_TRUE(List().IsRecordSelected(2));
        ASSERT_EQ(t->GetCurrentRecord()->SetFieldString(1, VString("edited 2")), 0);
        // The edited row shows the changed record, the other rows theirs,
        // read from the engine around it.
        VRecordingGraphicContext gc;
        const std::vector<std::string> texts = DrawTexts(gc);
        auto shows = [&texts](const char* inText) {
            return std::find(texts.begin(), texts.end(), inText) != texts.end();
        };
        EXPECT_TRUE(shows("edited 2"));
        EXPECT_FALSE(shows("client 1002"));
        EXPECT_TRUE(shows("client 1001"));
        EXPECT_TRUE(shows("client 1003"));
        EXPECT_EQ(List().GetLastPassLoads(), 7);
        // The pass left the edited record as it was: loaded, changed, at its row.
        ASSERT_TRUE(t->IsCurrentRecordLoaded());
        EXPECT_TRUE(t->IsCurrentRecordModified(true));
        EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), 2);
        EXPECT_FALSE(List().CheckEditedRecordChanged());
        ASSERT_TRUE(List().CloseRecordInList(c.fSave));
        EXPECT_EQ(List().GetEditedRow(), -1);
        EXPECT_FALSE(t->IsCurrentRecordLoaded());
        ASSERT_TRUE(t->GotoSelectedRecord(2, 4));
        EXPECT_EQ(CurrentName(), c.fStored);
        ASSERT_TRUE(t->UnloadCurrentRecord(true));
    }
    // A record changed behind the list closes its edition without saving.
    ASSERT_TRUE(List().OpenRecordInList(3));
    ASSERT_TRUE(t->GotoSelectedRecord(5, 4));
    EXPECT_TRUE(List().CheckEditedRecordChanged());
    EXPECT_EQ(List().GetEditedRow(), -1);
    // Rows outside the selection do not open.
    EXPECT_FALSE(List().OpenRecordInList(10));
    EXPECT_FALSE(List().OpenRecordInList(-1));
}

// Tab in an enterable list: entering the body opens row 0, going round
// the row's objects moves the edition to the next row (back to the
// previous one with shift), saving the row left; after the last row the
// record closes.
TEST_F(ListFormTest, TabMovesTheEditionAcrossRowsAndClosesItAfterTheLast)
{
    AddClients(3);
    OpenList(kListSelection_Single);
    List().SetEnterableInList(true);
    VDBTableContext* t = List().GetTableContext();
    ASSERT_NE(t, nullptr);
    auto tab = [this](bool inBackward) {
        auto key = AdoptRef(new VKeyEvent(kEventSub_KeyDown, fWindow, 0, VString("\t"), 48,
                                          inBackward ? uint32_t(kModifier_Shift) : 0u));
        V8ZApplicationEvent event(key.Get());
        (void)fEntry->HandleEvent(&event);
        const VFormObject_runtime* focus = fEntry->GetFocus();
        return std::to_string(List().GetEditedRow()) + ":" + (focus != nullptr ? focus->GetName().ToStdString() : "");
    };
    EXPECT_EQ(tab(false), "0:name");
    EXPECT_EQ(tab(false), "0:code");
    ASSERT_TRUE(t->IsCurrentRecordLoaded());
    ASSERT_EQ(t->GetCurrentRecord()->SetFieldString(1, VString("tabbed 0")), 0);
    EXPECT_EQ(tab(false), "1:name");
    EXPECT_EQ(tab(true), "0:code");
    EXPECT_EQ(tab(false), "1:name");
    EXPECT_EQ(tab(false), "1:code");
    EXPECT_EQ(tab(false), "2:name");
    EXPECT_EQ(tab(false), "2:code");
    EXPECT_EQ(tab(false), "-1:");
    EXPECT_FALSE(t->IsCurrentRecordLoaded());
    ASSERT_TRUE(t->GotoSelectedRecord(0, 4));
    EXPECT_EQ(CurrentName(), "tabbed 0");
}

TEST_F(ListFormTest, TheInRowActionsEditARowOrAddOneAtTheEnd)
{
    AddClients(4);
    OpenList(kListSelection_Single);
    List().SetEnterableInList(true);
    List().SetDoubleClickAction(VString("editSublist"));
    List().SetEmptyAreaDoubleClickAction(VString("addSublist"));
    VDBTableContext* t = List().GetTableContext();
    // A double-click on a row opens it in its row, its name entry focused.
    Click(1, 0, true);
    EXPECT_EQ(List().GetEditedRow(), 1);
    VFormObject_runtime* name = fEntry->FindObjectByName(VString("name"));
    EXPECT_EQ(fEntry->GetFocus(), name);
    // A double-click below the last row closes it and adds a record in a new row.
    const VRect last = List().GetOneRecordBodyBounds(3);
    const VPoint empty{20, last.GetBottom() + 10};
    VMouseEvent down(kEventSub_MouseDown, fWindow, 0, empty, 0);
    (void)List().HandleMouseDownInList(down, empty, true);
    EXPECT_EQ(List().CountRecords(), 5);
    EXPECT_EQ(List().GetEditedRow(), 4);
    ASSERT_TRUE(t->IsCurrentRecordLoaded());
    ASSERT_EQ(t->GetCurrentRecord()->SetFieldString(1, VString("added")), 0);
    // EditListItem (1-based) saves the new record and opens another row.
    List().EditListItem(1);
    EXPECT_EQ(List().GetEditedRow(), 0);
    ASSERT_TRUE(List().CloseRecordInList(true));
    EXPECT_EQ(Table(kClients)->CountRecords(), 5);
    EXPECT_EQ(t->CountSelectedRecords(), 5);
    ASSERT_TRUE(t->GotoSelectedRecord(4, 4));
    EXPECT_EQ(CurrentName(), "added");
}

// ---------------------------------------------------------------------------
// The record display commands in a language process, played by the driver.

namespace {

// The input form: the name as an entry, and the navigation buttons.
const char* kInputForm = R"({
  "width": 300, "height": 120,
  "pages": [null, {"objects": {
    "name": {"type": "input", "left": 5, "top": 5, "width": 150, "height": 20, "dataSource": "[Clients]Name"},
    "next": {"type": "button", "action": "nextRecord", "focusable": false, "left": 5, "top": 40, "width": 60, "height": 20},
    "ok": {"type": "button", "action": "accept", "focusable": false, "left": 70, "top": 40, "width": 60, "height": 20},
    "last": {"type": "button", "action": "lastRecord", "focusable": false, "left": 135, "top": 40, "width": 60, "height": 20},
    "del": {"type": "button", "action": "deleteRecord", "focusable": false, "left": 200, "top": 40, "width": 60, "height": 20}
  }}]
})";

// A list form with an add button in its footer.
const char* kListFormWithAdd = R"({
  "markerHeader": 20, "markerBody": 40, "markerBreak": 40, "markerFooter": 70,
  "width": 300, "height": 200,
  "pages": [null, {"objects": {
    "name": {"type": "input", "left": 5, "top": 22, "width": 150, "height": 16, "dataSource": "[Clients]Name"},
    "add": {"type": "button", "action": "addSubrecord", "focusable": false, "left": 5, "top": 45, "width": 60, "height": 20}
  }}]
})";

VJSONObject* ParseObject(const char* inText)
{
    VJSONValue value;
    if (VJSONImporter::ParseString(VString(inText), value) != VE_OK || value.GetObject() == nullptr)
        return nullptr;
    VJSONObject* object = value.GetObject();
    object->Retain();
    return object;
}

class ListFormRunTest : public ClientsFixture {
protected:
    void SetUp() override
    {
        ClientsFixture::SetUp();
        VWindowServer::Get().SetEventDispatcher(&fDispatcher);
    }
    void TearDown() override
    {
        gDatabase_dial8z = nullptr;
        fDialogs = nullptr;
        VWindowServer::Get().SetEventDispatcher(nullptr);
        ClientsFixture::TearDown();
    }

    // The built-in dialogs of the application's resources in use, and the
    // fixture's own context, a process named "Lock holder", holding the
    // record at inPosition locked. False when either failed.
    bool HoldRecordForAnotherProcess(int32_t inPosition)
    {
        VRefPtr<VFolder> resources =
            AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        if (!fDialogs)
            return false;
        gDatabase_dial8z = fDialogs.Get();
        VDBBaseContext_db8z::UpdateDB8ZBaseContextExtraData(fProcess->GetDB8ZBaseContext(), fDatabase.Get(), 7,
                                                            VString("Lock holder"), false);
        VDBTableContext* theirs = Table(kClients);
        return theirs->GotoSelectedRecord(inPosition, 2) && !theirs->IsCurrentRecordReadOnly();
    }

    static void Body(V8ZTaskConcrete* inTask, IRefCountable*)
    {
        ListFormRunTest* self = sCurrent;
        interp_test::Harness h;
        h.SetTables(self->fDatabase.Get());
        VRefPtr<CDB8ZContext> engine(CDB8ZManager::Get()->NewContext(), false);
        VRefPtr<VDBBaseContext_db8z> base(new VDBBaseContext_db8z(self->fDatabase.Get(), engine.Get()), false);
        db_AttachBaseContext(&h.Context(), base.Get());
        VDBTableContext* t = base->GetTableContext(kClients, true);
        t->AllRecords(0);
        VRefPtr<VJSONObject> list = AdoptRef(ParseObject(self->fListForm));
        VRefPtr<VJSONObject> input = AdoptRef(ParseObject(self->fInputFormText));
        formstest::UseJSONForm(t->GetOutputForm(), t->GetTableProxy(), list.Get());
        formstest::UseJSONForm(t->GetInputForm(), t->GetTableProxy(), input.Get());
        if (self->fPrepare)
            self->fPrepare(base.Get());
        VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(inTask->GetNumber()));
        const V8ZLegacyRect rect{100, 100, 300, 400};
        self->fWindow = NewWindowFromLanguage(stack.Get(), rect, 8, 0, false, VString("w"), VString(), false, false,
                                              nullptr, VWindow(), kNewWindowOpt_ShowAndSelect);
        VWindowServer::Get().MakeKey(self->fWindow);
        if (self->fDirect) {
            self->fRunResult = 0;
            self->fOK = self->fDirect(h, t);
        } else {
            self->fRunResult = h.Run(self->fCode + "\nvOK:=OK");
            self->fOK = h.Real("vOK") != 0;
        }
        self->fCount = t->CountSelectedRecords();
        db_AttachBaseContext(&h.Context(), nullptr);
        self->fDone = true;
    }

    template <class Entry>
    Entry* Shown(const std::function<bool(Entry&)>& inWhen = nullptr)
    {
        auto* entry = fWindow.IsNull() ? nullptr : dynamic_cast<Entry*>(GetZFromWindow(fWindow));
        if (entry == nullptr || entry->GetIdlePasses() == 0 || (inWhen && !inWhen(*entry)))
            return nullptr;
        return entry;
    }
    template <class Entry>
    Entry* WaitFor(const std::function<bool(Entry&)>& inWhen = nullptr)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        Entry* entry = nullptr;
        while ((entry = Shown<Entry>(inWhen)) == nullptr && !fDone && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        return entry;
    }
    static bool IsInputForm(saisierec_runtime& inEntry) { return dynamic_cast<saisierec_list*>(&inEntry) == nullptr; }

    void Run(const std::function<void(VGuiDriver&)>& inPlay)
    {
        sCurrent = this;
        fDone = false;
        VGuiDriver driver;
        int32_t process = 0;
        ASSERT_TRUE(New8ZTask(&Body, 0, VString("list"), 4, nullptr, nullptr, &process));
        inPlay(driver);
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        for (int i = 0; i < 4 && HasActive8ZTasks(); ++i) {
            driver.Key(53, 0, VString(), fWindow);   // never leave the process hanging
            const int64_t more = VTaskMgr::GetMilliseconds() + 3000;
            while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < more)
                scanprocess(true, true);
        }
        EXPECT_FALSE(HasActive8ZTasks());
    }
    static void Pass(int inMs = 100)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
        while (VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
    }

    static ListFormRunTest* sCurrent;
    V8ZEventDispatcher fDispatcher;
    const char* fListForm = kClientsListForm;
    const char* fInputFormText = kInputForm;
    std::string fCode = "Modify selection([Clients])";
    // Runs in the process before the code, with its base context.
    std::function<void(VDBBaseContext_db8z*)> fPrepare;
    // Runs in the process instead of the code, with the table context.
    std::function<bool(interp_test::Harness&, VDBTableContext*)> fDirect;
    VWindow fWindow;
    std::atomic<bool> fDone{false};
    bool fOK = false;
    int32_t fCount = 0;
    int fRunResult = -1;
    VRefPtr<V8ZDatabase_dial8z> fDialogs;
};

ListFormRunTest* ListFormRunTest::sCurrent = nullptr;

}   // namespace

TEST_F(ListFormRunTest, ADoubleClickOpensTheRecordAndNextRecordSavesAndMoves)
{
    AddClients(50);
    std::string afterSave, shownNext;
    Run([&](VGuiDriver& d) {
        saisierec_list* list = WaitFor<saisierec_list>();
        ASSERT_NE(list, nullptr) << fRunResult;
        EXPECT_EQ(list->GetList().CountRecords(), 50);
        // Row 3 under the mouse, twice within the double-click interval.
        const VRect row = list->GetList().GetOneRecordBodyBounds(3);
        d.DoubleClick(fWindow, VPoint{20, row.y + row.height / 2});
        saisierec_runtime* input = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(input, nullptr);
        VFormObject_runtime* name = input->FindObjectByName(VString("name"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(input->GetObjectValueText(name).ToStdString(), "client 1003");
        // A new name, then "nextRecord": saved, and record 4 shows.
        d.Type(VString("X"), fWindow);
        Pass();
        d.Click(fWindow, VPoint{20, 50});
        input = WaitFor<saisierec_runtime>([](saisierec_runtime& e) {
            VFormObject_runtime* o = e.FindObjectByName(VString("name"));
            return IsInputForm(e) && o != nullptr && e.GetObjectValueText(o).ToStdString() == "client 1004";
        });
        ASSERT_NE(input, nullptr);
        // Escape cancels the input form, then the list.
        d.Key(53, 0, VString(), fWindow);
        list = WaitFor<saisierec_list>();
        ASSERT_NE(list, nullptr);
        d.Key(53, 0, VString(), fWindow);
    });
    EXPECT_FALSE(fOK);   // the list was cancelled
    EXPECT_EQ(fCount, 50);
    VDBTableContext* t = Table(kClients);
    t->AllRecords(0);
    ASSERT_TRUE(t->GotoSelectedRecord(3, 4));
    EXPECT_EQ(CurrentName(), "X");
    ASSERT_TRUE(t->GotoSelectedRecord(4, 4));
    EXPECT_EQ(CurrentName(), "client 1004");   // cancelled: unchanged
}

// A field written in one entry cycle counts as modified only until the next
// user action: leaving the entry starts a new cycle for the record.
TEST_F(ListFormRunTest, AFieldWrittenByAnEntryIsNoLongerModifiedOnceTheFocusHasLeftIt)
{
    AddClients(3);
    std::string input(kInputForm);
    const std::string code =
        R"("code": {"type": "input", "left": 5, "top": 70, "width": 60, "height": 20, "dataSource": "[Clients]Code"},)";
    input.insert(input.find("\"next\""), code);
    fInputFormText = input.c_str();
    fDirect = [this](interp_test::Harness& h, VDBTableContext* t) {
        return modif(t->GetTableProxy(), t, 1, true, true, &h.Context(), fDatabase.Get());
    };
    bool nameMarkedBefore = true, nameMarkedAfter = true, codeMarkedAfter = true;
    std::string written;
    Run([&](VGuiDriver& d) {
        saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(entry, nullptr) << fRunResult;
        auto* source = dynamic_cast<VDataSource_field*>(entry->FindObjectByName(VString("name"))->GetDataSource());
        ASSERT_NE(source, nullptr);
        VDBTableContext* clients = source->GetTableContext();
        ASSERT_NE(clients->GetCurrentRecord(), nullptr);
        nameMarkedBefore = clients->GetCurrentRecord()->IsFieldModifiedInCycle(1);
        d.Type(VString("X"), fWindow);
        Pass();
        d.Key(48, 0, VString("\t"), fWindow);   // the entry writes the field, then loses the focus
        Pass();
        VString text;
        (void)clients->GetCurrentRecord()->GetFieldString(1, false, text);
        written = text.ToStdString();
        nameMarkedAfter = clients->GetCurrentRecord()->IsFieldModifiedInCycle(1);
        // A write in the code entry's cycle, as its method would make.
        clients->GetCurrentRecord()->SetFieldModifiedInCycle(2, true);
        d.Key(48, kModifier_Shift, VString("\t"), fWindow);
        Pass();
        codeMarkedAfter = clients->GetCurrentRecord()->IsFieldModifiedInCycle(2);
        d.Key(53, 0, VString(), fWindow);
    });
    fDirect = nullptr;
    EXPECT_FALSE(nameMarkedBefore);
    EXPECT_EQ(written, "X");
    EXPECT_FALSE(nameMarkedAfter);
    EXPECT_FALSE(codeMarkedAfter);
}

// Each user action of an input form starts a new entry cycle: a button
// used, a redisplay asked of every form (seen at the next idle pass) and
// the window's activation clear the marks of the fields modified in the
// cycle, for the form's table and for the tables of the fields its page
// shows.
TEST_F(ListFormRunTest, EachUserActionStartsANewEntryCycleForTheTablesItShows)
{
    AddClients(2);
    std::string input(kInputForm);
    const std::string more =
        R"("label": {"type": "input", "left": 5, "top": 70, "width": 60, "height": 20, "dataSource": "[Orders]Label"},)"
        R"("plain": {"type": "button", "focusable": false, "left": 70, "top": 70, "width": 60, "height": 20},)";
    input.insert(input.find("\"next\""), more);
    fInputFormText = input.c_str();
    fDirect = [this](interp_test::Harness& h, VDBTableContext* t) {
        return modif(t->GetTableProxy(), t, 1, true, true, &h.Context(), fDatabase.Get());
    };
    std::vector<std::string> after;
    bool ordersToReset = false;
    Run([&](VGuiDriver& d) {
        saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(entry, nullptr) << fRunResult;
        auto tableOf = [&](const char* inName) {
            auto* source = dynamic_cast<VDataSource_field*>(entry->FindObjectByName(VString(inName))->GetDataSource());
            return source != nullptr ? source->GetTableContext() : nullptr;
        };
        VDBTableContext* clients = tableOf("name");
        VDBTableContext* orders = tableOf("label");
        ASSERT_NE(clients, nullptr);
        ASSERT_NE(orders, nullptr);
        ASSERT_TRUE(orders->CreateRecord(0));
        const std::vector<VDB8ZTableProxy*>& reset = entry->GetTablesToReset();
        ordersToReset = std::find(reset.begin(), reset.end(), orders->GetTableProxy()) != reset.end();
        auto mark = [&]() {
            clients->GetCurrentRecord()->SetFieldModifiedInCycle(2, true);
            orders->GetCurrentRecord()->SetFieldModifiedInCycle(1, true);
        };
        auto marks = [&]() {
            return std::string(clients->GetCurrentRecord()->IsFieldModifiedInCycle(2) ? "clients " : "") +
                   (orders->GetCurrentRecord()->IsFieldModifiedInCycle(1) ? "orders" : "");
        };
        mark();
        d.Click(fWindow, VPoint{80, 80});   // the plain button
        Pass();
        after.push_back(marks());
        mark();
        Pass();   // an idle pass with nothing asked
        after.push_back(marks());
        saisierec_runtime::ForceSynchronizeAll();
        Pass();
        after.push_back(marks());
        mark();
        fManager->WindowDidSystemDeactivate(fWindow);
        Pass();
        after.push_back(marks());
        fManager->WindowDidSystemActivate(fWindow);
        Pass();
        d.Key(53, 0, VString(), fWindow);
    });
    fDirect = nullptr;
    EXPECT_TRUE(ordersToReset);
    EXPECT_EQ(after, (std::vector<std::string>{"", "clients orders", "", ""}));
}

// A field the structure makes mandatory keeps the record open when it is
// accepted without a value: one alert names the field and its table; once
// the field has a value the accept goes through.
TEST_F(ListFormRunTest, AMandatoryFieldWithoutValueKeepsTheRecordOpenWithOneAlert)
{
    AddClient("", 1, 0);   // an empty record the form does not show
    AddClient("", 2, 0);   // the record shown (record number 1)
    Table(kClients)->AllRecords(0);
    {
        VRefPtr<CDB8ZTable> table = AdoptRef(fDatabase.Get()->GetCritHandle(kClients)->RetainDB8ZTable());
        VValueBag bag;
        DB8ZBagKeys::mandatory.Set(&bag, true);
        ASSERT_EQ(table->GetField(int16_t(1))->SetExtraProperties(&bag), VE_OK);
        ASSERT_TRUE(InitTableProxies());
    }
    fDirect = [this](interp_test::Harness& h, VDBTableContext* t) {
        return modif(t->GetTableProxy(), t, 1, true, true, &h.Context(), fDatabase.Get());
    };
    bool openAfterEmpty = false, closedAfterName = false;
    std::vector<std::string> alerts;
    Run([&](VGuiDriver& d) {
        saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(entry, nullptr) << fRunResult;
        d.Key(36, 0, VString("\r"), fWindow);
        Pass();
        openAfterEmpty = !entry->IsDone();
        d.Type(VString("Named"), fWindow);
        d.Key(36, 0, VString("\r"), fWindow);
        Pass();
        closedAfterName = WaitFor<saisierec_runtime>(&IsInputForm) == nullptr;
        for (const VScriptedQuestion& q : d.GetQuestions())
            if (q.fKind == EQuestionKind::kAlert)
                alerts.push_back(q.fMessage.ToStdString());
    });
    fDirect = nullptr;
    EXPECT_TRUE(openAfterEmpty);
    EXPECT_TRUE(closedAfterName);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Name"), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[0].find("Clients"), std::string::npos) << alerts[0];
    // The accepted record was saved with its name.
    Table(kClients)->AllRecords(0);
    std::string names;
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(Table(kClients)->GotoSelectedRecord(i, 0));
        names += CurrentName() + ";";
    }
    EXPECT_EQ(names, ";Named;");
}

// A dialog of a table's form finds no mandatory value missing: the same
// form, on the same record whose mandatory field is empty, is accepted as
// a dialog and refused (one alert) as the record's input form (a
// selection of one record opens it).
TEST_F(ListFormRunTest, ADialogOfATableFormSkipsTheMandatoryCheckThatItsInputFormMakes)
{
    AddClient("", 1, 0);
    // The record is not held here: the process may modify it.
    (void)Table(kClients)->UnloadCurrentRecord(true);
    {
        VRefPtr<CDB8ZTable> table = AdoptRef(fDatabase.Get()->GetCritHandle(kClients)->RetainDB8ZTable());
        VValueBag bag;
        DB8ZBagKeys::mandatory.Set(&bag, true);
        ASSERT_EQ(table->GetField(int16_t(1))->SetExtraProperties(&bag), VE_OK);
        ASSERT_TRUE(InitTableProxies());
    }
    // The input form is also the table's form "Entry" of a project.
    const std::string project = fDir + "/Project/";
    std::filesystem::create_directories(project + "Sources/TableForms/1/Entry");
    std::ofstream(project + "Clients.8ZProject") << "{}";
    std::ofstream(project + "Sources/TableForms/1/Entry/form.8ZForm") << kInputForm;
    VFile file(VFilePath(VString((project + "Clients.8ZProject").c_str())));
    ASSERT_TRUE(fDatabase->_Init_Project(&file));
    struct Case {
        const char* fCode;
        bool fAccepted;
        size_t fAlerts;
    };
    for (const Case& c :
         {Case{"Open dialog([Clients];\"Entry\")", true, 0}, Case{"Modify selection([Clients])", false, 1}}) {
        SCOPED_TRACE(c.fCode);
        fCode = c.fCode;
        bool closed = false;
        size_t alerts = 0;
        Run([&](VGuiDriver& d) {
            saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
            ASSERT_NE(entry, nullptr) << fRunResult;
            d.Key(36, 0, VString("\r"), fWindow);
            Pass();
            closed = WaitFor<saisierec_runtime>(&IsInputForm) == nullptr;
            for (const VScriptedQuestion& q : d.GetQuestions())
                alerts += q.fKind == EQuestionKind::kAlert ? 1 : 0;
            if (!closed)
                d.Key(53, 0, VString(), fWindow);
        });
        EXPECT_EQ(closed, c.fAccepted);
        EXPECT_EQ(fOK, c.fAccepted);
        EXPECT_EQ(alerts, c.fAlerts);
    }
}

// The record actions of a record's input form follow where the record
// lies in the selection and whether it may be modified.
TEST_F(ListFormRunTest, TheRecordActionsFollowThePlaceOfTheRecordAndWhetherItMayBeModified)
{
    AddClients(3);
    const char* names[] = {"firstRecord", "previousRecord", "nextRecord", "lastRecord", "deleteRecord"};
    struct Case {
        int32_t fPosition;
        bool fModifiable;
        std::string fEnabled;
    };
    for (const Case& c : {Case{0, false, "nextRecord lastRecord"},
                          Case{1, true, "firstRecord previousRecord nextRecord lastRecord deleteRecord"},
                          Case{2, true, "firstRecord previousRecord deleteRecord"}}) {
        SCOPED_TRACE(c.fPosition);
        Table(kClients)->AllRecords(0);
        fDirect = [this, c](interp_test::Harness& h, VDBTableContext* t) {
            return modif(t->GetTableProxy(), t, c.fPosition, c.fModifiable, true, &h.Context(), fDatabase.Get());
        };
        std::string enabled = "?";
        Run([&](VGuiDriver& d) {
            saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
            ASSERT_NE(entry, nullptr) << fRunResult;
            V8ZActionUIStateCollection states;
            for (const char* name : names)
                (void)states.Insert(VString(name));
            entry->IAH_GetActionsStatus(states);
            enabled.clear();
            for (const char* name : names)
                if (states.GetActionState(VString(name)).IsEnabled())
                    enabled += std::string(enabled.empty() ? "" : " ") + name;
            d.Key(53, 0, VString(), fWindow);
            Pass();
        });
        fDirect = nullptr;
        EXPECT_EQ(enabled, c.fEnabled);
    }
}

// A field's default value fills the entry of a new record, and only
// there: an existing record opened in the same input form keeps its value.
TEST_F(ListFormRunTest, ADefaultValueFillsANewRecordOnly)
{
    AddClients(2);
    fListForm = kListFormWithAdd;
    std::string input(kInputForm);
    const std::string code = R"("code": {"type": "input", "left": 5, "top": 70, "width": 60, "height": 20, )"
                             R"("dataSource": "[Clients]Code", "defaultValue": "77"},)";
    input.insert(input.find("\"next\""), code);
    fInputFormText = input.c_str();
    std::string newCode = "?", existingCode = "?";
    Run([&](VGuiDriver& d) {
        saisierec_list* list = WaitFor<saisierec_list>();
        ASSERT_NE(list, nullptr);
        const VRect footer = list->GetList().GetBreakBounds();
        d.Click(fWindow, VPoint{20, footer.GetBottom() + 10});
        saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(entry, nullptr) << fRunResult;
        newCode = entry->GetObjectValueText(entry->FindObjectByName(VString("code"))).ToStdString();
        d.Key(53, 0, VString(), fWindow);
        list = WaitFor<saisierec_list>();
        ASSERT_NE(list, nullptr);
        d.Key(53, 0, VString(), fWindow);
    });
    fDirect = [this](interp_test::Harness& h, VDBTableContext* t) {
        return modif(t->GetTableProxy(), t, 1, true, true, &h.Context(), fDatabase.Get());
    };
    fListForm = kClientsListForm;
    Run([&](VGuiDriver& d) {
        saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(entry, nullptr) << fRunResult;
        existingCode = entry->GetObjectValueText(entry->FindObjectByName(VString("code"))).ToStdString();
        d.Key(53, 0, VString(), fWindow);
    });
    // A new record whose field was written before the form opened (a
    // related record made from a typed value, say) keeps that value.
    std::string writtenCode = "?";
    fDirect = [this](interp_test::Harness& h, VDBTableContext* t) {
        if (!t->CreateRecord(0) || t->GetCurrentRecord() == nullptr)
            return false;
        (void)t->GetCurrentRecord()->SetFieldVValue(2, new VLong(5), 2);   // the record owns it
        return modif(t->GetTableProxy(), t, -3, true, true, &h.Context(), fDatabase.Get());
    };
    Run([&](VGuiDriver& d) {
        saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(entry, nullptr) << fRunResult;
        writtenCode = entry->GetObjectValueText(entry->FindObjectByName(VString("code"))).ToStdString();
        d.Key(53, 0, VString(), fWindow);
    });
    fDirect = nullptr;
    EXPECT_EQ(newCode, "77");
    EXPECT_NE(existingCode, "77");
    EXPECT_EQ(writtenCode, "5");
}

// A styled entry on a text field: typed into, made bold from its text
// menu and accepted, the field holds span text, or RTF for an entry that
// stores RTF, with the typed character in a bold run.
TEST_F(ListFormRunTest, AStyledFieldStoresTheTypedTextWithItsStyles)
{
    AddClients(3);
    ASSERT_TRUE(InitTableProxies());
    std::string input(kInputForm);
    const std::string source = R"("dataSource": "[Clients]Name")";
    input.replace(input.find(source), source.size(), source + R"(, "styledText": true)");
    fInputFormText = input.c_str();
    int32_t record = 1;
    fDirect = [this, &record](interp_test::Harness& h, VDBTableContext* t) {
        return modif(t->GetTableProxy(), t, record, true, true, &h.Context(), fDatabase.Get());
    };
    // Each format on a record of its own, which starts plain.
    for (const bool rtf : {false, true}) {
        SCOPED_TRACE(rtf ? "RTF" : "span text");
        record = rtf ? 2 : 1;
        const char* typed = rtf ? "R" : "Z";
        bool styled = false;
        Run([&](VGuiDriver& d) {
            saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
            ASSERT_NE(entry, nullptr) << fRunResult;
            Pass();
            auto* name = dynamic_cast<VFormObject_TextEdit_MultiStyle*>(entry->FindObjectByName(VString("name")));
            ASSERT_NE(name, nullptr);
            styled = name->IsStyledText();
            name->SetMultistyleFormatRTF(rtf);
            d.Click(fWindow, VPoint{20, 15});
            Pass();
            name->SelectContextMenuItemByCommandID(VString("SelectAll"));
            d.Type(VString(typed), fWindow);
            Pass();
            name->SelectContextMenuItemByCommandID(VString("SelectAll"));
            name->SelectContextMenuItemByCommandID(VString("Style:Bold"));
            Pass();
            d.Click(fWindow, VPoint{100, 50});   // accept
            Pass();
        });
        EXPECT_TRUE(styled);
        VDBTableContext* t = Table(kClients);
        t->AllRecords(0);
        // The record modified holds the styled text.
        ASSERT_TRUE(t->GotoSelectedRecord(record, 4));
        const std::string stored = CurrentName();
        VStyledText text;
        if (rtf) {
            ASSERT_EQ(stored.rfind("{\\rtf", 0), 0u) << stored;
            ASSERT_TRUE(VStyledText::ParseRTF(VString(stored.c_str()), text)) << stored;
        } else {
            ASSERT_TRUE(VStyledText::ParseSpan(VString(stored.c_str()), text)) << stored;
        }
        EXPECT_EQ(text.GetText().ToStdString(), typed) << stored;
        uint32_t mixed = 0;
        EXPECT_TRUE(text.GetStyle(0, 1, mixed).fBold) << stored;
    }
    fDirect = nullptr;
}

// A field enumerated in the structure offers the list of its enumeration
// when its entry takes the focus: the item chosen is typed and stored.
TEST_F(ListFormRunTest, AnEnumeratedFieldOffersItsListOnFocus)
{
    AddClients(2);
    VRefPtr<CDB8ZTable> clients = AdoptRef(fDatabase.Get()->GetCritHandle(kClients)->RetainDB8ZTable());
    VValueBag extra;
    DB8ZBagKeys::enumeration_id.Set(&extra, 31);
    ASSERT_EQ(clients->GetField(1)->SetExtraProperties(&extra), VE_OK);
    ASSERT_TRUE(InitTableProxies());
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(fDatabase.Get()));
    const bool own = !lists;
    if (own) {
        lists = AdoptRef(new VEnumManager);
        VEnumManager::SetManager(fDatabase.Get(), lists.Get());
    }
    VRefPtr<VTree> cities = AdoptRef(new VTree());
    (void)cities->NewChild(VString("Paris"), 0, nullptr);
    (void)cities->NewChild(VString("Rome"), 0, nullptr);
    lists->SetList(31, VString("Cities"), *cities);
    VRefPtr<VFolder> resources =
        AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    ASSERT_TRUE(dialogs);
    gDatabase_dial8z = dialogs.Get();
    ovak_test::ChoiceListPresenter presenter;
    presenter.fAnswers = {2};
    std::string typed;
    // The first record, which the fixture's own context does not hold.
    fDirect = [this](interp_test::Harness& h, VDBTableContext* t) {
        return modif(t->GetTableProxy(), t, 1, true, true, &h.Context(), fDatabase.Get());
    };
    Run([&](VGuiDriver& d) {
        saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(entry, nullptr) << fRunResult;
        Pass();
        auto* name = dynamic_cast<VFormObject_TextEdit*>(entry->FindObjectByName(VString("name")));
        ASSERT_NE(name, nullptr);
        typed = name->GetEditedText().ToStdString();
        d.Key(53, 0, VString(), fWindow);
    });
    fDirect = nullptr;
    gDatabase_dial8z = nullptr;
    if (own)
        VEnumManager::SetManager(fDatabase.Get(), nullptr);
    EXPECT_EQ(presenter.fShown, (std::vector<std::string>{"GetEnumList|Paris|Rome"}));
    EXPECT_EQ(typed, "Rome");
}

// A field whose enumerated list is editable by the user leads from the
// pick dialog to the edit dialog: the entry appended there is typed into
// the field, and the list is saved back with it.
TEST_F(ListFormRunTest, AnEditableEnumeratedListIsEditedFromDataEntry)
{
    AddClients(2);
    VRefPtr<CDB8ZTable> clients = AdoptRef(fDatabase.Get()->GetCritHandle(kClients)->RetainDB8ZTable());
    VValueBag extra;
    DB8ZBagKeys::enumeration_id.Set(&extra, 32);
    ASSERT_EQ(clients->GetField(1)->SetExtraProperties(&extra), VE_OK);
    ASSERT_TRUE(InitTableProxies());
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(fDatabase.Get()));
    const bool own = !lists;
    if (own) {
        lists = AdoptRef(new VEnumManager(fDatabase.Get()));
        VEnumManager::SetManager(fDatabase.Get(), lists.Get());
    }
    VRefPtr<VTree> cities = AdoptRef(new VTree());
    (void)cities->NewChild(VString("Paris"), 0, nullptr);
    cities->GetProperties().fEditable = true;
    cities->GetProperties().fEditableSet = true;
    lists->SetList(32, VString("Towns"), *cities);
    const bool writable = fDatabase.Get()->IsStructureWritable();
    fDatabase.Get()->SetStructureWritable(true);
    VRefPtr<VFolder> resources =
        AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    ASSERT_TRUE(dialogs);
    gDatabase_dial8z = dialogs.Get();
    ovak_test::EnumDialogsPresenter presenter;
    presenter.Click("bModify");
    presenter.Click("bAppend");
    presenter.TypeThenClick("Venice", "bOk");
    std::string typed;
    fDirect = [this](interp_test::Harness& h, VDBTableContext* t) {
        return modif(t->GetTableProxy(), t, 1, true, true, &h.Context(), fDatabase.Get());
    };
    Run([&](VGuiDriver& d) {
        saisierec_runtime* entry = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(entry, nullptr) << fRunResult;
        Pass();
        auto* name = dynamic_cast<VFormObject_TextEdit*>(entry->FindObjectByName(VString("name")));
        ASSERT_NE(name, nullptr);
        typed = name->GetEditedText().ToStdString();
        d.Key(53, 0, VString(), fWindow);
    });
    fDirect = nullptr;
    gDatabase_dial8z = nullptr;
    fDatabase.Get()->SetStructureWritable(writable);
    VRefPtr<VTree> saved = AdoptRef(lists->CreateVTreeFromEnum(32));
    if (own)
        VEnumManager::SetManager(fDatabase.Get(), nullptr);
    EXPECT_EQ(presenter.fShown, (std::vector<std::string>{"GetEnumList|Paris", "ModifyEnumList|Paris"}));
    EXPECT_EQ(typed, "Venice");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->GetChildCount(), 2u);
    EXPECT_EQ(saved->GetChildAt(1)->GetText().ToStdString(), "Venice");
}

// The list form's menu bar is the process's extra menu bar while the list
// shows; the input form opened over it shows its own instead, and the
// list's comes back when the input form closes.
TEST_F(ListFormRunTest, TheInputFormsMenuBarStandsForTheListsWhileItIsOpen)
{
    AddClients(5);
    const std::string menusPath = ::testing::TempDir() + "list-menus.json";
    std::ofstream(menusPath) << R"({"bars":[
        {"id":4,"name":"ListBar","items":[{"title":"Lists","link":1}]},
        {"id":5,"name":"InputBar","items":[{"title":"Records","link":1}]}],
      "menus":[{"link":1,"title":"Common","items":[{"title":"Item","method":"Nothing"}]}]})";
    VFile menus{VFilePath(VString(menusPath.c_str()))};
    LoadProjectDesignLists(fDatabase.Get(), nullptr, &menus);
    std::string list(kClientsListForm), input(kInputForm);
    list.insert(1, R"("menuBar": "ListBar",)");
    input.insert(1, R"("menuBar": "InputBar",)");
    fListForm = list.c_str();
    fInputFormText = input.c_str();
    std::vector<int32_t> extra;
    int32_t process = 0;
    auto note = [&] {
        VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(process);
        extra.push_back(controller != nullptr ? controller->GetExtraMenuBarNumber() : -1);
    };
    Run([&](VGuiDriver& d) {
        saisierec_list* shown = WaitFor<saisierec_list>();
        ASSERT_NE(shown, nullptr) << fRunResult;
        process = shown->GetProcessNumber();
        note();
        const VRect row = shown->GetList().GetOneRecordBodyBounds(2);
        d.DoubleClick(fWindow, VPoint{20, row.y + row.height / 2});
        ASSERT_NE(WaitFor<saisierec_runtime>(&IsInputForm), nullptr);
        note();
        d.Key(53, 0, VString(), fWindow);
        ASSERT_NE(WaitFor<saisierec_list>([](saisierec_list& e) { return e.GetInputForm() == nullptr; }), nullptr);
        note();
        d.Key(53, 0, VString(), fWindow);
    });
    EXPECT_EQ(extra, (std::vector<int32_t>{4, 5, 4}));
    DropDesignLists(fDatabase.Get());
    std::remove(menusPath.c_str());
}

TEST_F(ListFormRunTest, AClickOnTheHighlightedRowEditsItInPlaceOnceNoSecondClickFollows)
{
    AddClients(6);
    fCode = "Modify selection([Clients];1;True)";
    bool waited = false, doubleOpened = false;
    int32_t editedAfterWait = -1, editedAfterClose = -2, editedAfterDouble = -2, editedBeforeCancel = -1;
    std::string focusAfterWait;
    Run([&](VGuiDriver& d) {
        saisierec_list* list = WaitFor<saisierec_list>();
        ASSERT_NE(list, nullptr) << fRunResult;
        VFormListContext& rows = list->GetList();
        auto at = [&rows](int32_t inRow) {
            const VRect r = rows.GetOneRecordBodyBounds(inRow);
            return VPoint{20, r.y + r.height / 2};
        };
        const uint32_t interval = VSystem::GetDoubleClicTicks();
        // A click highlights row 2 (the list's first synchronisation may
        // take a click); a later one on the highlighted row waits.
        for (int i = 0; i < 2 && !(rows.IsRecordSelected(2) && rows.CountSelectedRecords() == 1); ++i) {
            d.GetClock().Advance(interval + 2);
            d.Click(fWindow, at(2));
            Pass();
        }
        ASSERT_TRUE(rows.IsRecordSelected(2));
        EXPECT_EQ(rows.GetEditedRow(), -1);   // a click on a row not highlighted only highlights it
        d.GetClock().Advance(interval + 2);
        d.Click(fWindow, at(2));
        Pass();
        waited = rows.HasPendingEdition() && rows.GetEditedRow() == -1;
        // Once the interval has passed, the row opens and its entry takes the click.
        d.GetClock().Advance(interval + 2);
        Pass();
        editedAfterWait = rows.GetEditedRow();
        focusAfterWait = list->GetFocus() != nullptr ? list->GetFocus()->GetName().ToStdString() : "";
        d.Type(VString("X"), fWindow);
        Pass();
        // A click on another row saves the edited one and highlights the other.
        d.GetClock().Advance(interval + 2);
        d.Click(fWindow, at(4));
        Pass();
        editedAfterClose = rows.GetEditedRow();
        // A double-click on the highlighted row runs its action, no edition.
        d.GetClock().Advance(interval + 2);
        d.DoubleClick(fWindow, at(4));
        doubleOpened = WaitFor<saisierec_runtime>(&IsInputForm) != nullptr;
        d.Key(53, 0, VString(), fWindow);
        list = WaitFor<saisierec_list>();
        ASSERT_NE(list, nullptr);
        d.GetClock().Advance(interval + 2);
        Pass();
        editedAfterDouble = list->GetList().GetEditedRow();
        // Typing into row 1 then cancelling the list keeps the record (the
        // list's synchronisation after the input form may take a click).
        VFormListContext& again = list->GetList();
        for (int i = 0; i < 3 && !again.HasPendingEdition(); ++i) {
            d.GetClock().Advance(interval + 2);
            d.Click(fWindow, at(1));
            Pass();
        }
        d.GetClock().Advance(interval + 2);
        Pass();
        d.Type(VString("Y"), fWindow);
        Pass();
        editedBeforeCancel = list->GetList().GetEditedRow();
        d.Key(53, 0, VString(), fWindow);
    });
    EXPECT_EQ(editedBeforeCancel, 1);
    EXPECT_TRUE(waited);
    EXPECT_EQ(editedAfterWait, 2);
    EXPECT_EQ(focusAfterWait, "name");
    EXPECT_EQ(editedAfterClose, -1);
    EXPECT_TRUE(doubleOpened);
    EXPECT_EQ(editedAfterDouble, -1);
    VDBTableContext* t = Table(kClients);
    t->AllRecords(0);
    ASSERT_TRUE(t->GotoSelectedRecord(2, 4));
    const std::string edited = CurrentName();
    EXPECT_NE(edited.find('X'), std::string::npos) << edited;
    ASSERT_TRUE(t->GotoSelectedRecord(1, 4));
    EXPECT_EQ(CurrentName(), "client 1001");
}

TEST_F(ListFormRunTest, ANewRecordFromTheListJoinsItOnlyWhenAccepted)
{
    // The add button of the footer opens a new record in the input form;
    // Escape cancels it. The accept button saves it into the list and
    // opens another new record, which Escape then drops.
    struct Case {
        bool fAccept;
        int32_t fRows;
    };
    for (const Case& c : {Case{false, 5}, Case{true, 6}}) {
        SCOPED_TRACE(c.fAccept);
        Table(kClients)->Truncate();
        AddClients(5);
        fListForm = kListFormWithAdd;
        int32_t rowsAfter = -1, rowsWhileAdding = -1;
        std::string secondName = "?";
        Run([&](VGuiDriver& d) {
            saisierec_list* list = WaitFor<saisierec_list>();
            ASSERT_NE(list, nullptr);
            const VRect footer = list->GetList().GetBreakBounds();
            d.Click(fWindow, VPoint{20, footer.GetBottom() + 10});
            saisierec_runtime* input = WaitFor<saisierec_runtime>(&IsInputForm);
            ASSERT_NE(input, nullptr);
            d.Type(VString("new one"), fWindow);
            Pass();
            if (c.fAccept) {
                d.Click(fWindow, VPoint{80, 50});
                Pass(300);
                input = Shown<saisierec_runtime>(&IsInputForm);
                ASSERT_NE(input, nullptr);   // add mode: another new record
                secondName = input->GetObjectValueText(input->FindObjectByName(VString("name"))).ToStdString();
                rowsWhileAdding = list->GetList().CountRecords();
            }
            d.Key(53, 0, VString(), fWindow);
            list = WaitFor<saisierec_list>();
            ASSERT_NE(list, nullptr);
            rowsAfter = list->GetList().CountRecords();
            d.Key(53, 0, VString(), fWindow);
        });
        EXPECT_EQ(rowsAfter, c.fRows);
        EXPECT_EQ(fCount, c.fRows);
        EXPECT_EQ(Table(kClients)->CountRecords(), c.fRows);
        if (c.fAccept) {
            EXPECT_EQ(rowsWhileAdding, 6);
            EXPECT_EQ(secondName, "");
        }
    }
}

// The input form over the list: "lastRecord" moves it, "nextRecord" at the
// end leaves it on its record with nothing asked; the name takes typing and
// accepting saves it only when the list lets its records be modified.
TEST_F(ListFormRunTest, TheInputFormStaysAtTheEndOfTheSelectionAndSavesOnlyWhatTheListModifies)
{
    struct Case {
        const char* fCode;
        const char* fSaved;
    };
    for (const Case& c : {Case{"Modify selection([Clients])", "X"}, Case{"Show selection([Clients])", "client 1004"}}) {
        SCOPED_TRACE(c.fCode);
        Table(kClients)->Truncate();
        AddClients(5);
        fCode = c.fCode;
        bool stayed = false;
        std::string action, shownAtEnd;
        Run([&](VGuiDriver& d) {
            saisierec_list* list = WaitFor<saisierec_list>();
            ASSERT_NE(list, nullptr);
            const VRect row = list->GetList().GetOneRecordBodyBounds(2);
            d.DoubleClick(fWindow, VPoint{20, row.y + row.height / 2});
            auto showing = [](const char* inName) {
                return [inName](saisierec_runtime& e) {
                    VFormObject_runtime* o = e.FindObjectByName(VString("name"));
                    return IsInputForm(e) && o != nullptr && e.GetObjectValueText(o).ToStdString() == inName;
                };
            };
            saisierec_runtime* input = WaitFor<saisierec_runtime>(showing("client 1002"));
            ASSERT_NE(input, nullptr);
            d.Click(fWindow, VPoint{150, 50});   // last
            input = WaitFor<saisierec_runtime>(showing("client 1004"));
            ASSERT_NE(input, nullptr);
            d.Type(VString("X"), fWindow);
            Pass();
            d.Click(fWindow, VPoint{20, 50});   // next, at the end
            Pass(300);
            stayed = Shown<saisierec_runtime>(&IsInputForm) == input && !input->IsDone();
            action = input->GetActionName().ToStdString();
            shownAtEnd = input->GetObjectValueText(input->FindObjectByName(VString("name"))).ToStdString();
            d.Click(fWindow, VPoint{80, 50});   // accept
            list = WaitFor<saisierec_list>();
            ASSERT_NE(list, nullptr);
            d.Key(53, 0, VString(), fWindow);
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(action, "none");
        EXPECT_EQ(shownAtEnd, c.fSaved);
        VDBTableContext* t = Table(kClients);
        t->AllRecords(0);
        ASSERT_TRUE(t->GotoSelectedRecord(4, 4));
        EXPECT_EQ(CurrentName(), c.fSaved);
    }
}

// "deleteRecord" in the input form asks first: agreed, the record is
// deleted and its row leaves the list; refused, the form stays.
TEST_F(ListFormRunTest, DeletingFromTheInputFormRemovesTheRecordOnceTheUserAgrees)
{
    struct Case {
        int32_t fAnswer;   // 0 yes, 1 no
        int32_t fRows;
    };
    for (const Case& c : {Case{0, 4}, Case{1, 5}}) {
        SCOPED_TRACE(c.fAnswer);
        Table(kClients)->Truncate();
        AddClients(5);
        int32_t rowsAfter = -1;
        bool stayed = false;
        std::string shown;
        Run([&](VGuiDriver& d) {
            saisierec_list* list = WaitFor<saisierec_list>();
            ASSERT_NE(list, nullptr);
            const VRect row = list->GetList().GetOneRecordBodyBounds(1);
            d.DoubleClick(fWindow, VPoint{20, row.y + row.height / 2});
            saisierec_runtime* input = WaitFor<saisierec_runtime>(&IsInputForm);
            ASSERT_NE(input, nullptr);
            shown = input->GetObjectValueText(input->FindObjectByName(VString("name"))).ToStdString();
            d.AnswerNextAlert(c.fAnswer);
            d.Click(fWindow, VPoint{215, 50});   // delete
            Pass(300);
            stayed = Shown<saisierec_runtime>(&IsInputForm) == input;
            if (stayed)
                d.Key(53, 0, VString(), fWindow);
            list = WaitFor<saisierec_list>();
            ASSERT_NE(list, nullptr);
            rowsAfter = list->GetList().CountRecords();
            d.Key(53, 0, VString(), fWindow);
        });
        EXPECT_EQ(stayed, c.fAnswer == 1);
        EXPECT_EQ(rowsAfter, c.fRows);
        EXPECT_EQ(Table(kClients)->CountRecords(), c.fRows);
        VDBTableContext* t = Table(kClients);
        t->AllRecords(0);
        // The record shown is the one gone, or still there.
        bool found = false;
        for (int32_t i = 0; i < t->CountSelectedRecords(); ++i) {
            ASSERT_TRUE(t->GotoSelectedRecord(i, 4));
            found = found || CurrentName() == shown;
        }
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(found, c.fAnswer == 1) << shown;
    }
}

// One record's data entry loop: the record actions save and show the next
// record in the same form, and close it at the end of the selection;
// "deleteRecord" deletes the record shown; a new record saved becomes the
// selection.
TEST_F(ListFormRunTest, TheRecordEntryLoopSavesMovesAndDeletesInOneForm)
{
    auto entering = [this](int32_t inPosition) {
        fDirect = [this, inPosition](interp_test::Harness& h, VDBTableContext* t) {
            if (inPosition == -3 && !t->CreateRecord(3))
                return false;
            return modif(t->GetTableProxy(), t, inPosition, true, true, &h.Context(), fDatabase.Get());
        };
    };
    auto showing = [](const char* inName) {
        return [inName](saisierec_runtime& e) {
            VFormObject_runtime* o = e.FindObjectByName(VString("name"));
            return o != nullptr && e.GetObjectValueText(o).ToStdString() == inName;
        };
    };
    VDBTableContext* t = Table(kClients);
    auto names = [this, t] {
        std::string all;
        t->AllRecords(0);
        for (int32_t i = 0; i < t->CountSelectedRecords(); ++i)
            if (t->GotoSelectedRecord(i, 4))
                all += CurrentName() + ";";
        return all;
    };
    {
        SCOPED_TRACE("next");
        AddClients(5);
        entering(3);
        bool sameForm = false;
        Run([&](VGuiDriver& d) {
            saisierec_runtime* first = WaitFor<saisierec_runtime>(showing("client 1003"));
            ASSERT_NE(first, nullptr);
            d.Type(VString("X"), fWindow);
            Pass();
            d.Click(fWindow, VPoint{20, 50});   // next
            saisierec_runtime* second = WaitFor<saisierec_runtime>(showing("client 1004"));
            ASSERT_NE(second, nullptr);
            sameForm = second == first;
            d.Type(VString("Y"), fWindow);
            Pass();
            d.Click(fWindow, VPoint{20, 50});   // next, at the end: saved, closed
        });
        EXPECT_TRUE(sameForm);
        EXPECT_TRUE(fOK);
        EXPECT_EQ(names(), "client 1000;client 1001;client 1002;X;Y;");
    }
    {
        SCOPED_TRACE("delete");
        Table(kClients)->Truncate();
        AddClients(3);
        entering(1);
        Run([&](VGuiDriver& d) {
            ASSERT_NE(WaitFor<saisierec_runtime>(showing("client 1001")), nullptr);
            d.AnswerNextAlert(0);
            d.Click(fWindow, VPoint{215, 50});
        });
        EXPECT_FALSE(fOK);
        EXPECT_EQ(names(), "client 1000;client 1002;");
    }
    {
        SCOPED_TRACE("new");
        Table(kClients)->Truncate();
        AddClients(3);
        entering(-3);
        Run([&](VGuiDriver& d) {
            ASSERT_NE(WaitFor<saisierec_runtime>(showing("")), nullptr);
            d.Type(VString("new one"), fWindow);
            Pass();
            d.Click(fWindow, VPoint{80, 50});
        });
        EXPECT_TRUE(fOK);
        EXPECT_EQ(fCount, 1);   // the selection is the record saved
        EXPECT_EQ(names(), "client 1000;client 1001;client 1002;new one;");
    }
    fDirect = nullptr;
}

TEST_F(ListFormRunTest, AOneRecordSelectionOpensTheInputFormDirectly)
{
    AddClients(1);
    Run([&](VGuiDriver& d) {
        saisierec_runtime* input = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(input, nullptr);
        d.Click(fWindow, VPoint{80, 50});   // accept
    });
    EXPECT_TRUE(fOK);
}

TEST_F(ListFormRunTest, ABadModeRaisesAnErrorAndShowsNothing)
{
    AddClients(3);
    fCode = "Show selection([Clients];7)";
    bool shown = false;
    Run([&](VGuiDriver&) {
        Pass(200);
        shown = Shown<saisierec_runtime>() != nullptr;
    });
    EXPECT_FALSE(shown);
    EXPECT_EQ(fRunResult, 48);
}

namespace {

// Shows every built-in dialog and answers it at once with OK, noting its
// name and its variables.
class RecordingPresenter : public I8ZDialogPresenter {
public:
    RecordingPresenter() : fPrevious(Current()) { Current() = this; }
    ~RecordingPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        std::string shown = inDialog->GetFormName().ToStdString();
        for (const char* name : {"mess0", "mess1", "mess2", "mess3"}) {
            VString value;
            (void)inDialog->GetString(VString(name), value);
            shown += "|" + value.ToStdString();
        }
        fShown.push_back(shown);
        return true;
    }
    bool RunModal(V8ZDialog* inDialog) override
    {
        inDialog->Validate();
        return true;
    }
    std::vector<std::string> fShown;

private:
    I8ZDialogPresenter* fPrevious;
};

}   // namespace

TEST_F(ListFormRunTest, ARecordLockedByAnotherProcessOpensReadOnlyAfterTheLockReport)
{
    AddClients(10);
    RecordingPresenter presenter;
    ASSERT_TRUE(HoldRecordForAnotherProcess(3));
    VDBTableContext* theirs = Table(kClients);
    std::string typed = "?";
    Run([&](VGuiDriver& d) {
        saisierec_list* list = WaitFor<saisierec_list>();
        ASSERT_NE(list, nullptr);
        const VRect row = list->GetList().GetOneRecordBodyBounds(3);
        d.DoubleClick(fWindow, VPoint{20, row.y + row.height / 2});
        saisierec_runtime* input = WaitFor<saisierec_runtime>(&IsInputForm);
        ASSERT_NE(input, nullptr);
        d.Type(VString("X"), fWindow);
        Pass();
        // The field's entry takes no typing while the record is read-only.
        auto* name = dynamic_cast<VFormObject_TextEdit*>(input->FindObjectByName(VString("name")));
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(name->AcceptsTyping());
        ASSERT_NE(name->GetVFrameTextEdit(), nullptr);
        typed = name->GetVFrameTextEdit()->GetText().ToStdString();
        d.Click(fWindow, VPoint{80, 50});   // accept: nothing may be saved
        list = WaitFor<saisierec_list>();
        ASSERT_NE(list, nullptr);
        d.Key(53, 0, VString(), fWindow);
    });
    gDatabase_dial8z = nullptr;
    ASSERT_EQ(presenter.fShown.size(), 1u);
    const std::string& shown = presenter.fShown[0];
    EXPECT_EQ(shown.substr(0, shown.find('|')), "messdejaoccupe2");
    EXPECT_NE(shown.find("another user"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.rfind('|') + 1), "Lock holder");
    EXPECT_EQ(typed, "client 1003");
    (void)theirs->UnloadCurrentRecord(false);
    ASSERT_TRUE(theirs->GotoSelectedRecord(3, 4));
    EXPECT_EQ(CurrentName(), "client 1003");
}

namespace {

// The names of the Clients in the order of their records.
std::string ClientNames(VDBTableContext* inTable, const std::function<std::string()>& inCurrentName)
{
    inTable->AllRecords(0);
    std::string names;
    for (int32_t i = 0; i < inTable->CountSelectedRecords(); ++i) {
        if (!inTable->GotoSelectedRecord(i, 4))
            return "unreadable";
        names += (names.empty() ? "" : ",") + inCurrentName();
    }
    return names;
}

}   // namespace

// Enter new record opens the input form on a new, empty record: Return
// saves it with the typed name and makes it the selection (OK 1), Escape
// drops it (OK 0). With "*" the form shows without scroll bars.
TEST_F(ListFormRunTest, EnterNewRecordSavesTheTypedRecordOnlyWhenAccepted)
{
    struct Case {
        const char* fCode;
        uint16_t fKey;
        const char* fKeyText;
        bool fOK;
        bool fScrollBars;
    };
    for (const Case& c : {Case{"Enter new record([Clients])", 36, "\r", true, true},
                          Case{"Enter new record([Clients])", 53, "", false, true},
                          Case{"Enter new record([Clients];*)", 36, "\r", true, false}}) {
        SCOPED_TRACE(std::string(c.fCode) + " key " + std::to_string(c.fKey));
        Table(kClients)->Truncate();
        AddClients(3);
        fCode = c.fCode;
        bool scrollBars = !c.fScrollBars;
        std::string shownName = "?";
        Run([&](VGuiDriver& d) {
            saisierec_runtime* input = WaitFor<saisierec_runtime>(&IsInputForm);
            ASSERT_NE(input, nullptr) << fRunResult;
            scrollBars = input->ShowsWindowScrollBars();
            shownName = input->GetObjectValueText(input->FindObjectByName(VString("name"))).ToStdString();
            d.Type(VString("new one"), fWindow);
            Pass();
            d.Key(c.fKey, 0, VString(c.fKeyText), fWindow);
        });
        EXPECT_EQ(fRunResult, 0);
        EXPECT_EQ(fOK, c.fOK);
        EXPECT_EQ(shownName, "");
        EXPECT_EQ(scrollBars, c.fScrollBars);
        EXPECT_EQ(fCount, c.fOK ? 1 : 3);
        EXPECT_EQ(ClientNames(Table(kClients), [this] { return CurrentName(); }),
                  c.fOK ? "client 1000,client 1001,client 1002,new one" : "client 1000,client 1001,client 1002");
    }
}

// Modify current record opens the input form on the current record of the
// selection: Return saves the change (OK 1), Escape leaves the record as
// it was (OK 0); the selection stays.
TEST_F(ListFormRunTest, ModifyCurrentRecordSavesTheChangeOnlyWhenAccepted)
{
    struct Case {
        uint16_t fKey;
        const char* fKeyText;
        bool fOK;
        const char* fNames;
    };
    for (const Case& c : {Case{36, "\r", true, "client 1000,X,client 1002"},
                          Case{53, "", false, "client 1000,client 1001,client 1002"}}) {
        SCOPED_TRACE(c.fKey);
        Table(kClients)->Truncate();
        AddClients(3);
        fCode = "Select record by number([Clients];2)\nModify current record([Clients])";
        std::string shownName = "?";
        Run([&](VGuiDriver& d) {
            saisierec_runtime* input = WaitFor<saisierec_runtime>(&IsInputForm);
            ASSERT_NE(input, nullptr) << fRunResult;
            shownName = input->GetObjectValueText(input->FindObjectByName(VString("name"))).ToStdString();
            d.Type(VString("X"), fWindow);
            Pass();
            d.Key(c.fKey, 0, VString(c.fKeyText), fWindow);
        });
        EXPECT_EQ(fRunResult, 0);
        EXPECT_EQ(fOK, c.fOK);
        EXPECT_EQ(shownName, "client 1001");
        EXPECT_EQ(fCount, 3);
        EXPECT_EQ(ClientNames(Table(kClients), [this] { return CurrentName(); }), c.fNames);
    }
}

namespace {

// The input form with the name and a label of another table.
const char* kInputFormWithLabel = R"({
  "width": 300, "height": 120,
  "pages": [null, {"objects": {
    "name": {"type": "input", "left": 5, "top": 5, "width": 150, "height": 20, "dataSource": "[Clients]Name"},
    "label": {"type": "input", "left": 5, "top": 70, "width": 150, "height": 20, "dataSource": "[Orders]Label"},
    "ok": {"type": "button", "action": "accept", "focusable": false, "left": 70, "top": 40, "width": 60, "height": 20}
  }}]
})";

void SetFieldAttributes(CDB8ZBase* inBase, int16_t inTable, int16_t inField, bool inEnterable, bool inModifiable)
{
    VRefPtr<CDB8ZTable> table = AdoptRef(inBase->RetainTable(inTable));
    ASSERT_TRUE(table);
    VValueBag bag;
    DB8ZBagKeys::enterable.Set(&bag, inEnterable);
    DB8ZBagKeys::modifiable.Set(&bag, inModifiable);
    ASSERT_EQ(table->GetField(inField)->SetExtraProperties(&bag), VE_OK);
}

}   // namespace

// Typing reaches a field only when the structure lets it be entered, and
// modified, or the record is being added. A field of another table that
// may not be modified still takes typing.
TEST_F(ListFormRunTest, TypingReachesAFieldByItsStructureAttributesAndTheRecordShown)
{
    struct Case {
        bool fNew;
        bool fEnterable;
        bool fModifiable;
        bool fTakesTyping;
    };
    for (const Case& c :
         {Case{false, true, true, true}, Case{false, false, true, false}, Case{false, true, false, false},
          Case{false, false, false, false}, Case{true, true, false, true}, Case{true, false, true, false}}) {
        SCOPED_TRACE(std::string(c.fNew ? "new" : "modify") + (c.fEnterable ? " enterable" : "") +
                     (c.fModifiable ? " modifiable" : ""));
        Table(kClients)->Truncate();
        AddClients(3);
        SetFieldAttributes(fBase.Get(), kClients, 1, c.fEnterable, c.fModifiable);
        SetFieldAttributes(fBase.Get(), kOrders, 1, true, false);
        fInputFormText = kInputFormWithLabel;
        fCode = c.fNew ? "Enter new record([Clients])"
                       : "Select record by number([Clients];2)\nModify current record([Clients])";
        bool nameTakes = !c.fTakesTyping, labelTakes = false;
        std::string typed = "?";
        Run([&](VGuiDriver& d) {
            saisierec_runtime* input = WaitFor<saisierec_runtime>(&IsInputForm);
            ASSERT_NE(input, nullptr) << fRunResult;
            auto* name = dynamic_cast<VFormObject_TextEdit*>(input->FindObjectByName(VString("name")));
            auto* label = dynamic_cast<VFormObject_TextEdit*>(input->FindObjectByName(VString("label")));
            ASSERT_NE(name, nullptr);
            ASSERT_NE(label, nullptr);
            nameTakes = name->AcceptsTyping();
            labelTakes = label->AcceptsTyping();
            d.Type(VString("X"), fWindow);
            Pass();
            if (name->GetVFrameTextEdit() != nullptr)
                typed = name->GetVFrameTextEdit()->GetText().ToStdString();
            d.Key(36, 0, VString("\r"), fWindow);
        });
        EXPECT_EQ(fRunResult, 0);
        EXPECT_EQ(nameTakes, c.fTakesTyping);
        EXPECT_TRUE(labelTakes);
        const std::string before = c.fNew ? "" : "client 1001";
        EXPECT_EQ(typed, c.fTakesTyping ? "X" : before);
        if (!c.fNew) {
            EXPECT_EQ(ClientNames(Table(kClients), [this] { return CurrentName(); }),
                      c.fTakesTyping ? "client 1000,X,client 1002" : "client 1000,client 1001,client 1002");
        }
    }
    SetFieldAttributes(fBase.Get(), kClients, 1, true, true);
}

// A data entry marked as a dialog window of its own lets its fields take
// typing only where the database lets fields be entered in dialogs. A
// dialog shows no loaded record: its fields are not read-only for that,
// but they are while the current record is loaded read-only.
TEST_F(ListFormRunTest, ADialogWindowTakesTypingIntoFieldsOnlyWhereTheDatabaseAllowsIt)
{
    struct Case {
        bool fDialogWindow;
        bool fAllowed;
        int32_t fLoadMode;   // the current record's loading, -1 for none
        bool fTakesTyping;
    };
    AddClients(3);
    for (const Case& c : {Case{false, false, -1, true}, Case{true, false, -1, false}, Case{true, true, -1, true},
                          Case{false, false, 2, true}, Case{false, false, 4, false}}) {
        SCOPED_TRACE(std::string(c.fDialogWindow ? "dialog window" : "dialog") + (c.fAllowed ? " allowed" : "") +
                     " record loaded " + std::to_string(c.fLoadMode));
        auto* application = new V8ZDatabase_application(nullptr, nullptr, true, false);
        VRefPtr<V8ZDatabase> database = AdoptRef<V8ZDatabase>(application);
        application->_SetDB8ZBase(fBase.Get());
        ASSERT_TRUE(application->_Init_CritHandles());
        application->GetSettings().fStructure = AdoptRef(new VPreferences());
        application->GetSettings().fStructure->SetValue(SettingsInterfaceMisc::fields_enterable_in_dialogs, c.fAllowed);
        application->_ReadLateSettings();
        fDirect = [&](interp_test::Harness& h, VDBTableContext* t) {
            (void)t->UnloadCurrentRecord(false);
            if (c.fLoadMode >= 0 && !t->GotoSelectedRecord(1, uint32_t(c.fLoadMode)))
                return false;
            VRefPtr<VJSONObject> object = AdoptRef(ParseObject(kInputForm));
            VRefPtr<VJSONForm> form =
                AdoptRef(new VJSONForm(database.Get(), t->GetTableProxy(), VString(), nullptr, object.Get()));
            saisierec_runtime entry(database.Get(), t->GetTableProxy(), &h.Context(), fWindow);
            entry.SetDialogWindow(c.fDialogWindow);
            entry.SetLoadedRecord(-1, true);
            entry.SetSkipMandatoryCheck(true);
            int32_t error = 0;
            return RunDataEntryModally(entry, form.Get(), &error);
        };
        bool takes = !c.fTakesTyping;
        std::string typed = "?";
        Run([&](VGuiDriver& d) {
            saisierec_runtime* entry = WaitFor<saisierec_runtime>();
            ASSERT_NE(entry, nullptr) << fRunResult;
            auto* name = dynamic_cast<VFormObject_TextEdit*>(entry->FindObjectByName(VString("name")));
            ASSERT_NE(name, nullptr);
            takes = name->AcceptsTyping();
            d.Type(VString("X"), fWindow);
            Pass();
            if (name->GetVFrameTextEdit() != nullptr)
                typed = name->GetVFrameTextEdit()->GetText().ToStdString();
            d.Key(53, 0, VString(), fWindow);
        });
        fDirect = nullptr;
        EXPECT_EQ(takes, c.fTakesTyping);
        EXPECT_EQ(typed, c.fTakesTyping ? "X" : c.fLoadMode >= 0 ? "client 1001" : "");
        application->_SetDB8ZBase(nullptr);
    }
}

// Without a current record Modify current record opens no window; on a
// record that another process holds it shows the lock report instead of
// the form, on one that is gone an alert. OK is 0 and nothing changes.
TEST_F(ListFormRunTest, ModifyCurrentRecordOpensNoFormWithoutARecordItMayEnter)
{
    fCode = "OK:=1\nModify current record([Clients])";
    bool shown = false;
    Run([&](VGuiDriver&) {
        Pass(200);
        shown = Shown<saisierec_runtime>() != nullptr;
    });
    EXPECT_FALSE(shown);
    EXPECT_EQ(fRunResult, 0);
    EXPECT_FALSE(fOK);

    AddClients(3);
    RecordingPresenter presenter;
    ASSERT_TRUE(HoldRecordForAnotherProcess(1));
    VDBTableContext* theirs = Table(kClients);
    fCode = "Select record by number([Clients];2)\nOK:=1\nModify current record([Clients])";
    shown = false;
    Run([&](VGuiDriver&) {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (presenter.fShown.empty() && VTaskMgr::GetMilliseconds() < deadline)
            Pass(20);
        Pass(200);
        shown = Shown<saisierec_runtime>() != nullptr;
    });
    gDatabase_dial8z = nullptr;
    EXPECT_FALSE(shown);
    EXPECT_EQ(fRunResult, 0);
    EXPECT_FALSE(fOK);
    ASSERT_EQ(presenter.fShown.size(), 1u);
    EXPECT_EQ(presenter.fShown[0].substr(0, presenter.fShown[0].find('|')), "messdejaoccupe2");
    (void)theirs->UnloadCurrentRecord(false);
    EXPECT_EQ(ClientNames(theirs, [this] { return CurrentName(); }), "client 1000,client 1001,client 1002");

    // The current record of the process's selection deleted by another
    // process: one alert, no form.
    fPrepare = [this](VDBBaseContext_db8z* inBase) {
        VDBTableContext* mine = inBase->GetTableContext(kClients, true);
        (void)mine->GotoSelectedRecord(1, 0);
        (void)mine->UnloadCurrentRecord(true);
        VDBTableContext* other = Table(kClients);
        other->AllRecords(0);
        (void)other->GotoSelectedRecord(1, 0);
        (void)other->DeleteCurrentRecord(0);
    };
    fCode = "OK:=1\nModify current record([Clients])";
    shown = false;
    std::vector<std::string> alerts;
    Run([&](VGuiDriver& d) {
        // Until the alert comes (a loaded machine may take longer), then a
        // little more for a form that would open after it.
        const auto alerted = [&d] {
            for (const VScriptedQuestion& q : d.GetQuestions())
                if (q.fKind == EQuestionKind::kAlert)
                    return true;
            return false;
        };
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!alerted() && VTaskMgr::GetMilliseconds() < deadline)
            Pass(20);
        Pass(200);
        shown = Shown<saisierec_runtime>() != nullptr;
        for (const VScriptedQuestion& q : d.GetQuestions())
            if (q.fKind == EQuestionKind::kAlert)
                alerts.push_back(q.fMessage.ToStdString());
    });
    fPrepare = nullptr;
    EXPECT_FALSE(shown);
    EXPECT_EQ(fRunResult, 0);
    EXPECT_FALSE(fOK);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("not available"), std::string::npos) << alerts[0];
    EXPECT_EQ(ClientNames(theirs, [this] { return CurrentName(); }), "client 1000,client 1002");
}

// ---------------------------------------------------------------------------
// List subforms: the Clients of the selection shown in a rectangle of a
// form of Orders, played through the data entry's event road.

namespace {

// The subform lies at (20, 50), 300 × 100: the header of its list form
// (20) and four rows of 20, since a list subform has no footer band.
std::string ContainerForm(const std::string& inSubformAttributes)
{
    return R"({
  "width": 400, "height": 300,
  "pages": [null, {"objects": {
    "label": {"type": "text", "text": "Orders", "left": 5, "top": 5, "width": 100, "height": 16},
    "clients": {"type": "subform", "listForm": "Rows", "left": 20, "top": 50, "width": 300, "height": 100, )" +
           inSubformAttributes + R"(}
  }}]
})";
}

// The table's current output form: a header, one row of 20 and a footer
// band (40 to 60) with a text that a list subform never shows.
const char* kRowsForm = R"({
  "markerHeader": 20, "markerBody": 40, "markerBreak": 40, "markerFooter": 60,
  "width": 300, "height": 100,
  "pages": [null, {"objects": {
    "title": {"type": "text", "text": "Clients", "left": 5, "top": 2, "width": 100, "height": 16},
    "name": {"type": "input", "left": 5, "top": 22, "width": 150, "height": 16, "dataSource": "[Clients]Name"},
    "total": {"type": "text", "text": "Footer", "left": 5, "top": 42, "width": 100, "height": 16},
    "inner": {"type": "subform", "table": "Clients", "listForm": "Rows", "left": 200, "top": 2, "width": 90, "height": 16}
  }}]
})";

class ListSubformTest : public ClientsFixture {
protected:
    void SetUp() override
    {
        ClientsFixture::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "listsubformXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        VRefPtr<VJSONObject> rows = AdoptRef(ParseObject(kRowsForm));
        formstest::UseJSONForm(Table(kClients)->GetOutputForm(), Table(kClients)->GetTableProxy(), rows.Get());
    }
    void TearDown() override
    {
        fEntry.reset();
        fForm = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(fFolder, ec);
        ClientsFixture::TearDown();
    }

    // The form of Orders with the list subform, loaded and opened in a
    // window of 400 × 300 at (100, 100).
    VFormObject_Subform_list* OpenContainer(const std::string& inSubformAttributes)
    {
        std::ofstream(fFolder + "/form.8ZForm") << ContainerForm(inSubformAttributes);
        VJSONFormLoader::Environment env;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        VRefPtr<IFile> file = AdoptRef<IFile>(new VFile(VFilePath(VString((fFolder + "/form.8ZForm").c_str()))));
        VDB8ZTableProxy* orders = fDatabase.Get()->GetCritHandle(kOrders);
        fForm =
            AdoptRef(VJSONFormLoader::CreateForm(env, fDatabase.Get(), orders, file.Get(), VString("Order"), nullptr));
        EXPECT_TRUE(fForm);
        fWindow = VWindowServer::Get().CreateWindow(VRect{100, 100, 400, 300}, VString("order"), 8, 0);
        fEntry = std::make_unique<saisierec_runtime>(fDatabase.Get(), orders, &fHarness->Context(), fWindow);
        EXPECT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        fEntry->Resize(400, 300);
        return dynamic_cast<VFormObject_Subform_list*>(fEntry->FindObjectByName(VString("clients")));
    }

    // A press in the middle of the name of row r of the subform.
    void Click(int32_t inRow, uint32_t inModifiers = 0)
    {
        const VPoint local{40, double(50 + 20 + 20 * inRow + 10)};
        auto down = AdoptRef(
            new VMouseEvent(kEventSub_MouseDown, fWindow, fTicks += 100, fWindow.LocalToGlobal(local), inModifiers));
        V8ZApplicationEvent event(down.Get());
        (void)fEntry->HandleEvent(&event);
    }
    void Key(uint16_t inCode, const char* inText = "")
    {
        auto key = AdoptRef(new VKeyEvent(kEventSub_KeyDown, fWindow, fTicks += 100, VString(inText), inCode, 0));
        V8ZApplicationEvent event(key.Get());
        (void)fEntry->HandleEvent(&event);
    }
    // Text typed into the focused entry.
    void Type(const char* inText)
    {
        auto key =
            AdoptRef(new VKeyEvent(kEventSub_KeyDown, fWindow, fTicks += 100, VString(inText), 0, kModifier_TextInput));
        V8ZApplicationEvent event(key.Get());
        (void)fEntry->HandleEvent(&event);
    }
    std::vector<std::string> DrawTexts()
    {
        VRecordingGraphicContext gc;
        fEntry->DrawRegion(&gc, VRegion(VRect{0, 0, 400, 300}));
        std::vector<std::string> texts;
        for (const std::string& line : gc.GetLines()) {
            if (line.rfind("text", 0) != 0)
                continue;
            const size_t open = line.rfind(" \""), close = line.rfind('"');
            if (open != std::string::npos && close > open + 1)
                texts.push_back(line.substr(open + 2, close - open - 2));
        }
        return texts;
    }
    std::map<std::string, bool> ActionStates(VFormObject_Subform_list& inObject)
    {
        V8ZActionUIStateCollection states;
        const char* names[] = {"selectAll",        "clear",       "deleteSubrecord", "editSubrecord",
                               "displaySubrecord", "addSubrecord"};
        for (const char* name : names)
            (void)states.Insert(VString(name));
        inObject.IAH_GetActionsStatus(states);
        std::map<std::string, bool> result;
        for (const char* name : names)
            result[name] = states.GetActionState(VString(name)).IsEnabled();
        return result;
    }

    std::string fFolder;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_runtime> fEntry;
    uint32_t fTicks = 1000;
};

bool Has(const std::vector<std::string>& inTexts, const char* inText)
{
    return std::find(inTexts.begin(), inTexts.end(), std::string(inText)) != inTexts.end();
}

}   // namespace

TEST_F(ListSubformTest, AListSubformShowsTheRowsOfItsTableWithoutFooterOrNestedSubforms)
{
    AddClients(6);
    VFormObject_Subform_list* subform = OpenContainer(R"("table": "Clients")");
    ASSERT_NE(subform, nullptr);
    ASSERT_NE(subform->GetList(), nullptr);
    sousrec* context = subform->GetListContext();
    EXPECT_EQ(context->GetParentForm(), fEntry.get());
    EXPECT_EQ(context->GetZ(), fEntry.get());
    // Four rows fill the body down to the object's bottom: no footer band.
    EXPECT_EQ(context->GetMarker(kMarker_Footer), context->GetMarker(kMarker_FirstBreak));
    // The subform of the list's own form shows nothing.
    auto* inner = dynamic_cast<VFormObject_Subform_list*>(context->FindObjectByName(VString("inner")));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetList(), nullptr);
    EXPECT_EQ(inner->GetTableNumber(), 0);
    const std::vector<std::string> texts = DrawTexts();
    EXPECT_TRUE(Has(texts, "Orders"));
    EXPECT_TRUE(Has(texts, "Clients"));
    for (const char* shown : {"client 1000", "client 1001", "client 1002", "client 1003"})
        EXPECT_TRUE(Has(texts, shown)) << shown;
    EXPECT_FALSE(Has(texts, "client 1004"));
    EXPECT_FALSE(Has(texts, "Footer"));
    // The rows are drawn in the object's rectangle.
    EXPECT_EQ(subform->GetList()->GetOneRecordBodyBounds(0).y, 20);
    // The wheel over the list scrolls its rows, down to the last one.
    sousrec* rows = subform->GetListContext();
    for (double delta : {-1.0, -5.0}) {
        auto wheel =
            AdoptRef(new VWheelEvent(fWindow, fTicks += 100, fWindow.LocalToGlobal(VPoint{40, 100}), 0, delta));
        V8ZApplicationEvent event(wheel.Get());
        (void)fEntry->HandleEvent(&event);
    }
    EXPECT_EQ(rows->GetVerticalScroll(), 40);   // six rows of 20 in a body of 80
    // Scrolling by the object moves the list.
    subform->SetScrollPosition(1);
    int32_t vertical = -1, horizontal = -1;
    subform->GetScrollPosition(vertical, horizontal);
    EXPECT_EQ(rows->GetVerticalScroll(), 0);
}

TEST_F(ListSubformTest, ClicksAndKeysSelectRowsByTheSelectionModeAndSetTheSubrecordActions)
{
    AddClients(6);
    VFormObject_Subform_list* subform = OpenContainer(R"("table": "Clients", "selectionMode": "multiple")");
    ASSERT_NE(subform, nullptr);
    VFormListContext* list = subform->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSelectionMode(), kListSelection_Multiple);
    // The only focusable object has the focus from the opening; with
    // nothing highlighted, what needs a selection is off.
    EXPECT_EQ(fEntry->GetFocusedObject(), subform);
    std::map<std::string, bool> states = ActionStates(*subform);
    EXPECT_TRUE(states["selectAll"]);
    EXPECT_TRUE(states["addSubrecord"]);
    for (const char* off : {"clear", "deleteSubrecord", "editSubrecord", "displaySubrecord"})
        EXPECT_FALSE(states[off]) << off;
    // Without the focus, nothing is on.
    ASSERT_TRUE(fEntry->MoveFocus(nullptr));
    states = ActionStates(*subform);
    for (const auto& [name, on] : states)
        EXPECT_FALSE(on) << name;
    Click(1);
    EXPECT_EQ(fEntry->GetFocusedObject(), subform);
    EXPECT_TRUE(list->IsRecordSelected(1));
    Click(3, kModifier_Shift);
    EXPECT_EQ(list->CountSelectedRecords(), 3);
    Click(2, kModifier_Command);
    EXPECT_FALSE(list->IsRecordSelected(2));
    EXPECT_EQ(list->CountSelectedRecords(), 2);
    states = ActionStates(*subform);
    for (const char* on :
         {"selectAll", "clear", "deleteSubrecord", "editSubrecord", "displaySubrecord", "addSubrecord"})
        EXPECT_TRUE(states[on]) << on;
    // The arrow goes to the list, which highlights the next row alone.
    Key(kDown);
    EXPECT_EQ(list->CountSelectedRecords(), 1);
    EXPECT_TRUE(list->IsRecordSelected(4));
    // Select all through the action.
    EXPECT_TRUE(subform->IAH_InvokeAction(VString("selectAll")));
    EXPECT_EQ(list->CountSelectedRecords(), 6);
}

// An enterable list subform edits a row in place: a click on the
// highlighted row opens it once no second click follows, the row's entry
// takes the focus and the typing; a click in another row saves it, and so
// does accepting the form. A list that is not enterable only highlights.
TEST_F(ListSubformTest, AClickOnTheHighlightedRowEditsItInPlaceAndLeavingItSavesIt)
{
    AddClients(3);
    VFormObject_Subform_list* subform = OpenContainer(R"("table": "Clients")");
    ASSERT_NE(subform, nullptr);
    VFormListContext* list = subform->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsEnterableInList());
    VFormObject_runtime* name = subform->GetListContext()->FindObjectByName(VString("name"));
    ASSERT_NE(name, nullptr);
    Click(1);
    Click(1);
    EXPECT_TRUE(list->HasPendingEdition());
    EXPECT_EQ(list->GetEditedRow(), -1);
    fEntry->Idle(fTicks + 100);
    EXPECT_EQ(list->GetEditedRow(), 1);
    EXPECT_EQ(fEntry->GetFocusedObject(), name);
    // A click on the row's entry, once it lost the focus, gives it back.
    ASSERT_TRUE(fEntry->MoveFocus(nullptr));
    Click(1);
    EXPECT_EQ(fEntry->GetFocusedObject(), name);
    ASSERT_TRUE(fEntry->MoveFocus(nullptr));
    ASSERT_TRUE(fEntry->MoveFocus(name));
    Type("Edit");
    Click(2);
    EXPECT_EQ(list->GetEditedRow(), -1);
    EXPECT_TRUE(list->IsRecordSelected(2));
    // The third row, edited, is saved when the form is accepted.
    Click(2);
    fEntry->Idle(fTicks + 100);
    ASSERT_EQ(list->GetEditedRow(), 2);
    // The entry, focused again, has its whole text selected.
    ASSERT_TRUE(fEntry->MoveFocus(nullptr));
    ASSERT_TRUE(fEntry->MoveFocus(name));
    Type("Z");
    ASSERT_TRUE(fEntry->Accept());
    fEntry->Close();
    fEntry.reset();
    VDBTableContext* clients = Table(kClients);
    for (auto [row, stored] : {std::pair{0, "client 1000"}, {1, "Edit"}, {2, "Z"}}) {
        ASSERT_TRUE(clients->GotoSelectedRecord(row, 4));
        EXPECT_EQ(CurrentName(), stored);
        ASSERT_TRUE(clients->UnloadCurrentRecord(true));
    }

    subform = OpenContainer(R"("table": "Clients", "enterableInList": false)");
    ASSERT_TRUE(subform != nullptr && subform->GetList() != nullptr);
    Click(1);
    Click(1);
    fEntry->Idle(fTicks + 100);
    EXPECT_EQ(subform->GetList()->GetEditedRow(), -1);
    EXPECT_EQ(fEntry->GetFocusedObject(), subform);
}

// A button clicked while a row of the list subform is edited saves that
// row's record before its event runs; the row stays edited. A cancel
// afterwards keeps what was saved.
TEST_F(ListSubformTest, AButtonClickedWhileARowIsEditedSavesItsRecordFirst)
{
    AddClients(3);
    std::ofstream(fFolder + "/go.8Zm") << "vSeen:=[Clients]Name";
    VFormObject_Subform_list* subform =
        OpenContainer(R"("table": "Clients"}, "go": {"type": "button", "text": "Go", "left": 330, "top": 50,
                      "width": 60, "height": 24, "focusable": false, "method": "go.8Zm", "events": ["onClick"])");
    ASSERT_NE(subform, nullptr);
    VFormListContext* list = subform->GetList();
    ASSERT_NE(list, nullptr);
    VFormObject_runtime* name = subform->GetListContext()->FindObjectByName(VString("name"));
    ASSERT_NE(name, nullptr);
    Click(1);
    Click(1);
    fEntry->Idle(fTicks + 100);
    ASSERT_EQ(list->GetEditedRow(), 1);
    ASSERT_TRUE(fEntry->MoveFocus(nullptr));
    ASSERT_TRUE(fEntry->MoveFocus(name));
    Type("Saved");
    VDBTableContext* clients = Table(kClients);
    ASSERT_NE(fEntry->FindObjectByName(VString("go")), nullptr);
    for (auto kind : {kEventSub_MouseDown, kEventSub_MouseUp}) {
        auto mouse = AdoptRef(new VMouseEvent(kind, fWindow, fTicks += 10, fWindow.LocalToGlobal(VPoint{350, 60}), 0));
        V8ZApplicationEvent event(mouse.Get());
        (void)fEntry->HandleEvent(&event);
    }
    EXPECT_EQ(fHarness->Text("vSeen"), "Saved");
    EXPECT_FALSE(clients->IsCurrentRecordModified(true));
    EXPECT_EQ(list->GetEditedRow(), 1);
    fEntry->Cancel();
    fEntry->Close();
    fEntry.reset();
    ASSERT_TRUE(clients->GotoSelectedRecord(1, 4));
    EXPECT_EQ(CurrentName(), "Saved");
    ASSERT_TRUE(clients->UnloadCurrentRecord(true));
}

// Typing into an entry of an alphanumeric field stops at the field's
// length (Name holds 40 characters).
TEST_F(ListSubformTest, TypingStopsAtTheLengthOfAnAlphanumericField)
{
    AddClients(2);
    VFormObject_Subform_list* subform = OpenContainer(R"("table": "Clients")");
    ASSERT_NE(subform, nullptr);
    VFormListContext* list = subform->GetList();
    ASSERT_NE(list, nullptr);
    auto* name = dynamic_cast<VFormObject_TextEdit*>(subform->GetListContext()->FindObjectByName(VString("name")));
    ASSERT_NE(name, nullptr);
    Click(0);
    Click(0);
    fEntry->Idle(fTicks + 100);
    ASSERT_EQ(list->GetEditedRow(), 0);
    ASSERT_TRUE(fEntry->MoveFocus(nullptr));
    ASSERT_TRUE(fEntry->MoveFocus(name));
    Type(std::string(45, 'x').c_str());
    ASSERT_TRUE(name->HasTextEdit());
    EXPECT_EQ(name->GetVFrameTextEdit()->GetText().ToStdString(), std::string(40, 'x'));
    Type("y");   // full: nothing more goes in
    EXPECT_EQ(name->GetVFrameTextEdit()->GetText().ToStdString(), std::string(40, 'x'));
    ASSERT_TRUE(fEntry->Accept());
    fEntry->Close();
    fEntry.reset();
    VDBTableContext* clients = Table(kClients);
    ASSERT_TRUE(clients->GotoSelectedRecord(0, 4));
    EXPECT_EQ(CurrentName(), std::string(40, 'x'));
    ASSERT_TRUE(clients->UnloadCurrentRecord(true));
}

TEST_F(ListSubformTest, ClearDeletesTheHighlightedRecordsOnlyWhenTheListIsDeletable)
{
    AddClients(6);
    VFormObject_Subform_list* subform =
        OpenContainer(R"("table": "Clients", "selectionMode": "multiple", "deletableInList": false)");
    ASSERT_NE(subform, nullptr);
    VFormListContext* list = subform->GetList();
    ASSERT_NE(list, nullptr);
    VGuiDriver driver;
    Click(0);
    Click(2, kModifier_Command);
    EXPECT_FALSE(ActionStates(*subform)["clear"]);
    // Handled, nothing deleted and nothing asked.
    EXPECT_TRUE(subform->DoClear());
    EXPECT_EQ(Table(kClients)->CountRecords(), 6);
    EXPECT_TRUE(driver.GetQuestions().empty());
    // Deletable: one question, both records go.
    subform->SetEnterable(true);
    EXPECT_TRUE(subform->IsEnterableInList());
    fEntry.reset();
    subform = OpenContainer(R"("table": "Clients", "selectionMode": "multiple")");
    ASSERT_NE(subform, nullptr);
    list = subform->GetList();
    Click(0);
    Click(2, kModifier_Command);
    driver.AnswerNextAlert(0);
    EXPECT_TRUE(subform->IAH_InvokeAction(VString("clear")));
    EXPECT_EQ(Table(kClients)->CountRecords(), 4);
    EXPECT_EQ(driver.GetQuestions().size(), 1u);
    EXPECT_TRUE(list->IsListSelectionEmpty());
}

TEST_F(ListSubformTest, ASubformWithoutUsableTableShowsNoListAndDoesNothing)
{
    AddClients(3);
    for (const char* attributes : {R"("table": 99)", R"("selectionMode": "single")"}) {
        VFormObject_Subform_list* subform = OpenContainer(attributes);
        ASSERT_NE(subform, nullptr) << attributes;
        EXPECT_EQ(subform->GetList(), nullptr) << attributes;
        EXPECT_FALSE(subform->DoSelectAll());
        EXPECT_FALSE(subform->DoClear());
        EXPECT_FALSE(subform->IAH_InvokeAction(VString("selectAll")));
        int32_t vertical = -1, horizontal = -1;
        subform->GetScrollPosition(vertical, horizontal);
        EXPECT_EQ(vertical, 0);
        Click(0);
        const std::vector<std::string> texts = DrawTexts();
        EXPECT_FALSE(Has(texts, "client 1000")) << attributes;
        fEntry.reset();
    }
}

// The description of a list subform: its record's settings now, the rest
// of its definition kept; a table without context gives no "table".
TEST_F(ListSubformTest, AListSubformDescribesItsCurrentSettings)
{
    const auto shown = [](const VJSONObject& inDescription, const char* inKey) -> std::string {
        VJSONValue value;
        if (!inDescription.GetProperty(VString(inKey), value))
            return "-";
        if (value.IsBool())
            return value.GetBool() ? "true" : "false";
        if (value.IsNumber())
            return std::to_string(int(value.GetNumber()));
        const VString* text = value.GetStringPtr();
        return text != nullptr ? text->ToStdString() : "?";
    };
    struct Case {
        const char* attributes;
        std::map<std::string, std::string> expected;
    };
    const std::vector<Case> cases = {
        {R"("table": "Clients")",
         {{"table", std::to_string(kClients)},
          {"listForm", "Rows"},
          {"left", "20"},
          {"detailForm", "-"},
          {"selectionMode", "single"},
          {"enterableInList", "true"},
          {"deletableInList", "true"},
          {"doubleClickInRowAction", "-"},
          {"doubleClickInEmptyAreaAction", "-"},
          {"printFrame", "fixedMultiple"},
          {"scrollbarVertical", "hidden"},
          {"scrollbarHorizontal", "hidden"},
          {"focusable", "true"},
          {"hideFocusRing", "true"},
          {"dataSource", "-"}}},
        {R"("table": "Clients", "selectionMode": "none", "enterableInList": false, "deletableInList": false,
            "doubleClickInRowAction": "displaySubrecord", "doubleClickInEmptyAreaAction": "addSubrecord",
            "printFrame": "variable", "scrollbarVertical": "visible", "focusable": false, "hideFocusRing": false,
            "detailForm": "Card")",
         {{"selectionMode", "none"},
          {"enterableInList", "false"},
          {"deletableInList", "false"},
          {"doubleClickInRowAction", "displaySubrecord"},
          {"doubleClickInEmptyAreaAction", "addSubrecord"},
          {"printFrame", "variable"},
          {"scrollbarVertical", "visible"},
          {"scrollbarHorizontal", "hidden"},
          {"focusable", "false"},
          {"hideFocusRing", "false"},
          {"detailForm", "Card"}}},
        {R"("table": "Clients", "selectionMode": "multiple", "doubleClickInRowAction": "editSubrecord",
            "printFrame": "fixed", "scrollbarHorizontal": "visible")",
         {{"selectionMode", "multiple"},
          {"doubleClickInRowAction", "editSubrecord"},
          {"printFrame", "fixed"},
          {"scrollbarVertical", "hidden"},
          {"scrollbarHorizontal", "visible"}}},
        {R"("table": 99)", {{"table", "-"}, {"listForm", "Rows"}}},
    };
    for (const Case& c : cases) {
        VFormObject_Subform_list* subform = OpenContainer(c.attributes);
        ASSERT_NE(subform, nullptr) << c.attributes;
        VRefPtr<VJSONObject> description = AdoptRef(subform->RetainJSONDescription());
        ASSERT_TRUE(description) << c.attributes;
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(shown(*description, key.c_str()), value) << c.attributes << " " << key;
        fEntry.reset();
    }
    // A setting changed at run time shows in the next description.
    VFormObject_Subform_list* subform = OpenContainer(R"("table": "Clients", "enterableInList": false)");
    ASSERT_NE(subform, nullptr);
    subform->SetEnterable(true);
    VRefPtr<VJSONObject> description = AdoptRef(subform->RetainJSONDescription());
    EXPECT_EQ(shown(*description, "enterableInList"), "true");
    // A duplicate is a list subform of the same table that builds a list of
    // its own when its page opens (here at once: the page is shown).
    VDuplicateFromObjectParam params;
    params.fName = VString("clients2");
    auto* copy = dynamic_cast<VFormObject_Subform_list*>(subform->Duplicate(params));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(fEntry->FindObjectByName(VString("clients2")), copy);
    EXPECT_EQ(copy->GetTableNumber(), subform->GetTableNumber());
    EXPECT_NE(copy->GetListContext(), nullptr);
    EXPECT_NE(copy->GetListContext(), subform->GetListContext());
    VRefPtr<VJSONObject> copied = AdoptRef(copy->RetainJSONDescription());
    ASSERT_TRUE(copied);
    EXPECT_EQ(shown(*copied, "enterableInList"), "true");
}

namespace {

// Invoices(3): Number, Lines (subtable); Lines(4): Link, Qty, Label.
// Invoice 1 holds the lines (2 "b") and (3 "a"); its form shows them in a
// list subform whose designation is the subtable field 2.
const char* kLinesForm = R"({
  "markerHeader": 20, "markerBody": 40, "markerBreak": 40, "markerFooter": 40,
  "width": 300, "height": 100,
  "pages": [null, {"objects": {
    "title": {"type": "text", "text": "Lines", "left": 5, "top": 2, "width": 100, "height": 16}
  }}]
})";
const char* kLineForm = R"({
  "width": 300, "height": 100,
  "pages": [null, {"objects": {
    "title": {"type": "text", "text": "Line", "left": 5, "top": 2, "width": 100, "height": 16}
  }}]
})";

class SubrecordListTest : public ListSubformTest {
protected:
    static constexpr int16_t kInvoices = 3;

    void SetUp() override
    {
        ListSubformTest::SetUp();
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> invoices = AdoptRef(fBase->CreateTable(
            VString("Invoices"), {datatest::FieldDef("Number", DB8Z_Long), datatest::FieldDef("Lines", DB8Z_SubTable)},
            err));
        VRefPtr<CDB8ZTable> lines = AdoptRef(
            fBase->CreateTable(VString("Lines"),
                               {datatest::FieldDef("Link", DB8Z_SubTableKey), datatest::FieldDef("Qty", DB8Z_Long),
                                datatest::FieldDef("Label", DB8Z_String, 20)},
                               err));
        ASSERT_TRUE(invoices && lines) << err;
        ASSERT_TRUE(
            AdoptRef(fBase->CreateRelation(lines->GetField(1), invoices->GetField(2), VString(), VString(), err)));
        ASSERT_TRUE(InitTableProxies());
        VRefPtr<CDB8ZRecord> invoice = AdoptRef(invoices->NewRecord(fProcess->GetDB8ZBaseContext(), err));
        ASSERT_TRUE(invoice);
        ASSERT_EQ(invoice->SetFieldValue(1, VLong(1)), VE_OK);
        for (auto [qty, label] : {std::pair{2, "b"}, {3, "a"}}) {
            CDB8ZRecord* line = invoice->GetSubTable(2)->AddSubRecord(err);
            ASSERT_NE(line, nullptr);
            ASSERT_EQ(line->SetFieldValue(2, VLong(qty)), VE_OK);
            ASSERT_EQ(line->SetFieldValue(3, VString(label)), VE_OK);
        }
        ASSERT_EQ(invoice->Save(), VE_OK);
        invoice = nullptr;
        Table(kInvoices)->AllRecords(0);
        ASSERT_TRUE(Table(kInvoices)->GotoSelectedRecord(0, 3));
        fLines = fProcess->GetTableContext(fDatabase.Get()->GetCritHandle(kInvoices)->GetSubTable(2), true);
        ASSERT_TRUE(fLines != nullptr && fLines->IsSubTable());
        VRefPtr<VJSONObject> rows = AdoptRef(ParseObject(kLinesForm));
        VRefPtr<VJSONObject> detail = AdoptRef(ParseObject(kLineForm));
        formstest::UseJSONForm(fLines->GetOutputForm(), fLines->GetTableProxy(), rows.Get());
        formstest::UseJSONForm(fLines->GetInputForm(), fLines->GetTableProxy(), detail.Get());
    }

    // The invoice form with its list subform designating inField.
    VFormObject_Subform_list* OpenInvoice(int16_t inField)
    {
        std::ofstream(fFolder + "/form.8ZForm") << ContainerForm(R"("doubleClickInRowAction": "editSubrecord")");
        VJSONFormLoader::Environment env;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        VRefPtr<IFile> file = AdoptRef<IFile>(new VFile(VFilePath(VString((fFolder + "/form.8ZForm").c_str()))));
        VDB8ZTableProxy* invoices = fDatabase.Get()->GetCritHandle(kInvoices);
        fForm = AdoptRef(
            VJSONFormLoader::CreateForm(env, fDatabase.Get(), invoices, file.Get(), VString("Invoice"), nullptr));
        EXPECT_TRUE(fForm);
        fWindow = VWindowServer::Get().CreateWindow(VRect{100, 100, 400, 300}, VString("invoice"), 8, 0);
        fEntry = std::make_unique<saisierec_runtime>(fDatabase.Get(), invoices, &fHarness->Context(), fWindow);
        EXPECT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        fEntry->Resize(400, 300);
        // The form files name tables only: the field designation is set in
        // the object's record, and the page opened again.
        auto* subform = dynamic_cast<VFormObject_Subform_list*>(fEntry->FindObjectByName(VString("clients")));
        if (subform != nullptr)
            if (multi* record = ObjRecord<multi>(subform->GetRecord())) {
                record->table = inField;
                subform->PageOpened(1);
            }
        return subform;
    }

    // Qty and Label of the invoice's subrecord at a position among all.
    std::pair<int64_t, std::string> Line(int32_t inPos)
    {
        VDBRecord* invoice = Table(kInvoices)->GetCurrentRecord();
        CDB8ZRecord* master = invoice != nullptr ? invoice->GetDB8ZRecord() : nullptr;
        VError err = VE_OK;
        CDB8ZRecord* line = master != nullptr ? master->GetSubTable(2)->GetSubRecord(inPos, false, err) : nullptr;
        if (line == nullptr)
            return {-1, ""};
        VString label;
        line->GetFieldValue(3)->GetString(label);
        return {line->GetFieldValue(2)->GetLong8(), label.ToStdString()};
    }

    VDBTableContext* fLines = nullptr;
};

}   // namespace

// The subrecords of the container's record show as rows; a subrecord
// opened in the input form gets its old values back when the form is
// cancelled, and keeps the new ones when it is accepted, until the master
// record is saved with them.
TEST_F(SubrecordListTest, ACancelledSubrecordGetsItsValuesBackAndAnAcceptedOneKeepsThem)
{
    VFormObject_Subform_list* subform = OpenInvoice(2);
    ASSERT_NE(subform, nullptr);
    sousrec* context = subform->GetListContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetList().GetTableContext(), fLines);
    EXPECT_EQ(context->GetList().CountRecords(), 2);
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        ASSERT_TRUE(context->OpenRecordInInputForm(1, false));
        ASSERT_NE(fEntry->GetInputForm(), nullptr);
        EXPECT_TRUE(context->HasSubRecordCopy());
        // What the user (or a method) types goes into the subrecord itself.
        VDBRecord* current = fLines->GetCurrentRecord();
        ASSERT_TRUE(current != nullptr && current->GetDB8ZRecord() != nullptr);
        ASSERT_EQ(current->GetDB8ZRecord()->SetFieldValue(2, VLong(30)), VE_OK);
        ASSERT_EQ(current->GetDB8ZRecord()->SetFieldToNull(3), VE_OK);
        if (accept)
            EXPECT_TRUE(fEntry->GetInputForm()->Accept());
        else
            fEntry->GetInputForm()->Cancel();
        (void)fEntry->CloseInputForm();
        EXPECT_FALSE(context->HasSubRecordCopy());
        EXPECT_EQ(Line(1), std::make_pair(int64_t(2), std::string("b")));   // never opened
        if (!accept) {
            EXPECT_EQ(Line(2), std::make_pair(int64_t(3), std::string("a")));
        }
    }
    EXPECT_EQ(Line(2), std::make_pair(int64_t(30), std::string("")));
    // Saved with its master, the accepted subrecord is in the data file.
    ASSERT_TRUE(Table(kInvoices)->SaveCurrentRecord(0));
    ASSERT_TRUE(Table(kInvoices)->UnloadCurrentRecord(false));
    ASSERT_TRUE(Table(kInvoices)->GotoSelectedRecord(0, 3));
    EXPECT_EQ(Line(2), std::make_pair(int64_t(30), std::string("")));
    EXPECT_EQ(Line(1), std::make_pair(int64_t(2), std::string("b")));
}

// Asked for while its input form is open, the list moves that input form
// to the record: the first subrecord, not accepted, gets its old values
// back, and the second keeps its own for a cancel; row -1 opens the list's
// current record again.
TEST_F(SubrecordListTest, AnInputFormOpenOverTheListMovesToTheRecordAskedFor)
{
    VFormObject_Subform_list* subform = OpenInvoice(2);
    ASSERT_NE(subform, nullptr);
    sousrec* context = subform->GetListContext();
    ASSERT_NE(context, nullptr);
    auto setQty = [&](int64_t inQty) {
        VDBRecord* current = fLines->GetCurrentRecord();
        ASSERT_TRUE(current != nullptr && current->GetDB8ZRecord() != nullptr);
        ASSERT_EQ(current->GetDB8ZRecord()->SetFieldValue(2, VLong8(inQty)), VE_OK);
    };
    ASSERT_TRUE(context->OpenRecordInInputForm(0, false));
    saisierec_runtime* input = fEntry->GetInputForm();
    ASSERT_NE(input, nullptr);
    setQty(40);
    EXPECT_EQ(Line(1).first, 40);
    ASSERT_TRUE(context->OpenRecordInInputForm(1, false));
    EXPECT_EQ(fEntry->GetInputForm(), input);
    EXPECT_EQ(Line(1), std::make_pair(int64_t(2), std::string("b")));
    EXPECT_TRUE(context->HasSubRecordCopy());
    EXPECT_EQ(fLines->GetCurrentSelectedRecordNumber(), 1);
    setQty(50);
    ASSERT_TRUE(context->OpenRecordInInputForm(-1, false));
    EXPECT_EQ(fEntry->GetInputForm(), input);
    EXPECT_EQ(fLines->GetCurrentSelectedRecordNumber(), 1);
    EXPECT_EQ(Line(2), std::make_pair(int64_t(3), std::string("a")));
    setQty(60);
    input->Cancel();
    (void)fEntry->CloseInputForm();
    EXPECT_FALSE(context->HasSubRecordCopy());
    EXPECT_EQ(Line(2), std::make_pair(int64_t(3), std::string("a")));
}

// The input form moved to the next subrecord by its action keeps that
// subrecord's old values too: cancelled, it gets them back.
TEST_F(SubrecordListTest, TheNextSubrecordOfAnInputFormGetsItsValuesBackWhenCancelled)
{
    VFormObject_Subform_list* subform = OpenInvoice(2);
    ASSERT_NE(subform, nullptr);
    sousrec* context = subform->GetListContext();
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->OpenRecordInInputForm(0, false));
    saisierec_runtime* input = fEntry->GetInputForm();
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->InvokeAction(VString("nextRecord")));
    (void)fEntry->CheckCloseInputForm();
    ASSERT_EQ(fEntry->GetInputForm(), input);
    EXPECT_EQ(fLines->GetCurrentSelectedRecordNumber(), 1);
    EXPECT_TRUE(context->HasSubRecordCopy());
    VDBRecord* current = fLines->GetCurrentRecord();
    ASSERT_TRUE(current != nullptr && current->GetDB8ZRecord() != nullptr);
    ASSERT_EQ(current->GetDB8ZRecord()->SetFieldValue(2, VLong8(70)), VE_OK);
    input->Cancel();
    (void)fEntry->CloseInputForm();
    EXPECT_EQ(Line(2), std::make_pair(int64_t(3), std::string("a")));
}

// A new subrecord from the list joins the master's subrecords when
// accepted; a cancelled one leaves no empty subrecord behind.
TEST_F(SubrecordListTest, ANewSubrecordStaysOnlyWhenAccepted)
{
    VFormObject_Subform_list* subform = OpenInvoice(2);
    ASSERT_NE(subform, nullptr);
    sousrec* context = subform->GetListContext();
    ASSERT_NE(context, nullptr);
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        ASSERT_TRUE(context->OpenRecordInInputForm(-1, true));
        ASSERT_NE(fEntry->GetInputForm(), nullptr);
        EXPECT_FALSE(context->HasSubRecordCopy());
        VDBRecord* current = fLines->GetCurrentRecord();
        ASSERT_TRUE(current != nullptr && current->GetDB8ZRecord() != nullptr);
        ASSERT_EQ(current->GetDB8ZRecord()->SetFieldValue(2, VLong(7)), VE_OK);
        if (accept)
            EXPECT_TRUE(fEntry->GetInputForm()->Accept());
        else
            fEntry->GetInputForm()->Cancel();
        (void)fEntry->CloseInputForm();
        EXPECT_EQ(context->GetList().CountRecords(), accept ? 3 : 2);
    }
    EXPECT_EQ(Line(3).first, 7);
    ASSERT_TRUE(Table(kInvoices)->SaveCurrentRecord(0));
    ASSERT_TRUE(Table(kInvoices)->UnloadCurrentRecord(false));
    ASSERT_TRUE(Table(kInvoices)->GotoSelectedRecord(0, 3));
    EXPECT_EQ(Line(3).first, 7);
    EXPECT_EQ(Line(4).first, -1);
}

// A designation that is a plain field or no field of the container's table
// shows no list.
TEST_F(SubrecordListTest, ADesignationThatIsNoSubtableFieldShowsNothing)
{
    for (int16_t field : {int16_t(1), int16_t(9)}) {
        SCOPED_TRACE(field);
        VFormObject_Subform_list* subform = OpenInvoice(field);
        ASSERT_NE(subform, nullptr);
        EXPECT_EQ(subform->GetListContext(), nullptr);
        fEntry.reset();
    }
}

// A record display is kept as a picture over the message window's
// content: drawn with the window, dropped when the window is erased.
// Outside a process with a window, Display record draws nothing.
TEST_F(ClientsFixture, ARecordDisplayIsAPictureOverTheMessageWindow)
{
    AddClient("Shown client", 7, 1);
    EXPECT_EQ(fHarness->Run("Select all records([Clients])\nDisplay record([Clients])"), 0);

    VRefPtr<VMessageDialogInfo> info(new VMessageDialogInfo(), false);
    VRefPtr<VImageGraphicContext> picture = AdoptRef(new VImageGraphicContext(100, 40));
    const VRect bounds{0, 0, 300, 200};
    info->Snapshot(picture.Get(), VRect{0, 0, 100, 40});
    VRecordingGraphicContext gc;
    info->Replay(gc, bounds);
    EXPECT_NE(gc.GetLog().find("image src="), std::string::npos) << gc.GetLog();
    info->Fill(bounds, VColor(255, 255, 255));
    gc.ClearLog();
    info->Replay(gc, bounds);
    EXPECT_EQ(gc.GetLog().find("image src="), std::string::npos);
    EXPECT_EQ(info->CountOperations(), 1u);
}

// ---------------------------------------------------------------------------
// Related records: an Invoice names its client by name, through an
// automatic many-to-one relation to the Clients' names that creates
// missing clients.

namespace {

constexpr int16_t kInvoices = 3;

const char* kInvoiceForm = R"({
  "width": 300, "height": 120,
  "pages": [null, {"objects": {
    "client": {"type": "input", "left": 5, "top": 5, "width": 150, "height": 20, "dataSource": "[Invoices]Client"},
    "ref": {"type": "input", "left": 5, "top": 70, "width": 150, "height": 20, "dataSource": "[Invoices]Ref"},
    "ok": {"type": "button", "action": "accept", "focusable": false, "left": 70, "top": 40, "width": 60, "height": 20}
  }}]
})";

// Answers the creation question as told, and records what it showed.
class CreationPresenter : public I8ZDialogPresenter {
public:
    CreationPresenter() : fPrevious(Current()) { Current() = this; }
    ~CreationPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog*) override { return true; }
    bool PlayNextEvent(V8ZDialog* inDialog) override
    {
        VString table;
        (void)inDialog->GetString(VString("mess0"), table);
        fAsked.push_back(inDialog->GetFormName().ToStdString() + " " + table.ToStdString());
        inDialog->DoObjectAction(VString(fCreate ? "bCreate" : "bCancel"));
        return true;
    }
    bool fCreate = true;
    std::vector<std::string> fAsked;

private:
    I8ZDialogPresenter* fPrevious;
};

class LinkedRecordTest : public ListFormRunTest {
protected:
    void SetUp() override
    {
        ListFormRunTest::SetUp();
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> invoices(fBase->CreateTable(VString("Invoices"),
                                                        {datatest::FieldDef("Ref", DB8Z_String, 20),
                                                         datatest::FieldDef("Client", DB8Z_String, 40)},
                                                        err),
                                     false);
        ASSERT_TRUE(invoices) << err;
        VRefPtr<CDB8ZTable> clients = AdoptRef(fDatabase.Get()->GetCritHandle(kClients)->RetainDB8ZTable());
        fRelation = VRefPtr<CDB8ZRelation>(fBase->CreateRelation(invoices->GetField(2), clients->GetField(1),
                                                                 VString("client"), VString("invoices"), err),
                                           false);
        ASSERT_TRUE(fRelation) << err;
        fRelation->SetAutoLoadNto1(true);
        VValueBag extra;
        DB8ZBagKeys::entry_create.Set(&extra, true);
        ASSERT_EQ(fRelation->SetExtraProperties(&extra), VE_OK);
        ASSERT_TRUE(InitTableProxies());
        VRefPtr<VFolder> resources =
            AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        gDatabase_dial8z = fDialogs.Get();
        // One invoice, without a client yet, shown in its input form.
        VDBTableContext* t = Table(kInvoices);
        ASSERT_TRUE(t->CreateRecord(0));
        ASSERT_EQ(t->GetCurrentRecord()->SetFieldString(1, VString("INV-1")), 0);
        ASSERT_TRUE(t->SaveCurrentRecord(0));
        ASSERT_TRUE(t->UnloadCurrentRecord(false));
        fCode = "Select all records([Invoices])\nModify selection([Invoices])";
        fPrepare = [](VDBBaseContext_db8z* inBase) {
            VRefPtr<VJSONObject> form = AdoptRef(ParseObject(kInvoiceForm));
            formstest::UseJSONForm(inBase->GetTableContext(kInvoices, true)->GetInputForm(),
                                   inBase->GetTableContext(kInvoices, true)->GetTableProxy(), form.Get());
        };
    }
    void TearDown() override
    {
        gDatabase_dial8z = nullptr;
        fRelation = nullptr;
        ListFormRunTest::TearDown();
    }
    static bool IsFormOf(saisierec_runtime& inEntry, int16_t inTable)
    {
        return IsInputForm(inEntry) && inEntry.GetTable() != nullptr && inEntry.GetTable()->GetTableNumber() == inTable;
    }
    std::string Field(int16_t inTable, int16_t inField, int32_t inPosition)
    {
        VDBTableContext* t = Table(inTable);
        t->AllRecords(0);
        VString text;
        if (!t->GotoSelectedRecord(inPosition, 4) || t->GetCurrentRecord() == nullptr ||
            t->GetCurrentRecord()->GetFieldString(inField, false, text) != 0)
            return "?";
        (void)t->UnloadCurrentRecord(false);
        return text.ToStdString();
    }

    VRefPtr<CDB8ZRelation> fRelation;
    VRefPtr<V8ZDatabase_dial8z> fDialogs;
};

}   // namespace

TEST_F(LinkedRecordTest, AValueWithNoRelatedRecordOffersItsCreationInTheRelatedInputForm)
{
    AddClients(3);
    CreationPresenter presenter;
    Run([&](VGuiDriver& d) {
        saisierec_runtime* invoice =
            WaitFor<saisierec_runtime>([](saisierec_runtime& e) { return IsFormOf(e, kInvoices); });
        ASSERT_NE(invoice, nullptr) << fRunResult;
        d.Type(VString("Zed"), fWindow);
        Pass();
        d.Key(48, 0, VString("\t"), fWindow);   // leaving the entry validates it
        // Accepted: the new client opens in its input form with the typed name.
        saisierec_runtime* client =
            WaitFor<saisierec_runtime>([](saisierec_runtime& e) { return IsFormOf(e, kClients); });
        ASSERT_NE(client, nullptr);
        VFormObject_runtime* name = client->FindObjectByName(VString("name"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(client->GetObjectValueText(name).ToStdString(), "Zed");
        d.Click(fWindow, VPoint{80, 50});   // its accept saves it
        invoice = WaitFor<saisierec_runtime>([](saisierec_runtime& e) { return IsFormOf(e, kInvoices); });
        ASSERT_NE(invoice, nullptr);
        Pass();
        d.Click(fWindow, VPoint{80, 50});
    });
    EXPECT_EQ(presenter.fAsked, std::vector<std::string>{"CreateLinkedRecord Clients"});
    EXPECT_TRUE(fOK);
    EXPECT_EQ(Table(kClients)->CountRecords(), 4);
    EXPECT_EQ(Field(kInvoices, 2, 0), "Zed");
    // The new client is the related record of the invoice's value.
    bool found = false;
    VDBTableContext* clients = Table(kClients);
    clients->AllRecords(0);
    for (int32_t i = 0; i < clients->CountSelectedRecords(); ++i)
        found = found || Field(kClients, 1, i) == "Zed";
    EXPECT_TRUE(found);
}

TEST_F(LinkedRecordTest, AFoundRelatedRecordAsksNothingAndADeclinedCreationKeepsTheTypedValue)
{
    AddClients(3);
    struct Case {
        const char* name;
        bool wildcard;
        const char* typed;
        std::vector<std::string> asked;
        const char* shown;   // the entry's text after leaving it
        const char* saved;   // the invoice's client afterwards
    };
    const Case cases[] = {
        {"an existing client", false, "client 1001", {}, "client 1001", "client 1001"},
        // "cli" begins three names: offered in the chooser, which nobody
        // answers; the wildcard goes again and the creation is declined,
        // on leaving the entry and again on accepting the form.
        {"declined", true, "cli", {"CreateLinkedRecord Clients", "CreateLinkedRecord Clients"}, "cli", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VValueBag extra;
        DB8ZBagKeys::entry_create.Set(&extra, true);
        DB8ZBagKeys::entry_wildchar.Set(&extra, c.wildcard);
        ASSERT_EQ(fRelation->SetExtraProperties(&extra), VE_OK);
        VDBTableContext* invoices = Table(kInvoices);
        invoices->AllRecords(0);
        ASSERT_TRUE(invoices->GotoSelectedRecord(0, 3));
        ASSERT_EQ(invoices->GetCurrentRecord()->SetFieldString(2, VString()), 0);
        ASSERT_TRUE(invoices->SaveCurrentRecord(0));
        ASSERT_TRUE(invoices->UnloadCurrentRecord(false));
        CreationPresenter presenter;
        presenter.fCreate = false;
        std::string shown, focus;
        Run([&](VGuiDriver& d) {
            saisierec_runtime* invoice =
                WaitFor<saisierec_runtime>([](saisierec_runtime& e) { return IsFormOf(e, kInvoices); });
            ASSERT_NE(invoice, nullptr) << fRunResult;
            d.Type(VString(c.typed), fWindow);
            Pass();
            d.Key(48, 0, VString("\t"), fWindow);
            Pass();
            VFormObject_runtime* client = invoice->FindObjectByName(VString("client"));
            ASSERT_NE(client, nullptr);
            shown = invoice->GetEntryText(*client).ToStdString();
            focus = invoice->GetFocus() != nullptr ? invoice->GetFocus()->GetName().ToStdString() : "";
            d.Click(fWindow, VPoint{80, 50});
            Pass();
            d.Key(53, 0, VString(), fWindow);   // a refused entry keeps the form: cancel it
        });
        EXPECT_EQ(presenter.fAsked, c.asked);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(focus, c.asked.empty() ? "ref" : "client");   // a declined entry keeps the focus
        EXPECT_EQ(Table(kClients)->CountRecords(), 3);
        EXPECT_EQ(Field(kInvoices, 2, 0), c.saved);
    }
}

// ---------------------------------------------------------------------------
// A list subform of Clients inside the input form of an Order, in a
// language process: its rows open in the Clients' input form and come back.

namespace {

class ListSubformRunTest : public LinkedRecordTest {
protected:
    void SetUp() override
    {
        LinkedRecordTest::SetUp();
        VDBTableContext* orders = Table(kOrders);
        ASSERT_TRUE(orders->CreateRecord(0));
        ASSERT_EQ(orders->GetCurrentRecord()->SetFieldString(1, VString("O-1")), 0);
        ASSERT_TRUE(orders->SaveCurrentRecord(0));
        ASSERT_TRUE(orders->UnloadCurrentRecord(false));
        fCode = "Select all records([Orders])\nModify selection([Orders])";
        fPrepare = [](VDBBaseContext_db8z* inBase) {
            // The focused list subform takes every key: an accept button ends.
            const std::string container = ContainerForm(
                R"("table": "Clients", "doubleClickInRowAction": "editSubrecord"},
    "done": {"type": "button", "action": "accept", "focusable": false, "left": 330, "top": 5, "width": 60, "height": 20)");
            VRefPtr<VJSONObject> form = AdoptRef(ParseObject(container.c_str()));
            VRefPtr<VJSONObject> rows = AdoptRef(ParseObject(kRowsForm));
            formstest::UseJSONForm(inBase->GetTableContext(kOrders, true)->GetInputForm(),
                                   inBase->GetTableContext(kOrders, true)->GetTableProxy(), form.Get());
            formstest::UseJSONForm(inBase->GetTableContext(kClients, true)->GetOutputForm(),
                                   inBase->GetTableContext(kClients, true)->GetTableProxy(), rows.Get());
        };
    }
};

}   // namespace

TEST_F(ListSubformRunTest, ARowOpensInItsInputFormAndACancelBringsBackItsValues)
{
    AddClients(3);
    std::string cancelledShows, editedShows;
    Run([&](VGuiDriver& d) {
        auto isOrder = [](saisierec_runtime& e) { return IsFormOf(e, kOrders); };
        auto isClient = [](saisierec_runtime& e) { return IsFormOf(e, kClients); };
        ASSERT_NE(WaitFor<saisierec_runtime>(isOrder), nullptr) << fRunResult;
        // Row 1 of the subform: below its header of 20, rows of 20 from y 70.
        const VPoint row1{40, 100};
        for (bool accept : {false, true}) {
            d.DoubleClick(fWindow, row1);
            saisierec_runtime* client = WaitFor<saisierec_runtime>(isClient);
            ASSERT_NE(client, nullptr);
            VFormObject_runtime* name = client->FindObjectByName(VString("name"));
            ASSERT_NE(name, nullptr);
            (accept ? editedShows : cancelledShows) = client->GetObjectValueText(name).ToStdString();
            d.Type(VString(accept ? "Edited" : "Dropped"), fWindow);
            Pass();
            if (accept)
                d.Click(fWindow, VPoint{80, 50});
            else
                d.Key(53, 0, VString(), fWindow);
            ASSERT_NE(WaitFor<saisierec_runtime>(isOrder), nullptr);
            Pass();
            if (!accept) {
                EXPECT_EQ(Field(kClients, 1, 1), "client 1001");   // the cancelled typing is gone
            }
        }
        d.Click(fWindow, VPoint{350, 15});
    });
    EXPECT_TRUE(fOK);
    EXPECT_EQ(cancelledShows, "client 1001");
    EXPECT_EQ(editedShows, "client 1001");   // the cancel left the old value to edit
    EXPECT_EQ(Field(kClients, 1, 1), "Edited");
    EXPECT_EQ(Table(kClients)->CountRecords(), 3);
}

// ---------------------------------------------------------------------------
// A unique field in an input form: a value another record holds is refused
// with the alert of string 4 of list 24, the typed text put back selected
// and nothing stored; the record's own value is accepted.

namespace {

constexpr int16_t kCodes = 3;
const char* const kModifyB2 = "Query records([Codes];[Codes]Code;=;\"B2\")\nModify selection([Codes])";

const char* kCodeForm = R"({
  "width": 300, "height": 120,
  "pages": [null, {"objects": {
    "code": {"type": "input", "left": 5, "top": 5, "width": 150, "height": 20, "dataSource": "[Codes]Code"},
    "label": {"type": "input", "left": 5, "top": 70, "width": 150, "height": 20, "dataSource": "[Codes]Label"},
    "ok": {"type": "button", "action": "accept", "focusable": false, "left": 70, "top": 40, "width": 60, "height": 20}
  }}]
})";

class UniqueStrings : public VLocalizedStringSource {
public:
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        if (inList != 24 || inIndex != 4)
            return false;
        outText = VString("^ holds this value already");
        return true;
    }
    bool LocalizeStringWithKey(const VString&, VString&) const override { return false; }
};

class UniqueFieldTest : public ListFormRunTest {
protected:
    void SetUp() override
    {
        ListFormRunTest::SetUp();
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> codes(fBase->CreateTable(VString("Codes"),
                                                     {datatest::FieldDef("Code", DB8Z_String, 20, true),
                                                      datatest::FieldDef("Label", DB8Z_String, 20)},
                                                     err),
                                  false);
        ASSERT_TRUE(codes) << err;
        ASSERT_TRUE(InitTableProxies());
        VDBTableContext* t = Table(kCodes);
        for (const char* code : {"A1", "B2"}) {
            ASSERT_TRUE(t->CreateRecord(0));
            ASSERT_EQ(t->GetCurrentRecord()->SetFieldString(1, VString(code)), 0);
            ASSERT_TRUE(t->SaveCurrentRecord(0));
            ASSERT_TRUE(t->UnloadCurrentRecord(false));
        }
        SetLocalizedStringSource(&fStrings);
        fPrepare = [](VDBBaseContext_db8z* inBase) {
            VRefPtr<VJSONObject> form = AdoptRef(ParseObject(kCodeForm));
            formstest::UseJSONForm(inBase->GetTableContext(kCodes, true)->GetInputForm(),
                                   inBase->GetTableContext(kCodes, true)->GetTableProxy(), form.Get());
        };
    }
    void TearDown() override
    {
        SetLocalizedStringSource(nullptr);
        ListFormRunTest::TearDown();
    }
    std::string Code(int32_t inPosition)
    {
        VDBTableContext* t = Table(kCodes);
        t->AllRecords(0);
        VString text;
        if (!t->GotoSelectedRecord(inPosition, 4) || t->GetCurrentRecord() == nullptr ||
            t->GetCurrentRecord()->GetFieldString(1, false, text) != 0)
            return "?";
        (void)t->UnloadCurrentRecord(false);
        return text.ToStdString();
    }

    UniqueStrings fStrings;
};

}   // namespace

TEST_F(UniqueFieldTest, AValueAnotherRecordHoldsIsRefusedWithItsAlertAndTheRecordsOwnValueIsAccepted)
{
    struct Case {
        const char* what;
        const char* code;   // the command that opens a record
        const char* typed;
        std::vector<std::string> alerts;
        const char* focus;   // after leaving the entry
        std::vector<std::string> saved;
    };
    const Case cases[] = {
        {"another record's value", kModifyB2, "A1", {"Code holds this value already"}, "code", {"A1", "B2"}},
        {"its own value", kModifyB2, "B2", {}, "label", {"A1", "B2"}},
        {"a new value", kModifyB2, "C3", {}, "label", {"A1", "C3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fCode = std::string(c.code);
        std::vector<std::string> alerts;
        std::string shown, selected, focus;
        Run([&](VGuiDriver& d) {
            saisierec_runtime* entry = WaitFor<saisierec_runtime>(
                [](saisierec_runtime& e) { return IsInputForm(e) && e.GetFocus() != nullptr; });
            ASSERT_NE(entry, nullptr) << fRunResult;
            d.Type(VString(c.typed), fWindow);
            Pass();
            d.Key(48, 0, VString("\t"), fWindow);
            Pass();
            VFormObject_runtime* code = entry->FindObjectByName(VString("code"));
            ASSERT_NE(code, nullptr);
            shown = entry->GetEntryText(*code).ToStdString();
            focus = entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "";
            if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(entry->GetFocus())) {
                int32_t start = 0, end = 0;
                edit->GetHighlightedText(start, end);
                selected = std::to_string(start) + "-" + std::to_string(end);
            }
            for (const VScriptedQuestion& q : d.GetQuestions())
                if (q.fKind == EQuestionKind::kAlert)
                    alerts.push_back(q.fMessage.ToStdString());
            // A refused entry keeps the form: cancel it; else accept.
            if (focus == "code")
                d.Key(53, 0, VString(), fWindow);
            else
                d.Click(fWindow, VPoint{80, 50});
        });
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(shown, c.typed);
        EXPECT_EQ(focus, c.focus);
        if (!c.alerts.empty()) {
            EXPECT_EQ(selected, "1-3");   // the typed text comes back selected (1-based, end after)
        }
        std::vector<std::string> saved;
        for (int32_t i = 0; i < Table(kCodes)->CountRecords(); ++i)
            saved.push_back(Code(i));
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(saved, c.saved);
        // The next case starts from A1 and B2 again.
        VDBTableContext* t = Table(kCodes);
        t->AllRecords(0);
        for (int32_t i = 0; i < t->CountSelectedRecords(); ++i)
            if (Code(i) == "C3") {
                t->AllRecords(0);
                ASSERT_TRUE(t->GotoSelectedRecord(i, 3));
                ASSERT_EQ(t->GetCurrentRecord()->SetFieldString(1, VString("B2")), 0);
                ASSERT_TRUE(t->SaveCurrentRecord(0));
                ASSERT_TRUE(t->UnloadCurrentRecord(false));
            }
    }
}

// ---------------------------------------------------------------------------
// Field tips: an entry bound to a field that has no tip of its own shows
// the field's tip from the structure; its own tip wins. The developer's
// tip (design process running, Control and Shift down) names the table
// and field numbers instead.

namespace {

constexpr int16_t kListNotes = 3;

const char* kNoteForm = R"({
  "width": 300, "height": 120,
  "pages": [null, {"objects": {
    "code": {"type": "input", "left": 5, "top": 5, "width": 150, "height": 20, "dataSource": "[Notes]Code"},
    "label": {"type": "input", "left": 5, "top": 40, "width": 150, "height": 20, "dataSource": "[Notes]Label",
              "tooltip": "its own tip"},
    "plain": {"type": "input", "left": 5, "top": 70, "width": 150, "height": 20, "dataSource": "[Notes]Plain"}
  }}]
})";

std::atomic<int32_t> sNoteDesignProcess{-1};

class FieldTipTest : public ListFormRunTest {
protected:
    void SetUp() override
    {
        ListFormRunTest::SetUp();
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> notes(fBase->CreateTable(VString("Notes"),
                                                     {datatest::FieldDef("Code", DB8Z_String, 20),
                                                      datatest::FieldDef("Label", DB8Z_String, 20),
                                                      datatest::FieldDef("Plain", DB8Z_String, 20)},
                                                     err),
                                  false);
        ASSERT_TRUE(notes) << err;
        for (short field : {1, 2}) {
            VValueBag bag;
            VRefPtr<VValueBag> tip(new VValueBag, false);
            (void)tip->SetString(VValueBag::CDataAttributeName, VString(field == 1 ? "the code's tip" : "the label's"));
            (void)bag.AddElement(DB8ZBagKeys::tip, tip.Get());
            ASSERT_EQ(notes->GetField(field)->SetExtraProperties(&bag), VE_OK);
        }
        ASSERT_TRUE(InitTableProxies());
        VDBTableContext* t = Table(kListNotes);
        ASSERT_TRUE(t->CreateRecord(0));
        ASSERT_EQ(t->GetCurrentRecord()->SetFieldString(1, VString("A1")), 0);
        ASSERT_TRUE(t->SaveCurrentRecord(0));
        ASSERT_TRUE(t->UnloadCurrentRecord(false));
        fCode = "Query records([Notes];[Notes]Code;=;\"A1\")\nModify selection([Notes])";
        fPrepare = [](VDBBaseContext_db8z* inBase) {
            VRefPtr<VJSONObject> form = AdoptRef(ParseObject(kNoteForm));
            formstest::UseJSONForm(inBase->GetTableContext(kListNotes, true)->GetInputForm(),
                                   inBase->GetTableContext(kListNotes, true)->GetTableProxy(), form.Get());
        };
    }
    void TearDown() override
    {
        XMacEvent::SetCurrentModifiers(0);
        db_SetDesignProcessNumberProc(nullptr);
        ListFormRunTest::TearDown();
    }
};

}   // namespace

TEST_F(FieldTipTest, AFieldEntryWithoutATipOfItsOwnShowsTheFieldsTip)
{
    std::map<std::string, std::string> tips, developer;
    Run([&](VGuiDriver& d) {
        saisierec_runtime* entry =
            WaitFor<saisierec_runtime>([](saisierec_runtime& e) { return IsInputForm(e) && e.GetFocus() != nullptr; });
        ASSERT_NE(entry, nullptr) << fRunResult;
        auto tipsOf = [&](std::map<std::string, std::string>& outTips) {
            for (const char* name : {"code", "label", "plain"}) {
                VFormObject_runtime* object = entry->FindObjectByName(VString(name));
                ASSERT_NE(object, nullptr) << name;
                VString tip;
                object->GetTipText(tip, nullptr);
                outTips[name] = tip.ToStdString();
            }
        };
        tipsOf(tips);
        sNoteDesignProcess = 1;
        db_SetDesignProcessNumberProc([] { return sNoteDesignProcess.load(); });
        XMacEvent::SetCurrentModifiers(kModifier_Control | kModifier_Shift);
        tipsOf(developer);
        XMacEvent::SetCurrentModifiers(0);
        db_SetDesignProcessNumberProc(nullptr);
        d.Key(53, 0, VString(), fWindow);
    });
    EXPECT_EQ(tips, (std::map<std::string, std::string>{
                        {"code", "the code's tip"}, {"label", "its own tip"}, {"plain", ""}}));
    EXPECT_EQ(developer["code"], "name: code\ntop: 5 left: 5 width: 150 height: 20\ntable: 3 field: 1\n");
    EXPECT_EQ(developer["plain"], "name: plain\ntop: 70 left: 5 width: 150 height: 20\ntable: 3 field: 3\n");
}

// ---------------------------------------------------------------------------
// Query by example: the table's input form takes criteria instead of a
// record (a variable between its fields is passed over by Tab); validated,
// they run as a query on the table.

namespace {

constexpr int16_t kTasks = 3;

const char* kClientsExampleForm = R"({
  "width": 300, "height": 120,
  "pages": [null, {"objects": {
    "name": {"type": "input", "left": 5, "top": 5, "width": 150, "height": 20, "dataSource": "[Clients]Name",
             "textFormat": "##-##"},
    "note": {"type": "input", "left": 160, "top": 5, "width": 100, "height": 20, "dataSource": "vNote"},
    "code": {"type": "input", "left": 5, "top": 30, "width": 150, "height": 20, "dataSource": "[Clients]Code",
             "numberFormat": "###0.00"},
    "ok": {"type": "button", "action": "accept", "focusable": false, "left": 70, "top": 60, "width": 60, "height": 20}
  }}]
})";

const char* kTasksExampleForm = R"({
  "width": 300, "height": 120,
  "pages": [null, {"objects": {
    "done": {"type": "input", "left": 5, "top": 5, "width": 150, "height": 20, "dataSource": "[Tasks]Done"},
    "ok": {"type": "button", "action": "accept", "focusable": false, "left": 70, "top": 60, "width": 60, "height": 20}
  }}]
})";

class QueryByExampleTest : public ListFormRunTest {
protected:
    void SetUp() override
    {
        ListFormRunTest::SetUp();
        AddClients(5);   // codes 1000 to 1004
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> tasks(
            fBase->CreateTable(VString("Tasks"),
                               {datatest::FieldDef("Label", DB8Z_String, 20), datatest::FieldDef("Done", DB8Z_Bool)},
                               err),
            false);
        ASSERT_TRUE(tasks) << err;
        ASSERT_TRUE(InitTableProxies());
        VDBTableContext* t = Table(kTasks);
        for (const auto& [label, done] : {std::pair{"a", true}, std::pair{"b", false}, std::pair{"c", true}}) {
            ASSERT_TRUE(t->CreateRecord(0));
            ASSERT_EQ(t->GetCurrentRecord()->SetFieldString(1, VString(label)), 0);
            champvar_template<256> flag{};
            BuildEmptyCV(CV_Bool, 0, &flag);
            cv_Set<int16_t>(flag, kCVOffPayload, done ? 1 : 0);
            ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(2, &flag, 2), 0);
            ASSERT_TRUE(t->SaveCurrentRecord(0));
            ASSERT_TRUE(t->UnloadCurrentRecord(false));
        }
        fPrepare = [](VDBBaseContext_db8z* inBase) {
            VRefPtr<VJSONObject> clients = AdoptRef(ParseObject(kClientsExampleForm));
            formstest::UseJSONForm(inBase->GetTableContext(kClients, true)->GetInputForm(),
                                   inBase->GetTableContext(kClients, true)->GetTableProxy(), clients.Get());
            VRefPtr<VJSONObject> tasks = AdoptRef(ParseObject(kTasksExampleForm));
            VDBTableContext* t = inBase->GetTableContext(kTasks, true);
            formstest::UseJSONForm(t->GetInputForm(), t->GetTableProxy(), tasks.Get());
            t->AllRecords(0);
        };
    }

    // Types into the focused entry, or presses Escape for null.
    std::vector<std::string> Play(const std::vector<const char*>& inTyped, bool inAccept)
    {
        std::vector<std::string> alerts;
        Run([&](VGuiDriver& d) {
            saisierec_runtime* entry = WaitFor<saisierec_runtime>(
                [](saisierec_runtime& e) { return IsInputForm(e) && e.GetFocus() != nullptr; });
            ASSERT_NE(entry, nullptr) << fRunResult;
            EXPECT_TRUE(entry->IsQueryByExample());
            for (size_t i = 0; i < inTyped.size(); ++i) {
                if (i > 0) {
                    d.Key(48, 0, VString("\t"), fWindow);
                    Pass();
                }
                if (*inTyped[i] != 0)
                    d.Type(VString(inTyped[i]), fWindow);
                Pass();
            }
            // What the code shows once the focus left it.
            (void)entry->MoveFocus(nullptr);
            fShown.clear();
            for (const char* name : {"name", "code"})
                if (auto* object = dynamic_cast<VFormObject_Control*>(entry->FindObjectByName(VString(name)))) {
                    VString shown;
                    (void)object->GetTextValueForDisplay(shown, nullptr);
                    fShown.push_back(shown.ToStdString());
                }
            if (inAccept)
                d.Click(fWindow, VPoint{80, 70});
            else
                d.Key(53, 0, VString(), fWindow);
            Pass();
            for (const VScriptedQuestion& q : d.GetQuestions())
                if (q.fKind == EQuestionKind::kAlert)
                    alerts.push_back(q.fMessage.ToStdString());
        });
        return alerts;
    }

    std::vector<std::string> fShown;   // name and code
};

}   // namespace

TEST_F(QueryByExampleTest, TypedCriteriaRunAsAQueryAndTheRecordsStayUntouched)
{
    struct Case {
        const char* what;
        std::vector<const char*> typed;   // name, then code
        bool accept;
        bool ok;
        int32_t count;
        std::vector<std::string> alerts;
    } cases[] = {
        {"an operator before the value", {"", ">=1003"}, true, true, 2, {}},
        {"a text alone is an equality", {"client 1001"}, true, true, 1, {}},
        {"two criteria are joined by and", {"client 1001", ">1002"}, true, true, 0, {}},
        {"not equal", {"", "#1000"}, true, true, 4, {}},
        {"nothing typed: every record", {""}, true, true, 5, {}},
        {"a value that does not convert",
         {"", "abc"},
         true,
         false,
         1,
         {"The value must be a whole number from -2147483648 to 2147483647."}},
        {"cancelled", {"", ">=1003"}, false, false, 1, {}},
    };
    // A selection of one record to start from.
    fCode = "Reduce selection([Clients];1)\nQuery by example([Clients])";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> alerts = Play(c.typed, c.accept);
        EXPECT_EQ(fRunResult, 0);
        EXPECT_EQ(fOK, c.ok);
        EXPECT_EQ(fCount, c.count);
        EXPECT_EQ(alerts, c.alerts);
        // A criterion shows as typed, whatever the field's format.
        ASSERT_EQ(fShown.size(), 2u);
        EXPECT_EQ(fShown[0], c.typed[0]);
        EXPECT_EQ(fShown[1], c.typed.size() > 1 ? c.typed[1] : "");
    }
    // No record was created or changed by what was typed.
    VDBTableContext* t = Table(kClients);
    t->AllRecords(0);
    EXPECT_EQ(t->CountSelectedRecords(), 5);
    ASSERT_TRUE(t->GotoSelectedRecord(1, 4));
    EXPECT_EQ(CurrentName(), "client 1001");
}

TEST_F(QueryByExampleTest, ABooleanFieldHasThreeStatesNoneTrueAndFalse)
{
    struct Case {
        const char* what;
        const char* typed;
        int32_t count;
    } cases[] = {
        {"no criterion", "", 3},
        {"space gives true", " ", 2},
        {"space again gives false", "  ", 1},
    };
    // The fixture counts the Clients: their selection is cut to the number
    // of tasks found.
    fCode = "Query by example([Tasks])\nReduce selection([Clients];Records in selection([Tasks]))";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Play({c.typed}, true).empty());
        EXPECT_EQ(fRunResult, 0);
        EXPECT_EQ(fCount, c.count);
    }
}
