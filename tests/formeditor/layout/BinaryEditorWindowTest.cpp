// The binary form editor's window: a form of a store opened through the
// manager (once: a second opening brings the same window), a form that
// is missing or does not read opening nothing, a marker dragged in the
// view and the form written back with the user's view settings when the
// window closes; and the same drag by the mouse in a real GTK window under
// a private Xvfb (skipped without Xvfb or xdotool).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/VDBVirtualNames.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "opening/windows/V8ZWindowManager.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "platform/core/VJSONImporter.h"
#include "methods/GroupMgr.h"
#include "platform/core/VBlob.h"
#include "forms/model/V8ZColor.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VPanels.h"
#include "tests/formeditor/support/BinaryFormDatabase.h"
#include "tests/formeditor/support/MemoryResourceStore.h"
#include "forms/runtime/VFormDragDrop.h"
#include "formeditor/detail/VEditInPlace.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VIdleable.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VSound.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"
#include "tests/support/VGuiDriver.h"
#include "tests/formeditor/support/EditorProcess.h"
#include "forms/runtime/VDataEntry.h"
#include "opening/dialogs/V8ZDialog.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "tests/support/ScriptedChoices.h"
#include "forms/records/VFormInfo.h"

using namespace ovak;

namespace {

// The typed, numbered blocks of a structure's resources, in memory.
using FormWindowStore = formtest::MemoryStore;

constexpr int32_t kWindowFormID = 16001;
constexpr uint32_t kWindowUser = 7;
constexpr uint32_t kFormType = VFormEditorDialogDelegate_IFF::kFormResourceType;

// A form of 400 by 300 whose header, body and footer markers stand at 60,
// 150 and 250, stored in the store; the user's view record shows the
// markers and nothing else.
void StoreMarkerForm(FormWindowStore& ioStore)
{
    VIFFLayoutContent doc;
    VIFFFormProperties& props = doc.GetHeader().properties;
    props.infoVersion = 1;
    props.breakCount = 0;
    props.headerCount = 0;
    props.lineArray[0] = 250;
    props.lineArray[1] = 60;
    props.lineArray[2] = 150;
    doc.GetHeader().sizeX = 400;
    doc.GetHeader().sizeY = 300;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(doc.PackFormat(bytes), 0);
    ioStore.fBlocks[{kFormType, kWindowFormID}] = bytes;
    LayoutViewRecord view;
    view.window = Rect{80, 60, 500, 700};
    view.markers = true;
    const auto encoded = view.Encode();
    ioStore.fBlocks[{LayoutEditor::ViewRecordType(kWindowUser), kWindowFormID}] =
        std::vector<uint8_t>(encoded.begin(), encoded.end());
}

// The same form with one rectangle at {40, 50, 90, 150} on page 1.
void StoreObjectForm(FormWindowStore& ioStore)
{
    StoreMarkerForm(ioStore);
    VIFFLayoutContent doc;
    std::vector<uint8_t>& bytes = ioStore.fBlocks[{kFormType, kWindowFormID}];
    ASSERT_EQ(doc.ReadLayout(bytes.data(), bytes.size()), 0);
    doc.SetCurrentPage(1);
    ::LayoutObject* rect = doc.CreateNewObject(1, Point{40, 50}, true, true);
    ASSERT_NE(rect, nullptr);
    rect->SetBounds(Rect{40, 50, 90, 150});
    rect->DeselectObject();
    bytes.clear();
    ASSERT_EQ(doc.PackFormat(bytes), 0);
}

// The marker form with a static text "Old" at {40, 50, 60, 150} on page 1.
void StoreTextForm(FormWindowStore& ioStore)
{
    StoreMarkerForm(ioStore);
    VIFFLayoutContent doc;
    std::vector<uint8_t>& bytes = ioStore.fBlocks[{kFormType, kWindowFormID}];
    ASSERT_EQ(doc.ReadLayout(bytes.data(), bytes.size()), 0);
    doc.SetCurrentPage(1);
    auto* text = dynamic_cast<TextObject*>(doc.CreateNewObject(7, Point{40, 50}, true, true));
    ASSERT_NE(text, nullptr);
    text->SetBounds(Rect{40, 50, 60, 150});
    text->_SetText(VString("Old"));
    bytes.clear();
    ASSERT_EQ(doc.PackFormat(bytes), 0);
}

// The text of the first object of page 1 of the stored form.
VString StoredFirstText(FormWindowStore& inStore)
{
    VIFFLayoutContent doc;
    const std::vector<uint8_t>& bytes = inStore.fBlocks[{kFormType, kWindowFormID}];
    EXPECT_EQ(doc.ReadLayout(bytes.data(), bytes.size()), 0);
    auto* text = dynamic_cast<TextObject*>(doc.GetFirstObject(1));
    return text != nullptr ? text->GetText() : VString();
}

// Whether the content view of the window draws the text.
bool WindowDraws(const VWindow& inWindow, const char* inText)
{
    VContentView* content = inWindow.GetContentView();
    if (content == nullptr)
        return false;
    VRecordingGraphicContext drawn;
    content->Draw(drawn, VRegion(content->GetLocalBounds()));
    const std::string quoted = std::string("\"") + inText + "\"";
    return std::any_of(drawn.GetLines().begin(), drawn.GetLines().end(), [&](const std::string& inLine) {
        return inLine.rfind("text", 0) == 0 && inLine.find(quoted) != std::string::npos;
    });
}

// The bounds of the first object of page 1 of the stored form.
Rect StoredFirstBounds(FormWindowStore& inStore)
{
    VIFFLayoutContent doc;
    const std::vector<uint8_t>& bytes = inStore.fBlocks[{kFormType, kWindowFormID}];
    EXPECT_EQ(doc.ReadLayout(bytes.data(), bytes.size()), 0);
    ::LayoutObject* first = doc.GetFirstObject(1);
    return first != nullptr ? first->GetBounds() : Rect{0, 0, 0, 0};
}

// The markers of the form the store holds now.
std::array<int16_t, VIFFFormProperties::kLines> StoredLines(FormWindowStore& inStore)
{
    VIFFLayoutContent doc;
    const std::vector<uint8_t>& bytes = inStore.fBlocks[{kFormType, kWindowFormID}];
    EXPECT_EQ(doc.ReadLayout(bytes.data(), bytes.size()), 0);
    return doc.GetHeader().properties.lineArray;
}

const auto* sWindowProcessesEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

// The windows open on the editor's process, where the test's steps run.
class BinaryEditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        VFormEditorMgr_IFF::Install();
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
        StoreMarkerForm(fStore);
        fProcess = std::make_unique<formtest::EditorProcess>();
        ASSERT_TRUE(fProcess->IsStarted());
    }
    void TearDown() override
    {
        if (fProcess)
            EXPECT_TRUE(fProcess->Run([] { VFormEditorMgr_JSON::CloseAllEditors(); }));
        fProcess.reset();
        VFormEditorMgr_JSON::DeInit();
    }
    void OnEditor(const std::function<void()>& inSteps) { ASSERT_TRUE(fProcess->Run(inSteps)); }
    // The events the driver posted, served on the editor's process.
    static void Serve() { formtest::EditorProcess::ServeEvents(); }
    // The window's form opened, its marker at 150 dragged to 160 (on the
    // editor's process); null when the window or the drag failed.
    VFormEditorDialogDelegate_IFF* OpenWithMovedMarker()
    {
        VFormEditorDialogDelegate_IFF* window =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        if (window == nullptr)
            return nullptr;
        const int16_t body = window->GetLayoutEditor()->FormToScreen(int16_t(150), false);
        if (!window->BeginMarkerDrag(body) || !window->EndMarkerDrag(int16_t(body + 10)))
            return nullptr;
        return window;
    }
    // A point of the editor's view in its window.
    static VPoint InWindow(const VFormEditorDialogDelegate_IFF& inWindow, Point inView)
    {
        return inWindow.ViewToWindow(inView);
    }
    FormWindowStore fStore;
    std::unique_ptr<formtest::EditorProcess> fProcess;
};

}   // namespace

TEST_F(BinaryEditorWindow, OpensOnceThroughTheManagerAndListsItsWindow)
{
    OnEditor([&] {
        VFormEditorMgr_JSON& manager = *VFormEditorMgr_JSON::Get();
        VFormEditorDialogDelegate_IFF* window =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(VFormEditorMgr_IFF::Get()->FindEditor(nullptr, kWindowFormID), window);
        EXPECT_EQ(VFormEditorMgr_IFF::Get()->FindEditor(nullptr, kWindowFormID + 1), nullptr);
        // Binary windows edit no file: an empty path finds none of them.
        EXPECT_EQ(manager.FindDelegate(VFilePath()), nullptr);
        EXPECT_EQ(VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser), window);
        EXPECT_TRUE(manager.EditBinaryForm(nullptr, kWindowFormID)) << "the open window comes forward";
        EXPECT_EQ(VFormEditorMgr_IFF::Get()->GetEditors().size(), 1u);
        // The window stands where the user's record left it, no narrower
        // than its least size (the record's 640 gives way to 666), and
        // shows its markers.
        EXPECT_EQ(window->GetWindow().GetContentRect().x, 60);
        EXPECT_EQ(window->GetWindow().GetContentRect().width, VFormEditorDialogDelegate_IFF::kMinDialogWidth);
        EXPECT_TRUE(window->GetLayoutEditor()->AreMarkersShown());

        // Closing an unchanged form writes no form, and the window leaves the
        // list.
        const std::vector<uint8_t> before = fStore.fBlocks[{kFormType, kWindowFormID}];
        VFormEditorMgr_JSON::CloseAllEditors();
        EXPECT_TRUE(VFormEditorMgr_IFF::Get()->GetEditors().empty());
        EXPECT_EQ((fStore.fBlocks[{kFormType, kWindowFormID}]), before);
    });
}

