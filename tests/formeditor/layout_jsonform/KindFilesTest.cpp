// The form object kinds' own files in the resources ("FormObjectKinds/
// <word>.json"): rows and templates moved out of the shared files into a
// kind's file leave the property list's rows of every kind, its kind names
// and the editor's new-object templates as they were; a file that is no
// JSON object is left out, and a kind the shared files do not name gets
// its template, its name, its listed properties and its kind list from its
// file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VFormObjectKindFiles.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "tests/formeditor/support/WidgetDefaultsBundle.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

fs::path KindResources()
{
    return fs::path(testwidgets::DefaultsBundleExecutable()).parent_path().parent_path() / "Resources";
}

std::string KindReadText(const fs::path& inFile)
{
    std::ifstream in(inFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

VJSONValue KindParse(const std::string& inText)
{
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseUTF8(inText.data(), inText.size(), value), VE_OK);
    return value;
}

std::string KindText(const VJSONValue& inValue)
{
    VString text;
    VJSONWriter writer;
    return writer.StringifyValue(inValue, text) == VE_OK ? text.ToStdString() : "?";
}

void KindWrite(const fs::path& inFile, const std::string& inText)
{
    fs::create_directories(inFile.parent_path());
    std::ofstream(inFile, std::ios::binary) << inText;
}

// What the editor shows of each kind: its name and the property ids its
// list holds, for every object and sub-object kind of the shipped file;
// and the template of each word the shipped templates have.
std::map<std::string, std::string> KindsShown(const VJSONObject& inShippedTemplates)
{
    std::map<std::string, std::string> shown;
    {
        LayoutEditor_Globals_JSONForm globals;
        globals.Init(false);
        for (int kind : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                         24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 100}) {
            std::string ids;
            for (int32_t id = 0; id < 1000; ++id)
                if (globals.IsListed(kind, false, id))
                    ids += std::to_string(id) + ",";
            shown["kind " + std::to_string(kind)] = globals.GetKindName(kind).ToStdString() + ": " + ids;
        }
        for (int sub = 1; sub <= 3; ++sub) {
            std::string ids;
            for (int32_t id = 0; id < 1000; ++id)
                if (globals.IsListed(sub, true, id))
                    ids += std::to_string(id) + ",";
            shown["sub-object " + std::to_string(sub)] = globals.GetKindName(1000 + sub).ToStdString() + ": " + ids;
        }
    }
    VJsonWidgetTemplateMgr::sInstance.Reset();
    for (VJSONPropertyConstIterator it(&inShippedTemplates); it; ++it) {
        VRefPtr<VJSONObject> made = AdoptRef(VJsonWidgetTemplateMgr::sInstance.GetWidget(it.GetName()));
        shown["template " + it.GetName().ToStdString()] = made ? KindText(VJSONValue(made.Get())) : "none";
    }
    return shown;
}

class KindFiles : public ::testing::Test {
protected:
    void SetUp() override { RestoreShipped(); }
    void TearDown() override
    {
        RestoreShipped();
        VJsonWidgetTemplateMgr::sInstance.Reset();
    }
    static void RestoreShipped()
    {
        for (const char* file : {"PropertyListJson.json", "templateJsonFormObjects.json"})
            fs::copy_file(fs::path(OVAK_APP_RESOURCES) / file, KindResources() / file,
                          fs::copy_options::overwrite_existing);
        fs::remove_all(KindResources() / VFormObjectKindFiles::kFolderName);
    }
};

}   // namespace

