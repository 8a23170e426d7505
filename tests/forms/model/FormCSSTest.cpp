// Form style sheets on real files in a temporary project: the cascade into
// the document (JSON values kept unless important), typed and untyped
// declarations, list box parts, "css" entries by media, paths kept inside
// the project's roots, and a syntax error that spares the other sheets.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "forms/model/VJSONFormCSSParser.h"
#include "platform/core/VError.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

// Every test gets its own temporary tree, writes sheets into it, styles a parsed form and compares
// the result as JSON text. The comparison is on whole strings, so the expected values also fix the
// order of properties: those already in the document keep their place, and added ones follow.
class FormCSSTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and fRoot
        // has to be taken from tmpl after the call.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-formcss-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = std::string(tmpl) + "/";
        // mkdir creates one level at a time, so parents must be listed before their children.
        // "outside" is a sibling of "Project", which puts it beyond the root registered below.
        for (const char* d : {"Project", "Project/Sources", "Project/Sources/Forms", "Project/Sources/Forms/F",
                              "Project/Sources/css", "outside"})
            ::mkdir((fRoot + d).c_str(), 0755);
        fNS = AdoptRef(new VFileSystemNamespace());
        ASSERT_TRUE(fNS->RegisterFileSystem(
            AdoptRef(VFileSystem::Create(VString("PROJECT"), VFilePath(VString((fRoot + "Project/").c_str()))))));
        fFolder = AdoptRef(new VFolder(VFilePath(VString((fRoot + "Project/Sources/Forms/F/").c_str()))));
        // The error context is reached through a static accessor, so errors left by earlier work
        // would spoil the tests that count them or expect none.
        VErrorContext::Current().Clear();
    }
    void TearDown() override
    {
        (void)VFolder(VFilePath(VString(fRoot.c_str()))).Delete(true);
        VErrorContext::Current().Clear();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next call reads it. An existing file is replaced, not appended to.
    void Write(const std::string& inPath, const std::string& inText) { std::ofstream(fRoot + inPath) << inText; }
    // Only builds a reference to a path; the file need not exist. Style relies on this, since most
    // tests write just one of the two project sheets.
    VRefPtr<IFile> File(const std::string& inPath)
    {
        return AdoptRef<IFile>(new VFile(VFilePath(VString((fRoot + inPath).c_str()))));
    }
    VRefPtr<VJSONObject> Parse(const std::string& inText)
    {
        VJSONValue v;
        EXPECT_EQ(VJSONImporter::ParseUTF8(inText.data(), inText.size(), v), VE_OK) << inText;
        return VRefPtr<VJSONObject>(v.GetObject());
    }
    std::string Text(const VJSONValue& inValue)
    {
        VJSONWriter writer;
        VString s;
        EXPECT_EQ(writer.StringifyValue(inValue, s), VE_OK);
        return s.ToStdString();
    }
    // Styles the form with the two project sheets and gives it back as text.
    std::string Style(VJSONObject* ioForm, std::vector<VRefPtr<IFile>>* ioFiles = nullptr)
    {
        // The order of this list matters: files read are reported in it, with the form's own "css"
        // entries after the project sheets.
        std::vector<VRefPtr<IFile>> project = {File("Project/Sources/styleSheets.css"),
                                               File("Project/Sources/styleSheets_mac.css")};
        VJSONFormCSSParser::Parse(project, fNS.Get(), fFolder.Get(), ioForm, ioFiles);
        return Text(VJSONValue(ioForm));
    }
    // Works only for forms with "objects" at the top level. A form with "pages" is compared
    // through the full text that Style returns.
    std::string Object(VJSONObject* inForm, const char* inName)
    {
        VJSONValue objects = inForm->GetProperty(VString("objects"));
        return Text(objects.GetObject()->GetProperty(VString(inName)));
    }

    std::string fRoot;
    VRefPtr<VFileSystemNamespace> fNS;
    VRefPtr<VFolder> fFolder;
};

}  // namespace