// A form the user never placed opens at the window's least size, centred
// across the main screen a third of the way down; the application's
// windows know it as a form's window until it closes.
TEST_F(BinaryEditorWindow, AWindowNeverPlacedOpensAtItsLeastSizeAndGoesByTheFormKind)
{
    OnEditor([&] {
        fStore.fBlocks.erase({LayoutEditor::ViewRecordType(kWindowUser), kWindowFormID});
        V8ZWindowManager windows;
        V8ZWindowManager::SetApplicationManager(&windows);
        VFormEditorDialogDelegate_IFF* window =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(window, nullptr);
        const VWindow shown = window->GetWindow();
        EXPECT_EQ(shown.GetContentRect().width, 666);
        EXPECT_EQ(shown.GetContentRect().height, 400);
        VRect screen;
        ASSERT_TRUE(GetScreenWorkingRect(VWindowServer::Get().GetMainScreenIndex(), screen));
        const VRect frame = shown.GetFrame();
        // The whole window, tool bar and editing area, fits the screen's
        // working area.
        EXPECT_GE(frame.y, screen.y);
        EXPECT_LE(frame.y + frame.height, screen.y + screen.height);
        EXPECT_DOUBLE_EQ(frame.x, screen.x + (screen.width - frame.width) / 2);
        EXPECT_NEAR(frame.y, screen.y + (screen.height - frame.height) / 3, 1.0);
        EXPECT_EQ(Get8ZWindowKind(shown), FourCC("FORM"));
        EXPECT_EQ(GetWindowLevel(shown), kWindowLevel_Document);
        VFormEditorMgr_JSON::CloseAllEditors();
        EXPECT_EQ(windows.FindState(shown), nullptr) << "forgotten once closed";
        V8ZWindowManager::SetApplicationManager(nullptr);
    });
}

TEST_F(BinaryEditorWindow, AFormThatIsMissingOrDoesNotReadOpensNothing)
{
    OnEditor([&] {
        struct Case {
            const char* name;
            std::vector<uint8_t> bytes;
            bool stored;
        };
        const Case cases[] = {
            {"missing", {}, false},
            {"empty", {}, true},
            {"not a form", {'J', 'U', 'N', 'K', 0, 0, 0, 4, 1, 2, 3, 4}, true},
            // The packed lists of older forms: a rectangle's record cut short.
            {"a packed form cut short", {13, 0, 1, 0, 2, 0, 1, 2, 3, 4}, true},
            {"truncated", {'F', 'O', 'R', 'M', 0, 0, 1, 0}, true},
        };
        for (const Case& c : cases) {
            FormWindowStore store;
            if (c.stored)
                store.fBlocks[{kFormType, kWindowFormID}] = c.bytes;
            EXPECT_EQ(VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &store, kWindowFormID, kWindowUser),
                      nullptr)
                << c.name;
            EXPECT_TRUE(VFormEditorMgr_IFF::Get()->GetEditors().empty()) << c.name;
        }
        EXPECT_EQ(VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, 0, kWindowUser), nullptr);
        EXPECT_FALSE(VFormEditorMgr_JSON::Get()->EditBinaryForm(nullptr, 0));
    });
}

// The window is a dialog of a language process: asked for off any
// process (the test's main task), nothing opens and nothing is listed.
TEST_F(BinaryEditorWindow, OffALanguageProcessNothingOpens)
{
    EXPECT_EQ(VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser), nullptr);
    EXPECT_TRUE(VFormEditorMgr_IFF::Get()->GetEditors().empty());
    for (const VWindow& window : VWindowServer::Get().GetWindows())
        EXPECT_NE(Get8ZWindowKind(window), FourCC("FORM")) << "a form's window was left";
}

TEST_F(BinaryEditorWindow, ADraggedMarkerIsWrittenBackWithTheViewWhenTheWindowCloses)
{
    OnEditor([&] {
        VFormEditorDialogDelegate_IFF* window =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(window, nullptr);
        LayoutEditor& editor = *window->GetLayoutEditor();
        const int16_t body = editor.FormToScreen(int16_t(150), false);
        // A press away from every line takes nothing.
        EXPECT_FALSE(window->BeginMarkerDrag(int16_t(body + 20)));
        EXPECT_FALSE(window->EndMarkerDrag(int16_t(body + 40)));
        // Near the body line (within the slop), released 30 pixels lower.
        ASSERT_TRUE(window->BeginMarkerDrag(int16_t(body + 2)));
        window->TrackMarkerDrag(int16_t(body + 15));
        ASSERT_TRUE(window->EndMarkerDrag(int16_t(body + 30)));
        EXPECT_EQ(window->GetDocument()->GetHeader().properties.lineArray[2],
                  editor.ScreenToForm(int16_t(body + 30), false));
        // One undo step puts it back, redo moves it again.
        ASSERT_TRUE(window->GetDocument()->Undo());
        EXPECT_EQ(window->GetDocument()->GetHeader().properties.lineArray[2], 150);
        ASSERT_TRUE(window->GetDocument()->Redo());
        const int16_t moved = window->GetDocument()->GetHeader().properties.lineArray[2];
        EXPECT_EQ(moved, 180);

        VFormEditorMgr_JSON::CloseAllEditors();
        const auto lines = StoredLines(fStore);
        EXPECT_EQ(lines[2], 180);
        EXPECT_EQ(lines[1], 60);
        EXPECT_EQ(lines[0], 250);
        // The user's record keeps the markers shown.
        const std::vector<uint8_t>& record = fStore.fBlocks[{LayoutEditor::ViewRecordType(kWindowUser), kWindowFormID}];
        ASSERT_EQ(record.size(), LayoutViewRecord::kSize);
        EXPECT_TRUE(LayoutViewRecord::Decode(record.data()).markers);
    });
}

TEST_F(BinaryEditorWindow, TheMouseAndTheKeysOfTheWindowMoveAnObjectIntoTheStoredForm)
{
    OnEditor([&] {
        StoreObjectForm(fStore);
        VGuiDriver driver;
        VFormEditorDialogDelegate_IFF* window =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(window, nullptr);
        LayoutEditor& editor = *window->GetLayoutEditor();
        VIFFLayoutContent& doc = *window->GetDocument();
        Point at{75, 100};   // away from the marker lines (60, 150, 250)
        editor.FormToScreen(&at);
        const VPoint from = InWindow(*window, at);

        // A click selects it, a drag of 30 by 20 moves it, one undo step.
        EXPECT_TRUE(driver.Click(window->GetWindow(), from));
        Serve();
        ASSERT_EQ(doc.GetSelection().size(), 1u);
        driver.Idle(40);   // past the double-click interval
        EXPECT_TRUE(driver.Drag(window->GetWindow(), from, VPoint{from.x + 30, from.y + 20}));
        Serve();
        EXPECT_EQ(doc.GetFirstObject(1)->GetBounds().left, 80);
        EXPECT_EQ(doc.GetFirstObject(1)->GetBounds().top, 60);
        EXPECT_EQ(doc.GetUndo().CountUndoSteps(), 1u);
        EXPECT_EQ(editor.GetTracker(), nullptr) << "the release frees the tracker";
        EXPECT_TRUE(window->GetWindow().IsModified()) << "the title bar marks the unsaved change";

        // The right arrow of the keyboard (the window's code 124), one more
        // step.
        VWindowServer::Get().MakeKey(window->GetWindow());
        EXPECT_TRUE(driver.Key(124, 0, VString(), window->GetWindow()));
        Serve();
        EXPECT_EQ(doc.GetFirstObject(1)->GetBounds().left, 81);
        EXPECT_EQ(doc.GetUndo().CountUndoSteps(), 2u);

        VFormEditorMgr_JSON::CloseAllEditors();
        const Rect stored = StoredFirstBounds(fStore);
        EXPECT_EQ(stored.left, 81);
        EXPECT_EQ(stored.top, 60);
        EXPECT_EQ(stored.right, 181);
    });
}

TEST_F(BinaryEditorWindow, ATextTypedInPlaceThroughTheWindowIsInTheStoredForm)
{
    OnEditor([&] {
        StoreTextForm(fStore);
        VGuiDriver driver;
        VFormEditorDialogDelegate_IFF* window =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(window, nullptr);
        LayoutEditor& editor = *window->GetLayoutEditor();
        Point at{50, 100};
        editor.FormToScreen(&at);
        ASSERT_TRUE(driver.Click(window->GetWindow(), InWindow(*window, at)));
        Serve();
        VWindowServer::Get().MakeKey(window->GetWindow());
        // Return opens the text, typing replaces it, Escape gives it to the
        // object.
        EXPECT_TRUE(driver.Key(36, 0, VString(), window->GetWindow()));
        Serve();
        ASSERT_NE(editor.GetEditObject(), nullptr);
        EXPECT_TRUE(driver.Type(VString("New"), window->GetWindow()));
        Serve();
        // The text view is a view of the window over the object, and the
        // window draws what was typed.
        VEditInPlace* control = editor.GetEditView();
        ASSERT_NE(control, nullptr);
        const VPoint object = window->GetWindow().LocalToGlobal(InWindow(*window, at));
        const VPoint left = control->LocalToGlobal(VPoint{0, 0});
        EXPECT_LE(left.x, object.x);
        EXPECT_GE(left.x + control->GetBounds().width, object.x) << "the text view lies over the object";
        EXPECT_LE(left.y, object.y);
        EXPECT_GE(left.y + control->GetBounds().height, object.y);
        EXPECT_TRUE(WindowDraws(window->GetWindow(), "New")) << "the typed text is not drawn in the window";
        EXPECT_TRUE(driver.Key(53, 0, VString(), window->GetWindow()));
        Serve();
        EXPECT_EQ(editor.GetEditObject(), nullptr);
        EXPECT_EQ(editor.GetEditView(), nullptr);

        VFormEditorMgr_JSON::CloseAllEditors();
        EXPECT_EQ(StoredFirstText(fStore), VString("New"));
    });
}

