// Writable libraries going through add (from a pasteboard of form
// objects), rename, remove and close: a project library, whose items are
// form folders, and a binary library, whose forms and design objects are
// resources read back with the sqlite3 tool after the library closed.
// Items copied out of a library and pasted into another form arrive there
// as one undo step. The dependency counts: shared design objects, nested
// groups, picture references and filters.
#include "ObjectLibFixture.h"

#include <map>

#include "conversion/transfer/VDBMover.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/objectlib/detail/VObjectLibForms.h"
#include "forms/runtime/VFormDragDrop.h"
#include "language/tokens/V8ZTokens.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VScrap.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "values/VLocalizedStrings.h"

namespace objlibtest {
namespace {

using ovak::VObjectLibDoc;
using ovak::VObjectLibManager;
using ovak::VRefPtr;
using ovak::VString;

constexpr uint32_t kMethodType = ovak::FourCC("CC8Z");

VObjectLibDoc* OpenOnly(const fs::path& inPath, bool inReadOnly)
{
    if (!VObjectLibManager::Open(VString(inPath.c_str()), inReadOnly))
        return nullptr;
    for (const auto& doc : VObjectLibManager::GetLibraries())
        if (doc->GetDatabase() != nullptr)
            return doc.Get();
    return nullptr;
}

const ovak::VObjectLibItem* ItemNamed(const VObjectLibDoc& inDoc, const char* inName)
{
    for (const auto& item : inDoc.GetItems())
        if (item->GetDisplayName() == VString(inName))
            return item.Get();
    return nullptr;
}

TEST_F(ObjectLibTest, AProjectLibraryAddsRenamesAndRemovesItems)
{
    const fs::path project = MakeProject("Lib");
    const fs::path forms = project.parent_path() / "Sources/Forms";
    VObjectLibDoc* doc = OpenOnly(project, false);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->IsModifiable());
    const size_t before = doc->GetItems().size();

    // A pasteboard without form objects adds nothing and writes nothing.
    ovak::VScrap empty;
    empty.PutText(VString("text"));
    EXPECT_FALSE(doc->AddEntry(&empty, nullptr));
    EXPECT_EQ(doc->GetItems().size(), before);

    // Two items from pasteboards of form objects: numbered from the form
    // count on, a name whose folder is on disk skipped (the list does not
    // know it: it was written after the library opened).
    Write(forms / "Object 7/form.8ZForm", FormText(""));
    ovak::VScrap scrap;
    ASSERT_TRUE(ItemNamed(*doc, "OK")->CopyToScrap(scrap));
    EXPECT_TRUE(scrap.IsDataAvailable(VString(SCRAP_KIND_LAYOUT_OBJECT_JSON)));
    VRefPtr<ovak::VObjectLibItem> first, second;
    ASSERT_TRUE(doc->AddEntry(&scrap, &first));
    ASSERT_TRUE(doc->AddEntry(&scrap, &second));
    ASSERT_TRUE(first && second);
    // The library listed five forms.
    EXPECT_EQ(first->GetDisplayName().ToStdString(), "Object 6");
    EXPECT_EQ(second->GetDisplayName().ToStdString(), "Object 8");
    EXPECT_TRUE(fs::exists(forms / "Object 6/form.8ZForm"));
    EXPECT_EQ(fs::file_size(forms / "Object 7/form.8ZForm"), FormText("").size()) << "left as it was";
    {
        std::unique_ptr<ovak::objlib_detail::FormDocument> form = first->OpenForm();
        ASSERT_TRUE(form);
        ASSERT_NE(form->GetFirstObject(), nullptr);
        EXPECT_EQ(form->GetFirstObject()->GetName().ToStdString(), "OK");
    }

    // Renaming: to the same name (case aside) changes nothing and asks
    // nothing; to a taken name gives the alert; else the folder moves.
    fUser->fAlerts.clear();
    EXPECT_FALSE(doc->RenameEntry(*first, VString("object 6")));
    EXPECT_TRUE(fUser->fAlerts.empty());
    EXPECT_FALSE(doc->RenameEntry(*first, VString("Object 8")));
    EXPECT_EQ(fUser->fAlerts.size(), 1u);
    EXPECT_TRUE(fs::exists(forms / "Object 6/form.8ZForm"));
    EXPECT_TRUE(doc->RenameEntry(*first, VString("Big button")));
    EXPECT_TRUE(fs::exists(forms / "Big button/form.8ZForm"));
    // An item in a category keeps it.
    EXPECT_TRUE(doc->RenameEntry(*ItemNamed(*doc, "Box"), VString("Square")));
    EXPECT_TRUE(fs::exists(forms / "Shapes;Square/form.8ZForm"));

    // Removing deletes the item's own form folder and nothing else.
    EXPECT_FALSE(doc->RemoveEntry(*second)) << "a project library answers false";
    EXPECT_FALSE(fs::exists(forms / "Object 8"));
    EXPECT_TRUE(fs::exists(forms / "Buttons;OK/form.8ZForm"));
    EXPECT_EQ(ItemNamed(*doc, "Object 8"), nullptr);