TEST_F(KindFiles, RowsAndTemplatesMovedIntoKindsFilesShowAsTheSharedFilesShowedThem)
{
    const VJSONValue shippedTemplates =
        KindParse(KindReadText(fs::path(OVAK_APP_RESOURCES) / "templateJsonFormObjects.json"));
    ASSERT_NE(shippedTemplates.GetObject(), nullptr);
    const std::map<std::string, std::string> before = KindsShown(*shippedTemplates.GetObject());
    // Not a vacuous comparison: the moved kinds list properties.
    ASSERT_NE(before.at("kind 36").find("Splitter: "), std::string::npos);
    ASSERT_GT(before.at("kind 36").size(), std::string("Splitter: ").size());
    ASSERT_NE(before.at("template splitter"), "none");

    // The splitter (36) and the progress indicator (33) out of the shared
    // files, each into its own file with its template.
    VJSONValue description = KindParse(KindReadText(fs::path(OVAK_APP_RESOURCES) / "PropertyListJson.json"));
    VJSONValue templates = KindParse(KindReadText(fs::path(OVAK_APP_RESOURCES) / "templateJsonFormObjects.json"));
    VJSONArray* rows = description.GetObject()->GetProperty(VString("formObjects")).GetArray();
    ASSERT_NE(rows, nullptr);
    VRefPtr<VJSONArray> kept = AdoptRef(new VJSONArray());
    std::map<int, std::string> moved;
    for (size_t i = 0; i < rows->GetCount(); ++i) {
        const int id = int(rows->GetAt(i).GetObject()->GetProperty(VString("ID")).GetNumber());
        if (id == 36 || id == 33)
            moved[id] = KindText(rows->GetAt(i));
        else
            ASSERT_TRUE(kept->Push(rows->GetAt(i)));
    }
    ASSERT_EQ(moved.size(), 2u);
    ASSERT_TRUE(description.GetObject()->SetProperty(VString("formObjects"), VJSONValue(kept.Get())));
    const std::string splitter = KindText(templates.GetObject()->GetProperty(VString("splitter")));
    const std::string progress = KindText(templates.GetObject()->GetProperty(VString("progress")));
    templates.GetObject()->RemoveProperty(VString("splitter"));
    templates.GetObject()->RemoveProperty(VString("progress"));
    KindWrite(KindResources() / "PropertyListJson.json", KindText(description));
    KindWrite(KindResources() / "templateJsonFormObjects.json", KindText(templates));
    const fs::path folder = KindResources() / VFormObjectKindFiles::kFolderName;
    KindWrite(folder / "splitter.json", R"({"formObjects":[)" + moved[36] + R"(],"template":)" + splitter + "}");
    KindWrite(folder / "progress.json", R"({"formObjects":[)" + moved[33] + R"(],"template":)" + progress + "}");
    // A damaged file and a file of another name are left out.
    KindWrite(folder / "broken.json", R"({"formObjects":[{"ID":36,"resName":"Broken")");
    KindWrite(folder / "notes.txt", R"({"formObjects":[{"ID":36,"resName":"Notes","propertyIDs":[]}]})");

    EXPECT_EQ(KindsShown(*shippedTemplates.GetObject()), before);
}

TEST_F(KindFiles, AKindTheSharedFilesDoNotNameGetsItsTemplateAndStandsForASharedRow)
{
    const fs::path folder = KindResources() / VFormObjectKindFiles::kFolderName;
    KindWrite(folder / "gauge.json", R"({"template":{"width":120,"height":24,"gaugeStyle":"bar"}})");
    // A kind's row stands for the shared row of its ID.
    KindWrite(folder / "splitter.json", R"({"formObjects":[{"ID":36,"resName":"Split","propertyIDs":[200,201]}]})");
    VJsonWidgetTemplateMgr::sInstance.Reset();
    VRefPtr<VJSONObject> gauge = AdoptRef(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString("gauge")));
    ASSERT_TRUE(gauge);
    EXPECT_EQ(KindText(VJSONValue(gauge.Get())), R"({"width":120,"height":24,"gaugeStyle":"bar"})");
    LayoutEditor_Globals_JSONForm globals;
    globals.Init(false);
    EXPECT_EQ(globals.GetKindName(36).ToStdString(), "Split");
    EXPECT_TRUE(globals.IsListed(36, false, 200));
    EXPECT_FALSE(globals.IsListed(36, false, 180));
    // The other kinds keep their shared rows.
    EXPECT_EQ(globals.GetKindName(1).ToStdString(), "Rectangle");
}

TEST_F(KindFiles, AKindOfANewNumberIsNamedAndListedFromItsFile)
{
    KindWrite(KindResources() / VFormObjectKindFiles::kFolderName / "gauge.json",
              R"({"formObjects":[{"ID":60,"resName":"Gauge","propertyIDs":[200,201]}]})");
    LayoutEditor_Globals_JSONForm globals;
    globals.Init(false);
    EXPECT_EQ(globals.GetKindName(60).ToStdString(), "Gauge");
    EXPECT_TRUE(globals.IsListed(60, false, 201));
    EXPECT_FALSE(globals.IsListed(60, false, 180));
    ASSERT_NE(globals.GetKindNames(60), nullptr);
    EXPECT_EQ(KindText(VJSONValue(globals.GetKindNames(60))), R"(["Gauge"])");
    EXPECT_NE(globals.GetChoiceListEx(VString("AllKindNames_60")), nullptr);
    // Numbers no row names stay unnamed, and the plug-in area keeps its own.
    EXPECT_TRUE(globals.GetKindName(61).IsEmpty());
    EXPECT_TRUE(globals.GetKindName(46).IsEmpty());
    EXPECT_EQ(globals.GetKindName(100).ToStdString(), "Plug-in Area");
}