TEST_F(BinaryEditorWindow, WithoutAutoScrollAMoveLeavingTheContentBecomesADragOfACopy)
{
    OnEditor([&] {
        StoreObjectForm(fStore);
        VFormEditorDialogDelegate_IFF* window =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(window, nullptr);
        LayoutEditor& editor = *window->GetLayoutEditor();
        VIFFLayoutContent& doc = *window->GetDocument();
        const bool autoScroll = LayoutEditor::g_allowAutoScroll;
        LayoutEditor::g_allowAutoScroll = false;
        Point at{75, 100};
        editor.FormToScreen(&at);
        auto event = [](OsType inKind, Point inAt) {
            return VMouseEvent(inKind, VWindow(), 100, VPoint{double(inAt.h), double(inAt.v)}, 0);
        };
        editor.DoMouseDown(event(kEventSub_MouseDown, at));
        editor.DoMouseMove(Point{at.v, int16_t(at.h + 20)});
        EXPECT_EQ(doc.GetFirstObject(1)->GetBounds().left, 70);
        const Point outside{int16_t(editor.GetContentRect().GetBottom() + 30), int16_t(at.h + 20)};
        editor.DoMouseMove(outside);
        EXPECT_EQ(editor.GetTracker(), nullptr) << "the drag ends the move";
        EXPECT_EQ(doc.GetFirstObject(1)->GetBounds().left, 50) << "the objects went back";
        EXPECT_FALSE(doc.GetUndo().CanRedo()) << "and the move is not on the redo list";
        EXPECT_FALSE(doc.GetUndo().CanUndo());
        // The window's data entry runs the drag once the held mouse goes on.
        const VPoint away =
            window->GetWindow().LocalToGlobal(window->ViewToWindow(Point{outside.v, int16_t(outside.h + 10)}));
        VWindowServer::Get().SetMouse(away, true);
        Serve();
        Serve();
        ASSERT_TRUE(VDragAndDrop::Get().IsDragging());
        EXPECT_TRUE(VDragAndDrop::Get().GetScrap().IsDataAvailable(VString(SCRAP_KIND_LAYOUT_OBJECT)));
        VDragAndDrop::Get().Cancel();
        VWindowServer::Get().SetMouse(away, false);
        editor.DoMouseUp(event(kEventSub_MouseUp, outside));
        LayoutEditor::g_allowAutoScroll = autoScroll;
    });
}

// The user closing the window: the changed form is written, the window
// leaves the manager's list, and its editor goes with it.
TEST_F(BinaryEditorWindow, TheWindowsCloseBoxWritesTheFormAndEndsTheWindow)
{
    OnEditor([&] {
        VFormEditorDialogDelegate_IFF* window = OpenWithMovedMarker();
        ASSERT_NE(window, nullptr);
        const VWindow shown = window->GetWindow();
        VWindowServer::Get().RequestClose(shown);
        Serve();
        Serve();
        EXPECT_TRUE(VFormEditorMgr_IFF::Get()->GetEditors().empty());
        EXPECT_TRUE(shown.IsClosed());
        EXPECT_EQ(StoredLines(fStore)[2], 160);
    });
}

// A window still open when the editor's process ends closes with it, and
// its changed form is written.
TEST_F(BinaryEditorWindow, AWindowLeftOpenWhenItsProcessEndsWritesItsForm)
{
    OnEditor([&] {
        VFormEditorDialogDelegate_IFF* window = OpenWithMovedMarker();
        ASSERT_NE(window, nullptr);
    });
    ASSERT_TRUE(fProcess->Stop());
    fProcess.reset();
    EXPECT_TRUE(VFormEditorMgr_IFF::Get()->GetEditors().empty());
    EXPECT_EQ(StoredLines(fStore)[2], 160);
}

TEST_F(BinaryEditorWindow, AFailedWriteKeepsTheStoredFormAndTheChange)
{
    OnEditor([&] {
        VFormEditorDialogDelegate_IFF* window = OpenWithMovedMarker();
        ASSERT_NE(window, nullptr);
        fStore.fRefuseWrites = true;
        EXPECT_FALSE(window->Save());
        EXPECT_TRUE(window->GetDocument()->IsDirty());
        EXPECT_EQ(StoredLines(fStore)[2], 150);
        fStore.fRefuseWrites = false;
        EXPECT_TRUE(window->Save());
        EXPECT_FALSE(window->GetDocument()->IsDirty());
        EXPECT_FALSE(window->GetWindow().IsModified()) << "saved: the mark goes";
        EXPECT_EQ(StoredLines(fStore)[2], 160);
    });
}

TEST_F(BinaryEditorWindow, TheApplicationsCommandsReachTheEditorOfTheWindowInFront)
{
    OnEditor([&] {
        StoreObjectForm(fStore);
        VFormEditorDialogDelegate_IFF* window =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(VFormEditorDialogDelegate_IFF::GetFrontWindow(), window);
        VIFFLayoutContent& doc = *window->GetDocument();
        EXPECT_TRUE(VFormEditorDialogDelegate_IFF::HandleFrontWindowCommand(FourCC("SLAL"), 0));
        EXPECT_EQ(doc.GetSelection().size(), 1u);
        EXPECT_TRUE(VFormEditorDialogDelegate_IFF::HandleFrontWindowCommand(FourCC("DUPL"), 0));
        EXPECT_EQ(doc.GetSelection().size(), 1u);
        EXPECT_NE(doc.GetFirstObject(1)->GetNextObject(), nullptr) << "a copy was made";
        // A code no table has goes on to the application.
        EXPECT_FALSE(VFormEditorDialogDelegate_IFF::HandleFrontWindowCommand(FourCC("CLOS"), 0));
        // Saving writes the form the window edits, and the user's view with
        // it (the rulers just shown).
        window->GetLayoutEditor()->ShowHideRulers();
        EXPECT_TRUE(VFormEditorDialogDelegate_IFF::HandleFrontWindowCommand(FourCC("SAVE"), 0));
        EXPECT_FALSE(doc.IsDirty());
        EXPECT_TRUE(doc.GetUndo().IsAtSavedPosition());
        const std::vector<uint8_t>& view = fStore.fBlocks[{LayoutEditor::ViewRecordType(kWindowUser), kWindowFormID}];
        ASSERT_EQ(view.size(), LayoutViewRecord::kSize);
        EXPECT_TRUE(LayoutViewRecord::Decode(view.data()).rulers);
        VIFFLayoutContent stored;
        const std::vector<uint8_t>& bytes = fStore.fBlocks[{kFormType, kWindowFormID}];
        ASSERT_EQ(stored.ReadLayout(bytes.data(), bytes.size()), 0);
        ASSERT_NE(stored.GetFirstObject(1), nullptr);
        EXPECT_NE(stored.GetFirstObject(1)->GetNextObject(), nullptr);
        // Another window in front keeps the commands.
        VWindow other = VWindowMgr::Get().CreateWindow(VRect{0, 0, 100, 100}, VString("Other"), 8, 0);
        VWindowServer::Get().Show(other);
        VWindowServer::Get().MakeKey(other);
        EXPECT_FALSE(VFormEditorDialogDelegate_IFF::HandleFrontWindowCommand(FourCC("SLAL"), 0));
        VWindowServer::Get().Close(other);
        window->BringToFront();
        EXPECT_TRUE(VFormEditorDialogDelegate_IFF::HandleFrontWindowCommand(FourCC("SLAL"), 0));
        window->CloseWindow();
        EXPECT_EQ(VFormEditorDialogDelegate_IFF::GetFrontWindow(), nullptr);
        EXPECT_FALSE(VFormEditorDialogDelegate_IFF::HandleFrontWindowCommand(FourCC("SLAL"), 0));
    });
}

TEST_F(BinaryEditorWindow, ALockedFormIgnoresEditsAndUnlockingReadsTheStoredFormAgain)
{
    OnEditor([&] {
        VFormEditorDialogDelegate_IFF* window =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(window, nullptr);
        LayoutEditor& editor = *window->GetLayoutEditor();
        EXPECT_EQ(window->GetLockIndicator(), 0) << "a local form is unlocked";

        // Another user holds the lock.
        bool granted = false;
        int asked = 0;
        editor.SetLockRequest([&](bool) {
            ++asked;
            return granted;
        });
        EXPECT_TRUE(editor.Lock(false, false));
        EXPECT_FALSE(editor.IsServerUnlocked());
        EXPECT_EQ(window->GetLockIndicator(), 1);
        const int16_t body = editor.FormToScreen(int16_t(150), false);
        EXPECT_FALSE(window->BeginMarkerDrag(body));
        EXPECT_FALSE(window->EndMarkerDrag(int16_t(body + 10)));
        EXPECT_FALSE(editor.MoveTaquet(2, 170));
        EXPECT_FALSE(editor.DeleteTaquet(2));
        EXPECT_FALSE(window->GetDocument()->IsDirty());
        EXPECT_EQ(window->GetDocument()->GetHeader().properties.lineArray[2], 150);

        // Meanwhile the other user moved the body to 200 and let the lock go:
        // the click obtains it and shows the stored form.
        {
            VIFFLayoutContent changed;
            const std::vector<uint8_t>& bytes = fStore.fBlocks[{kFormType, kWindowFormID}];
            ASSERT_EQ(changed.ReadLayout(bytes.data(), bytes.size()), 0);
            changed.GetHeader().properties.lineArray[2] = 200;
            std::vector<uint8_t> packed;
            ASSERT_EQ(changed.PackFormat(packed), 0);
            fStore.fBlocks[{kFormType, kWindowFormID}] = packed;
        }
        granted = true;
        window->LockClicked();
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(window->GetLockIndicator(), 0);
        EXPECT_EQ(window->GetDocument()->GetHeader().properties.lineArray[2], 200);
        EXPECT_FALSE(window->GetDocument()->Undo()) << "no step of the form read before";
        // A second click, the lock already held, reads nothing again.
        EXPECT_TRUE(editor.MoveTaquet(2, 210));
        window->LockClicked();
        EXPECT_EQ(window->GetDocument()->GetHeader().properties.lineArray[2], 210);
    });
}

