// The project form editor's manager and windows over a real project in a
// temporary folder: the manager's references, forms opened once through
// EditForm, the tool shortcuts, the window's place kept in
// "formWindowPositions.json" (merged with the file's other entries, read
// back clamped to the screens, a damaged file ignored), a move saved when
// the window closes, the reload question when the file changed outside, and
// an unwritable form shown read-only until its file may be written. The windows are built-in dialogs
// shown by the editor's language process, on which the tests' steps run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDBVirtualNames.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "formeditor/layouteditor_dialog_jsonform/detail/VFormObject_LayoutEditor_JSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VFile.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VDisplay.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VView.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"
#include "tests/formeditor/support/EditorProcess.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "tests/support/VGuiDriver.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

const auto* sEditorWindowsProcesses = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

class WindowProjectDatabase : public V8ZDatabase {
public:
    bool IsProject() const override { return GetProject() != nullptr; }
};

std::string ReadText(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream out(inPath, std::ios::binary);
    out << inText;
}

VFilePath PathOf(const fs::path& inPath) { return VFilePath(VString(inPath.string().c_str())); }

// A project "Shop" with the form "F" (the editor fixture's form).
class EditorWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)VI_Manager::Init();
        std::string pattern = (fs::temp_directory_path() / "editorwindowsXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        WriteText(fRoot / "Project" / "Shop.8ZProject", "{}");
        WriteText(FormFile(), editortests::kGroupedForm);
        fDatabase = AdoptRef(new WindowProjectDatabase());
        VFile projectFile(PathOf(fRoot / "Project" / "Shop.8ZProject"));
        ASSERT_TRUE(fDatabase->_Init_Project(&projectFile));
        VFormEditorDialogDelegate_JSONForm::Install();
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
        fProcess = std::make_unique<formtest::EditorProcess>();
        ASSERT_TRUE(fProcess->IsStarted());
    }
    void TearDown() override
    {
        if (fProcess) {
            CloseAll();
            fProcess.reset();
        }
        VFormEditorMgr_JSON::DeInit();
        fDatabase = nullptr;
        std::error_code ec;
        if (::geteuid() == 0)
            xvfb::Run({"chattr", "-i", FormFile().string()});
        fs::permissions(FormFile(), fs::perms::owner_read | fs::perms::owner_write, ec);
        fs::remove_all(fRoot, ec);
    }
    fs::path FormFile() const { return fRoot / "Project" / "Sources" / "Forms" / "F" / "form.8ZForm"; }
    fs::path PositionsFile() const
    {
        for (const auto& entry : fs::directory_iterator(fRoot))
            if (entry.path().filename().string().rfind("userPreferences.", 0) == 0)
                return entry.path() / "formWindowPositions.json";
        return {};
    }
    VFormEditorMgr_JSON& Manager() { return *VFormEditorMgr_JSON::Get(); }
    VFormEditorDialogDelegate_JSONForm* Window()
    {
        return Manager().GetEditors().empty()
                   ? nullptr
                   : dynamic_cast<VFormEditorDialogDelegate_JSONForm*>(Manager().GetEditors().front());
    }
    // A step run on the editor's process.
    void OnEditor(const std::function<void()>& inStep) { EXPECT_TRUE(fProcess->Run(inStep)) << "the step did not end"; }
    // The form opened through the manager on the editor's process, once
    // its window has its editor (null when none came).
    VFormEditorDialogDelegate_JSONForm* Open()
    {
        bool opened = false;
        OnEditor([&] { opened = Manager().EditForm(fDatabase.Get(), PathOf(FormFile())); });
        EXPECT_TRUE(opened);
        const bool shown =
            fProcess->RunUntil([&] { return Window() != nullptr && Window()->GetLayoutEditor() != nullptr; });
        EXPECT_TRUE(shown) << "no editor in a window";
        return shown ? Window() : nullptr;
    }
    void CloseAll()
    {
        OnEditor([] { VFormEditorMgr_JSON::CloseAllEditors(); });
        EXPECT_TRUE(fProcess->RunUntil([&] { return Manager().GetEditors().empty(); }));
    }
    // The form's object rectangle as the saved file gives it, read by a
    // document of its own.
    std::string SavedBounds(const char* inName)
    {
        VJSONLayoutDocument reader(fDatabase.Get(), PathOf(FormFile()));
        EXPECT_TRUE(reader.ReadLayout(0, false));
        VJsonLayoutObject* object = reader.FindObject(VString(inName));
        return object != nullptr ? editortests::EditorForm::Bounds(object) : std::string("none");
    }

    fs::path fRoot;
    VRefPtr<WindowProjectDatabase> fDatabase;
    std::unique_ptr<formtest::EditorProcess> fProcess;
};

}   // namespace

TEST(EditorManager, InitAndDeInitCountReferences)
{
    // Other users may hold the manager already: each Init is given back by
    // one DeInit, and the manager goes with the last.
    VFormEditorMgr_JSON* const before = VFormEditorMgr_JSON::Get();
    EXPECT_TRUE(VFormEditorMgr_JSON::Init(true));
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(VFormEditorMgr_JSON::Init(true));
    EXPECT_EQ(VFormEditorMgr_JSON::Get(), manager);
    VFormEditorMgr_JSON::DeInit();
    EXPECT_EQ(VFormEditorMgr_JSON::Get(), manager);
    VFormEditorMgr_JSON::DeInit();
    EXPECT_EQ(VFormEditorMgr_JSON::Get(), before);
    if (before == nullptr) {
        VFormEditorMgr_JSON::DeInit();   // one too many does nothing
        EXPECT_EQ(VFormEditorMgr_JSON::Get(), nullptr);
    }
}

