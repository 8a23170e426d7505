// The files an editor object owns in a real project opened with its method
// repository: the method file renamed with the object, refused renames,
// deleted, copied with a duplicated object; pictures pasted into the form's
// "Images" folder through the picture codecs or from a scrap, picture paths
// and URLs, the form read into the document with its style sheets, and
// subforms showing other forms of the project.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VLayoutClipboard.h"
#include "formeditor/widgets/detail/VJsonWidgetStaticPicture.h"
#include "formeditor/widgets/detail/VJsonWidgetSubform.h"
#include "platform/gui/VFrame.h"
#include "forms/runtime/VFormDragDrop.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormInfo.h"
#include "methods/V8ZRepository.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "methods/VDatabaseMethods.h"
#include "methods/VFileMethodRepository.h"
#include "methods/VMethodList_json.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VScrap.h"
#include "tests/formeditor/support/TestWidgets.h"
#include "tests/interpreter/support/InterpreterHarness.h"

using namespace ovak;
using namespace testwidgets;

namespace {

namespace fs = std::filesystem;

class ProjectDatabase : public V8ZDatabase {
public:
    bool IsProject() const override { return GetProject() != nullptr; }
};

std::string Read(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream out(inPath, std::ios::binary);
    out << inText;
}

// A project with one form "F" and the method file of its object "Button1",
// opened as a database with its method repository.
class FormFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
        // Subforms find the forms they name through the form information
        // the application installs at start-up.
        InstallFormInfoProcs();
        std::string pattern = (fs::temp_directory_path() / "formfilesXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        Write(fRoot / "Project" / "Shop.8ZProject", "{}");
        fs::create_directories(fRoot / "Project" / "Sources" / "Methods");
        Write(Form() / "form.8ZForm", "{}");
        Write(Form() / "ObjectMethods" / "Button1.8zm", "ALERT(\"one\")\n");
        fDatabase = AdoptRef(new ProjectDatabase());
        VFile projectFile(VFilePath(VString((fRoot / "Project" / "Shop.8ZProject").string().c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&projectFile));
        fRepository = AdoptRef(V8ZRepository_file::Create(fDatabase.Get(), fDatabase->GetProject(), false));
        fList = fRepository->CreateProjectMethodList(false);
        fRepository->SetMethodList(fList);
        fDatabase->SetProjectMethodList(fList);
        fSource = std::make_unique<VRepositoryDatabaseMethods>(fRepository.Get());
        SetDatabaseMethods(fDatabase.Get(), fSource.get());
        fDocument = std::make_unique<VJSONLayoutDocument>(
            fDatabase.Get(), VFilePath(VString((Form() / "form.8ZForm").string().c_str())));
    }
    void TearDown() override
    {
        fDocument.reset();
        SetDatabaseMethods(fDatabase.Get(), nullptr);
        fRepository->SetMethodList(nullptr);
        fDatabase->SetProjectMethodList(nullptr);
        fSource.reset();
        fRepository = nullptr;
        fDatabase = nullptr;
        VErrorContext::Current().Clear();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    fs::path Form() const { return fRoot / "Project" / "Sources" / "Forms" / "F"; }
    TestButton* AddButton(const std::string& inJSON, const char* inName)
    {
        TestButton* button = MakeButton(inJSON, fDocument.get(), inName);
        fDocument->AddObject(button);
        return button;
    }
    static std::string Method(VJsonLayoutObject* inObject)
    {
        VString path;
        EXPECT_TRUE(inObject->GetObjectMethod(path));
        return path.ToStdString();
    }

    fs::path fRoot;
    VRefPtr<ProjectDatabase> fDatabase;
    VRefPtr<V8ZRepository_file> fRepository;
    VMethodList_json* fList = nullptr;
    std::unique_ptr<VRepositoryDatabaseMethods> fSource;
    std::unique_ptr<VJSONLayoutDocument> fDocument;
};

constexpr const char* kButton1 = R"({"type":"button","left":10,"top":10,"method":"ObjectMethods/Button1.8zm"})";

// A picture value of an image through the PNG codec.
VPicture MakePNG(int inWidth, int inHeight)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inWidth, inHeight);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
    cairo_paint(cr);
    cairo_destroy(cr);
    VRefPtr<VPictureData> data;
    EXPECT_EQ(VPictureData::CreateFromImage(image, data), VE_OK);
    cairo_surface_destroy(image);
    VPicture picture;
    EXPECT_EQ(data->ToPicture(picture), VE_OK);
    return picture;
}

}   // namespace

TEST_F(FormFiles, MethodInformationAndIdentifiers)
{
    TestButton* button = AddButton(kButton1, "Button1");
    VLayoutMethodInfo info;
    EXPECT_EQ(button->GetObjectMethodInfo(&info), 1);
    EXPECT_EQ(info.fBits, VLayoutMethodInfo::kFileExists | VLayoutMethodInfo::kInObjectMethods);
    const int id = button->GetNumProc();
    EXPECT_NE(id, 0);
    EXPECT_EQ(button->GetObjectMethodID(), id);
    EXPECT_TRUE(button->HasObjectMethod());

    struct Case {
        const char* method;
        int kind;
        int bits;
    } cases[] = {
        {"", 0, 0},
        {"ShopTotals", 3, 0},
        {"ObjectMethods/Missing.8zm", 2, VLayoutMethodInfo::kInObjectMethods},
        {"Other/Button1.8zm", 2, 0},
        {"../../../../../etc/passwd.8zm", 2, 0},   // outside the form's folder: no file
    };
    for (const Case& c : cases) {
        TestButton* other = AddButton(R"({"type":"button"})", ("O" + std::to_string(c.kind)).c_str());
        other->PropSet_ObjectMethod(VString(c.method));
        EXPECT_EQ(other->GetObjectMethodInfo(&info), c.kind) << c.method;
        EXPECT_EQ(info.fBits, c.bits) << c.method;
    }
    // A missing file is kept and shown in red.
    TestButton* missing = AddButton(R"({"type":"button","method":"ObjectMethods/Missing.8zm"})", "M");
    VJSONLayoutCommand command(245);
    missing->GetProperty(245, &command);
    EXPECT_EQ(command.GetString().ToStdString(), "ObjectMethods/Missing.8zm");
    EXPECT_EQ(command.GetError(), 1);
}