TEST_F(BinaryEditorWindow, TrashingTheFormClosesItsWindowWithoutWritingIt)
{
    OnEditor([&] {
        formtest::BinaryFormDatabase base("binary_editor_trash");
        ASSERT_TRUE(base.IsOpen());
        V8ZDatabase* database = base.GetDatabase();
        const int32_t entry = base.AddForm("Entry", Rect{40, 50, 90, 150});
        const int32_t other = base.AddForm("Other", Rect{40, 50, 90, 150});
        GroupMgr* groups = GroupMgr::InitGroupMgr(database, true, nullptr);
        ASSERT_NE(groups, nullptr);
        VFormEditorMgr_JSON& manager = *VFormEditorMgr_JSON::Get();
        ASSERT_TRUE(manager.EditBinaryForm(database, entry));
        ASSERT_TRUE(manager.EditBinaryForm(database, other));
        auto* window =
            dynamic_cast<VFormEditorDialogDelegate_IFF*>(VFormEditorMgr_IFF::Get()->FindEditor(database, entry));
        ASSERT_NE(window, nullptr);
        // A change not saved yet.
        window->GetDocument()->GetFirstObject(1)->SetBounds(Rect{40, 80, 90, 180});
        window->GetDocument()->SetDirty(true);

        ASSERT_TRUE(groups->MoveToTrash(groups->GetDoublon(eGroupObj_Form, VString("Entry"))));
        EXPECT_EQ(VFormEditorMgr_IFF::Get()->FindEditor(database, entry), nullptr) << "its window closed";
        EXPECT_NE(VFormEditorMgr_IFF::Get()->FindEditor(database, other), nullptr) << "another form's window stays";
        EXPECT_EQ(base.StoredFirstBounds(entry).left, 50) << "the change was not written";
        VFormEditorMgr_JSON::CloseAllEditors();
        GroupMgr::DestroyGroupMgr(database);
    });
}

TEST_F(BinaryEditorWindow, TheObjectMenuOpensASubformsFormAndOffersTheActionsOfItsDatabase)
{
    OnEditor([&] {
        formtest::BinaryFormDatabase base("binary_editor_subform");
        ASSERT_TRUE(base.IsOpen());
        V8ZDatabase* database = base.GetDatabase();
        const int32_t entry = base.AddForm("Entry", Rect{40, 50, 90, 150});
        const int32_t inner = base.AddForm("Inner", Rect{40, 50, 90, 150});
        VFormEditorMgr_JSON& manager = *VFormEditorMgr_JSON::Get();
        ASSERT_TRUE(manager.EditBinaryForm(database, entry));
        auto* window =
            dynamic_cast<VFormEditorDialogDelegate_IFF*>(VFormEditorMgr_IFF::Get()->FindEditor(database, entry));
        ASSERT_NE(window, nullptr);
        LayoutEditor& editor = *window->GetLayoutEditor();
        VIFFLayoutContent& doc = *window->GetDocument();
        doc.SetCurrentPage(1);
        auto* subform = dynamic_cast<SubformObject*>(doc.CreateNewObject(11, Point{200, 20}, true, true));
        ASSERT_NE(subform, nullptr);
        subform->SetBounds(Rect{200, 20, 260, 220});
        subform->fDetailForm = VString("Inner");
        subform->fSubformFlags = SubformObject::kFlag_DetailOnly;
        ::LayoutObject* button = doc.CreateNewObject(14, Point{300, 20}, true, true);
        ASSERT_NE(button, nullptr);
        button->SetBounds(Rect{300, 20, 320, 100});
        VScriptedAnswers& answers = VScriptedAnswers::Get();
        auto rightClick = [&](::LayoutObject* inObject, std::vector<const char*> inItems) {
            doc.DeselectAll();
            inObject->SelectObject();
            answers.Reset();
            for (const char* item : inItems)
                answers.Push(VScriptedAnswer::MenuCommand(VString(item)));
            Point at{int16_t(inObject->GetBounds().top + 5), int16_t(inObject->GetBounds().left + 5)};
            editor.FormToScreen(&at);
            VMouseEvent press(kEventSub_MouseDown, VWindow(), 100, VPoint{double(at.h), double(at.v)}, 0, true);
            press.SetButton(2);
            EXPECT_TRUE(editor.HandleRightClick(press, false));
            return testsupport::LastOfferedChoices(answers, true);
        };
        // The subform's form opens in its own window.
        EXPECT_EQ(VFormEditorMgr_IFF::Get()->FindEditor(database, inner), nullptr);
        (void)rightClick(subform, {"layouteditorEditForm"});
        EXPECT_NE(VFormEditorMgr_IFF::Get()->FindEditor(database, inner), nullptr);
        // A database of the current structure has no Design or User mode.
        const std::vector<std::string> actions = rightClick(button, {"layouteditorAction", "layouteditorActionAccept"});
        EXPECT_TRUE(std::find(actions.begin(), actions.end(), "Accept") != actions.end());
        EXPECT_TRUE(std::find(actions.begin(), actions.end(), "Design Mode") == actions.end());
        VFormEditorMgr_JSON::CloseAllEditors();
    });
}

TEST_F(BinaryEditorWindow, ASubformShowsItsFormAgainOnceThatFormWasSavedInAnotherWindow)
{
    OnEditor([&] {
        VManualTickClock clock(1000);
        VIdleManager::Reset();
        formtest::BinaryFormDatabase base("binary_editor_subform_reload");
        ASSERT_TRUE(base.IsOpen());
        V8ZDatabase* database = base.GetDatabase();
        const int32_t entry = base.AddForm("Entry", Rect{0, 0, 0, 0});
        const int32_t inner = base.AddForm("Inner", Rect{10, 10, 30, 90});
        VFormEditorMgr_JSON& manager = *VFormEditorMgr_JSON::Get();
        ASSERT_TRUE(manager.EditBinaryForm(database, entry));
        auto* host =
            dynamic_cast<VFormEditorDialogDelegate_IFF*>(VFormEditorMgr_IFF::Get()->FindEditor(database, entry));
        ASSERT_NE(host, nullptr);
        VIFFLayoutContent& doc = *host->GetDocument();
        doc.SetCurrentPage(1);
        auto* subform = dynamic_cast<SubformObject*>(doc.CreateNewObject(11, Point{100, 20}, true, true));
        ASSERT_NE(subform, nullptr);
        subform->fDetailForm = VString("Inner");
        subform->fSubformFlags = SubformObject::kFlag_DetailOnly;
        ASSERT_TRUE(subform->LoadSubform(doc));
        auto innerLeft = [&] { return subform->GetLoadedForm()->GetFirstObject(1)->GetBounds().left; };
        EXPECT_EQ(innerLeft(), 10);

        // The inner form edited and saved in its own window.
        ASSERT_TRUE(manager.EditBinaryForm(database, inner));
        auto* other =
            dynamic_cast<VFormEditorDialogDelegate_IFF*>(VFormEditorMgr_IFF::Get()->FindEditor(database, inner));
        ASSERT_NE(other, nullptr);
        other->GetDocument()->GetFirstObject(1)->SetBounds(Rect{10, 60, 30, 140});
        other->GetDocument()->SetDirty(true);
        ASSERT_TRUE(other->GetDocument()->Save(base.GetStore(), nullptr));

        // Within a second of idle time the host's subform shows the new form.
        clock.Advance(30);
        Serve();   // the window's idle pass
        EXPECT_EQ(innerLeft(), 10) << "checked at most once a second";
        clock.Advance(30);
        Serve();   // the window's idle pass
        EXPECT_EQ(innerLeft(), 60);

        // Saved again: the host window's activation shows it at once.
        other->GetDocument()->GetFirstObject(1)->SetBounds(Rect{10, 70, 30, 140});
        other->GetDocument()->SetDirty(true);
        ASSERT_TRUE(other->GetDocument()->Save(base.GetStore(), nullptr));
        host->DoDialogDeactivated();
        host->DoDialogActivated();
        EXPECT_EQ(innerLeft(), 70);
        VFormEditorMgr_JSON::CloseAllEditors();
        VIdleManager::Reset();
    });
}

TEST(BinaryEditorLock, AUserFormIsEditedOnlyOnceItsUserUnlocksIt)
{
    VIFFLayoutContent doc;
    doc.GetHeader().properties.breakCount = 0;
    doc.GetHeader().properties.lineArray[2] = 150;
    LayoutEditor editor(&doc, nullptr, kWindowFormID, kWindowUser);
    editor.DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
    struct Case {
        const char* name;
        uint32_t counter;
        bool serverGranted;
        int indicator;
        bool edits;
    };
    const Case cases[] = {
        {"ordinary form, lock held", 0, true, 0, true},
        {"ordinary form, lock refused", 0, false, 1, false},
        {"user form not yet edited", 4, true, 2, false},
        {"user form not yet edited, lock refused", 4, false, 2, false},
    };
    for (const Case& c : cases) {
        editor.SetUserFormCounter(c.counter);
        editor.SetLockRequest([&](bool) { return c.serverGranted; });
        EXPECT_EQ(editor.Lock(false, false), !c.serverGranted) << c.name;
        EXPECT_EQ(editor.GetLockIndicator(), c.indicator) << c.name;
        EXPECT_EQ(editor.IsUnlocked(), c.edits) << c.name;
        EXPECT_EQ(editor.MoveTaquet(2, int16_t(editor.GetDocument()->GetHeader().properties.lineArray[2] + 1)), c.edits)
            << c.name;
    }
    // The click makes the user form the user's own: counter on, editable.
    editor.SetUserFormCounter(4);
    editor.SetLockRequest([](bool) { return true; });
    editor.LockClicked();
    EXPECT_EQ(editor.GetUserFormCounter(), 5u);
    EXPECT_TRUE(editor.IsEditUnlocked());
    EXPECT_EQ(editor.GetLockIndicator(), 0);
    editor.LockClicked();
    EXPECT_EQ(editor.GetUserFormCounter(), 5u) << "counted once";
}

// ---- The tool bar

namespace {

// The window of the object form, driven by the test driver's events.
class BinaryEditorToolBar : public BinaryEditorWindow {
protected:
    void SetUp() override
    {
        BinaryEditorWindow::SetUp();
        if (HasFatalFailure())
            return;
        StoreObjectForm(fStore);
        OnEditor([this] {
            fWindow = VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
            ASSERT_NE(fWindow, nullptr);
            fEditor = fWindow->GetLayoutEditor();
            fDoc = fWindow->GetDocument();
            // Wide enough for the tool bar's pictures to take two rows, so
            // that the view shows the form down to the points the tests
            // press.
            const VRect content = fWindow->GetWindow().GetContentRect();
            VWindowServer::Get().UserResizeTo(fWindow->GetWindow(), std::max(content.width, 1200.0),
                                              std::max(content.height, 560.0));
            Serve();
        });
        ASSERT_NE(fWindow, nullptr);
    }
    // A character key of the window (no key code of the editor's own).
    bool Type(char inKey, uint32_t inModifiers = 0)
    {
        const char text[2] = {inKey, 0};
        const bool sent = fDriver.Key(0, inModifiers, VString(text), fWindow->GetWindow());
        Serve();
        return sent;
    }
    // A point of the form in the window.
    VPoint View(Point inForm) const
    {
        fEditor->FormToScreen(&inForm);
        return fWindow->ViewToWindow(inForm);
    }
    size_t Beeps() const { return VSound::GetPlayed().size(); }