TEST(EditorManager, WindowPositionsAreMergedAndReadBackOnTheScreen)
{
    std::string pattern = (fs::temp_directory_path() / "positionsXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path file = folder / "formWindowPositions.json";
    // An entry of an earlier run stays when another form's is written.
    WriteText(file, R"({"Sources/Forms/Old/form.8ZForm":{"left":5,"top":6,"width":300,"height":200}})");
    ASSERT_TRUE(VFormEditorMgr_JSON::SaveFormWindowPositionIn(PathOf(file), VString("Sources/Forms/F/form.8ZForm"),
                                                              VRect{40, 50, 500, 400}));
    VRect old{0, 0, 10, 10}, mine{0, 0, 10, 10};
    ASSERT_TRUE(
        VFormEditorMgr_JSON::LoadFormWindowPositionIn(PathOf(file), VString("Sources/Forms/Old/form.8ZForm"), old));
    EXPECT_EQ(old.x, 5);
    EXPECT_EQ(old.width, 300);
    ASSERT_TRUE(
        VFormEditorMgr_JSON::LoadFormWindowPositionIn(PathOf(file), VString("Sources/Forms/F/form.8ZForm"), mine));
    EXPECT_EQ(mine.x, 40);
    EXPECT_EQ(mine.y, 50);
    EXPECT_EQ(mine.width, 500);
    EXPECT_EQ(mine.height, 400);
    int status = -1;
    xvfb::Run({"python3", "-m", "json.tool", file.string()}, &status);
    EXPECT_EQ(status, 0) << ReadText(file);

    struct Case {
        const char* name;
        const char* text;
        bool found;
    } cases[] = {
        {"no such key", R"({"Other":{"left":1,"top":1,"width":1,"height":1}})", false},
        {"not JSON", "{left: nowhere", false},
        {"a number that is text", R"({"K":{"left":"10","top":1,"width":100,"height":100}})", false},
        {"a missing size", R"({"K":{"left":10,"top":1,"width":100}})", false},
        {"no object", "[1,2,3]", false},
        {"far off the screens", R"({"K":{"left":100000,"top":-5000,"width":99999,"height":300}})", true},
    };
    const VRect screens = VDisplay::GetVisibleFrameOfAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(file, c.text);
        VRect rect{7, 8, 9, 10};
        EXPECT_EQ(VFormEditorMgr_JSON::LoadFormWindowPositionIn(PathOf(file), VString("K"), rect), c.found);
        if (!c.found) {
            EXPECT_EQ(rect.x, 7);
            continue;
        }
        EXPECT_GE(rect.x, screens.x);
        EXPECT_LE(rect.GetRight(), screens.GetRight());
        EXPECT_GE(rect.y, screens.y);
        EXPECT_LE(rect.width, screens.width);
        EXPECT_EQ(rect.height, 300);
    }
    // A damaged file is replaced by a good one when a place is written.
    WriteText(file, "{left: nowhere");
    ASSERT_TRUE(VFormEditorMgr_JSON::SaveFormWindowPositionIn(PathOf(file), VString("K"), VRect{1, 2, 300, 200}));
    VRect back;
    EXPECT_TRUE(VFormEditorMgr_JSON::LoadFormWindowPositionIn(PathOf(file), VString("K"), back));
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST_F(EditorWindows, AFormOpensOnceAndItsMovedObjectIsSavedWithTheWindowsPlace)
{
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Manager().GetEditors().size(), 1u);
    EXPECT_EQ(window->Get8ZDialog()->GetFormName().ToStdString(), "OBJECT_FORM_EDITOR");
    const std::string title = window->GetWindow().GetTitle().ToStdString();
    EXPECT_EQ(title.substr(title.size() - 1), "F") << "titled with the form's name: " << title;
    EXPECT_EQ(window->GetText("vDynaFormCurrentPage"), "1/1");
    EXPECT_EQ(window->GetLong("P50"), 0) << "unlocked";
    EXPECT_EQ(Get8ZWindowKind(window->GetWindow()), VFormEditorDialogDelegate_JSONForm::kWindowKind)
        << "a project form editor's window, for its menus";

    // A second opening brings the same window forward.
    bool again = false;
    OnEditor([&] { again = Manager().EditForm(fDatabase.Get(), PathOf(FormFile())); });
    EXPECT_TRUE(again);
    EXPECT_EQ(Manager().GetEditors().size(), 1u);
    EXPECT_EQ(VWindowServer::Get().GetKeyWindow(), window->GetWindow());

    // A member of the unselected group dragged: the group moves.
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    OnEditor([&] {
        editor->DoMouseDown(Point{40, 140}, 0);
        editor->DoMouseMove(Point{50, 150}, 0);
        editor->DoMouseUp(Point{60, 170}, 0);
    });
    EXPECT_EQ(editortests::EditorForm::Bounds(window->GetDocument()->FindObject(VString("C"))), "150,110,200,140");
    EXPECT_EQ(window->GetLong("D16"), 0) << "two selected: align may be used";
    EXPECT_TRUE(fProcess->RunUntil([&] { return window->GetWindow().IsModified(); }))
        << "the window shows no unsaved change";

    // Made smaller than the dialog's first size, so that it fits the
    // screen where it is moved.
    OnEditor([&] {
        VWindowServer::Get().ResizeTo(window->GetWindow(), 700, 500);
        VWindowServer::Get().MoveTo(window->GetWindow(), 210, 120);
    });
    const VRect place = window->GetWindow().GetContentRect();
    CloseAll();
    EXPECT_EQ(SavedBounds("B"), "150,50,200,80");
    EXPECT_EQ(SavedBounds("C"), "150,110,200,140");
    ASSERT_FALSE(PositionsFile().empty()) << [&] {
        std::string tree;
        for (const auto& entry : fs::recursive_directory_iterator(fRoot))
            tree += entry.path().string() + "\n";
        return tree;
    }();
    int status = -1;
    xvfb::Run({"python3", "-m", "json.tool", PositionsFile().string()}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(ReadText(PositionsFile()).find("Sources/Forms/F/form.8ZForm"), std::string::npos);

    // Opened again, the window comes back where it was.
    ASSERT_NE(Open(), nullptr);
    const VRect back = Window()->GetWindow().GetContentRect();
    EXPECT_EQ(back.x, place.x);
    EXPECT_EQ(back.y, place.y);
    EXPECT_EQ(back.width, place.width);
    EXPECT_EQ(back.height, place.height);
}

// The window's own buttons and pop-ups, clicked in the window, drive the
// editor, and the zoom pop-up shows the editor's zoom; the whole window
// fits the working area of the screen (1440 x 878), and a resize by the
// user stops at the window's least size.
TEST_F(EditorWindows, TheWindowsButtonsAndPopUpsClickedInItDriveTheEditor)
{
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(window->GetWindow()));
    ASSERT_NE(entry, nullptr);
    EXPECT_LE(window->GetWindow().GetContentRect().height, 856);
    auto center = [&](const char* inObject) {
        VFormObject_runtime* object = entry->FindObjectByName(VString(inObject));
        EXPECT_NE(object, nullptr) << inObject;
        const VRect r = object != nullptr ? object->GetViewRect(-1) : VRect{-100, -100, 0, 0};
        return VPoint{r.x + r.width / 2, r.y + r.height / 2};
    };
    auto text = [&](const char* inObject) {
        VFormObject_runtime* object = entry->FindObjectByName(VString(inObject));
        return object != nullptr ? entry->GetObjectValueText(object).ToStdString() : std::string("<none>");
    };
    VGuiDriver driver;
    // The editing area has the keys from the start: a tool key chooses.
    ASSERT_TRUE(driver.Key(17, 0, VString("t"), window->GetWindow()));
    EXPECT_TRUE(fProcess->RunUntil([&] { return editor->GetCurrentTool() == 20; })) << editor->GetCurrentTool();
    ASSERT_TRUE(driver.Click(window->GetWindow(), center("T14")));
    EXPECT_TRUE(fProcess->RunUntil([&] { return editor->GetCurrentTool() == 182; })) << editor->GetCurrentTool();
    // A group's second tool, the group box, on a button of its own.
    ASSERT_TRUE(driver.Click(window->GetWindow(), center("P1.2")));
    EXPECT_TRUE(fProcess->RunUntil([&] { return editor->GetCurrentTool() == 30; })) << editor->GetCurrentTool();
    EXPECT_EQ(window->GetLong("P1"), 1);
    driver.AnswerNextMenuItem(VString("400%"));
    ASSERT_TRUE(driver.Click(window->GetWindow(), center("tZoom.choose")));
    EXPECT_TRUE(fProcess->RunUntil([&] { return editor->GetZoom() == 4.0; })) << editor->GetZoom();
    EXPECT_TRUE(fProcess->RunUntil([&] { return text("tZoom") == "400%"; })) << text("tZoom");
    EXPECT_TRUE(fProcess->RunUntil([&] { return text("vDynaFormCurrentPage") == "1/1"; }))
        << text("vDynaFormCurrentPage");
    // The user makes it no smaller than its least size, and the editing
    // area shrinks with it, under the whole tool bar.
    const VRect opened = window->GetWindow().GetContentRect();
    const double viewHeight = editor->GetViewRect().height;
    OnEditor([&] {
        VWindowServer::Get().UserResizeTo(window->GetWindow(), 200, 100);
        VWindowServer::Get().EndUserDrag();
    });
    const VRect least = window->GetWindow().GetContentRect();
    EXPECT_EQ(least.width, VFormEditorDialogDelegate_JSONForm::kMinDialogWidth);
    EXPECT_EQ(least.height, VFormEditorDialogDelegate_JSONForm::kMinDialogHeight);
    EXPECT_EQ(editor->GetViewRect().height, viewHeight - (opened.height - least.height));
    EXPECT_GT(editor->GetViewRect().height, 150);
}

