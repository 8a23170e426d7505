// Data entry of a project form in a window of the window stack, run in a
// language process and played by the test driver: the order of form
// events, the entry order, validation of typed text, mandatory entries,
// the form timer on the fake clock and resizing.
#include <gtest/gtest.h>
#include <unistd.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VIMEManager.h"
#include "platform/gui/VHunSpellCheckerClient.h"
#include "platform/gui/VSpellChecker.h"
#include "forms/drawing/detail/V8ZNSView.h"
#include "forms/actions/V8ZActionManager.h"
#include "opening/menus/VMenuBarControllers.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "listbox/VGridView.h"
#include "platform/gui/VDropDown.h"
#include "forms/objects/detail/VFrameScriptMgr.h"
#include "forms/objects/framed/detail/VFormObject_Picture.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VApplicationDropEventHandler.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VFormPrinting.h"
#include "platform/graphics/VPrintSettings.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VDragAndDrop.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/objects/framed/VTreeViewArea.h"
#include "forms/runtime/detail/VFormObject_Subform.h"
#include "forms/model/VKeyNames.h"
#include "forms/runtime/VPickerDlgDelegate.h"
#include "platform/graphics/VFont.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/V8ZDatabase_application.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "values/calling/VDialogPresenter.h"
#include "opening/events/V8ZUtilityTask.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "values/VLocalizedStrings.h"
#include "platform/webview/VWebAreaView.h"
#include "values/datasources/VDataSourceProxy.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "tests/forms/runtime/ChoiceListPresenter.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"
#include "tests/support/InterceptingPresenter.h"
#include "tests/support/VGuiDriver.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDBVirtualNames.h"
#include "platform/gui/VToolTip.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTreeMenu.h"
#include "opening/menus/VMenuBarControllers.h"
#include "platform/gui/VMenu.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/VWindowStack.h"
#include "opening/windows/V8ZWindowManager.h"
#include "interpreter/processes/V8ZWorker.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "tests/forms/support/KeyInput.h"
#include "tests/forms/printing/PdfTools.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "platform/graphics/VPrintJob.h"

using namespace ovak;
using namespace ovak_test;
using formstest::kBackspace;
using formstest::kEscape;
using formstest::kReturn;
using formstest::kTab;

namespace {

// A method that appends the running event's name (and the object's) to
// the process variable vEvents.
// The design process the developer's tip test says runs (-1: none).
std::atomic<int32_t> sDeveloperTipDesign{-1};

const char* kLogMethod = "vEvents:=vEvents+Form event.description+\":\"+Form event.objectName+\";\"";

struct Session {
    std::string fForm;                                           // the form's JSON text
    std::function<void(VGuiDriver&, VWindow)> fPlay;             // the user, once the dialog shows
    std::string fSetup = "vEvents:=\"\"";                        // run in the process first
    std::vector<std::pair<std::string, std::string>> fJSON;      // variables set to JSON values after it
    std::vector<std::string> fRead{"vEvents"};                   // text variables read after the process ended
    std::string fAfter;                                          // run in the process after the dialog
    std::vector<std::pair<std::string, std::string>> fMethods;   // project methods (name, text)
    std::string fMenus;                                          // the project's menus file, when not empty
    std::function<void(int32_t)> fAfterDialog;                   // told the process number after the dialog
    // The process opens the dialog by running this code (the Open dialog
    // command) instead of calling dialogue, with the form in a project of
    // the host database.
    std::string fCode;
    bool fCloseBox = false;     // the window opened for the dialog has a close box
    std::string fCloseMethod;   // the close method given with the window
    // Told the window stack and the window before the dialog opens.
    std::function<void(VWindowStack*, VWindow)> fBeforeDialog;
    bool fBaseWindow = false;   // ... and is the process's base window
    bool fModeless = false;     // without code: RunModelessDialog instead of dialogue
    // Without code: the data entry is only opened and closed, with or
    // without window scroll bars, and fOpenedSize is the window's size.
    std::optional<bool> fOpenOnlyWithScrollBars;
    VRect fOpenedSize;
    // Without code: the form runs as a dialog would, in a window that shows
    // the form's own scroll bars (as a data entry of records does).
    bool fWithWindowScrollBars = false;
    // The database's drop flag: only this application's drags of form
    // objects are taken.
    bool fPreventForeignDrops = false;
    // The database is an application database whose settings group radio
    // buttons by the first letter of their variables.
    bool fRadiosByInitial = false;
    // Results.
    bool fResult = false;
    int32_t fError = 0;
    std::map<std::string, std::string> fValues;
    int32_t fTimerTicks = 0;
    // The process's variables just before and just after the dialog, and
    // the temporary variables of forms left after it.
    size_t fVariablesBefore = 0, fVariablesAfter = 0, fTemporaryAfter = 0;
};

class DataEntryTest : public WindowsTest {
protected:
    static void SetUpTestSuite()
    {
        // Before the first harness makes the language definition: the
        // commands run their own handlers, as with a user interface.
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        VTreeCommands::InstallLanguageCommands();
        InstallPrintingCommands();
    }
    void SetUp() override
    {
        WindowsTest::SetUp();
        server.SetEventDispatcher(&fDispatcher);
        // The pickers are the application's, one of each: what an earlier
        // test opened them for does not carry over.
        VFormObject_Control::SetFontPickerParams(true);
        VFormObject_Control::SetColorPickerParams(false, false);
        // Controls draw and track without drawing handlers unless the test
        // makes its own: one an earlier suite installed for good waits.
        fEarlierHandlers = VI_Manager::sManager;
        VI_Manager::sManager = nullptr;
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-dataentry-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = std::string(tmpl) + "/";
        for (const char* d : {"Project", "Project/Sources", "Project/Sources/Forms", "Project/Sources/Forms/Entry",
                              "Project/Sources/Forms/Entry/ObjectMethods"})
            ::mkdir((fRoot + d).c_str(), 0755);
        Write("Project/Entry.8ZProject", "{}");
        Write("Project/Sources/Forms/Entry/method.8Zm", kLogMethod);
        Write("Project/Sources/Forms/Entry/ObjectMethods/log.8Zm", kLogMethod);
    }
    void TearDown() override
    {
        StopCommandListeners();
        db_SetHostDatabase(nullptr);
        fHarness.reset();
        (void)VFolder(VFilePath(VString(fRoot.c_str()))).Delete(true);
        server.SetEventDispatcher(nullptr);
        // Handlers a test installed for good (VI_Manager::Init) go with it.
        if (VI_Manager::sManager != nullptr && VI_Manager::sManager != fEarlierHandlers)
            delete VI_Manager::sManager;
        VI_Manager::sManager = fEarlierHandlers;
        WindowsTest::TearDown();
    }
    void Write(const std::string& inPath, const std::string& inText)
    {
        std::ofstream(fRoot + inPath, std::ios::binary) << inText;
    }

    static void Body(V8ZTaskConcrete* inTask, IRefCountable*)
    {
        DataEntryTest* self = sCurrent;
        Session& s = *self->fSession;
        // The harness outlives the process's method: modeless dialogs run
        // its code after the method has returned.
        self->fHarness = std::make_unique<interp_test::Harness>();
        interp_test::Harness& h = *self->fHarness;
        for (const auto& [name, text] : s.fMethods)
            h.AddMethod(name, text);
        EXPECT_EQ(h.Run(s.fSetup), 0);
        for (const auto& [name, json] : s.fJSON)
            EXPECT_TRUE(h.SetJSON(name, json)) << name;
        if (s.fRadiosByInitial) {
            auto* application = new V8ZDatabase_application(nullptr, nullptr, true, false);
            application->GetSettings().fStructure = AdoptRef(new VPreferences());
            application->GetSettings().fStructure->SetValue(SettingsInterfaceMisc::radio_buttons_grouped_by_name, true);
            application->_ReadLateSettings();
            self->fDatabase = AdoptRef<V8ZDatabase>(application);
        } else {
            self->fDatabase = AdoptRef(new V8ZDatabase());
        }
        V8ZDatabase* database = self->fDatabase.Get();
        database->_CachePreventForeignDrops(s.fPreventForeignDrops);
        VFile project(VFilePath(VString((self->fRoot + "Project/Entry.8ZProject").c_str())));
        EXPECT_TRUE(database->_Init_Project(&project));
        if (!s.fMenus.empty()) {
            self->Write("Project/menus.json", s.fMenus);
            VFile menus(VFilePath(VString((self->fRoot + "Project/menus.json").c_str())));
            LoadProjectDesignLists(database, nullptr, &menus);
        }
        VJSONFormLoader::Environment env;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        (void)env.fNamespace->RegisterFileSystem(
            AdoptRef(VFileSystem::Create(VString("PROJECT"), VFilePath(VString((self->fRoot + "Project/").c_str())))));
        self->Write("Project/Sources/Forms/Entry/form.8ZForm", s.fForm);
        VRefPtr<IFile> file = AdoptRef<IFile>(
            new VFile(VFilePath(VString((self->fRoot + "Project/Sources/Forms/Entry/form.8ZForm").c_str()))));
        VRefPtr<VJSONForm> form =
            AdoptRef(VJSONFormLoader::CreateForm(env, database, nullptr, file.Get(), VString("Entry"), nullptr));
        EXPECT_TRUE(form);
        if (self->fWithWindow) {
            // A window of the process's window stack, as the language opens it.
            VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(inTask->GetNumber()));
            const V8ZLegacyRect rect{100, 100, 150, 150};
            VWindow w;
            if (s.fBaseWindow) {
                w = NewxWindow(rect, VString("w"), 8, 0, VWindow(), kNewWindowOpt_ShowAndSelect);
                stack->SetBaseWindow(w, VString(), false, nullptr);
            } else {
                w = NewWindowFromLanguage(stack.Get(), rect, 8, 0, false, VString("w"), VString(s.fCloseMethod.c_str()),
                                          s.fCloseBox, false, nullptr, VWindow(), kNewWindowOpt_ShowAndSelect);
            }
            VWindowServer::Get().MakeKey(w);
            self->fWindow = w;
            if (s.fBeforeDialog)
                s.fBeforeDialog(stack.Get(), w);
        }
        s.fVariablesBefore = h.Context().GetProcessVariables().GetCount();
        if (!s.fCode.empty()) {
            db_SetHostDatabase(database);
            EXPECT_EQ(h.Run(s.fCode), 0);
        } else if (s.fOpenOnlyWithScrollBars) {
            saisierec_runtime entry(database, nullptr, &h.Context(), self->fWindow);
            entry.SetHasScrollBars(*s.fOpenOnlyWithScrollBars);
            if (entry.LoadForm(form.Get())) {
                entry.Open();
                s.fOpenedSize = self->fWindow.GetLocalContentRect();
                entry.Close();
            }
        } else if (s.fWithWindowScrollBars) {
            saisierec_runtime entry(database, nullptr, &h.Context(), self->fWindow);
            entry.SetHasScrollBars(true);
            entry.SetLoadedRecord(-1, true);
            entry.SetSkipMandatoryCheck(true);
            s.fResult = RunDataEntryModally(entry, form.Get(), &s.fError);
        } else if (s.fModeless) {
            s.fResult = RunModelessDialog(&h.Context(), database, form.Get(), &s.fError);
        } else {
            s.fResult = dialogue(&h.Context(), database, form.Get(), &s.fError);
        }
        s.fVariablesAfter = h.Context().GetProcessVariables().GetCount();
        s.fTemporaryAfter = h.Context().CountTemporaryVariables();
        if (s.fAfterDialog)
            s.fAfterDialog(inTask->GetNumber());
        if (!s.fAfter.empty()) {
            EXPECT_EQ(h.Run(s.fAfter), 0);
        }
        if (!s.fMenus.empty())
            DropDesignLists(database);
        self->fDone = true;
    }

    // A second process showing the session's form, written by the first,
    // in a window of its own at fSecondRect, until the dialog ends; then
    // it reads the variables of fSecondRead.
    static void SecondBody(V8ZTaskConcrete* inTask, IRefCountable*)
    {
        DataEntryTest* self = sCurrent;
        interp_test::Harness h;
        EXPECT_EQ(h.Run(self->fSession->fSetup), 0);
        VJSONFormLoader::Environment env;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        (void)env.fNamespace->RegisterFileSystem(
            AdoptRef(VFileSystem::Create(VString("PROJECT"), VFilePath(VString((self->fRoot + "Project/").c_str())))));
        VRefPtr<IFile> file = AdoptRef<IFile>(
            new VFile(VFilePath(VString((self->fRoot + "Project/Sources/Forms/Entry/form.8ZForm").c_str()))));
        VRefPtr<VJSONForm> form = AdoptRef(
            VJSONFormLoader::CreateForm(env, self->fDatabase.Get(), nullptr, file.Get(), VString("Entry"), nullptr));
        EXPECT_TRUE(form);
        VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(inTask->GetNumber()));
        VWindow w = NewWindowFromLanguage(stack.Get(), self->fSecondRect, 8, 0, false, VString("w2"), VString(), false,
                                          false, nullptr, VWindow(), kNewWindowOpt_ShowAndSelect);
        self->fSecondWindow = w;
        int32_t error = 0;
        (void)dialogue(&h.Context(), self->fDatabase.Get(), form.Get(), &error);
        for (const std::string& name : self->fSecondRead)
            self->fSecondValues[name] = h.Text(name);
        self->fSecondDone = true;
    }
    // Starts SecondBody as process outProcess and waits until its form
    // shows (its first idle pass); null when it did not within 10 s.
    saisierec_runtime* StartSecond(int32_t& outProcess)
    {
        fSecondDone = false;
        if (!New8ZTask(&SecondBody, 0, VString("target"), 4, nullptr, nullptr, &outProcess))
            return nullptr;
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        for (;;) {
            auto* target =
                fSecondWindow.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(fSecondWindow));
            if (target != nullptr && target->GetIdlePasses() > 0)
                return target;
            if (VTaskMgr::GetMilliseconds() >= deadline)
                return nullptr;
            scanprocess(true, true);
        }
    }
    V8ZLegacyRect fSecondRect{100, 400, 150, 450};
    VWindow fSecondWindow;
    std::vector<std::string> fSecondRead;
    std::map<std::string, std::string> fSecondValues;
    std::atomic<bool> fSecondDone{false};

    // The data entry shown in the dialog's window, once its open sequence
    // is over (it made its first idle pass), else null.
    saisierec_runtime* OpenedEntry() const
    {
        auto* entry = fWindow.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(fWindow));
        return entry != nullptr && entry->GetIdlePasses() > 0 ? entry : nullptr;
    }

    void Run(Session& ioSession, bool inWithWindow = true)
    {
        fSession = &ioSession;
        fWithWindow = inWithWindow;
        fDone = false;
        fWindow = VWindow();
        sCurrent = this;
        VGuiDriver driver;
        ASSERT_TRUE(New8ZTask(&Body, 0, VString("entry"), 4, nullptr, nullptr, &fProcess));
        // Wait for the dialog to show, or the process to be done without one.
        // The waits end on their conditions; their limits only stop a run
        // that hangs, and are long enough for a loaded, sanitized machine.
        int64_t deadline = VTaskMgr::GetMilliseconds() + 60000;
        while (!fDone && OpenedEntry() == nullptr && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        // A modeless dialog shows once the process's method has returned.
        while (ioSession.fModeless && OpenedEntry() == nullptr && HasActive8ZTasks() &&
               VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        if (ioSession.fPlay && !fWindow.IsNull())
            ioSession.fPlay(driver, fWindow);
        deadline = VTaskMgr::GetMilliseconds() + 60000;
        while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        if (HasActive8ZTasks() && !fWindow.IsNull())
            driver.Key(kEscape, 0, VString(), fWindow);   // never leave the process hanging
        while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline + 60000)
            scanprocess(true, true);
        const bool running = HasActive8ZTasks();
        EXPECT_FALSE(running);
        for (const std::string& name : ioSession.fRead)
            ioSession.fValues[name] = fHarness ? fHarness->Text(name) : "";
        // A process still running uses the harness's context: it is left to
        // it (the test has failed) rather than freed under it.
        if (running)
            (void)fHarness.release();
        fHarness.reset();
        fDatabase = nullptr;
        db_SetHostDatabase(nullptr);
        fQuestions = driver.GetQuestions();
    }

    // Real GTK windows on the private display from now on, with this test's
    // window manager and dispatcher.
    void UseRealWindowsOn(xvfb::Server& inDisplay)
    {
        ASSERT_FALSE(inDisplay.GetDisplay().empty());
        ::setenv("DISPLAY", inDisplay.GetDisplay().c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        SetPreferredWindowBackend(EWindowBackendKind::kGtk);
        server.Reset();
        ASSERT_TRUE(server.IsOnDisplay());
        V8ZWindowManager::SetApplicationManager(manager.get());
        server.SetEventDispatcher(&fDispatcher);
    }

    static DataEntryTest* sCurrent;
    V8ZEventDispatcher fDispatcher;
    std::string fRoot;
    Session* fSession = nullptr;
    bool fWithWindow = true;
    std::atomic<bool> fDone{false};
    VWindow fWindow;
    int32_t fProcess = 0;
    std::unique_ptr<interp_test::Harness> fHarness;
    VI_Manager* fEarlierHandlers = nullptr;
    VRefPtr<V8ZDatabase> fDatabase;
    std::vector<VScriptedQuestion> fQuestions;
};

DataEntryTest* DataEntryTest::sCurrent = nullptr;

// Lets the process handle what the driver posted.
void Pass(int inMs = 100)
{
    int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    while (VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
}

size_t AlertCount(const std::vector<VScriptedQuestion>& inQuestions)
{
    size_t count = 0;
    for (const VScriptedQuestion& q : inQuestions)
        count += q.fKind == EQuestionKind::kAlert ? 1 : 0;
    return count;
}

// Two entries and a button; every object logs its events, and so does the
// form.
const char* kEntryForm = R"({
  "method": "method.8Zm",
  "events": ["onLoad", "onClick", "onDataChange", "onValidate", "onUnload"],
  "pages": [null, {"objects": {
    "first": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vFirst",
              "method": "ObjectMethods/log.8Zm",
              "events": ["onLoad", "onDataChange", "onLosingFocus", "onGettingFocus", "onValidate", "onUnload"]},
    "second": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "dataSource": "vSecond",
               "method": "ObjectMethods/log.8Zm", "events": ["onLosingFocus", "onGettingFocus"]},
    "ok": {"type": "button", "text": "OK", "left": 10, "top": 80, "width": 80, "height": 24, "focusable": false,
           "method": "ObjectMethods/log.8Zm", "events": ["onClick"]}
  }}]
})";

}   // namespace

TEST_F(DataEntryTest, FormEventsRunInTheirOrderFromOpenToAccept)
{
    Session s;
    s.fForm = kEntryForm;
    s.fRead = {"vEvents", "vFirst"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Click(w, {20, 90});   // the button
        Pass();
        d.Type(VString("hi"), w);   // into the first entry, which has the focus
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_TRUE(s.fResult);
    EXPECT_EQ(s.fValues["vFirst"], "hi");
    EXPECT_EQ(s.fValues["vEvents"],
              // open: objects then the form; the first entry takes the focus
              "onLoad:first;onLoad:;onGettingFocus:first;"
              // a click: the object method, then the form method
              "onClick:ok;onClick:ok;"
              // Tab after typing: the data change, then the focus moves
              "onDataChange:first;onDataChange:first;onLosingFocus:first;onGettingFocus:second;"
              // the accept shortcut: its click for the form, then onValidate
              // for the objects and the form; close
              "onClick:;onValidate:first;onValidate:;onUnload:first;onUnload:;");
}

// A form names its method files relative to its folder: a file reached by
// ".." or through a link that leads out of the folder is not read, so its
// code never runs; the form still opens.
TEST_F(DataEntryTest, MethodFilesOutsideTheFormFolderAreNotRun)
{
    const char* kOutside = "vEvents:=vEvents+\"outside;\"";
    Write("Project/Sources/outside.8Zm", kOutside);
    ASSERT_EQ(::symlink((fRoot + "Project/Sources/outside.8Zm").c_str(),
                        (fRoot + "Project/Sources/Forms/Entry/link.8Zm").c_str()),
              0);
    for (const char* method : {"../../outside.8Zm", "link.8Zm", "/etc/hostname"}) {
        SCOPED_TRACE(method);
        Session s;
        s.fForm = std::string(R"({"method": ")") + method + R"(", "events": ["onLoad"], "pages": [null, {"objects": {
            "ok": {"type": "input", "left": 10, "top": 10, "width": 80, "height": 20,
                   "method": "ObjectMethods/log.8Zm", "events": ["onLoad"]}}}]})";
        s.fPlay = [](VGuiDriver& d, VWindow w) {
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(s.fError, 0);
        EXPECT_EQ(s.fValues["vEvents"], "onLoad:ok;");
    }
}

TEST_F(DataEntryTest, CancelGivesFalseAndStoresNothingTyped)
{
    Session s;
    s.fForm = kEntryForm;
    s.fSetup = "vEvents:=\"\"\nvFirst:=\"kept\"";
    s.fRead = {"vFirst"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Type(VString("lost"), w);
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_FALSE(s.fResult);
    EXPECT_EQ(s.fValues["vFirst"], "kept");
}

// Objects that name no variable get one of the process's own while the form
// runs (the entry takes what is typed); those variables go with the form,
// a subform's with its form, so dialogs opened one after another leave the
// process with the variables it had.
TEST_F(DataEntryTest, TheVariablesMadeForObjectsThatNameNoneGoWithTheForm)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Inner").c_str(), 0755);
    Write("Project/Sources/Forms/Inner/form.8ZForm", R"({"pages": [null, {"objects": {
        "innerEntry": {"type": "input", "left": 0, "top": 0, "width": 60, "height": 20}}}]})");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
        "nameless": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20},
        "check": {"type": "checkbox", "text": "c", "left": 10, "top": 40, "width": 100, "height": 20},
        "inner": {"type": "subform", "detailForm": "Inner", "left": 10, "top": 70, "width": 100, "height": 40}
    }}]})";
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Type(VString("typed"), w);
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(s.fResult);
    EXPECT_GT(s.fVariablesBefore, 0u);
    EXPECT_EQ(s.fVariablesAfter, s.fVariablesBefore);
    EXPECT_EQ(s.fTemporaryAfter, 0u);
}

// The form method changes its objects and its page while the dialog opens:
// the page shows once onLoad has ended, the focus goes to the object named,
// and a click's method cancels the dialog.
TEST_F(DataEntryTest, TheFormMethodDrivesObjectsPagesAndTheEndOfTheDialog)
{
    Write("Project/Sources/Forms/Entry/commands.8Zm",
          "If (Form event.code=1)\n"
          "Button text(*;\"b@\";\"Go\")\n"
          "Go to page(2)\n"
          "Current field(*;\"second\")\n"
          "vEvents:=vEvents+\"load:\"+Value to text(Current form page)+\";\"\n"
          "End if\n"
          "If (Form event.code=4)\n"
          "vEvents:=vEvents+\"click:\"+Value to text(Current form page)+\":\"+Get button text(*;\"bOk\")+\";\"\n"
          "Cancel entry\n"
          "End if");
    Session s;
    s.fForm = R"({"method": "commands.8Zm", "events": ["onLoad", "onClick"], "pages": [null,
      {"objects": {"first": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20}}},
      {"objects": {
        "bOk": {"type": "button", "text": "OK", "left": 10, "top": 40, "width": 80, "height": 24, "focusable": false},
        "second": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20},
        "third": {"type": "input", "left": 10, "top": 80, "width": 100, "height": 20}}}]})";
    int32_t shownPage = 0;
    std::string focused;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        if (auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w))) {
            shownPage = entry->GetCurrentPage();
            focused = entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "";
        }
        d.Click(w, {20, 50});   // the button of page 2
        Pass();
    };
    Run(s);
    EXPECT_EQ(shownPage, 2);
    EXPECT_EQ(focused, "second");
    EXPECT_FALSE(s.fResult);
    EXPECT_EQ(s.fValues["vEvents"], "load:1;click:2:Go;");
}

// Current field with a name moves the focus when the click's cycle ends;
// with an empty name the form is left with no focused object.
TEST_F(DataEntryTest, CurrentFieldWithAnEmptyNameRemovesTheFocusAtTheEndOfTheCycle)
{
    for (const char* target : {"second", ""}) {
        SCOPED_TRACE(target);
        Write("Project/Sources/Forms/Entry/commands.8Zm",
              std::string("If (Form event.code=4)\nCurrent field(*;\"") + target + "\")\nEnd if");
        Session s;
        s.fForm = R"({"method": "commands.8Zm", "events": ["onClick"], "pages": [null, {"objects": {
          "first": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20},
          "second": {"type": "input", "left": 10, "top": 80, "width": 100, "height": 20},
          "b": {"type": "button", "text": "B", "left": 10, "top": 40, "width": 80, "height": 24, "focusable": false}}}]})";
        std::string before = "?", after = "?";
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            auto name = [entry] {
                return entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "";
            };
            before = name();
            d.Click(w, {20, 50});
            Pass();
            after = name();
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(before, "first");
        EXPECT_EQ(after, target);
    }
}

TEST_F(DataEntryTest, WithoutAWindowOnTheStackTheDialogFails)
{
    Session s;
    s.fForm = kEntryForm;
    Run(s, false);
    EXPECT_FALSE(s.fResult);
    EXPECT_EQ(s.fError, kErr_NoWindowOnStack);
}

TEST_F(DataEntryTest, TabAndShiftTabFollowTheEntryOrderAndSkipHiddenObjects)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
            "events": ["onGettingFocus"]},
      "b": {"type": "input", "left": 0, "top": 30, "width": 50, "height": 20, "visibility": "hidden",
            "method": "ObjectMethods/log.8Zm", "events": ["onGettingFocus"]},
      "c": {"type": "input", "left": 0, "top": 60, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
            "events": ["onGettingFocus"]}
    }}]})";
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Key(kTab, 0, VString("\t"), w);
        d.Key(kTab, 0, VString("\t"), w);   // wraps around
        d.Key(kTab, kModifier_Shift, VString("\t"), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "onGettingFocus:a;onGettingFocus:c;onGettingFocus:a;onGettingFocus:c;");
}

// The entry order derived from the form enters its cycle at the first
// object of the page itself, the objects shown on every page coming round
// after the page's last; an order that was set holds only the objects it
// names, each once.
TEST_F(DataEntryTest, TheEntryOrderStartsOnThePageAndASetOrderHoldsOnlyItsNames)
{
    struct Case {
        const char* fOnLoad;
        const char* fFocused;
    };
    const Case cases[] = {
        {"", "x;a;b;c;x;a;"},
        {"Declare text array(aOrder;4)\naOrder{1}:=\"c\"\naOrder{2}:=\"z\"\naOrder{3}:=\"a\"\naOrder{4}:=\"c\"\n"
         "Form set tab order(aOrder)\nDeclare text array(aUsed;0)\nForm get tab order(aUsed;*)\n"
         "Declare text array(aSet;0)\nForm get tab order(aSet)\n"
         "vUsed:=Value to text(Array length(aUsed))\nvSet:=Value to text(Array length(aSet))\n",
         "a;c;a;c;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fOnLoad);
        Write("Project/Sources/Forms/Entry/method.8Zm", std::string("If (Form event.code=1)\n") + c.fOnLoad + "End if");
        Session s;
        s.fForm = R"({"method": "method.8Zm", "events": ["onLoad"], "pages": [
          {"objects": {"x": {"type": "input", "left": 0, "top": 100, "width": 50, "height": 20}}},
          {"objects": {
            "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20},
            "b": {"type": "input", "left": 0, "top": 30, "width": 50, "height": 20},
            "c": {"type": "input", "left": 0, "top": 60, "width": 50, "height": 20}}}]})";
        s.fSetup = "vEvents:=\"\"\nvUsed:=\"\"\nvSet:=\"\"";
        s.fRead = {"vEvents", "vUsed", "vSet"};
        std::string focused;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            auto note = [&] {
                focused += entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "-";
                focused += ";";
            };
            // Shift-Tab first: the object before the cycle's entry.
            d.Key(kTab, kModifier_Shift, VString("\t"), w);
            Pass();
            note();
            for (int i = 0; i < 5; ++i) {
                d.Key(kTab, 0, VString("\t"), w);
                Pass();
                note();
                if (focused.size() >= std::strlen(c.fFocused))
                    break;
            }
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(focused, c.fFocused);
        if (*c.fOnLoad != 0) {
            EXPECT_EQ(s.fValues["vUsed"], "2");   // c and a, each once
            EXPECT_EQ(s.fValues["vSet"], "4");    // the names as given
        }
    }
}

// An object whose record is not reachable by Tab is skipped by Tab and
// shift-Tab both ways, yet a click still gives it the focus; an entry so
// marked is skipped too, while an object Tab reaches is not.
// A button takes no text: the input method is off while it has the focus
// and on again once an entry has it.
TEST_F(DataEntryTest, TheInputMethodIsOffWhileAButtonHasTheFocus)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20},
      "b": {"type": "button", "text": "B", "left": 0, "top": 30, "width": 50, "height": 20},
      "c": {"type": "input", "left": 0, "top": 60, "width": 50, "height": 20}
    }}]})";
    std::vector<std::string> states;
    s.fPlay = [&states](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        auto note = [&] {
            auto* object = dynamic_cast<VFormObject_runtime*>(entry->GetFocusedObject());
            states.push_back((object == nullptr ? std::string("<none>") : object->GetName().ToStdString()) + ":" +
                             (w.GetContentView()->GetIMEManager().IsIMEEnabled() ? "on" : "off"));
        };
        note();
        for (int i = 0; i < 2; ++i) {
            d.Key(kTab, 0, VString("\t"), w);
            Pass();
            note();
        }
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(states, (std::vector<std::string>{"a:on", "b:off", "c:on"}));
}

TEST_F(DataEntryTest, TabSkipsObjectsNotReachableByTabWhichAClickStillFocuses)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
            "events": ["onGettingFocus"]},
      "b": {"type": "checkbox", "text": "B", "left": 0, "top": 30, "width": 50, "height": 20, "dataSource": "vB",
            "method": "ObjectMethods/log.8Zm", "events": ["onGettingFocus"]},
      "c": {"type": "input", "left": 0, "top": 60, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
            "events": ["onGettingFocus"]},
      "d": {"type": "checkbox", "text": "D", "left": 0, "top": 90, "width": 50, "height": 20, "dataSource": "vD",
            "method": "ObjectMethods/log.8Zm", "events": ["onGettingFocus"]}
    }}]})";
    std::vector<std::string> focused;
    s.fPlay = [&focused](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        for (const char* name : {"b", "c"})
            if (VFormObject_runtime* object = entry->FindObjectByName(VString(name)); object != nullptr)
                object->GetActiveRecord()->clickFocus = 0;
        auto focusedName = [entry] {
            auto* object = dynamic_cast<VFormObject_runtime*>(entry->GetFocusedObject());
            return object == nullptr ? std::string("<none>") : object->GetName().ToStdString();
        };
        d.Key(kTab, 0, VString("\t"), w);   // a to d, over b and c
        Pass();
        focused.push_back(focusedName());
        d.Key(kTab, 0, VString("\t"), w);   // wraps to a
        Pass();
        focused.push_back(focusedName());
        d.Key(kTab, kModifier_Shift, VString("\t"), w);   // back to d
        Pass();
        focused.push_back(focusedName());
        d.Click(w, {20, 40});   // b
        Pass();
        focused.push_back(focusedName());
        d.Key(kTab, 0, VString("\t"), w);   // from b on to d
        Pass();
        focused.push_back(focusedName());
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(focused, (std::vector<std::string>{"d", "a", "d", "b", "d"}));
    EXPECT_EQ(s.fValues["vEvents"],
              "onGettingFocus:a;onGettingFocus:d;onGettingFocus:a;onGettingFocus:d;onGettingFocus:b;onGettingFocus:d;");
}

TEST_F(DataEntryTest, AcceptWithAnEmptyMandatoryEntryStaysOpenWithOneAlert)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "name": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "dataSource": "vName",
               "mandatory": true}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvName:=\"\"";
    s.fRead = {"vName"};
    bool openAfterAccept = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
        openAfterAccept = GetZFromWindow(w) != nullptr;
        d.Type(VString("Ann"), w);
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(openAfterAccept);
    EXPECT_EQ(AlertCount(fQuestions), 1u);
    EXPECT_TRUE(s.fResult);
    EXPECT_EQ(s.fValues["vName"], "Ann");
}

TEST_F(DataEntryTest, AFormTimerRunsOnTimerAtItsTicksOfTheClock)
{
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onLoad", "onTimer"], "pages": [null, {"objects": {}}]})";
    Write("Project/Sources/Forms/Entry/method.8Zm",
          "If (Form event.code=1)\n  Set entry timer(30)\nEnd if\n"
          "If (Form event.code=27)\n  vTicks:=vTicks+Value to text(Tick count)+\";\"\nEnd if");
    s.fRead = {"vTicks"};
    s.fSetup = "vTicks:=\"\"";
    uint32_t start = 0;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        start = d.GetTicks();
        for (int i = 0; i < 65; ++i) {
            // One tick, then at least one whole idle pass of the dialog at
            // it: the process is woken twice, as its wait follows the real
            // clock.
            d.GetClock().Advance(1);
            for (int pass = 0; pass < 2; ++pass) {
                const uint64_t passes = entry->GetIdlePasses();
                V8ZScheduler::Get()->WakeUpFiberEventQueue(fProcess);
                const int64_t deadline = VTaskMgr::GetMilliseconds() + 2000;
                while (entry->GetIdlePasses() < passes + 1 && VTaskMgr::GetMilliseconds() < deadline)
                    scanprocess(true, true);
            }
        }
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    // Due once more than the delay has passed: 31 ticks after the start,
    // then 31 after that.
    EXPECT_EQ(s.fValues["vTicks"], std::to_string(start + 31) + ";" + std::to_string(start + 62) + ";");
}

TEST_F(DataEntryTest, AFormTimerStaysQuietForAFormThatDoesNotAskForTheTimerEvent)
{
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onLoad"], "pages": [null, {"objects": {}}]})";
    Write("Project/Sources/Forms/Entry/method.8Zm", "If (Form event.code=1)\n  Set entry timer(-1)\nEnd if\n"
                                                    "If (Form event.code=27)\n  vTicks:=vTicks+\"x\"\nEnd if");
    s.fRead = {"vTicks"};
    s.fSetup = "vTicks:=\"\"";
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        for (int i = 0; i < 5; ++i) {
            d.GetClock().Advance(1);
            const uint64_t passes = entry->GetIdlePasses();
            V8ZScheduler::Get()->WakeUpFiberEventQueue(fProcess);
            const int64_t deadline = VTaskMgr::GetMilliseconds() + 2000;
            while (entry->GetIdlePasses() < passes + 1 && VTaskMgr::GetMilliseconds() < deadline)
                scanprocess(true, true);
        }
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vTicks"], "");
}

// A form method that stops on an error shows it while the form still
// waits for the user (before, nothing showed it: the method that opened
// the dialog had not failed, and the error went with the form); the
// method's lines after the error do not run.
TEST_F(DataEntryTest, AFormMethodsErrorShowsWhileTheFormWaits)
{
    std::vector<std::string> shown;
    SetErrorDialogPresenter([&shown](const VString& inText, bool) { shown.push_back(inText.ToStdString()); });
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onLoad"], "pages": [null, {"objects": {}}]})";
    Write("Project/Sources/Forms/Entry/method.8Zm",
          "If (Form event.code=1)\n  vEvents:=\"load\"\n  Array to hierarchy(aNames;vNoSuchList)\n"
          "  vEvents:=vEvents+\" after\"\nEnd if");
    std::vector<std::string> shownWhileOpen;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        shownWhileOpen = shown;
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    SetErrorDialogPresenter(nullptr);
    ASSERT_EQ(shownWhileOpen.size(), 1u);
    EXPECT_NE(shownWhileOpen[0].find("Entry"), std::string::npos) << shownWhileOpen[0];
    EXPECT_EQ(s.fValues["vEvents"], "load");
    EXPECT_EQ(shown.size(), 1u);
}

// A form lets its process wait 6 ticks between idle passes, combined with
// its timer by their greatest common divisor; a timer due at every pass
// lets it not wait at all, and a timer the form method does not handle
// changes nothing. A form that takes no input (another dialog above it)
// keeps 6 whatever its timer; the process waits the common divisor of its
// forms' periods.
TEST_F(DataEntryTest, TheProcessWaitsTheCommonDivisorOfItsFormsIdlePeriods)
{
    struct Case {
        int32_t fTimer;
        bool fHandlesTimer;
        int32_t fPeriod;
    };
    for (const Case& c : {Case{0, true, 6}, Case{10, true, 2}, Case{15, true, 3}, Case{9, true, 3}, Case{7, true, 1},
                          Case{-1, true, 0}, Case{-1, false, 6}, Case{12, false, 6}}) {
        SCOPED_TRACE(testing::Message() << c.fTimer << " " << c.fHandlesTimer);
        Session s;
        s.fForm = std::string(R"({"method": "method.8Zm", "events": ["onLoad")") +
                  (c.fHandlesTimer ? R"(, "onTimer")" : "") + R"(], "pages": [null, {"objects": {}}]})";
        Write("Project/Sources/Forms/Entry/method.8Zm",
              "If (Form event.code=1)\n  Set entry timer(" + std::to_string(c.fTimer) + ")\nEnd if");
        int32_t own = -2, combined = -2;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            own = entry->GetIdlingPeriod();
            combined = GetIdlingPeriodForForms({entry});
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(own, c.fPeriod);
        EXPECT_EQ(combined, c.fPeriod);
    }
    EXPECT_EQ(GetIdlingPeriodForForms({}), 6);

    // A dialog over a form with a timer of 10: the form below keeps 6, the
    // dialog's timer of 15 gives it 3, the process waits 3.
    ::mkdir((fRoot + "Project/Sources/Forms/Inner").c_str(), 0755);
    Write("Project/Sources/Forms/Inner/form.8ZForm",
          R"({"method": "method.8Zm", "events": ["onLoad", "onTimer"], "pages": [null, {"objects": {}}]})");
    Write("Project/Sources/Forms/Inner/method.8Zm", "If (Form event.code=1)\n  Set entry timer(15)\nEnd if");
    Write("Project/Sources/Forms/Entry/method.8Zm", "If (Form event.code=1)\n  Set entry timer(10)\nEnd if");
    // The button's method also asks for a focus move, which waits for the
    // end of its cycle: the process does not spin meanwhile.
    Write("Project/Sources/Forms/Entry/ObjectMethods/open.8Zm",
          "Current field(*;\"b\")\nvW:=Open window(300;300;450;400;8;\"Inner\")\nOpen dialog(\"Inner\")\n"
          "Close window(vW)");
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onLoad", "onTimer"], "pages": [null, {"objects": {
        "b": {"type": "button", "text": "B", "left": 10, "top": 10, "width": 80, "height": 24, "focusable": false,
              "method": "ObjectMethods/open.8Zm", "events": ["onClick"]}}}]})";
    s.fCode = "Open dialog(\"Entry\")";
    int32_t outerAlone = -2, outerBelow = -2, inner = -2, both = -2;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* outer = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(outer, nullptr);
        outerAlone = outer->GetIdlingPeriod();
        d.Click(w, {20, 20});
        VWindow innerWindow;
        for (int i = 0; i < 100 && innerWindow.IsNull(); ++i) {
            Pass(20);
            const VWindow key = VWindowServer::Get().GetKeyWindow();
            auto* entry = key.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(key));
            if (entry != nullptr && entry != outer && entry->GetIdlePasses() > 0)
                innerWindow = key;
        }
        ASSERT_FALSE(innerWindow.IsNull());
        Pass();
        (void)outer->AcceptUserInteraction(false, true);
        auto* innerEntry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(innerWindow));
        outerBelow = outer->GetIdlingPeriod();
        inner = innerEntry->GetIdlingPeriod();
        both = GetIdlingPeriodForForms({outer, innerEntry});
        d.Key(kEscape, 0, VString(), innerWindow);
        Pass(300);
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(outerAlone, 2);
    EXPECT_EQ(outerBelow, 6);
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(both, 3);
}

// A form's screenshot drawn off screen and the same form in its window are
// drawn by one path: labels, filled entries, a check box, radio buttons in
// a group box, a drop-down, a list box and buttons give the same pixels,
// but for the few that a window's own look (the default button) changes.
TEST_F(DataEntryTest, AFormScreenshotAndItsWindowDrawTheSamePixels)
{
    (void)VI_Manager::Init();   // the controls draw as in the application
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ovak-one-drawing-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Session s;
    s.fForm = R"({"width": 300, "height": 260, "pages": [null, {"objects": {
      "l1": {"type": "text", "text": "Name", "left": 10, "top": 10, "width": 60, "height": 18},
      "e1": {"type": "input", "dataSource": "vName", "left": 80, "top": 10, "width": 120, "height": 20},
      "e2": {"type": "input", "dataSource": "vCity", "left": 80, "top": 36, "width": 120, "height": 20},
      "e3": {"type": "input", "dataSource": "vNote", "left": 80, "top": 62, "width": 120, "height": 20},
      "c": {"type": "checkbox", "text": "Member", "dataSource": "vMember",
            "left": 10, "top": 90, "width": 100, "height": 20},
      "g": {"type": "groupBox", "text": "Size", "left": 120, "top": 90, "width": 170, "height": 60},
      "r1": {"type": "radio", "text": "Small", "radioGroup": "sz", "dataSource": "vSmall",
             "left": 130, "top": 108, "width": 70, "height": 20},
      "r2": {"type": "radio", "text": "Large", "radioGroup": "sz", "dataSource": "vLarge",
             "left": 205, "top": 108, "width": 70, "height": 20},
      "d": {"type": "dropdown", "dataSource": "aColours",
            "left": 10, "top": 160, "width": 120, "height": 22},
      "lb": {"type": "listbox", "dataSource": "vRows", "left": 140, "top": 160, "width": 150,
             "height": 60, "columns": [{"name": "col", "dataSource": "aColours"}]},
      "ok": {"type": "button", "text": "OK", "action": "accept",
             "left": 10, "top": 228, "width": 60, "height": 24},
      "cancel": {"type": "button", "text": "Cancel", "action": "cancel",
                 "left": 80, "top": 228, "width": 60, "height": 24}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvName:=\"Ana\"\nvCity:=\"Oslo\"\nvNote:=\"Hello\"\n"
               "Declare text array(aColours;3)\naColours{1}:=\"Red\"\naColours{2}:=\"Green\"\n"
               "aColours{3}:=\"Blue\"\naColours:=2";
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VWindowServer::Get().Update(w);
        EXPECT_TRUE(VWindowServer::Get().TakeScreenshot(w, dir / "window.png"));
        // The same form loaded off screen in the process, as a screenshot of
        // a form by name loads it.
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VFormContext_runtime offscreen(entry->GetDatabase(), nullptr, entry->GetLanguageContext());
        ASSERT_TRUE(offscreen.LoadForm(entry->GetForm()));
        std::unique_ptr<VPicture> picture(offscreen.TakeScreenshot());
        ASSERT_TRUE(picture);
        std::ofstream(dir / "offscreen.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(picture->GetDataPtr()), std::streamsize(picture->GetDataSize()));
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    cairo_surface_t* window = cairo_image_surface_create_from_png((dir / "window.png").c_str());
    cairo_surface_t* shot = cairo_image_surface_create_from_png((dir / "offscreen.png").c_str());
    ASSERT_EQ(cairo_surface_status(window), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
    const int width = std::min(cairo_image_surface_get_width(window), cairo_image_surface_get_width(shot));
    const int height = std::min(cairo_image_surface_get_height(window), cairo_image_surface_get_height(shot));
    EXPECT_GE(width, 290);
    EXPECT_GE(height, 250);
    // The first entry has the focus in the window, its text selected: it
    // is left out.
    size_t differing = 0;
    auto pixel = [](cairo_surface_t* inImage, int inX, int inY) {
        const unsigned char* row =
            cairo_image_surface_get_data(inImage) + inY * cairo_image_surface_get_stride(inImage);
        return *reinterpret_cast<const uint32_t*>(row + inX * 4);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t a = pixel(window, x, y), b = pixel(shot, x, y);
            int distance = 0;
            for (int channel = 0; channel < 24; channel += 8)
                distance = std::max(distance, std::abs(int((a >> channel) & 0xFF) - int((b >> channel) & 0xFF)));
            const bool focused = x >= 80 && x < 200 && y >= 10 && y < 30;
            differing += distance > 16 && !focused;
        }
    cairo_surface_destroy(window);
    cairo_surface_destroy(shot);
    EXPECT_EQ(differing, 0u);
    fs::remove_all(dir);
}

// Open dialog takes a form definition given as an object: its objects run
// the project methods they name for the events they list, and the caller's
// object is left as it was.
TEST_F(DataEntryTest, ADialogOfAFormGivenAsAnObjectRunsItsObjectsMethods)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {}}]})";
    s.fMethods = {{"BMethod",
                   "vClicked:=\"yes\"\nDeclare longint array(aE;0)\nObject get events(*;\"b\";aE)\n"
                   "vEvents:=\"\"\nFor ($i;1;Array length(aE))\n  vEvents:=vEvents+Value to text(aE{$i})+\";\"\n"
                   "End for"}};
    s.fSetup = "vEvents:=\"\"\nvClicked:=\"no\"\nvBefore:=\"\"";
    s.fCode = "vF:=Json parse(\"{\\\"pages\\\": [null, {\\\"objects\\\": {\\\"b\\\": {\\\"type\\\": \\\"button\\\", "
              "\\\"text\\\": \\\"B\\\", \\\"left\\\": 10, \\\"top\\\": 10, \\\"width\\\": 80, \\\"height\\\": 24, "
              "\\\"method\\\": \\\"BMethod\\\", \\\"events\\\": [\\\"onClick\\\", \\\"onMouseEnter\\\"]}}}]}\")\n"
              "vBefore:=Json stringify(vF)\nOpen dialog(vF)\nvAfter:=Json stringify(vF)\n"
              "vSame:=\"changed\"\nIf (vBefore=vAfter)\n  vSame:=\"same\"\nEnd if";
    s.fRead = {"vEvents", "vClicked", "vSame"};
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Click(w, {20, 20});
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vClicked"], "yes");
    EXPECT_EQ(s.fValues["vEvents"], "4;35;");
    EXPECT_EQ(s.fValues["vSame"], "same");
}

TEST_F(DataEntryTest, AnOutsideCallRunsOnOutsideCallAtTheNextIdlePass)
{
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onOutsideCall"], "pages": [null, {"objects": {}}]})";
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        Pass();
        CallAllFormsInProcess(getprocessid(w));
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "onOutsideCall:;");
}

// One outside call lets the focused entry store its typed text first (its
// onDataChange comes before onOutsideCall); calls that piled up run one
// onOutsideCall and the text stays typed.
TEST_F(DataEntryTest, ASingleOutsideCallStoresTheFocusedEntryFirstAndPiledUpCallsRunOnce)
{
    for (int calls : {1, 2}) {
        SCOPED_TRACE(calls);
        Session s;
        s.fForm = R"({"method": "method.8Zm", "events": ["onOutsideCall"], "pages": [null, {"objects": {
          "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "dataSource": "vText",
                "method": "ObjectMethods/log.8Zm", "events": ["onDataChange"]}}}]})";
        s.fSetup = "vEvents:=\"\"\nvText:=\"\"";
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            d.Type(VString("ab"), w);
            Pass();
            for (int i = 0; i < calls; ++i)
                CallAllFormsInProcess(getprocessid(w));
            Pass();
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(s.fValues["vEvents"], calls == 1 ? "onDataChange:a;onOutsideCall:;" : "onOutsideCall:;");
    }
}

// The mouse moving over no object runs the form method's onMouseMove; over
// an object or outside the window it does not.
TEST_F(DataEntryTest, TheMouseMovingOverNoObjectRunsTheFormsOnMouseMove)
{
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onMouseMove"], "width": 100, "height": 80, "pages": [null,
      {"objects": {"a": {"type": "button", "text": "A", "focusable": false, "left": 0, "top": 0, "width": 12, "height": 12},
                   "b": {"type": "button", "text": "B", "focusable": false, "left": 60, "top": 60, "width": 12, "height": 12}}}]})";
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        for (const VPoint& p :
             {VPoint{300, 300}, VPoint{5, 5}, VPoint{30, 30}, VPoint{32, 33}, VPoint{5, 5}, VPoint{300, 300}}) {
            d.MouseMove(w, p);
            Pass();
        }
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "onMouseMove:;onMouseMove:;");
}

TEST_F(DataEntryTest, GrowingTheWindowMovesAndGrowsObjectsByTheirSizingModesAndRunsOnResizeOnce)
{
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onResize"], "width": 200, "height": 100,
      "pages": [null, {"objects": {
        "fixed": {"type": "button", "left": 10, "top": 10, "width": 50, "height": 20, "focusable": false},
        "grow": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "sizingX": "grow"},
        "move": {"type": "button", "left": 120, "top": 70, "width": 60, "height": 20, "sizingX": "move",
                 "sizingY": "move", "focusable": false}
      }}]})";
    std::map<std::string, VRect> rects;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        VWindowServer::Get().ResizeTo(w, 260, 130);
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        // The process notices the new size at its next pass.
        for (int i = 0; i < 50; ++i) {
            Pass(20);
            VRect r;
            entry->FindObjectByName(VString("grow"))->GetViewRect(r, -1);
            if (r.width != 100)
                break;
        }
        Pass();
        for (const char* name : {"fixed", "grow", "move"}) {
            VRect r;
            entry->FindObjectByName(VString(name))->GetViewRect(r, -1);
            rects[name] = r;
        }
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "onResize:;");
    EXPECT_EQ(rects["fixed"].x, 10);
    EXPECT_EQ(rects["fixed"].width, 50);
    EXPECT_EQ(rects["grow"].x, 10);
    EXPECT_EQ(rects["grow"].width, 160);
    EXPECT_EQ(rects["move"].x, 180);
    EXPECT_EQ(rects["move"].y, 100);
    EXPECT_EQ(rects["move"].width, 60);
}

// A size asked for by a method lays the objects out at once, but the form
// hears onResize only once the method's cycle has ended, and once; a size
// asked for outside a cycle (the user's) runs it at once.
TEST_F(DataEntryTest, AResizeAskedForDuringACycleRunsOnResizeOnceAfterIt)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/grow.8Zm",
          "vEvents:=vEvents+\"click;\"\nResize form(60;0)\nResize form(10;0)\nvEvents:=vEvents+\"after;\"");
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onResize"], "width": 200, "height": 100,
      "windowMaxWidth": 1000, "pages": [null, {"objects": {
        "b": {"type": "button", "left": 10, "top": 10, "width": 50, "height": 20, "focusable": false,
              "method": "ObjectMethods/grow.8Zm", "events": ["onClick"]},
        "grow": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "sizingX": "grow"}
      }}]})";
    double widthAfterClick = 0;
    bool deferredAfterClick = true;
    std::string eventsAfterClick;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        const double width = w.GetLocalContentRect().width;
        d.Click(w, {30, 20});
        Pass();
        widthAfterClick = entry->FindObjectByName(VString("grow"))->GetDesignRect().width;
        deferredAfterClick = entry->IsResizeDeferred();
        EXPECT_EQ(w.GetLocalContentRect().width, width + 70);
        // The user's resize afterwards: onResize at the next pass.
        VWindowServer::Get().ResizeTo(w, w.GetLocalContentRect().width + 20, w.GetLocalContentRect().height);
        for (int i = 0; i < 50 && entry->FindObjectByName(VString("grow"))->GetDesignRect().width == 170; ++i)
            Pass(20);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(widthAfterClick, 170);
    EXPECT_FALSE(deferredAfterClick);
    EXPECT_EQ(s.fValues["vEvents"], "click;after;onResize:;onResize:;");
}

// The user resizes the window while a click's method still runs (it waits
// in a loop): the objects follow the new size at once, and onResize runs
// after the method.
TEST_F(DataEntryTest, AWindowResizedWhileAMethodRunsRunsOnResizeAfterTheMethod)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/wait.8Zm",
          "vEvents:=vEvents+\"click;\"\n$i:=0\nWhile ($i<60)\n"
          "Delay process(Current process number;1)\n$i:=$i+1\nEnd while\nvEvents:=vEvents+\"after;\"");
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onResize"], "width": 200, "height": 100,
      "windowMaxWidth": 1000, "pages": [null, {"objects": {
        "b": {"type": "button", "left": 10, "top": 10, "width": 50, "height": 20, "focusable": false,
              "method": "ObjectMethods/wait.8Zm", "events": ["onClick"]},
        "grow": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "sizingX": "grow"}
      }}]})";
    double widthWhileRunning = 0;
    bool deferredWhileRunning = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        d.Click(w, {30, 20});
        for (int i = 0; i < 100 && entry->GetCycleDepth() == 0; ++i)
            Pass(10);
        ASSERT_GT(entry->GetCycleDepth(), 0);
        VWindowServer::Get().UserResizeTo(w, w.GetLocalContentRect().width + 60, w.GetLocalContentRect().height);
        VWindowServer::Get().EndUserDrag();
        for (int i = 0; i < 50 && entry->FindObjectByName(VString("grow"))->GetDesignRect().width == 100; ++i)
            Pass(10);
        widthWhileRunning = entry->FindObjectByName(VString("grow"))->GetDesignRect().width;
        deferredWhileRunning = entry->IsResizeDeferred() && entry->GetCycleDepth() > 0;
        for (int i = 0; i < 300 && entry->GetCycleDepth() > 0; ++i)
            Pass(10);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(widthWhileRunning, 160);
    EXPECT_TRUE(deferredWhileRunning);
    EXPECT_EQ(s.fValues["vEvents"], "click;after;onResize:;");
}

// The objects are told that the form was resized: a web area passes it to
// its viewer, a page subform to its inner objects (a web area there passes
// it on too). A pass with the window's size unchanged tells nobody.
TEST_F(DataEntryTest, AResizedFormTellsItsObjectsAndThroughThemTheViewersAndTheSubformsObjects)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Sub").c_str(), 0755);
    Write("Project/Sources/Forms/Sub/form.8ZForm", R"({"pages": [null, {"objects": {
        "innerWeb": {"type": "webArea", "left": 0, "top": 0, "width": 80, "height": 40}}}]})");
    Session s;
    s.fForm = R"({"width": 300, "height": 200, "pages": [null, {"objects": {
        "web": {"type": "webArea", "left": 10, "top": 10, "width": 100, "height": 50},
        "sub": {"type": "subform", "detailForm": "Sub", "left": 10, "top": 80, "width": 100, "height": 60}
      }}]})";
    std::vector<int32_t> outer, inner;   // before, after the resize, after more passes
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        auto* web = dynamic_cast<VHeadlessWebView*>(entry->FindObjectByName(VString("web"))->GetWebAreaView());
        auto* sub = dynamic_cast<VFormObject_Subform_page*>(entry->FindObjectByName(VString("sub")));
        ASSERT_NE(web, nullptr);
        ASSERT_NE(sub, nullptr);
        ASSERT_NE(sub->GetSubForm(), nullptr);
        VFormObject_runtime* innerArea = sub->GetSubForm()->FindObjectByName(VString("innerWeb"));
        ASSERT_NE(innerArea, nullptr);
        auto* innerWeb = dynamic_cast<VHeadlessWebView*>(innerArea->GetWebAreaView());
        ASSERT_NE(innerWeb, nullptr);
        auto look = [&] {
            outer.push_back(web->GetFormResizes());
            inner.push_back(innerWeb->GetFormResizes());
        };
        look();
        VWindowServer::Get().ResizeTo(w, w.GetLocalContentRect().width + 40, w.GetLocalContentRect().height + 30);
        for (int i = 0; i < 50 && web->GetFormResizes() == 0; ++i)
            Pass(20);
        look();
        Pass();
        look();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(outer, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(inner, (std::vector<int32_t>{0, 1, 1}));
}

// Growing the window moves the objects of every page, not only those of the
// page shown; a splitter that spans an object's height between it and the
// form's right side keeps it in place, while an object with nothing between
// it and the side follows it.
TEST_F(DataEntryTest, GrowingTheWindowMovesEveryPagesObjectsAndSplittersShieldWhatLiesBehindThem)
{
    Session s;
    s.fForm = R"({"width": 300, "height": 200, "pages": [null, {"objects": {
        "shielded": {"type": "rectangle", "left": 10, "top": 20, "width": 50, "height": 60, "sizingX": "move"},
        "split": {"type": "splitter", "left": 100, "top": 10, "width": 6, "height": 100},
        "grown": {"type": "rectangle", "left": 130, "top": 20, "width": 150, "height": 60, "sizingX": "grow"},
        "low": {"type": "rectangle", "left": 130, "top": 150, "width": 40, "height": 20, "sizingY": "move"}
      }}, {"objects": {
        "far": {"type": "rectangle", "left": 200, "top": 20, "width": 60, "height": 20, "sizingX": "move"},
        "wide": {"type": "rectangle", "left": 10, "top": 60, "width": 200, "height": 20, "sizingX": "grow"}
      }}]})";
    std::map<std::string, VRect> rects;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VWindowServer::Get().ResizeTo(w, 340, 230);
        for (int i = 0; i < 50 && entry->FindObjectByName(VString("grown"))->GetDesignRect().width == 150; ++i)
            Pass(20);
        Pass();
        for (const char* name : {"shielded", "split", "grown", "low", "far", "wide"})
            rects[name] = entry->FindObjectByName(VString(name))->GetDesignRect();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(rects["shielded"], (VRect{10, 20, 50, 60}));
    EXPECT_EQ(rects["split"], (VRect{100, 10, 6, 100}));
    EXPECT_EQ(rects["grown"], (VRect{130, 20, 190, 60}));
    EXPECT_EQ(rects["low"], (VRect{130, 180, 40, 20}));
    EXPECT_EQ(rects["far"], (VRect{240, 20, 60, 20}));
    EXPECT_EQ(rects["wide"], (VRect{10, 60, 240, 20}));
}

TEST_F(DataEntryTest, AnEntryOfKind8RefusesOutOfRangeTextWithOneAlertAndKeepsItsValue)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "n": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "dataSource": "vN"},
      "m": {"type": "input", "left": 0, "top": 30, "width": 50, "height": 20, "dataSource": "vM"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvN:=3";
    s.fAfter = "vNText:=Value to text(vN)";
    s.fRead = {"vNText"};
    std::string afterRefusal, storedAfterRefusal;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        // The entry shows a 16-bit integer (as a field of kind 8 would).
        ObjRecord<lienobj>(entry->FindObjectByName(VString("n"))->GetRecord())->valueKind = 8;
        d.Type(VString("40000"), w);
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        afterRefusal = entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "";
        storedAfterRefusal = entry->GetObjectValueText(entry->FindObjectByName(VString("n"))).ToStdString();
        for (int i = 0; i < 5; ++i)
            d.Key(kBackspace, 0, VString(), w);
        d.Type(VString("7"), w);
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(afterRefusal, "n");   // the focus stays on the refused entry
    EXPECT_EQ(storedAfterRefusal, "3");
    EXPECT_EQ(AlertCount(fQuestions), 1u);
    EXPECT_TRUE(s.fResult);
    EXPECT_EQ(s.fValues["vNText"], "7");
}

// A number typed outside the entry's minimum or maximum is refused with its
// alert, the focus staying; one within them is stored.
TEST_F(DataEntryTest, ANumberOutsideTheEntrysMinimumOrMaximumIsRefused)
{
    struct Case {
        const char* typed;
        bool refused;
        const char* limit;   // the limit the alert names
    } cases[] = {{"0", true, "at least 1"}, {"11", true, "at most 10"}, {"-3", true, "at least 1"},
                 {"1", false, ""},          {"10", false, ""},          {"7.5", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Session s;
        s.fForm = R"({"pages": [null, {"objects": {
          "n": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "dataSource": "vN",
                "dataSourceTypeHint": "number", "min": 1, "max": 10},
          "m": {"type": "input", "left": 0, "top": 30, "width": 50, "height": 20, "dataSource": "vM"}
        }}]})";
        s.fSetup = "vEvents:=\"\"\nvN:=3\nvM:=\"\"";
        s.fAfter = "vNText:=Value to text(vN)";
        s.fRead = {"vNText"};
        std::string focus;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            d.Type(VString(c.typed), w);
            d.Key(kTab, 0, VString("\t"), w);
            Pass();
            focus = entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "";
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(focus, c.refused ? "n" : "m");
        EXPECT_EQ(AlertCount(fQuestions), c.refused ? 1u : 0u);
        for (const VScriptedQuestion& q : fQuestions)
            if (q.fKind == EQuestionKind::kAlert)
                EXPECT_NE((q.fMessage.ToStdString() + " " + q.fDetail.ToStdString()).find(c.limit), std::string::npos)
                    << q.fMessage.ToStdString();
        if (!c.refused)
            EXPECT_EQ(s.fValues["vNText"], c.typed);
        else
            EXPECT_EQ(s.fValues["vNText"], "3");
    }
}

// The Open dialog command's own road: the form named in the project of the
// host database, in the top window of the process's window stack; OK
// tells accept from cancel.
TEST_F(DataEntryTest, OpenDialogCommandRunsTheProjectFormAndSetsOK)
{
    const struct {
        uint16_t fKey;
        const char* fText;
        const char* fOK;
    } kCases[] = {{kReturn, "\r", "1"}, {kEscape, "", "0"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fOK);
        Session s;
        s.fForm = kEntryForm;
        s.fCode = "vOK:=-1\nOpen dialog(\"Entry\")\nvOK:=Value to text(OK)";
        s.fRead = {"vEvents", "vOK"};
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            d.Key(c.fKey, 0, VString(c.fText), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(s.fValues["vOK"], c.fOK);
        EXPECT_EQ(s.fValues["vEvents"].rfind("onLoad:first;onLoad:;", 0), 0u) << s.fValues["vEvents"];
    }
}

// Windows that the form's methods open and leave open close after the
// cycle that opened them (onLoad, a click); the dialog's own window stays
// the top of its process's window stack.
TEST_F(DataEntryTest, WindowsAMethodLeavesOpenCloseAfterItsCycle)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/opener.8Zm",
          "vW:=Open window(300;300;450;400;8;\"Left\")\nvEvents:=vEvents+\"opened;\"");
    Session s;
    s.fForm = R"({"method": "ObjectMethods/opener.8Zm", "events": ["onLoad"], "pages": [null, {"objects": {
        "b": {"type": "button", "text": "B", "left": 10, "top": 10, "width": 80, "height": 24, "focusable": false,
              "method": "ObjectMethods/opener.8Zm", "events": ["onClick"]}
      }}]})";
    std::vector<size_t> counts;
    std::vector<bool> dialogOnTop;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        const int32_t process = getprocessid(w);
        auto look = [&] {
            VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(process));
            counts.push_back(stack ? stack->GetEntries().size() : 0);
            dialogOnTop.push_back(stack && stack->GetTopWindow() == w);
        };
        Pass();
        look();
        d.Click(w, {20, 20});
        Pass();
        look();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "opened;opened;");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(dialogOnTop, (std::vector<bool>{true, true}));
}

// A button's method opens a dialog in a window of its own: while it runs,
// presses, releases and keys in the form below are dropped (its method
// does not run again, its entry takes no text); once the nested dialog is
// accepted the form below takes them again.
TEST_F(DataEntryTest, AFormWhoseMethodRunsANestedDialogTakesNoInputUntilItEnds)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Inner").c_str(), 0755);
    Write("Project/Sources/Forms/Inner/form.8ZForm", R"({"pages": [null, {"objects": {
        "innerEntry": {"type": "input", "left": 0, "top": 0, "width": 60, "height": 20, "dataSource": "vInner"}}}]})");
    Write("Project/Sources/Forms/Entry/ObjectMethods/nested.8Zm",
          "vEvents:=vEvents+\"nested;\"\nvW:=Open window(300;300;450;400;8;\"Inner\")\n"
          "Open dialog(\"Inner\")\nClose window(vW)\nvEvents:=vEvents+\"back;\"");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
        "outerEntry": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vOuter"},
        "b": {"type": "button", "text": "B", "left": 10, "top": 80, "width": 80, "height": 24, "focusable": false,
              "method": "ObjectMethods/nested.8Zm", "events": ["onClick"]}
      }}]})";
    s.fCode = "vOuter:=\"\"\nvInner:=\"\"\nOpen dialog(\"Entry\")";
    s.fRead = {"vEvents", "vOuter", "vInner"};
    saisierec_runtime* outer = nullptr;
    bool refusedWhileNested = false, acceptedAfter = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        outer = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(outer, nullptr);
        d.Click(w, {20, 90});
        // The nested dialog shows in the key window.
        VWindow inner;
        for (int i = 0; i < 100 && inner.IsNull(); ++i) {
            Pass(20);
            const VWindow key = VWindowServer::Get().GetKeyWindow();
            auto* entry = key.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(key));
            if (entry != nullptr && entry != outer && entry->GetIdlePasses() > 0)
                inner = key;
        }
        ASSERT_FALSE(inner.IsNull());
        d.Click(w, {20, 90});         // the button again: dropped
        d.Type(VString("lost"), w);   // text for the form below: dropped
        Pass();
        refusedWhileNested = !outer->IsAcceptingInteraction();
        d.Type(VString("in"), inner);
        d.Key(kReturn, 0, VString("\r"), inner);
        Pass(300);
        acceptedAfter = outer->AcceptUserInteraction(false, true);
        d.Type(VString("out"), w);
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(refusedWhileNested);
    EXPECT_TRUE(acceptedAfter);
    EXPECT_EQ(s.fValues["vEvents"], "nested;back;");
    EXPECT_EQ(s.fValues["vInner"], "in");
    EXPECT_EQ(s.fValues["vOuter"], "out");
}

// "Open dialog(form;*)" returns at once: the code after it runs while the
// dialog is open, and the process's end waits for the dialog, which closes
// with its window at the idle pass after its accept.
TEST_F(DataEntryTest, AModelessDialogRunsBesideTheCodeAndClosesAtTheIdlePassAfterItsAccept)
{
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onLoad", "onValidate", "onUnload"],
      "pages": [null, {"objects": {
        "ok": {"type": "button", "text": "OK", "left": 10, "top": 10, "width": 80, "height": 24, "focusable": false,
               "action": "accept"}}}]})";
    s.fCode = "Open dialog(\"Entry\";*)\nvEvents:=vEvents+\"code:\"+Value to text(OK)+\";\"";
    s.fModeless = true;
    bool aliveAfterTheMethod = false, closedAfterAccept = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        // The method has returned; the dialog keeps its process alive.
        VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTask(fProcess));
        aliveAfterTheMethod = fDone && task && task->IsAlive() && GetZFromWindow(w) != nullptr;
        d.Click(w, {20, 20});
        Pass();
        closedAfterAccept = w.IsClosed();
    };
    Run(s);
    EXPECT_TRUE(aliveAfterTheMethod);
    EXPECT_TRUE(closedAfterAccept);
    EXPECT_EQ(s.fValues["vEvents"], "onLoad:;code:1;onValidate:;onUnload:;");
}

// At the end of its process a modeless dialog without close box is waited
// for; one whose window has a close box is closed by force (cancelled,
// its onUnload still runs).
TEST_F(DataEntryTest, AtProcessEndOnlyModelessDialogsWithoutCloseBoxAreWaitedFor)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        Session s;
        s.fForm = R"({"method": "method.8Zm", "events": ["onLoad", "onUnload"], "pages": [null, {"objects": {
          "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20}}}]})";
        s.fModeless = true;
        s.fCloseBox = closeBox;
        bool waited = false;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            waited = HasActive8ZTasks();
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_TRUE(s.fResult);
        EXPECT_EQ(waited, !closeBox);
        EXPECT_TRUE(fWindow.IsClosed());
        EXPECT_EQ(s.fValues["vEvents"], "onLoad:;onUnload:;");
    }
}

// A modeless dialog may not take the process's base window (error -9909);
// a modal one may.
TEST_F(DataEntryTest, AModelessDialogIsRefusedInTheBaseWindowWhereAModalOneRuns)
{
    for (bool modeless : {true, false}) {
        SCOPED_TRACE(modeless);
        Session s;
        s.fForm = R"({"method": "method.8Zm", "events": ["onLoad"], "pages": [null, {"objects": {}}]})";
        s.fBaseWindow = true;
        s.fModeless = modeless;
        s.fPlay = [](VGuiDriver& d, VWindow w) {
            d.Key(kReturn, 0, VString("\r"), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(s.fError, modeless ? kErr_NoWindowOnStack : 0);
        EXPECT_EQ(s.fResult, !modeless);
        EXPECT_EQ(s.fValues["vEvents"], modeless ? "" : "onLoad:;");
    }
}

// A quit asked for while a data entry waits cancels it at its next event,
// and its methods run no more (no onUnload); a data entry opened while
// the quit was already asked for goes on and can be accepted.
TEST_F(DataEntryTest, AQuitCancelsTheDataEntriesMadeBeforeIt)
{
    for (bool quitBeforeOpening : {false, true}) {
        SCOPED_TRACE(quitBeforeOpening);
        Session s;
        s.fForm = R"({"method": "method.8Zm", "events": ["onLoad", "onValidate", "onUnload"],
          "pages": [null, {"objects": {"a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20}}}]})";
        if (quitBeforeOpening)
            quitglobal = true;
        s.fPlay = [](VGuiDriver& d, VWindow w) {
            quitglobal = true;
            d.Type(VString("x"), w);
            Pass();
            d.Key(kReturn, 0, VString("\r"), w);
            Pass();
        };
        Run(s);
        quitglobal = false;
        EXPECT_EQ(s.fResult, quitBeforeOpening);
        EXPECT_EQ(s.fValues["vEvents"], quitBeforeOpening ? "onLoad:;onValidate:;onUnload:;" : "onLoad:;");
    }
}

// A page subform takes the place of its objects in the entry order: Tab
// goes from the form's entry into the subform and out again, shift-Tab
// comes back through it; its objects run their own methods.
TEST_F(DataEntryTest, TabAndShiftTabFollowTheEntryOrderThroughASubformAndBack)
{
    for (const char* d : {"Project/Sources/Forms/Sub", "Project/Sources/Forms/Sub/ObjectMethods"})
        ::mkdir((fRoot + d).c_str(), 0755);
    Write("Project/Sources/Forms/Sub/ObjectMethods/log.8Zm", kLogMethod);
    Write("Project/Sources/Forms/Sub/form.8ZForm", R"({"pages": [null, {"objects": {
      "s1": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
             "events": ["onGettingFocus"]},
      "s2": {"type": "input", "left": 0, "top": 30, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
             "events": ["onGettingFocus"]}}}]})");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
            "events": ["onGettingFocus"]},
      "sub": {"type": "subform", "detailForm": "Sub", "left": 0, "top": 30, "width": 100, "height": 60},
      "b": {"type": "input", "left": 0, "top": 100, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
            "events": ["onGettingFocus"]}
    }}]})";
    std::string clicked;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        for (int i = 0; i < 4; ++i)
            d.Key(kTab, 0, VString("\t"), w);             // s1, s2, b, a (wraps around)
        d.Key(kTab, kModifier_Shift, VString("\t"), w);   // b
        d.Key(kTab, kModifier_Shift, VString("\t"), w);   // s2
        Pass();
        // A click in the subform's rectangle reaches its own object.
        d.Click(w, {10, 40});
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        clicked = entry != nullptr && entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "";
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "onGettingFocus:a;onGettingFocus:s1;onGettingFocus:s2;onGettingFocus:b;"
                                    "onGettingFocus:a;onGettingFocus:b;onGettingFocus:s2;onGettingFocus:s1;");
    EXPECT_EQ(clicked, "s1");
}

// Hiding a page subform takes the focus from its inner form and its
// objects out of the entry order (their page closes); showing it again puts
// them back.
TEST_F(DataEntryTest, AHiddenSubformGivesUpTheFocusAndLeavesTheEntryOrderUntilShown)
{
    for (const char* d : {"Project/Sources/Forms/Sub", "Project/Sources/Forms/Sub/ObjectMethods"})
        ::mkdir((fRoot + d).c_str(), 0755);
    Write("Project/Sources/Forms/Sub/ObjectMethods/log.8Zm", kLogMethod);
    Write("Project/Sources/Forms/Sub/form.8ZForm", R"({"pages": [null, {"objects": {
      "s1": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
             "events": ["onGettingFocus"]}}}]})");
    Write("Project/Sources/Forms/Entry/ObjectMethods/hide.8Zm", "Set object visible(*;\"sub\";False)");
    Write("Project/Sources/Forms/Entry/ObjectMethods/show.8Zm", "Set object visible(*;\"sub\";True)");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
            "events": ["onGettingFocus"]},
      "sub": {"type": "subform", "detailForm": "Sub", "left": 0, "top": 30, "width": 100, "height": 30},
      "b": {"type": "input", "left": 0, "top": 70, "width": 50, "height": 20, "method": "ObjectMethods/log.8Zm",
            "events": ["onGettingFocus"]},
      "hide": {"type": "button", "text": "H", "left": 120, "top": 0, "width": 40, "height": 20, "focusable": false,
               "method": "ObjectMethods/hide.8Zm", "events": ["onClick"]},
      "show": {"type": "button", "text": "S", "left": 120, "top": 30, "width": 40, "height": 20, "focusable": false,
               "method": "ObjectMethods/show.8Zm", "events": ["onClick"]}
    }}]})";
    std::vector<std::string> focus;
    std::vector<bool> innerOpened;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        auto* sub = entry->GetSubformContext(entry->FindObjectByName(VString("sub")));
        ASSERT_NE(sub, nullptr);
        VFormObject_runtime* s1 = sub->FindObjectByName(VString("s1"));
        auto look = [&] {
            focus.push_back(entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "");
            innerOpened.push_back(s1->IsPageOpened());
        };
        d.Key(kTab, 0, VString("\t"), w);   // s1
        Pass();
        d.Click(w, {140, 10});   // hidden
        Pass();
        look();
        d.Key(kTab, 0, VString("\t"), w);   // a
        d.Key(kTab, 0, VString("\t"), w);   // b, past the hidden subform
        Pass();
        d.Click(w, {140, 40});   // shown
        Pass();
        look();
        d.Key(kTab, 0, VString("\t"), w);   // a
        d.Key(kTab, 0, VString("\t"), w);   // s1
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "onGettingFocus:a;onGettingFocus:s1;onGettingFocus:a;onGettingFocus:b;"
                                    "onGettingFocus:a;onGettingFocus:s1;");
    EXPECT_EQ(focus, (std::vector<std::string>{"", "b"}));
    EXPECT_EQ(innerOpened, (std::vector<bool>{false, true}));
}

// The inner objects of a page subform close their page with the
// container's page and open it again when it shows.
TEST_F(DataEntryTest, APageSubformsInnerObjectsCloseAndOpenTheirPageWithTheContainersPage)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Sub").c_str(), 0755);
    Write("Project/Sources/Forms/Sub/form.8ZForm", R"({"pages": [null, {"objects": {
      "s1": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20}}}]})");
    Write("Project/Sources/Forms/Entry/ObjectMethods/p1.8Zm", "Go to page(1)");
    Write("Project/Sources/Forms/Entry/ObjectMethods/p2.8Zm", "Go to page(2)");
    Session s;
    s.fForm = R"({"pages": [{"objects": {
      "one": {"type": "button", "text": "1", "left": 120, "top": 0, "width": 40, "height": 20, "focusable": false,
              "method": "ObjectMethods/p1.8Zm", "events": ["onClick"]},
      "two": {"type": "button", "text": "2", "left": 120, "top": 30, "width": 40, "height": 20, "focusable": false,
              "method": "ObjectMethods/p2.8Zm", "events": ["onClick"]}
    }}, {"objects": {
      "sub": {"type": "subform", "detailForm": "Sub", "left": 0, "top": 30, "width": 100, "height": 30}
    }}, {"objects": {
      "other": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20}
    }}]})";
    std::vector<bool> opened;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        auto* sub = entry->GetSubformContext(entry->FindObjectByName(VString("sub")));
        ASSERT_NE(sub, nullptr);
        VFormObject_runtime* s1 = sub->FindObjectByName(VString("s1"));
        Pass();
        opened.push_back(s1->IsPageOpened());
        d.Click(w, {140, 40});   // page 2
        Pass();
        opened.push_back(s1->IsPageOpened());
        d.Click(w, {140, 10});   // page 1
        Pass();
        opened.push_back(s1->IsPageOpened());
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(opened, (std::vector<bool>{true, false, true}));
}

// A page subform draws its inner form's objects in its rectangle: a label
// and an entry with its value at their places moved by the subform's, an
// object beyond the rectangle not at all; a hidden inner object neither.
TEST_F(DataEntryTest, APageSubformDrawsItsInnerObjectsInItsRectangle)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Sub").c_str(), 0755);
    Write("Project/Sources/Forms/Sub/form.8ZForm", R"({"pages": [null, {"objects": {
      "label": {"type": "text", "text": "Inner words", "left": 5, "top": 5, "width": 80, "height": 20},
      "entry": {"type": "input", "left": 100, "top": 5, "width": 80, "height": 20, "dataSource": "vInner"},
      "gone": {"type": "text", "text": "Hidden words", "left": 5, "top": 30, "width": 80, "height": 20,
               "visibility": "hidden"},
      "far": {"type": "text", "text": "Far words", "left": 5, "top": 70, "width": 80, "height": 20}}}]})");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "sub": {"type": "subform", "detailForm": "Sub", "left": 20, "top": 40, "width": 200, "height": 60}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvInner:=\"typed value\"";
    std::vector<std::string> lines;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VRecordingGraphicContext drawn;
        dynamic_cast<saisierec_runtime*>(GetZFromWindow(w))->DrawRegion(drawn, VRegion(VRect{0, 0, 300, 200}));
        lines = drawn.GetLines();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    auto find = [&](const char* inText) {
        for (const std::string& line : lines)
            if (line.find(inText) != std::string::npos)
                return line;
        return std::string();
    };
    const std::string label = find("\"Inner words\"");
    ASSERT_FALSE(label.empty());
    // The label's box starts at the subform's corner plus its own place.
    EXPECT_NE(label.find("text-box 25,45,"), std::string::npos) << label;
    EXPECT_FALSE(find("typed value").empty());
    EXPECT_TRUE(find("Far words").empty());
    EXPECT_TRUE(find("Hidden words").empty());
}

// A page subform whose form reaches below its rectangle shows a vertical
// scroll bar beside it: the bar is drawn there, the wheel over the
// subform, presses below the thumb and a dragged thumb scroll its form (not
// the window's nor another subform's), the language takes the bar away, and
// a hidden subform's bar neither draws nor takes presses.
TEST_F(DataEntryTest, APageSubformScrollsItsFormWithItsOwnScrollBar)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Tall").c_str(), 0755);
    Write("Project/Sources/Forms/Tall/form.8ZForm", R"({"width": 600, "pages": [null, {"objects": {
      "top": {"type": "text", "text": "Top words", "left": 5, "top": 5, "width": 80, "height": 20},
      "deep": {"type": "text", "text": "Deep words", "left": 5, "top": 150, "width": 80, "height": 20}}}]})");
    Write("Project/Sources/Forms/Entry/ObjectMethods/nobar.8Zm", "Set scroll bar mode(*;\"sub\";False;False)");
    Write("Project/Sources/Forms/Entry/ObjectMethods/bar.8Zm", "Set scroll bar mode(*;\"sub\";False;True)");
    Write("Project/Sources/Forms/Entry/ObjectMethods/hide.8Zm", "Set object visible(*;\"sub\";False)");
    Session s;
    s.fForm = R"({"pages": [
      {"objects": {
        "nobar": {"type": "button", "text": "-", "left": 260, "top": 0, "width": 30, "height": 20, "focusable": false,
                  "method": "ObjectMethods/nobar.8Zm", "events": ["onClick"]},
        "bar": {"type": "button", "text": "+", "left": 260, "top": 30, "width": 30, "height": 20, "focusable": false,
                "method": "ObjectMethods/bar.8Zm", "events": ["onClick"]},
        "hide": {"type": "button", "text": "h", "left": 260, "top": 60, "width": 30, "height": 20, "focusable": false,
                 "method": "ObjectMethods/hide.8Zm", "events": ["onClick"]}}},
      {"objects": {
        "sub": {"type": "subform", "detailForm": "Tall", "left": 20, "top": 40, "width": 200, "height": 60,
                "scrollbarVertical": "visible"},
        "plain": {"type": "subform", "detailForm": "Tall", "left": 20, "top": 120, "width": 200, "height": 60}}}]})";
    const double t = GetScrollBarSize();
    struct Seen {
        bool fScroller = false, fPlainScroller = true, fHorizontal = true;
        VRect fBar;
        std::vector<int32_t> fScrolls;   // the inner form's position after each step
        int32_t fPlainScroll = -1;
        bool fBarDrawn = false, fDeepShown = false, fBarAfterHiding = true;
        int32_t fAfterNoBar = -1;
        VRect fInvalAfterNoBar;
    } seen;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VFormObject_runtime* subObject = entry->FindObjectByName(VString("sub"));
        VFormContext_runtime* inner = entry->GetSubformContext(subObject);
        VFormContext_runtime* plain = entry->GetSubformContext(entry->FindObjectByName(VString("plain")));
        ASSERT_NE(inner, nullptr);
        ASSERT_NE(plain, nullptr);
        seen.fScroller = inner->GetScroller() != nullptr;
        seen.fPlainScroller = plain->GetScroller() != nullptr;
        ASSERT_TRUE(seen.fScroller);
        seen.fHorizontal = inner->GetScroller()->GetHorizontalBar() != nullptr;
        seen.fBar = inner->GetScroller()->GetVerticalBar()->GetBounds();
        const auto draw = [&] {
            VRecordingGraphicContext drawn;
            entry->DrawRegion(drawn, VRegion(VRect{0, 0, 300, 200}));
            return drawn.GetLines();
        };
        const auto has = [](const std::vector<std::string>& inLines, const std::string& inStart) {
            return std::any_of(inLines.begin(), inLines.end(),
                               [&](const std::string& inLine) { return inLine.rfind(inStart, 0) == 0; });
        };
        std::ostringstream bar;
        bar << "fill-rect 220,40," << t << ",60";
        seen.fBarDrawn = has(draw(), bar.str());
        // The wheel: two lines down over the subform, then over the one
        // without bars.
        d.Wheel(w, {100, 60}, 0, -2);
        Pass();
        seen.fScrolls.push_back(inner->GetVerticalScroll());
        d.Wheel(w, {100, 140}, 0, -2);
        Pass();
        seen.fPlainScroll = plain->GetVerticalScroll();
        // Presses below the thumb: a page down each, up to the end.
        for (int i = 0; i < 2; ++i) {
            d.Click(w, {220 + t / 2, 98});
            Pass();
            seen.fScrolls.push_back(inner->GetVerticalScroll());
        }
        {
            const std::vector<std::string> lines = draw();
            seen.fDeepShown = std::any_of(lines.begin(), lines.end(), [](const std::string& inLine) {
                return inLine.find("Deep words") != std::string::npos &&
                       inLine.find("text-box 25,80,") != std::string::npos;
            });
        }
        // The thumb, now at the bottom, dragged to the top.
        const VRect thumb = inner->GetScroller()->GetVerticalBar()->GetThumbRect();
        d.Drag(w, {220 + t / 2, 40 + thumb.y + 2}, {220 + t / 2, 0});
        // The process follows the mouse at its idle passes and at the release.
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (inner->GetVerticalScroll() != 0 && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        Pass();
        seen.fScrolls.push_back(inner->GetVerticalScroll());
        // The language takes the bar away: the rectangle loses its room.
        d.Click(w, {270, 10});
        Pass();
        seen.fInvalAfterNoBar = subObject->GetInvalRect();
        d.Click(w, {220 + t / 2, 98});
        Pass();
        seen.fAfterNoBar = inner->GetVerticalScroll();
        // Shown again by the language, then hidden: nothing of it is drawn
        // or pressed.
        d.Click(w, {270, 40});
        Pass();
        d.Click(w, {270, 70});
        Pass();
        seen.fBarAfterHiding = has(draw(), bar.str());
        d.Click(w, {220 + t / 2, 98});
        Pass();
        seen.fScrolls.push_back(inner->GetVerticalScroll());
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_TRUE(seen.fScroller);
    EXPECT_FALSE(seen.fPlainScroller);
    EXPECT_FALSE(seen.fHorizontal);
    // Beside the rectangle, in the inner form's coordinates.
    EXPECT_EQ(seen.fBar, (VRect{200, 0, t, 60}));
    EXPECT_TRUE(seen.fBarDrawn);
    EXPECT_EQ(seen.fPlainScroll, 0);
    // 2 lines of 10, a page of 60, then the end (170 - 60): the form's own
    // width does not count, its objects' extent does.
    EXPECT_EQ(seen.fScrolls, (std::vector<int32_t>{20, 80, 110, 0, 0}));
    // Without the bar a press there scrolls nothing.
    EXPECT_TRUE(seen.fDeepShown);
    EXPECT_EQ(seen.fInvalAfterNoBar, (VRect{20, 40, 200, 60}));
    EXPECT_EQ(seen.fAfterNoBar, 0);
    EXPECT_FALSE(seen.fBarAfterHiding);
}

// Tab into an object of a page subform that lies below what the subform
// shows scrolls the subform just enough (with a margin of 10), and Shift-Tab
// back scrolls it back; a subform without scroll bars does not scroll.
TEST_F(DataEntryTest, TheFocusScrollsAPageSubformToShowTheObjectItGoesTo)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Tall").c_str(), 0755);
    Write("Project/Sources/Forms/Tall/form.8ZForm", R"({"pages": [null, {"objects": {
      "first": {"type": "input", "left": 5, "top": 5, "width": 80, "height": 20, "dataSource": "vA"},
      "second": {"type": "input", "left": 5, "top": 150, "width": 80, "height": 20, "dataSource": "vB"},
      "deepest": {"type": "text", "text": "End", "left": 5, "top": 300, "width": 80, "height": 20}}}]})");
    std::vector<int32_t> scrolled;
    for (const char* bar : {"visible", "hidden"}) {
        SCOPED_TRACE(bar);
        Session s;
        s.fSetup = "vEvents:=\"\"\nvA:=\"a\"\nvB:=\"b\"";
        s.fForm = std::string(R"({"pages": [null, {"objects": {
            "sub": {"type": "subform", "detailForm": "Tall", "left": 20, "top": 40, "width": 200, "height": 60,
                    "scrollbarVertical": ")") +
                  bar + R"("}}}]})";
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            VFormContext_runtime* inner = entry->GetSubformContext(entry->FindObjectByName(VString("sub")));
            ASSERT_NE(inner, nullptr);
            scrolled.push_back(inner->GetVerticalScroll());
            d.Key(kTab, 0, VString("\t"), w);
            Pass();
            scrolled.push_back(inner->GetVerticalScroll());
            d.Key(kTab, kModifier_Shift, VString("\t"), w);
            Pass();
            scrolled.push_back(inner->GetVerticalScroll());
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(s.fError, 0);
    }
    // 170 - 60 + 10, then back to the top.
    EXPECT_EQ(scrolled, (std::vector<int32_t>{0, 120, 0, 0, 0, 0}));
}

// A click in a page subform whose form does not hold the focus gives the
// focus to the subform object first (its form is activated), and the click
// goes on to the object under it; the focus moving inside the subform
// leaves the subform object alone, and leaving it deactivates its form
// (the first focus of the form enters it the same way). While the subform
// object has the focus, the arrows scroll its form. A subform that is not
// focusable takes nothing from a click on its label.
TEST_F(DataEntryTest, AClickInASubformGivesTheFocusToTheSubformObjectFirst)
{
    for (const char* d : {"Project/Sources/Forms/Inner", "Project/Sources/Forms/Inner/ObjectMethods"})
        ::mkdir((fRoot + d).c_str(), 0755);
    Write("Project/Sources/Forms/Inner/method.8Zm", "vEvents:=vEvents+\"inner\"+Value to text(Form event.code)+\";\"");
    Write("Project/Sources/Forms/Inner/ObjectMethods/in.8Zm",
          "vEvents:=vEvents+\"in\"+Value to text(Form event.code)+\";\"");
    Write("Project/Sources/Forms/Inner/form.8ZForm", R"({
      "method": "method.8Zm", "events": ["onActivate", "onDeactivate"],
      "pages": [null, {"objects": {
        "lbl": {"type": "text", "text": "Label", "left": 5, "top": 5, "width": 60, "height": 20},
        "in": {"type": "input", "left": 80, "top": 5, "width": 100, "height": 20, "dataSource": "vIn",
               "method": "ObjectMethods/in.8Zm", "events": ["onGettingFocus", "onLosingFocus"]},
        "deepest": {"type": "text", "text": "End", "left": 5, "top": 300, "width": 80, "height": 20}}}]})");
    Write("Project/Sources/Forms/Entry/ObjectMethods/outer.8Zm",
          "vEvents:=vEvents+\"outer\"+Value to text(Form event.code)+\";\"");
    Write("Project/Sources/Forms/Entry/ObjectMethods/mark.8Zm", "vEvents:=vEvents+\"|\"");
    Write("Project/Sources/Forms/Entry/ObjectMethods/sub.8Zm",
          "vEvents:=vEvents+\"sub\"+Value to text(Form event.code)+\";\"");
    for (const char* focusable : {"true", "false"}) {
        SCOPED_TRACE(focusable);
        Session s;
        s.fSetup = "vEvents:=\"\"\nvIn:=\"\"\nvOut:=\"\"";
        s.fForm = std::string(R"({"pages": [null, {"objects": {
          "sub": {"type": "subform", "detailForm": "Inner", "left": 0, "top": 0, "width": 200, "height": 60,
                  "scrollbarVertical": "visible", "focusable": )") +
                  focusable + R"(,
                  "method": "ObjectMethods/sub.8Zm", "events": ["onGettingFocus", "onLosingFocus"]},
          "outer": {"type": "input", "left": 250, "top": 10, "width": 80, "height": 20, "dataSource": "vOut",
                    "method": "ObjectMethods/outer.8Zm", "events": ["onGettingFocus", "onLosingFocus"]},
          "mark": {"type": "button", "text": "|", "left": 250, "top": 40, "width": 20, "height": 20,
                   "focusable": false, "method": "ObjectMethods/mark.8Zm", "events": ["onClick"]}}}]})";
        std::vector<int32_t> scrolled;
        std::string focusAfterLabel;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            VFormContext_runtime* inner = entry->GetSubformContext(entry->FindObjectByName(VString("sub")));
            ASSERT_NE(inner, nullptr);
            auto step = [&](const VPoint& inAt) {
                d.Click(w, inAt);
                Pass();
                d.Click(w, {255, 45});   // mark
                Pass();
            };
            step({260, 15});   // outer
            step({20, 10});    // the label of the subform
            focusAfterLabel = entry->GetFocus() == entry->FindObjectByName(VString("sub"))     ? "sub"
                              : entry->GetFocus() == entry->FindObjectByName(VString("outer")) ? "outer"
                                                                                               : "?";
            d.Key(125);   // Down
            Pass();
            scrolled.push_back(inner->GetVerticalScroll());
            d.Key(126);   // Up
            Pass();
            scrolled.push_back(inner->GetVerticalScroll());
            step({100, 10});   // in
            step({260, 15});   // outer
            step({100, 10});   // in, from outside
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(s.fError, 0);
        if (std::string(focusable) == "true") {
            EXPECT_EQ(focusAfterLabel, "sub");
            EXPECT_EQ(s.fValues["vEvents"], "inner11;sub15;in15;in14;inner12;sub14;outer15;|outer14;inner11;sub15;|"
                                            "in15;|in14;inner12;sub14;outer15;|outer14;inner11;sub15;in15;|");
            ASSERT_EQ(scrolled.size(), 2u);
            EXPECT_GT(scrolled[0], 0);
            EXPECT_EQ(scrolled[1], 0);
        } else {
            // The label takes nothing: the focus stays on outer.
            EXPECT_EQ(focusAfterLabel, "outer");
            EXPECT_EQ(s.fValues["vEvents"],
                      "inner11;sub15;in15;in14;inner12;sub14;outer15;||outer14;inner11;sub15;in15;|"
                      "in14;inner12;sub14;outer15;|outer14;inner11;sub15;in15;|");
        }
    }
}

// Presses in a page subform reach its objects at their places in the
// window: a button of the inner form clicks where it shows, also once the
// inner form scrolled, and an entry takes the caret under the mouse.
TEST_F(DataEntryTest, ClicksInAScrolledPageSubformReachItsObjectsWhereTheyShow)
{
    for (const char* d : {"Project/Sources/Forms/Tall", "Project/Sources/Forms/Tall/ObjectMethods"})
        ::mkdir((fRoot + d).c_str(), 0755);
    Write("Project/Sources/Forms/Tall/ObjectMethods/log.8Zm", "vEvents:=vEvents+Form event.objectName+\";\"");
    Write("Project/Sources/Forms/Tall/form.8ZForm", R"({"pages": [null, {"objects": {
      "high": {"type": "button", "text": "High", "left": 5, "top": 5, "width": 60, "height": 20, "focusable": false,
               "method": "ObjectMethods/log.8Zm", "events": ["onClick"]},
      "entry": {"type": "input", "left": 80, "top": 5, "width": 100, "height": 20, "dataSource": "vText"},
      "low": {"type": "button", "text": "Low", "left": 5, "top": 150, "width": 60, "height": 20, "focusable": false,
              "method": "ObjectMethods/log.8Zm", "events": ["onClick"]}}}]})");
    Session s;
    s.fSetup = "vEvents:=\"\"\nvText:=\"abcdefghij\"";
    s.fForm = R"({"pages": [null, {"objects": {
        "sub": {"type": "subform", "detailForm": "Tall", "left": 20, "top": 40, "width": 200, "height": 60,
                "scrollbarVertical": "visible"}}}]})";
    int32_t caret = -1;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VFormContext_runtime* inner = entry->GetSubformContext(entry->FindObjectByName(VString("sub")));
        ASSERT_NE(inner, nullptr);
        d.Click(w, {50, 55});   // "High", at 25,45 in the window
        Pass();
        // The entry: a press at its left edge puts the caret first.
        d.Click(w, {101, 55});
        Pass();
        if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(inner->FindObjectByName(VString("entry")))) {
            int32_t end = 0;
            edit->GetVFrameTextEdit()->GetSelection(caret, end);
        }
        d.Wheel(w, {100, 60}, 0, -10);   // to the end: "Low" shows at 25,80
        Pass();
        d.Click(w, {50, 90});
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "high;low;");
    EXPECT_EQ(caret, 0);
}

// A page subform with a border draws it around its rectangle, after the
// inner objects; without one it draws none.
TEST_F(DataEntryTest, APageSubformWithABorderDrawsItAroundItsRectangle)
{
    VI_Manager drawing;   // the drawing handlers draw the borders
    ::mkdir((fRoot + "Project/Sources/Forms/Sub").c_str(), 0755);
    Write("Project/Sources/Forms/Sub/form.8ZForm", R"({"pages": [null, {"objects": {
      "label": {"type": "text", "text": "Inner words", "left": 5, "top": 5, "width": 80, "height": 20}}}]})");
    std::map<std::string, std::vector<std::string>> drawn;
    for (const char* border : {"none", "solid"}) {
        SCOPED_TRACE(border);
        Session s;
        s.fForm = std::string(R"({"pages": [null, {"objects": {
          "sub": {"type": "subform", "detailForm": "Sub", "left": 20, "top": 40, "width": 200, "height": 60,
                  "borderStyle": ")") +
                  border + R"("}}}]})";
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            VRecordingGraphicContext context;
            dynamic_cast<saisierec_runtime*>(GetZFromWindow(w))->DrawRegion(context, VRegion(VRect{0, 0, 300, 200}));
            drawn[border] = context.GetLines();
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
    }
    auto after = [&](const std::vector<std::string>& inLines) {
        // What is drawn after the inner label.
        auto at = std::find_if(inLines.begin(), inLines.end(), [](const std::string& inLine) {
            return inLine.find("Inner words") != std::string::npos;
        });
        return at == inLines.end() ? std::vector<std::string>()
                                   : std::vector<std::string>(std::next(at), inLines.end());
    };
    const std::vector<std::string> plain = after(drawn["none"]), bordered = after(drawn["solid"]);
    EXPECT_GT(bordered.size(), plain.size());
    // The frame lies on the rectangle's edge.
    const auto frame = [](const std::string& inLine) { return inLine.rfind("frame-rect 19.5,39.5,201,61 ", 0) == 0; };
    EXPECT_TRUE(std::any_of(bordered.begin(), bordered.end(), frame)) << testing::PrintToString(bordered);
    EXPECT_FALSE(std::any_of(plain.begin(), plain.end(), frame));
}

// The platform tells the window manager that the dialog's window was
// activated, deactivated and activated again: the form method runs onDeactivate and
// onActivate; a deactivation and an activation that come together cancel
// each other and run nothing.
TEST_F(DataEntryTest, ActivationChangesOfTheWindowRunOnDeactivateAndOnActivate)
{
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onActivate", "onDeactivate"], "pages": [null, {"objects": {
      "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20}}}]})";
    bool hilitedWhileDeactivated = true;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        manager->WindowDidSystemDeactivate(w);
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        hilitedWhileDeactivated = entry == nullptr || entry->IsWindowHilited();
        manager->WindowDidSystemActivate(w);
        Pass();
        manager->WindowDidSystemDeactivate(w);
        manager->WindowDidSystemActivate(w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_FALSE(hilitedWhileDeactivated);
    // The window became the main window when it opened: its activation
    // is the dialog's first event.
    EXPECT_EQ(s.fValues["vEvents"], "onActivate:;onDeactivate:;onActivate:;");
}

// The window going inactive and active again redraws the object that has
// the focus, and only it: an entry hides its caret and a button its focus
// ring while the window is inactive, and shows them again after.
TEST_F(DataEntryTest, TheFocusedObjectRedrawsWhenItsWindowTurnsInactiveOrActive)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vA"},
      "b": {"type": "button", "text": "Go", "left": 10, "top": 50, "width": 80, "height": 24},
      "c": {"type": "input", "left": 10, "top": 100, "width": 100, "height": 20, "dataSource": "vC"}
    }}]})";
    s.fSetup = "vA:=\"hello\"\nvC:=\"other\"";
    struct Seen {
        VRect fDirty;
        VRect fInval;
        std::vector<std::string> fLines;
    };
    std::vector<Seen> seen;   // entry inactive, active; button inactive, active
    VI_Manager drawing;       // buttons draw through the screen's handler
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VWindowServer& windows = VWindowServer::Get();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        auto look = [&](const char* inName) {
            for (bool active : {false, true}) {
                windows.Update(w);
                if (active)
                    manager->WindowDidSystemActivate(w);
                else
                    manager->WindowDidSystemDeactivate(w);
                Pass();
                VFormObject_runtime* object = entry->FindObjectByName(VString(inName));
                Seen one;
                one.fDirty = windows.GetDirtyRegion(w).GetBounds();
                one.fInval = object->GetInvalRect();
                VRecordingGraphicContext drawn;
                entry->DrawRegion(drawn, VRegion(one.fInval));
                one.fLines = drawn.GetLines();
                seen.push_back(one);
            }
        };
        ASSERT_TRUE(entry->MoveFocus(entry->FindObjectByName(VString("a"))));
        Pass();
        look("a");
        ASSERT_TRUE(entry->MoveFocus(entry->FindObjectByName(VString("b"))));
        Pass();
        look("b");
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    ASSERT_EQ(seen.size(), 4u);
    // The index of the first line holding a text, -1 when none does.
    auto at = [](const std::vector<std::string>& inLines, const char* inText) {
        for (size_t i = 0; i < inLines.size(); ++i)
            if (inLines[i].find(inText) != std::string::npos)
                return int(i);
        return -1;
    };
    const VRect other{10, 100, 100, 20};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        // Only the focused object asks to be drawn again, within its rectangle.
        EXPECT_FALSE(seen[i].fDirty.IsEmpty());
        EXPECT_EQ(seen[i].fDirty.Intersection(seen[i].fInval), seen[i].fDirty);
        EXPECT_FALSE(seen[i].fDirty.Overlaps(other));
    }
    EXPECT_FALSE(seen[0].fDirty.Overlaps(VRect{10, 50, 80, 24}));
    // The entry: its selection behind the text only while the window is active.
    const char* const selection = "fill-rect 13,11,28.998,18 color=#B3D7FFFF";
    const char* const hello = "text-box 13,11,94,18";
    EXPECT_EQ(at(seen[0].fLines, selection), -1);
    ASSERT_NE(at(seen[0].fLines, hello), -1);
    ASSERT_NE(at(seen[1].fLines, selection), -1);
    EXPECT_LT(at(seen[1].fLines, "fill-rect 10,10,100,20 color=#FFFFFFFF"), at(seen[1].fLines, selection));
    EXPECT_LT(at(seen[1].fLines, selection), at(seen[1].fLines, hello));
    // The button: body, focus ring, title, then the ring of its appearance,
    // none of the rings while the window is inactive.
    const char* const ring = "color=#0067F496 width=3";
    const char* const body = "frame-round-rect 10.5,50.5,79,23";
    const char* const title = "\"Go\"";
    EXPECT_EQ(at(seen[2].fLines, ring), -1);
    ASSERT_LT(at(seen[2].fLines, body), at(seen[2].fLines, title));
    const int firstRing = at(seen[3].fLines, "frame-round-rect 8,48,84,28 oval=4,4 color=#0067F496");
    const int lastRing = at(seen[3].fLines, "frame-round-rect 7,47,86,30 oval=4,4 color=#0067F496");
    ASSERT_NE(firstRing, -1);
    ASSERT_NE(lastRing, -1);
    EXPECT_LT(at(seen[3].fLines, body), firstRing);
    EXPECT_LT(firstRing, at(seen[3].fLines, title));
    EXPECT_LT(at(seen[3].fLines, title), lastRing);
}

// At opening the window takes the form's size, with the room of the
// scroll bars beside and below it when the window shows them (the height
// gets the room of the bar below the form, not of the one beside it).
TEST_F(DataEntryTest, TheWindowOpensAtTheFormSizeWithTheRoomOfItsScrollBars)
{
    for (bool scrollBars : {false, true}) {
        SCOPED_TRACE(scrollBars);
        Session s;
        s.fForm = R"({"width": 200, "height": 100, "pages": [null, {"objects": {
          "a": {"type": "input", "left": 10, "top": 10, "width": 50, "height": 20}}}]})";
        s.fOpenOnlyWithScrollBars = scrollBars;
        Run(s);
        const double room = scrollBars ? GetScrollBarSize() : 0;
        EXPECT_EQ(s.fOpenedSize.width, 200 + room);
        EXPECT_EQ(s.fOpenedSize.height, 100 + room);
    }
}

// The page actions of buttons: next and previous stop at the ends, first
// and last, "gotoPage?value=n" clamped to the pages and ignored without a
// whole number; an entry that refuses its text keeps the page.
TEST_F(DataEntryTest, PageActionsOfButtonsShowTheirPages)
{
    Session s;
    s.fForm = R"({"pages": [{"objects": {
        "next": {"type": "button", "action": "nextPage", "focusable": false, "left": 0, "top": 0, "width": 40, "height": 20},
        "prev": {"type": "button", "action": "previousPage", "focusable": false, "left": 50, "top": 0, "width": 40, "height": 20},
        "first": {"type": "button", "action": "firstPage", "focusable": false, "left": 100, "top": 0, "width": 40, "height": 20},
        "last": {"type": "button", "action": "lastPage", "focusable": false, "left": 150, "top": 0, "width": 40, "height": 20},
        "go2": {"type": "button", "action": "gotoPage?value=2", "focusable": false, "left": 200, "top": 0, "width": 40, "height": 20},
        "go9": {"type": "button", "action": "gotoPage?value=9", "focusable": false, "left": 250, "top": 0, "width": 40, "height": 20},
        "bad": {"type": "button", "action": "gotoPage?value=x", "focusable": false, "left": 300, "top": 0, "width": 40, "height": 20}}},
      {"objects": {"p1": {"type": "input", "left": 0, "top": 40, "width": 50, "height": 20, "dataSource": "vP1"}}},
      {"objects": {"p2": {"type": "input", "left": 0, "top": 40, "width": 50, "height": 20}}},
      {"objects": {"p3": {"type": "input", "left": 0, "top": 40, "width": 50, "height": 20}}}]})";
    const std::map<std::string, double> kButtons = {{"next", 10}, {"prev", 60}, {"first", 110}, {"last", 160},
                                                    {"go2", 210}, {"go9", 260}, {"bad", 310}};
    const std::vector<std::pair<std::string, int32_t>> kSteps = {{"next", 2},  {"next", 3}, {"next", 3}, {"prev", 2},
                                                                 {"first", 1}, {"prev", 1}, {"last", 3}, {"go2", 2},
                                                                 {"go9", 3},   {"bad", 3},  {"first", 1}};
    std::vector<int32_t> pages;
    int32_t pageAfterRefusal = 0;
    std::string focusAfterRefusal;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        for (const auto& [button, page] : kSteps) {
            d.Click(w, {kButtons.at(button), 10});
            Pass(50);
            pages.push_back(entry->GetCurrentPage());
        }
        // Page 1's entry holds a whole number and is given text.
        ObjRecord<lienobj>(entry->FindObjectByName(VString("p1"))->GetRecord())->valueKind = 9;
        d.Type(VString("abc"), w);
        d.Click(w, {kButtons.at("next"), 10});
        Pass();
        pageAfterRefusal = entry->GetCurrentPage();
        focusAfterRefusal = entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "";
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    std::vector<int32_t> expected;
    for (const auto& step : kSteps)
        expected.push_back(step.second);
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(pageAfterRefusal, 1);
    EXPECT_EQ(focusAfterRefusal, "p1");
    EXPECT_EQ(AlertCount(fQuestions), 1u);
}

// One private Xvfb for the tests that use a display: GTK opens its display
// once in a process.
xvfb::Server& SharedDisplay()
{
    // Stopped at the end of the process.
    static xvfb::Server sServer;
    static const bool sStarted = sServer.Start();
    (void)sStarted;
    return sServer;
}

// Under a private Xvfb the same form shows in a real GTK window: its pixels
// are the headless image's, and what xdotool types and clicks through
// XTEST reaches the entry and the button.
TEST_F(DataEntryTest, AFormInARealWindowShowsItsPixelsAndTakesXTestInput)
{
    if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool") ||
        !xvfb::HasProgram("/usr/bin/import"))
        GTEST_SKIP() << "Xvfb, xdotool or import is not installed";
    xvfb::Server& x = SharedDisplay();
    UseRealWindowsOn(x);
    if (HasFatalFailure())
        return;

    // Serves the display until inDone holds, at most inRounds turns.
    auto serve = [&](const std::function<bool()>& inDone, int inRounds = 2000) {
        for (int i = 0; i < inRounds && !inDone(); ++i) {
            scanprocess(true, true);
            (void)server.ServePlatformEvents();
            server.UpdateAll();
            SyncGtkDisplay();
        }
        return inDone();
    };
    double differing = 1;
    Session s;
    s.fForm = kEntryForm;
    s.fSetup = "vEvents:=\"\"\nvFirst:=\"\"";
    s.fRead = {"vFirst", "vEvents"};
    s.fPlay = [&](VGuiDriver&, VWindow w) {
        ASSERT_TRUE(serve([&] { return GetGtkWindowXID(w) != 0 && GetGtkPaintCount() > 0; }));
        std::string xid = std::to_string(GetGtkWindowXID(w));
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / ("ovak-entry-gtk-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        (void)serve([] { return false; }, 20);   // a few rounds: everything drawn
        ASSERT_TRUE(server.TakeScreenshot(w, dir / "headless.png"));
        int status = -1;
        xvfb::Run({"import", "-display", x.GetDisplay(), "-window", xid, "png24:" + (dir / "x11.png").string()},
                  &status);
        ASSERT_EQ(status, 0);
        cairo_surface_t* a = cairo_image_surface_create_from_png((dir / "headless.png").c_str());
        cairo_surface_t* b = cairo_image_surface_create_from_png((dir / "x11.png").c_str());
        if (cairo_image_surface_get_width(a) == cairo_image_surface_get_width(b) &&
            cairo_image_surface_get_height(a) == cairo_image_surface_get_height(b) &&
            cairo_image_surface_get_width(a) > 0) {
            const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
            size_t count = 0;
            for (int y = 0; y < height; ++y)
                for (int px = 0; px < width; ++px) {
                    auto at = [&](cairo_surface_t* inImage) {
                        const unsigned char* row =
                            cairo_image_surface_get_data(inImage) + y * cairo_image_surface_get_stride(inImage);
                        return *reinterpret_cast<const uint32_t*>(row + px * 4) & 0xFFFFFFu;
                    };
                    count += at(a) != at(b);
                }
            differing = double(count) / double(width * height);
        }
        cairo_surface_destroy(a);
        cairo_surface_destroy(b);
        fs::remove_all(dir);

        // The first entry has the focus: typed text goes into it; the
        // button gets its click; Return accepts.
        xvfb::Run({"xdotool", "windowfocus", "--sync", xid}, &status);
        xvfb::Run({"xdotool", "type", "--delay", "20", "hello"}, &status);
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(
            serve([&] { return entry->GetFocus() != nullptr && entry->GetFocus()->GetEditText().GetLength() == 5; }));
        VPoint ok = w.LocalToGlobal({50, 92});
        xvfb::Run(
            {"xdotool", "mousemove", "--sync", std::to_string(int(ok.x)), std::to_string(int(ok.y)), "click", "1"},
            &status);
        (void)serve([] { return false; }, 20);
        xvfb::Run({"xdotool", "key", "Return"}, &status);
        ASSERT_TRUE(serve([&] { return !HasActive8ZTasks(); }));
    };
    Run(s);
    EXPECT_LE(differing, 0.001);
    EXPECT_TRUE(s.fResult);
    EXPECT_EQ(s.fValues["vFirst"], "hello");
    EXPECT_NE(s.fValues["vEvents"].find("onClick:ok;onClick:ok;"), std::string::npos) << s.fValues["vEvents"];
    SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
    server.Reset();
}

namespace {

// A form of one list box of 40 rows that names no vertical scroll bar
// mode, over aRows, and a drop-down over aColours.
const char* kLongListForm = R"({"pages": [null, {"objects": {
  "lb": {"type": "listbox", "left": 10, "top": 10, "width": 160, "height": 200, "dataSource": "aSel",
         "rowHeight": "20px", "headerHeight": "20px", "scrollbarHorizontal": "hidden",
         "columns": [{"name": "cRow", "dataSource": "aRows", "width": 140, "header": {"text": "Row"}}]},
  "colour": {"type": "dropdown", "left": 200, "top": 10, "width": 100, "height": 22, "dataSource": "aColours"},
  "short": {"type": "listbox", "left": 320, "top": 10, "width": 100, "height": 100, "dataSource": "aShort",
            "rowHeight": "20px", "headerHeight": "20px",
            "columns": [{"name": "cShort", "dataSource": "aColours", "width": 80}]}
}}]})";
const char* kLongListSetup = "vEvents:=\"\"\nDeclare text array(aRows;40)\nFor ($i;1;40)\n"
                             "aRows{$i}:=\"row \"+Value to text($i)\nEnd for\nDeclare text array(aColours;3)\n"
                             "aColours{1}:=\"red\"\naColours{2}:=\"green\"\naColours{3}:=\"blue\"\naColours:=1";

}   // namespace

// A list box whose rows do not all fit and that names no vertical scroll
// bar mode gets the automatic one: the bar shows at the right of its rows
// (one whose rows fit shows none), a press below its thumb shows the next
// page, its thumb dragged to the bottom the last rows, the wheel scrolls to
// the end, and there the last row lies whole inside the list.
TEST_F(DataEntryTest, AListBoxOfMoreRowsThanItShowsReachesItsLastRowWhole)
{
    namespace fs = std::filesystem;
    const fs::path shot = fs::temp_directory_path() / ("ovak-list-bar-" + std::to_string(::getpid()) + ".png");
    Session s;
    s.fForm = kLongListForm;
    s.fSetup = kLongListSetup;
    int32_t mode = -1, topBefore = 0, topAfter = 0, topAfterPage = 0, topAfterDrag = 0;
    double scrolledSideways = -1;
    bool lastInside = false, barShown = false, shortBar = true;
    VRect bar;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        auto* grid = entry != nullptr ? dynamic_cast<VFormListBox*>(entry->FindObjectByName(VString("lb"))) : nullptr;
        auto* fits =
            entry != nullptr ? dynamic_cast<VFormListBox*>(entry->FindObjectByName(VString("short"))) : nullptr;
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(fits, nullptr);
        ASSERT_NE(grid->GetGridView(), nullptr);
        mode = int32_t(grid->GetGridView()->GetVScrollBarMode());
        barShown = grid->ShowsVerticalScrollBar();
        shortBar = fits->ShowsVerticalScrollBar();
        bar = grid->GetVerticalScrollBarRect();
        VWindowServer::Get().Update(w);
        EXPECT_TRUE(VWindowServer::Get().TakeScreenshot(w, shot));
        topBefore = grid->GetTopRow();
        // Nine rows show of 40: a page down, then the thumb to the bottom.
        d.Click(w, {162, 150});
        Pass();
        topAfterPage = grid->GetTopRow();
        d.Drag(w, {162, 90}, {162, 209});
        Pass();
        topAfterDrag = grid->GetTopRow();
        // Sideways, a column wider than the list scrolls up to the bar's
        // left.
        grid->GetColumn(1)->SetWidth(300);
        (void)grid->DoScrollWheel(-1000, 0);
        scrolledSideways = grid->GetHorizontalScroll();
        (void)grid->DoScrollWheel(1000, 0);
        grid->GetColumn(1)->SetWidth(140);
        d.Drag(w, {162, 190}, {162, 20});
        Pass();
        for (int i = 0; i < 20; ++i) {
            (void)d.Wheel(w, {60, 100}, 0, -3);   // turned down
            Pass();
        }
        topAfter = grid->GetTopRow();
        VRect cell;
        const VRect list = grid->GetViewRect(-1);
        lastInside = grid->GetCellRect(1, 40, cell) == kGridCtl_Done && cell.y >= list.y &&
                     cell.y + cell.height <= list.y + list.height;
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(mode, int32_t(kGridScrollBar_Auto));
    EXPECT_TRUE(barShown);
    EXPECT_FALSE(shortBar);
    EXPECT_EQ(bar, (VRect{155, 30, 15, 180}));
    // The drawn bar: its track, and its thumb at the top.
    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    auto pixel = [&](int inX, int inY) {
        const unsigned char* row = cairo_image_surface_get_data(image) + inY * cairo_image_surface_get_stride(image);
        return *reinterpret_cast<const uint32_t*>(row + inX * 4) & 0xFFFFFFu;
    };
    EXPECT_EQ(pixel(162, 40), 0xA0A0A0u);    // the thumb
    EXPECT_EQ(pixel(156, 150), 0xECECECu);   // the track
    cairo_surface_destroy(image);
    fs::remove(shot);
    EXPECT_EQ(topBefore, 1);
    EXPECT_EQ(topAfterPage, 10);
    EXPECT_EQ(topAfterDrag, 32);   // the last row shows whole at the bottom
    EXPECT_EQ(scrolledSideways, 300 - (160 - 15));
    EXPECT_GT(topAfter, 30);
    EXPECT_TRUE(lastInside);
}

// Under a private Xvfb, in a real GTK window: the wheel turned down over
// the list box (button 5 through XTEST) shows the rows below, turned up it
// comes back; a click on the drop-down opens its list as a pop-up window
// that takes the keys: Down moves to the second item, Return chooses it;
// opened again, Escape closes it without a choice.
TEST_F(DataEntryTest, InARealWindowTheWheelScrollsTheListAndTheDropDownOpensAsAPopUp)
{
    if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xvfb::Server& x = SharedDisplay();
    UseRealWindowsOn(x);
    if (HasFatalFailure())
        return;

    // Serves the display until inDone holds, at most inRounds turns.
    auto serveOnce = [&] {
        scanprocess(true, true);
        (void)server.ServePlatformEvents();
        server.UpdateAll();
        SyncGtkDisplay();
    };
    auto serve = [&](const std::function<bool()>& inDone, int inRounds = 2000) {
        for (int i = 0; i < inRounds && !inDone(); ++i)
            serveOnce();
        return inDone();
    };
    Session s;
    s.fForm = kLongListForm;
    s.fSetup = kLongListSetup;
    // The variable reads the choice once the dialog is over.
    s.fAfter = "vChosen:=aColours{aColours}";
    s.fRead = {"vChosen"};
    int32_t topDown = 0, topUp = 0, chosen = -2;
    bool listClosed = false, closedByEscape = false, focusBefore = false, focusAfter = false;
    s.fPlay = [&](VGuiDriver&, VWindow w) {
        ASSERT_TRUE(serve([&] { return GetGtkWindowXID(w) != 0 && GetGtkPaintCount() > 0; }));
        (void)serve([] { return false; }, 20);
        const std::string xid = std::to_string(GetGtkWindowXID(w));
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        auto* grid = entry != nullptr ? dynamic_cast<VFormListBox*>(entry->FindObjectByName(VString("lb"))) : nullptr;
        ASSERT_NE(grid, nullptr);
        int status = -1;
        const VPoint over = w.LocalToGlobal({60, 100});
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(over.x)), std::to_string(int(over.y))},
                  &status);
        ASSERT_EQ(status, 0);
        // One turn at a time: a process's queue keeps one wheel event.
        auto turn = [&](const char* inButton, int32_t inTop) {
            xvfb::Run({"xdotool", "click", inButton}, &status);
            EXPECT_EQ(status, 0);
            (void)serve([&] { return grid->GetTopRow() == inTop; });
        };
        for (int32_t top : {2, 3, 4})
            turn("5", top);
        topDown = grid->GetTopRow();
        for (int32_t top : {3, 2, 1})
            turn("4", top);
        topUp = grid->GetTopRow();

        // The pop-up holds the process until it closes: xdotool goes on by
        // itself while the process is served.
        const VPoint list = w.LocalToGlobal({250, 21});
        std::string out;
        EXPECT_TRUE(xvfb::RunServing(
            {"xdotool", "mousemove", "--sync", std::to_string(int(list.x)), std::to_string(int(list.y)), "click", "1",
             "sleep", "1", "key", "Down", "sleep", "0.3", "key", "Return", "sleep", "0.3"},
            [&] {
                serveOnce();
                return false;
            },
            out));
        (void)serve([] { return false; }, 20);
        auto* dropDown = dynamic_cast<VFormObject_DropDown*>(entry->FindObjectByName(VString("colour")));
        listClosed =
            dropDown != nullptr && (dropDown->GetDropDown() == nullptr || !dropDown->GetDropDown()->IsDropped());
        chosen = dropDown != nullptr ? dropDown->GetSelectedIndex() : -2;
        // Opened again, Escape closes it and the choice stays.
        EXPECT_TRUE(xvfb::RunServing(
            {"xdotool", "mousemove", "--sync", std::to_string(int(list.x)), std::to_string(int(list.y) + 1), "click",
             "1", "sleep", "1", "key", "Down", "sleep", "0.3", "key", "Escape", "sleep", "0.3"},
            [&] {
                serveOnce();
                return false;
            },
            out));
        (void)serve([] { return false; }, 20);
        closedByEscape = dropDown != nullptr &&
                         (dropDown->GetDropDown() == nullptr || !dropDown->GetDropDown()->IsDropped()) &&
                         dropDown->GetSelectedIndex() == 1;
        // The next click goes where it is made: the list box takes the
        // focus from the drop-down.
        focusBefore = entry->GetFocus() == dropDown;
        const VPoint row = w.LocalToGlobal({60, 45});
        xvfb::Run(
            {"xdotool", "mousemove", "--sync", std::to_string(int(row.x)), std::to_string(int(row.y)), "click", "1"},
            &status);
        focusAfter = serve([&] { return entry->GetFocus() == grid; }, 300);
        xvfb::Run({"xdotool", "windowfocus", "--sync", xid}, &status);
        xvfb::Run({"xdotool", "key", "Return"}, &status);
        ASSERT_TRUE(serve([&] { return !HasActive8ZTasks(); }));
    };
    Run(s);
    EXPECT_EQ(topDown, 4);
    EXPECT_EQ(topUp, 1);
    EXPECT_TRUE(listClosed);
    EXPECT_EQ(chosen, 1);   // "green"
    EXPECT_TRUE(closedByEscape);
    EXPECT_TRUE(focusBefore);
    EXPECT_TRUE(focusAfter);
    EXPECT_EQ(s.fValues["vChosen"], "green");
    SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
    server.Reset();
}

// Under a private Xvfb, in a real GTK window, the wheel turned down (button
// 5 through XTEST) over each view that scrolls shows what lies below, and
// turned up (button 4) comes back: one sign for the list box, the
// hierarchical list, a multi-line entry, a styled-document area and a page
// subform.
TEST_F(DataEntryTest, InARealWindowTheWheelScrollsEachViewTheWayItIsTurned)
{
    if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xvfb::Server& x = SharedDisplay();
    UseRealWindowsOn(x);
    if (HasFatalFailure())
        return;
    auto serve = [&](const std::function<bool()>& inDone, int inRounds = 2000) {
        for (int i = 0; i < inRounds && !inDone(); ++i) {
            scanprocess(true, true);
            (void)server.ServePlatformEvents();
            server.UpdateAll();
            SyncGtkDisplay();
        }
        return inDone();
    };
    ::mkdir((fRoot + "Project/Sources/Forms/Tall").c_str(), 0755);
    Write("Project/Sources/Forms/Tall/form.8ZForm", R"({"width": 150, "pages": [null, {"objects": {
      "top": {"type": "text", "text": "Top words", "left": 5, "top": 5, "width": 80, "height": 20},
      "deep": {"type": "text", "text": "Deep words", "left": 5, "top": 300, "width": 80, "height": 20}}}]})");
    std::string items;
    for (int i = 1; i <= 40; ++i)
        items += (i > 1 ? ",\"item " : "\"item ") + std::to_string(i) + "\"";
    Session s;
    s.fForm = R"({"width": 560, "height": 140, "pages": [null, {"objects": {
      "lb": {"type": "listbox", "left": 10, "top": 10, "width": 100, "height": 120, "dataSource": "aSel",
             "rowHeight": "20px", "headerHeight": "20px", "scrollbarHorizontal": "hidden",
             "columns": [{"name": "cRow", "dataSource": "aRows", "width": 80, "header": {"text": "Row"}}]},
      "tree": {"type": "list", "left": 120, "top": 10, "width": 100, "height": 120, "list": [)" +
              items + R"(]},
      "notes": {"type": "input", "dataSource": "vNotes", "multiline": "yes", "scrollbarVertical": "automatic",
                "left": 230, "top": 10, "width": 100, "height": 60},
      "doc": {"type": "write", "left": 340, "top": 10, "width": 100, "height": 60,
              "scrollbarVertical": "automatic"},
      "sub": {"type": "subform", "detailForm": "Tall", "left": 450, "top": 10, "width": 100, "height": 120,
              "scrollbarVertical": "visible"}
    }}]})";
    std::string notes = "L1";
    for (int i = 2; i <= 30; ++i)
        notes += "\\rL" + std::to_string(i);
    s.fSetup = "vEvents:=\"\"\nvNotes:=\"" + notes +
               "\"\nDeclare text array(aRows;40)\nFor ($i;1;40)\n"
               "aRows{$i}:=\"row \"+Value to text($i)\nEnd for";
    struct View {
        const char* fName;
        double fX, fY;                       // the mouse over it
        std::function<double()> fPosition;   // how far it is scrolled
        double fDown = -1, fUp = -1;
    };
    std::vector<View> views;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        ASSERT_TRUE(serve([&] { return GetGtkWindowXID(w) != 0 && GetGtkPaintCount() > 0; }));
        (void)serve([] { return false; }, 20);
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        auto* grid = dynamic_cast<VFormListBox*>(entry->FindObjectByName(VString("lb")));
        auto* tree = dynamic_cast<VFormObject_Tree*>(entry->FindObjectByName(VString("tree")));
        auto* text = dynamic_cast<VFormObject_TextEdit*>(entry->FindObjectByName(VString("notes")));
        auto* area = dynamic_cast<VFormObject_Write*>(entry->FindObjectByName(VString("doc")));
        VFormContext_runtime* inner = entry->GetSubformContext(entry->FindObjectByName(VString("sub")));
        ASSERT_TRUE(grid != nullptr && tree != nullptr && tree->GetTreeView() != nullptr && text != nullptr &&
                    text->HasTextEdit() && area != nullptr && inner != nullptr);
        VString lines("1");
        for (int i = 2; i <= 30; ++i)
            lines.AppendString(VString(("\r" + std::to_string(i)).c_str()));
        area->GetBoundDocument()->GetDocument()->ReplaceText(0, 0, lines);
        (void)serve([] { return false; }, 5);
        views = {
            {"list box", 60, 80, [&] { return double(grid->GetTopRow() - 1); }},
            {"hierarchical list", 170, 70, [&] { return tree->GetTreeView()->GetScrollPos().y; }},
            {"multi-line entry", 280, 40, [&] { return text->GetVFrameTextEdit()->GetScrollPosition().y; }},
            {"styled-document area", 390, 40, [&] { return area->GetVFrameTextEdit()->GetScrollPosition().y; }},
            {"page subform", 490, 70, [&] { return double(inner->GetVerticalScroll()); }},
        };
        int status = -1;
        for (View& view : views) {
            const VPoint over = w.LocalToGlobal({view.fX, view.fY});
            xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(over.x)), std::to_string(int(over.y))},
                      &status);
            EXPECT_EQ(status, 0);
            (void)serve([] { return false; }, 5);
            const double start = view.fPosition();
            xvfb::Run({"xdotool", "click", "5"}, &status);
            EXPECT_EQ(status, 0);
            // A wheel turned the wrong way moves nothing: a few hundred
            // rounds are plenty.
            (void)serve([&] { return view.fPosition() != start; }, 300);
            view.fDown = view.fPosition() - start;
            xvfb::Run({"xdotool", "click", "4"}, &status);
            EXPECT_EQ(status, 0);
            (void)serve([&] { return view.fPosition() == start; }, 300);
            view.fUp = view.fPosition() - start;
        }
        d.Key(kEscape, 0, VString(), w);
        ASSERT_TRUE(serve([&] { return !HasActive8ZTasks(); }));
    };
    Run(s);
    SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
    server.Reset();
    ASSERT_EQ(views.size(), 5u);
    for (const View& view : views) {
        EXPECT_GT(view.fDown, 0) << view.fName;
        EXPECT_EQ(view.fUp, 0) << view.fName;
    }
}

// Under a private Xvfb, a form larger than its window, in a real GTK
// window that shows the form's own scroll bars: each wheel step through
// XTEST over no object scrolls the form by a line of 10 the way it is
// turned (down, button 5, shows what lies below; up, 4, comes back; right,
// 7, and left, 6, sideways, as are down and up with shift held), the bars
// follow, and the window's pixels show the objects that were beyond the
// edge.
TEST_F(DataEntryTest, InARealWindowTheWheelScrollsTheWindowsFormAndItsBarsFollow)
{
    if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool") ||
        !xvfb::HasProgram("/usr/bin/import"))
        GTEST_SKIP() << "Xvfb, xdotool or import is not installed";
    xvfb::Server& x = SharedDisplay();
    UseRealWindowsOn(x);
    if (HasFatalFailure())
        return;
    auto serve = [&](const std::function<bool()>& inDone, int inRounds = 2000) {
        for (int i = 0; i < inRounds && !inDone(); ++i) {
            scanprocess(true, true);
            (void)server.ServePlatformEvents();
            server.UpdateAll();
            SyncGtkDisplay();
        }
        return inDone();
    };
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ovak-form-wheel-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The window shows 240 by 160 of the form: "deep" lies below its edge,
    // "far" to the right of it.
    Session s;
    s.fForm = R"({"width": 240, "height": 160, "pages": [null, {"objects": {
      "top": {"type": "rectangle", "left": 10, "top": 10, "width": 60, "height": 30, "fill": "#20A020"},
      "deep": {"type": "rectangle", "left": 20, "top": 162, "width": 80, "height": 40, "fill": "#D02020"},
      "far": {"type": "rectangle", "left": 238, "top": 40, "width": 60, "height": 40, "fill": "#2040D0"}
    }}]})";
    s.fWithWindowScrollBars = true;
    struct Step {
        const char* fButton;
        int fTurns;
        int32_t fHorizontal, fVertical;   // where the form is scrolled to after it
        VPoint fShown;                    // a point of the window ...
        uint32_t fColour;                 // ... and the colour it shows then
        bool fShift = false;              // turned with shift held
    };
    const Step kSteps[] = {
        {"5", 3, 0, 30, {60, 145}, 0xD02020u},   // the top of "deep" at 132
        {"4", 3, 0, 0, {40, 25}, 0x20A020u},     // "top" back
        {"7", 2, 20, 0, {230, 60}, 0x2040D0u},   // the left of "far" at 218
        {"6", 2, 0, 0, {40, 25}, 0x20A020u},
        // With shift held, the one wheel of a mouse scrolls sideways:
        // down goes right, up comes back.
        {"5", 2, 20, 0, {230, 60}, 0x2040D0u, true},
        {"4", 2, 0, 0, {40, 25}, 0x20A020u, true},
    };
    struct Seen {
        int32_t fHorizontal = -1, fVertical = -1;
        double fBarH = -1, fBarV = -1;
        uint32_t fColour = 0, fThumbV = 0, fBeforeThumbV = 0, fThumbH = 0, fBeforeThumbH = 0;
    };
    std::vector<Seen> seen;
    uint32_t deepBefore = 0, farBefore = 0;
    bool scroller = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        ASSERT_TRUE(serve([&] { return GetGtkWindowXID(w) != 0 && GetGtkPaintCount() > 0; }));
        (void)serve([] { return false; }, 20);
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        scroller = entry->GetScroller() != nullptr && entry->GetScroller()->GetVerticalBar() != nullptr &&
                   entry->GetScroller()->GetHorizontalBar() != nullptr;
        ASSERT_TRUE(scroller);
        // The window opens at the objects' size; the user makes it smaller.
        const std::string xid = std::to_string(GetGtkWindowXID(w));
        int status = -1;
        xvfb::Run({"xdotool", "windowsize", "--sync", xid, std::to_string(int(240 + entry->GetDeadHorizontalMargin())),
                   std::to_string(int(160 + entry->GetDeadVerticalMargin()))},
                  &status);
        EXPECT_EQ(status, 0);
        ASSERT_TRUE(serve([&] {
            return entry->GetHorizontalScrollViewSize() == 240 && entry->GetVerticalScrollViewSize() == 160;
        })) << entry->GetHorizontalScrollViewSize()
            << "x" << entry->GetVerticalScrollViewSize();
        (void)serve([] { return false; }, 20);
        int shots = 0;
        // The window as the display shows it; the colour at each point.
        auto shoot = [&](const std::vector<VPoint>& inPoints) {
            const fs::path file = dir / ("shot" + std::to_string(shots++) + ".png");
            int status = -1;
            xvfb::Run({"import", "-display", x.GetDisplay(), "-window", xid, "png24:" + file.string()}, &status);
            EXPECT_EQ(status, 0);
            std::vector<uint32_t> colours(inPoints.size(), 0);
            cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
            if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
                for (size_t i = 0; i < inPoints.size(); ++i) {
                    const int px = int(inPoints[i].x), py = int(inPoints[i].y);
                    if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(image) ||
                        py >= cairo_image_surface_get_height(image))
                        continue;
                    const unsigned char* row =
                        cairo_image_surface_get_data(image) + py * cairo_image_surface_get_stride(image);
                    colours[i] = *reinterpret_cast<const uint32_t*>(row + px * 4) & 0xFFFFFFu;
                }
            }
            cairo_surface_destroy(image);
            return colours;
        };
        {
            const std::vector<uint32_t> before = shoot({{60, 145}, {230, 60}});
            deepBefore = before[0];
            farBefore = before[1];
        }
        const VPoint over = w.LocalToGlobal({150, 100});
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(over.x)), std::to_string(int(over.y))},
                  &status);
        EXPECT_EQ(status, 0);
        (void)serve([] { return false; }, 5);
        for (const Step& step : kSteps) {
            SCOPED_TRACE(step.fButton);
            // One turn at a time: a process's queue keeps one wheel event.
            for (int i = 0; i < step.fTurns; ++i) {
                const int32_t h = entry->GetHorizontalScroll(), v = entry->GetVerticalScroll();
                if (step.fShift)
                    xvfb::Run({"xdotool", "keydown", "shift", "click", step.fButton, "keyup", "shift"}, &status);
                else
                    xvfb::Run({"xdotool", "click", step.fButton}, &status);
                EXPECT_EQ(status, 0);
                // A wheel turned the wrong way moves nothing: a few hundred
                // rounds are plenty.
                (void)serve([&] { return entry->GetHorizontalScroll() != h || entry->GetVerticalScroll() != v; }, 300);
            }
            (void)serve([] { return false; }, 20);   // everything drawn again
            VScrollBar* vertical = entry->GetScroller()->GetVerticalBar();
            VScrollBar* horizontal = entry->GetScroller()->GetHorizontalBar();
            Seen now;
            now.fHorizontal = entry->GetHorizontalScroll();
            now.fVertical = entry->GetVerticalScroll();
            now.fBarH = horizontal->GetValue();
            now.fBarV = vertical->GetValue();
            // Each thumb where its bar's value puts it, the track just
            // before it (drawn again as the thumb moved on).
            std::vector<VPoint> points{step.fShown};
            std::vector<bool> trackBefore;
            for (VScrollBar* bar : {vertical, horizontal}) {
                const VRect bounds = bar->GetBounds(), thumb = bar->GetThumbRect();
                const bool across = bar->IsHorizontal();
                points.push_back(across ? VPoint{bounds.x + thumb.x + thumb.width / 2, bounds.y + bounds.height / 2}
                                        : VPoint{bounds.x + bounds.width / 2, bounds.y + thumb.y + thumb.height / 2});
                points.push_back(across ? VPoint{bounds.x + thumb.x - 2, bounds.y + bounds.height / 2}
                                        : VPoint{bounds.x + bounds.width / 2, bounds.y + thumb.y - 2});
                trackBefore.push_back((across ? thumb.x : thumb.y) >= 2);
            }
            const std::vector<uint32_t> colours = shoot(points);
            now.fColour = colours[0];
            now.fThumbV = colours[1];
            now.fBeforeThumbV = trackBefore[0] ? colours[2] : 0xECECECu;
            now.fThumbH = colours[3];
            now.fBeforeThumbH = trackBefore[1] ? colours[4] : 0xECECECu;
            seen.push_back(now);
        }
        d.Key(kEscape, 0, VString(), w);
        ASSERT_TRUE(serve([&] { return !HasActive8ZTasks(); }));
    };
    Run(s);
    SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
    server.Reset();
    fs::remove_all(dir);
    ASSERT_TRUE(scroller);
    EXPECT_NE(deepBefore, 0xD02020u);   // below the edge at first
    EXPECT_NE(farBefore, 0x2040D0u);
    ASSERT_EQ(seen.size(), std::size(kSteps));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(std::string(kSteps[i].fButton) + (kSteps[i].fShift ? " with shift" : ""));
        EXPECT_EQ(seen[i].fVertical, kSteps[i].fVertical);
        EXPECT_EQ(seen[i].fHorizontal, kSteps[i].fHorizontal);
        EXPECT_EQ(seen[i].fBarV, double(kSteps[i].fVertical));
        EXPECT_EQ(seen[i].fBarH, double(kSteps[i].fHorizontal));
        EXPECT_EQ(seen[i].fColour, kSteps[i].fColour);
        EXPECT_EQ(seen[i].fThumbV, 0xA0A0A0u);
        EXPECT_EQ(seen[i].fBeforeThumbV, 0xECECECu);
        EXPECT_EQ(seen[i].fThumbH, 0xA0A0A0u);
        EXPECT_EQ(seen[i].fBeforeThumbH, 0xECECECu);
    }
}

// Under a private Xvfb, a form holding a control of each kind, drawn off
// screen as a screenshot of a form by name draws it, gives the pixels the
// display shows in its real GTK window: the window, the screenshot and
// print draw each control the one way.
TEST_F(DataEntryTest, AScreenshotOfEveryControlKindShowsWhatTheRealWindowShows)
{
    if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/import"))
        GTEST_SKIP() << "Xvfb or import is not installed";
    (void)VI_Manager::Init();   // the controls draw as in the application
    xvfb::Server& x = SharedDisplay();
    UseRealWindowsOn(x);
    if (HasFatalFailure())
        return;
    auto serve = [&](const std::function<bool()>& inDone, int inRounds = 2000) {
        for (int i = 0; i < inRounds && !inDone(); ++i) {
            scanprocess(true, true);
            (void)server.ServePlatformEvents();
            server.UpdateAll();
            SyncGtkDisplay();
        }
        return inDone();
    };
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ovak-every-control-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Session s;
    s.fForm = R"({"width": 420, "height": 340, "pages": [null, {"objects": {
      "l1": {"type": "text", "text": "Name", "left": 10, "top": 10, "width": 60, "height": 18},
      "e1": {"type": "input", "dataSource": "vName", "left": 80, "top": 10, "width": 120, "height": 20},
      "e2": {"type": "input", "dataSource": "vCity", "left": 80, "top": 36, "width": 120, "height": 20},
      "notes": {"type": "input", "dataSource": "vNotes", "multiline": "yes", "scrollbarVertical": "automatic",
                "left": 210, "top": 10, "width": 200, "height": 46},
      "c": {"type": "checkbox", "text": "Member", "dataSource": "vMember",
            "left": 10, "top": 64, "width": 100, "height": 20},
      "g": {"type": "groupBox", "text": "Size", "left": 120, "top": 62, "width": 170, "height": 50},
      "r1": {"type": "radio", "text": "Small", "radioGroup": "sz", "dataSource": "vSmall",
             "left": 130, "top": 80, "width": 70, "height": 20},
      "r2": {"type": "radio", "text": "Large", "radioGroup": "sz", "dataSource": "vLarge",
             "left": 205, "top": 80, "width": 70, "height": 20},
      "d": {"type": "dropdown", "dataSource": "aColours", "left": 10, "top": 120, "width": 120, "height": 22},
      "combo": {"type": "combo", "dataSource": "vCombo", "choiceList": ["One", "Two"],
                "left": 140, "top": 120, "width": 120, "height": 22},
      "tabs": {"type": "tab", "labels": ["One", "Two"], "left": 270, "top": 118, "width": 140, "height": 26},
      "lb": {"type": "listbox", "dataSource": "vRows", "left": 10, "top": 150, "width": 150, "height": 70,
             "columns": [{"name": "col", "dataSource": "aColours"}]},
      "tree": {"type": "list", "list": [{"value": "a", "children": ["a1"]}, "b"],
               "left": 170, "top": 150, "width": 100, "height": 70},
      "notes2": {"type": "write", "dataSource": "vDoc", "left": 280, "top": 150, "width": 130, "height": 70},
      "level": {"type": "progress", "dataSource": "vLevel", "max": 100,
                "left": 10, "top": 230, "width": 100, "height": 16},
      "scale": {"type": "ruler", "dataSource": "vScale", "left": 120, "top": 230, "width": 100, "height": 16},
      "count": {"type": "stepper", "dataSource": "vCount", "left": 230, "top": 228, "width": 16, "height": 22},
      "keys": {"type": "buttonGrid", "columnCount": 4, "rowCount": 3,
               "left": 260, "top": 228, "width": 90, "height": 40},
      "split": {"type": "splitter", "left": 360, "top": 228, "width": 5, "height": 40},
      "box": {"type": "rectangle", "left": 10, "top": 256, "width": 60, "height": 30},
      "disc": {"type": "oval", "left": 80, "top": 256, "width": 30, "height": 30},
      "rule": {"type": "line", "left": 120, "top": 270, "width": 120, "height": 0},
      "ok": {"type": "button", "text": "OK", "action": "accept",
             "left": 10, "top": 300, "width": 60, "height": 24},
      "cancel": {"type": "button", "text": "Cancel", "action": "cancel",
                 "left": 80, "top": 300, "width": 60, "height": 24}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvName:=\"Ana\"\nvCity:=\"Oslo\"\nvNotes:=\"First line\\rSecond\"\n"
               "vCombo:=\"Two\"\nDeclare text array(aColours;3)\naColours{1}:=\"Red\"\n"
               "aColours{2}:=\"Green\"\naColours{3}:=\"Blue\"\naColours:=2";
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        ASSERT_TRUE(serve([&] { return GetGtkWindowXID(w) != 0 && GetGtkPaintCount() > 0; }));
        // The values a form gives its controls at load, then everything
        // drawn.
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        (void)serve([] { return false; }, 20);
        int status = -1;
        xvfb::Run({"import", "-display", x.GetDisplay(), "-window", std::to_string(GetGtkWindowXID(w)),
                   "png24:" + (dir / "x11.png").string()},
                  &status);
        EXPECT_EQ(status, 0);
        // The same form loaded off screen in the process, as a screenshot of
        // a form by name loads it.
        VFormContext_runtime offscreen(entry->GetDatabase(), nullptr, entry->GetLanguageContext());
        ASSERT_TRUE(offscreen.LoadForm(entry->GetForm()));
        std::unique_ptr<VPicture> picture(offscreen.TakeScreenshot());
        ASSERT_TRUE(picture);
        std::ofstream(dir / "offscreen.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(picture->GetDataPtr()), std::streamsize(picture->GetDataSize()));
        d.Key(kEscape, 0, VString(), w);
        ASSERT_TRUE(serve([&] { return !HasActive8ZTasks(); }));
    };
    Run(s);
    SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
    server.Reset();
    cairo_surface_t* window = cairo_image_surface_create_from_png((dir / "x11.png").c_str());
    cairo_surface_t* shot = cairo_image_surface_create_from_png((dir / "offscreen.png").c_str());
    ASSERT_EQ(cairo_surface_status(window), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
    const int width = std::min(cairo_image_surface_get_width(window), cairo_image_surface_get_width(shot));
    const int height = std::min(cairo_image_surface_get_height(window), cairo_image_surface_get_height(shot));
    EXPECT_GE(width, 410);
    EXPECT_GE(height, 330);
    // The first entry has the focus in the window, its text selected and
    // its caret blinking: it is left out. The default look of the window's
    // buttons is the window's own.
    size_t differing = 0;
    auto pixel = [](cairo_surface_t* inImage, int inX, int inY) {
        const unsigned char* row =
            cairo_image_surface_get_data(inImage) + inY * cairo_image_surface_get_stride(inImage);
        return *reinterpret_cast<const uint32_t*>(row + inX * 4);
    };
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px) {
            const uint32_t a = pixel(window, px, y), b = pixel(shot, px, y);
            int distance = 0;
            for (int channel = 0; channel < 24; channel += 8)
                distance = std::max(distance, std::abs(int((a >> channel) & 0xFF) - int((b >> channel) & 0xFF)));
            const bool focused = px >= 78 && px < 202 && y >= 8 && y < 32;
            differing += distance > 16 && !focused;
        }
    cairo_surface_destroy(window);
    cairo_surface_destroy(shot);
    EXPECT_LE(double(differing) / double(width * height), 0.001) << differing << " pixels differ, in " << dir;
    if (!HasFailure())
        fs::remove_all(dir);
}

// Numeric controls bound to variables start at 0 when their form loads,
// whatever their variables held; the interprocess prefixes bind the
// interprocess variable.
TEST_F(DataEntryTest, ButtonsAndCheckBoxesBoundToVariablesStartAtZero)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "b": {"type": "button", "text": "B", "left": 0, "top": 0, "width": 40, "height": 20, "dataSource": "vB"},
      "c": {"type": "checkbox", "text": "C", "left": 0, "top": 30, "width": 40, "height": 20, "dataSource": "vC"},
      "s": {"type": "button", "text": "S", "left": 0, "top": 60, "width": 40, "height": 20, "dataSource": "<>vShared"},
      "e": {"type": "input", "left": 0, "top": 90, "width": 50, "height": 20, "dataSource": "vE"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvB:=\"text\"\nvC:=True\n<>vShared:=\"x\"\nvShared:=\"process\"\nvE:=\"kept\"";
    s.fAfter =
        "vBText:=Value to text(vB)\nvCText:=Value to text(vC)\nvSText:=Value to text(<>vShared)\nvPText:=vShared";
    s.fRead = {"vBText", "vCText", "vSText", "vPText", "vE"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vBText"], "0");
    EXPECT_EQ(s.fValues["vCText"], "0");
    EXPECT_EQ(s.fValues["vSText"], "0");
    EXPECT_EQ(s.fValues["vPText"], "process");   // the process variable of that name is left alone
    EXPECT_EQ(s.fValues["vE"], "kept");
}

// A variable that a method changes makes its object redraw at the next
// synchronisation, and other objects stay as they are; typing redraws
// the entry typed into and nothing else.
TEST_F(DataEntryTest, ObjectsRedrawWhenTheirVariablesChangeElsewhere)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/set.8Zm", "vName:=\"changed\"");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "name": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vName"},
      "other": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "dataSource": "vOther"},
      "set": {"type": "button", "text": "Set", "left": 10, "top": 80, "width": 80, "height": 24, "focusable": false,
              "method": "ObjectMethods/set.8Zm", "events": ["onClick"]}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvName:=\"a\"\nvOther:=\"b\"";
    s.fRead = {"vName", "vOther"};
    const VRect nameRect{10, 10, 100, 20}, otherRect{10, 40, 100, 20};
    bool nameDirtyAfterClick = false, otherDirtyAfterClick = true, nameDirtyAfterTyping = false,
         otherDirtyAfterTyping = true;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VWindowServer& windows = VWindowServer::Get();
        windows.Update(w);
        d.Click(w, {20, 90});
        Pass();
        nameDirtyAfterClick = windows.GetDirtyRegion(w).Overlaps(nameRect);
        otherDirtyAfterClick = windows.GetDirtyRegion(w).Overlaps(otherRect);
        windows.Update(w);
        // Typed into the focused entry, which redraws its own text only,
        // and written through it.
        d.Type(VString("typed"), w);
        Pass();
        nameDirtyAfterTyping = windows.GetDirtyRegion(w).Overlaps(nameRect);
        otherDirtyAfterTyping = windows.GetDirtyRegion(w).Overlaps(otherRect);
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(nameDirtyAfterClick);
    EXPECT_FALSE(otherDirtyAfterClick);
    EXPECT_TRUE(nameDirtyAfterTyping);
    EXPECT_FALSE(otherDirtyAfterTyping);
    EXPECT_EQ(s.fValues["vName"], "typed");
    EXPECT_EQ(s.fValues["vOther"], "b");
}

namespace {

// Points the user's configuration folder (where memorized geometries
// go) at a folder of the test while it lives.
class ScopedConfigHome {
public:
    explicit ScopedConfigHome(const std::string& inFolder)
    {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        fHad = previous != nullptr;
        fSaved = fHad ? previous : "";
        ::mkdir(inFolder.c_str(), 0755);
        ::setenv("XDG_CONFIG_HOME", inFolder.c_str(), 1);
    }
    ~ScopedConfigHome()
    {
        if (fHad)
            ::setenv("XDG_CONFIG_HOME", fSaved.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    bool fHad = false;
    std::string fSaved;
};

// The path and text of the file of that name under inFolder; empty when none.
void FindGeometryFile(const std::string& inFolder, const char* inName, std::string& outPath, std::string& outText)
{
    for (const auto& item : std::filesystem::recursive_directory_iterator(inFolder))
        if (item.path().filename() == inName)
            outPath = item.path().string();
    if (outPath.empty())
        return;
    std::ifstream in(outPath);
    outText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}   // namespace

// A form that memorizes its geometry comes back as it was left: window
// bounds, object bounds, hidden states, memorized values and the array
// element chosen, from one file per form under "[projectForm]".
TEST_F(DataEntryTest, AFormThatMemorizesItsGeometryComesBackAsItWasLeft)
{
    const std::string config = fRoot + "config";
    const ScopedConfigHome home(config);
    const char* kForm = R"({"memorizeGeometry": true, "geometryStamp": 3, "pages": [null, {"objects": {
      "name": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vName",
               "memorizeValue": true},
      "moved": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "dataSource": "vMoved"},
      "hide": {"type": "input", "left": 10, "top": 70, "width": 100, "height": 20, "dataSource": "vHide"},
      "list": {"type": "dropdown", "left": 10, "top": 100, "width": 100, "height": 20, "dataSource": "aList",
               "memorizeValue": true}
    }}]})";
    const std::string kArray = "Declare text array(aList;3)\naList{1}:=\"a\"\naList{2}:=\"b\"\naList{3}:=\"c\"";
    const VRect movedTo{60, 45, 80, 25};
    VRect windowLeft;

    Session first;
    first.fForm = kForm;
    first.fSetup = "vEvents:=\"\"\nvName:=\"first\"\n" + kArray;
    first.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        (void)entry->FindObjectByName(VString("moved"))->SetDesignRect(movedTo, true, kDesignRectReason_User);
        entry->FindObjectByName(VString("hide"))->SetHidden(true);
        VDataSource_array list(entry->FindObjectByName(VString("list"))->GetDataSource());
        list.SetCurrentIndex(2);
        ASSERT_EQ(list.Flush(), kDS_OK);
        VWindowServer::Get().MoveTo(w, 320, 210);
        windowLeft = w.GetContentRect();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(first);
    EXPECT_TRUE(first.fResult);

    // One file, in the project forms' folder, with the keys of the format.
    std::string path, text;
    FindGeometryFile(config, "Entry.json", path, text);
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("/[projectForm]/Entry.json"), std::string::npos) << path;
    VJSONValue root;
    ASSERT_EQ(VJSONImporter::ParseString(VString(text.c_str()), root), VE_OK);
    ASSERT_NE(root.GetObject(), nullptr);
    std::set<std::string> keys;
    for (VJSONPropertyConstIterator it(root.GetObject()); it; ++it)
        keys.insert(it.GetName().ToStdString());
    EXPECT_EQ(keys, (std::set<std::string>{"geometryStamp", "bounds", "sizeX", "sizeY", "minX", "minY", "maxX", "maxY",
                                           "resizeX", "resizeY", "page", "objects"}));
    const VJSONObject* objects = root.GetObject()->GetProperty(VString("objects")).GetObject();
    ASSERT_NE(objects, nullptr);
    const VJSONObject* shown = objects->GetProperty(VString("moved")).GetObject();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->HasProperty(VString("hidden")));   // shown objects write no "hidden"
    EXPECT_FALSE(shown->HasProperty(VString("value")));    // nor a value they do not memorize

    Session second;
    second.fForm = kForm;
    second.fSetup = "vEvents:=\"\"\nvName:=\"other\"\n" + kArray;
    second.fRead = {"vName"};
    VRect movedBack, windowBack;
    bool hiddenBack = false;
    int32_t elementBack = 0;
    second.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        movedBack = entry->FindObjectByName(VString("moved"))->GetDesignRect();
        hiddenBack = entry->FindObjectByName(VString("hide"))->IsHidden();
        VDataSource_array list(entry->FindObjectByName(VString("list"))->GetDataSource());
        elementBack = list.GetCurrentIndex();
        windowBack = w.GetContentRect();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(second);
    EXPECT_EQ(movedBack, movedTo);
    EXPECT_TRUE(hiddenBack);
    EXPECT_EQ(elementBack, 2);
    EXPECT_EQ(windowBack, windowLeft);
    EXPECT_EQ(second.fValues["vName"], "first");
}

// The memorized geometry of a form nests the forms its page subforms show,
// two levels deep: the inner objects' bounds, hidden states and memorized
// values are written under "subforms" by object name and come back when
// the form opens again.
TEST_F(DataEntryTest, AMemorizedGeometryNestsTheFormsOfItsSubforms)
{
    const std::string config = fRoot + "config";
    const ScopedConfigHome home(config);
    for (const char* d : {"Project/Sources/Forms/Inner", "Project/Sources/Forms/Leaf"})
        ::mkdir((fRoot + d).c_str(), 0755);
    Write("Project/Sources/Forms/Inner/form.8ZForm", R"({"pages": [null, {"objects": {
      "innerMoved": {"type": "input", "left": 0, "top": 0, "width": 60, "height": 20, "dataSource": "vInnerMoved"},
      "innerHidden": {"type": "input", "left": 0, "top": 30, "width": 60, "height": 20, "dataSource": "vInnerHidden"},
      "innerValue": {"type": "input", "left": 0, "top": 60, "width": 60, "height": 20, "dataSource": "vInnerValue",
                     "memorizeValue": true},
      "deep": {"type": "subform", "detailForm": "Leaf", "left": 100, "top": 0, "width": 100, "height": 80}}}]})");
    Write("Project/Sources/Forms/Leaf/form.8ZForm", R"({"pages": [null, {"objects": {
      "leafMoved": {"type": "input", "left": 0, "top": 0, "width": 40, "height": 20, "dataSource": "vLeafMoved"}
    }}]})");
    const char* kForm = R"({"memorizeGeometry": true, "geometryStamp": 5, "pages": [null, {"objects": {
      "sub": {"type": "subform", "detailForm": "Inner", "left": 10, "top": 10, "width": 220, "height": 100}}}]})";
    // Short enough to stay single-line: Return accepts the dialog.
    const VRect innerTo{5, 3, 50, 20}, leafTo{20, 30, 45, 18};
    auto contexts = [](VWindow w, VFormContext_runtime*& outInner, VFormContext_runtime*& outLeaf) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        outInner = entry != nullptr ? entry->GetSubformContext(entry->FindObjectByName(VString("sub"))) : nullptr;
        outLeaf =
            outInner != nullptr ? outInner->GetSubformContext(outInner->FindObjectByName(VString("deep"))) : nullptr;
    };

    Session first;
    first.fForm = kForm;
    first.fSetup = "vEvents:=\"\"\nvInnerValue:=\"kept\"";
    first.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormContext_runtime *inner = nullptr, *leaf = nullptr;
        contexts(w, inner, leaf);
        ASSERT_NE(inner, nullptr);
        ASSERT_NE(leaf, nullptr);
        (void)inner->FindObjectByName(VString("innerMoved"))->SetDesignRect(innerTo, true, kDesignRectReason_User);
        inner->FindObjectByName(VString("innerHidden"))->SetHidden(true);
        (void)leaf->FindObjectByName(VString("leafMoved"))->SetDesignRect(leafTo, true, kDesignRectReason_User);
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(first);
    EXPECT_TRUE(first.fResult);

    std::string path, text;
    FindGeometryFile(config, "Entry.json", path, text);
    ASSERT_FALSE(path.empty());
    VJSONValue root;
    ASSERT_EQ(VJSONImporter::ParseString(VString(text.c_str()), root), VE_OK);
    auto child = [](const VJSONObject* inObject, const char* inName) -> const VJSONObject* {
        return inObject != nullptr ? inObject->GetProperty(VString(inName)).GetObject() : nullptr;
    };
    const VJSONObject* sub = child(child(root.GetObject(), "subforms"), "sub");
    EXPECT_NE(child(child(sub, "objects"), "innerMoved"), nullptr) << text;
    EXPECT_NE(child(child(sub, "objects"), "innerValue"), nullptr) << text;
    EXPECT_NE(child(child(child(child(sub, "subforms"), "deep"), "objects"), "leafMoved"), nullptr) << text;
    // The inner forms' objects are not mixed into the outer form's.
    EXPECT_EQ(child(child(root.GetObject(), "objects"), "innerMoved"), nullptr) << text;

    Session second;
    second.fForm = kForm;
    second.fSetup = "vEvents:=\"\"\nvInnerValue:=\"other\"";
    second.fRead = {"vInnerValue"};
    VRect innerBack, leafBack;
    bool hiddenBack = false;
    second.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormContext_runtime *inner = nullptr, *leaf = nullptr;
        contexts(w, inner, leaf);
        ASSERT_NE(inner, nullptr);
        ASSERT_NE(leaf, nullptr);
        innerBack = inner->FindObjectByName(VString("innerMoved"))->GetDesignRect();
        hiddenBack = inner->FindObjectByName(VString("innerHidden"))->IsHidden();
        leafBack = leaf->FindObjectByName(VString("leafMoved"))->GetDesignRect();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(second);
    EXPECT_EQ(innerBack, innerTo);
    EXPECT_TRUE(hiddenBack);
    EXPECT_EQ(leafBack, leafTo);
    EXPECT_EQ(second.fValues["vInnerValue"], "kept");
}

// A button runs its click event and then its action; "deleteRecord" asks
// first and runs the event only when the deletion goes ahead.
TEST_F(DataEntryTest, ButtonsRunTheirEventThenTheirActionButDeleteRecordFirst)
{
    struct Case {
        const char* action;
        int32_t answer;   // the delete question's button: 0 yes, 1 no; -1 none asked
        const char* events;
        bool result;
    };
    const Case cases[] = {
        {"deleteRecord", 1, "", false},
        {"deleteRecord", 0, "onClick:b;", false},
        {"accept", -1, "onClick:b;onValidate:b;", true},
    };
    for (const Case& c : cases) {
        Session s;
        s.fForm = std::string(R"({"pages": [null, {"objects": {
          "b": {"type": "button", "text": "B", "left": 0, "top": 0, "width": 60, "height": 20, "focusable": false,
                "action": ")") +
                  c.action + R"(", "method": "ObjectMethods/log.8Zm", "events": ["onClick", "onValidate"]}
        }}]})";
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            if (c.answer >= 0)
                d.AnswerNextAlert(c.answer);
            d.Click(w, {10, 10});
            Pass();
            if (c.answer == 1) {   // refused: the dialog stays open
                auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
                EXPECT_TRUE(entry != nullptr && !entry->IsDone()) << c.action;
                d.Key(kEscape, 0, VString(), w);
                Pass();
            }
        };
        Run(s);
        EXPECT_EQ(s.fValues["vEvents"], c.events) << c.action << " " << c.answer;
        EXPECT_EQ(s.fResult, c.result) << c.action << " " << c.answer;
    }
}

// Dragging a pushing splitter with the mouse: the list on its left grows,
// the panel on its right is pushed, and the splitter's onClick runs.
TEST_F(DataEntryTest, DraggingAPushingSplitterMovesBothSidesAndRunsItsMethod)
{
    Session s;
    s.fForm = R"({"width": 400, "height": 200, "pages": [null, {"objects": {
      "list": {"type": "rectangle", "left": 10, "top": 20, "width": 90, "height": 80, "sizingX": "grow"},
      "split": {"type": "splitter", "left": 100, "top": 10, "width": 6, "height": 100, "splitterMode": "move",
                "method": "ObjectMethods/log.8Zm", "events": ["onClick"]},
      "panel": {"type": "rectangle", "left": 130, "top": 20, "width": 100, "height": 80, "sizingX": "move"}
    }}]})";
    VRect list, split, panel;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        d.Drag(w, {103, 50}, {133, 60}, 3);
        // The process follows the mouse at its idle passes and at the release.
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (entry->FindObjectByName(VString("panel"))->GetDesignRect().x != 160 &&
               VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        Pass();
        list = entry->FindObjectByName(VString("list"))->GetDesignRect();
        split = entry->FindObjectByName(VString("split"))->GetDesignRect();
        panel = entry->FindObjectByName(VString("panel"))->GetDesignRect();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(list, (VRect{10, 20, 120, 80}));
    EXPECT_EQ(split, (VRect{130, 10, 6, 100}));
    EXPECT_EQ(panel, (VRect{160, 20, 100, 80}));
    EXPECT_NE(s.fValues["vEvents"].find("onClick:split;"), std::string::npos) << s.fValues["vEvents"];
}

// A double click on a splitter runs its double-click event and drags
// nothing; its first click, a press without a move, moves nothing either.
TEST_F(DataEntryTest, ADoubleClickOnASplitterRunsItsDoubleClickEvent)
{
    Session s;
    s.fForm = R"({"width": 400, "height": 200, "pages": [null, {"objects": {
      "split": {"type": "splitter", "left": 100, "top": 10, "width": 6, "height": 100,
                "method": "ObjectMethods/log.8Zm", "events": ["onDoubleClick"]}
    }}]})";
    VRect split;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        d.DoubleClick(w, {103, 50});
        Pass();
        split = entry->FindObjectByName(VString("split"))->GetDesignRect();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "onDoubleClick:split;");
    EXPECT_EQ(split, (VRect{100, 10, 6, 100}));
}

// An invisible button runs its click event for a click and its
// double-click event for the second click of a double click.
TEST_F(DataEntryTest, AnInvisibleButtonTellsADoubleClickApart)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "hidden": {"type": "button", "display": false, "left": 0, "top": 0, "width": 40, "height": 20,
                 "focusable": false, "method": "ObjectMethods/log.8Zm", "events": ["onClick", "onDoubleClick"]}
    }}]})";
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Click(w, {10, 10});
        Pass();
        d.GetClock().Advance(120);   // the next press starts a new click
        d.DoubleClick(w, {10, 10});
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "onClick:hidden;onClick:hidden;onDoubleClick:hidden;");
}

// A method that gives a splitter's variable a new value moves the splitter
// by it, with the objects it pushes, when the event cycle ends; a move past
// the splitter's limits stops at them, and the same value again moves
// nothing.
TEST_F(DataEntryTest, ASplitterWhoseVariableAMethodChangesMovesByTheValue)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/move.8Zm",
          "If (Form event.objectName=\"far\")\nvSplit:=-5000\nElse\nvSplit:=30\nEnd if");
    Session s;
    s.fForm = R"({"width": 400, "height": 200, "pages": [null, {"objects": {
      "list": {"type": "rectangle", "left": 10, "top": 20, "width": 90, "height": 80, "sizingX": "grow"},
      "split": {"type": "splitter", "left": 100, "top": 10, "width": 6, "height": 100, "splitterMode": "move",
                "dataSource": "vSplit"},
      "panel": {"type": "rectangle", "left": 130, "top": 20, "width": 100, "height": 80, "sizingX": "move"},
      "go": {"type": "button", "text": "Go", "left": 10, "top": 150, "width": 60, "height": 24, "focusable": false,
             "method": "ObjectMethods/move.8Zm", "events": ["onClick"]},
      "far": {"type": "button", "text": "Far", "left": 100, "top": 150, "width": 60, "height": 24,
              "focusable": false, "method": "ObjectMethods/move.8Zm", "events": ["onClick"]}
    }}]})";
    s.fSetup = "vSplit:=0";
    std::vector<double> splitAt, panelAt;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        auto place = [&] {
            splitAt.push_back(entry->FindObjectByName(VString("split"))->GetDesignRect().x);
            panelAt.push_back(entry->FindObjectByName(VString("panel"))->GetDesignRect().x);
        };
        d.Click(w, {20, 160});   // 30: the splitter and the panel move by 30
        Pass();
        place();
        entry->AddSlide(entry->FindObjectByName(VString("split")), 0);   // nothing queued
        entry->CheckSliders();
        d.GetClock().Advance(60);
        d.Click(w, {20, 160});   // 30 again: no move
        Pass();
        place();
        d.GetClock().Advance(60);
        d.Click(w, {110, 160});   // far past the limit: stops at it
        Pass();
        place();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    ASSERT_EQ(splitAt.size(), 3u);
    EXPECT_EQ(splitAt[0], 130);
    EXPECT_EQ(panelAt[0], 160);
    EXPECT_EQ(splitAt[1], 130);
    EXPECT_EQ(panelAt[1], 160);
    // The list that grows with the splitter's move keeps its left edge.
    EXPECT_EQ(splitAt[2], 10);
    EXPECT_EQ(panelAt[2] - splitAt[2], 30);
}

// A method gives a splitter's variable a distance: once the cycle ends the
// splitter moves by it with the objects around it, as far as its limits
// let it; a distance of 0 moves nothing.
TEST_F(DataEntryTest, ASplitterMovesByTheDistanceAMethodGivesItsVariable)
{
    struct Case {
        const char* fCode;
        double fSplitX, fPanelX, fListWidth;
    };
    const Case cases[] = {
        {"vSplit:=20", 120, 150, 110},
        {"vSplit:=-30", 70, 100, 60},
        {"vSplit:=0", 100, 130, 90},
        {"vSplit:=5000", 300, 330, 290},   // the pushed panel stops at the form's right side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCode);
        Write("Project/Sources/Forms/Entry/ObjectMethods/slide.8Zm", c.fCode);
        Session s;
        s.fForm = R"({"width": 400, "height": 200, "pages": [null, {"objects": {
          "list": {"type": "rectangle", "left": 10, "top": 20, "width": 90, "height": 80, "sizingX": "grow"},
          "split": {"type": "splitter", "left": 100, "top": 10, "width": 6, "height": 100, "splitterMode": "move",
                    "dataSource": "vSplit"},
          "panel": {"type": "rectangle", "left": 130, "top": 20, "width": 70, "height": 80, "sizingX": "move"},
          "go": {"type": "button", "text": "Go", "left": 10, "top": 150, "width": 60, "height": 20,
                 "focusable": false, "method": "ObjectMethods/slide.8Zm", "events": ["onClick"]}
        }}]})";
        VRect list, split, panel;
        size_t pending = 1;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            d.Click(w, {20, 160});
            Pass();
            list = entry->FindObjectByName(VString("list"))->GetDesignRect();
            split = entry->FindObjectByName(VString("split"))->GetDesignRect();
            panel = entry->FindObjectByName(VString("panel"))->GetDesignRect();
            pending = entry->GetPendingSlideCount();
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(split.x, c.fSplitX);
        EXPECT_EQ(panel.x, c.fPanelX);
        EXPECT_EQ(list.width, c.fListWidth);
        EXPECT_EQ(pending, 0u);
    }
}

// The font panel and the colour panel report on the main task: their
// choices reach the focused entry of the dialog run by another process.
TEST_F(DataEntryTest, PanelChoicesReachTheFocusedObjectInItsProcess)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "name": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vName"}
    }}]})";
    std::string font;
    int16_t size = 0;
    VColor fill;
    int32_t changes = 0;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(VPickerDlgDelegate::GetTargetWindow(), w);
        VPickerDlgDelegate::Init();
        VRefPtr<VFont> chosen = AdoptRef(VFontMgr::RetainFont(VString("DejaVu Serif"), 0, 17));
        VFontPanel::Get()->ChooseFont(chosen.Get());
        VColorPanel::Get()->ChooseColor(VColor(10, 20, 30));
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (entry->GetPanelChangeCount() < 2 && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        changes = entry->GetPanelChangeCount();
        // A choice finds its form again when it runs: not when that window
        // shows another form meanwhile, nor when the window is gone.
        const int32_t number = Get8ZWindowID(w);
        EXPECT_EQ(VPanelChangeEvent(number, entry->GetContextID(), EPanelChange::kColor, nullptr, {}).GetTarget(),
                  entry);
        EXPECT_EQ(VPanelChangeEvent(number, entry->GetContextID() + 1, EPanelChange::kColor, nullptr, {}).GetTarget(),
                  nullptr);
        EXPECT_EQ(
            VPanelChangeEvent(number + 1000, entry->GetContextID(), EPanelChange::kColor, nullptr, {}).GetTarget(),
            nullptr);
        const lienobj* record = entry->FindObjectByName(VString("name"))->GetActiveRecord();
        font = record->font.GetFontName().ToStdString();
        size = record->font.GetSize();
        fill = record->drawing.GetFillColor().GetColor();
        VPickerDlgDelegate::DeInit();
        EXPECT_EQ(VFontPanel::Get()->GetDelegate(), nullptr);
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(font, "DejaVu Serif");
    EXPECT_EQ(size, 17);
    EXPECT_EQ(fill, VColor(10, 20, 30));
}

// ---------------------------------------------------------------------------
// Text entry objects typed into through the normal event road.

namespace {

VFormObject_TextEdit* TextEntry(VWindow inWindow, const char* inName)
{
    auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(inWindow));
    return entry == nullptr ? nullptr : dynamic_cast<VFormObject_TextEdit*>(entry->FindObjectByName(VString(inName)));
}

std::string ViewText(VFormObject_TextEdit* inObject)
{
    return inObject != nullptr && inObject->HasTextEdit() ? inObject->GetVFrameTextEdit()->GetText().ToStdString()
                                                          : "<no view>";
}

// The window point of a character offset of an entry 200 wide at x 10, on
// the line at inY.
VPoint PointAtOffset(VFormObject_TextEdit* inEntry, int32_t inOffset, double inY)
{
    for (double x = 10; x < 210; x += 0.5)
        if (inEntry->OffsetAt(VPoint{x, inY}) >= inOffset)
            return VPoint{x, inY};
    return VPoint{209, inY};
}

size_t Occurrences(const std::string& inText, const std::string& inPart)
{
    size_t count = 0;
    for (size_t at = inText.find(inPart); at != std::string::npos; at = inText.find(inPart, at + 1))
        ++count;
    return count;
}

}   // namespace

// Each entry kind: the entry form while focused, the value stored when the
// entry is left (On Data Change once), and the display form after.
TEST_F(DataEntryTest, TypedTextOfEachKindIsStoredOnceAndShownInItsDisplayFormAfterLeaving)
{
    struct Case {
        const char* hint;
        const char* extra;   // more properties of the entry
        const char* setup;   // the variable's first value
        const char* typed;
        const char* stored;   // Value to text of the variable after (JSON Stringify of an object)
        const char* shown;    // the entry's text once left
    };
    const Case cases[] = {
        {"text", "", "vV:=\"old\"", "hello", "hello", "hello"},
        {"number", R"(, "numberFormat": "###0.00")", "vV:=1", "2.5", "2.5", "2.50"},
        {"integer", "", "vV:=0", "42", "42", "42"},
        {"date", "", "vV:=!2020-01-01!", "12/17/2026", "12/17/26", "12/17/2026"},
        {"time", "", "vV:=?00:00:00?", "10:30:00", "10:30:00", "10:30:00"},
        {"object", "", "vV:=New object", R"({"a":1})", R"({"a":1})", "{\n\t\"a\": 1\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        Session s;
        s.fForm = std::string(R"({"pages": [null, {"objects": {
          "v": {"type": "input", "left": 0, "top": 0, "width": 80, "height": 20, "dataSource": "vV",
                "dataSourceTypeHint": ")") +
                  c.hint + R"(", "method": "ObjectMethods/log.8Zm", "events": ["onDataChange"])" + c.extra + R"(},
          "w": {"type": "input", "left": 0, "top": 30, "width": 80, "height": 20, "dataSource": "vW"}
        }}]})";
        s.fSetup = std::string("vEvents:=\"\"\n") + c.setup;
        s.fAfter =
            std::string("vVText:=") + (std::string(c.hint) == "object" ? "JSON Stringify" : "Value to text") + "(vV)";
        s.fRead = {"vEvents", "vVText"};
        std::string focusedText, shownText, afterSecondTab;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            d.Type(VString(c.typed), w);   // replaces the whole text, selected at the focus
            Pass();
            focusedText = ViewText(TextEntry(w, "v"));
            d.Key(kTab, 0, VString("\t"), w);
            Pass();
            shownText = ViewText(TextEntry(w, "v"));
            d.Key(kTab, 0, VString("\t"), w);   // back, and away again unchanged
            d.Key(kTab, 0, VString("\t"), w);
            Pass();
            afterSecondTab = ViewText(TextEntry(w, "v"));
            d.Key(kReturn, 0, VString("\r"), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(focusedText, c.typed);
        EXPECT_EQ(shownText, c.shown);
        EXPECT_EQ(afterSecondTab, c.shown);
        EXPECT_EQ(s.fValues["vVText"], c.stored);
        EXPECT_EQ(Occurrences(s.fValues["vEvents"], "onDataChange"), 1u) << s.fValues["vEvents"];
    }
}

// A positional mask: the entry shows the mask, typing fills its positions
// and skips its literals, backspace writes the placeholder back, the raw
// characters are stored; a free mask filters and upper-cases.
TEST_F(DataEntryTest, MasksShapeTypingAndTheRawValueIsStored)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "code": {"type": "input", "left": 0, "top": 0, "width": 80, "height": 20, "dataSource": "vCode",
               "entryFilter": "&9###-##"},
      "word": {"type": "input", "left": 0, "top": 30, "width": 80, "height": 20, "dataSource": "vWord",
               "entryFilter": "~A"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvCode:=\"\"\nvWord:=\"\"";
    s.fRead = {"vCode", "vWord"};
    std::string atFocus, typed, deleted, refocused, word;
    int32_t selStart = -1, selEnd = -1;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormObject_TextEdit* code = TextEntry(w, "code");
        atFocus = ViewText(code);
        d.Type(VString("12a3-45"), w);
        Pass();
        typed = ViewText(code);
        // The selection sits after the mask: backspace empties the last
        // position and selects the one before it.
        d.Key(kBackspace, 0, VString(), w);
        Pass();
        deleted = ViewText(code);
        code->GetVFrameTextEdit()->GetSelection(selStart, selEnd);
        d.Type(VString("67"), w);
        d.Key(kTab, 0, VString("\t"), w);
        d.Type(VString("ab1c"), w);
        Pass();
        word = ViewText(TextEntry(w, "word"));
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        refocused = ViewText(code);
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(atFocus, "___-__");
    EXPECT_EQ(typed, "123-45");
    EXPECT_EQ(deleted, "123-4_");
    EXPECT_EQ(selStart, 4);
    EXPECT_EQ(selEnd, 5);
    EXPECT_EQ(word, "ABC");
    EXPECT_EQ(refocused, "123-67");   // the stored raw value shaped again
    EXPECT_EQ(s.fValues["vCode"], "12367");
    EXPECT_EQ(s.fValues["vWord"], "ABC");
}

// The keystroke events come around each key and the selection event after
// it, for the objects whose methods ask for them only.
TEST_F(DataEntryTest, KeystrokeAndSelectionEventsComeAroundEachKeyForTheObjectsThatAskForThem)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 0, "top": 0, "width": 80, "height": 20, "dataSource": "vA",
            "method": "ObjectMethods/log.8Zm",
            "events": ["onBeforeKeystroke", "onAfterKeystroke", "onSelectionChange"]},
      "b": {"type": "input", "left": 0, "top": 30, "width": 80, "height": 20, "dataSource": "vB",
            "method": "ObjectMethods/log.8Zm", "events": ["onDataChange"]}
    }}]})";
    std::string eventsOfA;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Type(VString("xy"), w);
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.Type(VString("z"), w);   // b asks for none of them
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    const std::string key = "onBeforeKeystroke:a;onAfterKeystroke:a;onSelectionChange:a;";
    EXPECT_EQ(s.fValues["vEvents"], key + key);
}

// A scripted input method composes in the focused entry through the
// window's data-entry view: the marked text shows in place of the caret
// without changing the entry's text, cancelling leaves the text as it was,
// a commit and a deletion by the input method are typed (with their
// keystroke events), the focus moving ends a composition, and a password
// gives out bullets only and composes nothing. A view without a form
// answers nothing.
TEST_F(DataEntryTest, AnInputMethodComposesInTheFocusedEntryAndCommitsAsTypedText)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 10, "top": 10, "width": 120, "height": 20, "dataSource": "vA",
            "method": "ObjectMethods/log.8Zm", "events": ["onBeforeKeystroke"]},
      "b": {"type": "input", "left": 10, "top": 40, "width": 120, "height": 20, "dataSource": "vB",
            "fontFamily": "%password"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvA:=\"\"\nvB:=\"pw\"";
    s.fRead = {"vEvents", "vA"};
    std::string shown;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        ITextInputClient* client = server.GetTextInputClient(w);
        ASSERT_NE(dynamic_cast<XMacNSView_saisierec*>(client), nullptr);
        d.Type(VString("ab"), w);
        Pass();
        EXPECT_FALSE(client->hasMarkedText());
        EXPECT_TRUE(client->markedRange().IsNotFound());
        EXPECT_EQ(client->selectedRange(), (VTextRange{2, 0}));

        VFormObject_TextEdit* a = TextEntry(w, "a");
        ASSERT_NE(a, nullptr);
        const uint32_t stamp = a->GetVFrameTextEdit()->GetChangeStamp();
        ASSERT_TRUE(server.PostMarkedText(VString("ka"), 1, w));
        EXPECT_TRUE(client->hasMarkedText());
        EXPECT_EQ(client->markedRange(), (VTextRange{2, 2}));
        EXPECT_EQ(client->selectedRange(), (VTextRange{3, 0}));
        VTextRange actual;
        EXPECT_EQ(client->attributedSubstringForProposedRange({1, 100}, &actual).ToStdString(), "bka");
        EXPECT_EQ(actual, (VTextRange{1, 3}));
        EXPECT_EQ(ViewText(a), "ab");
        EXPECT_EQ(a->GetVFrameTextEdit()->GetChangeStamp(), stamp);
        // The caret on the screen is inside the entry, and the character
        // under it is the caret's.
        const VRect caret = client->firstRectForCharacterRange(client->selectedRange(), &actual);
        const VRect box = a->GetViewRect(-1);
        const VPoint origin = w.LocalToGlobal({box.x, box.y});
        EXPECT_GT(caret.x, origin.x + 3);
        EXPECT_LT(caret.x, origin.x + box.width);
        EXPECT_GE(caret.y, origin.y);
        EXPECT_GT(caret.height, 0);
        EXPECT_EQ(client->characterIndexForPoint({caret.x + 1, caret.y + caret.height / 2}), 3);
        EXPECT_EQ(client->characterIndexForPoint(w.LocalToGlobal({box.x + box.width + 40, box.y + 5})),
                  VTextRange::kNotFound);
        VRecordingGraphicContext drawn;
        dynamic_cast<saisierec_runtime*>(GetZFromWindow(w))->DrawRegion(drawn, VRegion(VRect{0, 0, 150, 150}));
        shown = drawn.GetLog();

        ASSERT_TRUE(server.PostMarkedText(VString(), 0, w));   // cancelled
        EXPECT_FALSE(client->hasMarkedText());
        ASSERT_TRUE(server.PostMarkedText(VString("x"), 1, w));
        server.PostCommittedText(VString("\xE6\x97\xA5\xE6\x9C\xAC"), w);
        EXPECT_FALSE(client->hasMarkedText());
        Pass();
        EXPECT_EQ(ViewText(a), "ab\xE6\x97\xA5\xE6\x9C\xAC");
        client->insertText(VString(), VTextRange{0, 1});
        Pass();
        EXPECT_EQ(ViewText(a), "b\xE6\x97\xA5\xE6\x9C\xAC");

        ASSERT_TRUE(server.PostMarkedText(VString("zz"), 2, w));
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        EXPECT_FALSE(client->hasMarkedText());
        EXPECT_EQ(ViewText(a), "b\xE6\x97\xA5\xE6\x9C\xAC");
        EXPECT_EQ(client->attributedSubstringForProposedRange({0, 10}, nullptr).ToStdString(),
                  "\xE2\x80\xA2\xE2\x80\xA2");
        ASSERT_TRUE(server.PostMarkedText(VString("q"), 1, w));   // no composing in a password
        EXPECT_FALSE(client->hasMarkedText());
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_NE(shown.find("\"abka\""), std::string::npos) << shown;
    EXPECT_EQ(s.fValues["vA"], "b\xE6\x97\xA5\xE6\x9C\xAC");
    // "ab", the two committed characters and the deletion: five keys.
    EXPECT_EQ(Occurrences(s.fValues["vEvents"], "onBeforeKeystroke:a;"), 5u) << s.fValues["vEvents"];

    XMacNSView_saisierec alone;
    VTextRange actual{0, 1};
    EXPECT_FALSE(alone.hasMarkedText());
    EXPECT_TRUE(alone.selectedRange().IsNotFound());
    EXPECT_EQ(alone.attributedSubstringForProposedRange({0, 4}, &actual).ToStdString(), "");
    EXPECT_TRUE(actual.IsNotFound());
    EXPECT_EQ(alone.firstRectForCharacterRange({0, 1}, nullptr), VRect{});
    EXPECT_EQ(alone.characterIndexForPoint({1, 1}), VTextRange::kNotFound);
    EXPECT_FALSE(alone.doCommandBySelector(VString("insertNewline")));
}

// Under Xvfb, GTK's own input method composes in the focused entry of a
// real window: the hexadecimal entry of a character (control-shift-u, its
// digits, space), typed through XTEST, shows as marked text while it is
// typed, the input method's caret is the entry's, and the character it
// commits is typed into the entry.
TEST_F(DataEntryTest, GtksInputMethodComposesInTheFocusedEntryOfARealWindow)
{
    if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xvfb::Server& x = SharedDisplay();
    UseRealWindowsOn(x);
    if (HasFatalFailure())
        return;

    // Serves the display until inDone holds, at most inRounds turns.
    auto serve = [&](const std::function<bool()>& inDone, int inRounds = 2000) {
        for (int i = 0; i < inRounds && !inDone(); ++i) {
            scanprocess(true, true);
            (void)server.ServePlatformEvents();
            server.UpdateAll();
            SyncGtkDisplay();
        }
        return inDone();
    };
    Session s;
    s.fForm = kEntryForm;
    s.fSetup = "vEvents:=\"\"\nvFirst:=\"\"";
    s.fRead = {"vFirst"};
    std::string marked;
    VRect cursor, caret;
    s.fPlay = [&](VGuiDriver&, VWindow w) {
        ASSERT_TRUE(serve([&] { return GetGtkWindowXID(w) != 0 && GetGtkPaintCount() > 0; }));
        const std::string xid = std::to_string(GetGtkWindowXID(w));
        int status = -1;
        xvfb::Run({"xdotool", "windowfocus", "--sync", xid}, &status);
        xvfb::Run({"xdotool", "type", "--delay", "20", "a"}, &status);
        VFormObject_TextEdit* first = TextEntry(w, "first");
        ASSERT_TRUE(serve([&] { return ViewText(first) == "a"; }));
        xvfb::Run({"xdotool", "key", "--delay", "30", "ctrl+shift+u", "e", "9"}, &status);
        ITextInputClient* client = server.GetTextInputClient(w);
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(serve([&] { return client->hasMarkedText() && client->markedRange().fLength >= 3; }));
        marked = client->attributedSubstringForProposedRange(client->markedRange(), nullptr).ToStdString();
        EXPECT_EQ(ViewText(first), "a");
        EXPECT_TRUE(GetGtkInputCursorLocation(w, cursor));
        const VRect r = client->firstRectForCharacterRange(client->selectedRange(), nullptr);
        const VPoint local = w.GlobalToLocal({r.x, r.y});
        caret = VRect{local.x, local.y, r.width, r.height};
        xvfb::Run({"xdotool", "key", "space"}, &status);
        ASSERT_TRUE(serve([&] { return ViewText(first) == "a\xC3\xA9"; })) << ViewText(first);
        EXPECT_FALSE(client->hasMarkedText());
        xvfb::Run({"xdotool", "key", "Return"}, &status);
        ASSERT_TRUE(serve([&] { return !HasActive8ZTasks(); }));
    };
    Run(s);
    EXPECT_EQ(marked, "ue9");
    EXPECT_NEAR(cursor.x, caret.x, 1);
    EXPECT_NEAR(cursor.y, caret.y, 1);
    EXPECT_NEAR(cursor.height, caret.height, 1);
    EXPECT_GT(cursor.x, 10);   // past the entry's left side and the typed "a"
    EXPECT_EQ(s.fValues["vFirst"], "a\xC3\xA9");
    SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
    server.Reset();
}

// A text outside the required list is refused: one alert, nothing stored,
// the text stays typed and selected, the focus stays.
TEST_F(DataEntryTest, ATextOutsideTheRequiredListIsRefusedAndKeptSelected)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "colour": {"type": "input", "left": 0, "top": 0, "width": 80, "height": 20, "dataSource": "vColour",
                 "requiredList": ["red", "green"], "excludedList": ["green"]},
      "w": {"type": "input", "left": 0, "top": 30, "width": 80, "height": 20, "dataSource": "vW"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvColour:=\"red\"";
    s.fRead = {"vColour"};
    std::string focusAfter, textAfter, focusExcluded;
    int32_t selStart = -1, selEnd = -1;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        d.Type(VString("blue"), w);
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        focusAfter = entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "";
        textAfter = ViewText(TextEntry(w, "colour"));
        TextEntry(w, "colour")->GetVFrameTextEdit()->GetSelection(selStart, selEnd);
        d.Type(VString("green"), w);
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        focusExcluded = entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "";
        d.Type(VString("Red"), w);   // the lists compare without case
        d.Key(kTab, 0, VString("\t"), w);
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(focusAfter, "colour");
    EXPECT_EQ(textAfter, "blue");
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 4);
    EXPECT_EQ(focusExcluded, "colour");
    EXPECT_EQ(AlertCount(fQuestions), 2u);
    EXPECT_EQ(s.fValues["vColour"], "Red");
}

// The drawing of text entries: the focused one shows its typed text with
// its whole-text selection, the others their display forms (a number in
// its format, right-aligned), an empty one its placeholder in grey, a
// password entry bullets only. The filled form is also written as a PNG
// for people to look at.
TEST_F(DataEntryTest, TextEntriesDrawTheirTypedTextDisplayFormsPlaceholdersAndBullets)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "name": {"type": "input", "left": 10, "top": 10, "width": 120, "height": 20, "dataSource": "vName"},
      "price": {"type": "input", "left": 10, "top": 40, "width": 120, "height": 20, "dataSource": "vPrice",
                "dataSourceTypeHint": "number", "numberFormat": "###0.00"},
      "note": {"type": "input", "left": 10, "top": 70, "width": 120, "height": 20, "dataSource": "vNote",
               "placeholder": "Write a note"},
      "secret": {"type": "input", "left": 10, "top": 100, "width": 120, "height": 20, "dataSource": "vSecret",
                 "fontFamily": "%password"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvName:=\"\"\nvPrice:=3.5\nvNote:=\"\"\nvSecret:=\"pw12\"";
    std::string focused, unfocused;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        d.Type(VString("Ann"), w);
        d.Key(kBackspace, 0, VString(), w);
        d.Type(VString("a"), w);
        Pass();
        VRecordingGraphicContext first;
        entry->DrawRegion(first, VRegion(VRect{0, 0, 150, 150}));
        focused = first.GetLog();
        d.Key(kTab, 0, VString("\t"), w);
        d.Key(kTab, 0, VString("\t"), w);
        d.Key(kTab, 0, VString("\t"), w);
        d.Key(0, kModifier_Command, VString("a"), w);   // select all
        Pass();
        VRecordingGraphicContext second;
        entry->DrawRegion(second, VRegion(VRect{0, 0, 150, 150}));
        unfocused = second.GetLog();
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("ovak-text-entries-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        VWindowServer::Get().Update(w);
        EXPECT_TRUE(VWindowServer::Get().TakeScreenshot(w, dir / "filled-form.png"));
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_NE(focused.find("\"Ana\""), std::string::npos) << focused;
    EXPECT_NE(focused.find("\"3.50\""), std::string::npos) << focused;
    EXPECT_NE(focused.find("#A0A0A0FF"), std::string::npos);   // the placeholder's grey
    EXPECT_NE(focused.find("\"Write a note\""), std::string::npos);
    EXPECT_NE(focused.find("\"\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\""), std::string::npos);
    EXPECT_EQ(focused.find("pw12"), std::string::npos);
    EXPECT_EQ(focused.find("#B3D7FFFF"), std::string::npos);   // a caret, no selection, after typing
    // Focused with its text all selected, the password entry still shows
    // bullets only; the name shows its value.
    EXPECT_NE(unfocused.find("\"Ana\""), std::string::npos);
    EXPECT_NE(unfocused.find("#B3D7FFFF"), std::string::npos);
    EXPECT_EQ(unfocused.find("pw12"), std::string::npos);
}

// During the keystroke events the method reads the text as typed so far.
TEST_F(DataEntryTest, GetEditedTextGivesTheTypedTextDuringTheKeystrokeEvents)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/seen.8Zm", "vSeen:=vSeen+Get edited text+\";\"");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 0, "top": 0, "width": 80, "height": 20, "dataSource": "vA",
            "method": "ObjectMethods/seen.8Zm", "events": ["onAfterKeystroke"]}
    }}]})";
    s.fSetup = "vSeen:=\"\"\nvA:=\"x\"";
    s.fRead = {"vSeen", "vA"};
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Type(VString("ab"), w);
        d.Key(kBackspace, 0, VString(), w);
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vSeen"], "a;ab;a;");
    EXPECT_EQ(s.fValues["vA"], "x");   // cancelled: nothing stored
}

// A click puts the caret at the character under the pointer (measured with
// the bundled font) and reports the selection change; shift extends; a
// multi-line text takes return as a line break, a single-line one accepts.
TEST_F(DataEntryTest, ClicksPlaceTheCaretAndAMultiLineTextTakesReturn)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "one": {"type": "input", "left": 10, "top": 10, "width": 150, "height": 20, "dataSource": "vOne",
              "method": "ObjectMethods/log.8Zm", "events": ["onSelectionChange"]},
      "many": {"type": "input", "left": 10, "top": 40, "width": 150, "height": 60, "dataSource": "vMany",
               "multiline": "yes"},
      "tall": {"type": "input", "left": 10, "top": 110, "width": 150, "height": 60, "dataSource": "vTall"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvOne:=\"abcdefgh\"\nvMany:=\"\"\nvTall:=\"\"";
    s.fRead = {"vEvents", "vMany", "vOne", "vTall"};
    int32_t atStart = -1, afterClick = -1, clickEnd = -1, extended = -1, extendedEnd = -1;
    bool doneAfterFirstReturn = true, doneInTall = true;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        VFormObject_TextEdit* one = TextEntry(w, "one");
        int32_t end = 0;
        one->GetVFrameTextEdit()->GetSelection(atStart, end);   // focused at opening: all selected
        d.Click(w, {13.5, 20});                                 // just inside the text box, before the first character
        Pass();
        one->GetVFrameTextEdit()->GetSelection(afterClick, clickEnd);
        d.Click(w, {150, 20}, kModifier_Shift);   // past the last character
        Pass();
        one->GetVFrameTextEdit()->GetSelection(extended, extendedEnd);
        d.Click(w, {20, 60});
        Pass();
        d.Type(VString("a"), w);
        d.Key(kReturn, 0, VString("\r"), w);
        d.Type(VString("b"), w);
        Pass();
        doneAfterFirstReturn = entry->IsDone();
        // Multi-line of itself, being tall enough.
        d.Click(w, {20, 130});
        Pass();
        d.Type(VString("c"), w);
        d.Key(kReturn, 0, VString("\r"), w);
        d.Type(VString("d"), w);
        Pass();
        doneInTall = entry->IsDone();
        d.Key(kTab, 0, VString("\t"), w);
        d.Key(kReturn, 0, VString("\r"), w);   // in the single-line entry: accepts
        Pass();
    };
    Run(s);
    EXPECT_EQ(atStart, 0);
    EXPECT_EQ(afterClick, 0);
    EXPECT_EQ(clickEnd, 0);
    EXPECT_EQ(extended, 0);
    EXPECT_EQ(extendedEnd, 8);
    EXPECT_FALSE(doneAfterFirstReturn);
    EXPECT_FALSE(doneInTall);
    EXPECT_TRUE(s.fResult);
    EXPECT_EQ(s.fValues["vMany"], "a\rb");
    EXPECT_EQ(s.fValues["vTall"], "c\rd");
    EXPECT_EQ(s.fValues["vEvents"], "onSelectionChange:one;onSelectionChange:one;");
}

// With the product's drawing handlers, clicks on controls are followed by
// their trackers through the normal event road: a three-state check box
// steps through its states, a button released outside does nothing, radio
// buttons of one group clear each other, and a button's keyboard shortcut
// presses it.
TEST_F(DataEntryTest, ControlsFollowClicksThroughTheirTrackers)
{
    VI_Manager handlers;
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "c": {"type": "checkbox", "text": "C", "threeState": true, "left": 0, "top": 0, "width": 80, "height": 20,
            "dataSource": "vC", "method": "ObjectMethods/log.8Zm", "events": ["onClick"]},
      "r1": {"type": "radio", "text": "R1", "radioGroup": "g", "left": 0, "top": 30, "width": 80, "height": 20,
             "dataSource": "vR1", "method": "ObjectMethods/log.8Zm", "events": ["onClick"]},
      "r2": {"type": "radio", "text": "R2", "radioGroup": "g", "left": 0, "top": 60, "width": 80, "height": 20,
             "dataSource": "vR2", "method": "ObjectMethods/log.8Zm", "events": ["onClick"]},
      "b": {"type": "button", "text": "B", "focusable": false, "shortcutKey": "k", "shortcutAccel": true,
            "left": 0, "top": 90, "width": 80, "height": 20, "dataSource": "vB",
            "method": "ObjectMethods/log.8Zm", "events": ["onClick"]}
    }}]})";
    s.fAfter = "vCText:=Value to text(vC)\nvR1Text:=Value to text(vR1)\nvR2Text:=Value to text(vR2)";
    s.fRead = {"vEvents", "vCText", "vR1Text", "vR2Text"};
    bool capturedWhileHeld = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Click(w, {10, 10});
        Pass();
        d.Click(w, {10, 10});
        Pass();
        d.MouseDown(w, {10, 100});   // the button, dragged out and released outside
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        capturedWhileHeld = entry != nullptr && entry->GetCapture() != nullptr;
        d.MouseUp(w, {300, 300});
        Pass();
        d.Click(w, {10, 40});
        Pass();
        d.Click(w, {10, 70});
        Pass();
        d.Key(40, kModifier_Command, VString("k"), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(capturedWhileHeld);
    EXPECT_EQ(s.fValues["vEvents"], "onClick:c;onClick:c;onClick:r1;onClick:r2;onClick:b;");
    EXPECT_EQ(s.fValues["vCText"], "2");
    EXPECT_EQ(s.fValues["vR1Text"], "0");
    EXPECT_EQ(s.fValues["vR2Text"], "1");
}

// A button's shortcut by key name is that key as the display gives it: a
// typed Page Up presses the Page Up button, never the F5 one (the two
// numberings of key codes once took one for the other).
TEST_F(DataEntryTest, NamedKeyShortcutsPressTheirOwnButtons)
{
    VI_Manager handlers;
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "pu": {"type": "button", "text": "PU", "focusable": false, "shortcutKey": "[Page up]",
             "left": 0, "top": 0, "width": 80, "height": 20, "dataSource": "vPU",
             "method": "ObjectMethods/log.8Zm", "events": ["onClick"]},
      "f5": {"type": "button", "text": "F5", "focusable": false, "shortcutKey": "[F5]",
             "left": 0, "top": 30, "width": 80, "height": 20, "dataSource": "vF5",
             "method": "ObjectMethods/log.8Zm", "events": ["onClick"]}
    }}]})";
    s.fRead = {"vEvents"};
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Key(116, 0, VString(), w);   // Page Up
        Pass();
        d.Key(96, 0, VString(), w);   // F5
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "onClick:pu;onClick:f5;");
}

// A button grid takes the cell under the click as its value: a new cell
// runs On Click and, with the "gotoPage" action, shows the page of that
// number; a second click on the same cell does nothing, and a double click
// there runs On Double Clicked only for a grid that asks for it.
TEST_F(DataEntryTest, AButtonGridClickGoesToThePageOfItsCellAndADoubleClickOnItIsHeardOnlyWhenAskedFor)
{
    VI_Manager handlers;
    Session s;
    s.fForm = R"({"pages": [{"objects": {
        "g": {"type": "buttonGrid", "columnCount": 2, "rowCount": 2, "left": 0, "top": 0, "width": 80, "height": 40,
              "dataSource": "vG", "action": "gotoPage", "method": "ObjectMethods/log.8Zm",
              "events": ["onClick", "onDoubleClick"]},
        "h": {"type": "buttonGrid", "columnCount": 2, "rowCount": 1, "left": 0, "top": 50, "width": 80, "height": 20,
              "dataSource": "vH", "method": "ObjectMethods/log.8Zm", "events": ["onClick"]}}},
      {"objects": {"p1": {"type": "text", "text": "one", "left": 100, "top": 0, "width": 40, "height": 20}}},
      {"objects": {"p2": {"type": "text", "text": "two", "left": 100, "top": 0, "width": 40, "height": 20}}},
      {"objects": {"p3": {"type": "text", "text": "three", "left": 100, "top": 0, "width": 40, "height": 20}}},
      {"objects": {"p4": {"type": "text", "text": "four", "left": 100, "top": 0, "width": 40, "height": 20}}}]})";
    s.fSetup = "vEvents:=\"\"\nvG:=0\nvH:=0";
    s.fAfter = "vGText:=Value to text(vG)\nvHText:=Value to text(vH)";
    s.fRead = {"vEvents", "vGText", "vHText"};
    struct Step {
        const char* what;
        VPoint at;
        bool twice;   // a double click
        int32_t page;
        const char* events;   // the events it adds
    };
    const Step kSteps[] = {
        {"the second cell of the first row", {60, 10}, false, 2, "onClick:g;"},
        {"the same cell again", {60, 10}, false, 2, ""},
        {"a double click on it", {60, 10}, true, 2, "onDoubleClick:g;"},
        {"the first cell of the second row", {20, 30}, false, 3, "onClick:g;"},
        {"the last cell", {60, 30}, false, 4, "onClick:g;"},
        {"a grid without a page action", {60, 60}, false, 4, "onClick:h;"},
        {"a double click on its cell, not asked for", {60, 60}, true, 4, ""},
    };
    std::vector<int32_t> pages;
    std::vector<std::string> events;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        for (const Step& step : kSteps) {
            d.GetClock().Advance(120);   // never the second click of the step before
            if (step.twice)
                d.DoubleClick(w, step.at);
            else
                d.Click(w, step.at);
            Pass();
            pages.push_back(entry->GetCurrentPage());
        }
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    std::string expected;
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        SCOPED_TRACE(kSteps[i].what);
        ASSERT_LT(i, pages.size());
        EXPECT_EQ(pages[i], kSteps[i].page);
        expected += kSteps[i].events;
    }
    EXPECT_EQ(s.fValues["vEvents"], expected);
    EXPECT_EQ(s.fValues["vGText"], "4");
    EXPECT_EQ(s.fValues["vHText"], "2");
}

// Radio buttons form groups by their group name, or, when the database
// groups them by name, by the first letter of their variables: a click
// sets its button and clears the others of its group only. The arrow keys
// move the focus round the group in the form's order, wrapping at both
// ends, and a space sets the focused button.
TEST_F(DataEntryTest, RadioButtonsGroupByNameOrByTheirVariablesInitialAndTheArrowsGoRoundTheGroup)
{
    VI_Manager handlers;
    // Each click logs the four values.
    Write("Project/Sources/Forms/Entry/ObjectMethods/radios.8Zm",
          "vEvents:=vEvents+Value to text(a1)+Value to text(a2)+Value to text(b1)+Value to text(c1)+\";\"");
    // a1, b1 and c1 share the group "g"; a1 and a2 share their initial.
    const char* form = R"({"pages": [null, {"objects": {
      "a1": {"type": "radio", "text": "A1", "radioGroup": "g", "left": 0, "top": 0, "width": 80, "height": 20,
             "dataSource": "a1", "method": "ObjectMethods/radios.8Zm", "events": ["onClick"]},
      "a2": {"type": "radio", "text": "A2", "radioGroup": "h", "left": 0, "top": 30, "width": 80, "height": 20,
             "dataSource": "a2", "method": "ObjectMethods/radios.8Zm", "events": ["onClick"]},
      "b1": {"type": "radio", "text": "B1", "radioGroup": "g", "left": 0, "top": 60, "width": 80, "height": 20,
             "dataSource": "b1", "method": "ObjectMethods/radios.8Zm", "events": ["onClick"]},
      "c1": {"type": "radio", "text": "C1", "radioGroup": "g", "left": 0, "top": 90, "width": 80, "height": 20,
             "dataSource": "c1", "method": "ObjectMethods/radios.8Zm", "events": ["onClick"]}
    }}]})";
    constexpr uint16_t kLeft = 123, kRight = 124, kDown = 125, kUp = 126;
    struct Case {
        const char* what;
        bool byInitial;
        const char* clicks;               // a1, b1, a2, c1 clicked in turn, then a space on the last focused
        std::vector<std::string> focus;   // after each arrow key
    } cases[] = {
        // Round the group a1, b1, c1 from c1: right, left, up, down, up, up.
        {"by group name", false, "1000;0010;0110;0101;1100;", {"a1", "c1", "b1", "c1", "b1", "a1"}},
        // c1 is alone by its initial: the arrows keep the focus there.
        {"by the variable's initial", true, "1000;1010;0110;0111;0111;", {"c1", "c1", "c1", "c1", "c1", "c1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.fForm = form;
        s.fRadiosByInitial = c.byInitial;
        s.fSetup = "vEvents:=\"\"\na1:=0\na2:=0\nb1:=0\nc1:=0";
        std::vector<std::string> focus;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            for (double top : {0, 60, 30, 90}) {
                d.GetClock().Advance(120);
                d.Click(w, {10, top + 10});
                Pass();
            }
            for (uint16_t key : {kRight, kLeft, kUp, kDown, kUp, kUp}) {
                (void)d.Key(key, 0, VString(), w);
                Pass();
                focus.push_back(entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "");
            }
            (void)d.Type(VString(" "), w);   // a space with no key code sets the focused button
            Pass();
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(s.fValues["vEvents"], c.clicks);
        EXPECT_EQ(focus, c.focus);
    }
}

// Check boxes by click and by shortcut (their key or a space while
// focused): a two-state box gives 1 from 0 and 0 from any other value; a
// three-state box goes 0, 1, 2 and back to 0, and any value above 2 gives
// 0. Each change runs On Click once.
TEST_F(DataEntryTest, CheckBoxShortcutsAndClicksStepThroughTheirStates)
{
    VI_Manager handlers;
    Write("Project/Sources/Forms/Entry/ObjectMethods/checks.8Zm",
          "If (Form event.code=1)\n"   // loaded: values past the states
          "  vC2:=5\n  vC3:=5\n"
          "Else\n"
          "  vEvents:=vEvents+Form event.objectName+\"=\"+Value to text(vC2)+\"/\"+Value to text(vC3)+\";\"\n"
          "End if");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "c2": {"type": "checkbox", "text": "Two", "left": 0, "top": 0, "width": 80, "height": 20, "dataSource": "vC2",
             "focusable": false, "shortcutKey": "k", "shortcutAccel": true,
             "method": "ObjectMethods/checks.8Zm", "events": ["onLoad", "onClick"]},
      "c3": {"type": "checkbox", "text": "Three", "threeState": true, "left": 0, "top": 30, "width": 80, "height": 20,
             "dataSource": "vC3", "focusable": true, "shortcutKey": "j", "shortcutAccel": true,
             "method": "ObjectMethods/checks.8Zm", "events": ["onClick"]}
    }}]})";
    s.fSetup = "vEvents:=\"\"";
    constexpr uint16_t kK = 40, kJ = 38, kSpace = 49;
    enum How { kShortcut, kSpaceKey, kClick };
    struct Step {
        const char* box;
        How how;
        const char* logged;
    };
    const Step kSteps[] = {
        {"c2", kShortcut, "c2=0/5;"},   // 5 gives 0
        {"c2", kShortcut, "c2=1/5;"}, {"c2", kClick, "c2=0/5;"},    {"c2", kClick, "c2=1/5;"},
        {"c3", kShortcut, "c3=1/0;"},   // 5 gives 0
        {"c3", kShortcut, "c3=1/1;"}, {"c3", kShortcut, "c3=1/2;"}, {"c3", kSpaceKey, "c3=1/0;"},
        {"c3", kClick, "c3=1/1;"},    {"c3", kClick, "c3=1/2;"},    {"c3", kClick, "c3=1/0;"},
    };
    std::vector<std::string> focused;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        for (const Step& step : kSteps) {
            const bool two = std::string(step.box) == "c2";
            d.GetClock().Advance(120);
            switch (step.how) {
                case kShortcut:
                    (void)d.Key(two ? kK : kJ, kModifier_Command, VString(two ? "k" : "j"), w);
                    break;
                case kSpaceKey:
                    (void)d.Key(kSpace, 0, VString(" "), w);
                    break;
                case kClick:
                    (void)d.Click(w, {10, two ? 10.0 : 40.0});
                    break;
            }
            Pass();
            focused.push_back(entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "");
        }
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    std::string expected;
    for (const Step& step : kSteps)
        expected += step.logged;
    EXPECT_EQ(s.fValues["vEvents"], expected);
    // The box that takes no focus never took it from the other.
    EXPECT_EQ(focused, std::vector<std::string>(std::size(kSteps), "c3"));
}

// The mouse moving over objects with no button down: the object left is
// told before the one entered, moves inside the same object are moves, a
// hidden object is passed over, and a bevel button shows the part under
// the mouse until it leaves.
TEST_F(DataEntryTest, TheMouseEnteringMovingOverAndLeavingObjectsRunsTheirEventsInOrder)
{
    VI_Manager handlers;
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "button", "style": "bevel", "text": "A", "focusable": false,
            "left": 10, "top": 10, "width": 80, "height": 20,
            "method": "ObjectMethods/log.8Zm", "events": ["onMouseEnter", "onMouseMove", "onMouseLeave"]},
      "b": {"type": "button", "text": "B", "focusable": false, "left": 10, "top": 40, "width": 80, "height": 20,
            "method": "ObjectMethods/log.8Zm", "events": ["onMouseEnter", "onMouseLeave"]},
      "h": {"type": "button", "text": "H", "focusable": false, "visibility": "hidden",
            "left": 10, "top": 70, "width": 80, "height": 20,
            "method": "ObjectMethods/log.8Zm", "events": ["onMouseEnter", "onMouseLeave"]}
    }}]})";
    std::vector<int32_t> parts;   // the bevel's roll-over part after each move
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        VFormObject_runtime* bevel = nullptr;
        for (VFormObject_runtime* o : entry != nullptr ? entry->GetChain() : std::vector<VFormObject_runtime*>{})
            if (o->GetName().ToStdString() == "a")
                bevel = o;
        ASSERT_NE(bevel, nullptr);
        for (const VPoint& p :
             {VPoint{20, 20}, VPoint{30, 22}, VPoint{20, 50}, VPoint{20, 75}, VPoint{20, 22}, VPoint{300, 300}}) {
            d.MouseMove(w, p);
            Pass();
            parts.push_back(bevel->GetRollOverPart());
        }
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"], "onMouseEnter:a;onMouseMove:a;onMouseLeave:a;onMouseEnter:b;onMouseLeave:b;"
                                    "onMouseEnter:a;onMouseLeave:a;");
    EXPECT_EQ(parts, (std::vector<int32_t>{1, 1, -1, -1, 1, -1}));
}

// An action the form's own code invokes while a cycle runs is posted to
// the window and performed at the next idle pass, after the code.
TEST_F(DataEntryTest, AnActionFromTheFormsOwnCodeRunsAfterTheCode)
{
    Write("Project/Sources/Forms/Entry/act.8Zm",
          "vEvents:=vEvents+Form event.description+\";\"\n"
          "If (Form event.code=1)\n  Invoke action(\"accept\";1)\n  vEvents:=vEvents+\"after;\"\nEnd if");
    Session s;
    s.fForm = R"({"method": "act.8Zm", "events": ["onLoad", "onValidate", "onUnload"],
                  "pages": [null, {"objects": {}}]})";
    Run(s);
    EXPECT_TRUE(s.fResult);
    EXPECT_EQ(s.fValues["vEvents"], "onLoad;after;onValidate;onUnload;");
}

namespace {

VWindow sAskedWindow;
V8ZActionUIStateCollection sStates;
std::atomic<bool> sAsked{false};

void AskStates(V8ZTaskConcrete*, IRefCountable*)
{
    sStates.Clear();
    for (const char* action : {"previousPage", "nextPage", "fontBold"})
        (void)sStates.Insert(VString(action));
    V8ZActionManager::_PostActionStateMessage(sAskedWindow, sStates);
    sAsked = true;
}

}   // namespace

// A button's action runs at once through the form's chain; the states of
// the form's actions are asked by another process through a message to the
// form's process; an action sent from outside the process is posted to the
// window and performed there.
TEST_F(DataEntryTest, ActionsRunAtOnceFromButtonsAndArePostedFromOtherProcesses)
{
    Session s;
    s.fForm = R"({"pages": [null,
        {"objects": {"next": {"type": "button", "text": "Next", "left": 10, "top": 10, "width": 80, "height": 24,
                              "action": "nextPage"}}},
        {"objects": {"label": {"type": "text", "text": "two", "left": 10, "top": 10, "width": 80, "height": 24}}}]})";
    int32_t pageAfterClick = 0;
    bool posted = true, previousEnabled = false, nextEnabled = true, answered = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        d.Click(w, {20, 20});
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        pageAfterClick = entry != nullptr ? entry->GetCurrentPage() : 0;
        // A second language process asks the form's process for the states.
        sAskedWindow = w;
        sAsked = false;
        // A loaded machine may take longer than the usual wait.
        V8ZActionManager::SetStateMessageWait(10000);
        int32_t asker = 0;
        ASSERT_TRUE(New8ZTask(&AskStates, 0, VString("asker"), 4, nullptr, nullptr, &asker));
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!sAsked && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        V8ZActionManager::SetStateMessageWait(V8ZActionManager::kDefaultStateMessageWaitMs);
        answered = sStates.GetCount() == 3 && !sStates.GetActionState(VString("nextPage")).IsUnknownState();
        previousEnabled = sStates.GetActionState(VString("previousPage")).IsEnabled();
        nextEnabled = sStates.GetActionState(VString("nextPage")).IsEnabled();
        posted = V8ZActionManager::Get().InvokeAction(VString("cancel"), static_cast<saisierec*>(nullptr));
        Pass();
    };
    Run(s);
    EXPECT_EQ(pageAfterClick, 2);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(previousEnabled);
    EXPECT_FALSE(nextEnabled);
    EXPECT_FALSE(posted);      // not performed by the caller...
    EXPECT_FALSE(s.fResult);   // ...but cancelled by the posted action
}

// A form's process busy in a method does not serve its messages: another
// process asking for its states stops waiting after the wait and gets no
// states. The late question runs once the method is done and writes only
// into its own copy.
TEST_F(DataEntryTest, AStateQuestionToABusyProcessTimesOutWithNoStates)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/busy.8Zm",
          "vBusy:=\"started\"\n$end:=Milli seconds+2500\nWhile (Milli seconds<$end)\nEnd while\nvBusy:=\"done\"");
    Session s;
    s.fForm = R"({"pages": [null,
        {"objects": {"busy": {"type": "button", "text": "Busy", "left": 10, "top": 10, "width": 80, "height": 24,
                              "method": "ObjectMethods/busy.8Zm", "events": ["onClick"]}}}]})";
    s.fSetup = "vBusy:=\"\"";
    s.fRead = {"vBusy"};
    size_t countAtTimeOut = 99, countAfter = 99;
    bool askerReturned = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        sAskedWindow = w;
        sAsked = false;
        (void)sStates.Insert(VString("stale"));
        d.Click(w, {20, 20});   // the click's method keeps the process busy
        Pass(300);
        V8ZActionManager::SetStateMessageWait(100);
        int32_t asker = 0;
        ASSERT_TRUE(New8ZTask(&AskStates, 0, VString("asker"), 4, nullptr, nullptr, &asker));
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!sAsked && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        V8ZActionManager::SetStateMessageWait(V8ZActionManager::kDefaultStateMessageWaitMs);
        askerReturned = sAsked;
        countAtTimeOut = sStates.GetCount();
        Pass(3000);   // the method ends and the late question runs
        countAfter = sStates.GetCount();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(askerReturned);
    EXPECT_EQ(countAtTimeOut, 0u);
    EXPECT_EQ(countAfter, 0u);
    EXPECT_EQ(s.fValues["vBusy"], "done");
}

// An array list box in a dialog: a click on its second row selects it in
// the selection array and runs onSelectionChange, then onClick, through the
// list box's method and the form method.
TEST_F(DataEntryTest, AListBoxClickSelectsItsRowAndRunsItsEvents)
{
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": ["onSelectionChange", "onClick"],
      "pages": [null, {"objects": {
        "lb": {"type": "listbox", "left": 10, "top": 10, "width": 120, "height": 100, "dataSource": "aSel",
               "rowHeight": "20px", "headerHeight": "20px", "method": "ObjectMethods/log.8Zm",
               "events": ["onSelectionChange", "onClick"],
               "columns": [{"name": "cName", "dataSource": "aNames", "header": {"text": "Name"}}]}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nDeclare text array(aNames;3)\naNames{1}:=\"a\"\naNames{2}:=\"b\"\naNames{3}:=\"c\"";
    s.fAfter =
        "vSel:=\"\"\nIf (aSel{2})\nvSel:=\"second\"\nEnd if\nIf (aSel{1} | aSel{3})\nvSel:=vSel+\" and more\"\nEnd if";
    s.fRead = {"vEvents", "vSel"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Click(w, {20, 10 + 20 + 25});   // the second row
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vSel"], "second");
    // The accept shortcut's click reaches the form method last.
    EXPECT_EQ(s.fValues["vEvents"], "onClick:lb;onClick:lb;onSelectionChange:lb;onSelectionChange:lb;onClick:;");
}

// Edit item on a list box column, asked by the form method at load: the
// list box takes the focus and edits that column's cell of the row asked
// (selected alone); typing and Return store the text there.
TEST_F(DataEntryTest, EditItemOnAListBoxColumnEditsThatCell)
{
    Write("Project/Sources/Forms/Entry/editing.8Zm",
          "If (Form event.description=\"onLoad\")\nList edit item(*;\"cName\";3)\nEnd if");
    Session s;
    s.fForm = R"({
      "method": "editing.8Zm", "events": ["onLoad"],
      "pages": [null, {"objects": {
        "bFirst": {"type": "button", "text": "First", "left": 150, "top": 10, "width": 60, "height": 20},
        "lb": {"type": "listbox", "left": 10, "top": 10, "width": 120, "height": 100, "dataSource": "aSel",
               "rowHeight": "20px", "headerHeight": "20px",
               "columns": [{"name": "cName", "dataSource": "aNames", "header": {"text": "Name"}}]}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nDeclare text array(aNames;4)\naNames{1}:=\"a\"\naNames{2}:=\"b\"\naNames{3}:=\"c\"";
    s.fAfter = "vThird:=aNames{3}\nvSelected:=\"\"\nIf (aSel{3} & Not(aSel{1}))\nvSelected:=\"third\"\nEnd if";
    s.fRead = {"vThird", "vSelected"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Type(VString("zz"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vThird"], "zz");
    EXPECT_EQ(s.fValues["vSelected"], "third");
}

// A cell being edited when the window is deactivated: with the stop-edit
// flag the edit ends, the typed text stored (onDataChange) when the
// validate flag is set too and dropped without it; without the flag the
// edit stays open and Return stores it after the window comes back.
TEST_F(DataEntryTest, DeactivationEndsAListBoxEditAsItsFlagsSay)
{
    Write("Project/Sources/Forms/Entry/editing.8Zm",
          "If (Form event.description=\"onLoad\")\nList edit item(*;\"cName\";3)\nEnd if\n"
          "If (Form event.description=\"onDataChange\")\nvEvents:=vEvents+\"change;\"\nEnd if");
    struct Case {
        bool stop, validate;
        const char* third;
        const char* events;
        bool editingAfter;
    };
    const Case cases[] = {
        {true, true, "zz", "change;", false},
        {true, false, "c", "", false},
        {false, false, "zz", "change;", true},
    };
    for (const Case& c : cases) {
        Session s;
        s.fForm = R"({
          "method": "editing.8Zm", "events": ["onLoad", "onDataChange"],
          "pages": [null, {"objects": {
            "lb": {"type": "listbox", "left": 10, "top": 10, "width": 120, "height": 100, "dataSource": "aSel",
                   "rowHeight": "20px", "headerHeight": "20px",
                   "columns": [{"name": "cName", "dataSource": "aNames", "header": {"text": "Name"}}]}
          }}]
        })";
        s.fSetup = "vEvents:=\"\"\nDeclare text array(aNames;4)\naNames{1}:=\"a\"\naNames{2}:=\"b\"\naNames{3}:=\"c\"";
        s.fAfter = "vThird:=aNames{3}";
        s.fRead = {"vThird", "vEvents"};
        bool editingAfter = false;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            auto* grid =
                entry != nullptr ? dynamic_cast<VFormListBox*>(entry->FindObjectByName(VString("lb"))) : nullptr;
            if (grid != nullptr)
                grid->SetStopEditOnLoseActivate(c.stop, c.validate);
            d.Type(VString("zz"), w);
            Pass();
            manager->WindowDidSystemDeactivate(w);
            Pass();
            editingAfter = grid != nullptr && grid->IsCurEdited();
            manager->WindowDidSystemActivate(w);
            Pass();
            d.Key(kReturn, 0, VString("\r"), w);
            Pass();
            d.Key(kReturn, 0, VString("\r"), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(s.fError, 0);
        EXPECT_EQ(s.fValues["vThird"], c.third) << c.stop << c.validate;
        EXPECT_EQ(s.fValues["vEvents"], c.events) << c.stop << c.validate;
        EXPECT_EQ(editingAfter, c.editingAfter) << c.stop << c.validate;
    }
}

// A cell being edited while the user acts elsewhere in the form: a click on
// a button that takes no focus stores the typed value (onDataChange) and
// leaves the editor open; a click on another entry stores what was typed
// since, closes the editor (onLosingFocus) and selects the edited row.
TEST_F(DataEntryTest, AListBoxEditIsStoredWhenTheUserActsElsewhereInTheForm)
{
    Write("Project/Sources/Forms/Entry/editing.8Zm",
          "If (Form event.description=\"onLoad\")\nList edit item(*;\"cName\";3)\nElse\n"
          "vEvents:=vEvents+Form event.description+\":\"+Form event.objectName+\";\"\nEnd if");
    Write("Project/Sources/Forms/Entry/ObjectMethods/check.8Zm", "vSeen:=aNames{3}");
    Session s;
    s.fForm = R"({
      "method": "editing.8Zm", "events": ["onLoad", "onDataChange", "onLosingFocus"],
      "pages": [null, {"objects": {
        "lb": {"type": "listbox", "left": 10, "top": 10, "width": 120, "height": 100, "dataSource": "aSel",
               "rowHeight": "20px", "headerHeight": "20px",
               "columns": [{"name": "cName", "dataSource": "aNames", "header": {"text": "Name"}}]},
        "check": {"type": "button", "text": "Check", "left": 10, "top": 120, "width": 80, "height": 24,
                  "focusable": false, "method": "ObjectMethods/check.8Zm", "events": ["onClick"]},
        "other": {"type": "input", "left": 10, "top": 150, "width": 100, "height": 20, "dataSource": "vOther"}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nvSeen:=\"\"\nDeclare text array(aNames;4)\naNames{1}:=\"a\"\naNames{2}:=\"b\"\n"
               "aNames{3}:=\"c\"";
    s.fAfter = "vThird:=aNames{3}\nvSelected:=\"\"\nIf (aSel{3})\nvSelected:=\"third\"\nEnd if";
    s.fRead = {"vThird", "vEvents", "vSeen", "vSelected"};
    bool editingAfterButton = false, editingAfterEntry = true;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        auto* grid = entry != nullptr ? dynamic_cast<VFormListBox*>(entry->FindObjectByName(VString("lb"))) : nullptr;
        d.Type(VString("zz"), w);
        Pass();
        d.Click(w, {20, 130});   // the button
        Pass();
        editingAfterButton = grid != nullptr && grid->IsCurEdited();
        d.Type(VString("y"), w);
        Pass();
        d.Click(w, {20, 160});   // the other entry
        Pass();
        editingAfterEntry = grid != nullptr && grid->IsCurEdited();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vSeen"], "zz");
    EXPECT_TRUE(editingAfterButton);
    EXPECT_FALSE(editingAfterEntry);
    EXPECT_EQ(s.fValues["vThird"], "zzy");
    EXPECT_EQ(s.fValues["vSelected"], "third");
    // The entry had the focus first; the edit that onLoad starts takes it.
    EXPECT_EQ(s.fValues["vEvents"], "onLosingFocus:other;onDataChange:lb;onDataChange:lb;onLosingFocus:lb;");
}

namespace {

// A form whose method "editing.8Zm" takes the given events, with one list
// box of one text column over aNames.
std::string EditedCellForm(const std::string& inEvents)
{
    return R"({"method": "editing.8Zm", "events": [)" + inEvents + R"(],
      "pages": [null, {"objects": {
        "lb": {"type": "listbox", "left": 10, "top": 10, "width": 120, "height": 100, "dataSource": "aSel",
               "rowHeight": "20px", "headerHeight": "20px",
               "columns": [{"name": "cName", "dataSource": "aNames", "header": {"text": "Name"}}]}
      }}]})";
}

}   // namespace

// While a cell is edited, Command-Z undoes the typing there and the wheel
// over the cell is the editor's: the edit goes on until Return stores it.
TEST_F(DataEntryTest, UndoAndTheWheelInAnEditedListBoxCellThroughTheEventRoad)
{
    Write("Project/Sources/Forms/Entry/editing.8Zm",
          "If (Form event.description=\"onLoad\")\nList edit item(*;\"cName\";3)\nElse\n"
          "vEvents:=vEvents+Form event.description+\":\"+Form event.objectName+\";\"\nEnd if");
    Session s;
    s.fForm = EditedCellForm(R"("onLoad", "onAfterEdit", "onDataChange")");
    s.fSetup = "vEvents:=\"\"\nDeclare text array(aNames;3)\naNames{3}:=\"c\"";
    s.fAfter = "vThird:=aNames{3}";
    s.fRead = {"vThird", "vEvents"};
    bool editingAfterWheel = false;
    std::string afterUndo;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        auto* grid = entry != nullptr ? dynamic_cast<VFormListBox*>(entry->FindObjectByName(VString("lb"))) : nullptr;
        d.Type(VString("xy"), w);
        Pass();
        d.Key(6, kModifier_Command, VString("z"), w);
        Pass();
        VString edited;
        if (grid != nullptr && grid->GetEditedText(edited))
            afterUndo = edited.ToStdString();
        d.Wheel(w, {40, 80}, 0, -2);   // over the edited third row
        Pass();
        editingAfterWheel = grid != nullptr && grid->IsCurEdited();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);   // accepts the dialog
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(afterUndo, "x");
    EXPECT_TRUE(editingAfterWheel);
    EXPECT_EQ(s.fValues["vThird"], "x");
    // Two keystrokes, the undo, the store.
    EXPECT_EQ(s.fValues["vEvents"], "onAfterEdit:lb;onAfterEdit:lb;onAfterEdit:lb;onDataChange:lb;");
}

// A keystroke method reads the key typed into an edited list box cell and
// may replace it ("a" types "b") or drop it ("x").
TEST_F(DataEntryTest, AKeystrokeMethodFiltersTheKeysTypedIntoAListBoxCell)
{
    Write("Project/Sources/Forms/Entry/editing.8Zm",
          "If (Form event.description=\"onLoad\")\nList edit item(*;\"cName\";3)\nElse\n"
          "vEvents:=vEvents+Get key+Value to text(Get layout event)+\";\"\n"
          "If (Get key=\"a\")\nFilter char(\"b\")\nEnd if\nIf (Get key=\"x\")\nFilter char(\"\")\nEnd if\nEnd if");
    Session s;
    s.fForm = EditedCellForm(R"("onLoad", "onBeforeKeystroke")");
    s.fSetup = "vEvents:=\"\"\nDeclare text array(aNames;3)\naNames{3}:=\"c\"";
    s.fAfter = "vThird:=aNames{3}";
    s.fRead = {"vThird", "vEvents"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Type(VString("axc"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);   // accepts the dialog
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "a17;x17;c17;");
    EXPECT_EQ(s.fValues["vThird"], "bc");
}

// While a cell is edited, the language reads the text typed so far and its
// selection there.
TEST_F(DataEntryTest, GetEditedTextAndTheTextSelectionReadTheCellBeingEdited)
{
    Write("Project/Sources/Forms/Entry/editing.8Zm",
          "If (Form event.description=\"onLoad\")\nList edit item(*;\"cName\";3)\nEnd if\n"
          "If (Form event.description=\"onAfterKeystroke\")\n"
          "Get text selection(*;\"lb\";vS;vE)\n"
          "vEvents:=vEvents+Get edited text+\":\"+Value to text(vS)+\"-\"+Value to text(vE)+\";\"\nEnd if");
    Session s;
    s.fForm = EditedCellForm(R"("onLoad", "onAfterKeystroke")");
    s.fSetup = "vEvents:=\"\"\nDeclare text array(aNames;3)\naNames{3}:=\"c\"";
    s.fAfter = "Get text selection(*;\"lb\";vS;vE)\nvAfter:=Get edited text+Value to text(vS)+Value to text(vE)";
    s.fRead = {"vEvents", "vAfter"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Type(VString("xy"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "x:2-2;xy:3-3;");
    EXPECT_EQ(s.fValues["vAfter"], "-1-2");   // no cell edited after the dialog
}

// The focus asked for through a list box's items: a header takes none; a
// column raises its onGettingFocus, then the list box's.
TEST_F(DataEntryTest, AListBoxTakesTheFocusThroughItsColumnsButNotItsHeaders)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/go.8Zm",
          "vClicks:=vClicks+1\nIf (vClicks=1)\nCurrent field(*;\"hName\")\nElse\nCurrent field(*;\"cName\")\nEnd if");
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": ["onGettingFocus"],
      "pages": [null, {"objects": {
        "other": {"type": "input", "left": 10, "top": 150, "width": 100, "height": 20, "dataSource": "vOther"},
        "lb": {"type": "listbox", "left": 10, "top": 10, "width": 120, "height": 100, "dataSource": "aSel",
               "rowHeight": "20px", "headerHeight": "20px",
               "columns": [{"name": "cName", "dataSource": "aNames", "header": {"name": "hName", "text": "Name"}}]},
        "go": {"type": "button", "text": "Go", "left": 10, "top": 120, "width": 80, "height": 24,
               "focusable": false, "method": "ObjectMethods/go.8Zm", "events": ["onClick"]}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nvClicks:=0\nDeclare text array(aNames;2)";
    s.fRead = {"vEvents", "vClicksText"};
    s.fAfter = "vClicksText:=Value to text(vClicks)";
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        d.Click(w, {20, 130});   // a header: nothing
        Pass();
        d.Click(w, {20, 130});   // the column
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vClicksText"], "2");
    // The column's event, then the list box's (the form method sees the
    // list box's name for both).
    EXPECT_EQ(s.fValues["vEvents"], "onGettingFocus:other;onGettingFocus:lb;onGettingFocus:lb;");
}

// A collection list box in a dialog: a click on its second row writes the
// element and its position into the current item sources and runs the
// events.
TEST_F(DataEntryTest, ACollectionListBoxClickWritesItsCurrentItem)
{
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": ["onSelectionChange", "onClick"],
      "pages": [null, {"objects": {
        "lb": {"type": "listbox", "listboxType": "collection", "dataSource": "vCol", "currentItemSource": "vItem",
               "currentItemPositionSource": "vPos", "left": 10, "top": 10, "width": 120, "height": 100,
               "rowHeight": "20px", "headerHeight": "20px", "method": "ObjectMethods/log.8Zm",
               "events": ["onSelectionChange", "onClick"],
               "columns": [{"name": "cName", "dataSource": "This object.name", "header": {"text": "Name"}}]}
      }}]
    })";
    s.fJSON = {{"vCol", R"([{"name":"a"},{"name":"b"}])"}};
    s.fAfter = "vName:=vItem.name\nIf (vPos=2)\nvName:=vName+\" at 2\"\nEnd if";
    s.fRead = {"vEvents", "vName"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Click(w, {20, 10 + 20 + 25});   // the second row
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vName"], "b at 2");
    // The accept shortcut's click reaches the form method last.
    EXPECT_EQ(s.fValues["vEvents"], "onClick:lb;onClick:lb;onSelectionChange:lb;onSelectionChange:lb;onClick:;");
}

// An array list box used with the mouse in a dialog: a header click whose
// method answers 1 does not sort, the next one sorts on its release; a
// double-click raises onDoubleClick and no second onClick; a click on the
// selected row opens its editor only after the double-click delay, which
// Escape closes again.
TEST_F(DataEntryTest, AListBoxTakesHeaderClicksDoubleClicksAndDelayedEditsThroughTheEventRoad)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/list.8Zm",
          "vEvents:=vEvents+Form event.description+\";\"\n"
          "If (Form event.description=\"onHeaderClick\")\nIf (vRefuse>0)\nvRefuse:=vRefuse-1\n$0:=1\nEnd if\n"
          "End if");
    Session s;
    s.fForm = R"({
      "pages": [null, {"objects": {
        "lb": {"type": "listbox", "left": 10, "top": 10, "width": 120, "height": 100, "dataSource": "aSel",
               "rowHeight": "20px", "headerHeight": "20px", "method": "ObjectMethods/list.8Zm",
               "events": ["onSelectionChange", "onClick", "onDoubleClick", "onHeaderClick", "onAfterSort",
                          "onBeforeDataEntry", "onGettingFocus", "onLosingFocus"],
               "columns": [{"name": "cName", "dataSource": "aNames", "header": {"text": "Name"}}]}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nvRefuse:=1\nDeclare text array(aNames;3)\naNames{1}:=\"c\"\naNames{2}:=\"a\"\n"
               "aNames{3}:=\"b\"";
    s.fAfter = "vOrder:=aNames{1}+aNames{2}+aNames{3}";
    s.fRead = {"vEvents", "vOrder"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Click(w, {20, 15});   // the header: refused
        Pass();
        d.Idle(40);
        d.Click(w, {20, 15});   // sorted on the release: a b c
        Pass();
        d.Idle(40);
        d.DoubleClick(w, {20, 10 + 20 + 25});   // row 2
        Pass();
        d.Idle(40);
        d.Click(w, {20, 10 + 20 + 25});   // the selected row: an edit armed
        Pass();
        d.Idle(40);   // past the delay: the editor opens
        Pass();
        d.Key(kEscape, 0, VString("\x1B"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vOrder"], "abc");
    // The first press gives the list box the focus.
    EXPECT_EQ(s.fValues["vEvents"], "onGettingFocus;onHeaderClick;onHeaderClick;onAfterSort;"
                                    "onClick;onSelectionChange;onDoubleClick;"
                                    "onBeforeDataEntry;onClick;onGettingFocus;onLosingFocus;");
}

// A header or footer click runs its own column's method alone among the
// column methods, then the list box's; the list box's method sees the
// header's (footer's) variable as Self, a column method its header's for a
// header click and its column's otherwise.
TEST_F(DataEntryTest, AHeaderOrFooterClickRunsItsOwnColumnsMethodWithItsVariableAsSelf)
{
    for (const std::string name : {"cA", "cB", "lb"})
        Write("Project/Sources/Forms/Entry/ObjectMethods/" + name + ".8Zm",
              "Resolve pointer(Pointer of object variable;vN;vT;vF)\nvEvents:=vEvents+\"" + name +
                  ":\"+Form event.description+\"=\"+vN+\";\"");
    Session s;
    s.fForm = R"({
      "pages": [null, {"objects": {
        "lb": {"type": "listbox", "left": 10, "top": 10, "width": 200, "height": 120, "dataSource": "aSel",
               "rowHeight": "20px", "headerHeight": "20px", "showFooters": true, "footerHeight": "20px",
               "method": "ObjectMethods/lb.8Zm", "events": ["onHeaderClick", "onAfterSort", "onFooterClick"],
               "columns": [
                 {"name": "cA", "dataSource": "aA", "width": 80, "header": {"text": "A", "dataSource": "vHeadA"},
                  "footer": {"dataSource": "vFootA"}, "method": "ObjectMethods/cA.8Zm",
                  "events": ["onHeaderClick", "onFooterClick"]},
                 {"name": "cB", "dataSource": "aB", "width": 80, "header": {"text": "B", "dataSource": "vHeadB"},
                  "footer": {"dataSource": "vFootB"}, "method": "ObjectMethods/cB.8Zm",
                  "events": ["onHeaderClick", "onFooterClick"]}]}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nDeclare text array(aA;2)\nDeclare text array(aB;2)\nvFootA:=0\nvFootB:=0";
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Click(w, {20, 15});   // header A
        Pass();
        d.Idle(40);
        d.Click(w, {100, 120});   // footer B
        Pass();
        d.Idle(40);
        d.Key(kEscape, 0, VString("\x1B"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "cA:onHeaderClick=vHeadA;lb:onHeaderClick=vHeadA;lb:onAfterSort=vHeadA;"
                                    "cB:onFooterClick=aB;lb:onFooterClick=vFootB;");
}

TEST_F(DataEntryTest, AHierarchicalListTakesClicksAndKeysThroughTheEventRoad)
{
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": [],
      "pages": [null, {"objects": {
        "tree": {"type": "list", "left": 10, "top": 10, "width": 150, "height": 100, "dataSource": "vList",
                 "method": "ObjectMethods/log.8Zm",
                 "events": ["onSelectionChange", "onClick", "onExpand", "onCollapse", "onDeleteAction"],
                 "list": [{"value": "Fruit", "children": ["Apple", "Pear"]}, "Bread", "Cheese"]}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nvList:=0";
    s.fAfter = "vRef:=\"\"\nIf (vList#0)\nvRef:=\"True\"\nEnd if";
    s.fRead = {"vEvents", "vRef"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        // Rows of 18 points from the list's top: "Fruit", "Apple", "Pear", "Bread".
        d.Click(w, {60, 10 + 18 + 9});   // "Apple"
        Pass();
        d.GetClock().Advance(60);
        d.Key(125);   // Down: "Pear"
        Pass();
        d.Click(w, {60, 10 + 9});   // "Fruit"
        Pass();
        d.GetClock().Advance(60);
        d.Key(123);   // Left: "Fruit" collapses
        Pass();
        d.Key(kBackspace);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vRef"], "True");   // the variable holds the list's reference
    EXPECT_EQ(s.fValues["vEvents"],
              "onSelectionChange:tree;onClick:tree;"   // "Apple"
              "onClick:tree;onSelectionChange:tree;"   // Down
              "onSelectionChange:tree;onClick:tree;"   // "Fruit"
              "onClick:tree;onCollapse:tree;"          // Left
              "onDeleteAction:tree;");
}

TEST_F(DataEntryTest, ListCommandsOfAHierarchicalListsMethodAddressItsRowsAsDisplayed)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/tree.8Zm",
          "vState:=vState+Value to text(Selected hierarchy items(vList))+\"/\"+Value to text(Count hierarchy "
          "items(vList))+\";\"\nIf (Form event.description=\"onCollapse\")\nSelect hierarchy item by "
          "position(vList;2)\nEnd if");
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": [],
      "pages": [null, {"objects": {
        "tree": {"type": "list", "left": 10, "top": 10, "width": 150, "height": 100, "dataSource": "vList",
                 "method": "ObjectMethods/tree.8Zm", "events": ["onSelectionChange", "onCollapse", "onDeleteAction"],
                 "list": [{"value": "Fruit", "children": ["Apple", "Pear"]}, "Bread", "Cheese"]}
      }}]
    })";
    s.fSetup = "vState:=\"\"\nvList:=0";
    s.fRead = {"vState"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Click(w, {60, 10 + 2 * 18 + 9});   // "Pear", the third row
        Pass();
        d.GetClock().Advance(60);
        d.Click(w, {60, 10 + 9});   // "Fruit"
        Pass();
        d.Key(123);   // Left: "Fruit" collapses; the method selects the second row shown
        Pass();
        d.Key(kBackspace);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vState"], "3/5;1/5;1/3;2/3;");
}

// The method of a keystroke reads the key being typed and the event code,
// and may replace the key ("a" types "b") or drop it ("x").
TEST_F(DataEntryTest, AKeystrokeMethodReadsAndFiltersTheKey)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/keys.8Zm",
          "vEvents:=vEvents+Get key+Value to text(Get layout event)+\";\"\n"
          "If (Get key=\"a\")\nFilter char(\"b\")\nEnd if\nIf (Get key=\"x\")\nFilter char(\"\")\nEnd if");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "first": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vFirst",
                "method": "ObjectMethods/keys.8Zm", "events": ["onBeforeKeystroke"]}}}]})";
    s.fSetup = "vEvents:=\"\"\nvFirst:=\"\"";
    s.fRead = {"vEvents", "vFirst", "vOutside"};
    s.fAfter = "vOutside:=Get key+Value to text(Get layout event)";
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Type(VString("axc"), w);
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "a17;x17;c17;");
    EXPECT_EQ(s.fValues["vFirst"], "bc");
    EXPECT_EQ(s.fValues["vOutside"], "0");
}

// A navigation key reads as its character (the left arrow as 28), and a
// replacement is a key of its own: character 28 moves the caret left, a
// text keeps its printable characters, and the same key given back is
// the key typed.
TEST_F(DataEntryTest, AKeystrokeReplacedByANavigationCharacterMovesTheCaret)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/keys.8Zm",
          "vCodes:=vCodes+Value to text(Code of character(Get key))+\";\"\n"
          "If (Get key=\"<\")\nFilter char(Character of code(28))\nEnd if\n"
          "If (Get key=\"!\")\nFilter char(Character of code(7)+\"ok\")\nEnd if\n"
          "If (Code of character(Get key)=29)\nFilter char(Character of code(29))\nEnd if");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "first": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vFirst",
                "method": "ObjectMethods/keys.8Zm", "events": ["onBeforeKeystroke"]}}}]})";
    s.fSetup = "vCodes:=\"\"\nvFirst:=\"\"";
    s.fRead = {"vCodes", "vFirst"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Type(VString("ab<<X!"), w);
        d.Key(124, 0, VString(), w);   // the right arrow
        d.Type(VString("Y"), w);
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vFirst"], "XokaYb");
    EXPECT_EQ(s.fValues["vCodes"], "97;98;60;60;88;33;29;89;");
}

namespace {

// A black PNG picture of 400 by 300 on the pasteboard, alone, for the
// dialog's setup to take.
void PutPictureOnPasteboard()
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 300);
    VRefPtr<VPictureData> data;
    ASSERT_EQ(VPictureData::CreateFromImage(image, data), VE_OK);
    cairo_surface_destroy(image);
    VPicture picture;
    ASSERT_EQ(data->ToPicture(picture), VE_OK);
    VPasteboard::Get().Clear();
    ASSERT_TRUE(VPasteboard::Get().PutPicture(picture));
}

}   // namespace

// A picture variable in a dialog: a click reports where it fell in the
// picture's pixels, two clears report two edits and one data change when
// the focus leaves, the context menu switches the mode, and "Save as..."
// writes the picture in the kind of the chosen file.
TEST_F(DataEntryTest, APictureReportsItsPointEditsModesAndExports)
{
    // A 400 by 300 PNG picture, handed to the process through the pasteboard.
    ASSERT_NO_FATAL_FAILURE(PutPictureOnPasteboard());
    Write("Project/Sources/Forms/Entry/ObjectMethods/pict.8Zm",
          "vEvents:=vEvents+Form event.description+\"@\"+Value to text(Mousex)+\",\"+Value to text(Mousey)+\";\"");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "pict": {"type": "input", "dataSource": "vPict", "dataSourceTypeHint": "picture",
               "pictureFormat": "truncatedTopLeft", "left": 10, "top": 10, "width": 100, "height": 80,
               "method": "ObjectMethods/pict.8Zm", "events": ["onClick", "onAfterEdit", "onDataChange"]},
      "other": {"type": "input", "left": 10, "top": 120, "width": 100, "height": 20, "dataSource": "vText"}}}]})";
    s.fSetup = "vEvents:=\"\"\nvText:=\"\"\nDeclare picture(vPict)\nGet picture from clipboard(vPict)\n"
               "vBefore:=Value to text(OK)\nClear clipboard";
    s.fRead = {"vEvents", "vBefore", "vAfter"};
    // The picture was cleared: it goes on the pasteboard no more.
    s.fAfter = "Set picture to clipboard(vPict)\nvAfter:=Value to text(OK)";
    const std::string exported = fRoot + "out.jpg";
    s.fPlay = [&exported](VGuiDriver& d, VWindow w) {
        // The context menu first: tiled, then saved as a JPEG file.
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("dfTile")));
        d.Click(w, {30, 25}, kModifier_Control);
        Pass();
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("export")));
        d.AnswerNextSaveFile(VString(exported.c_str()));
        d.Click(w, {30, 25}, kModifier_Control);
        Pass();
        // Back to the truncated mode, where a click maps 1 to 1.
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("dfTopLeft")));
        d.Click(w, {30, 25}, kModifier_Control);
        Pass();
        d.Click(w, {30, 25});
        Pass();
        d.Key(kBackspace, 0, VString(), w);
        Pass();
        d.Key(kBackspace, 0, VString(), w);
        Pass();
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vBefore"], "1");
    EXPECT_EQ(s.fValues["vAfter"], "0");
    EXPECT_EQ(s.fValues["vEvents"],
              // a contextual click still reports the click, but leaves the
              // mouse variables alone (not set yet at the first one); once
              // released, the mouse resting over the picture sets them
              "onClick@,;onClick@20,15;onClick@20,15;onClick@20,15;"
              "onAfterEdit@20,15;onAfterEdit@20,15;onDataChange@20,15;");
    // The exported file is a JPEG of the picture's size, as the decoders read it.
    std::ifstream in(exported, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    VRefPtr<VPictureData> back;
    ASSERT_EQ(VPictureData::Create(bytes.data(), bytes.size(), VString(), back), VE_OK);
    EXPECT_EQ(back->GetKind().ToStdString(), "image/jpeg");
    EXPECT_EQ(back->GetWidth(), 400);
    EXPECT_EQ(back->GetHeight(), 300);
    const std::string command = "file -b --mime-type '" + exported + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {0};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(line), "image/jpeg\n");
}

// The context menu's edits: copy fills the pasteboard, clear, paste and cut
// each edit the value once (one onAfterEdit); a picture moved on its
// background in the on-background mode keeps its new offset in the value
// with no form event but the click of its press.
TEST_F(DataEntryTest, APicturesContextMenuEditsItAndAMoveOnItsBackgroundRaisesNoEvent)
{
    ASSERT_NO_FATAL_FAILURE(PutPictureOnPasteboard());
    Write("Project/Sources/Forms/Entry/ObjectMethods/pict.8Zm", "vEvents:=vEvents+Form event.description+\";\"");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "pict": {"type": "input", "dataSource": "vPict", "dataSourceTypeHint": "picture",
               "pictureFormat": "scaled", "left": 10, "top": 10, "width": 100, "height": 80,
               "method": "ObjectMethods/pict.8Zm", "events": ["onClick", "onAfterEdit", "onDataChange"]}}}]})";
    s.fSetup = "vEvents:=\"\"\nDeclare picture(vPict)\nGet picture from clipboard(vPict)\nClear clipboard";
    s.fRead = {"vEvents"};
    struct Step {
        const char* command;
        bool empty;        // the value after the command
        bool pasteboard;   // a picture on the pasteboard after it
    };
    const Step steps[] = {
        {"copy", false, true}, {"clear", true, true},  {"paste", false, true},
        {"cut", true, true},   {"paste", false, true},
    };
    std::vector<std::string> faults;
    int32_t offsetX = -1, offsetY = -1;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        auto* pict =
            entry != nullptr ? dynamic_cast<VFormObject_Picture*>(entry->FindObjectByName(VString("pict"))) : nullptr;
        ASSERT_NE(pict, nullptr);
        for (const Step& step : steps) {
            if (std::string(step.command) == "cut" || std::string(step.command) == "copy")
                VPasteboard::Get().Clear();
            VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString(step.command)));
            d.Click(w, {30, 25}, kModifier_Control);
            Pass();
            if (pict->GetValuePicture().IsPictEmpty() != step.empty)
                faults.push_back(std::string(step.command) + ": value");
            if (VPasteboard::Get().IsPictureAvailable() != step.pasteboard)
                faults.push_back(std::string(step.command) + ": pasteboard");
        }
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("dfOnBackground")));
        d.Click(w, {30, 25}, kModifier_Control);
        Pass();
        d.Drag(w, {30, 25}, {40, 30});
        Pass();
        const VPicture moved = pict->GetValuePicture();
        offsetX = moved.GetOffsetX();
        offsetY = moved.GetOffsetY();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    EXPECT_EQ(offsetX, 10);
    EXPECT_EQ(offsetY, 5);
    EXPECT_EQ(s.fValues["vEvents"],
              // each contextual click reports the click after its command's
              // edit; copy edits nothing
              "onClick;onAfterEdit;onClick;onAfterEdit;onClick;onAfterEdit;onClick;onAfterEdit;onClick;"
              // the mode switch, then the press of the move: nothing more
              "onClick;onClick;");
    VPasteboard::Get().Clear();
}

// The context menu's import: the file chosen in the open dialog becomes the
// picture (one onAfterEdit); a cancelled dialog or a file that is no
// picture leaves the value as it was, with no event.
TEST_F(DataEntryTest, APicturesContextMenuImportsTheChosenFile)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
    const std::string png = fRoot + "in.png";
    ASSERT_EQ(cairo_surface_write_to_png(image, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
    Write("in.txt", "not a picture");
    Write("Project/Sources/Forms/Entry/ObjectMethods/pict.8Zm", "vEvents:=vEvents+Form event.description+\";\"");
    struct Case {
        const char* file;   // null: the dialog is cancelled
        int32_t width;      // of the value after the import, 0: empty
        const char* events;
    };
    const Case cases[] = {
        {"in.png", 40, "onAfterEdit;"},
        {nullptr, 0, ""},
        {"in.txt", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "cancel");
        Session s;
        s.fForm = R"({"pages": [null, {"objects": {
          "pict": {"type": "input", "dataSource": "vPict", "dataSourceTypeHint": "picture",
                   "left": 10, "top": 10, "width": 100, "height": 80,
                   "method": "ObjectMethods/pict.8Zm", "events": ["onAfterEdit"]}}}]})";
        s.fSetup = "vEvents:=\"\"\nDeclare picture(vPict)";
        s.fRead = {"vEvents"};
        int32_t width = -1;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("import")));
            if (c.file != nullptr)
                d.AnswerNextOpenFile(VString((fRoot + c.file).c_str()));
            else
                d.CancelNext(EQuestionKind::kFileOpen);
            d.Click(w, {30, 25}, kModifier_Control);
            Pass();
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            auto* pict = entry != nullptr ? dynamic_cast<VFormObject_Picture*>(entry->FindObjectByName(VString("pict")))
                                          : nullptr;
            ASSERT_NE(pict, nullptr);
            const VPicture value = pict->GetValuePicture();
            VRefPtr<VPictureData> data;
            width = value.IsPictEmpty()                                             ? 0
                    : VPictureData::CreateFromPicture(value, data) == VE_OK && data ? int32_t(data->GetWidth())
                                                                                    : -1;
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(s.fError, 0);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(s.fValues["vEvents"], c.events);
    }
}

namespace {

// A project form "Sub" of two pages for page subforms: its form method logs
// its load, unload and page change events with a "sub-" prefix; the button
// of its first page asks for its own second page, sends event -7 to its
// container and logs the page it is still on.
void WriteSubForm(const std::string& inRoot, const std::function<void(const std::string&, const std::string&)>& inWrite,
                  const std::string& inName, const std::string& inPrefix)
{
    for (const std::string& d :
         {"Project/Sources/Forms/" + inName, "Project/Sources/Forms/" + inName + "/ObjectMethods"})
        ::mkdir((inRoot + d).c_str(), 0755);
    inWrite("Project/Sources/Forms/" + inName + "/method.8Zm",
            "vEvents:=vEvents+\"" + inPrefix + "-\"+Form event.description+\";\"");
    inWrite("Project/Sources/Forms/" + inName + "/ObjectMethods/go.8Zm",
            "Go to page(2;*)\rCall parent(-7)\rvEvents:=vEvents+\"page-\"+Value to text(Current form page(*))+\";\"");
    inWrite("Project/Sources/Forms/" + inName + "/form.8ZForm", R"({
      "method": "method.8Zm", "events": ["onLoad", "onUnload", "onPageChange"],
      "pages": [null,
        {"objects": {"s1": {"type": "button", "text": "s1", "left": 0, "top": 0, "width": 40, "height": 20,
                            "focusable": false, "method": "ObjectMethods/go.8Zm", "events": ["onClick"]}}},
        {"objects": {"s2": {"type": "input", "left": 0, "top": 0, "width": 40, "height": 20}}}]})");
}

// The container: buttons of page 0 go to page 2 and back to 1 and change
// the subform's form; the page subform of page 1 shows "Sub" and logs the
// events its method receives.
const char* kContainerForm = R"({
  "method": "method.8Zm", "events": ["onLoad", "onUnload"],
  "pages": [
    {"objects": {
      "p2": {"type": "button", "text": "2", "left": 120, "top": 0, "width": 30, "height": 20, "focusable": false,
             "method": "ObjectMethods/p2.8Zm", "events": ["onClick"]},
      "p1": {"type": "button", "text": "1", "left": 120, "top": 30, "width": 30, "height": 20, "focusable": false,
             "method": "ObjectMethods/p1.8Zm", "events": ["onClick"]},
      "set": {"type": "button", "text": "s", "left": 120, "top": 60, "width": 30, "height": 20, "focusable": false,
              "method": "ObjectMethods/set.8Zm", "events": ["onClick"]},
      "bad": {"type": "button", "text": "b", "left": 120, "top": 90, "width": 30, "height": 20, "focusable": false,
              "method": "ObjectMethods/bad.8Zm", "events": ["onClick"]}}},
    {"objects": {
      "sub": {"type": "subform", "detailForm": "Sub", "left": 0, "top": 0, "width": 100, "height": 60,
              "method": "ObjectMethods/parent.8Zm", "events": []}}},
    {"objects": {
      "other": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20}}}]})";

}   // namespace

// A page subform opens its form once; its onLoad and onUnload run at every
// opening and closing of its page, its own page change waits for the end
// of the cycle and runs onPageChange, and the event the subform sends its
// container runs the container object's method after the inner method.
TEST_F(DataEntryTest, APageSubformRunsItsFormAtEachPageOpeningAndChangesPageWhenTheCycleEnds)
{
    WriteSubForm(
        fRoot, [this](const std::string& p, const std::string& t) { Write(p, t); }, "Sub", "sub");
    Write("Project/Sources/Forms/Entry/ObjectMethods/p2.8Zm", "Go to page(2)");
    Write("Project/Sources/Forms/Entry/ObjectMethods/p1.8Zm", "Go to page(1)");
    Write("Project/Sources/Forms/Entry/ObjectMethods/set.8Zm", "");
    Write("Project/Sources/Forms/Entry/ObjectMethods/bad.8Zm", "");
    Write("Project/Sources/Forms/Entry/ObjectMethods/parent.8Zm",
          "vEvents:=vEvents+\"parent\"+Value to text(Form event.code)+\";\"");
    Session s;
    s.fForm = kContainerForm;
    int32_t innerPage = 0;
    const void* innerBefore = nullptr;
    const void* innerAfter = nullptr;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VFormObject_runtime* sub = entry->FindObjectByName(VString("sub"));
        ASSERT_NE(sub, nullptr);
        innerBefore = entry->GetSubformContext(sub);
        d.Click(w, {10, 10});   // s1 in the subform
        Pass();
        innerPage = entry->GetSubformContext(sub) != nullptr ? entry->GetSubformContext(sub)->GetCurrentPage() : 0;
        d.Click(w, {130, 10});   // page 2: the subform's page closes
        Pass();
        d.Click(w, {130, 40});   // page 1 again
        Pass();
        innerAfter = entry->GetSubformContext(sub);
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(innerPage, 2);
    EXPECT_NE(innerBefore, nullptr);
    EXPECT_EQ(innerBefore, innerAfter);   // the inner form is kept while its page is closed
    EXPECT_EQ(s.fValues["vEvents"], "sub-onLoad;onLoad:;"
                                    "page-1;parent-7;sub-onPageChange;"
                                    "sub-onUnload;sub-onLoad;"
                                    "sub-onUnload;onUnload:;");
}

// A subform changes its form when the cycle that asked for it ends: the old
// inner form unloads, the new one loads in its place. A table that does not
// exist, a form not found and a form that would show inside itself are
// refused with 17, 81 and 48 and leave nothing pending; the command raises
// the error and the subform keeps its form.
TEST_F(DataEntryTest, ASubformChangesItsFormAtTheEndOfTheCycleAndRefusesFormsItCannotShow)
{
    const auto write = [this](const std::string& p, const std::string& t) { Write(p, t); };
    WriteSubForm(fRoot, write, "Sub", "sub");
    WriteSubForm(fRoot, write, "Other", "other");
    Write("Project/Sources/Forms/Entry/ObjectMethods/p2.8Zm", "");
    Write("Project/Sources/Forms/Entry/ObjectMethods/p1.8Zm", "");
    Write("Project/Sources/Forms/Entry/ObjectMethods/parent.8Zm", "");
    Write("Project/Sources/Forms/Entry/ObjectMethods/set.8Zm",
          "Set subform(*;\"sub\";\"Other\")\rGet subform(*;\"sub\";$t;vDetail;vList)\r"
          "vEvents:=vEvents+\"asked-\"+vDetail+\";\"");
    Write("Project/Sources/Forms/Entry/ObjectMethods/bad.8Zm",
          "Set subform(*;\"sub\";\"Nope\")\rvEvents:=vEvents+\"bad-\"+Value to text(Error)+\";\"");
    Session s;
    s.fForm = kContainerForm;
    s.fRead = {"vEvents", "vDetail"};
    std::vector<int32_t> errors;
    std::vector<bool> pending;
    std::string shown, afterBad;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        auto* sub = dynamic_cast<VFormObject_Subform*>(entry->FindObjectByName(VString("sub")));
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetUserType(), 39);
        for (auto [table, name] :
             std::vector<std::pair<int16_t, const char*>>{{3, "Sub"}, {-2, "Sub"}, {0, "Nope"}, {0, "Entry"}}) {
            errors.push_back(sub->AskChangeForm(table, VString(name), nullptr, VString(), nullptr));
            pending.push_back(sub->HasPendingFormChange());
        }
        d.Click(w, {130, 70});   // set: Other
        Pass();
        shown = sub->GetSubForm() != nullptr ? sub->GetSubForm()->GetFormName().ToStdString() : "";
        d.Click(w, {130, 100});   // bad: a form that does not exist
        Pass();
        afterBad = sub->GetSubForm() != nullptr ? sub->GetSubForm()->GetFormName().ToStdString() : "";
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(errors, (std::vector<int32_t>{17, 17, 81, 48}));
    EXPECT_EQ(pending, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(shown, "Other");
    EXPECT_EQ(afterBad, "Other");
    EXPECT_EQ(s.fValues["vDetail"], "Sub");   // asked for, not yet made
    // The refused form stops the method at the error ("bad-" never shows).
    EXPECT_EQ(s.fValues["vEvents"], "sub-onLoad;onLoad:;asked-Sub;sub-onUnload;other-onLoad;"
                                    "other-onUnload;onUnload:;");
}

// A subform bound to a variable: when the container's code changes it, the
// inner form runs onBoundVariableChange once that cycle ends (only then, and
// once for several changes); when an object of the inner form changes it,
// the container's subform method runs onDataChange instead, and the inner
// form is not told of its own change.
TEST_F(DataEntryTest, ABoundSubformHearsOfChangesMadeOutsideItAndItsContainerOfChangesMadeInside)
{
    for (const char* d : {"Project/Sources/Forms/Bound", "Project/Sources/Forms/Bound/ObjectMethods"})
        ::mkdir((fRoot + d).c_str(), 0755);
    Write("Project/Sources/Forms/Bound/method.8Zm",
          "vEvents:=vEvents+\"inner-\"+Form event.description+\"=\"+Value to text(vBound)+\";\"");
    Write("Project/Sources/Forms/Bound/ObjectMethods/in.8Zm", "vBound:=vBound+10");
    Write("Project/Sources/Forms/Bound/form.8ZForm", R"({
      "method": "method.8Zm", "events": ["onLoad", "onBoundVariableChange"],
      "pages": [null, {"objects": {
        "in": {"type": "button", "text": "in", "left": 0, "top": 0, "width": 40, "height": 20, "focusable": false,
               "method": "ObjectMethods/in.8Zm", "events": ["onClick"]}}}]})");
    Write("Project/Sources/Forms/Entry/ObjectMethods/bump.8Zm", "vBound:=vBound+1\rvBound:=vBound+1");
    Write("Project/Sources/Forms/Entry/ObjectMethods/idle.8Zm", "vEvents:=vEvents+\"idle;\"");
    Write("Project/Sources/Forms/Entry/ObjectMethods/parent.8Zm",
          "vEvents:=vEvents+\"parent-\"+Form event.description+\"=\"+Value to text(vBound)+\";\"");
    Session s;
    s.fSetup = "vEvents:=\"\"\nvBound:=1";
    s.fForm = R"({"pages": [
      {"objects": {
        "bump": {"type": "button", "text": "+", "left": 120, "top": 0, "width": 30, "height": 20, "focusable": false,
                 "method": "ObjectMethods/bump.8Zm", "events": ["onClick"]},
        "idle": {"type": "button", "text": "=", "left": 120, "top": 30, "width": 30, "height": 20, "focusable": false,
                 "method": "ObjectMethods/idle.8Zm", "events": ["onClick"]}}},
      {"objects": {
        "sub": {"type": "subform", "detailForm": "Bound", "dataSource": "vBound",
                "left": 0, "top": 0, "width": 100, "height": 60,
                "method": "ObjectMethods/parent.8Zm", "events": ["onDataChange"]}}}]})";
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        d.Click(w, {10, 10});   // in: the inner form changes the bound value
        Pass();
        d.Click(w, {130, 10});   // bump: the container changes it twice in one method
        Pass();
        d.Click(w, {130, 40});   // idle: nothing changed
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "inner-onLoad=1;parent-onDataChange=11;inner-onBoundVariableChange=13;idle;");
}

// What a bound subform's onBoundVariableChange does reaches its container
// at once: a bound value it changes runs the subform object's onDataChange,
// then the event it sends runs with the object method.
TEST_F(DataEntryTest, ASubformsBoundVariableChangeTellsItsContainerWhatItChangedAndSent)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Told").c_str(), 0755);
    Write("Project/Sources/Forms/Told/method.8Zm",
          "If (Form event.code=54)\rvBound:=vBound*10\rCall parent(-7)\rEnd if\r"
          "vEvents:=vEvents+\"inner\"+Value to text(Form event.code)+\"=\"+Value to text(vBound)+\";\"");
    Write("Project/Sources/Forms/Told/form.8ZForm", R"({
      "method": "method.8Zm", "events": ["onLoad", "onBoundVariableChange"], "pages": [null, {"objects": {}}]})");
    Write("Project/Sources/Forms/Entry/ObjectMethods/bump.8Zm", "vBound:=vBound+1");
    Write("Project/Sources/Forms/Entry/ObjectMethods/parent.8Zm",
          "vEvents:=vEvents+\"parent\"+Value to text(Form event.code)+\"=\"+Value to text(vBound)+\";\"");
    Session s;
    s.fSetup = "vEvents:=\"\"\nvBound:=1";
    s.fForm = R"({"pages": [
      {"objects": {
        "bump": {"type": "button", "text": "+", "left": 120, "top": 0, "width": 30, "height": 20, "focusable": false,
                 "method": "ObjectMethods/bump.8Zm", "events": ["onClick"]}}},
      {"objects": {
        "sub": {"type": "subform", "detailForm": "Told", "dataSource": "vBound",
                "left": 0, "top": 0, "width": 100, "height": 60,
                "method": "ObjectMethods/parent.8Zm", "events": ["onDataChange"]}}}]})";
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        d.Click(w, {130, 10});
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "inner1=1;inner54=20;parent20=20;parent-7=20;");
}

// Subforms inside subforms: a value changed by an object of the innermost
// form runs onDataChange of the subform object around it; what that method
// changes in turn runs onDataChange of the next subform object out, and no
// form is told of a change made inside it as if its container had made it.
TEST_F(DataEntryTest, AChangeMadeDeepInsideNestedSubformsReachesEachSubformObjectOutwards)
{
    for (const char* d : {"Project/Sources/Forms/Mid", "Project/Sources/Forms/Mid/ObjectMethods",
                          "Project/Sources/Forms/Deep", "Project/Sources/Forms/Deep/ObjectMethods"})
        ::mkdir((fRoot + d).c_str(), 0755);
    Write("Project/Sources/Forms/Deep/ObjectMethods/in.8Zm", "vMid:=vMid+1\rvEvents:=vEvents+\"in;\"");
    Write("Project/Sources/Forms/Deep/form.8ZForm", R"({
      "pages": [null, {"objects": {
        "in": {"type": "button", "text": "in", "left": 0, "top": 0, "width": 40, "height": 20, "focusable": false,
               "method": "ObjectMethods/in.8Zm", "events": ["onClick"]}}}]})");
    Write("Project/Sources/Forms/Mid/method.8Zm", "vEvents:=vEvents+\"mid\"+Value to text(Form event.code)+\";\"");
    Write("Project/Sources/Forms/Mid/ObjectMethods/deep.8Zm",
          "vTop:=vTop+1\rvEvents:=vEvents+\"deep\"+Value to text(Form event.code)+\";\"");
    Write("Project/Sources/Forms/Mid/form.8ZForm", R"({
      "method": "method.8Zm", "events": ["onBoundVariableChange"],
      "pages": [null, {"objects": {
        "deep": {"type": "subform", "detailForm": "Deep", "dataSource": "vMid",
                 "left": 0, "top": 0, "width": 100, "height": 60,
                 "method": "ObjectMethods/deep.8Zm", "events": ["onDataChange"]}}}]})");
    Write("Project/Sources/Forms/Entry/ObjectMethods/sub.8Zm",
          "vEvents:=vEvents+\"sub\"+Value to text(Form event.code)+\"=\"+Value to text(vTop)+\";\"");
    Session s;
    s.fSetup = "vEvents:=\"\"\nvMid:=0\nvTop:=0";
    s.fForm = R"({"pages": [
      {"objects": {}},
      {"objects": {
        "sub": {"type": "subform", "detailForm": "Mid", "dataSource": "vTop",
                "left": 0, "top": 0, "width": 150, "height": 100,
                "method": "ObjectMethods/sub.8Zm", "events": ["onDataChange"]}}}]})";
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        d.Click(w, {10, 10});
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "in;deep20;sub20=1;");
}

// A page subform that grows makes its inner objects follow by their sizing
// rules and runs onResize in its form; a move only runs nothing inside.
TEST_F(DataEntryTest, AResizedSubformResizesItsInnerObjectsAndRunsOnResize)
{
    for (const char* d : {"Project/Sources/Forms/Sized", "Project/Sources/Forms/Sized/ObjectMethods"})
        ::mkdir((fRoot + d).c_str(), 0755);
    Write("Project/Sources/Forms/Sized/method.8Zm", "vEvents:=vEvents+\"inner-\"+Form event.description+\";\"");
    Write("Project/Sources/Forms/Sized/form.8ZForm", R"({
      "method": "method.8Zm", "events": ["onLoad", "onResize"],
      "pages": [null, {"objects": {
        "wide": {"type": "input", "left": 0, "top": 0, "width": 40, "height": 20, "sizingX": "grow"},
        "mover": {"type": "input", "left": 0, "top": 30, "width": 40, "height": 20, "sizingY": "move"},
        "still": {"type": "input", "left": 50, "top": 0, "width": 20, "height": 20}}}]})");
    Write("Project/Sources/Forms/Entry/ObjectMethods/grow.8Zm", "Set object rectangle(*;\"sub\";0;0;20;10)");
    Write("Project/Sources/Forms/Entry/ObjectMethods/move.8Zm",
          "Set object rectangle(*;\"sub\";5;5;0;0)\rvEvents:=vEvents+\"moved;\"");
    Session s;
    s.fForm = R"({"pages": [
      {"objects": {
        "grow": {"type": "button", "text": "+", "left": 150, "top": 0, "width": 30, "height": 20, "focusable": false,
                 "method": "ObjectMethods/grow.8Zm", "events": ["onClick"]},
        "move": {"type": "button", "text": ">", "left": 150, "top": 30, "width": 30, "height": 20, "focusable": false,
                 "method": "ObjectMethods/move.8Zm", "events": ["onClick"]}}},
      {"objects": {
        "sub": {"type": "subform", "detailForm": "Sized", "left": 0, "top": 0, "width": 100, "height": 60}}}]})";
    std::map<std::string, VRect> rects;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        d.Click(w, {160, 10});   // grow by 20 × 10
        Pass();
        d.Click(w, {160, 40});   // move by 5, 5
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VFormContext_runtime* inner = entry->GetSubformContext(entry->FindObjectByName(VString("sub")));
        ASSERT_NE(inner, nullptr);
        for (const char* name : {"wide", "mover", "still"})
            if (VFormObject_runtime* object = inner->FindObjectByName(VString(name)))
                rects[name] = object->GetDesignRect();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "inner-onLoad;inner-onResize;moved;");
    EXPECT_EQ(rects["wide"], (VRect{0, 0, 60, 20}));
    EXPECT_EQ(rects["mover"], (VRect{0, 40, 40, 20}));
    EXPECT_EQ(rects["still"], (VRect{50, 0, 20, 20}));
}

// The objects of a page subform get the window's idle time and its
// activation changes: a list box inside opens the cell edit its click armed
// at an idle pass, and ends it when the window is deactivated.
TEST_F(DataEntryTest, AListBoxInsideAPageSubformTakesTheIdleTimeAndTheActivationOfTheWindow)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Grid").c_str(), 0755);
    Write("Project/Sources/Forms/Grid/form.8ZForm", R"({"pages": [null, {"objects": {
      "lb": {"type": "listbox", "left": 0, "top": 0, "width": 200, "height": 100, "singleClickEdit": true,
             "rowHeight": "20px", "headerHeight": "20px", "dataSource": "vLB",
             "columns": [{"name": "c1", "dataSource": "aA", "width": 200, "header": {"text": "A"}}]}}}]})");
    Session s;
    s.fSetup = "Declare text array(aA;2)\naA{1}:=\"x\"\naA{2}:=\"y\"\nDeclare boolean array(vLB;2)";
    s.fForm = R"({"pages": [null, {"objects": {
      "sub": {"type": "subform", "detailForm": "Grid", "left": 10, "top": 10, "width": 200, "height": 100}}}]})";
    bool editedAtIdle = false, editedAfterDeactivation = true;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VFormContext_runtime* inner = entry->GetSubformContext(entry->FindObjectByName(VString("sub")));
        ASSERT_NE(inner, nullptr);
        auto* grid = dynamic_cast<VFormListBox*>(inner->FindObjectByName(VString("lb")));
        ASSERT_NE(grid, nullptr);
        grid->SetStopEditOnLoseActivate(true, false);
        // The first click gives the focus to the subform, the second one,
        // past the double-click delay, arms the cell's edit.
        for (int i = 0; i < 2 && !grid->IsCurEdited(); ++i) {
            d.Click(w, {60, 40});   // row 1
            Pass();
            d.Idle(40);
            Pass();
        }
        editedAtIdle = grid->IsCurEdited();
        manager->WindowDidSystemDeactivate(w);
        Pass();
        editedAfterDeactivation = grid->IsCurEdited();
        manager->WindowDidSystemActivate(w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(editedAtIdle);
    EXPECT_FALSE(editedAfterDeactivation);
}

// A list box of two columns; the list box and each column have a method
// (ObjectMethods/lb, c1, c2) for onClick and onGettingFocus.
const char* const kColumnMethodsForm = R"({"pages": [null, {"objects": {
      "first": {"type": "input", "left": 0, "top": 130, "width": 50, "height": 20},
      "lb": {"type": "listbox", "left": 0, "top": 0, "width": 200, "height": 100, "singleClickEdit": true,
             "rowHeight": "20px", "headerHeight": "20px", "dataSource": "vLB",
             "method": "ObjectMethods/lb.8Zm", "events": ["onClick", "onGettingFocus"],
             "columns": [
               {"name": "c1", "dataSource": "aA", "width": 100, "method": "ObjectMethods/c1.8Zm",
                "events": ["onClick", "onGettingFocus"], "header": {"name": "h1", "text": "A"}},
               {"name": "c2", "dataSource": "aB", "width": 100, "method": "ObjectMethods/c2.8Zm",
                "events": ["onClick", "onGettingFocus"], "header": {"name": "h2", "text": "B"}}]}
    }}]})";
const char* const kColumnMethodsArrays =
    "Declare text array(aA;2)\naA{1}:=\"x\"\naA{2}:=\"y\"\n"
    "Declare text array(aB;2)\naB{1}:=\"u\"\naB{2}:=\"v\"\nDeclare boolean array(vLB;2)";

// The methods of a list box's columns run as sub-scripts of the list box,
// before its own method: a list box event runs every column method that
// takes it, a column's event only that column's.
TEST_F(DataEntryTest, ColumnMethodsRunBeforeTheListBoxMethodByTheScopeOfTheirEvent)
{
    // Each method also notes its Self: the column's array, or the list box's.
    for (const char* name : {"lb", "c1", "c2"})
        Write(std::string("Project/Sources/Forms/Entry/ObjectMethods/") + name + ".8Zm",
              std::string("Resolve pointer(Pointer of object variable;vSelf;vI;vJ)\n") + "vEvents:=vEvents+\"" + name +
                  "-\"+Form event.description+\"(\"+vSelf+\");\"");
    Session s;
    s.fSetup = std::string("vEvents:=\"\"\n") + kColumnMethodsArrays;
    s.fForm = kColumnMethodsForm;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        d.Click(w, {150, 30});   // row 1 of the second column
        Pass();
        d.Idle(40);   // past the double-click delay: the cell's editor opens
        Pass();
        d.Key(kEscape, 0, VString(), w);   // out of the cell
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vEvents"],
              // the press gives the list box the focus
              "lb-onGettingFocus(vLB);"
              // the click: both columns take onClick, then the list box
              "c1-onClick(aA);c2-onClick(aB);lb-onClick(vLB);"
              // the cell's editing starts: its column only, then the list box
              "c2-onGettingFocus(aB);lb-onGettingFocus(vLB);");
}

namespace {

// The headless presenter, and a hook that runs inside the method that asked
// for a dialog: code of the test run in the middle of an event cycle.
class HookedPresenter : public InterceptingPresenter {
public:
    bool InterceptDialog(const VString& inText) override
    {
        (void)InterceptingPresenter::InterceptDialog(inText);
        if (fHook)
            fHook();
        return true;
    }
    std::function<void()> fHook;
};

}   // namespace

// The list box's script manager, driven from inside its own cycles: event
// 255 alone runs nothing, a context of event 255 takes the event of its
// cycle and ends with it; a nested cycle runs every sub-script, whether no
// context is in use or the outer cycle's column context is in use at its
// own depth (which the nested cycle neither takes nor ends).
TEST_F(DataEntryTest, TheListBoxsScriptManagerFollowsItsContextsDepthsAndEvent255)
{
    // Each method logs its event; the one named by vNest with its event asks
    // for a dialog, which lets the test start cycles from inside it.
    for (const char* name : {"lb", "c1", "c2"})
        Write(std::string("Project/Sources/Forms/Entry/ObjectMethods/") + name + ".8Zm",
              std::string("vEvents:=vEvents+\"") + name + "-\"+Form event.description+\";\"\n" + "If (vNest=(\"" +
                  name + "-\"+Form event.description))\nvNest:=vNext\nDisplay font picker\nEnd if");
    Session s;
    s.fSetup =
        std::string("vEvents:=\"\"\nvNest:=\"c1-onClick\"\nvNext:=\"c2-onGettingFocus\"\n") + kColumnMethodsArrays;
    s.fForm = kColumnMethodsForm;
    HookedPresenter presenter;
    VFormListBox* grid = nullptr;
    int hooks = 0;
    int32_t alone255 = -1, context255 = -1;
    bool consumedByItsCycle = false, consumedWith255 = false, outerKeptWhileNested = false,
         outerEndedWithItsCycle = false;
    presenter.fHook = [&] {
        if (grid == nullptr)
            return;
        VFrameScriptMgr& scripts = grid->GetScriptMgr();
        if (++hooks == 1) {
            // Inside the click's cycle, which took no context.
            alone255 = scripts.CallCycle(VFrameScriptContext::kEvent_OfTheCycle, true);
            (void)scripts.CallCycle(4, true);   // every sub-script, then the list box
            scripts.SetNextScriptContext(std::make_unique<VFrameScriptContext>(VFrameScriptContext::kEvent_OfTheCycle,
                                                                               nullptr, VFrameScriptContext::kScope_One,
                                                                               grid->GetColumnScript(VString("c2"))));
            (void)scripts.CallCycle(4, true);   // c2 alone, then the list box
            consumedByItsCycle = !scripts.HasNextScriptContext();
            scripts.SetNextScriptContext(std::make_unique<VFrameScriptContext>(
                VFrameScriptContext::kEvent_OfTheCycle, nullptr, VFrameScriptContext::kScope_All, nullptr));
            context255 = scripts.CallCycle(VFrameScriptContext::kEvent_OfTheCycle, true);
            consumedWith255 = !scripts.HasNextScriptContext();
        } else {
            // Inside c2's getting-focus cycle, under its column context.
            (void)scripts.CallCycle(4, true);
            outerKeptWhileNested = scripts.HasNextScriptContext();
        }
    };
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        grid = dynamic_cast<VFormListBox*>(entry->FindObjectByName(VString("lb")));
        ASSERT_NE(grid, nullptr);
        d.Click(w, {150, 30});   // row 1 of the second column
        Pass();
        d.Idle(40);   // past the double-click delay: the cell's editor opens
        Pass();
        outerEndedWithItsCycle = !grid->GetScriptMgr().HasNextScriptContext();
        d.Key(kEscape, 0, VString(), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
        grid = nullptr;
    };
    Run(s);
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(alone255, 0);
    EXPECT_EQ(context255, 0);
    EXPECT_TRUE(consumedByItsCycle);
    EXPECT_TRUE(consumedWith255);
    EXPECT_TRUE(outerKeptWhileNested);
    EXPECT_TRUE(outerEndedWithItsCycle);
    EXPECT_EQ(s.fValues["vEvents"],
              // the press gives the list box the focus: its method alone
              "lb-onGettingFocus;"
              // the click's cycle; c1 asks for the dialog
              "c1-onClick;"
              // event 255 alone: nothing; a nested cycle without a context:
              // every sub-script, then the list box
              "c1-onClick;c2-onClick;lb-onClick;"
              // a context naming c2, of event 255: the cycle's event, c2 alone
              "c2-onClick;lb-onClick;"
              // a context of event 255 in a cycle of event 255: nothing
              // the click's cycle goes on
              "c2-onClick;lb-onClick;"
              // the cell's editing: c2's context; c2 asks for the dialog
              "c2-onGettingFocus;"
              // a nested cycle while that context is in use at the outer
              // depth: it is no context there, every sub-script runs
              "c1-onClick;c2-onClick;lb-onClick;"
              "lb-onGettingFocus;");
}

// A column method that answers 1 stops the cycle's other sub-scripts and
// the list box's own method; an answer of 0 lets them run.
TEST_F(DataEntryTest, AColumnMethodsNonZeroAnswerStopsTheOtherMethodsOfItsCycle)
{
    for (const char* name : {"lb", "c1", "c2"})
        Write(std::string("Project/Sources/Forms/Entry/ObjectMethods/") + name + ".8Zm",
              std::string("vEvents:=vEvents+\"") + name + "-\"+Form event.description+\";\"\n" +
                  "If ((Form event.description=\"onClick\") & (vStop=\"" + name + "\"))\n$0:=1\nEnd if");
    for (const char* stop : {"c1", "none"}) {
        Session s;
        s.fSetup = std::string("vEvents:=\"\"\nvStop:=\"") + stop + "\"\n" + kColumnMethodsArrays;
        s.fForm = kColumnMethodsForm;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            d.Click(w, {150, 30});
            Pass();
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(s.fValues["vEvents"], std::string(stop) == "c1"
                                            ? "lb-onGettingFocus;c1-onClick;"
                                            : "lb-onGettingFocus;c1-onClick;c2-onClick;lb-onClick;")
            << stop;
    }
}

TEST_F(DataEntryTest, AWebAreaReportsItsLoadingEventsInTheDialogsProcess)
{
    Write("page.html", "<html><head><title>Local</title></head></html>");
    const std::string url = "file://" + fRoot + "page.html";
    Session s;
    s.fSetup = "vEvents:=\"\"\nvURL:=\"" + url + "\"\nvProgress:=0";
    s.fForm = R"({"pages": [null, {"objects": {
      "web": {"type": "webArea", "left": 10, "top": 10, "width": 200, "height": 100, "urlSource": "vURL",
              "progressSource": "vProgress", "method": "ObjectMethods/log.8Zm",
              "events": ["onBeginURLLoading", "onURLResourceLoading", "onEndURLLoading", "onURLLoadingError"]}
    }}]})";
    s.fAfter = "vProgressText:=Value to text(vProgress)";
    s.fRead = {"vEvents", "vProgressText"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        Pass(300);
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    // The data entry's idle step served the viewer's reports as form events.
    EXPECT_EQ(s.fValues["vEvents"], "onBeginURLLoading:web;onURLResourceLoading:web;onEndURLLoading:web;");
    EXPECT_EQ(s.fValues["vProgressText"], "100");
}

// The pointers and names of form objects for methods: Self is the variable
// of the object whose method runs (nil in the form method), option 1 the
// focused object's, option 3 an object's found by name (in a subform when
// one is named); the object names follow the same options.
TEST_F(DataEntryTest, SelfAndTheFocusedObjectGiveTheirVariablesAndNames)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/self.8Zm",
          "Resolve pointer(Pointer of object variable;vSelf;vI;vJ)\n"
          "Resolve pointer(Pointer of object variable(1);vFocus;vI;vJ)\n"
          "Resolve pointer(Pointer of object variable(3;\"a\");vNamed;vI;vJ)\n"
          "Resolve pointer(Pointer of object variable(3;\"nowhere\");vNone;vI;vJ)\n"
          "vSelfName:=Focused object name\nvFocusName:=Focused object name(1)\n");
    Write("Project/Sources/Forms/Entry/method.8Zm",
          "If (Form event.description=\"onClick\")\nResolve pointer(Pointer of object variable;vFormSelf;vI;vJ)\n"
          "vFormSelfName:=Focused object name\nEnd if\n");
    Session s;
    s.fSetup = "vEvents:=\"\"\nvA:=\"\"\nvSelf:=\"?\"\nvFocus:=\"?\"\nvNamed:=\"?\"\nvNone:=\"?\"\nvFormSelf:=\"?\"\n"
               "vFormSelfName:=\"?\"";
    s.fForm = R"({"method": "method.8Zm", "events": ["onClick"], "pages": [null, {"objects": {
      "a": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vA"},
      "b": {"type": "checkbox", "text": "B", "left": 10, "top": 40, "width": 80, "height": 20, "dataSource": "vB",
            "focusable": false, "method": "ObjectMethods/self.8Zm", "events": ["onClick"]}
    }}]})";
    s.fRead = {"vSelf", "vFocus", "vNamed", "vNone", "vSelfName", "vFocusName", "vFormSelf", "vFormSelfName"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        Pass();
        d.Click(w, {20, 50});
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vSelf"], "vB");
    EXPECT_EQ(s.fValues["vFocus"], "vA");
    EXPECT_EQ(s.fValues["vNamed"], "vA");
    EXPECT_EQ(s.fValues["vNone"], "");
    EXPECT_EQ(s.fValues["vSelfName"], "b");
    EXPECT_EQ(s.fValues["vFocusName"], "a");
    // The form method runs with no Self.
    EXPECT_EQ(s.fValues["vFormSelf"], "");
    EXPECT_EQ(s.fValues["vFormSelfName"], "");
}

// A web area's viewer frame gets the clicks made in the area (press and
// release at the form-local point, the release reaching it while the area
// holds the mouse), takes the keyboard focus with the area, gives it up
// while the window is inactive and takes it back when it is active again,
// and gives it up for good when another object takes the focus.
TEST_F(DataEntryTest, AWebAreasFrameTakesItsClicksAndFollowsTheFocusAndTheWindow)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 10, "top": 130, "width": 100, "height": 20, "dataSource": "vA"},
      "web": {"type": "webArea", "left": 10, "top": 10, "width": 200, "height": 100, "focusable": true}
    }}]})";
    std::vector<std::pair<VPoint, bool>> clicks;
    std::vector<bool> focus;   // after the click, deactivated, activated, after the click in "a"
    bool captureAfterRelease = true;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        auto* viewer = dynamic_cast<VHeadlessWebView*>(entry->FindObjectByName(VString("web"))->GetWebAreaView());
        ASSERT_NE(viewer, nullptr);
        d.Click(w, {60, 40});
        Pass();
        clicks = viewer->GetFrameClicks();
        captureAfterRelease = entry->GetCapture() != nullptr;
        focus.push_back(viewer->FrameHasFocus());
        manager->WindowDidSystemDeactivate(w);
        Pass();
        focus.push_back(viewer->FrameHasFocus());
        manager->WindowDidSystemActivate(w);
        Pass();
        focus.push_back(viewer->FrameHasFocus());
        d.Click(w, {20, 140});
        Pass();
        focus.push_back(viewer->FrameHasFocus());
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].first, (VPoint{60, 40}));
    EXPECT_TRUE(clicks[0].second);
    EXPECT_EQ(clicks[1].first, (VPoint{60, 40}));
    EXPECT_FALSE(clicks[1].second);
    EXPECT_FALSE(captureAfterRelease);
    EXPECT_EQ(focus, (std::vector<bool>{true, false, true, false}));
}

// Objects dragged with the Option key: onBeginDragOver on the source, the
// drag-over cycles of the droppable object under the mouse, then onDrop,
// with the source's reference on the drag's pasteboard; a begin-drag-over
// or drag-over method answering non-zero refuses, and a press without the
// Option key starts nothing.
TEST_F(DataEntryTest, ObjectsDraggedWithOptionRunTheirDragEventsInOrderAndCanBeRefused)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/drag.8Zm",
          "vEvents:=vEvents+Form event.description+\":\"+Form event.objectName+\";\"\n"
          "If ((Form event.description=\"onBeginDragOver\") & (Form event.objectName=\"no\"))\n$0:=1\nEnd if\n"
          "If ((Form event.description=\"onDragOver\") & (vRefuseOver=1))\n$0:=1\nEnd if\n");
    const char* form = R"({"pages": [null, {"objects": {
      "src": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vSrc",
              "dragging": "custom", "dropping": "none", "method": "ObjectMethods/drag.8Zm",
              "events": ["onBeginDragOver", "onDragOver", "onDrop"]},
      "dst": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "dataSource": "vDst",
              "dragging": "none", "dropping": "custom", "method": "ObjectMethods/drag.8Zm",
              "events": ["onBeginDragOver", "onDragOver", "onDrop"]},
      "no": {"type": "input", "left": 10, "top": 70, "width": 100, "height": 20, "dataSource": "vNo",
             "dragging": "custom", "dropping": "none", "method": "ObjectMethods/drag.8Zm",
             "events": ["onBeginDragOver", "onDragOver", "onDrop"]}
    }}]})";
    struct Case {
        const char* fName;
        VPoint fFrom;
        uint32_t fModifiers;
        int fRefuseOver;
        bool fDropped;
        const char* fStart;   // the log begins with
        const char* fEnd;     // ... and ends with
    };
    const Case kCases[] = {
        {"dropped",
         {20, 15},
         kModifier_Option,
         0,
         true,
         "onBeginDragOver:src;onDragOver:dst;",
         "onDragOver:dst;onDrop:dst;"},
        {"refused by begin drag over",
         {20, 75},
         kModifier_Option,
         0,
         false,
         "onBeginDragOver:no;",
         "onBeginDragOver:no;"},
        {"refused by drag over",
         {20, 15},
         kModifier_Option,
         1,
         false,
         "onBeginDragOver:src;onDragOver:dst;",
         "onDragOver:dst;"},
        {"without the Option key", {20, 15}, 0, 0, false, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fName);
        VDragAndDrop::Get().Reset();
        Session s;
        s.fForm = form;
        s.fSetup = "vEvents:=\"\"\nvRefuseOver:=" + std::to_string(c.fRefuseOver);
        bool dragStarted = false;
        bool draggingAfter = true;
        VString sourceName;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            d.MouseDown(w, c.fFrom, c.fModifiers);
            Pass();
            for (int step = 1; step <= 3; ++step) {
                VWindowServer::Get().SetMouse(w.LocalToGlobal({c.fFrom.x, c.fFrom.y + (45 - c.fFrom.y) * step / 3}),
                                              true);
                Pass(50);
                dragStarted = dragStarted || entry->IsDraggingObject();
            }
            d.MouseUp(w, {20, 45}, c.fModifiers);
            Pass();
            draggingAfter = entry->IsDraggingObject() || VDragAndDrop::Get().IsDragging();
            VValueBag reference;
            if (VDragAndDrop::Get().GetScrap().GetBag(VString(SCRAP_KIND_FORM_OBJECT), reference))
                (void)reference.GetString(VValueBag::StKey("source_object_name"), sourceName);
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        const std::string log = s.fValues["vEvents"];
        EXPECT_EQ(log.rfind(c.fStart, 0), 0u) << log;
        EXPECT_TRUE(log.size() >= strlen(c.fEnd) &&
                    log.compare(log.size() - strlen(c.fEnd), strlen(c.fEnd), c.fEnd) == 0)
            << log;
        EXPECT_EQ(log.find("onDrop") != std::string::npos, c.fDropped) << log;
        EXPECT_EQ(dragStarted, c.fModifiers != 0 && std::string(c.fName) != "refused by begin drag over");
        EXPECT_FALSE(draggingAfter);
        // The drag carried the reference to its source.
        EXPECT_EQ(sourceName.ToStdString(), dragStarted ? "src" : "");
    }
    VDragAndDrop::Get().Reset();
}

// A press on an item of a draggable hierarchical list, moved past the drag
// threshold, drags that item: onBeginDragOver on the list, the drop on the
// target, the item's displayed row as the dragged element; a press on the
// space below the rows drags nothing.
TEST_F(DataEntryTest, AnItemOfADraggableHierarchicalListIsDraggedWithItsRow)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/drag.8Zm",
          "vEvents:=vEvents+Form event.description+\":\"+Form event.objectName+\";\"\n");
    const char* form = R"({"pages": [null, {"objects": {
      "src": {"type": "list", "left": 10, "top": 10, "width": 150, "height": 70, "dataSource": "vTree",
              "list": ["one", "two", "three"], "dragging": "custom", "dropping": "none",
              "method": "ObjectMethods/drag.8Zm", "events": ["onBeginDragOver"]},
      "dst": {"type": "input", "left": 10, "top": 120, "width": 100, "height": 20, "dataSource": "vDst",
              "dragging": "none", "dropping": "custom", "method": "ObjectMethods/drag.8Zm",
              "events": ["onDragOver", "onDrop"]}
    }}]})";
    struct Case {
        const char* fName;
        VPoint fFrom;
        int32_t fElement;   // -1: no drag
    };
    const Case kCases[] = {{"the second row's text", {40, 10 + 18 + 9}, 2}, {"below the rows", {40, 75}, -1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fName);
        VDragAndDrop::Get().Reset();
        Session s;
        s.fForm = form;
        s.fSetup = "vEvents:=\"\"\nvTree:=0\nvDst:=\"\"";
        VDragSourceInfos infos;
        bool carried = false;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            d.MouseDown(w, c.fFrom, 0);
            Pass();
            for (int step = 1; step <= 3; ++step) {
                VWindowServer::Get().SetMouse(w.LocalToGlobal({c.fFrom.x, c.fFrom.y + (130 - c.fFrom.y) * step / 3}),
                                              true);
                Pass(50);
            }
            d.MouseUp(w, {40, 130}, 0);
            Pass();
            carried = ReadDragSourceObjectReference(VDragAndDrop::Get().GetScrap(), infos);
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        const std::string log = s.fValues["vEvents"];
        if (c.fElement < 0) {
            EXPECT_EQ(log, "") << log;
            EXPECT_FALSE(carried);
            continue;
        }
        EXPECT_EQ(log.rfind("onBeginDragOver:src;onDragOver:dst;", 0), 0u) << log;
        EXPECT_NE(log.find("onDrop:dst;"), std::string::npos) << log;
        ASSERT_TRUE(carried);
        EXPECT_EQ(infos.fObjectName.ToStdString(), "src");
        EXPECT_EQ(infos.fElement, c.fElement);
    }
    VDragAndDrop::Get().Reset();
}

// The methods of a click read the click count of its press: 2 for a second
// click on the button soon enough after the first, 1 again for a click
// after the double-click interval.
TEST_F(DataEntryTest, ClickMethodsReadTheClickCountOfTheirPress)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/log.8Zm",
          "vLog:=vLog+Form event.description+\":\"+Value to text(Get click count)+\";\"");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "box": {"type": "button", "text": "Box", "left": 10, "top": 10, "width": 80, "height": 20, "focusable": false,
              "method": "ObjectMethods/log.8Zm", "events": ["onClick", "onDoubleClick"]}}}]})";
    s.fSetup = "vLog:=\"\"\nvBox:=0";
    s.fRead = {"vLog"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.DoubleClick(w, {20, 20});
        Pass();
        d.GetClock().Advance(60);
        d.Click(w, {20, 20});
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vLog"], "onClick:1;onClick:2;onClick:1;");
}

// In an entry a double click selects the word clicked, a triple click the
// whole text: what is typed then takes its place.
TEST_F(DataEntryTest, ADoubleClickSelectsAWordAndATripleClickTheText)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "name": {"type": "input", "left": 10, "top": 10, "width": 200, "height": 20, "dataSource": "vName"},
      "other": {"type": "input", "left": 10, "top": 40, "width": 200, "height": 20, "dataSource": "vOther"}}}]})";
    s.fSetup = "vName:=\"hello wide world\"\nvOther:=\"one two\"";
    s.fRead = {"vName", "vOther"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Click(w, {20, 20});   // the focus, then a double click in "hello"
        Pass();
        d.GetClock().Advance(60);
        d.DoubleClick(w, {20, 20});
        Pass();
        d.Type(VString("Hi"), w);
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.GetClock().Advance(60);
        d.DoubleClick(w, {20, 50});
        d.Click(w, {20, 50});   // the third click of the same press series
        Pass();
        d.Type(VString("all"), w);
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vName"], "Hi wide world");
    EXPECT_EQ(s.fValues["vOther"], "all");
}

// The reference a drag writes names the forms from the window's form
// inward through each subform object, and the source is found again by
// following that chain; an object of the window's form has no chain.
TEST_F(DataEntryTest, TheDragReferenceOfAnObjectTwoSubformsDeepNamesBothLevels)
{
    for (const char* d : {"Project/Sources/Forms/Mid", "Project/Sources/Forms/Leaf"})
        ::mkdir((fRoot + d).c_str(), 0755);
    Write("Project/Sources/Forms/Leaf/form.8ZForm", R"({"pages": [null, {"objects": {
      "deep": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "dataSource": "vDeep"}}}]})");
    Write("Project/Sources/Forms/Mid/form.8ZForm", R"({"pages": [null, {"objects": {
      "inner": {"type": "subform", "detailForm": "Leaf", "left": 0, "top": 0, "width": 80, "height": 40}}}]})");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "top": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "dataSource": "vTop"},
      "outer": {"type": "subform", "detailForm": "Mid", "left": 0, "top": 30, "width": 100, "height": 60}
    }}]})";
    std::vector<std::string> chain, topChain;
    VFormObject_runtime* deep = nullptr;
    VFormObject_runtime* found = nullptr;
    int16_t process = 0;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VFormContext_runtime* mid = entry->GetSubformContext(entry->FindObjectByName(VString("outer")));
        ASSERT_NE(mid, nullptr);
        VFormContext_runtime* leaf = mid->GetSubformContext(mid->FindObjectByName(VString("inner")));
        ASSERT_NE(leaf, nullptr);
        deep = leaf->FindObjectByName(VString("deep"));
        // The chain as level names: the form, then each subform object and its form.
        auto levels = [](VFormObject_runtime* inSource) {
            VScrap scrap;
            WriteDragSourceObjectReference({5, 35}, &scrap, inSource, 0, 0);
            VValueBag reference;
            std::vector<std::string> names;
            if (!scrap.GetBag(VString(SCRAP_KIND_FORM_OBJECT), reference))
                return names;
            VString text;
            for (const VValueBag* level = reference.GetUniqueElement(VValueBag::StKey("source_form")); level != nullptr;
                 level = level->GetUniqueElement(VValueBag::StKey("sub_form"))) {
                if (level->GetString(VValueBag::StKey("source_object_name"), text))
                    names.push_back(text.ToStdString());
                (void)level->GetString(VValueBag::StKey("source_form_name"), text);
                names.push_back(text.ToStdString());
            }
            return names;
        };
        chain = levels(deep);
        topChain = levels(entry->FindObjectByName(VString("top")));
        VScrap scrap;
        WriteDragSourceObjectReference({5, 35}, &scrap, deep, 2, 0);
        int32_t element = 0;
        found = GetDragSourceInfos(&scrap, &process, &element);
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(chain, (std::vector<std::string>{"Entry", "outer", "Mid", "inner", "Leaf"}));
    EXPECT_EQ(topChain, (std::vector<std::string>{"Entry"}));
    EXPECT_EQ(found, deep);
    EXPECT_EQ(process, fProcess);
}

// Only a single press of the main or middle button may start a drag: a
// double click, the secondary button, a move or a release never does.
TEST(FormDragStart, OnlyASinglePressNotOfTheSecondaryButtonStartsADrag)
{
    struct Case {
        OsType fKind;
        int32_t fClicks;
        uint16_t fButton;
        bool fDrag;
    };
    const Case kCases[] = {
        {kEventSub_MouseDown, 1, 1, true},  {kEventSub_MouseDown, 1, 3, true}, {kEventSub_MouseDown, 2, 1, false},
        {kEventSub_MouseDown, 1, 2, false}, {kEventSub_MouseUp, 1, 1, false},  {kEventSub_MouseMoved, 1, 1, false},
    };
    for (const Case& c : kCases) {
        auto mouse = AdoptRef(new VMouseEvent(c.fKind, VWindow(), 0, VPoint{}, kModifier_Option, false));
        mouse->SetClickCount(c.fClicks);
        mouse->SetButton(c.fButton);
        EXPECT_EQ(IsDragEvent(*mouse), c.fDrag) << c.fClicks << " " << c.fButton;
    }
}

// A drag from an entry of a form in one process to an entry of the same
// form in another process's window: onBeginDragOver runs in the source's
// process, onDragOver and onDrop in the target's, where the drag
// information names the source's variable and process. A drag released
// over a window whose form went meanwhile drops nothing.
TEST_F(DataEntryTest, ADragBetweenTheFormsOfTwoProcessesRunsTheDropInTheTargetsProcess)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/drag.8Zm",
          "vEvents:=vEvents+Form event.description+\":\"+Form event.objectName+\";\"\n"
          "If (Form event.description=\"onDrop\")\n"
          "Get drag information(vPtr;vElem;vProc)\nvPtr->:=\"vSrc\"\n"
          "vInfo:=vSrc+\" of \"+Value to text(vProc)+\" in \"+Value to text(Current process number)\n"
          "End if\n");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "src": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vSrc",
              "dragging": "custom", "dropping": "none", "method": "ObjectMethods/drag.8Zm",
              "events": ["onBeginDragOver", "onDragOver", "onDrop"]},
      "dst": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "dataSource": "vDst",
              "dragging": "none", "dropping": "custom", "method": "ObjectMethods/drag.8Zm",
              "events": ["onBeginDragOver", "onDragOver", "onDrop"]}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvInfo:=\"\"";
    s.fRead = {"vEvents", "vInfo"};
    fSecondRead = {"vEvents", "vInfo"};
    int32_t second = 0;
    bool sourceDragged = false;
    VScrap reference;
    VRefPtr<VDragAndDropEvent> posted;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        saisierec_runtime* target = StartSecond(second);
        ASSERT_NE(target, nullptr);
        auto* source = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(w.GetContentRect().Intersection(fSecondWindow.GetContentRect()).IsEmpty());
        VWindowServer::Get().Select(w);
        Pass();
        d.MouseDown(w, {20, 15}, kModifier_Option);
        Pass();
        const VPoint path[] = {w.LocalToGlobal({20, 25}), w.LocalToGlobal({20, 35}),
                               fSecondWindow.LocalToGlobal({20, 45}), fSecondWindow.LocalToGlobal({22, 46})};
        for (const VPoint& at : path) {
            VWindowServer::Get().SetMouse(at, true);
            Pass(60);
            sourceDragged = sourceDragged || source->IsDraggingObject();
        }
        d.MouseUp(fSecondWindow, {22, 46}, kModifier_Option);
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (fSecondValues.empty() && target->GetCycleDepth() == 0 && VTaskMgr::GetMilliseconds() < deadline &&
               source->IsDraggingObject())
            scanprocess(true, true);
        Pass(200);
        // The source found again from a reference of this application only;
        // the target of a posted event found again while its form shows.
        VFormObject_runtime* src = source->FindObjectByName(VString("src"));
        WriteDragSourceObjectReference({15, 15}, &reference, src, 3, 0);
        int16_t process = 0;
        int32_t element = 0;
        EXPECT_EQ(GetDragSourceInfos(&reference, &process, &element), src);
        EXPECT_EQ(process, fProcess);
        EXPECT_EQ(element, 3);
        VValueBag bag;
        ASSERT_TRUE(reference.GetBag(VString(SCRAP_KIND_FORM_OBJECT), bag));
        VScrap foreign;
        ASSERT_TRUE(foreign.PutBag(VString(SCRAP_KIND_FORM_OBJECT), bag));
        EXPECT_EQ(GetDragSourceInfos(&foreign, &process, &element), nullptr);
        EXPECT_EQ(process, 0);
        EXPECT_EQ(element, -1);
        VFormObject_runtime* dst = target->FindObjectByName(VString("dst"));
        posted = AdoptRef(new VDragAndDropEvent(VDragAndDropEvent::InitEventRecord({}), kDragAction_Default, dst,
                                                nullptr, {}, reference, 0));
        EXPECT_EQ(posted->GetTarget(), dst);
        d.Key(kEscape, 0, VString(), fSecondWindow);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    // Both forms closed: neither the source nor the target is found again.
    int16_t process = 0;
    int32_t element = 0;
    EXPECT_EQ(GetDragSourceInfos(&reference, &process, &element), nullptr);
    EXPECT_EQ(process, 0);
    EXPECT_EQ(element, -1);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->GetTarget(), nullptr);
    EXPECT_TRUE(sourceDragged);
    EXPECT_TRUE(fSecondDone);
    EXPECT_EQ(s.fValues["vEvents"], "onBeginDragOver:src;");
    EXPECT_EQ(s.fValues["vInfo"], "");
    const std::string log = fSecondValues["vEvents"];
    EXPECT_EQ(log.rfind("onDragOver:dst;", 0), 0u) << log;
    EXPECT_GE(log.size(), strlen("onDrop:dst;"));
    EXPECT_EQ(log.substr(log.size() - strlen("onDrop:dst;")), "onDrop:dst;") << log;
    EXPECT_EQ(fSecondValues["vInfo"], "vSrc of " + std::to_string(fProcess) + " in " + std::to_string(second));
    VDragAndDrop::Get().Reset();
}

// What a drag brings over a droppable object: anything while the
// database's drop flag is clear; with it set, only this application's own
// drags of form objects (a reference bag written elsewhere, or text, even
// marked as this application's, is refused and never reaches the methods).
TEST_F(DataEntryTest, TheDatabasesDropFlagLetsOnlyThisApplicationsFormObjectsBeDropped)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/drag.8Zm",
          "vEvents:=vEvents+Form event.description+\":\"+Form event.objectName+\";\"\n");
    const char* form = R"({"pages": [null, {"objects": {
      "src": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vSrc",
              "dragging": "custom", "dropping": "none"},
      "dst": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "dataSource": "vDst",
              "dragging": "none", "dropping": "custom", "method": "ObjectMethods/drag.8Zm",
              "events": ["onDragOver", "onDrop"]}
    }}]})";
    enum class Carried { kText, kOwnText, kOwnReference, kForeignReference };
    struct Case {
        const char* fName;
        bool fFlag;
        Carried fCarried;
        bool fTaken;
    };
    const Case kCases[] = {
        {"flag clear, text from another program", false, Carried::kText, true},
        {"flag clear, a reference written elsewhere", false, Carried::kForeignReference, true},
        {"flag set, text from another program", true, Carried::kText, false},
        {"flag set, a reference written elsewhere", true, Carried::kForeignReference, false},
        {"flag set, this application's text", true, Carried::kOwnText, false},
        {"flag set, this application's form object", true, Carried::kOwnReference, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fName);
        VDragAndDrop::Get().Reset();
        Session s;
        s.fForm = form;
        s.fPreventForeignDrops = c.fFlag;
        bool started = false;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            VScrap scrap;
            switch (c.fCarried) {
                case Carried::kText:
                    ASSERT_TRUE(scrap.PutText(VString("dropped text"), eCRM_LF));
                    break;
                case Carried::kOwnText:
                    ASSERT_TRUE(scrap.PutText(VString("dropped text"), eCRM_LF));
                    ASSERT_TRUE(scrap.PutPID());
                    break;
                case Carried::kOwnReference:
                case Carried::kForeignReference: {
                    WriteDragSourceObjectReference({15, 15}, &scrap, entry->FindObjectByName(VString("src")), 0, 0);
                    if (c.fCarried == Carried::kForeignReference) {
                        // The same bag, without this application's mark.
                        VValueBag bag;
                        ASSERT_TRUE(scrap.GetBag(VString(SCRAP_KIND_FORM_OBJECT), bag));
                        scrap = VScrap();
                        ASSERT_TRUE(scrap.PutBag(VString(SCRAP_KIND_FORM_OBJECT), bag));
                    }
                    break;
                }
            }
            started = VDragAndDrop::Get().StartFromOutside(scrap, w.LocalToGlobal({20, 45}));
            Pass(60);
            VDragAndDrop::Get().Track(w.LocalToGlobal({22, 46}));
            Pass(60);
            (void)VDragAndDrop::Get().Drop(w.LocalToGlobal({22, 46}));
            Pass(200);
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_TRUE(started);
        const std::string log = s.fValues["vEvents"];
        if (c.fTaken) {
            EXPECT_EQ(log.rfind("onDragOver:dst;", 0), 0u) << log;
            EXPECT_GE(log.size(), strlen("onDrop:dst;"));
            EXPECT_EQ(log.substr(log.size() - strlen("onDrop:dst;")), "onDrop:dst;") << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
    VDragAndDrop::Get().Reset();
}

namespace {

VDBLanguageRoot* sUtilityRoot = nullptr;
VDBLanguageRoot* UtilityRoot() { return sUtilityRoot; }

}   // namespace

// Text another program drops on the application where no form takes it
// goes to the utility process, started for it, which runs the On Drop
// database method with the drop's pasteboard; without that method the
// drop runs nothing, and without an open database no process starts.
TEST_F(DataEntryTest, ADropOnTheApplicationRunsTheOnDropMethodInTheUtilityProcess)
{
    interp_test::Harness h;
    ASSERT_EQ(h.Run("<>vDropped:=\"\""), 0);
    sUtilityRoot = &h.Root();
    SetUtilityTaskLanguageRootGetter(&UtilityRoot);
    VDragAndDrop::SetApplicationDropHandler(&VApplicationDropEventHandler::HandleDrop);
    VDragAndDrop::Get().Reset();
    VScrap scrap;
    ASSERT_TRUE(scrap.PutText(VString("dropped text"), eCRM_LF));
    const VPoint outside{5000, 5000};
    // The process's name is the localized one.
    VString localized;
    Localize8ZString(178, 1, localized);
    const std::string named = "dropped text in " + localized.ToStdString() + " ";
    auto drop = [&] {
        EXPECT_TRUE(VDragAndDrop::Get().StartFromOutside(scrap, outside));
        return VDragAndDrop::Get().Drop(outside);
    };
    auto waitForUtility = [](bool inRunning) {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while ((gUtilityTaskPID.load() != -1) != inRunning && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
    };

    // No database open: nothing is taken and no process starts.
    EXPECT_FALSE(drop());
    EXPECT_EQ(gUtilityTaskPID.load(), -1);

    VRefPtr<V8ZDatabase> database = AdoptRef(new V8ZDatabase());
    VFile project(VFilePath(VString((fRoot + "Project/Entry.8ZProject").c_str())));
    ASSERT_TRUE(database->_Init_Project(&project));
    db_SetHostDatabase(database.Get());
    for (const bool withMethod : {false, true}) {
        SCOPED_TRACE(withMethod ? "with the method" : "without the method");
        if (withMethod)
            h.AddMethod("onDrop", "<>vDropped:=Get text from clipboard+\" in \"+Current process name+\" \"+"
                                  "Value to text(Current process number)");
        EXPECT_TRUE(drop());
        waitForUtility(true);
        const int32_t utility = gUtilityTaskPID.load();
        EXPECT_GT(utility, 0);
        // The method runs when the posted drop reaches the process.
        const int64_t deadline = VTaskMgr::GetMilliseconds() + (withMethod ? 10000 : 500);
        while (h.Text("<>vDropped").empty() && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        EXPECT_EQ(h.Text("<>vDropped"), withMethod ? named + std::to_string(utility) : "");
        // Another drop goes to the same process.
        if (withMethod) {
            ASSERT_EQ(h.Run("<>vDropped:=\"\""), 0);
            EXPECT_TRUE(drop());
            const int64_t again = VTaskMgr::GetMilliseconds() + 10000;
            while (h.Text("<>vDropped").empty() && VTaskMgr::GetMilliseconds() < again)
                scanprocess(true, true);
            EXPECT_EQ(gUtilityTaskPID.load(), utility);
            EXPECT_EQ(h.Text("<>vDropped"), named + std::to_string(utility));
        }
        KillUtilityTask();
        waitForUtility(false);
        EXPECT_EQ(gUtilityTaskPID.load(), -1);
    }
    db_SetHostDatabase(nullptr);
    VDragAndDrop::SetApplicationDropHandler(nullptr);
    SetUtilityTaskLanguageRootGetter(nullptr);
    sUtilityRoot = nullptr;
}

// The picture onBeginDragOver gives the drag shows under the mouse while
// the drag runs, the mouse at the offset given, and goes with the drop.
TEST_F(DataEntryTest, TheDragPictureOfTheBeginDragMethodFollowsTheMouse)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/drag.8Zm",
          "If (Form event.description=\"onBeginDragOver\")\nForm screen shot(vIcon)\nSet drag picture(vIcon;4;6)\n"
          "End if\n");
    Session s;
    s.fForm = R"({"width": 150, "height": 120, "pages": [null, {"objects": {
      "src": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vSrc",
              "dragging": "custom", "dropping": "none", "method": "ObjectMethods/drag.8Zm",
              "events": ["onBeginDragOver"]},
      "dst": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "dataSource": "vDst",
              "dragging": "none", "dropping": "custom"}
    }}]})";
    VDragAndDrop::Get().Reset();
    VRect shown, moved;
    bool gone = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.MouseDown(w, {20, 15}, kModifier_Option);
        Pass();
        VWindowServer::Get().SetMouse(w.LocalToGlobal({20, 30}), true);
        Pass(50);
        shown = VDragAndDrop::Get().GetImageWindow().GetContentRect();
        VWindowServer::Get().SetMouse(w.LocalToGlobal({20, 45}), true);
        Pass(50);
        moved = VDragAndDrop::Get().GetImageWindow().GetContentRect();
        d.MouseUp(w, {20, 45}, kModifier_Option);
        Pass();
        gone = VDragAndDrop::Get().GetImageWindow().IsNull();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_GT(shown.width, 0);
    EXPECT_GT(shown.height, 0);
    EXPECT_EQ(moved.x - shown.x, 0);
    EXPECT_EQ(moved.y - shown.y, 15);
    EXPECT_TRUE(gone);
    VDragAndDrop::Get().Reset();
}

// A row of a list box with movable rows dragged to a new place moves there
// (onRowMove, the moved row selected alone); dropped on itself or just
// below itself nothing moves; dropped on another list box it is an
// ordinary drop; refused by onBeginDragOver, no drag starts at all.
TEST_F(DataEntryTest, ListBoxRowsDraggedMoveOnceAndOnlyInsideTheirListBox)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/rows.8Zm",
          "vEvents:=vEvents+Form event.description+\":\"+Form event.objectName+\";\"\n"
          "If ((Form event.description=\"onBeginDragOver\") & (vRefuse=1))\n$0:=1\nEnd if\n");
    struct Case {
        const char* fName;
        const char* fDragging;   // "dragging" of the first list box
        int fRefuse;
        VPoint fFrom, fTo;
        const char* fOrder;    // aNames after the drag
        const char* fEvents;   // the log without the drag-over events
    };
    // Rows of 20 pixels below a header of 20: row 1 at y 30, row 2 at 50, row 3 at 70.
    const Case kCases[] = {
        {"moved below the last",
         "none",
         0,
         {20, 40},
         {20, 85},
         "b,c,a,",
         "onClick:lb;onSelectionChange:lb;onRowMove:lb;"},
        {"dropped on itself", "none", 0, {20, 52}, {20, 58}, "a,b,c,", "onClick:lb;onSelectionChange:lb;"},
        {"dropped just below itself", "none", 0, {20, 52}, {20, 68}, "a,b,c,", "onClick:lb;onSelectionChange:lb;"},
        {"moved up", "none", 0, {20, 80}, {20, 35}, "c,a,b,", "onClick:lb;onSelectionChange:lb;onRowMove:lb;"},
        {"dropped on another list box",
         "none",
         0,
         {20, 40},
         {170, 40},
         "a,b,c,",
         "onClick:lb;onSelectionChange:lb;onDrop:other;"},
        {"refused by onBeginDragOver",
         "custom",
         1,
         {20, 40},
         {20, 85},
         "a,b,c,",
         "onClick:lb;onSelectionChange:lb;onBeginDragOver:lb;"},
        {"dragged as an object too",
         "custom",
         0,
         {20, 40},
         {20, 85},
         "b,c,a,",
         "onClick:lb;onSelectionChange:lb;onBeginDragOver:lb;onRowMove:lb;"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fName);
        VDragAndDrop::Get().Reset();
        Session s;
        s.fForm = std::string(R"({"pages": [null, {"objects": {
          "lb": {"type": "listbox", "left": 10, "top": 10, "width": 120, "height": 100, "dataSource": "aSel",
                 "rowHeight": "20px", "headerHeight": "20px", "movableRows": true, "dragging": ")") +
                  c.fDragging + R"(", "method": "ObjectMethods/rows.8Zm",
                 "events": ["onClick", "onSelectionChange", "onBeginDragOver", "onDragOver", "onDrop", "onRowMove"],
                 "columns": [{"name": "cName", "dataSource": "aNames", "header": {"text": "Name"}}]},
          "other": {"type": "listbox", "left": 150, "top": 10, "width": 120, "height": 100, "dataSource": "aSel2",
                 "rowHeight": "20px", "headerHeight": "20px", "movableRows": true, "dropping": "custom",
                 "method": "ObjectMethods/rows.8Zm", "events": ["onDragOver", "onDrop", "onRowMove"],
                 "columns": [{"name": "cOther", "dataSource": "aOther", "header": {"text": "Other"}}]}
        }}]})";
        s.fSetup = "vEvents:=\"\"\nvRefuse:=" + std::to_string(c.fRefuse) +
                   "\nDeclare text array(aNames;3)\naNames{1}:=\"a\"\naNames{2}:=\"b\"\naNames{3}:=\"c\"\n"
                   "Declare text array(aOther;2)\naOther{1}:=\"x\"\naOther{2}:=\"y\"";
        s.fAfter = "vOrder:=aNames{1}+\",\"+aNames{2}+\",\"+aNames{3}+\",\"";
        s.fRead = {"vEvents", "vOrder"};
        bool dragStarted = false;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr);
            d.MouseDown(w, c.fFrom);
            Pass();
            for (int step = 1; step <= 3; ++step) {
                VWindowServer::Get().SetMouse(w.LocalToGlobal({c.fFrom.x + (c.fTo.x - c.fFrom.x) * step / 3,
                                                               c.fFrom.y + (c.fTo.y - c.fFrom.y) * step / 3}),
                                              true);
                Pass(50);
                dragStarted = dragStarted || entry->IsDraggingObject();
            }
            d.MouseUp(w, c.fTo);
            Pass();
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        std::string events = s.fValues["vEvents"];
        for (size_t at; (at = events.find("onDragOver:lb;")) != std::string::npos;)
            events.erase(at, strlen("onDragOver:lb;"));
        for (size_t at; (at = events.find("onDragOver:other;")) != std::string::npos;)
            events.erase(at, strlen("onDragOver:other;"));
        EXPECT_EQ(events, c.fEvents) << s.fValues["vEvents"];
        EXPECT_EQ(s.fValues["vOrder"], c.fOrder);
        EXPECT_EQ(dragStarted, c.fRefuse == 0);
    }
    VDragAndDrop::Get().Reset();
}

// A list box row dragged into the same list box of the form shown by
// another process: it is that process's ordinary drop (onDrop there, with
// the source's process in the drag information), and no row moves in
// either process, though both list boxes carry the same name and rows.
TEST_F(DataEntryTest, AListBoxRowDraggedIntoAnotherProcessIsAnOrdinaryDropThere)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/rows.8Zm",
          "vEvents:=vEvents+Form event.description+\":\"+Form event.objectName+\";\"\n"
          "If (Form event.description=\"onDrop\")\n"
          "Get drag information(vPtr;vElem;vProc)\n"
          "vInfo:=Value to text(vElem)+\" of \"+Value to text(vProc)+\" in \"+Value to text(Current process number)\n"
          "End if\n");
    VDragAndDrop::Get().Reset();
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "lb": {"type": "listbox", "left": 10, "top": 10, "width": 120, "height": 100, "dataSource": "aSel",
             "rowHeight": "20px", "headerHeight": "20px", "movableRows": true, "dragging": "custom",
             "dropping": "custom", "method": "ObjectMethods/rows.8Zm",
             "events": ["onBeginDragOver", "onDragOver", "onDrop", "onRowMove"],
             "columns": [{"name": "cName", "dataSource": "aNames", "header": {"text": "Name"}}]}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvInfo:=\"\"\n"
               "Declare text array(aNames;3)\naNames{1}:=\"a\"\naNames{2}:=\"b\"\naNames{3}:=\"c\"";
    s.fAfter = "vOrder:=aNames{1}+\",\"+aNames{2}+\",\"+aNames{3}+\",\"";
    s.fRead = {"vEvents", "vOrder"};
    fSecondRead = {"vEvents", "vInfo"};
    fSecondRect = V8ZLegacyRect{100, 600, 300, 800};
    int32_t second = 0;
    bool dragged = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        saisierec_runtime* target = StartSecond(second);
        ASSERT_NE(target, nullptr);
        auto* source = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(w.GetContentRect().Intersection(fSecondWindow.GetContentRect()).IsEmpty());
        VWindowServer::Get().Select(w);
        Pass();
        // Row 1 of the first window's list box, to row 3 of the other's.
        d.MouseDown(w, {20, 40});
        Pass();
        const VPoint path[] = {w.LocalToGlobal({20, 50}), w.LocalToGlobal({20, 60}),
                               fSecondWindow.LocalToGlobal({20, 75}), fSecondWindow.LocalToGlobal({22, 76})};
        for (const VPoint& at : path) {
            VWindowServer::Get().SetMouse(at, true);
            Pass(60);
            dragged = dragged || source->IsDraggingObject();
        }
        d.MouseUp(fSecondWindow, {22, 76});
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (target->GetCycleDepth() == 0 && VTaskMgr::GetMilliseconds() < deadline && source->IsDraggingObject())
            scanprocess(true, true);
        Pass(200);
        d.Key(kEscape, 0, VString(), fSecondWindow);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(dragged);
    EXPECT_TRUE(fSecondDone);
    // The source's own list box saw the drag pass over it before it left.
    std::string own = s.fValues["vEvents"];
    for (size_t at; (at = own.find("onDragOver:lb;")) != std::string::npos;)
        own.erase(at, strlen("onDragOver:lb;"));
    EXPECT_EQ(own, "onBeginDragOver:lb;") << s.fValues["vEvents"];
    EXPECT_EQ(s.fValues["vOrder"], "a,b,c,");
    const std::string log = fSecondValues["vEvents"];
    EXPECT_EQ(log.rfind("onDragOver:lb;", 0), 0u) << log;
    ASSERT_GE(log.size(), strlen("onDrop:lb;"));
    EXPECT_EQ(log.substr(log.size() - strlen("onDrop:lb;")), "onDrop:lb;") << log;
    EXPECT_EQ(log.find("onRowMove"), std::string::npos) << log;
    EXPECT_EQ(fSecondValues["vInfo"], "1 of " + std::to_string(fProcess) + " in " + std::to_string(second));
    VDragAndDrop::Get().Reset();
}

// A drop-down list on an array of four texts with the second current: a
// choice of the fourth reports onClick then onDataChange, the same choice
// again onClick only; with the focus, Up opens the list, Up moves in it
// and Return chooses; a letter on the closed list changes the value and
// reports onDataChange alone.
TEST_F(DataEntryTest, ADropDownListWritesTheChosenElementAndReportsItsEvents)
{
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": [],
      "pages": [null, {"objects": {
        "dd": {"type": "dropdown", "left": 10, "top": 10, "width": 120, "height": 22, "dataSource": "aFruit",
               "method": "ObjectMethods/log.8Zm", "events": ["onClick", "onDataChange"]}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nDeclare text array(aFruit;4)\naFruit{1}:=\"apple\"\naFruit{2}:=\"banana\"\n"
               "aFruit{3}:=\"cherry\"\naFruit{4}:=\"date\"\naFruit:=2";
    s.fRead = {"vEvents"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.AnswerNextMenuIndex(3);   // "date"
        d.Click(w, {40, 20});
        Pass();
        d.GetClock().Advance(60);
        d.AnswerNextMenuIndex(3);   // "date" again
        d.Click(w, {40, 20});
        Pass();
        d.Key(126);   // Up on the closed list: it opens on "date"
        Pass();
        d.Key(126);   // "cherry"
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);   // chosen
        Pass();
        d.Key(0, 0, VString("b"), w);   // "banana", the list closed
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    // onDataChange comes only when the current element changed.
    EXPECT_EQ(s.fValues["vEvents"], "onClick:dd;onDataChange:dd;onClick:dd;onClick:dd;onDataChange:dd;"
                                    "onDataChange:dd;");
}

// A pop-up menu over a hierarchical list: a choice in a sub-menu and one at
// the top level report onClick, onAfterEdit and onDataChange; choosing the
// selected item again reports no onDataChange, a menu closed without a
// choice nothing, and the second press of a double click onDoubleClick.
TEST_F(DataEntryTest, AHierarchicalPopUpMenuReportsItsChoices)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/menu.8Zm",
          "vEvents:=vEvents+Form event.description+\";\"\nIf (Form event.description=\"onDataChange\")\n"
          "vEvents:=vEvents+\"changed;\"\nEnd if");
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": [],
      "pages": [null, {"objects": {
        "pm": {"type": "dropdown", "left": 10, "top": 10, "width": 120, "height": 22, "dataSource": "vMenu",
               "method": "ObjectMethods/menu.8Zm",
               "events": ["onClick", "onDoubleClick", "onAfterEdit", "onDataChange"],
               "choiceList": [{"value": "Fruit", "children": ["Apple", "Pear"]}, "Bread"]}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nvMenu:=0";
    s.fAfter = "vRef:=\"\"\nIf (vMenu#0)\nvRef:=\"True\"\nEnd if";
    s.fRead = {"vEvents", "vRef"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.AnswerNextMenuIndex(0);   // "Fruit": its sub-menu
        d.AnswerNextMenuIndex(1);   // "Pear"
        d.Click(w, {40, 20});
        Pass();
        d.GetClock().Advance(60);
        d.AnswerNextMenuIndex(1);   // "Bread"
        d.Click(w, {40, 20});
        Pass();
        d.GetClock().Advance(60);
        d.AnswerNextMenuIndex(1);   // "Bread" again
        d.Click(w, {40, 20});
        Pass();
        d.GetClock().Advance(60);
        d.AnswerNextMenuIndex(0);   // "Fruit", then the sub-menu cancelled
        d.Click(w, {40, 20});
        Pass();
        d.GetClock().Advance(60);
        d.AnswerNextMenuIndex(0);   // a double click: "Apple" at the first press...
        d.AnswerNextMenuIndex(0);
        d.AnswerNextMenuIndex(1);   // ...and "Bread" at the second
        d.DoubleClick(w, {40, 20});
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vRef"], "True");
    EXPECT_EQ(s.fValues["vEvents"], "onClick;onAfterEdit;onDataChange;changed;"
                                    "onClick;onAfterEdit;onDataChange;changed;"
                                    "onClick;onAfterEdit;"
                                    "onClick;onAfterEdit;onDataChange;changed;"
                                    "onDoubleClick;onAfterEdit;onDataChange;changed;");
}

// A combo box on a text array with automatic insertion: a click in the
// arrow zone lists the texts and the choice fills element 0; a new typed
// text is appended when the focus leaves; Down on the closed list opens it
// on the item of the text, Up writes the one above, Escape closes the list
// and not the dialog, and Return chooses the item.
TEST_F(DataEntryTest, AComboBoxFillsElementZeroFromItsListAndFromTypedText)
{
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": [],
      "pages": [null, {"objects": {
        "cb": {"type": "combo", "left": 10, "top": 10, "width": 120, "height": 22, "dataSource": "aCombo",
               "automaticInsertion": true, "method": "ObjectMethods/log.8Zm",
               "events": ["onClick", "onAfterEdit"]},
        "other": {"type": "input", "left": 10, "top": 60, "width": 100, "height": 20, "dataSource": "vOther"}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nvOther:=\"\"\nDeclare text array(aCombo;3)\naCombo{1}:=\"red\"\naCombo{2}:=\"green\"\n"
               "aCombo{3}:=\"blue\"\naCombo:=2";
    s.fAfter = "vResult:=aCombo{0}+\"/\"+Value to text(Array length(aCombo))+\"/\"+aCombo{4}";
    s.fRead = {"vEvents", "vResult"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.AnswerNextMenuIndex(1);         // "green"
        d.Click(w, {10 + 120 - 8, 20});   // the arrow zone
        Pass();
        d.Type(VString("teal"), w);   // replaces the selected "green"
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.GetClock().Advance(60);
        d.Click(w, {30, 20});   // back into the text
        Pass();
        d.Key(125);   // Down: the list opens on the item of the text, "teal"
        Pass();
        d.Key(126);   // Up: "blue" is written
        Pass();
        d.Key(kEscape, 0, VString("\x1B"), w);   // closes the list, not the dialog
        Pass();
        d.Key(125);   // Down: open again on "blue"
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);   // "blue" chosen
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vResult"], "blue/4/teal");
    EXPECT_EQ(s.fValues["vEvents"],
              "onClick:cb;onAfterEdit:cb;onAfterEdit:cb;onAfterEdit:cb;onAfterEdit:cb;onAfterEdit:cb;");
}

// A combo box on a text array with an excluded list: a typed excluded text
// is refused with an alert when the focus would leave, stays typed and
// leaves element 0 alone; corrected, it is written.
TEST_F(DataEntryTest, AComboBoxRefusesATextItsExcludedListHolds)
{
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": [],
      "pages": [null, {"objects": {
        "cb": {"type": "combo", "left": 10, "top": 10, "width": 120, "height": 22, "dataSource": "aCombo",
               "excludedList": ["bad"]},
        "other": {"type": "input", "left": 10, "top": 60, "width": 100, "height": 20, "dataSource": "vOther"}
      }}]
    })";
    s.fSetup = "vOther:=\"\"\nDeclare text array(aCombo;1)\naCombo{1}:=\"first\"";
    s.fAfter = "vResult:=aCombo{0}";
    s.fRead = {"vResult"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Click(w, {30, 20});
        Pass();
        d.Type(VString("bad"), w);
        d.Key(kTab, 0, VString("\t"), w);   // refused: the focus stays
        Pass();
        d.Type(VString("ly"), w);   // "badly"
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(AlertCount(fQuestions), 1u);
    EXPECT_EQ(s.fValues["vResult"], "badly");
}

// The list commands of a method read and set a pop-up menu's selected item:
// one selected by the form's onLoad is read by a button, a choice in the
// menu is read by the menu's own onClick.
TEST_F(DataEntryTest, ListCommandsReadAndSetAPopUpMenusSelectedItem)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/read.8Zm",
          "vState:=vState+Value to text(Selected hierarchy items(*;\"pm\"))+\";\"");
    Write("Project/Sources/Forms/Entry/load.8Zm",
          "If (Form event.description=\"onLoad\")\nSelect hierarchy item by position(*;\"pm\";4)\nEnd if");
    Session s;
    s.fForm = R"({
      "method": "load.8Zm", "events": ["onLoad"],
      "pages": [null, {"objects": {
        "pm": {"type": "dropdown", "left": 10, "top": 10, "width": 120, "height": 22, "dataSource": "vMenu",
               "method": "ObjectMethods/read.8Zm", "events": ["onClick"],
               "choiceList": [{"value": "Fruit", "children": ["Apple", "Pear"]}, "Bread"]},
        "b": {"type": "button", "text": "b", "left": 10, "top": 60, "width": 40, "height": 20, "focusable": false,
              "method": "ObjectMethods/read.8Zm", "events": ["onClick"]}
      }}]
    })";
    s.fSetup = "vState:=\"\"\nvMenu:=0";
    s.fRead = {"vState"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Click(w, {30, 70});   // the button: "Bread", position 4
        Pass();
        d.GetClock().Advance(60);
        d.AnswerNextMenuIndex(0);
        d.AnswerNextMenuIndex(1);   // "Pear", position 3
        d.Click(w, {40, 20});
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vState"], "4;3;");
}

// The edit actions of buttons reach the focused combo box's text: all
// selected and cut (onto the pasteboard), pasted twice, then written into
// element 0 when the focus leaves.
TEST_F(DataEntryTest, EditActionsWorkOnAComboBoxsText)
{
    VPasteboard::Get().Clear();
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": [],
      "pages": [null, {"objects": {
        "cb": {"type": "combo", "left": 10, "top": 10, "width": 120, "height": 22, "dataSource": "aCombo"},
        "all": {"type": "button", "text": "a", "action": "selectAll", "focusable": false,
                "left": 10, "top": 40, "width": 30, "height": 20},
        "cut": {"type": "button", "text": "c", "action": "cut", "focusable": false,
                "left": 50, "top": 40, "width": 30, "height": 20},
        "paste": {"type": "button", "text": "p", "action": "paste", "focusable": false,
                  "left": 90, "top": 40, "width": 30, "height": 20},
        "other": {"type": "input", "left": 10, "top": 80, "width": 100, "height": 20, "dataSource": "vOther"}
      }}]
    })";
    s.fSetup = "vOther:=\"\"\nDeclare text array(aCombo;1)\naCombo{1}:=\"first\"";
    s.fAfter = "vResult:=aCombo{0}";
    s.fRead = {"vResult"};
    s.fPlay = [](VGuiDriver& d, VWindow w) {
        d.Click(w, {30, 20});
        Pass();
        d.Type(VString("hello"), w);
        for (VPoint button : {VPoint{20, 50}, VPoint{60, 50}, VPoint{100, 50}, VPoint{100, 50}}) {
            d.GetClock().Advance(60);
            d.Click(w, button);
            Pass();
        }
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vResult"], "hellohello");
    VString text;
    EXPECT_TRUE(VPasteboard::Get().GetText(text));
    EXPECT_EQ(text.ToStdString(), "hello");
}

// The selected text of a combo box drags out of its text area (not from
// its arrow) and moves into another entry; the combo box checks its
// spelling like any entry when it is told to.
TEST_F(DataEntryTest, AComboBoxsSelectedTextDragsOutOfItsTextAreaAndIsSpellChecked)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "cb": {"type": "combo", "left": 10, "top": 10, "width": 150, "height": 22, "dataSource": "aCombo",
             "dragging": "automatic", "dropping": "automatic"},
      "b": {"type": "input", "left": 10, "top": 50, "width": 200, "height": 20, "dataSource": "vB",
            "dragging": "automatic", "dropping": "automatic"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvB:=\"abcd\"\nDeclare text array(aCombo;1)\naCombo{1}:=\"first\"";
    s.fAfter = "vResult:=aCombo{0}";
    s.fRead = {"vResult", "vB"};
    std::vector<std::string> seen;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormObject_TextEdit* cb = TextEntry(w, "cb");
        VFormObject_TextEdit* b = TextEntry(w, "b");
        ASSERT_NE(cb, nullptr);
        ASSERT_NE(b, nullptr);
        auto at = &PointAtOffset;
        cb->SetSpellCheck(true);   // as the language's command does
        d.Click(w, {30, 20});
        Pass();
        d.Type(VString("hello world"), w);
        Pass();
        ASSERT_EQ(ViewText(cb), "hello world");
        seen.push_back(cb->GetVFrameTextEdit()->IsEnabledSpellCheck() ? "checked" : "not checked");
        cb->GetVFrameTextEdit()->Select(6, 11, false);
        // The arrow lies outside the text: no drag starts there.
        seen.push_back(cb->CanStartTextDrag(VPoint{10 + 150 - 6, 20}) ? "arrow drags" : "arrow does not drag");
        // Inside the text area the offsets are those of the text shown.
        const VPoint from = at(cb, 8, 20);
        EXPECT_TRUE(cb->GetTextRect().Contains(from));
        EXPECT_TRUE(cb->CanStartTextDrag(from));
        d.GetClock().Advance(60);

        ASSERT_TRUE(d.Drag(w, from, at(b, 2, 60), 4));
        Pass();
        seen.push_back(ViewText(cb) + "|" + ViewText(b));
        d.Key(kTab, 0, VString(), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(seen, (std::vector<std::string>{"checked", "arrow does not drag", "hello |abworldcd"}));
    EXPECT_EQ(s.fValues["vB"], "abworldcd");
}

// Text typed into a combo box, then replaced by a choice made with the
// arrow keys, is still to be validated: leaving the box validates the
// chosen text and reports onDataChange.
TEST_F(DataEntryTest, AComboBoxChoiceAfterTypingStaysToBeValidated)
{
    Session s;
    s.fForm = R"({
      "method": "method.8Zm", "events": [],
      "pages": [null, {"objects": {
        "cb": {"type": "combo", "left": 10, "top": 10, "width": 120, "height": 22, "dataSource": "aCombo",
               "method": "ObjectMethods/log.8Zm", "events": ["onDataChange"]},
        "other": {"type": "input", "left": 10, "top": 60, "width": 100, "height": 20, "dataSource": "vOther"}
      }}]
    })";
    s.fSetup = "vEvents:=\"\"\nvOther:=\"\"\nDeclare text array(aCombo;3)\naCombo{1}:=\"red\"\naCombo{2}:=\"green\"\n"
               "aCombo{3}:=\"blue\"";
    s.fAfter = "vResult:=aCombo{0}";
    s.fRead = {"vEvents", "vResult"};
    std::vector<std::string> dirty;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        VFormObject_TextEdit* cb = nullptr;
        d.Click(w, {30, 20});
        Pass();
        cb = TextEntry(w, "cb");
        ASSERT_NE(cb, nullptr);
        d.Type(VString("te"), w);
        Pass();
        dirty.push_back(cb->IsEditedTextDirty() ? "typed: dirty" : "typed: clean");
        d.Key(125);   // Down: the list opens and the first item is chosen
        Pass();
        d.Key(kEscape, 0, VString("\x1B"), w);
        Pass();
        dirty.push_back(cb->IsEditedTextDirty() ? "chosen: dirty" : "chosen: clean");
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        dirty.push_back(cb->IsEditedTextDirty() ? "left: dirty" : "left: clean");
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(dirty, (std::vector<std::string>{"typed: dirty", "chosen: dirty", "left: clean"}));
    EXPECT_EQ(s.fValues["vResult"], "red");
    EXPECT_EQ(s.fValues["vEvents"], "onDataChange:cb;");
}

// ---------------------------------------------------------------------------
// The contextual menu of text entries, shown by a contextual click and
// driven by command identifiers.

namespace {

const char* kContextMenuForm = R"({"pages": [null, {"objects": {
  "styled": {"type": "input", "left": 0, "top": 0, "width": 200, "height": 20, "dataSource": "vStyled",
             "styledText": true, "method": "ObjectMethods/log.8Zm", "events": ["onAfterEdit"]},
  "plain": {"type": "input", "left": 0, "top": 30, "width": 200, "height": 20, "dataSource": "vPlain"},
  "fixed": {"type": "input", "left": 0, "top": 60, "width": 200, "height": 20, "dataSource": "vFixed",
            "styledText": true, "enterable": false},
  "none": {"type": "input", "left": 0, "top": 90, "width": 200, "height": 20, "dataSource": "vNone",
           "styledText": true, "contextMenu": "none"}
}}]})";

// "abc" plain, "def" bold at 12pt, "ghi" at 14pt.
const char* kStyledSpans = "<span>abc<span style=\"font-weight:bold;font-size:12pt\">def</span>"
                           "<span style=\"font-size:14pt\">ghi</span></span>";

std::vector<std::string> Titles(const VScriptedQuestion& inQuestion)
{
    std::vector<std::string> titles;
    for (const VString& choice : inQuestion.fChoices)
        titles.push_back(choice.ToStdString());
    return titles;
}

std::vector<std::vector<std::string>> MenuQuestions(const std::vector<VScriptedQuestion>& inQuestions)
{
    std::vector<std::vector<std::string>> menus;
    for (const VScriptedQuestion& q : inQuestions)
        if (q.fKind == EQuestionKind::kMenu)
            menus.push_back(Titles(q));
    return menus;
}

}   // namespace

// The states of the actions the menus show follow a click in a text entry
// once, from idle time, more than half a second after it: not at 500 ms
// (30 ticks), at the next tick.
TEST_F(DataEntryTest, MenuStatesFollowATextSelectionMoreThanHalfASecondLater)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "styled": {"type": "input", "left": 0, "top": 0, "width": 200, "height": 20, "dataSource": "vStyled",
                 "styledText": true}}}]})";
    s.fSetup = "vEvents:=\"\"\nvStyled:=\"\"";
    VActionNameQueries& queries = VActionNameQueries::Get();
    const auto previous = queries.fGet8ZActionFromMenuCommand;
    queries.fGet8ZActionFromMenuCommand = [](OsType inCommand, VString& outAction) {
        if (inCommand != FourCC("BOLD"))
            return false;
        outAction = VString("fontBold");
        return true;
    };
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar());
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("Style")));
    menu->Append(VMenuItem(VString("Bold"), FourCC("BOLD")));
    bar->Append(menu.Get());
    std::vector<int> checked;   // the item before the click, at 30 ticks, at 31
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        VFormObject_TextEdit* styled = TextEntry(w, "styled");
        ASSERT_NE(styled, nullptr);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(styled->GetVFrameTextEdit()->SetSpanText(VString(kStyledSpans)));
        VTaskMenuBarController::ForProcess(fProcess)->SetMenuBarWithoutModel(bar.Get());
        VMenuItem* item = bar->FindItemByCommand(FourCC("BOLD"));
        item->SetChecked(false);
        const auto idle = [&](uint32_t inTicks) {
            d.GetClock().Advance(inTicks);
            for (int pass = 0; pass < 2; ++pass) {
                const uint64_t passes = entry->GetIdlePasses();
                V8ZScheduler::Get()->WakeUpFiberEventQueue(fProcess);
                const int64_t deadline = VTaskMgr::GetMilliseconds() + 2000;
                while (entry->GetIdlePasses() < passes + 1 && VTaskMgr::GetMilliseconds() < deadline)
                    scanprocess(true, true);
            }
        };
        idle(60);
        checked.push_back(item->IsChecked());
        // The caret into the bold "def".
        d.Click(w, {33, 10});
        Pass();
        idle(30);
        checked.push_back(item->IsChecked());
        idle(1);
        checked.push_back(item->IsChecked());
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    queries.fGet8ZActionFromMenuCommand = previous;
    VTaskMenuBarController::ForgetProcess(fProcess);
    EXPECT_EQ(checked, (std::vector<int>{0, 0, 1}));
}

namespace {

// A window-system font panel: shown without a modal dialog.
class ShownFontPanel : public IFontPanelImpl {
public:
    VColor GetForeColor() const override { return fColor; }
    void SetForeColor(const VColor& inColor) override { fColor = inColor; }
    VColor fColor;
};

}   // namespace

// A font panel opened on the selection of a styled text styles that
// selection with its choices, in the entry's process, and its action shows
// checked; opened on the whole object it changes the object's font.
TEST_F(DataEntryTest, AFontPanelOpenedOnASelectionStylesTheSelection)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "styled": {"type": "input", "left": 0, "top": 0, "width": 200, "height": 20, "dataSource": "vStyled",
                 "styledText": true, "method": "ObjectMethods/log.8Zm", "events": ["onAfterEdit"]}}}]})";
    s.fSetup = "vEvents:=\"\"\nvStyled:=\"\"";
    ShownFontPanel impl;
    VFontPanel::Get()->SetImplementation(&impl);
    std::string fontOfSelection, fontAfter, recordFont;
    VColor panelColorAfterClick;
    bool checked = false, checkedWhole = true;
    int32_t changes = 0;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        VFormObject_TextEdit* styled = TextEntry(w, "styled");
        ASSERT_NE(styled, nullptr);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(styled->GetVFrameTextEdit()->SetSpanText(VString(kStyledSpans)));
        styled->GetVFrameTextEdit()->Select(0, 3, false);
        VPickerDlgDelegate::Init();
        ASSERT_TRUE(styled->IAH_InvokeAction(VString("font/showDialog")));
        EXPECT_TRUE(VFontPanel::Get()->IsVisible());
        V8ZActionUIStateCollection states;
        (void)states.Insert(VString("font?value=?"));
        styled->GetActionController()->IAH_GetActionsStatus(states);
        checked = states.Find(VString("font?value=?"))->second.State().IsChecked();
        VRefPtr<VFont> chosen = AdoptRef(VFontMgr::RetainFont(VString("DejaVu Serif"), 0, 17));
        VFontPanel::Get()->ChooseFont(chosen.Get());
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (entry->GetPanelChangeCount() < 1 && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        changes = entry->GetPanelChangeCount();
        uint32_t mixed = 0;
        fontOfSelection = styled->GetVFrameTextEdit()->GetAttributes(0, 3, mixed).fFont.ToStdString();
        fontAfter = styled->GetVFrameTextEdit()->GetAttributes(3, 6, mixed).fFont.ToStdString();
        recordFont = styled->GetActiveRecord()->font.GetFontName().ToStdString();
        // A click into another run: the panel shows that run's colour.
        VFontPanel::Get()->ChooseForeColor(VColor(0x33, 0x66, 0x99));
        const int64_t colored = VTaskMgr::GetMilliseconds() + 10000;
        while (entry->GetPanelChangeCount() < 2 && VTaskMgr::GetMilliseconds() < colored)
            scanprocess(true, true);
        d.Click(w, {60, 10});
        Pass();
        VColor shown;
        VFontPanel::Get()->GetForeColor(shown);
        panelColorAfterClick = shown;
        // Opened on the whole object, the action is not checked.
        VFontPanel::Get()->Hide();
        (void)styled->OpenFontChooser(true);
        V8ZActionUIStateCollection again;
        (void)again.Insert(VString("font?value=?"));
        styled->GetActionController()->IAH_GetActionsStatus(again);
        checkedWhole = again.Find(VString("font?value=?"))->second.State().IsChecked();
        VFontPanel::Get()->Hide();
        VPickerDlgDelegate::DeInit();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    VFontPanel::Get()->SetImplementation(nullptr);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(checkedWhole);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fontOfSelection, "DejaVu Serif");
    EXPECT_NE(fontAfter, "DejaVu Serif");
    EXPECT_NE(recordFont, "DejaVu Serif");   // the object's own font stays
    // The chosen colour went to "abc" only: "def" shows its own.
    EXPECT_NE(panelColorAfterClick, VColor(0x33, 0x66, 0x99));
    EXPECT_NE(s.fValues["vEvents"].find("onAfterEdit:styled"), std::string::npos) << s.fValues["vEvents"];
}

// The colour actions asked with "?" show the colour panel, whose choices
// arrive later in the entry's process: on the selection of a styled text
// (its text or back colour, one undo group, onAfterEdit), also a choice
// made after the selection moved, on the whole object of a plain one; a
// cancelled panel closes and changes nothing.
TEST_F(DataEntryTest, TheColourPanelColoursTheSelectionOrThePlainObject)
{
    Session s;
    s.fForm = kContextMenuForm;
    s.fSetup = "vEvents:=\"\"\nvStyled:=\"\"\nvPlain:=\"x\"\nvFixed:=\"y\"\nvNone:=\"z\"";
    uint32_t selectionColor = 0, selectionBack = 0, restColor = 0, afterCancel = 0, laterColor = 0;
    uint32_t laterBack = 0;
    std::string openedOn;
    bool shownAfterChoice = false, shownAfterCancel = true;
    VColor plainColor, plainBack;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VFormObject_TextEdit* styled = TextEntry(w, "styled");
        VFormObject_TextEdit* plain = TextEntry(w, "plain");
        ASSERT_NE(styled, nullptr);
        ASSERT_NE(plain, nullptr);
        VPickerDlgDelegate::Init();
        const auto arrived = [&](int32_t inChanges) {
            const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
            while (entry->GetPanelChangeCount() < inChanges && VTaskMgr::GetMilliseconds() < deadline)
                scanprocess(true, true);
        };
        ASSERT_TRUE(entry->MoveFocus(styled));
        ASSERT_TRUE(styled->GetVFrameTextEdit()->SetSpanText(VString(kStyledSpans)));
        styled->GetVFrameTextEdit()->Select(0, 3, false);
        uint32_t mixed = 0;
        VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
        EXPECT_TRUE(styled->IAH_InvokeAction(VString("color?value=?")));
        arrived(1);
        shownAfterChoice = VColorPanel::Get()->IsVisible();
        VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0xAB, 0xCD, 0xEF)));
        EXPECT_TRUE(styled->IAH_InvokeAction(VString("backgroundColor?value=?")));
        VScriptedQuestion question;
        ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(question));
        openedOn = question.fDetail.ToStdString();   // the selection has no back colour
        arrived(2);
        const VTextStyle style = styled->GetVFrameTextEdit()->GetAttributes(0, 3, mixed);
        selectionColor = style.fColor & 0xFFFFFF;
        selectionBack = style.fBackColor & 0xFFFFFF;
        restColor = styled->GetVFrameTextEdit()->GetAttributes(3, 6, mixed).fColor & 0xFFFFFF;
        // The panel stays shown: a later choice goes to the selection of the
        // time, as the panel was last opened (the back colour).
        styled->GetVFrameTextEdit()->Select(6, 9, false);
        VColorPanel::Get()->ChooseColor(VColor(0x0F, 0x0E, 0x0D));
        arrived(3);
        laterBack = styled->GetVFrameTextEdit()->GetAttributes(6, 9, mixed).fBackColor & 0xFFFFFF;
        laterColor = styled->GetVFrameTextEdit()->GetAttributes(6, 9, mixed).fColor & 0xFFFFFF;
        styled->GetVFrameTextEdit()->Select(0, 3, false);
        VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kColor));
        EXPECT_TRUE(styled->IAH_InvokeAction(VString("color?value=?")));
        shownAfterCancel = VColorPanel::Get()->IsVisible();
        afterCancel = styled->GetVFrameTextEdit()->GetAttributes(0, 3, mixed).fColor & 0xFFFFFF;
        ASSERT_TRUE(entry->MoveFocus(plain));
        VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x20, 0x40, 0x60)));
        EXPECT_TRUE(plain->IAH_InvokeAction(VString("color?value=?")));
        arrived(4);
        plainColor = plain->GetActiveRecord()->drawing.GetLineColor().GetColor();
        plainBack = plain->GetActiveRecord()->drawing.GetFillColor().GetColor();
        VColorPanel::Get()->Hide();
        VPickerDlgDelegate::DeInit();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(shownAfterChoice);
    EXPECT_FALSE(shownAfterCancel);
    EXPECT_EQ(openedOn, "#FFFFFFFF");
    EXPECT_EQ(selectionColor, 0x123456u);
    EXPECT_EQ(selectionBack, 0xABCDEFu);
    EXPECT_NE(restColor, 0x123456u);
    EXPECT_EQ(laterBack, 0x0F0E0Du);
    EXPECT_NE(laterColor, 0x0F0E0Du);
    EXPECT_EQ(afterCancel, 0x123456u);
    EXPECT_EQ(plainColor, VColor(0x20, 0x40, 0x60));
    EXPECT_NE(plainBack, VColor(0x20, 0x40, 0x60));
    EXPECT_EQ(Occurrences(s.fValues["vEvents"], "onAfterEdit:styled"), 3u) << s.fValues["vEvents"];
}

// A contextual click shows the menu of the entry clicked (focused first):
// a styled entry has its edit, font, style, size and colour items and
// applies the chosen ones to its selection (a partly bold selection loses
// bold), reporting onAfterEdit; a plain entry only its edit items; a
// non-enterable one only Copy; an entry whose context menu is off none.
TEST_F(DataEntryTest, AContextualClickShowsTheTextMenuAndAppliesTheChoice)
{
    Session s;
    s.fForm = kContextMenuForm;
    s.fSetup = "vEvents:=\"\"\nvStyled:=\"\"\nvPlain:=\"x\"\nvFixed:=\"y\"\nvNone:=\"z\"";
    bool boldBefore = false, boldAfter = true, mixedAfter = true;
    double sizeAfter = 0;
    uint32_t colorAfter = 0, blackAfter = 1;
    bool panelAfterBlack = true;
    std::string afterEdit;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormObject_TextEdit* styled = TextEntry(w, "styled");
        ASSERT_NE(styled, nullptr);
        ASSERT_TRUE(styled->GetVFrameTextEdit()->SetSpanText(VString(kStyledSpans)));
        styled->GetVFrameTextEdit()->Select(0, 6, false);
        uint32_t mixed = 0;
        boldBefore = styled->GetVFrameTextEdit()->GetAttributes(3, 6, mixed).fBold;
        // Style, then Bold.
        d.AnswerNextMenuItem(VString("Style"));
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("Style:Bold")));
        d.Click(w, {20, 10}, kModifier_Control);
        Pass();
        styled->GetVFrameTextEdit()->Select(0, 6, false);
        const VTextStyle style = styled->GetVFrameTextEdit()->GetAttributes(0, 6, mixed);
        boldAfter = style.fBold;
        mixedAfter = (mixed & VTextStyle::kBold) != 0;
        // Size, then 24; then the fifth text colour.
        d.AnswerNextMenuItem(VString("Size"));
        d.AnswerNextMenuItem(VString("24"));
        d.Click(w, {20, 10}, kModifier_Control);
        Pass();
        styled->GetVFrameTextEdit()->Select(0, 6, false);
        d.AnswerNextMenuItem(VString("Color"));
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("Color:Color?5")));
        d.Click(w, {20, 10}, kModifier_Control);
        Pass();
        const VTextStyle sized = styled->GetVFrameTextEdit()->GetAttributes(0, 6, mixed);
        sizeAfter = sized.fSize;
        colorAfter = sized.fColor & 0xFFFFFF;
        // The first text colour is black (no colour panel).
        styled->GetVFrameTextEdit()->Select(0, 6, false);
        d.AnswerNextMenuItem(VString("Color"));
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("Color:Color?1")));
        d.Click(w, {20, 10}, kModifier_Control);
        Pass();
        blackAfter = styled->GetVFrameTextEdit()->GetAttributes(0, 6, mixed).fColor & 0xFFFFFF;
        panelAfterBlack = VColorPanel::Get()->IsVisible();
        // The other entries: cancelled menus, only to see their items.
        for (double top : {30, 60, 90}) {   // plain, fixed, none
            VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
            d.Click(w, {20, top + 10}, kModifier_Control);
            Pass();
        }
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(boldBefore);
    EXPECT_FALSE(boldAfter);
    EXPECT_FALSE(mixedAfter);
    EXPECT_EQ(sizeAfter, 24);
    EXPECT_EQ(colorAfter, 0xD81E05u);
    EXPECT_EQ(blackAfter, 0u);
    EXPECT_FALSE(panelAfterBlack);
    EXPECT_EQ(Occurrences(s.fValues["vEvents"], "onAfterEdit:styled;"), 4u);
    const auto menus = MenuQuestions(fQuestions);
    // Four menus and their submenus, then the plain and the non-enterable
    // entries' menus; none for the entry whose menu is off.
    ASSERT_EQ(menus.size(), 10u);
    const std::vector<std::string> styledMenu{"Cut",  "Copy",  "Paste",           "-", "Show font dialog", "Style",
                                              "Size", "Color", "Background color"};
    // The last used fonts show only once a font was used.
    std::vector<std::string> first = menus[0];
    first.erase(std::remove(first.begin(), first.end(), "Last used fonts"), first.end());
    EXPECT_EQ(first, styledMenu);
    EXPECT_EQ(menus[1], (std::vector<std::string>{"Bold", "Italic", "Underline", "LineThrough"}));
    EXPECT_EQ(menus[3].front(), "8");
    EXPECT_EQ(menus[3].size(), 18u);
    EXPECT_EQ(menus[5].size(), 18u);   // the colours
    EXPECT_EQ(menus[8], (std::vector<std::string>{"Cut", "Copy", "Paste"}));
    EXPECT_EQ(menus[9], (std::vector<std::string>{"Copy"}));
}

// Command identifiers chosen without showing the menu: items of the menu,
// standard actions after "#", keys after "KeyDown:", and identifiers that
// name nothing, which change nothing.
TEST_F(DataEntryTest, ContextMenuCommandsAreChosenByIdentifierWithoutAMenu)
{
    struct Case {
        const char* fCommand;
        const char* fText;     // the text after it
        bool fBold, fItalic;   // of "def" after it
        double fSize;
        int32_t fSelStart, fSelEnd;
    };
    const Case cases[] = {
        {"Style:Bold", "abcdefghi", false, false, 12, 3, 6},
        {"Style:Italic", "abcdefghi", true, true, 12, 3, 6},
        {"#fontItalic", "abcdefghi", true, true, 12, 3, 6},
        {"Size:18pt", "abcdefghi", true, false, 18, 3, 6},
        {"Size:15pt", "abcdefghi", true, false, 12, 3, 6},   // a name, but no item of the menu
        {"Nothing:AtAll", "abcdefghi", true, false, 12, 3, 6},
        {"SelectAll", "abcdefghi", true, false, 12, 0, 9},
        {"KeyDown:<SHIFT>x", "abcxghi", false, false, 0, 4, 4},
        {"KeyDown:<70000>", "abcdefghi", true, false, 12, 3, 6},   // no such key code
        {"KeyDown:<123>", "abcdefghi", true, false, 12, 3, 3},     // the left arrow: to the start
        {"KeyDown:<SHIFT><CTRL>", "abcdefghi", true, false, 12, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCommand);
        Session s;
        s.fForm = kContextMenuForm;
        std::string spans;
        for (const char* p = kStyledSpans; *p != 0; ++p)
            spans += *p == '"' ? std::string("\\\"") : std::string(1, *p);
        s.fSetup = "vEvents:=\"\"\nvStyled:=\"" + spans + "\"\nvPlain:=\"x\"\nvFixed:=\"y\"\nvNone:=\"z\"";
        std::string text;
        bool bold = false, italic = false, focused = false, underlined = false;
        double size = 0;
        int32_t start = -1, end = -1;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            // The styled entry takes the focus from the plain one first.
            VFormObject_TextEdit* plain = TextEntry(w, "plain");
            d.Click(w, {20, 40});
            Pass();
            VFormObject_TextEdit* styled = TextEntry(w, "styled");
            ASSERT_NE(styled, nullptr);
            // Unfocused, the entry takes the focus first, then the command
            // applies.
            styled->SelectContextMenuItemByCommandID(VString("SelectAll"));
            focused = styled->IsFocused() && !plain->IsFocused();
            styled->SelectContextMenuItemByCommandID(VString("Style:Underline"));
            VStyledTextEditView& view = *styled->GetVFrameTextEdit();
            uint32_t underMixed = 0;
            underlined = view.GetAttributes(0, 9, underMixed).fUnderline && (underMixed & VTextStyle::kUnderline) == 0;
            view.Select(3, 6, false);
            styled->SelectContextMenuItemByCommandID(VString(c.fCommand));
            text = view.GetText().ToStdString();
            uint32_t mixed = 0;
            const VTextStyle style = view.GetAttributes(3, 6, mixed);
            bold = style.fBold;
            italic = style.fItalic;
            size = style.fSize;
            view.GetSelection(start, end);
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_TRUE(focused);
        EXPECT_TRUE(underlined);
        EXPECT_EQ(text, c.fText);
        if (std::string(c.fText) == "abcdefghi") {
            EXPECT_EQ(bold, c.fBold);
            EXPECT_EQ(italic, c.fItalic);
            EXPECT_EQ(size, c.fSize);
        }
        EXPECT_EQ(start, c.fSelStart);
        EXPECT_EQ(end, c.fSelEnd);
        EXPECT_EQ(MenuQuestions(fQuestions).size(), 0u);
    }
}

// A recent font chosen from the text menu, by the menu shown or by its
// identifier, fonts the selection; a dimmed entry's menu keeps only the
// edit items, and its style items change nothing.
TEST_F(DataEntryTest, ARecentFontFontsTheSelectionAndADimmedEntryGetsNoStyleItems)
{
    Session s;
    s.fForm = kContextMenuForm;
    std::string spans;
    for (const char* p = kStyledSpans; *p != 0; ++p)
        spans += *p == '"' ? std::string("\\\"") : std::string(1, *p);
    s.fSetup = "vEvents:=\"\"\nvStyled:=\"" + spans + "\"\nvPlain:=\"x\"\nvFixed:=\"y\"\nvNone:=\"z\"";
    std::string byMenu, byIdentifier, dimmedFont;
    bool dimmedBold = true, boldAgain = false;
    std::vector<std::string> dimmedItems;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFontMgr::AddLastUsedFontName(VString("DejaVu Serif"), false);
        VFontMgr::AddLastUsedFontName(VString("DejaVu Sans Mono"), false);
        d.Click(w, {20, 10});
        Pass();
        VFormObject_TextEdit* styled = TextEntry(w, "styled");
        ASSERT_NE(styled, nullptr);
        VStyledTextEditView& view = *styled->GetVFrameTextEdit();
        uint32_t mixed = 0;
        // The menu shown: the most recent font.
        view.Select(0, 3, false);
        d.AnswerNextMenuItem(VString("Last used fonts"));
        d.AnswerNextMenuItem(VString("DejaVu Sans Mono"));
        d.Click(w, {20, 10}, kModifier_Control);
        Pass();
        byMenu = view.GetAttributes(0, 3, mixed).fFont.ToStdString();
        // By identifier: the second one.
        view.Select(3, 6, false);
        styled->SelectContextMenuItemByCommandID(VString("LastUsedFonts:Font?2"));
        byIdentifier = view.GetAttributes(3, 6, mixed).fFont.ToStdString();
        // Dimmed: no style section, and its identifiers do nothing.
        styled->SetEnabled(false);
        VRefPtr<VMenu> menu = AdoptRef(styled->GetContextMenu()->RetainMenu(false));
        for (size_t i = 0; i < menu->GetCount(); ++i)
            if (!menu->GetItem(i)->GetTitle().IsEmpty())
                dimmedItems.push_back(menu->GetItem(i)->GetTitle().ToStdString());
        view.Select(6, 9, false);
        styled->SelectContextMenuItemByCommandID(VString("Style:Bold"));
        styled->SelectContextMenuItemByCommandID(VString("LastUsedFonts:Font?1"));
        dimmedBold = view.GetAttributes(6, 9, mixed).fBold;
        dimmedFont = view.GetAttributes(6, 9, mixed).fFont.ToStdString();
        styled->SetEnabled(true);
        styled->SelectContextMenuItemByCommandID(VString("Style:Bold"));
        boldAgain = view.GetAttributes(6, 9, mixed).fBold;
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(byMenu, "DejaVu Sans Mono");
    EXPECT_EQ(byIdentifier, "DejaVu Serif");
    EXPECT_EQ(dimmedItems, (std::vector<std::string>{"Cut", "Copy", "Paste"}));
    EXPECT_FALSE(dimmedBold);
    EXPECT_NE(dimmedFont, "DejaVu Sans Mono");
    EXPECT_TRUE(boldAgain);
}

// The font dialog, answered by script: on a styled entry, opened from its
// text menu, it styles the selection (an edit); on a plain entry, asked by
// the standard action, it sets the object's font, face and text colour;
// cancelled, nothing.
TEST_F(DataEntryTest, TheFontDialogStylesTheSelectionOrThePlainObject)
{
    Session s;
    s.fForm = kContextMenuForm;
    std::string spans;
    for (const char* p = kStyledSpans; *p != 0; ++p)
        spans += *p == '"' ? std::string("\\\"") : std::string(1, *p);
    s.fSetup = "vEvents:=\"\"\nvStyled:=\"" + spans + "\"\nvPlain:=\"x\"\nvFixed:=\"y\"\nvNone:=\"z\"";
    s.fRead = {"vEvents"};
    VTextStyle styled, before, after, cancelled;
    uint32_t mixed = 0;
    bool applied = false, refused = true, dirty = false;
    std::string plainFont;
    int16_t plainSize = 0, plainFace = 0;
    uint32_t plainColor = 0;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Click(w, {20, 10});
        Pass();
        VFormObject_TextEdit* entry = TextEntry(w, "styled");
        ASSERT_NE(entry, nullptr);
        VStyledTextEditView& view = *entry->GetVFrameTextEdit();
        view.Select(3, 6, false);
        before = view.GetAttributes(0, 3, mixed);
        VScriptedAnswers::Get().Push(
            VScriptedAnswer::Fields(EQuestionKind::kFont, {{"family", VString("DejaVu Serif")},
                                                           {"size", VString("20")},
                                                           {"style", VString("italic underline")},
                                                           {"color", VString("#102030")}}));
        entry->SelectContextMenuItemByCommandID(VString("ShowFontDialog"));
        dirty = entry->IsEditedTextDirty();
        styled = view.GetAttributes(3, 6, mixed);
        after = view.GetAttributes(0, 3, mixed);
        VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kFont));
        view.Select(0, 3, false);
        refused = entry->OpenFontChooser(false);
        cancelled = view.GetAttributes(0, 3, mixed);

        d.Click(w, {20, 40});
        Pass();
        VFormObject_TextEdit* plain = TextEntry(w, "plain");
        ASSERT_NE(plain, nullptr);
        VScriptedAnswers::Get().Push(
            VScriptedAnswer::Fields(EQuestionKind::kFont, {{"family", VString("DejaVu Sans Mono")},
                                                           {"size", VString("15")},
                                                           {"style", VString("bold")},
                                                           {"color", VString("#FF0000")}}));
        applied = plain->IAH_InvokeAction(VString("font/showDialog"));
        const lienobj* record = plain->GetActiveRecord();
        plainFont = record->font.GetFontName().ToStdString();
        plainSize = record->font.GetSize();
        plainFace = record->font.GetFace();
        plainColor = record->drawing.GetLineColor().GetRGB();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_TRUE(applied);
    EXPECT_EQ(styled.fFont.ToStdString(), "DejaVu Serif");
    EXPECT_EQ(styled.fSize, 20);
    EXPECT_TRUE(styled.fItalic);
    EXPECT_TRUE(styled.fUnderline);
    EXPECT_FALSE(styled.fBold) << "the dialog's styles replace the selection's";
    EXPECT_EQ(styled.fColor, 0xFF102030u);
    EXPECT_EQ(after.fFont, before.fFont) << "outside the selection nothing changes";
    EXPECT_EQ(after.fSize, before.fSize);
    EXPECT_TRUE(dirty);
    EXPECT_FALSE(refused);
    EXPECT_EQ(cancelled.fFont, before.fFont);
    EXPECT_EQ(cancelled.fItalic, before.fItalic);
    EXPECT_EQ(plainFont, "DejaVu Sans Mono");
    EXPECT_EQ(plainSize, 15);
    EXPECT_EQ(plainFace & 7, 1);
    EXPECT_EQ(plainColor, 0xFF0000u);
    size_t fonts = 0;
    for (const VScriptedQuestion& q : fQuestions)
        fonts += q.fKind == EQuestionKind::kFont ? 1 : 0;
    EXPECT_EQ(fonts, 3u);
}

// The font panel opened for the selection of a styled text: its choices
// style the selection only and leave the object's font; opened for a
// plain entry they change the entry's font.
TEST_F(DataEntryTest, FontPanelChoicesStyleTheSelectionTheyWereOpenedFor)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "styled": {"type": "input", "left": 10, "top": 10, "width": 200, "height": 20, "dataSource": "vStyled",
                 "styledText": true},
      "plain": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "dataSource": "vName"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvStyled:=\"abcdef\"\nvName:=\"x\"";
    VTextStyle chosen, untouched;
    std::string styledFont, plainFont;
    int16_t plainSize = 0;
    uint32_t mixed = 0;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VPickerDlgDelegate::Init();
        const auto choose = [&](int32_t inChanges) {
            VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(VString("DejaVu Serif"), 0, 17));
            VFontPanel::Get()->ChooseFont(font.Get());
            const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
            while (entry->GetPanelChangeCount() < inChanges && VTaskMgr::GetMilliseconds() < deadline)
                scanprocess(true, true);
        };
        d.Click(w, {20, 20});
        Pass();
        VFormObject_TextEdit* styled = TextEntry(w, "styled");
        ASSERT_NE(styled, nullptr);
        VStyledTextEditView& view = *styled->GetVFrameTextEdit();
        view.Select(0, 3, false);
        // The dialog is cancelled here; the panel's later choices still
        // apply to what it was opened for.
        VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kFont));
        (void)styled->OpenFontChooser(false);
        choose(1);
        chosen = view.GetAttributes(0, 3, mixed);
        untouched = view.GetAttributes(3, 6, mixed);
        styledFont = styled->GetActiveRecord()->font.GetFontName().ToStdString();
        d.Click(w, {20, 50});
        Pass();
        VFormObject_TextEdit* plain = TextEntry(w, "plain");
        ASSERT_NE(plain, nullptr);
        VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kFont));
        (void)plain->OpenFontChooser(false);
        choose(2);
        plainFont = plain->GetActiveRecord()->font.GetFontName().ToStdString();
        plainSize = plain->GetActiveRecord()->font.GetSize();
        VPickerDlgDelegate::DeInit();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(chosen.fFont.ToStdString(), "DejaVu Serif");
    EXPECT_EQ(chosen.fSize, 17);
    EXPECT_NE(untouched.fFont.ToStdString(), "DejaVu Serif");
    EXPECT_NE(styledFont, "DejaVu Serif");
    EXPECT_EQ(plainFont, "DejaVu Serif");
    EXPECT_EQ(plainSize, 17);
}

// The language command that chooses a contextual menu command: a button's
// method makes all of a styled entry bold through it; a name that matches
// no text entry does nothing.
TEST_F(DataEntryTest, TheSimulateCommandChoosesAMenuCommandOfTheNamedEntry)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/bold.8Zm",
          "vEvents:=\"start;\"\r_8Z SIMULATE COMMAND(\"sty@\";\"SelectAll\")\r_8Z SIMULATE "
          "COMMAND(\"styled\";\"Style:Bold\")\r"
          "_8Z SIMULATE COMMAND(\"nothing\";\"Style:Italic\")\r_8Z SIMULATE COMMAND(\"styled\";\"\")\r"
          "vEvents:=vEvents+\"ran;\"");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "styled": {"type": "input", "left": 0, "top": 0, "width": 200, "height": 20, "dataSource": "vStyled",
                 "styledText": true},
      "go": {"type": "button", "left": 0, "top": 40, "width": 80, "height": 20, "text": "Go",
             "method": "ObjectMethods/bold.8Zm", "events": ["onClick"], "focusable": false}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvStyled:=\"abc\"";
    bool bold = false, italic = true;
    uint32_t mixed = 0;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Click(w, {20, 50});
        Pass();
        const VTextStyle style = TextEntry(w, "styled")->GetVFrameTextEdit()->GetAttributes(0, 3, mixed);
        bold = style.fBold;
        italic = style.fItalic;
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "start;ran;");
    EXPECT_TRUE(bold);
    EXPECT_EQ(mixed & VTextStyle::kBold, 0u);
    EXPECT_FALSE(italic);
}

// An enterable text with a choice list shows its items (sublists too) when
// it takes the focus by the keyboard, and after a click in it; a double
// click on an item stores it at once (onDataChange), a cancelled list
// changes nothing, the option key keeps the list closed, and a choice the
// excluded list refuses stays typed (one alert). A text without a list
// shows none.
TEST_F(DataEntryTest, AChoiceListShowsWhenTheTextTakesTheFocusAndStoresTheChosenItem)
{
    VRefPtr<VFolder> resources =
        AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    ASSERT_TRUE(dialogs);
    gDatabase_dial8z = dialogs.Get();
    ChoiceListPresenter presenter;
    presenter.fAnswers = {2, 0, 4};
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "first": {"type": "input", "left": 0, "top": 0, "width": 200, "height": 20, "dataSource": "vFirst"},
      "fruit": {"type": "input", "left": 0, "top": 30, "width": 200, "height": 20, "dataSource": "vFruit",
                "method": "ObjectMethods/log.8Zm", "events": ["onDataChange"],
                "choiceList": [{"value": "Fruit", "children": ["Apple", "Pear"]}, "Bread"],
                "excludedList": ["Bread"]}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvFirst:=\"\"\nvFruit:=\"\"";
    s.fRead = {"vEvents", "vFruit"};
    std::string afterTab, afterCancel, afterOption, typedAfterRefusal;
    bool dirtyAfterRefusal = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        // Tab into the list's text: "Apple" (the second item shown).
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        VFormObject_TextEdit* fruit = TextEntry(w, "fruit");
        ASSERT_NE(fruit, nullptr);
        afterTab = fruit->GetEditedText().ToStdString();
        // A click in it shows the list again: cancelled.
        d.Click(w, {20, 40});
        Pass();
        afterCancel = fruit->GetEditedText().ToStdString();
        // Back and forth with the option key down: no list.
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.Click(w, {20, 40}, kModifier_Option);
        Pass();
        afterOption = fruit->GetEditedText().ToStdString();
        // "Bread" is excluded: refused, it stays typed.
        d.Click(w, {20, 40});
        Pass();
        typedAfterRefusal = fruit->GetEditedText().ToStdString();
        dirtyAfterRefusal = fruit->IsEditedTextDirty();
        // The first text has no list; Escape cancels the form.
        fruit->SetEditedText(VString("Pear"));
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    gDatabase_dial8z = nullptr;
    EXPECT_EQ(s.fError, 0);
    const std::string list = "GetEnumList|Fruit|Apple|Pear|Bread";
    EXPECT_EQ(presenter.fShown, (std::vector<std::string>{list, list, list}));
    EXPECT_EQ(afterTab, "Apple");
    EXPECT_EQ(afterCancel, "Apple");
    EXPECT_EQ(afterOption, "Apple");
    EXPECT_EQ(typedAfterRefusal, "Bread");
    EXPECT_TRUE(dirtyAfterRefusal);
    EXPECT_EQ(AlertCount(fQuestions), 1u);
    EXPECT_EQ(s.fValues["vFruit"], "Pear");
    EXPECT_EQ(s.fValues["vEvents"], "onDataChange:fruit;onDataChange:fruit;");
}

// A selection asked for the focused entry is given at once by the
// "SelectPendingNow" command, not at the end of the cycle; afterwards none
// is pending.
TEST_F(DataEntryTest, TheSelectPendingNowCommandGivesTheAskedSelectionAtOnce)
{
    Write("Project/Sources/Forms/Entry/ObjectMethods/go.8Zm",
          "Set text selection(*;\"entry\";2;4)\r_8Z SIMULATE COMMAND(\"entry\";\"SelectPendingNow\")\r"
          "Get text selection(*;\"entry\";vS;vE)\rvEvents:=Value to text(vS)+\"-\"+Value to text(vE)");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "entry": {"type": "input", "left": 0, "top": 0, "width": 200, "height": 20, "dataSource": "vText"},
      "go": {"type": "button", "left": 0, "top": 40, "width": 80, "height": 20, "text": "Go",
             "method": "ObjectMethods/go.8Zm", "events": ["onClick"], "focusable": false}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvText:=\"abcdef\"\nvS:=0\nvE:=0";
    bool pendingAfter = true;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Click(w, {20, 50});
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        int32_t start = 0, end = 0;
        pendingAfter = entry != nullptr && entry->GetPendingSelection(start, end) != nullptr;
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    EXPECT_EQ(s.fValues["vEvents"], "2-4");
    EXPECT_FALSE(pendingAfter);
}

// An entry's tip shows the values its references name, as they are when
// the tip is asked for; the tip the language sets wins over the record's.
TEST_F(DataEntryTest, AnEntrysTipShowsTheValuesOfItsReferences)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 0, "top": 0, "width": 200, "height": 20, "dataSource": "vA",
            "tooltip": "Now <vA>"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvA:=\"first\"";
    std::vector<std::string> tips;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormObject_TextEdit* a = TextEntry(w, "a");
        ASSERT_NE(a, nullptr);
        VString tip;
        a->GetTipText(tip, nullptr);
        tips.push_back(tip.ToStdString());
        a->SetTipText(VString("Set <vA>!"), nullptr);
        a->GetTipText(tip, nullptr);
        tips.push_back(tip.ToStdString());
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(tips, (std::vector<std::string>{"Now first", "Set first!"}));
}

// The developer's tip over an object: only while the design process runs
// and both Control and Shift are down; it names the object, its design
// rectangle and the variable it shows, and stands for the help tip. The
// mouse resting over an object is followed at idle, as in the product.
TEST_F(DataEntryTest, TheDevelopersTipNeedsTheDesignProcessAndBothControlAndShift)
{
    struct Case {
        const char* what;
        bool design;
        uint32_t modifiers;
        VPoint over;
        const char* tip;
    } cases[] = {
        {"both keys over an entry",
         true,
         kModifier_Control | kModifier_Shift,
         {20, 10},
         "name: a\ntop: 0 left: 0 width: 200 height: 20\nvariable: vA\n"},
        {"both keys over a button",
         true,
         kModifier_Control | kModifier_Shift,
         {20, 35},
         "name: b\ntop: 25 left: 0 width: 40 height: 20\nvariable: vB\n"},
        {"Control alone", true, kModifier_Control, {20, 10}, "help a"},
        {"Shift alone", true, kModifier_Shift, {20, 10}, "help a"},
        {"no design process", false, kModifier_Control | kModifier_Shift, {20, 10}, "help a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.fForm = R"({"pages": [null, {"objects": {
          "a": {"type": "input", "left": 0, "top": 0, "width": 200, "height": 20, "dataSource": "vA",
                "tooltip": "help a"},
          "b": {"type": "button", "text": "B", "left": 0, "top": 25, "width": 40, "height": 20, "dataSource": "vB",
                "focusable": false, "tooltip": "help b"}
        }}]})";
        std::string shown;
        // The mouse starts outside the window: the form sees it arrive.
        (void)VWindowServer::Get().PostMouse(kEventSub_MouseMoved, VPoint{900, 900}, 0, VWindow());
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            Pass();
            sDeveloperTipDesign = c.design ? fProcess : -1;
            db_SetDesignProcessNumberProc([] { return sDeveloperTipDesign.load(); });
            // Without a delay the tip shows at the tip manager's next turn.
            VToolTipManager::Get().Reset();
            VToolTipManager::Get().SetDelay(0);
            d.MouseMove(w, c.over, c.modifiers);
            // The form follows the resting mouse at its idle turns.
            for (int i = 0; i < 60 && VToolTipManager::Get().GetCustomData() == nullptr; ++i)
                Pass(50);
            VToolTipManager::Get().Idle();
            shown = VToolTipManager::Get().IsShown() ? VToolTipManager::Get().GetText().ToStdString() : "(none)";
            db_SetDesignProcessNumberProc(nullptr);
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_EQ(shown, c.tip);
        VToolTipManager::Get().Reset();
        VToolTipManager::Get().SetDelay(VToolTipManager::kDefaultDelayTicks);
    }
}

// Spell checking follows the record's "spellcheck" until it is set; turning
// it on turns continuous checking on too, turning continuous checking off
// keeps it on, and the entry's view follows each change.
TEST_F(DataEntryTest, SpellCheckingSwitchesReachTheEntrysView)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "checked": {"type": "input", "left": 0, "top": 0, "width": 200, "height": 20, "dataSource": "vA",
                  "spellcheck": true},
      "plain": {"type": "input", "left": 0, "top": 30, "width": 200, "height": 20, "dataSource": "vB"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvA:=\"a\"\nvB:=\"b\"";
    std::vector<std::string> states;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormObject_TextEdit* checked = TextEntry(w, "checked");
        VFormObject_TextEdit* plain = TextEntry(w, "plain");
        ASSERT_TRUE(checked != nullptr && plain != nullptr);
        checked->CreateTEFrame();
        plain->CreateTEFrame();
        auto state = [&](VFormObject_TextEdit* inEntry) {
            const VStyledTextEditView* view = inEntry->GetVFrameTextEdit();
            states.push_back(std::string(inEntry->IsSpellCheck() ? "on" : "off") +
                             (inEntry->IsSpellCheckContinuous() ? "+continuous" : "") + " view " +
                             (view->IsEnabledSpellCheck() ? "on" : "off") +
                             (view->IsEnabledContinuousSpellCheck() ? "+continuous" : ""));
        };
        state(checked);
        state(plain);
        checked->SetSpellCheckContinuous(false);
        state(checked);
        checked->SetSpellCheck(false);
        state(checked);
        plain->SetSpellCheck(true);
        state(plain);
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(states, (std::vector<std::string>{"on+continuous view on+continuous", "off view off", "on view on",
                                                "off view off", "on+continuous view on+continuous"}));
}

// With the system's Hunspell dictionary, the menu of a spell-checked entry
// starts with the suggestions for the misspelled word at the selection
// start, "Learn Spelling" and "Ignore Spelling": a suggestion replaces the word (an edit:
// onAfterEdit), an ignored word gets no items any more. An entry without
// spell checking has none.
TEST_F(DataEntryTest, TheTextMenuOffersSpellingSuggestionsThatReplaceTheWord)
{
    VHunSpellCheckerClient engine(VString("/usr/share/hunspell"), VString("en_US"));
    ASSERT_TRUE(engine.IsLoaded())
        << "the en_US dictionary of hunspell-en-us (installed by the set-up script) is missing";
    VSpellChecker::Get().Reset();
    VSpellChecker::Get().SetClient(&engine);
    VSpellChecker::Get().SetActive(true);
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "checked": {"type": "input", "left": 0, "top": 0, "width": 200, "height": 20, "dataSource": "vA",
                  "spellcheck": true, "method": "ObjectMethods/log.8Zm", "events": ["onAfterEdit"]},
      "plain": {"type": "input", "left": 0, "top": 30, "width": 200, "height": 20, "dataSource": "vB"}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvA:=\"helo wrld\"\nvB:=\"helo\"";
    std::string afterReplace, afterIgnore;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormObject_TextEdit* checked = TextEntry(w, "checked");
        ASSERT_NE(checked, nullptr);
        // The caret in "helo": its suggestion "hello" chosen.
        checked->GetVFrameTextEdit()->Select(1, 1, false);
        d.AnswerNextMenuItem(VString("hello"));
        d.Click(w, {20, 10}, kModifier_Control);
        Pass();
        afterReplace = checked->GetEditedText().ToStdString();
        // "wrld" ignored, then its menu has only the edit items.
        checked->GetVFrameTextEdit()->Select(8, 8, false);
        d.AnswerNextMenuItem(VString("Ignore Spelling"));
        d.Click(w, {20, 10}, kModifier_Control);
        Pass();
        afterIgnore = checked->GetEditedText().ToStdString();
        checked->GetVFrameTextEdit()->Select(8, 8, false);
        VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
        d.Click(w, {20, 10}, kModifier_Control);
        Pass();
        // The plain entry: focused by a click, then its menu.
        d.Click(w, {10, 40});
        Pass();
        VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
        d.Click(w, {10, 40}, kModifier_Control);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    VSpellChecker::Get().Reset();
    EXPECT_EQ(afterReplace, "hello wrld");
    EXPECT_EQ(afterIgnore, "hello wrld");
    EXPECT_EQ(Occurrences(s.fValues["vEvents"], "onAfterEdit:checked;"), 1u);
    const auto menus = MenuQuestions(fQuestions);
    ASSERT_EQ(menus.size(), 4u);
    ASSERT_GE(menus[0].size(), 6u);
    EXPECT_NE(std::find(menus[0].begin(), menus[0].end(), "hello"), menus[0].end());
    EXPECT_EQ(std::vector<std::string>(menus[0].end() - 6, menus[0].end()),
              (std::vector<std::string>{"Learn Spelling", "Ignore Spelling", "-", "Cut", "Copy", "Paste"}));
    EXPECT_EQ(std::vector<std::string>(menus[1].end() - 6, menus[1].end()),
              (std::vector<std::string>{"Learn Spelling", "Ignore Spelling", "-", "Cut", "Copy", "Paste"}));
    EXPECT_EQ(menus[2], (std::vector<std::string>{"Cut", "Copy", "Paste"}));
    EXPECT_EQ(menus[3], (std::vector<std::string>{"Cut", "Copy", "Paste"}));
}

// Text dragged into an entry of a page subform lies at the character under
// the mouse there: the entry answers at its own form's point, not at the
// window's.
TEST_F(DataEntryTest, TextDroppedIntoAnEntryOfAPageSubformGoesUnderTheMouse)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Inside").c_str(), 0755);
    Write("Project/Sources/Forms/Inside/form.8ZForm", R"({"pages": [null, {"objects": {
      "b": {"type": "input", "left": 10, "top": 10, "width": 200, "height": 20, "dataSource": "vB",
            "dragging": "automatic", "dropping": "automatic"}}}]})");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 10, "top": 10, "width": 200, "height": 20, "dataSource": "vA",
            "dragging": "automatic", "dropping": "automatic"},
      "sub": {"type": "subform", "detailForm": "Inside", "left": 100, "top": 40, "width": 250, "height": 60}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvA:=\"hello world\"\nvB:=\"abcd\"";
    s.fRead = {"vA", "vB"};
    std::string dropped;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VFormContext_runtime* inner = entry->GetSubformContext(entry->FindObjectByName(VString("sub")));
        ASSERT_NE(inner, nullptr);
        VFormObject_TextEdit* a = TextEntry(w, "a");
        auto* b = dynamic_cast<VFormObject_TextEdit*>(inner->FindObjectByName(VString("b")));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // The window point of a character offset of an entry whose form
        // lies at inOrigin (its row's middle).
        auto at = [&](VFormObject_TextEdit* inEntry, int32_t inOffset, const VPoint& inOrigin) {
            for (double x = 10; x < 210; x += 0.5)
                if (inEntry->OffsetAt(VPoint{x, 20}) >= inOffset)
                    return VPoint{x + inOrigin.x, 20 + inOrigin.y};
            return VPoint{209 + inOrigin.x, 20 + inOrigin.y};
        };
        d.Click(w, {20, 20});
        Pass();
        a->GetVFrameTextEdit()->Select(6, 11, false);
        b->CreateTEFrame();
        b->GetVFrameTextEdit()->SetText(VString("abcd"));
        ASSERT_TRUE(d.Drag(w, at(a, 8, VPoint{}), at(b, 2, VPoint{100, 40}), 4));
        Pass();
        dropped = ViewText(b);
        d.Key(kTab, 0, VString(), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(dropped, "abworldcd");
}

// Text dragged with the mouse between entries that drag and drop
// automatically: moved from one entry to another (the first keeps what is
// left, stored when it loses the focus), a drop back on the text within
// half a second is a click that changes nothing, a slower move inside one
// entry shifts the text, and a press on the selection released where it
// was places the caret.
TEST_F(DataEntryTest, TextDraggedBetweenAndWithinEntriesMovesAtTheCharacterUnderTheMouse)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 10, "top": 10, "width": 200, "height": 20, "dataSource": "vA",
            "dragging": "automatic", "dropping": "automatic"},
      "b": {"type": "input", "left": 10, "top": 40, "width": 200, "height": 20, "dataSource": "vB",
            "dragging": "automatic", "dropping": "automatic", "method": "ObjectMethods/log.8Zm",
            "events": ["onAfterEdit"]}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvA:=\"hello world\"\nvB:=\"abcd\"";
    s.fRead = {"vEvents", "vA", "vB"};
    std::vector<std::string> seen;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormObject_TextEdit* a = TextEntry(w, "a");
        VFormObject_TextEdit* b = TextEntry(w, "b");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        auto at = &PointAtOffset;
        auto texts = [&] { seen.push_back(ViewText(a) + "|" + ViewText(b)); };
        d.Click(w, {20, 20});
        Pass();
        a->GetVFrameTextEdit()->Select(6, 11, false);
        // "world" moved into "ab|cd" of the other entry.
        b->CreateTEFrame();   // its offsets are read before it shows its text
        b->GetVFrameTextEdit()->SetText(VString("abcd"));
        ASSERT_TRUE(d.Drag(w, at(a, 8, 20), at(b, 2, 50), 4));
        Pass();
        texts();
        int32_t start = 0, end = 0;
        b->GetVFrameTextEdit()->GetSelection(start, end);
        seen.push_back(std::to_string(start) + "-" + std::to_string(end) + (b->IsFocused() ? " b" : " a"));
        // Dropped back on itself at once: a click.
        ASSERT_TRUE(d.Drag(w, at(b, 4, 50), at(b, 8, 50), 4));
        Pass();
        texts();
        // The same move made slowly: "world" goes to the end.
        b->GetVFrameTextEdit()->Select(2, 7, false);
        d.GetClock().Advance(60);   // not a second click
        d.MouseDown(w, at(b, 4, 50));
        for (int i = 1; i <= 4; ++i) {
            VWindowServer::Get().SetMouse(w.LocalToGlobal(VPoint{40.0 + 30 * i, 50}), true);
            Pass(20);
        }
        d.GetClock().Advance(40);
        d.MouseUp(w, at(b, 9, 50));
        Pass();
        texts();
        // A press on the selection released where it was: the caret.
        b->GetVFrameTextEdit()->Select(0, 4, false);
        d.GetClock().Advance(60);
        d.Click(w, at(b, 2, 50));
        Pass();
        b->GetVFrameTextEdit()->GetSelection(start, end);
        seen.push_back(std::to_string(start) + "-" + std::to_string(end));
        d.Key(kTab, 0, VString(), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"hello |abworldcd", "2-7 b", "hello |abworldcd", "hello |abcdworld", "2-2"}));
    EXPECT_EQ(s.fValues["vA"], "hello ");
    EXPECT_EQ(s.fValues["vB"], "abcdworld");
    EXPECT_EQ(Occurrences(s.fValues["vEvents"], "onAfterEdit:b;"), 2u);
}

// Text dragged from an entry of one process to an entry of another: it
// goes in at the character under the mouse there; moved, the source loses
// it in its own process, copied (the Option key down at the drop), the
// source keeps it. What each entry holds is stored when it loses the focus.
TEST_F(DataEntryTest, TextMovedToAnEntryOfAnotherProcessLeavesTheSourceInItsProcess)
{
    struct Case {
        const char* what;
        uint32_t dropModifiers;
        const char* source;   // what the source holds after the drop
    } cases[] = {
        {"moved", 0, "one "},
        {"copied", kModifier_Option, "one two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.fForm = R"({"pages": [null, {"objects": {
          "t": {"type": "input", "left": 10, "top": 10, "width": 200, "height": 20, "dataSource": "vT",
                "dragging": "automatic", "dropping": "automatic"},
          "u": {"type": "input", "left": 10, "top": 40, "width": 200, "height": 20, "dataSource": "vU"}
        }}]})";
        s.fSetup = "vT:=\"one two\"\nvU:=\"\"";
        s.fRead = {"vT"};
        fSecondRead = {"vT"};
        fSecondValues.clear();
        fSecondWindow = VWindow();
        int32_t second = 0;
        std::string sourceText, targetText;
        int32_t selStart = -1, selEnd = -1;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            saisierec_runtime* target = StartSecond(second);
            ASSERT_NE(target, nullptr);
            VFormObject_TextEdit* from = TextEntry(w, "t");
            VFormObject_TextEdit* to = TextEntry(fSecondWindow, "t");
            ASSERT_NE(from, nullptr);
            ASSERT_NE(to, nullptr);
            VWindowServer::Get().Select(w);
            Pass();
            d.Click(w, {20, 20});
            Pass();
            from->GetVFrameTextEdit()->Select(4, 7, false);   // "two"
            to->CreateTEFrame();
            to->GetVFrameTextEdit()->SetText(VString("one two"));
            double press = 10;
            while (press < 210 && from->OffsetAt(VPoint{press, 20}) < 5)
                press += 0.5;
            double drop = 10;
            while (drop < 210 && to->OffsetAt(VPoint{drop, 20}) < 3)
                drop += 0.5;
            d.GetClock().Advance(60);
            d.MouseDown(w, {press, 20});
            Pass();
            const VPoint path[] = {w.LocalToGlobal({press + 10, 20}), w.LocalToGlobal({press + 20, 25}),
                                   fSecondWindow.LocalToGlobal({drop, 20}), fSecondWindow.LocalToGlobal({drop, 20})};
            for (const VPoint& at : path) {
                VWindowServer::Get().SetMouse(at, true);
                Pass(60);
            }
            d.MouseUp(fSecondWindow, {drop, 20}, c.dropModifiers);
            Pass(300);
            sourceText = ViewText(from);
            targetText = ViewText(to);
            to->GetVFrameTextEdit()->GetSelection(selStart, selEnd);
            // Each entry stores what it holds when it loses the focus.
            d.Key(kTab, 0, VString(), fSecondWindow);
            Pass();
            d.Key(kEscape, 0, VString(), fSecondWindow);
            Pass();
            VWindowServer::Get().Select(w);
            d.Key(kTab, 0, VString(), w);
            Pass();
            d.Key(kEscape, 0, VString(), w);
            Pass();
        };
        Run(s);
        EXPECT_TRUE(fSecondDone);
        EXPECT_EQ(sourceText, c.source);
        EXPECT_EQ(targetText, "onetwo two");
        EXPECT_EQ(selStart, 3);   // the dropped text is selected
        EXPECT_EQ(selEnd, 6);
        EXPECT_EQ(s.fValues["vT"], c.source);
        EXPECT_EQ(fSecondValues["vT"], "onetwo two");
        VDragAndDrop::Get().Reset();
    }
}

// Text copied with the Option key down at the drop: into another entry at
// the character under the mouse, the source keeping its text, and inside
// one entry, where the copy goes in at the offset as it stands (nothing is
// taken out before it) and is selected. The half-second rule still makes a
// quick drop back on the text a click.
TEST_F(DataEntryTest, TextCopiedWithOptionGoesInAtTheCharacterUnderTheMouseAndTheSourceKeepsIt)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 10, "top": 10, "width": 200, "height": 20, "dataSource": "vA",
            "dragging": "automatic", "dropping": "automatic"},
      "b": {"type": "input", "left": 10, "top": 40, "width": 200, "height": 20, "dataSource": "vB",
            "dragging": "automatic", "dropping": "automatic", "method": "ObjectMethods/log.8Zm",
            "events": ["onAfterEdit"]}
    }}]})";
    s.fSetup = "vEvents:=\"\"\nvA:=\"hello world\"\nvB:=\"abcd\"";
    s.fRead = {"vEvents", "vA", "vB"};
    std::vector<std::string> seen;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormObject_TextEdit* a = TextEntry(w, "a");
        VFormObject_TextEdit* b = TextEntry(w, "b");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        auto at = &PointAtOffset;
        auto texts = [&] {
            int32_t start = 0, end = 0;
            b->GetVFrameTextEdit()->GetSelection(start, end);
            seen.push_back(ViewText(a) + "|" + ViewText(b) + " " + std::to_string(start) + "-" + std::to_string(end));
        };
        // A slow drag: pressed at inFrom, moved, released at inTo with the
        // Option key down after more than half a second.
        auto drag = [&](const VPoint& inFrom, const VPoint& inTo) {
            d.GetClock().Advance(60);
            d.MouseDown(w, inFrom);
            for (int i = 1; i <= 4; ++i) {
                VWindowServer::Get().SetMouse(w.LocalToGlobal(VPoint{inFrom.x + (inTo.x - inFrom.x) * i / 4,
                                                                     inFrom.y + (inTo.y - inFrom.y) * i / 4}),
                                              true);
                Pass(20);
            }
            d.GetClock().Advance(40);
            d.MouseUp(w, inTo, kModifier_Option);
            Pass();
        };
        d.Click(w, {20, 20});
        Pass();
        a->GetVFrameTextEdit()->Select(6, 11, false);   // "world"
        b->CreateTEFrame();
        b->GetVFrameTextEdit()->SetText(VString("abcd"));
        drag(at(a, 8, 20), at(b, 2, 50));
        texts();
        // Inside b: "world" (2-7) copied to the end.
        b->GetVFrameTextEdit()->Select(2, 7, false);
        drag(at(b, 4, 50), at(b, 9, 50));
        texts();
        // Inside b again, before the selection: "cd" (7-9) copied to 1.
        b->GetVFrameTextEdit()->Select(7, 9, false);
        drag(at(b, 8, 50), at(b, 1, 50));
        texts();
        // Dropped back at once: still a click.
        b->GetVFrameTextEdit()->Select(0, 3, false);
        d.GetClock().Advance(60);
        ASSERT_TRUE(d.Drag(w, at(b, 1, 50), at(b, 6, 50), 4));
        Pass();
        texts();
        d.Key(kTab, 0, VString(), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(seen, (std::vector<std::string>{"hello world|abworldcd 2-7", "hello world|abworldcdworld 9-14",
                                              "hello world|acdbworldcdworld 1-3", "hello world|acdbworldcdworld 6-6"}));
    EXPECT_EQ(s.fValues["vA"], "hello world");
    EXPECT_EQ(s.fValues["vB"], "acdbworldcdworld");
    EXPECT_EQ(Occurrences(s.fValues["vEvents"], "onAfterEdit:b;"), 3u);
    VDragAndDrop::Get().Reset();
}

// The edit commands of the menus, posted to the window's process, act on
// the focused entry as its standard actions.
TEST_F(DataEntryTest, TheMenusEditCommandsActOnTheFocusedEntry)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 10, "top": 10, "width": 200, "height": 20, "dataSource": "vA"}
    }}]})";
    s.fSetup = "vA:=\"hello\"";
    s.fRead = {};
    std::vector<std::string> seen;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Click(w, {20, 20});
        Pass();
        VFormObject_TextEdit* a = TextEntry(w, "a");
        ASSERT_NE(a, nullptr);
        const int32_t number = Get8ZWindowID(w);
        auto post = [&](const char(&inCode)[5]) {
            EXPECT_TRUE(Post8ZCommandTargetingWindow(number, FourCC(inCode), 0, 0, VString()));
            Pass();
            VString clip;
            (void)VPasteboard::Get().GetText(clip);
            seen.push_back(ViewText(a) + "|" + clip.ToStdString());
        };
        VPasteboard::Get().ClearAllData();
        post("SLAL");
        post("CUT ");
        post("PAST");
        post("PAST");
        post("SLAL");
        post("CLER");
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(seen, (std::vector<std::string>{"hello|", "|hello", "hello|hello", "hellohello|hello", "hellohello|hello",
                                              "|hello"}));
}

// The edit commands of the menus, chosen while the keys and clicks before
// them still wait in the process's queue, act after those and before the
// ones that came after them, and in the order they were chosen: a fast
// user's select all and cut take what he typed, and a click on a button
// just after them sees their effect.
TEST_F(DataEntryTest, TheMenusEditCommandsActInTheOrderTheyCameAmongTheKeysAndClicks)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "a": {"type": "input", "left": 10, "top": 10, "width": 200, "height": 20, "dataSource": "vA"},
      "paste": {"type": "button", "text": "Paste", "action": "paste", "focusable": false,
                "left": 10, "top": 70, "width": 60, "height": 20}
    }}]})";
    s.fSetup = "vA:=\"hello\"";
    s.fRead = {};
    std::vector<std::string> seen;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        d.Click(w, {20, 20});
        Pass();
        VFormObject_TextEdit* a = TextEntry(w, "a");
        ASSERT_NE(a, nullptr);
        const int32_t number = Get8ZWindowID(w);
        const auto seeNow = [&] {
            VString clip;
            (void)VPasteboard::Get().GetText(clip);
            seen.push_back(ViewText(a) + "|" + clip.ToStdString());
        };
        // A character typed, Select All and Cut chosen, then the Paste
        // button clicked twice, all before the process takes any of them.
        VPasteboard::Get().ClearAllData();
        a->GetVFrameTextEdit()->Select(5, 5, false);
        d.Type(VString("!"), w);
        EXPECT_TRUE(Post8ZCommandTargetingWindow(number, FourCC("SLAL"), 0, 0, VString()));
        EXPECT_TRUE(Post8ZCommandTargetingWindow(number, FourCC("CUT "), 0, 0, VString()));
        d.Click(w, {40, 80});
        d.GetClock().Advance(60);
        d.Click(w, {40, 80});
        Pass(300);
        seeNow();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(seen, (std::vector<std::string>{"hello!hello!|hello!"}));
}

// A password entry never gives its clear text out: copy and cut by a
// button's action, by the edit commands posted to the window, by its
// context menu and a drag of its selection leave the pasteboard, the text
// and the other entry as they were. Paste stays allowed on each road.
TEST_F(DataEntryTest, APasswordEntryKeepsItsClearTextOnEveryRoadButTakesPaste)
{
    VI_Manager handlers;
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "secret": {"type": "input", "left": 10, "top": 10, "width": 200, "height": 20, "dataSource": "vSecret",
                 "fontFamily": "%password", "dragging": "automatic", "dropping": "automatic"},
      "other": {"type": "input", "left": 10, "top": 40, "width": 200, "height": 20, "dataSource": "vOther",
                "dragging": "automatic", "dropping": "automatic"},
      "copy": {"type": "button", "text": "Copy", "action": "copy", "focusable": false,
               "left": 10, "top": 70, "width": 60, "height": 20},
      "cut": {"type": "button", "text": "Cut", "action": "cut", "focusable": false,
              "left": 80, "top": 70, "width": 60, "height": 20},
      "paste": {"type": "button", "text": "Paste", "action": "paste", "focusable": false,
                "left": 150, "top": 70, "width": 60, "height": 20}
    }}]})";
    s.fSetup = "vSecret:=\"pw12\"\nvOther:=\"\"";
    s.fRead = {"vSecret", "vOther"};
    struct Road {
        const char* what;
        std::function<void(VGuiDriver&, VWindow)> act;
        const char* text;   // the password's text after it
    };
    std::vector<std::string> seen, expected;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormObject_TextEdit* secret = TextEntry(w, "secret");
        VFormObject_TextEdit* other = TextEntry(w, "other");
        ASSERT_NE(secret, nullptr);
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(secret->IsFocused());
        other->CreateTEFrame();
        const int32_t number = Get8ZWindowID(w);
        auto post = [number](const char(&inCode)[5]) {
            return [number, code = FourCC(inCode)](VGuiDriver&, VWindow) {
                EXPECT_TRUE(Post8ZCommandTargetingWindow(number, code, 0, 0, VString()));
            };
        };
        auto menu = [](const char* inItem) {
            return [item = std::string(inItem)](VGuiDriver& d, VWindow w) {
                d.AnswerNextMenuItem(VString(item.c_str()));
                d.Click(w, {20, 20}, kModifier_Control);
            };
        };
        auto click = [](double inX) { return [inX](VGuiDriver& d, VWindow w) { d.Click(w, {inX, 80}); }; };
        const Road roads[] = {
            {"copy action", click(40), "pw12"},
            {"cut action", click(110), "pw12"},
            {"copy command", post("COPY"), "pw12"},
            {"cut command", post("CUT "), "pw12"},
            {"context menu copy", menu("Copy"), "pw12"},
            {"context menu cut", menu("Cut"), "pw12"},
            {"drag to the other entry",
             [&](VGuiDriver& d, VWindow w) {
                 d.GetClock().Advance(60);
                 d.MouseDown(w, {30, 20});
                 for (int i = 1; i <= 4; ++i) {
                     VWindowServer::Get().SetMouse(w.LocalToGlobal(VPoint{30.0 + 10 * i, 20.0 + 7.5 * i}), true);
                     Pass(20);
                 }
                 d.GetClock().Advance(40);
                 d.MouseUp(w, {70, 50});
             },
             "pw12"},
            {"paste action", click(180), "clip"},
            {"paste command", post("PAST"), "clip"},
            {"context menu paste", menu("Paste"), "clip"},
        };
        for (const Road& road : roads) {
            // The password focused, all of it selected; the pasteboard
            // holds another text.
            if (!secret->IsFocused()) {
                d.Click(w, {20, 20});
                Pass();
            }
            secret->GetVFrameTextEdit()->SetText(VString("pw12"));
            secret->GetVFrameTextEdit()->Select(0, 4, false);
            other->GetVFrameTextEdit()->SetText(VString(""));
            VPasteboard::Get().ClearAllData();
            VPasteboard::Get().SetText(VString("clip"));
            d.GetClock().Advance(120);
            road.act(d, w);
            Pass();
            VString clip;
            (void)VPasteboard::Get().GetText(clip);
            seen.push_back(std::string(road.what) + ": " + ViewText(secret) + "|" + ViewText(other) + "|" +
                           clip.ToStdString());
            expected.push_back(std::string(road.what) + ": " + road.text + "||clip");
        }
        if (!secret->IsFocused()) {
            d.Click(w, {20, 20});
            Pass();
        }
        d.Key(kTab, 0, VString(), w);
        Pass();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(s.fValues["vSecret"], "clip");
    EXPECT_EQ(s.fValues["vOther"], "");
    VDragAndDrop::Get().Reset();
    VPasteboard::Get().ClearAllData();
}

// The titles of buttons and check boxes given as references to the
// application's strings show those strings once the form is loaded; a plain
// title and a three-dimensional button's parameter string stay as written;
// the form context localizes labels the same way.
TEST_F(DataEntryTest, ButtonTitlesThatReferToLocalizedStringsShowTheStrings)
{
    VRefPtr<VXliffLocalizationManager> strings =
        AdoptRef(VXliffLocalizationManager::Create(std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj"));
    ASSERT_TRUE(strings);
    V8ZLocalizationManager* previous = GetApplicationLocalizationManager();
    SetApplicationLocalizationManager(strings.Get());
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "yes": {"type": "button", "text": ":145,1", "left": 10, "top": 10, "width": 80, "height": 20},
      "no": {"type": "checkbox", "text": ":145,2", "left": 10, "top": 40, "width": 80, "height": 20},
      "plain": {"type": "button", "text": "Plain", "left": 10, "top": 70, "width": 80, "height": 20},
      "bevel": {"type": "button", "style": "bevel", "text": ":145,1", "left": 100, "top": 10, "width": 80,
                "height": 20}
    }}]})";
    s.fRead = {};
    std::map<std::string, std::string> titles;
    std::vector<std::string> path;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        for (const char* name : {"yes", "no", "plain"}) {
            auto* object = dynamic_cast<VFormObject_runtime*>(entry->FindObjectByName(VString(name)));
            ASSERT_NE(object, nullptr) << name;
            VString title;
            object->GetTitle(title);
            titles[name] = title.ToStdString();
        }
        // The labels the Boolean fields and tab controls localize.
        VString label;
        titles["label"] = entry->LocalizeLabel(VString(":145,2"), label) ? label.ToStdString() : "<none>";
        auto* bevel = dynamic_cast<VFormObject_Control*>(entry->FindObjectByName(VString("bevel")));
        ASSERT_NE(bevel, nullptr);
        titles["bevel"] = bevel->GetFormatText().ToStdString();
        std::vector<VString> parts;
        bevel->GetCanonicalURL(parts);
        for (const VString& part : parts)
            path.push_back(part.ToStdString());
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    SetApplicationLocalizationManager(previous);
    EXPECT_EQ(titles["yes"], "True");
    EXPECT_EQ(titles["no"], "False");
    EXPECT_EQ(titles["plain"], "Plain");
    EXPECT_EQ(titles["label"], "False");
    EXPECT_EQ(titles["bevel"].rfind(":145,1", 0), 0u) << titles["bevel"];
    EXPECT_EQ(path, (std::vector<std::string>{"bevel", "Entry"}));
}

// A print job that a button's method opens and leaves open is cancelled
// when the user's event ends.
TEST_F(DataEntryTest, APrintJobLeftOpenByAnEventIsCancelledAtItsEnd)
{
    VPrintSettings settings;
    settings.SetOutputPath(fRoot + "out.pdf");
    V8ZPrintManager_OVAK::Get().SetPrintSettings(settings);
    Write("Project/Sources/Forms/Entry/ObjectMethods/print.8Zm",
          "vJob:=\"asked\"\nStart printing job\nIf (OK=1)\nvJob:=\"opened\"\nEnd if");
    Session s;
    s.fSetup = "vJob:=\"\"";
    s.fRead = {"vJob"};
    s.fForm = R"({"pages": [null, {"objects": {
      "print": {"type": "button", "text": "Print", "left": 10, "top": 10, "width": 80, "height": 24,
                "focusable": false, "method": "ObjectMethods/print.8Zm", "events": ["onClick"]}}}]})";
    bool openAfterClick = true;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        d.Click(w, {20, 20});
        Pass();
        openAfterClick = V8ZPrintManager_OVAK::Get().IsPrintingJobOpen();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fValues["vJob"], "opened");
    EXPECT_FALSE(openAfterClick);
    EXPECT_FALSE(V8ZPrintManager_OVAK::Get().IsPrintingJobOpen());
}

// The accept and cancel shortcuts give the form method their click (no
// object) before they close: a method that rejects the entry there keeps
// the dialog open, for a cancel as for an accept.
TEST_F(DataEntryTest, TheShortcutsClickIsHeardFirstAndARejectionThereKeepsTheDialogOpen)
{
    Write("Project/Sources/Forms/Entry/click.8Zm", "vEvents:=vEvents+Form event.description+\";\"\n"
                                                   "If (Form event.code=4)\n"
                                                   "vClicks:=vClicks+1\n"
                                                   "If (vClicks<3)\n"
                                                   "Reject entry\n"
                                                   "End if\n"
                                                   "End if");
    Session s;
    s.fSetup = "vClicks:=0\nvEvents:=\"\"";
    s.fRead = {"vEvents"};
    s.fForm = R"({"method": "click.8Zm", "events": ["onClick", "onValidate"], "pages": [null, {"objects": {
      "a": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vA"}}}]})";
    std::vector<bool> open;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        for (uint16_t key : {kReturn, kEscape, kReturn}) {
            d.Key(key, 0, key == kReturn ? VString("\r") : VString(), w);
            Pass();
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            open.push_back(entry != nullptr && !entry->IsDone());
        }
    };
    Run(s);
    EXPECT_EQ(open, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(s.fResult);
    EXPECT_EQ(s.fValues["vEvents"], "onClick;onClick;onClick;onValidate;");
}

// A form method that rejects the entry in its first onValidate keeps the
// dialog open, and so does a click method that rejects it before its
// button's accept; the next accept closes it. The selection it asked for at
// load is given to the entry when the entry takes the focus.
TEST_F(DataEntryTest, RejectingTheEntryKeepsTheDialogOpenAndASelectionWaitsForTheFocus)
{
    Write("Project/Sources/Forms/Entry/reject.8Zm", "If (Form event.code=1)\n"
                                                    "Set text selection(*;\"first\";2;4)\n"
                                                    "End if\n"
                                                    "If (Form event.code=3)\n"
                                                    "vTries:=vTries+1\n"
                                                    "If (vTries=1)\n"
                                                    "Reject entry\n"
                                                    "End if\n"
                                                    "End if\n"
                                                    "If (Form event.code=4)\n"
                                                    "If (Form event.objectName=\"bStop\")\n"
                                                    "Reject entry\n"
                                                    "End if\n"
                                                    "End if");
    Session s;
    s.fSetup = "vTries:=0\nvFirst:=\"abcdef\"";
    s.fRead = {"vFirst"};
    s.fAfter = "vTriesText:=Value to text(vTries)";
    s.fForm = R"({"method": "reject.8Zm", "events": ["onLoad", "onValidate", "onClick"], "pages": [null,
      {"objects": {
        "first": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vFirst"},
        "bOk": {"type": "button", "text": "OK", "action": "accept", "left": 10, "top": 40, "width": 80, "height": 24,
                "focusable": false},
        "bStop": {"type": "button", "text": "Stop", "action": "accept", "left": 10, "top": 80, "width": 80,
                  "height": 24, "focusable": false}}}]})";
    s.fRead = {"vTriesText"};
    bool openAfterFirst = false, openAfterStop = false;
    int32_t start = 0, end = 0;
    std::string focused;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        if (auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w))) {
            focused = entry->GetFocus() != nullptr ? entry->GetFocus()->GetName().ToStdString() : "";
            if (auto* text = dynamic_cast<VFormObject_TextEdit*>(entry->GetFocus()))
                text->GetHighlightedText(start, end);
        }
        d.Click(w, {20, 50});
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        openAfterFirst = entry != nullptr && !entry->IsDone();
        // A click whose method rejects the entry withdraws its own accept.
        d.Click(w, {20, 90});
        Pass();
        entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        openAfterStop = entry != nullptr && !entry->IsDone();
        d.Click(w, {20, 50});
        Pass();
    };
    Run(s);
    EXPECT_EQ(focused, "first");
    EXPECT_EQ(start, 2);   // characters 2 to 3, as the method asked
    EXPECT_EQ(end, 4);
    EXPECT_TRUE(openAfterFirst);
    EXPECT_TRUE(openAfterStop);
    EXPECT_TRUE(s.fResult);
    EXPECT_EQ(s.fValues["vTriesText"], "3");
}

// A push button is 1 while its click runs; afterwards it keeps 1 only when
// its click closed the dialog: a button without action goes back to 0, and
// so does an accepting button whose accept the method refused.
TEST_F(DataEntryTest, APushButtonStaysPressedOnlyWhenItsClickClosesTheDialog)
{
    Write("Project/Sources/Forms/Entry/buttons.8Zm",
          "If (Form event.code=4)\n"
          "vLog:=vLog+Form event.objectName+\":\"+Value to text(bPlain)+Value to text(bStop)+\";\"\n"
          "If (Form event.objectName=\"bStop\")\n"
          "Reject entry\n"
          "End if\n"
          "End if");
    Session s;
    s.fSetup = "vLog:=\"\"\nbPlain:=0\nbStop:=0\nbOk:=0";
    s.fAfter = "vAfter:=Value to text(bOk)+Value to text(bPlain)+Value to text(bStop)";
    s.fRead = {"vLog", "vAfter"};
    s.fForm = R"({"method": "buttons.8Zm", "events": ["onClick"], "pages": [null, {"objects": {
        "bPlain": {"type": "button", "text": "Plain", "dataSource": "bPlain", "left": 10, "top": 10, "width": 80, "height": 24,
                   "focusable": false},
        "bStop": {"type": "button", "text": "Stop", "dataSource": "bStop", "action": "accept", "left": 10, "top": 40, "width": 80,
                  "height": 24, "focusable": false},
        "bOk": {"type": "button", "text": "OK", "dataSource": "bOk", "action": "accept", "left": 10, "top": 80, "width": 80, "height": 24,
                "focusable": false}}}]})";
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        for (VPoint at : {VPoint{20, 20}, VPoint{20, 50}, VPoint{20, 90}}) {
            d.Click(w, at);
            Pass();
        }
    };
    Run(s);
    EXPECT_TRUE(s.fResult);
    EXPECT_EQ(s.fValues["vLog"], "bPlain:10;bStop:01;bOk:00;");
    EXPECT_EQ(s.fValues["vAfter"], "100");
}

namespace {

std::vector<std::string> ViewTitles(VMenuBar* inBar)
{
    std::vector<std::string> titles;
    for (size_t i = 0; inBar != nullptr && i < inBar->GetCount(); ++i)
        titles.push_back(inBar->GetMenu(i)->GetTitle().ToStdString());
    return titles;
}

}   // namespace

// A form's menu bar joins the process's bar while the form is shown and
// leaves with it. Its items' methods run in the form's menu cycle, in the
// process that shows the form (which takes the menu choices posted to it),
// an item of the process's own bar too; an item that starts a new process
// runs its method there, named "M_1"; an item of a standard action
// invokes it on the form. The bars go with the process.
TEST_F(DataEntryTest, TheFormsMenuBarShowsWhileTheFormIsEnteredAndItsItemsRunThere)
{
    Session s;
    s.fMenus = R"({"bars":[{"id":3,"name":"FormBar","items":[{"title":"Record","link":7}]}],
      "menus":[{"link":7,"title":"Record","items":[
        {"title":"Note","method":"NoteIt"},
        {"title":"Spawn","method":"Spawned","startNewProcess":true},
        {"title":"Close","action":"cancel"}]}]})";
    s.fMethods = {{"NoteIt", "vEvents:=vEvents+\"note(\"+Form event.description+\");\""},
                  {"MainItem", "vEvents:=vEvents+\"main;\""},
                  {"Spawned", "<>vSpawned:=Current process name"}};
    s.fSetup = "vEvents:=\"\"\n<>vSpawned:=\"\"\n"
               "vFile:=Create menu\nAppend menu item(vFile;\"Main\")\n"
               "Set menu item method(vFile;1;\"MainItem\")\n"
               "vBar:=Create menu\nAppend menu item(vBar;\"File\";vFile)\nMenu bar(vBar)";
    s.fForm = R"({"menuBar": "FormBar", "method": "method.8Zm", "events": ["onLoad", "onMenuSelect", "onUnload"],
      "pages": [null, {"objects": {
        "first": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vFirst"}}}]})";
    s.fRead = {"vEvents", "<>vSpawned"};
    std::vector<std::string> shown;
    int32_t extraNumber = 0;
    bool extraAfter = true;
    std::vector<std::string> after;
    s.fPlay = [&](VGuiDriver&, VWindow) {
        VTaskMenuBarController* menus = VTaskMenuBarController::FindForProcess(fProcess);
        ASSERT_NE(menus, nullptr);
        extraNumber = menus->GetExtraMenuBarNumber();
        VMenuBar* view = menus->GetMenuBarView();
        shown = ViewTitles(view);
        ASSERT_EQ(view->GetCount(), 2u);
        EXPECT_TRUE(VMenuManager::PerformChoice(*view->GetMenu(1), 0));   // Note
        Pass();
        EXPECT_TRUE(VMenuManager::PerformChoice(*menus->GetMenuBarView()->GetMenu(0), 0));   // Main
        Pass();
        EXPECT_TRUE(VMenuManager::PerformChoice(*menus->GetMenuBarView()->GetMenu(1), 1));   // Spawn
        Pass(300);
        EXPECT_TRUE(VMenuManager::PerformChoice(*menus->GetMenuBarView()->GetMenu(1), 2));   // Close
        Pass();
    };
    s.fAfterDialog = [&](int32_t inProcess) {
        VTaskMenuBarController* menus = VTaskMenuBarController::FindForProcess(inProcess);
        extraAfter = menus != nullptr && menus->HasExtraMenuBar();
        after = ViewTitles(menus != nullptr ? menus->GetMenuBarView() : nullptr);
    };
    Run(s);
    EXPECT_EQ(extraNumber, 3);
    EXPECT_EQ(shown, (std::vector<std::string>{"File", "Record"}));
    EXPECT_FALSE(s.fResult) << "the Close item cancels";
    // Each method item: its method with the menu event, then the form
    // method's menu cycle; the process's item and the form's alike.
    EXPECT_EQ(s.fValues["vEvents"], "onLoad:;note(onMenuSelect);onMenuSelect:;main;onMenuSelect:;onUnload:;");
    EXPECT_EQ(s.fValues["<>vSpawned"], "M_1");
    EXPECT_FALSE(extraAfter);
    EXPECT_EQ(after, (std::vector<std::string>{"File"}));
    // The ended process's bars are gone: a process given its number later
    // starts without them.
    EXPECT_EQ(VTaskMenuBarController::FindForProcess(fProcess), nullptr);
    EXPECT_TRUE(VTreeMenuManager::GetTreeMenuManager()->GetProcessMenuBarReference(fProcess).IsEmpty());
}

std::atomic<int32_t> sAboutRuns{0};
std::atomic<int32_t> sDesignProcess{-1};

// The application's commands posted to a process that shows a form are
// the form's to carry out: Preferences and the system's Quit run the items
// of the process's menu bar with those references, the About command runs,
// the clipboard shows in process 1 (another process passes it on there), a
// menu item the user's groups may not use says so and runs nothing, and
// any other Quit cancels the dialog.
TEST_F(DataEntryTest, TheApplicationsCommandsForTheProcessReachTheFormItShows)
{
    Session s;
    s.fMethods = {{"PrefsItem", "vEvents:=vEvents+\"prefs;\""},
                  {"QuitItem", "vEvents:=vEvents+\"quit;\""},
                  {"Guarded", "vEvents:=vEvents+\"guarded;\""}};
    s.fSetup = "vEvents:=\"\"\n"
               "vFile:=Create menu\n"
               "Append menu item(vFile;\"Settings\")\nSet menu item method(vFile;1;\"PrefsItem\")\n"
               "Set menu item ref(vFile;1;\"Preferences\")\n"
               "Append menu item(vFile;\"Leave\")\nSet menu item method(vFile;2;\"QuitItem\")\n"
               "Set menu item ref(vFile;2;\"Quit\")\n"
               "Append menu item(vFile;\"Guarded\")\nSet menu item method(vFile;3;\"Guarded\")\n"
               "vBar:=Create menu\nAppend menu item(vBar;\"File\";vFile)\nMenu bar(vBar)";
    s.fForm = R"({"method": "method.8Zm", "events": ["onLoad", "onMenuSelect", "onUnload"],
      "pages": [null, {"objects": {
        "first": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vFirst"}}}]})";
    InterceptingPresenter presenter;
    sAboutRuns = 0;
    saisierec_runtime::SetAboutCommand([] { ++sAboutRuns; });
    VRefPtr<VSecurityManager> security(new VSecurityManager(true), false);
    ASSERT_TRUE(security->_AddUser(4, VString("visitor"), VString(), 0));
    VRefPtr<VSecurityToken> visitor(security->RetainToken(4), false);
    std::vector<std::string> afterPrefs, afterQuitItem, afterRefusal, afterClipboard;
    int32_t aboutRuns = 0;
    bool clipboardLeftInQueue = true, quitLeftToDesign = false;
    s.fPlay = [&](VGuiDriver&, VWindow) {
        auto post = [&](int32_t inProcess, OsType inCode, int16_t inParam) {
            EXPECT_TRUE(Post8ZCommandTargetingProcess(inProcess, inCode, inParam, 0, VString()));
            Pass();
        };
        post(fProcess, FourCC("PREF"), 0);
        post(fProcess, FourCC("QUIT"), -2);
        post(fProcess, FourCC("fDAb"), 0);
        aboutRuns = sAboutRuns;
        // The third item needs a group the process's user is not in.
        {
            VRefPtr<VTreeMenu> file =
                AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetTreeMenuFromParameters(VString(), 1, fProcess));
            ASSERT_TRUE(file);
            file->GetMenuItemAt(3)->SetNamed(kMenuItem_AccessGroup, int64_t(7));
            VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(fProcess));
            ASSERT_TRUE(process);
            VSecurityManager::_SetLoginToken(process.Get(), visitor.Get());
        }
        EXPECT_TRUE(Post8ZCommandTargetingProcess(fProcess, FourCC("MENU"), 0, (1 << 16) | 3, VString()));
        Pass();
        afterRefusal = presenter.Texts();
        // The clipboard asked in another process's form shows in process 1.
        int32_t second = 0;
        saisierec_runtime* other = StartSecond(second);
        ASSERT_NE(other, nullptr);
        ASSERT_NE(second, 1);
        post(second, FourCC("CLIP"), 0);
        Pass();
        afterClipboard = presenter.Texts();
        {
            VRefPtr<V8ZTaskConcrete> two = AdoptRef(Get8ZTask(second));
            clipboardLeftInQueue = two && two->HasCommand();
        }
        // The design process carries out its quit itself: its form leaves
        // the command where it is. Elsewhere any other Quit quits: both
        // dialogs are cancelled.
        sDesignProcess = fProcess;
        db_SetDesignProcessNumberProc([] { return sDesignProcess.load(); });
        post(fProcess, FourCC("QUIT"), -1);
        {
            VRefPtr<V8ZTaskConcrete> one = AdoptRef(Get8ZTask(fProcess));
            quitLeftToDesign = one && one->HasCommand() && !quitglobal && !fSecondDone;
        }
        db_SetDesignProcessNumberProc(nullptr);
        Pass(300);
    };
    Run(s);
    quitglobal = false;
    saisierec_runtime::SetAboutCommand(nullptr);
    EXPECT_TRUE(quitLeftToDesign);
    EXPECT_FALSE(s.fResult);
    EXPECT_EQ(s.fValues["vEvents"], "onLoad:;prefs;onMenuSelect:;quit;onMenuSelect:;");
    EXPECT_EQ(aboutRuns, 1);
    ASSERT_EQ(afterRefusal.size(), 1u);
    EXPECT_EQ(afterClipboard, (std::vector<std::string>{afterRefusal[0], "CLIPBOARD"}));
    EXPECT_FALSE(clipboardLeftInQueue);
    EXPECT_TRUE(fSecondDone);
}

// The close box of a dialog's window (the close command posted to the
// window) reaches its data entry: the form method that asks for the close
// box decides; without one the dialog is cancelled.
TEST_F(DataEntryTest, TheCloseBoxOfTheWindowClosesTheDialogThroughItsForm)
{
    for (bool formDecides : {true, false}) {
        SCOPED_TRACE(formDecides);
        Session s;
        s.fForm = formDecides ? R"({"method": "method.8Zm", "events": ["onCloseBox"], "pages": [null, {"objects": {
          "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20}}}]})"
                              : R"({"pages": [null, {"objects": {
          "a": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20}}}]})";
        s.fCloseBox = true;
        bool endedByTheBox = false;
        s.fPlay = [&](VGuiDriver& d, VWindow w) {
            VWindowServer::Get().RequestClose(w);
            Pass();
            endedByTheBox = !HasActive8ZTasks();
            if (!endedByTheBox)
                d.Key(kEscape, 0, VString(), w);
        };
        Run(s);
        EXPECT_FALSE(s.fResult);
        // The form method only notes the event: the dialog stays open.
        EXPECT_EQ(endedByTheBox, !formDecides);
        EXPECT_EQ(s.fValues["vEvents"], formDecides ? "onCloseBox:;" : "");
    }
}

// The close method given with the window runs when the close box is
// clicked, with onCloseBox as its event; the form method may run after it.
TEST_F(DataEntryTest, TheCloseMethodGivenWithTheWindowRunsOnTheCloseBox)
{
    Session s;
    s.fForm = R"({"method": "method.8Zm", "events": ["onCloseBox"], "pages": [null, {"objects": {}}]})";
    s.fMethods = {{"Closer", "vEvents:=vEvents+\"closer(\"+Form event.description+\");\"\nCancel entry"}};
    s.fCloseMethod = "Closer";
    s.fCloseBox = true;
    bool endedByTheBox = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        VWindowServer::Get().RequestClose(w);
        Pass();
        endedByTheBox = !HasActive8ZTasks();
        if (!endedByTheBox)
            d.Key(kEscape, 0, VString(), w);
    };
    Run(s);
    EXPECT_TRUE(endedByTheBox);
    EXPECT_FALSE(s.fResult);
    EXPECT_EQ(s.fValues["vEvents"], "closer(onCloseBox);onCloseBox:;");
}

// Method calls for the form (the calls other processes make for its
// window) run in the form after the current event, in posting order, as
// methods of the form; a call made while the window showed no form yet
// waits on its stack entry and runs once the dialog shows.
TEST_F(DataEntryTest, CallsForTheFormRunInItAtTheNextIdlePassAndCallsWaitingOnItsWindowToo)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {}}]})";
    std::vector<std::string> calls;
    std::vector<bool> inTheForm;
    auto call = [&](std::string inName) {
        return AdoptRef(new V8ZWorkerMessage(
            [&calls, &inTheForm, inName](VDBLanguageContext* inContext, VFormContext* inForm) -> int16_t {
                calls.push_back(inName);
                auto* entry = dynamic_cast<saisierec_runtime*>(inForm);
                inTheForm.push_back(entry != nullptr && VFormContext_runtime::GetRunningForm() == entry &&
                                    entry->GetCycleDepth() > 0 && inContext == entry->GetLanguageContext());
                // An interrupted call stops the ones after it.
                return inName == "stop" ? int16_t(1) : int16_t(0);
            },
            false));
    };
    s.fBeforeDialog = [&](VWindowStack* inStack, VWindow inWindow) {
        VRefPtr<V8ZWorkerMessage> waiting = call("waiting");
        inStack->PostTopWindowWorkerMessage(inWindow, waiting.Get());
    };
    std::vector<std::string> afterFirstPass, afterSecondPass;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        afterFirstPass = calls;
        for (const char* name : {"first", "second", "stop", "dropped"}) {
            VRefPtr<V8ZWorkerMessage> message = call(name);
            GetWindowContextServices()->PostWorkerMessage(GetZFromWindow(w), message.Get());
        }
        Pass();
        afterSecondPass = calls;
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(afterFirstPass, (std::vector<std::string>{"waiting"}));
    EXPECT_EQ(afterSecondPass, (std::vector<std::string>{"waiting", "first", "second", "stop"}));
    EXPECT_EQ(inTheForm, (std::vector<bool>{true, true, true, true}));
}

// A method that changes the value of the focused entry, or of another one
// that had the focus, shows the new value there: the focused one in its
// entry form, all of it selected unless a part of it was.
TEST_F(DataEntryTest, AValueChangedByAMethodShowsInTheFocusedEntry)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
    "first": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vFirst"},
    "second": {"type": "input", "left": 10, "top": 40, "width": 100, "height": 20, "dataSource": "vSecond",
               "numberFormat": "###0.00"},
    "set": {"type": "button", "text": "Set", "left": 10, "top": 80, "width": 80, "height": 24, "focusable": false,
            "method": "ObjectMethods/set.8Zm", "events": ["onClick"]}
  }}]})";
    Write("Project/Sources/Forms/Entry/ObjectMethods/set.8Zm",
          "vClicks:=vClicks+1\nvFirst:=\"changed \"+Value to text(vClicks)\nvSecond:=vSecond+1.5");
    s.fSetup = "vClicks:=0\nvFirst:=\"start\"\nvSecond:=2";
    s.fRead = {"vFirst", "vSecond"};
    std::string focusedAfterClick, selectedAfterClick, secondShown, typedKept, partial;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        VFormObject_TextEdit* first = TextEntry(w, "first");
        VFormObject_TextEdit* second = TextEntry(w, "second");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // The second entry has had the focus: its view shows the display form.
        d.Click(w, {20, 50});
        Pass();
        d.Click(w, {20, 20});
        Pass();
        first->Select(0, -1);
        d.Click(w, {20, 90});   // the button: vFirst and vSecond change
        Pass();
        focusedAfterClick = ViewText(first);
        int32_t start = 0, end = 0;
        first->GetHighlightedText(start, end);
        selectedAfterClick = std::to_string(start) + "-" + std::to_string(end);
        secondShown = ViewText(second);
        // A caret inside the text stays where it was.
        first->Select(3, 3);
        d.Click(w, {20, 90});
        Pass();
        first->GetHighlightedText(start, end);
        partial = ViewText(first) + " " + std::to_string(start) + "-" + std::to_string(end);
        // Typed text is validated before the button's method, whose value
        // then shows.
        first->Select(0, -1);
        d.Type(VString("mine"), w);
        Pass();
        d.Click(w, {20, 90});
        Pass();
        typedKept = ViewText(first);
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        d.Key(kReturn, 0, VString("\r"), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(focusedAfterClick, "changed 1");
    EXPECT_EQ(selectedAfterClick, "1-10");   // all of it
    EXPECT_EQ(secondShown, "3.50");
    EXPECT_EQ(partial, "changed 2 4-4");
    EXPECT_EQ(typedKept, "changed 3");
    EXPECT_EQ(s.fValues["vFirst"], "changed 3");
}

// The wheel over a multi-line entry of a page subform scrolls the entry's
// text, line by line, and not the subform's form, until the text's end;
// then the wheel goes on to the subform. The entry's automatic vertical bar
// shows beside it while its text goes beyond it, and the scrolled text is
// drawn from where it is scrolled to.
TEST_F(DataEntryTest, TheWheelOverAMultiLineEntryScrollsItsTextUntilItsEndAndThenTheForm)
{
    ::mkdir((fRoot + "Project/Sources/Forms/Tall").c_str(), 0755);
    Write("Project/Sources/Forms/Tall/form.8ZForm", R"({"pages": [null, {"objects": {
      "notes": {"type": "input", "dataSource": "vNotes", "multiline": "yes", "scrollbarVertical": "automatic",
                "left": 5, "top": 5, "width": 120, "height": 40},
      "deep": {"type": "text", "text": "Deep words", "left": 5, "top": 150, "width": 80, "height": 20}}}]})");
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
        "sub": {"type": "subform", "detailForm": "Tall", "left": 20, "top": 40, "width": 200, "height": 60,
                "scrollbarVertical": "visible"}}}]})";
    std::string notes = "L1";
    for (int i = 2; i <= 12; ++i)
        notes += "\\rL" + std::to_string(i);
    s.fSetup = "vEvents:=\"\"\nvNotes:=\"" + notes + "\"";
    const double t = GetScrollBarSize();
    struct Step {
        double fText;
        int32_t fForm;
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;
    double line = 0, textTop = -1;
    bool barBefore = false, barAfter = false, hasView = false;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        VFormContext_runtime* inner = entry->GetSubformContext(entry->FindObjectByName(VString("sub")));
        ASSERT_NE(inner, nullptr);
        auto* text = dynamic_cast<VFormObject_TextEdit*>(inner->FindObjectByName(VString("notes")));
        ASSERT_NE(text, nullptr);
        hasView = text->HasTextEdit();
        ASSERT_TRUE(hasView);
        VRefPtr<VFont> font = AdoptRef(text->RetainEntryFont());
        line = VFontMetrics(font.Get()).GetLineHeight();
        const auto draw = [&] {
            VRecordingGraphicContext drawn;
            entry->DrawRegion(drawn, VRegion(VRect{0, 0, 300, 200}));
            return drawn.GetLines();
        };
        // The bar's track at the right of the entry (25,45 in the window).
        std::ostringstream track;
        track << "fill-rect 145,45," << t << ",40";
        const auto hasBar = [&](const std::vector<std::string>& inLines) {
            return std::any_of(inLines.begin(), inLines.end(),
                               [&](const std::string& inLine) { return inLine.rfind(track.str(), 0) == 0; });
        };
        barBefore = hasBar(draw());
        track.str("");
        track << "fill-rect 145,25," << t << ",40";   // once the subform scrolled by 20
        for (int i = 0; i < 12 && (steps.empty() || steps.back().fForm == 0); ++i) {
            d.Wheel(w, {60, 60}, 0, -2);
            Pass();
            steps.push_back({text->GetVFrameTextEdit()->GetScrollPosition().y, inner->GetVerticalScroll()});
        }
        const std::vector<std::string> lines = draw();
        barAfter = hasBar(lines);
        for (const std::string& drawn : lines)
            if (drawn.rfind("text-box 28,", 0) == 0 && drawn.find("L12") != std::string::npos)
                textTop = std::stod(drawn.substr(12, drawn.find(',', 12) - 12));
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(s.fError, 0);
    ASSERT_TRUE(hasView);
    ASSERT_GT(line, 0);
    EXPECT_TRUE(barBefore);
    EXPECT_TRUE(barAfter);
    // Two lines a step, up to the text's end (about 12 lines less the 38
    // points of its box); the subform stays until then, then takes the
    // next step (2 lines of 10) and the text stays at its end.
    ASSERT_GE(steps.size(), 3u);
    const double end = steps[steps.size() - 2].fText;
    EXPECT_NEAR(end, 12 * line - 38, 2);
    for (size_t i = 0; i + 2 < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(steps[i].fText, 2 * line * double(i + 1));
        EXPECT_EQ(steps[i].fForm, 0);
    }
    EXPECT_LT(end - steps[steps.size() - 3].fText, 2 * line + 0.01);
    EXPECT_EQ(steps[steps.size() - 2].fForm, 0);
    EXPECT_EQ(steps.back(), (Step{end, 20}));
    // The text drawn from where it is scrolled to: the box's top (46 in the
    // window, before the subform scrolled by 20) less the scroll.
    EXPECT_NEAR(textTop, 46 - 20 - end, 0.01);
}

// A single-line entry scrolls sideways by 12 points a wheel step (it does not
// scroll up and down); a click then places the caret at the character under
// the mouse in the scrolled text.
TEST_F(DataEntryTest, ASingleLineEntryScrollsSidewaysByTheWheelAndAClickFindsTheScrolledCharacter)
{
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
        "line": {"type": "input", "dataSource": "vLine", "left": 10, "top": 10, "width": 80, "height": 20}}}]})";
    s.fSetup = "vEvents:=\"\"\nvLine:=\"abcdefghijklmnopqrstuvwxyz0123456789\"";
    double afterDown = -1, afterSideways = -1;
    int32_t caret = -1, expected = -2;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        Pass();
        VFormObject_TextEdit* line = TextEntry(w, "line");
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(line->HasTextEdit());
        d.Wheel(w, {30, 20}, 0, -2);
        Pass();
        afterDown = line->GetVFrameTextEdit()->GetScrollPosition().y;
        d.Wheel(w, {30, 20}, -2, 0);
        Pass();
        afterSideways = line->GetVFrameTextEdit()->GetScrollPosition().x;
        d.Click(w, {50, 20});
        Pass();
        int32_t start = 0, end = 0;
        line->GetHighlightedText(start, end);
        caret = start - 1;
        VRefPtr<VFont> font = AdoptRef(line->RetainEntryFont());
        // The text box starts 3 points into the entry.
        expected = int32_t(
            VFontMetrics(font.Get()).GetCaretIndexAt(line->GetVFrameTextEdit()->GetText(), 50 - 13 + afterSideways));
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    Run(s);
    EXPECT_EQ(afterDown, 0);
    EXPECT_EQ(afterSideways, 24);
    EXPECT_EQ(caret, expected);
    EXPECT_GT(expected, 0);
}

namespace {

// The styled-document area of the window's form, by name.
VFormObject_Write* WriteArea(VWindow inWindow, const char* inName)
{
    auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(inWindow));
    return entry == nullptr ? nullptr : dynamic_cast<VFormObject_Write*>(entry->FindObjectByName(VString(inName)));
}

// The plain text of the document a variable holds ("<none>" without one).
std::string DocumentTextOf(const champvar_template<256>* inCell)
{
    if (inCell == nullptr || inCell->fKind != CV_Object)
        return "<none>";
    IWriteIntf* intf = IWriteIntf::FromObject(cv_Get<VJSONObject*>(*inCell, kCVOffPayload));
    if (intf == nullptr)
        return "<none>";
    const VDocText* doc = intf->GetDocument();
    return doc->GetPlainText(0, std::max(doc->GetLength() - 1, 0)).ToStdString();
}

}   // namespace

// A styled-document area bound to a variable: the variable gets a new
// document when the page opens; typed keys land in that document object;
// onSelectionChange, onAfterEdit and onDataChange run once per batch of
// changes, half a second (30 ticks) after its first change, and at once
// when Tab leaves the area, before onLosingFocus. The area prints the typed
// text.
TEST_F(DataEntryTest, AStyledDocumentAreaEditsItsVariablesDocumentAndReportsEachBatchOnce)
{
    const std::string pdf = fRoot + "area.pdf";
    Session s;
    s.fForm = R"({"pages": [null, {"objects": {
      "doc": {"type": "write", "left": 10, "top": 10, "width": 200, "height": 100, "dataSource": "vDoc",
              "method": "ObjectMethods/log.8Zm",
              "events": ["onAfterEdit", "onDataChange", "onSelectionChange", "onLosingFocus"]},
      "next": {"type": "input", "left": 10, "top": 120, "width": 100, "height": 20, "dataSource": "vNext"}
    }}]})";
    std::string afterOpen, afterBatch, beforeIdle, documentText;
    s.fPlay = [&](VGuiDriver& d, VWindow w) {
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(entry, nullptr);
        // Idle passes of the dialog at the clock's time.
        auto idle = [&]() {
            for (int pass = 0; pass < 2; ++pass) {
                const uint64_t passes = entry->GetIdlePasses();
                V8ZScheduler::Get()->WakeUpFiberEventQueue(fProcess);
                const int64_t deadline = VTaskMgr::GetMilliseconds() + 2000;
                while (entry->GetIdlePasses() < passes + 1 && VTaskMgr::GetMilliseconds() < deadline)
                    scanprocess(true, true);
            }
        };
        VFormObject_Write* area = WriteArea(w, "doc");
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(area->HasTextEdit());
        ASSERT_NE(area->GetBoundDocument(), nullptr);
        EXPECT_FALSE(area->IsShowingPrivateDocument());
        // A click gives the area the focus.
        d.Click(w, {50, 50});
        Pass();
        d.GetClock().Advance(60);
        idle();
        afterOpen = std::to_string(entry->GetFocusedObject() == area);
        d.Type(VString("Hi"), w);
        Pass();
        d.GetClock().Advance(10);
        idle();
        d.Type(VString("!"), w);
        Pass();
        d.GetClock().Advance(10);
        idle();
        beforeIdle = area->GetVFrameTextEdit()->GetText().ToStdString();
        // 40 ticks after the first change, 30 after the last one.
        d.GetClock().Advance(20);
        idle();
        d.GetClock().Advance(5);
        idle();
        d.Type(VString("x"), w);
        Pass();
        d.Key(kTab, 0, VString("\t"), w);
        Pass();
        afterBatch = area->GetBoundDocument() != nullptr
                         ? area->GetBoundDocument()->GetDocument()->GetPlainText(0, 4).ToStdString()
                         : "<none>";
        // The area prints the document it edits.
        VPrintSettings settings;
        settings.SetOutputPath(pdf);
        VPrintJob job(settings);
        EXPECT_TRUE(area->PrintDocument(job)) << job.GetLastError();
        EXPECT_TRUE(job.EndDocument()) << job.GetLastError();
        d.Key(kEscape, 0, VString(), w);
        Pass();
    };
    s.fAfterDialog = [&](int32_t) { documentText = DocumentTextOf(fHarness->Cell("vDoc")); };
    s.fRead = {"vEvents"};
    Run(s);
    EXPECT_EQ(afterOpen, "1");
    EXPECT_EQ(beforeIdle, "Hi!");
    EXPECT_EQ(afterBatch, "Hi!x");
    EXPECT_EQ(documentText, "Hi!x");
    // The first batch: its edit events once its first change is half a
    // second old, its selection change after them; the second one at the
    // Tab, before the focus goes.
    EXPECT_EQ(s.fValues["vEvents"], "onAfterEdit:doc;onDataChange:doc;onSelectionChange:doc;"
                                    "onAfterEdit:doc;onDataChange:doc;onSelectionChange:doc;onLosingFocus:doc;");
    const std::string printed = pdftest::RunTool({"pdftotext", pdf, "-"});
    EXPECT_NE(printed.find("Hi!x"), std::string::npos) << printed;
}