    // Closed and opened again: what the edits left.
    VObjectLibManager::Close(doc->GetPath());
    doc = OpenOnly(project, false);
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> names = ItemNames(*doc);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Big button", "Buttons/Cancel", "Buttons/OK", "Object 7", "Plain",
                                               "Scripted", "Shapes/Square"}));
}

TEST_F(ObjectLibTest, ARemovedItemNeverDeletesAFolderOutsideItsOwn)
{
    // A form whose folder is a link to a folder outside the forms folder:
    // removing its item deletes no file there.
    const fs::path project = MakeProject("Lib");
    const fs::path outside = fRoot / "outside";
    Write(outside / "form.8ZForm", FormText(Button("Far", 5)));
    Write(outside / "keep.txt", "keep");
    fs::create_directory_symlink(outside, project.parent_path() / "Sources/Forms/Linked");
    VObjectLibDoc* doc = OpenOnly(project, false);
    ASSERT_NE(doc, nullptr);
    const ovak::VObjectLibItem* linked = ItemNamed(*doc, "Linked");
    ASSERT_NE(linked, nullptr);
    (void)doc->RemoveEntry(*linked);
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "form.8ZForm"));
}

TEST_F(ObjectLibTest, ItemsCopiedOutArePastedIntoAnotherFormAsOneUndoStep)
{
    const fs::path library = MakeProject("Lib");
    const fs::path target = MakeProject("Target");
    VObjectLibDoc* doc = OpenOnly(library, true);
    ASSERT_NE(doc, nullptr);
    ovak::VScrap scrap;
    ASSERT_TRUE(ItemNamed(*doc, "OK")->CopyToScrap(scrap));
    ASSERT_TRUE(ItemNamed(*doc, "Box")->CopyToScrap(scrap));

    VRefPtr<ovak::V8ZDatabase_Library> targetDB =
        ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(ovak::VFile(ovak::VFilePath(Text(target))), false));
    ASSERT_TRUE(targetDB);
    const int32_t id = targetDB->GetProjectFormList()->GetFormIDFromName(VString("Plain"));
    ASSERT_NE(id, 0);
    ovak::VJSONLayoutDocument form(nullptr, id, targetDB.Get());
    ASSERT_TRUE(form.ReadLayout());
    form.SetCurrentPage(1);
    const int objectsBefore = form.CountPageObjects(1);
    // The last copy on the pasteboard is the one pasted (one definition
    // set per kind): the rectangle.
    EXPECT_EQ(ovak::objlib_detail::PasteJSONObjectsFromScrap(form, scrap), 1);
    EXPECT_EQ(form.CountPageObjects(1), objectsBefore + 1);
    EXPECT_NE(form.FindObject(VString("Box")), nullptr);
    ASSERT_TRUE(form.CanUndo());
    EXPECT_TRUE(form.Undo());
    EXPECT_EQ(form.CountPageObjects(1), objectsBefore);
    EXPECT_EQ(form.FindObject(VString("Box")), nullptr);

    // A name the form has already is made unique.
    ovak::VScrap plain;
    ASSERT_TRUE(ItemNamed(*doc, "Plain")->CopyToScrap(plain));
    EXPECT_EQ(ovak::objlib_detail::PasteJSONObjectsFromScrap(form, plain), 1);
    EXPECT_EQ(form.CountPageObjects(1), objectsBefore + 1);
    EXPECT_NE(form.FindObject(VString("Plain")), nullptr);

    // Damaged pasteboards paste nothing.
    auto utf16 = [](const std::string& inText) {
        std::vector<uint8_t> out;
        for (char c : inText) {
            const uint16_t unit = uint8_t(c);
            out.push_back(uint8_t(unit));
            out.push_back(uint8_t(unit >> 8));
        }
        return out;
    };
    const std::vector<std::vector<uint8_t>> damaged = {
        {},
        utf16("{"),
        utf16("{\"objects\":[]}"),
        utf16("{\"objects\":{\"x\":3}}"),
        utf16("[1,2]"),
        // The text ends at the first zero unit: what follows is not read.
        [&] {
            auto bytes = utf16("{\"ob");
            bytes.insert(bytes.end(), {0, 0});
            auto rest = utf16("jects\":{}}");
            bytes.insert(bytes.end(), rest.begin(), rest.end());
            return bytes;
        }(),
        {'{', 0, '}'},   // an odd last byte
    };
    for (const auto& bytes : damaged) {
        ovak::VScrap scrap;
        ASSERT_TRUE(scrap.PutData(VString(SCRAP_KIND_LAYOUT_OBJECT_JSON), bytes));
        EXPECT_EQ(ovak::objlib_detail::PasteJSONObjectsFromScrap(form, scrap), 0);
    }
    EXPECT_EQ(form.CountPageObjects(1), objectsBefore + 1);
}

