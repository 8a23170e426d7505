// The built-in dialogs of the binary form editor's windows, read from the
// application's resources: "Form_Editor" and "User_Form_Editor" have the
// objects and variables their window reads and writes, each tool pop-up
// offers as many tools as the window's table gives its button, and both
// have the editing area the editors' host object is made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "formeditor/vformobject_layouteditor/detail/VFormObject_LayoutEditor.h"
#include "forms/objects/VFormObject_Control.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFolder.h"

using namespace ovak;

namespace editor_dialogs {

class BinaryEditorDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        VRefPtr<VFolder> resources =
            AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fBase = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        ASSERT_TRUE(fBase);
    }
    VRefPtr<V8ZDialog> Open(const char* inName)
    {
        return AdoptRef(V8ZDialog::Create(fBase.Get(), VString(inName), nullptr, nullptr));
    }
    static std::string Type(const V8ZDialog& inDialog, const std::string& inName)
    {
        return inDialog.GetObjectType(VString(inName.c_str()), false).ToStdString();
    }
    static size_t Elements(const V8ZDialog& inDialog, const std::string& inName)
    {
        std::vector<VString> elements;
        EXPECT_TRUE(inDialog.GetTextArray(VString(inName.c_str()), elements)) << inName;
        return elements.size();
    }
    static void ExpectVariables(const V8ZDialog& inDialog, const std::vector<std::string>& inNames)
    {
        for (const std::string& name : inNames)
            EXPECT_TRUE(inDialog.HasVariable(VString(name.c_str()))) << name;
    }
    static std::vector<std::string> LayerVariables()
    {
        std::vector<std::string> names;
        for (int layer = 1; layer <= 10; ++layer) {
            names.push_back("fe_calquev" + std::to_string(layer));
            names.push_back("fe_calquea" + std::to_string(layer));
        }
        return names;
    }

    VRefPtr<V8ZDatabase_dial8z> fBase;
};

TEST_F(BinaryEditorDialogs, TheDesignWindowsDialogHasItsToolBarAndEditingArea)
{
    VRefPtr<V8ZDialog> dialog = Open("Form_Editor");
    ASSERT_TRUE(dialog);
    // The tool pop-ups offer their button's tools, in the table's order.
    for (int button = 1; button <= 11; ++button) {
        const std::string name = "P" + std::to_string(button);
        EXPECT_EQ(Type(*dialog, name), "popup") << name;
        EXPECT_EQ(Elements(*dialog, name), VFormEditorDialogDelegate_IFF::sAllTools[button].size()) << name;
    }
    // The arrangement pop-ups: six alignments, two distributions, four
    // moves between levels, group and ungroup; the badges of the view
    // order.
    const struct {
        const char* name;
        size_t count;
    } kPopups[] = {{"P16", 6}, {"P17", 2}, {"P18", 4}, {"P19", 2}, {"fe_visu_item", 11}};
    for (const auto& popup : kPopups) {
        EXPECT_EQ(Type(*dialog, popup.name), "popup") << popup.name;
        EXPECT_EQ(Elements(*dialog, popup.name), popup.count) << popup.name;
    }
    EXPECT_EQ(std::size(VFormEditorDialogDelegate_IFF::sShowOrder), 11u);
    // The zoom pop-up is filled as the window shows.
    EXPECT_EQ(Type(*dialog, "tZoom"), "popup");
    // The tool bar's buttons, each with a picture of the application's
    // resources and its title as its tip; the arrangement pop-ups' choices
    // are buttons of their own, so no button repeats one.
    const std::string pictures = std::string(OVAK_GENERATED_RESOURCES) + "/";
    const VDialogFormInfo* info = dialog->GetFormInfo();
    ASSERT_NE(info, nullptr);
    const auto objectOf = [info](const std::string& inName) -> const VDialogFormInfo::Object* {
        for (const VDialogFormInfo::Object& o : info->GetObjects())
            if (o.fName.ToStdString() == inName)
                return &o;
        return nullptr;
    };
    for (const char* name : {"T12", "T13", "T14", "T15", "T20", "T22", "T35", "T40", "T41", "T50"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Type(*dialog, name), "button");
        const VDialogFormInfo::Object* o = objectOf(name);
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(o->fTitle.IsEmpty());
        EXPECT_TRUE(std::filesystem::is_regular_file(pictures + o->fIcon.ToStdString())) << o->fIcon.ToStdString();
    }
    for (const char* name : {"T16", "T17", "T18", "T19"})
        EXPECT_EQ(objectOf(name), nullptr) << name;
    // Each tool of a button's pop-up shows the picture of the kind of
    // object it makes, the one the project editor's object bar shows for
    // that kind; the arrangement pop-ups one picture a choice.
    for (int button = 1; button <= 19; ++button) {
        if (button >= 12 && button <= 15)
            continue;
        const std::string name = "P" + std::to_string(button);
        SCOPED_TRACE(name);
        const VDialogFormInfo::Object* o = objectOf(name);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->fIcons.size(), Elements(*dialog, name));
        for (size_t tool = 0; tool < o->fIcons.size(); ++tool) {
            const std::string icon = o->fIcons[tool].ToStdString();
            if (button <= 11) {
                const int kind =
                    LayoutEditor::ObjectKindFromToolKind(VFormEditorDialogDelegate_IFF::sAllTools[button][tool]);
                EXPECT_EQ(icon, "Images/PropertyList/kind" + std::to_string(kind) + ".png");
            }
            EXPECT_TRUE(std::filesystem::is_regular_file(pictures + icon)) << icon;
        }
    }
    for (const char* name : {"vCurrentPage", "vNum_Calque", "P50"})
        EXPECT_EQ(Type(*dialog, name), "text") << name;
    ExpectVariables(*dialog, {"vCurrentPage", "vNum_Calque", "P50", "P12", "P13", "P14", "P15", "fe_tool_select",
                              "fe_tool_perm", "fe_display", "D16", "D17", "D18", "D19"});
    ExpectVariables(*dialog, LayerVariables());
    // The editing area is the object the editors' host is made for.
    VFormEditorMgr_IFF::Install();
    EXPECT_TRUE(dialog->HasObject(VString(VFormObject_LayoutEditor::kObjectName)));
    EXPECT_NE(VFormObject_Control::FindDialogObjectMaker(VString(VFormObject_LayoutEditor::kObjectName)), nullptr);
}

