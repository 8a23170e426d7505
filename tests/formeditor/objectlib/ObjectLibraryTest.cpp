// Object libraries opened from real library files: which paths are
// libraries (packages with and without a trailing separator, project
// files, packed projects made with zip, binary libraries) and which give
// the alert; the registry (an open library found again, by path and by
// database UUID); item names and categories; read-only libraries hiding
// forms with object methods; a packed library whose entries leave their
// folder refused with nothing written outside; the "PR8Z" check of older
// libraries in both byte orders.
#include "ObjectLibFixture.h"

#include "database/V8ZDatabaseAccess.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "forms/records/VFormInfo.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "values/VLocalizedStrings.h"
#include "resources/VSwapResource.h"
#include "tests/resources/support/ResFileFixture.h"
#include "tests/support/TestZipArchives.h"

namespace objlibtest {
namespace {

using ovak::VObjectLibDoc;
using ovak::VObjectLibItem;
using ovak::VObjectLibManager;
using ovak::VString;

TEST(ObjectLibItemNames, CategoryAndNameComeFromTheFormName)
{
    struct Case {
        const char* formName;
        const char* category;
        const char* raw;
        const char* full;
    };
    const Case cases[] = {
        {"Buttons;OK", "Buttons", "OK", "Buttons;OK"},
        {"OK", "", "OK", ""},
        {"a;b;c", "a", "b;c", "a;b;c"},
        // A leading ";": an empty category (which the pop-up does not list).
        {";x", "", "x", ";x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formName);
        auto item = ovak::AdoptRef(new VObjectLibItem(nullptr, nullptr, 1, VString(c.formName), false));
        EXPECT_EQ(item->GetCategory().ToStdString(), c.category);
        EXPECT_EQ(item->GetRawName().ToStdString(), c.raw);
        EXPECT_EQ(item->GetDisplayName().ToStdString(), c.raw);
        EXPECT_EQ(item->GetFullName().ToStdString(), c.full);
        EXPECT_TRUE(item->GetTip().IsEmpty()) << "no tip without the library's strings";
        EXPECT_TRUE(item->IsThumbnailDirty());
    }
}

TEST_F(ObjectLibTest, LibraryPathsAreFilesPackagesAndProjects)
{
    const fs::path project = MakeProject("Lib");
    const fs::path package = fRoot / "Shapes.8ZLibrary";
    PackWithZip(project.parent_path(), package / "Shapes.8ZZ");
    Write(fRoot / "notes.txt", "text");
    fs::create_directories(fRoot / "Folder");
    fs::create_directories(fRoot / "Empty.8ZLibrary");
    struct Case {
        std::string path;
        bool valid;
        bool package;
        std::string resolved;   // empty: the path itself
    };
    const Case cases[] = {
        {package.string(), true, true, (package / "Shapes.8ZZ").string()},
        {package.string() + "/", true, true, (package / "Shapes.8ZZ").string()},
        {project.string(), true, false, ""},
        {(package / "Shapes.8ZZ").string(), true, false, ""},
        {(fRoot / "Missing.8QL").string(), true, false, ""},
        {(fRoot / "notes.txt").string(), false, false, ""},
        {(fRoot / "Folder").string(), false, false, ""},
        {"", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        bool isPackage = true;
        EXPECT_EQ(VObjectLibManager::IsValidLibrary(VString(c.path.c_str()), isPackage), c.valid);
        EXPECT_EQ(isPackage, c.package);
        if (c.valid)
            EXPECT_EQ(VObjectLibManager::ResolveLibraryPath(VString(c.path.c_str())).ToStdString(),
                      c.resolved.empty() ? c.path : c.resolved);
    }
    // The zip tool's archive holds the project at its root.
    auto listing = testsupport::ProgramOutput({"unzip", "-l", (package / "Shapes.8ZZ").string()});
    ASSERT_TRUE(listing.has_value());
    EXPECT_NE(listing->find("Lib.8ZProject"), std::string::npos);
    EXPECT_NE(listing->find("Sources/Forms/Buttons;OK/form.8ZForm"), std::string::npos);
}

TEST_F(ObjectLibTest, OpeningListsTheItemsAndFindsAnOpenLibraryAgain)
{
    const fs::path project = MakeProject("Lib");
    const fs::path package = fRoot / "Lib.8ZLibrary";
    PackWithZip(project.parent_path(), package / "Lib.8ZZ");
    // The widget defaults the application holds from its start, here of a
    // bundle without them.
    ovak::VJsonWidgetDefaultForm::Init(false);
    struct Held {
        ~Held() { ovak::VJsonWidgetDefaultForm::DeInit(); }
    } held;
    for (const std::string& path : {project.string(), package.string(), package.string() + "/"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(VObjectLibManager::Open(VString(path.c_str()), true));
        ASSERT_EQ(VObjectLibManager::GetLibraries().size(), 1u);
        VObjectLibDoc* doc = VObjectLibManager::GetLibraries().front().Get();
        ASSERT_NE(doc->GetDatabase(), nullptr);
        // Each form read looks the defaults up in vain: the library opens
        // all the same, and leaves no error behind for a later call to find.
        EXPECT_TRUE(ovak::VErrorContext::Current().IsEmpty()) << ovak::VErrorContext::Current().GetCount();
        std::vector<std::string> names = ItemNames(*doc);
        std::sort(names.begin(), names.end());
        // Read-only: the form whose button has an object method is hidden.
        EXPECT_EQ(names, (std::vector<std::string>{"Buttons/Cancel", "Buttons/OK", "Plain", "Shapes/Box"}));
        EXPECT_EQ(doc->GetCategories(), (std::vector<VString>{VString("Buttons"), VString("Shapes")}));
        EXPECT_FALSE(doc->IsModifiable());
        // Opened again, by another spelling of its path: the same document.
        ASSERT_TRUE(VObjectLibManager::Open(VString(path.c_str()), false));
        EXPECT_EQ(VObjectLibManager::GetLibraries().size(), 1u);
        EXPECT_FALSE(VObjectLibManager::CanOpenLib(VString(path.c_str())));
        // Found by the UUID of its database, and closed.
        EXPECT_EQ(VObjectLibManager::FindUsingDatabaseUUID(doc->GetDatabase()->GetDB8ZBase()->GetUUID()), doc);
        VObjectLibManager::Close(doc->GetPath());
        EXPECT_TRUE(VObjectLibManager::GetLibraries().empty());
        EXPECT_TRUE(VObjectLibManager::CanOpenLib(VString(path.c_str())));
    }
    // Opened for writing, the project lists its scripted form too.
    ASSERT_TRUE(VObjectLibManager::Open(Text(project), false));
    VObjectLibDoc* doc = VObjectLibManager::GetLibraries().front().Get();
    EXPECT_TRUE(doc->IsModifiable());
    EXPECT_EQ(doc->GetItems().size(), 5u);
}

TEST_F(ObjectLibTest, InvalidPathsGiveTheAlertAndOpenNothing)
{
    Write(fRoot / "notes.txt", "text");
    Write(fRoot / "Broken.8ZZ", "not a zip archive");
    Write(fRoot / "Broken.8QL", "not a structure");
    fs::create_directories(fRoot / "Folder");
    const std::vector<fs::path> paths = {fRoot / "notes.txt", fRoot / "Folder", fRoot / "Missing.8ZProject",
                                         fRoot / "Broken.8ZZ", fRoot / "Broken.8QL"};
    VString expected;
    gs(expected, 600, 10);
    ASSERT_FALSE(expected.IsEmpty());
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        fUser->fAlerts.clear();
        const bool opened = VObjectLibManager::Open(Text(path), true);
        bool shown = false;
        for (const auto& library : VObjectLibManager::GetLibraries())
            shown = shown || library->GetDatabase() != nullptr;
        EXPECT_FALSE(shown);
        EXPECT_EQ(std::count(fUser->fShown.begin(), fUser->fShown.end(), "ObjectLibrary_User"), 0) << "no window";
        // Paths that are no libraries give the alert at once; library files
        // that do not read stay registered without a window.
        if (!opened)
            EXPECT_EQ(fUser->fAlerts, std::vector<std::string>{expected.ToStdString()});
        ovak::VErrorContext::Current().Clear();
    }
    EXPECT_FALSE(VObjectLibManager::Open(Text(fRoot / "notes.txt"), true));
    EXPECT_FALSE(VObjectLibManager::Open(Text(fRoot / "Missing.8ZProject"), true));
    // A file of another kind or a missing one is refused as such.
    EXPECT_EQ(VObjectLibManager::OpenLibrary(Text(fRoot / "Missing.8QL"), true),
              VObjectLibManager::kLibraryFileNotFound);
}

TEST_F(ObjectLibTest, APackedLibraryWhoseEntriesLeaveTheirFolderIsRefused)
{
    const fs::path archive = fRoot / "lib" / "Evil.8ZZ";
    fs::create_directories(archive.parent_path());
    ASSERT_TRUE(ziptest::WriteArchive(archive, {{"Evil.8ZProject", "{}"},
                                                {"Sources/catalog.8ZCatalog", "<base name=\"Evil\"></base>"},
                                                {"../../escaped.txt", "outside"},
                                                {"Sources/Forms/A/form.8ZForm", FormText("")}}));
    (void)VObjectLibManager::Open(Text(archive), true);
    for (const auto& library : VObjectLibManager::GetLibraries())
        EXPECT_EQ(library->GetDatabase(), nullptr);
    std::error_code error;
    EXPECT_FALSE(fs::exists(fRoot / "escaped.txt", error));
    EXPECT_FALSE(fs::exists(fRoot / "tmp" / ".." / "escaped.txt", error));
    EXPECT_FALSE(fs::exists(fRoot.parent_path() / "escaped.txt", error));
}

TEST_F(ObjectLibTest, TheStandardLibraryIsNeverModifiable)
{
    // The application's resources folder of this test holds a standard
    // library.
    ovak::VFilePath standard;
    VObjectLibManager::GetStandardLibraryPath(standard);
    ovak::VString standardPath;
    standard.GetPosixPath(standardPath);
    ASSERT_EQ(standardPath.ToStdString(), (fRoot / "app/Resources/ObjectLib.8ZLibrary/ObjectLib.8ZZ").string());
    const fs::path project = MakeProject("ObjectLib");
    fs::create_directories(fs::path(standardPath.ToStdString()).parent_path());
    PackWithZip(project.parent_path(), fs::path(standardPath.ToStdString()));
    ASSERT_TRUE(VObjectLibManager::Open(standardPath, false));
    ASSERT_EQ(VObjectLibManager::GetLibraries().size(), 1u);
    VObjectLibDoc* doc = VObjectLibManager::GetLibraries().front().Get();
    EXPECT_TRUE(doc->IsStandard());
    EXPECT_FALSE(doc->IsModifiable());
    ovak::VScrap scrap;
    ASSERT_TRUE(doc->GetItems().front()->CopyToScrap(scrap));
    EXPECT_FALSE(doc->AddEntry(&scrap, nullptr));
    EXPECT_FALSE(doc->RenameEntry(*doc->GetItems().front(), VString("Other")));
    fs::remove_all(fs::path(standardPath.ToStdString()).parent_path());
}

// An older library: a resource-map file whose "PR8Z" 0 holds the version
// mark 4444 at byte 10 and a byte other than 25 at byte 4.
TEST_F(ObjectLibTest, OlderLibrariesAreToldByTheirParametersResource)
{
    // The byte-order conversion of legacy resources, as start-up installs it.
    ASSERT_EQ(ovak::InstallResourceByteOrder(ovak::VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    using ovak::restest::FixtureRes;
    // The parameters of the older layout as their fields: the count and
    // flag words, the version bytes, the signature word at byte 10, the
    // rest; written in the file's order, read back in this machine's.
    auto params = [](size_t inSize, uint16_t inMark, uint8_t inByte4) {
        std::vector<ovak::restest::Field> fields = {ovak::restest::W(0), ovak::restest::W(1),
                                                    ovak::restest::Raw({inByte4, 0x11, 0, 0, 0, 0}),
                                                    ovak::restest::W(inMark)};
        fields.push_back(ovak::restest::Raw(std::vector<uint8_t>(inSize - 12, 0)));
        return fields;
    };
    struct Case {
        const char* name;
        std::vector<ovak::restest::Field> resource;
        bool needsConversion;
    };
    const Case cases[] = {
        {"old mark", params(78, 4444, 3), true},
        {"current generation", params(78, 4444, 25), false},
        {"another mark", params(78, 4445, 3), false},
        {"too short", params(77, 4444, 3), false},
    };
    for (bool big : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (big ? " big-endian" : " little-endian"));
            FixtureRes res{ovak::FourCC("PR8Z"), 0, c.resource};
            const fs::path file = fRoot / "Old.8QL";
            std::vector<uint8_t> bytes = ovak::restest::BuildResFile({res}, big);
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            EXPECT_EQ(VObjectLibManager::CheckLibrary(Text(file)), !c.needsConversion);
        }
    }
    // Not a resource file at all: nothing to convert.
    Write(fRoot / "Plain.8QL", "plain text");
    EXPECT_TRUE(VObjectLibManager::CheckLibrary(Text(fRoot / "Plain.8QL")));
    // An older library too old to convert: the offer, then the refusal;
    // nothing opens and the file stays as it was.
    FixtureRes res{ovak::FourCC("PR8Z"), 0, params(78, 4444, 3)};
    std::vector<uint8_t> bytes = ovak::restest::BuildResFile({res}, true);
    std::ofstream(fRoot / "Old.8QL", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    fUser->fAlerts.clear();
    EXPECT_TRUE(VObjectLibManager::Open(Text(fRoot / "Old.8QL"), true));
    EXPECT_TRUE(VObjectLibManager::GetLibraries().empty());
    VString offer;
    gs(offer, 600, 11);
    EXPECT_EQ(fUser->fAlerts, (std::vector<std::string>{offer.ToStdString(), "too old!"}));
    EXPECT_EQ(fs::file_size(fRoot / "Old.8QL"), bytes.size());
}

TEST_F(ObjectLibTest, ASubformOfALibraryShowsTheApplicationsProjectForm)
{
    // The library holds no form "Shared": the application's database does,
    // a binary one first, then a project.
    InstallBinaryFormDocument();
    const fs::path library = MakeBinary("Lib", {{"Other", [](VIFFLayoutContent&) {}}});
    const fs::path application =
        MakeBinary("App", {{"Shared", [](VIFFLayoutContent& ioDoc) {
                                ioDoc.CreateNewObject(1, Point{0, 0}, true, true)->SetBounds(Rect{12, 14, 30, 90});
                            }}});
    ovak::VRefPtr<ovak::V8ZDatabase_Library> lib =
        ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(ovak::VFile(ovak::VFilePath(Text(library))), true));
    ASSERT_TRUE(lib);
    // The application's database as the library reads it.
    ovak::VRefPtr<ovak::V8ZDatabase_Library> app =
        ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(ovak::VFile(ovak::VFilePath(Text(application))), true));
    ASSERT_TRUE(app);
    VIFFLayoutContent host;
    host.SetDatabase(lib.Get());
    auto subform = [] {
        auto made = std::make_unique<SubformObject>();
        made->SetBounds(Rect{0, 0, 80, 200});
        made->fDetailForm = VString("Shared");
        made->fSubformFlags = SubformObject::kFlag_DetailOnly;
        return made;
    };

    // Without an application database there is nothing to show.
    ovak::db_SetHostDatabase(nullptr);
    std::unique_ptr<SubformObject> alone = subform();
    EXPECT_FALSE(alone->LoadSubform(host));

    ovak::db_SetHostDatabase(app.Get());
    std::unique_ptr<SubformObject> shown = subform();
    {
        ovak::VRefPtr<ovak::VFormInfo> info = ovak::AdoptRef(shown->RetainFormInfo(host, false));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->GetDatabase(), app.Get());
    }
    ASSERT_TRUE(shown->LoadSubform(host));
    ASSERT_NE(shown->GetLoadedForm(), nullptr);
    ASSERT_NE(shown->GetLoadedForm()->GetFirstObject(1), nullptr);
    EXPECT_EQ(shown->GetLoadedForm()->GetFirstObject(1)->GetBounds().left, 14);
    EXPECT_NE(shown->GetLoadedStamp(), 0u);
    EXPECT_FALSE(shown->ReloadSubformIfNecessary(host)) << "the application's form did not change";
    // A form of the application's database is not the library's to edit.
    EXPECT_FALSE(shown->IsFormEditable(host, false));

    // A project as the application's database: its form is read from its
    // form file and drawn inside the subform.
    ovak::VRefPtr<ovak::V8ZDatabase_Library> project =
        ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(ovak::VFile(ovak::VFilePath(Text(MakeProject("Proj")))), true));
    ASSERT_TRUE(project);
    ovak::db_SetHostDatabase(project.Get());
    std::unique_ptr<SubformObject> json = subform();
    json->fDetailForm = VString("Shapes;Box");
    ASSERT_TRUE(json->LoadSubform(host));
    EXPECT_EQ(json->GetLoadedForm(), nullptr);
    ASSERT_NE(json->GetLoadedProjectForm(), nullptr);
    ovak::VRecordingGraphicContext drawn;
    json->DrawObject(drawn, &host, 0, 0);
    // Its rectangle at 5, 5, 40 by 30, inside the subform's clip.
    EXPECT_NE(drawn.GetLog().find("rect 5,5,40,30"), std::string::npos) << drawn.GetLog();
    EXPECT_FALSE(json->ReloadSubformIfNecessary(host)) << "its form file was not written since";
    ovak::db_SetHostDatabase(nullptr);
}

}   // namespace
}   // namespace objlibtest