    VGuiDriver fDriver;
    VFormEditorDialogDelegate_IFF* fWindow = nullptr;
    LayoutEditor* fEditor = nullptr;
    VIFFLayoutContent* fDoc = nullptr;
};

}   // namespace

TEST_F(BinaryEditorToolBar, ToolsSitOnTheirButtonsFromTheLastMatchDown)
{
    OnEditor([&] {
        struct Row {
            int16_t tool;
            bool found;
            int16_t button, index;
        };
        const Row rows[] = {
            {10, true, 12, 0}, {20, true, 1, 0},   {30, true, 1, 1},   {140, true, 5, 5},  {113, true, 4, 3},
            {60, true, 11, 1}, {185, true, 11, 4}, {180, true, 13, 0}, {181, true, 15, 0}, {182, true, 14, 0},
            {155, true, 8, 3}, {999, false, 0, 0}, {0, false, 0, 0},
        };
        for (const Row& row : rows) {
            int16_t button = 0, index = 0;
            EXPECT_EQ(VFormEditorDialogDelegate_IFF::ToolToButton(row.tool, button, index), row.found) << row.tool;
            if (row.found) {
                EXPECT_EQ(button, row.button) << row.tool;
                EXPECT_EQ(index, row.index) << row.tool;
            }
        }
    });
}

TEST_F(BinaryEditorToolBar, ToolKeysChooseAndStepThroughTheButtonsTools)
{
    OnEditor([&] {
        EXPECT_EQ(fWindow->GetLong("fe_tool_select"), 12);
        EXPECT_EQ(fWindow->GetLong("fe_tool_perm"), 12);
        struct Step {
            char key;
            uint32_t modifiers;
            int16_t tool;
            int32_t button, index;
        };
        // "B" takes the button tool "P5" shows, Shift steps to the next one and
        // wraps after the last; "a" (case does not count) goes back to the
        // arrow; "H" and "Z" name their tool.
        const Step steps[] = {
            {'B', 0, 70, 5, 0},
            {'B', kModifier_Shift, 71, 5, 1},
            {'B', 0, 71, 5, 1},
            {'B', kModifier_Shift, 72, 5, 2},
            {'B', kModifier_Shift, 73, 5, 3},
            {'B', kModifier_Shift, 74, 5, 4},
            {'B', kModifier_Shift, 140, 5, 5},
            {'B', kModifier_Shift, 70, 5, 0},
            {'a', 0, LayoutEditor::kTool_Arrow, 12, 0},
            {'S', 0, 170, 9, 0},
            {'H', 0, LayoutEditor::kTool_Hand, 14, 1},
            {'Z', 0, LayoutEditor::kTool_Zoom, 15, 0},
            {'A', 0, LayoutEditor::kTool_Arrow, 12, 0},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(1, step.key) + (step.modifiers != 0 ? " with Shift" : ""));
            EXPECT_TRUE(Type(step.key, step.modifiers));
            EXPECT_EQ(fEditor->GetCurrentTool(), step.tool);
            EXPECT_EQ(fWindow->GetLong("fe_tool_select"), step.button);
            EXPECT_EQ(fWindow->GetLong("fe_tool_perm"), step.button);
            EXPECT_EQ(fWindow->GetLong("P" + std::to_string(step.button)), step.index);
            // The dialog's variables show the same.
            EXPECT_EQ(fWindow->Get8ZDialog()->GetLong(VString("fe_tool_select")), step.button);
        }
        // A key without a tool beeps and changes nothing; with Command it is
        // the menus'.
        const size_t beeps = Beeps();
        EXPECT_TRUE(Type('Q'));
        EXPECT_EQ(Beeps(), beeps + 1);
        EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Arrow);
        // (The window's keys reach it through its process: what the key did
        // is read from the editor.)
        (void)Type('B', kModifier_Command);
        EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Arrow);
        EXPECT_EQ(Beeps(), beeps + 1);
        // Space is no tool key: on an unlocked form it opens the property
        // list, without a beep.
        EXPECT_EQ(fEditor->GetPropertyList(), nullptr);
        EXPECT_TRUE(fDriver.Key(49, 0, VString(" "), fWindow->GetWindow()));
        Serve();
        EXPECT_EQ(Beeps(), beeps + 1);
        EXPECT_NE(fEditor->GetPropertyList(), nullptr);
        EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Arrow);
        // Control and a digit: the appearance of the selection, not a tool.
        fEditor->SelectObject(fDoc->GetFirstObject(1));
        EXPECT_TRUE(Type('3', kModifier_Control));
        EXPECT_EQ(fDoc->GetFirstObject(1)->GetAppearance(), 3);
        EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Arrow);
    });
}

TEST_F(BinaryEditorToolBar, ThePropertyListOpenedBySpaceEditsTheSelectionAsOneUndoStep)
{
    OnEditor([&] {
        // The application's description, as its resources folder holds it.
        {
            std::ifstream in(std::filesystem::path(OVAK_SOURCE_DIR) / "app_resources" / "PropertyList.json",
                             std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const std::string bytes = text.str();
            VPropListState& state = PropList_GetState();
            if (state.fDescription.IsUndefined())
                ASSERT_EQ(VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), state.fDescription), VE_OK);
        }
        ::LayoutObject* first = fDoc->GetFirstObject(1);
        ASSERT_NE(first, nullptr);
        fEditor->SelectObject(first);
        ASSERT_TRUE(fDriver.Key(49, 0, VString(" "), fWindow->GetWindow()));
        Serve();
        LayoutPropertyList* list = fEditor->GetPropertyList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->IsLoaded()) << "the application's description";
        ASSERT_NE(list->FindRow(214), nullptr);
        EXPECT_EQ(list->FindRow(214)->value.GetLong(), first->GetWidth());

        const ovak::VString name = first->GetName();
        const int16_t width = first->GetWidth();
        const size_t steps = fDoc->GetUndo().CountUndoSteps();
        VJSONLayoutCommand command;
        command.SetLong(width + 25, false);
        ASSERT_TRUE(fEditor->SetPropertyValue(214, command));
        EXPECT_EQ(fDoc->GetFirstObject(1)->GetWidth(), width + 25);
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), steps + 1);
        EXPECT_EQ(list->FindRow(214)->value.GetLong(), width + 25) << "the list follows the change";
        EXPECT_TRUE(fDoc->IsDirty());

        // Undo through the editor: the list reads the width back.
        fEditor->DoUndo(true);
        EXPECT_EQ(fDoc->GetFirstObject(1)->GetWidth(), width);
        EXPECT_TRUE(fDoc->GetFirstObject(1)->GetName().EqualToString(name));

        // The selection emptied: the form's own rows, none of the object's;
        // closing forgets the list.
        fDoc->DeselectAll();
        fEditor->UpdateMenusAndTools();
        EXPECT_EQ(list->FindRow(214), nullptr);
        EXPECT_NE(list->FindRow(60), nullptr) << "the body marker";
        EXPECT_FALSE(fEditor->SetPropertyValue(214, command));
        fEditor->ShowProperties(false);
        EXPECT_EQ(fEditor->GetPropertyList(), nullptr);
    });
}

TEST_F(BinaryEditorToolBar, AColourPickedInThePanelGoesToTheSelectedObjectAsAnUndoStep)
{
    OnEditor([&] {
        // The window in front serves the panels.
        fWindow->DoDialogDeactivated();
        fWindow->DoDialogActivated();
        ASSERT_EQ(VColorPanel::Get()->GetDelegate(), static_cast<IColorPanelDelegate*>(fWindow));
        ::LayoutObject* rect = fDoc->GetFirstObject(1);
        // A framed rectangle: it has a line colour.
        rect->SetAppearance(1);
        auto value = [&](::LayoutObject::ObjectProperty inID) {
            VJSONLayoutCommand command(inID);
            EXPECT_TRUE(VIFFLayoutContent::ObjectGetProperty(*fDoc->GetFirstObject(1), inID, &command));
            return command.GetLong();
        };
        const VColor blue(0, 128, 255), green(0, 160, 0);
        const int32_t blueValue = V8ZColor(blue, 0).ToOldBoxLongColor(),
                      greenValue = V8ZColor(green, 0).ToOldBoxLongColor();
        const int32_t fill = value(222), line = value(224);
        const size_t steps = fDoc->GetUndo().CountUndoSteps();

        // Nothing selected: the colour goes nowhere.
        fDoc->DeselectAll();
        VScriptedAnswers::Get().Push(VScriptedAnswer::Color(blue));
        VColorPanel::Get()->Show(VColor(255, 255, 255));
        ASSERT_TRUE(VColorPanel::Get()->IsVisible());
        EXPECT_EQ(value(222), fill);
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), steps);

        // The rectangle selected: its fill takes the colour picked, one undo
        // step, the form changed.
        fEditor->SelectObject(rect);
        fDoc->SetDirty(false);
        VColorPanel::Get()->ChooseColor(blue);
        EXPECT_EQ(value(222), blueValue);
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), steps + 1);
        EXPECT_TRUE(fDoc->IsDirty()) << "closing keeps it";

        // On the line colour row, the line colour takes it.
        fEditor->ProplistCurrentPropChanged(224);
        VColorPanel::Get()->ChooseColor(green);
        EXPECT_EQ(value(224), greenValue);
        EXPECT_EQ(value(222), blueValue);
        // Selecting shows the row's colour in the open panel.
        VColorPanel::Get()->SetColor(VColor(1, 2, 3));
        fWindow->UpdateToolBar();
        EXPECT_EQ(VColorPanel::Get()->GetColor().GetGreen(), 160);

        // Undo takes the colours back one by one.
        fEditor->DoUndo(true);
        EXPECT_EQ(value(224), line);
        fEditor->DoUndo(true);
        EXPECT_EQ(value(222), fill);
        VColorPanel::Get()->Hide();
        fEditor->ProplistCurrentPropChanged(-1);
    });
}

