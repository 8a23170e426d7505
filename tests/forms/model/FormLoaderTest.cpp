// Loading form files of a temporary project: the bad inputs that give no
// form, the dependency list, naming, pointers resolved inside the roots and
// style sheets applied, and descriptors of forms given as objects.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "platform/core/VError.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONImporter.h"

using namespace ovak;

namespace {

// Fixture that builds a small project on disk for each test and removes it afterwards. The tests
// write their form files with Write, then load them through fEnv, which carries the "PROJECT" root
// and the project style sheets. What SetUp writes is part of the expected values below: a button
// gets its yellow fill and its tooltip from these sheets.
class FormLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the template has to be a writable string; the
        // finished path is then read back from it.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-formload-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        // The trailing slash lets relative paths be appended directly, and the path comparisons in
        // the tests count on it.
        fRoot = std::string(tmpl) + "/";
        // mkdir makes one level at a time, so parents come before their children. "outside" is a
        // sibling of "Project": it exists on disk but lies beyond the only registered root.
        for (const char* d : {"Project", "Project/Sources", "Project/Sources/Forms", "Project/Sources/Forms/F",
                              "Project/Sources/Shared", "outside"})
            ::mkdir((fRoot + d).c_str(), 0755);
        // Paths starting with "/PROJECT/" resolve through this namespace, which maps the name to
        // the temporary Project folder.
        fEnv.fNamespace = AdoptRef(new VFileSystemNamespace());
        ASSERT_TRUE(fEnv.fNamespace->RegisterFileSystem(
            AdoptRef(VFileSystem::Create(VString("PROJECT"), VFilePath(VString((fRoot + "Project/").c_str()))))));
        Write("Project/Sources/styleSheets.css", "button { fill: yellow }");
        Write("Project/Sources/styleSheets_mac.css", "button { tooltip: 'tip' }");
        // The last sheet is listed but never written, so that loading has to cope with an absent
        // sheet and leave it out of the dependencies.
        fEnv.fProjectSheets = {File("Project/Sources/styleSheets.css"), File("Project/Sources/styleSheets_mac.css"),
                               File("Project/Sources/missing.css")};
        // The shared button has a text but no fill, which shows later which values come from the
        // document and which from a sheet.
        Write("Project/Sources/Shared/parts.json", R"({"ok":{"type":"button","text":"shared"}})");
        // This is a real file with a valid object, so a pointer to it that stays unresolved was
        // refused for its location and not because nothing was there.
        Write("outside/secret.json", R"({"secret":{"type":"button"}})");
        // Start with no recorded errors, since a test may check at its end that none were added.
        VErrorContext::Current().Clear();
    }
    void TearDown() override
    {
        (void)VFolder(VFilePath(VString(fRoot.c_str()))).Delete(true);
        // The current error context is not part of the fixture, so errors left by bad inputs would
        // otherwise carry over into the next test.
        VErrorContext::Current().Clear();
    }
    // The path is relative to fRoot, and its folder must exist already because a file stream
    // creates none. An existing file is replaced.
    void Write(const std::string& inPath, const std::string& inText)
    {
        // Binary mode keeps the bytes as given. The temporary stream is closed at the end of the
        // statement, so a load that follows sees the whole text.
        std::ofstream(fRoot + inPath, std::ios::binary) << inText;
    }
    // Builds the file object from the path alone; the file need not exist, as with missing.css and
    // absent.8ZForm.
    VRefPtr<IFile> File(const std::string& inPath)
    {
        return AdoptRef<IFile>(new VFile(VFilePath(VString((fRoot + inPath).c_str()))));
    }
    // An empty name leaves the choice to the form's own "name" or else the file name. The
    // dependency list is optional.
    VRefPtr<VJSONForm> Load(const std::string& inPath, const char* inName = "",
                           std::vector<VRefPtr<IFile>>* ioDependencies = nullptr)
    {
        VRefPtr<IFile> file = File(inPath);
        return AdoptRef(VJSONFormLoader::CreateForm(fEnv, nullptr, nullptr, file.Get(), VString(inName), ioDependencies));
    }

    std::string fRoot;
    // Its project stays unset except in the test that creates one, so the other tests load from
    // files or objects alone.
    VJSONFormLoader::Environment fEnv;
};

}  // namespace