TEST_F(FormFiles, TheFormMethodAndTheMethodsOfOtherFiles)
{
    struct Case {
        const char* formMethod;   // the form's "method"
        const char* file;         // a file written first ("" none)
        int kind;
        int bits;
    };
    constexpr int kBoth = VLayoutMethodInfo::kFileExists | VLayoutMethodInfo::kInObjectMethods;
    const Case cases[] = {
        {"method.8zm", "method.8zm", 1, kBoth},
        {"method.8zm", "", 1, VLayoutMethodInfo::kInObjectMethods},
        {"Other.8zm", "Other.8zm", 2, kBoth},
        {"ShopTotals", "", 3, 0},
        {"", "", 0, 0},
        // Leaving the sources: no file, whatever is there.
        {"../../Methods/Shop.8zm", "../../Methods/Shop.8zm", 2, 0},
        {"/etc/hostname.8zm", "", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formMethod);
        std::string form = std::string(R"({"method":")") + c.formMethod + R"(","pages":[null,{"objects":{}}]})";
        Write(Form() / "form.8ZForm", form);
        if (*c.file != '\0')
            Write(Form() / c.file, "// form\n");
        VJSONLayoutDocument document(fDatabase.Get(), VFilePath(VString((Form() / "form.8ZForm").string().c_str())));
        ASSERT_TRUE(document.ReadLayout());
        VLayoutMethodInfo info;
        EXPECT_EQ(document.GetObjectMethodInfo(&info, nullptr), c.kind);
        EXPECT_EQ(info.fBits, c.bits);
        EXPECT_EQ(info.fText.ToStdString(), c.formMethod);
        if (*c.file != '\0')
            fs::remove(Form() / c.file);
    }
    // Another object's standard file in "ObjectMethods/": 2 with both bits.
    TestButton* borrower = AddButton(kButton1, "Borrower");
    VLayoutMethodInfo info;
    EXPECT_EQ(borrower->GetObjectMethodInfo(&info), 2);
    EXPECT_EQ(info.fBits, kBoth);
}

TEST_F(FormFiles, MethodFilesAreCreatedOnlyInsideTheFormsFolder)
{
    const VError kOtherPath = MakeError(kCOMPONENT_TOOLBOX, 3);
    const VError kExists = MakeError(kCOMPONENT_TOOLBOX, 616);
    const VError kRefused = MakeError(kCOMPONENT_TOOLBOX, 619);
    struct Case {
        const char* path;
        bool overwrite;
        VError result;
        const char* written;   // the file relative to the form's folder, "" when none is written
    };
    const Case cases[] = {
        {"ObjectMethods/New.8zm", false, VE_OK, "ObjectMethods/New.8zm"},
        {"ObjectMethods/New.txt", false, kOtherPath, ""},
        {"", false, kOtherPath, ""},
        {"ObjectMethods/Button1.8zm", false, kExists, ""},
        {"ObjectMethods/Button1.8zm", true, VE_OK, "ObjectMethods/Button1.8zm"},
        {"../../Methods/Escape.8zm", false, kRefused, ""},
        {"ObjectMethods/../../Escape.8zm", false, kRefused, ""},
        {"/tmp/Escape.8zm", false, kRefused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = Read(Form() / "ObjectMethods" / "Button1.8zm");
        EXPECT_EQ(fDocument->CreateMethodFile(VString(c.path), VString("// made\n"), c.overwrite), c.result);
        if (*c.written != '\0') {
            EXPECT_EQ(Read(Form() / c.written), "// made\n");
            fs::remove(Form() / c.written);
            Write(Form() / "ObjectMethods" / "Button1.8zm", before);
        } else {
            EXPECT_EQ(Read(Form() / "ObjectMethods" / "Button1.8zm"), before);
        }
    }
    EXPECT_FALSE(fs::exists(fRoot / "Project" / "Sources" / "Methods" / "Escape.8zm"));
    EXPECT_FALSE(fs::exists(fRoot / "Project" / "Sources" / "Escape.8zm"));
    EXPECT_FALSE(fs::exists("/tmp/Escape.8zm"));
    // Without method files (no database) nothing is written.
    VJSONLayoutDocument bare(nullptr, VFilePath(VString((Form() / "form.8ZForm").string().c_str())));
    EXPECT_EQ(bare.CreateMethodFile(VString("ObjectMethods/Bare.8zm"), VString("x"), false), kRefused);
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Bare.8zm"));

    // The form method: "method.8zm" for an empty path, deleted only when it
    // is that standard file.
    Write(Form() / "form.8ZForm", R"({"method":"method.8zm","pages":[null,{"objects":{}}]})");
    ASSERT_TRUE(fDocument->ReadLayout());
    EXPECT_EQ(fDocument->CreateFormMethodFile(VString(), VString("// form\n"), false), VE_OK);
    EXPECT_EQ(Read(Form() / "method.8zm"), "// form\n");
    EXPECT_EQ(fDocument->DeleteFormMethodFile(), VE_OK);
    EXPECT_FALSE(fs::exists(Form() / "method.8zm"));
    Write(Form() / "form.8ZForm", R"({"method":"ShopTotals","pages":[null,{"objects":{}}]})");
    ASSERT_TRUE(fDocument->ReadLayout());
    Write(Form() / "method.8zm", "// stays\n");
    EXPECT_EQ(fDocument->DeleteFormMethodFile(), VE_OK);
    EXPECT_TRUE(fs::exists(Form() / "method.8zm"));
}

TEST_F(FormFiles, RenamingAnObjectTakesItsMethodFileAlong)
{
    TestButton* button = AddButton(kButton1, "Button1");
    const int id = button->GetNumProc();
    Write(Form() / "ObjectMethods" / "Taken.8zm", "// another object's\n");

    // Onto an existing file: 616, nothing changes.
    EXPECT_EQ(button->RenameObjectMethod(VString("Taken")), MakeError(kCOMPONENT_TOOLBOX, 616));
    VString name("Taken");
    EXPECT_FALSE(fDocument->RenameObject(button, name, false));
    EXPECT_EQ(button->GetName().ToStdString(), "Button1");
    EXPECT_EQ(Method(button), "ObjectMethods/Button1.8zm");
    EXPECT_TRUE(fs::exists(Form() / "ObjectMethods" / "Button1.8zm"));

    // A name with reserved characters stays one file of the folder.
    VString odd("a/../b");
    ASSERT_TRUE(fDocument->RenameObject(button, odd, false));
    EXPECT_EQ(Method(button), "ObjectMethods/a%2F..%2Fb.8zm");
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "a%2F..%2Fb.8zm"), "ALERT(\"one\")\n");
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Button1.8zm"));
    // The repository moved the method: the identifier stays.
    EXPECT_EQ(button->GetNumProc(), id);

    // Without a method repository (no database) the file itself moves, so
    // the method does not stay behind under the old name.
    VJSONLayoutDocument bare(nullptr, VFilePath(VString((Form() / "form.8ZForm").string().c_str())));
    Write(Form() / "ObjectMethods" / "Solo.8zm", "// solo\n");
    TestButton* solo = MakeButton(R"({"type":"button","method":"ObjectMethods/Solo.8zm"})", &bare, "Solo");
    bare.AddObject(solo);
    VString duo("Duo");
    ASSERT_TRUE(bare.RenameObject(solo, duo, false));
    EXPECT_EQ(Method(solo), "ObjectMethods/Duo.8zm");
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Duo.8zm"), "// solo\n");
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Solo.8zm"));

    // A document without a folder gives no file reference: 682.
    VJSONLayoutDocument nowhere(nullptr, VFilePath());
    TestButton* lost = MakeButton(R"({"type":"button","method":"ObjectMethods/Lost.8zm"})", &nowhere, "Lost");
    nowhere.AddObject(lost);
    EXPECT_EQ(lost->RenameObjectMethod(VString("Found")), MakeError(kCOMPONENT_TOOLBOX, 682));
    // Only a standard method file is renamed.
    TestButton* shared = AddButton(R"({"type":"button","method":"ObjectMethods/Taken.8zm"})", "Shared");
    EXPECT_EQ(shared->RenameObjectMethod(VString("New")), MakeError(kCOMPONENT_TOOLBOX, 9));
}