TEST_F(BinaryEditorToolBar, AToolChosenByKeyStaysAfterDrawingAndOneClickedGoesBackToTheArrow)
{
    OnEditor([&] {
        // Drawn away from the marker lines (60, 150, 250) and the rectangle.
        auto draw = [&](int16_t inTop) {
            fDriver.Idle(40);
            const bool dragged =
                fDriver.Drag(fWindow->GetWindow(), View(Point{inTop, 200}), View(Point{int16_t(inTop + 30), 260}));
            Serve();
            return dragged;
        };
        ASSERT_TRUE(Type('S'));   // the rectangle tool, pinned
        ASSERT_TRUE(draw(100));
        EXPECT_EQ(fDoc->GetSelection().size(), 1u) << "the drawn rectangle";
        EXPECT_NE(fDoc->GetFirstObject(1)->GetNextObject(), nullptr);
        EXPECT_EQ(fEditor->GetCurrentTool(), 170);
        EXPECT_EQ(fWindow->GetLong("fe_tool_select"), 9);

        // The oval (index 3 of "P9") clicked in its pop-up: drawn once, then
        // back to the arrow, which the tool bar shows.
        fWindow->ClickToolButton(9, 3);
        EXPECT_EQ(fEditor->GetCurrentTool(), 173);
        EXPECT_EQ(fWindow->GetLong("fe_tool_perm"), 0);
        ASSERT_TRUE(draw(160));
        EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Arrow);
        EXPECT_EQ(fWindow->GetLong("fe_tool_select"), 12);
        EXPECT_EQ(fWindow->GetLong("fe_tool_perm"), 12);
        EXPECT_EQ(fWindow->GetLong("P12"), 0);
        int objects = 0;
        for (::LayoutObject* o = fDoc->GetFirstObject(1); o != nullptr; o = o->GetNextObject())
            ++objects;
        EXPECT_EQ(objects, 3);
    });
}

TEST_F(BinaryEditorToolBar, TheButtonsFollowTheSelectionTheLockAndTheViewOptions)
{
    OnEditor([&] {
        // Two more rectangles beside the first.
        for (int16_t left : {200, 300}) {
            ::LayoutObject* o = fDoc->CreateNewObject(1, Point{40, left}, true, true);
            ASSERT_NE(o, nullptr);
            o->SetBounds(Rect{40, left, 90, int16_t(left + 50)});
        }
        std::vector<::LayoutObject*> all;
        for (::LayoutObject* o = fDoc->GetFirstObject(1); o != nullptr; o = o->GetNextObject())
            all.push_back(o);
        ASSERT_EQ(all.size(), 3u);
        struct Row {
            size_t selected;
            bool p16, p17, p18;
            int32_t d16, d17, d18;
        };
        const Row rows[] = {
            {0, false, false, false, 1, 1, 1},
            {1, false, false, true, 1, 1, 0},
            {2, true, false, true, 0, 1, 0},
            {3, true, true, true, 0, 0, 0},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.selected);
            fEditor->DeselectObjects();
            for (size_t i = 0; i < row.selected; ++i)
                all[i]->SelectObject();
            fWindow->UpdateToolBar();
            EXPECT_EQ(fWindow->IsEnabled("P16"), row.p16);
            EXPECT_EQ(fWindow->IsEnabled("P17"), row.p17);
            EXPECT_EQ(fWindow->IsEnabled("P18"), row.p18);
            EXPECT_EQ(fWindow->IsEnabled("P19"), row.p18);
            EXPECT_EQ(fWindow->GetLong("D16"), row.d16);
            EXPECT_EQ(fWindow->GetLong("D17"), row.d17);
            EXPECT_EQ(fWindow->GetLong("D18"), row.d18);
        }
        // A click selects through the window: the tool bar follows at once.
        fEditor->DeselectObjects();
        fWindow->UpdateToolBar();
        fDriver.Idle(40);
        ASSERT_TRUE(fDriver.Click(fWindow->GetWindow(), View(Point{75, 100})));
        Serve();
        EXPECT_TRUE(fWindow->IsEnabled("P18"));
        EXPECT_FALSE(fWindow->IsEnabled("P16"));

        // The markers are shown (the user's record): bit 5 of the view options.
        EXPECT_EQ(fWindow->GetLong("fe_display"), 32);
        fEditor->ShowHideRulers();
        fWindow->UpdateToolBar();
        EXPECT_EQ(fWindow->GetLong("fe_display"), 32 | 2);

        // Another user holds the lock: the indicator says so, no button that
        // changes the form is on.
        EXPECT_EQ(fWindow->GetLong("P50"), 0);
        fEditor->SetLockRequest([](bool) { return false; });
        EXPECT_TRUE(fEditor->Lock(false, false));
        all[0]->SelectObject();
        all[1]->SelectObject();
        fWindow->UpdateToolBar();
        EXPECT_EQ(fWindow->GetLong("P50"), 1);
        EXPECT_FALSE(fWindow->IsEnabled("P16"));
        EXPECT_FALSE(fWindow->IsEnabled("P18"));
    });
}

TEST_F(BinaryEditorToolBar, TheViewAndItsScrollBarsFollowTheWindowsSizeDownToItsLeast)
{
    OnEditor([&] {
        LayoutEditor& editor = *fEditor;
        const VWindow& window = fWindow->GetWindow();
        EXPECT_TRUE(editor.AreScrollBarsShown());
        // The view is the editing area under the dialog's tool bar, and
        // grows with the window.
        const VRect before = editor.GetViewRect();
        const VRect content = window.GetContentRect();
        EXPECT_EQ(editor.GetScrollBarRect(false).GetRight(), before.width) << "along the right edge";
        VWindowServer::Get().UserResizeTo(window, content.width + 260, content.height + 180);
        Serve();
        const VRect view = editor.GetViewRect();
        EXPECT_EQ(view.width, before.width + 260);
        EXPECT_EQ(view.height, before.height + 180);
        EXPECT_EQ(editor.GetScrollBarRect(false).GetRight(), view.width);
        EXPECT_EQ(editor.GetScrollBarRect(true).GetBottom(), view.height);
        EXPECT_EQ(editor.GetContentRect().width, view.width - LayoutEditor::kScrollBarSize);
        // A press on the vertical bar's down arrow scrolls, wherever it went.
        const VRect bar = editor.GetScrollBarRect(false);
        const VPoint arrow = fWindow->ViewToWindow(Point{int16_t(bar.GetBottom() - 3), int16_t(bar.x + 7)});
        EXPECT_TRUE(fDriver.Click(window, arrow));
        Serve();
        EXPECT_EQ(editor.GetScrollBar(false).value, 2);
        EXPECT_TRUE(fDoc->GetSelection().empty());
        // Held down, the arrow scrolls again at each tick until the
        // release, however many idle passes the window makes in a tick.
        EXPECT_TRUE(fDriver.MouseDown(window, arrow));
        Serve();
        Serve();
        EXPECT_EQ(editor.GetScrollBar(false).value, 4);
        for (const int32_t expected : {6, 8, 10}) {
            fDriver.Idle(1);
            Serve();
            Serve();
            EXPECT_EQ(editor.GetScrollBar(false).value, expected);
        }
        EXPECT_TRUE(fDriver.MouseUp(window, arrow));
        Serve();
        fDriver.Idle(3);
        Serve();
        EXPECT_EQ(editor.GetScrollBar(false).value, 10) << "released: no more";
        // Smaller than its least size (its dialog's form's), the window
        // stays at it.
        VWindowServer::Get().UserResizeTo(window, 100, 100);
        Serve();
        EXPECT_EQ(window.GetContentRect().width, VFormEditorDialogDelegate_IFF::kMinDialogWidth);
        EXPECT_EQ(window.GetContentRect().height, VFormEditorDialogDelegate_IFF::kMinDialogHeight);
        // The size is the user's next time.
        VWindowServer::Get().UserResizeTo(window, content.width + 100, content.height + 50);
        Serve();
        VFormEditorMgr_JSON::CloseAllEditors();
        VFormEditorDialogDelegate_IFF* again =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetWindow().GetContentRect().width, content.width + 100);
        EXPECT_EQ(again->GetLayoutEditor()->GetViewRect().height, before.height + 50);
    });
}

TEST_F(BinaryEditorToolBar, ThePointerOverTheViewShowsTheEditorsCursor)
{
    OnEditor([&] {
        // The rectangle {40, 50, 90, 150} selected: its right knob resizes
        // sideways, its bottom one up and down; the hand tool shows the hand.
        fEditor->SelectObject(fDoc->GetFirstObject(1));
        struct Row {
            const char* what;
            Point at;
            char key;
            VCursorKind cursor;
        };
        const Row rows[] = {
            {"the right knob", Point{65, 150}, 0, VCursorKind::kResizeLeftRight},
            {"the bottom knob", Point{90, 100}, 0, VCursorKind::kResizeUpDown},
            {"the empty form", Point{200, 300}, 0, VCursorKind::kArrow},
            {"the hand tool", Point{200, 300}, 'H', VCursorKind::kHand},
            {"a drawing tool", Point{200, 300}, 'S', VCursorKind::kCrosshair},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            if (row.key != 0)
                ASSERT_TRUE(Type(row.key));
            (void)fDriver.MouseMove(fWindow->GetWindow(), View(row.at));
            Serve();
            EXPECT_EQ(VCursorManager::Get().GetCurrent(), row.cursor);
        }
    });
}

TEST_F(BinaryEditorToolBar, TheSecondaryButtonOpensTheFormsContextMenu)
{
    OnEditor([&] {
        const bool rulers = fEditor->AreRulersShown();
        VScriptedAnswers::Get().Reset();
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("layouteditorRulers")));
        const VPoint at = fWindow->GetWindow().LocalToGlobal(View(Point{200, 300}));
        VWindowServer& server = VWindowServer::Get();
        EXPECT_TRUE(server.PostMouse(kEventSub_MouseDown, at, 0, fWindow->GetWindow(), 2));
        (void)server.PostMouse(kEventSub_MouseUp, at, 0, fWindow->GetWindow(), 2);
        Serve();
        EXPECT_EQ(fEditor->AreRulersShown(), !rulers) << "the item chosen in the menu";
        EXPECT_TRUE(fDoc->GetSelection().empty());
        VScriptedAnswers::Get().Reset();
    });
}

