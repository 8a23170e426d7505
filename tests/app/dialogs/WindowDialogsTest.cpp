// Built-in dialogs of the window kinds other than modal, in windows of
// their own run by their process's events: a stopped process's debugger
// window shows the stop's source with its pointer, the call chain and the
// reason, its buttons step and run the process from a click in the window,
// and the window's close box runs on; the runtime explorer opens in its
// window and follows its page buttons; a picture variable shows its
// picture and the next one it is given. The same debugger window opens as
// a real window under a private Xvfb, where a click through XTEST runs
// the process on; there too an object library's window shows its items in
// the chooser of its form, which a click selects from, a binary form's
// property list floats beside its editor, its values typed in its outline,
// and the default-values dialog takes lines typed in its entry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "app/dialogs/detail/V8ZDialogWindow.h"
#include "design/debugger/ABreakManager.h"
#include "design/debugger/VDebugger.h"
#include "design/debugger/VFormObject_CodeView.h"
#include "methods/syntax/VCodeEditorDocument.h"
#include "design/debugger/VRuntimeExplorerDelegate.h"
#include "forms/drawing/detail/ATreeViewEditor.h"
#include "design/explorer/VExplorer.h"
#include "design/explorer/detail/VExplorerListView.h"
#include "design/explorer/VExplorerUpdates.h"
#include "forms/objects/VFormObject_listView.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/vformobject_layouteditor/detail/VFormObject_LayoutEditor.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "formeditor/layouteditor_dialog_jsonform/detail/VFormObject_LayoutEditor_JSONForm.h"
#include "formeditor/layoutDialogs/detail/AlignDelegate.h"
#include "formeditor/layoutDialogs/detail/DefaultValuesDelegate.h"
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate.h"
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate_JSONForm.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "project/V8ZProductFolders.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "platform/core/VJSONImporter.h"
#include "tests/formeditor/support/MemoryResourceStore.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/DisplayPresenter.h"
#include "formeditor/objectlib/VObjectLibDoc.h"
#include "formeditor/objectlib/VObjectLibManager.h"
#include "formeditor/objectlib/VObjectLibWindowDelegate.h"
#include "forms/objects/VAdvancedChooser.h"
#include "forms/objects/framed/VFormObject_Chooser.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VDial8Z.h"
#include "forms/model/V8ZColor.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/gui/VDragAndDrop.h"
#include "plugins/V8ZPluginCalls.h"
#include "pluginhost/area/VFormObject_Plugin.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "opening/dialogs/V8ZDialog.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "interpreter/processes/V8ZEventQueue.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VInterpreterDebug.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "app/commands/detail/VAppCommandDispatch.h"
#include "app/commands/detail/V8ZAppCommandHost.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VToolTip.h"
#include "platform/core/VPictureValue.h"
#include "values/datasources/VDataSource.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "platform/ipc/VTask.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"
#include "tests/support/VGuiDriver.h"
#include "tests/support/PackedField.h"

using namespace ovak;

namespace {

const char* const kCallee = "$0:=$1+$2\n<>vC:=<>vC+$0";
const char* const kWork = "<>vA:=1\n<>vR:=callee(5;7)\n<>vA:=2\n<>vA:=3";

// The open data entry of a window, or null.
saisierec_runtime* EntryOf(const VWindow& inWindow)
{
    return inWindow.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(inWindow));
}

// The window a dialog of that form shows in (its data entry open), or the
// null window.
VWindow DialogWindow(const char* inForm)
{
    for (const VWindow& window : VWindowServer::Get().GetWindows()) {
        VRefPtr<V8ZDialog> dialog = AdoptRef(V8ZDialog::RetainDialogByWindow(window));
        if (dialog && dialog->GetFormName().EqualToString(VString(inForm), true) && EntryOf(window) != nullptr)
            return window;
    }
    return VWindow();
}

std::string ObjectText(saisierec_runtime& inEntry, const char* inObject)
{
    VFormObject_runtime* object = inEntry.FindObjectByName(VString(inObject));
    return object != nullptr ? inEntry.GetObjectValueText(object).ToStdString() : std::string("<none>");
}

VPoint Center(saisierec_runtime& inEntry, const char* inObject)
{
    VFormObject_runtime* object = inEntry.FindObjectByName(VString(inObject));
    EXPECT_NE(object, nullptr) << inObject;
    if (object == nullptr)
        return VPoint{-100, -100};
    const VRect r = object->GetViewRect();
    return VPoint{r.x + r.width / 2, r.y + r.height / 2};
}

// The outline of a list view of the window (null without one).
ATreeView_Mac* Outline(saisierec_runtime& inEntry, const char* inObject)
{
    auto* view = dynamic_cast<VFormObject_listView*>(inEntry.FindObjectByName(VString(inObject)));
    return view != nullptr ? view->GetTreeView() : nullptr;
}

std::string RowLabel(ATreeView_Mac* inTree, int32_t inRow, bool inValue = false)
{
    VString label, value;
    inTree->GetItemLabel(inRow, &label, &value, nullptr, false);
    return (inValue ? value : label).ToStdString();
}

// The children of a row (the top level for -1), by label.
std::vector<std::string> RowLabels(ATreeView_Mac* inTree, int32_t inParent = -1)
{
    std::vector<std::string> rows;
    if (inTree != nullptr)
        for (int32_t r = TVGetNextItem(inTree, inParent, 1); r != -1; r = TVGetNextItem(inTree, r, 4))
            rows.push_back(RowLabel(inTree, r));
    return rows;
}

int32_t FindRow(ATreeView_Mac* inTree, int32_t inParent, const std::string& inLabel)
{
    for (int32_t r = TVGetNextItem(inTree, inParent, 1); r != -1; r = TVGetNextItem(inTree, r, 4))
        if (RowLabel(inTree, r) == inLabel)
            return r;
    return -1;
}

// A point of a row (window coordinates), scrolled into sight first: in its
// label, or in its value.
VPoint RowPoint(ATreeView_Mac* inTree, int32_t inRow, bool inValue = false)
{
    TVEnsureVisible(inTree, inRow, false);
    VRect r;
    EXPECT_TRUE(inTree->GetItemRect(inRow, r)) << inRow;
    return VPoint{r.x + r.width * (inValue ? 0.75 : 0.25), r.y + r.height / 2};
}

// The window's code view: the code area the method editor edits in.
VFormObject_CodeView* CodeViewOf(saisierec_runtime& inEntry)
{
    return dynamic_cast<VFormObject_CodeView*>(inEntry.FindObjectByName(VString("CodeView")));
}

// The code view's lines, the pointer's marked "-> " (a caller's "=> "),
// the others after three spaces.
std::string CodeText(saisierec_runtime& inEntry)
{
    VFormObject_CodeView* view = CodeViewOf(inEntry);
    CCodeEditorDocumentArea* area = view != nullptr ? view->GetArea() : nullptr;
    if (area == nullptr || area->GetDocument() == nullptr)
        return "<no code view>";
    std::string text;
    for (int32_t line = 0; line < area->GetDocument()->GetLineCount(); ++line) {
        VString code;
        area->GetDocument()->GetLineText(line, code);
        const bool pointer = line == area->GetExecutionPointerLine();
        text += (line > 0 ? "\r" : "") +
                std::string(!pointer                         ? "   "
                            : area->IsPointerInCallerStyle() ? "=> "
                                                             : "-> ") +
                code.ToStdString();
    }
    return text;
}

// The line (from 0) the code view's selection starts on, -1 when nothing
// is selected.
int32_t SelectedLine(VFormObject_CodeView& inView)
{
    VCodeEditorDocument* document = inView.GetArea() != nullptr ? inView.GetArea()->GetDocument() : nullptr;
    if (document == nullptr || document->IsSelectionEmpty())
        return -1;
    int32_t startColumn = 0, endColumn = 0, startLine = 0, endLine = 0;
    document->GetSelection(startColumn, endColumn, startLine, endLine);
    return startLine;
}

// The source line the code area marks with the pointer, without its mark.
std::string PointerLine(const std::string& inCode)
{
    size_t at = inCode.find("-> ");
    if (at == std::string::npos)
        return std::string();
    const size_t end = inCode.find_first_of("\r\n", at);
    return inCode.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
}

// The private display of the tests that need one: one for the program,
// since the toolkit stays connected to the first display it opened.
xvfb::ProgramDisplay& SharedDisplay() { return xvfb::SharedProgramDisplay(); }

class WindowDialogs : public ::testing::Test {
protected:
    // The windows go to the suite's private Xvfb through GTK (the test is
    // skipped without Xvfb or xdotool).
    void UseSharedDisplay()
    {
        if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(SharedDisplay().IsStarted());
        ::setenv("DISPLAY", SharedDisplay().GetDisplay().c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        SetPreferredWindowBackend(EWindowBackendKind::kGtk);
        VWindowServer& server = VWindowServer::Get();
        server.Reset();
        ASSERT_TRUE(server.IsOnDisplay());
        V8ZWindowManager::SetApplicationManager(fManager.get());
        server.SetEventDispatcher(&fDispatcher);
    }
    // One round of the display: its events, the windows' drawing, and a
    // round trip so that what was drawn has reached it.
    static void ServeDisplay()
    {
        VWindowServer& server = VWindowServer::Get();
        (void)server.ServePlatformEvents();
        server.UpdateAll();
        SyncGtkDisplay();
    }
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
    }
    void SetUp() override
    {
        // The controls draw as in the application.
        fEarlierHandlers = VI_Manager::sManager;
        VI_Manager::sManager = nullptr;
        (void)VI_Manager::Init();
        VWindowServer::Get().Reset();
        fManager = std::make_unique<V8ZWindowManager>();
        V8ZWindowManager::SetApplicationManager(fManager.get());
        VWindowServer::Get().SetEventDispatcher(&fDispatcher);
        fHarness = std::make_unique<interp_test::Harness>();
        SetDesktopInteractionAllowed(true);
        VScriptedDebugFront::Get().Reset();
        // Nobody scripts the stops: a stop left alone runs on after this.
        VScriptedDebugFront::Get().SetWaitLimit(20000);
        fDebugger = VDebugger::InstallOn(&fHarness->Root(), fHarness->ApplicationDatabase());
        ASSERT_NE(fDebugger, nullptr);
        fHarness->DeclareMethods({"work", "callee"});
        fHarness->AddMethod("callee", kCallee);
        fHarness->AddMethod("work", kWork);
        ASSERT_EQ(fHarness->Run("<>vA:=0\n<>vC:=0\n<>vR:=0"), 0);
    }
    void TearDown() override
    {
        EXPECT_TRUE(interp_test::RunUntilIdle(20000));
        SetDesktopInteractionAllowed(false);
        VScriptedDebugFront::Get().Reset();
        fHarness.reset();
        VWindowServer::Get().SetEventDispatcher(nullptr);
        V8ZWindowManager::SetApplicationManager(nullptr);
        fManager.reset();
        VWindowServer::Get().Reset();
        delete VI_Manager::sManager;
        VI_Manager::sManager = fEarlierHandlers;
    }

    int32_t AddBreak(const std::string& inMethod, int inLine)
    {
        V8ZDatabase* db = fHarness->ApplicationDatabase();
        const VString name(inMethod.c_str());
        auto* code = new VProjectMethodDesc(db, name, db->GetMethodIDFromName(name));
        const int32_t id = fDebugger->GetBreakManager()->aAddSimpleBreak(code, inLine, false);
        code->Release();
        return id;
    }
    void StartWork() { ASSERT_EQ(fHarness->Run("vP:=Start new process(\"work\";0;\"work\")"), 0); }

    // The opening of a debugger test: a break point at a line of a method,
    // "work" started in a process of its own, and the processes run (with
    // inServe, when given) until the stop shows in the debugger window;
    // outWindow the window, outEntry its form's entry. Fails (fatally) when
    // the window or its entry does not come.
    void StopInDebugger(const std::string& inMethod, int inLine, VWindow& outWindow, saisierec_runtime*& outEntry,
                        const std::function<void()>& inServe = {})
    {
        outEntry = nullptr;
        ASSERT_GT(AddBreak(inMethod, inLine), 0);
        StartWork();
        ASSERT_TRUE(RunUntil([] { return !DialogWindow("8zdebugger").IsNull(); }, inServe)) << "no debugger window";
        outWindow = DialogWindow("8zdebugger");
        outEntry = EntryOf(outWindow);
        ASSERT_NE(outEntry, nullptr);
    }

    // Runs the processes (and inServe, when given) until inCondition
    // holds; false after 15 s.
    static bool RunUntil(const std::function<bool()>& inCondition, const std::function<void()>& inServe = {})
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 15000;
        while (!inCondition()) {
            if (VTaskMgr::GetMilliseconds() > deadline)
                return false;
            scanprocess(true, true);
            if (inServe)
                inServe();
        }
        return true;
    }
    // Starts inBody, a language process named inName that shows the
    // dialog inForm, and runs the processes until the dialog's window is
    // there; the window, null when none came.
    static VWindow ShowInProcess(V8ZTaskProc inBody, const char* inName, const char* inForm)
    {
        int32_t process = 0;
        if (!New8ZTask(inBody, 0, VString(inName), 4, nullptr, nullptr, &process))
            return VWindow();
        (void)RunUntil([&] { return !DialogWindow(inForm).IsNull(); });
        return DialogWindow(inForm);
    }

    std::unique_ptr<V8ZWindowManager> fManager;
    std::unique_ptr<interp_test::Harness> fHarness;
    V8ZEventDispatcher fDispatcher;
    VDebugger* fDebugger = nullptr;
    VI_Manager* fEarlierHandlers = nullptr;
};

}   // namespace

// A break point stops the process: the debugger window opens in a window
// of the process with the source, its pointer on the stopped statement,
// the method, the reason and the call chain; Step Over clicked in the
// window stops on the next statement (the window shows it), so does
// Return typed in it, and Run clicked runs the method to its end.
TEST_F(WindowDialogs, TheDebuggerWindowShowsAStopAndItsButtonsStepAndRun)
{
    DisplayPresenter presenter;
    VGuiDriver driver;
    VWindow window;
    saisierec_runtime* entry = nullptr;
    ASSERT_NO_FATAL_FAILURE(StopInDebugger("work", 2, window, entry));
    EXPECT_NE(window.GetTitle().ToStdString().find("Debugger"), std::string::npos) << window.GetTitle().ToStdString();
    EXPECT_EQ(PointerLine(CodeText(*entry)), "<>vR:=callee (5;7)") << CodeText(*entry);
    EXPECT_EQ(ObjectText(*entry, "vMethodName"), "work");
    EXPECT_EQ(ObjectText(*entry, "vReason"), "Break point");
    ASSERT_NE(Outline(*entry, "StackView"), nullptr);
    EXPECT_EQ(RowLabels(Outline(*entry, "StackView")).at(0).substr(0, 4), "work");
    // The buttons the design environment alone offers are left out.
    EXPECT_EQ(entry->FindObjectByName(VString("bEdit")), nullptr);
    EXPECT_EQ(fHarness->Real("<>vA"), 1) << "the process waits in its stop";

    ASSERT_TRUE(driver.Click(window, Center(*entry, "bStepOver")));
    ASSERT_TRUE(RunUntil([&] { return PointerLine(CodeText(*entry)) == "<>vA:=2"; })) << CodeText(*entry);
    EXPECT_EQ(fHarness->Real("<>vR"), 12);
    EXPECT_EQ(fHarness->Real("<>vA"), 1);
    EXPECT_EQ(ObjectText(*entry, "vReason"), "");

    // Return in the window steps over too.
    ASSERT_TRUE(driver.Key(36, 0, VString("\r"), window));
    ASSERT_TRUE(RunUntil([&] { return PointerLine(CodeText(*entry)) == "<>vA:=3"; })) << CodeText(*entry);
    EXPECT_EQ(fHarness->Real("<>vA"), 2);

    ASSERT_TRUE(driver.Click(window, Center(*entry, "bRun")));
    ASSERT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    EXPECT_EQ(fHarness->Real("<>vA"), 3);
    EXPECT_EQ(presenter.fOpened, (std::vector<std::string>{"8zdebugger"}));
}