TEST_F(BinaryEditorDialogs, TheUserFormWindowsDialogHasItsReducedTools)
{
    VRefPtr<V8ZDialog> dialog = Open("User_Form_Editor");
    ASSERT_TRUE(dialog);
    // Each tool shows a picture, the drawing tools that of the kind they
    // make; the arrangement pop-ups one picture a choice.
    const std::string pictures = std::string(OVAK_GENERATED_RESOURCES) + "/";
    const VDialogFormInfo* info = dialog->GetFormInfo();
    ASSERT_NE(info, nullptr);
    const auto objectOf = [info](const std::string& inName) -> const VDialogFormInfo::Object* {
        for (const VDialogFormInfo::Object& o : info->GetObjects())
            if (o.fName.ToStdString() == inName)
                return &o;
        return nullptr;
    };
    const int kinds[] = {7, 8, 1, 4, 2, 3, 9};
    for (int tool : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 21, 22}) {
        const std::string name = "U" + std::to_string(tool);
        SCOPED_TRACE(name);
        EXPECT_EQ(Type(*dialog, name), "button");
        const VDialogFormInfo::Object* o = objectOf(name);
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(o->fTitle.IsEmpty());
        const std::string icon = o->fIcon.ToStdString();
        if (tool <= 7)
            EXPECT_EQ(icon, "Images/PropertyList/kind" + std::to_string(kinds[tool - 1]) + ".png");
        EXPECT_TRUE(std::filesystem::is_regular_file(pictures + icon)) << icon;
    }
    EXPECT_EQ(Elements(*dialog, "P16"), 6u);
    EXPECT_EQ(Elements(*dialog, "P17"), 2u);
    for (const char* name : {"P16", "P17"}) {
        const VDialogFormInfo::Object* o = objectOf(name);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->fIcons.size(), Elements(*dialog, name)) << name;
        for (const VString& icon : o->fIcons)
            EXPECT_TRUE(std::filesystem::is_regular_file(pictures + icon.ToStdString())) << icon.ToStdString();
    }
    EXPECT_EQ(Type(*dialog, "tZoom"), "popup");
    EXPECT_EQ(Type(*dialog, "vCurrentPage"), "text");
    // The design window's tools are not offered.
    for (const char* name : {"P1", "P9", "T12", "T41", "T22"})
        EXPECT_EQ(Type(*dialog, name), "") << name;
    ExpectVariables(
        *dialog, {"P5", "P12", "fe_tool_select", "fe_tool_perm", "fe_display", "fe_visu_item", "vNum_Calque", "P50"});
    ExpectVariables(*dialog, LayerVariables());
    EXPECT_TRUE(dialog->HasObject(VString(VFormObject_LayoutEditor::kObjectName)));
}

}   // namespace editor_dialogs
