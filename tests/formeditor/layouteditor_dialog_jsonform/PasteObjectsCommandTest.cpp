// The language's paste into an open project form editor, run from a
// method: the command names the editing area of the running form (a
// built-in dialog's "editor_json"), and the objects its first object
// describes are pasted into the edited form as one undo step, a taken name
// made free; without the second object, on another object, or on a locked
// form nothing changes. A method of a project form editor's window (opened
// through the manager, shown by the editor's language process) pastes into
// that window's form.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "formeditor/layouteditor_dialog_jsonform/detail/VFormObject_LayoutEditor_JSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"
#include "tests/formeditor/support/EditorProcess.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "values/context/VFormContext.h"
#include "values/context/VFormEventSource.h"

using namespace ovak;

namespace paste_objects_command {

// A built-in dialog's form holding the editing area and a plain object.
class EditorDialogForm : public VFormContext {
public:
    bool IsInternalDialog() const override { return true; }
    int32_t GetObjectCount() const override { return int32_t(fObjects.size()); }
    VFormObject* GetObjectAt(int32_t inIndex) const override { return fObjects[size_t(inIndex)]; }
    std::vector<VFormObject*> fObjects;
};

// The form whose event the method's process runs.
class RunningForm : public IFormEventSource {
public:
    // Keeps the source it replaces, so the destructor can put it back and a test can limit the
    // running form to a scope. fForm is declared first and so is set before the object is
    // registered.
    explicit RunningForm(VFormContext* inForm) : fForm(inForm), fPrevious(SetFormEventSource(this)) {}
    ~RunningForm() override { (void)SetFormEventSource(fPrevious); }
    VJSONObject* RetainCurrentFormEvent(VDBLanguageContext*) override { return nullptr; }
    VFormContext* GetRunningFormContext(VDBLanguageContext*) override { return fForm; }

private:
    VFormContext* fForm;
    IFormEventSource* fPrevious;
};

// Owns the handle of a text object's record with the given name. The fixture destroys the form
// objects made from it before the record is disposed.
struct Record {
    explicit Record(const char* inName) : fRecord(newlien())
    {
        lienobj* active = ObjRecord<lienobj>(fRecord);
        active->type = kObjType_Active;
        active->valueKind = CV_Text;
        active->name = VString(inName);
        active->bounds = Rect{10, 20, 310, 420};
    }
    ~Record() { DisposeObjHandle(fRecord); }
    obj** fRecord;
};

class PasteObjectsCommand : public ::testing::Test {
protected:
    // Needed before SetUp(): without the maker it registers for "editor_json", Instantiate() would
    // not give the host object the cast there expects.
    static void SetUpTestSuite() { VFormEditorDialogDelegate_JSONForm::Install(); }

    void SetUp() override
    {
        fArea.reset(VFormObject_Control::Instantiate(&fDialog, fAreaRecord.fRecord, 1, nullptr));
        fOther.reset(VFormObject_Control::Instantiate(&fDialog, fOtherRecord.fRecord, 1, nullptr));
        auto* host = dynamic_cast<VFormObject_LayoutEditor_JSONForm*>(fArea.get());
        ASSERT_NE(host, nullptr);
        // The shared fixture's own editor goes first, so that the document is edited by the one
        // the host makes.
        fForm.fEditor.reset();
        fEditor = host->EditLayout(&fForm.fDocument);
        ASSERT_NE(fEditor, nullptr);
        // The plain object comes first, so the command has to find the editing area by its name
        // and not by its position.
        fDialog.fObjects = {fOther.get(), fArea.get()};
        // The form already holds U, A, B and C, so "N" can keep its name while "A" must be given
        // another.
        ASSERT_TRUE(
            fHarness.SetJSON("vObjects", R"({"N":{"type":"rectangle","left":200,"top":150,"width":30,"height":20},
                                                    "A":{"type":"rectangle","left":10,"top":150,"width":30,"height":20}})"));
        ASSERT_TRUE(fHarness.SetJSON("vSecond", "{}"));
        ASSERT_TRUE(fHarness.SetJSON("vNone", "null"));
    }
    // Google Test runs this even when SetUp() stopped at a failed assertion, so fArea may be
    // empty; the cast then gives null. The document is detached while the host still exists.
    void TearDown() override
    {
        if (auto* host = dynamic_cast<VFormObject_LayoutEditor_JSONForm*>(fArea.get()))
            (void)host->EditLayout(nullptr);
        fArea.reset();
        fOther.reset();
    }

    // Joins the names in the document's order, each followed by a space, so a comparison checks
    // the order too: the untouched form gives "U A B C ".
    std::string Names() const
    {
        std::string names;
        for (::LayoutObject* o = fForm.fDocument.GetFirstObject(); o != nullptr; o = o->GetNextObject())
            names += o->GetName().ToStdString() + " ";
        return names;
    }