TEST_F(FormCSSTest, DeclarationsFillTheDocument)
{
    // Covers units (80px becomes 80), CSS names turned into JSON names (background-color to fill),
    // and declarations that must leave no trace: the unknown "nonsense", and a button height of
    // 2em.
    Write("Project/Sources/styleSheets.css",
          "button { stroke: red; fill: blue; width: 80px; height: 2em; fontTheme: main; nonsense: 1 }\n"
          "#b2 { stroke: green !important; text: 'Hello'; tooltip: \"x\" }\n"
          "text { color: #112233; background-color: white; font-weight: bold; font-style: italic;"
          " text-decoration: underline; border-style: inset; font-family: 'DejaVu Sans', serif; font-size: 14pt }\n"
          ".big { text: initial; borderRadius: 4; display: false; strokeWidth: 3pt; top: auto }\n");
    VRefPtr<VJSONObject> form = Parse(R"({"objects":{
        "b1":{"type":"button","stroke":"black"},
        "b2":{"type":"button","stroke":"black"},
        "t":{"type":"text","text":"keep","class":"big other"}}})");
    Style(form.Get());
    // The document's black stroke wins over the sheet's plain red, while fill, width and fontTheme
    // were absent and are filled in.
    EXPECT_EQ(Object(form.Get(), "b1"),
              R"({"type":"button","stroke":"black","fill":"blue","width":80,"fontTheme":"main"})");
    // The important green replaces black where stroke already stood, so it stays second instead of
    // moving to the end.
    EXPECT_EQ(Object(form.Get(), "b2"),
              R"({"type":"button","stroke":"green","fill":"blue","width":80,"fontTheme":"main","text":"Hello","tooltip":"x"})");
    // "initial" removes the document's own text even without important, and "auto" adds no top.
    // Among the values, inset becomes sunken, a font list is cut to its first family, and 14pt
    // becomes 14.
    EXPECT_EQ(Object(form.Get(), "t"),
              R"({"type":"text","class":"big other","stroke":"#112233","fill":"white","fontWeight":"bold",)"
              R"("fontStyle":"italic","textDecoration":"underline","borderStyle":"sunken","fontFamily":"DejaVu Sans",)"
              R"("fontSize":14,"borderRadius":4,"display":false,"strokeWidth":3})");
}

TEST_F(FormCSSTest, FormAndListBoxPartsAreElements)
{
    // The "form" selector addresses the document itself, and windowTitle is refused there although
    // windowMinWidth is accepted.
    Write("Project/Sources/styleSheets_mac.css",
          "form { windowMinWidth: 200px; windowTitle: 'not allowed' }\n"
          "column { width: 50 }\n"
          "#c2 { width: 70 }\n"
          "header.h { text: 'Head' }\n"
          "footer { fill: yellow }\n"
          "listbox column { width: 1 }\n"
          "listbox { headerHeight: 2em; footerHeight: 3pt }\n");
    VRefPtr<VJSONObject> form = Parse(R"({"pages":[null,{"objects":{"lb":{"type":"listbox","columns":[
        {"name":"c1","header":{"class":"h","name":"h1"}},
        {"name":"c2","footer":{"name":"f2"}},
        {"footer":{}}]}}}]})");
    std::string text = Style(form.Get());
    // Column c1 keeps 50, so the later "listbox column" rule has no effect, and c2 gets 70 by its
    // id. The nameless third column is also expected to have 70, like c2 before it. In the list
    // box, headerHeight keeps "2em" as a string while footerHeight in pt is dropped.
    EXPECT_EQ(text,
              R"({"pages":[null,{"objects":{"lb":{"type":"listbox","columns":[)"
              R"({"name":"c1","header":{"class":"h","name":"h1","text":"Head"},"width":50},)"
              R"({"name":"c2","footer":{"name":"f2","fill":"yellow"},"width":70},)"
              R"({"footer":{"fill":"yellow"},"width":70}],"headerHeight":"2em"}}}],"windowMinWidth":200})");
}

TEST_F(FormCSSTest, FormSheetsByMediaAndInsideTheRoots)
{
    // Each sheet sets a different property, so the styled button shows exactly which sheets were
    // applied.
    Write("Project/Sources/css/a.css", "button { text: 'A' }");
    Write("Project/Sources/css/mac.css", "button { tooltip: 'mac' }");
    Write("Project/Sources/css/win.css", "button { placeholder: 'win' }");
    Write("Project/Sources/Forms/F/local.css", "button { action: 'local' }");
    Write("outside/evil.css", "button { radioGroup: 'evil' }");
    // Makes "link/evil.css" look like a path under the form folder while it really leads outside
    // the project.
    ASSERT_EQ(::symlink((fRoot + "outside").c_str(), (fRoot + "Project/Sources/Forms/F/link").c_str()), 0);
    // Relative paths start at the form folder, so "../../css/mac.css" is Sources/css/mac.css.
    // Climbing four levels reaches the temporary root, where outside/evil.css does exist: that
    // entry must be refused, not merely fail to be found.
    VRefPtr<VJSONObject> form = Parse(R"({"css":["/PROJECT/Sources/css/a.css",
        {"path":"../../css/mac.css","media":"mac"},
        {"path":"/PROJECT/Sources/css/win.css","media":"windows"},
        {"path":"local.css"},
        "../../../../outside/evil.css", "link/evil.css", "/PROJECT/../outside/evil.css", "missing.css"],
        "objects":{"b":{"type":"button"}}})");
    std::vector<VRefPtr<IFile>> files;
    Style(form.Get(), &files);
    EXPECT_EQ(Object(form.Get(), "b"), R"({"type":"button","text":"A","tooltip":"mac","action":"local"})");
    // The list holds a.css, mac.css and local.css. The windows sheet, the refused paths and the
    // missing file are left out.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]->GetPath().GetPath().ToStdString(), fRoot + "Project/Sources/css/a.css");
    EXPECT_EQ(files[2]->GetPath().GetPath().ToStdString(), fRoot + "Project/Sources/Forms/F/local.css");
    // Refused and missing sheets are skipped silently, unlike a syntax error.
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());

    // "css" may also be a single string instead of an array.
    VRefPtr<VJSONObject> single = Parse(R"({"css":"/PROJECT/Sources/css/a.css","objects":{"b":{"type":"button"}}})");
    Style(single.Get());
    EXPECT_EQ(Object(single.Get(), "b"), R"({"type":"button","text":"A"})");
}