// The code view is the method editor's code area, read only: a click
// selects a line, which Copy takes; the pointer pressed and released on a
// later line makes it the next statement, so Run skips what lies before; a
// press on the pointer released where it was only selects its line; the
// context menu acts on the line it was asked on.
TEST_F(WindowDialogs, TheCodeViewSelectsLinesAndThePointerDraggedToALineIsTheNextStatement)
{
    DisplayPresenter presenter;
    VGuiDriver driver;
    VWindow window;
    saisierec_runtime* entry = nullptr;
    ASSERT_NO_FATAL_FAILURE(StopInDebugger("work", 2, window, entry));
    VFormObject_CodeView* view = CodeViewOf(*entry);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsEditable());
    std::vector<std::string> lines;
    {
        std::string line;
        std::istringstream text(CodeText(*entry));
        while (std::getline(text, line, '\r'))
            lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    // The stopped line carries the pointer.
    EXPECT_EQ(lines[1], "-> <>vR:=callee (5;7)");
    EXPECT_EQ(lines[2], "   <>vA:=2");
    auto at = [&](int32_t inLine) { return view->PointOfPlace(inLine, 2); };
    auto click = [&](const VPoint& inPoint) {
        driver.GetClock().Advance(120);
        return driver.Click(window, inPoint);
    };

    // A click selects the line; Copy (the edit command of the focused
    // object) takes its text.
    ASSERT_TRUE(click(at(2)));
    ASSERT_TRUE(RunUntil([&] { return SelectedLine(*view) == 2; })) << "not selected";
    VScrap::GetPublicScrap().ClearAllData();
    ASSERT_TRUE(view->DoProcess8ZCommand(FourCC("COPY"), 0, 0));
    VString copied;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetText(copied));
    EXPECT_EQ(copied.ToStdString(), "<>vA:=2");

    // Pressed and released on its own line, the pointer stays and its
    // line is selected.
    ASSERT_TRUE(click(at(1)));
    ASSERT_TRUE(RunUntil([&] { return SelectedLine(*view) == 1; })) << "the pointer's line not selected";
    EXPECT_EQ(PointerLine(CodeText(*entry)), "<>vR:=callee (5;7)");

    // Dragged to the last line, the pointer marks it.
    driver.GetClock().Advance(120);
    ASSERT_TRUE(driver.Drag(window, at(1), at(3)));
    ASSERT_TRUE(RunUntil([&] { return PointerLine(CodeText(*entry)) == "<>vA:=3"; })) << CodeText(*entry);
    EXPECT_EQ(fHarness->Real("<>vA"), 1) << "the process waits in its stop";

    // The context menu acts on the line clicked: the next statement goes
    // back a line.
    driver.AnswerNextMenuItem(VString("Set Next Statement"));
    driver.GetClock().Advance(120);
    ASSERT_TRUE(driver.Click(window, at(2), kModifier_Control));
    ASSERT_TRUE(RunUntil([&] { return PointerLine(CodeText(*entry)) == "<>vA:=2"; })) << CodeText(*entry);

    // Run goes on from there: callee never runs.
    ASSERT_TRUE(click(Center(*entry, "bRun")));
    ASSERT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    EXPECT_EQ(fHarness->Real("<>vA"), 3);
    EXPECT_EQ(fHarness->Real("<>vR"), 0);
    EXPECT_EQ(fHarness->Real("<>vC"), 0);
}

// The debugger's code view draws as the method editor's: the stopped line
// in the pointer's band with the pointer's mark in the margin, its break
// point's red mark before it, the other lines on white; stepping moves
// the band to the next line.
TEST_F(WindowDialogs, TheDebuggersCodeViewMarksTheCurrentLineAndItsBreakPoint)
{
    DisplayPresenter presenter;
    VGuiDriver driver;
    VWindow window;
    saisierec_runtime* entry = nullptr;
    ASSERT_NO_FATAL_FAILURE(StopInDebugger("work", 2, window, entry));
    VFormObject_CodeView* view = CodeViewOf(*entry);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetArea(), nullptr);
    // Counts the pixels of a colour on a line's row, in the text (from the
    // line's second character) or in the break point's column.
    const auto count = [&](int32_t inLine, bool inMargin, const VColor& inColor) {
        ServeDisplay();
        auto* backend = dynamic_cast<VHeadlessWindowBackend*>(&VWindowServer::Get().GetBackend());
        VImageGraphicContext* image = backend != nullptr ? backend->GetSurface(window) : nullptr;
        if (image == nullptr)
            return -1;
        const VPoint middle = view->PointOfPlace(inLine, inMargin ? -1 : 1);
        int n = 0;
        for (int y = int(middle.y) - 5; y <= int(middle.y) + 5; ++y)
            for (int x = int(middle.x) - (inMargin ? 6 : 0); x < int(middle.x) + (inMargin ? 6 : 200); ++x)
                n += image->GetPixel(x, y) == inColor ? 1 : 0;
        return n;
    };
    const VColor band(220, 245, 220), red(214, 40, 40);
    ASSERT_TRUE(RunUntil([&] { return count(1, false, band) > 100; })) << "the stopped line is not marked";
    EXPECT_EQ(count(0, false, band), 0);
    EXPECT_EQ(count(2, false, band), 0);
    EXPECT_GT(count(1, true, red), 20) << "no break point mark on the stopped line";
    EXPECT_EQ(count(2, true, red), 0);

    ASSERT_TRUE(driver.Click(window, Center(*entry, "bStepOver")));
    ASSERT_TRUE(RunUntil([&] { return count(2, false, band) > 100; })) << "the band did not follow the step";
    EXPECT_EQ(count(1, false, band), 0);
    EXPECT_GT(count(1, true, red), 20) << "the break point's mark went with the pointer";

    ASSERT_TRUE(driver.Click(window, Center(*entry, "bRun")));
    ASSERT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
}

// The mouse resting over a name in the code view shows its value in the
// stopped frame as a tip; over another name the tip follows.
TEST_F(WindowDialogs, TheCodeViewShowsTheValueOfTheNameUnderTheRestingMouse)
{
    DisplayPresenter presenter;
    VGuiDriver driver;
    ASSERT_EQ(fHarness->Run("<>vR:=4"), 0);
    // The application's syntax service, which the window's code view asks.
    VLegacyLanguageSyntax syntax;
    VLegacyLanguageSyntax::SetApplicationInstance(&syntax);
    VWindow window;
    saisierec_runtime* entry = nullptr;
    ASSERT_NO_FATAL_FAILURE(StopInDebugger("work", 2, window, entry));
    VFormObject_CodeView* view = CodeViewOf(*entry);
    ASSERT_NE(view, nullptr);
    // A point over a character of a line ("<>vA:=1" the first,
    // "<>vR:=callee (5;7)" the second).
    auto over = [&](int32_t inLine, int32_t inColumn) { return view->PointOfPlace(inLine, inColumn); };
    const int32_t first = 0, second = 1;
    VToolTipManager& tips = VToolTipManager::Get();
    tips.Reset();
    tips.SetDelay(0);
    // The tip shown once the mouse rests at the point (another than the
    // one shown before).
    std::string before;
    auto tipAt = [&](const VPoint& inPoint) {
        driver.GetClock().Advance(30);
        (void)driver.MouseMove(window, inPoint);
        std::string shown;
        (void)RunUntil([&] {
            tips.Idle();
            shown = tips.IsShown() ? tips.GetText().ToStdString() : std::string();
            return !shown.empty() && shown != before;
        });
        before = shown;
        return shown;
    };
    // The item's label (with its type) and its value.
    const std::string a = tipAt(over(first, 1));
    EXPECT_EQ(a.substr(0, 4), "<>vA") << a;
    EXPECT_EQ(a.substr(a.size() < 4 ? 0 : a.size() - 4), " = 1") << a;
    const std::string r = tipAt(over(second, 1));
    EXPECT_EQ(r.substr(0, 4), "<>vR") << r;
    EXPECT_EQ(r.substr(r.size() < 4 ? 0 : r.size() - 4), " = 4") << r;
    // Over the margin's marks, no tip of the code.
    driver.GetClock().Advance(30);
    (void)driver.MouseMove(window, over(second, -1));
    (void)RunUntil([&] { return tips.GetCustomData() == nullptr; });
    tips.Idle();
    EXPECT_FALSE(tips.IsShown()) << tips.GetText().ToStdString();
    tips.Reset();
    tips.SetDelay(VToolTipManager::kDefaultDelayTicks);

    ASSERT_TRUE(driver.Click(window, Center(*entry, "bRun")));
    ASSERT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    VLegacyLanguageSyntax::SetApplicationInstance(nullptr);
}

// The lists of the debugger window are outlines of its own: the call chain
// shows the frames; a category expands under the keyboard, a parameter's
// value typed in its cell goes into the stopped frame, the selected row is
// copied, a double click takes a row into the expression list, and the
// expression list's context menu acts on it.
TEST_F(WindowDialogs, TheDebuggerWindowsListsExpandEditCopyAndOfferTheirMenu)
{
    DisplayPresenter presenter;
    VGuiDriver driver;
    VWindowServer& server = VWindowServer::Get();
    VWindow window;
    saisierec_runtime* entry = nullptr;
    ASSERT_NO_FATAL_FAILURE(StopInDebugger("callee", 1, window, entry));
    ATreeView_Mac* chain = Outline(*entry, "StackView");
    ATreeView_Mac* categories = Outline(*entry, "GlobalWatchView");
    ATreeView_Mac* expressions = Outline(*entry, "WatchView");
    ASSERT_TRUE(chain != nullptr && categories != nullptr && expressions != nullptr);
    const std::vector<std::string> frames = RowLabels(chain);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].substr(0, 6), "callee");
    EXPECT_EQ(frames[1].substr(0, 4), "work");

    // Variables, then its parameters, open under Command-Right.
    // Clicks far enough apart not to make a double click.
    auto click = [&](const VPoint& inPoint, uint32_t inModifiers = 0) {
        driver.GetClock().Advance(120);
        return driver.Click(window, inPoint, inModifiers);
    };
    auto expand = [&](int32_t inRow) {
        EXPECT_TRUE(click(RowPoint(categories, inRow)));
        EXPECT_TRUE(RunUntil([&] { return TVGetNextItem(categories, -1, 0) == inRow; })) << "not selected";
        EXPECT_TRUE(driver.Key(124, kModifier_Command, VString(), window));
        TVItemInfo info;
        return RunUntil(
            [&] { return TVGetItemInfo(categories, inRow, &info) && (info.flags & kTVFlag_Expanded) != 0; });
    };
    const int32_t variables = FindRow(categories, -1, "Variables");
    ASSERT_NE(variables, -1) << ::testing::PrintToString(RowLabels(categories));
    ASSERT_TRUE(expand(variables));
    const int32_t parameters = FindRow(categories, variables, "Parameters");
    ASSERT_NE(parameters, -1) << ::testing::PrintToString(RowLabels(categories, variables));
    ASSERT_TRUE(expand(parameters));
    const int32_t first = FindRow(categories, parameters, "$1");
    ASSERT_NE(first, -1) << ::testing::PrintToString(RowLabels(categories, parameters));
    EXPECT_EQ(RowLabel(categories, first, true), "5");

    // The value typed in the parameter's cell: a click on the value opens
    // the cell, Return closes it and the frame has the new value.
    ASSERT_TRUE(click(RowPoint(categories, first, true)));
    ASSERT_TRUE(RunUntil([&] { return categories->GetEditItem() != -1; })) << "no cell opened";
    EXPECT_TRUE(categories->IsEditingValue());
    ASSERT_TRUE(driver.Key(124, 0, VString(), window));   // after the shown value
    ASSERT_TRUE(driver.Type(VString("9"), window));
    ASSERT_TRUE(RunUntil([&] {
        return categories->GetEditView() != nullptr && categories->GetEditView()->GetText().ToStdString() == "59";
    })) << (categories->GetEditView() != nullptr ? categories->GetEditView()->GetText().ToStdString() : "closed");
    ASSERT_TRUE(driver.Key(36, 0, VString("\r"), window));
    ASSERT_TRUE(RunUntil([&] { return categories->GetEditItem() == -1; }));
    // The lists are refreshed after the edit: the row is found again.
    auto firstParameter = [&] {
        const int32_t vars = FindRow(categories, -1, "Variables");
        const int32_t params = vars != -1 ? FindRow(categories, vars, "Parameters") : -1;
        return params != -1 ? FindRow(categories, params, "$1") : -1;
    };
    EXPECT_TRUE(RunUntil([&] {
        return firstParameter() != -1 && RowLabel(categories, firstParameter(), true) == "59";
    })) << (firstParameter() != -1 ? RowLabel(categories, firstParameter(), true) : std::string("no $1 row"));
    ASSERT_NE(firstParameter(), -1);
    ASSERT_TRUE(click(RowPoint(categories, firstParameter())));
    ASSERT_TRUE(RunUntil([&] { return TVGetNextItem(categories, -1, 0) == firstParameter(); }));
    EXPECT_EQ(fHarness->Real("<>vA"), 1) << "Return in the cell stepped";

    // Copy puts the selected row on the pasteboard.
    VScrap::GetPublicScrap().ClearAllData();
    ASSERT_TRUE(entry->IAH_InvokeAction(VString("copy")));
    VString copied;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetText(copied));
    EXPECT_NE(copied.ToStdString().find("$1"), std::string::npos) << "[" << copied.ToStdString() << "]";

    // The row dragged onto the expression list joins it: the list follows
    // the held mouse at its process's idle passes, and the drag drops at
    // the release.
    {
        const VPoint from = RowPoint(categories, firstParameter());
        const VPoint to = Center(*entry, "WatchView");
        driver.GetClock().Advance(120);
        ASSERT_TRUE(driver.MouseDown(window, from));
        auto pass = [] {
            const int64_t until = VTaskMgr::GetMilliseconds() + 100;
            while (VTaskMgr::GetMilliseconds() < until)
                scanprocess(true, true);
        };
        pass();
        for (int step = 1; step <= 3; ++step) {
            driver.GetClock().Advance(2);
            server.SetMouse(
                window.LocalToGlobal(VPoint{from.x + (to.x - from.x) * step / 3, from.y + (to.y - from.y) * step / 3}),
                true);
            pass();
        }
        (void)driver.MouseUp(window, to);
        ASSERT_TRUE(RunUntil([&] { return FindRow(expressions, -1, "$1") != -1; }))
            << ::testing::PrintToString(RowLabels(expressions));
        EXPECT_FALSE(VDragAndDrop::Get().IsDragging());
    }

    // A double click takes the row into the expression list; its context
    // menu's Delete All empties it.
    driver.GetClock().Advance(120);
    ASSERT_TRUE(driver.DoubleClick(window, RowPoint(categories, firstParameter())));
    ASSERT_TRUE(RunUntil([&] { return FindRow(expressions, -1, "$1") != -1; }))
        << ::testing::PrintToString(RowLabels(expressions));
    driver.AnswerNextMenuItem(VString("Delete All"));
    ASSERT_TRUE(click(RowPoint(expressions, FindRow(expressions, -1, "$1")), kModifier_Control));
    EXPECT_TRUE(RunUntil([&] { return RowLabels(expressions).empty(); }))
        << ::testing::PrintToString(RowLabels(expressions));

    ASSERT_TRUE(click(Center(*entry, "bRun")));
    ASSERT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    // callee added its edited first parameter to the second.
    EXPECT_EQ(fHarness->Real("<>vR"), 66);
}

// The user closing the window runs the process on, as Run does; the
// process's next stop opens the window again.
TEST_F(WindowDialogs, TheDebuggerWindowClosedByTheUserRunsOnAndComesBackAtTheNextStop)
{
    DisplayPresenter presenter;
    VGuiDriver driver;
    fHarness->DeclareMethods({"work", "callee", "twice"});
    fHarness->AddMethod("twice", "<>vR:=callee(5;7)\n<>vR:=callee(1;2)");
    ASSERT_GT(AddBreak("callee", 1), 0);
    ASSERT_EQ(fHarness->Run("vP:=Start new process(\"twice\";0;\"twice\")"), 0);
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("8zdebugger").IsNull(); }));
    VWindow first = DialogWindow("8zdebugger");
    VWindowServer::Get().RequestClose(first);
    ASSERT_TRUE(RunUntil([&] { return first.IsClosed() && fHarness->Real("<>vC") == 12; }))
        << "the first call did not run on";
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("8zdebugger").IsNull(); })) << "the window did not come back";
    VWindow second = DialogWindow("8zdebugger");
    saisierec_runtime* entry = EntryOf(second);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(PointerLine(CodeText(*entry)), "$0:=$1+$2");
    ASSERT_TRUE(driver.Click(second, Center(*entry, "bRun")));
    ASSERT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    EXPECT_EQ(fHarness->Real("<>vC"), 15);
    EXPECT_EQ(presenter.fOpened.size(), 2u);
}

// The process that opens the runtime explorer and runs its events until
// told to close it.
static std::atomic<bool> sExplorerOpen{false};
static void ExplorerProcess(V8ZTaskConcrete*, IRefCountable*)
{
    OpenStatWindow(false);
    while (sExplorerOpen) {
        {
            V8ZEventScope scope;
            if (V8ZEvent* event = scope.WaitNext8ZEvent(2))
                (void)drivesaisie(nullptr, event);
        }
        IdleModelessDialogs();
    }
    CloseStatWindow();
    IdleModelessDialogs();
}

// A contextual click with Option in a window shows the application's
// debug menu of the processes, the window's own process checked; the
// process chosen stops in the debugger at its next statement, its window
// telling why, and Run lets it go on.
namespace {
// The application's shortcuts with its debug menu, and nothing else.
class DebugMenuHost : public IAppCommandHost {
public:
    int32_t CurrentProcess() const override { return 0; }
    bool Post(int32_t, const V8ZCommand&) override { return false; }
    void QuitAsynchronously() override {}
    void ConfirmAndQuit() override {}
    void RestartAsynchronouslyWithTimeout(int32_t) override {}
    void ConfirmAndRestartWithEmptyParameters() override {}
    bool ShowApplicationDebugMenu(const VMouseEvent& inEvent) override
    {
        return ovak::ShowApplicationDebugMenu(inEvent);
    }
};
}   // namespace