    // Members are destroyed from last to first, so the document, the dialog and the records
    // outlive the form objects.
    editortests::EditorForm fForm;
    EditorDialogForm fDialog;
    Record fAreaRecord{"editor_json"};
    Record fOtherRecord{"vTitle"};
    std::unique_ptr<VFormObject_runtime> fArea, fOther;
    LayoutEditor_JSONForm* fEditor = nullptr;
    interp_test::Harness fHarness;
};

}   // namespace paste_objects_command

using namespace paste_objects_command;

TEST_F(PasteObjectsCommand, TheObjectsArePastedIntoTheFormOfTheNamedEditorAsOneUndoStep)
{
    RunningForm running(&fDialog);
    const size_t steps = fForm.fDocument.CountUndoSteps();
    ASSERT_EQ(fHarness.Run("_8Z FORM Paste Objects(*;\"editor_json\";vObjects;vSecond)"), 0);
    // Pasted in front and selected, the taken name "A" made free.
    std::set<std::string> names;
    std::vector<std::string> selected;
    for (::LayoutObject* o = fForm.fDocument.GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
        names.insert(o->GetName().ToStdString());
        if (o->IsSelected())
            selected.push_back(o->GetName().ToStdString());
    }
    // Four one-letter names with their spaces make 8 characters: the old objects keep their places
    // and the pasted ones follow.
    EXPECT_EQ(Names().substr(0, 8), "U A B C ");
    // 4 old and 2 pasted objects make 6 names; had the pasted "A" kept its name, the set would
    // hold 5.
    EXPECT_EQ(names.size(), 6u) << Names();
    EXPECT_EQ(names.count("N"), 1u) << Names();
    ASSERT_EQ(selected.size(), 2u) << Names();
    EXPECT_EQ(selected[0], "N");
    EXPECT_NE(selected[1], "A");
    EXPECT_TRUE(fForm.fDocument.IsDirty());
    EXPECT_EQ(fForm.fDocument.CountUndoSteps(), steps + 1);
    fEditor->DoUndo(true);
    EXPECT_EQ(Names(), "U A B C ");
}

// The cases share one document, so a change left by one would show in the next. The locked form
// comes last because loading it replaces the layout and nothing here unlocks it again.
TEST_F(PasteObjectsCommand, NothingChangesWithoutTheSecondObjectOnAnotherObjectOrOnALockedForm)
{
    RunningForm running(&fDialog);
    struct Case {
        const char* name;
        const char* method;
        bool lock;
    } cases[] = {
        {"no second object", "_8Z FORM Paste Objects(*;\"editor_json\";vObjects;vNone)", false},
        {"another object", "_8Z FORM Paste Objects(*;\"vTitle\";vObjects;vSecond)", false},
        {"no such object", "_8Z FORM Paste Objects(*;\"nothing\";vObjects;vSecond)", false},
        {"a locked form", "_8Z FORM Paste Objects(*;\"editor_json\";vObjects;vSecond)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lock) {
            VJSONValue root;
            const char* text = editortests::kGroupedForm;
            ASSERT_EQ(VJSONImporter::ParseUTF8(text, std::char_traits<char>::length(text), root), VE_OK);
            ASSERT_TRUE(fForm.fDocument._ReadJSONLayout(root.GetObject()));
            fForm.fDocument.SetCurrentPage(1);
            ASSERT_TRUE(fEditor->IsLocked());
        }
        const size_t steps = fForm.fDocument.CountUndoSteps();
        // The method still ends with 0 when nothing is pasted, so the names and the undo steps
        // have to show that the form is unchanged.
        EXPECT_EQ(fHarness.Run(c.method), 0);
        EXPECT_EQ(Names(), "U A B C ");
        EXPECT_EQ(fForm.fDocument.CountUndoSteps(), steps);
    }
}

// The editing area, its editor and both objects are ready as in the first test; just the
// RunningForm is absent, so the name has no form to be looked up in.
TEST_F(PasteObjectsCommand, OutsideAFormTheCommandDoesNothing)
{
    ASSERT_EQ(fHarness.Run("_8Z FORM Paste Objects(*;\"editor_json\";vObjects;vSecond)"), 0);
    EXPECT_EQ(Names(), "U A B C ");
}

