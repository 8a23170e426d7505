// A project form read into the editor's document and written back: every
// fixture form saved unchanged equals its original as JSON (compared by
// Python's json module, "$8z" aside), keys the editor does not know kept;
// objects of unknown types dropped; pages, entry orders and groups as the
// page list rebuilds them; dynamic forms read-only; the file's time stamp
// and permissions.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "forms/model/VJSONForm.h"
#include "forms/records/VFormInfo.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "tests/formeditor/support/TestWidgets.h"
#include "tests/importexport/RunProgram.h"

using namespace ovak;
using namespace testwidgets;

namespace {

namespace fs = std::filesystem;

// Python answers "same" when both files hold the same JSON apart from the
// root's "$8z", else the first differing path.
const char* const kLayoutDocumentCompare = R"(
import json, sys
def load(p):
    with open(p, encoding="utf-8") as f:
        v = json.load(f)
    if isinstance(v, dict):
        v.pop("$8z", None)
    return v
def diff(a, b, at):
    if type(a) != type(b) and not (isinstance(a, (int, float)) and isinstance(b, (int, float))):
        return at
    if isinstance(a, dict):
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                return at + "/" + k
            d = diff(a[k], b[k], at + "/" + k)
            if d: return d
        return None
    if isinstance(a, list):
        if len(a) != len(b): return at + "[len]"
        for i, (x, y) in enumerate(zip(a, b)):
            d = diff(x, y, at + "[" + str(i) + "]")
            if d: return d
        return None
    return None if a == b else at
d = diff(load(sys.argv[1]), load(sys.argv[2]), "")
print("same" if d is None else "differ at " + d)
)";