// The window goes by its close box, or with the process that shows it:
// either way its editor saves the changed form before it goes, the
// window's place is kept, and the manager forgets the window.
TEST_F(EditorWindows, AWindowClosedByItsCloseBoxOrItsProcessSavesTheFormFirst)
{
    for (const bool byProcess : {false, true}) {
        SCOPED_TRACE(byProcess ? "the process ends" : "the close box");
        WriteText(FormFile(), editortests::kGroupedForm);
        if (!fProcess) {
            fProcess = std::make_unique<formtest::EditorProcess>();
            ASSERT_TRUE(fProcess->IsStarted());
        }
        VFormEditorDialogDelegate_JSONForm* window = Open();
        ASSERT_NE(window, nullptr);
        LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
        OnEditor([&] {
            editor->SelectObject(window->GetDocument()->FindObject(VString("A")));
            (void)editor->DoKeyDown(29, kModifier_Shift, false);   // 20 to the right
        });
        ASSERT_TRUE(window->GetDocument()->IsDirty());
        const VWindow shown = window->GetWindow();
        if (byProcess) {
            fProcess.reset();
        } else {
            OnEditor([&] { VWindowServer::Get().RequestClose(shown); });
            EXPECT_TRUE(fProcess->RunUntil([&] { return Manager().GetEditors().empty(); }));
        }
        EXPECT_TRUE(Manager().GetEditors().empty());
        EXPECT_TRUE(shown.IsClosed());
        EXPECT_EQ(SavedBounds("A"), "40,20,100,60");
        EXPECT_NE(ReadText(PositionsFile()).find("Sources/Forms/F/form.8ZForm"), std::string::npos);
    }
}