TEST_F(FormFiles, DeletingTheMethodGoesThroughTheRepository)
{
    TestButton* button = AddButton(kButton1, "Button1");
    EXPECT_EQ(button->DeleteObjectMethod(false), VE_OK);
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Button1.8zm"));
    // A method another object may share is deleted only when asked.
    Write(Form() / "ObjectMethods" / "Common.8zm", "ALERT(\"c\")\n");
    TestButton* shared = AddButton(R"({"type":"button","method":"ObjectMethods/Common.8zm"})", "Shared");
    EXPECT_EQ(shared->DeleteObjectMethod(false), VE_OK);
    EXPECT_TRUE(fs::exists(Form() / "ObjectMethods" / "Common.8zm"));
    EXPECT_EQ(shared->DeleteObjectMethod(true), VE_OK);
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Common.8zm"));
    // A project method is never deleted from here.
    TestButton* named = AddButton(R"({"type":"button","method":"ShopTotals"})", "Named");
    EXPECT_EQ(named->DeleteObjectMethod(true), VE_OK);
}

TEST_F(FormFiles, DuplicatingAnObjectCopiesItsStandardMethodFile)
{
    TestButton* button = AddButton(kButton1, "Button1");
    button->SelectObject();
    UserActionRequestCtx context;
    fDocument->StartUndoCommand(0);
    VError err = VE_OK;
    VJsonLayoutObject* copy = button->Duplicate(true, context, &err);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(err, VE_OK);
    fDocument->AddObject(copy);
    EXPECT_EQ(copy->GetName().ToStdString(), "Button2");
    EXPECT_EQ(Method(copy), "ObjectMethods/Button2.8zm");
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Button2.8zm"), "ALERT(\"one\")\n");
    EXPECT_TRUE(copy->IsSelected());
    EXPECT_EQ(static_cast<TestButton*>(copy)->Bounds(), button->Bounds());
    EXPECT_NE(copy->GetNumProc(), button->GetNumProc());

    // Undoing the step removes the copy and its file.
    EXPECT_TRUE(fDocument->Undo());
    EXPECT_EQ(fDocument->FindObject(VString("Button2")), nullptr);
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Button2.8zm"));

    // A project method is shared by the copy; another object method file
    // is copied only when the user asks for it.
    TestButton* named = AddButton(R"({"type":"button","method":"ShopTotals"})", "Named");
    std::unique_ptr<VJsonLayoutObject> namedCopy(named->Duplicate(false, context));
    EXPECT_EQ(Method(namedCopy.get()), "ShopTotals");
    Write(Form() / "ObjectMethods" / "Common.8zm", "ALERT(\"c\")\n");
    TestButton* shared = AddButton(R"({"type":"button","method":"ObjectMethods/Common.8zm"})", "Shared");
    std::unique_ptr<VJsonLayoutObject> sharedCopy(shared->Duplicate(false, context));
    EXPECT_EQ(Method(sharedCopy.get()), "ObjectMethods/Common.8zm");
    // A question's context lives for one operation: the silent answer
    // above held for the rest of it, a new duplication asks again.
    fDocument->SetUseOrDuplicateAnswer([](const VString&, const VString&) { return 1; });
    UserActionRequestCtx asked;
    std::unique_ptr<VJsonLayoutObject> ownCopy(shared->Duplicate(false, asked));
    EXPECT_EQ(asked.fAnswer, 1);
    EXPECT_EQ(Method(ownCopy.get()), "ObjectMethods/Shared1.8zm");
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Shared1.8zm"), "ALERT(\"c\")\n");

    // The copy's name skips a name whose method file is in the way, so the
    // file of another is never taken over.
    Write(Form() / "ObjectMethods" / "Button3.8zm", "// in the way\n");
    AddButton(R"({"type":"button"})", "Button2");
    VError skipped = VE_OK;
    std::unique_ptr<VJsonLayoutObject> third(button->Duplicate(false, context, &skipped));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetName().ToStdString(), "Button4");
    EXPECT_EQ(skipped, VE_OK);
    EXPECT_EQ(Method(third.get()), "ObjectMethods/Button4.8zm");
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Button3.8zm"), "// in the way\n");

    // A copy whose method file cannot be made (the original's file is
    // gone) keeps the method it had and reports the error.
    fs::remove(Form() / "ObjectMethods" / "Button1.8zm");
    VError blocked = VE_OK;
    std::unique_ptr<VJsonLayoutObject> fourth(button->Duplicate(false, context, &blocked));
    ASSERT_NE(fourth, nullptr);
    EXPECT_NE(blocked, VE_OK);
    EXPECT_EQ(Method(fourth.get()), "ObjectMethods/Button1.8zm");
}

TEST_F(FormFiles, PastedPicturesAreSavedInImagesUnderFreeNames)
{
    TestButton* button = AddButton(R"({"type":"button"})", "Button1");
    const VPicture png = MakePNG(4, 3);
    VString path;
    ASSERT_TRUE(button->SavePictureToLocalFolder(png, VString("Logo"), path, true, false));
    EXPECT_EQ(path.ToStdString(), "Images/Logo.png");
    ASSERT_TRUE(button->SavePictureToLocalFolder(png, VString("Logo"), path, true, false));
    EXPECT_EQ(path.ToStdString(), "Images/Logo1.png");
    // A trailing number goes on from there; replacing takes the name itself.
    ASSERT_TRUE(button->SavePictureToLocalFolder(png, VString("Logo7"), path, true, false));
    ASSERT_TRUE(button->SavePictureToLocalFolder(png, VString("Logo7"), path, true, false));
    EXPECT_EQ(path.ToStdString(), "Images/Logo8.png");
    ASSERT_TRUE(button->SavePictureToLocalFolder(png, VString("Logo"), path, true, true));
    EXPECT_EQ(path.ToStdString(), "Images/Logo.png");

    // The file decodes back to the picture's size.
    V8ZPictureProxy* proxy = button->CreatePictureProxy(VString("Images/Logo1.png"));
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetWidth(), 4);
    EXPECT_EQ(proxy->GetHeight(), 3);
    delete proxy;
    proxy = button->CreatePictureProxy(VString("Images/None.png"));
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->GetPicture().IsPictEmpty());
    delete proxy;

    // An SVG keeps its format; names stay inside "Images".
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="5"><rect width="10" height="5"/></svg>)";
    VPicture vector;
    ASSERT_EQ(vector.FromPtr(svg.data(), VSize(svg.size()), VString("image/svg+xml")), VE_OK);
    ASSERT_TRUE(button->SavePictureToLocalFolder(vector, VString("../up"), path, true, false));
    EXPECT_EQ(path.ToStdString(), "Images/..%2Fup.svg");
    EXPECT_EQ(Read(Form() / "Images" / "..%2Fup.svg"), svg);

    // Refused: an empty picture, an empty name, bytes no codec reads.
    EXPECT_FALSE(button->SavePictureToLocalFolder(VPicture(), VString("Empty"), path, true, false));
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_FALSE(button->SavePictureToLocalFolder(png, VString(), path, true, false));
    VPicture junk;
    ASSERT_EQ(junk.FromPtr("not a picture", 13, VString()), VE_OK);
    EXPECT_FALSE(button->SavePictureToLocalFolder(junk, VString("Junk"), path, true, false));
}