// The window is the form editor's dialog: a tool chosen in a pop-up of the
// window, the zoom pop-up and the page arrows clicked there drive the
// editor, and the dialog's variables and the window's indicators follow
// the tool keys, the selection and the pages.
TEST_F(BinaryEditorToolBar, TheDialogsControlsDriveTheEditorAndFollowIt)
{
    OnEditor([&] {
        V8ZDialog* dialog = fWindow->Get8ZDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetFormName().ToStdString(), "Form_Editor");
        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(fWindow->GetWindow()));
        ASSERT_NE(entry, nullptr);
        auto center = [&](const char* inName) {
            VFormObject_runtime* object = entry->FindObjectByName(VString(inName));
            EXPECT_NE(object, nullptr) << inName;
            const VRect r = object != nullptr ? object->GetViewRect() : VRect{};
            return VPoint{r.x + r.width / 2, r.y + r.height / 2};
        };
        auto text = [&](const char* inName) {
            VFormObject_runtime* object = entry->FindObjectByName(VString(inName));
            return object != nullptr ? entry->GetObjectValueText(object).ToStdString() : std::string("<none>");
        };
        auto click = [&](const char* inName) {
            EXPECT_TRUE(fDriver.Click(fWindow->GetWindow(), center(inName))) << inName;
            Serve();
            fDriver.Idle(40);
        };
        const VString variable("fe_tool_select");
        // The oval chosen among the shapes' tools of the window.
        click("P9.4");
        EXPECT_EQ(fEditor->GetCurrentTool(), 173);
        EXPECT_EQ(dialog->GetLong(variable), 9);
        EXPECT_EQ(dialog->GetArraySelection(VString("P9")), 4);
        // A tool key: the dialog shows the text tool's button chosen.
        ASSERT_TRUE(Type('T'));
        EXPECT_EQ(fEditor->GetCurrentTool(), 20);
        EXPECT_EQ(dialog->GetLong(variable), 1);
        EXPECT_EQ(dialog->GetLong(VString("fe_tool_perm")), 1);
        // 400% from the zoom pop-up.
        fDriver.AnswerNextMenuItem(VString("400%"));
        click("tZoom.choose");
        EXPECT_EQ(fEditor->ZoomFactor(), 4.0);
        EXPECT_EQ(dialog->GetArraySelection(VString("tZoom")), 4);
        // The page arrows, and the indicator that follows the pages.
        Serve();
        EXPECT_EQ(text("vCurrentPage"), "1/1");
        click("T40");
        EXPECT_EQ(fDoc->GetCurrentPage(), 0);
        Serve();
        EXPECT_EQ(text("vCurrentPage"), "0/1");
        EXPECT_FALSE(dialog->GetEnabled(VString("T40"), false));
        click("T41");
        EXPECT_EQ(fDoc->GetCurrentPage(), 1);
        // The selection: the arrangement tools that need one follow it.
        EXPECT_FALSE(dialog->GetEnabled(VString("P18"), false));
        fEditor->SelectObject(fDoc->GetFirstObject(1));
        fWindow->UpdateToolBar();
        EXPECT_TRUE(dialog->GetEnabled(VString("P18"), false));
        EXPECT_EQ(dialog->GetLong(VString("D18")), 0);
    });
}

TEST_F(BinaryEditorToolBar, ArrangementZoomPageAndLayerActionsReachTheEditor)
{
    OnEditor([&] {
        ::LayoutObject* second = fDoc->CreateNewObject(1, Point{120, 200}, true, true);
        ASSERT_NE(second, nullptr);
        second->SetBounds(Rect{100, 200, 130, 240});
        fEditor->DeselectObjects();
        fDoc->GetFirstObject(1)->SelectObject();
        second->SelectObject();
        const size_t steps = fDoc->GetUndo().CountUndoSteps();

        // Item 2 of the alignment pop-up: the left edges, one undo step.
        fWindow->SetLong("P16", 2);
        fWindow->DoUserAction("P16");
        EXPECT_EQ(second->GetBounds().left, 50);
        EXPECT_EQ(fDoc->GetFirstObject(1)->GetBounds().left, 50);
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), steps + 1);
        // Item 5: the bottom edges.
        fWindow->SetLong("P16", 5);
        fWindow->DoUserAction("P16");
        EXPECT_EQ(second->GetBounds().bottom, 130);
        EXPECT_EQ(fDoc->GetFirstObject(1)->GetBounds().bottom, 130);

        // The zoom buttons and pop-up, and the zoom shown.
        fWindow->DoUserAction("T32");
        EXPECT_EQ(fEditor->ZoomFactor(), 2.0);
        EXPECT_EQ(fWindow->GetLong("tZoom"), 3);
        fWindow->SetLong("tZoom", 1);
        fWindow->DoUserAction("tZoom");
        EXPECT_EQ(fEditor->ZoomFactor(), 0.5);
        fWindow->DoUserAction("T31");
        EXPECT_EQ(fWindow->GetLong("tZoom"), 2);

        // The page buttons and the page indicator: page 0 has no page before.
        EXPECT_EQ(fWindow->GetText("vCurrentPage"), "1/1");
        EXPECT_TRUE(fWindow->IsEnabled("T40"));
        fWindow->DoUserAction("T40");
        EXPECT_EQ(fDoc->GetCurrentPage(), 0);
        EXPECT_EQ(fWindow->GetText("vCurrentPage"), "0/1");
        EXPECT_FALSE(fWindow->IsEnabled("T40"));
        EXPECT_TRUE(fWindow->IsEnabled("T41")) << "a new page can always follow";
        fWindow->DoUserAction("T41");
        EXPECT_EQ(fWindow->GetText("vCurrentPage"), "1/1");
        // The page indicator's pop-up goes to the page chosen; none chosen
        // stays.
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("page0")));
        fWindow->DoUserAction("vCurrentPage");
        EXPECT_EQ(fDoc->GetCurrentPage(), 0);
        EXPECT_EQ(fWindow->GetText("vCurrentPage"), "0/1");
        VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
        fWindow->DoUserAction("vCurrentPage");
        EXPECT_EQ(fDoc->GetCurrentPage(), 0);
        VScriptedAnswers::Get().Reset();

        // The layer new objects go to shows from 1.
        fEditor->SetActiveLayer(3);
        fWindow->UpdateToolBar();
        EXPECT_EQ(fWindow->GetLong("vNum_Calque"), 4);

        // The badges pop-up: item 4 shows badge 4.
        fWindow->SetLong("fe_visu_item", 4);
        fWindow->DoUserAction("fe_visu_item");
        EXPECT_EQ(fEditor->ExtraDescription(), 4u);
        // Names the tool bar has not do nothing.
        fWindow->DoUserAction("Q7");
        fWindow->DoUserAction("P99");
        fWindow->DoUserAction("");
        EXPECT_EQ(fEditor->ExtraDescription(), 4u);
    });
}

namespace {

xvfb::Server* sBinaryEditorXvfb = nullptr;

class BinaryEditorXvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
            return;
        sBinaryEditorXvfb = xvfb::StartForProcess();
    }
    void TearDown() override
    {
        SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
        VWindowServer::Get().Reset();
        delete sBinaryEditorXvfb;
        sBinaryEditorXvfb = nullptr;
    }
};

const auto* const sBinaryEditorEnvironment = ::testing::AddGlobalTestEnvironment(new BinaryEditorXvfbEnvironment);

class BinaryEditorRealWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        // Installed, the display must start: a display that does not is a
        // failure, never a skip.
        ASSERT_TRUE(sBinaryEditorXvfb != nullptr && sBinaryEditorXvfb->IsRunning()) << "Xvfb did not start";
        SetPreferredWindowBackend(EWindowBackendKind::kGtk);
        fServer.Reset();
        ASSERT_TRUE(fServer.IsOnDisplay());
        VWindowMgr::Get().Reset();
        VFormEditorMgr_IFF::Install();
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
        StoreMarkerForm(fStore);
        // The windows open on the editor's process; the display is served
        // at each turn.
        fProcess = std::make_unique<formtest::EditorProcess>();
        ASSERT_TRUE(fProcess->IsStarted());
        fProcess->SetServe([this] {
            (void)fServer.ServePlatformEvents();
            fServer.UpdateAll();
            SyncGtkDisplay();
        });
    }
    void TearDown() override
    {
        if (sBinaryEditorXvfb == nullptr || !sBinaryEditorXvfb->IsRunning())
            return;
        if (fProcess)
            EXPECT_TRUE(fProcess->Run([] { VFormEditorMgr_JSON::CloseAllEditors(); }));
        fProcess.reset();
        VFormEditorMgr_JSON::DeInit();
        VWindowMgr::Get().Reset();
        SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
        fServer.Reset();
    }
    void Serve() { fProcess->Turn(); }
    bool ServeUntil(const std::function<bool()>& inCondition)
    {
        return xvfb::ServeUntil([this] { Serve(); }, inCondition);
    }
    void Xdotool(const std::vector<std::string>& inArgs)
    {
        EXPECT_TRUE(xvfb::XdotoolServing(inArgs, [this] { Serve(); }));
    }
    VFormEditorDialogDelegate_IFF* Open()
    {
        VFormEditorDialogDelegate_IFF* window = nullptr;
        EXPECT_TRUE(fProcess->Run([&] {
            window = VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        }));
        return window;
    }
    void CloseAll()
    {
        EXPECT_TRUE(fProcess->Run([] { VFormEditorMgr_JSON::CloseAllEditors(); }));
    }

    std::unique_ptr<formtest::EditorProcess> fProcess;
    FormWindowStore fStore;
    VWindowServer& fServer = VWindowServer::Get();
};

}   // namespace