// Outside a language process no window can show: the form does not open,
// no window is left in the manager's list, and no place is written for it.
TEST_F(EditorWindows, OutsideALanguageProcessNoWindowOpens)
{
    EXPECT_FALSE(Manager().EditForm(fDatabase.Get(), PathOf(FormFile())));
    EXPECT_TRUE(Manager().GetEditors().empty());
    EXPECT_TRUE(PositionsFile().empty() || !fs::exists(PositionsFile()));
}

// The object library buttons of the tool bar and of the utility bar ask
// the application's process (number 1) for the library; the utility one
// takes the arrow as well.
TEST_F(EditorWindows, TheObjectLibraryButtonsAskTheApplicationsProcessForTheLibrary)
{
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    VRefPtr<V8ZTaskConcrete> application = AdoptRef(Get8ZTask(1));
    ASSERT_TRUE(application) << "no process 1";
    V8ZCommand command;
    while (application->PopCommand(command)) {
    }
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    OnEditor([&] { editor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Hand, false); });
    for (const char* button : {"T35", "U13"}) {
        SCOPED_TRACE(button);
        OnEditor([&] { window->DoUserAction(button); });
        ASSERT_TRUE(application->PopCommand(command));
        EXPECT_EQ(command.fCode, FourCC("OPOL"));
        EXPECT_EQ(command.fParam1, 1);
        EXPECT_FALSE(application->PopCommand(command));
    }
    EXPECT_EQ(editor->GetCurrentTool(), LayoutEditor_JSONForm::kTool_Arrow);

    // The run button asks the application's process to run the form only
    // in the User environment: with nobody to say, and outside it (where
    // the Design process, when there is one, runs the form), it asks the
    // application's process nothing.
    static bool sUserMode = false;
    for (bool (*query)() : {static_cast<bool (*)()>(nullptr), +[] { return sUserMode; }}) {
        VEditorToolBarValues::SetUserModeQuery(query);
        OnEditor([&] { window->DoUserAction("T22"); });
        EXPECT_FALSE(application->PopCommand(command));
    }
    sUserMode = true;
    OnEditor([&] { window->DoUserAction("T22"); });
    VEditorToolBarValues::SetUserModeQuery(nullptr);
    ASSERT_TRUE(application->PopCommand(command));
    EXPECT_EQ(command.fCode, FourCC("RUNF"));
    EXPECT_EQ(command.fParam1, 0) << "a project form has no table";
    EXPECT_EQ(command.fText.ToStdString(), "F");
    EXPECT_FALSE(application->PopCommand(command));
}

TEST_F(EditorWindows, ToolShortcutsChooseAndStepThroughTheirGroups)
{
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    EXPECT_EQ(editor->GetCurrentTool(), 10);
    struct Step {
        uint16_t key;
        uint32_t modifiers;
        int tool;
    } steps[] = {
        {'t', 0, 20},                 // the group's current tool
        {'T', kModifier_Shift, 30},   // Shift steps on
        {'T', kModifier_Shift, 20},   // and wraps
        {'a', 0, 10},
        {'h', 0, 182},
        {'z', 0, 181},
        {'q', 0, 181},   // no shortcut: nothing changes
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, char(s.key)));
        OnEditor([&] { (void)editor->DoKeyDown(s.key, s.modifiers, false); });
        EXPECT_EQ(editor->GetCurrentTool(), s.tool);
    }
    int16_t group = 0, item = 0;
    ASSERT_TRUE(VFormEditorDialogDelegate_JSONForm::ToolToButton(30, &group, &item));
    EXPECT_EQ(group, 1);
    EXPECT_EQ(item, 1);
    EXPECT_FALSE(VFormEditorDialogDelegate_JSONForm::ToolToButton(999, &group, &item));
}

TEST_F(EditorWindows, AFormChangedOutsideAsksBeforeItIsSaved)
{
    struct Case {
        const char* name;
        int answer;   // 0 save over it, 1 reload, 2 neither
        const char* savedB;
    } cases[] = {
        {"saving over the outside change", 0, "140,30,190,60"},
        {"reloading drops the edits", 1, "outside"},
        {"neither writes nothing", 2, "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(FormFile(), editortests::kGroupedForm);
        VFormEditorDialogDelegate_JSONForm* window = Open();
        ASSERT_NE(window, nullptr);
        LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
        bool moved = false;
        OnEditor([&] {
            editor->SelectObject(window->GetDocument()->FindObject(VString("B")));
            moved = editor->DoKeyDown(29, kModifier_Shift, false);   // 20 to the right
        });
        ASSERT_TRUE(moved);
        // Another program writes the form (a second later, so that its time
        // differs), with B somewhere else.
        std::string outside = editortests::kGroupedForm;
        outside.replace(outside.find(R"("left":120,"top":30)"), 19, R"("left":7,"top":8)");
        ::sleep(1);
        WriteText(FormFile(), outside);
        // The prompt's buttons: reload, save over it, neither.
        VScriptedAnswers::Get().Push(VScriptedAnswer::Button(c.answer == 1 ? 0 : c.answer == 0 ? 1 : 2));
        const size_t asked = VScriptedAnswers::Get().GetQuestionCount();
        bool saved = false;
        OnEditor([&] { saved = editor->SaveWindow(true, true); });
        EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), asked + 1);
        EXPECT_EQ(saved, c.answer == 0);
        const std::string b = SavedBounds("B");
        EXPECT_EQ(b, std::string(c.savedB) == "outside" ? "7,8,57,38" : c.savedB);
        if (c.answer == 1)
            EXPECT_EQ(editortests::EditorForm::Bounds(window->GetDocument()->FindObject(VString("B"))), "7,8,57,38");
        // Closing asks again while edits and the outside change remain; no
        // answer is no write.
        CloseAll();
        EXPECT_EQ(SavedBounds("B"), b);
    }
}