TEST_F(FormFiles, PicturePathsAndURLs)
{
    TestButton* button = AddButton(R"({"type":"button"})", "Button1");
    struct Case {
        const char* path;
        const char* url;
    } urls[] = {
        {"", ""},
        {"Images/Logo.png", "path:/FORM/Images/Logo.png"},
        {"/RESOURCES/Logo.png", "path:/RESOURCES/Logo.png"},
        {"file:Logo.png", "file:Logo.png"},
    };
    for (const Case& c : urls)
        EXPECT_EQ(button->CreatePictureProxyURL(VString(c.path)).ToStdString(), c.url) << c.path;

    VString path;
    EXPECT_TRUE(button->BuildPictureURL(VString("file:Logo.png"), path));
    EXPECT_EQ(path.ToStdString(), "/RESOURCES/Logo.png");
    const std::string inForm = "path:" + (Form() / "Images" / "A.png").string();
    EXPECT_TRUE(button->BuildPictureURL(VString(inForm.c_str()), path));
    EXPECT_EQ(path.ToStdString(), "Images/A.png");
    EXPECT_FALSE(button->BuildPictureURL(VString("path:/etc/passwd"), path));
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_FALSE(button->BuildPictureURL(VString("Logo.png"), path));
}

TEST_F(FormFiles, PicturesPastedFromAScrapAndTheMethodFile)
{
    TestButton* button = AddButton(kButton1, "Button1");
    VRefPtr<VFile> file(button->GetObjectMethodFile(), false);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetPath().GetPath().ToStdString(), (Form() / "ObjectMethods" / "Button1.8zm").string());
    TestButton* named = AddButton(R"({"type":"button","method":"ShopTotals"})", "Named");
    EXPECT_EQ(named->GetObjectMethodFile(), nullptr);

    // A scrap with a PNG and an SVG of one picture: the SVG is kept.
    const VPicture png = MakePNG(4, 3);
    const std::vector<uint8_t> pngBytes(png.GetDataPtr(), png.GetDataPtr() + png.GetDataSize());
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="3"><rect width="4" height="3"/></svg>)";
    VScrap scrap;
    ASSERT_TRUE(scrap.PutPictureData(VString(SCRAP_KIND_PNG), pngBytes));
    ASSERT_TRUE(scrap.PutPictureData(VString(SCRAP_KIND_SVG), std::vector<uint8_t>(svg.begin(), svg.end())));
    VString path;
    ASSERT_TRUE(button->CreateLocalPictureFromScrap(scrap, VString("Pasted"), path));
    EXPECT_EQ(path.ToStdString(), "Images/Pasted.svg");
    EXPECT_EQ(Read(Form() / "Images" / "Pasted.svg"), svg);
    // A PNG alone is saved as PNG, under a free name.
    VScrap only;
    ASSERT_TRUE(only.PutPictureData(VString(SCRAP_KIND_PNG), pngBytes));
    ASSERT_TRUE(button->CreateLocalPictureFromScrap(only, VString("Pasted"), path));
    EXPECT_EQ(path.ToStdString(), "Images/Pasted.png");
    ASSERT_TRUE(button->CreateLocalPictureFromScrap(only, VString("Pasted"), path));
    EXPECT_EQ(path.ToStdString(), "Images/Pasted1.png");
    // Text is no picture.
    VScrap text;
    ASSERT_TRUE(text.PutText(VString("hello")));
    EXPECT_FALSE(button->CreateLocalPictureFromScrap(text, VString("Text"), path));
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(FormFiles, ReadingTheFormBuildsThePagesObjectsAndStyleSheetsOnlyForDisplay)
{
    RegisterTestWidgets();
    Write(fRoot / "Project" / "Sources" / "styleSheets.css", "button { fill: yellow }");
    Write(Form() / "form.8ZForm",
          R"({"pages":[{"objects":{}},{"objects":{)"
          R"("B1":{"type":"button","left":10,"top":10,"width":50,"height":20,"method":"ObjectMethods/Button1.8zm"},)"
          R"("Odd":{"type":"nothingKnown"},"B2":{"type":"button","left":70,"top":10}},)"
          R"("entryOrder":["B2","B1","Missing"]}]})");
    ASSERT_TRUE(fDocument->ReadLayout());
    auto* first = static_cast<TestButton*>(fDocument->FindObject(VString("B1")));
    auto* second = static_cast<TestButton*>(fDocument->FindObject(VString("B2")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(fDocument->FindObject(VString("Odd")), nullptr);
    EXPECT_EQ(first->Bounds(), "10,10,60,30");
    EXPECT_NE(first->GetNumProc(), 0);
    // The entry order is the page's; the style sheets stay out of a form
    // opened for editing, else saving would write them into it.
    EXPECT_EQ(fDocument->GetEntryOrderIndex(second, false, false), 1);
    EXPECT_EQ(fDocument->GetEntryOrderIndex(first, false, false), 2);
    EXPECT_EQ(first->JSON().find(R"("fill")"), std::string::npos) << first->JSON();
    EXPECT_FALSE(fDocument->IsDirty());
    ASSERT_NE(fDocument->GetFormJSON(), nullptr);

    // Read for display, the objects show the style sheets and no entry order.
    VJSONLayoutDocument shown(fDatabase.Get(), VFilePath(VString((Form() / "form.8ZForm").string().c_str())));
    ASSERT_TRUE(shown.ReadLayout(0, true));
    auto* styled = static_cast<TestButton*>(shown.FindObject(VString("B1")));
    ASSERT_NE(styled, nullptr);
    EXPECT_NE(styled->JSON().find(R"("fill":"yellow")"), std::string::npos) << styled->JSON();
    EXPECT_EQ(shown.GetEntryOrderIndex(styled, false, false), 0);

    // JSON that is no object reads nothing; a missing file does not read.
    Write(Form() / "form.8ZForm", "[1,2]");
    VJSONLayoutDocument notAnObject(nullptr, VFilePath(VString((Form() / "form.8ZForm").string().c_str())));
    EXPECT_TRUE(notAnObject.ReadLayout());
    EXPECT_EQ(notAnObject.GetFirstObject(), nullptr);
    EXPECT_EQ(notAnObject.GetFormJSON(), nullptr);
    VJSONLayoutDocument missing(nullptr, VFilePath(VString((Form() / "none.8ZForm").string().c_str())));
    EXPECT_FALSE(missing.ReadLayout());
}

TEST_F(FormFiles, DeletingAPageDeletesItsMethodFilesAndTheUndoWritesThemAgain)
{
    RegisterTestWidgets();
    Write(Form() / "ObjectMethods" / "Shared.8zm", "ALERT(\"shared\")\n");
    Write(Form() / "ObjectMethods" / "Kept.8zm", "ALERT(\"kept\")\n");
    Write(Form() / "form.8ZForm", R"({"pages":[null,{"objects":{)"
                                  R"("Button1":{"type":"button","method":"ObjectMethods/Button1.8zm"},)"
                                  R"("Other":{"type":"button","method":"ObjectMethods/Shared.8zm"},)"
                                  R"("Third":{"type":"button","method":"ObjectMethods/Kept.8zm"}}},)"
                                  R"({"objects":{"B2":{"type":"button"}}}]})");
    ASSERT_TRUE(fDocument->ReadLayout());
    // Another file of "ObjectMethods/" goes only when the user says so.
    std::vector<std::string> asked;
    fDocument->SetDeleteOrKeepAnswer([&](const VString& inName, const VString&) {
        asked.push_back(inName.ToStdString());
        return inName.ToStdString() == "Other" ? 1 : 0;
    });

    fDocument->DeletePage(1, true);
    EXPECT_EQ(asked, (std::vector<std::string>{"Other", "Third"}));
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Button1.8zm"));
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Shared.8zm"));
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Kept.8zm"), "ALERT(\"kept\")\n");
    EXPECT_EQ(fDocument->FindObject(VString("Button1")), nullptr);

    ASSERT_TRUE(fDocument->Undo());
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Button1.8zm"), "ALERT(\"one\")\n");
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Shared.8zm"), "ALERT(\"shared\")\n");
    VJsonLayoutObject* button = fDocument->FindObject(VString("Button1"));
    ASSERT_NE(button, nullptr);
    // The file written again is a method of the repository once more.
    EXPECT_NE(button->GetNumProc(), 0);

    // Redone, the files go again.
    ASSERT_TRUE(fDocument->Redo());
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Button1.8zm"));
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Shared.8zm"));
}

TEST_F(FormFiles, RenamingIsUndoneWithTheMethodFileTheSizeAnchorAndTheEntryOrder)
{
    RegisterTestWidgets();
    Write(Form() / "form.8ZForm",
          R"({"formSizeAnchor":"Button1","pages":[null,{"objects":{)"
          R"("Button1":{"type":"button","focusable":true,"method":"ObjectMethods/Button1.8zm"},)"
          R"("B2":{"type":"button","focusable":true}},"entryOrder":["B2","Button1"]}]})");
    ASSERT_TRUE(fDocument->ReadLayout());
    VJsonLayoutObject* button = fDocument->FindObject(VString("Button1"));
    ASSERT_NE(button, nullptr);
    auto saved = [&] {
        VJSONValue form;
        EXPECT_TRUE(fDocument->SaveToJson(form));
        return Text(form.GetObject());
    };

    VString name("Renamed");
    ASSERT_TRUE(fDocument->RenameObject(button, name, true));
    EXPECT_EQ(Method(button), "ObjectMethods/Renamed.8zm");
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Renamed.8zm"), "ALERT(\"one\")\n");
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Button1.8zm"));
    std::string text = saved();
    EXPECT_NE(text.find(R"("formSizeAnchor":"Renamed")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("entryOrder":["B2","Renamed"])"), std::string::npos) << text;

    ASSERT_TRUE(fDocument->Undo());
    EXPECT_EQ(button->GetName().ToStdString(), "Button1");
    EXPECT_EQ(Method(button), "ObjectMethods/Button1.8zm");
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Button1.8zm"), "ALERT(\"one\")\n");
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Renamed.8zm"));
    text = saved();
    EXPECT_NE(text.find(R"("formSizeAnchor":"Button1")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("entryOrder":["B2","Button1"])"), std::string::npos) << text;

    ASSERT_TRUE(fDocument->Redo());
    EXPECT_EQ(button->GetName().ToStdString(), "Renamed");
    EXPECT_TRUE(fs::exists(Form() / "ObjectMethods" / "Renamed.8zm"));
    EXPECT_NE(saved().find(R"("formSizeAnchor":"Renamed")"), std::string::npos);
}

TEST_F(FormFiles, TheMethodFilesOfObjectsInsideADeletedObjectGoWithItAndComeBack)
{
    RegisterTestWidgets();
    Write(Form() / "ObjectMethods" / "Inner.8zm", "ALERT(\"inner\")\n");
    Write(Form() / "form.8ZForm", R"({"pages":[null,{"objects":{"Box":{"type":"groupBox"}}},)"
                                  R"({"objects":{"B2":{"type":"button"}}}]})");
    ASSERT_TRUE(fDocument->ReadLayout());
    auto* box = fDocument->FindObject(VString("Box"));
    ASSERT_NE(box, nullptr);
    // The box holds a button whose standard method file exists, and one
    // without method.
    box->AddSubObject(MakeButton(R"({"type":"button","method":"ObjectMethods/Inner.8zm"})", fDocument.get(), "Inner"));
    box->AddSubObject(MakeButton(R"({"type":"button"})", fDocument.get(), "Plain"));

    fDocument->DeletePage(1, true);
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Inner.8zm"));
    ASSERT_TRUE(fDocument->Undo());
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Inner.8zm"), "ALERT(\"inner\")\n");
    ASSERT_TRUE(fDocument->Redo());
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Inner.8zm"));
}

namespace {

// A PNG file of that size, written where the path says.
void WritePNG(const fs::path& inPath, int inWidth, int inHeight)
{
    fs::create_directories(inPath.parent_path());
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inWidth, inHeight);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(image, inPath.string().c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
}

}   // namespace

// A static picture shows the file its path names, at the picture's size;
// replaced while the application is in the background, the file is read
// again at the next activation; a path naming nothing shows the missing
// picture text at the object's own size; a dropped picture is saved in
// "Images" and the drop undoes.
TEST_F(FormFiles, AStaticPictureShowsItsFileAndFollowsItAfterTheBackground)
{
    WritePNG(Form() / "Images" / "p.png", 120, 80);
    VJsonLayoutObject* made = nullptr;
    const std::string text = R"({"type":"picture","picture":"Images/p.png","width":50,"height":40})";
    VJSONValue json;
    ASSERT_EQ(VJSONImporter::ParseUTF8(text.data(), text.size(), json), VE_OK);
    ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(VString("Picture1"), json, fDocument.get(), made));
    auto* picture = dynamic_cast<VJsonWidgetStaticPicture*>(made);
    ASSERT_NE(picture, nullptr);
    fDocument->AddObject(picture);
    short w = 0, h = 0;
    picture->BestSize(w, h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
    VRecordingGraphicContext drawn;
    picture->DrawObject(drawn, nullptr, 0, 0);
    EXPECT_EQ(drawn.GetLog().find(VJsonWidgetStaticPicture::PictureNotFoundText().ToStdString()), std::string::npos);

    // Replaced in the background (a later modification time), read again
    // once the application is active again.
    fs::remove(Form() / "Images" / "p.png");
    WritePNG(Form() / "Images" / "p.png", 60, 30);
    fs::last_write_time(Form() / "Images" / "p.png", fs::file_time_type::clock::now() + std::chrono::seconds(5));
    fDocument->Activate();
    picture->BestSize(w, h);
    EXPECT_EQ(w, 60);
    EXPECT_EQ(h, 30);

    // A path naming no file: the text, at the object's size.
    VJSONLayoutCommand command(VJsonWidgetStaticPicture::kProp_Picture);
    command.SetString(VString("Images/none.png"), true);
    bool refresh = false, redraw = false;
    ASSERT_TRUE(picture->SetProperty(VJsonWidgetStaticPicture::kProp_Picture, &command, refresh, redraw));
    EXPECT_TRUE(redraw);
    picture->BestSize(w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 40);
    VRecordingGraphicContext missing;
    picture->DrawObject(missing, nullptr, 0, 0);
    EXPECT_NE(missing.GetLog().find("Picture not found"), std::string::npos) << missing.GetLog();

    // A dropped picture goes to "Images" under the object's name; undo
    // brings the previous path and picture back.
    VScrap scrap;
    const VPicture png = MakePNG(7, 5);
    ASSERT_TRUE(scrap.PutPicture(png));
    EXPECT_FALSE(picture->AllowDrop(&scrap, Point{1, 1}, true));   // the alternate key refuses
    ASSERT_TRUE(picture->AllowDrop(&scrap, Point{1, 1}, false));
    ASSERT_TRUE(picture->HandleDrop(scrap, Point{1, 1}));
    VJSONLayoutCommand shown(VJsonWidgetStaticPicture::kProp_Picture);
    picture->GetProperty(VJsonWidgetStaticPicture::kProp_Picture, &shown);
    EXPECT_EQ(shown.GetString().ToStdString(), "Images/Picture1.png");
    EXPECT_TRUE(fs::exists(Form() / "Images" / "Picture1.png"));
    picture->BestSize(w, h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    ASSERT_TRUE(fDocument->Undo());
    VJSONLayoutCommand back(VJsonWidgetStaticPicture::kProp_Picture);
    picture->GetProperty(VJsonWidgetStaticPicture::kProp_Picture, &back);
    EXPECT_EQ(back.GetString().ToStdString(), "Images/none.png");
    picture->BestSize(w, h);
    EXPECT_EQ(w, 50);
}

namespace {

// A pasteboard holding a form dragged from the Explorer.
void PutDraggedForm(VScrap& ioScrap, int inTable, const char* inName)
{
    VValueBag bag;
    VRefPtr<VValueBag> object = AdoptRef(new VValueBag);
    ASSERT_TRUE(object->SetString(VValueBag::StKey("kind"), VString(DBMOVER_SCRAP_KIND_EDITOR_FORM)));
    ASSERT_TRUE(object->SetString(VValueBag::StKey("name"), VString(inName)));
    ASSERT_TRUE(object->SetLong(VValueBag::StKey("table_id"), inTable));
    ASSERT_TRUE(bag.AddElement(VValueBag::StKey("objects"), object.Get()));
    ASSERT_TRUE(ioScrap.PutBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), bag));
}

}   // namespace

// Copied alone, a static picture puts its own picture on the pasteboard;
// copied with another object, its picture is not what stands for them.
TEST_F(FormFiles, ACopiedStaticPictureAloneGivesItsOwnPicture)
{
    WritePNG(Form() / "Images" / "p.png", 120, 80);
    VJsonLayoutObject* made = nullptr;
    const std::string text = R"({"type":"picture","picture":"Images/p.png","left":0,"top":0,"width":50,"height":40})";
    VJSONValue json;
    ASSERT_EQ(VJSONImporter::ParseUTF8(text.data(), text.size(), json), VE_OK);
    ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(VString("Picture1"), json, fDocument.get(), made));
    fDocument->AddObject(made);
    TestButton* button = AddButton(R"({"type":"button","left":60,"top":0,"width":30,"height":20})", "Button1");
    auto pngSize = [](const VScrap& inScrap) {
        VString kind;
        std::vector<uint8_t> bytes;
        if (!inScrap.GetPictureData(kind, bytes) || bytes.size() < 24)
            return std::string("no PNG");
        auto word = [&](size_t inAt) {
            return (uint32_t(bytes[inAt]) << 24) | (uint32_t(bytes[inAt + 1]) << 16) |
                   (uint32_t(bytes[inAt + 2]) << 8) | uint32_t(bytes[inAt + 3]);
        };
        return std::to_string(word(16)) + "x" + std::to_string(word(20));
    };
    made->SelectObject(nullptr, true);
    VScrap alone;
    ASSERT_TRUE(fDocument->CopyLayoutObjectToScrap(&alone, true));
    EXPECT_EQ(pngSize(alone), "120x80");

    button->SelectObject(nullptr, true);
    VScrap both;
    ASSERT_TRUE(fDocument->CopyLayoutObjectToScrap(&both, true));
    EXPECT_NE(pngSize(both), "120x80");
    EXPECT_TRUE(both.IsDataAvailable(VString(kLayoutScrapKindObjectJSON)));
}