TEST_F(FormLoaderTest, BadInputsGiveNoForm)
{
    // The first case holds well-formed JSON under an extension that is not a form's. The others
    // have accepted extensions but a text cut short, or a root that is an array or a string
    // instead of an object.
    struct Case {
        const char* file;
        const char* content;
    } cases[] = {
        {"Project/Sources/Forms/F/form.txt", "{}"},
        {"Project/Sources/Forms/F/form.8ZForm", "{\"objects\": "},
        {"Project/Sources/Forms/F/list.json", "[1, 2]"},
        {"Project/Sources/Forms/F/text.json", "\"form\""},
    };
    for (const Case& c : cases) {
        Write(c.file, c.content);
        EXPECT_FALSE(Load(c.file)) << c.file;
    }
    EXPECT_FALSE(Load("Project/Sources/Forms/F/absent.8ZForm"));
    // A null file, and below it a null object, are valid arguments that simply give a null result.
    EXPECT_EQ(VJSONFormLoader::CreateForm(fEnv, nullptr, nullptr, nullptr, VString(), nullptr), nullptr);
    EXPECT_EQ(VJSONFormLoader::CreateFormInfo(fEnv, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(FormLoaderTest, FormFileWithPointersSheetsAndDependencies)
{
    Write("Project/Sources/Forms/F/own.css", "button { text: 'own' }");
    // Relative pointers start at the form's folder F. Two steps up give Sources, so b2 reaches the
    // same object as b1; four steps up give fRoot, so b3 leaves the project.
    Write("Project/Sources/Forms/F/form.8ZForm", R"({"css":"own.css","objects":{
        "b1":{"$ref":"/PROJECT/Sources/Shared/parts.json#/ok"},
        "b2":{"$ref":"../../Shared/parts.json#/ok"},
        "b3":{"$ref":"../../../../outside/secret.json#/secret"},
        "b4":{"type":"button"}}})");
    std::vector<VRefPtr<IFile>> deps;
    VRefPtr<VJSONForm> form = Load("Project/Sources/Forms/F/form.8ZForm", "", &deps);
    ASSERT_TRUE(form);
    // Neither the call nor the document gives a name, so it is the file name without its
    // extension.
    EXPECT_EQ(form->GetName().ToStdString(), "form");
    // Four entries are the form, the two project sheets that exist and own.css. The missing sheet
    // is not counted, nor is parts.json, though pointers read it.
    ASSERT_EQ(deps.size(), 4u);   // the form file first, then the sheets read
    EXPECT_EQ(deps[0]->GetPath().GetPath().ToStdString(), fRoot + "Project/Sources/Forms/F/form.8ZForm");
    EXPECT_EQ(deps[1]->GetPath().GetPath().ToStdString(), fRoot + "Project/Sources/styleSheets.css");
    EXPECT_EQ(deps[3]->GetPath().GetPath().ToStdString(), fRoot + "Project/Sources/Forms/F/own.css");
    EXPECT_EQ(form->GetFolder()->GetPath().GetPath().ToStdString(), fRoot + "Project/Sources/Forms/F/");

    // The pointer leads into the form's own JSON, so form has to stay alive while it is used.
    const VJSONObject* objects = form->GetFormObject()->GetProperty(VString("objects")).GetObject();
    ASSERT_NE(objects, nullptr);
    // Reads one property of one object. A missing object or key comes out as an empty string,
    // which is how the check on b3's fill sees that no style was applied.
    auto text = [&](const char* inObject, const char* inKey) {
        VString s;
        const VJSONObject* o = objects->GetProperty(VString(inObject)).GetObject();
        if (o != nullptr)
            (void)o->GetPropertyAsString(VString(inKey), s);
        return s.ToStdString();
    };
    EXPECT_EQ(text("b1", "text"), "shared");   // the document's value wins over the sheet
    EXPECT_EQ(text("b2", "text"), "shared");
    // The sheet rule is for buttons, and b1 gets its "type" only through the pointer, so pointers
    // must be resolved before styles are applied.
    EXPECT_EQ(text("b1", "fill"), "yellow");
    EXPECT_EQ(text("b3", "$ref"), "../../../../outside/secret.json#/secret");   // refused, left as it was
    EXPECT_EQ(text("b3", "fill"), "");                                           // no "type": not styled
    // b4 has no text of its own, so the form's sheet supplies it, while its tooltip comes from a
    // project sheet: the sheets add up.
    EXPECT_EQ(text("b4", "text"), "own");
    EXPECT_EQ(text("b4", "tooltip"), "tip");
}

// Pointers lying deep in pages and arrays, and one whose key is written
// with an escape, are resolved as the ones at the top.
TEST_F(FormLoaderTest, PointersDeepInPagesAndArraysAreResolved)
{
    Write("Project/Sources/Forms/F/deep.8ZForm", R"({"pages":[null,{"objects":{
        "list":{"type":"listbox","columns":[{"name":"c1","header":{"$ref":"../../Shared/parts.json#/ok"}}]},
        "esc":{"\u0024ref":"../../Shared/parts.json#/ok"}}}]})");
    VRefPtr<VJSONForm> form = Load("Project/Sources/Forms/F/deep.8ZForm");
    ASSERT_TRUE(form);
    const VJSONArray* pages = form->GetFormObject()->GetProperty(VString("pages")).GetArray();
    // The null page keeps its place, so the objects are at index 1.
    ASSERT_TRUE(pages != nullptr && pages->GetCount() == 2);
    const VJSONObject* objects = pages->GetAtPtr(1)->GetObject()->GetProperty(VString("objects")).GetObject();
    ASSERT_NE(objects, nullptr);
    const VJSONArray* columns =
        objects->GetProperty(VString("list")).GetObject()->GetProperty(VString("columns")).GetArray();
    ASSERT_TRUE(columns != nullptr && columns->GetCount() == 1);
    const VJSONObject* header = columns->GetAtPtr(0)->GetObject()->GetProperty(VString("header")).GetObject();
    ASSERT_NE(header, nullptr);
    VString text;
    EXPECT_TRUE(header->GetPropertyAsString(VString("text"), text));
    EXPECT_EQ(text.ToStdString(), "shared");
    // A resolved pointer is replaced by its target, with no "$ref" left behind, unlike a refused
    // one, which stays.
    EXPECT_FALSE(header->HasProperty(VString("$ref")));
    const VJSONObject* esc = objects->GetProperty(VString("esc")).GetObject();
    ASSERT_NE(esc, nullptr);
    // Emptied first, so that the next check cannot pass on the value read from the header.
    text.Clear();
    EXPECT_TRUE(esc->GetPropertyAsString(VString("text"), text));
    EXPECT_EQ(text.ToStdString(), "shared");
}