// Coming back to the window after another program wrote the form asks
// the reload question: reloading shows the outside change, keeping the
// edits writes them over it only when the user says so, and no answer
// writes nothing. An unchanged file asks nothing.
TEST_F(EditorWindows, AWindowActivatedAfterAnOutsideChangeAsksToReload)
{
    struct Case {
        const char* name;
        bool outside;
        int button;   // the prompt's: 0 reload, 1 save over it, 2 neither
        const char* shownB;
        const char* savedB;
    } cases[] = {
        {"reloaded", true, 0, "7,8,57,38", "7,8,57,38"},
        {"saved over it", true, 1, "140,30,190,60", "140,30,190,60"},
        {"neither", true, 2, "140,30,190,60", "7,8,57,38"},
        {"no outside change", false, -1, "140,30,190,60", "120,30,170,60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(FormFile(), editortests::kGroupedForm);
        VFormEditorDialogDelegate_JSONForm* window = Open();
        ASSERT_NE(window, nullptr);
        LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
        OnEditor([&] {
            editor->SelectObject(window->GetDocument()->FindObject(VString("B")));
            (void)editor->DoKeyDown(29, kModifier_Shift, false);   // 20 to the right
            window->DoDialogDeactivated(window->Get8ZDialog());
        });
        if (c.outside) {
            std::string outside = editortests::kGroupedForm;
            outside.replace(outside.find(R"("left":120,"top":30)"), 19, R"("left":7,"top":8)");
            ::sleep(1);
            WriteText(FormFile(), outside);
            VScriptedAnswers::Get().Push(VScriptedAnswer::Button(c.button));
        }
        const size_t asked = VScriptedAnswers::Get().GetQuestionCount();
        OnEditor([&] { window->DoDialogActivated(window->Get8ZDialog()); });
        EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), asked + (c.outside ? 1 : 0));
        EXPECT_EQ(editortests::EditorForm::Bounds(window->GetDocument()->FindObject(VString("B"))), c.shownB);
        EXPECT_EQ(SavedBounds("B"), c.savedB);
        // Closing without saving what is left.
        window->GetDocument()->SetDirty(false);
        CloseAll();
    }
}

TEST_F(EditorWindows, AnUnwritableFormOpensReadOnlyAndRefusesEdits)
{
    // The super-user writes files of any mode, but not immutable ones.
    int status = 0;
    if (::geteuid() == 0)
        xvfb::Run({"chattr", "+i", FormFile().string()}, &status);
    else
        fs::permissions(FormFile(), fs::perms::owner_read);
    if (status != 0 || ::access(FormFile().c_str(), W_OK) == 0)
        GTEST_SKIP() << "the form file cannot be made unwritable here";
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetLong("P50"), 2);
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    OnEditor([&] {
        editor->DoMouseDown(Point{40, 140}, 0);
        editor->DoMouseMove(Point{60, 170}, 0);
        editor->DoMouseUp(Point{60, 170}, 0);
    });
    EXPECT_EQ(editortests::EditorForm::Bounds(window->GetDocument()->FindObject(VString("B"))), "120,30,170,60");
    EXPECT_FALSE(window->GetDocument()->IsDirty());
    // Three selected on a locked form: align and distribute stay off, not
    // dimmed.
    OnEditor([&] { editor->SelectObject(window->GetDocument()->FindObject(VString("A"))); });
    EXPECT_FALSE(window->IsEnabled("P16"));
    EXPECT_FALSE(window->IsEnabled("P17"));
    EXPECT_EQ(window->GetLong("D16"), 0);
    EXPECT_EQ(window->GetLong("D17"), 0);

    // Made writable while the window is in the back, the form may be
    // edited when the window comes to the front; made unwritable again, it
    // is read-only again.
    auto reactivate = [&] {
        OnEditor([&] {
            window->DoDialogDeactivated(window->Get8ZDialog());
            window->DoDialogActivated(window->Get8ZDialog());
        });
    };
    auto writable = [&](bool inWritable) {
        if (::geteuid() == 0)
            xvfb::Run({"chattr", inWritable ? "-i" : "+i", FormFile().string()}, &status);
        else
            fs::permissions(FormFile(),
                            inWritable ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::owner_read);
    };
    writable(true);
    reactivate();
    EXPECT_EQ(window->GetLong("P50"), 0);
    EXPECT_FALSE(editor->IsLocked());
    writable(false);
    reactivate();
    EXPECT_EQ(window->GetLong("P50"), 2);
    EXPECT_TRUE(editor->IsLocked());
}

