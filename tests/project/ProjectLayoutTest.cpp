// The project package layout: roots, moved folders, accessibility modes,
// refused paths, code and form files, the users and groups file and a new
// default project, on real folders under a temporary directory.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "project/VFileNameEncoding.h"
#include "platform/core/VError.h"
#include "platform/core/VFileKind.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

std::string ProjU8(const VString& s) { return s.ToStdString(); }

// GoogleTest builds a new fixture object for each test, so each one gets its own empty directory.
// The error context outlives the fixture, which is why it has to be cleared between tests.
class ProjectLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and fRoot
        // may be copied from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "projlayoutXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        // The tests append relative paths directly to fRoot and compare with folder paths that end
        // in a slash, so it has to end in one too.
        fRoot += "/";
    }
    void TearDown() override
    {
        (void)VFolder(VFilePath(VString(fRoot.c_str()))).DeleteForced();
        // Cleared after the deletion, so that an error from deleting does not reach the next test
        // either, where some checks expect an empty context.
        VErrorContext::Current().Clear();
    }
    // Writes a project file at a path relative to the temporary root.
    VRefPtr<V8ZProject> Make(const std::string& inRelPath, const char* inJSON = "{}")
    {
        // Missing parent folders are made first. A second call with the same path replaces the
        // content, which lets a test open one project file with several JSON texts. The checks are
        // EXPECT and not ASSERT because an ASSERT can only be used in a function returning void.
        VFile file(VFilePath(VString((fRoot + inRelPath).c_str())));
        VRefPtr<VFolder> parent = AdoptRef(file.RetainParentFolder());
        EXPECT_EQ(parent->CreateRecursive(), VE_OK);
        EXPECT_EQ(file.SetContentAsString(VString(inJSON), VTC_UTF_8, eCRM_NONE, true), VE_OK);
        // Create returns a reference that the caller owns, or null when the project is refused;
        // AdoptRef takes it over without adding another.
        return AdoptRef(V8ZProject::Create(&file, nullptr));
    }
    // These two only look at the object and leave its ownership alone, so they suit pointers
    // obtained with Get(). PathOf is the one for results of the Retain methods.
    std::string Path(const VFolder* inFolder) { return inFolder ? ProjU8(inFolder->GetPath().GetPath()) : "(null)"; }
    std::string Path(const VFile* inFile) { return inFile ? ProjU8(inFile->GetPath().GetPath()) : "(null)"; }
    std::string fRoot;
};

// Takes over the reference it is given and releases it on return, so the result of a Retain call
// can be passed straight in without a leak. A borrowed pointer must not be passed, as its owner's
// reference would be released. Null gives "(null)", which lets one string comparison cover both
// outcomes.
template <class T>
std::string PathOf(T* inObject)
{
    VRefPtr<T> held = AdoptRef(inObject);
    return held ? ProjU8(held->GetPath().GetPath()) : "(null)";
}

}  // namespace