std::string ReadText(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A project form of a project opened as a library database, read.
struct OpenForm {
    OpenForm(const fs::path& inProject, const char* inForm)
        : database(ovak::AdoptRef(
              ovak::V8ZDatabase_Library::Open(ovak::VFile(ovak::VFilePath(VString(inProject.c_str()))), false)))
    {
        if (!database)
            return;
        const int32_t id = database->GetProjectFormList()->GetFormIDFromName(VString(inForm));
        form = std::make_unique<ovak::VJSONLayoutDocument>(nullptr, id, database.Get());
        if (id == 0 || !form->ReadLayout())
            form.reset();
        else
            form->SetCurrentPage(1);
    }
    VRefPtr<ovak::V8ZDatabase_Library> database;
    std::unique_ptr<ovak::VJSONLayoutDocument> form;
};

std::string MethodOf(ovak::VJSONLayoutDocument& inForm, const char* inObject)
{
    ovak::VJsonLayoutObject* object = inForm.FindObject(VString(inObject));
    ovak::VLayoutMethodInfo info;
    if (object == nullptr || inForm.GetObjectMethodInfo(&info, object) < 1)
        return "<none>";
    return info.fText.ToStdString();
}

TEST_F(ObjectLibTest, AnObjectMethodGoesIntoAProjectLibraryAndComesOutAgain)
{
    // A button with its method, copied from a project form as its editor
    // copies it.
    const fs::path host = MakeProject("Host");
    const std::string code = "ALERT(\"run\")\n";
    OpenForm source(host, "Scripted");
    ASSERT_TRUE(source.form);
    ovak::VScrap scrap;
    ASSERT_TRUE(source.form->CopyLayoutObjectToScrap(&scrap, false));

    // Into a project library: the new item's folder holds the method file.
    const fs::path library = MakeProject("Lib");
    const fs::path forms = library.parent_path() / "Sources/Forms";
    VObjectLibDoc* doc = OpenOnly(library, false);
    ASSERT_NE(doc, nullptr);
    VRefPtr<ovak::VObjectLibItem> item;
    ASSERT_TRUE(doc->AddEntry(&scrap, &item));
    ASSERT_TRUE(item);
    const fs::path itemFolder = forms / item->GetDisplayName().ToStdString();
    EXPECT_EQ(ReadText(itemFolder / "ObjectMethods/Run.8zm"), code);
    EXPECT_TRUE(item->HasScript());

    // Out of the library into other project forms, by the form editor's
    // paste and by the library's own: each form's folder gets the method.
    const fs::path target = MakeProject("Target");
    const fs::path targetForms = target.parent_path() / "Sources/Forms";
    ovak::VScrap out;
    ASSERT_TRUE(item->CopyToScrap(out));
    {
        OpenForm plain(target, "Plain");
        ASSERT_TRUE(plain.form);
        ASSERT_TRUE(plain.form->DoPaste(&out, nullptr));
        EXPECT_EQ(MethodOf(*plain.form, "Run"), "ObjectMethods/Run.8zm");
        EXPECT_EQ(ReadText(targetForms / "Plain/ObjectMethods/Run.8zm"), code);
    }
    {
        OpenForm box(target, "Shapes;Box");
        ASSERT_TRUE(box.form);
        EXPECT_EQ(ovak::objlib_detail::PasteJSONObjectsFromScrap(*box.form, out), 1);
        EXPECT_EQ(MethodOf(*box.form, "Run"), "ObjectMethods/Run.8zm");
        EXPECT_EQ(ReadText(targetForms / "Shapes;Box/ObjectMethods/Run.8zm"), code);
        // Pasted again: the renamed copy gets the method file of its new
        // name, and the first one's file is left as it was.
        Write(targetForms / "Shapes;Box/ObjectMethods/Run.8zm", "// edited\n");
        EXPECT_EQ(ovak::objlib_detail::PasteJSONObjectsFromScrap(*box.form, out), 1);
        std::string renamed;
        for (::LayoutObject* o = box.form->GetFirstOfPage(1); o != nullptr; o = o->GetNextObject())
            if (o->GetName().ToStdString() != "Run" && o->GetName().ToStdString() != "Box")
                renamed = o->GetName().ToStdString();
        ASSERT_FALSE(renamed.empty());
        EXPECT_EQ(MethodOf(*box.form, renamed.c_str()), "ObjectMethods/" + renamed + ".8zm");
        EXPECT_EQ(ReadText(targetForms / "Shapes;Box/ObjectMethods" / (renamed + ".8zm")), code);
        EXPECT_EQ(ReadText(targetForms / "Shapes;Box/ObjectMethods/Run.8zm"), "// edited\n");
    }

    // A method the library cannot write (a reference leaving the form's
    // folder) is refused with its reason, and no item is left behind.
    auto utf16 = [](const std::string& inText) {
        std::vector<uint8_t> bytes;
        for (char c : inText) {
            bytes.push_back(uint8_t(c));
            bytes.push_back(0);
        }
        bytes.insert(bytes.end(), {0, 0});
        return bytes;
    };
    const size_t items = doc->GetItems().size();
    const auto countForms = [&] { return std::distance(fs::directory_iterator(forms), fs::directory_iterator()); };
    const auto before = countForms();
    ovak::VScrap escaping;
    ASSERT_TRUE(escaping.PutData(VString(SCRAP_KIND_LAYOUT_OBJECT_JSON),
                                 utf16("{\"objects\":{" + Button("Far", 10, ",\"method\":\"../../Far.8zm\"") +
                                       "},\"methods\":{\"../../Far.8zm\":\"ALERT(1)\"}}")));
    ovak::VErrorContext::Current().Clear();
    VRefPtr<ovak::VObjectLibItem> refused;
    EXPECT_FALSE(doc->AddEntry(&escaping, &refused));
    EXPECT_FALSE(refused);
    EXPECT_FALSE(ovak::VErrorContext::Current().IsEmpty());
    ovak::VErrorContext::Current().Clear();
    EXPECT_EQ(doc->GetItems().size(), items);
    EXPECT_EQ(countForms(), before);
    EXPECT_FALSE(fs::exists(forms / "Far.8zm"));
    EXPECT_FALSE(fs::exists(library.parent_path() / "Sources/Far.8zm"));

    // Pasted into a form by the library's paste beside an object whose
    // method was written: the paste is refused whole and that file goes.
    OpenForm plain(target, "Plain");
    ASSERT_TRUE(plain.form);
    const int objects = plain.form->CountPageObjects(1);
    ovak::VScrap mixed;
    ASSERT_TRUE(mixed.PutData(VString(SCRAP_KIND_LAYOUT_OBJECT_JSON),
                              utf16("{\"objects\":{" + Button("Near", 10, ",\"method\":\"ObjectMethods/Near.8zm\"") +
                                    "," + Button("Far", 100, ",\"method\":\"../../Far.8zm\"") +
                                    "},\"methods\":{\"ObjectMethods/Near.8zm\":\"ALERT(0)\",\"../../Far.8zm\":"
                                    "\"ALERT(1)\"}}")));
    ovak::VErrorContext::Current().Clear();
    EXPECT_EQ(ovak::objlib_detail::PasteJSONObjectsFromScrap(*plain.form, mixed), 0);
    EXPECT_FALSE(ovak::VErrorContext::Current().IsEmpty());
    ovak::VErrorContext::Current().Clear();
    EXPECT_EQ(plain.form->CountPageObjects(1), objects);
    EXPECT_FALSE(fs::exists(targetForms / "Plain/ObjectMethods/Near.8zm"));
    EXPECT_FALSE(plain.form->CanUndo());
}

// The two pastes of project form objects into a form: the form editor's
// own and the object library's. Both follow one rule for names and method
// files, and each test runs over both.
struct PasteRoad {
    const char* fName;
    bool (*fPaste)(ovak::VJSONLayoutDocument&, ovak::VScrap&);
};
const PasteRoad kPasteRoads[] = {
    {"form editor",
     [](ovak::VJSONLayoutDocument& ioForm, ovak::VScrap& ioScrap) { return ioForm.DoPaste(&ioScrap, nullptr); }},
    {"object library",
     [](ovak::VJSONLayoutDocument& ioForm, ovak::VScrap& ioScrap) {
         return ovak::objlib_detail::PasteJSONObjectsFromScrap(ioForm, ioScrap) > 0;
     }},
};

// A pasteboard of project form objects, as the library's copy writes it.
void PutObjects(ovak::VScrap& ioScrap, const std::string& inJSON)
{
    std::vector<uint8_t> bytes;
    for (char c : inJSON) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(0);
    }
    bytes.insert(bytes.end(), {0, 0});
    ASSERT_TRUE(ioScrap.PutData(VString(SCRAP_KIND_LAYOUT_OBJECT_JSON), bytes));
}