TEST_F(EditorWindows, ButtonsFollowTheSelectionAndTheZoomPopUpItsSteps)
{
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    VJSONLayoutDocument* document = window->GetDocument();
    OnEditor([&] { editor->SelectObject(document->FindObject(VString("A"))); });
    EXPECT_FALSE(window->IsEnabled("P16"));
    EXPECT_EQ(window->GetLong("D16"), 1);
    EXPECT_TRUE(window->IsEnabled("P18"));
    OnEditor([&] {
        editor->SelectObject(document->FindObject(VString("B")));
        editor->SelectObject(document->FindObject(VString("C")));
    });
    EXPECT_TRUE(window->IsEnabled("P16"));
    EXPECT_TRUE(window->IsEnabled("P17"));
    EXPECT_EQ(window->GetLong("D17"), 0);

    // The zoom pop-up shows the steps it has; 3 is none of them.
    OnEditor([&] { window->UpdateZoomFactor(2.0); });
    EXPECT_EQ(window->GetLong("tZoom"), 3);
    OnEditor([&] { window->UpdateZoomFactor(3.0); });
    EXPECT_EQ(window->GetLong("tZoom"), 3);
    OnEditor([&] { window->UpdateZoomFactor(0.5); });
    EXPECT_EQ(window->GetLong("tZoom"), 1);
    // Choosing 200% zooms the editor, and 400% from its button; the form
    // point at the editing area's top left corner stays there.
    const auto cornerPoint = [&] {
        const VRect& content = editor->GetContentRect();
        Point corner{int16_t(content.y), int16_t(content.x)};
        editor->ScreenToForm(&corner);
        return std::make_pair(corner.h, corner.v);
    };
    std::pair<int16_t, int16_t> before;
    OnEditor([&] {
        // The rulers shown, the area's top left corner is off the view's.
        if (!editor->AreRulersShown())
            editor->ShowHideRulers();
        editor->ScrollTo(-30, -20);
        before = cornerPoint();
        window->SetLong("tZoom", 3);
        window->DoUserAction("tZoom");
    });
    EXPECT_EQ(editor->GetZoom(), 2.0);
    std::pair<int16_t, int16_t> after;
    OnEditor([&] { after = cornerPoint(); });
    EXPECT_EQ(after, before);
    OnEditor([&] {
        window->DoUserAction("T33");
        after = cornerPoint();
    });
    EXPECT_EQ(editor->GetZoom(), 4.0);
    EXPECT_EQ(after, before);
}

TEST_F(EditorWindows, RevertingAsksFirstAndTheBadgesFollowThePopUp)
{
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    bool moved = false;
    OnEditor([&] {
        editor->SelectObject(window->GetDocument()->FindObject(VString("A")));
        moved = editor->DoKeyDown(29, 0, false);
    });
    ASSERT_TRUE(moved);
    ASSERT_EQ(editortests::EditorForm::Bounds(window->GetDocument()->FindObject(VString("A"))), "21,20,81,60");
    auto& answers = VScriptedAnswers::Get();
    answers.Push(VScriptedAnswer::Button(1));   // No
    OnEditor([&] { window->DoUserAction("U8"); });
    EXPECT_EQ(editortests::EditorForm::Bounds(window->GetDocument()->FindObject(VString("A"))), "21,20,81,60");
    answers.Push(VScriptedAnswer::Button(0));   // Yes
    OnEditor([&] { window->DoUserAction("U8"); });
    EXPECT_EQ(editortests::EditorForm::Bounds(window->GetDocument()->FindObject(VString("A"))), "20,20,80,60");
    EXPECT_FALSE(window->GetDocument()->IsDirty());

    OnEditor([&] {
        window->SetLong("fe_visu_item", 3);
        window->DoUserAction("T21");
    });
    EXPECT_EQ(editor->ExtraDescription(), 8u);
    OnEditor([&] {
        window->SetLong("fe_visu_item", 0);
        window->DoUserAction("fe_visu_item");
    });
    EXPECT_EQ(editor->ExtraDescription(), 0u);
}

