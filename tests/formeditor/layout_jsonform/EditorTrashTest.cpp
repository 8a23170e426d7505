// The project form editor's windows when a form goes to the trash through
// the Explorer groups, over a real project opened through the opening
// chain: the trashed form's window closes without a question and without
// writing its change, the windows of other forms stay, and a table form of
// the same name is not taken for the project form; a table form's window
// closes when its table goes to the trash. The windows are shown by the
// editor's language process, on which the steps run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "methods/GroupMgr.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"
#include "tests/formeditor/support/EditorProcess.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// A project "P" of one table with the project forms "Dialog" and "Entry"
// and the table form "[Customers]Entry".
class EditorTrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("editor_trash_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const char* old = std::getenv(name);
            fSaved.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
            ::setenv(name, (fRoot / "home").c_str(), 1);
        }
        VErrorContext::Current().Clear();
        WriteText(fRoot / "P/Project/P.8ZProject", "{}");
        WriteText(Sources() / "catalog.8ZCatalog", R"(<?xml version="1.0" encoding="UTF-8"?>
<base name="G" uuid="5A8F3C2E9B104D6A8E7F1C2B3A4D5E71">
	<table name="Customers" id="1">
		<field name="ID" type="4" unique="true" autosequence="true" not_null="true" id="1"/>
		<primary_key field_name="ID"/>
	</table>
</base>
)");
        for (const char* form : {"Forms/Dialog", "Forms/Entry", "TableForms/1/Entry"})
            WriteText(Sources() / form / "form.8ZForm", editortests::kGroupedForm);
        (void)VI_Manager::Init();
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto structure = AdoptRef(new VFile(PathOf(fRoot / "P/Project/P.8ZProject")));
        auto data = AdoptRef(new VFile(PathOf(fRoot / "P/Data/data.8ZD")));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        fDatabase = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(fDatabase, nullptr);
        VFormEditorDialogDelegate_JSONForm::Install();
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
        fProcess = std::make_unique<formtest::EditorProcess>();
        ASSERT_TRUE(fProcess->IsStarted());
    }
    void TearDown() override
    {
        if (fProcess) {
            OnEditor([] { VFormEditorMgr_JSON::CloseAllEditors(); });
            fProcess.reset();
        }
        VFormEditorMgr_JSON::DeInit();
        if (fDatabase != nullptr)
            GroupMgr::DestroyGroupMgr(fDatabase);
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        for (const auto& [name, value] : fSaved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        fs::remove_all(fRoot);
    }
    static std::string ReadText(const fs::path& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteText(const fs::path& inPath, const std::string& inText)
    {
        fs::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary) << inText;
    }
    static VFilePath PathOf(const fs::path& inPath) { return VFilePath(VString(inPath.string().c_str())); }
    fs::path Sources() const { return fRoot / "P/Project/Sources"; }
    fs::path Trash() const { return fRoot / "P/Project/Trash"; }
    VFormEditorMgr_JSON& Manager() { return *VFormEditorMgr_JSON::Get(); }
    void OnEditor(const std::function<void()>& inStep) { EXPECT_TRUE(fProcess->Run(inStep)) << "the step did not end"; }
    // The form's window once it has its editor, opened on the editor's
    // process.
    VFormEditorDialogDelegate_JSONForm* Open(const fs::path& inFormFile)
    {
        bool opened = false;
        OnEditor([&] { opened = Manager().EditForm(fDatabase, PathOf(inFormFile)); });
        EXPECT_TRUE(opened);
        auto window = [&] {
            return dynamic_cast<VFormEditorDialogDelegate_JSONForm*>(Manager().FindDelegate(PathOf(inFormFile)));
        };
        EXPECT_TRUE(fProcess->RunUntil([&] { return window() != nullptr && window()->GetLayoutEditor() != nullptr; }));
        return window();
    }
    // A drag from a member of the unselected group: the group moves.
    void DragGroup(LayoutEditor_JSONForm* inEditor)
    {
        OnEditor([&] {
            inEditor->DoMouseDown(Point{40, 140}, 0);
            inEditor->DoMouseMove(Point{50, 150}, 0);
            inEditor->DoMouseUp(Point{60, 170}, 0);
        });
    }
    bool Trash(EGroupObjType inKind, const char* inName)
    {
        bool trashed = false;
        OnEditor([&] {
            GroupMgr* groups = GroupMgr::InitGroupMgr(fDatabase, true, nullptr);
            trashed = groups != nullptr && groups->MoveToTrash(groups->GetDoublon(inKind, VString(inName)));
        });
        return trashed;
    }
    bool IsOpen(const fs::path& inFormFile) { return Manager().FindDelegate(PathOf(inFormFile)) != nullptr; }

    fs::path fRoot;
    std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
    V8ZDatabase_application* fDatabase = nullptr;
    std::unique_ptr<formtest::EditorProcess> fProcess;
};

}   // namespace