TEST_F(FormLoaderTest, NamesAndDescriptors)
{
    Write("Project/Sources/Forms/F/named.json", R"({"name":"Inner","objects":{}})");
    Write("Project/Sources/Forms/F/blank.json", R"({"name":"","objects":{}})");
    // A name given by the caller comes before the document's "name", which comes before the file
    // name. An empty "name" counts as none, hence "blank".
    EXPECT_EQ(Load("Project/Sources/Forms/F/named.json", "Given")->GetName().ToStdString(), "Given");
    EXPECT_EQ(Load("Project/Sources/Forms/F/named.json")->GetName().ToStdString(), "Inner");
    EXPECT_EQ(Load("Project/Sources/Forms/F/blank.json")->GetName().ToStdString(), "blank");

    VJSONValue v;
    std::string json = R"({"destination":"detailScreen","objects":{"b":{"type":"button"},
        "r":{"type":"rectangle","left":5,"top":5,"width":10,"height":10}}})";
    ASSERT_EQ(VJSONImporter::ParseUTF8(json.data(), json.size(), v), VE_OK);
    // An object has no file of its own, so the folder is passed separately.
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString((fRoot + "Project/Sources/Forms/F/").c_str()))));
    VRefPtr<VFormInfo> info(VJSONFormLoader::CreateFormInfo(fEnv, nullptr, nullptr, folder.Get(), v.GetObject()),
                            false);
    ASSERT_TRUE(info.Get() != nullptr);
    EXPECT_TRUE(info->IsVisible());
    EXPECT_EQ(info->GetFormID(), 0);
    EXPECT_EQ(info->GetType(), 1);
    // The caller's object is styled in place.
    VString fill;
    EXPECT_TRUE(v.GetObject()->GetProperty(VString("objects")).GetObject()->GetProperty(VString("b")).GetObject()
                    ->GetPropertyAsString(VString("fill"), fill));
    EXPECT_EQ(fill.ToStdString(), "yellow");

    // The runtime records are a header with one object list per page; objects given without
    // "pages" land on page 1, linked through next in document order, b and then r.
    obj** records = info->LoadFormForRuntime(0, false);
    ASSERT_NE(records, nullptr);
    const debut* header = ObjRecord<debut>(records);
    ASSERT_NE(header->pages[1].first, nullptr);
    obj** first = header->pages[1].first;
    EXPECT_EQ((*first)->name.ToStdString(), "b");
    EXPECT_EQ((*first)->type, kObjType_Active);
    ASSERT_NE((*first)->next, nullptr);
    EXPECT_EQ((*(*first)->next)->name.ToStdString(), "r");
    // header and first point into these records, so everything is read before they are cleared.
    ClearForm(&records, false);
}

