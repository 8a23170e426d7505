// The property list window of binary forms, headless: a binary form's
// editor window opens it with Space, it shows the selection's rows under
// their themes and follows the editor's selection and changes; its object
// pop-up selects in the editor; a value typed in it is one undo step of the
// form; closing it closes the editor's list, and an editor that goes
// leaves it empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/formeditor/support/MemoryResourceStore.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/VGuiDriver.h"
#include "tests/formeditor/support/EditorProcess.h"
#include "tests/formeditor/support/EditorWindowsRouter.h"
#include "tests/interpreter/support/ProcessTurns.h"

using namespace ovak;

namespace {

constexpr int32_t kFormID = 16002;
constexpr uint32_t kUser = 3;

// A form of 400 by 300 with two rectangles on page 1 (top, left, bottom,
// right): A at {40, 50, 90, 150} and B at {100, 200, 150, 260}, nothing
// selected.
void StoreTwoRectangles(formtest::MemoryStore& ioStore)
{
    VIFFLayoutContent doc;
    doc.GetHeader().properties.infoVersion = 1;
    doc.GetHeader().sizeX = 400;
    doc.GetHeader().sizeY = 300;
    doc.SetCurrentPage(1);
    const Rect bounds[] = {{40, 50, 90, 150}, {100, 200, 150, 260}};
    for (const Rect& r : bounds) {
        ::LayoutObject* rect = doc.CreateNewObject(1, Point{r.top, r.left}, true, true);
        ASSERT_NE(rect, nullptr);
        rect->SetBounds(r);
        rect->DeselectObject();
    }
    std::vector<uint8_t> bytes;
    ASSERT_EQ(doc.PackFormat(bytes), 0);
    ioStore.fBlocks[{VFormEditorDialogDelegate_IFF::kFormResourceType, kFormID}] = bytes;
}

const auto* sPropertyWindowProcessesEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

class BinaryPropertyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application's binary description.
        VPropListState& state = PropList_GetState();
        if (state.fDescription.IsUndefined()) {
            std::ifstream in(std::filesystem::path(OVAK_SOURCE_DIR) / "app_resources" / "PropertyList.json",
                             std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const std::string bytes = text.str();
            ASSERT_EQ(VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), state.fDescription), VE_OK);
        }
        VFormEditorMgr_IFF::Install();
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
        StoreTwoRectangles(fStore);
        // The editor's window opens on the editor's process, on the
        // display; the property list goes to the scripted user.
        fProcess = std::make_unique<formtest::EditorProcess>();
        ASSERT_TRUE(fProcess->IsStarted());
        fRouter = std::make_unique<EditorWindowsRouter>(fProcess->GetPresenter(), fUser);
        OnEditor([this] {
            fWindow = VDesignFormEditorDialogDelegate_IFF::OpenForm(nullptr, &fStore, kFormID, kUser);
            if (fWindow == nullptr)
                return;
            // Wide enough for the tool bar's pictures to take two rows, so
            // that the view shows the form down to the points the tests
            // press.
            const VRect content = fWindow->GetWindow().GetContentRect();
            VWindowServer::Get().UserResizeTo(fWindow->GetWindow(), std::max(content.width, 1200.0),
                                              std::max(content.height, 560.0));
            Serve();
        });
        ASSERT_NE(fWindow, nullptr);
        fEditor = fWindow->GetLayoutEditor();
        fDoc = fWindow->GetDocument();
        fA = fDoc->GetFirstObject(1);
        ASSERT_NE(fA, nullptr);
        fB = fA->GetNextObject();
        ASSERT_NE(fB, nullptr);
    }
    void TearDown() override
    {
        if (fProcess)
            EXPECT_TRUE(fProcess->Run([] {
                if (PropertiesDelegate* open = VFormEditorMgr_IFF::Get()->GetCurrentPropertyList())
                    open->CloseWindow();
                VFormEditorMgr_JSON::CloseAllEditors();
            }));
        fRouter.reset();
        fProcess.reset();
        VFormEditorMgr_JSON::DeInit();
        ILayoutPropertyWindow::Install(nullptr);
    }
    void OnEditor(const std::function<void()>& inSteps) { ASSERT_TRUE(fProcess->Run(inSteps)); }
    // The events the driver posted, served on the editor's process.
    static void Serve() { formtest::EditorProcess::ServeEvents(); }
    // Space in the editor's window, as the user opens the list.
    PropertiesDelegate* OpenBySpace()
    {
        EXPECT_TRUE(fDriver.Key(49, 0, VString(" "), fWindow->GetWindow()));
        Serve();
        return VFormEditorMgr_IFF::Get()->GetCurrentPropertyList();
    }
    std::vector<std::string> Array(PropertiesDelegate& inList, const char* inName) const
    {
        std::vector<VString> texts;
        EXPECT_TRUE(inList.GetDialog()->GetTextArray(VString(inName), texts)) << inName;
        std::vector<std::string> out;
        for (const VString& t : texts)
            out.push_back(t.ToStdString());
        return out;
    }
    std::string Value(PropertiesDelegate& inList, int32_t inProperty) const
    {
        return inList.GetValueText(inProperty).ToStdString();
    }
    size_t Beeps() const { return VSound::GetPlayed().size(); }

    ApplicationStrings fStrings;
    dialogtest::ScriptedUser fUser;
    VGuiDriver fDriver;
    formtest::MemoryStore fStore;
    VFormEditorDialogDelegate_IFF* fWindow = nullptr;
    LayoutEditor* fEditor = nullptr;
    VIFFLayoutContent* fDoc = nullptr;
    ::LayoutObject* fA = nullptr;
    ::LayoutObject* fB = nullptr;
    std::unique_ptr<formtest::EditorProcess> fProcess;
    std::unique_ptr<EditorWindowsRouter> fRouter;
};

}   // namespace