TEST_F(BinaryEditorRealWindow, AMarkerDraggedWithTheMouseIsInTheStoredForm)
{
    // (The window paints as it opens on its process.)
    const uint64_t painted = GetGtkPaintCount();
    VFormEditorDialogDelegate_IFF* window = Open();
    ASSERT_NE(window, nullptr);
    fServer.Update(window->GetWindow());
    ASSERT_TRUE(ServeUntil([&] { return GetGtkWindowXID(window->GetWindow()) != 0 && GetGtkPaintCount() > painted; }));

    // The header line pressed, dragged 40 pixels down in steps.
    const int16_t header = window->GetLayoutEditor()->FormToScreen(int16_t(60), false);
    const VPoint from = window->GetWindow().LocalToGlobal(window->ViewToWindow(Point{header, 200}));
    const std::string x = std::to_string(int(from.x));
    Xdotool({"mousemove", "--sync", x, std::to_string(int(from.y))});
    Xdotool({"mousedown", "1"});
    for (int step = 1; step <= 4; ++step)
        Xdotool({"mousemove", "--sync", x, std::to_string(int(from.y) + 10 * step)});
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(ServeUntil([&] { return window->GetDocument()->GetHeader().properties.lineArray[1] == 100; }))
        << window->GetDocument()->GetHeader().properties.lineArray[1];

    CloseAll();
    const auto lines = StoredLines(fStore);
    EXPECT_EQ(lines[1], 100);
    EXPECT_EQ(lines[2], 150);
}

// On the display, closing a changed form asks Save / Don't Save / Cancel,
// and each button does what it says to the stored form and the window.
TEST_F(BinaryEditorRealWindow, ClosingAChangedFormAsksAndEachAnswerDoesWhatItSays)
{
    struct Case {
        const char* answer;
        int32_t button;
        bool closed;
        int16_t stored;   // the body marker stored after the answer
    };
    for (const Case& c :
         {Case{"Cancel", 2, false, 150}, Case{"Don't Save", 1, true, 150}, Case{"Save", 0, true, 160}}) {
        SCOPED_TRACE(c.answer);
        StoreMarkerForm(fStore);
        VFormEditorDialogDelegate_IFF* window = Open();
        ASSERT_NE(window, nullptr);
        const VWindow shown = window->GetWindow();
        bool moved = false;
        ASSERT_TRUE(fProcess->Run([&] {
            const int16_t body = window->GetLayoutEditor()->FormToScreen(int16_t(150), false);
            moved = window->BeginMarkerDrag(body) && window->EndMarkerDrag(int16_t(body + 10));
        }));
        ASSERT_TRUE(moved);
        VScriptedAnswers::Get().Reset();
        VScriptedAnswers::Get().Push(VScriptedAnswer::Button(c.button));
        ASSERT_TRUE(fProcess->Run([&] { VWindowServer::Get().RequestClose(shown); }));
        for (int turn = 0; turn < 4; ++turn)
            Serve();
        VScriptedQuestion asked;
        ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(asked)) << "closing asked nothing";
        EXPECT_EQ(asked.fChoices, (std::vector<VString>{VString("Save"), VString("Don't Save"), VString("Cancel")}));
        EXPECT_EQ(shown.IsClosed(), c.closed);
        EXPECT_EQ(StoredLines(fStore)[2], c.stored);
        if (!c.closed) {
            EXPECT_TRUE(window->GetDocument()->IsDirty()) << "Cancel keeps the changes in the window";
            // Closed again, the window asks once more: Don't Save drops
            // the changes this time.
            VScriptedAnswers::Get().Push(VScriptedAnswer::Button(1));
            ASSERT_TRUE(fProcess->Run([&] { VWindowServer::Get().RequestClose(shown); }));
            for (int turn = 0; turn < 4; ++turn)
                Serve();
            EXPECT_TRUE(shown.IsClosed());
            EXPECT_EQ(StoredLines(fStore)[2], 150);
        }
        VScriptedAnswers::Get().Reset();
    }
}

TEST_F(BinaryEditorRealWindow, ATextTypedInPlaceWithTheKeyboardIsDrawnAndStored)
{
    StoreTextForm(fStore);
    const uint64_t painted = GetGtkPaintCount();
    VFormEditorDialogDelegate_IFF* window = Open();
    ASSERT_NE(window, nullptr);
    fServer.Update(window->GetWindow());
    ASSERT_TRUE(ServeUntil([&] { return GetGtkWindowXID(window->GetWindow()) != 0 && GetGtkPaintCount() > painted; }));
    LayoutEditor& editor = *window->GetLayoutEditor();

    // A click selects the text, Return opens it in place, the keys typed
    // replace it and Escape gives it to the object.
    Point at{50, 100};
    editor.FormToScreen(&at);
    const VPoint where = window->GetWindow().LocalToGlobal(window->ViewToWindow(at));
    const std::string xid = std::to_string(GetGtkWindowXID(window->GetWindow()));
    Xdotool({"mousemove", "--sync", std::to_string(int(where.x)), std::to_string(int(where.y))});
    Xdotool({"click", "1"});
    ASSERT_TRUE(ServeUntil([&] { return !window->GetDocument()->GetSelection().empty(); }))
        << "the click did not select";
    Xdotool({"windowfocus", "--sync", xid});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(ServeUntil([&] { return editor.GetEditView() != nullptr; })) << "Return did not open the text";
    Xdotool({"type", "New"});
    ASSERT_TRUE(ServeUntil([&] { return editor.GetEditView()->GetText() == VString("New"); }));
    bool drawn = false;
    EXPECT_TRUE(fProcess->Run([&] { drawn = WindowDraws(window->GetWindow(), "New"); }));
    EXPECT_TRUE(drawn) << "the typed text is not drawn in the window";
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(ServeUntil([&] { return editor.GetEditObject() == nullptr; })) << "Escape did not end it";

    CloseAll();
    EXPECT_EQ(StoredFirstText(fStore), VString("New"));
}

TEST_F(BinaryEditorRealWindow, AnObjectDraggedWithTheMouseIsInTheStoredForm)
{
    StoreObjectForm(fStore);
    // (The window paints as it opens on its process.)
    const uint64_t painted = GetGtkPaintCount();
    VFormEditorDialogDelegate_IFF* window = Open();
    ASSERT_NE(window, nullptr);
    fServer.Update(window->GetWindow());
    ASSERT_TRUE(ServeUntil([&] { return GetGtkWindowXID(window->GetWindow()) != 0 && GetGtkPaintCount() > painted; }));

    // The rectangle pressed inside, dragged 40 pixels right in steps.
    Point at{75, 100};   // away from the marker lines (60, 150, 250)
    window->GetLayoutEditor()->FormToScreen(&at);
    const VPoint from = window->GetWindow().LocalToGlobal(window->ViewToWindow(at));
    const std::string y = std::to_string(int(from.y));
    Xdotool({"mousemove", "--sync", std::to_string(int(from.x)), y});
    Xdotool({"mousedown", "1"});
    for (int step = 1; step <= 4; ++step)
        Xdotool({"mousemove", "--sync", std::to_string(int(from.x) + 10 * step), y});
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(ServeUntil([&] { return window->GetDocument()->GetFirstObject(1)->GetBounds().left == 90; }))
        << window->GetDocument()->GetFirstObject(1)->GetBounds().left;

    CloseAll();
    EXPECT_EQ(StoredFirstBounds(fStore).left, 90);
}

TEST_F(BinaryEditorRealWindow, AFormOfABinaryDatabaseKeepsAnObjectDraggedWithTheMouse)
{
    formtest::BinaryFormDatabase base("binary_editor_window");
    ASSERT_TRUE(base.IsOpen());
    const int32_t id = base.AddForm("Entry", Rect{40, 50, 90, 150});
    // Opened as the Design mode's Open Form does, once it has the form.
    const uint64_t painted = GetGtkPaintCount();
    bool opened = false;
    ASSERT_TRUE(fProcess->Run([&] { opened = VFormEditorMgr_JSON::Get()->EditBinaryForm(base.GetDatabase(), id); }));
    ASSERT_TRUE(opened);
    auto* window =
        dynamic_cast<VFormEditorDialogDelegate_IFF*>(VFormEditorMgr_IFF::Get()->FindEditor(base.GetDatabase(), id));
    ASSERT_NE(window, nullptr);
    // Titled as every form editor's window is.
    VString title;
    VFormInfo::GetWindowTitle(nullptr, VString("Entry"), title, false);
    EXPECT_EQ(window->GetWindow().GetTitle().ToStdString(), title.ToStdString());
    fServer.Update(window->GetWindow());
    ASSERT_TRUE(ServeUntil([&] { return GetGtkWindowXID(window->GetWindow()) != 0 && GetGtkPaintCount() > painted; }));

    Point at{75, 100};
    window->GetLayoutEditor()->FormToScreen(&at);
    const VPoint from = window->GetWindow().LocalToGlobal(window->ViewToWindow(at));
    const std::string y = std::to_string(int(from.y));
    Xdotool({"mousemove", "--sync", std::to_string(int(from.x)), y});
    Xdotool({"mousedown", "1"});
    for (int step = 1; step <= 4; ++step)
        Xdotool({"mousemove", "--sync", std::to_string(int(from.x) + 10 * step), y});
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(ServeUntil([&] { return window->GetDocument()->GetFirstObject(1)->GetBounds().left == 90; }))
        << window->GetDocument()->GetFirstObject(1)->GetBounds().left;

    CloseAll();
    EXPECT_EQ(base.StoredFirstBounds(id).left, 90) << "the database holds the moved rectangle";
}

namespace {

std::vector<int32_t>& AskedBars()
{
    static std::vector<int32_t> sAsked;
    return sAsked;
}

int32_t sEditorDesignProcess = -1;

}   // namespace

// The window of a binary form, activated in the Design process, asks for
// the form editor's standard bar; in another process it leaves the bar.
TEST_F(BinaryEditorWindow, ActivatedInTheDesignProcessItAsksForTheFormEditorsBar)
{
    OnEditor([&] {
        AskedBars().clear();
        VFormEditorMenuServices services;
        services.fSetStandardMenuBar = [](int32_t inKind) { AskedBars().push_back(inKind); };
        formeditor_SetMenuServices(services);
        const int32_t process = theprocessid;
        sEditorDesignProcess = process;
        db_SetDesignProcessNumberProc([] { return sEditorDesignProcess; });

        VFormEditorDialogDelegate_IFF* window =
            VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(AskedBars(), std::vector<int32_t>{2});
        window->CloseWindow();

        sEditorDesignProcess = process + 1;
        window = VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kWindowFormID, kWindowUser);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(AskedBars().size(), 1u) << "not the Design process";
        window->CloseWindow();

        db_SetDesignProcessNumberProc(nullptr);
        formeditor_SetMenuServices(VFormEditorMenuServices());
    });
}