// The palette's align and distribute groups arrange the selection, the
// tool bar's buttons act as the group the palette shows, the utility page
// buttons and the page indicator's menu go to the pages, and the badges
// pop-up follows the editor.
TEST_F(EditorWindows, TheArrangeButtonsArrangeAndThePageButtonsTurnThePages)
{
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    VJSONLayoutDocument* document = window->GetDocument();
    auto bounds = [&](const char* inName) {
        return editortests::EditorForm::Bounds(document->FindObject(VString(inName)));
    };
    // U (30..50) and A (20..80): right edges, then left edges, then the
    // bottoms; each one undo step.
    OnEditor([&] {
        editor->SelectObject(document->FindObject(VString("U")));
        editor->SelectObject(document->FindObject(VString("A")));
    });
    struct Step {
        const char* name;
        int value;
        const char* u;
    } steps[] = {
        {"P16", 0, "60,30,80,50"},   // right
        {"P16", 2, "20,30,40,50"},   // left
        {"P16", 5, "20,40,40,60"},   // bottom
    };
    const size_t before = document->CountUndoSteps();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.name) + " " + std::to_string(step.value));
        OnEditor([&] {
            window->SetLong(step.name, step.value);
            window->DoUserAction(step.name);
        });
        EXPECT_EQ(bounds("U"), step.u);
        EXPECT_EQ(bounds("A"), "20,20,80,60");
    }
    EXPECT_EQ(document->CountUndoSteps(), before + 3);
    // The tool bar's button of the shown group does what the group does:
    // centred across.
    OnEditor([&] {
        window->SetLong("fe_tool_select", 16);
        window->SetLong("P16", 1);
        window->DoUserAction("T16");
    });
    EXPECT_EQ(bounds("U"), "40,40,60,60");

    // Three blocks (U, A and the group of B and C) spread with equal gaps
    // across.
    OnEditor([&] {
        editor->SelectObject(document->FindObject(VString("B")));
        window->SetLong("P17", 0);
        window->DoUserAction("P17");
    });
    std::vector<std::pair<int, int>> spans;
    for (const char* name : {"U", "A", "B"}) {
        const Rect& r = document->FindObject(VString(name))->GetBounds();
        spans.emplace_back(r.left, r.right);
    }
    std::sort(spans.begin(), spans.end());
    EXPECT_NEAR(spans[1].first - spans[0].second, spans[2].first - spans[1].second, 1)
        << bounds("U") << " " << bounds("A") << " " << bounds("B");

    // The utility page buttons: back to page 0, and the page text follows.
    OnEditor([&] { window->DoUserAction("U21"); });
    EXPECT_EQ(window->GetText("vDynaFormCurrentPage"), "0/1");
    EXPECT_FALSE(window->IsEnabled("T40"));
    // The page indicator's menu goes to the page chosen there.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("page1")));
    OnEditor([&] { window->DoUserAction("vDynaFormCurrentPage"); });
    EXPECT_EQ(window->GetText("vDynaFormCurrentPage"), "1/1");
    EXPECT_TRUE(window->IsEnabled("T40"));
    // The badges pop-up shows the editor's badges when the page changes;
    // badges it does not list leave it as it is.
    OnEditor([&] {
        editor->SetExtraDescription(8);
        window->UpdatePage();
    });
    EXPECT_EQ(window->GetLong("fe_visu_item"), 3);
    OnEditor([&] {
        editor->SetExtraDescription(3);
        window->UpdatePage();
    });
    EXPECT_EQ(window->GetLong("fe_visu_item"), 3);
}

// With auto-scroll off, a move of the selection that leaves the editing
// area goes on as a drag of a copy: the objects are back where they were,
// the form has no change to save and nothing to undo or redo, and the drag
// that the window's data entry runs carries the objects as JSON.
TEST_F(EditorWindows, WithoutAutoScrollAMoveLeavingTheAreaBecomesADragOfACopy)
{
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    VJSONLayoutDocument* document = window->GetDocument();
    const bool autoScroll = Manager().GetPreferences()->fAutoScroll;
    Manager().GetPreferences()->fAutoScroll = false;
    const std::string before = editortests::EditorForm::Bounds(document->FindObject(VString("B")));
    // Window points of the form's point, and of one out of the editing area.
    const VRect area = window->GetEditingArea()->GetViewRect(-1);
    auto local = [&](int16_t inH, int16_t inV) {
        Point at{inV, inH};
        editor->FormToScreen(&at);
        return VPoint{area.x + at.h, area.y + at.v};
    };
    const VPoint press = local(160, 60), inside = local(180, 60);
    const VPoint outside{area.x + editor->GetContentRect().GetRight() + 40, inside.y};
    VGuiDriver driver;
    ASSERT_TRUE(driver.MouseDown(window->GetWindow(), press));
    (void)driver.MouseMove(window->GetWindow(), inside);
    EXPECT_TRUE(fProcess->RunUntil([&] {
        return editortests::EditorForm::Bounds(document->FindObject(VString("B"))) != before;
    })) << "the move did not begin";
    (void)driver.MouseMove(window->GetWindow(), outside);
    (void)driver.MouseMove(window->GetWindow(), VPoint{outside.x + 10, outside.y});
    EXPECT_TRUE(fProcess->RunUntil([&] { return VDragAndDrop::Get().IsDragging(); })) << "no drag started";
    OnEditor([&] {
        EXPECT_EQ(editor->GetTracker(), nullptr) << "the drag ends the move";
        EXPECT_EQ(editortests::EditorForm::Bounds(document->FindObject(VString("B"))), before)
            << "the objects went back";
        EXPECT_FALSE(document->CanUndo());
        EXPECT_FALSE(document->CanRedo()) << "the move is not on the redo list";
        EXPECT_FALSE(document->IsDirty()) << "nothing to save";
        EXPECT_TRUE(VDragAndDrop::Get().GetScrap().IsDataAvailable(VString("dev.8i.rudadir.layout.object.json")));
        VDragAndDrop::Get().Cancel();
    });
    (void)driver.MouseUp(window->GetWindow(), outside);
    Manager().GetPreferences()->fAutoScroll = autoScroll;
}