// Returns "same", or "differ at " with a path such as "differ at /pages[1]/objects/OK/top" that
// names the first difference in sorted key order. An integer and a float of equal value count as
// the same; a key held by one side alone, or an array of another length, does not.
std::string LayoutDocumentCompare(const fs::path& inOriginal, const fs::path& inSaved)
{
    std::string out;
    const int status =
        ietest::RunProgram({"/usr/bin/python3", "-c", kLayoutDocumentCompare, inOriginal.string(), inSaved.string()},
                           &out, inSaved.parent_path().string());
    // A script that fails, for instance on a file that is not JSON, ends with a non-zero status.
    // The check does not stop the function, so the caller still gets the output and compares it
    // with "same".
    EXPECT_EQ(status, 0) << out;
    // Python's print ends its answer with a line break, which would make the callers' comparison
    // with "same" fail.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Returns the file's bytes unchanged, as binary mode translates no line ends. A file that cannot
// be opened gives an empty string and no error, so a caller sees the failure in its own
// comparison.
std::string LayoutDocumentRead(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the missing parent folders, so a form can be added under a new name, and replaces a file
// already there. The stream closes on return, so the text is on file before a document reads it.
void LayoutDocumentWrite(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream out(inPath, std::ios::binary);
    out << inText;
}

VFilePath LayoutDocumentPath(const fs::path& inPath) { return VFilePath(VString(inPath.string().c_str())); }

// The fixture project copied into a folder of the test's own.
class LayoutDocumentFile : public ::testing::Test {
protected:
    // Each test gets its own copy of the project, so saving over a form touches neither the
    // fixture data nor another test.
    void SetUp() override
    {
        RegisterTestWidgets();
        std::string pattern = (fs::temp_directory_path() / "layoutdocXXXXXX").string();
        // mkdtemp writes the name it chose over the six X of the pattern, so it needs the string's
        // own writable buffer, and the pattern afterwards holds the real folder's path.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        // Both paths are existing folders, so the content of FormProject lands directly in fRoot,
        // with no FormProject level between. Forms() relies on this when it begins at "Project".
        fs::copy(fs::path(OVAK_TEST_DATA_DIR) / "FormProject", fRoot, fs::copy_options::recursive);
        fOriginals = fRoot / "originals";
        fs::create_directories(fOriginals);
    }
    void TearDown() override
    {
        // The scripted answers and the error context outlive the fixture. An answer left unasked
        // or an error left posted here would otherwise reach the next test.
        VScriptedAnswers::Get().Reset();
        VErrorContext::Current().Clear();
        std::error_code ec;
        // With an error code the removal reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        fs::remove_all(fRoot, ec);
    }
    fs::path Forms() const { return fRoot / "Project" / "Sources" / "Forms"; }
    fs::path FormFile(const std::string& inName) const { return Forms() / inName / "form.8ZForm"; }
    // A form of the test's own, kept as the original to compare with.
    fs::path AddForm(const std::string& inName, const std::string& inJSON)
    {
        // A second call with the same name overwrites the first form. The tests that loop over
        // cases depend on it: each row puts its text in the same file and reads it with a new
        // document.
        LayoutDocumentWrite(FormFile(inName), inJSON);
        return FormFile(inName);
    }
    // Has to run before Save, which writes over the very file copied here; called later, it would
    // compare the saved form with itself.
    fs::path KeepOriginal(const std::string& inName)
    {
        const fs::path copy = fOriginals / (inName + ".json");
        fs::copy_file(FormFile(inName), copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    // fOriginals lies beside the project, not below Forms(), so a loop over the form folders does
    // not meet the kept copies.
    fs::path fRoot, fOriginals;
};

TEST_F(LayoutDocumentFile, EveryFixtureFormSavedUnchangedIsItsOriginal)
{
    int forms = 0;
    // Each entry is a form's folder, and the folder's name is the form's name that FormFile
    // expects.
    for (const fs::directory_entry& entry : fs::directory_iterator(Forms())) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const fs::path original = KeepOriginal(name);
        VJSONLayoutDocument document(nullptr, LayoutDocumentPath(FormFile(name)));
        ASSERT_TRUE(document.ReadLayout());
        EXPECT_FALSE(document.IsLocked());
        ASSERT_TRUE(document.Save());
        EXPECT_EQ(LayoutDocumentCompare(original, FormFile(name)), "same");
        // The header is exactly ours, whatever the file held in it.
        VJSONValue saved;
        // The comparison leaves "$8z" out on both sides, so the header is parsed and checked
        // separately here. It is compared as text, so the order of its keys and the version being
        // a string both count.
        ASSERT_EQ(VJSONImporter::ParseString(VString(LayoutDocumentRead(FormFile(name)).c_str()), saved), VE_OK);
        EXPECT_TRUE(VJSONLayoutDocument::IsJSONForm(saved));
        VJSONValue header = saved.GetObject()->GetProperty(VString("$8z"));
        EXPECT_EQ(Text(header.GetObject()), R"({"version":"1","kind":"form"})");
        ++forms;
    }
    // Without a lower bound the test would pass on an empty Forms folder, having compared nothing.
    EXPECT_GE(forms, 2);
}

TEST_F(LayoutDocumentFile, TheFixtureFormsPagesEntryOrdersAndGroupsAreRead)
{
    VJSONLayoutDocument document(nullptr, LayoutDocumentPath(FormFile("Everything")));
    ASSERT_TRUE(document.ReadLayout());
    ASSERT_NE(document.GetPageList(), nullptr);
    EXPECT_EQ(document.GetPageCount(), 2);
    EXPECT_EQ(document.GetCurrentPage(), 1);
    VJSONLayoutPageList& pages = *document.GetPageList();
    // Every object type of the page is kept, in z-order.
    std::vector<std::string> names;
    // Walks the page's chain from its first object, the order the file lists them in. GetLast must
    // give the end of the same chain, which is checked below with "Step".
    for (::LayoutObject* o = pages.GetFirst(1); o != nullptr; o = o->GetNextObject())
        names.push_back(o->GetName().ToStdString());
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(names.front(), "Name");
    EXPECT_EQ(pages.GetLast(1)->GetName().ToStdString(), "Step");
    // Pages are numbered from 0: "Anchor" opens page 0, while "Name" opens page 1.
    EXPECT_EQ(pages.GetFirst(0)->GetName().ToStdString(), "Anchor");
    // The entry order is the file's.
    VJSONLayoutEntryOrder& order = pages.GetEntryOrder(1);
    EXPECT_TRUE(order.IsExplicit());
    EXPECT_FALSE(order.IsAutomatic());
    std::vector<std::string> ordered;
    for (const VJsonLayoutObject* object : order.GetObjects())
        ordered.push_back(object->GetName().ToStdString());
    EXPECT_EQ(ordered, (std::vector<std::string>{"Name", "City", "Check", "Choice", "OK", "Cancel", "Lines"}));
    // The index counts from 1: "OK" stands fifth in the list above and gives 5. An object outside
    // the order, such as "Frame", gives 0, so 0 is not a position.
    EXPECT_EQ(document.GetEntryOrderIndex(document.FindObject(VString("OK")), false, false), 5);
    EXPECT_EQ(document.GetEntryOrderIndex(document.FindObject(VString("Frame")), false, false), 0);
    // The group is on page 1, its master the first name.
    VLayoutNamedSelection* group = pages.GetNamedSelections(1).Find(VString("Buttons"));
    ASSERT_NE(group, nullptr);
    // These compare pointers: the master is the document's own object, and a member leads back to
    // the same selection the page list finds by name.
    EXPECT_EQ(group->GetMaster(), document.FindObject(VString("OK")));
    EXPECT_EQ(document.FindObject(VString("Cancel"))->GetNamedSelection(), group);
}

TEST_F(LayoutDocumentFile, ObjectsOfAnUnknownOrMissingTypeAreGoneAfterTheSave)
{
    // The type is matched with its case, so "Button" is as unknown as a missing type. "Gone" is
    // also named in the entry order, while "NoType" is not, and the checks after the save depend
    // on that difference.
    AddForm("WrongCase", R"({"pages":[null,{"objects":{)"
                         R"("Kept":{"type":"button","top":10,"left":10,"width":80,"height":20},)"
                         R"("Gone":{"type":"Button","top":40,"left":10,"width":80,"height":20},)"
                         R"("NoType":{"top":70,"left":10}},"entryOrder":["Kept","Gone"]}]})");
    VJSONLayoutDocument document(nullptr, LayoutDocumentPath(FormFile("WrongCase")));
    ASSERT_TRUE(document.ReadLayout());
    EXPECT_NE(document.FindObject(VString("Kept")), nullptr);
    EXPECT_EQ(document.FindObject(VString("Gone")), nullptr);
    EXPECT_EQ(document.FindObject(VString("NoType")), nullptr);
    ASSERT_TRUE(document.Save());
    const std::string saved = LayoutDocumentRead(FormFile("WrongCase"));
    EXPECT_NE(saved.find("\"Kept\""), std::string::npos);
    // The search is for the type's text because the name "Gone" is still expected in the stored
    // entry order. "NoType" stands in no order, so its name must be missing from the whole file.
    EXPECT_EQ(saved.find("\"type\": \"Button\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("NoType"), std::string::npos) << saved;
    // The entry order was not changed: its stored names stay as read.
    EXPECT_NE(saved.find("\"Gone\""), std::string::npos) << saved;
}

TEST_F(LayoutDocumentFile, PagesAndGroupsAreWrittenAsThePageListHasThem)
{
    struct Case {
        const char* name;
        const char* form;
        const char* pages;    // the saved "pages", compact
        const char* editor;   // the saved "editor", compact, "" when removed
    };
    // A null pages text leaves the pages uncompared. In the "Pair" row "Nobody" matches no object,
    // and B, A keep the file's order. In the "Split" row D is found first, on page 2, so A of page
    // 1 drops out and D, E remain. "Twice" lists A two times, which counts as one member, so the
    // group goes.
    const Case cases[] = {
        {"a null page and a page without objects", R"({"pages":[null,{"objects":{}}]})", R"([null,{"objects":{}}])",
         ""},
        {"an empty page object is written null", R"({"pages":[{},{"objects":{}}]})", R"([null,{"objects":{}}])", ""},
        {"page elements that are no objects are written null", R"({"pages":[3,{"objects":{}},"x"]})",
         R"([null,{"objects":{}},null])", ""},
        {"a group of one name and unknown names are dropped",
         R"({"pages":[null,{"objects":{"A":{"type":"button"},"B":{"type":"button"}}}],)"
         R"("editor":{"groups":{"Lonely":["A"],"Pair":["B","Nobody","A"]}}})",
         nullptr, R"({"groups":{"Pair":["B","A"]}})"},
        {"a group keeps only the names of its first found page, the editor's other keys stay",
         R"({"pages":[null,{"objects":{"A":{"type":"button"}}},{"objects":{"D":{"type":"button"},)"
         R"("E":{"type":"button"}}}],"editor":{"groups":{"Split":["D","A","E"]},"other":1}})",
         nullptr, R"({"groups":{"Split":["D","E"]},"other":1})"},
        // Saved, a group of one would read back as no group: it is none.
        {"a group left with one member is dropped",
         R"({"pages":[null,{"objects":{"A":{"type":"button"}}},{"objects":{"D":{"type":"button"}}}],)"
         R"("editor":{"groups":{"Split":["D","A"],"Twice":["A","A"]},"other":1}})",
         nullptr, R"({"other":1})"},
        {"the editor object is removed when no group is left",
         R"({"pages":[null,{"objects":{"A":{"type":"button"}}}],"editor":{"groups":{"Lonely":["A"]}}})", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddForm("Table", c.form);
        VJSONLayoutDocument document(nullptr, LayoutDocumentPath(FormFile("Table")));
        ASSERT_TRUE(document.ReadLayout());
        VJSONValue saved;
        // Builds the JSON in memory without writing the file, so the result can be checked part by
        // part.
        ASSERT_TRUE(document.SaveToJson(saved));
        VJSONObject* root = saved.GetObject();
        ASSERT_NE(root, nullptr);
        VJSONValue pages = root->GetProperty(VString("pages"));
        VString pagesText;
        VJSONWriter writer;
        ASSERT_EQ(writer.StringifyValue(pages, pagesText), VE_OK);
        if (c.pages != nullptr) {
            EXPECT_EQ(pagesText.ToStdString(), c.pages);
        }
        VJSONValue editor = root->GetProperty(VString("editor"));
        // An empty text asks for the key to be absent: an "editor" left behind as null or as an
        // empty object would fail here.
        if (*c.editor == '\0')
            EXPECT_TRUE(editor.IsUndefined()) << Text(editor.GetObject());
        else
            EXPECT_EQ(Text(editor.GetObject()), c.editor);
    }
}

TEST_F(LayoutDocumentFile, BadFormFilesLoadWhatTheyCan)
{
    struct Case {
        const char* name;
        const char* text;
        bool read;          // ReadLayout's answer
        bool hasForm;       // the root was taken
        bool hasPageList;   // "pages" was an array
    };
    // Text that does not parse is the one case where ReadLayout fails. A root that is an array is
    // read but not taken as the form. In both of these the page list still exists; it is missing
    // when a root was taken whose "pages" is absent or no array.
    const Case cases[] = {
        {"not JSON", "{\"pages\": [", false, false, true},
        {"JSON that is no object", "[{\"pages\": []}]", true, false, true},
        {"pages that is no array", R"({"windowTitle":"T","pages":{"objects":{}}})", true, true, false},
        {"no pages", R"({"windowTitle":"T"})", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddForm("Bad", c.text);
        VJSONLayoutDocument document(nullptr, LayoutDocumentPath(FormFile("Bad")));
        // The count is taken just before the read, so errors already in the context do not disturb
        // the comparison.
        const size_t errorsBefore = VErrorContext::Current().GetCount();
        EXPECT_EQ(document.ReadLayout(), c.read);
        // The reading's errors stay in its own context.
        EXPECT_EQ(VErrorContext::Current().GetCount(), errorsBefore);
        EXPECT_EQ(document.GetFormJSON() != nullptr, c.hasForm);
        EXPECT_EQ(document.GetPageList() != nullptr, c.hasPageList);
        EXPECT_EQ(document.GetFirstObject(), nullptr);
        // Nothing beyond page 0: nothing to save, and the file stays.
        VJSONValue out;
        // A refused SaveToJson answers false and leaves its output null. Save must then refuse as
        // well, and the file is compared byte for byte with the text written above.
        EXPECT_FALSE(document.SaveToJson(out));
        EXPECT_TRUE(out.IsNull());
        EXPECT_FALSE(document.Save());
        EXPECT_EQ(LayoutDocumentRead(FormFile("Bad")), c.text);
        VErrorContext::Current().Clear();
    }
}

TEST_F(LayoutDocumentFile, IsJSONFormWantsTheFormKindInTheHeader)
{
    struct Case {
        const char* json;
        bool form;
    };
    // The kind is compared without regard to case and has to be a string; the version is not asked
    // for, as the second row shows. "$8z" must be an object inside a root object, so a valid
    // header within an array does not count.
    const Case cases[] = {
        {R"({"$8z":{"version":"1","kind":"form"}})", true},
        {R"({"$8z":{"kind":"FORM"}})", true},
        {R"({"$8z":{"kind":"menu"}})", false},
        {R"({"$8z":{"kind":1}})", false},
        {R"({"$8z":"form"})", false},
        {R"({"pages":[]})", false},
        {R"([{"$8z":{"kind":"form"}}])", false},
    };
    for (const Case& c : cases) {
        VJSONValue value;
        ASSERT_EQ(VJSONImporter::ParseString(VString(c.json), value), VE_OK);
        EXPECT_EQ(VJSONLayoutDocument::IsJSONForm(value), c.form) << c.json;
    }
}

TEST_F(LayoutDocumentFile, TheTimeStampFollowsTheFileAndSavingKeepsItsPermissions)
{
    const fs::path file = FormFile("Plain");
    VJSONLayoutDocument document(nullptr, LayoutDocumentPath(file));
    ASSERT_TRUE(document.ReadLayout());
    // Reading takes the file's time stamp, so no change is reported until the file's time moves.
    EXPECT_FALSE(document.CheckDocumentTimeStamp());
    // Another writer changes the file later.
    const auto later = fs::last_write_time(file) + std::chrono::seconds(5);
    // Setting the time five seconds ahead gives a clear difference without waiting, even where the
    // file system keeps coarse times.
    fs::last_write_time(file, later);
    EXPECT_TRUE(document.CheckDocumentTimeStamp());

    ::chmod(file.c_str(), 0640);
    // Marks the document changed so that the check after the save shows the mark being cleared.
    // Save does not need it: the fixture forms above are saved without it.
    document.SetDirty(true);
    ASSERT_TRUE(document.Save());
    // Save takes the new stamp too; otherwise the document would report its own writing as another
    // writer's change.
    EXPECT_FALSE(document.CheckDocumentTimeStamp());
    EXPECT_FALSE(document.IsDirty());
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions. A file made anew under the
    // common umask 022 would have 0644, so 0640 shows that the old permissions were carried over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A read-only file makes a read-only document; saving leaves it alone
    // (the super-user may write anything: the system's answer stands).
    if (::geteuid() != 0) {
        ::chmod(file.c_str(), 0440);
        // A new document is needed here, since the first one read the file while it could still be
        // written.
        VJSONLayoutDocument readOnly(nullptr, LayoutDocumentPath(file));
        ASSERT_TRUE(readOnly.ReadLayout());
        EXPECT_TRUE(readOnly.IsLocked());
        EXPECT_FALSE(readOnly.Save());
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0440u);
        ::chmod(file.c_str(), 0640);
    }

    fs::remove(file);
    // A file that is gone counts as not changed, so the answer is false and not an error. This
    // comes last because the steps above need the file.
    EXPECT_FALSE(document.CheckDocumentTimeStamp());
}

TEST_F(LayoutDocumentFile, AFormWithoutFileIsSavedWhereTheDialogSays)
{
    // Read from the fixture, then given no file: the save dialog is asked.
    VJSONValue form;
    ASSERT_EQ(VJSONImporter::ParseString(VString(LayoutDocumentRead(FormFile("Plain")).c_str()), form), VE_OK);
    VJSONLayoutDocument document(nullptr, VFilePath());
    // The answer is compared with the number 1, unlike ReadLayout's true.
    ASSERT_EQ(document.LoadFromJSON(form.GetObject(), false), 1);
    // Each answer is queued before the Save that asks for it. Cancelling makes Save answer false
    // but leaves the document usable, so the second Save can ask again and succeed.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kFileSave));
    EXPECT_FALSE(document.Save());
    const fs::path target = fRoot / "Chosen.json";
    VScriptedAnswers::Get().Push(VScriptedAnswer::Path(EQuestionKind::kFileSave, VString(target.string().c_str())));
    ASSERT_TRUE(document.Save());
    // The fixture file can serve as the original without a kept copy, because this document has no
    // path to it and writes to the chosen target instead.
    EXPECT_EQ(LayoutDocumentCompare(FormFile("Plain"), target), "same");
}

TEST_F(LayoutDocumentFile, ADynamicFormFromItsFormInformationIsReadOnly)
{
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(LayoutDocumentRead(FormFile("Everything")).c_str()), definition),
              VE_OK);
    VRefPtr<VJSONForm> form(new VJSONForm(nullptr, nullptr, VString("Dynamic"), nullptr, definition.GetObject()),
                            false);
    rform record{};
    VRefPtr<VFormInfo> info(new VFormInfo(nullptr, nullptr, record, form.Get()), false);
    // Built from form information in place of a path, the document is dynamic from the start, but
    // its objects are there only after ReadLayout.
    VJSONLayoutDocument document(nullptr, info.Get());
    EXPECT_TRUE(document.IsDynamic());
    ASSERT_TRUE(document.ReadLayout());
    EXPECT_TRUE(document.IsLocked());
    EXPECT_NE(document.FindObject(VString("OK")), nullptr);
    // No answer is queued for a save dialog: the locked document has to refuse before it would ask
    // where to save.
    EXPECT_FALSE(document.Save());
    // The definition the form information holds is not the document's.
    EXPECT_NE(document.GetFormJSON(), form->GetFormObject());
}

}   // namespace