TEST_F(BinaryPropertyWindow, SpaceOpensTheWindowOnTheSelectionAndItFollowsTheEditor)
{
    OnEditor([&] {
        fEditor->SelectObject(fA);
        PropertiesDelegate* list = OpenBySpace();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(fUser.fShown, std::vector<std::string>{"New_Property_List"});
        EXPECT_EQ(list->GetEditor(), fEditor);
        ASSERT_NE(fEditor->GetPropertyList(), nullptr);

        // The name first, then the themes' rows: the dialog's arrays hold what
        // the editor's list reads.
        ASSERT_EQ(list->FindRow(201), 1);
        const int32_t width = list->FindRow(214);
        ASSERT_GT(width, 1);
        const std::vector<std::string> themes = Array(*list, "array_theme"), names = Array(*list, "array_property"),
                                       values = Array(*list, "array_value");
        ASSERT_EQ(names.size(), size_t(list->GetRowCount()));
        ASSERT_EQ(values.size(), names.size());
        EXPECT_EQ(themes[0], "") << "the name belongs to no theme";
        EXPECT_EQ(themes[size_t(width - 1)], "Coordinates");
        EXPECT_EQ(names[size_t(width - 1)], fEditor->GetPropertyList()->FindRow(214)->name.ToStdString());
        EXPECT_EQ(values[0], fA->GetName().ToStdString());
        EXPECT_EQ(values[size_t(width - 1)], "100");
        EXPECT_EQ(Value(*list, 210), "50");

        // The pop-up names the form, then the objects of the page; the
        // selected one is chosen.
        const std::vector<std::string> popup = Array(*list, "dropObject");
        ASSERT_EQ(popup.size(), 4u);
        EXPECT_EQ(popup[1], "-");
        EXPECT_EQ(popup[2], fA->GetName().ToStdString());
        EXPECT_EQ(popup[3], fB->GetName().ToStdString());
        EXPECT_EQ(list->GetDialog()->GetArraySelection(VString("dropObject")), 3);

        // A click on B in the editor: the window shows B.
        Point at{125, 230};
        fEditor->FormToScreen(&at);
        fDriver.Idle(40);
        ASSERT_TRUE(fDriver.Click(fWindow->GetWindow(), fWindow->ViewToWindow(at)));
        Serve();
        ASSERT_TRUE(fB->IsSelected());
        EXPECT_EQ(Value(*list, 210), "200");
        EXPECT_EQ(Value(*list, 214), "60");
        EXPECT_EQ(list->GetDialog()->GetArraySelection(VString("dropObject")), 4);

        // Choosing A in the pop-up selects it in the editor.
        list->GetDialog()->SetArraySelection(VString("dropObject"), 3);
        list->GetDialog()->DoObjectAction(VString("dropObject"));
        EXPECT_TRUE(fA->IsSelected());
        EXPECT_FALSE(fB->IsSelected());
        EXPECT_EQ(Value(*list, 210), "50");

        // Both selected: their lefts differ.
        fB->SelectObject();
        fEditor->UpdateMenusAndTools();
        EXPECT_EQ(Value(*list, 210), "") << "mixed";
        EXPECT_EQ(list->GetDialog()->GetArraySelection(VString("dropObject")), 0) << "no one entry is the selection";

        // The form's entry deselects everything: the form's own rows show.
        list->GetDialog()->SetArraySelection(VString("dropObject"), 1);
        list->GetDialog()->DoObjectAction(VString("dropObject"));
        EXPECT_TRUE(fDoc->GetSelection().empty());
        EXPECT_EQ(list->FindRow(201), 0);
        EXPECT_EQ(list->FindRow(210), 0);
        EXPECT_GT(list->FindRow(60), 0) << "the body marker";
        EXPECT_EQ(Array(*list, "array_theme")[size_t(list->FindRow(60) - 1)], "Form");
    });
}