// The files under a folder with their texts, by relative path.
std::map<std::string, std::string> FilesUnder(const fs::path& inFolder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(inFolder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), inFolder).string()] = ReadText(entry.path());
    return files;
}

// Undoing a paste takes the method files it wrote with its objects, and
// only those: the form's own files, a method file it had before, are left.
// Redone, the files come back with their texts. Two objects sharing a file
// on the pasteboard share the one file written, without a question.
TEST_F(ObjectLibTest, UndoingAPasteRemovesTheMethodFilesItWroteAndRedoWritesThemBack)
{
    for (const PasteRoad& road : kPasteRoads) {
        SCOPED_TRACE(road.fName);
        const fs::path target = MakeProject(std::string("Target") + (road.fName[0] == 'f' ? "E" : "L"));
        const fs::path folder = target.parent_path() / "Sources/Forms/Plain";
        Write(folder / "ObjectMethods/Plain.8zm", "// the form's own\n");
        Write(folder / "ObjectMethods/Kept.8zm", "// not named by the paste\n");
        const auto before = FilesUnder(folder);
        ovak::VScrap scrap;
        ASSERT_NO_FATAL_FAILURE(
            PutObjects(scrap, "{\"objects\":{" + Button("Run", 10, ",\"method\":\"ObjectMethods/Run.8zm\"") + "," +
                                  Button("Left", 100, ",\"method\":\"ObjectMethods/Shared.8zm\"") + "," +
                                  Button("Right", 200, ",\"method\":\"ObjectMethods/Shared.8zm\"") +
                                  "},\"methods\":{\"ObjectMethods/Run.8zm\":\"// run\",\"ObjectMethods/Shared.8zm\":"
                                  "\"// shared\"}}"));
        int asked = 0;
        OpenForm plain(target, "Plain");
        ASSERT_TRUE(plain.form);
        plain.form->SetUseOrDuplicateAnswer([&](const VString&, const VString&) { return ++asked, 1; });
        ASSERT_TRUE(road.fPaste(*plain.form, scrap));
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(MethodOf(*plain.form, "Run"), "ObjectMethods/Run.8zm");
        EXPECT_EQ(MethodOf(*plain.form, "Left"), "ObjectMethods/Shared.8zm");
        EXPECT_EQ(MethodOf(*plain.form, "Right"), "ObjectMethods/Shared.8zm");
        auto pasted = before;
        pasted["ObjectMethods/Run.8zm"] = "// run";
        pasted["ObjectMethods/Shared.8zm"] = "// shared";
        EXPECT_EQ(FilesUnder(folder), pasted);

        ASSERT_TRUE(plain.form->Undo());
        EXPECT_EQ(plain.form->FindObject(VString("Run")), nullptr);
        EXPECT_EQ(plain.form->FindObject(VString("Left")), nullptr);
        EXPECT_EQ(FilesUnder(folder), before);

        ASSERT_TRUE(plain.form->Redo());
        EXPECT_NE(plain.form->FindObject(VString("Run")), nullptr);
        EXPECT_NE(plain.form->FindObject(VString("Right")), nullptr);
        EXPECT_EQ(FilesUnder(folder), pasted);
    }
}

