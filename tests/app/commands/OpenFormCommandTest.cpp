// The Design command "Open Form" (OPFM): the file the user picks (scripted
// here) opens in a project form editor window, once; a cancelled choice
// opens nothing, and a file that is no form shows an alert.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/commands/V8ZAppCommandHost.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "forms/objects/VI_Manager.h"
#include "platform/graphics/VScriptedAnswers.h"

using namespace ovak;
namespace fs = std::filesystem;

TEST(OpenFormCommand, TheChosenFormOpensInItsEditorWindowOnce)
{
    (void)VI_Manager::Init();
    std::string pattern = (fs::temp_directory_path() / "openformXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path form = fs::path(pattern) / "F" / "form.8ZForm";
    fs::create_directories(form.parent_path());
    std::ofstream(form) << R"({"pages":[null,{"objects":{"B":{"type":"button","left":10,"top":10}}}]})";
    std::ofstream(fs::path(pattern) / "notes.txt") << "not a form";
    VFormEditorDialogDelegate_JSONForm::Install();
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    const VString path(form.string().c_str());

    auto& answers = VScriptedAnswers::Get();
    answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kFileOpen));
    EXPECT_TRUE(V8ZAppCommandHost::OpenProjectFormInEditor(nullptr));
    EXPECT_TRUE(VFormEditorMgr_JSON::Get()->GetEditors().empty());

    for (int i = 0; i < 2; ++i) {
        answers.Push(VScriptedAnswer::Path(EQuestionKind::kFileOpen, path));
        EXPECT_TRUE(V8ZAppCommandHost::OpenProjectFormInEditor(nullptr));
        EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetEditors().size(), 1u);
    }
    EXPECT_NE(VFormEditorMgr_JSON::Get()->FindDelegate(VFilePath(path)), nullptr);

    answers.Push(
        VScriptedAnswer::Path(EQuestionKind::kFileOpen, VString((fs::path(pattern) / "notes.txt").string().c_str())));
    answers.Push(VScriptedAnswer::Button(0));   // the alert
    EXPECT_TRUE(V8ZAppCommandHost::OpenProjectFormInEditor(nullptr));
    EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetEditors().size(), 1u);

    VFormEditorMgr_JSON::CloseAllEditors();
    EXPECT_TRUE(VFormEditorMgr_JSON::Get()->GetEditors().empty());
    VFormEditorMgr_JSON::DeInit();
    std::error_code ec;
    fs::remove_all(pattern, ec);
}