// A subform shows the project form it names, drawn from that form's own
// document, and takes its size; it never loads the form it is in, nor a
// form that would show that one again; a form dropped on it is its new
// form in one undo step, the host form is refused.
TEST_F(FormFiles, ASubformPreviewsItsFormAndNeverTheFormShowingIt)
{
    // The inner form's objects draw through the drawing handlers.
    (void)VI_Manager::Init();
    const fs::path inner = fRoot / "Project" / "Sources" / "Forms" / "Inner";
    Write(inner / "form.8ZForm",
          R"({"pages":[{"objects":{}},{"objects":{)"
          R"("I1":{"type":"input","left":5,"top":6,"width":80,"height":20,"dataSource":"vInner"},)"
          R"("Back":{"type":"subform","left":5,"top":40,"width":90,"height":30,"detailForm":"F"}}}]})");
    Write(Form() / "form.8ZForm",
          R"({"pages":[{"objects":{}},{"objects":{)"
          R"("S1":{"type":"subform","left":10,"top":10,"width":50,"height":40,"detailForm":"Inner"}}}]})");
    Write(fRoot / "Project" / "Sources" / "Forms" / "Other" / "form.8ZForm", R"({"pages":[{"objects":{}}]})");
    fDatabase->SetProjectFormList(VFormList_json::Create(fDatabase.Get(), 0));
    ASSERT_TRUE(fDocument->ReadLayout());
    auto* subform = dynamic_cast<VJsonWidgetSubform*>(fDocument->FindObject(VString("S1")));
    ASSERT_NE(subform, nullptr);
    VRecordingGraphicContext drawn;
    subform->DrawObject(drawn, nullptr, 0, 0);
    EXPECT_EQ(drawn.GetStateDepth(), 0);
    ASSERT_NE(subform->GetLoadedForm(), nullptr);
    EXPECT_EQ(subform->GetLoadedForm()->GetParentDocument(), fDocument.get());
    EXPECT_NE(drawn.GetLog().find("vInner"), std::string::npos) << drawn.GetLog();
    // The inner form shows its variables as the host's editor asks.
    fDocument->SetVarDrawingMode(2);
    EXPECT_EQ(subform->GetLoadedForm()->GetVarDrawingMode(), 2);
    fDocument->SetVarDrawingMode(0);
    short w = 0, h = 0;
    subform->BestSize(w, h);
    EXPECT_EQ(w, 95);   // the inner form's right edge
    EXPECT_EQ(h, 70);

    // The detail form is picked among the project's forms.
    VJSONLayoutCommand choices(VJsonWidgetSubform::kProp_DetailForm);
    subform->UpdateChoiceList(VJsonWidgetSubform::kProp_DetailForm, &choices);
    bool dependent = false;
    VChoiceListEx* forms = choices.GetChoiceListEx(&dependent);
    ASSERT_NE(forms, nullptr);
    std::vector<std::string> names;
    for (const VChoiceListEx::Entry& entry : forms->GetEntries())
        names.push_back(entry.fLabel.ToStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"F", "Inner", "Other"}));

    // Inside the inner form, the subform naming the host loads nothing.
    auto* back = dynamic_cast<VJsonWidgetSubform*>(subform->GetLoadedForm()->FindObject(VString("Back")));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->LoadSubform());
    EXPECT_EQ(back->GetLoadedForm(), nullptr);

    // Named after its own form, the subform shows nothing and keeps its size.
    VJSONLayoutCommand command(VJsonWidgetSubform::kProp_DetailForm);
    command.SetString(VString("F"), true);
    fDocument->StartUndoCommand(VJsonWidgetSubform::kProp_DetailForm);
    fDocument->AddUndoCommand(subform->CreateUndoCommand(VJsonWidgetSubform::kProp_DetailForm));
    bool refresh = false, redraw = false;
    ASSERT_TRUE(subform->SetProperty(VJsonWidgetSubform::kProp_DetailForm, &command, refresh, redraw));
    EXPECT_EQ(subform->GetLoadedForm(), nullptr);
    subform->BestSize(w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 40);
    ASSERT_TRUE(fDocument->Undo());
    EXPECT_NE(subform->GetLoadedForm(), nullptr);   // "Inner" again, loaded by the undo

    // Drops: the host form is refused, another form taken with one undo.
    VScrap host;
    PutDraggedForm(host, 0, "F");
    EXPECT_FALSE(subform->AllowDrop(&host, Point{1, 1}, false));
    EXPECT_FALSE(subform->HandleDrop(host, Point{1, 1}));
    VScrap other;
    PutDraggedForm(other, 0, "Other");
    ASSERT_TRUE(subform->AllowDrop(&other, Point{1, 1}, false));
    ASSERT_TRUE(subform->HandleDrop(other, Point{1, 1}));
    VJSONLayoutCommand shown(VJsonWidgetSubform::kProp_DetailForm);
    subform->GetProperty(VJsonWidgetSubform::kProp_DetailForm, &shown);
    EXPECT_EQ(shown.GetString().ToStdString(), "Other");
    ASSERT_TRUE(fDocument->Undo());
    VJSONLayoutCommand again(VJsonWidgetSubform::kProp_DetailForm);
    subform->GetProperty(VJsonWidgetSubform::kProp_DetailForm, &again);
    EXPECT_EQ(again.GetString().ToStdString(), "Inner");
}