TEST_F(EditorTrash, TrashingAProjectFormClosesItsWindowWithoutWritingIt)
{
    const fs::path dialog = Sources() / "Forms/Dialog/form.8ZForm";
    const fs::path entry = Sources() / "Forms/Entry/form.8ZForm";
    const fs::path tableEntry = Sources() / "TableForms/1/Entry/form.8ZForm";
    VFormEditorDialogDelegate_JSONForm* window = Open(dialog);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(Open(entry), nullptr);
    ASSERT_NE(Open(tableEntry), nullptr);
    EXPECT_NE(window->GetProjectFormID(), 0);
    EXPECT_EQ(Open(tableEntry)->GetProjectFormID(), 0) << "a table form is no project form of its name";

    // A change not saved yet: the group moved.
    DragGroup(window->GetLayoutEditor());
    ASSERT_EQ(editortests::EditorForm::Bounds(window->GetDocument()->FindObject(VString("C"))), "150,110,200,140");
    ASSERT_TRUE(window->GetDocument()->IsDirty());

    // A question would be answered "Save": none is asked.
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    answers.Push(VScriptedAnswer::Button(1));
    const size_t asked = answers.GetQuestionCount();
    VErrorContext::Current().Clear();
    ASSERT_TRUE(Trash(eGroupObj_Form, "Dialog"));
    EXPECT_EQ(answers.GetQuestionCount(), asked) << "no question asked";
    answers.Reset();
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_OK) << "nor a save tried where the form was";
    EXPECT_FALSE(IsOpen(dialog)) << "its window closed";
    EXPECT_TRUE(IsOpen(entry)) << "another form's window stays";
    EXPECT_TRUE(IsOpen(tableEntry));
    EXPECT_EQ(ReadText(Trash() / "Forms/(Dialog)/form.8ZForm"), editortests::kGroupedForm)
        << "the change was not written";
    EXPECT_FALSE(fs::exists(dialog)) << "nor a new form made where it was";

    // Trashing the project form "Entry" closes its window only, not the
    // table form's of the same name.
    ASSERT_TRUE(Trash(eGroupObj_Form, "Entry"));
    EXPECT_FALSE(IsOpen(entry));
    EXPECT_TRUE(IsOpen(tableEntry));
}

TEST_F(EditorTrash, ATableFormsWindowClosesWhenItsFormOrItsTableGoesToTheTrash)
{
    const fs::path entry = Sources() / "Forms/Entry/form.8ZForm";
    const fs::path tableEntry = Sources() / "TableForms/1/Entry/form.8ZForm";
    ASSERT_NE(Open(entry), nullptr);
    VFormEditorDialogDelegate_JSONForm* window = Open(tableEntry);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTableFormTable(), 1);
    ASSERT_NE(window->GetTableFormID(), 0);
    EXPECT_EQ(Open(entry)->GetTableFormID(), 0) << "a project form is no table form of its name";

    // A change not saved yet: the table form is editable beside the
    // project form of its name (their edit locks are not the same).
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    DragGroup(editor);
    ASSERT_FALSE(editor->IsLocked());
    ASSERT_TRUE(window->GetDocument()->IsDirty());

    // Another table's form of that number, or the project form of that
    // number, is not this window's.
    OnEditor([&] {
        window->DoFormTrashed(fDatabase, 2, window->GetTableFormID());
        window->DoFormTrashed(fDatabase, 0, window->GetTableFormID());
    });
    EXPECT_TRUE(IsOpen(tableEntry));

    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    answers.Push(VScriptedAnswer::Button(1));
    const size_t asked = answers.GetQuestionCount();
    VErrorContext::Current().Clear();
    // The table goes to the trash, and its forms with it.
    ASSERT_TRUE(Trash(eGroupObj_Table, "Customers"));
    EXPECT_EQ(answers.GetQuestionCount(), asked) << "no question asked";
    answers.Reset();
    EXPECT_FALSE(IsOpen(tableEntry)) << "the table form's window closed";
    EXPECT_TRUE(IsOpen(entry)) << "the project form's window stays";
    EXPECT_FALSE(fs::exists(tableEntry)) << "the change was not written where the form was";
}