TEST_F(WindowDialogs, TheDebugMenuOfAnOptionContextualClickTracesTheProcessChosen)
{
    DisplayPresenter presenter;
    VGuiDriver driver;
    db_SetHostDatabase(fHarness->ApplicationDatabase());
    V8ZEventDispatcher::SetShortcutHandler([](V8ZApplicationEvent* inEvent) {
        DebugMenuHost host;
        return HandleApplicationShortcut(host, inEvent->GetToolboxEvent());
    });
    fHarness->DeclareMethods({"work", "callee", "keeper"});
    fHarness->AddMethod("keeper", "Repeat\nDelay process(Current process number;1)\n<>vTurns:=<>vTurns+1\n"
                                  "Until (<>vStop=1)");
    ASSERT_EQ(fHarness->Run("<>vStop:=0\n<>vTurns:=0\nvK:=Start new process(\"keeper\";0;\"keeper\")"), 0);
    const int32_t keeper = int32_t(fHarness->Real("vK"));
    ASSERT_GT(keeper, 0);
    ASSERT_TRUE(RunUntil([&] { return fHarness->Real("<>vTurns") > 0; }));

    const VWindow window = VWindowServer::Get().CreateWindow(VRect{50, 50, 200, 120}, VString("Clicked"), 0, 0);
    VWindowServer::Get().Show(window);
    const std::string item = "(" + std::to_string(keeper) + ") keeper";
    driver.AnswerNextMenuItem(VString(item.c_str()));
    ASSERT_TRUE(driver.Click(window, VPoint{20, 20}, kModifier_Option | kModifier_Control));
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("8zdebugger").IsNull(); })) << "the process did not stop";
    saisierec_runtime* entry = EntryOf(DialogWindow("8zdebugger"));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(ObjectText(*entry, "vReason"), "") << "no reason shown";
    EXPECT_NE(CodeText(*entry).find("-> "), std::string::npos) << CodeText(*entry);
    const double turns = fHarness->Real("<>vTurns");
    ASSERT_EQ(fHarness->Run("<>vStop:=1"), 0);
    ASSERT_TRUE(driver.Click(DialogWindow("8zdebugger"), Center(*entry, "bRun")));
    ASSERT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    EXPECT_GE(fHarness->Real("<>vTurns"), turns);
    V8ZEventDispatcher::SetShortcutHandler(nullptr);
    VWindowServer::Get().Close(window);
}

// The runtime explorer, allowed, opens in its own window with its page
// buttons; the one for the break points shows that page with the break
// points listed, and the page's button deletes them all.
TEST_F(WindowDialogs, TheRuntimeExplorerOpensInItsWindowAndFollowsItsPages)
{
    DisplayPresenter presenter;
    VGuiDriver driver;
    ASSERT_GT(AddBreak("callee", 1), 0);
    SetRuntimeExplorerAllowedCheck([] { return true; });
    db_SetHostDatabase(fHarness->ApplicationDatabase());
    // Two processes to watch, until the end of the test.
    fHarness->DeclareMethods({"work", "callee", "keeper"});
    fHarness->AddMethod("keeper", "Repeat\nDelay process(Current process number;1)\nUntil (<>vStop=1)");
    ASSERT_EQ(fHarness->Run("<>vStop:=0\nvK:=Start new process(\"keeper\";0;\"keeper\")\n"
                            "vK:=Start new process(\"keeper\";0;\"other keeper\")"),
              0);
    sExplorerOpen = true;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&ExplorerProcess, 0, VString("explorer"), 4, nullptr, nullptr, &process));
    EXPECT_TRUE(RunUntil([] { return !DialogWindow("RUNTIME_EXPLORER").IsNull(); })) << "no runtime explorer window";
    VWindow window = DialogWindow("RUNTIME_EXPLORER");
    saisierec_runtime* entry = EntryOf(window);
    if (entry != nullptr) {
        EXPECT_EQ(entry->GetCurrentPage(), 1);
        // The process menu: the watched process's name beside the button
        // that shows the menu of the processes; the one chosen is watched.
        VRefPtr<V8ZDialog> dialog = AdoptRef(V8ZDialog::RetainDialogByWindow(window));
        ASSERT_TRUE(dialog);
        std::vector<VString> names;
        EXPECT_TRUE(RunUntil([&] {
            return dialog->GetTextArray(VString("ar_ProcessName"), names) && names.size() >= 2 &&
                   !ObjectText(*entry, "ar_ProcessName").empty();
        })) << names.size();
        if (names.size() >= 2) {
            const VString second = names[1];
            EXPECT_EQ(ObjectText(*entry, "ar_ProcessName"), names[0].ToStdString());
            driver.AnswerNextMenuItem(second);
            EXPECT_TRUE(driver.Click(window, Center(*entry, "ar_ProcessName.choose")));
            EXPECT_TRUE(RunUntil([&] { return ObjectText(*entry, "ar_ProcessName") == second.ToStdString(); }))
                << ObjectText(*entry, "ar_ProcessName");
            EXPECT_EQ(dialog->GetArraySelection(VString("ar_ProcessName")), 2);
            VScriptedQuestion asked;
            ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(asked));
            EXPECT_EQ(asked.fChoices.size(), names.size());
        }
        EXPECT_TRUE(driver.Click(window, Center(*entry, "RTI_RadioBtn3")));
        EXPECT_TRUE(RunUntil([&] { return entry->GetCurrentPage() == 3; }));
        auto breaks = [&] {
            const std::vector<std::string> rows = RowLabels(Outline(*entry, "xBreaks"));
            std::string all;
            for (const std::string& row : rows)
                all += row + "\n";
            return all;
        };
        EXPECT_TRUE(RunUntil([&] { return breaks().find("callee") != std::string::npos; })) << breaks();
        EXPECT_TRUE(driver.Click(window, Center(*entry, "bDeleteAllBreak")));
        EXPECT_TRUE(RunUntil([&] { return !fDebugger->GetBreakManager()->IsAnyBreak(); }));
        EXPECT_TRUE(RunUntil([&] { return breaks().empty(); })) << breaks();
    }
    sExplorerOpen = false;
    ASSERT_EQ(fHarness->Run("<>vStop:=1"), 0);
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    EXPECT_TRUE(DialogWindow("RUNTIME_EXPLORER").IsNull());
    SetRuntimeExplorerAllowedCheck(nullptr);
    db_SetHostDatabase(nullptr);
}

// The Explorer in a process of its own, until the test ends it.
static std::atomic<bool> sDesignExplorerOpen{false};
static void DesignExplorerProcess(V8ZTaskConcrete*, IRefCountable*)
{
    if (explorer_OpenWindow(kExplorerPage_Methods))
        while (sDesignExplorerOpen) {
            {
                V8ZEventScope scope;
                if (V8ZEvent* event = scope.WaitNext8ZEvent(2))
                    (void)drivesaisie(nullptr, event);
            }
            IdleModelessDialogs();
        }
    if (VExplorer* explorer = VExplorer::Get())
        explorer->Close();
    IdleModelessDialogs();
}

// In its window the Explorer shows the list of its page as an outline that
// the Explorer runs, and only that page's list.
TEST_F(WindowDialogs, TheExplorerWindowShowsItsPagesListAsAnOutline)
{
    DisplayPresenter presenter;
    (void)VExplorer::Create(fHarness->ApplicationDatabase());
    sDesignExplorerOpen = true;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&DesignExplorerProcess, 0, VString("design explorer"), 4, nullptr, nullptr, &process));
    EXPECT_TRUE(RunUntil([] {
        saisierec_runtime* entry = EntryOf(DialogWindow("Explorer"));
        return entry != nullptr && entry->GetCurrentPage() == kExplorerPage_Methods;
    })) << "no Explorer window on its methods page";
    if (saisierec_runtime* entry = EntryOf(DialogWindow("Explorer"))) {
        auto* methods = dynamic_cast<VFormObject_listView*>(entry->FindObjectByName(VString("explo_lh_method")));
        EXPECT_NE(methods, nullptr);
        if (methods != nullptr) {
            auto* outline = dynamic_cast<VExplorerListView*>(methods->GetDelegate());
            ASSERT_NE(outline, nullptr);
            EXPECT_EQ(outline->GetPage(), kExplorerPage_Methods);
            EXPECT_TRUE(methods->IsPageOpened());
            EXPECT_NE(methods->GetTreeView(), nullptr);
        }
        // The other pages' lists are on their own pages.
        auto* trash = dynamic_cast<VFormObject_listView*>(entry->FindObjectByName(VString("explo_lh_trash")));
        EXPECT_TRUE(trash == nullptr || !trash->IsPageOpened());
    }
    sDesignExplorerOpen = false;
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    EXPECT_TRUE(DialogWindow("Explorer").IsNull());
    VExplorer::Destroy();
}

// Under a private Xvfb the debugger window is a real window of the
// display, found by its title; a click on its Run button through XTEST
// runs the stopped method to its end.
TEST_F(WindowDialogs, TheDebuggerWindowIsARealWindowOnTheDisplay)
{
    UseSharedDisplay();
    if (IsSkipped() || HasFatalFailure())
        return;
    VWindowServer& server = VWindowServer::Get();
    auto serve = [] { ServeDisplay(); };

    {
        DisplayPresenter presenter;
        VWindow window;
        saisierec_runtime* entry = nullptr;
        ASSERT_NO_FATAL_FAILURE(StopInDebugger("work", 2, window, entry, serve));
        ASSERT_TRUE(RunUntil([&] { return GetGtkWindowXID(window) != 0 && GetGtkPaintCount() > 0; }, serve));
        // The display knows it by its title.
        std::string found;
        EXPECT_TRUE(xvfb::RunServing(
            {"xdotool", "search", "--sync", "--name", "Debugger"},
            [&] {
                scanprocess(true, true);
                serve();
                return false;
            },
            found));
        EXPECT_NE(found.find(std::to_string(GetGtkWindowXID(window))), std::string::npos) << found;
        const VPoint run = window.LocalToGlobal(Center(*entry, "bRun"));
        std::string out;
        EXPECT_TRUE(xvfb::RunServing(
            {"xdotool", "mousemove", "--sync", std::to_string(int(run.x)), std::to_string(int(run.y)), "click", "1"},
            [&] {
                scanprocess(true, true);
                serve();
                return false;
            },
            out));
        EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }, serve));
        EXPECT_EQ(fHarness->Real("<>vA"), 3);
    }
    SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
    server.Reset();
}

// The process that opens an object library in its window and runs its
// events until told to close it.
static std::atomic<bool> sLibraryOpen{false};
static std::string sLibraryPath;
static void LibraryProcess(V8ZTaskConcrete*, IRefCountable*)
{
    (void)VObjectLibManager::Open(VString(sLibraryPath.c_str()), true);
    while (sLibraryOpen) {
        {
            V8ZEventScope scope;
            if (V8ZEvent* event = scope.WaitNext8ZEvent(2))
                (void)drivesaisie(nullptr, event);
        }
        IdleModelessDialogs();
    }
    VObjectLibManager::Close(VString(sLibraryPath.c_str()));
    IdleModelessDialogs();
}

// Under a private Xvfb an object library's window is a real window whose
// form's chooser shows the library's items, thumbnails and all, driven by
// the library window's delegate; a click through XTEST on a thumbnail
// selects its item, and closing the window closes the library.
TEST_F(WindowDialogs, TheObjectLibraryWindowOnTheDisplayShowsItsItemsInItsChooser)
{
    UseSharedDisplay();
    if (IsSkipped() || HasFatalFailure())
        return;
    VWindowServer& server = VWindowServer::Get();
    auto serve = [] { ServeDisplay(); };
    // A copy of the project the standard library is packed from.
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("objlibwindow_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Lib");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/ObjectLib/Project", root / "Lib/Project",
             fs::copy_options::recursive);
    sLibraryPath = (root / "Lib/Project/ObjectLib.8ZProject").string();
    VObjectLibManager::Init();
    DisplayPresenter presenter;
    // However the test ends, the library's process ends and the display
    // is left.
    struct Cleanup {
        std::filesystem::path fRoot;
        ~Cleanup()
        {
            sLibraryOpen = false;
            (void)interp_test::RunUntilIdle(20000);
            VObjectLibManager::Deinit();
            SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
            VWindowServer::Get().Reset();
            std::filesystem::remove_all(fRoot);
        }
    } cleanup{root};
    sLibraryOpen = true;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&LibraryProcess, 0, VString("library"), 4, nullptr, nullptr, &process));
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("ObjectLibrary_User").IsNull(); }, serve));
    VWindow window = DialogWindow("ObjectLibrary_User");
    ASSERT_TRUE(RunUntil([&] { return GetGtkWindowXID(window) != 0 && GetGtkPaintCount() > 0; }, serve));
    saisierec_runtime* entry = EntryOf(window);
    ASSERT_NE(entry, nullptr);
    auto* object = dynamic_cast<VFormObject_Chooser*>(entry->FindObjectByName(VString("C_ObjectList_Chooser#")));
    ASSERT_NE(object, nullptr);
    VAdvancedChooser* chooser = object->GetChooser();
    ASSERT_NE(chooser, nullptr);
    VObjectLibDoc* document = VObjectLibManager::Find(VString(sLibraryPath.c_str()));
    ASSERT_NE(document, nullptr);
    VObjectLibWindowDelegate* delegate = VObjectLibWindowDelegate::FromDialog(document->GetWindow());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->GetChooser(), chooser);
    ASSERT_EQ(chooser->GetCount(), 8);
    // The thumbnails come one per timer tick, into the window's chooser.
    EXPECT_TRUE(RunUntil(
        [&] {
            for (VAdvancedChooserItem* item : delegate->GetList())
                if (item->GetCachedThumbnail() == nullptr)
                    return false;
            return true;
        },
        serve));

    // A click on the third thumbnail ("OK" after "Cancel" and "Check
    // box") selects that item alone.
    const VRect view = object->GetViewRect(-1);
    const VRect cell = chooser->GetCellRect(2);
    const VPoint at = window.LocalToGlobal(VPoint{view.x + cell.x + cell.width / 2, view.y + cell.y + cell.height / 3});
    std::string out;
    EXPECT_TRUE(xvfb::RunServing(
        {"xdotool", "mousemove", "--sync", std::to_string(int(at.x)), std::to_string(int(at.y)), "click", "1"},
        [&] {
            scanprocess(true, true);
            serve();
            return false;
        },
        out));
    EXPECT_TRUE(RunUntil([&] { return chooser->GetCurrent() == 2 && chooser->GetSelectedCount() == 1; }, serve))
        << chooser->GetCurrent();
    std::vector<VAdvancedChooserItem*> selection;
    ASSERT_EQ(chooser->BuildSelection(selection), 1);
    EXPECT_EQ(delegate->IAdvancedChooser_GetTitle(chooser, selection.front()).ToStdString(), "OK");

    // The user closing the window closes the library; its chooser goes
    // with the window.
    server.RequestClose(window);
    EXPECT_TRUE(RunUntil([] { return VObjectLibManager::GetLibraries().empty(); }, serve));
    sLibraryOpen = false;
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }, serve));
    EXPECT_TRUE(DialogWindow("ObjectLibrary_User").IsNull());
}

// The alignment dialog as a floating window of its process, its preview
// given before it shows, until the test ends it.
static std::atomic<V8ZDialog*> sPictureDialog{nullptr};
static VPicture sFirstPreview;
static void PictureDialogProcess(V8ZTaskConcrete*, IRefCountable*)
{
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("Align"), nullptr, nullptr);
    if (dialog == nullptr)
        return;
    dialog->SetPicture(VString("vDisplay"), sFirstPreview);
    if (dialog->Show(V8ZDialog::kWindow_Floating, 0)) {
        sPictureDialog = dialog;
        while (!dialog->IsDone() && dialog->PlayNextEvent()) {
        }
    }
    sPictureDialog = nullptr;
    V8ZDialog::CloseAndRelease(dialog, false);
}

// The picture a window's object shows (empty when none).
static VPicture ShownPicture(saisierec_runtime& inEntry, const char* inObject)
{
    VPicture picture;
    VFormObject_runtime* object = inEntry.FindObjectByName(VString(inObject));
    VDataSource* source = object != nullptr ? object->GetDataSource() : nullptr;
    if (source != nullptr)
        (void)source->GetVPicture(picture);
    return picture;
}

TEST_F(WindowDialogs, APictureVariableShowsAndFollowsItsPicture)
{
    DisplayPresenter presenter;
    VPicture next;
    ASSERT_TRUE(AlignDelegate::DrawPreview(0, false, 0, false, false, sFirstPreview));
    ASSERT_TRUE(AlignDelegate::DrawPreview(3, false, 2, false, false, next));
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&PictureDialogProcess, 0, VString("align"), 4, nullptr, nullptr, &process));
    EXPECT_TRUE(RunUntil([] { return !DialogWindow("Align").IsNull(); })) << "no window for the dialog";
    saisierec_runtime* entry = EntryOf(DialogWindow("Align"));
    V8ZDialog* dialog = sPictureDialog;
    if (entry != nullptr && dialog != nullptr) {
        VFormObject_runtime* object = entry->FindObjectByName(VString("vDisplay"));
        ASSERT_NE(object, nullptr) << "the picture variable is left out of the window";
        EXPECT_EQ(object->GetViewRect().width, 200);
        EXPECT_TRUE(RunUntil([&] { return ShownPicture(*entry, "vDisplay").SharesDataWith(sFirstPreview); }))
            << "the picture given before the dialog showed";
        // The dialog's delegate draws another preview: the window follows.
        dialog->SetPicture(VString("vDisplay"), next);
        EXPECT_TRUE(RunUntil([&] { return ShownPicture(*entry, "vDisplay").SharesDataWith(next); }))
            << "the new picture does not show";
        dialog->SetPicture(VString("vDisplay"), VPicture());
        EXPECT_TRUE(RunUntil([&] { return ShownPicture(*entry, "vDisplay").IsPictEmpty(); })) << "a cleared picture";
        dialog->Cancel();
    }
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    sFirstPreview = VPicture();
}