// While its page is open a subform shows its form in a view of its own at
// its bounds, belonging to the host form's view, with the inner form's
// pages open in it (its list box hosts its grid there); another form named
// meanwhile is shown there too; the page closed, form and view go.
TEST_F(FormFiles, ASubformOpensItsFormInAViewOfItsOwnWhileItsPageIsOpen)
{
    Write(fRoot / "Project" / "Sources" / "Forms" / "Inner" / "form.8ZForm",
          R"({"pages":[{"objects":{}},{"objects":{)"
          R"("L":{"type":"listbox","left":0,"top":0,"width":60,"height":30,"columns":[{"name":"c1"}]}}}]})");
    Write(fRoot / "Project" / "Sources" / "Forms" / "Other" / "form.8ZForm", R"({"pages":[{"objects":{}}]})");
    Write(Form() / "form.8ZForm",
          R"({"pages":[{"objects":{}},{"objects":{)"
          R"("S1":{"type":"subform","left":10,"top":10,"width":50,"height":40,"detailForm":"Inner"}}}]})");
    fDatabase->SetProjectFormList(VFormList_json::Create(fDatabase.Get(), 0));
    ASSERT_TRUE(fDocument->ReadLayout());
    auto* subform = dynamic_cast<VJsonWidgetSubform*>(fDocument->FindObject(VString("S1")));
    ASSERT_NE(subform, nullptr);
    EXPECT_EQ(subform->GetPreviewView(), nullptr);
    VFrame hostView(VRect{0, 0, 300, 200});
    fDocument->SetDocumentView(&hostView);
    fDocument->SetCurrentPage(1);
    fDocument->AttachLayoutObject(1);

    VJsonSubformView* view = subform->GetPreviewView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetHost(), &hostView);
    EXPECT_EQ(view->GetBounds().x, 10);
    EXPECT_EQ(view->GetBounds().width, 50);
    VJSONLayoutDocument* inner = subform->GetLoadedForm();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetDocumentView(), view);
    EXPECT_EQ(view->GetDocument(), inner);
    auto* list = dynamic_cast<VJsonWidgetListBox*>(inner->FindObject(VString("L")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFrameHost(), view) << "the inner form's page is open in the subform's view";
    subform->SetBounds(Rect{15, 12, 65, 92});
    EXPECT_EQ(view->GetBounds().y, 15);
    EXPECT_EQ(view->GetBounds().width, 80);
    subform->Move(-2, 5);
    EXPECT_EQ(view->GetBounds().x, 10);
    EXPECT_EQ(view->GetBounds().y, 20);

    // Another form named while the page is open.
    VJSONLayoutCommand command(VJsonWidgetSubform::kProp_DetailForm);
    command.SetString(VString("Other"), true);
    bool refresh = false, redraw = false;
    ASSERT_TRUE(subform->SetProperty(VJsonWidgetSubform::kProp_DetailForm, &command, refresh, redraw));
    ASSERT_NE(subform->GetLoadedForm(), nullptr);
    EXPECT_EQ(subform->GetLoadedForm()->GetName().ToStdString(), "Other");
    EXPECT_EQ(subform->GetLoadedForm()->GetDocumentView(), view);

    fDocument->DetachLayoutObject(1);
    EXPECT_EQ(subform->GetPreviewView(), nullptr);
    EXPECT_EQ(subform->GetLoadedForm(), nullptr);
    fDocument->SetDocumentView(nullptr);
}