TEST_F(ProjectLayout, DefaultTreeOfAPlainProject)
{
    ASSERT_EQ(VFolder(VFilePath(VString((fRoot + "Base.8zbase/Project/").c_str()))).CreateRecursive(), VE_OK);
    VRefPtr<V8ZProject> p = Make("Base.8zbase/Project/Base.8ZProject");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->IsWritable());
    EXPECT_EQ(ProjU8(p->GetName()), "Base");
    const std::string pkg = fRoot + "Base.8zbase/";
    const std::string prj = pkg + "Project/";
    const std::string src = prj + "Sources/";

    // Both strings are worked out while the array is built, so all the Retain calls below have run
    // before the first comparison.
    struct Case {
        std::string fGot;
        std::string fWant;
    };
    // With eCheckNone a path is given whether or not anything is there. Table number 0 stands for
    // project forms: 0 gives Sources/Forms/, 3 gives Sources/TableForms/3/. Style sheets know
    // platforms 1 and 2, and 7 falls back to the common file. Database method indexes outside 1 to
    // 18 give null.
    const Case cases[] = {
        {PathOf(p->RetainResourcesFolder(eCheckNone)), pkg + "Resources/"},
        {PathOf(p->RetainImagesFolder(eCheckNone)), pkg + "Resources/Images/"},
        {PathOf(p->RetainDefaultDataFolder(eCheckNone)), pkg + "Data/"},
        {PathOf(p->RetainSettingsDataFolder(eCheckNone)), pkg + "Data/Settings/"},
        {PathOf(p->RetainLogsFolder(eCheckNone)), pkg + "Logs/"},
        {PathOf(p->RetainTrashFolder(eCheckNone)), prj + "Trash/"},
        {PathOf(p->RetainDerivedDataFolder(eCheckNone)), prj + "DerivedData/"},
        {PathOf(p->RetainCompiledCodeFolder(eCheckNone)), prj + "DerivedData/CompiledCode/"},
        {PathOf(p->RetainMethodsFolder(eCheckNone)), src + "Methods/"},
        {PathOf(p->RetainTrashedMethodsFolder(eCheckNone)), prj + "Trash/Methods/"},
        {PathOf(p->RetainDatabaseMethodsFolder(eCheckNone)), src + "DatabaseMethods/"},
        {PathOf(p->RetainTriggersFolder(eCheckNone)), src + "Triggers/"},
        {PathOf(p->RetainFormsFolder(0, eCheckNone)), src + "Forms/"},
        {PathOf(p->RetainFormsFolder(0, eCheckNone, true)), prj + "Trash/Forms/"},
        {PathOf(p->RetainFormsFolder(3, eCheckNone)), src + "TableForms/3/"},
        {PathOf(p->RetainFormsFolder(3, eCheckNone, true)), prj + "Trash/TableForms/3/"},
        {PathOf(p->RetainSettingsFile(eCheckNone)), src + "settings.8ZSettings"},
        {PathOf(p->RetainCatalogFile(eCheckNone)), src + "catalog.8ZCatalog"},
        {PathOf(p->RetainFoldersDefinitionFile(eCheckNone)), src + "folders.json"},
        {PathOf(p->RetainListsFile(eCheckNone)), src + "lists.json"},
        {PathOf(p->RetainFiltersFile(eCheckNone)), src + "filters.json"},
        {PathOf(p->RetainTipsFile(eCheckNone)), src + "tips.json"},
        {PathOf(p->RetainMenusFile(eCheckNone)), src + "menus.json"},
        {PathOf(p->RetainStyleSheetsFile(1, eCheckNone)), src + "styleSheets_windows.css"},
        {PathOf(p->RetainStyleSheetsFile(2, eCheckNone)), src + "styleSheets_mac.css"},
        {PathOf(p->RetainStyleSheetsFile(7, eCheckNone)), src + "styleSheets.css"},
        {PathOf(p->RetainBuildSettingsFile(eCheckNone)), pkg + "Settings/buildApp.8ZSettings"},
        {PathOf(p->RetainDefaultDataFile(eCheckNone)), pkg + "Data/data.8ZD"},
        {PathOf(p->RetainMethodAttributesFile(eCheckNone)), prj + "DerivedData/methodAttributes.json"},
        {PathOf(p->RetainFormAttributesFile(0, eCheckNone)), prj + "DerivedData/formAttributes.json"},
        {PathOf(p->RetainFormAttributesFile(12, eCheckNone)), prj + "DerivedData/12/formAttributes.json"},
        {PathOf(p->RetainWebServicesProtosFile(eCheckNone)), prj + "DerivedData/webservices.json"},
        {PathOf(p->RetainCompiledMapFile(eCheckNone)), prj + "DerivedData/CompiledCode/map.json"},
        {PathOf(p->RetainCompiledCodeFile(FourCC("IX64"), 3, eCheckNone)), prj + "DerivedData/CompiledCode/IX64 3"},
        {PathOf(p->RetainFileFromProjectMethodName(VString("Hello"), eCheckNone)), src + "Methods/Hello.8zm"},
        {PathOf(p->RetainFileFromProjectMethodName(VString("Hello"), eCheckNone, true)),
         prj + "Trash/Methods/Hello.8zm"},
        {PathOf(p->RetainFileFromDatabaseMethodIndex(1, eCheckNone)), src + "DatabaseMethods/onStartup.8zm"},
        {PathOf(p->RetainFileFromDatabaseMethodIndex(18, eCheckNone)), src + "DatabaseMethods/onMobileAppAction.8zm"},
        {PathOf(p->RetainFileFromDatabaseMethodIndex(0, eCheckNone)), "(null)"},
        {PathOf(p->RetainFileFromDatabaseMethodIndex(19, eCheckNone)), "(null)"},
        {PathOf(p->RetainTriggerMethodFile(5, eCheckNone)), src + "Triggers/table_5.8zm"},
        {PathOf(p->RetainFormFolder(0, VString("Input"), eCheckNone)), src + "Forms/Input/"},
        {PathOf(p->RetainFormFile(2, VString("List"), eCheckNone)), src + "TableForms/2/List/form.8ZForm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fGot, c.fWant);
    // This one is a relative path with no root in front, and the space in the object name is kept.
    EXPECT_EQ(ProjU8(V8ZProject::GetFormObjectMethodFileName(VString("Button 1"))), "ObjectMethods/Button 1.8zm");

    // User preferences: "userPreferences." + the login user's name.
    VRefPtr<VFolder> user = AdoptRef(p->RetainUserPreferencesFolder(eCheckNone));
    ASSERT_TRUE(user);
    VString userName;
    user->GetName(userName);
    // With a start position of 0, rfind can match only at the beginning, so this is a test for a
    // prefix; the rest of the name depends on who runs the test.
    EXPECT_EQ(ProjU8(userName).rfind("userPreferences.", 0), 0u);
    // The expected paths are built from the folder just obtained, because the login name in it
    // differs between machines.
    EXPECT_EQ(PathOf(p->RetainBreakpointsFile(eCheckNone)), Path(user.Get()) + "breakpoints.json");
    EXPECT_EQ(PathOf(p->RetainUserPreferencesFile(eCheckNone)), Path(user.Get()) + "preferences.8ZPreferences");
    // These three create the folder and return their file unchecked.
    EXPECT_FALSE(user->Exists());
    EXPECT_EQ(PathOf(p->RetainMethodPreferencesFile()), Path(user.Get()) + "methodPreferences.json");
    EXPECT_TRUE(user->Exists());
    // None of the calls above leaves an error behind, not even those with an index out of range,
    // which answer with null alone.
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

TEST_F(ProjectLayout, AccessibilityModes)
{
    VRefPtr<V8ZProject> p = Make("Pkg/Project/App.8ZProject");
    ASSERT_TRUE(p);
    // This handle is kept for the whole test. Exists() asks the disk, so the same object answers
    // false here and true once the folder is made.
    VRefPtr<VFolder> methods = AdoptRef(p->RetainMethodsFolder(eCheckNone));
    ASSERT_TRUE(methods);
    EXPECT_FALSE(methods->Exists());
    // eCheckExists gives null for a missing folder and does not make it; the eCheckCreate call
    // after it does, and from then on both modes return the same path.
    EXPECT_EQ(PathOf(p->RetainMethodsFolder(eCheckExists)), "(null)");
    EXPECT_EQ(PathOf(p->RetainMethodsFolder(eCheckCreate)), Path(methods.Get()));
    EXPECT_TRUE(methods->Exists());
    EXPECT_EQ(PathOf(p->RetainMethodsFolder(eCheckExists)), Path(methods.Get()));

    // For a file, create makes its parent folders, never the file.
    VRefPtr<VFile> form = AdoptRef(p->RetainFormFile(4, VString("F"), eCheckCreate));
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->Exists());
    VRefPtr<VFolder> formFolder = AdoptRef(form->RetainParentFolder());
    EXPECT_TRUE(formFolder->Exists());
    // The form folder is there by now, but the check is on the file itself, so the answer is still
    // null.
    EXPECT_EQ(PathOf(p->RetainFormFile(4, VString("F"), eCheckExists)), "(null)");

    // A new form method creates its form folder.
    VString name;
    // Table number 0 puts the method under the project forms. The file name comes back through the
    // last argument.
    VRefPtr<VFile> method = AdoptRef(p->RetainFileForNewFormMethod(0, VString("Dialog"), name));
    ASSERT_TRUE(method);
    EXPECT_EQ(ProjU8(name), "method.8zm");
    VRefPtr<VFolder> dialog = AdoptRef(method->RetainParentFolder());
    EXPECT_TRUE(dialog->Exists());

    // Each call looks at the disk again.
    VRefPtr<VFolder> logs = AdoptRef(p->RetainLogsFolder(eCheckNone));
    EXPECT_EQ(PathOf(p->RetainLogsFolder(eCheckExists)), "(null)");
    // Made through the folder object and not through the project, so the project could not find it
    // if it had kept its earlier null answer.
    ASSERT_EQ(logs->CreateRecursive(), VE_OK);
    EXPECT_EQ(PathOf(p->RetainLogsFolder(eCheckExists)), Path(logs.Get()));

    // Compiled mode from the map and the first code file.
    EXPECT_EQ(p->GetCompiledMode(), 0);
    // eCheckCreate makes only the folders, so both files have to be written here before the
    // compiled mode can change.
    VRefPtr<VFile> map = AdoptRef(p->RetainCompiledMapFile(eCheckCreate));
    VRefPtr<VFile> code = AdoptRef(p->RetainCompiledCodeFile(FourCC("IX64"), 0, eCheckCreate));
    ASSERT_EQ(map->SetContentAsString(VString("{}")), VE_OK);
    ASSERT_EQ(code->SetContentAsString(VString("x")), VE_OK);
    // The map, the code file and the methods folder made earlier in this test are all present,
    // which gives 2. Once the methods folder is deleted, the compiled files alone give 1; without
    // them the mode was 0.
    EXPECT_EQ(p->GetCompiledMode(), 2);
    ASSERT_EQ(methods->DeleteForced(), VE_OK);
    EXPECT_EQ(p->GetCompiledMode(), 1);
}

TEST_F(ProjectLayout, PackageFolderOfAProjectFile)
{
    // Folder "Project" under a plain folder: the parent is the package.
    VRefPtr<V8ZProject> p = Make("Plain/Project/A.8ZProject");
    ASSERT_TRUE(p);
    EXPECT_EQ(Path(p->GetPackageFolder()), fRoot + "Plain/");
    // Any other folder name: that folder itself is the package, and Data,
    // Logs, Resources and Settings lie beside the project file.
    VRefPtr<V8ZProject> code = Make("Other/Code/B.8ZProject");
    ASSERT_TRUE(code);
    EXPECT_EQ(Path(code->GetPackageFolder()), fRoot + "Other/Code/");
    EXPECT_EQ(PathOf(code->RetainDefaultDataFolder(eCheckNone)), fRoot + "Other/Code/Data/");
    EXPECT_EQ(PathOf(code->RetainBuildSettingsFile(eCheckNone)), fRoot + "Other/Code/Settings/buildApp.8ZSettings");
    // An existing "8zbase" parent is the package whatever the folder's name.
    ASSERT_EQ(VFolder(VFilePath(VString((fRoot + "X.8zbase/Src/").c_str()))).CreateRecursive(), VE_OK);
    VRefPtr<V8ZProject> pkg = Make("X.8zbase/Src/C.8ZProject");
    ASSERT_TRUE(pkg);
    // The tree has the same shape as Other/Code above. Only the extension of the parent folder
    // differs, and it moves the package one level up, from X.8zbase/Src/ to X.8zbase/.
    EXPECT_EQ(Path(pkg->GetPackageFolder()), fRoot + "X.8zbase/");

    // Neither the archive nor its folder is on the disk: the answer comes from the path. A packed
    // project's package is the folder it lies in, while an 8ZB file gives null.
    VFile packed(VFilePath(VString((fRoot + "Dist/App.8ZZ").c_str())));
    EXPECT_EQ(PathOf(V8ZProject::RetainPackageFolderFromStructureFile(&packed)), fRoot + "Dist/");
    VFile other(VFilePath(VString((fRoot + "Dist/App.8ZB").c_str())));
    EXPECT_EQ(PathOf(V8ZProject::RetainPackageFolderFromStructureFile(&other)), "(null)");
}

TEST_F(ProjectLayout, PropertiesMoveRootsAndFolders)
{
    // The expected text is the path of the methods folder, which lies under SOURCES and so shows
    // where that root ended up.
    struct Case {
        const char* fJSON;
        std::string fSources;   // "(null)" when SOURCES is left unregistered
    };
    const std::string prj = fRoot + "P/Project/";
    // A plain relative value starts at the project folder, so "Src" gives P/Project/Src/, while a
    // leading /PACKAGE/ starts at the package and gives P/Src/. An empty value or a number does
    // not bring back the default Sources folder; it leaves the root unregistered. "../../.."
    // climbs from P/Project/ to above the temporary root, so it is refused.
    const Case cases[] = {
        {R"({"sourcesFolder":"Src"})", prj + "Src/Methods/"},
        {R"({"sourcesFolder":"/PACKAGE/Src"})", fRoot + "P/Src/Methods/"},
        {R"({"sourcesFolder":""})", "(null)"},
        {R"({"sourcesFolder":12})", "(null)"},
        {R"({"sourcesFolder":"/DATA/Src"})", "(null)"},   // DATA is registered after SOURCES
        // Leaving the package is refused.
        {R"({"sourcesFolder":"../../.."})", "(null)"},
        {R"({"sourcesFolder":"/PACKAGE/../../etc"})", "(null)"},
        {R"({"sourcesFolder":"/etc"})", "(null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fJSON);
        // Each round overwrites the same project file and opens it as a new project, so no root
        // carries over from the row before.
        VRefPtr<V8ZProject> p = Make("P/Project/P.8ZProject", c.fJSON);
        // A refused sources folder does not stop the project from opening; it only makes what lies
        // under SOURCES unavailable.
        ASSERT_TRUE(p);
        EXPECT_EQ(PathOf(p->RetainMethodsFolder(eCheckNone)), c.fSources);
        if (c.fSources == "(null)") {
            // Create mode must not fall back to making a default folder, and files under the
            // missing root are null as well.
            EXPECT_EQ(PathOf(p->RetainMethodsFolder(eCheckCreate)), "(null)");
            EXPECT_EQ(PathOf(p->RetainSettingsFile(eCheckNone)), "(null)");
        }
    }
    // Refused values are dropped silently: after all the rows the error context is still empty.
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());

    // The adjacent raw strings join into one JSON object. It leaves out sourcesFolder, so SOURCES
    // has its default place and each null below comes from the property concerned.
    VRefPtr<V8ZProject> p = Make("P/Project/P.8ZProject",
                                 R"({"logsFolder":"/DATA/Logs","methodsFolder":"/PACKAGE/Code",)"
                                 R"("settingsFolder":"/PACKAGE/Conf","menusFile":"/PACKAGE/m.json",)"
                                 R"("tableFormsFolder":"../../x","catalogFile":"ignored",)"
                                 R"("settingsFile":"/PACKAGE/../../secret"})");
    ASSERT_TRUE(p);
    // /DATA can be used here although sourcesFolder may not use it, because the DATA root is
    // registered by the time this folder is resolved.
    EXPECT_EQ(PathOf(p->RetainLogsFolder(eCheckNone)), fRoot + "P/Data/Logs/");
    // One property moves both the methods and the trashed methods folder,
    // and both settings folders.
    EXPECT_EQ(PathOf(p->RetainMethodsFolder(eCheckNone)), fRoot + "P/Code/");
    EXPECT_EQ(PathOf(p->RetainTrashedMethodsFolder(eCheckNone)), fRoot + "P/Code/");
    EXPECT_EQ(PathOf(p->RetainSettingsDataFolder(eCheckNone)), fRoot + "P/Conf/");
    // The file has no property of its own in this JSON; it follows its folder from P/Settings/ to
    // P/Conf/.
    EXPECT_EQ(PathOf(p->RetainBuildSettingsFile(eCheckNone)), fRoot + "P/Conf/buildApp.8ZSettings");
    EXPECT_EQ(PathOf(p->RetainMenusFile(eCheckNone)), fRoot + "P/m.json");
    // Properties whose paths leave the package give null, never the default.
    EXPECT_EQ(PathOf(p->RetainFormsFolder(1, eCheckNone)), "(null)");
    // Even create mode gives null, so nothing is made outside the package or at the default place.
    EXPECT_EQ(PathOf(p->RetainFormsFolder(1, eCheckCreate)), "(null)");
    // From the package P/, the two steps up end above the temporary root, so the path is refused
    // although it begins with a valid root name.
    EXPECT_EQ(PathOf(p->RetainSettingsFile(eCheckNone)), "(null)");
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

TEST_F(ProjectLayout, HostileNamesStayInTheirFolder)
{
    VRefPtr<V8ZProject> p = Make("H/Project/H.8ZProject");
    ASSERT_TRUE(p);
    const std::string methods = fRoot + "H/Project/Sources/Methods/";
    // Once the slashes are encoded the whole name is a single path component, so the dots left in
    // it no longer climb to a parent folder.
    EXPECT_EQ(PathOf(p->RetainFileFromProjectMethodName(VString("../../../evil"), eCheckNone)),
              methods + "..%2F..%2F..%2Fevil.8zm");
    // A name made only of dots holds no slash to encode, so the dots themselves are: ".." would
    // otherwise lead from Forms/ back to Sources/.
    EXPECT_EQ(PathOf(p->RetainFormFolder(0, VString(".."), eCheckNone)), fRoot + "H/Project/Sources/Forms/%2E%2E/");
    // An empty name would lead to the Forms folder itself, so it gives null.
    EXPECT_EQ(PathOf(p->RetainFormFolder(0, VString(""), eCheckNone)), "(null)");
    EXPECT_EQ(PathOf(p->RetainFileFromProjectMethodName(VString(""), eCheckNone)), "(null)");
    // The names cover separators, names made only of dots, a bare percent sign, the other reserved
    // characters, a space and a control character.
    const char* names[] = {"a/b", "..", ".", "100%", "x:y*z?\"<>|\\", "plain name", "tab\there"};
    for (const char* n : names) {
        VString encoded = EncodeReservedFileCharacters(VString(n));
        // Zero is the answer when the character is not found, as for "plain name", which has no
        // slash to begin with.
        EXPECT_EQ(encoded.FindUniChar('/'), 0) << n;
        // Decoding has to return the exact name. This also means that no two of these names can
        // end up with the same encoded form and share a file.
        EXPECT_EQ(ProjU8(DecodeReservedFileCharacters(encoded)), n);
    }
}

TEST_F(ProjectLayout, UsersAndGroupsFile)
{
    VRefPtr<V8ZProject> p = Make("U/Project/U.8ZProject");
    ASSERT_TRUE(p);
    // Starts as true so that the false after the first call shows that the flag is written even
    // when no file is found.
    bool fromPackage = true;
    EXPECT_EQ(PathOf(p->RetainDirectoryFile(false, &fromPackage)), "(null)");
    EXPECT_FALSE(fromPackage);
    // Unlike eCheckCreate, which makes only the folders of a file, passing true here makes the
    // file as well. With no data settings folder yet, it goes into the package's Settings.
    VRefPtr<VFile> created = AdoptRef(p->RetainDirectoryFile(true, &fromPackage));
    ASSERT_TRUE(created);
    EXPECT_EQ(Path(created.Get()), fRoot + "U/Settings/directory.json");
    EXPECT_TRUE(created->Exists());
    EXPECT_TRUE(fromPackage);

    // With a data settings folder but no file in it, the package one serves.
    VRefPtr<VFolder> dataSettings = AdoptRef(p->RetainSettingsDataFolder(eCheckCreate));
    ASSERT_TRUE(dataSettings);
    EXPECT_EQ(PathOf(p->RetainDirectoryFile(false, &fromPackage)), fRoot + "U/Settings/directory.json");
    EXPECT_TRUE(fromPackage);
    // As soon as this file exists it is preferred to the package's, which is still there, and the
    // flag turns false to say which one was returned.
    VFile dataFile(*dataSettings, VString("directory.json"));
    ASSERT_EQ(dataFile.SetContentAsString(VString("{}")), VE_OK);
    EXPECT_EQ(PathOf(p->RetainDirectoryFile(false, &fromPackage)), fRoot + "U/Data/Settings/directory.json");
    EXPECT_FALSE(fromPackage);
}

// A packed project opens from an unpacked copy, which holds no users: they
// are looked for beside its data file first, then beside the archive (a
// bundle's Database/Settings), never in the copy; what is written goes
// beside the data file.
TEST_F(ProjectLayout, APackedProjectsUsersLieBesideItsDataOrItsArchive)
{
    VRefPtr<V8ZProject> p = Make("Unpacked/Project/Shop.8ZProject");
    ASSERT_TRUE(p);
    // Neither the archive nor the data file is ever created; only their paths matter, as the
    // settings folders are looked for beside them.
    const VFile archive(VFilePath(VString((fRoot + "Database/Shop.8ZZ").c_str())));
    const VFile data(VFilePath(VString((fRoot + "Database/Data/data.8ZD").c_str())));
    // Has to come before the lookups. An unmarked project takes the file from its own package's
    // Settings, which here would be the copy's.
    p->MarkPacked(&archive);
    // The ASSERT checks need a lambda that returns nothing, and a failure leaves only the lambda,
    // not the test.
    auto write = [this](const std::string& inRelPath) {
        VFile file(VFilePath(VString((fRoot + inRelPath).c_str())));
        VRefPtr<VFolder> parent = AdoptRef(file.RetainParentFolder());
        ASSERT_EQ(parent->CreateRecursive(), VE_OK);
        ASSERT_EQ(file.SetContentAsString(VString("{}")), VE_OK);
    };
    write("Unpacked/Settings/directory.json");   // the copy's: never taken
    bool fromPackage = true;
    EXPECT_EQ(PathOf(p->RetainDirectoryFile(false, &fromPackage, &data)), "(null)");
    EXPECT_FALSE(fromPackage);

    write("Database/Settings/directory.json");
    // The archive is Database/Shop.8ZZ, so its settings are in Database/Settings/. They count as
    // the package's, hence the flag is true.
    EXPECT_EQ(PathOf(p->RetainDirectoryFile(false, &fromPackage, &data)), fRoot + "Database/Settings/directory.json");
    EXPECT_TRUE(fromPackage);
    write("Database/Data/Settings/directory.json");
    // Both files exist now, and the one beside Database/Data/data.8ZD wins over the archive's.
    EXPECT_EQ(PathOf(p->RetainDirectoryFile(false, &fromPackage, &data)),
              fRoot + "Database/Data/Settings/directory.json");
    EXPECT_FALSE(fromPackage);
    // Without a data file, the archive's.
    EXPECT_EQ(PathOf(p->RetainDirectoryFile(false, &fromPackage)), fRoot + "Database/Settings/directory.json");
    EXPECT_TRUE(fromPackage);

    // What is written goes beside the data file, made with its folder, even
    // while the archive's is the one read.
    const VFile other(VFilePath(VString((fRoot + "Elsewhere/data.8ZD").c_str())));
    // Nothing lies beside this second data file, so reading falls back to the archive's settings.
    EXPECT_EQ(PathOf(p->RetainDirectoryFile(false, &fromPackage, &other)), fRoot + "Database/Settings/directory.json");
    // Asking for creation does not settle for the archive's file, although the call before found
    // it. The new file is made beside the data file, and the plain lookup at the end of the test
    // then prefers it.
    EXPECT_EQ(PathOf(p->RetainDirectoryFile(true, &fromPackage, &other)), fRoot + "Elsewhere/Settings/directory.json");
    EXPECT_FALSE(fromPackage);
    EXPECT_TRUE(VFile(VFilePath(VString((fRoot + "Elsewhere/Settings/directory.json").c_str()))).Exists());
    EXPECT_EQ(PathOf(p->RetainDirectoryFile(false, &fromPackage, &other)), fRoot + "Elsewhere/Settings/directory.json");
}

TEST_F(ProjectLayout, CreationRefusesWhatIsNotAProject)
{
    // The cast gives the null pointer a type, so that the overload taking a file is the one
    // called.
    EXPECT_EQ(V8ZProject::Create(static_cast<const VFile*>(nullptr), nullptr), nullptr);
    VFile missing(VFilePath(VString((fRoot + "none/None.8ZProject").c_str())));
    EXPECT_EQ(V8ZProject::Create(&missing, nullptr), nullptr);
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_FILE_NOT_FOUND);
    // Cleared so that the errors checked in the loop can come only from the texts tried there.
    VErrorContext::Current().Clear();

    // The array and the bare number are well-formed JSON, but a project has to be an object. The
    // others are a cut-off object, an empty text and one that begins with bytes that are not valid
    // UTF-8.
    const char* bad[] = {"[1,2]", "{\"sourcesFolder\":", "", "\xff\xfe{}", "42"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        VRefPtr<V8ZProject> p = Make("Bad/Project/Bad.8ZProject", text);
        EXPECT_FALSE(p);
        EXPECT_FALSE(VErrorContext::Current().IsEmpty());   // a clear error for the caller
        VErrorContext::Current().Clear();
    }
    // The content "{}" is accepted from an 8ZProject file, so it is the extension alone that is
    // refused here.
    VFile wrongKind(VFilePath(VString((fRoot + "w.json").c_str())));
    ASSERT_EQ(wrongKind.SetContentAsString(VString("{}")), VE_OK);
    EXPECT_EQ(V8ZProject::Create(&wrongKind, nullptr), nullptr);

    // A project in memory over an existing folder.
    VFolder folder(VFilePath(VString(fRoot.c_str())));
    // The folder passed in takes the place of the project folder, so Sources/ lies directly under
    // it. With no project file behind it, the project is not writable.
    VRefPtr<V8ZProject> mem = AdoptRef(V8ZProject::Create(&folder, VString("Mem"), nullptr));
    ASSERT_TRUE(mem);
    EXPECT_FALSE(mem->IsWritable());
    EXPECT_EQ(PathOf(mem->RetainMethodsFolder(eCheckNone)), fRoot + "Sources/Methods/");

    // A namespace given by the caller keeps the roots it already holds.
    VRefPtr<VFileSystemNamespace> ns = AdoptRef(new VFileSystemNamespace);
    VRefPtr<VFileSystem> data =
        AdoptRef(VFileSystem::Create(V8ZProjectFileSystems::DATA, VFilePath(VString((fRoot + "Elsewhere/").c_str()))));
    // DATA has to be registered before the project is created, as creation fills in only the roots
    // that the namespace does not hold yet.
    ASSERT_TRUE(ns->RegisterFileSystem(data.Get()));
    VRefPtr<V8ZProject> shared = AdoptRef(V8ZProject::Create(&folder, VString("S"), ns.Get()));
    ASSERT_TRUE(shared);
    // A project that set up its own DATA root would give a Data folder inside its package; the
    // caller's Elsewhere/ shows that the existing root was kept.
    EXPECT_EQ(PathOf(shared->RetainDefaultDataFolder(eCheckNone)), fRoot + "Elsewhere/");
}

TEST_F(ProjectLayout, NewDefaultProject)
{
    // Nothing of this path exists yet, so the call has to make the package, the project folder,
    // the source folders and the project file.
    VFile file(VFilePath(VString((fRoot + "New.8zbase/Project/New.8ZProject").c_str())));
    ASSERT_TRUE(V8ZProject::CreateDefaultProjectFolder(&file, true));
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(VFolder(VFilePath(VString((fRoot + "New.8zbase/Project/Sources/Methods/").c_str()))).Exists());
    // The generated file has to be one that Create itself accepts.
    VRefPtr<V8ZProject> p = AdoptRef(V8ZProject::Create(&file, nullptr));
    EXPECT_TRUE(p);

    // An existing project file is left untouched.
    ASSERT_EQ(file.SetContentAsString(VString("{\"keep\":1}")), VE_OK);
    // The marker written just before has to survive: the call answers false and does not replace
    // the content with a default project.
    EXPECT_FALSE(V8ZProject::CreateDefaultProjectFolder(&file, false));
    VString text;
    ASSERT_EQ(file.GetContentAsString(text), VE_OK);
    EXPECT_EQ(ProjU8(text), "{\"keep\":1}");
    EXPECT_FALSE(V8ZProject::CreateDefaultProjectFolder(nullptr, false));
}

TEST(FileExtensions, KindsFoundFromExtensions)
{
    // Registration comes first, since the checks below match extensions against the kinds it sets
    // up.
    V8ZRegisterDocumentKinds();
    V8ZRegisterDocumentKinds();   // idempotent
    struct Case {
        const char* fName;
        const VString* fKind;
    };
    // None of these files exists; the kind is found from the extension in the path alone.
    const Case cases[] = {
        {"/x/App.8ZProject", &k8ZProjectFileKind},   {"/x/App.8ZZ", &k8ZPackedProjectFileKind},
        {"/x/data.8ZD", &k8ZDataFileKind},           {"/x/m.8zm", &k8ZMethodFileKind},
        {"/x/form.8ZForm", &k8ZFormFileKind},         {"/x/catalog.8ZCatalog", &k8ZCatalogKind},
        {"/x/s.8ZSettings", &k8ZSettingsFileKind},    {"/x/p.8ZPreferences", &k8ZPreferencesFileKind},
        {"/x/d.journal", &k8ZJournalFileKind},        {"/x/l.8ZLink", &k8ZLinkFileKind},
        {"/x/Base.8ZB", &k8ZInterpretedStructureFileKind}, {"/x/Base.8ZC", &k8ZCompiledStructureFileKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        VFile file{VFilePath(VString(c.fName))};
        EXPECT_TRUE(file.ConformsTo(*c.fKind));
    }
    VFile structure{VFilePath(VString("/x/Base.8ZC"))};
    // A compiled structure conforms to its own kind, as the table shows, and also to the general
    // structure kind, but not to an unrelated one such as the data file kind.
    EXPECT_TRUE(structure.ConformsTo(k8ZStructureFileKind));
    EXPECT_FALSE(structure.ConformsTo(k8ZDataFileKind));
    VFile text{VFilePath(VString("/x/readme.txt"))};
    EXPECT_FALSE(text.ConformsTo(k8ZProjectFileKind));
    // The extension is held without its dot. These literals pin the values, so a change to one of
    // the constants shows up here.
    EXPECT_EQ(ProjU8(k8ZPackageExtension), "8zbase");
    EXPECT_EQ(ProjU8(k8ZMethodKind), "kestrune.8z.method");
    EXPECT_EQ(ProjU8(k8ZSQLScriptKind), "public.sql");
}