// A dialog of the test's own, described by the JSON given.
static V8ZDialog* DialogFromDescription(const char* inDescription, I8ZDialogDelegate* inDelegate)
{
    VJSONValue description;
    if (VJSONImporter::ParseString(VString(inDescription), description) != VE_OK || description.GetObject() == nullptr)
        return nullptr;
    VRefPtr<VDialogFormInfo> form =
        AdoptRef(VDialogFormInfo::CreateFromDescription(*description.GetObject(), gDatabase_dial8z));
    return V8ZDialog::CreateWithForm(form.Get(), inDelegate, nullptr);
}

// Shows the dialog as an editor window of the calling process until the
// test ends it; the dialog is published while it shows.
static void ShowAsEditorUntilDone(V8ZDialog* inDialog, std::atomic<V8ZDialog*>& outShown)
{
    if (inDialog == nullptr)
        return;
    if (inDialog->Show(V8ZDialog::kWindow_Editor, 0)) {
        outShown = inDialog;
        while (!inDialog->IsDone() && inDialog->PlayNextEvent()) {
        }
    }
    outShown = nullptr;
    V8ZDialog::CloseAndRelease(inDialog, false);
}

// A dialog whose "editor" object hosts a binary form's editor.
static std::atomic<V8ZDialog*> sEditorDialog{nullptr};
static I8ZDialogDelegate* sEditorDelegate = nullptr;
static void EditorDialogProcess(V8ZTaskConcrete*, IRefCountable*)
{
    ShowAsEditorUntilDone(DialogFromDescription(R"({"name": "HostsAnEditor", "windowTitle": "Form",
            "objects": [{"name": "editor", "type": "input"},
                        {"name": "bOK", "type": "button", "title": "OK", "action": "accept"}]})",
                                                sEditorDelegate),
                          sEditorDialog);
}

// The window's editing area is the hosting object once the editors are
// installed: given the editor of a form, the clicks the user makes in the
// window select and deselect the form's objects.
TEST_F(WindowDialogs, AnEditorObjectHostsTheFormsEditorWhichTakesTheClicksMadeInIt)
{
    DisplayPresenter presenter;
    VFormEditorMgr_IFF::Install();
    VIFFLayoutContent document;
    document.SetCurrentPage(1);
    ::LayoutObject* shape = document.CreateNewObject(1, Point{20, 30}, true, true);
    shape->SetBounds(Rect{20, 30, 70, 130});
    document.DeselectAll();
    const VWindow window = ShowInProcess(&EditorDialogProcess, "editor", "HostsAnEditor");
    EXPECT_FALSE(window.IsNull()) << "no window for the dialog";
    saisierec_runtime* entry = EntryOf(window);
    V8ZDialog* dialog = sEditorDialog;
    if (entry != nullptr && dialog != nullptr) {
        auto* host = dynamic_cast<VFormObject_LayoutEditor*>(entry->FindObjectByName(VString("editor")));
        ASSERT_NE(host, nullptr) << "the editing area is not the editor's host";
        LayoutEditor* editor = host->EditLayout(&document, nullptr, 1, 1);
        ASSERT_NE(editor, nullptr);
        editor->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
        EXPECT_GT(editor->GetViewRect().height, 300);
        const VRect area = host->GetViewRect();
        auto at = [&](Point inForm) {
            editor->FormToScreen(&inForm);
            return VPoint{area.x + inForm.h, area.y + inForm.v};
        };
        VGuiDriver driver;
        // Inside the shape's bottom right corner: selected.
        ASSERT_TRUE(driver.Click(window, at(Point{65, 125})));
        EXPECT_TRUE(RunUntil([&] { return document.GetSelection().size() == 1; })) << "the click did not select";
        // Beside it: nothing selected.
        ASSERT_TRUE(driver.Click(window, at(Point{200, 300})));
        EXPECT_TRUE(RunUntil([&] { return document.GetSelection().empty(); })) << "the click did not deselect";
        // The editor goes before the form it edits.
        (void)host->EditLayout(nullptr, nullptr, 0, 0);
        dialog->Cancel();
    }
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
}

// A dialog whose "editor_json" object hosts a project form's editor.
static std::atomic<V8ZDialog*> sJSONEditorDialog{nullptr};
static void JSONEditorDialogProcess(V8ZTaskConcrete*, IRefCountable*)
{
    ShowAsEditorUntilDone(DialogFromDescription(R"({"name": "HostsAJSONEditor", "windowTitle": "Form",
            "objects": [{"name": "editor_json", "type": "plugin"},
                        {"name": "bOK", "type": "button", "title": "OK", "action": "accept"}]})",
                                                nullptr),
                          sJSONEditorDialog);
}

// The same for the project form editor: the clicks made in the window's
// "editor_json" area select and deselect the form's objects, a drag there
// moves the one selected, and Return, Enter and Escape typed there leave
// the window open.
TEST_F(WindowDialogs, AnEditorJSONObjectHostsTheProjectFormsEditorWhichTakesTheMouseInIt)
{
    DisplayPresenter presenter;
    VFormEditorDialogDelegate_JSONForm::Install();
    editortests::EditorForm form;
    form.fEditor.reset();
    const VWindow window = ShowInProcess(&JSONEditorDialogProcess, "editor_json", "HostsAJSONEditor");
    EXPECT_FALSE(window.IsNull()) << "no window for the dialog";
    saisierec_runtime* entry = EntryOf(window);
    V8ZDialog* dialog = sJSONEditorDialog;
    if (entry != nullptr && dialog != nullptr) {
        auto* host = dynamic_cast<VFormObject_LayoutEditor_JSONForm*>(entry->FindObjectByName(VString("editor_json")));
        ASSERT_NE(host, nullptr) << "the editing area is not the editor's host";
        LayoutEditor_JSONForm* editor = host->EditLayout(&form.fDocument);
        ASSERT_NE(editor, nullptr);
        EXPECT_GT(editor->GetViewRect().height, 300);
        const VRect area = host->GetViewRect();
        auto at = [&](Point inForm) {
            editor->FormToScreen(&inForm);
            return VPoint{area.x + inForm.h, area.y + inForm.v};
        };
        VGuiDriver driver;
        // Inside A's bottom right corner: selected.
        ASSERT_TRUE(driver.Click(window, at(Point{55, 75})));
        EXPECT_TRUE(RunUntil([&] { return form.Selected() == "A"; })) << "the click did not select";
        // Beside every object: nothing selected.
        ASSERT_TRUE(driver.Click(window, at(Point{250, 350})));
        EXPECT_TRUE(RunUntil([&] { return form.Selected().empty(); })) << "the click did not deselect";
        // A drag from A moves it by as much as the mouse.
        ASSERT_TRUE(driver.Drag(window, at(Point{40, 40}), at(Point{60, 70})));
        EXPECT_TRUE(RunUntil([&] { return editortests::EditorForm::Bounds(form.Object("A")) == "50,40,110,80"; }))
            << editortests::EditorForm::Bounds(form.Object("A"));
        // Keys reach the editor (an arrow moves the selection a point), and
        // Return, Enter and Escape are its own: the window stays open.
        ASSERT_TRUE(driver.Key(124, 0, VString(), window));
        EXPECT_TRUE(RunUntil([&] { return editortests::EditorForm::Bounds(form.Object("A")) == "51,40,111,80"; }))
            << "the arrow did not reach the editor";
        for (uint16_t code : {36, 76, 53}) {
            ASSERT_TRUE(driver.Key(code, 0, VString(), window)) << code;
            int turns = 0;
            (void)RunUntil([&] { return ++turns > 20 || dialog->IsDone(); });
            EXPECT_FALSE(dialog->IsDone()) << "key " << code << " ended the dialog";
        }
        // The editor goes before the form it edits.
        (void)host->EditLayout(nullptr);
        dialog->Cancel();
    }
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
}

// The delegate of that dialog: it gives the editing area the form's editor
// once the window made it, and takes the editor back before the dialog
// goes (the form outlives neither).
class EditorAreaDelegate : public I8ZDialogDelegate {
public:
    explicit EditorAreaDelegate(VIFFLayoutContent* inDocument) : fDocument(inDocument) {}
    void DoWindowObjectOpened(V8ZDialog*, const VString& inObjectName, VFormObject* inObject) override
    {
        auto* host = dynamic_cast<VFormObject_LayoutEditor*>(inObject);
        if (host == nullptr || !inObjectName.EqualToString(VString("editor"), true))
            return;
        fHost = host;
        fEditor = host->EditLayout(fDocument, nullptr, 1, 1);
        if (fEditor != nullptr)
            fEditor->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
    }
    void DoDialogWillClose(V8ZDialog*) override
    {
        if (fHost != nullptr)
            (void)fHost->EditLayout(nullptr, nullptr, 0, 0);
        fHost = nullptr;
        fEditor = nullptr;
    }
    // The tool bar's clicks, each with the position its array had chosen
    // then (0 for an object without one).
    void DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName) override
    {
        fActions.emplace_back(inActionName.ToStdString(), inDialog->GetArraySelection(inActionName));
    }
    void DoDialogWillShow(V8ZDialog* inDialog) override
    {
        if (!inDialog->HasVariable(VString("tZoom")))
            return;
        inDialog->SetTextArray(VString("tZoom"),
                               {VString("50%"), VString("100%"), VString("200%"), VString("400%"), VString("800%")});
        inDialog->SetArraySelection(VString("tZoom"), 2);
    }
    void DoDialogActivated(V8ZDialog*) override { ++fActivations; }
    void DoDialogDeactivated(V8ZDialog*) override { ++fDeactivations; }
    VIFFLayoutContent* fDocument;
    int fActivations = 0, fDeactivations = 0;
    VFormObject_LayoutEditor* fHost = nullptr;
    LayoutEditor* fEditor = nullptr;
    std::vector<std::pair<std::string, int32_t>> fActions;
};

// The binary form editor's dialog as a window of its process.
static void FormEditorDialogProcess(V8ZTaskConcrete*, IRefCountable*)
{
    ShowAsEditorUntilDone(V8ZDialog::Create(gDatabase_dial8z, VString("Form_Editor"), sEditorDelegate, nullptr),
                          sEditorDialog);
}

// The editor's dialog shows its tool bar: the tool buttons, the tools of
// the tool and arrangement pop-ups as buttons of their own, the page arrows
// and indicator, the zoom pop-up,
// the layer and the lock, over the editing area handed to the delegate. A
// button fires its name, a pop-up its name with the element chosen, and
// the indicators follow their variables.
TEST_F(WindowDialogs, TheFormEditorsDialogShowsItsToolBarOverItsEditingArea)
{
    DisplayPresenter presenter;
    VFormEditorMgr_IFF::Install();
    VIFFLayoutContent document;
    document.SetCurrentPage(1);
    EditorAreaDelegate delegate(&document);
    sEditorDelegate = &delegate;
    const VWindow window = ShowInProcess(&FormEditorDialogProcess, "editor", "Form_Editor");
    EXPECT_FALSE(window.IsNull()) << "no window for the dialog";
    saisierec_runtime* entry = EntryOf(window);
    V8ZDialog* dialog = sEditorDialog;
    if (entry != nullptr && dialog != nullptr) {
        std::vector<std::string> names{"T12",          "T13",         "T14", "T15",          "T20",
                                       "T22",          "T35",         "T40", "T41",          "T50",
                                       "vCurrentPage", "vNum_Calque", "P50", "tZoom.choose", "fe_visu_item.choose"};
        // Each tool of a tool pop-up is a button of its own.
        for (int button : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19})
            names.push_back("P" + std::to_string(button) + ".1");
        for (const std::string& name : names)
            EXPECT_NE(entry->FindObjectByName(VString(name.c_str())), nullptr) << name;
        EXPECT_EQ(delegate.fHost, entry->FindObjectByName(VString("editor")));
        ASSERT_NE(delegate.fEditor, nullptr);
        EXPECT_GT(delegate.fEditor->GetViewRect().height, 300);
        EXPECT_EQ(ObjectText(*entry, "tZoom"), "100%");
        // The whole window fits the working area of a screen of 1440 x 900
        // (878 high), with its title bar.
        EXPECT_LE(window.GetContentRect().height, 856);
        EXPECT_GE(window.GetContentRect().y, 0);
        VGuiDriver driver;
        ASSERT_TRUE(driver.Click(window, Center(*entry, "T41")));
        ASSERT_TRUE(driver.Click(window, Center(*entry, "P9.4")));
        driver.AnswerNextMenuItem(VString("400%"));
        ASSERT_TRUE(driver.Click(window, Center(*entry, "tZoom.choose")));
        EXPECT_TRUE(RunUntil([&] { return delegate.fActions.size() >= 3; }));
        const std::vector<std::pair<std::string, int32_t>> expected{{"T41", 0}, {"P9", 4}, {"tZoom", 4}};
        EXPECT_EQ(delegate.fActions, expected);
        dialog->SetString(VString("vCurrentPage"), VString("2/3"), true);
        dialog->SetLong(VString("P50"), 2);
        EXPECT_TRUE(RunUntil([&] { return ObjectText(*entry, "vCurrentPage") == "2/3"; }));
        EXPECT_TRUE(RunUntil([&] { return ObjectText(*entry, "P50") == "2"; })) << ObjectText(*entry, "P50");
        // The editing area, and the editor's view with it, grow with the
        // window.
        const VRect view = delegate.fEditor->GetViewRect();
        VWindowServer::Get().UserResizeTo(window, window.GetContentRect().width + 200,
                                          window.GetContentRect().height + 40);
        EXPECT_TRUE(RunUntil([&] { return delegate.fEditor->GetViewRect().width == view.width + 200; }))
            << delegate.fEditor->GetViewRect().width;
        EXPECT_EQ(delegate.fEditor->GetViewRect().height, view.height + 40);
        dialog->Cancel();
    }
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    sEditorDelegate = nullptr;
}

// A dialog laid out as a tool bar, given the least size of its window.
static void ToolBarDialogProcess(V8ZTaskConcrete*, IRefCountable*)
{
    V8ZDialog* dialog = DialogFromDescription(R"({"name": "ToolBarDialog", "windowTitle": "Tools",
            "resizable": true, "layout": "toolbar",
            "variables": {"pA": ["One", "Two"], "vPage": "1/2"},
            "objects": [{"name": "b1", "type": "button", "title": "Arrow"},
                        {"name": "b2", "type": "button", "title": "Previous page"},
                        {"name": "b3", "type": "button", "title": "Distribute"},
                        {"name": "pA", "type": "popup", "variable": "pA"},
                        {"name": "vPage", "type": "text", "variable": "vPage"},
                        {"name": "editor", "type": "input"}]})",
                                              sEditorDelegate);
    if (dialog != nullptr)
        dialog->SetWindowLeastSize(300, 200);
    ShowAsEditorUntilDone(dialog, sEditorDialog);
}

// The tool bar dialog of the placement test, resizable or not as
// sPlacedResizable says, shown at sPlacedBounds.
static bool sPlacedResizable = false;
static VRect sPlacedBounds;

static void PlacedToolBarProcess(V8ZTaskConcrete*, IRefCountable*)
{
    V8ZDialog* dialog = DialogFromDescription(
        sPlacedResizable ? R"({"name": "PlacedTools", "windowTitle": "Tools", "resizable": true, "layout": "toolbar",
                               "objects": [{"name": "b1", "type": "button", "title": "Arrow"},
                                           {"name": "editor", "type": "input"}]})"
                         : R"({"name": "PlacedTools", "windowTitle": "Tools", "layout": "toolbar",
                               "objects": [{"name": "b1", "type": "button", "title": "Arrow"},
                                           {"name": "editor", "type": "input"}]})",
        sEditorDelegate);
    if (dialog != nullptr) {
        dialog->SetWindowLeastSize(300, 200);
        dialog->SetWindowBounds(sPlacedBounds);
    }
    ShowAsEditorUntilDone(dialog, sEditorDialog);
}