namespace paste_objects_command {

// Runs during static initialization, since an environment must be added before RUN_ALL_TESTS().
// Google Test owns it and sets it up for the whole test program.
const auto* sPasteProcesses = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

// A project "Shop" with the form "F" (the fixture's form), in a temporary
// folder.
struct ShopProject {
    ShopProject()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pasteintowindowXXXXXX").string();
        // mkdtemp() replaces the X's in place, so fRoot is taken from the pattern afterwards. The
        // check is an EXPECT because an ASSERT returns, which a constructor does not allow.
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        std::filesystem::create_directories(FormFile().parent_path());
        // The Project folder exists by now as a parent of the form's folder. Each stream is a
        // temporary closed at the end of its statement, so both files are complete before
        // _Init_Project() runs.
        std::ofstream(fRoot / "Project" / "Shop.8ZProject") << "{}";
        std::ofstream(FormFile()) << editortests::kGroupedForm;
        fDatabase = AdoptRef(new V8ZDatabase());
        VFile projectFile(VFilePath(VString((fRoot / "Project" / "Shop.8ZProject").string().c_str())));
        EXPECT_TRUE(fDatabase->_Init_Project(&projectFile));
    }
    ~ShopProject()
    {
        // The database is let go before its folder is deleted; the error_code overload keeps a
        // failed removal from throwing out of the destructor.
        fDatabase = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
    }
    std::filesystem::path FormFile() const { return fRoot / "Project" / "Sources" / "Forms" / "F" / "form.8ZForm"; }

    std::filesystem::path fRoot;
    VRefPtr<V8ZDatabase> fDatabase;
};

}   // namespace paste_objects_command

// The form opened through the manager shows in its window's dialog, whose
// editing area is the one a method of that window's form names: the
// objects are pasted into the open form as one undo step.
TEST(PasteObjectsIntoAWindow, AMethodPastesIntoTheEditorOfAWindowOpenedThroughEditForm)
{
    (void)VI_Manager::Init();
    // Declared outside the block below, so the folder and the database last until the saved form
    // has been read back.
    ShopProject project;
    VFormEditorDialogDelegate_JSONForm::Install();
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    {
        formtest::EditorProcess process;
        ASSERT_TRUE(process.IsStarted());
        VFormEditorMgr_JSON& manager = *VFormEditorMgr_JSON::Get();
        const VFilePath file(VString(project.FormFile().string().c_str()));
        bool opened = false;
        ASSERT_TRUE(process.Run([&] { opened = manager.EditForm(project.fDatabase.Get(), file); }));
        ASSERT_TRUE(opened);
        // Looks the window up anew on each call and gives null while there is none, so the wait
        // below can poll until the window has its layout editor.
        auto window = [&] { return dynamic_cast<VFormEditorDialogDelegate_JSONForm*>(manager.FindDelegate(file)); };
        ASSERT_TRUE(process.RunUntil([&] { return window() != nullptr && window()->GetLayoutEditor() != nullptr; }));
        VFormEditorDialogDelegate_JSONForm* editorWindow = window();
        VJSONLayoutDocument* document = editorWindow->GetDocument();
        ASSERT_NE(editorWindow->GetEditingArea(), nullptr);

        interp_test::Harness harness;
        ASSERT_TRUE(
            harness.SetJSON("vObjects", R"({"N":{"type":"rectangle","left":200,"top":150,"width":30,"height":20}})"));
        ASSERT_TRUE(harness.SetJSON("vSecond", "{}"));
        const size_t steps = document->CountUndoSteps();
        {
            // The form that holds the window's editing area plays the running form, and the scope
            // ends that as soon as the command has run.
            RunningForm running(editorWindow->GetEditingArea()->GetFormContext());
            ASSERT_EQ(harness.Run("_8Z FORM Paste Objects(*;\"editor_json\";vObjects;vSecond)"), 0);
        }
        ASSERT_NE(document->FindObject(VString("N")), nullptr) << "nothing pasted into the window's form";
        EXPECT_TRUE(document->FindObject(VString("N"))->IsSelected());
        EXPECT_EQ(document->CountUndoSteps(), steps + 1);
        EXPECT_TRUE(document->IsDirty());

        // Closing runs in the editor's process, as opening did. The window and document pointers
        // taken above are not used after it.
        ASSERT_TRUE(process.Run([] { VFormEditorMgr_JSON::CloseAllEditors(); }));
        EXPECT_TRUE(manager.GetEditors().empty());
    }
    VFormEditorMgr_JSON::DeInit();
    // The window saved the pasted object as it closed.
    VJSONLayoutDocument saved(project.fDatabase.Get(), VFilePath(VString(project.FormFile().string().c_str())));
    // This new document reads the file on disk, so "N" is found below only if closing the window
    // wrote it there.
    ASSERT_TRUE(saved.ReadLayout(0, false));
    EXPECT_NE(saved.FindObject(VString("N")), nullptr);
}