// An object that keeps its method reference whose file the form has
// already: both pastes ask whether it shares that file or takes a copy at
// its own standard file; the form's file is never overwritten. With the
// question answered for every case, it is asked once.
TEST_F(ObjectLibTest, BothPastesAskWhetherAKeptMethodFileIsSharedOrCopied)
{
    const std::string objects = "{\"objects\":{" + Button("Go", 10, ",\"method\":\"ObjectMethods/Common.8zm\"") + "," +
                                Button("Stop", 100, ",\"method\":\"ObjectMethods/Common.8zm\"") +
                                "},\"methods\":{\"ObjectMethods/Common.8zm\":\"// pasted\"}}";
    struct Case {
        int fAnswer;
        const char* fGoMethod;
        const char* fGoText;
    };
    const Case cases[] = {
        {0, "ObjectMethods/Common.8zm", "// the form's\n"},
        {1, "ObjectMethods/Go.8zm", "// pasted"},
    };
    int n = 0;
    for (const PasteRoad& road : kPasteRoads)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.fName) + ", answer " + std::to_string(c.fAnswer));
            const fs::path target = MakeProject("Ask" + std::to_string(n++));
            const fs::path folder = target.parent_path() / "Sources/Forms/Plain";
            Write(folder / "ObjectMethods/Common.8zm", "// the form's\n");
            ovak::VScrap scrap;
            ASSERT_NO_FATAL_FAILURE(PutObjects(scrap, objects));
            OpenForm plain(target, "Plain");
            ASSERT_TRUE(plain.form);
            std::vector<std::string> asked;
            plain.form->SetUseOrDuplicateDialog(
                [&](const VString& inName, const VString& inPath, bool inOffer, bool& outApplyToAll) {
                    asked.push_back(inName.ToStdString() + " " + inPath.ToStdString());
                    EXPECT_TRUE(inOffer);
                    outApplyToAll = true;
                    return c.fAnswer;
                });
            ovak::VErrorContext::Current().Clear();
            ASSERT_TRUE(road.fPaste(*plain.form, scrap));
            EXPECT_TRUE(ovak::VErrorContext::Current().IsEmpty());
            EXPECT_EQ(asked, std::vector<std::string>{"Go ObjectMethods/Common.8zm"});
            EXPECT_EQ(MethodOf(*plain.form, "Go"), c.fGoMethod);
            EXPECT_EQ(ReadText(folder / c.fGoMethod), c.fGoText);
            EXPECT_EQ(ReadText(folder / "ObjectMethods/Common.8zm"), "// the form's\n");
            if (c.fAnswer == 1)
                EXPECT_EQ(ReadText(folder / "ObjectMethods/Stop.8zm"), "// pasted");
            else
                EXPECT_FALSE(fs::exists(folder / "ObjectMethods/Stop.8zm"));
        }
}