// A dialog's window opens where its bounds say; a form that does not
// resize keeps the size it is laid out at there (even when an area in it
// would let the window grow), a resizable one takes the bounds' size too.
// The presenter answers the size the form is laid out at.
TEST_F(WindowDialogs, ADialogsBoundsResizeItsWindowOnlyWhenItsFormResizes)
{
    DisplayPresenter presenter;
    VFormEditorMgr_IFF::Install();
    VIFFLayoutContent document;
    document.SetCurrentPage(1);
    EditorAreaDelegate delegate(&document);
    sEditorDelegate = &delegate;
    struct Case {
        const char* name;
        bool resizable;
        VRect bounds;
        VRect shown;
    };
    const Case cases[] = {
        {"fixed, larger", false, VRect{70, 80, 500, 400}, VRect{70, 80, 300, 200}},
        {"fixed, elsewhere", false, VRect{20, 30, 300, 200}, VRect{20, 30, 300, 200}},
        {"resizable, larger", true, VRect{70, 80, 500, 400}, VRect{70, 80, 500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sPlacedResizable = c.resizable;
        sPlacedBounds = c.bounds;
        const VWindow window = ShowInProcess(&PlacedToolBarProcess, "tools", "PlacedTools");
        ASSERT_FALSE(window.IsNull()) << "no window for the dialog";
        EXPECT_TRUE(RunUntil([] { return sEditorDialog != nullptr; }));
        EXPECT_EQ(window.GetContentRect(), c.shown);
        if (V8ZDialog* dialog = sEditorDialog) {
            double width = 0, height = 0, objectsWidth = 0, objectsHeight = 0;
            EXPECT_TRUE(presenter.GetFormSize(dialog, false, width, height, objectsWidth, objectsHeight));
            EXPECT_EQ(width, 300);
            EXPECT_EQ(height, 200);
            EXPECT_GT(objectsWidth, 0);
            EXPECT_LE(objectsWidth, 300);
            dialog->Cancel();
        }
        EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    }
    sEditorDelegate = nullptr;
}

// A tool bar dialog's window opens at its least size: its buttons, pop-ups
// and texts in tight rows of small controls (a button as wide as its whole
// title, never cut to a word or to the object's name), the editing area taking every
// pixel under them; the user makes the window no smaller, and the area
// grows with it.
TEST_F(WindowDialogs, AToolBarDialogOpensAtItsLeastSizeWithItsToolsInTightRows)
{
    DisplayPresenter presenter;
    VFormEditorMgr_IFF::Install();
    VIFFLayoutContent document;
    document.SetCurrentPage(1);
    EditorAreaDelegate delegate(&document);
    sEditorDelegate = &delegate;
    const VWindow window = ShowInProcess(&ToolBarDialogProcess, "tools", "ToolBarDialog");
    EXPECT_FALSE(window.IsNull()) << "no window for the dialog";
    saisierec_runtime* entry = EntryOf(window);
    V8ZDialog* dialog = sEditorDialog;
    if (entry != nullptr && dialog != nullptr) {
        auto box = [&](const char* inObject) {
            VFormObject_runtime* object = entry->FindObjectByName(VString(inObject));
            EXPECT_NE(object, nullptr) << inObject;
            return object != nullptr ? object->GetViewRect() : VRect{};
        };
        auto title = [&](const char* inObject) {
            VString text;
            if (VFormObject_runtime* object = entry->FindObjectByName(VString(inObject)))
                object->GetTitle(text);
            return text.ToStdString();
        };
        EXPECT_EQ(window.GetContentRect().width, 300);
        EXPECT_EQ(window.GetContentRect().height, 200);
        struct Row {
            const char* object;
            VRect box;
        };
        // Three buttons as wide as their whole titles fill the first row;
        // the pop-up and the text go on the second.
        const Row rows[] = {{"b1", {4, 4, 60, 22}},       {"b2", {66, 4, 99, 22}},         {"b3", {167, 4, 78, 22}},
                            {"pA", {4, 28, 65, 22}},      {"pA.choose", {70, 28, 18, 22}}, {"vPage", {90, 28, 58, 22}},
                            {"editor", {4, 52, 292, 144}}};
        for (const Row& row : rows) {
            const VRect r = box(row.object);
            EXPECT_EQ(r.x, row.box.x) << row.object;
            EXPECT_EQ(r.y, row.box.y) << row.object;
            EXPECT_EQ(r.width, row.box.width) << row.object;
            EXPECT_EQ(r.height, row.box.height) << row.object;
        }
        EXPECT_EQ(title("b1"), "Arrow");
        EXPECT_EQ(title("b2"), "Previous page");
        EXPECT_EQ(title("b3"), "Distribute");
        EXPECT_EQ(ObjectText(*entry, "vPage"), "1/2");
        // No smaller than its least size; larger, the area takes the rest.
        VWindowServer::Get().UserResizeTo(window, 100, 100);
        EXPECT_EQ(window.GetContentRect().width, 300);
        EXPECT_EQ(window.GetContentRect().height, 200);
        VWindowServer::Get().UserResizeTo(window, 400, 300);
        EXPECT_TRUE(RunUntil([&] { return box("editor").width == 392; })) << box("editor").width;
        EXPECT_EQ(box("editor").height, 244);
        EXPECT_EQ(box("b2").y, 4) << "the tool bar stays";
        dialog->Cancel();
    }
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    sEditorDelegate = nullptr;
}

// The window hands its editing area to the dialog's delegate, and the keys
// typed there are the editor's: an arrow moves the selected object, and
// Return and Escape neither accept nor cancel the dialog.
TEST_F(WindowDialogs, AnEditorAreaIsHandedToItsDelegateAndKeepsTheKeysThatWouldCloseTheWindow)
{
    DisplayPresenter presenter;
    VFormEditorMgr_IFF::Install();
    VIFFLayoutContent document;
    document.SetCurrentPage(1);
    ::LayoutObject* shape = document.CreateNewObject(1, Point{20, 30}, true, true);
    shape->SetBounds(Rect{20, 30, 70, 130});
    document.DeselectAll();
    EditorAreaDelegate delegate(&document);
    sEditorDelegate = &delegate;
    const VWindow window = ShowInProcess(&EditorDialogProcess, "editor", "HostsAnEditor");
    EXPECT_FALSE(window.IsNull()) << "no window for the dialog";
    V8ZDialog* dialog = sEditorDialog;
    LayoutEditor* editor = delegate.fEditor;
    VFormObject_LayoutEditor* host = delegate.fHost;
    EXPECT_NE(editor, nullptr) << "the delegate was not given the editing area";
    if (editor != nullptr && host != nullptr && dialog != nullptr) {
        const VRect area = host->GetViewRect();
        Point corner{65, 125};
        editor->FormToScreen(&corner);
        VGuiDriver driver;
        ASSERT_TRUE(driver.Click(window, VPoint{area.x + corner.h, area.y + corner.v}));
        EXPECT_TRUE(RunUntil([&] { return document.GetSelection().size() == 1; })) << "the click did not select";
        VWindowServer::Get().MakeKey(window);
        // The right arrow, as the window reports it.
        ASSERT_TRUE(driver.Key(124, 0, VString(), window));
        EXPECT_TRUE(RunUntil([&] { return shape->GetBounds().left == 31; })) << "the arrow did not move the object";
        ASSERT_TRUE(driver.Key(36, 0, VString("\r"), window));
        ASSERT_TRUE(driver.Key(53, 0, VString(), window));
        ASSERT_TRUE(driver.Key(124, 0, VString(), window));
        EXPECT_TRUE(RunUntil([&] { return shape->GetBounds().left == 32; })) << "the keys after Return were lost";
        EXPECT_FALSE(dialog->IsDone()) << "Return or Escape in the editor ended the dialog";
        EXPECT_FALSE(window.IsClosed());
        dialog->Cancel();
    }
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    EXPECT_EQ(delegate.fHost, nullptr) << "the editor was not taken back before the dialog went";
    sEditorDelegate = nullptr;
}

// A dialog's window coming to the front activates its dialog, and another
// window coming in front of it deactivates it.
TEST_F(WindowDialogs, ADialogsWindowComingToTheFrontOrLeavingItTellsItsDelegate)
{
    DisplayPresenter presenter;
    VFormEditorMgr_IFF::Install();
    VIFFLayoutContent document;
    EditorAreaDelegate delegate(&document);
    sEditorDelegate = &delegate;
    const VWindow window = ShowInProcess(&FormEditorDialogProcess, "editor", "Form_Editor");
    EXPECT_FALSE(window.IsNull()) << "no window for the dialog";
    V8ZDialog* dialog = sEditorDialog;
    if (!window.IsNull() && dialog != nullptr) {
        VWindowServer& server = VWindowServer::Get();
        server.Select(window);
        EXPECT_TRUE(RunUntil([&] { return delegate.fActivations > 0; })) << "not activated";
        const VWindow other =
            server.CreateWindow(VRect{100, 100, 300, 200}, VString("other"), 8, kWindowOpt_CanBecomeMain);
        server.Show(other);
        server.Select(other);
        EXPECT_TRUE(RunUntil([&] { return delegate.fDeactivations > 0; })) << "not deactivated";
        const int activations = delegate.fActivations;
        server.Select(window);
        EXPECT_TRUE(RunUntil([&] { return delegate.fActivations > activations; })) << "not activated again";
        server.Close(other);
        dialog->Cancel();
    }
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    sEditorDelegate = nullptr;
}

// The same dialog as a real window on the display: a tool clicked through
// XTEST fires its name, and Return typed into the editing area leaves the
// window open.
TEST_F(WindowDialogs, TheFormEditorsDialogIsARealWindowWhoseToolsAreClicked)
{
    UseSharedDisplay();
    if (IsSkipped() || HasFatalFailure())
        return;
    VWindowServer& server = VWindowServer::Get();
    auto serve = [] {
        scanprocess(true, true);
        ServeDisplay();
        return false;
    };
    {
        DisplayPresenter presenter;
        VFormEditorMgr_IFF::Install();
        VIFFLayoutContent document;
        document.SetCurrentPage(1);
        EditorAreaDelegate delegate(&document);
        sEditorDelegate = &delegate;
        int32_t process = 0;
        ASSERT_TRUE(New8ZTask(&FormEditorDialogProcess, 0, VString("editor"), 4, nullptr, nullptr, &process));
        ASSERT_TRUE(RunUntil([] { return !DialogWindow("Form_Editor").IsNull(); }, [] { ServeDisplay(); }));
        const VWindow window = DialogWindow("Form_Editor");
        ASSERT_TRUE(
            RunUntil([&] { return GetGtkWindowXID(window) != 0 && GetGtkPaintCount() > 0; }, [] { ServeDisplay(); }));
        saisierec_runtime* entry = EntryOf(window);
        V8ZDialog* dialog = sEditorDialog;
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(dialog, nullptr);
        auto click = [&](const char* inObject) {
            const VPoint at = window.LocalToGlobal(Center(*entry, inObject));
            std::string out;
            EXPECT_TRUE(xvfb::RunServing(
                {"xdotool", "mousemove", "--sync", std::to_string(int(at.x)), std::to_string(int(at.y)), "click", "1"},
                serve, out))
                << inObject;
        };
        click("T13");
        EXPECT_TRUE(RunUntil([&] { return !delegate.fActions.empty(); }, [] { ServeDisplay(); }));
        click("editor");
        std::string out;
        EXPECT_TRUE(xvfb::RunServing({"xdotool", "key", "--window", std::to_string(GetGtkWindowXID(window)), "Return"},
                                     serve, out));
        click("T40");
        EXPECT_TRUE(RunUntil([&] { return delegate.fActions.size() >= 2; }, [] { ServeDisplay(); }));
        const std::vector<std::pair<std::string, int32_t>> expected{{"T13", 0}, {"T40", 0}};
        EXPECT_EQ(delegate.fActions, expected);
        EXPECT_FALSE(dialog->IsDone()) << "Return in the editor ended the dialog";
        dialog->Cancel();
        EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }, [] { ServeDisplay(); }));
        sEditorDelegate = nullptr;
    }
    SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
    server.Reset();
}

// A user form's editor dialog as the language's Edit form runs it: a window
// of its own, its modal loop run until it ends.
static std::atomic<bool> sUserFormEditorEnded{false};
static void UserFormEditorDialogProcess(V8ZTaskConcrete*, IRefCountable*)
{
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("User_Form_Editor"), sEditorDelegate, nullptr);
    if (dialog == nullptr)
        return;
    if (dialog->Show(V8ZDialog::kWindow_Editor, 1)) {
        sEditorDialog = dialog;
        dialog->RunEventLoop();
    }
    sEditorDialog = nullptr;
    sUserFormEditorEnded = true;
    V8ZDialog::CloseAndRelease(dialog, false);
}

// The user form's dialog runs modally in a window of its own: its editing
// area is handed to the delegate, its tools fire their names, Return in the
// editor does not end the run, and the run ends when the dialog does.
TEST_F(WindowDialogs, TheUserFormEditorsDialogRunsModallyWithItsToolsOverItsEditingArea)
{
    DisplayPresenter presenter;
    VFormEditorMgr_IFF::Install();
    VIFFLayoutContent document;
    document.SetCurrentPage(1);
    EditorAreaDelegate delegate(&document);
    sEditorDelegate = &delegate;
    sUserFormEditorEnded = false;
    const VWindow window = ShowInProcess(&UserFormEditorDialogProcess, "user form", "User_Form_Editor");
    EXPECT_FALSE(window.IsNull()) << "no window for the dialog";
    saisierec_runtime* entry = EntryOf(window);
    V8ZDialog* dialog = sEditorDialog;
    if (entry != nullptr && dialog != nullptr) {
        for (const char* name :
             {"U1",  "U2",  "U3",  "U4",  "U5",  "U6",  "U7",           "U8",           "U9",    "U12",  "U13",
              "U14", "U15", "U16", "U17", "U21", "U22", "vCurrentPage", "tZoom.choose", "P16.1", "P17.1"})
            EXPECT_NE(entry->FindObjectByName(VString(name)), nullptr) << name;
        ASSERT_NE(delegate.fHost, nullptr);
        EXPECT_EQ(delegate.fHost, entry->FindObjectByName(VString("editor")));
        VGuiDriver driver;
        ASSERT_TRUE(driver.Click(window, Center(*entry, "U6")));
        EXPECT_TRUE(RunUntil([&] { return !delegate.fActions.empty(); }));
        ASSERT_TRUE(driver.Click(window, Center(*entry, "editor")));
        VWindowServer::Get().MakeKey(window);
        ASSERT_TRUE(driver.Key(36, 0, VString("\r"), window));
        ASSERT_TRUE(driver.Click(window, Center(*entry, "U22")));
        EXPECT_TRUE(RunUntil([&] { return delegate.fActions.size() >= 2; }));
        const std::vector<std::pair<std::string, int32_t>> expected{{"U6", 0}, {"U22", 0}};
        EXPECT_EQ(delegate.fActions, expected);
        EXPECT_FALSE(sUserFormEditorEnded) << "Return in the editor ended the run";
        dialog->Cancel();
    }
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    EXPECT_TRUE(sUserFormEditorEnded);
    EXPECT_EQ(delegate.fHost, nullptr);
    sEditorDelegate = nullptr;
}

static Dial8ZRec* sFocusRecord = nullptr;

// A floating internal dialog run one user action at a time, as the
// system's own code runs one.
static void FocusDialogProcess(V8ZTaskConcrete*, IRefCountable*)
{
    Dial8ZRec* record = NewDial8Zstr(VString("ServerQuit"), VRect{}, 2, 0, 0, nullptr, nullptr, false, 0);
    if (record != nullptr && !record->IsClosed()) {
        Dial8ZSetString(record, VString("vMessage"), VString("Server stops"));
        sFocusRecord = record;
        VString last;
        bool cancelled = false;
        while (!ModalDial8ZWithProcPtr(record, last, cancelled, nullptr)) {
        }
    }
    sFocusRecord = nullptr;
    CloseDial8Z(record, false);
}

// The code that runs an internal dialog moves the focus to the entry of a
// variable, selects part of its text and reads the text being edited
// there as the user types; with the focus nowhere it reads none.
TEST_F(WindowDialogs, AnInternalDialogsFocusMovesToAVariableAndItsEditedTextIsRead)
{
    DisplayPresenter presenter;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&FocusDialogProcess, 0, VString("quit"), 4, nullptr, nullptr, &process));
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("ServerQuit").IsNull() && sFocusRecord != nullptr; }))
        << "no window for the dialog";
    const VWindow window = DialogWindow("ServerQuit");
    saisierec_runtime* entry = EntryOf(window);
    ASSERT_NE(entry, nullptr);
    Dial8ZRec* record = sFocusRecord;
    auto focusedName = [&] { return entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : ""; };
    auto edited = [&](std::string& outText) {
        VString text;
        const bool focused = Dial8ZGetEditedText(record, text);
        outText = text.ToStdString();
        return focused;
    };
    std::string text;

    EXPECT_NE(focusedName(), "vMessage") << "the focus starts elsewhere";
    Dial8ZGotoVar(record, VString("vMessage"));
    ASSERT_TRUE(RunUntil([&] { return focusedName() == "vMessage"; })) << "the focus is on " << focusedName();
    EXPECT_TRUE(RunUntil([&] { return edited(text) && text == "Server stops"; })) << text;

    // "Server" selected in the focused entry.
    Dial8ZHiliteText(record, 0, 6);
    auto* shown = dynamic_cast<VFormObject_TextEdit*>(entry->GetFocus());
    ASSERT_NE(shown, nullptr);
    int32_t start = 0, end = 0;
    EXPECT_TRUE(RunUntil([&] {
        shown->GetHighlightedText(start, end);
        return start == 1 && end == 7;
    })) << start
        << " " << end;
    // What the user types replaces it, and is the text being edited.
    VGuiDriver driver;
    driver.Type(VString("The host"), window);
    EXPECT_TRUE(RunUntil([&] { return edited(text) && text == "The host stops"; })) << text;

    // A variable no entry shows leaves the focus where it is.
    Dial8ZGotoVar(record, VString("vNothing"));
    int rounds = 0;
    (void)RunUntil([&] { return ++rounds > 5; });
    EXPECT_EQ(focusedName(), "vMessage");

    (void)entry->MoveFocus(nullptr);
    EXPECT_TRUE(RunUntil([&] { return !edited(text); }));
    EXPECT_EQ(text, "");
    record->GetDialog()->Cancel();
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
}