TEST_F(BinaryPropertyWindow, AValueTypedInTheWindowIsOneUndoStepAndBadValuesChangeNothing)
{
    OnEditor([&] {
        fEditor->SelectObject(fA);
        PropertiesDelegate* list = OpenBySpace();
        ASSERT_NE(list, nullptr);
        const size_t steps = fDoc->GetUndo().CountUndoSteps();
        ASSERT_TRUE(list->EditValue(214, VString(" 75 ")));
        EXPECT_EQ(fA->GetWidth(), 75);
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), steps + 1);
        EXPECT_EQ(Value(*list, 214), "75") << "the window follows the change";
        EXPECT_TRUE(fDoc->IsDirty());

        // Texts that are no value of the row, or rows that are not shown:
        // a beep each, the form as it was.
        struct Case {
            int32_t property;
            const char* text;
        };
        const Case refused[] = {{214, "wide"}, {214, ""}, {214, "12px"}, {214, "99999999999"}, {60, "10"}, {9999, "1"}};
        for (const Case& c : refused) {
            const size_t beeps = Beeps();
            EXPECT_FALSE(list->EditValue(c.property, VString(c.text))) << c.property << " " << c.text;
            EXPECT_EQ(Beeps(), beeps + 1) << c.text;
            EXPECT_EQ(fA->GetWidth(), 75) << c.text;
            EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), steps + 1) << c.text;
        }

        // A name is a text: taken as typed.
        ASSERT_TRUE(list->EditValue(201, VString("Frame")));
        EXPECT_EQ(fA->GetName().ToStdString(), "Frame");
        EXPECT_EQ(Array(*list, "dropObject")[2], "Frame") << "the pop-up names it anew";

        // Undo from the window goes back step by step, the window with it
        // (the form is read back: its objects are new ones).
        ASSERT_TRUE(list->DoObjectUndo(list->GetDialog(), nullptr));
        EXPECT_NE(fDoc->GetFirstObject(1)->GetName().ToStdString(), "Frame");
        ASSERT_TRUE(list->DoObjectUndo(list->GetDialog(), nullptr));
        EXPECT_EQ(fDoc->GetFirstObject(1)->GetWidth(), 100);
        EXPECT_EQ(Value(*list, 214), "100");
        ASSERT_TRUE(list->DoObjectRedo(list->GetDialog(), nullptr));
        EXPECT_EQ(Value(*list, 214), "75");
    });
}