TEST_F(FormCSSTest, SyntaxErrorPostsOneErrorAndSparesTheOthers)
{
    Write("Project/Sources/styleSheets.css", "button { text: 'project' }");
    // The colon after tooltip is missing. The broken sheet sits between two good ones, so the test
    // sees both what comes before it and what comes after.
    Write("Project/Sources/styleSheets_mac.css", "button { tooltip 'broken' }");
    Write("Project/Sources/css/a.css", "button { action: 'after' }");
    VRefPtr<VJSONObject> form = Parse(R"({"css":"/PROJECT/Sources/css/a.css","objects":{"b":{"type":"button"}}})");
    std::vector<VRefPtr<IFile>> files;
    Style(form.Get(), &files);
    EXPECT_EQ(Object(form.Get(), "b"), R"({"type":"button","text":"project","action":"after"})");
    // A sheet that fails to parse is not reported among the files.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1]->GetPath().GetPath().ToStdString(), fRoot + "Project/Sources/css/a.css");
    VErrorContext& errors = VErrorContext::Current();
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(errors.GetLast()->GetError(), VE_CSS_SYNTAX);
    VString description;
    ASSERT_TRUE(errors.GetLast()->GetString("error_description", description));
    // rfind from position 0 returning 0 is a prefix test, which leaves the rest of the message
    // free.
    EXPECT_EQ(description.ToStdString().rfind("CSS parsing error line 1", 0), 0u) << description.ToStdString();
}

// Sheets are parsed once per text and their matching is kept between
// forms: a sheet rewritten between two loads styles the next form by its
// new text, each form's own ids and classes get their own declarations,
// and a broken sheet posts its error at every load.
TEST_F(FormCSSTest, SheetsKeptBetweenFormsFollowTheirTexts)
{
    const std::string first = "button { stroke: red }\n.k { fill: blue }\n#b2 { text: 'two' }\n";
    Write("Project/Sources/styleSheets.css", first);
    const char* form = R"({"objects":{"b1":{"type":"button","class":"k"},"b2":{"type":"button"}}})";
    const char* swapped = R"({"objects":{"b2":{"type":"button","class":"k"},"b1":{"type":"button"}}})";
    struct Load {
        std::string sheet;
        const char* form;
        const char* b1;
        const char* b2;
    };
    // The order of loads is the test. The second keeps the sheet but swaps ids and class, the
    // third changes the text under the same path, and the fourth returns to the first text, so a
    // stale result from any earlier load would show.
    const Load loads[] = {
        {first, form, R"({"type":"button","class":"k","stroke":"red","fill":"blue"})",
         R"({"type":"button","stroke":"red","text":"two"})"},
        {first, swapped, R"({"type":"button","stroke":"red"})",
         R"({"type":"button","class":"k","stroke":"red","fill":"blue","text":"two"})"},
        {"button { stroke: green }\n", form, R"({"type":"button","class":"k","stroke":"green"})",
         R"({"type":"button","stroke":"green"})"},
        {first, form, R"({"type":"button","class":"k","stroke":"red","fill":"blue"})",
         R"({"type":"button","stroke":"red","text":"two"})"},
    };
    for (size_t i = 0; i < std::size(loads); ++i) {
        Write("Project/Sources/styleSheets.css", loads[i].sheet);
        // Styling writes into the form, so each load needs a freshly parsed one.
        VRefPtr<VJSONObject> f = Parse(loads[i].form);
        Style(f.Get());
        EXPECT_EQ(Object(f.Get(), "b1"), loads[i].b1) << "load " << i;
        EXPECT_EQ(Object(f.Get(), "b2"), loads[i].b2) << "load " << i;
    }
    Write("Project/Sources/styleSheets.css", "button { tooltip 'broken' }");
    for (int round = 0; round < 2; ++round) {
        // Clearing in each round makes the count of one below belong to this round alone; the
        // second round checks that the error is posted again.
        VErrorContext::Current().Clear();
        VRefPtr<VJSONObject> f = Parse(form);
        std::vector<VRefPtr<IFile>> files;
        Style(f.Get(), &files);
        EXPECT_EQ(Object(f.Get(), "b1"), R"({"type":"button","class":"k"})") << round;
        EXPECT_TRUE(files.empty()) << round;
        ASSERT_EQ(VErrorContext::Current().GetCount(), 1u) << round;
        EXPECT_EQ(VErrorContext::Current().GetLast()->GetError(), VE_CSS_SYNTAX) << round;
    }
}