// The method files of list box columns: a removed column's standard file is
// deleted and another object method file is deleted only on the answer
// delete; a duplicated column gets a copy of a standard file under a new
// unique name, and of another file only when the user answers duplicate;
// each operation is undone and redone to the same columns and files.
TEST_F(FormFiles, ListBoxColumnsTakeTheirMethodFilesAlong)
{
    Write(Form() / "ObjectMethods" / "Column1.8zm", "// one\n");
    Write(Form() / "ObjectMethods" / "Shared.8zm", "// shared\n");
    VJsonLayoutObject* object = nullptr;
    const char* kJSON = R"({"type":"listbox","columns":[)"
                        R"({"name":"Column1","method":"ObjectMethods/Column1.8zm"},)"
                        R"({"name":"Column2","method":"ObjectMethods/Shared.8zm"},{"name":"Column3"}]})";
    VJSONValue json;
    ASSERT_EQ(VJSONImporter::ParseUTF8(kJSON, strlen(kJSON), json), VE_OK);
    ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(VString("List"), json, fDocument.get(), object));
    fDocument->AddObject(object);
    auto* box = dynamic_cast<VJsonWidgetListBox*>(object);
    ASSERT_NE(box, nullptr);
    const auto names = [box] {
        std::string text;
        for (int pos = 1; pos <= box->CountColumns(); ++pos)
            text += (pos > 1 ? "," : "") + box->GetSubObjectColumn(pos)->GetName().ToStdString() + "=" +
                    Method(box->GetSubObjectColumn(pos));
        return text;
    };
    const std::string start = names();

    // Duplicating the column with a standard file copies it.
    fDocument->StartUndoCommand(105);
    box->DuplicateColumn_Silent(1, true);
    EXPECT_EQ(names(), "Column4=ObjectMethods/Column4.8zm,Column1=ObjectMethods/Column1.8zm,"
                       "Column2=ObjectMethods/Shared.8zm,Column3=");
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Column4.8zm"), "// one\n");
    ASSERT_TRUE(fDocument->Undo());
    EXPECT_EQ(names(), start);
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Column4.8zm"));
    ASSERT_TRUE(fDocument->Redo());
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Column4.8zm"), "// one\n");
    ASSERT_TRUE(fDocument->Undo());

    // Another file: the answer use shares it, the answer duplicate copies it.
    fDocument->SetUseOrDuplicateAnswer([](const VString&, const VString&) { return 0; });
    fDocument->StartUndoCommand(105);
    box->DuplicateColumn_Silent(2, true);
    EXPECT_EQ(Method(box->GetSubObjectColumn(2)), "ObjectMethods/Shared.8zm");
    EXPECT_NE(box->GetSubObjectColumn(2)->GetName().ToStdString(), "Column2");
    ASSERT_TRUE(fDocument->Undo());
    fDocument->SetUseOrDuplicateAnswer([](const VString&, const VString&) { return 1; });
    fDocument->StartUndoCommand(105);
    box->DuplicateColumn_Silent(2, true);
    const std::string copied = Method(box->GetSubObjectColumn(2));
    EXPECT_NE(copied, "ObjectMethods/Shared.8zm");
    EXPECT_EQ(Read(Form() / copied), "// shared\n");
    ASSERT_TRUE(fDocument->Undo());
    EXPECT_FALSE(fs::exists(Form() / copied));
    EXPECT_EQ(names(), start);

    // Removing the three columns: the standard file goes; the other file
    // stays on the answer keep.
    std::vector<std::string> asked;
    fDocument->SetDeleteOrKeepAnswer([&](const VString& inName, const VString&) {
        asked.push_back(inName.ToStdString());
        return 0;
    });
    fDocument->StartUndoCommand(106);
    box->RemoveColumns_Silent(1, 3, true);
    EXPECT_EQ(box->CountColumns(), 0);
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Column1.8zm"));
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Shared.8zm"), "// shared\n");
    EXPECT_EQ(asked, std::vector<std::string>{"Column2"});
    ASSERT_TRUE(fDocument->Undo());
    EXPECT_EQ(names(), start);
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Column1.8zm"), "// one\n");
    ASSERT_TRUE(fDocument->Redo());
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Column1.8zm"));
    ASSERT_TRUE(fDocument->Undo());
    // On the answer delete the other file goes too.
    fDocument->SetDeleteOrKeepAnswer([](const VString&, const VString&) { return 1; });
    fDocument->StartUndoCommand(106);
    box->RemoveColumns_Silent(2, 1, true);
    EXPECT_FALSE(fs::exists(Form() / "ObjectMethods" / "Shared.8zm"));
    ASSERT_TRUE(fDocument->Undo());
    EXPECT_EQ(Read(Form() / "ObjectMethods" / "Shared.8zm"), "// shared\n");
    EXPECT_EQ(names(), start);
}