// A method resource of the database, made from code.
int32_t AddMethod(ovak::V8ZDatabase* inDatabase, const char* inCode)
{
    V8ZTokens* code =
        V8ZTokens::CreateTokens(nullptr, interp_test::EnglishLanguage(), false, nullptr, ovak::VString(inCode));
    EXPECT_NE(code, nullptr);
    if (code == nullptr)
        return 0;
    int id = 0;
    EXPECT_EQ(code->AddResource(inDatabase, &id), 0);
    code->Release();
    return id;
}

TEST_F(ObjectLibTest, ABinaryLibraryKeepsExactlyTheDesignObjectsStillUsed)
{
    // Three items whose buttons carry methods (each paste makes the method
    // one of the library's own) and one without.
    const fs::path library = MakeBinary("Bin", {});
    int32_t shared = 0, own = 0;
    {
        ovak::V8ZDatabase_application* db = OpenBinary(library);
        ASSERT_NE(db, nullptr);
        shared = AddMethod(db, "$x:=1");
        own = AddMethod(db, "$y:=2");
        ovak::SetHostDatabase(nullptr);
    }
    auto withMethod = [](int32_t inMethod) {
        return [inMethod](VIFFLayoutContent& ioContent) {
            auto* button = static_cast<VarObject*>(ioContent.CreateNewObject(14, Point{10, 10}, true, true));
            button->fNumProc = inMethod;
        };
    };
    // The forms are added to the library through its own document.
    ASSERT_GT(shared, 0);
    ASSERT_GT(own, 0);
    VObjectLibDoc* doc = OpenOnly(library, false);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->IsModifiable());
    auto addFrom = [&](const std::function<void(VIFFLayoutContent&)>& inFill) {
        VIFFLayoutContent source;
        source.SetDatabase(doc->GetDatabase());
        source.SetCurrentPage(1);
        inFill(source);
        ovak::VScrap scrap;
        EXPECT_TRUE(source.CopyLayoutObjectToScrap(&scrap, false));
        VRefPtr<ovak::VObjectLibItem> item;
        EXPECT_TRUE(doc->AddEntry(&scrap, &item));
        return item;
    };
    const int methodsBefore = CountResources(library, kMethodType);
    auto a = addFrom(withMethod(shared));
    auto b = addFrom(withMethod(shared));
    auto c = addFrom(withMethod(own));
    auto d = addFrom([](VIFFLayoutContent& ioContent) { ioContent.CreateNewObject(1, Point{5, 5}, true, true); });
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(doc->GetItems().size(), 4u);
    // The paste carried each object's method as a new method of the library.
    const ovak::VObjectLibResourceEntry* entry = nullptr;
    for (const auto& e : doc->GetResourceEntries())
        if (e->GetKind() == kMethodType)
            entry = e.Get();
    ASSERT_NE(entry, nullptr);

    // Renamed: the form record takes the name; a clash gives the alert.
    EXPECT_TRUE(doc->RenameEntry(*d, VString("Frame")));
    fUser->fAlerts.clear();
    EXPECT_FALSE(doc->RenameEntry(*c, VString("Frame")));
    EXPECT_EQ(fUser->fAlerts.size(), 1u);

    // Remove the item with a method of its own and one of the two sharing.
    std::vector<int32_t> removedMethods;
    for (const auto* item : {c.Get(), a.Get()}) {
        std::unique_ptr<ovak::objlib_detail::FormDocument> form = item->OpenForm();
        ASSERT_TRUE(form);
        removedMethods.push_back(static_cast<EditableObject*>(form->GetFirstObject())->fNumProc);
    }
    EXPECT_TRUE(doc->RemoveEntry(*c));
    EXPECT_TRUE(doc->RemoveEntry(*a));
    EXPECT_EQ(doc->GetItems().size(), 2u);
    const int32_t keptMethod = [&] {
        std::unique_ptr<ovak::objlib_detail::FormDocument> form = b->OpenForm();
        return form ? static_cast<EditableObject*>(form->GetFirstObject())->fNumProc : 0;
    }();
    a = nullptr;
    b = nullptr;
    c = nullptr;
    d = nullptr;
    VObjectLibManager::Close(VString(library.c_str()));
    ASSERT_TRUE(VObjectLibManager::GetLibraries().empty());

    // The removed forms and the method only the removed item used are
    // gone; the method the remaining form uses is kept.
    EXPECT_EQ(CountResources(library, ovak::kFormResourceTypeFO8Z), 2);
    EXPECT_EQ(CountResources(library, kMethodType), methodsBefore + 3 - 2)
        << "each pasted method became a method of the library; the two of the removed items went";
    doc = OpenOnly(library, false);
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> names = ItemNames(*doc);
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Frame");
    ASSERT_NE(keptMethod, 0);
    EXPECT_TRUE(doc->GetDatabase()->GetFirstResourceStore()->FindID(kMethodType, keptMethod));
    for (int32_t removed : removedMethods)
        EXPECT_FALSE(doc->GetDatabase()->GetFirstResourceStore()->FindID(kMethodType, removed));
}