// The process that opens a binary form's editor window with its first
// object selected, opens the property list as Space does, and runs the
// events of both windows until told to stop; then both close.
static std::atomic<bool> sBinaryEditorOpen{false};
static formtest::MemoryStore* sBinaryStore = nullptr;
static std::atomic<LayoutEditor*> sBinaryEditor{nullptr};
static void BinaryEditorProcess(V8ZTaskConcrete*, IRefCountable*)
{
    VFormEditorDialogDelegate_IFF* window =
        VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, sBinaryStore, 16003, 1);
    if (window != nullptr) {
        LayoutEditor* editor = window->GetLayoutEditor();
        editor->SelectObject(window->GetDocument()->GetFirstObject(1));
        editor->ShowProperties(true);
        sBinaryEditor = editor;
        while (sBinaryEditorOpen) {
            {
                V8ZEventScope scope;
                if (V8ZEvent* event = scope.WaitNext8ZEvent(2))
                    (void)drivesaisie(nullptr, event);
            }
            IdleModelessDialogs();
        }
    }
    sBinaryEditor = nullptr;
    if (PropertiesDelegate* list = VFormEditorMgr_IFF::Get()->GetCurrentPropertyList())
        list->CloseWindow();
    VFormEditorMgr_JSON::CloseAllEditors();
    IdleModelessDialogs();
}

// Under a private Xvfb the binary editor's property list is a real floating
// window: its outline shows the selected rectangle's rows under their
// themes, a value typed there with the keyboard through XTEST changes the
// form as one undo step, and the row then shows the new value.
TEST_F(WindowDialogs, TheBinaryEditorsPropertyListIsARealWindowWhoseValuesAreTyped)
{
    UseSharedDisplay();
    if (IsSkipped() || HasFatalFailure())
        return;
    VWindowServer& server = VWindowServer::Get();
    auto serve = [] { ServeDisplay(); };
    // The rows are named as a user reads them.
    ApplicationStrings strings;
    // The application's binary description, and a form with a rectangle
    // at {40, 50, 90, 150} (top, left, bottom, right).
    VPropListState& state = PropList_GetState();
    if (state.fDescription.IsUndefined()) {
        std::ifstream in(std::filesystem::path(OVAK_SOURCE_DIR) / "app_resources" / "PropertyList.json",
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        ASSERT_EQ(VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), state.fDescription), VE_OK);
    }
    formtest::MemoryStore store;
    {
        VIFFLayoutContent doc;
        doc.GetHeader().properties.infoVersion = 1;
        doc.GetHeader().sizeX = 400;
        doc.GetHeader().sizeY = 300;
        doc.SetCurrentPage(1);
        ::LayoutObject* rect = doc.CreateNewObject(1, Point{40, 50}, true, true);
        ASSERT_NE(rect, nullptr);
        rect->SetBounds(Rect{40, 50, 90, 150});
        rect->DeselectObject();
        std::vector<uint8_t> bytes;
        ASSERT_EQ(doc.PackFormat(bytes), 0);
        store.fBlocks[{VFormEditorDialogDelegate_IFF::kFormResourceType, 16003}] = bytes;
    }
    sBinaryStore = &store;
    VFormEditorMgr_IFF::Install();
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    DisplayPresenter presenter;
    struct Cleanup {
        ~Cleanup()
        {
            sBinaryEditorOpen = false;
            (void)interp_test::RunUntilIdle(20000);
            ILayoutPropertyWindow::Install(nullptr);
            VFormEditorMgr_JSON::DeInit();
            SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
            VWindowServer::Get().Reset();
            sBinaryStore = nullptr;
        }
    } cleanup;
    sBinaryEditorOpen = true;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&BinaryEditorProcess, 0, VString("binary editor"), 4, nullptr, nullptr, &process));
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("New_Property_List").IsNull(); }, serve)) << "no property window";
    VWindow window = DialogWindow("New_Property_List");
    ASSERT_TRUE(RunUntil([&] { return GetGtkWindowXID(window) != 0 && GetGtkPaintCount() > 0; }, serve));
    saisierec_runtime* entry = EntryOf(window);
    ASSERT_NE(entry, nullptr);
    ATreeView_Mac* outline = Outline(*entry, "propList");
    ASSERT_NE(outline, nullptr) << "the list box shows as an outline";
    LayoutEditor* editor = sBinaryEditor;
    ASSERT_NE(editor, nullptr);

    // The name alone at the top, the coordinates under their theme.
    ASSERT_TRUE(RunUntil([&] { return FindRow(outline, -1, "Coordinates") != -1; }, serve))
        << ::testing::PrintToString(RowLabels(outline));
    const std::vector<std::string> top = RowLabels(outline);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), "Object Name");
    const int32_t coordinates = FindRow(outline, -1, "Coordinates");
    const int32_t width = FindRow(outline, coordinates, "Width");
    ASSERT_NE(width, -1) << ::testing::PrintToString(RowLabels(outline, coordinates));
    EXPECT_EQ(RowLabel(outline, width, true), "100");

    // A click on the value opens its cell; the width typed there with
    // Return changes the rectangle.
    auto xdotool = [&](const std::vector<std::string>& inArgs) {
        std::vector<std::string> args{"xdotool"};
        args.insert(args.end(), inArgs.begin(), inArgs.end());
        std::string out;
        return xvfb::RunServing(
            args,
            [&] {
                scanprocess(true, true);
                serve();
                return false;
            },
            out);
    };
    auto clickValue = [&] {
        const VPoint global = window.LocalToGlobal(RowPoint(outline, width, true));
        return xdotool(
            {"mousemove", "--sync", std::to_string(int(global.x)), std::to_string(int(global.y)), "click", "1"});
    };
    const size_t steps = editor->GetDocument()->GetUndo().CountUndoSteps();
    ASSERT_TRUE(clickValue());
    if (!RunUntil([&] { return outline->GetEditItem() != -1; }, serve)) {
        // The first click selected the row: the next one, well after it,
        // opens the cell.
        ::usleep(600000);
        ASSERT_TRUE(clickValue());
    }
    ASSERT_TRUE(RunUntil([&] { return outline->GetEditItem() != -1; }, serve)) << "no cell opened";
    // The cell holds the shown value, the caret after it.
    ASSERT_TRUE(xdotool({"key", "--delay", "30", "BackSpace", "BackSpace", "BackSpace"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "75"}));
    auto editText = [&] {
        return outline->GetEditView() != nullptr ? outline->GetEditView()->GetText().ToStdString() : "<closed>";
    };
    EXPECT_TRUE(RunUntil([&] { return editText() == "75"; }, serve)) << editText();
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(RunUntil([&] { return editor->GetDocument()->GetFirstObject(1)->GetWidth() == 75; }, serve))
        << editor->GetDocument()->GetFirstObject(1)->GetWidth();
    EXPECT_EQ(editor->GetDocument()->GetUndo().CountUndoSteps(), steps + 1);
    EXPECT_TRUE(RunUntil(
        [&] {
            const int32_t c = FindRow(outline, -1, "Coordinates");
            const int32_t w = c != -1 ? FindRow(outline, c, "Width") : -1;
            return w != -1 && RowLabel(outline, w, true) == "75";
        },
        serve));
    // The editor's real window marks the unsaved change at its dialog's
    // outside call.
    EXPECT_TRUE(RunUntil([] { return DialogWindow("Form_Editor").IsModified(); }, serve));

    sBinaryEditorOpen = false;
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }, serve));
    EXPECT_TRUE(DialogWindow("New_Property_List").IsNull());
}

namespace {

// The application's resources in a bundle of the test program's temporary
// folder, named as the bundle of the running program: the source tree's
// (the built-in dialogs, the project forms' description and palettes)
// with the icons the build draws.
class ResourcesBundle {
public:
    ResourcesBundle()
    {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "dialogresourcesXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        fRoot = pattern;
        std::error_code ec;
        fs::create_directories(fRoot / "bin", ec);
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        if (!ec)
            fs::copy(fs::path(OVAK_SOURCE_DIR) / "app_resources", fRoot / "Resources", options, ec);
        if (!ec)
            fs::copy(fs::path(OVAK_GENERATED_RESOURCES) / "Images", fRoot / "Resources" / "Images", options, ec);
        fMade = !ec;
        SetExecutablePathForTesting(VFilePath(VString((fRoot / "bin" / "test_app_dialogs").c_str())));
    }
    ~ResourcesBundle()
    {
        SetExecutablePathForTesting(VFilePath());
        std::error_code ec;
        if (!fRoot.empty())
            std::filesystem::remove_all(fRoot, ec);
    }
    ResourcesBundle(const ResourcesBundle&) = delete;
    ResourcesBundle& operator=(const ResourcesBundle&) = delete;
    bool IsMade() const { return fMade; }
    std::string GetResources() const { return (fRoot / "Resources").string() + "/"; }

private:
    std::filesystem::path fRoot;
    bool fMade = false;
};

// A project form with two rectangles; the process below edits it.
constexpr const char* kProjectListForm =
    R"({"width":300,"height":200,"pages":[null,{"objects":{)"
    R"("A":{"type":"rectangle","left":20,"top":20,"width":60,"height":40,"fill":"#FF0000"},)"
    R"("B":{"type":"rectangle","left":120,"top":30,"width":50,"height":30},)"
    R"("T":{"type":"text","left":20,"top":120,"width":100,"height":20,"text":"Total"}}}]})";

// The process that opens a project form's editor with A selected, opens
// its property list and runs the events of its window until told to stop;
// then the list closes and the editor goes.
static std::atomic<bool> sProjectListOpen{false};
static std::atomic<editortests::EditorForm*> sProjectForm{nullptr};
static void ProjectPropertyListProcess(V8ZTaskConcrete*, IRefCountable*)
{
    editortests::EditorForm form(kProjectListForm);
    form.fEditor->SelectObject(form.Object("A"));
    form.fEditor->UpdateProperties(false, true);
    form.fEditor->ShowProperties(true);
    sProjectForm = &form;
    while (sProjectListOpen) {
        {
            V8ZEventScope scope;
            if (V8ZEvent* event = scope.WaitNext8ZEvent(2))
                (void)drivesaisie(nullptr, event);
        }
        IdleModelessDialogs();
    }
    sProjectForm = nullptr;
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        manager->ClosePropertyList();
    IdleModelessDialogs();
}

// The project form editors with the bundle's description, their property
// list shown in windows of a dialogs' base of the bundle's resources, and
// the process above; all of it goes at the end.
struct ProjectListSession {
    ResourcesBundle fBundle;
    ApplicationStrings fStrings;
    std::unique_ptr<DisplayPresenter> fPresenter;
    bool Start()
    {
        if (!fBundle.IsMade())
            return false;
        VJsonWidgetDefaultForm::Init(false);
        if (!VFormEditorMgr_JSON::Init(false))
            return false;
        PropertiesDelegate_JSONForm::Install();
        fPresenter = std::make_unique<DisplayPresenter>(fBundle.GetResources());
        sProjectListOpen = true;
        int32_t process = 0;
        return New8ZTask(&ProjectPropertyListProcess, 0, VString("project form editor"), 4, nullptr, nullptr, &process);
    }
    ~ProjectListSession()
    {
        sProjectListOpen = false;
        (void)interp_test::RunUntilIdle(20000);
        VFormEditorMgr_JSON::SetPropertyListMaker(nullptr);
        PropertiesDelegate_JSONForm::DeInit();
        VFormEditorMgr_JSON::DeInit();
        fPresenter.reset();
        VJsonWidgetDefaultForm::DeInit();
    }
};

// The outline's row of a row of the property list (-1: none).
int32_t OutlineRowOf(ATreeView_Mac* inTree, int32_t inListRow)
{
    for (int32_t theme = TVGetNextItem(inTree, -1, 1); theme != -1; theme = TVGetNextItem(inTree, theme, 4))
        for (int32_t r = TVGetNextItem(inTree, theme, 1); r != -1; r = TVGetNextItem(inTree, r, 4)) {
            TVItemInfo info;
            if (TVGetItemInfo(inTree, r, &info) && info.refCon == inListRow)
                return r;
        }
    return -1;
}

// The rectangles of the pictures a drawing drew ("image src=... dst=x,y,w,h").
std::vector<VRect> DrawnImages(const std::string& inLog)
{
    std::vector<VRect> images;
    for (size_t at = inLog.find("image src="); at != std::string::npos; at = inLog.find("image src=", at + 1)) {
        const size_t dst = inLog.find(" dst=", at);
        double x = 0, y = 0, w = 0, h = 0;
        if (dst != std::string::npos && std::sscanf(inLog.c_str() + dst + 5, "%lf,%lf,%lf,%lf", &x, &y, &w, &h) == 4)
            images.push_back(VRect{x, y, w, h});
    }
    return images;
}

}   // namespace