// A duplicated list box: its columns, headers and footers take names no
// object of the form has, and a column's standard method file is copied
// under its new name; the undo takes the copy and the file away.
TEST_F(FormFiles, ADuplicatedListBoxNamesItsPartsAndCopiesTheirFiles)
{
    Write(Form() / "ObjectMethods" / "Column1.8zm", "// one\n");
    const char* kJSON = R"({"type":"listbox","columns":[)"
                        R"({"name":"Column1","method":"ObjectMethods/Column1.8zm","header":{"name":"Header1"}},)"
                        R"({"name":"Column2"}]})";
    VJSONValue json;
    ASSERT_EQ(VJSONImporter::ParseUTF8(kJSON, strlen(kJSON), json), VE_OK);
    VJsonLayoutObject* object = nullptr;
    ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(VString("List"), json, fDocument.get(), object));
    fDocument->AddObject(object);
    UserActionRequestCtx context;
    fDocument->StartUndoCommand(0);
    VError err = VE_OK;
    VJsonLayoutObject* made = object->Duplicate(true, context, &err);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(err, VE_OK);
    fDocument->AddObject(made);
    auto* copy = dynamic_cast<VJsonWidgetListBox*>(made);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->CountColumns(), 2);
    std::vector<std::string> names;
    for (::LayoutObject* child = copy->GetFirst(); child != nullptr; child = child->GetNextObject())
        names.push_back(child->GetName().ToStdString());
    for (const std::string& name : names) {
        EXPECT_NE(name, "Column1");
        EXPECT_NE(name, "Header1");
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }
    const std::string path = Method(copy->GetSubObjectColumn(1));
    EXPECT_EQ(path, "ObjectMethods/" + copy->GetSubObjectColumn(1)->GetName().ToStdString() + ".8zm");
    EXPECT_EQ(Read(Form() / path), "// one\n");
    ASSERT_TRUE(fDocument->Undo());
    EXPECT_FALSE(fs::exists(Form() / path));
}