TEST_F(BinaryPropertyWindow, ClosingTheWindowClosesTheListAndAnEditorThatGoesLeavesItEmpty)
{
    OnEditor([&] {
        fEditor->SelectObject(fA);
        PropertiesDelegate* list = OpenBySpace();
        ASSERT_NE(list, nullptr);
        // The user closes the window: the editor's list goes with it, and the
        // editor coming to the front does not open it again.
        list->CloseWindow();
        EXPECT_EQ(VFormEditorMgr_IFF::Get()->GetCurrentPropertyList(), nullptr);
        EXPECT_EQ(fEditor->GetPropertyList(), nullptr);
        fWindow->DoDialogDeactivated();
        fWindow->DoDialogActivated();
        EXPECT_EQ(VFormEditorMgr_IFF::Get()->GetCurrentPropertyList(), nullptr);

        // Opened again, then the form's window closes: the window stays and
        // shows nothing.
        list = OpenBySpace();
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->GetRowCount(), 0);
        fWindow->CloseWindow();
        ASSERT_EQ(VFormEditorMgr_IFF::Get()->GetCurrentPropertyList(), list);
        EXPECT_EQ(list->GetEditor(), nullptr);
        EXPECT_EQ(list->GetRowCount(), 0);
        EXPECT_TRUE(Array(*list, "dropObject").empty());
        EXPECT_FALSE(list->EditValue(214, VString("10")));
    });
}

TEST_F(BinaryPropertyWindow, TheTypeRowOffersTheKindsTheSelectionCanBecome)
{
    OnEditor([&] {
        fEditor->SelectObject(fA);
        PropertiesDelegate* list = OpenBySpace();
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->FindRow(200), 0);
        EXPECT_EQ(Value(*list, 200), "Rectangle");
        const std::vector<VString>& offered = fEditor->GetPropertyList()->FindRow(200)->choices;
        auto offers = [&](const char* inName) {
            return std::any_of(offered.begin(), offered.end(),
                               [&](const VString& inChoice) { return inChoice.ToStdString() == inName; });
        };
        EXPECT_TRUE(offers("Oval"));
        EXPECT_TRUE(offers("Button"));
        EXPECT_FALSE(offers("Group")) << "a kind that makes nothing";
        EXPECT_FALSE(offers("List Box")) << "only from a variable";
        EXPECT_FALSE(offers("Field")) << "only from a field";

        // The user picks a kind in the pop-up: the rectangle is an oval, in its
        // place, one undo step.
        const size_t steps = fDoc->GetUndo().CountUndoSteps();
        fDriver.AnswerNextMenuItem(VString("Oval"));
        ASSERT_TRUE(list->ChooseValue(200));
        EXPECT_EQ(fDoc->GetFirstObject(1)->GetObjectKind(), 3);
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), steps + 1);
        EXPECT_EQ(Value(*list, 200), "Oval");
        // Cancelled: nothing changes; a row without choices pops nothing up.
        EXPECT_FALSE(list->ChooseValue(200));
        EXPECT_FALSE(list->ChooseValue(214));
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), steps + 1);
    });
}

// A row that has no value of its own opens its editor when chosen: the
// variable's formula row opens the formula editor on the selected button's
// variable, and what is validated there is the variable, as one undo step.
TEST_F(BinaryPropertyWindow, TheFormulaRowOpensTheFormulaEditorOnTheVariable)
{
    static std::string sShown;
    VIFFLayoutContent::SetFormulaEditor([](int16_t, VString& ioText) {
        sShown = ioText.ToStdString();
        ioText = VString("vTotal");
        return true;
    });
    struct Restore {
        ~Restore() { VIFFLayoutContent::SetFormulaEditor(nullptr); }
    } restore;
    OnEditor([&] {
        auto* button = dynamic_cast<VarObject*>(fDoc->CreateNewObject(14, Point{200, 300}, true, true));
        ASSERT_NE(button, nullptr);
        button->fVariable = VString("vCount");
        fEditor->DeselectObjects();
        fEditor->SelectObject(button);
        PropertiesDelegate* list = OpenBySpace();
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->FindRow(530), 0);
        const size_t steps = fDoc->GetUndo().CountUndoSteps();
        ASSERT_TRUE(list->ChooseValue(530));
        EXPECT_EQ(sShown, "vCount");
        EXPECT_EQ(button->fVariable.ToStdString(), "vTotal");
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), steps + 1);
    });
}