// The project forms' property list in its window: each theme is a row of
// the outline with its icon, a picture of the application's resources
// drawn into the row's icon square (checked in the drawing's operations and
// in its pixels); a theme folded by the user stays folded when the rows are
// read again; the property rows under the themes show their values; a
// value typed in place, one chosen from a row's list and one from the line
// width pop-up change the form as one undo step each; a text that is no
// value of the row changes nothing.
TEST_F(WindowDialogs, TheProjectFormsPropertyListShowsItsThemesWithTheirIconsAndEditsValuesInPlace)
{
    ProjectListSession session;
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("New_Property_List").IsNull() && sProjectForm != nullptr; }))
        << "no property window";
    const VWindow window = DialogWindow("New_Property_List");
    saisierec_runtime* entry = EntryOf(window);
    ASSERT_NE(entry, nullptr);
    ATreeView_Mac* outline = Outline(*entry, "propList");
    ASSERT_NE(outline, nullptr) << "the list box shows as an outline";
    auto* list = dynamic_cast<PropertiesDelegate_JSONForm*>(VFormEditorMgr_JSON::Get()->GetPropertyList());
    ASSERT_NE(list, nullptr);
    editortests::EditorForm& form = *sProjectForm;
    ASSERT_TRUE(RunUntil([&] { return !RowLabels(outline).empty(); }));

    // The themes of the rows, in their order.
    std::vector<std::string> themes;
    for (int32_t row = 1; row <= list->GetRowCount(); ++row)
        if (row == 1 || list->GetRowTheme(row) != list->GetRowTheme(row - 1))
            themes.push_back(list->GetRowTheme(row)->GetName().ToStdString());
    ASSERT_GT(themes.size(), 3u);
    EXPECT_EQ(RowLabels(outline), themes);

    // Folded by the user, every theme stays folded when the rows are read
    // again.
    for (int32_t r = TVGetNextItem(outline, -1, 1); r != -1; r = TVGetNextItem(outline, r, 4))
        outline->CollapseItem(r);
    form.fEditor->UpdateProperties(true, true);
    ASSERT_TRUE(RunUntil([&] { return RowLabels(outline) == themes; }));
    for (int32_t r = TVGetNextItem(outline, -1, 1); r != -1; r = TVGetNextItem(outline, r, 4))
        EXPECT_EQ(outline->GetItems()[size_t(r)].fState & kTVState_Expanded, 0u) << RowLabel(outline, r);

    // Each theme's row draws its icon, a 16-point picture of the
    // application's resources, in its icon square.
    VRecordingGraphicContext recording;
    outline->DrawInContext(recording);
    const std::vector<VRect> images = DrawnImages(recording.GetLog());
    EXPECT_GE(images.size(), 3u) << recording.GetLog().substr(0, 2000);
    EXPECT_LE(images.size(), themes.size());
    const VRect view = outline->GetViewRect();
    VImageGraphicContext drawn(int32_t(view.x + view.width), int32_t(view.y + view.height));
    outline->DrawInContext(drawn);
    for (const VRect& image : images) {
        TVHitCode part = kTVHit_None;
        const int32_t item = outline->HitTest(VPoint{image.x + image.width / 2, image.y + image.height / 2}, part);
        TVItemInfo info;
        ASSERT_TRUE(TVGetItemInfo(outline, item, &info)) << image.x << "," << image.y;
        EXPECT_EQ(outline->GetItems()[size_t(item)].fParent, -1) << "an icon on a theme's row";
        const V8ZPictureProxy* icon = outline->GetIconPicture(info.icon);
        ASSERT_NE(icon, nullptr) << RowLabel(outline, item);
        EXPECT_EQ(image.width, 16);
        EXPECT_EQ(image.height, 16);
        // The row's pixels are the icon's laid over the row's ground (a
        // pixel of the square the icon leaves clear).
        VImageGraphicContext alone(16, 16);
        icon->Draw(alone, VRect{0, 0, 16, 16}, false);
        VColor ground;
        bool clear = false;
        for (int32_t y = 0; y < 16 && !clear; ++y)
            for (int32_t x = 0; x < 16 && !clear; ++x)
                if (alone.GetPixel(x, y).GetAlpha() == 0) {
                    ground = drawn.GetPixel(int32_t(image.x) + x, int32_t(image.y) + y);
                    clear = true;
                }
        ASSERT_TRUE(clear) << RowLabel(outline, item);
        int inked = 0, same = 0;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const VColor want = alone.GetPixel(x, y);
                if (want.GetAlpha() < 128)
                    continue;
                ++inked;
                const double a = want.GetAlpha() / 255.0;
                const VColor got = drawn.GetPixel(int32_t(image.x) + x, int32_t(image.y) + y);
                auto near = [a](int inGot, int inIcon, int inGround) {
                    return std::abs(inGot - (inIcon * a + inGround * (1 - a))) <= 12;
                };
                if (near(got.GetRed(), want.GetRed(), ground.GetRed()) &&
                    near(got.GetGreen(), want.GetGreen(), ground.GetGreen()) &&
                    near(got.GetBlue(), want.GetBlue(), ground.GetBlue()))
                    ++same;
            }
        EXPECT_GT(inked, 10) << RowLabel(outline, item);
        EXPECT_EQ(same, inked) << RowLabel(outline, item);
    }
    for (int32_t r = TVGetNextItem(outline, -1, 1); r != -1; r = TVGetNextItem(outline, r, 4))
        outline->ExpandItem(r);

    // The left coordinate typed in its row: one undo step, and the row
    // shows the new value.
    const int32_t leftRow = list->FindRow(210);
    int32_t left = OutlineRowOf(outline, leftRow);
    ASSERT_NE(left, -1);
    EXPECT_EQ(RowLabel(outline, left, true), "20");
    outline->SelectItem(left, false, true);
    outline->DoEdit(left);
    ASSERT_EQ(outline->GetEditItem(), left) << "the row's value opens for typing";
    outline->GetEditView()->SetText(VString("55"));
    outline->RemoveEdit(false);
    EXPECT_EQ(editortests::EditorForm::Bounds(form.Object("A")), "55,20,115,60");
    EXPECT_TRUE(RunUntil([&] {
        const int32_t r = OutlineRowOf(outline, list->FindRow(210));
        return r != -1 && RowLabel(outline, r, true) == "55";
    }));
    // Not a number: nothing changes.
    left = OutlineRowOf(outline, list->FindRow(210));
    outline->SelectItem(left, false, true);
    outline->DoEdit(left);
    ASSERT_NE(outline->GetEditView(), nullptr);
    outline->GetEditView()->SetText(VString("left"));
    outline->RemoveEdit(false);
    EXPECT_EQ(editortests::EditorForm::Bounds(form.Object("A")), "55,20,115,60");
    form.fEditor->DoUndo(true);
    EXPECT_EQ(editortests::EditorForm::Bounds(form.Object("A")), "20,20,80,60");
    EXPECT_FALSE(form.fDocument.CanUndo());

    // A row of a list (the text's font family): a double click pops the
    // list up, the entry chosen is the row's value.
    VGuiDriver driver;
    form.fEditor->DeselectObjects(nullptr);
    form.fEditor->SelectObject(form.Object("T"));
    form.fEditor->UpdateProperties(false, true);
    const int32_t listProperty = 231;
    const int32_t listRow = list->FindRow(listProperty);
    ASSERT_NE(listRow, 0) << "the text's font family";
    const std::string before = list->GetRowText(listRow).ToStdString();
    // The first entry after the first that is not the value shown.
    const VJSONArray* entries =
        list->GetRowCommand(listRow)->GetJSONObject()->GetProperty(VString("choiceList")).GetArray();
    size_t choice = 1;
    std::string chosen;
    for (; choice < entries->GetCount(); ++choice) {
        VString text;
        entries->GetAt(choice).GetString(text);
        chosen = text.ToStdString();
        if (chosen != before && chosen != "-" && !chosen.empty())
            break;
    }
    ASSERT_LT(choice, entries->GetCount());
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(int32_t(choice)));
    int32_t item = OutlineRowOf(outline, listRow);
    ASSERT_TRUE(driver.DoubleClick(window, RowPoint(outline, item, true)));
    // The process takes the clicks from its window.
    EXPECT_TRUE(RunUntil([&] {
        const int32_t r = OutlineRowOf(outline, list->FindRow(listProperty));
        return r != -1 && RowLabel(outline, r, true) == chosen;
    })) << chosen;
    VScriptedQuestion question;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(question));
    EXPECT_EQ(question.fChoices.size(), entries->GetCount());
    EXPECT_TRUE(form.fDocument.CanUndo());
    form.fEditor->DoUndo(true);
    EXPECT_EQ(list->GetRowText(list->FindRow(listProperty)).ToStdString(), before);
    EXPECT_FALSE(form.fDocument.CanUndo());
    // The orientation's list of numbers: the number chosen.
    auto json = [&](const char* inKey) {
        VJSONValue value;
        (void)form.Object("T")->GetJSONProperty(VString(inKey), value, false);
        VString text;
        value.GetString(text);
        return text.ToStdString();
    };
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(1));
    ASSERT_TRUE(driver.DoubleClick(window, RowPoint(outline, OutlineRowOf(outline, list->FindRow(592)), true)));
    EXPECT_TRUE(RunUntil([&] { return json("textAngle") == "90"; })) << json("textAngle");
    form.fEditor->DoUndo(true);
    EXPECT_FALSE(form.fDocument.CanUndo());

    // The rectangle's line width row opens its pop-up; item n gives width
    // n - 1.
    form.fEditor->DeselectObjects(nullptr);
    form.fEditor->SelectObject(form.Object("A"));
    form.fEditor->UpdateProperties(false, true);
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(3));
    ASSERT_TRUE(RunUntil([&] { return OutlineRowOf(outline, list->FindRow(226)) != -1; }));
    item = OutlineRowOf(outline, list->FindRow(226));
    ASSERT_TRUE(driver.DoubleClick(window, RowPoint(outline, item, true)));
    auto strokeWidth = [&] {
        VJSONValue width;
        (void)form.Object("A")->GetJSONProperty(VString("strokeWidth"), width, false);
        return width.IsNumber() ? int(width.GetNumber()) : -1;
    };
    EXPECT_TRUE(RunUntil([&] { return strokeWidth() == 3; })) << strokeWidth();
    form.fEditor->DoUndo(true);
    EXPECT_FALSE(form.fDocument.CanUndo());
}

// Under a private Xvfb the project forms' property list is a real floating
// window: its outline shows the selected rectangle's rows under their
// themes, a coordinate typed there with the keyboard through XTEST changes
// the form as one undo step, and the row then shows the new value.
TEST_F(WindowDialogs, TheProjectFormsPropertyListIsARealWindowWhoseValuesAreTyped)
{
    UseSharedDisplay();
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Cleanup {
        ~Cleanup()
        {
            sProjectListOpen = false;
            (void)interp_test::RunUntilIdle(20000);
            SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
            VWindowServer::Get().Reset();
        }
    } cleanup;
    ProjectListSession session;
    auto serve = [] { ServeDisplay(); };
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("New_Property_List").IsNull() && sProjectForm != nullptr; }, serve))
        << "no property window";
    const VWindow window = DialogWindow("New_Property_List");
    ASSERT_TRUE(RunUntil([&] { return GetGtkWindowXID(window) != 0 && GetGtkPaintCount() > 0; }, serve));
    saisierec_runtime* entry = EntryOf(window);
    ASSERT_NE(entry, nullptr);
    ATreeView_Mac* outline = Outline(*entry, "propList");
    ASSERT_NE(outline, nullptr) << "the list box shows as an outline";
    auto* list = dynamic_cast<PropertiesDelegate_JSONForm*>(VFormEditorMgr_JSON::Get()->GetPropertyList());
    ASSERT_NE(list, nullptr);
    editortests::EditorForm& form = *sProjectForm;
    ASSERT_TRUE(RunUntil([&] { return OutlineRowOf(outline, list->FindRow(210)) != -1; }, serve))
        << ::testing::PrintToString(RowLabels(outline));

    auto xdotool = [&](const std::vector<std::string>& inArgs) {
        std::vector<std::string> args{"xdotool"};
        args.insert(args.end(), inArgs.begin(), inArgs.end());
        std::string out;
        return xvfb::RunServing(
            args,
            [&] {
                scanprocess(true, true);
                serve();
                return false;
            },
            out);
    };
    auto clickValue = [&] {
        const int32_t row = OutlineRowOf(outline, list->FindRow(210));
        const VPoint global = window.LocalToGlobal(RowPoint(outline, row, true));
        return xdotool(
            {"mousemove", "--sync", std::to_string(int(global.x)), std::to_string(int(global.y)), "click", "1"});
    };
    ASSERT_TRUE(clickValue());
    if (!RunUntil([&] { return outline->GetEditItem() != -1; }, serve)) {
        // The first click selected the row: the next one, well after it,
        // opens the cell.
        ::usleep(600000);
        ASSERT_TRUE(clickValue());
    }
    ASSERT_TRUE(RunUntil([&] { return outline->GetEditItem() != -1; }, serve)) << "no cell opened";
    ASSERT_TRUE(xdotool({"key", "--delay", "30", "BackSpace", "BackSpace", "BackSpace"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "55"}));
    auto editText = [&] {
        return outline->GetEditView() != nullptr ? outline->GetEditView()->GetText().ToStdString() : "<closed>";
    };
    EXPECT_TRUE(RunUntil([&] { return editText() == "55"; }, serve)) << editText();
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(RunUntil([&] { return form.Object("A")->GetBounds().left == 55; }, serve))
        << editortests::EditorForm::Bounds(form.Object("A"));
    EXPECT_EQ(editortests::EditorForm::Bounds(form.Object("A")), "55,20,115,60");
    EXPECT_TRUE(RunUntil(
        [&] {
            const int32_t r = OutlineRowOf(outline, list->FindRow(210));
            return r != -1 && RowLabel(outline, r, true) == "55";
        },
        serve));
    form.fEditor->DoUndo(true);
    EXPECT_FALSE(form.fDocument.CanUndo()) << "one undo step";

    sProjectListOpen = false;
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }, serve));
    EXPECT_TRUE(DialogWindow("New_Property_List").IsNull());
}

// The process that asks for default values in their dialog and keeps the
// answer.
static std::vector<VString> sDefaultValues;
static std::atomic<int> sDefaultValuesAnswer{-1};
static void DefaultValuesProcess(V8ZTaskConcrete*, IRefCountable*)
{
    std::vector<VString> values = sDefaultValues;
    const bool accepted = DefaultValuesDelegate::Ask(values);
    sDefaultValues = values;
    sDefaultValuesAnswer = accepted ? 1 : 0;
}

// Under a private Xvfb the default-values dialog is a real window whose
// entry shows the values one a line; lines typed there through XTEST, a
// Return between them, come back as values when OK is clicked.
TEST_F(WindowDialogs, TheDefaultValuesDialogTakesTheLinesTypedInItsWindow)
{
    UseSharedDisplay();
    if (IsSkipped() || HasFatalFailure())
        return;
    auto serve = [] { ServeDisplay(); };
    DisplayPresenter presenter;
    struct Cleanup {
        ~Cleanup()
        {
            SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
            VWindowServer::Get().Reset();
        }
    } cleanup;
    sDefaultValues = {VString("red"), VString("green")};
    sDefaultValuesAnswer = -1;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&DefaultValuesProcess, 0, VString("defaults"), 4, nullptr, nullptr, &process));
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("Dflt Strings").IsNull(); }, serve)) << "no window";
    VWindow window = DialogWindow("Dflt Strings");
    ASSERT_TRUE(RunUntil([&] { return GetGtkWindowXID(window) != 0 && GetGtkPaintCount() > 0; }, serve));
    saisierec_runtime* entry = EntryOf(window);
    ASSERT_NE(entry, nullptr);
    // The entry's text, the one being typed while it has the focus.
    auto shown = [&] {
        auto* edit = dynamic_cast<VFormObject_TextEdit*>(entry->FindObjectByName(VString("vTexte")));
        std::string text = edit != nullptr && entry->GetFocus() == edit ? edit->GetEditedText().ToStdString()
                                                                        : ObjectText(*entry, "vTexte");
        std::replace(text.begin(), text.end(), '\r', '\n');
        return text;
    };
    EXPECT_TRUE(RunUntil([&] { return shown() == "red\ngreen"; }, serve)) << shown();
    auto xdotool = [&](const std::vector<std::string>& inArgs) {
        std::vector<std::string> args{"xdotool"};
        args.insert(args.end(), inArgs.begin(), inArgs.end());
        std::string out;
        return xvfb::RunServing(
            args,
            [&] {
                scanprocess(true, true);
                serve();
                return false;
            },
            out);
    };
    auto click = [&](const char* inObject) {
        const VPoint global = window.LocalToGlobal(Center(*entry, inObject));
        return xdotool(
            {"mousemove", "--sync", std::to_string(int(global.x)), std::to_string(int(global.y)), "click", "1"});
    };
    // At the end of the text, Return starts a line: the dialog stays.
    ASSERT_TRUE(click("vTexte"));
    ASSERT_TRUE(xdotool({"key", "--delay", "30", "ctrl+End", "Return"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "blue"}));
    EXPECT_TRUE(RunUntil([&] { return shown() == "red\ngreen\nblue"; }, serve)) << shown();
    EXPECT_EQ(sDefaultValuesAnswer, -1) << "Return did not end the dialog";
    ASSERT_TRUE(click("bOK"));
    ASSERT_TRUE(RunUntil([] { return sDefaultValuesAnswer != -1; }, serve)) << "the dialog did not end";
    EXPECT_EQ(sDefaultValuesAnswer, 1);
    std::vector<std::string> values;
    for (const VString& v : sDefaultValues)
        values.push_back(v.ToStdString());
    EXPECT_EQ(values, (std::vector<std::string>{"red", "green", "blue"}));
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }, serve));
    EXPECT_TRUE(DialogWindow("Dflt Strings").IsNull());
}

static std::atomic<Dial8ZRec*> sShapedRecord{nullptr};

// An internal dialog whose code gives one entry a bigger bold font and
// colours before the window opens, then runs it one user action at a time.
static void ShapedDialogProcess(V8ZTaskConcrete*, IRefCountable*)
{
    Dial8ZRec* record = NewEmptyDial8ZForComponent(VString("ServerQuit"));
    if (record == nullptr)
        return;
    Dial8ZSetFace(record, VString("vTime"), 1, VString(), 18, false);
    const V8ZColor given[4] = {V8ZColor(0x20, 0x40, 0x60, 0xFF), V8ZColor(), V8ZColor(0xF0, 0xE0, 0xD0, 0xFF),
                               V8ZColor()};
    Dial8ZSetVarColor(record, VString("vTime"), given);
    record->SetGeometryFlag(true);
    record = NewDial8Zstr(VString("ServerQuit"), VRect{}, 2, 0, 0, nullptr, record, false, 0);
    if (record != nullptr && !record->IsClosed()) {
        sShapedRecord = record;
        VString last;
        bool cancelled = false;
        while (!ModalDial8ZWithProcPtr(record, last, cancelled, nullptr)) {
        }
    }
    sShapedRecord = nullptr;
    CloseDial8Z(record, false);
}