TEST_F(FormLoaderTest, DescriptorsByPathOrProjectName)
{
    VFolder projectFolder(VFilePath(VString((fRoot + "Project/").c_str())));
    // The project shares the fixture's namespace, so project names and "/PROJECT/" paths lead to
    // the same files.
    fEnv.fProject = AdoptRef(V8ZProject::Create(&projectFolder, VString("P"), fEnv.fNamespace.Get()));
    ASSERT_TRUE(fEnv.fProject);
    // The project decides where the form "Main" lives and the test writes there, so the later
    // lookup by name finds it without the test knowing the path.
    VRefPtr<VFile> projectForm = AdoptRef(fEnv.fProject->RetainFormFile(0, VString("Main"), eCheckCreate));
    ASSERT_TRUE(projectForm);
    ASSERT_EQ(projectForm->SetContentAsString(VString(R"({"destination":"listScreen","objects":{}})")), VE_OK);
    // The inner name differs from the file name, so "FromFile" proves that the document was read.
    Write("Project/Sources/Forms/F/other.json", R"({"name":"FromFile","objects":{}})");
    Write("outside/evil.json", R"({"objects":{}})");
    VRefPtr<VFolder> formFolder = AdoptRef(new VFolder(VFilePath(VString((fRoot + "Project/Sources/Forms/F/").c_str()))));

    // A bare word is looked up as a project form, while a text with a form extension is taken as a
    // path, relative to the folder if one is passed. Both evil.json paths end at a valid form
    // outside Project, one by climbing from F and the other by stepping up from the root's name.
    struct Case {
        const char* text;
        bool withFolder;
        const char* name;   // null: no descriptor
    } cases[] = {
        {"Main", false, "Main"},
        {"other.json", true, "FromFile"},
        {"/PROJECT/Sources/Forms/F/other.json", false, "FromFile"},
        {"../../../../outside/evil.json", true, nullptr},   // leaves the roots
        {"/PROJECT/../outside/evil.json", false, nullptr},
        {"Ma/in", false, nullptr},                         // "/" after the first character
        {"Missing", false, nullptr},
        {"", false, nullptr},
        {"other.txt", true, nullptr},
    };
    for (const Case& c : cases) {
        VRefPtr<VFormInfo> info(VJSONFormLoader::CreateFormInfo(fEnv, nullptr, nullptr,
                                                                c.withFolder ? formFolder.Get() : nullptr,
                                                                VString(c.text)),
                                false);
        // Fatal, because the lines after it use info whenever a name is expected.
        ASSERT_EQ(info.Get() != nullptr, c.name != nullptr) << c.text;
        if (c.name == nullptr)
            continue;
        VString name;
        info->GetName(name);
        EXPECT_EQ(name.ToStdString(), c.name) << c.text;
        EXPECT_TRUE(info->IsVisible());
        EXPECT_EQ(info->GetFormID(), 0);
    }
    // The six refused texts return null without recording an error.
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());

    // Without a project a name gives nothing.
    fEnv.fProject = nullptr;
    EXPECT_EQ(VJSONFormLoader::CreateFormInfo(fEnv, nullptr, nullptr, nullptr, VString("Main")), nullptr);
}