TEST_F(ObjectLibTest, BinaryItemsArePastedIntoABinaryFormAsOneUndoStep)
{
    const fs::path library = MakeBinary("Shapes", {{"Shapes;Frame", [](VIFFLayoutContent& ioContent) {
                                                        ioContent.CreateNewObject(1, Point{5, 5}, true, true);
                                                        ioContent.CreateNewObject(7, Point{60, 5}, true, true);
                                                    }}});
    VObjectLibDoc* doc = OpenOnly(library, true);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(ItemNames(*doc), std::vector<std::string>{"Shapes/Frame"});
    ovak::VScrap scrap;
    ASSERT_TRUE(doc->GetItems().front()->CopyToScrap(scrap));
    // The source bag names the library's database.
    ovak::VValueBag source;
    ASSERT_TRUE(scrap.GetBag(VString(SCRAP_KIND_LAYOUT_EDITOR), source));
    VString uuid, own;
    ASSERT_TRUE(source.GetString(ovak::VValueBag::StKey("source_database_uuid"), uuid));
    doc->GetDatabase()->GetDB8ZBase()->GetUUID().GetString(own);
    EXPECT_EQ(uuid.ToStdString(), own.ToStdString());
    EXPECT_TRUE(ovak::VDBMover::IsSame8ZDatabase(doc->GetDatabase(), source));
    ovak::VValueBag none;
    EXPECT_FALSE(ovak::VDBMover::IsSame8ZDatabase(doc->GetDatabase(), none));

    VIFFLayoutContent target;
    target.SetCurrentPage(1);
    target.CreateNewObject(1, Point{0, 0}, true, true);
    ASSERT_TRUE(target.PasteLayoutObjectFromScrap(&scrap));
    EXPECT_EQ(target.GetSelection().size(), 2u);
    int count = 0;
    for (LayoutObject* o = target.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        ++count;
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(target.Undo());
    count = 0;
    for (LayoutObject* o = target.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        ++count;
    EXPECT_EQ(count, 1);
}

TEST_F(ObjectLibTest, DependenciesAreCountedThroughNestedGroups)
{
    VObjectLibDoc doc(nullptr, false);
    VIFFLayoutContent content;
    content.SetCurrentPage(1);
    auto* inner = static_cast<VarObject*>(content.CreateNewObject(14, Point{10, 10}, true, true));
    inner->fNumProc = 12;
    auto* other = static_cast<VarObject*>(content.CreateNewObject(14, Point{40, 10}, true, true));
    other->fNumProc = 12;
    content.DeselectAll();
    inner->SelectObject();
    other->SelectObject();
    GroupObject* group = content.Group();
    ASSERT_NE(group, nullptr);
    auto* third = static_cast<VarObject*>(content.CreateNewObject(14, Point{80, 10}, true, true));
    third->fNumProc = 30;
    content.DeselectAll();
    group->SelectObject();
    third->SelectObject();
    ASSERT_NE(content.Group(), nullptr) << "a group inside a group";
    doc._ScanDependencies(nullptr, content.GetFirstObject(1));
    ASSERT_EQ(doc.GetResourceEntries().size(), 2u);
    EXPECT_EQ(doc._FindResEntry(nullptr, kMethodType, 12, nullptr)->GetUseCount(), 2);
    EXPECT_EQ(doc._FindResEntry(nullptr, kMethodType, 30, nullptr)->GetUseCount(), 1);
    EXPECT_TRUE(VObjectLibDoc::_LibraryHasScript(content.GetFirstObject(1)));
    doc._RemoveObjectDependencies(nullptr, content.GetFirstObject(1));
    EXPECT_EQ(doc._FindResEntry(nullptr, kMethodType, 12, nullptr)->GetUseCount(), 0);
}

TEST_F(ObjectLibTest, PictureButtonsCountTheLibraryPictureTheirFormatNames)
{
    // The tool kind that makes a picture button.
    VIFFLayoutContent content;
    content.SetCurrentPage(1);
    int pictureButtonTool = 0;
    for (int tool = 13; tool <= 40 && pictureButtonTool == 0; ++tool) {
        LayoutObject* o = content.CreateNewObject(tool, Point{0, 0}, true, false);
        if (o != nullptr && o->GetObjectKind() == 18)
            pictureButtonTool = tool;
        delete o;
    }
    ASSERT_NE(pictureButtonTool, 0);
    struct Case {
        const char* segment;
        int32_t picture;   // 0: nothing counted
    };
    const Case cases[] = {{"?12", 12}, {":7", 7}, {"12", 0}, {"", 0}, {"?0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        VObjectLibDoc doc(nullptr, false);
        VIFFLayoutContent form;
        form.SetCurrentPage(1);
        auto* button = static_cast<EditableObject*>(form.CreateNewObject(pictureButtonTool, Point{0, 0}, true, true));
        ASSERT_NE(button, nullptr);
        button->SetFormatNthString(VString(c.segment), 3, 3, VString());
        doc._ScanDependencies(nullptr, form.GetFirstObject(1));
        const auto* entry = doc._FindResEntry(nullptr, ovak::kObjLibRes_Picture, c.picture, nullptr);
        if (c.picture == 0)
            EXPECT_TRUE(doc.GetResourceEntries().empty());
        else
            ASSERT_NE(entry, nullptr);
    }
}

TEST(ObjectLibResourceEntries, FilterEntriesMatchTheirTextAndIndex)
{
    const VString text("###-##");
    ovak::VObjectLibResourceEntry entry(nullptr, ovak::kObjLibRes_Filter, 3, &text);
    const VString sameIgnoringCase("###-##");
    const VString other("##");
    EXPECT_TRUE(entry.Matches(nullptr, ovak::kObjLibRes_Filter, 3, &sameIgnoringCase));
    EXPECT_FALSE(entry.Matches(nullptr, ovak::kObjLibRes_Filter, 4, &text));
    EXPECT_FALSE(entry.Matches(nullptr, ovak::kObjLibRes_Filter, 3, &other));
    EXPECT_FALSE(entry.Matches(nullptr, ovak::kObjLibRes_Filter, 3, nullptr));
    const VString upper("Filter");
    const VString lower("filter");
    ovak::VObjectLibResourceEntry named(nullptr, ovak::kObjLibRes_Filter, 1, &upper);
    EXPECT_TRUE(named.Matches(nullptr, ovak::kObjLibRes_Filter, 1, &lower)) << "case aside";
}

}   // namespace
}   // namespace objlibtest

namespace objlibtest {
namespace {

void AnswerSave(const fs::path& inPath)
{
    ovak::VScriptedAnswers::Get().Push(
        ovak::VScriptedAnswer::Path(ovak::EQuestionKind::kFileSave, VString(inPath.c_str())));
}

}   // namespace

// A new library: the user names its file in the save-file dialog; it is
// made there with the library extension, opens modifiable and takes items.
TEST_F(ObjectLibTest, ANewLibraryIsMadeWhereTheUserSaysAndTakesItems)
{
    // Cancelled: nothing.
    ovak::VScriptedAnswers::Get().Push(ovak::VScriptedAnswer::Cancel(ovak::EQuestionKind::kFileSave));
    EXPECT_FALSE(VObjectLibManager::NewLibrary());
    EXPECT_TRUE(VObjectLibManager::GetLibraries().empty());

    // A name of a file that exists is said, and the dialog asked again.
    Write(fRoot / "Taken.8QL", "someone's file");
    AnswerSave(fRoot / "Taken");
    AnswerSave(fRoot / "Mine");
    fUser->fAlerts.clear();
    ASSERT_TRUE(VObjectLibManager::NewLibrary());
    VString exists;
    ::Localize8ZString("OL_NewLibraryExists", exists);
    EXPECT_EQ(fUser->fAlerts, std::vector<std::string>{exists.ToStdString()});
    std::ifstream taken(fRoot / "Taken.8QL");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "someone's file");

    const fs::path mine = fRoot / "Mine.8QL";
    ASSERT_TRUE(fs::is_regular_file(mine));
    ASSERT_EQ(VObjectLibManager::GetLibraries().size(), 1u);
    VObjectLibDoc* doc = VObjectLibManager::Find(Text(mine));
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(std::find(fUser->fShown.begin(), fUser->fShown.end(), "ObjectLibrary_User"), fUser->fShown.end());
    EXPECT_TRUE(doc->IsModifiable());
    EXPECT_TRUE(doc->GetItems().empty());
    VIFFLayoutContent source;
    source.SetDatabase(doc->GetDatabase());
    source.SetCurrentPage(1);
    source.CreateNewObject(1, Point{5, 5}, true, true);
    ovak::VScrap scrap;
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, false));
    EXPECT_TRUE(doc->AddEntry(&scrap, nullptr));
    EXPECT_EQ(doc->GetItems().size(), 1u);
    VObjectLibManager::Close(Text(mine));
    EXPECT_EQ(CountResources(mine, ovak::kFormResourceTypeFO8Z), 1);

    // Opened again, without an offer to convert, with its item.
    fUser->fAlerts.clear();
    doc = OpenOnly(mine, true);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(fUser->fAlerts.empty());
    EXPECT_EQ(doc->GetItems().size(), 1u);
}

}   // namespace objlibtest