// The code running an internal dialog finds it from its window, reads the
// window's limits and its objects' rectangles and moves one, changes an
// entry's font and colours (before the window opens and while it shows),
// runs the form's outside call at once, and reads the drag and drop the
// form is in: its target's and source's variables, the mouse and the
// drop position. A dialog that remembers its geometry opens next time
// with its objects where they were.
TEST_F(WindowDialogs, AnInternalDialogsWindowObjectsAndDragAreReachedFromItsCode)
{
    DisplayPresenter presenter;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&ShapedDialogProcess, 0, VString("shaped"), 4, nullptr, nullptr, &process));
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("ServerQuit").IsNull() && sShapedRecord != nullptr; }))
        << "no window for the dialog";
    const VWindow window = DialogWindow("ServerQuit");
    saisierec_runtime* entry = EntryOf(window);
    ASSERT_NE(entry, nullptr);
    Dial8ZRec* record = sShapedRecord;
    EXPECT_EQ(Dial8ZFromWindow(window), record);
    VWindow other = VWindowServer::Get().CreateWindow(VRect{10, 10, 100, 100}, VString("Other"), 0, 0);
    EXPECT_EQ(Dial8ZFromWindow(other), nullptr);
    VWindowServer::Get().Close(other);

    // The font and colours given before the window opened are the entry's.
    VFormObject_runtime* time = entry->FindObjectByName(VString("vTime"));
    ASSERT_NE(time, nullptr);
    auto* timeRecord = dynamic_cast<lienobj*>(*time->GetRecord());
    ASSERT_NE(timeRecord, nullptr);
    EXPECT_EQ(timeRecord->font.GetSize(), 18);
    EXPECT_EQ(timeRecord->font.GetFace() & 1, 1) << "bold";
    EXPECT_EQ(timeRecord->drawing.GetLineColor().GetRGB(), 0x204060u);
    EXPECT_EQ(timeRecord->drawing.GetFillColor().GetRGB(), 0xF0E0D0u);
    // And while it shows: the message entry changes at once; a variable no
    // object shows changes nothing.
    VFormObject_runtime* message = entry->FindObjectByName(VString("vMessage"));
    ASSERT_NE(message, nullptr);
    auto* messageRecord = dynamic_cast<lienobj*>(*message->GetRecord());
    ASSERT_NE(messageRecord, nullptr);
    Dial8ZSetFace(record, VString("vMessage"), 2, VString(), 15, false);
    const V8ZColor fillBefore = messageRecord->drawing.GetFillColor();
    const V8ZColor notGiven(VColor(), V8ZColor::kKind_NotGiven);
    const V8ZColor red[4] = {V8ZColor(0xC0, 0, 0, 0xFF), notGiven, notGiven, notGiven};
    Dial8ZSetVarColor(record, VString("vMessage"), red);
    EXPECT_EQ(messageRecord->drawing.GetFillColor(), fillBefore) << "a colour not given is kept";
    EXPECT_EQ(messageRecord->font.GetSize(), 15);
    EXPECT_EQ(messageRecord->font.GetFace() & 2, 2) << "italic";
    EXPECT_EQ(messageRecord->drawing.GetLineColor().GetRGB(), 0xC00000u);
    Dial8ZSetFace(record, VString("vNothing"), 1, VString(), 30, false);
    EXPECT_EQ(messageRecord->font.GetSize(), 15);

    // The limits of the window are those of the form it shows.
    int16_t minW = 0, maxW = 0, minH = 0, maxH = 0;
    ASSERT_TRUE(Dial8ZGetWindowLimits(record, minW, maxW, minH, maxH));
    const VRect content = window.GetContentRect();
    EXPECT_GT(minW, 0);
    EXPECT_LE(minW, content.width);
    EXPECT_GE(maxW, content.width);
    EXPECT_LE(minH, content.height);
    EXPECT_GE(maxH, content.height);

    // Rectangles: of an object by name, of the object showing a variable;
    // none for names nothing has; moving the object of a variable.
    EXPECT_EQ(Dial8ZGetObjRect(record, VString("vMessage")), message->GetDesignRect());
    EXPECT_EQ(Dial8ZGetVarRect(record, VString("vMessage")), message->GetDesignRect());
    EXPECT_GT(message->GetDesignRect().width, 0);
    EXPECT_TRUE(Dial8ZGetObjRect(record, VString("nothing")).IsEmpty());
    EXPECT_TRUE(Dial8ZGetVarRect(record, VString("vNothing")).IsEmpty());
    EXPECT_EQ(Dial8ZGetObjectByName(record, VString("bOK")), entry->FindObjectByName(VString("bOK")));
    Dial8ZSetVarRect(record, VString("vMessage"), VRect{20, 30, 150, 24});
    EXPECT_EQ(message->GetDesignRect(), (VRect{20, 30, 150, 24}));

    // The outside call reaches the dialog's code at once.
    std::vector<int32_t> events;
    record->GetDialog()->SetCycleHook([&](int32_t inEvent, const VString&) { events.push_back(inEvent); });
    Dial8ZStartCycle(record);
    record->GetDialog()->SetCycleHook({});
    EXPECT_EQ(events, std::vector<int32_t>{kFormEvent_OutsideCall});

    // A drag from the time entry onto the message entry.
    Dial8ZDragInfos infos;
    EXPECT_FALSE(Dial8ZGetDragInfos(record, infos)) << "no drag";
    EXPECT_EQ(infos.fDropPosition, -1);
    VScrap scrap;
    WriteDragSourceObjectReference(VPoint{4, 4}, &scrap, time, 3, 0);
    {
        StDragContextInstaller drag(VPoint{140, 90}, &scrap, 1, message);
        drag.GetContext().SetDropPosition(5, -1);
        ASSERT_TRUE(Dial8ZGetDragInfos(record, infos));
        EXPECT_EQ(infos.fTarget.ToStdString(), "vMessage");
        EXPECT_EQ(infos.fMouse, (VPoint{140, 90}));
        EXPECT_EQ(infos.fDropPosition, 5);
        EXPECT_EQ(infos.fSource, record);
        EXPECT_EQ(infos.fSourceName.ToStdString(), "vTime");
        EXPECT_EQ(infos.fSourceRow, 3);
    }

    // A plain entry has no styled text to give.
    VString rtf;
    EXPECT_FALSE(Dial8ZGetEditedRTFText(record, rtf));
    record->GetDialog()->Cancel();
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    EXPECT_EQ(Dial8ZFromWindow(window), nullptr) << "the dialog is gone";

    ASSERT_TRUE(New8ZTask(&ShapedDialogProcess, 0, VString("shaped"), 4, nullptr, nullptr, &process));
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("ServerQuit").IsNull() && sShapedRecord != nullptr; }));
    saisierec_runtime* again = EntryOf(DialogWindow("ServerQuit"));
    ASSERT_NE(again, nullptr);
    VFormObject_runtime* moved = again->FindObjectByName(VString("vMessage"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetDesignRect(), (VRect{20, 30, 150, 24})) << "where it was when the window went";
    sShapedRecord.load()->GetDialog()->Cancel();
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    // The other tests open the dialog as its form places it.
    namespace fs = std::filesystem;
    for (const auto& file : fs::recursive_directory_iterator(std::getenv("XDG_CONFIG_HOME")))
        if (file.path().filename() == "ServerQuit.json") {
            std::error_code ec;
            fs::remove(file.path(), ec);
            break;
        }
}

static std::atomic<int64_t> sPluginDialog{0};

// A dialog made and run as a plug-in makes and runs one, through the
// callback entry.
static void PluginDialogProcess(V8ZTaskConcrete*, IRefCountable*)
{
    parm made{};
    std::strcpy(reinterpret_cast<char*>(made.name), "ServerQuit");
    made.wordValue = 2;
    entreeexterne(-cbDialNew, &made);
    if (made.value1 == 0)
        return;
    sPluginDialog = made.value1;
    for (;;) {
        parm modal{};
        modal.value1 = made.value1;
        entreeexterne(-cbDialModal, &modal);
        if (modal.flagB != 0 || modal.error != 0)
            break;
    }
    sPluginDialog = 0;
    parm close{};
    close.value1 = made.value1;
    entreeexterne(-cbDialClose, &close);
}

// A plug-in's dialog in its window, through the callback entry: the
// dialog and its window's number find each other, the window's limits,
// an object's rectangle read and set as classic rectangles, and the drag
// and drop over its form.
TEST_F(WindowDialogs, APluginReachesItsDialogsWindowThroughTheCallbackEntry)
{
    plugins_InstallPluginAreas();
    DisplayPresenter presenter;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&PluginDialogProcess, 0, VString("plug"), 4, nullptr, nullptr, &process));
    ASSERT_TRUE(RunUntil([] { return !DialogWindow("ServerQuit").IsNull() && sPluginDialog != 0; }))
        << "no window for the dialog";
    const VWindow window = DialogWindow("ServerQuit");
    saisierec_runtime* entry = EntryOf(window);
    ASSERT_NE(entry, nullptr);
    const int64_t dialog = sPluginDialog;
    auto block = [dialog](const char* inName) {
        parm b{};
        b.value1 = dialog;
        std::strncpy(reinterpret_cast<char*>(b.shortString), inName, sizeof b.shortString - 1);
        return b;
    };

    parm number = block("");
    entreeexterne(-cbWindowFromDial, &number);
    EXPECT_EQ(testsupport::Unpacked(number.value2), Get8ZWindowID(window));
    parm found{};
    found.value2 = number.value2;
    entreeexterne(-cbDialFromWindow, &found);
    EXPECT_EQ(testsupport::Unpacked(found.value1), dialog);

    parm limits = block("");
    entreeexterne(-cbDialWindowLimits, &limits);
    int16_t minW = 0, maxW = 0, minH = 0, maxH = 0;
    entry->GetMinMaxWindowBounds(minW, maxW, minH, maxH);
    EXPECT_EQ((std::vector<int64_t>{limits.value1, limits.value2, limits.value3, limits.value4}),
              (std::vector<int64_t>{minW, maxW, minH, maxH}));
    EXPECT_GT(testsupport::Unpacked(limits.value2), 0);

    // Rectangles as top, left, bottom, right.
    VFormObject_runtime* message = entry->FindObjectByName(VString("vMessage"));
    ASSERT_NE(message, nullptr);
    const VRect shown = message->GetDesignRect();
    int16_t classic[4] = {-1, -1, -1, -1};
    parm getRect = block("vMessage");
    getRect.value2 = int64_t(reinterpret_cast<intptr_t>(classic));
    entreeexterne(-cbDialGetVariableRect, &getRect);
    EXPECT_EQ((std::vector<int16_t>{classic[0], classic[1], classic[2], classic[3]}),
              (std::vector<int16_t>{int16_t(shown.y), int16_t(shown.x), int16_t(shown.y + shown.height),
                                    int16_t(shown.x + shown.width)}));
    // A name no variable has: the object of that name.
    parm byName = block("bOK");
    byName.value2 = int64_t(reinterpret_cast<intptr_t>(classic));
    entreeexterne(-cbDialGetVariableRect, &byName);
    const VRect ok = entry->FindObjectByName(VString("bOK"))->GetDesignRect();
    EXPECT_EQ(classic[1], int16_t(ok.x));
    EXPECT_EQ(classic[3], int16_t(ok.x + ok.width));
    int16_t moved[4] = {40, 12, 64, 212};
    parm setRect = block("vMessage");
    setRect.value2 = int64_t(reinterpret_cast<intptr_t>(moved));
    entreeexterne(-cbDialSetVariableRect, &setRect);
    EXPECT_EQ(message->GetDesignRect(), (VRect{12, 40, 200, 24}));
    int16_t insideOut[4] = {64, 12, 40, 212};
    setRect.value2 = int64_t(reinterpret_cast<intptr_t>(insideOut));
    entreeexterne(-cbDialSetVariableRect, &setRect);
    EXPECT_EQ(message->GetDesignRect(), (VRect{12, 40, 200, 24})) << "an inside-out rectangle moves nothing";

    // A drag onto the message entry, with nothing of this application on
    // its pasteboard.
    VScrap scrap;
    {
        StDragContextInstaller drag(VPoint{150, 75}, &scrap, 1, message);
        drag.GetContext().SetDropPosition(2, -1);
        parm info = block("");
        entreeexterne(-cbDialDragInfo, &info);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.shortString + 1), info.shortString[0]), "vMessage");
        int16_t point[2] = {0, 0};
        std::memcpy(point, &info.value2, sizeof point);
        EXPECT_EQ(point[0], 75);
        EXPECT_EQ(point[1], 150);
        EXPECT_EQ(testsupport::Unpacked(info.value3), 2);
        EXPECT_EQ(info.name[0], 0);
        EXPECT_EQ(info.longValue, -1);
        EXPECT_EQ(testsupport::Unpacked(info.value4), 0);
    }
    parm none = block("");
    entreeexterne(-cbDialDragInfo, &none);
    EXPECT_EQ(none.shortString[0], 0);
    EXPECT_EQ(testsupport::Unpacked(none.value3), -1);

    // The window of the object drawn again.
    parm redraw = block("vMessage");
    entreeexterne(-cbDialRedrawArea, &redraw);
    EXPECT_EQ(redraw.error, 0);

    // The text being edited in the focused entry, in a new legacy handle.
    parm text = block("vMessage");
    text.name[0] = 12;
    std::memcpy(text.name + 1, "Server stops", 12);
    entreeexterne(-cbDialSetString, &text);
    parm focus = block("vMessage");
    entreeexterne(-cbDialGotoVariable, &focus);
    ASSERT_TRUE(RunUntil([&] { return entry->GetFocus() == message; })) << "the focus goes to the message";
    std::string edited;
    EXPECT_TRUE(RunUntil([&] {
        parm read = block("");
        entreeexterne(-cbDialEditedText, &read);
        auto** handle = static_cast<char**>(read.handle);
        edited = handle != nullptr ? std::string(*handle, size_t(GetHandleSize(handle))) : "<none>";
        if (handle != nullptr)
            effhandle(handle);
        return edited == "Server stops";
    })) << edited;

    Dial8ZRec* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog));
    record->GetDialog()->Cancel();
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    parm gone{};
    gone.value2 = number.value2;
    entreeexterne(-cbDialFromWindow, &gone);
    EXPECT_EQ(testsupport::Unpacked(gone.value1), 0);
}

static std::vector<std::string> sPaletteLog;
static std::atomic<bool> sPalettesDone{false};

static int32_t PaletteA(Dial8ZRec*, Event8ZRecord* inEvent)
{
    sPaletteLog.push_back("A" + std::to_string(inEvent != nullptr ? inEvent->what : 0));
    return 1;
}
static int32_t PaletteB(Dial8ZRec*, Event8ZRecord* inEvent)
{
    sPaletteLog.push_back("B" + std::to_string(inEvent != nullptr ? inEvent->what : 0));
    return 1;
}

// Two palettes of one process, each in its window: events for a window go
// to the palette showing it, the others to the palettes in turn.
static void PalettesProcess(V8ZTaskConcrete*, IRefCountable*)
{
    Dial8ZRec* first = NewDial8Zstr(VString("ServerQuit"), VRect{}, 3, 0, 0, nullptr, nullptr, false, 0);
    Dial8ZRec* second = NewDial8Zstr(VString("ServerQuit"), VRect{}, 3, 0, 0, nullptr, nullptr, false, 0);
    if (first != nullptr && second != nullptr) {
        AddDial8ZPalette(first, &PaletteA);
        AddDial8ZPalette(second, &PaletteB);
        auto windowEvent = [](Dial8ZRec* inRecord) {
            Event8ZRecord event;
            event.what = kWhat_WindowEvent;
            event.message = uint64_t(uint32_t(Get8ZWindowID(inRecord->GetDialog()->GetAttachedWindow())));
            return event;
        };
        Event8ZRecord forFirst = windowEvent(first), forSecond = windowEvent(second), key;
        key.what = kWhat_KeyDown;
        const bool named = forFirst.message != 0 && forSecond.message != 0 && forFirst.message != forSecond.message;
        sPaletteLog.push_back(named ? "named" : "unnamed");
        for (Event8ZRecord* event : {&forFirst, &forSecond, &key})
            sPaletteLog.push_back(EventDial8ZPalette(event) ? "taken" : "left");
        if (FindDial8ZPalette(first->GetDialog()->GetAttachedWindow()) != first)
            sPaletteLog.push_back("first not found by its window");
        DelDial8ZPalette(second);
        sPaletteLog.push_back(EventDial8ZPalette(&forSecond) ? "taken" : "left");
    }
    CloseDial8Z(first, false);
    CloseDial8Z(second, false);
    sPalettesDone = true;
}

TEST_F(WindowDialogs, AnEventForAPalettesWindowGoesToThatPalette)
{
    DisplayPresenter presenter;
    sPaletteLog.clear();
    sPalettesDone = false;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&PalettesProcess, 0, VString("palettes"), 4, nullptr, nullptr, &process));
    ASSERT_TRUE(RunUntil([] { return sPalettesDone.load(); }));
    EXPECT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    // The key goes to the palette added last, the head of the list; a
    // window whose palette left the list takes nothing.
    EXPECT_EQ(sPaletteLog, (std::vector<std::string>{"named", "A38", "taken", "B38", "taken", "B3", "taken", "left"}));
}

// A dialog whose window the user left maximized opens maximized where it
// was, with the size constraints it had, and comes back to the bounds it
// had before it was maximized.
TEST_F(WindowDialogs, ADialogLeftMaximizedOpensMaximized)
{
    DisplayPresenter presenter;
    auto open = [] {
        int32_t process = 0;
        if (!New8ZTask(&ShapedDialogProcess, 0, VString("shaped"), 4, nullptr, nullptr, &process))
            return VWindow();
        if (!RunUntil([] { return !DialogWindow("ServerQuit").IsNull() && sShapedRecord != nullptr; }))
            return VWindow();
        return DialogWindow("ServerQuit");
    };
    auto close = [] {
        sShapedRecord.load()->GetDialog()->Cancel();
        return RunUntil([] { return !HasActive8ZTasks(); });
    };
    auto limits = [](V8ZWindowState& inState) {
        std::vector<int32_t> values;
        for (const char* key : {"minWidth", "maxWidth", "minHeight", "maxHeight"}) {
            int32_t value = -1;
            if (inState.GetSizeConstraints() != nullptr)
                (void)inState.GetSizeConstraints()->GetLong(VValueBag::StKey(key), value);
            values.push_back(value);
        }
        return values;
    };

    VWindow window = open();
    ASSERT_FALSE(window.IsNull());
    V8ZWindowState* state = Get8ZWindowState(window);
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->fUnzoomedContent) << "it opens as its form places it";
    // Maximized as the window command maximizes it.
    const VRect before = window.GetContentRect();
    state->fUnzoomedContent = before;
    VWindowServer::Get().Zoom(window);
    const VRect maximized = window.GetContentRect();
    const std::vector<int32_t> constraints = limits(*state);
    ASSERT_TRUE(close());

    window = open();
    ASSERT_FALSE(window.IsNull());
    state = Get8ZWindowState(window);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(window.GetContentRect(), maximized);
    ASSERT_TRUE(state->fUnzoomedContent);
    EXPECT_EQ(*state->fUnzoomedContent, before);
    EXPECT_EQ(limits(*state), constraints);
    // Back to its bounds, then closed: it opens there, not maximized.
    state->fUnzoomedContent.reset();
    VWindowServer::Get().MoveTo(window, before.x, before.y);
    VWindowServer::Get().ResizeTo(window, before.width, before.height);
    ASSERT_TRUE(close());
    window = open();
    ASSERT_FALSE(window.IsNull());
    EXPECT_FALSE(Get8ZWindowState(window)->fUnzoomedContent);
    EXPECT_EQ(window.GetContentRect(), before);
    ASSERT_TRUE(close());

    namespace fs = std::filesystem;
    for (const auto& file : fs::recursive_directory_iterator(std::getenv("XDG_CONFIG_HOME")))
        if (file.path().filename() == "ServerQuit.json") {
            std::error_code ec;
            fs::remove(file.path(), ec);
            break;
        }
}