TEST_F(EditorWindows, TheApplicationsCommandsAndDropsReachTheEditorInFront)
{
    EXPECT_FALSE(VFormEditorDialogDelegate_JSONForm::HandleFrontWindowCommand(0x534C414C /* SLAL */, 0));
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(VFormEditorDialogDelegate_JSONForm::GetFrontWindow(), window);
    VJSONLayoutDocument* document = window->GetDocument();
    ASSERT_EQ(document->CountPageObjects(1), 4);
    auto command = [&](uint32_t inCode, int inValue) {
        bool handled = false;
        OnEditor([&] { handled = VFormEditorDialogDelegate_JSONForm::HandleFrontWindowCommand(inCode, inValue); });
        return handled;
    };

    // Select all, then clear: the form is empty; undo brings them back.
    EXPECT_TRUE(command(0x534C414C /* SLAL */, 0));
    EXPECT_TRUE(command(0x434C4552 /* CLER */, 0));
    EXPECT_EQ(document->CountPageObjects(1), 0);
    EXPECT_TRUE(command(0x554E444F /* UNDO */, 0));
    EXPECT_EQ(document->CountPageObjects(1), 4);
    // A code the editor does not know goes on to the application.
    EXPECT_FALSE(command(0x54534150 /* TSAP */, 0));

    // A text another program drops on the window's editing area becomes a
    // text object.
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    VScrap scrap;
    ASSERT_TRUE(scrap.PutText(VString("Dropped")));
    Point at{150, 30};
    editor->FormToScreen(&at);
    const VRect area = window->GetEditingArea()->GetViewRect(-1);
    const VPoint where = window->GetWindow().LocalToGlobal({area.x + at.h, area.y + at.v});
    bool dropped = false;
    OnEditor([&] {
        ASSERT_TRUE(VDragAndDrop::Get().StartFromOutside(scrap, where));
        VDragAndDrop::Get().Track(where);
        dropped = VDragAndDrop::Get().Drop(where);
    });
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(fProcess->RunUntil([&] { return document->CountPageObjects(1) == 5; }))
        << document->CountPageObjects(1);

    // Saved through the command, the file holds the new text.
    EXPECT_TRUE(command(0x53415645 /* SAVE */, 1));
    EXPECT_NE(ReadText(FormFile()).find("Dropped"), std::string::npos);

    // File > Close closes the window in front as its close box does.
    EXPECT_TRUE(command(0x434C4F53 /* CLOS */, 0));
    EXPECT_TRUE(fProcess->RunUntil([&] { return VFormEditorDialogDelegate_JSONForm::GetFrontWindow() == nullptr; }));
    CloseAll();
    EXPECT_EQ(VFormEditorDialogDelegate_JSONForm::GetFrontWindow(), nullptr);
}

TEST_F(EditorWindows, ATextTypedInPlaceThroughTheWindowIsSavedInTheForm)
{
    WriteText(FormFile(), R"({"width":300,"height":200,"pages":[null,{"objects":{)"
                          R"("T":{"type":"text","text":"Old","left":20,"top":20,"width":100,"height":20}}}]})");
    VGuiDriver driver;
    VFormEditorDialogDelegate_JSONForm* window = Open();
    ASSERT_NE(window, nullptr);
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    // The point of the form in the window: through the editor's view, which
    // is the editing area's rectangle.
    Point at{30, 60};
    editor->FormToScreen(&at);
    const VRect area = window->GetEditingArea()->GetViewRect(-1);
    const VRect content = window->GetWindow().GetContentRect();
    const VPoint where{area.x + at.h, area.y + at.v};
    const VPoint global{content.x + where.x, content.y + where.y};

    // A click selects the text; a second one after the double-click
    // interval opens it in place over the object.
    ASSERT_TRUE(driver.Click(window->GetWindow(), where));
    EXPECT_TRUE(fProcess->RunUntil([&] { return window->GetDocument()->FindObject(VString("T"))->IsSelected(); }))
        << "the click did not select";
    EXPECT_EQ(editor->GetEditObject(), nullptr);
    driver.Idle(40);
    ASSERT_TRUE(driver.Click(window->GetWindow(), where));
    ASSERT_TRUE(fProcess->RunUntil([&] { return editor->GetEditObject() != nullptr; })) << "no text typed in place";
    VEditInPlace* control = editor->GetEditObject()->GetEditInPlaceControl();
    ASSERT_NE(control, nullptr);
    const VPoint left = control->LocalToGlobal(VPoint{0, 0});
    EXPECT_LE(left.x, global.x);
    EXPECT_GE(left.x + control->GetBounds().width, global.x) << "the text view lies over the object";

    // The window's keys go to the text; Return gives it to the object.
    OnEditor([&] { VWindowServer::Get().MakeKey(window->GetWindow()); });
    EXPECT_TRUE(driver.Type(VString("New"), window->GetWindow()));
    EXPECT_TRUE(driver.Key(36, 0, VString(), window->GetWindow()));
    EXPECT_TRUE(fProcess->RunUntil([&] { return editor->GetEditObject() == nullptr; })) << "Return did not end it";
    EXPECT_TRUE(window->GetDocument()->IsDirty());

    CloseAll();
    EXPECT_NE(ReadText(FormFile()).find("\"New\""), std::string::npos) << ReadText(FormFile());
}

namespace {

std::vector<int32_t>& AskedBars()
{
    static std::vector<int32_t> sAsked;
    return sAsked;
}

int32_t sEditorDesignProcess = -1;

}   // namespace

// A project form's window, activated in the Design process, asks for the
// project form editor's standard bar; in another process it leaves the bar.
TEST_F(EditorWindows, ActivatedInTheDesignProcessItAsksForTheFormEditorsBar)
{
    AskedBars().clear();
    VFormEditorMenuServices services;
    services.fSetStandardMenuBar = [](int32_t inKind) { AskedBars().push_back(inKind); };
    formeditor_SetMenuServices(services);
    const int32_t process = fProcess->GetNumber();
    sEditorDesignProcess = process + 1;
    db_SetDesignProcessNumberProc([] { return sEditorDesignProcess; });
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(AskedBars().empty()) << "not the Design process";
    CloseAll();

    sEditorDesignProcess = process;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(AskedBars(), std::vector<int32_t>{6});
    CloseAll();

    db_SetDesignProcessNumberProc(nullptr);
    formeditor_SetMenuServices(VFormEditorMenuServices());
}
