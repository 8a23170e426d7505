// The built-in dialog of the project form editor's windows, read from the
// application's resources: "OBJECT_FORM_EDITOR" has a pop-up for each tool
// group offering as many tools as the window's table gives the group, the
// badges pop-up of the window's order, the buttons the window acts on,
// the variables it writes, and the editing area the editor's host object
// is made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "formeditor/layouteditor_dialog_jsonform/detail/VFormObject_LayoutEditor_JSONForm.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "forms/objects/VFormObject_Control.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFolder.h"

using namespace ovak;

namespace project_editor_dialog {

std::string TypeOf(const V8ZDialog& inDialog, const std::string& inName)
{
    return inDialog.GetObjectType(VString(inName.c_str()), false).ToStdString();
}

size_t ElementsOf(const V8ZDialog& inDialog, const std::string& inName)
{
    std::vector<VString> elements;
    EXPECT_TRUE(inDialog.GetTextArray(VString(inName.c_str()), elements)) << inName;
    return elements.size();
}

TEST(ProjectEditorDialog, TheWindowsDialogHasTheToolGroupsButtonsAndEditingArea)
{
    VRefPtr<VFolder> resources =
        AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> base = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    ASSERT_TRUE(base);
    VRefPtr<V8ZDialog> dialog = AdoptRef(
        V8ZDialog::Create(base.Get(), VString(VFormEditorDialogDelegate_JSONForm::kDialogName), nullptr, nullptr));
    ASSERT_TRUE(dialog);
    using Window = VFormEditorDialogDelegate_JSONForm;

    // Groups of several tools are pop-ups offering the group's tools, in
    // the table's order; the one-tool groups are buttons of their own.
    for (int group = 1; group <= Window::kToolGroups; ++group) {
        const std::string name = "P" + std::to_string(group);
        SCOPED_TRACE(name);
        const size_t tools = Window::sAllTools[group].size();
        if (group <= 11) {
            EXPECT_EQ(TypeOf(*dialog, name), "popup");
            EXPECT_EQ(ElementsOf(*dialog, name), tools);
        } else if (group <= 15) {
            EXPECT_EQ(tools, 1u);
            EXPECT_EQ(TypeOf(*dialog, "T" + std::to_string(group)), "button");
            EXPECT_TRUE(dialog->HasVariable(VString(name.c_str())));
        }
    }
    // The arrangement pop-ups: six alignments, two distributions, four
    // moves between levels, group and ungroup; the badges of the window's
    // order; the zoom pop-up is filled as the window shows.
    const struct {
        const char* name;
        size_t count;
    } kPopups[] = {{"P16", 6}, {"P17", 2}, {"P18", 4}, {"P19", 2}, {"fe_visu_item", std::size(Window::sShowOrder)}};
    for (const auto& popup : kPopups) {
        EXPECT_EQ(TypeOf(*dialog, popup.name), "popup") << popup.name;
        EXPECT_EQ(ElementsOf(*dialog, popup.name), popup.count) << popup.name;
    }
    EXPECT_EQ(TypeOf(*dialog, "tZoom"), "popup");

    // The tool bar's buttons the window acts on, each with a picture of
    // the application's resources; no button that would act on nothing
    // (the utility buttons stand for the tool groups' tools, shown once).
    const std::string pictures = std::string(OVAK_GENERATED_RESOURCES) + "/";
    const VDialogFormInfo* info = dialog->GetFormInfo();
    ASSERT_NE(info, nullptr);
    const auto objectOf = [info](const std::string& inName) -> const VDialogFormInfo::Object* {
        for (const VDialogFormInfo::Object& o : info->GetObjects())
            if (o.fName.ToStdString() == inName)
                return &o;
        return nullptr;
    };
    for (const char* name : {"T12", "T13", "T14", "T15", "T21", "T22", "T35", "T40", "T41", "T50", "U8", "U9"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TypeOf(*dialog, name), "button");
        const VDialogFormInfo::Object* o = objectOf(name);
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(o->fTitle.IsEmpty());
        EXPECT_TRUE(std::filesystem::is_regular_file(pictures + o->fIcon.ToStdString())) << o->fIcon.ToStdString();
    }
    for (const char* name : {"T16", "T17", "T18", "T19", "T20", "T30", "U1", "U2", "U12", "U13", "U14", "U21"})
        EXPECT_EQ(objectOf(name), nullptr) << name;
    for (const char* name : {"vDynaFormCurrentPage", "vNum_Calque", "P50", "P12", "P13", "P14", "P15", "fe_tool_select",
                             "fe_tool_perm", "fe_display", "D16", "D17", "D18", "D19", "C_Table", "C_FormType"})
        EXPECT_TRUE(dialog->HasVariable(VString(name))) << name;

    // Each tool of a group is named by the kind of object it makes (the
    // property list's names of the kinds), and shows that kind's picture;
    // a tool whose kind a project form cannot hold shows no button.
    std::map<int, std::string> kindNames;
    {
        std::ifstream file(std::string(OVAK_SOURCE_DIR) + "/app_resources/PropertyListJson.json");
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::regex row("\\{\"ID\": ([0-9]+), \"resName\": \"([^\"]+)\"");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
            kindNames.emplace(std::stoi((*it)[1].str()), (*it)[2].str());
    }
    for (int group = 1; group <= 11; ++group) {
        const std::string name = "P" + std::to_string(group);
        SCOPED_TRACE(name);
        std::vector<VString> elements;
        ASSERT_TRUE(dialog->GetTextArray(VString(name.c_str()), elements));
        const VDialogFormInfo::Object* o = objectOf(name);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->fIcons.size(), elements.size());
        for (size_t tool = 0; tool < elements.size(); ++tool) {
            const int kind = LayoutEditor_JSONForm::ObjectKindFromToolKind(Window::sAllTools[group][tool]);
            EXPECT_EQ(elements[tool].ToStdString(), kindNames[kind]) << "tool " << Window::sAllTools[group][tool];
            // The 3D check box and the 3D and picture radio buttons have
            // no object of their own in a project form.
            const bool makes = kind != 21 && kind != 23 && kind != 24;
            EXPECT_EQ(o->fIcons[tool].ToStdString(),
                      makes ? "Images/PropertyList/kind" + std::to_string(kind) + ".png" : std::string())
                << elements[tool].ToStdString();
            if (makes)
                EXPECT_TRUE(std::filesystem::is_regular_file(pictures + o->fIcons[tool].ToStdString()))
                    << o->fIcons[tool].ToStdString();
        }
    }
    for (const char* name : {"P16", "P17", "P18", "P19"}) {
        const VDialogFormInfo::Object* o = objectOf(name);
        ASSERT_NE(o, nullptr) << name;
        for (const VString& icon : o->fIcons)
            EXPECT_TRUE(std::filesystem::is_regular_file(pictures + icon.ToStdString())) << icon.ToStdString();
    }

    // The editing area is the object the editor's host is made for.
    Window::Install();
    EXPECT_TRUE(dialog->HasObject(VString(VFormObject_LayoutEditor_JSONForm::kObjectName)));
    EXPECT_NE(VFormObject_Control::FindDialogObjectMaker(VString(VFormObject_LayoutEditor_JSONForm::kObjectName)),
              nullptr);
}

}   // namespace project_editor_dialog
